/*
 * Builds the grabber on the repaint watch and lends out pointers to its members, which it keeps
 * owning.
 */
#include "platform/DesktopServices.h"

DesktopServices::DesktopServices() : grabber_(repaintWatch_)
{
}

SelectionPlatform DesktopServices::selectionPlatform()
{
    return {&screens_, &grabber_, &permission_, &accessibility_, &appearance_, &announcer_, &ownWindows_, &pointer_};
}
