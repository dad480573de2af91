// TKFXApplication: the program's name and the event dispatch that shows an escaped exception in
// a message box instead of ending the program.
#include "app/KFXApplication.h"

#include <QMessageBox>

#include <exception>

using namespace Qt::Literals::StringLiterals;

TKFXApplication::TKFXApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(u"KFX"_s);
    setApplicationDisplayName(u"KFX"_s);
    ShowException = [](const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    };
}

bool TKFXApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(u"Unbekannter Fehler."_s);
    }
    return false;
}
