// The data database: its layout, the quote store, the transaction guard and the deletion cascades.

#include "core/cascades.h"
#include "core/database.h"
#include "core/finitequotes.h"
#include "core/mmanager.h"
#include "core/quotestore.h"
#include "core/statement.h"
#include "core/lockwait.h"
#include "support/lockholder.h"
#include "support/testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

Q_DECLARE_METATYPE(QuoteValues)

namespace {
qint32 addSecurity(const QString& nome, const QString& paniere) {
    return AddImportedSecurity(DataDatabase(), nome, QStringLiteral("TITOLO"), paniere, 1, nome.toUpper());
}

int count(const QString& table, const QString& where = QString(), const QVariantList& values = {}) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        qFatal("count failed: %s", qPrintable(q.lastError().text()));
    return q.value(0).toInt();
}

void exec(const QString& sql, const QVariantList& values) {
    QSqlQuery q(DataDatabase());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
}

// One row in every table that refers to the security.
void addDependents(qint32 rn, qint32 portfolio) {
    exec(QStringLiteral("INSERT OR IGNORE INTO Portafogli (RN, Nome) VALUES (?, 'P')"), {portfolio});
    QuoteStore store(DataDatabase());
    store.store(rn, QDate(2026, 1, 2), {1, 1, 1, 1, 100, 0});
    exec(QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo) VALUES (?, 'TRND')"), {rn});
    exec(QStringLiteral("INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, Descrizione) VALUES (?, 0, 'x')"), {rn});
    exec(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore) VALUES (?, '<', 1)"), {rn});
    exec(QStringLiteral("INSERT INTO Allarmi (RNTitolo, Tipo) VALUES (?, 'Stop Loss')"), {rn});
    exec(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (?, ?, 1)"), {portfolio, rn});
    exec(QStringLiteral("INSERT INTO Operazioni (RNPortafoglio, RNTitolo, Tipo) VALUES (?, ?, 'A')"), {portfolio, rn});
}

const QStringList kDependentTables = {QStringLiteral("Valori"),  QStringLiteral("ElementiGrafici"),
                                      QStringLiteral("DatiGenetico"), QStringLiteral("SLeTP"),
                                      QStringLiteral("Allarmi"), QStringLiteral("TitoliPortafoglio"),
                                      QStringLiteral("Operazioni")};

const QStringList kDataTables = {QStringLiteral("Allarmi"),    QStringLiteral("DatiGenetico"),
                                 QStringLiteral("ElementiGrafici"), QStringLiteral("Operazioni"),
                                 QStringLiteral("Portafogli"), QStringLiteral("SLeTP"),
                                 QStringLiteral("Titoli"),     QStringLiteral("TitoliPortafoglio"),
                                 QStringLiteral("Valori")};

// Every row of the data tables but `without`, in key order, as text, read through `db`: two
// snapshots are equal when nothing changed.
QStringList rowsOf(QSqlDatabase db, const QString& without = QString()) {
    QStringList rows;
    for (const QString& t : kDataTables) {
        if (t == without)
            continue;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY 1")))
            qFatal("snapshot failed: %s", qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList values{t};
            for (int i = 0; i < q.record().count(); ++i)
                values.append(q.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
    }
    return rows;
}
QStringList snapshot() { return rowsOf(DataDatabase()); }

// What another connection to the same file sees: only committed rows.
int committedRows(const QString& table) {
    int n = -1;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("observer"));
        other.setDatabaseName(MManager::DataDatabasePath);
        QSqlQuery q(other);
        if (other.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("observer"));
    return n;
}

int dependentRows(qint32 rn) {
    int n = 0;
    for (const QString& t : kDependentTables)
        n += count(t, QStringLiteral("RNTitolo = ?"), {rn});
    return n;
}
// Alfa and Beta, Beta the highest number, each with a row in every table that refers to it.
std::pair<qint32, qint32> twoSecuritiesWithDependents() {
    const qint32 alfa = addSecurity(QStringLiteral("Alfa"), QStringLiteral("Q"));
    const qint32 beta = addSecurity(QStringLiteral("Beta"), QStringLiteral("Q"));
    addDependents(alfa, 7);
    addDependents(beta, 7);
    return {alfa, beta};
}

// A connection of the build before (or of another tool) to the data file, closed after `work`.
void withOlderConnection(const QString& path, const std::function<void(QSqlDatabase)>& work) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        if (db.open())
            work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
}

// "name|table|statement" of each schema row of `type` ("type|name": that one row), by name.
QStringList schemaOf(QSqlDatabase db, const QString& type) {
    const QStringList typeAndName = type.split(QLatin1Char('|'));
    QSqlQuery q(db);
    const QString name = typeAndName.value(1);
    q.prepare(QStringLiteral("SELECT name, tbl_name, sql, rootpage FROM sqlite_master WHERE type = ?%1 ORDER BY name")
                  .arg(name.isEmpty() ? QString() : QStringLiteral(" AND name = ?")));
    QStringList made;
    if (RunStatement(q, name.isEmpty() ? QVariantList{typeAndName[0]} : QVariantList{typeAndName[0], name}))
        while (q.next())
            made << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString() +
                        (name.isEmpty() ? QString() : QLatin1Char('|') + q.value(3).toString());
    return made;
}

QStringList viewsOf(QSqlDatabase db) {
    QStringList views;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name")))
        while (q.next())
            views << q.value(0).toString();
    return views;
}

int countedTables() {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%'")) && q.next()
               ? q.value(0).toInt() : -1;
}

// Rows this copy's connection inserted, changed or deleted since its open, rolled back or not.
int changesOfThisConnection() {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("SELECT total_changes()")) && q.next() ? q.value(0).toInt() : -1;
}

// The data file as the build before made it: the same tables without counters, with an index, a
// trigger and the user's own `own` statements; its schema by type ("index", "trigger", "view", and
// the quotes' table with its root page), and the rows each view reads.
struct OlderFile {
    bool made = false;
    QMap<QString, QStringList> schema;
    QMap<QString, int> viewRows;
};
OlderFile makeFileOfTheBuildBefore(const QString& path, const QStringList& own) {
    OlderFile older;
    withOlderConnection(path, [&](QSqlDatabase db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%'")))
            return;
        QList<std::pair<QString, QString>> tables;
        while (q.next())
            tables.append({q.value(0).toString(), q.value(1).toString()});
        q.finish();
        if (tables.size() != kDataTables.size() - 1 || !QSqlQuery(db).exec(QStringLiteral("PRAGMA writable_schema = ON")))
            return;
        for (const auto& [name, sql] : tables)
            if (!RunStatement(db, QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"),
                              {QString(sql).remove(QStringLiteral(" AUTOINCREMENT")), name}))
                return;
        QStringList statements = {QStringLiteral("DELETE FROM sqlite_sequence"), QStringLiteral("PRAGMA writable_schema = OFF"),
                                  QStringLiteral("CREATE INDEX kcommento ON Titoli (Commento)"),
                                  QStringLiteral("CREATE TRIGGER Proprio AFTER UPDATE OF Nome ON Titoli BEGIN SELECT 1; END")};
        statements << own;
        for (const QString& sql : statements)
            if (!RunStatement(db, sql))
                return;
        for (const QString& type : {QStringLiteral("index"), QStringLiteral("trigger"), QStringLiteral("view"), QStringLiteral("table|Valori")})
            older.schema[type] = schemaOf(db, type);
        for (const QString& view : viewsOf(db)) {
            QSqlQuery v(db);
            older.viewRows[view] = v.exec(QStringLiteral("SELECT COUNT(*) FROM ") + view) && v.next() ? v.value(0).toInt() : -1;
        }
        older.made = older.schema[QStringLiteral("index")].size() > 10 && older.schema[QStringLiteral("trigger")].size() > 10;
    });
    return older;
}

// The program's log lines (warnings and above) while it lives.
class LogCapture {
public:
    LogCapture() {
        current = this;
        previous_ = qInstallMessageHandler(keep);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines() const { return lines_; }
    int linesNaming(const QString& what) const {
        return int(std::count_if(lines_.cbegin(), lines_.cend(), [&](const QString& l) { return l.contains(what); }));
    }
    void clear() { lines_.clear(); }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current && type != QtDebugMsg && type != QtInfoMsg)
            current->lines_ << text;
        if (current && current->previous_)
            current->previous_(type, context, text);
    }
    static inline LogCapture* current = nullptr;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

// Opens the data file while another copy holds it for writing: the waits for its lock the open took,
// -1 when it failed.
int openWhileAnotherCopyHolds(const QString& path) {
    LockHolder other(path, 5000);
    if (!other.tookTheLock())
        return -1;
    const LockWaits waits;
    return OpenDataDatabase(path).ok ? waits.count() : -1;
}
} // namespace

class TestDataDatabase : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private Q_SLOTS:
    void init() {
        home = std::make_unique<TestHome>();
        QString error;
        QVERIFY2(home->openDatabases(&error), qPrintable(error));
    }
    void cleanup() { home.reset(); }

    void columnPositions() {
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM Valori LIMIT 0")));
        const QSqlRecord v = q.record();
        const QStringList expected = {QStringLiteral("Apertura"), QStringLiteral("Minimo"), QStringLiteral("Massimo"),
                                      QStringLiteral("Chiusura"), QStringLiteral("Volume"), QStringLiteral("Differenza")};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(v.fieldName(3 + i), expected[i]);
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM Titoli LIMIT 0")));
        QCOMPARE(q.record().fieldName(0), QStringLiteral("RN"));
    }

    // A row that belongs to a security or a portfolio the archive does not hold is refused by the
    // file itself, whoever writes it, with the program's words; nothing is stored. The same rows for
    // a stored security and portfolio are stored.
    void rowsOfAGoneOwnerAreRefused_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("security"); // which owner is missing: the security, else the portfolio
        const QString security = SecurityGoneFailure();
        const auto row = [](const char* name, const char* sql, bool security) {
            QTest::newRow(name) << QString::fromLatin1(sql) << security;
        };
        row("level", "INSERT INTO SLeTP (RNTitolo, Tipo, Valore) VALUES (:s, '<', 1)", true);
        row("drawing", "INSERT INTO ElementiGrafici (RNTitolo, Tipo) VALUES (:s, 'TRND')", true);
        row("optimiser result", "INSERT INTO DatiGenetico (RNTitolo, TipoTSPr, Descrizione) VALUES (:s, 0, 'x')", true);
        row("alarm", "INSERT INTO Allarmi (RNTitolo, Tipo) VALUES (:s, 'Stop Loss')", true);
        row("member", "INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (:p, :s, 1)", true);
        row("member of a gone portfolio", "INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (:p, :s, 1)", false);
        row("purchase", "INSERT INTO Operazioni (RNPortafoglio, RNTitolo, Tipo) VALUES (:p, :s, 'A')", true);
        row("purchase of a gone portfolio", "INSERT INTO Operazioni (RNPortafoglio, RNTitolo, Tipo) VALUES (:p, :s, 'A')", false);
        row("level moved to a gone security", "UPDATE SLeTP SET RNTitolo = :s WHERE RNTitolo = :kept", true);
        row("member moved to a gone portfolio", "UPDATE TitoliPortafoglio SET RNPortafoglio = :p WHERE RNTitolo = :kept", false);
    }
    void rowsOfAGoneOwnerAreRefused() {
        QFETCH(QString, sql);
        QFETCH(bool, security);
        const qint32 kept = addSecurity(QStringLiteral("Alfa"), QStringLiteral("Q"));
        addDependents(kept, 7);
        const auto run = [&](qint32 rn, qint32 portfolio) {
            QSqlQuery q(DataDatabase());
            q.prepare(sql);
            q.bindValue(QStringLiteral(":s"), rn);
            if (sql.contains(QLatin1String(":p")))
                q.bindValue(QStringLiteral(":p"), portfolio);
            if (sql.contains(QLatin1String(":kept")))
                q.bindValue(QStringLiteral(":kept"), kept);
            return RunStatement(q);
        };
        const QStringList before = snapshot();
        const Result refused = security ? run(kept + 1, 7) : run(kept, 8);
        QVERIFY(!refused);
        QCOMPARE(refused.error(), security ? SecurityGoneFailure() : PortfolioGoneFailure());
        QCOMPARE(GoneOwnerOf(refused), security ? GoneOwner::Security : GoneOwner::Portfolio);
        QCOMPARE(snapshot(), before);
        if (!sql.startsWith(QLatin1String("UPDATE"))) {
            const qint32 other = addSecurity(QStringLiteral("Beta"), QStringLiteral("Q"));
            const Result stored = run(other, 7);
            QVERIFY2(stored, qPrintable(stored.error()));
            QCOMPARE(snapshot().size(), before.size() + 2);
        }
    }

    // A file made before the checks gets them at its open; a file another copy holds then is opened
    // without a wait, and gets them once it is free.
    void filesMadeBeforeAreChecked() {
        const QString path = MManager::DataDatabasePath;
        const auto dropChecks = [&] {
            CloseDatabases();
            withOlderConnection(path, [](QSqlDatabase db) {
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")));
                QStringList names;
                while (q.next())
                    names << q.value(0).toString();
                q.finish();
                QVERIFY(!names.isEmpty());
                for (const QString& name : names)
                    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name)));
            });
        };
        const auto triggers = [] {
            QSqlQuery q(DataDatabase());
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")) && q.next()
                       ? q.value(0).toInt() : -1;
        };
        const auto refusesAQuoteOfNoSecurity = [] {
            const Result r = RunStatement(DataDatabase(), QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo) VALUES (999, '<')"));
            return !r && GoneOwnerOf(r) == GoneOwner::Security;
        };
        const int delivered = triggers();
        QVERIFY(delivered > 0);

        dropChecks();
        QVERIFY(OpenDataDatabase(path).ok);
        QCOMPARE(triggers(), delivered);
        QVERIFY(refusesAQuoteOfNoSecurity());

        // Once the other copy lets go, the file gets its checks at this copy's next use of it.
        dropChecks();
        QCOMPARE(openWhileAnotherCopyHolds(path), 0);
        QCOMPARE(triggers(), delivered);
        QVERIFY(refusesAQuoteOfNoSecurity());
        QCOMPARE(count(QStringLiteral("SLeTP"), QStringLiteral("RNTitolo = 999")), 0);
    }

    // A number is handed out once: after its record is deleted, the next one takes a new number,
    // so a window or a row that still holds the old one can never come to mean the new record.
    void numbersAreHandedOutOnce() {
        const qint32 alfa = addSecurity(QStringLiteral("Alfa"), QStringLiteral("Q"));
        const qint32 altro = addSecurity(QStringLiteral("Altro"), QStringLiteral("Q"));
        addDependents(alfa, 7);
        addDependents(altro, 8);
        const auto highest = [](const QString& table) {
            QSqlQuery q(DataDatabase());
            return q.exec(QStringLiteral("SELECT MAX(rowid) FROM ") + table) && q.next() ? q.value(0).toLongLong() : -1;
        };
        QHash<QString, qint64> before;
        for (const QString& t : kDataTables)
            before[t] = highest(t);
        QVERIFY(DeleteSecurityCascade(DataDatabase(), altro));
        QVERIFY(DeletePortfolioCascade(DataDatabase(), 8));
        const qint32 nuovo = addSecurity(QStringLiteral("Nuovo"), QStringLiteral("Q"));
        QVERIFY(nuovo > altro);
        exec(QStringLiteral("INSERT INTO Portafogli (Nome) VALUES ('N')"), {});
        QCOMPARE(highest(QStringLiteral("Portafogli")), before[QStringLiteral("Portafogli")] + 1);
        addDependents(nuovo, int(before[QStringLiteral("Portafogli")] + 1));
        for (const QString& t : kDataTables)
            if (t != QLatin1String("Valori"))
                QVERIFY2(highest(t) > before[t], qPrintable(t));
    }

    // A file made before the counters is converted at its open, in one transaction: every row,
    // number, column, index, view and trigger kept (the user's own too: views are set aside while a
    // table is rebuilt, as the engine checks each of them at a table's renaming), the counter
    // starting at the highest number stored, the quotes not touched.
    void filesMadeBeforeGetCounters_data() {
        QTest::addColumn<QStringList>("own");
        QTest::newRow("tables only") << QStringList{};
        QTest::newRow("a view on a table") << QStringList{QStringLiteral("CREATE VIEW ElencoTitoli AS SELECT RN, Nome FROM Titoli")};
        QTest::newRow("a view on a view, a trigger on the view")
            << QStringList{QStringLiteral("CREATE VIEW ElencoTitoli AS SELECT RN, Nome FROM Titoli"),
                           QStringLiteral("CREATE VIEW UltimoTitolo AS SELECT MAX(RN) AS RN FROM ElencoTitoli"),
                           QStringLiteral("CREATE VIEW Livelli AS SELECT t.Nome, s.Valore FROM SLeTP s JOIN Titoli t ON t.RN = s.RNTitolo"),
                           QStringLiteral("CREATE TRIGGER NuovoInElenco INSTEAD OF INSERT ON ElencoTitoli "
                                          "BEGIN INSERT INTO Titoli (Nome, Paniere) VALUES (NEW.Nome, 'Q'); END")};
    }
    void filesMadeBeforeGetCounters() {
        QFETCH(const QStringList, own);
        const QString path = MManager::DataDatabasePath;
        const auto [alfa, beta] = twoSecuritiesWithDependents();
        exec(QStringLiteral("UPDATE Titoli SET Commento = 'kept' WHERE RN = ?"), {beta});
        const QStringList rows = snapshot();
        CloseDatabases();
        const OlderFile older = makeFileOfTheBuildBefore(path, own);
        QVERIFY(older.made);
        QVERIFY(OpenDataDatabase(path).ok);
        QCOMPARE(countedTables(), kDataTables.size() - 1);
        QCOMPARE(snapshot(), rows);
        for (auto made = older.schema.cbegin(); made != older.schema.cend(); ++made)
            QCOMPARE(schemaOf(DataDatabase(), made.key()), made.value());
        // Each view still reads what it read.
        for (const QString& view : viewsOf(DataDatabase()))
            QCOMPARE(count(view), older.viewRows.value(view));
        // The highest number stored, deleted, is not handed out again.
        QVERIFY(DeleteSecurityCascade(DataDatabase(), beta));
        QVERIFY(addSecurity(QStringLiteral("Nuovo"), QStringLiteral("Q")) > beta);
        if (own.size() > 3) {
            // The user's own trigger on a view still writes through it.
            QVERIFY(RunStatement(DataDatabase(), QStringLiteral("INSERT INTO ElencoTitoli (Nome) VALUES ('DaVista')")));
            QCOMPARE(count(QStringLiteral("Titoli"), QStringLiteral("Nome = 'DaVista'")), 1);
        }
    }

    // A file another copy holds at its open (a view in it) opens without a wait and is converted at
    // the first moment it is free in the same session, never waiting for it, before a record is
    // created in a counted table: through the connection fetched afresh, or through one a window
    // holds from before (a grid's), in a transaction. Meanwhile a read is neither held nor counted
    // as refused.
    void aFileHeldAtItsOpenConvertsOnceFree_data() {
        QTest::addColumn<bool>("heldConnection");
        QTest::newRow("the connection fetched afresh") << false;
        QTest::newRow("a connection held from before, in a transaction") << true;
    }
    void aFileHeldAtItsOpenConvertsOnceFree() {
        QFETCH(const bool, heldConnection);
        const QString path = MManager::DataDatabasePath;
        const auto [alfa, beta] = twoSecuritiesWithDependents();
        exec(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore) VALUES (?, '>', 2)"), {alfa});
        CloseDatabases();
        QVERIFY(makeFileOfTheBuildBefore(path, {QStringLiteral("CREATE VIEW ElencoTitoli AS SELECT RN, Nome FROM Titoli")}).made);
        QSqlDatabase held;
        qint32 topLevel = 0;
        {
            LockHolder other(path, 5000);
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            QVERIFY(OpenDataDatabase(path).ok);
            {
                LockRefusalScope step;
                QCOMPARE(countedTables(), 0);
                QVERIFY(!step.refused());
            }
            held = DataDatabase();
            QSqlQuery q(held);
            QVERIFY2(q.exec(QStringLiteral("SELECT MAX(ID) FROM SLeTP")) && q.next(), qPrintable(q.lastError().text()));
            topLevel = q.value(0).toInt();
            QCOMPARE(waits.count(), 0);
        }
        // The other copy let go: the first records written after it get numbers never handed out.
        if (heldConnection) {
            Transaction t(held);
            QVERIFY(t.begun());
            QVERIFY(RunStatement(held, QStringLiteral("DELETE FROM SLeTP WHERE ID = ?"), {topLevel}));
            QVERIFY(RunStatement(held, QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore) VALUES (?, '<', 3)"), {alfa}));
            QSqlQuery q(held);
            QVERIFY(q.exec(QStringLiteral("SELECT last_insert_rowid()")) && q.next());
            QVERIFY2(q.value(0).toInt() > topLevel, qPrintable(q.value(0).toString()));
            q.finish();
            QVERIFY(t.commit());
        } else {
            QVERIFY(DeleteSecurityCascade(DataDatabase(), beta));
            QVERIFY(addSecurity(QStringLiteral("Nuovo"), QStringLiteral("Q")) > beta);
        }
        held = QSqlDatabase();
        QCOMPARE(countedTables(), kDataTables.size() - 1);
        QCOMPARE(count(QStringLiteral("ElencoTitoli")), count(QStringLiteral("Titoli")));
    }

    // A conversion that fails for a cause that stays is said once in the log, naming what it cannot
    // convert, and is not tried again at the next opens while the file's schema stays as it was: the
    // next open rebuilds nothing. What can be made is made. Once the cause is gone, the file converts.
    void aConversionThatCannotCompleteIsToldOnce_data() {
        QTest::addColumn<QStringList>("cause");
        QTest::addColumn<QString>("named");  // what the log line names
        QTest::addColumn<QString>("removal"); // the cause gone
        QTest::addColumn<int>("countedAtFirst"); // counted tables after the first open
        QTest::newRow("the rebuilt table's working name taken")
            << QStringList{QStringLiteral("CREATE TABLE Allarmi_numerata (X)")} << QStringLiteral("Allarmi_numerata")
            << QStringLiteral("DROP TABLE Allarmi_numerata") << 0;
        QTest::newRow("a table to check missing")
            << QStringList{QStringLiteral("DROP TABLE DatiGenetico")} << QStringLiteral("DatiGenetico")
            << QStringLiteral("CREATE TABLE DatiGenetico (RN INTEGER PRIMARY KEY AUTOINCREMENT, RNTitolo INTEGER)")
            << int(kDataTables.size()) - 2;
    }
    void aConversionThatCannotCompleteIsToldOnce() {
        QFETCH(const QStringList, cause);
        QFETCH(const QString, named);
        QFETCH(const QString, removal);
        QFETCH(const int, countedAtFirst);
        const QString path = MManager::DataDatabasePath;
        addDependents(addSecurity(QStringLiteral("Alfa"), QStringLiteral("Q")), 7);
        CloseDatabases();
        QVERIFY(makeFileOfTheBuildBefore(path, QStringList{QStringLiteral("CREATE VIEW ElencoTitoli AS SELECT RN, Nome FROM Titoli")} + cause).made);
        QStringList rows;
        withOlderConnection(path, [&](QSqlDatabase db) { rows = rowsOf(db, QStringLiteral("DatiGenetico")); });
        LogCapture log;
        QVERIFY(OpenDataDatabase(path).ok);
        QCOMPARE(countedTables(), countedAtFirst);
        QCOMPARE(log.linesNaming(named), 1);
        QCOMPARE(rowsOf(DataDatabase(), QStringLiteral("DatiGenetico")), rows);
        for (int open = 0; open < 2; ++open) {
            log.clear();
            QVERIFY(OpenDataDatabase(path).ok);
            QCOMPARE(changesOfThisConnection(), 0); // nothing rebuilt, nothing rolled back
            QCOMPARE(log.lines(), QStringList());
            QCOMPARE(countedTables(), countedAtFirst);
        }
        QVERIFY(RunStatement(DataDatabase(), removal));
        QVERIFY(OpenDataDatabase(path).ok);
        QCOMPARE(countedTables(), kDataTables.size() - 1);
        QCOMPARE(log.lines(), QStringList());
    }

    // The quotes, which the file does not check (the imports write millions), are refused by their
    // writers in the write's own transaction: the quote store reads the security once while nothing
    // is committed, and again after a commit, which may be another copy's deletion.
    void quotesOfAGoneSecurityAreRefusedByTheirWriters() {
        const qint32 rn = addSecurity(QStringLiteral("Alfa"), QStringLiteral("Q"));
        QVERIFY(OwnersStored(DataDatabase(), QStringLiteral("Valori"), {{QStringLiteral("RNTitolo"), rn}}));
        const Result gone = OwnersStored(DataDatabase(), QStringLiteral("Valori"), {{QStringLiteral("RNTitolo"), rn + 1}});
        QCOMPARE(GoneOwnerOf(gone), GoneOwner::Security);

        QuoteStore store(DataDatabase());
        QVERIFY(!store.store(rn + 1, QDate(2026, 1, 2), {1, 1, 1, 1, 100, 0}));
        QCOMPARE(store.lastError(), SecurityGoneFailure());
        {
            Transaction t(DataDatabase());
            QVERIFY(store.store(rn, QDate(2026, 1, 2), {1, 1, 1, 1, 100, 0}));
            QVERIFY(store.store(rn, QDate(2026, 1, 5), {1, 1, 1, 1, 100, 0}));
            QVERIFY(t.commit());
        }
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_copy"));
            other.setDatabaseName(MManager::DataDatabasePath);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = %1").arg(rn)));
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("DELETE FROM Titoli WHERE RN = %1").arg(rn)));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other_copy"));
        {
            Transaction t(DataDatabase());
            QVERIFY(!store.store(rn, QDate(2026, 1, 6), {1, 1, 1, 1, 100, 0}));
            QCOMPARE(store.lastError(), SecurityGoneFailure());
        }
        QCOMPARE(count(QStringLiteral("Valori")), 0);
    }

    void newSecurityHasItsNumberAndDefaults() {
        const qint32 rn = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        QVERIFY(rn > 0);
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("SELECT GGBaseRSI, GGMediaM1, NSTDDEVBollinger, Ticker1 FROM Titoli WHERE RN = ?"));
        q.addBindValue(rn);
        QVERIFY(q.exec() && q.next());
        QVERIFY(q.value(0).toInt() > 0);
        QVERIFY(q.value(1).toInt() > 0);
        QVERIFY(q.value(2).toDouble() > 0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("ALFA"));
        // Tickers are compared without regard to case, as the importers expect.
        QCOMPARE(FindSecurityByTicker(DataDatabase(), 1, QStringLiteral("alfa")), std::optional<qint32>(rn));
        QCOMPARE(FindSecurityByTicker(DataDatabase(), 2, QStringLiteral("ALFA")), std::optional<qint32>(0));
        QCOMPARE(FindSecurityByTicker(DataDatabase(), 7, QStringLiteral("ALFA")), std::optional<qint32>(0));
    }

    void oneQuotePerSecurityAndDay() {
        const qint32 rn = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data) VALUES (?, ?)"));
        q.addBindValue(rn);
        q.addBindValue(QStringLiteral("2026-01-02"));
        QVERIFY(q.exec());
        q.addBindValue(rn);
        q.addBindValue(QStringLiteral("2026-01-02"));
        QVERIFY(!q.exec());
    }

    void quoteStore_data() {
        QTest::addColumn<QuoteValues>("second");
        QTest::addColumn<QList<double>>("expected"); // Apertura, Minimo, Massimo, Chiusura, Volume, Differenza
        const QuoteValues all{2, 1.5, 2.5, 2.25, 500, 3};
        QTest::newRow("second quote replaces the first") << all << QList<double>{2, 1.5, 2.5, 2.25, 500, 3};
        QTest::newRow("no volume keeps the stored one")
            << QuoteValues{2, 1.5, 2.5, 2.25, std::nullopt, 3} << QList<double>{2, 1.5, 2.5, 2.25, 1000, 3};
        QTest::newRow("no change keeps the stored one")
            << QuoteValues{2, 1.5, 2.5, 2.25, 500, std::nullopt} << QList<double>{2, 1.5, 2.5, 2.25, 500, 1.5};
        QTest::newRow("a volume of zero is written when given")
            << QuoteValues{2, 1.5, 2.5, 2.25, 0, 0} << QList<double>{2, 1.5, 2.5, 2.25, 0, 0};
    }
    void quoteStore() {
        QFETCH(QuoteValues, second);
        QFETCH(QList<double>, expected);
        const qint32 rn = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        const QDate day(2026, 3, 4);
        QuoteStore store(DataDatabase());
        QVERIFY(store.store(rn, day, {1, 0.5, 1.5, 1.25, 1000, 1.5}));
        QVERIFY2(store.store(rn, day, second), qPrintable(store.lastError()));
        QCOMPARE(count(QStringLiteral("Valori")), 1);
        const auto s = FindQuote(DataDatabase(), rn, day);
        QVERIFY(s);
        QCOMPARE((QList<double>{s->Apertura, s->Minimo, s->Massimo, s->Chiusura, s->Volume, s->Differenza}), expected);
    }

    void quoteStoreNewRowDefaultsToZeroAndRoundsToSingle() {
        const qint32 rn = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        QuoteStore store(DataDatabase());
        QVERIFY(store.store(rn, QDate(2026, 3, 4), {0.1, 0.1, 0.1, 0.1, std::nullopt, std::nullopt}));
        const auto s = FindQuote(DataDatabase(), rn, QDate(2026, 3, 4));
        QVERIFY(s);
        QCOMPARE(s->Chiusura, static_cast<double>(0.1f));
        QCOMPARE(s->Volume, 0.0);
        QCOMPARE(s->Differenza, 0.0);
        QVERIFY(!FindQuote(DataDatabase(), rn, QDate(2026, 3, 5)));
    }

    void deleteSecurityRemovesOnlyItsRows() {
        const qint32 a = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        const qint32 b = addSecurity(QStringLiteral("Beta"), QStringLiteral("MIB"));
        const qint32 lonely = addSecurity(QStringLiteral("Gamma"), QStringLiteral("MIB"));
        addDependents(a, 1);
        addDependents(b, 1);
        QVERIFY(DeleteSecurityCascade(DataDatabase(), a).ok());
        QCOMPARE(count(QStringLiteral("Titoli"), QStringLiteral("RN = ?"), {a}), 0);
        QCOMPARE(dependentRows(a), 0);
        QCOMPARE(dependentRows(b), kDependentTables.size());
        // A security with nothing attached goes too, and nothing else changes.
        QVERIFY(DeleteSecurityCascade(DataDatabase(), lonely).ok());
        QCOMPARE(count(QStringLiteral("Titoli")), 1);
        QCOMPARE(dependentRows(b), kDependentTables.size());
    }

    void deleteBasketWithApostrophe() {
        const QString basket = QStringLiteral("TOD'S e altri");
        const qint32 a = addSecurity(QStringLiteral("Alfa"), basket);
        const qint32 b = addSecurity(QStringLiteral("Beta"), basket);
        const qint32 other = addSecurity(QStringLiteral("Gamma"), QStringLiteral("TOD"));
        addDependents(a, 1);
        addDependents(b, 1);
        addDependents(other, 1);
        // Blanks are part of a basket: with blanks around it, it is another basket, which has none.
        QVERIFY(DeleteBasketCascade(DataDatabase(), QStringLiteral("  tod's e altri ")).ok());
        QCOMPARE(count(QStringLiteral("Titoli")), 3);
        // In other case it is the same basket, as the column compares and the chooser groups it.
        const Result r = DeleteBasketCascade(DataDatabase(), QStringLiteral("tod's E ALTRI"));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(count(QStringLiteral("Titoli")), 1);
        QCOMPARE(dependentRows(a) + dependentRows(b), 0);
        QCOMPARE(dependentRows(other), kDependentTables.size());
    }

    void deletePortfolioKeepsSecuritiesAndQuotes() {
        const qint32 a = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        exec(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (1, 'Uno'), (2, 'Due')"), {});
        addDependents(a, 1);
        exec(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (2, ?, 1)"), {a});
        QVERIFY(DeletePortfolioCascade(DataDatabase(), 1).ok());
        QCOMPARE(count(QStringLiteral("Portafogli")), 1);
        QCOMPARE(count(QStringLiteral("TitoliPortafoglio"), QStringLiteral("RNPortafoglio = 1")), 0);
        QCOMPARE(count(QStringLiteral("Operazioni")), 0);
        QCOMPARE(count(QStringLiteral("TitoliPortafoglio")), 1);
        QCOMPARE(count(QStringLiteral("Titoli")), 1);
        QCOMPARE(count(QStringLiteral("Valori")), 1);
    }

    void emptyDataDatabaseLeavesConfiguration() {
        const qint32 a = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        exec(QStringLiteral("INSERT INTO Portafogli (Nome) VALUES ('Uno')"), {});
        addDependents(a, 1);
        QVERIFY(EmptyDataDatabase(DataDatabase()).ok());
        for (const QString& t : kDependentTables + QStringList{QStringLiteral("Titoli"), QStringLiteral("Portafogli")})
            QCOMPARE(count(t), 0);
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ToolTip")) && q.next());
        QCOMPARE(q.value(0).toInt(), 102);
    }

    // Names may come from the data (a security's name): quotes or a statement's end stay in the name.
    void savepointRollsBackOneSecurityOnly_data() {
        QTest::addColumn<QString>("released");
        QTest::addColumn<QString>("abandoned");
        QTest::newRow("plain") << QStringLiteral("first") << QStringLiteral("second");
        QTest::newRow("quotes") << QStringLiteral("Dell'\"Acqua\"") << QStringLiteral("\"\"");
        QTest::newRow("statement end")
            << QStringLiteral("x\"; DELETE FROM Titoli; --") << QStringLiteral("y\"; ROLLBACK; --");
    }
    void savepointRollsBackOneSecurityOnly() {
        QFETCH(QString, released);
        QFETCH(QString, abandoned);
        const qint32 a = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        QSqlDatabase db = DataDatabase();
        QVERIFY(db.transaction());
        QuoteStore store(db);
        {
            Savepoint sp(db, released);
            QVERIFY(store.store(a, QDate(2026, 1, 2), {1, 1, 1, 1, 1, 0}));
            QVERIFY(sp.release());
        }
        {
            Savepoint sp(db, abandoned);
            QVERIFY(store.store(a, QDate(2026, 1, 3), {1, 1, 1, 1, 1, 0}));
            // left without release: an error inside this security
        }
        QVERIFY(db.commit());
        QCOMPARE(count(QStringLiteral("Valori")), 1);
        QCOMPARE(count(QStringLiteral("Titoli")), 1);
    }

    // A statement that fails part-way leaves every table as it was: the rows deleted before it
    // come back. The trigger stops the fifth DELETE of the security cascade (Allarmi), or a table
    // the cascade reaches late; RAISE(ROLLBACK) ends the whole transaction inside the engine.
    void failingStatementLeavesEveryTable_data() {
        QTest::addColumn<QString>("cascade");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("raise");
        QTest::newRow("security, abort") << "security" << "Allarmi" << "ABORT";
        QTest::newRow("security, rollback") << "security" << "Allarmi" << "ROLLBACK";
        QTest::newRow("basket, fail") << "basket" << "Operazioni" << "FAIL";
        QTest::newRow("portfolio") << "portfolio" << "Portafogli" << "ABORT";
        QTest::newRow("empty") << "empty" << "Valori" << "ABORT";
    }
    void failingStatementLeavesEveryTable() {
        QFETCH(QString, cascade);
        QFETCH(QString, table);
        QFETCH(QString, raise);
        exec(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (1, 'Uno')"), {});
        const qint32 a = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        const qint32 b = addSecurity(QStringLiteral("Beta"), QStringLiteral("MIB"));
        addDependents(a, 1);
        addDependents(b, 1);
        exec(QStringLiteral("CREATE TRIGGER stop BEFORE DELETE ON %1 BEGIN SELECT RAISE(%2, 'bloccato'); END")
                 .arg(table, raise),
             {});
        const QStringList before = snapshot();
        const Result r = cascade == QLatin1String("security")    ? DeleteSecurityCascade(DataDatabase(), a)
                         : cascade == QLatin1String("basket")    ? DeleteBasketCascade(DataDatabase(), "MIB")
                         : cascade == QLatin1String("portfolio") ? DeletePortfolioCascade(DataDatabase(), 1)
                                                                 : EmptyDataDatabase(DataDatabase());
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(QLatin1String("bloccato")), qPrintable(r.error()));
        QCOMPARE(snapshot(), before);
        // The connection is usable afterwards: no transaction was left open.
        exec(QStringLiteral("DROP TRIGGER stop"), {});
        QVERIFY(DeleteSecurityCascade(DataDatabase(), a).ok());
        QCOMPARE(committedRows(QStringLiteral("Titoli")), 1);
    }

    // A guard inside another commits into it: nothing is stored until the outer one commits, and
    // the outer one's rollback takes the inner work with it. An inner rollback keeps the outer work.
    void nestedGuardsCommitWithTheOuterOne() {
        QSqlDatabase db = DataDatabase();
        {
            Transaction outer(db);
            QVERIFY(outer.begun().ok());
            addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
            qint32 beta = 0;
            {
                Transaction inner(db);
                beta = addSecurity(QStringLiteral("Beta"), QStringLiteral("MIB"));
                QVERIFY(inner.commit().ok());
            }
            {
                Transaction abandoned(db);
                addSecurity(QStringLiteral("Gamma"), QStringLiteral("MIB"));
            }
            QCOMPARE(count(QStringLiteral("Titoli")), 2);
            QCOMPARE(committedRows(QStringLiteral("Titoli")), 0);
            // A cascade inside is nested too: deleting Beta waits for the outer commit as well.
            QVERIFY(DeleteSecurityCascade(db, beta).ok());
            QCOMPARE(committedRows(QStringLiteral("Titoli")), 0);
        }
        QCOMPARE(count(QStringLiteral("Titoli")), 0);

        Transaction outer(db);
        addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        QVERIFY(outer.commit().ok());
        QCOMPARE(committedRows(QStringLiteral("Titoli")), 1);
        QVERIFY(!outer.commit().ok()); // already ended
    }

    // The readers' condition takes a row exactly when single precision holds each of its fields as
    // a finite number; an empty field passes as the 0 it reads as.
    void finiteQuoteConditionIsSinglePrecisionsRange() {
        const qint32 rn = addSecurity(QStringLiteral("Alfa"), QStringLiteral("MIB"));
        const double inf = std::numeric_limits<double>::infinity();
        const double roundsToInfinity = 0x1.ffffffp127; // halfway between the largest single and 2^128
        const QList<QVariant> values{0.0,
                                     -1.5,
                                     double(std::numeric_limits<float>::max()),
                                     std::nextafter(roundsToInfinity, 0.0),
                                     -std::nextafter(roundsToInfinity, 0.0),
                                     roundsToInfinity,
                                     -roundsToInfinity,
                                     1e39,
                                     inf,
                                     -inf,
                                     QVariant()};
        const QStringList columns{QStringLiteral("Apertura"), QStringLiteral("Minimo"),
                                  QStringLiteral("Massimo"),  QStringLiteral("Chiusura"),
                                  QStringLiteral("Volume"),   QStringLiteral("Differenza")};
        QStringList expected;
        QDate day(2026, 1, 2);
        for (const QString& column : columns)
            for (const QVariant& v : values) {
                exec(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, %1) VALUES (?, ?, ?)").arg(column),
                     {rn, DbDate(day), v});
                if (v.isNull() || std::isfinite(static_cast<float>(v.toDouble())))
                    expected << DbDate(day);
                day = day.addDays(1);
            }
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT Data FROM Valori WHERE ") + FiniteQuoteCondition() +
                       QStringLiteral(" ORDER BY Data")));
        QStringList taken;
        while (q.next())
            taken << q.value(0).toString();
        QCOMPARE(taken, expected);
        QCOMPARE(expected.size(), 6 * 6);
    }
};

QTEST_MAIN(TestDataDatabase)
#include "tst_datadatabase.moc"
