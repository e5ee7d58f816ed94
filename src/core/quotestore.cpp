#include "core/quotestore.h"
#include "core/quotechanges.h"
#include "core/database.h"
#include "core/statement.h"

#include <algorithm>
#include <cmath>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace {
// A field the source does not give is NULL: COALESCE makes it 0 in a new row and the stored value
// in an existing one. The WHERE leaves a row whose fields would all stay as they are unwritten.
constexpr char kUpsert[] =
    "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
    "VALUES (?1, ?2, COALESCE(?3, 0), COALESCE(?4, 0), COALESCE(?5, 0), COALESCE(?6, 0), "
    "COALESCE(?7, 0), COALESCE(?8, 0)) "
    "ON CONFLICT (Data, RNTitolo) DO UPDATE SET "
    "Apertura = COALESCE(?3, Apertura), Minimo = COALESCE(?4, Minimo), Massimo = COALESCE(?5, Massimo), "
    "Chiusura = COALESCE(?6, Chiusura), Volume = COALESCE(?7, Volume), Differenza = COALESCE(?8, Differenza) "
    "WHERE Apertura IS NOT COALESCE(?3, Apertura) OR Minimo IS NOT COALESCE(?4, Minimo) "
    "OR Massimo IS NOT COALESCE(?5, Massimo) OR Chiusura IS NOT COALESCE(?6, Chiusura) "
    "OR Volume IS NOT COALESCE(?7, Volume) OR Differenza IS NOT COALESCE(?8, Differenza)";

constexpr char kPreload[] = "SELECT Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza "
                            "FROM Valori WHERE RNTitolo = ? ORDER BY Data";

// Column names come from these lists only, never from the caller's text.
constexpr const char* kFindByTicker[] = {"SELECT RN FROM Titoli WHERE Ticker1 = ? ORDER BY RN LIMIT 1",
                                         "SELECT RN FROM Titoli WHERE Ticker2 = ? ORDER BY RN LIMIT 1",
                                         "SELECT RN FROM Titoli WHERE Ticker3 = ? ORDER BY RN LIMIT 1",
                                         "SELECT RN FROM Titoli WHERE Ticker4 = ? ORDER BY RN LIMIT 1",
                                         "SELECT RN FROM Titoli WHERE Ticker5 = ? ORDER BY RN LIMIT 1",
                                         "SELECT RN FROM Titoli WHERE Ticker6 = ? ORDER BY RN LIMIT 1"};
constexpr const char* kAddSecurity[] = {
    "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker1) VALUES (?, ?, ?, ?)",
    "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker2) VALUES (?, ?, ?, ?)",
    "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker3) VALUES (?, ?, ?, ?)",
    "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker4) VALUES (?, ?, ?, ?)",
    "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker5) VALUES (?, ?, ?, ?)",
    "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker6) VALUES (?, ?, ?, ?)"};

// A null text is NULL, as QtSql binds it.
void bindText(sqlite3_stmt* s, int i, const QString& text) {
    if (text.isNull())
        sqlite3_bind_null(s, i);
    else
        sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// The day as DbDate writes it, without building a QString for every row.
void bindDate(sqlite3_stmt* s, int i, const QDate& day) {
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    if (!day.isValid() || y < 0 || y > 9999) {
        bindText(s, i, DbDate(day));
        return;
    }
    const char text[10] = {char('0' + y / 1000),
                           char('0' + y / 100 % 10),
                           char('0' + y / 10 % 10),
                           char('0' + y % 10),
                           '-',
                           char('0' + m / 10),
                           char('0' + m % 10),
                           '-',
                           char('0' + d / 10),
                           char('0' + d % 10)};
    sqlite3_bind_text(s, i, text, 10, SQLITE_TRANSIENT);
}

// A field of QuoteValues (0 to 5, Differenza last) as the row stores it: every value through float,
// the daily change through the one rounding all its writers share.
double storedValue(int field, double value) {
    return field == 5 ? StoredDifference(value) : SingleValue(value);
}

// Prepares a statement on first use.
sqlite3_stmt* prepared(sqlite3* db, SqliteStatement& statement, const char* sql) {
    if (!statement)
        statement = SqliteStatement(db, sql);
    return statement.get();
}
} // namespace

// A stored row as the UPSERT's WHERE sees it: a field is known when it holds a REAL or NULL.
// Anything else (an INTEGER, a text) is left to the engine to compare.
struct QuoteStore::KnownRow {
    qint64 day = 0;
    double value[6] = {};
    bool isNull[6] = {};
    bool known = true; // false once the row may differ from what was read
    bool operator<(qint64 d) const { return day < d; }
};

QuoteStore::QuoteStore(QSqlDatabase db) : db_(SqliteHandle(db)) {}

QuoteStore::~QuoteStore() = default;

bool QuoteStore::fail() {
    error_ = SqliteError(db_);
    return false;
}

bool QuoteStore::preload(qint32 rnTitolo) {
    forget();
    sqlite3_stmt* s = prepared(db_, preload_, kPreload);
    if (!s)
        return fail();
    sqlite3_bind_int(s, 1, rnTitolo);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        KnownRow row;
        row.day = SqliteColumnDay(s, 0);
        for (int i = 0; i < 6; ++i) {
            const int type = sqlite3_column_type(s, 1 + i);
            row.isNull[i] = type == SQLITE_NULL;
            row.value[i] = sqlite3_column_double(s, 1 + i);
            row.known = row.known && (type == SQLITE_NULL || type == SQLITE_FLOAT);
        }
        if (row.day != 0)
            known_.push_back(row);
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        forget();
        return fail();
    }
    knownRn_ = rnTitolo;
    return true;
}

void QuoteStore::forget() {
    knownRn_ = 0;
    known_.clear();
}

// Whether the UPSERT would leave the day's row as it is: the row exists and every given field
// equals the stored one (a value the engine takes as NULL, NaN, is as good as not given).
bool QuoteStore::unchanged(const QDate& day, const QuoteValues& v) {
    const qint64 jd = day.toJulianDay();
    const auto it = std::lower_bound(known_.begin(), known_.end(), jd);
    if (it == known_.end() || it->day != jd || !it->known)
        return false;
    const std::optional<double>* values[6] = {&v.Apertura, &v.Minimo, &v.Massimo,
                                              &v.Chiusura, &v.Volume, &v.Differenza};
    for (int i = 0; i < 6; ++i) {
        if (!*values[i] || std::isnan(storedValue(i, **values[i])))
            continue;
        if (it->isNull[i] || it->value[i] != storedValue(i, **values[i]))
            return false;
    }
    return true;
}

QString QuoteNotHeldInSingle(const QuoteValues& v) {
    // The close first: where the other prices are filled from it, it is the value the source gave.
    static const char* const names[6] = {"Chiusura", "Apertura", "Minimo", "Massimo", "Volume", "Differenza"};
    const std::optional<double>* values[6] = {&v.Chiusura, &v.Apertura, &v.Minimo,
                                              &v.Massimo,  &v.Volume,   &v.Differenza};
    for (int i = 0; i < 6; ++i)
        if (*values[i] && !std::isnan(**values[i]) && !HeldInSingle(**values[i])) // NaN is a value not given
            return NotHeldInSingleText(QLatin1String(names[i]), **values[i]);
    return {};
}

bool QuoteStore::store(qint32 rnTitolo, const QDate& day, const QuoteValues& v) {
    if (const QString notHeld = QuoteNotHeldInSingle(v); !notHeld.isEmpty()) {
        error_ = notHeld;
        return false;
    }
    if (rnTitolo == knownRn_ && day.isValid()) {
        if (unchanged(day, v))
            return true;
        // What the engine writes now is no longer what was read (a file may give a day twice).
        const auto it = std::lower_bound(known_.begin(), known_.end(), day.toJulianDay());
        if (it != known_.end() && it->day == day.toJulianDay())
            it->known = false;
    }
    if (!securityStored(rnTitolo))
        return false;
    sqlite3_stmt* s = prepared(db_, upsert_, kUpsert);
    if (!s)
        return fail();
    sqlite3_bind_int(s, 1, rnTitolo);
    bindDate(s, 2, day);
    const std::optional<double>* values[6] = {&v.Apertura, &v.Minimo, &v.Massimo,
                                              &v.Chiusura, &v.Volume, &v.Differenza};
    for (int i = 0; i < 6; ++i) {
        if (*values[i])
            sqlite3_bind_double(s, 3 + i, storedValue(i, **values[i]));
        else
            sqlite3_bind_null(s, 3 + i);
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || fail();
}

namespace {
// Counts every commit to the file, this connection's and another copy's as this one sees them.
unsigned dataVersion(sqlite3* db) {
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}
} // namespace

// Once read inside the transaction, the security stays stored until the file changes by a commit:
// another copy cannot commit while this one holds the file. An import of thousands of quotes of one
// security reads it once.
bool QuoteStore::securityStored(qint32 rnTitolo) {
    if (rnTitolo == checkedRn_ && sqlite3_txn_state(db_, "main") != SQLITE_TXN_NONE && dataVersion(db_) == checkedVersion_)
        return true;
    checkedRn_ = 0;
    sqlite3_stmt* s = prepared(db_, owner_, "SELECT 1 FROM Titoli WHERE RN = ?");
    if (!s)
        return fail();
    sqlite3_bind_int(s, 1, rnTitolo);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fail();
    if (rc == SQLITE_DONE) {
        error_ = SecurityGoneFailure();
        return false;
    }
    checkedRn_ = rnTitolo;
    checkedVersion_ = dataVersion(db_);
    return true;
}

std::optional<qint32> QuoteStore::findSecurity(int tickerIndex, const QString& ticker) {
    if (tickerIndex < 1 || tickerIndex > 6)
        return 0;
    sqlite3_stmt* s = prepared(db_, find_[tickerIndex - 1], kFindByTicker[tickerIndex - 1]);
    if (!s) {
        fail();
        return std::nullopt;
    }
    bindText(s, 1, ticker);
    const int rc = sqlite3_step(s);
    const qint32 rn = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_reset(s);
    // A look-up that failed is no answer: taken for "none", it would create the security again.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail();
        return std::nullopt;
    }
    return rn;
}

qint32 QuoteStore::addSecurity(const QString& nome, const QString& tipo, const QString& paniere,
                               int tickerIndex, const QString& ticker) {
    if (tickerIndex < 1 || tickerIndex > 6)
        return 0;
    sqlite3_stmt* s = prepared(db_, add_[tickerIndex - 1], kAddSecurity[tickerIndex - 1]);
    if (!s) {
        fail();
        return 0;
    }
    bindText(s, 1, nome);
    bindText(s, 2, tipo);
    bindText(s, 3, paniere);
    bindText(s, 4, ticker);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        fail();
        return 0;
    }
    // Every importer and download makes its securities here: the windows that walk the archive's list
    // read it again once the work has ended (a creation rolled back with it leaves them as they were).
    AnnounceSecuritiesChanged();
    return qint32(sqlite3_last_insert_rowid(db_));
}

std::optional<StoredQuote> FindQuote(QSqlDatabase db, qint32 rnTitolo, const QDate& day, QString* failure) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Apertura, Minimo, Massimo, Chiusura, Volume, Differenza FROM Valori "
                             "WHERE Data = ? AND RNTitolo = ?"));
    q.addBindValue(DbDate(day));
    q.addBindValue(rnTitolo);
    if (!q.exec()) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    if (!q.next())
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

std::optional<qint32> FindSecurityByTicker(QSqlDatabase db, int tickerIndex, const QString& ticker) {
    return QuoteStore(db).findSecurity(tickerIndex, ticker);
}

qint32 AddImportedSecurity(QSqlDatabase db, const QString& nome, const QString& tipo, const QString& paniere,
                           int tickerIndex, const QString& ticker) {
    return QuoteStore(db).addSecurity(nome, tipo, paniere, tickerIndex, ticker);
}
