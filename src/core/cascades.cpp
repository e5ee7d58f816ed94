/*
 * Each public deletion passes its statements to inTransaction, which begins a Transaction, runs
 * them and commits only when they all succeed, so a failure leaves nothing committed and carries
 * the engine's text. The tables that refer to a security are cleared by RNTitolo through the raw
 * engine handle, so a basket's per-security part can be handed to a StepRunner. Other statements
 * go through RunStatement with bound values. BasketOfSecurity reads a basket in the form
 * DeleteBasketCascade binds it.
 */
#include "core/cascades.h"
#include "core/database.h"
#include "core/sqlitestore.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <sqlite3.h>

namespace {
// The tables whose rows refer to a security, in the order they are cleared.
const char* const kSecurityDependents[] = {"ElementiGrafici", "DatiGenetico", "SLeTP", "Allarmi",
                                           "Valori", "TitoliPortafoglio", "Operazioni"};

// A failed begin is returned as it is; a false from work returns its error before commit is
// reached.
Result inTransaction(QSqlDatabase db, const std::function<bool(QString*)>& work) {
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    QString error;
    if (!work(&error))
        return Result::failure(error);
    return transaction.commit();
}

// Writes *error only on failure, so a chain of && stops at the first failing statement with that
// statement's text.
bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error) {
    const Result done = RunStatement(db, sql, values);
    if (!done)
        *error = done.error();
    return done.ok();
}

// Through the engine's own interface on the connection's handle, which a worker may use while the
// connection is lent to it.
Result deleteDependents(sqlite3* h, qint32 rn) {
    // Follows kSecurityDependents in order; the first table that fails to prepare or step ends the
    // loop with the engine's message.
    for (const char* table : kSecurityDependents) {
        const QByteArray sql = QByteArrayLiteral("DELETE FROM ") + table + QByteArrayLiteral(" WHERE RNTitolo = ?1");
        SqliteStatement statement(h, sql.constData());
        if (!statement)
            return Result::failure(SqliteError(h));
        // The security is bound as ?1; the only text spliced into the SQL is a table name from the
        // fixed list.
        sqlite3_bind_int(statement.get(), 1, rn);
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            return Result::failure(SqliteError(h));
    }
    return Result::success();
}

// Adapts the handle-based deletion to the && chains: it uses the engine handle behind db and puts
// the error text into *error.
bool deleteDependents(QSqlDatabase db, qint32 rn, QString* error) {
    const Result done = deleteDependents(SqliteHandle(db), rn);
    if (!done)
        *error = done.error();
    return done.ok();
}
} // namespace

Result DeleteSecurityCascade(QSqlDatabase db, qint32 rn) {
    return inTransaction(db, [&](QString* error) {
        return exec(db, QStringLiteral("DELETE FROM Titoli WHERE RN = ?"), {rn}, error) &&
               deleteDependents(db, rn, error);
    });
}

Result DeleteBasketCascade(QSqlDatabase db, const QVariant& basket,
                           const std::function<void(const QString& nome, int done, int of)>& onSecurity,
                           const StepRunner& runSecurity) {
    // The basket as stored: its blanks are part of it ("Q " is not "Q", "   " is not ""). A Null
    // basket is bound as NULL, which `IS` matches; any text, also a null one, as that text.
    const QVariant stored =
        basket.isNull() ? QVariant()
                        : QVariant(basket.toString().isNull() ? QStringLiteral("") : basket.toString());
    return inTransaction(db, [&](QString* error) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT RN, Nome FROM Titoli WHERE Paniere IS ? ORDER BY Nome"));
        q.addBindValue(stored);
        if (!q.exec()) {
            *error = StatementErrorText(q.lastError());
            return false;
        }
        // The whole list is read before anything is deleted, so onSecurity gets the real total.
        QList<QPair<qint32, QString>> securities;
        while (q.next())
            securities.append({q.value(0).toInt(), q.value(1).toString()});
        // A list cut short would delete the basket's securities and leave the rest's rows behind.
        if (q.lastError().isValid()) {
            *error = StatementErrorText(q.lastError());
            return false;
        }
        // Taken once on this thread and captured by each part, which may run on the runner's
        // thread.
        sqlite3* h = SqliteHandle(db);
        int done = 0;
        for (const auto& [rn, nome] : securities) {
            // done counts the securities already handed on: for three securities, onSecurity hears
            // 0/3, 1/3 and 2/3, never 3/3.
            if (onSecurity)
                onSecurity(nome, done++, int(securities.size()));
            const std::function<Result()> part = [h, rn = rn] { return deleteDependents(h, rn); };
            if (const Result deleted = runSecurity ? runSecurity(part) : part(); !deleted) {
                *error = deleted.error();
                return false;
            }
        }
        // The Titoli rows go last, bound to the same stored value, so the WHERE clause matches the
        // securities listed above.
        return exec(db, QStringLiteral("DELETE FROM Titoli WHERE Paniere IS ?"), {stored}, error);
    });
}

Result DeletePortfolioCascade(QSqlDatabase db, qint32 rn) {
    return inTransaction(db, [&](QString* error) {
        // The chain stops at the first failing DELETE, and its error keeps the transaction from
        // committing.
        return exec(db, QStringLiteral("DELETE FROM TitoliPortafoglio WHERE RNPortafoglio = ?"), {rn}, error) &&
               exec(db, QStringLiteral("DELETE FROM Operazioni WHERE RNPortafoglio = ?"), {rn}, error) &&
               exec(db, QStringLiteral("DELETE FROM Portafogli WHERE RN = ?"), {rn}, error);
    });
}

Result EmptyDataDatabase(QSqlDatabase db) {
    static const char* const tables[] = {"Allarmi", "DatiGenetico", "ElementiGrafici", "Operazioni", "Portafogli",
                                         "SLeTP",   "Titoli",       "TitoliPortafoglio", "Valori"};
    return inTransaction(db, [&](QString* error) {
        // The names come from this fixed list; they are the only text spliced into the SQL.
        for (const char* table : tables) {
            if (!exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), {}, error))
                return false;
        }
        return true;
    });
}

std::optional<QVariant> BasketOfSecurity(qint32 rnTitolo, QString* failure) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Paniere FROM Titoli WHERE RN = ?"));
    q.addBindValue(rnTitolo);
    // A stored NULL comes back as an invalid QVariant and any text comes back as stored, the same
    // Null/text split that DeleteBasketCascade binds.
    QString why;
    if (!q.exec())
        why = StatementErrorText(q.lastError());
    else if (!q.next())
        why = QStringLiteral("il titolo scelto non è più nell'archivio.");
    else
        return q.value(0).isNull() ? QVariant() : q.value(0);
    // Reached only on failure, with why filled by either the query error or the missing row.
    if (failure)
        *failure = why;
    return std::nullopt;
}
