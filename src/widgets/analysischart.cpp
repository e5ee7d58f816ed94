#include "widgets/analysischart.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace {

QColor SliceColour(int i)
{
    static const QColor colours[] = {QColor(0, 0, 192), QColor(192, 0, 0), QColor(0, 160, 0), QColor(224, 160, 0),
                                     QColor(128, 0, 160), QColor(0, 160, 160), QColor(160, 96, 0), QColor(96, 96, 96)};
    return colours[i % 8];
}

} // namespace

AnalysisChart::AnalysisChart(AnalysisChartData::Kind kind, const QString& title, QWidget* parent) : QWidget(parent)
{
    data_.kind = kind;
    data_.title = title;
}

void AnalysisChart::clear()
{
    data_.pointCount = 0;
    data_.series.clear();
    data_.labels.clear();
    data_.legend.clear();
}

void AnalysisChart::setSeriesCount(int count)
{
    data_.series.resize(std::max(0, count));
    data_.legend.resize(std::max(0, count));
    for (auto& s : data_.series)
        s.resize(data_.pointCount);
}

void AnalysisChart::setPointCount(int count)
{
    data_.pointCount = std::max(0, count);
    data_.labels.resize(data_.pointCount);
    for (auto& s : data_.series)
        s.resize(data_.pointCount);
}

void AnalysisChart::setValue(int series, int point, double value)
{
    if (series >= 0 && series < data_.series.size() && point >= 0 && point < data_.pointCount)
        data_.series[series][point] = value;
}

void AnalysisChart::setLabel(int point, const QString& text)
{
    if (point >= 0 && point < data_.labels.size())
        data_.labels[point] = text;
}

void AnalysisChart::setLegend(int series, const QString& text)
{
    if (series >= 0 && series < data_.legend.size())
        data_.legend[series] = text;
}

void AnalysisChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const int titleHeight = p.fontMetrics().height() + 4;
    p.drawText(QRect(0, 2, width(), titleHeight), Qt::AlignCenter, data_.title);
    p.setFont(font());
    const QRectF area(6, titleHeight + 4, width() - 12, height() - titleHeight - 10);
    if (data_.series.isEmpty() || data_.pointCount == 0)
        return;
    if (data_.kind == AnalysisChartData::Kind::Bars)
        drawBars(p, area);
    else
        drawPie(p, area, data_.kind == AnalysisChartData::Kind::Pie3D);
}

void AnalysisChart::drawPie(QPainter& p, const QRectF& area, bool threeD)
{
    const auto& values = data_.series.first();
    double total = 0;
    for (const auto& v : values)
        total += v && *v > 0 ? *v : 0;
    if (total <= 0)
        return;
    const double legendWidth = std::min(area.width() * 0.35, 110.0);
    const double side = std::min(area.width() - legendWidth, area.height());
    // Pie and legend centred together, so a chart partly covered by its neighbours still shows them.
    const double left = area.left() + (area.width() - side - legendWidth) / 2;
    QRectF pie(left, area.top() + (area.height() - side) / 2, side, threeD ? side * 0.6 : side);
    const double depth = threeD ? side * 0.1 : 0;
    if (threeD)
        pie.moveTop(area.top() + (area.height() - pie.height() - depth) / 2);

    const auto drawSlices = [&](const QRectF& r, bool shade) {
        double start = 90 * 16;
        for (int i = 0; i < values.size(); ++i) {
            if (!values[i] || *values[i] <= 0)
                continue;
            const double span = -360.0 * 16 * *values[i] / total;
            const QColor colour = SliceColour(i);
            p.setBrush(shade ? colour.darker(160) : colour);
            p.setPen(shade ? colour.darker(160) : Qt::black);
            p.drawPie(r, int(start), int(span));
            start += span;
        }
    };
    if (threeD)
        for (double d = depth; d > 0; d -= 1)
            drawSlices(pie.translated(0, d), true);
    drawSlices(pie, false);

    // Legend: the point labels with their share.
    const QFontMetrics fm = p.fontMetrics();
    double y = area.top();
    const double x = left + side + 4;
    for (int i = 0; i < values.size() && y + fm.height() <= area.bottom(); ++i) {
        if (!values[i])
            continue;
        p.setBrush(SliceColour(i));
        p.setPen(Qt::black);
        p.drawRect(QRectF(x, y + 3, 8, 8));
        const QString text = QStringLiteral("%1 %2%").arg(data_.labels.value(i)).arg(100 * std::max(0.0, *values[i]) / total, 0, 'f', 1);
        p.drawText(QRectF(x + 12, y, legendWidth - 16, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, int(legendWidth - 16)));
        y += fm.height();
    }
}

void AnalysisChart::drawBars(QPainter& p, const QRectF& area)
{
    double low = 0, high = 0;
    for (const auto& s : data_.series)
        for (const auto& v : s)
            if (v) {
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
    if (high == low)
        high = low + 1;
    const QFontMetrics fm = p.fontMetrics();
    const bool legend = data_.series.size() > 1 || !data_.legend.value(0).isEmpty();
    QRectF plot = area.adjusted(0, 0, 0, -fm.height() * (legend ? 2 : 1));
    const auto yOf = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
    p.setPen(Qt::gray);
    p.drawLine(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)));

    const int points = data_.pointCount;
    const int seriesCount = int(data_.series.size());
    const double slot = plot.width() / points;
    const double barWidth = slot * 0.7 / seriesCount;
    for (int pt = 0; pt < points; ++pt) {
        for (int s = 0; s < seriesCount; ++s) {
            const auto& v = data_.series[s][pt];
            if (!v)
                continue;
            const double x = plot.left() + pt * slot + slot * 0.15 + s * barWidth;
            const QRectF bar = QRectF(QPointF(x, yOf(*v)), QPointF(x + barWidth, yOf(0))).normalized();
            p.setPen(Qt::black);
            p.setBrush(SliceColour(s));
            p.drawRect(bar);
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() + pt * slot, plot.bottom(), slot, fm.height()), Qt::AlignCenter,
                   fm.elidedText(data_.labels.value(pt), Qt::ElideRight, int(slot)));
    }
    if (legend) {
        double x = area.left();
        for (int s = 0; s < seriesCount; ++s) {
            p.setBrush(SliceColour(s));
            p.drawRect(QRectF(x, area.bottom() - fm.height() + 3, 8, 8));
            const QString text = data_.legend.value(s);
            p.drawText(QPointF(x + 12, area.bottom() - 3), text);
            x += 20 + fm.horizontalAdvance(text);
        }
    }
}
