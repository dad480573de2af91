#pragma once
// Opening a document, folder or web address with the desktop's default application.

#include <QString>

/// How the caller would like the opened window shown (hidden, normal, minimised, maximised). On
/// Linux the desktop places and sizes the window of the application it starts, so ShellOpen takes
/// the value and ignores it.
enum TWKShowMode { swHide = 0, swShowNormal = 1, swShowMinimized = 2, swShowMaximized = 3 };

/// Opens target with the desktop's "open" action: a web or mail address ("https://…",
/// "mailto:…") in its application, a local file or folder with the application the desktop
/// associates with its type. Files are never executed, with one exception: the running program's
/// own executable is started again as a new process (with parameters split like a command line
/// and folder as working folder), which is how the program restarts itself. True when the desktop
/// or the new process accepted the request.
bool ShellOpen(const QString& target, const QString& parameters = QString(), const QString& folder = QString(),
               TWKShowMode showMode = swShowNormal);
