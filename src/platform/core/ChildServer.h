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

/// Runs a reader program: called by its main with its arguments ("serve <parent process>", as
/// ChildPrograms starts it) once it has prepared what its jobs share, on its only thread. Never
/// returns: the program ends when its parent ends or closes the control socket, and with it every
/// job under way. Each job runs in a fork of this program, which closes every descriptor but its
/// own, dies with this program, sets its memory and processor limits, reads its input and calls
/// the job of that name. Writes a message and returns 2 when the arguments are not of that form or
/// its parent is already gone.
int serveChildJobs(int argc, char** argv, const std::map<std::string, ChildJobFunction>& jobs);

/// True when argv asks for serveChildJobs, so that main prepares only then.
bool childServeRequested(int argc, char** argv);

} // namespace fs
