#pragma once
// Starting the program again after an update or at the user's request. The path of the own
// executable is read once at start ("/proc/self/exe"), before an update can replace the file, and
// only that path is ever started (never a path from the update server). The restart itself
// happens in main() after the event loop has ended and the windows are gone: the process replaces
// itself (same process id, no second instance overlapping).

#include <QString>

#include <functional>

class QWidget;
class TFormSplash;

/// Reads the own executable's path; call first thing in main().
void RememberOwnExecutable();
/// The path read by RememberOwnExecutable (the application's file path when it was not called).
QString OwnExecutablePath();
/// Marks the restart and, with quit, asks the event loop to end once it runs.
void RequestProgramRestart(bool quit);
bool ProgramRestartRequested();
/// Replaces the process with the own executable and argv; returns only when that failed.
void RestartProgram(char** argv);

/// The end of main()'s start-up. Normally: the splash is told that the start-up is done, the main
/// window appears once the splash has gone, and exec (the event loop) runs; its result is returned.
/// When the start-up itself asked for a restart (an update replaced the program, at once or after
/// the offer), the event loop is not entered: the splash and the window close at once (the window's
/// shut-down runs) and 0 is returned, so that main() restarts straight away. A quit queued for the
/// event loop would be refused by a splash still within its minimum display time and leave the old
/// program running with an empty window.
int RunAfterStartUp(QWidget& window, TFormSplash* splash, bool restartRequested, const std::function<int()>& exec);
