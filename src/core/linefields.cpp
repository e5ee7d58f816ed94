/*
 * Splits text into lines and lines into up to twenty fields, and turns Italian-style number and
 * date texts into forms the program reads. One template splitter serves both field functions,
 * which differ only in whether a separator that follows another ends a field. ParseData rewrites a
 * month name as a number and leaves the date check to ReadDayFirstDate.
 */
#include "core/linefields.h"


namespace {
// Splitting "a;;b" on ';': when EveryRunCounts is false, the second ';' follows a ';', so field 2
// becomes ";b". When it is true, the fields are "a", "" and "b".
template <bool EveryRunCounts>
ParsedFields splitLine(const QString& linea, QChar sch) {
    ParsedFields fields;
    int k = 0;
    QChar previous(0);
    for (const QChar c : linea) {
        // k keeps counting past the last field, so text beyond the twentieth is dropped rather
        // than merged into it.
        if (c == sch && (EveryRunCounts || previous != sch))
            ++k;
        else if (k < kLineFieldCount)
            fields[size_t(k)].append(c);
        previous = c;
    }
    return fields;
}

QString without(const QString& text, QChar dropped) {
    QString out = text;
    out.remove(dropped);
    return out;
}

// The digits of a date part as a number, or -1.
int datePart(const QString& part, int maxDigits) {
    // The digit cap, at most 4, keeps n small; empty, too long or non-digit parts give -1.
    if (part.isEmpty() || part.size() > maxDigits)
        return -1;
    int n = 0;
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

QString monthNumber(const QString& month) {
    static const char* const names[12][3] = {
        {"GENNAIO", "JANUARY", "JAN"},  {"FEBBRAIO", "FEBRUARY", "FEB"}, {"MARZO", "MARCH", "MAR"},
        {"APRILE", "APRIL", "APR"},     {"MAGGIO", "MAY", nullptr},      {"GIUGNO", "JUNE", "JUN"},
        {"LUGLIO", "JULY", "JUL"},      {"AGOSTO", "AUGUST", "AUG"},     {"SETTEMBRE", "SEPTEMBER", "SEP"},
        {"OTTOBRE", "OCTOBER", "OCT"},  {"NOVEMBRE", "NOVEMBER", "NOV"}, {"DICEMBRE", "DECEMBER", "DEC"},
    };
    const QString upper = month.toUpper();
    // The match ignores case through toUpper: "jan" gives "01". May has no short entry. Unknown
    // text is returned as it is, so a numeric month like "3" passes on.
    for (int m = 0; m < 12; ++m)
        for (const char* name : names[m])
            if (name && upper == QLatin1String(name))
                return QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
    return month;
}
} // namespace

ParsedFields ParseLine(const QString& linea, QChar sch) {
    return splitLine<false>(linea, sch);
}

ParsedFields ParseRiga(const QString& linea, QChar sch) {
    return splitLine<true>(linea, sch);
}

QString DeTab(const QString& sssin) {
    return without(sssin, QLatin1Char('\t'));
}

QString DeAp(const QString& sssin) {
    return without(sssin, QLatin1Char('"'));
}

QString CleanItalianNumberText(const QString& testo) {
    QString out;
    out.reserve(testo.size());
    for (const QChar c : testo) {
        // '.' is dropped as a thousands point before ',' becomes the decimal point: "1.234,56"
        // gives "1234.56".
        switch (c.unicode()) {
        case '"':
        case '\'':
        case 'L':
        case ' ':
        case '.':
        case ';':
        case '%':
            break;
        case ',':
            out.append(QLatin1Char('.'));
            break;
        case '=':
            out.append(QLatin1Char('0'));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QDate ReadDayFirstDate(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    const int day = datePart(parts[0], 2), month = datePart(parts[1], 2);
    int year = datePart(parts[2], 4);
    if (day < 0 || month < 0 || year < 0)
        return {};
    // The number of digits typed decides: "05" gives 2005, "45" gives 1945, "0045" stays 45.
    if (parts[2].size() <= 2)
        year += year < 30 ? 2000 : 1900;
    return QDate(year, month, day);
}

ParsedDate ParseData(const QString& stdts) {
    if (stdts.isEmpty())
        return {};
    // Cut at blanks: day, then month, then year; a single blank makes the second piece the year.
    const QStringList pieces = stdts.split(QLatin1Char(' '));
    const QString day = pieces.value(0);
    QString month, year;
    if (pieces.size() == 2) {
        year = pieces[1];
    } else if (pieces.size() >= 3) {
        month = pieces[1];
        year = pieces[2];
    }
    // "12" alone or "12  JAN 2002" (a double blank leaves an empty month) give Zero.
    if (day.isEmpty() || month.isEmpty() || year.isEmpty())
        return {ParsedDate::Kind::Zero, {}};
    const QDate date = ReadDayFirstDate(day + QLatin1Char('/') + monthNumber(month) + QLatin1Char('/') + year);
    if (!date.isValid())
        return {};
    return {ParsedDate::Kind::Date, date};
}

QStringView NextTextLine(QStringView text, qsizetype& from) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), from);
    if (end < 0)
        end = text.size();
    QStringView line = text.mid(from, end - from);
    // With no newline left, from ends one past the size, which still stops the loop in TextLines.
    from = end + 1;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

QStringList TextLines(QStringView text) {
    QStringList lines;
    for (qsizetype from = 0; from < text.size();)
        lines.append(NextTextLine(text, from).toString());
    return lines;
}
