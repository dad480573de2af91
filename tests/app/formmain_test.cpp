// The main window on the small sample data set, offscreen: the completed start-up, its pages and
// disabled commands, and what closing writes after a completed, a failed and a refused start-up.

#include "FormMain.h"

#include "ConfigFiles.h"

#include "FanSelectionPanel.h"
#include "FormViewer.h"
#include "app/MainWindowFans.h"
#include "app/MainWindowStubs.h"

#include "base/WKFileAccess.h"
#include "base/WKLanguage.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/SafeFile.h"
#include "samplegen/SampleGen.h"
#include "support/ForkedChild.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records messages instead of showing them; the update question is declined.
class RecordingDialogs : public TAppDialogs {
public:
    QStringList warnings, errors;
    void Warning(QWidget*, const QString& text) override { warnings << text; }
    void Error(QWidget*, const QString& text) override { errors << text; }
    int AskUpdate(QWidget*) override { return 0; }
};

class FixedAccess : public TWKFolderAccess {
public:
    explicit FixedAccess(bool writable) : writable_(writable) {}
    bool HasFileAccess(quint32, const QString&) const override { return writable_; }
    bool CanWriteToFolder(const QString&) const override { return writable_; }

private:
    bool writable_;
};

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

using apptest::firstFanItem;

class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({dir.path(), 0, 1}, &error)) << error.toStdString();
        folder = dir.path() + u'/';
    }

    std::unique_ptr<TFormMain> makeWindow(bool writable)
    {
        access = std::make_unique<FixedAccess>(writable);
        return std::make_unique<TFormMain>(apptest::windowOptions(folder, *access, dialogs));
    }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
    std::unique_ptr<FixedAccess> access;
};

TEST_F(FormMainTest, CompletedStartUpLoadsCatalogueAndClosesWithSettingsWritten)
{
    auto w = makeWindow(true);
    w->FormCreate();
    ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed) << w->StartUpOutcome().Error.toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
    TAppData& a = w->AppData();
    EXPECT_EQ(a.DataFolder, folder + u"Source/"_s);
    EXPECT_EQ(a.PicsFolder, folder + u"Source/res/pics/"_s);
    EXPECT_TRUE(QFileInfo(a.TilePicFolder).isDir());
    ASSERT_TRUE(a.ListOfFans);
    EXPECT_GT(a.ListOfFans->Count(), 0);
    ASSERT_TRUE(GlobalLanguage);
    EXPECT_FALSE(a.DataVersion.isEmpty());
    EXPECT_TRUE(w->VersionLabel()->text().endsWith(u" / "_s + a.DataVersion));
    // The sample's settings file: the demo address and 1.2 kg/m³, A-weighted sound.
    EXPECT_EQ(a.Settings.Address.Stadt, u"Künzelsau"_s);
    EXPECT_DOUBLE_EQ(a.Settings.AirDensity, 1.2);
    EXPECT_EQ(a.SoundUnitText, u"dB(A)"_s);
    // The category page shows first; printing stays disabled until a fan is selected.
    EXPECT_EQ(w->CurrentPage(), w->SelectionPage());
    ASSERT_TRUE(w->HasViewer());
    EXPECT_FALSE(w->PrintEnabled());
    EXPECT_TRUE(w->SettingsAction()->isEnabled());
    // The viewer got the last duty of the settings file.
    EXPECT_EQ(w->FanViewer()->EditAirflow()->text(), u"3000"_s);
    EXPECT_EQ(w->FanViewer()->EditPressure()->text(), u"400"_s);

    // The fan list holds released fans; choosing one selects it in the viewer on the fan page.
    QTreeWidgetItem* fanItem = firstFanItem(*w, u"RKE"_s);
    ASSERT_TRUE(fanItem);
    w->FanTree()->setCurrentItem(fanItem);
    EXPECT_EQ(w->FanViewer()->SelFan(), TFanSelectionPanel::FanOf(fanItem));
    EXPECT_EQ(w->CurrentPage(), w->FanViewerPage());
    // The selected fan's data sheet can be printed.
    EXPECT_TRUE(w->PrintEnabled());

    // Closing deletes the unpacked pictures, moves nothing over an existing "Zorvex.cfg" and
    // resets the update counter.
    QFile old(folder + u"KFX.cfg"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[UpdateInfo]\r\nUpdateID=7\r\n");
    old.close();
    w->close();
    EXPECT_FALSE(QFileInfo::exists(a.PicsFolder));
    EXPECT_TRUE(QFileInfo::exists(folder + u"KFX.cfg"_s));
    QFile cfg(folder + u"Zorvex.cfg"_s);
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cfg.readAll().contains("UpdateID=0"));
    QFile ini(folder + u"Zorvex.ini"_s);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(written.contains(u"City=Künzelsau"_s));
    EXPECT_TRUE(written.contains(u"Airflow=3000"_s)) << written.toStdString();
}

TEST_F(FormMainTest, ViewerShowsTheDrawingAndWiringDiagramOfTheSelectedFan)
{
    // Local copies of the server's pictures: above the stale size they are shown without a fetch
    // (no download address is set, so nothing could be fetched anyway).
    const QString server = folder + u"Server/"_s;
    ASSERT_TRUE(QDir().mkpath(folder + u"Source/Data/Drawing"_s));
    ASSERT_TRUE(QFile::copy(server + u"Drawing/MB_RKA200-4E.png"_s, folder + u"Source/Data/Drawing/MB_RKA200-4E.png"_s));
    auto w = makeWindow(true);
    w->FormCreate();
    ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed);
    QTreeWidgetItem* rka = firstFanItem(*w, u"RKA 200"_s);
    ASSERT_TRUE(rka);
    w->FanTree()->setCurrentItem(rka);
    auto* drawing = w->FanViewer()->DrawingPage()->findChild<QLabel*>(u"ImageDrawingProg"_s);
    ASSERT_TRUE(drawing);
    EXPECT_FALSE(drawing->pixmap().isNull()) << drawing->text().toStdString();
    // The wiring diagram is small (below the stale size) and there is no server: its page says so.
    auto* wiring = w->FanViewer()->WiringPage()->findChild<QLabel*>(u"Image_SB"_s);
    ASSERT_TRUE(wiring);
    EXPECT_TRUE(wiring->pixmap().isNull());
    EXPECT_EQ(wiring->text(), u"Kein Schaltbild vorhanden."_s);
    w->close();
}

// Saves that never ended left hidden temporary files beside the settings and the catalogue; the
// start-up removes those, and nothing else: the hidden backups a user made by hand stay, and so
// does what another machine's save of the last hour left in the shared folder.
TEST_F(FormMainTest, StartUpRemovesWhatInterruptedSavesLeft)
{
    // A save killed in the middle, as kill -9 ends the program: the hidden file it left.
    const auto interruptedSave = [](const QString& folderOf, const QString& name) {
        const QStringList before = QDir(folderOf).entryList(QDir::Files | QDir::Hidden);
        const fs::test::ChildOutcome outcome = fs::test::runInChild({}, [&] {
            fs::SafeFile f(folderOf + name);
            if (!f.open(QIODevice::WriteOnly))
                return std::string("not opened");
            f.write("half a file");
            ::raise(SIGKILL);
            return std::string("not killed");
        });
        QStringList after = QDir(folderOf).entryList(QDir::Files | QDir::Hidden);
        for (const QString& e : before)
            after.removeOne(e);
        return outcome.result.has_value() || after.size() != 1 ? QString() : folderOf + after[0];
    };
    const QString leftSettings = interruptedSave(folder, u"Zorvex.ini"_s);
    const QString leftCatalogue = interruptedSave(folder + u"Source/"_s, u"KFX.mdb"_s);
    ASSERT_FALSE(leftSettings.isEmpty());
    ASSERT_FALSE(leftCatalogue.isEmpty());
    // "<process>-<machine>-<random>" of another machine: its save may still be under way there.
    QStringList tail = leftCatalogue.mid(leftCatalogue.lastIndexOf(u".save-"_s) + 6).split(u'-');
    ASSERT_EQ(tail.size(), 3) << leftCatalogue.toStdString();
    tail[1] = tail[1] == u"1"_s ? u"2"_s : u"1"_s;
    const QString otherMachine = folder + u"Source/.KFX.mdb.save-"_s + tail.join(u'-');
    const QStringList backups{folder + u".Zorvex.ini.save-old"_s, folder + u".DBConn.cfg.save-bak"_s,
                              folder + u"Source/.KFX.mdb.save-1"_s};
    for (const QString& path : backups + QStringList{otherMachine}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("the user's") > 0);
    }
    const QDateTime twoMinutesAgo = QDateTime::currentDateTime().addSecs(-120);
    for (const QString& path : backups + QStringList{otherMachine, leftSettings, leftCatalogue}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(twoMinutesAgo, QFileDevice::FileModificationTime));
    }
    auto w = makeWindow(true);
    w->FormCreate();
    ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed) << w->StartUpOutcome().Error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftSettings));
    EXPECT_FALSE(QFileInfo::exists(leftCatalogue));
    for (const QString& path : backups + QStringList{otherMachine})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    w->close();
}

TEST_F(FormMainTest, FailedStartUpLeavesTheSettingsUntouchedAndResetsTheUpdateCounter)
{
    // A text database missing: the start-up stops after the update step, before the settings are
    // read. Two update attempts are on record from earlier starts.
    ASSERT_TRUE(QFile::remove(folder + u"Source/TxtBS.mdb"_s));
    {
        QFile cfg(folder + u"Zorvex.cfg"_s);
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cfg.write("[UpdateInfo]\r\nUpdateID=2\r\nUserUpdate=0\r\n");
    }
    const QByteArray iniBefore = fileHash(folder + u"Zorvex.ini"_s);
    auto w = makeWindow(true);
    w->FormCreate();
    EXPECT_EQ(w->StartUpOutcome().End, TStartUpEnd::Failed);
    EXPECT_FALSE(w->StartUpOutcome().Completed);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(u"TxtBS.mdb"_s)) << dialogs.errors[0].toStdString();
    // Commands that need a completed start-up stay disabled, and the close changes nothing.
    EXPECT_FALSE(w->SettingsAction()->isEnabled());
    EXPECT_FALSE(w->PrintEnabled());
    w->close();
    EXPECT_EQ(fileHash(folder + u"Zorvex.ini"_s), iniBefore);
    // The failed start is no failed update: the counter goes back to 0 as after a normal close,
    // so three failed starts in a row never block the next update.
    TUpdateInfo info;
    ASSERT_TRUE(ReadUpdateInfo(folder, info));
    EXPECT_EQ(info.UpdateID, 0);
}

// Shrunk to its smallest, with a fan on the chart page, the window keeps every part whole and
// apart: the duty panel beside the chart, both inside the window, the fan trees beside the viewer.
// The smallest size fits a 1024 × 640 screen.
TEST_F(FormMainTest, SmallestWindowOverlapsNothing)
{
    auto w = makeWindow(true);
    w->FormCreate();
    ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed);
    w->show();
    QTreeWidgetItem* fanItem = firstFanItem(*w, u"RKE"_s);
    ASSERT_TRUE(fanItem);
    w->FanTree()->setCurrentItem(fanItem);
    ASSERT_EQ(w->CurrentPage(), w->FanViewerPage());
    for (int i = 0; i < 3; ++i) {
        w->resize(1, 1);
        QCoreApplication::processEvents();
    }
    const QSize smallest = w->size();
    EXPECT_EQ(smallest, w->minimumSize());
    EXPECT_LE(smallest.width(), 1024);
    EXPECT_LE(smallest.height(), 640);

    const auto inWindow = [&w](const QWidget* part) { return QRect(part->mapTo(w.get(), QPoint(0, 0)), part->size()); };
    QWidget* duty = w->FanViewer()->findChild<QWidget*>(u"PanelOP"_s);
    ASSERT_TRUE(duty);
    const QRect dutyRect = inWindow(duty);
    const QRect chartRect = inWindow(w->FanViewer()->ChartArea());
    EXPECT_FALSE(dutyRect.intersects(chartRect)) << "duty panel over the chart";
    EXPECT_TRUE(w->rect().contains(dutyRect));
    EXPECT_TRUE(w->rect().contains(chartRect));
    EXPECT_GE(duty->height(), duty->minimumHeight()) << "the duty panel's rows are cut";
    EXPECT_GE(w->FanViewer()->ChartArea()->width(), w->FanViewer()->ChartArea()->minimumWidth());
    const QRect treeRect = inWindow(w->FanTree());
    EXPECT_FALSE(treeRect.intersects(inWindow(w->FanViewer()))) << "fan tree over the viewer";
    w->close();
}

// The window names a missing "DBConn.cfg" and what does not work without it; with the file there
// the notice line stays hidden.
TEST_F(FormMainTest, MissingConnectionFileIsNamedInTheWindow)
{
    {
        auto w = makeWindow(true);
        w->FormCreate();
        w->show();
        EXPECT_FALSE(w->NoticeLabel()->isVisible());
        EXPECT_TRUE(w->NoticeLabel()->text().isEmpty());
        w->close();
    }
    ASSERT_TRUE(QFile::remove(folder + u"DBConn.cfg"_s));
    auto w = makeWindow(true);
    w->FormCreate();
    w->show();
    ASSERT_TRUE(w->NoticeLabel()->isVisible());
    const QString notice = w->NoticeLabel()->text();
    EXPECT_EQ(notice, ConnectionConfigMissingText(folder));
    EXPECT_TRUE(notice.contains(u"„DBConn.cfg“ fehlt"_s)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(folder)) << notice.toStdString();
    for (const QString& loss : {u"keine Bilder"_s, u"kennwortgeschützter Katalog"_s, u"Updates"_s})
        EXPECT_TRUE(notice.contains(loss)) << loss.toStdString();
    // With the notice line the window still fits a 1024 × 640 screen.
    QCoreApplication::processEvents();
    EXPECT_LE(w->minimumSize().width(), 1024);
    EXPECT_LE(w->minimumSize().height(), 640);
    // Read and closed, the notice gives its room back.
    auto* closeNotice = w->findChild<QToolButton*>(u"NoticeClose"_s);
    ASSERT_TRUE(closeNotice);
    closeNotice->click();
    EXPECT_FALSE(w->NoticeLabel()->isVisible());
    w->close();
}

// A lower layer's English reason reaches the user in German: the settings file is a folder.
TEST_F(FormMainTest, UnreadableSettingsFileIsReportedInGerman)
{
    ASSERT_TRUE(QFile::remove(folder + u"Zorvex.ini"_s));
    ASSERT_TRUE(QDir().mkdir(folder + u"Zorvex.ini"_s));
    auto w = makeWindow(true);
    w->FormCreate();
    ASSERT_EQ(dialogs.warnings.size(), 1) << dialogs.warnings.join(u'\n').toStdString();
    const QString shown = dialogs.warnings[0];
    EXPECT_TRUE(shown.contains(u"„%1Zorvex.ini“ ist ein Ordner, keine Einstellungsdatei."_s.arg(folder)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"is a folder"_s)) << shown.toStdString();
    w->close();
}

// Every kind of unusable catalogue file stops the start-up with the same clear message, which names
// the file with its folder: an empty file once stopped it with an internal error instead ("no such
// table: Version").
TEST_F(FormMainTest, UnusableCatalogueIsNamedAsSuch)
{
    const QString catalogue = folder + u"Source/KFX.mdb"_s;
    QByteArray whole;
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    ASSERT_GT(whole.size(), 4096);
    const struct {
        const char* name;
        std::function<bool()> damage;
    } cases[] = {
        {"empty", [&] { return QFile(catalogue).resize(0); }},
        {"cut", [&] { return QFile(catalogue).resize(whole.size() / 2); }},
        {"text", [&] {
             QFile f(catalogue);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("Katalog\r\n") > 0;
         }},
        {"folder", [&] { return QFile::remove(catalogue) && QDir().mkdir(catalogue); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(catalogue).removeRecursively();
        QFile::remove(catalogue);
        {
            QFile f(catalogue);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(whole) == whole.size());
        }
        ASSERT_TRUE(c.damage());
        dialogs.errors.clear();
        auto w = makeWindow(true);
        w->FormCreate();
        EXPECT_EQ(w->StartUpOutcome().End, TStartUpEnd::Failed);
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].contains(u"Der Katalog „%1“ kann nicht geöffnet werden (die Datei fehlt, ist "
                                               u"beschädigt, oder das Kennwort in „DBConn.cfg“ fehlt oder stimmt nicht)."_s
                                                   .arg(catalogue)))
            << dialogs.errors[0].toStdString();
        w->close();
    }
}

TEST_F(FormMainTest, NoWriteAccessWarnsLoadsNothingAndWritesNothing)
{
    ASSERT_TRUE(QFile::remove(folder + u"Zorvex.ini"_s));
    auto w = makeWindow(false);
    w->FormCreate();
    EXPECT_EQ(w->StartUpOutcome().End, TStartUpEnd::NoWriteAccess);
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings[0].contains(folder)) << dialogs.warnings[0].toStdString();
    EXPECT_FALSE(w->AppData().ListOfFans);
    w->close();
    EXPECT_FALSE(QFileInfo::exists(folder + u"Zorvex.ini"_s));
}

TEST(FormMainNames, DisabledPictureNames)
{
    struct Case {
        const char16_t* name;
        bool enabled;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"print.png", true, u"print.png"},
        {u"print.png", false, u"print_disable.png"},
        {u"Print.PNG", false, u"Print_disable.png"},
        {u"a.png.png", false, u"a_disable.png.png"},
        {u"icon.bmp", false, u"icon.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFormMain::PanelPictureName(QString::fromUtf16(c.name), c.enabled), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.name).toStdString();
}

} // namespace
