// The dial gauge and the analysis chart: what they keep and where a needle stands.

#include "core/fonts.h"
#include "support/windowtexts.h"
#include "widgets/analysischart.h"
#include "widgets/dialgauge.h"
#include "widgets/wholetext.h"

#include <QImage>
#include <QLabel>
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

    // A hundred points: the pies' legends hold what fits and say how many entries they leave out,
    // the bars' labels stand apart, every n-th one from the first; no text is cut. Three points
    // are all listed.
    void chartTextsOfManyPoints() {
        using Kind = AnalysisChartData::Kind;
        for (const Kind kind : {Kind::Pie, Kind::Pie3D, Kind::Bars}) {
            for (const int points : {3, 100}) {
                AnalysisChart c(kind, "Composizione Investimento (%)");
                c.setSeriesCount(1);
                c.setPointCount(points);
                for (int i = 0; i < points; ++i) {
                    c.setValue(0, i, 54373906.6 + 1000 * i);
                    if (kind == Kind::Bars)
                        c.setLabel(i, QString::number(i + 1));
                }
                c.resize(227, 213);
                const QList<DrawnText> texts = c.texts();
                const QString wrong = CutOrOverlappingTexts(texts, QRectF(c.rect()));
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
                QCOMPARE(texts.first().text, QStringLiteral("Composizione Investimento (%)"));
                if (kind == Kind::Bars) {
                    const QList<DrawnText> labels = texts.mid(1);
                    QCOMPARE(labels.first().text, QStringLiteral("1"));
                    QCOMPARE(labels.size() == points, points == 3);
                    for (int k = 2; k < labels.size(); ++k)
                        QCOMPARE(labels[k].text.toInt() - labels[k - 1].text.toInt(), labels[1].text.toInt() - 1);
                } else if (points == 3) {
                    QCOMPARE(texts.size(), 4);
                    QCOMPARE(texts[1].text, QStringLiteral("1 33.3%"));
                } else {
                    const int listed = int(texts.size()) - 2;
                    QVERIFY(listed > 3);
                    QCOMPARE(texts.last().text, QStringLiteral("... e altri %1").arg(points - listed));
                }
            }
        }
    }

    // Numbers of four digits and two decimals on a small dial: every n-th one, apart and whole;
    // short ones all.
    void dialNumbersStandApart() {
        DialGauge g;
        g.resize(157, 157);
        g.setScale(-3561, 1385);
        g.setTickIntervals(412.17, 206.08, 2);
        const QList<DrawnText> numbers = g.tickNumbers();
        QVERIFY2(CutOrOverlappingTexts(numbers, QRectF(g.rect())).isEmpty(), qPrintable(CutOrOverlappingTexts(numbers, QRectF(g.rect()))));
        QVERIFY(numbers.size() > 1 && numbers.size() < g.tickValues(true).size());
        QCOMPARE(numbers.first().text, QStringLiteral("-3561.00"));
        g.setScale(0, 100);
        g.setTickIntervals(10, 5);
        QCOMPARE(g.tickNumbers().size(), 11);
    }

    // The dials of the analyses with the numbers of a large portfolio: long tick numbers, texts on
    // the scale and captions stand whole, apart, inside the dial and clear of every tick.
    void dialTextsClearOfTicks_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("signals' MACD, seven-digit ticks") << "macd";
        QTest::newRow("yearly performance") << "yearly";
        QTest::newRow("daily performance") << "daily";
        QTest::newRow("composition's words") << "composition";
    }
    void dialTextsClearOfTicks() {
        QFETCH(QString, kind);
        DialGauge g;
        if (kind == "macd") {
            g.resize(157, 157);
            g.setOctagonalFrame(true);
            g.setBandRing(0.70, 0.78);
            g.setTickReach(0.70, 0.85, 0.70, 0.80);
            g.setScale(-1062904, 241000);
            g.setTickIntervals(217317.33, 108658.67, 2);
            g.setBands({{-1062904, 241000, Qt::green}});
            g.addCaption({0.5, 0.72});
            g.setCaption(0, "MACD");
        } else if (kind == "yearly" || kind == "daily") {
            const bool yearly = kind == "yearly";
            g.resize(yearly ? QSize(360, 292) : QSize(130, 186));
            g.setScale(yearly ? -20 : 0, yearly ? 90 : 5);
            g.setTicks(yearly ? 11 : 5, 1, 0);
            const QStringList captions = yearly ? QStringList{"Rendimento", "%", "Performance Totale:", "-0.02 %",
                                                              "Performance Annua:", "-0.02 %", "Annuo"}
                                                : QStringList{"Avg +", "%", "Variaz. Max + :", "12.34 %"};
            const QList<QPointF> places =
                yearly ? QList<QPointF>{{0.5, 0.32}, {0.5, 0.38}, {0.5, 0.64}, {0.5, 0.7}, {0.5, 0.76}, {0.5, 0.82}, {0.5, 0.44}}
                       : QList<QPointF>{{0.5, 0.3}, {0.5, 0.4}, {0.5, 0.69}, {0.5, 0.78}};
            for (int i = 0; i < places.size(); ++i) {
                g.addCaption(places[i]);
                g.setCaption(i, captions[i]);
            }
        } else {
            g.resize(240, 181);
            g.setScale(0, 100);
            g.setTicks(6, 4, 0);
            QList<DialGauge::ScaleText> words;
            const QStringList names{"Statico", "Tranquillo", "Equilibrato", "Dinamico", "Aggressivo", "Speculativo"};
            for (int i = 0; i < names.size(); ++i)
                words.append({100.0 / 6 * (i + 0.5), names[i]});
            words.append({100, "100 %"});
            g.setScaleTexts(words);
            g.setBands({{0, 100, Qt::green}});
            const QList<QPointF> places{{0.5, 0.32}, {0.5, 0.64}, {0.5, 0.73}};
            const QStringList captions{"Asset Allocation Corrente", "Tipologia", "Attuale"};
            for (int i = 0; i < places.size(); ++i) {
                g.addCaption(places[i]);
                g.setCaption(i, captions[i]);
            }
        }
        const QList<DrawnText> texts = g.texts();
        QVERIFY(texts.size() > g.captionCount());
        QString wrong = CutOrOverlappingTexts(texts, QRectF(g.rect()));
        if (const QString crossed = TextsCrossedByLines(texts, g.tickMarks()); !crossed.isEmpty())
            wrong += QStringLiteral("; ") + crossed;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        for (const DrawnText& t : texts)
            QVERIFY2(t.points >= SmallestReadablePoints, qPrintable(t.text));
        for (int i = 0; i < g.captionCount(); ++i)
            QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == g.caption(i); }),
                     qPrintable(g.caption(i)));
    }

    // A caption wider than a small dial at the smallest readable size goes on more lines, whole,
    // inside it and clear of the numbers; the numbers of a crowded scale give way, every n-th one
    // kept, none in smaller type.
    void dialCaptionWraps() {
        DialGauge g;
        g.resize(130, 186);
        g.setScale(0, 5);
        g.setTicks(5, 1, 0);
        const QStringList captions{"Avg +", "%", "Variazione Massima Positiva Giornaliera:", "12.34 %"};
        const QList<QPointF> places{{0.5, 0.3}, {0.5, 0.4}, {0.5, 0.69}, {0.5, 0.78}};
        for (int i = 0; i < places.size(); ++i) {
            g.addCaption(places[i]);
            g.setCaption(i, captions[i]);
        }
        const QList<DrawnText> texts = g.texts();
        const QString wrong = CutOrOverlappingTexts(texts, QRectF(g.rect())) + TextsCrossedByLines(texts, g.tickMarks());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const auto wrapped = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == captions[2]; });
        QVERIFY(wrapped != texts.end());
        QVERIFY(wrapped->box.height() > 1.5 * QFontMetricsF(ProgramFont(SmallestReadablePoints)).height());
        for (const DrawnText& t : texts)
            QVERIFY2(t.points >= SmallestReadablePoints, qPrintable(t.text));
        // Seven-digit numbers crowd the same scale: fewer of them, every n-th one, in the same type.
        g.setScale(0, 1000000);
        g.setTicks(10, 1, 0);
        const QList<DrawnText> numbers = g.tickNumbers();
        QVERIFY(numbers.size() > 1 && numbers.size() < g.tickValues(true).size());
        QVERIFY2(CutOrOverlappingTexts(numbers, QRectF(g.rect())).isEmpty(), qPrintable(CutOrOverlappingTexts(numbers, QRectF(g.rect()))));
        for (const DrawnText& t : numbers)
            QCOMPARE(t.points, SmallestReadablePoints);
    }

    // A label that shows a long text whole shrinks it down to the smallest readable size, not
    // below; a label tall enough then wraps it. The window check finds a text drawn smaller.
    void wholeTextStaysReadable() {
        QWidget window;
        window.resize(300, 120);
        auto* flat = new QLabel(&window);
        flat->setGeometry(0, 0, 60, 16);
        flat->setFont(ProgramFont(9));
        auto* tall = new QLabel(&window);
        tall->setGeometry(0, 40, 60, 60);
        tall->setFont(ProgramFont(9));
        const QString text = QStringLiteral("Variazione Massima Positiva");
        ShowWholeText(flat, text);
        ShowWholeText(tall, text);
        QCOMPARE(flat->font().pointSizeF(), SmallestReadablePoints);
        QCOMPARE(tall->font().pointSizeF(), SmallestReadablePoints);
        QVERIFY(!flat->wordWrap());
        QVERIFY(tall->wordWrap());
        // A short text afterwards takes the label's own size again, on one line.
        ShowWholeText(tall, QStringLiteral("12"));
        QCOMPARE(tall->font().pointSizeF(), 9.0);
        QVERIFY(!tall->wordWrap());
        window.show();
        QVERIFY(CutOrOverlappingWindowTexts(&window).filter(QStringLiteral("too small")).isEmpty());
        flat->setFont(ProgramFont(6.5));
        flat->setText(QStringLiteral("12"));
        QCOMPARE(CutOrOverlappingWindowTexts(&window).filter(QStringLiteral("too small")).size(), 1);
    }

    // The needles go under the tick numbers and the captions: a needle laid over both leaves every
    // pixel of their letters as it was.
    void needlesUnderTexts() {
        DialGauge g;
        g.resize(320, 320); // letters with pixels wholly inside them
        g.setScale(0, 100);
        g.setTicks(2);                       // 0, 50 at the top, 100
        g.setTickReach(0.9, 0.95, 0.9, 0.95); // the ticks beyond the needles' reach
        const QColor numbers(0, 0, 200), caption(200, 0, 0);
        g.setDialColour(QColor(250, 250, 240), numbers);
        g.addCaption(QPointF(0.5, 0.3), caption);
        g.setCaption(0, QStringLiteral("MACD"));
        g.setNeedleCount(2);
        for (int n = 0; n < 2; ++n) {
            g.setNeedleShape(n, 0.8, 0.4);
            g.setNeedleColour(n, QColor(0, 160, 0));
        }
        // The pixels of exactly one colour in the dial's upper part, above the hub.
        const auto upper = [&g](const QColor& colour) {
            QImage image(g.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            g.render(&image);
            int count = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) == colour.rgb();
            return count;
        };
        g.setNeedleValue(0, 0); // both down to the left
        g.setNeedleValue(1, 0);
        const int numbersAlone = upper(numbers), captionAlone = upper(caption);
        QVERIFY(numbersAlone > 0 && captionAlone > 0);
        g.setNeedleValue(0, 50); // both straight up, over "50" and the caption
        g.setNeedleValue(1, 50);
        QCOMPARE(upper(numbers), numbersAlone);
        QCOMPARE(upper(caption), captionAlone);
        // Nor does it show between the letters: each text stands on a plate of the face's colour.
        QImage image(g.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        g.render(&image);
        for (const DrawnText& t : g.texts())
            for (int y = int(std::ceil(t.box.top())); y < int(t.box.bottom()); ++y)
                for (int x = int(std::ceil(t.box.left())); x < int(t.box.right()); ++x)
                    QVERIFY2(image.pixelColor(x, y) != QColor(0, 160, 0), qPrintable(t.text));
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
