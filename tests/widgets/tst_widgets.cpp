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
