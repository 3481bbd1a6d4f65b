/*
 * Drives a SelectionOverlay with synthetic mouse and key events and checks its toolbar text,
 * confirmed selections, announcements, accessible value and rendered pixels. SetUp wires the
 * fixture's recording announcer and fake accessibility preferences into one SelectionPlatform.
 * overlayFor then builds a fresh overlay over a white picture and replaces any earlier one, so
 * every event helper must run after it. Confirmed rectangles reach `selections` and cancellations
 * reach `cancels` through the overlay's callbacks. Neither is cleared when a test builds a second
 * overlay.
 */
#include "doubles/FakeAccessibilityPreferences.h"
#include "doubles/RecordingAnnouncer.h"
#include "support/Patience.h"
#include "support/StandardFace.h"
#include "views/SelectionChrome.h"
#include "views/SelectionOverlay.h"
#include "views/SelectionPresentation.h"
#include "views/SelectionToolbar.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The four headlines seen below: before any selection, while a drag is under way, once a selection
// can be confirmed, and after a release that left one too small.
const QString frame = QStringLiteral("Frame the words you want.");
const QString release = QStringLiteral("Release. We’ll take it from here.");
const QString looksGood = QStringLiteral("Looks good? Press Return.");
const QString moreRoom = QStringLiteral("A little more room for the words.");

class SelectionOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform holds pointers to the fixture's own doubles, which live as long as the
        // fixture, so each overlay built from it reports into the same recorder and reads the same
        // preferences.
        platform.announcer = &announcer;
        platform.accessibility = &accessibility;
    }

    // `points` is the logical size. The picture has points times scale device pixels, so a scale
    // of 2 turns 1440 by 900 points into a 2880 by 1800 picture.
    SelectionOverlay &overlayFor(QSize points, double scale = 1, bool practice = false,
                                 OCREngine engine = OCREngine::vision)
    {
        QImage picture(QSize(int(points.width() * scale), int(points.height() * scale)), QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Assigning to the unique_ptr destroys the previous overlay before the test goes on with
        // the new one.
        overlay = std::make_unique<SelectionOverlay>(picture, QSizeF(points), engine, practice, platform);
        overlay->onSelection = [this](const QRectF &rect) { selections.append(rect); };
        overlay->onCancel = [this] { ++cancels; };
        return *overlay;
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        // A release holds no buttons because the button was just let go; presses and moves report
        // the button as held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move names no triggering button, as Qt's own move events do, but still carries the
        // held buttons, so the overlay can tell a drag from a hover.
        QMouseEvent event(type, at, overlay->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        // sendEvent delivers synchronously, so the overlay's state can be checked right after each
        // helper returns.
        QApplication::sendEvent(overlay.get(), &event);
    }

    // A single move to the end point: drag(p, p) is therefore a plain click with a zero-sized
    // rectangle.
    void drag(QPointF from, QPointF to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    bool key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(overlay.get(), &event);
        // The result reports whether the overlay accepted the key; false means it was passed on,
        // which MovesWithoutAPressAreIgnoredAndOtherKeysPassOn relies on.
        return event.isAccepted();
    }

    QString headline() const { return overlay->toolbar().headline(); }

    // grab() paints the widget off screen, so pixel checks work without showing the window.
    QRgb renderedPixel(QPoint at) { return overlay->grab().toImage().pixel(at); }

    FakeAccessibilityPreferences accessibility;
    RecordingAnnouncer announcer;
    SelectionPlatform platform;
    std::unique_ptr<SelectionOverlay> overlay;
    QList<QRectF> selections;
    int cancels = 0;
};

} // namespace

TEST_F(SelectionOverlayTest, HeadlineFollowsTheMouseAndTheKeyboard)
{
    overlayFor({1440, 900});
    EXPECT_EQ(headline(), frame);
    mouse(QEvent::MouseButtonPress, {100, 100});
    EXPECT_EQ(headline(), frame) << "a press alone selects nothing";
    mouse(QEvent::MouseMove, {300, 200});
    EXPECT_EQ(headline(), release);
    // An arrow key during a drag switches to looksGood, and later moves of the same drag do not
    // switch back.
    key(Qt::Key_Right);
    EXPECT_EQ(headline(), looksGood) << "an arrow during the drag";
    mouse(QEvent::MouseMove, {320, 220});
    EXPECT_EQ(headline(), looksGood) << "stays for the rest of the drag";
    // Releasing at 104,104 leaves a 4 by 4 rectangle, below the minimum, so nothing is confirmed
    // and the headline asks for more room.
    mouse(QEvent::MouseButtonRelease, {104, 104});
    EXPECT_EQ(headline(), moreRoom);
    EXPECT_TRUE(selections.isEmpty());
    key(Qt::Key_Left);
    EXPECT_EQ(headline(), looksGood);
    // A new press starts over from the first headline.
    mouse(QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(headline(), frame);
}

TEST_F(SelectionOverlayTest, SublineNamesTheEngineOrThePracticeRun)
{
    overlayFor({800, 600});
    EXPECT_EQ(overlay->toolbar().subline(), QStringLiteral("Drag to select · Tesseract"));
    overlayFor({800, 600}, 1, false, OCREngine::mlx);
    EXPECT_EQ(overlay->toolbar().subline(), QStringLiteral("Drag to select · Local MLX"));
    overlayFor({800, 600}, 1, true);
    EXPECT_EQ(overlay->toolbar().subline(), QStringLiteral("Practice trov · select the sample below"));
    EXPECT_EQ(SelectionToolbar::hintLine,
              QStringLiteral("↑ ↓ ← →  Move     Shift  Resize     Alt  Fine tune     Enter  Capture"));
}

// With no selection, Return and Space are ignored. The first arrow key creates a 480 by 160
// selection centred in 1440 by 900, at 480,370, and Right moves it 10 points to 490.
TEST_F(SelectionOverlayTest, ReturnAndSpaceConfirmOnlyALargeEnoughSelection)
{
    overlayFor({1440, 900});
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_EQ(overlay->accessibleValue(), QString()) << "no state change";
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(selections.size(), 3);
    EXPECT_EQ(selections[0], QRectF(490, 370, 480, 160));
    EXPECT_EQ(selections[1], selections[0]);
    EXPECT_EQ(selections[2], selections[0]) << "keypad Enter confirms like Return";
}

// The minimum is 8 points on each side. 107.9 falls short in either direction, so neither of the
// next two drags is confirmed.
TEST_F(SelectionOverlayTest, DragOfExactlyTheMinimumIsConfirmed)
{
    overlayFor({1440, 900});
    drag({100, 100}, {108, 108});
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0], QRectF(100, 100, 8, 8));
    drag({100, 100}, {107.9, 120});
    drag({100, 100}, {120, 107.9});
    EXPECT_EQ(selections.size(), 1);
    // The drag ends past the view, so the rectangle is cut to 1440 − 1400 = 40 by 900 − 880 = 20.
    drag({1400, 880}, {1600, 1000});
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections[1], QRectF(1400, 880, 40, 20)) << "cut at the view's edge";
}

TEST_F(SelectionOverlayTest, AClickIsTooSmallAndIsAnnounced)
{
    overlayFor({1440, 900});
    EXPECT_EQ(overlay->accessibleValue(), QString());
    // A click gives a 0 by 0 selection. It is reported as a value and draws one medium-priority
    // announcement whose source is the overlay.
    drag({50, 60}, {50, 60});
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_TRUE(overlay->presentation().needsLarger());
    EXPECT_EQ(overlay->accessibleValue(), QStringLiteral("Selection 0 by 0 pixels"));
    ASSERT_EQ(announcer.announcements.size(), 1);
    EXPECT_EQ(announcer.announcements[0].text,
              QStringLiteral("Selection too small. Drag a larger area or use the arrow keys."));
    EXPECT_EQ(announcer.announcements[0].priority, Announcer::medium);
    EXPECT_EQ(announcer.announcements[0].source, overlay.get());
}

TEST_F(SelectionOverlayTest, TheTooSmallAnnouncementIsWithdrawnOnceTheSelectionIsLargeEnough)
{
    overlayFor({1440, 900});
    // The 2 by 1 drag is too small and is announced. The next drag is still 4 points wide at
    // 54,70, and only at 150,160 does it pass the minimum and withdraw the announcement.
    drag({50, 60}, {52, 61});
    mouse(QEvent::MouseButtonPress, {50, 60});
    mouse(QEvent::MouseMove, {54, 70});
    EXPECT_TRUE(announcer.withdrawn.isEmpty()) << "still too small";
    mouse(QEvent::MouseMove, {150, 160});
    ASSERT_EQ(announcer.withdrawn.size(), 1);
    EXPECT_EQ(announcer.withdrawn[0], overlay.get());
    mouse(QEvent::MouseMove, {250, 260});
    EXPECT_EQ(announcer.withdrawn.size(), 1) << "once";
}

TEST_F(SelectionOverlayTest, ArrowKeysAnnounceTheSizeOnceTheyRest)
{
    overlayFor({1440, 900});
    // The overlay is shown before the keys are sent; the size announcement comes only after the
    // keys have rested, so the test waits for it.
    overlay->show();
    for (int step = 0; step < 3; ++step)
        key(Qt::Key_Right);
    // Three Right presses after creation move the selection without changing its size; Shift+Right
    // widens it by 10, from 480 to the announced 490.
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_TRUE(announcer.announcements.isEmpty()) << "nothing while the keys move";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announcer.announcements.isEmpty(); }, Patience::untilHung));
    ASSERT_EQ(announcer.announcements.size(), 1) << "once for the whole run";
    EXPECT_EQ(announcer.announcements[0].text, QStringLiteral("Selection 490 by 160 pixels"));
    EXPECT_EQ(announcer.announcements[0].source, overlay.get());
    EXPECT_EQ(announcer.announcements[0].priority, Announcer::low) << "polite";

    // Shift+Down resizes, then Return confirms. The later mouse presses and the Left after them
    // must not bring a second announcement even after three settle periods.
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Return);
    ASSERT_EQ(selections.size(), 1);
    mouse(QEvent::MouseButtonPress, {10, 10});
    key(Qt::Key_Left);
    mouse(QEvent::MouseButtonPress, {10, 10});
    QTest::qWait(SelectionOverlay::settleMilliseconds * 3);
    EXPECT_EQ(announcer.announcements.size(), 1) << "a confirmed or mouse-taken selection is not announced";
}

// A right press during a drag and Escape each cancel once, and both keep the 200 by 100 rectangle
// dragged so far.
TEST_F(SelectionOverlayTest, RightPressAndEscapeCancelAndLeaveTheSelection)
{
    overlayFor({1440, 900});
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {300, 200});
    mouse(QEvent::MouseButtonPress, {300, 200}, Qt::RightButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(overlay->selection(), QRectF(100, 100, 200, 100));
    key(Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(overlay->selection(), QRectF(100, 100, 200, 100));
    EXPECT_TRUE(selections.isEmpty());
}

TEST_F(SelectionOverlayTest, MovesWithoutAPressAreIgnoredAndOtherKeysPassOn)
{
    overlayFor({1440, 900});
    mouse(QEvent::MouseMove, {300, 200});
    mouse(QEvent::MouseButtonRelease, {300, 200});
    // A move and a release with no press before them leave the selection empty and the value
    // unset.
    EXPECT_EQ(overlay->selection(), QRectF());
    EXPECT_EQ(overlay->accessibleValue(), QString());
    EXPECT_FALSE(key(Qt::Key_A));
    EXPECT_FALSE(key(Qt::Key_Tab));
    EXPECT_TRUE(key(Qt::Key_Left));
}

// Shift resizes, Alt makes the step 1 instead of 10: Shift+Alt+Right turns the 480 wide selection
// into 481. Control and Meta do not change the step: Right moves x from 480 to 490 and Down moves
// y from 370 to 380.
TEST_F(SelectionOverlayTest, ModifiersChooseResizeAndFineSteps)
{
    overlayFor({1440, 900});
    key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(overlay->selection(), QRectF(480, 370, 481, 160));
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(overlay->selection(), QRectF(490, 370, 481, 160)) << "Control moves like a plain arrow";
    key(Qt::Key_Down, Qt::MetaModifier);
    EXPECT_EQ(overlay->selection(), QRectF(490, 380, 481, 160));
}

TEST_F(SelectionOverlayTest, ValueAndBadgeAreInDevicePixels)
{
    // At scale 2, a 100 by 50 point drag is reported as 200 by 100 pixels, and Shift+Right adds 10
    // points, which is 20 pixels, giving 220.
    overlayFor({1440, 900}, 2);
    drag({100, 100}, {200, 150});
    EXPECT_EQ(overlay->accessibleValue(), QStringLiteral("Selection 200 by 100 pixels"));
    EXPECT_EQ(SelectionChrome::badgeText(QRectF(0, 0, 200, 100)), QStringLiteral("200 × 100 px"));
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(overlay->accessibleValue(), QStringLiteral("Selection 220 by 100 pixels"));
}

TEST_F(SelectionOverlayTest, IsOneLabelledGroupElement)
{
    overlayFor({800, 600}, 1, true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(overlay.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Practice screenshot selection"));
    EXPECT_EQ(accessible->text(QAccessible::Help), SelectionOverlay::helpText);
    EXPECT_EQ(accessible->childCount(), 0) << "the hint card is hidden";
    // In 800 by 600, Up creates the 480 by 160 selection and moves it, and the value gives its
    // size.
    key(Qt::Key_Up);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Selection 480 by 160 pixels"));
    overlayFor({800, 600});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(overlay.get())->text(QAccessible::Name),
              QStringLiteral("Screenshot selection"));
}

TEST_F(SelectionOverlayTest, DimmingIsDeeperWithIncreasedContrast)
{
    overlayFor({800, 600});
    // Red 255 dimmed by half reads about 128; with increased contrast the factor is 0.32, about
    // 82. The clear hole inside the selection keeps 255 either way.
    EXPECT_NEAR(qRed(renderedPixel({5, 590})), 255 * 0.5, 1) << "uniform dimming without a selection";
    drag({100, 300}, {300, 400});
    EXPECT_EQ(qRed(renderedPixel({200, 350})), 255) << "the selection is a clear hole";
    EXPECT_NEAR(qRed(renderedPixel({5, 590})), 255 * 0.5, 1);
    // No event follows the change: the next grab repaints and picks up the preference.
    accessibility.contrast = true;
    EXPECT_NEAR(qRed(renderedPixel({5, 590})), 255 * 0.32, 1) << "from the next redraw";
    EXPECT_EQ(qRed(renderedPixel({200, 350})), 255);
}

TEST_F(SelectionOverlayTest, ChromeDrawsOutlineAndAccentBrackets)
{
    overlayFor({800, 600});
    drag({100, 300}, {400, 500});
    const QImage rendered = overlay->grab().toImage();
    EXPECT_GT(qRed(rendered.pixel(250, 299)), 200) << "white outline just outside the top edge";
    const QColor bracket = rendered.pixelColor(110, 300);
    EXPECT_GT(bracket.green(), bracket.red() + 60) << "accent bracket at the top-left corner";
    // The bracket arm is 20 for a 300 by 200 selection and shrinks to 4 for a 30 by 12 one.
    EXPECT_EQ(SelectionChrome::bracketArm(QRectF(0, 0, 300, 200)), 20);
    EXPECT_EQ(SelectionChrome::bracketArm(QRectF(0, 0, 30, 12)), 4);
}

TEST_F(SelectionOverlayTest, ToolbarIsCentredBelowTheTop)
{
    // A 510 wide toolbar in 1440 is centred at (1440 − 510) / 2 = 465. In 400 it keeps 16 on each
    // side, giving 368 wide, and in 31 the width is 0.
    EXPECT_EQ(SelectionOverlay::toolbarFrame(1440), QRect(465, 40, 510, 100));
    EXPECT_EQ(SelectionOverlay::toolbarFrame(400), QRect(16, 40, 368, 100));
    EXPECT_EQ(SelectionOverlay::toolbarFrame(31).width(), 0);
    overlayFor({1440, 900});
    EXPECT_EQ(overlay->toolbar().geometry(), QRect(465, 40, 510, 100));
    // Mouse events pass through the toolbar, so a press on it reaches the overlay.
    EXPECT_TRUE(overlay->toolbar().testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(SelectionOverlayTest, TheHintCardsShadowIsSoftOnEverySide)
{
    // The card's place follows the face's line height: the points below are DejaVu Sans's.
    const QString family = StandardFace::load(StandardFace::dejaVuSans());
    ASSERT_FALSE(family.isEmpty());
    const StandardFace face(family);
    overlayFor({1440, 900});
    const QImage rendered = overlay->grab().toImage();
    const auto shade = [&](int x, int y) { return qRed(rendered.pixel(x, y)); };
    // The dimmed backdrop far from the card is the reference shade for the checks below.
    const int dimmed = shade(5, 890);
    // The card spans the toolbar's width, 465 to 975, and about 49 to 110 down.
    const int middle = 79;
    EXPECT_LT(shade(461, middle), dimmed) << "left of the card, outside the hint's frame";
    EXPECT_LT(shade(979, middle), dimmed) << "right";
    EXPECT_LT(shade(500, 116), shade(720, 45)) << "deeper below than above";
    EXPECT_LT(shade(720, 45), dimmed) << "above";
    // The shadow darkens the backdrop more just beside the card than farther out, and at x 400 it
    // has faded back to the plain dimmed shade.
    EXPECT_LT(shade(461, middle), shade(445, middle)) << "fading out with distance";
    EXPECT_EQ(shade(400, middle), dimmed);
}

TEST_F(SelectionOverlayTest, HeadlineFadesOnlyWhenASelectionAppearsOrGoes)
{
    overlayFor({1440, 900});
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {300, 200});
    // The headline fades when the first selection appears. The loop polls for up to five seconds
    // until the fade ends.
    EXPECT_TRUE(overlay->toolbar().isAnimating());
    QElapsedTimer clock;
    clock.start();
    while (overlay->toolbar().isAnimating() && clock.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_FALSE(overlay->toolbar().isAnimating());
    key(Qt::Key_Right);
    // An arrow key on an existing selection only moves it, so no fade starts.
    EXPECT_FALSE(overlay->toolbar().isAnimating()) << "the selection already existed";
}

TEST_F(SelectionOverlayTest, ReduceMotionAndReduceTransparency)
{
    accessibility.motion = true;
    overlayFor({1440, 900});
    // With reduced motion the card is still translucent, alpha 214, and a drag starts no fade.
    // Turning on reduced transparency makes the card opaque on the next read, with no new overlay.
    EXPECT_EQ(overlay->toolbar().cardBackground().alpha(), 214);
    drag({100, 100}, {300, 200});
    EXPECT_FALSE(overlay->toolbar().isAnimating());
    accessibility.transparency = true;
    EXPECT_EQ(overlay->toolbar().cardBackground().alpha(), 255);
}

TEST_F(SelectionOverlayTest, RepaintingOnlyTheDamageGivesTheFullPicture)
{
    // Reduced motion stops the headline fade, which would otherwise leave the incremental picture
    // and the full grab differing in mid-animation frames.
    accessibility.motion = true;
    overlayFor({800, 600});
    QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
    overlay->render(&picture);
    QRectF previous = overlay->selection();
    // Each step repaints only the damage between the last and the current selection plus the
    // toolbar, into the same picture, as an on-screen partial repaint would.
    const auto repaintDamage = [&] {
        // The hint card schedules its own repaints.
        const QRegion damage = SelectionChrome::damage(previous, overlay->selection(), QRectF(0, 0, 800, 600)) +
                               overlay->toolbar().geometry();
        overlay->render(&picture, damage.boundingRect().topLeft(), damage);
        previous = overlay->selection();
    };
    mouse(QEvent::MouseButtonPress, {300, 250});
    for (const QPointF to : {QPointF(420, 330), QPointF(520, 380), QPointF(350, 260), QPointF(200, 150)}) {
        mouse(QEvent::MouseMove, to);
        repaintDamage();
    }
    key(Qt::Key_Left, Qt::ShiftModifier);
    repaintDamage();
    // Widening a selection from 400 to 410 damages the band near its right edge, 505,250, but not
    // the untouched inside at 300,250.
    const QRegion damage =
        SelectionChrome::damage(QRectF(100, 100, 400, 300), QRectF(100, 100, 410, 300), QRectF(0, 0, 800, 600));
    EXPECT_FALSE(damage.contains(QPoint(300, 250))) << "the inside of the selection is left alone";
    EXPECT_TRUE(damage.contains(QPoint(505, 250)));
    const QImage full = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRegion differences;
    // Any pixel where the patched picture differs from a full grab is stale damage; their bounding
    // box is printed on failure.
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (picture.pixel(x, y) != full.pixel(x, y))
                differences += QRect(x, y, 1, 1);
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << "stale pixels within " << differences.boundingRect().x() << ","
                                       << differences.boundingRect().y() << " " << differences.boundingRect().width()
                                       << "x" << differences.boundingRect().height();
}

// Real window events via QTest need a shown and exposed window. The press lands on the hint card's
// centre and still starts a 60 by 40 selection from that point.
TEST_F(SelectionOverlayTest, AClickOnTheHintCardStartsASelectionLikeAnywhereElse)
{
    overlayFor({1000, 700});
    EXPECT_EQ(overlay->cursor().shape(), Qt::CrossCursor);
    overlay->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.get(), Patience::untilHung));
    const QPoint onCard = overlay->toolbar().geometry().center();
    QTest::mousePress(overlay->windowHandle(), Qt::LeftButton, {}, onCard);
    QTest::mouseMove(overlay->windowHandle(), onCard + QPoint(60, 40));
    QTest::mouseRelease(overlay->windowHandle(), Qt::LeftButton, {}, onCard + QPoint(60, 40));
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0], QRectF(onCard, QSizeF(60, 40)));
}
