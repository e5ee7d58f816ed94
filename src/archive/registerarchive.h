#pragma once
// Makes the archive library's windows known to the window registry: the security chooser
// "f_scegli2" (kept between uses) and the trading notes "f_note".

void RegisterArchive();
