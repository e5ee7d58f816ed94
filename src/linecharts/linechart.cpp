#include "linecharts/linechart.h"
#include "core/fonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
QColor toColour(const RgbTriple& rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

RgbTriple toTriple(const QColor& c) {
    return RgbTriple{qint16(c.red()), qint16(c.green()), qint16(c.blue())};
}

// Tenths of a pixel of the window; 0 is the thinnest line, one pixel of the window, so that it
// keeps its weight on a high-density screen and on paper.
qreal pixels(qint16 width) {
    return std::max<qreal>(1.0, width / 10.0);
}

QPen linePen(const RgbTriple& colour, qint16 style, qint16 width, qint16 cap = 0) {
    QPen pen(toColour(colour));
    pen.setWidthF(pixels(width));
    switch (cap) {
    case 1: pen.setCapStyle(Qt::RoundCap); break;
    case 2: pen.setCapStyle(Qt::SquareCap); break;
    default: pen.setCapStyle(Qt::FlatCap); break;
    }
    pen.setJoinStyle(Qt::RoundJoin);
    switch (style) {
    case 1: pen.setStyle(Qt::SolidLine); break;
    case 2: pen.setStyle(Qt::DashLine); break;
    case 3: pen.setStyle(Qt::DotLine); break;
    case 4: pen.setStyle(Qt::DashDotLine); break;
    case 5: pen.setStyle(Qt::DashDotDotLine); break;
    case 6: pen.setDashPattern({2, 2}); break;
    case 7: pen.setDashPattern({6, 2, 2, 2}); break;
    case 8: pen.setDashPattern({6, 2, 2, 2, 2, 2}); break;
    default: pen.setStyle(Qt::NoPen); break;
    }
    return pen;
}

// A frame inside `r` in one of the five styles; gives the rectangle inside it.
QRectF drawFrame(QPainter& p, QRectF r, const ChartBackdrop& b) {
    const qreal w = std::max<qreal>(1.0, pixels(b.frameWidth));
    auto ring = [&](qreal width) {
        QPen pen(toColour(b.frameColour));
        pen.setWidthF(width);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        r = r.adjusted(width, width, -width, -width);
    };
    const qreal thin = 1.0, thick = std::max<qreal>(2.0, w);
    switch (b.frameStyle) {
    case 1: ring(w); break;
    case 2: ring(w); r = r.adjusted(w, w, -w, -w); ring(w); break;
    case 3: ring(thin); r = r.adjusted(1, 1, -1, -1); ring(thick); break;
    case 4: ring(thick); r = r.adjusted(1, 1, -1, -1); ring(thin); break;
    default: break;
    }
    return r;
}

double niceStep(double rough) {
    if (rough <= 0 || !std::isfinite(rough))
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double f = rough / magnitude;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
}

// An axis label as its axis's text layout lays it out: its lines (with word wrap, the text broken
// at its blanks into lines no longer than its longest word) and the size of the block they make on
// the chart, across and down.
enum LabelOrientation : qint16 { Across = 0, Stacked = 1, ReadingDownward = 3 };

struct LabelBlock {
    QStringList lines;
    QSizeF size;
};

// A line's length along its reading direction.
qreal lineLength(const QString& line, qint16 orientation, const QFontMetricsF& m) {
    return orientation == Stacked ? m.height() * line.size() : m.horizontalAdvance(line);
}

// The width of a column of stacked characters: its widest character.
qreal stackWidth(const QString& line, const QFontMetricsF& m) {
    qreal width = 0;
    for (QChar c : line)
        width = std::max(width, m.horizontalAdvance(c));
    return width;
}

LabelBlock layOutLabel(const QString& text, const ChartAxisLook& axis, const QFontMetricsF& m) {
    LabelBlock block;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (axis.wordWrap && words.size() > 1) {
        qreal limit = 0;
        for (const QString& word : words)
            limit = std::max(limit, lineLength(word, axis.orientation, m));
        for (const QString& word : words) {
            const QString joined = block.lines.isEmpty() ? QString() : block.lines.last() + QLatin1Char(' ') + word;
            if (!joined.isEmpty() && lineLength(joined, axis.orientation, m) <= limit)
                block.lines.last() = joined;
            else
                block.lines << word;
        }
    } else {
        block.lines << text;
    }
    // Along the lines, the longest; across them, the lines side by side (the columns of stacked
    // characters a blank apart).
    qreal along = 0, side = 0;
    for (const QString& line : block.lines) {
        along = std::max(along, lineLength(line, axis.orientation, m));
        side += axis.orientation == Stacked ? stackWidth(line, m) : m.height();
    }
    if (axis.orientation == Stacked)
        side += m.horizontalAdvance(QLatin1Char(' ')) * (block.lines.size() - 1);
    block.size = axis.orientation == Stacked || axis.orientation == ReadingDownward ? QSizeF(side, along)
                                                                                    : QSizeF(along, side);
    return block;
}

// Where a length starts in a room by an alignment code: 1 at its far end (right, bottom), 2 in its
// middle, any other at its start.
qreal alignedStart(qreal start, qreal room, qreal length, qint16 alignment) {
    switch (alignment) {
    case 1: return start + room - length;
    case 2: return start + (room - length) / 2;
    default: return start;
    }
}

// Draws a label's block in its cell, placed by the axis's alignments; within the block each line
// is placed along its length by the alignment of its direction.
void drawLabel(QPainter& p, const LabelBlock& block, const ChartAxisLook& axis, const QFontMetricsF& m,
               const QRectF& cell) {
    const QRectF box(alignedStart(cell.left(), cell.width(), block.size.width(), axis.alignAcross),
                     alignedStart(cell.top(), cell.height(), block.size.height(), axis.alignDown),
                     block.size.width(), block.size.height());
    switch (axis.orientation) {
    case Stacked: {
        // Each line a column, one character above the other, the columns from left to right.
        qreal x = box.left();
        for (const QString& line : block.lines) {
            const qreal width = stackWidth(line, m);
            qreal y = alignedStart(box.top(), box.height(), lineLength(line, Stacked, m), axis.alignDown);
            for (QChar c : line) {
                p.drawText(QRectF(x, y, width, m.height()), Qt::AlignCenter, QString(c));
                y += m.height();
            }
            x += width + m.horizontalAdvance(QLatin1Char(' '));
        }
        break;
    }
    case ReadingDownward: {
        // A quarter turn clockwise: the letters' tops face right, so the first line stands rightmost.
        p.save();
        p.translate(box.right(), box.top());
        p.rotate(90);
        qreal y = m.ascent();
        for (const QString& line : block.lines) {
            p.drawText(QPointF(alignedStart(0, box.height(), m.horizontalAdvance(line), axis.alignDown), y), line);
            y += m.height();
        }
        p.restore();
        break;
    }
    default: {
        qreal y = box.top() + m.ascent();
        for (const QString& line : block.lines) {
            p.drawText(QPointF(alignedStart(box.left(), box.width(), m.horizontalAdvance(line), axis.alignAcross), y),
                       line);
            y += m.height();
        }
        break;
    }
    }
}

// The plotted values: every series and the statistic lines of those that show them.
void dataRange(const LineChartModel& m, double& low, double& high, bool& any) {
    for (const ChartSeries& s : m.data.series) {
        for (float v : s.values) {
            if (!std::isfinite(v))
                continue;
            low = any ? std::min(low, double(v)) : v;
            high = any ? std::max(high, double(v)) : v;
            any = true;
        }
        if (s.statisticFlags & StatDeviation && !s.values.isEmpty()) {
            const SeriesStatistics st = ComputeSeriesStatistics(s.values);
            low = std::min(low, st.mean - st.deviation);
            high = std::max(high, st.mean + st.deviation);
        }
    }
}

} // namespace

ChartYRange ChartYRangeFor(const LineChartModel& model) {
    const ChartValueScale& scale = model.look.scale;
    ChartYRange r;
    r.minors = scale.minorDivisions > 1 ? scale.minorDivisions : 0;
    if (!scale.automatic && scale.maximum > scale.minimum) {
        r.low = scale.minimum;
        r.high = scale.maximum;
        r.majors = scale.majorDivisions > 0 ? scale.majorDivisions : 0;
        return r;
    }
    double low = 0, high = 0;
    bool any = false;
    dataRange(model, low, high, any);
    if (!any) {
        low = 0;
        high = 1;
    } else if (low == high) {
        const double pad = low != 0 ? std::abs(low) * 0.1 : 1.0;
        low -= pad;
        high += pad;
    }
    const double step = niceStep((high - low) / 5.0);
    r.low = std::floor(low / step) * step;
    r.high = std::ceil(high / step) * step;
    r.majors = std::max(1, int(std::lround((r.high - r.low) / step)));
    return r;
}

QList<double> ChartYValues(const ChartYRange& range) {
    QList<double> values;
    if (range.majors > 0)
        for (int k = 0; k <= range.majors; ++k)
            values << range.low + (range.high - range.low) * k / range.majors;
    else
        values << range.low << range.high;
    return values;
}

QStringList ChartYLabels(const QList<double>& values) {
    // The fewest decimals that show every value as it is: a fixed scale from 7.5 to 32.5 in four
    // divisions reads 7,50 … 32,50, not 8 … 33. A division that never comes out even (100 in
    // three) stops at two decimals past those its step needs.
    const double step = values.size() > 1 ? std::abs(values[1] - values[0]) : 0;
    const int stepDecimals = step > 0 ? std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 6) : 0;
    const int most = std::min(6, stepDecimals + 2);
    int decimals = 0;
    auto exact = [&](double v) {
        const double scaled = v * std::pow(10.0, decimals);
        return std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::abs(scaled));
    };
    while (decimals < most && !std::all_of(values.begin(), values.end(), exact))
        ++decimals;
    QStringList labels;
    for (double v : values)
        labels << QLocale().toString(v, 'f', decimals);
    return labels;
}

LineChart::LineChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gra1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LineChart::refresh() {
    update();
}

QImage LineChart::image() const {
    // At the pixels the screen shows: twice the window's size at scale 2.
    const qreal ratio = devicePixelRatioF();
    QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    const_cast<LineChart*>(this)->render(&picture);
    return picture;
}

void LineChart::copyToClipboard() const {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(image());
}

void LineChart::applyChartPalette(const ChartPalette& palette) {
    ChartLook& look = model_.look;
    look.backdrop.fill = toTriple(palette.background);
    look.legend.fill = toTriple(palette.legendBackground);
    look.x.penColour = look.x.fontColour = toTriple(palette.axisX);
    look.y.penColour = look.y.fontColour = toTriple(palette.axisY);
    refresh();
}

void LineChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void LineChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ChartLook& look = model_.look;
    const ChartData& data = model_.data;

    // Backdrop and its frame.
    p.fillRect(rect(), toColour(look.backdrop.fill));
    QRectF area = drawFrame(p, QRectF(rect()), look.backdrop).adjusted(6, 6, -6, -6);
    if (area.width() < 20 || area.height() < 20)
        return;

    // The legend: its size, and the band it takes from the area.
    const QFontMetricsF legendMetrics(font());
    const bool legend = look.showLegend && !data.series.isEmpty();
    QSizeF legendSize;
    const qreal sample = 24, gap = 4, padding = 5;
    if (legend) {
        qreal textWidth = 0;
        for (const ChartSeries& s : data.series)
            textWidth = std::max(textWidth, legendMetrics.horizontalAdvance(s.legendText));
        legendSize = QSizeF(padding * 2 + sample + gap + textWidth,
                            padding * 2 + legendMetrics.height() * data.series.size());
        legendSize = legendSize.boundedTo(area.size());
    }
    QRectF legendBox;
    QRectF plotArea = area;
    if (legend) {
        const qreal w = legendSize.width(), h = legendSize.height();
        switch (look.legendLocation) {
        case 1: legendBox = QRectF(area.center().x() - w / 2, area.top(), w, h); plotArea.setTop(area.top() + h + 6); break;
        case 2: legendBox = QRectF(area.right() - w, area.top(), w, h); plotArea.setTop(area.top() + h + 6); break;
        case 3: legendBox = QRectF(area.left(), area.center().y() - h / 2, w, h); plotArea.setLeft(area.left() + w + 6); break;
        case 4: legendBox = QRectF(area.right() - w, area.center().y() - h / 2, w, h); plotArea.setRight(area.right() - w - 6); break;
        case 5: legendBox = QRectF(area.left(), area.bottom() - h, w, h); plotArea.setBottom(area.bottom() - h - 6); break;
        case 6: legendBox = QRectF(area.center().x() - w / 2, area.bottom() - h, w, h); plotArea.setBottom(area.bottom() - h - 6); break;
        case 7: legendBox = QRectF(area.right() - w, area.bottom() - h, w, h); plotArea.setBottom(area.bottom() - h - 6); break;
        case 8: break; // placed over the plot, below
        default: legendBox = QRectF(area.left(), area.top(), w, h); plotArea.setTop(area.top() + h + 6); break;
        }
    }

    // Axis label fonts and the margins they need.
    // The axis's named family stands for the program's own, as in every window.
    auto labelFont = [&](const ChartAxisLook& axis) {
        return ProgramFont(axis.fontSize > 0 ? axis.fontSize : 8.0);
    };
    const QFont xFont = labelFont(look.x), yFont = labelFont(look.y);
    const QFontMetricsF xMetrics(xFont), yMetrics(yFont);
    const ChartYRange range = ChartYRangeFor(model_);
    // The values labelled on the Y axis: each division, or both ends without divisions.
    const QList<double> yValues = ChartYValues(range);
    const QStringList yLabels = ChartYLabels(yValues);
    // Each label laid out by its axis's orientation and word wrap; the labels take, across their
    // axis, as much room as the largest needs.
    QList<LabelBlock> yBlocks, xBlocks;
    QSizeF yLargest, xLargest;
    for (const QString& t : yLabels) {
        yBlocks << layOutLabel(t, look.y, yMetrics);
        yLargest = yLargest.expandedTo(yBlocks.last().size);
    }
    for (const QString& t : data.rowLabels) {
        xBlocks << layOutLabel(t, look.x, xMetrics);
        xLargest = xLargest.expandedTo(xBlocks.last().size);
    }
    const qreal yLabelWidth = yLargest.width(), yLabelHeight = std::max(yLargest.height(), yMetrics.height());
    const qreal xLabelLength = xLargest.height();
    const qreal tick = 4;
    auto outside = [&](const ChartAxisLook& axis) { return axis.tickStyle == 1 || axis.tickStyle == 3 ? tick : 0; };
    // A Y label is centred on its division, so half of the tallest one stands above the plot's top
    // and below its bottom.
    const qreal yOverhang = yLabelHeight / 2;
    QRectF plot = plotArea.adjusted(yLabelWidth + outside(look.y) + 6, yOverhang, -6,
                                    -std::max(xLabelLength + outside(look.x) + 6, yOverhang));
    if (plot.width() < 10 || plot.height() < 10)
        return;
    if (legend && look.legendLocation == 8)
        legendBox = QRectF(plot.right() - legendSize.width() - 4, plot.top() + 4, legendSize.width(),
                           legendSize.height());

    const qsizetype rows = data.rowLabels.size();
    const qreal slot = rows > 0 ? plot.width() / rows : plot.width();
    auto xOf = [&](qsizetype row) { return plot.left() + (row + 0.5) * slot; };
    auto yOf = [&](double v) { return plot.bottom() - (v - range.low) / (range.high - range.low) * plot.height(); };
    const int perTick = std::max<int>(1, look.x.valuesPerTick);
    const int perLabel = std::max<int>(1, look.x.valuesPerLabel);
    QList<qreal> xTicks;
    if (look.x.labelOnTick) {
        for (qsizetype r = 0; r < rows; r += perTick)
            xTicks << xOf(r);
    } else {
        for (qsizetype r = 0; r <= rows; r += perTick)
            xTicks << plot.left() + r * slot;
    }
    QList<qreal> yMajors;
    if (range.majors > 0)
        for (double v : yValues)
            yMajors << yOf(v);

    // Grid.
    p.save();
    if (look.grid.yMinorStyle == 1 && range.minors > 1 && range.majors > 0) {
        p.setPen(linePen(look.grid.yMinorColour, 1, 0));
        const double major = (range.high - range.low) / range.majors;
        for (int k = 0; k < range.majors; ++k)
            for (int j = 1; j < range.minors; ++j)
                p.drawLine(QPointF(plot.left(), yOf(range.low + major * (k + double(j) / range.minors))),
                           QPointF(plot.right(), yOf(range.low + major * (k + double(j) / range.minors))));
    }
    if (look.grid.yMajorStyle == 1) {
        p.setPen(linePen(look.grid.yMajorColour, 1, 0));
        for (qreal y : yMajors)
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    if (look.grid.xMajorStyle == 1) {
        p.setPen(linePen(look.grid.xMajorColour, 1, 0));
        for (qreal x : xTicks)
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    p.restore();

    // Series and their statistic lines, inside the plot.
    p.save();
    p.setClipRect(plot.adjusted(-1, -1, 1, 1));
    p.setRenderHint(QPainter::Antialiasing);
    for (const ChartSeries& s : data.series) {
        const qsizetype n = std::min(rows, s.values.size());
        if (n == 0)
            continue;
        p.setPen(linePen(s.pen.colour, s.pen.style, s.pen.width, s.pen.cap));
        if (n == 1) {
            p.drawPoint(QPointF(xOf(0), yOf(s.values[0])));
        } else {
            QPolygonF line;
            line.reserve(n);
            for (qsizetype r = 0; r < n; ++r)
                line << QPointF(xOf(r), yOf(s.values[r]));
            p.drawPolyline(line);
        }
        if (s.statisticFlags == 0)
            continue;
        const SeriesStatistics st = ComputeSeriesStatistics(s.values.mid(0, n));
        auto statPen = [&](qint16 flag) {
            return linePen(s.statisticColour, s.statisticStyles[StatisticIndex(flag)], s.statisticWidth);
        };
        auto level = [&](qint16 flag, double v) {
            p.setPen(statPen(flag));
            p.drawLine(QPointF(xOf(0), yOf(v)), QPointF(xOf(n - 1), yOf(v)));
        };
        if (s.statisticFlags & StatMinimum)
            level(StatMinimum, st.minimum);
        if (s.statisticFlags & StatMaximum)
            level(StatMaximum, st.maximum);
        if (s.statisticFlags & StatMean)
            level(StatMean, st.mean);
        if (s.statisticFlags & StatDeviation) {
            level(StatDeviation, st.mean + st.deviation);
            level(StatDeviation, st.mean - st.deviation);
        }
        if (s.statisticFlags & StatRegression) {
            p.setPen(statPen(StatRegression));
            p.drawLine(QPointF(xOf(0), yOf(st.regressionFirst)), QPointF(xOf(n - 1), yOf(st.regressionLast)));
        }
    }
    p.restore();

    // Axes and their tick marks.
    auto tickSpan = [&](qint16 style, qreal along, bool vertical) -> std::pair<qreal, qreal> {
        // Inside the plot is up for the X axis and right for the Y axis.
        const qreal in = vertical ? -tick : tick;
        switch (style) {
        case 1: return {along - tick, along + tick};
        case 2: return {along, along + in};
        case 3: return {along, along - in};
        default: return {along, along};
        }
    };
    p.setPen(linePen(look.x.penColour, 1, look.x.penWidth));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (look.x.tickStyle > 0 && look.x.tickStyle <= 3)
        for (qreal x : xTicks) {
            const auto [a, b] = tickSpan(look.x.tickStyle, plot.bottom(), true);
            p.drawLine(QPointF(x, a), QPointF(x, b));
        }
    p.setPen(linePen(look.y.penColour, 1, look.y.penWidth));
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    if (look.y.tickStyle > 0 && look.y.tickStyle <= 3)
        for (qreal y : yMajors) {
            const auto [a, b] = tickSpan(look.y.tickStyle, plot.left(), false);
            p.drawLine(QPointF(a, y), QPointF(b, y));
        }

    // X labels below the axis, each centred on its row; across the axis, placed in the band the
    // tallest needs. Fewer when they would run into each other.
    p.setFont(xFont);
    p.setPen(toColour(look.x.fontColour));
    int labelEvery = perLabel;
    while (labelEvery * slot < std::max(xLargest.width(), xMetrics.height()) && labelEvery < rows)
        labelEvery += perLabel;
    const qreal labelTop = plot.bottom() + outside(look.x) + 3;
    for (qsizetype r = 0; r < rows; r += labelEvery) {
        const qreal width = xBlocks[r].size.width();
        drawLabel(p, xBlocks[r], look.x, xMetrics, QRectF(xOf(r) - width / 2, labelTop, width, xLabelLength));
    }

    // Y labels beside the axis, each centred on its division; across the axis, placed in the
    // margin the widest needs. Where the divisions stand closer than the tallest label, only every
    // so many is labelled.
    p.setFont(yFont);
    p.setPen(toColour(look.y.fontColour));
    const qreal yLabelRight = plot.left() - outside(look.y) - 3;
    const qreal spacing = yValues.size() > 1 ? plot.height() / (yValues.size() - 1) : plot.height();
    const int yEvery = std::max(1, int(std::ceil(yLabelHeight / std::max<qreal>(1, spacing))));
    for (qsizetype k = 0; k < yValues.size(); k += yEvery) {
        const qreal height = yBlocks[k].size.height();
        drawLabel(p, yBlocks[k], look.y, yMetrics,
                  QRectF(yLabelRight - yLabelWidth, yOf(yValues[k]) - height / 2, yLabelWidth, height));
    }

    // Legend.
    if (legend) {
        p.fillRect(legendBox, toColour(look.legend.fill));
        const QRectF inner = drawFrame(p, legendBox, look.legend);
        p.setFont(font());
        p.setClipRect(inner);
        qreal y = legendBox.top() + padding;
        for (const ChartSeries& s : data.series) {
            const qreal mid = y + legendMetrics.height() / 2;
            p.setPen(linePen(s.pen.colour, s.pen.style, std::max<qint16>(s.pen.width, 10), s.pen.cap));
            p.drawLine(QPointF(legendBox.left() + padding, mid), QPointF(legendBox.left() + padding + sample, mid));
            p.setPen(toColour(look.legendFontColour));
            p.drawText(QPointF(legendBox.left() + padding + sample + gap, y + legendMetrics.ascent()), s.legendText);
            y += legendMetrics.height();
        }
        p.setClipping(false);
    }
}
