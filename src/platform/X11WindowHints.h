#pragma once

class QWindow;

// Window-manager hints Qt has no API for.
class X11WindowHints {
public:
    X11WindowHints() = delete;

    // On every virtual desktop, and kept out of the taskbar and the pager.
    // Call once the native window exists; works before and after mapping.
    static void floatOnEveryDesktop(QWindow *window);
    // On every virtual desktop, but listed like any window: in the taskbar
    // and among the windows the window manager's Alt+Tab offers.
    static void showOnEveryDesktop(QWindow *window);
};
