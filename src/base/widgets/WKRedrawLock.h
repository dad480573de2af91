#pragma once
// Suspending the drawing of a widget while many of its parts change, to avoid flicker.

class QWidget;

/// lock: the widget and its children stop drawing. Unlock: drawing resumes and the whole widget
/// with all children is redrawn. Nothing for a null widget.
void LockRedraw(QWidget* control, bool lock);

/// LockRedraw for the length of a scope: locked when the scope begins, unlocked (and redrawn) when
/// it ends, also when an exception leaves it.
class TWKRedrawLockScope {
public:
    explicit TWKRedrawLockScope(QWidget* control) : control_(control) { LockRedraw(control_, true); }
    ~TWKRedrawLockScope() { LockRedraw(control_, false); }
    TWKRedrawLockScope(const TWKRedrawLockScope&) = delete;
    TWKRedrawLockScope& operator=(const TWKRedrawLockScope&) = delete;

private:
    QWidget* control_;
};
