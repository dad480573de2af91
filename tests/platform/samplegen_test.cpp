// The sample data set generator: the edge cases placed on purpose, determinism, the picture
// archive, splash picture and configuration, sizes and errors.
#include "SampleDb.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSettings>

#include <zip.h>

using sampletest::Db;

namespace {

// One deliberately placed oddity of the generated data, found by a counting query.
struct EdgeCase {
    // Printed with a failing count so that the case can be identified.
    const char* name;
    // File under the generated source folder that the query runs against.
    const char* file;
    const char* sql; // counts the rows showing the case; at least one is expected
};

// Some queries multiply the counts of several sub-selects, so the product reaches one only when
// every part finds a row. The COLLATE BINARY comparisons require that two values joined by the
// column's case-ignoring comparison still differ in exact spelling. The every_area_kind query
// yields 1 or 0, so it passes only when exactly four combinations exist.
const EdgeCase kEdges[] = {
    {"reference_differs_in_letter_case", "KFX.mdb",
     "SELECT count(*) FROM Typdaten t JOIN Nenndaten n ON t.NomData = n.Kennung WHERE t.NomData <> n.Kennung COLLATE BINARY"},
    {"umlaut_key_in_other_letter_case", "KFX.mdb",
     "SELECT count(*) FROM Typdaten t JOIN Add_Files a ON t.ZusatzDL = a.Kennung "
     "WHERE t.ZusatzDL <> a.Kennung COLLATE BINARY AND instr(a.Kennung, 'Ä') > 0"},
    {"accessory_list_named_in_other_case", "KFX.mdb",
     "SELECT count(*) FROM Varianten v JOIN Zubehoer z ON v.AccID_Basic = z.AccID WHERE v.AccID_Basic <> z.AccID COLLATE BINARY"},
    {"apostrophe_in_type_key", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE instr(vtyp, '''') > 0"},
    {"apostrophe_in_article_key", "KFX.mdb",
     "SELECT count(*) FROM Zubehoer z JOIN Artikel a ON z.AccArtNr = a.Artikelnummer WHERE instr(a.Artikelnummer, '''') > 0"},
    {"double_quote_in_article_key", "KFX.mdb",
     "SELECT count(*) FROM Zubehoer z JOIN Artikel a ON z.AccArtNr = a.Artikelnummer WHERE instr(a.Artikelnummer, '\"') > 0"},
    {"value_equal_to_column_name", "KFX.mdb",
     "SELECT (SELECT count(*) FROM Typdaten WHERE Typanzeige = 'Typanzeige' COLLATE BINARY) * "
     "(SELECT count(*) FROM Varianten WHERE Bezeichnung = 'Bezeichnung' COLLATE BINARY) * "
     "(SELECT count(*) FROM ZubDoku WHERE KurzBezeichnung = 'AccType' COLLATE BINARY)"},
    {"null_show_flags", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE ShowLF IS NULL AND ShowTD IS NULL"},
    {"null_second_data_set_motor", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE Connect_MotorID IS NULL"},
    {"second_data_set_with_motor_key_0", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE Connect_MotorID = 0"},
    {"null_curve_visibility", "KFX.mdb", "SELECT count(*) FROM Kennlinien WHERE ShowLine IS NULL"},
    {"null_customer_article_number", "KFX.mdb", "SELECT count(*) FROM Artikel WHERE KdArtNr IS NULL"},
    {"empty_minimum_temperature", "KFX.mdb", "SELECT count(*) FROM Nenndaten WHERE MinTemp2 = ''"},
    {"missing_band_as_minus_1000", "KFX.mdb", "SELECT count(*) FROM Schalldaten WHERE IN_63Hz = -1000"},
    {"missing_band_as_null", "KFX.mdb", "SELECT count(*) FROM Schalldaten WHERE OUT_8kHz IS NULL"},
    {"lower_case_main_noise_type", "KFX.mdb", "SELECT count(*) FROM Schalldaten WHERE MainType = 'in' COLLATE BINARY"},
    {"picture_blob", "KFX.mdb", "SELECT count(*) FROM Pics WHERE substr(PicData, 1, 8) = x'89504E470D0A1A0A'"},
    {"type_without_variants", "KFX.mdb",
     "SELECT count(*) FROM Typdaten t WHERE NOT EXISTS (SELECT 1 FROM Varianten v WHERE v.vtyp = t.vtyp AND v.Frequenz = t.Frequenz)"},
    {"belt_drive", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE Riementrieb = -1 AND Motortyp = 'IEC' AND MotorID > 0"},
    {"prefix_in_variant_keys", "KFX.mdb", "SELECT count(*) FROM Varianten WHERE AccID_Basic LIKE 'PREFIX%' AND DrawingFile LIKE 'PREFIX%'"},
    {"retrofit_and_other_fan_grid_series", "KFX.mdb",
     "SELECT (SELECT count(*) FROM Typdaten t JOIN Platzbedarf p ON p.vTyp = t.vtyp WHERE t.MainKategorie = 9 AND t.Serie_ID = 1 "
     "AND p.FWidth > 0) * (SELECT count(*) FROM Typdaten WHERE MainKategorie = 9 AND SubKategorie = 1 AND Serie_ID > 1)"},
    {"motor_maker_without_motor_join", "KFX.mdb", "SELECT count(*) FROM Varianten WHERE MotHst BETWEEN 100 AND 109"},
    {"noid_designation_key", "KFX.mdb", "SELECT count(*) FROM Varianten WHERE LangID = 'noid' COLLATE BINARY"},
    {"variant_of_another_release", "KFX.mdb", "SELECT count(*) FROM Varianten WHERE Var_FreigabeCodes NOT LIKE '%TAR%'"},
    {"type_of_another_release", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE FreigabeCodes NOT LIKE '%TAR%'"},
    {"archived_type", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE archiviert = -1"},
    {"explosion_proof_type", "KFX.mdb", "SELECT count(*) FROM Typdaten WHERE EX_Ventilator = -1 AND Notification IS NOT NULL"},
    {"hidden_erp_state", "KFX.mdb", "SELECT count(*) FROM Nenndaten WHERE ERP_Status = -3"},
    {"ec_control_maximum_0", "KFX.mdb", "SELECT count(*) FROM Nenndaten WHERE ECmaxControl = 0"},
    {"discount_above_100", "KFX.mdb", "SELECT count(*) FROM Artikel WHERE max_Rabatt > 100"},
    {"kit_formula_broken_by_letter_replacement", "KFX.mdb", "SELECT count(*) FROM FG_KitDefinition WHERE CalcFormel = 'max(x,y)'"},
    {"fixed_voltage_and_info_curves", "KFX.mdb",
     "SELECT (SELECT count(*) FROM Kennlinien WHERE FestSpg = -1) * (SELECT count(*) FROM Kennlinien WHERE cTyp = 1)"},
    {"star_delta_curves", "KFX.mdb", "SELECT count(*) FROM Kennlinien WHERE U_Typ = 'Y'"},
    {"speed_correction_of_power", "KFX.mdb", "SELECT count(*) FROM DL_Kennlinie WHERE xfakt1 <> 0"},
    {"every_area_kind", "KFX.mdb",
     "SELECT count(DISTINCT Variante || FieldDef || FieldTyp) = 4 FROM Def_Bereiche"},
    {"memo_over_16_kb", "TxtTender.mdb", "SELECT count(*) FROM TexteA WHERE length(CAST(de AS BLOB)) > 16384"},
    {"tender_text_english_only", "TxtTender.mdb", "SELECT count(*) FROM TexteA WHERE de IS NULL AND en IS NOT NULL"},
    {"pictures_out_of_level_order", "TxtTender.mdb",
     "SELECT count(*) FROM PicContainer a JOIN PicContainer b ON a.Kennung = b.Kennung AND b.rowid > a.rowid AND b.PicLvl < a.PicLvl"},
    {"legacy_picture_positions", "TxtTender.mdb", "SELECT count(*) FROM PicContainerOld WHERE instr(PicPos_de, '/') > 0"},
    {"placeholders_of_every_kind", "TxtTender.mdb",
     "SELECT count(*) FROM TexteA WHERE instr(de, '$B$NZ_PROG') > 0 AND instr(de, '$B$NZ_PRINT') > 0 AND "
     "instr(de, '$B$ND_') > 0 AND instr(de, '$B_TD$') > 0 AND instr(de, '$B$BP_') > 0 AND instr(de, '$B$Betriebspunktdaten$E$') > 0"},
    {"accessory_placeholders", "TxtTender.mdb", "SELECT count(*) FROM TexteA WHERE instr(de, '$B_AD$') > 0 AND ZubText = -1"},
    {"module_ending_par_brace", "TxtBS.mdb", "SELECT count(*) FROM TextBausteine WHERE de LIKE '%\\par }'"},
    {"module_shorter_than_11", "TxtBS.mdb", "SELECT count(*) FROM TextBausteine WHERE length(de) < 11"},
    {"air_curtain_steps_module", "TxtBS.mdb",
     "SELECT count(*) FROM TextBausteine WHERE Kennung = '$B$ND_TLS_Stufen$E$' AND instr(de, 'TLS_Step') > 0 "
     "AND instr(de, 'TLS_Volstrom') > 0 AND instr(de, 'TLS_DataSet3') > 0"},
    {"operating_point_module", "TxtBS.mdb", "SELECT count(*) FROM TextBausteine WHERE Kennung = '$B$Betriebspunktdaten$E$'"},
    {"module_with_aligned_paragraphs", "TxtBS.mdb", "SELECT count(*) FROM TextBausteine WHERE instr(de, '\\qc') > 0 AND instr(de, '\\qr') > 0"},
    {"short_text_key_with_umlaut", "TxtSDesc.mdb", "SELECT count(*) FROM TexteKB WHERE Kennung = 'kb_lüfter_rke'"},
    {"translation_key_in_other_case", "LangStr.mdb", "SELECT count(*) FROM Translations WHERE ID = '$t_cat_9' COLLATE BINARY"},
};

// Runs every edge query against its own file and requires a count of at least one from each.
TEST(SampleGen, SmallCatalogueHoldsEveryEdgeCase)
{
    const auto& set = sampletest::smallSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    for (const EdgeCase& e : kEdges) {
        // A new connection is opened per case because the cases span five files.
        Db db(set.source(e.file));
        // EXPECT, so every missing case is reported by name in one run.
        EXPECT_GE(db.count(e.sql), 1) << e.name;
    }
    // The same category key stands in both translation tables; the catalogue's is loaded first.
    Db kfx(set.source("KFX.mdb"));
    // With COLLATE BINARY the spelling must match exactly. This KFX.mdb key differs only in letter
    // case from the '$t_cat_9' key that the LangStr.mdb case looks for.
    EXPECT_EQ(kfx.count("SELECT count(*) FROM Translations WHERE ID = '$T_Cat_9' COLLATE BINARY"), 1);
}

TEST(SampleGen, LanguagesDataVersionAndReleaseCodes)
{
    const auto& set = sampletest::smallSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    Db db(set.source("KFX.mdb"));
    // Ordering by IDPos fixes which language is expected in each row.
    const auto langs = db.rows("SELECT LangID, ShortCut FROM Releases ORDER BY IDPos");
    // Exactly two languages are required. ASSERT is used because the lines below index both rows.
    ASSERT_EQ(langs.size(), 2u);
    EXPECT_EQ(langs[0][0].toInt(), 1031);
    EXPECT_EQ(langs[0][1].toString(), QStringLiteral("de"));
    EXPECT_EQ(langs[1][0].toInt(), 1033);
    EXPECT_EQ(langs[1][1].toString(), QStringLiteral("en"));
    // value takes the first row. With descending OrderPos, that is the row with the highest
    // OrderPos, which must carry this version string.
    EXPECT_EQ(db.value("SELECT Version FROM Version ORDER BY OrderPos DESC").toString(), QStringLiteral("2024.2"));
    // Release codes are separated by blanks; almost every type carries the program's code.
    EXPECT_GE(db.count("SELECT count(*) FROM Typdaten WHERE (' ' || FreigabeCodes || ' ') LIKE '% TAR %'"),
              db.count("SELECT count(*) FROM Typdaten") - 1);
    // Categories "m.s.r" with 0 for a missing level, one row per node of the tree.
    EXPECT_EQ(db.count("SELECT count(*) FROM Kategorien WHERE Cat_ID <> MainCat || '.' || SubCat || '.' || SerieID"), 0);
    // Example: MainCat 9, SubCat 1 and SerieID 1 give '9.1.1'. This count must be exactly 1, so
    // that series node exists once.
    EXPECT_EQ(db.count("SELECT count(*) FROM Kategorien WHERE Cat_ID = '9.1.1'"), 1);
    // The main-category node of the same branch, with both lower levels written as 0.
    EXPECT_EQ(db.count("SELECT count(*) FROM Kategorien WHERE Cat_ID = '9.0.0'"), 1);
}

// Renders every table of a file as text so that two generated sets can be compared. Each value is
// prefixed with its type name, so an integer 1 and a text "1" give different dumps.
std::string dump(const QString& path)
{
    Db db(path);
    std::string out;
    // Sorting the tables by name keeps the dump independent of the order in which they were
    // created.
    for (const auto& t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const std::string table = t[0].toString().toStdString();
        out += "#" + table + "\n";
        // Brackets quote the table name, and ordering by rowid fixes the order of the rows in the
        // dump.
        for (const auto& row : db.rows("SELECT * FROM [" + table + "] ORDER BY rowid")) {
            // A null value is written as the bare token NULL, which no non-null value can produce
            // because every other value carries a type prefix.
            for (const QVariant& v : row)
                out += (v.isNull() ? std::string("NULL") : std::string(v.typeName()) + ":" + v.toString().toStdString()) + "|";
            out += "\n";
        }
    }
    // Holds every value of the file, so its size grows with the catalogue.
    return out;
}

// A second set made with arguments 0 and 1 must dump every file exactly like the shared small set.
// A set that differs only by 2 as the last argument must give a different catalogue.
TEST(SampleGen, SameSeedGivesTheSameCatalogueAnotherSeedAnother)
{
    const auto& first = sampletest::smallSet();
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const sampletest::GeneratedSet again(0, 1);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    for (const char* file : {"KFX.mdb", "LangStr.mdb", "TxtSDesc.mdb", "TxtTender.mdb", "TxtBS.mdb"})
        EXPECT_EQ(dump(first.source(file)), dump(again.source(file))) << file;
    // Only the catalogue is required to differ for the other argument.
    const sampletest::GeneratedSet other(0, 2);
    ASSERT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_NE(dump(first.source("KFX.mdb")), dump(other.source("KFX.mdb")));
}

// Reads one encrypted archive entry completely. It returns an empty array when the entry cannot be
// opened or a read fails, so callers cannot tell a failure from an empty entry.
QByteArray readEntry(zip_t* archive, const QString& name, const char* password)
{
    zip_file_t* f = zip_fopen_encrypted(archive, name.toUtf8().constData(), 0, password);
    if (!f)
        return {};
    QByteArray out;
    char buf[8192];
    zip_int64_t n = 0;
    // zip_fread returns 0 at the end of the entry and a negative value on error, and either one
    // ends the loop.
    while ((n = zip_fread(f, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<qsizetype>(n));
    // The outcome is recorded before closing, so the handle is released on success and on error
    // alike.
    const bool failed = n < 0;
    zip_fclose(f);
    return failed ? QByteArray() : out;
}

TEST(SampleGen, ConfigurationPictureArchiveAndSplash)
{
    const auto& set = sampletest::smallSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    // The configuration file sits at the top of the generated folder and is read as INI.
    const QSettings cfg(QDir(set.dir.path()).filePath(QStringLiteral("DBConn.cfg")), QSettings::IniFormat);
    EXPECT_EQ(cfg.value(QStringLiteral("Connection/Provider")).toString(), QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    // Only a non-empty value is required; the value itself is not checked.
    EXPECT_FALSE(cfg.value(QStringLiteral("Connection/CatalogPassword")).toString().isEmpty());
    // The archive password is taken from the generated configuration rather than being fixed in
    // the test.
    const QByteArray password = cfg.value(QStringLiteral("Connection/ArchivePassword")).toString().toUtf8();
    ASSERT_FALSE(password.isEmpty());

    int zerr = 0;
    // On failure, zerr holds the libzip error code, which the next line reports.
    zip_t* archive = zip_open(set.source("res/resp.dat").toUtf8().constData(), ZIP_RDONLY, &zerr);
    ASSERT_NE(archive, nullptr) << "libzip error " << zerr;
    Db db(set.source("KFX.mdb"));
    QStringList wanted;
    // Each distinct category picture is expected twice, under pics/80er and under pics/300er.
    for (const auto& r : db.rows("SELECT DISTINCT PicName FROM Kategorien"))
        wanted << QStringLiteral("pics/80er/") + r[0].toString() << QStringLiteral("pics/300er/") + r[0].toString();
    // Each distinct accessory picture that is not null is expected once, under pics/ACC.
    for (const auto& r : db.rows("SELECT DISTINCT Pic_Kennung FROM ZubDoku WHERE Pic_Kennung IS NOT NULL"))
        wanted << QStringLiteral("pics/ACC/") + r[0].toString();
    // Requires more than ten names, so the loop below cannot pass while checking almost nothing.
    ASSERT_GT(wanted.size(), 10);
    for (const QString& name : wanted) {
        const QByteArray bytes = readEntry(archive, name, password.constData());
        // ASSERT, because decoding empty bytes on the next line would only add a second failure.
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        // Each entry must decode as a PNG image, not merely be non-empty.
        EXPECT_FALSE(QImage::fromData(bytes, "PNG").isNull()) << name.toStdString();
    }
    // The entries are encrypted: a wrong password reads nothing.
    EXPECT_TRUE(readEntry(archive, wanted.front(), "wrong").isEmpty());
    zip_close(archive);

    const QImage splash(set.source("Splash_Screen.png"));
    // The splash picture must load with exactly this pixel size.
    EXPECT_EQ(splash.size(), QSize(500, 200));

    // No temporary file is left behind.
    QDirIterator it(set.dir.path(), QDir::Files, QDirIterator::Subdirectories);
    // Walks every file in all subfolders of the generated folder, and any name ending in ".part"
    // fails.
    while (it.hasNext())
        EXPECT_FALSE(it.next().endsWith(QLatin1String(".part")));
}

// Named sizes map to fixed counts, and a string of digits gives that count. Anything below the
// small count, negative, unknown or empty gives no value.
TEST(SampleGen, SizesAndFanTypeCounts)
{
    using fs::samplegen::fanTypeCountForSize;
    const int small = fs::samplegen::smallFanTypeCount();
    // The small count is also the lowest number accepted: the small count itself is accepted, and
    // one less is rejected.
    EXPECT_GE(small, 10);
    EXPECT_EQ(fanTypeCountForSize(QStringLiteral("small")), small);
    EXPECT_EQ(fanTypeCountForSize(QStringLiteral("medium")), 200);
    EXPECT_EQ(fanTypeCountForSize(QStringLiteral("large")), 5000);
    // A plain number is accepted as that many fan types when it is at least the small count.
    EXPECT_EQ(fanTypeCountForSize(QStringLiteral("120")), 120);
    EXPECT_EQ(fanTypeCountForSize(QString::number(small)), small);
    EXPECT_EQ(fanTypeCountForSize(QString::number(small - 1)), std::nullopt);
    EXPECT_EQ(fanTypeCountForSize(QStringLiteral("-5")), std::nullopt);
    EXPECT_EQ(fanTypeCountForSize(QStringLiteral("huge")), std::nullopt);
    EXPECT_EQ(fanTypeCountForSize(QString()), std::nullopt);

    // The medium set is shared like the small one and checked only for its catalogue.
    const auto& set = sampletest::mediumSet();
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    Db db(set.source("KFX.mdb"));
    // The medium set must hold exactly 160 type rows.
    EXPECT_EQ(db.count("SELECT count(*) FROM Typdaten"), 160);
    // Every family of the catalogue appears beyond the hand-made series.
    EXPECT_EQ(db.count("SELECT count(DISTINCT MainKategorie || '.' || SubKategorie) FROM Typdaten"), 9);
    // Main category 1 must hold more than one series.
    EXPECT_GT(db.count("SELECT count(DISTINCT Serie_ID) FROM Typdaten WHERE MainKategorie = 1"), 1);
}

// Three requests that must fail, each with error text: a count below the minimum, an empty folder
// path, and a folder blocked by a file.
TEST(SampleGen, BadRequestsFailWithAClearErrorAndLeaveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // 3 is below the small count, which the sizes test requires to be at least 10, so the message
    // must name that minimum.
    EXPECT_FALSE(fs::samplegen::generateSampleData({dir.path(), 3, 1}, &error));
    EXPECT_TRUE(error.contains(QString::number(fs::samplegen::smallFanTypeCount()))) << error.toStdString();
    // After the rejected request the target folder must still be empty.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    error.clear();
    // An empty target path must fail with some message; its wording is not checked.
    EXPECT_FALSE(fs::samplegen::generateSampleData({QString(), 0, 1}, &error));
    EXPECT_FALSE(error.isEmpty());

    // A file stands where the data folder should be.
    QFile blocker(QDir(dir.path()).filePath(QStringLiteral("Source")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    // Uses the same folder as the first request, which now holds only the blocking file; the error
    // must name Source.
    EXPECT_FALSE(fs::samplegen::generateSampleData({dir.path(), 0, 1}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Source"))) << error.toStdString();
}

} // namespace
