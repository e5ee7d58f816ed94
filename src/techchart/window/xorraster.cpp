#include "techchart/window/xorraster.h"

#include "techchart/window/spanraster.h"

#include <algorithm>
#include <cmath>

namespace XorRaster {
namespace {

using SpanRaster::Surface;

// A repaint rectangle gathers at most this many spans, and stops growing once it is this many
// pixels both wide and high or reaches the next band of rows, so it follows a slanted or curved
// shape closely with few rectangles. Every row repainted is another stretch of memory read and
// written, so a shape's rows are gathered in whole bands rather than each on its own.
constexpr int StripSpans = 64;
constexpr int StripSide = 32;
constexpr int StripBand = 16;

// Gathers the flipped spans of up to two runs (the left and right side of a ring, or the spans
// along a line) into strips.
class Strips {
public:
    explicit Strips(std::vector<QRect>& out) : out_(out) {}
    ~Strips() { flush(); }
    Strips(const Strips&) = delete;
    Strips& operator=(const Strips&) = delete;

    void add(int side, const QRect& r) {
        Run& run = runs_[side];
        if (run.count > 0) {
            const int left = std::min(run.left, r.left()), right = std::max(run.right, r.right());
            const int top = std::min(run.top, r.top()), bottom = std::max(run.bottom, r.bottom());
            if ((right - left >= StripSide && bottom - top >= StripSide) ||
                BandOf(r.bottom()) != BandOf(run.top) || BandOf(r.top()) != BandOf(run.bottom)) {
                flush(run);
            } else {
                run.left = left;
                run.right = right;
                run.top = top;
                run.bottom = bottom;
            }
        }
        if (run.count == 0) {
            run.left = r.left();
            run.right = r.right();
            run.top = r.top();
            run.bottom = r.bottom();
        }
        if (++run.count == StripSpans)
            flush(run);
    }
    void flush() {
        for (Run& run : runs_)
            flush(run);
    }

private:
    static int BandOf(int y) { return y >= 0 ? y / StripBand : -1; }
    struct Run {
        int left = 0, top = 0, right = 0, bottom = 0;
        int count = 0;
    };
    void flush(Run& run) {
        if (run.count > 0)
            out_.emplace_back(QPoint(run.left, run.top), QPoint(run.right, run.bottom));
        run.count = 0;
    }
    std::vector<QRect>& out_;
    Run runs_[2];
};

// Each pixel of a shape flips exactly once, so the same call made again restores them.
bool FlipRow(const Surface& s, const SpanRaster::Flip& flip, int y, int xa, int xb, QRect& flipped) {
    return SpanRaster::Row(s, y, xa, xb, flip, &flipped);
}

bool FlipColumn(const Surface& s, const SpanRaster::Flip& flip, int x, int ya, int yb, QRect& flipped) {
    return SpanRaster::Column(s, x, ya, yb, flip, &flipped);
}

// How far a thick stroke reaches before and after its centre pixel.
int Before(int width) {
    return (std::max(width, 1) - 1) / 2;
}
int After(int width) {
    return std::max(width, 1) / 2;
}

// The rows of a ring or box: each row has one span, or two (left and right side).
struct RowSpans {
    int count = 0;
    int a1 = 0, b1 = 0, a2 = 0, b2 = 0;
};

void FlipRows(const Surface& s, const SpanRaster::Flip& flip, int top, int bottom, const auto& spansOf, std::vector<QRect>& dirty) {
    Strips strips(dirty);
    int lastCount = -1;
    for (int y = std::max(top, 0); y <= std::min(bottom, s.height - 1); ++y) {
        const RowSpans spans = spansOf(y);
        // A ring's one-span rows (its top and bottom) and two-span rows go into separate strips.
        if (spans.count != lastCount)
            strips.flush();
        lastCount = spans.count;
        QRect flipped;
        if (spans.count >= 1 && FlipRow(s, flip, y, spans.a1, spans.b1, flipped))
            strips.add(0, flipped);
        if (spans.count == 2 && FlipRow(s, flip, y, spans.a2, spans.b2, flipped))
            strips.add(1, flipped);
    }
}

} // namespace

void Line(QImage& image, int x1, int y1, int x2, int y2, QRgb pen, int width, std::vector<QRect>& dirty) {
    const Surface s(image);
    const SpanRaster::Flip flip{pen & 0x00ffffffu};
    const int before = Before(width), after = After(width);
    Strips strips(dirty);
    QRect flipped;
    if (y1 == y2) {
        // Level (or a single point): whole rows.
        const int left = std::min(x1, x2), right = std::max(x1, x2);
        for (int y = y1 - before; y <= y1 + after; ++y)
            if (FlipRow(s, flip, y, left, right, flipped))
                strips.add(0, flipped);
        return;
    }
    if (x1 == x2) {
        // Upright: whole columns, one strip.
        const int top = std::min(y1, y2), bottom = std::max(y1, y2);
        for (int x = x1 - before; x <= x1 + after; ++x)
            if (FlipColumn(s, flip, x, top, bottom, flipped))
                strips.add(0, flipped);
        return;
    }
    // One pixel (or one short run across) per step along the major axis, the walk always from the
    // end where that axis is lower, so a shape drawn again flips the very same pixels.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    int a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int last = (xMajor ? s.width : s.height) - 1;
    // The steps that stay on one row (or column) make one run, flipped as a few spans.
    int runFrom = 0, runTo = -1, runB = 0;
    const auto flush = [&] {
        for (int k = runB - before; runTo >= runFrom && k <= runB + after; ++k)
            if (xMajor ? FlipRow(s, flip, k, runFrom, runTo, flipped) : FlipColumn(s, flip, k, runFrom, runTo, flipped))
                strips.add(0, flipped);
    };
    SpanRaster::Walk(a1, b1, a2, b2, 0, last, [&](int a, int b) {
        if (runTo >= runFrom && b == runB) {
            runTo = a;
            return;
        }
        flush();
        runFrom = runTo = a;
        runB = b;
    });
    flush();
}

void Box(QImage& image, int x1, int y1, int x2, int y2, QRgb pen, int width, bool filled,
         std::vector<QRect>& dirty) {
    const Surface s(image);
    const SpanRaster::Flip flip{pen & 0x00ffffffu};
    int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    const int w = std::max(width, 1);
    if (!filled) {
        left -= Before(w);
        top -= Before(w);
        right += After(w);
        bottom += After(w);
    }
    // An outline as thick as the box is small fills it.
    const bool solid = filled || right - left + 1 <= 2 * w || bottom - top + 1 <= 2 * w;
    FlipRows(
        s, flip, top, bottom,
        [&](int y) {
            if (solid || y < top + w || y > bottom - w)
                return RowSpans{1, left, right};
            return RowSpans{2, left, left + w - 1, right - w + 1, right};
        },
        dirty);
}

void Circle(QImage& image, int cx, int cy, double radius, QRgb pen, int width, std::vector<QRect>& dirty) {
    const Surface s(image);
    const SpanRaster::Flip flip{pen & 0x00ffffffu};
    const double half = std::max(width, 1) / 2.0;
    const double outer = std::fabs(radius) + half, inner = std::max(0.0, std::fabs(radius) - half);
    const double outer2 = outer * outer, inner2 = inner * inner;
    // The largest whole d with d * d below `limit` (limit > 0), found from the row before's: from
    // row to row it moves by a step or two, so the ring costs no square root a row.
    const auto reach = [](double limit, long long& d) {
        while (static_cast<double>((d + 1) * (d + 1)) < limit)
            ++d;
        while (d > 0 && static_cast<double>(d * d) >= limit)
            --d;
        return static_cast<int>(d);
    };
    long long outerReach = 0, innerReach = 0;
    const auto extent = static_cast<int>(std::min(std::ceil(outer), 1e6));
    FlipRows(
        s, flip, cy - extent, cy + extent,
        [&](int y) {
            const double dy = y - cy;
            const double a2 = outer2 - dy * dy;
            if (a2 <= 0)
                return RowSpans{};
            const int a = reach(a2, outerReach);
            const double b2 = inner2 - dy * dy;
            if (b2 <= 0)
                return RowSpans{1, cx - a, cx + a};
            const int b = reach(b2, innerReach);
            if (b >= a)
                return RowSpans{};
            return RowSpans{2, cx - a, cx - b - 1, cx + b + 1, cx + a};
        },
        dirty);
}

} // namespace XorRaster
