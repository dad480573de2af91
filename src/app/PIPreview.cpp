// TFormPIPreview: loading a text block or product information into the read-only view, and the
// blocks' pictures (found by name in the picture folder) painted with their shadows over the text.
#include "app/PIPreview.h"

#include "base/WKLanguage.h"
#include "base/WKShadow.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

/// The text view that paints the block's pictures over the text after the text itself.
class TPreviewTextView : public QTextEdit {
public:
    TPreviewTextView(TFormPIPreview& owner, QWidget* parent)
        : QTextEdit(parent)
        , owner_(owner)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTextEdit::paintEvent(event);
        QPainter painter(viewport());
        owner_.paintPictures(painter, verticalScrollBar()->value(), viewport()->size());
    }

private:
    TFormPIPreview& owner_;
};

namespace {

/// The catalogue stores colours as Windows colour numbers (blue in the high byte); values beyond
/// 24 bits mean "no colour", for which black stands in.
QColor colourOfBGR(qint64 bgr)
{
    if (bgr < 0 || bgr > 0xFFFFFF)
        return QColor(Qt::black);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

/// The placeholder painted for every picture while ImageDir is "TEMPPIC": 130 × 130 pixels.
const QImage& placeholderPicture()
{
    static const QImage image = [] {
        QImage img(130, 130, QImage::Format_RGB32);
        img.fill(QColor(0xE8, 0xE8, 0xE8));
        QPainter p(&img);
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
        p.drawRect(1, 1, 127, 127);
        p.drawLine(1, 1, 128, 128);
        p.drawLine(128, 1, 1, 128);
        return img;
    }();
    return image;
}

} // namespace

void LoadBlockText(fs::richtext::RichText& Editor, bool WithOP, const TBlock& Block, int Lang, TNZType NLType,
    const ModuleSource& Modules)
{
    Editor.clear();
    fs::richtext::RichText temp;
    const QString rtf = Block.Texte.GetTranslation(quint16(Lang));
    if (!rtf.isEmpty()) {
        LoadRTFWithTextModulesOP(WithOP, temp, rtf, false, Lang, Modules);
        ApplyLineBreakPlaceholders(temp, NLType);
    }
    Editor.insertDocument(temp.document());
    Editor.moveToStart();
}

QRect PreviewPictureRect(const TPic& Pic, int ScrollY)
{
    return QRect(Pic.FLeft, Pic.FTop - ScrollY, Pic.FWidth, Pic.FHeight);
}

bool PreviewFrameVisible(const QRect& Frame, const QSize& View)
{
    const int bottom = Frame.y() + Frame.height();
    const int right = Frame.x() + Frame.width();
    return bottom > 0 && right > 0 && Frame.y() < View.height() && Frame.x() < View.width();
}

QString PreviewPictureName(const QString& FileName, const QString& ShortCut)
{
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
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return {};
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(u".."_s))
        return {};
    const QString path = QDir(Folder).filePath(parts.join(u'/'));
    const QFileInfo exact(path);
    if (exact.isFile())
        return exact.filePath();
    // Names written on Windows often differ in letter case from the files.
    const QDir dir = exact.dir();
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(exact.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

TFormPIPreview::TFormPIPreview(QWidget* parent)
    : QWidget(parent)
    , editor_(std::make_unique<fs::richtext::RichText>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new TPreviewTextView(*this, this);
    view_->setDocument(&editor_->document());
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->verticalScrollBar()->setSingleStep(5);
    layout->addWidget(view_);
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

void TFormPIPreview::LoadBlock(bool WithOP, const TBlock& Block, TNZType NLType)
{
    pics_.ClearData();
    shapes_.ClearData();
    images_.clear();
    LoadBlockText(*editor_, WithOP, Block, Language, NLType, Modules);
    // A single block starts at the top of the document, so its pictures keep their positions.
    addPictures(Block, 0);
    Finish();
}

void TFormPIPreview::LoadPI(const TProductInfo& PI, TNZType NLType)
{
    pics_.ClearData();
    shapes_.ClearData();
    images_.clear();
    editor_->clear();
    // Lay the text out at the width it is shown with, so that the block positions hold on screen.
    editor_->document().setTextWidth(view_->viewport()->width());
    for (int i = 0; i < PI.UsedBlocks.Count(); ++i) {
        const TBlock& block = PI.UsedBlocks.getItem(i);
        int offset = 0;
        if (i > 0) {
            // Each further block begins in a paragraph of its own, under a frame.
            editor_->cursor().movePosition(QTextCursor::End);
            editor_->insertText(QStringLiteral("\r\n"));
            offset = int(editor_->lastParagraphRect().top());
            shapes_.AddItem() = QRect(0, offset, view_->viewport()->width(), 2);
        }
        fs::richtext::RichText temp;
        const QString rtf = block.Texte.GetTranslation(quint16(Language));
        if (!rtf.isEmpty()) {
            LoadRTFWithTextModules(temp, rtf, Language, false, Modules);
            ApplyLineBreakPlaceholders(temp, NLType);
        }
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
    editor_->moveToStart();
    view_->setTextCursor(QTextCursor(&editor_->document()));
    view_->verticalScrollBar()->setValue(0);
    view_->viewport()->update();
}

QImage TFormPIPreview::pictureImage(const TPic& Pic)
{
    if (ImageDir == QString::fromUtf16(kTempPicDir))
        return placeholderPicture();
    const QString name = PreviewPictureName(Pic.Filename, LangShortCut(quint16(Language)));
    auto it = images_.constFind(name);
    if (it == images_.constEnd()) {
        const QString file = ResolvePreviewPicture(ImageDir, name);
        it = images_.insert(name, file.isEmpty() ? QImage() : QImage(file));
    }
    return *it;
}

void TFormPIPreview::paintPictures(QPainter& Painter, int ScrollY, const QSize& View)
{
    for (int i = 0; i < pics_.Count(); ++i) {
        const TPic& pic = pics_.getItem(i);
        const QImage image = pictureImage(pic);
        if (image.isNull())
            continue; // a missing file paints nothing, no shadow either
        const QRect target = PreviewPictureRect(pic, ScrollY);
        Painter.drawImage(target, image);
        DrawPictureShadow(Painter, target, pic.Shadows, pic.ShadowType, pic.ShadowSize, colourOfBGR(pic.ShadowColor),
            pic.ShadowOffset, pic.ShadowLengthOffset);
    }
    Painter.save();
    Painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    Painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < shapes_.Count(); ++i) {
        const QRect frame = shapes_.getItem(i).translated(0, -ScrollY);
        if (PreviewFrameVisible(frame, View))
            Painter.drawRect(frame);
    }
    Painter.restore();
}
