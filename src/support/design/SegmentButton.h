#pragma once

#include <QPushButton>

// One segment of a segmented picker: a checkable button that is one of a
// kind among its siblings, so readers call it a radio button and the arrow
// keys move the choice. The chosen segment is drawn in the accent with the
// highlighted-text colour, which sets it apart in either appearance.
class SegmentButton : public QPushButton {
    Q_OBJECT
public:
    explicit SegmentButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
