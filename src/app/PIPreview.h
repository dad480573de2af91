#pragma once
// The rich-text preview of text blocks: a read-only view of one block's text (its text modules
// expanded, its line-break placeholders resolved) with the block's pictures and their drop
// shadows painted over the text. The viewer's tender page shows the tender text in it and fills
// the placeholders of its editor afterwards.

#include "platform/richtext/RichText.h"
#include "texts/TenderBlocks.h"
#include "texts/TextModules.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <memory>

class QTextEdit;
class TPreviewTextView;

/// Loads the block's text in Lang into Editor (emptied first): text modules expanded with the
/// operating-point rules (WithOP), line-break placeholders of type NLType resolved. A block
/// without a text in Lang gives an empty document.
void LoadBlockText(fs::richtext::RichText& Editor, bool WithOP, const TBlock& Block, int Lang, TNZType NLType,
    const ModuleSource& Modules);

/// Where a picture is painted in the view scrolled down by ScrollY pixels.
QRect PreviewPictureRect(const TPic& Pic, int ScrollY);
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

class TFormPIPreview : public QWidget {
    Q_OBJECT
public:
    explicit TFormPIPreview(QWidget* parent = nullptr);
    ~TFormPIPreview() override;

    /// The document the preview shows; the owner may change it and then calls Finish.
    fs::richtext::RichText& RichEditor() { return *editor_; }
    QTextEdit* View() const;

    int Language = 1031;
    /// Folder of the picture files (with trailing "/"), or "TEMPPIC" for the placeholder picture.
    QString ImageDir;
    bool IgnorePics = false;
    /// The text modules for the expansion.
    ModuleSource Modules;

    /// Shows the block: its text (LoadBlockText with the program's rules) and, unless IgnorePics,
    /// its pictures. The view scrolls to the top and is read-only.
    void LoadBlock(bool WithOP, const TBlock& Block, TNZType NLType);
    /// Shows the used blocks of a product information one below the other (modules expanded
    /// without the operating-point rules, line breaks of NLType), each block's pictures moved down
    /// to where its text begins, a thin frame between two blocks.
    void LoadPI(const TProductInfo& PI, TNZType NLType);
    /// Empties the text, the pictures and the frames.
    void Clear();
    /// After the owner has changed RichEditor(): scroll to the top, caret to the start, repaint.
    void Finish();
    /// The pictures painted over the text, positions in document coordinates.
    const TPics& Pics() const { return pics_; }
    /// The separator frames between blocks, in document coordinates.
    const TShapeList& Shapes() const { return shapes_; }

private:
    friend class TPreviewTextView;
    /// Paints the pictures and their shadows for the view scrolled down by ScrollY.
    void paintPictures(QPainter& Painter, int ScrollY, const QSize& View);
    /// Adds the block's pictures (unless IgnorePics) with their tops moved down by OffsetY.
    void addPictures(const TBlock& Block, int OffsetY);
    QImage pictureImage(const TPic& Pic);

    std::unique_ptr<fs::richtext::RichText> editor_;
    TPreviewTextView* view_ = nullptr;
    TPics pics_;
    TShapeList shapes_;
    QHash<QString, QImage> images_; ///< decoded pictures of the block shown (null: missing)
};
