#pragma once

#include "platform/ScreenGrabber.h"

// Grabs a display from the X server. Windows the application has just hidden
// may still be on screen, so every grab first waits until their areas have
// been repainted (X11RepaintWatch), then for a round trip on the
// application's own connection (off the GUI thread), after which the server
// has processed every earlier request.
class X11RepaintWatch;

class X11ScreenGrabber : public ScreenGrabber {
public:
    // The watch is not owned and must outlive the grabber.
    explicit X11ScreenGrabber(X11RepaintWatch &repaints) : repaints_(repaints) {}
    QCoro::Task<QImage> grab(QScreen *screen) override;

private:
    X11RepaintWatch &repaints_;
};
