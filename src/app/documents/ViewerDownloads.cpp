// The download panels' documents: the panels a type, variant or accessory offers, the local names
// and folders of its files, fetching them with their failure messages, the checked copy, unpacking
// a CAD file from its archive, and the desktop services behind a click.
#include "ViewerDownloads.h"
#include "DocumentOpen.h"
#include "UserMessages.h"

#include "FileFetch.h"
#include "ViewerFileNames.h"
#include "base/WKDownload.h"
#include "base/WKLanguage.h"
#include "base/WKShellOpen.h"
#include "base/WKZip.h"
#include "fancomp/Accessories.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/KesvanVariants.h"
#include "platform/core/SafeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Serves as the German title of both tender panels, and as the key handed to the translation hook
// for their displayed title.
const QString kTenderTitle = QStringLiteral("Ausschreibungstext");

// Without a translation hook the German text is shown unchanged.
QString Translated(const std::function<QString(const QString&)>& translate, const QString& text)
{
    return translate ? translate(text) : text;
}

// Keeps the German title in TitleDe beside the translated one. The file type is normalised (" PDF"
// becomes "ftpdf") and the folder loses trailing separators, so PlacesOfTag later sees "CAD"
// rather than "CAD/".
TDownloadPanelData AddFilePanel(const TAddFile& file, const std::function<QString(const QString&)>& translate)
{
    TDownloadPanelData p;
    p.TitleDe = file.Title;
    p.Title = Translated(translate, file.Title);
    p.FileName = file.FileName;
    p.FileType = NormalFileType(file.FileType);
    p.Tag = dtAddFile;
    p.Folder = NormalFolder(file.Folder);
    return p;
}

// Takes the file type as given, so callers pass it already in "ft…" form. No folder is set,
// because these tags have fixed server folders in PlacesOfTag.
TDownloadPanelData SimplePanel(const QString& title, const QString& type, int tag, const QString& file,
                               const std::function<QString(const QString&)>& translate)
{
    TDownloadPanelData p;
    p.TitleDe = title;
    p.Title = Translated(translate, title);
    p.FileType = type;
    p.Tag = tag;
    p.FileName = file;
    return p;
}

// One panel offers two files of the same text key: the document under docTag and the plain text
// under txtTag. RunPanelClick hands either tag to a tender hook instead of downloading.
TDownloadPanelData TenderPanel(int docTag, int txtTag, const QString& key,
                               const std::function<QString(const QString&)>& translate)
{
    TDownloadPanelData p = SimplePanel(kTenderTitle, QStringLiteral("ftdoc"), docTag, key, translate);
    p.SecondFileType = QStringLiteral("fttxt");
    p.SecondTag = txtTag;
    return p;
}

void AddFilePanels(std::vector<TDownloadPanelData>& panels, const TAddFileList& files,
                   const std::function<QString(const QString&)>& translate)
{
    // Entries that are null or lack a file name or file type are skipped. The others keep the
    // list's order.
    for (int i = 0; i < files.Count(); ++i) {
        const TAddFile* f = files.GetItem(i);
        if (f && !f->FileName.isEmpty() && !f->FileType.isEmpty())
            panels.push_back(AddFilePanel(*f, translate));
    }
}

// Copies source to target through a safe write: target is replaced only when complete.
bool CopyFileSafely(const QString& source, const QString& target, QString* error)
{
    // Open and read failures carry Qt's error string through GermanDetail; write failures use
    // SafeFile's own text.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = GermanDetail(in.errorString());
        return false;
    }
    fs::SafeFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorText();
        return false;
    }
    while (!in.atEnd()) {
        // Copies in blocks of 64 KiB, so large files never sit in memory whole.
        const QByteArray block = in.read(1 << 16);
        // An empty block without an error does not stop the loop; atEnd decides.
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = GermanDetail(in.errorString());
            // Cancelling drops the partial output, so an existing target stays as it was.
            out.cancel();
            return false;
        }
        if (out.write(block) != block.size()) {
            *error = out.errorText();
            out.cancel();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorText();
        return false;
    }
    return true;
}

// The server path and local subfolder of a download tag; false for tags that download nothing or
// an additional file whose folder is not a plain name.
bool PlacesOfTag(int tag, const QString& folder, QString& serverPath, QString& subfolder)
{
    // Example: dtManual gives serverPath "PDF_BA/" and subfolder "Data/PDF_BA/". dtAddFile with
    // folder "CAD" gives "CAD/" and "Data/CAD/".
    switch (tag) {
    case dtManual:
        serverPath = QStringLiteral("PDF_BA/");
        break;
    case dtMountingPdf:
        serverPath = QStringLiteral("PDF_CS/");
        break;
    case dtProductInfo:
        serverPath = QStringLiteral("PDF_ACC/");
        break;
    case dtAddFile:
        // A folder that IsPlainFileName rejects yields false, so no server path or local subfolder
        // is ever built from it.
        if (!IsPlainFileName(folder))
            return false;
        serverPath = folder + QLatin1Char('/');
        break;
    default:
        return false;
    }
    subfolder = QStringLiteral("Data/") + serverPath;
    return true;
}

bool IsCadExtension(const QString& ext)
{
    // Compares lower-case text only. Callers pass FileTypeExtension's result, which is already
    // lower-cased.
    return ext == QLatin1String("dxf") || ext == QLatin1String("stp") || ext == QLatin1String("ifc");
}

// Unpacks archive into a fresh folder inside its own folder, copies the entry "<archive
// name>.<ext>" to target, and removes the unpacked files; the archive stays.
bool SaveFromArchive(const QString& archive, const QString& ext, const QString& target, QString* error)
{
    const QFileInfo info(archive);
    // The temporary folder sits beside the archive. QTemporaryDir deletes it with its contents
    // when this function returns, on success and on failure alike.
    QTemporaryDir unpacked(info.absolutePath() + QStringLiteral("/.unzip-XXXXXX"));
    if (!unpacked.isValid()) {
        *error = GermanDetail(unpacked.errorString());
        return false;
    }
    // A negative result means the unpacking failed. Its message is then passed through
    // GermanDetail like the other errors.
    if (UnzipAllFiles(archive, unpacked.path(), QString(), error) < 0) {
        *error = GermanDetail(*error);
        return false;
    }
    // Example: archive "Fan_Vers3.zip" with ext "dxf" looks for "Fan_Vers3.dxf"; completeBaseName
    // strips only the last suffix.
    const QString wanted = info.completeBaseName() + QLatin1Char('.') + ext;
    QString found;
    // Only files at the top of the unpacked folder are searched, hidden ones included. The name is
    // matched ignoring case, and if several match, the last one listed wins.
    const QStringList entries = QDir(unpacked.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            found = unpacked.path() + QLatin1Char('/') + entry;
    if (found.isEmpty()) {
        *error = TranslateText(QStringLiteral("Datei nicht gefunden.")) + QStringLiteral(" (") + wanted + QLatin1Char(')');
        return false;
    }
    return CopyFileSafely(found, target, error);
}

} // namespace

QString NormalFileType(const QString& fileType)
{
    // Examples: " PDF " becomes "ftpdf", "ftDXF" becomes "ftdxf", and an empty or blank type stays
    // empty.
    QString t = fileType.trimmed().toLower();
    if (t.isEmpty())
        return t;
    return t.startsWith(QLatin1String("ft")) ? t : QStringLiteral("ft") + t;
}

QString FileTypeExtension(const QString& fileType)
{
    // Drops the "ft" prefix and keeps at most five characters. "ftpdf" gives "pdf" and "STP" gives
    // "stp".
    return NormalFileType(fileType).mid(2, 5);
}

QString NormalFolder(const QString& folder)
{
    // Only the ends are touched: " Data\\/ " becomes "Data", while inner separators stay.
    QString f = folder.trimmed();
    while (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))
        f.chop(1);
    return f;
}

std::vector<TDownloadPanelData> DocumentationPanels(const TKesvan& kesvan, const TVariante* variant,
                                                    const std::function<QString(const QString&)>& translate)
{
    // Panel order is the tender text (only when a variant with a tender key is given), then
    // manual, mounting scheme and additional files. The tag of each panel decides later where its
    // file is fetched from.
    std::vector<TDownloadPanelData> panels;
    if (variant && !variant->AText.isEmpty())
        panels.push_back(TenderPanel(dtTenderDoc, dtTenderTxt, variant->AText, translate));
    if (!kesvan.Betriebsanleitung().isEmpty())
        panels.push_back(SimplePanel(QStringLiteral("Betriebsanleitung"), QStringLiteral("ftpdf"), dtManual,
                                     kesvan.Betriebsanleitung(), translate));
    if (!kesvan.AufbauschemaPDF().isEmpty())
        panels.push_back(SimplePanel(QStringLiteral("Aufbauschema"), QStringLiteral("ftpdf"), dtMountingPdf,
                                     kesvan.AufbauschemaPDF(), translate));
    AddFilePanels(panels, kesvan.AddFileList, translate);
    return panels;
}

std::vector<TDownloadPanelData> AccessoryPanels(const TAccessory& accessory,
                                                const std::function<QString(const QString&)>& translate)
{
    // Order is product information, tender text, then the accessory's additional files.
    std::vector<TDownloadPanelData> panels;
    if (!accessory.PDFFile.isEmpty())
        panels.push_back(SimplePanel(QStringLiteral("Produktinformationen"), QStringLiteral("ftpdf"), dtProductInfo,
                                     accessory.PDFFile, translate));
    if (!accessory.AText.isEmpty())
        panels.push_back(TenderPanel(dtAccTenderDoc, dtAccTenderTxt, accessory.AText, translate));
    AddFilePanels(panels, accessory.AddFileList, translate);
    return panels;
}

QString LocalDocumentName(const QString& fileName, quint16 languageId)
{
    QString result = fileName;
    // Only the first "LNG_" is replaced, found ignoring case. Example: "Manual_LNG_X.pdf" with
    // languageId 1031 gives "Manual_DE_X.pdf"; any other id gives "Manual_EN_X.pdf".
    const qsizetype at = result.indexOf(QLatin1String("LNG_"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, 4, languageId == 1031 ? QStringLiteral("DE_") : QStringLiteral("EN_"));
    return result;
}

QString DownloadFailureMessage(int status, const QString& fileName)
{
    const QString support = TranslateText(QStringLiteral("Bitte wenden Sie sich an den Kesvan - Support."));
    const auto named = [&fileName](const QString& text) { return TranslateText(text).arg(fileName); };
    // Success and cancellation give an empty text, which DownloadDataFile takes as "show nothing".
    // Any status not listed falls to the general message in the default branch.
    switch (status) {
    case kFetchOk:
    case kFetchCancelled:
        return QString();
    case kFetchNotAFile:
        return TranslateText(QStringLiteral(
            "Datei konnte nicht erstellt werden, bitte Schreib- und Änderungsrechte für Kesvan10 bei Ihrer IT anfordern"));
    case kFetchNoFile:
        return TranslateText(QStringLiteral("Für dieses Dokument ist kein gültiger Dateiname hinterlegt.")) + QLatin1Char('\n')
            + support;
    case 404:
        return named(QStringLiteral("Die Datei „%1“ liegt nicht auf dem Download-Server.")) + QLatin1Char('\n') + support;
    case 206:
        return named(QStringLiteral("Die Datei „%1“ konnte nicht geladen werden: Der Download-Server ist nicht "
                                    "erreichbar, oder die Übertragung brach ab."))
            + QLatin1Char('\n')
            + TranslateText(QStringLiteral("Bitte prüfen Sie die Internetverbindung und versuchen Sie es später noch einmal."));
    case kFetchNotUsable:
        return named(QStringLiteral("Die Datei „%1“ kam nicht als brauchbares Dokument vom Download-Server (unvollständig "
                                    "oder eine Fehlerseite)."))
            + QLatin1Char('\n') + support;
    default:
        return named(QStringLiteral("Beim Laden der Datei „%1“ ist ein Fehler aufgetreten.")) + QLatin1Char('\n') + support;
    }
}

bool IsUsableDocument(const QString& path)
{
    const QFileInfo info(path);
    // A missing path, a folder or an empty file is never usable, whatever its type.
    if (!info.isFile() || info.size() == 0)
        return false;
    // Judges the content by its first 512 bytes only.
    const QByteArray head = ReadFileHead(path, 512);
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return head.startsWith("%PDF-");
    // The three types are checked against the same four leading bytes.
    if (suffix == QLatin1String("zip") || suffix == QLatin1String("docx") || suffix == QLatin1String("xlsx"))
        return head.startsWith(QByteArrayLiteral("PK\x03\x04"));
    // HTML is accepted as it is, since HTML content is expected for these names.
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return true;
    // An error page that a server sent with a success status.
    const QByteArray start = head.trimmed().left(15).toLower();
    return !start.startsWith("<!doctype html") && !start.startsWith("<html");
}

bool IsOpenableDocumentType(const QString& suffix)
{
    // Compared ignoring case. A suffix outside this list makes RunPanelClick show the file's
    // folder instead of opening the file.
    static const QStringList types = { QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                       QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("txt"),
                                       QStringLiteral("rtf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                       QStringLiteral("jpeg") };
    return types.contains(suffix.toLower());
}

QString DownloadDataFile(const TDocumentPlaces& places, const TDocumentServices& services, const QString& url,
                         const QString& fileName, const QString& subfolder, int mode, const QString& extension,
                         int* status)
{
    TFetchRequest request;
    request.name = LocalDocumentName(fileName, places.LanguageID);
    // With no data folder the request gets an empty folder rather than a bare subfolder.
    request.folder = places.DataFolder.isEmpty() ? QString() : places.DataFolder + subfolder;
    // A URL is built only when a base URL is given and the localised name passes IsPlainFileName.
    // The name is percent-encoded before it is appended.
    if (!url.isEmpty() && IsPlainFileName(request.name))
        request.url = url + QString::fromLatin1(QUrl::toPercentEncoding(request.name));
    request.usable = IsUsableDocument;
    request.recheckCached = true;
    request.versionExtension = extension;
    // The version number ends at the file's own extension when it differs from the panel's (an
    // archive "…_Vers3.zip" holding a DXF file).
    const QString suffix = QFileInfo(request.name).suffix();
    // Example: for "Plan_Vers3.zip" with extension "dxf", VersionOfName finds no version. Since
    // the name has a suffix, the version is then taken as ending at ".zip".
    if (VersionOfName(request.name, extension) < 0 && !suffix.isEmpty())
        request.versionExtension = suffix;
    // The transfer itself goes through services.Download. On success the fetched local path is
    // returned, otherwise an empty string.
    const TFetchResult result = FetchIfMissing(services.Download, request);
    if (status)
        *status = result.status;
    if (result.ok())
        return result.path;
    // The user reads what happened in words; the status code goes to the log.
    if (result.status != kFetchCancelled)
        qWarning("Fetching %s into %s failed with status %d", qUtf8Printable(request.url),
                 qUtf8Printable(request.folder + request.name), result.status);
    // Mode 2 fetches silently. RunPanelClick passes 1, so its failures reach the user through
    // services.Message.
    if (mode != 2 && services.Message) {
        const QString text = DownloadFailureMessage(result.status, request.name);
        if (!text.isEmpty())
            services.Message(text);
    }
    return QString();
}

TSaveDialogTexts SaveDialogTextsFor(int tag, const QString& extension)
{
    // Every tag and extension other than an additional DXF or STP file gets the PDF texts.
    if (tag == dtAddFile && extension == QLatin1String("dxf"))
        return { QStringLiteral("DXF speichern unter..."), QStringLiteral("DXF - Datei (*.dxf)"), QStringLiteral("dxf") };
    if (tag == dtAddFile && extension == QLatin1String("stp"))
        return { QStringLiteral("STP speichern unter..."), QStringLiteral("STP - Datei(*.stp)"), QStringLiteral("stp") };
    return { QStringLiteral("PDF speichern unter..."), QStringLiteral("PDF - Datei (*.pdf)"), QStringLiteral("pdf") };
}

TPanelClickResult RunPanelClick(const TDocumentPlaces& places, const TDocumentServices& services,
                                const TDownloadPanelData& panel, int tag, const QString& fileType, int button)
{
    // The four tender tags never download anything. The matching hook receives the tag, so it can
    // tell document from text.
    if (tag == dtTenderDoc || tag == dtTenderTxt || tag == dtAccTenderDoc || tag == dtAccTenderTxt) {
        // Tags up to dtTenderTxt in enum order use the variant's hook, the accessory tags the
        // accessory's hook.
        const auto& hook = tag <= dtTenderTxt ? services.TenderText : services.AccessoryTenderText;
        if (!hook)
            return TPanelClickResult::Nothing;
        hook(tag);
        return TPanelClickResult::TenderText;
    }
    const QString ext = FileTypeExtension(fileType);
    if (tag == dtAddFile && ext == QLatin1String("lnk")) {
        // A link is opened only as a web address; anything else could start a program.
        const QUrl link(panel.FileName.trimmed(), QUrl::StrictMode);
        const QString scheme = link.scheme().toLower();
        if (link.isValid() && !link.host().isEmpty()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            if (services.Open)
                services.Open(link.toString());
            return TPanelClickResult::LinkOpened;
        }
        if (services.Message)
            services.Message(TranslateText(QStringLiteral("Der Link ist keine Internet-Adresse und wird nicht geöffnet:"))
                             + QLatin1Char('\n') + panel.FileName);
        return TPanelClickResult::LinkRefused;
    }
    // Reached by every other tag; a panel without a file name does nothing.
    if (panel.FileName.isEmpty())
        return TPanelClickResult::Nothing;
    QString serverPath, subfolder;
    // An additional file with an unusable folder gets the folder-permission message and counts as
    // Failed. Tags without a server place return Nothing silently.
    if (!PlacesOfTag(tag, panel.Folder, serverPath, subfolder)) {
        if (tag == dtAddFile && services.Message)
            services.Message(DownloadFailureMessage(kFetchNotAFile, panel.FileName));
        return tag == dtAddFile ? TPanelClickResult::Failed : TPanelClickResult::Nothing;
    }
    int status = 0;
    // With no base URL the fetch gets an empty URL, and DownloadDataFile builds none from it.
    const QString baseUrl = places.BaseUrl.isEmpty() ? QString() : places.BaseUrl + serverPath;
    const QString local = DownloadDataFile(places, services, baseUrl, panel.FileName, subfolder, 1, ext, &status);
    if (local.isEmpty())
        return status == kFetchCancelled ? TPanelClickResult::Cancelled : TPanelClickResult::Failed;

    // A right click always saves. A left click saves for dxf, stp and ifc and opens the rest;
    // other buttons only download.
    const bool save = button == Qt::RightButton || (button == Qt::LeftButton && IsCadExtension(ext));
    if (save) {
        if (!services.AskSaveName)
            return TPanelClickResult::Nothing;
        const TSaveDialogTexts texts = SaveDialogTextsFor(tag, ext);
        // Example: local "Fan_Vers3.zip" with ext "dxf" proposes "Fan_Vers3.dxf".
        const QString proposed = QFileInfo(local).completeBaseName() + QLatin1Char('.') + ext;
        const QString target = services.AskSaveName(TranslateText(texts.Title), texts.Filter, texts.Suffix, proposed);
        // An empty answer from the dialog means the user chose no file, so nothing is saved.
        if (target.isEmpty())
            return TPanelClickResult::Nothing;
        QString error;
        // A zip is unpacked and only the entry named after the archive is saved; other files are
        // copied as they are.
        const bool archive = QFileInfo(local).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
        const bool ok = archive ? SaveFromArchive(local, ext, target, &error) : CopyFileSafely(local, target, &error);
        if (!ok) {
            if (services.Message)
                services.Message(TranslateText(QStringLiteral("Die Datei konnte nicht gespeichert werden:"))
                                 + QLatin1Char('\n') + target + QLatin1Char('\n') + error);
            return TPanelClickResult::Failed;
        }
        return TPanelClickResult::Saved;
    }
    if (button != Qt::LeftButton)
        return TPanelClickResult::Downloaded;
    // The switch maps the open result. A failed open ends as NotOpened, and types outside the list
    // fall through to showing their folder.
    if (IsOpenableDocumentType(QFileInfo(local).suffix())) {
        switch (OpenDocument(local, { services.Open, services.Offer, services.Message })) {
        case TDocumentOpenResult::Opened:
            return TPanelClickResult::Opened;
        case TDocumentOpenResult::FolderOpened:
            return TPanelClickResult::FolderShownInstead;
        case TDocumentOpenResult::NotOpened:
            break;
        }
        return TPanelClickResult::NotOpened;
    }
    if (services.Open)
        services.Open(QFileInfo(local).absolutePath());
    return TPanelClickResult::FolderShown;
}

TDocumentServices DesktopDocumentServices(QWidget* dialogParent)
{
    TDocumentServices s;
    s.Download = [](const QString& url, const QString& localPath, int& status) {
        // Each download runs through DownloadFile with its last flag set to true. The status is
        // returned through the reference.
        return DownloadFile(url, localPath, status, true);
    };
    // Messages appear in an information box with an empty title, parented to dialogParent.
    s.Message = [dialogParent](const QString& text) { QMessageBox::information(dialogParent, QString(), text); };
    s.AskSaveName = [dialogParent](const QString& title, const QString& filter, const QString& suffix,
                                   const QString& proposed) {
        // The dialog starts at the proposed name. The default suffix is added when the user types
        // a name without one.
        QFileDialog dialog(dialogParent, title, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposed);
        // A cancelled dialog or one with no selection returns empty, which RunPanelClick treats as
        // no save.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    s.Open = [](const QString& target) { return ShellOpen(target); };
    // The offer service is taken from DesktopOpenServices for the same parent, so OpenDocument's
    // fallback dialogs share this window.
    s.Offer = DesktopOpenServices(dialogParent).Offer;
    return s;
}
