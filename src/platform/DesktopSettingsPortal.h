#pragma once

#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QVariant>

// The desktop's settings as xdg-desktop-portal publishes them (the freedesktop
// appearance namespace plus the GNOME and KDE keys we use). Read once without
// blocking from the event loop's first turn after it is first used, then kept
// current through SettingChanged. Without
// a session bus or a portal every value is absent.
//
// One per process, reached through shared(): the session has one portal and
// one set of settings, and every reader of them (the appearance, the
// accessibility settings, whoever builds them) must see the same values and
// the same change, with one subscription on the bus. Tests replace the readers
// (Appearance, AccessibilityPreferences), never the portal.
class DesktopSettingsPortal : public QObject {
    Q_OBJECT
public:
    static DesktopSettingsPortal &shared();

    // The value of `key` in `group`, or an invalid QVariant when not published.
    QVariant value(const QString &group, const QString &key) const;

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    DesktopSettingsPortal();
    void subscribe();
    void readAll();
    void store(const QString &group, const QString &key, const QVariant &value);

    QHash<QString, QVariant> values_;
};
