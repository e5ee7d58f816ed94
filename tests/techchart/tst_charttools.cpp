// The chart's toolbar and mouse tools offscreen: arming, the clicks of each kind of tool, the
// commands, the level from a chart point, the right-click read-out and the buttons on a security
// another copy deleted.

#include "chartwindowfixture.h"
#include "core/chooser.h"
#include "core/leveloperator.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "support/othercopy.h"
#include "techchart/draw/charttools.h"
#include "techchart/window/area.h"
#include "techchart/window/drawingtools.h"
#include "techchart/window/swatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// Prepends "SELECT COUNT(*) " to the FROM clause it is given and returns the first column of the
// first row, so Count("FROM ElementiGrafici") is the number of stored entities.
int Count(const QString& query) { return rows(QStringLiteral("SELECT COUNT(*) ") + query).value(0).value(0).toInt(); }

// A chart with its tips off and one click helper in the chart's y-up pixels.
struct Chart {
    // Null when the chart could not be opened; every test checks it with QVERIFY before touching
    // the window.
    f_grafse* w = nullptr;
    // Clearing both help levels keeps the help boxes from appearing, so a button press goes
    // straight to arming its tool; the refusal test turns level 3 back on to see those boxes.
    explicit Chart(TestHome& home) : w(ChartOnAlfa(home)) {
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
    }
    // Flips y-up chart pixels into Qt's y-down widget pixels: on an area 400 pixels high, y = 120
    // becomes row 400 - 120 = 280.
    void click(float x, float y, Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mouseClick(w->area, button, {}, QPoint(qRound(x), w->area->height() - qRound(y)));
    }
    // Clicks toolbar button number index; the tests name each tool by this index, 1 being the
    // line.
    void press(int index) const { QTest::mouseClick(w->butbar[index], Qt::LeftButton); }
    QString tip() const { return w->area->toolTip(); }
    TechChart::EntityChart chart() const { return w->entityChart(); }
    // The x of a shown bar counted back from the last one.
    float barX(int back) const { return qRound(chart().barX(chart().lastBar() - back)); }
    // Share is the fraction of the price pane's height above its bottom: with bottom 100 and
    // height 200, share 0.3 gives 100 + 60 = 160.
    float priceY(double share) const {
        return qRound(w->geometry.PricePaneBottom + w->geometry.PricePaneHeight * share);
    }
    // The middle of the volume pane, left unrounded because click rounds it.
    float volumeY() const { return w->geometry.VolumePaneBottom + w->geometry.VolumePaneHeight / 2; }
};

// A chooser that answers `pick` (0: Annulla) as the real one does.
class ChooserStandIn : public QDialog {
public:
    // One value shared by every instance, set by the test before the press that opens the chooser.
    static inline qint32 pick = 0;
    explicit ChooserStandIn(QWidget* parent) : QDialog(parent) {}

protected:
    // The answer is posted with a zero-delay timer so it runs after the dialog has shown; a
    // non-zero pick becomes the current security and accepts, and zero rejects and leaves the
    // security alone.
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            MManager::CurrentSecurityRN = pick;
            pick ? accept() : reject();
        });
    }
};

} // namespace

class TestChartTools : public QObject {
    Q_OBJECT

private slots:
    // Arms the line with button 1, which prompts for the first point and puts the focus on
    // t_data1. The first click only remembers its point and does not redraw. The second click
    // stores one LINE row with its defaults (security 1, view 0, colour 255, thickness 1), redraws
    // once, and the tool is armed again for the next line.
    void aLineInTwoClicksStoresRedrawsAndArmsAgain() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(1);
        QCOMPARE(c.w->DrawingToolMode, 1);
        QCOMPARE(c.tip(), QStringLiteral("Cliccare il primo punto della Linea"));
        QCOMPARE(c.w->focusWidget(), c.w->t_data1);

        // Taken after arming, so that only redraws caused by the clicks are counted.
        const int draws = c.w->drawCount();
        c.click(c.barX(30), c.priceY(0.3));
        QCOMPARE(c.tip(), QStringLiteral("Cliccare il secondo punto della Linea"));
        QCOMPARE(c.w->drawCount(), draws);
        c.click(c.barX(5), c.priceY(0.7));
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici WHERE Tipo = 'LINE' AND RNTitolo = 1 AND "
                                      "TipoVisualizzazione = 0 AND Colore = 255 AND Spessore = 1")),
                 1);
        QCOMPARE(c.w->drawCount(), draws + 1);
        QCOMPARE(c.w->DrawingToolMode, 1);
        QCOMPARE(c.tip(), QStringLiteral("Cliccare il primo punto della Linea"));

        // The second click in the volume pane: stored and drawn at once, no redraw.
        const QImage before = c.w->area->image();
        c.click(c.barX(30), c.priceY(0.5));
        c.click(c.barX(10), c.volumeY());
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici WHERE Tipo = 'LINE'")), 2);
        QCOMPARE(c.w->drawCount(), draws + 1);
        QVERIFY(c.w->area->image() != before);
        QCOMPARE(c.w->DrawingToolMode, 1);

        // A first click at exactly (0, 0) is no click.
        c.w->ClearVarGraph();
        c.w->DrawingToolMode = 1;
        c.w->area_MouseUp(1, 0, 0, 0);
        // The handler moves on to the second prompt but keeps no first point. The next real click
        // is therefore taken as the first point again, so the prompt stays the same and no row is
        // added.
        QCOMPARE(c.tip(), QStringLiteral("Cliccare il secondo punto della Linea"));
        c.click(c.barX(20), c.priceY(0.5));
        QCOMPARE(c.tip(), QStringLiteral("Cliccare il secondo punto della Linea"));
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici")), 2);
    }

    // The prompt pops up beside the pointer, where the next point is often clicked: the bubble
    // must let that click through to the chart.
    void thePromptBubbleLetsTheNextClickThrough() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(1);
        c.click(c.barX(30), c.priceY(0.3));
        QWidget* bubble = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible())
                bubble = top;
        QVERIFY(bubble);
        QCOMPARE(bubble->property("text").toString(), QStringLiteral("Cliccare il secondo punto della Linea"));
        QVERIFY(bubble->windowHandle());
        QVERIFY(bubble->windowHandle()->flags() & Qt::WindowTransparentForInput);
    }

    // Buttons 7 and 15 each take three clicks, at 40, 30 and 20 bars back and at shares 0.3, 0.5
    // and 0.7, with a prompt before each one. After the third click they store a single row and
    // prompt for the first point again; button 4 stores on one click and disarms.
    void threeClickToolsPromptInOrderAndOneClickToolsStayDisarmed() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        struct Case {
            int button;
            const char* code;
            QStringList prompts;
        };
        const Case cases[] = {
            {7, "LALM",
             {"Cliccare il primo punto della Trendline", "Cliccare il secondo punto della Trendline",
              "Cliccare il terzo punto per definire lo sbalzo"}},
            {15, "LPAR",
             {"Cliccare il primo punto della Linea Parallela Principale",
              "Cliccare il secondo punto della Linea Parallela Principale",
              "Cliccare il punto in cui passa la seconda Linea Parallela"}},
        };
        for (const Case& k : cases) {
            c.press(k.button);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(c.tip(), k.prompts[i]);
                c.click(c.barX(40 - 10 * i), c.priceY(0.3 + 0.2 * i));
            }
            QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici WHERE Tipo = '%1'").arg(QLatin1String(k.code))), 1);
            QCOMPARE(c.tip(), k.prompts[0]); // armed again
        }
        // LORT stores in one click and leaves no tool armed.
        c.press(4);
        c.click(c.barX(10), c.priceY(0.5));
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici WHERE Tipo = 'LORT'")), 1);
        QCOMPARE(c.w->DrawingToolMode, 0);
    }

    // timer1_Timer is called directly as the redraw tick. With the "Entità" box checked, a redraw
    // between the two clicks drops the armed line, so the second click stores nothing and the
    // prompt is cleared.
    void aRedrawBetweenClicksCancelsTheToolWhileEntitiesShow() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(1);
        c.click(c.barX(30), c.priceY(0.3));
        c.w->timer1_Timer();
        QCOMPARE(c.w->DrawingToolMode, 0);
        c.click(c.barX(5), c.priceY(0.7));
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici")), 0);
        QVERIFY(c.tip().isEmpty());

        // "Entità" cleared after arming: the tool survives the redraw, stores, and arming again
        // refuses.
        c.press(1);
        // Unchecked only after arming, so the press itself is not refused.
        c.w->check1->setChecked(false);
        c.click(c.barX(30), c.priceY(0.3));
        c.w->timer1_Timer();
        // The message box is expected from the re-arming that follows the stored line: that
        // re-arming is refused with NoNewLines and a Critical icon, and no tool is left armed.
        home.dialogs().expectMessage(QMessageBox::Ok);
        c.click(c.barX(5), c.priceY(0.7));
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici")), 1);
        QCOMPARE(c.w->DrawingToolMode, 0);
        QCOMPARE(home.dialogs().shown.last().text, QString::fromUtf8(ToolRefusal::NoNewLines));
        QCOMPARE(home.dialogs().shown.last().icon, Dialogs::Icon::Critical);
    }

    // With check1 and check5 unchecked, every listed button is refused with its own text and the
    // main caption as title, and none arms. The buttons in withTip first show a help box, which
    // can only come first, so the order of the boxes is checked.
    void eachToolIsRefusedWithItsTextAfterItsTip() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.w->check1->setChecked(false);
        c.w->check5->setChecked(false);
        // Without its tip row a tip says so: the order of the two boxes shows the tip came first.
        QSqlQuery q(ConfigDatabase());
        // Deleting the tip rows whose IDComando begins with 06.03. makes each help box open with
        // the "Suggerimenti non disponibili" text, whatever the tip would have said.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM ToolTip WHERE IDComando LIKE '06.03.%'")));
        MManager::HelpLevels.FlagLivello3 = true;
        const std::pair<int, const char*> table[] = {
            {1, ToolRefusal::NoNewLines},     {13, ToolRefusal::NoNewLines},    {12, ToolRefusal::NoNewLines},
            {6, ToolRefusal::NoNewEntities},  {7, ToolRefusal::NoNewLines},     {4, ToolRefusal::NoNewLines},
            {5, ToolRefusal::NoNewLines},     {27, ToolRefusal::NoNewEntities}, {29, ToolRefusal::NoNewEntities},
            {15, ToolRefusal::NoNewLines},    {14, ToolRefusal::NoNewEntities}, {16, ToolRefusal::NoNewLines},
            {17, ToolRefusal::NoDeleting},    {18, ToolRefusal::NoNewLines},    {20, ToolRefusal::NoEditing},
            {2, ToolRefusal::NoDeleting},     {40, ToolRefusal::NoEditing},     {41, ToolRefusal::NoNewLevels},
            {19, ToolRefusal::NoDeleting}};
        // Only these buttons show a help box at level 3 before refusing; the others refuse at
        // once.
        const QSet<int> withTip{2, 16, 17, 19, 20, 40, 41};
        for (const auto& [button, refusal] : table) {
            const bool tip = withTip.contains(button);
            if (tip)
                home.dialogs().expectMessage(QMessageBox::Ok);
            home.dialogs().expectMessage(QMessageBox::Ok);
            // The count before the press, so exactly one or two new boxes can be required.
            const qsizetype shown = home.dialogs().shown.size();
            c.w->butbar_Click(button);
            QCOMPARE(c.w->DrawingToolMode, 0);
            const auto& boxes = home.dialogs().shown;
            QCOMPARE(boxes.size(), shown + (tip ? 2 : 1));
            if (tip)
                QVERIFY(boxes[shown].text.startsWith(QStringLiteral("Suggerimenti non disponibili")));
            QCOMPARE(boxes.last().text, QString::fromUtf8(refusal));
            QCOMPARE(boxes.last().title, MManager::MainCaption);
        }
    }

    // With the line half drawn, pressing 17 after CancelOnlyTip must arm nothing. It must also
    // throw away the first point already clicked, leaving PointX1 at 0 and no prompt.
    void aCancelledTipArmsNothing() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(1);
        c.click(c.barX(30), c.priceY(0.3));
        CancelOnlyTip("06.03.21.00");
        c.press(17);
        QCOMPARE(c.w->DrawingToolMode, 0);
        QCOMPARE(c.w->PointX1, 0.0f); // the half-drawn line is gone too
        QVERIFY(c.tip().isEmpty());
    }

    // Button 6 asks for the text before arming and keeps the answer in PendingText; the click
    // stores a TEXT row with it and disarms. A cancelled question still arms the tool with an
    // empty PendingText, and the row is then stored with a single blank as its text.
    void theTextToolAsksItsTextAndACancelStillArmsIt() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        home.dialogs().expectInput(QStringLiteral("Supporto"));
        c.press(6);
        QCOMPARE(c.w->PendingText, QStringLiteral("Supporto"));
        QCOMPARE(c.tip(), QStringLiteral("Cliccare il punto d'inizio del Testo"));
        c.click(c.barX(20), c.priceY(0.5));
        QCOMPARE(rows(QStringLiteral("SELECT Testo FROM ElementiGrafici WHERE Tipo = 'TEXT'")).value(0).value(0),
                 QVariant(QStringLiteral("Supporto")));
        QCOMPARE(c.w->DrawingToolMode, 0);

        home.dialogs().expectInput(std::nullopt);
        c.press(6);
        QCOMPARE(c.w->DrawingToolMode, ToolMode::Text);
        QVERIFY(c.w->PendingText.isEmpty());
        c.click(c.barX(10), c.priceY(0.5));
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici WHERE Tipo = 'TEXT' AND Testo = ' '")), 1);
    }

    // Draws one line and then uses it with two editing tools. Move (20) takes its first click on
    // the line's first point to pick the line and its second click to move the end, which changes
    // DataP2; the tool stays armed. Delete (17) removes the line on one click at its first point,
    // redraws once and prompts again.
    void theEditingToolsActOnTheEntityAndArmAgain() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        const float x1 = c.barX(30), y1 = c.priceY(0.3);
        c.press(1);
        c.click(x1, y1);
        c.click(c.barX(5), c.priceY(0.7));
        const QVariant before = rows(QStringLiteral("SELECT DataP2 FROM ElementiGrafici")).value(0).value(0);

        // Move: the first click picks the line, the second moves its end.
        c.press(20);
        c.click(x1, y1);
        QCOMPARE(c.tip(), QStringLiteral("Cliccare la nuova posizione dell'Entit\u00e0 o della sua estremit\u00e0"));
        c.click(c.barX(15), c.priceY(0.6));
        QVERIFY(rows(QStringLiteral("SELECT DataP2 FROM ElementiGrafici")).value(0).value(0) != before);
        QCOMPARE(c.w->DrawingToolMode, ToolMode::Move);

        // Delete: a click on its first point, then armed again.
        const int draws = c.w->drawCount();
        c.press(17);
        c.click(x1, y1);
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici")), 0);
        QCOMPARE(c.w->drawCount(), draws + 1);
        QCOMPARE(c.tip(), QStringLiteral("Cliccare sul primo punto dell'Entit\u00e0 da eliminare"));
    }

    // The three rows differ in one respect each from this chart (security 1, view 0): one is
    // another view and one is another security. Answering No deletes nothing and draws nothing,
    // with No as the default button. Yes removes only the matching row and redraws once.
    void deletingAllTakesOnlyThisSecurityAndChartType() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        for (const auto& [rn, type] : {std::pair{1, 0}, {1, 1}, {2, 0}})
            sql(QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo, TipoVisualizzazione) VALUES (?, 'LORT', ?)"),
                {rn, type});
        const int draws = c.w->drawCount();
        home.dialogs().expectMessage(QMessageBox::No);
        c.press(19);
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici")), 3);
        QCOMPARE(c.w->drawCount(), draws);
        QCOMPARE(home.dialogs().shown.last().text,
                 QStringLiteral("Vuoi eliminare definitivamente tutte le Entit\u00e0 Grafiche dal Grafico corrente ?"));
        QCOMPARE(home.dialogs().shown.last().defaultButton, QMessageBox::No);

        home.dialogs().expectMessage(QMessageBox::Yes);
        c.press(19);
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici")), 2);
        QCOMPARE(Count(QStringLiteral("FROM ElementiGrafici WHERE RNTitolo = 1 AND TipoVisualizzazione = 0")), 0);
        QCOMPARE(c.w->drawCount(), draws + 1);
    }

    // Button 25 stores -1 in Titoli.FlagTrading while SecurityParams.FlagTrading reads 1, and
    // hides itself in favour of 28; button 28 stores 0 and swaps back. The kept chooser opened
    // beforehand is no longer loaded after the first press.
    void theTradingFlagIsShownOnlyOnceStored() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        QVERIFY(c.w->butbar[25]->isVisible() && !c.w->butbar[28]->isVisible());
        OpenKeptChooserStandIn();
        c.press(25);
        QCOMPARE(rows(QStringLiteral("SELECT FlagTrading FROM Titoli WHERE RN = 1")).value(0).value(0).toInt(), -1);
        QCOMPARE(MManager::SecurityParams.FlagTrading, 1);
        QVERIFY(!c.w->butbar[25]->isVisible() && c.w->butbar[28]->isVisible());
        QVERIFY(!MManager::ChooserLoaded);
        c.press(28);
        QCOMPARE(rows(QStringLiteral("SELECT FlagTrading FROM Titoli WHERE RN = 1")).value(0).value(0).toInt(), 0);
        QCOMPARE(MManager::SecurityParams.FlagTrading, 0);
        QVERIFY(c.w->butbar[25]->isVisible() && !c.w->butbar[28]->isVisible());

        // A security without its row: an error, and nothing flips.
        sql(QStringLiteral("DELETE FROM Titoli WHERE RN = 1"));
        home.dialogs().expectMessage(QMessageBox::Ok);
        c.press(25);
        QVERIFY(home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:")));
        QCOMPARE(MManager::SecurityParams.FlagTrading, 0);
        QVERIFY(c.w->butbar[25]->isVisible() && !c.w->butbar[28]->isVisible());
    }

    void anotherSecurityFollowsThePickAndACancelKeepsTheChart() {
        TestHome home;
        // Registered before the chart opens so that button 8 finds this chooser; Show::Kept is the
        // mode the chooser is registered with here.
        WindowRegistry::registerWindow(QLatin1String(Names::SecurityChooser),
                                       [](QWidget* p) { return new ChooserStandIn(p); }, WindowRegistry::Show::Kept);
        Chart c(home);
        QVERIFY(c.w);
        QVERIFY(c.w->butbar[8]->isEnabled());
        QVERIFY(!c.w->butbar[3]->isEnabled()); // no stop-loss grid registered
        int draws = c.w->drawCount();
        // Pick 0 rejects: the current security stays 1 and the chart is not redrawn.
        ChooserStandIn::pick = 0;
        c.press(8);
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(c.w->drawCount(), draws);

        // The chooser gone, the chart is the active window again before the next click.
        QTRY_VERIFY(c.w->isActiveWindow());

        // Pick 2 accepts Beta: the title, the indicator kept in combo1 and DrawnSecurityRN follow
        // it, and the chart redraws once.
        ChooserStandIn::pick = 2;
        c.press(8);
        QCOMPARE(c.w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  Beta  [Prova]"));
        QCOMPARE(c.w->combo1->currentText(), QStringLiteral("MACD"));
        QCOMPARE(c.w->drawCount(), draws + 1);
        QCOMPARE(c.w->DrawnSecurityRN, 2);
    }

    // Button 10 starts timer1 at 60000 ms without drawing and gives way to button 11; button 11
    // stops the timer and brings 10 back.
    void theAutomaticRedrawSwitchesTheTimerAndItsButtons() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        QVERIFY(c.w->butbar[10]->isVisible() && !c.w->butbar[11]->isVisible());
        const int draws = c.w->drawCount();
        c.press(10);
        QVERIFY(c.w->timer1->isActive());
        QCOMPARE(c.w->timer1->interval(), 60000);
        QCOMPARE(c.w->drawCount(), draws);
        QVERIFY(!c.w->butbar[10]->isVisible() && c.w->butbar[11]->isVisible());
        c.press(11);
        QVERIFY(!c.w->timer1->isActive());
        QVERIFY(c.w->butbar[10]->isVisible());
    }

    // The print command is registered before the chart opens; button 26 must run it exactly once.
    void printRunsTheChartsPrintCommand() {
        TestHome home;
        int printed = 0;
        WindowRegistry::registerCommand(QLatin1String(Names::AdvancedChartPrint), [&printed] { ++printed; });
        Chart c(home);
        QVERIFY(c.w);
        c.press(26);
        QCOMPARE(printed, 1);
    }

    // For each case the answers are queued before button 41 arms the Level tool; the price click
    // then asks the operator and then the note. The operator box always offers "<", and the note
    // offered depends on the operator: "<=" offers the support text and ">=" the resistance text.
    // " >" is stored as ">" and an empty note as one blank, and each stored row has Attivo -1 and
    // Scattato 0.
    void aLevelFromAChartPoint() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        struct Case {
            const char* name;
            std::optional<QString> op, note;
            QString offered; // the note offered
            bool stored;
            QString tipo, storedNote;
        };
        const QString support = QStringLiteral("Raggiungimento o Rottura del Supporto");
        const Case cases[] = {
            {"<= with the offered note", QStringLiteral("<="), support, support, true, QStringLiteral("<="), support},
            {"both defaults", QStringLiteral("<"), QStringLiteral("Perforazione al Ribasso del Supporto"),
             QStringLiteral("Perforazione al Ribasso del Supporto"), true, QStringLiteral("<"),
             QStringLiteral("Perforazione al Ribasso del Supporto")},
            {"a blank before >", QStringLiteral(" >"), QString(), QString(), true, QStringLiteral(">"),
             QStringLiteral(" ")},
            {"Cancel in the first box", std::nullopt, std::nullopt, QString(), false, {}, {}},
            {"Cancel in the second box", QStringLiteral(">="), std::nullopt,
             QStringLiteral("Raggiungimento o Superamento della Resistenza"), false, {}, {}},
            {"= refused", QStringLiteral("="), std::nullopt, QString(), false, {}, {}},
        };
        const float y = c.priceY(0.4);
        // The price is taken once for this height and compared with every stored Valore; it is
        // dereferenced directly because y lies inside the price pane.
        const float price = *TechChart::PriceAtHeight(c.chart(), y);
        for (const Case& k : cases) {
            sql(QStringLiteral("DELETE FROM SLeTP"));
            home.dialogs().inputDefaults.clear();
            // An operator that LevelOperator refuses ("=" here) gets an OK for the error box
            // instead of a note answer.
            const bool refused = k.op && !LevelOperator(*k.op);
            home.dialogs().expectInput(k.op);
            if (refused)
                home.dialogs().expectMessage(QMessageBox::Ok);
            else if (k.op)
                home.dialogs().expectInput(k.note);
            c.press(41);
            QCOMPARE(c.w->DrawingToolMode, ToolMode::Level);
            QCOMPARE(c.tip(), QStringLiteral("Cliccare in un punto per la lettura del Valore del nuovo SL o TP"));
            const int draws = c.w->drawCount();
            c.click(c.barX(20), y);
            // Fails if any queued answer was left unused, which would mean a box that was expected
            // never opened.
            VERIFY_DIALOGS_DONE(home);
            QCOMPARE(c.w->DrawingToolMode, 0);
            QCOMPARE(home.dialogs().inputDefaults.value(0), QStringLiteral("<"));
            if (k.op && !refused)
                QCOMPARE(home.dialogs().inputDefaults.value(1), k.offered);
            const auto stored = rows(QStringLiteral("SELECT RNTitolo, Tipo, Valore, Note, Attivo, Scattato FROM SLeTP"));
            QCOMPARE(stored.size(), k.stored ? 1 : 0);
            QCOMPARE(c.w->drawCount(), draws + (k.stored ? 1 : 0));
            if (refused)
                QCOMPARE(home.dialogs().shown.last().text, QLatin1String(LevelOperatorRefusal));
            if (!k.stored)
                continue;
            QCOMPARE(stored[0],
                     (QVariantList{1, k.tipo, static_cast<double>(price), k.storedNote, -1, 0}));
        }

        // Outside the price pane the tool waits; one pixel up the price is PricePerPixel more.
        sql(QStringLiteral("DELETE FROM SLeTP"));
        c.press(41);
        c.click(c.barX(20), c.volumeY());
        QCOMPARE(c.w->DrawingToolMode, ToolMode::Level);
        for (float at : {y, y + 1}) {
            home.dialogs().expectInput(QStringLiteral(">"));
            home.dialogs().expectInput(QString());
            c.press(41);
            c.click(c.barX(20), at);
        }
        VERIFY_DIALOGS_DONE(home);
        const auto values = rows(QStringLiteral("SELECT Valore FROM SLeTP ORDER BY ID"));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0][0].toDouble(), static_cast<double>(price));
        QCOMPARE(values[1][0].toDouble(), static_cast<double>(*TechChart::PriceAtHeight(c.chart(), y + 1)));
        QVERIFY(qAbs(values[1][0].toDouble() - values[0][0].toDouble() - c.w->frame.PricePerPixel) < 1e-5);
    }

    // On a security quoted at a fraction of a cent, a level clicked through the window on a grid
    // line is stored at the price that line's label gives, and the right button reads the price
    // there to the scale's last decimal.
    void aLevelOnAPennyStock() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddPennySecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2026, 12, 11), 0.001, 0.0026, 0.0001);
        QVERIFY(UseSecurity(1));
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        f_grafse* w = OpenChart();
        QVERIFY(w && QTest::qWaitFor([w] { return w->isVisible() && w->drawnAtItsSize(); }));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const TechChart::ChartFrame& f = w->frame;
        const TechChart::ChartGeometry& g = w->geometry;
        const auto click = [w](QWidget* on, QPoint at, Qt::MouseButton button) {
            // Maps a point in a child widget to window coordinates and sends the click to the
            // QWindow.
            QTest::mouseClick(w->windowHandle(), button, {}, on->mapTo(w, at));
        };

        const int line = g.PriceGridLines * 4 / 5;
        const double labelled = f.PriceLow + line * f.PriceGridStep;
        // The pixel height of that grid line: its distance above PriceLow in price, divided by
        // PricePerPixel, added to the pane's bottom.
        const int y = qRound(g.PricePaneBottom + line * f.PriceGridStep / f.PricePerPixel);
        const TechChart::EntityChart chart = w->entityChart();
        const QPoint at(qRound(chart.barX(chart.lastBar() - 20)), w->area->height() - y);
        home.dialogs().expectInput(QStringLiteral(">"));
        home.dialogs().expectInput(QString());
        click(w->butbar[41], w->butbar[41]->rect().center(), Qt::LeftButton);
        QCOMPARE(w->DrawingToolMode, ToolMode::Level);
        click(w->area, at, Qt::LeftButton);
        VERIFY_DIALOGS_DONE(home);
        const auto values = rows(QStringLiteral("SELECT Valore FROM SLeTP"));
        QCOMPARE(values.size(), 1);
        const double stored = values[0][0].toDouble();
        // The stored level may be off the labelled price by at most one pixel's worth, and the
        // labelled price must be above 0.001 so that the check is not made at the bottom of the
        // scale.
        QVERIFY2(labelled > 0.001 && qAbs(stored - labelled) <= f.PricePerPixel,
                 qPrintable(QStringLiteral("%1 stored on the line of %2").arg(stored).arg(labelled)));

        click(w->area, at, Qt::RightButton);
        const QString tip = w->area->toolTip();
        bool number = false;
        // Parses the text after "Valore:  " with the Italian locale. Being within 0.5e-5, plus a
        // little float slack, means the value is shown correct to five decimals.
        const double read = QLocale().toDouble(tip.section(QStringLiteral("Valore:  "), 1), &number);
        QVERIFY2(number && qAbs(read - stored) <= 0.5e-5 + 1e-9, qPrintable(tip));
    }

    // A right click shows the bar's date as dd/MM/yy, three spaces, then "Valore:  " and the price
    // with three decimals in the current locale, here with a comma. The line tool armed before the
    // click stays armed.
    void theRightClickReadsTheBarAndTheValue() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const TechChart::EntityChart chart = c.chart();
        c.press(1); // armed: the read-out leaves the tool alone
        const float x = c.barX(10), y = c.priceY(0.5);
        c.click(x, y, Qt::RightButton);
        const QString day = chart.barDate(chart.lastBar() - 10).toString(QStringLiteral("dd/MM/yy"));
        const float price = *TechChart::PriceAtHeight(chart, y);
        QCOMPARE(c.tip(), day + QStringLiteral("   Valore:  ") + QLocale().toString(price, 'f', 3));
        QVERIFY(c.tip().contains(QLatin1Char(',')));
        QCOMPARE(c.w->DrawingToolMode, 1);

        // Left of the bars only the value; the volume with grouping; a gap between panes nothing.
        c.click(c.w->geometry.PricePaneLeft - 20, y, Qt::RightButton);
        QVERIFY(c.tip().startsWith(QStringLiteral("Valore:  ")));
        c.click(x, c.volumeY(), Qt::RightButton);
        QVERIFY(c.tip().startsWith(day + QStringLiteral("   Volume:  ")));
        // Two pixels under the price pane lie in the gap above the volume pane, where the tooltip
        // is empty.
        c.click(x, c.w->geometry.PricePaneBottom - 2, Qt::RightButton);
        QCOMPARE(c.tip(), QString());
        // The default locale is process-wide, so it is set back to C for the tests that follow.
        QLocale::setDefault(QLocale::c());
    }

    // The chart's buttons once another copy deleted its security, clicked through the window: each that
    // acts on it (its notes, its parameters, its levels, its trading flag, its entities, a drawing
    // tool) says so by its name and opens nothing, arms nothing and stores nothing; the others (a
    // colour, a thickness) go on working.
    void theButtonsOnAGoneSecurity_data() {
        // Each row pairs a toolbar index with whether that button acts on the security.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("actsOnIt");
        QTest::newRow("notes") << 24 << true;
        QTest::newRow("parameters") << 9 << true;
        QTest::newRow("stop loss and take profit") << 3 << true;
        QTest::newRow("trading flag") << 25 << true;
        QTest::newRow("delete all entities") << 19 << true;
        QTest::newRow("line") << 1 << true;
        QTest::newRow("level from a point") << 41 << true;
        QTest::newRow("a colour") << 22 << false;
        QTest::newRow("a thickness") << 36 << false;
    }
    // The three windows these buttons can open are registered as dialogs that count themselves and
    // reject as soon as they show. Another copy then deletes the security's row, and the button is
    // clicked through the top window; qWait(20) lets queued events run. The title must end with
    // "(Titolo eliminato)" in every row.
    void theButtonsOnAGoneSecurity() {
        QFETCH(int, button);
        QFETCH(bool, actsOnIt);
        TestHome home;
        // The windows the buttons open, each counted as it is made and closed as it shows.
        int opened = 0;
        for (const char* name : {Names::TradingNotes, Names::SecurityParamsEditor, Names::StopLossTakeProfitGrid})
            WindowRegistry::registerWindow(QLatin1String(name), [&opened](QWidget* parent) {
                ++opened;
                auto* stand = new QDialog(parent);
                QTimer::singleShot(0, stand, &QDialog::reject);
                return stand;
            });
        const Chart c(home);
        QVERIFY(c.w && QTest::qWaitForWindowExposed(c.w));
        QVERIFY(c.w->butbar[button]->isEnabled());
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 1")));
        if (actsOnIt)
            home.dialogs().expectMessage(QMessageBox::Ok);
        QWidget* top = c.w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          c.w->butbar[button]->mapTo(top, c.w->butbar[button]->rect().center()));
        QTest::qWait(20);
        VERIFY_DIALOGS_DONE(home);
        QVERIFY(c.w->windowTitle().endsWith(QStringLiteral("(Titolo eliminato)")));
        if (!actsOnIt) {
            QVERIFY(home.dialogs().shown.isEmpty());
            // Button 36 must have set pict1's line width to 2; a colour button must have painted
            // pict2 with that button's own face.
            QVERIFY(button == 36 ? c.w->pict1->lineWidth == 2 : c.w->pict2->background == c.w->butbarFace[button]);
            return;
        }
        // A button that acts on the security shows one error naming Alfa, opens no window and arms
        // no tool. No entity or level rows exist, and the security's row is still gone.
        QCOMPARE(home.dialogs().shown.size(), 1);
        QCOMPARE(home.dialogs().shown[0].text,
                 QStringLiteral("Errore: il titolo Alfa non è più nell'archivio: il comando non è stato eseguito."));
        QCOMPARE(opened, 0);
        QCOMPARE(c.w->DrawingToolMode, 0);
        for (const char* table : {"FROM ElementiGrafici", "FROM SLeTP", "FROM Titoli WHERE RN = 1"})
            QCOMPARE(Count(QLatin1String(table)), 0);
    }
};

// Creates the QApplication and runs every private slot. The .moc include is needed because a
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestChartTools)
#include "tst_charttools.moc"
