#include "services/ToggleMark.h"

#include "services/InkShapes.h"

#include <algorithm>
#include <vector>

using Shape = InkShapes::Shape;

bool ToggleMark::isShaped(const QRect &box, int labelCapitalHeight)
{
    if (box.isEmpty() || labelCapitalHeight <= 0)
        return false;
    const double aspect = double(box.width()) / box.height();
    return aspect <= aspectLimit && aspect >= 1 / aspectLimit && box.height() >= heightOverCapital * labelCapitalHeight;
}

bool ToggleMark::isToggleInk(const QImage &ink)
{
    const std::vector<Shape> shapes = InkShapes::of(ink);
    if (shapes.empty())
        return false;
    // A thin outline comes apart into arcs once binarised: the mark is all
    // of its shapes together.
    QRect mark;
    int pixels = 0;
    for (const Shape &shape : shapes) {
        mark |= shape.box;
        pixels += shape.pixels;
    }
    // A filled box or disc, its tick or dot cut out.
    if (double(pixels) / (double(mark.width()) * mark.height()) >= dotFill)
        return true;
    // An outline: ink on all four sides round a middle that is empty but
    // for a solid dot apart from them. The letter of a "©", joined to its
    // ring or not, and the strokes of "//" are no such dot; "||" has no top.
    const int quarterWidth = std::max(1, mark.width() / 4), quarterHeight = std::max(1, mark.height() / 4);
    const QRect middle(mark.x() + quarterWidth, mark.y() + quarterHeight, mark.width() - 2 * quarterWidth,
                       mark.height() - 2 * quarterHeight);
    const QRect sides[] = {QRect(middle.x(), mark.y(), middle.width(), quarterHeight),
                           QRect(middle.x(), middle.bottom() + 1, middle.width(), quarterHeight),
                           QRect(mark.x(), middle.y(), quarterWidth, middle.height()),
                           QRect(middle.right() + 1, middle.y(), quarterWidth, middle.height())};
    for (const QRect &side : sides) {
        if (std::none_of(shapes.begin(), shapes.end(), [&](const Shape &shape) { return shape.pixelsIn(side) > 0; }))
            return false;
    }
    const QRect inside = mark.adjusted(1, 1, -1, -1);
    return std::all_of(shapes.begin(), shapes.end(), [&](const Shape &shape) {
        return shape.pixelsIn(middle) == 0 || (inside.contains(shape.box) && shape.fill() >= dotFill);
    });
}
