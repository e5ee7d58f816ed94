#pragma once
// The one reader of a number typed or read at the start of a text: what the input boxes, the
// range adjustment and the text imports take as "the number the answer begins with".

#include <QString>
#include <QStringView>
#include <optional>

// The leading number of `text`, the point being the decimal separator: leading blanks and tabs
// are skipped, then an optional sign, digits, one point, digits and an exponent ("e" or "E",
// optional sign, digits). Reading stops at the first character that cannot continue the number
// ("12,5" gives 12); a text that does not begin with a number gives 0.
double LeadingNumber(QStringView text);

// A number as a person types it, wherever the program asks for one (prompts, grid cells, boxes):
// blanks around it, an optional sign, digits and an optional exponent. One separator, point or
// comma, is the decimal one: "0,045", "12,5", "12.5" and "1.234" read as written, ",5" is 0.5 and
// "5," is 5. Thousands may be grouped with one kind of separator, in whole groups of three, when the
// decimal separator, if any, is the other kind: "1.234.567", "1,234,567", "1.234,5" and "1,234.5".
// Nothing else is a number: a text that could be read more than one way ("1,2,3", "12,34.5", and
// "1,234", which the grids' "#,##0" shows for 1234), words after it, an empty text, a value beyond
// the double's range.
std::optional<double> ReadTypedNumber(QStringView text);

// The typed number where the text is one, else the text's leading number (0 for none): for the
// boxes whose text counts by whatever number it begins with ("12,5" 12.5, "10abc" 10).
double TypedOrLeadingNumber(QStringView text);

// A whole number typed into a box that holds a 16-bit integer: the typed number, a fraction rounded
// to the nearest whole (a half to the even one); nullopt for no number or one beyond the range.
std::optional<qint16> ReadTypedWholeNumber(QStringView text);

class QLocale;

// A value held in single precision as the user reads it: the digits the single holds and no
// more, the shortest text of at most 7 significant digits that reads back as the same single (7
// where none does), the whole part always written out in full and never an exponent; the
// locale's decimal separator and minus sign, no grouping. 0 and -0 are "0".
QString SingleText(float value, const QLocale& locale);
