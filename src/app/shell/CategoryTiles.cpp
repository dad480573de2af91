// TCategoryTilesPage: building the ten tiles, filling them with the categories' pictures and
// captions, and reporting the code of a clicked tile.
#include "CategoryTiles.h"

#include "ProgramLogo.h"
#include "base/WKNumbers.h"
#include "base/WKPictures.h"
#include "base/WKShellOpen.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QStringList>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kColumns = 5;
// Five tiles in a row fit a 1024-pixel wide window.
constexpr QSize kTileSize(184, 150);
constexpr int kPictureSize = 96; // the 80-pixel tile pictures, slightly enlarged
constexpr int kPageMargin = 16;
constexpr int kLogoTop = 12;
constexpr int kLogoHeight = 64;
constexpr QSize kSitePictureSize(196, 52);

} // namespace

TCategoryTilesPage::TCategoryTilesPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"ATS01_Selection"_s);
    setStyleSheet(u"QFrame[tile=\"true\"] { background: white; border: 1px solid #D9D9D9; border-radius: 4px; }"
                  u" QFrame[tile=\"true\"]:hover { border: 1px solid #00468C; }"
                  u" QLabel#CatHeading { font-size: 16pt; color: #303334; }"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, kPageMargin, 24, kPageMargin);
    // The logo and the site picture lie above the heading, placed by resizeEvent.
    image1_ = new QLabel(this);
    image1_->setObjectName(u"Image1"_s);
    image1_->setFixedSize(kLogoWidth, kLogoHeight);
    image1_->setPixmap(ProgramLogo(QSize(kLogoWidth, kLogoHeight)));
    image3_ = new QLabel(this);
    image3_->setObjectName(u"Image3"_s);
    image3_->setFixedSize(kSitePictureSize);
    image3_->setPixmap(ProductSitePicture(kSitePictureSize));
    image3_->setCursor(Qt::PointingHandCursor);
    image3_->setToolTip(QString::fromLatin1(kProductWebSite));
    // The site picture's click is taken in eventFilter, which opens the web site instead of
    // reporting a tile.
    image3_->installEventFilter(this);
    // The default opens the address with the desktop; callers may replace it.
    OnOpenWebSite = [](const QString& url) { ShellOpen(url); };
    // 12 + 64 - 16 + 8 = 68 pixels; after the 16-pixel top margin the heading starts at 84, 8
    // pixels below the logo's bottom edge at 76.
    column->addSpacing(kLogoTop + kLogoHeight - kPageMargin + 8);
    auto* heading = new QLabel(u"Produktkategorien"_s, this);
    heading->setObjectName(u"CatHeading"_s);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    for (int n = 1; n <= kCategoryTileCount; ++n) {
        Tile t;
        t.panel = new QFrame(this);
        // Each part's name ends in the tile number counted from 1, which CatClick uses to find the
        // tile's "CatInfo_" label.
        t.panel->setObjectName(u"CatPanel_%1"_s.arg(n));
        t.panel->setProperty("tile", true);
        t.panel->setFixedSize(kTileSize);
        t.panel->setCursor(Qt::PointingHandCursor);
        auto* inner = new QVBoxLayout(t.panel);
        inner->setContentsMargins(8, 10, 8, 8);
        t.image = new QLabel(t.panel);
        t.image->setObjectName(u"CatImage_%1"_s.arg(n));
        t.image->setFixedSize(kPictureSize, kPictureSize);
        t.image->setAlignment(Qt::AlignCenter);
        t.image->setStyleSheet(u"border: none; background: transparent;"_s);
        t.caption = new QLabel(t.panel);
        t.caption->setObjectName(u"CatLabel_%1"_s.arg(n));
        t.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        t.caption->setWordWrap(true);
        t.caption->setStyleSheet(u"border: none; background: transparent; font-weight: bold; color: #303334;"_s);
        // Holds the category code only; it is never shown.
        t.info = new QLabel(t.panel);
        t.info->setObjectName(u"CatInfo_%1"_s.arg(n));
        t.info->hide();
        inner->addWidget(t.image, 0, Qt::AlignHCenter);
        inner->addWidget(t.caption, 1);
        // A label takes its own mouse events rather than passing them to the panel, so each part
        // is filtered for a click on any of them to report the tile.
        for (QWidget* w : { static_cast<QWidget*>(t.panel), static_cast<QWidget*>(t.image),
                 static_cast<QWidget*>(t.caption), static_cast<QWidget*>(t.info) })
            w->installEventFilter(this);
        // Tiles stay hidden until Fill gives them content.
        t.panel->hide();
        grid->addWidget(t.panel, (n - 1) / kColumns, (n - 1) % kColumns);
        tiles_.push_back(t);
    }
    auto* row = new QHBoxLayout;
    // Stretches on both sides centre the grid horizontally.
    row->addStretch(1);
    row->addLayout(grid);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
}

void TCategoryTilesPage::Fill(const std::vector<TCategoryTile>& Tiles)
{
    // Hiding every tile first keeps tiles of an earlier, longer fill from staying visible.
    for (Tile& t : tiles_) {
        t.panel->hide();
        t.info->clear();
    }
    // Entries beyond the tiles built are ignored.
    for (size_t k = 0; k < Tiles.size() && k < tiles_.size(); ++k) {
        Tile& t = tiles_[k];
        try {
            const TCategoryTile& tile = Tiles[k];
            t.info->setText(tile.Code);
            t.caption->setText(tile.Caption);
            QPixmap picture;
            // A missing or unnamed file leaves a null pixmap; the tile is still shown, with
            // caption and code.
            if (!tile.PictureFile.isEmpty() && QFileInfo(tile.PictureFile).isFile())
                picture = QPixmap::fromImage(ReadRasterPicture(tile.PictureFile));
            // Only pictures smaller than 96 on both sides are enlarged: 80x80 becomes 96x96, while
            // 80x120 is set unscaled.
            if (!picture.isNull() && picture.width() < kPictureSize && picture.height() < kPictureSize)
                picture = picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            t.image->setPixmap(picture);
            t.panel->show();
        } catch (const std::exception&) {
            // A tile that cannot be filled stays hidden; the next one follows.
            t.info->clear();
            t.panel->hide();
        }
    }
}

int TCategoryTilesPage::VisibleTileCount() const
{
    int n = 0;
    for (const Tile& t : tiles_)
        if (!t.panel->isHidden())
            ++n;
    return n;
}

QString TCategoryTilesPage::TileCode(int n) const
{
    if (n < 1 || n > int(tiles_.size()) || tiles_[size_t(n - 1)].panel->isHidden())
        return QString();
    return tiles_[size_t(n - 1)].info->text();
}

void TCategoryTilesPage::CatClick(QObject* Sender)
{
    QString code;
    if (Sender) {
        const QString name = Sender->objectName();
        // From "CatImage_10" the part after the first "_" is "10", giving "CatInfo_10"; a sender
        // with no "_" or no matching label leaves the code empty, and the callback is still
        // called.
        const qsizetype at = name.indexOf(u'_');
        if (at >= 0) {
            const QString infoName = u"CatInfo_"_s + name.mid(at + 1, 4);
            for (const Tile& t : tiles_)
                if (t.info->objectName() == infoName) {
                    code = t.info->text();
                    break;
                }
        }
    }
    if (OnCategoryClicked)
        OnCategoryClicked(code);
}

bool TCategoryTilesPage::eventFilter(QObject* watched, QEvent* event)
{
    // Left button releases are consumed on every watched object, the tile parts and the site
    // picture alike; all other events go on to their target.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == image3_) {
            if (OnOpenWebSite)
                OnOpenWebSite(QString::fromLatin1(kProductWebSite));
        } else {
            CatClick(watched);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCategoryTilesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The logo centred on the page (integer division truncating toward zero, also on a page
    // narrower than the logo); the site picture at the logo's right end.
    const int left = (width() - image1_->width()) / 2;
    image1_->move(left, kLogoTop);
    // Example: a page 1000 wide gives left = 225; Image3 lies at x = 225 + 550 - 196 = 579, y = 12
    // + (64 - 52) / 2 = 18.
    image3_->move(left + image1_->width() - image3_->width(), kLogoTop + (kLogoHeight - image3_->height()) / 2);
}

namespace {

int wholeNumber(const QString& part, const QString& text)
{
    bool ok = false;
    // Surrounding spaces are allowed; the exception names the whole code, not just the failing
    // part.
    const int v = part.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a valid category code").arg(text).toStdString());
    return v;
}

} // namespace

void SplitDottedCode(const QString& text, int& A, int& B, int& C)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // The number of parts is the number of points plus one; an empty text is a single part and so
    // gives 0, 0, 0.
    switch (parts.size()) {
    case 1: {
        // No point: a text that is no number counts as 0.
        A = TextToIntDef(text, 0);
        B = 0;
        C = 0;
        break;
    }
    case 2:
        // Outputs are set in order, so "3.x" sets A to 3 before the second part throws.
        A = wholeNumber(parts[0], text);
        B = wholeNumber(parts[1], text);
        C = 0;
        break;
    case 3:
        A = wholeNumber(parts[0], text);
        B = wholeNumber(parts[1], text);
        C = wholeNumber(parts[2], text);
        break;
    default:
        break; // three or more points: unchanged
    }
}
