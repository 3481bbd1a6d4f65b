#pragma once

class QSystemTrayIcon;

// Whether Qt put a tray icon on the desktop as a StatusNotifierItem over
// D-Bus (when a StatusNotifierWatcher with a host was on the session bus)
// rather than as an XEmbed window. Only the former exports a context menu:
// the host shows it, reachable by keyboard and read by screen readers.
class StatusNotifierTray {
public:
    StatusNotifierTray() = delete;

    // Call once the icon has been shown.
    static bool exports(const QSystemTrayIcon &icon);
};
