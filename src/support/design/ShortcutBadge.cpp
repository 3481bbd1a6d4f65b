/*
 * Draws a key cap for a shortcut label and sizes it from the label's text. sizeFor measures the
 * label in the key-cap font and adds padding, sizeHint rounds that size up, and paintEvent centres
 * a frame of the same size in the widget and hands it to the static paint, which other code can
 * call with its own painter and frame. setLabel keeps the spoken accessible name, the geometry and
 * the drawing in step with the label.
 */
#include "support/design/ShortcutBadge.h"

#include "support/design/DesignAccessibility.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignTokens.h"
#include "support/design/SpokenKeys.h"
#include "support/design/Surface.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Added on each side of the text: a label 30 px wide gives a cap 46 px wide.
constexpr double horizontalPadding = 8;
constexpr double verticalPadding = 4;
constexpr double radius = DesignTokens::keyCapRadius;

} // namespace

ShortcutBadge::ShortcutBadge(const QString &label, QWidget *parent) : QWidget(parent), label_(label)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A key cap is read like any other text: its keys, in words.
    DesignAccessibility::markAsText(*this);
    setAccessibleName(SpokenKeys::of(label_));
}

void ShortcutBadge::setLabel(const QString &label)
{
    label_ = label;
    setAccessibleName(SpokenKeys::of(label_));
    updateGeometry();
    update();
}

QFont ShortcutBadge::font()
{
    return DesignTokens::font(DesignTokens::FontRole::keyCap);
}

QSizeF ShortcutBadge::sizeFor(const QString &label)
{
    const QFontMetricsF metrics(font());
    return QSizeF(metrics.horizontalAdvance(label) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding);
}

QSize ShortcutBadge::sizeHint() const
{
    const QSizeF size = sizeFor(label_);
    // Rounded up so the widget is never smaller than the fractional cap: 45.2 by 21.6 gives 46 by
    // 22.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void ShortcutBadge::paint(QPainter &painter, const QRectF &frame, const QString &label, const QColor &primary,
                          const QColor &secondary)
{
    Surface::paintCard(painter, frame, radius, primary, 0.045, 0.12);
    // Saved and restored around the font and pen, so the caller's painter comes back as it was
    // given.
    painter.save();
    painter.setFont(font());
    painter.setPen(secondary);
    painter.drawText(frame, Qt::AlignCenter, label);
    painter.restore();
}

void ShortcutBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF size = sizeFor(label_);
    // Centred, so a widget given more room than its hint still draws the cap at its own measured
    // size.
    const QRectF frame(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const DesignEnvironment &environment = DesignEnvironment::of(this);
    paint(painter, frame, label_, environment.ink(SystemColours::Ink::primary),
          environment.ink(SystemColours::Ink::secondary));
}
