// The catalogue export on the generated sample catalogue: XML parsed back with pugixml, JSON with
// nlohmann, the INI texts split into lines, each compared with the catalogue read by separate
// single-table statements and joined here.
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace {

using sampletest::CatalogueFolder;

// Tests that change rows first copy the sample with copyOfSmallSample, edit the copy and connect
// to it, so the shared sample stays as generated for the fixture tests.
void connect(TKesvan& k, const CatalogueFolder& f)
{
    sampletest::connectReadOnly(k, f);
}

/// A Yes/No field read as text ("True"/"False").
bool yes(const QString& accessFlag)
{
    // Both "True" and "-1" count as set; any other text, an empty field included, counts as false.
    return accessFlag == QStringLiteral("True") || accessFlag == QStringLiteral("-1");
}

/// A fan type as the export should list it, joined here from the single tables.
struct ExpectedFan {
    // The texts are taken from Typdaten as they stand, except serie, which is the SerieName looked
    // up in Kategorien; codes holds FreigabeCodes, split at single spaces by the search-filter
    // test.
    QString vtyp, typAnzeige, spg, freq, serie, motortyp, phase, codes;
    bool ex = false, archived = false;
    // main, sub and sortPos lead the sort key in expectedFans; serieId completes the
    // "main.sub.serie" key used to find the series name.
    int motorId = 0, main = 0, sub = 0, serieId = 0, sortPos = 0;
};

std::vector<ExpectedFan> expectedFans(const CatalogueFolder& f)
{
    // Maps a category key such as "9.1.1" to its series name, so each fan row can be joined to its
    // series without a SQL join.
    QHash<QString, QString> series;
    for (const QStringList& r : sampletest::rows(f, "SELECT MainCat, SubCat, SerieID, SerieName FROM Kategorien",
             { QStringLiteral("MainCat"), QStringLiteral("SubCat"), QStringLiteral("SerieID"),
                 QStringLiteral("SerieName") }))
        series.insert(r[0] + u'.' + r[1] + u'.' + r[2], r[3]);
    QSet<QString> nominal;
    // Case-folded on both sides, so a NomData value that differs from its Kennung only in letter
    // case still counts as present.
    for (const QStringList& r : sampletest::rows(f, "SELECT Kennung FROM Nenndaten", { QStringLiteral("Kennung") }))
        nominal.insert(r[0].toCaseFolded());
    std::vector<ExpectedFan> out;
    // The indexes r[0] to r[14] below follow this list of names, not the column order of the
    // table.
    const QStringList cols { QStringLiteral("vtyp"), QStringLiteral("Typanzeige"), QStringLiteral("Spg_Variante"),
        QStringLiteral("Frequenz"), QStringLiteral("Motortyp"), QStringLiteral("Phase"),
        QStringLiteral("EX_Ventilator"), QStringLiteral("archiviert"), QStringLiteral("MotorID"),
        QStringLiteral("MainKategorie"), QStringLiteral("SubKategorie"), QStringLiteral("Serie_ID"),
        QStringLiteral("SortPos"), QStringLiteral("NomData"), QStringLiteral("FreigabeCodes") };
    for (const QStringList& r : sampletest::rows(f, "SELECT * FROM Typdaten", cols)) {
        const QString cat = r[9] + u'.' + r[10] + u'.' + r[11];
        // Fans whose category has no Kategorien row, or whose NomData has no Nenndaten row, are
        // dropped; the export is expected to leave them out as well.
        if (!series.contains(cat) || !nominal.contains(r[13].toCaseFolded()))
            continue;
        // The initialiser follows the field order of ExpectedFan: the looked-up series name comes
        // before Motortyp r[4] and Phase r[5]; toInt yields 0 for text that is not a number.
        ExpectedFan e { r[0], r[1], r[2], r[3], series.value(cat), r[4], r[5], r[14], yes(r[6]), yes(r[7]),
            r[8].toInt(), r[9].toInt(), r[10].toInt(), r[11].toInt(), r[12].toInt() };
        out.push_back(e);
    }
    // The export's order: main, sub, sort position, explosion-proof first, archived last, voltage
    // variant, display type (texts without regard to letter case).
    std::stable_sort(out.begin(), out.end(), [](const ExpectedFan& a, const ExpectedFan& b) {
        // !e.ex is false for an explosion-proof fan, so it sorts first; archived true sorts last.
        // Two fans with equal main, sub and sortPos, one with ex set, compare (…, false, …)
        // against (…, true, …), and the ex fan comes first.
        auto key = [](const ExpectedFan& e) {
            return std::make_tuple(
                e.main, e.sub, e.sortPos, !e.ex, e.archived, e.spg.toCaseFolded(), e.typAnzeige.toCaseFolded());
        };
        // std::stable_sort keeps the Typdaten row order for fans whose keys are all equal.
        return key(a) < key(b);
    });
    return out;
}

/// The document written to text and parsed back.
pugi::xml_document reparsed(const pugi::xml_document& doc)
{
    // Saving and loading again proves the export is well-formed XML. EXPECT is used because ASSERT
    // cannot return from a function that returns a value. A failed parse leaves an empty document,
    // and the callers then fail on their counts.
    std::ostringstream text;
    doc.save(text);
    pugi::xml_document back;
    EXPECT_TRUE(back.load_string(text.str().c_str()));
    return back;
}

QString childText(pugi::xml_node n, const char* name)
{
    // pugixml returns an empty string for a missing child. A missing element therefore reads like
    // an empty one, which is why presence is checked with child() where it matters.
    return QString::fromUtf8(n.child(name).text().get());
}

std::vector<pugi::xml_node> children(pugi::xml_node n)
{
    std::vector<pugi::xml_node> out;
    // Collected into a vector so tests can compare counts and reach the i-th node by index.
    for (pugi::xml_node c : n.children())
        out.push_back(c);
    return out;
}

/// Lines of an INI text: split at carriage returns, quoted lines unquoted.
QStringList iniLines(const QString& text)
{
    QStringList out;
    for (QString line : text.split(u'\r')) {
        // A line wrapped in quotes, such as "Series5=AC-""Axial"";Wand", becomes
        // Series5=AC-"Axial";Wand. The size check keeps a line made of a single quote sign as it
        // is.
        if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"'))
            line = line.mid(1, line.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        out.append(line);
    }
    return out;
}

struct SampleExport : ::testing::Test {
    TKesvan k;
    // Each test gets its own TKesvan connected to the small sample, so filter or connection state
    // from one test cannot reach another.
    void SetUp() override { connect(k, sampletest::smallSample()); }
};

TEST_F(SampleExport, FansXmlListsEveryFanTypeInCatalogueOrder)
{
    pugi::xml_document doc;
    doc.append_child("Export");
    // On failure, LastExportError is streamed into the message so the export's reason shows in the
    // test output.
    ASSERT_TRUE(k.WriteFans(doc, QStringLiteral("en"))) << k.LastExportError().toStdString();
    const pugi::xml_document back = reparsed(doc);
    const auto fans = children(back.document_element().child("Results"));
    const std::vector<ExpectedFan> expected = expectedFans(sampletest::smallSample());
    ASSERT_EQ(fans.size(), expected.size());
    // 17 fan types survive the join in expectedFans. This guards against both sides agreeing on an
    // empty or shrunken list.
    ASSERT_EQ(expected.size(), 17u);
    for (size_t i = 0; i < fans.size(); ++i) {
        SCOPED_TRACE(expected[i].vtyp.toStdString());
        const ExpectedFan& e = expected[i];
        const pugi::xml_node f = fans[i];
        EXPECT_STREQ(f.name(), "Fan");
        EXPECT_EQ(childText(f, "FanType"), e.vtyp);
        EXPECT_EQ(childText(f, "TypeName"), e.typAnzeige);
        EXPECT_EQ(childText(f, "Group"), e.spg);
        EXPECT_EQ(childText(f, "Frequency"), e.freq);
        EXPECT_EQ(childText(f, "Series"), e.serie);
        // XML writes the flags as 1 and 0; the INI text writes -1 and 0 instead, as checked in
        // FansListNumbersSectionsAndWritesAccessFlags.
        EXPECT_EQ(childText(f, "ExFan"), e.ex ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(childText(f, "archived"), e.archived ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(childText(f, "MotorType"), e.motortyp);
        EXPECT_EQ(childText(f, "MotorID").toInt(), e.motorId);
        EXPECT_EQ(childText(f, "Phase"), e.phase);
        EXPECT_EQ(childText(f, "MainCategory").toInt(), e.main);
        EXPECT_EQ(childText(f, "SubCategory").toInt(), e.sub);
        EXPECT_EQ(childText(f, "SerieID").toInt(), e.serieId);
        // Every category of the sample has its three texts; the series text is the series name.
        EXPECT_EQ(childText(f, "SerieIDTxt"), e.serie);
        // Only presence is checked in the loop, since the texts depend on the language; the
        // English wording is checked for one fan below.
        EXPECT_TRUE(f.child("MainCatTxt"));
        EXPECT_TRUE(f.child("SubCatTxt"));
    }
    // The English texts of the generator's category table for the IEC-motor fans.
    const auto rkn = std::find_if(fans.begin(), fans.end(),
        [](pugi::xml_node f) { return childText(f, "FanType") == QStringLiteral("RKN 400"); });
    ASSERT_NE(rkn, fans.end());
    EXPECT_EQ(childText(*rkn, "MainCatTxt"), QStringLiteral("Centrifugal fans with IEC motor"));
    EXPECT_EQ(childText(*rkn, "SubCatTxt"), QStringLiteral("Direct drive"));
    // Item order of a node.
    QStringList names;
    for (pugi::xml_node c : rkn->children())
        names.append(QString::fromUtf8(c.name()));
    // Pins the element order of a Fan node; the JSON test relies on the same order key by key.
    EXPECT_EQ(names.join(u','),
        QStringLiteral("FanType,TypeName,Group,Frequency,Series,ExFan,archived,MotorType,MotorID,Phase,MainCategory,"
                       "SubCategory,SerieID,MainCatTxt,SubCatTxt,SerieIDTxt"));
    // The fixture never opens the connection, so the export must open it itself and close it again
    // afterwards.
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "a closed connection is closed again";
}

TEST_F(SampleExport, FansJsonHasTheXmlItemsInTheSameOrder)
{
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteFans(doc, QStringLiteral("de")));
    nlohmann::ordered_json obj;
    ASSERT_TRUE(k.WriteFans(obj, QStringLiteral("de"))) << k.LastExportError().toStdString();
    // The dump and parse round trip proves the output is valid JSON and that ordered_json keeps
    // the key order through text.
    const nlohmann::ordered_json back = nlohmann::ordered_json::parse(obj.dump());
    ASSERT_TRUE(back.contains("Results"));
    const auto fans = children(doc.document_element().child("Results"));
    ASSERT_EQ(back["Results"].size(), fans.size());
    for (size_t i = 0; i < fans.size(); ++i) {
        const nlohmann::ordered_json& item = back["Results"][i];
        const auto nodes = children(fans[i]);
        ASSERT_EQ(item.size(), nodes.size());
        size_t j = 0;
        // The j-th key must match the j-th XML child, because ordered_json iterates in insertion
        // order.
        for (const auto& [key, value] : item.items()) {
            EXPECT_EQ(key, nodes[j].name());
            const std::string text = nodes[j].text().get();
            // Booleans must match "1" or "0" and integers their decimal text; any other type is
            // read as a string, and nlohmann throws on a value that is not a string, which gtest
            // reports as a failure.
            if (value.is_boolean())
                EXPECT_EQ(value.get<bool>() ? "1" : "0", text) << key;
            else if (value.is_number_integer())
                EXPECT_EQ(std::to_string(value.get<int>()), text) << key;
            else
                EXPECT_EQ(value.get<std::string>(), text) << key;
            ++j;
        }
    }
    // The AXA fan is explosion-proof: a JSON true.
    bool sawEx = false;
    for (const auto& item : back["Results"])
        sawEx = sawEx || (item["ExFan"].is_boolean() && item["ExFan"].get<bool>());
    EXPECT_TRUE(sawEx);
}

TEST_F(SampleExport, FansListNumbersSectionsAndWritesAccessFlags)
{
    const QStringList lines = iniLines(k.FansList(QStringLiteral("de")));
    const std::vector<ExpectedFan> expected = expectedFans(sampletest::smallSample());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("[Results]"));
    // Count must equal the number of expected fans, and sections are numbered from 1 in the same
    // order.
    EXPECT_EQ(lines[1], QStringLiteral("Count=%1").arg(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const int c = int(i) + 1;
        const qsizetype at = lines.indexOf(QStringLiteral("[Fan%1]").arg(c));
        ASSERT_GE(at, 0) << c;
        // Items are found by their offset from the section header: FanType at +1, ExFan +6,
        // archived +7, MainCategory +11, MainCatTxt +14, SerieIDTxt +16.
        EXPECT_EQ(lines[at + 1], QStringLiteral("FanType=") + expected[i].vtyp);
        EXPECT_EQ(
            lines[at + 6], QStringLiteral("ExFan=") + (expected[i].ex ? QStringLiteral("-1") : QStringLiteral("0")));
        EXPECT_EQ(lines[at + 7],
            QStringLiteral("archived=") + (expected[i].archived ? QStringLiteral("-1") : QStringLiteral("0")));
        EXPECT_EQ(lines[at + 11], QStringLiteral("MainCategory=%1").arg(expected[i].main));
        // The value is taken from the line itself, so this checks only that the key carries the
        // section number, e.g. MainCatTxt3 in section [Fan3].
        EXPECT_EQ(lines[at + 14], QStringLiteral("MainCatTxt%1=").arg(c) + lines[at + 14].section(u'=', 1));
        EXPECT_EQ(lines[at + 16], QStringLiteral("SerieIDTxt%1=").arg(c) + expected[i].serie);
    }
    // No section is numbered past Count.
    EXPECT_FALSE(lines.contains(QStringLiteral("[Fan%1]").arg(expected.size() + 1)));
}

/// The distinct series rows of the series query, joined here.
std::multiset<QString> expectedSeriesRows(const CatalogueFolder& f)
{
    std::multiset<QString> out;
    QSet<QString> seen;
    for (const ExpectedFan& e : expectedFans(f)) {
        const QString row
            = QStringLiteral("%1|%2|%3|%4|%5").arg(e.serie).arg(e.main).arg(e.sub).arg(e.serieId).arg(e.motortyp);
        // Distinctness includes sortPos, but the stored row leaves it out. Two fans of one series
        // with sort positions 1 and 2 therefore put the same row into the multiset twice.
        const QString distinct = row + QStringLiteral("|%1").arg(e.sortPos);
        if (!seen.contains(distinct)) {
            seen.insert(distinct);
            out.insert(row);
        }
    }
    return out;
}

TEST_F(SampleExport, SeriesXmlAndIniListTheSameRows)
{
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteSeries(doc, QStringLiteral("de")));
    const pugi::xml_document back = reparsed(doc);
    const auto rows = children(back.document_element().child("Results"));
    std::multiset<QString> got;
    int lastMain = 0;
    for (pugi::xml_node s : rows) {
        EXPECT_STREQ(s.name(), "Serie");
        got.insert(childText(s, "Series") + u'|' + childText(s, "MainCategory") + u'|' + childText(s, "SubCategory")
            + u'|' + childText(s, "SerieID") + u'|' + childText(s, "MotorType"));
        // Main categories must not decrease from row to row; order within a main category is not
        // checked, since the rows are compared as a multiset.
        EXPECT_GE(childText(s, "MainCategory").toInt(), lastMain) << "ordered by main category";
        lastMain = childText(s, "MainCategory").toInt();
    }
    EXPECT_EQ(got, expectedSeriesRows(sampletest::smallSample()));

    // The INI text numbers the same rows from 1; Count is the last number.
    const QStringList lines = iniLines(k.SeriesList(QStringLiteral("de")));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("[Results]"));
    // Count is taken from the XML row count, so both forms must agree on the number of rows.
    EXPECT_EQ(lines[1], QStringLiteral("Count=%1").arg(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int c = int(i) + 1;
        // contains is used rather than offsets: only the numbered key with its value must occur
        // somewhere in the text.
        EXPECT_TRUE(lines.contains(QStringLiteral("Series%1=").arg(c) + childText(rows[i], "Series"))) << c;
        EXPECT_TRUE(lines.contains(QStringLiteral("MainCategory%1=").arg(c) + childText(rows[i], "MainCategory"))) << c;
        EXPECT_TRUE(lines.contains(QStringLiteral("SubCatTxt%1=").arg(c) + childText(rows[i], "SubCatTxt"))) << c;
    }
    // No entry is numbered past Count.
    EXPECT_FALSE(lines.contains(QStringLiteral("Series%1=").arg(rows.size() + 1), Qt::CaseSensitive));
    // The German sub-category text of the generator's table for category 1.1.
    EXPECT_TRUE(lines.contains(QStringLiteral("SubCatTxt1=Rückwärts gekrümmt")));
}

TEST(CatalogueExport, MissingTranslationLeavesOnlyThatTextOut)
{
    const auto copy = sampletest::copyOfSmallSample();
    // Removes only the translation of sub-category 3.1, so only the SubCatTxt of main category 3
    // should drop out.
    sampletest::execute(*copy, { "DELETE FROM Translations WHERE ID=\"$T_Cat_3.1\"" });
    TKesvan k;
    connect(k, *copy);
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteSeries(doc, QStringLiteral("de")));
    int checked = 0;
    for (pugi::xml_node s : doc.document_element().child("Results").children()) {
        const bool axial = childText(s, "MainCategory") == QStringLiteral("3");
        // The element is left out rather than written empty; every other series keeps its
        // SubCatTxt.
        EXPECT_EQ(bool(s.child("SubCatTxt")), !axial) << childText(s, "Series").toStdString();
        EXPECT_TRUE(s.child("MainCatTxt"));
        EXPECT_TRUE(s.child("SerieIDTxt"));
        if (axial) {
            EXPECT_EQ(childText(s, "MainCatTxt"), QStringLiteral("Axialventilatoren"));
            ++checked;
        }
    }
    // The sample has exactly one series row in main category 3.
    EXPECT_EQ(checked, 1);
    const QString ini = k.SeriesList(QStringLiteral("de"));
    EXPECT_TRUE(ini.contains(QStringLiteral("MainCatTxt")));
    EXPECT_FALSE(ini.contains(QStringLiteral("Wandringventilatoren")));
}

TEST(CatalogueExport, QuotesInNamesAreQuotedInTheTexts)
{
    const auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(
        *copy, { "UPDATE Kategorien SET SerieName=\"AC-\"\"Axial\"\";Wand\" WHERE MainCat=3 AND SerieID=1" });
    TKesvan k;
    connect(k, *copy);
    const QString ini = k.SeriesList(QStringLiteral("de"));
    const QStringList raw = ini.split(u'\r');
    // Series 3.1.1 is the only row of main category 3; its number c is read off its category line.
    const QStringList lines = iniLines(ini);
    // The section number is not known in advance, so the line is found by pattern after unquoting.
    const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("^MainCategory\\d+=3$")));
    ASSERT_GT(at, 0);
    // For "MainCategory5=3", the key "MainCategory5" minus the prefix of length 12 gives c = "5".
    const QString c = lines[at].section(u'=', 0, 0).mid(QStringLiteral("MainCategory").size());
    // In the raw text the whole line is wrapped in quotes and the inner quotes are doubled.
    EXPECT_TRUE(raw.contains(QStringLiteral("\"Series%1=AC-\"\"Axial\"\";Wand\"").arg(c))) << ini.toStdString();
    // GenerateSeries applies the same quoting to a name that holds quotes or a semicolon.
    EXPECT_EQ(k.GenerateSeries({ QStringLiteral("3.0.0") }), QStringLiteral("\"AC-\"\"Axial\"\";Wand\""));
}

TEST_F(SampleExport, GenerateSeriesNamesEachSeriesOnceInCatalogueOrder)
{
    EXPECT_EQ(k.GenerateSeries({ QStringLiteral("2.0.0"), QStringLiteral("2.1.0") }),
        QStringLiteral("AC-Radialventilatoren"));
    EXPECT_EQ(k.GenerateSeries({ QStringLiteral("9.0.0"), QStringLiteral("9.1.0") }),
        QStringLiteral(
            "Ventilatorwände Nachrüstung;EC-Ventilatorwände;Ventilatorwände mit Normmotor;AC-Ventilatorwände"));
    EXPECT_EQ(k.GenerateSeries({ QStringLiteral("9.1.2"), QStringLiteral("4.2.0") }),
        QStringLiteral("Radialventilatoren mit Riementrieb;EC-Ventilatorwände"));
    // A code that matches no series, or an empty list, gives an empty string.
    EXPECT_EQ(k.GenerateSeries({ QStringLiteral("7.0.0") }), QString());
    EXPECT_EQ(k.GenerateSeries({}), QString());
}

TEST_F(SampleExport, ErPStatesInAllThreeForms)
{
    EXPECT_EQ(k.ErPList(),
        QStringLiteral("-3=ausgeblendet\r0=nicht bewertet\r2=ErP-Anforderung nicht erfüllt\r5=ErP 2013\r6=ErP 2013\r"
                       "7=ErP 2015\r8=ErP 2015\r99=Bewertung am Betriebspunkt"));
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteERPStates(doc, QString()));
    const auto states = children(doc.document_element().child("ErPStates"));
    ASSERT_EQ(states.size(), 8u);
    EXPECT_STREQ(states[0].name(), "State");
    EXPECT_EQ(childText(states[0], "StateID"), QStringLiteral("-3"));
    EXPECT_EQ(childText(states[2], "Name"), QStringLiteral("ErP-Anforderung nicht erfüllt"));
    // The object is filled before the call, to show the export adds its pair and keeps what is
    // already there.
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    obj["Before"] = 1;
    ASSERT_TRUE(k.WriteERPStates(obj, QString()));
    ASSERT_EQ(obj["ErPStates"].size(), 8u);
    EXPECT_EQ(obj["ErPStates"][7]["StateID"], "99");
    EXPECT_EQ(obj.begin().key(), "Before") << "the pair is added after what the object holds";
}

TEST(CatalogueExport, EmptyErPTableGivesAnEmptyListNode)
{
    const auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(*copy, { "DELETE FROM ERP_States" });
    TKesvan k;
    connect(k, *copy);
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteERPStates(doc, QString()));
    const pugi::xml_node node = doc.document_element().child("ErPStates");
    ASSERT_TRUE(node);
    // With no rows the ErPStates node is still written, but empty; JSON gets an empty array and
    // the INI text is empty.
    EXPECT_FALSE(node.first_child());
    nlohmann::ordered_json obj;
    ASSERT_TRUE(k.WriteERPStates(obj, QString()));
    EXPECT_TRUE(obj["ErPStates"].is_array());
    EXPECT_TRUE(obj["ErPStates"].empty());
    EXPECT_EQ(k.ErPList(), QString());
}

TEST_F(SampleExport, BadInputFailsAndAddsNothing)
{
    // Language columns that the translation table does not have.
    for (const char* lang : { "fr", "", "de) OR (1=1", "de_Date; DROP TABLE Translations" }) {
        SCOPED_TRACE(lang);
        pugi::xml_document doc;
        doc.append_child("Export");
        EXPECT_FALSE(k.WriteSeries(doc, QString::fromUtf8(lang)));
        // A failed write leaves the document unchanged, with no partial Results node.
        EXPECT_FALSE(doc.document_element().first_child());
        EXPECT_FALSE(k.LastExportError().isEmpty());
        nlohmann::ordered_json obj;
        EXPECT_FALSE(k.WriteFans(obj, QString::fromUtf8(lang)));
        // The JSON value is not even turned into an object on failure.
        EXPECT_TRUE(obj.is_null());
        EXPECT_EQ(k.FansList(QString::fromUtf8(lang)), QString());
    }
    // The column name is matched without regard to letter case.
    EXPECT_FALSE(k.SeriesList(QStringLiteral("DE")).isEmpty());

    pugi::xml_document empty;
    // A document without a root element has nowhere to append, so the call fails.
    EXPECT_FALSE(k.WriteFans(empty, QStringLiteral("de")));
    EXPECT_FALSE(empty.first_child());
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    // A JSON array cannot take the named pair, so the call fails and the array stays empty.
    EXPECT_FALSE(k.WriteERPStates(array, QString()));
    EXPECT_TRUE(array.empty());

    TKesvan closed;
    closed.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    closed.SetSource(QStringLiteral("/nonexistent/"));
    closed.SetCatalog(QStringLiteral("KFX.mdb"));
    // The connection cannot open, which gives an empty list and sets LastExportError.
    EXPECT_EQ(closed.ErPList(), QString());
    EXPECT_FALSE(closed.LastExportError().isEmpty());
}

TEST_F(SampleExport, ListsOnlyWhatTheSearchFilterLetsThrough)
{
    // Only fans whose release codes hold TAR, and which run on 60 Hz, should pass.
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    TSearchFilter f;
    f.Clear();
    f.Freq = QStringLiteral("60 Hz");
    ASSERT_TRUE(k.SetSearchFilter(f));
    QStringList expected;
    QSet<QString> series;
    for (const ExpectedFan& e : expectedFans(sampletest::smallSample()))
        if (e.freq.contains(QStringLiteral("60")) && e.codes.split(u' ').contains(QStringLiteral("TAR"))) {
            expected.append(e.vtyp + u'|' + e.freq);
            series.insert(e.serie);
        }
    ASSERT_FALSE(expected.isEmpty());
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteFans(doc, QStringLiteral("de")));
    QStringList got;
    for (pugi::xml_node fan : doc.document_element().child("Results").children())
        got.append(childText(fan, "FanType") + u'|' + childText(fan, "Frequency"));
    // Both content and order must match the catalogue order from expectedFans.
    EXPECT_EQ(got, expected);
    // The series of those fans only (the axial fan runs on 50 Hz alone).
    const QStringList lines = iniLines(k.SeriesList(QStringLiteral("de")));
    int named = 0;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("Series"))) {
            // SeriesList obeys the same filter, so every listed series must belong to a fan that
            // passed.
            EXPECT_TRUE(series.contains(line.section(u'=', 1))) << line.toStdString();
            ++named;
        }
    EXPECT_GT(named, 0);
    EXPECT_FALSE(series.contains(QStringLiteral("AC-Axialventilatoren")));
}

TEST_F(SampleExport, AnOpenConnectionStaysOpen)
{
    // When the caller has opened the connection, the export must leave it open; StopKesvanConn
    // then closes it.
    ASSERT_TRUE(k.StartKesvanConn());
    EXPECT_FALSE(k.ErPList().isEmpty());
    EXPECT_TRUE(k.MyADOCom()->Connected());
    k.StopKesvanConn();
}

} // namespace
