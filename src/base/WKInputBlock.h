#pragma once
// The application-wide input block: while BlockMouseInput is set no mouse input reaches any
// window of the program, while BlockKeyInput is set no keyboard input. The windows block the mouse
// around long steps (a fan's load, a data sheet's preparation) with TWKMouseBlock, so that clicks
// made meanwhile are dropped, not queued.

#include <QObject>

class QEvent;

/// Drop mouse input (buttons, double clicks, moves, wheel, mouse-made context menus). Initially false.
extern bool BlockMouseInput;
/// Drop keyboard input (keys, shortcuts, key-made context menus). Initially false.
extern bool BlockKeyInput;

/// Sets BlockMouseInput for its scope, also when the scope is left by an exception. At its end the
/// flag gets back the value it had, so a block inside another leaves the outer one in force.
class TWKMouseBlock {
public:
    TWKMouseBlock()
        : fWasBlocked(BlockMouseInput)
    {
        BlockMouseInput = true;
    }
    ~TWKMouseBlock() { BlockMouseInput = fWasBlocked; }
    TWKMouseBlock(const TWKMouseBlock&) = delete;
    TWKMouseBlock& operator=(const TWKMouseBlock&) = delete;

private:
    bool fWasBlocked;
};

/// Sets handled when the event is input of a kind whose flag is set; never resets it. Events of
/// any other kind (painting, focus, window, timer, enter and leave, ...) are never marked.
void BlockInputMessageFilter(const QEvent* event, bool& handled);

/// Event filter that applies BlockInputMessageFilter to every event of the application. Install
/// one with InstallInputBlock at start-up.
class TWKInputBlockFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Installs one TWKInputBlockFilter on the running application (owned by it); a second call does
/// nothing. Returns the filter, or nullptr without an application.
TWKInputBlockFilter* InstallInputBlock();
