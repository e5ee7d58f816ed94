// The lower part of the chart's toolbar: the colour buttons, the thickness buttons, the
// background button and the colour-scheme switch, with the two swatches that show the active
// colour and thickness of the next graphic entity.

#include "techchart/window/f_grafse.h"

#include "core/seams.h"
#include "techchart/window/area.h"
#include "techchart/window/swatch.h"

#include <QComboBox>
#include <QPainter>
#include <QToolButton>

namespace {

// The buttons whose face is the colour they make active; a right click edits it.
constexpr int ColourButtons[] = {21, 22, 32, 33, 34, 35, 38, 39};

bool IsColourButton(int index) { return std::ranges::find(ColourButtons, index) != std::end(ColourButtons); }

TechChart::Rgb FromQColor(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// The colour dialog opened on `initial`; a cancel gives `initial` back.
TechChart::Rgb PickColour(TechChart::Rgb initial) {
    const std::optional<QColor> chosen = Seams::dialogs().chooseColor(ChartColour(initial), QString());
    return chosen && chosen->isValid() ? FromQColor(*chosen) : initial;
}

} // namespace

void f_grafse::setButtonFace(int index, TechChart::Rgb colour) {
    butbarFace[index] = colour;
    // The icon is the face at rest and under the mouse alike.
    QPixmap face(14, 14);
    face.fill(ChartColour(colour));
    QPainter p(&face);
    p.setPen(Qt::darkGray);
    p.drawRect(face.rect().adjusted(0, 0, -1, -1));
    p.end();
    butbar[index]->setIcon(QIcon(face));
}

void f_grafse::showSampleLine() {
    pict1->lineColour = pict2->background;
    pict1->update();
    pict2->update();
}

void f_grafse::makeColourActive(TechChart::Rgb colour) {
    pict2->background = colour;
    area->setForeColour(colour);
    showSampleLine();
}

void f_grafse::setThickness(int width) {
    pict1->lineWidth = width;
    area->setPenWidth(width);
    showSampleLine();
}

void f_grafse::butbar_MouseUp(int Index, int Button) {
    if (Button != 2 || !IsColourButton(Index) || !butbar[Index]->isEnabled())
        return;
    const TechChart::Rgb colour = PickColour(butbarFace[Index]);
    setButtonFace(Index, colour);
    makeColourActive(colour);
}

bool f_grafse::cmdBackground() {
    const TechChart::Rgb colour = PickColour(butbarFace[31]);
    setButtonFace(31, colour);
    area->setBackground(colour);
    // A chart is drawn again on the new colour, or kept in the old one when its draw is refused;
    // without one the picture takes the colour at once.
    if (frame.ChartReady != 0) {
        Redraw();
    } else {
        area->clear();
        area->present();
    }
    return true;
}

void f_grafse::applyScheme(qint16 kind) {
    ChartPalette = TechChart::PaletteOfKind(kind);
    setButtonFace(31, ChartPalette.Background);
    area->setBackground(ChartPalette.Background);
}

bool f_grafse::cmdSchemeSwitch() {
    const qint16 kind = ChartPalette.PaletteKind;
    if (kind == 0 || kind == 1) {
        applyScheme(kind == 0 ? 1 : 0);
        // As the user's choice of the entry would, also when it is already selected. Its redraw
        // shows the new colours, or keeps the old ones when refused; without one the picture
        // takes them at once.
        combo3->setCurrentIndex(kind == 0 ? 0 : 1);
        if (!chartTypeClicked()) {
            area->clear();
            area->present();
        }
    }
    // No template stands for the colours now: the blank entry is shown, and nothing applied, so no
    // tip of the template list follows the switch's own.
    combo4->setCurrentIndex(0);
    return true;
}
