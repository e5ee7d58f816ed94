#pragma once
// Fund values in the two text layouts of one fund data provider. A fund is a "FONDO" security
// matched through Ticker4; it has one value a day, stored as open, high, low and close alike,
// with volume 0.
//
// One fund a file ("<code>.TXT"): columns 1-10 the date day first, column 11 a separator, the
// value from column 12 on.
// A list of funds, one a line: columns 1-18 the code, 20-29 and 39-48 two dates, 31-37 and 50-56
// their values (seven characters each).

#include "core/result.h"
#include "import/textimport.h"

#include <QString>
#include <QStringList>

class QuoteStore;

// Imports folder + fileName (folder ends with "/"): the fund whose code is the name up to its
// first ".", in lower case, created in "Fondi Italiani" when missing. A file whose name gives no
// code, that cannot be read or that has no quote line is added to `refused` and nothing is written
// (nor created) for it; a database
// error rolls back the file and is the failure returned.
Result ImportSingleFundFile(QuoteStore& store, const QString& fileName, const QString& folder,
                            QStringList& refused, const ImportProgress& progress = {});

// Imports a list of funds into the funds already in the archive, each line in a savepoint of its
// own. Stops at the first failure (a date that does not read, a database error), keeping the
// lines before it, and returns it. An unreadable file, or one without a line that gives a date and
// a value, is added to `refused`.
Result ImportFundsListFile(QuoteStore& store, const QString& path, QStringList& refused,
                           const ImportProgress& progress = {});

// The menu commands: one or more single-fund files, and one funds list.
void m_import4_Click();
void m_import5_Click();
