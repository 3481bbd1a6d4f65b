#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// The separate pieces of ink in a small picture (a word's or a mark's box of
// the binarised page, ink dark on light), found by Leptonica's connected
// components, eight-connected; specks of anti-aliasing left out.
class InkShapes {
public:
    struct Shape {
        QRect box;
        int pixels = 0;
        QImage mask; // the shape's own pixels in its box, ink dark on light
        double fill() const { return double(pixels) / (double(box.width()) * box.height()); }
        // How many of its pixels lie in `area` (in the picture's coordinates).
        int pixelsIn(const QRect &area) const;
    };

    // Shapes of fewer pixels are specks.
    static constexpr int smallestShape = 3;

    static std::vector<Shape> of(const QImage &ink);

    // How many groups of shapes stand side by side: shapes whose columns
    // overlap (a "i" and its dot, a ring and what it holds) are one.
    static int columns(const QImage &ink);
};
