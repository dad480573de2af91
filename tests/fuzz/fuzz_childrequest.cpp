// Fuzz target of the reader program's side of its control channel: a message as the reader reads
// it from the program (fs::childwire::parseRequest), with the count of descriptors that came with
// it and whether it was cut.
//
// Input: one flag byte (bits 0-2: the descriptors that came, 0 .. 7; bit 3: the message was cut;
// bit 4: the message starts with a header made here, so that the fuzzer reaches the text without
// guessing the magic: its text length is that of the rest of the input plus the signed byte that
// follows, then 8 bytes of memory limit and 8 of processor seconds, both as they come), then the
// message (or the text after the made header).
//
// Properties checked besides "no crash, no undefined behaviour, no leak": a message is taken
// exactly when it has four descriptors, is not cut, is no longer than a request may be, carries
// the magic, a text length that matches, limits between zero and their largest, and a text that
// starts with a job's name and ends with a zero byte; its job and arguments are then the pieces of
// the text between its zero bytes.
#include "FuzzSupport.h"

#include "platform/core/ChildWire.h"

#include <QList>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fs::childwire;
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::size_t descriptors = flags & 7u;
    const bool truncated = (flags & 8u) != 0;
    QByteArray message;
    if (flags & 16u) {
        const auto delta = static_cast<std::int8_t>(in.byte());
        RequestHeader header;
        header.extraMemoryBytes = static_cast<std::int64_t>(in.u64());
        header.processorSeconds = static_cast<std::int64_t>(in.u64());
        const QByteArray text = in.rest();
        header.textBytes = std::uint32_t(std::int64_t(text.size()) + delta);
        message = QByteArray(reinterpret_cast<const char*>(&header), sizeof header) + text;
    } else {
        message = in.rest();
    }

    // What a request must be, read here by other means.
    bool expected = descriptors == std::size_t(kRequestFds) && !truncated
                    && message.size() >= qsizetype(sizeof(RequestHeader)) && message.size() <= qsizetype(kMaxRequestBytes);
    QByteArray text;
    if (expected) {
        RequestHeader header;
        std::memcpy(&header, message.constData(), sizeof header);
        text = message.mid(sizeof header);
        expected = header.magic == kMagic && qsizetype(header.textBytes) == text.size() && header.extraMemoryBytes >= 0
                   && header.extraMemoryBytes <= kMaxExtraMemoryBytes && header.processorSeconds >= 0
                   && header.processorSeconds <= kMaxProcessorSeconds && !text.isEmpty() && text.endsWith('\0')
                   && !text.startsWith('\0');
    }

    Request request;
    const bool taken = parseRequest(message.constData(), std::size_t(message.size()), descriptors, truncated, &request);
    FS_FUZZ_CHECK(taken == expected, "taken %d, expected %d (%lld bytes, %zu descriptors)", int(taken), int(expected),
                  static_cast<long long>(message.size()), descriptors);
    if (!taken)
        return 0;
    QList<QByteArray> pieces = text.chopped(1).split('\0');
    FS_FUZZ_CHECK(request.job == pieces.takeFirst().toStdString(), "job \"%s\"", request.job.c_str());
    FS_FUZZ_CHECK(request.arguments.size() == pieces.size(), "%lld arguments, %lld pieces",
                  static_cast<long long>(request.arguments.size()), static_cast<long long>(pieces.size()));
    for (qsizetype i = 0; i < pieces.size(); ++i)
        FS_FUZZ_CHECK(request.arguments[i] == QString::fromUtf8(pieces[i]), "argument %lld", static_cast<long long>(i));
    return 0;
}
