#pragma once
// Running the readers of outside input (the metafile converters, the Access import) in a program
// of their own, so that a library that crashes, loops or eats memory on a damaged file costs that
// one result and never the program.
//
// The reader program ("KFXReader", beside the program's executable) is started with exec, never
// as a copy of the running program: a fork of a program with threads keeps, for ever, every lock
// that another of its threads held at that moment (the font database's, the thread pool's, the
// allocator's), and a reader that then waits on one never answers. Started once, the reader
// prepares what every job needs (the graphics and the fonts) on its single thread and then serves
// jobs: each job runs in a fork of that single-threaded reader, which holds no lock and inherits
// nothing but its own input, reply and error channels; the job sets its own address-space and
// processor limits before it reads anything. Both die with the program that started them.
//
// The reader is started with an environment of the program's making: what it needs (the locale,
// the home and XDG folders, the temporary folder, fontconfig's and the sanitizers' settings) and
// the offscreen platform, nothing of a desktop session that makes Qt load an input method, a
// platform theme or further plugins (they leave threads, and a reader with threads cannot serve).
// A reader that cannot serve ends at once with its reason on standard error, which the program
// logs and gives its callers; after a failed start the next one is tried 30 s later at the
// earliest. Starting the reader holds up no one but the callers that need it: they wait for the
// one start, and stop() ends a start under way at once.
//
// A job reads its input on standard input (a file the caller wrote) and answers on its own
// channel: '.' when it starts and then at most every 50 ms while it calls progress, at the end 'O'
// (done) followed by its reply, or 'E' followed by its error text. What a library writes on
// standard output goes nowhere; standard error goes to a pipe whose last line is added to an
// error message. A job may read and answer, nothing else (ChildServer.h); at most jobsAtOnce()
// run at a time, the others wait for their turn before their limits start.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs {

/// The reader program's file name, beside the program's executable.
inline constexpr char kReaderProgramName[] = "KFXReader";

/// Limits of one job.
struct ChildLimits {
    /// The job is killed when it reports no progress for this long.
    std::chrono::milliseconds stallTimeout{15000};
    /// The job is killed when it runs longer than this in all, however much progress it reports;
    /// zero: ten minutes.
    std::chrono::milliseconds totalTimeout{0};
    /// The longest answer the job can rightly give (its reply or its error text), bytes; a job that
    /// sends more is killed and its input refused.
    qint64 maxReplyBytes = 1 << 20;
    /// Address space the job may take beyond what it has when it starts (RLIMIT_AS), bytes; an
    /// allocation past it fails in the job. Zero: no limit.
    qint64 extraMemoryBytes = 0;
    /// Processor time the job may use (RLIMIT_CPU, whole seconds rounded up). Past it the job
    /// refuses its input as needing more than it may take (its verdict), and a second later it is
    /// killed. Zero: the overall limit.
    std::chrono::milliseconds processorTime{0};
};

/// How a job ended.
enum class ChildOutcome {
    Done,        ///< the job answered with its reply
    Refused,     ///< the job itself judged its input (its error text says why), or answered more than it can rightly give
    NotStarted,  ///< no reader or no job process could be made: says nothing about the input
    TimedOut,    ///< killed at its stall or overall limit
    Signalled,   ///< ended by a signal (a crash, the processor limit)
    Ended,       ///< ended without a verdict, or the reader went away
};

struct ChildResult {
    ChildOutcome outcome = ChildOutcome::NotStarted;
    /// The job's reply byte for byte (Done only).
    QByteArray reply;
    /// Why it failed, in English for the log, with the last line the job wrote to standard error.
    QString error;

    bool ok() const { return outcome == ChildOutcome::Done; }
    /// True when the outcome is the job's own verdict on its input (its reply or its refusal),
    /// which the same input would get again; false for a time-out, a signal, a reader that could
    /// not start or went away.
    bool isVerdict() const { return outcome == ChildOutcome::Done || outcome == ChildOutcome::Refused; }
};

/// A reader program started on demand and the jobs it runs. Safe to use from any thread; several
/// jobs run at once, each in a process of its own. run() waits for its job, so not on the window's
/// thread for jobs that may take long.
class ChildPrograms {
public:
    /// program: the reader program's path; environment: the reader's whole environment ("NAME=value"
    /// each), by default one of the program's making (detail::readerEnvironment).
    explicit ChildPrograms(QString program, std::optional<std::vector<std::string>> environment = std::nullopt);
    /// Ends the reader and every job under way.
    ~ChildPrograms();
    ChildPrograms(const ChildPrograms&) = delete;
    ChildPrograms& operator=(const ChildPrograms&) = delete;

    /// Runs job (with its arguments) in a process of its own on input and waits for it within
    /// limits, after its turn (jobsAtOnce()) and the reader's start. A job killed at a limit, a reader
    /// that goes away: killed and reaped before this returns, and the next call starts the reader
    /// anew. A reader that could not start: NotStarted with its reason, at once for 30 s.
    ChildResult run(const QString& job, const QStringList& arguments, const QByteArray& input,
                    const ChildLimits& limits);

    /// Starts the reader in the background when it is not running, so that the first job need not
    /// wait for it to prepare. Returns at once.
    void prepare();

    /// Kills every job under way and the reader, also one that is starting, which is not started
    /// again: later jobs end as NotStarted. For the program's end, so that nothing waits for a job
    /// whose result no one reads; returns at once.
    void stop();

    /// The reader's process, -1 when none runs (for tests).
    qint64 readerProcessId() const;

    class State;

private:
    std::shared_ptr<State> state_;
};

/// The program's reader: kReaderProgramName in the folder of the running executable.
ChildPrograms& readerPrograms();

/// The path readerPrograms() starts.
QString readerProgramPath();

/// How many jobs run at once: as many as this process may use processors, at least two (so that a
/// hung drawing never holds up an import on a single processor).
int jobsAtOnce();

namespace detail {

/// The reader's environment made from from ("NAME=value" each, as environ): the locale, HOME, the
/// XDG folders, TMPDIR, fontconfig's and the sanitizers' variables and the library path, and
/// QT_QPA_PLATFORM=offscreen; nothing else.
std::vector<std::string> readerEnvironment(const char* const* from);

/// Makes readerPrograms() start program from now on (the one before is stopped): for tests of a
/// reader that cannot be started.
void useReaderProgram(const QString& program);

} // namespace detail

} // namespace fs
