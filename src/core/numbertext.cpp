#include "core/numbertext.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Where the number that starts at `i` ends: an optional sign, digits with at most one point, and an
// exponent when digits follow it ("3e" and "3e+" end before the "e"); `i` itself when no digit
// comes before the exponent.
qsizetype pointNumberEnd(QStringView text, qsizetype i) {
    const qsizetype n = text.size();
    const auto digitAt = [&](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    const auto digitsFrom = [&](qsizetype k) {
        while (digitAt(k))
            ++k;
        return k;
    };
    const qsizetype start = i;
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
        return start;
    if (end < n && (text[end] == QLatin1Char('e') || text[end] == QLatin1Char('E'))) {
        qsizetype k = end + 1;
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            ++k;
        if (digitAt(k))
            end = digitsFrom(k);
    }
    return end;
}

// The plain number `text` (as pointNumberEnd delimits it) converted directly, without the locale
// machinery (imports read millions of them); nullopt beyond the double's range, where `outOfRange`
// tells which way.
std::optional<double> pointNumberValue(QStringView text, double* outOfRange = nullptr) {
    if (text.startsWith(QLatin1Char('+'))) // from_chars takes no "+"
        text = text.mid(1);
    char buffer[64];
    double value = 0;
    std::errc ec = std::errc();
    if (text.size() > qsizetype(sizeof buffer)) {
        bool ok = false;
        value = QLocale::c().toDouble(text, &ok);
        ec = ok ? std::errc() : std::errc::result_out_of_range;
    } else {
        for (qsizetype k = 0; k < text.size(); ++k)
            buffer[k] = char(text[k].unicode());
        const auto [ptr, error] = std::from_chars(buffer, buffer + text.size(), value);
        ec = ptr == buffer + text.size() ? error : std::errc::invalid_argument;
    }
    if (ec == std::errc() && std::isfinite(value))
        return value;
    if (outOfRange) {
        // Qt's conversion tells the two apart: an infinity above the range, 0 below it.
        const double far = QLocale::c().toDouble(text);
        const bool negative = text.startsWith(QLatin1Char('-'));
        *outOfRange = far != 0 ? far
                               : (negative ? -1 : 1) * std::numeric_limits<double>::denorm_min();
    }
    return std::nullopt;
}
} // namespace

double LeadingNumber(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const qsizetype end = pointNumberEnd(text, start);
    // Out of range ("1e999") is no number the program can use.
    return end == start ? 0 : pointNumberValue(text.mid(start, end - start)).value_or(0);
}

FieldNumber ReadFieldNumber(QStringView field) {
    qsizetype start = 0, end = field.size();
    while (start < end && isBlank(field[start]))
        ++start;
    while (end > start && isBlank(field[end - 1]))
        --end;
    if (start == end)
        return {};
    const QStringView text = field.mid(start, end - start);
    if (pointNumberEnd(text, 0) != text.size())
        return {FieldNumber::Kind::NoNumber, 0};
    double outOfRange = 0;
    return {FieldNumber::Kind::Number, pointNumberValue(text, &outOfRange).value_or(outOfRange)};
}

double LineNumbers::read(QStringView text, const QString& name, QStringView written) {
    const FieldNumber n = ReadFieldNumber(text);
    if (n.kind == FieldNumber::Kind::NoNumber && refusal_.isEmpty())
        refusal_ = NoNumberText(name, written.isNull() ? text : written);
    return n.value;
}

QString NoNumberText(const QString& name, QStringView written) {
    return name + QStringLiteral(" \"") + written.trimmed().toString() + QStringLiteral("\": non è un numero");
}

namespace {
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digit groups "1.234.567" as a person writes them: a first group of one to three digits that does not
// begin with 0, then groups of exactly three, each after the one separator.
bool isGrouped(QStringView digits, QChar separator) {
    const QList<QStringView> groups = digits.split(separator);
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].size() > 3 ||
        groups[0][0] == QLatin1Char('0'))
        return false;
    for (qsizetype k = 1; k < groups.size(); ++k)
        if (groups[k].size() != 3)
            return false;
    return true;
}
} // namespace

std::optional<double> ReadTypedNumber(QStringView text) {
    const QStringView t = text.trimmed();
    // The user's own decimal separator, where it is neither a point nor a comma, counts as a point.
    const QString localePoint = QLocale().decimalPoint();
    const QChar ownPoint = localePoint.size() == 1 ? localePoint[0] : QLatin1Char('.');
    qsizetype i = 0;
    QString plain; // the same number as digits and one point, as the conversion reads it
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        plain += t[i++];
    QString mantissa;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char(','))
            mantissa += c;
        else if (c == ownPoint)
            mantissa += QLatin1Char('.');
        else
            break;
    }
    if (!std::any_of(mantissa.cbegin(), mantissa.cend(), isDigit))
        return std::nullopt;
    QString separators;
    for (const QChar c : mantissa)
        if (!isDigit(c))
            separators += c;
    if (separators.size() <= 1) {
        // One separator, point or comma, is the decimal one: "0,045" and "0.045" alike. A comma
        // before exactly three digits after a whole part that could lead a group ("1,234", "12,500")
        // is also how the grids write thousands: that text could be either number.
        const qsizetype comma = mantissa.indexOf(QLatin1Char(','));
        if (comma >= 0 && mantissa.size() - comma - 1 == 3 && isGrouped(mantissa, QLatin1Char(',')))
            return std::nullopt;
        plain += QString(mantissa).replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        // Several: the first kind groups whole thousands ("1.234.567"), and a last separator of the
        // other kind, once, is the decimal one ("1.234,5", "1,234.5"). Anything else ("1,2,3",
        // "1,234.5.6", "12,34.5") could be read more than one way, and is no number.
        const QChar group = separators.front();
        const QChar last = separators.back();
        const qsizetype decimalAt = last == group ? -1 : mantissa.lastIndexOf(last);
        const QStringView whole = QStringView(mantissa).left(decimalAt < 0 ? mantissa.size() : decimalAt);
        if ((decimalAt >= 0 && separators.count(last) > 1) || !isGrouped(whole, group))
            return std::nullopt;
        plain += QString(whole.toString()).remove(group);
        if (decimalAt >= 0) {
            plain += QLatin1Char('.');
            plain += QStringView(mantissa).mid(decimalAt + 1);
        }
    }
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

double TypedOrLeadingNumber(QStringView text) {
    if (const std::optional<double> typed = ReadTypedNumber(text))
        return *typed;
    // The part that could be a typed number: blanks, a sign, digits and separators, an exponent with
    // its digits. Its first digits alone are no reading of it.
    const QString localePoint = QLocale().decimalPoint();
    const auto separator = [&](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char(',') || (localePoint.size() == 1 && c == localePoint[0]);
    };
    qsizetype end = 0;
    while (end < text.size() && isBlank(text[end]))
        ++end;
    if (end < text.size() && (text[end] == QLatin1Char('+') || text[end] == QLatin1Char('-')))
        ++end;
    while (end < text.size() && (isDigit(text[end]) || separator(text[end])))
        ++end;
    if (end < text.size() && (text[end] == QLatin1Char('e') || text[end] == QLatin1Char('E'))) {
        qsizetype k = end + 1;
        if (k < text.size() && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            ++k;
        if (k < text.size() && isDigit(text[k])) {
            while (k < text.size() && isDigit(text[k]))
                ++k;
            end = k;
        }
    }
    return ReadTypedNumber(text.left(end)).value_or(0);
}

std::optional<qint16> ReadTypedWholeNumber(QStringView text) {
    const std::optional<double> n = ReadTypedNumber(text);
    if (!n)
        return std::nullopt;
    const double whole = std::nearbyint(*n); // halves to the even neighbour
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(whole);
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
