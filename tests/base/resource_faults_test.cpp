// Downloads under resource faults: the disk fills up during the transfer (a file-size limit in a
// child process), or the folder cannot be written. Each must end with the clear "cannot create
// local file" status and message, the older copy of the document untouched and no partial file
// left in the folder.
#include "support/LoopbackHttpServer.h"
#include "base/WKDownload.h"
#include "base/WKNotifier.h"
#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Content written to the document before every case; each failure case expects exactly these bytes
// back once the child has finished.
const QByteArray kOldCopy = QByteArrayLiteral("older copy of the drawing, still good");

// Builds the same 300000 bytes on every call, well past the 64 * 1024 limit, so the limited case
// must fail partway through writing; e.g. i = 0 gives 'A' and i = 1 gives 'N'.
std::string body()
{
    std::string s(300000, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char('A' + (i * 13 + i / 97) % 26);
    return s;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Collects every message the download reports, so the child can send them back joined by '|'.
class RecordingNotifier : public TWKNotifier {
public:
    QStringList messages;
    void ShowMessage(const QString& text) override { messages << text; }
};

struct FaultCase {
    const char* name;
    // Passed to runInChild as the file-size limit; 0 makes even the first write fail.
    long long maxFileBytes; // -1: no limit
    bool readOnlyFolder;
    bool expectSuccess;
};

class DownloadUnderFault : public ::testing::TestWithParam<FaultCase> {
protected:
    static void SetUpTestSuite()
    {
        // Cleared so that the request to the loopback server goes straight to it and not through a
        // proxy.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(v);
        server_ = new LoopbackHttpServer;
        // Every request for this path gets status 200 and the full body.
        server_->on("/drawing.pdf", [](const auto& send) { LoopbackHttpServer::sendResponse(send, 200, body()); });
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // An ordinary user must reach the folder (the child drops root rights for the read-only case).
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        folder_ = dir_.filePath(QStringLiteral("Data"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        local_ = folder_ + QStringLiteral("/drawing.pdf");
        QFile f(local_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOldCopy);
        f.close();
        QFile::setPermissions(local_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Makes the folder writable again, even after a failed case, so the temporary directory can be
    // removed.
    void TearDown() override { setFolderWritable(true); }

    void setFolderWritable(bool writable) const
    {
        // Only the owner's write bit is switched on or off; reading and listing the folder keep
        // working either way.
        QFile::Permissions p = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                               QFile::ReadOther | QFile::ExeOther;
        if (writable)
            p |= QFile::WriteOwner;
        QFile::setPermissions(folder_, p);
    }

    static LoopbackHttpServer* server_;
    QTemporaryDir dir_;
    QString folder_;
    QString local_;
};

LoopbackHttpServer* DownloadUnderFault::server_ = nullptr;

TEST_P(DownloadUnderFault, FailsClearlyKeepsTheOldCopyAndLeavesNoPartialFile)
{
    const FaultCase& c = GetParam();
    // The folder is made read-only in the parent before the child starts.
    if (c.readOnlyFolder)
        setFolderWritable(false);
    const QString url = QString::fromStdString(server_->url("/drawing.pdf"));
    // The lambda copies url and local by value, not this, so the child only uses its own copies.
    const QString local = local_;
    const fs::test::ChildOutcome outcome =
        fs::test::runInChild({c.maxFileBytes, c.readOnlyFolder}, [url, local] {
            RecordingNotifier notifier;
            SetNotifier(&notifier);
            // A value the download is not expected to return, so a status that was never set shows
            // up.
            int status = -99;
            const bool ok = DownloadFileDirect(url, local, status, false);
            SetNotifier(nullptr);
            // Reply shape, e.g. "0 555 Cannot create local file: …/Data/drawing.pdf"; a bool
            // prints as 1 or 0.
            return std::to_string(ok) + " " + std::to_string(status) + " " +
                   notifier.messages.join(QLatin1Char('|')).toStdString();
        });
    // Made writable again before any assertion can end the test early.
    setFolderWritable(true);
    ASSERT_TRUE(outcome.result) << outcome.failure;

    std::istringstream in(*outcome.result);
    int ok = -1;
    int status = -1;
    in >> ok >> status;
    std::string message;
    // std::ws drops the space after the status; getline keeps the rest, spaces included.
    std::getline(in >> std::ws, message);
    if (c.expectSuccess) {
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(readAll(local_), QByteArray::fromStdString(body()));
    } else {
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(status, 555);
        // Exact equality also requires exactly one message, since a second one would be appended
        // after a '|'.
        EXPECT_EQ(message, "Cannot create local file: " + local_.toStdString());
        EXPECT_EQ(readAll(local_), kOldCopy);
    }
    // Hidden and system entries are listed too, so a leftover temporary file of any kind fails the
    // check.
    EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("drawing.pdf")});
}

// Each case's name is used as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Faults, DownloadUnderFault,
    ::testing::Values(FaultCase{"disk_fills_up_during_the_transfer", 64 * 1024, false, false},
        FaultCase{"disk_full_from_the_start", 0, false, false}, FaultCase{"read_only_folder", -1, true, false},
        FaultCase{"no_fault_replaces_the_old_copy", -1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
