// Fuzz target of ZIP extraction (UnzipAllFiles, UnzipSingleFile): mutated archives, with or
// without the password "secret", into a target folder that holds a file already.
//
// Input: one flag byte (bit 0: extract the first entry only; bit 1: with the password "secret";
// bit 2: the target folder does not exist yet), then the archive bytes.
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - nothing is written, changed or linked outside the target folder;
// - no symbolic link and no staging folder is left inside it;
// - a refused archive (-1) comes with an error text and leaves the target folder as it was;
// - an extracted single file lies directly in the target folder.
#include "FuzzSupport.h"

#include "base/WKZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

const QByteArray kKeepText = "kept as it was\n";
const QByteArray kOutsideText = "outside the target\n";

/// Every file, folder and link below folder (links not followed) with the content of each file
/// ("<dir>" for folders, "<link>" for links).
QMap<QString, QByteArray> listTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        const QString rel = QDir(folder).relativeFilePath(path);
        if (fi.isSymLink()) {
            tree.insert(rel, "<link>");
        } else if (fi.isDir()) {
            tree.insert(rel, "<dir>");
        } else {
            QFile f(path);
            tree.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
    return tree;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const bool firstOnly = (flags & 1) != 0;
    const QString password = (flags & 2) != 0 ? QStringLiteral("secret") : QString();
    const bool freshTarget = (flags & 4) != 0;

    QTemporaryDir root;
    FS_FUZZ_CHECK(root.isValid(), "no temporary folder");
    const QString archive = root.filePath(QStringLiteral("in.zip"));
    const QString target = root.filePath(QStringLiteral("target"));
    FS_FUZZ_CHECK(writeFile(archive, in.rest()), "cannot write the archive");
    FS_FUZZ_CHECK(writeFile(root.filePath(QStringLiteral("outside.txt")), kOutsideText), "cannot write");
    if (!freshTarget) {
        FS_FUZZ_CHECK(QDir().mkpath(target) && writeFile(target + QStringLiteral("/keep.txt"), kKeepText),
            "cannot prepare the target folder");
    }
    const QMap<QString, QByteArray> before = listTree(root.path());

    QString error;
    QString extracted = QStringLiteral("<unset>");
    const int files = firstOnly ? UnzipSingleFile(archive, extracted, target, password, &error)
                                : UnzipAllFiles(archive, target, password, &error);

    const QMap<QString, QByteArray> after = listTree(root.path());
    const QString inTarget = QStringLiteral("target/");
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key().startsWith(inTarget)) {
            FS_FUZZ_CHECK(it.value() != "<link>", "a link was extracted: %s", fsfuzz::show(it.key()).constData());
            FS_FUZZ_CHECK(!it.key().mid(inTarget.size()).startsWith(QStringLiteral(".unzip-")),
                "a staging folder was left: %s", fsfuzz::show(it.key()).constData());
        } else if (it.key() != QStringLiteral("target")) {
            FS_FUZZ_CHECK(before.value(it.key()) == it.value(), "written outside the target folder: %s",
                fsfuzz::show(it.key()).constData());
        }
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().startsWith(inTarget) && it.key() != QStringLiteral("target"))
            FS_FUZZ_CHECK(after.contains(it.key()), "removed outside the target folder: %s",
                fsfuzz::show(it.key()).constData());
    }

    if (files < 0) {
        FS_FUZZ_CHECK(!error.isEmpty(), "refused without an error text");
        FS_FUZZ_CHECK(after == before, "a refused archive changed the target folder (%s)",
            fsfuzz::show(error).constData());
        FS_FUZZ_CHECK(extracted == QStringLiteral("<unset>"), "a refused archive set the extracted path");
    } else if (firstOnly && files == 1) {
        const QFileInfo fi(extracted);
        FS_FUZZ_CHECK(fi.absolutePath() == QFileInfo(target).absoluteFilePath() && fi.isFile() && !fi.isSymLink(),
            "single file extracted to %s", fsfuzz::show(extracted).constData());
    }
    return 0;
}
