#include "support/design/DesignPalette.h"
#include "support/design/SystemColours.h"
#include "views/SelectionToolbar.h"

#include <QColor>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2's relative luminance of an opaque sRGB colour.
double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// WCAG 2's contrast ratio of two opaque colours, from 1 to 21.
double contrast(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

constexpr double smallText = 4.5;

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

} // namespace

TEST(DesignContrastTest, TheRatioFollowsWcag)
{
    EXPECT_DOUBLE_EQ(contrast(white, black), 21.0);
    EXPECT_DOUBLE_EQ(contrast(black, white), 21.0);
    EXPECT_DOUBLE_EQ(contrast(QColor(119, 119, 119), QColor(119, 119, 119)), 1.0);
    EXPECT_NEAR(contrast(QColor(118, 118, 118), white), 4.54, 0.01) << "the lightest grey that passes on white";
}

// The shortcut-conflict line in the panel and in the settings: the warning
// orange read at 1.9:1 on the light window background.
TEST(DesignContrastTest, TheWarningLineReadsOnEveryWindowBackground)
{
    for (const bool dark : {false, true}) {
        const QColor ground = SystemColours::windowBackground(dark);
        EXPECT_GE(contrast(SystemColours::warningText(dark), ground), smallText) << "dark " << dark;
        EXPECT_GE(contrast(SystemColours::warningText(dark), dark ? QColor(30, 30, 30) : white), smallText);
    }
    EXPECT_LT(contrast(SystemColours::orange(false), SystemColours::windowBackground(false)), 2.0)
        << "the glyphs' orange stays as designed; only words take the darker one";
    EXPECT_NEAR(SystemColours::warningText(false).hueF(), SystemColours::orange(false).hueF(), 1.0 / 360)
        << "the same hue";
}

// The selection's hint line over whatever the frozen screen shows, white
// pages included, dimmed or inside the selection.
TEST(DesignContrastTest, TheHintLineReadsOverAnyPicture)
{
    const QColor ground = SelectionToolbar::hintGround();
    for (const QColor &picture : {white, black, QColor(128, 128, 128), QColor(255, 255, 0)}) {
        const QColor capsule = DesignPalette::shownOver(picture, ground);
        const QColor words = DesignPalette::shownOver(capsule, SelectionToolbar::hintInk());
        EXPECT_GE(contrast(words, capsule), smallText) << qPrintable(picture.name());
    }
}

// The chosen segment of a segmented picker ("MLX output") against the
// accent it is filled with, and the accent against the unchosen segments.
TEST(DesignContrastTest, TheChosenSegmentReadsAndStandsOut)
{
    for (const bool dark : {false, true}) {
        const QPalette palette = DesignPalette::of(dark);
        EXPECT_GE(contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)), smallText)
            << "dark " << dark;
        EXPECT_GE(contrast(palette.color(QPalette::Highlight), palette.color(QPalette::Button)), 3.0)
            << "the chosen segment apart from the others, dark " << dark;
        EXPECT_GE(contrast(palette.color(QPalette::ButtonText), palette.color(QPalette::Button)), smallText);
    }
}
