/*
 * Checks small shell pieces that need no visible window: the rules that close a popover, the
 * status item's symbol and tooltip per capture phase, where the popover and the feedback panel are
 * placed, the single-instance message format, the global shortcut's grab with its deferred press
 * report, and the choice of Qt platform plugin. Most tests are tables in which each row holds
 * inputs and expected results, checked in a loop. Only the shortcut test needs the event loop to
 * turn.
 */
#include "app/DisplayPlatform.h"
#include "app/FeedbackPanelPresenter.h"
#include "app/InstanceMessage.h"
#include "app/PopoverDismissal.h"
#include "app/StatusBarController.h"
#include "app/StatusPresentation.h"
#include "app/WindowController.h"
#include "doubles/FakeHotKeyGrabber.h"
#include "services/GlobalShortcut.h"

#include "support/Patience.h"
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(ShellPiecesTest, ThePopoverClosesForClicksAndFocusElsewhereButWaitsForAHeldPressThatMayBeADrag)
{
    using Step = void (*)(PopoverDismissal &);
    // Each Step is a captureless lambda stored as a plain function pointer, so rows can list steps
    // in vectors. The bool passed to focusLost and dragLeft says whether a mouse button is still
    // held.
    const Step focusAwayHeld = [](PopoverDismissal &d) { d.focusLost(true); };
    const Step focusAway = [](PopoverDismissal &d) { d.focusLost(false); };
    const Step press = [](PopoverDismissal &d) { d.pressedElsewhere(); };
    const Step release = [](PopoverDismissal &d) { d.buttonsReleased(); };
    const Step enter = [](PopoverDismissal &d) { d.dragEntered(); };
    const Step leaveHeld = [](PopoverDismissal &d) { d.dragLeft(true); };
    const Step leave = [](PopoverDismissal &d) { d.dragLeft(false); };
    const Step drop = [](PopoverDismissal &d) { d.dropped(); };
    const Step pressAfter = [](PopoverDismissal &d) { d.pressedWhileClosed(); };
    // `echo`: a tray activation after the steps is the closing click's own
    // (a tray without icon geometry sends it after the click closed the popover).
    const struct {
        // Row fields: a description for the trace, the calls in order, whether the close callback
        // must have run, and whether a click echo must be pending at the end.
        const char *what;
        std::vector<Step> steps;
        bool closed;
        bool echo;
    } cases[] = {
        {"the keyboard focus moves away", {focusAway}, true, false},
        {"a press in another window, still held", {press, focusAwayHeld}, false, false},
        {"a plain click in another window (or on an icon of unknown place)",
         {press, focusAwayHeld, release},
         true,
         true},
        {"a plain click whose focus change is read after the release", {press, release, focusAway}, true, true},
        {"a click on the desktop, which moves no focus", {press, release}, true, true},
        {"a click that closed it, then another press", {press, release, pressAfter}, true, false},
        {"a drag over the panel, still held", {press, focusAwayHeld, enter}, false, false},
        {"a drag released over the panel, its drop not yet read", {press, focusAwayHeld, enter, release}, false, false},
        {"a drop on the panel", {press, focusAwayHeld, enter, release, drop}, false, false},
        {"a drag that passes over the panel and is let go elsewhere", {press, enter, leaveHeld, release}, true, true},
        {"a drag the source ends over the panel without a drop", {press, enter, release, leave}, true, false},
        {"a release with no press seen (a click inside the panel)", {release}, false, false},
        {"the focus moving away while a released drag is over the panel",
         {press, focusAwayHeld, enter, release, focusAway},
         false,
         false},
        {"a drop read before its release", {press, focusAwayHeld, enter, drop, release}, false, false},
        {"the focus moving away after a drop", {press, enter, release, drop, focusAway}, true, false},
        {"a drag let go outside, then the release read", {press, enter, leave, release}, true, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        int closes = 0;
        // A fresh dismissal for each row, reset first as when the popover is shown, so no row sees
        // another's state.
        PopoverDismissal dismissal([&closes] { ++closes; });
        dismissal.reset();
        for (const Step step : test.steps)
            step(dismissal);
        // Only whether the callback ran matters here, not how often.
        EXPECT_EQ(closes > 0, test.closed);
        EXPECT_EQ(dismissal.takeClickEcho(), test.echo);
        // The echo is consumed by the first read: a second read is always false.
        EXPECT_FALSE(dismissal.takeClickEcho()) << "answered once";
    }
}

TEST(ShellPiecesTest, ShowingThePopoverAgainForgetsADragAndAHeldPressOfTheLastShowing)
{
    int closes = 0;
    PopoverDismissal dismissal([&closes] { ++closes; });
    // A held press and a drag over the panel from the last showing must not survive reset, or the
    // plain focus loss below would be taken as part of a drag and would not close.
    dismissal.pressedElsewhere();
    dismissal.dragEntered();
    dismissal.reset();
    EXPECT_FALSE(dismissal.isHolding());
    EXPECT_FALSE(dismissal.isDragOver());
    dismissal.focusLost(false);
    EXPECT_EQ(closes, 1);
}

TEST(ShellPiecesTest, TheStatusItemShowsOneSymbolAndLabelPerPhase)
{
    const struct {
        CapturePhase phase;
        const char *symbol;
        const char *label;
    } cases[] = {
        {CapturePhase::idlePhase(), "text.viewfinder", "Capture text"},
        {CapturePhase::selectingPhase(), "viewfinder", "Selecting text"},
        {CapturePhase::recognizingWith(OCREngine::vision), "ellipsis.circle", "Reading text"},
        {CapturePhase::recognizingWith(OCREngine::mlx), "ellipsis.circle", "Reading text"},
        {CapturePhase::copiedPhase(), "checkmark.circle", "Text copied"},
        {CapturePhase::cancelledPhase(), "text.viewfinder", "Capture text"},
        {CapturePhase::failedPhase(), "exclamationmark.circle", "Needs attention"},
    };
    for (const auto &expected : cases) {
        // Idle and cancelled share a symbol and label, and recognizing looks the same with either
        // engine.
        const StatusPresentation shown = StatusPresentation::of(expected.phase);
        EXPECT_EQ(shown.symbol, QString::fromUtf8(expected.symbol));
        // The tooltip is the program name, an em dash, then the phase's label.
        EXPECT_EQ(shown.toolTip(), QStringLiteral("Ravelond — ") + QString::fromUtf8(expected.label));
    }
}

TEST(ShellPiecesTest, ThePopoverOpensBelowTheIconAboveItAtTheBottomAtThePointerWithoutOneAndStaysOnScreen)
{
    // The menu bar takes the top 24 of the screen, so the available area starts at 24.
    const QRect screen(0, 0, 1440, 900);
    const QRect available(0, 24, 1440, 876);
    const QSize popover(360, 200);
    const QPoint pointer(700, 500);
    const struct {
        QRect icon;
        QPoint expected;
    } cases[] = {
        {QRect(600, 1, 22, 22), QPoint(430, 24)},    // below, centred on the icon
        {QRect(1417, 1, 22, 22), QPoint(1080, 24)},  // kept inside the right edge
        {QRect(600, 877, 22, 22), QPoint(430, 677)}, // a bottom tray: above, inside the area
        {QRect(), QPoint(700, 500)},                 // no geometry: at the pointer
        {QRect(2, 1, 22, 22), QPoint(0, 24)},        // kept inside the left edge
    };
    // Worked rows: the first icon's centre x is 610, and 610 − 180 = 430, placed at the available
    // top. Near the right edge x is held at 1440 − 360 = 1080. A tray at y 877 puts the 200 tall
    // popover at 677, just above it. Left of 0 is held at 0.
    for (const auto &placement : cases)
        EXPECT_EQ(StatusBarController::popoverPosition(placement.icon, popover, screen, available, pointer),
                  placement.expected);
}

TEST(ShellPiecesTest, TheFeedbackPanelIsCentredTwentyEightBelowTheTopOfTheAvailableArea)
{
    // (1440 − 424) / 2 = 508 and 24 + 28 = 52. On the second screen, 1440 + (1000 − 424) / 2 =
    // 1728 and 0 + 28 = 28; with the flag set the height is 250 rather than 206.
    EXPECT_EQ(FeedbackPanelPresenter::frame(QRect(0, 24, 1440, 876), false), QRect(508, 52, 424, 206));
    EXPECT_EQ(FeedbackPanelPresenter::frame(QRect(1440, 0, 1000, 800), true), QRect(1728, 28, 424, 250));
    // A failure announces the given message as it is, and a selecting phase with no message gets a
    // fixed sentence.
    EXPECT_EQ(FeedbackPanelPresenter::announcement(CapturePhase::failedPhase(), QStringLiteral("No text found.")),
              QStringLiteral("No text found."));
    EXPECT_EQ(FeedbackPanelPresenter::announcement(CapturePhase::selectingPhase(), {}),
              QStringLiteral("Recognizing text on your computer."));
}

TEST(ShellPiecesTest, InstanceMessagesRoundTripAndAnythingElseIsRefused)
{
    // The path holds a space, a newline, a percent sign, non-ASCII letters and a byte that is not
    // valid UTF-8. It must come back byte for byte after encoding, and chopped(1) drops the
    // encoded line's final byte before decoding.
    const QByteArray awkward = QStringLiteral("/tmp/a b\n%41/ünï.png").toUtf8() + "/caf\xe9";
    const auto open = InstanceMessage::decode(InstanceMessage::openRequest(awkward).encoded().chopped(1));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->kind, InstanceMessage::open);
    EXPECT_EQ(open->path, awkward);
    EXPECT_EQ(InstanceMessage::decode("reopen")->kind, InstanceMessage::reopen);
    // Refused: trailing spaces, empty and relative paths, a raw space or %00 in the path, the
    // wrong case, a raw non-ASCII byte, and a path one byte over the limit once the leading slash
    // is counted.
    for (const QByteArray &line :
         {QByteArray("reopen "), QByteArray("open "), QByteArray("open relative.png"), QByteArray("open /a b"),
          QByteArray("open %00"), QByteArray("REOPEN"), QByteArray("open /\xc3\xa9"),
          QByteArray("open /") + QByteArray(InstanceMessage::maximumPathBytes, 'a')})
        EXPECT_FALSE(InstanceMessage::decode(line)) << line.left(40).constData();
}

TEST(ShellPiecesTest, TheShortcutReplacesItsGrabAndReportsEachPressOnALaterTurn)
{
    FakeHotKeyGrabber grabber;
    GlobalShortcut shortcut(grabber);
    int captures = 0;
    // A press before onCapture is set reports nothing. sendPostedEvents flushes anything posted so
    // that it cannot be counted once the callback exists.
    grabber.press(); // no onCapture yet: nothing happens
    QCoreApplication::sendPostedEvents();
    shortcut.onCapture = [&] { ++captures; };

    EXPECT_TRUE(shortcut.registerPreset(ShortcutPreset::controlOptionC));
    EXPECT_EQ(grabber.held, (HotKeyChord{0x63, HotKeyChord::control | HotKeyChord::alt}));
    // A chord the grabber refuses makes registerPreset return false.
    grabber.refused = {GlobalShortcut::chord(ShortcutPreset::commandShift2)};
    EXPECT_FALSE(shortcut.registerPreset(ShortcutPreset::commandShift2));
    EXPECT_FALSE(grabber.held) << "a refused chord leaves no hot key, not even the previous one";
    EXPECT_TRUE(shortcut.registerPreset(ShortcutPreset::controlShift2));
    EXPECT_EQ(grabber.held, (HotKeyChord{0x32, HotKeyChord::control | HotKeyChord::shift}));

    // The press is reported on a later event-loop turn, so the count is still 0 right after it and
    // the test then waits for it.
    grabber.press();
    EXPECT_EQ(captures, 0) << "never inside the key event";
    EXPECT_TRUE(QTest::qWaitFor([&] { return captures == 1; }, Patience::untilHung));
}

TEST(ShellPiecesTest, TheProgramRunsOnX11WhateverPlatformIsAskedForAndNeverOnOneQtCannotLoad)
{
    struct Case {
        QByteArray requested;
        bool display;
        std::optional<QByteArray> chosen;
    } cases[] = {
        {"", true, "xcb"},
        {"", false, std::nullopt},
        {"wayland", true, "xcb"},
        {"wayland", false, std::nullopt},
        {"wayland-egl;xcb", true, "xcb"},
        {"no-such-platform", true, "xcb"},
        {"eglfs", false, std::nullopt},
        {"xcb", false, std::nullopt},
        {"xcb:nograb", true, "xcb:nograb"},
        {"offscreen", false, "offscreen"},
        {"offscreen:configfile=/tmp/s.json", true, "offscreen:configfile=/tmp/s.json;xcb"},
        {"wayland;minimal", false, "minimal"},
    };
    // With a display, any request without xcb or offscreen becomes xcb, and offscreen with a
    // display has xcb added after it. Without a display, only offscreen or minimal is chosen, and
    // a plain xcb request gives no platform.
    for (const Case &expected : cases)
        EXPECT_EQ(DisplayPlatform::choose(expected.requested, expected.display), expected.chosen)
            << expected.requested.constData() << (expected.display ? " with" : " without") << " a display";
}
