#include "techchart/window/xorraster.h"

#include "techchart/window/spanraster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The rows of a box: each row has one span, or two (left and right side).
struct RowSpans {
    int count = 0;
    int a1 = 0, b1 = 0, a2 = 0, b2 = 0;
};

void FlipRows(const Surface& s, const SpanRaster::Flip& flip, int top, int bottom, const auto& spansOf, std::vector<QRect>& dirty) {
    Strips strips(dirty);
    int lastCount = -1;
    for (int y = std::max(top, 0); y <= std::min(bottom, s.height - 1); ++y) {
        const RowSpans spans = spansOf(y);
        // A box outline's one-span rows (its top and bottom) and two-span rows go into separate strips.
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

// The ring of pixels whose centre lies within width / 2 of the circle: on the row dy from the
// centre's, the pixels dx from its column with inner^2 <= dx^2 + dy^2 < outer^2.
class Ring {
public:
    Ring() = default; // no pixels
    Ring(double radius, int width) {
        const double half = std::max(width, 1) / 2.0;
        const double outer = std::fabs(radius) + half, inner = std::max(0.0, std::fabs(radius) - half);
        outer2_ = outer * outer;
        inner2_ = inner * inner;
        extent_ = static_cast<int>(std::min(std::ceil(outer), 1e6));
    }
    // The rows reach this far above and below the centre's.
    int extent() const { return extent_; }
    double outer2() const { return outer2_; }
    double inner2() const { return inner2_; }

private:
    double outer2_ = 0, inner2_ = 0;
    int extent_ = -1;
};

// The repaint strips of rings: per band of rows, one rectangle for the spans left of the centre's
// column, one for those right of it and one for those across it. Within a band a ring's spans stay
// fewer and closer than what ends a strip of Strips, so these are the rectangles it would give.
class RingStrips {
public:
    explicit RingStrips(std::vector<QRect>& out) : out_(out) {}
    ~RingStrips() { flush(); }
    RingStrips(const RingStrips&) = delete;
    RingStrips& operator=(const RingStrips&) = delete;

    // Starts row y (rows come in order).
    void row(int y) {
        if (y / StripBand != band_) {
            flush();
            band_ = y / StripBand;
        }
        y_ = y;
    }
    void add(int part, int left, int right) {
        Box& b = boxes_[part];
        if (b.top < 0) {
            b = {left, right, y_, y_};
            return;
        }
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right);
        b.bottom = y_;
    }
    void flush() {
        for (Box& b : boxes_) {
            if (b.top >= 0)
                out_.emplace_back(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
            b.top = -1;
        }
    }

private:
    struct Box {
        int left = 0, right = 0, top = -1, bottom = -1;
    };
    std::vector<QRect>& out_;
    Box boxes_[3];
    int band_ = -1, y_ = 0;
};

// A ring's columns on the rows nearest..farthest from the centre's, none farther than `far` (past
// the picture; the rows get one more entry, unused).
struct RowOffsets {
    int inner, outer;
};
void RingRows(const Ring& ring, int nearest, int farthest, long long far, std::vector<RowOffsets>& rows) {
    const int count = farthest - nearest + 1;
    rows.resize(static_cast<std::size_t>(count) + 1);
#if defined(__SSE2__)
    // A ring's reach on a row is the largest whole d with d * d below a limit (outer^2 - dy^2 or
    // inner^2 - dy^2): from the correctly rounded square root, whose whole part is at most one
    // above it. Limits past `far` are cut to keep the squares exact; the reach there is cut to `far`
    // anyway. Two rows at a time, without a branch.
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1), minusOne = _mm_set1_pd(-1);
    const __m128d outer2 = _mm_set1_pd(ring.outer2()), inner2 = _mm_set1_pd(ring.inner2());
    const auto farther = static_cast<double>(far + 2);
    const __m128d cap = _mm_set1_pd(farther * farther), farthest2 = _mm_set1_pd(static_cast<double>(far));
    const auto reach = [&](__m128d limit) {
        limit = _mm_min_pd(_mm_max_pd(limit, zero), cap);
        const __m128d d = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_sqrt_pd(limit)));
        return _mm_sub_pd(d, _mm_and_pd(_mm_cmpge_pd(_mm_mul_pd(d, d), limit), one));
    };
    const auto choose = [](__m128d when, __m128d yes, __m128d no) {
        return _mm_or_pd(_mm_and_pd(when, yes), _mm_andnot_pd(when, no));
    };
    for (int k = 0; k < count; k += 2) {
        const __m128d dy = _mm_cvtepi32_pd(_mm_setr_epi32(nearest + k, nearest + k + 1, 0, 0));
        const __m128d dy2 = _mm_mul_pd(dy, dy);
        const __m128d a2 = _mm_sub_pd(outer2, dy2), b2 = _mm_sub_pd(inner2, dy2);
        const __m128d a = reach(a2), b = reach(b2);
        const __m128d hasInner = _mm_cmpgt_pd(b2, zero);
        const __m128d none = _mm_or_pd(_mm_cmple_pd(a2, zero), _mm_and_pd(hasInner, _mm_cmpge_pd(b, a)));
        const __m128d outer = choose(none, minusOne, _mm_min_pd(a, farthest2));
        const __m128d inner = choose(none, minusOne, choose(hasInner, _mm_min_pd(b, farthest2), minusOne));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows.data() + k),
                         _mm_unpacklo_epi32(_mm_cvttpd_epi32(inner), _mm_cvttpd_epi32(outer)));
    }
#else
    const auto farther = static_cast<double>(far + 2);
    const auto reach = [&](double limit) {
        limit = std::min(limit, farther * farther);
        auto d = static_cast<long long>(std::sqrt(limit));
        while (d > 0 && static_cast<double>(d * d) >= limit)
            --d;
        while (static_cast<double>((d + 1) * (d + 1)) < limit)
            ++d;
        return std::min(d, far);
    };
    for (int d = nearest; d <= farthest; ++d) {
        const double dy = d;
        const double a2 = ring.outer2() - dy * dy, b2 = ring.inner2() - dy * dy;
        RowOffsets& row = rows[static_cast<std::size_t>(d - nearest)];
        row = {-1, -1};
        if (a2 <= 0)
            continue;
        const auto a = static_cast<int>(reach(a2));
        if (b2 <= 0) {
            row.outer = a;
            continue;
        }
        const auto b = static_cast<int>(reach(b2));
        if (b < a)
            row = {b, a};
    }
#endif
}

// Flips the pixel `step` * k columns from `first` where bit k of `bits` is set (k < Lanes): a
// fixed run of columns, so the many short spans of a ring's steep parts cost no guessed branch each.
constexpr int Lanes = 16;
template <int step>
inline void FlipLanes(QRgb* first, unsigned bits, QRgb mask) {
#if defined(__SSE2__)
    const __m128i set = _mm_set1_epi32(static_cast<int>(bits)), pen = _mm_set1_epi32(static_cast<int>(mask));
    // Lanes from..from + 3, in the order of the addresses.
    const auto flip = [&](QRgb* at, int from) {
        __m128i lanes = _mm_setr_epi32(1 << from, 1 << (from + 1), 1 << (from + 2), 1 << (from + 3));
        if (step < 0)
            lanes = _mm_shuffle_epi32(lanes, 0x1b);
        const __m128i flips = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(set, lanes), lanes), pen);
        auto* p = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), flips));
    };
    const int start = step > 0 ? 0 : -3;
    flip(first + start, 0);
    flip(first + start + 4 * step, 4);
    if (bits >> 8) {
        flip(first + start + 8 * step, 8);
        flip(first + start + 12 * step, 12);
    }
#else
    for (int k = 0; k < Lanes; ++k)
        first[step * k] ^= mask & (0u - ((bits >> k) & 1u));
#endif
}

// Flips the pixels of exactly one of two rings around (cx, cy): a pixel of both (an old preview
// and a new one overlapping) is left alone, as flipping it twice would, and each row's memory is
// fetched once. The rings' columns are worked out first, once for the two rows as far above and
// below the centre.
void FlipRings(QImage& image, int cx, int cy, const Ring& first, const Ring& second, QRgb pen,
               std::vector<QRect>& dirty) {
    const Surface s(image);
    const QRgb mask = pen & 0x00ffffffu;
    const int extent = std::max(first.extent(), second.extent());
    const int top = std::max(cy - extent, 0), bottom = std::min(cy + extent, s.height - 1);
    if (top > bottom)
        return;
    // The distances from the centre's row that the picture's rows have.
    const int nearest = top > cy ? top - cy : bottom < cy ? cy - bottom : 0;
    const int farthest = std::max(cy - top, bottom - cy);
    // Any distance from the centre's column as far as this lies past both edges of the picture.
    const long long far = std::abs(static_cast<long long>(cx)) + s.width + Lanes + 1;
    static thread_local std::vector<RowOffsets> rows1, rows2;
    RingRows(first, nearest, farthest, far, rows1);
    RingRows(second, nearest, farthest, far, rows2);
    const auto row = [&](int y) { return static_cast<std::size_t>(std::abs(y - cy) - nearest); };

    RingStrips strips(dirty);
    const int lastColumn = s.width - 1;
    // The columns from .. to, clipped, as one part.
    const auto span = [&](QRgb* pixels, int from, int to, int part) {
        from = std::max(from, 0);
        to = std::min(to, lastColumn);
        if (from > to)
            return;
        for (int x = from; x <= to; ++x)
            pixels[x] ^= mask;
        strips.add(part, from, to);
    };
    // The columns at distances (inner, outer] from the centre's.
    const auto offsets = [&](QRgb* pixels, int inner, int outer) {
        if (inner >= outer)
            return;
        if (inner < 0) {
            span(pixels, cx - outer, cx + outer, 2);
            return;
        }
        span(pixels, cx - outer, cx - inner - 1, 0);
        span(pixels, cx + inner + 1, cx + outer, 1);
    };
    // The rows a few ahead are asked for early, where the rings cross them.
    constexpr int Ahead = 8;
    for (int y = top; y <= bottom; ++y) {
        if (y + Ahead <= bottom) {
            const std::size_t k = row(y + Ahead);
            const int reach = std::max(rows1[k].outer, rows2[k].outer);
            const QRgb* pixels = s.row(y + Ahead);
            __builtin_prefetch(pixels + std::clamp(cx - reach, 0, lastColumn), 1);
            __builtin_prefetch(pixels + std::clamp(cx + reach, 0, lastColumn), 1);
        }
        const auto [inner1, outer1] = rows1[row(y)];
        const auto [inner2, outer2] = rows2[row(y)];
        // With the four bounds sorted, the columns of one ring only are (e1, e2] and (e3, e4].
        const int inner = std::max(inner1, inner2), outer = std::min(outer1, outer2);
        const int e1 = std::min(inner1, inner2), e2 = std::min(inner, outer);
        const int e3 = std::max(inner, outer), e4 = std::max(outer1, outer2);
        QRgb* pixels = s.row(y);
        strips.row(y);
        if (e1 >= 0 && e4 - e1 <= Lanes) {
            // Bit k: the columns at distance e1 + 1 + k, on a side the picture holds all Lanes of.
            const unsigned bits = ((1u << (e2 - e1)) - 1) | (((1u << (e4 - e1)) - 1) & ~((1u << (e3 - e1)) - 1));
            if (bits == 0)
                continue;
            if (cx - e1 - Lanes >= 0 && cx - e1 - 1 <= lastColumn) {
                FlipLanes<-1>(pixels + cx - e1 - 1, bits, mask);
                strips.add(0, cx - e4, cx - e1 - 1);
            } else {
                span(pixels, cx - e2, cx - e1 - 1, 0);
                span(pixels, cx - e4, cx - e3 - 1, 0);
            }
            if (cx + e1 + Lanes <= lastColumn && cx + e1 + 1 >= 0) {
                FlipLanes<1>(pixels + cx + e1 + 1, bits, mask);
                strips.add(1, cx + e1 + 1, cx + e4);
            } else {
                span(pixels, cx + e1 + 1, cx + e2, 1);
                span(pixels, cx + e3 + 1, cx + e4, 1);
            }
            continue;
        }
        offsets(pixels, e1, e2);
        offsets(pixels, e3, e4);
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
    FlipRings(image, cx, cy, Ring(radius, width), Ring(), pen, dirty);
}

void Circles(QImage& image, int cx, int cy, double radius1, double radius2, QRgb pen, int width,
             std::vector<QRect>& dirty) {
    FlipRings(image, cx, cy, Ring(radius1, width), Ring(radius2, width), pen, dirty);
}

} // namespace XorRaster
