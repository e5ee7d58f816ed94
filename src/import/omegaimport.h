#pragma once
// Quote files exported by TS and Omega SuperCharts: one security a file, its ticker on line 1,
// a heading on line 2, then one quote a line ("MM/DD/YYYY", a separator, then tab-separated
// fields: time, open, high, low, close, volume).

#include "core/result.h"
#include "import/textimport.h"

#include <QString>
#include <QStringList>

class QuoteStore;

// Imports folder + fileName (folder ends with "/") into `store`: the security is sought by
// Ticker4 and created as "TITOLO" in "Titoli Importati" when missing; each dated line writes the
// day's quote. A file that cannot be read, names no ticker or has no quote line is added to
// `refused` and nothing is written (nor created) for it; a database error rolls back the file and is the failure returned.
Result ImportOmegaFile(QuoteStore& store, const QString& fileName, const QString& folder, QStringList& refused,
                       const ImportProgress& progress = {});

// The menu command: asks for the files and imports them.
void m_omegats_Click();
