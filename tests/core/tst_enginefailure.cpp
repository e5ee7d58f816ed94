// What a failure of the database engine says to the user: the program's words for each kind of
// failure, naming the field where the engine names it, and never the engine's or the driver's
// English, whether the failure comes through Qt's driver or SQLite's own interface.

#include "core/sqlitestore.h"
#include "core/statement.h"
#include "core/lockwait.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sqlite3.h>

namespace {
// The English words of the engine's and the driver's messages; "DataBase" is the program's own.
bool HasEnglish(const QString& text) {
    // The pattern is built once and kept for later calls; the word boundaries mean only whole
    // words count. For example, "il DataBase non contiene la tabella Titoli" passes because none
    // of its words is on the list once "DataBase" is taken out.
    static const QRegularExpression english(QStringLiteral(
        "\\b(the|is|not|of|no|such|has|named|attempt|write|readonly|constraint|failed|error|disk|full|"
        "malformed|image|unable|fetch|row|parameter|count|mismatch|query|locked|database|table|column|file is)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The removal works on a copy, since `text` is a const reference and `remove` changes the
    // string it is called on. Without it, the case-insensitive "database" would match every
    // message that names the program's DataBase. The Italian phrase "Impossibile ottenere" is also
    // counted as driver text.
    return english.match(QString(text).remove(QStringLiteral("DataBase"))).hasMatch() ||
           text.contains(QLatin1String("Impossibile ottenere"));
}
} // namespace

class TestEngineFailure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives an engine result code (primary or extended), the engine's message, a system
    // errno (0 when none) and the exact sentence the user must be shown.
    void eachFailureInTheProgramsWords_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<int>("systemErrno");
        QTest::addColumn<QString>("told");
        const QString lock = LockRefusalText();
        // SQLITE_BUSY_SNAPSHOT keeps SQLITE_BUSY in its low byte, so it must give the same lock
        // text as the plain code. The expected words come from LockRefusalText so they are not
        // repeated here.
        QTest::newRow("another copy's lock") << SQLITE_BUSY << "database is locked" << 0 << lock;
        QTest::newRow("another copy's lock, extended") << SQLITE_BUSY_SNAPSHOT << "database is locked" << 0 << lock;
        // The field is the part after the table name and its dot: "Valori.Data" gives "Data".
        QTest::newRow("missing value") << SQLITE_CONSTRAINT_NOTNULL << "NOT NULL constraint failed: Valori.Data" << 0
                                       << "manca il valore di Data, che la riga richiede";
        // With no message there is no field to name, so the sentence is the generic one.
        QTest::newRow("missing value, no field named") << SQLITE_CONSTRAINT_NOTNULL << "" << 0
                                                       << "manca un valore che la riga richiede";
        // For a key of two columns, each table prefix is dropped and the names are joined with ",
        // ".
        QTest::newRow("key of two fields")
            << SQLITE_CONSTRAINT_UNIQUE << "UNIQUE constraint failed: Operazioni.Data, Operazioni.RNTitolo" << 0
            << "esiste già una riga con gli stessi valori di Data, RNTitolo";
        // Same code and message shape as the row above, but this exact pair of Valori columns must
        // give its own sentence about one quote per day.
        QTest::newRow("a quote's day") << SQLITE_CONSTRAINT_UNIQUE << "UNIQUE constraint failed: Valori.Data, Valori.RNTitolo"
                                       << 0 << "il titolo ha già una quotazione in quel giorno";
        // A primary-key code with the engine's "UNIQUE" wording and a single field gives the
        // singular "lo stesso valore di".
        QTest::newRow("primary key") << SQLITE_CONSTRAINT_PRIMARYKEY << "UNIQUE constraint failed: Titoli.Codice" << 0
                                     << "esiste già una riga con lo stesso valore di Codice";
        // An index named instead of columns gives no field, so the text speaks of the key alone.
        QTest::newRow("key of an index") << SQLITE_CONSTRAINT_UNIQUE << "UNIQUE constraint failed: index 'kdt'" << 0
                                         << "esiste già una riga con la stessa chiave";
        // The check's expression is never shown; only the fact that a value is not allowed.
        QTest::newRow("check") << SQLITE_CONSTRAINT_CHECK << "CHECK constraint failed: Prezzo > 0" << 0
                               << "un valore della riga non è ammesso";
        // A trigger's message is the one case passed through unchanged. It is Italian here, so the
        // English check still holds.
        QTest::newRow("a trigger's own words") << SQLITE_CONSTRAINT_TRIGGER << "riga protetta" << 0 << "riga protetta";
        QTest::newRow("other constraint") << SQLITE_CONSTRAINT << "constraint failed" << 0
                                          << "la riga non rispetta le regole del DataBase";
        // Disk full is a file failure, so the check below expects IsFileFailureText to be true.
        QTest::newRow("disk full") << SQLITE_FULL << "database or disk is full" << 0
                                   << "il disco è pieno: non c'è spazio per scrivere il DataBase";
        // The errno, not the result code, picks the sentence: ENOSPC on a write error gives the
        // same words as SQLITE_FULL.
        QTest::newRow("write failed on a full disk") << SQLITE_IOERR_WRITE << "disk I/O error" << ENOSPC
                                                     << "il disco è pieno: non c'è spazio per scrivere il DataBase";
        // EFBIG on the same code gives the size-limit sentence instead.
        QTest::newRow("file at its size limit")
            << SQLITE_IOERR_WRITE << "disk I/O error" << EFBIG
            << "il file del DataBase ha raggiunto la dimensione massima che il sistema consente";
        // Any other errno on an I/O error gives the general disk-fault sentence.
        QTest::newRow("disk fault") << SQLITE_IOERR_READ << "disk I/O error" << EIO
                                    << "errore del disco nel leggere o scrivere il file del DataBase";
        QTest::newRow("read-only") << SQLITE_READONLY << "attempt to write a readonly database" << 0
                                   << "il file del DataBase non può essere scritto (sola lettura)";
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << "unable to open database file" << 0
                                     << "il file del DataBase non può essere aperto";
        QTest::newRow("damaged") << SQLITE_CORRUPT << "database disk image is malformed" << 0
                                 << "il file del DataBase è danneggiato";
        QTest::newRow("not a database") << SQLITE_NOTADB << "file is not a database" << 0
                                        << "il file non è un DataBase, o è danneggiato";
        // The table name is taken from the message after "no such table: ".
        QTest::newRow("missing table") << SQLITE_ERROR << "no such table: Titoli" << 0
                                       << "il DataBase non contiene la tabella Titoli";
        // Only the field name is kept; the table named in the message is not shown.
        QTest::newRow("missing field") << SQLITE_ERROR << "table Valori has no column named Data" << 0
                                       << "il DataBase non contiene il campo Data";
        // An SQLITE_ERROR whose message matches no known shape falls back to the generic refusal.
        QTest::newRow("other engine error") << SQLITE_ERROR << "near \"X\": syntax error" << 0
                                            << "il DataBase ha rifiutato l'operazione";
        // Code 0 stands for an error raised by the driver without any engine code; it gets the
        // same generic refusal.
        QTest::newRow("driver's own, no code") << 0 << "Parameter count mismatch" << 0
                                               << "il DataBase ha rifiutato l'operazione";
    }
    // Each row checks three things: the exact words, that no engine English survives, and whether
    // the text counts as a failure of the file.
    void eachFailureInTheProgramsWords() {
        QFETCH(int, code);
        QFETCH(QString, engineText);
        QFETCH(int, systemErrno);
        QFETCH(QString, told);
        const QString text = EngineFailureText(code, engineText, systemErrno);
        QCOMPARE(text, told);
        QVERIFY2(!HasEnglish(text), qPrintable(text));
        // Only what blames the file keeps a grid's typed values for another try.
        const bool ofTheFile = code == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR || code == SQLITE_READONLY ||
                               code == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_BUSY;
        // The expected flag takes the low byte for I/O and lock codes, so every extended I/O or
        // busy code counts. The other three codes are compared whole. IsFileFailureText sees only
        // the sentence, so each sentence must show by its words alone which kind it is.
        QCOMPARE(IsFileFailureText(text), ofTheFile);
    }

    // Real failures of a connection, through the driver (StatementErrorText) and through the
    // engine's own interface on its handle (SqliteError): the same words both ways.
    void realFailuresBothWays_data() {
        // `setup` is empty for the bare schema. "garbage" means the file is filled with bytes and
        // gets no schema. Any other value is extra SQL run after the schema.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("told");
        QTest::newRow("missing date") << "" << "INSERT INTO Valori (RNTitolo) VALUES (1)"
                                      << "manca il valore di Data, che la riga richiede";
        // The setup stores the row first, so the same insert breaks index kdt on (Data, RNTitolo).
        // Its message names that pair, which gives the sentence about a quote's day.
        QTest::newRow("quote of that day stored")
            << "INSERT INTO Valori (RNTitolo, Data) VALUES (1, '2002-01-02')"
            << "INSERT INTO Valori (RNTitolo, Data) VALUES (1, '2002-01-02')"
            << "il titolo ha già una quotazione in quel giorno";
        // With query_only set, the insert is refused as a write to a read-only database.
        QTest::newRow("read-only") << "PRAGMA query_only = 1" << "INSERT INTO Valori (RNTitolo, Data) VALUES (1, 'x')"
                                   << "il file del DataBase non può essere scritto (sola lettura)";
        QTest::newRow("missing table") << "" << "SELECT * FROM Titoli" << "il DataBase non contiene la tabella Titoli";
        QTest::newRow("not a database") << "garbage" << "SELECT * FROM Valori"
                                        << "il file non è un DataBase, o è danneggiato";
    }
    void realFailuresBothWays() {
        QFETCH(QString, setup);
        QFETCH(QString, statement);
        QFETCH(QString, told);
        // The temporary folder and its file are removed when `dir` is destroyed, which happens
        // after the connection below is closed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dati.db"));
        // The garbage file is written and closed at the end of this block, before the driver opens
        // it.
        if (setup == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        {
            // The connection has a name so removeDatabase can drop it. Every QSqlDatabase copy
            // must be out of scope first, hence the inner block.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("failing"));
            db.setDatabaseName(path);
            // Opening must succeed even for the garbage file; the damage shows only when the
            // statement reads the file.
            QVERIFY(db.open());
            if (setup != QLatin1String("garbage")) {
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Valori (ID INTEGER PRIMARY KEY, "
                                                          "RNTitolo INTEGER NOT NULL, Data TEXT NOT NULL)")));
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE UNIQUE INDEX kdt ON Valori (Data, RNTitolo)")));
                if (!setup.isEmpty())
                    QVERIFY(QSqlQuery(db).exec(setup));
            }
            QSqlQuery q(db);
            QVERIFY(!q.exec(statement));
            // StatementErrorText builds the sentence from Qt's QSqlError alone.
            const QString viaDriver = StatementErrorText(q.lastError());
            QCOMPARE(viaDriver, told);
            QVERIFY2(!HasEnglish(viaDriver), qPrintable(viaDriver));
            // The raw engine handle under the same connection is needed to run the statement a
            // second time without the driver.
            sqlite3* h = SqliteHandle(db);
            QVERIFY(h);
            // The second run fails for the same reason: the setup row is still stored, and the
            // failed insert stored nothing. SqliteError then reads the handle's own last error.
            QVERIFY(sqlite3_exec(h, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK);
            QCOMPARE(SqliteError(h), told);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("failing"));
    }

    // The driver's own refusal, which carries no engine code, says the operation failed.
    void driversOwnRefusal() {
        QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("driver"));
            db.setDatabaseName(dir.filePath(QStringLiteral("dati.db")));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Valori (Data TEXT)")));
            QSqlQuery q(db);
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO Valori (Data) VALUES (?)")));
            q.bindValue(0, QStringLiteral("a"));
            // A second value is bound to a statement with a single placeholder, so the driver
            // itself refuses the exec before the engine reports any code.
            q.bindValue(1, QStringLiteral("b"));
            QVERIFY(!q.exec());
            // The expected words are the same as for the table row with code 0.
            QCOMPARE(StatementErrorText(q.lastError()), QStringLiteral("il DataBase ha rifiutato l'operazione"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("driver"));
    }
};

QTEST_MAIN(TestEngineFailure)
#include "tst_enginefailure.moc"
