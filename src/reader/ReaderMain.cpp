// The reader program KFXReader: reads what comes from outside (metafile drawings, Access files)
// for the program KFX, each file in a process of its own with limits (platform/core/ChildProcess.h).
// It is started by KFX and serves only it.

#include "platform/core/ChildServer.h"
#include "platform/db/AccessImport.h"
#include "platform/metafile/Metafile.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <csignal>

namespace {

/// What every drawing's job would otherwise do anew: the font database read and a font's engine
/// loaded, done once before the jobs are forked.
void prepareDrawing()
{
    QImage scratch(16, 16, QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.drawText(QPointF(1, 12), QStringLiteral("Ag"));
}

} // namespace

int main(int argc, char** argv)
{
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
    if (!fs::childServeRequested(argc, argv))
        return fs::serveChildJobs(argc, argv, jobs);
    // A write past the file-size limit (the font cache's, an import's) fails with an error, as on
    // a full disk, instead of ending the reader.
    std::signal(SIGXFSZ, SIG_IGN);
    // Drawing needs a GUI application for its fonts; the reader never shows a window.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    prepareDrawing();
    return fs::serveChildJobs(argc, argv, jobs);
}
