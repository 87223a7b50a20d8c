/*
 * Hides, shows, minimises or maximises docks according to the application in front. The front
 * process is read into a FrontApplication, matched against a dock's own visibilityList, and the
 * outcome is written through SetFlag to the hidden or minimised property. One entry does this for
 * a single dock, another reads the process once and walks the docks with that same snapshot.
 */
#include "dockwindow/PXShowForApplication.h"

#include "autodocks/PXAppListMatching.h"
#include "foundation/PXErrors.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXPropertyRecording.h"

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// What the rules need to know of the front application.
struct FrontApplication {
    OSType type = 0;
    OSType signature = 0;
    CFRef<CFStringRef> identifier;
    CFRef<CFStringRef> name;
};

// Fails for a null process, unreadable process information or a missing display name. The bundle
// identifier is not checked, so it may be null after a successful read. A failed read can leave
// the type and signature filled in, so callers drop the whole record.
bool ReadFront(const ProcessSerialNumber* process, FrontApplication* out) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (!process || GetProcessInfo(process, &info) != noErr)
        return false;
    out->type = info.processType;
    out->signature = info.processSignature;
    out->identifier.reset(CopyProcessBundleIdentifier(process));
    CFStringRef name = nullptr;
    if (CopyProcessDisplayName(process, &name) != noErr || !name)
        return false;
    out->name.reset(name);
    return true;
}

bool Listed(DockHandle dock, const FrontApplication& front) {
    return IsApplicationInList(front.type, front.signature, front.identifier, front.name,
                               (*dock)->visibilityList, nullptr);
}

// Automatic changes are neither undoable nor recorded.
OSStatus SetFlag(DockHandle dock, OSType code, Boolean value) {
    // The pause lasts as long as this object, so it must stay a named local until the setter has
    // returned.
    ScriptRecordingPause notRecorded;
    return SetDockBooleanProperty(dock, code, value, true);
}

constexpr OSType kHidden = FourCC("pHID");
constexpr OSType kMinimised = FourCC("pMIN");

OSStatus ApplyRule(DockHandle dock, const FrontApplication& front, Boolean force,
                   Boolean respectHidden) {
    const bool hasList = (*dock)->visibilityList != nullptr;
    switch ((*dock)->showForApplication) {
    case kShowAlways:
        if (!force || (respectHidden && (*dock)->hidden))
            return noErr;
        return SetFlag(dock, kHidden, false);
    case kShowOnlyForListed:
        // A null list leaves the dock as it is. Taking it for an empty list would hide the dock
        // for every application, since none would be listed.
        return hasList ? SetFlag(dock, kHidden, !Listed(dock, front)) : noErr;
    case kShowNeverForListed:
        return hasList ? SetFlag(dock, kHidden, Listed(dock, front)) : noErr;
    case kMinimiseForListed:
    case kMaximiseForListed: {
        OSStatus err = noErr;
        if (hasList) {
            const bool listed = Listed(dock, front);
            // For a listed application kMinimiseForListed gives true and kMaximiseForListed gives
            // false; for an unlisted one the two results swap.
            const bool minimise =
                (*dock)->showForApplication == kMinimiseForListed ? listed : !listed;
            err = SetFlag(dock, kMinimised, minimise);
        }
        // Unhiding does not depend on having a list, but a failed minimise skips it.
        if (!err && force)
            err = SetFlag(dock, kHidden, false);
        return err;
    }
    default:
        return noErr;
    }
}

bool AnyDockHasRule() {
    for (SInt16 n = 1; n <= CountDocks(); ++n)
        if ((*GetIndDock(n))->showForApplication != kShowAlways)
            return true;
    return false;
}

} // namespace

OSStatus AddApplicationToDockAppList(DockHandle dock, OSType type, OSType creator,
                                     CFStringRef identifier, CFStringRef name) {
    if (!dock || !*dock)
        return paramErr;
    // The list is made on the first addition, so a null list marks a dock that has never needed
    // one.
    if (!(*dock)->visibilityList)
        (*dock)->visibilityList = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!(*dock)->visibilityList)
        return memFullErr;
    AddApplicationToList(type, creator, identifier, name, (*dock)->visibilityList);
    return noErr;
}

OSStatus ApplyShowForApplication(DockHandle dock, const ProcessSerialNumber* process) {
    FrontApplication front;
    if (!dock || !ReadFront(process, &front))
        return noErr;
    // The rule as a switch applies it, with a hidden dock that always shows
    // left hidden and the minimise rules unhiding the dock.
    if ((*dock)->showForApplication == kShowAlways)
        return (*dock)->hidden ? noErr : SetFlag(dock, kHidden, false);
    // Without force, ApplyRule sets only the minimised flag for the minimise and maximise rules,
    // so the unhiding follows as a step of its own.
    OSStatus err = ApplyRule(dock, front, false, false);
    const UInt8 rule = (*dock)->showForApplication;
    if (!err && (rule == kMinimiseForListed || rule == kMaximiseForListed))
        err = SetFlag(dock, kHidden, false);
    REPORT(err);
    return err;
}

OSStatus ApplyShowForApplicationToAllDocks(const ProcessSerialNumber* process, Boolean force,
                                           Boolean respectHidden) {
    if (!force && !AnyDockHasRule())
        return noErr;
    FrontApplication front;
    if (!ReadFront(process, &front))
        return noErr;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        OSStatus err = ApplyRule(GetIndDock(n), front, force, respectHidden);
        // A failure ends the walk: docks before this one keep their new state and later ones are
        // not visited.
        if (REPORT(err))
            return err;
    }
    return noErr;
}
