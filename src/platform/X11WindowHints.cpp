/*
 * Puts a window on every virtual desktop through EWMH. The desktop and state properties are
 * written on the window itself, and the same changes are also sent as requests to the window
 * manager, so the hints hold before and after mapping. Both public calls share one routine, which
 * only decides whether the taskbar and pager skip states are added.
 */
#include "platform/X11WindowHints.h"

#include "platform/X11Connection.h"

#include <QWindow>

#include <xcb/xcb.h>

namespace {

// The _NET_WM_DESKTOP value that means every desktop.
constexpr quint32 allDesktops = 0xffffffff;
// The _NET_WM_STATE action that adds states (0 removes, 2 toggles).
constexpr quint32 stateAdd = 1;

void sendToRoot(xcb_window_t window, xcb_atom_t type, quint32 first, quint32 second = 0, quint32 third = 0)
{
    // The fourth value: a normal application's request.
    X11Connection::sendToWindowManager(window, type, {first, second, third, 1, 0});
}

} // namespace

namespace {

void onEveryDesktop(QWindow *window, bool listed)
{
    xcb_connection_t *connection = X11Connection::connection();
    if (!connection || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = X11Connection::atom("_NET_WM_DESKTOP");
    const xcb_atom_t state = X11Connection::atom("_NET_WM_STATE");
    const xcb_atom_t sticky = X11Connection::atom("_NET_WM_STATE_STICKY");
    const xcb_atom_t skipTaskbar = X11Connection::atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = X11Connection::atom("_NET_WM_STATE_SKIP_PAGER");

    // Read by the window manager when the window is mapped...
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const xcb_atom_t states[] = {sticky, skipTaskbar, skipPager};
    // A listed window appends only sticky (a count of 1); otherwise all three states are appended.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, listed ? 1 : 3, states);
    // ...and asked for again, which a window manager honours once it is mapped.
    sendToRoot(id, desktop, allDesktops, 1);
    if (listed) {
        sendToRoot(id, state, stateAdd, sticky);
    } else {
        // One _NET_WM_STATE message carries at most two states, so skip-pager goes out in a second
        // message.
        sendToRoot(id, state, stateAdd, sticky, skipTaskbar);
        sendToRoot(id, state, stateAdd, skipPager);
    }
    xcb_flush(connection);
}

} // namespace

void X11WindowHints::floatOnEveryDesktop(QWindow *window)
{
    onEveryDesktop(window, false);
}

void X11WindowHints::showOnEveryDesktop(QWindow *window)
{
    onEveryDesktop(window, true);
}
