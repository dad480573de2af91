// TViewerTenderPage: the tender page's buttons and preview, loading the variant's tender text,
// copying it to the clipboard and saving it (or an accessory's tender text) as DOC or TXT.
#include "ViewerTenderPage.h"
#include "UserMessages.h"

#include "AppData.h"
#include "DocumentOpen.h"
#include "FormViewer.h"
#include "PIPreview.h"
#include "base/WKLanguage.h"
#include "base/widgets/WKWaitCursor.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "texts/TextTables.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

// The page is a QObject child of the viewer, so the viewer frees it. The viewer's tender-text page
// must already carry a layout, because the button row and then the preview are appended to it.
TViewerTenderPage::TViewerTenderPage(
    TFormViewer& Viewer, const TAppData& App, TADOConnection* TenderTexts, TADOConnection* TextModules)
    : QObject(&Viewer)
    , viewer_(Viewer)
    , app_(App)
    , tenderTexts_(TenderTexts)
    , modules_(textModulesFromConnection(TextModules))
{
    // The table names are set once, before any LoadFromDB call reads a block and its pictures
    // through them.
    block_.DBTable = TenderTextTable();
    block_.SetPicTable(TenderPictureTable());

    QWidget* page = Viewer.TenderTextPage();
    auto* buttons = new QHBoxLayout;
    copyButton_ = new QPushButton(TranslateText(u"Kopieren"_s), page);
    docButton_ = new QPushButton(TranslateText(u"Als DOC speichern"_s), page);
    txtButton_ = new QPushButton(TranslateText(u"Als TXT speichern"_s), page);
    for (QPushButton* b : { copyButton_, docButton_, txtButton_ })
        buttons->addWidget(b);
    buttons->addStretch(1);
    preview_ = new TFormPIPreview(page);
    preview_->Modules = modules_;
    page->layout()->addItem(buttons);
    page->layout()->addWidget(preview_);
    connect(copyButton_, &QPushButton::clicked, this, &TViewerTenderPage::CopyToClipboard);
    connect(docButton_, &QPushButton::clicked, this, [this] { SaveClick(skDoc); });
    connect(txtButton_, &QPushButton::clicked, this, [this] { SaveClick(skTxt); });
    // The preview is still empty here, so Copy starts disabled, and so do both save buttons.
    updateButtons();

    // From here on the viewer drives the page through this seam. The lambda keeps this, which
    // stays valid because the viewer owns the page.
    Viewer.LoadTenderText = [this](const TVariante* Var) { LoadTenderText(Var); };
}

void TViewerTenderPage::LoadTenderText(const TVariante* VarOrNone)
{
    if (!VarOrNone) {
        // No variant: no text of an earlier fan may stay, nor anything to copy or save.
        block_.ClearData(false);
        preview_->DocumentName.clear();
        preview_->Clear();
        updateButtons();
        return;
    }
    const TVariante& Var = *VarOrNone;
    TWKWaitCursor wait;
    const int lang = app_.LanguageID;
    // Pictures of the text blocks lie in the picture folder of the program; the printed block's
    // footer names the user's address.
    preview_->ImageDir = app_.PicsFolder;
    preview_->Language = lang;
    preview_->Address = app_.Settings.Address;
    // Saved from the preview, the text is proposed under the fan's name, as by the page's buttons.
    preview_->DocumentName = Var.Bezeichnung;
    // Reads the block named by the variant's AText from the tender-text connection into block_.
    block_.LoadFromDB(tenderTexts_, Var.AText);
    const TTenderValues values = TenderValuesOf(viewer_.Kesvan(), &Var, app_);
    // The preview's settings are set before LoadBlock. CompleteTenderText works on the editor that
    // LoadBlock filled, using values from the viewer's Kesvan and the variant, so the order
    // LoadBlock, CompleteTenderText, Finish is kept.
    preview_->LoadBlock(viewer_.Arretiert(), block_, ntProg);
    CompleteTenderText(preview_->RichEditor(), values, lang, modules_, tenderTextsFromConnection(tenderTexts_));
    preview_->Finish();
    // Runs after the text is complete, so the buttons reflect the new content.
    updateButtons();
}

bool TViewerTenderPage::CanSave() const
{
    // Lines are paragraphs and the line breaks within them (a text stored as plain text is one
    // paragraph of lines).
    return viewer_.SelVar() && preview_->RichEditor().plainText().contains(u"\r\n"_s);
}

void TViewerTenderPage::updateButtons()
{
    // Copy needs only a non-empty document. Saving also needs CanSave, so a text of a single line
    // can be copied but not saved.
    const bool any = !preview_->RichEditor().document().isEmpty();
    copyButton_->setEnabled(any);
    docButton_->setEnabled(CanSave());
    txtButton_->setEnabled(CanSave());
}

void TViewerTenderPage::CopyToClipboard()
{
    const QTextDocument& doc = preview_->RichEditor().document();
    // Both formats go into one QMimeData: rich-text targets take the HTML and plain editors take
    // the text. The clipboard takes ownership, so the object is not deleted here.
    auto* mime = new QMimeData;
    mime->setHtml(doc.toHtml());
    mime->setText(preview_->RichEditor().plainText());
    QApplication::clipboard()->setMimeData(mime);
}

bool TViewerTenderPage::SaveTo(TSaveKind Kind, const QString& FileName, QString* Error)
{
    const QString ext = Kind == skDoc ? u".doc"_s : u".txt"_s;
    // Kind selects both the format (true for DOC) and the extension that WithTenderExtension puts
    // on the given name.
    const bool ok = SaveTenderText(preview_->RichEditor(), WithTenderExtension(FileName, ext), Kind == skDoc,
        app_.Settings.TenderTextMaxLength, Error);
    // The message is rewritten only for a failed save that has an error target; a null Error
    // receives nothing.
    if (!ok && Error)
        *Error = GermanDetail(*Error);
    return ok;
}

bool TViewerTenderPage::askFileName(TSaveKind Kind, const QString& Bezeichnung, QString& File)
{
    const QString ext = Kind == skDoc ? u".doc"_s : u".txt"_s;
    const QString filter = Kind == skDoc ? u"DOC - File (*.doc)"_s : u"TXT - File (*.txt)"_s;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The proposed file lies in the user's documents folder and is named by ProposedTenderFileName
    // from the given name and extension.
    const QString proposed = QDir(folder).filePath(ProposedTenderFileName(Bezeichnung, ext));
    const QString chosen = QFileDialog::getSaveFileName(&viewer_, QString(), proposed, filter);
    // An empty result means the dialog was cancelled: the method returns false and File stays as
    // it was.
    if (chosen.isEmpty())
        return false;
    File = WithTenderExtension(chosen, ext);
    return true;
}

void TViewerTenderPage::SaveClick(TSaveKind Kind)
{
    // This also stops calls made while the buttons are disabled, and it guarantees SelVar() is
    // non-null for the dereference below.
    if (!CanSave())
        return;
    QString file;
    if (!askFileName(Kind, viewer_.SelVar()->Bezeichnung, file))
        return;
    QString error;
    if (!SaveTo(Kind, file, &error)) {
        QMessageBox::warning(&viewer_, QString(), error);
        return;
    }
    OpenDocument(file, DesktopOpenServices(&viewer_));
}

bool TViewerTenderPage::SaveAccessoryTo(const TAccessory& Acc, TSaveKind Kind, const QString& FileName, QString* Error)
{
    // A separate editor is used, so exporting an accessory never touches the variant's preview.
    fs::richtext::RichText editor;
    if (!Acc.AText.isEmpty())
        LoadAccessoryTenderText(editor, tenderTextsFromConnection(tenderTexts_)(Acc.AText, app_.LanguageID), Acc,
            app_.LanguageID, modules_);
    // This covers both an accessory without AText and a text that loaded nothing; either way the
    // caller gets the not-found message.
    if (editor.document().isEmpty()) {
        if (Error)
            *Error = TranslateText(u"Datei nicht gefunden."_s);
        return false;
    }
    const QString ext = Kind == skDoc ? u".doc"_s : u".txt"_s;
    const bool ok
        = SaveTenderText(editor, WithTenderExtension(FileName, ext), Kind == skDoc, app_.Settings.TenderTextMaxLength, Error);
    if (!ok && Error)
        *Error = GermanDetail(*Error);
    return ok;
}

void TViewerTenderPage::SaveAccessoryClick(const TAccessory& Acc, TSaveKind Kind)
{
    if (Acc.AText.isEmpty())
        return;
    QString file;
    // Without a name the article number is proposed instead; for example, an empty Bezeichnung
    // with ArtNo "A12" gives a proposal built from "A12".
    if (!askFileName(Kind, Acc.Bezeichnung.isEmpty() ? Acc.ArtNo : Acc.Bezeichnung, file))
        return;
    QString error;
    if (!SaveAccessoryTo(Acc, Kind, file, &error)) {
        QMessageBox::warning(&viewer_, QString(), error);
        return;
    }
    OpenDocument(file, DesktopOpenServices(&viewer_));
}

TViewerTenderPage* InstallViewerTenderPage(
    TFormViewer& Viewer, const TAppData& App, TADOConnection* TenderTexts, TADOConnection* TextModules)
{
    auto* page = new TViewerTenderPage(Viewer, App, TenderTexts, TextModules);
    // The page is kept in the viewer's parts, while ownership stays with the viewer as the QObject
    // parent.
    Viewer.Parts().Tender = page;
    return page;
}
