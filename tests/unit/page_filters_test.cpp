// The page steps' and line steps' thresholds, each at its boundary, on ink
// drawn to size.
#include "services/ChromeEraser.h"
#include "services/InkShapes.h"
#include "services/QuoteShape.h"
#include "services/ScreenPage.h"
#include "services/ToggleMark.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Black ink on white, `size` large.
QImage drawn(QSize size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter);
    return image;
}

// Glyph-sized blocks 10 px tall, so that the page's letters measure 10.
void letters(QPainter &painter, QPoint at, int count)
{
    for (int i = 0; i < count; ++i)
        painter.drawRect(at.x() + 9 * i, at.y(), 6, 10);
}

int inkIn(const QImage &page, const QRect &area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += page.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    }
    return ink;
}

} // namespace

TEST(ScreenPageTest, MeasuresItsGroundAndLettersOnceAndAgainAfterPainting)
{
    ScreenPage page(drawn({200, 40}, [](QPainter &p) { letters(p, {10, 10}, 12); }));
    EXPECT_EQ(page.groundLevel(), 255);
    EXPECT_GT(page.groundShare(), 0.8);
    EXPECT_EQ(page.letterHeight(), 10);
    // Dots two pixels tall are no letters, however many.
    QPainter dots(&page.greyToPaint());
    for (int x = 0; x < 40; ++x)
        dots.fillRect(4 * x, 30, 2, 2, Qt::black);
    dots.end();
    EXPECT_EQ(page.letterHeight(), 10);
    // Painting the ink over with the ground leaves a page without letters.
    page.paintGround(page.ink());
    EXPECT_EQ(page.letterHeight(), 0);
}

TEST(ChromeEraserTest, FramesAndGridsGoAndTextStays)
{
    // A field's frame round a line of letters, a bar "|" and a run of "~"
    // joined into one wavy line beside it, and a rule across the page.
    ScreenPage page(drawn({400, 100}, [](QPainter &p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(5, 5, 150, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        letters(p, {12, 13}, 12);
        p.drawRect(200, 11, 1, 14); // "|", 1.4 letters tall
        for (int x = 220; x < 300; ++x)
            p.drawRect(x, 18 + (x / 4) % 2, 1, 2); // "~~~~"
        p.drawRect(5, 60, 390, 1);                 // a rule across the page
        letters(p, {12, 70}, 6);
    }));
    ChromeEraser::erase(page);
    const QImage &grey = page.grey();
    EXPECT_EQ(inkIn(grey, {5, 5, 151, 1}), 0) << "the frame's top";
    EXPECT_EQ(inkIn(grey, {5, 5, 1, 27}), 0) << "the frame's side";
    EXPECT_EQ(inkIn(grey, {5, 60, 390, 1}), 0) << "the rule";
    EXPECT_GT(inkIn(grey, {12, 13, 100, 10}), 400) << "the letters in the frame";
    EXPECT_EQ(inkIn(grey, {200, 11, 1, 14}), 14) << "the bar";
    EXPECT_GT(inkIn(grey, {220, 18, 80, 3}), 100) << "the marks";
    EXPECT_GT(inkIn(grey, {12, 70, 50, 10}), 300) << "the letters under the rule";
}

TEST(ChromeEraserTest, StrokesAreChromeByLengthOrByMeetingEachOther)
{
    constexpr int letter = 10;
    const QRect top(0, 0, 40, 1), lone(100, 0, 40, 1), across(0, 50, 100, 1);
    const QRect side(0, 0, 1, 20), shortSide(0, 0, 1, 14), column(200, 0, 1, 30), bar(150, 0, 1, 20);
    // Horizontal: a stroke 3 letters long is a rule where it meets a side,
    // one 10 letters long anywhere.
    const std::vector<QRect> rules = ChromeEraser::horizontalChrome({top, lone, across}, {side}, letter);
    EXPECT_EQ(rules, (std::vector<QRect>{top, across}));
    EXPECT_TRUE(ChromeEraser::horizontalChrome({QRect(0, 50, 99, 1)}, {}, letter).empty());
    // Vertical: a side 1.5 letters long between two rules, a column rule 3
    // letters long anywhere; a bar 2 letters long alone is a glyph.
    const QRect bottomRule(0, 19, 40, 1), bottomOfShort(0, 13, 40, 1);
    EXPECT_EQ(ChromeEraser::verticalChrome({side, bar, column}, {top, bottomRule}, letter),
              (std::vector<QRect>{side, column}));
    EXPECT_TRUE(ChromeEraser::verticalChrome({side}, {top}, letter).empty()) << "a rule at one end only";
    EXPECT_TRUE(ChromeEraser::verticalChrome({shortSide}, {top, bottomOfShort}, letter).empty())
        << "shorter than 1.5 letters";
    EXPECT_EQ(ChromeEraser::verticalChrome({QRect(0, 0, 1, 15)}, {top, QRect(0, 14, 40, 1)}, letter).size(), 1u);
    EXPECT_TRUE(ChromeEraser::verticalChrome({QRect(200, 0, 1, 29)}, {}, letter).empty());
}

TEST(ChromeEraserTest, AWavyLineAcrossThePageIsNoRule)
{
    // A long run of "~" joined into one line, its crests alternately above
    // and below the row they share, beside a straight rule as long.
    ScreenPage page(drawn({300, 60}, [](QPainter &p) {
        letters(p, {10, 40}, 10);
        for (int x = 10; x < 250; ++x)
            p.drawRect(x, 10 + (x / 4) % 2, 1, 2);
        p.drawRect(10, 30, 240, 1);
    }));
    ChromeEraser::erase(page);
    EXPECT_EQ(inkIn(page.grey(), {10, 10, 240, 3}), 480);
    EXPECT_EQ(inkIn(page.grey(), {10, 30, 240, 1}), 0);
}

TEST(ChromeEraserTest, PagesLargerThanAFourKScreenAreLeftAlone)
{
    for (const int height : {2833, 2834}) {
        ScreenPage page(drawn({3000, height}, [](QPainter &p) {
            letters(p, {10, 40}, 10);
            p.drawRect(10, 30, 240, 1);
        }));
        ChromeEraser::erase(page);
        EXPECT_EQ(inkIn(page.grey(), {10, 30, 240, 1}), height == 2833 ? 0 : 240) << height;
    }
}

TEST(ChromeEraserTest, ThickBarsAndBlocksStay)
{
    // A filled bar (a selection, a button) is no rule, however long.
    ScreenPage page(drawn({300, 60}, [](QPainter &p) {
        letters(p, {10, 40}, 10);
        p.drawRect(10, 5, 250, 4); // thicker than a quarter letter
    }));
    ChromeEraser::erase(page);
    EXPECT_EQ(inkIn(page.grey(), {10, 5, 250, 4}), 1000);
}

TEST(ToggleMarkTest, ShapedLikeAToggleBesideItsLabel)
{
    constexpr int capitals = 20;
    EXPECT_TRUE(ToggleMark::isShaped(QRect(0, 0, 18, 18), capitals));
    EXPECT_FALSE(ToggleMark::isShaped(QRect(0, 0, 17, 17), capitals)) << "below 0.9 of the capitals";
    EXPECT_TRUE(ToggleMark::isShaped(QRect(0, 0, 26, 20), capitals));
    EXPECT_FALSE(ToggleMark::isShaped(QRect(0, 0, 27, 20), capitals)) << "wider than 1.3";
    EXPECT_TRUE(ToggleMark::isShaped(QRect(0, 0, 20, 26), capitals));
    EXPECT_FALSE(ToggleMark::isShaped(QRect(0, 0, 20, 27), capitals)) << "taller than 1.3";
    EXPECT_FALSE(ToggleMark::isShaped(QRect(0, 0, 20, 20), 0)) << "no label to measure";
}

TEST(ToggleMarkTest, ABoxOrRingHoldsNothingButADot)
{
    const QSize box(20, 20);
    const auto ring = [](QPainter &p) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(1, 1, 17, 17));
    };
    const struct {
        const char *what;
        QImage ink;
        bool toggle;
    } cases[] = {
        {"an empty ring", drawn(box, ring), true},
        {"a ring with a dot",
         drawn(box, [&](QPainter &p) { ring(p), p.setPen(Qt::NoPen), p.setBrush(Qt::black), p.drawRect(8, 8, 4, 4); }),
         true},
        {"a ring with a letter's stroke",
         drawn(box,
               [&](QPainter &p) {
                   ring(p), p.setPen(Qt::NoPen), p.setBrush(Qt::black), p.drawRect(7, 6, 2, 8), p.drawRect(7, 6, 6, 2);
               }),
         false},
        {"a filled box, its tick cut out",
         drawn(box,
               [](QPainter &p) {
                   p.drawRect(1, 1, 18, 18);
                   p.setBrush(Qt::white);
                   p.drawRect(6, 9, 8, 2);
               }),
         true},
        {"two strokes side by side", drawn(box, [](QPainter &p) { p.drawRect(3, 1, 2, 18), p.drawRect(12, 1, 2, 18); }),
         false},
        {"nothing", drawn(box, [](QPainter &) {}), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToggleMark::isToggleInk(c.ink), c.toggle) << c.what;
    // A dot that fills less than 0.6 of its box is a letter's piece.
    const auto ringAround = [&](int stemWidth) {
        return drawn(box, [&](QPainter &p) {
            ring(p), p.setPen(Qt::NoPen), p.setBrush(Qt::black), p.drawRect(7, 7, 5, 2), p.drawRect(7, 9, stemWidth, 3);
        });
    };
    EXPECT_TRUE(ToggleMark::isToggleInk(ringAround(2))) << "16 of 25 pixels: 0.64";
    EXPECT_FALSE(ToggleMark::isToggleInk(ringAround(1))) << "13 of 25 pixels: 0.52";
}

TEST(InkShapesTest, ColumnsCountPiecesSideBySide)
{
    EXPECT_EQ(InkShapes::columns(drawn({40, 20}, [](QPainter &p) { p.drawRect(2, 2, 10, 10); })), 1);
    // "i": a dot above a stem is one column; "0;" is two.
    EXPECT_EQ(InkShapes::columns(drawn({40, 20}, [](QPainter &p) { p.drawRect(5, 1, 3, 3), p.drawRect(5, 6, 3, 10); })),
              1);
    EXPECT_EQ(
        InkShapes::columns(drawn({40, 20}, [](QPainter &p) { p.drawRect(2, 2, 8, 12), p.drawRect(14, 4, 3, 10); })), 2);
    // Specks under three pixels are no piece.
    EXPECT_EQ(
        InkShapes::columns(drawn({40, 20}, [](QPainter &p) { p.drawRect(2, 2, 8, 12), p.drawRect(30, 4, 1, 2); })), 1);
    EXPECT_EQ(InkShapes::columns(QImage()), 0);
}

TEST(QuoteShapeTest, APairIsStraightWhenDrawnAlikeAndCurlyWhenTurned)
{
    // A wedge, wide at the top, stands for a straight quote; a comma-like
    // hook with its blob at the top for "’", turned half round for "‘".
    const QImage wedge = drawn({8, 14}, [](QPainter &p) {
        p.drawPolygon(QPolygon({{1, 1}, {7, 1}, {5, 12}, {3, 12}}));
    });
    const QImage closing = drawn({8, 14}, [](QPainter &p) {
        p.drawEllipse(QRect(2, 1, 5, 5));
        p.drawPolygon(QPolygon({{5, 4}, {7, 5}, {3, 12}, {2, 11}}));
    });
    const QImage opening = closing.mirrored(true, true);
    EXPECT_TRUE(QuoteShape::drawnAlike(wedge, wedge));
    EXPECT_FALSE(QuoteShape::drawnAlike(opening, closing));
    EXPECT_FALSE(QuoteShape::drawnAlike(QImage(), wedge)) << "nothing to compare";
    EXPECT_TRUE(QuoteShape::isCurly(QChar(u'\u2019')));
    EXPECT_FALSE(QuoteShape::isCurly(QLatin1Char('\'')));
    EXPECT_EQ(QuoteShape::straightened(QChar(u'\u201C')), QLatin1Char('"'));
}
