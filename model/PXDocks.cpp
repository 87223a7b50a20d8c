/*
 * Builds, lists, queries and disposes docks, each a Handle block whose header is followed by its
 * slot records, with the layer records in a handle of their own. A new dock passes through
 * MakeDockRecord (defaults), FinishDockRecord (line heights and theme) and OpenNewDockWindow
 * (window, list entry, title, position); a failure in the later stages hands the half-made dock to
 * DisposeDock, which copes with missing parts. The list behind DockList sets the order and the
 * 1-based positions, and the walks that show, hide, search or test docks run over it. Some global
 * flags cache answers about the whole list or its settings and hold only until the matching Update
 * function runs again.
 */
#include "model/PXDocks.h"

#include "app/DockUndoer.h"
#include "app/PXMenuBar.h"
#include "app/PXOpenQueue.h"
#include "app/PXProgramIcons.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXHandles.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXAccessibilityObjects.h"
#include "items/PXDrag.h"
#include "model/PXApplicationLists.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXFileWatch.h"
#include "model/PXLayers.h"
#include "model/PXRecordIcons.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Used as a condition as well as a statement: it yields true when err is an error, so callers can
// report and leave in one step. __LINE__ tells the reports apart.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

// These three pointers are what IsSpecialDock compares with. DisposeDock clears the one that names
// the dock it frees.
DockHandle gProcessDock = nullptr;
DockHandle gVolumeDock = nullptr;
DockHandle gWindowDock = nullptr;
// Incremented before use, so the first dock gets 1. DockWithSerial turns a serial back into a
// dock.
UInt32 gDockSerialCounter = 0;
// Cached by UpdateNeedTrashState and UpdateNeedMouseTracking; a change to the settings or docks
// they look at shows here only after they run again.
Boolean gNeedTrashState = false;
Boolean gNeedMouseTracking = false;
Boolean gHoverRecheckRequested = false;
Boolean gAnyOffscreenDrawer = false;

namespace {

// A function-local static is built on first use, so the list exists however early another static
// object asks for it. The result is a reference: a loop whose body may add or remove docks must
// walk a copy.
std::vector<DockHandle>& DockList() {
    static std::vector<DockHandle> docks;
    return docks;
}

constexpr SInt16 kDefaultFontNameItem = 11;

// Gives the position of the name in the kMainStrings string list; kinds other than the three
// automatic ones share item 40.
SInt16 DefaultNameItem(OSType kind) {
    switch (kind) {
    case kProcessDockType:
        return 41;
    case kVolumeDockType:
        return 42;
    case kWindowDockType:
        return 43;
    default:
        return 40;
    }
}

// The version is compared as BCD: 0x1049 gives no theme, 0x1058 gives the Panther Lite one, 0x1060
// and later give Marble. The string is a constant the caller does not own, so it must be retained
// before it is stored in a field that gets released.
CFStringRef DefaultThemeID() {
    if (kPXSystemVersionBCD < 0x1050)
        return CFSTR(kPXThemeNone);
    if (kPXSystemVersionBCD < 0x1060)
        return CFSTR(kPXThemePantherLite);
    return CFSTR(kPXThemeMarble);
}

// Every property-coded field with a non-zero default.
void SetPropertyDefaults(DockRecord* d) {
    // Fields left out here rely on the block being zero-filled when it was allocated. A new
    // property whose default is not zero has to be added, or new docks start with 0.
    d->switchDrawerLayerOnMaximise = 1;
    d->titlebar = 1;
    d->maximiseOnMouse = 1;
    d->fullPath = 1;
    d->showName = 1;
    d->useMinimisedWindowPositioningMode = 1;
    d->windowPositioning = 1;
    d->showInAllSpaces = 1;
    d->ignoreExpose = 1;
    d->useAppearanceFont = 1;
    d->appearanceFont = 2;
    d->appearanceFontScaling = 1.0;
    d->dockFontSize = 9;
    d->useTabAppearanceFont = 1;
    d->tabAppearanceFont = 2;
    d->tabAppearanceFontScaling = 1.0;
    d->tabFontSize = 9;
    d->tabIconSize = 16;
    d->drawerMode = 1;
    d->minimisedOffsetType = 1;
    d->offsetType = 1;
    d->bringToFrontHotKey[5] = 1;
    d->hideHotKey[5] = 1;
    d->minimiseHotKey[5] = 1;
    d->minimisedOffset = Point{6, 6};
    // Point lists the vertical coordinate first: this is 38 down and 6 across.
    d->minimisedPosition = Point{38, 6};
    d->offset = Point{6, 6};
    d->position = Point{38, 6};
    d->minimisedHeight = 14;
    d->minimisedWidth = 102;
    d->backgroundTranslucency = 128;
    d->pane = 1;
    d->drawerSpeed = 128;
    d->iconSize = 48;
    d->layerTabPosition = 4;
    d->currentItemNamePosition = 1;
    d->showNameMode = 2;
    d->tabAlignment = 2;
    d->textSize = 80;
    d->transitionSpeed = 192;
    d->transitionQuality = 1;
    d->tabFloatAlignment = 0.5;
}

} // namespace

// ---- Creation and disposal ----

Boolean CheckDockHandle(DockHandle dock) {
    // A usable dock must also agree with itself: the block size has to be the one slotCount calls
    // for, and columns times rows times layers has to equal slotCount. A 4 by 2 grid with 3 layers
    // needs slotCount 24 and a block sized for 24 slots.
    bool ok = DockIsUsable(dock);
    if (ok) {
        const DockRecord* d = *dock;
        // Kept as a long and not cut to 16 bits, so that a product too large for slotCount shows
        // up as a mismatch: 256 * 256 * 1 stays 65536 instead of becoming 0.
        const long product = long(d->columns) * d->rows * d->layerCount;
        ok = GetHandleSize(reinterpret_cast<Handle>(dock)) == DockHandleSize(d->slotCount) &&
             product == d->slotCount && d->slotCount >= 0;
    }
    if (!ok && gDebugMode) {
        // DebugStr takes a Pascal string, with the length in its first byte, hence the conversion.
        Str255 text;
        CStringToPString("A Pelorix DockHandle just failed a consistency check!", text);
        DebugStr(text);
    }
    return ok;
}

// Expects a zero-filled block already sized for the grid, and counts whose product fits in 16
// bits; it checks neither. On an error the record keeps the references taken so far, so the caller
// must dispose of the dock, as MakeDockRecord does.
OSStatus InitDockRecord(DockHandle dock, OSType kind, SInt16 columns, SInt16 rows, SInt16 layers) {
    if (!DockIsUsable(dock))
        return paramErr;
    DockRecord* d = *dock;
    d->kind = kind;
    d->serialNumber = ++gDockSerialCounter;
    d->window = nullptr;
    d->optionsWindow = nullptr;
    d->name = CopyIndStringAsCFString(kMainStrings, DefaultNameItem(kind));
    AcquireDefaultFolderIcon(&d->icon);
    d->currentLayer = 1;
    d->layerCount = layers;
    d->columns = columns;
    d->rows = rows;
    d->slotCount = SInt16(long(columns) * rows * layers);
    // Only a grid wider than tall gets 1: 5 columns by 1 row gives 1, while a square 3 by 3 gives
    // 0.
    d->titlebarPosition = rows < columns ? 1 : 0;
    SetPropertyDefaults(d);
    d->visibilityList = CreateOwnApplicationList();
    // Both fonts start from the same string item, but each field gets its own reference because
    // they are replaced and released separately.
    d->dockFont = CopyIndStringAsCFString(kMainStrings, kDefaultFontNameItem);
    d->tabFont = CopyIndStringAsCFString(kMainStrings, kDefaultFontNameItem);
    // Retained because disposal releases themeID like the other owned fields, and DefaultThemeID
    // hands out a constant without a reference for the caller.
    d->themeID = CFStringRef(CFRetain(DefaultThemeID()));
    Handle layerRecords = nullptr;
    OSStatus err = NewLayerRecords(dock, &layerRecords);
    if (REPORT(err))
        return err;
    (*dock)->layerRecords = layerRecords;
    // slotCount covers the slots of all layers, not just the current one. The record is reached
    // through the handle again rather than through d, which may be stale if the block moved during
    // the allocation above.
    for (SInt16 i = 0; i < (*dock)->slotCount; i++)
        ClearSlot(dock, i, true);
    return noErr;
}

namespace {

// A zero-filled block for the grid, initialised with every default; a
// record that fails part-way is disposed again.
OSStatus MakeDockRecord(DockHandle* out, SInt16 columns, SInt16 rows, SInt16 layers) {
    Handle block = SafeNewHandle(DockHandleSize(long(columns) * rows * layers));
    if (!block) {
        // A null block must never be returned together with noErr, so memFullErr stands in when
        // MemError reports nothing.
        OSStatus err = MemError() ? MemError() : memFullErr;
        REPORT(err);
        return err;
    }
    DockHandle dock = reinterpret_cast<DockHandle>(block);
    OSStatus err = InitDockRecord(dock, kOrdinaryDockType, columns, rows, layers);
    if (err) {
        // The dock has no window and is not in the list yet; DisposeDock skips the first and
        // tolerates the second. The out parameter is left untouched on this path.
        DisposeDock(dock);
        return err;
    }
    *out = dock;
    return noErr;
}

// Runs once the record's settings are final: straight after the defaults for an empty dock, after
// the dictionary has been read for a stored one. The theme is not loaded if the line heights fail.
OSStatus FinishDockRecord(DockHandle dock) {
    OSStatus err = CalcDockFontLineHeights(dock);
    if (!REPORT(err))
        err = LoadDockTheme(dock);
    REPORT(err);
    return err;
}

// How a new dock's window steps clear of the windows of the docks already
// open: always down and right, or away from the screen side it is anchored
// to (along the screen edge for a drawer), or not at all.
enum class Cascade { kNone, kDiagonal, kFromAnchor };

constexpr SInt16 kCascadeStep = 8;

// Horizontal comes first here, the reverse of Point, so the two must not be initialised from each
// other by position.
struct CascadeStep {
    SInt16 h, v;
};

// Away from the corner or edge middle the window is nearest to.
CascadeStep StepAwayFromAnchor(DockHandle dock) {
    // A window nearest the bottom right steps by (-8, -8), one at the middle of the left edge by
    // (8, 0). The top left corner and a failed anchor lookup both end in the plain down-and-right
    // step. The h and v results are required by the call but not used.
    UInt8 anchor = 0;
    SInt16 h = 0, v = 0;
    const SInt16 s = kCascadeStep;
    if (ComputeWindowAnchor(dock, &anchor, &h, &v) != noErr)
        return {s, s};
    switch (anchor) {
    case kAnchorTopRight:
        return {SInt16(-s), s};
    case kAnchorBottomLeft:
        return {s, SInt16(-s)};
    case kAnchorBottomRight:
        return {SInt16(-s), SInt16(-s)};
    case kAnchorTopMiddle:
        return {0, s};
    case kAnchorBottomMiddle:
        return {0, SInt16(-s)};
    case kAnchorLeftMiddle:
        return {s, 0};
    case kAnchorRightMiddle:
        return {SInt16(-s), 0};
    default:
        return {s, s};
    }
}

// A drawer steps along its edge past the other drawers there: back from the
// end of the edge when it sits toward the end, forward otherwise.
Point CascadeDrawer(DockHandle dock, Point p, WindowRef own) {
    UInt8 anchor = 0;
    SInt16 offset = 0, edge = 0;
    const bool towardEnd =
        ComputeDrawerAnchor(dock, &anchor, &offset, &edge) == noErr && anchor == kDrawerAnchorEnd;
    // Only the coordinate along the edge changes, so the drawer stays attached to it. If the test
    // below holds at 100 and 108 but not at 116, a drawer starting at 100 ends at 116; one
    // anchored toward the end tries 92 next instead.
    const SInt16 step = towardEnd ? SInt16(-kCascadeStep) : kCascadeStep;
    const UInt8 mode = (*dock)->drawerMode;
    if (mode == kDrawerAtBottom || mode == kDrawerAtTop) {
        while (IsEdgeDrawerNearColumn(p.h, own))
            p.h = SInt16(p.h + step);
    } else {
        while (IsLeftRightDrawerNearTop(p.v, own))
            p.v = SInt16(p.v + step);
    }
    return p;
}

OSStatus CascadeDockWindow(DockHandle dock, Cascade how) {
    TDockWindow* window = (*dock)->window;
    Rect bounds;
    // A window whose bounds can't be read is left where it is, and that is not treated as an
    // error.
    if (how == Cascade::kNone || !GetDockWindowBounds(window, &bounds))
        return noErr;
    WindowRef own = GetDockWindowRef(window);
    Point p{bounds.top, bounds.left};
    // Only kFromAnchor treats drawers separately; with kDiagonal a drawer would step like any
    // other window.
    if (how == Cascade::kFromAnchor && (*dock)->isDrawer) {
        p = CascadeDrawer(dock, p, own);
    } else {
        const CascadeStep step = how == Cascade::kDiagonal ? CascadeStep{kCascadeStep, kCascadeStep}
                                                           : StepAwayFromAnchor(dock);
        // Tested again after each step, because stepping clear of one window can land the dock
        // near the next one in a row of cascaded docks.
        while (IsDockWindowNearPosition(p.h, p.v, own)) {
            p.h = SInt16(p.h + step.h);
            p.v = SInt16(p.v + step.v);
        }
    }
    // Nothing was in the way, so the window isn't moved and keeps the place PlaceDockWindow gave
    // it.
    if (p.h == bounds.left && p.v == bounds.top)
        return noErr;
    return MoveDockWindowOnScreen(dock, p, false, false);
}

// Window, list entry and titles of a new dock.
OSStatus OpenNewDockWindow(DockHandle dock, CFStringRef name, Cascade cascade) {
    // The steps depend on their order: the window must exist before it can be sized, have its size
    // before it is placed, and be placed before it can step aside. On an error the window and list
    // entry may already exist; the callers leave their removal to DisposeDock.
    DockRecord* d = *dock;
    // A one-by-one rectangle (top 38, left 6) that only serves to create the window;
    // SizeDockWindowToFit gives it its real size.
    const Rect bounds{38, 6, 39, 7};
    // A floating dock starts in the utility window class only if the program is in the background
    // at this moment; created while the program is in front, it starts in the ordinary class.
    d->utilityClass =
        gInBackground && (d->temporaryFloat || (d->floatDockWindow && d->dockFloatingMode == 1));
    d->temporaryUtility = d->utilityClass && d->temporaryFloat;
    TDockWindow* window = CreateDockWindow(dock, &bounds, d->utilityClass, !d->titlebar,
                                           d->titlebarPosition, d->noShadow, d->useTranslucency,
                                           d->isDrawer, d->allowClicksOnTransparentAreas,
                                           d->windowExposeBehaviour, d->desktopExposeBehaviour);
    if (!window) {
        REPORT(memFullErr);
        return memFullErr;
    }
    (*dock)->window = window;
    OSStatus err = SizeDockWindowToFit(dock);
    if (REPORT(err))
        return err;
    // A failure here is reported but doesn't stop the dock from opening.
    REPORT(InstallDockDragHandlers(window));
    err = AddDockToList(dock);
    // A null name means the record already holds the right one, as after reading a property list.
    if (!REPORT(err) && name)
        err = SetDockName(dock, name);
    if (REPORT(err))
        return err;
    // A minimised dock gets no title from this call unless it is a drawer.
    if ((*dock)->titlebarName && (!(*dock)->minimised || (*dock)->isDrawer))
        SetDockWindowTitle(window, (*dock)->name, false);
    SetDockWindowTitle(window, (*dock)->name, true);
    err = PlaceDockWindow(dock, false, false);
    if (!REPORT(err))
        err = CascadeDockWindow(dock, cascade);
    // Saved last, so that the recorded bounds include the cascade step.
    if (!REPORT(err))
        err = SaveDockWindowBounds(dock, true);
    REPORT(err);
    return err;
}

} // namespace

// The out parameter is set to null first and filled only when all stages succeed, so a caller
// never sees a half-made dock. Unlike docks from a property list, an empty dock must be given a
// name.
OSStatus NewEmptyDock(DockHandle* dock, CFStringRef name, SInt16 columns, SInt16 rows,
                      SInt16 layers) {
    if (!dock || !name)
        return paramErr;
    *dock = nullptr;
    if (!DockGridCountsAcceptable(columns, rows, layers))
        return paramErr;
    DockHandle made = nullptr;
    OSStatus err = MakeDockRecord(&made, columns, rows, layers);
    if (err)
        return err;
    err = FinishDockRecord(made);
    if (!err)
        err = OpenNewDockWindow(made, name, Cascade::kDiagonal);
    if (err) {
        DisposeDock(made);
        return err;
    }
    *dock = made;
    return noErr;
}

namespace {

SInt16 GridCountFrom(CFDictionaryRef dictionary, CFStringRef key) {
    SInt16 value = 1;
    // A missing or unreadable count means 1. It is set again on failure so that nothing the getter
    // may have left in value is used.
    if (!GetDictionaryNumberIfPresent(dictionary, key, kCFNumberSInt16Type, &value))
        value = 1;
    return value;
}

} // namespace

// The layer count stays a long until the bounds check has passed. Cut to 16 bits earlier, a list
// of 65537 layers would turn into 1 and be accepted. Without a layer list the dock gets one layer.
OSStatus MakeDockRecordForPropertyList(CFDictionaryRef dictionary, DockHandle* dock) {
    const SInt16 columns = GridCountFrom(dictionary, CFSTR("HorizontalSlots"));
    const SInt16 rows = GridCountFrom(dictionary, CFSTR("VerticalSlots"));
    CFArrayRef layerList = nullptr;
    long layers = 1;
    if (GetDictionaryArrayIfPresent(dictionary, CFSTR("Layers"), &layerList))
        layers = CFArrayGetCount(layerList);
    // Counts from a file are bounded before anything is allocated.
    if (!DockGridCountsAcceptable(columns, rows, layers))
        return paramErr;
    return MakeDockRecord(dock, columns, rows, SInt16(layers));
}

// The grid counts are read first, since they fix the size of the block, and the rest of the
// dictionary is read into it afterwards. A failure from then on disposes of the dock and leaves
// the out parameter null.
OSStatus NewDockFromPropertyList(CFDictionaryRef dictionary, DockHandle* dock, Boolean skipSlots,
                                 Boolean cascade, UInt32 slotOption, Boolean import) {
    if (!dictionary || !dock)
        return paramErr;
    *dock = nullptr;
    DockHandle made = nullptr;
    OSStatus err = MakeDockRecordForPropertyList(dictionary, &made);
    if (err)
        return err;
    err = ReadDockFromDictionary(made, dictionary, skipSlots, slotOption);
    if (!REPORT(err)) {
        // An imported dock loses its icon reflections on systems before 10.5, whatever its
        // dictionary says. A dock that is opened rather than imported keeps its setting.
        if (import && kPXSystemVersionBCD < 0x1050)
            (*made)->drawIconsWithReflections = 0;
        err = FinishDockRecord(made);
    }
    // No name is passed, so the one in the record stays. Without cascade the window remains
    // exactly where PlaceDockWindow puts it.
    if (!err)
        err = OpenNewDockWindow(made, nullptr, cascade ? Cascade::kFromAnchor : Cascade::kNone);
    if (err) {
        DisposeDock(made);
        return err;
    }
    *dock = made;
    return noErr;
}

namespace {

// Drops the outside pointers to this dock before its parts are released, so that hover, drag and
// queued openings can't reach a freed handle.
void ForgetDockEverywhere(DockHandle dock) {
    if (gHoveredDock == dock)
        ClearHoverState();
    if (gDockUnderMouse == dock)
        gDockUnderMouse = nullptr;
    if (gDragOverDock == dock)
        gDragOverDock = nullptr;
    ForgetQueuedSlotOpenings(dock);
}

void ReleaseHeaderReferences(DockHandle dock) {
    DockRecord* d = *dock;
    if (TDockWindow* window = d->window) {
        // The field is cleared before the window is deleted, so code that runs during the deletion
        // finds a dock without a window rather than one half torn down. The options window below
        // is treated the same way.
        d->window = nullptr;
        RemoveDockDragHandlers(window);
        DeleteDockWindow(window);
    }
    if (TDockOptionsWindow* options = (*dock)->optionsWindow) {
        (*dock)->optionsWindow = nullptr;
        DeleteDockOptionsWindow(options);
    }
    // Fetched again because the block may have moved while the windows were being deleted.
    d = *dock;
    CFResetField(d->name);
    CFResetField(d->dockFont);
    CFResetField(d->tabFont);
    CFResetField(d->unknownKeys);
    CFResetField(d->visibilityList);
    if (d->icon)
        ReleaseIconRef(d->icon);
    d->icon = nullptr;
    CFResetField(d->themeID);
    CFResetField(d->theme);
    // Zero means no fork is open; resetting the field keeps it from being closed twice.
    if (d->openFork) {
        FSCloseFork(d->openFork);
        d->openFork = 0;
    }
}

// Options windows, names, icons, unknown keys and tab elements of every layer.
void ReleaseLayers(DockHandle dock) {
    // Layers count from 1. The walk ends at the first layer without a record, which also covers a
    // dock whose layer records were never allocated.
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        LayerRecord* record = GetLayerRecord(dock, layer);
        if (!record)
            break;
        if (TLayerOptionsWindow* window = record->optionsWindow) {
            record->optionsWindow = nullptr;
            DeleteLayerOptionsWindow(window);
            // Looked up again, since deleting the window may have moved the layer records.
            record = GetLayerRecord(dock, layer);
        }
        ReleaseLayerReferences(record);
    }
}

} // namespace

// A dock whose disposal fails part-way is still taken out of the list and
// freed: the first error is returned, but nothing is left half-released.
OSStatus DisposeDock(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    OSStatus first = noErr;
    // Undo actions for this dock go first, while the dock they refer to is still whole.
    if (gDockUndoer)
        gDockUndoer->PurgeDockActions(dock);
    ForgetDockEverywhere(dock);
    ReleaseDockAccessibilityElements(dock);
    ReleaseHeaderReferences(dock);
    ReleaseLayers(dock);
    // Only the records the block really holds are disposed.
    const long held = (GetHandleSize(reinterpret_cast<Handle>(dock)) - DockHandleSize(0)) /
                      long(sizeof(SlotRecord));
    // With slotCount 24 but room for only 20 records, 20 are disposed; a negative count gives 0.
    const SInt16 slots = SInt16(std::clamp(long((*dock)->slotCount), 0L, held));
    for (SInt16 i = 0; i < slots; i++) {
        OSStatus err = DisposeSlotContents(dock, i, false);
        if (REPORT(err) && !first)
            first = err;
    }
    // Freed only now because ReleaseLayers reads these records.
    if ((*dock)->layerRecords)
        DisposeHandle((*dock)->layerRecords);
    (*dock)->layerRecords = nullptr;
    // Must come before the block is freed: the list change still reads the dock's record, and the
    // flag updates at the end dereference every dock left in the list.
    RemoveDockFromList(dock);
    OSStatus err = SafeDisposeHandle(reinterpret_cast<Handle>(dock));
    if (REPORT(err) && !first)
        first = err;
    // From here on the handle is only compared as a value, never dereferenced.
    if (dock == gProcessDock)
        gProcessDock = nullptr;
    if (dock == gVolumeDock)
        gVolumeDock = nullptr;
    if (dock == gWindowDock)
        gWindowDock = nullptr;
    // Worked out again without this dock, which may have been the only one that needed the flag.
    UpdateAnyOffscreenDrawer();
    UpdateNeedMouseTracking();
    ResetHoverTracking();
    return first;
}

// Takes position 1 each time because a disposal moves the following docks up by one. The count is
// read beforehand and bounds the loop. The first error ends it, with the later docks still open.
OSStatus DisposeAllDocks() {
    const SInt16 count = CountDocks();
    for (SInt16 i = 0; i < count; i++) {
        OSStatus err = DisposeDock(GetIndDock(1));
        if (err)
            return err;
    }
    return noErr;
}

// ---- Accessors ----

Boolean IsSpecialDock(DockHandle dock) {
    // The null test is needed: the three globals are null while no such dock exists, so a null
    // dock would otherwise match. This compares identity, while IsAutomaticDockKind goes by the
    // kind stored in the record.
    return dock && (dock == gProcessDock || dock == gVolumeDock || dock == gWindowDock);
}

Boolean IsAutomaticDockKind(DockHandle dock) {
    if (!dock || !*dock)
        return false;
    const OSType kind = (*dock)->kind;
    return kind == kProcessDockType || kind == kVolumeDockType || kind == kWindowDockType;
}

namespace {

// What one font of a dock is drawn with.
struct FontFacts {
    SInt16 lineHeight;
    SInt16 font;
    SInt16 size;
    UInt8 style;
    UInt8 themeFont;
    double scaling;
    Boolean useAppearanceFont;
    Boolean smoothing;
};

// The font that answers for which (1 the layer tabs, else the item names):
// the tab font, the dock's label font, or the global dock font.
FontFacts FontFactsOf(const DockRecord* d, SInt16 which) {
    // Layer tabs without a custom font fall through to the dock's label font if that is
    // customised, and to the global font otherwise. The values are matched to FontFacts by
    // position, so a field added there must be added in the same place in all three lists.
    if (which == 1 && d->useCustomTabFont)
        return {d->tabLineHeight,        d->tabFontNumber,      d->tabFontSize,
                d->tabFontStyle,         d->tabAppearanceFont,  d->tabAppearanceFontScaling,
                d->useTabAppearanceFont, d->useTabFontSmoothing};
    if (d->useCustomDockFont)
        return {d->labelLineHeight,   d->labelFontNumber, d->dockFontSize,
                d->dockFontStyle,     d->appearanceFont,  d->appearanceFontScaling,
                d->useAppearanceFont, d->useFontSmoothing};
    return {SInt16(gPrefs.DockFontHeight), gPrefs.DockFontFamily,  gPrefs.DockFontSize,
            gPrefs.DockFontStyle,          gPrefs.AppearanceFont,  gPrefs.AppearanceFontScaling,
            gPrefs.UseAppearanceFont,      gPrefs.UseFontSmoothing};
}

} // namespace

OSStatus GetDockFontLineHeight(DockHandle dock, SInt16* height, SInt16 which) {
    // Returns the stored height and measures nothing, so the line heights must have been
    // calculated since the last font change.
    if (!DockIsUsable(dock) || !height)
        return paramErr;
    *height = FontFactsOf(*dock, which).lineHeight;
    return noErr;
}

OSStatus GetDockFontSettings(DockHandle dock, SInt16* font, SInt16* size, UInt8* style,
                             SInt16 which) {
    if (!DockIsUsable(dock) || !font || !size || !style)
        return paramErr;
    const FontFacts facts = FontFactsOf(*dock, which);
    *font = facts.font, *size = facts.size, *style = facts.style;
    return noErr;
}

OSStatus GetDockAppearanceFont(DockHandle dock, UInt8* themeFont, double* scaling, SInt16 which) {
    if (!DockIsUsable(dock) || !themeFont || !scaling)
        return paramErr;
    const FontFacts facts = FontFactsOf(*dock, which);
    *themeFont = facts.themeFont, *scaling = facts.scaling;
    return noErr;
}

Boolean DockUsesAppearanceFont(DockHandle dock, SInt16 which) {
    return DockIsUsable(dock) && FontFactsOf(*dock, which).useAppearanceFont;
}

Boolean DockUsesFontSmoothing(DockHandle dock, SInt16 which) {
    return DockIsUsable(dock) && FontFactsOf(*dock, which).smoothing;
}

Boolean DockHasTheme(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    // A dock set to use its own theme but holding none counts as having no theme; it doesn't fall
    // back to the global one.
    return (*dock)->useCustomTheme ? (*dock)->theme != nullptr : gPrefs.GlobalTheme != nullptr;
}

// The caller owns the returned reference and must release it. Null means there is no theme.
CFDictionaryRef CopyDockTheme(DockHandle dock) {
    if (!DockIsUsable(dock))
        return nullptr;
    CFDictionaryRef theme = (*dock)->useCustomTheme ? (*dock)->theme : gPrefs.GlobalTheme;
    if (theme)
        CFRetain(theme);
    return theme;
}

Boolean IsDockFileReadOnly(DockHandle dock) {
    return DockIsUsable(dock) && (*dock)->fileReadOnly;
}

Boolean GetDockFileRef(DockHandle dock, FSRef* file) {
    // The result is written only when the file still exists; on false the caller's FSRef is
    // unchanged.
    if (!DockIsUsable(dock) || !file || !DockHasValidFile(*dock))
        return false;
    *file = (*dock)->fileRef;
    return true;
}

UInt8 GetDockTranslucency(DockHandle dock) {
    // 0 means opaque, and is also the answer when translucency is switched off, whatever amounts
    // are stored.
    if (!DockIsUsable(dock) || !(*dock)->useTranslucency)
        return 0;
    return (*dock)->minimised ? (*dock)->minimisedWindowTranslucency : (*dock)->windowTranslucency;
}

Boolean IsDockShown(DockHandle dock) {
    if (!DockIsUsable(dock))
        return false;
    // A dock in the utility class for good counts as shown without a look at its window; a
    // temporary floater is judged by whether its window is visible.
    if ((*dock)->utilityClass && !(*dock)->temporaryFloat)
        return true;
    return (*dock)->window && IsDockWindowVisible((*dock)->window);
}

// The icon is lent, not retained: it is valid only as long as the dock keeps it. CopyDockName, by
// contrast, returns a reference the caller must release.
OSStatus GetDockIcon(DockHandle dock, IconRef* icon) {
    if (!DockIsUsable(dock) || !icon)
        return paramErr;
    *icon = (*dock)->icon;
    return *icon ? noErr : paramErr;
}

OSStatus CopyDockName(DockHandle dock, CFStringRef* name) {
    if (!DockIsUsable(dock) || !name)
        return paramErr;
    *name = (*dock)->name;
    if (!*name)
        return paramErr;
    CFRetain(*name);
    return noErr;
}

UInt8 GetDockScreenHalf(DockHandle dock) {
    return DockIsUsable(dock) ? (*dock)->screenHalf : 0;
}

namespace {

enum : UInt8 { kNoScreenHalf = 0, kLeftScreenHalf = 2, kRightScreenHalf = 3 };

// The half of the screen holding most of a vertical dock's window that the
// window's centre lies in; none for a dock without a window, a horizontal
// dock, or a window on no screen.
UInt8 ScreenHalfOf(DockHandle dock) {
    WindowRef window = (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
    if (!window || !IsDockVertical(dock))
        return kNoScreenHalf;
    Rect frame{}, screen{};
    if (GetWindowBounds(window, kWindowStructureRgn, &frame) != noErr ||
        GetDominantScreenRect(&frame, &screen, false) != noErr)
        return kNoScreenHalf;
    // For a window from 1000 to 1100 on a screen from 0 to 1920, the centres are 1050 and 960, so
    // it lies in the right half. Equal centres count as right.
    const long centre = (long(frame.left) + frame.right) / 2;
    const long screenCentre = (long(screen.left) + screen.right) / 2;
    return centre < screenCentre ? kLeftScreenHalf : kRightScreenHalf;
}

} // namespace

// GetDockScreenHalf returns only what was stored here last, so this has to run again after the
// window moves or the dock changes shape.
OSStatus UpdateDockScreenHalf(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    (*dock)->screenHalf = ScreenHalfOf(dock);
    return noErr;
}

Boolean IsDockHidden(DockHandle dock) {
    return DockIsUsable(dock) && (*dock)->hidden;
}

// Covers a lock set on the dock as well as a read-only file; IsDockFileReadOnly looks at the file
// alone.
Boolean IsDockReadOnly(DockHandle dock) {
    return DockIsUsable(dock) && ((*dock)->locked || (*dock)->fileReadOnly);
}

// The three special docks never need saving, even when marked dirty.
Boolean DockNeedsSaving(DockHandle dock) {
    return DockIsUsable(dock) && (*dock)->dirty && !IsSpecialDock(dock);
}

// ---- Dock icon ----

OSStatus SetDockIconFromIconFamily(DockHandle dock, Handle family) {
    if (!DockIsUsable(dock))
        return paramErr;
    // The new icon is obtained before the old one is released, so the field never holds a released
    // icon.
    IconRef icon = NewIconFromFamilyOrDefault(family);
    if ((*dock)->icon)
        ReleaseIconRef((*dock)->icon);
    (*dock)->icon = icon;
    return noErr;
}

// The result goes into a handle the caller already owns, which is resized to fit.
OSStatus CopyDockIconFamily(DockHandle dock, Handle family) {
    if (!DockIsUsable(dock) || !family || !(*dock)->icon)
        return paramErr;
    Handle data = nullptr;
    OSStatus err = IconRefToIconFamily((*dock)->icon, 0xFFFFFFFF, &data);
    // If the dock's own icon can't be converted, the broken-item icon is used instead, and only a
    // failure of both is returned.
    if (err && gBrokenItemIcon)
        err = IconRefToIconFamily(gBrokenItemIcon, 0xFFFFFFFF, &data);
    if (REPORT(err))
        return err;
    const Size size = GetHandleSize(data);
    SetHandleSize(family, size);
    err = MemError();
    // Both handles are dereferenced only after the resize, which may move the block. If the resize
    // failed there is no room for the bytes, so nothing is copied, but data is still disposed of.
    if (!err)
        std::memcpy(*family, *data, size_t(size));
    DisposeHandle(data);
    REPORT(err);
    return err;
}

// ---- Accessibility ----

OSStatus ReleaseDockAccessibilityElements(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    ReleaseKeptElement((*dock)->accessibilityElement);
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
        if (LayerRecord* record = GetLayerRecord(dock, layer))
            ReleaseKeptElement(record->tabElement);
    for (SInt16 i = 0; i < (*dock)->slotCount; i++)
        if (SlotRecord* slot = GetSlotRecordAtIndex(dock, i))
            ReleaseKeptElement(slot->slotElement);
    return noErr;
}

// Releases the elements of parts that aren't on screen in the dock's present state and keeps the
// others, unlike ReleaseDockAccessibilityElements, which lets go of all of them.
OSStatus ReleaseHiddenAccessibilityElements(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    const bool drawer = (*dock)->isDrawer, minimised = (*dock)->minimised;
    // The dock's own element is kept only for a drawer or a minimised dock.
    if (!drawer && !minimised)
        ReleaseKeptElement((*dock)->accessibilityElement);
    // A minimised drawer keeps its tab elements; an ordinary dock loses them when it is minimised
    // or shows no tabs.
    if (!(*dock)->layerTabs || (!drawer && minimised))
        for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
            if (LayerRecord* record = GetLayerRecord(dock, layer))
                ReleaseKeptElement(record->tabElement);
    for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
        SlotPosition position = 0;
        SInt16 layer = 0;
        GetSlotPosition(dock, i, &position, &layer);
        // With 3 layers of 8 slots and layer 2 current, the elements of the 16 slots on layers 1
        // and 3 are released. An ordinary minimised dock releases all 24.
        if (layer != (*dock)->currentLayer || (!drawer && minimised))
            ReleaseKeptElement(GetSlotRecordAtIndex(dock, i)->slotElement);
    }
    return noErr;
}

// The list starts as null and is created by the call through the pointer. The caller owns the
// result; a dock keeps it in visibilityList until it is disposed of.
CFMutableArrayRef CreateOwnApplicationList() {
    CFMutableArrayRef list = nullptr;
    AddToApplicationList(&list, FourCC("APPL"), FourCC("Dock"), CFSTR("example.orrinworks.pelorix"),
                         nullptr);
    return list;
}

// ---- The dock list ----

SInt16 CountDocks() {
    // The cast can't overflow because AddDockToList refuses to go beyond 32767 docks.
    return SInt16(DockList().size());
}

// Positions run from 1 to the count, and others give null. GetNextDock and GetPreviousDock rely on
// this to stop at either end: before the first dock they ask for position 0.
DockHandle GetIndDock(SInt16 n) {
    if (n < 1 || n > CountDocks())
        return nullptr;
    return DockList()[size_t(n - 1)];
}

// A serial can be kept longer than a handle: once its dock has left the list the search returns
// null instead of a dangling pointer.
DockHandle DockWithSerial(UInt32 serial) {
    for (SInt16 i = 1; i <= CountDocks(); ++i)
        if (DockHandle dock = GetIndDock(i); dock && *dock && (*dock)->serialNumber == serial)
            return dock;
    return nullptr;
}

// 0 means the dock is null or not in the list.
SInt16 GetDockIndex(DockHandle dock) {
    if (!dock)
        return 0;
    auto& list = DockList();
    auto found = std::find(list.begin(), list.end(), dock);
    return found == list.end() ? 0 : SInt16(found - list.begin() + 1);
}

// Null asks for the first dock, so a loop can start and end with null. A dock that is not in the
// list gives null too.
DockHandle GetNextDock(DockHandle dock) {
    if (!dock)
        return GetIndDock(1);
    SInt16 index = GetDockIndex(dock);
    return index ? GetIndDock(index + 1) : nullptr;
}

DockHandle GetPreviousDock(DockHandle dock) {
    if (!dock)
        return GetIndDock(CountDocks());
    SInt16 index = GetDockIndex(dock);
    return index ? GetIndDock(index - 1) : nullptr;
}

namespace {

// Also runs after a removal, so the dock must still be readable although it is no longer listed.
// File watching is rebuilt only for docks that show icon previews.
OSStatus AfterListChange(DockHandle dock) {
    OSStatus err = RebuildDocksMenu();
    if (REPORT(err))
        return err;
    if ((*dock)->showIconPreview) {
        err = RequestFileWatchRebuild();
        REPORT(err);
    }
    return err;
}

} // namespace

OSStatus AddDockToList(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (DockList().size() >= size_t(0x7FFF))
        return memFullErr; // positions are 16-bit
    // The dock stays in the list even if the menu update below fails; the caller then has to
    // remove it, which disposal does.
    DockList().push_back(dock);
    return AfterListChange(dock);
}

// A dock that was never listed is not an error, which DisposeDock needs for records that failed
// before their window was opened. The menu is rebuilt in that case as well.
OSStatus RemoveDockFromList(DockHandle dock) {
    if (!DockIsUsable(dock))
        return paramErr;
    auto& list = DockList();
    auto found = std::find(list.begin(), list.end(), dock);
    if (found != list.end())
        list.erase(found);
    return AfterListChange(dock);
}

OSStatus FindDockWithFile(const FSRef* file, DockHandle* dock) {
    if (!file || !dock)
        return paramErr;
    *dock = nullptr;
    for (DockHandle d : DockList()) {
        // The file is checked first, so a dock whose file has been deleted is never matched,
        // whatever reference it still stores.
        if (DockHasValidFile(*d) && IsEqualFSRef(&(*d)->fileRef, file)) {
            *dock = d;
            return noErr;
        }
    }
    return fnfErr;
}

// The caller owns the array. Docks without an existing file are left out, so an empty array is a
// normal result and null means the array couldn't be created.
CFArrayRef CopyDockFileURLs() {
    CFMutableArrayRef urls = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (!urls)
        return nullptr;
    for (DockHandle d : DockList()) {
        if (!DockHasValidFile(*d))
            continue;
        // The array retains the URL, so the wrapper can give up its own reference at the end of
        // the block.
        if (CFRef<CFURLRef> url{CFURLCreateFromFSRef(kCFAllocatorDefault, &(*d)->fileRef)})
            CFArrayAppendValue(urls, url.get());
    }
    return urls;
}

CFArrayRef CopyOpenDockFileReferences() {
    CFMutableArrayRef references = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!references)
        return nullptr;
    for (DockHandle d : DockList()) {
        FSRef file;
        if (!GetDockFileRef(d, &file))
            continue;
        // A reference with the alias data finds the file again after a move.
        if (CFRef<CFMutableDictionaryRef> reference{CreateFileReference(&file)})
            CFArrayAppendValue(references, reference.get());
    }
    return references;
}

namespace {

// The test receives a plain pointer into the handle block, valid only during the call; it must
// neither keep the pointer nor change the list.
template <typename Test> bool AnyDock(Test test) {
    const auto& list = DockList();
    return std::any_of(list.begin(), list.end(), [&](DockHandle d) { return test(*d); });
}

bool FloatsAlways(const DockRecord* d) {
    return d->floatDockWindow && d->dockFloatingMode == 1;
}

} // namespace

Boolean AllDocksHaveTheme() {
    const auto& list = DockList();
    // all_of is true for an empty list, hence the separate test: with no docks open the answer is
    // false.
    return !list.empty() && std::all_of(list.begin(), list.end(), DockHasTheme);
}

Boolean AnySlotSelected() {
    for (DockHandle dock : DockList())
        for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
            const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            // The selected flag counts only in a slot that holds an item. Slots of all layers are
            // looked at, not just the visible one.
            if (slot->creator != kEmptySlotCode && slot->selected)
                return true;
        }
    return false;
}

Boolean AnyDockNotHidden() {
    return AnyDock([](const DockRecord* d) { return !d->hidden; });
}

Boolean SeveralDocksNotHidden() {
    const auto& list = DockList();
    return std::count_if(list.begin(), list.end(), [](DockHandle d) { return !(*d)->hidden; }) >= 2;
}

Boolean AnyDockNotMinimised() {
    return AnyDock([](const DockRecord* d) { return !d->minimised; });
}

Boolean AnyDockFloating() {
    // A temporary float counts here even without the floating setting, whereas DockFloatsBySetting
    // requires that setting as well.
    return AnyDock([](const DockRecord* d) { return d->temporaryFloat || FloatsAlways(d); });
}

Boolean AnyDrawerMaximisesEvenWhenObscured() {
    return AnyDock([](const DockRecord* d) {
        return d->isDrawer && d->maximiseOnMouse && d->maximiseDrawerEvenWhenObscured;
    });
}

// Mode 1 floats permanently, mode 0 only while temporaryFloat is set, and other modes don't float.
// The handle isn't checked, so the caller must pass a valid dock.
Boolean DockFloatsBySetting(DockHandle dock) {
    const DockRecord* d = *dock;
    return d->floatDockWindow &&
           (d->dockFloatingMode == 1 || (d->dockFloatingMode == 0 && d->temporaryFloat));
}

OSStatus MinimiseDocksInBackground() {
    if (!gInBackground)
        return noErr;
    // Walks a copy, so that a list change set off by the property setter can't upset the loop.
    const std::vector<DockHandle> docks = DockList();
    for (DockHandle dock : docks) {
        if (!DockFloatsBySetting(dock) || !(*dock)->minimiseInBackground)
            continue;
        // The last argument is noUndo: minimising because the program went to the background
        // leaves nothing for the user to undo.
        OSStatus err = SetDockBooleanProperty(dock, FourCC("pMIN"), true, true);
        if (REPORT(err))
            return err;
    }
    return noErr;
}

// ---- Showing and hiding all dock windows ----

namespace {

float TargetAlpha(DockHandle dock) {
    const UInt8 translucency = GetDockTranslucency(dock);
    // A translucency of 128 gives 127 / 255, about 0.5, and 255 gives 0.
    return translucency == 0 ? 1.0f : float(255 - translucency) / 255.0f;
}

// The fader's slow speed is 1/2 s per unit of alpha, its normal one 1/8 s.
OSStatus ShowAllWithFade(bool slow) {
    // Works in two passes: first the windows that should be visible are shown, then all windows of
    // docks not marked hidden are faded to their target.
    if (gPrefs.DocksHidden)
        return noErr;
    for (DockHandle dock : DockList()) {
        TDockWindow* window = (*dock)->window;
        if (!window || IsDockWindowVisible(window) || (*dock)->hidden)
            continue;
        // Made fully transparent before it is shown, or it would flash at full strength. A window
        // in the middle of a fade keeps its alpha and goes on from there.
        if (!gPrefs.DontUseFading && !window->IsFading())
            window->SetAlphaNow(0.0f);
        window->Show();
    }
    if (gPrefs.DontUseFading)
        return noErr;
    // Includes windows that were already visible, so one that is still fading out turns round and
    // comes back.
    for (DockHandle dock : DockList())
        if ((*dock)->window && !(*dock)->hidden)
            (*dock)->window->FadeTo(TargetAlpha(dock), slow);
    return noErr;
}

} // namespace

OSStatus ShowAllDockWindows() {
    return ShowAllWithFade(true);
}

// Hiding the program's process as a whole is not offered on this desktop (its
// windows are hidden one by one), so only the windows need showing.
OSStatus ShowAllDockWindowsAndProcess() {
    return ShowAllWithFade(false);
}

// Leaves each dock's hidden field alone, which lets ShowAllWithFade tell docks hidden one by one
// from those hidden here.
OSStatus HideAllDockWindows() {
    for (DockHandle dock : DockList()) {
        TDockWindow* window = (*dock)->window;
        if (!window || !IsDockWindowVisible(window))
            continue;
        if (gPrefs.DontUseFading)
            window->Hide();
        else
            window->FadeOut(false);
    }
    return noErr;
}

OSStatus HideFloatingDocksForScreenSaver() {
    for (DockHandle dock : DockList()) {
        TDockWindow* window = (*dock)->window;
        if ((*dock)->utilityClass && window && IsDockWindowVisible(window)) {
            // The window is hidden at once, without a fade. The mark set with it limits the later
            // showing to the windows hidden here.
            window->Hide();
            (*dock)->hiddenForScreenSaver = 1;
        }
    }
    return noErr;
}

OSStatus ShowFloatingDocksAfterScreenSaver() {
    for (DockHandle dock : DockList()) {
        if (!(*dock)->hiddenForScreenSaver)
            continue;
        (*dock)->hiddenForScreenSaver = 0;
        // The mark is already cleared by now, even if the window stays hidden because the dock or
        // all docks were hidden in the meantime; otherwise a later call could bring it back.
        TDockWindow* window = (*dock)->window;
        if (window && !IsDockWindowVisible(window) && !(*dock)->hidden && !gPrefs.DocksHidden)
            window->Show();
    }
    return noErr;
}

// ---- Global flags ----

OSStatus UpdateNeedTrashState() {
    // A negative index means the code has no sound, and an empty name also counts as none.
    auto hasSound = [](OSType code) {
        const SInt16 index = GetSoundIndexForCode(code);
        CFStringRef name = index >= 0 ? GetSoundName(index) : nullptr;
        return name && CFStringGetLength(name) > 0;
    };
    // The two settings are tested first; the slots are searched only if neither settles it, and
    // the search stops at the first trash item.
    bool need = false;
    if (gPrefs.UseSounds == 1 && (hasSound(FourCC("pSTF")) || hasSound(FourCC("pSTE"))))
        need = true;
    else if (gPrefs.ShowTrashOnDesktop)
        need = true;
    else
        for (DockHandle dock : DockList())
            for (SInt16 i = 0; i < (*dock)->slotCount && !need; i++)
                need = GetSlotRecordAtIndex(dock, i)->trashItem;
    gNeedTrashState = need;
    return noErr;
}

OSStatus UpdateNeedMouseTracking() {
    const bool bothTooltipPrefs = gPrefs.ShowToolTips && gPrefs.OnlyShowToolTipWhenNameIsHidden;
    // Tooltips without the name condition need the mouse whatever the docks look like, so the list
    // isn't searched then. With the condition they matter only if some dock hides its names.
    bool need = gPrefs.ShowToolTips && !gPrefs.OnlyShowToolTipWhenNameIsHidden;
    need = need || AnyDock([&](const DockRecord* d) {
               return d->currentItemName || (d->isDrawer && d->maximiseOnMouse) ||
                      (d->useTranslucency &&
                       (d->windowTranslucency || d->minimisedWindowTranslucency)) ||
                      (bothTooltipPrefs && !d->showName && !d->currentItemName);
           });
    gNeedMouseTracking = need;
    return noErr;
}

OSStatus UpdateAnyOffscreenDrawer() {
    gAnyOffscreenDrawer = AnyDock(
        [](const DockRecord* d) { return d->isDrawer && d->moveDrawerCompletelyOffscreen; });
    return noErr;
}

bool DockHasValidFile(const DockRecord* d) {
    // Asks for no information, only whether the reference still resolves; hasFile alone would stay
    // true after the file was deleted. Each call goes to the file system.
    return d->hasFile && FSGetCatalogInfo(&d->fileRef, kFSCatInfoNone, nullptr, nullptr, nullptr,
                                          nullptr) == noErr;
}

CFRef<CFDictionaryRef> DockThemeIfAny(DockHandle dock) {
    // The wrapper takes over the reference from CopyDockTheme and releases it when it goes out of
    // scope, so the caller must not release it again.
    return CFRef<CFDictionaryRef>(DockHasTheme(dock) ? CopyDockTheme(dock) : nullptr);
}
