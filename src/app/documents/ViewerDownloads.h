#pragma once
// The documents of the viewer's download panels: which panels a fan type, variant or accessory
// offers, fetching a document into the download folders (language prefix, version clean-up,
// messages), and what a click on a panel button does (open, save a copy, unpack a CAD file from
// its archive, open a web link).
//
// Safety rules:
// - catalogue file and folder names are used only as plain names (no separators, no ".."), a
//   link only when it is an http(s) address;
// - a downloaded file is opened with the desktop only when it is a document type (pdf, doc,
//   docx, xls, xlsx, txt, rtf, png, jpg); any other file is kept and its folder is shown; a
//   document the desktop has no program for is named with its folder, which the user may open;
// - archives are unpacked into a fresh folder of their own inside the download folder, and an
//   archive with an entry that would leave it is refused as a whole;
// - a cancelled download shows no message.

#include "FileFetch.h"

#include <QString>

#include <functional>
#include <vector>

class TAccessory;
class TAddFile;
class TKesvan;
class TVariante;
class QWidget;

/// Tags of the panel buttons: what a click does.
enum TDownloadTag {
    dtTenderDoc = 1, ///< the variant's tender text as ".doc"
    dtTenderTxt = 2, ///< the variant's tender text as ".txt"
    dtManual = 4, ///< operating instructions ("PDF_BA/")
    dtMountingPdf = 5, ///< mounting-scheme PDF ("PDF_CS/")
    dtAddFile = 7, ///< an additional file (its own server folder)
    dtProductInfo = 10, ///< an accessory's product information ("PDF_ACC/")
    dtAccTenderDoc = 11, ///< the selected accessory's tender text as ".doc"
    dtAccTenderTxt = 12, ///< the selected accessory's tender text as ".txt"
};

/// What one download panel shows and offers.
struct TDownloadPanelData {
    QString TitleDe; ///< untranslated title (text key)
    QString Title; ///< translated title
    QString FileName;
    QString FileType; ///< type code "ft" + extension of the first button
    int Tag = 0;
    QString SecondFileType; ///< type code of the second button; empty: none
    int SecondTag = 0;
    QString Folder; ///< server folder of an additional file, without "/"
};

/// The type code in the form "ft" + extension in small letters: "PDF" and "ftPDF" both give
/// "ftpdf"; an empty text stays empty.
QString NormalFileType(const QString& fileType);
/// The extension a type code names: its characters 3 to 7 ("ftpdf" → "pdf", "ftdocx" → "docx").
QString FileTypeExtension(const QString& fileType);
/// A server folder without trailing "/" or "\" ("PDF/" → "PDF").
QString NormalFolder(const QString& folder);

/// The panels of the documentation page: tender text (when the variant has an AText), operating
/// instructions, mounting-scheme PDF, then one per additional file of the fan type with a file
/// name and a type. Titles are translated by translate (empty: unchanged).
std::vector<TDownloadPanelData> DocumentationPanels(const TKesvan& kesvan, const TVariante* variant,
                                                    const std::function<QString(const QString&)>& translate = {});
/// The panels of an accessory's quick information: product information, tender text, then one
/// per additional file.
std::vector<TDownloadPanelData> AccessoryPanels(const TAccessory& accessory,
                                                const std::function<QString(const QString&)>& translate = {});

/// Where the documents go and come from.
struct TDocumentPlaces {
    QString DataFolder; ///< with trailing "/"; the download folders lie below it
    QString BaseUrl; ///< download server, ending in "/"; empty: nothing is fetched
    quint16 LanguageID = 1031;
};

/// What a click needs from the desktop; tests replace each.
struct TDocumentServices {
    /// Fetches a document; the program's takes DownloadFile with the progress window.
    TFileDownloader Download;
    /// Shows a message box with the text.
    std::function<void(const QString& text)> Message;
    /// Asks for a file name to save to: title, Qt filter, default suffix, proposed name. Empty: the
    /// user cancelled.
    std::function<QString(const QString& title, const QString& filter, const QString& suffix,
                          const QString& proposed)>
        AskSaveName;
    /// Opens a document, folder or web address with the desktop; false when it could not.
    std::function<bool(const QString& target)> Open;
    /// Shows a text with a button of the given caption beside "Schließen"; true when the user chose
    /// the button (the offer to open a document's folder when the document cannot be opened).
    std::function<bool(const QString& text, const QString& button)> Offer;
    /// The tender text of the variant (tags 1, 2) or of the selected accessory (11, 12).
    std::function<void(int tag)> TenderText;
    std::function<void(int tag)> AccessoryTenderText;
};

/// The program's services: DownloadFile with progress window, message box, save dialog,
/// ShellOpen and the offer to open a folder.
TDocumentServices DesktopDocumentServices(QWidget* dialogParent);

/// The file name as it is fetched and kept: the first "LNG_" (any case) replaced by "DE_" in
/// language 1031 and by "EN_" otherwise.
QString LocalDocumentName(const QString& fileName, quint16 languageId);

/// The message for a failed download's status, in words that name the file (fileName) and what
/// happened (not found on the server, server unreachable or transfer broken off, an unusable copy,
/// the local file not creatable), without the status code, which the caller logs; empty for a
/// cancel (kFetchCancelled) and success. Texts translated by TranslateText.
QString DownloadFailureMessage(int status, const QString& fileName);

/// Fetches fileName (LNG_ replaced) from url + name into DataFolder + subfolder unless a usable
/// copy is there; a copy that fails the content check of its type is fetched again. A new copy of
/// a version name "…_Vers<n>" removes the older versions of the folder once it is in place.
/// Failures show their message unless mode is 2 and are logged with their status code (a cancel
/// neither). Returns the local path, empty when none;
/// status (when given) gets the result code of FetchIfMissing.
QString DownloadDataFile(const TDocumentPlaces& places, const TDocumentServices& services, const QString& url,
                         const QString& fileName, const QString& subfolder, int mode, const QString& extension,
                         int* status = nullptr);

/// The content check of a downloaded document by its suffix: a PDF starts with "%PDF-", a ZIP
/// archive (zip, docx, xlsx) with its local-header signature; any document is refused when empty
/// or when it is an HTML page while its type is none.
bool IsUsableDocument(const QString& path);

/// True for the types the desktop may open: pdf, doc, docx, xls, xlsx, txt, rtf, png, jpg, jpeg.
bool IsOpenableDocumentType(const QString& suffix);

/// Texts of the save dialog for an extension: PDF, DXF or STP.
struct TSaveDialogTexts {
    QString Title, Filter, Suffix;
};
TSaveDialogTexts SaveDialogTextsFor(int tag, const QString& extension);

/// What happened on a click (for the caller and the tests).
enum class TPanelClickResult {
    Nothing, ///< no file name, another button, or a cancelled save dialog
    TenderText, ///< handed to the tender text (tags 1, 2, 11, 12)
    Failed, ///< download or unpacking failed (a message was shown unless cancelled)
    Cancelled, ///< the download was cancelled (no message)
    Opened, ///< the document was opened with the desktop
    NotOpened, ///< the desktop has no program for the document: the user was told where it lies
    FolderShownInstead, ///< the same, and the user had the document's folder opened
    FolderShown, ///< a file the desktop may not open: its folder was shown
    Saved, ///< a copy was saved where the user chose
    Downloaded, ///< only fetched (another mouse button)
    LinkOpened,
    LinkRefused, ///< a link that is no http(s) address (a message was shown)
};

/// Runs a click with button (Qt::LeftButton, Qt::RightButton, other) on a button of panel with
/// the given tag and type code.
TPanelClickResult RunPanelClick(const TDocumentPlaces& places, const TDocumentServices& services,
                                const TDownloadPanelData& panel, int tag, const QString& fileType, int button);
