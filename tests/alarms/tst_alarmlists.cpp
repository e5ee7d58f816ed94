// The lists of levels and alarms: their orders, the checked cells, deletes by key, emptying the log
// and the one security's editor.

#include "alarms/alarmlists.h"
#include "alarms/f_gridsl.h"
#include "alarms/registeralarms.h"
#include "alarmsfixture.h"
#include "archive/datagridview.h"
#include "support/gridcheck.h"
#include "support/gridinput.h"
#include "support/othercopy.h"
#include "support/typing.h"
#include "support/windowclick.h"

#include "core/names.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QStyleHints>
#include <QTableView>
#include <QWindow>
#include <QTest>
#include <QWindow>

namespace {
// The chooser, cancelled as soon as it shows.
class CancellingChooser : public QDialog {
public:
    explicit CancellingChooser(QWidget* parent) : QDialog(parent) {}

protected:
    void showEvent(QShowEvent* e) override {
        QTimer::singleShot(0, this, [this] {
            MManager::CurrentSecurityRN = 0;
            reject();
        });
        QDialog::showEvent(e);
    }
};

QStringList column(DataGridModel* m, int c) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        if (r != m->newRecordRow())
            out << m->data(m->index(r, c)).toString();
    return out;
}

bool type(DataGridModel* m, int row, int c, const QString& text) {
    return m->setData(m->index(row, c), text, Qt::EditRole);
}

int count(const char* table) {
    return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).value(0).toInt();
}

void addAlarm(qint32 security, const QString& ora, double valore) {
    sql(QStringLiteral("INSERT INTO Allarmi (Data, Ora, Tipo, RNTitolo, Valore, Note) VALUES "
                       "('2035-01-02', ?, 'SL', ?, ?, 'n')"),
        {ora, security, valore});
}
// Types a new level "<" on the "*" line of the shown editor through its window, with `value` in its
// value cell unless empty; false when the grid did not take the focus.
bool typeNewLevel(f_gridsl& d, QStringView value) {
    DataGridModel* m = d.model();
    QWindow* window = d.windowHandle();
    const int row = m->newRecordRow();
    d.grdDataGrid->setCurrentIndex(m->index(row, 0));
    if (!QTest::qWaitFor([&d] { return d.grdDataGrid->hasFocus(); }))
        return false;
    TypeInWindow(window, u"<");
    QTest::keyClick(window, Qt::Key_Return);
    if (!value.isEmpty()) {
        d.grdDataGrid->setCurrentIndex(m->index(row, 2));
        TypeInWindow(window, value);
        QTest::keyClick(window, Qt::Key_Return);
    }
    return true;
}
// ALFA with `count` levels, 100, 101 and so on, noted "n0", "n1" and so on.
void addNumberedLevels(int count) {
    addSecurity(1, QStringLiteral("ALFA"));
    for (int i = 0; i < count; ++i)
        addLevel(1, ">", 100 + i, QStringLiteral("n%1").arg(i));
}
// The list of every level in the frame, active for input through the frame's window, the grid's
// focus on the first level's cell in `column`; nullptr when it did not become active.
f_sletp* openLevelList(FrameMainForm& frame, int column) {
    auto* w = new f_sletp;
    frame.addChildWindow(w);
    frame.frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame.frame))
        return nullptr;
    w->grdDataGrid->setFocus();
    w->grdDataGrid->setCurrentIndex(w->model()->index(0, column));
    return QTest::qWaitFor([w] { return w->grdDataGrid->hasFocus(); }) ? w : nullptr;
}

// ALFA's `levels` numbered levels in the list of every level, open in the frame and active, the
// cursor on the first level's value.
struct LevelListInFrame {
    AlarmsFixture f;
    FrameMainForm frame;
    f_sletp* list = nullptr;
    QTableView* view = nullptr;
    DataGridModel* m = nullptr;
    explicit LevelListInFrame(int levels) {
        addNumberedLevels(levels);
        list = openLevelList(frame, 4);
        view = list ? list->grdDataGrid : nullptr;
        m = list ? list->model() : nullptr;
    }
    QWindow* window() { return frame.frame.windowHandle(); }
    QMdiSubWindow* sub() const { return qobject_cast<QMdiSubWindow*>(list->parentWidget()); }
    // Ctrl+End, then the bottom row deleted by its header and Canc, `rows` times; true when the levels
    // went, no cell is current and the view stayed off the top.
    bool deleteAtTheEnd(int rows) {
        QTest::keyClick(window(), Qt::Key_End, Qt::ControlModifier);
        const int before = count("SLeTP");
        for (int i = 0; i < rows; ++i) {
            ClickRowHeader(view, m->rowCount() - 1);
            QTest::keyClick(window(), Qt::Key_Delete);
        }
        return count("SLeTP") == before - rows && !view->currentIndex().isValid() && view->verticalScrollBar()->value() > 0;
    }
};
// The list of 40 levels two pages down, and where its rows are drawn: by a level's value (`onCell`) or
// its row header, in the frame's coordinates.
struct LevelsPagedDown : LevelListInFrame {
    bool onCell;
    QWidget* top = &frame.frame;
    int value = -1, note = -1;
    explicit LevelsPagedDown(bool onCell) : LevelListInFrame(40), onCell(onCell) {
        if (!list)
            return;
        for (int page = 0; page < 2; ++page)
            QTest::keyClick(window(), Qt::Key_PageDown);
        value = m->columnOf(QStringLiteral("Valore"));
        note = m->columnOf(QStringLiteral("Note"));
    }
    // The value or the row header of the row drawn `shown` rows below the top one.
    QPoint pointOfShown(int shown) const {
        const QHeaderView* header = view->verticalHeader();
        const int row = view->rowAt(0) + shown;
        const int y = view->rowViewportPosition(row) + view->rowHeight(row) / 2;
        return onCell ? view->viewport()->mapTo(top, QPoint(view->columnViewportPosition(value) + view->columnWidth(value) / 2, y))
                      : header->viewport()->mapTo(top, QPoint(header->width() / 2, y));
    }
    // The note of the level drawn at `point` now.
    QString noteAt(const QPoint& point) const {
        const int row = view->rowAt(view->verticalHeader()->viewport()->mapFrom(top, point).y());
        return row < 0 ? QString() : m->data(m->index(row, note)).toString();
    }
    // Every level as the file holds it for another copy, note and value.
    static QList<QVariantList> levels() {
        return ReadAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("SELECT Note, Valore FROM SLeTP ORDER BY ID"));
    }
};
} // namespace

class TestAlarmLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tests named in VELANTIS_TESTS_RUN_APART run as test programs of their own beside the rest
    // (tests/alarms/CMakeLists.txt), so that none of the runs takes long.
    void init() {
        if (qEnvironmentVariable("VELANTIS_TESTS_RUN_APART").split(u',').contains(QLatin1String(QTest::currentTestFunction())))
            QSKIP("run by a test program of its own");
    }

    // Both lists open in the frame with every column's caption and values whole ("Ora" included).
    void listsOpenWithEveryColumnWhole() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("Assicurazioni Generali Ordinarie"));
        addLevel(1, ">", 12345.678, QStringLiteral("presa di profitto sul massimo"));
        addAlarm(1, QStringLiteral("02:25:07"), 12345.678);
        FrameMainForm frame;
        for (DataGridWindow* w : {static_cast<DataGridWindow*>(new f_sletp), static_cast<DataGridWindow*>(new f_alist)}) {
            frame.addChildWindow(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY2(CutColumns(w->grdDataGrid).isEmpty(), qPrintable(w->objectName() + QStringLiteral(": ") +
                                                                      CutColumns(w->grdDataGrid)));
            QVERIFY(frame.area->viewport()->rect().contains(w->parentWidget()->geometry()));
        }
    }

    void levelOrderAndFlags() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 10, "a", -1, -1);
        addLevel(1, "<", 10, "b", -1, 0);
        addLevel(1, "<", 10, "c", 0, -1);
        addLevel(1, "<", 10, "d", 0, 0);
        addLevel(1, ">", 12.5, "e");
        addSecurity(99, QStringLiteral("ELIMINATO"));
        addLevel(99, ">", 1, "orphan");
        orphanRowsOf(99); // no security: not listed
        auto* w = new f_sletp;
        QCOMPARE(column(w->model(), 5), (QStringList{"e", "d", "c", "b", "a"}));
        QCOMPARE(column(w->model(), 6), (QStringList{"1", "0", "0", "1", "1"}));
        QVERIFY(w->grdDataGrid->isColumnHidden(8));
        QCOMPARE(column(w->model(), 4).first(), QStringLiteral("12.5"));
        delete w;

        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QCOMPARE(column(d.model(), 3), (QStringList{"e", "a", "b", "c", "d"}));
    }

    void levelEdits() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 10, "nota", -1, -1);
        addQuote(1, QDate(2035, 1, 2), 9);
        auto* w = new f_sletp;
        DataGridModel* m = w->model();
        QVERIFY(!type(m, 0, 2, QStringLiteral("X"))); // the security stays
        for (const char* bad : {"xx", "=<"}) {
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QVERIFY(!type(m, 0, 3, QLatin1String(bad)));
        }
        QCOMPARE(f.home.dialogs().shown.last().text, QStringLiteral("Operatore non valido: usare <, <=, > o >="));
        QVERIFY(type(m, 0, 3, QStringLiteral(" <= ")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!type(m, 0, 7, QStringLiteral("2")));
        QVERIFY(type(m, 0, 7, QStringLiteral("0")));
        QVERIFY(m->commitRow(0).ok());
        QCOMPARE(rows(QStringLiteral("SELECT Tipo, Note, Scattato FROM SLeTP")).value(0),
                 (QVariantList{"<=", "nota", 0}));
        // Set back to not fired, the level fires again.
        TestStopLossTakeProfit();
        QCOMPARE(f.raised.size(), 1);

        // "Nuovo &Segnale" answered No, or with the chooser cancelled, stores nothing.
        f.home.dialogs().expectMessage(QMessageBox::No);
        w->newrec_Click();
        WindowRegistry::registerWindow(
            QLatin1String(Names::SecurityChooser), [](QWidget* p) { return new CancellingChooser(p); },
            WindowRegistry::Show::Kept);
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->newrec_Click();
        QCOMPARE(count("SLeTP"), 1);
        delete w;
    }

    // A level typed through the window system into the editor of one security's levels, closed by
    // its "&Chiudi": stored as the number the text shows; a text read two ways is refused with the
    // cell's message and the level stays.
    void typedLevelWithComma_data() { AddTypedNumberRows(); }
    void typedLevelWithComma() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 10, "nota");
        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QVERIFY(ShowActive(d));
        DataGridModel* m = d.model();
        d.grdDataGrid->setCurrentIndex(m->index(0, 2));
        QTRY_VERIFY(d.grdDataGrid->hasFocus());
        const bool refused = qIsNaN(value);
        if (refused)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        QWindow* window = d.windowHandle();
        TypeInWindow(window, typed);
        QTest::keyClick(window, Qt::Key_Return);
        if (refused) // the refused text stays in its cell until given up
            QTest::keyClick(window, Qt::Key_Escape);
        const QPushButton* chiudi = d.cmdChiudi;
        QTest::mouseClick(window, Qt::LeftButton, {}, chiudi->mapTo(&d, chiudi->rect().center()));
        QTRY_VERIFY(!d.isVisible());
        const QVariant stored = rows(QStringLiteral("SELECT Valore FROM SLeTP")).value(0).value(0);
        if (refused) {
            QVERIFY2(f.home.dialogs().shown.last().text.endsWith(
                         QStringLiteral("13 Tipo non corrispondente: \"%1\" non è un valore di Valore.").arg(typed)),
                     qPrintable(f.home.dialogs().shown.last().text));
            QCOMPARE(stored.toDouble(), 10.0);
        } else {
            QCOMPARE(stored.toDouble(), SingleValue(value));
        }
    }

    // Levels typed one after another on the row marked "*", through the window system, with no level
    // and with some: as soon as a level is typed a marked row stands below it; Down, or Tab past the
    // last cell, goes there and stores the level left, and the next goes the same way. A level left
    // without its value is told and stays, the marked row below it, until Escape on it takes it out and
    // leaves the cursor on the marked row.
    void levelsTypedOneAfterAnother_data() {
        QTest::addColumn<bool>("levels");
        QTest::addColumn<bool>("tab"); // Tab through the last cells, else Down from the value
        QTest::newRow("no levels, Down") << false << false;
        QTest::newRow("no levels, Tab past the last cell") << false << true;
        QTest::newRow("levels, Down") << true << false;
        QTest::newRow("levels, Tab past the last cell") << true << true;
    }
    void levelsTypedOneAfterAnother() {
        QFETCH(bool, levels);
        QFETCH(bool, tab);
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        if (levels) {
            addLevel(1, ">", 40, "a");
            addLevel(1, "<", 5, "b");
        }
        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QVERIFY(ShowActive(d));
        DataGridModel* m = d.model();
        QWindow* window = d.windowHandle();
        const int before = m->newRecordRow();
        d.grdDataGrid->setCurrentIndex(m->index(before, 0));
        QVERIFY(QTest::qWaitFor([&d] { return d.grdDataGrid->hasFocus(); }));
        const auto typeLevel = [&](QStringView op, QStringView value) {
            QTest::keyClick(window, Qt::Key_Home); // the first cell, wherever the cursor stands
            TypeInWindow(window, op);
            QTest::keyClick(window, Qt::Key_Tab);
            TypeInWindow(window, value);
            // Tab on through the note, active and fired, typed as a user fills them in, and past the
            // last onto the marked row, its operator's cell open and empty.
            if (tab)
                for (const QStringView cell : {u"nota", u"1", u"0", u""}) {
                    QTest::keyClick(window, Qt::Key_Tab);
                    TypeInWindow(window, cell);
                }
            if (!tab)
                QTest::keyClick(window, Qt::Key_Down);
        };
        const auto typed = [] {
            return rows(QStringLiteral("SELECT Tipo, Valore, Note, Attivo, Scattato FROM SLeTP WHERE Note NOT IN ('a', 'b') ORDER BY ID"));
        };
        const auto onMarkedRow = [&](int row) {
            return m->newRecordRow() == row && m->rowCount() == row + 1 && m->headerData(row, Qt::Vertical).toString() == QLatin1String("*") &&
                   d.grdDataGrid->currentIndex().row() == row && d.grdDataGrid->currentIndex().column() == 0;
        };

        typeLevel(u"<", u"25");
        QCOMPARE(typed(), (QList<QVariantList>{{"<", 25.0, tab ? "nota" : "Perforazione al Ribasso del Supporto", -1, 0}}));
        QVERIFY(onMarkedRow(before + 1));
        typeLevel(u">=", u"30");
        QCOMPARE(typed().size(), 2);
        QCOMPARE(typed().last(), (QVariantList{">=", 30.0, tab ? "nota" : "Raggiungimento o Superamento della Resistenza", -1, 0}));
        QVERIFY(onMarkedRow(before + 2));

        // A level without its value is refused, told, and stays as typed; the next goes below it.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(window, Qt::Key_Home);
        TypeInWindow(window, u"<");
        QTest::keyClick(window, Qt::Key_Down); // its cell still open
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: Manca il valore di Valore: il nuovo record non è stato memorizzato."));
        QCOMPARE(m->pendingNewRow(), before + 2);
        QCOMPARE(m->data(m->index(before + 2, 0)).toString(), QStringLiteral("<"));
        QCOMPARE(m->rowCount(), before + 4);
        QCOMPARE(d.grdDataGrid->currentIndex().row(), before + 3);
        typeLevel(u">", u"35");
        QCOMPARE(typed().size(), 3);
        QVERIFY(onMarkedRow(before + 4));
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QCOMPARE(m->pendingNewRow(), -1);
        QCOMPARE(m->value(before + 2, 0).toString(), QStringLiteral(">"));
        // The cursor on the marked row, never on the stored level now in the given-up one's place: a
        // level typed at once is a new level.
        QVERIFY(onMarkedRow(before + 3));
        QCOMPARE(m->rowCount(), before + 4);
        TypeInWindow(window, u"<=");
        QTest::keyClick(window, Qt::Key_Tab);
        TypeInWindow(window, u"45");
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(typed().size(), 4);
        QCOMPARE(typed().last().mid(0, 2), (QVariantList{"<=", 45.0}));
        QCOMPARE(m->value(before + 2, 0).toString(), QStringLiteral(">"));
        QCOMPARE(count("SLeTP"), levels ? 6 : 4);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Escape on a new level typed through the window system: a whole level is stored as the dialog
    // closes; one without its value cannot be, so the first Escape abandons it and the dialog stays,
    // and the second closes it with nothing stored.
    void escapeOnANewLevel_data() {
        QTest::addColumn<bool>("withValue");
        QTest::newRow("operator and value") << true;
        QTest::newRow("operator only") << false;
    }
    void escapeOnANewLevel() {
        QFETCH(bool, withValue);
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QVERIFY(ShowActive(d));
        DataGridModel* m = d.model();
        QWindow* window = d.windowHandle();
        QVERIFY(typeNewLevel(d, withValue ? u"25" : u""));
        QTest::keyClick(window, Qt::Key_Escape);
        if (withValue) {
            QTRY_VERIFY(!d.isVisible());
            QCOMPARE(rows(QStringLiteral("SELECT Tipo, Valore FROM SLeTP")), (QList<QVariantList>{{"<", 25.0}}));
            return;
        }
        QVERIFY(d.isVisible());
        QCOMPARE(m->pendingNewRow(), -1);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(count("SLeTP"), 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A new level typed through the window system while another copy deletes the security: the file
    // refuses it, nothing is stored, and the message names the security; with nothing deleted the same
    // level is stored. A new security that another copy makes after the deletion takes a number of
    // its own, so the level is not stored for it either.
    void newLevelOfADeletedSecurity_data() {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("security deleted by another copy") << true << false;
        QTest::newRow("deleted, and a new security made") << true << true;
        QTest::newRow("nothing deleted") << false << false;
    }
    void newLevelOfADeletedSecurity() {
        QFETCH(bool, deleted);
        QFETCH(bool, replaced);
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QVERIFY(ShowActive(d));
        QWindow* window = d.windowHandle();
        QVERIFY(typeNewLevel(d, u"25"));
        if (deleted) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("DELETE FROM Titoli WHERE RN = 1")));
            if (replaced)
                QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                         QStringLiteral("INSERT INTO Titoli (Nome) VALUES ('NUOVO')")));
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        }
        const QPushButton* chiudi = d.cmdChiudi;
        QTest::mouseClick(window, Qt::LeftButton, {}, chiudi->mapTo(&d, chiudi->rect().center()));
        QTRY_VERIFY(!d.isVisible());
        if (deleted) {
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral(
                         "Errore: il titolo ALFA non è più nell'archivio: i valori digitati non sono stati "
                         "memorizzati."));
            QCOMPARE(count("SLeTP"), 0);
        } else {
            QCOMPARE(rows(QStringLiteral("SELECT RNTitolo, Tipo, Valore FROM SLeTP")),
                     (QList<QVariantList>{{1, "<", 25.0}}));
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A security another copy deleted, met by a level typed for it: the list of every level, open in
    // the frame, learns the deletion too and lists the levels still stored.
    void aDeletionTheLevelsMeetReachesTheOtherWindows() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addSecurity(2, QStringLiteral("BETA"));
        addLevel(1, QStringLiteral("<"), 10.0, QStringLiteral("a"));
        addLevel(2, QStringLiteral(">"), 20.0, QStringLiteral("b"));
        FrameMainForm frame;
        MManager::MainForm = &frame;
        const auto noFrame = qScopeGuard([] { MManager::MainForm = nullptr; });
        f_sletp* list = openLevelList(frame, 0);
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount() - (list->model()->newRecordRow() >= 0 ? 1 : 0), 2);

        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QVERIFY(ShowActive(d));
        QWindow* window = d.windowHandle();
        QVERIFY(typeNewLevel(d, u"25"));
        // The security's levels go with it, as the file's own rules take them.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 1")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        const QPushButton* chiudi = d.cmdChiudi;
        QTest::mouseClick(window, Qt::LeftButton, {}, chiudi->mapTo(&d, chiudi->rect().center()));
        QTRY_VERIFY(!d.isVisible());
        VERIFY_DIALOGS_DONE(f.home);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo ALFA non è più nell'archivio: i valori digitati non sono stati memorizzati."));
        QTRY_COMPARE(column(list->model(), list->model()->columnOf(QStringLiteral("Note"))), QStringList{QStringLiteral("b")});
    }

    // The alarm tests run from the menu while both lists are open in the frame. The levels list, in
    // front with a note being typed, shows the levels fired, the note still open as typed; the alarms
    // list, brought forward, shows the alarms logged. Neither needs "&Rileggi".
    void theAlarmTestsShowInTheOpenLists_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("fired"); // the levels' "Scattato", highest level first
        QTest::addColumn<int>("alarms");
        QTest::newRow("stop loss and take profit") << "m_testsl" << QStringList{"0", "1", "1"} << 2;
        QTest::newRow("trendline") << "m_test" << QStringList{"0", "0", "0"} << 1;
    }
    void theAlarmTestsShowInTheOpenLists() {
        QFETCH(QString, command);
        QFETCH(QStringList, fired);
        QFETCH(int, alarms);
        AlarmsFixture f;
        RegisterAlarms();
        SetAlarmSink([&f](const QString& text, const QString& caption, qint16 kind) {
            f.raised.append({text, caption, kind});
        });
        // ALFA closes at 9 every day, at 11 today: over 10.5, under 12, and across its flat line at 10.
        const QDate today = f.home.clock().today();
        addSecurity(1, QStringLiteral("ALFA"));
        for (QDate d = today.addDays(-20); d <= today; d = d.addDays(1))
            addQuote(1, d, d == today ? 11 : 9);
        addTrendline(1, today.addDays(-20), 10, today.addDays(-15), 10);
        addLevel(1, ">", 20, QStringLiteral("alto"));
        addLevel(1, "<", 12, QStringLiteral("sl"));
        addLevel(1, ">", 10.5, QStringLiteral("tp"));
        FrameMainForm frame;
        MManager::MainForm = &frame;
        const auto noFrame = qScopeGuard([] { MManager::MainForm = nullptr; });
        auto* alarmList = new f_alist;
        frame.addChildWindow(alarmList);
        f_sletp* levels = openLevelList(frame, 5);
        QVERIFY(levels);
        DataGridModel* m = levels->model();
        const int scattato = m->columnOf(QStringLiteral("Scattato"));
        QCOMPARE(column(m, scattato), (QStringList{"0", "0", "0"}));
        QCOMPARE(alarmList->model()->rowCount(), 0);
        // The highest level's note, being typed as the test runs.
        QWindow* window = frame.frame.windowHandle();
        QTest::keyClick(window, Qt::Key_F2);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"nuova");

        if (command == QLatin1String("m_test"))
            f.home.dialogs().expectMessage(QMessageBox::Yes); // today's values only
        WindowRegistry::runCommand(command);
        QCOMPARE(f.raised.size(), alarms);
        QTRY_COMPARE(column(m, scattato), fired);
        auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(typing);
        QCOMPARE(typing->text(), QStringLiteral("nuova"));
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Down); // the row left is written
        QCOMPARE(rows(QStringLiteral("SELECT Note FROM SLeTP WHERE Valore = 20")),
                 (QList<QVariantList>{{QStringLiteral("nuova")}}));
        QCOMPARE(ScreenDiffersFromDrawing(levels->grdDataGrid), QString());

        QVERIFY(frame.clickTitleBar(alarmList));
        QTRY_COMPARE(alarmList->model()->rowCount(), alarms);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A level typed in the security's grid shows in the list of every level, open in the frame, once
    // the grid closes.
    void aLevelTypedInTheSecurityGridShowsInTheList() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, QStringLiteral(">"), 10.0, QStringLiteral("a"));
        FrameMainForm frame;
        f_sletp* list = openLevelList(frame, 0);
        QVERIFY(list);
        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        QVERIFY(ShowActive(d));
        QVERIFY(typeNewLevel(d, u"25"));
        const QPushButton* chiudi = d.cmdChiudi;
        QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, chiudi->mapTo(&d, chiudi->rect().center()));
        QTRY_VERIFY(!d.isVisible());
        QTRY_COMPARE(column(list->model(), list->model()->columnOf(QStringLiteral("Note"))),
                     (QStringList{QStringLiteral("Perforazione al Ribasso del Supporto"), QStringLiteral("a")}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void deletesAndEmptying() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addSecurity(2, QStringLiteral("BETA"));
        addAlarm(2, QStringLiteral("10:00:00"), 5);
        addAlarm(1, QStringLiteral("10:00:00"), 4);
        addAlarm(1, QStringLiteral("10:00:00"), 7);
        addAlarm(1, QStringLiteral("09:00:00"), 9);
        auto* w = new f_alist;
        w->show(); // a list without a new-record button lays out its bar
        DataGridModel* m = w->model();
        QCOMPARE(column(m, 6), (QStringList{"7", "4", "5", "9"}));
        QVERIFY(w->grdDataGrid->isColumnHidden(8));
        QVERIFY(!(m->flags(m->index(0, 7)) & Qt::ItemIsEditable));
        QVERIFY(m->deleteRecord(0).ok());
        QCOMPARE(count("Allarmi"), 3);
        QCOMPARE(count("Titoli"), 2);

        // Cancelled, then No: the log stays.
        f.home.dialogs().expectMessage(QMessageBox::No);
        w->eliminaall_Click();
        QCOMPARE(count("Allarmi"), 3);
        QVERIFY(m->addFilter({{QString(), QStringLiteral("Nome"), QStringLiteral("="), QStringLiteral("BETA")}}).ok());
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->eliminaall_Click();
        QCOMPARE(count("Allarmi"), 0);
        QCOMPARE(m->rowCount(), 0);
        w->CmdCFilt_Click();
        QCOMPARE(m->rowCount(), 0);
        delete w;
    }

    void oneSecurityEditor() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addSecurity(2, QStringLiteral("BETA"));
        addLevel(2, "<", 3, "altro");
        addQuote(1, QDate(2035, 1, 2), 20);
        MManager::CurrentSecurityRN = 1;
        auto* d = new f_gridsl;
        // Another window makes BETA current while the grid shows ALFA: a new level is still ALFA's.
        MManager::CurrentSecurityRN = 2;
        DataGridModel* m = d->model();
        QCOMPARE(m->rowCount(), 1); // the new-row line only
        d->grdDataGrid->setCurrentIndex(m->index(0, 0));
        QVERIFY(type(m, 0, 0, QStringLiteral(">=")));
        QCOMPARE(m->value(0, 3).toString(), QStringLiteral("Raggiungimento o Superamento della Resistenza"));
        QVERIFY(type(m, 0, 0, QStringLiteral("<=")));
        QCOMPARE(m->value(0, 3).toString(), QStringLiteral("Raggiungimento o Rottura del Supporto"));
        QVERIFY(type(m, 0, 3, QStringLiteral("mia")));
        QVERIFY(type(m, 0, 2, QStringLiteral("25")));
        d->accept(); // "&Chiudi" stores the pending row
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo, Tipo, Valore, Note, Attivo, Scattato FROM SLeTP WHERE "
                                     "RNTitolo = 1")),
                 (QList<QVariantList>{{1, "<=", 25.0, "mia", -1, 0}}));
        TestStopLossTakeProfit();
        QCOMPARE(f.raised.size(), 1);
        delete d;

        // A new row without an operator is dropped, with the refusal.
        MManager::CurrentSecurityRN = 1;
        d = new f_gridsl;
        m = d->model();
        QCOMPARE(column(m, 3), QStringList{"mia"});
        d->grdDataGrid->setCurrentIndex(m->index(1, 0));
        QVERIFY(type(m, 1, 2, QStringLiteral("30")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        d->reject(); // the close box
        QCOMPARE(count("SLeTP"), 2);
        delete d;
    }

    // A level typed in the security's grid that single precision cannot hold (beyond its range, or
    // not 0 but held as 0) is refused with its message and the stored level stays.
    void levelValuesSingleCannotHold_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored"); // the level afterwards
        QTest::addColumn<QString>("refusal");
        const QString notHeld = QStringLiteral(": valore che l'archivio non può contenere");
        QTest::newRow("1e39") << "1e39" << 10.0 << QStringLiteral("Valore 1e+39") + notHeld;
        QTest::newRow("4e38") << "4e38" << 10.0 << QStringLiteral("Valore 4e+38") + notHeld;
        QTest::newRow("-1e39") << "-1e39" << 10.0 << QStringLiteral("Valore -1e+39") + notHeld;
        QTest::newRow("1e-50") << "1e-50" << 10.0 << QStringLiteral("Valore 1e-50") + notHeld;
        QTest::newRow("3e38") << "3e38" << double(3e38f) << QString();
        QTest::newRow("1e-30") << "1e-30" << double(1e-30f) << QString();
        QTest::newRow("25") << "25" << 25.0 << QString();
    }
    void levelValuesSingleCannotHold() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, refusal);
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 10, "nota");
        MManager::CurrentSecurityRN = 1;
        auto* d = new f_gridsl;
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QWindow* window = d->windowHandle();
        const QModelIndex cell = d->model()->index(0, 2);
        const QPoint at = d->grdDataGrid->viewport()->mapTo(d, d->grdDataGrid->visualRect(cell).center());
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(d->grdDataGrid->currentIndex(), cell);
        if (!refusal.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        for (const QChar c : typed)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
        if (!refusal.isEmpty()) {
            QCOMPARE(f.home.dialogs().shown.last().text, refusal);
            QTest::keyClick(window, Qt::Key_Escape); // the refused text, kept in its cell, given up
        }
        d->accept();
        QCOMPARE(rows(QStringLiteral("SELECT Valore FROM SLeTP")), (QList<QVariantList>{{stored}}));
        VERIFY_DIALOGS_DONE(f.home);
        delete d;
    }

    // A level's value emptied in the security's grid is refused with its own message; closing
    // stores the level as it was, never a Null value.
    void emptiedLevelIsRefused() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 10, "nota");
        MManager::CurrentSecurityRN = 1;
        f_gridsl d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWindow* window = d.windowHandle();
        const QModelIndex cell = d.model()->index(0, 2);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          d.grdDataGrid->viewport()->mapTo(&d, d.grdDataGrid->visualRect(cell).center()));
        QCOMPARE(d.grdDataGrid->currentIndex(), cell);
        QTest::keyClick(window, Qt::Key_F2);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Valore mancante per Valore: la cella non può restare vuota"));
        QCOMPARE(d.model()->data(cell).toString(), QStringLiteral("10"));
        QTest::keyClick(window, Qt::Key_Escape); // the refused text, kept in its cell, given up
        const QPushButton* chiudi = d.cmdChiudi;
        QTest::mouseClick(window, Qt::LeftButton, {}, chiudi->mapTo(&d, chiudi->rect().center()));
        QTRY_VERIFY(!d.isVisible());
        QCOMPARE(rows(QStringLiteral("SELECT Valore FROM SLeTP")), (QList<QVariantList>{{10.0}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A note typed on a level another copy deleted meanwhile: the list names the level by its value
    // and its security, and says the note was not stored.
    void goneLevelIsToldByItsSecurity() {
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 12.5, "nota");
        FrameMainForm frame;
        f_sletp* w = openLevelList(frame, 5);
        QVERIFY(w);
        RetypeCurrentCell(frame.frame.windowHandle(), u"nuova");
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM SLeTP")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!w->grid->commitPending());
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:il livello 12.5 di ALFA non è più nell'archivio: il valore "
                                "digitato non è stato memorizzato."));
        QCOMPARE(count("SLeTP"), 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The level under the cursor leaves the list without the user moving the cursor: deleted here,
    // deleted by another copy and met at "&Rileggi", or left out by a filter. The list has no row for a
    // new level, so no cell is current and a value typed at once changes no level; an arrow key then
    // picks a cell (from the deleted level's place, or the first), and a value typed in the cell the
    // user clicks changes its level.
    void aLevelGoneLeavesNoCellToType_data() {
        QTest::addColumn<RowGoes>("how");
        QTest::newRow("deleted here") << RowGoes::DeletedHere;
        QTest::newRow("deleted by another copy, read again") << RowGoes::DeletedElsewhere;
        QTest::newRow("left out by a filter") << RowGoes::FilteredOut;
    }
    void aLevelGoneLeavesNoCellToType() {
        QFETCH(RowGoes, how);
        AlarmsFixture f;
        RegisterFilterStandIn();
        addSecurity(1, QStringLiteral("ALFA"));
        addSecurity(2, QStringLiteral("BETA"));
        addLevel(1, ">", 12.5, "a");
        addLevel(1, "<", 10, "b");
        addLevel(2, "<", 20, "c");
        FrameMainForm frame;
        f_sletp* w = openLevelList(frame, 0);
        QVERIFY(w);
        QTableView* view = w->grdDataGrid;
        DataGridModel* m = w->model();
        QWindow* window = frame.frame.windowHandle();
        const auto stored = [](const char* select) { return ReadAsAnotherCopy(MManager::DataDatabasePath, QLatin1String(select)); };
        const char* levels = "SELECT ID, Tipo, Valore, Note, Attivo, Scattato FROM SLeTP ORDER BY ID";
        ClickCell(view, m->index(1, 4)); // the value of ALFA's level 10
        QCOMPARE(view->currentIndex(), m->index(1, 4));
        QVERIFY(TakeCurrentRowAway(view, how, QStringLiteral("DELETE FROM SLeTP WHERE Note = 'b'"),
                                   {FilterCond("Valore", "<>", "10")}));
        QCOMPARE(column(m, 5), (QStringList{"a", "c"}));
        const QList<QVariantList> before = stored(levels);
        QCOMPARE(before.size(), how == RowGoes::FilteredOut ? 3 : 2);
        QVERIFY(TypedWithNoCell(view, u"5 ab"));
        QTest::keyClick(window, Qt::Key_Down);
        // Right after a delete here Down moves from the deleted level's place, where the last level now
        // stands, and goes no further; else it picks the first cell of the top row shown.
        QCOMPARE(view->currentIndex(), m->index(how == RowGoes::DeletedHere ? 1 : 0, 0));
        QVERIFY(!m->hasEdits());
        QCOMPARE(stored(levels), before);
        ClickCell(view, m->index(1, 4));
        TypeInWindow(window, u"7");
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Up); // leaving the row writes it
        QCOMPARE(stored("SELECT Note FROM SLeTP WHERE Valore = 7"), QList<QVariantList>{{"c"}});
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The list of every level at its end, the rows shown deleted from the bottom up, each by its header
    // and Del: after every delete the screen holds what a fresh drawing of the grid shows and a whole
    // level shows, never a blank grid while levels remain; once every row shown is gone the last levels
    // fill the view. Down, with no current cell right after the last delete, moves from the level now
    // last, which stays current, the view staying.
    void levelsShownDeletedFromTheBottomUp() {
        AlarmsFixture f;
        addNumberedLevels(60);
        FrameMainForm frame;
        f_sletp* w = openLevelList(frame, 4);
        QVERIFY(w);
        QTableView* view = w->grdDataGrid;
        DataGridModel* m = w->model();
        QWindow* window = frame.frame.windowHandle();
        QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->currentIndex().row(), 59);
        const int top = view->rowAt(0);
        QVERIFY(top > 0 && 59 - top < 40);
        const QHeaderView* header = view->verticalHeader();
        const auto wholeLevelsShown = [&] {
            int whole = 0;
            for (int row = std::max(0, view->rowAt(0)); row < m->rowCount(); ++row)
                if (view->rowViewportPosition(row) >= 0 &&
                    view->rowViewportPosition(row) + view->rowHeight(row) <= view->viewport()->height())
                    ++whole;
            return whole;
        };
        for (int row = 59; row >= top; --row) {
            QCOMPARE(m->rowCount(), row + 1);
            const int at = header->sectionViewportPosition(row) + header->sectionSize(row) / 2;
            QCOMPARE(view->rowAt(at), row);
            const QString note = m->data(m->index(row, 5)).toString();
            QTest::mouseClick(window, Qt::LeftButton, {}, header->viewport()->mapTo(&frame.frame, QPoint(header->width() / 2, at)));
            QTest::keyClick(window, Qt::Key_Delete);
            QCOMPARE(count("SLeTP"), row);
            QVERIFY(!column(m, 5).contains(note));
            QCOMPARE(ScreenDiffersFromDrawing(view), QString());
            QVERIFY2(wholeLevelsShown() > 0, qPrintable(note));
        }
        // The last levels fill the view, with at most the room of the last one deleted below them.
        QCOMPARE(m->rowCount(), top);
        QVERIFY(wholeLevelsShown() >= view->viewport()->height() / view->rowHeight(0) - 2);
        QVERIFY(!view->currentIndex().isValid());
        const int value = view->verticalScrollBar()->value();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(view->verticalScrollBar()->value(), value);
        QCOMPARE(view->currentIndex(), m->index(top - 1, 0));
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A list whose levels all show keeps them at the top through a delete: no scroll bar comes, the
    // last column's header stays whole, and a wheel notch down leaves the rows where they are.
    void aListThatFitsGetsNoScrollBar() {
        AlarmsFixture f;
        addNumberedLevels(3);
        FrameMainForm frame;
        f_sletp* w = openLevelList(frame, 4);
        QVERIFY(w);
        QTableView* view = w->grdDataGrid;
        QWindow* window = frame.frame.windowHandle();
        QVERIFY(!view->verticalScrollBar()->isVisible());
        ClickRowHeader(view, 1);
        QTest::keyClick(window, Qt::Key_Delete);
        QCOMPARE(w->model()->rowCount(), 2);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        QVERIFY(!view->verticalScrollBar()->isVisible());
        QCOMPARE(CutColumns(view), QString());
        TurnWheel(view, -1);
        QCOMPARE(view->rowViewportPosition(0), 0);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes or adds a level or an alarm while the other list is in front in the frame.
    // The list brought forward (a click on its title bar, or made the active child window) shows the
    // file's rows at once, without "&Rileggi", and the screen holds a fresh drawing of them.
    void aListBroughtForwardShowsAnotherCopysChanges_data() {
        QTest::addColumn<bool>("levels"); // the levels list, else the alarms list
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("shown"); // the notes of the levels, the values of the alarms
        QTest::addColumn<bool>("click");        // else made the active child window
        QTest::newRow("levels, a level deleted, clicked")
            << true << QStringLiteral("DELETE FROM SLeTP WHERE Note = 'n1'") << QStringList{"n2", "n0"} << true;
        QTest::newRow("levels, a level added, made active")
            << true
            << QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Note, Attivo, Scattato) VALUES (1, '<', 150, 'nuovo', -1, 0)")
            << QStringList{"nuovo", "n2", "n1", "n0"} << false;
        QTest::newRow("alarms, an alarm deleted, clicked")
            << false << QStringLiteral("DELETE FROM Allarmi WHERE Valore = 101") << QStringList{"102", "100"} << true;
        QTest::newRow("alarms, an alarm added, made active")
            << false
            << QStringLiteral("INSERT INTO Allarmi (Data, Ora, Tipo, RNTitolo, Valore, Note) VALUES ('2035-01-03', '08:00:00', 'SL', 1, 99, 'n')")
            << QStringList{"99", "102", "101", "100"} << false;
    }
    void aListBroughtForwardShowsAnotherCopysChanges() {
        QFETCH(bool, levels);
        QFETCH(QString, statement);
        QFETCH(QStringList, shown);
        QFETCH(bool, click);
        AlarmsFixture f;
        addNumberedLevels(3);
        for (int i = 0; i < 3; ++i)
            addAlarm(1, QStringLiteral("10:0%1:00").arg(i), 100 + i);
        FrameMainForm frame;
        auto* levelList = new f_sletp;
        auto* alarmList = new f_alist;
        frame.addChildWindow(levelList);
        frame.addChildWindow(alarmList);
        DataGridWindow* list = levels ? static_cast<DataGridWindow*>(levelList) : alarmList;
        DataGridModel* m = list->model();
        const int c = m->columnOf(QLatin1String(levels ? "Note" : "Valore"));
        QCOMPARE(column(m, c).size(), 3);
        QVERIFY(frame.bringForwardFrom(levels ? static_cast<DataGridWindow*>(alarmList) : levelList, list,
                                       [&] { return RunAsAnotherCopy(MManager::DataDatabasePath, statement); }, click));
        QTRY_COMPARE(column(m, c), shown);
        QCOMPARE(ScreenDiffersFromDrawing(list->grdDataGrid), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes a level while another window is in front, a level's value current or a row
    // selected in the list of every level; a click on a value, or on a row header, of the list behind
    // brings it forward. The click acts on the level drawn where it was pressed, at its place now: a
    // value typed is stored as that level's, Canc deletes it. That level gone, the click picks nothing,
    // and neither a value typed nor Canc changes a level. Brought forward without a click, a click 1.5 s
    // later acts on the level drawn there now (the test after it).
    void aClickThatBringsTheListForwardActsOnTheLevelPointedAt_data() {
        QTest::addColumn<int>("deleted"); // the level deleted, by the row it is drawn on below the top one
        QTest::addColumn<bool>("onCell"); // a value clicked and typed, else a row header and Canc
        QTest::newRow("a level above deleted, a value typed") << 1 << true;
        QTest::newRow("a level above deleted, Canc") << 1 << false;
        QTest::newRow("the level clicked deleted, a value typed") << 3 << true;
        QTest::newRow("the level clicked deleted, Canc") << 3 << false;
    }
    void aClickThatBringsTheListForwardActsOnTheLevelPointedAt() {
        QFETCH(int, deleted);
        QFETCH(bool, onCell);
        clickAfterAnotherCopysDelete(deleted, onCell, false);
    }

    // The same with a double or triple click: every press of it acts on the level drawn where the first
    // one was pressed, at its place now, the value typed stored there; that level gone, no cell opens,
    // no row is selected, and neither the value typed nor Canc changes a level.
    void aDoubleClickThatBringsTheListForwardActsOnTheLevelPointedAt_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("onCell");
        QTest::addColumn<int>("clicks");
        QTest::newRow("a level above deleted, a value double-clicked") << 1 << true << 2;
        QTest::newRow("the level clicked deleted, its header double-clicked") << 3 << false << 2;
        QTest::newRow("a level above deleted, a value triple-clicked") << 1 << true << 3;
    }
    void aDoubleClickThatBringsTheListForwardActsOnTheLevelPointedAt() {
        QFETCH(int, deleted);
        QFETCH(bool, onCell);
        QFETCH(int, clicks);
        clickAfterAnotherCopysDelete(deleted, onCell, false, clicks);
    }

    // The same delete, the list brought forward without a click: a click 1.5 s later acts on the level
    // drawn there now.
    void aClickAfterTheListCameForwardByTheKeysActsOnTheLevelDrawn_data() {
        QTest::addColumn<bool>("onCell");
        QTest::newRow("a value typed") << true;
        QTest::newRow("Canc") << false;
    }
    void aClickAfterTheListCameForwardByTheKeysActsOnTheLevelDrawn() {
        QFETCH(bool, onCell);
        clickAfterAnotherCopysDelete(1, onCell, true);
    }

    // The levels list and the alarms list tiled in the frame, the levels list the child in front, a
    // row selected in the alarms list, another window of the program in front of the frame. Another
    // copy logs two alarms (listed first) and deletes a level. The frame brought forward by a click on
    // the levels list's title bar, or without a click: the alarms list, in sight though not in front,
    // shows the file's alarms too. Brought forward by a click on a row header of the alarms list: the
    // click selects the alarm drawn where it was pressed, at its place now, and Canc deletes it; the
    // levels list, no longer in front, shows the level gone. The alarms list covered by the levels list
    // as the frame comes forward, then brought forward by the keys and clicked at once: the click acts on
    // the alarm drawn there now. Either way the screen holds a fresh drawing of both lists.
    void everyListInSightReadsAsTheFrameComesForward_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("the levels list's title bar clicked") << int(ByTitleBar);
        QTest::newRow("without a click") << int(WithoutClick);
        QTest::newRow("an alarm's row header clicked") << int(ByAlarmRowHeader);
        QTest::newRow("an alarm's row header clicked, the pointer gone before the program sees it")
            << int(ByAlarmRowHeaderPointerGone);
        QTest::newRow("the alarms list covered, brought forward by the keys") << int(CoveredByTheKeys);
    }
    void everyListInSightReadsAsTheFrameComesForward() {
        QFETCH(int, how);
        AlarmsFixture f;
        addNumberedLevels(3);
        for (int i = 0; i < 8; ++i)
            addAlarm(1, QStringLiteral("10:0%1:00").arg(i), 100 + i);
        FrameMainForm frame;
        auto* alarmList = new f_alist;
        frame.addChildWindow(alarmList);
        f_sletp* levels = openLevelList(frame, 4);
        QVERIFY(levels);
        frame.area->tileSubWindows();
        QWidget* top = &frame.frame;
        QTableView* alarmView = alarmList->grdDataGrid;
        DataGridModel* alarms = alarmList->model();
        const int valore = alarms->columnOf(QStringLiteral("Valore"));
        const int note = levels->model()->columnOf(QStringLiteral("Note"));
        const QHeaderView* header = alarmView->verticalHeader();
        const auto alarmHeaderAt = [&](int row) {
            return header->viewport()->mapTo(top, QPoint(header->width() / 2, alarmView->rowViewportPosition(row) + alarmView->rowHeight(row) / 2));
        };
        const auto selectedAlarm = [&] {
            const QModelIndexList selected = alarmView->selectionModel()->selectedRows();
            return selected.size() == 1 ? alarms->data(alarms->index(selected.first().row(), valore)).toString() : QString();
        };
        QTRY_VERIFY(alarmView->rowViewportPosition(5) + alarmView->rowHeight(5) <= alarmView->viewport()->height());
        QVERIFY(ClickThroughWindowSystem(top, alarmHeaderAt(5)));
        QCOMPARE(selectedAlarm(), QStringLiteral("102"));
        QWidget* levelsSub = levels->parentWidget();
        QVERIFY(ClickThroughWindowSystem(top, levelsSub->mapTo(top, QPoint(levelsSub->width() / 2, 8))));
        QTRY_VERIFY(frame.area->activeSubWindow() == levelsSub);
        const QPoint pressed = alarmHeaderAt(3); // the alarm of 104
        QWidget* alarmSub = alarmList->parentWidget();
        if (how == CoveredByTheKeys) {
            levelsSub->setGeometry(levelsSub->geometry().united(alarmSub->geometry()));
            QTRY_VERIFY(alarmView->visibleRegion().isEmpty());
        }

        WindowInFront other(top);
        QVERIFY(other.bringForward());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Allarmi (Data, Ora, Tipo, RNTitolo, Valore, Note) VALUES "
                                                "('2035-01-03', '08:00:00', 'SL', 1, 200, 'n'), ('2035-01-03', '09:00:00', 'SL', 1, 201, 'n')")));
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM SLeTP WHERE Note = 'n1'")));
        QStringList shown{"201", "200", "107", "106", "105", "104", "103", "102", "101", "100"};
        if (how == ByTitleBar || how == CoveredByTheKeys)
            QVERIFY(ClickThroughWindowSystem(top, levelsSub->mapTo(top, QPoint(levelsSub->width() / 2, 8))));
        else if (how == WithoutClick)
            QVERIFY(BringForwardWithoutClick(top));
        if (how == CoveredByTheKeys) {
            // The alarms read as the frame came forward, unseen; the list shown, a click at once is on what
            // it shows.
            QTRY_COMPARE(column(alarms, valore), shown);
            frame.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(alarmSub));
            QTRY_VERIFY(!alarmView->visibleRegion().isEmpty());
            QTest::mouseClick(frame.frame.windowHandle(), Qt::LeftButton, {}, pressed);
            QCOMPARE(selectedAlarm(), QStringLiteral("106"));
            QTest::keyClick(frame.frame.windowHandle(), Qt::Key_Delete);
            shown.removeOne(QStringLiteral("106"));
        } else if (how == ByAlarmRowHeader || how == ByAlarmRowHeaderPointerGone) {
            if (how == ByAlarmRowHeader)
                QVERIFY(ClickThroughWindowSystem(top, pressed));
            else // out of the lists, over the frame's menu bar
                QVERIFY(ClickOnABusyProgram(top, pressed, QPoint(top->width() / 2, 5), 400));
            QCOMPARE(alarms->rowCount(), 10);
            QCOMPARE(selectedAlarm(), QStringLiteral("104"));
            QTest::keyClick(frame.frame.windowHandle(), Qt::Key_Delete);
            QCOMPARE(ReadAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("SELECT COUNT(*) FROM Allarmi WHERE Valore = 104"))
                         .value(0).value(0).toInt(),
                     0);
            shown.removeOne(QStringLiteral("104"));
        }
        QCOMPARE(frame.area->activeSubWindow(), how >= ByAlarmRowHeader ? alarmSub : levelsSub);
        QTRY_COMPARE(column(alarms, valore), shown);
        QTRY_COMPARE(column(levels->model(), note), (QStringList{"n2", "n0"}));
        QCOMPARE(ScreenDiffersFromDrawing(alarmView), QString());
        if (how != CoveredByTheKeys) // the alarms list in front of it now
            QCOMPARE(ScreenDiffersFromDrawing(levels->grdDataGrid), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A level above the one clicked deleted by another copy while the list is behind another window; the
    // click that brings the list forward acts on the level drawn where it was pressed. A second click 150 ms
    // later counts with it only as Qt counts a double click: elsewhere, or at the same place after a wheel
    // notch or PageDown, it is a click of its own on the level drawn where it is given, and the value typed
    // then, or Canc, goes to that level. A first click on the level deleted picks nothing, and the second,
    // elsewhere, still picks its own.
    void aSecondClickCountsWithTheFirstOnlyAsADoubleClick_data() {
        QTest::addColumn<int>("deleted"); // by the row drawn below the top one; the first click is on row 3
        QTest::addColumn<bool>("onCell"); // values clicked and typed, else row headers and Canc
        QTest::addColumn<int>("second");  // the row of the second click
        QTest::addColumn<int>("between");
        QTest::newRow("elsewhere, row headers") << 1 << false << 8 << int(BetweenClicks::Nothing);
        QTest::newRow("elsewhere, values") << 1 << true << 8 << int(BetweenClicks::Nothing);
        QTest::newRow("the first on the level deleted, elsewhere") << 3 << false << 8 << int(BetweenClicks::Nothing);
        QTest::newRow("a wheel notch between, a value") << 1 << true << 3 << int(BetweenClicks::WheelDown);
        QTest::newRow("PageDown between, a value") << 1 << true << 3 << int(BetweenClicks::PageDown);
    }
    void aSecondClickCountsWithTheFirstOnlyAsADoubleClick() {
        QFETCH(int, deleted);
        QFETCH(bool, onCell);
        QFETCH(int, second);
        QFETCH(int, between);
        LevelsPagedDown l(onCell);
        QVERIFY(l.list);
        QWidget* top = l.top;
        QTableView* view = l.view;
        DataGridModel* m = l.m;
        const int note = l.note;
        const auto pointOfShown = [&l](int shown) { return l.pointOfShown(shown); };
        const auto noteAt = [&l](const QPoint& point) { return l.noteAt(point); };
        const auto levels = &LevelsPagedDown::levels;
        QVERIFY(ClickThroughWindowSystem(top, pointOfShown(6)));
        const QPoint first = pointOfShown(3), then = pointOfShown(second);
        const QString gone = noteAt(pointOfShown(deleted));
        WindowInFront other(top);
        QVERIFY(other.bringForward());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM SLeTP WHERE Note = '%1'").arg(gone)));
        QVERIFY(TwoClicksThroughWindowSystem(top, first, then, 150, BetweenClicks(between)));
        QCOMPARE(m->rowCount(), 39);
        // The level drawn where the second click was given, as the screen shows it now.
        const QString pointed = noteAt(then);
        QVERIFY(!pointed.isEmpty());
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        QVERIFY(view->currentIndex().isValid());
        QCOMPARE(m->data(m->index(view->currentIndex().row(), note)).toString(), pointed);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), onCell ? 0 : 1);
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        const QList<QVariantList> stored = levels();
        if (onCell) {
            TypeInWindow(l.window(), u"55");
            QTest::keyClick(l.window(), Qt::Key_Return);
            QTest::keyClick(l.window(), Qt::Key_Down);
        } else {
            QTest::keyClick(l.window(), Qt::Key_Delete);
        }
        QList<QVariantList> expected;
        for (const QVariantList& level : stored)
            if (level.value(0).toString() != pointed)
                expected << level;
            else if (onCell)
                expected << QVariantList{pointed, 55.0};
        QCOMPARE(levels(), expected);
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // A note typed and left open, another window in front; another copy deletes that level. The list
    // closed at once, by the close button of its title bar (the click brings the frame forward) or by
    // Ctrl+F4 as the frame comes forward by the keys: the value typed is told not stored while the list is
    // still there, once, and the list closes once the message is closed.
    void aValueTypedIsToldBeforeItsListCloses_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("the close button") << false;
        QTest::newRow("Ctrl+F4") << true;
    }
    void aValueTypedIsToldBeforeItsListCloses() {
        QFETCH(bool, byKeys);
        LevelListInFrame l(12);
        QVERIFY(l.list);
        QWidget* top = &l.frame.frame;
        QTableView* view = l.view;
        DataGridModel* m = l.m;
        const int note = m->columnOf(QStringLiteral("Note"));
        const QRect cell = view->visualRect(m->index(4, note));
        QVERIFY(ClickThroughWindowSystem(top, view->viewport()->mapTo(top, cell.center())));
        TypeInWindow(l.window(), u"zz");
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        const QString gone = m->data(m->index(4, note)).toString();
        QMdiSubWindow* sub = l.sub();
        const QPoint closeButton = CloseButtonOf(sub, top);
        WindowInFront other(top);
        QVERIFY(other.bringForward());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM SLeTP WHERE Note = '%1'").arg(gone)));
        // The program's own box, answered through the window system; the list is still there as it shows.
        QPointer<QMdiSubWindow> closing = sub;
        l.f.home.dialogs().showProgramDialogs();
        bool listThereAtMessage = false;
        WhenModalShows(
            [&](QWidget* box) {
                listThereAtMessage = closing && closing->isVisible();
                QVERIFY(QTest::qWaitForWindowExposed(box, 30000));
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            },
            30000);
        if (byKeys) {
            QVERIFY(BringForwardWithoutClick(top));
            QTest::keyClick(l.window(), Qt::Key_F4, Qt::ControlModifier);
        } else {
            QVERIFY(ClickThroughWindowSystem(top, closeButton));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!closing || !closing->isVisible(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(l.f.home.dialogs().shown.size(), 1, 30000);
        QVERIFY(listThereAtMessage);
        QVERIFY2(l.f.home.dialogs().shown[0].text.contains(
                     QStringLiteral("non è più nell'archivio: il valore digitato non è stato memorizzato")),
                 qPrintable(l.f.home.dialogs().shown[0].text));
        QTest::qWait(300);
        QCOMPARE(l.f.home.dialogs().shown.size(), 1);
    }

private:
    enum BroughtForwardBy { ByTitleBar, WithoutClick, ByAlarmRowHeader, CoveredByTheKeys, ByAlarmRowHeaderPointerGone };

private:
    // The steps of the two tests above: `deleted`, the level another copy deletes by the row it is drawn
    // on below the top one; `byKeys`, the list brought forward without a click, then clicked 1.5 s later.
    void clickAfterAnotherCopysDelete(int deleted, bool onCell, bool byKeys, int clicks = 1) {
        LevelsPagedDown l(onCell);
        QVERIFY(l.list);
        QWidget* top = l.top;
        QTableView* view = l.view;
        DataGridModel* m = l.m;
        const QHeaderView* header = view->verticalHeader();
        QVERIFY(view->rowAt(0) > 0);
        const int note = l.note;
        const auto pointOfShown = [&l](int shown) { return l.pointOfShown(shown); };
        const auto noteAt = [&l](const QPoint& point) { return l.noteAt(point); };
        const auto levels = &LevelsPagedDown::levels;
        const QPoint before = pointOfShown(6);
        const QString noteBefore = noteAt(before);
        QVERIFY(ClickThroughWindowSystem(top, before));
        QCOMPARE(m->data(m->index(view->currentIndex().row(), note)).toString(), noteBefore);
        const QPoint point = pointOfShown(3);
        const QString there = noteAt(point);
        const QString gone = noteAt(pointOfShown(deleted));
        WindowInFront other(top);
        QVERIFY(other.bringForward());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM SLeTP WHERE Note = '%1'").arg(gone)));
        if (byKeys) {
            QVERIFY(PointerRestsAt(top, point)); // where the user will click
            QVERIFY(BringForwardWithoutClick(top));
            QTRY_COMPARE(m->rowCount(), 39);
            QTest::qWait(1500); // the user looks at the levels now shown
        }
        QVERIFY(ClickThroughWindowSystem(top, point, clicks));
        QCOMPARE(m->rowCount(), 39);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        const QString pointed = byKeys ? noteAt(point) : deleted == 3 ? QString() : there;
        // A double click opens the value it picked, or nothing (a triple click's last press, where the
        // level is drawn now, ends the cell; the value typed opens it again).
        QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr, onCell && clicks == 2 && !pointed.isEmpty());
        if (pointed.isEmpty())
            QVERIFY(!view->currentIndex().isValid() && view->selectionModel()->selection().isEmpty());
        else
            QCOMPARE(m->data(m->index(view->currentIndex().row(), note)).toString(), pointed);
        QVERIFY(pointed != noteBefore);
        const QList<QVariantList> stored = levels();
        if (onCell) {
            TypeInWindow(l.window(), u"13,4");
            QTest::keyClick(l.window(), Qt::Key_Return);
            QTest::keyClick(l.window(), Qt::Key_Down);
        }
        QTest::keyClick(l.window(), Qt::Key_Delete);
        QList<QVariantList> expected;
        for (const QVariantList& level : stored)
            if (level.value(0).toString() != pointed || onCell)
                expected << (level.value(0).toString() == pointed ? QVariantList{pointed, double(13.4f)} : level);
        QCOMPARE(levels(), expected);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        // Row headers clicked one after another select their rows, whatever the click before did.
        for (const int shown : {2, 5, 1}) {
            const int row = view->rowAt(0) + shown;
            const QPoint at(header->width() / 2, view->rowViewportPosition(row) + view->rowHeight(row) / 2);
            QVERIFY(ClickThroughWindowSystem(top, header->viewport()->mapTo(top, at)));
            const QModelIndexList selected = view->selectionModel()->selectedRows();
            QVERIFY2(selected.size() == 1 && selected.first().row() == row, qPrintable(QString::number(shown)));
        }
        VERIFY_DIALOGS_DONE(l.f.home);
    }

private Q_SLOTS:

    // A row header selects its row wherever on it the click falls, a cell current before: every pixel
    // row of a header, its top pixels and the line below it, and those of the headers either side, each
    // click then Canc deleting the level clicked; on an X server the clicks go through the server. A
    // double click on the line is a click too, the row's height kept. Only a drag on the line between two
    // headers changes a row's height. Maximised or not.
    void aRowHeaderSelectsItsRowWhereverClicked_data() {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("row");
        QTest::newRow("normal") << false << 3;
        QTest::newRow("maximised") << true << 6;
    }
    void aRowHeaderSelectsItsRowWhereverClicked() {
        QFETCH(bool, maximised);
        QFETCH(int, row);
        // Clicks on neighbouring pixels a short time apart, never a double click: the double-click time
        // short, so that the clicks through the X server need not wait long between them (offscreen the
        // test's clicks are never taken for a double click).
        QStyleHints* hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(100);
        const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
        LevelListInFrame l(60);
        QVERIFY(l.list);
        if (maximised)
            l.sub()->showMaximized();
        QTableView* view = l.view;
        const QHeaderView* header = view->verticalHeader();
        QWidget* top = &l.frame.frame;
        QVERIFY(QTest::qWaitForWindowActive(l.window()));
        QTRY_VERIFY(view->rowAt(0) == 0 && view->rowViewportPosition(row + 3) > 0);
        const int height = view->rowHeight(row);
        QVERIFY(height > 12);
        const int rowTop = view->rowViewportPosition(row);
        const auto texts = [&](int r) {
            QStringList shown;
            for (int c = 0; c < l.m->columnCount(); ++c)
                shown << l.m->index(r, c).data().toString();
            return shown;
        };
        const auto headerPoint = [&](int y) { return header->viewport()->mapTo(top, QPoint(header->width() / 2, y)); };
        ClickCell(view, l.m->index(1, 2));
        QCOMPARE(view->currentIndex(), l.m->index(1, 2));
        // From the header above's last two pixels (the line above the row's header) to the first two of
        // the header below.
        for (int y = rowTop - 2; y < rowTop + height + 2; ++y) {
            const int clicked = y < rowTop ? row - 1 : y >= rowTop + height ? row + 1 : row;
            const QString where = QStringLiteral("%1 px below the top of row %2's header").arg(y - rowTop).arg(row);
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                QVERIFY2(ClickThroughWindowSystem(top, headerPoint(y)), qPrintable(where));
            else
                QTest::mouseClick(l.window(), Qt::LeftButton, {}, headerPoint(y));
            const QModelIndexList selected = view->selectionModel()->selectedRows();
            QVERIFY2(selected.size() == 1 && selected.first().row() == clicked && view->currentIndex().row() == clicked,
                     qPrintable(where + QStringLiteral(": row %1 not selected alone").arg(clicked)));
            const int before = count("SLeTP");
            const QStringList next = texts(clicked + 1);
            QTest::keyClick(l.window(), Qt::Key_Delete);
            QVERIFY2(count("SLeTP") == before - 1 && texts(clicked) == next,
                     qPrintable(where + QStringLiteral(": Canc did not delete row %1").arg(clicked)));
        }
        // A double click on the line below the row's header selects the row, its height as it was.
        const QPoint line = headerPoint(rowTop + height - 1);
        QTest::mouseDClick(l.window(), Qt::LeftButton, {}, line);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QVERIFY(selected.size() == 1 && selected.first().row() == row);
        QCOMPARE(view->rowHeight(row), height);
        // A drag down from the line below a row makes that row higher.
        QTest::mousePress(l.window(), Qt::LeftButton, {}, line);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(l.window(), line + QPoint(0, 3 * step));
        QTest::mouseRelease(l.window(), Qt::LeftButton, {}, line + QPoint(0, 12));
        QCOMPARE(view->rowHeight(row), height + 12);
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // Levels deleted from the keyboard, row after row, in the middle of a list of 40 reached with the
    // keys: Shift+Space, Canc at one place deletes the levels that stood there one after another, the
    // cursor staying in the column of the values and the view where it stood; right after a delete an
    // arrow moves from that place.
    // At the end (Ctrl+End, the cursor in the fifth column on the last level) they go from the end one
    // after another, and Up then moves to the level before the last, in that column.
    void levelsDeletedFromTheKeyboardOneAfterAnother_data() {
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("middle") << false;
        QTest::newRow("end") << true;
    }
    void levelsDeletedFromTheKeyboardOneAfterAnother() {
        QFETCH(bool, atTheEnd);
        LevelListInFrame l(atTheEnd ? 30 : 40);
        QVERIFY(l.list);
        if (atTheEnd) {
            QTest::keyClick(l.window(), Qt::Key_End, Qt::ControlModifier);
            while (l.view->currentIndex().column() > 4)
                QTest::keyClick(l.window(), Qt::Key_Left);
        } else {
            for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up})
                QTest::keyClick(l.window(), key);
        }
        QVERIFY(l.view->verticalScrollBar()->value() > 0);
        QCOMPARE(l.view->currentIndex().column(), 4);
        QCOMPARE(RowsDeletedFromTheKeyboard(l.view, [] { return qint64(count("SLeTP")); }, atTheEnd), QString());
        QCOMPARE(ScreenDiffersFromDrawing(l.view), QString());
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // With no current cell (the bottom row of a list at its end deleted by its header and Canc, room
    // kept below the last level, then a click in that room), a cursor key moves as from the first cell of
    // the top row shown whole, never from the first level's: PageDown a page down from it, which at the
    // end is the last level; End to the last column of that row; Ctrl+End to the last level's last
    // column. The view stays.
    void cursorKeysWithNoCellStartFromTheRowsShown_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("lastRow");    // else the top row shown whole
        QTest::addColumn<bool>("lastColumn"); // else the first one shown
        QTest::newRow("PageDown") << Qt::Key_PageDown << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("End") << Qt::Key_End << Qt::KeyboardModifiers() << false << true;
        QTest::newRow("Ctrl+End") << Qt::Key_End << Qt::KeyboardModifiers(Qt::ControlModifier) << true << true;
    }
    void cursorKeysWithNoCellStartFromTheRowsShown() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, lastRow);
        QFETCH(bool, lastColumn);
        LevelListInFrame l(30);
        QVERIFY(l.list);
        QTableView* view = l.view;
        QVERIFY(l.deleteAtTheEnd(1));
        const int last = l.m->rowCount() - 1;
        const QPoint room(view->viewport()->width() / 2, view->rowViewportPosition(last) + view->rowHeight(last) * 3 / 2);
        QVERIFY(room.y() < view->viewport()->height());
        QTest::mouseClick(l.window(), Qt::LeftButton, {}, view->viewport()->mapTo(&l.frame.frame, room));
        QVERIFY(!view->currentIndex().isValid());
        const int value = view->verticalScrollBar()->value();
        int top = view->rowAt(0);
        if (view->rowViewportPosition(top) < 0)
            ++top;
        QTest::keyClick(l.window(), key, modifiers);
        // The columns shown are the first eight; the level's number is hidden.
        QVERIFY(view->isColumnHidden(8));
        QCOMPARE(view->currentIndex(), l.m->index(lastRow ? l.m->rowCount() - 1 : top, lastColumn ? 7 : 0));
        QCOMPARE(view->verticalScrollBar()->value(), value);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // The list maximised at its end, its bottom row deleted by its header and Canc, which keeps room
    // below the last level, then restored: the last level shows whole at the bottom.
    void theLastLevelStaysInViewAsTheListIsRestored() {
        LevelListInFrame l(60);
        QVERIFY(l.list);
        l.sub()->showMaximized();
        QVERIFY(l.deleteAtTheEnd(1));
        QTableView* view = l.view;
        // The room left below the last level, in pixels.
        const auto roomBelow = [&] {
            const int last = l.m->rowCount() - 1;
            return view->viewport()->height() - view->rowViewportPosition(last) - view->rowHeight(last);
        };
        QVERIFY(roomBelow() >= view->rowHeight(0));
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        l.sub()->showNormal();
        QTRY_VERIFY(view->viewport()->height() < view->rowHeight(0) * 20);
        QVERIFY2(roomBelow() >= 0 && roomBelow() < view->rowHeight(0), qPrintable(QString::number(roomBelow())));
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // Levels deleted at the end of a list of 16 by their headers and Canc, room kept below the last one,
    // then the list maximised so that every level fits: they show from the first, with no scroll bar.
    void everyLevelShowsOnceTheMaximisedListHoldsThemAll() {
        LevelListInFrame l(16);
        QVERIFY(l.list);
        QVERIFY(l.deleteAtTheEnd(2));
        l.sub()->showMaximized();
        QTableView* view = l.view;
        QTRY_VERIFY(view->viewport()->height() >= view->rowHeight(0) * 14);
        QVERIFY(!view->verticalScrollBar()->isVisible());
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(view->rowViewportPosition(0), 0);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // The list of every level, typed through the window system: an emptied value or one single
    // precision cannot hold is refused with its message, the cell and the stored level keeping
    // their value; a value it holds is stored.
    void typedValueInLevelList_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("emptied") << "" << 10.0
                                 << QStringLiteral("Valore mancante per Valore: la cella non può restare vuota") << "10";
        QTest::newRow("1e39") << "1e39" << 10.0
                              << QStringLiteral("Valore 1e+39: valore che l'archivio non può contenere") << "10";
        QTest::newRow("0,045") << "0,045" << double(0.045f) << QString() << "0.045";
    }
    void typedValueInLevelList() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        AlarmsFixture f;
        addSecurity(1, QStringLiteral("ALFA"));
        addLevel(1, "<", 10, "nota");
        FrameMainForm frame;
        f_sletp* w = openLevelList(frame, 4);
        QVERIFY(w);
        QWindow* window = frame.frame.windowHandle();
        const QModelIndex cell = w->model()->index(0, 4);
        if (!refusal.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        const qsizetype messages = f.home.dialogs().shown.size();
        RetypeCurrentCell(window, typed);
        if (!refusal.isEmpty()) // a refused text stays in its cell until given up
            QTest::keyClick(window, Qt::Key_Escape);
        w->grid->commitPending();
        QCOMPARE(rows(QStringLiteral("SELECT Valore FROM SLeTP")), (QList<QVariantList>{{stored}}));
        QCOMPARE(w->model()->data(cell).toString(), shown);
        QCOMPARE(f.home.dialogs().shown.size(), messages + (refusal.isEmpty() ? 0 : 1));
        if (!refusal.isEmpty())
            QCOMPARE(f.home.dialogs().shown.last().text, refusal);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestAlarmLists)
#include "tst_alarmlists.moc"
