#pragma once
// A small chart of the portfolio analyses: a flat pie, a three-dimensional pie or bars of one
// or two series, with point labels and a legend. The windows fill its data model and redraw.

#include "widgets/drawntext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

struct AnalysisChartData {
    enum class Kind { Pie, Pie3D, Bars };
    Kind kind = Kind::Bars;
    QString title;
    int pointCount = 0;
    QList<QList<std::optional<double>>> series;  // series × points; a point may have no value
    QStringList labels;                           // one per point
    QStringList legend;                           // one per series
};

class AnalysisChart : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisChart(AnalysisChartData::Kind kind, const QString& title, QWidget* parent = nullptr);

    // Empties every series, label and legend; the kind and the title stay.
    void clear();
    void setSeriesCount(int count);
    void setPointCount(int count);
    void setValue(int series, int point, double value);
    void setLabel(int point, const QString& text);
    void setLegend(int series, const QString& text);
    // Draws the data as they stand.
    void redraw() { update(); }

    const AnalysisChartData& data() const { return data_; }
    // The texts drawn at the chart's present size: the title, the legend's rows (the last of them
    // telling how many entries it leaves out, when it cannot hold them all) and the bars' labels
    // (every n-th one when all of them would run into each other).
    QList<DrawnText> texts() const;
    QSize sizeHint() const override { return {240, 220}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Layout;
    Layout layout() const;
    void drawPie(class QPainter& p, const Layout& l);
    void drawBars(class QPainter& p, const Layout& l);

    AnalysisChartData data_;
};
