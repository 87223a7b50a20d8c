#include "app/PXProgramIcons.h"

#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/icons/Icons.h"

#include <cstring>

#define REPORT(err) ReportError((err), "PXProgramIcons", __LINE__)

const char* const kPXProgramIconFiles[kPXProgramIconCount] = {
    "BrokenItem.icns",
    "Anchor.icns",
    "ClassicAppBadge.icns",
    "RosettaAppBadge.icns",
    "32BitAppBadge.icns",
    "UniversalAppBadge.icns",
    "RunningAppBadge.icns",
    "MountedDiskBadge.icns",
    "MissingItemBadge.icns",
    "Poof1.icns",
    "Poof2.icns",
    "Poof3.icns",
    "Poof4.icns",
    "Poof5.icns",
    "LeftArrow.icns",
    "RightArrow.icns",
    "Sound.icns",
    "Dock.icns",
    "Font.icns",
    "Arrow.icns",
    "Paint.icns",
    "Pencil.icns",
    "Eraser.icns",
    "Eyedropper.icns",
    "Action.icns",
    "iCal-Empty.icns",
    "NoWriteIcon.icns",
    "WriteIcon.icns",
    "Plus.icns",
    "Minus.icns",
};
IconRef gProgramIcons[kPXProgramIconCount] = {};
IconRef gBrokenItemIcon = nullptr;

IconRef GetProgramIcon(const char* file) {
    for (int i = 0; i < kPXProgramIconCount; ++i)
        if (std::strcmp(kPXProgramIconFiles[i], file) == 0)
            return gProgramIcons[i];
    return nullptr;
}
IconRef gSystemIcons[kPXSystemIconCount] = {};

namespace {
struct SystemIcon {
    OSType creator;
    OSType type;
};
// In the order of PXSystemIcon.
const SystemIcon kSystemIconCodes[kPXSystemIconCount] = {
    {FourCC("macs"), FourCC("fldr")}, {FourCC("macs"), FourCC("fldr")},
    {FourCC("macs"), FourCC("hdsk")}, {FourCC("macs"), FourCC("APPL")},
    {FourCC("macs"), FourCC("pref")}, {FourCC("macs"), FourCC("docu")},
    {FourCC("macs"), FourCC("abdg")}, {FourCC("macs"), FourCC("lbdg")},
    {FourCC("macs"), FourCC("ilge")}, {FourCC("ToyS"), FourCC("osas")},
    {FourCC("macs"), FourCC("lock")}, {FourCC("macs"), FourCC("ulck")},
    {FourCC("macs"), FourCC("help")}, {FourCC("macs"), FourCC("gwin")},
    {FourCC("macs"), FourCC("arng")}, {FourCC("macs"), FourCC("flpy")},
};
} // namespace

OSStatus LoadProgramIcons() {
    for (int i = 0; i < kPXProgramIconCount; ++i) {
        if (gProgramIcons[i])
            continue;
        const CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kPXProgramIconFiles[i], kCFStringEncodingUTF8));
        gProgramIcons[i] = name ? GetBundleResourceIconRef(name) : nullptr;
        if (!gProgramIcons[i])
            return -192;
    }
    gBrokenItemIcon = gProgramIcons[0];
    // A new icon theme of the desktop shows in every dock at once.
    PXSetIconThemeChangedHandler([] { RedrawAllDocks(); });
    for (int i = 0; i < kPXSystemIconCount; ++i) {
        if (gSystemIcons[i])
            continue;
        OSStatus err = GetIconRef(kOnSystemDisk, kSystemIconCodes[i].creator,
                                  kSystemIconCodes[i].type, &gSystemIcons[i]);
        if (REPORT(err)) {
            gSystemIcons[i] = nullptr;
            return err;
        }
    }
    return noErr;
}

OSStatus ReleaseProgramIcons() {
    PXSetIconThemeChangedHandler(nullptr);
    for (IconRef& icon : gProgramIcons) {
        if (icon)
            ReleaseIconRef(icon);
        icon = nullptr;
    }
    for (IconRef& icon : gSystemIcons) {
        if (icon)
            ReleaseIconRef(icon);
        icon = nullptr;
    }
    gBrokenItemIcon = nullptr;
    return noErr;
}
