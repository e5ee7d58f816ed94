#pragma once
// The line chart widget: paints a LineChartModel (backdrop and frame, legend in any of its nine
// places, category X axis and value Y axis with their labels in the axis's text layout: across,
// stacked one character above the other or reading downward, aligned, wrapped at blanks or not;
// tick marks, grid, series and their statistic lines). Drawings write the model and refresh;
// printing recolours it for paper through PrintableChart.

#include "core/printing.h"
#include "linecharts/linechartmodel.h"

#include <QWidget>

class LineChart : public QWidget, public PrintableChart {
    Q_OBJECT
public:
    explicit LineChart(QWidget* parent = nullptr);

    LineChartModel& model() { return model_; }
    const LineChartModel& model() const { return model_; }
    // Paints the model as it now stands.
    void refresh();
    // The chart as a picture of its current size, at the screen's pixels.
    QImage image() const;
    // Puts the chart's picture on the clipboard.
    void copyToClipboard() const;

    void applyChartPalette(const ChartPalette& palette) override;
    // What a new child window of the frame starts with.
    QSize sizeHint() const override { return QSize(640, 400); }

signals:
    // A right button went down on the chart, at that global position.
    void rightButtonPressed(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LineChartModel model_;
};

// The Y range a chart paints: the fixed scale when it is usable, else one worked out from the
// data. `majors` and `minors` are the divisions drawn (0: none).
struct ChartYRange {
    double low = 0;
    double high = 1;
    int majors = 0;
    int minors = 0;
};
ChartYRange ChartYRangeFor(const LineChartModel& model);
// The values labelled on the Y axis: each major division, or both ends without divisions.
QList<double> ChartYValues(const ChartYRange& range);
// Their labels in the user's locale, all with the fewest decimals that show each value exactly.
QStringList ChartYLabels(const QList<double>& values);
