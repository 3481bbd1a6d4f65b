#pragma once

#include <QWidget>

// The small floating window that hosts the feedback card: frameless, above
// other windows, on every desktop, and shown without taking the focus from the
// application in front. A click on one of its controls, or Alt+Tab, gives it
// the focus; Tab then walks its buttons and Escape dismisses it.
class FeedbackPanel final : public QWidget {
    Q_OBJECT
public:
    static const QString title;

    explicit FeedbackPanel(QWidget *content);

    // The hosted view goes first, so nothing of it outlives its model's observation.
    void removeContent();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *content_;
    bool hinted_ = false;
};
