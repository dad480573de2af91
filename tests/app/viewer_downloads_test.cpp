// Document downloads of the viewer's panels against a real HTTP server on 127.0.0.1: present,
// cached, outdated, missing, cut off, cancelled and unpacked archives; the version rule and its
// clean-up; the language prefix, the messages and the panels a fan type or accessory offers.
#include "FileFetch.h"
#include "DownloadAndAccessoryPages.h"
#include "DocumentOpen.h"
#include "TenderText.h"
#include "ViewerDownloads.h"
#include "base/WKDownload.h"
#include "platform/report/ReportEngine.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RtfWriter.h"
#include "fancomp/Accessories.h"
#include "samplegen/DocumentTree.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrint.h"

#include "app/CountingServer.h"
#include "support/TestFiles.h"

#include "../fancomp/sample_catalogue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>

using fs::test::readFile;
using fs::test::writeFile;

namespace {

// Turns a UTF-8 literal into a QString, so the German literals with typographic quotes and umlauts
// keep their characters.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Copies by explicit size instead of stopping at a zero byte, so binary PDF and ZIP bodies reach
// the server whole.
std::string str(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

// Built once on first call and kept for the whole run, so every route and every comparison of a
// saved copy uses the same bytes.
const QByteArray& goodPdf()
{
    static const QByteArray pdf = fs::samplegen::standInPdf(q("Server copy"));
    return pdf;
}

// A valid PDF whose bytes differ from goodPdf, planted as a copy already lying in the local
// folder, so the two can be told apart.
const QByteArray& oldPdf()
{
    static const QByteArray pdf = fs::samplegen::standInPdf(q("Cached copy"));
    return pdf;
}

// A DXF drawing inside an archive of the same name.
const QByteArray kDxf = QByteArrayLiteral("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");

// A progress window that asks to cancel at the first look, or never.
class FakeProgress : public TWKDownloadProgress {
public:
    // The answer is fixed at construction; SetUp's factory makes a new object per download from
    // the value cancel_ has at that moment.
    explicit FakeProgress(bool cancel)
        : cancel_(cancel)
    {
    }
    // The display calls do nothing, so no window appears during the tests; only CancelRequested
    // has an effect.
    void AllowCancel() override {}
    void SetInfo(const QString&) override {}
    void SetStep(double) override {}
    void Show() override {}
    void NextStep() override {}
    bool CancelRequested() override { return cancel_; }
    void Close() override {}

private:
    bool cancel_;
};

// What the fake services saw during one click; tests that loop over sub-cases reset it by
// assigning a fresh Recorded.
struct Recorded {
    QStringList messages;
    QStringList opened;
    QStringList asked; // titles of the save dialog
    // Both tender callbacks append here, so one list shows the order of all tender calls.
    QList<int> tender;
};

// One counting server for the whole suite; per test a fresh temporary folder, places that point at
// it and at the server, and a progress factory that follows cancel_.
class DocumentDownloads : public ::testing::Test {
protected:
    // Routes are registered before start; each is counted, so a test can check how many requests
    // reached a path. The ASSERT stops the suite's set-up when the server cannot start.
    static void SetUpTestSuite()
    {
        server_ = new apptest::CountingServer;
        // Converted once and captured by value in each handler, so every handler owns its body.
        const std::string pdf = str(goodPdf());
        // Seven paths answer with the same good PDF; their names only matter to the case that uses
        // them, such as slow.pdf for the cancelled download.
        for (const char* p : { "/PDF_BA/BA_X.pdf", "/PDF_BA/DE_Anleitung.pdf", "/PDF_BA/EN_Anleitung.pdf",
                               "/PDF/Doc_Vers3.pdf", "/PDF/Doc_Vers20240101.pdf", "/PDF_ACC/broken.pdf",
                               "/PDF_BA/slow.pdf" })
            server_->counted(p, [pdf](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, pdf); });
        // A 404 with an HTML body: the table expects Failed and the message that the file is not
        // on the server.
        server_->counted("/PDF_BA/missing.pdf", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 404, "<html><body>Not Found</body></html>");
        });
        // The head announces the full length but only a third of the bytes follow, so the client
        // sees a transfer that stops short; the table expects the could-not-be-loaded message.
        server_->counted("/PDF_BA/cut.pdf", [pdf](const auto& send) {
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: " + std::to_string(pdf.size()) + "\r\n");
            send(pdf.data(), pdf.size() / 3);
        });
        // Only a check on the content can reject this body, since the status says success; the
        // table expects Failed with the not-usable message.
        server_->counted("/PDF_BA/errorpage.pdf", [](const auto& send) {
            // A success status with an error page as body.
            LoopbackHttpServer::sendResponse(send, 200, "<html><body>Wartungsarbeiten</body></html>");
        });
        // An uncompressed archive with a DXF of the archive's own base name beside a text file;
        // the save must yield exactly kDxf.
        server_->counted("/CAD/Fan_CAD.zip", [](const auto& send) {
            LoopbackHttpServer::sendResponse(
                send, 200, str(fs::samplegen::storedZip({ { q("Fan_CAD.dxf"), kDxf }, { q("readme.txt"), "r" } })));
        });
        // The second entry's name climbs two folders up; the tests expect a failure message and no
        // file outside the data folder.
        server_->counted("/CAD/Evil.zip", [](const auto& send) {
            LoopbackHttpServer::sendResponse(
                send, 200, str(fs::samplegen::storedZip({ { q("Evil.dxf"), kDxf }, { q("../../escaped.dxf"), kDxf } })));
        });
        server_->counted("/CAD/Fan.dxf",
                         [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, str(kDxf)); });
        // A body that is no document; a left click keeps it and shows its folder.
        server_->counted("/CAD/Tool.exe",
                         [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, "MZ program"); });
        ASSERT_TRUE(server_->start());
    }
    // Releases the suite's server and resets the pointer, so the static holds no dangling address
    // afterwards.
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    // DataFolder ends with a slash because tests append subfolders such as "Data/PDF_BA/"
    // directly; LanguageID 1031 turns the LNG_ prefix into DE_.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        places_.DataFolder = dir_.path() + q("/Source/");
        places_.BaseUrl = QString::fromStdString(server_->url("/"));
        places_.LanguageID = 1031;
        // Every save dialog answers with this path; its folder is created here so a save can
        // succeed, while the file itself exists only once a test saved.
        saveTarget_ = dir_.path() + q("/chosen/target.file");
        ASSERT_TRUE(QDir().mkpath(dir_.path() + q("/chosen")));
        // Counts are kept per test; without clearing, requests of earlier tests on the same path
        // would add up.
        server_->clearHits();
        // The lambda reads cancel_ when a download asks for a progress window, not now, so a test
        // may set cancel_ after SetUp. The earlier factory is kept for TearDown.
        previous_ = SetDownloadProgressFactory([this] { return std::make_unique<FakeProgress>(cancel_); });
    }
    void TearDown() override { SetDownloadProgressFactory(previous_); }

    // Open always reports success and AskSaveName always returns saveTarget_; a test that needs
    // other answers replaces the member on the returned copy.
    TDocumentServices services()
    {
        TDocumentServices s;
        // Passes true as the fourth argument; the sample-tree test passes false.
        s.Download = [](const QString& url, const QString& path, int& status) {
            return DownloadFile(url, path, status, true);
        };
        s.Message = [this](const QString& t) { rec_.messages << t; };
        s.Open = [this](const QString& t) {
            rec_.opened << t;
            return true;
        };
        s.AskSaveName = [this](const QString& title, const QString&, const QString&, const QString&) {
            rec_.asked << title;
            return saveTarget_;
        };
        s.TenderText = [this](int tag) { rec_.tender << tag; };
        s.AccessoryTenderText = [this](int tag) { rec_.tender << tag; };
        return s;
    }

    // sub is appended as is, so it carries no leading slash.
    QString folder(const char* sub) const { return places_.DataFolder + q(sub); }
    static int hits(const char* path) { return server_->hits(path); }
    /// Every file below the temporary folder, relative, hidden ones included.
    QStringList allFiles() const
    {
        QStringList out;
        // Hidden and system files are listed too, so a stray dot file or partial download left by
        // a click fails the comparison.
        QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(dir_.path().size() + 1);
        // Sorted so the result does not depend on directory order; each expected list is sorted
        // the same way.
        out.sort();
        return out;
    }

    // Removed with the fixture, so every test starts from an empty folder.
    QTemporaryDir dir_;
    TDocumentPlaces places_;
    Recorded rec_;
    QString saveTarget_;
    bool cancel_ = false;
    TWKDownloadProgressFactory previous_;
    // Static so all tests of the suite share one server and its port; it is defined just below.
    static apptest::CountingServer* server_;
};

apptest::CountingServer* DocumentDownloads::server_ = nullptr;

// ---- one click on a panel, as a table ----------------------------------------------------------

struct ClickCase {
    const char* name;
    // Also picks the local subfolder: dtAddFile uses Data/<folder>/, every other tag Data/PDF_BA/.
    int tag;
    const char* fileType;
    const char* file;
    const char* folder; // server folder of an additional file
    // A Qt mouse button value; in the table a left click opens, a right click saves a copy and a
    // middle click only fetches.
    int button;
    const char* cachedName; // a file already in the local folder (empty: none)
    const char* cachedBytes; // "old" (a good older PDF) or literal bytes
    bool cancel;
    // The value RunPanelClick must return.
    TPanelClickResult result;
    const char* message; // the message shown begins with this ("" none shown)
    const char* serverPath; // requested path and how often
    // Expected count of requests on serverPath: 0 when the cached copy suffices or the download
    // never starts.
    int requests;
    const char* opened; // what was handed to the desktop: "file" (the local copy), "folder" or ""
    const char* savedBytes; // "pdf", "dxf" or "" (nothing saved)
    // Paths relative to Source/; the test adds chosen/target.file itself when something was saved.
    std::vector<const char*> files; // every file below the data folder afterwards
};

// gtest prints a failing parameter with this, so the output shows the case name instead of raw
// fields.
std::ostream& operator<<(std::ostream& os, const ClickCase& c)
{
    return os << c.name;
}

// Fixture plus parameter, so each table row gets its own empty folder and cleared hit counts.
class PanelClick : public DocumentDownloads, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PanelClick, ShowsTheRightMessageAndLeavesTheRightFiles)
{
    const ClickCase& c = GetParam();
    TDownloadPanelData panel;
    panel.FileName = q(c.file);
    panel.FileType = q(c.fileType);
    panel.Tag = c.tag;
    panel.Folder = q(c.folder);
    // Where the click is expected to store the file, e.g. folder "CAD" gives "Data/CAD/", a manual
    // gives "Data/PDF_BA/".
    const QString sub = c.tag == dtAddFile ? q("Data/") + panel.Folder + q("/") : q("Data/PDF_BA/");
    // A non-empty cachedName plants a file before the click: "old" writes a valid older PDF,
    // anything else is written literally, such as an HTML page that must fail the local check and
    // be fetched again.
    if (*c.cachedName) {
        ASSERT_TRUE(QDir().mkpath(places_.DataFolder + sub));
        writeFile(places_.DataFolder + sub + q(c.cachedName),
                  std::string(c.cachedBytes) == "old" ? oldPdf() : QByteArray(c.cachedBytes));
    }
    // Set before the click so the progress window made for this download asks to cancel.
    cancel_ = c.cancel;

    EXPECT_EQ(RunPanelClick(places_, services(), panel, c.tag, panel.FileType, c.button), c.result);

    // Exactly one message or none; a second message for the same failure fails here.
    ASSERT_EQ(rec_.messages.size(), *c.message ? 1 : 0);
    if (*c.message) {
        EXPECT_TRUE(rec_.messages[0].startsWith(q(c.message))) << rec_.messages[0].toStdString();
    }
    EXPECT_EQ(hits(c.serverPath), c.requests);
    // The expected local name follows the language rule, so LNG_Anleitung.pdf with 1031 becomes
    // Data/PDF_BA/DE_Anleitung.pdf.
    const QString local = places_.DataFolder + sub + QFileInfo(LocalDocumentName(panel.FileName, 1031)).fileName();
    const std::string opened = c.opened;
    // "folder" expects the directory holding the local copy, not the file.
    EXPECT_EQ(rec_.opened, opened == "file"   ? QStringList{ local }
                           : opened == "folder" ? QStringList{ QFileInfo(local).absolutePath() }
                                                : QStringList{});
    const std::string saved = c.savedBytes;
    if (saved.empty()) {
        EXPECT_FALSE(QFileInfo::exists(saveTarget_));
    } else {
        // A DXF case compares with kDxf, so an archive must give only the drawing's bytes, not the
        // archive itself.
        EXPECT_EQ(readFile(saveTarget_), saved == "pdf" ? goodPdf() : kDxf);
    }
    QStringList expected;
    for (const char* f : c.files)
        expected << q("Source/") + q(f);
    // The saved copy lies under chosen/, outside Source, so it is added on top of the table's
    // list.
    if (!saved.empty())
        expected << q("chosen/target.file");
    expected.sort();
    // Every file under the temporary folder is compared, so leftovers such as temporary files,
    // older versions or entries written outside their folder fail the case.
    EXPECT_EQ(allFiles(), expected);
}

// Short names for the button column of the table.
constexpr int L = Qt::LeftButton;
constexpr int R = Qt::RightButton;
constexpr int M = Qt::MiddleButton;

// Rows worth noting: cached_and_current expects no request, while a cached copy failing its check
// is fetched once; cached_and_outdated leaves only Doc_Vers3.pdf where Doc_Vers2.pdf lay;
// cancelled and folder_with_traversal_is_refused make no request and leave no file; the archive
// rows keep the archive in Data/CAD.
INSTANTIATE_TEST_SUITE_P(
    Server, PanelClick,
    ::testing::Values(
        ClickCase{ "present", dtManual, "ftpdf", "BA_X.pdf", "", L, "", "", false, TPanelClickResult::Opened, "",
                   "/PDF_BA/BA_X.pdf", 1, "file", "", { "Data/PDF_BA/BA_X.pdf" } },
        ClickCase{ "cached_and_current", dtManual, "ftpdf", "BA_X.pdf", "", L, "BA_X.pdf", "old", false,
                   TPanelClickResult::Opened, "", "/PDF_BA/BA_X.pdf", 0, "file", "", { "Data/PDF_BA/BA_X.pdf" } },
        ClickCase{ "cached_copy_fails_its_check", dtManual, "ftpdf", "BA_X.pdf", "", L, "BA_X.pdf",
                   "<html>Fehler</html>", false, TPanelClickResult::Opened, "", "/PDF_BA/BA_X.pdf", 1, "file", "",
                   { "Data/PDF_BA/BA_X.pdf" } },
        ClickCase{ "cached_and_outdated", dtAddFile, "ftpdf", "Doc_Vers3.pdf", "PDF", L, "Doc_Vers2.pdf", "old",
                   false, TPanelClickResult::Opened, "", "/PDF/Doc_Vers3.pdf", 1, "file", "",
                   { "Data/PDF/Doc_Vers3.pdf" } },
        ClickCase{ "language_prefix", dtManual, "ftpdf", "LNG_Anleitung.pdf", "", L, "", "", false,
                   TPanelClickResult::Opened, "", "/PDF_BA/DE_Anleitung.pdf", 1, "file", "",
                   { "Data/PDF_BA/DE_Anleitung.pdf" } },
        ClickCase{ "not_found_404", dtManual, "ftpdf", "missing.pdf", "", L, "", "", false, TPanelClickResult::Failed,
                   "Die Datei „missing.pdf“ liegt nicht auf dem Download-Server.\nBitte wenden Sie sich an den "
                   "Kesvan - Support.",
                   "/PDF_BA/missing.pdf", 1,
                   "", "", {} },
        ClickCase{ "cut_off", dtManual, "ftpdf", "cut.pdf", "", L, "", "", false, TPanelClickResult::Failed,
                   "Die Datei „cut.pdf“ konnte nicht geladen werden: Der Download-Server ist nicht erreichbar, oder "
                   "die Übertragung brach ab.",
                   "/PDF_BA/cut.pdf", 1, "", "", {} },
        ClickCase{ "error_page_with_success_status", dtManual, "ftpdf", "errorpage.pdf", "", L, "", "", false,
                   TPanelClickResult::Failed,
                   "Die Datei „errorpage.pdf“ kam nicht als brauchbares Dokument vom Download-Server",
                   "/PDF_BA/errorpage.pdf", 1, "", "", {} },
        ClickCase{ "cancelled", dtManual, "ftpdf", "slow.pdf", "", L, "", "", true, TPanelClickResult::Cancelled, "",
                   "/PDF_BA/slow.pdf", 0, "", "", {} },
        ClickCase{ "right_click_saves_a_copy", dtManual, "ftpdf", "BA_X.pdf", "", R, "", "", false,
                   TPanelClickResult::Saved, "", "/PDF_BA/BA_X.pdf", 1, "", "pdf", { "Data/PDF_BA/BA_X.pdf" } },
        ClickCase{ "middle_button_only_fetches", dtManual, "ftpdf", "BA_X.pdf", "", M, "", "", false,
                   TPanelClickResult::Downloaded, "", "/PDF_BA/BA_X.pdf", 1, "", "", { "Data/PDF_BA/BA_X.pdf" } },
        ClickCase{ "left_click_on_dxf_asks_where_to_save", dtAddFile, "ftdxf", "Fan.dxf", "CAD", L, "", "", false,
                   TPanelClickResult::Saved, "", "/CAD/Fan.dxf", 1, "", "dxf", { "Data/CAD/Fan.dxf" } },
        ClickCase{ "zip_gives_its_dxf_and_stays", dtAddFile, "ftdxf", "Fan_CAD.zip", "CAD", R, "", "", false,
                   TPanelClickResult::Saved, "", "/CAD/Fan_CAD.zip", 1, "", "dxf", { "Data/CAD/Fan_CAD.zip" } },
        ClickCase{ "zip_with_a_bad_entry_name", dtAddFile, "ftdxf", "Evil.zip", "CAD", R, "", "", false,
                   TPanelClickResult::Failed, "Die Datei konnte nicht gespeichert werden:", "/CAD/Evil.zip", 1, "", "",
                   { "Data/CAD/Evil.zip" } },
        ClickCase{ "program_is_kept_and_its_folder_shown", dtAddFile, "ftexe", "Tool.exe", "CAD", L, "", "", false,
                   TPanelClickResult::FolderShown, "", "/CAD/Tool.exe", 1, "folder", "", { "Data/CAD/Tool.exe" } },
        ClickCase{ "folder_with_traversal_is_refused", dtAddFile, "ftpdf", "BA_X.pdf", "../PDF_BA", L, "", "", false,
                   TPanelClickResult::Failed,
                   "Datei konnte nicht erstellt werden, bitte Schreib- und Änderungsrechte für Kesvan10 bei Ihrer IT "
                   "anfordern",
                   "/PDF_BA/BA_X.pdf", 0, "", "", {} }),
    [](const auto& info) { return std::string(info.param.name); });

// Same archive as the table row, checked further: the DXF save dialog was asked before the
// failure, and the climbing entry lands neither in DataFolder nor in Data/.
TEST_F(DocumentDownloads, BadArchiveSaysWhyAndWritesNothingOutsideItsFolder)
{
    // The third and fourth fields are file name and type, the fifth the tag, the last the server
    // folder.
    TDownloadPanelData panel{ q("CAD"), q("CAD"), q("Evil.zip"), q("ftdxf"), dtAddFile, {}, 0, q("CAD") };
    EXPECT_EQ(RunPanelClick(places_, services(), panel, dtAddFile, panel.FileType, R), TPanelClickResult::Failed);
    ASSERT_EQ(rec_.messages.size(), 1);
    EXPECT_TRUE(rec_.messages[0].startsWith(q("Die Datei konnte nicht gespeichert werden:"))) << rec_.messages[0].toStdString();
    // The dialog title shows the DXF branch was taken before unpacking failed.
    EXPECT_EQ(rec_.asked, QStringList{ q("DXF speichern unter...") });
    EXPECT_FALSE(QFileInfo::exists(places_.DataFolder + q("escaped.dxf")));
    EXPECT_FALSE(QFileInfo::exists(places_.DataFolder + q("Data/escaped.dxf")));
}

TEST_F(DocumentDownloads, FolderShownForAProgramIsItsDownloadFolder)
{
    TDownloadPanelData panel{ q("x"), q("x"), q("Tool.exe"), q("ftexe"), dtAddFile, {}, 0, q("CAD") };
    EXPECT_EQ(RunPanelClick(places_, services(), panel, dtAddFile, panel.FileType, L), TPanelClickResult::FolderShown);
    // Compared through QDir so the trailing slash that folder() returns does not matter.
    EXPECT_EQ(rec_.opened, QStringList{ QDir(folder("Data/CAD/")).absolutePath() });
}

struct LinkCase {
    const char* name;
    const char* link;
    TPanelClickResult result;
    bool opened;
};

class PanelLink : public DocumentDownloads, public ::testing::WithParamInterface<LinkCase> {};

// A link panel carries its address as file name; only http and https reach Open, every other case
// gets one message and LinkRefused, and no case writes a file.
TEST_P(PanelLink, OpensOnlyWebAddressesAndDownloadsNothing)
{
    const LinkCase& c = GetParam();
    // The folder is empty because a link needs no server folder.
    TDownloadPanelData panel{ q("W"), q("W"), q(c.link), q("ftlnk"), dtAddFile, {}, 0, QString() };
    EXPECT_EQ(RunPanelClick(places_, services(), panel, dtAddFile, panel.FileType, L), c.result);
    EXPECT_EQ(rec_.opened, c.opened ? QStringList{ q(c.link) } : QStringList{});
    EXPECT_EQ(rec_.messages.size(), c.opened ? 0 : 1);
    EXPECT_TRUE(allFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, PanelLink,
    ::testing::Values(LinkCase{ "https", "https://www.example.com/fan", TPanelClickResult::LinkOpened, true },
                      LinkCase{ "http", "http://www.example.com/", TPanelClickResult::LinkOpened, true },
                      LinkCase{ "local_program", "/usr/bin/xterm", TPanelClickResult::LinkRefused, false },
                      LinkCase{ "file_url", "file:///etc/passwd", TPanelClickResult::LinkRefused, false },
                      LinkCase{ "other_scheme", "javascript:alert(1)", TPanelClickResult::LinkRefused, false },
                      LinkCase{ "desktop_file", "evil.desktop", TPanelClickResult::LinkRefused, false }),
    [](const auto& info) { return std::string(info.param.name); });

// One panel, four tags: the tag argument decides, not the panel's own tags; the callbacks must
// receive 1, 2, 11 and 12 in call order, and nothing is downloaded.
TEST_F(DocumentDownloads, TenderTagsGoToTheTenderTextAndDownloadNothing)
{
    TDownloadPanelData panel{ q("A"), q("A"), q("AT_1"), q("ftdoc"), dtTenderDoc, q("fttxt"), dtTenderTxt, QString() };
    for (const int tag : { int(dtTenderDoc), int(dtTenderTxt), int(dtAccTenderDoc), int(dtAccTenderTxt) })
        EXPECT_EQ(RunPanelClick(places_, services(), panel, tag, q("ftdoc"), L), TPanelClickResult::TenderText);
    EXPECT_EQ(rec_.tender, (QList<int>{ 1, 2, 11, 12 }));
    EXPECT_TRUE(allFiles().isEmpty());
}

// With mode argument 2 the test expects an empty path and the 404 through the status pointer, but
// no message to the user.
TEST_F(DocumentDownloads, ModeTwoShowsNoMessage)
{
    int status = 0;
    EXPECT_TRUE(DownloadDataFile(places_, services(), places_.BaseUrl + q("PDF_BA/"), q("missing.pdf"),
                                 q("Data/PDF_BA/"), 2, q("pdf"), &status)
                    .isEmpty());
    EXPECT_EQ(status, 404);
    EXPECT_TRUE(rec_.messages.isEmpty());
}

// With 1033 even a lower-case lng prefix becomes EN_, and exactly one request goes to the EN file.
TEST_F(DocumentDownloads, EnglishTakesTheEnglishFile)
{
    places_.LanguageID = 1033;
    const QString local = DownloadDataFile(places_, services(), places_.BaseUrl + q("PDF_BA/"), q("lng_Anleitung.pdf"),
                                           q("Data/PDF_BA/"), 1, q("pdf"));
    EXPECT_EQ(local, folder("Data/PDF_BA/EN_Anleitung.pdf"));
    EXPECT_EQ(hits("/PDF_BA/EN_Anleitung.pdf"), 1);
}

// The two-second limit catches a clean-up that steps through every number up to a date-sized
// version such as 20240101.
TEST_F(DocumentDownloads, DateVersionReplacesOlderVersionsWithoutCountingUp)
{
    const QString f = folder("Data/PDF/");
    ASSERT_TRUE(QDir().mkpath(f));
    // Doc_Vers1.pdf and Doc_Vers20231201.pdf are older versions of the same name; the .txt and
    // Other_Vers1.pdf must survive.
    for (const char* n : { "Doc_Vers1.pdf", "Doc_Vers20231201.pdf", "Doc_Vers20240101.txt", "Other_Vers1.pdf" })
        writeFile(f + q(n), oldPdf());
    QElapsedTimer t;
    t.start();
    TDownloadPanelData panel{ q("x"), q("x"), q("Doc_Vers20240101.pdf"), q("ftpdf"), dtAddFile, {}, 0, q("PDF") };
    EXPECT_EQ(RunPanelClick(places_, services(), panel, dtAddFile, panel.FileType, L), TPanelClickResult::Opened);
    EXPECT_LT(t.elapsed(), 2000);
    // Hidden files are listed too, so a leftover dot file would also show.
    EXPECT_EQ(QDir(f).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{ q("Doc_Vers20240101.pdf"), q("Doc_Vers20240101.txt"), q("Other_Vers1.pdf") }));
}

// ---- a document the desktop has no program for --------------------------------------------------

// A machine without a PDF viewer: the click fetched the file and then nothing happened. Now the
// user reads which file it is and where it lies, and may have the folder opened instead.
TEST_F(DocumentDownloads, DocumentWithoutAProgramIsNamedWithItsFolder)
{
    const QString local = folder("Data/PDF_BA/BA_X.pdf");
    const QString where = QFileInfo(local).absolutePath();
    // Per case: whether Open succeeds on the file, on its folder, and whether the user takes the
    // offer.
    const struct {
        const char* name;
        bool fileOpens, folderOpens, takeOffer;
        TPanelClickResult result;
        QStringList opened;
        bool told; // the folder cannot be opened either: a message says so
    } cases[] = {
        { "desktop_opens_it", true, true, true, TPanelClickResult::Opened, { local }, false },
        { "no_program_user_closes", false, true, false, TPanelClickResult::NotOpened, { local }, false },
        { "no_program_folder_opened", false, true, true, TPanelClickResult::FolderShownInstead, { local, where }, false },
        { "no_launcher_at_all", false, false, true, TPanelClickResult::NotOpened, { local, where }, true },
    };
    TDownloadPanelData panel{ q("B"), q("B"), q("BA_X.pdf"), q("ftpdf"), dtManual, {}, 0, QString() };
    // rec_ is reset per case, but files stay, so later cases find BA_X.pdf already in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec_ = Recorded();
        QStringList offers;
        TDocumentServices s = services();
        // The file path gets fileOpens; any other target, the folder, gets folderOpens.
        s.Open = [&](const QString& target) {
            rec_.opened << target;
            return target == local ? c.fileOpens : c.folderOpens;
        };
        // Records text and button joined by '|' and answers whether the user accepts.
        s.Offer = [&](const QString& text, const QString& button) {
            offers << text + u'|' + button;
            return c.takeOffer;
        };
        EXPECT_EQ(RunPanelClick(places_, s, panel, dtManual, panel.FileType, L), c.result);
        EXPECT_EQ(rec_.opened, c.opened);
        if (c.fileOpens) {
            EXPECT_TRUE(offers.isEmpty());
        } else {
            ASSERT_EQ(offers.size(), 1);
            EXPECT_EQ(offers[0], DocumentNotOpenedText(local) + q("|Ordner öffnen"));
            EXPECT_TRUE(offers[0].startsWith(q("Die Datei „BA_X.pdf“ kann nicht geöffnet werden"))) << offers[0].toStdString();
            // The folder stands on its own line right before the button, which proves it ends the
            // text.
            EXPECT_TRUE(offers[0].contains(q("Sie liegt im Ordner:\n") + where + u'|')) << offers[0].toStdString();
        }
        // Only the last case, where the folder also cannot be opened after the offer was taken,
        // must tell the user.
        EXPECT_EQ(rec_.messages, c.told ? QStringList{ FolderNotOpenedText(where) } : QStringList{});
        // In every case the fetched file stays in place.
        EXPECT_TRUE(QFileInfo(local).isFile());
    }
}

// The same with the program's own dialogs: the offer is a message box with "Ordner öffnen" beside
// "Schließen", and a folder that cannot be opened either is said in a second box.
TEST_F(DocumentDownloads, ProgramDialogsOfferTheFolder)
{
    // The real desktop services with no parent widget, so their own dialogs appear, but with the
    // test download and an Open that always fails.
    TDocumentServices s = DesktopDocumentServices(nullptr);
    s.Download = services().Download;
    QStringList opened;
    s.Open = [&opened](const QString& target) {
        opened << target;
        return false; // as on a machine without any launcher
    };
    QStringList seen; // text and buttons of each box, in order
    // RunPanelClick blocks inside the box's event loop, so this polls every 20 ms until a message
    // box is modal; it captures itself by reference to reschedule.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, answer);
            return;
        }
        QStringList buttons;
        QAbstractButton* folderButton = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == q("Ordner öffnen"))
                folderButton = b;
        }
        // Sorted so the expected text does not depend on the order the style gives the buttons.
        buttons.sort();
        seen << box->text() + q(" [") + buttons.join(u',') + u']';
        // First box: press the folder button and wait for the second box; second box: press OK, or
        // reject when there is no OK.
        if (folderButton) {
            folderButton->click();
            QTimer::singleShot(20, answer); // the second box follows
        } else {
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        }
    };
    // Scheduled before the call because the call blocks; the timer then fires inside the dialog's
    // event loop.
    QTimer::singleShot(20, answer);
    TDownloadPanelData panel{ q("B"), q("B"), q("BA_X.pdf"), q("ftpdf"), dtManual, {}, 0, QString() };
    // NotOpened although the folder button was pressed, because opening the folder failed too.
    EXPECT_EQ(RunPanelClick(places_, s, panel, dtManual, panel.FileType, L), TPanelClickResult::NotOpened);
    const QString local = folder("Data/PDF_BA/BA_X.pdf");
    const QString where = QFileInfo(local).absolutePath();
    EXPECT_EQ(opened, (QStringList{ local, where }));
    EXPECT_EQ(seen, (QStringList{ DocumentNotOpenedText(local) + q(" [Ordner öffnen,Schließen]"),
                                  FolderNotOpenedText(where) + q(" [OK]") }));
}

// Files the user keeps get the permissions the umask gives, as any program's saved files: a
// fetched document once kept its temporary file's 0600, readable by nobody else.
TEST_F(DocumentDownloads, KeptFilesFollowTheUmask)
{
    fs::richtext::RichText editor;
    editor.insertText(q("Radialventilator, rückwärts gekrümmte Schaufeln."));
    fs::report::Layout onePage;
    // One sheet is enough for exportPdf to write a file.
    onePage.sheets.push_back(fs::report::Sheet{ 0, QSizeF(210, 297), {}, {}, {} });
    const QString saved = dir_.path() + q("/saved");
    TDownloadPanelData manual{ q("B"), q("B"), q("BA_X.pdf"), q("ftpdf"), dtManual, {}, 0, QString() };
    const struct {
        const char* name;
        std::function<QString()> write; // the file written; empty when writing failed
    } writers[] = {
        { "fetched_document",
          [&] {
              RunPanelClick(places_, services(), manual, dtManual, manual.FileType, L);
              // The fetched path is the first target handed to Open; empty when nothing was
              // opened, which the ASSERT below catches.
              return rec_.opened.value(0);
          } },
        { "copy_saved_from_a_panel",
          [&] {
              return RunPanelClick(places_, services(), manual, dtManual, manual.FileType, R) == TPanelClickResult::Saved
                  ? saveTarget_
                  : QString();
          } },
        { "tender_doc", [&] { return SaveTenderText(editor, saved + q(".doc"), true, 0) ? saved + q(".doc") : QString(); } },
        { "tender_txt", [&] { return SaveTenderText(editor, saved + q(".txt"), false, 0) ? saved + q(".txt") : QString(); } },
        { "rtf", [&] { return fs::richtext::writeRtf(editor.document(), saved + q(".rtf")) ? saved + q(".rtf") : QString(); } },
        { "html",
          [&] { return fs::richtext::writeHtml(editor.document(), saved + q(".html"), q("T")) ? saved + q(".html") : QString(); } },
        { "data_sheet_pdf", [&] { return fs::report::exportPdf(onePage, saved + q(".pdf")) ? saved + q(".pdf") : QString(); } },
    };
    // Three masks with their expected modes: 022 gives 0644, 027 gives 0640, 077 gives 0600.
    for (const mode_t mask : { mode_t(022), mode_t(027), mode_t(077) }) {
        // umask returns the previous mask, which is put back after the inner loop.
        const mode_t before = ::umask(mask);
        for (const auto& w : writers) {
            // Prints the mask as two octal digits: 027 is 23, so 23/8 = 2 and 23%8 = 7.
            SCOPED_TRACE(std::string(w.name) + " with umask 0" + std::to_string(mask / 8) + std::to_string(mask % 8));
            rec_ = Recorded();
            // Each writer starts empty: without the data folder the click downloads and writes
            // anew, and older saved.* files and the save target are removed.
            QDir(places_.DataFolder).removeRecursively();
            for (const QString& old : QDir(dir_.path()).entryList({ q("saved.*") }, QDir::Files))
                QFile::remove(dir_.path() + u'/' + old);
            QFile::remove(saveTarget_);
            const QString path = w.write();
            ASSERT_FALSE(path.isEmpty());
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
            // Only permission bits count, e.g. umask 027 gives 0666 & ~027 = 0640.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        }
        ::umask(before);
    }
}

// ---- version rule --------------------------------------------------------------------------------

struct VersionCase {
    const char* name;
    const char* file;
    const char* extension;
    // -1 means the name carries no usable version.
    qint64 version;
};

std::ostream& operator<<(std::ostream& os, const VersionCase& c)
{
    return os << c.name;
}

class VersionRule : public ::testing::TestWithParam<VersionCase> {};

// The table shows the rule: unsigned digits right after a case-sensitive "_Vers", which needs a
// character before it, and right before the extension, matched with or without dot and in any
// case.
TEST_P(VersionRule, ReadsTheNumberBeforeTheExtension)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(VersionOfName(q(c.file), q(c.extension)), c.version);
}

// nineteen_digits gives -1 although 1234567890123456789 fits in qint64, so the length alone
// rejects it.
INSTANTIATE_TEST_SUITE_P(
    Names, VersionRule,
    ::testing::Values(VersionCase{ "plain", "a_Vers4.pdf", "pdf", 4 },
                      VersionCase{ "dotted_extension", "a_Vers4.pdf", ".pdf", 4 },
                      VersionCase{ "extension_in_capitals", "a_Vers12.PDF", "pdf", 12 },
                      VersionCase{ "date", "Doc_Vers20240101.pdf", "pdf", 20240101 },
                      VersionCase{ "letters", "a_VersAB.pdf", "pdf", -1 },
                      VersionCase{ "sign", "a_Vers-3.pdf", "pdf", -1 },
                      VersionCase{ "no_digits", "a_Vers.pdf", "pdf", -1 },
                      VersionCase{ "at_the_start", "_Vers4.pdf", "pdf", -1 },
                      VersionCase{ "other_extension", "a_Vers4.pdf", "dxf", -1 },
                      VersionCase{ "no_mark", "a4.pdf", "pdf", -1 },
                      VersionCase{ "nineteen_digits", "a_Vers1234567890123456789.pdf", "pdf", -1 },
                      VersionCase{ "mark_in_other_case", "a_vers4.pdf", "pdf", -1 }),
    [](const auto& info) { return std::string(info.param.name); });

struct CleanUpCase {
    const char* name;
    const char* file;
    std::vector<const char*> before;
    std::vector<const char*> removed;
};

std::ostream& operator<<(std::ostream& os, const CleanUpCase& c)
{
    return os << c.name;
}

class VersionCleanUp : public ::testing::TestWithParam<CleanUpCase> {};

// The returned names are compared as an ordered list; each table gives them in name order.
TEST_P(VersionCleanUp, DeletesOnlyOlderVersionsOfTheSameName)
{
    const CleanUpCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString f = dir.path() + q("/");
    for (const char* n : c.before)
        writeFile(f + q(n), "x");
    ASSERT_TRUE(QDir().mkpath(f + q("a_Vers1.pdf.d"))); // a folder is never touched
    QStringList removed;
    for (const char* n : c.removed)
        removed << q(n);
    EXPECT_EQ(RemoveOlderVersions(f, q(c.file), q("pdf")), removed);
    // Each planted file exists afterwards exactly when it is not listed as removed.
    for (const char* n : c.before)
        EXPECT_EQ(QFileInfo::exists(f + q(n)), !removed.contains(q(n))) << n;
}

// Versions compare as numbers, so a_Vers02 (2) and a_Vers7 are older than 10; a current name with
// letters removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Folders, VersionCleanUp,
    ::testing::Values(
        CleanUpCase{ "versions_one_to_three", "a_Vers4.pdf", { "a_Vers1.pdf", "a_Vers2.pdf", "a_Vers3.pdf" },
                     { "a_Vers1.pdf", "a_Vers2.pdf", "a_Vers3.pdf" } },
        CleanUpCase{ "newer_and_same_stay", "a_Vers4.pdf", { "a_Vers4.pdf", "a_Vers5.pdf", "a_Vers3.pdf" },
                     { "a_Vers3.pdf" } },
        CleanUpCase{ "other_names_stay", "a_Vers4.pdf",
                     { "b_Vers1.pdf", "a_Vers1.txt", "xa_Vers1.pdf", "a_Vers1.pdf.bak" }, {} },
        CleanUpCase{ "gaps_and_leading_zeros", "a_Vers10.pdf", { "a_Vers02.pdf", "a_Vers7.pdf" },
                     { "a_Vers02.pdf", "a_Vers7.pdf" } },
        CleanUpCase{ "date_versions", "Doc_Vers20240101.pdf",
                     { "Doc_Vers20231231.pdf", "Doc_Vers1.pdf", "Doc_Vers20240102.pdf" },
                     { "Doc_Vers1.pdf", "Doc_Vers20231231.pdf" } },
        CleanUpCase{ "extension_in_capitals", "a_Vers3.pdf", { "a_Vers1.PDF" }, { "a_Vers1.PDF" } },
        CleanUpCase{ "letters_skip_the_clean_up", "a_VersAB.pdf", { "a_Vers1.pdf" }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- names, types and messages -----------------------------------------------------------------

TEST(DocumentNames, LanguagePrefixTypeCodesAndFolders)
{
    // Only the first LNG_ is replaced, in any case and anywhere in the name: "a_LNG_b_LNG_.pdf"
    // becomes "a_DE_b_LNG_.pdf"; a name without it stays as it is.
    const struct {
        const char* file;
        quint16 lang;
        const char* local;
    } names[] = { { "LNG_x.pdf", 1031, "DE_x.pdf" }, { "LNG_x.pdf", 1033, "EN_x.pdf" }, { "lng_x.pdf", 1031, "DE_x.pdf" },
                  { "a_LNG_b_LNG_.pdf", 1031, "a_DE_b_LNG_.pdf" }, { "x.pdf", 1033, "x.pdf" } };
    for (const auto& n : names)
        EXPECT_EQ(LocalDocumentName(q(n.file), n.lang), q(n.local)) << n.file << " " << n.lang;

    // Codes are lower-cased and get "ft" when it is missing, so "PDF" becomes "ftpdf"; the
    // extension is the rest after "ft", at most five characters, so "ftabcdefg" gives "abcde";
    // empty stays empty.
    const struct {
        const char* code;
        const char* normal;
        const char* ext;
    } types[] = { { "ftpdf", "ftpdf", "pdf" }, { "PDF", "ftpdf", "pdf" }, { "ftDXF", "ftdxf", "dxf" },
                  { "ftdocx", "ftdocx", "docx" }, { "ftabcdefg", "ftabcdefg", "abcde" }, { "", "", "" } };
    for (const auto& t : types) {
        EXPECT_EQ(NormalFileType(q(t.code)), q(t.normal)) << t.code;
        EXPECT_EQ(FileTypeExtension(q(t.code)), q(t.ext)) << t.code;
    }
    // A trailing slash or backslash is dropped, a plain name kept.
    EXPECT_EQ(NormalFolder(q("PDF/")), q("PDF"));
    EXPECT_EQ(NormalFolder(q("CAD\\")), q("CAD"));
    EXPECT_EQ(NormalFolder(q("PDF_ACC")), q("PDF_ACC"));

    // Documents the desktop should open; programs, scripts, drawings and archives are kept
    // instead.
    for (const char* open : { "pdf", "PDF", "docx", "txt", "png", "jpg" })
        EXPECT_TRUE(IsOpenableDocumentType(q(open))) << open;
    for (const char* keep : { "exe", "sh", "desktop", "dxf", "zip", "" })
        EXPECT_FALSE(IsOpenableDocumentType(q(keep))) << keep;
}

// Every failure is told in words that name the file; the status code goes to the log only (a
// stopped server once showed "Fehlercode: 206", and the 404 text ran two sentences together).
TEST(DocumentMessages, SayWhatHappenedInWords)
{
    const struct {
        int status;
        const char* says;
    } cases[] = {
        { 404, "Die Datei „BA_X.pdf“ liegt nicht auf dem Download-Server." },
        { 206, "Die Datei „BA_X.pdf“ konnte nicht geladen werden: Der Download-Server ist nicht erreichbar, oder die "
               "Übertragung brach ab." },
        { kFetchNotUsable, "Die Datei „BA_X.pdf“ kam nicht als brauchbares Dokument vom Download-Server" },
        { kFetchException, "Beim Laden der Datei „BA_X.pdf“ ist ein Fehler aufgetreten." },
        { -1, "Beim Laden der Datei „BA_X.pdf“ ist ein Fehler aufgetreten." },
        { kFetchNoFile, "Für dieses Dokument ist kein gültiger Dateiname hinterlegt." },
        { kFetchNotAFile, "Datei konnte nicht erstellt werden, bitte Schreib- und Änderungsrechte für Kesvan10 bei "
                          "Ihrer IT anfordern" },
    };
    // A dot or colon directly followed by a character that is neither space nor dot marks two
    // sentences run together; the file name is removed first, as its own dot would match.
    const QRegularExpression runTogether(q("[.:][^\\s.]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const QString text = DownloadFailureMessage(c.status, q("BA_X.pdf"));
        EXPECT_TRUE(text.startsWith(q(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(q("Fehlercode"))) << text.toStdString();
        EXPECT_FALSE(QString(text).remove(q("BA_X.pdf")).contains(runTogether)) << text.toStdString();
    }
    // Cancelled and successful downloads give empty text, so no message is shown.
    EXPECT_EQ(DownloadFailureMessage(kFetchCancelled, q("BA_X.pdf")), QString());
    EXPECT_EQ(DownloadFailureMessage(kFetchOk, q("BA_X.pdf")), QString());
}

// What the program writes to its log (Qt's messages on stderr), collected while an object lives.
class LogLines {
public:
    // The handler is a plain function pointer without an object, so the lines live in a static
    // list shared by all instances; the constructor empties it.
    LogLines()
        : previous_(qInstallMessageHandler(&LogLines::collect))
    {
        lines().clear();
    }
    // Restores whatever handler was installed before this object.
    ~LogLines() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    // Type and context are dropped; only the text is kept.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous_;
};

TEST_F(DocumentDownloads, FailureCodeGoesToTheLogAndTheWordsToTheUser)
{
    const struct {
        const char* name;
        const char* file;
        bool serverStopped;
        int status;
        const char* says;
    } cases[] = {
        { "not_found", "missing.pdf", false, 404, "Die Datei „missing.pdf“ liegt nicht auf dem Download-Server." },
        { "server_stopped", "BA_X.pdf", true, 206, "Die Datei „BA_X.pdf“ konnte nicht geladen werden: Der "
                                                   "Download-Server ist nicht erreichbar" },
        { "error_page", "errorpage.pdf", false, kFetchNotUsable, "Die Datei „errorpage.pdf“ kam nicht als brauchbares" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec_ = Recorded();
        // A new object per case empties the list, so each case sees only its own lines; leaving
        // the iteration restores the handler.
        const LogLines log;
        // For the stopped server the base points at a loopback port nothing listens on; the test
        // expects status 206 from it.
        const QString base = c.serverStopped
            ? q("http://127.0.0.1:%1/").arg(closedLoopbackPort())
            : places_.BaseUrl;
        int status = 0;
        EXPECT_TRUE(DownloadDataFile(places_, services(), base + q("PDF_BA/"), q(c.file), q("Data/PDF_BA/"), 1,
                                     q("pdf"), &status)
                        .isEmpty());
        EXPECT_EQ(status, c.status);
        ASSERT_EQ(rec_.messages.size(), 1);
        EXPECT_TRUE(rec_.messages[0].startsWith(q(c.says))) << rec_.messages[0].toStdString();
        // The status number must not appear in what the user reads.
        EXPECT_FALSE(rec_.messages[0].contains(QString::number(c.status))) << rec_.messages[0].toStdString();
        // Exactly one log line names the file, and it carries "status" with the code.
        const QStringList logged = log.lines().filter(q(c.file));
        ASSERT_EQ(logged.size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(logged[0].contains(q("status %1").arg(c.status))) << logged[0].toStdString();
    }
}

// Visible buttons get lefts 0, 145, 290, 435 in order, hidden ones -1; with only buttons 1 and 3
// shown, page 0 moves to 1, and with none shown any page becomes 0.
TEST(DocumentButtons, VisibleButtonsAreLaidOutInStepsAndTheCurrentPageFollows)
{
    const struct {
        TDocumentationButtons shown;
        std::array<int, 4> lefts;
        int current, after;
    } cases[] = {
        { { true, true, true, true }, { 0, 145, 290, 435 }, 2, 2 },
        { { false, true, false, true }, { -1, 0, -1, 145 }, 0, 1 },
        { { true, false, false, true }, { 0, -1, -1, 145 }, 2, 0 },
        { { false, false, true, false }, { -1, -1, 0, -1 }, 3, 2 },
        { { false, false, false, false }, { -1, -1, -1, -1 }, 3, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentationButtonLefts(c.shown), c.lefts);
        EXPECT_EQ(DocumentationPageAfter(c.shown, c.current), c.after);
    }
}

// Expects three panels: product information, a tender pair and the typed file; the file without a
// type gives none. The translator wraps titles in angle brackets to show it was used.
TEST(AccessoryDocuments, ProductInformationTenderTextAndFilesWithNameAndType)
{
    TAccessory a;
    a.PDFFile = q("SG.pdf");
    a.AText = q("AT_SG");
    TAddFile* f1 = a.AddFileList.AddItem();
    f1->Title = q("$T_Z");
    f1->FileName = q("SG_Z.pdf");
    f1->FileType = q("PDF");
    f1->Folder = q("PDF_ACC/");
    a.AddFileList.AddItem()->FileName = q("no_type.pdf"); // no type: no panel
    const auto panels = AccessoryPanels(a, [](const QString& t) { return q("<") + t + q(">"); });
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[0].Title, q("<Produktinformationen>"));
    EXPECT_EQ(panels[0].Tag, int(dtProductInfo));
    EXPECT_EQ(panels[0].FileType, q("ftpdf"));
    EXPECT_EQ(panels[1].Tag, int(dtAccTenderDoc));
    EXPECT_EQ(panels[1].SecondTag, int(dtAccTenderTxt));
    EXPECT_EQ(panels[1].SecondFileType, q("fttxt"));
    EXPECT_EQ(panels[1].FileName, q("AT_SG"));
    EXPECT_EQ(panels[2].TitleDe, q("$T_Z"));
    EXPECT_EQ(panels[2].Tag, int(dtAddFile));
    EXPECT_EQ(panels[2].FileType, q("ftpdf"));
    // The trailing slash of "PDF_ACC/" is dropped, as NormalFolder does.
    EXPECT_EQ(panels[2].Folder, q("PDF_ACC"));
}


// ---- the sample's document tree ----------------------------------------------------------------

// Rows of up to three text columns of the sample catalogue.
std::vector<QStringList> catalogueRows(const QString& file, const char* sql)
{
    std::vector<QStringList> rows;
    sqlite3* db = nullptr;
    // If opening fails, rows stays empty without a reported failure; a caller's count check then
    // fails. sqlite3_close runs either way, as a failed open can still leave a handle.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto* text = sqlite3_column_text(st, i);
                    // A NULL column becomes a null QString.
                    row << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
                }
                rows.push_back(row);
            }
            sqlite3_finalize(st);
        } else {
            // A bad statement fails the test with SQLite's own text.
            ADD_FAILURE() << sqlite3_errmsg(db);
        }
    }
    sqlite3_close(db);
    return rows;
}

TEST(SampleDocumentTree, ServesEveryDocumentTheCatalogueNamesWithItsPanelPicture)
{
    const QString root = sampletest::smallSample().dir.path();
    const QString tree = root + q("/Server/");
    LoopbackHttpServer server;
    for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // The route is the relative path percent-encoded with '/' kept, so names with spaces or
        // umlauts match the requested URL.
        server.on("/" + QString::fromLatin1(QUrl::toPercentEncoding(QDir(tree).relativeFilePath(path), "/")).toStdString(),
                  [body = str(readFile(path))](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, body); });
    }
    ASSERT_TRUE(server.start());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Data folder, base URL and language, in that order.
    TDocumentPlaces places{ dir.path() + q("/Source/"), QString::fromStdString(server.url("/")), 1031 };
    QStringList messages;
    TDocumentServices services;
    services.Download = [](const QString& url, const QString& path, int& status) {
        // false here, true in the fixture's download.
        return DownloadFile(url, path, status, false);
    };
    services.Message = [&messages](const QString& t) { messages << t; };
    QString chosen = dir.path() + q("/chosen.dxf");
    services.AskSaveName = [&chosen](const QString&, const QString&, const QString&, const QString&) { return chosen; };

    const QString kfx = root + q("/Source/KFX.mdb");
    std::vector<TDownloadPanelData> panels;
    // Rows lacking a file name or type give no panel; type and folder are normalized as the viewer
    // does.
    const auto add = [&panels](int tag, const QString& file, const QString& type, const QString& folder) {
        if (!file.isEmpty() && !type.isEmpty())
            panels.push_back({ q("x"), q("x"), file, NormalFileType(type), tag, {}, 0, NormalFolder(folder) });
    };
    for (const QStringList& r : catalogueRows(kfx, "SELECT Betriebsanleitung, AufbauPDF FROM Typdaten")) {
        add(dtManual, r[0], q("ftpdf"), {});
        add(dtMountingPdf, r[1], q("ftpdf"), {});
    }
    for (const QStringList& r : catalogueRows(kfx, "SELECT PDFFile FROM ZubDoku"))
        add(dtProductInfo, r[0], q("ftpdf"), {});
    QStringList types;
    for (const char* sql : { "SELECT Filename, FileType, Folder FROM Add_Files", "SELECT Filename, FileType, Folder FROM AccAdd_Files" })
        for (const QStringList& r : catalogueRows(kfx, sql)) {
            add(dtAddFile, r[0], r[1], r[2]);
            types << NormalFileType(r[1]);
        }
    ASSERT_GT(panels.size(), 20u);
    // The panel files in the panels' own form are among them.
    EXPECT_TRUE(types.contains(q("ftdocx")) && types.contains(q("ftlnk")) && types.contains(q("ftstp")));

    int fetched = 0;
    for (const TDownloadPanelData& p : panels) {
        // Link panels download nothing, so they are skipped.
        if (FileTypeExtension(p.FileType) == q("lnk"))
            continue;
        // A middle click only fetches, so no program or dialog is involved.
        EXPECT_EQ(RunPanelClick(places, services, p, p.Tag, p.FileType, Qt::MiddleButton), TPanelClickResult::Downloaded)
            << p.FileName.toStdString() << " in " << p.Folder.toStdString();
        ++fetched;
    }
    EXPECT_GT(fetched, 20);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(q("; ")).toStdString();

    // The CAD archive gives the DXF of its own name.
    TDownloadPanelData archive{ q("x"), q("x"), q("KFX_CAD_Vers2.zip"), q("ftdxf"), dtAddFile, {}, 0, q("CAD") };
    EXPECT_EQ(RunPanelClick(places, services, archive, dtAddFile, archive.FileType, Qt::RightButton),
              TPanelClickResult::Saved);
    EXPECT_TRUE(readFile(chosen).startsWith("0\nSECTION")) << readFile(chosen).left(40).toStdString();

    // Every type code has its pictures, and so do the fixed ones of the tender text.
    types << q("ftpdf") << q("ftdoc") << q("fttxt");
    types.removeDuplicates();
    for (const QString& t : types)
        for (const QString& suffix : { q(".png"), q("_down.png") })
            EXPECT_FALSE(QImage(root + q("/Source/res/") + t + suffix).isNull()) << (t + suffix).toStdString();
}

} // namespace
