#include "model/PXRecordIcons.h"

#include "app/PXProgramIcons.h"
#include "foundation/PXErrors.h"
#include "platform/memory/Memory.h"

OSErr AcquireDefaultFolderIcon(IconRef* icon) {
    return GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, icon);
}

IconRef NewIconFromFamilyOrDefault(Handle family) {
    IconRef icon = nullptr;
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
    ReportError(err, "PXRecordIcons", __LINE__);
    return err;
}
