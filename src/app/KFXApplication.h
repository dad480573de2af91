#pragma once
// The program's application object: an exception that escapes an event handler is shown in a
// message box, as the desktop's default handler would, and the program keeps running.

#include <QApplication>

#include <functional>

class TKFXApplication : public QApplication {
public:
    TKFXApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// Shows the message of an escaped exception (default: a message box over the active window).
    /// Tests replace it.
    std::function<void(const QString&)> ShowException;
};
