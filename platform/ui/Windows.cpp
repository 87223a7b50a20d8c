// Windows on GTK 3 / X11: undecorated top-level windows placed exactly in
// global coordinates, each with its pixels in a pixmap on the X server that
// the "draw" signal copies to the screen, and an image (its port) that the
// program draws into while it draws (WindowBacking).
//
// Windows of the help, overlay and simple classes are override-redirect
// popups (the window manager never moves or decorates them); the others are
// undecorated top-levels with a type hint for their class. Levels above the
// normal level ask the window manager to keep them above other programs.
// With a compositor, windows use an RGBA visual for per-pixel translucency;
// without one, its pixels show opaque wherever they are covered at all, and
// its shape follows them.
// Window alpha is _NET_WM_WINDOW_OPACITY, which X stores either way.
#include "platform/ui/Windows.h"
#include "platform/accessibility/HIAccessibilityInternal.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/PortsPrivate.h"
#include "platform/screens/Screens.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/ClickCounting.h"
#include "platform/ui/OpaquePixels.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/WindowBacking.h"
#include "platform/ui/WindowGroupRecords.h"
#include "platform/ui/WindowRecords.h"
#include "platform/ui/WindowWidgets.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cairo-xlib.h>
#include <cmath>
#include <cstring>
#include <ctime>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct OpaqueEventRef {
    UInt32 eventClass, kind;
    EventTime time;
    WindowRef window;
};

struct OpaqueEventHandlerCallRef {
    EventTargetRef target;
    int nextIndex; // next handler to try, counting down
};

namespace {

std::vector<WindowRef> gOrder; // front to back
std::set<WindowRef> gLive;
WindowRef gActive = nullptr;
guint gUpdateIdle = 0;
std::set<EventHandlerRef> gHandlers;

using pxwin::ConnectInput;
using pxwin::EndDispatch;
using pxwin::ForgetPointerWindow;
using pxwin::Frame;
using pxwin::FreeWindow;
using pxwin::Live;
using pxwin::PurgeRemoved;

} // namespace

bool pxwin::Live(WindowRef w) {
    return w && gLive.count(w) && !w->disposed;
}

// The structure: the content and the frame around it (global).
Rect pxwin::Frame(WindowRef w) {
    const Rect& c = w->content;
    const Rect& b = w->borders;
    return Rect{SInt16(c.top - b.top), SInt16(c.left - b.left), SInt16(c.bottom + b.bottom),
                SInt16(c.right + b.right)};
}

namespace {

int Width(const Rect& r) {
    return r.right - r.left;
}
int Height(const Rect& r) {
    return r.bottom - r.top;
}

int FrameWidth(WindowRef w) {
    return Width(w->content) + w->borders.left + w->borders.right;
}
int FrameHeight(WindowRef w) {
    return Height(w->content) + w->borders.top + w->borders.bottom;
}
bool HasFrame(WindowRef w) {
    const Rect& b = w->borders;
    return b.top || b.left || b.bottom || b.right;
}

cairo_rectangle_int_t CairoRect(const Rect& r) {
    return {r.left, r.top, Width(r), Height(r)};
}

// The codes whose bounds are the window's rectangle: a window has no frame
// of its own, so structure, content and port are one.
bool IsWindowRectCode(WindowRegionCode code) {
    return code == kWindowStructureRgn || code == kWindowContentRgn || code == kWindowGlobalPortRgn;
}

GdkWindow* Gdk(WindowRef w) {
    return w->widget ? gtk_widget_get_window(w->widget) : nullptr;
}

Display* XDisplayOf() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

bool IsPopupClass(WindowClass c) {
    return c == kHelpWindowClass || c == kOverlayWindowClass || c == kSimpleWindowClass;
}

// A window that takes no clicks cannot be used either: it never takes the
// focus and stays out of the task bar and the window switcher.
bool IgnoresClicks(WindowRef w) {
    return (w->attributes & kWindowIgnoreClicksAttribute) != 0;
}

bool TakesActivation(WindowRef w) {
    return !IsPopupClass(w->windowClass) && !(w->attributes & kWindowNoActivatesAttribute) &&
           !IgnoresClicks(w);
}

CGWindowLevel LevelOf(WindowRef w) {
    return w->group ? w->group->level : 0;
}

// ---- Event dispatch ---------------------------------------------------------

bool Wants(const PXHandler* h, UInt32 cls, UInt32 kind) {
    for (const EventTypeSpec& t : h->types)
        if (t.eventClass == cls && t.eventKind == kind)
            return true;
    return false;
}

OSStatus DispatchFrom(EventTargetRef target, int index, EventRef event) {
    for (int i = index; i >= 0; --i) {
        if (i >= int(target->handlers.size()))
            continue;
        PXHandler* h = target->handlers[size_t(i)];
        if (h->removed || !Wants(h, event->eventClass, event->kind))
            continue;
        OpaqueEventHandlerCallRef next{target, i - 1};
        OSStatus result = h->proc(&next, event, h->userData);
        if (result != eventNotHandledErr)
            return result;
    }
    return eventNotHandledErr;
}

} // namespace

void pxwin::PurgeRemoved(EventTargetRef target) {
    auto& hs = target->handlers;
    auto gone =
        std::stable_partition(hs.begin(), hs.end(), [](PXHandler* h) { return !h->removed; });
    for (auto it = gone; it != hs.end(); ++it)
        delete *it;
    hs.erase(gone, hs.end());
}

namespace {

OSStatus Send(WindowRef w, UInt32 kind) {
    if (!Live(w))
        return eventNotHandledErr;
    OpaqueEventRef e{kEventClassWindow, kind, GetCurrentEventTime(), w};
    ++w->busy;
    OSStatus r = DispatchFrom(&w->target, int(w->target.handlers.size()) - 1, &e);
    EndDispatch(w);
    return r;
}

// ---- Drawing and updates ----------------------------------------------------

void ApplyShapes(WindowRef w);

// The X drawable under a draw handler's context, and the offset from window
// to drawable coordinates; false where the target is not an X drawable whose
// pixels are 32-bit words in the port's own layout (0xAARRGGBB, or 0xXXRRGGBB
// on an opaque visual).
struct XTarget {
    Drawable drawable;
    int depth, dx, dy;
};
bool XTargetOf(cairo_t* cr, Visual* visual, XTarget* out) {
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB || m.xx != 1 || m.yy != 1 ||
        m.xy != 0 || m.yx != 0)
        return false;
    int depth = cairo_xlib_surface_get_depth(target);
    if (!WindowBacking::TakesImageWords(visual, depth))
        return false;
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    *out = {cairo_xlib_surface_get_drawable(target), depth, int(std::lround(m.x0 + ox)),
            int(std::lround(m.y0 + oy))};
    return true;
}

// Clears what lies outside the port within the clip (a window larger than
// its port for a moment while it is resized).
void ClearBeyondPort(cairo_t* cr, int width, int height) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height)
        return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Copies the port's pixels in the rectangles (window coordinates) straight
// to the X drawable. Cairo would copy them through shared-memory segments
// that it keeps mapped (and counted in our resident memory) for the rest of
// the run: about twice the pixels of every window shown at once.
template <typename EachRect>
bool PutPixels(WindowRef w, Visual* visual, const XTarget& t, EachRect eachRect) {
    Display* d = XDisplayOf();
    cairo_surface_t* s = w->pixels.Image();
    int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    XImage* image =
        XCreateImage(d, visual, unsigned(t.depth), ZPixmap, 0,
                     reinterpret_cast<char*>(cairo_image_surface_get_data(s)), unsigned(width),
                     unsigned(height), 32, cairo_image_surface_get_stride(s));
    if (!image)
        return false;
    const bool fits = image->bits_per_pixel == 32;
    if (fits) {
        image->byte_order = G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
        GC gc = XCreateGC(d, t.drawable, 0, nullptr);
        eachRect([&](int x, int y, int right, int bottom) {
            x = std::max(0, x), y = std::max(0, y);
            right = std::min(width, right), bottom = std::min(height, bottom);
            if (right > x && bottom > y)
                XPutImage(d, t.drawable, gc, image, x, y, x + t.dx, y + t.dy, unsigned(right - x),
                          unsigned(bottom - y));
        });
        XFreeGC(d, gc);
    }
    image->data = nullptr; // the port's pixels, not the image's
    XDestroyImage(image);
    return fits;
}

// The port's pixels within the draw handler's clip, put to its X drawable.
bool PutPortPixels(WindowRef w, cairo_t* cr) {
    Visual* visual = gdk_x11_visual_get_xvisual(gtk_widget_get_visual(w->widget));
    XTarget t;
    if (!XTargetOf(cr, visual, &t))
        return false;
    cairo_surface_t* s = w->pixels.Image();
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool put = clip->status == CAIRO_STATUS_SUCCESS;
    if (put) {
        ClearBeyondPort(cr, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
        cairo_surface_flush(cairo_get_target(cr));
        put = PutPixels(w, visual, t, [&](auto put) {
            for (int i = 0; i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& r = clip->rectangles[i];
                put(int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.x + r.width)),
                    int(std::ceil(r.y + r.height)));
            }
        });
        cairo_surface_mark_dirty(cairo_get_target(cr));
    }
    cairo_rectangle_list_destroy(clip);
    return put;
}

// The shown X window that changed pixels are copied to directly: from the
// server's pixmap, or from the image where its pixels are in the port's
// layout; null otherwise (not shown yet).
GdkWindow* DirectTarget(WindowRef w) {
    GdkWindow* window = w->structurePort && !w->toolkit ? Gdk(w) : nullptr;
    if (!window || !gdk_window_is_viewable(window) || !GDK_IS_X11_WINDOW(window))
        return nullptr;
    if (w->pixels.OnServer())
        return window;
    GdkVisual* visual = gdk_window_get_visual(window);
    return WindowBacking::TakesImageWords(gdk_x11_visual_get_xvisual(visual),
                                          gdk_visual_get_depth(visual))
               ? window
               : nullptr;
}

// The changed area of a shown window put to its X window at once, without
// waiting for the toolkit's next frame, which costs more than the copy for
// the small areas most redraws change; false (nothing put) where the window
// cannot take them directly.
bool PutChangedPixels(WindowRef w, const cairo_region_t* area) {
    GdkWindow* window = DirectTarget(w);
    if (!window)
        return false;
    GdkVisual* gdkVisual = gdk_window_get_visual(window);
    Visual* visual = gdk_x11_visual_get_xvisual(gdkVisual);
    if (w->pixels.OnServer()) {
        w->pixels.Show(gdk_x11_window_get_xid(window), visual, gdk_visual_get_depth(gdkVisual),
                       area);
        return true;
    }
    const XTarget t{gdk_x11_window_get_xid(window), gdk_visual_get_depth(gdkVisual), 0, 0};
    cairo_surface_flush(w->pixels.Image());
    return PutPixels(w, visual, t, [&](auto put) {
        for (int i = 0, n = cairo_region_num_rectangles(area); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(area, i, &r);
            put(r.x, r.y, r.x + r.width, r.y + r.height);
        }
    });
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (!Live(w) || !w->structurePort)
        return TRUE;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (w->pixels.OnServer()) {
        // The pixmap first takes what the program drew since the last put.
        PXWindowPutChangedPixels(w);
        cairo_set_source_surface(cr, w->pixels.ServerSurface(), 0, 0);
        cairo_paint(cr);
        return TRUE;
    }
    cairo_surface_flush(w->pixels.Image());
    if (PutPortPixels(w, cr))
        return TRUE;
    cairo_set_source_surface(cr, w->pixels.Image(), 0, 0);
    cairo_paint(cr);
    return TRUE;
}

void LetImageGoAfterOneDrawing(WindowRef w);

void DrawPendingUpdate(WindowRef w) {
    if (!Live(w) || !w->update || cairo_region_is_empty(w->update))
        return;
    const bool held = w->pixels.HeldImage();
    cairo_region_t* area = w->update;
    w->update = nullptr;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w->port);
    if (w->defProc)
        w->defProc(0, w, kWindowMsgDraw, nullptr);
    Send(w, kEventWindowDrawContent);
    if (Live(w)) {
        cairo_region_translate(area, w->borders.left, w->borders.top);
        PXWindowPortChanged(w, area);
        if (!held)
            LetImageGoAfterOneDrawing(w);
    }
    SetPort(saved);
    cairo_region_destroy(area);
}

gboolean RunUpdates(gpointer) {
    gUpdateIdle = 0;
    PXUpdatePendingWindows();
    return G_SOURCE_REMOVE;
}

void ScheduleUpdate(WindowRef w, const cairo_region_t* area) {
    if (w->toolkit)
        return; // the toolkit draws it
    if (!w->update)
        w->update = cairo_region_create();
    cairo_region_union(w->update, area);
    if (!gUpdateIdle)
        gUpdateIdle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, RunUpdates, nullptr, nullptr);
}

// Marks a window-local rectangle for redrawing (an empty one marks nothing).
void ScheduleRect(WindowRef w, const cairo_rectangle_int_t& r) {
    if (r.width <= 0 || r.height <= 0)
        return;
    cairo_region_t* area = cairo_region_create_rectangle(&r);
    ScheduleUpdate(w, area);
    cairo_region_destroy(area);
}

void InvalidateAll(WindowRef w) {
    ScheduleRect(w, {0, 0, Width(w->content), Height(w->content)});
}

// The opaque pixels of the port within a box, for the shape of a window that
// cannot be translucent. With makeOpaque each row's covered pixels are made
// opaque first, while the row is at hand: a whole dock's redraw then passes
// over its pixels once instead of twice. The pixels of known are known
// wholly opaque and are not read: a dock's frame copied whole is nearly all
// of its image, which is then read once fewer.
cairo_region_t* OpaquePixelsIn(WindowRef w, cairo_rectangle_int_t box, bool makeOpaque,
                               const cairo_region_t* known) {
    // A window not drawn yet has none, and making its image to tell so would
    // keep the image until it is drawn: every dock opened at start-up held
    // one at once.
    if (w->pixels.AllClear())
        return cairo_region_create();
    cairo_surface_t* s = w->pixels.Image();
    cairo_surface_flush(s);
    int right = std::min({box.x + box.width, cairo_image_surface_get_width(s), FrameWidth(w)});
    int bottom = std::min({box.y + box.height, cairo_image_surface_get_height(s), FrameHeight(w)});
    int left = std::max(box.x, 0), top = std::max(box.y, 0);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    PXRowRegionBuilder region;
    PXRegionRows knownRows(known, left, right);
    PXPixelRuns runs;
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<UInt32*>(data + y * stride);
        const PXPixelRuns& opaque = knownRows.At(y);
        if (!opaque.empty())
            PXRowRunsAround(row, left, right, opaque, makeOpaque, runs);
        else if (makeOpaque)
            PXMakeRowOpaque(row, left, right, runs);
        else
            PXOpaqueRowRuns(row, left, right, runs);
        region.Row(y, runs);
    }
    if (makeOpaque && right > left && bottom > top)
        cairo_surface_mark_dirty_rectangle(s, left, top, right - left, bottom - top);
    return region.Finish(bottom);
}

// The opaque pixels within an area, read rectangle by rectangle: the box
// around a frame's ring (all the frame marks when it is drawn) is the whole
// window, whose pixels the drawing of its content reads again right after.
cairo_region_t* OpaquePixelsWithin(WindowRef w, const cairo_region_t* area, bool makeOpaque,
                                   const cairo_region_t* known) {
    cairo_region_t* within = cairo_region_create();
    for (int i = 0, n = cairo_region_num_rectangles(area); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(area, i, &r);
        cairo_region_t* part = OpaquePixelsIn(w, r, makeOpaque, known);
        cairo_region_union(within, part);
        cairo_region_destroy(part);
    }
    return within;
}

// Brings the cached opaque region up to date after AREA of the port changed
// (null: all of it), making the covered pixels there opaque first where
// makeOpaque says so.
// Reads the opaque pixels again within the area (everywhere without one);
// whether they changed, so that the window's shape is sent to the X server
// only then: a redraw that keeps the shape (a slot drawn over in place)
// must not cost a new shape and the server's repaint of the whole window.
bool UpdateOpaquePixels(WindowRef w, const cairo_region_t* area, bool makeOpaque,
                        const cairo_region_t* known = nullptr) {
    const cairo_rectangle_int_t all{0, 0, FrameWidth(w), FrameHeight(w)};
    if (!w->opaque || !area) {
        if (makeOpaque && area) // the first shape after a part changed: all is read
            cairo_region_destroy(OpaquePixelsWithin(w, area, true, known));
        cairo_region_t* fresh = OpaquePixelsIn(w, all, makeOpaque && !area, known);
        const bool changed = !w->opaque || !cairo_region_equal(w->opaque, fresh);
        if (w->opaque)
            cairo_region_destroy(w->opaque);
        w->opaque = fresh;
        return changed;
    }
    cairo_region_t* fresh = OpaquePixelsWithin(w, area, makeOpaque, known);
    cairo_region_t* before = cairo_region_copy(w->opaque);
    cairo_region_intersect(before, area);
    const bool changed = !cairo_region_equal(before, fresh);
    cairo_region_destroy(before);
    if (changed) {
        cairo_region_subtract(w->opaque, area);
        cairo_region_union(w->opaque, fresh);
    }
    cairo_region_destroy(fresh);
    return changed;
}

// A resized port keeps its pixels at the same place and is transparent where
// it grew, so the opaque region only loses what fell outside.
void ClipOpaquePixels(WindowRef w) {
    cairo_rectangle_int_t all{0, 0, FrameWidth(w), FrameHeight(w)};
    if (w->opaque)
        cairo_region_intersect_rectangle(w->opaque, &all);
}

// A content-local region in surface coordinates, with the frame's ring
// added: the frame is always shown and takes clicks. Null for null.
cairo_region_t* WithFrame(WindowRef w, const cairo_region_t* local) {
    if (!local)
        return nullptr;
    cairo_region_t* r = cairo_region_copy(local);
    if (!HasFrame(w))
        return r;
    cairo_region_translate(r, w->borders.left, w->borders.top);
    cairo_rectangle_int_t all{0, 0, FrameWidth(w), FrameHeight(w)};
    cairo_rectangle_int_t inner{w->borders.left, w->borders.top, Width(w->content),
                                Height(w->content)};
    cairo_region_t* ring = cairo_region_create_rectangle(&all);
    cairo_region_subtract_rectangle(ring, &inner);
    cairo_region_union(r, ring);
    cairo_region_destroy(ring);
    return r;
}

void ApplyShapes(WindowRef w) {
    GdkWindow* g = Gdk(w);
    if (!g || w->toolkit)
        return; // the toolkit's widgets fill the whole window
    cairo_region_t* shape = nullptr;
    cairo_region_t* own = WithFrame(w, w->shape);
    if (!w->rgba) {
        if (!w->opaque)
            UpdateOpaquePixels(w, nullptr, false);
        shape = cairo_region_copy(w->opaque);
        if (own)
            cairo_region_intersect(shape, own);
    } else if (own) {
        shape = cairo_region_copy(own);
    }
    gdk_window_shape_combine_region(g, shape, 0, 0);
    if (shape)
        cairo_region_destroy(shape);
    if (own)
        cairo_region_destroy(own);
    if (w->attributes & kWindowIgnoreClicksAttribute) {
        cairo_region_t* none = cairo_region_create();
        gdk_window_input_shape_combine_region(g, none, 0, 0);
        cairo_region_destroy(none);
    } else {
        cairo_region_t* input = WithFrame(w, w->input);
        gdk_window_input_shape_combine_region(g, input, 0, 0);
        if (input)
            cairo_region_destroy(input);
    }
}

// ---- X properties -------------------------------------------------------------

void ApplyAlpha(WindowRef w) {
    GdkWindow* g = Gdk(w);
    if (!g)
        return;
    Display* d = XDisplayOf();
    Window xid = GDK_WINDOW_XID(g);
    // The toolkit's table of atoms keeps every name it was asked for; the X
    // library's holds only a few dozen, and asks the server again for a name
    // pushed out, at each step of a fade.
    Atom atom =
        gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(g), "_NET_WM_WINDOW_OPACITY");
    if (w->alpha >= 1.0) {
        XDeleteProperty(d, xid, atom);
    } else {
        unsigned long value = (unsigned long)(w->alpha * 0xFFFFFFFFu);
        XChangeProperty(d, xid, atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
    }
    XFlush(d);
}

// Window managers that make a window of the dock type a panel of their own
// (docked into a bar at a screen edge) instead of leaving it where it is put.
bool DockTypeBecomesPanel() {
    const char* name = gdk_x11_screen_get_window_manager_name(gdk_screen_get_default());
    return name && strcmp(name, "i3") == 0;
}

// Whether the window is shown with the dock type hint: a dock window, except
// where the window manager would take it into its own bar.
bool UsesDockType(WindowRef w) {
    return w->dock && gtk_window_get_type_hint(GTK_WINDOW(w->widget)) == GDK_WINDOW_TYPE_HINT_DOCK;
}

// Above the normal level: above other windows; below it: below them. A window
// of the dock type without a state is put above normal windows by every
// window manager, so at the normal level it asks to be below: openbox and
// KWin then stack it among normal windows (Mutter and xfwm4 below them).
void ApplyLevel(WindowRef w) {
    if (!w->widget || IsPopupClass(w->windowClass))
        return;
    CGWindowLevel level = LevelOf(w);
    bool above = level > kCGNormalWindowLevel;
    bool below = level < kCGNormalWindowLevel || (level == kCGNormalWindowLevel && UsesDockType(w));
    gtk_window_set_keep_above(GTK_WINDOW(w->widget), above);
    gtk_window_set_keep_below(GTK_WINDOW(w->widget), below);
}

GdkWindowTypeHint HintFor(WindowClass c) {
    switch (c) {
    case kUtilityWindowClass:
    case kFloatingWindowClass:
        return GDK_WINDOW_TYPE_HINT_UTILITY;
    case kToolbarWindowClass:
        return GDK_WINDOW_TYPE_HINT_TOOLBAR;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case kSheetAlertWindowClass:
        return GDK_WINDOW_TYPE_HINT_DIALOG;
    case kHelpWindowClass:
        return GDK_WINDOW_TYPE_HINT_TOOLTIP;
    default:
        return GDK_WINDOW_TYPE_HINT_NORMAL;
    }
}

// The X window's place and size, as the window's bounds give them.
void PushPlace(WindowRef w) {
    w->placeKept = false;
    if (GdkWindow* g = Gdk(w)) {
        gdk_window_move_resize(g, Frame(w).left, Frame(w).top, std::max(FrameWidth(w), 1),
                               std::max(FrameHeight(w), 1));
        w->placed = Frame(w);
        w->placedKnown = true;
    }
}

// Whether the shown X window already has the frame's place and size: the
// frame is the one last given, and no configure notification has said
// otherwise since. Each request changing nothing still costs the window
// manager's handling and a notification, which the toolkit answers with a
// round trip to the X server.
bool HasPlace(WindowRef w) {
    return w->visible && w->placedKnown && w->placed == Frame(w);
}

// A configure notification telling of another place or size than the one
// last given (the window manager moved the window, or a request of the
// toolkit's own was carried out) makes the next placing ask again.
gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (!Live(w))
        return FALSE;
    const Rect& p = w->placed;
    if (event->x != p.left || event->y != p.top || event->width != Width(p) ||
        event->height != Height(p))
        w->placedKnown = false;
    return FALSE;
}

guint gKeptPlaceIdle = 0;

gboolean RunKeptPlaces(gpointer) {
    gKeptPlaceIdle = 0;
    pxwin::PushKeptPlaces();
    return G_SOURCE_REMOVE;
}

// The toolkit keeps the place and size for the window's next showing. A
// shown window's X window takes them at once; a hidden one's when it is
// shown or once the loop has nothing else to do. Each change given to a
// hidden X window comes back as a configure notification, for which the
// toolkit asks the server where the window is: a dock made, fitted to its
// items, framed and placed before it was shown cost four of those waits,
// while the window manager was busy framing the docks shown before it.
void PlaceNative(WindowRef w) {
    if (HasPlace(w))
        return;
    const Rect frame = Frame(w);
    gtk_window_move(GTK_WINDOW(w->widget), frame.left, frame.top);
    gtk_window_resize(GTK_WINDOW(w->widget), std::max(FrameWidth(w), 1),
                      std::max(FrameHeight(w), 1));
    if (w->visible) {
        PushPlace(w);
    } else if (Gdk(w)) {
        w->placeKept = true;
        if (!gKeptPlaceIdle)
            gKeptPlaceIdle = g_idle_add(RunKeptPlaces, nullptr);
    }
}

// The size the toolkit gives the window: its frame's, or its minimum where
// that is larger.
GtkAllocation ToolkitAllocation(WindowRef w) {
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(w->widget, &minimum, nullptr);
    return {0, 0, std::max({FrameWidth(w), minimum.width, 1}),
            std::max({FrameHeight(w), minimum.height, 1})};
}

// Whether the window's minimum is larger than its frame, so that the
// toolkit asks for another size than the frame's.
bool MinimumOverFrame(WindowRef w) {
    const GtkAllocation a = ToolkitAllocation(w);
    return a.width != std::max(FrameWidth(w), 1) || a.height != std::max(FrameHeight(w), 1);
}

// Gives the toplevel the size the toolkit would work out for it: the size it
// was given, or its minimum where that is larger. Left to the toolkit, that
// size is worked out from a default size guessed from the monitor's work
// area first, which costs four to six round trips to the X server for every
// window made or shown, only to be overridden by the size given.
void AllocateGivenSize(WindowRef w) {
    GtkAllocation allocation = ToolkitAllocation(w);
    gtk_widget_size_allocate(w->widget, &allocation);
}

// Tells the window manager that the window's place is the one given (as
// the toolkit does with a place of its own): without it, openbox and others
// place a window of the normal kind where they see fit. The place is the
// user's own, where the user left the dock or drawer, so the window managers
// that honour only a user's place keep it too.
void WritePlaceHints(WindowRef w) {
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(w->widget, &minimum, nullptr);
    GdkGeometry geometry{};
    geometry.min_width = minimum.width;
    geometry.min_height = minimum.height;
    geometry.win_gravity = gtk_window_get_gravity(GTK_WINDOW(w->widget));
    gdk_window_set_geometry_hints(Gdk(w), &geometry,
                                  GdkWindowHints(GDK_HINT_POS | GDK_HINT_USER_POS |
                                                 GDK_HINT_MIN_SIZE | GDK_HINT_BASE_SIZE |
                                                 GDK_HINT_WIN_GRAVITY));
}

// A window whose pixels the program draws is mapped at the place and size
// its X window was given, without the toolkit's own request at showing: that
// request is worked out from a size guessed from the monitor's work area
// (about six round trips to the X server a window, each waiting while the
// window manager frames the windows shown before), and then asks again for
// the place and size already given, which comes back as one more configure
// notification to answer. The toolkit makes its request at its size check
// while showing, only when the window's allocation is outstanding (as the
// window's style, worked out just before, makes it): the check comes here
// first, settles the allocation and writes the place hints the request
// would have carried. A window already mapped is left to the toolkit.
void OnShowingCheckResize(GtkContainer* container, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (!Live(w) || gtk_widget_get_mapped(GTK_WIDGET(container)))
        return;
    AllocateGivenSize(w);
    WritePlaceHints(w);
}

// ---- Order ------------------------------------------------------------------

void RemoveFromOrder(WindowRef w) {
    gOrder.erase(std::remove(gOrder.begin(), gOrder.end(), w), gOrder.end());
}

// Puts w at the front of its level in the list.
void InsertAtFrontOfLevel(WindowRef w) {
    RemoveFromOrder(w);
    auto it = std::find_if(gOrder.begin(), gOrder.end(),
                           [&](WindowRef o) { return LevelOf(o) <= LevelOf(w); });
    gOrder.insert(it, w);
}

// Restacks w on screen where the list says: below the nearest visible window
// in front of it, or on top when there is none.
void RestackNative(WindowRef w) {
    GdkWindow* g = Gdk(w);
    if (!g || !w->visible)
        return;
    auto pos = std::find(gOrder.begin(), gOrder.end(), w);
    WindowRef above = nullptr;
    for (auto it = gOrder.begin(); it != pos; ++it)
        if ((*it)->visible && Gdk(*it))
            above = *it;
    if (above)
        gdk_window_restack(g, Gdk(above), FALSE);
    else
        gdk_window_raise(g);
}

void SetActive(WindowRef w) {
    if (gActive == w)
        return;
    WindowRef old = gActive;
    gActive = w;
    if (Live(old)) {
        old->active = false;
        Send(old, kEventWindowDeactivated);
    }
    if (Live(w)) {
        w->active = true;
        Send(w, kEventWindowActivated);
    }
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (Live(w) && TakesActivation(w))
        SetActive(w);
    return FALSE;
}

} // namespace

void pxwin::PushKeptPlaces() {
    for (WindowRef w : gLive)
        if (w->placeKept)
            PushPlace(w);
}

void pxwin::EndDispatch(WindowRef w) {
    if (--w->busy != 0)
        return;
    if (w->disposed)
        FreeWindow(w);
    else
        PurgeRemoved(&w->target);
}

void pxwin::FreeWindow(WindowRef w) {
    ForgetPointerWindow(w);
    for (MouseTrackingRef r : w->tracking) {
        cairo_region_destroy(r->region);
        delete r;
    }
    for (PXHandler* h : w->target.handlers) {
        gHandlers.erase(reinterpret_cast<EventHandlerRef>(h));
        delete h;
    }
    w->target.handlers.clear();
    for (guint source : {w->putSource, w->releaseSource})
        if (source)
            g_source_remove(source);
    for (cairo_region_t* r : {w->input, w->shape, w->update, w->opaque, w->unput})
        if (r)
            cairo_region_destroy(r);
    gLive.erase(w);
    delete w;
}

namespace {

// Sizes the window's pixels to the structure and lays the content port over
// them, inside the frame.
void FitPorts(WindowRef w) {
    PXWindowPutChangedPixels(w); // a resized pixmap keeps only what it holds
    w->pixels.Resize(FrameWidth(w), FrameHeight(w));
    PXSetWindowPortArea(w->structurePort, 0, 0, std::max(FrameWidth(w), 1),
                        std::max(FrameHeight(w), 1));
    PXSetWindowPortArea(w->port, w->borders.left, w->borders.top, Width(w->content),
                        Height(w->content));
}

// The frame's borders as the window's structure and content regions give
// them; false while either is empty (a content still too small for its
// frame keeps the borders it had).
bool AskBorders(WindowRef w, Rect* borders) {
    RgnHandle structure = NewRgn(), content = NewRgn();
    Rect s{}, c{};
    bool known = GetWindowRegion(w, kWindowStructureRgn, structure) == noErr &&
                 GetWindowRegion(w, kWindowContentRgn, content) == noErr;
    GetRegionBounds(structure, &s);
    GetRegionBounds(content, &c);
    DisposeRgn(structure);
    DisposeRgn(content);
    if (!known || EmptyRect(&s) || EmptyRect(&c))
        return false;
    auto side = [](int v) { return SInt16(std::max(v, 0)); };
    *borders = Rect{side(c.top - s.top), side(c.left - s.left), side(s.bottom - c.bottom),
                    side(s.right - c.right)};
    return true;
}

// Takes the frame's borders from the window definition: when they change,
// the X window grows or shrinks round the content, which stays in place,
// and all of it is drawn again.
void RefreshFrame(WindowRef w) {
    Rect borders;
    if (!w->defProc || !AskBorders(w, &borders) || borders == w->borders)
        return;
    w->borders = borders;
    FitPorts(w);
    PlaceNative(w);
    if (w->opaque)
        cairo_region_destroy(w->opaque);
    w->opaque = nullptr; // read again from the pixels drawn next
    InvalidateAll(w);
    ApplyShapes(w);
    w->defProc(0, w, kPXWindowMsgBoundsChanged, nullptr);
}

// Asks the window manager for no decorations (the Motif hints, as the
// toolkit writes them) in one write, while the window is not yet mapped.
void WriteNoDecorations(GtkWidget* widget, gpointer) {
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } hints{1ul << 1, 0, 0, 0, 0}; // only the decorations, and none of them
    Display* d = XDisplayOf();
    Atom atom =
        gdk_x11_get_xatom_by_name_for_display(gtk_widget_get_display(widget), "_MOTIF_WM_HINTS");
    XChangeProperty(d, GDK_WINDOW_XID(gtk_widget_get_window(widget)), atom, atom, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
}

// Undecorated: the toolkit's own way reads the hints back from the X server
// before writing them, a round trip for each window made, which waits while
// the window manager frames the windows shown before. The window's hints are
// written without reading them at its realizing instead, unless the toolkit
// is told to draw decorations itself (GTK_CSD=1), which it would then draw
// on a window it counts as decorated.
void MakeUndecorated(GtkWidget* widget) {
    if (g_strcmp0(g_getenv("GTK_CSD"), "1") == 0)
        gtk_window_set_decorated(GTK_WINDOW(widget), FALSE);
    else
        g_signal_connect_after(widget, "realize", G_CALLBACK(WriteNoDecorations), nullptr);
}

// A window whose pixels the program draws: undecorated (a frame is the
// window definition's), its pixels painted whole by each drawing, see-through
// where a compositor shows it, and closed only by the program.
void MakePixelDrawn(WindowRef w) {
    MakeUndecorated(w->widget);
    gtk_widget_set_app_paintable(w->widget, TRUE);
    // The window's pixels are whole in its own pixmap or image and each
    // drawing paints them in one operation: the toolkit's buffer of the drawn
    // area's size would copy them once more, and costs the server fresh
    // memory the first time it is made for a large window.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(w->widget, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    GdkScreen* screen = gtk_widget_get_screen(w->widget);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    if (visual && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(w->widget, visual);
        w->rgba = true;
    }
    g_signal_connect(w->widget, "draw", G_CALLBACK(OnDraw), w);
    g_signal_connect(w->widget, "check-resize", G_CALLBACK(OnShowingCheckResize), w);
    g_signal_connect(w->widget, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

// The content's place follows the window manager's moves, so the window's
// bounds are where the user left it.
gboolean OnToolkitConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    gint x = 0, y = 0;
    if (!Live(w) || !gtk_widget_get_window(widget))
        return FALSE;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    const Rect content{SInt16(y), SInt16(x), SInt16(y + event->height), SInt16(x + event->width)};
    if (content == w->content)
        return FALSE;
    w->content = content;
    Send(w, kEventWindowBoundsChanged);
    return FALSE;
}

// A window whose content is the toolkit's widgets: framed by the window
// manager, drawn by the toolkit, and placed by its content's top-left (static
// gravity), as the program's own windows are.
void MakeToolkitDrawn(WindowRef w) {
    gtk_window_set_gravity(GTK_WINDOW(w->widget), GDK_GRAVITY_STATIC);
    g_signal_connect(w->widget, "configure-event", G_CALLBACK(OnToolkitConfigure), w);
}

OSStatus MakeWindow(WindowDefProcPtr def, WindowClass cls, WindowAttributes attrs,
                    const Rect* bounds, WindowRef* out, bool toolkit = false) {
    if (!out || !bounds)
        return paramErr;
    *out = nullptr;
    if (!PXToolkitInit())
        return unimpErr;
    auto* w = new OpaqueWindowPtr;
    w->windowClass = cls;
    w->attributes = attrs;
    w->defProc = def;
    w->content = *bounds;
    w->group = GetWindowGroupOfClass(cls);
    RetainWindowGroup(w->group);
    // A toolkit window whose accessible object answers from the window's
    // accessibility handler.
    w->toolkit = toolkit;
    w->widget = toolkit ? gtk_window_new(GTK_WINDOW_TOPLEVEL)
                        : PXNewAccessibleWindowWidget(w, IsPopupClass(cls));
    GtkWindow* gw = GTK_WINDOW(w->widget);
    if (toolkit)
        MakeToolkitDrawn(w);
    else
        MakePixelDrawn(w);
    if (!IsPopupClass(cls)) {
        gtk_window_set_type_hint(gw, HintFor(cls));
        gtk_window_set_accept_focus(gw, TakesActivation(w));
        gtk_window_set_focus_on_map(gw, FALSE);
        if (IgnoresClicks(w)) {
            gtk_window_set_skip_taskbar_hint(gw, TRUE);
            gtk_window_set_skip_pager_hint(gw, TRUE);
        }
    }
    g_signal_connect(w->widget, "focus-in-event", G_CALLBACK(OnFocusIn), w);
    g_signal_connect(w->widget, "configure-event", G_CALLBACK(OnConfigure), w);
    ConnectInput(w);
    w->pixels.Open(XDisplayOf(), Width(*bounds), Height(*bounds));
    w->structurePort = PXCreateWindowPort(w, Width(*bounds), Height(*bounds));
    w->port = PXCreateWindowPort(w, Width(*bounds), Height(*bounds));
    w->opaque = cairo_region_create(); // new pixels are transparent
    gLive.insert(w);
    PlaceNative(w);
    AllocateGivenSize(w);
    gtk_widget_realize(w->widget);
    PlaceNative(w);
    ApplyLevel(w);
    ApplyAlpha(w);
    ApplyShapes(w);
    InsertAtFrontOfLevel(w);
    if (def)
        def(0, w, kWindowMsgInitialize, nullptr);
    RefreshFrame(w);
    *out = w;
    return noErr;
}

} // namespace

Boolean PXWindowShowsTranslucency(WindowRef w) {
    return Live(w) && w->rgba;
}

Boolean PXWindowHoldsPixels(WindowRef w) {
    return Live(w) && w->pixels.HeldImage();
}

// ---- Called by the port code --------------------------------------------------

Point PXWindowSurfaceOrigin(WindowRef w) {
    if (!Live(w))
        return Point{0, 0};
    const Rect frame = Frame(w);
    return Point{frame.top, frame.left};
}

namespace {
gboolean RunPendingPut(gpointer data) {
    auto w = static_cast<WindowRef>(data);
    w->putSource = 0;
    PXWindowPutChangedPixels(w);
    return G_SOURCE_REMOVE;
}

// How long a window's image is kept after its last drawing: a window drawn
// again and again (the pointer over a dock, an animation) keeps it instead of
// fetching its pixels back for every frame.
constexpr gint64 kImageKeptMicroseconds = 1000 * 1000;
constexpr gint64 kMicrosecondsPerMillisecond = 1000;

// The image goes once its changed pixels are on the server; a drawing that
// still holds it keeps it until the window is drawn again.
void LetImageGo(WindowRef w) {
    if (!w->pixels.HeldImage())
        return;
    PXWindowPutChangedPixels(w);
    if (w->pixels.Release())
        w->lastRelease = g_get_monotonic_time();
}

gboolean RunImageRelease(gpointer data) {
    auto w = static_cast<WindowRef>(data);
    w->releaseSource = 0;
    const gint64 quiet = g_get_monotonic_time() - w->lastDrawn;
    if (quiet < kImageKeptMicroseconds) {
        const gint64 rest = kImageKeptMicroseconds - quiet;
        w->releaseSource =
            g_timeout_add(guint(rest / kMicrosecondsPerMillisecond) + 1, RunImageRelease, w);
        return G_SOURCE_REMOVE;
    }
    LetImageGo(w);
    return G_SOURCE_REMOVE;
}

// Notes a drawing into the window's image: one timer, started by the first
// drawing after a quiet spell, lets the image go once drawing stopped.
void NoteDrawing(WindowRef w) {
    w->lastDrawn = g_get_monotonic_time();
    if (!w->releaseSource && w->pixels.OnServer())
        w->releaseSource = g_timeout_add(
            guint(kImageKeptMicroseconds / kMicrosecondsPerMillisecond), RunImageRelease, w);
}

// An update drawn into an image made for it goes at once, unless the window
// was drawn lately too: a window shown once (every dock at start-up) then
// holds its image only while it is drawn.
void LetImageGoAfterOneDrawing(WindowRef w) {
    if (g_get_monotonic_time() - w->lastRelease >= kImageKeptMicroseconds)
        LetImageGo(w);
}
} // namespace

cairo_surface_t* PXWindowImage(WindowRef w) {
    if (!Live(w))
        return nullptr;
    NoteDrawing(w);
    return w->pixels.Image();
}

void PXWindowPortChanged(WindowRef w, const cairo_region_t* area) {
    if (!Live(w) || !w->widget || w->toolkit)
        return;
    // Without an image the pixels are as the server holds them.
    const bool opaqueOnly = !w->rgba && w->pixels.HeldImage();
    // What the drawing knew opaque serves this change alone: kept longer, it
    // would rest on every later writer of the image forgetting it.
    cairo_region_t* known = w->pixels.HeldImage() ? PXTakeKnownOpaque(w->pixels.Image()) : nullptr;
    const bool reshaped = opaqueOnly && UpdateOpaquePixels(w, area, true, known);
    if (known)
        cairo_region_destroy(known);
    if (reshaped)
        ApplyShapes(w);
    if (!w->unput)
        w->unput = cairo_region_create();
    cairo_region_union(w->unput, area);
    // A new shape shows other windows where this one was: the toolkit's
    // drawing keeps the two in step.
    if (reshaped || !DirectTarget(w)) {
        PXWindowPutChangedPixels(w);
        gtk_widget_queue_draw_region(w->widget, area);
        return;
    }
    // The changes of one redraw go out together: when the port is flushed,
    // or once the program is idle.
    if (!w->putSource)
        w->putSource = g_idle_add_full(GDK_PRIORITY_REDRAW, RunPendingPut, w, nullptr);
}

void PXWindowPutChangedPixels(WindowRef w) {
    if (!Live(w))
        return;
    if (w->putSource)
        g_source_remove(std::exchange(w->putSource, 0));
    if (!w->unput)
        return;
    cairo_region_t* area = std::exchange(w->unput, nullptr);
    if (PutChangedPixels(w, area)) {
        PXAccessibleWindowRedrawn(w, w->widget, area);
    } else {
        w->pixels.Put(area);
        if (w->widget)
            gtk_widget_queue_draw_region(w->widget, area);
    }
    cairo_region_destroy(area);
    // The server copies the pixels while the program goes on, instead of
    // when the loop next waits: after a long drawing that follows (a layer
    // switch making its pictures) that copy would delay the animation.
    XFlush(XDisplayOf());
}

namespace {
// Turns the widget's pressed look over through the window's definition.
void TogglePressed(WindowRef w, SInt32 part) {
    if (Live(w) && w->defProc)
        w->defProc(0, w, kWindowMsgDraw, &part);
}
} // namespace

Boolean TrackBox(WindowRef w, Point start, SInt32 part) {
    bool inside = PXFindWindowPart(w, start) == part;
    if (inside)
        TogglePressed(w, part);
    Point where = start;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp && Live(w)) {
        if (TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                          kEventDurationForever, &where, nullptr, &result) != noErr)
            break;
        const bool now = PXFindWindowPart(w, where) == part;
        if (now != inside)
            TogglePressed(w, part);
        inside = now;
    }
    if (inside)
        TogglePressed(w, part);
    return inside && result == kMouseTrackingMouseUp;
}

// ---- Making and disposing -----------------------------------------------------

OSStatus CreateNewWindow(WindowClass cls, WindowAttributes attrs, const Rect* bounds,
                         WindowRef* out) {
    return MakeWindow(nullptr, cls, attrs, bounds, out);
}

OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass cls, WindowAttributes attrs,
                            const Rect* bounds, WindowRef* out) {
    if (!def)
        return paramErr;
    // Object-class frames are drawn by the program into the content; such a
    // window is a plain one here.
    WindowDefProcPtr proc = def->defType == kWindowDefProcPtr ? def->defProc : nullptr;
    return MakeWindow(proc, cls, attrs, bounds, out);
}

OSStatus PXCreateToolkitWindow(WindowClass cls, WindowAttributes attrs, const Rect* bounds,
                               WindowRef* out) {
    return MakeWindow(nullptr, cls, attrs, bounds, out, true);
}

void DisposeWindow(WindowRef w) {
    if (!Live(w))
        return;
    if (w->defProc)
        w->defProc(0, w, kWindowMsgCleanUp, nullptr);
    if (gActive == w)
        gActive = nullptr;
    RemoveFromOrder(w);
    GrafPtr port = w->port, structure = w->structurePort;
    w->port = w->structurePort = nullptr;
    PXDisposePort(port);
    PXDisposePort(structure);
    w->pixels.Close();
    gtk_widget_destroy(w->widget);
    w->widget = nullptr;
    ReleaseWindowGroup(w->group);
    w->group = nullptr;
    w->disposed = true;
    if (w->busy == 0)
        FreeWindow(w);
}

Boolean IsValidWindowPtr(WindowRef w) {
    return Live(w);
}

// ---- Showing, order and activation ------------------------------------------

void ShowWindow(WindowRef w) {
    if (!Live(w) || w->visible)
        return;
    RefreshFrame(w); // kept back with the place and size while the window is hidden
    w->visible = true;
    PlaceNative(w); // all that was kept back, in one change before the window is mapped
    gtk_widget_show(w->widget);
    // The toolkit's request at showing a window of its widgets is the place
    // and size given, unless the window's minimum is larger: then the frame
    // is asked for again.
    if (w->toolkit && MinimumOverFrame(w))
        w->placedKnown = false;
    PlaceNative(w);
    ApplyAlpha(w);
    if (w->defProc)
        w->defProc(0, w, kPXWindowMsgShown, nullptr);
    ApplyShapes(w);
    RestackNative(w);
    InvalidateAll(w);
    Send(w, kEventWindowShown);
}

void HideWindow(WindowRef w) {
    if (!Live(w) || !w->visible)
        return;
    w->visible = false;
    w->placedKnown = false; // shown again, the toolkit asks for its own last place
    gtk_widget_hide(w->widget);
    if (gActive == w)
        SetActive(nullptr);
    if (w->defProc)
        w->defProc(0, w, kPXWindowMsgHidden, nullptr);
    Send(w, kEventWindowHidden);
}

Boolean IsWindowVisible(WindowRef w) {
    return Live(w) && w->visible;
}

void ShowHide(WindowRef w, Boolean show) {
    if (show)
        ShowWindow(w);
    else
        HideWindow(w);
}

namespace {
// The 32-bit items (at most max) of a window property of the type; empty
// when it is not set.
std::vector<unsigned long> ReadProperty(Display* d, Window xid, const char* name, Atom type,
                                        long max) {
    Atom actual;
    int format;
    unsigned long n = 0, rest;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(d, xid, XInternAtom(d, name, False), 0, max, False, type, &actual,
                           &format, &n, &rest, &data) == Success &&
        data) {
        auto* first = reinterpret_cast<unsigned long*>(data);
        items.assign(first, first + n);
    }
    if (data)
        XFree(data);
    return items;
}

// Whether the window manager says it would not minimise the window: it lists
// the actions it allows and minimising is not among them (openbox allows no
// minimising of dock-type windows).
bool ManagerRefusesMinimising(WindowRef w) {
    GdkWindow* g = Gdk(w);
    if (!g)
        return false;
    Display* d = XDisplayOf();
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    std::vector<unsigned long> allowed =
        ReadProperty(d, GDK_WINDOW_XID(g), "_NET_WM_ALLOWED_ACTIONS", XA_ATOM, 64);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    const Atom minimise = XInternAtom(d, "_NET_WM_ACTION_MINIMIZE", False);
    return !allowed.empty() && std::find(allowed.begin(), allowed.end(), minimise) == allowed.end();
}
} // namespace

OSStatus CollapseWindow(WindowRef w, Boolean collapse) {
    if (!Live(w) || !w->widget)
        return paramErr;
    if (collapse && ManagerRefusesMinimising(w))
        return unimpErr;
    if (collapse)
        gtk_window_iconify(GTK_WINDOW(w->widget));
    else
        gtk_window_deiconify(GTK_WINDOW(w->widget));
    return noErr;
}

Boolean IsWindowCollapsed(WindowRef w) {
    GdkWindow* g = Live(w) ? Gdk(w) : nullptr;
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void BringToFront(WindowRef w) {
    if (!Live(w))
        return;
    InsertAtFrontOfLevel(w);
    RestackNative(w);
}

void SelectWindow(WindowRef w) {
    if (!Live(w))
        return;
    // Presenting may raise the window above every other; the restack after it
    // puts it back under the windows of higher levels.
    if (TakesActivation(w) && w->visible && !IsPopupClass(w->windowClass))
        gtk_window_present(GTK_WINDOW(w->widget));
    BringToFront(w);
    if (TakesActivation(w))
        SetActive(w);
}

void SendBehind(WindowRef w, WindowRef behind) {
    if (!Live(w) || w == behind)
        return;
    RemoveFromOrder(w);
    if (Live(behind) && LevelOf(behind) == LevelOf(w)) {
        auto it = std::find(gOrder.begin(), gOrder.end(), behind);
        gOrder.insert(it + 1, w);
    } else {
        auto it = std::find_if(gOrder.begin(), gOrder.end(),
                               [&](WindowRef o) { return LevelOf(o) < LevelOf(w); });
        gOrder.insert(it, w);
    }
    RestackNative(w);
}

Boolean IsWindowActive(WindowRef w) {
    return Live(w) && w->active;
}
Boolean IsWindowHilited(WindowRef w) {
    return IsWindowActive(w);
}

WindowRef FrontWindow() {
    for (WindowRef w : gOrder)
        if (w->visible)
            return w;
    return nullptr;
}

WindowRef FrontNonFloatingWindow() {
    for (WindowRef w : gOrder)
        if (w->visible && LevelOf(w) <= kCGNormalWindowLevel)
            return w;
    return nullptr;
}

WindowRef GetNextWindow(WindowRef w) {
    auto it = std::find(gOrder.begin(), gOrder.end(), w);
    if (it == gOrder.end())
        return nullptr;
    for (++it; it != gOrder.end(); ++it)
        if ((*it)->visible)
            return *it;
    return nullptr;
}

namespace {
WindowRef FindOfClass(std::vector<WindowRef>::iterator from, WindowClass cls, bool visible) {
    for (auto it = from; it != gOrder.end(); ++it)
        if ((cls == kAllWindowClasses || (*it)->windowClass == cls) && (!visible || (*it)->visible))
            return *it;
    return nullptr;
}
} // namespace

WindowRef GetFrontWindowOfClass(WindowClass cls, Boolean mustBeVisible) {
    return FindOfClass(gOrder.begin(), cls, mustBeVisible);
}

WindowRef GetNextWindowOfClass(WindowRef w, WindowClass cls, Boolean mustBeVisible) {
    auto it = std::find(gOrder.begin(), gOrder.end(), w);
    if (it == gOrder.end())
        return nullptr;
    return FindOfClass(it + 1, cls, mustBeVisible);
}

// ---- Bounds -------------------------------------------------------------------

OSStatus GetWindowBounds(WindowRef w, WindowRegionCode code, Rect* bounds) {
    if (!Live(w) || !bounds)
        return paramErr;
    if (!IsWindowRectCode(code))
        return paramErr;
    *bounds = code == kWindowStructureRgn ? Frame(w) : w->content;
    return noErr;
}

OSStatus SetWindowBounds(WindowRef w, WindowRegionCode code, const Rect* bounds) {
    if (!Live(w) || !bounds)
        return paramErr;
    if (!IsWindowRectCode(code))
        return paramErr;
    Rect content = *bounds;
    if (code == kWindowStructureRgn) {
        const Rect& b = w->borders;
        content = Rect{SInt16(content.top + b.top), SInt16(content.left + b.left),
                       SInt16(content.bottom - b.bottom), SInt16(content.right - b.right)};
    }
    bool resized = Width(content) != Width(w->content) || Height(content) != Height(w->content);
    bool moved = content.left != w->content.left || content.top != w->content.top;
    if (!resized && !moved)
        return noErr;
    w->content = content;
    if (resized) {
        FitPorts(w);
        InvalidateAll(w);
    }
    PlaceNative(w);
    if (resized) {
        ClipOpaquePixels(w);
        ApplyShapes(w);
    }
    if (w->defProc)
        w->defProc(0, w, kPXWindowMsgBoundsChanged, nullptr);
    if (resized && Live(w))
        RefreshFrame(w);
    Send(w, kEventWindowBoundsChanged);
    return noErr;
}

SInt32 PXFindWindowPart(WindowRef w, Point global) {
    if (!Live(w))
        return wNoHit;
    if (!w->defProc)
        return wInContent;
    GrafPtr saved;
    GetPort(&saved);
    const SInt32 part = w->defProc(0, w, kWindowMsgHitTest, &global);
    SetPort(saved);
    return part;
}

OSStatus GetWindowRegion(WindowRef w, WindowRegionCode code, RgnHandle region) {
    if (!Live(w) || !region)
        return paramErr;
    if (w->defProc) {
        GetWindowRegionRec rec{region, code};
        GrafPtr saved;
        GetPort(&saved);
        SInt32 answer = w->defProc(0, w, kWindowMsgGetRegion, &rec);
        SetPort(saved);
        if (answer != eventNotHandledErr)
            return noErr;
    }
    if (IsWindowRectCode(code) || (code == kWindowOpaqueRgn && !w->rgba)) {
        const Rect bounds = code == kWindowStructureRgn ? Frame(w) : w->content;
        RectRgn(region, &bounds);
        if (w->shape && code == kWindowStructureRgn) {
            RgnHandle s = NewRgn();
            cairo_region_destroy(s->region);
            s->region = cairo_region_copy(w->shape);
            OffsetRgn(s, w->content.left, w->content.top);
            SectRgn(region, s, region);
            DisposeRgn(s);
        }
        return noErr;
    }
    SetEmptyRgn(region);
    return noErr;
}

void MoveWindow(WindowRef w, SInt16 h, SInt16 v, Boolean) {
    if (!Live(w))
        return;
    Rect r = w->content;
    OffsetRect(&r, SInt16(h - r.left), SInt16(v - r.top));
    SetWindowBounds(w, kWindowContentRgn, &r);
}

OSStatus MoveWindowStructure(WindowRef w, SInt16 h, SInt16 v) {
    if (!Live(w))
        return paramErr;
    MoveWindow(w, SInt16(h + w->borders.left), SInt16(v + w->borders.top), false);
    return noErr;
}

void SizeWindow(WindowRef w, SInt16 width, SInt16 height, Boolean) {
    if (!Live(w) || width < 0 || height < 0)
        return;
    Rect r = w->content;
    r.right = SInt16(r.left + width);
    r.bottom = SInt16(r.top + height);
    SetWindowBounds(w, kWindowContentRgn, &r);
}

OSStatus RepositionWindow(WindowRef w, WindowRef parent, WindowPositionMethod method) {
    if (!Live(w))
        return paramErr;
    Rect screen = PXGetMainScreenBounds();
    bool onParent = method == kWindowCenterOnParentWindow ||
                    method == kWindowCascadeOnParentWindow ||
                    method == kWindowAlertPositionOnParentWindow;
    bool onParentScreen = method == kWindowCenterOnParentWindowScreen ||
                          method == kWindowCascadeOnParentWindowScreen ||
                          method == kWindowAlertPositionOnParentWindowScreen;
    if ((onParent || onParentScreen) && !Live(parent))
        return paramErr;
    if (onParentScreen) {
        // The screens as the program lists them, monitors without an output
        // of their own included (the toolkit leaves those out).
        int centreH = (parent->content.left + parent->content.right) / 2;
        int centreV = (parent->content.top + parent->content.bottom) / 2;
        for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
            const Rect s = (*device)->gdRect;
            if (centreH >= s.left && centreH < s.right && centreV >= s.top && centreV < s.bottom)
                screen = s;
        }
    }
    Rect area = onParent ? parent->content : screen;
    int w0 = Width(w->content), h0 = Height(w->content);
    int left = area.left + (Width(area) - w0) / 2, top = area.top + (Height(area) - h0) / 2;
    switch (method) {
    case kWindowAlertPositionOnMainScreen:
    case kWindowAlertPositionOnParentWindow:
    case kWindowAlertPositionOnParentWindowScreen:
        top = area.top + std::max(0, Height(area) - h0) / 3; // a third of the free space above
        break;
    case kWindowCascadeOnMainScreen:
    case kWindowCascadeOnParentWindowScreen:
        left = area.left + 10;
        top = area.top + 40;
        break;
    case kWindowCascadeOnParentWindow:
        left = area.left + 10;
        top = area.top + 20;
        break;
    default:
        break;
    }
    MoveWindow(w, SInt16(left), SInt16(top), false);
    return noErr;
}

OSStatus ReshapeCustomWindow(WindowRef w) {
    if (!Live(w))
        return paramErr;
    RefreshFrame(w);
    ApplyShapes(w);
    return noErr;
}

// ---- Look and kind --------------------------------------------------------------

OSStatus SetWindowAlpha(WindowRef w, CGFloat alpha) {
    if (!Live(w) || !std::isfinite(alpha))
        return paramErr;
    w->alpha = std::clamp<double>(alpha, 0, 1);
    ApplyAlpha(w);
    return noErr;
}

OSStatus GetWindowAlpha(WindowRef w, CGFloat* alpha) {
    if (!Live(w) || !alpha)
        return paramErr;
    *alpha = CGFloat(w->alpha);
    return noErr;
}

OSStatus GetWindowClass(WindowRef w, WindowClass* cls) {
    if (!Live(w) || !cls)
        return paramErr;
    *cls = w->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef w, WindowAttributes* attrs) {
    if (!Live(w) || !attrs)
        return paramErr;
    *attrs = w->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef w, WindowAttributes set, WindowAttributes clear) {
    if (!Live(w))
        return paramErr;
    w->attributes = (w->attributes | set) & ~clear;
    if (!IsPopupClass(w->windowClass))
        gtk_window_set_accept_focus(GTK_WINDOW(w->widget), TakesActivation(w));
    ApplyShapes(w);
    return noErr;
}

namespace {
// A title as UTF-8 (empty for null); false when it cannot be converted.
bool TitleText(CFStringRef title, std::string* text) {
    char buf[1024] = "";
    if (title && !CFStringGetCString(title, buf, sizeof buf, kCFStringEncodingUTF8))
        return false;
    *text = buf;
    return true;
}

// One of the window's titles as a new string.
OSStatus CopyTitle(WindowRef w, std::string OpaqueWindowPtr::*which, CFStringRef* outTitle) {
    if (!outTitle)
        return paramErr;
    *outTitle = nullptr;
    if (!Live(w))
        return paramErr;
    *outTitle = CFStringCreateWithCString(nullptr, (w->*which).c_str(), kCFStringEncodingUTF8);
    return *outTitle ? OSStatus(noErr) : memFullErr;
}
} // namespace

OSStatus SetWindowTitleWithCFString(WindowRef w, CFStringRef title) {
    std::string buf;
    if (!Live(w) || !TitleText(title, &buf))
        return paramErr;
    const bool changed = w->title != buf;
    w->title = buf;
    if (w->alternateTitle.empty())
        gtk_window_set_title(GTK_WINDOW(w->widget), buf.c_str());
    // A frame shows the title in its title bar.
    if (changed && HasFrame(w))
        InvalidateAll(w);
    return noErr;
}

OSStatus SetWindowAlternateTitle(WindowRef w, CFStringRef title) {
    std::string buf;
    if (!Live(w) || !TitleText(title, &buf))
        return paramErr;
    w->alternateTitle = buf;
    gtk_window_set_title(GTK_WINDOW(w->widget), (buf.empty() ? w->title : buf).c_str());
    return noErr;
}

OSStatus CopyWindowAlternateTitle(WindowRef w, CFStringRef* outTitle) {
    return CopyTitle(w, &OpaqueWindowPtr::alternateTitle, outTitle);
}

OSStatus CopyWindowTitleAsCFString(WindowRef w, CFStringRef* outTitle) {
    return CopyTitle(w, &OpaqueWindowPtr::title, outTitle);
}

void SetWTitle(WindowRef w, ConstStr255Param title) {
    if (!Live(w) || !title)
        return;
    CFRef<CFStringRef> s(CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman));
    SetWindowTitleWithCFString(w, s);
}

void GetWTitle(WindowRef w, Str255 title) {
    if (!title)
        return;
    title[0] = 0;
    if (!Live(w))
        return;
    CFRef<CFStringRef> s(
        CFStringCreateWithCString(nullptr, w->title.c_str(), kCFStringEncodingUTF8));
    if (s)
        CFStringGetPascalString(s, title, 256, kCFStringEncodingMacRoman);
}

OSStatus SetWindowModified(WindowRef w, Boolean modified) {
    if (!Live(w))
        return paramErr;
    if (w->modified == bool(modified))
        return noErr;
    w->modified = modified;
    if (w->defProc)
        w->defProc(0, w, kPXWindowMsgModified, nullptr);
    return noErr;
}

Boolean IsWindowModified(WindowRef w) {
    return Live(w) && w->modified;
}

OSStatus SetWindowProperty(WindowRef w, PropertyCreator creator, PropertyTag tag, UInt32 size,
                           const void* data) {
    if (!Live(w) || (size && !data))
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    w->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef w, PropertyCreator creator, PropertyTag tag, UInt32 bufferSize,
                           UInt32* outActualSize, void* outBuffer) {
    if (!Live(w))
        return paramErr;
    auto found = w->properties.find({creator, tag});
    if (found == w->properties.end())
        return errWindowPropertyNotFound;
    const std::vector<UInt8>& bytes = found->second;
    if (bufferSize != bytes.size() || (!bytes.empty() && !outBuffer))
        return paramErr;
    if (!bytes.empty())
        std::memcpy(outBuffer, bytes.data(), bytes.size());
    if (outActualSize)
        *outActualSize = UInt32(bytes.size());
    return noErr;
}

OSStatus RemoveWindowProperty(WindowRef w, PropertyCreator creator, PropertyTag tag) {
    if (!Live(w))
        return paramErr;
    return w->properties.erase({creator, tag}) ? OSStatus(noErr) : errWindowPropertyNotFound;
}

void SetWRefCon(WindowRef w, long refCon) {
    if (Live(w))
        w->refCon = refCon;
}
long GetWRefCon(WindowRef w) {
    return Live(w) ? w->refCon : 0;
}

// The window manager or compositor draws shadows from the window's shape, so
// a new shape is all a shadow needs.
OSStatus HIWindowInvalidateShadow(WindowRef w) {
    if (!Live(w))
        return paramErr;
    ApplyShapes(w);
    return noErr;
}

// ---- Dock windows and availability -------------------------------------------

OSStatus PXMakeDockWindow(WindowRef w) {
    if (!Live(w) || IsPopupClass(w->windowClass))
        return paramErr;
    GtkWindow* gw = GTK_WINDOW(w->widget);
    w->dock = true;
    // The dock type frees the window from the window manager's placement
    // rules (it may sit partly or wholly off screen) and keeps it out of
    // switchers; i3 would dock it into a bar, so there it floats as a
    // utility window.
    gtk_window_set_type_hint(gw, DockTypeBecomesPanel() ? GDK_WINDOW_TYPE_HINT_UTILITY
                                                        : GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_set_skip_taskbar_hint(gw, TRUE);
    gtk_window_set_skip_pager_hint(gw, TRUE);
    ApplyLevel(w);
    return noErr;
}

OSStatus HIWindowChangeAvailability(WindowRef w, UInt32 set, UInt32 clear) {
    if (!Live(w) || IsPopupClass(w->windowClass))
        return paramErr;
    bool sticky = w->sticky;
    if (set & kHIWindowVisibleInAllSpaces)
        sticky = true;
    else if (clear & kHIWindowVisibleInAllSpaces)
        sticky = false;
    if (sticky != w->sticky) {
        w->sticky = sticky;
        if (sticky)
            gtk_window_stick(GTK_WINDOW(w->widget));
        else
            gtk_window_unstick(GTK_WINDOW(w->widget));
    }
    // Whether a window shows in the desktop's window overview is not the
    // program's to say (the overviews leave out what skips the task bar).
    return (set | clear) & kHIWindowExposeHidden ? unimpErr : noErr;
}

OSStatus HIWindowGetAvailability(WindowRef w, UInt32* availability) {
    if (!Live(w) || !availability)
        return paramErr;
    *availability = w->sticky ? UInt32(kHIWindowVisibleInAllSpaces) : 0u;
    return noErr;
}

namespace {
// Replaces one of a live window's local regions (input or shape).
OSStatus SetLocalRegion(WindowRef w, cairo_region_t** slot, RgnHandle region) {
    if (*slot)
        cairo_region_destroy(*slot);
    *slot = region ? cairo_region_copy(region->region) : nullptr;
    ApplyShapes(w);
    return noErr;
}
} // namespace

OSStatus PXSetWindowInputRegion(WindowRef w, RgnHandle region) {
    return Live(w) ? SetLocalRegion(w, &w->input, region) : paramErr;
}
OSStatus PXSetWindowShapeRegion(WindowRef w, RgnHandle region) {
    return Live(w) ? SetLocalRegion(w, &w->shape, region) : paramErr;
}

// ---- A window's group and level ---------------------------------------------

WindowGroupRef GetWindowGroup(WindowRef w) {
    return Live(w) ? w->group : nullptr;
}

OSStatus SetWindowGroup(WindowRef w, WindowGroupRef g) {
    if (!Live(w) || !g)
        return paramErr;
    RetainWindowGroup(g);
    ReleaseWindowGroup(w->group);
    w->group = g;
    ApplyLevel(w);
    InsertAtFrontOfLevel(w);
    RestackNative(w);
    return noErr;
}

OSStatus SetWindowGroupLevel(WindowGroupRef g, CGWindowLevel level) {
    if (!g)
        return paramErr;
    g->level = level;
    std::vector<WindowRef> members;
    for (WindowRef w : gOrder)
        if (w->group == g)
            members.push_back(w);
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        ApplyLevel(*it);
        InsertAtFrontOfLevel(*it);
        RestackNative(*it);
    }
    return noErr;
}

CGWindowLevel PXGetWindowLevel(WindowRef w) {
    return Live(w) ? LevelOf(w) : 0;
}

// ---- Drawing ------------------------------------------------------------------

CGrafPtr GetWindowPort(WindowRef w) {
    return Live(w) ? w->port : nullptr;
}

CGrafPtr GetWindowStructurePort(WindowRef w) {
    return Live(w) ? w->structurePort : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port) {
    return IsValidPort(port) && Live(port->window) ? port->window : nullptr;
}

Rect* GetWindowPortBounds(WindowRef w, Rect* bounds) {
    if (!bounds)
        return nullptr;
    *bounds = Live(w) ? Rect{0, 0, SInt16(Height(w->content)), SInt16(Width(w->content))}
                      : Rect{0, 0, 0, 0};
    return bounds;
}

OSStatus InvalWindowRect(WindowRef w, const Rect* bounds) {
    if (!Live(w) || !bounds)
        return paramErr;
    ScheduleRect(w, CairoRect(*bounds));
    return noErr;
}

OSStatus InvalWindowRgn(WindowRef w, RgnHandle region) {
    if (!Live(w) || !region)
        return paramErr;
    if (!cairo_region_is_empty(region->region))
        ScheduleUpdate(w, region->region);
    return noErr;
}

OSStatus ValidWindowRect(WindowRef w, const Rect* bounds) {
    if (!Live(w) || !bounds)
        return paramErr;
    cairo_rectangle_int_t r = CairoRect(*bounds);
    if (w->update && r.width > 0 && r.height > 0) {
        cairo_region_t* area = cairo_region_create_rectangle(&r);
        cairo_region_subtract(w->update, area);
        cairo_region_destroy(area);
    }
    return noErr;
}

Boolean IsWindowUpdatePending(WindowRef w) {
    return Live(w) && w->update && !cairo_region_is_empty(w->update);
}

void PXUpdatePendingWindows() {
    std::vector<WindowRef> order = gOrder; // handlers may make or dispose windows
    for (WindowRef w : order)
        if (Live(w) && w->visible)
            DrawPendingUpdate(w);
}

// ---- Events -----------------------------------------------------------------

EventTime GetCurrentEventTime() {
    return MonotonicSeconds();
}

EventTargetRef GetWindowEventTarget(WindowRef w) {
    return Live(w) ? &w->target : nullptr;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    if (!target || !handler || (numTypes && !list))
        return paramErr;
    auto* h = new PXHandler{target, handler, {list, list + numTypes}, userData};
    target->handlers.push_back(h);
    auto ref = reinterpret_cast<EventHandlerRef>(h);
    gHandlers.insert(ref);
    if (outRef)
        *outRef = ref;
    return noErr;
}

OSStatus InstallWindowEventHandler(WindowRef w, EventHandlerUPP handler, UInt32 numTypes,
                                   const EventTypeSpec* list, void* userData,
                                   EventHandlerRef* outRef) {
    if (!Live(w))
        return paramErr;
    return InstallEventHandler(&w->target, handler, numTypes, list, userData, outRef);
}

OSStatus RemoveEventHandler(EventHandlerRef ref) {
    if (!ref || !gHandlers.count(ref))
        return paramErr;
    gHandlers.erase(ref);
    auto* h = reinterpret_cast<PXHandler*>(ref);
    h->removed = true;
    // Freed now unless an event on its target is being handled.
    for (WindowRef w : gLive)
        if (&w->target == h->target && w->busy)
            return noErr;
    PurgeRemoved(h->target);
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event) {
    if (!next || !event)
        return paramErr;
    return DispatchFrom(next->target, next->nextIndex, event);
}

UInt32 GetEventClass(EventRef e) {
    return e ? e->eventClass : 0;
}
UInt32 GetEventKind(EventRef e) {
    return e ? e->kind : 0;
}
EventTime GetEventTime(EventRef e) {
    return e ? e->time : 0;
}
WindowRef PXGetEventWindow(EventRef e) {
    return e && Live(e->window) ? e->window : nullptr;
}

OSStatus PXSendWindowEvent(WindowRef w, UInt32 kind) {
    if (!Live(w))
        return paramErr;
    return Send(w, kind);
}

// ---- Screens ----------------------------------------------------------------------

namespace {
Rect MonitorRect(GdkMonitor* m) {
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    return Rect{SInt16(g.y), SInt16(g.x), SInt16(g.y + g.height), SInt16(g.x + g.width)};
}
} // namespace

Rect PXGetMainScreenBounds() {
    if (!PXToolkitInit())
        return Rect{0, 0, 0, 0};
    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    if (!m)
        m = gdk_display_get_monitor(d, 0);
    return m ? MonitorRect(m) : Rect{0, 0, 0, 0};
}

int PXGetScreenCount() {
    return PXToolkitInit() ? gdk_display_get_n_monitors(gdk_display_get_default()) : 0;
}

Rect PXGetScreenBounds(int index) {
    if (!PXToolkitInit())
        return Rect{0, 0, 0, 0};
    GdkMonitor* m = gdk_display_get_monitor(gdk_display_get_default(), index);
    return m ? MonitorRect(m) : Rect{0, 0, 0, 0};
}

// ---- For tests and the platform ----------------------------------------------------

unsigned long PXGetNativeWindowFromWindowRef(WindowRef w) {
    GdkWindow* g = Live(w) ? Gdk(w) : nullptr;
    return g ? GDK_WINDOW_XID(g) : 0;
}

void* PXGetWindowToolkitWidget(WindowRef w) {
    return Live(w) ? w->widget : nullptr;
}

void PXSyncDisplay() {
    if (!PXToolkitReady())
        return;
    pxwin::PushKeptPlaces();
    XSync(XDisplayOf(), False);
}

namespace {

bool HasAboveState(Display* d, Window xid) {
    Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    std::vector<unsigned long> states = ReadProperty(d, xid, "_NET_WM_STATE", XA_ATOM, 64);
    return std::find(states.begin(), states.end(), above) != states.end();
}
} // namespace

bool PXQueryXWindow(unsigned long xid, PXXWindowInfo* info) {
    if (!info || !PXToolkitReady())
        return false;
    PXSyncDisplay();
    Display* d = XDisplayOf();
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, xid, &a))
        return false;
    Window root = DefaultRootWindow(d), child;
    int x = 0, y = 0;
    XTranslateCoordinates(d, xid, root, 0, 0, &x, &y, &child);
    *info = PXXWindowInfo{x,
                          y,
                          a.width,
                          a.height,
                          a.map_state == IsViewable,
                          false,
                          1.0,
                          bool(a.override_redirect) || HasAboveState(d, xid),
                          -1};
    std::vector<unsigned long> opacity =
        ReadProperty(d, xid, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, 1);
    if (opacity.size() == 1) {
        info->hasOpacity = true;
        info->opacity = double(opacity[0] & 0xFFFFFFFFu) / 0xFFFFFFFFu;
    }
    Window r, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &r, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == xid)
                info->stackIndex = int(i);
        XFree(children);
    }
    return true;
}

bool PXQueryXWindowManagerHints(unsigned long xid, PXXWindowManagerHints* hints) {
    if (!hints || !PXToolkitReady())
        return false;
    Display* d = XDisplayOf();
    XSync(d, False);
    XWindowAttributes a;
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    bool exists = XGetWindowAttributes(d, xid, &a) != 0;
    std::vector<unsigned long> states = ReadProperty(d, xid, "_NET_WM_STATE", XA_ATOM, 64);
    std::vector<unsigned long> types = ReadProperty(d, xid, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16);
    std::vector<unsigned long> desktop = ReadProperty(d, xid, "_NET_WM_DESKTOP", XA_CARDINAL, 1);
    Atom wmState = XInternAtom(d, "WM_STATE", False);
    std::vector<unsigned long> managed = ReadProperty(d, xid, "WM_STATE", wmState, 2);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    if (!exists)
        return false;
    auto has = [d](const std::vector<unsigned long>& atoms, const char* name) {
        Atom atom = XInternAtom(d, name, False);
        return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
    };
    *hints = PXXWindowManagerHints{has(types, "_NET_WM_WINDOW_TYPE_DOCK"),
                                   has(types, "_NET_WM_WINDOW_TYPE_UTILITY"),
                                   has(states, "_NET_WM_STATE_ABOVE"),
                                   has(states, "_NET_WM_STATE_BELOW"),
                                   has(states, "_NET_WM_STATE_STICKY"),
                                   has(states, "_NET_WM_STATE_SKIP_TASKBAR"),
                                   has(states, "_NET_WM_STATE_SKIP_PAGER"),
                                   desktop.size() == 1 ? long(desktop[0] & 0xFFFFFFFFu) : -1,
                                   !managed.empty(),
                                   !managed.empty() && managed[0] == IconicState,
                                   has(states, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                                       has(states, "_NET_WM_STATE_MAXIMIZED_HORZ")};
    return true;
}

bool PXReadXWindowPixel(unsigned long xid, int x, int y, UInt32* rgb) {
    if (!rgb || !PXToolkitReady())
        return false;
    Display* d = XDisplayOf();
    XSync(d, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, xid, &a) || x < 0 || y < 0 || x >= a.width || y >= a.height)
        return false;
    // Read from the root so that what is on screen counts (shape included).
    Window root = DefaultRootWindow(d), child;
    int rx = 0, ry = 0;
    XTranslateCoordinates(d, xid, root, x, y, &rx, &ry, &child);
    XImage* img = XGetImage(d, root, rx, ry, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return false;
    *rgb = UInt32(XGetPixel(img, 0, 0) & 0xFFFFFF);
    XDestroyImage(img);
    return true;
}
