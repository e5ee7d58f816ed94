#pragma once
// Writing quotes and importer-created securities into the data database.

#include "core/sqlitestore.h"

#include <optional>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <vector>

// The values of one quote. A field left empty keeps the stored value when the day
// already has a row, and is 0 in a new row (a writer that keeps a stored volume
// when its source has none leaves Volume empty).
struct QuoteValues {
    std::optional<double> Apertura, Minimo, Massimo, Chiusura, Volume, Differenza;
};

// Why single precision cannot hold a field of `values` (NotHeldInSingleText of the first such
// field), or empty when it holds them all; a NaN, which the store takes as not given, passes.
QString QuoteNotHeldInSingle(const QuoteValues& values);

// One row per security and day: adds the day's row or changes the existing one; a row whose
// fields would all stay as they are is not written at all. Also finds and creates the securities
// an importer writes to. Works through SQLite's own interface on the connection's handle and
// prepares each statement once, so an import loop reuses them for every row.
class QuoteStore {
public:
    explicit QuoteStore(QSqlDatabase db);
    ~QuoteStore();
    QuoteStore(const QuoteStore&) = delete;
    QuoteStore& operator=(const QuoteStore&) = delete;

    // False with the reason in lastError() when the engine refuses the row, or when a field is a
    // value single precision cannot hold (QuoteNotHeldInSingle), which is then not written, or when
    // the security is not in the archive (SecurityGoneFailure): checked in the same transaction as
    // the write, once per security while no commit intervenes.
    bool store(qint32 rnTitolo, const QDate& day, const QuoteValues& values);
    // Reads the stored rows of one security in one pass, so that store() sends the engine only the
    // rows of that security that change or are new: an import of unchanged data then costs a read
    // in key order, not one search per row. Holds until the next call or forget().
    bool preload(qint32 rnTitolo);
    void forget();
    // The security whose Ticker<n> (1 to 6) equals `ticker`, or 0 when there is none; none when
    // the look-up failed (lastError() says why).
    std::optional<qint32> findSecurity(int tickerIndex, const QString& ticker);
    // Adds a security as an importer does (name, kind, basket and one ticker; every other field
    // takes the database default) and returns its RN, or 0 on failure; announced as a change of the
    // archive's securities (AnnounceSecuritiesChanged).
    qint32 addSecurity(const QString& nome, const QString& tipo, const QString& paniere, int tickerIndex,
                       const QString& ticker);
    QString lastError() const { return error_; }
    // The connection's handle, for a savepoint around one security's writes (SqliteSavepoint).
    sqlite3* handle() const { return db_; }

private:
    bool fail();

    struct KnownRow;
    bool unchanged(const QDate& day, const QuoteValues& values);

    bool securityStored(qint32 rnTitolo);

    sqlite3* db_ = nullptr;
    SqliteStatement upsert_;
    SqliteStatement owner_;
    qint32 checkedRn_ = 0;         // the security found stored ...
    unsigned checkedVersion_ = 0;  // ... while the file was at this version
    SqliteStatement preload_;
    qint32 knownRn_ = 0;
    std::vector<KnownRow> known_; // by day
    SqliteStatement find_[6];
    SqliteStatement add_[6];
    QString error_;
};

struct StoredQuote {
    double Apertura = 0, Minimo = 0, Massimo = 0, Chiusura = 0, Volume = 0, Differenza = 0;
};
// The stored quote of a security on a day, if any; none also when it could not be read, and then
// `failure`, when given, says why.
std::optional<StoredQuote> FindQuote(QSqlDatabase db, qint32 rnTitolo, const QDate& day, QString* failure = nullptr);

// One look-up or creation, as QuoteStore does it.
std::optional<qint32> FindSecurityByTicker(QSqlDatabase db, int tickerIndex, const QString& ticker);
qint32 AddImportedSecurity(QSqlDatabase db, const QString& nome, const QString& tipo, const QString& paniere,
                           int tickerIndex, const QString& ticker);
