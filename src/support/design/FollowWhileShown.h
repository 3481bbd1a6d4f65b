#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Has a view follow a state only while it is on screen: a change while it is
// hidden is applied once, when it next shows. A hidden window whose controls
// followed every capture's busy and idle phases sent a screen reader dozens
// of events a capture (each control's enabled state), enough to flood its
// queue so that it dropped the capture's spoken outcome.
class FollowWhileShown : public QObject {
public:
    // `follow` brings the view up to date; it is owned by `view`.
    FollowWhileShown(QWidget &view, std::function<void()> follow);

    // The state followed has changed.
    void changed();
    // Whether a change waits for the view to show.
    bool pending() const { return pending_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &view_;
    std::function<void()> follow_;
    bool pending_ = false;
};
