#pragma once
// The small generated sample catalogue for the variant, accessory and kit tests: written once per
// test executable into a temporary folder, opened through a connection holder with the provider
// and password of its "DBConn.cfg"; writable copies for tests that need rows the catalogue lacks.

#include "base/WKADOCom.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace samplehold {

/// A folder with the data set (or a copy of its catalogue) below it.
struct SampleFolder {
    QTemporaryDir dir;
    QString source() const { return dir.path() + QStringLiteral("/Source/"); }
};

/// The small data set, generated on first use and kept for the rest of the executable.
inline const SampleFolder& smallData()
{
    static const std::unique_ptr<SampleFolder> folder = [] {
        auto f = std::make_unique<SampleFolder>();
        QString error;
        if (!f->dir.isValid() || !fs::samplegen::generateSampleData({f->dir.path(), 0, 1}, &error))
            ADD_FAILURE() << "sample data: " << error.toStdString();
        return f;
    }();
    return *folder;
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
    auto f = std::make_unique<SampleFolder>();
    EXPECT_TRUE(QDir().mkpath(f->source()));
    const QString file = f->source() + QStringLiteral("KFX.mdb");
    EXPECT_TRUE(QFile::copy(smallData().source() + QStringLiteral("KFX.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    auto com = holderOn(*f, dbmReadWrite);
    EXPECT_TRUE(com->StartConn());
    TWKADOQuery* q = com->NewQuery();
    for (const char* sql : statements) {
        q->setSql(QString::fromUtf8(sql));
        q->execSql();
    }
    com->StopConn(dcsNew);
    return f;
}

} // namespace samplehold
