/*
 * Counts changes of the CLIPBOARD owner on a second X connection of its own, using XFixes
 * selection reports, and separately records the latest such report arriving on Qt's connection.
 * create() opens that connection, checks XFixes on both, and subscribes to owner changes on the
 * default screen's root window. Reports on the own connection are drained by a socket notifier and
 * by changesSoFar(), which also asks the server for the current owner; Qt's reports reach
 * nativeEventFilter(). qtHasSeenLatest() compares the two records to tell whether Qt has already
 * processed the newest change.
 */
#include "platform/X11ClipboardOwnership.h"

#include "platform/X11Connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    // A failed request yields XCB_ATOM_NONE; freeing a null reply does nothing.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The event code of an XFixes selection report on `connection`; 0 without XFixes.
std::uint8_t selectionNotifyEvent(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return 0;
    // XFixes numbers its events from the extension's first event code, so the report's code is
    // that base plus SelectionNotify's offset.
    return std::uint8_t(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY);
}

} // namespace

std::unique_ptr<X11ClipboardOwnership> X11ClipboardOwnership::create(QObject *context)
{
    xcb_connection_t *qt = X11Connection::connection();
    // There is nothing to watch without Qt's X connection, and the native event filter needs an
    // application object.
    if (!qt || !QCoreApplication::instance())
        return nullptr;
    int screenNumber = 0;
    // Reports on this separate connection are read here and never pass through Qt's event queue;
    // screenNumber receives the display's default screen.
    xcb_connection_t *own = xcb_connect(nullptr, &screenNumber);
    const std::uint8_t ownEvent = own && !xcb_connection_has_error(own) ? selectionNotifyEvent(own) : 0;
    const std::uint8_t qtEvent = selectionNotifyEvent(qt);
    // Without XFixes on either connection there is no tracking: the caller gets null, and
    // GeneralPasteboard then reads the clipboard without these checks.
    if (!ownEvent || !qtEvent) {
        if (own)
            xcb_disconnect(own);
        return nullptr;
    }
    // XFixes answers nothing before its version is asked.
    std::free(xcb_xfixes_query_version_reply(own, xcb_xfixes_query_version(own, 5, 0), nullptr));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(own));
    // Walks to the default screen; the rem check leaves the iterator on the last screen when the
    // number is out of range.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_atom_t clipboard = internAtom(own, "CLIPBOARD");
    // The three masks cover a new owner and an owner lost because its window was destroyed or its
    // client closed.
    xcb_xfixes_select_selection_input(own, screens.data->root, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    return std::unique_ptr<X11ClipboardOwnership>(
        new X11ClipboardOwnership(own, clipboard, ownEvent, qtEvent, context));
}

X11ClipboardOwnership::X11ClipboardOwnership(xcb_connection_t *own, std::uint32_t clipboard, std::uint8_t ownEvent,
                                             std::uint8_t qtEvent, QObject *context)
    : own_(own), clipboard_(clipboard), ownNotifyEvent_(ownEvent), qtNotifyEvent_(qtEvent)
{
    // Installed so that nativeEventFilter() sees the reports on Qt's connection.
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Reports are taken as they come, so none piles up between reads.
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(own_), QSocketNotifier::Read, context);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(own_)) {
            count(event);
            std::free(event);
        }
    });
    // The first call records the current owner and drains anything already queued, so
    // qtHasSeenLatest() has an owner to compare with before any report arrives.
    changesSoFar();
}

X11ClipboardOwnership::~X11ClipboardOwnership()
{
    // The application object may already be gone when this is destroyed at exit.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    delete notifier_;
    xcb_disconnect(own_);
}

std::uint64_t X11ClipboardOwnership::changesSoFar()
{
    // Every report the server sent before its answer comes before the answer.
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(own_, xcb_get_selection_owner(own_, clipboard_), nullptr);
    // A failed reply records no owner.
    currentOwner_ = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    // Draining only the events already queued counts all reports read in with the answer, so the
    // returned count matches the owner just recorded.
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(own_)) {
        count(event);
        std::free(event);
    }
    return changes_;
}

bool X11ClipboardOwnership::qtHasSeenLatest() const
{
    // Once a change was counted here, Qt is up to date only if its last report equals it in every
    // field; a new owner seen here but not yet by Qt leaves qtLatest_ at the older change, giving
    // false.
    if (latest_)
        return qtLatest_ == latest_;
    // No change since we started listening: Qt's last one, if any, must be of the owner there is.
    return !qtLatest_ || qtLatest_->owner == currentOwner_;
}

void X11ClipboardOwnership::count(const void *message)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit of response_type marks an event sent by another client; masking it lets those
    // match as well.
    if ((event->response_type & 0x7f) != ownNotifyEvent_)
        return;
    const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
    // Reports for any other selection are not counted.
    if (notify->selection != clipboard_)
        return;
    ++changes_;
    latest_ = Change{notify->owner, notify->selection_timestamp, notify->timestamp, notify->subtype};
}

bool X11ClipboardOwnership::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != qtNotifyEvent_)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    // Qt's own atom for the clipboard is the server's, the same on every connection.
    if (notify->selection == clipboard_)
        qtLatest_ = Change{notify->owner, notify->selection_timestamp, notify->timestamp, notify->subtype};
    // Qt handles the report itself right after: it forgets the old owner's types.
    return false;
}
