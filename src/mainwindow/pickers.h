#pragma once
// The main window's pickers and the windows it opens from its "&Utilità" menu,
// registered by name: "f_cha", "f_setpr", "f_open", "f_cale", and the work of "m_rice".

void RegisterPickers();
