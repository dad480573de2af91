// The reader program's machinery: jobs that answer, refuse, crash, loop, hang or eat memory end in
// their verdict or a clear error within their limits; a job gets only its own descriptors and its
// limits; a quick job beside a hung one answers at once; nothing outlives the program or is left
// unreaped. The jobs are those of tests/support/TestReaderMain.cpp.

#include "platform/core/ChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;
using fs::ChildLimits;
using fs::ChildOutcome;
using fs::ChildPrograms;
using fs::ChildResult;

namespace {

QString testReader()
{
    return QFileInfo(fs::readerProgramPath()).absolutePath() + QStringLiteral("/test_reader");
}

ChildLimits limitsOf(std::chrono::milliseconds stall, std::chrono::milliseconds total = 0ms, qint64 memory = 0,
                     std::chrono::milliseconds processor = 0ms)
{
    ChildLimits l;
    l.stallTimeout = stall;
    l.totalTimeout = total;
    l.extraMemoryBytes = memory;
    l.processorTime = processor;
    return l;
}

/// The state letter of a process ('Z' for a zombie), or 0 when it does not exist.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

bool gone(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

/// Waits until every process of pids is gone, at most limit; true when they are.
bool goneWithin(const QList<qint64>& pids, std::chrono::milliseconds limit)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (std::all_of(pids.begin(), pids.end(), gone))
            return true;
        if (t.elapsed() > limit.count())
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

/// The children of this process that are zombies (ended, never reaped).
QStringList zombieChildren()
{
    QStringList zombies;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' '))
            if (!pid.trimmed().isEmpty() && processState(pid.trimmed().toLongLong()) == 'Z')
                zombies << QString::fromLatin1(pid.trimmed());
    }
    return zombies;
}

/// The two numbers a hung job writes to its file: its own process and its reader's.
QList<qint64> hungJobProcesses(const QString& file, std::chrono::milliseconds limit)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limit.count()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray line = f.readAll();
            if (line.endsWith('\n')) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                if (parts.size() == 2)
                    return {parts[0].toLongLong(), parts[1].toLongLong()};
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

} // namespace

TEST(ChildPrograms, JobsEndInTheirVerdictOrAClearErrorWithinTheirLimits)
{
    ChildPrograms programs(testReader());
    QByteArray large(3 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 % 251);
    const struct {
        const char* name;
        const char* job;
        QStringList arguments;
        QByteArray input;
        ChildLimits limits;
        ChildOutcome outcome;
        const char* says;   // part of the error, or the reply when done
    } cases[] = {
        {"answers 3 MB byte for byte", "echo", {}, large, limitsOf(10s), ChildOutcome::Done, nullptr},
        {"refuses its input", "refuse", {QStringLiteral("table \"Typ\": the file is damaged")}, {}, limitsOf(10s),
         ChildOutcome::Refused, "table \"Typ\": the file is damaged"},
        {"is killed, with its last words", "crash", {QStringLiteral("offset 7585302654976 is beyond EOF"), QStringLiteral("9")},
         {}, limitsOf(10s), ChildOutcome::Signalled,
         "stopped on signal 9; the file is probably damaged (reader's last message: offset 7585302654976 is beyond EOF)"},
        {"crashes", "crash", {QStringLiteral("segmentation"), QString::number(SIGSEGV)}, {}, limitsOf(10s),
         ChildOutcome::Signalled, "stopped on signal 11"},
        {"loops printing warnings", "loop", {}, {}, limitsOf(600ms), ChildOutcome::TimedOut,
         "stopped making progress for 0.6 s"},
        {"slow but progressing", "slow", {QStringLiteral("12")}, {}, limitsOf(600ms), ChildOutcome::Done, "done"},
        {"hangs past its overall limit", "hang", {}, {}, limitsOf(30s, 1500ms), ChildOutcome::TimedOut,
         "took longer than 1.5 s"},
        {"asks for 1 GiB beyond its 256 MiB", "eat", {QStringLiteral("1024")}, {}, limitsOf(30s, 0ms, qint64(256) << 20),
         ChildOutcome::Refused, "ran out of memory"},
        {"spins past its processor limit", "spin", {}, {}, limitsOf(60s, 0ms, 0, 1s), ChildOutcome::Refused,
         "needed more than 1 s of processor time"},
        {"prints on standard output", "print", {}, {}, limitsOf(10s), ChildOutcome::Done, "clean"},
        {"is unknown", "nonesuch", {}, {}, limitsOf(10s), ChildOutcome::Refused, "knows no job \"nonesuch\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const ChildResult r = programs.run(QString::fromLatin1(c.job), c.arguments, c.input, c.limits);
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        if (c.outcome == ChildOutcome::Done)
            EXPECT_EQ(r.reply, c.says ? QByteArray(c.says) : c.input);
        else
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
        // The processor limit counts processor time, which a loaded machine hands out slowly.
        EXPECT_LT(timer.elapsed(), 20000);
    }
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, AJobHasOnlyItsOwnDescriptorsAndItsLimits)
{
    ChildPrograms programs(testReader());
    QTemporaryDir dir;
    // Another job under way holds descriptors of its own in this process and in the reader.
    auto hung = std::async(std::launch::async, [&] {
        return programs.run(QStringLiteral("hang"), {dir.filePath(QStringLiteral("hung"))}, {}, limitsOf(20s, 3s));
    });
    ASSERT_EQ(hungJobProcesses(dir.filePath(QStringLiteral("hung")), 20s).size(), 2);
    const ChildResult fds = programs.run(QStringLiteral("descriptors"), {}, QByteArray("input"), limitsOf(10s));
    ASSERT_TRUE(fds.ok()) << fds.error.toStdString();
    // Its input, /dev/null for what libraries print, its error pipe, and its answer's channel.
    EXPECT_EQ(fds.reply, QByteArray("0 1 2 3"));

    const ChildResult limits = programs.run(QStringLiteral("limits"), {}, {}, limitsOf(10s, 0ms, qint64(256) << 20, 2500ms));
    ASSERT_TRUE(limits.ok()) << limits.error.toStdString();
    const QList<QByteArray> values = limits.reply.split(' ');
    ASSERT_EQ(values.size(), 2);
    EXPECT_NE(values[0].toULongLong(), qulonglong(RLIM_INFINITY));
    EXPECT_EQ(values[1], QByteArray("3")) << "2.5 s of processor time, whole seconds rounded up";
    EXPECT_EQ(hung.get().outcome, ChildOutcome::TimedOut);
}

TEST(ChildPrograms, AQuickJobBesideAHungOneAnswersAtOnce)
{
    ChildPrograms programs(testReader());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hung"));
    QElapsedTimer hungFor;
    hungFor.start();
    auto hung = std::async(std::launch::async,
                           [&] { return programs.run(QStringLiteral("hang"), {file}, {}, limitsOf(60s, 6s)); });
    const QList<qint64> hungJob = hungJobProcesses(file, 20s);
    ASSERT_EQ(hungJob.size(), 2);
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer quick;
        quick.start();
        const ChildResult r = programs.run(QStringLiteral("echo"), {}, QByteArray("quick"), limitsOf(10s));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.reply, QByteArray("quick"));
        // It waits for nothing of the hung job, which holds on for seconds more.
        EXPECT_LT(quick.elapsed(), 2000);
    }
    EXPECT_LT(hungFor.elapsed(), 5000) << "the quick jobs waited for the hung one";
    const ChildResult r = hung.get();
    EXPECT_EQ(r.outcome, ChildOutcome::TimedOut) << r.error.toStdString();
    // Killed at its limit and reaped by its reader, which runs on.
    EXPECT_TRUE(goneWithin({hungJob[0]}, 1s));
    EXPECT_NE(processState(hungJob[1]), 0);
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, NothingOutlivesTheProgramKilled)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hung"));
    QProcess program;
    program.start(testReader(), {QStringLiteral("program"), file});
    ASSERT_TRUE(program.waitForStarted(20000));
    const QList<qint64> hungJob = hungJobProcesses(file, 30s);
    ASSERT_EQ(hungJob.size(), 2) << "the program's reader did not run its job";
    ::kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));
    // Its reader and the reader's job, both.
    EXPECT_TRUE(goneWithin(hungJob, 1s)) << "job " << processState(hungJob[0]) << ", reader " << processState(hungJob[1]);
}

TEST(ChildPrograms, AReaderThatCannotStartOrWentAwayIsNamedAndStartedAnew)
{
    {
        ChildPrograms missing(QStringLiteral("/nonexistent/folder/KFXReader"));
        const ChildResult r = missing.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s));
        EXPECT_EQ(r.outcome, ChildOutcome::NotStarted);
        EXPECT_FALSE(r.isVerdict());
        EXPECT_TRUE(r.error.contains(QLatin1String("/nonexistent/folder/KFXReader"))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String("No such file"))) << r.error.toStdString();
    }
    {
        // A program that ends at once instead of serving.
        ChildPrograms notAReader(QStringLiteral("/bin/true"));
        const ChildResult r = notAReader.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s));
        EXPECT_EQ(r.outcome, ChildOutcome::NotStarted);
        EXPECT_TRUE(r.error.contains(QLatin1String("ended before it was ready"))) << r.error.toStdString();
    }
    {
        // A reader that has a thread besides its own would hand its jobs that thread's locks.
        qputenv("TEST_READER_LEAVES_A_THREAD", "1");
        ChildPrograms threaded(testReader());
        const ChildResult r = threaded.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s));
        qunsetenv("TEST_READER_LEAVES_A_THREAD");
        EXPECT_EQ(r.outcome, ChildOutcome::NotStarted);
        EXPECT_TRUE(r.error.contains(QLatin1String("ended before it was ready"))) << r.error.toStdString();
    }
    ChildPrograms programs(testReader());
    ASSERT_TRUE(programs.run(QStringLiteral("echo"), {}, QByteArray("1"), limitsOf(10s)).ok());
    const qint64 first = programs.readerProcessId();
    ASSERT_GT(first, 0);
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(goneWithin({first}, 5s));
    const ChildResult again = programs.run(QStringLiteral("echo"), {}, QByteArray("2"), limitsOf(10s));
    EXPECT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.reply, QByteArray("2"));
    EXPECT_NE(programs.readerProcessId(), first);
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, StopEndsTheJobsUnderWayAndStartsNoMore)
{
    ChildPrograms programs(testReader());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hung"));
    auto hung = std::async(std::launch::async,
                           [&] { return programs.run(QStringLiteral("hang"), {file}, {}, limitsOf(120s)); });
    const QList<qint64> hungJob = hungJobProcesses(file, 20s);
    ASSERT_EQ(hungJob.size(), 2);
    QElapsedTimer stopping;
    stopping.start();
    programs.stop();
    ASSERT_EQ(hung.wait_for(10s), std::future_status::ready) << "the job under way was waited for";
    EXPECT_LT(stopping.elapsed(), 5000);
    const ChildResult r = hung.get();
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.isVerdict()) << r.error.toStdString();
    EXPECT_TRUE(goneWithin(hungJob, 1s));
    EXPECT_EQ(programs.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s)).outcome, ChildOutcome::NotStarted);
    EXPECT_EQ(zombieChildren(), QStringList());
}
