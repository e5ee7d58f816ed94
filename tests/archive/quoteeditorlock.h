#pragma once
// The quote editor of two securities (Alfa, RN 4, and Beta, RN 8, three quotes each) in an active
// frame, for the tests where another copy holds or changes the data file meanwhile.

#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "archive/recordnavigator.h"
#include "archivefixture.h"
#include "core/cascades.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/quotechanges.h"
#include "core/windowregistry.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"
#include "support/typing.h"

#include <QHeaderView>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <thread>

inline void addQuote(qint32 rn, const char* day, double close) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                       "VALUES (?, ?, ?, ?, ?, ?, 1000, 0)"),
        {rn, QLatin1String(day), close, close, close, close});
}

inline int quotesOf(qint32 rn) {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = %1").arg(rn)) && q.next() ? q.value(0).toInt() : -1;
}

// Input sent to the window `afterMs` into the wait, from outside it, as the window system delivers
// what the user presses meanwhile.
class DuringWait {
public:
    DuringWait(QWindow* window, int afterMs, std::function<void()> input)
        : thread_([window, afterMs, input = std::move(input)] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              QMetaObject::invokeMethod(window, input, Qt::QueuedConnection);
          }) {}
    ~DuringWait() { thread_.join(); }

private:
    std::thread thread_;
};

struct Editor {
    FrameMainForm frame;
    f_grid* w = nullptr;
    QWindow* window = nullptr;
    // Alfa's closes from 02/01/2002 on, a day each (Beta's are 20); Alfa may have another name.
    explicit Editor(const QList<double>& closes = {10, 10, 10}, const QString& first = QStringLiteral("Alfa")) {
        addSecurity(4, first, QStringLiteral("INDICE"), QStringLiteral("Indici"));
        addSecurity(8, QStringLiteral("Beta"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
        for (qsizetype i = 0; i < closes.size(); ++i) {
            const QByteArray day = QDate(2002, 1, 2).addDays(i).toString(Qt::ISODate).toLatin1();
            addQuote(4, day.constData(), closes[i]);
            if (i < 3)
                addQuote(8, day.constData(), 20);
        }
        w = new f_grid;
        w->moveToSecurity(4);
        frame.addChildWindow(w);
        frame.frame.activateWindow();
        window = frame.frame.windowHandle();
    }
    // Where a click on a widget of the editor lands in the frame's window.
    QPoint at(const QWidget* widget, QPoint point = {}) const {
        return widget->mapTo(&frame.frame, point.isNull() ? widget->rect().center() : point);
    }
    void clickNext() { QTest::mouseClick(window, Qt::LeftButton, {}, at(w->navigator->moveNext)); }
    void clickHeader(int column, Qt::KeyboardModifiers modifiers = {}) {
        QHeaderView* header = w->grid->grdDataGrid->horizontalHeader();
        QTest::mouseClick(window, Qt::LeftButton, modifiers,
                          at(header, QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2)));
    }
    // The close typed into the quote of 2002-01-03 (the second row, or `row`), ended with Return, then
    // the row left with Up; with `enter` false, Up both ends the cell and leaves the row.
    // `leave` false: the cell stays open with the text, for the test to end it.
    bool typeClose(QStringView typed, int row = 1, bool enter = true, bool leave = true) {
        QTableView* view = w->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, 3));
        if (!QTest::qWaitFor([view] { return view->hasFocus(); }))
            return false;
        TypeInWindow(window, typed);
        if (enter)
            QTest::keyClick(window, Qt::Key_Return);
        if (leave)
            QTest::keyClick(window, Qt::Key_Up);
        return true;
    }
    // Types into a cell and ends it with Return, the row not left.
    bool typeCell(int row, int column, QStringView typed) {
        QTableView* view = w->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, column));
        if (!QTest::qWaitFor([view] { return view->hasFocus(); }))
            return false;
        TypeInWindow(window, typed);
        QTest::keyClick(window, Qt::Key_Return);
        return true;
    }
    // A click on a row's day, as a user leaves the row being typed (true, to chain with typing).
    bool clickRow(int row) {
        QTableView* view = w->grid->grdDataGrid;
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(window, Qt::LeftButton, {}, at(view->viewport(), cell.center()));
        return true;
    }
    QVariant shownClose() const {
        return w->grid->model()->data(w->grid->model()->index(1, 3), Qt::EditRole);
    }
};

inline double storedClose(qint32 rn, const char* day) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Chiusura FROM Valori WHERE RNTitolo = ? AND Data = ?"));
    q.addBindValue(rn);
    q.addBindValue(QLatin1String(day));
    return q.exec() && q.next() ? q.value(0).toDouble() : -1;
}

inline void setReadOnly(bool on) {
    QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA query_only = %1").arg(on ? 1 : 0));
}

inline double storedChange(qint32 rn, const char* day) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Differenza FROM Valori WHERE RNTitolo = ? AND Data = ?"));
    q.addBindValue(rn);
    q.addBindValue(QLatin1String(day));
    return q.exec() && q.next() ? q.value(0).toDouble() : -1;
}

// Another copy's statements, on a connection of its own on a thread of its own.
inline void otherCopyRuns(const QStringList& statements) {
    std::thread([statements] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_copy"));
            db.setDatabaseName(MManager::DataDatabasePath);
            QVERIFY(db.open());
            for (const QString& statement : statements)
                QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other_copy"));
    }).join();
}

// A close typed while the file cannot be written: told, and kept in the grid.
inline bool keptClose(ArchiveFixture& f, Editor& e, QStringView typed, int row = 1) {
    setReadOnly(true);
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    const bool typedIn = e.typeClose(typed, row);
    setReadOnly(false);
    return typedIn && e.w->grid->model()->hasEdits();
}

inline QString keptQuestion(const QString& step) {
    return QStringLiteral("Errore: il file del DataBase non può essere scritto (sola lettura). Ci sono valori non "
                          "memorizzati: quelli digitati nella riga 2 restano nella griglia.\n\n%1 li farebbe perdere. "
                          "Perdere i valori digitati e continuare?")
        .arg(step);
}

// A close kept in the quote of 03/01/2002, whose quote another copy then deletes; the box that says
// so is awaited.
inline bool keptCloseOfAGoneQuote(ArchiveFixture& f, Editor& e) {
    if (!QTest::qWaitForWindowActive(&e.frame.frame) || !keptClose(f, e, u"11,5"))
        return false;
    otherCopyRuns({QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 4 AND Data = '2002-01-03'")});
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    return true;
}

inline QString goneQuoteText(const char* day) {
    return QStringLiteral("Errore: la quotazione del %1 non è più nell'archivio: il valore digitato non è stato memorizzato.")
        .arg(QLatin1String(day));
}
