/*
 * Tests the shared design pieces by what they return or paint. The teal is checked against a fake
 * appearance and against the desktop one, which the RAVELOND_APPEARANCE variable steers. The logo
 * is checked for how assistive technologies see it and for its pixels. The shortcut badge is
 * checked for size, font and painting, and shortcut labels for how they are spelled in words. The
 * symbol lookup and the practice picture's layout are also covered. Painting tests draw into an
 * ARGB32 premultiplied image and sample fixed pixels, so every coordinate they read follows from
 * the sizes and offsets passed to paint.
 */
#include "doubles/FakeAppearance.h"
#include "platform/DesktopAppearance.h"
#include "support/design/PracticeCanvas.h"
#include "support/design/ShortcutBadge.h"
#include "support/design/SpokenKeys.h"
#include "support/design/SymbolLibrary.h"
#include "support/design/TrovMark.h"
#include "support/design/TrovStyle.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

TEST(TrovStyleTest, TealFollowsTheAppearanceWhenItSwitches)
{
    // Light (0.04, 0.43, 0.36) and dark (0.45, 0.90, 0.77) in the generic RGB
    // space (gamma 1.8, its own primaries), converted to sRGB.
    const QColor light(0, 127, 111);
    const QColor dark(130, 232, 207);
    FakeAppearance appearance;
    EXPECT_EQ(TrovStyle::teal(appearance).rgb(), light.rgb());
    appearance.setDark(true);
    EXPECT_EQ(TrovStyle::teal(appearance).rgb(), dark.rgb());

    DesktopAppearance desktop;
    // The desktop appearance was made before the variable was set and still answers dark, so teal
    // is read from the variable on each call, not once at construction.
    qputenv("RAVELOND_APPEARANCE", "dark");
    EXPECT_EQ(TrovStyle::teal(desktop).rgb(), dark.rgb());
    qputenv("RAVELOND_APPEARANCE", "light");
    EXPECT_EQ(TrovStyle::teal(desktop).rgb(), light.rgb());
    // Removed so that later tests in the same process see the desktop's own appearance again.
    qunsetenv("RAVELOND_APPEARANCE");
}

TEST(TrovMarkTest, IsInvisibleToAssistiveTechnologies)
{
    TrovMark mark;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_NE(accessible, nullptr);
    // Hidden in two ways: the invisible state and an empty name, so a reader neither stops on the
    // mark nor speaks it.
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

TEST(TrovMarkTest, PaintsTheGradientWithAWhiteSymbol)
{
    // A transparent 42 by 42 image, so every pixel the mark leaves unpainted keeps alpha 0.
    QImage image(42, 42, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TrovMark::paint(painter, QPointF(0, 0), 42);
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner is rounded off";
    // Top centre of the mark, inside the gradient body; its green channel is checked to within
    // 0.04.
    const QColor body = image.pixelColor(21, 4);
    EXPECT_NEAR(body.greenF(), 0.46, 0.04);
    // Counts the pixels along the middle row, y 21, whose lightness is above 240; more than three
    // can only come from the white symbol's strokes.
    int white = 0;
    for (int x = 0; x < 42; ++x)
        white += image.pixelColor(x, 21).lightness() > 240;
    EXPECT_GT(white, 3) << "the symbol's middle text line crosses the centre";
}

TEST(ShortcutBadgeTest, KeepsTheLabelVerbatimAndPadsIt)
{
    ShortcutBadge badge(QStringLiteral("Ctrl+V"));
    EXPECT_EQ(badge.label(), QStringLiteral("Ctrl+V"));
    const QFontMetricsF metrics(ShortcutBadge::font());
    // An empty label still gets 8 pixels of padding on each side, 16 in all, and 4 above and below
    // around one line of the font. A label adds its advance, so "Ctrl+V" is its advance plus 16.
    EXPECT_NEAR(ShortcutBadge::sizeFor(QString()).width(), 16, 1e-9);
    EXPECT_NEAR(ShortcutBadge::sizeFor(QString()).height(), metrics.height() + 8, 1e-9);
    EXPECT_NEAR(ShortcutBadge::sizeFor(QStringLiteral("Ctrl+V")).width(),
                metrics.horizontalAdvance(QStringLiteral("Ctrl+V")) + 16, 1e-9);
    EXPECT_EQ(ShortcutBadge::font().pixelSize(), 11);
    // Equal advances for the narrowest and widest letters show that the face is monospaced.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')))
        << "a monospaced face";
}

TEST(ShortcutBadgeTest, EmptyLabelStillDrawsFillAndBorder)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A black ground, so any painted pixel has lightness above 0 and an untouched one stays at 0.
    image.fill(Qt::black);
    QPainter painter(&image);
    // The badge's rect starts at (10, 10), so row 10 is its top border, (20, 14) is inside the
    // fill, and (5, 5) is outside the badge altogether.
    ShortcutBadge::paint(painter, QRectF(QPointF(10, 10), ShortcutBadge::sizeFor(QString())), QString(), Qt::white,
                         Qt::gray);
    painter.end();
    EXPECT_GT(image.pixelColor(20, 10).lightness(), image.pixelColor(20, 14).lightness()) << "border brighter";
    EXPECT_GT(image.pixelColor(20, 14).lightness(), 0) << "faint fill";
    EXPECT_EQ(image.pixelColor(5, 5).lightness(), 0);
}

TEST(ShortcutBadgeTest, TheLabelIsInTheSecondaryColourAndTheCapInThePrimary)
{
    const QSizeF size = ShortcutBadge::sizeFor(QStringLiteral("Ctrl+V"));
    // 20 pixels larger than the badge in each direction, which leaves a 10 pixel margin around the
    // badge placed at (10, 10).
    QImage image(size.toSize() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    ShortcutBadge::paint(painter, QRectF(QPointF(10, 10), size), QStringLiteral("Ctrl+V"), Qt::white, Qt::red);
    painter.end();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Strongly red pixels, with red above 150 and green and blue below 60. On black, with
            // a white border, only the red label can make them.
            red += pixel.red() > 150 && pixel.green() < 60 && pixel.blue() < 60;
        }
    }
    EXPECT_GT(red, 10) << "the label's strokes are in the secondary colour";
    EXPECT_GT(image.pixelColor(20, 10).lightness(), 0) << "the hairline in the primary colour";
}

TEST(SpokenKeysTest, SpellsEachKeyOfAShortcutInWords)
{
    const struct {
        const char *label;
        const char *spoken;
    } cases[] = {
        {"Ctrl+Alt+C", "Control Alt C"},
        {"Ctrl+Shift+2", "Control Shift 2"},
        {"Super+Shift+2", "Super Shift 2"},
        {"Ctrl+V", "Control V"},
        {"esc", "Escape"},
        {"Ctrl", "Control"},
        {"Ctrlx+V", "Ctrlx V"}, // only a whole key is a word
        {"", ""},
    };
    // "Ctrlx+V" keeps "Ctrlx" as it is, because only a whole key is turned into a word; an empty
    // label gives an empty string.
    for (const auto &each : cases)
        EXPECT_EQ(SpokenKeys::of(QString::fromUtf8(each.label)), QString::fromUtf8(each.spoken)) << each.label;
}

TEST(SymbolLibraryTest, KnowsTheInterfaceSymbolsOnly)
{
    for (const char *name : {"viewfinder", "text.viewfinder", "cpu", "apple.logo"}) {
        EXPECT_TRUE(SymbolLibrary::contains(QLatin1String(name))) << name;
        EXPECT_FALSE(SymbolLibrary::path(QLatin1String(name)).isEmpty()) << name;
        // Every path fits in the unit square, so the symbols are stored in unit coordinates.
        EXPECT_TRUE(QRectF(0, 0, 1, 1).contains(SymbolLibrary::path(QLatin1String(name)).boundingRect())) << name;
    }
    // An unknown name is reported as absent and yields an empty path rather than failing.
    EXPECT_FALSE(SymbolLibrary::contains(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SymbolLibrary::path(QStringLiteral("no.such.symbol")).isEmpty());
}

TEST(PracticeCanvasTest, CardIsCentredAndKeepsItsMargins)
{
    // The card is 560 by 300 and centred: (1440 - 560) / 2 = 440 and (900 - 300) / 2 = 300.
    EXPECT_EQ(PracticeCanvas::cardFrame({1440, 900}), QRectF(440, 300, 560, 300));
    const QRectF narrow = PracticeCanvas::cardFrame({500, 700});
    // On a 500 pixel display the card narrows to 500 - 2 × 24 = 452 to keep a 24 pixel margin on
    // each side.
    EXPECT_EQ(narrow.width(), 452);
    EXPECT_EQ(narrow.x(), 24);
}

TEST(PracticeCanvasTest, PictureHasTheDisplaysPixelSizeAtAnyScale)
{
    const QImage single = PracticeCanvas::image({1440, 900});
    EXPECT_EQ(single.size(), QSize(1440, 900));
    // The picture is sized in device pixels: scale 2 doubles 1440 by 900 to 2880 by 1800 and
    // records the ratio, and 1280 by 720 at 1.5 gives 1920 by 1080.
    const QImage retina = PracticeCanvas::image({1440, 900}, 2);
    EXPECT_EQ(retina.size(), QSize(2880, 1800));
    EXPECT_EQ(retina.devicePixelRatio(), 2);
    EXPECT_EQ(PracticeCanvas::image({1280, 720}, 1.5).size(), QSize(1920, 1080));
}

TEST(PracticeCanvasTest, DrawsTheCardAndItsLargeTextInPlace)
{
    const QImage picture = PracticeCanvas::image({1440, 900});
    const QColor background = picture.pixelColor(5, 5);
    // The card begins at (440, 300), so (460, 320) is just inside it, while (5, 5) is window
    // background.
    const QColor card = picture.pixelColor(460, 320);
    EXPECT_GT(card.lightness(), background.lightness()) << "the card is lighter than the window";
    // "Good ideas deserve" sits on the line whose box ends 15 points above the
    // card's middle: dark glyph pixels there, none in the gap below the second line.
    auto darkPixelsInRow = [&](int y) {
        int dark = 0;
        // Counts dark pixels, lightness below 100, across x 488 to 899 of one row. Rows 425 and
        // 470 cross the two text lines, and row 500 lies in the gap below them.
        for (int x = 488; x < 900; ++x)
            dark += picture.pixelColor(x, y).lightness() < 100;
        return dark;
    };
    EXPECT_GT(darkPixelsInRow(425), 10);
    EXPECT_GT(darkPixelsInRow(470), 10);
    EXPECT_EQ(darkPixelsInRow(500), 0);
    bool accent = false;
    // Scans the headline row, y 352, for a pixel whose green exceeds its red by more than 60,
    // which marks the accent colour.
    for (int x = 488; x < 700 && !accent; ++x) {
        const QColor pixel = picture.pixelColor(x, 352);
        accent = pixel.green() > pixel.red() + 60;
    }
    EXPECT_TRUE(accent) << "the headline is in the accent colour";
}
