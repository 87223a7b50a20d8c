#include "model/PXSlotDictionaries.h"

#include "autodocks/PXProcessLookups.h"
#include "foundation/PXBundles.h"
#include "foundation/PXCursors.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "foundation/PXPixels.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingFiles.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "model/PXItemInfo.h"
#include "model/PXRecordIcons.h"
#include "platform/memory/Memory.h"
#include "scripting/PXCompanions.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"
#include "settings/PXPropertySetters.h"
#include "theme/primitives/PXImageSources.h"

#include <cstring>
#include <vector>

#define REPORT(err) ReportError((err), "PXSlotDictionaries", __LINE__)

SInt64 DateAsNumber(const UTCDateTime& date) {
    return SInt64((UInt64(date.highSeconds) << 48) | (UInt64(date.lowSeconds) << 16) |
                  UInt64(date.fraction));
}

namespace {

bool NonEmpty(CFStringRef string) {
    return string && CFStringGetLength(string) > 0;
}

UTCDateTime NumberAsDate(SInt64 number) {
    const UInt64 bits = UInt64(number);
    return UTCDateTime{UInt16(bits >> 48), UInt32(bits >> 16), UInt16(bits)};
}

void PutEnum(CFMutableDictionaryRef dictionary, OSType code, OSType enumerator) {
    if (EnumValueForCode(enumerator))
        SetPropertyEnum(dictionary, code, enumerator);
}

void PutText(CFMutableDictionaryRef d, OSType code, DockHandle dock, SlotPosition p, SInt16 l) {
    CFRef<CFStringRef> string;
    if (CopySlotStringProperty(dock, p, l, code, string.adopt()) == noErr)
        SetPropertyString(d, code, string);
}

void PutCF(CFMutableDictionaryRef d, OSType code, DockHandle dock, SlotPosition p, SInt16 l) {
    CFRef<CFTypeRef> value;
    if (CopySlotCFProperty(dock, p, l, code, value.adopt()) == noErr)
        SetPropertyCFValue(d, code, value);
}

void PutHandle(CFMutableDictionaryRef d, OSType code, Handle h) {
    if (h) {
        SetPropertyHandleData(d, code, h);
        DisposeHandle(h);
    }
}

} // namespace

void CopySlotPropertyValue(CFMutableDictionaryRef d, OSType code, DockHandle dock, SlotPosition p,
                           SInt16 l) {
    SlotRecord* slot = GetSlotRecord(dock, p, l);
    if (!d || !slot)
        return;
    Boolean flag = false;
    SInt32 number = 0;
    OSType type = 0;
    Point point{0, 0};
    HotKeyChord specRec{};
    UTCDateTime date{};
    double time = 0;
    Handle handle = nullptr;
    AliasHandle alias = nullptr;
    switch (ItemPropertyType(code)) {
    case kPXTypeBoolean:
        if (GetSlotBooleanProperty(dock, p, l, code, &flag) == noErr)
            SetPropertyBoolean(d, code, flag);
        break;
    case kPXTypeSInt32:
        if (GetSlotLongProperty(dock, p, l, code, &number) == noErr)
            SetPropertySInt32(d, code, number);
        break;
    case kPXTypeSInt64:
        if (GetSlotDateProperty(dock, p, l, code, &date) == noErr)
            SetPropertySInt64(d, code, DateAsNumber(date));
        break;
    case kPXTypeHotKey:
        if (GetSlotHotKeyProperty(dock, p, l, code, &specRec) == noErr)
            SetPropertyHotKey(d, code, specRec);
        break;
    case kPXTypeEnum:
        if (GetSlotEnumProperty(dock, p, l, code, &type) == noErr)
            PutEnum(d, code, type);
        break;
    case kPXTypeText:
        PutText(d, code, dock, p, l);
        break;
    case kPXTypeCFValue:
        PutCF(d, code, dock, p, l);
        break;
    case kPXTypeIconData:
        if (CopySlotIconProperty(dock, p, l, code, &handle) == noErr)
            PutHandle(d, code, handle);
        break;
    case kPXTypeAlias:
        if (CopySlotAliasProperty(dock, p, l, code, &alias) == noErr)
            PutHandle(d, code, reinterpret_cast<Handle>(alias));
        break;
    case kPXTypeOSType:
        if (GetSlotOSTypeProperty(dock, p, l, code, &type) == noErr)
            SetPropertyOSType(d, code, type);
        break;
    case kPXTypePoint:
        if (GetSlotPointProperty(dock, p, l, code, &point) == noErr)
            SetPropertyPoint(d, code, point);
        break;
    case kPXTypeProcessSerialNumber:
        SetPropertyLongPair(d, code, SInt32(slot->processSerialNumber[0]),
                            SInt32(slot->processSerialNumber[1]));
        break;
    case kPXTypeAbsoluteTime:
        if (GetSlotTimeProperty(dock, p, l, code, &time) == noErr)
            SetPropertyDouble(d, code, time);
        break;
    default:
        break;
    }
}

namespace {

void PutAll(CFMutableDictionaryRef d, DockHandle dock, SlotPosition p, SInt16 l,
            std::initializer_list<const char*> codes) {
    for (const char* code : codes)
        CopySlotPropertyValue(d,
                              OSType((UInt8(code[0]) << 24) | (UInt8(code[1]) << 16) |
                                     (UInt8(code[2]) << 8) | UInt8(code[3])),
                              dock, p, l);
}

void PutAppearance(CFMutableDictionaryRef d, DockHandle dock, SlotPosition p, SInt16 l) {
    const SlotRecord* slot = GetSlotRecord(dock, p, l);
    if (slot->ownStyle)
        CopySlotPropertyValue(d, FourCC("pSTY"), dock, p, l);
    if (slot->ownColour)
        CopySlotPropertyValue(d, FourCC("pCLR"), dock, p, l);
    if (slot->ownTexture)
        CopySlotPropertyValue(d, FourCC("pTXT"), dock, p, l);
    if (slot->ownTextureMode)
        CopySlotPropertyValue(d, FourCC("pTXM"), dock, p, l);
}

void PutPreview(CFMutableDictionaryRef d, DockHandle dock, SlotPosition p, SInt16 l) {
    SlotRecord* slot = GetSlotRecord(dock, p, l);
    if (slot->previewImage && !slot->previewData)
        slot->previewData = CreatePNGDataFromCGImage(slot->previewImage);
    if (slot->previewData)
        CopySlotPropertyValue(d, FourCC("pQLI"), dock, p, l);
    CopySlotPropertyValue(d, FourCC("pTQL"), dock, p, l);
}

void PutIconAndAlias(CFMutableDictionaryRef d, DockHandle dock, SlotPosition p, SInt16 l) {
    const SlotRecord* slot = GetSlotRecord(dock, p, l);
    const bool custom = slot->customIcon;
    if (slot->genericIcon) {
        CopySlotPropertyValue(d, FourCC("pWGI"), dock, p, l);
        if (custom)
            CopySlotPropertyValue(d, FourCC("Icon"), dock, p, l);
    } else if (slot->urlItem || slot->windowItem || slot->clippingItem || slot->trashItem) {
        if (custom)
            CopySlotPropertyValue(d, FourCC("Icon"), dock, p, l);
    } else {
        CopySlotPropertyValue(d, FourCC("Icon"), dock, p, l);
    }
    if (GetSlotRecord(dock, p, l)->alias)
        CopySlotPropertyValue(d, FourCC("pALI"), dock, p, l);
}

void PutItem(CFMutableDictionaryRef d, DockHandle dock, SlotPosition p, SInt16 l) {
    PutAll(d, dock, p, l, {"pTYP", "pCRE", "pUSE", "pLBL", "pIST", "pUOK", "pOHK", "pUOF",
                           "pOFK", "pUC2", "pC2K", "pU2C", "p2CK", "pUPH", "pPHK", "pSEL",
                           "pOPP", "pITI", "pCSN", "pCSI", "pITR", "pICd", "pIMd", "pIOd"});
    const SlotRecord* slot = GetSlotRecord(dock, p, l);
    if (slot->folderMenuSorting != FourCC("SNam"))
        CopySlotPropertyValue(d, FourCC("pFMS"), dock, p, l);
    CopySlotPropertyValue(d, FourCC("pOPM"), dock, p, l);
    if (IsApplicationFileType(slot->fileType))
        PutAll(d, dock, p, l, {"pARC", "p64B"});
    slot = GetSlotRecord(dock, p, l);
    for (OSType code : {FourCC("pnam"), FourCC("pIDE"), FourCC("pKIN"), FourCC("pNOT")}) {
        CFRef<CFStringRef> string;
        if (CopySlotStringProperty(dock, p, l, code, string.adopt()) == noErr && NonEmpty(string))
            SetPropertyString(d, code, string);
    }
    PutAll(d, dock, p, l, {"pURL", "pLPP"});
    PutPreview(d, dock, p, l);
    slot = GetSlotRecord(dock, p, l);
    if (slot->clipping) {
        PutAll(d, dock, p, l, {"pCLP", "pCWP", "pCWS", "pROC"});
        if (GetSlotRecord(dock, p, l)->clippingEndianness != 0)
            CopySlotPropertyValue(d, FourCC("pCDE"), dock, p, l);
    }
    if (GetSlotRecord(dock, p, l)->openWith)
        CopySlotPropertyValue(d, FourCC("pOPA"), dock, p, l);
    slot = GetSlotRecord(dock, p, l);
    if (NonEmpty(slot->version))
        CopySlotPropertyValue(d, FourCC("vers"), dock, p, l);
    slot = GetSlotRecord(dock, p, l);
    if (slot->recentItems && CFArrayGetCount(slot->recentItems) > 0)
        CopySlotPropertyValue(d, FourCC("pRCI"), dock, p, l);
    PutIconAndAlias(d, dock, p, l);
}

} // namespace

CFDictionaryRef CopySlotDictionary(DockHandle dock, SlotPosition position, SInt16 layer,
                                   Boolean appearanceOnly, Boolean withoutAppearance) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    if (!d || !GetSlotRecord(dock, position, layer))
        return d;
    if (!withoutAppearance)
        PutAppearance(d, dock, position, layer);
    if (appearanceOnly)
        return d;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (slot->unknownKeys)
        SetDictionaryValuesFromPairs(d, slot->unknownKeys);
    if (slot->creator != kEmptySlotCode)
        PutItem(d, dock, position, layer);
    return d;
}

// ---- Reading ----

namespace {

bool NumberAs(CFTypeRef value, CFNumberType type, void* out) {
    if (!IsCFType(value, CFNumberGetTypeID()))
        return false;
    CFNumberGetValue(static_cast<CFNumberRef>(value), type, out);
    return true;
}

void ApplyPoint(SlotRecord* slot, OSType code, CFTypeRef value) {
    Point point{0, 0};
    if (!IsCFType(value, CFArrayGetTypeID()) ||
        !GetPointFromArray(static_cast<CFArrayRef>(value), &point))
        return;
    if (code == FourCC("pOPP"))
        slot->optionsWindowPosition = point;
    else if (code == FourCC("pCWP"))
        slot->clippingWindowPosition = point;
    else if (code == FourCC("pCWS"))
        slot->clippingWindowSize = point;
}

// A process serial number names a live process only inside one run: one
// from stored data is taken only when the program knows that process.
void ApplyProcessSerialNumber(SlotRecord* slot, CFTypeRef value) {
    SInt32 high = 0, low = 0;
    if (!IsCFType(value, CFArrayGetTypeID()) ||
        !GetLongPairFromArray(static_cast<CFArrayRef>(value), &high, &low))
        return;
    if (GetProcessLaunchDate(UInt32(high), UInt32(low)) == 0)
        return;
    slot->processSerialNumber[0] = UInt32(high);
    slot->processSerialNumber[1] = UInt32(low);
}

void ApplyData(const SlotReadContext& c, OSType code, CFTypeRef value) {
    if (!IsCFType(value, CFDataGetTypeID()))
        return;
    Handle h = CopyHandleFromCFData(static_cast<CFDataRef>(value));
    if (!h)
        return;
    // Empty icon data stands for no icon of the item's own: the default of
    // its kind is chosen once the whole slot is read.
    if (code == FourCC("Icon") && GetHandleSize(h) > 0)
        SetSlotIconFromFamily(c.dock, c.position, c.layer, false, h);
    else if (code == FourCC("pALI"))
        StoreSlotAliasProperty(c.dock, c.position, c.layer, code, reinterpret_cast<AliasHandle>(h));
    DisposeHandle(h);
}

void ApplyKnown(const SlotReadContext& c, OSType code, CFTypeRef value) {
    SlotRecord* slot = GetSlotRecord(c.dock, c.position, c.layer);
    if (!slot)
        return;
    SInt32 number = 0;
    SInt64 wide = 0;
    double real = 0;
    OSType enumerator = 0;
    HotKeyChord specRec{};
    switch (ItemPropertyType(code)) {
    case kPXTypeBoolean:
        if (IsCFType(value, CFBooleanGetTypeID()))
            StoreSlotBooleanProperty(c.dock, c.position, c.layer, code,
                                     CFBooleanGetValue(static_cast<CFBooleanRef>(value)));
        break;
    case kPXTypeOSType:
        if (IsCFType(value, CFStringGetTypeID())) {
            const OSType type = OSTypeFromCFString(static_cast<CFStringRef>(value));
            if (code == FourCC("pCRE"))
                slot->creator = type;
            else if (code == FourCC("pTYP"))
                slot->fileType = type;
        }
        break;
    case kPXTypeSInt32:
        if (NumberAs(value, kCFNumberSInt32Type, &number))
            StoreSlotLongProperty(c.dock, c.position, c.layer, code, number);
        break;
    case kPXTypeSInt64:
        if (NumberAs(value, kCFNumberSInt64Type, &wide)) {
            if (code == FourCC("pICd"))
                slot->creationDate = NumberAsDate(wide);
            else if (code == FourCC("pIMd"))
                slot->modificationDate = NumberAsDate(wide);
        }
        break;
    case kPXTypeEnum:
        if (IsCFType(value, CFStringGetTypeID()) &&
            EnumCodeForValue(static_cast<CFStringRef>(value), &enumerator))
            StoreSlotEnumProperty(c.dock, c.position, c.layer, code, enumerator);
        break;
    case kPXTypeHotKey:
        if (IsCFType(value, CFDictionaryGetTypeID()) &&
            HotKeySpecFromDictionary(static_cast<CFDictionaryRef>(value), &specRec) == noErr)
            StoreSlotHotKeyProperty(c.dock, c.position, c.layer, code, specRec);
        break;
    case kPXTypePoint:
        ApplyPoint(slot, code, value);
        break;
    case kPXTypeText:
        if (IsCFType(value, CFStringGetTypeID()))
            StoreSlotStringProperty(c.dock, c.position, c.layer, code,
                                    static_cast<CFStringRef>(value));
        break;
    case kPXTypeCFValue:
        StoreSlotCFProperty(c.dock, c.position, c.layer, code, value);
        break;
    case kPXTypeIconData:
    case kPXTypeAlias:
        ApplyData(c, code, value);
        break;
    case kPXTypeProcessSerialNumber:
        ApplyProcessSerialNumber(slot, value);
        break;
    case kPXTypeAbsoluteTime:
        if (code == FourCC("pIOd") && NumberAs(value, kCFNumberDoubleType, &real))
            slot->lastOpenDate = real;
        break;
    default:
        break; // window objects, and keys of docks and layers
    }
}

// Keys that name in-memory references of a running program: a dictionary
// from outside (a file, a drop, a script) never supplies a live object.
bool NamesLiveReference(OSType code) {
    return code == FourCC("IcnR") || code == FourCC("pUIE");
}

} // namespace

void KeepUnknownEntry(CFMutableArrayRef unknownKeys, const void* key, const void* value) {
    if (!unknownKeys)
        return;
    const void* pair[2] = {key, value};
    const CFRef<CFArrayRef> entry(CFArrayCreate(nullptr, pair, 2, &kCFTypeArrayCallBacks));
    if (entry)
        CFArrayAppendValue(unknownKeys, entry);
}

void StoreUnknownKeys(CFArrayRef* field, CFMutableArrayRef unknownKeys) {
    CFRef<CFMutableArrayRef> kept(unknownKeys);
    if (!kept || !field || CFArrayGetCount(kept) == 0)
        return;
    // The record owns its field as a raw reference; the holder takes the old one.
    const CFRef<CFArrayRef> old(std::exchange(*field, kept.release()));
}

void ApplySlotDictionaryEntry(const void* key, const void* value, void* context) {
    auto* c = static_cast<SlotReadContext*>(context);
    CFTypeRef k = static_cast<CFTypeRef>(key);
    if (!c || !IsCFType(k, CFStringGetTypeID()) || !value)
        return;
    OSType code = 0;
    if (!PropertyCodeForKey(static_cast<CFStringRef>(k), &code)) {
        KeepUnknownEntry(c->unknownKeys, key, value);
        return;
    }
    if (NamesLiveReference(code))
        return;
    ApplyKnown(*c, code, static_cast<CFTypeRef>(value));
}

// ---- Completion ----

namespace {

constexpr OSType kMACS = FourCC("MACS");

// The item's file, resolved at most once per read.
struct FileLookup {
    SlotReadContext* context;
    bool tried = false;
    bool resolved = false;
    OSStatus status = noErr;
    Boolean updated = false;
    FSRef file{};

    bool Resolve() {
        if (!tried) {
            tried = true;
            status = ResolveSlotToFile(context->dock, context->position, context->layer, &file,
                                       &updated, false);
            resolved = status == noErr;
        }
        return resolved;
    }
};

SlotRecord* SlotOf(const SlotReadContext& c) {
    return GetSlotRecord(c.dock, c.position, c.layer);
}

// Older data: the processor values were not known before 5.7.2, the 64-bit
// status not before 5.9.4; both are worked out again from the file.
void ForgetOldProcessorValues(SlotRecord* slot, UInt32 fileVersion) {
    if (fileVersion < 0x572)
        slot->architecture = 0;
    if (fileVersion < 0x594)
        slot->native64BitStatus = 0;
}

UInt32 SwapBytes32(UInt32 v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// Codes written in the other byte order.
void RepairSwappedCodes(SlotRecord* slot) {
    if (slot->fileType == FourCC("LPPA")) {
        slot->fileType = FourCC("APPL");
        slot->creator = SwapBytes32(slot->creator);
    } else if (slot->fileType == FourCC("RDNF") && slot->creator == FourCC("SCAM")) {
        slot->fileType = FourCC("FNDR");
        slot->creator = kMACS;
    }
}

void CompleteURLItem(const SlotReadContext& c) {
    SlotRecord* slot = SlotOf(c);
    slot->urlItem = 1;
    if (slot->icon)
        return;
    IconRef icon = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, GetInternetLocationType(slot->url), &icon) ==
        noErr)
        SlotOf(c)->icon = icon;
}

// ---- Clipping byte order ----

void SwapUnits16(std::vector<UInt8>& bytes, size_t from, size_t count) {
    for (size_t i = 0; i < count && from + 2 * i + 1 < bytes.size(); i++)
        std::swap(bytes[from + 2 * i], bytes[from + 2 * i + 1]);
}

// A style table: the run count, then runs of 20 bytes whose start offset,
// height, ascent, font, size and colour are swapped; the face byte and the
// byte after it stay.
void SwapStyleTable(std::vector<UInt8>& bytes) {
    if (bytes.size() < 2)
        return;
    const size_t runs = bytes[0] | (size_t(bytes[1]) << 8); // the count as stored (swapped)
    SwapUnits16(bytes, 0, 1);
    for (size_t run = 0; run < runs; run++) {
        const size_t at = 2 + run * 20;
        if (at + 20 > bytes.size())
            break;
        std::swap(bytes[at], bytes[at + 3]); // 32-bit start offset
        std::swap(bytes[at + 1], bytes[at + 2]);
        SwapUnits16(bytes, at + 4, 3);  // height, ascent, font
        SwapUnits16(bytes, at + 12, 4); // size, red, green, blue
    }
}

OSType FlavorType(CFDictionaryRef flavor) {
    CFStringRef type = GetDictionaryString(flavor, kPXFlavorTypeKey);
    return type ? OSTypeFromCFString(type) : 0;
}

CFDictionaryRef ConvertedFlavor(CFDictionaryRef flavor) {
    const OSType type = FlavorType(flavor);
    CFDataRef data = GetDictionaryData(flavor, kPXFlavorDataKey);
    if (!data || (type != FourCC("utxt") && type != FourCC("styl")))
        return CFDictionaryRef(CFRetain(flavor));
    std::vector<UInt8> bytes(CFDataGetBytePtr(data),
                             CFDataGetBytePtr(data) + CFDataGetLength(data));
    if (type == FourCC("utxt"))
        SwapUnits16(bytes, 0, bytes.size() / 2);
    else
        SwapStyleTable(bytes);
    CFRef<CFMutableDictionaryRef> copy(CFDictionaryCreateMutableCopy(nullptr, 0, flavor));
    const CFRef<CFDataRef> swapped(CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())));
    if (!copy || !swapped)
        return nullptr;
    CFDictionarySetValue(copy, kPXFlavorDataKey, swapped);
    return copy.release();
}

// A new clipping with the text flavours in big-endian order; elements that
// are not flavour lists of flavour dictionaries are kept as they are.
CFMutableArrayRef CopyConvertedClipping(CFArrayRef clipping) {
    CFRef<CFMutableArrayRef> result(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (CFIndex i = 0; result && i < CFArrayGetCount(clipping); i++) {
        CFArrayRef list = GetArrayArrayAtIndex(clipping, i);
        if (!list) {
            CFArrayAppendValue(result, CFArrayGetValueAtIndex(clipping, i));
            continue;
        }
        CFRef<CFMutableArrayRef> newList(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (CFIndex j = 0; newList && j < CFArrayGetCount(list); j++) {
            CFDictionaryRef flavor = GetArrayDictionaryAtIndex(list, j);
            const CFRef<CFTypeRef> converted(flavor ? ConvertedFlavor(flavor)
                                                    : CFRetain(CFArrayGetValueAtIndex(list, j)));
            if (!converted)
                newList.reset();
            else
                CFArrayAppendValue(newList, converted);
        }
        if (!newList)
            return nullptr;
        CFArrayAppendValue(result, newList);
    }
    return result.release();
}

CFDataRef FirstFlavorData(CFArrayRef list, OSType type) {
    for (CFIndex j = 0; j < CFArrayGetCount(list); j++) {
        CFDictionaryRef flavor = GetArrayDictionaryAtIndex(list, j);
        if (flavor && FlavorType(flavor) == type)
            return GetDictionaryData(flavor, kPXFlavorDataKey);
    }
    return nullptr;
}

// UTF-16 text stored big-endian, read with each unit's bytes exchanged.
CFStringRef CopySwappedUTF16(CFDataRef data) {
    const UInt8* bytes = CFDataGetBytePtr(data);
    std::vector<UniChar> units(size_t(CFDataGetLength(data)) / 2);
    for (size_t i = 0; i < units.size(); i++)
        units[i] = UniChar(bytes[2 * i] | (UniChar(bytes[2 * i + 1]) << 8));
    return CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size()));
}

// Whether the first flavour list's UTF-16 text reads correctly only when
// swapped: it then equals the 'ut16' or the 'TEXT' witness.
bool ClippingTextIsSwapped(CFArrayRef clipping) {
    CFArrayRef list = GetArrayArrayAtIndex(clipping, 0);
    CFDataRef utxt = list ? FirstFlavorData(list, FourCC("utxt")) : nullptr;
    if (!utxt)
        return false;
    CFDataRef ut16 = FirstFlavorData(list, FourCC("ut16"));
    CFDataRef text = FirstFlavorData(list, FourCC("TEXT"));
    if (!ut16 && !text)
        return false;
    const CFRef<CFStringRef> swapped(CopySwappedUTF16(utxt));
    bool equal = false;
    if (swapped && ut16) {
        const CFRef<CFStringRef> witness(CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(ut16),
                                                                 CFDataGetLength(ut16),
                                                                 kCFStringEncodingUnicode, true));
        equal = witness && CFStringCompareEquivalent(swapped, witness) == kCFCompareEqualTo;
    }
    if (swapped && !equal && text) {
        const CFRef<CFStringRef> witness(CFStringCreateWithBytes(
            nullptr, CFDataGetBytePtr(text), CFDataGetLength(text), GetAppTextEncoding(), false));
        equal = witness && CFEqual(swapped, witness);
    }
    return equal;
}

bool ConvertClipping(const SlotReadContext& c) {
    CFMutableArrayRef converted = CopyConvertedClipping(SlotOf(c)->clipping);
    if (!converted)
        return false;
    // The record owns its clipping as a raw reference; the holder takes the old one.
    const CFRef<CFMutableArrayRef> old(std::exchange(SlotOf(c)->clipping, converted));
    return true;
}

bool CompleteClippingItem(const SlotReadContext& c) {
    SlotRecord* slot = SlotOf(c);
    slot->clippingItem = 1;
    bool changed = false;
    const UInt8 order = slot->clippingEndianness;
    if (order != 1) {
        if (order != 0 || ClippingTextIsSwapped(slot->clipping))
            ConvertClipping(c);
        SlotOf(c)->clippingEndianness = 1;
        changed = true;
    }
    if (!SlotOf(c)->icon && gPrefs.CreateThumbnailsForClippings) {
        Handle family = CreateClippingThumbnailIconFamily(SlotOf(c)->clipping);
        if (family) {
            if (SetSlotIconFromFamily(c.dock, c.position, c.layer, true, family) == noErr)
                changed = true;
            DisposeHandle(family);
        }
    }
    if (!SlotOf(c)->icon) {
        OSType type = GetClippingTypeForFlavors(SlotOf(c)->clipping);
        if (type != FourCC("clps") && type != FourCC("clpt") && type != FourCC("clpp"))
            type = FourCC("clpu");
        IconRef icon = nullptr;
        if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon) == noErr)
            SlotOf(c)->icon = icon;
    }
    return changed;
}

// ---- File items ----

// Applies the file's item description to the slot in the same read.
bool RefreshFromFile(FileLookup& lookup, bool newAlias) {
    const CFRef<CFDictionaryRef> description(CopyItemDescriptionForFile(
        &lookup.file, !newAlias, false, false, true, true, false, false));
    if (!description)
        return false;
    CFDictionaryApplyFunction(description, ApplySlotDictionaryEntry, lookup.context);
    return true;
}

bool SetStringIfFound(CFStringRef* field, CFStringRef value) {
    if (!value)
        return false;
    // The record owns its field as a raw reference; the holder takes the old one.
    const CFRef<CFStringRef> old(std::exchange(*field, value));
    return true;
}

void ResolveAtLoad(FileLookup& lookup) {
    if (!gPrefs.CheckForMissingItemsAtStartup)
        return;
    if (!lookup.Resolve() && lookup.status != nsvErr)
        SlotOf(*lookup.context)->missing = 1;
}

void CompleteDisk(FileLookup& lookup) {
    SlotRecord* slot = SlotOf(*lookup.context);
    if (slot->diskItem || slot->creator != kMACS || slot->fileType != FourCC("disk"))
        return;
    if (lookup.Resolve() && FSGetParentDirID(&lookup.file) == 1) {
        slot = SlotOf(*lookup.context);
        slot->diskItem = 1;
        slot->volume = FSGetVolumeRefNum(&lookup.file);
    }
}

bool RefreshStep(FileLookup& lookup, bool changedSoFar) {
    const SlotReadContext& c = *lookup.context;
    if (IsSpecialDock(c.dock) || SlotOf(c)->trashItem)
        return false;
    SlotRecord* slot = SlotOf(c);
    if ((*c.dock)->showIconPreview && slot->previewData && !lookup.tried) {
        if (lookup.Resolve() && lookup.updated) {
            slot = SlotOf(c);
            const CFRef<CFDataRef> old(std::exchange(slot->previewData, nullptr));
            slot->previewTried = 0;
        }
    }
    const bool refresh = gPrefs.UpdateDockItemInformationFromDisk
                             ? lookup.Resolve()
                             : lookup.resolved && lookup.updated;
    return refresh && RefreshFromFile(lookup, changedSoFar);
}

bool CompleteName(FileLookup& lookup) {
    const SlotReadContext& c = *lookup.context;
    if (SlotOf(c)->name)
        return false;
    CFStringRef name = nullptr;
    if (lookup.Resolve())
        name = CopyFSRefNameAsCFString(&lookup.file, true);
    if (!name && CopySlotAliasTargetName(c.dock, c.position, c.layer, &name) == noErr && name)
        RemoveDotApp(&name);
    return SetStringIfFound(&SlotOf(c)->name, name);
}

bool CompleteIcon(FileLookup& lookup) {
    const SlotReadContext& c = *lookup.context;
    const SlotRecord* slot = SlotOf(c);
    if (slot->icon || slot->genericIcon || slot->trashItem || !lookup.Resolve())
        return false;
    UInt32 node = 0;
    Boolean isFolder = false, bundleBit = false, package = false;
    if (FSIsBundle(&lookup.file, &node, &isFolder, &bundleBit, &package, nullptr) != noErr)
        return false;
    FSRef source = lookup.file;
    if (isFolder && bundleBit && !package) {
        FSRef target;
        if (ResolveFirstAliasInFolder(&lookup.file, &target) == noErr)
            source = target;
    }
    IconRef icon = nullptr;
    if (GetIconRefFromFSRef(&source, &icon, nullptr) != noErr || !icon)
        return false;
    SlotOf(c)->icon = icon;
    return true;
}

bool CompleteKind(FileLookup& lookup) {
    if (SlotOf(*lookup.context)->kind || !lookup.Resolve())
        return false;
    CFStringRef kind = nullptr;
    if (LSCopyKindStringForRef(&lookup.file, &kind) != noErr)
        return false;
    return SetStringIfFound(&SlotOf(*lookup.context)->kind, kind);
}

bool CompleteBundleValues(FileLookup& lookup) {
    SlotRecord* slot = SlotOf(*lookup.context);
    const bool needIdentifier = !slot->identifier, needVersion = !slot->version;
    if ((!needIdentifier && !needVersion) || !lookup.Resolve())
        return false;
    CFStringRef identifier = nullptr, version = nullptr;
    if (needIdentifier && needVersion)
        CopyBundleIdentifierAndVersion(&lookup.file, &identifier, &version);
    else if (needIdentifier)
        identifier = CopyFSRefBundleIdentifier(&lookup.file);
    else
        version = CopyBundleVersionString(&lookup.file);
    slot = SlotOf(*lookup.context);
    bool changed = SetStringIfFound(&slot->identifier, identifier);
    changed = SetStringIfFound(&slot->version, version) || changed;
    return changed;
}

bool CompleteApplication(FileLookup& lookup) {
    if (!IsApplicationFileType(SlotOf(*lookup.context)->fileType))
        return false;
    bool changed = CompleteBundleValues(lookup);
    SlotRecord* slot = SlotOf(*lookup.context);
    slot->badgeCount = FindAppBadgeCount(slot->creator, slot->identifier);
    if ((slot->architecture == 0 || slot->native64BitStatus == 0) && lookup.Resolve()) {
        Boolean is64 = false;
        const UInt8 architecture = ApplicationRunsOnIntel(&lookup.file, &is64) ? 2 : 1;
        const UInt8 native64 = is64 ? 2 : 1;
        slot = SlotOf(*lookup.context);
        changed =
            changed || slot->architecture != architecture || slot->native64BitStatus != native64;
        slot->architecture = architecture;
        slot->native64BitStatus = native64;
    }
    return changed;
}

OSStatus CompletePreview(FileLookup& lookup, bool* changed) {
    const SlotReadContext& c = *lookup.context;
    if (IsApplicationFileType(SlotOf(c)->fileType) || !(*c.dock)->showIconPreview)
        return noErr;
    SlotRecord* slot = SlotOf(c);
    if (!slot->previewImage && slot->previewData) {
        slot->previewImage = CreateImageFromPNGData(slot->previewData);
    } else if (!slot->previewImage && !slot->previewTried && lookup.Resolve()) {
        CGImageRef image =
            CreateQuickLookThumbnail(nullptr, &lookup.file, CGSizeMake(128, 128), true);
        slot = SlotOf(c);
        slot->previewImage = image;
        slot->previewTried = 1;
        *changed = true;
    }
    if (!SlotOf(c)->previewImage)
        return noErr;
    OSStatus err = RequestFileWatchRebuild();
    REPORT(err);
    return err;
}

bool CompleteItemInfo(FileLookup& lookup) {
    if (SlotOf(*lookup.context)->itemInfo != 0 || !lookup.Resolve())
        return false;
    LSItemInfoRecord info{};
    if (LSCopyItemInfoForRef(&lookup.file, kLSRequestAllFlags, &info) != noErr)
        return false;
    SlotOf(*lookup.context)->itemInfo = info.flags;
    return info.flags != 0;
}

bool CompleteURL(FileLookup& lookup) {
    if (SlotOf(*lookup.context)->url || !lookup.Resolve())
        return false;
    const CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &lookup.file));
    if (!url)
        return false;
    CFStringRef string = CFStringCreateCopy(nullptr, CFURLGetString(url));
    return SetStringIfFound(&SlotOf(*lookup.context)->url, string);
}

bool CompleteParentPath(FileLookup& lookup) {
    if (NonEmpty(SlotOf(*lookup.context)->lastParentPath))
        return false;
    lookup.Resolve();
    return NonEmpty(SlotOf(*lookup.context)->lastParentPath);
}

OSStatus CompleteFileItem(FileLookup& lookup, bool* changed) {
    ResolveAtLoad(lookup);
    CompleteDisk(lookup);
    if (RefreshStep(lookup, *changed))
        *changed = true;
    if (CompleteName(lookup))
        *changed = true;
    if (CompleteIcon(lookup))
        *changed = true;
    if (CompleteKind(lookup))
        *changed = true;
    if (CompleteApplication(lookup))
        *changed = true;
    OSStatus err = CompletePreview(lookup, changed);
    if (err)
        return err;
    if (CompleteItemInfo(lookup))
        *changed = true;
    if (CompleteURL(lookup))
        *changed = true;
    if (CompleteParentPath(lookup))
        *changed = true;
    if (lookup.resolved && lookup.updated && RefreshFromFile(lookup, true))
        *changed = true;
    return noErr;
}

// ---- Defaults ----

void LookUpProcess(const SlotReadContext& c) {
    UInt32 high = 0, low = 0;
    if (SlotOf(c)->processItem || !FindProcessForSlot(c.dock, c.position, c.layer, &high, &low))
        return;
    SlotRecord* slot = SlotOf(c);
    slot->processItem = 1;
    slot->processSerialNumber[0] = high;
    slot->processSerialNumber[1] = low;
    slot->launchDate = GetProcessLaunchDate(high, low);
}

// An empty field holds the one empty constant: a thousand items need no
// thousand empty strings of their own.
void DefaultString(CFStringRef* field, SInt16 defaultItem) {
    if (*field)
        return;
    *field =
        defaultItem ? CopyIndStringAsCFString(128, defaultItem) : CFStringRef(CFRetain(CFSTR("")));
}

void ApplyDefaultStrings(SlotRecord* slot) {
    DefaultString(&slot->note, 0);
    DefaultString(&slot->version, 0);
    DefaultString(&slot->url, 0);
    DefaultString(&slot->lastParentPath, 0);
    DefaultString(&slot->kind, 57);
    DefaultString(&slot->name, 57);
}

void ApplyDefaultIcon(const SlotReadContext& c) {
    SlotRecord* slot = SlotOf(c);
    if (slot->icon)
        return;
    IconRef icon = nullptr;
    OSType creator = slot->creator, type = slot->fileType;
    if (slot->trashItem) {
        AcquireTrashIcon(FourCC("pETI"), &icon);
    } else {
        if (slot->genericIcon)
            type = GenericIconType(slot->genericIconIndex, &creator);
        else if (creator == kMACS && type == FourCC("fold"))
            creator = kSystemIconsCreator, type = kGenericFolderIcon;
        else if (creator == kMACS && type == FourCC("disk"))
            creator = kSystemIconsCreator, type = FourCC("hdsk");
        GetIconRef(kOnSystemDisk, creator, type, &icon);
    }
    SlotOf(c)->icon = icon;
}

} // namespace

OSType GenericIconType(UInt8 index, OSType* creator) {
    *creator = kSystemIconsCreator;
    switch (index) {
    case 0:
        return FourCC("docu");
    case 2:
        return FourCC("hdsk");
    case 3:
        return FourCC("APPL");
    case 4:
        return FourCC("pref");
    case 5:
        *creator = FourCC("ToyS");
        return FourCC("osas");
    default:
        return FourCC("fldr");
    }
}

OSStatus SetSlotFromDictionary(DockHandle dock, SlotPosition position, SInt16 layer,
                               CFDictionaryRef dictionary, Boolean busyCursor,
                               Boolean lookUpProcess, UInt32 fileVersion) {
    if (!dock || !*dock || !IsCFType(dictionary, CFDictionaryGetTypeID()))
        return paramErr;
    SlotReadContext context{dock, position, layer,
                            CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)};
    if (busyCursor)
        CheckForUserCancel();
    CFDictionaryApplyFunction(dictionary, ApplySlotDictionaryEntry, &context);
    SlotRecord* slot = SlotOf(context);
    StoreUnknownKeys(slot ? &slot->unknownKeys : nullptr, context.unknownKeys);
    context.unknownKeys = nullptr; // kept keys of the completion's own entries are not kept
    if (!slot || slot->creator == kEmptySlotCode)
        return noErr;
    ForgetOldProcessorValues(slot, fileVersion);
    RepairSwappedCodes(slot);
    bool changed = false;
    OSStatus err = noErr;
    FileLookup lookup{&context};
    if (!slot->trashItem) {
        // An empty URL (the default every item gets) makes no URL item.
        if (!slot->alias && !slot->clipping && NonEmpty(slot->url))
            CompleteURLItem(context);
        else if (!slot->alias && slot->clipping)
            changed = CompleteClippingItem(context);
        else if (slot->alias)
            err = CompleteFileItem(lookup, &changed);
    }
    if (lookUpProcess)
        LookUpProcess(context);
    ApplyDefaultStrings(SlotOf(context));
    ApplyDefaultIcon(context);
    if (changed)
        REPORT(SetDockDirty(dock, true));
    return err;
}
