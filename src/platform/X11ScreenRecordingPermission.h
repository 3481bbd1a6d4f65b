#pragma once

#include "platform/ScreenRecordingPermission.h"

// An X11 client may read the whole screen, so access is granted on a real X
// server. Under a Wayland session the application runs through XWayland, whose
// grabs of Wayland windows come back black: access then reads as not granted,
// and there is nothing a request could change.
class X11ScreenRecordingPermission : public ScreenRecordingPermission {
public:
    bool hasPermission() const override;
    void requestPermission() override;

    // Whether the session this process runs in lets an X11 client read the
    // screen, whichever Qt platform the process itself uses: an X server
    // answers at $DISPLAY and the session is not Wayland. What the smoke test,
    // which runs offscreen, reports.
    static bool grantedInSession();

private:
    static bool waylandSession();
};
