// The accessory loaders on the sample catalogue: lists by key, fan lists, single articles, the
// column mapping of each loader, sub-lists, documents and failing connections.
#include "fancomp/Accessories.h"
#include "variant_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fixture that swaps the global AccPicFolder for a fixed prefix during each test, so picture paths
// built by the loaders can be compared exactly; TearDown writes the saved value back so later
// tests see the folder unchanged.
class AccessoryLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = AccPicFolder;
        // The loaders put this folder in front of the catalogue's picture name, which is why PicID
        // below reads "/pics/ACC/acc_sg.png".
        AccPicFolder = QStringLiteral("/pics/ACC/");
    }
    void TearDown() override { AccPicFolder = savedFolder; }

    // Collects the article numbers of a list in index order, so a whole load result can be
    // compared in one expectation.
    static QStringList artNos(const TAccessoryList& list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out.append(list.GetItem(i)->ArtNo);
        return out;
    }

    QString savedFolder;
};

TEST_F(AccessoryLoad, ListsByKeyInKeyOrderThenSortPos)
{
    auto com = samplehold::smallHolder();
    TAccessoryList list(com.get());
    list.AddItem()->ArtNo = QStringLiteral("BEFORE"); // the loader appends
    // The keys hold an empty entry and a lower-case key, to check that empty keys are skipped and
    // that keys match regardless of letter case.
    QStringList keys { QStringLiteral("ZB_RKE_250"), QString(), QStringLiteral("za_ec") };
    list.LoadFromDB(keys);
    // LoadFromDB takes the key list by reference and removes the empty entry from the caller's
    // list in place; "za_ec" keeps its spelling yet still finds the ZA_EC rows.
    EXPECT_EQ(keys, (QStringList { QStringLiteral("ZB_RKE_250"), QStringLiteral("za_ec") }));
    // Rows written by the generator: ZB_RKE_250 = SG, ED, MR, FMS, MS (SortPos 1..5); ZA_EC = PT, RS3.
    EXPECT_EQ(artNos(list),
        (QStringList { QStringLiteral("BEFORE"), QStringLiteral("SG-250"), QStringLiteral("ED-250"),
            QStringLiteral("MR-250"), QStringLiteral("FMS-250"), QStringLiteral("MS-250"), QStringLiteral("PT"),
            QStringLiteral("RS3") }));
    EXPECT_TRUE(com->Connected()); // the connection the loader started stays open

    // Index 1 is SG-250, the first loaded article, because "BEFORE" stays at index 0.
    const TAccessory* sg = list.GetItem(1);
    // Each loaded item points back to the list that owns it.
    EXPECT_EQ(sg->Parent, &list);
    EXPECT_EQ(sg->KdArtNo, QStringLiteral("K-SG-250"));
    EXPECT_EQ(sg->LangID, QStringLiteral("$T_Acc_SG"));
    EXPECT_EQ(sg->AccType, QStringLiteral("Schutzgitter"));
    EXPECT_EQ(sg->ShortCut, QStringLiteral("Schutzgitter"));
    // This loader leaves Bezeichnung empty while it fills the text keys and type names.
    EXPECT_TRUE(sg->Bezeichnung.isEmpty());
    EXPECT_EQ(sg->ArtType, atAcc);
    EXPECT_TRUE(sg->ProgSelected);
    EXPECT_FALSE(sg->Alternative);
    EXPECT_DOUBLE_EQ(sg->max_Rabatt, 100.0); // 150 in the catalogue
    EXPECT_EQ(sg->PicID, QStringLiteral("/pics/ACC/acc_sg.png"));
    EXPECT_EQ(sg->PDFFile, QStringLiteral("SG.pdf"));
    EXPECT_EQ(sg->AText, QStringLiteral("AT_ACC_SG"));
    EXPECT_EQ(sg->KBText, QStringLiteral("KB_ACC_SG"));
    EXPECT_EQ(sg->Zeichnungs_ID, QStringLiteral("ZZ_SG"));
    EXPECT_DOUBLE_EQ(sg->Width, 275.0); // round(1.1 × 250)
    EXPECT_DOUBLE_EQ(sg->Depth, 40.0);
    EXPECT_DOUBLE_EQ(sg->Weight, 0.25); // 0.4 kg × 250 / 400
    EXPECT_EQ(sg->maxOrderCount, 50);
    EXPECT_TRUE(sg->AddBlocks.startsWith(QStringLiteral("Typ=Schutzgitter")));
    EXPECT_DOUBLE_EQ(sg->MyPrice(), 0.0); // no price column
    ASSERT_EQ(sg->AddFileList.Count(), 2); // key "AAF_SG", in Show_Pos order
    EXPECT_EQ(sg->AddFileList.GetItem(0)->FileName, QStringLiteral("SG_Datenblatt.pdf"));

    // MR-250 at index 3 is flagged Alternative, and its one file comes from an inline
    // "type;file;folder;title" value rather than from a key of the file table.
    const TAccessory* mr = list.GetItem(3);
    EXPECT_TRUE(mr->Alternative);
    ASSERT_EQ(mr->AddFileList.Count(), 1); // written inline
    EXPECT_EQ(mr->AddFileList.GetItem(0)->FileName, QStringLiteral("MR_Montage.pdf"));
    EXPECT_EQ(mr->AddFileList.GetItem(0)->Title, QStringLiteral("$T_File_Montage"));

    // MS-250 at index 5 carries a sub-list key, which the loader follows into SubAccessories; each
    // part's Anzahl starts at its Std_Count, and its Min_Count and MustHave come from the sub-list
    // rows.
    const TAccessory* ms = list.GetItem(5);
    EXPECT_EQ(ms->SubListID, QStringLiteral("SUB_MS_250"));
    ASSERT_TRUE(ms->SubAccessories);
    const TAccessoryList& sub = *ms->SubAccessories;
    EXPECT_EQ(artNos(sub), (QStringList { QStringLiteral("MR-250"), QStringLiteral("SCH-M8") }));
    EXPECT_DOUBLE_EQ(sub.GetItem(0)->Anzahl(), 1.0); // Std_Count 1
    EXPECT_DOUBLE_EQ(sub.GetItem(1)->Anzahl(), 8.0);
    EXPECT_EQ(sub.GetItem(1)->Min_Count, 8);
    EXPECT_TRUE(sub.GetItem(1)->MustHave);

    // The last item, index 7, is RS3 from ZA_EC, read after PT, so keys are processed in the order
    // given.
    EXPECT_EQ(list.GetItem(7)->ArtNo, QStringLiteral("RS3"));
    EXPECT_TRUE(list.GetItem(7)->Alternative);
}

// A price needs two settings together: a price column named with SetDBWaehrung and
// SetPreiseAnzeigen(true); with the column alone MyPrice stays 0.
TEST_F(AccessoryLoad, PricesFromThePriceColumnWhileShown)
{
    auto com = samplehold::smallHolder();
    TAccessoryList list(com.get());
    list.SetDBWaehrung(QStringLiteral("Preis"));
    QStringList keys { QStringLiteral("ZB_RKE_250") };
    list.LoadFromDB(keys);
    ASSERT_GE(list.Count(), 1);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->MyPrice(), 0.0); // prices not shown
    // ClearData empties the list so that after the second load SG-250 is again at index 0.
    list.ClearData();
    list.SetPreiseAnzeigen(true);
    list.LoadFromDB(keys);
    ASSERT_GE(list.Count(), 1);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->MyPrice(), 48.0); // 18 EUR + 0.12 EUR/mm × 250 mm
}

// One article read by each of the five loaders: which columns each one takes.
TEST_F(AccessoryLoad, ColumnMappingOfTheFiveLoaders)
{
    // The copy adds a key "MAP" holding the fan module and gives its fan-list row and document row
    // counts, flags and a sub-list, so every loader reads the same article and differences come
    // only from the columns each one takes.
    auto copy = samplehold::changedCopy({
        "INSERT INTO Zubehoer (AccID, AccArtNr, SortPos, Std_Count, Min_Count, PreOpt, ProgSelect, Fixed, AccIncluded) "
        "VALUES ('MAP', 'FM-FWE450-3EC', 1, 3, 2, -1, -1, -1, -1)",
        "UPDATE Ventilatoren SET Std_Count=3, Min_Count=2, PreOpt=-1, Fixed=-1, AccIncluded=-1 "
        "WHERE VentID='VL_FWE450-3EC' AND SortPos=1",
        "UPDATE ZubDoku SET SubAccList='SUB_MS_450', SubListType=1 WHERE ArtNo='FM-FWE450-3EC'",
    });
    auto com = samplehold::holderOn(*copy);

    // One row of expected values per loader; flags stands for the three booleans named beside it,
    // which each loader reads together or not at all.
    struct Expect {
        const char* loader;
        bool standard;
        int stdCount;
        double anzahl;
        int minCount;
        bool flags; // Alternative, MustHave, AccIncluded
        bool progSelected;
        int maxOrderCount;
        bool subList;
    };
    // From the rows: only LoadFromDB and LoadSingleAcc read the sub-list key; the two fan loaders
    // set Standard; LoadSingleFan and LoadSingleAcc take no count or flag columns; LoadSingleAcc
    // leaves maxOrderCount at 0; and only LoadFromDB and LoadAsSubList set ProgSelected.
    const Expect rows[] = {
        { "LoadFromDB", false, 3, 3, 2, true, true, 20, true },
        { "LoadAsSubList", false, 3, 3, 2, true, true, 20, false },
        { "LoadVentiList", true, 3, 3, 2, true, false, 20, false },
        { "LoadSingleFan", true, 0, 0, 0, false, false, 20, false },
        { "LoadSingleAcc", false, 0, 0, 0, false, false, 0, true },
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.loader);
        // A fresh list for each loader on the same holder, so one loader's items cannot show up in
        // the next loader's checks.
        TAccessoryList list(com.get());
        const QString loader = QString::fromLatin1(e.loader);
        if (loader == QLatin1String("LoadFromDB")) {
            QStringList keys { QStringLiteral("MAP") };
            list.LoadFromDB(keys);
        } else if (loader == QLatin1String("LoadAsSubList")) {
            list.LoadAsSubList(QStringLiteral("MAP"));
        } else if (loader == QLatin1String("LoadVentiList")) {
            // LoadVentiList returns the index of the fan marked Standard; the updated SortPos 1
            // row is read first, so 0.
            EXPECT_EQ(list.LoadVentiList(QStringLiteral("VL_FWE450-3EC")), 0);
        } else if (loader == QLatin1String("LoadSingleFan")) {
            list.LoadSingleFan(QStringLiteral("FM-FWE450-3EC"));
        } else {
            EXPECT_NE(list.LoadSingleAcc(QStringLiteral("FM-FWE450-3EC")), nullptr);
        }
        ASSERT_GE(list.Count(), 1);
        const TAccessory& a = *list.GetItem(0);
        EXPECT_EQ(a.ArtNo, QStringLiteral("FM-FWE450-3EC"));
        EXPECT_EQ(a.KdArtNo, QStringLiteral("KFM-FWE450-3EC"));
        EXPECT_EQ(a.LangID, QStringLiteral("$T_Modul"));
        EXPECT_EQ(a.ShortCut, QStringLiteral("Ventilatormodul"));
        EXPECT_EQ(a.AccType, QStringLiteral("Ventilator"));
        EXPECT_EQ(a.ArtType, atFan);
        EXPECT_DOUBLE_EQ(a.max_Rabatt, 35.0);
        EXPECT_TRUE(a.Rabattfaehig);
        EXPECT_DOUBLE_EQ(a.DV_Fact, 1.0);
        EXPECT_EQ(a.Standard, e.standard);
        EXPECT_EQ(a.Std_Count, e.stdCount);
        EXPECT_DOUBLE_EQ(a.Anzahl(), e.anzahl);
        EXPECT_EQ(a.Min_Count, e.minCount);
        EXPECT_EQ(a.Alternative, e.flags);
        EXPECT_EQ(a.MustHave, e.flags);
        EXPECT_EQ(a.AccIncluded, e.flags);
        EXPECT_EQ(a.ProgSelected, e.progSelected);
        EXPECT_EQ(a.maxOrderCount, e.maxOrderCount);
        // With a sub-list, SubListType=1 reads as sltAddList; without one the type stays at
        // sltList.
        EXPECT_EQ(a.SubListID, e.subList ? QStringLiteral("SUB_MS_450") : QString());
        EXPECT_EQ(a.SubListType, e.subList ? sltAddList : sltList);
        EXPECT_EQ(a.SubAccessories != nullptr, e.subList);
        if (e.subList && a.SubAccessories) {
            // The parts of the sub-list: one level only, their own sub-list keys are not read.
            ASSERT_EQ(a.SubAccessories->Count(), 2);
            EXPECT_EQ(a.SubAccessories->GetItem(1)->ArtNo, QStringLiteral("SCH-M8"));
        }
    }
}

TEST_F(AccessoryLoad, SubListsAreOneLevelDeep)
{
    // SCH-M8, a part of SUB_MS_450, gets a sub-list key of its own.
    auto copy = samplehold::changedCopy({ "UPDATE ZubDoku SET SubAccList='SUB_MS_400' WHERE ArtNo='SCH-M8'" });
    auto com = samplehold::holderOn(*copy);
    TAccessoryList list(com.get());
    QStringList keys { QStringLiteral("ZB_RKE_450") };
    list.LoadFromDB(keys);
    // Looked up by article number, so the test does not depend on where MS-450 sits in the key's
    // order.
    const TAccessory* ms = list.FindByArtNo(QStringLiteral("MS-450"));
    ASSERT_NE(ms, nullptr);
    ASSERT_TRUE(ms->SubAccessories);
    const TAccessory* screws = ms->SubAccessories->FindByArtNo(QStringLiteral("SCH-M8"));
    ASSERT_NE(screws, nullptr);
    // Inside a sub-list the part's own key is not even stored, not merely left unread.
    EXPECT_TRUE(screws->SubListID.isEmpty());
    EXPECT_EQ(screws->SubAccessories, nullptr);
    // Read alone, the same article has its sub-list.
    const TAccessory* single = list.LoadSingleAcc(QStringLiteral("SCH-M8"));
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->SubAccessories);
    EXPECT_EQ(single->SubAccessories->Count(), 2);
}

TEST_F(AccessoryLoad, FanListsAndTheirStandardFan)
{
    // Marks every fan of VL_FWE450-3EC as standard, to see which index is returned when more than
    // one is.
    auto copy = samplehold::changedCopy({ "UPDATE Ventilatoren SET Standard=-1 WHERE VentID='VL_FWE450-3EC'" });
    auto shared = samplehold::smallHolder();
    auto changed = samplehold::holderOn(*copy);

    TAccessoryList one(shared.get());
    // The empty item at index 0 shows that the returned index counts the whole list, not only the
    // fans appended.
    one.AddItem();
    EXPECT_EQ(one.LoadVentiList(QStringLiteral("vl_fwe450-3ec")), 1); // index in the whole list
    ASSERT_EQ(one.Count(), 3);
    EXPECT_TRUE(one.GetItem(1)->Standard);
    EXPECT_FALSE(one.GetItem(2)->Standard);
    EXPECT_DOUBLE_EQ(one.GetItem(1)->Anzahl(), 1.0); // its Std_Count

    TAccessoryList none(shared.get());
    // VL2_FWE450-3EC still appends two fans, but none is marked Standard, so -1; an empty key then
    // appends nothing and the count stays 2.
    EXPECT_EQ(none.LoadVentiList(QStringLiteral("VL2_FWE450-3EC")), -1);
    EXPECT_EQ(none.Count(), 2);
    EXPECT_EQ(none.LoadVentiList(QString()), -1);
    EXPECT_EQ(none.Count(), 2);

    TAccessoryList two(changed.get());
    EXPECT_EQ(two.LoadVentiList(QStringLiteral("VL_FWE450-3EC")), 1); // the last one marked

    TAccessoryList single(shared.get());
    // Read alone, the fan is always Standard and starts with Anzahl 0, whereas in a fan list
    // Anzahl is its Std_Count.
    single.LoadSingleFan(QStringLiteral("100027"));
    ASSERT_EQ(single.Count(), 1);
    EXPECT_TRUE(single.GetItem(0)->Standard);
    EXPECT_DOUBLE_EQ(single.GetItem(0)->Anzahl(), 0.0);
    // An empty article number appends nothing.
    single.LoadSingleFan(QString());
    EXPECT_EQ(single.Count(), 1);
}

TEST_F(AccessoryLoad, SingleArticlesWithQuotesAndMissingOnes)
{
    auto com = samplehold::smallHolder();
    TAccessoryList list(com.get());
    // An apostrophe and a double quote inside an article number must still be matched literally.
    for (const QString& no : { QStringLiteral("O'FLEX-400"), QStringLiteral("FS-400\"") }) {
        const TAccessory* a = list.LoadSingleAcc(no);
        ASSERT_NE(a, nullptr) << no.toStdString();
        EXPECT_EQ(a->ArtNo, no);
        EXPECT_EQ(a->AccType, QStringLiteral("Manschette"));
    }
    EXPECT_EQ(list.LoadSingleAcc(QStringLiteral("NO-SUCH")), nullptr);
    // A number made of quotes and OR is compared as a plain value and finds no article.
    EXPECT_EQ(list.LoadSingleAcc(QStringLiteral("x\" OR \"\"=\"")), nullptr);
    // Only the two successful loads appended items; lookups that fail add nothing.
    EXPECT_EQ(list.Count(), 2);

    // A TAccessory that belongs to no list loads itself and still follows its sub-list key.
    TAccessory free;
    EXPECT_TRUE(free.LoadFromDB(com.get(), QStringLiteral("MS-400"), QString(), false, 0.0));
    EXPECT_EQ(free.ArtNo, QStringLiteral("MS-400"));
    ASSERT_TRUE(free.SubAccessories);
    EXPECT_EQ(free.SubAccessories->Count(), 2);
    // A failed load returns false and clears ArtNo, so nothing from the earlier MS-400 load
    // remains.
    EXPECT_FALSE(free.LoadFromDB(com.get(), QStringLiteral("NO-SUCH"), QString(), false, 0.0));
    EXPECT_TRUE(free.ArtNo.isEmpty());
}

TEST_F(AccessoryLoad, NoidTextKeyReadsAsNoKeyInEveryLoader)
{
    // "NOID" in any letter case marks an article without a text key, as it does for a variant: the
    // sample's second RKE 250-1EC variant and its fan article both carry "noid".
    auto rke = samplehold::variantSetup("RKE 250-1EC", "50/60Hz");
    TVarianten variants(nullptr);
    ASSERT_TRUE(variants.LoadFromDB(rke->ctx));
    ASSERT_EQ(variants.Count(), 2);
    // The second variant's "noid" text key reads as empty; the fan loaded by its article number
    // must read it the same way.
    const TVariante& noid = *variants.GetItem(1);
    ASSERT_TRUE(noid.LangID.isEmpty());
    TAccessoryList fan(rke->com.get());
    fan.LoadSingleFan(noid.ArtNr);
    ASSERT_EQ(fan.Count(), 1);
    EXPECT_TRUE(fan.GetItem(0)->LangID.isEmpty()) << fan.GetItem(0)->LangID.toStdString();

    // Every loader reads the key the same way; an article with a key keeps it.
    auto copy = samplehold::changedCopy({ "UPDATE Artikel SET LangID='NoId' WHERE Artikelnummer='SG-250'",
                                          "UPDATE Artikel SET LangID='NOID' WHERE Artikelnummer='SCH-M8'",
                                          "UPDATE Artikel SET LangID='noid' WHERE Artikelnummer='100027'",
                                          "UPDATE Artikel SET LangID='nOiD' WHERE Artikelnummer IN "
                                          "(SELECT VentArtNr FROM Ventilatoren WHERE VentID='VL_FWE450-3EC')" });
    auto com = samplehold::holderOn(*copy);
    // Each case names a loader, runs it on a fresh list and says which article's text key to
    // check.
    struct Case {
        const char* loader;
        std::function<void(TAccessoryList&)> load;
        const char* artNo; ///< empty: every article it reads
        const char* key;   ///< the expected text key
    };
    const Case cases[] = {
        { "by_key", [](TAccessoryList& l) { QStringList k{ QStringLiteral("ZB_RKE_250") }; l.LoadFromDB(k); }, "SG-250", "" },
        { "by_key_keeps_a_key", [](TAccessoryList& l) { QStringList k{ QStringLiteral("ZB_RKE_250") }; l.LoadFromDB(k); },
          "ED-250", "$T_Acc_ED" },
        { "sub_list", [](TAccessoryList& l) { l.LoadAsSubList(QStringLiteral("SUB_MS_250")); }, "SCH-M8", "" },
        { "single_article", [](TAccessoryList& l) { l.LoadSingleAcc(QStringLiteral("SG-250")); }, "SG-250", "" },
        { "single_fan", [](TAccessoryList& l) { l.LoadSingleFan(QStringLiteral("100027")); }, "100027", "" },
        { "fan_list", [](TAccessoryList& l) { l.LoadVentiList(QStringLiteral("VL_FWE450-3EC")); }, "", "" },
    };
    for (const Case& c : cases) {
        TAccessoryList list(com.get());
        c.load(list);
        int seen = 0;
        for (int i = 0; i < list.Count(); ++i) {
            const TAccessory* a = list.GetItem(i);
            // An empty artNo means every article the loader read is checked.
            if (*c.artNo && a->ArtNo != QString::fromUtf8(c.artNo))
                continue;
            ++seen;
            EXPECT_EQ(a->LangID.toStdString(), std::string(c.key)) << c.loader << " " << a->ArtNo.toStdString();
        }
        // Fails a case whose article was not loaded at all, which would otherwise pass with no
        // check run.
        EXPECT_GT(seen, 0) << c.loader;
    }
}

TEST_F(AccessoryLoad, NoConnectionReadsNothing)
{
    samplehold::SampleFolder empty; // no catalogue below it
    auto com = samplehold::holderOn(empty);
    TAccessoryList list(com.get());
    QStringList keys { QStringLiteral("ZB_RKE_250") };
    list.LoadFromDB(keys);
    list.LoadAsSubList(QStringLiteral("SUB_MS_250"));
    list.LoadSingleFan(QStringLiteral("100027"));
    EXPECT_EQ(list.LoadSingleAcc(QStringLiteral("SG-250")), nullptr);
    EXPECT_EQ(list.LoadVentiList(QStringLiteral("VL_FWE450-3EC")), -1);
    // On a holder whose catalogue is missing, every loader appends nothing and returns its failure
    // value: nullptr or -1.
    EXPECT_EQ(list.Count(), 0);

    // A null holder is accepted as well, and the loaders read nothing from it.
    TAccessoryList noHolder(nullptr);
    noHolder.LoadFromDB(keys);
    EXPECT_EQ(noHolder.LoadSingleAcc(QStringLiteral("SG-250")), nullptr);
    EXPECT_EQ(noHolder.Count(), 0);
}

} // namespace
