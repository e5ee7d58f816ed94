// The dial gauge and the analysis chart: what they keep and where a needle stands.

#include "widgets/analysischart.h"
#include "widgets/dialgauge.h"

#include <QImage>
#include <QTest>

class TestWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needleStopsAtTheScaleEnds() {
        DialGauge g;
        g.setScale(0, 100, 225, 270);
        g.setValue(50);
        QCOMPARE(g.needleAngle(), 90.0);
        g.setValue(150);
        QCOMPARE(g.needleValue(), 150.0);
        QCOMPARE(g.needleAngle(), -45.0);
        g.setValue(-20);
        QCOMPARE(g.needleAngle(), 225.0);
    }

    void needlesAndCaptions() {
        DialGauge g;
        g.setNeedleCount(2);
        g.setNeedleValue(1, 30);
        QCOMPARE(g.needleValue(1), 30.0);
        QCOMPARE(g.needleValue(0), 0.0);
        g.addCaption({0.5, 0.7});
        g.setCaption(0, "media");
        g.setCaption(5, "ignored");
        QCOMPARE(g.caption(0), QString("media"));
        QCOMPARE(g.captionCount(), 1);
        g.setBands({{0, 30, Qt::red}, {70, 100, Qt::green}});
        g.setTicks(10, 4, 0);
        g.resize(120, 120);
        QImage image(g.size(), QImage::Format_ARGB32);
        g.render(&image);  // paints without a screen
    }

    // Ticks by interval: none for an interval of 0 or below or an empty scale, never more than the
    // cap however small the step; a degenerate dial still paints.
    void ticksByInterval() {
        DialGauge g;
        g.setScale(-12.3, 20.5);
        g.setTickIntervals(2.7, 1.35, 1);
        const QList<double> major = g.tickValues(true);
        QCOMPARE(major.size(), 13);
        QCOMPARE(major.first(), -12.3);
        QVERIFY(qAbs(major.last() - (-12.3 + 12 * 2.7)) < 1e-9);
        QCOMPARE(g.tickValues(false).size(), 25);
        g.setTickIntervals(0, -1);
        QVERIFY(g.tickValues(true).isEmpty() && g.tickValues(false).isEmpty());
        g.setScale(0, 100000000);
        g.setTickIntervals(0.001, 0.0005);
        QVERIFY(g.tickValues(true).size() <= DialGauge::MaxTicks + 1);
        QVERIFY(g.tickValues(false).size() <= DialGauge::MaxTicks + 1);
        // The scale of a row whose indicator had no value but 0: 100000000 down to 0.
        g.setScale(100000000, 0);
        g.setTickIntervals(-8333333.3, -4166666.65);
        QVERIFY(g.tickValues(true).isEmpty());
        g.setBands({{100000000, 75000000, Qt::red}, {0, 0, Qt::green}});
        g.setNeedleCount(2);
        g.setNeedleValue(1, 0);
        g.resize(157, 157);
        QImage image(g.size(), QImage::Format_ARGB32);
        g.render(&image);
        g.setScale(0, 0);
        g.setTickIntervals(0, 0);
        g.render(&image);
    }

    void chartModel() {
        AnalysisChart c(AnalysisChartData::Kind::Bars, "Rendimenti");
        c.setSeriesCount(1);
        c.setPointCount(2);
        c.setValue(0, 0, 12.5);
        c.setLabel(0, "A");
        c.setValue(0, 5, 1);  // beyond the points: nothing
        QCOMPARE(c.data().series[0][0], std::optional<double>(12.5));
        QVERIFY(!c.data().series[0][1]);
        QCOMPARE(c.data().labels, QStringList({"A", ""}));
        c.resize(200, 150);
        QImage image(c.size(), QImage::Format_ARGB32);
        c.render(&image);
        c.clear();
        QCOMPARE(c.data().pointCount, 0);
        QVERIFY(c.data().series.isEmpty());
        QCOMPARE(c.data().title, QString("Rendimenti"));
        for (const auto kind : {AnalysisChartData::Kind::Pie, AnalysisChartData::Kind::Pie3D}) {
            AnalysisChart pie(kind, "Composizione");
            pie.setSeriesCount(1);
            pie.setPointCount(3);
            pie.setValue(0, 0, 2);
            pie.setValue(0, 1, 0);
            pie.setValue(0, 2, 6);
            pie.resize(200, 150);
            pie.render(&image);
        }
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
