// One pass of the program's event loop on the GLib main context, and the
// platform profile's answers to the program's system questions.
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"

#include <glib.h>
#include <utility>
#include <vector>

namespace {
UInt64 gPasses = 0;

gboolean WakeUp(gpointer) {
    return G_SOURCE_REMOVE;
}

std::vector<std::function<void()>> gSettledCalls;
guint gSettledSource = 0;

// Below the windows' updates and puts (high idle, redraw) and the timers
// (default), so that it runs only when none of them has anything to do.
gboolean RunSettledCalls(gpointer) {
    gSettledSource = 0;
    std::vector<std::function<void()>> calls;
    calls.swap(gSettledCalls);
    for (std::function<void()>& call : calls)
        call();
    return G_SOURCE_REMOVE;
}

// A pass that found work already waiting ran without waiting: while the
// loop works through what is waiting (the docks shown at start-up framed,
// placed and drawn), the pointer and the keys of the pass before hold, unless
// input came since, for at most a frame's time, which no person tells apart.
constexpr SInt64 kBusyPassPointerMicroseconds = 16000;

// The null event of this moment: the mouse, its button and the keys from one
// query of the pointer, or the last one when the pass did not wait.
void FillNullEvent(EventRecord* event, bool waited) {
    event->what = nullEvent;
    event->message = 0;
    event->when = TickCount();
    if (!(waited ? PXGetMouseAndModifiers(&event->where, &event->modifiers)
                 : PXGetRecentMouseAndModifiers(&event->where, &event->modifiers,
                                                kBusyPassPointerMicroseconds))) {
        event->where = Point{0, 0};
        event->modifiers = btnState;
    }
}
} // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    if (!response)
        return paramErr;
    switch (selector) {
    case gestaltSystemVersion:
        *response = kPXSystemVersionBCD;
        return noErr;
    case gestaltSystemVersionMajor:
        *response = (kPXSystemVersionBCD >> 12) * 10 + ((kPXSystemVersionBCD >> 8) & 0xF);
        return noErr;
    case gestaltSystemVersionMinor:
        *response = (kPXSystemVersionBCD >> 4) & 0xF;
        return noErr;
    case gestaltSystemVersionBugFix:
        *response = kPXSystemVersionBCD & 0xF;
        return noErr;
    default:
        return gestaltUndefSelectorErr;
    }
}

Boolean IsShowContextualMenuClick(const EventRecord* event) {
    return event && event->what == mouseDown && (event->modifiers & controlKey);
}

namespace {

// Whether the loop's last poll could sleep. GLib polls with no time-out
// only when a source was ready before it looked, so a pass that found work
// waiting is told apart without looking first: a look of its own would take
// a wake-up from another thread as seen and let the pass sleep through it.
bool gLastPollCouldSleep = true;

gint PollNotingSleep(GPollFD* fds, guint count, gint timeout) {
    gLastPollCouldSleep = timeout != 0;
    return g_poll(fds, count, timeout);
}

} // namespace

Boolean WaitNextEvent(EventMask, EventRecord* event, UInt32 sleepTicks, RgnHandle) {
    GMainContext* context = g_main_context_default();
    static const bool noting = (g_main_context_set_poll_func(context, PollNotingSleep), true);
    (void)noting;
    gLastPollCouldSleep = true; // asks the pointer should no poll run
    if (sleepTicks == 0) {
        g_main_context_iteration(context, FALSE);
    } else if (sleepTicks == kPXSleepUntilEvent) {
        g_main_context_iteration(context, TRUE);
    } else {
        // The wait ends at the first thing to do, or when the sleep is up.
        GSource* timeout = g_timeout_source_new(guint(UInt64(sleepTicks) * 1000 / 60));
        g_source_set_callback(timeout, WakeUp, nullptr, nullptr);
        g_source_attach(timeout, context);
        g_main_context_iteration(context, TRUE);
        g_source_destroy(timeout);
        g_source_unref(timeout);
    }
    ++gPasses;
    if (event)
        FillNullEvent(event, sleepTicks != 0 && gLastPollCouldSleep);
    return false;
}

UInt64 PXCountEventLoopPasses() {
    return gPasses;
}

void PXRunEventsFor(UInt32 maxMilliseconds) {
    bool expired = false;
    guint timer = g_timeout_add(
        maxMilliseconds,
        [](gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    g_main_context_iteration(nullptr, TRUE); // an event, a timer, or our time-out
    if (!expired)
        g_source_remove(timer);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

void PXWakeEventLoop() {
    g_main_context_wakeup(g_main_context_default());
}

void PXCallWhenLoopSettles(std::function<void()> call) {
    if (!call)
        return;
    gSettledCalls.push_back(std::move(call));
    if (!gSettledSource)
        gSettledSource = g_idle_add_full(G_PRIORITY_LOW, RunSettledCalls, nullptr, nullptr);
}

size_t PXCountCallsWaitingForSettledLoop() {
    return gSettledCalls.size();
}
