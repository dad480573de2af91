// TDownloadPanel (a document's picture buttons and title, the button icons by file type) and
// TDownloadPanelBox (the panels stacked and fitted to the box's width).
#include "DownloadPanels.h"

#include <QEvent>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

namespace {

// Side of each square picture button; the second button starts at 40, the title at 44 with one
// button or 84 with two.
constexpr int kButtonSide = 40;

// A 32 by 32 rounded square, darker when pressed, labelled with at most four upper-case letters of
// the type's extension.
QPixmap StandInIcon(const QString& fileType, bool down)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(down ? QColor(0x60, 0x60, 0x60) : QColor(0x9a, 0x9a, 0x9a));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 4, 4);
    painter.setPen(Qt::white);
    QFont f = painter.font();
    f.setPixelSize(9);
    f.setBold(true);
    painter.setFont(f);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, FileTypeExtension(fileType).toUpper().left(4));
    return p;
}

} // namespace

QPixmap DownloadIcon(const QString& iconFolder, const QString& fileType, bool down)
{
    static QHash<QString, QPixmap> cache;
    const QString path = iconFolder + NormalFileType(fileType) + (down ? QStringLiteral("_down.png") : QStringLiteral(".png"));
    const auto found = cache.constFind(path);
    if (found != cache.constEnd())
        return *found;
    QPixmap p;
    if (iconFolder.isEmpty() || !QFile::exists(path) || !p.load(path))
        p = StandInIcon(fileType, down);
    cache.insert(path, p);
    return p;
}

TDownloadPanel::TDownloadPanel(const TDownloadPanelData& panelData, const QString& iconFolder, QWidget* parent)
    : QFrame(parent)
    , data_(panelData)
{
    setObjectName(QStringLiteral("TForm_DLPanel"));
    setFixedHeight(kDownloadPanelHeight);
    // The height is fixed; the width set here is later replaced by the box's fitPanels.
    resize(kDownloadPanelWidth, kDownloadPanelHeight);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(i == 0 ? QStringLiteral("ASB_Download1") : QStringLiteral("ASB_Download2"));
        // Centred vertically: (50 - 40) / 2 = 5 from the top.
        b->setGeometry(i * kButtonSide, (kDownloadPanelHeight - kButtonSide) / 2, kButtonSide, kButtonSide);
        b->setAutoRaise(true);
        b->setIconSize(QSize(32, 32));
        // The panel filters its buttons' mouse events to swap the pressed picture and report the
        // click.
        b->installEventFilter(this);
        // Buttons stay hidden until setupButton shows them, so the second remains hidden without a
        // second file.
        b->hide();
        buttons_[i] = b;
    }
    setupButton(0, panelData.Tag, panelData.FileType, iconFolder);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Label_DL_Title"));
    title_->setText(panelData.Title);
    int titleLeft = kButtonSide + 4;
    // The second button needs both a type and a positive tag.
    if (!panelData.SecondFileType.isEmpty() && panelData.SecondTag > 0) {
        setupButton(1, panelData.SecondTag, panelData.SecondFileType, iconFolder);
        titleLeft = 2 * kButtonSide + 4;
    }
    // The title ends one pixel above the bottom, which holds the separator; its width is corrected
    // by fitPanels.
    title_->setGeometry(titleLeft, 0, std::max(0, width() - titleLeft), kDownloadPanelHeight - 1);
    title_->setToolTip(panelData.FileName);
    // The separator line at the bottom.
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: #c8c8c8"));
    line->setGeometry(0, kDownloadPanelHeight - 1, width(), 1);
}

void TDownloadPanel::setupButton(int which, int tag, const QString& fileType, const QString& iconFolder)
{
    QToolButton* b = buttons_[which];
    // Tag and type are read back from these properties when the button is released.
    b->setProperty("tag", tag);
    b->setProperty("fileType", fileType);
    b->setIcon(DownloadIcon(iconFolder, fileType, false));
    // Both pictures are kept on the button so eventFilter can swap them without reloading.
    b->setProperty("downIcon", QVariant::fromValue(DownloadIcon(iconFolder, fileType, true)));
    b->setProperty("upIcon", QVariant::fromValue(DownloadIcon(iconFolder, fileType, false)));
    b->setToolTip(FileTypeExtension(fileType).toUpper());
    b->show();
}

QString TDownloadPanel::ShownTitle() const { return title_->text(); }

bool TDownloadPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QToolButton*>(watched);
    if (b && (b == buttons_[0] || b == buttons_[1])) {
        if (event->type() == QEvent::MouseButtonPress) {
            b->setIcon(b->property("downIcon").value<QPixmap>());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            b->setIcon(b->property("upIcon").value<QPixmap>());
            const auto* me = static_cast<QMouseEvent*>(event);
            // A release outside the button only restores its picture; a press dragged off the
            // button reports nothing.
            if (b->rect().contains(me->position().toPoint()) && OnClick) {
                const int tag = b->property("tag").toInt();
                const QString type = b->property("fileType").toString();
                const int button = int(me->button());
                // The handler may replace the panels (and with them this one): run it after the event.
                QMetaObject::invokeMethod(
                    this, [this, tag, type, button] { if (OnClick) OnClick(*this, tag, type, button); },
                    Qt::QueuedConnection);
            }
            // Returning false lets the button handle the release as well.
            return false;
        }
    }
    return QFrame::eventFilter(watched, event);
}

TDownloadPanelBox::TDownloadPanelBox(int leftMargin, QWidget* parent)
    : QScrollArea(parent)
    , leftMargin_(leftMargin)
{
    setObjectName(QStringLiteral("AdvScrollBox_Doku"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size fitPanels gives it rather than following the viewport.
    setWidgetResizable(false);
    content_ = new QWidget;
    setWidget(content_);
}

void TDownloadPanelBox::SetPanels(const std::vector<TDownloadPanelData>& panels, const QString& iconFolder)
{
    // A click already queued by a deleted panel is not delivered, since that panel is the context
    // object of the queued call.
    for (TDownloadPanel* p : panels_)
        delete p;
    panels_.clear();
    panels_.reserve(panels.size());
    for (const TDownloadPanelData& d : panels) {
        auto* p = new TDownloadPanel(d, iconFolder, content_);
        // The box's OnClick is read at click time, so a handler set after SetPanels still receives
        // the clicks.
        p->OnClick = [this](const TDownloadPanel& panel, int tag, const QString& type, int button) {
            if (OnClick)
                OnClick(panel, tag, type, button);
        };
        panels_.push_back(p);
    }
    // Fitted before showing, so each panel first appears at its final geometry.
    fitPanels();
    for (TDownloadPanel* p : panels_)
        p->show();
}

void TDownloadPanelBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitPanels();
}

void TDownloadPanelBox::fitPanels()
{
    // At least the design width: a viewport of 400 with margin 8 gives 392; one of 200 gives 251,
    // wider than the view, with no horizontal scroll bar.
    const int width = std::max(kDownloadPanelWidth, viewport()->width() - leftMargin_);
    int top = 0;
    for (TDownloadPanel* p : panels_) {
        p->setGeometry(leftMargin_, top, width, kDownloadPanelHeight);
        // Title and separator are found by object name; the title keeps its left edge, e.g. 392 -
        // 44 = 348 wide.
        for (QObject* child : p->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && (w->objectName() == QLatin1String("Label_DL_Title")
                                                                || w->objectName() == QLatin1String("separator")))
                w->resize(w->objectName() == QLatin1String("separator") ? width : width - w->x(), w->height());
        top += kDownloadPanelHeight;
    }
    // The content stays at least one pixel high when there are no panels.
    content_->resize(leftMargin_ + width, std::max(top, 1));
}
