// The update run as a sequence over its services (attempt counter, message, update, reload), the
// rule which downloaded files advance the progress, and unpacking and importing the data archives.
#include "UpdateRun.h"

#include "base/update/DataArchives.h"
#include "platform/db/CatalogueFile.h"

#include <QFileInfo>
#include <cstring>
#include <exception>

using namespace Qt::Literals::StringLiterals;

QString UpdateFailedText()
{
    return u"Update konnte nicht durchgeführt werden, bitte Internetverbindung prüfen"_s;
}

bool RunUpdateSequence(TRunUpdateServices& s)
{
    // No attempt without the lock: nothing to count, and the start-up goes on with what it has.
    if (!s.UpdateLockHeld()) {
        s.ReloadData();
        return false;
    }
    bool result = true;
    if (s.UpdateID() >= kMaxUpdateAttempts) {
        s.ShowMessage(UpdateFailedText());
        s.WriteUpdateID(0);
        // No further attempt; the existing catalogue is used when it is there.
        result = !s.CatalogueUsable();
    } else {
        // Counted before the run: a run that never returns still counts.
        const int counted = s.UpdateID();
        s.WriteUpdateID(counted + 1);
        if (s.AppDirAccess()) {
            const int files = s.GetFileCount();
            if (s.CheckCutShort()) {
                // The server was not heard out: no update was tried, so none is counted, and the
                // start-up goes on with what it has.
                s.WriteUpdateID(counted);
                result = false;
            } else {
                if (files > 0)
                    s.ShowSubProgress(files);
                s.DoUpdate();
                result = s.AppNeedsRestart();
            }
        }
    }
    if (result)
        return true;
    s.ReloadData();
    return false;
}

QString UpdateLockUnusableText(const QString& lockPath, TUpdateLockFault fault, int error)
{
    QString why;
    switch (fault) {
    case TUpdateLockFault::Link:
        why = u"An ihrer Stelle steht eine Verknüpfung (symbolischer Link)."_s;
        break;
    case TUpdateLockFault::NotAFile:
        why = u"An ihrer Stelle steht ein Ordner oder etwas anderes als eine gewöhnliche Datei."_s;
        break;
    case TUpdateLockFault::NoAccess:
        why = u"Dieser Benutzer darf sie nicht öffnen oder anlegen."_s;
        break;
    case TUpdateLockFault::None:
    case TUpdateLockFault::Other:
        why = u"Systemfehler %1 (%2)."_s.arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
        break;
    }
    return u"Die Sperrdatei für Updates „%1“ kann nicht verwendet werden: %2\nUpdates werden nicht "
           u"durchgeführt, bis sie entfernt ist (das Programm legt sie dann neu an)."_s
        .arg(lockPath, why);
}

bool FileDownloadAdvances(const QString& fileName, int filesInUpdate)
{
    const QString name = QFileInfo(QString(fileName).replace(u'\\', u'/')).fileName();
    return filesInUpdate > 0 && name.compare(u"ZORVEX.INF"_s, Qt::CaseInsensitive) != 0;
}

QString ArchiveSetAsideText(const QString& archiveName)
{
    return u"Das heruntergeladene Datenarchiv „%1“ ist unbrauchbar und wurde nicht übernommen; die bisherigen "
           u"Daten bleiben in Gebrauch. Es liegt nun als „%1%2“ im Datenordner."_s
        .arg(archiveName, QString::fromLatin1(fs::update::kRefusedArchiveSuffix));
}

QList<TUnpackedCatalogue> UnpackDataArchivesAndImport(
    const QString& dataFolder, const QString& password, QStringList* errors, QStringList* setAside)
{
    QList<TUnpackedCatalogue> result;
    for (const QString& database :
        fs::update::unpackDataArchives(dataFolder, errors, fs::update::kMaxDataArchiveBytes, setAside)) {
        TUnpackedCatalogue c { database, {} };
        if (fs::db::detectDatabaseFile(database) == fs::db::DatabaseFileKind::Jet) {
            try {
                c.ImportedCopy = fs::db::sqliteFileForAccessFile(database, password);
            } catch (const std::exception& e) {
                if (errors)
                    *errors << QString::fromUtf8(e.what());
            }
        }
        result << c;
    }
    return result;
}
