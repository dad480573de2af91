// The XML form of the variant, accessory and additional-file lists: round trips through text,
// what is not written, gaps in lists, updates in place.
#include "base/WKXmlJson.h"
#include "fancomp/Accessories.h"
#include "fancomp/AddFiles.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListsXml.h"

#include "xml_text.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using xmltest::throughText;

/// Sets the accessory picture folder for one test.
struct PictureFolder {
    // Captures the global picture folder before the constructor replaces it, so the destructor can
    // put it back and later tests see the folder as it was.
    QString saved = AccPicFolder;
    explicit PictureFolder(const QString& f) { AccPicFolder = f; }
    ~PictureFolder() { AccPicFolder = saved; }
};

// Appends an entry with the given article number and stored count, and returns the list's own item
// so callers can set further fields on it.
TAccessory* addAccessory(TAccessoryList& list, const char* artNo, double count)
{
    TAccessory* a = list.AddItem();
    a->ArtNo = QString::fromUtf8(artNo);
    a->SetStoredAnzahl(count);
    return a;
}

// Fills one variant with values that probe the XML form: quotes, an ampersand and angle brackets
// in the title, Unix and Windows paths that reading cuts to file names, two fields that are not
// written, and an accessory list with a priced grille, a kit with a sub-list, an entry replaced by
// AssignSub and a copy of the fan article. n varies Position and ArtNr, so n = 2 gives ArtNr
// "100012".
void fillVariant(TVariante& v, int n)
{
    v.Position = n;
    v.FanCount = 2;
    v.ArtNr = QStringLiteral("10001%1").arg(n);
    v.Preis = 1234.56;
    v.Bezeichnung = QStringLiteral("RKE 400 \"Sonder\" & <Co>");
    v.DrawingFile = QStringLiteral("/srv/draw/MB_RKE400.png");
    v.SchaltBild = QStringLiteral("C:\\wd\\SB-EC3.pdf");
    v.FestSpgTyp = 3;
    v.FanWeightDB = 20.5;
    v.MotInArtNo = true;
    v.Breite = 520;
    v.maxOrderCount = 20; // not written
    v.AddFiles.AddItem()->FileName = QStringLiteral("x.pdf"); // not written
    v.TLSDaten.Typ = QStringLiteral("TLS");
    // One step with empty text fields; the round trip checks only that one step comes back.
    v.TLSDaten.TSteps.push_back({ 1, 800, 50, 48, QString(), QString(), QString(), QString() });
    v.DrawDatas.DrawingID = QStringLiteral("ZZ");
    v.fMotordaten.Baugroesse = QStringLiteral("90L");
    v.fNenndaten.U = QStringLiteral("400");
    v.fNenndaten.ERP.State = 8;
    v.fND_DB.I1 = 1.25;

    // The list discount is written and read back as 12.5 by the round-trip test.
    v.Accessories().SetStoredDiscount(12.5);
    TAccessory* grille = addAccessory(v.Accessories(), "SG-400", 1);
    grille->PicID = QStringLiteral("/old/pics/acc_sg.png");
    grille->SetMyPrice(66);
    grille->PriceFact = 1.5;
    grille->ArtType = atSAcc;
    // A blank in one entry and a quote in another exercise the quoting of the blank-separated
    // form, which turns these three into "Farbe RAL 9005" "x""y" z.
    grille->SpecialInfo = QStringList { QStringLiteral("Farbe RAL 9005"), QStringLiteral("x\"y"), QStringLiteral("z") };
    TAddFile* f = grille->AddFileList.AddItem();
    f->Kennung = QStringLiteral("AAF_SG");
    f->FileName = QStringLiteral("PDF_ACC/SG_Datenblatt.pdf");
    f->Folder = QStringLiteral("PDF_ACC/");
    TAccessory* kit = addAccessory(v.Accessories(), "MS-400", 2);
    // The sub-list type is set before CreateSubList; reading must bring back sltAddList, both
    // parts and the sub-list discount of 30.
    kit->SubListType = sltAddList;
    kit->CreateSubList(nullptr);
    addAccessory(*kit->SubAccessories, "MR-400", 1)->Std_Count = 1;
    addAccessory(*kit->SubAccessories, "SCH-M8", 8);
    kit->SubAccessories->SetStoredDiscount(30);
    TAccessory* shown = addAccessory(v.Accessories(), "ED-400", 1);
    TAccessory other;
    other.ArtNo = QStringLiteral("ED-400-X");
    shown->AssignSub(other); // keeps its own data in OriginalAcc
    ASSERT_TRUE(shown->OriginalAcc);
    // The variant's own fan article also stands in its accessories.
    addAccessory(v.Accessories(), "FM-400", 1);
    // This Standard-marked entry in Fans() must survive reading, while the FM-400 copy in the
    // accessories is dropped.
    addAccessory(v.Fans(), "FM-400", 2)->Standard = true;
}

// Writes two variants, sends the document through text and back, checks the written shape, then
// reads it into a new list and checks the second variant field by field.
TEST(ListsXml, VariantListRoundTrip)
{
    PictureFolder folder(QStringLiteral("/data/pics/acc/"));
    TVarianten list(nullptr);
    fillVariant(*list.AddItem(), 1);
    fillVariant(*list.AddItem(), 2);
    pugi::xml_document doc;
    const pugi::xml_node target = doc.append_child("Export");
    list.AddToXML(target);
    // The checks below work on the parsed text, so they see what a saved file holds.
    const auto back = throughText(doc);
    const pugi::xml_node items = back->child("Export").child("Items");
    EXPECT_STREQ(items.attribute("Kind").value(), "Items");
    EXPECT_STREQ(items.child("Count").text().get(), "2");
    const pugi::xml_node first = items.child("Item1");
    // Each nested record is written as a child element whose Kind attribute repeats the element's
    // own name.
    for (const char* sub :
        { "TLSDaten", "DrawDatas", "MotorDaten", "NominalData", "NominalDataDB", "Accessories", "Fans" })
        EXPECT_STREQ(first.child(sub).attribute("Kind").value(), sub);
    EXPECT_FALSE(first.child("maxOrderCount"));
    EXPECT_STREQ(first.child("Accessories").child("Items").child("Item1").child("SpecialInfo").text().get(),
        "\"Farbe RAL 9005\" \"x\"\"y\" z");

    TVarianten read(nullptr);
    read.LoadFromXML(back->child("Export"));
    ASSERT_EQ(read.Count(), 2);
    // Index 1 is the second variant, filled with n = 2, so Position is 2 and ArtNr is "100012".
    const TVariante& v = *read.GetItem(1);
    EXPECT_EQ(v.Position, 2);
    EXPECT_EQ(v.FanCount, 2);
    EXPECT_EQ(v.ArtNr, QStringLiteral("100012"));
    EXPECT_DOUBLE_EQ(v.Preis, 1234.56);
    EXPECT_EQ(v.Bezeichnung, QStringLiteral("RKE 400 \"Sonder\" & <Co>"));
    EXPECT_EQ(v.DrawingFile, QStringLiteral("MB_RKE400.png")) << "paths cut to the file name";
    EXPECT_EQ(v.SchaltBild, QStringLiteral("SB-EC3.pdf"));
    EXPECT_EQ(v.FestSpgTyp, 3);
    EXPECT_DOUBLE_EQ(v.FanWeightDB, 20.5);
    EXPECT_TRUE(v.MotInArtNo);
    EXPECT_DOUBLE_EQ(v.Breite, 520.0);
    EXPECT_EQ(v.maxOrderCount, 0) << "not written";
    EXPECT_EQ(v.AddFiles.Count(), 0) << "not written";
    EXPECT_EQ(v.TLSDaten.Typ, QStringLiteral("TLS"));
    EXPECT_EQ(v.TLSDaten.TSteps.size(), 1u);
    EXPECT_EQ(v.DrawDatas.DrawingID, QStringLiteral("ZZ"));
    EXPECT_EQ(v.fMotordaten.Baugroesse, QStringLiteral("90L"));
    EXPECT_EQ(v.fNenndaten.ERP.State, 8);
    EXPECT_DOUBLE_EQ(v.fND_DB.I1, 1.25);

    // Accessories: the fan article's duplicate is gone, the rest in order.
    const TAccessoryList& acc = v.Accessories();
    EXPECT_DOUBLE_EQ(acc.Discount(), 12.5);
    ASSERT_EQ(acc.Count(), 3);
    EXPECT_EQ(acc.FindByArtNo(QStringLiteral("FM-400")), nullptr);
    // The grille was written with the picture /old/pics/acc_sg.png; reading puts the current
    // AccPicFolder in front of the bare file name, giving /data/pics/acc/acc_sg.png.
    const TAccessory* grille = acc.GetItem(0);
    EXPECT_EQ(grille->PicID, QStringLiteral("/data/pics/acc/acc_sg.png")) << "picture folder in front";
    EXPECT_DOUBLE_EQ(grille->MyPrice(), 66.0);
    EXPECT_DOUBLE_EQ(grille->PriceFact, 1.5);
    EXPECT_EQ(grille->ArtType, atSAcc);
    EXPECT_EQ(grille->SpecialInfo,
        QStringList({ QStringLiteral("Farbe RAL 9005"), QStringLiteral("x\"y"), QStringLiteral("z") }));
    ASSERT_EQ(grille->AddFileList.Count(), 1);
    // The added file's name loses its folder part, while Folder keeps PDF_ACC/.
    EXPECT_EQ(grille->AddFileList.GetItem(0)->FileName, QStringLiteral("SG_Datenblatt.pdf"));
    EXPECT_EQ(grille->AddFileList.GetItem(0)->Folder, QStringLiteral("PDF_ACC/"));
    const TAccessory* kit = acc.GetItem(1);
    EXPECT_DOUBLE_EQ(kit->Anzahl(), 2.0);
    EXPECT_EQ(kit->SubListType, sltAddList);
    ASSERT_TRUE(kit->SubAccessories);
    ASSERT_EQ(kit->SubAccessories->Count(), 2);
    EXPECT_DOUBLE_EQ(kit->SubAccessories->GetItem(1)->Anzahl(), 8.0);
    EXPECT_DOUBLE_EQ(kit->SubAccessories->Discount(), 30.0);
    const TAccessory* shown = acc.GetItem(2);
    // AssignSub made ED-400-X the shown article; the earlier ED-400 comes back nested in
    // OriginalAcc.
    EXPECT_EQ(shown->ArtNo, QStringLiteral("ED-400-X"));
    ASSERT_TRUE(shown->OriginalAcc);
    EXPECT_EQ(shown->OriginalAcc->ArtNo, QStringLiteral("ED-400"));
    ASSERT_EQ(v.Fans().Count(), 1);
    EXPECT_TRUE(v.Fans().GetItem(0)->Standard);
}

// Empty lists write no child at all, so the export node stays empty and reading it yields zero
// variants.
TEST(ListsXml, EmptyListsAndMissingElements)
{
    TVarianten empty(nullptr);
    pugi::xml_document doc;
    const pugi::xml_node target = doc.append_child("Export");
    empty.AddToXML(target);
    EXPECT_FALSE(target.first_child());
    TAddFileList noFiles;
    noFiles.AddToXML(target);
    EXPECT_FALSE(target.first_child());
    empty.LoadFromXML(target);
    EXPECT_EQ(empty.Count(), 0);

    // An accessory element without "PriceFact" and "Count".
    ASSERT_TRUE(doc.load_string("<A><ArtNo>SG-200</ArtNo><Price>10.5</Price></A>"));
    // PriceFact 3 and count 4 are set first to show that reading replaces them: a missing
    // PriceFact reads as 1 and a missing Count as 0, not as the earlier values.
    TAccessory a;
    a.PriceFact = 3;
    a.SetStoredAnzahl(4);
    a.LoadFromXML(doc.child("A"));
    EXPECT_DOUBLE_EQ(a.PriceFact, 1.0);
    EXPECT_DOUBLE_EQ(a.Anzahl(), 0.0);
    EXPECT_DOUBLE_EQ(a.MyPrice(), 10.5);
    EXPECT_FALSE(a.Rabattfaehig) << "a missing Boolean reads false";
}

// The same XML goes to three list classes: variants and files skip the missing Item2 and go on to
// Item3, while the accessory list stops at the gap.
TEST(ListsXml, GapsInLists)
{
    // Each item carries ArtNo, ArticleNo and Ident, so one text fills variants (ArticleNo into
    // ArtNr), files (Ident into Kennung) and accessories (ArtNo).
    const char* xml = "<R><Items Kind=\"Items\"><Count>3</Count>"
                      "<Item1 Kind=\"Item1\"><ArtNo>A</ArtNo><ArticleNo>A</ArticleNo><Ident>A</Ident></Item1>"
                      "<Item3 Kind=\"Item3\"><ArtNo>C</ArtNo><ArticleNo>C</ArticleNo><Ident>C</Ident></Item3>"
                      "</Items></R>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    TVarianten variants(nullptr);
    variants.LoadFromXML(doc.child("R"));
    ASSERT_EQ(variants.Count(), 2);
    EXPECT_EQ(variants.GetItem(1)->ArtNr, QStringLiteral("C"));
    TAddFileList files;
    files.LoadFromXML(doc.child("R"));
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.GetItem(1)->Kennung, QStringLiteral("C"));
    // A missing accessory ends the list.
    TAccessoryList accs(nullptr);
    accs.LoadFromXML(doc.child("R"));
    ASSERT_EQ(accs.Count(), 1);
    EXPECT_EQ(accs.GetItem(0)->ArtNo, QStringLiteral("A"));
}

TEST(ListsXml, StatedCountIsBoundedByTheEntriesPresent)
{
    // The file states two billion entries and holds three: the walk visits what is there, in the
    // order of the numbers, at once. Entries beyond the stated count, names that QString::number
    // never writes ("Item01", "Item-2", "Item2x") and the second element of a repeated name are not entries.
    struct Case {
        const char* name;
        const char* xml;
        // true ends the walk at the first missing number; false skips the gap and goes on.
        bool stopAtGap;
        std::vector<std::string> read; // the ArtNo of each entry read, in order
    };
    // In count_beyond_int and negative_count nothing is read although Item1 exists, so a count
    // outside 0 to INT_MAX gives an empty walk; in repeated_name only the first Item1 counts and
    // Item2 follows it.
    const Case cases[] = {
        {"huge_count_with_gaps", "<Count>2000000000</Count><Item7><A>g</A></Item7><Item1><A>a</A></Item1>"
            "<Item1999999999><A>z</A></Item1999999999>", false, {"a", "g", "z"}},
        {"huge_count_stops_at_first_gap", "<Count>2000000000</Count><Item2><A>b</A></Item2><Item1><A>a</A></Item1>"
            "<Item4><A>d</A></Item4>", true, {"a", "b"}},
        {"beyond_the_count", "<Count>2</Count><Item1><A>a</A></Item1><Item3><A>c</A></Item3>", false, {"a"}},
        {"count_beyond_int", "<Count>99999999999</Count><Item1><A>a</A></Item1>", false, {}},
        {"negative_count", "<Count>-5</Count><Item1><A>a</A></Item1>", false, {}},
        {"not_written_names", "<Count>3</Count><Item01><A>x</A></Item01><Item-2><A>y</A></Item-2><Item2x><A>u</A></Item2x>"
            "<Item><A>w</A></Item><Itemx1><A>v</A></Itemx1><Item3><A>c</A></Item3>", false, {"c"}},
        {"repeated_name", "<Count>2</Count><Item1><A>first</A></Item1><Item1><A>second</A></Item1>"
            "<Item2><A>b</A></Item2>", true, {"first", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string((std::string("<R><Items>") + c.xml + "</Items></R>").c_str()));
        std::vector<std::string> read;
        // The callback receives each entry node in number order; the assertion inside checks that
        // it never gets an empty node.
        XMLReadList(doc.child("R"), QStringLiteral("Items"), QStringLiteral("Item"), c.stopAtGap, [&](pugi::xml_node n) {
            ASSERT_TRUE(n);
            read.emplace_back(n.child("A").text().get());
        });
        EXPECT_EQ(read, c.read);
    }

    // Through a list class: the variants of a file that states a count far beyond its entries.
    pugi::xml_document doc;
    // Item2 stands before Item1 in the file, yet the variants come out A then B because the walk
    // goes by number; 2147483647 is INT_MAX.
    ASSERT_TRUE(doc.load_string("<R><Items><Count>2147483647</Count><Item2><ArticleNo>B</ArticleNo></Item2>"
                                "<Item1><ArticleNo>A</ArticleNo></Item1></Items></R>"));
    TVarianten variants(nullptr);
    variants.LoadFromXML(doc.child("R"));
    ASSERT_EQ(variants.Count(), 2);
    EXPECT_EQ(variants.GetItem(0)->ArtNr, QStringLiteral("A"));
    EXPECT_EQ(variants.GetItem(1)->ArtNr, QStringLiteral("B"));
}

// Reading into a list that already holds MS-400 updates that same object instead of adding one, as
// the pointer comparison shows.
TEST(ListsXml, ReadingUpdatesInPlace)
{
    TAccessoryList list(nullptr);
    TAccessory* kit = addAccessory(list, "MS-400", 1);
    kit->CreateSubList(nullptr);
    TAccessory* part = addAccessory(*kit->SubAccessories, "MR-400", 5);
    part->Std_Count = 1;
    pugi::xml_document doc;
    // The XML gives only ArtNo, Count and Title, with no SubAccList element, so the existing
    // sub-list and its part with count 5 must be left alone.
    ASSERT_TRUE(doc.load_string("<R><Discount>7.5</Discount><Items><Count>1</Count>"
                                "<Item1><ArtNo>MS-400</ArtNo><Count>0</Count><Title>neu</Title></Item1></Items></R>"));
    list.LoadFromXML(doc.child("R"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0), kit);
    EXPECT_EQ(kit->Bezeichnung, QStringLiteral("neu"));
    EXPECT_DOUBLE_EQ(kit->Anzahl(), 0.0);
    EXPECT_DOUBLE_EQ(list.Discount(), 7.5);
    ASSERT_TRUE(kit->SubAccessories) << "no SubAccList: the parts stay";
    EXPECT_DOUBLE_EQ(part->Anzahl(), 5.0) << "reading the count does not reset the parts";

    // Files: the one with the same Ident is read again.
    TAddFileList files;
    // The file list matches entries by Kennung: K1 is read over the existing entry, changing
    // old.pdf to new.pdf, and K2 is appended.
    TAddFile* f = files.AddItem();
    f->Kennung = QStringLiteral("K1");
    f->FileName = QStringLiteral("old.pdf");
    ASSERT_TRUE(doc.load_string("<R><Items><Count>2</Count><Item1><Ident>K1</Ident><FileName>new.pdf</FileName></Item1>"
                                "<Item2><Ident>K2</Ident><FileName>b.pdf</FileName></Item2></Items></R>"));
    files.LoadFromXML(doc.child("R"));
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.GetItem(0)->FileName, QStringLiteral("new.pdf"));
    EXPECT_EQ(files.GetItem(1)->Kennung, QStringLiteral("K2"));
}

// Builds 100000 nested OriginalAcc elements; the reader follows only a bounded depth, so the chain
// read back has more than one level but at most 40.
TEST(ListsXml, DeepNestingIsNotRead)
{
    // 100000 accessories each holding the next as its original: read without exhausting the stack.
    std::string xml;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        xml += "<OriginalAcc><ArtNo>N</ArtNo>";
    for (int i = 0; i < depth; ++i)
        xml += "</OriginalAcc>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    TAccessory a;
    a.LoadFromXML(doc.first_child());
    // Counts the accessory itself plus each OriginalAcc reached by walking the chain.
    int levels = 0;
    for (const TAccessory* p = &a; p; p = p->OriginalAcc.get())
        ++levels;
    EXPECT_GT(levels, 1);
    EXPECT_LE(levels, 40);
}

// Entries are joined with blanks; an entry holding a blank or a quote, and an empty entry, is
// wrapped in quotes with inner quotes doubled, so d"e becomes "d""e" and the empty entry becomes
// "". Reading gives back the same list.
TEST(ListsXml, BlankSeparatedEntries)
{
    const QStringList entries { QStringLiteral("a b"), QStringLiteral("c"), QStringLiteral("d\"e"), QString(),
        QStringLiteral("ü") };
    const QString text = XMLBlankListText(entries);
    EXPECT_EQ(text, QStringLiteral("\"a b\" c \"d\"\"e\" \"\" ü"));
    EXPECT_EQ(XMLBlankListEntries(text), entries);
    EXPECT_TRUE(XMLBlankListEntries(QString()).isEmpty());
    // Two blanks in a row enclose an empty entry, so "x  y" reads as three entries.
    EXPECT_EQ(XMLBlankListEntries(QStringLiteral("x  y")),
        QStringList({ QStringLiteral("x"), QString(), QStringLiteral("y") }));
    // An unterminated quote takes the rest of the text.
    EXPECT_EQ(XMLBlankListEntries(QStringLiteral("\"a b")), QStringList({ QStringLiteral("a b") }));
}

} // namespace
