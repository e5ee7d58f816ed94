// The import's quote store: add-or-change through SQLite's own interface, with and without the
// security's stored rows read first, each case compared with the stored row.

#include "core/database.h"
#include "core/quotestore.h"
#include "import/quoteimport.h"
#include "support/testsupport.h"

#include <cmath>
#include <limits>
#include <QSqlQuery>
#include <QTest>

// Lets QuoteValues serve as a QTest data column, which QFETCH in addOrChange needs.
Q_DECLARE_METATYPE(QuoteValues)

namespace {
// Used by the "NaN is not given" case: a NaN field must leave the stored value as it is, like an
// absent field.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the six fields in the order open, low, high, close, volume, difference, matching
// QuoteValues. A missing row gives an empty list, so the comparison fails instead of matching
// zeros.
QList<double> storedRow(qint32 rn, const QDate& day) {
    const auto s = FindQuote(DataDatabase(), rn, day);
    return s ? QList<double>{s->Apertura, s->Minimo, s->Massimo, s->Chiusura, s->Volume, s->Differenza}
             : QList<double>{};
}
// A security of the archive, so that the file takes its quotes.
void addSecurity(qint32 rn) {
    // Inserts only RN and Nome. A failing QVERIFY2 here returns from this helper only, so the
    // calling test goes on and fails later.
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (?, 'Titolo')"));
    q.addBindValue(rn);
    QVERIFY2(q.exec(), qPrintable(QStringLiteral("security %1 not added").arg(rn)));
}
// Returns -1 when the query fails or yields no row, so a broken query can't pass for a count of 0.
int scalar(const QString& sql) {
    QSqlQuery q(DataDatabase());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestQuoteStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addOrChange_data() {
        QTest::addColumn<bool>("preloaded");
        QTest::addColumn<bool>("stored"); // the day has a row {1, 0.5, 1.5, 1.25, 1000, 1.5} first
        QTest::addColumn<QuoteValues>("values");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<int>("updates"); // rows the engine rewrote
        // The store keeps values at float precision, so expected values are written as the float
        // rounding of what was given: 1/3 becomes float(1/3), and 0.1 becomes 0.1f.
        const float third = 1.0f / 3.0f;
        // Each case runs twice, once storing blind and once after preload has read the security's
        // rows. Both paths must give the same row and the same number of rewrites.
        for (bool preloaded : {false, true}) {
            const auto row = [&](const char* name) {
                // Returns a pointer to the new data row so each case can chain its columns with <<
                // on *row(...).
                return &QTest::newRow(qPrintable(QString::fromLatin1(name) +
                                                 (preloaded ? QStringLiteral(", preloaded") : QString())));
            };
            *row("new row, rounded through float")
                << preloaded << false << QuoteValues{1.0 / 3, 2, 3, 4, 5, 0.1}
                << QList<double>{third, 2, 3, 4, 5, double(0.1f)} << 0;
            *row("new row, fields not given are 0")
                << preloaded << false << QuoteValues{1, 2, 3, 4, std::nullopt, std::nullopt}
                << QList<double>{1, 2, 3, 4, 0, 0} << 0;
            *row("changed field") << preloaded << true << QuoteValues{1, 0.5, 1.5, 1.75, 1000, 1.5}
                                  << QList<double>{1, 0.5, 1.5, 1.75, 1000, 1.5} << 1;
            *row("changed by rounding only") << preloaded << true << QuoteValues{1, 0.5, 1.5, 1.25, 1000, 1.4}
                                             << QList<double>{1, 0.5, 1.5, 1.25, 1000, double(1.4f)} << 1;
            *row("fields not given keep the stored ones")
                << preloaded << true << QuoteValues{2, std::nullopt, 2.5, 2.25, std::nullopt, std::nullopt}
                << QList<double>{2, 0.5, 2.5, 2.25, 1000, 1.5} << 1;
            *row("equal values: the row is not written")
                << preloaded << true << QuoteValues{1, 0.5, 1.5, 1.25, 1000, 1.5}
                << QList<double>{1, 0.5, 1.5, 1.25, 1000, 1.5} << 0;
            *row("equal given, others not given: not written")
                << preloaded << true << QuoteValues{std::nullopt, 0.5, std::nullopt, 1.25, std::nullopt, 1.5}
                << QList<double>{1, 0.5, 1.5, 1.25, 1000, 1.5} << 0;
            *row("NaN is not given") << preloaded << true << QuoteValues{kNaN, 0.5, 1.5, 1.25, kNaN, 1.5}
                                     << QList<double>{1, 0.5, 1.5, 1.25, 1000, 1.5} << 0;
            *row("a volume of 0 is written when given")
                << preloaded << true << QuoteValues{1, 0.5, 1.5, 1.25, 0, 1.5}
                << QList<double>{1, 0.5, 1.5, 1.25, 0, 1.5} << 1;
        }
    }
    void addOrChange() {
        QFETCH(bool, preloaded);
        QFETCH(bool, stored);
        QFETCH(QuoteValues, values);
        QFETCH(QList<double>, expected);
        QFETCH(int, updates);
        TestHome home;
        QVERIFY(home.openDatabases());
        const QDate day(2026, 3, 4);
        QuoteStore store(DataDatabase());
        const qint32 rn = store.addSecurity(QStringLiteral("Alfa"), QStringLiteral("TITOLO"),
                                            QStringLiteral("MIB"), 1, QStringLiteral("ALF"));
        QVERIFY(rn > 0);
        // Another day and another security around it: neither may change.
        addSecurity(rn + 1);
        // Neighbours on both sides: the next day of the same security, and the same day of another
        // security. The checks after the store prove they are untouched.
        QVERIFY(store.store(rn, day.addDays(1), {9, 9, 9, 9, 9, 9}));
        QVERIFY(store.store(rn + 1, day, {8, 8, 8, 8, 8, 8}));
        if (stored)
            QVERIFY(store.store(rn, day, {1, 0.5, 1.5, 1.25, 1000, 1.5}));
        // AFTER UPDATE fires once per rewritten row and never for an insert, so the count is
        // rewrites only. The new-row cases therefore expect 0, and an unchanged row also stays at
        // 0.
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("CREATE TEMP TABLE updates (n INTEGER)")));
        QVERIFY(QSqlQuery(DataDatabase())
                    .exec(QStringLiteral("CREATE TEMP TRIGGER counted AFTER UPDATE ON main.Valori "
                                         "BEGIN INSERT INTO updates VALUES (1); END")));
        // The trigger exists before preload, so any write done by preload itself would also be
        // counted.
        if (preloaded)
            QVERIFY(store.preload(rn));
        QVERIFY2(store.store(rn, day, values), qPrintable(store.lastError()));
        QCOMPARE(storedRow(rn, day), expected);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM updates")), updates);
        QCOMPARE(storedRow(rn, day.addDays(1)), (QList<double>{9, 9, 9, 9, 9, 9}));
        QCOMPARE(storedRow(rn + 1, day), (QList<double>{8, 8, 8, 8, 8, 8}));
        // Three rows, the two neighbours plus this day, whether it was added or changed. A second
        // row for the same day would make it four.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 3);
    }

    // A day given twice in one pass: the second values win, also when they equal what was read.
    void dayGivenTwiceAfterPreload() {
        TestHome home;
        QVERIFY(home.openDatabases());
        addSecurity(7);
        QuoteStore store(DataDatabase());
        const QDate day(2026, 3, 4);
        QVERIFY(store.store(7, day, {1, 1, 1, 1, 1, 1}));
        QVERIFY(store.preload(7));
        // The second store gives the values first read by preload. The final row of 1s shows the
        // store doesn't skip a write by comparing against what preload read once it has since
        // written that day.
        QVERIFY(store.store(7, day, {2, 2, 2, 2, 2, 2}));
        QVERIFY(store.store(7, day, {1, 1, 1, 1, 1, 1}));
        QCOMPARE(storedRow(7, day), (QList<double>{1, 1, 1, 1, 1, 1}));
    }

    // A stored value that is not a REAL (a text someone wrote) is compared by the engine itself.
    void oddStoredValueIsRewritten() {
        TestHome home;
        QVERIFY(home.openDatabases());
        addSecurity(7);
        QuoteStore store(DataDatabase());
        const QDate day(2026, 3, 4);
        QVERIFY(store.store(7, day, {1, 1, 1, 1, 1, 1}));
        // Stores text in a numeric column behind the store's back. Storing 1 afterwards must still
        // leave 1 in every field, volume included.
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("UPDATE Valori SET Volume = 'x'")));
        QVERIFY(store.preload(7));
        QVERIFY(store.store(7, day, {1, 1, 1, 1, 1, 1}));
        QCOMPARE(storedRow(7, day), (QList<double>{1, 1, 1, 1, 1, 1}));
    }

    // The engine's refusal reaches the caller with the engine's text.
    void refusalIsReported() {
        TestHome home;
        QVERIFY(home.openDatabases());
        addSecurity(7);
        // The trigger aborts every insert into Valori with its own message, standing in for any
        // refusal by the engine.
        QVERIFY(QSqlQuery(DataDatabase())
                    .exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Valori "
                                         "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")));
        QuoteStore store(DataDatabase());
        QVERIFY(!store.store(7, QDate(2026, 3, 4), {1, 1, 1, 1, 1, 1}));
        // The text is exactly the RAISE message, with nothing added by the store.
        QCOMPARE(store.lastError(), QStringLiteral("rifiutato"));
    }

    // An import that stops on an error keeps what it stored, with its own failure as the result; a
    // commit that fails wins over that failure.
    void importKeepsWhatItStored() {
        TestHome home;
        QVERIFY(home.openDatabases());
        addSecurity(7);
        {
            QuoteImport import(QStringLiteral("test_import"));
            QVERIFY(import.begun().ok());
            QVERIFY(import.store.store(7, QDate(2026, 3, 4), {1, 1, 1, 1, 1, 1}));
            // Finishing with an error still ends the import keeping the row stored before it. The
            // count of 1 below, read after the import is gone, shows the row was kept.
            const Result r = import.finish(QStringLiteral("file danneggiato"));
            QVERIFY(!r.ok());
            QCOMPARE(r.error(), QStringLiteral("file danneggiato"));
        }
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 1);
        QuoteImport import(QStringLiteral("test_import"));
        QVERIFY(import.finish(QString()).ok());
        // The first finish has already ended this import's transaction, so the second one fails on
        // its own. The failure it reports is not the given text, which shows a failing end of the
        // transaction wins over the caller's error.
        const Result again = import.finish(QStringLiteral("file danneggiato")); // the transaction has ended
        QVERIFY(!again.ok());
        QVERIFY(again.error() != QStringLiteral("file danneggiato"));
    }
};

QTEST_MAIN(TestQuoteStore)
#include "tst_import_store.moc"
