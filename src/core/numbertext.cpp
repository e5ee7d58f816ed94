#include "core/numbertext.h"

#include <QLocale>

#include <charconv>
#include <cmath>

double LeadingNumber(QStringView text) {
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
    // The text is known to be a plain number by now: converted directly, without the locale
    // machinery (imports read millions of them). from_chars takes no "+".
    qsizetype from = start;
    if (text[from] == QLatin1Char('+'))
        ++from;
    char buffer[64];
    const qsizetype length = end - from;
    if (length > qsizetype(sizeof buffer)) {
        bool ok = false;
        const double value = text.mid(from, length).toDouble(&ok);
        return ok && std::isfinite(value) ? value : 0;
    }
    for (qsizetype k = 0; k < length; ++k)
        buffer[k] = char(text[from + k].unicode());
    double value = 0;
    const auto [ptr, ec] = std::from_chars(buffer, buffer + length, value);
    // Out of range ("1e999") is no number the program can use.
    return ec == std::errc() && ptr == buffer + length && std::isfinite(value) ? value : 0;
}

std::optional<double> ReadTypedNumber(QStringView text) {
    const QStringView t = text.trimmed();
    const QString localePoint = QLocale().decimalPoint();
    auto isSeparator = [&](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char(',') || QStringView(&c, 1) == localePoint;
    };
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    QString plain; // the same number with a point, as LeadingNumber reads it
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        plain += t[i++];
    bool digits = false, separator = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            digits = true;
            plain += t[i];
        } else if (isSeparator(t[i]) && !separator) {
            separator = true;
            plain += QLatin1Char('.');
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < t.size() && (t[k] == QLatin1Char('+') || t[k] == QLatin1Char('-')))
            ++k;
        if (k >= t.size() || !isDigit(t[k]))
            return std::nullopt;
        while (k < t.size() && isDigit(t[k]))
            ++k;
        plain += t.mid(i, k - i);
        i = k;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString SingleText(float value, const QLocale& locale) {
    if (!std::isfinite(value))
        return locale.toString(double(value));
    if (value == 0)
        return QStringLiteral("0");
    const double v = value;
    const auto exponentOf = [](const QString& e) { return e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt(); };
    // A single holds at most 9 significant digits that tell it from its neighbours.
    int digits = 1;
    while (digits < 9 && float(QString::number(v, 'e', digits - 1).toDouble()) != value)
        ++digits;
    // More than 7 only where the whole part has more digits than that: they are all written out.
    digits = std::min(digits, std::max(7, exponentOf(QString::number(v, 'e', digits - 1)) + 1));
    // Written from the rounded digits, so that a large single shows zeros, not the double's tail.
    const QString e = QString::number(std::abs(v), 'e', digits - 1);
    const int exponent = exponentOf(e);
    const QString mantissa = e.left(e.indexOf(QLatin1Char('e'))).remove(QLatin1Char('.'));
    QString whole, fraction;
    if (exponent >= 0) {
        whole = mantissa.left(exponent + 1).leftJustified(exponent + 1, QLatin1Char('0'));
        fraction = mantissa.mid(exponent + 1);
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = value < 0 ? locale.negativeSign() : QString();
    text += whole;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return text;
}
