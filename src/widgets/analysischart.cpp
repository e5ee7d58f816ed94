/*
 * Holds chart data that callers fill piecemeal through setters that ignore out-of-range indexes,
 * and turns it into a Layout (title, pie or bar plot, bar labels, legend rows) worked out afresh
 * from the widget's present size and font on every call. paintEvent and texts() both go through
 * layout(), so the texts reported are the ones painted. Both pie kinds use only the first series,
 * and each positive value is a share of the sum of the positive values. Bars draw every series on
 * one scale that always takes in zero. The setters do not repaint; redraw() must follow them.
 */
#include "widgets/analysischart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

QColor SliceColour(int i)
{
    static const QColor colours[] = {QColor(0, 0, 192), QColor(192, 0, 0), QColor(0, 160, 0), QColor(224, 160, 0),
                                     QColor(128, 0, 160), QColor(0, 160, 160), QColor(160, 96, 0), QColor(96, 96, 96)};
    // The colours repeat every eight entries, so entry 9 takes the same red as entry 1.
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
    // pointCount goes to zero together with the lists, so a chart is filled again by
    // setSeriesCount and setPointCount (in either order) and then the values.
    data_.pointCount = 0;
    data_.series.clear();
    data_.labels.clear();
    data_.legend.clear();
}

void AnalysisChart::setSeriesCount(int count)
{
    // A negative count gives zero series. Shrinking drops the last series and their legends. Each
    // series added is sized to the present point count, with no values.
    data_.series.resize(std::max(0, count));
    data_.legend.resize(std::max(0, count));
    for (auto& s : data_.series)
        s.resize(data_.pointCount);
}

void AnalysisChart::setPointCount(int count)
{
    data_.pointCount = std::max(0, count);
    // Labels and every series keep one entry per point. Points added by growing have no value
    // until setValue.
    data_.labels.resize(data_.pointCount);
    for (auto& s : data_.series)
        s.resize(data_.pointCount);
}

void AnalysisChart::setValue(int series, int point, double value)
{
    // A value outside the grid is dropped without notice, and nothing is repainted here.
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

namespace {
// The row that stands for the legend's entries it cannot hold.
QString LeftOutText(int count)
{
    // One left-out entry takes the singular text. Any other count is written into the plural one.
    return count == 1 ? QStringLiteral("... e un altro") : QStringLiteral("... e altri %1").arg(count);
}
} // namespace

// Where everything goes at the chart's present size; painting and texts() share it.
struct AnalysisChart::Layout {
    // A Row with colour -1 is the text-only row that tells how many entries were left out.
    struct Row {
        int colour = -1;  // the swatch's colour; -1 for none
        QRectF swatch;
        DrawnText text;
    };
    DrawnText title;
    QRectF area;        // below the title
    QRectF pie;         // the pie's face (without the 3-D depth)
    double depth = 0;   // the 3-D pie's side
    QRectF plot;        // the bars' plot
    double slot = 0;    // the width of one point's bars
    QList<DrawnText> labels;
    QList<Row> legend;
};

AnalysisChart::Layout AnalysisChart::layout() const
{
    Layout l;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold, this);
    const QFontMetricsF fm(font(), this);
    // The title takes one bold line plus 4 pixels, and is never wider than the widget.
    const double titleHeight = boldMetrics.height() + 4;
    const double titleWidth = std::min<double>(width(), boldMetrics.horizontalAdvance(data_.title) + 2);
    l.title = {data_.title, QRectF((width() - titleWidth) / 2, 2, titleWidth, titleHeight)};
    // The area keeps a 6-pixel margin on the left and right and starts 4 pixels below the title.
    l.area = QRectF(6, titleHeight + 4, width() - 12, height() - titleHeight - 10);
    // With no series or no points, only the title is laid out; paintEvent stops at the same test.
    if (data_.series.isEmpty() || data_.pointCount == 0)
        return l;
    const QRectF& area = l.area;
    const double rowHeight = fm.height();

    if (data_.kind != AnalysisChartData::Kind::Bars) {
        const auto& values = data_.series.first();
        double total = 0;
        for (const auto& v : values)
            total += v && *v > 0 ? *v : 0;
        if (total <= 0)
            return l;
        // The legend's entries: the point's label, or its number when it has none, and its share.
        QList<std::pair<int, QString>> entries;
        for (int i = 0; i < values.size(); ++i)
            if (values[i]) {
                const QString label = data_.labels.value(i).isEmpty() ? QString::number(i + 1) : data_.labels.value(i);
                // Every point that has a value gets an entry, including zero and negative values,
                // which show 0.0%. For example, values 3 and 1 give a total of 4 and entries
                // reading 75.0% and 25.0%.
                entries.append({i, QStringLiteral("%1 %2%").arg(label).arg(100 * std::max(0.0, *values[i]) / total, 0, 'f', 1)});
            }
        const int fit = std::max(1, int(area.height() / rowHeight));
        // When the entries overflow, the last row that fits goes to the left-out text. For
        // example, 10 entries and room for 6 rows show 5 entries and "5 more". With room for a
        // single row, only that text is shown.
        const int shown = int(entries.size()) <= fit ? int(entries.size()) : fit - 1;
        double widest = 0;
        for (int e = 0; e < shown; ++e)
            widest = std::max(widest, fm.horizontalAdvance(entries[e].second));
        if (shown < entries.size())
            widest = std::max(widest, fm.horizontalAdvance(LeftOutText(int(entries.size()) - shown)));
        // The legend takes at most half the area. The 16 pixels cover the 12-pixel swatch column
        // and a 4-pixel gap.
        const double legendWidth = std::min(area.width() * 0.5, widest + 16);
        const bool threeD = data_.kind == AnalysisChartData::Kind::Pie3D;
        const double side = std::max(0.0, std::min(area.width() - legendWidth, area.height()));
        // Pie and legend centred together, so a chart partly covered by its neighbours still shows them.
        const double left = area.left() + (area.width() - side - legendWidth) / 2;
        l.pie = QRectF(left, area.top() + (area.height() - side) / 2, side, threeD ? side * 0.6 : side);
        l.depth = threeD ? side * 0.1 : 0;
        if (threeD)
            l.pie.moveTop(area.top() + (area.height() - l.pie.height() - l.depth) / 2);
        const double x = left + side + 4;
        double y = area.top();
        const auto textBox = [&](const QString& text) {
            const double room = legendWidth - 16;
            // Text wider than the room after the swatch is cut with an ellipsis.
            const QString drawn = fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideRight, room);
            return DrawnText{drawn, QRectF(x + 12, y, std::min(room, fm.horizontalAdvance(drawn) + 1), rowHeight)};
        };
        for (int e = 0; e < shown; ++e, y += rowHeight)
            l.legend.append({entries[e].first, QRectF(x, y + 3, 8, 8), textBox(entries[e].second)});
        if (shown < entries.size())
            l.legend.append({-1, QRectF(), textBox(LeftOutText(int(entries.size()) - shown))});
        return l;
    }

    // The bars' legend appears only for several series, or for one series whose legend text is not
    // empty.
    const bool legend = data_.series.size() > 1 || !data_.legend.value(0).isEmpty();
    // One row under the plot is kept for the labels, and a second one below it for the legend.
    l.plot = area.adjusted(0, 0, 0, -rowHeight * (legend ? 2 : 1));
    l.slot = l.plot.width() / data_.pointCount;
    // Every n-th label, n as small as keeps each clear of the next; one that would still touch
    // the last one drawn, or stand outside the chart, is left out.
    double widest = 0;
    for (const QString& label : data_.labels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    // For example, a widest label of 50 pixels and slots of 20 give ceil(54 / 20) = 3, so labels
    // go on points 0, 3, 6 and so on. An empty label still uses up its turn.
    const int step = std::max(1, int(std::ceil((widest + 4) / l.slot)));
    double lastRight = -1e9;
    for (int pt = 0; pt < data_.pointCount; pt += step) {
        const QString text = data_.labels.value(pt);
        if (text.isEmpty())
            continue;
        const double w = fm.horizontalAdvance(text) + 1;
        QRectF box(l.plot.left() + (pt + 0.5) * l.slot - w / 2, l.plot.bottom(), w, rowHeight);
        // A label at either end is pushed back inside the area. That can bring it within 4 pixels
        // of the previous label, and it is then dropped.
        if (box.left() < area.left())
            box.moveLeft(area.left());
        if (box.right() > area.right())
            box.moveRight(area.right());
        if (box.left() < lastRight + 4 || box.width() > area.width())
            continue;
        l.labels.append({text, box});
        lastRight = box.right();
    }
    if (legend) {
        double x = area.left();
        const int count = int(data_.series.size());
        for (int s = 0; s < count; ++s) {
            const QString text = data_.legend.value(s);
            const double w = fm.horizontalAdvance(text) + 1;
            const QString more = LeftOutText(count - s);
            // The entry must leave room for the row telling the rest, unless it is the last.
            const double need = 12 + w + (s + 1 < count ? 8 + 12 + fm.horizontalAdvance(LeftOutText(count - s - 1)) : 0);
            if (x + need > area.right()) {
                // The left-out text takes the place of this entry and of every entry after it,
                // counting them all.
                l.legend.append({-1, QRectF(), {more, QRectF(x, area.bottom() - rowHeight, fm.horizontalAdvance(more) + 1, rowHeight)}});
                break;
            }
            l.legend.append({s, QRectF(x, area.bottom() - rowHeight + 3, 8, 8), {text, QRectF(x + 12, area.bottom() - rowHeight, w, rowHeight)}});
            x += 20 + w;
        }
    }
    return l;
}

QList<DrawnText> AnalysisChart::texts() const
{
    const Layout l = layout();
    // The title comes first, then the legend rows, then the bar labels. Pies have no labels.
    QList<DrawnText> out{l.title};
    for (const auto& row : l.legend)
        out << row.text;
    out << l.labels;
    return out;
}

void AnalysisChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    // The border is drawn one pixel in, so its right and bottom edges fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const Layout l = layout();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(l.title.box, Qt::AlignCenter, l.title.text);
    p.setFont(font());
    if (data_.series.isEmpty() || data_.pointCount == 0)
        return;
    if (data_.kind == AnalysisChartData::Kind::Bars)
        drawBars(p, l);
    else
        drawPie(p, l);
    for (const auto& row : l.legend) {
        if (row.colour >= 0) {
            p.setBrush(SliceColour(row.colour));
            p.setPen(Qt::black);
            p.drawRect(row.swatch);
        }
        p.setPen(Qt::black);
        // No clipping, because each box is only one pixel wider than the text measured for it.
        p.drawText(row.text.box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, row.text.text);
    }
}

void AnalysisChart::drawPie(QPainter& p, const Layout& l)
{
    const auto& values = data_.series.first();
    double total = 0;
    for (const auto& v : values)
        total += v && *v > 0 ? *v : 0;
    if (total <= 0)
        return;
    const auto drawSlices = [&](const QRectF& r, bool shade) {
        // Qt counts pie angles in sixteenths of a degree from three o'clock. The first slice
        // starts at twelve o'clock, and negative spans go clockwise.
        double start = 90 * 16;
        for (int i = 0; i < values.size(); ++i) {
            if (!values[i] || *values[i] <= 0)
                continue;
            // For values 3 and 1, the first slice spans -270 × 16 and the second -90 × 16.
            const double span = -360.0 * 16 * *values[i] / total;
            const QColor colour = SliceColour(i);
            p.setBrush(shade ? colour.darker(160) : colour);
            p.setPen(shade ? colour.darker(160) : Qt::black);
            p.drawPie(r, int(start), int(span));
            start += span;
        }
    };
    // The side is made of shaded copies of the pie, one per pixel of depth, drawn from the lowest
    // one up. The face is drawn last, on top of them.
    for (double d = l.depth; d > 0; d -= 1)
        drawSlices(l.pie.translated(0, d), true);
    drawSlices(l.pie, false);
}

void AnalysisChart::drawBars(QPainter& p, const Layout& l)
{
    // low and high start at zero, so the zero line always lies inside the plot.
    double low = 0, high = 0;
    for (const auto& s : data_.series)
        for (const auto& v : s)
            if (v) {
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
    // When every value is zero, or none is set, the scale runs from low to low + 1 instead of
    // dividing by zero.
    if (high == low)
        high = low + 1;
    const QRectF& plot = l.plot;
    const auto yOf = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
    p.setPen(Qt::gray);
    p.drawLine(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)));

    const int seriesCount = int(data_.series.size());
    // A point's bars fill 70% of its slot, with 15% left empty on each side.
    const double barWidth = l.slot * 0.7 / seriesCount;
    for (int pt = 0; pt < data_.pointCount; ++pt)
        for (int s = 0; s < seriesCount; ++s) {
            const auto& v = data_.series[s][pt];
            if (!v)
                continue;
            const double x = plot.left() + pt * l.slot + l.slot * 0.15 + s * barWidth;
            p.setPen(Qt::black);
            p.setBrush(SliceColour(s));
            // Rectangles are normalised so that negative values hang down from the zero line.
            p.drawRect(QRectF(QPointF(x, yOf(*v)), QPointF(x + barWidth, yOf(0))).normalized());
        }
    p.setPen(Qt::black);
    for (const auto& label : l.labels)
        p.drawText(label.box, Qt::AlignCenter | Qt::TextDontClip, label.text);
}
