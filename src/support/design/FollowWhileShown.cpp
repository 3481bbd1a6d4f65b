/*
 * Defers a follow callback while its view is hidden. changed() runs it at once when the view is
 * visible, or else marks it pending, and the view's event filter runs a pending follow on the next
 * Show.
 */
#include "support/design/FollowWhileShown.h"

#include <QEvent>
#include <QWidget>

FollowWhileShown::FollowWhileShown(QWidget &view, std::function<void()> follow)
    : QObject(&view), view_(view), follow_(std::move(follow))
{
    view_.installEventFilter(this);
}

void FollowWhileShown::changed()
{
    if (!view_.isVisible()) {
        pending_ = true;
        return;
    }
    pending_ = false;
    follow_();
}

bool FollowWhileShown::eventFilter(QObject *watched, QEvent *event)
{
    // Only one follow runs per Show, however many changes arrived while hidden.
    if (watched == &view_ && event->type() == QEvent::Show && pending_) {
        pending_ = false;
        follow_();
    }
    return QObject::eventFilter(watched, event);
}
