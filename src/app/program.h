#pragma once
// The program between QApplication and its end: every library's windows made known,
// start-up, the event loop.

// Exit status of a start that ended before the main window showed: a database that could not
// be opened, or the password prompt left.
constexpr int ExitStartFailed = 1;

// Makes every library's windows and commands known to the registry.
void RegisterProgram();

// Runs the program and returns its exit status.
int RunProgram();
