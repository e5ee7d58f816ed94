#include "core/filereading.h"
#include "core/childwindow.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/sqlitestore.h"

#include <QEvent>
#include <QHashFunctions>
#include <array>
#include <cstring>
#include <algorithm>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <sqlite3.h>

std::optional<qint64> OtherCopiesCommits(const QSqlDatabase& db) {
    const SqliteStatement count(SqliteHandle(db), "PRAGMA data_version");
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(count.get(), 0);
}

namespace {
// The whole mark in one statement: the commits, the schema's own count, the triggers that keep the
// counts of writes, and those counts, per kCountedWrites.
QByteArray markStatement() {
    QByteArray sql = "SELECT (SELECT data_version FROM pragma_data_version), (SELECT schema_version FROM pragma_schema_version), "
                     "(SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'Modifiche\\_%' ESCAPE '\\')";
    for (const char* table : kCountedWrites)
        sql += QByteArray(", (SELECT Volte FROM Modifiche WHERE Tabella = '") + table + "')";
    return sql;
}

// The file as it stands now; none when it is held (or the connection closed).
std::optional<FileReading::Mark> readMark(const QSqlDatabase& db, const FileReading::RowsMark& rowsMark) {
    sqlite3* handle = SqliteHandle(db);
    static const QByteArray counted = markStatement();
    static const QByteArray uncounted = "SELECT (SELECT data_version FROM pragma_data_version), "
                                        "(SELECT schema_version FROM pragma_schema_version)";
    SqliteStatement read(handle, counted.constData());
    // A file without Modifiche (made before, not converted yet) cannot tell what was written.
    const bool counts = static_cast<bool>(read);
    if (!counts)
        read = SqliteStatement(handle, uncounted.constData());
    if (!read || sqlite3_step(read.get()) != SQLITE_ROW)
        return std::nullopt;
    FileReading::Mark mark{sqlite3_column_int64(read.get(), 0), sqlite3_column_int64(read.get(), 1), std::nullopt, std::nullopt};
    // A write goes uncounted while a trigger is missing.
    if (counts && sqlite3_column_int64(read.get(), 2) == kWriteCountTriggers) {
        mark.writes = QList<qint64>();
        for (int i = 0; i < static_cast<int>(std::size(kCountedWrites)); ++i) {
            if (sqlite3_column_type(read.get(), 3 + i) == SQLITE_NULL) {
                mark.writes.reset();
                break;
            }
            mark.writes->append(sqlite3_column_int64(read.get(), 3 + i));
        }
    }
    if (rowsMark)
        mark.rows = rowsMark(db);
    return mark;
}

// Whether the count of table `i` of kCountedWrites moved between the two marks, or cannot be compared.
bool wrote(const FileReading::Mark& was, const FileReading::Mark& now, int i) {
    return !was.writes || !now.writes || was.schema != now.schema || (*was.writes)[i] != (*now.writes)[i];
}
} // namespace

bool OtherCopysChanges::wrote(const QStringList& tables) const {
    return any && std::any_of(tables.cbegin(), tables.cend(), [this](const QString& t) { return !unwritten.contains(t); });
}

namespace {
// One quote's fields as the mark hashes them: each one's kind (an empty value is no 0), then its
// value; a quote read by the mark's own statement and one the window read give the same bytes.
class QuoteBytes {
public:
    void put(int kind, const void* value = nullptr, size_t size = 0) {
        const char k = static_cast<char>(kind);
        add(&k, 1);
        if (size > 0)
            add(value, size);
    }
    void putInteger(sqlite3_int64 v) { put(SQLITE_INTEGER, &v, sizeof v); }
    void putReal(double v) { put(SQLITE_FLOAT, &v, sizeof v); }
    size_t hash() {
        const size_t h = qHashBits(bytes_.data(), used_);
        used_ = 0;
        return h;
    }

private:
    void add(const void* from, size_t size) {
        size = std::min(size, bytes_.size() - used_);
        std::memcpy(bytes_.data() + used_, from, size);
        used_ += size;
    }
    std::array<char, kQuoteMarkFields * (1 + sizeof(double)) + 32> bytes_{};
    size_t used_ = 0;
};

// A field as the SQLite driver hands it (qint64, double, a QString, a QByteArray, or empty), in the
// bytes the file holds it as: its text in UTF-8.
void putRead(QuoteBytes& bytes, const QVariant& v) {
    if (v.isNull()) {
        bytes.put(SQLITE_NULL);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
        bytes.putInteger(*static_cast<const qlonglong*>(v.constData()));
        return;
    case QMetaType::Double:
        bytes.putReal(*static_cast<const double*>(v.constData()));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        bytes.putInteger(v.toLongLong());
        return;
    case QMetaType::Float:
        bytes.putReal(v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const auto* blob = static_cast<const QByteArray*>(v.constData());
        bytes.put(SQLITE_BLOB, blob->constData(), static_cast<size_t>(blob->size()));
        return;
    }
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(v.constData());
        // A day ("yyyy-MM-dd") is ASCII: no conversion of its own.
        std::array<char, 16> ascii{};
        if (text->size() <= static_cast<qsizetype>(ascii.size()) &&
            std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            for (qsizetype i = 0; i < text->size(); ++i)
                ascii[static_cast<size_t>(i)] = static_cast<char>((*text)[i].unicode());
            bytes.put(SQLITE_TEXT, ascii.data(), static_cast<size_t>(text->size()));
            return;
        }
        const QByteArray utf8 = text->toUtf8();
        bytes.put(SQLITE_TEXT, utf8.constData(), static_cast<size_t>(utf8.size()));
        return;
    }
    default:
        break;
    }
    const QByteArray utf8 = v.toString().toUtf8();
    bytes.put(SQLITE_TEXT, utf8.constData(), static_cast<size_t>(utf8.size()));
}
} // namespace

std::optional<QVariantList> QuotesMark(const QSqlDatabase& db, qint32 rn) {
    // Every field of every quote. Nothing cheaper tells a value changed in place: counting the quotes'
    // writes in the file would make every import, deletion and recompute of them pay for each row. The
    // quotes' hashes are summed, so that rows read in any order (the editor's, sorted) give the same
    // mark; each holds the quote's number and day, so a value moved to another quote still moves it.
    const SqliteStatement read(SqliteHandle(db), "SELECT ID, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                                                 "Differenza FROM Valori WHERE RNTitolo = ?1");
    if (!read || sqlite3_bind_int(read.get(), 1, rn) != SQLITE_OK)
        return std::nullopt;
    qint64 count = 0;
    size_t mark = 0;
    QuoteBytes bytes;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(read.get())) == SQLITE_ROW) {
        ++count;
        for (int field = 0; field < kQuoteMarkFields; ++field) {
            const int kind = sqlite3_column_type(read.get(), field);
            if (kind == SQLITE_INTEGER)
                bytes.putInteger(sqlite3_column_int64(read.get(), field));
            else if (kind == SQLITE_FLOAT)
                bytes.putReal(sqlite3_column_double(read.get(), field));
            else if (kind == SQLITE_NULL)
                bytes.put(kind);
            else
                bytes.put(kind, sqlite3_column_blob(read.get(), field), static_cast<size_t>(sqlite3_column_bytes(read.get(), field)));
        }
        mark += bytes.hash();
    }
    if (step != SQLITE_DONE)
        return std::nullopt;
    return QVariantList{count, static_cast<qulonglong>(mark)};
}

QVariantList QuotesMarkOf(const QList<QVariantList>& rows, const std::array<int, kQuoteMarkFields>& at) {
    size_t mark = 0;
    QuoteBytes bytes;
    for (const QVariantList& row : rows) {
        for (const int field : at)
            putRead(bytes, field < row.size() ? row.at(field) : QVariant());
        mark += bytes.hash();
    }
    return QVariantList{static_cast<qint64>(rows.size()), static_cast<qulonglong>(mark)};
}

void FileReading::begin(const QSqlDatabase& db, bool rowsMarkedByReading) {
    // The mark of a look that found the rows changed serves the reading it leads to: taken before it, it
    // can only make the next look read again what did not change, never miss a change.
    reading_ = std::exchange(lookedAt_, std::nullopt);
    if (!reading_ || reading_->commits != OtherCopiesCommits(db))
        reading_ = readMark(db, rowsMarkedByReading ? RowsMark() : rowsMark_);
    // The rows' mark then comes from the rows the reading reads (rowsRead): what it shows, whatever
    // another copy committed after the count above, which the next look meets as a commit since.
    if (reading_ && rowsMarkedByReading)
        reading_->rows.reset();
}

void FileReading::rowsRead(std::optional<QVariantList> mark) {
    if (reading_)
        reading_->rows = std::move(mark);
}

void FileReading::done() {
    // Without a count taken before it, the reading cannot tell later commits from earlier ones: no look
    // until the next reading.
    read_ = std::exchange(reading_, std::nullopt);
    rowsSeenAt_.reset();
}

OtherCopysChanges FileReading::changesElsewhere(const QSqlDatabase& db) const {
    if (!read_)
        return {};
    // Another copy holding the whole file (its commit, a compaction) holds no activation: the next
    // look tries again.
    const NoLockWait glance(db);
    const std::optional<qint64> commits = OtherCopiesCommits(db);
    if (!commits || *commits == read_->commits)
        return {};
    // Rows a look found as read, with no commit since, are not marked again: the next looks cost what
    // a window's without rows does.
    const bool rowsSeen = rowsMark_ && rowsSeenAt_ == commits;
    const std::optional<Mark> now = readMark(db, rowsSeen ? RowsMark() : rowsMark_);
    if (!now)
        return {};
    OtherCopysChanges changes;
    changes.any = true;
    for (int i = 0; i < static_cast<int>(std::size(kCountedWrites)); ++i)
        if (!wrote(*read_, *now, i))
            changes.unwritten << QLatin1String(kCountedWrites[i]);
    changes.securities = changes.wrote({QStringLiteral("Titoli")});
    changes.portfolios = changes.wrote({QStringLiteral("Portafogli"), QStringLiteral("TitoliPortafoglio")});
    changes.rows = rowsMark_ && !rowsSeen && (!read_->rows || !now->rows || *read_->rows != *now->rows);
    // Marked at this count or later, the rows were as read at it; passed over, nothing was learnt.
    if (rowsMark_ && !rowsSeen && !changes.rows)
        rowsSeenAt_ = now->commits;
    if (changes.rows)
        lookedAt_ = now;
    return changes;
}

namespace {
QPointer<QWidget> lookingAt; // the window whose activation's look runs now
quint64 looks = 0;            // the number of that look

// Whether the child window in `sub` is in sight in its frame: shown, not minimised, and not under a
// maximised child in front. One only overlapped by others still shows a part of its rows.
bool inSight(const QMdiSubWindow* sub) {
    const QMdiArea* area = sub->mdiArea();
    if (!area || !sub->isVisible() || sub->isMinimized())
        return false;
    const QMdiSubWindow* front = area->currentSubWindow();
    return !front || front == sub || !front->isMaximized();
}

// Its own window activated, or the frame with this child in sight (every child the user sees may show
// rows another copy changed meanwhile); brought forward inside the frame, this child alone.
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
            const auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
            if (window_->isWindow() || (sub && (inSight(sub) || (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub))))
                look();
        }
        return false;
    }

private:
    void look() {
        RunActivationWork(window_, [this] {
            const QPointer<QWidget> before = std::exchange(lookingAt, window_);
            ++looks;
            look_();
            lookingAt = before;
        });
    }

    QWidget* window_;
    std::function<void()> look_;
};
} // namespace

void LookAtActivation(QWidget* window, std::function<void()> look) {
    new ActivationLook(window, std::move(look));
}

quint64 ActivationLookUnderWay(const QWidget* widget) {
    return lookingAt && widget && (lookingAt == widget || lookingAt->isAncestorOf(widget)) ? looks : 0;
}

void ReadAgainAtActivation(QWidget* window, const FileReading& reading, std::function<void()> readAgain) {
    LookAtActivation(window, [&reading, readAgain = std::move(readAgain)] {
        if (reading.changesElsewhere(DataDatabase()).securities)
            readAgain();
    });
}
