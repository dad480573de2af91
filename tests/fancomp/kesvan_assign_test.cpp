// One component copied into another (TKesvan::Assign) after a selection search, a loaded fan type
// with its hits and an article search on the generated sample catalogue: the copy shows the
// source's state, keeps its own where nothing is copied, and owns everything it shows (changing
// or destroying the source afterwards leaves it as it was).
#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

void connectSample(TKesvan& k)
{
    sampletest::connectTo(k);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

QString num(double x)
{
    return QString::number(x, 'g', 17);
}

/// What a reader sees of the state that Assign copies, one line per item.
QStringList describe(const TKesvan& k)
{
    QStringList out;
    out << QStringLiteral("loaded %1 %2 %3 %4").arg(int(k.DataLoaded())).arg(k.vTyp(), k.Frequenz(), k.Typename());
    out << QStringLiteral("units %1 %2 %3 %4 %5").arg(int(k.UnitSystem())).arg(num(k.Density()), num(k.VolFact()),
                                                                               num(k.PresFact())).arg(k.FanCount());
    out << QStringLiteral("where ") + k.SearchWhereText() + QStringLiteral(" freq ") + k.FreqFilter();
    out << QStringLiteral("cursor %1 %2 %3 %4").arg(int(k.CurveType())).arg(k.CurveIndex()).arg(k.CurvePoints()).arg(
        k.VarIndex());
    out << QStringLiteral("curves %1 %2 %3").arg(k.LineField().Count()).arg(k.FixedLF().Count()).arg(k.InfoLF().Count());
    for (int i = 0; i < k.LineField().Count(); ++i) {
        const TKeCurve* c = k.LineField().Items(i);
        out << QStringLiteral("curve %1 %2 %3").arg(num(c->CurveParameter), num(c->MaxAirflow())).arg(c->pres.NumberOfPoints());
    }
    if (k.CurCurve())
        out << QStringLiteral("current %1").arg(num(k.CurCurve()->CurveParameter));
    out << QStringLiteral("main op %1 %2 %3").arg(num(k.MainOP().Vol), num(k.MainOP().dp), num(k.MainOP().N));
    out << QStringLiteral("oplist %1").arg(k.OPList().Count());
    out << QStringLiteral("nominal %1 %2").arg(k.GlobaleND().U, num(k.GlobaleND().P1));
    out << QStringLiteral("areas %1 files %2").arg(k.DefinedAreas().Count()).arg(k.AddFileList.Count());
    for (int i = 0; i < k.fVarianten->Count(); ++i)
        out << QStringLiteral("variant ") + k.fVarianten->GetItem(i)->ArtNr;
    out << QStringLiteral("found %1").arg(k.SearchResult->Count());
    for (int i = 0; i < k.SearchResult->Count(); ++i) {
        const TFanListItem* f = k.SearchResult->GetItem(i);
        out << QStringLiteral("fan %1 %2 %3").arg(f->FvTyp, f->FFrequency).arg(f->FMotorID);
    }
    out << QStringLiteral("hits %1").arg(k.CheckedFans->Count());
    for (int i = 0; i < k.CheckedFans->Count(); ++i) {
        const TCheckedFan* h = k.CheckedFans->GetItem(i);
        out << QStringLiteral("hit %1 %2 %3 %4 %5")
                   .arg(h->ArtNr, h->FanType, num(h->OPDaten->Vol), num(h->OPDaten->dp), num(h->MotData.PNenn));
    }
    out << QStringLiteral("articles %1").arg(k.DFResults->Count());
    for (int i = 0; i < k.DFResults->Count(); ++i) {
        const TDFResult* r = k.DFResults->GetItem(i);
        out << QStringLiteral("article %1 %2 %3 %4").arg(r->ArtNr, r->Bezeichnung, r->vTyp).arg(r->AddFiles.Count());
    }
    return out;
}

/// Half the largest curve's flow at 98 % of its pressure there: a duty the fan reaches.
std::pair<double, double> reachableDuty(TKesvan& k)
{
    const int maxIndex = k.GetMaxCurveIndex();
    if (maxIndex < 0)
        return { 0, 0 };
    const TKeCurve* c = k.LineField().Items(maxIndex);
    const double V = 0.5 * c->MaxAirflow();
    T2DResults hits;
    if (!c->pres.KnownX(float(V), hits))
        return { 0, 0 };
    return { V, 0.98 * double(hits.Point[0].Y) };
}

/// Keys of the last found fan type that is not the loaded one.
struct TypeKeys {
    QString vtyp, freq;
    int motor = 0;
};
TypeKeys anotherType(const TKesvan& k)
{
    TypeKeys t;
    for (int i = 0; i < k.SearchResult->Count(); ++i) {
        const TFanListItem* f = k.SearchResult->GetItem(i);
        if (f->FvTyp != k.vTyp())
            t = TypeKeys{ f->FvTyp, f->FFrequency, f->FMotorID };
    }
    return t;
}

/// A component after a search, the load of one found fan type, its hits and an article search.
std::unique_ptr<TKesvan> searchedComponent()
{
    auto k = std::make_unique<TKesvan>();
    connectSample(*k);
    k->SetDensity(1.2);
    TSearchFilter filter;
    filter.Clear();
    filter.Freq = QStringLiteral("50");
    EXPECT_TRUE(k->SetSearchFilter(filter)) << k->SearchError().toStdString();
    EXPECT_TRUE(k->SearchFans(0, 0, false)) << k->SearchError().toStdString();
    TFanListItem* fan = nullptr;
    for (int i = 0; i < k->SearchResult->Count() && !fan; ++i)
        if (k->SearchResult->GetItem(i)->FvTyp == QStringLiteral("RKE 400-3EC"))
            fan = k->SearchResult->GetItem(i);
    EXPECT_NE(fan, nullptr);
    if (!fan)
        return k;
    k->LoadData(fan->FvTyp, fan->FFrequency, fan->FMotorID);
    const auto [V, p] = reachableDuty(*k);
    EXPECT_TRUE(k->CheckFans(*fan, V, p, 0.0, false)) << k->SearchError().toStdString();
    EXPECT_TRUE(k->FindFansByName(QStringLiteral("RKE"), 0)) << k->SearchError().toStdString();
    k->SetCurveIndex(1);
    k->ProcessOP(V, p, false);
    return k;
}

TEST(KesvanAssign, CopiesTheStateDeeply)
{
    std::unique_ptr<TKesvan> source = searchedComponent();
    const QStringList expected = describe(*source);
    // The copy is worth testing only when the source holds something in every list.
    ASSERT_TRUE(expected.contains(QStringLiteral("variant 100003")));
    ASSERT_GT(source->SearchResult->Count(), 1);
    ASSERT_GT(source->CheckedFans->Count(), 0);
    ASSERT_GT(source->DFResults->Count(), 0);
    ASSERT_GT(source->LineField().Count(), 1);

    TKesvan copy;
    copy.SetDataPrefix(QStringLiteral("OWN"));
    copy.SetExcludedCats(QStringLiteral("7"));
    copy.Assign(*source, false);
    EXPECT_EQ(describe(copy), expected);
    EXPECT_EQ(copy.Catalog(), QStringLiteral("KFX.mdb"));
    EXPECT_EQ(copy.SearchFilter().Freq, QStringLiteral("50"));
    // Not copied: the target keeps its own.
    EXPECT_EQ(copy.DataPrefix(), QStringLiteral("OWN"));
    EXPECT_EQ(copy.ExcludedCats(), QStringLiteral("7"));
    EXPECT_TRUE(copy.SerieName().isEmpty());
    ASSERT_NE(copy.CurCurve(), nullptr);
    EXPECT_EQ(copy.CurCurve(), copy.LineField().Items(1)) << "the current curve is the copy's own";

    const TypeKeys other = anotherType(*source);
    ASSERT_FALSE(other.vtyp.isEmpty());
    // Changing the source's lists, points and curves in place, loading another fan type into it
    // and finally destroying it leaves the copy as it was.
    source->CheckedFans->GetItem(0)->ArtNr = QStringLiteral("changed");
    source->CheckedFans->GetItem(0)->OPDaten->Vol = -1.0;
    source->DFResults->GetItem(0)->ArtNr = QStringLiteral("changed");
    source->DFResults->GetItem(0)->AddFiles.AddItem();
    source->SearchResult->GetItem(0)->FvTyp = QStringLiteral("changed");
    source->MainOP().Vol = -1.0;
    source->LineField().Items(0)->CurveParameter = -1.0;
    source->fVarianten->GetItem(0)->ArtNr = QStringLiteral("changed");
    EXPECT_EQ(describe(copy), expected);
    source->SearchResult->ClearData();
    source->CheckedFans->ClearData();
    source->DFResults->ClearData();
    source->LoadData(other.vtyp, other.freq, other.motor);
    ASSERT_TRUE(source->DataLoaded());
    EXPECT_EQ(describe(copy), expected);
    source.reset();
    EXPECT_EQ(describe(copy), expected);
}

TEST(KesvanAssign, UnloadAndEarlierStateOfTheTarget)
{
    std::unique_ptr<TKesvan> source = searchedComponent();
    ASSERT_TRUE(source->DataLoaded());

    // A target with a search and a fan type of its own: afterwards it holds the source's only.
    TKesvan target;
    connectSample(target);
    ASSERT_TRUE(target.SearchFans(0, 0, false));
    ASSERT_GT(target.SearchResult->Count(), source->SearchResult->Count());
    const TypeKeys other = anotherType(*source);
    target.LoadData(other.vtyp, other.freq, other.motor);
    ASSERT_TRUE(target.DataLoaded());
    target.Assign(*source, true);
    EXPECT_FALSE(target.DataLoaded());
    EXPECT_EQ(target.SearchResult->Count(), source->SearchResult->Count());
    EXPECT_EQ(target.DefinedAreas().Count(), source->DefinedAreas().Count());
    EXPECT_EQ(target.vTyp(), QStringLiteral("RKE 400-3EC"));

    // Assigning a component to itself changes nothing.
    const QStringList before = describe(*source);
    source->Assign(*source, false);
    EXPECT_EQ(describe(*source), before);
}

} // namespace
