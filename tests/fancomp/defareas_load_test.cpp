// The defined areas of a fan type read from the generated sample catalogue, compared with the
// catalogue's own rows read table by table (not through the loader's join).
#include "fancomp/Kesvan_Comp.h"
#include "opengine_test_access.h"
#include "platform/db/DbError.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using A = TOPEngineTestAccess;
using sampletest::CatalogueFolder;

void connect(TKesvan& k, const CatalogueFolder& f)
{
    sampletest::connectReadOnly(k, f);
}

/// One area as the catalogue holds it: head row and points in PointID order (m³/h, Pa).
struct CatalogueArea {
    QStringList head; // Variante, FieldDef, FieldTyp, FieldDensity, LabelSize, LabelVol, Labeldp
    std::map<int, std::pair<double, double>> points;
};

/// The areas of key, by FieldNo, from the two tables read separately.
std::map<int, CatalogueArea> catalogueAreas(const CatalogueFolder& f, const QString& key)
{
    std::map<int, CatalogueArea> out;
    const auto heads = sampletest::rows(f, "SELECT * FROM Def_Bereiche",
        { QStringLiteral("Kennung"), QStringLiteral("FieldNo"), QStringLiteral("Variante"), QStringLiteral("FieldDef"),
            QStringLiteral("FieldTyp"), QStringLiteral("FieldDensity"), QStringLiteral("LabelSize"),
            QStringLiteral("LabelVol"), QStringLiteral("Labeldp") });
    const auto points = sampletest::rows(f, "SELECT * FROM Def_BereichePkte",
        { QStringLiteral("FKennung"), QStringLiteral("FNo"), QStringLiteral("PointID"), QStringLiteral("Airflow"),
            QStringLiteral("Pressure") });
    for (const QStringList& h : heads)
        if (h[0] == key)
            out[h[1].toInt()].head = h.mid(2);
    for (const QStringList& p : points)
        if (p[0] == key && out.count(p[1].toInt()))
            out[p[1].toInt()].points[p[2].toInt()] = { p[3].toDouble(), p[4].toDouble() };
    return out;
}

/// The area keys the sample's fan types name, the one with an apostrophe first.
QStringList sampleAreaKeys()
{
    QStringList keys;
    for (const QStringList& r : sampletest::rows(sampletest::smallSample(),
             "SELECT DefinedArea FROM Typdaten WHERE DefinedArea IS NOT NULL", { QStringLiteral("DefinedArea") }))
        if (!keys.contains(r[0]))
            keys.append(r[0]);
    std::stable_partition(keys.begin(), keys.end(), [](const QString& s) { return s.contains(QLatin1Char('\'')); });
    return keys;
}

TEST(DefAreasLoad, AreasAndPointsInSelectedUnitsWithFactorsAndDensity)
{
    const QStringList keys = sampleAreaKeys();
    ASSERT_GE(keys.size(), 2);
    ASSERT_TRUE(keys[0].contains(QLatin1Char('\''))) << "the sample names a key with an apostrophe";

    TKesvan k;
    connect(k, sampletest::smallSample());
    k.SetUnitSystem(uslsPA); // flows in l/s = m³/h / 3.6
    k.SetFanCount(2);        // flows of the arrangement × 2
    k.SetPresFact(1.5);
    k.SetDensity(1.15);
    for (const QString& key : { keys[0], keys[1] }) {
        SCOPED_TRACE(key.toStdString());
        const auto expected = catalogueAreas(sampletest::smallSample(), key);
        ASSERT_FALSE(expected.empty());
        A::defAreaKey(k) = key;
        k.LoadDefinedArea();
        ASSERT_EQ(k.DefinedAreas().Count(), int(expected.size()));
        int i = 0;
        for (const auto& [no, area] : expected) {
            const TDefArea& a = *k.DefinedAreas().GetItem(i++);
            EXPECT_EQ(a.FieldNo, no);
            EXPECT_EQ(a.Variante, area.head[0]);
            EXPECT_EQ(a.Definition, area.head[1]);
            EXPECT_EQ(a.FieldTyp, area.head[2]);
            const double rho = area.head[3].toDouble();
            EXPECT_DOUBLE_EQ(a.FieldDensity, rho);
            EXPECT_EQ(a.LabelSize, area.head[4].toInt() == 0 ? 8 : area.head[4].toInt());
            EXPECT_NEAR(a.LabelVol, area.head[5].toDouble() * 2 / 3.6, 1e-9);
            // The label moves with its area's points when the density changes.
            EXPECT_NEAR(a.LabelDP, area.head[6].toDouble() * 1.5 * 1.15 / rho, 1e-9) << "label pressure";
            ASSERT_EQ(a.Points.size(), area.points.size());
            std::size_t j = 0;
            for (const auto& [id, pt] : area.points) {
                EXPECT_NEAR(a.Points[j].vol, pt.first * 2 / 3.6, 1e-9) << "point " << id;
                EXPECT_NEAR(a.Points[j].dp, pt.second * 1.5 * 1.15 / rho, 1e-9) << "point " << id;
                ++j;
            }
        }
    }
    EXPECT_FALSE(k.MyADOCom()->Connected()) << "a connection the load opened is closed again";
}

TEST(DefAreasLoad, SampleAreasDecideDuties)
{
    // The generator's areas: a permitted field up to 1.1 × the fan's reach, a forbidden corner of
    // small flow and high pressure, a left limit parabola through the stall point.
    const QString key = sampleAreaKeys().value(1);
    const auto areas = catalogueAreas(sampletest::smallSample(), key);
    TKesvan k;
    connect(k, sampletest::smallSample());
    k.SetDensity(1.2); // the areas' own density: no scaling
    A::defAreaKey(k) = key;
    k.LoadDefinedArea();

    double incMaxVol = 0, incMaxDp = 0;
    double excVol = 0, excDp = 0;
    for (const auto& [no, a] : areas) {
        if (a.head[1] == QStringLiteral("INC"))
            for (const auto& [id, p] : a.points) {
                incMaxVol = std::max(incMaxVol, p.first);
                incMaxDp = std::max(incMaxDp, p.second);
            }
        if (a.head[1] == QStringLiteral("EXC")) {
            // centre of the corner
            for (const auto& [id, p] : a.points) {
                excVol += p.first / double(a.points.size());
                excDp += p.second / double(a.points.size());
            }
        }
    }
    ASSERT_GT(incMaxVol, 0);
    ASSERT_GT(excDp, 0);
    EXPECT_FALSE(k.CheckDefAreas(2 * incMaxVol, 0.01 * incMaxDp, false)) << "beyond the permitted field";
    EXPECT_FALSE(k.CheckDefAreas(excVol, excDp, false)) << "in the forbidden corner";
    EXPECT_TRUE(k.CheckDefAreas(0.9 * incMaxVol, 0.05 * incMaxDp, false)) << "large flow, low pressure";
    EXPECT_TRUE(k.CheckDefAreas(2 * incMaxVol, 0.01 * incMaxDp, true)) << "only the limit parabola";
}

TEST(DefAreasLoad, NoKeyUnknownKeyAndAreaWithoutPoints)
{
    auto copy = sampletest::copyOfSmallSample();
    const QString key = sampleAreaKeys().value(1);
    const std::string sql = "INSERT INTO Def_Bereiche (Kennung, FieldNo, Variante, FieldDef) VALUES ('"
        + key.toStdString() + "', 99, 'FIELD', 'INC')";
    sampletest::execute(*copy, { sql.c_str() });

    TKesvan k;
    connect(k, *copy);
    A::defAreaKey(k) = key;
    k.LoadDefinedArea();
    const int count = k.DefinedAreas().Count();
    EXPECT_EQ(count, int(catalogueAreas(*copy, key).size()) - 1) << "the area without points is not created";
    for (int i = 0; i < count; ++i)
        EXPECT_NE(k.DefinedAreas().GetItem(i)->FieldNo, 99);

    A::defAreaKey(k) = QStringLiteral("no such key");
    k.LoadDefinedArea();
    EXPECT_EQ(k.DefinedAreas().Count(), 0);
    A::defAreaKey(k) = key;
    k.LoadDefinedArea();
    A::defAreaKey(k).clear();
    k.LoadDefinedArea();
    EXPECT_EQ(k.DefinedAreas().Count(), 0) << "an empty key empties the list";
    k.LoadDefinedArea();
    EXPECT_TRUE(k.CheckDefAreas(1e9, 1e9, false));
}

/// Every area with its head fields and points, as text.
QString areasText(const TDefAreas& Areas)
{
    QString out;
    for (int i = 0; i < Areas.Count(); ++i) {
        const TDefArea& a = *Areas.GetItem(i);
        out += QStringLiteral("area %1 %2 %3 colour %4 %5 density %6 label %7 %8 %9 %10 %11/%12:")
                   .arg(a.FieldNo)
                   .arg(a.Variante, a.Definition)
                   .arg(a.FieldColor)
                   .arg(a.FieldTyp)
                   .arg(a.FieldDensity)
                   .arg(a.FieldLabel)
                   .arg(a.LabelSize)
                   .arg(a.LabelColor)
                   .arg(a.LabelStyle)
                   .arg(a.LabelVol)
                   .arg(a.LabelDP);
        for (const TDefPoint& p : a.Points)
            out += QStringLiteral(" %1/%2").arg(p.vol, 0, 'g', 17).arg(p.dp, 0, 'g', 17);
        out += u'\n';
    }
    return out;
}

// The heads and the points of the areas are read apart and paired by the area's number; the areas
// must be those of the one statement over both tables, also where heads and points do not pair up
// one to one.
TEST(DefAreasLoad, HeadsAndPointsReadApartGiveTheAreasOfTheJoinedStatement)
{
    const QString key = sampleAreaKeys().value(1);
    const std::string k = "'" + key.toStdString() + "'";
    const std::string lower = "'" + key.toLower().toStdString() + "'";
    struct Case {
        const char* name;
        std::vector<std::string> sql;
    };
    const Case cases[] = {
        { "as_built", {} },
        { "points_without_head_and_empty_numbers",
            { "INSERT INTO Def_BereichePkte (FKennung, FNo, PointID, Airflow, Pressure) VALUES (" + k + ", 77, 1, 10, 20)",
                "INSERT INTO Def_BereichePkte (FKennung, FNo, PointID, Airflow, Pressure) VALUES (" + k
                    + ", NULL, 1, 10, 20)",
                "INSERT INTO Def_Bereiche (Kennung, FieldNo, Variante, FieldDef) VALUES (" + k + ", NULL, 'FIELD', 'INC')" } },
        // The key is compared without regard to case on both tables.
        { "point_key_in_other_case",
            { "INSERT INTO Def_BereichePkte (FKennung, FNo, PointID, Airflow, Pressure) SELECT " + lower
                + ", FNo, PointID + 100, Airflow * 2, Pressure FROM Def_BereichePkte WHERE FKennung=" + k } },
        // Two heads with one number: the joined statement gives each of them every point of it.
        { "heads_sharing_a_number",
            { "INSERT INTO Def_Bereiche SELECT * FROM Def_Bereiche WHERE Kennung=" + k } },
        // A number that is no number still pairs a head with its points.
        { "number_that_is_text",
            { "UPDATE Def_Bereiche SET FieldNo='x' WHERE Kennung=" + k,
                "UPDATE Def_BereichePkte SET FNo='x' WHERE FKennung=" + k } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = sampletest::copyOfSmallSample();
        for (const std::string& statement : c.sql)
            sampletest::execute(*copy, { statement.c_str() });
        TKesvan apart;
        connect(apart, *copy);
        A::defAreaKey(apart) = key;
        apart.LoadDefinedArea();
        TKesvan joined;
        connect(joined, *copy);
        TDefAreas areas;
        A::loadJoinedAreas(joined, areas, key);
        ASSERT_GT(apart.DefinedAreas().Count(), 0);
        EXPECT_EQ(areasText(apart.DefinedAreas()).toStdString(), areasText(areas).toStdString());
    }
}

TEST(DefAreasLoad, UnreadableTableThrowsAndLeavesNoAreas)
{
    auto copy = sampletest::copyOfSmallSample();
    sampletest::execute(*copy, { "DROP TABLE Def_BereichePkte" });
    TKesvan k;
    connect(k, *copy);
    A::defAreaKey(k) = sampleAreaKeys().value(1);
    k.DefinedAreas().AddItem();
    EXPECT_THROW(k.LoadDefinedArea(), fs::db::Error);
    EXPECT_EQ(k.DefinedAreas().Count(), 0);
    EXPECT_FALSE(k.MyADOCom()->Connected());
}

TEST(DefAreasLoad, ClearEmptiesTheAreas)
{
    TKesvan k;
    k.DefinedAreas().AddItem()->Variante = QStringLiteral("BP");
    k.Clear();
    EXPECT_EQ(k.DefinedAreas().Count(), 0);
}

} // namespace
