#pragma once
// Runs of pixels written straight on an RGB32 image's scan lines, and the one walk along a slanted
// segment, shared by the exclusive-or feedback (XorRaster) and the chart's picture (PixelCanvas).
// Coordinates are the image's own (row 0 at the top); every run is clipped to the image. What a
// pixel becomes is the caller's: a plain colour or a flip of bits.

#include <QImage>
#include <QRect>

#include <algorithm>

namespace SpanRaster {

// The image's pixels as the runs see them.
struct Surface {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0, height = 0;

    Surface() = default;
    explicit Surface(QImage& image)
        : bits(image.bits()), bytesPerLine(image.bytesPerLine()), width(image.width()), height(image.height()) {}
    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * bytesPerLine); }
};

// Writes the pen's colour.
struct Paint {
    QRgb colour;
    void operator()(QRgb* p, int count) const { std::fill(p, p + count, colour); }
    void operator()(QRgb& p) const { p = colour; }
};

// Flips the colour bits of the mask and keeps the alpha byte, so doing it twice restores the pixel.
struct Flip {
    QRgb mask;
    void operator()(QRgb* p, int count) const {
        for (int k = 0; k < count; ++k)
            p[k] ^= mask;
    }
    void operator()(QRgb& p) const { p ^= mask; }
};

// Row y from xa to xb (inclusive), clipped; false when nothing of it is on the image. `done` gets
// the part written.
template <class Op>
bool Row(const Surface& s, int y, int xa, int xb, const Op& op, QRect* done = nullptr) {
    if (y < 0 || y >= s.height)
        return false;
    xa = std::max(xa, 0);
    xb = std::min(xb, s.width - 1);
    if (xa > xb)
        return false;
    op(s.row(y) + xa, xb - xa + 1);
    if (done)
        *done = QRect(QPoint(xa, y), QPoint(xb, y));
    return true;
}

template <class Op>
bool Column(const Surface& s, int x, int ya, int yb, const Op& op, QRect* done = nullptr) {
    if (x < 0 || x >= s.width)
        return false;
    ya = std::max(ya, 0);
    yb = std::min(yb, s.height - 1);
    if (ya > yb)
        return false;
    uchar* p = s.bits + ya * s.bytesPerLine + x * qsizetype(sizeof(QRgb));
    for (int y = ya; y <= yb; ++y, p += s.bytesPerLine)
        op(*reinterpret_cast<QRgb*>(p));
    if (done)
        *done = QRect(QPoint(x, ya), QPoint(x, yb));
    return true;
}

// The rectangle of columns left..right and rows top..bottom (inclusive), clipped.
template <class Op>
void Block(const Surface& s, int left, int top, int right, int bottom, const Op& op) {
    left = std::max(left, 0);
    right = std::min(right, s.width - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, s.height - 1);
    if (left > right || top > bottom)
        return;
    const int count = right - left + 1;
    uchar* p = s.bits + top * s.bytesPerLine + left * qsizetype(sizeof(QRgb));
    // Upright lines and the bars of a dense chart, the most common blocks: a pixel or two a row.
    if (count == 1) {
        for (int y = top; y <= bottom; ++y, p += s.bytesPerLine)
            op(*reinterpret_cast<QRgb*>(p));
        return;
    }
    if (count == 2) {
        for (int y = top; y <= bottom; ++y, p += s.bytesPerLine) {
            op(reinterpret_cast<QRgb*>(p)[0]);
            op(reinterpret_cast<QRgb*>(p)[1]);
        }
        return;
    }
    for (int y = top; y <= bottom; ++y, p += s.bytesPerLine)
        op(reinterpret_cast<QRgb*>(p), count);
}

// Bresenham's walk from (a1, b1) to (a2, b2) along the major axis a (a1 <= a2, |b2 - b1| <= a2 - a1):
// for every a in [max(a1, first), min(a2, last)] the b nearest the segment, halves rounded upward,
// handed to visit(a, b). Always walking from the lower end makes a segment give the same pixels
// whichever end it was given from.
template <class Visit>
void Walk(int a1, int b1, int a2, int b2, int first, int last, const Visit& visit) {
    const int from = std::max(a1, first), to = std::min(a2, last);
    if (from > to)
        return;
    if (a1 == a2) {
        visit(a1, b1);
        return;
    }
    // b = b1 + floor((2 (a - a1) rise + run) / (2 run)), kept as a quotient and a remainder.
    const long long run = static_cast<long long>(a2) - a1, rise = static_cast<long long>(b2) - b1;
    const long long twoRun = 2 * run, step = 2 * rise;
    // From the first end the quotient is 0 and the remainder the run; only a clipped walk divides.
    long long q = 0, r = run;
    if (from != a1) {
        const long long n = 2 * (from - static_cast<long long>(a1)) * rise + run;
        q = n / twoRun;
        r = n % twoRun;
        if (r < 0) {
            r += twoRun;
            --q;
        }
    }
    long long b = b1 + q;
    for (int a = from;; ++a) {
        visit(a, static_cast<int>(b));
        if (a == to)
            break;
        r += step;
        if (r >= twoRun) {
            r -= twoRun;
            ++b;
        } else if (r < 0) {
            r += twoRun;
            --b;
        }
    }
}

} // namespace SpanRaster
