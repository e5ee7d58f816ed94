// The chart's colour buttons, thickness, background and colour scheme, its templates and its
// bitmap export, offscreen.

#include "chartwindowfixture.h"
#include "core/mmanager.h"
#include "techchart/window/area.h"
#include "techchart/window/swatch.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

namespace {

using TechChart::Rgb;

struct Chart {
    f_grafse* w = nullptr;
    explicit Chart(TestHome& home) : w(ChartOnAlfa(home)) {}
    void press(int index) const { QTest::mouseClick(w->butbar[index], Qt::LeftButton); }
    void rightClick(int index) const { QTest::mouseClick(w->butbar[index], Qt::RightButton); }
    Rgb active() const { return w->pict2->background; }
    QRgb areaPixel() { return w->area->image().pixel(2, 2); }
};

} // namespace

class TestChartColours : public QObject {
    Q_OBJECT

private slots:
    void theColourButtonsStartWithTheirColoursAndAClickMakesOneActive() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        QCOMPARE(c.active(), (Rgb{255, 0, 0}));
        QCOMPARE(c.w->pict1->lineWidth, 1);
        const std::pair<int, Rgb> starts[] = {{21, {255, 0, 0}},   {22, {0, 0, 255}},   {33, {255, 128, 0}},
                                              {32, {0, 192, 0}},   {35, {255, 0, 255}}, {34, {0, 255, 255}},
                                              {38, {255, 255, 0}}, {39, {0, 0, 0}},     {31, {255, 255, 255}}};
        for (const auto& [index, colour] : starts)
            QCOMPARE(c.w->butbarFace[index], colour);
        const int draws = c.w->drawCount();
        c.press(22);
        QCOMPARE(c.active(), (Rgb{0, 0, 255}));
        QCOMPARE(c.w->area->foreColour(), (Rgb{0, 0, 255}));
        QCOMPARE(c.w->pict1->lineColour, (Rgb{0, 0, 255}));
        // 39 is a colour button like the others: black for the entities, the background as it was.
        c.press(39);
        QCOMPARE(c.active(), (Rgb{0, 0, 0}));
        QCOMPARE(c.areaPixel(), qRgb(255, 255, 255));
        QCOMPARE(c.w->butbarFace[31], (Rgb{255, 255, 255}));
        QCOMPARE(c.w->drawCount(), draws);
    }

    void thicknessAndColourAreIndependent() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(32);
        c.press(36);
        QCOMPARE(c.w->pict1->lineWidth, 2);
        QCOMPARE(c.w->area->penWidth(), 2);
        QCOMPARE(c.active(), (Rgb{0, 192, 0}));
        c.press(35);
        QCOMPARE(c.w->pict1->lineWidth, 2);
        c.press(37);
        QCOMPARE(c.w->area->penWidth(), 1);
        QCOMPARE(c.active(), (Rgb{255, 0, 255}));
    }

    void aRightClickEditsAColourButtonOnly() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.w->DrawingToolMode = 3;
        home.dialogs().expectColor(QColor(10, 20, 30));
        c.rightClick(38);
        QCOMPARE(c.w->butbarFace[38], (Rgb{10, 20, 30}));
        QCOMPARE(c.active(), (Rgb{10, 20, 30}));
        QCOMPARE(c.w->area->foreColour(), (Rgb{10, 20, 30}));
        // No click: the tool in the making stays.
        QCOMPARE(c.w->DrawingToolMode, qint16(3));
        // A cancel keeps the colour, which still becomes active.
        home.dialogs().expectColor(std::nullopt);
        c.rightClick(22);
        QCOMPARE(c.w->butbarFace[22], (Rgb{0, 0, 255}));
        QCOMPARE(c.active(), (Rgb{0, 0, 255}));
        // Other buttons ask no colour (an unexpected dialog fails the test).
        for (int index : {31, 36, 37, 1, 23})
            c.rightClick(index);
        QCOMPARE(c.active(), (Rgb{0, 0, 255}));
    }

    void theBackgroundRedrawsOnlyWhileAChartStands() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        int draws = c.w->drawCount();
        home.dialogs().expectColor(QColor(0, 0, 255));
        c.press(31);
        QCOMPARE(c.w->butbarFace[31], (Rgb{0, 0, 255}));
        QCOMPARE(c.areaPixel(), qRgb(0, 0, 255));
        QCOMPARE(c.w->drawCount(), draws + 1);
        c.w->frame.ChartReady = 0;
        draws = c.w->drawCount();
        home.dialogs().expectColor(QColor(0, 128, 0));
        c.press(31);
        QCOMPARE(c.w->drawCount(), draws);
        QCOMPARE(PixelsOf(c.w->area->image(), qRgb(0, 128, 0), 0, c.w->area->image().height()),
                 c.w->area->image().width() * c.w->area->image().height());
    }

    void theSchemeSwitchFlipsBothWaysAndKeepsAnyOtherKind() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(23);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(0));
        QCOMPARE(c.w->ChartPalette.CloseLineColour, TechChart::PaletteOfKind(0).CloseLineColour);
        QCOMPARE(c.w->butbarFace[31], (Rgb{0, 0, 0}));
        QCOMPARE(c.areaPixel(), qRgb(0, 0, 0));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Lineare"));
        QCOMPARE(c.w->ChartType, qint16(1));
        c.press(23);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(1));
        QCOMPARE(c.w->butbarFace[31], (Rgb{255, 255, 255}));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Candlestick"));
        c.w->ChartPalette.PaletteKind = 2;
        const int draws = c.w->drawCount();
        c.press(23);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(2));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Candlestick"));
        QCOMPARE(c.w->drawCount(), draws);
    }
};

QTEST_MAIN(TestChartColours)
#include "tst_chartcolours.moc"
