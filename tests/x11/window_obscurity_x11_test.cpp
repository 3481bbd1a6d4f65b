/*
 * Tests X11WindowObscurity and CaptureIllustration against a live X11 display. Each test shows a
 * plain window, puts frameless covers that bypass the window manager over it, and polls with
 * QTest::qWaitFor until the expected covered or scanning state appears. Every wait uses the same
 * timeout, so a state that never arrives fails the test instead of blocking it.
 */
#include "platform/X11WindowObscurity.h"
#include "support/Patience.h"
#include "views/CaptureIllustration.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int timeoutMs = Patience::untilHung;

// A window the window manager leaves alone, over `area` of the screen.
std::unique_ptr<QWidget> coverOver(const QRect &area)
{
    auto cover =
        std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    // Fills its background so the covered area is actually painted over.
    cover->setAutoFillBackground(true);
    cover->setGeometry(area);
    cover->show();
    // Raised after showing so it sits above the test window in the stacking order.
    cover->raise();
    return cover;
}

std::unique_ptr<QWidget> shownWindow(QWidget *content = nullptr)
{
    auto window = std::make_unique<QWidget>();
    // The layout is parented to the window and takes over the content widget, so a caller's raw
    // pointer lives as long as the window.
    if (content)
        (new QVBoxLayout(window.get()))->addWidget(content);
    window->resize(420, 400);
    window->show();
    // A failed wait is only recorded, and the window is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), timeoutMs));
    return window;
}

QRect screenArea(const QWidget &window)
{
    // Covers the whole screen, so the window is hidden wherever the window manager placed it.
    return window.screen()->geometry();
}

TEST(WindowObscurityTest, AWindowCoveredWholeIsReportedCoveredUntilTheCoverGoes)
{
    const std::unique_ptr<QWidget> window = shownWindow();
    X11WindowObscurity &obscurity = X11WindowObscurity::shared();
    obscurity.follow(*window->windowHandle());
    EXPECT_FALSE(obscurity.isCovered(*window->windowHandle()));

    const std::unique_ptr<QWidget> cover = coverOver(screenArea(*window));
    // Polled, because the covered state arrives asynchronously after the cover maps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return obscurity.isCovered(*window->windowHandle()); }, timeoutMs));
    cover->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !obscurity.isCovered(*window->windowHandle()); }, timeoutMs));
}

TEST(WindowObscurityTest, AWindowPartlyCoveredStillShows)
{
    const std::unique_ptr<QWidget> window = shownWindow();
    X11WindowObscurity &obscurity = X11WindowObscurity::shared();
    obscurity.follow(*window->windowHandle());
    const QRect frame = window->geometry();
    // Half the width and half the height from the top-left, so a 420x400 window gets a 210x200
    // corner.
    const std::unique_ptr<QWidget> corner = coverOver(QRect(frame.topLeft(), frame.size() / 2));
    // Covering it whole afterwards is reported, so the partial cover has been seen by then.
    const std::unique_ptr<QWidget> whole = coverOver(screenArea(*window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return obscurity.isCovered(*window->windowHandle()); }, timeoutMs));
    whole->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !obscurity.isCovered(*window->windowHandle()); }, timeoutMs));
    // Only the corner cover is left, and the window must still read as uncovered.
    EXPECT_TRUE(corner->isVisible());
}

TEST(WindowObscurityTest, TheIllustrationsBandRestsWhileItsWindowIsCoveredOrMinimised)
{
    // Set before the illustration is constructed, so it is in place when the illustration starts.
    qputenv("RAVELOND_REDUCE_MOTION", "0");
    // Ownership passes to the window's layout in shownWindow.
    auto *illustration = new CaptureIllustration;
    const std::unique_ptr<QWidget> window = shownWindow(illustration);
    ASSERT_TRUE(QTest::qWaitFor([&] { return illustration->isScanning(); }, timeoutMs));

    std::unique_ptr<QWidget> cover = coverOver(screenArea(*window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !illustration->isScanning(); }, timeoutMs));
    // Destroys the cover rather than hiding it, so removal is tested too.
    cover.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return illustration->isScanning(); }, timeoutMs));

    window->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !illustration->isScanning(); }, timeoutMs));
    window->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return illustration->isScanning(); }, timeoutMs));
}

} // namespace
