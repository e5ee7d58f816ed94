// The advanced chart window offscreen: its load, its panes, its switches, its periods and its
// activation.

#include "chartwindowfixture.h"
#include "core/advancedchart.h"
#include "core/cascades.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/names.h"
#include "core/printing.h"
#include "core/windowregistry.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/window/area.h"
#include "techchart/window/f_grafse.h"
#include "techchart/window/registertechchart.h"
#include "support/pdfpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Records how the date picker was asked for, and cancels.
// The indicator an opener asks for whatever the security prefers.
ChartIndicatorChoice Indicator(int index) {
    return [index](const SecurityParamsRecord&) { return index; };
}

class PickerStandIn : public QDialog {
public:
    static inline qint16 code = 0;
    static inline QObject* target = nullptr;
    explicit PickerStandIn(QWidget* parent) : QDialog(parent) {}

protected:
    void showEvent(QShowEvent* e) override {
        code = MManager::CalendarCallerCode;
        target = MManager::CalendarTarget.value<QObject*>();
        QTimer::singleShot(0, this, &QDialog::reject);
        QDialog::showEvent(e);
    }
};

} // namespace

class TestChartWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheSecurityAndDrawsItsPanes() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddSecurities();
        QVERIFY(UseSecurity(1));
        f_grafse* w = OpenChart();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("f_grafse"));
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QCOMPARE(MManager::AdvancedChartWindowOpen, 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Alfa  [Prova]"));
        QCOMPARE(w->t_data1->text(), QStringLiteral("11/06/2026"));
        QCOMPARE(w->t_data2->text(), QStringLiteral("11/12/2026"));
        QCOMPARE(w->combo1->currentText(), QStringLiteral("RSI"));
        QVERIFY(w->check1->isChecked() && w->check5->isChecked() && w->check6->isChecked());
        QVERIFY(!w->check2->isChecked() && !w->check3->isChecked() && !w->check7->isChecked());
        QTRY_VERIFY(w->drawnAtItsSize());
        QCOMPARE(w->frame.ChartReady, -1);

        // The area fills the window less its strips, and the panes are drawn in it.
        QCOMPARE(w->area->geometry(), QRect(44, 20, w->width() - 44, w->height() - 41));
        const QImage& image = w->area->image();
        QCOMPARE(image.height(), static_cast<int>(w->geometry.AreaHeight));
        const int h = image.height();
        const int volumeTop = h - (w->geometry.VolumePaneBottom + w->geometry.VolumePaneHeight);
        const int priceTop = h - static_cast<int>(w->geometry.PricePaneBottom + w->geometry.PricePaneHeight);
        QVERIFY(PixelsOf(image, qRgb(0, 0, 255), volumeTop, h - w->geometry.VolumePaneBottom) > 100);
        QVERIFY(PixelsOf(image, qRgb(0, 0, 0), priceTop, h - w->geometry.PricePaneBottom) > 100);
        QVERIFY(PixelsOf(image, qRgb(255, 0, 255), 0, h) > 20); // the legend

        w->close();
        QCOMPARE(MManager::AdvancedChartWindowOpen, 0);
    }

    void switchesWaitForTheFirstChart() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddSecurities();
        QVERIFY(UseSecurity(1));
        MManager::HelpLevels.FlagLivello3 = true;
        // A security without quotes: no chart stands, so no switch asks its tip or draws.
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (3, 'Vuoto', 'TITOLO', 'Prova')"));
        QVERIFY(UseSecurity(3));
        f_grafse* w = OpenChart();
        QVERIFY(w);
        QTest::qWait(100);
        QCOMPARE(w->frame.ChartReady, 0);
        MManager::TipResult = 7;
        w->check2->setChecked(true);
        w->check7->setChecked(true);
        w->combo1->setCurrentIndex(3);
        w->combo1_Click();
        w->combo3->setCurrentIndex(2);
        w->combo3_Click();
        QCOMPARE(MManager::TipResult, 7);
        // The chart type is stored even so, for the entities drawn later.
        QCOMPARE(w->ChartType, 2);

        // Once a chart stands a switch passes the tip gate (tips off here) and redraws.
        MManager::HelpLevels.FlagLivello3 = false;
        QVERIFY(UseSecurity(1));
        w->Redraw();
        QCOMPARE(w->frame.ChartReady, -1);
        QCOMPARE(w->frame.IndicatorKind, 4);
        QVERIFY(w->frame.UpperBand.back() != 0);
        MManager::TipResult = 7;
        w->check7->setChecked(false);
        QVERIFY(MManager::TipResult != 7); // the gate was asked
        QVERIFY(w->frame.UpperBand.back() == 0); // and the chart drawn without the bands
        w->frame.IndicatorKind = 0;
        w->combo1->setCurrentIndex(1);
        emit w->combo1->activated(1);
        QCOMPARE(w->frame.IndicatorKind, 2);
    }

    void activationShowsTheSecurityPickedElsewhere() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(w->frame.BarClose.back() < 100);

        // Another window's chooser picked security 2 while the chart was open.
        MManager::CurrentSecurityRN = 2;
        MManager::TipResult = 7;
        w->Form_Activate();
        QCOMPARE(w->DrawnSecurityRN, 2);
        QCOMPARE(w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Beta  [Prova]"));
        QCOMPARE(w->combo1->currentText(), QStringLiteral("MACD"));
        QCOMPARE(MManager::TipResult, 7); // no tip for a selection the window made itself
        QVERIFY(w->frame.BarClose.back() > 100);
        QCOMPARE(w->frame.IndicatorKind, 3);

        // A chooser cancelled elsewhere: the chart's security stays current.
        MManager::CurrentSecurityRN = 0;
        w->Form_Activate();
        QCOMPARE(MManager::CurrentSecurityRN, 2);
        QCOMPARE(MManager::SecurityParams.Nome, QStringLiteral("Beta"));

        // Activation without a change redraws nothing.
        w->frame.ChartReady = 5;
        w->Form_Activate();
        QCOMPARE(w->frame.ChartReady, 5);
    }

    // Another basket deleted through a chooser that picked one of its securities: the chart, its
    // redraw and its parameters stay with the chart's own security.
    void aDeletedSecurityLeavesTheChartOnItsOwn() {
        TestHome home;
        qint32 editorRN = -1;
        QString editorName;
        WindowRegistry::registerWindow(QLatin1String(Names::SecurityParamsEditor), [&](QWidget* p) {
            editorRN = MManager::CurrentSecurityRN;
            editorName = MManager::SecurityParams.Nome;
            auto* editor = new QDialog(p);
            QTimer::singleShot(0, editor, &QDialog::reject);
            return editor;
        });
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        const std::vector<float> closes = w->frame.BarClose;
        AddChartSecurity(3, QStringLiteral("Gamma"), QDate(2025, 1, 2), QDate(2026, 12, 11), 300);
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 3"));
        MManager::CurrentSecurityRN = 3; // the deletion's chooser
        QVERIFY(DeleteBasketCascade(DataDatabase(), QStringLiteral("Altro")));
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;

        const int before = w->drawCount();
        w->butbar_Click(0); // "Rigenera il Grafico"
        QCOMPARE(w->drawCount(), before + 1);
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->DrawnSecurityRN, 1);
        QVERIFY(w->EmptyPeriodLine.isEmpty());
        QVERIFY(w->frame.BarClose == closes);
        QCOMPARE(w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Alfa  [Prova]"));

        MManager::CurrentSecurityRN = 3;
        w->butbar_Click(9); // "Imposta i Parametri del Titolo"
        QCOMPARE(editorRN, 1);
        QCOMPARE(editorName, QStringLiteral("Alfa"));

        // Activated again, the chart stays on its own security too.
        MManager::CurrentSecurityRN = 3;
        w->Form_Activate();
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->DrawnSecurityRN, 1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Alfa  [Prova]"));
    }

    void signalsGridOpensOnASecurity() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddSecurities();
        QVERIFY(!OpenAdvancedChart(2, QString(), Indicator(4))); // nothing registered yet
        RegisterTechChart();
        MManager::ChosenNodeIndex = 9;
        QVERIFY(OpenAdvancedChart(2, QString(), Indicator(4)));
        auto* w = dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        QVERIFY(w);
        QCOMPARE(MManager::CurrentSecurityRN, 2);
        QCOMPARE(MManager::ChosenNodeIndex, 0);
        QCOMPARE(w->combo1->currentText(), QStringLiteral("Stocastico"));
        QTRY_COMPARE(w->frame.IndicatorKind, 5);
        // -1 keeps the chart's indicator.
        QVERIFY(OpenAdvancedChart(1, QString(), Indicator(-1)));
        QCOMPARE(w->combo1->currentText(), QStringLiteral("Stocastico"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Alfa  [Prova]"));
        // Choosing the indicator runs combo1's handler, whose redraw is the only one.
        MManager::HelpLevels.FlagLivello3 = false;
        const int before = w->drawCount();
        QVERIFY(OpenAdvancedChart(1, QString(), Indicator(2)));
        QCOMPARE(w->drawCount(), before + 1);
        QCOMPARE(w->frame.IndicatorKind, 3);
    }

    // The quotes cannot be read for another reason than a lock (their table gone): a redraw keeps
    // the chart it showed and says why, never a blank picture passed for a period without quotes;
    // a chart to open does not open.
    void aDrawThatCannotReadIsAFailure() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        const QImage picture = w->area->image();
        const std::vector<float> closes = w->frame.BarClose;
        sql(QStringLiteral("ALTER TABLE Valori RENAME TO ValoriAltrove"));
        home.dialogs().expectMessage(QMessageBox::Ok);
        w->Redraw();
        QCOMPARE(home.dialogs().shown.size(), 1);
        QVERIFY2(home.dialogs().shown[0].text.endsWith(QStringLiteral(
                     ": non è stato possibile leggere di nuovo il grafico di Alfa; la finestra mostra ancora "
                     "quanto aveva letto prima.")),
                 qPrintable(home.dialogs().shown[0].text));
        QVERIFY(!home.dialogs().shown[0].text.contains(LockRefusalText()));
        QVERIFY(w->area->image() == picture);
        QVERIFY(w->frame.BarClose == closes);
        QVERIFY(w->EmptyPeriodLine.isEmpty());
        delete w;

        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!OpenChart());
        QCOMPARE(home.dialogs().shown.size(), 2);
        QVERIFY2(home.dialogs().shown[1].text.endsWith(
                     QStringLiteral(": non è stato possibile leggere il grafico di Alfa, e la finestra non è stata aperta.")),
                 qPrintable(home.dialogs().shown[1].text));
        QCOMPARE(MManager::AdvancedChartWindowOpen, 0);
        VERIFY_DIALOGS_DONE(home);
    }

    void aBurstOfResizesDrawsOnce() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        w->setWindowState(Qt::WindowNoState);
        QTest::qWait(100);
        const int before = w->drawCount();
        for (int k = 0; k < 10; ++k)
            w->resize(700 + 10 * k, 500 + 5 * k);
        QTRY_COMPARE(w->drawCount(), before + 1);
        QTest::qWait(100);
        QCOMPARE(w->drawCount(), before + 1);
        QCOMPARE(w->geometry.AreaWidth, 790.0f - 44);
        QCOMPARE(w->area->image().width(), 790 - 44);
    }

    void dateBoxesOpenThePicker() {
        TestHome home;
        WindowRegistry::registerWindow(QLatin1String(Names::DatePicker), [](QWidget* p) { return new PickerStandIn(p); });
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QTest::mouseDClick(w->t_data1, Qt::LeftButton);
        QCOMPARE(PickerStandIn::code, 19);
        QCOMPARE(PickerStandIn::target, w->t_data1);
        QTest::mouseDClick(w->t_data2, Qt::LeftButton);
        QCOMPARE(PickerStandIn::code, 20);
        QCOMPARE(PickerStandIn::target, w->t_data2);
    }

    void periodListAndShiftsMoveTheDatesBeforeTheFirstChart() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddSecurities();
        QVERIFY(UseSecurity(1));
        MManager::HelpLevels.FlagLivello3 = true;
        // A security without quotes, so no chart stands.
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (3, 'Vuoto', 'TITOLO', 'Prova')"));
        QVERIFY(UseSecurity(3));
        f_grafse* w = OpenChart();
        QVERIFY(w);
        QTest::qWait(100);
        QCOMPARE(w->frame.ChartReady, 0);
        QCOMPARE(w->combo2->count(), 18);
        QCOMPARE(w->combo2->itemText(10), QStringLiteral("1 Anno"));
        QCOMPARE(w->combo2->itemText(16), QStringLiteral("8 Anni"));
        QCOMPARE(w->combo2->currentText(), QStringLiteral("6 Mesi"));
        QCOMPARE(w->t_data1->text(),
                 TechChart::ChartDate(w->t_data2->text()).addMonths(-6).toString(QStringLiteral("dd/MM/yyyy")));

        const auto choose = [w](const char* period, const char* end) {
            w->t_data2->setText(QLatin1String(end));
            w->combo2->setCurrentText(QLatin1String(period));
            emit w->combo2->activated(w->combo2->currentIndex());
        };
        const auto dates = [w] { return w->t_data1->text() + QLatin1Char('-') + w->t_data2->text(); };
        const int draws = w->drawCount();
        MManager::TipResult = 7;

        // Month ends clamp, and back then forward does not restore them.
        choose("1 Mese", "15/03/2002");
        QCOMPARE(dates(), QStringLiteral("15/02/2002-15/03/2002"));
        w->Shift_Click(0);
        QCOMPARE(dates(), QStringLiteral("01/02/2002-01/03/2002"));
        choose("1 Mese", "15/03/2002");
        w->Shift_Click(1);
        QCOMPARE(dates(), QStringLiteral("28/02/2002-29/03/2002"));
        choose("2 Mesi", "31/03/2002");
        w->Shift_Click(0);
        QCOMPARE(dates(), QStringLiteral("28/12/2001-28/02/2002"));
        w->Shift_Click(1);
        QCOMPARE(dates(), QStringLiteral("28/01/2002-28/03/2002"));
        choose("6 Mesi", "31/08/2002");
        QCOMPARE(dates(), QStringLiteral("28/02/2002-31/08/2002"));
        w->Shift_Click(0);
        QCOMPARE(dates(), QStringLiteral("30/11/2001-31/05/2002"));
        choose("6 Mesi", "31/08/2002");
        w->Shift_Click(1);
        QCOMPARE(dates(), QStringLiteral("30/05/2002-30/11/2002"));
        choose("1 Anno", "29/02/2004");
        QCOMPARE(dates(), QStringLiteral("28/02/2003-29/02/2004"));
        w->Shift_Click(0);
        QCOMPARE(dates(), QStringLiteral("29/08/2002-29/08/2003"));
        choose("4 Anni", "29/02/2008");
        w->Shift_Click(1);
        QCOMPARE(dates(), QStringLiteral("28/02/2006-28/02/2010"));
        choose("10 Anni", "5/6/2010"); // read as day/month/year, written back in full
        QCOMPARE(dates(), QStringLiteral("05/06/2000-5/6/2010"));
        w->Shift_Click(0);
        QCOMPARE(dates(), QStringLiteral("05/06/1995-05/06/2005"));

        // A start set by hand gives way to the next shift; an end that is no date leaves both.
        w->t_data1->setText(QStringLiteral("01/01/1990"));
        w->Shift_Click(1);
        QCOMPARE(dates(), QStringLiteral("05/06/2000-05/06/2010"));
        w->t_data2->setText(QStringLiteral("31/02/2010"));
        w->Shift_Click(0);
        choose("2 Anni", "31/02/2010");
        QCOMPARE(dates(), QStringLiteral("05/06/2000-31/02/2010"));

        // Before the first chart nothing asks a tip or draws.
        QCOMPARE(MManager::TipResult, 7);
        QCOMPARE(w->drawCount(), draws);
        MManager::HelpLevels.FlagLivello3 = false;
    }

    void periodListAndShiftsRedrawOnceAChartStands() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QCOMPARE(w->Shift[0]->toolTip(), QStringLiteral("Sposta la visualizzazione di mezzo grafico indietro"));

        // The period counts back from a moved end date, and the chart follows.
        int draws = w->drawCount();
        w->combo2->setCurrentText(QStringLiteral("3 Mesi"));
        QTest::mouseClick(w->Shift[0], Qt::LeftButton);
        QCOMPARE(w->drawCount(), ++draws);
        const QDate end = TechChart::ChartDate(w->t_data2->text());
        w->combo2->setCurrentText(QStringLiteral("1 Mese"));
        emit w->combo2->activated(0);
        QCOMPARE(w->drawCount(), ++draws);
        QCOMPARE(TechChart::ChartDate(w->t_data1->text()), end.addMonths(-1));

        // A cancelled period tip changes nothing but the list; a cancelled shift tip keeps the moved
        // dates.
        const QString before = w->t_data1->text() + w->t_data2->text();
        CancelOnlyTip("06.03.01.00");
        w->combo2->setCurrentText(QStringLiteral("2 Anni"));
        emit w->combo2->activated(11);
        QCOMPARE(w->t_data1->text() + w->t_data2->text(), before);
        QCOMPARE(w->drawCount(), draws);
        CancelOnlyTip("06.03.24.00");
        w->Shift_Click(1);
        QCOMPARE(TechChart::ChartDate(w->t_data2->text()), end.addYears(1));
        QCOMPARE(TechChart::ChartDate(w->t_data1->text()), end.addYears(1).addMonths(-24));
        QCOMPARE(w->drawCount(), draws);
        VERIFY_DIALOGS_DONE(home);
        MManager::HelpLevels.FlagLivello3 = false;
    }

    // A period before the first quote or after the last one leaves the picture blank but for one
    // line naming the security and its last stored quote; a security without quotes says that. A
    // date box that holds no date is named in that line, with what it holds and what is expected.
    void aPeriodWithoutQuotesSaysSoInThePicture() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(w->EmptyPeriodLine.isEmpty());
        const QString alfaLine = QStringLiteral("Nessuna quotazione di Alfa nel periodo: l'ultima registrata è del 11/12/2026.");
        const struct {
            const char* from;
            const char* to;
            QString line;
        } cases[] = {
            {"31/02/2011", "31/12/2011",
             QStringLiteral("La data \"Dal\" (31/02/2011) non è valida: scrivere giorno, mese e anno come gg/mm/aaaa, "
                            "ad esempio 15/03/2012.")},
            {"01/01/2011", "0000",
             QStringLiteral("La data \"Al\" (0000) non è valida: scrivere giorno, mese e anno come gg/mm/aaaa, "
                            "ad esempio 15/03/2012.")},
            {"", "xx",
             QStringLiteral("Le date \"Dal\" (vuota) e \"Al\" (xx) non sono valide: scrivere giorno, mese e anno "
                            "come gg/mm/aaaa, ad esempio 15/03/2012.")},
            {"01/01/2010", "31/12/2010", alfaLine},
            {"01/01/2027", "31/12/2027", alfaLine},
        };
        for (const auto& c : cases) {
            w->t_data1->setText(QLatin1String(c.from));
            w->t_data2->setText(QLatin1String(c.to));
            w->timer1_Timer();
            QCOMPARE(w->EmptyPeriodLine, c.line);
            QVERIFY(QFontMetrics(w->area->font()).horizontalAdvance(c.line) <= w->area->width()); // shown whole
            const QImage& image = w->area->image();
            const int white = PixelsOf(image, qRgb(255, 255, 255), 0, image.height());
            const int all = image.width() * image.height();
            // The line is drawn, and nothing else: the rows away from the middle stay white.
            QVERIFY(white < all);
            QCOMPARE(PixelsOf(image, qRgb(255, 255, 255), 0, image.height() / 3), image.width() * (image.height() / 3));
            QCOMPARE(w->frame.VisibleBarCount, 1);
            QCOMPARE(w->frame.ChartReady, -1);
            QVERIFY(w->frame.BarClose.size() > 100);
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }
        QSqlQuery(DataDatabase()).exec(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 1"));
        w->t_data1->setText(QStringLiteral("01/01/2010"));
        w->timer1_Timer();
        QCOMPARE(w->EmptyPeriodLine, QStringLiteral("Nessuna quotazione registrata per Alfa."));
    }

    void areaDrawsExactPixelsAndUndoesItsExclusiveOr() {
        ChartArea area;
        area.resizeImage(100, 50);
        area.clear();
        area.line(10, 10, 60, 10, {0, 0, 255}); // y grows upward: row 50 - 10
        const QImage drawn = area.image();
        QCOMPARE(drawn.pixel(10, 40), qRgb(0, 0, 255));
        QCOMPARE(drawn.pixel(60, 40), qRgb(0, 0, 255));
        QCOMPARE(drawn.pixel(30, 39), qRgb(255, 255, 255)); // one pixel wide, no antialiasing
        QCOMPARE(drawn.pixel(30, 41), qRgb(255, 255, 255));
        area.box(20, 20, 29, 29, {255, 0, 0}, true);
        QCOMPARE(area.image().pixel(20, 30), qRgb(255, 0, 0));
        QCOMPARE(area.image().pixel(29, 21), qRgb(255, 0, 0));

        // A preview drawn twice in exclusive-or mode leaves the picture as it was.
        const QImage before = area.image();
        area.setXorMode(true);
        for (int k = 0; k < 2; ++k) {
            area.line(0, 0, 99, 49, {255, 255, 255});
            area.circle(50, 25, 10, {0, 255, 0});
            area.box(5, 5, 40, 30, {10, 20, 30}, false);
        }
        area.setXorMode(false);
        QCOMPARE(area.image(), before);
    }

    void clearVarGraphResetsTheTools() {
        TestHome home;
        QVERIFY(home.openDatabases());
        f_grafse w;
        w.DrawingToolMode = 4;
        w.PointX1 = w.PointY2 = w.PointY3 = 12;
        w.LastCursorX = 5;
        w.LastCursorY = 6;
        w.area->setToolTip(QStringLiteral("x"));
        w.ClearVarGraph();
        QCOMPARE(w.DrawingToolMode, 0);
        QCOMPARE(w.PointX1 + w.PointY2 + w.PointY3, 0.0f);
        QCOMPARE(w.LastCursorX, 20000.0f);
        QCOMPARE(w.LastCursorY, 20000);
        QVERIFY(w.area->toolTip().isEmpty());
    }

    void storedEntitiesAppearOnEveryRedrawAndSwitchOff() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        MManager::HelpLevels.FlagLivello3 = false;
        // A line across the panes at the middle price, stored through the window from a click on
        // the last bar, in a colour nothing else on the chart has.
        const TechChart::EntityChart chart = w->entityChart();
        const float middle = static_cast<float>((w->frame.PriceLow + w->frame.PriceHigh) / 2);
        const float x = chart.barX(chart.lastBar()), y = chart.priceY(middle);
        QVERIFY(w->StoreEntity(QStringLiteral("LORT"), x, y, 0, 0, 0, 0, QString(), 0x030201, 1).ok());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ElementiGrafici")).value(0).value(0).toInt(), 1);
        const auto drawnPixels = [w] {
            const QImage& image = w->area->image();
            return PixelsOf(image, qRgb(1, 2, 3), 0, image.height());
        };
        w->DrawingToolMode = 4;
        w->Redraw();
        QVERIFY(drawnPixels() > w->geometry.PlotWidth);
        QCOMPARE(w->DrawingToolMode, 0); // the rendering ends with no tool armed

        w->check1->setChecked(false); // "Entità"
        QCOMPARE(drawnPixels(), 0);
        w->DrawingToolMode = 4;
        w->Redraw();
        QCOMPARE(w->DrawingToolMode, 4);
        w->check1->setChecked(true);
        QVERIFY(drawnPixels() > 0);

        // Another chart type has no entities; the click on the first point deletes it.
        w->combo3->setCurrentIndex(1);
        w->combo3_Click();
        QCOMPARE(drawnPixels(), 0);
        w->combo3->setCurrentIndex(0);
        w->combo3_Click();
        w->DeleteEntityAt(x, y);
        w->Redraw();
        QCOMPARE(drawnPixels(), 0);
    }

    // On paper the chart is drawn again as lines and texts at the printer's resolution, from what
    // the last draw was made of, and the window's own chart and tools stay as they were.
    void printsTheChartAsLinesAndTexts() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        w->resize(1000, 650);
        w->Redraw();
        const TechChart::EntityChart chart = w->entityChart();
        const float y = chart.priceY(static_cast<float>((w->frame.PriceLow + w->frame.PriceHigh) / 2));
        QVERIFY(w->StoreEntity(QStringLiteral("LORT"), chart.barX(chart.lastBar()), y, 0, 0, 0, 0, QString(),
                               0x030201, 1)
                    .ok());
        w->Redraw();
        const QImage shown = w->area->image();
        const int draws = w->drawCount(), visible = w->frame.VisibleBarCount;
        const QString legend = TechChart::LegendHead(MManager::MainCaption, MManager::SecurityParams).simplified();
        // Typed but not yet drawn: the paper shows the chart as it is shown.
        w->t_data1->setText(QStringLiteral("01/06/2026"));
        w->DrawingToolMode = 4; // an armed tool stays armed

        const QString pdf = home.path() + QStringLiteral("grafico.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const Result printed = PrintWidget(w, &printer);
        QVERIFY2(printed, qPrintable(printed.error()));
        const PdfPage page = ReadPdfPage(pdf, 100);
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QVERIFY2(page.text.simplified().contains(legend), qPrintable(legend + QStringLiteral(" not in ") + page.text));
        // No picture on the page holds the chart's pixels: the toolbar's icons and the like are all
        // there is.
        for (const QSize& image : page.images)
            QVERIFY2(image.width() < w->area->width() / 4 && image.height() < w->area->height() / 4,
                     qPrintable(QStringLiteral("a picture of %1 x %2").arg(image.width()).arg(image.height())));
        // The stored line is on the page, in its own colour, across the plot.
        int lineInk = 0;
        const QImage paper = page.picture.convertToFormat(QImage::Format_RGB32);
        for (int row = 0; row < paper.height(); ++row)
            for (int x = 0; x < paper.width(); ++x)
                lineInk += qRed(paper.pixel(x, row)) < 40 && qGreen(paper.pixel(x, row)) < 40 &&
                           qBlue(paper.pixel(x, row)) < 40;
        QVERIFY(lineInk > paper.width() / 3);
        const QString fill = CheckFillsPrintableArea(page, printer.pageLayout(), 100);
        QVERIFY2(fill.isEmpty(), qPrintable(fill));

        QCOMPARE(w->drawCount(), draws);
        QCOMPARE(w->frame.VisibleBarCount, visible);
        QCOMPARE(w->DrawingToolMode, 4);
        QCOMPARE(w->area->image(), shown);
    }
};

QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
