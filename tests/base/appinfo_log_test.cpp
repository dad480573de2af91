// Application information (program folder, version, running instances from /proc, file sizes,
// file-type registration) and the log file.
#include "HelpersTestPrint.h"
#include "base/WKAppInfo.h"
#include "base/WKLogFile.h"
#include "platform/core/FormatSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Parent tests put a stop-file path in this environment variable for the child process they start,
// and the child test polls for that file, so both sides must use the same name.
const char* const kStopFileVariable = "FS_APPINFO_CHILD_STOP_FILE";

// Run only as the second instance started by AppInfo.CountsRunningInstances: stays alive until the
// stop file appears (at most 60 s).
TEST(AppInfoChild, DISABLED_StayAlive)
{
    // Run on its own, without a parent, the variable is empty and the child fails at once instead
    // of waiting.
    const QString stop = qEnvironmentVariable(kStopFileVariable);
    ASSERT_FALSE(stop.isEmpty());
    // The 60 s limit ends a child whose parent never creates the stop file, so no process is left
    // running.
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(stop) && !deadline.hasExpired())
        QThread::msleep(20);
}

// Counts by full path: the count goes from 1 to 2 while the child runs and back to 1 after it
// exits, so only live processes count.
TEST(AppInfo, CountsRunningInstances)
{
    const TWKAppInfo info;
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(info.GetAppCount(self), 1);
    EXPECT_EQ(info.GetAppCount(self.toUpper()), 1) << "letter case is ignored";
    EXPECT_EQ(info.GetAppCount(QStringLiteral("no-program-has-this-name-42")), 0);

    QTemporaryDir dir;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStopFileVariable), stop);
    // The offscreen platform lets the child start its Qt application without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The child runs this same test program, and the filter plus the disabled-tests flag make it
    // run only the waiting child test.
    child.start(self, {QStringLiteral("--gtest_filter=AppInfoChild.DISABLED_StayAlive"),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(10000));
    EXPECT_EQ(info.GetAppCount(self), 2);
    // By file name other copies (other build folders) may run too, but these two always do.
    EXPECT_GE(info.GetAppCount(QString()), 2);
    EXPECT_GE(info.GetAppCount(QFileInfo(self).fileName()), 2);

    // Opening the file for writing creates it, which ends the child's polling loop; the file is
    // never written to.
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(info.GetAppCount(self), 1);
}

// A copy of this test program in another folder runs under the same file name: by name it counts,
// as the running program it does not; a second process of this very file does.
TEST(AppInfo, OnlyThisProgramFileCountsAsAnotherInstance)
{
    const TWKAppInfo info;
    const QString self = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(self).fileName();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(self, copy));
    const QString stop = dir.filePath(QStringLiteral("stop"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStopFileVariable), stop);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList args{QStringLiteral("--gtest_filter=AppInfoChild.DISABLED_StayAlive"),
                           QStringLiteral("--gtest_also_run_disabled_tests")};
    // Copies of the program from other folders may already be running, so the later checks compare
    // against these counts instead of fixed numbers.
    const int byNameBefore = info.GetAppCount(name);
    const int ownBefore = info.GetAppCount();

    QProcess other;
    other.setProcessEnvironment(env);
    other.start(copy, args);
    ASSERT_TRUE(other.waitForStarted(10000));
    // Wait until the copy's process runs the copied file (the exec has happened).
    const QDeadlineTimer started(10000);
    while (info.GetAppCount(copy) < 1 && !started.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(info.GetAppCount(copy), 1);
    EXPECT_EQ(info.GetAppCount(name), byNameBefore + 1) << "by file name the copy counts";
    // With no argument the count goes by the running executable's own path, so a file of the same
    // name in another folder does not raise it.
    EXPECT_EQ(info.GetAppCount(), ownBefore) << "the copy in another folder is not this program";

    QProcess same;
    same.setProcessEnvironment(env);
    same.start(self, args);
    ASSERT_TRUE(same.waitForStarted(10000));
    EXPECT_EQ(info.GetAppCount(), ownBefore + 1) << "a second process of this file is another instance";

    // Both children got the same environment, so one stop file ends both.
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_TRUE(same.waitForFinished(30000));
    EXPECT_EQ(info.GetAppCount(), ownBefore);
}

TEST(AppInfo, FolderVersionAndEnvironment)
{
    const TWKAppInfo info;
    // The program folder is returned with a trailing slash.
    EXPECT_EQ(info.AppDirectory(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    // The version the build was made with, read from the top-level build file.
    QFile cmake(QDir::cleanPath(QStringLiteral(FS_TEST_DATA_DIR "/../../CMakeLists.txt")));
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    const auto m = QRegularExpression(QStringLiteral("project\\(\\w+\\s+VERSION\\s+([0-9]+\\.[0-9]+\\.[0-9]+)"))
                       .match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(info.GetAppVersion(), m.captured(1));
    EXPECT_EQ(info.GetFileVers(), m.captured(1) + QStringLiteral(".0"));
    // No argument, a blank string and this executable's path all give the program's four-part
    // version; a file that carries no version gives the fixed text checked below.
    EXPECT_EQ(info.GetFileVers(QStringLiteral("  ")), m.captured(1) + QStringLiteral(".0"));
    EXPECT_EQ(info.GetFileVers(QCoreApplication::applicationFilePath()), m.captured(1) + QStringLiteral(".0"));
    EXPECT_EQ(info.GetFileVers(QStringLiteral(FS_TEST_DATA_DIR "/../../CMakeLists.txt")),
              QStringLiteral("No version specification"));

    EXPECT_EQ(info.GetTempDirectory(), QDir::tempPath() + QLatin1Char('/'));
    const QString idTool = QStandardPaths::findExecutable(QStringLiteral("id"));
    // The user name is checked against the "id -un" output only when that tool is found on the
    // path; otherwise the check is skipped.
    if (!idTool.isEmpty()) {
        QProcess id;
        id.start(idTool, {QStringLiteral("-un")});
        ASSERT_TRUE(id.waitForFinished(10000));
        EXPECT_EQ(info.GetCurrentUser(), QString::fromLocal8Bit(id.readAllStandardOutput().trimmed()));
    }
}

TEST(AppInfo, SizeOfFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4999, 'd'));
    f.close();
    const TWKAppInfo info;
    // The exact byte count written is returned, while a missing file, a folder and an empty path
    // each give 0.
    EXPECT_EQ(info.GetSizeOfFile(path), 4999);
    EXPECT_EQ(info.GetSizeOfFile(dir.filePath(QStringLiteral("missing.dxf"))), 0);
    EXPECT_EQ(info.GetSizeOfFile(dir.path()), 0);
    EXPECT_EQ(info.GetSizeOfFile(QString()), 0);
}

TEST(AppInfo, RegistersAndRemovesAFileType)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // The registration writes below XDG_DATA_HOME, so pointing it at the temporary folder keeps
    // the user's real data folder untouched; the old value is restored at the end.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const TWKAppInfo info;
    EXPECT_TRUE(info.RegistExt(QStringLiteral("kfx"), QStringLiteral("KFXFile"), QStringLiteral("Fan data"),
                               QStringLiteral("/opt/fan select/bin/fanselect"), QStringLiteral("/opt/icons/kfx.png"), 0,
                               QStringLiteral("%1")));
    // The entry's file name is built from the type name, and the MIME package's file name from the
    // extension.
    QFile entry(dir.filePath(QStringLiteral("applications/wk-type-KFXFile.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString desktop = QString::fromUtf8(entry.readAll());
    // The program path contains a space, so it must be quoted in the Exec line, followed by %f for
    // the opened file.
    EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/fan select/bin/fanselect\" %f\n"))) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-kfxfile;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("Icon=/opt/icons/kfx.png\n")));
    QFile package(dir.filePath(QStringLiteral("mime/packages/wk-ext-kfx.xml")));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(package.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.kfx\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Fan data</comment>")));

    // A leading dot and capital letters are accepted when removing; both files go, and a second
    // removal reports false because nothing is left.
    EXPECT_TRUE(info.UnRegistExt(QStringLiteral(".KFX")));
    EXPECT_FALSE(QFile::exists(entry.fileName()));
    EXPECT_FALSE(QFile::exists(package.fileName()));
    EXPECT_FALSE(info.UnRegistExt(QStringLiteral("kfx")));
    // Names that could leave the folders are refused.
    EXPECT_FALSE(info.RegistExt(QStringLiteral("../x"), QStringLiteral("T"), QString(), QStringLiteral("p"), 0,
                                QString()));
    EXPECT_FALSE(info.RegistExt(QStringLiteral("x"), QStringLiteral("a/b"), QString(), QStringLiteral("p"), 0,
                                QString()));
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}

// Reads the whole file, records whether it starts with the UTF-16LE byte-order mark, and decodes
// the bytes after the first two; dropping one final newline keeps "a\nb\n" from ending in an empty
// element; hasBom must not be null, and it stays unchanged when the file cannot be opened.
QStringList readUtf16(const QString& path, bool* hasBom)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    *hasBom = bytes.startsWith("\xFF\xFE");
    QString text = QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Each test gets a fresh temporary folder, and path() joins a file name onto it.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
};

TEST_F(LogFile, FileStateStampsLinesAndRewritesTheFile)
{
    // German settings make the time prefix "dd.MM.yyyy hh:mm", as the pattern and the date check
    // below expect.
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    TWKLogFile log;
    log.SetFilePath(dir_.path());
    EXPECT_EQ(log.FilePath(), dir_.path() + QLatin1Char('/'));
    log.SetFileName(QStringLiteral("LOGFile.txt"));
    log.SetLogState(lsFile);
    log.SetUseTimePrefix(true);
    log.Add(QStringLiteral("first"));

    bool bom = false;
    QStringList lines = readUtf16(path("LOGFile.txt"), &bom);
    EXPECT_TRUE(bom);
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpression stamped(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d first$"));
    EXPECT_TRUE(stamped.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[0].left(10), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    // The file is read before each change: a line written meanwhile by someone else stays.
    {
        QFile f(path("LOGFile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Overwriting the file replaces "first" with "external", so the expected lines prove the
        // log rereads the file before each change instead of writing from its own list.
        f.write(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                    .encode(QStringLiteral("external\n")));
    }
    log.SetUseTimePrefix(false);
    log.Add(QStringLiteral("second"));
    log.EditLast(QStringLiteral("second, edited"));
    lines = readUtf16(path("LOGFile.txt"), &bom);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("external"), QStringLiteral("second, edited")}));
}

TEST_F(LogFile, StatesDecideWhatIsKept)
{
    {
        TWKLogFile log;
        log.SetFilePath(dir_.path());
        log.SetFileName(QStringLiteral("mem.txt"));
        log.Add(QStringLiteral("ignored while deactivated"));
        // While deactivated, Add keeps nothing, not even in memory.
        EXPECT_TRUE(log.MyLOG().isEmpty());
        log.SetLogState(lsMemory);
        // EditLast on an empty list appends the text instead of replacing anything.
        log.EditLast(QStringLiteral("appended to the empty list"));
        log.Add(QStringLiteral("two"));
        log.EditLast(QStringLiteral("two, edited"));
        EXPECT_EQ(log.MyLOG(), (QStringList{QStringLiteral("appended to the empty list"), QStringLiteral("two, edited")}));
        // In memory state nothing reaches the disk until the object is destroyed.
        EXPECT_FALSE(QFile::exists(path("mem.txt")));
    } // saved when destroyed in memory state
    bool bom = false;
    EXPECT_EQ(readUtf16(path("mem.txt"), &bom),
              (QStringList{QStringLiteral("appended to the empty list"), QStringLiteral("two, edited")}));

    TWKLogFile reader;
    reader.SetFilePath(dir_.path());
    reader.SetFileName(QStringLiteral("other.txt"));
    QFile::copy(path("mem.txt"), path("copy.txt"));
    reader.SetFileName(QStringLiteral("copy.txt")); // a fresh log: the old file is deleted
    EXPECT_FALSE(QFile::exists(path("copy.txt")));
    // The file saved above is removed the same way once its name is set, even though it holds
    // earlier lines.
    reader.SetFileName(QStringLiteral("mem.txt"));
    EXPECT_FALSE(QFile::exists(path("mem.txt")));

    // A folder that cannot be made: saving fails and says so.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where the folder should be, so the folder cannot be created and Save
    // returns false.
    reader.SetFilePath(path("blocker"));
    reader.SetFileName(QStringLiteral("x.txt"));
    EXPECT_FALSE(reader.Save());
}

TEST_F(LogFile, ControlFileSetsTheState)
{
    struct Row {
        const char* name;
        const char* content; // nullptr: no control file
        TLogState expected;
    };
    // Only 1 and 2 select memory and file; 3, a non-number, a missing key or another section give
    // deactivated; section and key names ignore letter case, spaces around '=' and CRLF line ends
    // are accepted, and with no control file the state set before stays.
    const Row rows[] = {
        {"memory", "[Configuration]\nLogState=1\n", lsMemory},
        {"file", "[Configuration]\r\nLogState=2\r\n", lsFile},
        {"three_is_deactivated", "[Configuration]\nLogState=3\n", lsDeactive},
        {"not_a_number", "[Configuration]\nLogState=abc\n", lsDeactive},
        {"key_missing", "[Configuration]\nOther=1\n", lsDeactive},
        {"other_section", "[Other]\nLogState=1\n", lsDeactive},
        {"letter_case_ignored", "[configuration]\nlogstate = 2\n", lsFile},
        {"no_file_keeps_state", nullptr, lsMemory},
    };
    for (const Row& r : rows) {
        // Removing the file first keeps the previous row's control file from applying to a row
        // that has none.
        QFile::remove(path("LOG.cfg"));
        if (r.content) {
            QFile f(path("LOG.cfg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.content);
        }
        TWKLogFile log;
        log.SetFilePath(dir_.path());
        log.SetLogState(lsMemory);
        log.CheckControlFile();
        EXPECT_EQ(log.LogState(), r.expected) << r.name;
        // The memory state would save the log when destroyed, as the test above shows, so
        // switching to deactivated leaves the folder without a log file.
        log.SetLogState(lsDeactive); // nothing to save at destruction
    }
}

TEST(LogFileDefaults, StartsDeactivatedInAFolderOfThisUser)
{
    TWKLogFile log;
    EXPECT_EQ(log.LogState(), lsDeactive);
    EXPECT_TRUE(log.FilePath().endsWith(QLatin1Char('/')));
    // The default folder ends with a slash like the others but must not be the shared temporary
    // folder.
    EXPECT_NE(log.FilePath(), QDir::tempPath() + QLatin1Char('/')) << "not the shared temp folder";
    EXPECT_FALSE(log.UseTimePrefix());
}

} // namespace
