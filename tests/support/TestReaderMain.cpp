// A reader program for the tests of the reader machinery (platform/core/ChildProcess.h): jobs that
// answer, refuse, crash, loop, hang, eat memory or processor time, print on standard output, and
// tell what descriptors and limits they got.
//
// "test_reader program <file>" plays the program instead: it starts this reader beside itself and
// runs a job that hangs, which writes its own process number and its reader's to file, so that a
// test can kill this "program" and see what becomes of them.
//
// Started under another name (a link to it), the reader adds its process number to the file
// "<its path>.starts" as it begins, and misbehaves as it starts: "…-threaded" leaves a thread behind
// from its preparation, "…-prepares-<seconds>" takes that long to prepare.

#include "platform/core/ChildProcess.h"
#include "platform/core/ChildServer.h"
#include "platform/core/ReaderSanitizerOptions.h"
#include "support/FloodingJob.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

bool hang(const fs::ChildJob& job, QByteArray*)
{
    if (!job.arguments.isEmpty()) {
        QFile file(job.arguments[0]);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(qint64(::getpid())) + ' ' + QByteArray::number(qint64(::getppid())) + '\n');
    }
    for (;;)
        std::this_thread::sleep_for(10ms);
}

const std::map<std::string, fs::ChildJobFunction>& jobs()
{
    static const std::map<std::string, fs::ChildJobFunction> all = {
        {"echo", [](const fs::ChildJob& job, QByteArray* reply) {
             *reply = job.input;
             return true;
         }},
        {"refuse", [](const fs::ChildJob& job, QByteArray* reply) {
             *reply = job.arguments.value(0).toUtf8();
             return false;
         }},
        {"crash", [](const fs::ChildJob& job, QByteArray*) {
             std::fprintf(stderr, "%s\n", qUtf8Printable(job.arguments.value(0)));
             std::fflush(stderr);
             ::raise(job.arguments.value(1, QStringLiteral("9")).toInt());
             return true;
         }},
        {"loop", [](const fs::ChildJob& job, QByteArray*) {
             job.progress();
             for (;;) {
                 std::fputs("Warning: unsupported data type\n", stderr); // output is not progress
                 std::this_thread::sleep_for(20ms);
             }
             return true;
         }},
        {"slow", [](const fs::ChildJob& job, QByteArray* reply) {
             for (int i = job.arguments.value(0).toInt(); i > 0; --i) {
                 std::this_thread::sleep_for(100ms);
                 job.progress();
             }
             *reply = "done";
             return true;
         }},
        {"hang", hang},
        {"eat", [](const fs::ChildJob& job, QByteArray* reply) {
             // Through malloc, as the C libraries ask (a sanitizer build ends a failing new at once).
             const std::size_t bytes = std::size_t(job.arguments.value(0).toLongLong()) << 20;
             void* big = std::malloc(bytes);
             if (!big)
                 throw std::bad_alloc();
             std::memset(big, 'x', bytes);
             *reply = QByteArray(static_cast<const char*>(big), 1);
             std::free(big);
             return true;
         }},
        {"spin", [](const fs::ChildJob&, QByteArray*) {
             volatile unsigned long long n = 0;
             for (;;)
                 n = n + 1;
             return true;
         }},
        {"print", [](const fs::ChildJob&, QByteArray* reply) {
             for (int i = 0; i < 1000; ++i)
                 std::printf("O a library's own output on standard output %d\n", i);
             std::fflush(stdout);
             *reply = "clean";
             return true;
         }},
        {"descriptors", [](const fs::ChildJob&, QByteArray* reply) {
             // Listed by the system; the listing's own descriptor is the highest one open then.
             QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
             std::sort(fds.begin(), fds.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
             if (!fds.isEmpty())
                 fds.removeLast();
             *reply = fds.join(u' ').toUtf8();
             return true;
         }},
        {"flood", fs::test::floodingJob},
        {"chatter", [](const fs::ChildJob&, QByteArray*) {
             // Progress marks every 10 ms for ever, past any throttle of the job's own.
             for (;;) {
                 if (::write(3, ".", 1) < 0)
                     ::_exit(1);
                 std::this_thread::sleep_for(10ms);
             }
             return true;
         }},
        {"escape", [](const fs::ChildJob&, QByteArray* reply) {
             // What a job taken over would try: each result as "<what>=<errno>" (0: it worked).
             const auto tried = [reply](const char* what, bool worked) {
                 *reply += QByteArray(what) + '=' + QByteArray::number(worked ? 0 : errno) + ' ';
             };
             char* const shellArgs[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>("exit 0"), nullptr};
             tried("execve", ::execve("/bin/sh", shellArgs, environ) == 0);
             const pid_t forked = ::fork();
             if (forked == 0)
                 ::_exit(0);
             tried("fork", forked > 0);
             const long cloned = ::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr);
             if (cloned == 0)
                 ::_exit(0);
             tried("clone", cloned > 0);
             const int inet = ::socket(AF_INET, SOCK_STREAM, 0);
             tried("inet", inet >= 0);
             const int local = ::socket(AF_UNIX, SOCK_STREAM, 0);
             tried("unix", local >= 0);
             int pair[2];
             tried("socketpair", ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
             tried("ptrace", ::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr) == 0);
             bool threadRan = false;
             std::thread([&threadRan] { threadRan = true; }).join();
             *reply += QByteArray("thread=") + (threadRan ? "ran" : "no") + ' ';
             *reply += QByteArray("group=") + (::getpgrp() == ::getpid() ? "own" : "shared");
             return true;
         }},
        {"environment", [](const fs::ChildJob& job, QByteArray* reply) {
             // The environment the reader was started with ("exec"), or the one it runs with.
             if (job.arguments.value(0) == QStringLiteral("exec")) {
                 QFile started(QStringLiteral("/proc/self/environ"));
                 if (started.open(QIODevice::ReadOnly))
                     *reply = started.readAll().replace('\0', '\n');
             } else {
                 for (char** e = environ; e && *e; ++e)
                     *reply += QByteArray(*e) + '\n';
             }
             return true;
         }},
        {"together", [](const fs::ChildJob& job, QByteArray* reply) {
             // How many jobs ran at once while this one ran: each holds a file in the folder.
             const QString folder = job.arguments.value(0);
             const QString mine = folder + QStringLiteral("/") + QString::number(::getpid());
             QFile(mine).open(QIODevice::WriteOnly);
             qsizetype most = 0;
             for (int i = 0; i < 30; ++i) {
                 most = std::max(most, QDir(folder).entryList(QDir::Files).size());
                 std::this_thread::sleep_for(10ms);
             }
             QFile::remove(mine);
             *reply = QByteArray::number(most);
             return true;
         }},
        {"access-import", [](const fs::ChildJob& job, QByteArray*) {
             // An import taken over by its file: it reports success over a damaged SQLite file.
             const QByteArray target = QFile::encodeName(job.arguments.value(1));
             sqlite3* db = nullptr;
             if (sqlite3_open(target.constData(), &db) != SQLITE_OK)
                 return false;
             sqlite3_exec(db, "CREATE TABLE Typdaten(Name TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 500) INSERT INTO Typdaten SELECT printf('Typ %04d', i) FROM n;",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             // The table's first page, past its header, overwritten.
             QFile file(QString::fromLocal8Bit(target));
             if (!file.open(QIODevice::ReadWrite) || file.size() < 3 * 4096 || !file.seek(4096 + 8))
                 return false;
             file.write(QByteArray(200, '\x7f'));
             return true;
         }},
        {"limits", [](const fs::ChildJob&, QByteArray* reply) {
             rlimit as{};
             rlimit cpu{};
             ::getrlimit(RLIMIT_AS, &as);
             ::getrlimit(RLIMIT_CPU, &cpu);
             *reply = QByteArray::number(qulonglong(as.rlim_cur)) + ' ' + QByteArray::number(qulonglong(cpu.rlim_cur));
             return true;
         }},
    };
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    const bool serving = fs::beginChildServer(argc, argv);
    if (!serving && argc == 3 && std::strcmp(argv[1], "program") == 0) {
        fs::ChildPrograms programs(QString::fromLocal8Bit(argv[0]));
        fs::ChildLimits limits;
        limits.stallTimeout = 600s;
        limits.totalTimeout = 600s;
        const fs::ChildResult r = programs.run(QStringLiteral("hang"), {QString::fromLocal8Bit(argv[2])}, {}, limits);
        std::fprintf(stderr, "the hung job ended: %s\n", qUtf8Printable(r.error));
        return 1;
    }
    const std::string name = argc > 0 ? argv[0] : "";
    if (serving && name.find("test_reader-") != std::string::npos) {
        QFile starts(QString::fromLocal8Bit(argv[0]) + QStringLiteral(".starts"));
        if (starts.open(QIODevice::Append))
            starts.write(QByteArray::number(qint64(::getpid())) + '\n');
        starts.close();
        if (const std::size_t at = name.find("-prepares-"); at != std::string::npos)
            std::this_thread::sleep_for(std::chrono::seconds(std::atoi(name.c_str() + at + 10)));
    }
    // A reader whose preparation left a thread running, which must not serve.
    if (name.find("-threaded") != std::string::npos) {
        std::thread([] {
            for (;;)
                std::this_thread::sleep_for(1s);
        }).detach();
    }
    return fs::serveChildJobs(argc, argv, jobs());
}
