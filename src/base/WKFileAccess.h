#pragma once
// The two write-access tests of the start-up: the permission check on the program folder and the
// real write test with a temporary "Access.test" file.

#include <QString>
#include <QtGlobal>

/// Access rights for HasFileAccess, as bit flags the callers combine: read, write, execute, or all
/// three. The values are those the program's settings and callers have always used.
inline constexpr quint32 kGenericRead = 0x80000000u;
inline constexpr quint32 kGenericWrite = 0x40000000u;
inline constexpr quint32 kGenericExecute = 0x20000000u;
inline constexpr quint32 kGenericAll = 0x10000000u;

/// True when this process may use path with every right in mask (kGeneric* values, combined with
/// "|"), judged by the file's permissions for the process's effective user and groups (a process
/// running as root passes every read and write check). Any failure, a missing path or a mask
/// without a known right gives false.
bool HasFileAccess(quint32 mask, const QString& path);

/// Write test: creates folder + "Access.test" exclusively and removes it at once. True when that
/// worked. A leftover "Access.test" (a plain file from a run that crashed in between) is removed
/// and the test repeated once. Nothing is left behind in either case.
bool CanWriteToFolder(const QString& folder);

/// The checks the start-up makes on the program folder, behind an interface so that a test can
/// stand in for the file system (a process running as root can write everywhere).
class TWKFolderAccess {
public:
    virtual ~TWKFolderAccess() = default;
    virtual bool HasFileAccess(quint32 mask, const QString& path) const = 0;
    virtual bool CanWriteToFolder(const QString& folder) const = 0;
};

/// The real checks: the free routines above.
class TWKSystemFolderAccess : public TWKFolderAccess {
public:
    bool HasFileAccess(quint32 mask, const QString& path) const override;
    bool CanWriteToFolder(const QString& folder) const override;
};
