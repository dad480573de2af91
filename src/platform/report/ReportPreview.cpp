// ReportPreview: the preview window's tool bar and its commands (zoom, sheet navigation, printing
// and saving as PDF).
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace fs::report {

namespace {

// Room left around the preview window for its frame and title bar (pixels).
constexpr int kScreenFrame = 40;

// Full page with zero margins puts the painter's origin at the sheet's corner. Every page takes
// the first sheet's size, and a layout without sheets falls back to 210 × 297 mm.
void setUpPrinter(QPrinter& printer, const Layout& layout, const QString& title)
{
    printer.setFullPage(true);
    const QSizeF size = layout.sheets.empty() ? QSizeF(210, 297) : layout.sheets.front().size_mm;
    printer.setPageSize(QPageSize(size, QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(title);
}

} // namespace

ReportPreview::ReportPreview(Layout layout, const QString& title, QWidget* parent)
    : QDialog(parent)
    , layout_(std::move(layout))
    , title_(title)
    , printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(title);
    // 900 × 1000, or what the screen's free area leaves of it (a 900-pixel screen with its panel
    // cannot hold 1000 pixels).
    QSize size(900, 1000);
    // The parent's screen is preferred, then the primary one; with no screen at all the size stays
    // 900 × 1000. Example: 1920 × 900 available leaves 1880 × 860, so the window becomes 900 ×
    // 860.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - QSize(kScreenFrame, kScreenFrame));
    resize(size);
    // The printer gets its page size before the preview widget below is built on it, so the
    // preview shows sheets of the layout's size.
    setUpPrinter(*printer_, layout_, title_);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    top->addWidget(bar);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    top->addWidget(preview_, 1);
    // The preview widget asks for painting whenever it renders its pages again; every sheet is
    // painted onto its printer, and a failure is not reported here.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { paintLayout(layout_, *printer); });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    // Actions are kept in groups so that ShowCommands and CommandShown can handle print, save,
    // zoom and navigation separately.
    printActions_ << bar->addAction(QStringLiteral("Drucken"), this, &ReportPreview::printClicked);
    saveActions_ << bar->addAction(QStringLiteral("Als PDF speichern"), this, &ReportPreview::saveClicked);
    bar->addSeparator();
    zoomActions_ << bar->addAction(QStringLiteral("+"), preview_, [this] { preview_->zoomIn(); });
    zoomActions_.back()->setToolTip(QStringLiteral("Vergrößern"));
    zoomActions_ << bar->addAction(QStringLiteral("−"), preview_, [this] { preview_->zoomOut(); });
    zoomActions_.back()->setToolTip(QStringLiteral("Verkleinern"));
    zoomActions_ << bar->addAction(QStringLiteral("Seitenbreite"), preview_, &QPrintPreviewWidget::fitToWidth);
    zoomActions_ << bar->addAction(QStringLiteral("Ganze Seite"), preview_, &QPrintPreviewWidget::fitInView);
    // The separator belongs to the navigation group, so hiding navigation hides it too.
    navActions_ << bar->addSeparator();
    // The preview counts pages from 1, so 1 is the first sheet and pageCount() the last.
    navActions_ << bar->addAction(QStringLiteral("|<"), preview_, [this] { preview_->setCurrentPage(1); });
    navActions_ << bar->addAction(QStringLiteral("<"), preview_,
                                  [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setMinimumWidth(80);
    pageLabel_->setAlignment(Qt::AlignCenter);
    // addWidget returns an action, so the sheet number label is hidden and shown together with the
    // navigation buttons.
    navActions_ << bar->addWidget(pageLabel_);
    navActions_ << bar->addAction(QStringLiteral(">"), preview_,
                                  [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    navActions_ << bar->addAction(QStringLiteral(">|"), preview_, [this] { preview_->setCurrentPage(preview_->pageCount()); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Schließen"), this, &QDialog::accept);
    preview_->fitToWidth();
    // The sheet number follows the sheet shown: the preview tells of new pages and zooms, and its
    // view scrolls when the user scrolls or a navigation button moves it.
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::updatePageLabel);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::updatePageLabel);
    }
}

ReportPreview::~ReportPreview() = default;

// The sheet number counted from 1, as the preview widget reports it.
int ReportPreview::CurrentSheet() const { return preview_->currentPage(); }

// The text from the last updatePageLabel call, not computed anew.
QString ReportPreview::SheetNumberText() const { return pageLabel_->text(); }

void ReportPreview::ShowCommands(bool print, bool zoom, bool navigator, bool savePdf)
{
    for (QAction* a : printActions_)
        a->setVisible(print);
    for (QAction* a : zoomActions_)
        a->setVisible(zoom);
    for (QAction* a : navActions_)
        a->setVisible(navigator);
    for (QAction* a : saveActions_)
        a->setVisible(savePdf);
}

// Searches the four groups for the first action with this caption. A caption in none of them, such
// as "Schließen", gives false even when shown.
bool ReportPreview::CommandShown(const QString& caption) const
{
    for (const QList<QAction*>* group : { &printActions_, &zoomActions_, &navActions_, &saveActions_ })
        for (const QAction* a : *group)
            if (a->text() == caption)
                return a->isVisible();
    return false;
}

void ReportPreview::updatePageLabel()
{
    // Example: the second of five sheets shows "2 / 5".
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

bool ReportPreview::SavePdf(const QString& path)
{
    QString error;
    // The window title also becomes the PDF's title.
    if (exportPdf(layout_, path, &error, title_))
        return true;
    if (ShowError)
        ShowError(error);
    return false;
}

bool ReportPreview::PrintTo(QPrinter& printer)
{
    // The sheet size and zero margins are applied to the caller's printer, so painted coordinates
    // match the sheets.
    setUpPrinter(printer, layout_, title_);
    QString error;
    if (paintLayout(layout_, printer, &error))
        return true;
    if (ShowError)
        ShowError(error);
    return false;
}

void ReportPreview::printClicked()
{
    QPrinter printer(QPrinter::HighResolution);
    // Setting up before the dialog lets it show the sheet's size. PrintTo applies the size again
    // after the dialog, and the printer chosen there stays.
    setUpPrinter(printer, layout_, title_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void ReportPreview::saveClicked()
{
    // Without the hook nothing is saved; an empty answer from it cancels.
    if (!AskPdfPath)
        return;
    const QString path = AskPdfPath();
    if (!path.isEmpty())
        SavePdf(path);
}

} // namespace fs::report
