// Inside the windows layer: a window's record, its event handlers and its
// mouse-tracking regions, which the window code and the windows' input code
// share, and the few helpers both use.
#pragma once

#include "platform/ui/WindowBacking.h"
#include "platform/ui/Windows.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct PXHandler;

struct OpaqueEventTargetRef {
    std::vector<PXHandler*> handlers; // oldest first
};

struct OpaqueWindowPtr {
    GtkWidget* widget = nullptr;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    WindowDefProcPtr defProc = nullptr;
    Rect content = {0, 0, 0, 0};
    // The frame's width on each side (top, left, bottom, right), as the
    // window definition gives it: the X window is the content and the frame.
    Rect borders = {0, 0, 0, 0};
    GrafPtr port = nullptr;                // the content's, a part of the structure's pixels
    GrafPtr structurePort = nullptr;       // the whole X window
    WindowBacking pixels;                  // the structure's pixels
    guint releaseSource = 0;               // lets the image go once drawing stopped
    gint64 lastDrawn = 0, lastRelease = 0; // monotonic microseconds
    WindowGroupRef group = nullptr;
    double alpha = 1;
    bool visible = false, active = false, rgba = false, disposed = false;
    bool dock = false;      // made a dock window (PXMakeDockWindow)
    bool sticky = false;    // shown on every workspace
    bool toolkit = false;   // its content is the toolkit's widgets (PXCreateToolkitWindow)
    bool placeKept = false; // hidden: its place and size not yet given to the X window
    // The frame last given to the X window, while nothing since says the X
    // window is elsewhere or of another size (placedKnown).
    Rect placed = {0, 0, 0, 0};
    bool placedKnown = false;
    int busy = 0; // event dispatches running on this window
    long refCon = 0;
    std::string title;
    std::string alternateTitle; // what window lists show, when set
    bool modified = false;
    std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
    std::vector<MouseTrackingRef> tracking;
    OpaqueEventTargetRef target;
    cairo_region_t* input = nullptr; // content-local; null: the whole window
    cairo_region_t* shape = nullptr;
    cairo_region_t* update = nullptr; // content-local, waiting for a draw-content event
    cairo_region_t* opaque = nullptr; // opaque pixels of the surface; null: not yet known
    cairo_region_t* unput = nullptr;  // changed pixels not yet put to the X window
    guint putSource = 0;              // the idle that puts them
};

struct OpaqueMouseTrackingRef {
    WindowRef window;
    cairo_region_t* region; // global
    MouseTrackingRegionID id;
    bool enabled = false, inside = false;
};

struct PXHandler {
    EventTargetRef target;
    EventHandlerProcPtr proc;
    std::vector<EventTypeSpec> types;
    void* userData;
    bool removed = false;
};

namespace pxwin {

// A window not yet disposed of.
bool Live(WindowRef w);
// The structure: the content and the frame around it (global).
Rect Frame(WindowRef w);
// Frees the handlers removed while an event on the target was handled.
void PurgeRemoved(EventTargetRef target);
// Frees the record of a window disposed of, once nothing handles its events.
void FreeWindow(WindowRef w);
// Ends one handling of the window's events (each begun with ++busy): the
// last one frees the window when it was disposed of meanwhile, else the
// handlers removed meanwhile.
void EndDispatch(WindowRef w);
// Gives the X windows of hidden windows the places and sizes kept back for
// them, before the server is asked about them.
void PushKeptPlaces();

// Hands the window's pointer, key and wheel events to the input receiver.
void ConnectInput(WindowRef w);
// Forgets the window as the one under the pointer, when it goes.
void ForgetPointerWindow(WindowRef w);

} // namespace pxwin
