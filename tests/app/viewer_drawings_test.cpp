// The viewer's pictures against a real HTTP server on 127.0.0.1: drawings present, missing, cut
// off or not a picture; the stale-size rule; traversal names; drawings with texts; metafiles; the
// wiring diagram, the mounting scheme with its version clean-up and the category pictures.
#include "ViewerDrawingFiles.h"
#include "ViewerDrawings.h"
#include "ViewerFileNames.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/DownloadTree.h"
#include "samplegen/SampleGen.h"
#include "support/LoopbackHttpServer.h"
#include "support/MetafileBuilders.h"
#include "support/TestFiles.h"

#include "app/CountingServer.h"

#include <QBuffer>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Turns a UTF-8 literal into a QString, so names with umlauts such as "Größe" and the German
// status words compare correctly.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Copies exactly size() bytes, so zero bytes inside PNG or metafile data are kept; a C-string
// conversion would stop at the first one.
std::string str(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

using fs::test::readFile;
using fs::test::writeFile;

// Encodes image as PNG in memory; the tests write the result as local copies or compare downloaded
// files against it.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

/// A white PNG of the given size, padded after its end chunk to exactly `bytes` bytes (readers
/// stop at the end chunk), so that the stale-size boundary can be hit exactly.
QByteArray whitePng(int width, int height, qsizetype bytes)
{
    // If the encoded PNG is already at least bytes long it is returned unpadded, so callers that
    // need an exact size must ask for a small picture; the stale-rule test asserts the resulting
    // size before it relies on it.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png = pngOf(image);
    if (png.size() < bytes)
        png.append(QByteArray(bytes - png.size(), '\0'));
    return png;
}

// A grey level below 128 of 255 counts as dark, so solid text strokes count and light anti-aliased
// fringes do not.
bool isDark(QRgb c)
{
    return qGray(c) < 128;
}

// Counts pixels with a grey level below 230 in the inclusive rectangle, clamped to the image. The
// looser threshold than darkPixels also catches the greyed strokes left when texts are scaled down
// to the fitted picture. A rectangle wholly outside the image, or with x0 > x1, gives 0.
int nonWhitePixels(const QImage& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x)
            n += qGray(image.pixel(x, y)) < 230 ? 1 : 0;
    return n;
}

/// Number of dark pixels inside the rectangle [x0, x1] × [y0, y1].
int darkPixels(const QImage& image, int x0, int y0, int x1, int y1)
{
    // Bounds are clamped as in nonWhitePixels, so rectangles reaching past the image edge are
    // allowed.
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(image.height() - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width() - 1, x1); ++x)
            n += isDark(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// A 400 × 300 drawing well above the stale size, and the server's answers.
const QByteArray& goodDrawing()
{
    // Built once on first use and shared: the server's handlers send these bytes and the tests
    // compare local copies with them byte for byte.
    static const QByteArray png = fs::samplegen::drawingPicture(q("server"), 400, 300);
    return png;
}

// Fixture sharing one counting loopback server across the whole suite while giving each test a
// fresh temporary folder tree; hit counts are reset before every test so they count only that
// test's requests.
class ViewerPictures : public ::testing::Test {
protected:
    // Registers every route before the server starts. The good-picture paths all send the same
    // bytes but are distinct, so each test's hit count refers only to its own file.
    static void SetUpTestSuite()
    {
        server_ = new apptest::CountingServer;
        // Captured by value into each handler below, so the bytes outlive this function.
        const std::string png = str(goodDrawing());
        for (const char* p : {"/Drawing/present.png", "/Drawing/stale.png", "/Drawing/boundary.png",
                              "/Drawing/large.png", "/WD/SB-1.png", "/CS_Files/DE_X_Vers3.png"})
            server_->counted(p, [png](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, png); });
        // 404 answers carry an HTML body; the fetch tests check that such a body is never kept as
        // a drawing.
        server_->counted("/Drawing/missing.png", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 404, "<html><body>Not Found</body></html>");
        });
        server_->counted("/Drawing/stale404.png", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 404, "<html><body>Not Found</body></html>");
        });
        server_->counted("/CS_Files/DE_Y_Vers3.png", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 404, "<html><body>Not Found</body></html>");
        });
        server_->counted("/Drawing/cut.png", [png](const auto& send) {
            // Announces the whole picture, sends a third of it and hangs up.
            LoopbackHttpServer::sendHead(send, 200, "Content-Length: " + std::to_string(png.size()) + "\r\n");
            send(png.data(), png.size() / 3);
        });
        // A complete 400 × 300 metafile; the fetch test expects the stored copy to equal a fresh
        // sampleEmf(400, 300), so the generator must give the same bytes on each call.
        server_->counted("/Drawing/MB_E.emf", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 200, str(fs::samplegen::sampleEmf(400, 300)));
        });
        server_->counted("/Drawing/cut.emf", [](const auto& send) {
            // A complete answer holding a metafile cut after its header and two records.
            LoopbackHttpServer::sendResponse(send, 200, str(fs::samplegen::sampleEmf(400, 300).left(112)));
        });
        server_->counted("/Drawing/MB_W.wmf", [](const auto& send) {
            LoopbackHttpServer::sendResponse(send, 200, str(fs::test::wmfRedRectangle()));
        });
        server_->counted("/Drawing/overread.emf", [](const auto& send) {
            // Complete records, but a brush whose bits reach 2000 bytes past their record.
            LoopbackHttpServer::sendResponse(send, 200,
                                             str(fs::test::emfFile(fs::test::emfMonoBrush(32, 80, 2032, 112), 100, 100, 1)));
        });
        server_->counted("/Drawing/html.png", [](const auto& send) {
            // A success status with an error page as body: no picture.
            LoopbackHttpServer::sendResponse(send, 200, std::string(8000, ' ') + "<html>Wartung</html>");
        });
        // The server starts only after all routes are set; a failed start stops the set-up with an
        // assertion.
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite()
    {
        // Frees the shared server once after the last test of the suite and clears the pointer.
        delete server_;
        server_ = nullptr;
    }

    // Runs before each test: dir_ is a member, so every test gets its own empty tree, removed with
    // the fixture. The folders are only named here, not created; tests that need a local copy
    // create the folder first.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QLatin1Char('/');
        folders_.DrawingFolder = root_ + q("Data/Drawing/");
        folders_.WiringFolder = root_ + q("Data/WD/");
        folders_.CSFolder = root_ + q("Data/CS_Files/");
        folders_.TilePicFolder = root_ + q("pics/80er/");
        folders_.PrintPicFolder = root_ + q("pics/300er/");
        // Drops the counts left by earlier tests of the suite.
        server_->clearHits();
    }

    // A viewer reading from the test folders and downloading from the server's root; a downloader
    // passed here replaces the empty default, so a test can count downloads or make them throw.
    TViewerDrawings viewer(TPictureDownloader downloader = {}) const
    {
        return TViewerDrawings(folders_, QString::fromStdString(server_->url("/")), std::move(downloader));
    }
    // Requests the server got for path since this test's SetUp.
    static int hits(const char* path) { return server_->hits(path); }
    /// Everything in folder, hidden files included (a temporary download left behind shows here).
    static QStringList entries(const QString& folder)
    {
        // Sorted by name so comparisons with expected lists do not depend on directory order; a
        // folder that does not exist gives an empty list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir_;
    QString root_;
    TPictureFolders folders_;
    static apptest::CountingServer* server_;
};

// The shared server pointer; it is null outside the suite's lifetime.
apptest::CountingServer* ViewerPictures::server_ = nullptr;

// ---- file-name rules ---------------------------------------------------------------------------

struct NameCase {
    // Test name used by the name generator below; gtest accepts only letters, digits and
    // underscores in it.
    const char* name;
    const char* text;
    // Whether IsPlainFileName must accept text.
    bool plain;
};

// Prints only the case name, so gtest's messages for a failing parameter name the case instead of
// dumping its raw fields.
std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << c.name;
}

class PlainFileName : public ::testing::TestWithParam<NameCase> {};

// Blanks, umlauts, a version mark or no extension are accepted; empty text, dot-only names,
// separators of either kind, drive or share prefixes, a double dot anywhere and a newline are all
// refused.
TEST_P(PlainFileName, AcceptsOnlyNamesThatStayInTheFolder)
{
    EXPECT_EQ(IsPlainFileName(q(GetParam().text)), GetParam().plain) << GetParam().text;
}

// The lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, PlainFileName,
    ::testing::Values(NameCase{"drawing", "MB_450.png", true}, NameCase{"blank_and_umlaut", "Zeichnung Größe 1.png", true},
                      NameCase{"version", "DE_AS_X_Vers3.png", true}, NameCase{"no_extension", "SB-EC1", true},
                      NameCase{"empty", "", false}, NameCase{"dot", ".", false}, NameCase{"dotdot", "..", false},
                      NameCase{"parent_slash", "../x.png", false}, NameCase{"parent_backslash", "..\\..\\x.png", false},
                      NameCase{"sub_folder", "a/b.png", false}, NameCase{"windows_sub_folder", "a\\b.png", false},
                      NameCase{"absolute", "/etc/passwd", false}, NameCase{"drive", "C:x.png", false},
                      NameCase{"unc", "\\\\server\\x.png", false}, NameCase{"double_dot_inside", "x..png", false},
                      NameCase{"newline", "x\n.png", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One case for ParseVersionName: the extension may be written bare or with dots, version is empty
// when the name must be refused, and older lists the names of versions 1 to version − 1 in order.
struct VersionCase {
    const char* name;
    const char* file;
    const char* extension;
    std::optional<int> version;
    std::vector<const char*> older;
};

std::ostream& operator<<(std::ostream& os, const VersionCase& c)
{
    return os << c.name;
}

class VersionName : public ::testing::TestWithParam<VersionCase> {};

// For a refused name only the empty result is checked; otherwise the version and then each older
// name in its place.
TEST_P(VersionName, ReadsTheVersionAndNamesTheOlderOnes)
{
    const VersionCase& c = GetParam();
    const auto v = ParseVersionName(q(c.file), q(c.extension));
    ASSERT_EQ(v.has_value(), c.version.has_value());
    if (!v)
        return;
    EXPECT_EQ(v->version, *c.version);
    ASSERT_EQ(v->olderNames.size(), qsizetype(c.older.size()));
    for (size_t i = 0; i < c.older.size(); ++i)
        EXPECT_EQ(v->olderNames[qsizetype(i)], q(c.older[i]));
}

// Examples: DE_X_Vers3.png gives 3 and the names for 1 and 2; A_Vers12.png gives eleven. The older
// names keep the file's extension case (.PNG stays .PNG). A letter version, nothing before _Vers,
// version 0 or another extension give no result.
INSTANTIATE_TEST_SUITE_P(
    Schemes, VersionName,
    ::testing::Values(
        VersionCase{"bare_extension", "DE_X_Vers3.png", "png", 3, {"DE_X_Vers1.png", "DE_X_Vers2.png"}},
        VersionCase{"dotted_extension", "DE_X_Vers3.png", ".png", 3, {"DE_X_Vers1.png", "DE_X_Vers2.png"}},
        VersionCase{"double_dotted_extension", "DE_X_Vers3.png", "..png", 3, {"DE_X_Vers1.png", "DE_X_Vers2.png"}},
        VersionCase{"extension_case", "DE_X_Vers2.PNG", "png", 2, {"DE_X_Vers1.PNG"}},
        VersionCase{"two_digits", "A_Vers12.png", "png", 12,
                    {"A_Vers1.png", "A_Vers2.png", "A_Vers3.png", "A_Vers4.png", "A_Vers5.png", "A_Vers6.png",
                     "A_Vers7.png", "A_Vers8.png", "A_Vers9.png", "A_Vers10.png", "A_Vers11.png"}},
        VersionCase{"first_version", "DE_X_Vers1.png", "png", 1, {}},
        VersionCase{"letters", "DE_X_VersAB.png", "png", std::nullopt, {}},
        VersionCase{"at_start", "_Vers3.png", "png", std::nullopt, {}},
        VersionCase{"version_zero", "X_Vers0.png", "png", std::nullopt, {}},
        VersionCase{"other_extension", "X_Vers3.jpg", "png", std::nullopt, {}},
        VersionCase{"no_version", "DE_X.png", "png", std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first LNG_ is replaced by DE_, matched in any case; the rest of the name keeps its own
// case, and a name without the mark comes back unchanged.
TEST(MountingSchemeName, ReplacesTheFirstLanguageMarkInAnyCase)
{
    EXPECT_EQ(MountingSchemeLocalName(q("LNG_X_Vers3.png")), q("DE_X_Vers3.png"));
    EXPECT_EQ(MountingSchemeLocalName(q("lng_x.png")), q("DE_x.png"));
    EXPECT_EQ(MountingSchemeLocalName(q("A_LNG_B_LNG_.png")), q("A_DE_B_LNG_.png"));
    EXPECT_EQ(MountingSchemeLocalName(q("AS_X.png")), q("AS_X.png"));
}

// ---- drawings against the server ---------------------------------------------------------------

struct FetchCase {
    const char* name;
    const char* file;
    // Expected status: kDrawingShown, a kDrawing error value or a plain HTTP number such as 404.
    int status;
    // Whether the drawing folder holds the server's file afterwards.
    bool onDisk;
};

std::ostream& operator<<(std::ostream& os, const FetchCase& c)
{
    return os << c.name;
}

class DrawingFetch : public ViewerPictures, public ::testing::WithParamInterface<FetchCase> {};

// One display with an empty TDrawDatas, so only the named file counts. Both images are either set
// or null together, and only when the status is kDrawingShown.
TEST_P(DrawingFetch, ShowsOnlyCompletePicturesAndKeepsNothingElse)
{
    const FetchCase& c = GetParam();
    const TDrawingPicture shown = viewer().LoadDrawingPicture(QSize(200, 150), q(c.file), TDrawDatas());
    EXPECT_EQ(shown.status, c.status);
    EXPECT_EQ(shown.shown(), c.status == kDrawingShown);
    EXPECT_EQ(shown.full.isNull(), !shown.shown());
    EXPECT_EQ(shown.fitted.isNull(), !shown.shown());
    const QString local = folders_.DrawingFolder + q(c.file);
    EXPECT_EQ(QFileInfo::exists(local), c.onDisk);
    // The file's extension picks which content check applies below.
    const bool emf = QString::fromUtf8(c.file).endsWith(q(".emf"));
    const bool wmf = QString::fromUtf8(c.file).endsWith(q(".wmf"));
    if (c.onDisk && emf) {
        EXPECT_EQ(readFile(local), fs::samplegen::sampleEmf(400, 300));
        EXPECT_FALSE(shown.fitted.isNull());
    } else if (c.onDisk && wmf) {
        EXPECT_EQ(readFile(local), fs::test::wmfRedRectangle());
        // 200 x 100 pixels; the red rectangle spans (20, 10) to (120, 90).
        EXPECT_EQ(shown.full.size(), QSize(200, 100));
        const QRgb inside = shown.full.pixel(70, 50);
        EXPECT_TRUE(qRed(inside) > 200 && qGreen(inside) < 60 && qBlue(inside) < 60) << std::hex << inside;
        EXPECT_EQ(shown.full.pixel(160, 50), qRgb(255, 255, 255));
        EXPECT_FALSE(shown.fitted.isNull());
    } else if (c.onDisk) {
        EXPECT_EQ(readFile(local), goodDrawing());
        EXPECT_EQ(shown.full.size(), QSize(400, 300));
        // Fitted into 200 × 150 with the spare column and row: 200 wide, Round(200 · 301 / 401) = 150 high.
        EXPECT_EQ(shown.fitted.size(), QSize(200, 150));
    }
    // No temporary download is left behind.
    EXPECT_EQ(entries(folders_.DrawingFolder), c.onDisk ? QStringList{q(c.file)} : QStringList{});
}

// A download cut off part-way gives 206; a 200 answer that is not a picture, a metafile cut short
// and a metafile whose record reads past its data give kDrawingNotAPicture; in none of these cases
// is a file kept.
INSTANTIATE_TEST_SUITE_P(Server, DrawingFetch,
                         ::testing::Values(FetchCase{"present", "present.png", kDrawingShown, true},
                                           FetchCase{"missing_404", "missing.png", 404, false},
                                           FetchCase{"cut_off", "cut.png", 206, false},
                                           FetchCase{"not_an_image", "html.png", kDrawingNotAPicture, false},
                                           FetchCase{"metafile_cut_off", "cut.emf", kDrawingNotAPicture, false},
                                           FetchCase{"metafile_complete", "MB_E.emf", kDrawingShown, true},
                                           FetchCase{"metafile_reading_past_a_record", "overread.emf",
                                                     kDrawingNotAPicture, false},
                                           FetchCase{"wmf_complete", "MB_W.wmf", kDrawingShown, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One local copy of a given size and what a display must do with it; the cases put the stale
// boundary at or above 5000 bytes and below 6000.
struct StaleCase {
    const char* name;
    const char* file;
    qsizetype localSize;
    int requests;        // requests the display makes
    bool replaced;       // the local copy is the server's afterwards
};

std::ostream& operator<<(std::ostream& os, const StaleCase& c)
{
    return os << c.name;
}

class DrawingStaleRule : public ViewerPictures, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(DrawingStaleRule, FetchesSmallCopiesAgainAndKeepsThemWhenTheServerFails)
{
    const StaleCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    const QString local = folders_.DrawingFolder + q(c.file);
    // Padded to exactly localSize bytes; the assertion below confirms the small white picture fit
    // into it.
    const QByteArray old = whitePng(40, 30, c.localSize);
    writeFile(local, old);
    ASSERT_EQ(QFileInfo(local).size(), c.localSize);

    // In every case the status is kDrawingShown: after a 404 the old copy stays and is shown at
    // its own 40 × 30.
    const TDrawingPicture shown = viewer().LoadDrawingPicture(QSize(200, 150), q(c.file), TDrawDatas());
    EXPECT_EQ(hits((std::string("/Drawing/") + c.file).c_str()), c.requests);
    EXPECT_EQ(shown.status, kDrawingShown);
    EXPECT_EQ(readFile(local), c.replaced ? goodDrawing() : old);
    EXPECT_EQ(shown.full.size(), c.replaced ? QSize(400, 300) : QSize(40, 30));
    EXPECT_EQ(entries(folders_.DrawingFolder), QStringList{q(c.file)});
}

// 4000 and exactly 5000 bytes are fetched again and replaced; 6000 bytes is shown with no request;
// a stale copy whose fetch gets 404 is kept and shown.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DrawingStaleRule,
    ::testing::Values(StaleCase{"small_4000_fetched_again", "stale.png", 4000, 1, true},
                      StaleCase{"exactly_5000_fetched_again", "boundary.png", 5000, 1, true},
                      StaleCase{"large_6000_shown_without_fetch", "large.png", 6000, 0, false},
                      StaleCase{"small_kept_when_server_says_404", "stale404.png", 4000, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedCase {
    const char* name;
    const char* file;
    int status;     // of each display
    bool replaced;  // the server's copy is in place afterwards
};

std::ostream& operator<<(std::ostream& os, const DamagedCase& c)
{
    return os << c.name;
}

class DamagedDrawing : public ViewerPictures, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedDrawing, IsFetchedAgainAtEveryDisplayUntilAGoodCopyArrives)
{
    const DamagedCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    // A copy above the stale size whose picture data are cut off: it cannot be decoded.
    const QString local = folders_.DrawingFolder + q(c.file);
    // Half the good PNG followed by 6000 filler bytes: above the stale size, so only decoding
    // reveals that it is damaged.
    QByteArray damaged = goodDrawing().left(goodDrawing().size() / 2);
    damaged.append(QByteArray(6000, '\x7f'));
    writeFile(local, damaged);
    const std::string path = std::string("/Drawing/") + c.file;
    // Two displays in a row: after a good download the second display uses the new copy without a
    // request, so hits stay at 1; with no good copy every display asks again and hits equal the
    // display number.
    for (int display = 1; display <= 2; ++display) {
        const TDrawingPicture shown = viewer().LoadDrawingPicture(QSize(200, 150), q(c.file), TDrawDatas());
        EXPECT_EQ(shown.status, c.status) << display;
        EXPECT_EQ(hits(path.c_str()), c.replaced ? 1 : display) << display;
        EXPECT_EQ(readFile(local), c.replaced ? goodDrawing() : damaged) << display;
        EXPECT_EQ(entries(folders_.DrawingFolder), QStringList{q(c.file)});
    }
}

INSTANTIATE_TEST_SUITE_P(Cache, DamagedDrawing,
                         ::testing::Values(DamagedCase{"server_has_a_good_copy", "present.png", kDrawingShown, true},
                                           DamagedCase{"server_has_none", "missing.png", 404, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each error status maps to a German sentence naming the cause and holding no digits, so no status
// number reaches the page; kDrawingShown gives empty text.
TEST_F(ViewerPictures, DrawingPageSaysInWordsWhatHappened)
{
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    // Points at closedLoopbackPort(), which the unreachable case relies on to fail the connection.
    TViewerDrawings offline(folders_, QStringLiteral("http://127.0.0.1:%1/").arg(closedLoopbackPort()));
    struct Case {
        const char* name;
        int status;
        const char* words;
    };
    // The statuses come from real loads: an unreachable server, a 404, a body that is not a
    // picture and an empty name.
    const Case cases[] = {
        {"unreachable", offline.LoadDrawingPicture(QSize(200, 150), q("present.png"), TDrawDatas()).status,
         "Download-Server ist nicht erreichbar"},
        {"not_on_server", viewer().LoadDrawingPicture(QSize(200, 150), q("missing.png"), TDrawDatas()).status,
         "liegt nicht auf dem Download-Server"},
        {"damaged", viewer().LoadDrawingPicture(QSize(200, 150), q("html.png"), TDrawDatas()).status, "beschädigt"},
        {"none", viewer().LoadDrawingPicture(QSize(200, 150), QString(), TDrawDatas()).status, "Keine Zeichnung"},
    };
    for (const Case& c : cases) {
        const QString text = DrawingStatusText(c.status);
        EXPECT_TRUE(text.contains(q(c.words))) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(q("[0-9]")))) << c.name << ": " << text.toStdString();
    }
    EXPECT_TRUE(DrawingStatusText(kDrawingShown).isEmpty());
}

TEST_F(ViewerPictures, DownloadThatThrowsGives205AndNoFile)
{
    // The viewer must catch the downloader's exception and turn it into kDrawingDownloadException,
    // leaving no partial file behind.
    const auto throwing = [](const QString&, const QString&, int&) -> bool { throw std::runtime_error("network"); };
    const TDrawingPicture shown = viewer(throwing).LoadDrawingPicture(QSize(200, 150), q("present.png"), TDrawDatas());
    EXPECT_EQ(shown.status, kDrawingDownloadException);
    EXPECT_TRUE(shown.full.isNull());
    EXPECT_EQ(entries(folders_.DrawingFolder), QStringList{});
}

TEST_F(ViewerPictures, UnreachableServerLeavesTheDrawingEmpty)
{
    // The failed connection gives 206, the same status as a download cut off part-way, and leaves
    // no file.
    TViewerDrawings offline(folders_, QStringLiteral("http://127.0.0.1:%1/").arg(closedLoopbackPort()));
    const TDrawingPicture shown = offline.LoadDrawingPicture(QSize(200, 150), q("present.png"), TDrawDatas());
    EXPECT_EQ(shown.status, 206);
    EXPECT_TRUE(shown.full.isNull());
    EXPECT_EQ(entries(folders_.DrawingFolder), QStringList{});
}

TEST_F(ViewerPictures, TraversalNamesAreRefusedWithoutRequestOrDelete)
{
    // A small file outside the drawing folder that "../victim.png" would reach.
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    const QString victim = root_ + q("Data/victim.png");
    // 100 bytes is below the stale size, so a viewer that reached this file would try to replace
    // it; its unchanged size shows it was not touched.
    writeFile(victim, whitePng(4, 4, 100));
    int calls = 0;
    // Counts every download attempt and reports 404 without writing anything.
    const auto counting = [&calls](const QString&, const QString&, int& status) {
        ++calls;
        status = 404;
        return false;
    };
    const TViewerDrawings v = viewer(counting);
    // Each name is tried twice, as the file argument and as a picture path inside the drawing
    // folder; both forms must give kDrawingNoFile before any download is attempted.
    for (const char* name : {"../victim.png", "..\\victim.png", "/etc/hostname", "sub/x.png", ".."}) {
        EXPECT_EQ(v.LoadDrawingPicture(QSize(200, 150), q(name), TDrawDatas()).status, kDrawingNoFile) << name;
        TDrawDatas data;
        data.DrawingID = q("MB_1");
        data.Picture = folders_.DrawingFolder + q(name);
        EXPECT_EQ(v.LoadDrawingPicture(QSize(200, 150), QString(), data).status, kDrawingNoFile) << name;
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(QFileInfo(victim).size(), 100);
}

TEST_F(ViewerPictures, SmallFolderAtTheDrawingsPlaceIsNeitherDeletedNorReplaced)
{
    // A directory at the drawing's path, holding a file, so that a delete or an overwrite would
    // show in inside.txt.
    const QString folder = folders_.DrawingFolder + q("present.png");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + q("/inside.txt"), "keep");
    const TDrawingPicture shown = viewer().LoadDrawingPicture(QSize(200, 150), q("present.png"), TDrawDatas());
    EXPECT_EQ(shown.status, kDrawingNotAFile);
    // No request either: the directory is refused before the stale rule could ask for a new copy.
    EXPECT_EQ(hits("/Drawing/present.png"), 0);
    EXPECT_EQ(readFile(folder + q("/inside.txt")), QByteArray("keep"));
}

TEST_F(ViewerPictures, NoFileNameGives683)
{
    EXPECT_EQ(viewer().LoadDrawingPicture(QSize(200, 150), QString(), TDrawDatas()).status, kDrawingNoFile);
    TDrawDatas data;
    data.DrawingID = q("MB_1"); // drawing made of data without a picture
    // A data drawing whose Picture is empty also gives kDrawingNoFile, although the name argument
    // is set.
    EXPECT_EQ(viewer().LoadDrawingPicture(QSize(200, 150), q("MB_1"), data).status, kDrawingNoFile);
}

// ---- drawings made of data ---------------------------------------------------------------------

TEST_F(ViewerPictures, DrawingTextsArePlacedAndTurnedOnTheFittedPicture)
{
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    // 6000 bytes is above the stale size, so this local copy is used as it is.
    writeFile(folders_.DrawingFolder + q("MB_T.png"), whitePng(400, 300, 6000));
    TDrawDatas data;
    data.DrawingID = q("MB_T");
    // Picture here is a full path into the drawing folder; the metafile test below gives a bare
    // file name instead.
    data.Picture = folders_.DrawingFolder + q("MB_T.png");
    // The values are the text, its turn angle in degrees, a further value, then the x and y
    // position; the checks below find each text at these values in canvas pixels.
    data.List.push_back(TDrawItem{q("Ø 450"), 0, 12, 50, 40});
    data.List.push_back(TDrawItem{q("585 mm"), 90, 12, 200, 250});
    // Below the picture's own height of 300: on the fitted picture it is still inside.
    data.List.push_back(TDrawItem{q("RKE 400-3EC"), 0, 10, 60, 360});
    const TDrawingPicture shown = viewer().LoadDrawingPicture(QSize(200, 150), q("MB_T"), data);
    ASSERT_EQ(shown.status, kDrawingShown);
    // 400 × 300 (+1 spare) fitted into the 800 × 600 canvas: 800 wide, Round(800 · 301 / 401) = 600 high.
    ASSERT_EQ(kDrawingCanvasSize, QSize(800, 600));
    ASSERT_EQ(shown.full.size(), QSize(800, 600));
    // The level text starts at its position and runs to the right below it.
    EXPECT_GT(darkPixels(shown.full, 50, 40, 120, 62), 20);
    // Left of x = 50 the canvas stays white down to y = 340: the level text does not reach left of
    // its position.
    EXPECT_EQ(darkPixels(shown.full, 0, 0, 45, 340), 0);
    // The text turned by 90° runs upwards from (200, 250), its line height to the right.
    EXPECT_GT(darkPixels(shown.full, 200, 180, 222, 250), 20);
    EXPECT_EQ(darkPixels(shown.full, 225, 252, 300, 270), 0); // where it would lie unturned
    // The type below the picture's own size is written whole.
    EXPECT_GT(darkPixels(shown.full, 60, 360, 150, 378), 20);
    // Below the type's line the canvas stays white down to its bottom edge.
    EXPECT_EQ(darkPixels(shown.full, 60, 380, 799, 599), 0);
    // Nowhere else.
    EXPECT_EQ(darkPixels(shown.full, 0, 100, 190, 355), 0);
    EXPECT_EQ(darkPixels(shown.full, 300, 0, 799, 355), 0);
    // The page's picture is the canvas fitted, texts included: a quarter of it.
    EXPECT_EQ(shown.fitted.size(), QSize(200, 150));
    // Canvas positions divided by four: the level text at (50, 40) lands near (12, 10) and the
    // type at (60, 360) near (15, 90); nonWhitePixels is used because scaling greys the strokes.
    EXPECT_GT(nonWhitePixels(shown.fitted, 12, 10, 30, 16), 5);
    EXPECT_GT(nonWhitePixels(shown.fitted, 15, 90, 38, 95), 5);
}

TEST_F(ViewerPictures, EmfDrawingIsDrawnWithItsTexts)
{
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    const QByteArray emf = fs::samplegen::sampleEmf(400, 300);
    // Offline (no base address): the small local copy is used as it is.
    writeFile(folders_.DrawingFolder + q("MB_E.emf"), emf);
    TDrawDatas data;
    data.DrawingID = q("MB_E");
    // A bare file name, looked up in the drawing folder.
    data.Picture = q("MB_E.emf");
    data.List.push_back(TDrawItem{q("TEXT"), 0, 12, 120, 200});
    TViewerDrawings offline(folders_, QString());
    const TDrawingPicture shown = offline.LoadDrawingPicture(QSize(200, 150), QString(), data);
    ASSERT_EQ(shown.status, kDrawingShown);
    // Drawn at about 400 × 300 and fitted into the 800 × 600 canvas: twice the metafile's size.
    EXPECT_NEAR(shown.full.width(), 800, 8);
    EXPECT_NEAR(shown.full.height(), 600, 8);
    // The rectangle's top edge at y = 10 and the vertical centre line at x = 200 (EMF coordinates).
    EXPECT_GT(darkPixels(shown.full, 300, 16, 340, 24), 5);
    EXPECT_GT(darkPixels(shown.full, 396, 60, 404, 120), 5);
    // The text on it, at its canvas position.
    EXPECT_GT(darkPixels(shown.full, 120, 200, 160, 220), 10);
}

TEST_F(ViewerPictures, WmfDrawingGivesTheNoteAndItsFile)
{
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    // A placeable WMF header (key 0x9AC6CDD7) followed by a bare header: type 1, 9 words, version 3;
    // no records after it, so it cannot be drawn.
    QByteArray wmf = QByteArray::fromHex("d7cdc69a0000000000001027e8030000000000000000");
    wmf += QByteArray::fromHex("010009000003000000000000000000000000");
    wmf.append(QByteArray(6000, '\0'));
    const QString local = folders_.DrawingFolder + q("MB_W.wmf");
    writeFile(local, wmf);
    // Offline (no base address): nothing can replace the local copy, which stays as it is.
    TViewerDrawings offline(folders_, QString());
    const TDrawingPicture shown = offline.LoadDrawingPicture(QSize(200, 150), q("MB_W.wmf"), TDrawDatas());
    // It cannot be drawn, so besides the status the viewer returns a note and the local file's
    // path.
    EXPECT_EQ(shown.status, kDrawingNotAPicture);
    EXPECT_TRUE(shown.full.isNull());
    EXPECT_EQ(shown.note, q("Zeichnung im Format WMF kann nicht angezeigt werden"));
    EXPECT_EQ(shown.localFile, local);
}

TEST_F(ViewerPictures, ShowDrawingNeedsVariantAndFanEntry)
{
    ASSERT_TRUE(QDir().mkpath(folders_.DrawingFolder));
    writeFile(folders_.DrawingFolder + q("large.png"), whitePng(40, 30, 6000));
    // Built without a parent variant list.
    TVariante variant(static_cast<TVarianten*>(nullptr));
    variant.DrawingPath = folders_.DrawingFolder;
    variant.DrawingFile = q("large.png");
    TCatListItem series(nullptr);
    TFanListItem fan(&series);
    // Either argument missing gives kDrawingNoFile.
    EXPECT_EQ(viewer().ShowDrawing(&variant, nullptr, QSize(200, 150)).status, kDrawingNoFile);
    EXPECT_EQ(viewer().ShowDrawing(nullptr, &fan, QSize(200, 150)).status, kDrawingNoFile);
    const TDrawingPicture shown = viewer().ShowDrawing(&variant, &fan, QSize(200, 150));
    EXPECT_EQ(shown.status, kDrawingShown);
    // 6000 bytes is above the stale size, so the local 40 × 30 copy is shown instead of the
    // server's 400 × 300 large.png.
    EXPECT_EQ(shown.full.size(), QSize(40, 30));
}

// ---- wiring diagram, mounting scheme, category pictures ----------------------------------------

TEST_F(ViewerPictures, WiringDiagramIsFetchedAndFitted)
{
    TVariante variant(static_cast<TVarianten*>(nullptr));
    TCatListItem series(nullptr);
    TFanListItem fan(&series);
    EXPECT_FALSE(viewer().ShowWiringDiagram(&variant, &fan, QSize(300, 200)).shown); // no SchaltBild
    EXPECT_EQ(hits("/WD/SB-1.png"), 0);
    variant.SchaltBild = q("SB-1.png");
    // A SchaltBild without a fan entry is refused as well.
    EXPECT_FALSE(viewer().ShowWiringDiagram(&variant, nullptr, QSize(300, 200)).shown);
    const TWiringPicture shown = viewer().ShowWiringDiagram(&variant, &fan, QSize(300, 200));
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(hits("/WD/SB-1.png"), 1);
    // 400 × 300 (+1 spare) into 300 × 200: 200 high, Round(200 · 401 / 301) = 266 wide.
    EXPECT_EQ(shown.fitted.size(), QSize(266, 200));
    EXPECT_EQ(readFile(folders_.WiringFolder + q("SB-1.png")), goodDrawing());
    // A traversal name is refused for wiring diagrams as for drawings.
    variant.SchaltBild = q("../SB-1.png");
    EXPECT_FALSE(viewer().ShowWiringDiagram(&variant, &fan, QSize(300, 200)).shown);
}

TEST_F(ViewerPictures, MountingSchemeReplacesOlderVersionsOnceTheNewOneIsInPlace)
{
    ASSERT_TRUE(QDir().mkpath(folders_.CSFolder));
    writeFile(folders_.CSFolder + q("DE_X_Vers1.png"), "old 1");
    writeFile(folders_.CSFolder + q("DE_X_Vers2.png"), "old 2");
    writeFile(folders_.CSFolder + q("DE_X_Vers2.pdf"), "other file");
    // LNG_ becomes DE_, so DE_X_Vers3.png is fetched from CS_Files; once it is in place the PNG
    // versions 1 and 2 are deleted, while Vers2.pdf, having another extension, stays.
    const TMountingPicture shown = viewer().ShowMountingScheme(q("LNG_X_Vers3.png"), 200);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(hits("/CS_Files/DE_X_Vers3.png"), 1);
    // 400 × 300 to a width of 200: Round(200 / 400 · 300) = 150 high.
    EXPECT_EQ(shown.controlHeight, 150);
    EXPECT_EQ(shown.picture.size(), QSize(200, 150));
    EXPECT_EQ(entries(folders_.CSFolder), (QStringList{q("DE_X_Vers2.pdf"), q("DE_X_Vers3.png")}));

    // Shown again: the local copy is used whatever its size.
    EXPECT_TRUE(viewer().ShowMountingScheme(q("LNG_X_Vers3.png"), 200).visible);
    // Still one request: the second showing made none.
    EXPECT_EQ(hits("/CS_Files/DE_X_Vers3.png"), 1);
}

TEST_F(ViewerPictures, FailedMountingSchemeKeepsOlderVersionsAndHidesTheBox)
{
    ASSERT_TRUE(QDir().mkpath(folders_.CSFolder));
    writeFile(folders_.CSFolder + q("DE_Y_Vers1.png"), "old 1");
    ASSERT_TRUE(QDir().mkpath(folders_.CSFolder + q("DE_Y_Vers2.png"))); // a folder is never deleted
    const TMountingPicture shown = viewer().ShowMountingScheme(q("LNG_Y_Vers3.png"), 200);
    // The 404 hides the box and deletes nothing: Vers1 and the folder named Vers2 both remain.
    EXPECT_FALSE(shown.visible);
    EXPECT_EQ(hits("/CS_Files/DE_Y_Vers3.png"), 1);
    EXPECT_EQ(entries(folders_.CSFolder), (QStringList{q("DE_Y_Vers1.png"), q("DE_Y_Vers2.png")}));
    EXPECT_FALSE(viewer().ShowMountingScheme(QString(), 200).visible);
    // LNG_../x.png becomes DE_../x.png, which is not a plain name, so it is refused.
    EXPECT_FALSE(viewer().ShowMountingScheme(q("LNG_../x.png"), 200).visible);
}

// Tiles are read from TilePicFolder and print pictures from PrintPicFolder; the colours tell which
// file a result came from.
TEST_F(ViewerPictures, CategoryPicturesFallBackToSeriesPictureAndTile)
{
    ASSERT_TRUE(QDir().mkpath(folders_.TilePicFolder));
    ASSERT_TRUE(QDir().mkpath(folders_.PrintPicFolder));
    QImage tile(80, 80, QImage::Format_RGB32);
    tile.fill(Qt::red);
    QImage print(300, 300, QImage::Format_RGB32);
    print.fill(Qt::blue);
    writeFile(folders_.TilePicFolder + q("series.png"), pngOf(tile));
    writeFile(folders_.TilePicFolder + q("variant.png"), pngOf(tile));
    writeFile(folders_.PrintPicFolder + q("variant.png"), pngOf(print));
    TCatListItem series(nullptr);
    series.FPicFile = q("series.png");
    TFanListItem fan(&series);

    // Both pictures exist under the variant's name, so each is loaded at its own size.
    const TCategoryPictures own = viewer().ShowCategoryPictures(q("variant.png"), &fan);
    EXPECT_TRUE(own.tileLoaded);
    EXPECT_EQ(own.tile.size(), QSize(80, 80));
    EXPECT_EQ(own.print.size(), QSize(300, 300));

    // Empty name: the series picture; its print picture is missing, so the tile is copied.
    const TCategoryPictures fallback = viewer().ShowCategoryPictures(QString(), &fan);
    EXPECT_TRUE(fallback.tileLoaded);
    EXPECT_EQ(fallback.print.size(), QSize(80, 80));
    EXPECT_EQ(QColor(fallback.print.pixel(10, 10)), QColor(Qt::red));

    // Nothing found: the quick info keeps its picture and the data sheet copies it.
    QImage shownTile(80, 60, QImage::Format_RGB32);
    shownTile.fill(Qt::green);
    // A traversal name loads nothing; the given shownTile stays the tile and the print picture
    // copies it at 80 × 60.
    const TCategoryPictures none = viewer().ShowCategoryPictures(q("../variant.png"), &fan, shownTile);
    EXPECT_FALSE(none.tileLoaded);
    EXPECT_EQ(none.print.size(), QSize(80, 60));
}

// ---- the sample data set's download tree -------------------------------------------------------

/// The distinct non-empty values of one column of the sample catalogue (read with plain SQLite, so
/// without the catalogue engine's collation: no ORDER BY, DISTINCT or LIKE).
QStringList catalogueValues(const QString& file, const char* sql)
{
    QStringList values;
    sqlite3* db = nullptr;
    // Read-only open of the generated catalogue; on any failure the list stays empty and the
    // caller's ASSERT_FALSE checks fail.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                if (const auto* text = sqlite3_column_text(st, 0))
                    values << QString::fromUtf8(reinterpret_cast<const char*>(text));
            sqlite3_finalize(st);
        }
    }
    // Closed even after a failed open, since SQLite may allocate the handle then too; closing a
    // null handle does nothing.
    sqlite3_close(db);
    // NULL columns were skipped above; empty strings go here, and duplicates are dropped keeping
    // the first occurrence, in place of DISTINCT.
    values.removeAll(QString());
    values.removeDuplicates();
    return values;
}

// Generates the sample data, serves its Server tree over HTTP, then shows every picture name the
// catalogue holds through the viewer, so each named file must exist on the server and decode.
TEST(SampleDownloadTree, ServesEveryPictureTheCatalogueNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({dir.path(), 0, 1}, &error)) << error.toStdString();
    const QString tree = dir.path() + q("/Server/");

    // Serve the tree as the maker's download server would.
    LoopbackHttpServer server;
    int emfFiles = 0, staleFiles = 0;
    // Every file becomes a route at its path relative to the tree, so the folder a name belongs to
    // matches the URL the viewer asks for.
    for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        emfFiles += path.endsWith(q(".emf")) ? 1 : 0;
        staleFiles += bytes.size() <= kStalePictureSize ? 1 : 0;
        server.on("/" + QDir(tree).relativeFilePath(path).toStdString(),
                  [body = str(bytes)](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, body); });
    }
    ASSERT_TRUE(server.start());
    // Exactly one metafile and at least one file at or below kStalePictureSize, so both the
    // metafile path and the re-fetch of small copies are exercised.
    EXPECT_EQ(emfFiles, 1);
    EXPECT_GT(staleFiles, 0);

    const QString local = dir.path() + q("/Source/Data/");
    TPictureFolders folders;
    folders.DrawingFolder = local + q("Drawing/");
    folders.WiringFolder = local + q("WD/");
    folders.CSFolder = local + q("CS_Files/");
    const TViewerDrawings viewer(folders, QString::fromStdString(server.url("/")));
    const QString kfx = dir.path() + q("/Source/KFX.mdb");

    // Only names containing .png are kept, as a case-sensitive substring match.
    const QStringList drawings = catalogueValues(kfx, "SELECT DrawingFile FROM Varianten").filter(q(".png"));
    const QStringList dataPictures = catalogueValues(kfx, "SELECT Picture FROM DrawingData");
    const QStringList wiring = catalogueValues(kfx, "SELECT Schaltbild FROM Varianten");
    const QStringList schemes = catalogueValues(kfx, "SELECT Aufbauschema FROM Typdaten");
    ASSERT_FALSE(drawings.isEmpty());
    ASSERT_FALSE(dataPictures.isEmpty());
    ASSERT_FALSE(wiring.isEmpty());
    ASSERT_FALSE(schemes.isEmpty());
    for (QString name : drawings) {
        name.replace(q("PREFIX"), q("LG90")); // the belt drives' data prefix
        EXPECT_TRUE(viewer.LoadDrawingPicture(QSize(300, 200), name, TDrawDatas()).shown()) << name.toStdString();
    }
    // Data drawings go through Picture with one text each, so the canvas drawing is covered too.
    for (const QString& picture : dataPictures) {
        TDrawDatas data;
        data.DrawingID = q("X");
        data.Picture = picture;
        data.List.push_back(TDrawItem{q("Text"), 0, 10, 20, 20});
        EXPECT_TRUE(viewer.LoadDrawingPicture(QSize(300, 200), QString(), data).shown()) << picture.toStdString();
    }
    TVariante variant(static_cast<TVarianten*>(nullptr));
    TCatListItem series(nullptr);
    TFanListItem fan(&series);
    for (const QString& name : wiring) {
        variant.SchaltBild = name;
        EXPECT_TRUE(viewer.ShowWiringDiagram(&variant, &fan, QSize(300, 200)).shown) << name.toStdString();
    }
    for (const QString& name : schemes) {
        // Scheme names must carry the language mark and a version, so the renaming and the
        // clean-up of older versions are reached.
        EXPECT_TRUE(name.startsWith(q("LNG_")) && name.contains(q("_Vers"))) << name.toStdString();
        const TMountingPicture scheme = viewer.ShowMountingScheme(name, 250);
        EXPECT_TRUE(scheme.visible && !scheme.picture.isNull()) << name.toStdString();
    }
}

} // namespace
