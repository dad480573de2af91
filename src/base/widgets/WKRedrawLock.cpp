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
