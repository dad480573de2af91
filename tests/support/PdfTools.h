#pragma once
// Reading a PDF the way a user's tools do: its text through poppler's pdftotext, its page count
// through pdfinfo. A missing tool fails the test with the package to install.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace fs::test {

inline QString runPoppler(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << tool.toStdString() << " cannot be started: install poppler-utils";
        return {};
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The text of the whole PDF (page: 1-based page only), in reading order, lines as pdftotext
/// lays them out.
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-layout") << path << QStringLiteral("-");
    return runPoppler(QStringLiteral("pdftotext"), args);
}

/// The PDF's number of pages; -1 when pdfinfo does not say.
inline int pdfPageCount(const QString& path)
{
    const QString info = runPoppler(QStringLiteral("pdfinfo"), { path });
    const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// Blanks collapsed to one space, so that a test can look for "Seite 1 von 3" whatever spacing the
/// layout gave.
inline QString simplifiedText(const QString& text) { return text.simplified(); }

} // namespace fs::test
