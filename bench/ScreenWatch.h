#pragma once

// What a person sees appear, watched from outside the program on a connection
// of its own: a window mapped on the root (a window manager's frame or an
// override-redirect window) and then its first frame, the drawing the X
// server reports through XDamage on the root window. A window counts as
// painted once the rectangles drawn into it since its map cover at least
// `paintedShare` of it: the first frame of a Qt window is one flush of its
// whole backing store, while the window manager's decorations and a tray
// icon's repaint cover far less.

#include <QElapsedTimer>
#include <QRect>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>

class ScreenWatch {
public:
    ScreenWatch() : connection_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
        damageEvent_ = xcb_get_extension_data(connection_, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
        xcb_damage_create(connection_, xcb_generate_id(connection_), root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(connection_);
        clock_.start();
    }
    ~ScreenWatch() { xcb_disconnect(connection_); }
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    // The smallest window followed; smaller ones (tooltips, tray icons) are passed over.
    QSize minimum{120, 80};
    double paintedShare = 0.6;

    // Forgets the window followed so far; times count from now. Call it
    // right after the click or key press that opens a window has been sent.
    void arm()
    {
        read();
        window_ = 0;
        mapped_ = false;
        painted_ = false;
        drawn_ = 0;
        repaintShare_ = paintedShare;
        clock_.restart();
    }

    // Follows the drawing into the window followed so far once more: painted()
    // tells when at least `share` of it has been drawn since now.
    void armRepaint(double share)
    {
        read();
        mapped_ = true;
        painted_ = false;
        drawn_ = 0;
        repaintShare_ = share;
        clock_.restart();
    }

    // Reads what has arrived so far.
    void read()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            handle(event);
            std::free(event);
        }
    }

    bool mapped()
    {
        read();
        return mapped_;
    }
    bool painted()
    {
        read();
        return painted_;
    }
    // Whether the window followed has been unmapped again.
    bool closed()
    {
        read();
        return window_ && !mapped_;
    }
    double mappedMs() const { return mappedMs_; }
    double paintedMs() const { return paintedMs_; }
    QRect frame() const { return frame_; }
    xcb_window_t window() const { return window_; }

private:
    void handle(xcb_generic_event_t *event)
    {
        const int type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !mapped_) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            const QRect frame = geometry(map->window);
            if (frame.width() >= minimum.width() && frame.height() >= minimum.height()) {
                window_ = map->window;
                frame_ = frame;
                mapped_ = true;
                mappedMs_ = clock_.nsecsElapsed() / 1e6;
            }
        } else if (type == XCB_UNMAP_NOTIFY && window_ &&
                   reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window_) {
            mapped_ = false;
        } else if (type == XCB_CONFIGURE_NOTIFY && window_ &&
                   reinterpret_cast<xcb_configure_notify_event_t *>(event)->window == window_) {
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
            frame_ = QRect(configure->x, configure->y, configure->width, configure->height);
        } else if (type == damageEvent_ && mapped_ && !painted_) {
            // Events come in the server's order: drawing reported after the
            // map was drawn after it.
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            const QRect drawn = QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height) & frame_;
            drawn_ += double(drawn.width()) * drawn.height();
            if (drawn_ >= repaintShare_ * double(frame_.width()) * frame_.height()) {
                painted_ = true;
                paintedMs_ = clock_.nsecsElapsed() / 1e6;
            }
        }
    }

    QRect geometry(xcb_window_t window)
    {
        auto *reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const QRect frame = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
        std::free(reply);
        return frame;
    }

    xcb_connection_t *connection_;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    QElapsedTimer clock_;
    xcb_window_t window_ = 0;
    QRect frame_;
    bool mapped_ = false;
    bool painted_ = false;
    double drawn_ = 0;
    double repaintShare_ = 0.6;
    double mappedMs_ = 0;
    double paintedMs_ = 0;
};
