// Applying a stored preferences dictionary to the record, and the migrations
// of what older versions and older systems stored.
#include "settings/PXPrefsLoad.h"

#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXHandles.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/memory/Memory.h"
#include "settings/PXColourSets.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsSave.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"

#include <cmath>

namespace {

void ApplyBoolean(OSType code, CFTypeRef value) {
    if (!IsCFType(value, CFBooleanGetTypeID()))
        return;
    Boolean on = CFBooleanGetValue(CFBooleanRef(value));
    if (IsFirstDisplayFlag(code))
        StoreLongPrefField(code, on ? 1 : 0);
    else
        StoreBoolPrefField(code, on);
}

// A whole number that fits the field; anything else leaves the default.
void ApplyLong(OSType code, CFTypeRef value) {
    SInt32 number = 0;
    if (!IsCFType(value, CFNumberGetTypeID()) ||
        !CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &number))
        return;
    if (LongPrefFieldAccepts(code, number))
        StoreLongPrefField(code, number);
}

// Scalings must be usable: finite and above 0.
void ApplyDouble(OSType code, CFTypeRef value) {
    double number = 0;
    if (!IsCFType(value, CFNumberGetTypeID()) ||
        !CFNumberGetValue(CFNumberRef(value), kCFNumberFloat64Type, &number) ||
        !std::isfinite(number) || number <= 0)
        return;
    StoreDoublePrefField(code, number);
}

void ApplyHotKey(OSType code, CFTypeRef value) {
    if (!IsCFType(value, CFDictionaryGetTypeID()))
        return;
    HotKeyChord specRec = kPrefsNoHotKey;
    HotKeySpecFromDictionary(CFDictionaryRef(value), &specRec);
    StoreHotKeyPrefField(code, specRec);
}

void ApplyPoint(OSType code, CFTypeRef value) {
    Point point;
    if (IsCFType(value, CFArrayGetTypeID()) && GetPointFromArray(CFArrayRef(value), &point))
        StorePointPrefField(code, point);
}

// A value name of the field's own enumerators.
void ApplyEnum(OSType code, CFTypeRef value) {
    OSType enumerator = 0;
    if (IsCFType(value, CFStringGetTypeID()) && EnumCodeForValue(CFStringRef(value), &enumerator) &&
        EnumPrefFieldAccepts(code, enumerator))
        StoreEnumPrefField(code, enumerator);
}

// A four-character string.
void ApplyType(OSType code, CFTypeRef value) {
    if (IsCFType(value, CFStringGetTypeID()) && CFStringGetLength(CFStringRef(value)) == 4)
        StoreTypePrefField(code, OSTypeFromCFString(CFStringRef(value)));
}

void ApplyIcon(OSType code, CFTypeRef value) {
    if (!IsCFType(value, CFDataGetTypeID()))
        return;
    Handle family = CopyHandleFromCFData(CFDataRef(value));
    if (!family)
        return;
    if (code == FourCC("pETI") || code == FourCC("pFTI") || code == FourCC("pEJI"))
        SetTrashIconData(code, family);
    DisposeHandle(family);
}

void ApplyProperty(OSType code, CFTypeRef value) {
    switch (ApplicationPropertyType(code)) {
    case kPXTypeBoolean:
        return ApplyBoolean(code, value);
    case kPXTypeSInt32:
        return ApplyLong(code, value);
    case kPXTypeDouble:
        return ApplyDouble(code, value);
    case kPXTypeHotKey:
        return ApplyHotKey(code, value);
    case kPXTypePoint:
        return ApplyPoint(code, value);
    case kPXTypeEnum:
        return ApplyEnum(code, value);
    case kPXTypeOSType:
        return ApplyType(code, value);
    case kPXTypeIconData:
        return ApplyIcon(code, value);
    case kPXTypeCFValue:
        if (IsCFType(value, CFArrayGetTypeID()))
            StoreArrayPrefField(code, CFArrayRef(value));
        return;
    case kPXTypeText:
        if (IsCFType(value, CFStringGetTypeID()))
            StoreTextPrefField(code, CFStringRef(value));
        return;
    default:
        return;
    }
}

// The section keys; true when key is one (handled or ignored).
bool ApplySection(CFStringRef key, CFTypeRef value) {
    struct HeldDictionary {
        CFStringRef key;
        CFDictionaryRef* slot;
    };
    const HeldDictionary held[] = {{CFSTR("ProcessDock"), &gProcessDockSettings},
                                   {CFSTR("DiskDock"), &gVolumeDockSettings},
                                   {CFSTR("WindowDock"), &gWindowDockSettings}};
    for (const HeldDictionary& section : held)
        if (CFEqual(key, section.key)) {
            if (IsCFType(value, CFDictionaryGetTypeID()))
                SetHeldDictionary(section.slot, CFDictionaryRef(value));
            return true;
        }
    bool isArray = IsCFType(value, CFArrayGetTypeID());
    if (CFEqual(key, CFSTR("Docks"))) {
        if (isArray)
            SetHeldOpenDockList(CFArrayRef(value));
    } else if (CFEqual(key, CFSTR("Colours"))) {
        if (isArray)
            ApplyColourSetsArray(CFArrayRef(value));
    } else if (CFEqual(key, CFSTR("Textures"))) {
        if (isArray)
            ApplyTexturesArray(CFArrayRef(value));
    } else if (CFEqual(key, CFSTR("Sounds"))) {
        if (isArray)
            ApplySoundsArray(CFArrayRef(value));
    } else {
        return false;
    }
    return true;
}

void ApplyEntry(const void* key, const void* value, void*) {
    ApplyPreferenceEntry(key, value);
}

bool ThemeIs(CFStringRef identifier) {
    return gPrefs.ThemeID && CFEqual(gPrefs.ThemeID, identifier);
}

void SetTheme(CFStringRef identifier) {
    StoreTextPrefField(FourCC("pTID"), identifier);
}

// A stored version text, parsed; false when absent or not a version.
bool StoredVersion(CFDictionaryRef prefs, CFStringRef key, BCDVersion* version) {
    CFStringRef text = GetDictionaryString(prefs, key);
    return text && CFStringToBCDVersion(text, version);
}

void MigrateFromVersion(BCDVersion v) {
    if (v < 0x570) {
        gPrefs.ProcessDockSendsReopenAppleEvent = 1;
        gPrefs.UpdateDockItemInformationFromDisk = 0;
        gPrefs.UnselectItemsInBackground = 1;
        gPrefs.CheckForMissingItemsAtStartup = 0;
    }
    if (v < 0x572)
        gPrefs.UseQuickTimeForSounds = 1;
    if (v < 0x580 && gPrefs.SaveAutomatically == 3) // one day becomes one hour
        gPrefs.SaveAutomatically = 2;
    if (v < 0x590)
        gPrefs.AboutWindowPosition = Point{0, 0};
    if (v < 0x594 && gSystemVersion > 0x105F) {
        gPrefs.DesktopTrashIgnoreExpose = 1;
        gPrefs.MarkClassicApps = 0;
    }
    if (v <= 0x594)
        gPrefs.SwitchLayerWithMouseWheel = 0;
}

// known false: the previous system is unknown.
void MigrateFromSystem(bool known, BCDVersion previous) {
    if (gSystemVersion > 0x105F && (!known || previous <= 0x105F)) {
        if (ThemeIs(CFSTR(kPXThemeNone)))
            SetTheme(CFSTR(kPXThemeMarble));
        gPrefs.DesktopTrashIgnoreExpose = 1;
        gPrefs.MarkClassicApps = 0;
    } else if (gSystemVersion > 0x104F && gSystemVersion <= 0x105F &&
               (!known || previous <= 0x104F)) {
        if (ThemeIs(CFSTR(kPXThemeNone)))
            SetTheme(CFSTR(kPXThemePantherLite));
    }
}

} // namespace

OSStatus LoadPreferences() {
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    // The defaults stand for a file that cannot be read; it is kept as it is.
    ReportPreferencesReadError();
    CFRef<CFDictionaryRef> stored(
        CFPreferencesCopyMultiple(nullptr, kCFPreferencesCurrentApplication,
                                  kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    if (!stored || CFDictionaryGetCount(stored) == 0)
        return noErr;
    return ApplyPreferencesDictionary(stored);
}

OSStatus ApplyPreferencesDictionary(CFDictionaryRef prefs) {
    if (!IsCFType(prefs, CFDictionaryGetTypeID()))
        return noErr;
    CFDictionaryApplyFunction(prefs, ApplyEntry, nullptr);
    if (ThemeIs(CFSTR(kPXThemeNoneSwapped)))
        SetTheme(CFSTR(kPXThemeNone));
    BCDVersion version = 0;
    if (StoredVersion(prefs, CFSTR("Version"), &version))
        MigrateFromVersion(version);
    BCDVersion system = 0;
    bool known = StoredVersion(prefs, CFSTR("OSVersion"), &system);
    MigrateFromSystem(known, system);
    return noErr;
}

void ApplyPreferenceEntry(CFTypeRef key, CFTypeRef value) {
    if (!IsCFType(key, CFStringGetTypeID()) || !value)
        return;
    if (ApplySection(CFStringRef(key), value))
        return;
    OSType code = 0;
    if (PropertyCodeForKey(CFStringRef(key), &code))
        ApplyProperty(code, value);
}

OSStatus ApplySoundsArray(CFArrayRef sounds) {
    if (!IsCFType(sounds, CFArrayGetTypeID()))
        return noErr;
    CFIndex count = CFArrayGetCount(sounds);
    for (CFIndex i = 0; i < count && i < kPXSoundTableSize; ++i)
        if (CFStringRef name = GetArrayStringAtIndex(sounds, i))
            SetSoundName(int(i), name);
    return noErr;
}

CFPropertyListRef CopyPropertyListFromFile(const FSRef* file) {
    CFPropertyListRef list = nullptr;
    if (!file || ReadPropertyListFile(file, &list, kCFPropertyListImmutable) != noErr)
        return nullptr;
    return list;
}
