#pragma once
// The members of the advanced chart window that its drawing procedure reads and leaves: the
// geometry its resize handler sets, the colour scheme, the switches read from its controls and
// what one draw leaves behind (series, counts, scales). Held by the window, filled by the rules of
// this library, read by the window's mouse, entity and toolbar handlers.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace TechChart {

// A colour as (red, green, blue).
struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Pixels, y growing upward from the bottom edge of the area. Set by the resize handler; each draw
// fits the side margins (LeftMargin, PlotWidth, the panes' left edges) to its scales' labels.
struct ChartGeometry {
    float AreaWidth = 0, AreaHeight = 0;
    qint16 PaneGap = 5;
    qint16 LeftMargin = 35;
    qint16 LabelInset = 3; // offset of scale and value labels from a pane edge
    qint32 PlotWidth = 0;
    qint16 IndicatorPaneHeight = 0;
    qint16 VolumePaneHeight = 0;
    float PricePaneHeight = 0;
    qint16 VolumePaneLeft = 35, PricePaneLeft = 35, IndicatorPaneLeft = 35;
    qint16 VolumePaneBottom = 5;
    qint16 PricePaneBottom = 0;
    qint32 IndicatorMidY = 0; // the indicator pane's centre (zero) line
    double MarginFactor = 1;
    qint16 PriceGridLines = 3;
};

// The chart's colour scheme: PaletteKind 1 for securities (white background), 0 for funds (black).
struct ChartPalette {
    qint16 PaletteKind = 1;
    Rgb Background;
    Rgb GridColour;
    Rgb ScaleTextColour;
    Rgb CloseLineColour;
    Rgb Average1Colour;
    Rgb Average2Colour;
    Rgb Average3Colour;
    Rgb IndicatorColour;
    Rgb IndicatorAverageColour;
};
ChartPalette PaletteOfKind(qint16 kind);

// What a draw reads of the window's controls, taken afresh for every draw.
struct ChartSwitches {
    QString DateFrom, DateTo; // t_data1, t_data2 as typed ("dd/mm/yyyy")
    int Indicator = -1;       // combo1's list index, -1 for none
    int ChartStyle = 0;       // combo3's list index
    bool Entities = true;     // check1
    bool PrimarySystem = false;   // check2
    bool SecondarySystem = false; // check3
    bool Equity = false;          // check4
    bool Levels = true;           // check5
    bool Bollinger = false;       // check7
};

// What one draw leaves in the window. Series are indexed 1 to the loaded bar count; element 0
// is unused so the window's handlers index them as the draw does.
struct ChartFrame {
    std::vector<QDate> BarDates;
    std::vector<float> BarOpen, BarLow, BarHigh, BarClose, BarVolume, BarDifference;
    std::vector<float> VolumeAverage, IndicatorSeries, IndicatorAverage;
    std::vector<float> AverageSeries1, AverageSeries2, AverageSeries3;
    std::vector<float> UpperBand, LowerBand, EquitySeries;
    std::vector<qint32> SignalCodes;

    qint32 BarCount = 1;        // bars loaded (warm-up and visible period)
    qint32 SlotCount = 1;       // BarCount + RightMarginBars once the spacing is set
    qint32 VisibleBarCount = 1; // bars from "Dal" to "Al"
    qint32 RightMarginBars = 0;
    float BarsPerPixel = 0, PricePerPixel = 0, VolumePerPixel = 0, IndicatorPerPixel = 0;
    double PriceLow = 0, PriceHigh = 0;
    double VolumeLow = 0, VolumeHigh = 0;
    double IndicatorLow = 0;
    float IndicatorHigh = 0;
    qint16 IndicatorKind = 0; // 1 RSI .. 7 Volatilità Storica; 0 none
    double PriceGridStep = 0;
    qint16 PriceLabelDecimals = 0; // of the price scale's labels
    qint16 IndicatorLabelDecimals = 2; // the most the indicator pane's labels carry
    qint16 ChartReady = 0;    // -1 once a draw has found quotes
};

} // namespace TechChart
