// The analysis windows over a small portfolio: what their grids and charts show, the copy of a
// grid selection, and what they do while another copy of the program holds the data file.

#include "portfoliofixture.h"
#include "portfolio/analysisgrid.h"
#include "portfolio/f_anaf.h"
#include "portfolio/f_anafp.h"
#include "portfolio/f_anap.h"
#include "portfolio/performance.h"
#include "portfolio/returns.h"
#include "widgets/dialgauge.h"
#include "portfolio/portfolionames.h"
#include "widgets/analysischart.h"
#include "support/gridcheck.h"
#include "support/largeportfolio.h"
#include "support/textcheck.h"
#include "core/lockwait.h"
#include "core/printing.h"
#include "mainwindow/frmmain.h"
#include "support/lockholder.h"
#include "support/pdfpage.h"
#include "support/recordingmainform.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>

namespace {

void addQuote(qint32 security, const QDate& day, double close)
{
    // Stores only a close for the day; the other quote columns stay empty.
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"), {security, DbDate(day), close});
}

void addPurchase(qint32 rn, qint32 portfolio, qint32 security, double valQuota, double units, double paid,
                 const QDate& quoteDay, const QString& tipo = QStringLiteral("A"))
{
    // Units bought at valQuota for paid, dated and quoted on quoteDay. RNOperazione 0 keeps the
    // row from being a sub-operation like Delta's in portfolioReturns, which points at operation
    // 3.
    sql(QStringLiteral("INSERT INTO Operazioni (RN, Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, Quote, "
                       "ValQuota, DtQuota, RNOperazione) VALUES (?, ?, ?, ?, ?, 'ACQUISTO QUOTE', ?, ?, ?, ?, 0)"),
        {rn, DbDate(quoteDay), portfolio, security, tipo, paid, units, valQuota, DbDate(quoteDay)});
}

// Every control of each titled frame of the window stands below its title's letters, and the grid's
// columns keep at least their layout widths and show every text whole.
void CheckLayout(QWidget* window, const QTableWidget* grid, const QList<int>& widthsTwips)
{
    for (auto* box : window->findChildren<QGroupBox*>()) {
        if (box->title().isEmpty())
            continue;
        // The option copies what the group box would draw, so the style reports where it places
        // the title. The baseline is the label's top plus the font's ascent: a label at 4 with an
        // ascent of 13 gives 17. A direct child starting above that would overlap the letters.
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        const int baseline = label.top() + QFontMetrics(box->font()).ascent();
        for (auto* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(child->y() >= baseline, qPrintable(box->title() + " covered by " + child->metaObject()->className()));
    }
    // The performance window passes no grid, so only its frames are checked.
    if (!grid)
        return;
    // Widths come in twips, 15 to a pixel, so 3600 becomes 240. An entry of 1 still needs 1 pixel
    // through max, since 1/15 is 0.
    for (int c = 0; c < widthsTwips.size(); ++c) {
        QVERIFY(grid->columnWidth(c) >= std::max(1, widthsTwips[c] / 15));
    }
    // CutColumns is called a second time only to print its list when the check fails.
    QVERIFY2(CutColumns(grid, false).isEmpty(), qPrintable(CutColumns(grid, false)));
}

// Pensione: Alfa bought once, quoted on 14/03/2002; Beta, never bought.
void AddSmallPortfolio() {
    addPortfolio(1, "Pensione");
    addShare(10, "Alfa");
    addShare(20, "Beta");
    addQuote(10, QDate(2002, 3, 13), 11);
    addQuote(10, QDate(2002, 3, 14), 12);
    // Ten units at 10 for 100, a year before the last close of 12.
    addPurchase(1, 1, 10, 10, 10, 100, QDate(2001, 3, 14));
    MManager::ActivePortfolioRN = 1;
    MManager::ActivePortfolioName = QStringLiteral("Pensione");
}

// Clicks a button through the frame's window, the pointer coming over it first as a person's does.
void ClickThroughFrame(QWidget* frame, QWidget* button) {
    // The click goes to the frame's QWindow at the button's point in frame coordinates, so it
    // passes through the frame and its subwindows as real input does. The move comes first, so the
    // pointer enters the button before the press.
    const QPoint at = button->mapTo(frame, button->rect().center());
    QTest::mouseMove(frame->windowHandle(), at);
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, at);
}

QPushButton* ButtonNamed(QWidget* window, const QString& text) {
    // Matches the whole text, mnemonic ampersand included, and returns the first match or nullptr.
    for (auto* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QStringList RowTexts(const QTableWidget* grid, int row)
{
    QStringList out;
    // Always nine texts, with an empty one where a cell has no item, so rows compare as whole
    // lists.
    for (int c = 0; c < 9; ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

} // namespace

class TestAnalyses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portfolioReturns() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2002, 6, 1), QTime(12, 0));
        addPortfolio(1, "Pensione");
        addShare(10, "Alfa");
        addShare(20, "Beta");
        addShare(30, "Gamma");  // no quotes
        addShare(40, "Delta");  // only a sub-operation: no row
        sql(QStringLiteral("UPDATE Titoli SET Nome = 'Fondo Obbligazionario Euro a Lungo Termine' WHERE RN = 30"));
        const QDate last(2002, 3, 14);
        addQuote(10, last.addDays(-1), 11);
        addQuote(10, last, 12);
        addQuote(20, QDate(2002, 5, 2), 22);
        addPurchase(1, 1, 10, 10, 10, 100, QDate(2001, 3, 14));
        addPurchase(2, 1, 10, 12, 5, 60, last, "S");
        // With purchases 1 and 2, Alfa holds 10+5+2.5 = 17.5 units paid 100+60+20 = 180.
        addPurchase(3, 1, 10, 8, 2.5, 20, QDate(2000, 3, 14));
        addPurchase(4, 1, 20, 20, 100, 2000, QDate(2001, 5, 2));
        addPurchase(5, 1, 30, 5, 3, 15, QDate(2001, 5, 2));
        sql(QStringLiteral("INSERT INTO Operazioni (RN, RNPortafoglio, RNTitolo, Tipo, RNOperazione) VALUES (6, 1, 40, 'A', 3)"));
        MManager::ActivePortfolioRN = 1;

        f_anap w;
        auto* g = w.grid();
        QCOMPARE(g->rowCount(), 5);
        // Alfa's row is dated on its earliest purchase, 14/03/00. Its 17.5 units at the last close
        // of 12 are 210, which is 30 over the 180 paid.
        QCOMPARE(RowTexts(g, 1), QStringList({"1", "14/03/00", "Alfa      (Mib 30)", "180.000", "17.500", "30.000",
                                               "210.000", "23.33", "15.00"}));
        // Beta's 100 units at 22 are 2,200, which is 200 over the 2,000 paid: 10.00 %.
        QCOMPARE(RowTexts(g, 2), QStringList({"2", "02/05/01", "Beta      (Mib 30)", "2,000.000", "100.000",
                                               "200.000", "2,200.000", "10.00", "10.00"}));
        // Gamma has no quote, so its value columns stay empty, while the long name must still show
        // whole.
        QCOMPARE(RowTexts(g, 3), QStringList({"3", "02/05/01", "Fondo Obbligazionario Euro a Lungo Termine      (Mib 30)",
                                               "15.000", "3.000", "", "", "", ""}));
        // The totals row is dated on the clock's day and sums the members: 180+2,000+15 paid,
        // 17.5+100+3 units and 210+2,200 in value.
        QCOMPARE(RowTexts(g, 4), QStringList({" ", "01/06/02", "VALORI TOTALI (€):", "2,195.000", "120.500",
                                               "230.000", "2,410.000", "16.67", "12.50"}));
        QCOMPARE(g->item(2, 5)->foreground().color(), QColor(0, 0, 128));
        CheckLayout(&w, g, {300, 800, 3600, 1250, 1000, 1250, 1250, 850, 850, 1});
        QCOMPARE(MManager::PortfolioStatsWindowOpen, qint16(0));  // not shown yet
        QCOMPARE(MManager::GridClipText, QString());             // filling copies nothing

        const auto& pie3d = w.chart(1)->data();
        QCOMPARE(pie3d.pointCount, 3);
        // Beta's 2,200 is the pie's second point; the other chart's first value is Alfa's last
        // column, 15.
        QCOMPARE(pie3d.series[0][1], std::optional<double>(2200));
        QCOMPARE(w.chart(2)->data().labels, QStringList({"1", "2", "3"}));
        QCOMPARE(w.chart(2)->data().series[0][0], std::optional<double>(15));

        // Rows 1-2 by columns 3-4: cells are joined by tabs and rows by a carriage return, and the
        // clipboard receives the same text.
        g->setRangeSelected(QTableWidgetSelectionRange(1, 3, 2, 4), true);
        QCOMPARE(MManager::GridClipText, QString("180.000\t17.500\r2,000.000\t100.000"));
        QCOMPARE(QApplication::clipboard()->text(), MManager::GridClipText);
    }

    // A hundred members bought for eight-digit amounts: every amount and name whole in the grid, the
    // charts' texts whole and apart, and the pies' legends telling how many members they leave out.
    void largePortfolioShowsEveryTextWhole() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2026, 12, 11), QTime(12, 0));
        AddLargePortfolio(7, QDate(2026, 12, 11));
        MManager::ActivePortfolioRN = 7;
        FrameMainForm frame;
        auto* opened = new f_anap;
        f_anap& w = *opened;
        frame.addChildWindow(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        // One row for each member, plus the first row and the totals.
        QCOMPARE(w.grid()->rowCount(), kLargePortfolioMembers + 2);
        // Widened in the frame as far as its columns need: all of them in view, the window in the frame.
        QVERIFY2(CutColumns(w.grid()).isEmpty(), qPrintable(CutColumns(w.grid())));
        // The subwindow lies wholly inside the MDI viewport.
        QVERIFY(frame.area->viewport()->rect().contains(w.parentWidget()->geometry()));
        QCOMPARE(w.grid()->item(1, 3)->text(), QStringLiteral("54,386,252.278"));
        QVERIFY(w.grid()->item(kLargePortfolioMembers + 1, 3)->text().size() > 16); // billions in the totals
        CheckLayout(&w, w.grid(), {300, 800, 3600, 1250, 1000, 1250, 1250, 850, 850, 1});
        for (int which = 1; which <= 3; ++which) {
            const AnalysisChart* chart = w.chart(which);
            const QString wrong = CutOrOverlappingTexts(chart->texts(), QRectF(chart->rect()));
            QVERIFY2(wrong.isEmpty(), qPrintable(chart->data().title + QStringLiteral(": ") + wrong));
        }
        for (int which : {1, 3}) {
            const QList<DrawnText> texts = w.chart(which)->texts();
            // Each pie's texts are its title, the names it lists and a last row counting the rest.
            // With 100 members and 8 listed, that row reads ... e altri 92.
            const int listed = int(texts.size()) - 2; // less the title and the last row
            QCOMPARE(texts.last().text, QStringLiteral("... e altri %1").arg(kLargePortfolioMembers - listed));
        }
    }

    // Printed to a PDF file, the window's texts are drawn text and the window fills the page.
    void portfolioReturnsPrinted() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2002, 6, 1), QTime(12, 0));
        addPortfolio(1, "Pensione");
        addShare(10, "Alfa");
        addShare(20, "Beta");
        addQuote(10, QDate(2002, 3, 14), 12);
        addQuote(20, QDate(2002, 5, 2), 22);
        addPurchase(1, 1, 10, 10, 10, 100, QDate(2001, 3, 14));
        addPurchase(2, 1, 20, 20, 100, 2000, QDate(2001, 5, 2));
        MManager::ActivePortfolioRN = 1;
        // The main form's paper is a QPrinter writing PDF into the test folder. MainForm points at
        // it only while the window prints.
        PrintingMainForm main;
        MManager::MainForm = &main;
        const QString pdf = f.home.path() + QStringLiteral("analisi.pdf");
        main.paper.setOutputFormat(QPrinter::PdfFormat);
        main.paper.setOutputFileName(pdf);
        {
            f_anap w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            PrintWindow(&w);
        }
        MManager::MainForm = nullptr;
        // Printing showed no dialog.
        QVERIFY(f.home.dialogs().shown.isEmpty());
        const PdfPage page = ReadPdfPage(pdf, 50);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        // simplified collapses the grid's padding, so Alfa      (Mib 30) is searched as Alfa (Mib
        // 30).
        const QString text = page.text.simplified();
        for (const char* shown : {"Alfa (Mib 30)", "VALORI TOTALI", "2,000.000"})
            QVERIFY2(text.contains(QLatin1String(shown)), qPrintable(QLatin1String(shown) + QStringLiteral(" not in ") + text));
        const QString fill = CheckFillsPrintableArea(page, main.paper.pageLayout(), 50);
        QVERIFY2(fill.isEmpty(), qPrintable(fill));
    }

    void oneSecurityHasTwoChartPoints() {
        PortfolioFixture f;
        addPortfolio(1, "Solo");
        addShare(10, "Alfa");
        addQuote(10, QDate(2002, 3, 14), 12.5);
        addPurchase(1, 1, 10, 10, 1, 10, QDate(2002, 3, 14));
        MManager::ActivePortfolioRN = 1;
        f_anap w;
        // The first row, Alfa and the totals.
        QCOMPARE(w.grid()->rowCount(), 3);
        const auto& data = w.chart(1)->data();
        QCOMPARE(data.pointCount, 2);
        QCOMPARE(data.series[0][0], std::optional<double>(12));  // 12.5 rounds to even
        // The second point has no value.
        QVERIFY(!data.series[0][1]);
    }

    void emptyPortfolio() {
        PortfolioFixture f;
        addPortfolio(1, "Vuoto", "Banca X");
        MManager::ActivePortfolioRN = 1;
        f_anap w;
        // With no members there is a single row with no item, and all three charts are hidden.
        QCOMPARE(w.grid()->rowCount(), 1);
        QVERIFY(!w.grid()->item(0, 0));
        for (int c = 1; c <= 3; ++c)
            QVERIFY(w.chart(c)->isHidden());
    }

    void securityReturnsByOperation() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2002, 6, 1), QTime(12, 0));
        addPortfolio(1, "Pensione");
        addShare(10, "Alfa");
        addShare(20, "Beta");  // no quotes
        const QDate last(2002, 3, 14);
        addQuote(10, last, 12);
        // Bought on the last quote's day at that close, so the gain is 0.00, shown in dark red.
        addPurchase(1, 1, 10, 12, 1, 12, last);
        // Bought at 10, 730 days before the last close of 12: 20.00 % in column 9 and 10.00 in
        // column 10.
        addPurchase(2, 1, 10, 10, 1, 10, last.addDays(-730), "S");
        // Bought at a quota value of 0, so no percentage can be taken, but the unit still counts
        // 12 at the last close.
        addPurchase(3, 1, 10, 0, 1, 5, last.addDays(-10));
        MManager::ActivePortfolioRN = 1;
        MManager::CurrentSecurityRN = 10;
        // The last quote's day reads as in the other windows, even where the locale's short date
        // spells the month.
        const QLocale before;
        // Only the window's construction runs under the C locale; the default is restored right
        // after.
        QLocale::setDefault(QLocale::c());
        f_anaf w;
        QLocale::setDefault(before);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("l_ultdata"))->text(), QStringLiteral("14/03/2002"));
        auto* g = w.grid();
        // Rows follow the purchase dates, 14/03/00 first, then the totals on the clock's day,
        // where three units at 12 make 36.
        QCOMPARE(g->rowCount(), 5);
        QCOMPARE(w.windowTitle(), QString("Analisi Statistica delle Quote del Titolo Selezionato ...   [Portafoglio: Pensione]"));
        QCOMPARE(g->item(1, 0)->text(), QString("14/03/00"));
        QCOMPARE(g->item(1, 9)->text(), QString("20.00"));
        QCOMPARE(g->item(1, 10)->text(), QString("10.00"));
        QCOMPARE(g->item(2, 9)->text(), QString(""));  // bought at 0: no percentage
        QCOMPARE(g->item(2, 8)->text(), QString("12.000"));
        QCOMPARE(g->item(3, 10)->text(), QString("0.00"));
        QCOMPARE(g->item(3, 10)->foreground().color(), QColor(128, 0, 0));
        QCOMPARE(g->item(4, 0)->text(), QString("01/06/02"));
        QCOMPARE(g->item(4, 8)->text(), QString("36.000"));
        QCOMPARE(g->item(4, 9)->text(), QString("10.00"));
        QCOMPARE(g->item(4, 10)->text(), QString("5.00"));
        CheckLayout(&w, g, {900, 2000, 1400, 1000, 900, 1, 1, 1200, 1300, 1200, 1200, 1});

        // A security without quotes changes the labels, not the grid.
        MManager::CurrentSecurityRN = 20;
        // Recomputes for Beta, which has no quotes.
        w.CalcQuoteFondo();
        QCOMPARE(g->rowCount(), 5);
        QCOMPARE(g->item(4, 10)->text(), QString("5.00"));
    }

    void performance() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2002, 6, 4), QTime(12, 0));
        addShare(10, "Alfa");
        const QDate d1(2001, 6, 4);
        // Four closes a year apart end to end: 10, 10.5, 9.5 and 11, with changes of 1, 6, -7 and
        // 0.
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (10, ?, 10, 1), "
                           "(10, ?, 10.5, 6), (10, ?, 9.5, -7), (10, ?, 11, 0)"),
            {DbDate(d1), DbDate(d1.addDays(100)), DbDate(d1.addDays(200)), DbDate(d1.addDays(365))});
        MManager::CurrentSecurityRN = 10;
        f_anafp w;
        CheckLayout(&w, nullptr, {});
        // The default period: a year back to today.
        QCOMPARE(w.t_dt1->text(), QString("04/06/2001"));
        QCOMPARE(w.t_dt2->text(), QString("04/06/2002"));
        // First and last close of the period and its days; going from 10 to 11 is 10.00 %.
        QCOMPARE(w.lab1->text(), QString("10.00"));
        QCOMPARE(w.lab2->text(), QString("11.00"));
        QCOMPARE(w.lab3->text(), QString("365"));
        QCOMPARE(w.vu1->caption(3), QString("10.00 %"));
        QCOMPARE(w.vu1->caption(5), QString("9.89 %"));
        // The largest rise is 6 and the largest fall 7. The mean rise is (1+6)/2 = 3.5 and the
        // mean fall -7, with the change of 0 counted in neither.
        QCOMPARE(w.vu2->caption(3), QString("6.00 %"));
        QCOMPARE(w.vu3->caption(3), QString("7.00 %"));
        QCOMPARE(w.vu2->toolTip(), QString("Indicatore della Variazione Media Positiva Giornaliera del Titolo: 3.50"));
        QCOMPARE(w.vu3->toolTip(), QString("Indicatore della Variazione Media Negativa Giornaliera del Titolo: -7.00"));
        QCOMPARE(w.vu2->needleValue(), 3.5);
        QCOMPARE(w.vu3->needleValue(), 5.4);

        // One quote: no days, an undefined yearly figure at 0; no fall: the tip ends at the colon.
        w.t_dt1->setText("12/09/2001");
        // This day is 100 days after the first quote and its change is 6, so there is no fall.
        w.t_dt2->setText("12/09/2001");
        w.calc_Click();
        QCOMPARE(w.lab3->text(), QString("0"));
        QCOMPARE(w.vu1->caption(5), QString("0.00 %"));
        QCOMPARE(w.vu1->needleValue(), 0.0);
        QCOMPARE(w.vu3->toolTip(), QString("Indicatore della Variazione Media Negativa Giornaliera del Titolo: "));

        // A start after the end: the message, the typed dates stay.
        w.t_dt1->setText("01/01/2002");
        w.t_dt2->setText("01/01/2001");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.calc_Click();
        QVERIFY(f.home.dialogs().shown.last().text.startsWith("Valori non presenti per le Date selezionate"));
        QVERIFY(!f.home.dialogs().shown.last().text.contains('\n'));
        QCOMPARE(w.t_dt1->text(), QString("01/01/2002"));
        // The first close drops to 0.0 instead of keeping 10.00.
        QCOMPARE(w.lab1->text(), QString("0.0"));

        // A period after the last quote: the message adds the day of the last stored quote.
        w.t_dt1->setText("01/01/2003");
        w.t_dt2->setText("01/06/2003");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w.calc_Click();
        // The second line names the last stored quote, 365 days after the first.
        QCOMPARE(f.home.dialogs().shown.last().text.section('\n', 1),
                 QString("Nessuna quotazione di Alfa nel periodo: l'ultima registrata è del 04/06/2002."));
    }

    // A stored row holding a value that is not finite is left out, as the charts leave it out: the
    // period's performance and the last quote are those read without it.
    void nonFiniteQuotesAreLeftOut_data() {
        QTest::addColumn<int>("day"); // days after the first
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // SQLite reads 9e999 as infinity
        QTest::newRow("a close of Inf on the last day") << 365 << "Chiusura" << "9e999";
        QTest::newRow("a change of -Inf inside") << 200 << "Differenza" << "-9e999";
        QTest::newRow("an opening of Inf on the first day") << 0 << "Apertura" << "9e999";
    }
    void nonFiniteQuotesAreLeftOut() {
        QFETCH(int, day);
        QFETCH(QString, field);
        QFETCH(QString, value);
        PortfolioFixture f;
        addShare(10, "Alfa");
        const QDate d1(2001, 6, 4), last = d1.addDays(365);
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (10, ?, 10, 1), "
                           "(10, ?, 10.5, 6), (10, ?, 9.5, -7), (10, ?, 9, -2), (10, ?, 11, 3)"),
            {DbDate(d1), DbDate(d1.addDays(100)), DbDate(d1.addDays(200)), DbDate(d1.addDays(300)), DbDate(last)});
        // Field and value are written into the statement's text so that SQLite parses 9e999 as a
        // number; only the day is bound.
        sql(QStringLiteral("UPDATE Valori SET %1 = %2 WHERE Data = ?").arg(field, value), {DbDate(d1.addDays(day))});
        // Takes the year's performance and the last quote as one list. The list is empty when
        // either is missing, and fixed numbers replace empty optionals so the lists compare.
        const auto figures = [&] {
            const std::optional<PerformanceFigures> p =
                ComputePerformance(DataDatabase(), 10, d1, last).figures;
            const std::optional<LastQuote> q = ReadLastQuote(DataDatabase(), 10).quote;
            if (!p || !q)
                return QVariantList();
            return QVariantList{p->firstDay, p->lastDay, p->firstClose, p->lastClose, p->days,
                                p->total.value_or(-1), p->annual.value_or(-1), p->largestChange,
                                p->smallestChange, p->meanRise.value_or(-1), p->meanFall.value_or(1), q->day,
                                q->close};
        };
        const QVariantList with = figures();
        // With the row deleted, the figures must equal those read with it present, which holds
        // only if that row was skipped.
        sql(QStringLiteral("DELETE FROM Valori WHERE Data = ?"), {DbDate(d1.addDays(day))});
        // Checks the list is not empty, so two empty lists cannot pass.
        QVERIFY(!with.isEmpty());
        QCOMPARE(with, figures());
    }

    // Another copy holds the whole file as F4 is pressed: after one wait the returns window does not
    // open with blank fields as the portfolio's, and the message says that another copy is using the
    // file and what could not be shown. Once the copy is done, F4 opens it with its figures.
    void returnsUnderAnotherCopysLock() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2002, 6, 1), QTime(12, 0));
        AddSmallPortfolio();
        auto frame = std::make_unique<frmMain>();
        MManager::MainForm = frame.get();
        frame->show();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QWindow* window = frame->windowHandle();
        // Reads wait one second for a lock.
        SetLockWaitTime(DataDatabase(), 1000);
        {
            // Another connection holds the file in an exclusive transaction until the end of the
            // block.
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            const LockWaits waits;
            QTest::keyClick(window, Qt::Key_F4);
            // One wait on the lock, then the refusal.
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") +
                     LoadRefusedText(QStringLiteral("i rendimenti dei titoli del Portafoglio Pensione")));
        QVERIFY(f.home.dialogs().shown[0].text.contains(
            QStringLiteral("un'altra copia del programma sta usando il DataBase")));
        // Nothing is registered as open and the frame has no subwindow.
        QVERIFY(!OpenRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis)));
        QVERIFY(frame->mdiArea()->subWindowList().isEmpty());

        // With the lock released, F4 opens the window.
        QTest::keyClick(window, Qt::Key_F4);
        auto* w = qobject_cast<f_anap*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::ReturnsAnalysis)));
        QVERIFY(w);
        QCOMPARE(w->grid()->rowCount(), 3);
        // Alfa and the 100 paid for it.
        QCOMPARE(RowTexts(w->grid(), 1).mid(2, 2), QStringList({"Alfa      (Mib 30)", "100.000"}));
        CloseRegisteredWindows();
        // The windows close before the frame is destroyed, and MainForm is cleared so it points at
        // nothing that is gone.
        frame.reset();
        MManager::MainForm = nullptr;
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The other analyses of a security, opened while another copy holds the file, do not open either.
    void securityAnalysesUnderAnotherCopysLock_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("what");
        QTest::newRow("F6") << QString::fromLatin1(PortfolioNames::SecurityReturnsAnalysis)
                            << QStringLiteral("i rendimenti delle quote del titolo scelto");
        QTest::newRow("F7") << QString::fromLatin1(PortfolioNames::PerformanceAnalysis)
                            << QStringLiteral("le quotazioni del titolo scelto");
    }
    void securityAnalysesUnderAnotherCopysLock() {
        QFETCH(QString, window);
        QFETCH(QString, what);
        PortfolioFixture f;
        AddSmallPortfolio();
        MManager::CurrentSecurityRN = 10;
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            // The window's exec is refused and returns Rejected.
            QCOMPARE(ExecRegisteredWindow(window), int(QDialog::Rejected));
        }
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown[0].text, QStringLiteral("Errore: ") + LoadRefusedText(what));
        QVERIFY(!OpenRegisteredWindow(window));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A new pick or a new period whose reads are refused leaves the window on what it showed, the
    // security it shows current again.
    void recomputeUnderAnotherCopysLock() {
        PortfolioFixture f;
        f.home.clock().current = QDateTime(QDate(2002, 6, 1), QTime(12, 0));
        AddSmallPortfolio();
        addQuote(20, QDate(2002, 3, 14), 30);
        FrameMainForm frame;
        MManager::MainForm = &frame;
        MManager::CurrentSecurityRN = 10;
        // Both windows open while the file is free, and they stay open in the frame.
        QCOMPARE(ExecRegisteredWindow(QLatin1String(PortfolioNames::SecurityReturnsAnalysis)),
                 int(QDialog::Accepted));
        QCOMPARE(ExecRegisteredWindow(QLatin1String(PortfolioNames::PerformanceAnalysis)),
                 int(QDialog::Accepted));
        auto* returns = qobject_cast<f_anaf*>(
            OpenRegisteredWindow(QLatin1String(PortfolioNames::SecurityReturnsAnalysis)));
        auto* performance =
            qobject_cast<f_anafp*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::PerformanceAnalysis)));
        QVERIFY(returns && performance);
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        // Everything the two windows show: Alfa's row, every line edit of both and the three
        // figures.
        const auto shownTexts = [&] {
            QStringList out = RowTexts(returns->grid(), 1);
            for (auto* box : returns->findChildren<QLineEdit*>())
                out << box->text();
            for (auto* box : performance->findChildren<QLineEdit*>())
                out << box->text();
            out << performance->lab1->text() << performance->lab2->text() << performance->lab3->text();
            return out;
        };
        const QStringList before = shownTexts();
        QVERIFY(before.contains(QStringLiteral("Alfa")));
        const QString firstDay = performance->t_dt1->text();
        // Half a second of wait each time.
        SetLockWaitTime(DataDatabase(), 500);
        {
            LockHolder other(MManager::DataDatabasePath, 4000, "BEGIN EXCLUSIVE");
            // The subwindow is made active so the click lands on its button.
            frame.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(performance->parentWidget()));
            performance->t_dt1->setText(QStringLiteral("01/01/2002"));
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            ClickThroughFrame(&frame.frame, ButtonNamed(performance, QStringLiteral("&Ricalcola")));
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral("Errore: ") + MoveRefusedText(QStringLiteral("le quotazioni di Alfa")));
            // The chooser picks Beta: the pick is refused by the same copy, and nothing of it happens.
            frame.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(returns->parentWidget()));
            // Beta has a quote, so only the lock stops the pick.
            ChooserStandIn::pick = 20;
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            ClickThroughFrame(&frame.frame, ButtonNamed(returns, QStringLiteral("&Scegli un altro Titolo")));
            // The chooser did open, once.
            QCOMPARE(ChooserStandIn::shown, 1);
            QCOMPARE(f.home.dialogs().shown.last().text,
                     QStringLiteral("Errore: ") + LockRefusalText() +
                         QStringLiteral(": non è stato possibile leggere il titolo scelto, e la scelta è stata "
                                        "annullata."));
        }
        // The security goes back to Alfa, although the chooser wrote 20.
        QCOMPARE(MManager::CurrentSecurityRN, 10);
        QStringList typedBack = before;
        // Only the typed start day differs from before.
        typedBack[typedBack.indexOf(firstDay)] = QStringLiteral("01/01/2002"); // the typed day stays
        QCOMPARE(shownTexts(), typedBack);
        CloseRegisteredWindows();
        MManager::MainForm = nullptr;
        VERIFY_DIALOGS_DONE(f.home);
    }

    void clipLimit() {
        // 64,000 characters are kept whole; one more gives an empty text, not a cut one.
        QCOMPARE(LimitedClipText(QString(64000, 'x')).size(), 64000);
        QCOMPARE(LimitedClipText(QString(64001, 'x')), QString());
    }
};

QTEST_MAIN(TestAnalyses)
#include "tst_analyses.moc"
