// The picture the desktop shows behind its windows, as the desktop's own
// settings name it: GNOME and the desktops built on its settings
// (org.gnome.desktop.background, when the user or the session set a
// picture), else Xfce's (the xfce4-desktop channel of xfconf, read from its
// file: the first workspace it lists).
#pragma once

#include "platform/core/Core.h"

#include <string>

struct PXDesktopPicture {
    std::string path; // the picture file; empty when none is named
    // How it fills the screen: 0 cropped to fill, 1 stretched, 2 centred,
    // 3 tiled.
    UInt8 placement = 0;
    Boolean hasColour = false; // the colour behind a centred picture
    float red = 0, green = 0, blue = 0;
};

// The desktop's picture; false (and path empty) when no desktop names one.
Boolean PXGetDesktopPicture(PXDesktopPicture* picture);

// Calls changed(context) on the event loop whenever the desktop names another
// picture or placement (GNOME's settings' change signal, and a watch of
// Xfce's file where its folder exists; nothing is polled).
// The answer ends the watch with PXStopWatchingDesktopPicture; null when
// there is nothing to watch.
void* PXWatchDesktopPicture(void (*changed)(void* context), void* context);
void PXStopWatchingDesktopPicture(void* watch);
