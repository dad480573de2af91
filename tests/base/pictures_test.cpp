// The bilinear resampler, the picture loaders and their fitted sizes, and the colour values of the
// catalogue.
#include "base/WKPictures.h"
#include "base/widgets/WKPictureControls.h"
#include "support/ResidentMemory.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

QImage greyImage(int w, int h, std::initializer_list<int> values)
{
    QImage img(w, h, QImage::Format_RGB32);
    auto it = values.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, grey(*it++));
    return img;
}

// Plain floating-point bilinear interpolation with the same sampling geometry (target pixel i at
// source position i · (source width − 1) / target width), neighbours past the edge held to the
// edge: the reference the fixed-point resampler is compared with.
double referenceChannel(const QImage& src, QSize target, int i, int j, int channel)
{
    const double x = i * (src.width() - 1.0) / target.width();
    const double y = j * (src.height() - 1.0) / target.height();
    const int sx = static_cast<int>(std::floor(x));
    const int sy = static_cast<int>(std::floor(y));
    const int sx1 = std::min(sx + 1, src.width() - 1);
    const int sy1 = std::min(sy + 1, src.height() - 1);
    const double fx = x - sx;
    const double fy = y - sy;
    auto c = [&](int px, int py) {
        const QRgb p = src.pixel(px, py);
        return static_cast<double>(channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p));
    };
    return (1 - fx) * (1 - fy) * c(sx, sy) + fx * (1 - fy) * c(sx1, sy) + (1 - fx) * fy * c(sx, sy1) +
           fx * fy * c(sx1, sy1);
}

QString writePng(const QTemporaryDir& dir, const QString& name, const QImage& img)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

QImage filled(int w, int h, QColor c, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    img.fill(c);
    return img;
}

TEST(Resample, TwoByTwoToFourByFourByHand)
{
    // Source 2 × 2 (greys):  0 100 / 200 40. Steps: MulDiv(1, 65536, 4) = 16384 both ways.
    const QImage src = greyImage(2, 2, {0, 100, 200, 40});
    const QImage t = ResampleBitmap(src, QSize(4, 4));
    ASSERT_EQ(t.size(), QSize(4, 4));
    EXPECT_EQ(t.format(), QImage::Format_RGB888);
    EXPECT_EQ(t.pixel(0, 0), grey(0)); // the first source pixel exactly
    // (1, 0): fx = 16384, fy = 0, a = 65536, b = 1; w10 = 16384, w00 = 49152, w11 = 0, w01 = 1:
    // (100 · 16384 + 200 · 1) >> 16 = 1638600 >> 16 = 25.
    EXPECT_EQ(t.pixel(1, 0), grey(25));
    // (3, 3): fx = fy = 49152, a = 16384, b = 49153; w10 = 12288, w00 = 4096,
    // w11 = MulDiv(49152, 49153, 65536) = Round(36864.75) = 36865, w01 = 12288:
    // (100 · 12288 + 200 · 12288 + 40 · 36865) >> 16 = 5161000 >> 16 = 78 (exact value 78.75).
    EXPECT_EQ(t.pixel(3, 3), grey(78));

    // The weights sum to 65537, so a white source stays 255 everywhere.
    const QImage white = ResampleBitmap(filled(2, 2, Qt::white), QSize(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(white.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(Resample, RandomPicturesMatchAFloatingPointReference)
{
    struct Case {
        QSize source, target;
    };
    const Case cases[] = {
        {{7, 5}, {23, 17}}, // enlarged
        {{13, 11}, {5, 4}}, // reduced
        {{3, 3}, {10, 2}},  // enlarged one way, reduced the other
        {{1, 4}, {3, 9}},   // one column only
        {{6, 1}, {4, 3}},   // one row only
    };
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Case& c : cases) {
        QImage src(c.source, QImage::Format_RGB32);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                src.setPixel(x, y, qRgb(byte(rng), byte(rng), byte(rng)));
        const QImage t = ResampleBitmap(src, c.target);
        ASSERT_EQ(t.size(), c.target);
        for (int j = 0; j < c.target.height(); ++j)
            for (int i = 0; i < c.target.width(); ++i)
                for (int ch = 0; ch < 3; ++ch) {
                    const QRgb p = t.pixel(i, j);
                    const int got = ch == 0 ? qRed(p) : ch == 1 ? qGreen(p) : qBlue(p);
                    const long expected = std::lround(referenceChannel(src, c.target, i, j, ch));
                    EXPECT_LE(std::abs(got - expected), 1)
                        << c.source.width() << "x" << c.source.height() << " -> " << i << "," << j << " ch " << ch;
                }
    }
}

TEST(Resample, ExtremeEnlargementStaysInsideTheSourceRow)
{
    // 3 × 1 to 140000 × 1: the step MulDiv(2, 65536, 140000) rounds up from 0.936 to 1, so from
    // target column 131072 on the position is at the last source column, whose right neighbour
    // would lie past the row. Held to the row, those pixels are the last source pixel.
    QImage src(3, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(10, 10, 10));
    src.setPixel(1, 0, qRgb(20, 20, 20));
    src.setPixel(2, 0, qRgb(200, 150, 100));
    const QImage t = ResampleBitmap(src, QSize(140000, 1));
    ASSERT_EQ(t.width(), 140000);
    for (int i : {131072, 135000, 139999})
        EXPECT_EQ(t.pixel(i, 0), qRgb(200, 150, 100)) << i;
}

TEST(Resample, EqualSizeCopiesAndEmptyInputsGiveNothing)
{
    const QImage src = greyImage(2, 1, {17, 230});
    const QImage copy = ResampleBitmap(src, QSize(2, 1));
    EXPECT_EQ(copy.pixel(0, 0), grey(17));
    EXPECT_EQ(copy.pixel(1, 0), grey(230));
    EXPECT_TRUE(ResampleBitmap(QImage(), QSize(3, 3)).isNull());
    EXPECT_TRUE(ResampleBitmap(src, QSize(0, 3)).isNull());
}

TEST(PictureFit, TargetSizes)
{
    struct Row {
        const char* name;
        QSize control, picture, expected;
    };
    const Row rows[] = {
        // 50 / 100 < 200 / 200: 50 high, Round(50 · 201 / 201) = 50 wide.
        {"wide_control", {100, 50}, {200, 200}, {50, 50}},
        // 200 / 100 ≥ 100 / 200: 100 wide, Round(100 · 101 / 201) = Round(50.25) = 50 high.
        {"tall_control", {100, 200}, {200, 100}, {100, 50}},
        // equal aspects take the width branch: Round(100 · 100 / 100) = 100.
        {"same_aspect", {100, 100}, {99, 99}, {100, 100}},
        // 1 · 5 / 2 = 2.5 and 3 · 5 / 2 = 7.5: halves go to the even neighbour.
        {"half_down", {1, 10}, {1, 4}, {1, 2}},
        {"half_up", {3, 30}, {1, 4}, {3, 8}},
        {"no_control_area", {0, 50}, {200, 200}, {}},
        {"no_picture_area", {100, 50}, {0, 200}, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FittedTargetSize(r.control, r.picture), r.expected) << r.name;

    EXPECT_EQ(HeightForWidth(300, {600, 200}), 100);
    EXPECT_EQ(HeightForWidth(301, {2, 1}), 150); // 150.5 to even
    EXPECT_EQ(HeightForWidth(303, {2, 1}), 152); // 151.5 to even
    EXPECT_EQ(HeightForWidth(300, {0, 200}), 0);
}

TEST(PictureLoad, FittedAndToWidthFromRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString square = writePng(dir, QStringLiteral("square.png"), filled(200, 200, QColor(10, 20, 30)));
    const TPictureLoad fitted = LoadPngFitted(square, QSize(100, 50));
    EXPECT_TRUE(fitted.ok());
    EXPECT_EQ(fitted.picture.size(), QSize(50, 50));
    EXPECT_EQ(fitted.picture.pixel(10, 10), qRgb(10, 20, 30));

    const QString wide = writePng(dir, QStringLiteral("wide.png"), filled(600, 200, QColor(200, 0, 0)));
    const TPictureLoad toWidth = LoadPngToWidth(wide, 300);
    EXPECT_TRUE(toWidth.ok());
    EXPECT_EQ(toWidth.controlHeight, 100);
    EXPECT_EQ(toWidth.picture.size(), QSize(300, 100));

    // Through the image controls: the label keeps its size when fitted, gets the new height when
    // filled to its width.
    QLabel fittedLabel;
    fittedLabel.resize(100, 50);
    EXPECT_TRUE(LoadPngFitted(square, &fittedLabel).isEmpty());
    EXPECT_EQ(fittedLabel.size(), QSize(100, 50));
    EXPECT_EQ(fittedLabel.pixmap().size(), QSize(50, 50));
    QLabel widthLabel;
    widthLabel.resize(300, 10);
    EXPECT_TRUE(LoadPngToWidth(wide, &widthLabel).isEmpty());
    EXPECT_EQ(widthLabel.size(), QSize(300, 100));
    EXPECT_EQ(widthLabel.pixmap().size(), QSize(300, 100));

    // Copy from the fitted label (control 100 × 50) into a 40 × 40 control: 40 wide,
    // Round(40 · 51 / 101) = Round(20.2) = 20 high. The picture covers the left half of the source
    // control, the rest is white.
    QLabel copyLabel;
    copyLabel.resize(40, 40);
    CopyImageFitted(&fittedLabel, &copyLabel);
    const QImage copied = copyLabel.pixmap().toImage();
    ASSERT_EQ(copied.size(), QSize(40, 20));
    EXPECT_EQ(copied.pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_EQ(copied.pixel(35, 5), qRgb(255, 255, 255));
    QLabel emptyLabel;
    CopyImageFitted(&emptyLabel, &copyLabel);
    EXPECT_TRUE(copyLabel.pixmap().isNull());
}

TEST(PictureLoad, SpareColumnAndTransparencyAreWhite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A black 2 × 2 PNG fitted into 4 × 4: source 3 × 3 with a white spare column and row,
    // target 4 × 4 (4 · 3 / 3). Pixel (3, 0): x = 3 · 32768, sx = 1, fx = 32768, a = 65536,
    // b = 1; w10 = w00 = 32768, w11 = MulDiv(32768, 1, 65536) = 1, w01 = 0:
    // (255 · 32768 + 255 · 1) >> 16 = 127 — half black, half the white spare column.
    const QString black = writePng(dir, QStringLiteral("black.png"), filled(2, 2, Qt::black));
    const TPictureLoad fitted = LoadPngFitted(black, QSize(4, 4));
    ASSERT_EQ(fitted.picture.size(), QSize(4, 4));
    EXPECT_EQ(fitted.picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(fitted.picture.pixel(3, 0), grey(127));
    EXPECT_EQ(fitted.picture.pixel(0, 3), grey(127));

    // A fully transparent PNG shows as white, not as black.
    const QString clear =
        writePng(dir, QStringLiteral("clear.png"), filled(4, 4, Qt::transparent, QImage::Format_ARGB32));
    const TPictureLoad same = LoadPngToWidth(clear, 4);
    ASSERT_EQ(same.picture.size(), QSize(4, 4));
    EXPECT_EQ(same.picture.pixel(2, 2), qRgb(255, 255, 255));
}

TEST(PictureLoad, MissingFilesAreQuietUnreadableOnesAreErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : {QString(), dir.filePath(QStringLiteral("absent.png"))}) {
        const TPictureLoad load = LoadPngFitted(name, QSize(10, 10));
        EXPECT_TRUE(load.ok()) << qPrintable(name);
        EXPECT_TRUE(load.picture.isNull());
    }

    const QString text = dir.filePath(QStringLiteral("text.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A JPEG under a PNG name is refused as well: only the PNG reader decodes these files.
    const QString jpeg = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(filled(8, 8, Qt::red).save(jpeg, "JPEG"));
    for (const QString& bad : {text, jpeg}) {
        const TPictureLoad load = LoadPngToWidth(bad, 100);
        EXPECT_FALSE(load.ok());
        EXPECT_TRUE(load.error.contains(bad)) << qPrintable(load.error);
        EXPECT_TRUE(load.picture.isNull());
        QLabel label;
        label.setPixmap(QPixmap::fromImage(filled(3, 3, Qt::blue)));
        EXPECT_FALSE(LoadPngFitted(bad, &label).isEmpty());
        EXPECT_TRUE(label.pixmap().isNull()); // cleared first, stays empty
    }
}

TEST(PictureColors, StoredColourValues)
{
    struct Row {
        qint64 value;
        QColor expected;
    };
    const Row rows[] = {
        {0xEAE9E6, QColor(0xE6, 0xE9, 0xEA)}, // $00BBGGRR: red is the low byte
        {0xD9D6D2, QColor(0xD2, 0xD6, 0xD9)},
        {0x7F7F7F, QColor(0x7F, 0x7F, 0x7F)},
        {0x0000FF, QColor(255, 0, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {-16777201, QColor()}, // a system colour ($FF00000F)
        {0x1FFFFFFF, QColor()}, // "none"
    };
    for (const Row& r : rows)
        EXPECT_EQ(ColorFromTColor(r.value), r.expected) << r.value;
}

} // namespace

TEST(Pictures, WhatAPictureFileLacksIsWhite)
{
    // A BMP of 64 x 4 pixels, 24 bits each, its rows red in the order the file stores them (from
    // the bottom up, or from the top down for a BMP whose header gives the height as negative);
    // cut after rows rows.
    const auto bmp = [](int rows, bool topDown) {
        QByteArray pixels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 64; ++x)
                pixels += QByteArray::fromHex("0000ff"); // blue, green, red
        QByteArray header = QByteArray::fromHex("424d") + QByteArray(4, '\0') + QByteArray(4, '\0')
                            + QByteArray::fromHex("36000000");
        header += QByteArray::fromHex("28000000" "40000000") + QByteArray::fromHex(topDown ? "fcffffff" : "04000000")
                  + QByteArray::fromHex("0100" "1800" "00000000");
        header += QByteArray(20, '\0');
        return header + pixels;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        int rows;
        bool topDown;
    } cases[] = {{"whole", 4, false},
                 {"cut after one row", 1, false},
                 {"cut after three rows", 3, false},
                 {"top down, whole", 4, true},
                 {"top down, cut after one row", 1, true},
                 {"top down, cut after three rows", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".bmp"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bmp(c.rows, c.topDown));
        f.close();
        // Memory that held a picture before: what the reader leaves unwritten shows it otherwise.
        for (int i = 0; i < 8; ++i)
            filled(64, 4, Qt::green).bits();
        const QImage picture = ReadRasterPicture(path);
        ASSERT_EQ(picture.size(), QSize(64, 4));
        for (int y = 0; y < 4; ++y) {
            // The file's rows fill the picture from the bottom, or from the top for a top-down BMP.
            const int stored = c.topDown ? y : 3 - y;
            const QRgb expected = stored < c.rows ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
            for (int x : {0, 31, 63})
                EXPECT_EQ(picture.pixel(x, y) | 0xff000000u, expected) << x << ", " << y;
        }
        EXPECT_EQ(ReadRasterPicture(path), picture);
    }
    EXPECT_TRUE(ReadRasterPicture(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

TEST(Pictures, APngWhoseChunkReachesPastTheFileIsNotRead)
{
    // A chunk after the pixels that names 1.7 GB: libpng would take that much before finding
    // the file's end. The whole PNG reads; the damaged one is refused with a reason.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = writePng(dir, QStringLiteral("good.png"), filled(20, 10, Qt::blue));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray png = f.readAll();
    const QByteArray damaged = png.left(png.size() - 12) + QByteArray::fromHex("65000000") + "tEXt" + "abcd" + png.right(12);
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(damaged) == damaged.size());
    out.close();
    EXPECT_EQ(ReadRasterPicture(good).size(), QSize(20, 10));
    EXPECT_TRUE(ReadPng(good).ok());
    const qint64 before = fs::test::residentBytes();
    TPictureLoad read;
    const qint64 peak = fs::test::peakResidentWhile([&] {
        EXPECT_TRUE(ReadRasterPicture(bad).isNull());
        read = ReadPng(bad);
    });
    EXPECT_LT(peak - before, qint64(64) << 20);
    EXPECT_TRUE(read.picture.isNull());
    EXPECT_TRUE(read.error.contains(QStringLiteral("chunk"))) << read.error.toStdString();
}
