// The fan-grid export on the generated sample catalogue. Layouts worked out by hand from the
// sample's space rows for a free wall of 2000 × 1500 mm with top and bottom rails (60 mm each):
//   across (strut 40): need(k) = k·(space + 80) + max(⌈k/2⌉, 1)·80; up: k·space + 120.
//   FWE/FWR 450 (space 720): across 880, 1680, 2560 -> 2; up 840, 1560 -> 1: "2x1".
//   FWN 500 (space 800): across 960, 1840 -> 2; up 920, 1720 -> 1: "2x1".
//   FWA 315 (space 504): across 664, 1248, 1912, 2496 -> 3; up 624, 1128, 1632 -> 2: "3x2".
// Grids of main category 9 with series number 1 count as retrofit grids (FWR 9.1.1, FWN 9.2.1,
// FWA 9.3.1): their height may exceed the minimum by maxOversize only (FWR 500, the others 300):
//   FWR 720 + 120 + 500 = 1340, FWN 800 + 120 + 300 = 1220, FWA 2 × 504 + 120 + 300 = 1428 mm,
// each below 1500 mm, so they need a technical approval; FWE (9.1.2) is built with both rails and
// no extra ventilation.
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

void connect(TKesvan& k)
{
    sampletest::connectReadOnly(k);
}

QString childText(pugi::xml_node n, const char* name)
{
    return QString::fromUtf8(n.child(name).text().get());
}

TEST(CatalogueExportGrids, NoFreeSpaceNoGrids)
{
    TKesvan k;
    connect(k);
    EXPECT_EQ(k.FanGridsList(QStringLiteral("de")), QStringLiteral("[Results]\rCount=0"));
}

TEST(CatalogueExportGrids, GridsThatFitWithTheirLayout)
{
    TKesvan k;
    connect(k);
    k.SetFreeWidth(2000);
    k.SetFreeHeight(1500);
    k.SetuseTopRail(true);
    k.SetuseBottomRail(true);
    pugi::xml_document doc;
    doc.append_child("Export");
    ASSERT_TRUE(k.WriteFanGrids(doc, QStringLiteral("de"))) << k.LastExportError().toStdString();
    struct Expected {
        const char* type;
        const char* raster;
        int h, v;
        bool approval;
        int main, sub, serie;
    };
    const Expected expected[]
        = { { "FWE 450-3EC", "2x1", 2, 1, false, 9, 1, 2 }, { "FWR 450-3EC", "2x1", 2, 1, true, 9, 1, 1 },
              { "FWN 500", "2x1", 2, 1, true, 9, 2, 1 }, { "FWA 315-4D", "3x2", 3, 2, true, 9, 3, 1 } };
    std::vector<pugi::xml_node> fans;
    for (pugi::xml_node f : doc.document_element().child("Results").children())
        fans.push_back(f);
    ASSERT_EQ(fans.size(), std::size(expected));
    for (size_t i = 0; i < fans.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.type);
        EXPECT_EQ(childText(fans[i], "FanType"), QString::fromUtf8(e.type));
        EXPECT_EQ(childText(fans[i], "Raster"), QString::fromUtf8(e.raster));
        EXPECT_EQ(childText(fans[i], "HCount").toInt(), e.h);
        EXPECT_EQ(childText(fans[i], "VCount").toInt(), e.v);
        EXPECT_EQ(childText(fans[i], "maxFanCount").toInt(), e.h * e.v);
        EXPECT_EQ(bool(fans[i].child("RequiresTechnicalApproval")), e.approval);
        // The category numbers and texts of the type row (not read as 0).
        EXPECT_EQ(childText(fans[i], "MainCategory").toInt(), e.main);
        EXPECT_EQ(childText(fans[i], "SubCategory").toInt(), e.sub);
        EXPECT_EQ(childText(fans[i], "SerieID").toInt(), e.serie);
        EXPECT_EQ(childText(fans[i], "MainCatTxt"), QStringLiteral("Ventilatorwände"));
    }
    EXPECT_EQ(childText(fans[1], "SerieIDTxt"), QStringLiteral("Ventilatorwände Nachrüstung"));

    nlohmann::ordered_json obj;
    ASSERT_TRUE(k.WriteFanGrids(obj, QStringLiteral("de")));
    ASSERT_EQ(obj["Results"].size(), 4u);
    EXPECT_EQ(obj["Results"][1]["RequiresTechnicalApproval"], true);
    EXPECT_FALSE(obj["Results"][0].contains("RequiresTechnicalApproval"));
    EXPECT_EQ(obj["Results"][3]["Raster"], "3x2");

    const QStringList lines = k.FanGridsList(QStringLiteral("de")).split(u'\r');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("Count=4"));
    const qsizetype fwr = lines.indexOf(QStringLiteral("[Fan2]"));
    ASSERT_GT(fwr, 0);
    EXPECT_EQ(lines[fwr + 1], QStringLiteral("FanType=FWR 450-3EC"));
    EXPECT_EQ(lines[fwr + 14], QStringLiteral("Raster=2x1"));
    EXPECT_EQ(lines[fwr + 18], QStringLiteral("RequiresTechnicalApproval=-1"));
    EXPECT_EQ(lines[fwr + 19], QStringLiteral("MainCatTxt=Ventilatorwände"));
    EXPECT_EQ(lines[fwr + 20], QStringLiteral("SubCatTxt\u00B4=EC-Ventilatorwände"));
    EXPECT_EQ(lines[fwr + 21], QStringLiteral("SerieIDTxt=Ventilatorwände Nachrüstung"));
    EXPECT_TRUE(lines.contains(QStringLiteral("RequiresTechnicalApproval=0")));
}

} // namespace
