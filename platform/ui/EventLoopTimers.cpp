// Event-loop timers and the application's loop (declared in Windows.h):
// GLib timeout sources on the default main context, so that they also fire
// inside modal loops.
#include "platform/ui/Windows.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

// A timer's record outlives its GLib sources: a one-shot that has fired keeps its record, with
// source 0, until RemoveEventLoopTimer, and can be scheduled again.
struct OpaqueEventLoopTimerRef {
    EventLoopTimerProcPtr proc;
    void* userData;
    EventTimerInterval interval;
    guint source = 0;
    guint sourceInterval = 0; // the period the current source runs at, in ms
    bool firing = false, removed = false;
};

// Stands for the one loop; its address serves as a non-null handle.
struct OpaqueEventLoopRef {
    int unused;
};

namespace {
OpaqueEventLoopRef gMainLoop;
// Timers installed and not removed. Handles are looked up here before they are followed, so a
// removed one yields paramErr.
std::set<EventLoopTimerRef> gTimers;

gboolean FireTimer(gpointer data);

// Rounds to whole milliseconds, at most 86400000 (24 hours): 0.25 s gives 250, and 0.0004 s gives
// 0, which fires on the next pass.
guint Millis(EventTimerInterval s) {
    if (!std::isfinite(s) || s <= 0)
        return 0;
    return guint(std::min(std::lround(s * 1000), 86400000L));
}

// Overwrites the source id without removing the old source; callers see to that one first.
void Arm(EventLoopTimerRef t, EventTimerInterval delay) {
    t->sourceInterval = Millis(delay);
    t->source = g_timeout_add_full(G_PRIORITY_DEFAULT, t->sourceInterval, FireTimer, t, nullptr);
}

gboolean FireTimer(gpointer data) {
    auto t = static_cast<EventLoopTimerRef>(data);
    // Remembered because the procedure may reschedule or remove its own timer, which changes
    // t->source.
    guint me = t->source;
    t->firing = true;
    t->proc(t, t->userData);
    t->firing = false;
    if (t->removed) {
        delete t;
        return G_SOURCE_REMOVE;
    }
    if (t->source != me) // rescheduled from inside the procedure
        return G_SOURCE_REMOVE;
    if (t->interval <= 0) {
        t->source = 0;
        return G_SOURCE_REMOVE;
    }
    // The first source runs at the delay, not the interval. With delay 2 and interval 0.5 it fires
    // at 2000 ms, is replaced here by a 500 ms source, and that one then simply continues.
    if (t->sourceInterval != Millis(t->interval)) {
        Arm(t, t->interval);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}
} // namespace

EventLoopRef GetMainEventLoop() {
    return &gMainLoop;
}
EventLoopRef GetCurrentEventLoop() {
    return &gMainLoop;
}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval delay,
                               EventTimerInterval interval, EventLoopTimerUPP proc, void* userData,
                               EventLoopTimerRef* out) {
    if (!loop || !proc || !out || !std::isfinite(delay) || !std::isfinite(interval))
        return paramErr;
    auto* t = new OpaqueEventLoopTimerRef{proc, userData, interval};
    Arm(t, delay);
    gTimers.insert(t);
    *out = t;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef t) {
    if (!t || !gTimers.count(t))
        return paramErr;
    gTimers.erase(t);
    if (t->source)
        g_source_remove(t->source);
    t->source = 0;
    if (t->firing)
        t->removed = true; // freed when its procedure returns
    else
        delete t;
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef t, EventTimerInterval next) {
    if (!t || !gTimers.count(t) || !std::isfinite(next))
        return paramErr;
    // While the procedure runs, its source is left to FireTimer, which sees the changed id and
    // ends it.
    if (t->source && !t->firing)
        g_source_remove(t->source);
    if (next < 0) { // forever: wait to be rescheduled
        t->source = 0;
        return noErr;
    }
    Arm(t, next);
    return noErr;
}

void PXRunEventLoopFor(EventTimeout seconds) {
    bool done = false;
    // At low priority the deadline waits its turn behind pending events, redraws and ordinary idle
    // work, so even 0 seconds lets those run first. The pointer to the local flag stays valid
    // because the function returns only after this source has fired.
    g_timeout_add_full(
        G_PRIORITY_LOW, Millis(std::max(0.0, seconds)),
        [](gpointer d) -> gboolean {
            *static_cast<bool*>(d) = true;
            return G_SOURCE_REMOVE;
        },
        &done, nullptr);
    while (!done)
        g_main_context_iteration(nullptr, TRUE);
}

namespace {
// Quit flags of the running application loops, innermost last.
std::vector<bool*> gApplicationLoops;
} // namespace

void RunApplicationEventLoop() {
    bool quit = false;
    gApplicationLoops.push_back(&quit);
    while (!quit)
        g_main_context_iteration(nullptr, TRUE);
    gApplicationLoops.pop_back();
}

// Ends the innermost loop; outer ones go on until they are quit in turn.
void QuitApplicationEventLoop() {
    if (gApplicationLoops.empty())
        return;
    *gApplicationLoops.back() = true;
    // The loop may be asleep in a blocking iteration; waking it makes it test its flag now instead
    // of at the next event.
    g_main_context_wakeup(nullptr);
}
