#pragma once
// Colours and line styles: from the forms the settings file and the colour
// dialogs give to the numbers the line charts draw with. No side effects, no
// failures: what cannot be converted gives 0.

#include <QString>
#include <QtGlobal>

// A colour as three 16-bit integers; nothing limits them to 0-255.
struct RgbTriple {
    qint16 Red = 0;
    qint16 Green = 0;
    qint16 Blue = 0;
    bool operator==(const RgbTriple&) const = default;
};

// "r,g,b" as the settings file holds it. The last part always goes to Blue:
// "255,128" gives (255, 0, 128), "128" gives (0, 0, 128), "1,2,3,4" gives (1, 2, 34).
// A part that is empty, no number or outside 16 bits gives 0; spaces around a
// number are accepted; a decimal part rounds half to even.
RgbTriple ParseRgbTriple(const QString& text);

// A packed colour (red + 256 * green + 65536 * blue) split into its parts;
// anything outside 0 to 16,777,215 (system colours included) gives (0, 0, 0).
RgbTriple SplitRGB(qint32 color);
// Helpers of SplitRGB: 24 binary digits, most significant first; 8 binary digits to 0-255.
QString ToBinary24(qint32 value);
int BinaryByteToInt(const QString& bits);

// The style words of the chart settings as codes. The word is compared upper-cased
// but not trimmed; a word that matches none gives 0. Next to each code stands the
// Qt value that the line charts draw it with.

// Frame of the chart and of its legend:
// "NESSUNA" 0 no frame (Qt::NoPen); "SINGOLA" 1 one line (Qt::SolidLine);
// "DOPPIA" 2 two lines of the same width; "SOTTILE E GROSSA" 3 thin outer, thick inner line;
// "GROSSA E SOTTILE" 4 thick outer, thin inner line.
qint16 FrameStyleCode(const QString& word);

// Legend location (QLegend alignment; a corner is its side plus Qt::AlignLeft/AlignRight
// for the legend's own layout):
// "ALTO A SINISTRA" 0 Qt::AlignTop | Qt::AlignLeft; "ALTO" 1 Qt::AlignTop;
// "ALTO A DESTRA" 2 Qt::AlignTop | Qt::AlignRight; "SINISTRA" 3 Qt::AlignLeft;
// "DESTRA" 4 Qt::AlignRight; "BASSO A SINISTRA" 5 Qt::AlignBottom | Qt::AlignLeft;
// "BASSO" 6 Qt::AlignBottom; "BASSO A DESTRA" 7 Qt::AlignBottom | Qt::AlignRight;
// "PERSONALIZZATA" 8 detached legend at a position of the chart's own.
qint16 LegendPositionCode(const QString& word);

// Axis tick marks: "NESSUNA" 0 none; "CENTRATA" 1 across the axis; "INTERNA" 2 inside
// the plot; "ESTERNA" 3 outside the plot (drawn by the chart itself; Qt Charts has no such style).
qint16 TickStyleCode(const QString& word);

// Line ends: "SQUADRATI" 0 Qt::FlatCap; "ARROTONDATI" 1 Qt::RoundCap; "APPUNTITI" 2 Qt::SquareCap.
qint16 PenCapCode(const QString& word);

// Pen: "CONTINUA" 1 Qt::SolidLine; "TRATTEGGIATA" 2 Qt::DashLine; "PUNTEGGIATA" 3 Qt::DotLine;
// "TRATTO PUNTO" 4 Qt::DashDotLine; "TRATTO PUNTO PUNTO" 5 Qt::DashDotDotLine;
// "QUADRATINI" 6 Qt::CustomDashLine {2, 2}; "TRATTO QUADRATINO" 7 Qt::CustomDashLine {6, 2, 2, 2};
// "TRATTO QUADRATINO QUADRATINO" 8 Qt::CustomDashLine {6, 2, 2, 2, 2, 2}; any other 0 Qt::NoPen.
qint16 PenStyleCode(const QString& word);

// Thickness level 0-8 to a pen width in tenths of a pixel (the line charts divide by 10;
// 0 is Qt's thinnest, cosmetic pen): 0 0, 1 10, 2 30, 3 40, 4 50, 5 60, 6 70, 7 80, 8 90;
// any other level 0. No level gives 20.
qint16 ThicknessToWidth(qint16 level);
