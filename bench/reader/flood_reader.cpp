// A reader program whose job floods its answer, for bench_reader: "flood reply" sends a verdict
// without end, "flood marks" progress marks without end, as a job taken over by its file would.

#include "platform/core/ChildServer.h"
#include "platform/core/ReaderSanitizerOptions.h"

#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    fs::beginChildServer(argc, argv);
    const std::map<std::string, fs::ChildJobFunction> jobs = {
        {"flood", [](const fs::ChildJob& job, QByteArray*) {
             const bool marks = job.arguments.value(0) == QStringLiteral("marks");
             std::string chunk(65536, marks ? '.' : 'x');
             if (!marks)
                 chunk[0] = 'O';
             for (;;) {
                 // The job's answer channel is its descriptor 3.
                 if (::write(3, chunk.data(), chunk.size()) < 0)
                     ::_exit(1);
                 chunk[0] = chunk[1];
             }
             return true;
         }},
    };
    return fs::serveChildJobs(argc, argv, jobs);
}
