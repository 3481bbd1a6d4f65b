#pragma once

#include "platform/Announcer.h"
#include "platform/PendingAnnouncements.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QDBusConnection;

// Announcements on the AT-SPI accessibility bus, without moving the focus.
//
// A screen reader that listens for AT-SPI's announcement event (Orca 46 and
// later) gets exactly that: the text, with its politeness, from the source's
// element. One that does not (Orca 43, Debian 12's) is shown a notification
// instead: an element with the notification role, whose name is the text and
// which holds the text as a label too, comes on show among the application's
// children, as a desktop notification does; a new element for each
// announcement, which replaces the one before. Which of the two is asked of the
// registry each time, so a reader never hears the same announcement twice; an
// announcement withdrawn before the registry answers is not made at all.
// Nothing happens when no assistive technology is listening.
class AccessibilityAnnouncer : public Announcer {
public:
    AccessibilityAnnouncer();
    void announce(QObject *source, const QString &text, Priority priority) override;
    void withdraw(QObject *source) override;

    // AT-SPI's politeness for a priority: 1 polite, 2 assertive.
    static int politeness(Priority priority);
    // Whether any of the event names a client registered (AT-SPI's own
    // spelling, "object:announcement", or the bus's, "Object:Announcement")
    // covers the announcement event.
    static bool coversAnnouncements(const QStringList &eventNames);

    ~AccessibilityAnnouncer() override;

    // Shows `text` as a new notification element at once, in place of the
    // one on show: what a reader that does not listen for announcements gets.
    void showNotification(QObject *source, const QString &text);
    // The notification element on show, if any; its accessible name is the text.
    QObject *notification() const { return notification_; }

private:
    void announceOnBus(const QDBusConnection &bus, const QString &path, const QString &text, int politeness);
    void hideNotification();

    QObject elements_;
    QPointer<QObject> notification_;
    QPointer<QObject> notifiedSource_;
    PendingAnnouncements pending_;
};
