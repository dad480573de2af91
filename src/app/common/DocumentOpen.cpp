// OpenDocument: a document opened with the desktop, and the way to its folder when the desktop has
// no program for it.
#include "DocumentOpen.h"

#include "base/WKLanguage.h"
#include "base/WKShellOpen.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

// The file's name goes into the translated sentence, and its folder follows on a line of its own
// after an empty line. TranslateText gets the text with %1 still in it, so a translation must keep
// that marker.
QString DocumentNotOpenedText(const QString& file)
{
    const QFileInfo info(file);
    return TranslateText(u"Die Datei „%1“ kann nicht geöffnet werden: Auf diesem Rechner ist kein Programm für "
                         u"diese Art von Datei eingerichtet."_s)
               .arg(info.fileName())
        + u"\n\n"_s + TranslateText(u"Sie liegt im Ordner:"_s) + u'\n' + info.absolutePath();
}

QString FolderNotOpenedText(const QString& folder)
{
    return TranslateText(u"Der Ordner „%1“ kann auch nicht geöffnet werden: Auf diesem Rechner ist kein "
                         u"Dateimanager eingerichtet."_s)
        .arg(folder);
}

// Each service may be empty and is checked before it is called. Without Open nothing is opened,
// and without Offer the folder is never offered.
TDocumentOpenResult OpenDocument(const QString& file, const TDocumentOpenServices& services)
{
    if (services.Open && services.Open(file))
        return TDocumentOpenResult::Opened;
    // Without a word the click would just do nothing (the desktop's reason is only in the log).
    const QString folder = QFileInfo(file).absolutePath();
    // A declined offer, or no Offer at all, ends here without any further message.
    if (!services.Offer || !services.Offer(DocumentNotOpenedText(file), TranslateText(u"Ordner öffnen"_s)))
        return TDocumentOpenResult::NotOpened;
    if (services.Open && services.Open(folder))
        return TDocumentOpenResult::FolderOpened;
    if (services.Message)
        services.Message(FolderNotOpenedText(folder));
    return TDocumentOpenResult::NotOpened;
}

TDocumentOpenServices DesktopOpenServices(QWidget* parent)
{
    TDocumentOpenServices s;
    s.Open = [](const QString& target) { return ShellOpen(target); };
    // exec makes the box modal. "Schließen" is the default button, so Enter closes the box rather
    // than opening the folder. Escape or the window's close button also leave clickedButton
    // different from take, which gives false.
    s.Offer = [parent](const QString& text, const QString& button) {
        QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::NoButton, parent);
        box.setObjectName(u"DocumentNotOpened"_s);
        QPushButton* take = box.addButton(button, QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(TranslateText(u"Schließen"_s), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == take;
    };
    s.Message = [parent](const QString& text) { QMessageBox::information(parent, QString(), text); };
    return s;
}
