#pragma once
// Makes the import library's windows ("f_setms", "f_dir") and command works
// ("m_allinea", "m_optims") known to the window registry.

void RegisterImport();
