#pragma once
// Whether another copy of the program changed the data file since a window last read it, and what. This
// copy's own changes reach its windows through its notices (core/quotechanges.h); another copy's only
// through the file. The engine counts, per connection, the commits other connections made to the file
// (PRAGMA data_version), this connection's own never: a look that finds the count as it was costs one
// statement that reads no table, and the window reads nothing again. The file also counts the writes
// of the tables the windows list (Modifiche, core/database.h): a look after a commit that left those a
// window shows alone (a quote) reads one row a table, and the window nothing more.

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class QWidget;

// The count of other connections' commits to the file as `db` sees it now; none when it cannot be
// read (the connection closed, another copy holding the whole file past the busy time).
std::optional<qint64> OtherCopiesCommits(const QSqlDatabase& db);

// What another copy changed since a window's last reading, as far as a look can tell without reading
// what the window shows. Where the file cannot tell (a file without its counts, its schema changed
// since), everything counts as changed.
struct OtherCopysChanges {
    bool any = false;        // it committed to the file
    bool securities = false; // it wrote the securities (Titoli)
    bool portfolios = false; // it wrote the portfolios or their members
    bool rows = false;       // the window's own mark of its rows differs (FileReading::setRowsMark)
    // The tables of kCountedWrites whose counts are as read; none when the file cannot tell.
    QStringList unwritten;
    // Whether it wrote any of `tables`: a table the file does not count is written by any commit.
    bool wrote(const QStringList& tables) const;
};

// A mark of the quotes of security `rn` as the file holds them (their count and the sum of a hash of
// every field of each, the same in whatever order they are read): it changes with a day added, deleted
// or stored in the number of one deleted, and with a value changed in place; none when it cannot be read.
std::optional<QVariantList> QuotesMark(const QSqlDatabase& db, qint32 rn);
// The same mark of a security's quotes as read by a window, each row holding the fields of QuotesMark's
// own reading at `at` (ID, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza), as the SQLite
// driver hands them, the rows in any order: equal to QuotesMark's of the file they were read from, at
// no read of its own.
constexpr int kQuoteMarkFields = 8;
QVariantList QuotesMarkOf(const QList<QVariantList>& rows, const std::array<int, kQuoteMarkFields>& at);

// The file as a window last read what it lists: begin() before each such reading, done() once it
// succeeded, so a commit that lands during the reading is met at the next look, and a reading that
// failed leaves the window knowing it holds an older one.
class FileReading {
public:
    // A cheap mark of the rows the window reads besides the securities (the quote editor's quotes of
    // its security), taken at each begin() and compared at a look; none when it cannot be read.
    using RowsMark = std::function<std::optional<QVariantList>(const QSqlDatabase&)>;
    void setRowsMark(RowsMark mark) { rowsMark_ = std::move(mark); }

    // `rowsMarkedByReading`: the reading marks its rows itself, from what it read (rowsRead), and the
    // RowsMark does not read them again.
    void begin(const QSqlDatabase& db, bool rowsMarkedByReading = false);
    void rowsRead(std::optional<QVariantList> mark);
    void done();
    // What another copy changed since the window's last reading: nothing at all before any reading or
    // after one whose count could not be taken, when it did not commit, or when the file is held now
    // (the next look tries again).
    OtherCopysChanges changesElsewhere(const QSqlDatabase& db) const;

    struct Mark {
        qint64 commits = 0;
        qint64 schema = 0;
        std::optional<QList<qint64>> writes; // per kCountedWrites; none when the file cannot tell
        std::optional<QVariantList> rows;
    };

private:
    RowsMark rowsMark_;
    std::optional<Mark> reading_; // begun, not yet done
    std::optional<Mark> read_;
    // The other copies' commits at the last look that found the rows as read.
    mutable std::optional<qint64> rowsSeenAt_;
    // The file as the last look found the rows changed, for the reading that follows it.
    mutable std::optional<Mark> lookedAt_;
};

// At each activation of `window` (a window of its own; a child of the frame brought forward, or in
// sight as the frame is activated), once any work on the data file has ended (RunActivationWork):
// `look` runs, which asks the window's readings what changed and reads what it needs.
void LookAtActivation(QWidget* window, std::function<void()> look);
// The look that the window holding `widget` runs at its activation, while it is under way (a number of
// its own for each look), else 0: the rows it reads were not on the screen when the user pressed the
// click that brought the window forward.
quint64 ActivationLookUnderWay(const QWidget* widget);
// The same for a window that lists securities: when another copy wrote them since the window's last
// reading, `readAgain` runs.
void ReadAgainAtActivation(QWidget* window, const FileReading& reading, std::function<void()> readAgain);
