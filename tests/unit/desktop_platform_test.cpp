#include "platform/AccessibilityAnnouncer.h"
#include "platform/CanberraSoundPlayer.h"
#include "platform/DesktopAccessibilityPreferences.h"
#include "platform/DesktopAppearance.h"
#include "platform/PendingAnnouncements.h"
#include "platform/X11RepaintWatch.h"
#include "platform/X11ScreenRecordingPermission.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryFile>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Sets an environment variable (or, given none, removes it) for the life of one test.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const char *value) : name_(name), saved_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

private:
    const char *name_;
    QByteArray saved_;
};

// What this process writes to its standard error while one lives.
class CapturedStandardError {
public:
    CapturedStandardError() : saved_(::dup(STDERR_FILENO))
    {
        file_.open();
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }

    QByteArray text()
    {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_;
};

} // namespace

TEST(DesktopAccessibilityPreferencesTest, EnvironmentOverridesEachSetting)
{
    DesktopAccessibilityPreferences preferences;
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
        EXPECT_TRUE(DesktopAppearance().isDark());
    }
    const ScopedVariable light("RAVELOND_APPEARANCE", "Light");
    EXPECT_FALSE(DesktopAppearance().isDark());
}

TEST(X11ScreenRecordingPermissionTest, OnlyARealXServerWithoutWaylandGrants)
{
    // The unit tests run on the offscreen platform, which can show no other
    // application's pixels.
    X11ScreenRecordingPermission permission;
    EXPECT_FALSE(permission.hasPermission());
    permission.requestPermission();
    EXPECT_FALSE(permission.hasPermission());
}

// The smoke test runs offscreen, but reports the session it was started in.
TEST(X11ScreenRecordingPermissionTest, WithoutAnXServerTheSessionGrantsNothing)
{
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable session("XDG_SESSION_TYPE", "x11");
    for (const char *display : {static_cast<const char *>(nullptr), "", ":65000"}) {
        const ScopedVariable variable("DISPLAY", display);
        EXPECT_FALSE(X11ScreenRecordingPermission::grantedInSession()) << (display ? display : "unset");
    }
}

TEST(AccessibilityAnnouncerTest, WithoutAssistiveTechnologyNothingIsShown)
{
    AccessibilityAnnouncer announcer;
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
    AccessibilityAnnouncer announcer;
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

TEST(CanberraSoundPlayerTest, AMissingSoundDeviceIsSilent)
{
    // No card has that name: unless a sound server takes the sound, ALSA has no device to open.
    const ScopedVariable card("ALSA_CARD", "RavelondNoSuchCard");
    const std::unique_ptr<CanberraSoundPlayer> sound = CanberraSoundPlayer::copySound();
    ASSERT_NE(sound, nullptr) << "the freedesktop sound theme is installed";
    CapturedStandardError error;
    sound->play(0.5);
    sound->play(0.5);
    EXPECT_EQ(error.text().toStdString(), "");
}
