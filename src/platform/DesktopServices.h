#pragma once

#include "platform/AccessibilityAnnouncer.h"
#include "platform/DesktopAccessibilityPreferences.h"
#include "platform/DesktopAppearance.h"
#include "platform/DesktopOwnWindows.h"
#include "platform/DesktopScreens.h"
#include "platform/SelectionPlatform.h"
#include "platform/X11DevicePointer.h"
#include "platform/X11RepaintWatch.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11ScreenRecordingPermission.h"

// The desktop's services that the selection, its overlays and the windows
// read: the screens, the grabber with the watch it waits on, the permission,
// the accessibility settings, the appearance, the announcer, the process's own
// windows and the pointer's device position. The program builds one (in its
// composition); a test or a benchmark builds one only when it asks for the
// real desktop. Members are declared in the order they are built, each after
// what it uses.
//
// Build it after the QApplication and keep it until every user of its parts is gone.
class DesktopServices {
public:
    DesktopServices();
    DesktopServices(const DesktopServices &) = delete;
    DesktopServices &operator=(const DesktopServices &) = delete;

    // Every part, for the selection and the model.
    SelectionPlatform selectionPlatform();

    X11RepaintWatch &repaintWatch() { return repaintWatch_; }
    DesktopAccessibilityPreferences &accessibility() { return accessibility_; }
    DesktopAppearance &appearance() { return appearance_; }
    AccessibilityAnnouncer &announcer() { return announcer_; }

private:
    DesktopScreens screens_;
    X11RepaintWatch repaintWatch_;
    X11ScreenGrabber grabber_;
    X11ScreenRecordingPermission permission_;
    DesktopAccessibilityPreferences accessibility_;
    DesktopAppearance appearance_;
    AccessibilityAnnouncer announcer_;
    DesktopOwnWindows ownWindows_;
    X11DevicePointer pointer_;
};
