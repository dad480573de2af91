// The message-box notifier, the download progress shown in TFormSearchScreen, and installing both
// as the base library's services.
#include "base/widgets/WKWidgetServices.h"

#include "base/widgets/SearchScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

void TWKMessageBoxNotifier::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

TWKSearchScreenProgress::TWKSearchScreenProgress() : form_(new TFormSearchScreen()) {}

TWKSearchScreenProgress::~TWKSearchScreenProgress()
{
    Close();
}

void TWKSearchScreenProgress::AllowCancel()
{
    if (form_)
        form_->AllowCancel();
}

void TWKSearchScreenProgress::SetInfo(const QString& info)
{
    if (form_)
        form_->SetInfo(info);
}

void TWKSearchScreenProgress::SetStep(double steps)
{
    if (form_)
        form_->SetStep(steps);
}

void TWKSearchScreenProgress::Show()
{
    if (form_)
        form_->ShowCentred();
    shown_ = true;
}

void TWKSearchScreenProgress::NextStep()
{
    if (form_)
        form_->NextStep();
}

bool TWKSearchScreenProgress::CancelRequested()
{
    QCoreApplication::processEvents();
    // A window closed from outside (by the window manager) cancels like Esc.
    TFormSearchScreen* form = form_.data(); // read once: events processed above may have deleted it
    return !form || (shown_ && !form->isVisible()) || form->StopSearch();
}

void TWKSearchScreenProgress::Close()
{
    if (form_)
        form_->close(); // frees itself
    form_.clear();
}

void InstallWidgetServices()
{
    static TWKMessageBoxNotifier notifier;
    SetNotifier(&notifier);
    SetDownloadProgressFactory([] { return std::make_unique<TWKSearchScreenProgress>(); });
}
