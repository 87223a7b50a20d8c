// Writing the preferences record as one dictionary and synchronising the
// domain, and the file error alerts.
#include "settings/PXPrefsSave.h"

#include "autodocks/PXProcessDock.h"
#include "autodocks/PXVolumeDock.h"
#include "autodocks/PXWindowDock.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/memory/Memory.h"
#include "platform/resources/StringLists.h"
#include "settings/PXColourSets.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"
#include "settings/PXPropertySetters.h"

namespace {

const OSType kTrashCustomisations[] = {FourCC("pFTI"), FourCC("pETI"), FourCC("pEJI"),
                                       FourCC("pCTN")};

bool IsTrashCustomisation(OSType code) {
    for (OSType c : kTrashCustomisations)
        if (c == code)
            return true;
    return false;
}

// Codes of the application schema that get no key of their own.
bool HasNoOwnKey(OSType code, OSType type) {
    return IsSoundCode(code) || code == FourCC("pisf") || code == FourCC("pPAN") ||
           code == FourCC("pnam") || code == FourCC("vers") || code == FourCC("pDkR") ||
           type == kPXTypeObject || type == kPXTypeFileReference;
}

void AddIcon(CFMutableDictionaryRef dict, OSType code) {
    CFRef<CFDataRef> family(CopyIconPrefField(code));
    if (!family)
        return;
    Handle h = nullptr;
    if (PtrToHand(CFDataGetBytePtr(family), &h, CFDataGetLength(family)) != noErr)
        return;
    SetPropertyHandleData(dict, code, h);
    DisposeHandle(h);
}

void SetHeldSection(CFMutableDictionaryRef dict, CFStringRef key, OSStatus (*refresh)(),
                    const CFDictionaryRef* held) {
    refresh(); // -50 when that dock does not exist: the held settings stand
    if (*held)
        CFDictionarySetValue(dict, key, *held);
}

void SetArraySection(CFMutableDictionaryRef dict, CFStringRef key, CFArrayRef made) {
    if (const CFRef<CFArrayRef> array{made})
        CFDictionarySetValue(dict, key, array);
}

CFStringRef CopyVolumeName(FSVolumeRefNum volume) {
    FSRef root;
    if (FSGetVolumeInfo(volume, 0, nullptr, 0, nullptr, nullptr, &root) != noErr)
        return nullptr;
    return CopyFSRefNameAsCFString(&root, true);
}

} // namespace

OSStatus SavePreferences() {
    PXPreferencesUnlockDomainFile(kCFPreferencesCurrentApplication); // its result is not needed
    OSStatus err = WritePreferences();
    // A stored file that cannot be read has been told of by its own alert,
    // once; it is left alone and the changes wait in memory.
    if (PXPreferencesDomainReadError(kCFPreferencesCurrentApplication) == noErr)
        ReportError(err, __FILE__, __LINE__);
    return err;
}

namespace {
OSStatus gToldReadError = noErr; // the read failure the user has been told of
} // namespace

void ReportPreferencesReadError() {
    OSStatus err = PXPreferencesDomainReadError(kCFPreferencesCurrentApplication);
    if (err == gToldReadError)
        return;
    gToldReadError = err;
    CFRef<CFURLRef> url(PXPreferencesCopyDomainFileURL(kCFPreferencesCurrentApplication));
    FSRef file;
    if (err != noErr && url && CFURLGetFSRef(url, &file))
        ReportFileReadError(&file, err);
}

OSStatus WritePreferences() {
    CFRef<CFMutableDictionaryRef> dict(CopyPreferencesDictionary());
    if (!dict)
        return memFullErr;
    CFRef<CFMutableArrayRef> removals(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (removals)
        for (OSType code : kTrashCustomisations) {
            CFStringRef key = KeyForPropertyCode(code);
            if (key && !CFDictionaryContainsKey(dict, key))
                CFArrayAppendValue(removals, key);
        }
    CFPreferencesSetMultiple(dict, removals, kCFPreferencesCurrentApplication,
                             kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    if (!CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication)) {
        ReportPreferencesReadError();
        return PXPreferencesLastSynchronizeError();
    }
    ReportPreferencesReadError(); // read again: a later failure is told again
    return noErr;
}

CFMutableDictionaryRef CopyPreferencesDictionary() {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    for (size_t i = 0; i < kPXApplicationSchemaCount; ++i) {
        const PXSchemaRow& row = kPXApplicationSchema[i];
        if (!HasNoOwnKey(row.code, row.type) && !IsTrashCustomisation(row.code))
            AddPreferenceToDictionary(dict, row.code);
    }
    for (OSType icon : {FourCC("pFTI"), FourCC("pETI"), FourCC("pEJI")})
        if (HasCustomTrashIcon(icon))
            AddPreferenceToDictionary(dict, icon);
    if (HasCustomDesktopTrashName())
        AddPreferenceToDictionary(dict, FourCC("pCTN"));
    SetHeldSection(dict, CFSTR("ProcessDock"), SaveProcessDockSettings, &gProcessDockSettings);
    SetHeldSection(dict, CFSTR("DiskDock"), SaveVolumeDockSettings, &gVolumeDockSettings);
    SetHeldSection(dict, CFSTR("WindowDock"), SaveWindowDockSettings, &gWindowDockSettings);
    SetArraySection(dict, CFSTR("Docks"), CopyOpenDockFileReferences());
    SetArraySection(dict, CFSTR("Colours"), CopyColourSetsArray());
    SetArraySection(dict, CFSTR("Textures"), CopyTexturesArray(false));
    SetArraySection(dict, CFSTR("Sounds"), CopySoundsArray());
    SetVersionKey(dict);
    SetOSVersionKey(dict);
    SetEndiannessKey(dict);
    return dict;
}

void AddPreferenceToDictionary(CFMutableDictionaryRef dict, OSType code) {
    switch (ApplicationPropertyType(code)) {
    case kPXTypeBoolean:
        SetPropertyBoolean(dict, code,
                           IsFirstDisplayFlag(code) ? GetLongPrefField(code) != 0
                                                    : GetBoolPrefField(code));
        break;
    case kPXTypeSInt32:
        SetPropertySInt32(dict, code, GetLongPrefField(code));
        break;
    case kPXTypeDouble:
        SetPropertyDouble(dict, code, GetDoublePrefField(code));
        break;
    case kPXTypeEnum:
        if (OSType enumerator = GetEnumPrefField(code))
            SetPropertyEnum(dict, code, enumerator);
        break;
    case kPXTypeText: {
        CFRef<CFMutableStringRef> text(CopyTextPrefField(code));
        SetPropertyString(dict, code, text);
        break;
    }
    case kPXTypeOSType:
        SetPropertyOSType(dict, code, GetTypePrefField(code));
        break;
    case kPXTypeHotKey: {
        PrefsHotKey hotKey;
        GetHotKeyPrefField(code, &hotKey);
        SetPropertyHotKey(dict, code, hotKey);
        break;
    }
    case kPXTypePoint: {
        Point point;
        GetPointPrefField(code, &point);
        SetPropertyPoint(dict, code, point);
        break;
    }
    case kPXTypeIconData:
        AddIcon(dict, code);
        break;
    case kPXTypeCFValue: {
        CFRef<CFArrayRef> list(CopyArrayPrefField(code));
        SetPropertyCFValue(dict, code, list);
        break;
    }
    default:
        break;
    }
}

CFArrayRef CopySoundsArray() {
    CFMutableArrayRef sounds =
        CFArrayCreateMutable(nullptr, kPXSoundTableSize, &kCFTypeArrayCallBacks);
    if (!sounds)
        return nullptr;
    for (int i = 0; i < kPXSoundTableSize; ++i) {
        CFStringRef name = GetSoundName(i);
        CFArrayAppendValue(sounds, name ? name : CFSTR(""));
    }
    return sounds;
}

OSStatus ReportFileReadError(const FSRef* file, OSStatus err) {
    if (err == noErr)
        return noErr;
    CFRef<CFStringRef> name(file ? CopyFSRefNameAsCFString(file, true) : nullptr);
    if (!name)
        return noErr;
    if (err == ioErr) {
        ShowStandardAlert(kAlertCautionAlert, 80, 0, kOKButton, 0, 0, false, name, true);
    } else if (err == wrPermErr || err == permErr || err == afpAccessDenied || err == -5031) {
        ShowStandardAlert(kAlertCautionAlert, 79, 0, kOKButton, 0, 0, false, name, true);
    } else {
        CFRef<CFStringRef> number(LongToCFString(err));
        if (number)
            ShowStandardAlertWithParams(kAlertCautionAlert, 78, 0, kOKButton, 0, 0, false, name,
                                        number, true);
    }
    return noErr;
}

OSStatus ReportFileSaveError(const FSRef* file, FSVolumeRefNum volume, OSStatus err) {
    if (err == noErr)
        return noErr;
    CFRef<CFStringRef> fullName(file ? CopyFSRefNameAsCFString(file, false) : nullptr);
    CFRef<CFStringRef> name(fullName ? CopyFileNameWithoutExtension(fullName) : nullptr);
    if (!name)
        return noErr;
    CFRef<CFStringRef> second;
    SInt16 message = 75;
    if (err == fBsyErr) {
        message = 74;
    } else if (err == wrPermErr || err == permErr || err == afpAccessDenied || err == -5031) {
        message = 76;
    } else if (err == dskFulErr) {
        message = 77;
        second.reset(CopyVolumeName(volume));
        if (!second)
            second.reset(PXCopyIndString(128, 57));
        if (!second)
            return noErr;
    } else {
        second.reset(LongToCFString(err));
        if (!second)
            return noErr;
    }
    if (second)
        ShowStandardAlertWithParams(kAlertCautionAlert, message, 0, kOKButton, 0, 0, false, name,
                                    second, true);
    else
        ShowStandardAlert(kAlertCautionAlert, message, 0, kOKButton, 0, 0, false, name, true);
    return noErr;
}
