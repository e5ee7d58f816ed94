#include "core/database.h"
#include "core/datawork.h"
#include "core/files.h"
#include "core/lockwait.h"
#include "core/secrets.h"
#include "core/statement.h"

#include <QDate>
#include <QFile>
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
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {
// How long a statement waits for another copy that holds the file.
constexpr int kBusyMs = 5000;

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
    return unlessInsideLockWait(kDataConnection);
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

// Rebuilds a table of a file made before with its key a counter: every row, number and column kept,
// its indexes made again; the counter starts at the highest number stored. Only the table itself is
// written, so a file of millions of quotes converts as fast as one without.
bool makeCounted(QSqlDatabase db, const SchemaRow& table, const QList<SchemaRow>& schema) {
    const QString built = table.name + QStringLiteral("_numerata");
    const QString create = countedTableStatement(table.sql, table.name, built);
    if (create.isEmpty())
        return false; // lackingOf lists only tables whose statement it can convert
    QStringList statements = {create,
                              QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(built, table.name),
                              QStringLiteral("DROP TABLE %1").arg(table.name),
                              QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(built, table.name)};
    for (const SchemaRow& index : schema)
        if (index.type == QLatin1String("index") && index.table == table.name && !index.sql.isEmpty())
            statements << index.sql;
    return std::all_of(statements.cbegin(), statements.cend(), [&](const QString& s) { return RunStatement(db, s).ok(); });
}

// What a file lacks: the tables whose numbers are no counters yet, and whether an owner check is missing.
struct Lacking {
    QList<SchemaRow> schema, uncounted;
    bool checks = false;
    bool any() const { return !uncounted.isEmpty() || checks; }
};

Lacking lackingOf(QSqlDatabase db) {
    Lacking lacking;
    lacking.schema = readSchema(db);
    QSet<QString> triggers;
    for (const SchemaRow& row : lacking.schema) {
        if (row.type == QLatin1String("trigger"))
            triggers.insert(row.name);
        if (row.type != QLatin1String("table") || row.sql.contains(counterWord()) ||
            std::none_of(std::begin(kCountedTables), std::end(kCountedTables), [&](const char* t) { return row.name == QLatin1String(t); }))
            continue;
        // A statement this program did not write is left as it is, rather than tried at every open.
        if (countedTableStatement(row.sql, row.name, row.name).isEmpty())
            qWarning("the numbers of %s cannot be made a counter", qPrintable(row.name));
        else
            lacking.uncounted.append(row);
    }
    const QList<std::pair<QString, QString>> checks = ownerTriggers(false);
    lacking.checks = !std::all_of(checks.cbegin(), checks.cend(), [&](const auto& t) { return triggers.contains(t.first); });
    return lacking;
}

// Files made before lack the counters or the owner checks: they are added at the open, in one
// transaction, every trigger kept. A file another copy holds now is left for a later open, without a
// wait; meanwhile this connection has the checks as its own temporary triggers, which touch no file.
void BringFileUpToDate(QSqlDatabase db) {
    if (!lackingOf(db).any())
        return;
    const int busy = LockWaitTime(db);
    SetLockWaitTime(db, 0); // never a wait at the start for what a later open does as well
    bool made = false;
    {
        Transaction transaction(db);
        made = transaction.begun().ok();
        // Read again under the lock: another copy opening the same file may have converted it since,
        // and a table rebuilt twice would lose its counter.
        const Lacking lacking = made ? lackingOf(db) : Lacking{};
        const QList<SchemaRow>& schema = lacking.schema;
        // A rebuilt table loses the triggers on it, and a trigger that names a table being rebuilt
        // would stop its renaming: all are set aside and made again once the tables stand.
        QStringList kept;
        for (const SchemaRow& row : schema)
            if (made && !lacking.uncounted.isEmpty() && row.type == QLatin1String("trigger") && !row.sql.isEmpty()) {
                kept << row.sql;
                made = RunStatement(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(QString(row.name).replace(QLatin1Char('"'), QStringLiteral("\"\"")))).ok();
            }
        for (const SchemaRow& table : lacking.uncounted)
            made = made && makeCounted(db, table, schema);
        for (const QString& sql : kept)
            made = made && RunStatement(db, sql).ok();
        for (const auto& t : ownerTriggers(false))
            made = made && RunStatement(db, t.second).ok();
        made = made && transaction.commit().ok();
    }
    SetLockWaitTime(db, busy);
    if (made)
        return;
    for (const auto& t : ownerTriggers(true))
        if (!QSqlQuery(db).exec(t.second))
            qWarning("the check of %s could not be made", qPrintable(t.first));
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
        for (const auto& [name, statement] : ownerTriggers(false))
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

Transaction::Transaction(QSqlDatabase db, const QString& name) : db_(db), guard_(SqliteHandle(db), name) {}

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
