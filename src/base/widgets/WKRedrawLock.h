#pragma once
// Suspending the drawing of a widget while many of its parts change, to avoid flicker.

class QWidget;

/// lock: the widget and its children stop drawing. Unlock: drawing resumes and the whole widget
/// with all children is redrawn. Nothing for a null widget.
void LockRedraw(QWidget* control, bool lock);
