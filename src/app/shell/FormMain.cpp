// TFormMain: building the window (header buttons, menu, pages), the message-box dialogs of the
// start-up, the home, print, settings and about commands, choosing a category or a fan, and the
// close.
#include "FormMain.h"

#include "CategoryTiles.h"
#include "FanSelectionPanel.h"
#include "FormAbout.h"
#include "FormSettings.h"
#include "FormViewer.h"
#include "base/WKADOCom.h"
#include "base/WKAppInfo.h"
#include "base/WKDownload.h"
#include "base/WKLanguage.h"
#include "base/widgets/WKWaitCursor.h"
#include "fancomp/ListOfFans.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>


using namespace Qt::Literals::StringLiterals;

namespace {

// Message boxes of the start-up over the main window.
class MessageBoxDialogs : public TAppDialogs {
public:
    void Warning(QWidget* parent, const QString& text) override
    {
        QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
    }
    void Error(QWidget* parent, const QString& text) override
    {
        QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
    }
    int AskUpdate(QWidget* parent) override
    {
        TMsgDlgUpdate dialog(parent);
        return dialog.exec();
    }
};

// Header buttons: dark panel colour and the pictures' size.
constexpr int kHeaderHeight = 56;
constexpr QSize kHeaderPictureSize(40, 40);

} // namespace

TFormMain::TFormMain(TFormMainOptions options, QWidget* parent)
    : QMainWindow(parent)
    , options_(std::move(options))
    , app_(std::make_unique<TAppData>())
    , appInfo_(std::make_unique<TWKAppInfo>())
{
    if (!options_.Dialogs) {
        ownDialogs_ = std::make_unique<MessageBoxDialogs>();
        options_.Dialogs = ownDialogs_.get();
    }
    if (!options_.Update) {
        ownUpdate_ = std::make_unique<TStartUpUpdate>();
        options_.Update = ownUpdate_.get();
    }
    options_.Update->OnFileDownloaded = [this](const QString& name) { WebUpdate1FileDownloaded(name); };
    app_->AppFolder = options_.AppFolder.isEmpty() ? appInfo_->AppDirectory() : options_.AppFolder;
    if (!app_->AppFolder.endsWith(u'/'))
        app_->AppFolder += u'/';
    buildWindow();
}

TFormMain::~TFormMain()
{
    // The language objects are the program's; the main window ends their lifetime.
    GlobalLanguage.reset();
    GlobalLanguages.reset();
}

void TFormMain::FormCreate()
{
    outcome_ = RunStartUp(*this);
    settingsAction_->setEnabled(outcome_.Completed);
}

QWidget* TFormMain::CurrentPage() const
{
    return pages_->currentWidget();
}

// ---- window -------------------------------------------------------------------------------------

void TFormMain::buildWindow()
{
    setWindowTitle(u"KFX"_s);
    resize(1350, 670);
    // No fixed minimum: the layouts' minimum sizes make the window's, so that no part can be
    // squeezed over another, and it fits a 1024 × 640 screen.

    // Menu.
    QMenu* file = menuBar()->addMenu(u"Datei"_s);
    QAction* close = file->addAction(u"Schließen"_s);
    connect(close, &QAction::triggered, this, &QWidget::close);
    printAction_ = file->addAction(u"Datenblatt drucken"_s);
    printAction_->setEnabled(false);
    connect(printAction_, &QAction::triggered, this, &TFormMain::printClick);
    settingsAction_ = menuBar()->addAction(u"Einstellungen"_s);
    settingsAction_->setShortcut(QKeySequence(Qt::Key_F5));
    settingsAction_->setEnabled(false);
    connect(settingsAction_, &QAction::triggered, this, &TFormMain::settingsClick);
    QAction* about = menuBar()->addAction(u"?"_s);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &TFormMain::aboutClick);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header with the home and print buttons.
    auto* header = new QWidget(central);
    header->setObjectName(u"Header"_s);
    header->setFixedHeight(kHeaderHeight);
    header->setAutoFillBackground(true);
    header->setStyleSheet(u"#Header { background-color: #303334; }"
                          u" QToolButton { border: none; border-radius: 3px; padding: 2px; }"
                          u" QToolButton:hover:enabled { background-color: #4a4e50; }"
                          u" QToolButton:pressed { border: 1px solid #D9D9D9; }"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 6, 12, 6);
    homeButton_ = new QToolButton(header);
    homeButton_->setObjectName(u"ASP_HomePage"_s);
    homeButton_->setToolTip(u"Startseite"_s);
    homeButton_->setIconSize(kHeaderPictureSize);
    connect(homeButton_, &QToolButton::clicked, this, &TFormMain::homePageClick);
    printButton_ = new QToolButton(header);
    printButton_->setObjectName(u"ASP_print"_s);
    printButton_->setToolTip(u"Datenblatt drucken"_s);
    printButton_->setIconSize(kHeaderPictureSize);
    connect(printButton_, &QToolButton::clicked, this, &TFormMain::printClick);
    headerRow->addWidget(homeButton_);
    headerRow->addWidget(printButton_);
    headerRow->addStretch(1);
    column->addWidget(header);

    // Notice line: what the user must know about the program folder (a missing file and what
    // does not work without it).
    // The user can close it once read (on a small screen it takes room from the pages).
    noticeFrame_ = new QFrame(central);
    noticeFrame_->setObjectName(u"NoticeFrame"_s);
    noticeFrame_->setStyleSheet(u"#NoticeFrame { background-color: #FFF4CE; border-bottom: 1px solid #E0C060; }"
                                u" QLabel { color: #3B2F00; }"_s);
    auto* noticeRow = new QHBoxLayout(noticeFrame_);
    noticeRow->setContentsMargins(12, 4, 6, 4);
    noticeLabel_ = new QLabel(noticeFrame_);
    noticeLabel_->setObjectName(u"NoticeLabel"_s);
    noticeLabel_->setWordWrap(true);
    noticeLabel_->setTextFormat(Qt::PlainText);
    noticeRow->addWidget(noticeLabel_, 1);
    auto* noticeClose = new QToolButton(noticeFrame_);
    noticeClose->setObjectName(u"NoticeClose"_s);
    noticeClose->setText(u"✕"_s);
    noticeClose->setToolTip(u"Hinweis ausblenden"_s);
    noticeClose->setAutoRaise(true);
    connect(noticeClose, &QToolButton::clicked, noticeFrame_, &QWidget::hide);
    noticeRow->addWidget(noticeClose, 0, Qt::AlignTop);
    noticeFrame_->hide();
    column->addWidget(noticeFrame_);

    // Page control: category page and fan page. Later parts of the program fill them.
    pages_ = new QStackedWidget(central);
    pages_->setObjectName(u"AdvPageControl1"_s);
    tilesPage_ = new TCategoryTilesPage(pages_);
    tilesPage_->OnCategoryClicked = [this](const QString& code) { CategoryClicked(code); };
    selectionPage_ = tilesPage_;
    fanPage_ = new QWidget(pages_);
    fanPage_->setObjectName(u"ATS02_FanViewer"_s);
    auto* fanRow = new QHBoxLayout(fanPage_);
    fanRow->setContentsMargins(4, 4, 4, 4);
    auto* split = new QSplitter(Qt::Horizontal, fanPage_);
    fanPanel_ = new TFanSelectionPanel(*app_, split);
    fanPanel_->setMinimumWidth(240);
    fanPanel_->OnFanSelected = [this](TFanListItem* fan) { SelectFan(fan); };
    fanPanel_->OnFanListCleared = [this] { EnablePrint(false); };
    viewerHost_ = new QWidget(split);
    viewerHost_->setObjectName(u"ASP4Viewer"_s);
    auto* hostColumn = new QVBoxLayout(viewerHost_);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    viewerPlaceholder_ = new QLabel(u"Kein Katalog geladen."_s, viewerHost_);
    viewerPlaceholder_->setObjectName(u"ViewerPlaceholder"_s);
    viewerPlaceholder_->setAlignment(Qt::AlignCenter);
    hostColumn->addWidget(viewerPlaceholder_, 1);
    split->addWidget(fanPanel_);
    split->addWidget(viewerHost_);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 1000});
    fanRow->addWidget(split);
    pages_->addWidget(selectionPage_);
    pages_->addWidget(fanPage_);
    column->addWidget(pages_, 1);
    setCentralWidget(central);

    versionLabel_ = new QLabel(this);
    versionLabel_->setObjectName(u"Label_ProgVersion"_s);
    statusBar()->addPermanentWidget(versionLabel_);
    EnablePrint(false);
    setPanelPicture(homeButton_, u"home.png"_s, true);
}

void TFormMain::ShowNotice(const QString& text)
{
    const QString shown = noticeLabel_->text();
    noticeLabel_->setText(shown.isEmpty() ? text : shown + u'\n' + text);
    noticeFrame_->show();
}

QString TFormMain::PanelPictureName(const QString& fileName, bool enabled)
{
    if (enabled)
        return fileName;
    QString name = fileName;
    const qsizetype at = name.indexOf(u".png"_s, 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.replace(at, 4, u"_disable.png"_s);
    return name;
}

void TFormMain::setPanelPicture(QToolButton* button, const QString& fileName, bool enabled)
{
    button->setEnabled(enabled);
    const QString path = app_->ResFolder.isEmpty() ? QString() : app_->ResFolder + PanelPictureName(fileName, enabled);
    QPixmap picture(path);
    if (!enabled && !picture.isNull()) {
        // A disabled button fades into the header, so that it plainly cannot be pressed, whatever
        // its disabled picture looks like.
        QPixmap faded(picture.size());
        faded.setDevicePixelRatio(picture.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(0.4);
        p.drawPixmap(0, 0, picture);
        p.end();
        picture = faded;
    }
    // Without its picture the button still shows what it does.
    if (picture.isNull()) {
        button->setIcon(QIcon());
        button->setText(button->toolTip());
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A disabled button's text is dimmed like its disabled picture would be.
        button->setStyleSheet(u"QToolButton { color: white; } QToolButton:disabled { color: #7C8284; }"_s);
    } else {
        // The same picture in every state: Qt's own greying would change the faded picture again.
        QIcon icon;
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Disabled);
        button->setIcon(icon);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setStyleSheet(QString());
    }
}

void TFormMain::EnablePrint(bool Value)
{
    // Printing needs a viewer with a selected fan and the data sheet behind it.
    const bool enabled = Value && viewer_ && viewer_->OnPrintDatasheet;
    setPanelPicture(printButton_, u"print.png"_s, enabled);
    if (printAction_)
        printAction_->setEnabled(enabled);
}

bool TFormMain::PrintEnabled() const
{
    return printButton_->isEnabled();
}

void TFormMain::homePageClick()
{
    // Back to the fan once the viewer shows one and the fan page is not in front; otherwise the
    // category page.
    if (viewer_ && viewer_->SelFan() && pages_->currentWidget() != fanPage_)
        pages_->setCurrentWidget(fanPage_);
    else
        pages_->setCurrentWidget(selectionPage_);
}

void TFormMain::printClick()
{
    if (PrintEnabled() && viewer_)
        viewer_->PrintDatasheet();
}

void TFormMain::SelectFan(TFanListItem* fan)
{
    if (!viewer_ || !fan)
        return;
    {
        const TWKWaitCursor wait;
        viewer_->SetSelFan(fan);
    }
    pages_->setCurrentWidget(fanPage_);
    EnablePrint(viewer_->SelFan() != nullptr);
}

QTreeWidget* TFormMain::FanTree() const
{
    return fanPanel_->FanTree();
}

void TFormMain::CategoryClicked(const QString& code)
{
    if (!code.isEmpty() && app_->ListOfFans) {
        int main = 0, sub = 0, series = 0;
        try {
            SplitDottedCode(code, main, sub, series);
        } catch (const std::invalid_argument&) {
            main = -1; // a code the tiles did not write: only the page changes
        }
        const TCatListItem* node = app_->ListOfFans->FindItem(main);
        node = node ? node->FindItem(sub) : nullptr;
        node = node ? node->FindItem(series) : nullptr;
        if (node) {
            fanPanel_->SetFilterFromCategory(*node);
            fanPanel_->LoadTypeList(node);
        }
    }
    pages_->setCurrentWidget(fanPage_);
}

void TFormMain::settingsClick()
{
    // The units reach the viewer through UpdateUnits once the dialog's OK took them over.
    ExecuteSettingsDialog(this, app_->Settings, app_->LastSettingsPage, [this] { UpdateUnits(true); });
}

void TFormMain::aboutClick()
{
    MI_AboutClick();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!closed_) {
        closed_ = true;
        // The program's end waits for the downloads under way (pictures fetched in the
        // background): a server that never answers would hold it until their deadline.
        AbortDownloads();
        RunShutDown(*this, outcome_);
    }
    event->accept();
}
