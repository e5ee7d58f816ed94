// The quote editor and the quote range adjustment.

#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "archive/frmtitoli.h"
#include "support/gridcheck.h"
#include "support/gridinput.h"
#include "support/typing.h"
#include "support/windowclick.h"
#include "support/lockholder.h"
#include "archive/f_trasf.h"
#include "archive/f_scegli2.h"
#include "support/othercopy.h"
#include "archive/recordnavigator.h"
#include "core/database.h"
#include "core/numbertext.h"
#include "archivefixture.h"
#include "core/lockwait.h"
#include "core/quotechanges.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionTitleBar>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <cmath>
#include <optional>
#include <thread>

namespace {
void addQuote(qint32 rn, const char* day, double close, double change = 7, double volume = 1000) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {rn, QLatin1String(day), close + 1, close - 1, close + 2, close, volume, change});
}

// Security 4 (archive's first) with three quotes, security 8 whose first close is 0.
void addSeries() {
    addSecurity(4, QStringLiteral("Alfa"), QStringLiteral("INDICE"), QStringLiteral("Indici"));
    addSecurity(8, QStringLiteral("Beta"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
    addQuote(4, "2002-01-02", 10);
    addQuote(4, "2002-01-04", 10);
    addQuote(4, "2002-01-07", 12);
    addQuote(8, "2002-01-03", 0);
    addQuote(8, "2002-01-04", 5);
}

// `count` more days of the security, one a day from 01/01/2001, so that its newest days need the
// grid scrolled to them.
void addDays(qint32 rn, int count) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                       "SELECT ?, date('2001-01-01', '+' || i || ' days'), 11, 9, 12, 10, 1000, 0 FROM n"),
        {count, rn});
}

int quoteCount(qint32 rn) {
    return rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = %1").arg(rn)).value(0).value(0).toInt();
}

// Whether the row lies whole within the grid's visible rows.
bool rowInView(const QTableView* view, int row) {
    const int top = view->rowViewportPosition(row);
    return top >= 0 && top + view->rowHeight(row) <= view->viewport()->height();
}

QVariantList quote(qint32 rn, const char* day) {
    return rows(QStringLiteral("SELECT Apertura, Minimo, Massimo, Chiusura, Volume, Differenza FROM Valori "
                               "WHERE RNTitolo = %1 AND Data = '%2'")
                    .arg(rn)
                    .arg(QLatin1String(day)))
        .value(0);
}

int rowOfDay(DataGridModel* m, const QString& day) {
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->value(r, QStringLiteral("Data")).toString() == day)
            return r;
    return -1;
}

// The editor opened as the frame's command opens it (Ctrl+E), in the active frame; null when it did not open.
f_grid* OpenEditorInFrame(ProgramFrame& frame) {
    if (ExecRegisteredWindow(QStringLiteral("f_grid")) != QDialog::Accepted)
        return nullptr;
    auto* editor = qobject_cast<f_grid*>(OpenRegisteredWindow(QStringLiteral("f_grid")));
    return editor && QTest::qWaitForWindowActive(&frame.main.frame) ? editor : nullptr;
}

// The chooser, once it shows, picks the security and is closed with its Ok.
void PickWhenChooserShows(qint32 rn) {
    WhenModalShows([rn](QWidget* shown) {
        auto* chooser = qobject_cast<f_scegli2*>(shown);
        QVERIFY(chooser);
        for (qsizetype i = 0; i < ChooserNodes().size(); ++i)
            if (ChooserNodes()[i].tag == rn)
                chooser->tree->setCurrentItem(chooser->node(static_cast<qint32>(i + 1)));
        chooser->ok_Click();
    });
}

// The quote editor of security 4 in an active frame, for keys typed through the frame's window on
// a cell of the quote of 04/01/2002.
struct EditorInFrame {
    FrameMainForm frame;
    f_grid* editor = new f_grid;
    DataGridModel* model = editor->grid->model();
    QTableView* view = editor->grid->grdDataGrid;
    int row = -1;

    explicit EditorInFrame(qint32 security = 4) {
        editor->moveToSecurity(security);
        frame.addChildWindow(editor);
        frame.frame.activateWindow();
    }
    QWindow* window() { return frame.frame.windowHandle(); }
    // The grid's focus on that quote's cell in `column`.
    bool focusOn(int column) {
        if (!QTest::qWaitForWindowActive(&frame.frame))
            return false;
        row = rowOfDay(model, QStringLiteral("2002-01-04"));
        view->setFocus();
        view->setCurrentIndex(model->index(row, column));
        return QTest::qWaitFor([this] { return view->hasFocus(); });
    }
    // The grid's focus on the cell in `column` of the row marked "*", for a new quote.
    bool focusOnNewRow(int column) {
        if (!QTest::qWaitForWindowActive(&frame.frame))
            return false;
        view->setFocus();
        view->setCurrentIndex(model->index(model->newRecordRow(), column));
        return QTest::qWaitFor([this] { return view->hasFocus(); });
    }
    // Opens the cell's editor with F2, as a user does to change a part of its text.
    QLineEdit* openEditor() {
        QTest::keyClick(window(), Qt::Key_F2);
        return view->viewport()->findChild<QLineEdit*>();
    }
    // The typed cell ended with Enter, then the row left, which writes it. A text the cell refuses
    // keeps it open, so the user gives the text up with Escape first.
    void enterAndLeave(bool refused = false) {
        QTest::keyClick(window(), Qt::Key_Return);
        if (refused) {
            QVERIFY(view->indexWidget(view->currentIndex()));
            QTest::keyClick(window(), Qt::Key_Escape);
        }
        QTest::keyClick(window(), Qt::Key_Up);
        editor->grid->commitPending();
    }
};
// The editor opened in the frame (Ctrl+E) on security `rn`, with the archive's card beside it: another
// copy's work is met at the editor's look, when the user brings it forward from the card.
struct EditorBesideCard {
    ProgramFrame frame;
    f_grid* editor = OpenEditorInFrame(frame);
    frmTitoli* card = nullptr;
    DataGridModel* model = editor ? editor->grid->model() : nullptr;
    QTableView* view = editor ? editor->grid->grdDataGrid : nullptr;

    explicit EditorBesideCard(qint32 rn) {
        if (!editor || ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)) != QDialog::Accepted)
            return;
        card = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        bringForward(editor);
        while (editor->currentRN() != rn && editor->navigator->moveNext->isEnabled())
            click(editor->navigator->moveNext);
        view->setFocus();
    }
    bool opened(qint32 rn) {
        return card && editor->currentRN() == rn && QTest::qWaitFor([this] { return view->hasFocus(); });
    }
    QWindow* window() { return frame.main.frame.windowHandle(); }
    void click(QWidget* w) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, w->mapTo(&frame.main.frame, w->rect().center()));
    }
    void bringForward(QWidget* w) {
        frame.main.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    }
    // A click on the title bar of the window's frame, through the frame's window.
    bool clickTitleBar(QWidget* w) {
        QWidget* sub = w->parentWidget();
        QTest::mouseClick(window(), Qt::LeftButton, {}, sub->mapTo(&frame.main.frame, QPoint(sub->width() / 2, 8)));
        return QTest::qWaitFor([&] { return frame.main.area->activeSubWindow() == sub; });
    }
    // A click on the day's cell in `column`, through the frame's window.
    void clickCell(const QString& day, int column) {
        const QRect cell = view->visualRect(model->index(rowOfDay(model, day), column));
        QTest::mouseClick(window(), Qt::LeftButton, {}, view->viewport()->mapTo(&frame.main.frame, cell.center()));
    }
    // Typed into the cell, ended with Return.
    void typeInto(int row, int column, QStringView typed) {
        view->setCurrentIndex(model->index(row, column));
        TypeInWindow(window(), typed);
        QTest::keyClick(window(), Qt::Key_Return);
    }
    // What the grid shows of the days it lists, "dd/MM close change" each.
    QStringList shown() const {
        QStringList days;
        for (int row = 0; row < model->rowCount(); ++row)
            if (row != model->newRecordRow())
                days << QStringLiteral("%1 %2 %3").arg(model->data(model->index(row, 1)).toString().left(5),
                                                       model->data(model->index(row, 3)).toString(),
                                                       model->data(model->index(row, 4)).toString());
        return days;
    }
};

// The same with a day kept as typed on the editor's security (its close alone, told incomplete).
struct EditorAndCard : EditorBesideCard {
    int kept = -1;

    EditorAndCard(TestHome& home, qint32 rn, QStringView day) : EditorBesideCard(rn) {
        if (!card)
            return;
        view->setCurrentIndex(model->index(model->newRecordRow(), 1));
        if (!QTest::qWaitFor([this] { return view->hasFocus(); }))
            return;
        kept = model->newRecordRow();
        home.dialogs().expectMessage(QMessageBox::Ok); // the values it lacks
        TypeInWindow(window(), day);
        QTest::keyClick(window(), Qt::Key_Tab);
        TypeInWindow(window(), u"13");
        QTest::keyClick(window(), Qt::Key_Down);
    }
    bool ready() const { return card && kept >= 0 && model->pendingNewRow() == kept; }
};

// The file's quotes, "dd/MM close change" each, as the editor shows them, in the order of their days.
QStringList storedQuotes(qint32 rn) {
    QStringList held;
    for (const QVariantList& q : rows(QStringLiteral("SELECT Data, Chiusura, Differenza FROM Valori WHERE RNTitolo = %1 "
                                                     "ORDER BY Data")
                                          .arg(rn)))
        held << QStringLiteral("%1 %2 %3").arg(QDate::fromString(q[0].toString(), Qt::ISODate).toString(QStringLiteral("dd/MM")),
                                               QString::number(q[1].toDouble(), 'f', 3), QString::number(q[2].toDouble(), 'f', 3));
    return held;
}

// The stored quotes whose change is not the change of their close from the stored day before theirs.
QList<QVariantList> untrueChanges() {
    return rows(QStringLiteral(
        "SELECT v.RNTitolo, v.Data FROM Valori v JOIN Valori p ON p.RNTitolo = v.RNTitolo AND p.Data = (SELECT "
        "MAX(Data) FROM Valori WHERE RNTitolo = v.RNTitolo AND Data < v.Data) WHERE p.Chiusura <> 0 AND "
        "ABS(v.Differenza - (v.Chiusura / p.Chiusura * 100 - 100)) > 0.0005 * MAX(1, ABS(v.Differenza))"));
}

// Security 9 with three days of January 2000 at closes 10, 20 and 40, each change true; the last day
// holds the file's highest quote number, the one the file hands the next quote stored.
void addThreeDays() {
    addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
    addQuote(9, "2000-01-10", 10, 0);
    addQuote(9, "2000-01-11", 20, 100);
    addQuote(9, "2000-01-12", 40, 100);
}

// Another copy's statements, each its own commit.
bool anotherCopyRuns(const QStringList& statements) {
    return std::all_of(statements.cbegin(), statements.cend(),
                       [](const QString& s) { return RunAsAnotherCopy(MManager::DataDatabasePath, s); });
}
} // namespace

class TestQuotes : public QObject {
    Q_OBJECT
private:
    // The steps of the tests of a click after another copy changed the days, below: `byKeys`, the editor
    // brought forward without a click, then clicked 1.5 s later.
    // `change` 4: the close of a day shown grows to 1234567, widening its column, and the high is clicked.
    // `clicks` 2 or 3: a double or triple click.
    void clickAfterAnotherCopysChange(int at, int change, bool inFrame, bool onCell, bool byKeys, int clicks = 1) {
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 2000);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QTableView* view = e.view;
        QWidget* top = &e.frame.main.frame;
        const int close = e.model->columnOf(QStringLiteral("Chiusura"));
        const int typed = change == 4 ? e.model->columnOf(QStringLiteral("Massimo")) : close;
        if (change == 4 && at == 0) {
            // The editor just wide enough for its columns: the wider close brings the horizontal scroll bar.
            int columns = 0;
            for (int c = 0; c < e.model->columnCount(); ++c)
                columns += view->isColumnHidden(c) ? 0 : view->columnWidth(c);
            QWidget* sub = e.editor->parentWidget();
            e.editor->grid->setMinimumWidth(0);
            sub->resize(sub->width() - (view->viewport()->width() - columns) + 2, sub->height());
            QTRY_VERIFY(view->viewport()->width() >= columns && view->viewport()->width() < columns + 10);
            QVERIFY(!view->horizontalScrollBar()->isVisible());
        }
        const int closeWidth = view->columnWidth(close);
        if (at == 2)
            for (int page = 0; page < 40; ++page)
                QTest::keyClick(e.window(), Qt::Key_PageUp);
        const QHeaderView* header = view->verticalHeader();
        // The row header, or the close, of the row drawn `shown` rows below the top one.
        const auto headerOfShown = [&](int shown) {
            const int row = view->rowAt(0) + shown;
            return header->viewport()->mapTo(
                top, QPoint(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2));
        };
        const auto pointOfShown = [&](int shown) {
            const int row = view->rowAt(0) + shown;
            const QPoint cell(view->columnViewportPosition(typed) + (change == 4 ? 10 : view->columnWidth(typed) / 2),
                              view->rowViewportPosition(row) + view->rowHeight(row) / 2);
            return onCell ? view->viewport()->mapTo(top, cell) : headerOfShown(shown);
        };
        const auto dayAt = [&](const QPoint& point) {
            const int row = view->rowAt(header->viewport()->mapFrom(top, point).y());
            return row < 0 || row == e.model->newRecordRow() ? QString() : e.model->value(row, QStringLiteral("Data")).toString();
        };
        int count = 2000;
        if (at == 1) {
            const QPoint point = headerOfShown(view->rowAt(view->viewport()->height() - 1) - view->rowAt(0) - 3);
            for (int i = 0; i < 2; ++i) {
                const QString day = dayAt(point);
                QTest::mouseClick(e.window(), Qt::LeftButton, {}, point);
                QTest::keyClick(e.window(), Qt::Key_Delete);
                QVERIFY(quote(9, day.toLatin1().constData()).isEmpty());
                --count;
            }
            QVERIFY(view->verticalScrollBar()->value() > 0);
        }
        // A row selected by its header, or a close made current, before the user turned to another window.
        const QPoint before = pointOfShown(6);
        const QString dayBefore = dayAt(before);
        QVERIFY(ClickThroughWindowSystem(top, before));
        QCOMPARE(e.model->value(view->currentIndex().row(), QStringLiteral("Data")).toString(), dayBefore);
        const QVariantList storedBefore = quote(9, dayBefore.toLatin1().constData());
        const QPoint point = pointOfShown(3);
        const QString drawnThere = dayAt(point);
        const QString topDay = e.model->value(view->rowAt(0), QStringLiteral("Data")).toString();
        const int topAt = view->rowViewportPosition(view->rowAt(0));
        QVERIFY(!drawnThere.isEmpty());
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());

        std::optional<WindowInFront> other;
        if (inFrame)
            e.bringForward(e.card);
        else
            QVERIFY(other.emplace(top).bringForward());
        const QString statement =
            change == 0 ? QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '%1'")
                              .arg(e.model->value(view->rowAt(0) + 1, QStringLiteral("Data")).toString())
            : change == 1 ? QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '2001-01-01'")
            : change == 2 ? QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (9, '2000-06-01', 10)")
            : change == 4 ? QStringLiteral("UPDATE Valori SET Chiusura = 1234567 WHERE RNTitolo = 9 AND Data = '%1'")
                              .arg(e.model->value(view->rowAt(0) + 1, QStringLiteral("Data")).toString())
                          : QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '%1'").arg(drawnThere);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, statement));
        count += change == 2 ? 1 : change == 4 ? 0 : -1;
        if (byKeys) {
            QVERIFY(PointerRestsAt(top, point)); // where the user will click
            if (inFrame)
                e.bringForward(e.editor);
            else
                QVERIFY(BringForwardWithoutClick(top));
            QTRY_COMPARE(quoteCount(9), count);
            QTRY_COMPARE(view->rowViewportPosition(rowOfDay(e.model, topDay)), topAt);
            QTest::qWait(1500); // the user looks at the days now shown
        }
        QVERIFY(ClickThroughWindowSystem(top, point, clicks));
        // At the end, the wider close brings the horizontal scroll bar, and the last day stays whole at the
        // bottom above it: every row moves up.
        if (change == 4 && at == 0)
            QTRY_VERIFY(view->horizontalScrollBar()->isVisible());
        else
            QCOMPARE(view->rowViewportPosition(rowOfDay(e.model, topDay)), topAt);
        if (change == 4)
            QVERIFY(view->columnWidth(close) > closeWidth);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        // A double click opens the cell it picked, or none.
        const auto cellOpen = [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };
        // The day the click acts on: the one drawn there as it was pressed.
        const QString pointed = byKeys ? dayAt(point) : change == 3 ? QString() : drawnThere;
        if (byKeys)
            QVERIFY(pointed != drawnThere);
        const auto typeAndDelete = [&] {
            if (onCell) {
                TypeInWindow(e.window(), u"2,37");
                QTest::keyClick(e.window(), Qt::Key_Return);
                QTest::keyClick(e.window(), Qt::Key_Down);
            }
            QTest::keyClick(e.window(), Qt::Key_Delete);
        };
        if (pointed.isEmpty()) {
            QVERIFY(!cellOpen());
            QVERIFY(!view->currentIndex().isValid());
            QVERIFY(view->selectionModel()->selection().isEmpty());
            const QStringList stored = storedQuotes(9);
            typeAndDelete();
            QCOMPARE(storedQuotes(9), stored);
            // A second click takes the day drawn now.
            const QString now = dayAt(point);
            QVERIFY(ClickThroughWindowSystem(top, point));
            QCOMPARE(e.model->value(view->currentIndex().row(), QStringLiteral("Data")).toString(), now);
            if (!onCell) {
                QTest::keyClick(e.window(), Qt::Key_Delete);
                QVERIFY(quote(9, now.toLatin1().constData()).isEmpty());
                --count;
            }
        } else {
            QCOMPARE(e.model->value(view->currentIndex().row(), QStringLiteral("Data")).toString(), pointed);
            QCOMPARE(view->currentIndex().column(), onCell ? typed : view->currentIndex().column());
            // A triple click's last press, given where the record was drawn, ends the cell it opened
            // (Qt gives the focus to the table first); the value typed opens it again.
            QCOMPARE(cellOpen(), onCell && clicks == 2);
            const QModelIndexList selected = view->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), onCell ? 0 : 1);
            typeAndDelete();
            if (onCell) {
                QVERIFY(qAbs(quote(9, pointed.toLatin1().constData()).value(change == 4 ? 2 : 3).toDouble() - 2.37) < 1e-5);
            } else {
                QVERIFY(quote(9, pointed.toLatin1().constData()).isEmpty());
                --count;
            }
        }
        QCOMPARE(quoteCount(9), count);
        if (pointed != dayBefore)
            QCOMPARE(quote(9, dayBefore.toLatin1().constData()), storedBefore);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

private Q_SLOTS:
    // The tests that wait out real lock times run as a test program of their own beside the rest
    // (tests/archive/CMakeLists.txt), so that neither run takes long.
    void init() {
        if (qEnvironmentVariable("VELANTIS_TESTS_RUN_APART").split(u',').contains(QLatin1String(QTest::currentTestFunction())))
            QSKIP("run by a test program of its own");
    }

    // Every caption and value whole in the frame, a volume in the millions included.
    void quotesShowEveryColumnWhole() {
        ArchiveFixture f;
        addSeries();
        sql(QStringLiteral("UPDATE Valori SET Volume = 123456789, Chiusura = 45678.123 WHERE RNTitolo = 4"));
        FrameMainForm frame;
        auto* w = new f_grid;
        QVERIFY(w->moveToSecurity(4));
        frame.addChildWindow(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY2(CutColumns(w->grid->grdDataGrid).isEmpty(), qPrintable(CutColumns(w->grid->grdDataGrid)));
        QVERIFY(frame.area->viewport()->rect().contains(w->parentWidget()->geometry()));
    }

    void change_data() {
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("day"); // empty: a new quote typed on 05/01/2002
        QTest::addColumn<QString>("close");
        QTest::addColumn<double>("change");
        QTest::newRow("middle day") << 4 << false << "2002-01-04" << "11" << 10.0;
        QTest::newRow("a change no float holds exactly") << 4 << false << "2002-01-04" << "11.3" << 13.0;
        QTest::newRow("first quote") << 4 << false << "2002-01-02" << "11" << 0.0;
        QTest::newRow("previous close 0") << 8 << false << "2002-01-04" << "6" << 7.0;
        QTest::newRow("descending sort") << 4 << true << "2002-01-04" << "11" << 10.0;
        QTest::newRow("top row, older quotes above") << 4 << true << "2002-01-07" << "13" << 30.0;
        QTest::newRow("added in the middle") << 4 << false << "" << "15" << 50.0;
    }

    void change() {
        QFETCH(int, security);
        QFETCH(bool, descending);
        QFETCH(QString, day);
        QFETCH(QString, close);
        QFETCH(double, change);
        ArchiveFixture f;
        addSeries();
        f_grid w;
        QVERIFY(w.moveToSecurity(security));
        DataGridModel* m = w.grid->model();
        if (descending)
            w.grid->grdDataGrid_HeadClick(1, Qt::ShiftModifier);
        int row = rowOfDay(m, day);
        if (day.isEmpty()) {
            MManager::CurrentSecurityRN = 8; // another window's doing: the quote still goes to the one shown
            row = m->newRecordRow();
            QVERIFY(m->setData(m->index(row, 1), QStringLiteral("05/01/2002")));
            for (int column = 5; column <= 8; ++column) // a quote needs each of its numbers
                QVERIFY(m->setData(m->index(row, column), QStringLiteral("14")));
            day = QStringLiteral("2002-01-05");
        }
        QVERIFY(m->setData(m->index(row, 3), close));
        w.grid->grdDataGrid->setCurrentIndex(m->index(row, 3));
        QVERIFY(w.grid->commitPending());
        const QVariantList stored = quote(security, qPrintable(day));
        QVERIFY(!stored.isEmpty());
        QVERIFY2(std::abs(stored[5].toDouble() - change) < 1e-4, qPrintable(stored[5].toString()));
        QCOMPARE(stored[5].toDouble(), StoredDifference(stored[5].toDouble())); // single precision, as every writer's
        // The stored day after it has its change worked out again from it; the others keep theirs.
        const QList<QVariantList> all =
            rows(QStringLiteral("SELECT Data, Chiusura, Differenza FROM Valori WHERE RNTitolo = %1 ORDER BY Data").arg(security));
        for (qsizetype i = 1; i < all.size(); ++i) {
            if (all[i][0].toString() == day)
                continue;
            const double previous = all[i - 1][1].toDouble();
            QCOMPARE(all[i][2].toDouble(), all[i - 1][0].toString() == day && previous != 0
                                               ? StoredDifference(all[i][1].toDouble() / previous * 100.0 - 100.0)
                                               : 7.0);
        }
    }

    // Typed prices and volumes are stored as the archive holds them, in single precision; a number
    // beyond that range is refused and the cell keeps its value.
    void typedNumbersAreSinglePrecision() {
        ArchiveFixture f;
        addSeries();
        f_grid w;
        QVERIFY(w.moveToSecurity(4));
        DataGridModel* m = w.grid->model();
        const int row = rowOfDay(m, QStringLiteral("2002-01-04"));
        for (int column = 3; column <= 8; ++column) {
            if (column != 4)
                QVERIFY(m->setData(m->index(row, column), QStringLiteral("39.07")));
        }
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!m->setData(m->index(row, 5), QStringLiteral("1e39")));
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Apertura 1e+39: valore che l'archivio non può contenere"));
        w.grid->grdDataGrid->setCurrentIndex(m->index(row, 3));
        QVERIFY(w.grid->commitPending());
        const QVariantList stored = quote(4, "2002-01-04");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(stored[i].toDouble(), double(39.07f));
        QCOMPARE(stored[5].toDouble(), StoredDifference(double(39.07f) / double(10.0f) * 100.0 - 100.0));
    }

    // Typed through the window system: a number the archive would hold as infinite or as 0 is
    // refused in the words every writer uses, and a close whose daily change it would hold as
    // infinite in the same words for the change; the cell keeps its value and the quote stays.
    void typedNumberBeyondTheArchive_data() {
        QTest::addColumn<int>("column"); // 3 close, 5 open, 8 volume
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("previousClose"); // of 02/01/2002, before the typed day
        QTest::addColumn<QString>("refusal"); // empty: taken
        const auto notHeld = [](const char* what) {
            return QString::fromUtf8(what) + QStringLiteral(": valore che l'archivio non può contenere");
        };
        QTest::newRow("an open beyond the range") << 5 << "1e39" << 10.0 << notHeld("Apertura 1e+39");
        QTest::newRow("a close beyond the range") << 3 << "1e39" << 10.0 << notHeld("Val./Close 1e+39");
        QTest::newRow("a close whose change is beyond the range") << 3 << "3,4e38" << 10.0 << notHeld("Diff. % 3.4e+39");
        QTest::newRow("a close after a previous close of 1e-40") << 3 << "11" << 1e-40 << notHeld("Diff. % 1.100006e+43");
        QTest::newRow("a close held as 0") << 3 << "1e-50" << 10.0 << notHeld("Val./Close 1e-50");
        QTest::newRow("a volume held as 0") << 8 << "1e-50" << 10.0 << notHeld("Volume 1e-50");
        QTest::newRow("a close of 0") << 3 << "0" << 10.0 << QString();
        QTest::newRow("a close of 1e-40") << 3 << "1e-40" << 10.0 << QString();
        QTest::newRow("a close of 3.4e38 after a large one") << 3 << "3.4e38" << 3e38 << QString();
    }

    void typedNumberBeyondTheArchive() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(double, previousClose);
        QFETCH(QString, refusal);
        ArchiveFixture f;
        addSeries();
        sql(QStringLiteral("UPDATE Valori SET Chiusura = ? WHERE RNTitolo = 4 AND Data = '2002-01-02'"), {previousClose});
        const QVariantList before = quote(4, "2002-01-04");
        EditorInFrame e;
        QVERIFY(e.focusOn(column));
        const QVariant shown = e.model->value(e.row, column);
        const qsizetype messages = f.home.dialogs().shown.size();
        if (!refusal.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), typed);
        e.enterAndLeave(!refusal.isEmpty());
        const QVariantList stored = quote(4, "2002-01-04");
        const int field = column == 3 ? 3 : column == 5 ? 0 : 4;
        if (refusal.isEmpty()) {
            QCOMPARE(f.home.dialogs().shown.size(), messages);
            QCOMPARE(stored[field].toDouble(), SingleValue(typed.toDouble()));
            QVERIFY(std::isfinite(stored[5].toDouble()));
            return;
        }
        QCOMPARE(f.home.dialogs().shown.size(), messages + 1);
        QCOMPARE(f.home.dialogs().shown.last().text, refusal);
        QCOMPARE(e.model->value(e.row, column), shown);
        QCOMPARE(stored, before);
    }

    // A cell emptied through the window system and left: refused with its own message, the cell
    // keeps its value and the stored quote stays (no Null close, no change of -100).
    void emptiedCellIsRefused_data() {
        QTest::addColumn<int>("column");
        for (const auto& [name, column] : {std::pair{"day", 1}, {"close", 3}, {"open", 5}, {"low", 6}, {"high", 7},
                                           {"volume", 8}})
            QTest::newRow(name) << column;
    }
    void emptiedCellIsRefused() {
        QFETCH(int, column);
        ArchiveFixture f;
        addSeries();
        const QVariantList before = quote(4, "2002-01-04");
        EditorInFrame e;
        QVERIFY(e.focusOn(column));
        const QString shown = e.model->data(e.model->index(e.row, column)).toString();
        QVERIFY(e.openEditor());
        QTest::keyClick(e.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e.window(), Qt::Key_Backspace);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        const qsizetype messages = f.home.dialogs().shown.size();
        e.enterAndLeave(true);
        QCOMPARE(f.home.dialogs().shown.size(), messages + 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Valore mancante per %1: la cella non può restare vuota")
                     .arg(ColumnShownName(e.model->columns()[column])));
        QCOMPARE(f.home.dialogs().shown.last().icon, Dialogs::Icon::Critical);
        QCOMPARE(e.model->data(e.model->index(e.row, column)).toString(), shown);
        QCOMPARE(quote(4, "2002-01-04"), before);
        // An empty text typed into the new quote's empty cell changes nothing and says nothing.
        e.view->setCurrentIndex(e.model->index(e.model->newRecordRow(), 3));
        QVERIFY(e.openEditor());
        e.enterAndLeave();
        QCOMPARE(f.home.dialogs().shown.size(), messages + 1);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori")).value(0).value(0).toInt(), 5);
    }

    // A new quote left with only its day typed is not stored with prices of 0: one message names the
    // first cell it lacks, and the quote stays in the grid to be completed, then stored; another
    // left so is abandoned with Escape.
    void newQuoteWithoutItsNumbersIsNotStored() {
        ArchiveFixture f;
        addSeries();
        EditorInFrame e;
        QVERIFY(e.focusOn(1));
        const int added = e.model->newRecordRow();
        const auto typeInto = [&](int row, int column, QStringView typed) {
            e.view->setCurrentIndex(e.model->index(row, column));
            TypeInWindow(e.window(), typed);
            QTest::keyClick(e.window(), Qt::Key_Return);
        };
        const auto leave = [&] {
            const QRect cell = e.view->visualRect(e.model->index(0, 1));
            QTest::mouseClick(e.window(), Qt::LeftButton, {}, e.view->viewport()->mapTo(&e.frame.frame, cell.center()));
        };
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        typeInto(added, 1, u"20/01/2002");
        leave();
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: Mancano i valori di Val./Close, Apertura, Minimo, Massimo e Volume: il nuovo record "
                                "non è stato memorizzato."));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Data = '2002-01-20'")).value(0).value(0).toInt(), 0);
        QCOMPARE(e.model->pendingNewRow(), added);
        QCOMPARE(e.model->data(e.model->index(added, 1)).toString(), QStringLiteral("20/01/2002"));

        for (const auto& [column, typed] : {std::pair{3, u"13"}, {5, u"12.5"}, {6, u"12"}, {7, u"13.5"}, {8, u"4000"}})
            typeInto(added, column, typed);
        leave();
        QCOMPARE(quote(4, "2002-01-20"), (QVariantList{12.5, 12.0, 13.5, 13.0, 4000.0, StoredDifference(13.0 / 12.0 * 100.0 - 100.0)}));
        QCOMPARE(e.model->pendingNewRow(), -1);

        f.home.dialogs().expectMessage(QMessageBox::Ok);
        const int another = e.model->newRecordRow();
        typeInto(another, 1, u"21/01/2002");
        leave();
        QCOMPARE(e.model->pendingNewRow(), another);
        e.view->setCurrentIndex(e.model->index(another, 3));
        QTest::keyClick(e.window(), Qt::Key_Escape);
        QCOMPARE(e.model->pendingNewRow(), -1);
        QCOMPARE(e.model->newRecordRow(), another);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori")).value(0).value(0).toInt(), 6);

        // A whole quote on a day the security has: the file's key refuses it, and the record goes.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        for (const auto& [column, typed] : {std::pair{1, u"20/01/2002"}, {3, u"1"}, {5, u"1"}, {6, u"1"}, {7, u"1"}, {8, u"1"}})
            typeInto(another, column, typed);
        leave();
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo Alfa ha già una quotazione del 20/01/2002: il nuovo record non è stato memorizzato"));
        QCOMPARE(e.model->pendingNewRow(), -1);
        QCOMPARE(quote(4, "2002-01-20").value(3).toDouble(), 13.0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Days typed one after another on the row marked "*", through the window system, in a security
    // with no quotes and in one with some: as soon as a day is typed a marked row stands below it;
    // Down, or Tab past the last cell, goes there and stores the day left, its change worked out from
    // the day before; the next day goes the same way. A day left without its numbers is told and
    // stays, the marked row below it taking the next day, until Escape on it takes it out.
    void quotesTypedOneAfterAnother_data() {
        QTest::addColumn<int>("security");
        QTest::addColumn<int>("leave"); // the key that ends the last cell and leaves the row
        QTest::newRow("no quotes, Down") << 9 << int(Qt::Key_Down);
        QTest::newRow("no quotes, Tab past the last cell") << 9 << int(Qt::Key_Tab);
        QTest::newRow("quotes, Down") << 4 << int(Qt::Key_Down);
        QTest::newRow("quotes, Tab past the last cell") << 4 << int(Qt::Key_Tab);
    }
    void quotesTypedOneAfterAnother() {
        QFETCH(int, security);
        QFETCH(int, leave);
        ArchiveFixture f;
        addSeries();
        addSecurity(9, QStringLiteral("Delta Gas Spa"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        EditorInFrame e(security);
        QCOMPARE(e.editor->fields[0]->text(), security == 9 ? QStringLiteral("Delta Gas Spa") : QStringLiteral("Alfa"));
        QVERIFY(e.focusOnNewRow(1));
        const int before = e.model->newRecordRow();
        const auto stored = [security] {
            return rows(QStringLiteral("SELECT Data, Chiusura, Apertura, Minimo, Massimo, Volume FROM Valori WHERE RNTitolo = %1 "
                                       "AND Data >= '2026-12-01' ORDER BY Data").arg(security));
        };
        // Day, Tab, close, Tab past the change (worked out, no typing), then open, low, high, volume.
        const auto typeQuote = [&](QStringView day, QStringView close) {
            TypeInWindow(e.window(), day);
            QTest::keyClick(e.window(), Qt::Key_Tab);
            TypeInWindow(e.window(), close);
            QTest::keyClick(e.window(), Qt::Key_Tab);
            for (const QStringView number : {u"9", u"8", u"12"}) {
                TypeInWindow(e.window(), number);
                QTest::keyClick(e.window(), Qt::Key_Tab);
            }
            TypeInWindow(e.window(), u"500");
            QTest::keyClick(e.window(), Qt::Key(leave));
        };
        const auto onMarkedRow = [&](int row) {
            return e.model->newRecordRow() == row && e.model->rowCount() == row + 1 &&
                   e.model->headerData(row, Qt::Vertical).toString() == QLatin1String("*") && e.view->currentIndex().row() == row &&
                   e.view->currentIndex().column() == 1; // where the next day starts
        };

        typeQuote(u"01/12/2026", u"10");
        QCOMPARE(stored(), (QList<QVariantList>{{"2026-12-01", 10.0, 9.0, 8.0, 12.0, 500.0}}));
        QVERIFY(onMarkedRow(before + 1));
        QCOMPARE(e.model->headerData(before, Qt::Vertical).toInt(), before + 1);
        typeQuote(u"02/12/2026", u"11");
        QCOMPARE(stored().size(), 2);
        QCOMPARE(stored().last(), (QVariantList{"2026-12-02", 11.0, 9.0, 8.0, 12.0, 500.0}));
        QCOMPARE(quote(security, "2026-12-02").value(5).toDouble(), StoredDifference(11.0 / 10.0 * 100.0 - 100.0));
        QVERIFY(onMarkedRow(before + 2));
        QCOMPARE(e.model->value(before + 1, QStringLiteral("Data")).toString(), QStringLiteral("2026-12-02"));

        // A day without its numbers is refused, told, and stays as typed; the next day goes below it.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), u"03/12/2026");
        QTest::keyClick(e.window(), Qt::Key_Down); // its cell still open
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: Mancano i valori di Val./Close, Apertura, Minimo, Massimo e Volume: il nuovo record "
                                "non è stato memorizzato."));
        QCOMPARE(e.model->pendingNewRow(), before + 2);
        QCOMPARE(e.model->data(e.model->index(before + 2, 1)).toString(), QStringLiteral("03/12/2026"));
        QCOMPARE(e.model->rowCount(), before + 4);
        QCOMPARE(e.view->currentIndex(), e.model->index(before + 3, 1));
        typeQuote(u"04/12/2026", u"12");
        QCOMPARE(stored().size(), 3);
        QCOMPARE(stored().last().value(0).toString(), QStringLiteral("2026-12-04"));
        QCOMPARE(e.model->pendingNewRow(), before + 2);
        QVERIFY(onMarkedRow(before + 4));
        // Escape on the refused day takes it out; the rows below move up, and the cursor goes to the
        // row marked "*", never onto the stored day now in its place.
        QTest::keyClick(e.window(), Qt::Key_Up);
        QTest::keyClick(e.window(), Qt::Key_Up);
        QCOMPARE(e.view->currentIndex().row(), before + 2);
        QTest::keyClick(e.window(), Qt::Key_Escape);
        QCOMPARE(e.model->pendingNewRow(), -1);
        QCOMPARE(e.model->value(before + 2, QStringLiteral("Data")).toString(), QStringLiteral("2026-12-04"));
        QVERIFY(onMarkedRow(before + 3));
        QCOMPARE(e.model->rowCount(), before + 4);
        QVERIFY(!e.model->hasEdits());
        QCOMPARE(stored().size(), 3);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A sort with new days typed: the day typed whole is stored first, its change worked out; the
    // day that lacks its numbers stays unless the user gives it up, and given up it goes.
    void sortWithNewDaysTyped() {
        ArchiveFixture f;
        addSeries();
        EditorInFrame e;
        QVERIFY(e.focusOnNewRow(1));
        const int first = e.model->newRecordRow();
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), u"20/01/2002");
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        // The next day whole, its last cell ended, its row not left.
        for (const QStringView typed : {u"21/01/2002", u"15", u"", u"14", u"13", u"16"}) {
            TypeInWindow(e.window(), typed);
            QTest::keyClick(e.window(), typed.isEmpty() ? Qt::Key_Right : Qt::Key_Tab);
        }
        TypeInWindow(e.window(), u"700");
        QTest::keyClick(e.window(), Qt::Key_Return);
        QHeaderView* header = e.view->horizontalHeader();
        const auto sortDescending = [&] {
            const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
            QTest::mouseClick(e.window(), Qt::LeftButton, Qt::ShiftModifier, header->viewport()->mapTo(&e.frame.frame, at));
        };
        f.home.dialogs().expectMessage(QMessageBox::No);
        sortDescending();
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: Mancano i valori di Val./Close, Apertura, Minimo, Massimo e Volume: il nuovo record non è "
                                "stato memorizzato. Ci sono valori non memorizzati: quelli digitati nella riga %1 restano nella "
                                "griglia.\n\nOrdinare la griglia li farebbe perdere. Perdere i valori digitati e continuare?")
                     .arg(first + 1));
        QCOMPARE(quote(4, "2002-01-21"), (QVariantList{14.0, 13.0, 16.0, 15.0, 700.0, StoredDifference(15.0 / 12.0 * 100.0 - 100.0)}));
        QCOMPARE(e.model->pendingNewRow(), first);
        QCOMPARE(e.model->data(e.model->index(first, 1)).toString(), QStringLiteral("20/01/2002"));
        QCOMPARE(e.model->value(0, QStringLiteral("Data")).toString(), QStringLiteral("2002-01-02")); // not sorted

        f.home.dialogs().expectMessage(QMessageBox::Yes);
        sortDescending();
        QCOMPARE(e.model->pendingNewRow(), -1);
        QCOMPARE(e.model->value(0, QStringLiteral("Data")).toString(), QStringLiteral("2002-01-21"));
        QCOMPARE(e.model->newRecordRow(), 4);
        QCOMPARE(e.model->rowCount(), 5);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Data = '2002-01-20'")).value(0).value(0).toInt(), 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Opened as the frame's command opens it, the editor takes typing at once: the focus is in the
    // quotes grid on the first cell of the row marked "*", and a day typed there whole is stored. Made
    // active again after another window, with the focus left on a button, the focus is in the grid
    // again, on the cell it was left on.
    void typingReachesTheGridAtOnce() {
        ArchiveFixture f;
        addSeries();
        ProgramFrame frame;
        f_grid* editor = OpenEditorInFrame(frame);
        QVERIFY(editor);
        QWindow* window = frame.main.frame.windowHandle();
        QTableView* view = editor->grid->grdDataGrid;
        DataGridModel* m = editor->grid->model();
        const auto inGridOn = [&](int row, int column) {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == view || view->isAncestorOf(focus)) && view->currentIndex() == m->index(row, column);
        };
        const auto focusText = [] {
            const QWidget* focus = QApplication::focusWidget();
            return QByteArray(focus ? focus->metaObject()->className() : "none") + ' ' +
                   (focus ? focus->objectName().toUtf8() : QByteArray());
        };
        const auto typeDay = [&](QStringView day) {
            TypeInWindow(window, day);
            QTest::keyClick(window, Qt::Key_Tab);
            for (const QStringView number : {u"12", u"9", u"8", u"13"}) {
                TypeInWindow(window, number);
                QTest::keyClick(window, Qt::Key_Tab);
            }
            TypeInWindow(window, u"500");
            QTest::keyClick(window, Qt::Key_Down);
        };
        QTRY_VERIFY2(inGridOn(m->newRecordRow(), 1), focusText().constData());
        typeDay(u"01/12/2026");
        QCOMPARE(quote(4, "2026-12-01"), (QVariantList{9.0, 8.0, 13.0, 12.0, 500.0, 0.0}));

        // Tab takes the focus out of the grid to the bar's first button; another window made active,
        // then this one again through its title bar.
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY(editor->navigator->moveFirst->hasFocus());
        auto* other = new QLineEdit;
        frame.main.addChildWindow(other);
        ClickThrough(other);
        QTRY_VERIFY(other->hasFocus());
        QWidget* sub = editor->parentWidget();
        QTest::mouseClick(window, Qt::LeftButton, {}, sub->mapTo(&frame.main.frame, QPoint(sub->width() / 2, 8)));
        QTRY_VERIFY2(inGridOn(m->newRecordRow(), 1), focusText().constData()); // as Down left it
        typeDay(u"02/12/2026");
        QCOMPARE(quote(4, "2026-12-02"), (QVariantList{9.0, 8.0, 13.0, 12.0, 500.0, 0.0}));
    }

    // Opened as Ctrl+E opens it, or moved to another security with "&Scegli dalla Lista", the editor
    // stands on the "Data:" cell of the row marked "*", the newest day in view directly above it: a
    // day typed at once is stored as a new day, and the newest stored day stays as it was.
    void dayTypedAtOnceIsANewDay_data() {
        QTest::addColumn<bool>("pick");
        QTest::newRow("open") << false;
        QTest::newRow("pick") << true;
    }
    void dayTypedAtOnceIsANewDay() {
        QFETCH(bool, pick);
        ArchiveFixture f;
        addSeries();
        addDays(4, 200);
        addDays(8, 200);
        ProgramFrame frame;
        f_grid* editor = OpenEditorInFrame(frame);
        QVERIFY(editor);
        QWindow* window = frame.main.frame.windowHandle();
        if (pick) {
            PickWhenChooserShows(8);
            ClickThrough(editor->scegli);
            QCOMPARE(editor->currentRN(), 8);
        }
        const qint32 rn = editor->currentRN();
        const char* newest = pick ? "2002-01-04" : "2002-01-07";
        const QVariantList newestBefore = quote(rn, newest);
        const int count = quoteCount(rn);
        QTableView* view = editor->grid->grdDataGrid;
        DataGridModel* m = editor->grid->model();
        const int marked = m->newRecordRow();
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex(), m->index(marked, 1));
        QVERIFY(rowInView(view, marked));
        QVERIFY(rowInView(view, marked - 1));
        QCOMPARE(m->value(marked - 1, QStringLiteral("Data")).toString(), QLatin1String(newest));

        for (const QStringView typed : {u"12/12/2026", u"21", u"20", u"19", u"22", u"1000"}) {
            TypeInWindow(window, typed);
            QTest::keyClick(window, Qt::Key_Tab);
        }
        const QRect another = view->visualRect(m->index(marked - 3, 1));
        QTest::mouseClick(window, Qt::LeftButton, {}, view->viewport()->mapTo(&frame.main.frame, another.center()));
        QCOMPARE(quoteCount(rn), count + 1);
        QCOMPARE(quote(rn, newest), newestBefore);
        QCOMPARE(quote(rn, "2026-12-12").mid(0, 5), (QVariantList{20.0, 19.0, 22.0, 21.0, 1000.0}));
    }

    // A value the cell refuses keeps the cell, open with the text as typed and selected, whether Tab,
    // Return or Down ended it: the close typed again replaces it, and the values after it land in their
    // own columns. Down from the day just typed, which lacks its numbers, lands on the "Data:" cell of
    // the row marked "*", where the next day starts.
    void refusedValueKeepsItsCell_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Down") << int(Qt::Key_Down);
    }
    void refusedValueKeepsItsCell() {
        QFETCH(int, key);
        ArchiveFixture f;
        addSeries();
        EditorInFrame e;
        QVERIFY(e.focusOnNewRow(1));
        const int row = e.model->newRecordRow();
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), u"12/12/2026");
        QTest::keyClick(e.window(), Qt::Key_Tab);
        TypeInWindow(e.window(), u"1,581");
        QTest::keyClick(e.window(), Qt::Key(key));
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore:13 Tipo non corrispondente: \"1,581\" non è un valore di Val./Close."));
        QCOMPARE(e.view->currentIndex(), e.model->index(row, 3));
        auto* cell = qobject_cast<QLineEdit*>(e.view->indexWidget(e.view->currentIndex()));
        QVERIFY(cell);
        QCOMPARE(QApplication::focusWidget(), cell);
        QCOMPARE(cell->text(), QStringLiteral("1,581"));
        QCOMPARE(cell->selectedText(), QStringLiteral("1,581"));
        for (const QStringView typed : {u"15.81", u"15.62", u"15.5", u"15.9", u"16"}) {
            TypeInWindow(e.window(), typed);
            QTest::keyClick(e.window(), Qt::Key_Tab);
        }
        QCOMPARE(quote(4, "2026-12-12").mid(0, 5),
                 (QVariantList{SingleValue(15.62), SingleValue(15.5), SingleValue(15.9), SingleValue(15.81), 16.0}));

        // The next day, its date alone: told as the row is left by Down, and the cell is the date's
        // of the row marked "*".
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), u"13/12/2026");
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore: Mancano i valori di Val./Close")));
        QCOMPARE(e.view->currentIndex(), e.model->index(e.model->newRecordRow(), 1));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The window's close answered with Escape (the values of a day holding only its date kept):
    // the next click on the close, the pointer not moved, asks again, and answered Yes closes.
    void closeAfterEscapeAsksAgain() {
        ArchiveFixture f;
        addSeries();
        EditorInFrame e;
        QVERIFY(e.focusOnNewRow(1));
        TypeInWindow(e.window(), u"31/10/2026");
        QTest::keyClick(e.window(), Qt::Key_Tab);
        auto* sub = qobject_cast<QMdiSubWindow*>(e.editor->parentWidget());
        QVERIFY(sub);
        const QPoint at = CloseButtonOf(sub, &e.frame.frame);
        f.home.dialogs().showProgramDialogs();
        int asked = 0;
        const auto answerWith = [&](Qt::Key key) {
            WhenModalShows([&asked, key](QWidget* box) {
                ++asked;
                QVERIFY(QTest::qWaitForWindowExposed(box));
                QTest::keyClick(box->windowHandle(), key);
            });
        };
        QTest::mouseMove(e.window(), at);
        answerWith(Qt::Key_Escape);
        QTest::mouseClick(e.window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(asked, 1);
        QVERIFY(sub->isVisible());
        QTRY_VERIFY(e.frame.frame.isActiveWindow());
        answerWith(Qt::Key_Y);
        QTest::mouseClick(e.window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(asked, 2);
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QVERIFY(f.home.dialogs().shown.last().text.contains(QStringLiteral("Chiudere la finestra li farebbe perdere")));
        QTRY_VERIFY(e.frame.area->subWindowList().isEmpty());
    }

    // The quotes read again after a notice (an import's changed quotes, a deletion of securities
    // elsewhere) keep the current cell on its day, or on the row marked "*", in view, though days
    // were added before it.
    void placeKeptAfterReadingAgain_data() {
        QTest::addColumn<QString>("day"); // empty: the row marked "*"
        QTest::addColumn<bool>("deletion");
        QTest::newRow("marked row, quotes changed") << "" << false;
        QTest::newRow("a day in the middle, quotes changed") << "2001-05-01" << false;
        QTest::newRow("marked row, securities deleted") << "" << true;
        QTest::newRow("a day in the middle, securities deleted") << "2001-05-01" << true;
    }
    void placeKeptAfterReadingAgain() {
        QFETCH(QString, day);
        QFETCH(bool, deletion);
        ArchiveFixture f;
        addSeries();
        addDays(4, 300);
        EditorInFrame e;
        QVERIFY(e.focusOnNewRow(4));
        if (!day.isEmpty()) {
            e.view->setCurrentIndex(e.model->index(rowOfDay(e.model, day), 5));
            e.view->scrollTo(e.view->currentIndex());
        }
        const int before = e.model->rowCount();
        // Days before every one shown, as an import stores them.
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                           "SELECT 4, date('2000-01-01', '+' || i || ' days'), 11, 9, 12, 10, 1000, 0 FROM n"));
        if (deletion) {
            sql(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 8"));
            sql(QStringLiteral("DELETE FROM Titoli WHERE RN = 8"));
            AnnounceSecuritiesDeleted();
        } else {
            AnnounceQuotesChanged();
        }
        QTRY_COMPARE(e.model->rowCount(), before + 40);
        const QModelIndex current = e.view->currentIndex();
        QVERIFY(current.isValid());
        if (day.isEmpty())
            QCOMPARE(current, e.model->index(e.model->newRecordRow(), 4));
        else
            QCOMPARE(e.model->value(current.row(), QStringLiteral("Data")).toString(), day);
        if (!day.isEmpty())
            QCOMPARE(current.column(), 5);
        QVERIFY(rowInView(e.view, current.row()));
    }

    // A day typed below a day kept as typed (told incomplete) gets its change from the kept day's
    // close, the day before among the days the grid holds, whatever the grid's order; once the kept
    // day is stored or dropped, that change is worked out again from the day before it then. A
    // close edited on a stored day redoes the day after it.
    void dayTypedBelowAKeptDay_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("keptClose"); // typed with the kept day's date; empty: its date alone
        QTest::addColumn<QString>("end");       // what becomes of the kept day
        QTest::addColumn<double>("typedFirst"); // the typed day's change as first stored
        QTest::addColumn<double>("typedLast");  // and in the end
        QTest::addColumn<double>("keptLast");   // the kept day's change in the end; NaN: not stored
        const double from44 = 48.0 / 44.0 * 100.0 - 100.0, from40 = 20.0, kept = 10.0;
        QTest::newRow("kept day completed") << false << "44" << "complete" << from44 << from44 << kept;
        QTest::newRow("kept day's close typed as it is completed") << false << "" << "complete" << from40 << from44 << kept;
        QTest::newRow("kept day dropped with Escape") << false << "44" << "escape" << from44 << from40 << qQNaN();
        QTest::newRow("kept day given up as the window closes") << false << "44" << "close" << from44 << from40 << qQNaN();
        QTest::newRow("grid sorted newest first") << true << "44" << "complete" << from44 << from44 << kept;
        QTest::newRow("stored close edited afterwards") << false << "44" << "edit stored close" << from44 << -4.0 << 25.0;
    }
    void dayTypedBelowAKeptDay() {
        QFETCH(bool, descending);
        QFETCH(QString, keptClose);
        QFETCH(QString, end);
        QFETCH(double, typedFirst);
        QFETCH(double, typedLast);
        QFETCH(double, keptLast);
        ArchiveFixture f;
        addSeries();
        addQuote(4, "2026-10-30", 39);
        EditorInFrame e;
        if (descending) {
            QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
            QHeaderView* header = e.view->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
            QTest::mouseClick(e.window(), Qt::LeftButton, Qt::ShiftModifier, header->viewport()->mapTo(&e.frame.frame, at));
            QCOMPARE(e.model->value(0, QStringLiteral("Data")).toString(), QStringLiteral("2026-10-30"));
        }
        QVERIFY(e.focusOnNewRow(1));
        const auto typeWhole = [&](QStringView day, QStringView price) {
            QTest::keyClick(e.window(), Qt::Key_Home);
            TypeInWindow(e.window(), day);
            QTest::keyClick(e.window(), Qt::Key_Tab);
            for (int cell = 0; cell < 4; ++cell) {
                TypeInWindow(e.window(), price);
                QTest::keyClick(e.window(), Qt::Key_Tab);
            }
            TypeInWindow(e.window(), u"100");
            QTest::keyClick(e.window(), Qt::Key_Tab);
        };
        const auto change = [](const char* day) { return quote(4, day).value(5).toDouble(); };
        const auto shownChange = [&](const char* day) {
            return e.model->data(e.model->index(rowOfDay(e.model, QLatin1String(day)), 4)).toString();
        };
        typeWhole(u"31/10/2026", u"40");
        QCOMPARE(change("2026-10-31"), StoredDifference(40.0 / 39.0 * 100.0 - 100.0));

        // The next day with its close alone, or its date alone: told, and kept as typed.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        const int keptRow = e.model->newRecordRow();
        QTest::keyClick(e.window(), Qt::Key_Home);
        TypeInWindow(e.window(), u"01/11/2026");
        if (!keptClose.isEmpty()) {
            QTest::keyClick(e.window(), Qt::Key_Tab);
            TypeInWindow(e.window(), keptClose);
        }
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(e.model->pendingNewRow(), keptRow);
        if (!keptClose.isEmpty())
            QCOMPARE(e.model->data(e.model->index(keptRow, 4)).toString(), QStringLiteral("10.000"));

        typeWhole(u"02/11/2026", u"48");
        QCOMPARE(change("2026-11-02"), StoredDifference(typedFirst));
        QCOMPARE(shownChange("2026-11-02"), QString::number(typedFirst, 'f', 3));

        const auto typeInto = [&](int column, QStringView typed) {
            e.view->setCurrentIndex(e.model->index(keptRow, column));
            TypeInWindow(e.window(), typed);
            QTest::keyClick(e.window(), Qt::Key_Return);
        };
        if (end == QLatin1String("escape")) {
            e.view->setCurrentIndex(e.model->index(keptRow, 1));
            QTest::keyClick(e.window(), Qt::Key_Escape);
        } else if (end == QLatin1String("close")) {
            f.home.dialogs().expectMessage(QMessageBox::Yes);
            QVERIFY(e.editor->parentWidget()->close());
        } else {
            if (keptClose.isEmpty())
                typeInto(3, u"44");
            for (const int column : {5, 6, 7})
                typeInto(column, u"44");
            typeInto(8, u"100");
            QTest::keyClick(e.window(), Qt::Key_Down); // the kept day left: stored
            QCOMPARE(e.model->pendingNewRow(), -1);
            if (end == QLatin1String("edit stored close")) {
                e.view->setCurrentIndex(e.model->index(rowOfDay(e.model, QStringLiteral("2026-11-01")), 3));
                RetypeCurrentCell(e.window(), u"50");
                QTest::keyClick(e.window(), Qt::Key_Down);
            }
        }
        QCOMPARE(change("2026-11-02"), StoredDifference(typedLast));
        if (end != QLatin1String("close"))
            QCOMPARE(shownChange("2026-11-02"), QString::number(typedLast, 'f', 3));
        if (std::isnan(keptLast))
            QVERIFY(quote(4, "2026-11-01").isEmpty());
        else
            QCOMPARE(change("2026-11-01"), StoredDifference(keptLast));
        QCOMPARE(change("2026-10-31"), StoredDifference(40.0 / 39.0 * 100.0 - 100.0));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Every write of the editor keeps the stored changes after it true: a day typed out of order or
    // before every stored one, a close edited, a day's date changed, a day deleted, a kept day dropped
    // each leave every stored change the change of its close from the stored day before it (the first
    // day's 0), the grid showing what is stored. Typed through the window from a security whose one
    // quote is 10/01 at 10.
    void everyWriteKeepsTheChangesAfterItTrue_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("stored"); // day, close, change as the file holds them at the end
        QTest::newRow("a day typed out of order") << "12/01 40, 11/01 20"
                                                  << QStringList{"10/01 10 0.000", "11/01 20 100.000", "12/01 40 100.000"};
        QTest::newRow("a close typed on the day before a stored one")
            << "11/01 20, 10/01 close 16" << QStringList{"10/01 16 0.000", "11/01 20 25.000"};
        QTest::newRow("a day deleted") << "11/01 20, 12/01 40, 11/01 deleted"
                                       << QStringList{"10/01 10 0.000", "12/01 40 300.000"};
        QTest::newRow("a date changed below a kept day, the kept day dropped")
            << "11/01 20 kept, 12/01 40, 12/01 dated 14/01, 11/01 dropped"
            << QStringList{"10/01 10 0.000", "14/01 40 300.000"};
        QTest::newRow("a day typed before every stored one") << "05/01 5" << QStringList{"05/01 5 0.000", "10/01 10 100.000"};
    }
    void everyWriteKeepsTheChangesAfterItTrue() {
        QFETCH(QString, steps);
        QFETCH(QStringList, stored);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Delta Gas Spa"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addQuote(9, "2026-01-10", 10, 0);
        EditorInFrame e(9);
        QVERIFY(e.focusOnNewRow(1));
        QWindow* window = e.window();
        const auto clickCell = [&](const QByteArray& day, int column) {
            const QRect cell = e.view->visualRect(e.model->index(rowOfDay(e.model, QLatin1String(day)), column));
            QTest::mouseClick(window, Qt::LeftButton, {}, e.view->viewport()->mapTo(&e.frame.frame, cell.center()));
        };
        const auto typeDay = [&](const QString& day, const QString& close) {
            QTest::keyClick(window, Qt::Key_Home);
            TypeInWindow(window, day + QStringLiteral("/2026"));
            QTest::keyClick(window, Qt::Key_Tab);
            for (int cell = 0; cell < 4; ++cell) {
                TypeInWindow(window, close);
                QTest::keyClick(window, Qt::Key_Tab);
            }
            TypeInWindow(window, u"100");
            QTest::keyClick(window, Qt::Key_Tab); // past the last cell: stored, the "*" row's day current
        };
        for (const QString& step : steps.split(QStringLiteral(", "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QByteArray day = QStringLiteral("2026-%1-%2").arg(words[0].mid(3), words[0].left(2)).toLatin1();
            if (words.size() == 2 && words[1].front().isDigit()) {
                typeDay(words[0], words[1]);
            } else if (words[1] == QLatin1String("close")) {
                clickCell(day, 3);
                RetypeCurrentCell(window, words[2]);
                QTest::keyClick(window, Qt::Key_Down);
            } else if (words[1] == QLatin1String("dated")) {
                clickCell(day, 1);
                RetypeCurrentCell(window, words[2] + QStringLiteral("/2026"));
                QTest::keyClick(window, Qt::Key_Down);
            } else if (words[1] == QLatin1String("deleted")) {
                const int row = rowOfDay(e.model, QLatin1String(day));
                QHeaderView* header = e.view->verticalHeader();
                const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
                QTest::mouseClick(window, Qt::LeftButton, {}, header->viewport()->mapTo(&e.frame.frame, at));
                QTest::keyClick(window, Qt::Key_Delete);
            } else if (words.last() == QLatin1String("kept")) { // its date and close, told incomplete
                f.home.dialogs().expectMessage(QMessageBox::Ok);
                QTest::keyClick(window, Qt::Key_Home);
                TypeInWindow(window, words[0] + QStringLiteral("/2026"));
                QTest::keyClick(window, Qt::Key_Tab);
                TypeInWindow(window, words[1]);
                QTest::keyClick(window, Qt::Key_Down);
                QCOMPARE(e.model->pendingNewRow(), rowOfDay(e.model, QLatin1String(day)));
            } else { // dropped
                clickCell(day, 1);
                QTest::keyClick(window, Qt::Key_Escape);
                QCOMPARE(e.model->pendingNewRow(), -1);
            }
        }
        QStringList held, shown;
        double previous = qQNaN();
        for (const QVariantList& q : rows(QStringLiteral("SELECT Data, Chiusura, Differenza FROM Valori WHERE RNTitolo = 9 ORDER BY Data"))) {
            const QDate day = QDate::fromString(q[0].toString(), Qt::ISODate);
            held << QStringLiteral("%1 %2 %3").arg(day.toString(QStringLiteral("dd/MM")), q[1].toString(),
                                                   QString::number(q[2].toDouble(), 'f', 3));
            // The true change, from the stored closes.
            const double close = q[1].toDouble();
            QCOMPARE(q[2].toDouble(), std::isnan(previous) ? 0.0 : StoredDifference(close / previous * 100.0 - 100.0));
            previous = close;
            const int row = rowOfDay(e.model, q[0].toString());
            shown << e.model->data(e.model->index(row, 4)).toString();
            QCOMPARE(shown.last(), QString::number(q[2].toDouble(), 'f', 3));
        }
        QCOMPARE(held, stored);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A price below 1 shows the digits that tell it apart, as far as its single holds them, and is
    // typed back as those digits; from 1 up three decimals, grouped.
    void pricesShowTheirDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited"); // the text F2 opens the cell's editor with
        QTest::newRow("0.00203") << "0,00203" << "0.00203" << "0.00203";
        QTest::newRow("0.0435") << "0.0435" << "0.0435" << "0.0435";
        QTest::newRow("39.07") << "39,07" << "39.070" << "39.07";
        QTest::newRow("0.0001") << "0,0001" << "0.0001" << "0.0001";
        QTest::newRow("0.5") << "0,5" << "0.500" << "0.5";
        QTest::newRow("seven digits") << "0,1234567" << "0.1234567" << "0.1234567";
        QTest::newRow("0") << "0" << "0.000" << "0";
        QTest::newRow("13,000,000") << "13000000" << "13,000,000.000" << "13000000";
    }
    void pricesShowTheirDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        ArchiveFixture f;
        addSeries();
        EditorInFrame e;
        QVERIFY(e.focusOn(3));
        TypeInWindow(e.window(), typed);
        e.enterAndLeave();
        QCOMPARE(quote(4, "2002-01-04")[3].toDouble(), SingleValue(ReadTypedNumber(typed).value()));
        e.editor->grid->cmdRefresh_Click(); // as stored
        const QModelIndex cell = e.model->index(e.row, 3);
        QCOMPARE(e.model->data(cell).toString(), shown);
        e.view->setCurrentIndex(cell);
        QLineEdit* editor = e.openEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), edited);
        // Typed back unchanged, the price stays.
        const QVariantList before = quote(4, "2002-01-04");
        e.enterAndLeave();
        QCOMPARE(quote(4, "2002-01-04"), before);
    }

    // A close typed through the window system into the editor in the frame: stored as the number
    // the text shows, its daily change from that number; a text read two ways is refused with the
    // cell's message and the quote stays.
    void typedCloseWithComma_data() { AddTypedNumberRows(); }
    void typedCloseWithComma() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        ArchiveFixture f;
        addSeries();
        const QVariantList before = quote(4, "2002-01-04");
        EditorInFrame e;
        QVERIFY(e.focusOn(3));
        const bool refused = qIsNaN(value);
        if (refused)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), typed);
        e.enterAndLeave(refused);
        const QVariantList stored = quote(4, "2002-01-04");
        if (refused) {
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral("Errore:13 Tipo non corrispondente: \"%1\" non è un valore di Val./Close.").arg(typed));
            QCOMPARE(stored, before);
            return;
        }
        QCOMPARE(stored[3].toDouble(), SingleValue(value));
        // From the close of the day before, 10.
        const double change = (stored[3].toDouble() / 10 - 1) * 100;
        QVERIFY2(std::abs(stored[5].toDouble() - change) < 1e-3, qPrintable(stored[5].toString()));
        QCOMPARE(stored.mid(0, 3), before.mid(0, 3));
    }

    // A file that cannot be written (the engine's read-only refusal, here through the connection's
    // query_only) refuses the typed close in the program's words and says the row was not stored;
    // the typed close stays in its cell and is stored once the file can be written again.
    void readOnlyFileKeepsTheTypedClose() {
        ArchiveFixture f;
        addSeries();
        const QVariantList before = quote(4, "2002-01-04");
        EditorInFrame e;
        QVERIFY(e.focusOn(3));
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA query_only = 1")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), u"11,5");
        e.enterAndLeave();
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il file del DataBase non può essere scritto (sola lettura): la riga non è "
                                "stata memorizzata; i valori digitati restano nella griglia, per riprovare"));
        QCOMPARE(quote(4, "2002-01-04"), before);
        QCOMPARE(e.model->data(e.model->index(e.row, 3), Qt::EditRole).toDouble(), 11.5);
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA query_only = 0")));
        QTest::keyClick(e.window(), Qt::Key_Down); // back to the typed row
        QVERIFY(e.editor->grid->commitPending()); // as leaving it again does
        QCOMPARE(quote(4, "2002-01-04")[3].toDouble(), 11.5);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A text refused as the cell ends with Return: the program's own box takes the focus while it
    // stands; once it is closed the open cell has it again, the refused text selected, so the first
    // keys replace it; then the first Up moves the row, as a click would.
    void firstKeyAfterARefusalBoxMovesTheRow() {
        ArchiveFixture f;
        addSeries();
        EditorInFrame e;
        QVERIFY(e.focusOn(3));
        f.home.dialogs().showProgramDialogs();
        WhenModalShows([](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        TypeInWindow(e.window(), u"abc");
        QTest::keyClick(e.window(), Qt::Key_Return);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QTRY_VERIFY(e.frame.frame.isActiveWindow());
        auto* cell = qobject_cast<QLineEdit*>(e.view->indexWidget(e.model->index(e.row, 3)));
        QVERIFY(cell);
        QTRY_COMPARE(QApplication::focusWidget(), cell);
        QCOMPARE(cell->selectedText(), QStringLiteral("abc"));
        TypeInWindow(e.window(), u"11");
        QTest::keyClick(e.window(), Qt::Key_Return);
        QTest::keyClick(e.window(), Qt::Key_Up);
        QCOMPARE(e.view->currentIndex().row(), e.row - 1);
        QVERIFY(e.view->hasFocus());
        QCOMPARE(quote(4, "2002-01-04").value(3).toDouble(), 11.0);
    }

    // A quote moved onto the day of another quote of the security is refused by the file's key,
    // said in the program's words, naming the quote moved and saying the day typed was not stored;
    // nothing changes.
    void dayOfAnotherQuoteIsRefused() {
        ArchiveFixture f;
        addSeries();
        const QList<QVariantList> before = rows(QStringLiteral("SELECT * FROM Valori ORDER BY ID"));
        EditorInFrame e;
        QVERIFY(e.focusOn(1));
        QVERIFY(e.openEditor());
        QTest::keyClick(e.window(), Qt::Key_A, Qt::ControlModifier);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window(), u"02/01/2002");
        e.enterAndLeave();
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo ha già una quotazione in quel giorno: il valore digitato per la "
                                "quotazione del 04/01/2002 non è stato memorizzato"));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM Valori ORDER BY ID")), before);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void browse() {
        ArchiveFixture f;
        addSeries();
        f_grid w;
        DataGridModel* m = w.grid->model();
        QCOMPARE(w.navigator->text(), QStringLiteral("Record: 1 di 2"));
        QCOMPARE(MManager::CurrentSecurityRN, 4);
        QCOMPARE(w.grid->currentRow(), 3); // the row marked "*", below the newest day
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("02/01/2002"));
        QCOMPARE(m->data(m->index(0, 5)).toString(), QStringLiteral("11.000"));
        // A sort lasts until the security changes.
        w.grid->grdDataGrid_HeadClick(1, Qt::ShiftModifier);
        QCOMPARE(m->value(0, 1).toString(), QStringLiteral("2002-01-07"));
        w.navigator->moveNext->click();
        QCOMPARE(w.fields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(MManager::CurrentSecurityRN, 8);
        QCOMPARE(m->value(0, 1).toString(), QStringLiteral("2002-01-03"));
        QCOMPARE(w.grid->currentRow(), 2);
        // A second quote of a day is refused, reported, and the grid goes on.
        const int row = m->newRecordRow();
        QVERIFY(m->setData(m->index(row, 1), QStringLiteral("04/01/2002")));
        w.grid->grdDataGrid->setCurrentIndex(m->index(row, 1));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!w.grid->commitPending());
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:")));
        QCOMPARE(m->rowCount(), 4); // the day stays to be completed, the marked row below it
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori")).value(0).value(0).toInt(), 5);
    }

    // Another copy makes and deletes securities while the editor is open on the list it read: the
    // chooser's pick of one made reads the list again and shows it; a step onto one deleted says so
    // and goes on to the one now in its place, the bar counting what is stored.
    void securitiesAnotherCopyMadeOrDeletedAreMet() {
        ArchiveFixture f;
        addSeries();
        ProgramFrame frame;
        f_grid* editor = OpenEditorInFrame(frame);
        QVERIFY(editor);
        QWindow* window = frame.main.frame.windowHandle();
        const auto click = [&](QWidget* button) {
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&frame.main.frame, button->rect().center()));
        };
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 1 di 2"));

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (20, 'Zeta', 'VALUTA', 'Valute')")));
        PickWhenChooserShows(20);
        click(editor->scegli);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Zeta"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 3 di 3"));
        QCOMPARE(editor->currentRN(), 20);
        QCOMPARE(MManager::CurrentSecurityRN, 20);

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (21, 'Gamma', 'TITOLO', 'Mib 30')")));
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 8")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        click(editor->navigator->movePrevious);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo Beta non è più nell'archivio: la finestra mostra ora Gamma."));
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Gamma"));
        QCOMPARE(editor->navigator->text(), QStringLiteral("Record: 2 di 3"));
        QCOMPARE(MManager::CurrentSecurityRN, 21);
        click(editor->navigator->movePrevious);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(editor->grid->model()->rowCount() - 1, 3); // its quotes, and the row for a new one
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy stores two quotes of the editor's security: a day the editor does not list, and the
    // day it keeps as typed. Brought forward, the editor lists the first, the kept day still as typed;
    // completed, the kept day is refused naming the security and the day, and the file's day stays.
    void anotherCopysQuotesAreSeenAtTheEditorsLook() {
        ArchiveFixture f;
        addSeries();
        EditorAndCard e(f.home, 4, u"08/01/2002");
        QVERIFY(e.ready());
        e.view->setCurrentIndex(e.model->index(e.kept, 5)); // the user back on the kept day
        e.bringForward(e.card);
        for (const char* day : {"2002-01-03", "2002-01-08"})
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                                                    "VALUES (4, '%1', 1, 1, 1, 1, 1)")
                                         .arg(QLatin1String(day))));
        e.bringForward(e.editor);
        QTRY_VERIFY(rowOfDay(e.model, QStringLiteral("2002-01-03")) >= 0);
        const int kept = e.model->pendingNewRow();
        QCOMPARE(kept, e.kept + 2);
        QCOMPARE(e.model->data(e.model->index(kept, 1)).toString(), QStringLiteral("08/01/2002"));
        QCOMPARE(e.model->data(e.model->index(kept, 3)).toString(), QStringLiteral("13.000"));
        QCOMPARE(e.view->currentIndex(), e.model->index(kept, 5)); // the reading kept the user on it

        f.home.dialogs().expectMessage(QMessageBox::Ok);
        for (const int column : {5, 6, 7, 8})
            e.typeInto(kept, column, u"13");
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo Alfa ha già una quotazione del 08/01/2002: il nuovo record non è stato memorizzato"));
        QCOMPARE(e.model->pendingNewRow(), -1);
        const int stored = rowOfDay(e.model, QStringLiteral("2002-01-08"));
        QVERIFY(stored >= 0);
        QCOMPARE(e.model->value(stored, QStringLiteral("Chiusura")).toDouble(), 1.0);
        QCOMPARE(quote(4, "2002-01-08").value(3).toDouble(), 1.0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A sort by a header click (Shift held: newest day first) lays the rows out anew with the current
    // cell where the user stood: on the row marked "*", where a day typed at once is a new day whatever
    // the order, also when a typed day was given up at the sort's question; on a stored day, that day.
    void aSortNeverPutsTheCursorOnAStoredDay_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("shift");
        // A day lacking its numbers, given up at the sort's question: left with Down (refused, told),
        // or still being typed, Tab taking the cursor to its "Val./Close:".
        QTest::addColumn<int>("typedFirst"); // 0: none, else the key after the day
        QTest::newRow("Data:, newest first") << 1 << true << 0;
        QTest::newRow("Val./Close:") << 3 << false << 0;
        QTest::newRow("Data:, newest first, a typed day given up") << 1 << true << int(Qt::Key_Down);
        QTest::newRow("Data:, newest first, a day being typed given up") << 1 << true << int(Qt::Key_Tab);
    }
    void aSortNeverPutsTheCursorOnAStoredDay() {
        QFETCH(int, column);
        QFETCH(bool, shift);
        QFETCH(int, typedFirst);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        // 30 days to 26/11/2026, the closes rising to 37.5.
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29) "
                           "SELECT 9, date('2026-10-28', '+' || i || ' days'), 30, 20, 40, 23 + i * 0.5, 100, "
                           "CASE i WHEN 0 THEN 0 ELSE (23 + i * 0.5) / (22.5 + i * 0.5) * 100 - 100 END FROM n"));
        const QStringList before = storedQuotes(9);
        ProgramFrame frame;
        f_grid* editor = OpenEditorInFrame(frame);
        QVERIFY(editor);
        QWindow* window = frame.main.frame.windowHandle();
        QTableView* view = editor->grid->grdDataGrid;
        DataGridModel* m = editor->grid->model();
        QTRY_VERIFY(view->hasFocus());
        const auto sortByHeader = [&] {
            QHeaderView* header = view->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
            QTest::mouseClick(window, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                              header->viewport()->mapTo(&frame.main.frame, at));
        };
        if (typedFirst) {
            if (typedFirst == Qt::Key_Down)
                f.home.dialogs().expectMessage(QMessageBox::Ok); // the values it lacks
            TypeInWindow(window, u"20/12/2026");
            QTest::keyClick(window, Qt::Key(typedFirst));
            f.home.dialogs().expectMessage(QMessageBox::Yes); // given up for the sort
        }
        sortByHeader();
        QCOMPARE(m->value(0, QStringLiteral("Data")).toString(), QLatin1String(shift ? "2026-11-26" : "2026-10-28"));
        QCOMPARE(m->rowCount(), 31);
        QCOMPARE(view->currentIndex(), m->index(m->newRecordRow(), 1));
        QVERIFY(rowInView(view, m->newRecordRow()));
        for (const QStringView typed : {u"27/11/2026", u"38", u"38", u"38", u"38"}) {
            TypeInWindow(window, typed);
            QTest::keyClick(window, Qt::Key_Tab);
        }
        TypeInWindow(window, u"100");
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(storedQuotes(9), before + QStringList{QStringLiteral("27/11 38.000 1.333")});
        QVERIFY(untrueChanges().isEmpty());

        // On a stored day in the middle, the user stays on it, in view, whichever row it comes to.
        view->scrollTo(m->index(rowOfDay(m, QStringLiteral("2026-11-10")), 5));
        const QRect cell = view->visualRect(m->index(rowOfDay(m, QStringLiteral("2026-11-10")), 5));
        QTest::mouseClick(window, Qt::LeftButton, {}, view->viewport()->mapTo(&frame.main.frame, cell.center()));
        shift = !shift;
        sortByHeader();
        QCOMPARE(m->value(0, QStringLiteral("Data")).toString(), QLatin1String(shift ? "2026-11-27" : "2026-10-28"));
        QCOMPARE(m->value(view->currentIndex().row(), QStringLiteral("Data")).toString(), QStringLiteral("2026-11-10"));
        QCOMPARE(view->currentIndex().column(), 5);
        QVERIFY(rowInView(view, view->currentIndex().row()));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Row headers clicked one after another at one place on the screen, each followed by Del: each
    // deletes the day shown there, at the top of the list, at its end as the editor opens (the newest
    // days above the row marked "*") and on the top row shown of a view scrolled into the middle. The
    // view stays where it stood, the rows below moving up, and the cursor waits on the row marked "*";
    // a day typed at once comes into view there. Of a header clicked and another Shift+clicked, only
    // the second shows selected, and Del deletes it alone.
    void daysDeletedOneAfterAnotherAreTheDaysPointedAt_data() {
        QTest::addColumn<int>("where"); // 0: the fifth row from the top, 1: the fourth above "*", 2: the top row shown
        QTest::newRow("at the top of the list") << 0;
        QTest::newRow("at its end") << 1;
        QTest::newRow("the top row shown, the view in the middle") << 2;
    }
    void daysDeletedOneAfterAnotherAreTheDaysPointedAt() {
        QFETCH(int, where);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        // 40 days from 01/11/2026, the closes rising by 0.5 from 23, each change true.
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39) "
                           "SELECT 9, date('2026-11-01', '+' || i || ' days'), 30, 20, 40, 23 + i * 0.5, 100, "
                           "CASE i WHEN 0 THEN 0 ELSE (23 + i * 0.5) / (22.5 + i * 0.5) * 100 - 100 END FROM n"));
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QVERIFY(rowInView(e.view, e.model->newRecordRow()));
        if (where == 0) {
            QTest::keyClick(e.window(), Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(e.view->currentIndex().row(), 0);
        } else if (where == 2) {
            for (int page = 0; page < 2; ++page)
                QTest::keyClick(e.window(), Qt::Key_PageUp);
            QVERIFY(e.view->verticalScrollBar()->value() > 0);
            QVERIFY(!rowInView(e.view, e.model->newRecordRow()));
        }
        const QHeaderView* header = e.view->verticalHeader();
        const auto headerPoint = [&](int row) {
            return header->viewport()->mapTo(&e.frame.main.frame,
                                             QPoint(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2));
        };
        const int first = where == 0 ? 4 : where == 1 ? e.model->newRecordRow() - 4 : e.view->rowAt(0);
        QVERIFY(rowInView(e.view, first));
        const QPoint point = headerPoint(first);
        const int top = e.view->verticalHeader()->offset();
        QStringList pointed;
        for (int row = first; row < first + 3; ++row)
            pointed << e.model->data(e.model->index(row, 1)).toString().left(5);
        QStringList gone;
        for (const QString& day : std::as_const(pointed)) {
            QTest::mouseClick(e.window(), Qt::LeftButton, {}, point);
            QCOMPARE(e.model->data(e.model->index(e.view->currentIndex().row(), 1)).toString().left(5), day);
            QCOMPARE(e.view->selectionModel()->selectedRows().size(), 1);
            QTest::keyClick(e.window(), Qt::Key_Delete);
            gone << day;
            QStringList held;
            for (const QString& q : storedQuotes(9))
                held << q.left(5);
            QCOMPARE(held.size(), 40 - gone.size());
            for (const QString& d : std::as_const(gone))
                QVERIFY2(!held.contains(d), qPrintable(d));
            QTRY_COMPARE(e.view->verticalHeader()->offset(), top);
            QCOMPARE(e.view->currentIndex(), e.model->index(e.model->newRecordRow(), 1));
            QCOMPARE(rowInView(e.view, e.model->newRecordRow()), where == 1);
        }
        // A header clicked, then the one two rows below Shift+clicked: that one alone is selected and deleted.
        QTest::mouseClick(e.window(), Qt::LeftButton, {}, headerPoint(first - 2));
        const QString second = e.model->value(first, QStringLiteral("Data")).toString();
        QTest::mouseClick(e.window(), Qt::LeftButton, Qt::ShiftModifier, headerPoint(first));
        const QModelIndexList selected = e.view->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(e.model->value(selected.first().row(), QStringLiteral("Data")).toString(), second);
        QTest::keyClick(e.window(), Qt::Key_Delete);
        QCOMPARE(quoteCount(9), 36);
        QVERIFY(quote(9, second.toLatin1().constData()).isEmpty());
        // A day typed at once is a new day, brought into view as it is typed.
        for (const QStringView typed : {u"15/12/2026", u"45", u"40", u"40", u"50"}) {
            TypeInWindow(e.window(), typed);
            QVERIFY(rowInView(e.view, e.view->currentIndex().row()));
            QTest::keyClick(e.window(), Qt::Key_Tab);
        }
        TypeInWindow(e.window(), u"7");
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(quote(9, "2026-12-15").value(3).toDouble(), 45.0);
        QCOMPARE(quoteCount(9), 37);
        QVERIFY(untrueChanges().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A row chosen from the keyboard is deleted by Del as one chosen by its header: every cell shown
    // selected by Shift+End from its first cell, or by Shift+Space, which types nothing. A part of a
    // row selected deletes nothing.
    void aRowChosenFromTheKeyboardIsDeleted_data() {
        QTest::addColumn<int>("keys"); // 0: Shift+End, 1: Shift+Space, 2: Shift+Right (a part)
        QTest::newRow("Shift+End") << 0;
        QTest::newRow("Shift+Space") << 1;
        QTest::newRow("Shift+Right, a part of the row") << 2;
    }
    void aRowChosenFromTheKeyboardIsDeleted() {
        QFETCH(int, keys);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 10);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QTest::keyClick(e.window(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(e.view->currentIndex().row(), 3);
        const QString day = e.model->value(3, QStringLiteral("Data")).toString();
        if (keys == 0)
            QTest::keyClick(e.window(), Qt::Key_End, Qt::ShiftModifier);
        else if (keys == 1)
            QTest::keyClick(e.window(), Qt::Key_Space, Qt::ShiftModifier);
        else
            QTest::keyClick(e.window(), Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(!e.view->indexWidget(e.view->currentIndex())); // nothing typed
        QTest::keyClick(e.window(), Qt::Key_Delete);
        QCOMPARE(quoteCount(9), keys == 2 ? 10 : 9);
        QCOMPARE(quote(9, day.toLatin1().constData()).isEmpty(), keys != 2);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy changes the editor's days while another window is in front (another of the program's
    // windows, or another child of the frame), a row selected or a cell current in the editor; a click on
    // a row header or on a close of the editor, behind, brings it forward. The days read at that
    // activation keep the top day shown where it was drawn, room kept below the last row where the list
    // got shorter, and the click acts on the day drawn where it was pressed, at its place now: Canc
    // deletes that day, a value typed is stored as its close. That day gone, the click picks nothing:
    // no cell is current, no row selected, nothing typed is stored and Canc deletes nothing; a second
    // click takes the day drawn now. The screen holds a fresh drawing of the grid.
    void aClickThatBringsTheEditorForwardTakesWhatWasDrawn_data() {
        QTest::addColumn<int>("at");     // 0: the end, 1: the end with room kept below the rows, 2: the middle
        QTest::addColumn<int>("change"); // 0: a day shown above the click deleted, 1: a day above the rows
                                         // deleted, 2: one added there, 3: the day clicked deleted
        QTest::addColumn<bool>("inFrame"); // the card in front in the frame, else another window
        QTest::newRow("end, a day shown deleted") << 0 << 0 << false;
        QTest::newRow("end, a day above deleted") << 0 << 1 << false;
        QTest::newRow("end, a day added above") << 0 << 2 << false;
        QTest::newRow("end, the day clicked deleted") << 0 << 3 << false;
        QTest::newRow("room kept, a day shown deleted") << 1 << 0 << false;
        QTest::newRow("room kept, a day above deleted") << 1 << 1 << false;
        QTest::newRow("card in front, a day shown deleted") << 0 << 0 << true;
    }
    void aClickThatBringsTheEditorForwardTakesWhatWasDrawn() {
        QFETCH(int, at);
        QFETCH(int, change);
        QFETCH(bool, inFrame);
        clickAfterAnotherCopysChange(at, change, inFrame, false, false);
    }

    // The same with a close clicked, and a value typed at once.
    void aClickThatBringsTheEditorForwardTypesOnTheDayDrawn_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("inFrame");
        QTest::newRow("a day shown deleted") << 0 << false;
        QTest::newRow("the day clicked deleted") << 3 << false;
        QTest::newRow("card in front, the day clicked deleted") << 3 << true;
    }
    void aClickThatBringsTheEditorForwardTypesOnTheDayDrawn() {
        QFETCH(int, change);
        QFETCH(bool, inFrame);
        clickAfterAnotherCopysChange(2, change, inFrame, true, false);
    }

    // A double or triple click that brings the editor forward is one gesture with its first press: every
    // press opens, or selects, the day drawn where the first one was pressed, at its place now, and the
    // value typed goes to that day; that day gone, no cell opens and no row is selected, and neither the
    // value typed nor Canc changes a day.
    void aDoubleClickThatBringsTheEditorForwardOpensTheDayDrawn_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("onCell");
        QTest::addColumn<int>("clicks");
        QTest::newRow("a day shown deleted, a close") << 0 << true << 2;
        QTest::newRow("the day clicked deleted, a close") << 3 << true << 2;
        QTest::newRow("the day clicked deleted, a row header") << 3 << false << 2;
        QTest::newRow("a day shown deleted, a triple click on a close") << 0 << true << 3;
    }
    void aDoubleClickThatBringsTheEditorForwardOpensTheDayDrawn() {
        QFETCH(int, change);
        QFETCH(bool, onCell);
        QFETCH(int, clicks);
        clickAfterAnotherCopysChange(2, change, false, onCell, false, clicks);
    }

    // Another copy's close of 1234567 widens its column as the editor reads it at the activation: the
    // click 10 pixels inside the high drawn before acts on that high, at its place now, once or twice.
    // At the end of the days, the horizontal scroll bar that comes with the wider close moves every row
    // up: each press of a double or triple click goes to the high it picked, where it is drawn then.
    void aClickThatBringsTheEditorForwardTypesInTheFieldDrawn_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("clicks");
        QTest::newRow("a click") << 2 << 1;
        QTest::newRow("a double click") << 2 << 2;
        QTest::newRow("at the end, a double click") << 0 << 2;
        QTest::newRow("at the end, a triple click") << 0 << 3;
    }
    void aClickThatBringsTheEditorForwardTypesInTheFieldDrawn() {
        QFETCH(int, at);
        QFETCH(int, clicks);
        clickAfterAnotherCopysChange(at, 4, false, true, false, clicks);
    }

    // A close typed and left open, another program in front; another copy deletes that day, and a click
    // on the close of a day above, drawn where it was, comes with the editor's activation. The reading tells the
    // value typed gone once the click is handled: the close clicked is current as the message shows, and
    // the value typed once it is closed is stored on that day.
    // The day clicked deleted too: the click picks nothing, and the box closed gives the grid back so,
    // nothing current, so that the value typed then changes no day and starts none.
    void aMessageOfTheActivationWaitsForItsClick_data() {
        QTest::addColumn<bool>("clickedGone");
        QTest::newRow("the day clicked stored") << false;
        QTest::newRow("the day clicked deleted too") << true;
    }
    void aMessageOfTheActivationWaitsForItsClick() {
        QFETCH(bool, clickedGone);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 60);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QTableView* view = e.view;
        QWidget* top = &e.frame.main.frame;
        QTest::keyClick(e.window(), Qt::Key_PageUp);
        const int close = e.model->columnOf(QStringLiteral("Chiusura"));
        const auto closeOfShown = [&](int shown) {
            const int row = view->rowAt(0) + shown;
            return view->viewport()->mapTo(top, QPoint(view->columnViewportPosition(close) + view->columnWidth(close) / 2,
                                                       view->rowViewportPosition(row) + view->rowHeight(row) / 2));
        };
        const auto dayOfShown = [&](int shown) { return e.model->value(view->rowAt(0) + shown, QStringLiteral("Data")).toString(); };
        const QString typedDay = dayOfShown(5), clickedDay = dayOfShown(2);
        QVERIFY(ClickThroughWindowSystem(top, closeOfShown(5)));
        TypeInWindow(e.window(), u"4,2");
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        // Another program's window in front: no window of this one is active, and the cell stays open.
        QWindow other;
        other.setGeometry(top->frameGeometry().right() - 100, top->y() + 40, 200, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), 30000);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '%1'").arg(typedDay)));
        if (clickedGone)
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '%1'").arg(clickedDay)));
        f.home.dialogs().showProgramDialogs();
        QString currentAtMessage;
        WhenModalShows(
            [&](QWidget* box) {
                const QModelIndex at = view->currentIndex();
                currentAtMessage = at.isValid() ? e.model->value(at.row(), QStringLiteral("Data")).toString() +
                                                      QLatin1Char('/') + QString::number(at.column())
                                                : QStringLiteral("none");
                QVERIFY(QTest::qWaitForWindowExposed(box, 30000));
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            },
            30000);
        // Brought forward by the click: the click that comes with the activation, however busy the machine
        // (a click given apart, once the rows read had been seen, would find the message shown first).
        QVERIFY(ClickThroughWindowSystem(top, closeOfShown(2)));
        QTRY_COMPARE_WITH_TIMEOUT(f.home.dialogs().shown.size(), 1, 30000);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: la quotazione del %1 non è più nell'archivio: il valore digitato non è stato memorizzato.")
                     .arg(QDate::fromString(typedDay, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))));
        QCOMPARE(currentAtMessage, clickedGone ? QStringLiteral("none") : clickedDay + QLatin1Char('/') + QString::number(close));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == e.window(), 30000);
        QTRY_VERIFY(view->hasFocus());
        if (clickedGone) {
            QVERIFY(!view->currentIndex().isValid());
            const QStringList stored = storedQuotes(9);
            TypeInWindow(e.window(), u"1,58");
            QTest::keyClick(e.window(), Qt::Key_Return);
            QTest::keyClick(e.window(), Qt::Key_Down);
            QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            QCOMPARE(storedQuotes(9), stored);
            QCOMPARE(e.model->pendingNewRow(), -1);
        } else {
            QCOMPARE(view->currentIndex(), e.model->index(rowOfDay(e.model, clickedDay), close));
            TypeInWindow(e.window(), u"4,21");
            QTest::keyClick(e.window(), Qt::Key_Return);
            QTest::keyClick(e.window(), Qt::Key_Down);
            QVERIFY(qAbs(quote(9, clickedDay.toLatin1().constData()).value(3).toDouble() - 4.21) < 1e-5);
        }
        QCOMPARE(quoteCount(9), clickedGone ? 58 : 59);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
    }

    // The same change, the editor brought forward without a click (the keys, a task bar; made the active
    // child window in the frame): a click given once its new days have been on the screen for a moment
    // acts on the day drawn there now, as any click does.
    void aClickAfterTheEditorCameForwardByTheKeysTakesWhatIsDrawn_data() {
        QTest::addColumn<bool>("inFrame");
        QTest::addColumn<bool>("onCell");
        QTest::newRow("another window in front, a row header") << false << false;
        QTest::newRow("another window in front, a close typed") << false << true;
        QTest::newRow("card in front, a close typed") << true << true;
    }
    void aClickAfterTheEditorCameForwardByTheKeysTakesWhatIsDrawn() {
        QFETCH(bool, inFrame);
        QFETCH(bool, onCell);
        clickAfterAnotherCopysChange(2, 0, inFrame, onCell, true);
    }

    // Deleting from the keyboard, row after row: Shift+Space selects the row with the cursor in its column,
    // and Shift+Space, Canc at one place deletes the days that stood there one after another, the view
    // staying. Right after a delete Down moves to the day that followed, a value typed there is its own,
    // and Up to the day before the gap; a key typed starts a new day: the day that followed the deleted
    // one is untouched.
    void daysDeletedFromTheKeyboardOneAfterAnother() {
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 60);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QWindow* window = e.window();
        QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(window, Qt::Key_Down);
        const int column = e.model->columnOf(QStringLiteral("Chiusura"));
        QVERIFY(column > 1);
        while (e.view->currentIndex().column() < column)
            QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(e.view->currentIndex(), e.model->index(5, column));
        const int value = e.view->verticalScrollBar()->value();
        const auto dayOf = [&](int row) { return e.model->value(row, QStringLiteral("Data")).toString(); };
        const auto deleteRowAtPlace = [&] {
            const QString day = dayOf(5);
            QTest::keyClick(window, Qt::Key_Space, Qt::ShiftModifier);
            if (e.view->currentIndex() != e.model->index(5, column) || e.view->indexWidget(e.view->currentIndex()))
                return false;
            QTest::keyClick(window, Qt::Key_Delete);
            return quote(9, day.toLatin1().constData()).isEmpty() && e.view->verticalScrollBar()->value() == value;
        };
        for (int round = 0; round < 3; ++round)
            QVERIFY2(deleteRowAtPlace(), qPrintable(QString::number(round)));
        QCOMPARE(quoteCount(9), 57);
        // Down from the gap: the day that followed, now at the place, which takes the value typed; Up: the
        // day before the gap.
        const QString followed = dayOf(5), below = dayOf(6);
        const QVariantList belowStored = quote(9, below.toLatin1().constData());
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(e.view->currentIndex(), e.model->index(5, column));
        TypeInWindow(window, u"7,5");
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(quote(9, followed.toLatin1().constData()).value(3).toDouble(), 7.5);
        QCOMPARE(quote(9, below.toLatin1().constData()).mid(0, 5), belowStored.mid(0, 5)); // its change follows
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(deleteRowAtPlace());
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(e.view->currentIndex(), e.model->index(4, column));
        // A key typed right after a delete starts a new day; the day that followed is as stored.
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(deleteRowAtPlace());
        const QString after = dayOf(5);
        const QVariantList stored = quote(9, after.toLatin1().constData());
        TypeInWindow(window, u"7");
        QCOMPARE(e.view->currentIndex().row(), e.model->newRecordRow());
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(quote(9, after.toLatin1().constData()), stored);
        QCOMPARE(dayOf(5), after);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // At the end of the days (Ctrl+End, Up to the last day, the cursor in the close's column) Shift+Space,
    // Canc deletes the days from the end one after another, never the row marked "*"; Up right after a
    // delete moves to the day now last, in that column, and Down to the row marked "*".
    void daysDeletedFromTheKeyboardAtTheEnd() {
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 60);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QWindow* window = e.window();
        const int close = e.model->columnOf(QStringLiteral("Chiusura"));
        QVERIFY(close > 1);
        QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Up);
        while (e.view->currentIndex().column() > close)
            QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(e.view->currentIndex(), e.model->index(59, close));
        QCOMPARE(RowsDeletedFromTheKeyboard(e.view, [] { return qint64(quoteCount(9)); }, true), QString());
        QCOMPARE(quoteCount(9), 56);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A view at the end keeps its row marked "*" whole at the bottom as the window's size changes, with
    // room kept below the rows (a day started and given up with Escape) or not: the windows cascaded,
    // the editor maximised and restored.
    void theEndStaysInViewAsTheWindowChanges() {
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 2000);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        const auto markedRowAtBottom = [&] {
            const int marked = e.model->newRecordRow();
            const int bottom = e.view->rowViewportPosition(marked) + e.view->rowHeight(marked);
            return rowInView(e.view, marked) && e.view->viewport()->height() - bottom < e.view->rowHeight(marked);
        };
        QVERIFY(markedRowAtBottom());
        auto* sub = qobject_cast<QMdiSubWindow*>(e.editor->parentWidget());
        // A day started and given up at the end leaves room below the rows.
        const auto dayGivenUp = [&] {
            TypeInWindow(e.window(), u"01/01/2030");
            QTest::keyClick(e.window(), Qt::Key_Tab);
            QTest::keyClick(e.window(), Qt::Key_Escape);
            QTest::keyClick(e.window(), Qt::Key_Escape);
            return e.model->pendingNewRow() < 0;
        };
        sub->showMaximized();
        QTRY_VERIFY(markedRowAtBottom());
        QVERIFY(dayGivenUp());
        sub->showNormal();
        QTRY_VERIFY(markedRowAtBottom());
        QCOMPARE(ScreenDiffersFromDrawing(e.view), QString());
        QVERIFY(dayGivenUp());
        e.frame.main.area->cascadeSubWindows();
        QTRY_VERIFY(markedRowAtBottom());
        QVERIFY(dayGivenUp());
        sub->resize(sub->size() - QSize(0, 90));
        QTRY_VERIFY(markedRowAtBottom());
        QCOMPARE(ScreenDiffersFromDrawing(e.view), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // What the grid draws is the rows it holds, each where it stands, whichever way the user moves the
    // view after deleting days at one place: at the end of the list (room left below the last row), in
    // the middle and at the top. After every delete and every move (wheel notches up and down, the
    // scroll bar dragged, PageUp and PageDown, Ctrl+End, the window made smaller and larger again) the
    // screen holds what a fresh drawing of the grid shows, a wheel notch moves the rows the way it was
    // turned, and a row header clicked takes the day drawn beside it.
    void theScreenShowsTheRowsAfterDeletesAndScrolls_data() {
        QTest::addColumn<int>("where"); // 0: the third row shown at the end, 1: the top row shown in the middle, 2: the top
        QTest::newRow("at the end") << 0;
        QTest::newRow("in the middle") << 1;
        QTest::newRow("at the top") << 2;
    }
    void theScreenShowsTheRowsAfterDeletesAndScrolls() {
        QFETCH(int, where);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Vuoto"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addDays(9, 2000);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QTableView* view = e.view;
        QVERIFY(rowInView(view, e.model->newRecordRow()));
        if (where == 1) {
            for (int page = 0; page < 40; ++page)
                QTest::keyClick(e.window(), Qt::Key_PageUp);
        } else if (where == 2) {
            QTest::keyClick(e.window(), Qt::Key_Home, Qt::ControlModifier);
        }
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        const QHeaderView* header = view->verticalHeader();
        const QPoint point = header->viewport()->mapTo(
            &e.frame.main.frame, QPoint(header->width() / 2, where == 0 ? header->sectionViewportPosition(view->rowAt(0) + 2) + 5
                                                                        : header->sectionSize(0) / 2 + 1));
        const auto dayAt = [&](const QPoint& at) {
            const int row = view->rowAt(header->viewport()->mapFrom(&e.frame.main.frame, at).y());
            return row < 0 ? QString() : e.model->value(row, QStringLiteral("Data")).toString();
        };
        // The day a click on the header at `at` selects is the day drawn there, and Del deletes it.
        const auto deleteDayDrawnAt = [&](const QPoint& at) {
            const QString day = dayAt(at);
            if (day.isEmpty())
                return false;
            QTest::mouseClick(e.window(), Qt::LeftButton, {}, at);
            QTest::keyClick(e.window(), Qt::Key_Delete);
            return quote(9, day.toLatin1().constData()).isEmpty() && rowOfDay(e.model, day) < 0;
        };
        int count = 2000;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(deleteDayDrawnAt(point));
            QCOMPARE(quoteCount(9), --count);
            QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        }
        QScrollBar* bar = view->verticalScrollBar();
        const auto check = [&](const char* move) {
            const QString differs = ScreenDiffersFromDrawing(view);
            return differs.isEmpty() ? QString() : QLatin1String(move) + QStringLiteral(": ") + differs;
        };
        // Down twice: the rows never come back towards the first ones; up, then down again.
        for (const int notches : {-1, -1, 1, -1}) {
            const int before = bar->value();
            TurnWheel(view, notches);
            QVERIFY2(notches < 0 ? bar->value() >= before : bar->value() < before || before == 0,
                     qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(bar->value())));
            QCOMPARE(check("wheel"), QString());
        }
        TurnWheel(view, 1);
        QCOMPARE(check("wheel up"), QString());
        QVERIFY(deleteDayDrawnAt(point));
        QCOMPARE(check("a delete after the wheel"), QString());
        DragScrollBar(view, -15);
        QCOMPARE(check("the scroll bar dragged up"), QString());
        DragScrollBar(view, 40);
        QCOMPARE(check("the scroll bar dragged down"), QString());
        for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown}) {
            QTest::keyClick(e.window(), key);
            QCOMPARE(check("PageUp or PageDown"), QString());
        }
        QVERIFY(deleteDayDrawnAt(point));
        QCOMPARE(check("a delete after the pages"), QString());
        QTest::keyClick(e.window(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(check("Ctrl+End"), QString());
        QWidget* sub = e.editor->parentWidget();
        const QSize size = sub->size();
        sub->resize(size - QSize(0, 60));
        QCOMPARE(check("the window made smaller"), QString());
        sub->resize(size);
        QCOMPARE(check("the window made larger"), QString());
        QVERIFY(deleteDayDrawnAt(point));
        QCOMPARE(check("a delete at the end"), QString());
        QCOMPARE(quoteCount(9), count - 3);
        QVERIFY(untrueChanges().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A day started on the row marked "*" and given up, by Escape on its row or by Del with its row
    // selected, leaves the cursor on the "Data:" cell of the row marked "*": a whole day typed at once
    // is stored, its date in "Data:". Three times over.
    void aStartedDayGivenUpLeavesTheCursorOnTheNewDay_data() {
        QTest::addColumn<bool>("escape"); // else Del
        QTest::newRow("Escape, Escape") << true;
        QTest::newRow("its row header, Del") << false;
    }
    void aStartedDayGivenUpLeavesTheCursorOnTheNewDay() {
        QFETCH(bool, escape);
        ArchiveFixture f;
        addThreeDays();
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QCOMPARE(e.view->currentIndex(), e.model->index(e.model->newRecordRow(), 1));
        for (int round = 0; round < 3; ++round) {
            const int started = e.model->newRecordRow();
            TypeInWindow(e.window(), u"02/12/2026");
            QTest::keyClick(e.window(), Qt::Key_Tab);
            QCOMPARE(e.model->pendingNewRow(), started);
            QCOMPARE(e.view->currentIndex().row(), started);
            if (escape) {
                QTest::keyClick(e.window(), Qt::Key_Escape);
                QTest::keyClick(e.window(), Qt::Key_Escape);
            } else {
                ClickRowHeader(e.view, started);
                QTest::keyClick(e.window(), Qt::Key_Delete);
            }
            QCOMPARE(e.model->pendingNewRow(), -1);
            QCOMPARE(e.view->currentIndex(), e.model->index(e.model->newRecordRow(), 1));
            const QString day = QStringLiteral("%1/12/2026").arg(3 + round, 2, 10, QLatin1Char('0'));
            for (const QString& typed : {day, QStringLiteral("50"), QStringLiteral("49"), QStringLiteral("48"),
                                         QStringLiteral("51")}) {
                TypeInWindow(e.window(), typed);
                QTest::keyClick(e.window(), Qt::Key_Tab);
            }
            TypeInWindow(e.window(), u"9");
            QTest::keyClick(e.window(), Qt::Key_Down);
            QCOMPARE(storedQuotes(9).size(), 4 + round);
            QCOMPARE(storedQuotes(9).last().left(12), QStringLiteral("%1 50.000").arg(day.left(5)));
        }
        QVERIFY(quote(9, "2026-12-02").isEmpty());
        QVERIFY(untrueChanges().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A click on the editor's own title bar while a cell is being typed leaves the cell open with its
    // text and gives it the focus back: the keys typed next complete it, a close as a new day's date.
    void aCellKeepsItsTextWhenItsTitleBarIsClicked() {
        ArchiveFixture f;
        addThreeDays();
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        const auto cellFocused = [&] {
            const QWidget* editor = e.view->indexWidget(e.view->currentIndex());
            return editor && editor->hasFocus();
        };
        e.clickCell(QStringLiteral("2000-01-11"), 3);
        TypeInWindow(e.window(), u"14");
        for (const QStringView more : {u",8", u"5"}) {
            QVERIFY(e.clickTitleBar(e.editor));
            QTRY_VERIFY(cellFocused());
            TypeInWindow(e.window(), more);
        }
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(quote(9, "2000-01-11").value(3).toDouble(), double(14.85f));
        // A new day's date, half typed, its title bar clicked three times.
        const int marked = e.model->newRecordRow();
        ClickCell(e.view, e.model->index(marked, 1));
        TypeInWindow(e.window(), u"13/01/20");
        for (int click = 0; click < 3; ++click) {
            QVERIFY(e.clickTitleBar(e.editor));
            QTRY_VERIFY(cellFocused());
        }
        TypeInWindow(e.window(), u"00");
        QTest::keyClick(e.window(), Qt::Key_Tab);
        QCOMPARE(e.model->pendingNewRow(), marked);
        QCOMPARE(e.model->data(e.model->index(marked, 1)).toString(), QStringLiteral("13/01/2000"));
        QVERIFY(untrueChanges().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The rows change under the cursor without the user moving it: the day it stood on deleted here
    // (its row header clicked, Del), or deleted by another copy and met at the editor's look. The
    // cursor goes to the "Data:" cell of the row marked "*", so a day typed at once is a new day and
    // no stored day, before or after the one gone, takes a value typed.
    void aRowGoneLeavesTheCursorOnTheNewDay_data() {
        QTest::addColumn<bool>("here"); // else another copy, at the look
        QTest::addColumn<int>("column"); // where the cursor stood on 11/01
        QTest::newRow("deleted here") << true << 1;
        QTest::newRow("another copy's, the cursor on Volume:") << false << 8;
        QTest::newRow("another copy's, the cursor on Val./Close:") << false << 3;
    }
    void aRowGoneLeavesTheCursorOnTheNewDay() {
        QFETCH(bool, here);
        QFETCH(int, column);
        ArchiveFixture f;
        addThreeDays();
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        const int row = rowOfDay(e.model, QStringLiteral("2000-01-11"));
        if (here) {
            QHeaderView* header = e.view->verticalHeader();
            const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
            QTest::mouseClick(e.window(), Qt::LeftButton, {}, header->viewport()->mapTo(&e.frame.main.frame, at));
            QTest::keyClick(e.window(), Qt::Key_Delete);
        } else {
            e.clickCell(QStringLiteral("2000-01-11"), column);
            QCOMPARE(e.view->currentIndex(), e.model->index(row, column));
            QVERIFY(e.clickTitleBar(e.card));
            QVERIFY(anotherCopyRuns({QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '2000-01-11'"),
                                     QStringLiteral("UPDATE Valori SET Differenza = 300 WHERE RNTitolo = 9 AND Data = '2000-01-12'")}));
            QVERIFY(e.clickTitleBar(e.editor));
        }
        QTRY_COMPARE(e.shown(), storedQuotes(9));
        const QStringList before = storedQuotes(9);
        QCOMPARE(before.size(), 2);
        QCOMPARE(e.view->currentIndex(), e.model->index(e.model->newRecordRow(), 1));
        for (const QStringView typed : {u"20/01/2000", u"5", u"5", u"5", u"5"}) {
            TypeInWindow(e.window(), typed);
            QTest::keyClick(e.window(), Qt::Key_Tab);
        }
        TypeInWindow(e.window(), u"77");
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(storedQuotes(9), before + QStringList{QStringLiteral("20/01 5.000 -87.500")});
        QCOMPARE(rows(QStringLiteral("SELECT Data FROM Valori WHERE Volume = 77")),
                 QList<QVariantList>{{QStringLiteral("2000-01-20")}});
        QVERIFY(untrueChanges().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the newest day of the editor's security and stores the next day in the number
    // it had, or corrects a close in place with the changes it moves. At the editor's look its grid shows
    // what the file holds, the user still on the row marked "*". A day the file no longer holds, deleted
    // in the editor kept in front all along, is told gone, and the grid shows the file's days.
    void theEditorShowsTheFilesQuotes_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("look"); // else the 12/01 shown deleted (its row header clicked, Del)
        const QStringList swapped = {
            QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '2000-01-12'"),
            QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "VALUES (9, '2000-01-13', 1, 1, 1, 50, 1, 150)")};
        QTest::newRow("a day stored in the number of one deleted") << swapped << true;
        QTest::newRow("a close corrected in place")
            << QStringList{QStringLiteral("UPDATE Valori SET Chiusura = 30, Differenza = 200 WHERE RNTitolo = 9 AND Data = '2000-01-11'"),
                           QStringLiteral("UPDATE Valori SET Differenza = 40.0 / 30 * 100 - 100 WHERE RNTitolo = 9 AND Data = '2000-01-12'")}
            << true;
        QTest::newRow("the day deleted, deleted again") << swapped << false;
    }
    void theEditorShowsTheFilesQuotes() {
        QFETCH(QStringList, statements);
        QFETCH(bool, look);
        ArchiveFixture f;
        addThreeDays();
        const QVariant number = rows(QStringLiteral("SELECT ID FROM Valori WHERE Data = '2000-01-12'")).value(0).value(0);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        QCOMPARE(e.shown(), storedQuotes(9));
        if (look)
            QVERIFY(e.clickTitleBar(e.card));
        QVERIFY(anotherCopyRuns(statements));
        QVERIFY(storedQuotes(9) != e.shown());
        if (statements.last().startsWith(QLatin1String("INSERT")))
            QCOMPARE(rows(QStringLiteral("SELECT ID FROM Valori WHERE Data = '2000-01-13'")).value(0).value(0), number);
        if (look) {
            QVERIFY(e.clickTitleBar(e.editor));
            QTRY_COMPARE(e.shown(), storedQuotes(9));
            QCOMPARE(e.view->currentIndex(), e.model->index(e.model->newRecordRow(), 1));
        } else {
            const int row = rowOfDay(e.model, QStringLiteral("2000-01-12"));
            QHeaderView* header = e.view->verticalHeader();
            const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QTest::mouseClick(e.window(), Qt::LeftButton, {}, header->viewport()->mapTo(&e.frame.main.frame, at));
            QTest::keyClick(e.window(), Qt::Key_Delete);
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral("Errore: la quotazione del 12/01/2000 non è più nell'archivio: nulla è stato "
                                    "eliminato."));
            QTRY_COMPARE(e.shown(), storedQuotes(9));
            QCOMPARE(storedQuotes(9).size(), 3); // another copy's day stays
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The editor's rows mark themselves as read, in the grid's order, with a day of empty fields and a
    // text in a number's column among them. After another copy's quote of another security its look
    // reads them not again; after a close corrected in place it shows the file's close.
    void theEditorsLookReadsAgainOnlyQuotesChanged_data() {
        QTest::addColumn<bool>("sorted"); // by the close, descending, from its header
        QTest::newRow("by day") << false;
        QTest::newRow("by the close") << true;
    }
    void theEditorsLookReadsAgainOnlyQuotesChanged() {
        QFETCH(bool, sorted);
        ArchiveFixture f;
        addThreeDays();
        addSecurity(8, QStringLiteral("Altro"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "VALUES (9, '2000-01-13', NULL, 'è alto', 1, 35, NULL, NULL)"));
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        if (sorted) {
            QHeaderView* header = e.view->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(3) + 5, header->height() / 2);
            QTest::mouseClick(e.window(), Qt::LeftButton, Qt::ShiftModifier, header->viewport()->mapTo(&e.frame.main.frame, at));
            QCOMPARE(e.model->value(0, QStringLiteral("Data")).toString(), QStringLiteral("2000-01-12"));
        }
        QSignalSpy readings(e.model, &DataGridModel::queried);
        QVERIFY(e.clickTitleBar(e.card));
        QVERIFY(anotherCopyRuns({QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (8, '2000-01-10', 5)")}));
        QVERIFY(e.clickTitleBar(e.editor));
        QCoreApplication::processEvents();
        QCOMPARE(readings.count(), 0);

        QVERIFY(e.clickTitleBar(e.card));
        QVERIFY(anotherCopyRuns({QStringLiteral("UPDATE Valori SET Chiusura = 30 WHERE RNTitolo = 9 AND Data = '2000-01-11'")}));
        QVERIFY(e.clickTitleBar(e.editor));
        QTRY_COMPARE(e.model->value(rowOfDay(e.model, QStringLiteral("2000-01-11")), QStringLiteral("Chiusura")).toDouble(), 30.0);
        QCOMPARE(e.model->value(0, QStringLiteral("Data")).toString(), QLatin1String(sorted ? "2000-01-12" : "2000-01-10"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A close typed on 12/01 and not yet left; another copy deletes 12/01 and stores 13/01 in its number,
    // then 14/01, or stores 12/01 again in another number with 10/01 gone. The editor's look keeps the
    // typed row as typed, on its own day, the user on it, with the file's days read again; left, the row
    // is told gone and nothing is written over another day.
    void aValueTypedOnADayAnotherCopyDeletedIsNotStored_data() {
        QTest::addColumn<QStringList>("statements");
        const auto day = [](const char* date, int close, double change) {
            return QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                                  "VALUES (9, '%1', 1, 1, 1, %2, 1, %3)")
                .arg(QLatin1String(date))
                .arg(close)
                .arg(change);
        };
        const QString deleted = QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '2000-01-12'");
        QTest::newRow("its number given to the next day") << QStringList{deleted, day("2000-01-13", 50, 150), day("2000-01-14", 60, 20)};
        QTest::newRow("the day stored again in another number")
            << QStringList{day("2000-01-13", 50, 150), deleted, day("2000-01-12", 45, 125),
                           QStringLiteral("UPDATE Valori SET Differenza = 50.0 / 45 * 100 - 100 WHERE Data = '2000-01-13'"),
                           QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 9 AND Data = '2000-01-10'"),
                           QStringLiteral("UPDATE Valori SET Differenza = 0 WHERE Data = '2000-01-11'")};
    }
    void aValueTypedOnADayAnotherCopyDeletedIsNotStored() {
        QFETCH(QStringList, statements);
        ArchiveFixture f;
        addThreeDays();
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        e.clickCell(QStringLiteral("2000-01-12"), 3);
        TypeInWindow(e.window(), u"44");
        QTest::keyClick(e.window(), Qt::Key_Return);
        QVERIFY(e.model->hasEdits());
        QVERIFY(e.clickTitleBar(e.card));
        QVERIFY(anotherCopyRuns(statements));
        const QStringList stored = storedQuotes(9);
        QVERIFY(e.clickTitleBar(e.editor));
        QTRY_COMPARE(e.model->rowCount(), stored.size() + 2); // the typed row and the row marked "*"
        QVERIFY(e.view->currentIndex().isValid());
        const int typed = e.view->currentIndex().row();
        QCOMPARE(e.model->value(typed, QStringLiteral("Data")).toString(), QStringLiteral("2000-01-12"));
        QCOMPARE(e.view->currentIndex().column(), 3);
        QCOMPARE(e.model->data(e.model->index(typed, 3)).toString(), QStringLiteral("44.000"));
        for (int row = 0; row < e.model->newRecordRow(); ++row)
            if (row != typed)
                QVERIFY(stored.contains(e.shown().value(row)));

        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(e.window(), Qt::Key_Up);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: la quotazione del 12/01/2000 non è più nell'archivio: il valore digitato non è "
                                "stato memorizzato."));
        QCOMPARE(storedQuotes(9), stored);
        QTRY_COMPARE(e.shown(), stored);
        QVERIFY(untrueChanges().isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy corrects 11/12's close from 39 to 42, and the change after it. The user moves 11/12
    // to 14/12, typing its date alone, with a look of the editor between or the editor in front all
    // along: the change stored with it is worked out from the file's 42, and the grid shows it.
    void aDateChangedAloneTakesTheFilesClose_data() {
        QTest::addColumn<bool>("look");
        QTest::newRow("a look between") << true;
        QTest::newRow("in front all along") << false;
    }
    void aDateChangedAloneTakesTheFilesClose() {
        QFETCH(bool, look);
        ArchiveFixture f;
        addSecurity(9, QStringLiteral("Titolo 1"), QStringLiteral("TITOLO"), QStringLiteral("AAA Nuovi"));
        addQuote(9, "2026-12-10", 38, 0);
        addQuote(9, "2026-12-11", 39, 39.0 / 38 * 100 - 100);
        addQuote(9, "2026-12-15", 45, 45.0 / 39 * 100 - 100);
        EditorBesideCard e(9);
        QVERIFY(e.opened(9));
        if (look)
            QVERIFY(e.clickTitleBar(e.card));
        QVERIFY(anotherCopyRuns(
            {QStringLiteral("UPDATE Valori SET Chiusura = 42, Differenza = 42.0 / 38 * 100 - 100 WHERE RNTitolo = 9 AND Data = '2026-12-11'"),
             QStringLiteral("UPDATE Valori SET Differenza = 45.0 / 42 * 100 - 100 WHERE RNTitolo = 9 AND Data = '2026-12-15'")}));
        if (look) {
            QVERIFY(e.clickTitleBar(e.editor));
            QTRY_COMPARE(e.shown(), storedQuotes(9));
        }
        e.clickCell(QStringLiteral("2026-12-11"), 1);
        TypeInWindow(e.window(), u"14/12/2026");
        QTest::keyClick(e.window(), Qt::Key_Down);
        QCOMPARE(storedQuotes(9), (QStringList{QStringLiteral("10/12 38.000 0.000"), QStringLiteral("14/12 42.000 10.526"),
                                               QStringLiteral("15/12 45.000 7.143")}));
        QVERIFY(untrueChanges().isEmpty());
        QCOMPARE(e.shown(), storedQuotes(9));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The editor on Beta with a day kept as typed; another copy deletes Beta, which the card brought
    // forward meets. The editor asks once, naming itself and Beta, whether to give up what was typed;
    // answered No, the deletion's message names it too, and neither the card's save nor the editor's
    // own look asks again. The kept day given up, the editor moves on.
    void anotherCopysDeletionOfTheEditorsSecurityIsAskedOnce() {
        ArchiveFixture f;
        addSeries();
        EditorAndCard e(f.home, 8, u"10/01/2002");
        QVERIFY(e.ready());
        QCOMPARE(e.editor->fields[0]->text(), QStringLiteral("Beta"));
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 8")));
        f.home.dialogs().expectMessage(QMessageBox::No);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        e.bringForward(e.card);
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        QCOMPARE(f.home.dialogs().shown.size(), 3);
        QCOMPARE(f.home.dialogs().shown[1].text,
                 QStringLiteral("Errore: Mancano i valori di Apertura, Minimo, Massimo e Volume: il nuovo record non è stato "
                                "memorizzato. Ci sono valori non memorizzati: quelli digitati nella riga 3 restano nella griglia.\n\n"
                                "Rileggere l'archivio nella finestra Modifica/Inserimento di tutti i Valori, il cui titolo Beta "
                                "è stato eliminato da un'altra copia del programma, li farebbe perdere. Perdere i valori "
                                "digitati e continuare?"));
        QCOMPARE(f.home.dialogs().shown[2].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano "
                                "uno:\n\n- Modifica/Inserimento di tutti i Valori: il titolo Beta non è più nell'archivio: "
                                "la finestra lo mostra ancora, con i valori digitati non memorizzati."));

        e.card->txtFields[3]->setFocus();
        QTRY_VERIFY(e.card->txtFields[3]->hasFocus());
        TypeInWindow(e.window(), u"nota");
        e.click(e.card->cmdUpdate);
        e.bringForward(e.editor);
        QTest::qWait(50); // whatever would still be asked
        QCOMPARE(f.home.dialogs().shown.size(), 3);
        QCOMPARE(e.editor->fields[0]->text(), QStringLiteral("Beta"));

        f.home.dialogs().expectMessage(QMessageBox::Ok);
        e.view->setCurrentIndex(e.model->index(e.kept, 1));
        QTest::keyClick(e.window(), Qt::Key_Escape);
        QTRY_COMPARE(e.editor->fields[0]->text(), QStringLiteral("Alfa"));
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        VERIFY_DIALOGS_DONE(f.home);
    }

    void adjust_data() {
        QTest::addColumn<int>("option"); // 1 euro, 2 divide, 3 multiply
        QTest::addColumn<QString>("value");
        QTest::addColumn<float>("euro");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("warning"); // empty when the prices change
        QTest::addColumn<QList<double>>("factors"); // for the three days of security 4
        const QString dates = QStringLiteral("Date del Periodo di Trasformazione non corrette !!!    Reiserire ...");
        const QString zero = QStringLiteral("Parametro di Trasformazione nullo !!!    Immettere un Valore Diverso ...");
        QTest::newRow("multiply by 2") << 3 << "2" << 0.0f << "02/01/2002" << "07/01/2002" << "" << QList<double>{2, 2, 2};
        QTest::newRow("divide by 2, one day") << 2 << " 2.0 " << 0.0f << "04/01/2002" << "04/01/2002" << ""
                                              << QList<double>{1, 0.5, 1};
        QTest::newRow("euro") << 1 << "" << 1936.27f << "02/01/2002" << "04/01/2002" << ""
                              << QList<double>{1 / 1936.27, 1 / 1936.27, 1};
        QTest::newRow("euro at 0") << 1 << "2" << 0.0f << "02/01/2002" << "07/01/2002" << zero << QList<double>{1, 1, 1};
        QTest::newRow("no value") << 3 << "" << 0.0f << "02/01/2002" << "07/01/2002" << zero << QList<double>{1, 1, 1};
        QTest::newRow("decimal comma") << 3 << "1,5" << 0.0f << "02/01/2002" << "07/01/2002" << ""
                                       << QList<double>{1.5, 1.5, 1.5};
        QTest::newRow("a word") << 2 << "dieci" << 0.0f << "02/01/2002" << "07/01/2002"
                                << "\"dieci\" non è un numero !!!   Digitare il Valore della Trasformazione, ad "
                                   "esempio 2 oppure 0,5."
                                << QList<double>{1, 1, 1};
        QTest::newRow("first after last") << 3 << "2" << 0.0f << "07/01/2002" << "02/01/2002" << ""
                                          << QList<double>{1, 1, 1};
        QTest::newRow("31/02/2002") << 3 << "2" << 0.0f << "31/02/2002" << "07/01/2002" << dates
                                    << QList<double>{1, 1, 1};
        // A value single precision cannot hold, typed or as a price would become, changes nothing.
        QTest::newRow("divide by 1e39") << 2 << "1e39" << 0.0f << "02/01/2002" << "07/01/2002"
                                        << NotHeldInSingleText(QStringLiteral("Valore"), 1e39)
                                        << QList<double>{1, 1, 1};
        QTest::newRow("multiply by 1e-50") << 3 << "1e-50" << 0.0f << "02/01/2002" << "07/01/2002"
                                           << NotHeldInSingleText(QStringLiteral("Valore"), 1e-50)
                                           << QList<double>{1, 1, 1};
        // The factor and the prices it gives are held, though its inverse is beyond single precision.
        QTest::newRow("multiply by 1e-39") << 3 << "1e-39" << 0.0f << "02/01/2002" << "07/01/2002" << ""
                                           << QList<double>{1e-39, 1e-39, 1e-39};
        QTest::newRow("divide beyond the range")
            << 2 << "2e-38" << 0.0f << "02/01/2002" << "07/01/2002"
            << QStringLiteral("Errore: ") + NotHeldInSingleText(QStringLiteral("Apertura"), 11 / double(2e-38f))
            << QList<double>{1, 1, 1};
    }

    void adjust() {
        QFETCH(int, option);
        QFETCH(QString, value);
        QFETCH(float, euro);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, warning);
        QFETCH(QList<double>, factors);
        ArchiveFixture f;
        addSeries();
        MManager::EuroRate = euro;
        MManager::CurrentSecurityRN = 4;
        MManager::ChosenSecurityText = QStringLiteral("Indici    Alfa    (INDICE)");
        const QList<QVariantList> other = rows(QStringLiteral("SELECT * FROM Valori WHERE RNTitolo = 8"));
        f_trasf w;
        QCOMPARE(w.lab1->text(), MManager::ChosenSecurityText);
        QCOMPARE(w.t_datai->text(), QStringLiteral("02/01/2002"));
        QCOMPARE(w.t_dataf->text(), QStringLiteral("07/01/2002"));
        QVERIFY(w.option3->isChecked());
        (option == 1 ? w.option1 : option == 2 ? w.option2 : w.option3)->setChecked(true);
        QCOMPARE(w.k_valore->isEnabled(), option != 1);
        w.k_valore->setText(value);
        w.t_datai->setText(first);
        w.t_dataf->setText(last);
        if (!warning.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.show();
        w.salva->click();
        QVERIFY(!w.isVisible());
        if (!warning.isEmpty())
            QCOMPARE(f.home.dialogs().shown.last().text, warning);
        const char* days[] = {"2002-01-02", "2002-01-04", "2002-01-07"};
        const double closes[] = {10, 10, 12};
        for (int i = 0; i < 3; ++i) {
            const QVariantList q = quote(4, days[i]);
            const double prices[] = {closes[i] + 1, closes[i] - 1, closes[i] + 2, closes[i]};
            for (int p = 0; p < 4; ++p)
                QVERIFY2(std::abs(q[p].toDouble() - prices[p] * factors[i]) <= 1e-5 * prices[p] * factors[i],
                         qPrintable(QStringLiteral("%1 %2").arg(days[i]).arg(q[p].toDouble())));
            QCOMPARE(q[4].toDouble(), 1000.0);
            QCOMPARE(q[5].toDouble(), 7.0);
        }
        QCOMPARE(rows(QStringLiteral("SELECT * FROM Valori WHERE RNTitolo = 8")), other);
    }

    // An open editor shows the prices a command left: after a range adjustment of its security, or
    // an import that may have written any security's quotes; another security's change is not its.
    void openEditorReadsChangedQuotes() {
        ArchiveFixture f;
        addSeries();
        f_grid editor;
        DataGridModel* m = editor.grid->model();
        const auto closeOn = [m](const char* day) {
            return m->data(m->index(rowOfDay(m, QLatin1String(day)), 3)).toString();
        };
        QCOMPARE(closeOn("2002-01-07"), QStringLiteral("12.000"));
        editor.grid->grdDataGrid->setCurrentIndex(m->index(1, 3));

        MManager::CurrentSecurityRN = 4;
        f_trasf adjustment;
        adjustment.k_valore->setText(QStringLiteral("2"));
        adjustment.show();
        adjustment.salva->click();
        QTRY_COMPARE(closeOn("2002-01-07"), QStringLiteral("24.000"));
        QCOMPARE(closeOn("2002-01-02"), QStringLiteral("20.000"));
        QCOMPARE(editor.grid->currentRow(), 1); // the place in the grid stays

        sql(QStringLiteral("UPDATE Valori SET Chiusura = 30 WHERE RNTitolo = 4 AND Data = '2002-01-07'"));
        AnnounceQuotesChanged(8);
        QTest::qWait(20);
        QCOMPARE(closeOn("2002-01-07"), QStringLiteral("24.000"));
        AnnounceQuotesChanged();
        QTRY_COMPARE(closeOn("2002-01-07"), QStringLiteral("30.000"));
    }

    // Another copy holds the file as Ok is clicked: while the adjustment waits for it, a second
    // click on Ok is refused, so the prices are multiplied once, not twice.
    void aSecondOkDuringALockWaitIsRefused() {
        ArchiveFixture f;
        addSeries();
        MManager::CurrentSecurityRN = 4;
        f_trasf w;
        w.k_valore->setText(QStringLiteral("2"));
        w.setWindowModality(Qt::ApplicationModal); // as the program shows it
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWindow* window = w.windowHandle();
        const QPoint ok = w.salva->mapTo(&w, w.salva->rect().center());
        LockHolder other(MManager::DataDatabasePath, 1500);
        QVERIFY(other.tookTheLock());
        // Timers wait during the lock wait; an event posted from another thread does not.
        std::thread again([&w, window, ok] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            QMetaObject::invokeMethod(&w, [window, ok] { QTest::mouseClick(window, Qt::LeftButton, {}, ok); },
                                      Qt::QueuedConnection);
        });
        QTest::mouseClick(window, Qt::LeftButton, {}, ok);
        again.join();
        QCoreApplication::processEvents();
        QCOMPARE(quote(4, "2002-01-07")[3].toDouble(), 24.0);
        QCOMPARE(quote(4, "2002-01-02")[3].toDouble(), 20.0);
    }

    // Another copy holds the file: the adjustment does not open on today's dates as if the security had no
    // quotes; held for writing as Ok is clicked, the window stays with the dates and the value typed,
    // nothing changed, and the message names the adjustment not made. Once the copy is done, Ok makes it.
    void aRefusedAdjustmentKeepsWhatWasTyped() {
        ArchiveFixture f;
        addSeries();
        MManager::CurrentSecurityRN = 4;
        MManager::ChosenSecurityText = QStringLiteral("Indici    Alfa    (INDICE)");
        QCOMPARE(OpenWhileFileHeld(f.home, QStringLiteral("f_trasf")), int(QDialog::Rejected));
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("le quotazioni di Indici Alfa (INDICE)")));

        f_trasf w;
        w.setWindowModality(Qt::ApplicationModal); // as the program shows it
        QVERIFY(ShowActive(w));
        QWindow* window = w.windowHandle();
        ClickThrough(w.t_datai);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"04/01/2002");
        ClickThrough(w.k_valore);
        TypeInWindow(window, u"2");
        const QList<QVariantList> before = rows(QStringLiteral("SELECT * FROM Valori ORDER BY ID"));
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            ClickThrough(w.salva);
            QVERIFY(w.isVisible());
            QCOMPARE(rows(QStringLiteral("SELECT * FROM Valori ORDER BY ID")), before);
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") +
                     StoreRefusedText(QStringLiteral("la trasformazione delle quotazioni di Indici Alfa (INDICE) dal "
                                                     "04/01/2002 al 07/01/2002"),
                                      QString(), true));
        QCOMPARE(w.t_datai->text(), QStringLiteral("04/01/2002"));
        QCOMPARE(w.t_dataf->text(), QStringLiteral("07/01/2002"));
        QCOMPARE(w.k_valore->text(), QStringLiteral("2"));
        ClickThrough(w.salva);
        QVERIFY(!w.isVisible());
        QCOMPARE(quote(4, "2002-01-02")[3].toDouble(), 10.0);
        QCOMPARE(quote(4, "2002-01-04")[3].toDouble(), 20.0);
        QCOMPARE(quote(4, "2002-01-07")[3].toDouble(), 24.0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void adjustWithoutQuotes() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Alfa"), QStringLiteral("INDICE"), QVariant());
        MManager::CurrentSecurityRN = 4;
        f_trasf w;
        const QString today = f.home.clock().today().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(w.t_datai->text(), today);
        QCOMPARE(w.t_dataf->text(), today);
        w.option1->setChecked(true);
        w.option3->setChecked(true);
        QVERIFY(w.k_valore->isEnabled());
    }
};

QTEST_MAIN(TestQuotes)
#include "tst_quotes.moc"
