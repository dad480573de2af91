#pragma once
// The category page: up to ten tiles, each a panel "CatPanel_<n>" holding the category picture
// "CatImage_<n>", the caption "CatLabel_<n>" and the hidden label "CatInfo_<n>" with the category
// code. A click on any part of a tile reports the code of its "CatInfo_" label.

#include "FanCatalogueView.h"

#include <QWidget>
#include <functional>
#include <vector>

class QFrame;
class QLabel;

class TCategoryTilesPage : public QWidget {
    Q_OBJECT
public:
    explicit TCategoryTilesPage(QWidget* parent = nullptr);

    /// Hides every tile, then fills tile k (1, 2, ...) from Tiles[k - 1]: code, caption and the
    /// picture file (an empty picture when the file is missing or no picture is named); tiles
    /// beyond kCategoryTileCount are not shown. A tile that fails to fill is left hidden and the
    /// next one follows.
    void Fill(const std::vector<TCategoryTile>& Tiles);
    /// Number of tiles shown.
    int VisibleTileCount() const;
    /// The code held by tile n (1-based); empty for a tile that is not shown or does not exist.
    QString TileCode(int n) const;

    /// The click of a tile's part: the sender's name gives the tile number (up to four characters
    /// after its first "_"); when that tile's "CatInfo_" label exists its code is reported through
    /// OnCategoryClicked, and OnCategoryClicked is called with an empty code otherwise.
    void CatClick(QObject* Sender);
    std::function<void(const QString& Code)> OnCategoryClicked;

    /// The logo "Image1" (kLogoWidth wide, centred on the page) and the site picture "Image3" at
    /// its right end; a click on "Image3" opens the product web site through OnOpenWebSite
    /// (default: the desktop's browser).
    QLabel* Image1() const { return image1_; }
    QLabel* Image3() const { return image3_; }
    std::function<void(const QString& Url)> OnOpenWebSite;
    static constexpr int kLogoWidth = 550;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tile {
        QFrame* panel = nullptr;
        QLabel* image = nullptr;
        QLabel* caption = nullptr;
        QLabel* info = nullptr;
    };
    std::vector<Tile> tiles_;
    QLabel* image1_ = nullptr;
    QLabel* image3_ = nullptr;
};

/// Splits a dotted category code "A.B.C" into its whole numbers: "3.2.1" gives 3, 2, 1; "7" gives
/// 7, 0, 0; "7.2" gives 7, 2, 0. With three or more points the outputs are left unchanged. A part
/// that is not a whole number throws std::invalid_argument naming the text (the callers build these
/// codes from numbers).
void SplitDottedCode(const QString& text, int& A, int& B, int& C);
