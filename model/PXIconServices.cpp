/*
 * Keeps icons as counted records of two kinds: registered ones, shared per creator and type code,
 * and ones made from icon-family data, deleted when their count reaches zero. Both ways of getting
 * an icon give the caller one acquisition, to be balanced by one ReleaseIconRef. Registered icons
 * carry no family bytes, so copying data out of one fails and the copy helper turns to
 * gBrokenItemIcon.
 */
#include "model/PXIconServices.h"

#include "foundation/PXErrors.h"
#include "model/PXShellServices.h"
#include "platform/memory/Memory.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

struct OpaqueIconRef {
    UInt16 count;
    OSType creator;
    OSType type;
    bool registered;
    std::vector<UInt8> family;
};

namespace {

// Registered icons live for the run once named: the registry holds them
// without counting, so releasing one more often than it was acquired is an
// error rather than a free.
std::map<std::pair<OSType, OSType>, IconRef>& SystemIcons() {
    static auto* icons = new std::map<std::pair<OSType, OSType>, IconRef>;
    return *icons;
}

} // namespace

OSErr GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* icon) {
    if (!icon)
        return paramErr;
    IconRef& found = SystemIcons()[{creator, iconType}];
    // Indexing the map inserts a null entry for a new pair, so null means a first request. The
    // record starts at 0 because the increment below counts this caller too, giving 1.
    if (!found)
        found = new OpaqueIconRef{0, creator, iconType, true, {}};
    found->count++;
    *icon = found;
    return noErr;
}

OSErr GetIconRefFromIconFamilyPtr(const void* family, Size size, IconRef* icon) {
    if (!icon)
        return paramErr;
    *icon = nullptr;
    if (!family || size <= 8)
        return paramErr;
    auto* made = new OpaqueIconRef{1, 0, 0, false, {}};
    made->family.assign(static_cast<const UInt8*>(family),
                        static_cast<const UInt8*>(family) + size);
    *icon = made;
    return noErr;
}

OSErr AcquireIconRef(IconRef icon) {
    if (!icon)
        return paramErr;
    icon->count++;
    return noErr;
}

OSErr ReleaseIconRef(IconRef icon) {
    if (!icon || icon->count == 0)
        return paramErr;
    // The count drops before the kind is tested, so a registered icon also reaches 0 but keeps its
    // address for the next GetIconRef.
    if (--icon->count == 0 && !icon->registered)
        delete icon;
    return noErr;
}

OSErr IconRefToIconFamily(IconRef icon, UInt32, Handle* family) {
    if (!icon || !family)
        return paramErr;
    *family = nullptr;
    if (icon->family.empty())
        return paramErr;
    Handle h = NewHandle(Size(icon->family.size()));
    if (!h)
        return MemError();
    std::memcpy(*h, icon->family.data(), icon->family.size());
    *family = h;
    return noErr;
}

UInt16 PXGetIconRefCount(IconRef icon) {
    return icon ? icon->count : 0;
}

OSErr AcquireDefaultFolderIcon(IconRef* icon) {
    return GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, icon);
}

IconRef NewIconFromFamilyOrDefault(Handle family) {
    IconRef icon = nullptr;
    // Only missing or zero-length data gets the folder icon; a family of 1 to 8 bytes is refused
    // by GetIconRefFromIconFamilyPtr and yields null.
    if (!family || !*family || GetHandleSize(family) == 0)
        AcquireDefaultFolderIcon(&icon);
    else if (GetIconRefFromIconFamilyPtr(*family, GetHandleSize(family), &icon) != noErr)
        icon = nullptr;
    return icon;
}

OSErr CopyIconFamilyOrBrokenItem(IconRef icon, Handle* family) {
    if (IconRefToIconFamily(icon, 0xFFFFFFFF, family) == noErr)
        return noErr;
    if (!gBrokenItemIcon)
        return paramErr;
    OSErr err = IconRefToIconFamily(gBrokenItemIcon, 0xFFFFFFFF, family);
    ReportError(err, "PXIconServices", __LINE__);
    return err;
}
