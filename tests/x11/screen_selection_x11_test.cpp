/*
 * Drives the screen-selection capture end to end on a live X server. Each fixture test starts
 * ScreenSelection::capture through a presenter, waits until the overlay window is exposed and
 * holds the keyboard, types or drags with xdotool, then awaits the coroutine into an Outcome. The
 * returned image is compared with the pattern that a helper process paints at a known frame.
 * Expected rectangles come from point geometry multiplied by the screen's device pixel ratio, so
 * the same fixture runs again under scaled sessions. Session tests relaunch this binary through a
 * script, with variables that select a scale, a server without backing store or two monitors; the
 * matching fixtures skip unless that variable is set.
 */
#include "models/SelectionGeometry.h"
#include "models/TrovError.h"
#include "platform/DesktopServices.h"
#include "platform/X11ScreenRecordingPermission.h"
#include "services/ScreenSelection.h"
#include "support/Await.h"
#include "support/Patience.h"
#include "support/PixelPattern.h"
#include "views/SelectionOverlay.h"
#include "views/SelectionOverlayPresenter.h"
#include "views/SelectionWindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// record sets the image when the capture returns and the error when it throws a TrovError, so a
// test can assert on either one.
struct Outcome {
    std::optional<QImage> image;
    std::optional<TrovError> error;
};

// Catching TrovError here keeps a cancelled or failed capture from escaping the coroutine, where
// the test could not inspect it. `outcome` is held by reference and must outlive the returned
// task.
QCoro::Task<void> record(QCoro::Task<QImage> call, Outcome &outcome)
{
    try {
        outcome.image = co_await std::move(call);
    } catch (const TrovError &error) {
        outcome.error = error;
    }
}

// Grabs and captured images can differ in pixel format and device pixel ratio. Bringing both to
// RGB32 at ratio 1 lets QImage::operator== compare the pixels alone.
QImage comparable(QImage image)
{
    image = image.convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// Auto-fill with this palette paints the whole widget one solid colour, so magentaIn can find any
// of it in a picture.
void paintMagenta(QWidget &window)
{
    window.setAutoFillBackground(true);
    QPalette magenta = window.palette();
    magenta.setColor(QPalette::Window, Qt::magenta);
    window.setPalette(magenta);
}

// Counts only exact pure magenta, so the image should first go through comparable. A count of zero
// means none of the painted window is present.
int magentaIn(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 0, 255);
    }
    return count;
}

// What the X server shows on `screen` now, our own windows included.
QImage onScreen(QScreen *screen)
{
    xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // The GetInputFocus round trip returns only after the server has handled every earlier request
    // on this connection, so maps and unmaps already sent show in the grab.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return comparable(screen->grabWindow(0).toImage());
}

// Whether the clear hole on `screen` is exactly `hole` (device pixels): along
// the middle of each edge the pixels just inside show the frozen picture as
// it is, those just outside do not. The corners carry the brackets.
bool holeIsExactly(const QImage &screen, const QImage &frozen, const QRect &hole)
{
    const QImage picture = comparable(frozen);
    const auto clear = [&](int x, int y) { return screen.pixel(x, y) == picture.pixel(x, y); };
    bool exact = true;
    // Only the middle half of each edge is sampled, which keeps the bracket corners out. For a
    // hole 456 wide, x runs from left+114 to left+341. Pixels on the edge must match the frozen
    // picture, and the pixel one step outside must not, so a hole one pixel too large or too small
    // fails.
    for (int x = hole.left() + hole.width() / 4; x < hole.left() + hole.width() * 3 / 4; ++x)
        exact &= clear(x, hole.top()) && clear(x, hole.bottom()) && !clear(x, hole.top() - 1) &&
                 !clear(x, hole.bottom() + 1);
    for (int y = hole.top() + hole.height() / 4; y < hole.top() + hole.height() * 3 / 4; ++y)
        exact &= clear(hole.left(), y) && clear(hole.right(), y) && !clear(hole.left() - 1, y) &&
                 !clear(hole.right() + 1, y);
    return exact;
}

// Runs the tests matching `filter` again, in an X session of their own.
void runInSession(const QHash<QString, QString> &variables, const QString &filter, const QString &passed)
{
    // The child gets the system environment plus `variables`, with stdout and stderr merged, so a
    // failure can print everything the session said.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = variables.begin(); variable != variables.end(); ++variable)
        environment.insert(variable.key(), variable.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&child, &QProcess::finished);
    child.start(QStringLiteral(RAVELOND_TEST_SOURCE_DIR "/support/run-in-x11-session.sh"),
                {QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
    // 170000 ms is 170 seconds. On a timeout the child is killed first, so readAll still collects
    // its output for the assertion message.
    const bool ended = finished.wait(170000);
    if (!ended)
        child.kill();
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << "the session hung; it said:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone could be 0 if the filter matched nothing. Requiring the summary line
    // with `passed` proves that this many tests actually passed in the child.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] ") + passed)) << output.toStdString();
}

// Real X server, real grab, real overlay windows, input from xdotool. Every
// expectation is computed from the screen's scale, so the same cases run at
// scale 1 and, through a later test, at scales 2 and 1.5.
class ScreenSelectionX11Test : public ::testing::Test {
protected:
    // When a scaled session sets RAVELOND_EXPECT_SCALE, the assertion confirms that Qt applied
    // QT_SCALE_FACTOR before any expectation is derived from `scale`. The pattern frame is 640 by
    // 320 points around the centre: on a 1920 by 1080 point screen it is (640, 380, 640, 320).
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        screen = QGuiApplication::primaryScreen();
        scale = screen->devicePixelRatio();
        if (const QByteArray expected = qgetenv("RAVELOND_EXPECT_SCALE"); !expected.isEmpty()) {
            ASSERT_EQ(scale, expected.toDouble());
        }
        const QRect bounds = screen->geometry();
        patternFrame = QRect(bounds.width() / 2 - 320, bounds.height() / 2 - 160, 640, 320);
    }

    void TearDown() override
    {
        // Without this kill, a pattern window left over from one test would lie under the next
        // test's capture.
        if (patternWindow.state() != QProcess::NotRunning) {
            patternWindow.kill();
            patternWindow.waitForFinished(5000);
        }
    }

    QRect device(const QRectF &points) const
    {
        // Origin and size are scaled separately and then rounded. At scale 1.5 the frame (640,
        // 380, 640, 320) becomes (960, 570, 960, 480) device pixels.
        return QRectF(points.topLeft() * scale, points.size() * scale).toRect();
    }

    // The helper receives its frame in device pixels, plus `repaintDelay`. Its first line on
    // stdout is the only readiness signal the test waits for.
    void showPatternWindow(int repaintDelay = 0)
    {
        const QRect frame = device(patternFrame);
        patternWindow.setProgram(QString::fromLocal8Bit(qgetenv("RAVELOND_TEST_BINARY_DIR")) +
                                 QStringLiteral("/pattern_window"));
        patternWindow.setArguments({QString::number(frame.x()), QString::number(frame.y()),
                                    QString::number(frame.width()), QString::number(frame.height()),
                                    QString::number(repaintDelay)});
        patternWindow.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy ready(&patternWindow, &QProcess::readyReadStandardOutput);
        patternWindow.start();
        ASSERT_TRUE(ready.wait(20000)) << "the pattern window never came up";
    }

    // What the pattern window shows in these device pixels of the screen.
    QImage expectedPattern(const QRect &pixels) const
    {
        const QRect frame = device(patternFrame);
        // The pattern is generated for the whole frame and then cropped with `pixels` moved into
        // frame coordinates, so `pixels` must lie inside the frame.
        return PixelPattern::image(frame.size()).copy(pixels.translated(-frame.topLeft()));
    }

    // Static so that lambdas and fixture helpers can share it. The ASSERTs end only this call, and
    // the failure still marks the test.
    static void xdotool(const QStringList &arguments)
    {
        QProcess tool;
        QSignalSpy finished(&tool, &QProcess::finished);
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(finished.wait(20000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // Presses on one device pixel and moves to another with the button held.
    static void pressAndMove(QPoint from, QPoint to)
    {
        // The midpoint move gives the overlay a motion with the button held before the final one.
        // No mouseup is sent, so the caller can inspect the drag while it is still in progress.
        const auto at = [](QPoint device) {
            return QStringList{QString::number(device.x()), QString::number(device.y())};
        };
        xdotool(QStringList{QStringLiteral("mousemove")} + at(from) +
                QStringList{QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove")} +
                at((from + to) / 2) + QStringList{QStringLiteral("mousemove")} + at(to));
    }

    QStringList devicePoint(QPointF points) const
    {
        // Each coordinate is rounded on its own. At scale 1.5 the point x 680.5 becomes 1021.
        return {QString::number(qRound(points.x() * scale)), QString::number(qRound(points.y() * scale))};
    }

    QCoro::Task<void> startCapture(Outcome &outcome)
    {
        // The spy exists before capture() runs, so a presented signal emitted during the call is
        // still recorded; the wait covers a later one. The returned task is still running and the
        // caller must await it.
        QSignalSpy presented(&selection, &ScreenSelection::presented);
        QCoro::Task<void> running = record(selection.capture(OCREngine::vision), outcome);
        if (presented.isEmpty())
            presented.wait(20000);
        return running;
    }

    void waitUntilOverlayIsExposed()
    {
        // A single-screen session has exactly one overlay. It must cover the whole screen and hold
        // the keyboard grab before any xdotool input, or that input would reach another window.
        ASSERT_EQ(presenter.windows().size(), 1);
        SelectionWindow *window = presenter.windows().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, Patience::untilHung));
        ASSERT_EQ(window->geometry(), screen->geometry());
        ASSERT_EQ(QWidget::keyboardGrabber(), window->overlay());
    }

    SelectionOverlay *overlay() const { return presenter.windows().first()->overlay(); }

    QScreen *screen = nullptr;
    qreal scale = 1;
    QRect patternFrame;
    QProcess patternWindow;
    // Member order matters: desktop is built first because both presenter and selection take its
    // selectionPlatform(), and selection needs presenter to exist.
    DesktopServices desktop;
    SelectionOverlayPresenter presenter{desktop.selectionPlatform()};
    ScreenSelection selection{desktop.selectionPlatform(), &presenter};
};

} // namespace

TEST_F(ScreenSelectionX11Test, ARealDragReturnsExactlyTheDraggedDevicePixels)
{
    showPatternWindow();
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    waitUntilOverlayIsExposed();
    const QPointF from = patternFrame.topLeft() + QPointF(40, 30);
    // With from at the frame's top-left plus (40, 30) and a 200 by 90 point drag, the expected
    // pixels at scale 1.5 are 300 by 135.
    const QPointF to = from + QPointF(200, 90);
    xdotool(QStringList{QStringLiteral("mousemove")} + devicePoint(from) +
            QStringList{QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove")} +
            devicePoint(from + QPointF(60, 20)) + QStringList{QStringLiteral("mousemove")} + devicePoint(to) +
            QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
    await(std::move(running));
    ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->what() : "");
    const QRect pixels = device(QRectF(from, to));
    EXPECT_EQ(outcome.image->size(), pixels.size());
    EXPECT_TRUE(comparable(*outcome.image) == comparable(expectedPattern(pixels)));
    EXPECT_EQ(selection.selectedScreen(), screen);
    // After the mouse is released the capture has finished, and the presenter has closed every
    // overlay.
    EXPECT_TRUE(presenter.windows().isEmpty());
}

TEST_F(ScreenSelectionX11Test, ArrowKeysAndReturnReturnTheSteppedRectangle)
{
    showPatternWindow();
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    waitUntilOverlayIsExposed();
    xdotool({QStringLiteral("key"), QStringLiteral("Right"), QStringLiteral("shift+Down"), QStringLiteral("Return")});
    await(std::move(running));
    ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->what() : "");
    const QRectF bounds(QPointF(0, 0), screen->geometry().size());
    // The expected rectangle replays the same two SelectionGeometry steps as the typed keys,
    // starting from an empty rectangle within the screen's bounds in points; only the second step
    // has shift held.
    QRectF expected = SelectionGeometry::adjusted(QRectF(), bounds, Qt::Key_Right, false, false);
    expected = SelectionGeometry::adjusted(expected, bounds, Qt::Key_Down, true, false);
    const QRect pixels = device(expected);
    // The comparison is meaningful only when the stepped rectangle falls inside the pattern
    // window.
    ASSERT_TRUE(device(patternFrame).contains(pixels));
    EXPECT_TRUE(comparable(*outcome.image) == comparable(expectedPattern(pixels)));
}

TEST_F(ScreenSelectionX11Test, OurWindowHiddenBeforeTheCaptureIsNotInItAndEscapeCancels)
{
    QWidget own(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    paintMagenta(own);
    const QRect ownFrame(100, 100, 200, 150);
    own.setGeometry(ownFrame);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, Patience::untilHung));
    own.hide();

    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    waitUntilOverlayIsExposed();
    const QImage frozen = presenter.windows().first()->overlay()->image();
    // The frozen picture spans the whole screen in device pixels.
    EXPECT_EQ(frozen.size(), device(QRectF(QPointF(0, 0), screen->geometry().size())).size());
    // The window was hidden before the capture began, so no magenta may be frozen where it stood.
    const int magentaPixels = magentaIn(comparable(frozen.copy(device(ownFrame))));
    EXPECT_EQ(magentaPixels, 0);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    await(std::move(running));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), TrovError::cancelled);
}

TEST_F(ScreenSelectionX11Test, AnOpenWindowOfOursIsHiddenForTheCaptureAndComesBack)
{
    QWidget own;
    paintMagenta(own);
    own.setGeometry(QRect(120, 120, 300, 200));
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, Patience::untilHung));
    // Waiting until the magenta is actually on screen means its later absence comes from the
    // capture hiding the window, not from a paint that had not happened yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return magentaIn(onScreen(screen).copy(device(own.geometry()))) > 0; },
                                Patience::untilHung));
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    waitUntilOverlayIsExposed();
    EXPECT_FALSE(own.isVisible());
    // frameGeometry is used because this window is not frameless, and any decoration is part of
    // the area to check.
    EXPECT_EQ(magentaIn(comparable(overlay()->image()).copy(device(own.frameGeometry()))), 0);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    await(std::move(running));
    // After Escape cancels the capture, the window it hid is shown again.
    EXPECT_TRUE(own.isVisible()) << "the user's window comes back";
}

TEST_F(ScreenSelectionX11Test, OddDevicePixelsGiveExactlyTheRectangleBetweenThemAndTheHoleShowsIt)
{
    showPatternWindow();
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    waitUntilOverlayIsExposed();
    // At scales 2 and 1.5 odd device pixels lie between whole points.
    const QPoint from = device(patternFrame).topLeft() + QPoint(81, 61);
    // The offsets 81 and 61 and the size 456 by 308 are odd or not a multiple of every scale. Both
    // corners must still map to these exact device pixels at each scale.
    const QRect expected(from, QSize(456, 308));
    pressAndMove(from, from + QPoint(456, 308));
    // The hole is checked while the button is still held, against what the server shows through
    // the overlay, before the mouseup ends the drag.
    EXPECT_TRUE(QTest::qWaitFor([&] { return holeIsExactly(onScreen(screen), overlay()->image(), expected); },
                                Patience::untilHung));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    await(std::move(running));
    ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->what() : "");
    EXPECT_TRUE(comparable(*outcome.image) == comparable(expectedPattern(expected)));
}

TEST_F(ScreenSelectionX11Test, ADragReachesTheLastColumnAndRow)
{
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    waitUntilOverlayIsExposed();
    const QImage frozen = overlay()->image();
    const QPoint from = device(patternFrame).topLeft() + QPoint(81, 61);
    // The pointer gets no further than the last pixel.
    pressAndMove(from, QPoint(frozen.width() - 1, frozen.height() - 1));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    await(std::move(running));
    ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->what() : "");
    // QRect(from, bottomRight) is inclusive, so the expected crop contains the last column and
    // row.
    EXPECT_TRUE(comparable(*outcome.image) == comparable(frozen.copy(QRect(from, frozen.rect().bottomRight()))));
}

// The cases above again, at scales 2 and 1.5 on a large virtual screen: one
// session per test, so each has the whole of a test's time.
void runEveryCaseAtScale(const QString &scale)
{
    // Inside a scaled session this variable is already set, so the test skips rather than start
    // yet another session.
    if (!qEnvironmentVariableIsEmpty("RAVELOND_EXPECT_SCALE"))
        GTEST_SKIP() << "already a scaled run";
    // At these scales, a 3840 by 2160 device screen still gives enough points for the centred
    // pattern frame. "6 tests." matches the six ScreenSelectionX11Test cases.
    runInSession({{QStringLiteral("QT_SCALE_FACTOR"), scale},
                  {QStringLiteral("RAVELOND_EXPECT_SCALE"), scale},
                  {QStringLiteral("RAVELOND_XVFB_SCREEN"), QStringLiteral("3840x2160x24")}},
                 QStringLiteral("ScreenSelectionX11Test.*"), QStringLiteral("6 tests."));
}

TEST(ScreenSelectionX11ScaleTest, EveryCaseHoldsAtScaleTwo)
{
    runEveryCaseAtScale(QStringLiteral("2"));
}

TEST(ScreenSelectionX11ScaleTest, EveryCaseHoldsAtScaleOneAndAHalf)
{
    runEveryCaseAtScale(QStringLiteral("1.5"));
}

namespace {

// On a server without backing store, over a window of another process that
// repaints what is uncovered only after a while, as a busy application does.
class OwnWindowsX11Test : public ScreenSelectionX11Test {
protected:
    void SetUp() override
    {
        // Skips outside a session started with RAVELOND_XVFB_NO_BACKING_STORE. The pattern window
        // repaints uncovered areas only after a 40 ms delay.
        if (qEnvironmentVariableIsEmpty("RAVELOND_XVFB_NO_BACKING_STORE"))
            GTEST_SKIP() << "runs on a server without backing store";
        ScreenSelectionX11Test::SetUp();
        patternFrame = QRect(200, 150, 1000, 700);
        showPatternWindow(40);
    }
};

// Two displays cut from one X screen, the second at scale 1.5 from device
// pixel 1920 on, with a gap below the first that lies on no display.
class TwoDisplaysX11Test : public ScreenSelectionX11Test {
protected:
    void SetUp() override
    {
        // Skips outside the two-monitor session.
        if (qEnvironmentVariableIsEmpty("RAVELOND_X11_MONITORS"))
            GTEST_SKIP() << "runs on two displays";
        ScreenSelectionX11Test::SetUp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        right = QGuiApplication::screens()[1];
        ASSERT_EQ(right->devicePixelRatio(), 1.5);
        // With LEFT at 1920x1080+0+0 and RIGHT starting at x 1920, the point (100, 1300) lies
        // below the left display and on neither of them.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("1300")});
    }

    SelectionWindow *windowOn(QScreen *display) const
    {
        const QList<SelectionWindow *> windows = presenter.windows();
        const auto found =
            std::find_if(windows.begin(), windows.end(), [display](auto *w) { return w->screen() == display; });
        // Returns nullptr when no overlay sits on `display`.
        return found == windows.end() ? nullptr : *found;
    }

    QScreen *right = nullptr;
};

} // namespace

TEST_F(OwnWindowsX11Test, OurWindowsAreNeverFrozenIntoTheCapture)
{
    QWidget own(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    paintMagenta(own);
    own.setGeometry(QRect(500, 350, 400, 300));
    // Even runs hide the window just before the capture; odd runs leave it for the capture to
    // hide. The uncovered area then shows the pattern only after its delayed repaint, so the
    // picture matches only if the capture waits for that repaint.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        own.show();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return magentaIn(onScreen(screen).copy(own.geometry())) > 0; }, Patience::untilHung));
        // Hidden by its owner right before the capture, or left for the capture to hide.
        if (run % 2 == 0)
            own.hide();
        Outcome outcome;
        QCoro::Task<void> running = startCapture(outcome);
        waitUntilOverlayIsExposed();
        EXPECT_TRUE(comparable(overlay()->image()).copy(own.geometry()) == expectedPattern(own.geometry()))
            << "our window, not what lies below, is in the picture";
        // Cancelling instead of finishing a selection ends each run quickly, so twenty of them fit
        // in one test.
        selection.cancel();
        await(std::move(running));
    }
}

TEST_F(TwoDisplaysX11Test, WithThePointerOffEveryDisplayThePrimaryTakesTheKeyboard)
{
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    // One overlay per display. The gap that the pointer rests in belongs to neither display.
    ASSERT_EQ(presenter.windows().size(), 2);
    for (QScreen *display : QGuiApplication::screens()) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windowOn(display), 20000));
        EXPECT_EQ(windowOn(display)->geometry(), display->geometry());
    }
    // The pointer lies on no display, so the primary screen's overlay must take the keyboard.
    ASSERT_EQ(QWidget::keyboardGrabber(), windowOn(screen)->overlay());
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    await(std::move(running));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), TrovError::cancelled);
}

TEST_F(TwoDisplaysX11Test, ADragOnTheScaledDisplayReturnsItsExactDevicePixels)
{
    // The primary display's scale is 1 here, so `device` leaves this frame as it is, and from
    // below is already in device pixels on the right display.
    patternFrame = QRect(1920 + 300, 200, 1000, 800);
    showPatternWindow();
    Outcome outcome;
    QCoro::Task<void> running = startCapture(outcome);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windowOn(right), 20000));
    const QPoint from = patternFrame.topLeft() + QPoint(81, 61);
    pressAndMove(from, from + QPoint(456, 308));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    await(std::move(running));
    ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->what() : "");
    EXPECT_TRUE(comparable(*outcome.image) == comparable(expectedPattern(QRect(from, QSize(456, 308)))));
    EXPECT_EQ(selection.selectedScreen(), right);
}

TEST(ScreenSelectionX11SessionTest, WithoutBackingStore)
{
    // Either variable marks a child session, so the test skips there rather than nest sessions.
    if (!qEnvironmentVariableIsEmpty("RAVELOND_XVFB_NO_BACKING_STORE") ||
        !qEnvironmentVariableIsEmpty("RAVELOND_X11_MONITORS"))
        GTEST_SKIP() << "already such a session";
    runInSession({{QStringLiteral("RAVELOND_XVFB_NO_BACKING_STORE"), QStringLiteral("1")}},
                 QStringLiteral("OwnWindowsX11Test.*"), QStringLiteral("1 test."));
}

TEST(ScreenSelectionX11SessionTest, OnTwoDisplaysOfMixedScale)
{
    if (!qEnvironmentVariableIsEmpty("RAVELOND_XVFB_NO_BACKING_STORE") ||
        !qEnvironmentVariableIsEmpty("RAVELOND_X11_MONITORS"))
        GTEST_SKIP() << "already such a session";
    runInSession(
        {{QStringLiteral("RAVELOND_XVFB_SCREEN"), QStringLiteral("3840x1500x24")},
         {QStringLiteral("RAVELOND_X11_MONITORS"), QStringLiteral("LEFT=1920x1080+0+0 RIGHT=1920x1500+1920+0")},
         {QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("LEFT=1;RIGHT=1.5")}},
        QStringLiteral("TwoDisplaysX11Test.*"), QStringLiteral("2 tests."));
}

TEST(X11ScreenRecordingPermissionX11Test, AnXServerWithoutWaylandGrantsAccess)
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "a Wayland session";
    DesktopServices desktop;
    EXPECT_TRUE(ScreenSelection(desktop.selectionPlatform(), nullptr).hasPermission());
}

// Under a Wayland session the app still runs through XWayland, but grabs of
// Wayland windows come back black: either sign of one withholds the permission.
TEST(X11ScreenRecordingPermissionX11Test, EitherSignOfAWaylandSessionWithholdsAccess)
{
    struct Session {
        const char *sessionType;
        const char *waylandDisplay;
        bool granted;
    };
    const Session sessions[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, false},
        {"x11", "wayland-0", false},
        {nullptr, "wayland-1", false},
    };
    // isNull tells a variable that was unset apart from one set to an empty value, so the restore
    // below can bring back exactly the state found.
    const QByteArray savedType = qgetenv("XDG_SESSION_TYPE");
    const QByteArray savedDisplay = qgetenv("WAYLAND_DISPLAY");
    const auto set = [](const char *name, const char *value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    for (const Session &session : sessions) {
        set("XDG_SESSION_TYPE", session.sessionType);
        set("WAYLAND_DISPLAY", session.waylandDisplay);
        // Each case sets both variables, or unsets them, before a new permission object reads the
        // session.
        EXPECT_EQ(X11ScreenRecordingPermission().hasPermission(), session.granted)
            << (session.sessionType ? session.sessionType : "-") << " "
            << (session.waylandDisplay ? session.waylandDisplay : "-");
        // What the offscreen smoke test reports reads the session the same way.
        EXPECT_EQ(X11ScreenRecordingPermission::grantedInSession(), session.granted);
    }
    set("XDG_SESSION_TYPE", savedType.isNull() ? nullptr : savedType.constData());
    set("WAYLAND_DISPLAY", savedDisplay.isNull() ? nullptr : savedDisplay.constData());
}
