#pragma once
// The two database sessions. Every part of the program reaches them through
// these functions each time and keeps no copy of its own, because the
// compaction command replaces both connections.

#include "core/result.h"
#include "core/sqlitestore.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <iterator>
#include <memory>

class DataWorkScope;

inline constexpr char kDataConnection[] = "DataDatabase";
inline constexpr char kConfigConnection[] = "ConfigDatabase";

QSqlDatabase DataDatabase();
QSqlDatabase ConfigDatabase();

// The data connection handed to a worker thread for one step of the window's own work that would
// hold the window (a long commit), while the window's thread runs its events. Until end(), which
// the worker calls as its step is done, DataDatabase() called on the thread that made the loan
// waits for it: the connection, opened for one thread at a time, has one user at a time.
class DataConnectionLoan {
public:
    DataConnectionLoan();
    ~DataConnectionLoan();
    DataConnectionLoan(const DataConnectionLoan&) = delete;
    DataConnectionLoan& operator=(const DataConnectionLoan&) = delete;
    void end();

private:
    std::unique_ptr<DataWorkScope> work_; // what arrives meanwhile runs after the loan
};

struct DbOpenResult {
    bool ok = false;
    QString errorText; // the engine's description of what went wrong
    bool locked = false; // another connection held the file beyond the busy time
};

// Opens (shared, read-write) and checks that the file is one of ours. The rows that belong to a
// security or a portfolio are refused by the file when it is gone (SecurityGoneFailure), but for the
// quotes, whose writers check it themselves. A file made before is brought up to date, without a wait:
// one another copy holds now is, at the first moment it is free, by DataDatabase() or a Transaction's
// begin, before this copy's next work on it.
DbOpenResult OpenDataDatabase(const QString& path);
// Whether the security and portfolio a new row of `table` names (its values by column) are stored,
// read in the caller's transaction, so that the row written in it cannot outlive them: success, or
// SecurityGoneFailure / PortfolioGoneFailure, or the read's failure.
Result OwnersStored(QSqlDatabase db, const QString& table, const QVariantMap& values);
// Also refuses a file whose stored password hash does not match `password`.
// Opening it also mends a tip text an earlier version delivered wrong, where the file still holds it.
DbOpenResult OpenConfigDatabase(const QString& path, const QString& password);
// The message of a command tip as a new configuration file gets it; empty for an unknown command.
QString DeliveredTipText(const QString& id);
void CloseDatabases();

// The tables whose writes the file counts, in Modifiche (Tabella, Volte), by triggers it makes for
// each (WriteCountTrigger): the securities, the portfolios with their members, and the purchases,
// levels and alarms, which the windows list. A file made before gets them at its open. The quotes are
// not counted.
inline constexpr const char* kCountedWrites[] = {"Titoli", "Portafogli", "TitoliPortafoglio", "Operazioni", "SLeTP", "Allarmi"};
inline constexpr int kWriteCountTriggers = 3 * static_cast<int>(std::size(kCountedWrites));
inline QString WriteCountTrigger(const QString& table, const QString& event) {
    return QStringLiteral("Modifiche_%1_%2").arg(table, event);
}

// Creates a new file with the whole schema and its seed rows, readable by the owner only. The
// name shows only a whole database; an existing file is never replaced. The failure is the
// engine's or the system's description.
Result CreateDataDatabase(const QString& path);
Result CreateConfigDatabase(const QString& path, const QString& databasePassword,
                            const QString& firstAccessPassword);

// Runs a script of statements separated by ";" at line ends (quotes respected).
bool RunSqlScript(QSqlDatabase db, const QString& script, QString* error = nullptr);

// Dates are stored as "yyyy-MM-dd" text.
QString DbDate(const QDate& date);
QDate DateFromDb(const QVariant& value);

// Values the program computes in single precision are rounded through float before storing.
inline double SingleValue(double v) { return static_cast<double>(static_cast<float>(v)); }
// Whether single precision holds `v`: within its range, and not a number other than 0 that it
// keeps as 0. Every writer of a single-precision field refuses a value it does not hold, which
// would otherwise be stored as infinite or as 0.
bool HeldInSingle(double v);
// Why such a value is refused, naming the field: "<field> <value>: ...".
QString NotHeldInSingleText(const QString& field, double v);
// Differenza as the schema keeps it, in single precision. Every writer of the field stores its
// daily change through this one rounding, so that two rules giving the same number store the
// same bits, and a later comparison with the stored value finds them equal.
inline double StoredDifference(double change) { return SingleValue(change); }

// The one way to make several statements happen whole or not at all: the guard of
// core/sqlitestore.h on the connection. Outside any transaction it begins one that takes the write
// lock as it begins (so a command that reads before it writes waits the busy time for another
// holder of the file) and commit() makes it durable; inside another guard (or a transaction begun
// some other way) it is a savepoint that nests, and commit() only keeps its work for the outer one
// to commit or roll back. So a rule that runs its own transaction, such as an import, is also right
// when a caller wraps it in a larger one. Leaving the scope without commit() rolls the guard's work
// back, whatever way the scope is left.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db, const QString& name = QString());
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the guard could begin; its failure says why.
    const Result& begun() const { return guard_.begun(); }
    // Keeps the work. Fails when the guard never began, was already ended, or the engine refuses;
    // a refused commit is rolled back by the destructor.
    Result commit() { return guard_.commit(); }
    // Undoes the work now instead of at the end of the scope.
    void rollback() { guard_.rollback(); }
    // The begin or the commit failed because another connection held the file's lock.
    bool lockRefused() const { return guard_.lockRefused(); }

private:
    QSqlDatabase db_; // the connection stays while its guard is open
    SqliteTransaction guard_;
};

// One unit inside a larger transaction (a security inside an import's folder). The name may come
// from data: it is quoted, so it stays a name.
class Savepoint : public Transaction {
public:
    Savepoint(QSqlDatabase db, const QString& name) : Transaction(db, name) {}
    bool release() { return commit().ok(); }
};
