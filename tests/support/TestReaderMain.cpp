// A reader program for the tests of the reader machinery (platform/core/ChildProcess.h): jobs that
// answer, refuse, crash, loop, hang, eat memory or processor time, print on standard output, and
// tell what descriptors and limits they got.
//
// "test_reader program <file>" plays the program instead: it starts this reader beside itself and
// runs a job that hangs, which writes its own process number and its reader's to file, so that a
// test can kill this "program" and see what becomes of them.

#include "platform/core/ChildProcess.h"
#include "platform/core/ChildServer.h"
#include "platform/core/ReaderSanitizerOptions.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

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
    if (argc == 3 && std::strcmp(argv[1], "program") == 0) {
        fs::ChildPrograms programs(QString::fromLocal8Bit(argv[0]));
        fs::ChildLimits limits;
        limits.stallTimeout = 600s;
        const fs::ChildResult r = programs.run(QStringLiteral("hang"), {QString::fromLocal8Bit(argv[2])}, {}, limits);
        std::fprintf(stderr, "the hung job ended: %s\n", qUtf8Printable(r.error));
        return 1;
    }
    // A reader whose preparation left a thread running, which must not serve.
    std::thread leftOver;
    if (qEnvironmentVariableIsSet("TEST_READER_LEAVES_A_THREAD")) {
        leftOver = std::thread([] {
            for (;;)
                std::this_thread::sleep_for(1s);
        });
        leftOver.detach();
    }
    return fs::serveChildJobs(argc, argv, jobs());
}
