#include "mainwindow/maintenance.h"
#include "core/database.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <vector>

namespace {
Result execBound(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    if (const Result done = RunStatement(db, sql, values); !done)
        return done;
    return transaction.commit();
}

// Julian day of a stored "yyyy-MM-dd" date, or 0 when the text is no such date. Read by hand:
// the recompute reads every quote of the archive.
qint64 storedDay(const QString& text) {
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return 0;
    const auto digits = [&text](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const int d = text.at(i).unicode() - '0';
            if (d < 0 || d > 9)
                return -1;
            v = v * 10 + d;
        }
        return v;
    };
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    return date.isValid() ? date.toJulianDay() : 0;
}
} // namespace

Result CompactDatabase(QSqlDatabase db) {
    if (!db.isOpen())
        return Result::failure(QStringLiteral("il DataBase non è aperto."));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("VACUUM")))
        return Result::failure(q.lastError().text());
    return Result::success();
}

Result DeleteQuotesOfDay(QSqlDatabase db, const QDate& day) {
    return execBound(db, QStringLiteral("DELETE FROM Valori WHERE Data = ?"), {DbDate(day)});
}

Result DeleteSecurityQuotes(QSqlDatabase db, qint32 rnTitolo) {
    return execBound(db, QStringLiteral("DELETE FROM Valori WHERE RNTitolo = ?"), {rnTitolo});
}

Result DeleteAllRowsOf(QSqlDatabase db, const char* table) {
    return execBound(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), {});
}

std::optional<float> DifferenceFromPrevious(float close, std::optional<float> previousClose) {
    if (!previousClose || *previousClose == 0.0f || close == 0.0f)
        return std::nullopt;
    return (close / *previousClose - 1.0f) * 100.0f;
}

Result RecomputeAllDifferences(QSqlDatabase db, const std::function<void(int percent)>& progress) {
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM Valori")) || !count.next())
        return Result::failure(count.lastError().text());
    const qint64 total = count.value(0).toLongLong();
    count.finish();
    if (total == 0)
        return Result::success();

    // Reading takes the first half of the bar, writing the second.
    const auto report = [&](qint64 done, qint64 of, int from) {
        if (progress)
            progress(from + int(49 * done / qMax<qint64>(of, 1)));
    };

    struct Update {
        qint64 id;
        double difference;
    };
    std::vector<Update> updates;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT ID, RNTitolo, Data, Chiusura, Differenza FROM Valori "
                                   "ORDER BY RNTitolo, Data")))
            return Result::failure(q.lastError().text());
        struct Seen {
            qint64 day;
            float close;
        };
        std::vector<Seen> seen; // the quotes of the current security read so far, by date
        qint64 current = 0;
        qint64 row = 0;
        while (q.next()) {
            const qint64 rn = q.value(1).toLongLong();
            if (row == 0 || rn != current) {
                seen.clear();
                current = rn;
            }
            if ((++row & 0xFFF) == 0)
                report(row, total, 0);
            const qint64 day = storedDay(q.value(2).toString());
            if (day == 0)
                continue;
            const float close = float(q.value(3).toDouble());
            // The previous quote by calendar day: a Monday looks back to Friday, any other day
            // to the day before; a day without a quote gives nothing to compare with.
            const qint64 target = day - (QDate::fromJulianDay(day).dayOfWeek() == Qt::Monday ? 3 : 1);
            std::optional<float> previous;
            for (auto it = seen.rbegin(); it != seen.rend() && it->day >= target; ++it)
                if (it->day == target)
                    previous = it->close;
            seen.push_back({day, close});
            const std::optional<float> d = DifferenceFromPrevious(close, previous);
            if (!d)
                continue;
            const QVariant stored = q.value(4);
            if (stored.isNull() || stored.toDouble() != double(*d))
                updates.push_back({q.value(0).toLongLong(), double(*d)});
        }
        if (q.lastError().isValid())
            return Result::failure(q.lastError().text());
    }

    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE Valori SET Differenza = ? WHERE ID = ?")))
        return Result::failure(update.lastError().text());
    const qint64 changes = qint64(updates.size());
    for (qint64 i = 0; i < changes; ++i) {
        update.bindValue(0, updates[size_t(i)].difference);
        update.bindValue(1, updates[size_t(i)].id);
        if (!update.exec())
            return Result::failure(update.lastError().text());
        if ((i & 0xFFF) == 0xFFF)
            report(i, changes, 50);
    }
    return transaction.commit();
}
