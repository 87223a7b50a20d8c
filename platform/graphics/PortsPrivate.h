// The record behind a QuickDraw port, shared by the port code and the window
// code of the platform layer (includes cairo).
#pragma once

#include "platform/graphics/QuickDraw.h"

#include <cairo.h>

typedef struct OpaqueWindowPtr* WindowRef;

struct OpaqueGrafPtr {
    Rect bounds = {0, 0, 0, 0};
    cairo_surface_t* surface = nullptr; // ARGB32 image surface, referenced
    // Where the port's (0, 0) lies in its surface: a window's content port
    // shares the surface of its structure port, inset by the frame.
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

// A port for a window; the window code keeps its surface and bounds up to
// date when the window changes size.
CGrafPtr PXCreateWindowPort(WindowRef window, int width, int height);
// Replaces the port's surface with one of the new size, keeping the pixels
// that still fit (top-left anchored).
void PXResizePort(CGrafPtr port, int width, int height);
// Makes port a view of width x height pixels of from's surface, with its
// (0, 0) at (originH, originV) of that surface.
void PXShareWindowPortSurface(CGrafPtr port, CGrafPtr from, int originH, int originV, int width,
                              int height);
// A cairo context on the port's surface in the port's QuickDraw coordinates,
// clipped to the port; the caller destroys it.
cairo_t* PXCreatePortCairo(CGrafPtr port);

// Provided by the window code: the global top-left of the window's surface
// (its structure), and the notice that part of the surface changed (surface
// coordinates).
Point PXWindowSurfaceOrigin(WindowRef window);
void PXWindowPortChanged(WindowRef window, const cairo_region_t* area);
// Puts the window's pixels changed since the last put to the X server now.
void PXWindowPutChangedPixels(WindowRef window);
