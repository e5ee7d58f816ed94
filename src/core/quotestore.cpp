#include "core/quotestore.h"
#include "core/database.h"

#include <QSqlError>
#include <QVariant>

namespace {
QVariant bindable(const std::optional<double>& v) {
    return v ? QVariant(SingleValue(*v)) : QVariant(QMetaType(QMetaType::Double));
}
} // namespace

QuoteStore::QuoteStore(QSqlDatabase db) : upsert_(db) {
    // Positional placeholders: each value is bound twice (new row, existing row),
    // which Qt does much faster than resolving reused names on every row.
    upsert_.prepare(QStringLiteral(
        "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
        "VALUES (?, ?, COALESCE(?, 0), COALESCE(?, 0), COALESCE(?, 0), COALESCE(?, 0), "
        "COALESCE(?, 0), COALESCE(?, 0)) "
        "ON CONFLICT (Data, RNTitolo) DO UPDATE SET "
        "Apertura = COALESCE(?, Apertura), Minimo = COALESCE(?, Minimo), "
        "Massimo = COALESCE(?, Massimo), Chiusura = COALESCE(?, Chiusura), "
        "Volume = COALESCE(?, Volume), Differenza = COALESCE(?, Differenza)"));
}

bool QuoteStore::store(qint32 rnTitolo, const QDate& day, const QuoteValues& v) {
    const QVariant values[6] = {bindable(v.Apertura), bindable(v.Minimo), bindable(v.Massimo),
                                bindable(v.Chiusura), bindable(v.Volume), bindable(v.Differenza)};
    upsert_.bindValue(0, rnTitolo);
    upsert_.bindValue(1, DbDate(day));
    for (int i = 0; i < 6; ++i) {
        upsert_.bindValue(2 + i, values[i]);
        upsert_.bindValue(8 + i, values[i]);
    }
    if (!upsert_.exec()) {
        error_ = upsert_.lastError().text();
        return false;
    }
    return true;
}

std::optional<StoredQuote> FindQuote(QSqlDatabase db, qint32 rnTitolo, const QDate& day) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Apertura, Minimo, Massimo, Chiusura, Volume, Differenza FROM Valori "
                             "WHERE Data = ? AND RNTitolo = ?"));
    q.addBindValue(DbDate(day));
    q.addBindValue(rnTitolo);
    if (!q.exec() || !q.next())
        return std::nullopt;
    StoredQuote s;
    s.Apertura = q.value(0).toDouble();
    s.Minimo = q.value(1).toDouble();
    s.Massimo = q.value(2).toDouble();
    s.Chiusura = q.value(3).toDouble();
    s.Volume = q.value(4).toDouble();
    s.Differenza = q.value(5).toDouble();
    return s;
}

namespace {
// Column names come from this list only, never from the caller's text.
const char* tickerColumn(int index) {
    static const char* const columns[] = {"Ticker1", "Ticker2", "Ticker3", "Ticker4", "Ticker5", "Ticker6"};
    return index >= 1 && index <= 6 ? columns[index - 1] : nullptr;
}
} // namespace

qint32 FindSecurityByTicker(QSqlDatabase db, int tickerIndex, const QString& ticker) {
    const char* column = tickerColumn(tickerIndex);
    if (!column)
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT RN FROM Titoli WHERE %1 = ? ORDER BY RN LIMIT 1").arg(QLatin1String(column)));
    q.addBindValue(ticker);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

qint32 AddImportedSecurity(QSqlDatabase db, const QString& nome, const QString& tipo, const QString& paniere,
                           int tickerIndex, const QString& ticker) {
    const char* column = tickerColumn(tickerIndex);
    if (!column)
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere, %1) VALUES (?, ?, ?, ?)")
                  .arg(QLatin1String(column)));
    q.addBindValue(nome);
    q.addBindValue(tipo);
    q.addBindValue(paniere);
    q.addBindValue(ticker);
    if (!q.exec())
        return 0;
    return q.lastInsertId().toInt();
}
