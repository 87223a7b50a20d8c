/*
 * Keeps a dock with one slot for each listed window of the running applications. Observing a
 * process makes a record with an accessibility observer and element; once window creation can be
 * followed, the application's windows are tracked, and those that pass the filter get a slot.
 * Notifications come to one callback, which finds the application by its observer and updates the
 * tracked records first and the slots after. Tracked windows borrow the observer and element of
 * their application, so they must be dropped before it. The dock must exist before windows are
 * tracked, or they get no slot until a rebuild.
 */
#include "autodocks/PXWindowDock.h"

#include "app/PXHotKeys.h"
#include "app/PXInit.h"
#include "app/PXSounds.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXAutomaticDocks.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "items/PXItemDescriptions.h"
#include "model/PXDocks.h"
#include "model/PXSlotSorting.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

// Yields the error it was given, so callers can both report a failure and branch on it.
#define REPORT(err) ReportError((err), "PXWindowDock", __LINE__)

namespace {

// A record starts at 1 when its first registration fails and drops out at 30, which leaves 29
// further attempts.
constexpr UInt8 kMostRetries = 30;
// A tick is a sixtieth of a second, so attempts lie a little over one second apart.
constexpr UInt32 kRetryTicks = 64;

// The observer and element stay null when accessibility is off or the observer can't be made. Such
// a record still notes the process and whether it is in front, but contributes no windows.
struct ObservedApplication {
    ProcessSerialNumber process{};
    CFRef<AXObserverRef> observer;
    CFRef<AXUIElementRef> application;
    bool createdRegistered = false;
    bool destroyedRegistered = false;
    bool mainChangedRegistered = false;
    bool visible = false;
    bool front = false;
    UInt8 retries = 0;
};

// The registered flags tell which notifications must be taken back later. The main flag is kept
// for applications behind as well; a slot is marked only when its window is main and its
// application is in front.
struct TrackedWindow {
    CFRef<AXUIElementRef> window;
    AXUIElementRef application = nullptr; // held by its observed application
    CFRef<CFStringRef> title;
    ProcessSerialNumber process{};
    AXObserverRef observer = nullptr; // held by its observed application
    bool destroyedRegistered = false;
    bool miniaturizedRegistered = false;
    bool deminiaturizedRegistered = false;
    bool titleRegistered = false;
    bool minimised = false;
    bool main = false;
};

// Records are reached by index, never held across a call that may change
// the lists (a callback can forget an application).
std::vector<ObservedApplication> gObserved;
std::vector<TrackedWindow> gTracked;
std::vector<CFRef<AXUIElementRef>> gRecency; // last = most recently main
// Set while at least one application still waits for a successful registration, so the idle work
// can skip the walk otherwise.
bool gRetryPending = false;
UInt32 gLastRetry = 0;
bool gWindowCheckNeeded = false;
bool gFollowTitles = false;

AutomaticDockKind WindowDockKind() {
    return {kWindowDockType, &gWindowDock, &gWindowDockSettings, gPrefs.WindowDockDirection,
            &gPrefs.HaveEverDisplayedWindowDock};
}

// Accessibility can hand out different references for one window, so pointers are no test; CFEqual
// compares what they refer to. A null matches nothing, not even another null.
bool SameWindow(AXUIElementRef a, AXUIElementRef b) {
    return a && b && CFEqual(a, b);
}

void PlayIfCustom(OSType code) {
    if (gPrefs.UseSounds == kProgramSounds)
        PlaySoundForEvent(code);
}

// The caller owns the returned string; the helpers below put it in a holder at once.
CFStringRef Name(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// No context pointer is passed, which is why the callback has to search for the application by its
// observer.
AXError Register(AXObserverRef observer, AXUIElementRef element, const char* note) {
    CFRef<CFStringRef> name(Name(note));
    return AXObserverAddNotification(observer, element, name, nullptr);
}

void Unregister(AXObserverRef observer, AXUIElementRef element, const char* note) {
    CFRef<CFStringRef> name(Name(note));
    AXObserverRemoveNotification(observer, element, name);
}

bool Is(CFStringRef value, const char* text) {
    CFRef<CFStringRef> name(Name(text));
    return value && CFStringCompare(value, name, 0) == kCFCompareEqualTo;
}

// The index holds only until the list next changes; callers search again after work that can add
// or remove applications.
SInt32 FindObserved(const ProcessSerialNumber& psn) {
    for (size_t i = 0; i < gObserved.size(); ++i)
        if (SamePSN(gObserved[i].process, psn))
            return SInt32(i);
    return -1;
}

SInt32 FindObservedByObserver(AXObserverRef observer) {
    for (size_t i = 0; i < gObserved.size(); ++i)
        if (gObserved[i].observer.get() == observer)
            return SInt32(i);
    return -1;
}

SInt32 FindTracked(AXUIElementRef window) {
    for (size_t i = 0; i < gTracked.size(); ++i)
        if (SameWindow(gTracked[i].window, window))
            return SInt32(i);
    return -1;
}

// The caller owns the title. A null can also come with a successful result, when the value is
// missing or not a string, so a caller that must tell a dead window from an untitled one has to
// look at the error.
CFStringRef CopyTitle(AXUIElementRef window, AXError* result = nullptr) {
    CFRef<CFTypeRef> value;
    AXError err = AXUIElementCopyAttributeValue(window, CFSTR("AXTitle"), value.adopt());
    if (result)
        *result = err;
    if (err == kAXErrorSuccess && value && CFGetTypeID(value) == CFStringGetTypeID())
        return static_cast<CFStringRef>(value.release());
    return nullptr;
}

// A window whose subrole can't be read counts as not floating, and so stays in the dock.
bool IsFloating(AXUIElementRef window) {
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(window, CFSTR("AXSubrole"), &value) != kAXErrorSuccess)
        return false;
    CFRef<CFTypeRef> held(value);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return false;
    CFStringRef subrole = static_cast<CFStringRef>(value);
    return Is(subrole, "AXFloatingWindow") || Is(subrole, "AXSystemFloatingWindow");
}

// When the process can't be looked up or named it counts as not excluded: doubt keeps a window
// listed.
bool IsExcluded(const ProcessSerialNumber& psn) {
    if (!gPrefs.DontShowTheseWindows || !gWindowExclusionList)
        return false;
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    CFStringRef name = nullptr;
    if (GetProcessInfo(&psn, &info) != noErr || CopyProcessDisplayName(&psn, &name) != noErr ||
        !name)
        return false;
    CFRef<CFStringRef> heldName(name);
    CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(&psn));
    return IsApplicationInList(info.processType, info.processSignature, identifier, name,
                               gWindowExclusionList, nullptr);
}

// 3 and 7 sort by window order, 8 and 9 by process name, 5 and the default by name; within each
// pair only the second field differs. A value not named here sorts by name.
AutomaticSortRule WindowSortRule(UInt8 value) {
    switch (value) {
    case 3:
        return {kSortByWindowOrder, false};
    case 8:
        return {kSortByProcessName, false};
    case 5:
        return {kSortByName, true};
    case 7:
        return {kSortByWindowOrder, true};
    case 9:
        return {kSortByProcessName, true};
    default:
        return {kSortByName, false};
    }
}

// These are the values that WindowSortRule turns into window order. Keep the two in step, or the
// dock would not be sorted again when another window becomes main.
bool SortsByRecency() {
    return gPrefs.WindowDockSorted == 3 || gPrefs.WindowDockSorted == 7;
}

// A failed sort is reported, but the redraw is still requested, since the slots themselves have
// changed by then.
void SortAndResize() {
    REPORT(SortAutomaticDock(gWindowDock, WindowSortRule(gPrefs.WindowDockSorted)));
    RequestAutomaticDockRedraw(gWindowDock);
}

// ---- The dock's slots ----

OSStatus AppendWindowSlot(AXUIElementRef window, const ProcessSerialNumber& psn) {
    // Callers sort and redraw afterwards, so that several windows can be appended for one sort.
    CFRef<CFMutableDictionaryRef> description(CopyWindowItemDescription(window, &psn));
    if (!description)
        return memFullErr;
    SInt16 index = -1;
    OSStatus err = AppendSlot(gWindowDock, description, false, &index);
    SlotRecord* slot = index >= 0 ? GetSlotRecordAtIndex(gWindowDock, index) : nullptr;
    // The error of the append comes first; memFullErr covers an append that reported success but
    // left no slot to fill in.
    if (err || !slot)
        return err ? err : memFullErr;
    slot->windowItem = 1;
    slot->processSerialNumber[0] = psn.highLongOfPSN;
    slot->processSerialNumber[1] = psn.lowLongOfPSN;
    // The record owns its fields as raw references; the holder takes the old one.
    const CFRef<AXUIElementRef> oldElement(
        std::exchange(slot->windowElement, AXUIElementRef(CFRetain(window))));
    // The mark needs the window to be main and its application in front. A window that isn't
    // tracked, or whose process isn't observed, gets no mark.
    SInt32 tracked = FindTracked(window);
    slot->windowDockMark = tracked >= 0 && gTracked[size_t(tracked)].main &&
                           FindObserved(psn) >= 0 && gObserved[size_t(FindObserved(psn))].front;
    return noErr;
}

// The search for an existing slot keeps a window from appearing twice, for instance when it is
// minimised while already shown.
void AddWindowToWindowDock(AXUIElementRef window, const ProcessSerialNumber& psn, bool minimised) {
    if (!gWindowDock || !ShouldListWindow(window, &psn, minimised) ||
        FindWindowSlot(window, nullptr))
        return;
    if (REPORT(AppendWindowSlot(window, psn)))
        return;
    SortAndResize();
    PlayIfCustom(FourCC("pSIA"));
}

void ForgetRecency(AXUIElementRef window) {
    gRecency.erase(
        std::remove_if(gRecency.begin(), gRecency.end(),
                       [&](const CFRef<AXUIElementRef>& w) { return SameWindow(w, window); }),
        gRecency.end());
}

// The recency entry goes even when there is no dock or no slot. A window taken out because it was
// restored therefore has no rank until it is main again.
void RemoveWindowFromWindowDock(AXUIElementRef window) {
    ForgetRecency(window);
    SInt16 index = -1;
    if (!gWindowDock || !FindWindowSlot(window, &index))
        return;
    if (REPORT(RemoveSlotAtIndex(gWindowDock, index)))
        return;
    SortAndResize();
    PlayIfCustom(FourCC("pSIR"));
}

// Leaves the flags as they are, so it suits only a record that is about to be erased. The borrowed
// observer must still be alive.
void UnregisterWindow(const TrackedWindow& w) {
    if (w.destroyedRegistered)
        Unregister(w.observer, w.window, "AXUIElementDestroyed");
    if (w.miniaturizedRegistered)
        Unregister(w.observer, w.window, "AXWindowMiniaturized");
    if (w.deminiaturizedRegistered)
        Unregister(w.observer, w.window, "AXWindowDeminiaturized");
    if (w.titleRegistered)
        Unregister(w.observer, w.window, "AXTitleChanged");
}

// Forgets the record at the index (its notifications and references).
void DropTracked(size_t index) {
    // The notifications are taken back first, while the record still holds the window. The erase
    // then moves later records down by one, so indexes above this one are stale.
    UnregisterWindow(gTracked[index]);
    gTracked.erase(gTracked.begin() + ptrdiff_t(index));
}

void RemoveWindow(AXUIElementRef given, bool playHidden = true) {
    // The element may be the record's own: hold it while the record goes.
    CFRef<AXUIElementRef> window(AXUIElementRef(CFRetain(given)));
    SInt32 index = FindTracked(window);
    if (index < 0)
        return;
    // The slot goes before the record, and the sound comes once for the window unless the caller
    // plays one for a whole group.
    RemoveWindowFromWindowDock(window);
    if (playHidden)
        PlayIfCustom(FourCC("pSWH"));
    // Searched again because the slot removal and the sound are calls that may change the list,
    // and the earlier index could then name another window.
    index = FindTracked(window);
    if (index >= 0)
        DropTracked(size_t(index));
}

// Walks from the end because a removal shifts the records after it: with matches at 1 and 3, 3
// goes first and 1 keeps its place. The bound is tested again in case more than one record went.
// One sound serves the whole group.
void RemoveWindowsOfProcess(const ProcessSerialNumber& psn) {
    bool any = false;
    for (size_t i = gTracked.size(); i-- > 0;)
        if (i < gTracked.size() && SamePSN(gTracked[i].process, psn)) {
            CFRef<AXUIElementRef> window(AXUIElementRef(CFRetain(gTracked[i].window)));
            RemoveWindow(window, false);
            any = true;
        }
    if (any)
        PlayIfCustom(FourCC("pSWH"));
}

// May be called repeatedly: the flag prevents a second registration, and a record without an
// observer is passed over.
void FollowTitle(TrackedWindow& w) {
    if (gFollowTitles && !w.titleRegistered && w.observer)
        w.titleRegistered = Register(w.observer, w.window, "AXTitleChanged") == kAXErrorSuccess;
}

// A window already tracked is ignored, so the whole window list of an application can be read
// again to find just the new ones.
void AddWindow(AXUIElementRef window, AXObserverRef observer, AXUIElementRef application,
               const ProcessSerialNumber& psn) {
    if (FindTracked(window) >= 0)
        return;
    TrackedWindow w;
    w.window.reset(AXUIElementRef(CFRetain(window)));
    w.application = application;
    w.process = psn;
    w.observer = observer;
    w.title.reset(CopyTitle(window));
    w.minimised = IsUIElementMinimized(window);
    if (observer) {
        w.destroyedRegistered =
            Register(observer, window, "AXUIElementDestroyed") == kAXErrorSuccess;
        w.miniaturizedRegistered =
            Register(observer, window, "AXWindowMiniaturized") == kAXErrorSuccess;
        w.deminiaturizedRegistered =
            Register(observer, window, "AXWindowDeminiaturized") == kAXErrorSuccess;
        FollowTitle(w);
    }
    // Copied before the move empties the record. The record must be in the list before the dock is
    // told, because AppendWindowSlot looks it up there to decide the mark.
    const bool minimised = w.minimised;
    gTracked.push_back(std::move(w));
    AddWindowToWindowDock(window, psn, minimised);
    PlayIfCustom(FourCC("pSWS"));
}

// Reads the full window list and leaves it to AddWindow to drop known ones. On a failed read
// nothing is added.
void AddWindowsOf(size_t observedIndex) {
    ObservedApplication& app = gObserved[observedIndex];
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(app.application, CFSTR("AXWindows"), &value) !=
        kAXErrorSuccess)
        return;
    CFRef<CFTypeRef> held(value);
    if (!value || CFGetTypeID(value) != CFArrayGetTypeID())
        return;
    // Copied out because the loop makes calls that may change the list of applications, after
    // which the reference above would dangle. The holder keeps the array, and with it the windows,
    // alive through the loop.
    const ProcessSerialNumber psn = app.process;
    AXObserverRef observer = app.observer;
    AXUIElementRef application = app.application;
    CFArrayRef windows = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0; i < CFArrayGetCount(windows); ++i)
        AddWindow(AXUIElementRef(CFArrayGetValueAtIndex(windows, i)), observer, application, psn);
}

// ---- Main windows ----

void SetWindowMainState(AXUIElementRef window, bool main) {
    // Erasing and appending moves the window to the end without a duplicate: with A, B, C in the
    // list, A becoming main gives B, C, A. Losing main leaves the order alone. Callers must hold
    // the window, since the erase can release a reference before the new one is taken.
    if (main) {
        ForgetRecency(window);
        gRecency.emplace_back(AXUIElementRef(CFRetain(window)));
    }
    SInt16 index = -1;
    if (!gWindowDock || !FindWindowSlot(window, &index))
        return;
    SlotRecord* slot = GetSlotRecordAtIndex(gWindowDock, index);
    // When sorting by window order the dock is sorted even if the mark is unchanged, because the
    // recency list may have moved. Otherwise one slot is redrawn, and only when its mark differs.
    const bool changed = slot->windowDockMark != (main ? 1 : 0);
    slot->windowDockMark = main;
    if (SortsByRecency())
        SortAndResize();
    else if (changed)
        REPORT(RedrawSlotAtIndex(gWindowDock, index));
}

// Pointers suffice for the application here, since its tracked windows borrow the same element. If
// the given window isn't tracked, the application ends up with no main window.
void MainWindowChanged(size_t observedIndex, AXUIElementRef window) {
    const AXUIElementRef application = gObserved[observedIndex].application;
    const bool front = gObserved[observedIndex].front;
    for (size_t i = 0; i < gTracked.size(); ++i) {
        TrackedWindow& w = gTracked[i];
        if (w.application != application)
            continue;
        const bool becomes = SameWindow(w.window, window);
        if (becomes == w.main)
            continue;
        w.main = becomes;
        // For an application behind, only the record changes; UpdateFrontApplicationWindows
        // carries it over to the dock when the application comes to the front.
        if (front) {
            CFRef<AXUIElementRef> held(AXUIElementRef(CFRetain(w.window)));
            SetWindowMainState(held, becomes);
        }
    }
}

// The application's front window is its main window from the start.
void MarkFrontWindowMain(const ProcessSerialNumber& psn) {
    // Takes the process rather than an index because adding the windows, which comes just before,
    // may have moved the record.
    SInt32 index = FindObserved(psn);
    CFTypeRef value = nullptr;
    if (index < 0 ||
        AXUIElementCopyAttributeValue(gObserved[size_t(index)].application, CFSTR("AXMainWindow"),
                                      &value) != kAXErrorSuccess)
        return;
    CFRef<CFTypeRef> held(value);
    if (value && CFGetTypeID(value) == AXUIElementGetTypeID())
        MainWindowChanged(size_t(index), AXUIElementRef(value));
}

void WindowMinimisedChanged(AXUIElementRef window, bool minimised) {
    SInt32 index = FindTracked(window);
    if (index < 0)
        return;
    // The record is updated whatever the options say, so a later rebuild with other options sees
    // the right state.
    gTracked[size_t(index)].minimised = minimised;
    const ProcessSerialNumber psn = gTracked[size_t(index)].process;
    // Only with this option does minimising decide whether a window is listed; otherwise its slot
    // stays through both changes.
    if (gPrefs.OnlyShowMinimisedWindows) {
        if (minimised)
            AddWindowToWindowDock(window, psn, true);
        else
            RemoveWindowFromWindowDock(window);
    }
    PlayIfCustom(minimised ? FourCC("pSWM") : FourCC("pSWX"));
}

// The name is replaced and its cached layout dropped before the sort, so neither the order nor the
// drawing uses the old title.
void SetWindowSlotTitle(AXUIElementRef window, CFStringRef title) {
    SInt16 index = -1;
    if (!gWindowDock || !FindWindowSlot(window, &index))
        return;
    SlotRecord* slot = GetSlotRecordAtIndex(gWindowDock, index);
    const CFRef<CFStringRef> oldName(std::exchange(slot->name, CFStringRef(CFRetain(title))));
    slot->nameLayoutCached = 0;
    SortAndResize();
}

void RefreshWindowTitle(AXUIElementRef window) {
    SInt32 index = FindTracked(window);
    if (index < 0)
        return;
    AXError err = kAXErrorSuccess;
    CFRef<CFStringRef> title(CopyTitle(window, &err));
    // An invalid element means the window has gone, so its slot and record go too. Other read
    // errors give no title and leave the last known one in place.
    if (err == kAXErrorInvalidUIElement) {
        RemoveWindow(window);
        return;
    }
    TrackedWindow& w = gTracked[size_t(index)];
    // An unchanged title ends here, which spares the dock a sort and a redraw.
    if (!title || (w.title && CFStringCompare(w.title, title, 0) == kCFCompareEqualTo))
        return;
    w.title.reset(CFStringRef(CFRetain(title)));
    SetWindowSlotTitle(window, title);
}

void WindowDockObserverCallback(AXObserverRef observer, AXUIElementRef element,
                                CFStringRef notification, void*) {
    // Failures inside show no alert: nobody asked for this work.
    const Boolean wasInHandler = gInEventHandler;
    // The earlier value is put back on both ways out, not simply cleared, so a call made from
    // within another handler leaves that handler's state intact.
    gInEventHandler = true;
    SInt32 index = FindObservedByObserver(observer);
    // The application may have been dropped before the notification was handled; nothing is left
    // to update then.
    if (index < 0) {
        gInEventHandler = wasInHandler;
        return;
    }
    // The new element isn't used directly: the application's window list is read again, which also
    // picks up windows missed earlier.
    if (Is(notification, "AXWindowCreated"))
        AddWindowsOf(size_t(index));
    else if (Is(notification, "AXUIElementDestroyed"))
        RemoveWindow(element);
    else if (Is(notification, "AXMainWindowChanged"))
        MainWindowChanged(size_t(index), element);
    else if (Is(notification, "AXWindowMiniaturized"))
        WindowMinimisedChanged(element, true);
    else if (Is(notification, "AXWindowDeminiaturized"))
        WindowMinimisedChanged(element, false);
    else if (Is(notification, "AXTitleChanged"))
        RefreshWindowTitle(element);
    gInEventHandler = wasInHandler;
}

// Registers what is still missing on the application element; true when
// "AXWindowCreated" is registered (its windows are then added).
bool RegisterApplication(size_t index) {
    // May be called again after a partial failure: only missing notifications are registered, and
    // the windows are added just on the call that first gets window creation through. The result
    // ignores the main window notification, so a failure of that one alone starts no retries.
    ObservedApplication& app = gObserved[index];
    bool addWindows = false;
    if (!app.createdRegistered) {
        app.createdRegistered =
            Register(app.observer, app.application, "AXWindowCreated") == kAXErrorSuccess;
        addWindows = app.createdRegistered;
    }
    if (!app.mainChangedRegistered)
        app.mainChangedRegistered =
            Register(app.observer, app.application, "AXMainWindowChanged") == kAXErrorSuccess;
    // The application element's end is its termination, which the process
    // events tell.
    const bool created = app.createdRegistered;
    if (addWindows) {
        // From here the reference to the record must not be used, since adding windows may change
        // the list; the process and the result were copied for that reason. The main window is
        // marked last because only tracked windows can be marked.
        const ProcessSerialNumber psn = app.process;
        AddWindowsOf(index);
        MarkFrontWindowMain(psn);
    }
    return created;
}

} // namespace

// ---- The dock ----

OSStatus CreateWindowDock() {
    return CreateAutomaticDock(WindowDockKind(), nullptr);
}

OSStatus SaveWindowDockSettings() {
    if (!gWindowDock)
        return paramErr;
    return SaveAutomaticDockSettings(gWindowDock, &gWindowDockSettings);
}

OSStatus ShowWindowDock() {
    // Only the first showing creates the dock and starts observing. The dock has to come first, as
    // windows found without one get no slot. A failure to observe is reported but doesn't keep the
    // dock from showing.
    if (!gWindowDock) {
        OSStatus err = CreateWindowDock();
        if (REPORT(err))
            return err;
        REPORT(ObserveAllApplications());
        if (gPrefs.KeepCheckingForWindowNameChanges)
            REPORT(InstallWindowTitleTimer());
    }
    // The additions above merely requested redraws; they are carried out before the window is
    // shown.
    FlushAutomaticDockRedraws();
    OSStatus err = ShowAutomaticDockWindow(gWindowDock);
    REPORT(UpdateNeedMouseTracking());
    REPORT(UpdateAnyOffscreenDrawer());
    REPORT(RegisterHotKeys());
    return err;
}

// The order matters: settings are saved and pending redraws done while the dock exists, then the
// global is cleared so later calls find no dock. An error from the disposal is returned only after
// the rest has been taken down.
OSStatus RemoveWindowDock() {
    if (!gWindowDock)
        return paramErr;
    gPrefs.WindowDockVisible = false;
    REPORT(SaveWindowDockSettings());
    FlushAutomaticDockRedraws();
    OSStatus err = DisposeDock(gWindowDock);
    gWindowDock = nullptr;
    REPORT(UpdateNeedMouseTracking());
    REPORT(UpdateAnyOffscreenDrawer());
    // Windows go before applications, because taking back their notifications needs the observers
    // that the applications own.
    ForgetAllWindows();
    StopObservingAllApplications();
    RemoveWindowTitleTimer();
    REPORT(RegisterHotKeys());
    return err;
}

// ---- Observing ----

OSStatus ObserveAllApplications() {
    // The process walk starts from kNoProcess. Processes already observed are skipped, so this can
    // run again, and a failure for one doesn't stop the others.
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr)
        REPORT(ObserveApplication(&walk));
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) == noErr)
        REPORT(UpdateFrontApplicationWindows(&front));
    return noErr;
}

OSStatus ObserveApplication(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    // A process that has already ended or is already observed is no error. From here on the number
    // the system reported is used, not the one passed in, so a placeholder such as kCurrentProcess
    // is never stored.
    if (GetProcessInfo(psn, &info) != noErr || FindObserved(info.processNumber) >= 0)
        return noErr;
    ProcessSerialNumber own = {0, kCurrentProcess};
    GetCurrentProcess(&own);
    const ProcessSerialNumber process = info.processNumber;
    // Background-only processes are passed over, except this program itself.
    if ((info.processMode & modeOnlyBackground) && !SamePSN(process, own))
        return noErr;
    ObservedApplication app;
    app.process = process;
    app.visible = IsProcessVisible(&process);
    ProcessSerialNumber front;
    app.front = GetFrontProcess(&front) == noErr && SamePSN(front, process);
    pid_t pid = 0;
    AXObserverRef observer = nullptr;
    if (gAccessibilityForWindowDock && GetProcessPID(&process, &pid) == noErr &&
        AXObserverCreate(pid, WindowDockObserverCallback, &observer) == kAXErrorSuccess) {
        app.observer.reset(observer);
        app.application.reset(AXUIElementCreateApplication(pid));
    }
    gObserved.push_back(std::move(app));
    const size_t index = gObserved.size() - 1;
    // A false result means no windows were added, so the index still names the new record. It then
    // waits for the idle task to try again.
    if (gObserved[index].observer && gObserved[index].application && !RegisterApplication(index)) {
        gObserved[index].retries = 1;
        gRetryPending = true;
        gLastRetry = TickCount();
    }
    return noErr;
}

OSStatus StopObservingApplication(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    SInt32 index = FindObserved(*psn);
    if (index < 0)
        return noErr;
    // Windows first, since their records borrow this application's observer and element. The index
    // is searched for again because the removals may have changed the list.
    RemoveWindowsOfProcess(*psn);
    index = FindObserved(*psn);
    if (index < 0)
        return noErr;
    ObservedApplication& app = gObserved[size_t(index)];
    if (app.observer && app.createdRegistered)
        Unregister(app.observer, app.application, "AXWindowCreated");
    if (app.observer && app.mainChangedRegistered)
        Unregister(app.observer, app.application, "AXMainWindowChanged");
    gObserved.erase(gObserved.begin() + index);
    return noErr;
}

// Takes back notifications and drops records from the end, so nothing has to shift. It leaves
// slots alone and plays no sounds.
void ForgetAllWindows() {
    while (!gTracked.empty())
        DropTracked(gTracked.size() - 1);
    gRecency.clear();
}

// Call only once no windows are tracked: their borrowed references would point at released
// objects.
void StopObservingAllApplications() {
    gObserved.clear();
    gRetryPending = false;
}

OSStatus InstallWindowTitleTimer() {
    if (gFollowTitles)
        return noErr;
    // The flag also makes windows added later follow their titles. Registering comes before the
    // titles are read again, so a change between the two steps is still noticed.
    gFollowTitles = true;
    for (TrackedWindow& w : gTracked)
        FollowTitle(w);
    // Titles that changed while nothing followed them.
    for (size_t i = 0; i < gTracked.size(); ++i) {
        // Held because the refresh removes the record, and its reference, if the window has gone.
        CFRef<AXUIElementRef> window(AXUIElementRef(CFRetain(gTracked[i].window)));
        RefreshWindowTitle(window);
    }
    return noErr;
}

void RemoveWindowTitleTimer() {
    gFollowTitles = false;
    for (TrackedWindow& w : gTracked)
        if (w.titleRegistered) {
            // The flag is cleared here, unlike in UnregisterWindow, because these records live on
            // and may be followed again.
            Unregister(w.observer, w.window, "AXTitleChanged");
            w.titleRegistered = false;
        }
}

// ---- Checks ----

void RequestProcessCheck(Boolean check) {
    // Only sets the request; ServeWindowChecks does the work at its next call. Passing false
    // withdraws it.
    gWindowCheckNeeded = check;
}

OSStatus ForgetInvalidWindows() {
    // Collected first, because RemoveWindow erases from the list that the loop is walking.
    std::vector<CFRef<AXUIElementRef>> gone;
    for (const TrackedWindow& w : gTracked)
        if (!IsUIElementValid(w.window))
            gone.emplace_back(AXUIElementRef(CFRetain(w.window)));
    for (const auto& window : gone)
        RemoveWindow(window);
    return noErr;
}

namespace {

void RetryObservers() {
    bool again = false;
    for (size_t i = 0; gAccessibilityForWindowDock && i < gObserved.size(); ++i) {
        // Zero means the first registration succeeded or was never tried; at the limit the
        // application is given up.
        if (!gObserved[i].observer || gObserved[i].retries == 0 ||
            gObserved[i].retries >= kMostRetries)
            continue;
        const ProcessSerialNumber psn = gObserved[i].process;
        const bool registered = RegisterApplication(i);
        // Registering can add windows and so change the list; the count is therefore raised on the
        // record found anew by its process.
        SInt32 index = FindObserved(psn);
        if (registered || index < 0)
            continue;
        UInt8& retries = gObserved[size_t(index)].retries;
        ++retries;
        // The attempt that brings the count from 29 to 30 asks for no further pass. With no other
        // application waiting, the retries end there.
        again = again || retries < kMostRetries;
    }
    gRetryPending = again;
}

} // namespace

void ServeWindowChecks(UInt32 now) {
    if (gWindowCheckNeeded) {
        // Cleared before the work, so a request made during it is kept for the next call.
        gWindowCheckNeeded = false;
        REPORT(ForgetInvalidWindows());
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x40 gives
    // 80, which is over 64.
    if (gRetryPending && UInt32(now - gLastRetry) > kRetryTicks) {
        gLastRetry = now;
        RetryObservers();
    }
}

// ---- Filtering and order ----

Boolean ShouldListWindow(AXUIElementRef window, const ProcessSerialNumber* psn, Boolean minimised) {
    // The minimised state is taken from the caller, while the title and subrole are asked of the
    // window itself. A window with no title or an empty one is not listed.
    if (!window || !psn)
        return false;
    if (gPrefs.OnlyShowMinimisedWindows && !minimised)
        return false;
    CFRef<CFStringRef> title(CopyTitle(window));
    if (!title || CFStringGetLength(title) == 0)
        return false;
    // This makes the answer depend on which application is in front, so existing slots can become
    // unwanted without any change to their windows; RebuildWindowDock sorts that out.
    if (gPrefs.OnlyShowFrontmostApplicationWindows && !SamePSN(*psn, gFrontProcess))
        return false;
    if (IsFloating(window))
        return false;
    return !IsExcluded(*psn);
}

// The index is written only on success and may be null when the caller just wants to know whether
// a slot exists. Without a dock the answer is false.
Boolean FindWindowSlot(AXUIElementRef window, SInt16* index) {
    for (SInt16 i = 0; gWindowDock && i < (*gWindowDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gWindowDock, i);
        if (IsFilledSlot(gWindowDock, i) && slot->windowItem &&
            SameWindow(slot->windowElement, window)) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

OSStatus RebuildWindowDock() {
    if (!gWindowDock)
        return noErr;
    // Elements are kept rather than slot indexes, because the additions and removals below shift
    // the slots.
    std::vector<CFRef<AXUIElementRef>> unwanted;
    for (SInt16 i = 0; i < (*gWindowDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gWindowDock, i);
        if (!IsFilledSlot(gWindowDock, i) || !slot->windowItem || !slot->windowElement)
            continue;
        const ProcessSerialNumber psn = {slot->processSerialNumber[0],
                                         slot->processSerialNumber[1]};
        if (!ShouldListWindow(slot->windowElement, &psn, IsUIElementMinimized(slot->windowElement)))
            unwanted.emplace_back(AXUIElementRef(CFRetain(slot->windowElement)));
    }
    bool added = false;
    for (size_t i = 0; i < gTracked.size(); ++i) {
        const TrackedWindow& w = gTracked[i];
        if (!ShouldListWindow(w.window, &w.process, w.minimised) ||
            FindWindowSlot(w.window, nullptr))
            continue;
        CFRef<AXUIElementRef> window(AXUIElementRef(CFRetain(w.window)));
        // The append stands before the ||: the other way round, nothing more would be appended
        // after the first success.
        added = REPORT(AppendWindowSlot(window, w.process)) == noErr || added;
    }
    bool removed = false;
    for (const auto& window : unwanted) {
        SInt16 index = -1;
        if (FindWindowSlot(window, &index))
            removed = REPORT(RemoveSlotAtIndex(gWindowDock, index)) == noErr || removed;
    }
    // One sort and one sound cover the whole rebuild, and neither happens when the slots were
    // already right.
    if (added || removed) {
        SortAndResize();
        PlayItemChangeSound(added, removed);
    }
    return noErr;
}

OSStatus UpdateFrontApplicationWindows(const ProcessSerialNumber* front) {
    if (!front)
        return paramErr;
    AXUIElementRef nowFront = nullptr, wasFront = nullptr;
    // Updates the front flags and picks out the applications that gained or lost the front. If A
    // gives way to B, the main window of A loses its mark and that of B gains one and becomes the
    // most recent.
    for (ObservedApplication& app : gObserved) {
        const bool isFront = SamePSN(app.process, *front);
        if (isFront && !app.front)
            nowFront = app.application;
        else if (!isFront && app.front)
            wasFront = app.application;
        app.front = isFront;
    }
    if (!nowFront && !wasFront)
        return noErr;
    std::vector<std::pair<CFRef<AXUIElementRef>, bool>> changes;
    // The test for a null application matters: windows without one would otherwise match a side
    // that didn't change, which is null too.
    for (const TrackedWindow& w : gTracked)
        if (w.main && w.application && (w.application == nowFront || w.application == wasFront))
            changes.emplace_back(AXUIElementRef(CFRetain(w.window)), w.application == nowFront);
    for (const auto& [window, main] : changes)
        SetWindowMainState(window, main);
    return noErr;
}

// Ranks count from 1 for the window that was main longest ago; with three entries the latest has
// rank 3. Zero means it hasn't been recorded as main, or was forgotten since.
UInt32 GetWindowRecencyRank(AXUIElementRef element) {
    for (size_t i = 0; element && i < gRecency.size(); ++i)
        if (SameWindow(gRecency[i], element))
            return UInt32(i + 1);
    return 0;
}

UInt32 CountTrackedWindows() {
    return UInt32(gTracked.size());
}
