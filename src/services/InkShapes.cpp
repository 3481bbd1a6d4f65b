/*
 * Splits a small ink picture into eight-connected pieces with Leptonica: binaryOf() thresholds it
 * into a one-bit plane, of() keeps each piece of at least smallestShape pixels with its box, pixel
 * count and a grey mask from maskOf(), and columns() groups those shapes by overlapping horizontal
 * extent.
 */
#include "services/InkShapes.h"

#include "services/BitPlane.h"

#include <algorithm>

namespace {

Pix *binaryOf(const QImage &ink)
{
    // Pixels darker than mid-grey (level below 128) become set bits, that is ink.
    return BitPlane::where(ink.convertToFormat(QImage::Format_Grayscale8), [](uchar level) { return level < 128; });
}

QImage maskOf(Pix *piece)
{
    QImage mask(pixGetWidth(piece), pixGetHeight(piece), QImage::Format_Grayscale8);
    mask.fill(255);
    // Set bits become 0 on a white ground, matching the below-128 test in pixelsIn().
    BitPlane::paint(mask, piece, 0);
    return mask;
}

} // namespace

int InkShapes::Shape::pixelsIn(const QRect &area) const
{
    const QRect inside = area.intersected(box);
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // The mask is in the box's own coordinates, so each picture coordinate is shifted by the
        // box's top-left corner.
        const uchar *row = mask.constScanLine(y - box.top());
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += row[x - box.left()] < 128 ? 1 : 0;
    }
    return count;
}

std::vector<InkShapes::Shape> InkShapes::of(const QImage &ink)
{
    std::vector<Shape> shapes;
    if (ink.isNull())
        return shapes;
    Pix *pix = binaryOf(ink);
    PIXA *pieces = nullptr;
    BOXA *boxes = pixConnComp(pix, &pieces, 8);
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, width = 0, height = 0, pixels = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &width, &height);
        // L_CLONE hands back a counted reference, which the pixDestroy below drops while the array
        // keeps its own.
        Pix *piece = pixaGetPix(pieces, i, L_CLONE);
        pixCountPixels(piece, &pixels, nullptr);
        if (pixels >= smallestShape)
            shapes.push_back({QRect(x, y, width, height), pixels, maskOf(piece)});
        pixDestroy(&piece);
    }
    boxaDestroy(&boxes);
    pixaDestroy(&pieces);
    pixDestroy(&pix);
    return shapes;
}

int InkShapes::columns(const QImage &ink)
{
    std::vector<Shape> shapes = of(ink);
    std::sort(shapes.begin(), shapes.end(), [](const Shape &a, const Shape &b) { return a.box.left() < b.box.left(); });
    // A sweep over shapes sorted by left edge: a new group starts only where a shape begins right
    // of every earlier right edge. Boxes spanning x 0 to 5, 3 to 8 and 10 to 12 give two groups.
    int groups = 0, right = -1;
    for (const Shape &shape : shapes) {
        if (shape.box.left() > right)
            ++groups;
        right = std::max(right, shape.box.right());
    }
    return groups;
}
