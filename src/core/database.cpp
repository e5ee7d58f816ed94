#include "core/database.h"
#include "core/datawork.h"
#include "core/files.h"
#include "core/lockwait.h"
#include "core/secrets.h"
#include "core/statement.h"

#include <QDate>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace {
// How long a statement waits for another copy that holds the file.
constexpr int kBusyMs = 5000;

// The connection whose file another copy held at its open, not yet converted: it is converted at the
// first moment the file is free, before this copy's next work on it (ConvertWhenFree).
std::atomic<sqlite3*> owedConversion{nullptr};

QSqlDatabase ConvertWhenFree(QSqlDatabase db);

QString readResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A connection to an existing file: QSQLITE would otherwise create a missing file.
DbOpenResult openConnection(const QString& name, const QString& path) {
    DbOpenResult result;
    if (QSqlDatabase::contains(name)) {
        if (SqliteHandle(QSqlDatabase::database(name, false)) == owedConversion)
            owedConversion = nullptr;
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    if (!QFileInfo::exists(path)) {
        result.errorText = QStringLiteral("Il file non esiste.");
        return result;
    }
    // A folder or a special file in the database's place is named as what it is.
    if (const QString reason = NotRegularFileReason(path); !reason.isEmpty()) {
        result.errorText = reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.');
        return result;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(name.toLatin1()));
    db.setDatabaseName(path);
    if (!db.open()) {
        result.errorText = StatementErrorText(db.lastError());
        return result;
    }
    // A second copy of the program may hold the file for a moment.
    InstallLockWait(db, kBusyMs);
    result.ok = true;
    return result;
}

// SQLite opens any file; only a read of a known table tells whether it is ours. The first read
// waits, with the window alive, for another copy that holds the whole file (while it writes);
// `locked` says when that copy held it beyond the busy time.
bool probe(QSqlDatabase db, const QStringList& statements, QString* error, bool* locked = nullptr) {
    sqlite3* handle = SqliteHandle(db);
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const int rc = handle ? sqlite3_errcode(handle) : SQLITE_ERROR;
            *error = StatementErrorText(q.lastError());
            if (locked)
                *locked = IsLockRefusal(rc);
            return false;
        }
    }
    return true;
}

void dropConnection(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (SqliteHandle(db) == owedConversion)
            owedConversion = nullptr;
        RemoveLockWait(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The file is built under its partial name and renamed when whole, so a start killed meanwhile
// never leaves a database that looks finished; a partial file left by one is built again.
template <typename Fill>
Result createDatabase(const QString& path, const QString& script, Fill fill) {
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return Result::failure(QStringLiteral("Il file esiste già: %1").arg(path));
    const QString partial = PartialFileName(path);
    const QString journal = partial + QStringLiteral("-journal");
    QFile::remove(journal);
    QFile::remove(partial);
    {
        // Created private before SQLite writes into it; its journal takes the same mode.
        QFile f(partial);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Result::failure(QStringLiteral("Impossibile creare il file %1: %2").arg(path, f.errorString()));
    }
    const QString name = QStringLiteral("VelantisCreate");
    Result made;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(partial);
        if (db.open()) {
            {
                Transaction transaction(db);
                QString error;
                made = transaction.begun();
                if (made && !(RunSqlScript(db, script, &error) && fill(db, &error)))
                    made = Result::failure(error);
                if (made)
                    made = transaction.commit();
            }
            db.close();
        } else {
            made = Result::failure(StatementErrorText(db.lastError()));
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (made)
        made = RenameNoReplace(partial, path);
    if (!made) {
        QFile::remove(partial);
        QFile::remove(journal);
    }
    return made;
}

} // namespace

namespace {
// The loan of the data connection: the thread that lent it, and whether the worker still has it.
std::mutex loanLock;
std::condition_variable loanEnded;
std::atomic<bool> lent{false};
std::thread::id lender;
} // namespace

DataConnectionLoan::DataConnectionLoan() : work_(std::make_unique<DataWorkScope>()) {
    const std::lock_guard<std::mutex> locked(loanLock);
    lender = std::this_thread::get_id();
    lent = true;
}

void DataConnectionLoan::end() {
    {
        const std::lock_guard<std::mutex> locked(loanLock);
        lent = false;
    }
    loanEnded.notify_all();
}

DataConnectionLoan::~DataConnectionLoan() { end(); }

namespace {
// Inside a wait for the file's lock the engine is in the middle of the waiting statement: nothing
// may use that connection then. What runs there is another piece of work, which should have waited
// for this one (core/datawork.h); it finds the connection closed rather than corrupting the wait.
QSqlDatabase unlessInsideLockWait(const char* name) {
    if (InsideLockWaitTurn()) {
        qWarning("%s reached during a wait for its file's lock", name);
        return QSqlDatabase();
    }
    return QSqlDatabase::database(QLatin1String(name), false);
}
} // namespace

QSqlDatabase DataDatabase() {
    if (lent.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> locked(loanLock);
        if (lender == std::this_thread::get_id())
            loanEnded.wait(locked, [] { return !lent.load(); });
    }
    return ConvertWhenFree(unlessInsideLockWait(kDataConnection));
}
QSqlDatabase ConfigDatabase() { return unlessInsideLockWait(kConfigConnection); }

namespace {
// The rows that belong to a security or a portfolio. The file has no relation between its tables: a
// row written for one that is gone would be stored, shown nowhere, and lost. Triggers refuse it inside
// the write itself, whichever window, command or copy writes it. A row that names none (Null) is left
// as it is. The quotes have none: any trigger on their table makes every insert some three times
// slower, which the imports of millions of rows cannot afford; their writers check the security in
// their own transaction instead (QuoteStore, OwnersStored).
struct OwnedColumn {
    const char* table;
    const char* column;
    const char* owner;
    bool trigger;
};
constexpr OwnedColumn kOwnedColumns[] = {
    {"Valori", "RNTitolo", "Titoli", false},
    {"SLeTP", "RNTitolo", "Titoli", true},
    {"ElementiGrafici", "RNTitolo", "Titoli", true},
    {"DatiGenetico", "RNTitolo", "Titoli", true},
    {"Allarmi", "RNTitolo", "Titoli", true},
    {"TitoliPortafoglio", "RNTitolo", "Titoli", true},
    {"Operazioni", "RNTitolo", "Titoli", true},
    {"TitoliPortafoglio", "RNPortafoglio", "Portafogli", true},
    {"Operazioni", "RNPortafoglio", "Portafogli", true},
};

QString ownerGoneFailure(const OwnedColumn& o) {
    return QLatin1String(o.owner) == QLatin1String("Titoli") ? SecurityGoneFailure() : PortfolioGoneFailure();
}

// Each owned column, on a new row and on a changed owner: name and statement.
QList<std::pair<QString, QString>> ownerTriggers(bool temporary) {
    QList<std::pair<QString, QString>> triggers;
    for (const OwnedColumn& o : kOwnedColumns) {
        if (!o.trigger)
            continue;
        const QString table = QLatin1String(o.table), column = QLatin1String(o.column);
        const QString gone = ownerGoneFailure(o);
        for (const bool insert : {true, false}) {
            const QString name = QStringLiteral("Presente_%1_%2_%3").arg(table, column, insert ? QStringLiteral("Nuovo") : QStringLiteral("Cambio"));
            triggers.append({name, QStringLiteral("CREATE %1TRIGGER IF NOT EXISTS %2 BEFORE %3 ON %8%4 "
                                                  "WHEN NEW.%6 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %8%5 WHERE RN = NEW.%6) "
                                                  "BEGIN SELECT RAISE(ABORT, '%7'); END")
                                       .arg(temporary ? QStringLiteral("TEMP ") : QString(), name,
                                            insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE OF ") + column,
                                            table, QLatin1String(o.owner), column,
                                            QString(gone).replace(QLatin1Char('\''), QStringLiteral("''")),
                                            // a connection's own trigger names the file's tables by their database
                                            temporary ? QStringLiteral("main.") : QString())});
        }
    }
    return triggers;
}

// The writes of the tables the windows list their rows from, counted by the file itself
// (one row a table in Modifiche, kept by triggers), whichever window, command or copy writes them: a
// look at another copy's commit that finds the counts as it read them knows those tables are as read,
// and reads none of them. The quotes have none, for the cost of their imports.
QList<std::pair<QString, QString>> writeCountStatements() {
    QList<std::pair<QString, QString>> made = {
        {QStringLiteral("Modifiche"), QStringLiteral("CREATE TABLE IF NOT EXISTS Modifiche (Tabella TEXT PRIMARY KEY, "
                                                     "Volte INTEGER NOT NULL DEFAULT 0)")}};
    for (const char* table : kCountedWrites) {
        const QString name = QLatin1String(table);
        made.append({QStringLiteral("Modifiche ") + name,
                     QStringLiteral("INSERT OR IGNORE INTO Modifiche (Tabella, Volte) VALUES ('%1', 0)").arg(name)});
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            made.append({WriteCountTrigger(name, QLatin1String(event)),
                         QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 "
                                        "BEGIN UPDATE Modifiche SET Volte = Volte + 1 WHERE Tabella = '%3'; END")
                             .arg(WriteCountTrigger(name, QLatin1String(event)), QLatin1String(event), name)});
    }
    return made;
}

// The tables whose numbers a window, another row or another copy holds: each number is handed out
// once, for ever (AUTOINCREMENT), so a number kept for a deleted record can never come to mean the
// record made after it. The quotes are left as they are: nothing holds their numbers, and a file of
// millions of them must open at once.
constexpr const char* kCountedTables[] = {"Titoli", "Portafogli", "TitoliPortafoglio", "Operazioni",
                                          "ElementiGrafici", "DatiGenetico", "SLeTP", "Allarmi"};

struct SchemaRow {
    QString type, name, table, sql;
};

QList<SchemaRow> readSchema(QSqlDatabase db) {
    QList<SchemaRow> rows;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

const QRegularExpression& counterWord() {
    static const QRegularExpression word(QStringLiteral("\\bAUTOINCREMENT\\b"), QRegularExpression::CaseInsensitiveOption);
    return word;
}

// The table's statement with its key made a counter and its name changed to `to`; empty when the
// statement is not the one this program writes (a key it cannot find).
QString countedTableStatement(const QString& sql, const QString& table, const QString& to) {
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"?)(\\w+)\\1\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression key(QStringLiteral("\\b((?:RN|ID)\"?\\s+INTEGER\\s+PRIMARY\\s+KEY)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = head.match(sql);
    if (!h.hasMatch() || h.captured(2).compare(table, Qt::CaseInsensitive) != 0)
        return {};
    QString made = sql;
    const QRegularExpressionMatch k = key.match(made, h.capturedEnd());
    if (!k.hasMatch())
        return {};
    made.insert(k.capturedEnd(1), QStringLiteral(" AUTOINCREMENT"));
    return made.replace(h.capturedStart(0), h.capturedLength(0), QStringLiteral("CREATE TABLE %1 (").arg(to));
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A statement of the conversion that failed: the engine's code and words, and what it was making.
struct StepFailure {
    int code = SQLITE_OK;
    QString text;
    // A cause in the file's own schema or rows (a name taken, a table missing, a row a rule refuses)
    // stays until the file changes; the lock, the disk or the memory pass.
    bool stays() const {
        const int primary = code & 0xff;
        return primary == SQLITE_ERROR || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH;
    }
};

// Runs one statement of the conversion straight on the engine, which keeps its own words for the
// conversion's one line in the log.
std::optional<StepFailure> runStep(sqlite3* db, const QString& sql, const QString& what) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (code == SQLITE_OK)
        return std::nullopt;
    StepFailure failure{code, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(message ? message : sqlite3_errstr(code)))};
    sqlite3_free(message);
    return failure;
}

// What a file lacks: the tables whose numbers are no counters yet, and whether an owner check is missing.
struct Lacking {
    QList<SchemaRow> schema, uncounted;
    QStringList unconvertible; // counted tables whose statement this program did not write
    QSet<QString> triggers;
    bool checks = false;
    bool writeCounts = false; // Modifiche or a trigger of it
    bool any() const { return !uncounted.isEmpty() || checks || writeCounts || !unconvertible.isEmpty(); }
};

Lacking lackingOf(QSqlDatabase db) {
    Lacking lacking;
    lacking.schema = readSchema(db);
    for (const SchemaRow& row : lacking.schema) {
        if (row.type == QLatin1String("trigger"))
            lacking.triggers.insert(row.name);
        if (row.type != QLatin1String("table") || row.sql.contains(counterWord()) ||
            std::none_of(std::begin(kCountedTables), std::end(kCountedTables), [&](const char* t) { return row.name == QLatin1String(t); }))
            continue;
        if (countedTableStatement(row.sql, row.name, row.name).isEmpty())
            lacking.unconvertible.append(row.name);
        else
            lacking.uncounted.append(row);
    }
    const QList<std::pair<QString, QString>> checks = ownerTriggers(false);
    lacking.checks = !std::all_of(checks.cbegin(), checks.cend(), [&](const auto& t) { return lacking.triggers.contains(t.first); });
    const bool counted = std::any_of(lacking.schema.cbegin(), lacking.schema.cend(), [](const SchemaRow& row) {
        return row.type == QLatin1String("table") && row.name == QLatin1String("Modifiche");
    });
    const QList<std::pair<QString, QString>> counts = writeCountStatements();
    lacking.writeCounts = !counted || !std::all_of(counts.cbegin(), counts.cend(), [&](const auto& t) {
        return !t.first.startsWith(QLatin1String("Modifiche_")) || lacking.triggers.contains(t.first);
    });
    return lacking;
}

// The file's schema as a number. A conversion that could not complete for a cause that stays is
// remembered by it in the file's header (its user version, which nothing else uses): it is not
// tried again, nor said again, until the schema changes. Reading it costs no table, and no lock.
qint32 schemaMark(QList<SchemaRow> schema) {
    std::sort(schema.begin(), schema.end(), [](const SchemaRow& a, const SchemaRow& b) {
        return std::tie(a.type, a.name) < std::tie(b.type, b.name);
    });
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const SchemaRow& row : schema)
        hash.addData(QStringList{row.type, row.name, row.table, row.sql}.join(QChar(0x1f)).toUtf8() + '\x1e');
    const QByteArray digest = hash.result();
    qint32 mark = 0;
    std::memcpy(&mark, digest.constData(), sizeof mark);
    return mark == 0 ? 1 : mark;
}

qint32 storedMark(QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
}

// Nothing to do: nothing lacking, or a conversion of this very schema was found unable to complete.
bool settled(QSqlDatabase db, const Lacking& lacking) {
    return !lacking.any() || storedMark(db) == schemaMark(lacking.schema);
}

// Rebuilds the tables whose numbers are no counters yet, with their keys made counters, in a
// savepoint of the caller's transaction: every row, number and column kept, the indexes made again,
// the counter starting at the highest number stored. Only those tables are written, so a file of
// millions of quotes converts as fast as one without. A rebuilt table loses the triggers on it, and
// the engine checks every view and trigger at a table's renaming, the user's own as much: all are
// set aside and made again, as they stood, once the tables stand. Nothing when done; else what
// failed, with the savepoint undone.
std::optional<StepFailure> rebuildUncounted(sqlite3* db, const Lacking& lacking) {
    std::optional<StepFailure> failed = runStep(db, QStringLiteral("SAVEPOINT rebuild"), QStringLiteral("savepoint"));
    const auto step = [&](const QString& sql, const QString& what) {
        if (!failed)
            failed = runStep(db, sql, what);
    };
    QList<SchemaRow> views, triggers;
    for (const SchemaRow& row : lacking.schema)
        if (!row.sql.isEmpty() && (row.type == QLatin1String("view") || row.type == QLatin1String("trigger")))
            (row.type == QLatin1String("view") ? views : triggers).append(row);
    // Triggers first: a view's own triggers would go with it.
    for (const QList<SchemaRow>* set : {&triggers, &views})
        for (const SchemaRow& row : *set)
            step(QStringLiteral("DROP %1 %2").arg(row.type.toUpper(), quotedName(row.name)), row.type + QLatin1Char(' ') + row.name);
    for (const SchemaRow& table : lacking.uncounted) {
        const QString built = table.name + QStringLiteral("_numerata");
        const QString what = QStringLiteral("table ") + table.name;
        step(countedTableStatement(table.sql, table.name, built), what);
        step(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(built, table.name), what);
        step(QStringLiteral("DROP TABLE %1").arg(table.name), what);
        step(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(built, table.name), what);
        for (const SchemaRow& index : lacking.schema)
            if (index.type == QLatin1String("index") && index.table == table.name && !index.sql.isEmpty())
                step(index.sql, QStringLiteral("index ") + index.name);
    }
    for (const QList<SchemaRow>* set : {&views, &triggers})
        for (const SchemaRow& row : *set)
            step(row.sql, row.type + QLatin1Char(' ') + row.name);
    if (!failed)
        return runStep(db, QStringLiteral("RELEASE rebuild"), QStringLiteral("savepoint"));
    runStep(db, QStringLiteral("ROLLBACK TO rebuild"), QString());
    runStep(db, QStringLiteral("RELEASE rebuild"), QString());
    return failed;
}

enum class Conversion { Done, FileHeld, Failed };

// The conversion inside its transaction, which the caller has begun. What can be made is made; what
// cannot for a cause that stays is said once in the log, and the file remembers it (schemaMark).
// Failed: a cause that passes, the whole transaction to be undone.
Conversion convertTaken(QSqlDatabase db, sqlite3* handle) {
    // Read again under the lock: another copy may have converted the file since, and a table rebuilt
    // twice would lose its counter.
    const Lacking lacking = lackingOf(db);
    // This connection's own checks, made while the file lacked them, would stop a table's renaming;
    // the file's own take their place.
    for (const auto& t : ownerTriggers(true))
        if (runStep(handle, QStringLiteral("DROP TRIGGER IF EXISTS temp.") + t.first, t.first))
            return Conversion::Failed;
    if (settled(db, lacking))
        return Conversion::Done;
    QStringList cannot;
    if (!lacking.uncounted.isEmpty()) {
        if (const std::optional<StepFailure> f = rebuildUncounted(handle, lacking)) {
            if (!f->stays())
                return Conversion::Failed;
            QStringList tables;
            for (const SchemaRow& t : lacking.uncounted)
                tables << t.name;
            cannot << QStringLiteral("the counters of %1 (%2)").arg(tables.join(QStringLiteral(", ")), f->text);
        }
    }
    for (const auto& [name, sql] : ownerTriggers(false)) {
        if (lacking.triggers.contains(name))
            continue;
        if (const std::optional<StepFailure> f = runStep(handle, sql, QStringLiteral("check ") + name)) {
            if (!f->stays())
                return Conversion::Failed;
            cannot << f->text;
        }
    }
    if (lacking.writeCounts)
        for (const auto& [name, sql] : writeCountStatements())
            if (const std::optional<StepFailure> f = runStep(handle, sql, QStringLiteral("count ") + name)) {
                if (!f->stays())
                    return Conversion::Failed;
                cannot << f->text;
            }
    for (const QString& table : lacking.unconvertible)
        cannot << QStringLiteral("the counter of %1 (a table statement this program did not write)").arg(table);
    // A failed statement that undid the whole transaction leaves nothing to keep.
    if (sqlite3_get_autocommit(handle))
        return Conversion::Failed;
    if (!cannot.isEmpty()) {
        qWarning("the data file made before cannot be converted in full, and is left so until its tables, views or triggers change: not made: %s",
                 qPrintable(cannot.join(QStringLiteral("; "))));
        if (runStep(handle, QStringLiteral("PRAGMA user_version = %1").arg(schemaMark(readSchema(db))), QStringLiteral("mark")))
            return Conversion::Failed;
    }
    return Conversion::Done;
}

// Brings the file up to date in one transaction that takes the whole file at once or not at all: a
// copy reading it meanwhile would refuse the commit after all the work. Never a wait, and a refusal
// counts against no window's step: the lock's wait is off meanwhile.
Conversion convertFile(QSqlDatabase db) {
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return Conversion::Failed;
    const int busy = LockWaitTime(db);
    sqlite3_busy_handler(handle, nullptr, nullptr);
    Conversion result = Conversion::FileHeld;
    if (const std::optional<StepFailure> f = runStep(handle, QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("begin"))) {
        result = IsLockRefusal(f->code) ? Conversion::FileHeld : Conversion::Failed;
    } else {
        result = convertTaken(db, handle);
        if (result == Conversion::Done && runStep(handle, QStringLiteral("COMMIT"), QStringLiteral("commit")))
            result = Conversion::Failed;
    }
    if (!sqlite3_get_autocommit(handle))
        runStep(handle, QStringLiteral("ROLLBACK"), QString());
    InstallLockWait(db, busy);
    return result;
}

// Files made before lack the counters or the owner checks: they are added at the open, every view
// and trigger kept. A file another copy holds now is converted once it is free, without a wait;
// meanwhile this connection has the checks as its own temporary triggers, which touch no file.
void BringFileUpToDate(QSqlDatabase db) {
    owedConversion = nullptr;
    if (settled(db, lackingOf(db)))
        return;
    const Conversion made = convertFile(db);
    if (made == Conversion::Done)
        return;
    if (made == Conversion::FileHeld)
        owedConversion = SqliteHandle(db);
    for (const auto& t : ownerTriggers(true))
        if (!QSqlQuery(db).exec(t.second))
            qWarning("the check of %s could not be made", qPrintable(t.first));
}

// Every piece of work reaches the file through DataDatabase() or a Transaction: the one a conversion
// is owed to converts first when the file is free now. Only between pieces of work: no transaction
// open, no statement under way, no event turned inside other work. A file still held is tried again
// at the next piece of work, at the cost of one refused lock.
QSqlDatabase ConvertWhenFree(QSqlDatabase db) {
    sqlite3* owed = owedConversion.load(std::memory_order_relaxed);
    if (!owed)
        return db;
    static std::atomic<bool> converting{false};
    sqlite3* handle = SqliteHandle(db);
    if (handle != owed || converting || InsideWorkTurn() || !sqlite3_get_autocommit(handle))
        return db;
    for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s))
            return db;
    converting = true;
    if (convertFile(db) != Conversion::FileHeld)
        owedConversion = nullptr; // converted, or left for a later open as a failure at the open is
    converting = false;
    return db;
}
} // namespace

Result OwnersStored(QSqlDatabase db, const QString& table, const QVariantMap& values) {
    for (const OwnedColumn& o : kOwnedColumns) {
        if (table.compare(QLatin1String(o.table), Qt::CaseInsensitive) != 0)
            continue;
        QVariant owner;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.key().compare(QLatin1String(o.column), Qt::CaseInsensitive) == 0)
                owner = it.value();
        if (owner.isNull())
            continue;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE RN = ?").arg(QLatin1String(o.owner)));
        if (Result r = RunStatement(q, {owner}); !r)
            return r;
        if (!q.next())
            return Result::failure(ownerGoneFailure(o));
    }
    return Result::success();
}

DbOpenResult OpenDataDatabase(const QString& path) {
    DbOpenResult r = openConnection(QLatin1String(kDataConnection), path);
    if (!r.ok)
        return r;
    QString err;
    if (!probe(DataDatabase(),
               {QStringLiteral("SELECT RN FROM Titoli LIMIT 1"),
                QStringLiteral("SELECT RNTitolo, Data FROM Valori LIMIT 1")},
               &err, &r.locked)) {
        dropConnection(QLatin1String(kDataConnection));
        r.ok = false;
        r.errorText = err;
        return r;
    }
    // Imports write millions of quotes in one transaction: keep their index pages in memory. After
    // the probe, which has read the schema this needs while another copy may hold the file.
    QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA cache_size = -65536"));
    BringFileUpToDate(DataDatabase());
    return r;
}

namespace {
// Tip texts an earlier version delivered that said what its command does not do. The program never
// changes a tip's words (only its Flag), so where a file still holds one word for word, the text a
// new file gets replaces it; a file another copy holds is mended at a later start.
void CorrectDeliveredTips(QSqlDatabase db) {
    static const char* const corrected[][2] = {
        {"06.03.27.00",
         "Applica al grafico le impostazioni del modello scelto (periodo, tipo di rappresentazione, colori e "
         "caselle di visualizzazione) e lo ridisegna. Il titolo, le date e l'indicatore restano come sono."},
    };
    for (const auto& [id, was] : corrected) {
        QSqlQuery find(db);
        find.prepare(QStringLiteral("SELECT 1 FROM ToolTip WHERE IDComando = ? AND Messaggio = ?"));
        find.addBindValue(QLatin1String(id));
        find.addBindValue(QString::fromUtf8(was));
        if (!find.exec() || !find.next())
            continue;
        find.finish();
        QSqlQuery fix(db);
        fix.prepare(QStringLiteral("UPDATE ToolTip SET Messaggio = ? WHERE IDComando = ? AND Messaggio = ?"));
        fix.addBindValue(DeliveredTipText(QLatin1String(id)));
        fix.addBindValue(QLatin1String(id));
        fix.addBindValue(QString::fromUtf8(was));
        if (!fix.boundValue(0).toString().isEmpty())
            fix.exec();
    }
}
} // namespace

QString DeliveredTipText(const QString& id) {
    // The delivered script, one INSERT a line: ... VALUES ('id', flag, 'description', 'message');
    const QString script = readResource(QStringLiteral(":/sql/config_tooltips.sql"));
    const QString key = QStringLiteral("VALUES ('%1', ").arg(id);
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(key);
        if (at < 0)
            continue;
        // The last quoted text of the line, its doubled quotes made single.
        const qsizetype end = line.lastIndexOf(QLatin1Char('\''));
        qsizetype start = end - 1;
        while (start > at) {
            if (line[start] == QLatin1Char('\'') && line[start - 1] == QLatin1Char('\''))
                start -= 2;
            else if (line[start] == QLatin1Char('\''))
                break;
            else
                --start;
        }
        return line.mid(start + 1, end - start - 1).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return {};
}

DbOpenResult OpenConfigDatabase(const QString& path, const QString& password) {
    DbOpenResult r = openConnection(QLatin1String(kConfigConnection), path);
    if (!r.ok)
        return r;
    QString err;
    bool ok = probe(ConfigDatabase(),
                    {QStringLiteral("SELECT RN FROM TradingSystems LIMIT 1"),
                     QStringLiteral("SELECT RN FROM Preferenze LIMIT 1"),
                     QStringLiteral("SELECT IDComando FROM ToolTip LIMIT 1")},
                    &err, &r.locked);
    if (ok) {
        QSqlQuery q(ConfigDatabase());
        ok = q.exec(QStringLiteral("SELECT Hash FROM Protezione ORDER BY RN LIMIT 1")) && q.next() &&
             VerifySecret(password, q.value(0).toString());
        if (!ok)
            err = QStringLiteral("Password non valida.");
    }
    if (!ok) {
        dropConnection(QLatin1String(kConfigConnection));
        r.ok = false;
        r.errorText = err;
        return r;
    }
    CorrectDeliveredTips(ConfigDatabase());
    return r;
}

void CloseDatabases() {
    dropConnection(QLatin1String(kDataConnection));
    dropConnection(QLatin1String(kConfigConnection));
}

bool RunSqlScript(QSqlDatabase db, const QString& script, QString* error) {
    QString statement;
    bool inQuote = false;
    const auto flush = [&]() -> bool {
        const QString sql = statement.trimmed();
        statement.clear();
        if (sql.isEmpty())
            return true;
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            qWarning("failed statement: %s", qPrintable(sql.left(80)));
            if (error)
                *error = StatementErrorText(q.lastError());
            return false;
        }
        return true;
    };
    for (const QString& rawLine : script.split(QLatin1Char('\n'))) {
        QString line = rawLine;
        if (!inQuote && line.trimmed().startsWith(QLatin1String("--")))
            continue;
        for (QChar c : line) {
            if (c == QLatin1Char('\''))
                inQuote = !inQuote;
            if (c == QLatin1Char(';') && !inQuote) {
                if (!flush())
                    return false;
                continue;
            }
            statement += c;
        }
        statement += QLatin1Char('\n');
    }
    return flush();
}

Result CreateDataDatabase(const QString& path) {
    return createDatabase(path, readResource(QStringLiteral(":/sql/data_schema.sql")), [](QSqlDatabase db, QString* error) {
        for (const auto& [name, statement] : ownerTriggers(false) + writeCountStatements())
            if (const Result r = RunStatement(db, statement); !r) {
                *error = r.error();
                return false;
            }
        return true;
    });
}

Result CreateConfigDatabase(const QString& path, const QString& databasePassword,
                            const QString& firstAccessPassword) {
    const QString script = readResource(QStringLiteral(":/sql/config_schema.sql")) + QStringLiteral(";\n") +
                           readResource(QStringLiteral(":/sql/config_tooltips.sql"));
    return createDatabase(path, script, [&](QSqlDatabase db, QString* err) {
        const QString protection = HashSecret(databasePassword);
        const QString access = HashSecret(firstAccessPassword);
        if (protection.isEmpty() || access.isEmpty()) {
            *err = QStringLiteral("memoria insufficiente per calcolare l'impronta della password");
            return false;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Protezione (Hash) VALUES (?)"));
        q.addBindValue(protection);
        QSqlQuery t(db);
        t.prepare(QStringLiteral("INSERT INTO TradingSystems (RN, \"Default\") VALUES (1, ?)"));
        t.addBindValue(access);
        if (!q.exec() || !t.exec()) {
            *err = StatementErrorText((q.lastError().isValid() ? q : t).lastError());
            return false;
        }
        return true;
    });
}

QString DbDate(const QDate& date) {
    // Written by hand: formatting through a pattern costs more than the row's insert.
    int y = 0, m = 0, d = 0;
    if (!date.isValid())
        return {};
    date.getDate(&y, &m, &d);
    if (y < 0 || y > 9999)
        return date.toString(Qt::ISODate);
    const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),    u'-',
                               char16_t(u'0' + m / 10),    char16_t(u'0' + m % 10), u'-',
                               char16_t(u'0' + d / 10),    char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

Transaction::Transaction(QSqlDatabase db, const QString& name) : db_(ConvertWhenFree(db)), guard_(SqliteHandle(db), name) {}

QDate DateFromDb(const QVariant& value) {
    if (value.isNull())
        return {};
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

bool HeldInSingle(double v) {
    const double single = SingleValue(v);
    return std::isfinite(single) && (single != 0 || v == 0);
}

QString NotHeldInSingleText(const QString& field, double v) {
    return field + QLatin1Char(' ') + QString::number(v, 'g', 7) +
           QStringLiteral(": valore che l'archivio non può contenere");
}
