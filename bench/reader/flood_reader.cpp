// A reader program whose job floods its answer, for bench_reader: "flood reply" sends a verdict
// without end, "flood marks" progress marks without end, as a job taken over by its file would.

#include "platform/core/ChildServer.h"
#include "platform/core/ReaderSanitizerOptions.h"
#include "support/FloodingJob.h"

int main(int argc, char** argv)
{
    fs::beginChildServer(argc, argv);
    const std::map<std::string, fs::ChildJobFunction> jobs = {{"flood", fs::test::floodingJob}};
    return fs::serveChildJobs(argc, argv, jobs);
}
