/*
 * Tracks whether followed windows are fully hidden by other windows. follow() adds
 * visibility-change events to the window's own event mask, and the native filter turns each
 * VisibilityNotify into a covered flag kept per native window id, emitting coveredChanged only
 * when that flag flips. Each entry stores the QWindow as well as the id, so a different QWindow
 * that gets the same id does not read another window's state. The application uses one shared
 * instance.
 */
#include "platform/X11WindowObscurity.h"

#include "platform/X11Connection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

X11WindowObscurity &X11WindowObscurity::shared()
{
    static X11WindowObscurity obscurity;
    return obscurity;
}

X11WindowObscurity::X11WindowObscurity()
{
    if (X11Connection::connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

void X11WindowObscurity::follow(QWindow &window)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection)
        return;
    const auto id = quint32(window.winId());
    if (followed_.contains(id) && followed_.value(id).window == &window)
        return;
    // Qt's own events for the window stay selected: the report is added to them.
    auto *attributes = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    X11Connection::flush();
    followed_.insert(id, Followed{&window, false});
    // Dropping the entry with the QWindow means a later window that reuses the id starts out not
    // covered.
    connect(&window, &QObject::destroyed, this, [this, id] { followed_.remove(id); });
}

bool X11WindowObscurity::isCovered(const QWindow &window) const
{
    const auto found = followed_.constFind(quint32(window.winId()));
    return found != followed_.constEnd() && found->window == &window && found->covered;
}

bool X11WindowObscurity::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    const auto found = followed_.find(notify->window);
    if (found == followed_.end() || !found->window)
        return false;
    // Only fully obscured counts as covered; partially obscured and unobscured both read as not
    // covered.
    const bool covered = notify->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != found->covered) {
        found->covered = covered;
        Q_EMIT coveredChanged(found->window, covered);
    }
    // Returning false leaves the event for Qt to handle as usual.
    return false;
}
