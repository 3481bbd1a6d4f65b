/*
 * Keeps a flat cache of the portal's settings, one entry per group and key. The constructor queues
 * subscribe() for the event loop; subscribe() connects SettingChanged first and then sends an
 * asynchronous ReadAll for four namespaces, whose reply fills the cache and emits changed(). Each
 * later SettingChanged overwrites one entry through store() and emits changed() as well. Without a
 * session bus nothing is subscribed or read, so value() returns an invalid QVariant for every
 * pair.
 */
#include "platform/DesktopSettingsPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

using SettingsTree = QMap<QString, QVariantMap>;

// One hash key per pair: group "a" and key "b" give "a\nb".
QString joined(const QString &group, const QString &key)
{
    return group + QLatin1Char('\n') + key;
}

// D-Bus variants may arrive nested (a variant holding a variant).
QVariant unwrapped(QVariant value)
{
    // Each turn peels one layer, and the loop stops at the first value whose own type is not
    // QDBusVariant, so a variant nested twice is unwrapped twice.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

// Declared so the map of groups to key-value maps can be registered with D-Bus and read out of
// ReadAll's reply.
Q_DECLARE_METATYPE(SettingsTree)

DesktopSettingsPortal &DesktopSettingsPortal::shared()
{
    // Lives for the whole process, like the desktop it reflects.
    static DesktopSettingsPortal *portal = new DesktopSettingsPortal();
    return *portal;
}

DesktopSettingsPortal::DesktopSettingsPortal()
{
    qDBusRegisterMetaType<SettingsTree>();
    // Connecting to the session bus waits for its handshake: on the event
    // loop's first turn, not while the program launches (the portal's values
    // come in a reply later anyway).
    QMetaObject::invokeMethod(this, &DesktopSettingsPortal::subscribe, Qt::QueuedConnection);
}

void DesktopSettingsPortal::subscribe()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Connected before ReadAll is sent, so no change published after the read is lost between the
    // two.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    readAll();
}

void DesktopSettingsPortal::readAll()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ReadAll"));
    call << QStringList{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("org.kde.kdeglobals.KDE")};
    // The watcher is parented to this object and schedules its own deletion when its reply
    // arrives.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<SettingsTree> reply = *finished;
        // On an error (no portal, for example) the cache stays empty and changed() is not emitted.
        if (reply.isError())
            return;
        const SettingsTree tree = reply.value();
        for (auto group = tree.cbegin(); group != tree.cend(); ++group) {
            // Each entry overwrites any value already cached for its pair; pairs absent from the
            // reply keep what they had.
            for (auto entry = group->cbegin(); entry != group->cend(); ++entry)
                values_.insert(joined(group.key(), entry.key()), unwrapped(entry.value()));
        }
        Q_EMIT changed();
    });
}

QVariant DesktopSettingsPortal::value(const QString &group, const QString &key) const
{
    // A pair never published gives a default-constructed, invalid QVariant.
    return values_.value(joined(group, key));
}

void DesktopSettingsPortal::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    store(group, key, unwrapped(value.variant()));
}

void DesktopSettingsPortal::store(const QString &group, const QString &key, const QVariant &value)
{
    // changed() is emitted even when the new value equals the stored one.
    values_.insert(joined(group, key), value);
    Q_EMIT changed();
}
