#pragma once
// Connection holders on the small generated sample catalogue for the variant, accessory and kit
// tests: the shared data set (read only) and private copies changed by a few statements for rows
// the catalogue lacks. The provider and password come from the data set's "DBConn.cfg".

#include "base/WKADOCom.h"
#include "sample_catalogue.h"
#include "samplegen/SampleConfig.h"
#include "support/QtPrint.h"

#include <QSettings>
#include <initializer_list>
#include <memory>

namespace samplehold {

using SampleFolder = sampletest::CatalogueFolder;

/// The small data set of the test executable.
inline const SampleFolder& smallData()
{
    return sampletest::smallSample();
}

/// A holder on the catalogue below folder, configured from the data set's "DBConn.cfg".
inline std::unique_ptr<TWKADOCom> holderOn(const SampleFolder& folder, TDBmode mode = dbmRead)
{
    namespace cfg = fs::samplegen::config;
    QSettings ini(smallData().dir.filePath(QString::fromUtf8(cfg::kFileName)), QSettings::IniFormat);
    ini.beginGroup(QString::fromUtf8(cfg::kSection));
    auto com = std::make_unique<TWKADOCom>();
    com->setProvider(ini.value(QString::fromUtf8(cfg::kProviderKey)).toString());
    com->setPassword(ini.value(QString::fromUtf8(cfg::kCatalogPasswordKey)).toString());
    com->setSource(folder.source());
    com->setCatalog(QStringLiteral("KFX.mdb"));
    com->setMode(mode);
    return com;
}

/// A holder on the shared small catalogue (read only).
inline std::unique_ptr<TWKADOCom> smallHolder()
{
    return holderOn(smallData());
}

/// A private copy of the small catalogue, changed by the given statements (Access dialect).
inline std::unique_ptr<SampleFolder> changedCopy(std::initializer_list<const char*> statements)
{
    auto f = sampletest::copyOfSmallSample();
    sampletest::execute(*f, statements);
    return f;
}

} // namespace samplehold
