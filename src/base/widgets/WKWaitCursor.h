#pragma once
// The hourglass for the length of a scope: set when the scope begins, restored when it ends, also
// when an exception leaves it.

#include <QGuiApplication>

class TWKWaitCursor {
public:
    TWKWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWKWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWKWaitCursor(const TWKWaitCursor&) = delete;
    TWKWaitCursor& operator=(const TWKWaitCursor&) = delete;
};
