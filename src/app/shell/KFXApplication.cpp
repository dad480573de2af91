// TKFXApplication: the program's name and the event dispatch that shows an escaped exception in
// a message box instead of ending the program.
#include "KFXApplication.h"

#include "UserMessages.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

using namespace Qt::Literals::StringLiterals;

QTranslator* InstallGermanQtTranslations(QCoreApplication& app)
{
    // The translator is parented to app, so app owns and deletes it; on failure it is deleted here
    // instead, because it was never installed.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Installing is only tried once loading has worked, so a missing file and a refused install
    // both end in the same warning and a null result.
    if (!translator->load(u"qtbase_de"_s, folder) || !QCoreApplication::installTranslator(translator)) {
        qWarning("Qt's German translations (qtbase_de.qm) are not installed in %s", qPrintable(folder));
        delete translator;
        return nullptr;
    }
    return translator;
}

TKFXApplication::TKFXApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(u"KFX"_s);
    setApplicationDisplayName(u"KFX"_s);
    InstallGermanQtTranslations(*this);
    // The default handler; tests replace it.
    ShowException = [](const QString& text) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    };
}

bool TKFXApplication::notify(QObject* receiver, QEvent* event)
{
    // Any exception that escapes a handler is caught here, so it cannot end the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(UserTextOf(e));
    } catch (...) {
        ShowException(u"Unbekannter Fehler."_s);
    }
    // After the message has been shown, the event counts as not handled and the event loop goes
    // on.
    return false;
}
