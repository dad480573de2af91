#pragma once
// A log kept as a list of lines in memory and, when asked, in a UTF-16 text file.

#include <QObject>
#include <QString>
#include <QStringList>

enum TLogState { lsDeactive, lsMemory, lsFile };

class TWKLogFile : public QObject {
    Q_OBJECT
public:
    /// Starts deactivated, with FilePath the default log folder and an empty list.
    explicit TWKLogFile(QObject* owner = nullptr);
    /// In lsMemory state the lines are saved first (failures are ignored).
    ~TWKLogFile() override;

    bool UseTimePrefix() const { return useTimePrefix_; }
    void SetUseTimePrefix(bool on) { useTimePrefix_ = on; }
    TLogState LogState() const { return state_; }
    void SetLogState(TLogState state) { state_ = state; }
    QString FilePath() const { return filePath_; }
    /// Folder of the log and of "LOG.cfg"; a "/" is appended when missing.
    void SetFilePath(const QString& folder);
    QString FileName() const { return fileName_; }
    /// Sets the file name and deletes an existing file FilePath + name (a fresh log per run).
    void SetFileName(const QString& name);
    const QStringList& MyLOG() const { return lines_; }

    /// The default log folder: the program's own cache folder of this user (not the shared
    /// temp folder, where another user's file of the same name could be hit).
    static QString DefaultFilePath();

    /// Back to the starting state: deactivated, default folder, empty list.
    void Initial();
    /// Appends a line (with "dd.mm.yyyy hh:nn " in front when UseTimePrefix is set). Nothing while
    /// deactivated. In lsFile state the file is loaded first and saved after the change.
    void Add(const QString& line);
    /// As Add, but replaces the last line (an empty list gets the line appended).
    void EditLast(const QString& line);
    /// Writes the lines to FilePath + FileName as UTF-16 with byte-order mark. False on failure.
    bool Save();
    /// Loads the lines from FilePath + FileName when it exists, otherwise empties the list.
    void Load();
    /// Empties the list.
    void Clear();
    /// Deletes FilePath + FileName when a name is set and the file exists.
    void Delete();
    /// Reads LogState from "LOG.cfg" in FilePath ([Configuration] LogState: 1 memory, 2 file, any
    /// other value deactivated). Without the file the state stays.
    void CheckControlFile();

private:
    QString fullName() const { return filePath_ + fileName_; }
    QString stampedLine(const QString& line) const;
    void change(const QString& line, bool replaceLast);

    bool useTimePrefix_ = false;
    TLogState state_ = lsDeactive;
    QString filePath_;
    QString fileName_;
    QStringList lines_;
};
