#include "platform/AccessibilityAnnouncer.h"
#include "platform/DesktopAccessibilityPreferences.h"
#include "platform/DesktopAppearance.h"
#include "platform/PendingAnnouncements.h"
#include "platform/X11RepaintWatch.h"
#include "platform/X11ScreenRecordingPermission.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the life of one test.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const char *value) : name_(name) { qputenv(name, value); }
    ~ScopedVariable() { qunsetenv(name_); }

private:
    const char *name_;
};

} // namespace

TEST(DesktopAccessibilityPreferencesTest, EnvironmentOverridesEachSetting)
{
    DesktopAccessibilityPreferences &preferences = DesktopAccessibilityPreferences::shared();
    EXPECT_FALSE(preferences.reduceTransparency()) << "no desktop publishes it";
    {
        const ScopedVariable motion("RAVELOND_REDUCE_MOTION", "1");
        const ScopedVariable transparency("RAVELOND_REDUCE_TRANSPARENCY", "1");
        const ScopedVariable contrast("RAVELOND_INCREASE_CONTRAST", "1");
        EXPECT_TRUE(preferences.reduceMotion());
        EXPECT_TRUE(preferences.reduceTransparency());
        EXPECT_TRUE(preferences.increaseContrast());
    }
    const ScopedVariable motion("RAVELOND_REDUCE_MOTION", "0");
    const ScopedVariable contrast("RAVELOND_INCREASE_CONTRAST", "0");
    EXPECT_FALSE(preferences.reduceMotion());
    EXPECT_FALSE(preferences.increaseContrast());
}

TEST(DesktopAppearanceTest, EnvironmentChoosesDarkOrLight)
{
    {
        const ScopedVariable dark("RAVELOND_APPEARANCE", "dark");
        EXPECT_TRUE(DesktopAppearance::shared().isDark());
    }
    const ScopedVariable light("RAVELOND_APPEARANCE", "Light");
    EXPECT_FALSE(DesktopAppearance::shared().isDark());
}

TEST(X11ScreenRecordingPermissionTest, OnlyARealXServerWithoutWaylandGrants)
{
    // The unit tests run on the offscreen platform, which can show no other
    // application's pixels.
    EXPECT_FALSE(X11ScreenRecordingPermission::shared().hasPermission());
    X11ScreenRecordingPermission::shared().requestPermission();
    EXPECT_FALSE(X11ScreenRecordingPermission::shared().hasPermission());
}

TEST(AccessibilityAnnouncerTest, WithoutAssistiveTechnologyNothingIsShown)
{
    AccessibilityAnnouncer &announcer = AccessibilityAnnouncer::shared();
    QWidget source;
    announcer.announce(&source, QStringLiteral("Selection too small."), Announcer::medium);
    EXPECT_EQ(announcer.notification(), nullptr);
    announcer.announce(nullptr, QStringLiteral("ignored"), Announcer::high);
}

// A reader that does not listen for announcements is shown each as a new
// notification element: the same element shown again with new words would
// be taken for one event obsoleting the other, and one of two outcomes in
// quick succession would go unheard.
TEST(AccessibilityAnnouncerTest, EachNotificationIsANewElementThatAWithdrawalTakesAway)
{
    AccessibilityAnnouncer &announcer = AccessibilityAnnouncer::shared();
    QWidget source;
    QWidget other;
    announcer.showNotification(&source, QStringLiteral("Recognizing text."));
    const QPointer<QObject> first = announcer.notification();
    ASSERT_NE(first, nullptr);
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Notification);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Recognizing text."));
    ASSERT_EQ(element->childCount(), 1);
    EXPECT_EQ(element->child(0)->text(QAccessible::Name), QStringLiteral("Recognizing text.")) << "in a label too";

    announcer.showNotification(&source, QStringLiteral("Text copied."));
    QObject *second = announcer.notification();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data()) << "a new element";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(second)->text(QAccessible::Name), QStringLiteral("Text copied."));

    announcer.withdraw(&other);
    EXPECT_EQ(announcer.notification(), second) << "only what was said about the source is withdrawn";
    announcer.withdraw(&source);
    EXPECT_EQ(announcer.notification(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a replaced element goes";
}

// An announcement waits for the registry to say who listens; a withdrawal
// meanwhile drops it, and only the withdrawn source's.
TEST(PendingAnnouncementsTest, AWithdrawalDropsOnlyItsSourcesWaitingAnnouncements)
{
    PendingAnnouncements pending;
    QObject panel;
    QObject overlay;
    const quint64 progress = pending.await(&panel);
    const quint64 tooSmall = pending.await(&overlay);
    const quint64 copied = pending.await(&panel);
    EXPECT_EQ(pending.size(), 3) << "a later one replaces no earlier one";

    pending.withdraw(&overlay);
    EXPECT_FALSE(pending.redeem(tooSmall)) << "withdrawn while waiting: never made";
    EXPECT_TRUE(pending.redeem(progress));
    EXPECT_TRUE(pending.redeem(copied)) << "another source's withdrawal leaves it";
    EXPECT_FALSE(pending.redeem(copied)) << "redeemed once";

    const quint64 later = pending.await(&overlay);
    EXPECT_TRUE(pending.redeem(later)) << "a withdrawal holds only for what was waiting";
    pending.withdraw(nullptr);
    EXPECT_EQ(pending.size(), 0);
}

// Announcements go out as AT-SPI's own event only to readers that listen for
// it; the others get the notification element instead, never both.
TEST(AccessibilityAnnouncerTest, OnlyAReaderListeningForAnnouncementsGetsThem)
{
    const struct {
        QStringList events;
        bool covered;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("object:state-changed:showing"), QStringLiteral("window:activate")}, false},
        {{QStringLiteral("object:announcement")}, true},
        {{QStringLiteral("Object:Announcement")}, true},
        {{QStringLiteral("object:")}, true},
        {{QStringLiteral("object:property-change:accessible-name"), QStringLiteral("object")}, true},
        {{QStringLiteral("object:announcement-extra")}, false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(AccessibilityAnnouncer::coversAnnouncements(row.events), row.covered)
            << qPrintable(row.events.join(','));
    EXPECT_EQ(AccessibilityAnnouncer::politeness(Announcer::low), 1);
    EXPECT_EQ(AccessibilityAnnouncer::politeness(Announcer::medium), 1) << "the feedback panel's: polite";
    EXPECT_EQ(AccessibilityAnnouncer::politeness(Announcer::high), 2);
}

// Hiding a window waits until what it covered has been repainted: a shaped
// window (the feedback panel without a compositor) covered only its shape, and
// waiting for its corners would hold every capture up until the bound.
TEST(X11RepaintWatchTest, AShapedWindowCoveredOnlyItsShape)
{
    QWindow window;
    window.setFlag(Qt::FramelessWindowHint);
    window.setGeometry(508, 28, 424, 206);
    EXPECT_EQ(X11RepaintWatch::coveredArea(window), QRegion(508, 28, 424, 206));

    const QRegion rounded = QRegion(0, 0, 424, 206, QRegion::Ellipse);
    window.setMask(rounded);
    const QRegion covered = X11RepaintWatch::coveredArea(window);
    EXPECT_EQ(covered, rounded.translated(508, 28));
    EXPECT_FALSE(covered.contains(QPoint(508, 28))) << "a corner outside the shape";
}
