// The reader program as the program meets it: the time from asking for a drawing to the drawing
// when the reader must start first, with a desktop session's variables (an input method, a
// platform theme, a session bus) and without; the time stop() takes while the reader prepares;
// and this program's peak memory while a job floods its answer, against the program's limits.
//
//   bench_reader [--runs N]
//
// Each start row starts a reader of its own (KFXReader beside this program) and draws the
// sample's EMF drawing through it; the median, fastest and slowest of N runs (default 5).

#include "common/BenchStats.h"

#include "platform/core/ChildProcess.h"
#include "platform/metafile/Metafile.h"
#include "samplegen/DownloadTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;

namespace {

const std::vector<std::pair<const char*, const char*>> kDesktop = {
    {"QT_IM_MODULE", "ibus"},
    {"QT_QPA_PLATFORMTHEME", "xdgdesktopportal"},
    {"XDG_CURRENT_DESKTOP", "GNOME"},
    {"XMODIFIERS", "@im=ibus"},
};

/// Milliseconds from asking for a drawing to the drawing, with a reader started for it.
double firstDrawing(const QByteArray& emf, std::optional<std::vector<std::string>> environment)
{
    fs::ChildPrograms programs(fs::readerProgramPath(), std::move(environment));
    fs::ChildLimits limits;
    limits.stallTimeout = 60s;
    limits.extraMemoryBytes = qint64(1) << 30;
    limits.maxReplyBytes = qint64(64) << 20;
    QElapsedTimer t;
    t.start();
    const fs::ChildResult r = programs.run(QLatin1String(fs::metafile::detail::kMetafileJob), {QStringLiteral("0"), QStringLiteral("0")}, emf, limits);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.ok() || fs::metafile::detail::pictureFromReply(r.reply).isNull()) {
        std::fprintf(stderr, "no drawing: %s\n", qUtf8Printable(r.error));
        return -1;
    }
    return ms;
}

/// Milliseconds stop() takes 20 ms after the reader's start was asked for (it prepares then).
double stopWhileStarting()
{
    fs::ChildPrograms programs(fs::readerProgramPath());
    programs.prepare();
    std::this_thread::sleep_for(20ms);
    QElapsedTimer t;
    t.start();
    programs.stop();
    return double(t.nsecsElapsed()) / 1e6;
}

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

/// MiB this program's resident memory rose to at its peak while the flood job ran, with the
/// outcome's error text.
double floodPeak(const QString& kind, const fs::ChildLimits& limits, QString* error)
{
    const QString reader = QFileInfo(fs::readerProgramPath()).absolutePath() + QStringLiteral("/flood_reader");
    fs::ChildPrograms programs(reader);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 before = statusKiB("VmRSS:");
    const fs::ChildResult r = programs.run(QStringLiteral("flood"), {kind}, {}, limits);
    *error = r.error;
    return double(statusKiB("VmHWM:") - before) / 1024.0;
}

void printRow(const char* name, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%-58s %9.1f %9.1f %9.1f  %s\n", name, bench::median(values), values.front(), values.back(), unit);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    const QByteArray emf = fs::samplegen::sampleEmf(400, 300);

    std::printf("%-58s %9s %9s %9s\n", "reader", "median", "min", "max");
    std::vector<double> plain, desktop, whole, stops;
    for (int i = 0; i < runs; ++i)
        plain.push_back(firstDrawing(emf, std::nullopt));
    for (const auto& [name, value] : kDesktop)
        qputenv(name, value);
    for (int i = 0; i < runs; ++i)
        desktop.push_back(firstDrawing(emf, std::nullopt));
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e)
        environment.emplace_back(*e);
    for (int i = 0; i < runs; ++i)
        whole.push_back(firstDrawing(emf, environment));
    for (const auto& [name, value] : kDesktop)
        qunsetenv(name);
    for (int i = 0; i < runs; ++i)
        stops.push_back(stopWhileStarting());
    printRow("start to first drawing, plain environment", plain, "ms");
    printRow("start to first drawing, desktop variables set", desktop, "ms");
    printRow("start to first drawing, desktop environment passed whole", whole, "ms");
    printRow("stop() while the reader prepares", stops, "ms");

    QString error;
    fs::ChildLimits reply;
    reply.stallTimeout = 10s;
    reply.totalTimeout = 60s;
    reply.maxReplyBytes = qint64(64) << 20; // as much as a drawing may answer
    const double replyPeak = floodPeak(QStringLiteral("reply"), reply, &error);
    std::printf("%-58s %9.1f  MiB  (%s)\n", "peak memory, job flooding its answer (64 MiB allowed)", replyPeak,
                qUtf8Printable(error));
    fs::ChildLimits marks;
    marks.stallTimeout = 10s;
    marks.totalTimeout = 3s;
    const double marksPeak = floodPeak(QStringLiteral("marks"), marks, &error);
    std::printf("%-58s %9.1f  MiB  (%s)\n", "peak memory, job flooding progress marks (3 s allowed)", marksPeak,
                qUtf8Printable(error));
    const bool drawn = std::all_of(plain.begin(), plain.end(), [](double v) { return v >= 0; })
                       && std::all_of(desktop.begin(), desktop.end(), [](double v) { return v >= 0; })
                       && std::all_of(whole.begin(), whole.end(), [](double v) { return v >= 0; });
    return drawn ? 0 : 1;
}
