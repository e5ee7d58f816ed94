#pragma once
// The main window's pickers and the windows it opens from its "&Utilità" menu,
// registered by name: "f_cha", "f_setpr", "f_open", "f_cale", and the work of "m_rice".

#include <QString>

class QWidget;

void RegisterPickers();

// Shows a registered window modally (a QDialog) and returns its result; -1 when
// nothing is registered under the name. The window is destroyed afterwards
// unless `keep` (a window of its own lifetime, such as the security chooser).
int ExecRegisteredWindow(const QString& name, QWidget* parent, bool keep = false);

// The main window's widget, when it exists: the owner of modal windows.
QWidget* MainWidget();

// Unloads the security chooser when it is loaded, so its next use rebuilds its tree.
void DiscardSecurityChooser();
