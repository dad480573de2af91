// The data sheet's pictures of a variant: reading them takes what lies in the download folders and
// never asks the server, a stale copy included; fetching them beforehand brings the missing and
// stale ones, which the next read then finds at their own size.
#include "AppData.h"
#include "SheetPictures.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/DownloadTree.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"

#include "app/CountingServer.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The server's drawing and wiring diagram: 400 × 300 pictures of the sample generator, well above
// the size at which a local copy counts as stale (5000 bytes).
const QByteArray& serverPicture()
{
    static const QByteArray png = fs::samplegen::drawingPicture(q("server"), 400, 300);
    return png;
}

// A 40 × 30 white PNG: a few hundred bytes, so a local copy of it is stale.
QByteArray smallPng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

struct SheetCase {
    const char* name;
    bool localStaleCopies; ///< the folders hold small (stale) copies of both pictures
    bool fetchFirst;       ///< FetchSheetPictures runs before the read
    QSize drawing;         ///< expected size of the read drawing (empty: none)
    QSize wiring;          ///< expected size of the read wiring diagram (empty: none)
    int requestsEach;      ///< requests the server serves for each picture
};

std::ostream& operator<<(std::ostream& os, const SheetCase& c)
{
    return os << c.name;
}

class SheetPictures : public ::testing::TestWithParam<SheetCase> {
protected:
    static void SetUpTestSuite()
    {
        server_ = new apptest::CountingServer;
        const std::string png(serverPicture().constData(), size_t(serverPicture().size()));
        for (const char* p : {"/Drawing/D-1.png", "/WD/SB-1.png"})
            server_->counted(p, [png](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, png); });
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString root = dir_.path() + u'/';
        app_.DownloadFolder = root + q("Data/");
        app_.DrawingFolder = root + q("Data/Drawing/");
        app_.WiringFolder = root + q("Data/WD/");
        app_.TilePicFolder = root + q("pics/80er/");
        app_.PrintPicFolder = root + q("pics/300er/");
        app_.DownloadURL = QString::fromStdString(server_->url("/"));
        variant_.DrawingPath = app_.DrawingFolder;
        variant_.DrawingFile = q("D-1.png");
        variant_.SchaltBild = q("SB-1.png");
        server_->clearHits();
    }

    QTemporaryDir dir_;
    TAppData app_;
    TVariante variant_{static_cast<TVarianten*>(nullptr)};
    TCatListItem series_{nullptr};
    TFanListItem fan_{&series_};
    static apptest::CountingServer* server_;
};

apptest::CountingServer* SheetPictures::server_ = nullptr;

TEST_P(SheetPictures, ReadingNeverDownloadsFetchingFirstBringsThePictures)
{
    const SheetCase& c = GetParam();
    if (c.localStaleCopies) {
        ASSERT_TRUE(QDir().mkpath(app_.DrawingFolder) && QDir().mkpath(app_.WiringFolder));
        fs::test::writeFile(app_.DrawingFolder + q("D-1.png"), smallPng());
        fs::test::writeFile(app_.WiringFolder + q("SB-1.png"), smallPng());
    }
    if (c.fetchFirst)
        FetchSheetPictures(app_, variant_, fan_);
    const TSheetPictures read = ReadSheetPictures(app_, variant_, fan_);

    EXPECT_EQ(read.Drawing.isNull() ? QSize() : read.Drawing.size(), c.drawing);
    EXPECT_EQ(read.Wiring.isNull() ? QSize() : read.Wiring.size(), c.wiring);
    EXPECT_EQ(server_->hits("/Drawing/D-1.png"), c.requestsEach);
    EXPECT_EQ(server_->hits("/WD/SB-1.png"), c.requestsEach);
    // Nothing half-fetched is left beside the pictures.
    const QStringList drawings = QDir(app_.DrawingFolder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LE(drawings.size(), 1) << drawings.join(u", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, SheetPictures,
    ::testing::Values(
        // Nothing local: the read finds nothing and the server is not asked.
        SheetCase{"missing_read_only", false, false, QSize(), QSize(), 0},
        // Stale local copies are read as they lie, again without a request.
        SheetCase{"stale_read_only", true, false, QSize(40, 30), QSize(40, 30), 0},
        // Fetched first: one request each, then the read finds the server's pictures.
        SheetCase{"missing_fetched_first", false, true, QSize(400, 300), QSize(400, 300), 1},
        SheetCase{"stale_fetched_first", true, true, QSize(400, 300), QSize(400, 300), 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
