#include "widgets/dialgauge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

DialGauge::DialGauge(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(80, 80);
}

void DialGauge::setScale(double minimum, double maximum, double startAngle, double sweep)
{
    minimum_ = minimum;
    maximum_ = maximum > minimum ? maximum : minimum + 1;
    startAngle_ = startAngle;
    sweep_ = sweep;
    update();
}

void DialGauge::setTicks(int majorCount, int minorPerMajor, int decimals)
{
    majorCount_ = std::max(1, majorCount);
    minorPerMajor_ = std::max(0, minorPerMajor);
    decimals_ = std::max(0, decimals);
    byInterval_ = false;
    update();
}

void DialGauge::setTickIntervals(double major, double minor, int decimals)
{
    majorInterval_ = major;
    minorInterval_ = minor;
    decimals_ = std::max(0, decimals);
    byInterval_ = true;
    update();
}

QList<double> DialGauge::tickValues(bool major) const
{
    QList<double> values;
    if (!byInterval_) {
        const int minorSteps = majorCount_ * (minorPerMajor_ + 1);
        for (int i = 0; i <= minorSteps; ++i)
            if ((i % (minorPerMajor_ + 1) == 0) == major)
                values << minimum_ + (maximum_ - minimum_) * i / minorSteps;
        return values;
    }
    double step = major ? majorInterval_ : minorInterval_;
    const double span = maximum_ - minimum_;
    if (!(step > 0) || !(span > 0) || !std::isfinite(step) || !std::isfinite(span))
        return values;
    const double count = std::floor(span / step + 1e-9);
    if (count > MaxTicks)
        step *= std::ceil(count / MaxTicks);
    const int n = int(std::floor(span / step + 1e-9));
    for (int i = 0; i <= n; ++i)
        values << minimum_ + step * i;
    return values;
}

void DialGauge::setBands(const QList<Band>& bands)
{
    bands_ = bands;
    update();
}

void DialGauge::setScaleTexts(const QList<ScaleText>& texts)
{
    scaleTexts_ = texts;
    update();
}

void DialGauge::setDialColour(const QColor& face, const QColor& rim)
{
    face_ = face;
    rim_ = rim;
    update();
}

void DialGauge::setBandRing(double inner, double outer)
{
    ringInner_ = inner;
    ringOuter_ = outer;
    update();
}

void DialGauge::setTickReach(double majorFrom, double majorTo, double minorFrom, double minorTo)
{
    majorFrom_ = majorFrom;
    majorTo_ = majorTo;
    minorFrom_ = minorFrom;
    minorTo_ = minorTo;
    update();
}

void DialGauge::setNeedleShape(int needle, double length, double width)
{
    if (needle >= 0 && needle < needleShapes_.size()) {
        needleShapes_[needle] = {length, width};
        update();
    }
}

void DialGauge::setOctagonalFrame(bool on)
{
    octagon_ = on;
    update();
}

void DialGauge::setNeedleCount(int count)
{
    count = std::max(1, count);
    while (needles_.size() < count) {
        needles_ << minimum_;
        needleColours_ << QColor(0, 0, 0);
        needleShapes_ << NeedleShape{};
    }
    needles_.resize(count);
    needleColours_.resize(count);
    needleShapes_.resize(count);
    update();
}

void DialGauge::setNeedleColour(int needle, const QColor& colour)
{
    if (needle >= 0 && needle < needleColours_.size()) {
        needleColours_[needle] = colour;
        update();
    }
}

void DialGauge::setNeedleValue(int needle, double value)
{
    if (needle >= 0 && needle < needles_.size()) {
        needles_[needle] = value;
        update();
    }
}

double DialGauge::needleValue(int needle) const
{
    return needle >= 0 && needle < needles_.size() ? needles_[needle] : 0;
}

double DialGauge::angleOf(double value) const
{
    const double v = std::clamp(value, minimum_, maximum_);
    return startAngle_ - sweep_ * (v - minimum_) / (maximum_ - minimum_);
}

double DialGauge::needleAngle(int needle) const
{
    return angleOf(needleValue(needle));
}

void DialGauge::addCaption(const QPointF& at, const QColor& colour)
{
    captions_ << Caption{QString(), at, colour};
    update();
}

void DialGauge::setCaption(int number, const QString& text)
{
    if (number >= 0 && number < captions_.size()) {
        captions_[number].text = text;
        update();
    }
}

QString DialGauge::caption(int number) const
{
    return number >= 0 && number < captions_.size() ? captions_[number].text : QString();
}

QFont DialGauge::numberFont() const
{
    QFont f = font();
    f.setPointSizeF(std::max(5.0, radius() / 14));
    return f;
}

QList<DrawnText> DialGauge::tickNumbers() const
{
    if (!scaleTexts_.isEmpty())
        return {};
    const QPointF c = centre();
    const double r = radius();
    const QFontMetricsF fm(numberFont(), this);
    QList<DrawnText> all;
    for (const double v : tickValues(true)) {
        const double a = qDegreesToRadians(angleOf(v));
        const QPointF at(c.x() + r * 0.58 * std::cos(a), c.y() - r * 0.58 * std::sin(a));
        const QString text = QString::number(v, 'f', decimals_);
        const double w = fm.horizontalAdvance(text) + 2, h = fm.height();
        all.append({text, QRectF(at.x() - w / 2, at.y() - h / 2, w, h)});
    }
    // The smallest step at which the numbers kept stand clear of each other, the last of them
    // clear of the first too where the scale goes nearly round.
    for (int step = 1; step < all.size(); ++step) {
        QList<DrawnText> kept;
        for (int i = 0; i < all.size(); i += step)
            kept.append(all[i]);
        bool apart = true;
        for (int i = 0; i < kept.size() && apart; ++i)
            for (int j = i + 1; j < kept.size() && apart; ++j)
                apart = !kept[i].box.adjusted(-1, -1, 1, 1).intersects(kept[j].box);
        if (apart)
            return kept;
    }
    return all.mid(0, 1);
}

void DialGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) - 4;
    const QPointF c = centre();
    const double r = radius();
    const auto polar = [&](double angleDeg, double radius) {
        const double a = qDegreesToRadians(angleDeg);
        return QPointF(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    };

    p.setPen(QPen(rim_, 2));
    p.setBrush(face_);
    if (octagon_) {
        const double cut = side / 10;
        const QRectF sq(c.x() - r, c.y() - r, side, side);
        const QPointF corners[] = {{sq.left() + cut, sq.top()},     {sq.right() - cut, sq.top()},
                                   {sq.right(), sq.top() + cut},    {sq.right(), sq.bottom() - cut},
                                   {sq.right() - cut, sq.bottom()}, {sq.left() + cut, sq.bottom()},
                                   {sq.left(), sq.bottom() - cut},  {sq.left(), sq.top() + cut}};
        p.drawPolygon(corners, 8);
    } else {
        p.drawEllipse(c, r, r);
    }

    // Bands as a ring of arcs inside the rim.
    const double ring = r * (ringInner_ + ringOuter_) / 2;
    const QRectF arcRect(c.x() - ring, c.y() - ring, 2 * ring, 2 * ring);
    for (const auto& band : bands_) {
        const double a0 = angleOf(band.from), a1 = angleOf(band.to);
        p.setPen(QPen(band.colour, r * (ringOuter_ - ringInner_), Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(arcRect, int(a0 * 16), int((a1 - a0) * 16));
    }

    // The ticks, then the needles over them, then every text over the needles, so that no
    // needle hides a number or a caption.
    for (const bool major : {false, true})
        for (const double v : tickValues(major)) {
            const double a = angleOf(v);
            p.setPen(QPen(rim_, major ? 2 : 1));
            p.drawLine(polar(a, r * (major ? majorFrom_ : minorFrom_)), polar(a, r * (major ? majorTo_ : minorTo_)));
        }
    for (int i = int(needles_.size()) - 1; i >= 0; --i) {
        const double a = needleAngle(i);
        const NeedleShape& shape = needleShapes_[i];
        QPainterPath path;
        path.moveTo(polar(a, r * shape.length));
        path.lineTo(polar(a + 90, r * shape.width / 2));
        path.lineTo(polar(a + 180, r * 0.12));
        path.lineTo(polar(a - 90, r * shape.width / 2));
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(needleColours_[i]);
        p.drawPath(path);
    }
    p.setBrush(rim_);
    p.drawEllipse(c, r * 0.06, r * 0.06);

    QFont f = numberFont();
    p.setFont(f);
    p.setPen(rim_);
    for (const DrawnText& t : tickNumbers())
        p.drawText(t.box, Qt::AlignCenter | Qt::TextDontClip, t.text);

    // Words are longer than numbers: a smaller font, each drawn whole and moved in from the ticks
    // as far as its width and height ask.
    QFont small = f;
    small.setPointSizeF(std::max(4.5, r / 18));
    p.setFont(small);
    p.setPen(rim_);
    const QFontMetricsF words(small);
    for (const auto& t : scaleTexts_) {
        const double a = angleOf(t.value);
        const double w = words.horizontalAdvance(t.text), h = words.height();
        const double reach = std::abs(std::cos(qDegreesToRadians(a))) * w / 2 +
                             std::abs(std::sin(qDegreesToRadians(a))) * h / 2;
        const QPointF at = polar(a, std::clamp(r * 0.7 - reach, r * 0.3, r * 0.6));
        p.drawText(QRectF(at.x() - w / 2 - 1, at.y() - h / 2, w + 2, h), Qt::AlignCenter | Qt::TextDontClip, t.text);
    }

    f.setPointSizeF(std::max(5.0, r / 15));
    p.setFont(f);
    for (const auto& cap : captions_) {
        if (cap.text.isEmpty())
            continue;
        p.setPen(cap.colour);
        const QPointF at(cap.at.x() * width(), cap.at.y() * height());
        p.drawText(QRectF(at.x() - r, at.y() - r * 0.12, 2 * r, r * 0.24), Qt::AlignCenter, cap.text);
    }
}
