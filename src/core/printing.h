#pragma once
// Printing a window as it is shown: its image goes to the main window's printer, scaled to the
// page with its proportions kept. The line charts are recoloured for paper first (white
// backgrounds, black axes and labels) and get their screen colours back afterwards, on every
// path, also when printing fails. The main window's print commands and the charts' own pop-up
// menus print through here.

#include "core/result.h"

#include <QColor>

class QPrinter;
class QWidget;
struct ChartStyleSettingsRecord;

// The four parts of a line chart that paper changes.
struct ChartPalette {
    QColor background;       // the chart's backdrop fill
    QColor legendBackground; // the legend's backdrop fill
    QColor axisX;            // X axis pen and first label level
    QColor axisY;            // Y axis pen and first label level
    bool operator==(const ChartPalette&) const = default;
};

// White backgrounds, black axes and labels.
ChartPalette ChartPrintPalette();
// The screen colours of the settings ("Colore Stitolo Grafico", "Colore Stitolo Legenda",
// "Colore Asse X", "Colore Asse Y").
ChartPalette ChartScreenPalette(const ChartStyleSettingsRecord& style);

// A line chart that can be recoloured; it redraws itself when its palette changes.
class PrintableChart {
public:
    virtual ~PrintableChart() = default;
    virtual void applyChartPalette(const ChartPalette& palette) = 0;
};

// The main window's printer, or nullptr without a main window.
QPrinter* MainPrinter();

// The window's image, scaled to the printable area with its proportions kept, as one page.
Result PrintWidgetImage(QWidget* window, QPrinter* printer);
// Prints the window on the main window's printer; a line chart in it (the window itself or one
// of its children) is printed in the paper palette and gets its screen palette back.
Result PrintWindow(QWidget* window);
