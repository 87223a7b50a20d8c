// Observers of other applications' windows, fed by the window list's own
// signals: a window opened or closed, the active window changed, a window's
// title or minimised state changed. Nothing is polled.
#define WNCK_I_KNOW_THIS_IS_UNSTABLE 1
#include "platform/accessibility/Accessibility.h"

#include "platform/cf/CFInternal.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/ProcessesInternal.h"

#include <libwnck/libwnck.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr CFTypeID kPXTypeIDAXObserver = 104;

enum class Note {
    WindowCreated,
    MainWindowChanged,
    Destroyed,
    Miniaturized,
    Deminiaturized,
    Title
};

// One row per supported notification. `onApplication` says which element accepts it: true for the
// application element (xid 0), false for a window.
struct NoteName {
    Note note;
    const char* name;
    bool onApplication;
};
constexpr NoteName kNotes[] = {
    {Note::WindowCreated, "AXWindowCreated", true},
    {Note::MainWindowChanged, "AXMainWindowChanged", true},
    {Note::Destroyed, "AXUIElementDestroyed", false},
    {Note::Miniaturized, "AXWindowMiniaturized", false},
    {Note::Deminiaturized, "AXWindowDeminiaturized", false},
    {Note::Title, "AXTitleChanged", false},
};

// One notification asked for on one element. It holds its own reference to the element, which is
// also what a Destroyed callback receives once no new element can be made for the closed window.
struct Registration {
    CFRef<AXUIElementRef> element;
    UInt32 xid; // 0 for the application element
    Note note;
    void* refcon;
};

} // namespace

// The object behind an AXObserverRef. `AXObserverCreate` enters it in `gObservers` and the
// destructor takes it out, so signal handlers find it there for as long as it exists. Its
// registrations are matched by window id and note, not by comparing elements.
struct __AXObserver : PXCFObject {
    __AXObserver(pid_t p, AXObserverCallback c)
        : PXCFObject(kPXTypeIDAXObserver), pid(p), callback(c) {}
    ~__AXObserver() override;
    std::string Describe() const override {
        return "<AXObserver pid " + std::to_string(int(pid)) + ">";
    }
    const pid_t pid;
    const AXObserverCallback callback;
    std::vector<Registration> registrations;
};

namespace {

// Plain pointers that hold no reference: being listed does not keep an observer alive.
std::vector<__AXObserver*> gObservers;
WnckScreen* gScreen = nullptr;
// Shared by all observers, so a window that several of them register on is connected once and each
// change is delivered once.
std::set<gulong> gWindowsWatched; // windows whose own signals are connected

__AXObserver* Observer(AXObserverRef ref) {
    return PXAs<__AXObserver>(ref, kPXTypeIDAXObserver);
}

// Gives null for a null name, an unknown one, or one that does not fit in 63 bytes of UTF-8 plus
// the terminator.
const NoteName* Find(CFStringRef name) {
    if (!name)
        return nullptr;
    char text[64];
    if (!CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8))
        return nullptr;
    for (const NoteName& n : kNotes)
        if (std::strcmp(n.name, text) == 0)
            return &n;
    return nullptr;
}

const char* NameOf(Note note) {
    for (const NoteName& n : kNotes)
        if (n.note == note)
            return n.name;
    return "";
}

// Compares addresses only and never follows the pointer, so it may be asked about an observer that
// has already been destroyed.
bool IsLive(const __AXObserver* observer) {
    return std::find(gObservers.begin(), gObservers.end(), observer) != gObservers.end();
}

// A callback still to be made, copied out of a registration. The observer pointer is not retained
// and must pass `StillRegistered` before it is used.
struct Delivery {
    __AXObserver* observer;
    UInt32 registeredXid;
    Note note;
    void* refcon;
};

// The refcon is compared too: if an earlier callback removed the registration and added it again
// with another refcon, the pending delivery is dropped rather than made with the old one.
bool StillRegistered(const Delivery& d) {
    if (!IsLive(d.observer))
        return false;
    for (const Registration& r : d.observer->registrations)
        if (r.xid == d.registeredXid && r.note == d.note && r.refcon == d.refcon)
            return true;
    return false;
}

// Tells every observer of pid (or of any pid for 0) registered for the note
// on the window xid (0: on the application element), with the element of
// `window` (the application's element when 0).
void Deliver(pid_t pid, UInt32 registeredXid, Note note, UInt32 window) {
    // The matches are collected first because a callback may add or remove registrations or
    // release observers, which would invalidate iterators into these vectors.
    std::vector<Delivery> deliveries;
    for (__AXObserver* observer : gObservers)
        if (!pid || observer->pid == pid)
            for (const Registration& r : observer->registrations)
                if (r.xid == registeredXid && r.note == note)
                    deliveries.push_back({observer, r.xid, note, r.refcon});
    if (deliveries.empty())
        return;
    pxproc::ScreenSignalScope inSignal;
    CFRef<CFStringRef> name(
        CFStringCreateWithCString(nullptr, NameOf(note), kCFStringEncodingUTF8));
    for (const Delivery& d : deliveries) {
        // An earlier callback may have removed this one or released it.
        if (!StillRegistered(d))
            continue;
        CFRef<AXUIElementRef> element(window ? PXAXUIElementCreateForWindow(window)
                                             : AXUIElementCreateApplication(d.observer->pid));
        if (!element && window && note == Note::Destroyed) {
            // The window has gone from the list: the element that was
            // registered stands for it.
            for (const Registration& r : d.observer->registrations)
                if (r.xid == window) {
                    // The registration keeps its own reference, so the one handed to `element`
                    // needs a retain of its own.
                    element.reset(AXUIElementRef(CFRetain(r.element)));
                    break;
                }
        }
        if (!element)
            continue;
        // The callback may release the observer; it lives until the call returns.
        const CFRef<AXObserverRef> kept = CFRef<AXObserverRef>::Retain(d.observer);
        kept.get()->callback(kept, element, name, d.refcon);
    }
}

UInt32 Xid(WnckWindow* window) {
    return UInt32(wnck_window_get_xid(window));
}

// Pid 0 is enough here: the window id picks the registrations, and those were accepted only from
// observers of the window's own process.
void OnNameChanged(WnckWindow* window, gpointer) {
    Deliver(0, Xid(window), Note::Title, Xid(window));
}

void OnStateChanged(WnckWindow* window, WnckWindowState changed, WnckWindowState now, gpointer) {
    // `changed` is a mask of the states that differ, so maximizing or shading a window ends here;
    // `now` then tells minimizing from restoring.
    if (!(changed & WNCK_WINDOW_STATE_MINIMIZED))
        return;
    Deliver(0, Xid(window),
            (now & WNCK_WINDOW_STATE_MINIMIZED) ? Note::Miniaturized : Note::Deminiaturized,
            Xid(window));
}

void WatchWindow(WnckWindow* window) {
    if (!gWindowsWatched.insert(wnck_window_get_xid(window)).second)
        return;
    g_signal_connect(window, "name-changed", G_CALLBACK(OnNameChanged), nullptr);
    g_signal_connect(window, "state-changed", G_CALLBACK(OnStateChanged), nullptr);
}

// Registered on the application but reported with the window: for pid 500 opening window 77 this
// calls Deliver(500, 0, WindowCreated, 77), and the callback gets the element of window 77.
void OnWindowOpened(WnckScreen*, WnckWindow* window, gpointer) {
    pid_t pid = pxproc::WindowPid(window);
    if (pid > 0 && pxproc::IsApplicationWindow(window))
        Deliver(pid, 0, Note::WindowCreated, Xid(window));
}

void OnWindowClosed(WnckScreen*, WnckWindow* window, gpointer) {
    const UInt32 xid = Xid(window);
    // Forgetting the id lets a later window with the same id have its signals connected.
    gWindowsWatched.erase(xid);
    // Must run before the registrations are erased below: `Deliver` matches against them and may
    // need their stored element.
    Deliver(0, xid, Note::Destroyed, xid);
    // A window id the server gives again names a new window: nothing
    // registered on the old one carries over.
    for (__AXObserver* observer : gObservers) {
        auto& list = observer->registrations;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Registration& r) { return r.xid == xid; }),
                   list.end());
    }
}

// The window passed with the signal is the previously active one, so the current one is read from
// the screen. With no active window pid stays 0 and nothing is sent. Returning to an application
// reports its window again, even if it is the same one as before.
void OnActiveWindowChanged(WnckScreen* screen, WnckWindow*, gpointer) {
    WnckWindow* active = wnck_screen_get_active_window(screen);
    pid_t pid = active ? pxproc::WindowPid(active) : 0;
    if (pid > 0 && pxproc::IsApplicationWindow(active))
        Deliver(pid, 0, Note::MainWindowChanged, Xid(active));
}

// Connects the screen signals once for all observers. On failure `gScreen` stays null, so the next
// `AXObserverCreate` tries again.
bool WatchScreen() {
    if (gScreen)
        return true;
    gScreen = pxproc::Screen();
    if (!gScreen)
        return false;
    g_signal_connect(gScreen, "window-opened", G_CALLBACK(OnWindowOpened), nullptr);
    g_signal_connect(gScreen, "window-closed", G_CALLBACK(OnWindowClosed), nullptr);
    g_signal_connect(gScreen, "active-window-changed", G_CALLBACK(OnActiveWindowChanged), nullptr);
    return true;
}

// Whether the element is the application element of pid, a window of pid
// (its xid in *xid), or neither.
bool ElementOf(AXUIElementRef element, pid_t pid, UInt32* xid) {
    pid_t owner = 0;
    if (!element || CFGetTypeID(element) != AXUIElementGetTypeID() ||
        AXUIElementGetPid(element, &owner) != kAXErrorSuccess || owner != pid)
        return false;
    *xid = PXAXUIElementGetWindow(element);
    if (*xid)
        return true;
    // Window id 0 alone does not prove an application element, since another kind of element may
    // have no window id either; the role decides.
    CFTypeRef role = nullptr;
    if (AXUIElementCopyAttributeValue(element, CFSTR("AXRole"), &role) != kAXErrorSuccess)
        return false;
    // Takes over the copied role, so it is released on either result.
    CFRef<CFTypeRef> held(role);
    return CFGetTypeID(role) == CFStringGetTypeID() &&
           CFStringCompare(static_cast<CFStringRef>(role), CFSTR("AXApplication"), 0) ==
               kCFCompareEqualTo;
}

} // namespace

// From here on `IsLive` is false for this address, which cancels deliveries still pending in
// `Deliver`.
__AXObserver::~__AXObserver() {
    gObservers.erase(std::remove(gObservers.begin(), gObservers.end(), this), gObservers.end());
}

CFTypeID AXObserverGetTypeID() {
    return kPXTypeIDAXObserver;
}

AXError AXObserverCreate(pid_t application, AXObserverCallback callback,
                         AXObserverRef* outObserver) {
    if (application <= 0 || !callback || !outObserver)
        return kAXErrorIllegalArgument;
    *outObserver = nullptr;
    // The out-parameter is already null here, so a caller that ignores the error does not see an
    // old pointer.
    if (!WatchScreen())
        return kAXErrorAPIDisabled;
    auto* observer = new __AXObserver(application, callback);
    gObservers.push_back(observer);
    *outObserver = observer;
    return kAXErrorSuccess;
}

// Application notes rely on the screen signals connected by `AXObserverCreate`; window notes also
// need the window's own signals, connected here on first use.
AXError AXObserverAddNotification(AXObserverRef ref, AXUIElementRef element,
                                  CFStringRef notification, void* refcon) {
    __AXObserver* observer = Observer(ref);
    UInt32 xid = 0;
    if (!observer || !notification || !ElementOf(element, observer->pid, &xid))
        return kAXErrorIllegalArgument;
    const NoteName* note = Find(notification);
    // AXTitleChanged on the application element, for example, has `onApplication` false while xid
    // == 0 is true, so it is refused.
    if (!note || note->onApplication != (xid == 0))
        return kAXErrorNotificationUnsupported;
    // The refcon is not compared: a second registration for the same element and note is refused
    // even with a different refcon, and the first one stays.
    for (const Registration& r : observer->registrations)
        if (r.xid == xid && r.note == note->note)
            return kAXErrorNotificationAlreadyRegistered;
    if (xid) {
        WnckWindow* window = pxproc::WindowForXID(xid);
        if (!window)
            return kAXErrorInvalidUIElement;
        WatchWindow(window);
    }
    observer->registrations.push_back(
        {CFRef<AXUIElementRef>(AXUIElementRef(CFRetain(element))), xid, note->note, refcon});
    return kAXErrorSuccess;
}

// Matches by window id and note without checking the element's process or role. The window's
// signals stay connected, and its id stays in `gWindowsWatched`, so adding a note again does not
// connect them twice.
AXError AXObserverRemoveNotification(AXObserverRef ref, AXUIElementRef element,
                                     CFStringRef notification) {
    __AXObserver* observer = Observer(ref);
    UInt32 xid = 0;
    const NoteName* note = Find(notification);
    if (!observer || !note || !element || CFGetTypeID(element) != AXUIElementGetTypeID())
        return kAXErrorIllegalArgument;
    xid = PXAXUIElementGetWindow(element);
    auto& list = observer->registrations;
    // At most one entry can match, because `AXObserverAddNotification` refuses duplicates.
    auto at = std::find_if(list.begin(), list.end(), [&](const Registration& r) {
        return r.xid == xid && r.note == note->note;
    });
    if (at == list.end())
        return kAXErrorNotificationNotRegistered;
    list.erase(at);
    return kAXErrorSuccess;
}
