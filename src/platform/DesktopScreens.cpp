/*
 * Answers each query straight from Qt: the screens and the primary screen from QGuiApplication,
 * and the pointer position from QCursor.
 */
#include "platform/DesktopScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QList<QScreen *> DesktopScreens::screens() const
{
    return QGuiApplication::screens();
}

QScreen *DesktopScreens::primaryScreen() const
{
    return QGuiApplication::primaryScreen();
}

QPointF DesktopScreens::pointerLocation() const
{
    return QCursor::pos();
}
