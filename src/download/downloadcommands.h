#pragma once
// The two download runs of the File menu, as they follow the command tip that the main window
// passes: fetch, convert, import, alarm tests, deletion of the page files; an import that stores
// nothing ends the run, its pages left and its alarms untested. Each runs inside the
// busy state; a run asked for while any long operation runs (another download included) returns
// at once, so two downloads never interleave.

#include <QString>

// Shares and indices: the selected newspaper pages and Yahoo files (page slots 1 to 5, 8 to 22).
void RunDailyDownload();
// The fund pages of the companies SocFondi1 to SocFondi5, fetched to "F_24OP1.HTM" to "F_24OP5.HTM".
void RunFundDownload();

// The company as it goes into a fund page's address: trimmed of blanks, its first blank made "+".
// The trimmed name is stored back into `name`.
QString EncodeFundCompany(QString& name);
