// The further load forms: by type key within the search filter, and for the curves of one variant.
// They read the same data as the full form, except the belt drive's data prefix, the standard
// operating points and (for the curves) the variants.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

using A = TKesvanTestAccess;

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
    k.SetDensity(1.2);
}

/// What a load leaves in the component, compared between the forms.
struct Loaded {
    bool dataLoaded = false;
    QString frequenz, anzeige, lineKeyCurveLegend;
    int variants = 0, curves = 0, fixed = 0, areas = 0, files = 0, opList = 0;
    double i1 = 0, erpPressure = 0, firstCurveEnd = 0;
    bool secondDS = false;

    static Loaded of(TKesvan& k)
    {
        Loaded l;
        l.dataLoaded = k.DataLoaded();
        l.frequenz = k.Frequenz();
        l.anzeige = k.Typename();
        l.variants = k.fVarianten->Count();
        l.curves = k.LineField().Count();
        l.fixed = k.FixedLF().Count();
        l.areas = k.DefinedAreas().Count();
        l.files = k.AddFileList.Count();
        l.opList = k.OPList().Count();
        l.i1 = k.GlobaleND().I1;
        l.erpPressure = k.GlobaleND().ERP.PressureStat;
        l.firstCurveEnd = l.curves > 0 ? double(k.LineField().Items(0)->pres.Max().X) : 0.0;
        l.secondDS = k.SecDataSet().HasData;
        return l;
    }
};

TEST(LoadDataForms, ByTypeKeyLoadsWhatTheFullFormLoads)
{
    TKesvan full;
    connectSample(full);
    full.LoadData(QStringLiteral("RKE 400-3EC"), QStringLiteral("50/60Hz"), 0);
    ASSERT_TRUE(full.DataLoaded());
    const Loaded a = Loaded::of(full);
    ASSERT_GT(a.curves, 0);
    ASSERT_GT(a.variants, 0);
    ASSERT_GT(a.areas, 0);
    ASSERT_GT(a.opList, 0) << "the full form sets the standard operating points";

    TKesvan byKey;
    connectSample(byKey);
    byKey.LoadData(QStringLiteral("RKE 400-3EC"));
    const Loaded b = Loaded::of(byKey);
    EXPECT_TRUE(b.dataLoaded);
    EXPECT_EQ(b.frequenz, a.frequenz);
    EXPECT_EQ(b.anzeige, a.anzeige);
    EXPECT_EQ(b.variants, a.variants);
    EXPECT_EQ(b.curves, a.curves);
    EXPECT_EQ(b.fixed, a.fixed);
    EXPECT_EQ(b.areas, a.areas);
    EXPECT_EQ(b.files, a.files);
    EXPECT_DOUBLE_EQ(b.i1, a.i1);
    EXPECT_DOUBLE_EQ(b.erpPressure, a.erpPressure);
    EXPECT_DOUBLE_EQ(b.firstCurveEnd, a.firstCurveEnd);
    EXPECT_EQ(b.opList, 0) << "no standard operating points";
    EXPECT_FALSE(byKey.MyADOCom()->Connected()) << "the load closes what it opened";

    // With loVariants only the variants are read.
    TKesvan variantsOnly;
    connectSample(variantsOnly);
    variantsOnly.SetLoadOptions(loVariants);
    variantsOnly.LoadData(QStringLiteral("RKE 400-3EC"));
    EXPECT_EQ(variantsOnly.fVarianten->Count(), a.variants);
    EXPECT_EQ(variantsOnly.LineField().Count(), 0);
    EXPECT_EQ(variantsOnly.DefinedAreas().Count(), 0);
}

TEST(LoadDataForms, ForLineFieldReadsCurvesWithoutVariantsWhateverTheOptions)
{
    TKesvan full;
    connectSample(full);
    full.LoadData(QStringLiteral("RKE 400-3EC"), QStringLiteral("50/60Hz"), 0);
    const Loaded a = Loaded::of(full);

    TKesvan k;
    connectSample(k);
    k.SetLoadOptions(loVariants);
    k.LoadData4LineField(QStringLiteral("RKE 400-3EC"), 2);
    const Loaded b = Loaded::of(k);
    EXPECT_TRUE(b.dataLoaded);
    EXPECT_EQ(b.variants, 0) << "no variant is read";
    EXPECT_EQ(b.curves, a.curves);
    EXPECT_EQ(b.areas, a.areas);
    EXPECT_DOUBLE_EQ(b.firstCurveEnd, a.firstCurveEnd);
    EXPECT_EQ(b.opList, 0);
    EXPECT_GT(k.SoundData().NoiseData.size(), 0u) << "the sound data are read";
}

TEST(LoadDataForms, SearchFilterChoosesTheRowAndBeltDrivesKeepTheirPrefix)
{
    // "RKA 200-4E" has a 50 Hz and a 60 Hz row: the search filter's WHERE text picks one.
    for (const char* freq : { "50Hz", "60Hz" }) {
        TKesvan k;
        connectSample(k);
        A::whereStr(k) = QStringLiteral(" WHERE Frequenz='%1'").arg(QString::fromUtf8(freq));
        k.LoadData(QStringLiteral("RKA 200-4E"));
        ASSERT_TRUE(k.DataLoaded()) << freq;
        EXPECT_EQ(k.Frequenz(), QString::fromUtf8(freq));
        EXPECT_TRUE(k.SecDataSet().HasData) << "the other frequency is the second data set";
    }
    // A filter that excludes the type: nothing is loaded.
    TKesvan none;
    connectSample(none);
    A::whereStr(none) = QStringLiteral(" WHERE Frequenz='400Hz'");
    none.LoadData(QStringLiteral("RKA 200-4E"));
    EXPECT_FALSE(none.DataLoaded());
    EXPECT_EQ(none.LineField().Count(), 0);

    // A quote inside the key stays inside the value.
    TKesvan quoted;
    connectSample(quoted);
    quoted.LoadData(QStringLiteral("AXA 355-4E'Ex"));
    EXPECT_TRUE(quoted.DataLoaded());

    // The belt drive: the full form gives an empty data prefix "LG90", these forms leave it.
    TKesvan full;
    connectSample(full);
    full.LoadData(QStringLiteral("RKR 500"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(full.Riementrieb());
    EXPECT_EQ(full.DataPrefix(), QStringLiteral("LG90"));
    TKesvan byKey;
    connectSample(byKey);
    byKey.LoadData(QStringLiteral("RKR 500"));
    ASSERT_TRUE(byKey.DataLoaded());
    EXPECT_TRUE(byKey.Riementrieb());
    EXPECT_TRUE(byKey.DataPrefix().isEmpty());
}

} // namespace
