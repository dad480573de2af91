#pragma once
// A catalogue file damaged as a broken download or a full disk leaves it: cut short, cut to half
// its size, its last pages missing, or replaced by an error page.

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace fs::test {

// Marks for damageFile's keepBytes (a value of 0 or more keeps that many bytes): half the file
// kept; the whole file replaced by a server's error page; the last three 4 KiB pages cut off (the
// schema at the start stays readable).
constexpr qint64 kHalf = -1;
constexpr qint64 kForeign = -2;
constexpr qint64 kLastPagesMissing = -3;

/// Damages the file at path as keepBytes says; a file that cannot be damaged so fails the test.
inline void damageFile(const QString& path, qint64 keepBytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    if (keepBytes == kForeign) {
        ASSERT_TRUE(f.resize(0));
        f.write("<html>Service unavailable</html>\n");
    } else if (keepBytes == kHalf) {
        ASSERT_TRUE(f.resize(f.size() / 2));
    } else if (keepBytes == kLastPagesMissing) {
        ASSERT_TRUE(f.resize(f.size() - 3 * 4096));
    } else {
        ASSERT_LT(keepBytes, f.size());
        ASSERT_TRUE(f.resize(keepBytes));
    }
}

} // namespace fs::test
