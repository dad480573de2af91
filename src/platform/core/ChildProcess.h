#pragma once
// Running a piece of work in a forked child process, so that a library that crashes, loops or
// eats memory on a damaged input costs that one result and never the program.
//
// The child is a fork of the calling process: the work sees the caller's memory as it was at the
// fork, and what it changes stays in the child. It reports through a pipe: '.' when it starts and
// then at most every 50 ms while the work calls progress, at the end 'O' (done) followed by the
// work's reply, or 'E' followed by the error text. Its standard output goes to /dev/null, its
// standard error to a second pipe whose last line is added to an error message. The child never
// returns into the caller's code: it ends with _exit, so no destructor or buffered output of the
// parent runs twice, and it writes no core file.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace fs {

/// Limits of a child process.
struct ChildLimits {
    /// The child is killed when it reports no progress for this long.
    std::chrono::milliseconds stallTimeout{15000};
    /// The child is killed when it runs longer than this in all; zero: no overall limit.
    std::chrono::milliseconds totalTimeout{0};
    /// Address space the child may take beyond what it has at the fork (RLIMIT_AS), bytes; an
    /// allocation past it fails in the child. Zero: no limit.
    qint64 extraMemoryBytes = 0;
};

/// Work run in the child: returns true with reply set to its result, or false with reply set to
/// the error text (UTF-8); calls progress as it advances.
using ChildWork = std::function<bool(QByteArray* reply, const std::function<void()>& progress)>;

/// How the fork is done: calls fork (which returns in the parent and never in the child) on a
/// thread of the caller's choice and returns once it has run. Empty: on the calling thread.
using ChildForkOn = std::function<void(const std::function<void()>& fork)>;

/// Runs work in a forked child process and waits for it. False with error when the work fails
/// (its error text), when the child ends abnormally (a crash, an allocation refused by the
/// memory limit that ends it), reports no progress for stallTimeout or outlives totalTimeout (the
/// child is killed then); the last line the child wrote to standard error is added to the
/// message. On success, reply (when given) receives the work's reply, byte for byte. started (when
/// given) says whether the child came to run: false when no pipe or process could be made, so that
/// the failure says nothing about the work. With forkOn, only the fork itself runs where forkOn
/// puts it (the child goes on on that thread); the waiting stays on the calling thread.
bool runInChildProcess(const ChildWork& work, const ChildLimits& limits, QString* error, QByteArray* reply = nullptr,
                       bool* started = nullptr, const ChildForkOn& forkOn = {});

} // namespace fs
