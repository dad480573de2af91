// The benchmarks' shared set-up: the sample data set (given or generated), its "DBConn.cfg"
// connection, and the catalogue tree and fan component pointed at it.
#include "BenchCatalogue.h"

#include "base/WKDBConn.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>


namespace bench {

namespace {

QString configText(const char* text)
{
    // The configuration constants are UTF-8 C strings.
    return QString::fromUtf8(text);
}

/// The [Connection] section of the data set's "DBConn.cfg".
QString connectionValue(const QString& folder, const char* key, const QString& fallback = QString())
{
    // When the file or the key is missing, QSettings returns fallback, which is an empty string
    // unless one is given.
    QSettings cfg(folder + u'/' + configText(fs::samplegen::config::kFileName), QSettings::IniFormat);
    cfg.beginGroup(configText(fs::samplegen::config::kSection));
    return cfg.value(configText(key), fallback).toString();
}

/// The tree and the fan component take the same connection settings, passed to their own
/// connection holder.
template <typename CatalogueReader>
void connectReadOnly(CatalogueReader& reader, const SampleConnection& c)
{
    // Any reader with these setters works. The catalogue is always kCatalogueFile and the mode is
    // always read-only.
    reader.SetProvider(c.provider);
    reader.SetDBPW(c.password);
    reader.SetSource(c.source);
    reader.SetCatalog(kCatalogueFile);
    reader.SetDBMode(dbmRead);
}

void collect(TCatListItem* node, std::vector<TFanListItem*>& out)
{
    // A null FanList or SubItems counts as empty; each node's fans come before those of its sub
    // nodes, depth first.
    for (int i = 0; node->FanList && i < node->FanList->Count(); ++i)
        out.push_back(node->FanList->GetItem(i));
    for (int i = 0; node->SubItems && i < node->SubItems->Count(); ++i)
        collect(node->SubItems->GetItem(i), out);
}

} // namespace

bool SampleCatalogue::prepare(const QString& folder, int fanTypeCount, QString* error)
{
    // A given folder is taken as it is: nothing is generated and fGenerated stays unused.
    if (!folder.isEmpty()) {
        fFolder = folder;
        return true;
    }
    QString why;
    // QTemporaryDir is invalid when its folder could not be created. On this path and the next,
    // error is written without a check, so it must not be null.
    if (!fGenerated.isValid()) {
        *error = QStringLiteral("the sample could not be generated: no temporary folder");
        return false;
    }
    // The third value is seed 1, so every generated sample of one size is the same.
    if (!fs::samplegen::generateSampleData({ fGenerated.path(), fanTypeCount, 1 }, &why)) {
        *error = QStringLiteral("the sample could not be generated: ") + why;
        return false;
    }
    fFolder = fGenerated.path();
    return true;
}

SampleConnection SampleCatalogue::connection() const
{
    return sampleConnection(fFolder);
}

QString SampleCatalogue::archivePassword() const
{
    return connectionValue(fFolder, fs::samplegen::config::kArchivePasswordKey);
}

const LargeCatalogue& largeCatalogue()
{
    // The lambda runs once, and the static pointer keeps a generated temporary folder alive until
    // the process exits.
    static const auto catalogue = [] {
        auto c = std::make_unique<LargeCatalogue>();
        const QString named = qEnvironmentVariable("FS_BENCH_CATALOGUE");
        // A named folder without Source/KFX.mdb is an error; no sample is generated in its place.
        if (!named.isEmpty() && !QFileInfo::exists(named + QStringLiteral("/Source/") + kCatalogueFile)) {
            c->error = QStringLiteral("no catalogue in %1").arg(named);
            return c;
        }
        // With an empty name, prepare generates kLargeFanTypeCount fan types.
        c->ok = c->sample.prepare(named, fs::samplegen::kLargeFanTypeCount, &c->error);
        c->folder = c->sample.folder();
        return c;
    }();
    return *catalogue;
}

SampleConnection sampleConnection(const QString& folder)
{
    // A missing provider key falls back to the sample's provider, while a missing password becomes
    // empty.
    return { connectionValue(folder, fs::samplegen::config::kProviderKey, configText(fs::samplegen::config::kProvider)),
             connectionValue(folder, fs::samplegen::config::kCatalogPasswordKey), folder + QStringLiteral("/Source/") };
}

TDBConn connectionSettings(const SampleConnection& c, const QString& catalog)
{
    TDBConn settings;
    settings.Provider = c.provider;
    settings.Password = c.password;
    settings.Source = c.source;
    settings.Catalog = catalog;
    settings.Mode = dbmRead;
    return settings;
}

void connectTree(TListOfFans& tree, const SampleConnection& c)
{
    connectReadOnly(tree, c);
}

void connectComponent(TKesvan& k, const SampleConnection& c)
{
    connectReadOnly(k, c);
}

std::vector<TFanListItem*> fanEntries(const TListOfFans& tree)
{
    std::vector<TFanListItem*> fans;
    for (int i = 0; i < tree.Count(); ++i)
        collect(tree.GetItem(i), fans);
    return fans;
}

int countFanTypes(const TListOfFans& tree)
{
    int n = 0;
    // The third level is assumed here: every top node and every sub node must have SubItems, and
    // every third-level node a FanList. Unlike collect, nothing here checks for null.
    for (int m = 0; m < tree.Count(); ++m)
        for (int s = 0; s < tree.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = tree.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r)
                n += sub->SubItems->GetItem(r)->FanList->Count();
        }
    return n;
}

// Returns the first non-empty FanList's first entry, in the same order as countFanTypes, or
// nullptr when all are empty.
const TFanListItem* firstFanType(const TListOfFans& tree)
{
    for (int m = 0; m < tree.Count(); ++m)
        for (int s = 0; s < tree.GetItem(m)->SubItems->Count(); ++s) {
            const TCatListItem* sub = tree.GetItem(m)->SubItems->GetItem(s);
            for (int r = 0; r < sub->SubItems->Count(); ++r)
                if (sub->SubItems->GetItem(r)->FanList->Count() > 0)
                    return sub->SubItems->GetItem(r)->FanList->GetItem(0);
        }
    return nullptr;
}

} // namespace bench
