#pragma once
// Opening a document the program fetched or saved with the desktop, and what the user is told when
// the desktop has no program for it (no launcher at all, or none for the file's type): which file
// could not be opened and in which folder it lies, with the offer to open that folder.

#include <QString>

#include <functional>

class QWidget;

/// What opening a document needs from the desktop; tests replace each.
struct TDocumentOpenServices {
    /// Opens a file or folder with the desktop; false when the desktop refused or has no program.
    std::function<bool(const QString& target)> Open;
    /// Shows text with a button of the given caption beside "Schließen"; true when the user chose
    /// the button.
    std::function<bool(const QString& text, const QString& button)> Offer;
    /// Shows text.
    std::function<void(const QString& text)> Message;
};

enum class TDocumentOpenResult {
    Opened, ///< the desktop opened the document
    FolderOpened, ///< it could not, and the user had its folder opened instead
    NotOpened, ///< neither the document nor (when the user asked for it) its folder opened
};

/// The text shown when the file cannot be opened: its name, its folder, and that no program for
/// it is set up on this computer.
QString DocumentNotOpenedText(const QString& file);
/// The text shown when the folder cannot be opened either.
QString FolderNotOpenedText(const QString& folder);

/// Opens file with services.Open. When that fails, offers ("Ordner öffnen") to open the file's
/// folder instead, and says so when that fails too.
TDocumentOpenResult OpenDocument(const QString& file, const TDocumentOpenServices& services);

/// The desktop's services: ShellOpen and message boxes over parent.
TDocumentOpenServices DesktopOpenServices(QWidget* parent);
