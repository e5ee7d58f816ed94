#include "core/filereading.h"
#include "core/childwindow.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/sqlitestore.h"

#include <QEvent>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <sqlite3.h>

std::optional<qint64> OtherCopiesCommits(const QSqlDatabase& db) {
    const SqliteStatement count(SqliteHandle(db), "PRAGMA data_version");
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(count.get(), 0);
}

namespace {
// One number the statement gives; none when it cannot be read.
std::optional<qint64> readNumber(sqlite3* db, const char* sql) {
    const SqliteStatement read(db, sql);
    if (!read || sqlite3_step(read.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(read.get(), 0);
}

enum class Counts { Read, Untrusted, Held };

// The file's counts of writes, per kCountedWrites. Untrusted when the file lacks Modifiche or one of
// its triggers (a file another copy could not convert yet): a write would go uncounted.
Counts readWriteCounts(sqlite3* db, QList<qint64>& counts) {
    const std::optional<qint64> triggers = readNumber(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'Modifiche\\_%' ESCAPE '\\'");
    if (!triggers)
        return Counts::Held;
    if (*triggers != kWriteCountTriggers)
        return Counts::Untrusted;
    const SqliteStatement read(db, "SELECT Tabella, Volte FROM Modifiche");
    if (!read)
        return Counts::Untrusted;
    counts = QList<qint64>(std::size(kCountedWrites), -1);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(read.get())) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0)));
        for (size_t i = 0; i < std::size(kCountedWrites); ++i)
            if (table == QLatin1String(kCountedWrites[i]))
                counts[static_cast<qsizetype>(i)] = sqlite3_column_int64(read.get(), 1);
    }
    if (step != SQLITE_DONE)
        return (step & 0xff) == SQLITE_BUSY || (step & 0xff) == SQLITE_LOCKED ? Counts::Held : Counts::Untrusted;
    return counts.contains(-1) ? Counts::Untrusted : Counts::Read;
}

// The file as it stands now; none when it is held (or the connection closed).
std::optional<FileReading::Mark> readMark(const QSqlDatabase& db, const FileReading::RowsMark& rowsMark) {
    sqlite3* handle = SqliteHandle(db);
    const std::optional<qint64> commits = OtherCopiesCommits(db);
    // The schema's own count: a file whose tables or triggers changed since (a conversion, a copy of
    // another version) is not compared by its counts.
    const std::optional<qint64> schema = commits ? readNumber(handle, "PRAGMA schema_version") : std::nullopt;
    if (!schema)
        return std::nullopt;
    FileReading::Mark mark{*commits, *schema, QList<qint64>(), std::nullopt};
    switch (readWriteCounts(handle, *mark.writes)) {
    case Counts::Held:
        return std::nullopt;
    case Counts::Untrusted:
        mark.writes.reset();
        break;
    case Counts::Read:
        break;
    }
    if (rowsMark)
        mark.rows = rowsMark(db);
    return mark;
}

// Whether the count of table `i` moved between the two marks, or cannot be compared.
bool wrote(const FileReading::Mark& was, const FileReading::Mark& now, std::initializer_list<int> tables) {
    if (!was.writes || !now.writes || was.schema != now.schema)
        return true;
    return std::any_of(tables.begin(), tables.end(), [&](int i) { return (*was.writes)[i] != (*now.writes)[i]; });
}
} // namespace

std::optional<QVariantList> QuotesMark(const QSqlDatabase& db, qint32 rn) {
    const SqliteStatement read(SqliteHandle(db), "SELECT count(*), max(ID), total(ID) FROM Valori WHERE RNTitolo = ?1");
    if (!read || sqlite3_bind_int(read.get(), 1, rn) != SQLITE_OK || sqlite3_step(read.get()) != SQLITE_ROW)
        return std::nullopt;
    return QVariantList{sqlite3_column_int64(read.get(), 0), sqlite3_column_int64(read.get(), 1),
                        sqlite3_column_double(read.get(), 2)};
}

void FileReading::begin(const QSqlDatabase& db) {
    reading_ = readMark(db, rowsMark_);
}

void FileReading::done() {
    // Without a count taken before it, the reading cannot tell later commits from earlier ones: no look
    // until the next reading.
    read_ = std::exchange(reading_, std::nullopt);
}

bool FileReading::changedElsewhere(const QSqlDatabase& db) const {
    if (!read_)
        return false;
    // Another copy holding the whole file (its commit, a compaction) holds no activation: the next
    // look tries again.
    const NoLockWait glance(db);
    const std::optional<qint64> now = OtherCopiesCommits(db);
    return now && *now != read_->commits;
}

OtherCopysChanges FileReading::changesElsewhere(const QSqlDatabase& db) const {
    if (!changedElsewhere(db))
        return {};
    const NoLockWait glance(db);
    const std::optional<Mark> now = readMark(db, rowsMark_);
    if (!now)
        return {};
    OtherCopysChanges changes;
    changes.any = true;
    changes.securities = wrote(*read_, *now, {0});
    changes.portfolios = wrote(*read_, *now, {1, 2});
    changes.rows = rowsMark_ && (!read_->rows || !now->rows || *read_->rows != *now->rows);
    return changes;
}

namespace {
// Its own window activated, or the frame with this child in front; brought forward inside the frame.
class ActivationLook : public QObject {
public:
    ActivationLook(QWidget* window, std::function<void()> lookAt)
        : QObject(window), window_(window), look_(std::move(lookAt)) {
        window->installEventFilter(this);
        WhenBroughtForward(window, [this] { look(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate) {
            auto* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
            if (window_->isWindow() || (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() == frame))
                look();
        }
        return false;
    }

private:
    void look() {
        RunActivationWork(window_, [this] { look_(); });
    }

    QWidget* window_;
    std::function<void()> look_;
};
} // namespace

void LookAtActivation(QWidget* window, std::function<void()> look) {
    new ActivationLook(window, std::move(look));
}

void ReadAgainAtActivation(QWidget* window, const FileReading& reading, std::function<void()> readAgain) {
    LookAtActivation(window, [&reading, readAgain = std::move(readAgain)] {
        if (reading.changesElsewhere(DataDatabase()).securities)
            readAgain();
    });
}
