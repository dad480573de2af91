// SafeFile: a file saved through a temporary file beside it that replaces the target only after
// every write, the sync to the disk and a size check succeeded.
#include "platform/core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

namespace {

// Buffered bytes beyond this go to the temporary file at once (the PDF writer writes in many
// small pieces).
constexpr qsizetype kBufferBytes = 256 * 1024;

ssize_t realWrite(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int realFsync(int fd)
{
    return ::fsync(fd);
}

detail::SafeFileSystemCalls g_calls { &realWrite, &realFsync };

QString fileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString folderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

const QString kSaveMark = QStringLiteral(".save-");
// Longest file name part a temporary name repeats, so that it stays within the 255 bytes a folder
// entry may have.
constexpr qsizetype kNamePartChars = 200;

// A short tag of this machine in every temporary name (FNV-1a over the host name): the process
// number in a name tells only on the machine that wrote it whether that save still runs, and a
// shared folder sees the saves of several machines.
const QString& machineTag()
{
    static const QString tag = [] {
        quint32 h = 2166136261u;
        for (const char c : QSysInfo::machineHostName().toUtf8()) {
            h ^= quint8(c);
            h *= 16777619u;
        }
        return QString::number(h, 36);
    }();
    return tag;
}

// A number as the save writes it into its temporary name: QString::number(value, base), so no
// sign, no leading zero and lower-case letters; false for any other spelling or a value above max.
bool readNameNumber(QStringView text, int base, quint64 max, quint64& value)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    bool ok = false;
    value = text.toULongLong(&ok, base);
    return ok && value <= max && QString::number(value, base) == text;
}

// Whose save a temporary name's tail (after ".save-") tells: "<process>-<machine>-<random>", each
// part exactly as temporaryName writes it. False for any other tail: a name such as
// ".notes.txt.save-v2" or ".KFX.mdb.save-1" is the user's own file, never a save's.
struct SaveOwner {
    qint64 process = 0;
    QString machine;
};

bool readSaveTail(QStringView tail, SaveOwner& owner)
{
    const QList<QStringView> parts = tail.split(u'-');
    if (parts.size() != 3)
        return false;
    quint64 process = 0, machine = 0, random = 0;
    if (!readNameNumber(parts[0], 10, 0x7fffffff, process) || process == 0
        || !readNameNumber(parts[1], 36, 0xffffffffu, machine) || !readNameNumber(parts[2], 36, 0xffffffffu, random))
        return false;
    owner.process = qint64(process);
    owner.machine = parts[1].toString();
    return true;
}

bool processRuns(qint64 process)
{
    return ::kill(pid_t(process), 0) == 0 || errno == EPERM;
}

// A save of this machine is left over once its process has ended (this process's own saves and
// those of another running process stay, however slowly they write). Whether the process of
// another machine's save still runs cannot be asked from here (a folder shared between machines):
// such a save goes only once it is older than any save takes.
bool isLeftOver(const SaveOwner& owner, time_t modified, time_t now)
{
    if (owner.machine == machineTag())
        return owner.process != qint64(::getpid()) && !processRuns(owner.process);
    return now - modified > kStaleSaveSeconds;
}

QString withoutLeadingDots(const QString& name)
{
    qsizetype i = 0;
    while (i < name.size() && name[i] == u'.')
        ++i;
    return name.mid(i);
}

// The temporary name of a new save of path.
QString temporaryName(const QString& path)
{
    return folderPart(path) + QStringLiteral("/.") + fileNamePart(path).left(kNamePartChars) + kSaveMark
        + QString::number(qint64(::getpid())) + u'-' + machineTag() + u'-'
        + QString::number(QRandomGenerator::global()->generate(), 36);
}

// Creates the temporary file of a save of path exclusively, never through a link: its descriptor
// and name, or -1 with errno set.
int createTemporaryFile(const QString& path, mode_t permissions, QString* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = temporaryName(path);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

QString temporaryFailureCause(int errorNumber)
{
    return errorNumber == EEXIST ? QStringLiteral("Keine freie Zwischendatei im Ordner") : safeFileCauseText(errorNumber);
}

QString failureText(const QString& path, const QString& cause)
{
    return QStringLiteral("Die Datei „%1“ konnte nicht gespeichert werden: %2.").arg(path, cause);
}

// Syncs the folder so that the rename itself survives a power loss. Best effort: some file
// systems refuse fsync on a folder, and the content is already safe either way.
void syncFolder(const QString& folder)
{
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        g_calls.fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

QString safeFileCauseText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("Kein Speicherplatz mehr auf dem Datenträger");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent auf dem Datenträger ist erschöpft");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung, in diesen Ordner zu schreiben");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner existiert nicht");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß für den Datenträger");
    case EISDIR:
        return QStringLiteral("An der Stelle der Datei steht ein Ordner");
    case ELOOP:
        return QStringLiteral("An der Stelle der Datei steht eine Verknüpfung (symbolischer Link)");
    default:
        return QStringLiteral("Systemfehler %1 (%2)").arg(errorNumber).arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

SafeFile::SafeFile(const QString& path)
    : path_(path)
{
}

SafeFile::~SafeFile()
{
    discardTemporary();
}

bool SafeFile::failWith(int errorNumber, const QString& cause)
{
    if (errorText_.isEmpty()) {
        errorCode_ = errorNumber;
        struct stat st {};
        const bool earlier = ::lstat(QFile::encodeName(path_).constData(), &st) == 0;
        errorText_ = failureText(path_, cause);
        if (earlier)
            errorText_ += QStringLiteral(" Die bisherige Datei ist unverändert.");
        setErrorString(errorText_);
    }
    return false;
}

void SafeFile::discardTemporary()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(QFile::encodeName(temporary_).constData());
        temporary_.clear();
    }
    buffer_.clear();
}

bool SafeFile::open(OpenMode mode)
{
    if (isOpen() || fd_ >= 0) {
        failWith(0, QStringLiteral("Die Datei ist bereits geöffnet"));
        return false;
    }
    errorText_.clear();
    errorCode_ = 0;
    written_ = 0;
    const OpenMode allowed = QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
    if (!(mode & QIODevice::WriteOnly) || (mode & ~allowed))
        return failWith(EINVAL, QStringLiteral("Die Datei kann nur zum Schreiben geöffnet werden"));
    if (path_.isEmpty() || path_.endsWith(QLatin1Char('/')))
        return failWith(EINVAL, QStringLiteral("Kein Dateiname angegeben"));

    mode_t permissions = 0666; // the umask applies to a new file
    bool keepPermissions = false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path_).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return failWith(ELOOP, safeFileCauseText(ELOOP));
        if (S_ISDIR(st.st_mode))
            return failWith(EISDIR, safeFileCauseText(EISDIR));
        if (!S_ISREG(st.st_mode))
            return failWith(0, QStringLiteral("An der Stelle der Datei steht keine gewöhnliche Datei"));
        // The earlier file must be replaceable at all; a read-only file stays read-only.
        if (::access(QFile::encodeName(path_).constData(), W_OK) != 0) {
            const int why = errno;
            if (why == EACCES || why == EPERM) // the file refuses, not its folder
                return failWith(why, QStringLiteral("Keine Berechtigung, die Datei „%1“ zu überschreiben")
                                         .arg(fileNamePart(path_)));
            return failWith(why, safeFileCauseText(why));
        }
        permissions = st.st_mode & 07777;
        keepPermissions = true;
    } else if (errno != ENOENT) {
        return failWith(errno, safeFileCauseText(errno));
    }

    // Hidden, beside the target (a rename works only within one file system), and short enough
    // for the longest names a folder takes.
    removeStaleSaveFiles(folderPart(path_), fileNamePart(path_));
    fd_ = createTemporaryFile(path_, permissions, &temporary_);
    if (fd_ < 0) {
        const int why = errno;
        return failWith(why, temporaryFailureCause(why));
    }
    if (keepPermissions)
        ::fchmod(fd_, permissions);
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 SafeFile::readData(char*, qint64)
{
    return -1;
}

qint64 SafeFile::writeData(const char* data, qint64 size)
{
    if (fd_ < 0 || !errorText_.isEmpty())
        return -1;
    buffer_.append(data, qsizetype(size));
    if (buffer_.size() >= kBufferBytes && !flushBuffer())
        return -1;
    return size;
}

bool SafeFile::flushBuffer()
{
    const char* p = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        const ssize_t n = g_calls.write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWith(errno, safeFileCauseText(errno));
        if (n == 0) // no progress: the device takes nothing more
            return failWith(ENOSPC, safeFileCauseText(ENOSPC));
        p += n;
        left -= n;
        written_ += n;
    }
    buffer_.clear();
    return true;
}

bool SafeFile::commit()
{
    if (fd_ < 0) {
        if (errorText_.isEmpty())
            failWith(0, QStringLiteral("Die Datei wurde nicht geöffnet"));
        QIODevice::close();
        return false;
    }
    const qint64 expected = written_ + buffer_.size();
    bool ok = errorText_.isEmpty() && flushBuffer();
    if (ok) {
        int r;
        do
            r = g_calls.fsync(fd_);
        while (r != 0 && errno == EINTR);
        if (r != 0)
            ok = failWith(errno, safeFileCauseText(errno));
    }
    if (ok) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            ok = failWith(errno, safeFileCauseText(errno));
        else if (qint64(st.st_size) != expected)
            ok = failWith(0, QStringLiteral("Die Datei wurde nicht vollständig geschrieben (%1 von %2 Bytes)")
                                 .arg(qint64(st.st_size))
                                 .arg(expected));
    }
    if (ok) {
        const int r = ::close(fd_);
        fd_ = -1;
        if (r != 0)
            ok = failWith(errno, safeFileCauseText(errno));
    }
    if (ok && ::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path_).constData()) != 0)
        ok = failWith(errno, safeFileCauseText(errno));
    if (ok) {
        temporary_.clear();
        syncFolder(folderPart(path_));
    }
    discardTemporary();
    QIODevice::close();
    return ok;
}

void SafeFile::cancel()
{
    discardTemporary();
    QIODevice::close();
}

QStringList removeStaleSaveFiles(const QString& folder, const QString& fileName)
{
    QStringList removed;
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return removed;
    const QString wanted = fileName.isEmpty() ? QString() : withoutLeadingDots(fileName.left(kNamePartChars)) + kSaveMark;
    const time_t now = ::time(nullptr);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        // "." + the target's name (at most kNamePartChars of it) + ".save-" + the owner's tail.
        const qsizetype mark = name.lastIndexOf(kSaveMark);
        SaveOwner owner;
        if (mark < 2 || mark - 1 > kNamePartChars
            || !readSaveTail(QStringView(name).mid(mark + kSaveMark.size()), owner))
            continue;
        // A download's temporary file is itself saved through a temporary file (".." in front):
        // both belong to the same target.
        if (!wanted.isEmpty() && !withoutLeadingDots(name).startsWith(wanted))
            continue;
        const QByteArray path = native + '/' + entry->d_name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Another user's file is never removed, whatever its name says: in a folder that several
        // users share, it is theirs to clean up.
        if (st.st_uid != user)
            continue;
        if (isLeftOver(owner, st.st_mtime, now) && ::unlink(path.constData()) == 0)
            removed << name;
    }
    ::closedir(dir);
    removed.sort();
    return removed;
}

QString createSaveTemporary(const QString& path, QString* errorText)
{
    removeStaleSaveFiles(folderPart(path), fileNamePart(path));
    QString name;
    const int fd = createTemporaryFile(path, 0666, &name); // the umask applies
    if (fd < 0) {
        const int why = errno;
        if (errorText)
            *errorText = failureText(path, temporaryFailureCause(why));
        return QString();
    }
    ::close(fd);
    return name;
}

bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* errorText)
{
    SafeFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok) {
        file.cancel();
        if (errorText)
            *errorText = file.errorText();
    }
    return ok;
}

namespace detail {

SafeFileSystemCalls setSafeFileSystemCalls(SafeFileSystemCalls calls)
{
    const SafeFileSystemCalls before = g_calls;
    g_calls.write = calls.write ? calls.write : &realWrite;
    g_calls.fsync = calls.fsync ? calls.fsync : &realFsync;
    return before;
}

SafeFileSystemCalls realSafeFileSystemCalls()
{
    return { &realWrite, &realFsync };
}

} // namespace detail

} // namespace fs
