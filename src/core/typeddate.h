#pragma once
// A date as a person types it in a date box: day, month and year separated by "/".

#include <QDate>
#include <QString>
#include <QStringView>

// How the program writes a date in its boxes, grids and texts, and reads one back exactly.
inline constexpr QStringView DayMonthYearFormat = u"dd/MM/yyyy";
// What a refused date asks for, in the program's messages.
inline constexpr char TypedDateExpected[] = "giorno, mese e anno come gg/mm/aaaa, ad esempio 15/03/2012";

// "d/m/yy" or "dd/mm/yyyy" and their mixes (one or two digits for day and month, two or four
// for the year, blanks around the parts ignored); a two-digit year below 30 is 20xx, else 19xx,
// as the text imports read it. Anything else, an impossible day included, is no date (invalid).
QDate ReadTypedDate(const QString& text);

class QLocale;

// The separator the locale writes between the parts of its short date; "/" when it writes none
// (only blanks or words, as the C locale does).
QChar LocaleDateSeparator(const QLocale& locale);

// A date shown to the user as the other windows show it: "dd/mm/yyyy" with the locale's separator
// (the locale's own short form may spell the month, as the C locale does).
QString UserDateText(const QDate& day, const QLocale& locale);
