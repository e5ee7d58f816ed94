#pragma once
// The one reader of a number typed or read at the start of a text: what the input boxes, the
// range adjustment and the text imports take as "the number the answer begins with".

#include <QString>
#include <QStringView>

// The leading number of `text`, the point being the decimal separator: leading blanks and tabs
// are skipped, then an optional sign, digits, one point, digits and an exponent ("e" or "E",
// optional sign, digits). Reading stops at the first character that cannot continue the number
// ("12,5" gives 12); a text that does not begin with a number gives 0.
double LeadingNumber(QStringView text);
