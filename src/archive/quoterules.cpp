/*
 * Reads and adjusts quotes in the Valori table for the quote editor. PreviousClose finds the close
 * before a day from the stored rows and the days typed but not yet stored, and ChangeOfClose turns
 * that close into the daily change or a value too large to store. NextStoredQuote, QuoteFieldsOf
 * and QuoteSpan are single reads that tell "no such row" apart from a failed read.
 * AdjustmentDivisor turns the chosen mode into a divisor. AdjustQuoteRange divides four prices of
 * every quote in a date range by it in one transaction, then announces the change.
 */
#include "archive/quoterules.h"
#include "core/database.h"
#include "core/percentchange.h"
#include "core/quotechanges.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

PreviousCloseRead PreviousClose(QSqlDatabase db, qint32 securityRN, const QDate& day, qint64 quoteID,
                                const QList<TypedQuote>& typed) {
    QSqlQuery q(db);
    // Excluding ID leaves out the quote being moved, and the descending order with LIMIT 1 gives
    // the latest stored day before `day`.
    q.prepare(QStringLiteral(
        "SELECT Data, Chiusura FROM Valori WHERE RNTitolo = ? AND Data < ? AND ID <> ? ORDER BY Data DESC LIMIT 1"));
    q.addBindValue(securityRN);
    q.addBindValue(DbDate(day));
    q.addBindValue(quoteID);
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    PreviousCloseRead out;
    QDate stored;
    if (q.next()) {
        stored = DateFromDb(q.value(0));
        out.close = static_cast<float>(q.value(1).toDouble());
    } else if (q.lastError().isValid()) {
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    }
    // A typed day between the stored one and `day` is the day before; the latest of them with a
    // close gives the close.
    QDate latest = stored;
    for (const TypedQuote& t : typed) {
        // A typed day counts only if it falls strictly between the stored day and `day`, so a
        // typed day on the stored day loses to the stored one.
        if (!t.day.isValid() || t.day >= day || (stored.isValid() && t.day <= stored))
            continue;
        // This is set even for a typed day without a close. Example: stored 3 Mar close 10, typed
        // 4 Mar close 12, typed 5 Mar no close, day 6 Mar: both typed days pass, afterTyped
        // becomes true, and the close is 12 from 4 Mar.
        out.afterTyped = true;
        if (t.close && (!latest.isValid() || t.day > latest)) {
            latest = t.day;
            out.close = t.close;
        }
    }
    return out;
}

CloseChange ChangeOfClose(QSqlDatabase db, qint32 securityRN, const QDate& day, float close, qint64 quoteID,
                          const QList<TypedQuote>& typed) {
    const PreviousCloseRead previous = PreviousClose(db, securityRN, day, quoteID, typed);
    CloseChange out;
    out.read = previous.read;
    out.afterTyped = previous.afterTyped;
    if (!previous.read)
        return out;
    // No earlier close means the first quote of the series, whose change is 0.
    if (!previous.close) {
        out.change = 0.0;
        return out;
    }
    // When DailyPercentChange gives none over a non-zero previous close, the exact double goes to
    // `unstorable`; a previous close of 0 leaves both empty.
    if (const std::optional<float> change = DailyPercentChange(previous.close, close))
        out.change = *change;
    else if (*previous.close != 0)
        out.unstorable = DailyPercentChangeExact(*previous.close, close);
    return out;
}

QuoteCloseRead NextStoredQuote(QSqlDatabase db, qint32 securityRN, const QDate& day) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ID, Data, Chiusura FROM Valori WHERE RNTitolo = ? AND Data > ? ORDER BY Data LIMIT 1"));
    q.addBindValue(securityRN);
    q.addBindValue(DbDate(day));
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    if (q.next())
        return {Result::success(),
                QuoteClose{q.value(0).toLongLong(), DateFromDb(q.value(1)), static_cast<float>(q.value(2).toDouble())}};
    if (q.lastError().isValid())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    return {Result::success(), std::nullopt};
}

QuoteFieldsRead QuoteFieldsOf(QSqlDatabase db, qint64 id) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Data, Chiusura, Differenza, Apertura, Minimo, Massimo, Volume FROM Valori WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    // A row that is missing without an error is a success with no fields: the quote is no longer
    // stored.
    if (!q.next())
        return {q.lastError().isValid() ? Result::failure(StatementErrorText(q.lastError())) : Result::success(), std::nullopt};
    QVariantMap fields;
    const QSqlRecord record = q.record();
    // The keys are the record's field names, so the map holds exactly the columns of the SELECT.
    for (int at = 0; at < record.count(); ++at)
        fields.insert(record.fieldName(at), q.value(at));
    return {Result::success(), fields};
}

std::optional<std::pair<QDate, QDate>> QuoteSpan(QSqlDatabase db, qint32 securityRN, QString* failure) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT MIN(Data), MAX(Data) FROM Valori WHERE RNTitolo = ?"));
    q.addBindValue(securityRN);
    if (!q.exec()) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    // MIN over no rows is Null, so a security without quotes gives nullopt and leaves `failure`
    // untouched.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return std::make_pair(DateFromDb(q.value(0)), DateFromDb(q.value(1)));
}

double AdjustmentDivisor(AdjustMode mode, double typed, float euroRate) {
    if (mode == AdjustMode::DivideByEuro)
        return euroRate;
    // Both Divide and Multiply take the typed number through single precision first.
    const auto v = static_cast<float>(typed);
    if (mode == AdjustMode::Divide)
        return v;
    // In double: the inverse of a factor below single precision's smallest normal value lies
    // beyond its range, though the factor and the prices it gives are held.
    return v == 0 ? 0.0 : 1.0 / double(v);
}

Result AdjustQuoteRange(QSqlDatabase db, qint32 securityRN, const QDate& first, const QDate& last, double divisor) {
    // A zero or non-finite divisor is refused before any transaction begins.
    if (divisor == 0 || !std::isfinite(divisor))
        return Result::failure(QStringLiteral("Parametro di Trasformazione nullo"));
    Transaction transaction(db);
    if (!transaction.begun())
        return transaction.begun();
    QSqlQuery read(db);
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT ID, Apertura, Minimo, Massimo, Chiusura FROM Valori "
                                "WHERE RNTitolo = ? AND Data >= ? AND Data <= ? ORDER BY Data"));
    read.addBindValue(securityRN);
    read.addBindValue(DbDate(first));
    read.addBindValue(DbDate(last));
    if (!read.exec())
        return Result::failure(StatementErrorText(read.lastError()));
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE Valori SET Apertura = ?, Minimo = ?, Massimo = ?, Chiusura = ? WHERE ID = ?"));
    // Index i matches the read's column i; index 0 is ID and is never named.
    static const char* const names[5] = {"", "Apertura", "Minimo", "Massimo", "Chiusura"};
    while (read.next()) {
        for (int i = 1; i <= 4; ++i) {
            // A price the division takes beyond single precision stops the adjustment: the
            // transaction is rolled back and nothing is changed.
            const auto price = static_cast<float>(read.value(i).toDouble());
            const double exact = double(price) / divisor;
            if (!HeldInSingle(exact))
                return Result::failure(NotHeldInSingleText(QLatin1String(names[i]), exact));
            // The four prices are bound in SET order, and then the ID is bound for WHERE.
            write.addBindValue(SingleValue(exact));
        }
        write.addBindValue(read.value(0));
        if (!write.exec())
            return Result::failure(StatementErrorText(write.lastError()));
    }
    // A read that failed part way is no end of the range: nothing is kept.
    if (read.lastError().isValid())
        return Result::failure(StatementErrorText(read.lastError()));
    const Result committed = transaction.commit();
    // Listeners are told only once the commit succeeded.
    if (committed)
        AnnounceQuotesChanged(securityRN);
    return committed;
}
