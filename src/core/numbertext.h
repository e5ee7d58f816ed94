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

// A number as a person types it in answer to the program: blanks around it, an optional sign,
// digits with at most one decimal separator (the point, the comma of the program's Italian, or
// the user's own) and an optional exponent; "12,5" and "12.5" are both 12.5. Nothing else is a
// number: no thousands separators, no words after it, no empty text.
std::optional<double> ReadTypedNumber(QStringView text);

class QLocale;

// A value held in single precision as the user reads it: the digits the single holds and no
// more, the shortest text of at most 7 significant digits that reads back as the same single (7
// where none does), the whole part always written out in full and never an exponent; the
// locale's decimal separator and minus sign, no grouping. 0 and -0 are "0".
QString SingleText(float value, const QLocale& locale);
