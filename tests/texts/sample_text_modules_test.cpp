// The text modules and tender texts of the sample data set cover every kind of module and
// placeholder the tender text and the text-module expansion handle.
#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "samplegen/SampleGen.h"
#include "support/AccessConnection.h"
#include "texts/TextModules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

class SampleTextModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
        source = dir.path() + u8("/Source/");
        GlobalLanguages = std::make_unique<TWKListOfLanguages>();
        GlobalLanguages->setSource(source);
        GlobalLanguages->setCatalog(u8("KFX.mdb"));
        ASSERT_TRUE(GlobalLanguages->LoadFromDB());
        for (auto [conn, file] : { std::pair { &modulesDb, "TxtBS.mdb" }, std::pair { &tenderDb, "TxtTender.mdb" } })
            ASSERT_TRUE(OpenDBConn(conn, fs::test::accessConnection(source, file)));
    }
    void TearDown() override { GlobalLanguages.reset(); }

    /// Every text of a column of a table, in key order.
    QStringList column(TADOConnection& conn, const char* table, const char* name)
    {
        TWKADOQuery q;
        q.setConnection(&conn);
        q.setSql(u8("SELECT * FROM ") + u8(table) + u8(" ORDER BY Kennung"));
        q.Open();
        QStringList out;
        for (q.first(); q.isOpen() && !q.eof(); q.next())
            out << q.AsString(u8(name), QString());
        return out;
    }

    QTemporaryDir dir;
    QString source;
    TADOConnection modulesDb, tenderDb;
};

TEST_F(SampleTextModules, ModulesOfEveryKind)
{
    const ModuleSource modules = textModulesFromConnection(&modulesDb);
    auto de = [&](const char* key) { return modules(u8(key), 1031); };

    EXPECT_FALSE(de("$B$Gehaeuse$E$").isEmpty()); // an ordinary module
    EXPECT_TRUE(de("$B$Motor$E$").endsWith(u8("\\par }")));
    EXPECT_LT(de("$B$Kurz$E$").size(), 11); // too short for the trailing-mark rule
    EXPECT_FALSE(de("$B$Betriebspunktdaten$E$").isEmpty());
    const QString several = de("$B$Mehrabsatz$E$");
    EXPECT_GE(several.count(u8("\\par")), 2);
    EXPECT_TRUE(several.contains(u8("\\qc")) || several.contains(u8("\\qr")));
    // The nominal-data modules the tender text inserts, each with its value placeholder.
    for (const char* key : { "Abmessungen", "Drehzahl", "FMT", "Frequenz", "Gewicht", "EffClass", "KFaktor", "Leistung",
             "Schutzart", "Spannung", "Strom", "TLS_AnsaugTemp", "TLS_Frequenz", "TLS_Leistung", "TLS_RegAnschluss",
             "TLS_RuecklaufTemp", "TLS_Spannung", "TLS_Strom", "TLS_VorlaufTemp" }) {
        const QString m = modules(u8("$B$ND_") + u8(key) + u8("$E$"), 1031);
        EXPECT_TRUE(m.contains(u8("$B_TD$"))) << key;
    }
    const QString steps = de("$B$ND_TLS_Stufen$E$");
    for (const char* name : { "TLS_Step", "TLS_Volstrom", "TLS_Schalldruck", "TLS_Leistungen", "TLS_DataSet1",
             "TLS_DataSet2", "TLS_DataSet3" })
        EXPECT_TRUE(steps.contains(u8(name))) << name;
    // Language 0 gives no module; a key that is no row gives none either.
    EXPECT_TRUE(modules(u8("$B$Gehaeuse$E$"), 0).isEmpty());
    EXPECT_TRUE(de("$B$Gibtsnicht$E$").isEmpty());
}

TEST_F(SampleTextModules, TenderTextsHoldEveryPlaceholderKind)
{
    const QString all = column(tenderDb, "TexteA", "de").join(u8("\n"));
    for (const char* marker :
        { "$B$ND_", "$B$BP_", "$B$Betriebspunktdaten$E$", "$B$NZ_PROG_", "$B$NZ_PRINT_", "$B_TD$HS_", "$B_AD$" })
        EXPECT_TRUE(all.contains(u8(marker))) << marker;
    // A line-break placeholder alone in its paragraph and one with text after it.
    EXPECT_TRUE(all.contains(u8("\\pard $B$NZ_PROG_2$E$\\par"))) << "no line-break placeholder alone in a paragraph";
    EXPECT_TRUE(all.contains(u8("$B$NZ_PRINT_1$E$ Hersteller")));
}

} // namespace
