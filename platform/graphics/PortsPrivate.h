// The record behind a QuickDraw port, shared by the port code and the window
// code of the platform layer (includes cairo).
#pragma once

#include "platform/graphics/QuickDraw.h"

#include <cairo.h>

typedef struct OpaqueWindowPtr* WindowRef;

struct OpaqueGrafPtr {
    Rect bounds = {0, 0, 0, 0};
    // ARGB32 image surface, referenced; null for a window's port, whose
    // pixels the window keeps (PXWindowImage).
    cairo_surface_t* surface = nullptr;
    // Where the port's (0, 0) lies in its surface: a window's content port
    // is a part of the window's pixels, inset by the frame.
    int originH = 0, originV = 0;
    unsigned char* ownedPixels = nullptr;
    WindowRef window = nullptr; // null for a pixel port
    cairo_region_t* dirty = nullptr;
    SInt16 txFont = 0, txSize = 0; // text font number and size (0: the system's)
    UInt8 txFace = 0;              // text style bits
};

struct OpaqueRgnHandle {
    cairo_region_t* region;
};

// A port on a window's pixels; the window code keeps its place in them up to
// date (PXSetWindowPortArea).
CGrafPtr PXCreateWindowPort(WindowRef window, int width, int height);
// Makes port a view of width x height of its window's pixels, with its
// (0, 0) at (originH, originV) of them.
void PXSetWindowPortArea(CGrafPtr port, int originH, int originV, int width, int height);
// The image the port draws into (a window's is made when drawing starts); null
// for no port.
cairo_surface_t* PXPortSurface(CGrafPtr port);
// A cairo context on the port's surface in the port's QuickDraw coordinates,
// clipped to the port; the caller destroys it.
cairo_t* PXCreatePortCairo(CGrafPtr port);

// Provided by the window code: the global top-left of the window's surface
// (its structure), the image the program draws the window's pixels into
// (made, or fetched back from the server, when none is held), and the notice
// that part of it changed (surface coordinates).
Point PXWindowSurfaceOrigin(WindowRef window);
cairo_surface_t* PXWindowImage(WindowRef window);
void PXWindowPortChanged(WindowRef window, const cairo_region_t* area);
// Puts the window's pixels changed since the last put to the X server now.
void PXWindowPutChangedPixels(WindowRef window);
