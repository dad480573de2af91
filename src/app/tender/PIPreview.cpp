// TFormPIPreview: loading a text block or product information into the read-only view, and the
// blocks' pictures (found by name in the picture folder) painted with their shadows over the text.
#include "PIPreview.h"

#include "TenderText.h"
#include "base/WKLanguage.h"
#include "base/WKShadow.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/report/ReportModel.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RtfWriter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

/// The text view that paints the block's pictures over the text after the text itself.
class TPreviewTextView : public QTextEdit {
public:
    // The view keeps a reference to its owner and calls back into it while painting and resizing.
    // The owner's destructor deletes the view first, so the reference never outlives the form.
    TPreviewTextView(TFormPIPreview& owner, QWidget* parent)
        : QTextEdit(parent)
        , owner_(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints the text first, so the pictures and frames drawn after it lie on
        // top of the text.
        QTextEdit::paintEvent(event);
        // QTextEdit paints its text on the viewport, so the pictures have to be painted there as
        // well.
        QPainter painter(viewport());
        // The scroll bar values are the document offset of the viewport's top-left corner. The
        // owner subtracts them to turn document coordinates into viewport coordinates.
        owner_.paintPictures(
            painter, QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTextEdit::resizeEvent(event);
        // A resize changes the viewport width, so the choice between the widget width and a fixed
        // wider layout must be made again.
        owner_.fitLayoutWidth();
    }

private:
    TFormPIPreview& owner_;
};

namespace {

/// The catalogue stores colours as Windows colour numbers (blue in the high byte); values beyond
/// 24 bits mean "no colour", for which black stands in.
QColor colourOfBGR(qint64 bgr)
{
    // Anything outside 0…0xFFFFFF, negative values included, is black. Otherwise the low byte is
    // red and the high byte is blue, so 0x0000FF gives pure red and 0xFF0000 gives pure blue.
    if (bgr < 0 || bgr > 0xFFFFFF)
        return QColor(Qt::black);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

/// The placeholder painted for every picture while ImageDir is "TEMPPIC": 130 × 130 pixels.
const QImage& placeholderPicture()
{
    // The image is built once, on the first call, and every later call returns that same image.
    static const QImage image = [] {
        QImage img(130, 130, QImage::Format_RGB32);
        img.fill(QColor(0xE8, 0xE8, 0xE8));
        QPainter p(&img);
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
        // The picture is a 2-pixel grey border with both diagonals drawn from corner to corner,
        // all inside the 130 × 130 image.
        p.drawRect(1, 1, 127, 127);
        p.drawLine(1, 1, 128, 128);
        p.drawLine(128, 1, 1, 128);
        return img;
    }();
    return image;
}

} // namespace

// A picture at FLeft 300, FTop 500 in a view scrolled to (0, 450) is drawn at (300, 50), at its
// own size.
QRect PreviewPictureRect(const TPic& Pic, QPoint Scroll)
{
    return QRect(Pic.FLeft - Scroll.x(), Pic.FTop - Scroll.y(), Pic.FWidth, Pic.FHeight);
}

int PreviewPicturesRight(const TPics& Pics)
{
    int right = 0;
    for (int i = 0; i < Pics.Count(); ++i) {
        const TPic& pic = Pics.getItem(i);
        // A shadow on the right runs beside the picture, its offset away from it.
        const int shadow = std::abs(pic.ShadowSize) + std::max(0, pic.ShadowOffset);
        right = std::max(right, pic.FLeft + pic.FWidth + shadow);
    }
    return right;
}

// The edges are exclusive. A frame at y -2 with height 2 ends at 0 and is not visible. A frame
// starting exactly at the view's height is not visible either.
bool PreviewFrameVisible(const QRect& Frame, const QSize& View)
{
    const int bottom = Frame.y() + Frame.height();
    const int right = Frame.x() + Frame.width();
    return bottom > 0 && right > 0 && Frame.y() < View.height() && Frame.x() < View.width();
}

QString PreviewPictureName(const QString& FileName, const QString& ShortCut)
{
    // Only the first match is replaced, and 4 is the length of "LNG_". For example,
    // "pump_lng_a.png" with shortcut "DE" becomes "pump_DE_a.png".
    const qsizetype at = FileName.indexOf(u"LNG_"_s, 0, Qt::CaseInsensitive);
    if (at < 0)
        return FileName;
    QString name = FileName;
    return name.replace(at, 4, ShortCut + u"_"_s);
}

QString ResolvePreviewPicture(const QString& Folder, const QString& Name)
{
    if (Folder.isEmpty() || Name.isEmpty())
        return {};
    QString name = Name;
    name.replace(u'\\', u'/');
    // A leading "/" or a drive letter such as "C:" makes the name absolute, so it is refused.
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return {};
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    // SkipEmptyParts collapses "a//b" to "a/b". A ".." component anywhere in the name refuses it.
    if (parts.isEmpty() || parts.contains(u".."_s))
        return {};
    const QString path = QDir(Folder).filePath(parts.join(u'/'));
    const QFileInfo exact(path);
    if (exact.isFile())
        return exact.filePath();
    // Names written on Windows often differ in letter case from the files.
    const QDir dir = exact.dir();
    // Only the file name is matched without regard to case, and only inside the folder the exact
    // path names. When several entries differ only in case, the first one listed wins.
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(exact.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

const QList<TPreviewTextStyle>& PreviewTextStyles()
{
    // The list is built once. Its order defines the style numbers that ApplyTextStyle takes.
    static const QList<TPreviewTextStyle> styles = [] {
        auto style = [](const char* name, bool bold, bool italic, bool underline, QColor colour) {
            QTextCharFormat f;
            f.setFontFamilies(QStringList{u"Arial"_s});
            f.setFontPointSize(10);
            f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(italic);
            f.setFontUnderline(underline);
            // "Normal text" passes an invalid colour, so its foreground stays unset and the
            // document's default colour applies.
            if (colour.isValid())
                f.setForeground(colour);
            return TPreviewTextStyle{QString::fromUtf8(name), f};
        };
        QList<TPreviewTextStyle> list;
        list << style("Normal text", false, false, false, QColor());
        list << style("Heading", true, false, false, QColor(0, 0, 0xFF));
        list << style("Subheading", true, false, false, QColor(0, 0, 0x80));
        list << style("Keywords", false, true, false, QColor(0x80, 0, 0));
        list << style("Jump 1", false, false, true, QColor(0, 0x80, 0));
        list << style("Jump 2", false, false, true, QColor(0, 0x80, 0));
        // Indices 4 and 5 are the two jump styles. If the list is reordered, these two lines must
        // follow.
        list[4].Format.setAnchor(true);
        list[5].Format.setAnchor(true);
        return list;
    }();
    return styles;
}

const QList<QPair<QString, QTextBlockFormat>>& PreviewParaStyles()
{
    // Index 0 has an empty name and a default block format. Index 1 only centres the paragraph.
    static const QList<QPair<QString, QTextBlockFormat>> styles = [] {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        return QList<QPair<QString, QTextBlockFormat>>{{QString(), QTextBlockFormat()}, {u"Centered"_s, centred}};
    }();
    return styles;
}

// The delegating constructor builds the view and the commands. Owner becomes the parent only
// without ShowInTaskbar; with it the window starts without a parent.
TFormPIPreview::TFormPIPreview(QWidget* Owner, bool ShowInTaskbar)
    : TFormPIPreview(ShowInTaskbar ? nullptr : Owner)
{
    FShowInTaskbar = ShowInTaskbar;
    FreeAtClose = ShowInTaskbar;
    // A window with an owner is the owner's transient window (no taskbar button of its own);
    // without one it is a main window of its own, freed with the owner at the latest.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Without an Owner, a parentless window is freed only by its own close.
    if (ShowInTaskbar && Owner)
        connect(Owner, &QObject::destroyed, this, &QObject::deleteLater);
    // Without FreeAtClose, closing only hides the window, and its parent frees it.
    setAttribute(Qt::WA_DeleteOnClose, FreeAtClose);
    setWindowTitle(QString::fromUtf16(kPreviewCaption));
    resize(kPreviewClientWidth, kPreviewClientHeight);
    // Equal minimum and maximum widths fix the width, while the height stays free to change.
    setMinimumWidth(kPreviewClientWidth);
    setMaximumWidth(kPreviewClientWidth);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xD9, 0xD9, 0xD9));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont font(u"Tahoma"_s);
    font.setPointSize(8);
    setFont(font);
    // The stand-alone window offers its commands in a tool bar as well.
    auto* bar = new QToolBar(this);
    bar->addActions(commands_);
    // The layout is the QVBoxLayout created by the delegated constructor. Index 0 puts the tool
    // bar above the view, and commands_ already holds the four actions at this point.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
}

// The editor and the working document exist before the view is created, because the view is handed
// the editor's document straight away.
TFormPIPreview::TFormPIPreview(QWidget* parent)
    : QWidget(parent)
    , editor_(std::make_unique<fs::richtext::RichText>())
    , temp_(std::make_unique<fs::richtext::RichText>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new TPreviewTextView(*this, this);
    // The view edits no copy: it displays the editor's own document, which the editor owns.
    view_->setDocument(&editor_->document());
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFrameShape(QFrame::NoFrame);
    // One step of the scroll bar arrow moves 5 pixels.
    view_->verticalScrollBar()->setSingleStep(5);
    layout->addWidget(view_);
    buildCommands();
}

TFormPIPreview::~TFormPIPreview()
{
    // The view shows the editor's document: it goes before the document does.
    delete view_;
    view_ = nullptr;
}

QTextEdit* TFormPIPreview::View() const
{
    return view_;
}

// Each picture is copied into pics_, so the form keeps its own list whatever happens to Block
// afterwards.
void TFormPIPreview::addPictures(const TBlock& Block, int OffsetY)
{
    if (IgnorePics)
        return;
    for (int i = 0; i < Block.Pics.Count(); ++i) {
        TPic& pic = pics_.addItem();
        pic.Assign(Block.Pics.getItem(i));
        pic.FTop += OffsetY;
    }
}

namespace {

/// The block's text in RVE_Temp: modules expanded (with the operating-point rules when asked),
/// line breaks applied.
void loadTemp(fs::richtext::RichText& Temp, const QString& Rtf, bool OPRules, bool WithOP, int Lang, TNZType NLType,
    const ModuleSource& Modules)
{
    // Clearing first means an empty text leaves RVE_Temp empty, without running the expansion or
    // the line-break pass.
    Temp.clear();
    if (Rtf.isEmpty())
        return;
    if (OPRules)
        LoadRTFWithTextModulesOP(WithOP, Temp, Rtf, false, Lang, Modules);
    else
        LoadRTFWithTextModules(Temp, Rtf, Lang, false, Modules);
    ApplyLineBreakPlaceholders(Temp, NLType);
}

} // namespace

void TFormPIPreview::LoadBlock(bool WithOP, const TBlock& Block, TNZType NLType)
{
    showBlock(Block, true, WithOP, NLType);
}

void TFormPIPreview::LoadBlock(const TBlock& Block, TNZType NLType)
{
    showBlock(Block, false, false, NLType);
}

void TFormPIPreview::showBlock(const TBlock& Block, bool OPRules, bool WithOP, TNZType NLType)
{
    // Only the pointer is kept. The block must stay alive while documentName or the report reads
    // it.
    FmyBlock = &Block;
    showsPI_ = false;
    // The image cache is dropped along with the pictures, so a new block reads its files from disk
    // again.
    pics_.ClearData();
    shapes_.ClearData();
    images_.clear();
    editor_->clear();
    // The text is taken in the preview's Language and expanded in that same language.
    loadTemp(*temp_, Block.Texte.GetTranslation(quint16(Language)), OPRules, WithOP, Language, NLType, Modules);
    editor_->insertDocument(temp_->document());
    // The paragraph at the caret leaves its list, and what is typed there next is "Normal text".
    if (QTextList* list = editor_->cursor().currentList())
        list->remove(editor_->cursor().block());
    // This call runs after the list removal, so the caret's paragraph ends up as "Normal text".
    ApplyTextStyle(0);
    // A single block starts at the top of the document, so its pictures keep their positions.
    addPictures(Block, 0);
    // Finish runs after addPictures so that fitLayoutWidth measures the new pictures.
    Finish();
}

void TFormPIPreview::ApplyTextStyle(int Style)
{
    const QList<TPreviewTextStyle>& styles = PreviewTextStyles();
    // A number outside the style sheet returns before the cursor is touched.
    if (Style < 0 || Style >= styles.size())
        return;
    // With a selection its text takes the style; at a bare caret, what is typed there next.
    editor_->cursor().setCharFormat(styles[Style].Format);
}

void TFormPIPreview::CopyRTFTempToEdit()
{
    // Unlike the loading methods, this neither resets the scroll position nor refits the width; it
    // only repaints.
    editor_->insertDocument(temp_->document());
    view_->viewport()->update();
}

void TFormPIPreview::SetRVE_Temp(
    TADOConnection* Conn, const QString& Table, const QString& IDField, const QString& ID, int SelLang)
{
    temp_->clear();
    QString text;
    // The text is read into a local string, then expanded into the emptied RVE_Temp. No Finish is
    // needed because RVE_Temp is not displayed.
    ReadTextFromTable(Conn, Table, IDField, text, quint16(SelLang), ID);
    LoadRTFWithTextModules(*temp_, text, SelLang, false, Modules);
}

void TFormPIPreview::SetRichEditor(
    TADOConnection* Conn, const QString& Table, const QString& IDField, const QString& ID, int SelLang)
{
    editor_->clear();
    QString text;
    ReadTextFromTable(Conn, Table, IDField, text, quint16(SelLang), ID);
    LoadRTFWithTextModules(*editor_, text, SelLang, false, Modules);
    // The editor is what the view shows, so it gets the full Finish: refit, caret to the start,
    // scroll to the top, repaint.
    Finish();
}

QString TFormPIPreview::DataString() const
{
    // The RTF bytes become a QString one character per byte through Latin-1.
    return QString::fromLatin1(fs::richtext::rtfText(editor_->document()));
}

QString TFormPIPreview::DataStringTemp() const
{
    return QString::fromLatin1(fs::richtext::rtfText(temp_->document()));
}

QString TFormPIPreview::HTMLString(const QString& Title, const QString& Path, QString* Error) const
{
    return fs::richtext::htmlText(editor_->document(), Title, Path, Error);
}

QString TFormPIPreview::HTMLStringTemp(const QString& Title, const QString& Path, QString* Error) const
{
    return fs::richtext::htmlText(temp_->document(), Title, Path, Error);
}

bool TFormPIPreview::SaveToHTMLFile(const QString& FileName, const QString& Title, const QString& Path, QString* Error) const
{
    Q_UNUSED(Path); // the file holds its pictures inline
    return fs::richtext::writeHtml(editor_->document(), FileName, Title, Error);
}

bool TFormPIPreview::SaveToHTMLFileTemp(const QString& FileName, const QString& Title, QString* Error) const
{
    return fs::richtext::writeHtml(temp_->document(), FileName, Title, Error);
}

bool TFormPIPreview::SaveToRTFFile(const QString& FileName, QString* Error) const
{
    return fs::richtext::writeRtf(editor_->document(), FileName, Error);
}

bool TFormPIPreview::SaveToRTFFileTemp(const QString& FileName, QString* Error) const
{
    return fs::richtext::writeRtf(temp_->document(), FileName, Error);
}

void TFormPIPreview::CheckNDDatas(const TVariante* SelVar, int SelLang)
{
    // The nominal values are written straight into the shown editor, and the repaint makes the
    // change visible.
    ReplaceNominalPlaceholders(*editor_, SelVar, SelLang, Modules);
    view_->viewport()->update();
}

void TFormPIPreview::ReplaceTD(TKesvan& Kesvan)
{
    TTenderValues values = OperatingPointValuesOf(Kesvan, Kesvan.SelVar());
    // The unit system is clamped into the four entries, so an out-of-range value gets the first or
    // last text. For example, 5 gives "m³/s".
    static const char16_t* const kVolume[] = {u"m³/h", u"cfm", u"l/s", u"m³/s"};
    const int unit = std::clamp(int(Kesvan.UnitSystem()), 0, 3);
    values.VolumeUnitText = TranslateText(QString::fromUtf16(kVolume[unit]));
    // Only usImperial gets "inWG"; every other unit system gets "Pa".
    values.PressureUnitText = TranslateText(Kesvan.UnitSystem() == usImperial ? u"inWG"_s : u"Pa"_s);
    // Only nps_AW selects the A-weighted symbol and unit. Every other noise system gets "Lw" and
    // "dB".
    const bool aWeighted = Kesvan.NoiseSystem() == nps_AW;
    values.SoundPowerSymbol = TranslateText(aWeighted ? u"LwA"_s : u"Lw"_s);
    values.SoundUnitText = TranslateText(aWeighted ? u"dB(A)"_s : u"dB"_s);
    values.Address = Address;
    ReplaceOperatingPointPlaceholders(*editor_, values);
    view_->viewport()->update();
}

void TFormPIPreview::ReplaceAD(fs::richtext::RichText& REdit, const TAccessory& MyAcc)
{
    FillAccessoryPlaceholders(REdit, MyAcc);
    view_->viewport()->update();
}

void TFormPIPreview::buildCommands()
{
    // The order of the captions is the command number that runCommand switches on. Number 3 is
    // reached through its default branch.
    const char16_t* const captions[] = {u"Drucken", u"Als PDF exportieren", u"Als RTF speichern", u"Als HTML speichern"};
    for (int i = 0; i < 4; ++i) {
        auto* action = new QAction(QString::fromUtf16(captions[i]), this);
        // i is captured by value, so each action runs its own number.
        connect(action, &QAction::triggered, this, [this, i] { runCommand(i); });
        commands_ << action;
    }
    view_->addActions(commands_);
    // ActionsContextMenu shows exactly the view's actions as its context menu.
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString TFormPIPreview::askFile(const QString& Caption, const QString& Filter, const QString& Proposed)
{
    // A set AskFileName hook replaces the save dialog completely.
    if (AskFileName)
        return AskFileName(Caption, Filter, Proposed);
    return QFileDialog::getSaveFileName(this, Caption, Proposed, Filter);
}

QString TFormPIPreview::documentName() const
{
    // Precedence: DocumentName first, then the product information's key when LoadPI showed one
    // last, then the block's key, else empty.
    if (!DocumentName.isEmpty())
        return DocumentName;
    // What the preview shows: a product information when LoadPI showed one last, else the block.
    if (showsPI_ && FmyPI)
        return FmyPI->Kennung;
    return FmyBlock ? FmyBlock->Kennung : QString();
}

QString TFormPIPreview::proposedFileName(const QString& Extension) const
{
    return ProposedTenderFileName(documentName(), Extension);
}

void TFormPIPreview::showError(const QString& Text)
{
    // A set ShowError hook replaces the message box completely.
    if (ShowError)
        ShowError(Text);
    else
        QMessageBox::warning(this, QString::fromUtf16(kPreviewCaption), Text);
}

void TFormPIPreview::runCommand(int Which)
{
    // What the preview shows: a product information when LoadPI showed one last, else the block.
    const bool pi = showsPI_ && FmyPI;
    QString error;
    switch (Which) {
    case 0:
        // PrintPI and PrintBlock return false when there is nothing to print, and only that result
        // leads to the message.
        if (!(pi ? PrintPI(true) : PrintBlock(true)))
            showError(u"Es ist kein Text zum Drucken geladen."_s);
        return;
    case 1: {
        if (!pi && !FmyBlock) {
            showError(u"Es ist kein Text zum Exportieren geladen."_s);
            return;
        }
        const QString file = askFile(u"Als PDF exportieren"_s, u"PDF-Dateien (*.pdf)"_s, proposedFileName(u".pdf"_s));
        // An empty file name means the user cancelled, so nothing is exported and no error
        // appears.
        if (!file.isEmpty() && !(pi ? ExportPI(file, &error) : ExportBlock(file, &error)))
            showError(error);
        return;
    }
    case 2: {
        // The RTF save writes the editor's content as it stands, with no check that anything was
        // loaded.
        const QString file = askFile(u"Als RTF speichern"_s, u"RTF-Dateien (*.rtf)"_s, proposedFileName(u".rtf"_s));
        if (!file.isEmpty() && !SaveToRTFFile(file, &error))
            showError(error);
        return;
    }
    default: {
        const QString file
            = askFile(u"Als HTML speichern"_s, u"HTML-Dateien (*.html *.htm)"_s, proposedFileName(u".html"_s));
        // documentName also becomes the HTML title. An empty Path keeps the pictures inline.
        if (!file.isEmpty() && !SaveToHTMLFile(file, documentName(), QString(), &error))
            showError(error);
        return;
    }
    }
}

void TFormPIPreview::LoadPI(const TProductInfo& PI, TNZType NLType)
{
    // The pointer is not owned, and it marks what runCommand and documentName treat as shown.
    FmyPI = &PI;
    showsPI_ = true;
    lastNLType_ = NLType;
    pics_.ClearData();
    shapes_.ClearData();
    images_.clear();
    editor_->clear();
    // Lay the text out at the width it is shown with, so that the block positions hold on screen:
    // the view's, or wider when the blocks' pictures reach beyond it.
    TPics allPics;
    // With IgnorePics the loop never runs, so the layout width is just the viewport's.
    for (int i = 0; i < PI.UsedBlocks.Count() && !IgnorePics; ++i)
        for (int j = 0; j < PI.UsedBlocks.getItem(i).Pics.Count(); ++j)
            allPics.addItem().Assign(PI.UsedBlocks.getItem(i).Pics.getItem(j));
    // For example, a viewport 690 wide with pictures reaching 720 lays the text out 720 wide.
    const int width = std::max(view_->viewport()->width(), PreviewPicturesRight(allPics));
    // The width is set before any text goes in, so the paragraph tops measured below match the
    // layout the pictures are placed against.
    editor_->document().setTextWidth(width);
    for (int i = 0; i < PI.UsedBlocks.Count(); ++i) {
        const TBlock& block = PI.UsedBlocks.getItem(i);
        int offset = 0;
        if (i > 0) {
            // Each further block begins in a paragraph of its own, under a frame.
            editor_->cursor().movePosition(QTextCursor::End);
            // The line break opens the empty paragraph where the next block's text begins. Its top
            // becomes both the frame's y and the block's picture offset.
            editor_->insertText(QStringLiteral("\r\n"));
            offset = int(editor_->lastParagraphRect().top());
            // The separator is a 2-pixel-high rectangle across the full layout width at that top.
            shapes_.AddItem() = QRect(0, offset, width, 2);
        }
        // Each block is expanded in a local document, so RVE_Temp is left untouched by LoadPI.
        fs::richtext::RichText temp;
        const QString rtf = block.Texte.GetTranslation(quint16(Language));
        if (!rtf.isEmpty()) {
            LoadRTFWithTextModules(temp, rtf, Language, false, Modules);
            ApplyLineBreakPlaceholders(temp, NLType);
        }
        // Lists are removed from every block, including one with no text.
        temp.removeLists();
        editor_->cursor().movePosition(QTextCursor::End);
        editor_->insertDocument(temp.document());
        addPictures(block, offset);
    }
    Finish();
}

void TFormPIPreview::Clear()
{
    editor_->clear();
    pics_.ClearData();
    shapes_.ClearData();
    images_.clear();
    Finish();
}

void TFormPIPreview::Finish()
{
    // The wrap width is settled before the caret and scroll bars are reset.
    fitLayoutWidth();
    editor_->moveToStart();
    // The view's own cursor is placed at the document start as well, so no old selection remains.
    view_->setTextCursor(QTextCursor(&editor_->document()));
    view_->verticalScrollBar()->setValue(0);
    view_->horizontalScrollBar()->setValue(0);
    view_->viewport()->update();
}

void TFormPIPreview::fitLayoutWidth()
{
    // The pictures stand at fixed places beside the text; where they reach beyond the view the
    // text is laid out as wide as they reach, so that the view scrolls sideways to them and they
    // keep their places beside the text.
    const int right = PreviewPicturesRight(pics_);
    // For example, pictures reaching 720 in a viewport 690 wide switch the layout to a fixed 720
    // pixels. Once the viewport is 720 or wider, the layout follows the widget again.
    if (right > view_->viewport()->width()) {
        // The mode and width are set only when they differ, so a resize with unchanged pictures
        // sets nothing again.
        if (view_->lineWrapMode() != QTextEdit::FixedPixelWidth || view_->lineWrapColumnOrWidth() != right) {
            view_->setLineWrapMode(QTextEdit::FixedPixelWidth);
            view_->setLineWrapColumnOrWidth(right);
        }
    } else if (view_->lineWrapMode() != QTextEdit::WidgetWidth) {
        view_->setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

QImage TFormPIPreview::pictureImage(const TPic& Pic)
{
    // The comparison is exact, so "TEMPPIC" with a trailing "/" reads files as usual.
    if (ImageDir == QString::fromUtf16(kTempPicDir))
        return placeholderPicture();
    const QString name = PreviewPictureName(Pic.Filename, LangShortCut(quint16(Language)));
    // The cache key is the name after the language substitution. A picture shown twice is decoded
    // once, and a missing file is stored as a null image, so it is not searched for again until
    // the next load clears the cache.
    auto it = images_.constFind(name);
    if (it == images_.constEnd()) {
        const QString file = ResolvePreviewPicture(ImageDir, name);
        it = images_.insert(name, file.isEmpty() ? QImage() : QImage(file));
    }
    return *it;
}

void TFormPIPreview::paintPictures(QPainter& Painter, QPoint Scroll, const QSize& View)
{
    for (int i = 0; i < pics_.Count(); ++i) {
        const TPic& pic = pics_.getItem(i);
        // The image is implicitly shared, so taking it by value does not copy its pixels.
        const QImage image = pictureImage(pic);
        if (image.isNull())
            continue; // a missing file paints nothing, no shadow either
        const QRect target = PreviewPictureRect(pic, Scroll);
        // The shadow is drawn after the image, at the same target rectangle.
        Painter.drawImage(target, image);
        DrawPictureShadow(Painter, target, pic.Shadows, pic.ShadowType, pic.ShadowSize, colourOfBGR(pic.ShadowColor),
            pic.ShadowOffset, pic.ShadowLengthOffset);
    }
    // save and restore keep the grey pen and empty brush from reaching anything painted
    // afterwards.
    Painter.save();
    Painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    Painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < shapes_.Count(); ++i) {
        // Frames are stored in document coordinates and moved by the scroll offset, just as the
        // pictures are.
        const QRect frame = shapes_.getItem(i).translated(-Scroll);
        if (PreviewFrameVisible(frame, View))
            Painter.drawRect(frame);
    }
    Painter.restore();
}
