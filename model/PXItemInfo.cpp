/*
 * Reads and changes the properties of a single dock slot, each chosen by a four-character code and
 * addressed by dock, position and layer. Getters hand out values, or copies and retained
 * references that the caller must release. Raw stores put a value in place without recording it,
 * telling windows or posting undo from here. The setters with effects first record the change for
 * scripting, note the slot's open windows, apply the change, then tell those windows, mark the
 * dock dirty and usually post an undo action. Getters and raw stores answer an unknown code with
 * paramErr, the setters with errAENoSuchObject.
 */
#include "model/PXItemInfo.h"
#include "foundation/PXDictionaries.h"

#include "app/PXHotKeys.h"
#include "app/SlotAction.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingWindow.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyEnumerations.h"
#include "scripting/PXPropertyRecording.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstddef>
#include <cstring>

// Used as a condition as well as a call: a true result means err was a failure. That is why
// assignments are often wrapped inside it, as in REPORT(err = RedrawSlot(...)), with err still
// holding the code afterwards.
#define REPORT(err) ReportError((err), "PXItemInfo", __LINE__)
// Gives the byte offset of a record field, so that the tables below can name fields of different
// types in one column.
#define SLOT_FIELD(name) offsetof(SlotRecord, name)

namespace {

// The creator code alone decides emptiness. Other fields are not consulted, so a slot counts as
// filled as soon as its creator differs from kEmptySlotCode.
bool IsEmpty(const SlotRecord* slot) {
    return slot->creator == kEmptySlotCode;
}

// Nothing checks T against the real field type; the caller must choose a T that fits the table the
// offset came from, which is UInt8 for the flag rows.
template <typename T> T* FieldAt(SlotRecord* slot, size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(slot) + offset);
}

// Yields the start of one hot-key record; for index 2 that is the start of hotKeys plus two whole
// ItemHotKey sizes. The flag table reads a single byte there, so it depends on the enabled flag
// being the first member of ItemHotKey.
constexpr size_t HotKeyOffset(int which) {
    return SLOT_FIELD(hotKeys) + size_t(which) * sizeof(ItemHotKey);
}

// Pairs a property code with the place of its field. Adding a row is enough to make a plain field
// reachable through the functions that search that table.
struct FieldRow {
    OSType code;
    size_t offset;
};

// One-byte flags; 'pEMP' is computed and 'pMIS' cannot be stored.
const FieldRow kSlotBoolRows[] = {
    {FourCC("pCSI"), SLOT_FIELD(customIcon)},
    {FourCC("pCSN"), SLOT_FIELD(customName)},
    {FourCC("pIDT"), SLOT_FIELD(desktopItem)},
    {FourCC("pIHM"), SLOT_FIELD(homeItem)},
    {FourCC("pIMD"), SLOT_FIELD(diskItem)},
    {FourCC("pINW"), SLOT_FIELD(networkItem)},
    {FourCC("pIRP"), SLOT_FIELD(processItem)},
    {FourCC("pIST"), SLOT_FIELD(stationery)},
    {FourCC("pITR"), SLOT_FIELD(trashItem)},
    {FourCC("pIWN"), SLOT_FIELD(windowItem)},
    {FourCC("pSEL"), SLOT_FIELD(selected)},
    {FourCC("pROC"), SLOT_FIELD(clippingReadOnly)},
    {FourCC("pTQL"), SLOT_FIELD(previewTried)},
    {FourCC("pUOK"), HotKeyOffset(kOpenHotKey)},
    {FourCC("pUOF"), HotKeyOffset(kOpenFinderSelectionHotKey)},
    {FourCC("pUC2"), HotKeyOffset(kCopyToClipboardHotKey)},
    {FourCC("pU2C"), HotKeyOffset(kPasteIntoClippingHotKey)},
    {FourCC("pUPH"), HotKeyOffset(kPasteHotKey)},
    {FourCC("pMIS"), SLOT_FIELD(missing)},
};

// The fields named here are copied out as raw Point bytes, so a row must point at storage of at
// least sizeof(Point).
const FieldRow kSlotPointRows[] = {
    {FourCC("pOPP"), SLOT_FIELD(optionsWindowPosition)},
    {FourCC("pCWP"), SLOT_FIELD(clippingWindowPosition)},
    {FourCC("pCWS"), SLOT_FIELD(clippingWindowSize)},
};

// The hot-key codes and their use flags, by record.
const OSType kHotKeyCodes[kItemHotKeyCount] = {FourCC("pOHK"), FourCC("pOFK"), FourCC("pC2K"),
                                               FourCC("p2CK"), FourCC("pPHK")};
// Runs parallel to kHotKeyCodes: 'pOFK' and 'pUOF' both sit at index 1 and lead to the chord and
// the flag of hotKeys[1]. Reorder one array and the other must follow, or a flag would switch a
// different hot key.
const OSType kHotKeyUseCodes[kItemHotKeyCount] = {FourCC("pUOK"), FourCC("pUOF"), FourCC("pUC2"),
                                                  FourCC("pU2C"), FourCC("pUPH")};

// The array is taken by reference so that its length is checked at compile time. The result
// indexes slot->hotKeys directly, which is why callers rule out a negative one first.
int HotKeyIndex(const OSType (&codes)[kItemHotKeyCount], OSType code) {
    for (int i = 0; i < kItemHotKeyCount; i++)
        if (codes[i] == code)
            return i;
    return -1;
}

// The table length is deduced from the argument, so a new row needs no count changed. The pointer
// returned refers to the static table and stays valid.
template <size_t N> const FieldRow* FindRow(const FieldRow (&rows)[N], OSType code) {
    for (const FieldRow& row : rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Returns the address of the field, not its string, so the copying getter and the raw store can
// share one mapping. A null result means the code names no such field, while a valid address may
// still hold a null string. 'pOPW' is missing on purpose of type: openWith can hold more than a
// string, so callers deal with it beforehand.
CFStringRef* StringField(SlotRecord* slot, OSType code) {
    switch (code) {
    case FourCC("pIDE"):
        return &slot->identifier;
    case FourCC("pKIN"):
        return &slot->kind;
    case FourCC("pLPP"):
        return &slot->lastParentPath;
    case FourCC("pNOT"):
        return &slot->note;
    case FourCC("pURL"):
        return &slot->url;
    case FourCC("pnam"):
        return &slot->name;
    case FourCC("vers"):
        return &slot->version;
    default:
        return nullptr;
    }
}

// The new value is retained while the arguments are evaluated, before the old one is released at
// the end of the scope. Storing the very object the field already holds therefore cannot free it.
// A null value clears the field.
void ReplaceRef(CFTypeRef* field, CFTypeRef value) {
    // The record owns its field as a raw reference; the holder takes the old one.
    const CFRef<CFTypeRef> old(std::exchange(*field, value ? CFRetain(value) : nullptr));
}

// The slot kind of a filled slot.
OSType SlotKindOf(DockHandle dock, SlotPosition position, SInt16 layer) {
    // The record is dereferenced without a check, so the caller must have made sure that the slot
    // exists and is filled.
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // The order of these tests is the order of precedence: a slot with both urlItem and
    // clippingItem set is reported as 'URL '.
    if (slot->urlItem)
        return FourCC("URL ");
    if (slot->clippingItem)
        return FourCC("Clip");
    if (slot->processItem)
        return FourCC("Proc");
    if (slot->diskItem)
        return FourCC("Disk");
    if (slot->trashItem)
        return FourCC("Tras");
    if (slot->windowItem)
        return FourCC("Wind");
    // Without any of the flags above, the slot is resolved to a file to see whether it is an
    // AppleScript file. A file that cannot be resolved is no error here; the answer is then the
    // general 'Slot'.
    FSRef file;
    Boolean updated = false;
    if (ResolveSlotToFile(dock, position, layer, &file, &updated, false) == noErr &&
        IsAppleScriptFile(&file))
        return FourCC("Scpt");
    return FourCC("Slot");
}

// Asks the slot accessors for the value in force and converts it to a scripting enumerator. For
// the four known codes the enumerator is written even when the accessor fails, so callers must
// look at the result before using it.
OSStatus EffectiveEnum(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                       OSType* enumerator) {
    UInt8 value = 0;
    // Stays in place when no case matches, so an unknown code ends as paramErr with the enumerator
    // untouched.
    OSStatus err = paramErr;
    switch (code) {
    case FourCC("pCLR"):
        err = GetSlotColour(dock, position, layer, &value);
        *enumerator = ColourIndexToEnum(value);
        break;
    case FourCC("pSTY"):
        err = GetSlotStyle(dock, position, layer, &value);
        *enumerator = SlotStyleToEnum(value);
        break;
    case FourCC("pTXT"):
        err = GetSlotTexture(dock, position, layer, &value);
        *enumerator = TextureIndexToEnum(value);
        break;
    case FourCC("pTXM"):
        err = GetSlotTextureMode(dock, position, layer, &value);
        *enumerator = TextureModeToEnum(value);
        break;
    }
    return err;
}

// The appearance value of an enumerator; false for a code that is not an
// appearance code.
bool AppearanceValue(OSType code, OSType enumerator, UInt8* value) {
    // The result speaks about the property code alone, not about the enumerator. Setters use it
    // both to convert a value and to find out whether a code belongs to the appearance group; on
    // false, value is left as it was.
    switch (code) {
    case FourCC("pCLR"):
        *value = EnumToColourIndex(enumerator);
        return true;
    case FourCC("pSTY"):
        *value = EnumToSlotStyle(enumerator);
        return true;
    case FourCC("pTXT"):
        *value = EnumToTextureIndex(enumerator);
        return true;
    case FourCC("pTXM"):
        *value = EnumToTextureMode(enumerator);
        return true;
    default:
        return false;
    }
}

// The default branch stands for 'pTXM'. Callers must have had the code accepted by AppearanceValue
// first, since any other code would end up as a texture mode.
OSStatus StoreAppearance(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                         UInt8 value) {
    switch (code) {
    case FourCC("pCLR"):
        return SetSlotColour(dock, position, layer, value);
    case FourCC("pSTY"):
        return SetSlotStyle(dock, position, layer, value);
    case FourCC("pTXT"):
        return SetSlotTexture(dock, position, layer, value);
    default:
        return SetSlotTextureMode(dock, position, layer, value);
    }
}

} // namespace

// ---- Getters ----

OSStatus GetSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                Boolean* flag) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !flag)
        return paramErr;
    // Has to come before the table search: emptiness has no row of its own, so FindRow would turn
    // this code into paramErr.
    if (code == FourCC("pEMP")) {
        *flag = IsEmpty(slot);
        return noErr;
    }
    const FieldRow* row = FindRow(kSlotBoolRows, code);
    if (!row)
        return paramErr;
    *flag = *FieldAt<UInt8>(slot, row->offset);
    return noErr;
}

OSStatus GetSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             SInt32* value) {
    // Empty slots are not refused here; the numbers are read from the record as they stand.
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !value)
        return paramErr;
    switch (code) {
    case FourCC("ID  "):
        *value = SInt32(slot->serialNumber);
        break;
    case FourCC("pITI"):
        *value = SInt32(slot->itemInfo);
        break;
    case FourCC("pLBL"):
        *value = slot->label;
        break;
    case FourCC("pUSE"):
        *value = SInt32(slot->usage);
        break;
    case FourCC("pVRN"):
        *value = slot->volume;
        break;
    case FourCC("pWGI"):
        *value = slot->genericIconIndex;
        break;
    // Counts along the rows, starting at 1. With 8 columns, row 2 and column 3 give 2 * 8 + 3 + 1
    // = 20, and row 0, column 0 gives 1.
    case FourCC("pidx"):
        *value =
            SInt32(SlotPositionRow(position)) * (*dock)->columns + SlotPositionColumn(position) + 1;
        break;
    default:
        return paramErr; // 'IcnR' included: an in-memory icon is no number
    }
    return noErr;
}

OSStatus GetSlotOSTypeProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               OSType* value) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !value)
        return paramErr;
    // An empty slot is answered too, and its 'pCRE' is then kEmptySlotCode itself.
    if (code == FourCC("pCRE"))
        *value = slot->creator;
    else if (code == FourCC("pTYP"))
        *value = slot->fileType;
    else
        return paramErr;
    return noErr;
}

OSStatus GetSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             OSType* enumerator) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !enumerator)
        return paramErr;
    switch (code) {
    // These four go through the slot accessors instead of the record, so the answer is the value
    // in force for this slot and layer.
    case FourCC("pCLR"):
    case FourCC("pSTY"):
    case FourCC("pTXT"):
    case FourCC("pTXM"):
        return EffectiveEnum(dock, position, layer, code, enumerator);
    case FourCC("pCDE"):
        *enumerator = EndiannessToEnum(slot->clippingEndianness);
        break;
    case FourCC("pARC"):
        *enumerator = ArchitectureToEnum(slot->architecture);
        break;
    case FourCC("p64B"):
        *enumerator = Native64BitToEnum(slot->native64BitStatus);
        break;
    // The open mode and the folder menu sorting are kept in the record as enumerators already, so
    // unlike the cases above they need no conversion.
    case FourCC("pOPM"):
        *enumerator = slot->openMode;
        break;
    case FourCC("pFMS"):
        *enumerator = slot->folderMenuSorting;
        break;
    // An empty slot has no kind, and SlotKindOf expects a filled one, so the check comes first.
    case FourCC("kSKD"):
        if (IsEmpty(slot))
            return paramErr;
        *enumerator = SlotKindOf(dock, position, layer);
        break;
    default:
        return paramErr;
    }
    return noErr;
}

OSStatus GetSlotPointProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                              Point* point) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // The table can be searched before the slot is checked, because the row holds only an offset;
    // nothing is read from the record until all three pointers are known.
    const FieldRow* row = FindRow(kSlotPointRows, code);
    if (!slot || !point || !row)
        return paramErr;
    std::memcpy(point, FieldAt<char>(slot, row->offset), sizeof(Point));
    return noErr;
}

OSStatus GetSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               HotKeyChord* specRec) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    const int which = HotKeyIndex(kHotKeyCodes, code);
    if (!slot || !specRec || which < 0)
        return paramErr;
    // Copies the chord alone. Whether the hot key is switched on is a separate property, read
    // through the codes in kHotKeyUseCodes.
    std::memcpy(specRec, slot->hotKeys[which].key, sizeof(HotKeyChord));
    return noErr;
}

OSStatus GetSlotDateProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             UTCDateTime* date) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !date)
        return paramErr;
    if (code == FourCC("pICd"))
        *date = slot->creationDate;
    else if (code == FourCC("pIMd"))
        *date = slot->modificationDate;
    else
        return paramErr;
    return noErr;
}

OSStatus GetSlotTimeProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             double* time) {
    // The last-open date is held as a double rather than a UTCDateTime, which is why it has a
    // getter apart from the creation and modification dates.
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !time || code != FourCC("pIOd"))
        return paramErr;
    *time = slot->lastOpenDate;
    return noErr;
}

OSStatus CopySlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                CFStringRef* string) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !string || IsEmpty(slot))
        return paramErr;
    // The open-with application is turned into a URL string on request, whatever form openWith
    // holds. It therefore bypasses StringField, and a null result is reported as memFullErr.
    if (code == FourCC("pOPW")) {
        *string = CopySlotOpenWithURLString(dock, position, layer);
        return *string ? noErr : memFullErr;
    }
    // A code that names no string and a string that was never set both give paramErr; memFullErr
    // is kept for a copy that could not be made.
    CFStringRef* field = StringField(slot, code);
    if (!field || !*field)
        return paramErr;
    *string = CFStringCreateCopy(nullptr, *field);
    return *string ? noErr : memFullErr;
}

OSStatus CopySlotCFProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                            CFTypeRef* value) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !value || IsEmpty(slot))
        return paramErr;
    CFTypeRef result = nullptr;
    switch (code) {
    // Preview data and the window element are shared by retaining them, while the arrays are
    // copied: the slot's own arrays are mutable, and a copy keeps later changes to the slot away
    // from the caller. Either way the caller owns one reference.
    case FourCC("pQLI"):
        result = slot->previewData ? CFRetain(slot->previewData) : nullptr;
        break;
    case FourCC("pCLP"):
        result = slot->clipping ? CFArrayCreateCopy(nullptr, slot->clipping) : nullptr;
        break;
    case FourCC("pRCI"):
        result = slot->recentItems ? CFArrayCreateCopy(nullptr, slot->recentItems) : nullptr;
        break;
    case FourCC("pOPA"):
        // openWith may hold a string, a dictionary or, after SetOpenWith, a file reference. Only
        // the first two are handed out here; another type leaves result null and ends as paramErr.
        if (IsCFType(slot->openWith, CFStringGetTypeID()))
            result = CFStringCreateCopy(nullptr, static_cast<CFStringRef>(slot->openWith));
        else if (IsCFType(slot->openWith, CFDictionaryGetTypeID()))
            result = CFDictionaryCreateCopy(nullptr, static_cast<CFDictionaryRef>(slot->openWith));
        break;
    // Both the flag and the element are required, so an element left in a slot that is not a
    // window item is not returned.
    case FourCC("pUIE"):
        if (slot->windowItem && slot->windowElement)
            result = CFRetain(slot->windowElement);
        break;
    default:
        return paramErr;
    }
    // An absent value, an unsuitable type and a failed copy all arrive here as null. The caller's
    // variable is not written in that case.
    if (!result)
        return paramErr;
    *value = result;
    return noErr;
}

OSStatus CopySlotIconProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                              Handle* family) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !family || code != FourCC("Icon") || IsEmpty(slot))
        return paramErr;
    // The family comes back as a new handle that the caller has to dispose of, as
    // SetSlotIconProperty does with the old icon.
    return CopySlotIconFamily(dock, position, layer, family);
}

OSStatus CopySlotAliasProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               AliasHandle* alias) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !alias || IsEmpty(slot) || !slot->alias ||
        (code != FourCC("pALI") && code != FourCC("pLCT")))
        return paramErr;
    // HandToHand overwrites the handle variable it is given with the duplicate, so it works on a
    // local one. The slot keeps its own alias and the caller receives a separate handle; both
    // codes yield the same alias.
    Handle copy = reinterpret_cast<Handle>(slot->alias);
    OSErr err = HandToHand(&copy);
    if (err)
        return err;
    *alias = reinterpret_cast<AliasHandle>(copy);
    return noErr;
}

// ---- Raw stores ----

OSStatus StoreSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                  Boolean flag) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    const FieldRow* row = FindRow(kSlotBoolRows, code);
    // 'pMIS' needs its own test because the table does list it, for reading. 'pEMP' needs none,
    // having no row. Emptiness is not checked in the raw stores, so fields may be set in any order
    // while a slot is being filled.
    if (!slot || !row || code == FourCC("pMIS"))
        return paramErr;
    *FieldAt<UInt8>(slot, row->offset) = UInt8(flag);
    return noErr;
}

OSStatus StoreSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               SInt32 value) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    // The casts keep just the low bits that fit each field, so the caller must pass values in
    // range: 0 to 255 for a label or an icon index.
    switch (code) {
    case FourCC("pLBL"):
        slot->label = UInt8(value);
        break;
    case FourCC("pITI"):
        slot->itemInfo = UInt32(value);
        break;
    case FourCC("pVRN"):
        slot->volume = SInt16(value);
        break;
    case FourCC("pUSE"):
        slot->usage = UInt32(value);
        break;
    // The index and the genericIcon flag are set together, so that storing an index also marks the
    // slot as using one.
    case FourCC("pWGI"):
        slot->genericIconIndex = UInt8(value);
        slot->genericIcon = 1;
        break;
    default:
        return paramErr; // 'IcnR': a number never becomes a live icon
    }
    return noErr;
}

OSStatus StoreSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               OSType enumerator) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    UInt8 value = 0;
    // Appearance codes go through the slot's own setters; the remaining codes below are written
    // straight into the record, converted where the record keeps a smaller value.
    if (AppearanceValue(code, enumerator, &value))
        return StoreAppearance(dock, position, layer, code, value);
    switch (code) {
    case FourCC("pFMS"):
        slot->folderMenuSorting = enumerator;
        break;
    case FourCC("pOPM"):
        slot->openMode = enumerator;
        break;
    case FourCC("pCDE"):
        slot->clippingEndianness = EnumToEndianness(enumerator);
        break;
    case FourCC("pARC"):
        slot->architecture = EnumToArchitecture(enumerator);
        break;
    case FourCC("p64B"):
        slot->native64BitStatus = EnumToNative64Bit(enumerator);
        break;
    default:
        return paramErr;
    }
    return noErr;
}

OSStatus StoreSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                 const HotKeyChord& specRec) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    const int which = HotKeyIndex(kHotKeyCodes, code);
    if (!slot || which < 0)
        return paramErr;
    // Replaces the chord and leaves the enabled flag alone. Registration is not touched either, so
    // the caller has to see to RegisterHotKeys when the new chord should take effect.
    std::memcpy(slot->hotKeys[which].key, &specRec, sizeof(HotKeyChord));
    return noErr;
}

OSStatus StoreSlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                 CFStringRef string) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // A null string is accepted and clears the field; any other object must really be a CFString,
    // as the getters treat the field as one without asking again.
    if (!slot || (string && !IsCFType(string, CFStringGetTypeID())))
        return paramErr;
    // The string is kept as it is, without looking for an application. SetOpenWith works
    // differently: it turns the string into a file reference.
    if (code == FourCC("pOPW")) {
        ReplaceRef(&slot->openWith, string);
        return noErr;
    }
    CFStringRef* field = StringField(slot, code);
    if (!field)
        return paramErr;
    // The string is retained, not copied, so a caller that passes a mutable one must not go on
    // changing it.
    ReplaceRef(reinterpret_cast<CFTypeRef*>(field), string);
    return noErr;
}

OSStatus StoreSlotCFProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             CFTypeRef value) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    switch (code) {
    case FourCC("pQLI"):
        // Preview data is read as PNG bytes: only data (or nothing) is kept.
        if (value && !IsCFType(value, CFDataGetTypeID()))
            return paramErr;
        ReplaceRef(reinterpret_cast<CFTypeRef*>(&slot->previewData), value);
        return noErr;
    // The record keeps these as mutable arrays, so the value is copied into one; the capacity of 0
    // means no limit. The copy is made before the field is touched, and if it fails the old array
    // stays in place.
    case FourCC("pCLP"):
    case FourCC("pRCI"): {
        if (!IsCFType(value, CFArrayGetTypeID()))
            return paramErr;
        CFMutableArrayRef copy =
            CFArrayCreateMutableCopy(nullptr, 0, static_cast<CFArrayRef>(value));
        if (!copy)
            return memFullErr;
        CFMutableArrayRef* field = code == FourCC("pCLP") ? &slot->clipping : &slot->recentItems;
        // The field takes over the reference that came with the copy, so no further retain is
        // needed. The old array is released when the holder goes out of scope.
        const CFRef<CFMutableArrayRef> old(std::exchange(*field, copy));
        return noErr;
    }
    // A value that is neither a string nor a dictionary leaves copy null, which clears openWith
    // and still returns noErr.
    case FourCC("pOPA"): {
        CFTypeRef copy = nullptr;
        if (IsCFType(value, CFStringGetTypeID()))
            copy = CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
        else if (IsCFType(value, CFDictionaryGetTypeID()))
            copy = CFDictionaryCreateCopy(nullptr, static_cast<CFDictionaryRef>(value));
        const CFRef<CFTypeRef> old(std::exchange(slot->openWith, copy));
        return noErr;
    }
    case FourCC("pUIE"):
        ReplaceRef(reinterpret_cast<CFTypeRef*>(&slot->windowElement), value);
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus StoreSlotAliasProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                AliasHandle alias) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // 'pLCT' can be read like 'pALI' but not stored.
    if (!slot || code != FourCC("pALI"))
        return paramErr;
    // The duplicate is made before the old alias is disposed of, so a failure leaves the slot as
    // it was. A null alias skips the copy and clears the field.
    Handle copy = reinterpret_cast<Handle>(alias);
    if (copy) {
        OSErr err = HandToHand(&copy);
        if (err)
            return err;
    }
    // Fetched again because HandToHand allocates, and a Memory Manager allocation may move
    // relocatable blocks; a pointer taken earlier could then be stale.
    slot = GetSlotRecord(dock, position, layer);
    if (slot->alias)
        DisposeHandle(reinterpret_cast<Handle>(slot->alias));
    slot->alias = reinterpret_cast<AliasHandle>(copy);
    return noErr;
}

// ---- Setters with effects ----

namespace {

// The item's windows, taken from the slot before a change.
struct SlotWindows {
    // Both pointers are borrowed, not owned, and null means that there is no such window to tell.
    TItemOptionsWindow* options = nullptr;
    TClippingWindow* clipping = nullptr;
};

// Must run before the change: a step such as MakeClippingItem empties and refills the slot, after
// which the record need not hold the same pointers.
SlotWindows WindowsOf(const SlotRecord* slot) {
    return SlotWindows{slot->itemOptionsWindow, slot->clippingWindow};
}

// The common tail: the windows are told (also without a change), then a
// change marks the dock dirty.
OSStatus FinishChange(DockHandle dock, OSType code, const SlotWindows& windows, bool tellClipping,
                      bool changed) {
    if (windows.options)
        ItemOptionsWindowPropertyChanged(windows.options, code);
    // The string, flag and clipping setters ask for this; number, icon, hot-key and enumerator
    // changes are told to the options window alone.
    if (tellClipping && windows.clipping)
        ClippingWindowUpdateForProperty(windows.clipping, code);
    // Callers also pass false for things that are not dock data, such as the options pane or the
    // selection, and when a layer setter has already made the change.
    if (!changed)
        return noErr;
    OSStatus err = SetDockDirty(dock, true);
    REPORT(err);
    return err;
}

// Posts the undo action with the two values (released here).
OSStatus PostUndo(DockHandle dock, SInt16 layer, SlotPosition position, OSType code,
                  CFTypeRef oldValue, CFTypeRef newValue) {
    // The holders take over both references at once, so they are released even if posting fails.
    // Callers must therefore pass references of their own, wrapping anything borrowed in Retained.
    // A null stands for a value that was not there, for example a slot without a name.
    const CFRef<CFTypeRef> oldHeld(oldValue), newHeld(newValue);
    OSStatus err = PostSlotPropertyAction(dock, layer, position, code, oldValue, newValue);
    REPORT(err);
    return err;
}

// Enumerators travel through here too, cast to SInt32; the cast keeps all 32 bits of the
// four-character code.
CFTypeRef NumberValue(SInt32 value) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

// CFDataCreate copies the bytes, so the address of a local variable may be passed even though the
// undo action outlives it.
CFTypeRef BytesValue(const void* bytes, size_t size) {
    return CFDataCreate(nullptr, static_cast<const UInt8*>(bytes), CFIndex(size));
}

CFTypeRef HandleValue(Handle h) {
    return h ? CopyCFDataFromHandle(h) : nullptr;
}

// Makes an extra reference for PostUndo to consume while the caller's holder keeps and later
// releases its own.
CFTypeRef Retained(CFTypeRef value) {
    return value ? CFRetain(value) : nullptr;
}

bool HoveredSlotIs(DockHandle dock, SlotPosition position, SInt16 layer) {
    // The layer counts as well: the same position in another layer of the same dock is a different
    // slot.
    return gHoveredDock == dock && gHoveredSlotPosition == position && gHoveredSlotLayer == layer;
}

// After a hot key of the slot changed: the cached name layout and the slot's
// drawing follow when the dock shows hot keys.
OSStatus AfterHotKeyChange(DockHandle dock, SlotPosition position, SInt16 layer) {
    // A shown hot key is part of the item's name layout, so the cached layout has to be dropped
    // before the redraw, or the old text would be drawn again. If hot keys appear neither in names
    // nor on icons, nothing visible has changed and the redraw is skipped.
    const Boolean inNames = (*dock)->showHotKeysInItemNames;
    if (inNames)
        GetSlotRecord(dock, position, layer)->nameLayoutCached = 0;
    if (!inNames && !(*dock)->showHotKeysOnItemIcons)
        return noErr;
    OSStatus err = RedrawSlot(dock, position, layer);
    REPORT(err);
    return err;
}

OSStatus SetOpenWith(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef string,
                     Boolean noUndo, Boolean refreshMenu, bool* changed) {
    // Old and new are compared as URL strings because the record may hold the application in
    // another form. The early return needs both to exist; when either is null the call goes on as
    // a change.
    const CFRef<CFStringRef> old(CopySlotOpenWithURLString(dock, position, layer));
    if (old && string && CFStringIsEquivalent(old, string))
        return noErr;
    *changed = true;
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // The old application is dropped before the new one is looked up. A null string, or one that
    // does not lead to a file, therefore ends with no application set. The reference that is
    // created goes into the record without another retain, since the record takes it over.
    ReplaceRef(&slot->openWith, nullptr);
    const CFRef<CFURLRef> url(string ? CFURLCreateWithString(nullptr, string, nullptr) : nullptr);
    FSRef application;
    if (url && CFURLGetFSRef(url, &application))
        GetSlotRecord(dock, position, layer)->openWith = CreateFileReference(&application);
    slot = GetSlotRecord(dock, position, layer);
    if (refreshMenu && slot->itemOptionsWindow)
        ItemOptionsWindowUpdateOpenWithMenu(slot->itemOptionsWindow);
    OSStatus err = noErr;
    // Undo keeps the two strings, not the file reference, so both directions are expressed in the
    // form this property is set with.
    if (!noUndo)
        err = PostUndo(dock, layer, position, FourCC("pOPW"), Retained(old), Retained(string));
    return err;
}

OSStatus SetStringStep(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                       CFStringRef string, Boolean noUndo, Boolean refreshMenu, bool* changed) {
    OSStatus err = noErr;
    switch (code) {
    case FourCC("pURL"): {
        // Must be read before the URL is set, because that fills the slot. Only an item that is
        // new to the layer makes arranging necessary; a new address in a filled slot does not.
        const bool wasEmpty = IsEmpty(GetSlotRecord(dock, position, layer));
        err = SetSlotURLString(dock, position, layer, string, false, true);
        if (REPORT(err))
            return err;
        *changed = true;
        if (wasEmpty && REPORT(err = SetLayerNeedsArranging(dock, layer, true)))
            return err;
        // When the dock is showing an item name and the mouse is over this very slot, the hover is
        // brought up to date at once instead of at the next mouse movement.
        if ((*dock)->currentItemName && HoveredSlotIs(dock, position, layer))
            REPORT(err = UpdateHoverAtMouse(dock));
        return err;
    }
    case FourCC("pnam"): {
        const SlotRecord* slot = GetSlotRecord(dock, position, layer);
        // The old name is copied before SetSlotName replaces it, as it is needed afterwards for
        // undo. Missing names stay null.
        CFRef<CFStringRef> old(slot->name ? CFStringCreateCopy(nullptr, slot->name) : nullptr);
        err = SetSlotName(dock, position, layer, string);
        if (!REPORT(err)) {
            *changed = true;
            // err is overwritten here on purpose: a failure to flag the layer for arranging also
            // stops the undo action from being posted, although changed is already true.
            REPORT(err = SetLayerNeedsArranging(dock, layer, true));
        }
        // A rename in the item's window can be undone.
        if (!err && !noUndo)
            err = PostUndo(dock, layer, position, code, Retained(old), Retained(string));
        return err;
    }
    // The version has no undo action, so noUndo plays no part in this case.
    case FourCC("vers"):
        err = SetSlotVersion(dock, position, layer, string);
        if (!REPORT(err))
            *changed = true;
        return err;
    case FourCC("pNOT"): {
        const SlotRecord* slot = GetSlotRecord(dock, position, layer);
        // Copied before the change for the same reason as the name. A note does not affect the
        // arrangement, so the layer is left alone.
        CFRef<CFStringRef> old(slot->note ? CFStringCreateCopy(nullptr, slot->note) : nullptr);
        err = SetSlotNote(dock, position, layer, string);
        if (!REPORT(err))
            *changed = true;
        // A note edited in the item's window can be undone.
        if (!err && !noUndo)
            err = PostUndo(dock, layer, position, code, Retained(old), Retained(string));
        return err;
    }
    case FourCC("pOPW"):
        return SetOpenWith(dock, position, layer, string, noUndo, refreshMenu, changed);
    default:
        return errAENoSuchObject;
    }
}

} // namespace

OSStatus SetSlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               CFStringRef string, Boolean noUndo, Boolean refreshOpenWithMenu) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    // Recording comes first in each of these setters, before the code is checked, and a failure
    // there leaves the slot unchanged.
    OSStatus err = RecordSlotStringProperty(dock, position, layer, code, string);
    if (REPORT(err))
        return err;
    const SlotWindows windows = WindowsOf(slot);
    bool changed = false;
    // For strings the undo action is posted inside the step, before the windows are told; the
    // other setters call FinishChange first and post undo last.
    err = SetStringStep(dock, position, layer, code, string, noUndo, refreshOpenWithMenu, &changed);
    if (err)
        return err;
    return FinishChange(dock, code, windows, true, changed);
}

OSStatus SetSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             SInt32 value, Boolean noUndo, Boolean noRedraw) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    OSStatus err = RecordSlotLongProperty(dock, position, layer, code, value);
    if (REPORT(err))
        return err;
    const SlotWindows windows = WindowsOf(slot);
    // The pane belongs to the options window's state: it is accepted for an empty slot too, and
    // neither marks the dock dirty nor can be undone.
    if (code == FourCC("pPAN")) {
        slot->pane = UInt8(value);
        return FinishChange(dock, code, windows, false, false);
    }
    if (code != FourCC("pLBL"))
        return errAENoSuchObject;
    if (IsEmpty(slot))
        return paramErr;
    UInt8 label = 0;
    Boolean stationery = false;
    // The stationery flag is fetched along with the label because SetSlotLabel takes both; passing
    // it back keeps a label change from altering it.
    err = GetSlotLabel(dock, position, layer, &label, &stationery);
    if (REPORT(err))
        return err;
    // Compared at full width, before the value is cut to a byte. With label 2 and value 2 nothing
    // is stored, redrawn or posted, yet FinishChange still tells the options window.
    const bool changed = SInt32(label) != value;
    if (changed) {
        err = SetSlotLabel(dock, position, layer, UInt8(value), stationery);
        if (!REPORT(err) && !noRedraw)
            REPORT(err = RedrawSlot(dock, position, layer));
        if (err)
            return err;
    }
    err = FinishChange(dock, code, windows, false, changed);
    if (!err && changed && !noUndo)
        err = PostUndo(dock, layer, position, code, NumberValue(label), NumberValue(value));
    return err;
}

OSStatus SetSlotIconProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             Handle family, Boolean noUndo) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    OSStatus err = RecordSlotIconProperty(dock, position, layer, code, family);
    if (REPORT(err))
        return err;
    if (code != FourCC("Icon"))
        return errAENoSuchObject;
    const SlotWindows windows = WindowsOf(slot);
    // Read before the new icon is set, since undo has to know what the slot had beforehand.
    const bool hadOwnIcon = slot->customIcon;
    Handle old = nullptr;
    err = CopySlotIconFamily(dock, position, layer, &old);
    if (err)
        return err;
    // This comparison has to precede the SetHandleSize below. Once the old family is cut to zero
    // bytes, it could no longer be compared with the new one, and setting the same default icon
    // would look like a change.
    const bool changed = !EqualHandles(old, family);
    // Undo gives an item that had no icon of its own its default one back,
    // never a copy of it marked as its own.
    if (!hadOwnIcon && old)
        SetHandleSize(old, 0);
    if (changed) {
        // A slot in a layer that is not showing needs no drawing now, so the redraw is limited to
        // the current layer.
        err = SetSlotIconFromFamily(dock, position, layer, true, family);
        if (!REPORT(err) && layer == (*dock)->currentLayer)
            REPORT(err = RedrawSlot(dock, position, layer));
    }
    if (!err)
        err = FinishChange(dock, code, windows, false, changed);
    if (!err && changed && !noUndo)
        err = PostUndo(dock, layer, position, code, HandleValue(old), HandleValue(family));
    // Once the old family has been copied there is no early return: every outcome runs down to
    // here so that the handle is disposed of. The undo action is given CFData made from it, not
    // the handle.
    DisposeHandle(old);
    return err;
}

OSStatus SetSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               const HotKeyChord* specRec, Boolean noUndo, Boolean noRegistering) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    OSStatus err = RecordSlotHotKeyProperty(dock, position, layer, code, specRec);
    if (REPORT(err))
        return err;
    const int which = HotKeyIndex(kHotKeyCodes, code);
    if (which < 0)
        return errAENoSuchObject;
    // Null is refused only after the recording call and the code check, so an unknown code takes
    // precedence over a missing chord.
    if (!specRec)
        return paramErr;
    const SlotWindows windows = WindowsOf(slot);
    HotKeyChord current;
    // A copy is needed because the record is overwritten below, while undo still wants the old
    // chord.
    std::memcpy(&current, slot->hotKeys[which].key, sizeof current);
    const bool changed = !EqualHotKeyChords(*specRec, current);
    if (changed) {
        // The record must hold the new chord before RegisterHotKeys runs, as that call receives no
        // arguments to tell it what changed. With noRegistering the caller takes on registration
        // itself.
        std::memcpy(slot->hotKeys[which].key, specRec, sizeof current);
        if (!noRegistering && REPORT(err = RegisterHotKeys()))
            return err;
        // AfterHotKeyChange has already reported its own failure, so the result is tested without
        // REPORT.
        if ((err = AfterHotKeyChange(dock, position, layer)))
            return err;
    }
    err = FinishChange(dock, code, windows, false, changed);
    if (!err && changed && !noUndo)
        err = PostUndo(dock, layer, position, code, BytesValue(&current, sizeof current),
                       BytesValue(specRec, sizeof *specRec));
    return err;
}

namespace {

OSStatus SelectStep(DockHandle dock, SlotPosition position, SInt16 layer) {
    OSStatus err = noErr;
    // The order matters: the dock is opened, then the slot's layer is brought up, then the slot is
    // selected in it. Steps that are not needed are skipped, and a failure stops those that
    // follow.
    if ((*dock)->minimised && REPORT(err = MaximiseDock(dock, false, false)))
        return err;
    if (layer != (*dock)->currentLayer && REPORT(err = SwitchToLayer(dock, layer, true, false)))
        return err;
    REPORT(err = SelectSlot(dock, position, layer, false, false, false));
    return err;
}

} // namespace

OSStatus SetSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                Boolean value, Boolean noUndo) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    OSStatus err = RecordSlotBooleanProperty(dock, position, layer, code, value);
    if (REPORT(err))
        return err;
    const SlotWindows windows = WindowsOf(slot);
    // The codes fall into three groups: hot-key flags, which also need registration and redrawing;
    // two plain flags of a filled slot; and the selection, which is an action rather than a stored
    // value.
    const int which = HotKeyIndex(kHotKeyUseCodes, code);
    UInt8 old = 0;
    bool changed = false;
    if (which >= 0) {
        old = slot->hotKeys[which].enabled;
        changed = old != value;
        if (changed) {
            slot->hotKeys[which].enabled = value;
            // The left side runs first, so the slot is redrawn only after registration has
            // succeeded. Any failure returns before the dock is marked dirty or undo is posted.
            if (REPORT(err = RegisterHotKeys()) || (err = AfterHotKeyChange(dock, position, layer)))
                return err;
        }
    } else if (code == FourCC("pTQL") || code == FourCC("pROC")) {
        if (IsEmpty(slot))
            return paramErr;
        // These two count as changed even when the new value equals the old one, so the dock is
        // marked dirty each time.
        UInt8* field = code == FourCC("pTQL") ? &slot->previewTried : &slot->clippingReadOnly;
        old = *field;
        *field = value;
        changed = true;
    } else if (code == FourCC("pSEL")) {
        if (IsEmpty(slot))
            return paramErr;
        if ((err = SelectStep(dock, position, layer)))
            return err;
        // Selecting is not a change to the dock's data: the windows hear of it, but the dock is
        // not marked dirty and no undo action is posted.
        return FinishChange(dock, code, windows, true, false);
    } else {
        return errAENoSuchObject;
    }
    err = FinishChange(dock, code, windows, true, changed);
    if (!err && changed && !noUndo)
        err = PostUndo(dock, layer, position, code, NumberValue(old), NumberValue(value));
    return err;
}

namespace {

// As in StoreAppearance, the default branch stands for 'pTXM', and the code must have passed
// AppearanceValue before.
bool LayerOverridesShare(DockHandle dock, SInt16 layer, OSType code) {
    switch (code) {
    case FourCC("pCLR"):
        return LayerOverridesShareColour(dock, layer);
    case FourCC("pSTY"):
        return LayerOverridesShareStyle(dock, layer);
    case FourCC("pTXT"):
        return LayerOverridesShareTexture(dock, layer);
    default:
        return LayerOverridesShareTextureMode(dock, layer);
    }
}

// Colour, style, texture and mode: the slot's own value, or the layer's when
// every item and the name bar now carry the same one.
OSStatus SetAppearanceStep(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                           OSType enumerator, Boolean noUndo, Boolean noRedraw,
                           const SlotWindows& windows) {
    UInt8 value = 0;
    // The result can be ignored, since SetSlotEnumProperty calls this step only after the same
    // function has accepted the code.
    AppearanceValue(code, enumerator, &value);
    OSType oldEnum = 0;
    OSStatus err = EffectiveEnum(dock, position, layer, code, &oldEnum);
    if (REPORT(err))
        return err;
    // The old enumerator is converted back so that stored values are compared. Two enumerators
    // that map to the same value count as no change.
    UInt8 oldValue = 0;
    AppearanceValue(code, oldEnum, &oldValue);
    if (oldValue == value)
        return FinishChange(dock, code, windows, false, false);
    // The value has to be stored before the layer is examined, or LayerOverridesShare would still
    // see this slot's old one.
    if (REPORT(err = StoreAppearance(dock, position, layer, code, value)))
        return err;
    if (LayerOverridesShare(dock, layer, code)) {
        // If nine of ten items and the name bar already carry a colour and the tenth now receives
        // it, the colour becomes the layer's. The layer setter is given noUndo and deals with undo
        // itself, so no slot action is posted, and FinishChange merely tells the options window.
        REPORT(err = SetLayerEnumProperty(dock, layer, code, enumerator, noUndo, false, false));
        if (!err)
            err = FinishChange(dock, code, windows, false, false);
        return err;
    }
    if (!noRedraw && REPORT(err = RedrawSlot(dock, position, layer)))
        return err;
    err = FinishChange(dock, code, windows, false, true);
    if (!err && !noUndo)
        err = PostUndo(dock, layer, position, code, NumberValue(SInt32(oldEnum)),
                       NumberValue(SInt32(enumerator)));
    return err;
}

} // namespace

OSStatus SetSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             OSType enumerator, Boolean noUndo, Boolean noRedraw) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    OSStatus err = RecordSlotEnumProperty(dock, position, layer, code, enumerator);
    if (REPORT(err))
        return err;
    const SlotWindows windows = WindowsOf(slot);
    // Only the yes or no is of interest here; SetAppearanceStep converts the enumerator again for
    // itself.
    UInt8 unused = 0;
    if (AppearanceValue(code, enumerator, &unused))
        return SetAppearanceStep(dock, position, layer, code, enumerator, noUndo, noRedraw,
                                 windows);
    OSType old = 0;
    bool changed = false;
    switch (code) {
    case FourCC("pOPM"):
    case FourCC("pFMS"):
        // The old value is taken before the setter runs, because undo needs it. An unchanged value
        // skips the setter and leaves err as noErr from the recording call.
        old = code == FourCC("pOPM") ? slot->openMode : slot->folderMenuSorting;
        changed = old != enumerator;
        if (changed)
            err = code == FourCC("pOPM")
                      ? SetSlotOpenMode(dock, position, layer, enumerator)
                      : SetSlotFolderMenuSorting(dock, position, layer, enumerator);
        break;
    case FourCC("pCDE"):
        old = EndiannessToEnum(slot->clippingEndianness);
        // The change is judged on the stored form, while old keeps the enumerator, which is the
        // form undo works with.
        changed = slot->clippingEndianness != EnumToEndianness(enumerator);
        if (changed)
            err = SetSlotClippingEndianness(dock, position, layer, EnumToEndianness(enumerator));
        break;
    default:
        return errAENoSuchObject;
    }
    if (REPORT(err))
        return err;
    err = FinishChange(dock, code, windows, false, changed);
    if (!err && changed && !noUndo)
        err = PostUndo(dock, layer, position, code, NumberValue(SInt32(old)),
                       NumberValue(SInt32(enumerator)));
    return err;
}

namespace {

// A slot that is not a clipping item becomes one made from the flavours.
OSStatus MakeClippingItem(DockHandle dock, SlotPosition position, SInt16 layer,
                          CFArrayRef flavors) {
    // The slot is emptied before the new description is built, so a failure after this point
    // leaves it without its former item.
    OSStatus err = EmptySlotForNewItem(dock, position, layer);
    if (REPORT(err))
        return err;
    const CFRef<CFDictionaryRef> description(
        CopyItemDescriptionFromFlavors(flavors, true, false, false));
    if (!description) {
        REPORT(err = memFullErr);
        return err;
    }
    // The description was built just now by the running program, hence the current data version
    // instead of one read from a saved dock.
    err = SetSlotFromDictionary(dock, position, layer, description, false, false,
                                kCurrentSlotDataVersion);
    if (!REPORT(err))
        REPORT(err = RedrawSlot(dock, position, layer));
    return err;
}

} // namespace

OSStatus SetSlotClippingProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                 CFArrayRef flavors, Boolean noUndo) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return errAENoSuchObject;
    OSStatus err = RecordSlotClippingProperty(dock, position, layer, code, flavors);
    if (REPORT(err))
        return err;
    if (code != FourCC("pCLP"))
        return errAENoSuchObject;
    const SlotWindows windows = WindowsOf(slot);
    // A null array leaves the clipping as it is but still counts as a change: both windows are
    // told and the dock is marked dirty, without an undo action.
    if (!flavors)
        return FinishChange(dock, code, windows, true, true);
    if (!IsCFType(flavors, CFArrayGetTypeID()))
        return paramErr;
    // Turning another kind of slot, or an empty one, into a clipping item posts no undo action;
    // only replacing the contents of an existing clipping does.
    if (!slot->clippingItem || IsEmpty(slot)) {
        if ((err = MakeClippingItem(dock, position, layer, flavors)))
            return err;
        return FinishChange(dock, code, windows, true, true);
    }
    // Holding a reference keeps the old array alive for undo, even if SetSlotClipping releases the
    // slot's own.
    const CFRef<CFTypeRef> old(Retained(slot->clipping));
    err = SetSlotClipping(dock, position, layer, flavors);
    if (!REPORT(err))
        REPORT(err = RedrawSlot(dock, position, layer));
    if (!err)
        err = FinishChange(dock, code, windows, true, true);
    // Both arrays are retained once more because PostUndo releases what it is given, while old
    // still belongs to its holder and flavors to the caller.
    if (!err && !noUndo)
        err = PostUndo(dock, layer, position, code, Retained(old), Retained(flavors));
    return err;
}
