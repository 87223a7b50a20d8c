// QuickDraw ports and regions as the program still uses them: the current
// port, a port's bounds and dirty region, Core Graphics contexts on a port,
// local/global conversion, and regions (sets of pixels made of rectangles)
// for window shapes, hit areas and clipping.
//
// A port is a drawing surface with QuickDraw coordinates (y down, origin at
// the top left of its bounds): every window has one, and offscreen worlds
// are ports over pixel memory. Ports are owned by what made them.
#pragma once

#include <memory>

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef struct OpaqueRgnHandle* RgnHandle;

// ---- Ports --------------------------------------------------------------

// The current port (null when none was set or it was disposed).
void GetPort(GrafPtr* port);
// Makes port current; null or a disposed port makes no port current.
void SetPort(GrafPtr port);
// True while port exists (not disposed).
Boolean IsValidPort(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
// The top-left of the port in global coordinates (0, 0 for an offscreen
// port).
Point PXGetPortGlobalOrigin(CGrafPtr port);

// A port over 32-bit pixels (see Graphics.h for their layout), width and
// height from bounds. pixels null: the port allocates zeroed pixels. Used by
// offscreen worlds; window ports are made with their windows.
CGrafPtr PXCreatePixelPort(const Rect* bounds, void* pixels, long rowBytes);
void PXDisposePort(CGrafPtr port);
// The pixels of a pixel port, flushed of pending drawing; null for a window.
void* PXGetPortPixels(CGrafPtr port);
long PXGetPortRowBytes(CGrafPtr port);

// A Core Graphics context on the port: origin at the bottom left of the
// port's bounds, y up. Pair with QDEndCGContext; the context is valid only
// in between. Drawing in it lands in the port's pixels (for a window, its
// backing surface, shown at the next expose once marked dirty).
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
// Marks a rectangle (port coordinates) or region as changed, so that the
// window shows it. Nothing happens for offscreen ports.
OSStatus QDAddRectToDirtyRegion(CGrafPtr port, const Rect* bounds);
OSStatus QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle region);
Boolean QDIsPortBufferDirty(CGrafPtr port);
// Copies the port's dirty region (changed and not shown yet) into region;
// empty for an offscreen port.
void PXGetPortDirtyRegion(CGrafPtr port, RgnHandle region);
// Shows the dirty part now (region null: all of it) and empties it.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// Conversions relative to the current port (no port: no change).
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);

// ---- Pictures -----------------------------------------------------------

// A QuickDraw picture: a handle holding version 2 PICT data.
typedef Handle PicHandle;

// The widest picture a pixel map row can hold.
constexpr int kPXMaxPictureWidth = 4095;

// A picture of the pixel port's pixels, its frame the port's bounds: one
// DirectBitsRect of 32-bit pixels (left unpacked), laid over white where
// they are not opaque. Null for a window port, a port wider than
// kPXMaxPictureWidth, or when memory runs out.
PicHandle PXPictureCreateFromPort(CGrafPtr port);
void KillPicture(PicHandle picture);

// ---- Regions ------------------------------------------------------------

RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
Boolean EmptyRgn(RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);
Boolean IsRegionRectangular(RgnHandle rgn);
// The region's rectangles, top to bottom, left to right.
int PXRegionRectCount(RgnHandle rgn);
Rect PXRegionRectAt(RgnHandle rgn, int index);
// Owns a region for a scope: disposed when the holder goes.
struct PXRgnDisposer {
    void operator()(RgnHandle rgn) const { DisposeRgn(rgn); }
};
using PXRgnRef = std::unique_ptr<OpaqueRgnHandle, PXRgnDisposer>;
