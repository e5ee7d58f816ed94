/*
 * Turns text into a file name by replacing refused characters, trimming and dropping leading dots.
 */
#include "core/plainfilename.h"

QString PlainFileName(const QString& text) {
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(text.size());
    for (QChar c : text)
        name += (refused.contains(c) || c.category() == QChar::Other_Control) ? QLatin1Char('_') : c;
    name = name.trimmed();
    // Trimmed again after the dots, so " . x" ends as "x".
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == QLatin1Char('.'))
        ++dots;
    return name.mid(dots).trimmed();
}
