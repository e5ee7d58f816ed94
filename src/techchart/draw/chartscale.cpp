#include "techchart/draw/chartscale.h"

#include <algorithm>
#include <cmath>

namespace TechChart {

namespace {
// Whole numbers as the chart's geometry and scales round them: halves to the even neighbour.
double RoundEven(double v) { return std::nearbyint(v); }

void setSideMargins(ChartGeometry& g, qint16 margin) {
    g.LeftMargin = margin;
    g.PlotWidth = static_cast<qint32>(g.AreaWidth) - 2 * g.LeftMargin;
    g.VolumePaneLeft = g.PricePaneLeft = g.IndicatorPaneLeft = g.LeftMargin;
}
} // namespace

ChartPalette PaletteOfKind(qint16 kind) {
    ChartPalette p;
    p.PaletteKind = kind;
    if (kind == 0) {
        p.Background = {0, 0, 0};
        p.GridColour = {60, 60, 60};
        p.ScaleTextColour = {200, 200, 200};
        p.CloseLineColour = {0, 255, 255};
        p.Average1Colour = {255, 0, 255};
        p.IndicatorColour = {0, 255, 255};
        p.IndicatorAverageColour = {255, 0, 255};
    } else {
        p.Background = {255, 255, 255};
        p.GridColour = {200, 200, 200};
        p.ScaleTextColour = {0, 0, 0};
        p.CloseLineColour = {0, 80, 220};
        p.Average1Colour = {0, 255, 255};
        p.IndicatorColour = {0, 80, 220};
        p.IndicatorAverageColour = {0, 255, 255};
    }
    p.Average2Colour = {255, 128, 0};
    p.Average3Colour = {0, 180, 0};
    return p;
}

double MarginFactorFor(float w) {
    if (w <= 200)
        return 5;
    if (w <= 400)
        return 4;
    if (w <= 600)
        return 3;
    if (w <= 800)
        return 2;
    if (w <= 956)
        return 1.5;
    return 1;
}

qint16 PriceGridLinesFor(float h) {
    if (h <= 120)
        return 3;
    if (h <= 200)
        return 5;
    if (h <= 300)
        return 10;
    if (h <= 400)
        return 15;
    if (h <= 500)
        return 20;
    return 25;
}

bool ResizeGeometry(ChartGeometry& g, int clientWidth, int clientHeight) {
    g.AreaWidth = static_cast<float>(clientWidth - AreaLeftInset);
    g.AreaHeight = static_cast<float>(clientHeight - AreaHeightInset);
    if (g.AreaWidth <= 0 || g.AreaHeight <= 0)
        return false;
    g.MarginFactor = MarginFactorFor(g.AreaWidth);
    g.PriceGridLines = PriceGridLinesFor(g.AreaHeight);
    g.PaneGap = 5;
    g.LabelInset = 3;
    setSideMargins(g, BaseSideMargin);
    g.IndicatorPaneHeight = static_cast<qint16>(RoundEven(g.AreaHeight / 5.775));
    g.VolumePaneHeight = static_cast<qint16>(RoundEven(g.AreaHeight / 7.5326));
    g.PricePaneHeight = g.AreaHeight - 7 * g.PaneGap - g.IndicatorPaneHeight - g.VolumePaneHeight;
    g.VolumePaneBottom = g.PaneGap;
    g.PricePaneBottom = static_cast<qint16>(g.VolumePaneBottom + g.VolumePaneHeight + 3 * g.PaneGap);
    g.IndicatorMidY = static_cast<qint32>(
        RoundEven(g.PricePaneBottom + 2.0 * g.PaneGap + g.PricePaneHeight + g.IndicatorPaneHeight / 2.0));
    return true;
}

void FitMarginsToLabels(ChartGeometry& g, float widestLabel) {
    // A pixel between the label's end and the grid line's start.
    const double needed = std::ceil(widestLabel) + 2.0 * g.LabelInset + 1;
    const double room = std::floor((static_cast<qint32>(g.AreaWidth) - 1) / 2.0);
    const double margin = std::max<double>(BaseSideMargin, std::min(needed, room));
    setSideMargins(g, static_cast<qint16>(std::min(margin, 32767.0)));
}

qint32 RightMarginBarsFor(qint32 v, double marginFactor) {
    struct Row {
        qint32 upTo;
        int bars;
    };
    static constexpr Row table[] = {{36, 1},    {175, 5},   {325, 10},  {510, 15},  {680, 20},
                                    {850, 25},  {1000, 30}, {1170, 35}, {1340, 40}, {1500, 45},
                                    {1690, 50}, {1850, 55}, {1980, 60}};
    int bars = 180;
    for (const Row& row : table)
        if (v <= row.upTo) {
            bars = row.bars;
            break;
        }
    const auto margin = static_cast<qint32>(RoundEven(bars * marginFactor));
    return margin < 5 ? 5 : margin;
}

PriceScaleRow PriceScaleRowFor(double high) {
    if (high < 2) {
        // Below 0.2 a step of a cent is too coarse for the prices: each tenth of the top takes a
        // step, a pad and a label decimal a tenth as large, as the rows above do by tens.
        PriceScaleRow row{3, 0.01f, 0.01f};
        double bottom = 0.2;
        for (double step = 0.001; high > 0 && high < bottom && row.decimals < FinestPriceDecimals; step /= 10) {
            row = {row.decimals + 1, static_cast<float>(step), static_cast<float>(step)};
            bottom /= 10;
        }
        return row;
    }
    if (high < 10)
        return {3, 0.05f, 0.05f};
    if (high < 100)
        return {2, 0.1f, 0.1f};
    if (high < 1000)
        return {1, 1.0f, 0.5f};
    if (high < 10000)
        return {0, 10.0f, 10.0f};
    return {0, 100.0f, 100.0f};
}

double RoundToStep(double value, float step) {
    const double q = RoundEven(value / step);
    if (!std::isfinite(q) || q < -32768 || q > 32767)
        return value;
    return step * q;
}

VolumeUnit VolumeUnitFor(double high) {
    if (high < 10000)
        return {1000, 2, QLatin1Char('k')};
    if (high < 100000)
        return {1000, 1, QLatin1Char('k')};
    if (high < 1000000)
        return {1000, 0, QLatin1Char('k')};
    if (high < 10000000)
        return {1000000, 2, QLatin1Char('M')};
    if (high < 100000000)
        return {1000000, 1, QLatin1Char('M')};
    return {1000000, 0, QLatin1Char('M')};
}

QString DecimalText(double v, int decimals) {
    QString text = QString::number(v, 'f', decimals);
    // A value that rounds to nothing reads as 0, never as "-0.000".
    const auto nonZeroDigit = [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); };
    if (text.startsWith(QLatin1Char('-')) && std::none_of(text.cbegin(), text.cend(), nonZeroDigit))
        text.remove(0, 1);
    return text;
}

int DistinctPriceDecimals(int decimals, double gridStep) {
    // One unit of the last decimal may be no larger than the grid's step, or two lines would
    // read the same; the fraction spares a step a hair short of a unit from the sum's rounding.
    while (decimals < FinestPriceDecimals && gridStep > 0 && gridStep < 0.999 * std::pow(10.0, -decimals))
        ++decimals;
    return decimals;
}

int PriceTextDecimals(const ChartFrame& frame, int usual) {
    return usual + std::max(0, frame.PriceLabelDecimals - CoarsePriceDecimals);
}

QString VolumeLabel(double units, const VolumeUnit& unit) { return DecimalText(units, unit.decimals) + unit.letter; }

std::vector<float> SymmetricGridValues(float h, qint16 gridLines) {
    std::vector<float> values;
    const float s = h / ((gridLines + 5) / 6.0f);
    if (!(h > 0) || !std::isfinite(h) || !(s > 0))
        return values;
    // Repeated addition, as the grid has always been laid; the count bound keeps a step lost in
    // the rounding of a huge h from looping for ever.
    for (float v = h / 5; v <= h && values.size() < 64; v += s)
        values.push_back(v);
    return values;
}

QString IndicatorLabel(float v, int decimals) {
    const float a = std::fabs(v);
    return DecimalText(v, std::max(a < 100 ? CoarseIndicatorDecimals : a < 1000 ? 1 : 0, decimals));
}

int IndicatorLabelDecimals(const std::vector<float>& gridValues) {
    // The labels below the zero line mirror those above it, so the upper half decides.
    const auto apart = [&gridValues](int decimals) {
        QString previous = QStringLiteral("0");
        for (float v : gridValues) {
            const QString text = IndicatorLabel(v, decimals);
            if (text == previous || text.toDouble() == 0)
                return false;
            previous = text;
        }
        return true;
    };
    int decimals = 0;
    while (decimals < FinestPriceDecimals && !apart(decimals))
        ++decimals;
    return decimals;
}

int IndicatorTextDecimals(const ChartFrame& frame, int usual) {
    return usual + std::max(0, frame.IndicatorLabelDecimals - CoarseIndicatorDecimals);
}

bool FixedPaneHasFineGrid(qint16 gridLines) { return (gridLines + 5) / 6.0 >= 5; }

} // namespace TechChart
