#pragma once
// The window side of the base library's services: the message box behind WKNotify and the
// progress window of downloads. The program installs both once at start-up.

#include "base/WKDownload.h"
#include "base/WKNotifier.h"

#include <QPointer>

class TFormSearchScreen;

/// Shows each message in a message box with an OK button over the active window.
class TWKMessageBoxNotifier : public TWKNotifier {
public:
    void ShowMessage(const QString& text) override;
};

/// A download's progress window: a TFormSearchScreen. When the window disappears by any other way
/// than Close (closed by the window manager), the download counts as cancelled.
class TWKSearchScreenProgress : public TWKDownloadProgress {
public:
    TWKSearchScreenProgress();
    ~TWKSearchScreenProgress() override;
    void AllowCancel() override;
    void SetInfo(const QString& info) override;
    void SetStep(double steps) override;
    void Show() override;
    void NextStep() override;
    bool CancelRequested() override;
    void Close() override;

    TFormSearchScreen* Form() const { return form_; }

private:
    QPointer<TFormSearchScreen> form_;
    bool shown_ = false;
};

/// Installs a TWKMessageBoxNotifier as notifier and TWKSearchScreenProgress as the downloads'
/// progress window.
void InstallWidgetServices();
