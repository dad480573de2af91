#pragma once
// The viewer's tender-text page: the preview of the selected variant's tender text with buttons
// to copy it and to save it as a Word document or as plain text. It plugs into the viewer's
// LoadTenderText seam; TFormViewer::RebuildTenderText() rebuilds it for the current variant (the
// accessory page calls that after a quantity change).

#include "TenderText.h"
#include "texts/TenderBlocks.h"

#include <QObject>

class QPushButton;
class TFormPIPreview;
class TAccessory;
class TFormViewer;
class TVariante;
struct TAppData;

class TViewerTenderPage : public QObject {
    Q_OBJECT
public:
    /// Kinds of saved file (the download panel's tags).
    enum TSaveKind { skDoc = 1, skTxt = 2 };

    /// Builds the page into Viewer.TenderTextPage() and installs Viewer.LoadTenderText. The
    /// connections (not owned, may be nullptr) give the tender texts ("TexteA", "PicContainer")
    /// and the text modules ("TextBausteine"). App is read at every use.
    TViewerTenderPage(
        TFormViewer& Viewer, const TAppData& App, TADOConnection* TenderTexts, TADOConnection* TextModules);

    /// Rebuilds the preview for the variant (the viewer's seam); nullptr empties the preview and
    /// disables its buttons.
    void LoadTenderText(const TVariante* Var);
    TFormPIPreview& Preview() const { return *preview_; }

    /// Copies the whole text (formatted and plain) to the clipboard.
    void CopyToClipboard();
    /// Asks for a file name and saves (only with a variant and a text of more than one line); the
    /// file is opened afterwards. Errors are shown in a message box.
    void SaveClick(TSaveKind Kind);
    /// Saves without a dialog; the name gets the kind's extension. False with error.
    bool SaveTo(TSaveKind Kind, const QString& FileName, QString* Error = nullptr);
    /// Saves the tender text of an accessory (its block "AText" with the accessory's values):
    /// asks for a file name and opens the file afterwards; nothing when it has no text.
    void SaveAccessoryClick(const TAccessory& Acc, TSaveKind Kind);
    /// The accessory's tender text without a dialog. False with error (also without a text).
    bool SaveAccessoryTo(const TAccessory& Acc, TSaveKind Kind, const QString& FileName, QString* Error = nullptr);
    /// There is something to save: a variant is shown and the text has more than one line
    /// (paragraphs and line breaks within them count alike).
    bool CanSave() const;

private:
    void updateButtons();
    bool askFileName(TSaveKind Kind, const QString& Bezeichnung, QString& File);

    TFormViewer& viewer_;
    const TAppData& app_;
    TADOConnection* tenderTexts_;
    ModuleSource modules_;
    TBlock block_;
    TFormPIPreview* preview_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* docButton_ = nullptr;
    QPushButton* txtButton_ = nullptr;
};

/// Creates the tender page as a child of the viewer (freed with it), kept in the viewer's parts.
TViewerTenderPage* InstallViewerTenderPage(
    TFormViewer& Viewer, const TAppData& App, TADOConnection* TenderTexts, TADOConnection* TextModules);
