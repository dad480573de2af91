// Catalogue tree nodes and fan entries without a catalogue: release codes, gathered comma lists,
// fan-grid tests, recursion over the tree and copies.
#include "fancomp/ListOfFans.h"

#include <gtest/gtest.h>

namespace {

TEST(ReleaseCodes, MergeAndCheck)
{
    // Codes are blank-separated. Each added code not already present in any letter case is
    // appended once, and the existing text stays as written. For example, "TAR" + "X tar Y" drops
    // "tar" and gives "TAR X Y".
    const struct {
        const char* existing;
        const char* added;
        const char* expected;
    } merges[] = {
        { "TAR X", "Y", "TAR X Y" },
        { "", "TAR", "TAR" },
        { "TAR X", "", "TAR X" },
        { "TAR X", "TAR X", "TAR X" },
        { "TAR X", "tar x", "TAR X" }, // compared ignoring case
        { "TAR", "X tar Y", "TAR X Y" },
        { "TAR", "Y Y", "TAR Y" },
    };
    for (const auto& m : merges)
        EXPECT_EQ(
            MergeReleaseCodes(QString::fromUtf8(m.existing), QString::fromUtf8(m.added)), QString::fromUtf8(m.expected))
            << m.existing << " + " << m.added;

    // CheckCodes is true when any blank-separated code in the argument equals one in FCodes. It is
    // false when the argument or FCodes is empty.
    TFanListItem fan(nullptr);
    fan.FCodes = QStringLiteral("TAR X");
    EXPECT_TRUE(fan.CheckCodes(QStringLiteral("TAR")));
    EXPECT_TRUE(fan.CheckCodes(QStringLiteral("Q X")));
    EXPECT_FALSE(fan.CheckCodes(QStringLiteral("tar"))) << "release codes compare exactly";
    EXPECT_FALSE(fan.CheckCodes(QString()));
    fan.FCodes.clear();
    EXPECT_FALSE(fan.CheckCodes(QStringLiteral("TAR")));
    EXPECT_FALSE(fan.CheckCodes(QString()));

    // The double blank in the node's codes does not hide "TAR", and an argument of one blank has
    // no code to match.
    TCatListItem node(nullptr);
    node.FCodes = QStringLiteral("A  TAR");
    EXPECT_TRUE(node.CheckCodes(QStringLiteral("TAR")));
    EXPECT_FALSE(node.CheckCodes(QStringLiteral(" ")));
}

TEST(CommaText, RoundTripsValuesWithBlanksCommasAndQuotes)
{
    const QStringList values = { QStringLiteral("50"), QStringLiteral("1~ 230V"), QStringLiteral("a,b"),
        QStringLiteral("say \"hi\""), QStringLiteral("EC") };
    // Items holding a blank, comma or quote are quoted, and inner quotes are doubled. Plain items
    // stay bare, which lets DelimitedTextToList give back the same list.
    const QString text = ListToDelimitedText(values);
    EXPECT_EQ(text, QStringLiteral("50,\"1~ 230V\",\"a,b\",\"say \"\"hi\"\"\",EC"));
    EXPECT_EQ(DelimitedTextToList(text), values);
    // Blanks separate unquoted items as commas do.
    EXPECT_EQ(DelimitedTextToList(QStringLiteral("50 60, EC")),
        (QStringList { QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("EC") }));
    EXPECT_TRUE(DelimitedTextToList(QString()).isEmpty());
}

TEST(FanListItem, GridTypeAndRetrofit)
{
    // Only main category 9 has grid types: sub 1 is EC, 2 is IEC, 3 is AC, and any other sub or
    // main is none. Retrofit means main 9 with series 1.
    TFanListItem f(nullptr);
    const struct {
        int main, sub;
        TFanGridType expected;
    } cases[] = { { 9, 1, fgtEC }, { 9, 2, fgtIEC }, { 9, 3, fgtAC }, { 9, 4, fgtNone }, { 8, 1, fgtNone } };
    for (const auto& c : cases) {
        f.FMainCat = c.main;
        f.FSubCat = c.sub;
        EXPECT_EQ(f.GridType(), c.expected) << c.main << "." << c.sub;
    }
    f.FMainCat = 9;
    f.FSerieID = 1;
    EXPECT_TRUE(f.IsRetrofit());
    f.FSerieID = 2;
    EXPECT_FALSE(f.IsRetrofit());
}

TEST(FanListItem, CheckMotor)
{
    // A fan without a motor ID passes any motor. With an ID, it fails only for the type "IEC" and
    // another ID. Because that type compares exactly, "iec" passes.
    TFanListItem f(nullptr);
    EXPECT_TRUE(f.CheckMotor(5)) << "no motor ID";
    f.FMotorID = 3;
    f.FMotortype = QStringLiteral("EC");
    EXPECT_TRUE(f.CheckMotor(5));
    f.FMotortype = QStringLiteral("IEC");
    EXPECT_FALSE(f.CheckMotor(5));
    EXPECT_TRUE(f.CheckMotor(3));
    f.FMotortype = QStringLiteral("iec");
    EXPECT_TRUE(f.CheckMotor(5)) << "the motor type compares exactly";
}

TEST(FanListItem, GridPressureFactor)
{
    TFanListItem f(nullptr);
    f.FImpellerSize = 500;
    f.fmaxVertical = 2;
    f.fmaxHorizontal = 2;
    // The preset 7 shows that a failing call overwrites the factor with 0 rather than leaving it.
    f.fFactK4dpI = 7;

    // Box 1300 × 1300: gap = ((1300 - 1000) / 4 + (1300 - 1000) / 4) / 2 = 75 < 0.2 · 500.
    EXPECT_FALSE(f.CalcFactK4dpI(1300, 1300));
    EXPECT_DOUBLE_EQ(f.fFactK4dpI, 0.0);

    // Box 1400 × 1400: gap 100 = 0.2 D, x = 0.2:
    // k = -6.8·0.008 + 16.9·0.04 - 13.9·0.2 + 3.82 = -0.0544 + 0.676 - 2.78 + 3.82 = 1.6616.
    EXPECT_TRUE(f.CalcFactK4dpI(1400, 1400));
    EXPECT_NEAR(f.fFactK4dpI, 1.6616, 1e-12);

    // Box 2000 × 1600: gap = (250 + 150) / 2 = 200, x = 0.4:
    // k = -0.4352 + 2.704 - 5.56 + 3.82 = 0.5288.
    EXPECT_TRUE(f.CalcFactK4dpI(2000, 1600));
    EXPECT_NEAR(f.fFactK4dpI, 0.5288, 1e-12);

    // x = 1 gives k = -6.8 + 16.9 - 13.9 + 3.82 = 0.02, below the floor of 0.1.
    EXPECT_TRUE(f.CalcFactK4dpI(3000, 3000)); // gap 500
    EXPECT_DOUBLE_EQ(f.fFactK4dpI, 0.1);

    // With no horizontal count the horizontal gap would divide by zero, so the call returns false
    // and sets the factor to 0.
    f.fmaxHorizontal = 0;
    EXPECT_FALSE(f.CalcFactK4dpI(3000, 3000)) << "no horizontal count: no factor, never inf";
    EXPECT_DOUBLE_EQ(f.fFactK4dpI, 0.0);
}

TEST(FanListItem, ClearDataAndAssign)
{
    TCatListItem series(nullptr);
    TFanListItem* f = series.FanList->AddItem(&series);
    f->FvTyp = QStringLiteral("AX 450");
    f->FERPState = 3;
    f->fmaxCount = 6;
    f->fmaxHorizontal = 4;
    f->FStrut = 20;
    // ClearData empties texts, sets ErP state to -1, both grid counts to 1 and the strut to 0. It
    // leaves fmaxCount and the parent as they were.
    f->ClearData();
    EXPECT_TRUE(f->FvTyp.isEmpty());
    EXPECT_EQ(f->FERPState, -1);
    EXPECT_EQ(f->fmaxHorizontal, 1);
    EXPECT_EQ(f->fmaxVertical, 1);
    EXPECT_EQ(f->fmaxCount, 6) << "the count is kept";
    EXPECT_DOUBLE_EQ(f->FStrut, 0.0);
    EXPECT_EQ(f->FParent, &series);

    f->FvTyp = QStringLiteral("AX 450");
    f->FFrequency = QStringLiteral("50");
    f->FMotorID = 4;
    TFanListItem copy(nullptr);
    copy.Assign(*f);
    EXPECT_EQ(copy.FvTyp, QStringLiteral("AX 450"));
    EXPECT_EQ(copy.FParent, nullptr) << "the parent is not copied";

    // FindFan matches type and motor ID exactly, and an empty frequency matches any frequency.
    // Motor ID 0 does not match a fan with ID 4.
    EXPECT_EQ(series.FindFan(QStringLiteral("AX 450"), QStringLiteral("50"), 4), f);
    EXPECT_EQ(series.FindFan(QStringLiteral("AX 450"), QString(), 4), f) << "any frequency";
    EXPECT_EQ(series.FindFan(QStringLiteral("AX 450"), QStringLiteral("60"), 4), nullptr);
    EXPECT_EQ(series.FindFan(QStringLiteral("AX 450"), QStringLiteral("50"), 0), nullptr);
}

/// main 1 -> sub 2 -> series 3 with the given fans (archived flag, ErP state).
struct SmallTree {
    TCatListItem main { nullptr };
    TCatListItem* sub;
    TCatListItem* series;
    SmallTree()
    {
        main.FCategorie = 1;
        sub = main.SubItems->AddItem(&main);
        sub->FCategorie = 2;
        series = sub->SubItems->AddItem(sub);
        series->FCategorie = 3;
    }
    TFanListItem* addFan(bool archived, int erp)
    {
        TFanListItem* f = series->FanList->AddItem(series);
        f->FArchiv = archived;
        f->FERPState = erp;
        return f;
    }
};

TEST(CatListItem, RecursiveTestsOverTheFans)
{
    SmallTree t;
    // A node without fans counts as holding only archived fans and no ErP-ready fans. These tests
    // look through the subtree down to the series' fans.
    EXPECT_TRUE(t.main.HasOnlyarchivFans()) << "a node without fans holds only archived fans";
    EXPECT_FALSE(t.main.HasErPReadyFans());

    t.addFan(true, 2);
    EXPECT_TRUE(t.main.HasOnlyArchives());
    // ErP state 2 means no ErP data, so it counts neither as an ErP fan nor as ErP-ready. State 1
    // counts as ready.
    EXPECT_FALSE(t.main.HasErPFans()) << "state 2: no ErP data";
    TFanListItem* f = t.addFan(false, 2);
    EXPECT_FALSE(t.main.HasOnlyarchivFans());
    f->FERPState = 1;
    EXPECT_TRUE(t.main.HasErPReadyFans());
    EXPECT_FALSE(t.main.HasExFans());
    f->FEx = true;
    f->FAmca = true;
    EXPECT_TRUE(t.sub->HasExFans());
    EXPECT_TRUE(t.main.HasAmcas());

    // CheckErPState: a fan with state 0 or at least minState passes, also from below.
    EXPECT_TRUE(t.main.CheckErPState(1));
    EXPECT_FALSE(t.main.CheckErPState(3));
    f->FERPState = 0;
    EXPECT_TRUE(t.main.CheckErPState(3));
}

TEST(CatListItem, FlagsRecurseAndClearDataSelects)
{
    SmallTree t;
    EXPECT_FALSE(t.series->Selected()) << "a new node is not selected";
    // SetSelected and SetAllowed go down to all descendants and never up. Clearing allowed on the
    // sub leaves main allowed.
    t.main.SetSelected(true);
    EXPECT_TRUE(t.series->Selected());
    t.main.SetAllowed(true);
    EXPECT_TRUE(t.sub->Allowed());
    t.sub->SetAllowed(false);
    EXPECT_TRUE(t.main.Allowed());
    EXPECT_FALSE(t.series->Allowed());

    // FindItem looks only at direct children, so series 3 under sub 2 is not found from main.
    EXPECT_EQ(t.main.FindItem(2), t.sub);
    EXPECT_EQ(t.main.FindItem(3), nullptr);

    t.sub->FSeriesName = QStringLiteral("kept");
    t.sub->FCatText = QStringLiteral("text");
    t.sub->SetSelected(false);
    // ClearData selects the node, disallows it, empties texts and drops its children. FSeriesName
    // is kept.
    t.sub->ClearData();
    EXPECT_TRUE(t.sub->FSelected);
    EXPECT_FALSE(t.sub->FAllowed);
    EXPECT_TRUE(t.sub->FCatText.isEmpty());
    EXPECT_EQ(t.sub->FSeriesName, QStringLiteral("kept"));
    EXPECT_EQ(t.sub->SubItems->Count(), 0);
}

TEST(CatListItem, AssignCopiesDataOrTheWholeSubtree)
{
    SmallTree t;
    t.main.FCatText = QStringLiteral("Axial");
    t.series->FSeriesName = QStringLiteral("AX");
    TFanListItem* f = t.addFan(false, 1);
    f->FvTyp = QStringLiteral("AX 450");

    TCatListItem dataOnly(nullptr);
    // cmOnlyData copies the node's own fields only. cmAll copies the whole subtree, including
    // fans, as new objects whose FParent points into the copy.
    dataOnly.Assign(t.main, cmOnlyData);
    EXPECT_EQ(dataOnly.FCatText, QStringLiteral("Axial"));
    EXPECT_EQ(dataOnly.SubItems->Count(), 0);

    TCatListItem all(nullptr);
    all.Assign(t.main, cmAll);
    ASSERT_EQ(all.SubItems->Count(), 1);
    TCatListItem* sub = all.SubItems->GetItem(0);
    EXPECT_EQ(sub->FParent, &all);
    ASSERT_EQ(sub->SubItems->Count(), 1);
    TCatListItem* series = sub->SubItems->GetItem(0);
    EXPECT_EQ(series->FSeriesName, QStringLiteral("AX"));
    ASSERT_EQ(series->FanList->Count(), 1);
    EXPECT_EQ(series->FanList->GetItem(0)->FParent, series);
    EXPECT_EQ(series->FanList->GetItem(0)->FvTyp, QStringLiteral("AX 450"));
    EXPECT_NE(series->FanList->GetItem(0), f) << "a copy, not the same fan";
}

} // namespace
