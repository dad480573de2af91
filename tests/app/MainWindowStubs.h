#pragma once
// Stand-ins for what the main window asks of the desktop when a test starts it: message boxes
// that only record their texts (the update question declined) and a program folder that counts
// as writable.

#include "app/FormMain.h"
#include "base/WKFileAccess.h"

#include <QStringList>

namespace apptest {

/// Records warnings and errors instead of showing them; declines the update question.
class SilentDialogs : public TAppDialogs {
public:
    QStringList messages;
    void Warning(QWidget*, const QString& text) override { messages << text; }
    void Error(QWidget*, const QString& text) override { messages << text; }
    int AskUpdate(QWidget*) override { return 0; }
};

/// Every folder and file may be written.
class Writable : public TWKFolderAccess {
public:
    bool HasFileAccess(quint32, const QString&) const override { return true; }
    bool CanWriteToFolder(const QString&) const override { return true; }
};

} // namespace apptest
