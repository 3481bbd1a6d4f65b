/*
 * Resolves which environment a widget reads, and answers each setting by asking the preference,
 * appearance and compositing sources at call time. attach stores a guarded pointer in a property
 * on a root widget. of walks from the widget up its parent chain to the first such pointer still
 * alive, falling back to standard(). standard returns the replacement set by setStandard while it
 * lives, or else a desktop-backed instance built on first use. Changes from either source are
 * forwarded as changed, which repaintOnChange wires to widget updates.
 */
#include "support/design/DesignEnvironment.h"

#include "platform/AccessibilityPreferences.h"
#include "platform/Appearance.h"
#include "platform/DesktopAccessibilityPreferences.h"
#include "platform/DesktopAppearance.h"
#include "platform/DesktopCompositor.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char *const environmentProperty = "ravelondDesignEnvironment";

// A guarded pointer, so a replacement that has been destroyed reads as null and standard() falls
// back to the desktop one.
QPointer<DesignEnvironment> &replacedStandard()
{
    static QPointer<DesignEnvironment> environment;
    return environment;
}

} // namespace

DesignEnvironment::DesignEnvironment(AccessibilityPreferences &accessibility, Appearance &appearance,
                                     Compositing compositing, QObject *parent)
    : QObject(parent), accessibility_(&accessibility), appearance_(&appearance),
      compositing_(compositing ? std::move(compositing) : Compositing(&DesktopCompositor::isRunning))
{
    connect(accessibility_, &AccessibilityPreferences::changed, this, &DesignEnvironment::changed);
    connect(appearance_, &Appearance::changed, this, &DesignEnvironment::changed);
}

bool DesignEnvironment::isDark() const
{
    return appearance_->isDark();
}

bool DesignEnvironment::reduceMotion() const
{
    return accessibility_->reduceMotion();
}

bool DesignEnvironment::increaseContrast() const
{
    return accessibility_->increaseContrast();
}

bool DesignEnvironment::opaqueSurfaces() const
{
    // Opaque when either condition holds: the user asked for reduced transparency, or no
    // compositor is running.
    return accessibility_->reduceTransparency() || !hasCompositor();
}

bool DesignEnvironment::hasCompositor() const
{
    return compositing_();
}

QColor DesignEnvironment::ink(SystemColours::Ink ink) const
{
    return SystemColours::ink(ink, isDark());
}

void DesignEnvironment::attach(QWidget &root)
{
    // Wrapped in QPointer, so if this environment is destroyed while still attached, of() skips
    // the stale entry and keeps climbing.
    root.setProperty(environmentProperty, QVariant::fromValue(QPointer<DesignEnvironment>(this)));
}

void DesignEnvironment::detach(QWidget &root)
{
    root.setProperty(environmentProperty, QVariant());
}

DesignEnvironment &DesignEnvironment::of(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        const QVariant attached = at->property(environmentProperty);
        if (attached.isValid()) {
            // A property whose environment is gone counts as absent, and the walk continues to the
            // parent.
            if (DesignEnvironment *environment = attached.value<QPointer<DesignEnvironment>>())
                return *environment;
        }
    }
    return standard();
}

DesignEnvironment &DesignEnvironment::standard()
{
    if (DesignEnvironment *replaced = replacedStandard())
        return *replaced;
    // For a program that set none (the tests, the gallery): the desktop's
    // settings, read by readers of its own, which live as long as the process.
    static DesignEnvironment *desktop =
        new DesignEnvironment(*new DesktopAccessibilityPreferences(), *new DesktopAppearance());
    return *desktop;
}

void DesignEnvironment::setStandard(DesignEnvironment *environment)
{
    replacedStandard() = environment;
}

void DesignEnvironment::repaintOnChange(QWidget *widget)
{
    // UniqueConnection makes repeated calls a single connection; qOverload selects the
    // argument-less update().
    connect(this, &DesignEnvironment::changed, widget, qOverload<>(&QWidget::update), Qt::UniqueConnection);
}
