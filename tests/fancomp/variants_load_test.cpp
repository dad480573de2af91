// Loading the variant list of a fan type from the sample catalogue: release codes, the row
// mapping with PREFIX, linked drawings and dimensions, the motor join, the belt-drive motor
// choice and the fan-count expansion of fan grids.
#include "fancomp/KesvanUnits.h"
#include "fancomp/KesvanVariants.h"
#include "variant_context.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

QStringList articles(const TVarianten& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.GetItem(i)->ArtNr);
    return out;
}

TEST(VariantLoad, ReleaseCodesChooseTheVariants)
{
    // RKE 400-3EC: positions 1 and 2 released for TAR, position 3 for DEM only.
    auto s = samplehold::variantSetup("RKE 400-3EC", "50/60Hz");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(articles(list), (QStringList { QStringLiteral("100003"), QStringLiteral("100004") }));
    EXPECT_EQ(list.Index, 1); // AddItem moves the cursor

    s->ctx.ActiveCode = QStringLiteral("TAR DEM");
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(list.Count(), 3);
    s->ctx.ActiveCode.clear(); // no release clause at all
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(list.Count(), 3);
    s->ctx.ActiveCode = QStringLiteral("DEM");
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(articles(list), QStringList { QStringLiteral("100005") });

    s->ctx.ActiveCode = QStringLiteral("TAR%\" OR \"\"=\"");
    EXPECT_FALSE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(list.Count(), 0);
}

TEST(VariantLoad, CatalogueWithoutReleaseColumnLoadsUnfiltered)
{
    auto copy = samplehold::changedCopy({ "ALTER TABLE Varianten DROP COLUMN Var_FreigabeCodes" });
    auto s = samplehold::variantSetup(*copy, "RKE 400-3EC", "50/60Hz");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(list.Count(), 3);
}

TEST(VariantLoad, RowMappingLinkedDrawingAndFiles)
{
    auto s = samplehold::variantSetup("RKE 400-3EC", "50/60Hz");
    TVarianten list(nullptr);
    list.SetDrawingPath(QStringLiteral("/data/Drawing/"));
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    ASSERT_EQ(list.Count(), 2);

    const TVariante& v = *list.GetItem(0);
    EXPECT_TRUE(v.unloaded);
    EXPECT_EQ(v.Position, 1);
    EXPECT_EQ(v.FanCount, 1);
    EXPECT_EQ(v.KdArtNr, QStringLiteral("K-100003"));
    EXPECT_EQ(v.maxOrderCount, 20);
    EXPECT_DOUBLE_EQ(v.Preis, 0.0); // no price column
    EXPECT_EQ(v.LangID, QStringLiteral("$T_Var_RKE"));
    EXPECT_EQ(v.Bezeichnung, QStringLiteral("RKE 400-3EC"));
    EXPECT_EQ(v.DrawingFile, QStringLiteral("MB_RKE400-3EC"));
    EXPECT_EQ(v.StepFile, QStringLiteral("RKE400-3EC.stp"));
    EXPECT_EQ(v.SchaltBild, QStringLiteral("SB-EC3.png"));
    EXPECT_EQ(v.AccBasic, QStringLiteral("zb_rke_400"));
    EXPECT_EQ(v.AccAdd, QStringLiteral("ZA_EC"));
    EXPECT_TRUE(v.VentID.isEmpty());
    EXPECT_DOUBLE_EQ(v.FanWeightDB, 20.0);
    EXPECT_DOUBLE_EQ(v.FanWeight, 20.0);
    // 0.6, 1.3 and 1.3 × 400 mm
    EXPECT_DOUBLE_EQ(v.Laenge, 240.0);
    EXPECT_DOUBLE_EQ(v.Breite, 520.0);
    EXPECT_DOUBLE_EQ(v.Hoehe, 520.0);
    ASSERT_EQ(v.AddFiles.Count(), 1); // "AFV_RKE"
    EXPECT_EQ(v.AddFiles.GetItem(0)->FileName, QStringLiteral("BA_RKE.pdf"));
    EXPECT_EQ(v.AddFiles.GetItem(0)->Title, QStringLiteral("$T_File_Anleitung"));
    EXPECT_TRUE(v.DrawDatas.List.empty()); // read at the first selection

    // The second variant takes its drawing from the linked first row, with its texts.
    const TVariante& linked = *list.GetItem(1);
    EXPECT_TRUE(linked.AddFiles.Count() == 0);
    EXPECT_EQ(linked.DrawingFile, QStringLiteral("MB_RKE400-3EC"));
    EXPECT_EQ(linked.DrawDatas.DrawingID, QStringLiteral("MB_RKE400-3EC"));
    EXPECT_EQ(linked.DrawDatas.Picture, QStringLiteral("/data/Drawing/MB_RKE400-3EC.emf"));
    ASSERT_EQ(linked.DrawDatas.List.size(), 4u);
    EXPECT_EQ(linked.DrawDatas.List[2].Content, QStringLiteral("240 mm"));
    EXPECT_EQ(linked.DrawDatas.List[2].Orientation, 90);
    EXPECT_EQ(linked.DrawDatas.List[3].FontSize, 10);
    EXPECT_EQ(linked.DrawDatas.List[3].PositionY, 360);

    // Inch geometry: the dimensions in inch to 3 significant digits.
    s->ctx.GeoSystem = gsinch;
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Laenge, 9.45); // 240 / 25.4 = 9.449
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Breite, 20.5); // 520 / 25.4 = 20.47

    // With loVariants no linked drawing is read.
    s->ctx.LoadOptions = loVariants;
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(list.GetItem(1)->DrawingFile, QStringLiteral("MB_RKE400-3EC"));
    EXPECT_TRUE(list.GetItem(1)->DrawDatas.List.empty());
}

TEST(VariantLoad, NoidAndMissingArticle)
{
    auto rke = samplehold::variantSetup("RKE 250-1EC", "50/60Hz");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(rke->ctx));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->LangID, QStringLiteral("$T_Var_RKE"));
    EXPECT_TRUE(list.GetItem(1)->LangID.isEmpty()); // "noid"

    // The fan grid's second variant has no article number of its own.
    auto fwe = samplehold::variantSetup("FWE 450-3EC", "50/60Hz");
    ASSERT_TRUE(list.LoadFromDB(fwe->ctx));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.GetItem(1)->ArtNr.isEmpty());
    EXPECT_EQ(list.GetItem(1)->maxOrderCount, 3);
    EXPECT_TRUE(list.GetItem(1)->KdArtNr.isEmpty());
    EXPECT_EQ(list.GetItem(1)->VentID, QStringLiteral("VL2_FWE450-3EC"));
}

TEST(VariantLoad, PrefixReplacedInFileNamesAndKeysOnlyInExactCase)
{
    auto copy
        = samplehold::changedCopy({ "UPDATE Varianten SET Ventilatoren='prefix_V PREFIX_V', DXFFile='PREFIX.dxf', "
                                    "AccID_Add='PREFIX' WHERE vtyp='RKR 500'" });
    auto s = samplehold::variantSetup(*copy, "RKR 500", "50Hz", 12, "IEC");
    s->ctx.Riementrieb = true;
    s->ctx.BDSpeed = -1; // a negative belt-drive setting: only the first row
    s->ctx.BDPower = 1.0;
    s->ctx.DataPrefix = QStringLiteral("LG90");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    ASSERT_EQ(list.Count(), 1);
    const TVariante& v = *list.GetItem(0);
    EXPECT_EQ(v.DrawingFile, QStringLiteral("LG90_MB_RKR500.png"));
    EXPECT_EQ(v.AccBasic, QStringLiteral("LG90_RKR_500"));
    EXPECT_EQ(v.AccAdd, QStringLiteral("LG90"));
    EXPECT_EQ(v.VentID, QStringLiteral("prefix_V LG90_V"));
    EXPECT_EQ(v.DXFFile, QStringLiteral("PREFIX.dxf"));

    // Without belt-drive speed or power a belt-drive fan type has no variants.
    for (const auto& [speed, power] : { std::pair { 0.0, 1.0 }, std::pair { 1300.0, 0.0 } }) {
        s->ctx.BDSpeed = speed;
        s->ctx.BDPower = power;
        ASSERT_TRUE(list.LoadFromDB(s->ctx));
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(VariantLoad, JoinedMotorsWithTheirData)
{
    // RKN 400 (maker 12, joined with MOTOR): motors 0.37 kW 4-pole, 3.0 kW 2-pole, 0.25 kW 6-pole,
    // read in descending power.
    auto copy = samplehold::changedCopy({ "UPDATE Artikel SET max_Rabatt=120 WHERE Artikelnummer='M12-100L-2P-3'" });
    auto s = samplehold::variantSetup(*copy, "RKN 400", "50Hz", 12, "IEC");
    s->ctx.PowerSystem = puKW;
    s->ctx.GlobaleND.ControlTyp = ctVoltage;
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(
        articles(list), (QStringList { QStringLiteral("100013"), QStringLiteral("100012"), QStringLiteral("100014") }));

    const TVariante& v = *list.GetItem(0);
    const TMotorDaten& m = v.fMotordaten;
    EXPECT_EQ(m.ArtNr, QStringLiteral("M12-100L-2P-3"));
    EXPECT_EQ(m.Baugroesse, QStringLiteral("100L"));
    EXPECT_EQ(m.Bauform, QStringLiteral("B3"));
    EXPECT_EQ(m.ID, 12);
    EXPECT_EQ(m.Polzahl, QStringLiteral("2"));
    EXPECT_EQ(m.U, QStringLiteral("230/400"));
    EXPECT_DOUBLE_EQ(m.f, 50.0);
    EXPECT_DOUBLE_EQ(m.PNenn, 3.0);
    EXPECT_DOUBLE_EQ(m.INenn, 5.86);
    EXPECT_DOUBLE_EQ(m.NNenn, 2894.0);
    EXPECT_DOUBLE_EQ(m.Gewicht, 23.0);
    EXPECT_EQ(m.Hersteller, QStringLiteral("Motorenwerk A"));
    EXPECT_EQ(m.IP, QStringLiteral("IP55"));
    EXPECT_DOUBLE_EQ(m.maxF, 62.0); // 50 Hz × 3600 / 2894 = 62.2
    EXPECT_DOUBLE_EQ(m.max_Rabatt, 100.0); // 120 in the article table
    EXPECT_TRUE(m.Rabattfaehig);
    EXPECT_EQ(m.Zeichnungs_ID, QStringLiteral("MZ_100L"));
    EXPECT_EQ(m.PicID, AccPicFolder + QStringLiteral("acc_motor.png"));
    EXPECT_DOUBLE_EQ(m.Width, 28.0 * 8); // shaft 28 mm × 8
    // IE3 polynomial in x = log10(3 kW), factors of the motor's own "Motor_HtDef" row.
    EXPECT_DOUBLE_EQ(m.factE, 0.850274);
    const double x = std::log10(3.0);
    const double eta
        = -0.003812 * std::pow(x, 4) + 0.025834 * std::pow(x, 3) - 0.072577 * x * x + 0.125559 * x + 0.850274;
    EXPECT_NEAR(m.eta, eta, 1e-12);
    EXPECT_TRUE(v.MotInArtNo == false);
    EXPECT_EQ(m.PwrSystem, puKW);
    // The nominal data of one fan follow the motor; the arrangement adds the motor's weight.
    EXPECT_EQ(v.fND_DB.U, QStringLiteral("230/400"));
    EXPECT_EQ(v.fND_DB.f, QStringLiteral("50"));
    EXPECT_EQ(v.fND_DB.IP, QStringLiteral("IP55"));
    EXPECT_DOUBLE_EQ(v.fND_DB.N1, 2894.0);
    EXPECT_DOUBLE_EQ(v.fND_DB.I1, 5.86);
    EXPECT_DOUBLE_EQ(v.fND_DB.P1, 3.0);
    EXPECT_EQ(v.fND_DB.ControlTyp, ctVoltage); // the list's own motor read keeps the global control
    EXPECT_DOUBLE_EQ(v.FanWeight, 20.0 + 23.0);

    // A motor without polynomial keeps the catalogue's efficiency.
    const TMotorDaten& small = list.GetItem(1)->fMotordaten;
    EXPECT_FALSE(small.CalcEta);
    EXPECT_DOUBLE_EQ(small.eta, 0.78);
    EXPECT_TRUE(list.GetItem(1)->MotInArtNo);
}

TEST(VariantLoad, MotorArticleWithApostropheFindsItsDocumentation)
{
    auto copy = samplehold::changedCopy({
        "UPDATE MOTOR SET ArtNr='M12-O''NEIL' WHERE ArtNr='M12-100L-2P-3'",
        "UPDATE ZubDoku SET ArtNo='M12-O''NEIL' WHERE ArtNo='M12-100L-2P-3'",
    });
    auto s = samplehold::variantSetup(*copy, "RKN 400", "50Hz", 12, "IEC");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    ASSERT_GE(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->fMotordaten.ArtNr, QStringLiteral("M12-O'NEIL"));
    EXPECT_EQ(list.GetItem(0)->fMotordaten.Zeichnungs_ID, QStringLiteral("MZ_100L"));
}

TEST(VariantLoad, MakersWithoutJoinKeepAMinimalMotor)
{
    // RKN 315, maker 105: the plain statement in catalogue order.
    auto s = samplehold::variantSetup("RKN 315", "50Hz", 105, "IEC");
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(
        articles(list), (QStringList { QStringLiteral("100015"), QStringLiteral("100016"), QStringLiteral("100017") }));
    const TMotorDaten& m = list.GetItem(1)->fMotordaten;
    EXPECT_EQ(m.Baugroesse, QStringLiteral("80"));
    EXPECT_EQ(m.ID, 105);
    EXPECT_EQ(m.Bauform, QStringLiteral("B3"));
    EXPECT_TRUE(m.ArtNr.isEmpty());
    EXPECT_TRUE(m.Polzahl.isEmpty());
    EXPECT_DOUBLE_EQ(m.PNenn, 0.0);

    // The motor filter narrows the statement.
    s->ctx.MotSize = QStringLiteral("71");
    s->ctx.MotPower = 0.25;
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(articles(list), (QStringList { QStringLiteral("100015"), QStringLiteral("100017") }));
    s->ctx.MotPoles = QStringLiteral("6");
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(articles(list), QStringList { QStringLiteral("100017") });
}

// A belt-drive fan type whose rows are 2-pole 15 and 5.5 kW, 4-pole 11, 7.5, 5.5 and 4 kW and a
// 6-pole 7.5 kW motor (all in table MOTOR of maker 12).
std::unique_ptr<samplehold::SampleFolder> beltDriveCatalogue()
{
    return samplehold::changedCopy({
        "DELETE FROM Varianten WHERE vtyp='RKR 500'",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (901, 'RKR 500', '50Hz', 1, 'B15-2', 12, '160M', '2', 'B3', 15, 50, 'TAR')",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (902, 'RKR 500', '50Hz', 2, 'B5.5-2', 12, '132S', '2', 'B3', 5.5, 50, 'TAR')",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (903, 'RKR 500', '50Hz', 3, 'B11-4', 12, '160M', '4', 'B3', 11, 50, 'TAR')",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (904, 'RKR 500', '50Hz', 4, 'B7.5-4', 12, '132M', '4', 'B3', 7.5, 50, 'TAR')",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (905, 'RKR 500', '50Hz', 5, 'B5.5-4', 12, '132S', '4', 'B3', 5.5, 50, 'TAR')",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (906, 'RKR 500', '50Hz', 6, 'B4-4', 12, '112M', '4', 'B3', 4, 50, 'TAR')",
        "INSERT INTO Varianten (VarID, vtyp, Frequenz, Pos, Artikel_Nr, MotHst, MotBG, MotPol, MotBF, MotPow, MotFreq, "
        "Var_FreigabeCodes) VALUES (907, 'RKR 500', '50Hz', 7, 'B7.5-6', 12, '160M', '6', 'B3', 7.5, 50, 'TAR')",
    });
}

std::set<QString> articleSet(const TVarianten& list)
{
    std::set<QString> out;
    for (int i = 0; i < list.Count(); ++i)
        out.insert(list.GetItem(i)->ArtNr);
    return out;
}

TEST(VariantLoad, BeltDriveMotorChoice)
{
    auto copy = beltDriveCatalogue();
    auto s = samplehold::variantSetup(*copy, "RKR 500", "50Hz", 12, "IEC");
    s->ctx.Riementrieb = true;
    // 1300 1/min at 50 Hz lies between the 4-pole (1250) and the 2-pole (2500) thresholds.
    s->ctx.BDSpeed = 1300;
    s->ctx.BDPower = 5.0;
    s->ctx.FanCount = 1;
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    // 4-pole limit: the powers above 5 kW are 11, 7.5, 5.5 -> 7.5; 11 and 4 kW are left out.
    // 2-pole limit: the powers above 5 kW are 15, 5.5; the first row's 15 counts -> 15.
    // The 6-pole motor is no candidate.
    EXPECT_EQ(articleSet(list),
        (std::set<QString> {
            QStringLiteral("B15-2"), QStringLiteral("B7.5-4"), QStringLiteral("B5.5-4"), QStringLiteral("B5.5-2") }));

    s->ctx.MotPoles = QStringLiteral("4"); // only 4-pole rows are read
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    EXPECT_EQ(articleSet(list), (std::set<QString> { QStringLiteral("B7.5-4"), QStringLiteral("B5.5-4") }));
}

TEST(VariantLoad, FixedFanCountExpandsEveryRow)
{
    auto s = samplehold::variantSetup("FWE 450-3EC", "50/60Hz");
    s->ctx.maxFanCount = 3;
    s->ctx.GlobaleND.U = QStringLiteral("400");
    s->ctx.GlobaleND.I1 = 2.0;
    s->ctx.GlobaleND.P1 = 0.8;
    s->ctx.GlobaleND.N1 = 1500;
    s->ctx.GlobaleND.KFactor = 100;
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    ASSERT_EQ(list.Count(), 6); // two rows, three counts each
    const int counts[] = { 3, 2, 1, 3, 2, 1 };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TVariante& v = *list.GetItem(i);
        const int n = counts[i];
        EXPECT_EQ(v.FanCount, n);
        EXPECT_EQ(v.ArtNr, i < 3 ? QStringLiteral("100027") : QString());
        EXPECT_TRUE(v.unloaded);
        EXPECT_DOUBLE_EQ(v.FanWeight, n * 26.8);
        EXPECT_DOUBLE_EQ(v.fNenndaten.I1, n * 2.0);
        EXPECT_DOUBLE_EQ(v.fNenndaten.P1, n * 0.8);
        EXPECT_DOUBLE_EQ(v.fNenndaten.KFactor, n * 100.0);
        EXPECT_DOUBLE_EQ(v.fNenndaten.N1, 1500.0); // speeds and voltages stay those of one fan
        EXPECT_EQ(v.fNenndaten.U, QStringLiteral("400"));
        EXPECT_EQ(v.AddFiles.Count(), i < 3 ? 1 : 0);
    }
}

TEST(VariantLoad, FixedFanCountWithMotorsCopiesTheMotor)
{
    // FWN 500 (maker 12): first row 90S 4-pole 1.1 kW (15 kg) with the motor in the article.
    auto s = samplehold::variantSetup("FWN 500", "50Hz", 12, "IEC");
    s->ctx.maxFanCount = 2;
    TVarianten list(nullptr);
    ASSERT_TRUE(list.LoadFromDB(s->ctx));
    ASSERT_EQ(list.Count(), 4);
    const TVariante& first = *list.GetItem(0);
    const TVariante& copy = *list.GetItem(1);
    EXPECT_EQ(first.FanCount, 2);
    EXPECT_EQ(copy.FanCount, 1);
    EXPECT_EQ(copy.fMotordaten.ArtNr, QStringLiteral("M12-90S-4P-1.1"));
    EXPECT_TRUE(copy.MotInArtNo);
    EXPECT_DOUBLE_EQ(first.FanWeight, 2 * (34.9 + 15.0));
    EXPECT_DOUBLE_EQ(copy.FanWeight, 34.9 + 15.0);
    EXPECT_EQ(copy.fND_DB.ControlTyp, ctFUFreq); // copies run on a frequency converter
    EXPECT_DOUBLE_EQ(copy.fND_DB.P1, 1.1);
    EXPECT_DOUBLE_EQ(copy.fNenndaten.I1, 2.38);
    EXPECT_DOUBLE_EQ(first.fNenndaten.I1, 2 * 2.38);
}

} // namespace
