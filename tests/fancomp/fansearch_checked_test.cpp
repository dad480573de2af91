// The computed hits of the selection search: cleared state and copies.
#include "fancomp/FanSearchChecked.h"

#include <gtest/gtest.h>

namespace {

// A default-constructed fan already holds the cleared state, and ClearFan brings scalar fields,
// the owned operating-data record and the nominal data back to it after they were changed.
TEST(CheckedFan, ClearedState)
{
    TCheckedFan f;
    EXPECT_EQ(f.VarIndex, -1);
    EXPECT_EQ(f.Result, popNotReached);
    EXPECT_EQ(f.ERPState, 2);
    EXPECT_DOUBLE_EQ(f.MotData.eta, 1.0) << "a cleared motor record";
    // The three operating-data records are owned pointers that exist from construction on; the
    // dereferences below and ClearFan rely on that.
    ASSERT_TRUE(f.OPDaten && f.SOPDaten && f.rOPDaten);
    f.ArtNr = QStringLiteral("100012");
    f.VarIndex = 3;
    f.OPDaten->sVol = 1200;
    f.NominalData.U = QStringLiteral("400");
    f.ClearFan();
    EXPECT_TRUE(f.ArtNr.isEmpty());
    EXPECT_EQ(f.VarIndex, -1);
    EXPECT_DOUBLE_EQ(f.OPDaten->sVol, 0.0);
    EXPECT_TRUE(f.NominalData.U.isEmpty());
}

TEST(CheckedFan, CopiesEveryFieldButTheVariantIndex)
{
    TCheckedFans list;
    TCheckedFan* a = list.AddItem();
    a->ArtNr = QStringLiteral("100012");
    a->VarIndex = 2;
    a->Result = popInTolerance;
    a->ExFan = true;
    a->ERPState = 8;
    a->FanPrice = 1234.5;
    a->OPDaten->sVol = 1800;
    a->OPDaten->dp_Install = 12.5;
    a->MotData.Baugroesse = QStringLiteral("90L");
    TCheckedFans copy;
    copy.AddItem();
    // Assign replaces whatever the target held, so its stray item is gone and exactly one copy
    // remains.
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 1);
    const TCheckedFan* b = copy.GetItem(0);
    EXPECT_EQ(b->ArtNr, QStringLiteral("100012"));
    // Every field is copied except the variant index, which is reset to -1 rather than taking the
    // source's 2.
    EXPECT_EQ(b->VarIndex, -1);
    EXPECT_EQ(b->Result, popInTolerance);
    EXPECT_TRUE(b->ExFan);
    EXPECT_EQ(b->ERPState, 8);
    EXPECT_DOUBLE_EQ(b->FanPrice, 1234.5);
    EXPECT_DOUBLE_EQ(b->OPDaten->sVol, 1800.0);
    EXPECT_DOUBLE_EQ(b->OPDaten->dp_Install, 12.5);
    // The operating data are copied into a record of their own, not shared with the source fan.
    EXPECT_NE(b->OPDaten.get(), a->OPDaten.get());
    EXPECT_EQ(b->MotData.Baugroesse, QStringLiteral("90L"));
}

} // namespace
