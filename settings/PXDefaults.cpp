// Filling the preferences record and the settings beside it with the
// built-in defaults.
#include "settings/PXDefaults.h"

#include "app/DockApp.h"
#include "app/PXClassroomMode.h"
#include "foundation/PXFolders.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/resources/Bundle.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsLoad.h"

#include <string>

namespace {

CFMutableArrayRef NewEmptyList() {
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

// The bundle's default settings of an automatic dock; null when the file is
// missing or is not a dictionary.
CFDictionaryRef CopyDockDefaults(const char* fileName) {
    std::string folder = PXGetBundleResourcesPath();
    if (folder.empty())
        return nullptr;
    std::string path = folder + "/" + fileName;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return nullptr;
    return AdoptIfType<CFDictionaryRef>(CopyPropertyListFromFile(&ref), CFDictionaryGetTypeID())
        .release();
}

void SetDockDefaults(CFDictionaryRef* slot, const char* fileName) {
    CFRef<CFDictionaryRef> defaults(CopyDockDefaults(fileName));
    SetHeldDictionary(slot, defaults);
}

void SetOwnApplicationList(CFMutableArrayRef* list) {
    CFResetField(*list, CreateOwnApplicationList());
}

} // namespace

const char* DefaultThemeIdentifier(UInt32 systemVersion) {
    if (systemVersion < 0x1050)
        return kPXThemeNone;
    if (systemVersion < 0x1060)
        return kPXThemePantherLite;
    return kPXThemeMarble;
}

OSStatus SetDefaultPreferences() {
    CFResetField(gPrefs.GlobalTheme);
    // Clear the references the record holds, then every field to its default.
    StoreArrayPrefField(FourCC("pRCI"), nullptr);
    StoreArrayPrefField(FourCC("pPPR"), nullptr);
    StoreArrayPrefField(FourCC("pVPR"), nullptr);
    StoreArrayPrefField(FourCC("pWPR"), nullptr);
    StoreTextPrefField(FourCC("pTID"), nullptr);
    StoreTextPrefField(FourCC("pFNT"), nullptr);
    StoreTextPrefField(FourCC("pCFN"), nullptr);
    gPrefs = PrefsRecord{};

    CFRef<CFStringRef> dockFont(PXCopyStringOrDefault(128, kStrDefaultDockFont, "Sans"));
    StoreTextPrefField(FourCC("pFNT"), dockFont);
    StoreTextPrefField(FourCC("pCFN"), CFSTR("Lucida Grande"));
    CFRef<CFStringRef> theme(CFStringCreateWithCString(
        nullptr, DefaultThemeIdentifier(gSystemVersion), kCFStringEncodingUTF8));
    StoreTextPrefField(FourCC("pTID"), theme);
    gPrefs.RecentItems = NewEmptyList();
    gPrefs.ProcessDockPermanentItems = NewEmptyList();
    gPrefs.VolumeDockPermanentItems = NewEmptyList();
    gPrefs.WindowDockPermanentItems = NewEmptyList();
    // No application here carries the Get-info helper's creator, so its
    // support stays off; the program runs with its Dock icon.
    gPrefs.EnableSuperGetInfoSupport = 0;
    gPrefs.DockIconHidden = 0;
    gPrefs.ClassroomLockInForce = ClassroomRestrictionsInForce();

    SetOwnApplicationList(&gProcessDockExclusionList);
    SetOwnApplicationList(&gDontHideList);
    SetOwnApplicationList(&gDontHideOthersList);
    SetOwnApplicationList(&gWindowExclusionList);
    SetDockDefaults(&gProcessDockSettings, "ProcessDockDefaults.xml");
    SetDockDefaults(&gVolumeDockSettings, "DiskDockDefaults.xml");
    SetDockDefaults(&gWindowDockSettings, "WindowDockDefaults.xml");

    OSStatus err = LoadDefaultColourSets();
    if (err == noErr)
        err = LoadDefaultTextures();
    CFRef<CFStringRef> trashName(PXCopyStringOrDefault(128, kStrDefaultDesktopTrashName, "Trash"));
    StoreTextPrefField(FourCC("pCTN"), trashName);
    return err;
}
