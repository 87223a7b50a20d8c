#include "foundation/PXModalWaits.h"

#include "app/DockApp.h"
#include "app/PXIdleTask.h"
#include "autodocks/PXProcessTracking.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXHandles.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/cursors/Cursors.h"
#include "platform/events/Keyboard.h"
#include "platform/files/FileBytes.h"
#include "platform/resources/Bundle.h"
#include "platform/services/Services.h"
#include "platform/ui/Views.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

Boolean gCommandDMeansDontSave = false;
SInt16 gDialogKeyDialogID = 0;
UInt32 gDialogKeyRevealTime = 0;
Boolean gDialogKeysShown = false;
Boolean gFlushingEvents = false;
Boolean gInNavigationDialog = false;

PXModalWaitHolder::PXModalWaitHolder() : PXMarkHolder(gInModalWait) {}

// ---- Modal filters ------------------------------------------------------------

namespace {

// Restores the current port and leaves no view focused when it ends.
struct PortKeeper {
    GrafPtr saved = nullptr;
    PortKeeper() { GetPort(&saved); }
    ~PortKeeper() {
        SetPort(saved);
        LPane::OutOfFocus(nullptr);
    }
};

WindowRef EventWindow(const EventRecord* event) {
    return reinterpret_cast<WindowRef>(event->message);
}

// Update and activate events of other open windows go to the application's
// dispatching, so that windows behind the dialog redraw and activate. True
// when the event was one of those.
bool PassOtherWindowsEvent(EventRecord* event) {
    if (event->what != updateEvt && event->what != activateEvt)
        return false;
    WindowRef window = EventWindow(event);
    if (PXApplicationObjectExists() && IsWindowInWindowList(window))
        PXDispatchApplicationEvent(event);
    return true;
}

bool ItemIsPressable(DialogRef dialog, DialogItemIndex item) {
    if (item < 1 || item > CountDITL(dialog))
        return false;
    DialogItemType type = 0;
    GetDialogItem(dialog, item, &type, nullptr, nullptr);
    return type == kButtonDialogItem || type == kUserDialogItem;
}

char EventCharacter(const EventRecord* event) {
    return char(event->message & charCodeMask);
}

struct KeyEquivalent {
    DialogItemIndex item;
    char key;
};

// The dialog's key equivalents (Dialogs/<id>.DlgK.plist): an array of
// {"Item": number, "Key": one-character text}. Broken entries are skipped.
std::vector<KeyEquivalent> ReadKeyEquivalents(SInt16 dialogID) {
    std::vector<KeyEquivalent> keys;
    std::string resources = PXGetBundleResourcesPath();
    if (resources.empty() || dialogID == 0)
        return keys;
    CFRef<CFPropertyListRef> plist(PXCreatePropertyListFromFile(
        resources + "/Dialogs/" + std::to_string(dialogID) + ".DlgK.plist", 1 << 20));
    if (!plist || CFGetTypeID(plist) != CFArrayGetTypeID())
        return keys;
    auto array = static_cast<CFArrayRef>(plist.get());
    for (CFIndex i = 0; i < CFArrayGetCount(array) && i < 256; i++) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, i));
        if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        auto item = static_cast<CFNumberRef>(CFDictionaryGetValue(entry, CFSTR("Item")));
        auto key = static_cast<CFStringRef>(CFDictionaryGetValue(entry, CFSTR("Key")));
        SInt32 number = 0;
        char text[8] = "";
        if (!item || CFGetTypeID(item) != CFNumberGetTypeID() ||
            !CFNumberGetValue(item, kCFNumberSInt32Type, &number) || number < 1 || number > 32767 ||
            !key || CFGetTypeID(key) != CFStringGetTypeID() ||
            !CFStringGetCString(key, text, sizeof text, kCFStringEncodingMacRoman) ||
            std::string(text).size() != 1)
            continue;
        keys.push_back(KeyEquivalent{DialogItemIndex(number), text[0]});
    }
    return keys;
}

} // namespace

Boolean AlertFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (!event)
        return false;
    PortKeeper port;
    if (PXApplicationObjectExists() && PassOtherWindowsEvent(event))
        return StdFilterProc(dialog, event, itemHit);
    if (gCommandDMeansDontSave && event->what == keyDown && (event->modifiers & cmdKey) &&
        EventCharacter(event) == 'd' && ItemIsPressable(dialog, 3)) {
        if (itemHit)
            *itemHit = 3;
        return true;
    }
    return StdFilterProc(dialog, event, itemHit);
}

Boolean DialogKeyFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (!event)
        return false;
    PortKeeper port;
    bool handled = false;
    if (PXApplicationObjectExists())
        PassOtherWindowsEvent(event);
    if (event->what == keyDown && (event->modifiers & cmdKey) && gDialogKeyDialogID != 0) {
        char typed = EventCharacter(event);
        for (const KeyEquivalent& k : ReadKeyEquivalents(gDialogKeyDialogID)) {
            // Command-period is left to the standard filter.
            if (k.key == '.' || k.key != typed || !ItemIsPressable(dialog, k.item))
                continue;
            if (itemHit)
                *itemHit = k.item; // the last matching entry decides
            handled = true;
        }
    }
    return handled ? Boolean(true) : StdFilterProc(dialog, event, itemHit);
}

// ---- Choosing an application ---------------------------------------------------

Boolean ChooseApplication(FSRef* outRef, SInt16 messageIndex) {
    PXMarkHolder dialog(gInNavigationDialog);
    CFRef<CFStringRef> message(CopyIndStringAsCFString(128, messageIndex));
    char text[1024] = "";
    if (message)
        CFStringGetCString(message, text, sizeof text, kCFStringEncodingUTF8);
    std::string path;
    Boolean chosen = false;
    // With Option down any file may be chosen, also inside bundles.
    if (outRef && PXRunApplicationChooser(text, gOptionKeyDown, &path)) {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr) {
            *outRef = ref;
            chosen = true;
        }
    }
    return chosen;
}

// ---- The modal event pass --------------------------------------------------------

namespace {

// The program came to the front or went to the back during a pass.
OSErr FollowSuspendResume(const PXModalPassResult& pass) {
    gInBackground = !pass.inFront;
    if (gStartupFinished) {
        OSErr err = OSErr(ApplyForegroundChange(pass.mouse));
        if (err != noErr)
            return err;
    } else if (gInBackground) {
        SetThemeCursor(kThemeArrowCursor);
    } else {
        AdjustCursorNow();
    }
    if (PXApplicationObjectExists()) {
        EventRecord event = {osEvt,
                             (EventMessage(suspendResumeMessage) << 24) |
                                 (pass.inFront ? EventMessage(resumeFlag) : 0),
                             TickCount(), pass.mouse, pass.modifiers};
        PXDispatchApplicationEvent(&event);
    }
    return noErr;
}

} // namespace

OSErr WaitAndDispatchEvent(UInt32 sleepTicks) {
    PXModalPassResult pass;
    PXRunModalPass(sleepTicks, !gInBackground, &pass);
    if (pass.frontChanged) {
        OSErr err = FollowSuspendResume(pass);
        if (err != noErr)
            return err;
    }
    ReleaseFinishedSound();
    return noErr;
}

OSErr FlushUpdateAndActivateEvents() {
    gFlushingEvents = true;
    PXFlushUpdateAndActivateEvents();
    gFlushingEvents = false;
    return noErr;
}

// ---- Mouse waits -------------------------------------------------------------------

OSStatus PXTrackMouseLocation(GrafPtr port, Point* outPt, MouseTrackingResult* outResult) {
    UInt32 modifiers = 0; // read and discarded
    return TrackMouseLocationWithOptions(port, kTrackMouseLocationOptionDontConsumeMouseUp,
                                         kEventDurationForever, outPt, &modifiers, outResult);
}

namespace {

Point ToGlobal(GrafPtr port, Point pt) {
    if (!port)
        return pt;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    LocalToGlobal(&pt);
    SetPort(saved);
    return pt;
}

bool MovedFrom(Point start, Point now) {
    return std::abs(now.h - start.h) > 2 || std::abs(now.v - start.v) > 2;
}

} // namespace

Boolean PXWaitMouseMoved(Point start) {
    GrafPtr port;
    GetPort(&port);
    for (;;) {
        Point pt;
        MouseTrackingResult result = 0;
        if (PXTrackMouseLocation(port, &pt, &result) != noErr || result == kMouseTrackingMouseUp ||
            result == kMouseTrackingMouseDown)
            return false; // the button was released
        if (MovedFrom(start, ToGlobal(port, pt)))
            return true;
    }
}

Boolean PXWaitMouseMovedWithTimeOut(Point start, UInt32 ticks, Boolean* timedOut) {
    if (timedOut)
        *timedOut = false;
    double seconds = ticks / 60.0;
    GrafPtr port;
    GetPort(&port);
    for (;;) {
        Point pt;
        UInt32 modifiers = 0;
        MouseTrackingResult result = 0;
        if (TrackMouseLocationWithOptions(port, kTrackMouseLocationOptionDontConsumeMouseUp,
                                          seconds, &pt, &modifiers, &result) != noErr ||
            result == kMouseTrackingMouseUp || result == kMouseTrackingMouseDown)
            return false;
        if (result == kMouseTrackingTimedOut) {
            if (timedOut)
                *timedOut = true; // held long enough: click and hold
            return true;
        }
        if (MovedFrom(start, ToGlobal(port, pt)))
            return true;
    }
}
