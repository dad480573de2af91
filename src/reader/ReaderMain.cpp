// The reader program KFXReader: reads what comes from outside (metafile drawings, Access files)
// for the program KFX, each file in a process of its own with limits (platform/core/ChildProcess.h).
// It is started by KFX and serves only it.

#include "platform/core/ChildServer.h"
#include "platform/core/ReaderSanitizerOptions.h"
#include "platform/db/AccessImport.h"
#include "platform/metafile/Metafile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <csignal>

namespace {

/// What every drawing's job would otherwise do anew in its fork, done once here: the font
/// database read and font engines loaded, the picture formats' plugins loaded (the converters
/// write bitmaps as PNG and JPEG), Qt SVG's reader and painter run once.
void prepareDrawing()
{
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::gray);
    QByteArray svg = QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"20\">"
        "<text x=\"1\" y=\"12\" font-family=\"Arial\" font-size=\"10\">Ag</text>"
        "<text x=\"20\" y=\"12\" font-family=\"Times New Roman\" font-size=\"10\">Ag</text>");
    for (const char* format : {"PNG", "JPEG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (buffer.open(QIODevice::WriteOnly) && tile.save(&buffer, format))
            svg += "<image x=\"0\" y=\"0\" width=\"4\" height=\"4\" xlink:href=\"data:image/"
                   + QByteArray(format).toLower() + ";base64," + bytes.toBase64() + "\"/>";
    }
    svg += "</svg>";
    (void)fs::metafile::renderConvertedSvg(svg);
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else: a reader that outlived its program would wait for ever, and what Qt
    // reads from the environment as its application is made must be the reader's own.
    const bool serving = fs::beginChildServer(argc, argv);
    const std::map<std::string, fs::ChildJobFunction> jobs = {
        {fs::metafile::detail::kMetafileJob,
         [](const fs::ChildJob& job, QByteArray* reply) {
             return fs::metafile::detail::metafileJob(job.arguments, job.input, reply);
         }},
        {fs::db::detail::kImportJob,
         [](const fs::ChildJob& job, QByteArray* reply) {
             return fs::db::detail::importJob(job.arguments, job.progress, reply);
         }},
        {fs::db::detail::kTablesJob,
         [](const fs::ChildJob& job, QByteArray* reply) { return fs::db::detail::tablesJob(job.arguments, reply); }},
    };
    if (!serving)
        return fs::serveChildJobs(argc, argv, jobs);
    // A write past the file-size limit (the font cache's, an import's) fails with an error, as on
    // a full disk, instead of ending the reader.
    std::signal(SIGXFSZ, SIG_IGN);
    // Drawing needs a GUI application for its fonts; the reader never shows a window (its platform
    // is offscreen).
    QGuiApplication app(argc, argv);
    prepareDrawing();
    return fs::serveChildJobs(argc, argv, jobs);
}
