#pragma once
// Exclusive-or shapes written straight on an RGB32 image's scan lines: the chart's one way of
// drawing and removing live feedback (cross-hair, tool previews). Each call flips the colour bits of
// every pixel of its shape exactly once and never touches the alpha byte, so the same call made
// again gives the image back bit for bit. Coordinates are the image's own (row 0 at the top),
// clipped to it. Every call adds to `dirty` rectangles that cover what it changed, in strips along
// the shape, so the widget repaints those and nothing else.

#include <QImage>
#include <QRect>

#include <vector>

namespace XorRaster {

// A segment (Bresenham's walk for slanted ones), `width` pixels thick across its major axis.
void Line(QImage& image, int x1, int y1, int x2, int y2, QRgb pen, int width, std::vector<QRect>& dirty);
// A rectangle between two corners: its outline `width` pixels thick, or the whole of it.
void Box(QImage& image, int x1, int y1, int x2, int y2, QRgb pen, int width, bool filled,
         std::vector<QRect>& dirty);
// The ring of pixels whose centre lies within width / 2 of the circle.
void Circle(QImage& image, int cx, int cy, double radius, QRgb pen, int width, std::vector<QRect>& dirty);
// Two such rings around one centre (a preview's old one and its new one) in one pass over the
// rows, with the same pixels as two calls of Circle; `dirty` covers the pixels that changed.
void Circles(QImage& image, int cx, int cy, double radius1, double radius2, QRgb pen, int width,
             std::vector<QRect>& dirty);

} // namespace XorRaster
