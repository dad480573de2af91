// The program's start-up on the largest sample catalogue (5,000 fan types), timed step by step:
// from creating the main window to a usable window, offscreen. Each run starts from the
// configuration files of a fresh installation, as a user's start would.
//
// Beside the elapsed time, the processor time of the whole process (every thread) for each phase
// and to the usable window: the work of the start-up itself, which neither a loaded machine's
// waiting nor the splash's minimum display time (the splash is stood in for here and waits for
// nothing) adds to. Goal: under 100 ms to the usable window.
//
//   startup_bench [--catalogue <folder of a generated sample data set>] [--runs N]
//
// Without --catalogue the sample is generated into a temporary folder first (not timed).

#include "FormMain.h"
#include "base/WKFileAccess.h"
#include "common/BenchCatalogue.h"
#include "common/BenchStats.h"
#include "samplegen/SampleGen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The splash's steps mark the ends of the start-up's phases; the elapsed and processor time of
// each is kept.
class StepClock : public TSplashProgress {
public:
    explicit StepClock(QElapsedTimer& t) : timer(t) {}
    void SetSteps(int) override {}
    void Step() override
    {
        marks.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuMarks.push_back(bench::processorMs());
    }
    QElapsedTimer& timer;
    std::vector<double> marks;
    std::vector<double> cpuMarks; // processor time at each mark
};

class NoDialogs : public TAppDialogs {
public:
    void Warning(QWidget*, const QString& t) override { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); }
    void Error(QWidget*, const QString& t) override { std::fprintf(stderr, "error: %s\n", qPrintable(t)); }
    int AskUpdate(QWidget*) override { return 0; }
};

} // namespace

using bench::median;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString folder;
    int runs = 5;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--catalogue") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: startup_bench [--catalogue <sample data folder>] [--runs N]\n");
            return 2;
        }
    }
    bench::SampleCatalogue sample;
    QString error;
    if (!sample.prepare(folder, fs::samplegen::kLargeFanTypeCount, &error)) {
        std::fprintf(stderr, "startup_bench: %s\n", qPrintable(error));
        return 1;
    }
    folder = sample.folder();

    // Phase ends: the splash steps of the start-up in order, when it needs no update. Four steps
    // come at the start of a step of the start-up (defaults, unpacking the data archives,
    // preparing the web update, the data folders, the language objects), the others after one.
    const char* const phases[] = {"window created, program folder checked",
                                  "defaults, update state read",
                                  "archives unpacked, connection settings",
                                  "web update prepared",
                                  "data folders",
                                  "language objects loaded, data version read",
                                  "update check, update folder removed",
                                  "text databases opened",
                                  "fan list loaded",
                                  "category page filled"};
    std::map<std::string, std::vector<double>> times, cpuTimes;
    std::vector<double> totals, shown, cpuShown;
    NoDialogs dialogs;
    const TWKSystemFolderAccess access;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        StepClock clock(timer);
        TFormMainOptions options;
        options.AppFolder = folder + u'/';
        options.Dialogs = &dialogs;
        options.Splash = &clock;
        options.FolderAccess = &access;
        const double cpuStart = bench::processorMs();
        timer.start();
        TFormMain window(options);
        window.FormCreate();
        const double created = double(timer.nsecsElapsed()) / 1e6;
        const double cpuCreated = bench::processorMs();
        window.show();
        QCoreApplication::processEvents();
        const double visible = double(timer.nsecsElapsed()) / 1e6;
        const double cpuVisible = bench::processorMs();
        if (window.StartUpOutcome().End != TStartUpEnd::Completed) {
            std::fprintf(stderr, "startup_bench: the start-up did not complete: %s\n",
                         qPrintable(window.StartUpOutcome().Error));
            return 1;
        }
        if (clock.marks.size() != std::size(phases)) {
            // The phases would be named wrongly: the start-up's steps changed.
            std::fprintf(stderr, "startup_bench: the start-up took %zu splash steps, the phases name %zu\n",
                         clock.marks.size(), std::size(phases));
            return 1;
        }
        double last = 0, cpuLast = cpuStart;
        for (size_t i = 0; i < clock.marks.size(); ++i) {
            times[phases[i]].push_back(clock.marks[i] - last);
            cpuTimes[phases[i]].push_back(clock.cpuMarks[i] - cpuLast);
            last = clock.marks[i];
            cpuLast = clock.cpuMarks[i];
        }
        times["settings read, viewer page, type list, units"].push_back(created - last);
        cpuTimes["settings read, viewer page, type list, units"].push_back(cpuCreated - cpuLast);
        times["window shown"].push_back(visible - created);
        cpuTimes["window shown"].push_back(cpuVisible - cpuCreated);
        totals.push_back(created);
        shown.push_back(visible);
        cpuShown.push_back(cpuVisible - cpuStart);
        window.close();
    }
    std::printf("start-up on %s, %d runs, medians\n", qPrintable(folder), runs);
    std::printf("%-48s %10s %14s\n", "phase", "ms", "processor ms");
    const auto row = [&](const char* p) {
        std::printf("%-48s %10.1f %14.1f\n", p, median(times[p]), median(cpuTimes[p]));
    };
    for (const char* p : phases)
        row(p);
    row("settings read, viewer page, type list, units");
    row("window shown");
    const double total = median(shown);
    std::printf("%-48s %10.1f\n", "start-up complete", median(totals));
    std::printf("%-48s %10.1f   goal under 1500 ms: %s\n", "window shown and usable", total,
                total < 1500.0 ? "meets goal" : "MISSES GOAL");
    const double cpuTotal = median(cpuShown);
    std::printf("%-48s %10.1f   goal under 100 ms: %s\n", "processor time to the usable window", cpuTotal,
                cpuTotal < 100.0 ? "meets goal" : "MISSES GOAL");
    return 0;
}
