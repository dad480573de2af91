// Fuzz target of the EMF record check and of the converter behind it.
//
// Input: the EMF bytes. Every input goes through the record check; one that passes is converted
// to SVG and drawn in this process, so that a converter fault on a file the check let through
// shows as a crash or a sanitizer report here (the program draws in a child process, where such a
// fault costs only the picture).
//
// Properties checked besides "no crash, no hang, no undefined behaviour, no leak":
// - a refused file comes with the reason;
// - a file that is no EMF is refused.
#include "FuzzSupport.h"

#include "platform/metafile/Metafile.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawing the SVG needs a GUI application for its fonts; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray emf(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    const bool safe = fs::metafile::emfRecordsSafe(emf, &why);
    if (!safe) {
        FS_FUZZ_CHECK(!why.isEmpty(), "refused without a reason");
        return 0;
    }
    FS_FUZZ_CHECK(fs::metafile::kindOf(emf) == fs::metafile::Kind::Emf, "a file that is no EMF passed the check");
    (void)fs::metafile::renderMetafileHere(emf);
    return 0;
}
