// Window groups and levels: the groups windows are stacked by, each window
// class's own group, and the levels of the level keys.
#include "platform/ui/WindowGroupRecords.h"
#include "platform/ui/Windows.h"

#include <climits>
#include <map>

namespace {

// The level a class's own group starts with, asked for once, when GetWindowGroupOfClass makes that
// group. Classes not listed here, such as document windows, get the normal level.
CGWindowLevel DefaultLevel(WindowClass c) {
    switch (c) {
    case kFloatingWindowClass:
    case kToolbarWindowClass:
        return kCGFloatingWindowLevel;
    case kUtilityWindowClass:
        return kCGUtilityWindowLevel;
    case kHelpWindowClass:
        return kCGHelpWindowLevel;
    case kOverlayWindowClass:
        return kCGOverlayWindowLevel;
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
        return kCGModalPanelWindowLevel;
    default:
        return kCGNormalWindowLevel;
    }
}

// Callers keep pointers to these records. A std::map never moves its elements, so adding another
// class leaves those pointers valid; a vector or a rehashing flat table would not.
std::map<WindowClass, OpaqueWindowGroupRef>& ClassGroups() {
    static std::map<WindowClass, OpaqueWindowGroupRef> groups;
    return groups;
}

} // namespace

// The new group starts at the normal level with one reference, which the caller gives back through
// ReleaseWindowGroup.
OSStatus CreateWindowGroup(UInt32 attributes, WindowGroupRef* out) {
    if (!out)
        return paramErr;
    *out = new OpaqueWindowGroupRef;
    (*out)->attributes = attributes;
    return noErr;
}

OSStatus RetainWindowGroup(WindowGroupRef g) {
    if (!g)
        return paramErr;
    ++g->refs;
    return noErr;
}

OSStatus ReleaseWindowGroup(WindowGroupRef g) {
    if (!g)
        return paramErr;
    // A class's group sits inside the map and did not come from new, so deleting it would corrupt
    // the heap. Its count may reach zero or below with no effect.
    if (--g->refs == 0 && !g->permanent) {
        delete g;
    }
    return noErr;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass cls) {
    // The level and the permanent mark are set only on the first request for a class; later ones
    // return the same record. No reference is added for the caller.
    auto [it, made] = ClassGroups().try_emplace(cls);
    if (made) {
        it->second.level = DefaultLevel(cls);
        it->second.permanent = true;
    }
    return &it->second;
}

OSStatus GetWindowGroupLevel(WindowGroupRef g, CGWindowLevel* level) {
    if (!g || !level)
        return paramErr;
    *level = g->level;
    return noErr;
}

CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key) {
    switch (key) {
    case kCGBaseWindowLevelKey:
    case kCGMinimumWindowLevelKey:
        return INT_MIN + 1;
    case kCGDesktopWindowLevelKey:
        return kCGDesktopWindowLevel;
    case kCGDesktopIconWindowLevelKey:
        // Relative to the desktop's level, so icons stay above the desktop if that constant
        // changes.
        return kCGDesktopWindowLevel + 20;
    case kCGBackstopMenuLevelKey:
        return -20;
    case kCGFloatingWindowLevelKey:
    case kCGTornOffMenuWindowLevelKey:
        return kCGFloatingWindowLevel;
    case kCGDockWindowLevelKey:
        return kCGDockWindowLevel;
    case kCGMainMenuWindowLevelKey:
        return kCGMainMenuWindowLevel;
    case kCGStatusWindowLevelKey:
        return kCGStatusWindowLevel;
    case kCGModalPanelWindowLevelKey:
        return kCGModalPanelWindowLevel;
    case kCGPopUpMenuWindowLevelKey:
        return kCGPopUpMenuWindowLevel;
    case kCGDraggingWindowLevelKey:
        return kCGDraggingWindowLevel;
    case kCGScreenSaverWindowLevelKey:
        return kCGScreenSaverWindowLevel;
    case kCGOverlayWindowLevelKey:
        return kCGOverlayWindowLevel;
    case kCGHelpWindowLevelKey:
        return kCGHelpWindowLevel;
    case kCGUtilityWindowLevelKey:
        return kCGUtilityWindowLevel;
    case kCGCursorWindowLevelKey:
        // One below the maximum key's 2147483631, so a window at the maximum level still ranks
        // above the cursor's level.
        return 2147483630;
    case kCGMaximumWindowLevelKey:
    case kCGAssistiveTechHighWindowLevelKey:
        return 2147483631;
    default:
        return kCGNormalWindowLevel;
    }
}
