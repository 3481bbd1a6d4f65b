/*
 * A section title painted in the section-header font and secondary ink, exposed to screen readers
 * as static text named by its title. Its height is the font's line height plus a top padding,
 * which heightWith lets layouts compute without an instance. Changing the title or the padding
 * updates the geometry and repaints.
 */
#include "support/design/SectionHeader.h"

#include "support/design/DesignAccessibility.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

SectionHeader::SectionHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    DesignAccessibility::markAsText(*this);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTitle(title);
}

QFont SectionHeader::font()
{
    return DesignTokens::font(DesignTokens::FontRole::sectionHeader);
}

void SectionHeader::setTitle(const QString &title)
{
    title_ = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void SectionHeader::setTopPadding(int padding)
{
    topPadding_ = padding;
    updateGeometry();
    update();
}

int SectionHeader::heightWith(int topPadding)
{
    // The fractional line height is rounded up; for example, 17.3 becomes 18, and a padding of 12
    // gives 30.
    return int(std::ceil(QFontMetricsF(font()).height())) + topPadding;
}

QSize SectionHeader::sizeHint() const
{
    return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title_))), heightWith(topPadding_));
}

void SectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(DesignEnvironment::of(this).ink(SystemColours::Ink::secondary));
    // The title is centred vertically in the area below the top padding.
    painter.drawText(QRectF(0, topPadding_, width(), height() - topPadding_), Qt::AlignLeft | Qt::AlignVCenter, title_);
}
