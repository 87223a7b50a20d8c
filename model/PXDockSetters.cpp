#include "model/PXDockSetters.h"

#include "app/DockAction.h"
#include "app/LayerAction.h"
#include "app/PXHotKeys.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockWindowServices.h"
#include "foundation/PXErrors.h"
#include "foundation/PXHandles.h"
#include "foundation/PXScreens.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXFileWatch.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXModelServices.h"
#include "model/PXSlotGrid.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefSetters.h"

#include <algorithm>
#include <cstring>

#define REPORT(err) ReportError((err), "PXDockSetters", __LINE__)

namespace {

constexpr OSStatus kNoSuchObject = errAENoSuchObject;
// Translucency values from this one on let clicks through see-through areas.
constexpr SInt32 kClickThroughTranslucency = 231;

bool Usable(DockHandle dock) {
    return dock && *dock;
}

// The tail of every change: the dock's windows are told; a change marks the
// dock dirty (unless the code never does) and posts its undo action (which
// is destroyed instead when none is wanted).
OSStatus FinishChange(DockHandle dock, OSType code, bool changed, bool dirties, Boolean noUndo,
                      LAction* action) {
    NotifyDockWindows(dock, code);
    OSStatus err = noErr;
    if (changed && dirties)
        REPORT(err = SetDockDirty(dock, true));
    if (!err && changed && !noUndo && action)
        return PostUndoAction(action);
    delete action;
    return err;
}

OSStatus Fonts(DockHandle dock) {
    OSStatus err = CalcDockFontLineHeights(dock);
    if (!err)
        err = InvalidateDockNameLayouts(dock);
    if (!err)
        err = ResizeDockWindow(dock, true);
    return err;
}

OSStatus BooleanEffects(DockHandle dock, OSType code, Boolean value, Boolean noUndo) {
    const DockRecord& d = **dock;
    switch (code) {
    case FourCC("pSHN"):
        if (!value && d.iconSize == 0)
            return SetDockLongProperty(dock, FourCC("pISZ"), 16, noUndo);
        return ResizeDockWindow(dock, true);
    case FourCC("pSNB"):
    case FourCC("pIRF"):
    case FourCC("pCTI"):
    case FourCC("pDRI"):
        return ResizeDockWindow(dock, true);
    case FourCC("pSVN"):
    case FourCC("pHKN"):
    case FourCC("pSCN"):
    case FourCC("pCDF"):
    case FourCC("pCTF"):
        return Fonts(dock);
    case FourCC("pUAF"):
        return d.useCustomDockFont ? Fonts(dock) : noErr;
    case FourCC("pTAF"):
        return d.useCustomTabFont ? Fonts(dock) : noErr;
    case FourCC("pUFS"):
    case FourCC("pTSM"):
    case FourCC("pSVI"):
    case FourCC("pSHI"):
        return DrawDockWindow(dock);
    case FourCC("pUHK"):
        return RegisterHotKeys();
    case FourCC("pSIP"):
        RequestFileWatchRebuild();
        return DrawDockWindow(dock);
    case FourCC("pUTR"): {
        const bool anyHigh = d.backgroundTranslucency >= kClickThroughTranslucency ||
                             d.windowTranslucency >= kClickThroughTranslucency ||
                             d.minimisedWindowTranslucency >= kClickThroughTranslucency;
        if (value && anyHigh && !d.allowClicksOnTransparentAreas)
            return SetDockBooleanProperty(dock, FourCC("pATC"), true, noUndo);
        if (!value && d.allowClicksOnTransparentAreas)
            return SetDockBooleanProperty(dock, FourCC("pATC"), false, noUndo);
        return DrawDockWindow(dock);
    }
    case FourCC("pMIF"):
    case FourCC("pMIB"):
        if (value && (d.showForApplication == 3 || d.showForApplication == 4))
            return SetDockEnumProperty(dock, FourCC("pSFP"), FourCC("pShA"), true);
        return noErr;
    default:
        return noErr;
    }
}

// Whether a change of "Minimised" happens on its own (not dirtying).
bool AutomaticMinimise(const DockRecord& d) {
    return (d.isDrawer && d.maximiseOnMouse) || d.minimiseInBackground || d.maximiseInForeground ||
           d.showForApplication == 3 || d.showForApplication == 4;
}

} // namespace

OSStatus SetDockBooleanProperty(DockHandle dock, OSType code, Boolean value, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    value = value ? 1 : 0;
    Boolean old = 0;
    if (GetDockBooleanProperty(dock, code, &old) || code == FourCC("pMDR") ||
        code == FourCC("pUDP") || code == FourCC("pMUW") || code == FourCC("pPRC") ||
        code == FourCC("pUWP")) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    if (old == value)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    const bool dirties = code != FourCC("pMIN") || !AutomaticMinimise(**dock);
    OSStatus err = StoreDockBooleanProperty(dock, code, value);
    if (!err)
        err = BooleanEffects(dock, code, value, noUndo);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, dirties, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, value, true));
}

OSStatus SetDockEnumProperty(DockHandle dock, OSType code, OSType enumerator, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    OSType old = 0;
    if (GetDockEnumProperty(dock, code, &old) || code == FourCC("kDKD")) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    if (old == enumerator)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    OSStatus err = StoreDockEnumProperty(dock, code, enumerator);
    OSType stored = 0;
    if (!err && (GetDockEnumProperty(dock, code, &stored) || stored != enumerator)) {
        StoreDockEnumProperty(dock, code, old); // not one of the code's enumerators
        return paramErr;
    }
    if (!err)
        err = DrawDockWindow(dock);
    if (REPORT(err))
        return err;
    return FinishChange(
        dock, code, true, true, noUndo,
        new TDockAction(kUndoDockProperty, dock, code, old, enumerator, true, true));
}

namespace {

// The outer size of the minimised tile whose stored (inner) field is value,
// so that setting it again stores exactly that value.
SInt32 MinimisedOuterSize(DockHandle dock, bool heightField, SInt32 inner) {
    SInt16 lineHeight = 0;
    GetDockFontLineHeight(dock, &lineHeight, 0);
    const SInt32 border = (*dock)->iconBorder;
    return heightField ? inner + border + lineHeight - 6 : inner + border - 6;
}

OSStatus SetMinimisedSize(DockHandle dock, OSType code, SInt32 value, Boolean noUndo) {
    const bool rotated = (*dock)->minimisedDockRotated;
    const bool heightField = (code == FourCC("pMNH")) != rotated;
    SInt16& field = heightField ? (*dock)->minimisedHeight : (*dock)->minimisedWidth;
    const SInt32 oldOuter = MinimisedOuterSize(dock, heightField, field);
    SInt16 lineHeight = 0;
    GetDockFontLineHeight(dock, &lineHeight, 0);
    const SInt32 border = (*dock)->iconBorder;
    field = SInt16(heightField ? value - (border + lineHeight) + 6 : value - border + 6);
    OSStatus err = noErr;
    if ((*dock)->minimised && !(*dock)->isDrawer)
        err = ResizeDockWindow(dock, false);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, oldOuter, value, true));
}

// Columns and rows: the grid changes (repacking first) and the undo keeps
// every slot of both grids.
OSStatus SetGridExtent(DockHandle dock, OSType code, SInt32 value, Boolean noUndo) {
    if (IsSpecialDock(dock))
        return paramErr;
    const bool columns = code == FourCC("pHSL");
    const SInt16 newColumns = columns ? SInt16(value) : (*dock)->columns;
    const SInt16 newRows = columns ? (*dock)->rows : SInt16(value);
    if (newColumns == (*dock)->columns && newRows == (*dock)->rows)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    TDockResizeAction* action =
        noUndo ? nullptr : new TDockResizeAction(dock, newColumns, newRows, false);
    SuspendScreenUpdates();
    // The resize undo rebuilds every slot, so the older entries stay valid.
    OSStatus err = SetDockGridSize(dock, newColumns, newRows, (*dock)->layerCount, false, false,
                                   false, action != nullptr, true);
    if (!err)
        err = DrawDockWindow(dock);
    ResumeScreenUpdates();
    if (!err)
        err = SetAllLayersNeedArranging(dock, true);
    if (err) {
        delete action;
        return err;
    }
    return FinishChange(dock, code, true, true, noUndo, action ? action->Done() : nullptr);
}

OSStatus LongEffects(DockHandle dock, OSType code, SInt32 value, Boolean noUndo) {
    const DockRecord& d = **dock;
    switch (code) {
    case FourCC("pSIZ"):
    case FourCC("pTSt"):
        return d.useCustomDockFont && !d.useAppearanceFont ? Fonts(dock) : noErr;
    case FourCC("pTSZ"):
    case FourCC("pFTS"):
        return d.useCustomTabFont && !d.useTabAppearanceFont ? Fonts(dock) : noErr;
    case FourCC("pTIS"):
        return d.useCustomTabIconSize ? ResizeDockWindow(dock, true) : noErr;
    case FourCC("pIBR"):
    case FourCC("pTXS"):
        return ResizeDockWindow(dock, true);
    case FourCC("pISZ"):
        if (value == 0 && !d.showName)
            return SetDockBooleanProperty(dock, FourCC("pSHN"), true, noUndo);
        return ResizeDockWindow(dock, true);
    case FourCC("pTRN"):
    case FourCC("pWTR"):
    case FourCC("pMWT"): {
        if (!d.useTranslucency)
            return DrawDockWindow(dock);
        const bool high = code == FourCC("pTRN")
                              ? value >= kClickThroughTranslucency
                              : (d.windowTranslucency >= kClickThroughTranslucency ||
                                 d.minimisedWindowTranslucency >= kClickThroughTranslucency);
        if (high != bool(d.allowClicksOnTransparentAreas))
            return SetDockBooleanProperty(dock, FourCC("pATC"), high, noUndo);
        return DrawDockWindow(dock);
    }
    default:
        return noErr;
    }
}

} // namespace

OSStatus SetDockLongProperty(DockHandle dock, OSType code, SInt32 value, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    SInt32 old = 0;
    if (GetDockLongProperty(dock, code, &old) || code == FourCC("ID  ") || code == FourCC("pidx")) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    if (code == FourCC("pHSL") || code == FourCC("pVSL"))
        return SetGridExtent(dock, code, value, noUndo);
    if (code == FourCC("pMNH") || code == FourCC("pMNW"))
        return SetMinimisedSize(dock, code, value, noUndo);
    if (code == FourCC("pPAN")) {
        StoreDockLongProperty(dock, code, value);
        return FinishChange(dock, code, false, false, true, nullptr);
    }
    if (code == FourCC("pLYR")) {
        OSStatus err = SwitchToLayer(dock, SInt16(value), true, false);
        if (REPORT(err))
            return err;
        return FinishChange(dock, code, true, false, noUndo,
                            new TDockAction(kUndoDockProperty, dock, code, old, value, true));
    }
    if (old == value)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    OSStatus err = StoreDockLongProperty(dock, code, value);
    if (!err)
        err = LongEffects(dock, code, value, noUndo);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, value, true));
}

OSStatus SetDockDoubleProperty(DockHandle dock, OSType code, double value, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    double old = 0;
    if (GetDockDoubleProperty(dock, code, &old)) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    if (old == value)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    OSStatus err = StoreDockDoubleProperty(dock, code, value);
    const DockRecord& d = **dock;
    if (!err && code == FourCC("pAFS") && d.useCustomDockFont && d.useAppearanceFont)
        err = Fonts(dock);
    else if (!err && code == FourCC("pTFS") && d.useCustomTabFont && d.useTabAppearanceFont)
        err = Fonts(dock);
    else if (!err && code == FourCC("pTPS") && d.layerTabs)
        err = RedrawDockLayerTabs(dock, true);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, value, true));
}

namespace {

// A dock whose single layer still has the dock's old name (or the default
// layer name) renames that layer with it.
OSStatus RenameSingleLayer(DockHandle dock, CFStringRef oldName, CFStringRef name) {
    if ((*dock)->layerCount != 1)
        return noErr;
    CFStringRef layerName = nullptr;
    if (CopyLayerName(dock, 1, &layerName) || !layerName)
        return noErr;
    const bool follows = oldName && CFStringCompare(layerName, oldName, 0) == kCFCompareEqualTo;
    CFRelease(layerName);
    return follows ? SetLayerNameProperty(dock, 1, FourCC("pnam"), name, true) : noErr;
}

} // namespace

OSStatus SetDockStringProperty(DockHandle dock, OSType code, CFStringRef string, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    CFStringRef oldString = nullptr;
    if (code != FourCC("pnam") && code != FourCC("pTID") && code != FourCC("pFNT") &&
        code != FourCC("pTFN")) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    CopyDockStringProperty(dock, code, &oldString);
    CFRef<CFStringRef> old(oldString);
    const bool equal = (!old && !string) || (old && string && CFEqual(old.get(), string));
    if (equal || !string || (code == FourCC("pTID") && !AcceptsThemeIdentifier(string)))
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    OSStatus err = noErr;
    if (code == FourCC("pnam")) {
        SuspendScreenUpdates();
        err = SetDockName(dock, string);
        if (!err)
            err = RenameSingleLayer(dock, old.get(), string);
        ResumeScreenUpdates();
    } else {
        err = StoreDockStringProperty(dock, code, string);
        if (!err && code == FourCC("pTID"))
            err = LoadDockTheme(dock);
        if (!err)
            err = Fonts(dock);
    }
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, CFTypeRef(old.get()),
                                        CFTypeRef(string), true));
}

OSStatus SetDockPointProperty(DockHandle dock, OSType code, Point point, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    Point old{};
    if ((code != FourCC("pMPS") && code != FourCC("pPOS")) ||
        GetDockPointProperty(dock, code, &old)) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    if (old.h == point.h && old.v == point.v)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    const bool minimised = code == FourCC("pMPS");
    OSStatus err = StoreDockPointProperty(dock, code, point);
    if (!err)
        err = StoreDockPointProperty(dock, minimised ? FourCC("pMOF") : FourCC("pOFF"), Point{});
    if (minimised)
        (*dock)->minimisedOffsetType = 0;
    else
        (*dock)->offsetType = 0;
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, point, true));
}

namespace {

UInt8* HotKeyField(DockHandle dock, OSType code) {
    switch (code) {
    case FourCC("pBHK"):
        return (*dock)->bringToFrontHotKey;
    case FourCC("pHHK"):
        return (*dock)->hideHotKey;
    case FourCC("pMHK"):
        return (*dock)->minimiseHotKey;
    default:
        return nullptr;
    }
}

} // namespace

OSStatus SetDockHotKeyProperty(DockHandle dock, OSType code, const HotKeyChord* hotKey,
                               Boolean noUndo, Boolean noRegister) {
    if (!Usable(dock) || !hotKey)
        return paramErr;
    UInt8* field = HotKeyField(dock, code);
    if (!field) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    HotKeyChord old;
    std::memcpy(&old, field, sizeof old);
    if (EqualHotKeyChords(old, *hotKey))
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    std::memcpy(field, hotKey, sizeof *hotKey);
    OSStatus err = noRegister ? noErr : RegisterHotKeys();
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoItemProperty, dock, code, old, *hotKey, true));
}

OSStatus SetDockIconProperty(DockHandle dock, OSType code, Handle family, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    if (code != FourCC("Icon")) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    Handle old = NewHandle(0);
    if (old && CopyDockIconFamily(dock, old) != noErr) {
        DisposeHandle(old);
        old = nullptr;
    }
    if ((old && family && EqualHandles(old, family)) || (!old && !family)) {
        if (old)
            DisposeHandle(old);
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    }
    OSStatus err = SetDockIconFromIconFamily(dock, family);
    if (!err && (*dock)->minimised && !(*dock)->isDrawer)
        err = DrawDockWindow(dock);
    if (REPORT(err)) {
        if (old)
            DisposeHandle(old);
        return err;
    }
    err = FinishChange(dock, code, true, true, noUndo,
                       new TDockAction(kUndoDockProperty, dock, code, old, family, true));
    if (old)
        DisposeHandle(old);
    return err;
}

OSStatus SetDockArrayProperty(DockHandle dock, OSType code, CFArrayRef array, Boolean noUndo) {
    if (!Usable(dock))
        return paramErr;
    CFArrayRef oldArray = nullptr;
    if (code != FourCC("pVPL") || CopyDockArrayProperty(dock, code, &oldArray)) {
        REPORT(kNoSuchObject);
        return kNoSuchObject;
    }
    CFRef<CFArrayRef> old(oldArray);
    CFRef<CFArrayRef> empty;
    if (!array) { // the stored list stays a valid array
        empty.reset(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
        array = empty.get();
    }
    OSStatus err = StoreDockArrayProperty(dock, code, array);
    if (REPORT(err))
        return err;
    return FinishChange(
        dock, code, true, true, noUndo,
        new TDockAction(kUndoPreference, dock, code, CFTypeRef(old.get()), CFTypeRef(array), true));
}
