#include "core/finitequotes.h"

#include <QStringList>

QString FiniteQuoteCondition(const QString& table) {
    // From 2^128 - 2^103 (the literal below, which SQLite reads exactly) on, a value rounds to an
    // infinite single; an infinity is stored as such, a NaN as Null. ABS reads a text's number as
    // the readers do, and a Null gives Null, which passes as the 0 it reads as.
    const QString prefix = table.isEmpty() ? QString() : table + QLatin1Char('.');
    QStringList fields;
    for (const char* column : {"Apertura", "Minimo", "Massimo", "Chiusura", "Volume", "Differenza"})
        fields << QStringLiteral("COALESCE(ABS(%1%2), 0) < 3.4028235677973366e38")
                      .arg(prefix, QLatin1String(column));
    return QLatin1Char('(') + fields.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}
