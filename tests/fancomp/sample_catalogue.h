#pragma once
// The generated sample catalogue for the component's tests: the small data set written once per
// test suite into a temporary folder, copies of its catalogue that a test may change, and the
// connection settings that open it.

#include "base/WKADOCom.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sampletest {

/// A folder with a catalogue "KFX.mdb" below "Source/".
struct CatalogueFolder {
    QTemporaryDir dir;
    QString source() const { return dir.path() + QStringLiteral("/Source/"); }
    QString file() const { return source() + QStringLiteral("KFX.mdb"); }
};

/// The small sample data set, generated on first use and kept for the rest of the executable.
inline const CatalogueFolder& smallSample()
{
    static const std::unique_ptr<CatalogueFolder> folder = [] {
        auto f = std::make_unique<CatalogueFolder>();
        QString error;
        if (!f->dir.isValid() || !fs::samplegen::generateSampleData({ f->dir.path(), 0, 1 }, &error))
            ADD_FAILURE() << "sample data: " << error.toStdString();
        return f;
    }();
    return *folder;
}

/// The catalogue password the data set's configuration names.
inline QString samplePassword()
{
    QSettings cfg(smallSample().dir.path() + QStringLiteral("/") + QString::fromUtf8(fs::samplegen::config::kFileName),
        QSettings::IniFormat);
    cfg.beginGroup(QString::fromUtf8(fs::samplegen::config::kSection));
    return cfg.value(QString::fromUtf8(fs::samplegen::config::kCatalogPasswordKey)).toString();
}

/// Points a catalogue reader (the fan component, the catalogue tree, the price tables: anything
/// with the connection setters) at the catalogue below folder, with the data set's password.
template<class Reader> void connectTo(Reader& reader, const CatalogueFolder& folder = smallSample())
{
    reader.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    reader.SetSource(folder.source());
    reader.SetCatalog(QStringLiteral("KFX.mdb"));
    reader.SetDBPW(samplePassword());
}

/// The same, opened for reading only.
template<class Reader> void connectReadOnly(Reader& reader, const CatalogueFolder& folder = smallSample())
{
    connectTo(reader, folder);
    reader.SetDBMode(dbmRead);
}

/// A private copy of the small catalogue that a test may change.
inline std::unique_ptr<CatalogueFolder> copyOfSmallSample()
{
    auto f = std::make_unique<CatalogueFolder>();
    EXPECT_TRUE(QDir().mkpath(f->source()));
    EXPECT_TRUE(QFile::copy(smallSample().file(), f->file()));
    QFile::setPermissions(f->file(), QFile::ReadOwner | QFile::WriteOwner);
    return f;
}

/// Runs statements (Access dialect) on a catalogue file opened for writing.
inline void execute(const CatalogueFolder& f, std::initializer_list<const char*> statements)
{
    TWKADOCom com;
    com.setProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    com.setSource(f.source());
    com.setCatalog(QStringLiteral("KFX.mdb"));
    com.setMode(dbmReadWrite);
    ASSERT_TRUE(com.StartConn());
    TWKADOQuery* q = com.NewQuery();
    for (const char* sql : statements) {
        q->setSql(QString::fromUtf8(sql));
        q->execSql();
    }
    com.StopConn(dcsNew);
}

/// Every row of a statement, the given fields of each as text ("<null>" for NULL).
inline std::vector<QStringList> rows(const CatalogueFolder& f, const char* sql, const QStringList& fields)
{
    TWKADOCom com;
    com.setProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    com.setSource(f.source());
    com.setCatalog(QStringLiteral("KFX.mdb"));
    std::vector<QStringList> out;
    if (!com.StartConn()) {
        ADD_FAILURE() << "cannot open " << f.file().toStdString();
        return out;
    }
    TWKADOQuery* q = com.NewQuery();
    q->setSql(QString::fromUtf8(sql));
    q->Open();
    for (q->first(); !q->eof(); q->next()) {
        QStringList row;
        for (const QString& field : fields)
            row.append(q->EmptyField(field) ? QStringLiteral("<null>") : q->AsString(field, QString()));
        out.push_back(row);
    }
    com.StopConn(dcsNew);
    return out;
}

} // namespace sampletest
