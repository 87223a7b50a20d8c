/*
 * Converts a dock to and from a property-list dictionary and saves that dictionary as a dock file.
 * Writing goes through a table of property codes, copies each value by its kind, then adds the
 * icon, the layers and the version keys. Reading applies each entry by its kind, sets unknown keys
 * aside so that the next save can write them back, reads the layers, and last adjusts settings to
 * the file's and the system's versions. Saving completes the file under a temporary name before it
 * is renamed or exchanged with the old one.
 */
#include "model/PXDockDictionary.h"
#include "app/DockApp.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"

#include "app/PXHotKeys.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXHandles.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "model/PXDockInfo.h"
#include "model/PXLayerDictionaries.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotDictionaries.h"
#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"
#include "settings/PXPropertySetters.h"

#include <algorithm>
#include <cstring>

#define REPORT(err) ReportError((err), "PXDockDictionary", __LINE__)

// The codes WriteDockToDictionary tries for each dock. A code takes effect only if it also has a
// key and a type in the dock schema; CopyDockPropertyValue passes over the others. The icon is
// absent because it is written only under a condition. Reading does not use this table but looks
// codes up from the keys it finds.
const OSType kDockDictionaryCodes[] = {
    FourCC("pnam"), FourCC("pHSL"), FourCC("pVSL"), FourCC("pUHK"), FourCC("pDSL"), FourCC("pOME"),
    FourCC("pCSE"), FourCC("pMDO"), FourCC("pAFE"), FourCC("pMEO"), FourCC("pMIN"), FourCC("pDRI"),
    FourCC("pSAB"), FourCC("pUTR"), FourCC("pDRW"), FourCC("pMOM"), FourCC("pATC"), FourCC("pSLT"),
    FourCC("pNSH"), FourCC("pSAS"), FourCC("pIEX"), FourCC("pSNB"), FourCC("pSWT"), FourCC("pSNT"),
    FourCC("pFIN"), FourCC("pSCO"), FourCC("pFSC"), FourCC("pMIB"), FourCC("pMIF"), FourCC("pPRC"),
    FourCC("pLCK"), FourCC("pFDW"), FourCC("pSHN"), FourCC("pHID"), FourCC("pCDT"), FourCC("pIRF"),
    FourCC("pTID"), FourCC("pCDF"), FourCC("pUAF"), FourCC("pUFS"), FourCC("pAPF"), FourCC("pSIZ"),
    FourCC("pTSt"), FourCC("pFNT"), FourCC("pAFS"), FourCC("pCTF"), FourCC("pCTI"), FourCC("pTAF"),
    FourCC("pTSM"), FourCC("pATF"), FourCC("pTSZ"), FourCC("pTIS"), FourCC("pFTS"), FourCC("pTFN"),
    FourCC("pTFS"), FourCC("pTPS"), FourCC("pDTF"), FourCC("pSNM"), FourCC("pDFM"), FourCC("pSFP"),
    FourCC("pNBP"), FourCC("pWTP"), FourCC("pLTP"), FourCC("pLBD"), FourCC("pDRM"), FourCC("pDRS"),
    FourCC("pTrS"), FourCC("pDPS"), FourCC("pWTR"), FourCC("pMWT"), FourCC("pTRN"), FourCC("pPAN"),
    FourCC("pLYR"), FourCC("pISZ"), FourCC("pTXS"), FourCC("pIBR"), FourCC("pBHK"), FourCC("pHHK"),
    FourCC("pMHK"), FourCC("pMDR"), FourCC("pOPP"), FourCC("pUDP"), FourCC("pDPM"), FourCC("pDOF"),
    FourCC("pDRF"), FourCC("pDSE"), FourCC("pMWP"), FourCC("pMUW"), FourCC("pMOT"), FourCC("pMOF"),
    FourCC("pUWP"), FourCC("pWPM"), FourCC("pOFT"), FourCC("pOFF"), FourCC("pMPS"), FourCC("pPOS"),
    FourCC("pMNH"), FourCC("pMNW"), FourCC("pVPL"), FourCC("pWEB"), FourCC("pDEB"), FourCC("pOAC"),
    FourCC("pLTR"), FourCC("pTRD"), FourCC("pTRQ"), FourCC("pSVN"), FourCC("pHKN"), FourCC("pSCN"),
    FourCC("pSVI"), FourCC("pSHI"), FourCC("pSIP"), FourCC("pLPS"),
};
const size_t kDockDictionaryCodeCount =
    sizeof kDockDictionaryCodes / sizeof kDockDictionaryCodes[0];
// Stops the build when a code is lost or added by accident; change the number together with the
// table.
static_assert(sizeof kDockDictionaryCodes / sizeof kDockDictionaryCodes[0] == 112);

namespace {

void CopyStringValue(CFMutableDictionaryRef dictionary, DockHandle dock, OSType code) {
    // A dock without a name has no value to write (and nothing to report).
    if (code == FourCC("pnam") && !(*dock)->name)
        return;
    CFRef<CFStringRef> text;
    if (CopyDockStringProperty(dock, code, text.adopt()) == noErr && text)
        SetPropertyString(dictionary, code, text);
}

void CopyArrayValue(CFMutableDictionaryRef dictionary, DockHandle dock, OSType code) {
    CFRef<CFArrayRef> array;
    if (CopyDockArrayProperty(dock, code, array.adopt()) == noErr && array)
        SetPropertyCFValue(dictionary, code, array);
}

void CopyIconValue(CFMutableDictionaryRef dictionary, DockHandle dock, OSType code) {
    // Starts empty for GetDockIconProperty to fill. A size still at zero means there is no icon
    // data, and then no key is written.
    Handle family = NewHandle(0);
    if (!family)
        return;
    if (GetDockIconProperty(dock, code, family) == noErr && GetHandleSize(family) > 0)
        SetPropertyHandleData(dictionary, code, family);
    DisposeHandle(family);
}

void CopyHotKeyValue(CFMutableDictionaryRef dictionary, DockHandle dock, OSType code) {
    const UInt8* field = DockHotKeyField(*dock, code);
    if (!field)
        return;
    HotKeyChord specRec;
    // The field points into the dock's handle, whose block may move, so the chord is copied out
    // before any further call. Copying bytes also asks no alignment of the field.
    std::memcpy(&specRec, field, sizeof specRec);
    SetPropertyHotKey(dictionary, code, specRec);
}

// Compares the references, not the pictures. When the default icon cannot be had the answer is
// false, so the dock's icon is written rather than lost.
bool HasDefaultIcon(DockHandle dock) {
    IconRef standard = nullptr;
    if (AcquireDefaultFolderIcon(&standard) != noErr)
        return false;
    const bool same = (*dock)->icon == standard;
    ReleaseIconRef(standard);
    return same;
}

// The caller owns the array. Layers are numbered from 1 and added in order, which ReadLayers
// relies on when it takes array index i as layer i + 1.
CFMutableArrayRef CopyLayerDictionaries(DockHandle dock, Boolean appearanceOnly) {
    CFMutableArrayRef layers = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!layers)
        return nullptr;
    for (SInt16 n = 1; n <= (*dock)->layerCount; n++) {
        // A layer whose dictionary cannot be made is left out.
        if (const CFRef<CFMutableDictionaryRef> layer{CopyLayerDictionary(dock, n, appearanceOnly)})
            CFArrayAppendValue(layers, layer);
    }
    return layers;
}

} // namespace

// Copies one property under the key of its code. A getter that fails only leaves its key out and
// the result is still 0, so one unreadable property does not stop a save; paramErr means the
// dictionary or the dock cannot be used.
OSStatus CopyDockPropertyValue(CFMutableDictionaryRef dictionary, DockHandle dock, OSType code) {
    if (!dictionary || !DockIsUsable(dock))
        return paramErr;
    if (!KeyForPropertyCode(code))
        return noErr;
    switch (DockPropertyType(code)) {
    case kPXTypeBoolean: {
        Boolean flag = false;
        if (GetDockBooleanProperty(dock, code, &flag) == noErr)
            SetPropertyBoolean(dictionary, code, flag);
        break;
    }
    case kPXTypeSInt32: {
        SInt32 value = 0;
        if (GetDockLongProperty(dock, code, &value) == noErr)
            SetPropertySInt32(dictionary, code, value);
        break;
    }
    case kPXTypeDouble: {
        double value = 0;
        if (GetDockDoubleProperty(dock, code, &value) == noErr)
            SetPropertyDouble(dictionary, code, value);
        break;
    }
    case kPXTypeEnum: {
        // An enumerator without a value name stores nothing.
        OSType enumerator = 0;
        if (GetDockEnumProperty(dock, code, &enumerator) == noErr)
            SetPropertyEnum(dictionary, code, enumerator);
        break;
    }
    case kPXTypeText:
        CopyStringValue(dictionary, dock, code);
        break;
    case kPXTypeCFValue:
        CopyArrayValue(dictionary, dock, code);
        break;
    case kPXTypePoint: {
        Point point{};
        if (GetDockPointProperty(dock, code, &point) == noErr)
            SetPropertyPoint(dictionary, code, point);
        break;
    }
    case kPXTypeHotKey:
        CopyHotKeyValue(dictionary, dock, code);
        break;
    case kPXTypeIconData:
        CopyIconValue(dictionary, dock, code);
        break;
    default: // 'obj ' and codes outside the dock schema are never stored
        break;
    }
    return noErr;
}

// The caller owns the result and must release it. Null when the dock is unusable, or when the
// dictionary or the layer array cannot be made; single properties that fail are merely missing.
CFMutableDictionaryRef WriteDockToDictionary(DockHandle dock, Boolean appearanceOnly) {
    if (!DockIsUsable(dock))
        return nullptr;
    CFRef<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!dictionary)
        return nullptr;
    // Kept keys go first, so that every key of our own overrides a kept one.
    if ((*dock)->unknownKeys)
        SetDictionaryValuesFromPairs(dictionary, (*dock)->unknownKeys);
    for (OSType code : kDockDictionaryCodes)
        CopyDockPropertyValue(dictionary, dock, code);
    // A default icon is left out. On reading, a missing Icon key leaves alone the icon the dock
    // has at that moment.
    if (!HasDefaultIcon(dock))
        CopyDockPropertyValue(dictionary, dock, FourCC("Icon"));
    const CFRef<CFMutableArrayRef> layers(CopyLayerDictionaries(dock, appearanceOnly));
    // Unlike a missing property this ends the write, since a file without layers would lose the
    // slots in them.
    if (!layers)
        return nullptr;
    CFDictionarySetValue(dictionary, CFSTR("Layers"), layers);
    // Set after the kept keys, so that they describe this save. The reader uses the versions to
    // adjust settings from older files and the byte order when it reads the layers.
    SetVersionKey(dictionary);
    SetOSVersionKey(dictionary);
    SetEndiannessKey(dictionary);
    return dictionary.release();
}

// ---- Reading ----

namespace {

// What the single context pointer of CFDictionaryApplyFunction has to carry to
// ApplyDockDictionaryEntry. unknownKeys fills up during the walk and goes to StoreUnknownKeys
// afterwards.
struct DockReadContext {
    DockHandle dock;
    CFMutableArrayRef unknownKeys;
};

// The file's number need not have the property's own type, because CFNumberGetValue converts: an
// integer 2 read for a double property is stored as 2.0.
void ApplyNumberEntry(DockHandle dock, OSType kind, OSType code, CFNumberRef number) {
    if (kind == kPXTypeSInt32) {
        SInt32 value = 0;
        CFNumberGetValue(number, kCFNumberSInt32Type, &value);
        StoreDockLongProperty(dock, code, value);
    } else {
        double value = 0;
        CFNumberGetValue(number, kCFNumberDoubleType, &value);
        StoreDockDoubleProperty(dock, code, value);
    }
}

// An unreadable chord, or a code without a field, leaves the dock's hot key as it was. The field
// is looked up only after parsing, so the pointer into the record is fresh when it is written
// through.
void ApplyHotKeyEntry(DockHandle dock, OSType code, CFDictionaryRef dictionary) {
    HotKeyChord specRec;
    if (HotKeySpecFromDictionary(dictionary, &specRec) != noErr)
        return;
    if (UInt8* field = DockHotKeyField(*dock, code))
        std::memcpy(field, &specRec, sizeof specRec);
}

void ApplyPointEntry(DockHandle dock, OSType code, CFArrayRef array) {
    Point point{};
    if (GetPointFromArray(array, &point))
        StoreDockPointProperty(dock, code, point);
}

// Data that makes no icon (damaged, or too short to be an icon family)
// keeps the icon the dock had: a dock never loses its icon to a bad file.
void ApplyIconEntry(DockHandle dock, OSType code, CFDataRef data) {
    Handle family = CopyHandleFromCFData(data);
    if (!family || code != FourCC("Icon")) {
        // The handle is made before the code is checked, so this exit may still have one to
        // dispose of.
        if (family)
            DisposeHandle(family);
        return;
    }
    // The extra reference keeps the old icon alive while SetDockIconFromIconFamily replaces it. It
    // then ends in one of two ways: it passes to the dock if no new icon came out, or it is
    // released if one did.
    IconRef old = (*dock)->icon;
    if (old)
        AcquireIconRef(old);
    SetDockIconFromIconFamily(dock, family);
    DisposeHandle(family);
    if (!(*dock)->icon)
        (*dock)->icon = old; // the acquisition made above becomes the dock's
    else if (old)
        ReleaseIconRef(old);
}

// A name that matches no enumerator is ignored, and the dock keeps its setting.
void ApplyEnumEntry(DockHandle dock, OSType code, CFStringRef name) {
    OSType enumerator = 0;
    if (EnumCodeForValue(name, &enumerator))
        StoreDockEnumProperty(dock, code, enumerator);
}

// Applies one entry by the property's kind; a value of another type is
// ignored, so the dock keeps what it had.
void ApplyTypedEntry(DockHandle dock, OSType code, CFTypeRef value) {
    const OSType kind = DockPropertyType(code);
    switch (kind) {
    case kPXTypeBoolean:
        // The type test has to come before each cast: the Core Foundation getters do not convert
        // between types, and a property list can hold any type under any key.
        if (IsCFType(value, CFBooleanGetTypeID()))
            StoreDockBooleanProperty(dock, code, CFBooleanGetValue(CFBooleanRef(value)));
        break;
    case kPXTypeSInt32:
    case kPXTypeDouble:
        if (IsCFType(value, CFNumberGetTypeID()))
            ApplyNumberEntry(dock, kind, code, CFNumberRef(value));
        break;
    case kPXTypeEnum:
        if (IsCFType(value, CFStringGetTypeID()))
            ApplyEnumEntry(dock, code, CFStringRef(value));
        break;
    case kPXTypeText:
        if (IsCFType(value, CFStringGetTypeID()))
            StoreDockStringProperty(dock, code, CFStringRef(value));
        break;
    case kPXTypeCFValue:
        if (IsCFType(value, CFArrayGetTypeID()))
            StoreDockArrayProperty(dock, code, CFArrayRef(value));
        break;
    case kPXTypeHotKey:
        if (IsCFType(value, CFDictionaryGetTypeID()))
            ApplyHotKeyEntry(dock, code, CFDictionaryRef(value));
        break;
    case kPXTypePoint:
        if (IsCFType(value, CFArrayGetTypeID()))
            ApplyPointEntry(dock, code, CFArrayRef(value));
        break;
    case kPXTypeIconData:
        if (IsCFType(value, CFDataGetTypeID()))
            ApplyIconEntry(dock, code, CFDataRef(value));
        break;
    default:
        break;
    }
}

// Called once for each pair, in no fixed order, so no entry may count on another having been
// applied. Whatever depends on several settings waits for the steps after the walk in
// ReadDockFromDictionary.
void ApplyDockDictionaryEntry(const void* key, const void* value, void* context) {
    auto* read = static_cast<DockReadContext*>(context);
    if (!key || !value || CFGetTypeID(key) != CFStringGetTypeID())
        return;
    CFStringRef name = CFStringRef(key);
    // Left to ReadLayers, which also needs the version and byte order. Returning before the lookup
    // keeps the key out of the unknown ones too.
    if (CFEqual(name, CFSTR("Layers")))
        return;
    OSType code = 0;
    if (!PropertyCodeForKey(name, &code)) {
        // WriteDockToDictionary puts these back, so loading and saving a dock does not strip keys
        // the program has no code for.
        KeepUnknownEntry(read->unknownKeys, key, value);
        return;
    }
    // The grid was sized from these before the dock was made.
    if (code == FourCC("pHSL") || code == FourCC("pVSL"))
        return;
    ApplyTypedEntry(read->dock, code, value);
}

// Versions are binary-coded decimal and compare as plain numbers, 0x570 below 0x573. A missing or
// unreadable version gives 0, which lies below every threshold in the fix-ups, so such a file is
// treated as the oldest.
BCDVersion VersionOf(CFDictionaryRef dictionary, CFStringRef key) {
    CFStringRef text = GetDictionaryString(dictionary, key);
    BCDVersion version = 0;
    if (!text || !CFStringToBCDVersion(text, &version))
        return 0;
    return version;
}

void ReadLayers(DockHandle dock, CFDictionaryRef dictionary, Boolean skipSlots, UInt32 slotOption,
                Boolean littleEndian, BCDVersion fileVersion) {
    CFArrayRef layers = nullptr;
    if (!GetDictionaryArrayIfPresent(dictionary, CFSTR("Layers"), &layers))
        return;
    // File and dock may differ in their number of layers. With five in the file and a layerCount
    // of 3, three are read; with fewer in the file, the dock's remaining layers are not touched.
    const CFIndex count = std::min<CFIndex>(CFArrayGetCount(layers), (*dock)->layerCount);
    for (CFIndex i = 0; i < count; i++) {
        // An element that yields no dictionary is skipped but still uses up its number, so the
        // layers after it keep their places.
        if (CFDictionaryRef layer = GetArrayDictionaryAtIndex(layers, i))
            ReadLayerFromDictionary(dock, SInt16(i + 1), layer, skipSlots, slotOption, littleEndian,
                                    fileVersion);
    }
}

// Settings whose meaning changed with the running system.
void FixUpForSystem(DockRecord* d, BCDVersion fileSystemVersion) {
    const UInt32 system = gSystemVersion;
    // The tests overlap. On system 0x1063 a file saved under 0x1050 has desktopExposeBehaviour and
    // windowExposeBehaviour cleared and ignoreExpose turned on; the same file on 0x1058 has
    // desktopExposeBehaviour and ignoreExpose cleared, and windowExposeBehaviour stays.
    if (system >= 0x1050)
        d->desktopExposeBehaviour = 0;
    if (system < 0x1060) {
        d->ignoreExpose = 0;
    } else {
        d->windowExposeBehaviour = 0;
        if (fileSystemVersion < 0x1060)
            d->ignoreExpose = 1;
    }
}

// Settings that files of older versions of the program did not have.
void FixUpForFileVersion(DockHandle dock, BCDVersion fileVersion) {
    // The two thresholds are independent: version 0x571 gets only the second adjustment, while
    // 0x560, or a file without a version, gets both.
    if (fileVersion < 0x570)
        (*dock)->layerTransition = 0;
    if (fileVersion < 0x573) {
        OSType alignment = 0;
        // Goes through the getter before the record's pointer is taken, so that no pointer is held
        // across the call. If it fails, alignment stays 0 and the fraction becomes 0.0, as for any
        // value other than pEnd or pMid.
        GetDockEnumProperty(dock, FourCC("pDTF"), &alignment);
        DockRecord* d = *dock;
        d->tabFloatAlignment = alignment == FourCC("pEnd")   ? 1.0
                               : alignment == FourCC("pMid") ? 0.5
                                                             : 0.0;
        // Relies on the walk having stored the file's windowTranslucency already.
        d->minimisedWindowTranslucency = d->windowTranslucency;
    }
}

} // namespace

// Applies the dictionary to an existing dock, so settings the file lacks generally keep their
// present values. Both error returns come before anything is changed; bad single entries are
// passed over without an error.
OSStatus ReadDockFromDictionary(DockHandle dock, CFDictionaryRef dictionary, Boolean skipSlots,
                                UInt32 slotOption) {
    if (!DockIsUsable(dock) || !dictionary || CFGetTypeID(dictionary) != CFDictionaryGetTypeID())
        return paramErr;
    const BCDVersion fileVersion = VersionOf(dictionary, CFSTR("Version"));
    const BCDVersion fileSystemVersion = VersionOf(dictionary, CFSTR("OSVersion"));
    CFStringRef order = GetDictionaryString(dictionary, CFSTR("Endianness"));
    // A file without the key counts as big-endian.
    const Boolean littleEndian = order && CFEqual(order, CFSTR("LittleEndian"));

    CFMutableArrayRef unknownKeys = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!unknownKeys)
        return memFullErr;
    DockReadContext context{dock, unknownKeys};
    // The items of a dock often name the same few files and folders.
    PXFileCheckBatch checks;
    CFDictionaryApplyFunction(dictionary, ApplyDockDictionaryEntry, &context);
    ReadLayers(dock, dictionary, skipSlots, slotOption, littleEndian, fileVersion);
    StoreUnknownKeys(&(*dock)->unknownKeys, unknownKeys);

    // The fix-ups overwrite values that the walk stores, so they have to come after it.
    FixUpForSystem(*dock, fileSystemVersion);
    FixUpForFileVersion(dock, fileVersion);
    DockRecord* d = *dock;
    // Two combinations start the dock minimised whatever the file says: a drawer with
    // maximiseOnMouse, and minimiseInBackground without maximiseInForeground. The flag is only set
    // here, so a stored minimised state survives when neither applies.
    if ((d->isDrawer && d->maximiseOnMouse) ||
        (d->minimiseInBackground && !d->maximiseInForeground))
        d->minimised = 1;
    return noErr;
}

// ---- Files ----

namespace {

// The whole dock written into a new save temporary in folder, typed unless
// it is XML. On failure nothing is left.
OSStatus WriteDockToSaveTemporary(DockHandle dock, const FSRef* folder, Boolean appearanceOnly,
                                  Boolean asXML, PXSaveLocks* locks, FSRef* file) {
    const CFRef<CFMutableDictionaryRef> dictionary(WriteDockToDictionary(dock, appearanceOnly));
    if (!dictionary)
        return memFullErr;
    OSStatus err = WritePropertyListToSaveTemporary(dictionary, folder, asXML, locks, file);
    if (err) {
        DockFilesDebugLine(CFSTR("  Error saving property list to existing file"));
        return err;
    }
    if (!asXML) {
        // Both records start zeroed because the Finder information is written as a whole; only
        // type and creator carry a value.
        FSCatalogInfo info{};
        FileInfo finder{};
        finder.fileType = kDockFileType;
        finder.fileCreator = kDockFileCreator;
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        err = FSSetCatalogInfo(file, kFSCatInfoFinderInfo, &info);
        if (err == unimpErr)
            err = noErr; // the file system keeps no Finder information: the name tells
    }
    // A file that could not be typed is removed here, so after an error the callers have no
    // temporary to delete.
    if (err)
        FSDeleteObject(file);
    return err;
}

} // namespace

OSStatus SaveDockPropertyList(DockHandle dock, const FSRef* folder, const HFSUniStr255* name,
                              Boolean appearanceOnly, Boolean asXML, FSRef* newFile) {
    if (!DockIsUsable(dock) || !folder || !name)
        return paramErr;
    FSRef existing;
    if (FSMakeFSRefUnicode(folder, name->length, name->unicode, kTextEncodingUnknown, &existing) ==
        noErr)
        return dupFNErr; // never over another file
    // The whole file is made under a save temporary's name and takes its own
    // name only when complete: a save cut off leaves no empty dock file.
    PXSaveLocks locks;
    FSRef file;
    OSStatus err = WriteDockToSaveTemporary(dock, folder, appearanceOnly, asXML, &locks, &file);
    if (err)
        return err;
    FSRef named;
    // From here on named is the reference to use and hand out, as a rename may change a file's
    // FSRef. If the rename fails the file is still under its temporary name and is deleted through
    // the old reference.
    err = FSRenameUnicode(&file, name->length, name->unicode, kTextEncodingUnknown, &named);
    if (err) {
        DockFilesDebugLine(CFSTR("  Error creating dock file"));
        FSDeleteObject(&file);
        return err;
    }
    if (newFile)
        *newFile = named;
    return noErr;
}

// Replaces the contents of an existing dock file. Until the exchange succeeds the old file is not
// written to, so a failure before that leaves it as it was.
OSStatus SaveDockOverFile(DockHandle dock, const FSRef* existing, Boolean appearanceOnly,
                          Boolean asXML, FSRef* newFile) {
    if (!DockIsUsable(dock) || !existing)
        return paramErr;
    FSRef folder;
    // Only the parent folder is asked for. Making the temporary there puts both files on the same
    // volume for the exchange.
    OSStatus err = FSGetCatalogInfo(existing, kFSCatInfoNone, nullptr, nullptr, nullptr, &folder);
    if (err)
        return err;
    // Declared here and not inside the helper, so that it lives until the exchange is over.
    PXSaveLocks locks;
    FSRef temporary;
    err = WriteDockToSaveTemporary(dock, &folder, appearanceOnly, asXML, &locks, &temporary);
    if (err)
        return err;
    // The complete new file takes the old one's place in one exchange; the
    // old data then leaves under the temporary's name.
    FSRef oldData, saved;
    err = ExchangeFileContents(&temporary, existing, &oldData, &saved);
    if (err) {
        FSDeleteObject(&temporary);
        return err;
    }
    // Must wait for a successful exchange and must use oldData: the exchange reports in it where
    // the old contents ended up, and in saved the file that now holds the new ones. The result is
    // not checked, because the save itself is already complete.
    FSDeleteObject(&oldData);
    if (newFile)
        *newFile = saved;
    return noErr;
}

// Converts the name and leaves the rest to SaveDockPropertyList, so a name already taken gives
// dupFNErr here too. A name that cannot be converted is reported and ends the save before any file
// is made.
OSStatus SaveDockToNewFile(DockHandle dock, const FSRef* folder, CFStringRef name,
                           Boolean appearanceOnly, Boolean asXML, FSRef* newFile) {
    if (!DockIsUsable(dock) || !folder || !name)
        return paramErr;
    HFSUniStr255 fileName;
    OSStatus err = CFStringToHFSUniStr255(name, &fileName, true);
    if (REPORT(err))
        return err;
    return SaveDockPropertyList(dock, folder, &fileName, appearanceOnly, asXML, newFile);
}
