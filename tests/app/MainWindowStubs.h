#pragma once
// Stand-ins for what the main window asks of the desktop when a test starts it: message boxes
// that only record their texts (the update question declined), a program folder that counts as
// writable, and the start options that put them in place.

#include "FormMain.h"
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

/// The options of a main window started on folder (with its trailing "/") as the only running
/// copy of the program, asking access and dialogs.
inline TFormMainOptions windowOptions(const QString& folder, const TWKFolderAccess& access, TAppDialogs& dialogs)
{
    TFormMainOptions options;
    options.AppFolder = folder;
    options.FolderAccess = &access;
    options.Dialogs = &dialogs;
    options.AppCount = [] { return 1; };
    return options;
}

} // namespace apptest
