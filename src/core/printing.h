#pragma once
// Printing a window as it is shown: the window draws itself onto the printer at the printer's
// resolution (texts and lines stay sharp), as large as the printable area allows in the orientation
// that suits it, centred. The line charts are recoloured for paper first (white backgrounds, black
// axes and labels) and get their screen colours back afterwards, on every path, also when printing
// fails. The main window's print commands and the charts' own pop-up menus print through here.

#include "core/result.h"

#include <QColor>
#include <QPageLayout>
#include <QRectF>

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

// Where a window of that size goes on a page: as large as the page allows with its proportions
// kept, centred.
QRectF PlaceOnPage(const QSizeF& window, const QRectF& page);
// The orientation of the printer's paper in which a window of that size comes out larger.
QPageLayout::Orientation OrientationFor(const QSizeF& window, const QPrinter& printer);

// Whether the printer has somewhere to print: a printer, or a PDF file chosen in its set-up.
bool PrinterHasOutput(const QPrinter& printer);

// The window drawn on the printer as one page (see the head of this file), without the text
// cursor of its focused box; the printer's orientation is its own again afterwards.
Result PrintWidget(QWidget* window, QPrinter* printer);
// Prints the window on the main window's printer; a line chart in it (the window itself or one
// of its children) is printed in the paper palette and gets its screen palette back. With no
// printer to print on, the print goes to a PDF file whose name the user is asked for; a cancel
// there prints nothing. A failure is said in a message.
void PrintWindow(QWidget* window);
