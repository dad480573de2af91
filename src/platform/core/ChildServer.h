#pragma once
// The reader program's side of the jobs (ChildProcess.h): the main loop of a program that serves
// jobs, each in a fork of itself, for the program that started it.

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

namespace fs {

/// What a job gets.
struct ChildJob {
    /// The arguments the caller gave, after the job's name.
    QStringList arguments;
    /// The input the caller gave, whole.
    QByteArray input;
    /// To be called as the job advances; says so to the caller at most every 50 ms.
    std::function<void()> progress;
};

/// A job: true with reply set to its result, or false with reply set to its error text (UTF-8),
/// which is its verdict on its input. What it throws ends it with an error text as well.
using ChildJobFunction = std::function<bool(const ChildJob& job, QByteArray* reply)>;

/// The first call of a reader program's main, before its application or anything else: when argv
/// asks it to serve ("serve <program's process>"), it dies with that program from now on and ends
/// at once (refuseToServe) when the program has gone already. It then takes out of its environment
/// what makes Qt load an input method, a platform theme, a style, accessibility or further plugins
/// (each of which leaves threads behind, and a reader with threads cannot serve), and names the
/// offscreen platform, so that the reader behaves the same however it was started. Returns
/// childServeRequested(argc, argv): false leaves everything as it was.
bool beginChildServer(int argc, char** argv);

/// Runs a reader program: called by its main with its arguments ("serve <parent process>", as
/// ChildPrograms starts it) once it has prepared what its jobs share, on its only thread. Never
/// returns when it serves: the program ends when its parent ends or closes the control socket, and
/// with it every job under way. Each job runs in a fork of this program in a process group of its
/// own, which closes every descriptor but its own, dies with this program, sets its memory and
/// processor limits, shuts itself in (no new rights; no programs, processes, sockets or tracing)
/// and reads its input and calls the job of that name. A reader that cannot serve (its parent gone,
/// threads left by its preparation) ends at once with its reason on standard error. Writes a
/// message and returns 2 when the arguments are not of that form.
int serveChildJobs(int argc, char** argv, const std::map<std::string, ChildJobFunction>& jobs);

/// True when argv asks for serveChildJobs, so that main prepares only then.
bool childServeRequested(int argc, char** argv);

/// Ends a reader that cannot serve: "<program>: <reason>" on standard error, then _exit(2), which
/// runs nothing of the program's (a thread left behind may hold what an orderly end waits for).
[[noreturn]] void refuseToServe(const char* program, const char* reason);

namespace detail {

/// The environment variables a reader takes out of its environment (beginChildServer): true for a
/// name Qt or a desktop library reads to load something beyond the offscreen platform.
bool readerDropsVariable(const char* name);

} // namespace detail

} // namespace fs
