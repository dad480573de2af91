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

#include <QString>

class TWKUpdateLock {
public:
    /// The name of the lock file in the program folder.
    static QString FileName();

    TWKUpdateLock() = default;
    ~TWKUpdateLock();
    TWKUpdateLock(const TWKUpdateLock&) = delete;
    TWKUpdateLock& operator=(const TWKUpdateLock&) = delete;

    /// Takes the lock of programFolder without waiting. True when this object holds it now (also
    /// when it held it already); false when another holder has it, or the lock file cannot be
    /// opened or created (a link at its name is not followed and counts as not obtainable).
    bool TryTake(const QString& programFolder);
    /// Gives the lock back; nothing when not held.
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
