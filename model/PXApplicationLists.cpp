/*
 * Appends application descriptions to the program-wide lists. Each wrapper passes its own global
 * to AddToApplicationList, which builds a small array for one application. ExcludeSlotApplication
 * takes the codes from a slot and then rebuilds the process dock.
 */
#include "model/PXApplicationLists.h"

#include "autodocks/PXProcessDock.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXApplicationLists", __LINE__)

// Returns 0 on every path, also when memory runs out and nothing is added.
OSStatus AddToApplicationList(CFMutableArrayRef* list, OSType fileType, OSType creator,
                              CFStringRef bundleIdentifier, CFStringRef name) {
    if (!list)
        return noErr;
    // An entry is either the name alone, or type and creator with the bundle identifier as an
    // optional third element. The name serves only when the codes identify nothing and there is no
    // bundle identifier; otherwise it is dropped.
    const bool unusable = (fileType == FourCC("APPL") && creator == FourCC("????")) ||
                          (fileType == 0 && creator == 0);
    const CFRef<CFMutableArrayRef> entry(
        CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    if (!entry)
        return noErr;
    if (unusable && !bundleIdentifier && name) {
        CFArrayAppendValue(entry, name);
    } else {
        const CFRef<CFStringRef> type(CreateCFStringFromOSType(fileType));
        const CFRef<CFStringRef> maker(CreateCFStringFromOSType(creator));
        if (type && maker) {
            CFArrayAppendValue(entry, type);
            CFArrayAppendValue(entry, maker);
            if (bundleIdentifier)
                CFArrayAppendValue(entry, bundleIdentifier);
        }
    }
    // The entry is empty when a code string could not be made. The list is created with its first
    // real entry, and retains it after the local reference goes.
    if (CFArrayGetCount(entry) > 0) {
        if (!*list)
            *list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        if (*list)
            CFArrayAppendValue(*list, entry);
    }
    return noErr;
}

OSStatus AddToApplicationExclusionList(OSType t, OSType c, CFStringRef b, CFStringRef n) {
    return AddToApplicationList(&gProcessDockExclusionList, t, c, b, n);
}
OSStatus AddToDontHideList(OSType t, OSType c, CFStringRef b, CFStringRef n) {
    return AddToApplicationList(&gDontHideList, t, c, b, n);
}
OSStatus AddToDontHideOthersList(OSType t, OSType c, CFStringRef b, CFStringRef n) {
    return AddToApplicationList(&gDontHideOthersList, t, c, b, n);
}
OSStatus AddToWindowExclusionList(OSType t, OSType c, CFStringRef b, CFStringRef n) {
    return AddToApplicationList(&gWindowExclusionList, t, c, b, n);
}

OSStatus ExcludeSlotApplication(DockHandle dock, SlotPosition position, SInt16 layer) {
    OSType creator = 0, type = 0;
    OSStatus err = GetSlotTypeCreator(dock, position, layer, &creator, &type);
    if (REPORT(err))
        return err;
    AddToApplicationExclusionList(type, creator, nullptr, nullptr);
    return RebuildProcessDock();
}
