/*
 * Builds a small set of named symbols as painter paths in a unit square and paints them at any
 * size. Each name maps to a builder function and a flag: most builders return open lines that are
 * stroked with a pen whose width is a share of the square, while the filled ones return areas made
 * with boolean operations. path builds each symbol at most once and caches it under a mutex, paint
 * maps the unit square onto the largest square centred in the box, and icon renders paint into
 * pixmaps at two pixel ratios.
 */
#include "support/design/SymbolLibrary.h"

#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Each corner gets an L of two arms 0.24 long pointing inward; dx and dy are the signs that turn
// the arms toward the centre, so the top-left corner at (0.08, 0.08) draws from (0.32, 0.08) to
// the corner and down to (0.08, 0.32).
void addCornerBrackets(QPainterPath &path)
{
    constexpr double near = 0.08;
    constexpr double far = 0.92;
    constexpr double arm = 0.24;
    const struct {
        double x, y, dx, dy;
    } corners[] = {{near, near, 1, 1}, {far, near, -1, 1}, {near, far, 1, -1}, {far, far, -1, -1}};
    for (const auto &corner : corners) {
        path.moveTo(corner.x + corner.dx * arm, corner.y);
        path.lineTo(corner.x, corner.y);
        path.lineTo(corner.x, corner.y + corner.dy * arm);
    }
}

QPainterPath viewfinder()
{
    QPainterPath path;
    addCornerBrackets(path);
    return path;
}

QPainterPath textViewfinder()
{
    QPainterPath path = viewfinder();
    path.moveTo(0.30, 0.36);
    path.lineTo(0.70, 0.36);
    path.moveTo(0.30, 0.50);
    path.lineTo(0.70, 0.50);
    path.moveTo(0.30, 0.64);
    path.lineTo(0.56, 0.64);
    return path;
}

QPainterPath cpu()
{
    QPainterPath path;
    // A body with a smaller square inside it, and three pins on each side: each value of the loop
    // gives one pin per side, running from the body's edge at 0.22 or 0.78 out to 0.06 or 0.94.
    path.addRoundedRect(QRectF(0.22, 0.22, 0.56, 0.56), 0.08, 0.08);
    path.addRect(QRectF(0.38, 0.38, 0.24, 0.24));
    for (double at : {0.36, 0.5, 0.64}) {
        path.moveTo(at, 0.06);
        path.lineTo(at, 0.22);
        path.moveTo(at, 0.78);
        path.lineTo(at, 0.94);
        path.moveTo(0.06, at);
        path.lineTo(0.22, at);
        path.moveTo(0.78, at);
        path.lineTo(0.94, at);
    }
    return path;
}

// The system recogniser's glyph: a lens over two lines of text.
QPainterPath systemRecognizer()
{
    QPainterPath path;
    path.moveTo(0.10, 0.30);
    path.lineTo(0.62, 0.30);
    path.moveTo(0.10, 0.48);
    path.lineTo(0.42, 0.48);
    path.addEllipse(QPointF(0.60, 0.58), 0.20, 0.20);
    path.moveTo(0.74, 0.72);
    path.lineTo(0.90, 0.88);
    return path;
}

// Adds the shared ring of radius 0.42 and lets the caller add its marks to the same path, so every
// circled symbol has the same ring.
QPainterPath circled(const std::function<void(QPainterPath &)> &inside)
{
    QPainterPath path;
    path.addEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
    inside(path);
    return path;
}

QPainterPath ellipsisCircle()
{
    return circled([](QPainterPath &path) {
        // Tiny ellipses: the stroking pen, wider than their diameter, paints each as a solid dot.
        for (double x : {0.32, 0.5, 0.68})
            path.addEllipse(QPointF(x, 0.5), 0.035, 0.035);
    });
}

QPainterPath checkmarkCircle()
{
    return circled([](QPainterPath &path) {
        path.moveTo(0.33, 0.51);
        path.lineTo(0.45, 0.63);
        path.lineTo(0.68, 0.38);
    });
}

QPainterPath exclamationmarkCircle()
{
    return circled([](QPainterPath &path) {
        path.moveTo(0.5, 0.28);
        path.lineTo(0.5, 0.56);
        path.addEllipse(QPointF(0.5, 0.70), 0.03, 0.03);
    });
}

QPainterPath xmark()
{
    QPainterPath path;
    path.moveTo(0.2, 0.2);
    path.lineTo(0.8, 0.8);
    path.moveTo(0.8, 0.2);
    path.lineTo(0.2, 0.8);
    return path;
}

QPainterPath exclamationMark()
{
    QPainterPath path;
    path.moveTo(0.5, 0.12);
    path.lineTo(0.5, 0.62);
    // The dot: a stroke so short that its round caps make a disc.
    path.moveTo(0.5, 0.86);
    path.lineTo(0.5, 0.865);
    return path;
}

// An arrow that sets off to the left, then turns back below itself.
QPainterPath uturnBackward()
{
    QPainterPath path;
    path.moveTo(0.32, 0.16);
    path.lineTo(0.12, 0.36);
    path.lineTo(0.32, 0.56);
    path.moveTo(0.12, 0.36);
    path.lineTo(0.6, 0.36);
    // A negative sweep turns clockwise on screen: from the top of a circle centred at (0.61,
    // 0.59), round its right side to the bottom at (0.61, 0.82); arcTo first joins the current
    // point to the arc's start.
    path.arcTo(QRectF(0.38, 0.36, 0.46, 0.46), 90, -180);
    path.lineTo(0.34, 0.82);
    return path;
}

QPainterPath arrowUpRight()
{
    QPainterPath path;
    path.moveTo(0.24, 0.76);
    path.lineTo(0.74, 0.26);
    path.moveTo(0.34, 0.26);
    path.lineTo(0.74, 0.26);
    path.lineTo(0.74, 0.66);
    return path;
}

QPainterPath shield()
{
    QPainterPath path;
    path.moveTo(0.5, 0.06);
    // The outline runs from the top point down the right shoulder and side, curves to the bottom
    // point at (0.5, 0.94), and comes back up the left; closeSubpath makes the meeting at the top
    // a join rather than two caps.
    path.cubicTo(0.62, 0.14, 0.74, 0.18, 0.86, 0.19);
    path.lineTo(0.86, 0.46);
    path.cubicTo(0.86, 0.7, 0.7, 0.86, 0.5, 0.94);
    path.cubicTo(0.3, 0.86, 0.14, 0.7, 0.14, 0.46);
    path.lineTo(0.14, 0.19);
    path.cubicTo(0.26, 0.18, 0.38, 0.14, 0.5, 0.06);
    path.closeSubpath();
    return path;
}

QPainterPath lockShield()
{
    QPainterPath path = shield();
    // A small lock inside the shield: a body, and a shackle whose arc goes over the top from its
    // left leg at 0.42 to its right leg at 0.58.
    path.addRoundedRect(QRectF(0.37, 0.47, 0.26, 0.2), 0.03, 0.03);
    path.moveTo(0.42, 0.47);
    path.lineTo(0.42, 0.41);
    path.arcTo(QRectF(0.42, 0.33, 0.16, 0.16), 180, -180);
    path.lineTo(0.58, 0.47);
    return path;
}

QPainterPath checkmarkShield()
{
    QPainterPath path = shield();
    path.moveTo(0.34, 0.5);
    path.lineTo(0.46, 0.62);
    path.lineTo(0.67, 0.38);
    return path;
}

// A page with a folded corner, inside `frame`.
void addPage(QPainterPath &path, const QRectF &frame)
{
    // The fold is 30% of the frame's width, so for the 0.64-wide page of arrowDownDoc it is 0.192;
    // the outline cuts the top-right corner off on the diagonal, and a second subpath draws the
    // fold's two inner edges.
    const double fold = frame.width() * 0.3;
    path.moveTo(frame.left(), frame.top());
    path.lineTo(frame.right() - fold, frame.top());
    path.lineTo(frame.right(), frame.top() + fold);
    path.lineTo(frame.right(), frame.bottom());
    path.lineTo(frame.left(), frame.bottom());
    path.closeSubpath();
    path.moveTo(frame.right() - fold, frame.top());
    path.lineTo(frame.right() - fold, frame.top() + fold);
    path.lineTo(frame.right(), frame.top() + fold);
}

// Two sheets, the front one over the lower right of the back one.
QPainterPath docOnDoc()
{
    QPainterPath path;
    // The back sheet is an open line, drawn only where the front sheet does not cover it: it stops
    // at (0.2, 0.7) left of the front sheet and at (0.58, 0.22) just above its top at 0.3.
    path.moveTo(0.2, 0.7);
    path.lineTo(0.14, 0.7);
    path.lineTo(0.14, 0.08);
    path.lineTo(0.58, 0.08);
    path.lineTo(0.58, 0.22);
    path.addRoundedRect(QRectF(0.34, 0.3, 0.52, 0.62), 0.06, 0.06);
    return path;
}

QPainterPath checkmark()
{
    QPainterPath path;
    path.moveTo(0.16, 0.52);
    path.lineTo(0.4, 0.76);
    path.lineTo(0.86, 0.24);
    return path;
}

QPainterPath arrowDownDoc()
{
    QPainterPath path;
    addPage(path, QRectF(0.18, 0.06, 0.64, 0.88));
    path.moveTo(0.5, 0.4);
    path.lineTo(0.5, 0.76);
    path.moveTo(0.37, 0.63);
    path.lineTo(0.5, 0.76);
    path.lineTo(0.63, 0.63);
    return path;
}

// A rectangle drawn in dashes: each side cut into short strokes with gaps.
QPainterPath rectangleDashed()
{
    QPainterPath path;
    const QRectF frame(0.06, 0.18, 0.88, 0.64);
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    for (int side = 0; side < 4; ++side) {
        const QPointF from = corners[side];
        const QPointF to = corners[(side + 1) % 4];
        const QPointF step = to - from;
        // Long sides get five dashes and short sides four; each dash covers the middle 60% of its
        // share of the side, leaving gaps of 40% between dashes and 20% at each corner, so on the
        // 0.88-wide top each share is 0.176 and each dash 0.1056.
        const int dashes = std::abs(step.x()) > std::abs(step.y()) ? 5 : 4;
        for (int dash = 0; dash < dashes; ++dash) {
            const double start = (dash + 0.2) / dashes;
            const double end = (dash + 0.8) / dashes;
            path.moveTo(from + step * start);
            path.lineTo(from + step * end);
        }
    }
    return path;
}

QPainterPath photo()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0.06, 0.16, 0.88, 0.68), 0.1, 0.1);
    path.moveTo(0.12, 0.76);
    path.lineTo(0.38, 0.48);
    path.lineTo(0.56, 0.66);
    path.lineTo(0.68, 0.56);
    path.lineTo(0.88, 0.76);
    path.addEllipse(QPointF(0.7, 0.34), 0.07, 0.07);
    return path;
}

QPainterPath questionmarkCircle()
{
    return circled([](QPainterPath &path) {
        path.moveTo(0.38, 0.4);
        // The hook: from the left of a circle centred at (0.5, 0.39), 230 degrees clockwise over
        // its top and down its right side, then a line to the stem; the dot below is a stroke
        // short enough for its round caps to make a disc.
        path.arcTo(QRectF(0.38, 0.27, 0.24, 0.24), 180, -230);
        path.lineTo(0.5, 0.56);
        path.lineTo(0.5, 0.6);
        path.moveTo(0.5, 0.72);
        path.lineTo(0.5, 0.725);
    });
}

// An open ring with a stroke standing in its gap.
QPainterPath power()
{
    QPainterPath path;
    const QRectF ring(0.14, 0.16, 0.72, 0.72);
    // arcMoveTo places the start at 120 degrees without drawing, and 300 degrees of arc end at 60,
    // leaving the ring open across its top where the vertical stroke stands.
    path.arcMoveTo(ring, 120);
    path.arcTo(ring, 120, 300);
    path.moveTo(0.5, 0.06);
    path.lineTo(0.5, 0.46);
    return path;
}

// Three sliders, each a track with its knob at another place.
QPainterPath sliders()
{
    QPainterPath path;
    const struct {
        double y, knob;
    } rows[] = {{0.24, 0.66}, {0.5, 0.34}, {0.76, 0.58}};
    for (const auto &row : rows) {
        path.moveTo(0.1, row.y);
        // Each track stops 0.08 from the knob's centre, the knob's radius, so the line meets the
        // ring instead of running through it.
        path.lineTo(row.knob - 0.08, row.y);
        path.moveTo(row.knob + 0.08, row.y);
        path.lineTo(0.9, row.y);
        path.addEllipse(QPointF(row.knob, row.y), 0.08, 0.08);
    }
    return path;
}

// Most of a circle, turning clockwise, with the arrowhead at its open end.
QPainterPath arrowClockwise()
{
    QPainterPath path;
    // The arc starts at 60 degrees, about (0.67, 0.21), and runs 300 degrees round to 0, leaving a
    // gap at the upper right; the arrowhead's corner sits on that start point.
    path.arcMoveTo(QRectF(0.16, 0.16, 0.68, 0.68), 60);
    path.arcTo(QRectF(0.16, 0.16, 0.68, 0.68), 60, 300);
    path.moveTo(0.48, 0.08);
    path.lineTo(0.67, 0.21);
    path.lineTo(0.52, 0.38);
    return path;
}

QPainterPath arrowDownCircle()
{
    return circled([](QPainterPath &path) {
        path.moveTo(0.5, 0.28);
        path.lineTo(0.5, 0.70);
        path.moveTo(0.34, 0.55);
        path.lineTo(0.5, 0.71);
        path.lineTo(0.66, 0.55);
    });
}

QPainterPath magnifyingGlass()
{
    QPainterPath path;
    path.addEllipse(QPointF(0.42, 0.42), 0.27, 0.27);
    path.moveTo(0.62, 0.62);
    path.lineTo(0.88, 0.88);
    return path;
}

// Lines of text flush left, the second and last shorter.
QPainterPath textAlignLeft()
{
    QPainterPath path;
    const struct {
        double y, length;
    } lines[] = {{0.2, 0.8}, {0.4, 0.56}, {0.6, 0.8}, {0.8, 0.48}};
    for (const auto &line : lines) {
        path.moveTo(0.1, line.y);
        path.lineTo(0.1 + line.length, line.y);
    }
    return path;
}

// A push pin standing on its needle: cap, waist, a wide collar.
QPainterPath pinHead()
{
    // Kept apart from the needle so pinFill can take the head as an area while the needle stays a
    // line.
    QPainterPath path;
    path.moveTo(0.34, 0.08);
    path.lineTo(0.66, 0.08);
    path.lineTo(0.6, 0.16);
    path.lineTo(0.6, 0.4);
    path.lineTo(0.74, 0.56);
    path.lineTo(0.26, 0.56);
    path.lineTo(0.4, 0.4);
    path.lineTo(0.4, 0.16);
    path.closeSubpath();
    return path;
}

QPainterPath pinNeedle()
{
    QPainterPath path;
    path.moveTo(0.5, 0.56);
    path.lineTo(0.5, 0.94);
    return path;
}

QPainterPath pin()
{
    QPainterPath path = pinHead();
    path.addPath(pinNeedle());
    return path;
}

QPainterPath trash()
{
    QPainterPath path;
    path.moveTo(0.14, 0.24);
    path.lineTo(0.86, 0.24);
    path.moveTo(0.38, 0.24);
    path.lineTo(0.4, 0.12);
    path.lineTo(0.6, 0.12);
    path.lineTo(0.62, 0.24);
    path.moveTo(0.24, 0.24);
    path.lineTo(0.3, 0.9);
    path.lineTo(0.7, 0.9);
    path.lineTo(0.76, 0.24);
    path.moveTo(0.42, 0.38);
    path.lineTo(0.43, 0.76);
    path.moveTo(0.58, 0.38);
    path.lineTo(0.57, 0.76);
    return path;
}

// A clock inside an arrow that runs back round it.
QPainterPath clockArrowCirclepath()
{
    QPainterPath path;
    const QRectF ring(0.1, 0.1, 0.8, 0.8);
    path.arcMoveTo(ring, 160);
    // The ring runs 300 degrees clockwise from 160, leaving a 60-degree gap on the left; the later
    // arcMoveTo back to 160 starts a new subpath there only to read the arc's end point as the
    // arrowhead's tip.
    path.arcTo(ring, 160, -300);
    // The arrowhead at the ring's open end, pointing along it.
    path.arcMoveTo(ring, 160);
    const QPointF tip = path.currentPosition();
    path.moveTo(tip + QPointF(-0.12, -0.04));
    path.lineTo(tip);
    path.lineTo(tip + QPointF(0.08, -0.1));
    // The clock's hands, from 12 o'clock down to a centre and off toward the lower right.
    path.moveTo(0.5, 0.3);
    path.lineTo(0.5, 0.52);
    path.lineTo(0.64, 0.62);
    return path;
}

QPainterPath lock()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0.2, 0.44, 0.6, 0.46), 0.08, 0.08);
    path.moveTo(0.32, 0.44);
    path.lineTo(0.32, 0.32);
    // The shackle: up the left leg, a half circle over the top, down the right leg to the body.
    path.arcTo(QRectF(0.32, 0.12, 0.36, 0.36), 180, -180);
    path.lineTo(0.68, 0.44);
    return path;
}

// A filled symbol's marks are cut out of its shape at a regular stroke's
// width. Boolean operations flatten curves at a fixed tolerance, so they work
// on the symbol at a hundred times its unit size.
constexpr double booleanScale = 100;

QPainterPath enlarged(const QPainterPath &path)
{
    return QTransform::fromScale(booleanScale, booleanScale).map(path);
}

QPainterPath toUnit(const QPainterPath &path)
{
    return QTransform::fromScale(1 / booleanScale, 1 / booleanScale).map(path);
}

// Turns lines into the area a stroke 0.09 units wide would cover, with round caps and joins, at
// the enlarged scale so it can be cut from or joined with other enlarged paths; 0.09 matches the
// medium weight.
QPainterPath outlineOf(const QPainterPath &lines)
{
    QPainterPathStroker stroker;
    stroker.setWidth(0.09 * booleanScale);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(enlarged(lines));
}

// Returned already enlarged, as the base the marks are cut from.
QPainterPath disc()
{
    QPainterPath path;
    path.addEllipse(QPointF(0.5, 0.5), 0.46, 0.46);
    return enlarged(path);
}

QPainterPath xmarkCircleFill()
{
    QPainterPath cross;
    cross.moveTo(0.35, 0.35);
    cross.lineTo(0.65, 0.65);
    cross.moveTo(0.65, 0.35);
    cross.lineTo(0.35, 0.65);
    // The cross's stroked outline is cut from the disc, leaving the cross as a hole, and the
    // result is scaled back to the unit square that paint expects.
    return toUnit(disc().subtracted(outlineOf(cross)));
}

QPainterPath checkmarkCircleFill()
{
    QPainterPath check;
    check.moveTo(0.31, 0.51);
    check.lineTo(0.44, 0.64);
    check.lineTo(0.69, 0.37);
    return toUnit(disc().subtracted(outlineOf(check)));
}

QPainterPath pinFill()
{
    QPainterPath head = enlarged(pinHead());
    head.setFillRule(Qt::WindingFill);
    // The head area, its outline and the needle's outline are united into one shape: the outline
    // widens the head by half a stroke all round, as the stroked pin would look, and the needle
    // stays a line of stroke width.
    return toUnit(head.united(outlineOf(pinHead())).united(outlineOf(pinNeedle())));
}

struct Symbol {
    // Implicit, so a bare function in the table stands for a stroked symbol and only filled ones
    // need the braces with true.
    Symbol(QPainterPath (*build)(), bool filled = false) : build(build), filled(filled) {}

    QPainterPath (*build)();
    // Filled ("….fill"): the path is an area, not lines to stroke.
    bool filled;
};

const QHash<QString, Symbol> &builders()
{
    // Built on the first call; the language guarantees a function-local static is initialised once
    // even under concurrent calls, and after that it is only read.
    static const QHash<QString, Symbol> table{
        {QStringLiteral("viewfinder"), viewfinder},
        {QStringLiteral("text.viewfinder"), textViewfinder},
        {QStringLiteral("cpu"), cpu},
        {QStringLiteral("apple.logo"), systemRecognizer},
        {QStringLiteral("ellipsis.circle"), ellipsisCircle},
        {QStringLiteral("checkmark.circle"), checkmarkCircle},
        {QStringLiteral("exclamationmark.circle"), exclamationmarkCircle},
        {QStringLiteral("xmark"), xmark},
        {QStringLiteral("exclamationmark"), exclamationMark},
        {QStringLiteral("arrow.uturn.backward"), uturnBackward},
        {QStringLiteral("arrow.up.right"), arrowUpRight},
        {QStringLiteral("lock.shield"), lockShield},
        {QStringLiteral("checkmark.shield"), checkmarkShield},
        {QStringLiteral("slider.horizontal.3"), sliders},
        {QStringLiteral("arrow.clockwise"), arrowClockwise},
        {QStringLiteral("arrow.down.circle"), arrowDownCircle},
        {QStringLiteral("magnifyingglass"), magnifyingGlass},
        {QStringLiteral("text.alignleft"), textAlignLeft},
        {QStringLiteral("pin"), pin},
        {QStringLiteral("pin.fill"), {pinFill, true}},
        {QStringLiteral("trash"), trash},
        {QStringLiteral("clock.arrow.circlepath"), clockArrowCirclepath},
        {QStringLiteral("lock"), lock},
        {QStringLiteral("xmark.circle.fill"), {xmarkCircleFill, true}},
        {QStringLiteral("checkmark.circle.fill"), {checkmarkCircleFill, true}},
        {QStringLiteral("doc.on.doc"), docOnDoc},
        {QStringLiteral("checkmark"), checkmark},
        {QStringLiteral("arrow.down.doc"), arrowDownDoc},
        {QStringLiteral("rectangle.dashed"), rectangleDashed},
        {QStringLiteral("photo"), photo},
        {QStringLiteral("questionmark.circle"), questionmarkCircle},
        {QStringLiteral("power"), power},
    };
    return table;
}

double strokeFraction(SymbolLibrary::Weight weight)
{
    // Pen widths as a share of the symbol's side: a 16 px symbol at regular weight gets a 1.2 px
    // line.
    switch (weight) {
    case SymbolLibrary::Weight::light:
        return 0.055;
    case SymbolLibrary::Weight::regular:
        return 0.075;
    case SymbolLibrary::Weight::medium:
        return 0.09;
    case SymbolLibrary::Weight::semibold:
        return 0.11;
    case SymbolLibrary::Weight::bold:
        return 0.14;
    }
    // Reached only for a value outside the enumerators, which gets the regular width.
    return 0.075;
}

} // namespace

bool SymbolLibrary::contains(const QString &name)
{
    return builders().contains(name);
}

bool SymbolLibrary::isFilled(const QString &name)
{
    const auto symbol = builders().constFind(name);
    // An unknown name counts as not filled, so paint strokes its empty path and draws nothing.
    return symbol != builders().cend() && symbol->filled;
}

QPainterPath SymbolLibrary::path(const QString &name)
{
    // Built once each: a list of rows paints the same few symbols over and over.
    static QMutex guard;
    static QHash<QString, QPainterPath> built;
    // One lock covers both the lookup and the build, so two callers asking for the same new name
    // never build or insert it twice.
    const QMutexLocker lock(&guard);
    const auto known = built.constFind(name);
    if (known != built.cend())
        return *known;
    const auto symbol = builders().constFind(name);
    // An unknown name is cached too, as an empty path, so later calls for it return at the cache
    // lookup.
    const QPainterPath path = symbol == builders().cend() ? QPainterPath() : symbol->build();
    built.insert(name, path);
    return path;
}

void SymbolLibrary::paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &colour,
                          Weight weight)
{
    // Symbols are square: the shorter side of the box sets the size and the square is centred, so
    // a 40 by 20 box at the origin gives a 20 px square starting 10 px in; a zero or negative side
    // draws nothing.
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    // After scaling, one unit is the square's side, so both the unit-square paths and the
    // fractional pen width grow with it.
    painter.scale(side, side);
    if (isFilled(name)) {
        painter.fillPath(path(name), colour);
        painter.restore();
        return;
    }
    // Round caps and joins are what turn the very short dot strokes into discs.
    QPen pen(colour, strokeFraction(weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(name));
    painter.restore();
}

QIcon SymbolLibrary::icon(const QString &name, double side, const QColor &colour, Weight weight)
{
    QIcon icon;
    // Sharp at the common scales.
    for (const double ratio : {1.0, 2.0}) {
        // Sized in device pixels, with the ratio set so paint still works in the logical side: a
        // side of 16 gives pixmaps of 16 and 32 pixels.
        QPixmap pixmap(QSize(int(side * ratio), int(side * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, name, QRectF(0, 0, side, side), colour, weight);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
