// The reader program's machinery: jobs that answer, refuse, crash, loop, hang or eat memory end in
// their verdict or a clear error within their limits; a job gets only its own descriptors and its
// limits; a quick job beside a hung one answers at once; nothing outlives the program or is left
// unreaped. The jobs are those of tests/support/TestReaderMain.cpp.

#include "platform/core/ChildProcess.h"
#include "platform/core/ChildWire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <limits>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so posix_spawn in HandStartedReader can hand this process's own environment to the
// reader it starts.
extern char** environ;

using namespace std::chrono_literals;
using fs::ChildLimits;
using fs::ChildOutcome;
using fs::ChildPrograms;
using fs::ChildResult;

namespace {

// Only the folder of readerProgramPath() is used: the test reader is expected beside the real
// reader, under the file name test_reader.
QString testReader()
{
    return QFileInfo(fs::readerProgramPath()).absolutePath() + QStringLiteral("/test_reader");
}

// Fields other than these four keep ChildLimits' defaults. Cases that need maxReplyBytes set it on
// the returned value afterwards, as the lambdas in the case tables do.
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
    // The stat line reads "pid (name) S ...", and the name may itself hold spaces or ')'. So the
    // state is taken two characters past the last ')': in "42 (test_reader) S 1", that is the 'S'.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // A process with no /proc entry, or a line too short to reach the state, gives 0.
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

bool gone(qint64 pid)
{
    const char state = processState(pid);
    // An ended but unreaped process ('Z') or a dying one ('X') already counts as gone here.
    // reapedWithin is the stricter wait that also needs the reaping.
    return state == 0 || state == 'Z' || state == 'X';
}

/// Waits until every process of pids is gone, at most limit; true when they are.
bool goneWithin(const QList<qint64>& pids, std::chrono::milliseconds limit)
{
    // Polls every 10 ms. The check comes before the time test, so a set that is already gone gives
    // true even with a zero limit, and an empty list gives true at once.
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
    // Each thread of this process has its own children list. Readers may be started from
    // std::async threads, so every task is read, not only the main one. A task whose list cannot
    // be opened is skipped.
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // The list is pids separated by blanks, with a trailing blank or newline, so each entry is
        // trimmed and empty ones are skipped.
        for (const QByteArray& pid : children.readAll().split(' '))
            if (!pid.trimmed().isEmpty() && processState(pid.trimmed().toLongLong()) == 'Z')
                zombies << QString::fromLatin1(pid.trimmed());
    }
    return zombies;
}

/// The two numbers a hung job writes to its file: its own process and its reader's.
QList<qint64> hungJobProcesses(const QString& file, std::chrono::milliseconds limit)
{
    // Polls until the file holds a whole line, ended by '\n', of exactly two numbers, so a
    // half-written line is waited out. On timeout the list is empty, and callers assert a size of
    // 2.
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

/// A link to the test reader named "test_reader-<behaviour>" in dir, which makes it misbehave so
/// (tests/support/TestReaderMain.cpp).
QString linkedReader(const QTemporaryDir& dir, const QString& behaviour)
{
    // The behaviour travels only in the link's name. The binary is the same test_reader, and the
    // link lives and dies with dir.
    const QString link = dir.filePath(QStringLiteral("test_reader-") + behaviour);
    QFile::link(testReader(), link);
    return link;
}

/// The process numbers of the readers started from link, in their order.
QList<qint64> startsOf(const QString& link)
{
    // Reads the file named after the link with ".starts" appended, one pid per line, in the order
    // written. A missing file or blank lines give no entries.
    QList<qint64> pids;
    QFile f(link + QStringLiteral(".starts"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
    return pids;
}

/// Waits until link has been started count times, at most limit.
QList<qint64> startsWithin(const QString& link, qsizetype count, std::chrono::milliseconds limit)
{
    // Returns whatever was read when the limit passed, possibly fewer than count, so callers check
    // the size themselves.
    QElapsedTimer t;
    t.start();
    QList<qint64> pids = startsOf(link);
    while (pids.size() < count && t.elapsed() < limit.count()) {
        std::this_thread::sleep_for(10ms);
        pids = startsOf(link);
    }
    return pids;
}

/// Waits until the process is gone and reaped (no zombie left), at most limit.
bool reapedWithin(qint64 pid, std::chrono::milliseconds limit)
{
    // Unlike gone(), this waits until the /proc entry has vanished entirely. A zombie still has a
    // state letter, and the entry only goes once its parent has waited for it.
    QElapsedTimer t;
    t.start();
    while (processState(pid) != 0) {
        if (t.elapsed() > limit.count())
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

/// Sets environment variables for the life of a test, and puts back what was there before.
class EnvironmentSet {
public:
    // For each name, records first whether it was set and its old value, then overwrites it. The
    // destructor walks the same list.
    explicit EnvironmentSet(const QList<std::pair<const char*, QByteArray>>& values)
    {
        for (const auto& [name, value] : values) {
            before_.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, value);
        }
    }
    ~EnvironmentSet()
    {
        // A name that was unset before is unset again, not set to an empty value.
        for (const auto& [name, value] : before_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    // std::nullopt marks a variable that was not set before the test.
    QList<std::pair<const char*, std::optional<QByteArray>>> before_;
};

/// The desktop session's variables that made the reader load plugins with threads of their own.
const QList<std::pair<const char*, QByteArray>> kDesktopSession = {
    {"QT_IM_MODULE", "ibus"},
    {"QT_QPA_PLATFORMTHEME", "xdgdesktopportal"},
    {"QT_STYLE_OVERRIDE", "fusion"},
    {"QT_ACCESSIBILITY", "1"},
    {"QT_PLUGIN_PATH", "/usr/lib/x86_64-linux-gnu/qt6/plugins"},
    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"},
    {"XDG_CURRENT_DESKTOP", "GNOME"},
    {"XMODIFIERS", "@im=ibus"},
};

} // namespace

// Every case runs in turn on one ChildPrograms, so a case also shows that the reader still serves
// after the previous case's crash, refusal or timeout.
TEST(ChildPrograms, JobsEndInTheirVerdictOrAClearErrorWithinTheirLimits)
{
    ChildPrograms programs(testReader());
    // 3 MiB whose bytes follow i*7 % 251. The period of 251 is not a power of two, so a reply that
    // drops, repeats or zero-fills a block would differ from the input.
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
        {"answers 3 MB byte for byte", "echo", {}, large, [] { auto l = limitsOf(10s); l.maxReplyBytes = 3 << 20; return l; }(),
         ChildOutcome::Done, nullptr},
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
        // Each case is also timed: whatever the outcome, it must end in under 20 s.
        const ChildResult r = programs.run(QString::fromLatin1(c.job), c.arguments, c.input, c.limits);
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        // For a Done case with no text, the expected reply is the input itself, as for the 3 MB
        // echo.
        if (c.outcome == ChildOutcome::Done)
            EXPECT_EQ(r.reply, c.says ? QByteArray(c.says) : c.input);
        else
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
        // The processor limit counts processor time, which a loaded machine hands out slowly.
        EXPECT_LT(timer.elapsed(), 20000);
    }
    // After all the cases, including the crashes and kills, no child of this process is left
    // unreaped.
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, AJobHasOnlyItsOwnDescriptorsAndItsLimits)
{
    ChildPrograms programs(testReader());
    QTemporaryDir dir;
    // Another job under way holds descriptors of its own in this process and in the reader.
    auto hung = std::async(std::launch::async, [&] {
        // The hang job writes its own pid and its reader's to the file, then holds on until its 3
        // s overall limit.
        return programs.run(QStringLiteral("hang"), {dir.filePath(QStringLiteral("hung"))}, {}, limitsOf(20s, 3s));
    });
    // The next job only starts once the hung job is truly under way, so its descriptors exist
    // while the descriptors job looks at its own.
    ASSERT_EQ(hungJobProcesses(dir.filePath(QStringLiteral("hung")), 20s).size(), 2);
    const ChildResult fds = programs.run(QStringLiteral("descriptors"), {}, QByteArray("input"), limitsOf(10s));
    ASSERT_TRUE(fds.ok()) << fds.error.toStdString();
    // Its input, /dev/null for what libraries print, its error pipe, and its answer's channel.
    EXPECT_EQ(fds.reply, QByteArray("0 1 2 3"));

    // Asks for 256 MiB extra memory and 2500 ms of processor time. The reply is two numbers: the
    // memory limit the job sees, and its processor limit in seconds.
    const ChildResult limits = programs.run(QStringLiteral("limits"), {}, {}, limitsOf(10s, 0ms, qint64(256) << 20, 2500ms));
    ASSERT_TRUE(limits.ok()) << limits.error.toStdString();
    const QList<QByteArray> values = limits.reply.split(' ');
    ASSERT_EQ(values.size(), 2);
    EXPECT_NE(values[0].toULongLong(), qulonglong(RLIM_INFINITY));
    EXPECT_EQ(values[1], QByteArray("3")) << "2.5 s of processor time, whole seconds rounded up";
    // get() also waits for the hung job, so dir and programs outlive it. It ends by its 3 s
    // overall limit.
    EXPECT_EQ(hung.get().outcome, ChildOutcome::TimedOut);
}

TEST(ChildPrograms, AQuickJobBesideAHungOneAnswersAtOnce)
{
    ChildPrograms programs(testReader());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hung"));
    // Started before the hung job, so the total time of the quick jobs below is measured against
    // the hung job's 6 s overall limit.
    QElapsedTimer hungFor;
    hungFor.start();
    auto hung = std::async(std::launch::async,
                           [&] { return programs.run(QStringLiteral("hang"), {file}, {}, limitsOf(60s, 6s)); });
    // The quick jobs start only after the hung job has reported both pids, so it is surely running
    // beside them.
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
    // Had the echo jobs queued behind the hung one, they would only finish after its 6 s limit.
    // Under 5 s shows they did not.
    EXPECT_LT(hungFor.elapsed(), 5000) << "the quick jobs waited for the hung one";
    const ChildResult r = hung.get();
    EXPECT_EQ(r.outcome, ChildOutcome::TimedOut) << r.error.toStdString();
    // Killed at its limit and reaped by its reader, which runs on.
    EXPECT_TRUE(goneWithin({hungJob[0]}, 1s));
    // The reader, the second pid, still exists after its job was killed.
    EXPECT_NE(processState(hungJob[1]), 0);
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, NothingOutlivesTheProgramKilled)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hung"));
    QProcess program;
    // test_reader run with "program" acts as the program. It starts a reader of its own, which
    // runs a hang job that writes both pids to the file.
    program.start(testReader(), {QStringLiteral("program"), file});
    ASSERT_TRUE(program.waitForStarted(20000));
    // A longer wait than elsewhere, since the program must first start its own reader before the
    // job can write.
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
        // Not starting the reader is not a verdict on the job or its file.
        EXPECT_FALSE(r.isVerdict());
        EXPECT_TRUE(r.error.contains(QLatin1String("/nonexistent/folder/KFXReader"))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String("No such file"))) << r.error.toStdString();
    }
    {
        // A program that ends at once instead of serving.
        ChildPrograms notAReader(QStringLiteral("/bin/true"));
        // /bin/true exits without the ready signal, so the run ends as NotStarted, not as a job
        // outcome.
        const ChildResult r = notAReader.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s));
        EXPECT_EQ(r.outcome, ChildOutcome::NotStarted);
        EXPECT_TRUE(r.error.contains(QLatin1String("ended before it was ready"))) << r.error.toStdString();
    }
    {
        // A reader that has a thread besides its own would hand its jobs that thread's locks: it
        // ends at once and says why, and is not started again for every job.
        QTemporaryDir dir;
        const QString threaded = linkedReader(dir, QStringLiteral("threaded"));
        ChildPrograms programs(threaded);
        QElapsedTimer asked;
        asked.start();
        const ChildResult r = programs.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s));
        // An answer in under 10 s shows the reader's early end was noticed, not waited out.
        EXPECT_LT(asked.elapsed(), 10000) << "it waited for the reader's ready limit";
        EXPECT_EQ(r.outcome, ChildOutcome::NotStarted);
        EXPECT_TRUE(r.error.contains(QLatin1String("ended before it was ready"))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String("has 2 threads after its preparation"))) << r.error.toStdString();
        // The second job gets the same error without a second start: the .starts file below holds
        // one line.
        const ChildResult again = programs.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s));
        EXPECT_EQ(again.outcome, ChildOutcome::NotStarted);
        EXPECT_EQ(again.error, r.error);
        EXPECT_EQ(startsOf(threaded).size(), 1) << "started anew for the second job";
    }
    // A working reader, used for one job and then killed with SIGKILL between jobs.
    ChildPrograms programs(testReader());
    ASSERT_TRUE(programs.run(QStringLiteral("echo"), {}, QByteArray("1"), limitsOf(10s)).ok());
    // The reader's pid stays known after its job has ended, so the kill below hits the reader
    // itself.
    const qint64 first = programs.readerProcessId();
    ASSERT_GT(first, 0);
    ::kill(pid_t(first), SIGKILL);
    // Reaped as it ends, not when the next job comes.
    ASSERT_TRUE(reapedWithin(first, 5s)) << "state " << processState(first);
    // The next job starts a fresh reader; the differing pid shows it is not the killed one.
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
    // Only a 120 s stall limit and no overall limit, so within the test's waits only stop() can
    // end this job.
    auto hung = std::async(std::launch::async,
                           [&] { return programs.run(QStringLiteral("hang"), {file}, {}, limitsOf(120s)); });
    const QList<qint64> hungJob = hungJobProcesses(file, 20s);
    ASSERT_EQ(hungJob.size(), 2);
    QElapsedTimer stopping;
    stopping.start();
    programs.stop();
    // stop() must make the job under way return, not leave it hanging until its own limits.
    ASSERT_EQ(hung.wait_for(10s), std::future_status::ready) << "the job under way was waited for";
    EXPECT_LT(stopping.elapsed(), 5000);
    const ChildResult r = hung.get();
    // The job's end by stop() is neither success nor a verdict on the job.
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.isVerdict()) << r.error.toStdString();
    EXPECT_TRUE(goneWithin(hungJob, 1s));
    // After stop(), a new job does not bring a reader back.
    EXPECT_EQ(programs.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(10s)).outcome, ChildOutcome::NotStarted);
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, TheReaderGetsNothingOfTheDesktopSession)
{
    // The session's variables, plus locale and fontconfig ones, are set in this process for the
    // test. EnvironmentSet puts the old values back when the test ends.
    const EnvironmentSet session(kDesktopSession + QList<std::pair<const char*, QByteArray>>{
        {"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}, {"FONTCONFIG_FILE", "/etc/fonts/fonts.conf"}});
    // The environment job answers with one NAME=value per line.
    const auto linesOf = [](const ChildResult& r) { return QString::fromUtf8(r.reply).split(u'\n', Qt::SkipEmptyParts); };
    // Started as the program starts it: the desktop's variables stay behind, what the reader needs
    // goes along.
    ChildPrograms programs(testReader());
    // With "exec" the reply is taken to list what the reader was started with. Without it, the
    // reply is what the reader still holds while running; the two calls on another compare exactly
    // these.
    const ChildResult started = programs.run(QStringLiteral("environment"), {QStringLiteral("exec")}, {}, limitsOf(10s));
    ASSERT_TRUE(started.ok()) << started.error.toStdString();
    const QStringList given = linesOf(started);
    // None of the session's NAME=value pairs reached the reader.
    for (const auto& [name, value] : kDesktopSession)
        EXPECT_FALSE(given.contains(QString::fromLatin1(name) + u'=' + QString::fromUtf8(value))) << name;
    // The locale, fontconfig and HOME values go along, and QT_QPA_PLATFORM=offscreen is there
    // though this test never sets it.
    for (const char* kept : {"LANG=de_DE.UTF-8", "LC_NUMERIC=de_DE.UTF-8", "FONTCONFIG_FILE=/etc/fonts/fonts.conf",
                             "QT_QPA_PLATFORM=offscreen"})
        EXPECT_TRUE(given.contains(QLatin1String(kept))) << kept;
    if (qEnvironmentVariableIsSet("HOME")) {
        EXPECT_TRUE(given.contains(QStringLiteral("HOME=") + qEnvironmentVariable("HOME")));
    }

    // Started with the whole desktop environment all the same: the reader takes it out itself.
    std::vector<std::string> whole{"HOME=/root", "LANG=de_DE.UTF-8", "QT_QPA_PLATFORM=xcb"};
    // An environment for the reader given in full: HOME, LANG, QT_QPA_PLATFORM=xcb and every
    // session variable.
    for (const auto& [name, value] : kDesktopSession)
        whole.push_back(std::string(name) + '=' + value.toStdString());
    ChildPrograms another(testReader(), whole);
    const ChildResult given2 = another.run(QStringLiteral("environment"), {QStringLiteral("exec")}, {}, limitsOf(10s));
    ASSERT_TRUE(given2.ok()) << given2.error.toStdString();
    // Shows the environment did reach the reader whole at its start, so any filtering seen next is
    // the reader's own.
    EXPECT_TRUE(linesOf(given2).contains(QStringLiteral("QT_IM_MODULE=ibus"))) << "the environment was not passed whole";
    const ChildResult running = another.run(QStringLiteral("environment"), {}, {}, limitsOf(10s));
    ASSERT_TRUE(running.ok()) << running.error.toStdString();
    QStringList left = linesOf(running);
    // removeAll returns how many entries it removed. Exactly one offscreen entry means the given
    // xcb value was replaced, not kept beside it.
    EXPECT_TRUE(left.removeAll(QStringLiteral("QT_QPA_PLATFORM=offscreen")) == 1) << left.join(u' ').toStdString();
    // Only HOME and LANG remain of what was given, in that order; every session variable was taken
    // out.
    EXPECT_EQ(left, (QStringList{QStringLiteral("HOME=/root"), QStringLiteral("LANG=de_DE.UTF-8")}));
}

TEST(ChildPrograms, StartingTheReaderHoldsUpOnlyThoseThatNeedIt)
{
    QTemporaryDir dir;
    {
        // Callers that come while the reader prepares wait for that one start.
        const QString slow = linkedReader(dir, QStringLiteral("prepares-2"));
        // The prepares-2 link makes the reader spend time preparing before it is ready, so the
        // four callers below all arrive during that one start.
        ChildPrograms programs(slow);
        std::vector<std::future<ChildResult>> callers;
        // Each caller sends its own number, so a mixed-up reply would show.
        for (int i = 0; i < 4; ++i)
            callers.push_back(std::async(std::launch::async, [&programs, i] {
                return programs.run(QStringLiteral("echo"), {}, QByteArray::number(i), limitsOf(20s));
            }));
        for (int i = 0; i < 4; ++i) {
            const ChildResult r = callers[std::size_t(i)].get();
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_EQ(r.reply, QByteArray::number(i));
        }
        EXPECT_EQ(startsOf(slow).size(), 1) << "one reader for all";
    }
    {
        // stop() while the reader prepares ends it at once, and the caller waiting for it.
        const QString slower = linkedReader(dir, QStringLiteral("prepares-30"));
        // The prepares-30 link makes the reader prepare far longer than the 3 s in which stop()
        // must return.
        ChildPrograms programs(slower);
        auto waiting = std::async(std::launch::async, [&programs] {
            return programs.run(QStringLiteral("echo"), {}, QByteArray("x"), limitsOf(60s));
        });
        // Waits until the reader has recorded its start, so stop() surely comes while it prepares.
        const QList<qint64> reader = startsWithin(slower, 1, 20s);
        ASSERT_EQ(reader.size(), 1);
        QElapsedTimer stopping;
        stopping.start();
        programs.stop();
        // Before, stop() waited for the start to end: 30 s here.
        EXPECT_LT(stopping.elapsed(), 3000);
        ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
        // The caller waiting on the start ends as NotStarted.
        EXPECT_EQ(waiting.get().outcome, ChildOutcome::NotStarted);
        EXPECT_TRUE(reapedWithin(reader[0], 2s)) << "state " << processState(reader[0]);
        // After stop(), no reader pid is known any more.
        EXPECT_EQ(programs.readerProcessId(), -1);
    }
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, AReaderDiesWithTheProgramAlsoWhileItPrepares)
{
    QTemporaryDir dir;
    const QString slow = linkedReader(dir, QStringLiteral("prepares-30"));
    QProcess program;
    // The program itself is started through the prepares-30 link, so the reader it starts from
    // that link prepares for a long time.
    program.start(slow, {QStringLiteral("program"), dir.filePath(QStringLiteral("hung"))});
    ASSERT_TRUE(program.waitForStarted(20000));
    // The recorded start is the program's reader, still preparing when the program is killed.
    const QList<qint64> reader = startsWithin(slow, 1, 20s);
    ASSERT_EQ(reader.size(), 1) << "the program did not start its reader";
    ::kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));
    // The preparing reader must end with its program within 2 s, not after its 30 s of preparing.
    EXPECT_TRUE(goneWithin({reader[0]}, 2s)) << "reader " << processState(reader[0]);
}

TEST(ChildPrograms, AJobThatAnswersWithoutEndIsStoppedAtItsLimits)
{
    ChildPrograms programs(testReader());
    // The peak of this process's resident memory, counted from here on.
    const auto residentKiB = [](const char* field) {
        // Reads a field of /proc/self/status in KiB: "VmHWM:   123456 kB" gives 123456, and a
        // missing field gives -1.
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
        return qint64(-1);
    };
    const struct {
        const char* name;
        QStringList arguments;
        ChildLimits limits;
        ChildOutcome outcome;
        const char* says;
    } cases[] = {
        {"floods its reply", {QStringLiteral("reply")}, [] { auto l = limitsOf(10s, 60s); l.maxReplyBytes = 1 << 20; return l; }(),
         ChildOutcome::Refused, "answer was longer than the 1048576 bytes it may be"},
        {"floods progress marks", {QStringLiteral("marks")}, limitsOf(10s, 2s, 0, 60s), ChildOutcome::TimedOut,
         "took longer than 2 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
        // Writing "5" resets the peak of resident memory (VmHWM) to what is resident now.
        clear.write("5"); // the peak starts again from what is resident now
        clear.close();
        // The resident memory before the job, against which the peak afterwards is compared.
        const qint64 before = residentKiB("VmRSS:");
        const ChildResult r = programs.run(QStringLiteral("flood"), c.arguments, {}, c.limits);
        const qint64 peak = residentKiB("VmHWM:");
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.says))) << r.error.toStdString();
        ASSERT_GT(before, 0);
        // 100 * 1024 KiB is 100 MiB. A peak within that shows the flood was not gathered in this
        // process's memory.
        EXPECT_LT(peak - before, 100 * 1024) << "KiB more at the peak";
    }
    // Marks every 10 ms hold off the stall limit, never the overall one.
    const ChildResult chatter = programs.run(QStringLiteral("chatter"), {}, {}, limitsOf(1s, 3s, 0, 60s));
    // Marks every 10 ms keep the 1 s stall limit at bay, but the 3 s overall limit still ends the
    // job.
    EXPECT_EQ(chatter.outcome, ChildOutcome::TimedOut);
    EXPECT_TRUE(chatter.error.contains(QLatin1String("took longer than 3 s"))) << chatter.error.toStdString();
    EXPECT_EQ(zombieChildren(), QStringList());
}

TEST(ChildPrograms, AJobCanReadAndAnswerNothingElse)
{
    ChildPrograms programs(testReader());
    // The escape job tries several calls beyond reading its input and writing its answer, and
    // replies with what each attempt got.
    const ChildResult r = programs.run(QStringLiteral("escape"), {}, {}, limitsOf(10s));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QByteArray refused = QByteArray::number(EPERM);
    // Each forbidden call must fail with EPERM. A thread of its own still runs, and the job is in
    // a process group of its own.
    EXPECT_EQ(r.reply, "execve=" + refused + " fork=" + refused + " clone=" + refused + " inet=" + refused
                           + " unix=" + refused + " socketpair=" + refused + " ptrace=" + refused
                           + " thread=ran group=own");
}

TEST(ChildPrograms, NoMoreJobsRunAtOnceThanTheMachineHasProcessors)
{
    ChildPrograms programs(testReader());
    QTemporaryDir dir;
    // At least 2 jobs at once are required, or the limit could not be told from running jobs one
    // at a time.
    const int most = fs::jobsAtOnce();
    ASSERT_GE(most, 2);
    std::vector<std::future<ChildResult>> jobs;
    // Three times as many jobs as may run at once are started together, all with the same folder.
    for (int i = 0; i < 3 * most; ++i)
        jobs.push_back(std::async(std::launch::async, [&] {
            return programs.run(QStringLiteral("together"), {dir.path()}, {}, limitsOf(60s));
        }));
    for (auto& job : jobs) {
        const ChildResult r = job.get();
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // Each reply, read as a number, may not exceed jobsAtOnce().
        EXPECT_LE(r.reply.toInt(), most);
    }
    EXPECT_EQ(zombieChildren(), QStringList());
}

namespace {

/// A reader started by hand, spoken to over its control socket as the program speaks to it.
class HandStartedReader {
public:
    HandStartedReader()
    {
        int pair[2];
        // On failure, control_ and pid_ stay -1 and ready_ false, so ready() reports it.
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        // SEQPACKET keeps message boundaries, so each sendmsg reaches the reader as one message.
        // Both ends are close-on-exec.
        control_ = pair[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy made onto standard input is not close-on-exec, so the reader keeps only that
        // end of the pair.
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        const QByteArray path = QFile::encodeName(testReader());
        // Passed after "serve", this process's pid is the third argument.
        const QByteArray parent = QByteArray::number(qint64(::getpid()));
        char serve[] = "serve";
        char* argv[] = {const_cast<char*>(path.constData()), serve, const_cast<char*>(parent.constData()), nullptr};
        // A failed spawn leaves pid_ at -1, so ready_ stays false below.
        if (::posix_spawn(&pid_, path.constData(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        char ready = 0;
        pollfd p{control_, POLLIN, 0};
        // Ready only when the reader, within 20 s, sends exactly one byte equal to kReady.
        ready_ = pid_ > 0 && ::poll(&p, 1, 20000) == 1 && ::recv(control_, &ready, 1, 0) == 1 && ready == fs::childwire::kReady;
    }
    ~HandStartedReader()
    {
        ::close(control_); // the reader ends with its control socket
        int status = 0;
        // Waiting for the reader reaps it, so no zombie of it is left.
        if (pid_ > 0)
            ::waitpid(pid_, &status, 0);
    }
    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }

    /// Sends message with a job's four descriptors (none when withDescriptors is false); returns
    /// what comes back: the job's answer for a job that ran, "dropped" when the reader dropped the
    /// message (its status channel ended without a word).
    QByteArray send(const QByteArray& message, bool withDescriptors = true)
    {
        // A reply pipe, an error pipe and a stream socket for the job's status messages, all
        // close-on-exec.
        int reply[2], err[2], status[2];
        if (::pipe2(reply, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0
            || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, status) != 0)
            return "no descriptors";
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // The order is the job's: input, reply write end, error write end, status end.
        const int fds[4] = {in, reply[1], err[1], status[1]};
        iovec part{const_cast<char*>(message.constData()), std::size_t(message.size())};
        // CMSG_SPACE sizes the control buffer for the four descriptors. The alignment of cmsghdr
        // is what CMSG_FIRSTHDR and CMSG_DATA expect.
        alignas(cmsghdr) char space[CMSG_SPACE(sizeof fds)] = {};
        msghdr m{};
        m.msg_iov = &part;
        m.msg_iovlen = 1;
        // Without descriptors, only the message bytes are sent, to check that the reader drops
        // such a message.
        if (withDescriptors) {
            m.msg_control = space;
            m.msg_controllen = sizeof space;
            cmsghdr* c = CMSG_FIRSTHDR(&m);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof fds);
            std::memcpy(CMSG_DATA(c), fds, sizeof fds);
        }
        // MSG_NOSIGNAL makes a send to a reader that has gone fail, instead of raising SIGPIPE in
        // the test.
        const bool sent = ::sendmsg(control_, &m, MSG_NOSIGNAL) == ssize_t(message.size());
        // Ours closed: a status channel the reader never got ends at once.
        for (const int fd : fds)
            ::close(fd);
        QByteArray answer;
        if (sent) {
            fs::childwire::StatusMessage first;
            pollfd p{status[0], POLLIN, 0};
            // MSG_WAITALL reads a whole StatusMessage or nothing. A 0 means the status channel
            // closed without a word, which is how a dropped message shows.
            const ssize_t n = ::poll(&p, 1, 20000) == 1 ? ::recv(status[0], &first, sizeof first, MSG_WAITALL) : -1;
            if (n == 0) {
                answer = "dropped";
            } else if (n == ssize_t(sizeof first) && first.kind == fs::childwire::kStarted) {
                char buf[256];
                ssize_t got;
                while ((got = ::read(reply[0], buf, sizeof buf)) > 0)
                    answer.append(buf, got);
            } else {
                // Any other status gives "no status". An unsent message leaves the answer empty.
                answer = "no status";
            }
        }
        ::close(reply[0]);
        ::close(err[0]);
        ::close(status[0]);
        return answer;
    }

private:
    int control_ = -1;
    pid_t pid_ = -1;
    bool ready_ = false;
};

QByteArray request(const QByteArray& text, std::int64_t memory = 0, std::int64_t seconds = 10)
{
    fs::childwire::RequestHeader header;
    // textBytes counts the text that follows the header, so a chopped text no longer matches it.
    header.textBytes = std::uint32_t(text.size());
    header.extraMemoryBytes = memory;
    header.processorSeconds = seconds;
    return QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + text;
}

} // namespace

TEST(ChildReader, MessagesOfAnotherFormAreDroppedAndTheReaderServesOn)
{
    HandStartedReader reader;
    ASSERT_TRUE(reader.ready());
    // The job's name with its ending zero byte, as a well-formed request carries it.
    const QByteArray echo("echo\0", 5);
    const struct {
        const char* name;
        QByteArray message;
        bool withDescriptors;
    } dropped[] = {
        {"empty", {}, true},
        {"empty without descriptors", {}, false},
        {"shorter than its header", QByteArray("KFXR"), true},
        {"without descriptors", request(echo), false},
        {"text of another length", request(echo).chopped(1), true},
        {"no job's name", request(QByteArray("\0", 1)), true},
        {"text without its end", request(QByteArray("echo")), true},
        {"processor time at its largest", request(echo, 0, std::numeric_limits<std::int64_t>::max()), true},
        {"negative processor time", request(echo, 0, -1), true},
        {"memory at its largest", request(echo, std::numeric_limits<std::int64_t>::max()), true},
        {"negative memory", request(echo, -1), true},
    };
    for (const auto& d : dropped) {
        SCOPED_TRACE(d.name);
        // Each malformed message is sent on the same reader in turn.
        const QByteArray answer = reader.send(d.message, d.withDescriptors);
        // Without descriptors there is no status channel to hear of it: only the reader's life tells.
        if (d.withDescriptors) {
            EXPECT_EQ(answer, QByteArray("dropped"));
        }
        // After every malformed message, a well-formed echo request must still get its usual
        // answer, showing the reader served on.
        EXPECT_EQ(reader.send(request(echo)), QByteArray(".O")) << "the reader ended";
    }
    // After all the malformed messages, the reader process still exists.
    EXPECT_NE(processState(reader.pid()), 0);
}
