#include "support/design/SegmentButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

SegmentButton::SegmentButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setCheckable(true);
    // Qt's accessibility reads a checkable button as a radio button only when
    // it is auto-exclusive; a check box otherwise, even in an exclusive group.
    setAutoExclusive(true);
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (isChecked()) {
        // A pressed-in shade of the button colour hardly differs from the
        // others in the dark appearance: the accent does.
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        option.palette.setColor(QPalette::Button, palette().color(group, QPalette::Highlight));
        option.palette.setColor(QPalette::ButtonText, palette().color(group, QPalette::HighlightedText));
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}
