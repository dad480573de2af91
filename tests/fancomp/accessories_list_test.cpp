// The accessory list in memory: cursor walks, lookups, counts with sub-lists, removal, copies.
#include "fancomp/Accessories.h"

#include <gtest/gtest.h>

namespace {

// Appends one accessory and sets its article number, type, Std_Count and count. It returns the
// accessory so a test can keep the pointer.
TAccessory* add(TAccessoryList& list, const char* artNo, const char* accType, double count = 0, int stdCount = 0)
{
    TAccessory* a = list.AddItem();
    a->ArtNo = QString::fromUtf8(artNo);
    a->AccType = QString::fromUtf8(accType);
    a->Std_Count = stdCount;
    a->SetAnzahl(count);
    return a;
}

TEST(AccessoryList, GetItemAnswersNothingOutsideAndAddItemKeepsCursor)
{
    TAccessoryList list(nullptr);
    // GetItem answers nullptr for an index outside the list instead of failing.
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    TAccessory* a = add(list, "A", "x");
    EXPECT_EQ(a->Parent, &list);
    // The first AddItem sets Parent to the list and moves the cursor to 0.
    EXPECT_EQ(list.Index, 0);
    list.First();
    add(list, "B", "x");
    // Later additions leave the cursor where it is, on A.
    EXPECT_EQ(list.Index, 0);
    EXPECT_EQ(list.CurItem(), a);
    EXPECT_EQ(list.GetItem(2), nullptr);
}

TEST(AccessoryList, CursorAndSelectedWalks)
{
    TAccessoryList list(nullptr);
    TAccessory* a = add(list, "A", "t", 0);
    TAccessory* b = add(list, "B", "t", 2);
    TAccessory* c = add(list, "C", "t", -1);
    TAccessory* d = add(list, "D", "t", 1);
    TAccessory* e = add(list, "E", "t", 0);

    // Walking past either end gives nullptr. Previous from index 0 leaves Index at -1, and Next
    // after the last item leaves no current item.
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Next(), b);
    EXPECT_EQ(list.Previous(), a);
    EXPECT_EQ(list.Previous(), nullptr);
    EXPECT_EQ(list.Index, -1);
    EXPECT_EQ(list.Last(), e);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.CurItem(), nullptr);

    // The selected walks visit only items whose count is above 0, here B (2) and D (1). LastSel
    // leaves the cursor on D at 3.
    EXPECT_EQ(list.FirstSel(), b);
    EXPECT_EQ(list.NextSel(), d); // C has a negative count
    EXPECT_EQ(list.NextSel(), nullptr);
    EXPECT_EQ(list.LastSel(), d);
    EXPECT_EQ(list.Index, 3);
    EXPECT_TRUE(list.AnySelected());
    (void)c;

    // On an empty list every walk gives nullptr and the cursor stays at -1.
    TAccessoryList empty(nullptr);
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Index, -1);
    EXPECT_EQ(empty.FirstSel(), nullptr);
    EXPECT_EQ(empty.LastSel(), nullptr);
    EXPECT_FALSE(empty.AnySelected());
}

// One search: the text, the index to start from and the index of the expected hit.
struct TypeCase {
    const char* name;
    const char* find;
    int start;
    int expected; // index in the list, -1 for none
};

class FindByAccType : public ::testing::TestWithParam<TypeCase> { };

TEST_P(FindByAccType, UpperCaseContainsEveryPart)
{
    TAccessoryList list(nullptr);
    add(list, "S", "Schutzgitter");
    add(list, "R", "FG_RailKit_2");
    add(list, "T", "FG_TopKit");
    add(list, "R2", "fg_railkit");
    const TypeCase& c = GetParam();
    // The list has "FG_RailKit_2" at 1 and "fg_railkit" at 3. So the search ignores case and gives
    // the first hit from start: "fg_railkit" from 0 finds 1 and "railkit" from 2 finds 3. Parts
    // split by ';' must all be contained, so "FG;TOP" finds index 2 and "FG;TOP;RAIL" finds none.
    // An empty text matches nothing.
    const TAccessory* hit = list.FindByAccType(QString::fromUtf8(c.find), c.start);
    // IndexOf gives -1 for nullptr, so a miss compares equal to -1.
    EXPECT_EQ(list.IndexOf(hit), c.expected);
    if (c.expected < 0) {
        EXPECT_EQ(hit, nullptr);
    }
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Accessories, FindByAccType,
    ::testing::Values(TypeCase { "lower_case_text", "fg_railkit", 0, 1 },
        TypeCase { "parts_all_contained", "FG;RAIL", 0, 1 }, TypeCase { "part_missing", "FG;TOP;RAIL", 0, -1 },
        TypeCase { "second_kind", "FG;TOP", 0, 2 }, TypeCase { "from_start_index", "railkit", 2, 3 },
        TypeCase { "empty_text", "", 0, -1 }, TypeCase { "not_there", "Motor", 0, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccessoryList, FindByArtNoIsExact)
{
    TAccessoryList list(nullptr);
    TAccessory* a = add(list, "SG-400", "x");
    TAccessory* empty = add(list, "", "x");
    // FindByArtNo compares case as well: "sg-400" misses, and an empty query does not match the
    // item whose number is empty.
    EXPECT_EQ(list.FindByArtNo(QStringLiteral("SG-400")), a);
    EXPECT_EQ(list.FindByArtNo(QStringLiteral("sg-400")), nullptr);
    EXPECT_EQ(list.FindByArtNo(QString()), nullptr); // an empty article number finds nothing
    (void)empty;
}

TEST(Accessory, ZeroCountResetsSubListPartsToTheirStandardCount)
{
    TAccessoryList list(nullptr);
    TAccessory* kit = add(list, "MS", "Montageset", 1);
    kit->CreateSubList(nullptr);
    TAccessory* part = add(*kit->SubAccessories, "SCH", "Kleinteile", 5, 2);
    TAccessory* inner = add(*kit->SubAccessories, "INNER", "Satz", 3, 0);
    inner->CreateSubList(nullptr);
    TAccessory* deep = add(*inner->SubAccessories, "DEEP", "x", 7, 4);

    // A non-zero count leaves the sub-list alone. A count of 0 resets every part to its Std_Count,
    // and a part with its own sub-list passes the reset on: SCH from 5 to 2, INNER from 3 to 0,
    // and its DEEP from 7 to 4.
    kit->SetAnzahl(3); // not 0: the parts keep their counts
    EXPECT_DOUBLE_EQ(part->Anzahl(), 5);
    kit->SetAnzahl(0);
    EXPECT_DOUBLE_EQ(part->Anzahl(), 2);
    // The composite part is reset to its Std_Count 0 in turn, which resets its own parts.
    EXPECT_DOUBLE_EQ(inner->Anzahl(), 0);
    EXPECT_DOUBLE_EQ(deep->Anzahl(), 4);

    // ResetCounts gives each item its Std_Count, so the kit, added with the default 0, goes back
    // to 0.
    list.ResetCounts(); // kit back to Std_Count 0
    EXPECT_DOUBLE_EQ(kit->Anzahl(), 0);
}

TEST(AccessoryList, DeleteAndRemoveIncludedMoveTheCursorBack)
{
    TAccessoryList list(nullptr);
    TAccessory* a = add(list, "A", "t");
    TAccessory* b = add(list, "B", "t");
    TAccessory* c = add(list, "C", "t");
    TAccessory* d = add(list, "D", "t");
    // Index is set by hand to put the cursor on C.
    list.Index = 2; // on C
    list.DeleteItem(d); // behind the cursor
    EXPECT_EQ(list.Index, 2);
    list.DeleteItem(b); // before the cursor
    EXPECT_EQ(list.Index, 1);
    EXPECT_EQ(list.CurItem(), c);
    // Deleting the item under the cursor moves the cursor back one place, here to A at 0.
    list.DeleteItem(c); // at the cursor
    EXPECT_EQ(list.Index, 0);
    EXPECT_EQ(list.CurItem(), a);
    ASSERT_EQ(list.Count(), 1);

    TAccessoryList inc(nullptr);
    for (const char* n : { "P", "Q", "R", "S", "T" })
        add(inc, n, "t");
    inc.GetItem(0)->AccIncluded = true;
    inc.GetItem(2)->AccIncluded = true;
    inc.GetItem(4)->AccIncluded = true;
    inc.Index = 3; // on S
    // RemoveIncluded drops P, R and T, the items at 0, 2 and 4 with AccIncluded set. It lowers the
    // cursor by the number removed before it, so S goes from 3 to 1.
    inc.RemoveIncluded();
    ASSERT_EQ(inc.Count(), 2);
    EXPECT_EQ(inc.GetItem(0)->ArtNo, QStringLiteral("Q"));
    EXPECT_EQ(inc.GetItem(1)->ArtNo, QStringLiteral("S"));
    EXPECT_EQ(inc.Index, 1); // two removed positions before it
    EXPECT_EQ(inc.CurItem()->ArtNo, QStringLiteral("S"));
}

TEST(AccessoryList, AssignCopiesDeepWithSubListsAndOriginal)
{
    TAccessoryList source(nullptr);
    source.SetPreiseAnzeigen(true);
    source.SetDiscount(12.5);
    TAccessory* kit = add(source, "MS-400", "Montageset", 2, 1);
    kit->LangID = QStringLiteral("$T_MS");
    kit->max_Rabatt = 40;
    kit->SubListID = QStringLiteral("SUB_MS_400");
    kit->SubListType = sltAddList;
    kit->AddFileList.AddItem()->FileName = QStringLiteral("ms.pdf");
    kit->SpecialInfo = QStringList { QStringLiteral("a b"), QStringLiteral("c") };
    kit->CreateSubList(nullptr);
    add(*kit->SubAccessories, "SCH-M8", "Kleinteile", 8, 8);
    kit->OriginalAcc = std::make_unique<TAccessory>();
    kit->OriginalAcc->ArtNo = QStringLiteral("MS-ORIG");

    TAccessoryList target(nullptr);
    add(target, "OLD", "x");
    // Assign takes PreiseAnzeigen and Discount, drops OLD and copies each item deeply. File
    // entries, sub-list and OriginalAcc become new objects, and each copied sub-item gets the new
    // sub-list as Parent.
    target.Assign(source);
    EXPECT_TRUE(target.PreiseAnzeigen());
    EXPECT_DOUBLE_EQ(target.Discount(), 12.5);
    ASSERT_EQ(target.Count(), 1);
    TAccessory* copy = target.GetItem(0);
    EXPECT_EQ(copy->Parent, &target);
    EXPECT_EQ(copy->ArtNo, QStringLiteral("MS-400"));
    EXPECT_DOUBLE_EQ(copy->Anzahl(), 2);
    EXPECT_EQ(copy->Std_Count, 1);
    EXPECT_EQ(copy->LangID, QStringLiteral("$T_MS"));
    EXPECT_DOUBLE_EQ(copy->max_Rabatt, 40);
    EXPECT_EQ(copy->SubListID, QStringLiteral("SUB_MS_400"));
    EXPECT_EQ(copy->SubListType, sltAddList);
    EXPECT_EQ(copy->SpecialInfo, kit->SpecialInfo);
    ASSERT_EQ(copy->AddFileList.Count(), 1);
    EXPECT_NE(copy->AddFileList.GetItem(0), kit->AddFileList.GetItem(0));
    ASSERT_TRUE(copy->SubAccessories);
    ASSERT_NE(copy->SubAccessories.get(), kit->SubAccessories.get());
    ASSERT_EQ(copy->SubAccessories->Count(), 1);
    EXPECT_EQ(copy->SubAccessories->GetItem(0)->Parent, copy->SubAccessories.get());
    ASSERT_TRUE(copy->OriginalAcc);
    EXPECT_NE(copy->OriginalAcc.get(), kit->OriginalAcc.get());
    EXPECT_EQ(copy->OriginalAcc->ArtNo, QStringLiteral("MS-ORIG"));

    // A count changed in the copy leaves the source's part at 8, so the sub-list is not shared.
    copy->SubAccessories->GetItem(0)->SetAnzahl(1);
    EXPECT_DOUBLE_EQ(kit->SubAccessories->GetItem(0)->Anzahl(), 8);
}

TEST(AccessoryList, CopyCountsStoresWithoutTheSubListRule)
{
    TAccessoryList mine(nullptr);
    TAccessory* kit = add(mine, "MS", "x", 3);
    kit->CreateSubList(nullptr);
    TAccessory* part = add(*kit->SubAccessories, "P", "x", 5, 1);
    add(mine, "ONLY-MINE", "x", 4);
    TAccessoryList other(nullptr);
    add(other, "MS", "x", 0);
    add(other, "ONLY-OTHER", "x", 9);
    // CopyCounts takes the count of each item whose article number is also in the other list. MS
    // becomes 0, yet its part keeps 5 because the zero-count reset of SetAnzahl is not applied.
    // ONLY-MINE keeps 4 and ONLY-OTHER is not added.
    mine.CopyCounts(other);
    EXPECT_DOUBLE_EQ(kit->Anzahl(), 0);
    EXPECT_DOUBLE_EQ(part->Anzahl(), 5); // no reset
    EXPECT_DOUBLE_EQ(mine.GetItem(1)->Anzahl(), 4);
    EXPECT_EQ(mine.Count(), 2);
    // SelectedWithSublist looks only at items with a sub-list: ONLY-MINE with 4 does not count,
    // and the kit counts once its count is 1.
    EXPECT_FALSE(mine.SelectedWithSublist());
    kit->SetAnzahl(1);
    EXPECT_TRUE(mine.SelectedWithSublist());
}

TEST(Accessory, SubArticleShownAndOriginalRestored)
{
    TAccessoryList list(nullptr);
    TAccessory* acc = add(list, "KIT", "Satz", 1);
    acc->LangID = QStringLiteral("$T_KIT");
    acc->Width = 100;
    acc->CreateSubList(nullptr);
    TAccessory* part = add(*acc->SubAccessories, "PART-2", "Teil", 2);
    part->LangID = QStringLiteral("$T_PART");
    part->Width = 20;

    // A number that no part has leaves the item as it is and saves no original.
    acc->SetToSub(QStringLiteral("NONE"));
    EXPECT_EQ(acc->ArtNo, QStringLiteral("KIT"));
    EXPECT_EQ(acc->OriginalAcc, nullptr);
    // A matching part's ArtNo, LangID and Width replace the item's own, which SetToOriginal can
    // bring back. The sub-list is kept.
    acc->SetToSub(QStringLiteral("PART-2"));
    EXPECT_EQ(acc->ArtNo, QStringLiteral("PART-2"));
    EXPECT_EQ(acc->LangID, QStringLiteral("$T_PART"));
    EXPECT_DOUBLE_EQ(acc->Width, 20);
    ASSERT_TRUE(acc->SubAccessories); // the parts stay
    acc->SetToSub(QStringLiteral("PART-2")); // a second call keeps the first saved data
    // SetToOriginal restores KIT with its LangID, width 100 and count 1.
    acc->SetToOriginal();
    EXPECT_EQ(acc->ArtNo, QStringLiteral("KIT"));
    EXPECT_EQ(acc->LangID, QStringLiteral("$T_KIT"));
    EXPECT_DOUBLE_EQ(acc->Width, 100);
    EXPECT_DOUBLE_EQ(acc->Anzahl(), 1);
}

TEST(Accessory, ClearDataGivesTheClearedValuesAndKeepsAnEmptySubList)
{
    TAccessoryList list(nullptr);
    TAccessory* a = add(list, "X", "T", 3, 3);
    a->ArtType = atMot;
    a->max_Rabatt = 20;
    a->Rabattfaehig = false;
    a->PriceFact = 2;
    a->SetMyPrice(9);
    a->MustHave = a->Standard = a->Alternative = true;
    a->SubListType = sltSingle;
    a->CreateSubList(nullptr);
    add(*a->SubAccessories, "P", "t", 1);
    a->OriginalAcc = std::make_unique<TAccessory>();
    a->AddFileList.AddItem();
    // ClearData keeps Parent and a now empty sub-list. It sets ArtType atAcc, max_Rabatt 100,
    // Rabattfaehig true, PriceFact 1, price 0, the three flags off and SubListType sltList, and
    // drops OriginalAcc and the file entries.
    a->ClearData();
    EXPECT_EQ(a->Parent, &list);
    EXPECT_TRUE(a->ArtNo.isEmpty());
    EXPECT_EQ(a->ArtType, atAcc);
    EXPECT_DOUBLE_EQ(a->Anzahl(), 0);
    EXPECT_EQ(a->Std_Count, 0);
    EXPECT_DOUBLE_EQ(a->max_Rabatt, 100);
    EXPECT_TRUE(a->Rabattfaehig);
    EXPECT_DOUBLE_EQ(a->PriceFact, 1);
    EXPECT_DOUBLE_EQ(a->MyPrice(), 0);
    EXPECT_FALSE(a->MustHave || a->Standard || a->Alternative);
    EXPECT_EQ(a->SubListType, sltList);
    EXPECT_EQ(a->OriginalAcc, nullptr);
    EXPECT_EQ(a->AddFileList.Count(), 0);
    ASSERT_TRUE(a->SubAccessories);
    EXPECT_EQ(a->SubAccessories->Count(), 0);
}

} // namespace
