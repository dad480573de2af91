#pragma once
// Facts about the running program and its environment: program folder, version, running
// instances, file sizes, user and temp folder, and the registration of a file type with the
// desktop.

#include <QObject>
#include <QString>

class TWKAppInfo : public QObject {
    Q_OBJECT
public:
    explicit TWKAppInfo(QObject* owner = nullptr);

    /// Folder of the running executable, with trailing "/".
    QString AppDirectory() const;

    /// Version of the program as "major.minor.patch" (the version it was built with).
    QString GetAppVersion() const;

    /// Four-part version ("1.2.3.0") of the file path; an empty or blank path, or the path of the
    /// running executable, gives the program's own version. Linux executables carry no version
    /// resource, so any other file gives the text that says it has no version.
    QString GetFileVers(const QString& path = QString()) const;

    /// Number of running processes whose executable file name, or full executable path, equals
    /// appName ignoring letter case. An empty appName counts the processes that run this very
    /// program file (the same full path; a program of the same name in another folder does not
    /// count). Read from /proc; a process whose executable cannot be read (another user's) is
    /// judged by the program path or name it was started with. 1 when the process list cannot be
    /// read, so that a failure never looks like a second instance.
    int GetAppCount(const QString& appName = QString()) const;

    /// Size of the file in bytes as a 32-bit value, the width the callers store and compare; a
    /// file of 2 GiB or more wraps around. 0 for a missing file or a folder.
    qint32 GetSizeOfFile(const QString& fileName) const;

    /// The temp folder (TMPDIR or /tmp), with trailing "/".
    QString GetTempDirectory() const;

    /// Login name of the user the program runs as; empty when it cannot be found.
    QString GetCurrentUser() const;

    /// Registers files with extension (a leading "." is added when missing) with the desktop as
    /// type extDescription ("KFXFile"), described as fileDescription, opened by the program
    /// openWith with paramString ("%1" stands for the file). The counterpart of the registry
    /// entries are a MIME package and a desktop entry below the user's data folder
    /// (XDG_DATA_HOME, default ~/.local/share); icon indexes have no counterpart. True once both
    /// files are written. Extension and type names may hold letters, digits, ".", "_" and "-" only.
    bool RegistExt(const QString& extension, const QString& extDescription, const QString& fileDescription,
                   const QString& openWith, int iconIndex, const QString& paramString) const;
    /// The same with an icon file for the type.
    bool RegistExt(const QString& extension, const QString& extDescription, const QString& fileDescription,
                   const QString& openWith, const QString& iconFile, int iconIndex,
                   const QString& paramString) const;
    /// Removes the registration written by RegistExt for extension. True when it existed and both
    /// files are gone.
    bool UnRegistExt(const QString& extension) const;
};
