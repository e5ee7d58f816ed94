#include "mainwindow/maintenance.h"
#include "core/database.h"
#include "core/percentchange.h"
#include "core/sqlitestore.h"
#include "core/statement.h"

#include <atomic>
#include <chrono>
#include <future>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>
#include <thread>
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

// The engine's own words for a failed step, as the user is told them.
Result engineFailure(sqlite3* db) {
    return Result::failure(SqliteError(db));
}

// Rows held before they are written: enough to write in runs, few enough to keep memory flat
// whatever the size of the archive.
constexpr int kBatch = 4096;
// Rows read between two reports of progress.
constexpr qint64 kReportEvery = 1024;

// The last quotes of the security being read: the previous calendar day of a quote is at most
// three days back, and the quotes come by date, so three are all the look-back ever needs.
class RecentCloses {
public:
    void clear() { size_ = 0; }
    void add(qint64 day, float close) {
        for (int i = kKept - 1; i > 0; --i)
            recent_[i] = recent_[i - 1];
        recent_[0] = {day, close};
        size_ = qMin(size_ + 1, kKept);
    }
    std::optional<float> on(qint64 day) const {
        for (int i = 0; i < size_ && recent_[i].day >= day; ++i)
            if (recent_[i].day == day)
                return recent_[i].close;
        return std::nullopt;
    }

private:
    static constexpr int kKept = 3;
    struct Close {
        qint64 day;
        float close;
    };
    Close recent_[kKept] = {};
    int size_ = 0;
};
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

Result RunOffThread(const std::function<Result()>& work, const std::function<void()>& wait) {
    std::packaged_task<Result()> task(work);
    std::future<Result> done = task.get_future();
    std::thread worker(std::move(task));
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (wait)
            wait();
    worker.join();
    return done.get();
}

Result RunOnOwnConnection(const QString& path, const std::function<Result(QSqlDatabase)>& work,
                          const std::function<void()>& wait, int busyTimeoutMs) {
    // A Qt connection belongs to the thread that made it: this one is made, used and dropped on
    // the worker.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("DataDatabaseWorker%1").arg(++serial);
    return RunOffThread(
        [&] {
            Result r;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
                // The engine would make a missing file anew, empty.
                if (!QFileInfo(path).isFile())
                    r = Result::failure(QStringLiteral("il file %1 non esiste.").arg(path));
                else
                    r = db.open() ? work(db) : Result::failure(db.lastError().text());
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            return r;
        },
        wait);
}

std::optional<float> DifferenceFromPrevious(float close, std::optional<float> previousClose) {
    if (close == 0.0f)
        return std::nullopt;
    return DailyPercentChange(previousClose, close);
}

Result RecomputeAllDifferences(QSqlDatabase db, const std::function<void(int percent)>& progress,
                               qint64* written) {
    if (written)
        *written = 0;
    sqlite3* h = SqliteHandle(db);
    if (!h)
        return Result::failure(QStringLiteral("il DataBase non è aperto."));
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();

    SqliteStatement count(h, "SELECT COUNT(*) FROM Valori");
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return engineFailure(h);
    const qint64 total = sqlite3_column_int64(count.get(), 0);
    sqlite3_reset(count.get());
    if (total == 0)
        return transaction.commit();

    // kvaltitolo gives this order without a sort, so the read holds nothing but its cursor.
    SqliteStatement read(h, "SELECT ID, RNTitolo, Data, Chiusura, Differenza FROM Valori "
                            "ORDER BY RNTitolo, Data");
    SqliteStatement write(h, "UPDATE Valori SET Differenza = ?1 WHERE ID = ?2");
    if (!read || !write)
        return engineFailure(h);

    struct Change {
        sqlite3_int64 id;
        double difference;
    };
    std::vector<Change> batch;
    batch.reserve(kBatch);
    qint64 changed = 0;
    const auto flush = [&] {
        sqlite3_stmt* w = write.get();
        for (const Change& c : batch) {
            sqlite3_bind_double(w, 1, c.difference);
            sqlite3_bind_int64(w, 2, c.id);
            const int rc = sqlite3_step(w);
            sqlite3_reset(w);
            if (rc != SQLITE_DONE)
                return false;
        }
        changed += qint64(batch.size());
        batch.clear();
        return true;
    };

    sqlite3_stmt* r = read.get();
    RecentCloses recent;
    sqlite3_int64 security = 0;
    qint64 row = 0;
    int rc;
    while ((rc = sqlite3_step(r)) == SQLITE_ROW) {
        const sqlite3_int64 rn = sqlite3_column_int64(r, 1);
        if (row == 0 || rn != security) {
            recent.clear();
            security = rn;
        }
        if (++row % kReportEvery == 0 && progress)
            progress(int(99 * row / total));
        const qint64 day = SqliteColumnDay(r, 2);
        if (day == 0)
            continue;
        const auto close = float(sqlite3_column_double(r, 3));
        // The previous quote by calendar day: a Monday (a Julian day divisible by 7) looks back to
        // Friday, any other day to the day before; a day without a quote gives nothing.
        const std::optional<float> d = DifferenceFromPrevious(close, recent.on(day - (day % 7 == 0 ? 3 : 1)));
        recent.add(day, close);
        if (!d)
            continue;
        if (sqlite3_column_type(r, 4) != SQLITE_NULL && sqlite3_column_double(r, 4) == double(*d))
            continue;
        batch.push_back({sqlite3_column_int64(r, 0), double(*d)});
        if (int(batch.size()) == kBatch && !flush())
            return engineFailure(h);
    }
    if (rc != SQLITE_DONE)
        return engineFailure(h);
    sqlite3_reset(r);
    if (!flush())
        return engineFailure(h);
    if (progress)
        progress(99);
    const Result committed = transaction.commit();
    if (committed.ok() && written)
        *written = changed;
    return committed;
}
