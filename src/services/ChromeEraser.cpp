#include "services/ChromeEraser.h"

#include "services/ScreenPage.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

namespace {

// How far a frame's side may end from the rule it meets (anti-aliasing,
// rounded corners).
constexpr int cornerReach = 3;

int thickestRule(int letterHeight)
{
    return std::max(2, int(std::lround(ChromeEraser::thickestRuleOverLetters * letterHeight)));
}

// The share of the pixels along one side of `box` that are ink.
double inkAlong(Pix *ink, const QRect &box, bool horizontal, bool after)
{
    const int width = pixGetWidth(ink), height = pixGetHeight(ink);
    int inked = 0, all = 0;
    const int length = horizontal ? box.width() : box.height();
    for (int i = 0; i < length; ++i) {
        const int x = horizontal ? box.left() + i : (after ? box.right() + 1 : box.left() - 1);
        const int y = horizontal ? (after ? box.bottom() + 1 : box.top() - 1) : box.top() + i;
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        l_uint32 value = 0;
        pixGetPixel(ink, x, y, &value);
        inked += value ? 1 : 0;
        ++all;
    }
    return all > 0 ? double(inked) / all : 0;
}

// A rule is straight: ground lies along at least one of its sides. A run of
// "~" or a wavy underline, whose crests rise on both sides, is no rule.
bool isStraight(Pix *ink, const QRect &box, bool horizontal)
{
    return std::min(inkAlong(ink, box, horizontal, false), inkAlong(ink, box, horizontal, true)) <=
           ChromeEraser::inkBesideRule;
}

// The boxes of the strokes of `ink` at least `length` long along one axis
// (a one-pixel-wide opening), at most `thickness` across it and straight.
std::vector<QRect> strokes(Pix *ink, int length, int thickness, bool horizontal)
{
    Pix *opened = horizontal ? pixOpenBrick(nullptr, ink, length, 1) : pixOpenBrick(nullptr, ink, 1, length);
    std::vector<QRect> found;
    if (!opened)
        return found;
    BOXA *boxes = pixConnCompBB(opened, 8);
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, width = 0, height = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &width, &height);
        const QRect box(x, y, width, height);
        if ((horizontal ? height : width) <= thickness && isStraight(ink, box, horizontal))
            found.push_back(box);
    }
    boxaDestroy(&boxes);
    pixDestroy(&opened);
    return found;
}

bool meetsRule(QPoint end, const std::vector<QRect> &rules)
{
    const QRect near(end - QPoint(cornerReach, cornerReach), end + QPoint(cornerReach, cornerReach));
    return std::any_of(rules.begin(), rules.end(), [&](const QRect &rule) { return rule.intersects(near); });
}

} // namespace

std::vector<QRect> ChromeEraser::horizontalChrome(const std::vector<QRect> &strokes, const std::vector<QRect> &sides,
                                                  int letterHeight)
{
    std::vector<QRect> chrome;
    for (const QRect &stroke : strokes) {
        const QRect reach = stroke.adjusted(-cornerReach, -cornerReach, cornerReach, cornerReach);
        const bool meetsSide =
            std::any_of(sides.begin(), sides.end(), [&](const QRect &side) { return side.intersects(reach); });
        if (meetsSide || stroke.width() >= longRuleOverLetters * letterHeight)
            chrome.push_back(stroke);
    }
    return chrome;
}

std::vector<QRect> ChromeEraser::verticalChrome(const std::vector<QRect> &strokes, const std::vector<QRect> &rules,
                                                int letterHeight)
{
    std::vector<QRect> chrome;
    for (const QRect &stroke : strokes) {
        const bool columnRule = stroke.height() >= ruleOverLetters * letterHeight;
        const QPoint top(stroke.center().x(), stroke.top()), bottom(stroke.center().x(), stroke.bottom());
        const bool frameSide =
            stroke.height() >= frameSideOverLetters * letterHeight && meetsRule(top, rules) && meetsRule(bottom, rules);
        if (columnRule || frameSide)
            chrome.push_back(stroke);
    }
    return chrome;
}

void ChromeEraser::erase(ScreenPage &page)
{
    if (double(page.grey().width()) * page.grey().height() > largestPixelCount)
        return;
    const int letterHeight = page.letterHeight();
    if (letterHeight <= 0)
        return;
    Pix *ink = page.ink();
    const int thickness = thickestRule(letterHeight);
    const std::vector<QRect> horizontal = strokes(ink, int(std::ceil(ruleOverLetters * letterHeight)), thickness, true);
    const std::vector<QRect> vertical =
        strokes(ink, int(std::ceil(frameSideOverLetters * letterHeight)), thickness, false);
    const std::vector<QRect> rules = horizontalChrome(horizontal, vertical, letterHeight);
    const std::vector<QRect> sides = verticalChrome(vertical, rules, letterHeight);
    if (rules.empty() && sides.empty())
        return;
    // Only the strokes' own pixels and their anti-aliased rim go: text that
    // touches a rule keeps the rest of its glyphs.
    Pix *mask = pixCreate(pixGetWidth(ink), pixGetHeight(ink), 1);
    for (const std::vector<QRect> *boxes : {&rules, &sides}) {
        for (const QRect &box : *boxes)
            pixRasterop(mask, box.x(), box.y(), box.width(), box.height(), PIX_SRC, ink, box.x(), box.y());
    }
    Pix *rim = pixDilateBrick(nullptr, mask, 3, 3);
    pixDestroy(&mask);
    page.paintGround(rim);
    pixDestroy(&rim);
}
