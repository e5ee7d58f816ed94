// The signals window over one fixture portfolio: the rows a build writes, what a rebuild, another
// portfolio or a close mid-build do, the gauges of a row and the chart opened from a row, and a build
// or an export while another copy of the program holds the data file.

#include "signals/f_segf.h"
#include "signals/gaugefill.h"
#include "signals/registersignals.h"
#include "signals/signalsgrid.h"
#include "widgets/dialgauge.h"
#include "mainwindow/f_open.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/pickers.h"
#include "core/advancedchart.h"
#include "core/childwindow.h"
#include "core/database.h"
#include "core/exportfolders.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/printing.h"
#include "core/securityparams.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/gridcheck.h"
#include "support/largeportfolio.h"
#include "support/lockholder.h"
#include "support/pdfpage.h"
#include "support/windowtexts.h"
#include "techchart/window/f_grafse.h"
#include "techchart/window/registertechchart.h"
#include "support/recordingmainform.h"
#include "support/testsupport.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace Signals;

namespace {
const QDate kToday(2026, 12, 11);

void addSecurity(qint32 rn, const QString& nome, int flagTrading = 0, const QString& preferred = QStringLiteral("RSI")) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, FlagTrading, PreferenzaTS, AttivazioneTSSec) "
                       "VALUES (?, ?, 'TITOLO', 'Mib 30', ?, ?, -1)"),
        {rn, nome, flagTrading, preferred});
}
void addQuote(qint32 rn, const QDate& day, double close, double change = 0) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (?, ?, ?, ?)"),
        {rn, day.toString(Qt::ISODate), close, change});
}
// Daily quotes ending today, a gentle wave around `level`.
void addSeries(qint32 rn, int days, double level) {
    for (int i = 0; i < days; ++i)
        addQuote(rn, kToday.addDays(i - days + 1), level + 5 * std::sin(i / 4.0) + i * 0.05, 0.5);
}

class ChartStandIn : public QWidget {};

struct Opened {
    qint32 rn;
    QString name;
    int indicator; // as the chart would choose it from the security's stored preference
};
QList<Opened> opened;

// A portfolio of five members inserted out of NP order: a security with quotes exactly three years
// back, one before that and one tomorrow; one without quotes; one with a single quote; one with a
// close of 0; one with the trading flag. A second, empty portfolio.
struct SignalsFixture {
    TestHome home;
    SignalsFixture() {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        if (!home.openDatabases())
            qFatal("databases");
        home.clock().current = QDateTime(kToday, QTime(20, 0));
        WindowRegistry::clear();
        RegisterPickers();
        RegisterSignals();
        WindowRegistry::registerWindow(QLatin1String(Names::AdvancedChart), [](QWidget*) { return new ChartStandIn; },
                                       WindowRegistry::Show::TopLevel);
        opened.clear();
        InstallAdvancedChartOpener([](qint32 rn, const QString& name, const ChartIndicatorChoice& indicator) {
            SecurityParamsRecord stored;
            stored.PreferenzaTS = rows(QStringLiteral("SELECT PreferenzaTS FROM Titoli WHERE RN = %1").arg(rn))
                                      .value(0)
                                      .value(0)
                                      .toString();
            opened.append({rn, name, indicator ? indicator(stored) : -1});
        });

        sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome, Gestore) VALUES (1, 'Crescita', 'Banca Uno'), "
                           "(2, 'Vuoto', 'Banca Due')"));
        addSecurity(11, QStringLiteral("Alfa"), 0, QStringLiteral("MACD"));
        addSecurity(12, QStringLiteral("Beta"));
        addSecurity(13, QStringLiteral("Gamma"), 0, QStringLiteral("Stocastico"));
        addSecurity(14, QStringLiteral("Delta"));
        addSecurity(15, QStringLiteral("Epsilon"), -1);
        for (const auto& [np, rn] : {std::pair{3, 13}, {1, 11}, {5, 15}, {2, 12}, {4, 14}})
            sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (1, ?, ?)"), {np, rn});

        addSeries(11, 80, 50);
        addQuote(11, kToday.addYears(-3), 5);            // the window's first day: the lowest close
        addQuote(11, kToday.addYears(-3).addDays(-1), 1); // before the window
        addQuote(11, kToday.addDays(1), 500);             // tomorrow
        addQuote(13, kToday.addDays(-2), 999, 1.25);
        addSeries(14, 40, 1000);
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 0 WHERE RNTitolo = 14 AND Data = ?"),
            {kToday.addDays(-20).toString(Qt::ISODate)});
        addQuote(14, kToday.addDays(-50), 990.5);
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 999.01 WHERE RNTitolo = 14 AND Data = ?"),
            {kToday.toString(Qt::ISODate)});
        addSeries(15, 30, 20);

        MManager::ActivePortfolioRN = 1;
        MManager::ActivePortfolioName = QStringLiteral("Crescita");
        MManager::ActivePortfolioManager = QStringLiteral("Banca Uno");
    }
    ~SignalsFixture() { WindowRegistry::clear(); }

    // Opens the window as the menu does and waits for its first build.
    f_segf* open() {
        if (ExecRegisteredWindow(QStringLiteral("f_segf")) < 0)
            return nullptr;
        auto* w = qobject_cast<f_segf*>(OpenRegisteredWindow(QStringLiteral("f_segf")));
        if (w && !QTest::qWaitFor([w] { return !w->building(); }, 5000))
            return nullptr;
        return w;
    }
};

// Counts the times a window of that name, or the frame's child window holding it, is shown.
class WindowShowings : public QObject {
public:
    explicit WindowShowings(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    ~WindowShowings() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            auto* sub = qobject_cast<QMdiSubWindow*>(w);
            if (w->objectName() == name_ || (sub && sub->widget() && sub->widget()->objectName() == name_))
                ++count;
        }
        return false;
    }

private:
    QString name_;
};

QString Cell(f_segf* w, int row, int col) {
    return w->grid()->text(row, col);
}

// Every cell of a grid row as the user sees it: its text, picture and colours.
QStringList RowState(const SignalsGrid* g, int row) {
    QStringList cells;
    for (int col = 0; col < ColumnCount; ++col) {
        const QTableWidgetItem* item = g->item(row - 1, col);
        cells << QStringLiteral("%1|%2|%3|%4")
                     .arg(g->text(row, col))
                     .arg(g->slot(row, col))
                     .arg(item ? item->background().color().name() : QString(),
                          item ? item->foreground().color().name() : QString());
    }
    return cells;
}
} // namespace

class TestSignalsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsOfThePortfolio() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("f_segf"));
        QCOMPARE(MManager::SignalsWindowOpen, qint16(1));
        SignalsGrid* g = w->grid();
        QCOMPARE(g->rows(), 6);
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("Titolo  -  Paniere"));
        QCOMPARE(g->horizontalHeaderItem(30)->text(), QStringLiteral(" valmin"));
        QVERIFY(g->isColumnHidden(2) && g->isColumnHidden(12) && g->isColumnHidden(32) && !g->isColumnHidden(33));
        QCOMPARE(w->valueLabel("lb1")->parentWidget()->objectName(), QStringLiteral("SSPanel1"));
        QCOMPARE(w->valueLabel("l_nomep")->text(), QStringLiteral("Crescita"));
        QCOMPARE(w->valueLabel("l_gestp")->text(), QStringLiteral("Banca Uno"));

        const QStringList nps{"1", "2", "3", "4", "5"}, rns{"11", "12", "13", "14", "15"};
        for (int r = 1; r <= 5; ++r) {
            QCOMPARE(Cell(w, r, ColNP), nps[r - 1]);
            QCOMPARE(Cell(w, r, ColRN), rns[r - 1]);
            QCOMPARE(g->slot(r, ColChart), int(ChartSlot));
            QVERIFY(Cell(w, r, 11).isEmpty());
        }
        QCOMPARE(Cell(w, 1, ColTitle), QStringLiteral("Alfa   (Mib 30)"));
        QCOMPARE(g->item(0, ColTitle)->background().color(), QColor(255, 255, 230));
        QCOMPARE(g->item(4, ColTitle)->background().color(), QColor(187, 255, 187));

        // Alfa: three years back to today, both included; column 30 the highest, 31 the lowest.
        QCOMPARE(Cell(w, 1, ColDate), QStringLiteral("11/12/26"));
        QCOMPARE(Cell(w, 1, ColLowest), QStringLiteral("5,00"));
        QVERIFY(CellNumber(Cell(w, 1, ColHighest)) < 100);
        QVERIFY(!Cell(w, 1, ColRsiWord).isEmpty());
        QCOMPARE(Cell(w, 1, 13), QStringLiteral("0,00"));

        // Beta has no quotes: identity cells and the chart cell, nothing of a neighbour's.
        QCOMPARE(Cell(w, 2, ColTitle), QStringLiteral("Beta   (Mib 30)"));
        for (int col : {int(ColDate), int(ColValue), int(ColRsiWord), 13, int(ColRsi), int(ColHighest), int(ColLowest),
                        int(ColLast)})
            QVERIFY2(Cell(w, 2, col).isEmpty(), qPrintable(QString::number(col)));
        for (int col = ColRsiSignal; col <= ColPrimarySignal; ++col)
            QCOMPARE(g->slot(2, col), int(NoPicture));

        // Gamma's single quote: three decimals up to 999, seven blanks, no pictures of direction.
        QCOMPARE(Cell(w, 3, ColValue), QStringLiteral("999,000       "));
        QCOMPARE(g->slot(3, ColValue), int(NoPicture));
        QCOMPARE(Cell(w, 3, ColChange), QStringLiteral("1,25 %"));
        QCOMPARE(g->slot(3, ColRsiWord), int(NoPicture));
        QCOMPARE(Cell(w, 3, ColRsiWord), QStringLiteral("Ipervenduto"));
        QVERIFY(Cell(w, 3, ColMacdWord) == QStringLiteral("Ribassista"));
        QCOMPARE(g->item(2, ColRsiSignal)->background().color(), QColor(200, 255, 255));

        // Delta: above 999 one decimal; its close of 0 never becomes the lowest.
        QCOMPARE(Cell(w, 4, ColValue), QStringLiteral("999,0       "));
        QCOMPARE(Cell(w, 4, ColLowest), QStringLiteral("990,50"));
        QVERIFY(!Cell(w, 4, ColRoc).isEmpty());

        const std::vector<SignalsExportRow> rows = w->exportRows();
        QCOMPARE(int(rows.size()), 5);
        QCOMPARE(rows[2].rnText, QStringLiteral("13"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(rows[0].imageSlots[size_t(i)], g->slot(1, ColRsiSignal + i));
        QCOMPARE(MManager::CurrentSecurityRN, 15);
        w->close();
    }

    // The rows left empty because their security has no quote in the last three years are told in
    // the status bar in one line, with each one's last stored quote.
    // A hundred members with long names and closes in the millions: the "Titolo - Paniere" column
    // shows every name whole, and every text of the window, the gauge panel's values and its dials'
    // numbers among them, stands whole and apart at every row.
    void longNamesAndLargeValuesShowWhole() {
        SignalsFixture f;
        AddLargePortfolio(3, kToday);
        MManager::ActivePortfolioRN = 3;
        f_segf* w = f.open();
        QVERIFY(w);
        QCOMPARE(w->grid()->rows(), kLargePortfolioMembers + 1);
        QVERIFY2(CutColumns(w->grid(), false).isEmpty(), qPrintable(CutColumns(w->grid(), false)));
        for (const int row : {1, 50, kLargePortfolioMembers}) {
            w->grid()->setGridCell(row, 1);
            w->fgrid_Click();
            const QStringList wrong = CutOrOverlappingWindowTexts(w);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("row %1: ").arg(row) + wrong.join(QStringLiteral("; "))));
        }
    }

    // Printed, the grid shows what the window shows: a column cut by the grid's edge, its pink
    // cells and its texts stop there, under neither scroll bar nor past the frame.
    void printedGridStaysInsideItsRectangle() {
        TestHome home;
        QWidget window;
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        window.setAutoFillBackground(true);
        window.resize(520, 320);
        auto* grid = new SignalsGrid(&window);
        grid->setGeometry(110, 90, 300, 150);
        grid->setDataRows(12);
        GridRow row;
        for (GridCell& cell : row.cells) {
            cell.text = QStringLiteral("Ipercomprato");
            cell.back = Rgb{255, 192, 192};
        }
        for (int r = 1; r <= 12; ++r)
            grid->writeRow(r, row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Some column is cut by the grid's right edge.
        const QRect viewport = grid->viewport()->rect();
        bool cut = false;
        for (int c = 0; c < ColumnCount && !cut; ++c)
            if (!grid->isColumnHidden(c)) {
                const int left = grid->columnViewportPosition(c);
                cut = left < viewport.right() && left + grid->columnWidth(c) > viewport.right() + 1;
            }
        QVERIFY(cut);

        const QString pdf = home.path() + QStringLiteral("griglia.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPageLayout layout = printer.pageLayout();
        layout.setOrientation(OrientationFor(QSizeF(window.size()), printer));
        QVERIFY(PrintWidget(&window, &printer));
        constexpr int dpi = 100;
        const PdfPage page = ReadPdfPage(pdf, dpi);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QVERIFY(page.text.contains(QStringLiteral("Ipercomprato")));
        // The grid's rectangle on the page; everything else of the window is white.
        const QRectF placed = PlaceOnPage(QSizeF(window.size()), layout.paintRectPixels(dpi));
        const double scale = placed.width() / window.width();
        const QRectF onPage(placed.left() + grid->x() * scale, placed.top() + grid->y() * scale,
                            grid->width() * scale, grid->height() * scale);
        const QRect ink = InkBounds(page.picture);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(onPage.adjusted(-2, -2, 2, 2).contains(QRectF(ink)),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside the grid's %5,%6 %7x%8")
                                .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                .arg(onPage.x()).arg(onPage.y()).arg(onPage.width()).arg(onPage.height())));
        // And the grid is drawn: its cut column reaches its right part.
        QVERIFY(ink.right() > onPage.center().x());
    }

    void securitiesWithoutQuotesAreTold() {
        SignalsFixture f;
        RecordingMainForm form;
        MManager::MainForm = &form;
        f_segf* w = f.open();
        QVERIFY(w);
        QCOMPARE(form.text, QStringLiteral("Nessuna quotazione registrata per Beta."));
        addQuote(12, QDate(2012, 3, 15), 7);
        w->LoadGrid();
        QCOMPARE(form.text, QStringLiteral("Nessuna quotazione di Beta nel periodo: l'ultima registrata è del 15/03/2012."));
        sql(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 13"));
        w->LoadGrid();
        QCOMPARE(form.text, QStringLiteral("Nessuna quotazione nel periodo per: Beta (ultima del 15/03/2012), Gamma "
                                           "(nessuna registrata)"));
        w->close();
        MManager::MainForm = nullptr;
    }

    // A stored row holding a value that is not finite is left out, as the charts leave it out: the
    // security's row is the one built without that quote, whichever field holds the value.
    void nonFiniteQuoteIsLeftOut_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // SQLite reads 9e999 as infinity
        QTest::newRow("close") << "Chiusura" << "9e999";
        QTest::newRow("volume, which the grid does not read") << "Volume" << "9e999";
    }
    void nonFiniteQuoteIsLeftOut() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        SignalsFixture f;
        const QString day = kToday.addDays(-3).toString(Qt::ISODate);
        sql(QStringLiteral("UPDATE Valori SET %1 = %2 WHERE RNTitolo = 11 AND Data = ?").arg(field, value),
            {day});
        f_segf* w = f.open();
        QVERIFY(w);
        const QStringList with = RowState(w->grid(), 1);
        sql(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 11 AND Data = ?"), {day});
        w->LoadGrid();
        QCOMPARE(RowState(w->grid(), 1), with);
        w->close();
    }

    // A quote query that fails counts as no quotes, and the build says so once.
    void failingQueryReportedOnce() {
        SignalsFixture f;
        sql(QStringLiteral("DROP TABLE Valori"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f_segf* w = f.open();
        QVERIFY(w);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QVERIFY(f.home.dialogs().shown[0].text.startsWith(QStringLiteral("Errore: ")));
        QCOMPARE(w->grid()->rows(), 6);
        QCOMPARE(Cell(w, 5, ColRN), QStringLiteral("15"));
        QVERIFY(Cell(w, 5, ColDate).isEmpty());
        w->close();
    }

    // F3 while another copy holds the whole file: the build stops at its first refused read, after one
    // wait, and the window goes with a message naming what it could not read; no grid is left behind
    // to pass for the portfolio's signals, and none stood empty in the frame during the wait.
    void firstBuildUnderAnotherCopysLock() {
        WindowShowings showings(QStringLiteral("f_segf"));
        SignalsFixture f;
        auto frame = std::make_unique<frmMain>();
        MManager::MainForm = frame.get();
        frame->show();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        SetLockWaitTime(DataDatabase(), 1000);
        const qint32 current = MManager::CurrentSecurityRN = 99;
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            const LockWaits waits;
            QTest::keyClick(frame->windowHandle(), Qt::Key_F3);
            QTRY_COMPARE(f.home.dialogs().shown.size(), 1);
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") +
                     LoadRefusedText(QStringLiteral("i titoli del Portafoglio Crescita")));
        QTRY_VERIFY(!OpenRegisteredWindow(QStringLiteral("f_segf")));
        QTRY_VERIFY(frame->mdiArea()->subWindowList().isEmpty());
        QCOMPARE(MManager::CurrentSecurityRN, current);
        QCOMPARE(showings.count, 0);
        frame.reset();
        MManager::MainForm = nullptr;
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A double-click on a row's chart cell while another copy holds the whole file, the chart of
    // another security shown last and closed since: one wait, no chart window, and the message
    // names the chart of the security clicked; the current security stays the one before.
    void chartFromARowUnderAnotherCopysLock() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        RegisterTechChart(); // the real chart in place of the stand-in
        MManager::CurrentSecurityRN = 13;
        const Result read = LoadSecurityParams();
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(MManager::SecurityParams.Nome.trimmed(), QStringLiteral("Gamma"));
        QTableWidget* grid = w->grid();
        const QPoint at = grid->viewport()->mapTo(w, grid->visualItemRect(grid->item(0, ColChart)).center());
        SetLockWaitTime(DataDatabase(), 1000);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 4000, "BEGIN EXCLUSIVE");
            const LockWaits waits;
            QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, at);
            QTRY_COMPARE(f.home.dialogs().shown.size(), 1);
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("il grafico di Alfa")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        QCOMPARE(MManager::AdvancedChartWindowOpen, 0);
        QCOMPARE(MManager::CurrentSecurityRN, 13);
        VERIFY_DIALOGS_DONE(f.home);

        // The file free again, the same double-click opens the chart on Alfa with its indicator.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, at);
        auto* chart = dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        QVERIFY(chart);
        QCOMPARE(MManager::CurrentSecurityRN, 11);
        QCOMPARE(chart->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Alfa  [Mib 30]"));
        QCOMPARE(chart->combo1->currentText(), QStringLiteral("MACD"));
        delete chart;
        w->close();
    }

    // Riaggiorna while another copy takes the file after the first security: the build stops there
    // rather than leave the other rows empty as if they had no quotes, the grid shows again what the
    // last build read, the current security is the one before, and the message names what was not read.
    void rebuildUnderAnotherCopysLock() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList before;
        for (int r = 1; r < w->grid()->rows(); ++r)
            before += RowState(w->grid(), r);
        const qint32 current = MManager::CurrentSecurityRN = 99;
        SetLockWaitTime(DataDatabase(), 1000);
        std::optional<LockHolder> other;
        // The other copy takes the file as the first row is written.
        connect(w->grid(), &QTableWidget::itemChanged, w, [&other](QTableWidgetItem* item) {
            if (!other && item->row() == 0 && item->column() == ColTitle && !item->text().isEmpty())
                other.emplace(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
        });
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QPushButton* aggiorna = w->button("aggiorna");
        const QPoint at = aggiorna->mapTo(w, aggiorna->rect().center());
        QTest::mouseMove(w->windowHandle(), at);
        const LockWaits waits;
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(waits.count(), 1);
        QVERIFY(other);
        other.reset();
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") + LockRefusalText() +
                     QStringLiteral(
                         ": non è stato possibile leggere le quotazioni di Beta; la griglia mostra ancora i "
                         "segnali letti in precedenza. Riaggiornare al termine del suo lavoro."));
        QStringList after;
        for (int r = 1; r < w->grid()->rows(); ++r)
            after += RowState(w->grid(), r);
        QCOMPARE(after, before);
        QCOMPARE(MManager::CurrentSecurityRN, current);
        QVERIFY(!w->building() && aggiorna->isEnabled());
        w->close();
        VERIFY_DIALOGS_DONE(f.home);
    }

    void menuCommandDoesNotRebuild() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        w->grid()->item(0, ColTitle)->setText(QStringLiteral("kept"));
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_segf")), int(QDialog::Accepted));
        QCOMPARE(OpenRegisteredWindow(QStringLiteral("f_segf")), w);
        QTest::qWait(20);
        QCOMPARE(Cell(w, 1, ColTitle), QStringLiteral("kept"));
        w->aggiorna_Click();
        QCOMPARE(Cell(w, 1, ColTitle), QStringLiteral("Alfa   (Mib 30)"));
        w->close();
    }

    void anotherPortfolioCancelled() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        WhenModalShows([](QWidget* d) { qobject_cast<f_open*>(d)->annulla->click(); });
        w->button("scegli")->click();
        QTRY_VERIFY(!w->building());
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QVERIFY(w->valueLabel("l_nomep")->text().isEmpty());
        QVERIFY(w->valueLabel("l_gestp")->text().isEmpty());
        QCOMPARE(w->grid()->rows(), 2);
        QVERIFY(Cell(w, 1, ColRN).isEmpty());
        QVERIFY(w->button("esporta")->isEnabled());
        // The empty row fills the gauges with zeros, and a double-click on it opens nothing.
        const qint32 before = MManager::CurrentSecurityRN;
        w->grid()->setGridCell(1, ColChart);
        w->fgrid_DblClick();
        QVERIFY(opened.isEmpty());
        QCOMPARE(MManager::CurrentSecurityRN, before);
        QCOMPARE(w->valueLabel("lbv")->text(), QStringLiteral("0,00"));
        QVERIFY(w->valueLabel("lb2")->text().isEmpty());
        QCOMPARE(w->dial(2)->tickValues(true).size(), 0);
        w->close();
    }

    void exportFromTheWindow() {
        SignalsFixture f;
        QVERIFY(InstallExportFolders(f.home.path()));
        f_segf* w = f.open();
        QVERIFY(w);
        w->button("esporta")->click();
        const QString txt = f.home.path() + QStringLiteral("Export/Txt/Crescita_20261211.txt");
        QFile file(txt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // One block per security of the grid.
        QCOMPARE(text.count("a Breve Termine --->"), 5);
        for (const char* html : {"Export/Html/Crescita_20261211.htm", "Export/Html/Crescita_20261211_N.htm"})
            QVERIFY(QFile::exists(f.home.path() + QLatin1String(html)));
        w->close();
    }

    // Esporta Note while another copy holds the whole file: the notes that could not be read are
    // named, with the portfolio whose notes were not exported, and the earlier reports stay.
    void exportUnderAnotherCopysLock() {
        SignalsFixture f;
        QVERIFY(InstallExportFolders(f.home.path()));
        const QString txt = f.home.path() + QStringLiteral("Export/Txt/Crescita_20261211.txt");
        QFile earlier(txt);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        f_segf* w = f.open();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QPushButton* esporta = w->button("esporta");
        const QPoint at = esporta->mapTo(w, esporta->rect().center());
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QTest::mouseMove(w->windowHandle(), at);
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") + LockRefusalText() +
                     QStringLiteral(
                         ": non è stato possibile leggere le note di Alfa (Mib 30); le note di trading del "
                         "Portafoglio Crescita non sono state esportate e i file di esportazione restano "
                         "come erano"));
        QFile kept(txt);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
        w->close();
        VERIFY_DIALOGS_DONE(f.home);
    }

    void aggiornaAndCloseMidBuild() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        bool disabledMidBuild = false;
        QString secondRowMidBuild;
        QTimer::singleShot(0, w, [&] {
            disabledMidBuild = !w->button("aggiorna")->isEnabled() && !w->button("scegli")->isEnabled() &&
                               !w->button("esporta")->isEnabled();
            secondRowMidBuild = Cell(w, 2, ColRN);
            w->aggiorna_Click(); // refused: no build inside a build
            w->scegli_Click();   // refused as well: no portfolio opener shows
        });
        w->aggiorna_Click();
        QVERIFY(disabledMidBuild);
        QVERIFY(secondRowMidBuild.isEmpty());
        QCOMPARE(Cell(w, 5, ColRN), QStringLiteral("15"));
        QVERIFY(w->button("aggiorna")->isEnabled());

        QPointer<f_segf> guard(w);
        QTimer::singleShot(0, w, [w] { w->close(); });
        w->aggiorna_Click();
        QTRY_VERIFY(!guard);
        QCOMPARE(MManager::SignalsWindowOpen, qint16(0));
        QCOMPARE(MManager::CurrentSecurityRN, 11); // the build ended after its first security
    }

    void gaugesOfARow() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        // The activation after the first build shows row 1.
        QCOMPARE(w->grid()->gridRow(), 1);
        QCOMPARE(w->grid()->gridCol(), 1);
        QCOMPARE(w->valueLabel("lb1")->text(), Cell(w, 1, ColRsi));
        QCOMPARE(w->dial(1)->needleValue(1), CellNumber(Cell(w, 1, ColRsi)));

        w->grid()->setGridCell(5, 4);
        w->fgrid_Click();
        QCOMPARE(w->grid()->gridCol(), 4);
        QCOMPARE(w->valueLabel("lb2")->text(), Cell(w, 5, ColRoc));
        QCOMPARE(w->valueLabel("lbvma")->text(), Cell(w, 5, ColHighest));
        QCOMPARE(w->dial(2)->minimum(), RoundHalfAwayOf(Cell(w, 5, ColRocMin), 1));
        const double H = CellNumber(Cell(w, 5, ColHighest)), L = CellNumber(Cell(w, 5, ColLowest)),
                     C = CellNumber(Cell(w, 5, ColLast));
        QCOMPARE(w->barGauge()->value(), int(std::nearbyint(255 * (C - L) / (H - L))));
        // The RSI dial keeps its design whatever the row.
        QCOMPARE(w->dial(1)->minimum(), 0.0);
        QCOMPARE(w->dial(1)->maximum(), 100.0);

        // A key released in the grid fills from the then current row.
        w->grid()->setGridCell(4, 1);
        QTest::keyRelease(w->grid(), Qt::Key_Shift);
        QCOMPARE(w->valueLabel("lb4")->text(), Cell(w, 4, ColTrack));
        w->close();
    }

    // Inside the frame: becoming the active child again reselects row 1 and fills the gauges.
    void activationInTheFrame() {
        SignalsFixture f;
        QMdiArea area;
        area.resize(1200, 900);
        auto* w = new f_segf;
        QMdiSubWindow* sub = area.addSubWindow(w, ChildFrameFlags(w)); // as the frame adds it
        QMdiSubWindow* other = area.addSubWindow(new QWidget);
        area.show();
        sub->show();
        other->show();
        QTRY_VERIFY(!w->building());
        // A fixed border without a maximise button, at its place in the frame.
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(sub->pos(), QPoint(3, 23));
        // A drag on its corner leaves its size as it was.
        const QSize size = sub->size();
        const QPoint corner(sub->width() - 2, sub->height() - 2);
        const auto send = [sub](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, sub->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(sub, &e);
        };
        send(QEvent::MouseMove, corner, Qt::NoButton);
        send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
        send(QEvent::MouseMove, corner + QPoint(60, 40), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, corner + QPoint(60, 40), Qt::NoButton);
        QCOMPARE(sub->size(), size);
        area.setActiveSubWindow(other);
        w->grid()->setGridCell(3, 4);
        w->fgrid_Click();
        QCOMPARE(w->valueLabel("lb1")->text(), Cell(w, 3, ColRsi));
        area.setActiveSubWindow(sub);
        QCOMPARE(w->grid()->gridRow(), 1);
        QCOMPARE(w->grid()->gridCol(), 1);
        QCOMPARE(w->valueLabel("lb1")->text(), Cell(w, 1, ColRsi));
    }

    // Made active during a long command, the window leaves its row and gauges as they are; it
    // reselects row 1 once the command has ended.
    void activationDuringACommandWaitsForItsEnd() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->grid()->setGridCell(3, 4);
        w->fgrid_Click();
        {
            BusyScope busy(QStringLiteral("Elaborazione ..."));
            w->windowHandle()->requestActivate();
            QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000));
            QCOMPARE(w->grid()->gridRow(), 3);
            QCOMPARE(w->valueLabel("lb1")->text(), Cell(w, 3, ColRsi));
        }
        QTRY_COMPARE(w->grid()->gridRow(), 1);
        QCOMPARE(w->valueLabel("lb1")->text(), Cell(w, 1, ColRsi));
        w->close();
    }

    void headerOnlyGridLeavesThePanel() {
        SignalsFixture f;
        f_segf w; // not built yet: the header row alone
        QCOMPARE(w.grid()->rows(), 1);
        w.fgrid_Click();
        w.fgrid_DblClick();
        QCOMPARE(w.valueLabel("lb1")->text(), QStringLiteral("0.00"));
        QCOMPARE(w.dial(2)->minimum(), -10.0);
        QVERIFY(opened.isEmpty());
    }

    void chartFromARow() {
        SignalsFixture f;
        f_segf* w = f.open();
        QVERIFY(w);
        MManager::ChosenNodeIndex = 4;
        w->grid()->setGridCell(1, ColValue);
        w->fgrid_DblClick();
        QVERIFY(opened.isEmpty());
        QCOMPARE(MManager::ChosenNodeIndex, 4);

        w->grid()->setGridCell(1, ColChart);
        w->fgrid_DblClick();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].rn, 11);
        QCOMPARE(opened[0].name, QStringLiteral("Alfa"));
        QCOMPARE(opened[0].indicator, 2); // "MACD"
        // The chart makes the security current once it has read it, not the grid before.
        QCOMPARE(MManager::ChosenNodeIndex, 4);
        QCOMPARE(w->grid()->gridCol(), int(ColChart));
        // The double-click rounds the MACD dial to two decimals.
        QCOMPARE(w->dial(3)->minimum(), RoundHalfAwayOf(Cell(w, 1, ColMacdMin), 2));

        w->grid()->setGridCell(3, ColChart);
        w->fgrid_DblClick();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[1].rn, 13);
        QCOMPARE(opened[1].name, QStringLiteral("Gamma"));
        QCOMPARE(opened[1].indicator, -1); // "Stocastico": the chart keeps its own choice
        w->close();
    }

private:
    static double RoundHalfAwayOf(const QString& text, int decimals) {
        return Signals::RoundHalfAway(CellNumber(text), decimals);
    }
};

QTEST_MAIN(TestSignalsWindow)
#include "tst_window.moc"
