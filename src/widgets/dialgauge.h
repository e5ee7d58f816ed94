#pragma once
// A round dial: a scale with major and minor ticks and their numbers, coloured bands, numbered
// captions, one or more needles and a tip. The portfolio analyses and the signals grid share it.

#include "widgets/drawntext.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class DialGauge : public QWidget {
    Q_OBJECT
public:
    struct Band {
        double from = 0;
        double to = 0;
        QColor colour;
    };
    // A text set on the scale at a value, where the tick numbers stand.
    struct ScaleText {
        double value = 0;
        QString text;
    };
    struct Caption {
        QString text;
        QPointF at;   // centre, as fractions of the widget's width and height
        QColor colour = Qt::black;
    };

    explicit DialGauge(QWidget* parent = nullptr);

    // Scale from `minimum` to `maximum`, swept clockwise from `startAngle` over `sweep` degrees
    // (0 degrees at three o'clock, counter-clockwise positive, as QPainter counts).
    void setScale(double minimum, double maximum, double startAngle = 225, double sweep = 270);
    void setTicks(int majorCount, int minorPerMajor = 0, int decimals = 0);
    // Ticks every `major` and every `minor` scale units from the minimum instead of a count. An
    // interval of 0 or below, or an empty scale, draws no ticks of that kind; a step so small that
    // more than MaxTicks would be drawn is widened to a multiple of itself.
    void setTickIntervals(double major, double minor, int decimals = 0);
    static constexpr int MaxTicks = 120;
    // The scale values at which ticks are drawn (major or minor ones).
    QList<double> tickValues(bool major) const;
    // The major ticks' numbers drawn at the gauge's present size and where: every n-th one, n as
    // small as keeps them apart, where all of them would run into each other.
    QList<DrawnText> tickNumbers() const;
    // Every text drawn at the present size and where: the tick numbers or the scale's texts, then
    // the captions. Each stands clear of the ticks and of the others, on a plate of the face's
    // colour that the needles pass under.
    QList<DrawnText> texts() const;
    // The tick marks as drawn at the present size.
    QList<QLineF> tickMarks() const;
    void setBands(const QList<Band>& bands);
    // Texts on the scale in place of the major ticks' numbers; none shows the numbers.
    void setScaleTexts(const QList<ScaleText>& texts);
    const QList<ScaleText>& scaleTexts() const { return scaleTexts_; }
    void setDialColour(const QColor& face, const QColor& rim);
    // Where the bands, the ticks and a needle reach, as fractions of the dial's radius (a needle's
    // width too); the defaults are the look the analyses use.
    void setBandRing(double inner, double outer);
    void setTickReach(double majorFrom, double majorTo, double minorFrom, double minorTo);
    void setNeedleShape(int needle, double length, double width);
    // A frame of a square whose corners are cut at a tenth of its side, in place of the round face.
    void setOctagonalFrame(bool on);

    void setNeedleCount(int count);
    void setNeedleColour(int needle, const QColor& colour);
    void setValue(double value) { setNeedleValue(0, value); }
    void setNeedleValue(int needle, double value);
    double needleValue(int needle = 0) const;
    // Where the needle is drawn: a value beyond the scale stands at its end.
    double needleAngle(int needle = 0) const;

    // Captions by number, placed at design.
    void addCaption(const QPointF& at, const QColor& colour = Qt::black);
    void setCaption(int number, const QString& text);
    QString caption(int number) const;
    int captionCount() const { return int(captions_.size()); }

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    QSize sizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double angleOf(double value) const;
    // The dial's centre and radius at the present size, and the tick numbers' font there.
    QPointF centre() const { return {width() / 2.0, height() / 2.0}; }
    double radius() const { return (std::min(width(), height()) - 4) / 2.0; }
    QFont numberFont() const;
    struct PlacedText {
        DrawnText drawn;
        QFont font;
        QColor colour;
        bool clear = true;    // clear of the ticks
        bool wrapped = false; // in more than one line
    };
    QList<PlacedText> layoutTexts() const;
    QList<PlacedText> layoutScale() const;
    // Texts at their angles, each as far out as keeps it inside the ring of ticks and bands and
    // clear of every tick; in a smaller font where a long one would reach the ticks otherwise,
    // never below the smallest readable size. With `stepInwards`, a text that would stand on one
    // placed before it goes further in.
    QList<PlacedText> placeOnScale(const QList<ScaleText>& texts, double points, double design,
                                   bool stepInwards) const;

    double minimum_ = 0, maximum_ = 100, startAngle_ = 225, sweep_ = 270;
    int majorCount_ = 10, minorPerMajor_ = 0, decimals_ = 0;
    bool byInterval_ = false;
    double majorInterval_ = 0, minorInterval_ = 0;
    QList<Band> bands_;
    QList<ScaleText> scaleTexts_;
    QColor face_ = QColor(250, 250, 240), rim_ = QColor(64, 64, 64);
    struct NeedleShape {
        double length = 0.8, width = 0.08;
    };
    QList<double> needles_{0};
    QList<QColor> needleColours_{QColor(192, 0, 0)};
    QList<NeedleShape> needleShapes_{NeedleShape{}};
    double ringInner_ = 0.77, ringOuter_ = 0.87;
    double majorFrom_ = 0.72, majorTo_ = 0.86, minorFrom_ = 0.78, minorTo_ = 0.86;
    bool octagon_ = false;
    QList<Caption> captions_;
};
