#include "settings/PXDesktopTrash.h"

#include "foundation/PXFolders.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "model/PXRecordIcons.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/StringLists.h"
#include "scripting/PXCompanions.h"
#include "settings/PXDefaults.h"
#include "settings/PXPrefs.h"

namespace {

struct TrashIcon {
    OSType code;
    OSType systemKind; // of creator 'macs', on the system disk
    IconRef cached;
};

TrashIcon gTrashIcons[] = {{FourCC("pFTI"), FourCC("ftrh"), nullptr},
                           {FourCC("pETI"), FourCC("trsh"), nullptr},
                           {FourCC("pEJI"), FourCC("ejec"), nullptr}};

TrashIcon* FindTrashIcon(OSType code) {
    for (TrashIcon& icon : gTrashIcons)
        if (icon.code == code)
            return &icon;
    return nullptr;
}

void ClearCache(TrashIcon& icon) {
    if (icon.cached)
        ReleaseIconRef(icon.cached);
    icon.cached = nullptr;
}

IconRef SystemIcon(const TrashIcon& icon) {
    IconRef system = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, icon.systemKind, &system) != noErr)
        return nullptr;
    return system;
}

} // namespace

CFStringRef CopyDesktopTrashName() {
    return gDesktopTrashName ? CFStringRef(CFRetain(gDesktopTrashName)) : nullptr;
}

OSStatus SetDesktopTrashName(CFStringRef name) {
    CFRef<CFStringRef> kept;
    if (name && CFStringGetLength(name) > 0)
        kept = CFRef<CFStringRef>::Retain(name);
    else
        kept.reset(PXCopyStringOrDefault(128, kStrDefaultDesktopTrashName, "Trash"));
    CFResetField(gDesktopTrashName, kept.release());
    return noErr;
}

Boolean HasCustomDesktopTrashName() {
    if (!gDesktopTrashName)
        return false;
    CFRef<CFStringRef> standard(PXCopyIndString(128, kStrDefaultDesktopTrashName));
    return standard && !CFStringIsEquivalent(gDesktopTrashName, standard);
}

OSStatus AcquireTrashIcon(OSType code, IconRef* icon) {
    if (!icon)
        return paramErr;
    *icon = nullptr;
    TrashIcon* entry = FindTrashIcon(code);
    if (!entry)
        return noErr;
    if (!entry->cached)
        entry->cached = SystemIcon(*entry);
    if (entry->cached) {
        AcquireIconRef(entry->cached);
        *icon = entry->cached;
    }
    return noErr;
}

OSStatus SetTrashIconData(OSType code, Handle family) {
    TrashIcon* entry = FindTrashIcon(code);
    if (!entry)
        return paramErr;
    ClearCache(*entry);
    Size size = family ? GetHandleSize(family) : 0;
    if (size > 0) {
        IconRef made = nullptr;
        if (GetIconRefFromIconFamilyPtr(*family, size, &made) == noErr)
            entry->cached = made;
    } else {
        entry->cached = SystemIcon(*entry);
    }
    return noErr;
}

CFDataRef CopyTrashIconFamily(OSType code) {
    IconRef icon = nullptr;
    AcquireTrashIcon(code, &icon);
    if (!icon)
        return nullptr;
    Handle family = nullptr;
    CopyIconFamilyOrBrokenItem(icon, &family);
    ReleaseIconRef(icon);
    CFDataRef data = family ? CopyCFDataFromHandle(family) : nullptr;
    if (family)
        DisposeHandle(family);
    return data;
}

Boolean EqualIconRefs(IconRef a, IconRef b) {
    return a == b;
}

Boolean HasCustomTrashIcon(OSType code) {
    TrashIcon* entry = FindTrashIcon(code);
    if (!entry)
        return false;
    IconRef inUse = nullptr;
    AcquireTrashIcon(code, &inUse);
    IconRef system = SystemIcon(*entry);
    Boolean custom = system && !EqualIconRefs(inUse, system);
    if (inUse)
        ReleaseIconRef(inUse);
    if (system)
        ReleaseIconRef(system);
    return custom;
}

OSStatus ResetDesktopTrashPlacement() {
    const PrefsRecord standard;
    gPrefs.DesktopTrashOffsetType = standard.DesktopTrashOffsetType;
    gPrefs.DesktopTrashPosition = standard.DesktopTrashPosition;
    gPrefs.DesktopTrashOffset = standard.DesktopTrashOffset;
    return SendTrashReposition();
}

void PXReleaseTrashIcons() {
    for (TrashIcon& icon : gTrashIcons)
        ClearCache(icon);
}
