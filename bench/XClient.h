#pragma once

// What the benchmarks that drive the real program from outside do on the X
// server, through Qt's own connection: find a process's icon in trayer's
// panel, and press keys and click as a person would (XTEST).

#include <QGuiApplication>
#include <QPoint>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace XClient {

inline xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

inline xcb_atom_t atom(const char *name)
{
    auto *reply =
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

inline QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    auto *reply =
        xcb_get_property_reply(connection(), xcb_get_property(connection(), 0, window, name, type, 0, 256), nullptr);
    QByteArray value;
    if (reply)
        value =
            QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// Depth-first over the window tree from `from`: the first window `match` holds for, or none.
inline xcb_window_t findWindow(xcb_window_t from, const std::function<bool(xcb_window_t)> &match)
{
    if (match(from))
        return from;
    auto *tree = xcb_query_tree_reply(connection(), xcb_query_tree(connection(), from), nullptr);
    xcb_window_t found = XCB_NONE;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = findWindow(xcb_query_tree_children(tree)[i], match);
    std::free(tree);
    return found;
}

// The window of the process embedded below trayer's panel, or none.
inline xcb_window_t dockedIcon(qint64 pid)
{
    static const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    const xcb_window_t panel = findWindow(
        root(), [](xcb_window_t window) { return property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == "panel"; });
    if (!panel)
        return XCB_NONE;
    return findWindow(panel, [pid, panel](xcb_window_t child) {
        const QByteArray value = property(child, pidAtom, XCB_ATOM_CARDINAL);
        return child != panel && value.size() == 4 &&
               *reinterpret_cast<const quint32 *>(value.constData()) == quint32(pid);
    });
}

// The middle of a window, in the root's coordinates.
inline QPoint centreOf(xcb_window_t window)
{
    auto *geometry = xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr);
    auto *place = xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), window, root(), 0, 0), nullptr);
    const QPoint centre =
        geometry && place ? QPoint(place->dst_x + geometry->width / 2, place->dst_y + geometry->height / 2) : QPoint();
    std::free(geometry);
    std::free(place);
    return centre;
}

inline xcb_keycode_t keycode(xcb_keysym_t keysym)
{
    static xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection());
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

inline void fake(uint8_t type, xcb_keysym_t keysym)
{
    xcb_test_fake_input(connection(), type, keycode(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

constexpr xcb_keysym_t control = 0xffe3;
constexpr xcb_keysym_t alt = 0xffe9;
constexpr xcb_keysym_t escape = 0xff1b;

// `modifiers` and `key` down, `afterPress` run once the key's press has left
// for the server; then all up.
inline void chord(std::initializer_list<xcb_keysym_t> modifiers, xcb_keysym_t key,
                  const std::function<void()> &afterPress = {})
{
    for (const xcb_keysym_t modifier : modifiers)
        fake(XCB_KEY_PRESS, modifier);
    xcb_flush(connection());
    fake(XCB_KEY_PRESS, key);
    xcb_flush(connection());
    if (afterPress)
        afterPress();
    fake(XCB_KEY_RELEASE, key);
    for (const xcb_keysym_t modifier : modifiers)
        fake(XCB_KEY_RELEASE, modifier);
    xcb_flush(connection());
}

inline void tap(xcb_keysym_t key)
{
    fake(XCB_KEY_PRESS, key);
    fake(XCB_KEY_RELEASE, key);
    xcb_flush(connection());
}

// The pointer to `at`, then the left button pressed; `afterPress` runs once
// the press has left for the server; then the button released.
inline void click(QPoint at, const std::function<void()> &afterPress = {})
{
    xcb_test_fake_input(connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(at.x()), int16_t(at.y()),
                        0);
    xcb_test_fake_input(connection(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection());
    if (afterPress)
        afterPress();
    xcb_test_fake_input(connection(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection());
}

} // namespace XClient
