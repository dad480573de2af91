// The catalogue tree loaded from the generated sample catalogue: structure and order, texts of
// the category rows, ErP states, release codes, gathered lists, exclusions and failures.
#include "fancomp/ListOfFans.h"
#include "sample_catalogue.h"
#include "samplegen/CataloguePlan.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

namespace {

using sampletest::CatalogueFolder;

void connect(TListOfFans& t, const CatalogueFolder& f)
{
    sampletest::connectReadOnly(t, f);
}

std::vector<int> numbers(const TCatList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GetItem(i)->FCategorie);
    return out;
}

QStringList fanKeys(const TCatListItem& serie)
{
    QStringList out;
    for (int i = 0; i < serie.FanList->Count(); ++i)
        out.append(serie.FanList->GetItem(i)->FvTyp);
    return out;
}

void forEachFan(TListOfFans& t, const std::function<void(const TFanListItem&)>& f)
{
    for (int m = 0; m < t.Count(); ++m)
        for (int s = 0; s < t.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = t.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r)
                for (int i = 0; i < sub->SubItems->GetItem(r)->FanList->Count(); ++i)
                    f(*sub->SubItems->GetItem(r)->FanList->GetItem(i));
        }
}

struct LoadedSample : ::testing::Test {
    static TListOfFans* tree;
    static void SetUpTestSuite()
    {
        tree = new TListOfFans;
        connect(*tree, sampletest::smallSample());
        ASSERT_TRUE(tree->LoadFanList()) << tree->LastError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }
};
TListOfFans* LoadedSample::tree = nullptr;

using CatalogueTree = LoadedSample;

TEST_F(CatalogueTree, MainSubAndSeriesNodes)
{
    // The small data set's families: 1.1 EC, 2.1 AC, 3.1 axial, 4.1 IEC motor, 4.2 belt drive,
    // 5.1 air curtain, 9.1/9.2/9.3 EC, IEC and AC fan grids.
    EXPECT_EQ(numbers(*tree->Liste), (std::vector<int> { 1, 2, 3, 4, 5, 9 }));
    EXPECT_EQ(numbers(*tree->FindItem(4)->SubItems), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(numbers(*tree->FindItem(9)->SubItems), (std::vector<int> { 1, 2, 3 }));
    // In 9.1 the EC grid (series 2) sorts before the retrofit grid (series 1): both have sort
    // position 1 and "FWE ..." comes before "FWR ..."; nodes keep the order of their first fan.
    EXPECT_EQ(numbers(*tree->FindItem(9)->FindItem(1)->SubItems), (std::vector<int> { 2, 1 }));

    const TCatListItem* rke = tree->FindSerie(1, 1, 1);
    ASSERT_NE(rke, nullptr);
    // Sort positions in the order the data set adds them: 250, 400, 310, 355, 450, 500.
    QStringList sizes;
    for (const QString& k : fanKeys(*rke))
        sizes.append(k.mid(4, 3));
    EXPECT_EQ(sizes,
        (QStringList { QStringLiteral("250"), QStringLiteral("400"), QStringLiteral("310"), QStringLiteral("355"),
            QStringLiteral("450"), QStringLiteral("500") }));
    EXPECT_EQ(rke->FanList->GetItem(0)->FParent, rke);
}

TEST_F(CatalogueTree, NodeTextsComeFromTheCategoryRows)
{
    const TCatListItem* main1 = tree->FindItem(1);
    EXPECT_EQ(main1->FCatText, QStringLiteral("$T_Cat_1"));
    EXPECT_TRUE(main1->FSeriesName.isEmpty());
    EXPECT_EQ(main1->FMainVoltage, QStringLiteral("230V"));
    const TCatListItem* rke = tree->FindSerie(1, 1, 1);
    EXPECT_EQ(rke->FCatText, QStringLiteral("$T_Cat_1.1.1"));
    EXPECT_EQ(rke->FSeriesName, QStringLiteral("EC-Radialventilatoren"));
    EXPECT_EQ(rke->FPicFile, QStringLiteral("cat_rke.png"));
    EXPECT_EQ(rke->FApps, QStringLiteral("1;2"));
    EXPECT_FALSE(rke->FShowBoxSize);

    const TCatListItem* grid = tree->FindItem(9);
    EXPECT_TRUE(grid->FShowBoxSize);
    EXPECT_TRUE(grid->FShowRail);
    EXPECT_TRUE(grid->FShowExtVent);
    EXPECT_EQ(grid->FApps, QStringLiteral("2;3"));
    EXPECT_EQ(tree->FindItem(4)->FAllowedIEC,
        QStringLiteral("%1;%2").arg(fs::samplegen::kMotorMakerJoined).arg(fs::samplegen::kMotorMakerPlain));
    EXPECT_TRUE(tree->FindItem(1)->FAllowedIEC.isEmpty());

    const TFanListItem* fan = tree->FindSerie(1, 1, 1)->FanList->GetItem(0);
    EXPECT_EQ(fan->FSerie, QStringLiteral("EC-Radialventilatoren"));
    EXPECT_EQ(fan->fPicFile, QStringLiteral("cat_rke.png"));
    EXPECT_EQ(fan->FMotortype, QStringLiteral("EC"));
    EXPECT_EQ(fan->FFrequency, QStringLiteral("50/60Hz"));
    EXPECT_EQ(fan->FCodes, QStringLiteral("TAR"));
}

// Every fan's ErP state is the ERP_Status of the nominal-data row its NomData names (letter case
// ignored, as the engine compares), read here with a join of the catalogue engine, or 2 without a row.
TEST_F(CatalogueTree, ErPStatesFollowTheNominalDataRows)
{
    const auto rows = sampletest::rows(sampletest::smallSample(),
        "SELECT t.vtyp, t.Frequenz, t.MotorID, n.ERP_Status FROM Typdaten t LEFT JOIN Nenndaten n "
        "ON t.NomData = n.Kennung",
        { QStringLiteral("vtyp"), QStringLiteral("Frequenz"), QStringLiteral("MotorID"),
            QStringLiteral("ERP_Status") });
    std::map<QString, QString> expected;
    for (const QStringList& r : rows) {
        const QString key = QStringLiteral("%1|%2|%3").arg(r[0], r[1], r[2]);
        expected[key] = r[3] == QStringLiteral("<null>") ? QStringLiteral("2") : r[3];
    }
    ASSERT_EQ(int(expected.size()), fs::samplegen::smallFanTypeCount());

    int fans = 0;
    bool sawMinus3 = false;
    forEachFan(*tree, [&](const TFanListItem& f) {
        ++fans;
        const QString key = QStringLiteral("%1|%2|%3").arg(f.FvTyp, f.FFrequency).arg(f.FMotorID);
        ASSERT_TRUE(expected.count(key)) << key.toStdString();
        EXPECT_EQ(QString::number(f.FERPState), expected[key]) << key.toStdString();
        sawMinus3 = sawMinus3 || f.FERPState == -3;
    });
    EXPECT_EQ(fans, fs::samplegen::smallFanTypeCount());
    EXPECT_TRUE(sawMinus3);
}

TEST_F(CatalogueTree, ReleaseCodesAndGatheredLists)
{
    EXPECT_EQ(tree->FindSerie(1, 1, 1)->FCodes, QStringLiteral("TAR DEM"));
    EXPECT_EQ(tree->FindItem(1)->FCodes, QStringLiteral("TAR DEM"));
    EXPECT_EQ(tree->FindItem(2)->FCodes, QStringLiteral("TAR"));
    EXPECT_TRUE(tree->FindItem(1)->CheckCodes(QStringLiteral("TAR")));

    // The AC fan at 50 Hz and 60 Hz: both frequencies in its series, sub and main category.
    const TCatListItem* rka = tree->FindSerie(2, 1, 1);
    EXPECT_EQ(DelimitedTextToList(rka->FFrequenz), (QStringList { QStringLiteral("50Hz"), QStringLiteral("60Hz") }));
    EXPECT_EQ(tree->FindItem(2)->FFrequenz, rka->FFrequenz);
    EXPECT_EQ(tree->FindItem(2)->FMotor, QStringLiteral("AC"));
    EXPECT_EQ(DelimitedTextToList(tree->FindItem(9)->FMotor),
        (QStringList { QStringLiteral("EC"), QStringLiteral("IEC"), QStringLiteral("AC") }));
    const QStringList phases = DelimitedTextToList(tree->FindItem(1)->FPhase);
    EXPECT_TRUE(phases.contains(QStringLiteral("1")) || phases.contains(QStringLiteral("3")));
    EXPECT_EQ(phases.size(), QSet<QString>(phases.begin(), phases.end()).size()) << "each value once";
}

TEST_F(CatalogueTree, FanGridsAndSearches)
{
    const TCatListItem* retrofit = tree->FindSerie(9, 1, 1);
    ASSERT_NE(retrofit, nullptr);
    const TFanListItem* fwr = retrofit->FanList->GetItem(0);
    EXPECT_TRUE(fwr->IsRetrofit());
    EXPECT_EQ(fwr->GridType(), fgtEC);
    // Space row of a 450 mm wall fan: struts 40, air space 1.6 · 450 = 720, 6 × 5 fans.
    EXPECT_DOUBLE_EQ(fwr->FStrut, 40.0);
    EXPECT_DOUBLE_EQ(fwr->FAirSpaceWidth, 720.0);
    EXPECT_EQ(fwr->FImpellerSize, 450);
    EXPECT_EQ(fwr->fmaxHorizontal, 6);
    EXPECT_EQ(fwr->fmaxVertical, 5);
    EXPECT_EQ(tree->FindSerie(9, 2, 1)->FanList->GetItem(0)->GridType(), fgtIEC);

    EXPECT_EQ(tree->FindFan(9, 1, 1, fwr->FvTyp, fwr->FFrequency, 0), fwr);
    EXPECT_EQ(tree->FindFan(9, 1, 1, fwr->FvTyp, QStringLiteral("60Hz"), 0), nullptr);
    EXPECT_EQ(tree->FindSerie(9, 1, 7), nullptr);
    EXPECT_EQ(tree->FindNearestItem(9, 1, 7), tree->FindItem(9)->FindItem(1));
    EXPECT_EQ(tree->FindNearestItem(9, 8, 1), tree->FindItem(9));
    EXPECT_EQ(tree->FindNearestItem(8, 1, 1), nullptr);
}

TEST_F(CatalogueTree, SelectionOfMainCategories)
{
    EXPECT_FALSE(tree->FindItem(3)->Selected()) << "a loaded node starts unselected";
    tree->SelectAll();
    EXPECT_EQ(tree->Index(), 0);
    EXPECT_TRUE(tree->FindSerie(4, 2, 1)->Selected());
    tree->FindItem(3)->SetSelected(false);
    tree->FindItem(9)->SetSelected(false);
    tree->Next();
    EXPECT_EQ(tree->GetUnselectedCats(), QStringLiteral("3;9"));
    EXPECT_EQ(tree->Index(), 1) << "the cursor is restored";
    tree->SelectAll();
    EXPECT_TRUE(tree->GetUnselectedCats().isEmpty());
}

// ---- changed copies of the catalogue ------------------------------------------------------------

TEST(CatalogueTreeCases, MissingRowsGiveEmptyTextsAndErPStateTwo)
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f,
        { "DELETE FROM Kategorien WHERE Cat_ID = \"1.1.1\"",
            "DELETE FROM Nenndaten WHERE Kennung IN (SELECT NomData FROM Typdaten WHERE vtyp LIKE \"RKE 400%\")" });
    TListOfFans t;
    connect(t, *f);
    ASSERT_TRUE(t.LoadFanList());
    const TCatListItem* rke = t.FindSerie(1, 1, 1);
    ASSERT_NE(rke, nullptr) << "a series without its category row is still built";
    EXPECT_TRUE(rke->FCatText.isEmpty());
    EXPECT_TRUE(rke->FSeriesName.isEmpty());
    ASSERT_EQ(rke->FanList->Count(), 6);
    EXPECT_TRUE(rke->FanList->GetItem(0)->FSerie.isEmpty());
    const TFanListItem* rke400 = rke->FanList->GetItem(1);
    EXPECT_TRUE(rke400->FvTyp.startsWith(QStringLiteral("RKE 400")));
    EXPECT_EQ(rke400->FERPState, 2);
}

// A fan type finds its nominal-data and space rows by keys compared without regard to letter case,
// beyond ASCII as well ("Ü" and "ü" are one letter).
TEST(CatalogueTreeCases, NominalAndSpaceRowsFoundWithoutRegardToCaseBeyondAscii)
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f,
        { "UPDATE Nenndaten SET Kennung = \"ND_LÜFTER Ä\", ERP_Status = 5 WHERE Kennung = \"ND_RKE 250-1EC_5060\"",
            "UPDATE Platzbedarf SET vTyp = \"rke 250-1ec ä\", MStrut = 12.5, BG_Laufrad = 280 "
            "WHERE vTyp = \"RKE 250-1EC\"",
            "UPDATE Typdaten SET NomData = \"nd_lüfter ä\", vtyp = \"RKE 250-1EC Ä\" WHERE vtyp = \"RKE 250-1EC\"" });
    TListOfFans t;
    connect(t, *f);
    ASSERT_TRUE(t.LoadFanList()) << t.LastError().toStdString();
    const TCatListItem* rke = t.FindSerie(1, 1, 1);
    ASSERT_NE(rke, nullptr);
    const TFanListItem* fan = rke->FindFan(QStringLiteral("RKE 250-1EC Ä"), QString(), 0);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->FERPState, 5);
    EXPECT_DOUBLE_EQ(fan->FStrut, 12.5);
    EXPECT_EQ(fan->FImpellerSize, 280);
}

// The tree reads only the columns it needs of "Typdaten" and "Nenndaten"; a catalogue that lacks
// some of them still loads, every missing value at its default (No, an empty text, ErP state 0 for a
// fan type with a nominal-data row) and every other value as in the full catalogue.
TEST(CatalogueTreeCases, MissingColumnsGiveDefaultsAndTheRestUnchanged)
{
    TListOfFans full;
    connect(full, sampletest::smallSample());
    ASSERT_TRUE(full.LoadFanList()) << full.LastError().toStdString();
    std::vector<const TFanListItem*> before;
    forEachFan(full, [&](const TFanListItem& fan) { before.push_back(&fan); });
    ASSERT_FALSE(before.empty());

    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f,
        { "ALTER TABLE Typdaten DROP COLUMN AMCA_Fan", "ALTER TABLE Typdaten DROP COLUMN SuchSpg",
            "ALTER TABLE Nenndaten DROP COLUMN ERP_Status" });
    TListOfFans t;
    connect(t, *f);
    ASSERT_TRUE(t.LoadFanList()) << t.LastError().toStdString();
    std::vector<const TFanListItem*> after;
    forEachFan(t, [&](const TFanListItem& fan) { after.push_back(&fan); });
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const TFanListItem& a = *after[i];
        const TFanListItem& b = *before[i];
        SCOPED_TRACE(b.FvTyp.toStdString());
        EXPECT_FALSE(a.FAmca);
        EXPECT_TRUE(a.FSearchVoltage.isEmpty());
        EXPECT_EQ(a.FERPState, b.FERPState == 2 ? 2 : 0);
        EXPECT_EQ(a.FvTyp, b.FvTyp);
        EXPECT_EQ(a.FFrequency, b.FFrequency);
        EXPECT_EQ(a.FMotorID, b.FMotorID);
        EXPECT_EQ(a.FDisplayTyp, b.FDisplayTyp);
        EXPECT_EQ(a.FMotortype, b.FMotortype);
        EXPECT_EQ(a.FVoltage, b.FVoltage);
        EXPECT_EQ(a.FCodes, b.FCodes);
        EXPECT_EQ(a.FDescription, b.FDescription);
        EXPECT_EQ(a.FBeltDrive, b.FBeltDrive);
        EXPECT_DOUBLE_EQ(a.fmaxAirflow, b.fmaxAirflow);
        EXPECT_DOUBLE_EQ(a.fmaxPressure, b.fmaxPressure);
    }
}

// Yes/No columns hold -1 (Yes) and 0 (No): "EX_Ventilator DESC" puts explosion-proof fans last,
// "archiviert" (ascending) puts archived fans first among equal sort positions.
TEST(CatalogueTreeCases, SortOrderOfYesNoColumns)
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f,
        { "UPDATE Typdaten SET SortPos = 1 WHERE MainKategorie = 1",
            "UPDATE Typdaten SET EX_Ventilator = -1 WHERE vtyp LIKE \"RKE 250%\"" });
    TListOfFans t;
    connect(t, *f);
    ASSERT_TRUE(t.LoadFanList());
    const QStringList keys = fanKeys(*t.FindSerie(1, 1, 1));
    ASSERT_EQ(keys.size(), 6);
    EXPECT_TRUE(keys.first().startsWith(QStringLiteral("RKE 355"))) << keys.join(u',').toStdString();
    EXPECT_TRUE(keys.last().startsWith(QStringLiteral("RKE 250"))) << keys.join(u',').toStdString();
}

TEST(CatalogueTreeCases, ReleaseCodesMergeAndListsKeepValuesWithBlanks)
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f,
        { "UPDATE Typdaten SET FreigabeCodes = \"TAR X\", Phase = \"1~ 230V\" "
          "WHERE MainKategorie = 2 AND Frequenz = \"50Hz\"",
            "UPDATE Typdaten SET FreigabeCodes = \"Y\", Phase = \"3~ 400V\" "
            "WHERE MainKategorie = 2 AND Frequenz = \"60Hz\"" });
    TListOfFans t;
    connect(t, *f);
    ASSERT_TRUE(t.LoadFanList());
    const TCatListItem* rka = t.FindSerie(2, 1, 1);
    EXPECT_EQ(rka->FCodes, QStringLiteral("TAR X Y"));
    EXPECT_EQ(t.FindItem(2)->FCodes, QStringLiteral("TAR X Y"));
    EXPECT_EQ(rka->FanList->GetItem(1)->FCodes, QStringLiteral("Y")) << "a fan keeps its own codes";
    EXPECT_EQ(DelimitedTextToList(rka->FPhase), (QStringList { QStringLiteral("1~ 230V"), QStringLiteral("3~ 400V") }));
    EXPECT_EQ(DelimitedTextToList(t.FindItem(2)->FPhase), DelimitedTextToList(rka->FPhase));
}

TEST(CatalogueTreeCases, ReleaseCodesMergeWithoutRegardToCaseKeepingTheFirstTextAsItStands)
{
    // The first row's codes stand as written (double blank included); a later code is added once,
    // whatever its letter case, in the order the rows come.
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f,
        { "UPDATE Typdaten SET FreigabeCodes = \"tar  X\" WHERE MainKategorie = 2 AND Frequenz = \"50Hz\"",
            "UPDATE Typdaten SET FreigabeCodes = \"TAR x Z z\" WHERE MainKategorie = 2 AND Frequenz = \"60Hz\"" });
    TListOfFans t;
    connect(t, *f);
    ASSERT_TRUE(t.LoadFanList());
    const TCatListItem* rka = t.FindSerie(2, 1, 1);
    ASSERT_NE(rka, nullptr);
    EXPECT_EQ(rka->FCodes, QStringLiteral("tar  X Z"));
    EXPECT_EQ(t.FindItem(2)->FindItem(1)->FCodes, QStringLiteral("tar  X Z"));
    EXPECT_EQ(t.FindItem(2)->FCodes, QStringLiteral("tar  X Z"));
    EXPECT_EQ(t.FindItem(1)->FCodes, QStringLiteral("TAR DEM")) << "another main category keeps its own codes";
}

TEST(CatalogueTreeCases, Exclusions)
{
    const struct {
        const char* excluded;
        std::vector<int> mains;
        std::vector<int> subsOf9;
        std::vector<int> seriesOf91;
    } cases[] = {
        { "2", { 1, 3, 4, 5, 9 }, { 1, 2, 3 }, { 2, 1 } },
        { "9.1", { 1, 2, 3, 4, 5, 9 }, { 2, 3 }, {} },
        { "9.1.1", { 1, 2, 3, 4, 5, 9 }, { 1, 2, 3 }, { 2 } },
        { "9.1.2;3;5.0", { 1, 2, 4, 9 }, { 1, 2, 3 }, { 1 } },
    };
    TListOfFans t;
    connect(t, sampletest::smallSample());
    for (const auto& c : cases) {
        t.ExcludedCats = QString::fromUtf8(c.excluded);
        ASSERT_TRUE(t.LoadFanList()) << c.excluded;
        EXPECT_EQ(numbers(*t.Liste), c.mains) << c.excluded;
        const TCatListItem* grid = t.FindItem(9);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(numbers(*grid->SubItems), c.subsOf9) << c.excluded;
        const TCatListItem* sub = grid->FindItem(1);
        EXPECT_EQ(sub ? numbers(*sub->SubItems) : std::vector<int> {}, c.seriesOf91) << c.excluded;
    }
    // Excluding a series of 9.2 (the IEC grid, series 1) leaves the series 1 of 9.1 and 9.3.
    t.ExcludedCats = QStringLiteral("9.2.1");
    ASSERT_TRUE(t.LoadFanList());
    EXPECT_NE(t.FindSerie(9, 1, 1), nullptr);
    EXPECT_NE(t.FindSerie(9, 3, 1), nullptr);
    EXPECT_EQ(t.FindItem(9)->FindItem(2), nullptr);

    t.ExcludedCats = QStringLiteral("9;1) OR (1=1");
    EXPECT_FALSE(t.LoadFanList());
    EXPECT_EQ(t.Count(), 0);
    EXPECT_TRUE(t.LastError().contains(QStringLiteral("1) OR (1=1")));
}

/// The tree as text: a line per node (its numbers, texts, merged codes and gathered lists) and a line
/// per fan (what its row gives and what it takes from the lookup tables), in tree order.
std::string treeText(const TListOfFans& t)
{
    QStringList out;
    const auto node = [&out](const TCatListItem& n, const QString& path) {
        out.append(QStringLiteral("%1 [%2] codes [%3] freq [%4] motor [%5] phase [%6] pic [%7] serie [%8]")
                       .arg(path, n.FCatText, n.FCodes, n.FFrequenz, n.FMotor, n.FPhase, n.FPicFile, n.FSeriesName));
    };
    for (int m = 0; m < t.Count(); ++m) {
        const TCatListItem* main = t.GetItem(m);
        node(*main, QString::number(main->FCategorie));
        for (int s = 0; s < main->SubItems->Count(); ++s) {
            const TCatListItem* sub = main->SubItems->GetItem(s);
            node(*sub, QStringLiteral("%1.%2").arg(main->FCategorie).arg(sub->FCategorie));
            for (int r = 0; r < sub->SubItems->Count(); ++r) {
                const TCatListItem* serie = sub->SubItems->GetItem(r);
                node(*serie, QStringLiteral("%1.%2.%3").arg(main->FCategorie).arg(sub->FCategorie).arg(serie->FCategorie));
                for (int i = 0; i < serie->FanList->Count(); ++i) {
                    const TFanListItem& f = *serie->FanList->GetItem(i);
                    out.append(QStringLiteral("  %1|%2|%3 %4 short [%5] codes [%6] erp %7 space %8 %9")
                                   .arg(f.FvTyp, f.FFrequency)
                                   .arg(f.FMotorID)
                                   .arg(f.FDisplayTyp, f.FShortDescription, f.FCodes)
                                   .arg(f.FERPState)
                                   .arg(f.FStrut)
                                   .arg(f.FImpellerSize)
                        + QStringLiteral(" %1 %2 %3 grid %4x%5 serie [%6] %7")
                              .arg(f.FmechanicalWidth)
                              .arg(f.FAirSpaceLength)
                              .arg(f.FOffsetHeight)
                              .arg(f.fmaxHorizontal)
                              .arg(f.fmaxVertical)
                              .arg(f.FSerie)
                              .arg(f.fmaxAirflow));
                }
            }
        }
    }
    return out.join(u'\n').toStdString();
}

// Connections beside the tree's own read the lookup tables and some main categories of fan types.
// The tree is the one its own connection gives reading everything in turn, also when the other
// connections would open another catalogue (settings changed while the tree's connection stays
// open on the first) or none at all: the tree's own connection then reads everything.
TEST(CatalogueTreeCases, ReadingAsideGivesTheTreeOfTheTreesOwnConnection)
{
    auto f = sampletest::copyOfSmallSample();
    // A copy unlike the sample in its fan types and lookup rows, with enough fan types (17 doubled
    // eight times) that the connections beside have main categories left to read once they are open.
    sampletest::execute(*f,
        { "UPDATE Nenndaten SET ERP_Status = 7", "UPDATE Platzbedarf SET MStrut = 33.5, maxHorizontal = 4",
            "UPDATE Typdaten SET KurzBeschreibung = 'Kopie ' || vtyp, FreigabeCodes = FreigabeCodes || ' K9'",
            "INSERT INTO Typdaten SELECT * FROM Typdaten", "INSERT INTO Typdaten SELECT * FROM Typdaten",
            "INSERT INTO Typdaten SELECT * FROM Typdaten", "INSERT INTO Typdaten SELECT * FROM Typdaten",
            "INSERT INTO Typdaten SELECT * FROM Typdaten", "INSERT INTO Typdaten SELECT * FROM Typdaten",
            "INSERT INTO Typdaten SELECT * FROM Typdaten", "INSERT INTO Typdaten SELECT * FROM Typdaten" });
    TListOfFans inTurn;
    connect(inTurn, *f);
    inTurn.ReadAside = false;
    ASSERT_TRUE(inTurn.LoadFanList()) << inTurn.LastError().toStdString();
    EXPECT_EQ(inTurn.MainsReadAside(), 0);
    const std::string expected = treeText(inTurn);
    const QString text = QString::fromStdString(expected);
    ASSERT_TRUE(text.contains(QStringLiteral("short [Kopie "))) << "the changed fan rows are read";
    ASSERT_TRUE(text.contains(QStringLiteral("erp 7 space 33.5"))) << "the changed lookup rows are read";
    ASSERT_TRUE(text.contains(QStringLiteral(" K9]"))) << "the changed codes are merged";
    ASSERT_GE(inTurn.Count(), 2);

    TListOfFans aside;
    connect(aside, *f);
    ASSERT_TRUE(aside.ReadAside);
    // Which main categories a connection beside reads depends on when it is open; some load reads
    // at least one there, and every load gives the same tree.
    int readAside = 0;
    for (int load = 0; load < 20 && readAside == 0; ++load) {
        ASSERT_TRUE(aside.LoadFanList()) << aside.LastError().toStdString();
        ASSERT_EQ(treeText(aside), expected) << "load " << load;
        readAside = aside.MainsReadAside();
    }
    // A single processor gets no connection beside the tree's.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(readAside, 0) << "no main category was read beside the tree's connection";
    }

    // Settings now name the unchanged sample, then a folder without a catalogue; the tree's
    // connection stays open on the changed copy, and nothing is read beside it.
    for (const QString& source : { sampletest::smallSample().source(), f->dir.path() + QStringLiteral("/missing/") }) {
        SCOPED_TRACE(source.toStdString());
        aside.SetSource(source);
        ASSERT_TRUE(aside.LoadFanList()) << aside.LastError().toStdString();
        EXPECT_EQ(treeText(aside), expected);
        EXPECT_EQ(aside.MainsReadAside(), 0);
    }
}

TEST(CatalogueTreeCases, ConnectionFailureGivesAnEmptyTree)
{
    TListOfFans t;
    connect(t, sampletest::smallSample());
    ASSERT_TRUE(t.LoadFanList());
    t.SetSource(sampletest::smallSample().dir.path() + QStringLiteral("/missing/"));
    t.DBCom->StopConn(dcsNew);
    EXPECT_FALSE(t.LoadFanList());
    EXPECT_EQ(t.Count(), 0);
    EXPECT_FALSE(t.LastError().isEmpty());
    EXPECT_FALSE(t.LastError().contains(sampletest::samplePassword())) << "never the password";
}

} // namespace
