/*
 * Reads and writes the settings in a dock's header record by four-character code. Constant tables
 * pair a code with a field's byte offset and, for some kinds, with its width or its conversion
 * functions; the getter and the store of one kind search the same table, so a row added there
 * serves both. Strings, hot keys and a few special codes are matched by direct comparison instead.
 * The undoable setters build on these functions: they fetch the old value, store the new one, then
 * have line heights recomputed and open windows told. A dock is a handle whose block can move, so
 * pointers into its record are for immediate use.
 */
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"

#include "dockwindow/DockWindow.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingWindow.h"
#include "model/PXLayers.h"
#include "platform/fonts/Fonts.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menus.h"
#include "scripting/PXPropertyEnumerations.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXDockFont.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstddef>
#include <cstring>

// A macro rather than a function, so that __LINE__ names the place of use. Its result can be
// tested like the error itself, as CalcDockFontLineHeights does.
#define REPORT(err) ReportError((err), "PXDockInfo", __LINE__)
#define FIELD(name) offsetof(DockRecord, name)

namespace {

// Dereferences the handle on each call, so the pointer holds only until the block moves. Nothing
// checks T against the field: the table row must give an offset whose field really has that type.
// The callers that copy with memcpy ask for char and get a plain byte address.
template <typename T> T* FieldAt(DockHandle dock, size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(*dock) + offset);
}

// A row's field must be one byte wide, because the getter and the store access it as a Boolean
// whatever its declared type.
struct BoolRow {
    OSType code;
    size_t offset;
};

// 'pPRC' and 'pUWP' share one byte.
const BoolRow kBoolRows[] = {
    {FourCC("pATC"), FIELD(allowClicksOnTransparentAreas)},
    {FourCC("pDSL"), FIELD(switchDrawerLayerOnMaximise)},
    {FourCC("pOME"), FIELD(onlyMaximiseDrawerAtScreenEdge)},
    {FourCC("pCSE"), FIELD(clickAtScreenEdgeToMinimiseDrawer)},
    {FourCC("pMDO"), FIELD(moveDrawerCompletelyOffscreen)},
    {FourCC("pAFE"), FIELD(maximiseOnFullEdgeOfOffscreenDrawer)},
    {FourCC("pMEO"), FIELD(maximiseDrawerEvenWhenObscured)},
    {FourCC("pDRI"), FIELD(drawIconInMinimisedDock)},
    {FourCC("pFDW"), FIELD(floatDockWindow)},
    {FourCC("pFSC"), FIELD(fullSlotClicking)},
    {FourCC("pSWT"), FIELD(titlebar)},
    {FourCC("pDRW"), FIELD(isDrawer)},
    {FourCC("pHID"), FIELD(hidden)},
    {FourCC("pLCK"), FIELD(locked)},
    {FourCC("pMIN"), FIELD(minimised)},
    {FourCC("pMOM"), FIELD(maximiseOnMouse)},
    {FourCC("pMDR"), FIELD(minimisedDockRotated)},
    {FourCC("pFIN"), FIELD(fullPath)},
    {FourCC("pSHN"), FIELD(showName)},
    {FourCC("pSNB"), FIELD(currentItemName)},
    {FourCC("pSNT"), FIELD(titlebarName)},
    {FourCC("pSAB"), FIELD(slotsAreButtons)},
    {FourCC("pUDP"), FIELD(useDrawerWindowPositioningMode)},
    {FourCC("pUHK"), FIELD(useHotKeys)},
    {FourCC("pMUW"), FIELD(useMinimisedWindowPositioningMode)},
    {FourCC("pUTR"), FIELD(useTranslucency)},
    {FourCC("pPRC"), FIELD(windowPositioning)},
    {FourCC("pUWP"), FIELD(windowPositioning)},
    {FourCC("pMIF"), FIELD(maximiseInForeground)},
    {FourCC("pMIB"), FIELD(minimiseInBackground)},
    {FourCC("pSCO"), FIELD(singleClick)},
    {FourCC("pSVN"), FIELD(showVersionInItemNames)},
    {FourCC("pHKN"), FIELD(showHotKeysInItemNames)},
    {FourCC("pSCN"), FIELD(showCountInItemNames)},
    {FourCC("pSVI"), FIELD(showVersionOnItemIcons)},
    {FourCC("pSHI"), FIELD(showHotKeysOnItemIcons)},
    {FourCC("pSIP"), FIELD(showIconPreview)},
    {FourCC("pLPS"), FIELD(lockPosition)},
    {FourCC("pSAS"), FIELD(showInAllSpaces)},
    {FourCC("pIRF"), FIELD(drawIconsWithReflections)},
    {FourCC("pIEX"), FIELD(ignoreExpose)},
    {FourCC("pCDF"), FIELD(useCustomDockFont)},
    {FourCC("pUAF"), FIELD(useAppearanceFont)},
    {FourCC("pUFS"), FIELD(useFontSmoothing)},
    {FourCC("pCTF"), FIELD(useCustomTabFont)},
    {FourCC("pCTI"), FIELD(useCustomTabIconSize)},
    {FourCC("pTAF"), FIELD(useTabAppearanceFont)},
    {FourCC("pTSM"), FIELD(useTabFontSmoothing)},
    {FourCC("pCDT"), FIELD(useCustomTheme)},
    {FourCC("pSLT"), FIELD(layerTabs)},
    {FourCC("pNSH"), FIELD(noShadow)},
};

// Width and signedness together decide what a stored pattern reads as: the byte 0xFF under kU8
// gives 255, while 0xFFFF gives -1 under kI16 and 65535 under kU16.
enum class Width { kU8, kI16, kU16 };

// The width must match the field's declared size, since a store through too wide a row would
// overwrite the neighbouring field.
struct LongRow {
    OSType code;
    size_t offset;
    Width width;
};

// 'ID  ' and 'pidx' have no row, so the getter answers them before its lookup and the store
// refuses them. The rows for columns and rows serve reading; the store accepts them only with
// their present value.
const LongRow kLongRows[] = {
    {FourCC("pSIZ"), FIELD(dockFontSize), Width::kI16},
    {FourCC("pTSt"), FIELD(dockFontStyle), Width::kU8},
    {FourCC("pTSZ"), FIELD(tabFontSize), Width::kI16},
    {FourCC("pTIS"), FIELD(tabIconSize), Width::kI16},
    {FourCC("pFTS"), FIELD(tabFontStyle), Width::kU8},
    {FourCC("pDRF"), FIELD(drawerOffset), Width::kI16},
    {FourCC("pDPS"), FIELD(drawerPosition), Width::kI16},
    {FourCC("pDSE"), FIELD(drawerScreenEdge), Width::kI16},
    {FourCC("pMNH"), FIELD(minimisedHeight), Width::kI16},
    {FourCC("pMNW"), FIELD(minimisedWidth), Width::kI16},
    {FourCC("pHSL"), FIELD(columns), Width::kI16},
    {FourCC("pVSL"), FIELD(rows), Width::kI16},
    {FourCC("pLYR"), FIELD(currentLayer), Width::kI16},
    {FourCC("pTRN"), FIELD(backgroundTranslucency), Width::kU8},
    {FourCC("pPAN"), FIELD(pane), Width::kU8},
    {FourCC("pDRS"), FIELD(drawerSpeed), Width::kU8},
    {FourCC("pIBR"), FIELD(iconBorder), Width::kU8},
    {FourCC("pISZ"), FIELD(iconSize), Width::kU16},
    {FourCC("pTXS"), FIELD(textSize), Width::kU8},
    {FourCC("pWTR"), FIELD(windowTranslucency), Width::kU8},
    {FourCC("pMWT"), FIELD(minimisedWindowTranslucency), Width::kU8},
    {FourCC("pTrS"), FIELD(transitionSpeed), Width::kU8},
};

// Carries no type of its own: the table a row stands in decides whether the field is copied as a
// double or as a Point.
struct OffsetRow {
    OSType code;
    size_t offset;
};

const OffsetRow kDoubleRows[] = {
    {FourCC("pAFS"), FIELD(appearanceFontScaling)},
    {FourCC("pTFS"), FIELD(tabAppearanceFontScaling)},
    {FourCC("pTPS"), FIELD(tabFloatAlignment)},
};

// SetDockPointProperty accepts only 'pMPS' and 'pPOS' from here. The two offsets are reset through
// the raw store when a position changes, so they need rows as well.
const OffsetRow kPointRows[] = {
    {FourCC("pMOF"), FIELD(minimisedOffset)}, {FourCC("pMPS"), FIELD(minimisedPosition)},
    {FourCC("pOFF"), FIELD(offset)},          {FourCC("pOPP"), FIELD(optionsWindowPosition)},
    {FourCC("pPOS"), FIELD(position)},
};

// The two directions of one mapping, between the byte in the record and the scripting enumerator.
// Both return a status, which the getter and the store pass on.
typedef OSStatus (*ToEnumFn)(UInt8, OSType*);
typedef OSStatus (*FromEnumFn)(OSType, UInt8*);

// The two functions of a row must be inverses for valid enumerators. SetDockEnumProperty reads a
// value back after storing it and, for its strict codes, restores the old one when the result
// differs from what was asked.
struct EnumRow {
    OSType code;
    size_t offset;
    ToEnumFn toEnum;
    FromEnumFn fromEnum;
};

// Each family has its own encoding; see the scripting maps.
const EnumRow kEnumRows[] = {
    {FourCC("pSFP"), FIELD(showForApplication), ShowForApplicationToEnum, EnumToShowForApplication},
    {FourCC("pAPF"), FIELD(appearanceFont), AppearanceFontToEnum, EnumToAppearanceFont},
    {FourCC("pATF"), FIELD(tabAppearanceFont), AppearanceFontToEnum, EnumToAppearanceFont},
    {FourCC("pDRM"), FIELD(drawerMode), DrawerModeToEnum, EnumToDrawerMode},
    {FourCC("pDPM"), FIELD(drawerWindowPositioningMode), DrawerPositioningModeToEnum,
     EnumToDrawerPositioningMode},
    {FourCC("pDFM"), FIELD(dockFloatingMode), DockFloatingModeToEnum, EnumToDockFloatingMode},
    {FourCC("pMOT"), FIELD(minimisedOffsetType), OffsetTypeToEnum, EnumToOffsetType},
    {FourCC("pMWP"), FIELD(minimisedWindowPositioningMode), WindowPositioningModeToEnum,
     EnumToWindowPositioningMode},
    {FourCC("pOFT"), FIELD(offsetType), OffsetTypeToEnum, EnumToOffsetType},
    {FourCC("pWPM"), FIELD(windowPositioningMode), WindowPositioningModeToEnum,
     EnumToWindowPositioningMode},
    {FourCC("pDOF"), FIELD(drawerOffsetType), DrawerOffsetTypeToEnum, EnumToDrawerOffsetType},
    {FourCC("pLTP"), FIELD(layerTabPosition), LayerTabPositionToEnum, EnumToLayerTabPosition},
    {FourCC("pLBD"), FIELD(showLayersModeBeforeDrawer), LayerTabPositionToEnum,
     EnumToLayerTabPosition},
    {FourCC("pNBP"), FIELD(currentItemNamePosition), ItemNamePositionToEnum,
     EnumToItemNamePosition},
    {FourCC("pSNM"), FIELD(showNameMode), ShowNameModeToEnum, EnumToShowNameMode},
    {FourCC("pDTF"), FIELD(tabAlignment), TabAlignmentToEnum, EnumToTabAlignment},
    {FourCC("pWEB"), FIELD(windowExposeBehaviour), WindowExposeBehaviourToEnum,
     EnumToWindowExposeBehaviour},
    {FourCC("pDEB"), FIELD(desktopExposeBehaviour), DesktopExposeBehaviourToEnum,
     EnumToDesktopExposeBehaviour},
    {FourCC("pOAC"), FIELD(itemOpenAction), ItemOpenActionToEnum, EnumToItemOpenAction},
    {FourCC("pLTR"), FIELD(layerTransition), LayerTransitionToEnum, EnumToLayerTransition},
    {FourCC("pTRD"), FIELD(transitionDirection), TransitionDirectionToEnum,
     EnumToTransitionDirection},
    {FourCC("pTRQ"), FIELD(transitionQuality), TransitionQualityToEnum, EnumToTransitionQuality},
};

// These two codes are handled apart from kEnumRows: the dock kind is kept as a full four-character
// code rather than a mapped byte, and the title bar position needs only a zero or nonzero test.
constexpr OSType kDockKindCode = FourCC("kDKD");
constexpr OSType kTitlebarPositionCode = FourCC("pWTP");
constexpr OSType kLeftCode = FourCC("Left");
constexpr OSType kTopCode = FourCC("Top ");

// Searches in table order, so if a code stood twice the first row would win. The result points
// into a constant table and stays valid, unlike pointers into a dock; null means the code is not
// of this kind.
template <typename Row, size_t N> const Row* FindRow(const Row (&rows)[N], OSType code) {
    for (const Row& row : rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Gives the address of the field inside the record, so that the store can replace the reference in
// place. The dock is dereferenced without a check: callers must test DockIsUsable first, as their
// short-circuit conditions do.
CFStringRef* StringField(DockHandle dock, OSType code) {
    switch (code) {
    case FourCC("pnam"):
        return &(*dock)->name;
    case FourCC("pFNT"):
        return &(*dock)->dockFont;
    case FourCC("pTFN"):
        return &(*dock)->tabFont;
    case FourCC("pTID"):
        return &(*dock)->themeID;
    default:
        return nullptr;
    }
}

// The font number of a name: GetFNum of the name as a length-prefixed string
// in the application's text encoding; 0 when it cannot be converted.
SInt16 FontNumberOfName(CFStringRef name) {
    // Room for a length byte and 255 characters. The conversion fails if the encoded name is
    // longer or has characters the encoding lacks, and the result is then 0.
    Str255 pascal = {0};
    if (!name || !CFStringGetPascalString(name, pascal, sizeof pascal, GetAppTextEncoding()))
        return 0;
    SInt16 number = 0;
    GetFNum(pascal, &number);
    return number;
}

// The line height of one font (which 0 labels, 1 tabs), or an error left for
// the caller to report.
OSStatus FontLineHeight(DockHandle dock, SInt16 which, SInt16* height) {
    FontInfo info{};
    // A dock font is either a font number with size and style, or an appearance font with a
    // scaling factor. Each has its own measuring route, and only the settings of the route in use
    // are fetched.
    if (!DockUsesAppearanceFont(dock, which)) {
        SInt16 font = 0, size = 0;
        UInt8 style = 0;
        OSStatus err = GetDockFontSettings(dock, &font, &size, &style, which);
        if (!err)
            err = FetchFontInfo(font, size, style, &info);
        // Leading is left out of the height: an ascent of 12 and a descent of 3 give 15. On an
        // error the caller's height stays untouched.
        if (!err)
            *height = SInt16(info.ascent + info.descent);
        return err;
    }
    UInt8 appearanceFont = 0;
    double scaling = 1.0;
    OSStatus err = GetDockAppearanceFont(dock, &appearanceFont, &scaling, which);
    if (err)
        return err;
    return AppearanceFontLineHeight(appearanceFont, scaling, height);
}

} // namespace

// ---- Getters ----

OSStatus GetDockBooleanProperty(DockHandle dock, OSType code, Boolean* flag) {
    // The lookup may run before the dock is checked, because it reads only the constant table.
    const BoolRow* row = FindRow(kBoolRows, code);
    if (!DockIsUsable(dock) || !flag || !row)
        return paramErr;
    *flag = *FieldAt<Boolean>(dock, row->offset);
    return noErr;
}

// SetDockLongProperty relies on the failure for an unknown code to refuse that code, besides using
// the result as the old value for undo.
OSStatus GetDockLongProperty(DockHandle dock, OSType code, SInt32* value) {
    if (!DockIsUsable(dock) || !value)
        return paramErr;
    if (code == FourCC("ID  ")) {
        *value = SInt32((*dock)->serialNumber);
        return noErr;
    }
    // The index is asked for on each call rather than read from a field of the record.
    if (code == FourCC("pidx")) {
        *value = GetDockIndex(dock);
        return noErr;
    }
    const LongRow* row = FindRow(kLongRows, code);
    if (!row)
        return paramErr;
    switch (row->width) {
    case Width::kU8:
        *value = *FieldAt<UInt8>(dock, row->offset);
        break;
    case Width::kI16:
        *value = *FieldAt<SInt16>(dock, row->offset);
        break;
    case Width::kU16:
        *value = *FieldAt<UInt16>(dock, row->offset);
        break;
    }
    return noErr;
}

OSStatus GetDockDoubleProperty(DockHandle dock, OSType code, double* value) {
    const OffsetRow* row = FindRow(kDoubleRows, code);
    if (!DockIsUsable(dock) || !value || !row)
        return paramErr;
    // Copying bytes avoids any need for the field to be aligned for a double inside the record.
    std::memcpy(value, FieldAt<char>(dock, row->offset), sizeof(double));
    return noErr;
}

OSStatus GetDockEnumProperty(DockHandle dock, OSType code, OSType* enumerator) {
    if (!DockIsUsable(dock) || !enumerator)
        return paramErr;
    if (code == kDockKindCode) {
        *enumerator = (*dock)->kind;
        return noErr;
    }
    // Any nonzero byte reads as 'Left', although the store writes only 1 or 0.
    if (code == kTitlebarPositionCode) {
        *enumerator = (*dock)->titlebarPosition ? kLeftCode : kTopCode;
        return noErr;
    }
    const EnumRow* row = FindRow(kEnumRows, code);
    if (!row)
        return paramErr;
    return row->toEnum(*FieldAt<UInt8>(dock, row->offset), enumerator);
}

OSStatus CopyDockStringProperty(DockHandle dock, OSType code, CFStringRef* string) {
    // The order matters: StringField dereferences the dock, so it may run only after DockIsUsable
    // has passed.
    if (!DockIsUsable(dock) || !string || !StringField(dock, code))
        return paramErr;
    // The name goes through CopyDockName instead of being copied from its field, and only this
    // branch reports its error.
    if (code == FourCC("pnam")) {
        OSStatus err = CopyDockName(dock, string);
        REPORT(err);
        return err;
    }
    CFStringRef stored = *StringField(dock, code);
    // An unset field gives the same error as a wrong code. SetDockStringProperty ignores that
    // status and takes the string left null as "no earlier value", which is how a first theme
    // identifier gets stored.
    if (!stored)
        return paramErr;
    *string = CFStringCreateCopy(nullptr, stored);
    return *string ? noErr : memFullErr;
}

// A dock without a list is answered with paramErr, as a wrong code is, because CFArrayCreateCopy
// needs an array to copy. The copy keeps an undo action's old list apart from later changes to the
// record.
OSStatus CopyDockArrayProperty(DockHandle dock, OSType code, CFArrayRef* array) {
    if (!DockIsUsable(dock) || !array || code != FourCC("pVPL") || !(*dock)->visibilityList)
        return paramErr;
    *array = CFArrayCreateCopy(nullptr, (*dock)->visibilityList);
    return *array ? noErr : memFullErr;
}

// SetDockHotKeyProperty both reads the old key and writes the new one through this pointer, so it
// must not be kept across a call that could move the block.
UInt8* DockHotKeyField(DockRecord* record, OSType code) {
    switch (code) {
    case FourCC("pBHK"):
        return record->bringToFrontHotKey;
    case FourCC("pHHK"):
        return record->hideHotKey;
    case FourCC("pMHK"):
        return record->minimiseHotKey;
    default:
        return nullptr;
    }
}

OSStatus GetDockHotKeyProperty(DockHandle dock, OSType code, HotKeyChord* hotKey) {
    // The conditional keeps a null or vanished dock from being dereferenced; it then falls into
    // the same paramErr as an unknown code.
    const UInt8* field = DockIsUsable(dock) ? DockHotKeyField(*dock, code) : nullptr;
    if (!field || !hotKey)
        return paramErr;
    // The field is a plain byte array, so the key is copied as bytes instead of being read through
    // a HotKeyChord pointer. The array must hold at least sizeof(HotKeyChord) bytes.
    std::memcpy(hotKey, field, sizeof *hotKey);
    return noErr;
}

OSStatus GetDockPointProperty(DockHandle dock, OSType code, Point* point) {
    const OffsetRow* row = FindRow(kPointRows, code);
    if (!DockIsUsable(dock) || !point || !row)
        return paramErr;
    std::memcpy(point, FieldAt<char>(dock, row->offset), sizeof(Point));
    return noErr;
}

OSStatus GetDockIconProperty(DockHandle dock, OSType code, Handle family) {
    if (!DockIsUsable(dock) || !family || code != FourCC("Icon"))
        return paramErr;
    // The handle belongs to the caller throughout; the status of filling it is passed on
    // unreported.
    return CopyDockIconFamily(dock, family);
}

// ---- Raw stores ----

OSStatus StoreDockBooleanProperty(DockHandle dock, OSType code, Boolean flag) {
    // The byte is stored as given, so a flag of 2 stays 2. SetDockBooleanProperty therefore
    // reduces its value to 0 or 1 first, which keeps its comparison with the old value meaningful.
    const BoolRow* row = FindRow(kBoolRows, code);
    if (!DockIsUsable(dock) || !row)
        return paramErr;
    *FieldAt<Boolean>(dock, row->offset) = Boolean(flag & 0xFF);
    return noErr;
}

OSStatus StoreDockLongProperty(DockHandle dock, OSType code, SInt32 value) {
    // With 4 columns, storing 4 succeeds and changes nothing, while 5 is refused with paramErr. A
    // caller that wants another grid goes through SetDockLongProperty, which hands these two codes
    // to SetDockGridSize.
    const LongRow* row = FindRow(kLongRows, code);
    if (!DockIsUsable(dock) || !row)
        return paramErr;
    // The grid's columns and rows size the dock's block: only a grid resize
    // may change them, or the records would no longer fit the block.
    if ((code == FourCC("pHSL") || code == FourCC("pVSL")) &&
        SInt16(value) != *FieldAt<SInt16>(dock, row->offset))
        return paramErr;
    // Values outside the field's range wrap instead of failing: 300 in a one-byte field is kept as
    // 44, and 40000 in a signed 16-bit field reads back as -25536. Range checks are the caller's
    // task.
    switch (row->width) {
    case Width::kU8:
        *FieldAt<UInt8>(dock, row->offset) = UInt8(value);
        break;
    case Width::kI16:
        *FieldAt<SInt16>(dock, row->offset) = SInt16(value);
        break;
    case Width::kU16:
        *FieldAt<UInt16>(dock, row->offset) = UInt16(value);
        break;
    }
    return noErr;
}

OSStatus StoreDockEnumProperty(DockHandle dock, OSType code, OSType enumerator) {
    if (!DockIsUsable(dock))
        return paramErr;
    // The code is stored unconverted and unchecked. SetDockEnumProperty refuses this code, so the
    // kind changes only through this raw store.
    if (code == kDockKindCode) {
        (*dock)->kind = enumerator;
        return noErr;
    }
    // Anything but 'Left' stores 0. Given 'Botm', the field reads back as 'Top ';
    // SetDockEnumProperty sees the mismatch, puts the old value back and returns paramErr.
    if (code == kTitlebarPositionCode) {
        (*dock)->titlebarPosition = enumerator == kLeftCode ? 1 : 0;
        return noErr;
    }
    const EnumRow* row = FindRow(kEnumRows, code);
    if (!row)
        return paramErr;
    UInt8 value = 0;
    // The map fills a local first, so a map that fails leaves the record as it was.
    OSStatus err = row->fromEnum(enumerator, &value);
    if (!err)
        *FieldAt<UInt8>(dock, row->offset) = value;
    return err;
}

OSStatus StoreDockStringProperty(DockHandle dock, OSType code, CFStringRef string) {
    // The new string is retained before the old one is released at the end of the function, so
    // storing the very object the field already holds does not free it. A null string clears the
    // field.
    if (!DockIsUsable(dock) || !StringField(dock, code))
        return paramErr;
    // The record owns its field as a raw reference; the holder takes the old one.
    const CFRef<CFStringRef> old(
        std::exchange(*StringField(dock, code), string ? CFStringRef(CFRetain(string)) : nullptr));
    // The number must follow the name, because SetFontName compares numbers to decide whether the
    // font changed. Line heights are not measured here; a caller that changes a font in use must
    // see to that afterwards.
    if (code == FourCC("pFNT"))
        (*dock)->labelFontNumber = FontNumberOfName(string);
    else if (code == FourCC("pTFN"))
        (*dock)->tabFontNumber = FontNumberOfName(string);
    return noErr;
}

OSStatus StoreDockArrayProperty(DockHandle dock, OSType code, CFArrayRef array) {
    // The null test must come before CFGetTypeID, which needs a real object. The type test refuses
    // other Core Foundation objects, which the array copy could not handle.
    if (!DockIsUsable(dock) || code != FourCC("pVPL") || !array ||
        CFGetTypeID(array) != CFArrayGetTypeID())
        return paramErr;
    // A capacity of 0 sets no limit, so the stored list can grow later.
    CFMutableArrayRef copy = CFArrayCreateMutableCopy(nullptr, 0, array);
    if (!copy)
        return memFullErr;
    // The swap happens only once the copy exists, so running out of memory leaves the old list in
    // place. The holder releases the old list on return.
    const CFRef<CFMutableArrayRef> old(std::exchange((*dock)->visibilityList, copy));
    return noErr;
}

OSStatus StoreDockDoubleProperty(DockHandle dock, OSType code, double value) {
    const OffsetRow* row = FindRow(kDoubleRows, code);
    if (!DockIsUsable(dock) || !row)
        return paramErr;
    // Written as bytes for the same reason the getter reads bytes: the field's alignment then does
    // not matter.
    std::memcpy(FieldAt<char>(dock, row->offset), &value, sizeof(double));
    return noErr;
}

// Only the one field is written. Moving a dock also needs its offset cleared and its window moved,
// which MovePositionOf does around this call.
OSStatus StoreDockPointProperty(DockHandle dock, OSType code, Point point) {
    const OffsetRow* row = FindRow(kPointRows, code);
    if (!DockIsUsable(dock) || !row)
        return paramErr;
    std::memcpy(FieldAt<char>(dock, row->offset), &point, sizeof(Point));
    return noErr;
}

// ---- Line heights ----

OSStatus CalcDockFontLineHeights(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    // Labels come first, then tabs. If the tab font fails, the new label height has already been
    // stored and stays.
    for (SInt16 which = 0; which <= 1; which++) {
        SInt16 height = 0;
        OSStatus err = FontLineHeight(dock, which, &height);
        if (REPORT(err))
            return err;
        // The handle is dereferenced here, after the font calls, and only on success, so a failed
        // measurement never overwrites a height.
        if (which == 0)
            (*dock)->labelLineHeight = height;
        else
            (*dock)->tabLineHeight = height;
    }
    return noErr;
}

// ---- Windows of a dock ----

namespace {

// Calls back for every layer and slot record of the dock; records are looked
// up afresh each time, since a callback may move the block.
template <typename LayerFn, typename SlotFn>
void ForEachRecord(DockHandle dock, LayerFn onLayer, SlotFn onSlot) {
    // Layers count from 1 and slots from 0: two layers are visited as 1 and 2, three slots as 0, 1
    // and 2. Both counts are read through the handle again on each round.
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        LayerRecord* record = GetLayerRecord(dock, layer);
        if (record)
            onLayer(*record);
    }
    for (SInt16 index = 0; index < (*dock)->slotCount; index++) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (slot)
            onSlot(*slot);
    }
}

} // namespace

// An unusable dock counts as nothing to tell and not as an error, unlike in the getters and
// stores. FinishChange calls this for unchanged values too, so open windows can show the current
// value again after a setting was refused or repeated.
OSStatus NotifyDockWindows(DockHandle dock, OSType code) {
    if (!DockIsUsable(dock))
        return noErr;
    if ((*dock)->optionsWindow)
        DockOptionsWindowPropertyChanged((*dock)->optionsWindow, code);
    ForEachRecord(
        dock,
        [code](LayerRecord& layer) {
            if (layer.optionsWindow)
                LayerOptionsWindowPropertyChanged(layer.optionsWindow, code);
        },
        [code](SlotRecord& slot) {
            if (slot.itemOptionsWindow)
                ItemOptionsWindowPropertyChanged(slot.itemOptionsWindow, code);
            // A slot can have both windows at once, so the two tests are independent.
            if (slot.clippingWindow)
                ClippingWindowUpdateForProperty(slot.clippingWindow, code);
        });
    return noErr;
}

OSStatus NotifyLayerOptionsWindows(OSType code) {
    // Docks count from 1, as layers do. ThemeOfDockChanged uses this wider notice, so layer
    // options windows of docks other than the changed one hear of it too.
    for (SInt16 n = 1; n <= CountDocks(); n++) {
        DockHandle dock = GetIndDock(n);
        if (!DockIsUsable(dock))
            continue;
        for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
            LayerRecord* record = GetLayerRecord(dock, layer);
            if (record && record->optionsWindow)
                LayerOptionsWindowPropertyChanged(record->optionsWindow, code);
        }
    }
    return noErr;
}

OSStatus SetDockWindowsModified(DockHandle dock, Boolean modified) {
    if (!DockIsUsable(dock))
        return noErr;
    if ((*dock)->optionsWindow)
        DockOptionsWindowSetModified((*dock)->optionsWindow, modified);
    // Clipping windows are passed over here; only the three kinds of options window get the mark.
    ForEachRecord(
        dock,
        [modified](LayerRecord& layer) {
            if (layer.optionsWindow)
                LayerOptionsWindowSetModified(layer.optionsWindow, modified);
        },
        [modified](SlotRecord& slot) {
            if (slot.itemOptionsWindow)
                ItemOptionsWindowSetModified(slot.itemOptionsWindow, modified);
        });
    return noErr;
}

OSStatus RecordDockVisibilityList(DockHandle dock) {
    // Nothing is recorded while an Apple event is being handled, even with recording on. The list
    // is passed as it stands in the record, without a copy.
    if (!DockIsUsable(dock) || !IsScriptRecordingOn() || gHandlingAppleEvent)
        return noErr;
    OSStatus err = RecordDockArrayProperty(dock, FourCC("pVPL"), (*dock)->visibilityList);
    REPORT(err);
    return err;
}

Boolean GetDockFromWindow(WindowRef window, DockHandle* dock) {
    // A null window must be refused before the search, since GetDockWindowRef can itself give null
    // and would then match it.
    if (!window || !dock)
        return false;
    // Exactly the windows of the dock records qualify: the window is found
    // through the dock whose window object shows it.
    for (SInt16 n = 1; n <= CountDocks(); n++) {
        DockHandle candidate = GetIndDock(n);
        if (!DockIsUsable(candidate) || !(*candidate)->window)
            continue;
        if (GetDockWindowRef((*candidate)->window) != window)
            continue;
        *dock = candidate;
        // By now the caller's dock is already set, so a dock of another kind gives false with the
        // dock filled in, while a window no dock shows leaves it untouched. Callers must go by the
        // result, not by whether the dock changed.
        const OSType kind = (*candidate)->kind;
        return (kind == kOrdinaryDockType || kind == kProcessDockType || kind == kVolumeDockType ||
                kind == kWindowDockType) &&
               CheckDockHandle(candidate);
    }
    return false;
}

Boolean GetNormalDockFromWindow(WindowRef window, DockHandle* dock) {
    // The dock is read only after the first call has returned true, when it is certain to have
    // been set.
    return GetDockFromWindow(window, dock) && (**dock)->kind == kOrdinaryDockType;
}

OSStatus ShowDockOptionsWindow(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    ComeToFrontForAlert();
    // The record's pointer is what limits a dock to one options window: while it is set, a further
    // call only selects that window.
    if ((*dock)->optionsWindow) {
        SelectDockOptionsWindow((*dock)->optionsWindow);
        return noErr;
    }
    // The result goes into a local first and the handle is dereferenced after the call, so the
    // pointer lands in the record even if the block moved while the window opened.
    TDockOptionsWindow* window = OpenDockOptionsWindow(dock);
    (*dock)->optionsWindow = window;
    return noErr;
}
