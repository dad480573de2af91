// Additional files: the list's cursor and lookups, deep copies, the inline form and the key form
// read from the sample catalogue.
#include "base/WKADOQuery.h"
#include "curves/CurveErrors.h"
#include "fancomp/AddFiles.h"
#include "sample_holder.h"

#include <gtest/gtest.h>

namespace {

// On an empty list First and Last return null and set Index to -1, while Next still advances Index
// to 0; GetItem out of range throws ECurveError rather than returning null.
TEST(AddFileList, CursorOnEmptyListKeepsCounting)
{
    TAddFileList list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Index, -1);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Index, 0);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Index, -1);
    EXPECT_THROW(list.GetItem(0), ECurveError);
}

TEST(AddFileList, WalkAndFindByKennung)
{
    TAddFileList list;
    TAddFile* a = list.AddItem();
    a->Kennung = QStringLiteral("BA");
    // Kennung is left empty so FindByKennung(QString()) below has an entry to find.
    TAddFile* b = list.AddItem(); // empty Kennung
    TAddFile* c = list.AddItem();
    c->Kennung = QStringLiteral("ba");
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Next(), b);
    EXPECT_EQ(list.Next(), c);
    EXPECT_EQ(list.Next(), nullptr);
    // Walking past the end leaves Index one beyond the last item, 3 for three items; Last then
    // sets it back to 2.
    EXPECT_EQ(list.Index, 3);
    EXPECT_EQ(list.Last(), c);
    EXPECT_EQ(list.Index, 2);

    EXPECT_EQ(list.FindByKennung(QStringLiteral("ba")), c); // letter case counts
    EXPECT_EQ(list.FindByKennung(QStringLiteral("BA")), a);
    // An empty Kennung is matched like any other value and finds b.
    EXPECT_EQ(list.FindByKennung(QString()), b);
    EXPECT_EQ(list.FindByKennung(QStringLiteral("Ba")), nullptr);
    EXPECT_EQ(list.IndexOf(c), 2);
    // A file that is not in the list gives -1.
    TAddFile stranger;
    EXPECT_EQ(list.IndexOf(&stranger), -1);
}

TEST(AddFileList, AssignMakesIndependentCopiesAndReplacesOldEntries)
{
    TAddFileList source;
    for (int i = 1; i <= 3; ++i) {
        TAddFile* f = source.AddItem();
        f->Pos = i;
        f->Kennung = QStringLiteral("K%1").arg(i);
        f->LangID = QStringLiteral("L%1").arg(i);
        f->Title = QStringLiteral("T%1").arg(i);
        f->FileName = QStringLiteral("f%1.pdf").arg(i);
        f->FileType = QStringLiteral("PDF");
        f->Folder = QStringLiteral("docs/");
    }
    TAddFileList target;
    // The target starts with five entries, so Assign must drop the two extra ones instead of
    // overwriting only the first three.
    for (int i = 0; i < 5; ++i)
        target.AddItem()->Title = QStringLiteral("old");
    target.Assign(source);
    ASSERT_EQ(target.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TAddFile* s = source.GetItem(i);
        const TAddFile* t = target.GetItem(i);
        // Different pointers: Assign builds new TAddFile objects instead of sharing the source's.
        EXPECT_NE(s, t);
        EXPECT_EQ(t->Pos, s->Pos);
        EXPECT_EQ(t->Kennung, s->Kennung);
        EXPECT_EQ(t->LangID, s->LangID);
        EXPECT_EQ(t->Title, s->Title);
        EXPECT_EQ(t->FileName, s->FileName);
        EXPECT_EQ(t->FileType, s->FileType);
        EXPECT_EQ(t->Folder, s->Folder);
    }
    // Changing the copy leaves the source untouched, which shows the fields were copied.
    target.GetItem(0)->FileName = QStringLiteral("changed.pdf");
    EXPECT_EQ(source.GetItem(0)->FileName, QStringLiteral("f1.pdf"));
}

// One inline text and the fields expected from it; name labels the generated test case.
struct InlineCase {
    const char* name;
    const char* text;
    const char* type;
    const char* file;
    const char* folder;
    const char* title;
};

class InlineFile : public ::testing::TestWithParam<InlineCase> { };

TEST_P(InlineFile, FieldsFilledInOrder)
{
    const InlineCase& c = GetParam();
    TAddFileList list;
    AddInlineFile(list, QString::fromUtf8(c.text));
    ASSERT_EQ(list.Count(), 1);
    const TAddFile* f = list.GetItem(0);
    // Pos 1 because it is the first file in the list.
    EXPECT_EQ(f->Pos, 1);
    EXPECT_EQ(f->FileType, QString::fromUtf8(c.type));
    EXPECT_EQ(f->FileName, QString::fromUtf8(c.file));
    EXPECT_EQ(f->Folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(f->Title, QString::fromUtf8(c.title));
    EXPECT_TRUE(f->Kennung.isEmpty());
    EXPECT_TRUE(f->LangID.isEmpty());
}

// Fields split at ';' in the order type, file, folder, title; missing ones stay empty, and the
// title keeps the rest of the text, further separators included.
INSTANTIATE_TEST_SUITE_P(AddFiles, InlineFile,
    ::testing::Values(InlineCase { "four_fields", "PDF;x.pdf;docs;Manual", "PDF", "x.pdf", "docs", "Manual" },
        InlineCase { "two_fields_keep_the_file_name", "PDF;x.pdf", "PDF", "x.pdf", "", "" },
        InlineCase { "three_fields_empty_title", "DWG;a.dwg;CAD/", "DWG", "a.dwg", "CAD/", "" },
        InlineCase {
            "title_keeps_further_separators", "PDF;x.pdf;d;Teil 1;Teil 2", "PDF", "x.pdf", "d", "Teil 1;Teil 2" },
        InlineCase { "empty_fields", ";;;", "", "", "", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddFilesOfValue, KeyRowsInShowPosOrderInlineAndEmpty)
{
    auto com = samplehold::smallHolder();
    // AddFilesOfValue reads through a query on this connection; StartConn2 must return dcsNew
    // here, and it is paired with StopConn(dcsNew) at the end.
    ASSERT_EQ(com->StartConn2(), dcsNew);
    TWKADOQuery q;
    q.setConnection(com->ADOConnection());

    TAddFileList list;
    // "AAF_SG" holds two rows written with Show_Pos 2 before Show_Pos 1; the key is written here
    // in another letter case than in the catalogue.
    AddFilesOfValue(list, q, QStringLiteral("AccAdd_Files"), QStringLiteral("aaf_sg"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->Pos, 1);
    EXPECT_EQ(list.GetItem(0)->Title, QStringLiteral("$T_File_Datenblatt"));
    EXPECT_EQ(list.GetItem(0)->FileName, QStringLiteral("SG_Datenblatt.pdf"));
    EXPECT_EQ(list.GetItem(0)->FileType, QStringLiteral("PDF"));
    EXPECT_EQ(list.GetItem(0)->Folder, QStringLiteral("PDF_ACC/"));
    EXPECT_TRUE(list.GetItem(0)->LangID.isEmpty());
    EXPECT_EQ(list.GetItem(1)->Pos, 2);
    EXPECT_EQ(list.GetItem(1)->FileName, QStringLiteral("SG_Zertifikat.pdf"));

    // An inline value adds one file, while an empty value and an unknown key add none, so the
    // count goes from 2 to 3.
    AddFilesOfValue(list, q, QStringLiteral("AccAdd_Files"), QStringLiteral("PDF;m.pdf;PDF/;$T_M"));
    AddFilesOfValue(list, q, QStringLiteral("AccAdd_Files"), QString());
    AddFilesOfValue(list, q, QStringLiteral("AccAdd_Files"), QStringLiteral("NO_SUCH_KEY"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(2)->FileName, QStringLiteral("m.pdf"));
    // A key with a quote cannot end its literal.
    AddFilesOfValue(list, q, QStringLiteral("AccAdd_Files"), QStringLiteral("x\" OR \"\"=\""));
    EXPECT_EQ(list.Count(), 3);
    com->StopConn(dcsNew);
}

} // namespace
