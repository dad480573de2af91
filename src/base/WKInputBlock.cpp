// The application-wide input block: the event filter that drops mouse or keyboard input while
// BlockMouseInput or BlockKeyInput is set.
#include "base/WKInputBlock.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>

// Both flags are read on every event that passes the installed filter, so setting one takes effect
// from the next event on.
bool BlockMouseInput = false;
bool BlockKeyInput = false;

namespace {

// A context menu counts as key input only when it was opened from the keyboard, so with just
// BlockKeyInput set a right-click menu still opens.
bool isKeyInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        return true;
    case QEvent::ContextMenu:
        return static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    default:
        return false;
    }
}

// A context menu whose reason is neither Mouse nor Keyboard matches neither test and is never
// dropped.
bool isMouseInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    case QEvent::ContextMenu:
        return static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        return false;
    }
}

} // namespace

void BlockInputMessageFilter(const QEvent* event, bool& handled)
{
    if (!event)
        return;
    // handled is only ever set and never cleared, so a caller can run this after other filters
    // without undoing their result.
    if ((BlockKeyInput && isKeyInput(event)) || (BlockMouseInput && isMouseInput(event)))
        handled = true;
}

bool TWKInputBlockFilter::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    BlockInputMessageFilter(event, handled);
    // Returning true keeps the event from its target; otherwise the base QObject filter gives the
    // answer.
    return handled || QObject::eventFilter(watched, event);
}

TWKInputBlockFilter* InstallInputBlock()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Only direct children are searched, so a second call returns the first filter instead of
    // adding one that would check each event twice.
    if (auto* existing = app->findChild<TWKInputBlockFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // The application is the parent and frees the filter with itself.
    auto* filter = new TWKInputBlockFilter(app);
    app->installEventFilter(filter);
    return filter;
}
