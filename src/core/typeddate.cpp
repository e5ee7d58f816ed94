#include "core/typeddate.h"
#include "core/linefields.h"

#include <QLocale>
#include <QStringList>

QDate ReadTypedDate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    // The imports' reader takes any year of one to four digits; a typed year has two or four.
    const qsizetype yearDigits = parts[2].trimmed().size();
    if (yearDigits != 2 && yearDigits != 4)
        return {};
    return ReadDayFirstDate(text);
}

QChar LocaleDateSeparator(const QLocale& locale) {
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetterOrNumber() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    return QLatin1Char('/');
}

QString UserDateText(const QDate& day, const QLocale& locale) {
    const QString sep = LocaleDateSeparator(locale);
    return day.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy"));
}
