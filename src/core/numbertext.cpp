#include "core/numbertext.h"

#include <cmath>

double LeadingNumber(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    const auto digitAt = [&](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    const auto digitsFrom = [&](qsizetype k) {
        while (digitAt(k))
            ++k;
        return k;
    };
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype end = digitsFrom(i);
    bool anyDigit = end > i;
    if (end < n && text[end] == QLatin1Char('.')) {
        const qsizetype fraction = digitsFrom(end + 1);
        anyDigit = anyDigit || fraction > end + 1;
        end = fraction;
    }
    if (!anyDigit)
        return 0;
    // An exponent counts only when digits follow it: "3e" and "3e+" are 3.
    if (end < n && (text[end] == QLatin1Char('e') || text[end] == QLatin1Char('E'))) {
        qsizetype k = end + 1;
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            ++k;
        if (digitAt(k))
            end = digitsFrom(k);
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    // Out of range ("1e999") is no number the program can use.
    return ok && std::isfinite(value) ? value : 0;
}
