/*
 * Draws a round or octagonal dial whose values map onto an arc through angleOf: the arc starts at
 * startAngle and turns clockwise by sweep, with values clamped to the scale. Setters store their
 * values and call update(). Bands, ticks, needles and texts are painted in that order. Tick
 * numbers (or the custom scale texts) and the captions are placed again on every call of
 * tickNumbers(), texts() and paintEvent. layoutScale fits them inside the ticks by shrinking the
 * font and then thinning the numbers, and layoutTexts adds the captions around what is already
 * placed. The needle value, colour and shape lists are kept the same length by setNeedleCount.
 */
#include "widgets/dialgauge.h"

#include "core/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <optional>

DialGauge::DialGauge(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(80, 80);
}

void DialGauge::setScale(double minimum, double maximum, double startAngle, double sweep)
{
    minimum_ = minimum;
    // A maximum not above the minimum becomes minimum + 1, so angleOf never divides by zero.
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
        // For example, 5 majors with 4 minors each give 25 steps. Every fifth step, 0 through 25,
        // is major (6 values, both ends included), and the other 20 are minor.
        const int minorSteps = majorCount_ * (minorPerMajor_ + 1);
        for (int i = 0; i <= minorSteps; ++i)
            if ((i % (minorPerMajor_ + 1) == 0) == major)
                values << minimum_ + (maximum_ - minimum_) * i / minorSteps;
        return values;
    }
    double step = major ? majorInterval_ : minorInterval_;
    const double span = maximum_ - minimum_;
    // A step or span that is zero, negative, NaN or infinite gives no ticks.
    if (!(step > 0) || !(span > 0) || !std::isfinite(step) || !std::isfinite(span))
        return values;
    // The 1e-9 keeps the maximum as a tick when the span is a whole number of steps but division
    // rounds just below it.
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
    // Only needles that already exist, as set by setNeedleCount, take a shape.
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
    // At least one needle is kept. New needles start at the minimum, in black, with the default
    // shape, and shrinking drops the highest numbers.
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
    // An unknown needle reads 0.
    return needle >= 0 && needle < needles_.size() ? needles_[needle] : 0;
}

double DialGauge::angleOf(double value) const
{
    const double v = std::clamp(value, minimum_, maximum_);
    // The result is in degrees counter-clockwise from three o'clock. With start 225, sweep 270 and
    // a scale of 0 to 100, the value 50 gives 225 - 135 = 90, straight up.
    return startAngle_ - sweep_ * (v - minimum_) / (maximum_ - minimum_);
}

double DialGauge::needleAngle(int needle) const
{
    return angleOf(needleValue(needle));
}

void DialGauge::addCaption(const QPointF& at, const QColor& colour)
{
    // at is a fraction of the widget's width and height. The caption has no text, and is not
    // placed, until setCaption; its number is its position in the order of addCaption.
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
    // The numbers grow with the dial at radius / 14 points, but never go below the smallest
    // readable size.
    f.setPointSizeF(std::max(SmallestReadablePoints, radius() / 14));
    return f;
}

namespace {
// A major tick is two pixels wide: a text keeps a pixel from every tick's line.
bool CrossesAny(const QList<QLineF>& lines, const QRectF& box)
{
    // Growing the box by one pixel on each side is what keeps a text a pixel off every tick line.
    const QRectF near = box.adjusted(-1, -1, 1, 1);
    return std::any_of(lines.begin(), lines.end(), [&near](const QLineF& l) { return LineCrossesBox(l, near); });
}

QRectF TextBox(const QFontMetricsF& fm, const QString& text, const QPointF& centre)
{
    const double w = fm.horizontalAdvance(text) + 2, h = fm.height();
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

// The box of `text` wrapped at its blanks into lines no wider than `width` where its words allow,
// centred on `centre`.
QRectF WrappedBox(const QFontMetricsF& fm, const QString& text, double width, const QPointF& centre)
{
    const QRectF lines = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text);
    const double w = lines.width() + 2, h = lines.height();
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

// True when `box` keeps a pixel from each text placed.
template <class Placed>
bool ApartFromAll(const QList<Placed>& placed, const QRectF& box)
{
    return std::none_of(placed.begin(), placed.end(), [&box](const Placed& t) {
        return t.drawn.box.adjusted(-1, -1, 1, 1).intersects(box);
    });
}
} // namespace

QList<QLineF> DialGauge::tickMarks() const
{
    const QPointF c = centre();
    const double r = radius();
    // Angles here are screen angles, so y is subtracted: 90 degrees points up.
    const auto polar = [&](double angleDeg, double reach) {
        const double a = qDegreesToRadians(angleDeg);
        return QPointF(c.x() + reach * std::cos(a), c.y() - reach * std::sin(a));
    };
    QList<QLineF> lines;
    for (const bool major : {false, true})
        for (const double v : tickValues(major)) {
            const double a = angleOf(v);
            // Minor lines come before major ones. paintEvent draws the same lines.
            lines << QLineF(polar(a, r * (major ? majorFrom_ : minorFrom_)), polar(a, r * (major ? majorTo_ : minorTo_)));
        }
    return lines;
}

QList<DialGauge::PlacedText> DialGauge::placeOnScale(const QList<ScaleText>& texts, double points, double design,
                                                     bool stepInwards) const
{
    const QPointF c = centre();
    const double r = radius();
    double inner = 0.95;
    // Texts stand inside the innermost of 0.95 of the radius, the inner ends of the ticks present
    // and the inner edge of the band ring.
    if (!tickValues(true).isEmpty())
        inner = std::min(inner, majorFrom_);
    if (!tickValues(false).isEmpty())
        inner = std::min(inner, minorFrom_);
    if (!bands_.isEmpty())
        inner = std::min(inner, ringInner_);
    const QList<QLineF> marks = tickMarks();
    // Starting at the asked size, the font loses half a point per round until every text stands
    // clear. It stops at the smallest readable size even when some texts do not.
    for (double size = std::max(points, SmallestReadablePoints);; size = std::max(SmallestReadablePoints, size - 0.5)) {
        QFont f = font();
        f.setPointSizeF(size);
        const QFontMetricsF fm(f, this);
        QList<PlacedText> placed;
        bool allClear = true;
        for (const ScaleText& t : texts) {
            const double a = qDegreesToRadians(angleOf(t.value));
            const QPointF towards(std::cos(a), -std::sin(a));
            // Half of the box's extent along the radius: at three o'clock it is half the text's
            // width, straight up it is half its height.
            const double reach = std::abs(towards.x()) * (fm.horizontalAdvance(t.text) + 2) / 2 +
                                 std::abs(towards.y()) * fm.height() / 2;
            // The box's outer edge stays a pixel inside the innermost ring even when the design
            // radius would reach further.
            double d = std::min(r * design, r * inner - 1 - reach);
            QRectF box = TextBox(fm, t.text, c + towards * d);
            // A tick beside the text's own may still cut a corner, and a word may stand on the one
            // before it: further in.
            while ((CrossesAny(marks, box) || (stepInwards && !ApartFromAll(placed, box))) && d > r * 0.25) {
                d -= 1;
                box = TextBox(fm, t.text, c + towards * d);
            }
            // A text pushed in to a quarter of the radius is marked as not clear.
            const bool clear = d > r * 0.25;
            allClear = allClear && clear;
            placed.append({{t.text, box, size}, f, rim_, clear});
        }
        if (allClear || size <= SmallestReadablePoints)
            return placed;
    }
}

QList<DialGauge::PlacedText> DialGauge::layoutScale() const
{
    if (!scaleTexts_.isEmpty())
        // Words are longer than numbers: a smaller font, and each one further in where it would
        // stand on the one before it.
        return placeOnScale(scaleTexts_, radius() / 18, 0.6, true);
    QList<ScaleText> numbers;
    for (const double v : tickValues(true))
        numbers.append({v, QString::number(v, 'f', decimals_)});
    const QList<PlacedText> all = placeOnScale(numbers, numberFont().pointSizeF(), 0.58, false);
    // The smallest step at which the numbers kept stand clear of the ticks and of each other, the
    // last of them clear of the first too where the scale goes nearly round; none where not even
    // the first one can stand clear.
    for (int step = 1; step <= all.size(); ++step) {
        QList<PlacedText> kept;
        bool apart = true;
        for (int i = 0; i < all.size() && apart; i += step) {
            apart = all[i].clear && ApartFromAll(kept, all[i].drawn.box);
            // A text that fails is still appended, but its list is then thrown away and the next
            // step is tried.
            kept.append(all[i]);
        }
        if (apart)
            return kept;
    }
    return {};
}

QList<DialGauge::PlacedText> DialGauge::layoutTexts() const
{
    QList<PlacedText> placed = layoutScale();
    const QList<QLineF> marks = tickMarks();
    // Captions stay one pixel inside the widget's edge.
    const QRectF within = QRectF(rect()).adjusted(1, 1, -1, -1);
    // placed grows with each caption, so a later caption also avoids the ones before it.
    const auto free = [&](const QRectF& box) {
        return within.contains(box) && !CrossesAny(marks, box) && ApartFromAll(placed, box);
    };
    // Each caption at its place, in a smaller font where it is wider than the gauge or finds no
    // room; where a number, a tick or a caption above it is there already, the nearest free place
    // below it, else above it, never above a caption placed higher at design, so that they keep
    // their order. At the smallest type a caption that still does not fit is wrapped at its blanks.
    QList<int> order;
    for (int i = 0; i < captions_.size(); ++i)
        if (!captions_[i].text.isEmpty())
            order << i;
    // Captions are placed from the highest design position down; captions at the same height keep
    // the order in which they were added.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return captions_[a].at.y() < captions_[b].at.y(); });
    const double start = std::max(SmallestReadablePoints, radius() / 15);
    double previousTop = within.top();
    for (const int i : order) {
        const Caption& cap = captions_[i];
        const QPointF at(cap.at.x() * width(), cap.at.y() * height());
        const auto nearestFree = [&](const QRectF& design) -> std::optional<QRectF> {
            // A line wider than the gauge finds no place, which makes the font shrink.
            if (design.width() > within.width())
                return std::nullopt;
            // The search starts no higher than the top of the previous caption and moves down a
            // pixel at a time. Only then does it go up, stopping at that same top.
            for (double dy = std::max(0.0, previousTop - design.top()); design.bottom() + dy <= within.bottom(); dy += 1)
                if (free(design.translated(0, dy)))
                    return design.translated(0, dy);
            for (double dy = -1; design.top() + dy >= previousTop; dy -= 1)
                if (free(design.translated(0, dy)))
                    return design.translated(0, dy);
            return std::nullopt;
        };
        for (double size = start;; size = std::max(SmallestReadablePoints, size - 0.5)) {
            QFont f = font();
            f.setPointSizeF(size);
            const QFontMetricsF fm(f, this);
            const QRectF line = TextBox(fm, cap.text, at);
            const bool smallest = size <= SmallestReadablePoints;
            std::optional<QRectF> box = nearestFree(line);
            bool wrapped = false;
            // In two lines or more, each as narrow as its words allow.
            for (int lines = 2; !box && smallest && lines <= 4 && cap.text.contains(QLatin1Char(' ')); ++lines) {
                if ((box = nearestFree(WrappedBox(fm, cap.text, line.width() / lines, at))))
                    wrapped = true;
            }
            if (box || smallest) {
                // When nothing is free, a line wider than the gauge is wrapped to the gauge's
                // width at its design place. Any other caption keeps its one-line box there, even
                // over other texts.
                if (!box && line.width() > within.width()) {
                    box = WrappedBox(fm, cap.text, within.width(), at);
                    wrapped = true;
                }
                const QRectF where = box.value_or(line);
                placed.append({{cap.text, where, size}, f, cap.colour, true, wrapped});
                previousTop = std::max(previousTop, where.top());
                break;
            }
        }
    }
    return placed;
}

QList<DrawnText> DialGauge::tickNumbers() const
{
    // Custom scale texts replace the numbers, so there are no tick numbers to report.
    if (!scaleTexts_.isEmpty())
        return {};
    QList<DrawnText> numbers;
    for (const PlacedText& t : layoutScale())
        numbers.append(t.drawn);
    return numbers;
}

QList<DrawnText> DialGauge::texts() const
{
    QList<DrawnText> all;
    for (const PlacedText& t : layoutTexts())
        all.append(t.drawn);
    return all;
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
        // The square has a side of min(width, height) - 4 with its left and top edges a radius
        // from the centre. Each corner is cut by a tenth of the side.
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
        // A flat-capped pen as wide as the ring, centred on its middle radius, fills the ring from
        // its inner to its outer edge. The ends stop square at the band's values.
        p.setPen(QPen(band.colour, r * (ringOuter_ - ringInner_), Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. A band whose values rise gives a negative
        // span, which runs clockwise with the scale.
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
    // Needles are painted from the highest number down, so needle 0 lies on top.
    for (int i = int(needles_.size()) - 1; i >= 0; --i) {
        const double a = needleAngle(i);
        const NeedleShape& shape = needleShapes_[i];
        QPainterPath path;
        // The needle is a kite: its tip at the shape's length, its sides half its width off at
        // right angles, and its tail 0.12 of the radius behind the centre.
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

    // Every text on a plate of the face's colour, so that a needle passing under it leaves it whole.
    for (const PlacedText& t : layoutTexts()) {
        p.setPen(Qt::NoPen);
        p.setBrush(face_);
        p.drawRect(t.drawn.box);
        p.setFont(t.font);
        p.setPen(t.colour);
        p.drawText(t.drawn.box, Qt::AlignCenter | Qt::TextDontClip | (t.wrapped ? Qt::TextWordWrap : 0), t.drawn.text);
    }
}
