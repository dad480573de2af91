#pragma once
// A reader job taken over by its file, for the tests and the benchmark of the reader's limits: it
// answers without end on its channel (descriptor 3), as its verdict ("O…") or, with the argument
// "marks", as progress marks.

#include "platform/core/ChildServer.h"

#include <string>

#include <unistd.h>

namespace fs::test {

inline bool floodingJob(const fs::ChildJob& job, QByteArray*)
{
    const bool marks = job.arguments.value(0) == QStringLiteral("marks");
    std::string chunk(65536, marks ? '.' : 'x');
    if (!marks)
        chunk[0] = 'O';
    for (;;) {
        if (::write(3, chunk.data(), chunk.size()) < 0)
            ::_exit(1);
        chunk[0] = chunk[1];
    }
    return true;
}

} // namespace fs::test
