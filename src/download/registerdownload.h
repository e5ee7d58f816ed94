#pragma once
// Makes the download library's window ("f_setupprn") and the works of the download entries
// ("m_internet", "m_internet2") known to the window registry.

void RegisterDownload();
