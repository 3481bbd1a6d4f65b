#include "platform/StatusNotifierTray.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSystemTrayIcon>

bool StatusNotifierTray::exports(const QSystemTrayIcon &icon)
{
    if (!icon.isVisible())
        return false;
    // Qt's D-Bus tray serves each icon on a session-bus connection of its own,
    // named after the item it registers; the first icon of the process is 1.
    // Looking the connection up asks nothing of the bus.
    const QString item = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    return QDBusConnection(item).isConnected();
}
