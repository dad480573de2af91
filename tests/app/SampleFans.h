#pragma once
// A generated sample catalogue as the viewer's tests open it: the viewer's connection settings on
// a sample folder, the catalogue tree read through them, its fan entries found by type name, and
// a fan component of the test's own on the same catalogue whose values the viewer's must match.

#include "ViewerSeams.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleConfig.h"

#include "../fancomp/sample_catalogue.h"

#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace apptest {

/// The viewer's connection settings on the catalogue of a sample folder (with its trailing "/"):
/// "Source/KFX.mdb" there, with the password its "DBConn.cfg" names.
inline TViewerCatalogue catalogueIn(const QString& folder)
{
    namespace cfg = fs::samplegen::config;
    QSettings ini(folder + QString::fromUtf8(cfg::kFileName), QSettings::IniFormat);
    ini.beginGroup(QString::fromUtf8(cfg::kSection));
    return { QStringLiteral("Microsoft.JET.OLEDB.4.0"), folder + QStringLiteral("Source/"), QStringLiteral("KFX.mdb"),
             ini.value(QString::fromUtf8(cfg::kCatalogPasswordKey)).toString() };
}

/// The viewer's connection settings on the small sample catalogue.
inline TViewerCatalogue sampleCatalogue()
{
    return catalogueIn(sampletest::smallSample().dir.path() + QLatin1Char('/'));
}

/// The catalogue tree read through the settings; a tree that does not load fails the test.
inline std::unique_ptr<TListOfFans> loadFanTree(const TViewerCatalogue& c)
{
    auto tree = std::make_unique<TListOfFans>();
    tree->SetProvider(c.Provider);
    tree->SetSource(c.Source);
    tree->SetCatalog(c.Catalog);
    tree->SetDBPW(c.Password);
    if (!tree->LoadFanList())
        ADD_FAILURE() << "fan list: " << tree->LastError().toStdString();
    return tree;
}

/// The catalogue tree of the small sample, loaded once for the test executable; the tests only
/// read it.
inline TListOfFans& sampleTree()
{
    static const std::unique_ptr<TListOfFans> tree = loadFanTree(sampleCatalogue());
    return *tree;
}

/// Every fan entry below node, depth first: a node's own entries before those of its sub-nodes.
inline void collectFans(TCatListItem* node, std::vector<TFanListItem*>& out)
{
    for (int i = 0; node->FanList && i < node->FanList->Count(); ++i)
        out.push_back(node->FanList->GetItem(i));
    for (int i = 0; node->SubItems && i < node->SubItems->Count(); ++i)
        collectFans(node->SubItems->GetItem(i), out);
}

/// The first fan entry of the tree whose type name starts with prefix and that accept takes (any,
/// without accept); none fails the test, naming the types there are.
inline TFanListItem* findFan(TListOfFans& tree, const QString& prefix,
                             const std::function<bool(const TFanListItem&)>& accept = {})
{
    std::vector<TFanListItem*> all;
    for (int i = 0; i < tree.Count(); ++i)
        collectFans(tree.GetItem(i), all);
    for (TFanListItem* f : all)
        if (f->FvTyp.startsWith(prefix) && (!accept || accept(*f)))
            return f;
    QStringList names;
    for (TFanListItem* f : all)
        names << f->FvTyp;
    ADD_FAILURE() << "no fan " << prefix.toStdString() << " among " << names.join(QStringLiteral(", ")).toStdString();
    return nullptr;
}

/// A fan component on the catalogue, read only and with the program's release code, as the
/// viewer configures its own.
inline void connectComponent(TKesvan& k, const TViewerCatalogue& c)
{
    k.SetProvider(c.Provider);
    k.SetSource(c.Source);
    k.SetCatalog(c.Catalog);
    k.SetDBPW(c.Password);
    k.SetDBMode(dbmRead);
    k.SetFixedActiveCode(QStringLiteral("TAR")); // the program's release code filters the variants
}

/// A fan component of the test's own on a fan entry, configured as the viewer configures its own
/// (density, noise system 0 = unweighted), on one of its variants: the values it computes are
/// those the viewer must show.
struct ReferenceComponent {
    std::unique_ptr<TKesvan> k = std::make_unique<TKesvan>();
    TProcessOPResult result = popNotReached;

    ReferenceComponent(const TViewerCatalogue& c, const TFanListItem& fan, double density, int noise, int variant = 0)
    {
        connectComponent(*k, c);
        k->SetDensity(density);
        k->SetNoiseSystem(noise == 0 ? nps_NW : nps_AW);
        k->LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
        if (k->fVarianten && variant < k->fVarianten->Count())
            k->SetVarIndex(variant);
    }
    void duty(double vol, double dp)
    {
        k->SetOPVol(vol);
        k->SetOPdp(dp);
        result = k->ProcessOP(false);
    }
    /// A duty on the maximum curve's middle point, a tenth below its pressure (whole numbers).
    std::pair<double, double> middleDuty()
    {
        k->GoToMaxCurve();
        const int keep = k->CurvePoints();
        k->SetCurvePoints(10);
        k->SetPointIndex(5);
        const std::pair<double, double> d{ std::round(k->Airflow()), std::round(k->statPressure() * 0.9) };
        k->SetCurvePoints(keep);
        k->SetCurveIndex(-1);
        return d;
    }
};

} // namespace apptest
