#pragma once
// The one way the program saves a file: the new content goes to a temporary file beside the
// target, and only when every byte of it is known to be on the disk does it take the target's
// place. The target therefore holds either its complete old content or the complete new content,
// never a torn or empty file, also when the disk fills up, a write fails, or the program dies in
// the middle.
//
// Contract of commit(), in this order; any failure stops there, removes the temporary file,
// leaves the target (and whatever stood at its name) untouched and returns false with an error
// text:
//   1. every write went through whole (a failed or short write is remembered, not ignored);
//   2. the buffered rest is written;
//   3. fsync of the temporary file succeeds (on a full disk this is often where the failure
//      shows, after every write() call reported success);
//   4. the temporary file's size on the disk equals the number of bytes written;
//   5. close succeeds;
//   6. rename over the target succeeds (the folder is then synced, best effort).
// open() refuses a target that is a symbolic link (the link and what it points to stay as they
// are) or that is no regular file (a folder, a device, a pipe). A new file gets the permissions
// the process's umask gives; a replaced file keeps the permissions it had.
//
// The temporary file is hidden beside the target: ".<name>.save-<process>-<machine>-<random>"
// (the process number in decimal, the machine's tag and a random number in base 36). A save that
// never ended (the program was killed, the machine lost power) leaves it behind; open() first
// removes such leftovers of the same target (see removeStaleSaveFiles), and the program removes
// those of its own folders as it starts. A file whose name only resembles that form (a backup the
// user made by hand, ".notes.txt.save-v2") is never taken for a leftover.
//
// Error texts are German and meant for the user as they stand: they name the file, the cause and
// that the earlier file was kept, e.g. "Die Datei „/a/b.txt“ konnte nicht gespeichert werden: Kein
// Speicherplatz mehr auf dem Datenträger. Die bisherige Datei ist unverändert." errorCode() gives
// the system's error number (errno) of the failure, 0 for failures that have none.
//
// Not for use from several threads on one object; objects on different files are independent.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <sys/types.h>

namespace fs {

class SafeFile : public QIODevice {
public:
    explicit SafeFile(const QString& path);
    /// Without commit() the temporary file is removed and the target stays as it was.
    ~SafeFile() override;

    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    /// Only QIODevice::WriteOnly (Truncate and Unbuffered are accepted and change nothing).
    /// Creates the temporary file; false with errorText() when the target is refused or the
    /// temporary file cannot be created.
    bool open(OpenMode mode) override;
    /// Puts the written content in the target's place (see the contract above). True only when
    /// the target now holds exactly the bytes written. The device is closed afterwards either way.
    bool commit();
    /// Drops what was written; the target stays as it was.
    void cancel();

    QString path() const { return path_; }
    /// The German message of the first failure; empty while nothing failed.
    QString errorText() const { return errorText_; }
    /// errno of the first failure, 0 when it had none or nothing failed.
    int errorCode() const { return errorCode_; }
    /// Bytes handed to write() so far.
    qint64 bytesWritten() const { return written_ + buffer_.size(); }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBuffer();
    bool failWith(int errorNumber, const QString& cause);
    void discardTemporary();

    QString path_;
    QString temporary_;
    int fd_ = -1;
    QByteArray buffer_;
    qint64 written_ = 0; // bytes the system accepted into the temporary file
    QString errorText_;
    int errorCode_ = 0;
};

/// A save's temporary file written on another machine (a folder shared between machines), whose
/// process cannot be asked from here, counts as left over once it is older than this: a day, far
/// longer than any save takes.
inline constexpr int kStaleSaveSeconds = 24 * 60 * 60;

/// Removes what interrupted saves left in folder: the hidden temporary files of SafeFile (of the
/// file name when one is given, of any file otherwise), recognised only by the exact name a save
/// gives them, owned by the user running the process, and left over: from this machine when their
/// process no longer runs, from another machine once they are older than kStaleSaveSeconds. The
/// temporary files of running saves stay (this process's own and other processes'), and so do
/// other users' files, names of any other form, and anything that is no regular file; links are
/// never followed. Returns the names removed, sorted.
QStringList removeStaleSaveFiles(const QString& folder, const QString& fileName = QString());

/// Creates an empty file under the temporary name a save of path uses, after removing the
/// leftovers of earlier saves of path: for a writer that fills the file by its own means and
/// renames it over path itself once it has checked the content (a download). The file gets the
/// permissions the umask gives a new file. Returns its path; empty with the German message in
/// errorText when it cannot be created. The caller removes it when it does not use it.
QString createSaveTemporary(const QString& path, QString* errorText = nullptr);

/// Writes bytes to path through SafeFile. True when path now holds exactly bytes; false with the
/// German message in errorText otherwise (the earlier file, if any, unchanged).
bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);

/// The German text for a system error number, as it appears in SafeFile's messages ("Kein
/// Speicherplatz mehr auf dem Datenträger" for ENOSPC); a general text for numbers without one.
QString safeFileCauseText(int errorNumber);

namespace detail {
/// The system calls SafeFile writes and syncs through. Tests replace them to make a write or an
/// fsync fail at a chosen point; set*() returns the functions in place before. Not thread-safe:
/// replace them only while no SafeFile is in use.
struct SafeFileSystemCalls {
    ssize_t (*write)(int fd, const void* data, size_t size) = nullptr;
    int (*fsync)(int fd) = nullptr;
};
SafeFileSystemCalls setSafeFileSystemCalls(SafeFileSystemCalls calls);
/// The real system calls.
SafeFileSystemCalls realSafeFileSystemCalls();
} // namespace detail

} // namespace fs
