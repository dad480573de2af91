#pragma once
// The program's application object: an exception that escapes an event handler is shown in a
// message box, as the desktop's default handler would, and the program keeps running.

#include <QApplication>

class QTranslator;

#include <functional>

class TKFXApplication : public QApplication {
public:
    TKFXApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// Shows the message of an escaped exception (default: a message box over the active window).
    /// Tests replace it.
    std::function<void(const QString&)> ShowException;
};

/// Installs Qt's own German texts (file, print and colour dialogs, message box buttons) from the
/// system's Qt translations ("qtbase_de"), whatever the system's language. Returns the installed
/// translator (owned by app); null, with a line in the log, when the translations are not
/// installed: Qt's dialogs then speak English.
QTranslator* InstallGermanQtTranslations(QCoreApplication& app);
