#pragma once
// Splitting text lines into fields and reading the numbers and dates in them: the text imports
// and the parsers of downloaded pages read their values from fixed places in each line.

#include <array>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of a text, each ended by LF or CR LF, without their ends; nothing after a final line
// end. NextTextLine gives the line that starts at `from` and moves `from` past its end; the text
// has no more lines once `from` reaches its size.
QStringView NextTextLine(QStringView text, qsizetype& from);
QStringList TextLines(QStringView text);

// The fields of one line, field 1 first. A field holds exactly the characters given to it;
// callers trim what they read.
inline constexpr int kLineFieldCount = 20;
using ParsedFields = std::array<QString, kLineFieldCount>;

// The first separator of a run ends a field; the further separators of the run become the
// leading characters of the next field. Characters past the twentieth field are dropped.
ParsedFields ParseLine(const QString& linea, QChar sch);
// Every separator ends a field: a run of n separators leaves n - 1 empty fields.
ParsedFields ParseRiga(const QString& linea, QChar sch);

// The text without its tab characters.
QString DeTab(const QString& sssin);
// The text without its double-quote characters.
QString DeAp(const QString& sssin);

// A number printed the Italian way ("1.234,56", "L. 12.500", "-0,45%") as a text with a decimal
// point: quotes, apostrophes, "L", blanks, thousands points, ";" and "%" dropped, "," becomes ".",
// "=" becomes "0". The cleaned text is read as a file's number field (ReadFieldNumber, core/numbertext.h).
QString CleanItalianNumberText(const QString& testo);

// A date written day, month and year separated by "/" (blanks around it ignored); one or two
// digits for day and month; a year of one or two digits is 20xx below 30, else 19xx. Invalid
// for anything else.
QDate ReadDayFirstDate(const QString& text);

// ParseData's three answers: no date, the number 0 (a part missing), or a date.
struct ParsedDate {
    enum class Kind { Empty, Zero, Date };
    Kind kind = Kind::Empty;
    QDate date;
    bool operator==(const ParsedDate&) const = default;
};
// A date written as day, month and year separated by blanks, the month as a number or as an
// Italian or English name ("12 gennaio 2002", "12 JAN 2002 17:30"). Empty text or a text that
// forms no valid date is Empty; a missing part gives Zero.
ParsedDate ParseData(const QString& stdts);
