#pragma once
// The rich-text preview of text blocks: a read-only view of one block's text (its text modules
// expanded, its line-break placeholders resolved) with the block's pictures and their drop
// shadows painted over the text. The viewer's tender page shows the tender text in it and fills
// the placeholders of its editor afterwards.

#include "base/WKAddress.h"
#include "platform/richtext/RichText.h"
#include "texts/TenderBlocks.h"
#include "texts/TextModules.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QTextEdit;
class TAccessory;
class TKesvan;
class TPreviewTextView;
class TVariante;
namespace fs::report {
struct Report;
class ReportDataSet;
}

/// Where a picture is painted in the view scrolled right by Scroll.x() and down by Scroll.y()
/// pixels.
QRect PreviewPictureRect(const TPic& Pic, QPoint Scroll);
/// How far right the pictures reach in document coordinates, their shadows included; 0 without
/// pictures.
int PreviewPicturesRight(const TPics& Pics);
/// A frame is drawn when it lies at least partly inside a view of the size.
bool PreviewFrameVisible(const QRect& Frame, const QSize& View);
/// The picture's file name with its first "LNG_" (any case) replaced by ShortCut + "_".
QString PreviewPictureName(const QString& FileName, const QString& ShortCut);
/// The file of a picture name below Folder: "\" read as "/", the file name matched without regard
/// to letter case when the exact one is missing. Empty for an absolute name, a name with "..", an
/// empty folder or a missing file: pictures are only ever read from below the folder.
QString ResolvePreviewPicture(const QString& Folder, const QString& Name);

/// The marker of ImageDir that paints the built-in placeholder picture for every picture.
inline constexpr char16_t kTempPicDir[] = u"TEMPPIC";

/// One named text style of the preview's style sheet.
struct TPreviewTextStyle {
    QString Name;
    QTextCharFormat Format;
};
/// The preview's style sheet, text styles by number: 0 "Normal text" (Arial 10), 1 "Heading"
/// (bold, blue), 2 "Subheading" (bold, navy), 3 "Keywords" (italic, maroon), 4 "Jump 1" and
/// 5 "Jump 2" (underlined, green, links); all Arial 10.
const QList<TPreviewTextStyle>& PreviewTextStyles();
/// Its paragraph styles: 0 the default, 1 "Centered".
const QList<QPair<QString, QTextBlockFormat>>& PreviewParaStyles();

/// Caption, client size and background of the stand-alone preview window.
inline constexpr char16_t kPreviewCaption[] = u"Vorschau Programmanzeige";
inline constexpr int kPreviewClientWidth = 711;
inline constexpr int kPreviewClientHeight = 590;

class TFormPIPreview : public QWidget {
    Q_OBJECT
public:
    /// The preview placed inside another widget (the viewer's tender page).
    explicit TFormPIPreview(QWidget* parent = nullptr);
    /// The stand-alone preview window ("Vorschau Programmanzeige", 711 × 590, fixed width, only
    /// a close button). With ShowInTaskbar it is a window of its own with a taskbar button, freed
    /// when it closes and with Owner at the latest; without, it belongs to Owner and only hides
    /// when it closes.
    TFormPIPreview(QWidget* Owner, bool ShowInTaskbar);
    ~TFormPIPreview() override;

    /// The document the preview shows; the owner may change it and then calls Finish.
    fs::richtext::RichText& RichEditor() { return *editor_; }
    QTextEdit* View() const;

    /// The invisible working document of one block (text modules expanded, line breaks applied).
    fs::richtext::RichText& RVE_Temp() { return *temp_; }

    /// The window has a taskbar button of its own (set at creation).
    bool FShowInTaskbar = false;
    /// The window is freed when it closes (set for a window with its own taskbar button).
    bool FreeAtClose = false;
    /// The report preview is modal.
    bool ModalReport = true;
    bool FirstShow = true;

    int Language = 1031;
    /// Folder of the picture files (with trailing "/"), or "TEMPPIC" for the placeholder picture.
    QString ImageDir;
    bool IgnorePics = false;
    /// The text modules for the expansion.
    ModuleSource Modules;

    // Report texts and switches.
    bool IgnoreTitlePage = false;
    bool IgnoreContentPage = false;
    /// Page-number offset of the report; above 0 the report prints as a page of a larger document
    /// (logo and page title instead of the questions and call-us texts).
    int FirstPageIndex = 0;
    QString VersionInfo;
    QString PageTitle;
    QString ProjectPos;
    TAddress Address;
    /// The logo printed in the report's page header when FirstPageIndex is above 0.
    QImage Logo;
    /// Report state: one block only / that block delivered.
    bool OnlyBlockPrint = false;
    bool BlockPrinted = false;
    /// The product information shown by LoadPI and the block shown by LoadBlock (not owned).
    const TProductInfo* FmyPI = nullptr;
    const TBlock* FmyBlock = nullptr;
    /// The name of what the preview shows as the user knows it (the tender page sets the fan's
    /// designation): the file name proposed by "Als PDF exportieren", "Als RTF speichern", "Als
    /// HTML speichern" and the report preview's PDF (made a plain file name as
    /// ProposedTenderFileName makes it), and the title of the HTML document. Empty: the key of the
    /// product information or block shown.
    QString DocumentName;

    /// Shows the block: its text moved through RVE_Temp (modules expanded with the
    /// operating-point rules of WithOP, line breaks of NLType), inserted into the empty editor,
    /// the caret's paragraph taken out of its list and text style 0 set for the caret, and, unless
    /// IgnorePics, its pictures. The view scrolls to the top and is read-only.
    void LoadBlock(bool WithOP, const TBlock& Block, TNZType NLType);
    /// The same with the text modules expanded without the operating-point rules.
    void LoadBlock(const TBlock& Block, TNZType NLType);
    /// Shows the used blocks of a product information one below the other (modules expanded
    /// without the operating-point rules, line breaks of NLType), each block's pictures moved down
    /// to where its text begins, a thin frame between two blocks.
    void LoadPI(const TProductInfo& PI, TNZType NLType);
    /// Empties the text, the pictures and the frames.
    void Clear();

    /// Inserts RVE_Temp's text at the caret of the editor (replacing a selection).
    void CopyRTFTempToEdit();
    /// Reads the text of the row of Table whose IDField is ID in language SelLang and shows it in
    /// RVE_Temp / the editor (emptied first) with its text modules expanded.
    void SetRVE_Temp(TADOConnection* Conn, const QString& Table, const QString& IDField, const QString& ID, int SelLang);
    void SetRichEditor(TADOConnection* Conn, const QString& Table, const QString& IDField, const QString& ID, int SelLang);
    /// Applies text style Style of the style sheet to the editor's selection (at a caret without
    /// selection: to what is typed there next). Unknown numbers change nothing.
    void ApplyTextStyle(int Style);

    /// The RTF of the editor / of RVE_Temp.
    QString DataString() const;
    QString DataStringTemp() const;
    /// The HTML of the editor / of RVE_Temp titled Title; pictures inline, or with Path as files
    /// "img<n>.png|jpeg" in that folder. Empty with error when a picture cannot be written.
    QString HTMLString(const QString& Title, const QString& Path, QString* Error = nullptr) const;
    QString HTMLStringTemp(const QString& Title, const QString& Path, QString* Error = nullptr) const;
    /// HTML files (pictures inline, Path ignored) and RTF files, written safely; false with error.
    bool SaveToHTMLFile(const QString& FileName, const QString& Title, const QString& Path, QString* Error = nullptr) const;
    bool SaveToHTMLFileTemp(const QString& FileName, const QString& Title, QString* Error = nullptr) const;
    bool SaveToRTFFile(const QString& FileName, QString* Error = nullptr) const;
    bool SaveToRTFFileTemp(const QString& FileName, QString* Error = nullptr) const;

    /// The viewer's placeholder fillers on this form's editor: the nominal-data modules of SelVar
    /// in SelLang; the values of the component's main operating point for its selected variant,
    /// with unit texts of the component's unit and sound systems and this form's Address; the
    /// accessory values into REdit.
    void CheckNDDatas(const TVariante* SelVar, int SelLang);
    void ReplaceTD(TKesvan& Kesvan);
    void ReplaceAD(fs::richtext::RichText& REdit, const TAccessory& MyAcc);

    /// The report of the product information FmyPI (title page, content page, its used blocks)
    /// or of the block FmyBlock: laid out, then shown in the report preview when ShowReport (modal
    /// as ModalReport says). False when there is nothing to print.
    bool PrintPI(bool ShowReport);
    bool PrintBlock(bool ShowReport);
    /// The same report as a PDF file (".pdf" appended unless the name ends so), written safely.
    bool ExportPI(const QString& FileName, QString* Error = nullptr);
    bool ExportBlock(const QString& FileName, QString* Error = nullptr);
    /// The report's variables ("lng", "SheetTitle", "Seite", ...); empty for other names.
    QString ReportVariable(const QString& Name) const;
    /// The report last prepared (for its preview and tests); nullptr before the first.
    const fs::report::Report* LastReport() const { return report_.get(); }

    /// Asks for the file of a save command (caption, file filter, proposed name); empty cancels.
    /// Unset: the platform's save dialog.
    std::function<QString(const QString&, const QString&, const QString&)> AskFileName;
    /// Shows what went wrong in a command. Unset: a message box.
    std::function<void(const QString&)> ShowError;
    /// The commands offered in the view's context menu (and the stand-alone window's tool bar):
    /// "Drucken", "Als PDF exportieren", "Als RTF speichern", "Als HTML speichern".
    QList<QAction*> Commands() const { return commands_; }
    /// After the owner has changed RichEditor(): scroll to the top left, caret to the start,
    /// repaint.
    void Finish();
    /// The pictures painted over the text, positions in document coordinates.
    const TPics& Pics() const { return pics_; }
    /// The separator frames between blocks, in document coordinates.
    const TShapeList& Shapes() const { return shapes_; }

private:
    friend class TPreviewTextView;
    friend class TBloeckeDataSet;
    void buildCommands();
    void runCommand(int Which);
    bool prepareReport(bool BlockMode);
    bool showReport();
    QString askFile(const QString& Caption, const QString& Filter, const QString& Proposed);
    /// DocumentName, or the key of what is shown (see DocumentName).
    QString documentName() const;
    /// The file name proposed for saving what is shown with the extension (with its dot).
    QString proposedFileName(const QString& Extension) const;
    void showError(const QString& Text);
    /// Paints the pictures and their shadows for the view scrolled by Scroll.
    void paintPictures(QPainter& Painter, QPoint Scroll, const QSize& View);
    /// Lays the text out at the view's width, or, while the pictures reach beyond the view, at
    /// the fixed width up to their right edge (the view then scrolls sideways).
    void fitLayoutWidth();
    /// Adds the block's pictures (unless IgnorePics) with their tops moved down by OffsetY.
    void addPictures(const TBlock& Block, int OffsetY);
    /// Shows one block: its text expanded by the operating-point rules (OPRules, WithOP) or the
    /// plain ones, the paragraph at the caret out of its list in "Normal text", its pictures.
    void showBlock(const TBlock& Block, bool OPRules, bool WithOP, TNZType NLType);
    QImage pictureImage(const TPic& Pic);

    std::unique_ptr<fs::richtext::RichText> editor_;
    std::unique_ptr<fs::richtext::RichText> temp_;
    std::unique_ptr<fs::report::Report> report_;
    std::unique_ptr<fs::report::ReportDataSet> bloecke_;
    QList<QAction*> commands_;
    bool showsPI_ = false; ///< LoadPI showed a product information last
    TNZType lastNLType_ = ntPrint; ///< the line breaks LoadPI showed it with
    TPreviewTextView* view_ = nullptr;
    TPics pics_;
    TShapeList shapes_;
    QHash<QString, QImage> images_; ///< decoded pictures of the block shown (null: missing)
};
