// The tender texts of the sample data set as the program reads them: a block with its pictures,
// its RTF read into a document with the formatting the sample gives it, in two languages.
#include "texts/TenderBlocks.h"

#include "base/WKLanguage.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfReader.h"
#include "samplegen/SampleGen.h"
#include "support/AccessConnection.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(SampleTenderTexts, FormattedBlockInTwoLanguagesWithPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The sample data set is generated into the temporary folder, and its "Source" subfolder then
    // holds the catalogue and the text database that the test opens below.
    ASSERT_TRUE(fs::samplegen::generateSampleData({dir.path(), 0, 1}, &error)) << error.toStdString();
    const QString source = dir.path() + u8("/Source/");

    TWKListOfLanguages languages;
    languages.setSource(source);
    languages.setCatalog(u8("KFX.mdb"));
    // The languages come from the catalogue's own table and are handed to LoadFromDB, which reads
    // the block's texts for each language it knows.
    ASSERT_TRUE(languages.LoadFromDB());
    TADOConnection conn;
    ASSERT_TRUE(OpenDBConn(&conn, fs::test::accessConnection(source, "TxtTender.mdb")));

    TBlock block;
    block.DBTable = u8("TexteA");
    block.SetPicTable(u8("PicContainer"));
    // The block is read from PicContainer. Its three pictures must come back sorted, so the one
    // with PicLvl 1 is first.
    ASSERT_TRUE(block.LoadFromDB(&conn, u8("AT_RKE"), &languages));
    EXPECT_EQ(block.TxtType, ttTender);
    ASSERT_EQ(block.Pics.Count(), 3);
    EXPECT_EQ(block.Pics.getItem(0).Filename, u8("LNG_rke_schnitt.png")); // PicLvl 1 first

    // The older picture table gives the same pictures with positions from "left/top".
    TBlock legacy;
    legacy.DBTable = u8("TexteA");
    legacy.SetPicTable(u8("PicContainerOld"));
    ASSERT_TRUE(legacy.LoadFromDB(&conn, u8("AT_RKE"), &languages));
    ASSERT_EQ(legacy.Pics.Count(), 3);
    EXPECT_EQ(legacy.Pics.getItem(0).FLeft, 300);
    EXPECT_EQ(legacy.Pics.getItem(0).FTop, 20);

    struct Language {
        quint16 id;
        const char* heading;
        const char* noteStart;
    };
    // The same checks run on German (1031) and English (1033). Each language gives its own heading
    // text and the start of its note.
    for (const Language& lang : {Language{1031, "Technische Merkmale", "Hinweis: Maße"},
             Language{1033, "Technical features", "Note: dimensions"}}) {
        const QString rtf = block.Texte.GetTranslation(lang.id);
        ASSERT_FALSE(rtf.isEmpty()) << lang.id;
        QTextDocument doc;
        fs::richtext::RtfReadInfo info;
        // The reader counts into info the pictures it turns into document images and the ones it
        // skips. Each language's text holds exactly one picture, and it must be read.
        ASSERT_TRUE(fs::richtext::readRtf(rtf, doc, &error, &info)) << error.toStdString();
        EXPECT_EQ(info.pictures, 1) << lang.id;
        EXPECT_EQ(info.picturesSkipped, 0) << lang.id;
        bool headingBold = false;
        bool noteRedItalic = false;
        // This walks every fragment of every paragraph. When several fragments match, the last one
        // decides the flag, and a heading split across fragments leaves it false.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat cf = f.charFormat();
                if (f.text() == u8(lang.heading))
                    headingBold = cf.fontWeight() >= QFont::Bold && std::abs(cf.fontPointSize() - 12.0) < 1e-9
                        && cf.foreground().color() == QColor(0, 70, 140);
                if (f.text().startsWith(u8(lang.noteStart)))
                    noteRedItalic = cf.fontItalic() && cf.foreground().color() == QColor(200, 0, 0);
            }
        }
        EXPECT_TRUE(headingBold) << lang.id;
        EXPECT_TRUE(noteRedItalic) << lang.id;
        int tables = 0;
        // Only the root frame's direct children are counted, so each language must hold exactly
        // one top-level table of 2 rows by 3 columns.
        for (QTextFrame* frame : doc.rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                ++tables;
                EXPECT_EQ(table->rows(), 2);
                EXPECT_EQ(table->columns(), 3);
            }
        EXPECT_EQ(tables, 1) << lang.id;
        // A second reader turns the same RTF into plain text, so the special characters are
        // checked apart from the document conversion.
        fs::richtext::RichText rt;
        ASSERT_TRUE(rt.loadRtf(rtf));
        const QString plain = rt.plainText();
        // The list bullets stand in the Symbol font: a bullet, not the middle dot of the byte 0xB7.
        for (const char* part : {"η", "≤ 45", "m³/h", "\u2022\t"})
            EXPECT_TRUE(plain.contains(u8(part))) << lang.id << " lacks " << part;
    }
    // The stored German RTF itself, before any reading, must still hold this letter as an RTF hex
    // escape.
    EXPECT_TRUE(block.Texte.GetTranslation(1031).contains(u8("Geh\\'e4use")));
}

} // namespace
