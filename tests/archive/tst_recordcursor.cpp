// The record rules of the one-record windows over a table kept in memory: keys in the order of
// their texts, so a store can move a record among the others; and a table whose reads can be refused,
// as another copy holding the file refuses them.

#include "archive/recordcursor.h"
#include "archive/recordnavigator.h"
#include "core/lockwait.h"
#include "support/testsupport.h"

#include <QMap>
#include <QTest>

namespace {
struct Table {
    QMap<qint32, QString> rows;
    QString screen; // the controls
    QString shown;  // the card as last shown
    int stores = 0;
    RecordNavigator bar;
    RecordCursor cursor;

    explicit Table(QMap<qint32, QString> start) : rows(std::move(start)) {
        cursor = RecordCursor(&bar, {[this] { return keys(); },
                                     [this](int row) { shown = screen = row >= 0 ? rows[cursor.keyAt(row)] : QString(); },
                                     [this] { return screen != shown; }, [this] { return store(); }, [] {}});
        cursor.start();
    }
    bool refusing = false; // reads fail, as under another copy's lock
    QString read;          // the record the last read gave

    // The same rules with a record read as it is shown, which `refusing` makes fail.
    void readAsShown() {
        cursor = RecordCursor(
            &bar, {[this] { return refusing ? RecordKeys::failure(LockRefusalText()) : RecordKeys(keys()); },
                   [this](int row) { shown = screen = row >= 0 ? read : QString(); },
                   [this] { return screen != shown; }, [this] { return store(); }, [] {},
                   [this](qint32 key) {
                       if (refusing)
                           return Result::failure(LockRefusalText());
                       read = rows.value(key);
                       return Result::success();
                   }});
        cursor.start();
    }
    QList<qint32> keys() const {
        QList<qint32> out = rows.keys();
        std::sort(out.begin(), out.end(), [this](qint32 a, qint32 b) { return rows[a] < rows[b]; });
        return out;
    }
    bool store() {
        if (screen == QLatin1String("refused"))
            return false;
        ++stores;
        const qint32 key = cursor.adding() ? (rows.isEmpty() ? 1 : rows.lastKey() + 1) : cursor.currentKey();
        rows[key] = screen;
        cursor.showStored(key);
        return true;
    }
};
} // namespace

class TestRecordCursor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movingStoresFirst() {
        Table t({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
        QCOMPARE(t.bar.text(), QStringLiteral("Record: 1 di 3"));
        // Unchanged: nothing is written.
        QVERIFY(t.cursor.moveTo(1));
        QCOMPARE(t.stores, 0);
        // "b" becomes "z" and moves last; leaving for "c" (row 2) finds "c" at row 1 now.
        t.screen = QStringLiteral("z");
        QVERIFY(t.cursor.moveTo(2));
        QCOMPARE(t.rows[2], QStringLiteral("z"));
        QCOMPARE(t.cursor.currentKey(), 3);
        QCOMPARE(t.bar.text(), QStringLiteral("Record: 2 di 3"));
        // A refused store keeps the window on its record, the typed text kept.
        t.screen = QStringLiteral("refused");
        QVERIFY(!t.cursor.moveTo(0));
        QVERIFY(!t.cursor.storeIfChanged());
        QCOMPARE(t.cursor.currentKey(), 3);
        QCOMPARE(t.screen, QStringLiteral("refused"));
        QVERIFY(!t.cursor.moveTo(3)); // past the last
    }

    void addingAndDeleting() {
        Table t({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
        QVERIFY(t.cursor.moveTo(1));
        QVERIFY(t.cursor.add());
        QCOMPARE(t.cursor.currentKey(), 0);
        QCOMPARE(t.bar.text(), QStringLiteral("Record: 3 di 2"));
        // A new record never stored is only dropped, back to the record it was added from.
        bool erased = false;
        t.cursor.removeCurrent([&](qint32) { return erased = true; });
        QVERIFY(!erased);
        QCOMPARE(t.cursor.currentKey(), 2);
        QVERIFY(t.cursor.add());
        t.screen = QStringLiteral("0");
        QVERIFY(t.cursor.moveTo(0)); // leaving it stores it, first in the order: "a" is second now
        QCOMPARE(t.rows[3], QStringLiteral("0"));
        QCOMPARE(t.cursor.currentKey(), 1);
        // A refused delete stays; a delete shows the record that followed, or the new last one.
        t.cursor.removeCurrent([](qint32) { return false; });
        QCOMPARE(t.cursor.currentKey(), 1);
        const auto erase = [&](qint32 key) { return t.rows.remove(key) == 1; };
        t.cursor.removeCurrent(erase);
        QCOMPARE(t.cursor.currentKey(), 2);
        t.cursor.removeCurrent(erase);
        QCOMPARE(t.cursor.currentKey(), 3);
        QCOMPARE(t.bar.text(), QStringLiteral("Record: 1 di 1"));
        t.cursor.removeCurrent(erase);
        QCOMPARE(t.cursor.row(), -1);
        QCOMPARE(t.cursor.currentKey(), 0);
    }

    void emptyTableAndReread() {
        Table t({});
        QCOMPARE(t.cursor.row(), -1);
        // Nothing on screen is nothing to store.
        t.screen = QStringLiteral("x");
        QVERIFY(t.cursor.storeIfChanged());
        QCOMPARE(t.stores, 0);
        // What is typed in an empty table becomes its first record.
        QVERIFY(t.cursor.update([&] { return t.store(); }));
        QCOMPARE(t.rows, (QMap<qint32, QString>{{1, QStringLiteral("x")}}));
        QCOMPARE(t.cursor.currentKey(), 1);
        t.rows[2] = QStringLiteral("w");
        t.cursor.reread(2);
        QCOMPARE(t.cursor.currentKey(), 2);
        t.rows.remove(2);
        t.cursor.reread(2); // gone: the first record
        QCOMPARE(t.cursor.currentKey(), 1);
        QCOMPARE(t.bar.text(), QStringLiteral("Record: 1 di 1"));
    }

    // A step whose reads are refused changes nothing on screen: the card, its key and the bar agree,
    // and the user is told what did not happen.
    void refusedReads() {
        TestHome home;
        Table t({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
        t.readAsShown();
        QVERIFY(t.cursor.loaded());
        const auto at = [&t](qint32 key, const char* screen, const char* bar) {
            return t.cursor.currentKey() == key && t.screen == QLatin1String(screen) && t.shown == t.screen &&
                   t.bar.text() == QLatin1String(bar);
        };
        QVERIFY(at(1, "a", "Record: 1 di 3"));
        t.refusing = true;
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!t.cursor.moveTo(2));
        QCOMPARE(home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + MoveRefusedText(QStringLiteral("il record 3 di 3")));
        QVERIFY(at(1, "a", "Record: 1 di 3"));
        home.dialogs().expectMessage(QMessageBox::Ok);
        t.cursor.reread(3);
        QVERIFY(at(1, "a", "Record: 1 di 3"));

        // Stored but not read back: the controls are the record, a new one counted last.
        QVERIFY(t.cursor.add());
        t.screen = QStringLiteral("0");
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(t.cursor.update([&] { return t.store(); }));
        QVERIFY(home.dialogs().shown.last().text.contains(QStringLiteral("la scheda è stata memorizzata")));
        QCOMPARE(t.rows[4], QStringLiteral("0"));
        QVERIFY(!t.cursor.adding());
        t.shown = t.screen; // as the window marks what it stored
        QVERIFY(at(4, "0", "Record: 4 di 4"));
        QVERIFY(t.cursor.storeIfChanged()); // nothing left to store: no second row
        QCOMPARE(t.rows.size(), 4);

        // Deleted, and what followed not read: no record on screen, the deleted one not counted.
        home.dialogs().expectMessage(QMessageBox::Ok);
        t.cursor.removeCurrent([&](qint32 key) { return t.rows.remove(key) == 1; });
        QVERIFY(home.dialogs().shown.last().text.contains(QStringLiteral("la scheda è stata eliminata")));
        QVERIFY(at(0, "", "Record: 0 di 3"));

        // Once the file is free again, a move reads and shows.
        t.refusing = false;
        QVERIFY(t.cursor.moveTo(1));
        QVERIFY(at(2, "b", "Record: 2 di 3"));
        VERIFY_DIALOGS_DONE(home);
    }
};

QTEST_MAIN(TestRecordCursor)
#include "tst_recordcursor.moc"
