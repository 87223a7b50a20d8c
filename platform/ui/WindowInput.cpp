// The windows' input: the pointer's buttons, moves and crossings, the keys
// and the wheel, each handed to the program's input receiver as the X server
// stamped it, and the mouse-tracking regions whose definitions hear the
// pointer come and go.
#include "platform/events/Keyboard.h"
#include "platform/graphics/PortsPrivate.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/ClickCounting.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/WindowRecords.h"
#include "platform/ui/Windows.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <gtk/gtk.h>
#include <optional>
#include <string>

namespace {

using pxwin::EndDispatch;
using pxwin::Frame;
using pxwin::Live;

// The program window the pointer is in, kept from the windows' crossing
// events, so that no one needs to ask the display.
WindowRef gPointerWindow = nullptr;

void TrackPointer(WindowRef w, int h, int v, bool outside);

// ---- Input -------------------------------------------------------------------

PXWindowInputProc gInputProc = nullptr;

// The tick count of the moment the X server stamped an event. The program
// may handle an event long after it happened (on a loaded machine), and what
// compares events' ticks, a double click above all, must see when they
// happened. A server on this machine (Xorg, Xvfb, Xwayland) stamps events
// with the monotonic clock the tick count reads, so an event's age is the
// clock's time less its stamp. A stamp of another clock (a server elsewhere)
// gives no age that can be trusted, and the event is taken as of now.
UInt32 TicksAtServerTime(guint32 serverMillis) {
    constexpr SInt32 kLongestAgeMillis = 60 * 1000;
    constexpr SInt32 kClockSlackMillis = 20; // a stamp read from a coarser clock
    const UInt32 now = TickCount();
    if (serverMillis == GDK_CURRENT_TIME)
        return now;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const guint32 localMillis = guint32(UInt64(ts.tv_sec) * 1000 + UInt64(ts.tv_nsec) / 1000000);
    const SInt32 age = SInt32(localMillis - serverMillis);
    if (age < -kClockSlackMillis || age > kLongestAgeMillis)
        return now;
    return now - UInt32(std::max(age, 0) * 60 / 1000);
}

PXWindowInput InputAt(PXWindowInputKind kind, double rootX, double rootY, guint state,
                      guint32 serverTime) {
    PXWindowInput in{};
    in.kind = kind;
    in.where = Point{SInt16(std::floor(rootY)), SInt16(std::floor(rootX))};
    in.when = TicksAtServerTime(serverTime);
    in.time = GetCurrentEventTime();
    in.modifiers = PXModifiersFromToolkitState(state);
    in.keyCode = 0xFFFF;
    return in;
}

// The X server hands the toolkit a pointer or key event of a synthetic
// device (XTest, remote desktops) once for the device and once for the core
// pointer or keyboard it drives; the second copy, identical in every field,
// is dropped, so that one press is one click. The copy of a button press
// need not come next: while the press's handling runs a loop of its own (a
// menu), its release and the release's copy may come first, and the press's
// copy would then open the menu again.
bool RepeatsLastEvent(const GdkEvent* event) {
    struct Seen {
        GdkEventType type;
        guint32 time;
        guint detail, state;
        double x, y;
        GdkWindow* window;
        bool operator==(const Seen& o) const {
            return type == o.type && time == o.time && detail == o.detail && state == o.state &&
                   x == o.x && y == o.y && window == o.window;
        }
    };
    static Seen last{};
    static std::optional<Seen> pressWithoutCopy;
    Seen now{event->type, gdk_event_get_time(event), 0, 0, 0, 0, event->any.window};
    GdkModifierType state{};
    gdk_event_get_state(event, &state);
    now.state = state;
    gdk_event_get_root_coords(event, &now.x, &now.y);
    if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)
        now.detail = event->key.hardware_keycode;
    else if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE)
        now.detail = event->button.button;
    const bool copy = now == last || (pressWithoutCopy && now == *pressWithoutCopy);
    if (copy && pressWithoutCopy && now == *pressWithoutCopy)
        pressWithoutCopy.reset();
    else if (!copy && now.type == GDK_BUTTON_PRESS)
        pressWithoutCopy = now;
    last = now;
    return copy;
}

// The window is kept allocated while its receiver runs, as while its
// handlers run.
// Hands the input to the program; false when the program disposed of the
// window meanwhile, so that the toolkit goes no further with the event.
bool Deliver(WindowRef w, const PXWindowInput& in) {
    if (!gInputProc || !Live(w))
        return true;
    ++w->busy;
    gInputProc(w, in);
    const bool kept = !w->disposed;
    EndDispatch(w);
    return kept;
}

gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)
        return FALSE; // the press itself came first, with its count
    if (RepeatsLastEvent(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    const bool down = event->type == GDK_BUTTON_PRESS;
    // The state is that before the event: the button's own bit is set to
    // what it is after it.
    guint state = event->state;
    if (event->button == 1)
        state = down ? (state | GDK_BUTTON1_MASK) : (state & ~GDK_BUTTON1_MASK);
    PXWindowInput in = InputAt(down ? kPXInputMouseDown : kPXInputMouseUp, event->x_root,
                               event->y_root, state, event->time);
    in.button = UInt8(event->button);
    in.clickCount =
        down ? PXCountClick(w, UInt8(event->button), event->time, event->x_root, event->y_root) : 1;
    return Deliver(w, in) ? FALSE : TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (RepeatsLastEvent(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    static guint16 lastDown = 0;
    const bool down = event->type == GDK_KEY_PRESS;
    PXWindowInputKind kind = !down                                 ? kPXInputKeyUp
                             : lastDown == event->hardware_keycode ? kPXInputKeyRepeat
                                                                   : kPXInputKeyDown;
    lastDown = down ? event->hardware_keycode : 0;
    Point mouse = {0, 0};
    PXGetGlobalMouse(&mouse);
    PXWindowInput in = InputAt(kind, mouse.h, mouse.v, event->state, event->time);
    UInt16 virtualKey = 0;
    if (PXVirtualKeyForXKeyCode(event->hardware_keycode, &virtualKey))
        in.keyCode = virtualKey;
    std::u16string text = PXCharactersForKeySymbol(event->keyval);
    in.textLength = UInt8(std::min<size_t>(text.size(), kPXInputMaxText));
    std::copy_n(text.begin(), in.textLength, in.text);
    return Deliver(w, in) ? FALSE : TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (RepeatsLastEvent(reinterpret_cast<GdkEvent*>(event)))
        return FALSE;
    SInt32 delta = event->direction == GDK_SCROLL_UP     ? 1
                   : event->direction == GDK_SCROLL_DOWN ? -1
                                                         : 0;
    if (delta == 0)
        return FALSE;
    PXWindowInput in =
        InputAt(kPXInputWheel, event->x_root, event->y_root, event->state, event->time);
    in.wheelDelta = delta;
    Deliver(w, in);
    return FALSE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (event->detail == GDK_NOTIFY_INFERIOR)
        return FALSE; // into or out of a child: still inside
    const bool entered = event->type == GDK_ENTER_NOTIFY;
    if (entered)
        gPointerWindow = w;
    else if (gPointerWindow == w)
        gPointerWindow = nullptr;
    if (Live(w))
        TrackPointer(w, Frame(w).left + int(event->x), Frame(w).top + int(event->y), !entered);
    Deliver(w, InputAt(entered ? kPXInputMouseEntered : kPXInputMouseExited, event->x_root,
                       event->y_root, event->state, event->time));
    return FALSE;
}

// Tells the definition of each enabled tracking region the pointer entered
// or left.
void TrackPointer(WindowRef w, int h, int v, bool outside) {
    for (size_t i = 0; i < w->tracking.size() && Live(w); ++i) {
        MouseTrackingRef r = w->tracking[i];
        bool inside = r->enabled && !outside && cairo_region_contains_point(r->region, h, v);
        if (inside == r->inside)
            continue;
        r->inside = inside;
        if (w->defProc)
            w->defProc(0, w, inside ? kPXWindowMsgMouseEntered : kPXWindowMsgMouseExited, r);
    }
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto w = static_cast<WindowRef>(data);
    if (Live(w))
        TrackPointer(w, Frame(w).left + int(event->x), Frame(w).top + int(event->y), false);
    Deliver(w,
            InputAt(kPXInputMouseMoved, event->x_root, event->y_root, event->state, event->time));
    return FALSE;
}

void WatchMotion(WindowRef w) {
    bool any = std::any_of(w->tracking.begin(), w->tracking.end(),
                           [](MouseTrackingRef r) { return r->enabled; });
    if (any && w->widget)
        gtk_widget_add_events(w->widget, GDK_POINTER_MOTION_MASK);
}

} // namespace

void pxwin::ForgetPointerWindow(WindowRef w) {
    if (gPointerWindow == w)
        gPointerWindow = nullptr;
}

void pxwin::ConnectInput(WindowRef w) {
    gtk_widget_add_events(w->widget, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(w->widget, "enter-notify-event", G_CALLBACK(OnCrossing), w);
    g_signal_connect(w->widget, "leave-notify-event", G_CALLBACK(OnCrossing), w);
    g_signal_connect(w->widget, "motion-notify-event", G_CALLBACK(OnMotion), w);
    // Motion comes only while the pointer is over the window.
    gtk_widget_add_events(w->widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                         GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK |
                                         GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK);
    g_signal_connect(w->widget, "button-press-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->widget, "button-release-event", G_CALLBACK(OnButton), w);
    g_signal_connect(w->widget, "key-press-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->widget, "key-release-event", G_CALLBACK(OnKey), w);
    g_signal_connect(w->widget, "scroll-event", G_CALLBACK(OnScroll), w);
}

// ---- Mouse-tracking regions ---------------------------------------------------

namespace {
bool LiveRegion(MouseTrackingRef r) {
    return r && Live(r->window) &&
           std::find(r->window->tracking.begin(), r->window->tracking.end(), r) !=
               r->window->tracking.end();
}
} // namespace

OSStatus CreateMouseTrackingRegion(WindowRef w, RgnHandle globalRegion, RgnHandle,
                                   MouseTrackingOptions, MouseTrackingRegionID id, void*,
                                   EventTargetRef, MouseTrackingRef* out) {
    if (!out)
        return paramErr;
    *out = nullptr;
    if (!Live(w) || !globalRegion)
        return paramErr;
    *out = new OpaqueMouseTrackingRef{w, cairo_region_copy(globalRegion->region), id};
    w->tracking.push_back(*out);
    return noErr;
}

OSStatus ChangeMouseTrackingRegion(MouseTrackingRef r, RgnHandle globalRegion, RgnHandle) {
    if (!LiveRegion(r) || !globalRegion)
        return paramErr;
    cairo_region_destroy(r->region);
    r->region = cairo_region_copy(globalRegion->region);
    return noErr;
}

OSStatus SetMouseTrackingRegionEnabled(MouseTrackingRef r, Boolean enabled) {
    if (!LiveRegion(r))
        return paramErr;
    r->enabled = enabled;
    WatchMotion(r->window);
    return noErr;
}

OSStatus GetMouseTrackingRegionID(MouseTrackingRef r, MouseTrackingRegionID* outID) {
    if (!LiveRegion(r) || !outID)
        return paramErr;
    *outID = r->id;
    return noErr;
}

OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef r) {
    if (!LiveRegion(r))
        return paramErr;
    auto& list = r->window->tracking;
    list.erase(std::find(list.begin(), list.end(), r));
    cairo_region_destroy(r->region);
    delete r;
    return noErr;
}

void PXSetWindowInputProc(PXWindowInputProc proc) {
    gInputProc = proc;
}

void PXWindowPointerMoved(WindowRef w, Point global, Boolean outside) {
    if (Live(w))
        TrackPointer(w, global.h, global.v, outside);
}
WindowRef PXWindowUnderPointer() {
    return Live(gPointerWindow) ? gPointerWindow : nullptr;
}