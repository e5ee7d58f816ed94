/*
 * Strips only U+0020 from both ends, so an all-blank text gives an empty result.
 */
#include "core/blanks.h"

QString TrimBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}
