/*
 * Answers the three accessibility display questions by checking an environment override first and
 * then the desktop settings portal. Changes reported by the shared portal are forwarded as this
 * object's changed signal.
 */
#include "platform/DesktopAccessibilityPreferences.h"

#include "platform/DesktopSettingsPortal.h"

#include <optional>

namespace {

std::optional<bool> overridden(const char *variable)
{
    const QByteArray value = qgetenv(variable).trimmed();
    // Only exactly "1" or "0" after trimming counts as an override. Any other value, or an unset
    // variable, falls through to the desktop reading.
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

QVariant desktopValue(const char *group, const char *key)
{
    return DesktopSettingsPortal::shared().value(QLatin1String(group), QLatin1String(key));
}

} // namespace

DesktopAccessibilityPreferences::DesktopAccessibilityPreferences()
{
    connect(&DesktopSettingsPortal::shared(), &DesktopSettingsPortal::changed, this,
            &AccessibilityPreferences::changed);
}

bool DesktopAccessibilityPreferences::reduceMotion() const
{
    if (const auto forced = overridden("RAVELOND_REDUCE_MOTION"))
        return *forced;
    const QVariant animations = desktopValue("org.gnome.desktop.interface", "enable-animations");
    // The isValid guard matters because an absent key reads as false, which would wrongly turn
    // Reduce Motion on.
    if (animations.isValid() && !animations.toBool())
        return true;
    const QVariant factor = desktopValue("org.kde.kdeglobals.KDE", "AnimationDurationFactor");
    return factor.isValid() && factor.toDouble() == 0;
}

bool DesktopAccessibilityPreferences::reduceTransparency() const
{
    return overridden("RAVELOND_REDUCE_TRANSPARENCY").value_or(false);
}

bool DesktopAccessibilityPreferences::increaseContrast() const
{
    if (const auto forced = overridden("RAVELOND_INCREASE_CONTRAST"))
        return *forced;
    const QVariant contrast = desktopValue("org.freedesktop.appearance", "contrast");
    if (contrast.isValid() && contrast.toUInt() == 1)
        return true;
    // An absent high-contrast key reads as false.
    return desktopValue("org.gnome.desktop.a11y.interface", "high-contrast").toBool();
}
