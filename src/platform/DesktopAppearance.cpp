/*
 * Decides whether the desktop is dark by checking, in order, the environment override, the
 * portal's color-scheme, GNOME's own key and then the palette. The shared portal's changed signal
 * is forwarded so that callers ask again.
 */
#include "platform/DesktopAppearance.h"

#include "platform/DesktopSettingsPortal.h"

#include <QGuiApplication>
#include <QPalette>

DesktopAppearance::DesktopAppearance()
{
    connect(&DesktopSettingsPortal::shared(), &DesktopSettingsPortal::changed, this, &Appearance::changed);
}

bool DesktopAppearance::isDark() const
{
    const QByteArray forced = qgetenv("RAVELOND_APPEARANCE").trimmed().toLower();
    if (forced == "dark" || forced == "light")
        return forced == "dark";
    const DesktopSettingsPortal &portal = DesktopSettingsPortal::shared();
    // 1 means "prefer dark", 2 "prefer light", 0 no preference.
    const QVariant scheme = portal.value(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    // A portal value of 0 means no preference, so it falls through to GNOME's key rather than
    // meaning light.
    if (scheme.isValid() && scheme.toUInt() != 0)
        return scheme.toUInt() == 1;
    const QVariant gnome = portal.value(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"));
    if (gnome.isValid())
        return gnome.toString() == QLatin1String("prefer-dark");
    // Lightness runs from 0 to 255, and a window colour below 128 counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}
