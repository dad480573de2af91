// Rich-text speed: reading the largest tender text of the sample data set, with a picture, into a
// document (must stay under 2 ms), and writing a 20-page DOCX document (must stay under 50 ms).
#include "platform/richtext/DocxWriter.h"
#include "platform/richtext/RtfReader.h"
#include "samplegen/SampleGen.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

namespace {

/// Fonts and page layout need a GUI application; the offscreen platform needs no display.
void ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static int argc = 1;
    static char name[] = "bench_platform";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

/// A product picture as the tender texts would carry it: 320 x 240 pixels, PNG, as RTF hex.
QByteArray pictureGroup()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::darkBlue, 3));
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPoint(160, 120), 10 + 9 * i, 8 + 8 * i);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw320\\pich240\\picwgoal4800\\pichgoal3600\n" + png.toHex() + "}";
}

/// The largest German tender text of the small sample data set ("TexteA"), with a picture put in
/// front of its last paragraph. Empty with a message when the sample cannot be made.
QByteArray largestTenderText(QString* error)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !fs::samplegen::generateSampleData({dir.path(), 0, 1}, error))
        return {};
    const QByteArray file = QDir(dir.path()).filePath(QStringLiteral("Source/TxtTender.mdb")).toUtf8();
    sqlite3* db = nullptr;
    QByteArray rtf;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT de FROM TexteA ORDER BY length(de) DESC LIMIT 1", -1, &st, nullptr)
                == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            rtf = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    const qsizetype last = rtf.lastIndexOf("\\pard");
    if (last < 0) {
        *error = QStringLiteral("no tender text in the sample data set");
        return {};
    }
    return rtf.insert(last, pictureGroup() + "\\par\n");
}

void BM_ReadLargestTenderText(benchmark::State& state)
{
    ensureGuiApplication();
    static QString error;
    static const QByteArray rtf = largestTenderText(&error);
    if (rtf.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    fs::richtext::RtfReadInfo info;
    for (auto _ : state) {
        QTextDocument doc;
        if (!fs::richtext::readRtf(rtf, doc, nullptr, &info)) {
            state.SkipWithError("the tender text was refused");
            return;
        }
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["rtf_bytes"] = double(rtf.size());
    state.counters["pictures"] = info.pictures;
}
BENCHMARK(BM_ReadLargestTenderText)->Unit(benchmark::kMillisecond);

/// A tender document of 20 A4 pages: headings, formatted paragraphs, tab lines, tables, pictures.
QByteArray twentyPageRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                     "{\\colortbl;\\red0\\green0\\blue160;\\red200\\green0\\blue0;}\\f0\\fs20\n";
    const QByteArray sentence = "Das Geh\\'e4use besteht aus verzinktem Stahlblech, die Schaufeln sind "
                                "str\\'f6mungsg\\'fcnstig geformt; Laufrad {\\b statisch und dynamisch} gewuchtet "
                                "nach DIN ISO 21940 G\\'fctestufe G 6.3, {\\cf2 \\u8804? 70 \\'b0C} Mediumtemperatur. ";
    const QByteArray picture = pictureGroup();
    for (int section = 1; section <= 20; ++section) {
        rtf += "\\pard\\sb240\\sa120{\\b\\fs28\\cf1 Abschnitt " + QByteArray::number(section) + "}\\par\n";
        for (int p = 0; p < 7; ++p) {
            rtf += "\\pard\\qj\\sa120 ";
            for (int s = 0; s < 4; ++s)
                rtf += sentence;
            rtf += "\\par\n";
        }
        rtf += "\\pard\\tx3000\\tqr\\tx7000 Volumenstrom\\tab qV\\tab 1.250 m\\'b3/h\\line "
               "Druck\\tab \\'c4p\\tab 350 Pa\\par\n";
        for (int row = 0; row < 4; ++row)
            rtf += "\\trowd\\cellx3000\\cellx6000\\cellx9000\\intbl Stufe " + QByteArray::number(row + 1)
                + "\\cell 400 V\\cell {\\i 1.400 min\\super -1}\\cell\\row\n";
        if (section % 5 == 0)
            rtf += "\\pard\\qc " + picture + "\\par\n";
    }
    return rtf + "}";
}

void BM_WriteTwentyPageDocx(benchmark::State& state)
{
    ensureGuiApplication();
    QTextDocument doc;
    if (!fs::richtext::readRtf(twentyPageRtf(), doc)) {
        state.SkipWithError("the document was refused");
        return;
    }
    doc.setPageSize(QSizeF(794, 1123)); // A4 at 96 dpi
    const int pages = doc.pageCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tender.doc"));
    qint64 bytes = 0;
    for (auto _ : state) {
        QString error;
        if (!fs::richtext::writeDocx(doc, path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        bytes = QFileInfo(path).size();
    }
    state.counters["pages"] = pages;
    state.counters["docx_bytes"] = double(bytes);
}
BENCHMARK(BM_WriteTwentyPageDocx)->Unit(benchmark::kMillisecond);

/// The same document built as a package in memory, without the file: the share of the safe write.
void BM_BuildTwentyPageDocxPackage(benchmark::State& state)
{
    ensureGuiApplication();
    QTextDocument doc;
    if (!fs::richtext::readRtf(twentyPageRtf(), doc)) {
        state.SkipWithError("the document was refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fs::richtext::docxPackage(doc).size());
}
BENCHMARK(BM_BuildTwentyPageDocxPackage)->Unit(benchmark::kMillisecond);

} // namespace
