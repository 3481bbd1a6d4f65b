/*
 * Decides screen access from the Qt platform and the session type: access is granted only on the
 * xcb platform outside a Wayland session, and asking for it does nothing.
 */
#include "platform/X11ScreenRecordingPermission.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>

bool X11ScreenRecordingPermission::hasPermission() const
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !waylandSession();
}

bool X11ScreenRecordingPermission::grantedInSession()
{
    return !waylandSession() && X11Connection::displayReachable();
}

bool X11ScreenRecordingPermission::waylandSession()
{
    // Either sign is enough: WAYLAND_DISPLAY set to anything, or XDG_SESSION_TYPE naming wayland.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

void X11ScreenRecordingPermission::requestPermission()
{
    // X11 has no per-application screen access to ask for.
}
