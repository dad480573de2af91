#pragma once
// Starting the program again after an update or at the user's request. The path of the own
// executable is read once at start ("/proc/self/exe"), before an update can replace the file, and
// only that path is ever started (never a path from the update server). The restart itself
// happens in main() after the event loop has ended and the windows are gone: the process replaces
// itself (same process id, no second instance overlapping).

#include <QString>

/// Reads the own executable's path; call first thing in main().
void RememberOwnExecutable();
/// The path read by RememberOwnExecutable (the application's file path when it was not called).
QString OwnExecutablePath();
/// Marks the restart and, with quit, asks the event loop to end once it runs.
void RequestProgramRestart(bool quit);
bool ProgramRestartRequested();
/// Replaces the process with the own executable and argv; returns only when that failed.
void RestartProgram(char** argv);
