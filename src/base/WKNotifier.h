#pragma once
// The one way a routine of the base library tells the user something itself. Deep routines never
// open a window: they call the notifier in force, and the program installs one that shows a
// message box (see base/widgets/WKWidgetServices.h). Without an installed notifier the text goes
// to the Qt warning log, so nothing is lost in tools and tests.

#include <QString>

class TWKNotifier {
public:
    virtual ~TWKNotifier() = default;
    /// Shows a message with an OK button and returns when the user has closed it.
    virtual void ShowMessage(const QString& text) = 0;
};

/// Installs the notifier in force (not owned; nullptr goes back to the warning log). Returns the
/// previous one, so that a scope can restore it.
TWKNotifier* SetNotifier(TWKNotifier* notifier);

/// Shows the text through the notifier in force.
void WKNotify(const QString& text);
