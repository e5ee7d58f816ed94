#pragma once
// The printer set-up "m_setup" and the nine print commands of "&Gestione Stampe" ("m_panpse" to
// "m_pgra3"): each prints one open analysis or chart window as it is shown.

#include <QtGlobal>
#include <span>

struct PrintCommand {
    const char* entry;   // the menu entry whose work it is
    qint16* flag;        // the window's open flag, 1 while it is open
    const char* window;  // the window printed, by its object name
    const char* message; // shown when the window is not open
};
// The nine commands in menu order.
std::span<const PrintCommand> PrintCommands();

void RegisterPrintCommands();
