#pragma once
// The lock an instance holds on the program folder for its whole update step (unpacking the data
// archives, preparing and emptying "WUFolder", the update run, deleting "WUFolder"). A second
// instance that cannot take it leaves "WUFolder" and the archives alone and runs no update, so it
// can never empty the folder under the feet of the first one's download.
//
// The lock is an advisory lock (flock) on the file "WUFolder.lock" in the program folder. The
// system drops it when its holder ends in any way, also by a crash or kill -9, so a lock is never
// left stale; the file itself stays and is reused. Two objects in one process exclude each other
// as two processes do.
//
// The file is opened for reading only (flock needs no more), without following a link, and is
// made readable by every user when this process creates it (or owns it): in a program folder that
// several users update, the file one of them left behind serves all the others too.

#include <QString>

/// The outcome of trying to take the update lock.
enum class TUpdateLockTake {
    Taken, ///< this object holds the lock now
    HeldElsewhere, ///< another live holder (another instance) has it: wait for it, nothing is wrong
    Unusable ///< the lock file cannot be used (Fault() says why): no update can run until it is put right
};

/// Why the lock file cannot be used.
enum class TUpdateLockFault {
    None,
    Link, ///< a link stands at its name (also one that points nowhere); it is never followed
    NotAFile, ///< a folder or another thing that is no regular file stands at its name
    NoAccess, ///< the file may not be read, or created in the program folder, by this user
    Other ///< another system error (FaultErrno())
};

class TWKUpdateLock {
public:
    /// The name of the lock file in the program folder.
    static QString FileName();

    TWKUpdateLock() = default;
    ~TWKUpdateLock();
    TWKUpdateLock(const TWKUpdateLock&) = delete;
    TWKUpdateLock& operator=(const TWKUpdateLock&) = delete;

    /// Takes the lock of programFolder without waiting. Taken when this object holds it now (also
    /// when it held it already); HeldElsewhere while another holder has it; Unusable when the lock
    /// file cannot be opened as a regular file (Fault() and FaultErrno() say why).
    TUpdateLockTake TryTake(const QString& programFolder);
    /// Gives the lock back; nothing when not held.
    void Release();
    bool Held() const { return fd_ >= 0; }
    /// Why the last TryTake gave Unusable; None after any other outcome.
    TUpdateLockFault Fault() const { return fault_; }
    /// The system's error number of that fault (0 when it had none).
    int FaultErrno() const { return faultErrno_; }

private:
    TUpdateLockTake unusable(TUpdateLockFault fault, int error);

    int fd_ = -1;
    TUpdateLockFault fault_ = TUpdateLockFault::None;
    int faultErrno_ = 0;
};
