#pragma once
// Makes the archive library's windows known to the window registry: the security chooser
// "f_scegli2" (kept between uses).

void RegisterArchive();
