// Folder listing, creation and deletion, the write-access tests, shell open and the report
// button plumbing, on real folders below a temporary directory.
#include "HelpersTestPrint.h"
#include "base/WKFileAccess.h"
#include "base/WKFolders.h"
#include "base/WKPath.h"
#include "base/WKReportButtons.h"
#include "base/WKShellOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace {

// Builds the list in the order given, so each expected list below must be written in exactly the
// order the tested function returns.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromUtf8(n);
    return out;
}

// Parent folders are created first, so a path several levels deep works in one call; the file gets
// one byte. A failing ASSERT here only leaves this helper, and the calling test goes on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// Each test gets a new temporary directory, which is removed when the fixture ends, so tests
// cannot see each other's files.
class Folders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const char* rel) const { return dir_.filePath(QString::fromUtf8(rel)); }
    QTemporaryDir dir_;
};

// Backslashes become forward slashes and an empty path stays empty with no separator added.
// Stripping "/" keeps the root instead of giving an empty string.
TEST(Paths, KeepTheTrailingSeparatorContract)
{
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("a/b")), QStringLiteral("a/b/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("a/b/")), QStringLiteral("a/b/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("Data\\PDF_BA\\")), QStringLiteral("Data/PDF_BA/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), QString());
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("a/b//")), QStringLiteral("a/b"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(WKJoinPath(QStringLiteral("/x/"), QStringLiteral("\\res\\pics")), QStringLiteral("/x/res/pics"));
    // ".." is accepted only inside a name, as in "a..b".
    for (const char* ok : {"a", "a/b", "a\\b", "./a", "a..b"})
        EXPECT_TRUE(WKIsSafeRelativePath(QString::fromUtf8(ok))) << ok;
    // Rejected are the empty text, any ".." component with either separator, absolute paths and
    // drive-letter forms with or without a slash.
    for (const char* bad : {"", "..", "../a", "a/../../b", "a\\..\\b", "/a", "\\a", "C:a", "c:/a"})
        EXPECT_FALSE(WKIsSafeRelativePath(QString::fromUtf8(bad))) << bad;
}

// The names include every prefix of ".dbzip" and an upper-case archive, so a match must take the
// whole extension and ignore case. A folder named like an archive tests the files and folders
// switches.
TEST_F(Folders, FileListComparesWholeExtensions)
{
    for (const char* f : {"Upd.DBZIP", "new.dbzip", "KFX.db", "KFX.dbz", "KFX.d", "KFX.dbzi", "KFX.mdb", "README",
                          ".hidden.dbzip"})
        touch(path(f));
    QDir().mkpath(path("folder.dbzip"));
    QDir().mkpath(path("plain"));

    struct Row {
        const char* name;
        const char* extensions;
        bool exclude, files, folders;
        QStringList expected;
    };
    // Expected lists are in plain character order, so ".hidden.dbzip" comes before "Upd.DBZIP" and
    // both before "new.dbzip". Exclude mode lists the files whose extension does not match and
    // leaves out the folders.
    const Row rows[] = {
        // "KFX.db" and the other prefixes of ".dbzip" are no archives.
        {"archives_only", "*.dbzip", false, true, false, names({".hidden.dbzip", "Upd.DBZIP", "new.dbzip"})},
        {"pattern_case_ignored", "*.DbZip", false, true, false, names({".hidden.dbzip", "Upd.DBZIP", "new.dbzip"})},
        {"two_patterns", "*.db;*.mdb", false, true, false, names({"KFX.db", "KFX.mdb"})},
        {"exclude_mode", "*.dbzip", true, true, false,
         names({"KFX.d", "KFX.db", "KFX.dbz", "KFX.dbzi", "KFX.mdb", "README"})},
        {"folders_only", "*.dbzip", false, false, true, names({"folder.dbzip"})},
        {"files_and_folders", "*.dbzip", false, true, true,
         names({".hidden.dbzip", "Upd.DBZIP", "folder.dbzip", "new.dbzip"})},
        {"neither_files_nor_folders", "*.dbzip", false, false, false, {}},
    };
    for (const Row& r : rows) {
        // The list starts with a stale entry, so an equal result shows that GetFileList replaced
        // the contents rather than appending.
        QStringList list = names({"stale entry"});
        GetFileList(dir_.path(), QString::fromUtf8(r.extensions), r.exclude, list, false, r.files, r.folders);
        EXPECT_EQ(list, r.expected) << r.name;
    }
    QStringList full;
    // A trailing separator on the folder and the full-path flag still give a single slash before
    // the name.
    GetFileList(dir_.path() + QLatin1Char('/'), QStringLiteral("*.mdb"), false, full, true, true, false);
    EXPECT_EQ(full, QStringList{path("KFX.mdb")});
    // A missing folder gives an empty list, and the earlier result in full is cleared as well.
    GetFileList(path("missing"), QStringLiteral("*.mdb"), false, full, true, true, false);
    EXPECT_TRUE(full.isEmpty());
}

// The folder holds a hidden file and folder, a read-only file and links to a file and a folder.
// Only the plain file and the plain folder are expected back.
TEST_F(Folders, FolderEntriesLeaveOutHiddenReadOnlyAndLinks)
{
    touch(path("file.txt"));
    touch(path(".hidden"));
    touch(path("readonly.txt"));
    QFile::setPermissions(path("readonly.txt"), QFile::ReadOwner | QFile::ReadUser);
    QDir().mkpath(path("sub"));
    QDir().mkpath(path(".hiddendir"));
    ASSERT_TRUE(QFile::link(path("sub"), path("linkdir")));
    ASSERT_TRUE(QFile::link(path("file.txt"), path("linkfile")));

    QStringList list;
    // From the three calls: the first flag picks folders, the second files, and the last asks for
    // full paths.
    GetFolderEntries(dir_.path(), true, true, list, false);
    EXPECT_EQ(list, names({"file.txt", "sub"}));
    GetFolderEntries(dir_.path(), true, false, list, true);
    EXPECT_EQ(list, QStringList{path("sub")});
    GetFolderEntries(dir_.path(), false, true, list, false);
    EXPECT_EQ(list, QStringList{QStringLiteral("file.txt")});
}

// The result always ends with a separator, and backslashes in the relative part are accepted.
TEST_F(Folders, ForceFolderPathCreatesLevelsAndClears)
{
    const QString base = dir_.path();
    const QString made = ForceFolderPath(base, QStringLiteral("a\\b"), false);
    EXPECT_EQ(made, base + QStringLiteral("/a/b/"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    // A trailing separator on the base and on the relative part gives the same string, not a
    // doubled separator.
    EXPECT_EQ(ForceFolderPath(base + QLatin1Char('/'), QStringLiteral("a/b/"), false), made);

    touch(made + QStringLiteral("old.png"));
    QDir().mkpath(made + QStringLiteral("deeper/still"));
    // Without the clear flag an existing folder keeps its files. With the flag, files and nested
    // subfolders are removed.
    EXPECT_EQ(ForceFolderPath(base, QStringLiteral("a/b"), false), made);
    EXPECT_TRUE(QFile::exists(made + QStringLiteral("old.png")));
    EXPECT_EQ(ForceFolderPath(base, QStringLiteral("a/b"), true), made);
    EXPECT_TRUE(QDir(made).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));

    // With an empty relative part the base comes back exactly as given, with no separator
    // appended.
    EXPECT_EQ(ForceFolderPath(base, QString(), true), base);
    // Texts that would leave the base create nothing.
    EXPECT_EQ(ForceFolderPath(base, QStringLiteral("../escape"), false), QString());
    // Looks in the parent of the temporary directory, where "../escape" would have been created.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(base).absolutePath() + QStringLiteral("/escape")));
    // Without the base nothing is created below it.
    const QString missingBase = path("missing");
    // The composed path is still returned, but neither the base nor the subfolder is created on
    // disk.
    EXPECT_EQ(ForceFolderPath(missingBase, QStringLiteral("x"), false), missingBase + QStringLiteral("/x/"));
    EXPECT_FALSE(QFileInfo::exists(missingBase));
}

// Preparing the update folder with the clear flag never follows a link, at any level: a link is
// removed itself (or replaced by a real folder), and what it points to stays as it was.
struct LinkLevelCase {
    const char* name;
    const char* relative; // passed to ForceFolderPath below the program folder "prog"
    const char* link;     // the link, relative to "prog"
    const char* pointsTo; // below the "outside" folder; empty: a dangling link
    const char* before;   // a plain file laid into "prog" before (relative to "prog"), or empty
};

// gtest prints parameters with this overload, so a failing case is named in the output instead of
// being shown as raw struct bytes.
void PrintTo(const LinkLevelCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every file below folder with its content, links shown as links.
QStringList treeOf(const QString& folder)
{
    // QDirIterator is not given FollowSymlinks, so a link is listed once with its target and is
    // never entered. Lines start with the separator after the folder.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        QString line = p.mid(folder.size());
        if (fi.isSymLink())
            line += QStringLiteral(" -> ") + fi.symLinkTarget();
        else if (fi.isFile()) {
            QFile f(p);
            line += QStringLiteral(" = ") + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
        }
        out << line;
    }
    // Sorting makes the comparison independent of the order in which the directory is read.
    out.sort();
    return out;
}

// Each case builds its own temporary directory, with "prog" and "outside" side by side, so a link
// can point out of the program folder.
class FolderLinks : public ::testing::TestWithParam<LinkLevelCase> {};

TEST_P(FolderLinks, ClearingNeverReachesTheLinksTarget)
{
    const LinkLevelCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prog = dir.filePath(QStringLiteral("prog"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    touch(outside + QStringLiteral("/precious.txt"));
    touch(outside + QStringLiteral("/sub/deeper.txt"));
    QDir().mkpath(prog);
    // An empty before or pointsTo means no extra file, or a link to "gone", which is never
    // created.
    if (*c.before)
        touch(prog + u'/' + QString::fromUtf8(c.before));
    const QString link = prog + u'/' + QString::fromUtf8(c.link);
    QDir().mkpath(QFileInfo(link).absolutePath());
    const QString target = *c.pointsTo ? outside + u'/' + QString::fromUtf8(c.pointsTo) : dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QFile::link(target, link));
    const QStringList outsideBefore = treeOf(outside);
    ASSERT_EQ(outsideBefore.size(), 3); // precious.txt, sub, sub/deeper.txt

    // The call under test, with the clear flag set.
    const QString made = ForceFolderPath(prog, QString::fromUtf8(c.relative), true);

    EXPECT_EQ(treeOf(outside), outsideBefore);
    EXPECT_EQ(made, prog + u'/' + QString::fromUtf8(c.relative) + u'/');
    const QFileInfo result(ExcludeTrailingPathDelimiter(made));
    EXPECT_TRUE(result.isDir() && !result.isSymLink());
    // Whether the link was the folder itself, a level above it or an entry inside it, no link may
    // remain at its path: it has either been removed or replaced by a real folder.
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link is still there";
    EXPECT_TRUE(treeOf(made).isEmpty()) << treeOf(made).join(u' ').toStdString();
    // Once more, now that the folder is real: it is emptied again, and still nothing outside.
    touch(made + QStringLiteral("left.bin"));
    EXPECT_EQ(ForceFolderPath(prog, QString::fromUtf8(c.relative), true), made);
    EXPECT_TRUE(treeOf(made).isEmpty());
    EXPECT_EQ(treeOf(outside), outsideBefore);
}

// A pointsTo of "." aims at the outside root itself, so clearing through the link would delete
// precious.txt.
INSTANTIATE_TEST_SUITE_P(Levels, FolderLinks,
    ::testing::Values(LinkLevelCase { "the_folder_is_a_link", "WUFolder", "WUFolder", "", "" },
        LinkLevelCase { "the_folder_is_a_link_to_a_folder", "WUFolder", "WUFolder", "sub", "" },
        LinkLevelCase { "the_folder_links_to_the_outside_root", "WUFolder", "WUFolder", ".", "" },
        LinkLevelCase { "a_link_directly_inside", "WUFolder", "WUFolder/inner", ".", "WUFolder/file.tmp" },
        LinkLevelCase { "a_link_two_levels_inside", "WUFolder", "WUFolder/a/b", ".", "WUFolder/a/file.tmp" },
        LinkLevelCase { "a_link_to_a_file_inside", "WUFolder", "WUFolder/f", "precious.txt", "WUFolder/x.tmp" },
        LinkLevelCase { "a_level_above_is_a_link", "up/WUFolder", "up", ".", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Folders, DeleteFolderRemovesTreesButNeverFollowsLinks)
{
    const QString outside = path("outside");
    touch(outside + QStringLiteral("/precious.txt"));
    touch(path("tree/a/b/file.txt"));
    ASSERT_TRUE(QFile::link(outside, path("tree/a/link")));

    // A trailing separator is accepted. The link inside the tree goes, but the folder it points to
    // keeps its file.
    EXPECT_TRUE(DeleteFolder(path("tree/")));
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/precious.txt")));
    // Deleting a path that no longer exists returns false.
    EXPECT_FALSE(DeleteFolder(path("tree")));
    touch(path("single.txt"));
    // A plain file is removed too, not only folders.
    EXPECT_TRUE(DeleteFolder(path("single.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("single.txt")));
}

TEST_F(Folders, DeleteFolderRefusesPathsThatWouldTakeTooMuch)
{
    // A link to a folder is refused as a whole: neither the link nor its target go.
    touch(path("target/keep.txt"));
    ASSERT_TRUE(QFile::link(path("target"), path("linked")));
    EXPECT_FALSE(DeleteFolder(path("linked")));
    EXPECT_TRUE(QFileInfo(path("linked")).isSymLink());
    EXPECT_TRUE(QFile::exists(path("target/keep.txt")));
    // Empty and blank paths, the root and the folder of the running program (and above it).
    const QString program = QCoreApplication::applicationDirPath();
    // Blank text, the root in two spellings, the program's folder with and without a separator,
    // and its parent are all refused.
    for (const QString& refused : {QString(), QStringLiteral("  "), QStringLiteral("/"), QStringLiteral("//"), program,
                                   program + QStringLiteral("/"), QFileInfo(program).absolutePath()})
        EXPECT_FALSE(DeleteFolder(refused)) << refused.toStdString();
    EXPECT_TRUE(QFileInfo(program).isDir());
}

// The write test creates and then removes a probe file named "Access.test".
TEST_F(Folders, WriteTestLeavesNothingAndRemovesAStaleFile)
{
    EXPECT_TRUE(CanWriteToFolder(dir_.path()));
    EXPECT_FALSE(QFileInfo::exists(path("Access.test")));

    // A leftover of a crashed run is removed and the test made again.
    touch(path("Access.test"));
    EXPECT_TRUE(CanWriteToFolder(dir_.path() + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(path("Access.test")));

    // A folder of that name is not removed, and the test fails.
    QDir().mkpath(path("Access.test"));
    // A folder with the probe's name blocks the test, and it is not removed to make room.
    EXPECT_FALSE(CanWriteToFolder(dir_.path()));
    EXPECT_TRUE(QFileInfo(path("Access.test")).isDir());

    EXPECT_FALSE(CanWriteToFolder(path("missing")));
    EXPECT_FALSE(CanWriteToFolder(QString()));
    // The probe folder left above is a real, empty, writable folder, so writing into it succeeds.
    const TWKSystemFolderAccess system;
    EXPECT_TRUE(system.CanWriteToFolder(path("Access.test")));
}

TEST_F(Folders, FileAccessFollowsThePermissions)
{
    touch(path("data.txt"));
    QFile::setPermissions(path("data.txt"), QFile::ReadOwner | QFile::WriteOwner);
    // Permissions are set for the owner only, and the test process owns the file.
    EXPECT_TRUE(HasFileAccess(kGenericWrite, dir_.path()));
    EXPECT_TRUE(HasFileAccess(kGenericRead | kGenericWrite, path("data.txt")));
    // No execute bit for anyone: even a process running as root may not execute it.
    EXPECT_FALSE(HasFileAccess(kGenericExecute, path("data.txt")));
    EXPECT_FALSE(HasFileAccess(kGenericAll, path("data.txt")));
    EXPECT_FALSE(HasFileAccess(kGenericRead, path("missing.txt")));
    EXPECT_FALSE(HasFileAccess(0, path("data.txt")));
    // Root can write whatever the mode bits say, so the read-only check only runs for other users.
    if (geteuid() != 0) {
        QFile::setPermissions(path("data.txt"), QFile::ReadOwner);
        EXPECT_FALSE(HasFileAccess(kGenericWrite, path("data.txt")));
    }
    const TWKSystemFolderAccess system;
    EXPECT_TRUE(system.HasFileAccess(kGenericWrite, dir_.path()));
}

// Receives what the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // setUrlHandler calls this slot by name through moc, so the name and the QUrl argument must
    // match the "open" string used below.
    void open(const QUrl& url) { urls << url; }
};

TEST_F(Folders, ShellOpenHandsFilesAndAddressesToTheDesktop)
{
    UrlCatcher catcher;
    // Handlers are installed for file and https only, so any other scheme would not be caught
    // here.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    touch(path("doc.pdf"));
    EXPECT_TRUE(ShellOpen(path("doc.pdf")));
    // A bare name with a folder argument resolves to the same local file URL as the full path.
    EXPECT_TRUE(ShellOpen(QStringLiteral("doc.pdf"), QString(), dir_.path()));
    EXPECT_TRUE(ShellOpen(QStringLiteral("https://example.invalid/a b.pdf")));
    // Blank text is refused before the desktop is asked, so only three URLs reach the catcher.
    EXPECT_FALSE(ShellOpen(QStringLiteral("  ")));
    // The handlers are removed before the fatal assertion, which could otherwise return with them
    // still installed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(path("doc.pdf")));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(path("doc.pdf")));
    EXPECT_EQ(catcher.urls[2].scheme(), QStringLiteral("https"));
    // The space stays in the decoded path of the URL.
    EXPECT_EQ(catcher.urls[2].path(), QStringLiteral("/a b.pdf"));
}

// Derives from QObject so it can be found among a form's children, and stores the last set it was
// given.
class FakeReport : public QObject, public TWKReportPreviewButtons {
public:
    using QObject::QObject;
    TPreviewButtons buttons;
    void SetPreviewButtons(TPreviewButtons b) override { buttons = b; }
    TPreviewButtons PreviewButtons() const override { return buttons; }
};

TEST(ReportButtons, EveryReportOfAFormGetsTheSetOrTheDefault)
{
    QObject form;
    auto* direct = new FakeReport(&form);
    auto* panel = new QObject(&form);
    auto* nested = new FakeReport(panel);
    // Both the direct child and the report below an intermediate panel are reached. An empty set
    // stands for the default buttons.
    SetFormReportButtons(&form, {});
    EXPECT_EQ(direct->buttons, kDefaultPreviewButtons);
    EXPECT_EQ(nested->buttons, kDefaultPreviewButtons);
    EXPECT_TRUE(kDefaultPreviewButtons.testFlag(TPreviewButton::pbPrint));
    EXPECT_TRUE(kDefaultPreviewButtons.testFlag(TPreviewButton::pbExportQuick));
    EXPECT_FALSE(kDefaultPreviewButtons.testFlag(TPreviewButton::pbEdit));
    SetFormReportButtons(&form, TPreviewButton::pbPrint | TPreviewButton::pbSave);
    EXPECT_EQ(nested->buttons, TPreviewButton::pbPrint | TPreviewButton::pbSave);
    // Calls with a null form or a null report only need to return, and no result is checked.
    SetFormReportButtons(nullptr, {});
    SetReportPreviewButtons(nullptr, {});
}

} // namespace

#include "helpers_folders_test.moc"
