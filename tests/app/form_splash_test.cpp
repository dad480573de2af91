// The splash window: when it closes (minimum time and start-up, in either order, with a timer the
// test fires by hand), its progress steps and digits, and its pictures, including the start
// picture of "res.dat", which is extracted into a private folder with the archive entry checks.
#include "FormSplash.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>
#include <zip.h>

namespace {

// Keeps the requested time and callback instead of timing anything, so a test ends the minimum
// time by calling Fire. Fire does nothing after Stop, like a stopped timer; startedMs stays −1
// until Start is called.
class FakeTimer : public TSplashTimer {
public:
    void Start(int ms, std::function<void()> onTimeout) override
    {
        startedMs = ms;
        callback = std::move(onTimeout);
        running = true;
    }
    void Stop() override
    {
        running = false;
    }
    void Fire()
    {
        if (running && callback)
            callback();
    }
    int startedMs = -1;
    bool running = false;
    std::function<void()> callback;
};

// form is a QPointer, so it turns null once the window deletes itself; timer points into the timer
// that the window owns.
struct Splash {
    QPointer<TFormSplash> form;
    /// The window, which must still exist (a test that closed it checks form.isNull() instead).
    TFormSplash& f() const
    {
        TFormSplash* p = form.data();
        // Throwing instead of dereferencing null turns a vanished window into a reported test
        // failure.
        if (!p)
            throw std::logic_error("the splash window is gone");
        return *p;
    }
    FakeTimer* timer = nullptr;
    int closedSignals = 0;
};

Splash makeSplash(const QString& appFolder, const QString& title = QStringLiteral("KFX"))
{
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    auto timer = std::make_unique<FakeTimer>();
    Splash s;
    s.timer = timer.get();
    // The window has no parent; each test either deletes it or lets it delete itself after
    // closing.
    s.form = new TFormSplash(appFolder, std::move(timer), title);
    return s;
}

void deletePending()
{
    // Delivers pending deferred deletes without running an event loop, so a self-deleting window
    // is gone right afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(FormSplash, ClosesWhenStartupIsDoneAfterTheMinimumTime)
{
    QTemporaryDir dir;
    Splash s = makeSplash(dir.path());
    int closed = 0;
    QObject::connect(s.form, &TFormSplash::Closed, [&closed] { ++closed; });
    s.f().show();
    // show starts the minimum display time of 1000 ms.
    EXPECT_EQ(s.timer->startedMs, 1000);
    EXPECT_TRUE(s.timer->running);

    s.f().SetInitializationDone(true); // start-up shorter than the minimum time
    EXPECT_FALSE(s.f().IsClosed());
    EXPECT_TRUE(s.f().isVisible());
    // The minimum time ends after start-up finished, so the window closes now.
    s.timer->Fire();
    // The window is closed but not yet deleted until the deferred delete is delivered.
    ASSERT_TRUE(s.form);
    EXPECT_TRUE(s.f().IsClosed());
    EXPECT_EQ(closed, 1);
    deletePending();
    EXPECT_TRUE(s.form.isNull()); // the window deletes itself
}

TEST(FormSplash, ClosesAtOnceWhenTheMinimumTimeIsAlreadyOver)
{
    QTemporaryDir dir;
    Splash s = makeSplash(dir.path());
    s.f().show();
    // The minimum time ends first: the timer stops, but the window waits for start-up.
    s.timer->Fire();
    EXPECT_FALSE(s.timer->running);
    EXPECT_FALSE(s.f().IsClosed());
    EXPECT_TRUE(s.f().isVisible());
    s.f().SetInitializationDone(false); // a request to close without a finished start-up
    EXPECT_FALSE(s.f().IsClosed());
    s.f().close(); // the window manager's close is refused too
    EXPECT_FALSE(s.f().IsClosed());
    s.f().SetInitializationDone(true);
    EXPECT_TRUE(s.f().IsClosed());
    deletePending();
    EXPECT_TRUE(s.form.isNull());
}

TEST(FormSplash, ProgressStepsAndDigits)
{
    QTemporaryDir dir;
    Splash s = makeSplash(dir.path());
    // 11 steps make each NextStep(-1) worth 100 / 11 percent.
    s.f().SetCircProgress(11);
    EXPECT_DOUBLE_EQ(s.f().Position(), 0);
    EXPECT_EQ(s.f().DigitsText(), QStringLiteral("0%"));
    for (int i = 0; i < 5; ++i)
        s.f().NextStep(-1);
    // 5 × 100 / 11 = 45.45…
    EXPECT_NEAR(s.f().Position(), 45.4545, 1e-3);
    EXPECT_EQ(s.f().DigitsText(), QStringLiteral("45%"));
    s.f().SetAsPercent(false);
    EXPECT_EQ(s.f().DigitsText(), QStringLiteral("45"));
    s.f().SetAsPercent(true);
    // 5 + 6 = 11 steps reach 100.
    for (int i = 0; i < 6; ++i)
        s.f().NextStep(-1);
    EXPECT_NEAR(s.f().Position(), 100, 1e-9);
    EXPECT_EQ(s.f().DigitsText(), QStringLiteral("100%"));
    s.f().NextStep(-1); // a step too many stays at the end
    EXPECT_NEAR(s.f().Position(), 100, 1e-9);

    s.f().NextStep(5.5); // a position: 5.5 of 11 steps
    EXPECT_NEAR(s.f().Position(), 50, 1e-9);
    // A text step sets the info line; position 11 of 11 gives 100.
    s.f().NextStep(QStringLiteral("<b>Katalog</b>"), 11);
    EXPECT_NEAR(s.f().Position(), 100, 1e-9);
    EXPECT_EQ(s.f().InfoText(), QStringLiteral("<b>Katalog</b>"));

    s.f().SetCircProgress(0); // no steps: one step finishes
    s.f().NextStep();
    EXPECT_NEAR(s.f().Position(), 100, 1e-9);
    // The window was never closed, so it is deleted directly.
    delete s.form;
}

TEST(FormSplash, SubProgressIsShownOnlyWhileAnUpdateFetchesFiles)
{
    QTemporaryDir dir;
    Splash s = makeSplash(dir.path());
    EXPECT_FALSE(s.f().SubProgressVisible());
    // 4 files make each sub step 25 percent; two steps give 50.
    s.f().SetCircSubProgress(4);
    EXPECT_TRUE(s.f().SubProgressVisible());
    s.f().NextSubStep();
    s.f().NextSubStep();
    EXPECT_NEAR(s.f().SubPosition(), 50, 1e-9);
    EXPECT_EQ(s.f().SubDigitsText(), QStringLiteral("50%"));
    s.f().NextSubStep(3); // 3 of 4 files
    EXPECT_NEAR(s.f().SubPosition(), 75, 1e-9);
    s.f().HideSubProgress();
    EXPECT_FALSE(s.f().SubProgressVisible());
    delete s.form;
}

// Encodes a red w × h picture in memory; each test uses distinct sizes, so Picture().size() shows
// which file was loaded.
QByteArray pictureBytes(int w, int h, const char* format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are created first; true only when the file opened and every byte was
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Entry {
    std::string name;
    QByteArray data;
};

bool makeArchive(const QString& path, const std::vector<Entry>& entries)
{
    int err = 0;
    // ZIP_TRUNCATE makes an existing archive at path start empty.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const Entry& e : entries) {
        // A freep of 0 means libzip reads from e.data without freeing it, so entries must outlive
        // zip_close.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source that was not added still belongs to the caller, and the half-built archive
            // is discarded.
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    // The archive is written only here; zip_close returns 0 on success.
    return zip_close(za) == 0;
}

using fs::test::tree;

TEST(FormSplash, SplashPictureFromTheProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Source/Splash_Screen.png")), pictureBytes(20, 10, "PNG")));
    Splash s = makeSplash(dir.path());
    // No res.dat exists in this folder, so there is no start picture to fall back on.
    EXPECT_TRUE(s.f().Picture().isNull());
    // The backslash path is resolved against the program folder.
    s.f().SetSplashPic(QStringLiteral("Source\\Splash_Screen.png"));
    EXPECT_EQ(s.f().Picture().size(), QSize(20, 10));
    // A missing file clears the picture instead of keeping the previous one.
    s.f().SetSplashPic(QStringLiteral("Source\\Missing.png"));
    EXPECT_TRUE(s.f().Picture().isNull());
    delete s.form;
}

TEST(FormSplash, StartPictureOfResDatLeavesTheProgramFolderAlone)
{
    // The archive needs JPEG data, which this Qt may be unable to write.
    if (!QImageWriter::supportedImageFormats().contains("jpg"))
        GTEST_SKIP() << "no JPEG support in this Qt";
    QTemporaryDir dir;
    ASSERT_TRUE(makeArchive(dir.filePath(QStringLiteral("res.dat")),
                            {{"Start_KFX.jpg", pictureBytes(30, 12, "JPG")},
                             {"Start_Fan_Select.jpg", pictureBytes(16, 8, "JPG")}}));
    // Whatever a user keeps in "Temp" below the program folder stays.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Temp/keep.txt")), "mine"));
    // Snapshot of every path under the program folder; comparing later shows the extraction writes
    // nothing there, "Temp" included.
    const QStringList before = tree(dir.path());

    Splash s = makeSplash(dir.path());
    EXPECT_TRUE(s.f().HasStartPicture()) << s.f().StartPictureError().toStdString();
    // 30 × 12 is Start_KFX.jpg, the picture for the default title.
    EXPECT_EQ(s.f().Picture().size(), QSize(30, 12));
    EXPECT_EQ(tree(dir.path()), before);
    // Without the splash picture the start picture stays.
    s.f().SetSplashPic(QStringLiteral("Source\\Splash_Screen.png"));
    EXPECT_EQ(s.f().Picture().size(), QSize(30, 12));
    delete s.form;

    Splash titled = makeSplash(dir.path(), QStringLiteral("Fan Select")); // blanks become "_"
    EXPECT_EQ(titled.form->Picture().size(), QSize(16, 8));
    delete titled.form;
    // Even after both windows are gone, the program folder is exactly as before.
    EXPECT_EQ(tree(dir.path()), before);
}

TEST(FormSplash, ArchiveWithAnEntryOutsideItsFolderIsRefused)
{
    QTemporaryDir dir;
    // The process id keeps the escaping name unique between parallel runs.
    const QString escapeName = QStringLiteral("splash_escape_%1.jpg").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(makeArchive(dir.filePath(QStringLiteral("res.dat")),
                            {{"Start_KFX.jpg", pictureBytes(30, 12, "PNG")},
                             {"../" + escapeName.toStdString(), QByteArray("x")}}));
    const QStringList before = tree(dir.path());
    Splash s = makeSplash(dir.path());
    // Although Start_KFX.jpg is valid, one escaping entry makes the whole archive refused, with an
    // error text.
    EXPECT_FALSE(s.f().HasStartPicture());
    EXPECT_FALSE(s.f().StartPictureError().isEmpty());
    EXPECT_TRUE(s.f().Picture().isNull());
    // The escaped name is looked for in the system temp folder, where "../" would have placed it.
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(escapeName)));
    EXPECT_EQ(tree(dir.path()), before);
    delete s.form;
}

} // namespace
