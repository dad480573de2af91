// Every key the catalogue names leads to rows (compared as the catalogue compares text: without
// letter case), keys are unique, and Yes/No columns hold -1 or 0 only.
#include "SampleDb.h"

#include <QRegularExpression>

#include <set>

using sampletest::Db;

namespace {

class SampleGenIntegrity : public ::testing::TestWithParam<int> {
protected:
    // Parameter 0 selects sampletest::smallSet() and any other value mediumSet(); the
    // instantiation at the end passes only 0 and 1, so every test runs once against each set.
    const sampletest::GeneratedSet& set() const { return GetParam() == 0 ? sampletest::smallSet() : sampletest::mediumSet(); }
};

// One named relation check: the query must return a single count that is 0 when the relation
// holds, and the name is streamed into the failure message so a nonzero count points to the broken
// relation.
struct OrphanCase {
    const char* name;
    const char* sql; // counts rows whose reference leads nowhere
};

// Most entries count referencing rows with NOT EXISTS on the target; optional links are guarded by
// IS NOT NULL so a null link is not an orphan, and file keys containing ';' are skipped by the
// instr filter, so only single keys are looked up. basic_accessories replaces 'PREFIX' with 'LG90'
// before the lookup. Appending an entry here is enough for EveryReferenceLeadsToRows to run it.
const OrphanCase kOrphans[] = {
    {"nominal_data", "SELECT count(*) FROM Typdaten t WHERE NOT EXISTS (SELECT 1 FROM Nenndaten n WHERE n.Kennung = t.NomData)"},
    {"category", "SELECT count(*) FROM Typdaten t WHERE NOT EXISTS (SELECT 1 FROM Kategorien k WHERE k.MainCat = t.MainKategorie "
                 "AND k.SubCat = t.SubKategorie AND k.SerieID = t.Serie_ID)"},
    {"curves", "SELECT count(*) FROM Typdaten t WHERE NOT EXISTS (SELECT 1 FROM Kennlinien k WHERE k.Kennung = t.LineField) "
               "AND NOT EXISTS (SELECT 1 FROM DL_Kennlinie d WHERE d.Kennung = t.LineField)"},
    {"dimensionless_only_for_iec", "SELECT count(*) FROM Typdaten t JOIN DL_Kennlinie d ON d.Kennung = t.LineField "
                                   "WHERE t.Motortyp <> 'IEC' OR t.MotorID <= 0"},
    {"curve_points", "SELECT count(*) FROM Kennlinien k WHERE NOT EXISTS (SELECT 1 FROM KennlinienPkte p "
                     "WHERE p.Kennung = k.Kennung AND p.ID = k.ID)"},
    {"nominal_curve", "SELECT count(*) FROM Kennlinien k WHERE k.ID = 1 AND k.cTyp <> 2"},
    {"noise", "SELECT count(*) FROM Typdaten t WHERE NOT EXISTS (SELECT 1 FROM Schalldaten s WHERE s.Kennung = t.NoiseData)"},
    {"noise_points", "SELECT count(*) FROM Schalldaten s WHERE NOT EXISTS (SELECT 1 FROM Schallpunkte p WHERE p.Kennung = s.Kennung)"},
    {"areas", "SELECT count(*) FROM Typdaten t WHERE t.DefinedArea IS NOT NULL AND NOT EXISTS "
              "(SELECT 1 FROM Def_Bereiche d WHERE d.Kennung = t.DefinedArea)"},
    {"area_points", "SELECT count(*) FROM Def_Bereiche d WHERE NOT EXISTS (SELECT 1 FROM Def_BereichePkte p "
                    "WHERE p.FKennung = d.Kennung AND p.FNo = d.FieldNo)"},
    {"space_row", "SELECT count(*) FROM Typdaten t WHERE NOT EXISTS (SELECT 1 FROM Platzbedarf p WHERE p.vTyp = t.vtyp)"},
    {"second_data_set", "SELECT count(*) FROM Typdaten t WHERE t.Connect_vTyp IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                        "Typdaten u WHERE u.vtyp = t.Connect_vTyp AND u.Frequenz = t.Connect_Frequenz AND u.MotorID = t.Connect_MotorID)"},
    {"type_files", "SELECT count(*) FROM Typdaten t WHERE instr(t.ZusatzDL, ';') = 0 AND NOT EXISTS "
                   "(SELECT 1 FROM Add_Files a WHERE a.Kennung = t.ZusatzDL)"},
    {"variant_type", "SELECT count(*) FROM Varianten v WHERE NOT EXISTS (SELECT 1 FROM Typdaten t WHERE t.vtyp = v.vtyp "
                     "AND t.Frequenz = v.Frequenz)"},
    {"variant_article", "SELECT count(*) FROM Varianten v WHERE v.Artikel_Nr IS NOT NULL AND (NOT EXISTS (SELECT 1 FROM "
                        "Artikel a WHERE a.Artikelnummer = v.Artikel_Nr) OR NOT EXISTS (SELECT 1 FROM ZubDoku z WHERE z.ArtNo = v.Artikel_Nr))"},
    {"variant_files", "SELECT count(*) FROM Varianten v WHERE v.ZusatzDL_V IS NOT NULL AND NOT EXISTS "
                      "(SELECT 1 FROM Add_Files a WHERE a.Kennung = v.ZusatzDL_V)"},
    {"basic_accessories", "SELECT count(*) FROM Varianten v WHERE NOT EXISTS (SELECT 1 FROM Zubehoer z "
                          "WHERE z.AccID = replace(v.AccID_Basic, 'PREFIX', 'LG90'))"},
    {"added_accessories", "SELECT count(*) FROM Varianten v WHERE v.AccID_Add IS NOT NULL AND NOT EXISTS "
                          "(SELECT 1 FROM Zubehoer z WHERE z.AccID = v.AccID_Add)"},
    {"fan_lists", "SELECT count(*) FROM Varianten v WHERE v.Ventilatoren IS NOT NULL AND NOT EXISTS "
                  "(SELECT 1 FROM Ventilatoren f WHERE f.VentID = v.Ventilatoren)"},
    {"air_curtain", "SELECT count(*) FROM Varianten v WHERE v.TLSType IS NOT NULL AND (NOT EXISTS (SELECT 1 FROM TLS_TechData d "
                    "WHERE d.Typ = v.TLSType) OR NOT EXISTS (SELECT 1 FROM TLS_Steps s WHERE s.Typ = v.TLSType))"},
    {"linked_variant", "SELECT count(*) FROM Varianten v WHERE v.LinkedID IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM Varianten w WHERE w.VarID = v.LinkedID)"},
    {"drawing_texts", "SELECT count(*) FROM Varianten v WHERE v.LinkedID IS NULL AND instr(upper(v.DrawingFile), '.PNG') = 0 "
                      "AND NOT EXISTS (SELECT 1 FROM DrawingData d WHERE d.Drawing_ID = v.DrawingFile)"},
    {"motor_join", "SELECT count(*) FROM Varianten v WHERE v.MotHst = 12 AND NOT EXISTS (SELECT 1 FROM MOTOR m WHERE "
                   "v.MotFreq = m.Frequenz AND v.MotPol = m.Polzahl AND v.MotPow = m.NennLeistung AND v.MotBG = m.Baugroesse "
                   "AND v.MotBF = m.Bauform AND v.MotHst = m.Herst_Kennung)"},
    {"motor_article", "SELECT count(*) FROM MOTOR m WHERE NOT EXISTS (SELECT 1 FROM ZubDoku z JOIN Artikel a "
                      "ON z.ArtNo = a.Artikelnummer WHERE z.ArtNo = m.ArtNr)"},
    {"motor_efficiency", "SELECT count(*) FROM MOTOR m WHERE m.HtDef IS NOT NULL AND NOT EXISTS "
                         "(SELECT 1 FROM Motor_HtDef h WHERE h.HtID = m.HtDef)"},
    {"accessory_articles", "SELECT count(*) FROM Zubehoer z WHERE NOT EXISTS (SELECT 1 FROM Artikel a JOIN ZubDoku d "
                           "ON a.Artikelnummer = d.ArtNo WHERE a.Artikelnummer = z.AccArtNr)"},
    {"fan_list_articles", "SELECT count(*) FROM Ventilatoren f WHERE NOT EXISTS (SELECT 1 FROM Artikel a JOIN ZubDoku d "
                          "ON a.Artikelnummer = d.ArtNo WHERE a.Artikelnummer = f.VentArtNr)"},
    {"sub_lists", "SELECT count(*) FROM ZubDoku d WHERE d.SubAccList IS NOT NULL AND NOT EXISTS "
                  "(SELECT 1 FROM Zubehoer z WHERE z.AccID = d.SubAccList)"},
    {"accessory_files", "SELECT count(*) FROM ZubDoku d WHERE d.ZusatzDL IS NOT NULL AND instr(d.ZusatzDL, ';') = 0 "
                        "AND NOT EXISTS (SELECT 1 FROM AccAdd_Files a WHERE a.Kennung = d.ZusatzDL)"},
    {"kit_parts", "SELECT count(*) FROM FG_KitDefinition k WHERE NOT EXISTS (SELECT 1 FROM ZubDoku d JOIN Artikel a "
                  "ON d.ArtNo = a.Artikelnummer WHERE d.ArtNo = k.ArtNo)"},
    {"kit_options", "SELECT count(*) FROM FG_Kits k WHERE NOT EXISTS (SELECT 1 FROM FG_KitDefinition d WHERE d.FG_Option = k.FGOption) "
                    "OR (k.BasicOption IS NOT NULL AND NOT EXISTS (SELECT 1 FROM FG_KitDefinition d WHERE d.FG_Option = k.BasicOption))"},
    // "NOID" (in any letter case) marks an article without text key.
    {"article_texts", "SELECT count(*) FROM Artikel a WHERE a.LangID <> 'NOID' AND NOT EXISTS "
                      "(SELECT 1 FROM Translations t WHERE t.ID = a.LangID)"},
    {"category_texts", "SELECT count(*) FROM Kategorien k WHERE NOT EXISTS (SELECT 1 FROM Translations t WHERE t.ID = k.Cat_Text)"},
    {"erp_rows", "SELECT count(*) FROM Nenndaten n WHERE n.ERP_Type <> 0 AND NOT EXISTS (SELECT 1 FROM ErP_Values e "
                 "WHERE e.ErP_Type = n.ERP_Type)"},
};

// Runs every kOrphans query against one KFX.mdb connection; EXPECT instead of ASSERT lets all
// broken relations be reported in a single run.
TEST_P(SampleGenIntegrity, EveryReferenceLeadsToRows)
{
    // Ends this test when the generated set reports failure, printing its error text, before any
    // database is opened.
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    for (const OrphanCase& c : kOrphans)
        EXPECT_EQ(db.count(c.sql), 0) << c.name;
}

// Collects the text keys referenced from KFX.mdb and requires each one to appear among the keys
// stored in TxtSDesc.mdb or TxtTender.mdb, whichever the reference belongs to.
TEST_P(SampleGenIntegrity, TextKeysOfTheCatalogueExistInTheTextDatabases)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db kfx(set().source("KFX.mdb"));
    // Runs a query and case-folds the first column of each row into a set, so lookups ignore
    // letter case: a reference "Fan_A" matches a stored "FAN_A", and keys differing only in case
    // collapse into one entry.
    auto keys = [](const Db& db, const std::string& sql) {
        std::set<QString> out;
        for (const auto& r : db.rows(sql))
            out.insert(r[0].toString().toCaseFolded());
        return out;
    };
    // The Db temporaries end with each statement; only the folded key sets are kept for the
    // lookups below.
    const auto shortTexts = keys(Db(set().source("TxtSDesc.mdb")), "SELECT Kennung FROM TexteKB");
    const auto tenderTexts = keys(Db(set().source("TxtTender.mdb")), "SELECT Kennung FROM TexteA");
    // Pairs each reference query with the key set it must land in; target binds to shortTexts or
    // tenderTexts, which outlive refs.
    const struct {
        const char* sql;
        const std::set<QString>& target;
    } refs[] = {{"SELECT DISTINCT KurzBeschreibung FROM Typdaten", shortTexts},
                {"SELECT DISTINCT Beschreibung FROM Typdaten", shortTexts},
                {"SELECT DISTINCT KBText_Kennung FROM ZubDoku WHERE KBText_Kennung IS NOT NULL", shortTexts},
                {"SELECT DISTINCT AText FROM Varianten", tenderTexts},
                {"SELECT DISTINCT AText_Kennung FROM ZubDoku WHERE AText_Kennung IS NOT NULL", tenderTexts}};
    // Keys from each referencing query are folded the same way as the targets, and each missing
    // key is reported together with the query that produced it.
    for (const auto& ref : refs)
        for (const QString& k : keys(kfx, ref.sql))
            EXPECT_TRUE(ref.target.count(k)) << ref.sql << ": " << k.toStdString();
}

// Each entry names a file, a table and a comma-separated column list; grouping on those columns
// reveals any value combination that appears more than once.
TEST_P(SampleGenIntegrity, KeysAreUniqueWithoutRegardToLetterCase)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    // key is pasted verbatim into GROUP BY, so it may list several columns; "Kennung, ID, Pos"
    // requires each such triple to be unique, not each column alone.
    const struct {
        const char* file;
        const char* table;
        const char* key;
    } keys[] = {
        {"KFX.mdb", "Typdaten", "vtyp, Frequenz, MotorID"}, {"KFX.mdb", "Nenndaten", "Kennung"},
        {"KFX.mdb", "Kategorien", "Cat_ID"},                {"KFX.mdb", "Platzbedarf", "vTyp"},
        {"KFX.mdb", "Kennlinien", "Kennung, ID"},           {"KFX.mdb", "KennlinienPkte", "Kennung, ID, Pos"},
        {"KFX.mdb", "DL_Kennlinie", "Kennung"},             {"KFX.mdb", "Schalldaten", "Kennung"},
        {"KFX.mdb", "Def_Bereiche", "Kennung, FieldNo"},    {"KFX.mdb", "Varianten", "VarID"},
        {"KFX.mdb", "Varianten", "vtyp, Frequenz, Pos"},    {"KFX.mdb", "Artikel", "Artikelnummer"},
        {"KFX.mdb", "ZubDoku", "ArtNo"},                    {"KFX.mdb", "Zubehoer", "AccID, SortPos"},
        {"KFX.mdb", "MOTOR", "Frequenz, Polzahl, NennLeistung, Baugroesse, Bauform, Herst_Kennung"},
        {"KFX.mdb", "TLS_TechData", "Typ"},                 {"KFX.mdb", "Translations", "ID"},
        {"KFX.mdb", "Releases", "LangID"},                  {"LangStr.mdb", "Translations", "ID"},
        {"TxtSDesc.mdb", "TexteKB", "Kennung"},             {"TxtTender.mdb", "TexteA", "Kennung"},
        {"TxtBS.mdb", "TextBausteine", "Kennung"},
    };
    // A fresh Db is opened per entry, so a file listed for several tables is opened once for each
    // of them.
    for (const auto& k : keys) {
        Db db(set().source(k.file));
        // The inner query yields one row per duplicated key group, so the outer count is 0 only if
        // every key is unique; two rows sharing VarID 7 form one group of count 2 and make the
        // outer count 1. The brackets quote the table name.
        EXPECT_EQ(db.count(std::string("SELECT count(*) FROM (SELECT 1 FROM [") + k.table + "] GROUP BY " + k.key +
                           " HAVING count(*) > 1)"),
                  0)
            << k.table << " " << k.key;
    }
}

// Two parts: every column declared BOOLEAN in any table of the five files may hold only integer -1
// or 0 or null; then two date columns of KFX.mdb must match fixed text patterns.
TEST_P(SampleGenIntegrity, YesNoColumnsHoldMinusOneOrZeroAndDatesTheirTextForm)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    for (const char* file : {"KFX.mdb", "LangStr.mdb", "TxtSDesc.mdb", "TxtTender.mdb", "TxtBS.mdb"}) {
        Db db(set().source(file));
        // sqlite_master lists every table of the file, so tables named nowhere else in this suite
        // are checked as well.
        for (const auto& t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table'")) {
            const std::string table = t[0].toString().toStdString();
            // db.columns yields (name, declared type) pairs; only columns whose declared type is
            // exactly "BOOLEAN" are checked.
            for (const auto& [column, type] : db.columns(table)) {
                if (type != "BOOLEAN")
                    continue;
                // typeof must be 'integer', so a text "-1" or a real 0.0 fails even where its
                // value would compare equal; null values pass.
                EXPECT_EQ(db.count("SELECT count(*) FROM [" + table + "] WHERE [" + column + "] IS NOT NULL AND (typeof([" +
                                   column + "]) <> 'integer' OR [" + column + "] NOT IN (-1, 0))"),
                          0)
                    << file << " " << table << "." << column;
            }
        }
    }
    Db db(set().source("KFX.mdb"));
    // Version.Datum must be text of a four-digit year and two-digit month, day, hour, minute and
    // second, separated by '-', a space and ':'.
    const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    for (const auto& r : db.rows("SELECT Datum FROM Version"))
        EXPECT_TRUE(dateTime.match(r[0].toString()).hasMatch()) << r[0].toString().toStdString();
    // Translations.de_Date has the same text form without the seconds field.
    const QRegularExpression changed(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    for (const auto& r : db.rows("SELECT de_Date FROM Translations"))
        EXPECT_TRUE(changed.match(r[0].toString()).hasMatch()) << r[0].toString().toStdString();
}

// The name generator turns parameter 0 into "small" and 1 into "generated", giving test names such
// as Sizes/SampleGenIntegrity.EveryReferenceLeadsToRows/small.
INSTANTIATE_TEST_SUITE_P(Sizes, SampleGenIntegrity, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "small" : "generated"); });

} // namespace
