// The XML form of the list shape and of the catalogue records (air-curtain data, drawing texts,
// motor data, nominal data with ErP data).
#include "fancomp/ListsXml.h"

#include "base/WKXmlJson.h"
#include "base/WKQuotedText.h"
#include "fancomp/ListsXmlIo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using fs::xmlio::XmlIn;
using fs::xmlio::XmlOut;

// Attribute name that XMLAddKindNode puts on each node it creates; the attribute holds the node's
// own name.
const QString kKind = QStringLiteral("Kind");
// Child of a list node that holds how many entries the list was written with; XMLReadList uses it
// as the highest entry number it accepts.
const QString kCount = QStringLiteral("Count");
// Container and entry names for the text items of a drawing.
const QString kItems = QStringLiteral("Items");
const QString kItem = QStringLiteral("Item");

// One field list serves both directions: WriteX passes an XmlOut and ReadX an XmlIn, so a field
// added or renamed here changes writing and reading together.
template <class Io, class Step>
void exchangeStep(const Io& io, Step& s)
{
    io.integer("Step", s.Step);
    io.number("Airflow", s.Airflow);
    io.number("Noise", s.Noise);
    io.number("NoiseAtX", s.NoiseAtX);
    io.text("HeatPower", s.HeatPower);
    io.text("DataSet1", s.DataSet1);
    io.text("DataSet2", s.DataSet2);
    io.text("DataSet3", s.DataSet3);
}

template <class Io, class Erp>
void exchangeERP(const Io& io, Erp& e)
{
    // The quoted string, not the member name, is what the XML carries, so members can be renamed
    // freely but changing a string changes the element that is written and looked for.
    io.integer("Type", e.Typ);
    io.number("Airflow", e.AirFlow);
    io.number("PressureStat", e.PressureStat);
    io.number("PressureTot", e.PressureTot);
    io.integer("rpm", e.rpm);
    io.integer("Grade_N", e.Grade_N);
    io.number("eta", e.eta);
    io.number("InputPower", e.InputPower);
    io.integer("State", e.State);
    io.number("Lot11", e.Lot11);
    io.fileName("Lot11PDF", e.Lot11PDF);
    io.number("Velocity", e.Velocity);
}

template <class Io, class Data>
void exchangeTLSData(const Io& io, Data& d)
{
    io.text("Vari", d.Vari);
    io.text("Location", d.Location);
    io.text("Application", d.Application);
    io.text("Type", d.Typ);
    io.text("Voltage", d.Voltage);
    io.text("Frequency", d.Frequency);
    io.number("NoiseDistance", d.NoiseDistance);
    io.number("MyDistance", d.MyDistance);
    io.number("FanPower", d.Fan_Power);
    io.number("FanCurrent", d.Fan_Current);
    io.integer("DataType", d.DataType);
    io.text("HeatConn", d.Heat_Conn);
    io.text("InletTemp", d.InletTemp);
    io.text("PreTemp", d.PreTemp);
    io.text("RetTemp", d.RetTemp);
    io.flag("Horizontal", d.Horizontal);
    io.flag("Vertical", d.Vertical);
    io.flag("RevDoor", d.RevDoor);
    io.number("minMountingHeight", d.min_MountingHeight);
    io.number("maxMountingHeight", d.max_MountingHeight);
    io.number("maxLength", d.max_Length);
    io.number("maxOutletHeight", d.max_OutletHeight);
    io.number("Length", d.Length);
    // Each step in TSteps gets its own entry io and is exchanged field by field through
    // exchangeStep.
    io.list(QStringLiteral("Steps"), QStringLiteral("Step"), d.TSteps,
        [](const auto& entryIo, auto& step) { exchangeStep(entryIo, step); });
}

template <class Io, class Data>
void exchangeDrawDatas(const Io& io, Data& d)
{
    io.text("ID", d.DrawingID);
    io.fileName("Picture", d.Picture);
    // Each drawing text keeps its content, orientation, font size and position under its own item
    // entry.
    io.list(kItems, kItem, d.List, [](const auto& entryIo, auto& item) {
        entryIo.text("Content", item.Content);
        entryIo.integer("Orientation", item.Orientation);
        entryIo.integer("FontSize", item.FontSize);
        entryIo.integer("PositionX", item.PositionX);
        entryIo.integer("PositionY", item.PositionY);
    });
}

template <class Io, class Data>
void exchangeMotorDaten(const Io& io, Data& d)
{
    io.flag("Ex", d.ExMot);
    io.text("Size", d.Baugroesse);
    io.text("ArtNo", d.ArtNr);
    io.text("Poles", d.Polzahl);
    io.text("U", d.U);
    io.number("f", d.f);
    io.number("PLoad", d.PAusl);
    io.number("Eta", d.eta);
    io.text("Design", d.Bauform);
    io.text("Manufacturer", d.Hersteller);
    io.text("ISOClass", d.ISOKlasse);
    io.text("IP", d.IP);
    io.number("PNom", d.PNenn);
    io.number("INom", d.INenn);
    io.number("NNom", d.NNenn);
    io.number("maxN", d.maxN);
    io.number("maxF", d.maxF);
    io.number("SF", d.SF);
    io.number("Weight", d.Gewicht);
    io.number("ShaftDiameter", d.DWelle);
    io.text("MotProtection", d.MotSchutz);
    io.number("etaBD", d.etaRT);
    io.text("EffClass", d.EffKlasse);
    io.number("ProdCosts", d.HK_Preis);
    io.number("maxDiscount", d.max_Rabatt);
    io.flag("Discountable", d.Rabattfaehig);
    io.flag("CalcEta", d.CalcEta);
    io.text("HTID", d.HtID);
    io.number("factA", d.factA);
    io.number("factB", d.factB);
    io.number("factC", d.factC);
    io.number("factD", d.factD);
    io.number("factE", d.factE);
    io.text("DrawingID", d.Zeichnungs_ID);
    io.text("ShortCut", d.ShortCut);
    io.text("PicID", d.PicID);
    io.text("PDFFile", d.PDFFile);
    io.text("TenderText", d.AText);
    io.text("ShortDescription", d.KBText);
    io.number("Width", d.Width);
    io.number("Height", d.Height);
    io.number("Depth", d.Depth);
    io.integer("ID", d.ID);
    // The third argument bounds the ordinal, like Last in XMLReadOrdinal.
    io.ordinal("PwrSystem", d.PwrSystem, puHP);
    io.integer("DBID", d.DBID);
    io.flag("Changed", d.DataChanged);
}

template <class Io, class Data>
void exchangeNominalData(const Io& io, Data& d)
{
    io.text("U", d.U);
    io.text("U2", d.U2);
    io.text("f", d.f);
    io.text("f2", d.f2);
    io.number("I1", d.I1);
    io.number("I2", d.I2);
    io.text("VoltAtI1", d.VoltAtI1);
    io.text("VoltAtI2", d.VoltAtI2);
    io.number("P1", d.P1);
    io.number("P2", d.P2);
    io.number("N1", d.N1);
    io.number("N2", d.N2);
    io.number("FMT1", d.FMT1);
    io.number("FMT2", d.FMT2);
    io.number("minT1", d.minT1);
    io.number("minT2", d.minT2);
    io.number("C", d.C);
    io.number("C2", d.C2);
    io.number("dpst1", d.dpst1);
    io.number("dpst2", d.dpst2);
    io.text("VoltAtNC", d.VoltAtNC);
    io.number("dI", d.dI);
    io.number("IA_Fact", d.IA_Fact);
    io.text("IP", d.IP);
    io.text("Comments", d.Comments);
    io.number("maxT", d.maxT);
    io.number("maxTdRate", d.maxTdRate);
    io.ordinal("ControlType", d.ControlTyp, ctFUFreq);
    io.number("ECminControl", d.ECminControl);
    io.number("ECmaxControl", d.ECmaxControl);
    io.number("ECNomSpeed", d.ECNomSpeed);
    io.number("Density", d.Density);
    io.text("EffClass", d.EffClass);
    io.number("KFactor", d.KFactor);
    // The ERP fields go into a nested record with its own io, so their element names sit below the
    // nominal data rather than beside it.
    io.record("ERP", [&](const auto& erpIo) { exchangeERP(erpIo, d.ERP); });
}

} // namespace

// ---- building blocks --------------------------------------------------------------------------------

QString XMLFileName(const QString& Path)
{
    // lastIndexOf gives -1 when a separator is absent, so the max picks the later of either
    // separator kind: "C:\dir/a.xml" cuts after '/' and gives "a.xml", a bare "a.xml" gives -1 and
    // is returned whole, and a path ending in a separator gives an empty name.
    const qsizetype cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return cut < 0 ? Path : Path.mid(cut + 1);
}

pugi::xml_node XMLAddKindNode(pugi::xml_node Parent, const QString& Name)
{
    // The node is both named Name and tagged with Kind="Name".
    return XMLAddNodeWithAttribute(Parent, Name, kKind, Name);
}

void XMLWriteList(pugi::xml_node Parent, const QString& ListName, const QString& Stem, int Count,
    const std::function<void(pugi::xml_node, int)>& WriteEntry)
{
    // An empty list writes no node at all, so XMLReadList finds nothing and leaves the target
    // untouched.
    if (Count <= 0)
        return;
    const pugi::xml_node list = XMLAddKindNode(Parent, ListName);
    // Entries are numbered from 1 while WriteEntry gets the 0-based index: Stem "Step" with Count
    // 3 gives Step1, Step2, Step3 for indices 0, 1, 2.
    XMLAddInteger(list, kCount, Count);
    for (int i = 0; i < Count; ++i)
        WriteEntry(XMLAddKindNode(list, Stem + QString::number(i + 1)), i);
}

namespace {

/// The number n of an element named Stem + n, n written as QString::number writes it (no sign,
/// no leading zero) and in 1 .. Last; 0 for any other name.
int entryNumber(const char* Name, const std::string& Stem, int Last)
{
    const std::size_t length = std::strlen(Name);
    // A name equal to the stem, with no digits after it, is rejected here too.
    if (length <= Stem.size() || Stem.compare(0, Stem.size(), Name, Stem.size()) != 0)
        return 0;
    const char* digits = Name + Stem.size();
    // Rejects "Step0" and "Step01", neither of which QString::number would produce for a number in
    // 1 .. Last.
    if (digits[0] == '0')
        return 0;
    long long n = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        n = n * 10 + (*c - '0');
        // Stopping as soon as n passes Last keeps a long digit run from overflowing: with Last 3,
        // "Step12" fails at 12.
        if (n > Last)
            return 0;
    }
    return int(n);
}

} // namespace

void XMLReadList(pugi::xml_node Parent, const QString& ListName, const QString& Stem, bool StopAtGap,
    const std::function<void(pugi::xml_node)>& ReadEntry)
{
    const pugi::xml_node list = XMLFindChild(Parent, ListName);
    if (!list)
        return;
    // A missing or non-positive Count reads as an empty list.
    const int count = XMLReadInteger(list, kCount, 0);
    if (count <= 0)
        return;
    // "Count" comes from the file and is not trusted: the entries are the elements the list
    // holds, in the order of their numbers, so a stated count of two billion costs nothing and a
    // long list is not searched once per entry.
    const std::string stem = Stem.toStdString();
    std::vector<std::pair<int, pugi::xml_node>> entries;
    for (const pugi::xml_node child : list.children()) {
        // Comments and text between the entries are skipped.
        if (child.type() != pugi::node_element)
            continue;
        if (const int n = entryNumber(child.name(), stem, count))
            entries.emplace_back(n, child);
    }
    // Of two elements with the same name the first counts.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The number the next entry must have when StopAtGap is set.
    int expected = 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int n = entries[i].first;
        // Later duplicates of a number are skipped; the stable sort kept the first one in document
        // order ahead of them.
        if (i > 0 && n == entries[i - 1].first)
            continue;
        // With entries 1, 2 and 4, StopAtGap reads 1 and 2 and stops; without it, all three are
        // read in that order.
        if (StopAtGap && n != expected)
            return;
        ReadEntry(entries[i].second);
        expected = n + 1;
    }
}

QString XMLBlankListText(const QStringList& Entries)
{
    QStringList out;
    for (const QString& e : Entries) {
        // Only non-empty entries with no blank or quote go out bare; everything else is quoted, so
        // that, for example, a single empty entry does not become empty text, which
        // XMLBlankListEntries reads as no entries.
        if (!e.isEmpty() && !e.contains(u' ') && !e.contains(u'"')) {
            out.append(e);
            continue;
        }
        out.append(QuoteItem(e));
    }
    return out.join(u' ');
}

QStringList XMLBlankListEntries(const QString& Text)
{
    QStringList out;
    // Empty text is an empty list, never one empty entry.
    if (Text.isEmpty())
        return out;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (true) {
        QString entry;
        // An entry that starts with a quote is read by ReadQuotedItem, and any text up to the next
        // blank is then appended to it.
        if (i < n && Text[i] == u'"') {
            entry = ReadQuotedItem(Text, i);
        }
        // Text after a closing quote, or an unquoted entry, up to the next blank.
        while (i < n && Text[i] != u' ')
            entry += Text[i++];
        out.append(entry);
        // A trailing blank yields a final empty entry: "a " reads as "a" and "".
        if (i >= n)
            break;
        // Exactly one blank separates entries, so two blanks in a row enclose an empty entry.
        ++i; // the blank
    }
    return out;
}

int XMLReadOrdinal(pugi::xml_node Node, const QString& Name, int Last)
{
    const int v = XMLReadInteger(Node, Name, 0);
    // A missing element reads as 0, and any value outside 0 .. Last also falls back to 0: with
    // Last 2, a stored 5 reads as 0.
    return v >= 0 && v <= Last ? v : 0;
}

// ---- records ----------------------------------------------------------------------------------------

void WriteTLSDataXML(pugi::xml_node Node, const TTLSData& Data)
{
    // Writing and reading share exchangeTLSData; only the io type differs.
    exchangeTLSData(XmlOut{Node}, Data);
}

void ReadTLSDataXML(pugi::xml_node Node, TTLSData& Data)
{
    // Fields are read into Data in the same order and under the same names as they are written.
    exchangeTLSData(XmlIn{Node}, Data);
}

void WriteDrawDatasXML(pugi::xml_node Node, const TDrawDatas& Data)
{
    exchangeDrawDatas(XmlOut{Node}, Data);
}

void ReadDrawDatasXML(pugi::xml_node Node, TDrawDatas& Data)
{
    exchangeDrawDatas(XmlIn{Node}, Data);
}

// Motor data leaves the file under English element names while the members keep their own names,
// for example Baugroesse as "Size".
void WriteMotorDatenXML(pugi::xml_node Node, const TMotorDaten& Data)
{
    exchangeMotorDaten(XmlOut{Node}, Data);
}

void ReadMotorDatenXML(pugi::xml_node Node, TMotorDaten& Data)
{
    exchangeMotorDaten(XmlIn{Node}, Data);
}

void WriteNominalDataXML(pugi::xml_node Node, const TNominalData& Data)
{
    exchangeNominalData(XmlOut{Node}, Data);
}

// Reading nominal data also fills the nested ERP record from its own child scope.
void ReadNominalDataXML(pugi::xml_node Node, TNominalData& Data)
{
    exchangeNominalData(XmlIn{Node}, Data);
}
