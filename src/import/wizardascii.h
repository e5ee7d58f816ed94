#pragma once
// The wizard's ASCII quote files: one quote a line, fields separated by "," or ";", their
// meaning given by the field sequence chosen on the wizard; the vocabulary of that sequence and
// the import of one such file.

#include "core/result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace WizardAscii {
// The twelve items of every field list, in list order; the last is the blank item (no field).
enum Field : int {
    Ticker = 0,
    Periodo,
    Data,
    Ora,
    Apertura,
    Massimo,
    Minimo,
    Chiusura,
    Volume,
    OpenInterest,
    Descrizione,
    Blank,
};
inline constexpr int kFieldItems = 12;
inline constexpr int kFields = 11;     // field lists on the wizard
inline constexpr int kDateFormats = 16;
inline constexpr int kTickers = 6;

// The texts of the field items, in list order ("Ticker" ... " ").
const QStringList& FieldItems();
// The header token of a field item ("<ticker>" ...); empty for the blank item.
QString FieldToken(int item);
// The sixteen date formats, in list order ("mm/dd/yy" ... "yyyyddmm").
const QStringList& DateFormats();
// "Ticker 1" ... "Ticker 6".
const QStringList& TickerItems();

// The basket of the securities the import creates.
inline constexpr char kImportedBasket[] = "Titoli Importati";
} // namespace WizardAscii

// Field n (1 to 21) of a line: double quotes dropped wherever they stand, "," and ";" separate,
// blanks kept; empty outside 1 to 21 or when the line has fewer fields.
QString GetDelimitedField(const QString& line, int n);

// The date of a date field in one of the sixteen formats (an index of DateFormats): the day,
// month and year are taken at the format's fixed places, whatever stands between them. A
// two-digit year below 30 is 20xx, else 19xx. Invalid when a piece is no number or the day
// does not exist.
QDate WizardDateFromField(QStringView field, int dateFormat);
// The date written in a format's pattern ("dd", "mm", "yy", "yyyy" and "/").
QString WizardDateText(const QDate& date, int dateFormat);

// What the import takes from the wizard at the start of each file.
struct WizardAsciiSettings {
    std::array<int, WizardAscii::kFields> fields{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // field items
    int dateFormat = 0;
    int tickerIndex = 1; // securities are found and created by Ticker<tickerIndex>
    bool createNew = true;
};

struct AsciiFileImport {
    Result result;       // the error that ended the file, if any
    qint64 stored = 0;   // quote lines written
    bool lockRefused = false; // another copy held the data file beyond the busy time: nothing stored
    QStringList refusedLines; // "riga <n>: <reason>" of each line whose values cannot be stored
};

// Several times the quotes of the largest archive written out as text; a larger file, a folder,
// a pipe or a device is refused unread.
inline constexpr qint64 kMaxAsciiQuoteFileBytes = 128ll * 1024 * 1024;

// Reads a Windows-1252 file (CRLF or LF) of at most kMaxAsciiQuoteFileBytes and stores its quotes. The file is one transaction and
// each block of consecutive lines of one ticker a savepoint in it: a database error rolls back
// the block being written, keeps the blocks before it and ends the file. A line whose date is no
// date or whose close is still 0 after the missing prices are filled in is left out; a file
// without any other line creates nothing and fails with NoQuoteLinesReason (import/textimport.h).
// `showStatus` is told the security being written, `progress` the share of the file read (0 to
// 100).
AsciiFileImport ImportAsciiFile(const QString& path, const WizardAsciiSettings& settings,
                                const std::function<void(const QString&)>& showStatus = {},
                                const std::function<void(int percent)>& progress = {});
