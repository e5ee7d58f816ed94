#include "mainwindow/maintenance.h"
#include "core/database.h"
#include "core/files.h"
#include "core/percentchange.h"
#include "core/sqlitestore.h"
#include "core/statement.h"

#include <atomic>
#include <chrono>
#include <future>
#include <QDir>
#include <QElapsedTimer>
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

// A failed step in the program's words.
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

// The pass over every quote by security and date, writing the changes that differ from the
// stored ones; `changed` counts the rows written. Only the engine's handle is used, so a worker may
// run it while the connection is lent to it.
Result recomputePass(sqlite3* h, qint64 total, const std::function<void(int)>& progress, qint64* changed) {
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
        *changed += qint64(batch.size());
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
            progress(int(999 * row / total));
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
        progress(999);
    return Result::success();
}
} // namespace

namespace {
// The wait of a worker's connection for another holder of the file's lock, as its busy time makes
// it: from the engine's first call of the busy handler until the engine runs on, the window says
// so. A state, not a clock: the worker may wake late between its tries. The engine is heard running
// on from a statement's return (a row, its end, its failure) and from its progress handler inside a
// long statement; a step that is no statement (the copy back) tells it (lockWaitOver).
class LockWaitWatch {
public:
    explicit LockWaitWatch(int timeoutMs) : timeoutMs_(timeoutMs) {}
    void install(sqlite3* h) {
        sqlite3_busy_handler(h, &LockWaitWatch::onBusy, this);
        sqlite3_trace_v2(h, SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &LockWaitWatch::onReturn, this);
        hearProgress(h);
    }
    // The connection's progress handler is the watch's (again).
    void hearProgress(sqlite3* h) {
        sqlite3_progress_handler(h, kProgressOps, &LockWaitWatch::onProgress, this);
    }
    bool waiting() const { return waiting_; }
    void over() { waiting_ = false; }

private:
    static constexpr int kTryMs = 10;
    static constexpr int kProgressOps = 1000;
    static int onBusy(void* self, int tries) {
        auto* watch = static_cast<LockWaitWatch*>(self);
        if (tries == 0)
            watch->since_.start();
        if (watch->since_.elapsed() >= watch->timeoutMs_) {
            watch->waiting_ = false;
            return 0;
        }
        watch->waiting_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTryMs));
        return 1;
    }
    static int onReturn(unsigned, void* self, void*, void*) {
        static_cast<LockWaitWatch*>(self)->over();
        return 0;
    }
    static int onProgress(void* self) {
        static_cast<LockWaitWatch*>(self)->over();
        return 0;
    }

    const int timeoutMs_;
    QElapsedTimer since_;
    std::atomic<bool> waiting_{false};
};

// The watch of the connection the current thread works on, if any.
thread_local LockWaitWatch* threadLockWait = nullptr;

// The engine ran on, after a step that is no statement or inside a statement whose progress handler
// is another's: a wait for the lock before it is over.
void lockWaitOver() {
    if (threadLockWait)
        threadLockWait->over();
}

// After a part with a progress handler of its own: the watch's again, or none.
void endOwnProgressHandler(sqlite3* h) {
    if (threadLockWait)
        threadLockWait->hearProgress(h);
    else
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
}

// Pages the copy back writes between two reports.
constexpr int kCopyBackStep = 256;
// Times the compaction starts again when another copy of the program commits between its steps.
constexpr int kCompactionAttempts = 3;

// Changes whenever the file changed since this connection last looked, through this connection
// or another; what it shows is what the connection saw when it last took a lock of the file.
unsigned dataVersion(sqlite3* h) {
    unsigned version = 0;
    sqlite3_file_control(h, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// A failed step of the compaction in the program's words; for a failed read or write of a file the
// system's reason tells a full disk, or a file at its size limit, from another fault of the disk.
Result compactionFailure(sqlite3* h, int rc) {
    return Result::failure(h && sqlite3_errcode(h) != SQLITE_OK ? SqliteError(h) : EngineFailureText(rc));
}

// While it lives, the connection does not wait for its files to reach the disk; then as before.
class UnsyncedScratch {
public:
    explicit UnsyncedScratch(sqlite3* h) : h_(h) {
        SqliteStatement level(h, "PRAGMA synchronous");
        if (level && sqlite3_step(level.get()) == SQLITE_ROW)
            level_ = sqlite3_column_int(level.get(), 0);
        if (level_ >= 0)
            sqlite3_exec(h, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    }
    ~UnsyncedScratch() {
        if (level_ >= 0)
            sqlite3_exec(h_, QByteArray("PRAGMA synchronous = " + QByteArray::number(level_)).constData(), nullptr,
                         nullptr, nullptr);
    }
    UnsyncedScratch(const UnsyncedScratch&) = delete;
    UnsyncedScratch& operator=(const UnsyncedScratch&) = delete;

private:
    sqlite3* h_;
    int level_ = -1;
};

// What the compaction's attempt came to: done, failed, or overtaken by another copy's commit.
struct CompactionStep {
    Result result;
    bool overtaken = false;
};

// One attempt: the compacted copy into `copy`, then copied back, unless the file changed in between.
CompactionStep compactOnce(sqlite3* h, const PartialFile& copy, const std::function<void(int)>& report) {
    qint64 expected = 0;
    // What the file was when the copy read it; another copy of the program may commit as soon as
    // that read ends.
    unsigned copied = 0;
    {
        SqliteStatement pages(h, "SELECT (SELECT page_count FROM pragma_page_count) - "
                                 "(SELECT freelist_count FROM pragma_freelist_count), "
                                 "(SELECT page_size FROM pragma_page_size)");
        if (!pages || sqlite3_step(pages.get()) != SQLITE_ROW)
            return {compactionFailure(h, SQLITE_ERROR)};
        expected = qMax<qint64>(1, sqlite3_column_int64(pages.get(), 0) * sqlite3_column_int64(pages.get(), 1));
    }
    {
        // The copy grows as it is written: its size against the pages in use is the first half.
        struct Watch {
            QString path;
            qint64 expected;
            const std::function<void(int)>* report;
            QElapsedTimer since;
        } watch{copy.path(), expected, &report, {}};
        watch.since.start();
        sqlite3_progress_handler(
            h, 1000,
            [](void* p) {
                lockWaitOver();
                auto* w = static_cast<Watch*>(p);
                if (w->since.elapsed() >= 20) {
                    w->since.start();
                    (*w->report)(int(qMin<qint64>(499, 500 * QFileInfo(w->path).size() / w->expected)));
                }
                return 0;
            },
            &watch);
        SqliteStatement into(h, "VACUUM INTO ?1");
        const QByteArray path = copy.path().toUtf8();
        Result made = compactionFailure(h, SQLITE_ERROR);
        if (into) {
            sqlite3_bind_text(into.get(), 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            // The copy is scratch, removed after use or at the next start: it need not reach the
            // disk, and waiting for it to (more than a second at a large archive) tells the user
            // nothing. The copy back writes the file with the connection's own setting.
            const UnsyncedScratch unsynced(h);
            // A failure's words are read before the setting goes back, which clears them.
            made = sqlite3_step(into.get()) == SQLITE_DONE ? Result::success() : compactionFailure(h, SQLITE_ERROR);
            // The file as the copy read it, taken before any other statement: putting the setting
            // back reads the file again, and a commit of another copy that waited for the copy's
            // read lands before that read and would be counted as copied, then overwritten.
            copied = dataVersion(h);
        }
        endOwnProgressHandler(h);
        if (!made)
            return {made};
    }
    report(500);
    sqlite3* source = nullptr;
    const QByteArray path = copy.path().toUtf8();
    if (sqlite3_open_v2(path.constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const Result failed = compactionFailure(source, SQLITE_CANTOPEN);
        sqlite3_close(source);
        return {failed};
    }
    // The copy back holds the file's write lock from its first step to its last, so the file is
    // either the old one or the compacted one.
    sqlite3_backup* back = sqlite3_backup_init(h, "main", source, "main");
    if (!back) {
        sqlite3_close(source);
        return {compactionFailure(h, SQLITE_ERROR)};
    }
    // A step may wait for the file's lock (the first for the write lock, the last, which commits,
    // for readers to let go); its return ends that wait.
    const auto step = [back](int pages) {
        const int stepped = sqlite3_backup_step(back, pages);
        lockWaitOver();
        return stepped;
    };
    // A first step of no pages takes the lock; under it, a file changed since the copy was made
    // would lose that change if copied over, so nothing is written and the caller starts again.
    int rc = step(0);
    const bool overtaken = rc == SQLITE_OK && dataVersion(h) != copied;
    while (rc == SQLITE_OK && !overtaken) {
        const int total = qMax(1, sqlite3_backup_pagecount(back));
        const int remaining = sqlite3_backup_remaining(back);
        // The last step also commits, writing and syncing what the others held: how long that
        // takes is unknown, so it is told as a busy bar.
        report(remaining <= kCopyBackStep ? -1 : 500 + int(499LL * (total - remaining) / total));
        rc = step(kCopyBackStep);
    }
    const int finished = sqlite3_backup_finish(back);
    sqlite3_close(source);
    if (overtaken)
        return {Result::success(), true};
    // The backup leaves its failure on the connection it wrote.
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        return {compactionFailure(h, rc != SQLITE_DONE ? rc : finished)};
    return {Result::success()};
}
} // namespace

Result CompactDatabase(QSqlDatabase db, const std::function<void(int percent)>& progress) {
    if (!db.isOpen())
        return Result::failure(QStringLiteral("il DataBase non è aperto."));
    sqlite3* h = SqliteHandle(db);
    if (!h)
        return Result::failure(QStringLiteral("il DataBase non è aperto."));
    const std::function<void(int)> report = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    // What VACUUM does, in two steps that can tell how far they are: a compacted copy written
    // aside, then copied back page by page in one transaction of the file.
    // Beside the database, on the disk that holds it and in the user's own folder, as a partial
    // file that the next start removes if a kill leaves it.
    for (int attempt = 0; attempt < kCompactionAttempts; ++attempt) {
        PartialFile copy(db.databaseName());
        if (const int error = copy.create())
            return Result::failure(qt_error_string(error));
        // After a copy back the bar stays busy: the copy's removal and the connection's close
        // cannot tell how far they are either.
        const CompactionStep step = compactOnce(h, copy, report);
        if (!step.overtaken)
            return step.result;
        report(0);
    }
    return Result::failure(
        QStringLiteral("un'altra copia del programma continua a modificare il DataBase durante la compattazione."));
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
                          const std::function<void(bool waitingForLock)>& wait, int busyTimeoutMs) {
    // A Qt connection belongs to the thread that made it: this one is made, used and dropped on
    // the worker.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("DataDatabaseWorker%1").arg(++serial);
    LockWaitWatch lockWait(busyTimeoutMs);
    return RunOffThread(
        [&] {
            Result r;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(path);
                // The engine would make a missing file anew, empty.
                if (!QFileInfo(path).isFile()) {
                    r = Result::failure(QStringLiteral("il file %1 non esiste.").arg(path));
                } else if (!db.open()) {
                    r = Result::failure(StatementErrorText(db.lastError()));
                } else {
                    lockWait.install(SqliteHandle(db));
                    threadLockWait = &lockWait;
                    r = work(db);
                    threadLockWait = nullptr;
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            return r;
        },
        [&wait, &lockWait] {
            if (wait)
                wait(lockWait.waiting());
        });
}

std::optional<float> DifferenceFromPrevious(float close, std::optional<float> previousClose) {
    if (close == 0.0f)
        return std::nullopt;
    return DailyPercentChange(previousClose, close);
}

Result RecomputeAllDifferences(QSqlDatabase db, const std::function<void(int permille)>& progress,
                               qint64* written, const StepRunner& runner) {
    if (written)
        *written = 0;
    sqlite3* h = SqliteHandle(db);
    if (!h)
        return Result::failure(QStringLiteral("il DataBase non è aperto."));
    Transaction transaction(db);
    if (!transaction.begun().ok())
        return transaction.begun();

    qint64 total = 0;
    const std::function<Result()> countRows = [h, &total] {
        SqliteStatement count(h, "SELECT COUNT(*) FROM Valori");
        if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
            return engineFailure(h);
        total = sqlite3_column_int64(count.get(), 0);
        return Result::success();
    };
    if (const Result counted = runner ? runner(countRows) : countRows(); !counted.ok())
        return counted;
    if (total == 0)
        return transaction.commit();

    qint64 changed = 0;
    const std::function<Result()> pass = [h, total, &progress, &changed] {
        return recomputePass(h, total, progress, &changed);
    };
    if (const Result passed = runner ? runner(pass) : pass(); !passed.ok())
        return passed;
    const Result committed = transaction.commit();
    if (committed.ok() && written)
        *written = changed;
    return committed;
}
