#include "model/PXLayerDictionaries.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXHandles.h"
#include "model/PXDocks.h"
#include "model/PXLayerInfo.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotDictionaries.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXPropertyCodes.h"
#include "settings/PXPropertySchemas.h"
#include "settings/PXPropertySetters.h"

#include <algorithm>

namespace {

// The layer's icon is written only when it is not the shared default icon.
bool HasOwnIcon(DockHandle dock, SInt16 layer) {
    IconRef icon = GetLayerRecord(dock, layer)->icon;
    if (!icon)
        return false;
    IconRef folder = nullptr;
    if (AcquireDefaultFolderIcon(&folder) != noErr || !folder)
        return true;
    ReleaseIconRef(folder);
    return icon != folder;
}

CFMutableArrayRef CopySlotRows(DockHandle dock, SInt16 layer, Boolean appearanceOnly) {
    CFRef<CFMutableArrayRef> rows(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (SInt16 row = 0; rows && row < (*dock)->rows; row++) {
        const CFRef<CFMutableArrayRef> columns(
            CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        if (!columns)
            return nullptr;
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            const CFRef<CFDictionaryRef> slot(CopySlotDictionary(
                dock, MakeSlotPosition(row, column), layer, appearanceOnly, false));
            if (slot)
                CFArrayAppendValue(columns, slot);
        }
        CFArrayAppendValue(rows, columns);
    }
    return rows.release();
}

const OSType kLayerValueCodes[] = {FourCC("pSTY"), FourCC("pCLR"), FourCC("pTXT"), FourCC("pTXM")};

} // namespace

void CopyLayerPropertyValue(CFMutableDictionaryRef dictionary, OSType code, DockHandle dock,
                            SInt16 layer) {
    if (!dictionary || !GetLayerRecord(dock, layer))
        return;
    Boolean flag = false;
    OSType enumerator = 0;
    CFRef<CFStringRef> text;
    Point point{0, 0};
    Handle family = nullptr;
    switch (LayerPropertyType(code)) {
    case kPXTypeBoolean:
        if (GetLayerBooleanProperty(dock, layer, code, &flag) == noErr)
            SetPropertyBoolean(dictionary, code, flag);
        break;
    case kPXTypeEnum:
        if (GetLayerEnumProperty(dock, layer, code, &enumerator) == noErr &&
            EnumValueForCode(enumerator))
            SetPropertyEnum(dictionary, code, enumerator);
        break;
    case kPXTypeText:
        if (GetLayerTextProperty(dock, layer, code, text.adopt()) == noErr)
            SetPropertyString(dictionary, code, text);
        break;
    case kPXTypePoint:
        if (GetLayerPointProperty(dock, layer, code, &point) == noErr)
            SetPropertyPoint(dictionary, code, point);
        break;
    case kPXTypeIconData:
        if (GetLayerIconProperty(dock, layer, code, &family) == noErr) {
            SetPropertyHandleData(dictionary, code, family);
            DisposeHandle(family);
        }
        break;
    default:
        break; // pane, identifiers and the options window are not stored
    }
}

CFMutableDictionaryRef CopyLayerDictionary(DockHandle dock, SInt16 layer, Boolean appearanceOnly) {
    if (!GetLayerRecord(dock, layer))
        return nullptr;
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    if (!d)
        return nullptr;
    if (CFArrayRef pairs = GetLayerRecord(dock, layer)->unknownKeys)
        SetDictionaryValuesFromPairs(d, pairs);
    CopyLayerPropertyValue(d, FourCC("pnam"), dock, layer);
    for (OSType code : kLayerValueCodes)
        CopyLayerPropertyValue(d, code, dock, layer);
    const LayerRecord* record = GetLayerRecord(dock, layer);
    const bool own[] = {bool(record->ownNameBarStyle), bool(record->ownNameBarColour),
                        bool(record->ownNameBarTexture), bool(record->ownNameBarTextureMode)};
    const OSType nameBarCodes[] = {FourCC("pNBS"), FourCC("pNBC"), FourCC("pNBT"), FourCC("pNTM")};
    for (int i = 0; i < 4; i++)
        if (own[i])
            CopyLayerPropertyValue(d, nameBarCodes[i], dock, layer);
    for (OSType code : {FourCC("pDIL"), FourCC("pDTI"), FourCC("pARK"), FourCC("pARA"),
                        FourCC("pRAR"), FourCC("pSOV"), FourCC("pOPP")})
        CopyLayerPropertyValue(d, code, dock, layer);
    if (HasOwnIcon(dock, layer))
        CopyLayerPropertyValue(d, FourCC("Icon"), dock, layer);
    const CFRef<CFMutableArrayRef> rows(CopySlotRows(dock, layer, appearanceOnly));
    if (rows)
        CFDictionarySetValue(d, CFSTR("Slots"), rows);
    return d;
}

OSStatus SetLayerEnumValue(DockHandle dock, SInt16 layer, OSType code, OSType enumerator) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record)
        return paramErr;
    switch (code) {
    case FourCC("pCLR"):
        return ApplyLayerColour(dock, layer, EnumToColourIndex(enumerator), true);
    case FourCC("pSTY"):
        return ApplyLayerSlotStyle(dock, layer, EnumToSlotStyle(enumerator), true);
    case FourCC("pTXT"):
        return ApplyLayerTexture(dock, layer, EnumToTextureIndex(enumerator), true);
    case FourCC("pTXM"):
        return ApplyLayerTextureMode(dock, layer, EnumToTextureMode(enumerator), true);
    case FourCC("pARK"):
        return EnumToArrangeKind(enumerator, &record->arrangeKind);
    default:
        break;
    }
    UInt8 LayerRecord::*layerValue = nullptr;
    UInt8 LayerRecord::*nameBarValue = nullptr;
    Boolean LayerRecord::*own = nullptr;
    UInt8 value = 0;
    switch (code) {
    case FourCC("pNBC"):
        layerValue = &LayerRecord::colour, nameBarValue = &LayerRecord::nameBarColour;
        own = &LayerRecord::ownNameBarColour, value = EnumToColourIndex(enumerator);
        break;
    case FourCC("pNBS"):
        layerValue = &LayerRecord::slotStyle, nameBarValue = &LayerRecord::nameBarStyle;
        own = &LayerRecord::ownNameBarStyle, value = EnumToSlotStyle(enumerator);
        break;
    case FourCC("pNBT"):
        layerValue = &LayerRecord::texture, nameBarValue = &LayerRecord::nameBarTexture;
        own = &LayerRecord::ownNameBarTexture, value = EnumToTextureIndex(enumerator);
        break;
    case FourCC("pNTM"):
        layerValue = &LayerRecord::textureMode, nameBarValue = &LayerRecord::nameBarTextureMode;
        own = &LayerRecord::ownNameBarTextureMode, value = EnumToTextureMode(enumerator);
        break;
    default:
        return paramErr;
    }
    if (value != record->*layerValue) {
        record->*nameBarValue = value;
        record->*own = 1;
    }
    return noErr;
}

OSStatus SetLayerTextValue(CFStringRef name, DockHandle dock, OSType code, SInt16 layer) {
    if (code != FourCC("pnam") || !IsCFType(name, CFStringGetTypeID()) ||
        !GetLayerRecord(dock, layer))
        return paramErr;
    return SetLayerName(dock, layer, name, false);
}

namespace {

void ApplyKnownLayerEntry(DockHandle dock, SInt16 layer, OSType code, CFTypeRef value) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    OSType enumerator = 0;
    Point point{0, 0};
    switch (LayerPropertyType(code)) {
    case kPXTypeBoolean:
        if (IsCFType(value, CFBooleanGetTypeID())) {
            const Boolean flag = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
            switch (code) {
            case FourCC("pDTI"):
                record->translucentLabels = flag;
                break;
            case FourCC("pARA"):
                record->arrangeAutomatically = flag;
                break;
            case FourCC("pDIL"):
                record->drawIconInTab = flag;
                break;
            case FourCC("pRAR"):
                record->reverseOrder = flag;
                break;
            case FourCC("pSOV"):
                record->sortByColumn = flag;
                break;
            default:
                break;
            }
        }
        break;
    case kPXTypeEnum:
        if (IsCFType(value, CFStringGetTypeID()) &&
            EnumCodeForValue(static_cast<CFStringRef>(value), &enumerator))
            SetLayerEnumValue(dock, layer, code, enumerator);
        break;
    case kPXTypeText:
        SetLayerTextValue(static_cast<CFStringRef>(value), dock, code, layer);
        break;
    case kPXTypePoint:
        if (code == FourCC("pOPP") && IsCFType(value, CFArrayGetTypeID()) &&
            GetPointFromArray(static_cast<CFArrayRef>(value), &point))
            record->optionsWindowPosition = point;
        break;
    case kPXTypeIconData:
        if (IsCFType(value, CFDataGetTypeID())) {
            Handle family = CopyHandleFromCFData(static_cast<CFDataRef>(value));
            if (family) {
                SetLayerIconFromFamily(dock, layer, family, false);
                DisposeHandle(family);
            }
        }
        break;
    default:
        break; // numbers ("Pane"), and keys of docks and items
    }
}

void ReadSlotRows(DockHandle dock, SInt16 layer, CFArrayRef rows, UInt32 slotOption,
                  UInt32 fileVersion) {
    const CFIndex rowCount = std::min<CFIndex>(CFArrayGetCount(rows), (*dock)->rows);
    for (CFIndex row = 0; row < rowCount; row++) {
        CFArrayRef columns = GetArrayArrayAtIndex(rows, row);
        if (!columns)
            continue;
        const CFIndex columnCount = std::min<CFIndex>(CFArrayGetCount(columns), (*dock)->columns);
        for (CFIndex column = 0; column < columnCount; column++) {
            CFDictionaryRef slot = GetArrayDictionaryAtIndex(columns, column);
            if (slot)
                SetSlotFromDictionary(dock, MakeSlotPosition(SInt16(row), SInt16(column)), layer,
                                      slot, slotOption != 0, false, fileVersion);
        }
    }
}

} // namespace

void ApplyLayerDictionaryEntry(const void* key, const void* value, void* context) {
    auto* c = static_cast<LayerReadContext*>(context);
    CFTypeRef k = static_cast<CFTypeRef>(key);
    if (!c || !value || !IsCFType(k, CFStringGetTypeID()) || !GetLayerRecord(c->dock, c->layer))
        return;
    if (CFEqual(k, CFSTR("Slots")))
        return;
    OSType code = 0;
    if (PropertyCodeForKey(static_cast<CFStringRef>(k), &code)) {
        ApplyKnownLayerEntry(c->dock, c->layer, code, static_cast<CFTypeRef>(value));
        return;
    }
    KeepUnknownEntry(c->unknownKeys, key, value);
}

OSStatus ReadLayerFromDictionary(DockHandle dock, SInt16 layer, CFDictionaryRef dictionary,
                                 Boolean skipSlots, UInt32 slotOption, Boolean littleEndian,
                                 UInt32 fileVersion) {
    (void)littleEndian; // a clipping's byte order comes from the slot itself
    if (!GetLayerRecord(dock, layer) || !IsCFType(dictionary, CFDictionaryGetTypeID()))
        return paramErr;
    // The layer's own values first, so that a name-bar value read later is
    // kept as an override exactly when it differs from the file's layer value.
    for (OSType code : kLayerValueCodes) {
        CFTypeRef value = CFDictionaryGetValue(dictionary, KeyForPropertyCode(code));
        if (value)
            ApplyKnownLayerEntry(dock, layer, code, value);
    }
    LayerReadContext context{dock, layer, CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)};
    CFDictionaryApplyFunction(dictionary, ApplyLayerDictionaryEntry, &context);
    CFArrayRef rows = GetDictionaryArray(dictionary, CFSTR("Slots"));
    if (!skipSlots && rows)
        ReadSlotRows(dock, layer, rows, slotOption, fileVersion);
    LayerRecord* record = GetLayerRecord(dock, layer);
    StoreUnknownKeys(record ? &record->unknownKeys : nullptr, context.unknownKeys);
    return noErr;
}
