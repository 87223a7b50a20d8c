#include "platform/services/EventQueue.h"

#include "platform/desktop/Desktop.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cmath>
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

// The pointer's place and the buttons and keys held, as last asked of the
// display. Each question is a round trip to the X server; one pass of the
// event loop asks several times in the same instant (the null event, the
// idle task's button check, the hover), and at start-up, while the window
// manager frames the new docks, those waits add up. An answer younger than
// kPointerFreshMicroseconds is given again: the display's own input events
// are older than that by the time they are read, and a loop waiting for the
// button to come up still sees it within that time.
struct PointerState {
    gint x = 0, y = 0;
    GdkModifierType mask = GdkModifierType(0);
};
PointerState gPointer;
gint64 gPointerAskedAt = 0; // monotonic microseconds; 0 to ask again
constexpr gint64 kPointerFreshMicroseconds = 2000;

// Any input the display sends (the core events, and XInput's, which carry
// the toolkit's pointer and the root window's watch) tells the pointer or
// the keys may have changed: the next question goes to the display, so that
// a press or a motion being handled is never answered with the state from
// before it.
GdkFilterReturn ForgetPointerOnInput(GdkXEvent* xevent, GdkEvent*, gpointer) {
    switch (static_cast<XEvent*>(xevent)->type) {
    case GenericEvent:
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
    case EnterNotify:
    case LeaveNotify:
    case FocusIn:
    case FocusOut:
        gPointerAskedAt = 0;
        break;
    default:
        break;
    }
    return GDK_FILTER_CONTINUE;
}

void ToolkitEventHandler(GdkEvent* e, gpointer) {
    gtk_main_do_event(e);
}

// The handler GDK hands its events to now (GTK's own until one is set).
GdkEventFunc gHandler = ToolkitEventHandler;

void InstallHandler(GdkEventFunc handler) {
    gHandler = handler;
    gdk_event_handler_set(handler, nullptr, nullptr);
}

void ModalEventHandler(GdkEvent* e, gpointer) {
    if (SwallowClick(e))
        return;
    gtk_main_do_event(e);
}

// Installs the modal handler for the outermost pass and puts back the one
// it found when the pass ends.
struct ModalHandlerScope {
    bool toolkit;
    GdkEventFunc saved = nullptr;
    ModalHandlerScope() : toolkit(PXToolkitReady()) {
        if (toolkit && gPassNesting++ == 0) {
            gPassDispatchDepth = g_main_depth() + 1;
            saved = gHandler;
            InstallHandler(ModalEventHandler);
        }
    }
    ~ModalHandlerScope() {
        if (toolkit && --gPassNesting == 0)
            InstallHandler(saved);
    }
};

bool AskPointer(PointerState* state) {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return false;
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    gdk_window_get_device_position(root, pointer, &state->x, &state->y, &state->mask);
    return true;
}

// Whether the last answer still holds: given at most maxAge microseconds
// ago, and no input from the display since.
bool PointerAnswerFresh(gint64 now, gint64 maxAge = kPointerFreshMicroseconds) {
    return gPointerAskedAt != 0 && now - gPointerAskedAt < maxAge;
}

bool QueryPointer(gint* x, gint* y, GdkModifierType* mask,
                  gint64 maxAge = kPointerFreshMicroseconds) {
    if (!PXToolkitReady())
        return false;
    static const bool watching =
        (gdk_window_add_filter(nullptr, ForgetPointerOnInput, nullptr), true);
    (void)watching;
    const gint64 now = g_get_monotonic_time();
    if (!PointerAnswerFresh(now, maxAge)) {
        if (!AskPointer(&gPointer))
            return false;
        gPointerAskedAt = now;
    }
    *x = gPointer.x;
    *y = gPointer.y;
    *mask = gPointer.mask;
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

Boolean PXPeekMouseDown(EventRecord* event) {
    if (!event || !PXToolkitReady())
        return false;
    constexpr guint kSecondaryButton = 3;
    std::vector<GdkEvent*> events = TakeQueuedEvents();
    bool found = false;
    for (const GdkEvent* e : events) {
        if (e->type != GDK_BUTTON_PRESS)
            continue;
        *event = EventRecord{};
        event->what = mouseDown;
        event->where =
            Point{SInt16(std::floor(e->button.y_root)), SInt16(std::floor(e->button.x_root))};
        event->modifiers = PXModifiersFromToolkitState(e->button.state);
        if (e->button.button == kSecondaryButton)
            event->modifiers |= controlKey;
        found = true;
        break;
    }
    PutBack(events);
    return found;
}

bool PXGetMouseAndModifiers(Point* where, EventModifiers* modifiers) {
    return PXGetRecentMouseAndModifiers(where, modifiers, kPointerFreshMicroseconds);
}

bool PXGetRecentMouseAndModifiers(Point* where, EventModifiers* modifiers, SInt64 maxAge) {
    gint x = 0, y = 0;
    GdkModifierType mask = GdkModifierType(0);
    if (!QueryPointer(&x, &y, &mask, maxAge))
        return false;
    if (where)
        *where = Point{SInt16(y), SInt16(x)};
    if (modifiers)
        *modifiers = ModifiersFromMask(mask);
    return true;
}

bool PXRecentKeyModifiers(EventModifiers* modifiers) {
    if (!PointerAnswerFresh(g_get_monotonic_time()))
        return false;
    *modifiers = ModifiersFromMask(gPointer.mask) & ~btnState;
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

// The program's input events that arrive while the mouse is tracked wait
// for the tracking's end, as they would in the queue (the mouse-up among
// them stays for the caller); redraws and activations run, so that windows
// that animate meanwhile are drawn. Of motion, each window keeps only its
// latest event. Each input held wakes the tracking as the root window's
// input does: the window holding the pointer gets even a warped pointer's
// motion.
class HeldInput {
public:
    HeldInput() : outer_(gHeld), saved_(gHandler) {
        gHeld = this;
        InstallHandler(Hold);
    }
    ~HeldInput() {
        InstallHandler(saved_);
        gHeld = outer_;
        if (held_.empty())
            return;
        std::vector<GdkEvent*> later = TakeQueuedEvents();
        PutBack(held_);
        PutBack(later);
    }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    // Input events held by every tracking so far.
    static UInt64 Count() { return gCount; }

private:
    static void Hold(GdkEvent* e, gpointer) {
        HeldInput* self = gHeld;
        if (IsRedrawOrActivation(e)) {
            self->saved_(e, nullptr);
            return;
        }
        gCount++;
        std::vector<GdkEvent*>& held = self->held_;
        if (e->type == GDK_MOTION_NOTIFY && !held.empty() &&
            held.back()->type == GDK_MOTION_NOTIFY && held.back()->any.window == e->any.window) {
            gdk_event_free(held.back());
            held.back() = gdk_event_copy(e);
            return;
        }
        held.push_back(gdk_event_copy(e));
    }

    static HeldInput* gHeld;
    static UInt64 gCount;
    HeldInput* outer_;
    GdkEventFunc saved_;
    std::vector<GdkEvent*> held_;
};
HeldInput* HeldInput::gHeld = nullptr;
UInt64 HeldInput::gCount = 0;

// The caller's time-out as a one-shot timer (none for a negative one).
class Deadline {
public:
    explicit Deadline(double seconds) {
        if (seconds < 0)
            return;
        const double millis = std::ceil(seconds * 1000);
        source_ = g_timeout_add(millis < double(G_MAXUINT) ? guint(millis) : G_MAXUINT, Pass, this);
    }
    ~Deadline() {
        if (source_ && !passed_)
            g_source_remove(source_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    bool Passed() const { return passed_; }

private:
    static gboolean Pass(gpointer data) {
        static_cast<Deadline*>(data)->passed_ = true;
        return G_SOURCE_REMOVE;
    }
    guint source_ = 0;
    bool passed_ = false;
};

struct InputTrackingScope {
    const bool ok = PXBeginInputTracking();
    ~InputTrackingScope() {
        if (ok)
            PXEndInputTracking();
    }
};

// Runs the loop (timers, redraws, animations) until the pointer's state
// differs from was or the time-out passes; each wake-up by input asks for
// the state once. false when the display went away.
bool WaitForChange(const PointerState& was, double timeout, PointerState* now,
                   MouseTrackingResult* result) {
    HeldInput held;
    Deadline deadline(timeout);
    auto inputSoFar = [] { return PXTrackedInputCount() + HeldInput::Count(); };
    UInt64 heard = inputSoFar();
    *result = 0;
    while (!*result) {
        g_main_context_iteration(nullptr, TRUE);
        if (inputSoFar() != heard) {
            heard = inputSoFar();
            if (!QueryPointer(&now->x, &now->y, &now->mask))
                return false;
            *result = Compare(was, *now);
        }
        if (!*result && deadline.Passed())
            *result = kMouseTrackingTimedOut;
    }
    return true;
}

} // namespace

OSStatus TrackMouseLocationWithOptions(GrafPtr port, OptionBits, double timeout, Point* outPt,
                                       UInt32* outModifiers, MouseTrackingResult* outResult) {
    if (!PXToolkitReady())
        return unimpErr;
    // Input is selected before the pointer is asked for, so that no change
    // after the answer goes unheard.
    InputTrackingScope input;
    PointerState was, now;
    if (!input.ok || !QueryPointer(&was.x, &was.y, &was.mask))
        return unimpErr;
    now = was;
    // Tracking follows a held button: one already released (its mouse-up
    // still on its way through the queue) ends the tracking at once.
    MouseTrackingResult result = kMouseTrackingMouseUp;
    if ((was.mask & GDK_BUTTON1_MASK) && !WaitForChange(was, timeout, &now, &result))
        return unimpErr; // the display went away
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
