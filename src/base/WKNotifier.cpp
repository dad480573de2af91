// The notifier in force: installing one, and WKNotify, which falls back to the Qt warning log.
#include "base/WKNotifier.h"

#include <QtGlobal>

namespace {
TWKNotifier* g_notifier = nullptr;
}

TWKNotifier* SetNotifier(TWKNotifier* notifier)
{
    TWKNotifier* previous = g_notifier;
    g_notifier = notifier;
    return previous;
}

void WKNotify(const QString& text)
{
    if (g_notifier)
        g_notifier->ShowMessage(text);
    else
        qWarning("%s", qUtf8Printable(text));
}
