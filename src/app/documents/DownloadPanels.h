#pragma once
// Download panels: one row per document with one or two picture buttons and a title, stacked in
// a scroll box. A button reports the mouse button it was released with; what a click does is
// decided by the owner (see ViewerDownloads.h).

#include "ViewerDownloads.h"

#include <QFrame>
#include <QScrollArea>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

/// Design size of a panel.
inline constexpr int kDownloadPanelWidth = 251;
inline constexpr int kDownloadPanelHeight = 50;

class TDownloadPanel : public QFrame {
    Q_OBJECT
public:
    /// iconFolder: the folder of the "ft<ext>.png" and "ft<ext>_down.png" pictures (with "/").
    TDownloadPanel(const TDownloadPanelData& panelData, const QString& iconFolder, QWidget* parent = nullptr);

    const TDownloadPanelData& Data() const { return data_; }
    QToolButton* FirstButton() const { return buttons_[0]; }
    QToolButton* SecondButton() const { return buttons_[1]; }
    QString ShownTitle() const;

    /// Called with the button's tag, its type code and the mouse button released on it.
    std::function<void(const TDownloadPanel& panel, int tag, const QString& fileType, int mouseButton)> OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupButton(int which, int tag, const QString& fileType, const QString& iconFolder);

    TDownloadPanelData data_;
    QToolButton* buttons_[2] = { nullptr, nullptr };
    QLabel* title_ = nullptr;
};

/// A scroll box of panels, each as wide as the box less leftMargin, stacked from the top.
class TDownloadPanelBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TDownloadPanelBox(int leftMargin, QWidget* parent = nullptr);

    /// Replaces the panels.
    void SetPanels(const std::vector<TDownloadPanelData>& panels, const QString& iconFolder);
    void Clear() { SetPanels({}, QString()); }
    const std::vector<TDownloadPanel*>& Panels() const { return panels_; }

    /// Passed to every panel.
    std::function<void(const TDownloadPanel& panel, int tag, const QString& fileType, int mouseButton)> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitPanels();

    int leftMargin_ = 0;
    QWidget* content_ = nullptr;
    std::vector<TDownloadPanel*> panels_;
};

/// The picture of a type code ("ftpdf" → iconFolder + "ftpdf.png", down: "ftpdf_down.png"),
/// read once per path; a missing picture gives a drawn stand-in with the extension's letters.
QPixmap DownloadIcon(const QString& iconFolder, const QString& fileType, bool down);
