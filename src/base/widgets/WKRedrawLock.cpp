// LockRedraw: switching a widget's drawing off, and on again with a repaint of it and its children.
#include "base/widgets/WKRedrawLock.h"

#include <QWidget>

void LockRedraw(QWidget* control, bool lock)
{
    if (!control)
        return;
    if (lock) {
        control->setUpdatesEnabled(false);
        return;
    }
    control->setUpdatesEnabled(true);
    control->update();
    for (QWidget* child : control->findChildren<QWidget*>())
        child->update();
}
