// The data grid over a join: record filters, sorting, cancelling, and writing edits back to the
// table each column comes from.

#include "archive/datagridview.h"
#include "archive/f_filtri.h"
#include "archive/f_gridtit.h"
#include "archivefixture.h"
#include "core/cascades.h"
#include "core/quotechanges.h"
#include "support/gridcheck.h"
#include "support/gridinput.h"
#include "support/othercopy.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QWindow>

namespace {
// Five securities, one quote each; names and dates chosen so the filters below tell them apart.
void addRows() {
    addSecurity(1, QStringLiteral("Alfa"), QStringLiteral("INDICE"), QVariant());
    addSecurity(50, QStringLiteral("Beta 50%"), QStringLiteral("TITOLO"), QVariant());
    addSecurity(150, QStringLiteral("Gamma"), QStringLiteral("TITOLO"), QVariant());
    addSecurity(200, QStringLiteral("Delta 500"), QStringLiteral("INDICE"), QVariant());
    addSecurity(30, QStringLiteral("D'Amico"), QStringLiteral("TITOLO"), QVariant());
    const QList<QPair<int, QString>> quotes = {
        {1, "2002-01-31"}, {50, "2002-02-01"}, {150, "2002-03-01"}, {200, "2001-01-01"}, {30, "2035-02-01"}};
    for (const auto& [rn, day] : quotes)
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"), {rn, day, rn * 1.5});
}

QList<GridColumn> joinColumns() {
    const auto column = [](const char* field, ColumnKind kind, const char* table, const char* target,
                           const char* key, const char* keyColumn = "") {
        GridColumn c;
        c.field = QLatin1String(field);
        c.kind = kind;
        c.table = QLatin1String(table);
        c.column = QLatin1String(target);
        c.keyField = QLatin1String(key);
        c.keyColumn = QLatin1String(keyColumn);
        return c;
    };
    QList<GridColumn> columns = {
        column("RN", ColumnKind::Number, "", "", ""),
        column("Tipo", ColumnKind::Text, "Titoli", "Tipo", "RN"),
        column("Nome", ColumnKind::Text, "Titoli", "Nome", "RN"),
        column("VRN", ColumnKind::Number, "", "", ""),
        column("Data", ColumnKind::Date, "Valori", "Data", "VRN", "ID"),
        column("Chiusura", ColumnKind::Number, "Valori", "Chiusura", "VRN", "ID"),
    };
    columns[0].locked = columns[3].locked = columns[3].hidden = true;
    columns[5].format = QStringLiteral("0.00");
    return columns;
}

GridQuery joinQuery() {
    return {QStringLiteral("SELECT t.RN AS RN, t.Tipo AS Tipo, t.Nome AS Nome, v.ID AS VRN, "
                           "v.Data AS Data, v.Chiusura AS Chiusura FROM Titoli t "
                           "JOIN Valori v ON v.RNTitolo = t.RN"),
            {}, {}, QStringLiteral("RN")};
}

DataGridModel* joinModel() {
    return new DataGridModel(DataDatabase(), joinQuery(), joinColumns());
}

QList<int> shownRNs(const DataGridModel& m) {
    QList<int> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.value(r, 0).toInt();
    return out;
}

FilterCondition cond(const char* joiner, const char* column, const char* op, const QString& value) {
    return {QLatin1String(joiner), QLatin1String(column), QLatin1String(op), value};
}
} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data() {
        QTest::addColumn<FilterConditions>("conditions");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("errorNumber"); // empty when the filter applies

        // Joined without brackets: And before Or; the date is read day first.
        QTest::newRow("four rows") << FilterConditions{cond("", "Tipo", "=", "INDICE"),
                                                       cond("And", "Nome", " Like ", "A*"),
                                                       cond("Or", "RN", ">=", "100"),
                                                       cond("And", "Data", ">=", "31/01/2002")}
                                   << QList<int>{1, 150} << QString();
        QTest::newRow("empty text value") << FilterConditions{cond("", "Nome", "=", "")} << QList<int>{}
                                          << QString();
        QTest::newRow("empty number value") << FilterConditions{cond("", "RN", ">=", "")} << QList<int>{}
                                            << QStringLiteral("13");
        QTest::newRow("apostrophe") << FilterConditions{cond("", "Nome", "=", "D'Amico")} << QList<int>{30}
                                    << QString();
        QTest::newRow("four-digit year") << FilterConditions{cond("", "Data", ">=", "31/01/2035")}
                                         << QList<int>{30} << QString();
        QTest::newRow("no such date") << FilterConditions{cond("", "Data", "=", "31/02/2035")} << QList<int>{}
                                      << QStringLiteral("13");
        QTest::newRow("typed percent is literal")
            << FilterConditions{cond("", "Nome", " Like ", "*50%")} << QList<int>{50} << QString();
        QTest::newRow("question mark is one character")
            << FilterConditions{cond("", "Nome", " Like ", "Delta 5?0")} << QList<int>{200} << QString();
        QTest::newRow("grouped number") << FilterConditions{cond("", "Chiusura", ">", "1,000.5")} << QList<int>{}
                                        << QString();
        // A number read as it is typed in a cell: the comma decimal, "1,2,3" no number.
        QTest::newRow("decimal comma") << FilterConditions{cond("", "Chiusura", "<", "1,6")} << QList<int>{1}
                                       << QString();
        QTest::newRow("number read two ways") << FilterConditions{cond("", "Chiusura", ">", "1,2,3")}
                                              << QList<int>{} << QStringLiteral("13");
        QTest::newRow("not a column") << FilterConditions{cond("", "Nome; DROP TABLE Titoli", "=", "x")}
                                      << QList<int>{} << QStringLiteral("3265");
    }

    void filters() {
        QFETCH(FilterConditions, conditions);
        QFETCH(QList<int>, expected);
        QFETCH(QString, errorNumber);
        ArchiveFixture f;
        addRows();
        std::unique_ptr<DataGridModel> m(joinModel());
        QVERIFY2(m->select().ok(), qPrintable(m->select().error()));
        const Result r = m->addFilter(conditions);
        if (errorNumber.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error()));
            QCOMPARE(shownRNs(*m), expected);
        } else {
            QVERIFY(!r.ok());
            QVERIFY2(r.error().startsWith(errorNumber + QLatin1Char(' ')), qPrintable(r.error()));
            QCOMPARE(shownRNs(*m).size(), 5); // the rows shown stay
        }
    }

    // A column keeps its stored width unless its caption, or a number it shows, would not fit it;
    // a text (the name) keeps it.
    void columnsFitTheirCaptions() {
        ArchiveFixture f;
        addRows();
        QList<GridColumn> columns = joinColumns();
        columns[1].caption = QStringLiteral("Scattato:");
        columns[1].width = 750 / 15;
        columns[2].width = 3000 / 15;
        columns[5].width = 60 / 15; // Chiusura, captioned shorter than its values
        columns[5].caption = QStringLiteral("C");
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 123456789.5"));
        DataGridView view(new DataGridModel(DataDatabase(), joinQuery(), columns));
        QVERIFY(view.model()->select().ok());
        QHeaderView* header = view.grdDataGrid->horizontalHeader();
        QVERIFY(header->sectionSizeHint(1) > 750 / 15);
        QCOMPARE(view.grdDataGrid->columnWidth(1), header->sectionSizeHint(1));
        QCOMPARE(view.grdDataGrid->columnWidth(2), 3000 / 15);
        QVERIFY(view.grdDataGrid->columnWidth(5) >=
                view.grdDataGrid->fontMetrics().horizontalAdvance(view.model()->data(view.model()->index(0, 5)).toString()));
    }

    // Through the window side: the filter dialog, stacked filters, header sorts, the typed sort,
    // cancelling.
    void filterAndSortFromTheView() {
        ArchiveFixture f;
        addRows();
        DataGridView view(joinModel());
        view.setSortPrompt(QStringLiteral("Colonna:"));
        QVERIFY(view.model()->select().ok());

        const auto fill = [](QList<std::array<QString, 4>> rows, bool accept) {
            WhenModalShows([rows, accept](QWidget* w) {
                auto* d = qobject_cast<f_filtri*>(w);
                QVERIFY(d);
                for (int i = 0; i < rows.size(); ++i) {
                    if (d->tip[i])
                        d->tip[i]->setCurrentText(rows[i][0]);
                    d->lista[i]->setCurrentText(rows[i][1]);
                    d->ope[i]->setCurrentText(rows[i][2]);
                    d->text[i]->setText(rows[i][3]);
                }
                (accept ? d->ok : d->chiudi)->click();
            });
        };
        // The dialog offers the grid's columns.
        fill({{"", "Tipo", "=", "TITOLO"}}, true);
        view.cmdFilter_Click();
        QCOMPARE(MManager::FilterSourceRecordset.size(), 6);
        QCOMPARE(MManager::FilterSourceRecordset[4], (FilterField{QStringLiteral("Data"), ColumnKind::Date}));
        QCOMPARE(shownRNs(*view.model()), (QList<int>{30, 50, 150}));
        // Cancel changes nothing; a second filter stacks on the first.
        fill({{"", "RN", "=", "50"}}, false);
        view.cmdFilter_Click();
        QCOMPARE(shownRNs(*view.model()), (QList<int>{30, 50, 150}));
        fill({{"", "Nome", "<>", "Beta 50%"}, {"Or", "Tipo", "=", "INDICE"}}, true);
        view.cmdFilter_Click();
        QCOMPARE(shownRNs(*view.model()), (QList<int>{30, 150}));

        // Header clicks keep the filter: plain ascending, Shift descending, plain ascending again.
        view.grdDataGrid_HeadClick(2, Qt::NoModifier);
        QCOMPARE(shownRNs(*view.model()), (QList<int>{30, 150}));
        view.grdDataGrid_HeadClick(2, Qt::ShiftModifier);
        QCOMPARE(shownRNs(*view.model()), (QList<int>{150, 30}));
        view.grdDataGrid_HeadClick(2, Qt::NoModifier);
        QCOMPARE(shownRNs(*view.model()), (QList<int>{30, 150}));
        view.grdDataGrid_HeadClick(2, Qt::AltModifier);
        QCOMPARE(shownRNs(*view.model()), (QList<int>{150, 30}));

        // A typed column the grid lacks is reported and the rows stay; Annulla Filtro shows all.
        f.home.dialogs().expectInput(QStringLiteral("Prezzo"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        view.cmdSort_Click();
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:3265 ")));
        QCOMPARE(f.home.dialogs().shown.last().icon, Dialogs::Icon::None); // a plain box
        QCOMPARE(shownRNs(*view.model()), (QList<int>{150, 30}));
        f.home.dialogs().expectInput(QStringLiteral(" chiusura "));
        view.cmdSort_Click();
        QCOMPARE(shownRNs(*view.model()), (QList<int>{30, 150}));
        view.CmdCFilt_Click();
        QCOMPARE(shownRNs(*view.model()), (QList<int>{1, 30, 50, 150, 200}));
        // A refused filter keeps the rows.
        fill({{"", "Data", "=", "ieri"}}, true);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        view.cmdFilter_Click();
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:13 ")));
        QCOMPARE(view.model()->rowCount(), 5);
    }

    void dialogRows() {
        ArchiveFixture f;
        MManager::FilterSourceRecordset = {{QStringLiteral("Nome"), ColumnKind::Text},
                                           {QStringLiteral("RN"), ColumnKind::Number}};
        f_filtri d;
        QCOMPARE(d.lista[0]->count(), 3);
        QCOMPARE(d.lista[0]->currentText(), QStringLiteral(" "));
        QCOMPARE(d.tip[1]->currentText(), QStringLiteral("And"));
        QCOMPARE(d.ope[4]->itemText(6), QStringLiteral(" Like "));
        // A fixed border: the user cannot resize it.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY2(WidgetsInAnotherFamily(d).isEmpty(), qPrintable(WidgetsInAnotherFamily(d).join('\n')));
        // Esc does nothing.
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        // Counting stops at the first row without a field.
        d.lista[0]->setCurrentText(QStringLiteral("Nome"));
        d.text[0]->setText(QStringLiteral(" a b "));
        d.lista[2]->setCurrentText(QStringLiteral("RN"));
        d.ok->click();
        QCOMPARE(MManager::FilterText,
                 FilterConditions{cond("", "Nome", "=", QStringLiteral(" a b "))});
        // No field in row 1: no filter.
        f_filtri blank;
        blank.lista[1]->setCurrentText(QStringLiteral("RN"));
        blank.ok->click();
        QVERIFY(MManager::FilterText.isEmpty());
    }

    // Each edited column reaches its own table; number columns take numbers only.
    void editsReachTheirTables() {
        ArchiveFixture f;
        addRows();
        DataGridView view(joinModel());
        DataGridModel* m = view.model();
        QVERIFY(m->select().ok());
        int hooked = 0;
        m->setAfterEdit([&](int row, int column) {
            QCOMPARE(row, 3);
            hooked += column;
        });
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable)); // locked
        QVERIFY(m->setData(m->index(3, 2), QStringLiteral("  Gamma nuova ")));
        QVERIFY(m->setData(m->index(3, 5), QStringLiteral("1,234.5")));
        QVERIFY(m->setData(m->index(3, 4), QStringLiteral("05/06/2003")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!m->setData(m->index(3, 5), QStringLiteral("1,2,3")));
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:13 ")));
        QCOMPARE(hooked, 2 + 5 + 4);
        QCOMPARE(m->data(m->index(3, 5)).toString(), QStringLiteral("1234.50"));
        QCOMPARE(m->data(m->index(3, 4)).toString(), QStringLiteral("05/06/2003"));
        // Leaving the row writes it.
        view.grdDataGrid->setCurrentIndex(m->index(3, 2));
        view.grdDataGrid->setCurrentIndex(m->index(4, 2));
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 150")),
                 (QList<QVariantList>{{"  Gamma nuova "}}));
        QCOMPARE(rows(QStringLiteral("SELECT Chiusura, Data FROM Valori WHERE RNTitolo = 150")),
                 (QList<QVariantList>{{1234.5, "2003-06-05"}}));
        m->setAfterEdit({});
        // A refused write is reported, stores nothing of the row and shows the stored values.
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Valori BEGIN SELECT RAISE(ABORT, 'no'); END"));
        QVERIFY(m->setData(m->index(4, 2), QStringLiteral("Delta X")));
        QVERIFY(m->setData(m->index(4, 5), QStringLiteral("7")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!view.commitPending());
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 200")), (QList<QVariantList>{{"Delta 500"}}));
        QCOMPARE(m->value(4, 2).toString(), QStringLiteral("Delta 500"));
        sql(QStringLiteral("DROP TRIGGER refuse"));
        // A row whose record another copy deleted since it was read is told by its place: nothing of
        // it is written (the other table's cell neither), and the grid reads the file again.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_copy"));
            other.setDatabaseName(MManager::DataDatabasePath);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 1")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other_copy"));
        const int shown = m->rowCount();
        QVERIFY(m->setData(m->index(0, 2), QStringLiteral("Alfa nuova")));
        QVERIFY(m->setData(m->index(0, 5), QStringLiteral("9")));
        view.grdDataGrid->setCurrentIndex(m->index(0, 5));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!view.commitPending());
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: la riga 1 non è più nell'archivio: i valori digitati non sono stati memorizzati."));
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 1")), (QList<QVariantList>{{"Alfa"}}));
        QCOMPARE(m->rowCount(), shown - 1);
        QVERIFY(!shownRNs(*m).contains(1));
        QVERIFY(!m->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A list grid's reading after this copy deleted a security waits while the user keeps a typed
    // close it could not store, and happens once the close is stored as its row is left: the
    // deleted security's row goes.
    void readingAfterADeletionWaitsForKeptValues() {
        ArchiveFixture f;
        addRows();
        DataGridView view(joinModel());
        view.rereadAfterDeletions();
        DataGridModel* m = view.model();
        QVERIFY(m->select().ok());
        QVERIFY(ShowActive(view));
        QTableView* table = view.grdDataGrid;
        const auto readOnly = [](bool on) {
            QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0));
        };
        table->setFocus();
        table->setCurrentIndex(m->index(0, 5)); // Alfa's close
        readOnly(true);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(view.windowHandle(), u"8");
        QTest::keyClick(view.windowHandle(), Qt::Key_Return);
        QTest::keyClick(view.windowHandle(), Qt::Key_Down);
        QVERIFY(m->hasEdits());
        readOnly(false);
        QVERIFY(DeleteSecurityCascade(DataDatabase(), 150).ok());
        AnnounceSecuritiesDeleted();
        readOnly(true);
        f.home.dialogs().expectMessage(QMessageBox::No);
        QTRY_COMPARE(f.home.dialogs().shown.size(), 2);
        QVERIFY(f.home.dialogs().shown.last().text.contains(QStringLiteral("Rileggere l'archivio li farebbe perdere")));
        QVERIFY(shownRNs(*m).contains(150));
        readOnly(false);
        const auto click = [&](int row) {
            QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                              table->viewport()->mapTo(&view, table->visualRect(m->index(row, 2)).center()));
        };
        click(0);
        click(1);
        QCOMPARE(rows(QStringLiteral("SELECT Chiusura FROM Valori WHERE RNTitolo = 1")), (QList<QVariantList>{{8.0}}));
        QTRY_VERIFY(!shownRNs(*m).contains(150));
        QCOMPARE(m->rowCount(), 4);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // In the securities grid, a number cell emptied through the window system is refused with its
    // own message and keeps its value; an emptied text cell is taken.
    void securitiesGridRefusesAnEmptiedNumber() {
        ArchiveFixture f;
        addRows();
        f_gridtit w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        DataGridModel* m = w.grid->model();
        QTableView* view = w.grid->grdDataGrid;
        QWindow* window = w.windowHandle();
        const auto empty = [&](const char* field, bool refused) {
            view->setFocus();
            view->setCurrentIndex(m->index(1, m->columnOf(QLatin1String(field))));
            view->scrollTo(view->currentIndex());
            QTest::keyClick(window, Qt::Key_F2);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Backspace);
            QTest::keyClick(window, Qt::Key_Return);
            if (refused) { // the cell stays open, emptied, until Escape gives that up
                QVERIFY(view->indexWidget(view->currentIndex()));
                QTest::keyClick(window, Qt::Key_Escape);
            }
            QTest::keyClick(window, Qt::Key_Down); // leaving the row writes it
            QVERIFY(w.grid->commitPending());
        };
        sql(QStringLiteral("UPDATE Titoli SET Commento = 'nota'"));
        w.grid->cmdRefresh_Click();
        const qint32 rn = m->value(1, QStringLiteral("RN")).toInt();
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        empty("GGMediaM1", true);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Valore mancante per GGMediaM1: la cella non può restare vuota"));
        QCOMPARE(m->value(1, QStringLiteral("GGMediaM1")).toInt(), 20);
        empty("Commento", false);
        QCOMPARE(rows(QStringLiteral("SELECT GGMediaM1, Commento FROM Titoli WHERE RN = %1").arg(rn)),
                 (QList<QVariantList>{{20, ""}}));
    }

    // In the securities grid, a text a number cell refuses keeps the cell, open with the text selected:
    // Tab does not move on, the number typed next replaces it, and Tab then goes to the next column.
    void securitiesGridKeepsARefusedCell() {
        ArchiveFixture f;
        addRows();
        f_gridtit w;
        QVERIFY(ShowActive(w));
        QTableView* view = w.grid->grdDataGrid;
        QWindow* window = w.windowHandle();
        const DataGridModel* m = w.grid->model();
        const int column = m->columnOf(QStringLiteral("GGMediaM1"));
        const qint32 rn = m->value(1, QStringLiteral("RN")).toInt();
        view->setFocus();
        view->setCurrentIndex(m->index(1, column));
        view->scrollTo(view->currentIndex());
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(window, u"abc");
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore:13 Tipo non corrispondente: \"abc\" non è un valore di GGMediaM1."));
        QCOMPARE(view->currentIndex(), m->index(1, column));
        auto* cell = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(cell);
        QCOMPARE(QApplication::focusWidget(), cell);
        QCOMPARE(cell->selectedText(), QStringLiteral("abc"));
        TypeInWindow(window, u"25");
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(view->horizontalHeader()->visualIndex(view->currentIndex().column()) >
                view->horizontalHeader()->visualIndex(column));
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Down); // leaving the row writes it
        QVERIFY(w.grid->commitPending());
        QCOMPARE(rows(QStringLiteral("SELECT GGMediaM1 FROM Titoli WHERE RN = %1").arg(rn)).value(0).value(0).toInt(), 25);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // In the securities grid, a sort by a header click keeps the current cell on its security, in view,
    // wherever its row comes: the name typed next renames the security the user stood on, no other.
    void securitiesGridKeepsItsCursorOnItsRecordAfterASort() {
        ArchiveFixture f;
        addRows();
        f_gridtit w;
        QVERIFY(ShowActive(w));
        QTableView* view = w.grid->grdDataGrid;
        QWindow* window = w.windowHandle();
        const DataGridModel* m = w.grid->model();
        const int nome = m->columnOf(QStringLiteral("Nome"));
        const qint32 rn = m->value(0, QStringLiteral("RN")).toInt();
        view->scrollTo(m->index(0, nome));
        QTest::mouseClick(window, Qt::LeftButton, {}, view->viewport()->mapTo(&w, view->visualRect(m->index(0, nome)).center()));
        QTRY_COMPARE(view->currentIndex(), m->index(0, nome));
        QHeaderView* header = view->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(nome) + 5, header->height() / 2);
        QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, header->viewport()->mapTo(&w, at));
        QVERIFY(view->currentIndex().isValid());
        QCOMPARE(m->value(view->currentIndex().row(), QStringLiteral("RN")).toInt(), rn);
        QCOMPARE(view->currentIndex().column(), nome);
        QCOMPARE(view->currentIndex().row(), 4); // Alfa, first, now last
        TypeInWindow(window, u"Rinominato");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(w.grid->commitPending());
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli WHERE Nome = 'Rinominato'")), (QList<QVariantList>{{rn}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // In the securities grid, the security under the cursor deleted by another copy and met at
    // "&Rileggi", or left out by a filter: the grid has no row for a new security, so no cell is current
    // and a name typed at once, letters starting a cell's text or Tab then a name, are stored on no
    // security.
    void securitiesGridLeavesNoCellWhenItsSecurityGoes_data() {
        QTest::addColumn<RowGoes>("how");
        QTest::newRow("deleted by another copy, read again") << RowGoes::DeletedElsewhere;
        QTest::newRow("left out by a filter") << RowGoes::FilteredOut;
    }
    void securitiesGridLeavesNoCellWhenItsSecurityGoes() {
        QFETCH(RowGoes, how);
        ArchiveFixture f;
        RegisterFilterStandIn();
        addRows();
        f_gridtit w;
        QVERIFY(ShowActive(w));
        QTableView* view = w.grid->grdDataGrid;
        const DataGridModel* m = w.grid->model();
        const int row = shownRNs(*m).indexOf(50);
        QVERIFY(row > 0 && row + 1 < m->rowCount());
        ClickCell(view, m->index(row, m->columnOf(QStringLiteral("Nome"))));
        QTRY_COMPARE(view->currentIndex().row(), row);
        QVERIFY(TakeCurrentRowAway(view, how, QStringLiteral("DELETE FROM Titoli WHERE RN = 50"),
                                   {FilterCond("Nome", "<>", "Beta 50%")}));
        QCOMPARE(shownRNs(*m).size(), 4);
        QVERIFY(!shownRNs(*m).contains(50));
        const auto securities = [] {
            return ReadAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("SELECT * FROM Titoli ORDER BY RN"));
        };
        const QList<QVariantList> before = securities();
        QVERIFY(TypedWithNoCell(view, u"25 euro"));
        // Tab, as between the fields of a record typed, picks no cell either: it leaves the grid.
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        QVERIFY(!view->currentIndex().isValid());
        QVERIFY(!view->hasFocus());
        TypeInWindow(w.windowHandle(), u"obiettivo");
        QCOMPARE(securities(), before);
        view->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QVERIFY(w.grid->commitPending());
        QVERIFY(!m->hasEdits());
        QCOMPARE(securities(), before);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The securities grid of 40 securities in the frame, scrolled with the mouse to its end or to its middle, no cell
    // current: a cursor key moves as from the first cell of the top row shown whole, never from the first
    // security's: PageUp a page up from it, PageDown a page down (past the end: the last security), End
    // to the last column of that row, Ctrl+End to the last security's last column. The cell reached is in
    // view, the view going no farther than to it.
    void securitiesGridCursorKeysWithNoCellStartFromTheRowsShown_data() {
        QTest::addColumn<bool>("atEnd"); // else in the middle
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        for (const bool atEnd : {true, false}) {
            const char* where = atEnd ? "end" : "middle";
            QTest::addRow("%s, PageUp", where) << atEnd << Qt::Key_PageUp << Qt::KeyboardModifiers();
            QTest::addRow("%s, PageDown", where) << atEnd << Qt::Key_PageDown << Qt::KeyboardModifiers();
            QTest::addRow("%s, End", where) << atEnd << Qt::Key_End << Qt::KeyboardModifiers();
            QTest::addRow("%s, Ctrl+End", where) << atEnd << Qt::Key_End << Qt::KeyboardModifiers(Qt::ControlModifier);
        }
    }
    void securitiesGridCursorKeysWithNoCellStartFromTheRowsShown() {
        QFETCH(bool, atEnd);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ArchiveFixture f;
        for (int rn = 1; rn <= 40; ++rn)
            addSecurity(rn, QStringLiteral("Titolo %1").arg(rn, 2, 10, QLatin1Char('0')), QStringLiteral("TITOLO"),
                        QStringLiteral("Mib 30"));
        FrameMainForm frame;
        auto* w = new f_gridtit;
        frame.addChildWindow(w);
        // Its least height: a page of rows above the middle and below it.
        w->parentWidget()->resize(w->parentWidget()->width(), w->minimumHeight() + 40);
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        QTableView* view = w->grid->grdDataGrid;
        const DataGridModel* m = w->grid->model();
        QCOMPARE(m->rowCount(), 40);
        view->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QVERIFY(!view->currentIndex().isValid());
        QScrollBar* bar = view->verticalScrollBar();
        if (atEnd)
            DragScrollBar(view, bar->height());
        else
            for (int turn = 0; turn < 2; ++turn)
                TurnWheel(view, -3);
        const int value = bar->value();
        QVERIFY(value > 0);
        QCOMPARE(value == bar->maximum(), atEnd);
        QVERIFY(!view->currentIndex().isValid());
        int top = view->rowAt(0);
        if (view->rowViewportPosition(top) < 0)
            ++top;
        const int height = view->viewport()->height();
        // A page is the view's height: PageUp reaches the row that far above the bottom of the row it
        // starts from, PageDown the row that far below its top.
        const int pageUp = view->rowAt(view->rowViewportPosition(top) + view->rowHeight(top) - 1 - height);
        const int pageDown = view->rowAt(view->rowViewportPosition(top) + height);
        QVERIFY(atEnd ? pageUp > 0 && pageDown < 0 : pageUp > 0 && pageDown > 0);
        const QHeaderView* columns = view->horizontalHeader();
        int first = -1, last = -1;
        for (int visual = 0; visual < columns->count(); ++visual)
            if (const int c = columns->logicalIndex(visual); !view->isColumnHidden(c)) {
                if (first < 0)
                    first = c;
                last = c;
            }
        QModelIndex expected;
        if (key == Qt::Key_PageUp)
            expected = m->index(pageUp, first);
        else if (key == Qt::Key_PageDown)
            expected = m->index(pageDown < 0 ? 39 : pageDown, first);
        else
            expected = m->index(modifiers.testFlag(Qt::ControlModifier) ? 39 : top, last);
        const auto wholeInView = [&](int row) {
            const int at = view->rowViewportPosition(row);
            return at >= 0 && at + view->rowHeight(row) <= height;
        };
        const bool shownBefore = wholeInView(expected.row());
        QTest::keyClick(frame.frame.windowHandle(), key, modifiers);
        QCOMPARE(view->currentIndex(), expected);
        QVERIFY(wholeInView(expected.row()));
        // Shown whole already, the cell reached leaves the view where it stood.
        if (shownBefore)
            QCOMPARE(bar->value(), value);
        else
            QVERIFY(bar->value() > 0);
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // In the securities grid filtered to the shares, a name being typed on Gamma while another program
    // is in front, and another copy's commit read again as the grid comes back in front. Gamma made an
    // index (the filter now leaves it out) or moved to another basket, the name is settled as one left
    // in the row: the cell is open again with it, and leaving the row stores it. Only Gamma deleted is
    // told gone, and the focus stays in the grid.
    void securitiesGridSettlesANameTypedAsAnotherCopyCommits_data() {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QVariantList>("stored"); // Gamma's name and kind at the end; none: told gone
        QTest::newRow("made an index, left out by the filter")
            << QStringLiteral("UPDATE Titoli SET Tipo = 'INDICE' WHERE RN = 150") << QVariantList{"Gamma Nuova", "INDICE"};
        QTest::newRow("another basket, still listed")
            << QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 150") << QVariantList{"Gamma Nuova", "TITOLO"};
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM Titoli WHERE RN = 150") << QVariantList{};
    }
    void securitiesGridSettlesANameTypedAsAnotherCopyCommits() {
        QFETCH(QString, commit);
        QFETCH(QVariantList, stored);
        ArchiveFixture f;
        RegisterFilterStandIn();
        addRows();
        f_gridtit w;
        QVERIFY(ShowActive(w));
        QTableView* view = w.grid->grdDataGrid;
        QWindow* window = w.windowHandle();
        const DataGridModel* m = w.grid->model();
        const auto rnOf = [m](int row) { return m->value(row, QStringLiteral("RN")).toInt(); };
        FilterStandIn::answers = {{FilterCond("Tipo", "=", "TITOLO")}};
        ClickButton(GridButton(view, "cmdFilter"));
        QTRY_COMPARE(m->rowCount(), 3);
        int row = 0;
        while (row < m->rowCount() && rnOf(row) != 150)
            ++row;
        QVERIFY(row < m->rowCount());
        const int nome = m->columnOf(QStringLiteral("Nome"));
        ClickCell(view, m->index(row, nome));
        QTRY_COMPARE(view->currentIndex(), m->index(row, nome));
        TypeInWindow(window, u"Gamma Nuova");
        QVERIFY(view->indexWidget(view->currentIndex()));

        // Another program's window in front: no window of this one is active.
        QWindow other;
        other.setGeometry(0, 0, 200, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY(!QApplication::activeWindow());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, commit));
        const QSignalSpy read(m, &DataGridModel::queried);
        if (stored.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(read.size(), 1);
        const QString gone =
            QStringLiteral("Errore: il titolo Gamma non è più nell'archivio: il valore digitato non è stato memorizzato.");
        if (stored.isEmpty()) {
            QTRY_COMPARE(f.home.dialogs().shown.size(), 1);
            QCOMPARE(f.home.dialogs().shown.last().text, gone);
            QVERIFY(!view->currentIndex().isValid());
            QTRY_VERIFY(view->hasFocus());
            QVERIFY(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 150")).isEmpty());
        } else {
            QVERIFY(view->currentIndex().isValid());
            row = view->currentIndex().row();
            QCOMPARE(rnOf(row), 150);
            auto* cell = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
            QVERIFY(cell);
            QCOMPARE(cell->text(), QStringLiteral("Gamma Nuova"));
            QTRY_VERIFY(cell->hasFocus());
            QTest::keyClick(window, Qt::Key_Return);
            QTest::keyClick(window, row > 0 ? Qt::Key_Up : Qt::Key_Down); // leaving the row writes it
            QCOMPARE(rows(QStringLiteral("SELECT Nome, Tipo FROM Titoli WHERE RN = 150")), QList<QVariantList>{stored});
            QVERIFY(f.home.dialogs().shown.isEmpty());
        }
        QVERIFY(!m->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // In the securities grid, a comment typed on the row of a security another copy deleted is told,
    // as the row is left, by the security's name the row shows; the row goes.
    void securitiesGridNamesAGoneRowByItsSecurity() {
        ArchiveFixture f;
        addRows();
        f_gridtit w;
        QVERIFY(ShowActive(w));
        DataGridModel* m = w.grid->model();
        QTableView* view = w.grid->grdDataGrid;
        QWindow* window = w.windowHandle();
        int row = 0;
        while (row < m->rowCount() && m->value(row, QStringLiteral("RN")).toInt() != 50)
            ++row;
        QVERIFY(row + 1 < m->rowCount());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 50")));
        view->setFocus();
        view->setCurrentIndex(m->index(row, m->columnOf(QStringLiteral("Commento"))));
        view->scrollTo(view->currentIndex());
        QTest::keyClick(window, Qt::Key_F2);
        TypeInWindow(window, u"da rivedere");
        QTest::keyClick(window, Qt::Key_Return);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(window, Qt::Key_Down); // leaving the row writes it
        QVERIFY(QTest::qWaitFor([&] { return !f.home.dialogs().shown.isEmpty(); }));
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo Beta 50% non è più nell'archivio: il valore digitato non è stato memorizzato."));
        QVERIFY(!shownRNs(*m).contains(50));
        QVERIFY(rows(QStringLiteral("SELECT RN FROM Titoli WHERE RN = 50")).isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The marked last row takes a new record with the window's defaults; a refused one goes; Del
    // deletes a whole selected row.
    void insertAndDelete() {
        ArchiveFixture f;
        addRows();
        DataGridView view(joinModel());
        DataGridModel* m = view.model();
        m->setInsert(QStringLiteral("Valori"), [] { return QVariantMap{{QStringLiteral("RNTitolo"), 1}}; });
        m->setDelete(QStringLiteral("Valori"), QStringLiteral("ID"), QStringLiteral("VRN"));
        QVERIFY(m->select().ok());
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(m->headerData(5, Qt::Vertical).toString(), QStringLiteral("*"));
        QVERIFY(m->setData(m->index(5, 4), QStringLiteral("01/01/2003")));
        QCOMPARE(m->pendingNewRow(), 5);
        QVERIFY(m->setData(m->index(5, 5), QStringLiteral("4.5")));
        view.grdDataGrid->setCurrentIndex(m->index(5, 5));
        QVERIFY(view.commitPending());
        QCOMPARE(m->rowCount(), 7);
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo, Data, Chiusura FROM Valori WHERE Data = '2003-01-01'")),
                 (QList<QVariantList>{{1, "2003-01-01", 4.5}}));
        QVERIFY(m->value(5, QStringLiteral("VRN")).toInt() > 0);
        // A second quote of the day is refused and dropped; the grid goes on.
        QVERIFY(m->setData(m->index(6, 4), QStringLiteral("01/01/2003")));
        view.grdDataGrid->setCurrentIndex(m->index(6, 4));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!view.commitPending());
        QCOMPARE(m->rowCount(), 7);
        QCOMPARE(m->pendingNewRow(), -1);
        // Del on a whole selected row deletes it, with no question.
        view.show();
        view.grdDataGrid->setCurrentIndex(m->index(5, 1));
        QTest::keyClick(view.grdDataGrid, Qt::Key_Delete);
        QCOMPARE(m->rowCount(), 7); // a cell alone is not a row
        view.grdDataGrid->selectRow(5);
        QTest::keyClick(view.grdDataGrid, Qt::Key_Delete);
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori")), (QList<QVariantList>{{5}}));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Titoli")), (QList<QVariantList>{{5}}));
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
