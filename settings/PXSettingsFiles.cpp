#include "settings/PXSettingsFiles.h"

#include "app/DockUndoer.h"
#include "app/PXInit.h"
#include "autodocks/PXRunningMarks.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXShowForApplication.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXPixels.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"
#include "platform/resources/StringLists.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsSave.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySetters.h"
#include "settingsui/PXDockPaintWindow.h"
#include "settingsui/PXSettingsWindows.h"

#include <climits>
#include <cstring>

namespace {
constexpr SInt16 kFirstResourceID = 128;
constexpr OSType kCreator = FourCC("Dock");
constexpr OSType kAutomaticDocks[] = {FourCC("pPDV"), FourCC("pVDV"), FourCC("pWDV")};

#define REPORTED(err) ReportError((err), __FILE__, __LINE__)

// ---- Export ----

CFMutableDictionaryRef NewSettingsDictionary(CFStringRef key, CFArrayRef array) {
    CFRef<CFArrayRef> owned(array);
    if (!owned)
        return nullptr;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    CFDictionarySetValue(dict, key, owned.get());
    SetVersionKey(dict);
    SetOSVersionKey(dict);
    SetEndiannessKey(dict);
    return dict;
}

OSStatus Export(const FSRef* folder, CFStringRef name, OSType type, CFDictionaryRef (*make)()) {
    HFSUniStr255 fileName;
    OSStatus err = CFStringToHFSUniStr255(name, &fileName, true);
    if (err != noErr) {
        REPORTED(err);
        return err;
    }
    FSCatalogInfo info = {};
    FileInfo finder = {type, kCreator, 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    FSRef file;
    err = FSCreateFileUnicode(folder, fileName.length, fileName.unicode, kFSCatInfoFinderInfo,
                              &info, &file, nullptr);
    if (err != noErr)
        return err;
    CFRef<CFDictionaryRef> dict(make());
    err = dict ? WritePropertyListToFile(dict, &file, false) : OSStatus(memFullErr);
    if (err != noErr)
        FSDeleteObject(&file); // no half-written or empty file is left behind
    return err;
}

CFDictionaryRef MakeColoursDictionary() {
    return NewSettingsDictionary(CFSTR("Colours"), CopyColourSetsArray());
}
CFDictionaryRef MakeTexturesDictionary() {
    return NewSettingsDictionary(CFSTR("Textures"), CopyTexturesArray(true));
}

// ---- Import ----

// The dictionary a settings file holds; the read error (-36 for a file that
// yields nothing) is told to the user and false returned.
bool ReadSettingsFile(const FSRef* file, CFRef<CFPropertyListRef>* out) {
    CFPropertyListRef list = nullptr;
    OSStatus err = ReadPropertyListFile(file, &list, kCFPropertyListImmutable);
    out->reset(list);
    if (err == noErr && !list)
        err = ioErr;
    if (err != noErr) {
        ReportFileReadError(file, err);
        return false;
    }
    return true;
}

CFArrayRef ArrayIn(CFPropertyListRef list, CFStringRef key) {
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return nullptr;
    CFTypeRef value = CFDictionaryGetValue(CFDictionaryRef(list), key);
    return value && CFGetTypeID(value) == CFArrayGetTypeID() ? CFArrayRef(value) : nullptr;
}

// The resources of an old settings file, its fork checked before use; a fork
// that cannot be read is told to the user.
bool ReadOldSettingsFile(const FSRef* file, LegacyResourceFile* resources) {
    UInt8 path[PATH_MAX];
    std::vector<UInt8> fork;
    if (FSRefMakePath(file, path, sizeof path) != noErr ||
        PXReadResourceForkBytes(reinterpret_cast<const char*>(path), fork) != noErr ||
        resources->Load(fork.data(), fork.size()) != noErr) {
        ReportFileReadError(file, -1);
        return false;
    }
    return true;
}

// The name of resource id: the UTF-8 name resource, else the resource's own
// name, else the string-list item.
CFStringRef CopyResourceName(const LegacyResourceFile& file, ResType nameType, ResType type,
                             SInt16 id, SInt16 item) {
    if (const std::vector<UInt8>* text = file.Find(nameType, id))
        if (!text->empty())
            if (CFStringRef name = CFStringCreateWithBytes(
                    nullptr, text->data(), CFIndex(text->size()), kCFStringEncodingUTF8, false))
                return name;
    std::string own = file.NameOf(type, id);
    if (!own.empty())
        if (CFStringRef name =
                CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(own.data()),
                                        CFIndex(own.size()), GetAppTextEncoding(), false))
            return name;
    return PXCopyIndString(kMainStrings, item);
}

RGBColor ColourAt(const std::vector<UInt8>& r, size_t at) {
    return RGBColor{UInt16(LegacyS16(r, at)), UInt16(LegacyS16(r, at + 2)),
                    UInt16(LegacyS16(r, at + 4))};
}

OSStatus ColoursChanged() {
    TellPrefsWindowColoursChanged();
    TellDockPaintWindowColoursChanged();
    TellLayerOptionsWindowsColoursChanged();
    return RedrawAllDocks();
}

OSStatus TexturesChanged() {
    TellPrefsWindowTexturesChanged();
    OSStatus err = RebuildTextures();
    if (err != noErr) {
        REPORTED(err);
        return err;
    }
    TellLayerOptionsWindowsTexturesChanged();
    TellDockPaintWindowTexturesChanged();
    return RedrawAllDocks();
}

// A settings file or an old resource file of the same content.
OSStatus ImportSettings(const FSRef* file, Boolean (*isNew)(const FSRef*),
                        Boolean (*isOld)(const FSRef*), CFStringRef key,
                        OSStatus (*apply)(CFArrayRef),
                        OSStatus (*loadOld)(const LegacyResourceFile&), OSStatus (*changed)()) {
    OSStatus err = noErr;
    if (isNew(file)) {
        CFRef<CFPropertyListRef> list;
        if (!ReadSettingsFile(file, &list))
            return noErr;
        if (CFArrayRef array = ArrayIn(list, key))
            err = apply(array);
    } else if (isOld(file)) {
        LegacyResourceFile resources;
        if (!ReadOldSettingsFile(file, &resources))
            return noErr;
        err = loadOld(resources);
    } else {
        ReportFileReadError(file, ioErr);
        return noErr;
    }
    if (err != noErr) {
        REPORTED(err);
        return err;
    }
    return changed();
}

} // namespace

OSStatus ExportColoursFile(const FSRef* folder, CFStringRef name) {
    return Export(folder, name, FourCC("PX5C"), MakeColoursDictionary);
}
OSStatus ExportTexturesFile(const FSRef* folder, CFStringRef name) {
    return Export(folder, name, FourCC("PX5T"), MakeTexturesDictionary);
}
OSStatus ExportDockArrangementFile(const FSRef* folder, CFStringRef name) {
    return Export(folder, name, FourCC("PX5W"), CopyDockArrangementDictionary);
}

OSStatus LoadColourSetsFromResources(const LegacyResourceFile& file) {
    for (SInt16 n = 1; n <= kColourSetCount; ++n) {
        SInt16 id = SInt16(kFirstResourceID + n - 1);
        const std::vector<UInt8>* record = file.Find(FourCC("Docc"), id);
        if (!record)
            return resNotFound;
        ColourSet set = {ColourAt(*record, 0), ColourAt(*record, 6), ColourAt(*record, 12),
                         ColourAt(*record, 18)};
        SetColourSet(n, set);
        CFRef<CFStringRef> name(
            CopyResourceName(file, FourCC("ColN"), FourCC("Docc"), id, kStrDefaultColourSetName));
        SetColourSetName(n, name);
    }
    return noErr;
}

OSStatus LoadTexturesFromResources(const LegacyResourceFile& file) {
    for (SInt16 n = 1; n <= kTextureCount; ++n) {
        SInt16 id = SInt16(kFirstResourceID + n - 1);
        std::vector<UInt8> picture;
        if (!file.CopyPreferCompressed(FourCC("Doct"), FourCC("zDct"), id, &picture))
            return resNotFound;
        Handle h = NewHandle(Size(picture.size()));
        if (!h)
            return memFullErr;
        if (!picture.empty())
            std::memcpy(*h, picture.data(), picture.size());
        SetTextureData(n, h); // drops the texture's cached image
        DisposeHandle(h);
        ResType named = file.Find(FourCC("zDct"), id) ? FourCC("zDct") : FourCC("Doct");
        CFRef<CFStringRef> name(
            CopyResourceName(file, FourCC("TxtN"), named, id, kStrDefaultTextureName));
        SetTextureName(n, name);
    }
    return noErr;
}

OSStatus ImportColoursFile(const FSRef* file) {
    return ImportSettings(file, IsColoursFile, IsOldColoursFile, CFSTR("Colours"),
                          ApplyColourSetsArray, LoadColourSetsFromResources, ColoursChanged);
}

OSStatus ImportTexturesFile(const FSRef* file) {
    return ImportSettings(file, IsTexturesFile, IsOldTexturesFile, CFSTR("Textures"),
                          ApplyTexturesArray, LoadTexturesFromResources, TexturesChanged);
}

CFDictionaryRef CopyDockArrangementDictionary() {
    Boolean allSaved = false;
    SaveAllDocks(&allSaved); // every open dock gets a current file first
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    CFRef<CFArrayRef> docks(CopyOpenDockFileReferences());
    if (docks)
        CFDictionarySetValue(dict, CFSTR("Docks"), docks.get());
    for (OSType code : kAutomaticDocks)
        AddPreferenceToDictionary(dict, code);
    SetVersionKey(dict);
    SetOSVersionKey(dict);
    SetEndiannessKey(dict);
    return dict;
}

OSStatus ImportDockArrangementFile(const FSRef* file) {
    if (!IsDockSettingsFile(file)) {
        ReportFileReadError(file, ioErr);
        return noErr;
    }
    CFRef<CFPropertyListRef> list;
    if (!ReadSettingsFile(file, &list))
        return noErr;
    if (CFGetTypeID(list) != CFDictionaryGetTypeID())
        return noErr;
    OSStatus err = ApplyDockArrangement(CFDictionaryRef(list.get()));
    REPORTED(err);
    return err;
}

#define STEP(expr)                                                                                 \
    do {                                                                                           \
        OSStatus stepErr = (expr);                                                                 \
        if (stepErr != noErr) {                                                                    \
            REPORTED(stepErr);                                                                     \
            return stepErr;                                                                        \
        }                                                                                          \
    } while (0)

OSStatus ApplyDockArrangement(CFDictionaryRef arrangement) {
    if (!arrangement)
        return noErr;
    Boolean allSaved = false;
    STEP(SaveAllDocks(&allSaved));
    for (OSType code : kAutomaticDocks)
        if (GetBoolPrefField(code))
            STEP(SetBoolPref(code, false, true));
    STEP(DisposeAllDocks());
    if (CFTypeRef docks = CFDictionaryGetValue(arrangement, CFSTR("Docks"))) {
        if (CFGetTypeID(docks) == CFArrayGetTypeID())
            SetHeldOpenDockList(CFArrayRef(docks));
        STEP(ReopenDocks());
    }
    for (OSType code : kAutomaticDocks)
        if (CFDictionaryGetValue(arrangement, KeyForPropertyCode(code)) == kCFBooleanTrue)
            STEP(SetBoolPref(code, true, true));
    STEP(UpdateNeedMouseTracking());
    STEP(UpdateAnyOffscreenDrawer());
    STEP(UpdateNeedTrashState());
    STEP(ApplyShowForApplicationToAllDocks(&gFrontProcess, true, true));
    STEP(MarkRunningApplicationsInAllDocks());
    STEP(gInBackground ? MaximiseOtherDocksInForeground(nullptr)
                       : MinimiseOtherDocksInBackground(nullptr));
    STEP(ShowAllDockWindows());
    STEP(PostUndoAction(nullptr));
    return noErr;
}
