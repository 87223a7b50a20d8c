#include "platform/services/EventQueue.h"

#include "platform/desktop/Desktop.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <vector>

namespace {

UInt32 gSwallowedClicks = 0;
// Buttons whose press a modal pass dropped: their release is dropped too.
UInt32 gDroppedButtons = 0;
// Nesting of modal passes, and the main-loop depth the outermost one runs
// its events at: a dialog's own loop run from inside a pass (an Apple event
// showing an alert) dispatches deeper and keeps its clicks.
int gPassNesting = 0;
int gPassDispatchDepth = 0;

bool IsButtonEvent(const GdkEvent* e) {
    return e->type == GDK_BUTTON_PRESS || e->type == GDK_2BUTTON_PRESS ||
           e->type == GDK_3BUTTON_PRESS || e->type == GDK_BUTTON_RELEASE;
}

UInt32 ButtonBit(const GdkEvent* e) {
    guint b = e->button.button;
    return b < 32 ? 1u << b : 0;
}

// True when the event is one the pass drops: a press on one of the program's
// windows, or the release that ends a dropped press.
bool SwallowClick(const GdkEvent* e) {
    if (!IsButtonEvent(e) || g_main_depth() != gPassDispatchDepth)
        return false;
    if (e->type == GDK_BUTTON_RELEASE) {
        if (!(gDroppedButtons & ButtonBit(e)))
            return false;
        gDroppedButtons &= ~ButtonBit(e);
        return true;
    }
    if (e->type == GDK_BUTTON_PRESS) {
        gSwallowedClicks++;
        gDroppedButtons |= ButtonBit(e);
    }
    return true; // double and triple clicks follow a dropped press
}

void ModalEventHandler(GdkEvent* e, gpointer) {
    if (SwallowClick(e))
        return;
    gtk_main_do_event(e);
}

void ToolkitEventHandler(GdkEvent* e, gpointer) {
    gtk_main_do_event(e);
}

void RestoreToolkitHandler() {
    gdk_event_handler_set(ToolkitEventHandler, nullptr, nullptr);
}

// Installs the modal handler for the outermost pass and restores the
// toolkit's own when it ends.
struct ModalHandlerScope {
    bool toolkit;
    ModalHandlerScope() : toolkit(PXToolkitReady()) {
        if (toolkit && gPassNesting++ == 0) {
            gPassDispatchDepth = g_main_depth() + 1;
            gdk_event_handler_set(ModalEventHandler, nullptr, nullptr);
        }
    }
    ~ModalHandlerScope() {
        if (toolkit && --gPassNesting == 0)
            RestoreToolkitHandler();
    }
};

bool QueryPointer(gint* x, gint* y, GdkModifierType* mask) {
    if (!PXToolkitReady())
        return false;
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return false;
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    gdk_window_get_device_position(root, pointer, x, y, mask);
    return true;
}

EventModifiers ModifiersFromMask(GdkModifierType mask) {
    return PXModifiersFromToolkitState(mask);
}

// Every event the toolkit has queued now, taken off the queue in order.
std::vector<GdkEvent*> TakeQueuedEvents() {
    std::vector<GdkEvent*> events;
    for (int i = 0; i < 10000; i++) {
        GdkEvent* e = gdk_event_get();
        if (!e)
            break;
        events.push_back(e);
    }
    return events;
}

// Puts events back at the end of the queue, in their order.
void PutBack(std::vector<GdkEvent*>& events) {
    for (GdkEvent* e : events) {
        gdk_event_put(e);
        gdk_event_free(e);
    }
    events.clear();
}

bool IsRedrawOrActivation(const GdkEvent* e) {
    switch (e->type) {
    case GDK_EXPOSE:
    case GDK_CONFIGURE:
    case GDK_MAP:
    case GDK_UNMAP:
    case GDK_FOCUS_CHANGE:
    case GDK_VISIBILITY_NOTIFY:
    case GDK_WINDOW_STATE:
    case GDK_PROPERTY_NOTIFY:
    case GDK_DAMAGE:
        return true;
    default:
        return false;
    }
}

bool IsCancelKey(const GdkEvent* e) {
    if (e->type != GDK_KEY_PRESS)
        return false;
    guint key = e->key.keyval;
    if (key == GDK_KEY_Escape)
        return true;
    return key == GDK_KEY_period && (e->key.state & GDK_CONTROL_MASK);
}

} // namespace

// ---- The modal event pass ---------------------------------------------------

bool PXProgramIsInFront() {
    return PXOwnWindowIsActive();
}

bool PXRunModalPass(UInt32 sleepTicks, bool wasInFront, PXModalPassResult* result) {
    PXModalPassResult r{};
    UInt32 before = gSwallowedClicks;
    bool toolkit;
    {
        ModalHandlerScope scope;
        toolkit = scope.toolkit;
        PXRunEventsFor(sleepTicks * 1000 / 60);
    }
    r.clicksSwallowed = gSwallowedClicks - before;
    r.inFront = toolkit && PXProgramIsInFront();
    r.frontChanged = toolkit && r.inFront != wasInFront;
    PXGetMouseAndModifiers(&r.mouse, &r.modifiers);
    if (result)
        *result = r;
    return toolkit;
}

int PXFlushUpdateAndActivateEvents() {
    if (!PXToolkitReady())
        return 0;
    std::vector<GdkEvent*> events = TakeQueuedEvents();
    std::vector<GdkEvent*> kept;
    int run = 0;
    for (GdkEvent* e : events) {
        if (IsRedrawOrActivation(e)) {
            gtk_main_do_event(e);
            gdk_event_free(e);
            run++;
        } else {
            kept.push_back(e);
        }
    }
    PutBack(kept);
    PXUpdatePendingWindows();
    return run;
}

UInt32 PXCountSwallowedClicks() {
    return gSwallowedClicks;
}

// ---- Keyboard and mouse -----------------------------------------------------

Boolean CheckEventQueueForUserCancel() {
    if (!PXToolkitReady())
        return false;
    std::vector<GdkEvent*> events = TakeQueuedEvents();
    std::vector<GdkEvent*> kept;
    bool cancel = false;
    for (GdkEvent* e : events) {
        if (!cancel && IsCancelKey(e)) {
            cancel = true;
            gdk_event_free(e);
        } else {
            kept.push_back(e);
        }
    }
    PutBack(kept);
    return cancel;
}

bool PXGetMouseAndModifiers(Point* where, EventModifiers* modifiers) {
    gint x = 0, y = 0;
    GdkModifierType mask = GdkModifierType(0);
    if (!QueryPointer(&x, &y, &mask))
        return false;
    if (where)
        *where = Point{SInt16(y), SInt16(x)};
    if (modifiers)
        *modifiers = ModifiersFromMask(mask);
    return true;
}

bool PXGetGlobalMouse(Point* where) {
    return PXGetMouseAndModifiers(where, nullptr);
}

void GetGlobalMouse(Point* where) {
    if (where && !PXGetGlobalMouse(where))
        *where = Point{0, 0};
}

Boolean Button() {
    gint x, y;
    GdkModifierType mask = GdkModifierType(0);
    return QueryPointer(&x, &y, &mask) && (mask & GDK_BUTTON1_MASK);
}

Boolean StillDown() {
    return Button();
}

void Delay(UInt32 numTicks, UInt32* finalTicks) {
    if (numTicks)
        g_usleep(gulong(numTicks) * G_USEC_PER_SEC / 60);
    if (finalTicks)
        *finalTicks = TickCount();
}

// ---- Mouse tracking ---------------------------------------------------------

namespace {

struct PointerState {
    gint x = 0, y = 0;
    GdkModifierType mask = GdkModifierType(0);
};

constexpr guint kKeyMask = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK |
                           GDK_MOD4_MASK | GDK_LOCK_MASK;

MouseTrackingResult Compare(const PointerState& was, const PointerState& now) {
    bool wasDown = was.mask & GDK_BUTTON1_MASK, isDown = now.mask & GDK_BUTTON1_MASK;
    if (wasDown != isDown)
        return isDown ? kMouseTrackingMouseDown : kMouseTrackingMouseUp;
    if (was.x != now.x || was.y != now.y)
        return isDown ? kMouseTrackingMouseDragged : kMouseTrackingMouseMoved;
    if ((was.mask & kKeyMask) != (now.mask & kKeyMask))
        return kMouseTrackingKeyModifiersChanged;
    return 0;
}

} // namespace

OSStatus TrackMouseLocationWithOptions(GrafPtr port, OptionBits, double timeout, Point* outPt,
                                       UInt32* outModifiers, MouseTrackingResult* outResult) {
    PointerState was, now;
    if (!QueryPointer(&was.x, &was.y, &was.mask))
        return unimpErr;
    // The server is asked directly, so the queue's events (the mouse-up
    // among them) stay where they are.
    gint64 deadline = timeout < 0 ? -1 : g_get_monotonic_time() + gint64(timeout * 1e6);
    MouseTrackingResult result = 0;
    now = was;
    // Tracking follows a held button: one already released (its mouse-up
    // still on its way through the queue) ends the tracking at once.
    if (!(was.mask & GDK_BUTTON1_MASK))
        result = kMouseTrackingMouseUp;
    while (!result) {
        g_usleep(4000);
        if (!QueryPointer(&now.x, &now.y, &now.mask))
            return unimpErr; // the display went away
        result = Compare(was, now);
        if (!result && deadline >= 0 && g_get_monotonic_time() >= deadline)
            result = kMouseTrackingTimedOut;
    }
    Point pt = {SInt16(now.y), SInt16(now.x)};
    if (port) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(port);
        GlobalToLocal(&pt);
        SetPort(saved);
    }
    if (outPt)
        *outPt = pt;
    if (outModifiers)
        *outModifiers = ModifiersFromMask(now.mask);
    if (outResult)
        *outResult = result;
    return noErr;
}

// The keys as the program's events carry them: Command is Ctrl, Option is
// Alt, Control is Super.
EventModifiers PXModifiersFromToolkitState(unsigned mask) {
    EventModifiers m = 0;
    if (mask & GDK_CONTROL_MASK)
        m |= cmdKey;
    if (mask & GDK_SHIFT_MASK)
        m |= shiftKey;
    if (mask & GDK_LOCK_MASK)
        m |= alphaLock;
    if (mask & GDK_MOD1_MASK)
        m |= optionKey;
    if (mask & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        m |= controlKey;
    if (!(mask & GDK_BUTTON1_MASK))
        m |= btnState; // set while the button is up, as the old records had it
    return m;
}

UInt32 GetDblTime() {
    constexpr UInt32 kDefaultTicks = 24;
    if (!PXToolkitInit())
        return kDefaultTicks;
    gint millis = 0;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &millis, nullptr);
    return millis > 0 ? UInt32(millis) * 60 / 1000 : kDefaultTicks;
}
