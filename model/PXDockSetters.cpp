#include "model/PXDockSetters.h"
#include "model/PXDocks.h"

#include "app/DockAction.h"
#include "app/DockApp.h"
#include "app/LayerAction.h"
#include "app/PXHotKeys.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXIconPreviews.h"
#include "dockwindow/PXLayerTabDrawing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXHandles.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXFileWatch.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menus.h"
#include "platform/services/EventQueue.h"
#include "scripting/PXPropertyEnumerations.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>

#define REPORT(err) ReportError((err), "PXDockSetters", __LINE__)

namespace {

// Systems from which windows can be shown in all Spaces, and kept out of
// Exposé.
constexpr UInt32 kLeopard = 0x1050, kSnowLeopard = 0x1060;
// Translucency values from this one on let clicks through see-through areas.
constexpr SInt32 kClickThroughTranslucency = 231;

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

// Stored drawer edges at the bottom and top of the screen.

// Stored Exposé behaviours of the window (and of the desktop: normal or
// never moving).
enum : UInt8 {
    kExposeNormal = 0,
    kExposeHideDock = 1,
    kExposeAlwaysMove = 2,
    kExposeNeverMove = 3
};
constexpr UInt8 kDesktopExposeNeverMove = 1;

// The window shows the dock's translucency at once.
OSStatus ApplyWindowAlpha(DockHandle dock) {
    if ((*dock)->window)
        (*dock)->window->SetAlphaNow(float(255 - GetDockTranslucency(dock)) / 255.0f);
    return noErr;
}

// "UseTranslucency" switched: clicks through see-through areas follow the
// translucency values (231 and above let them through).
OSStatus TranslucencySwitched(DockHandle dock, Boolean value, Boolean noUndo) {
    const DockRecord& d = **dock;
    const bool anyHigh = d.backgroundTranslucency >= kClickThroughTranslucency ||
                         d.windowTranslucency >= kClickThroughTranslucency ||
                         d.minimisedWindowTranslucency >= kClickThroughTranslucency;
    OSStatus err = noErr;
    if (value && anyHigh && !d.allowClicksOnTransparentAreas)
        err = SetDockBooleanProperty(dock, FourCC("pATC"), true, noUndo);
    else if (!value && d.allowClicksOnTransparentAreas)
        err = SetDockBooleanProperty(dock, FourCC("pATC"), false, noUndo);
    if (!err)
        err = DrawDockWindow(dock);
    return err ? err : ApplyWindowAlpha(dock);
}

// The tab position that pairs with a drawer edge: the side away from it.
OSType TabsAwayFromEdge(UInt8 drawerEdge) {
    OSType tabs = FourCC("Top ");
    LayerTabPositionToEnum(drawerEdge, &tabs);
    return tabs;
}

// A drawer's speed that means it never slides.
constexpr UInt8 kDrawerSpeedNoSlide = 255;

// The window is sized and placed again for a new shape of the dock.
OSStatus RefitDockWindow(DockHandle dock) {
    OSStatus err = ResizeDockWindow(dock, true);
    return err ? err : PlaceDockWindow(dock, false, false);
}

// Saves the window's bounds even while its position is locked.
OSStatus SaveBoundsThroughLock(DockHandle dock) {
    const Boolean locked = (*dock)->lockPosition;
    (*dock)->lockPosition = false;
    OSStatus err = SaveDockWindowBounds(dock, true);
    (*dock)->lockPosition = locked;
    return err;
}

// Turning a dock into a drawer: the tabs it had are kept for when it stops
// being one, and its edge is the one opposite its tabs or, without tabs, the
// screen edge nearest its window; it slides out from where its position
// says.
OSStatus ChooseDrawerEdge(DockHandle dock) {
    (*dock)->showLayersModeBeforeDrawer = (*dock)->layerTabPosition;
    OSType edge = 0;
    Rect window{}, screen{};
    WindowRef macWindow = GetDockWindowRef((*dock)->window);
    if ((*dock)->layerTabs) {
        if ((*dock)->layerTabPosition >= 1 && (*dock)->layerTabPosition <= 4)
            DrawerModeToEnum((*dock)->layerTabPosition, &edge);
    } else if (macWindow && GetWindowBounds(macWindow, kWindowStructureRgn, &window) == noErr &&
               GetDominantScreenRect(&window, &screen, true) == noErr) {
        edge = NearestDrawerEdge(window, screen);
    }
    if (edge) {
        if (OSStatus err = SetDockEnumProperty(dock, FourCC("pDRM"), edge, false))
            return err;
    }
    DockRecord& d = **dock;
    d.drawerOffsetType = 0;
    d.useDrawerWindowPositioningMode = false;
    d.drawerWindowPositioningMode = 0;
    const bool alongTopOrBottom = d.drawerMode == kDrawerAtBottom || d.drawerMode == kDrawerAtTop;
    d.drawerPosition = alongTopOrBottom ? d.position.h : d.position.v;
    d.drawerOffset = 0;
    d.drawerScreenEdge = 0;
    return noErr;
}

// The window is made again for the drawer or the dock; a new drawer starts
// closed at its edge, and a dock that stops being a drawer gets back the
// tabs it had before.
OSStatus DrawerSwitched(DockHandle dock, Boolean value) {
    DockRecord& d = **dock;
    const bool tabsBack = !value && d.showLayersModeBeforeDrawer &&
                          d.showLayersModeBeforeDrawer != d.layerTabPosition;
    if (tabsBack)
        d.layerTabPosition = d.showLayersModeBeforeDrawer;
    OSStatus err = RecreateDockWindow(dock);
    if (!err && (*dock)->isDrawer && !(*dock)->minimised)
        err = MinimiseDock(dock, false);
    if (!err && tabsBack)
        err = NotifyDockWindows(dock, FourCC("pLTP"));
    if (!err)
        err = UpdateNeedMouseTracking();
    if (!err)
        err = UpdateAnyOffscreenDrawer();
    if (!err && (*dock)->lockPosition)
        err = SaveBoundsThroughLock(dock);
    return err;
}

// The window takes the dock's Exposé and Spaces settings. A normally
// behaving window in the always-visible floating class fades away during
// Exposé when the window behaviour or the Spaces setting changed.
OSStatus ApplyExposeOptions(DockHandle dock, OSType code) {
    WindowRef window = GetDockWindowRef((*dock)->window);
    if (!window)
        return noErr;
    const DockRecord& d = **dock;
    bool moves =
        d.windowExposeBehaviour != kExposeHideDock && d.windowExposeBehaviour != kExposeNeverMove;
    bool hides = d.windowExposeBehaviour == kExposeHideDock;
    if (d.windowExposeBehaviour == kExposeNormal && d.utilityClass &&
        (code == FourCC("pWEB") || code == FourCC("pSAS"))) {
        moves = false;
        hides = true;
    }
    return ChangeWindowExposeOptions(window, moves, hides,
                                     d.desktopExposeBehaviour == kDesktopExposeNeverMove,
                                     d.ignoreExpose, d.showInAllSpaces);
}

// The window's title shows the dock's name while the title-bar name is on
// (and the dock is not a minimised tile); the window is placed again for it.
OSStatus ShowNameInTitle(DockHandle dock) {
    const DockRecord& d = **dock;
    CFRef<CFStringRef> name;
    if (d.titlebarName && !(d.minimised && !d.isDrawer)) {
        CFStringRef copied = nullptr;
        if (CopyDockName(dock, &copied) == noErr)
            name.reset(copied);
    }
    SuspendScreenUpdates();
    if (d.window)
        SetDockWindowTitle(d.window, name ? name.get() : CFSTR(""), false);
    OSStatus err = PlaceDockWindow(dock, false, false);
    ResumeScreenUpdates();
    return err;
}

// While the program is in the background, the docks' floating follows a
// change of how a dock floats.
OSStatus FloatingFollows() {
    return gInBackground ? OSStatus(UpdateAllDockWindowsFloating()) : noErr;
}

// The tracking of the mouse over the docks follows, after a window change.
OSStatus ThenTrackMouse(OSStatus err) {
    return err ? err : UpdateNeedMouseTracking();
}

// Turning layer tabs on for a drawer puts them on the side away from its
// screen edge first.
OSStatus LayerTabsSwitched(DockHandle dock, Boolean value) {
    OSStatus err = noErr;
    if (value && (*dock)->isDrawer)
        err =
            SetDockEnumProperty(dock, FourCC("pLTP"), TabsAwayFromEdge((*dock)->drawerMode), false);
    if (!err)
        err = ResizeDockWindow(dock, true);
    if (!err && !value)
        err = ReleaseHiddenAccessibilityElements(dock);
    return err;
}

// A new theme: the theme is loaded, the fonts measured again and the layer
// options windows told; the window is made again, since a theme decides its
// frame, shadow and shape.
OSStatus ThemeOfDockChanged(DockHandle dock, OSType code) {
    OSStatus err = LoadDockTheme(dock);
    if (!err)
        err = CalcDockFontLineHeights(dock);
    if (!err)
        err = InvalidateDockNameLayouts(dock);
    if (!err)
        err = NotifyLayerOptionsWindows(code);
    return err ? err : RecreateDockWindow(dock);
}

// Effects of the settings that change the dock's window as a whole: its
// showing, title, floating, Exposé options and the drawer's state.
OSStatus WindowBooleanEffects(DockHandle dock, OSType code, Boolean value, bool* handled) {
    const DockRecord& d = **dock;
    *handled = true;
    switch (code) {
    case FourCC("pATC"):
    case FourCC("pNSH"):
    case FourCC("pSWT"):
        return RecreateDockWindow(dock);
    case FourCC("pCDT"):
        return ThemeOfDockChanged(dock, code);
    case FourCC("pHID"): {
        OSStatus err = value ? HideDockWindow(dock) : ShowDockWindow(dock, false);
        return err ? err : UpdateHoverAtMouse(dock);
    }
    case FourCC("pMDO"): {
        OSStatus err = noErr;
        if (d.isDrawer && !d.layerTabs)
            err = ResizeDockWindow(dock, true);
        if (!err && d.isDrawer && d.minimised)
            err = PlaceDockWindow(dock, false, false);
        return err ? err : UpdateAnyOffscreenDrawer();
    }
    case FourCC("pDRI"):
        if (d.minimised && !d.isDrawer) {
            if (OSStatus err = DrawDockWindow(dock))
                return err;
        }
        return ResizeDockWindow(dock, true);
    case FourCC("pFDW"):
        return FloatingFollows();
    case FourCC("pSNT"):
        return ShowNameInTitle(dock);
    case FourCC("pSAS"):
        return gSystemVersion >= kLeopard ? ApplyExposeOptions(dock, code) : noErr;
    case FourCC("pIEX"):
        return gSystemVersion >= kSnowLeopard ? ApplyExposeOptions(dock, code) : noErr;
    case FourCC("pLPS"):
        AdjustCursorNow();
        return value ? noErr : SaveDockWindowBounds(dock, true);
    case FourCC("pSLT"):
        return LayerTabsSwitched(dock, value);
    case FourCC("pDRW"):
        return DrawerSwitched(dock, value);
    case FourCC("pFIN"): {
        ClearHoverState();
        Point where{};
        GetGlobalMouse(&where);
        return TrackMouseOverDocks(where, false);
    }
    default:
        *handled = false;
        return noErr;
    }
}

OSStatus BooleanEffects(DockHandle dock, OSType code, Boolean value, Boolean noUndo) {
    bool handled = false;
    OSStatus err = WindowBooleanEffects(dock, code, value, &handled);
    if (handled)
        return err;
    const DockRecord& d = **dock;
    switch (code) {
    case FourCC("pSHN"):
        if (!value && d.iconSize == 0)
            err = SetDockLongProperty(dock, FourCC("pISZ"), 16, noUndo);
        else
            err = ResizeDockWindow(dock, true);
        return ThenTrackMouse(err);
    case FourCC("pSNB"):
        return ThenTrackMouse(ResizeDockWindow(dock, true));
    case FourCC("pMOM"): {
        OSStatus err = UpdateNeedMouseTracking();
        if (!err && value && d.isDrawer && !d.minimised)
            err = MinimiseDock(dock, false);
        return err;
    }
    case FourCC("pIRF"):
    case FourCC("pCTI"):
        return ResizeDockWindow(dock, true);
    case FourCC("pLCK"):
        return gPrefs.ShowStatusIconsInNameBar && d.currentItemName ? RedrawDockNameBar(dock)
                                                                    : noErr;
    case FourCC("pSAB"):
        return DeselectAllSlots(dock, true, nullptr, false, false, false);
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
        return d.useCustomDockFont ? DrawDockWindow(dock) : noErr;
    case FourCC("pTSM"):
        return d.useCustomTabFont ? DrawDockWindow(dock) : noErr;
    case FourCC("pSVI"):
    case FourCC("pSHI"):
        return DrawDockWindow(dock);
    case FourCC("pUHK"):
        return RegisterHotKeys();
    case FourCC("pSIP"): {
        OSStatus err = value ? LoadIconPreviews(dock) : DiscardIconPreviews(dock);
        return err ? err : DrawDockWindow(dock);
    }
    case FourCC("pUTR"):
        return ThenTrackMouse(TranslucencySwitched(dock, value, noUndo));
    case FourCC("pMIF"):
    case FourCC("pMIB"):
        if (value && (d.showForApplication == 3 || d.showForApplication == 4))
            return SetDockEnumProperty(dock, FourCC("pSFP"), FourCC("pShA"), true);
        return noErr;
    default:
        return noErr;
    }
}

// What happens before a dock becomes a drawer or stops being one.
OSStatus BeforeDrawerSwitch(DockHandle dock, Boolean value) {
    if (value)
        return ChooseDrawerEdge(dock);
    (*dock)->temporaryFloat = false;
    return noErr;
}

// "Minimised" is changed by the window's own minimising and restoring,
// which size, place and fade the window for the new state.
OSStatus MinimiseOrRestore(DockHandle dock, Boolean minimise) {
    OSStatus err = minimise ? MinimiseDock(dock, false) : MaximiseDock(dock, false, false);
    return err ? err : ReleaseHiddenAccessibilityElements(dock);
}

// Whether a change of "Minimised" happens on its own (not dirtying).
bool AutomaticMinimise(const DockRecord& d) {
    return (d.isDrawer && d.maximiseOnMouse) || d.minimiseInBackground || d.maximiseInForeground ||
           d.showForApplication == 3 || d.showForApplication == 4;
}

} // namespace

OSStatus SetDockBooleanProperty(DockHandle dock, OSType code, Boolean value, Boolean noUndo) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockBooleanProperty(dock, code, value ? 1 : 0)) {
        REPORT(err);
        return err;
    }
    value = value ? 1 : 0;
    Boolean old = 0;
    if (GetDockBooleanProperty(dock, code, &old) || code == FourCC("pMDR") ||
        code == FourCC("pUDP") || code == FourCC("pMUW") || code == FourCC("pPRC") ||
        code == FourCC("pUWP")) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    if (old == value)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    const bool dirties = code != FourCC("pMIN") || !AutomaticMinimise(**dock);
    OSStatus err = code == FourCC("pDRW") ? BeforeDrawerSwitch(dock, value) : noErr;
    if (!err && code == FourCC("pMIN"))
        err = MinimiseOrRestore(dock, value);
    else if (!err)
        err = StoreDockBooleanProperty(dock, code, value);
    if (!err && code == FourCC("pDRW") && !value)
        (*dock)->minimised = false;
    if (!err)
        err = BooleanEffects(dock, code, value, noUndo);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, dirties, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, value, true));
}

namespace {

// Codes whose enumerators outside their own list are refused (-50); the
// others store their map's fall-back value.
constexpr OSType kStrictEnumCodes[] = {FourCC("pDFM"), FourCC("pDRM"), FourCC("pLTP"),
                                       FourCC("pSFP"), FourCC("pNBP"), FourCC("pSNM"),
                                       FourCC("pWTP")};

template <size_t N> bool Among(OSType code, const OSType (&codes)[N]) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// A drawer's tabs sit on the side away from its screen edge: a new edge
// moves the tabs with it (which refits the window), and a drawer that
// slides comes in again at its new edge.
OSStatus DrawerEdgeChanged(DockHandle dock) {
    DockRecord& d = **dock;
    if (!d.isDrawer)
        return noErr;
    OSStatus err = SaveBoundsThroughLock(dock);
    if (!err && d.drawerSpeed != kDrawerSpeedNoSlide && d.minimised)
        (*dock)->minimised = false;
    if (!err && (!(*dock)->layerTabs || (*dock)->layerTabPosition == (*dock)->drawerMode))
        err = RefitDockWindow(dock);
    else if (!err)
        err =
            SetDockEnumProperty(dock, FourCC("pLTP"), TabsAwayFromEdge((*dock)->drawerMode), false);
    if (!err && (*dock)->drawerSpeed != kDrawerSpeedNoSlide)
        err = SetDockBooleanProperty(dock, FourCC("pMIN"), true, false);
    return err;
}

// New tabs of a drawer move its edge with them.
OSStatus TabPositionChanged(DockHandle dock) {
    const DockRecord& d = **dock;
    if (!d.isDrawer)
        return d.layerTabs ? ResizeDockWindow(dock, true) : noErr;
    if (!d.layerTabs || d.layerTabPosition == d.drawerMode)
        return RefitDockWindow(dock);
    OSType edge = FourCC("Botm");
    DrawerModeToEnum(d.layerTabPosition, &edge);
    return SetDockEnumProperty(dock, FourCC("pDRM"), edge, false);
}

// Docks shown only for an application: showing in its place turns the
// background and foreground switches off; always showing un-hides the dock.
OSStatus ShowForApplicationChanged(DockHandle dock) {
    const UInt8 mode = (*dock)->showForApplication;
    if (mode == 3 || mode == 4) {
        OSStatus err = SetDockBooleanProperty(dock, FourCC("pMIB"), false, true);
        return err ? err : SetDockBooleanProperty(dock, FourCC("pMIF"), false, true);
    }
    return mode == 0 ? SetDockBooleanProperty(dock, FourCC("pHID"), false, true) : noErr;
}

// The window is placed and drawn again for the new way of showing names.
OSStatus ShowNameModeChanged(DockHandle dock) {
    if (!(*dock)->window)
        return noErr;
    SuspendScreenUpdates();
    OSStatus err = PlaceDockWindow(dock, false, false);
    if (!err)
        err = DrawDockWindow(dock);
    ResumeScreenUpdates();
    return err;
}

OSStatus EnumEffects(DockHandle dock, OSType code) {
    const DockRecord& d = **dock;
    switch (code) {
    case FourCC("pAPF"):
        return d.useCustomDockFont && d.useAppearanceFont ? Fonts(dock) : noErr;
    case FourCC("pATF"):
        return d.useCustomTabFont && d.useTabAppearanceFont ? Fonts(dock) : noErr;
    case FourCC("pDEB"):
    case FourCC("pWEB"):
        return ApplyExposeOptions(dock, code);
    case FourCC("pDFM"):
        return FloatingFollows();
    case FourCC("pDRM"):
        return DrawerEdgeChanged(dock);
    case FourCC("pLTP"):
        return TabPositionChanged(dock);
    case FourCC("pNBP"):
        if (!d.currentItemName)
            return noErr;
        if (OSStatus err = UpdateNeedMouseTracking())
            return err;
        return ResizeDockWindow(dock, true);
    case FourCC("pSFP"):
        return ShowForApplicationChanged(dock);
    case FourCC("pSNM"):
        return ShowNameModeChanged(dock);
    case FourCC("pWTP"):
        return d.titlebar && !d.isDrawer ? RecreateDockWindow(dock) : noErr;
    case FourCC("pDTF"):
        return DrawDockWindow(dock);
    case FourCC("pLTR"):
    case FourCC("pTRD"):
    case FourCC("pTRQ"):
        return PreviewLayerTransition(dock);
    default:
        return noErr;
    }
}

} // namespace

OSStatus SetDockEnumProperty(DockHandle dock, OSType code, OSType enumerator, Boolean noUndo) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockEnumProperty(dock, code, enumerator)) {
        REPORT(err);
        return err;
    }
    OSType old = 0;
    if (GetDockEnumProperty(dock, code, &old) || code == FourCC("kDKD")) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    if (old == enumerator)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    if (code == FourCC("pSNM"))
        SaveDockWindowBounds(dock, false);
    OSStatus err = StoreDockEnumProperty(dock, code, enumerator);
    OSType stored = 0;
    if (!err && Among(code, kStrictEnumCodes) &&
        (GetDockEnumProperty(dock, code, &stored) || stored != enumerator)) {
        StoreDockEnumProperty(dock, code, old); // not one of the code's enumerators
        return paramErr;
    }
    if (!err)
        err = EnumEffects(dock, code);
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

// Sizes of items changed: the window follows, then windows waiting for an
// update are drawn.
OSStatus ResizeForItems(DockHandle dock) {
    OSStatus err = ResizeDockWindow(dock, true);
    return err ? err : UpdatePendingWindows();
}

// Translucency values: clicks through see-through areas follow them while
// translucency is used, and the window shows the new translucency.
OSStatus TranslucencyChanged(DockHandle dock, OSType code, SInt32 value, Boolean noUndo) {
    const DockRecord& d = **dock;
    if (d.useTranslucency) {
        const bool high = code == FourCC("pTRN")
                              ? value >= kClickThroughTranslucency
                              : (d.windowTranslucency >= kClickThroughTranslucency ||
                                 d.minimisedWindowTranslucency >= kClickThroughTranslucency);
        if (high != bool(d.allowClicksOnTransparentAreas)) {
            if (OSStatus err = SetDockBooleanProperty(dock, FourCC("pATC"), high, noUndo))
                return err;
        }
    }
    // The background's translucency is drawn in the window's content.
    if (code == FourCC("pTRN"))
        return DrawDockWindow(dock);
    if ((*dock)->useTranslucency)
        ApplyWindowAlpha(dock);
    return UpdateNeedMouseTracking();
}

// A new drawer position starts from the screen's edge with no offset; a
// drawer goes there at once.
OSStatus DrawerPositionChanged(DockHandle dock) {
    (*dock)->drawerOffset = 0;
    (*dock)->drawerScreenEdge = 0;
    (*dock)->drawerOffsetType = 0;
    if (!(*dock)->isDrawer)
        return noErr;
    OSStatus err = PlaceDockWindow(dock, false, false);
    return err ? err : SaveDockWindowBounds(dock, true);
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
        return ResizeForItems(dock);
    case FourCC("pISZ"):
        if (value == 0 && !d.showName)
            return SetDockBooleanProperty(dock, FourCC("pSHN"), true, noUndo);
        return ResizeForItems(dock);
    case FourCC("pDPS"):
        return DrawerPositionChanged(dock);
    case FourCC("pTRN"):
    case FourCC("pWTR"):
    case FourCC("pMWT"):
        return TranslucencyChanged(dock, code, value, noUndo);
    default:
        return noErr;
    }
}

} // namespace

OSStatus SetDockLongProperty(DockHandle dock, OSType code, SInt32 value, Boolean noUndo) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockLongProperty(dock, code, value)) {
        REPORT(err);
        return err;
    }
    SInt32 old = 0;
    if (GetDockLongProperty(dock, code, &old) || code == FourCC("ID  ") || code == FourCC("pidx")) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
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
    // The font size is snapped to a size the font offers; the undo keeps the
    // size given.
    const SInt32 stored = code == FourCC("pSIZ") ? ConstrainFontSize(SInt16(value)) : value;
    OSStatus err = StoreDockLongProperty(dock, code, stored);
    if (!err)
        err = LongEffects(dock, code, value, noUndo);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, value, true));
}

OSStatus SetDockDoubleProperty(DockHandle dock, OSType code, double value, Boolean noUndo) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockDoubleProperty(dock, code, value)) {
        REPORT(err);
        return err;
    }
    double old = 0;
    if (GetDockDoubleProperty(dock, code, &old)) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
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
    CFStringRef copied = nullptr;
    if (CopyLayerName(dock, 1, &copied) || !copied)
        return noErr;
    CFRef<CFStringRef> layerName(copied);
    CFRef<CFStringRef> defaultName(CopyDefaultLayerName());
    const bool follows = (oldName && CFStringIsEquivalent(layerName.get(), oldName)) ||
                         (defaultName && CFStringIsEquivalent(layerName.get(), defaultName.get()));
    return follows ? SetLayerNameProperty(dock, 1, FourCC("pnam"), name, true) : noErr;
}

// The name shows on a minimised tile (unless it shows the icon) and in the
// title bar.
OSStatus DockRenamed(DockHandle dock, CFStringRef oldName, CFStringRef name) {
    SuspendScreenUpdates();
    OSStatus err = SetDockName(dock, name);
    const DockRecord& d = **dock;
    if (!err && d.minimised && !d.isDrawer && !d.drawIconInMinimisedDock)
        err = DrawDockWindow(dock);
    if (!err && d.titlebarName && (!d.minimised || d.isDrawer))
        err = PlaceDockWindow(dock, false, false);
    if (!err)
        err = RenameSingleLayer(dock, oldName, name);
    ResumeScreenUpdates();
    return err;
}

// A new theme identifier is stored and takes effect.
OSStatus ThemeChanged(DockHandle dock, CFStringRef identifier) {
    OSStatus err = StoreDockStringProperty(dock, FourCC("pTID"), identifier);
    return err ? err : ThemeOfDockChanged(dock, FourCC("pTID"));
}

// The font's own name for a font name, and its number; false when the name
// names no font the program can use.
bool ResolveFontName(CFStringRef name, SInt16* number, CFRef<CFStringRef>* ownName) {
    Str255 pascal = {0};
    if (!name || !CFStringGetPascalString(name, pascal, sizeof pascal, GetAppTextEncoding()))
        return false;
    GetFNum(pascal, number);
    Str255 own = {0};
    GetFontName(*number, own);
    ownName->reset(CFStringCreateWithPascalString(nullptr, own, GetAppTextEncoding()));
    return bool(*ownName);
}

// The font's own name of a font number, for the undo action.
CFRef<CFStringRef> CopyFontNameOf(SInt16 number) {
    Str255 own = {0};
    GetFontName(number, own);
    return CFRef<CFStringRef>(CFStringCreateWithPascalString(nullptr, own, GetAppTextEncoding()));
}

// The dock or tab font: the number the name stands for is stored with the
// font's own name; the fonts are measured again while that font is used.
OSStatus SetFontName(DockHandle dock, OSType code, CFStringRef string, Boolean noUndo) {
    const bool tabs = code == FourCC("pTFN");
    SInt16& numberField = tabs ? (*dock)->tabFontNumber : (*dock)->labelFontNumber;
    SInt16 number = 0;
    CFRef<CFStringRef> ownName;
    if (!ResolveFontName(string, &number, &ownName) || number == numberField)
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    CFRef<CFStringRef> oldName = CopyFontNameOf(numberField);
    OSStatus err = StoreDockStringProperty(dock, code, ownName.get());
    const DockRecord& d = **dock;
    const bool used = tabs ? d.useCustomTabFont && !d.useTabAppearanceFont
                           : d.useCustomDockFont && !d.useAppearanceFont;
    if (!err && used)
        err = Fonts(dock);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, CFTypeRef(oldName.get()),
                                        CFTypeRef(ownName.get()), true));
}

} // namespace

OSStatus SetDockStringProperty(DockHandle dock, OSType code, CFStringRef string, Boolean noUndo) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockStringProperty(dock, code, string)) {
        REPORT(err);
        return err;
    }
    if (code != FourCC("pnam") && code != FourCC("pTID") && code != FourCC("pFNT") &&
        code != FourCC("pTFN")) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    if (code == FourCC("pFNT") || code == FourCC("pTFN"))
        return SetFontName(dock, code, string, noUndo);
    CFStringRef oldString = nullptr;
    CopyDockStringProperty(dock, code, &oldString);
    CFRef<CFStringRef> old(oldString);
    // Names compare as the user reads them, identifiers exactly.
    const bool equal =
        (!old && !string) || (old && string &&
                              (code == FourCC("pnam") ? CFStringIsEquivalent(old.get(), string)
                                                      : CFEqual(old.get(), string)));
    if (equal || !string || (code == FourCC("pTID") && !AcceptsThemeIdentifier(string)))
        return FinishChange(dock, code, false, true, noUndo, nullptr);
    OSStatus err =
        code == FourCC("pnam") ? DockRenamed(dock, old.get(), string) : ThemeChanged(dock, string);
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, CFTypeRef(old.get()),
                                        CFTypeRef(string), true));
}

namespace {

// Stores a new (minimised) position with no offset and moves the window
// there when it shows that state.
OSStatus MovePositionOf(DockHandle dock, OSType code, Point old, Point point, Boolean noUndo) {
    const bool minimised = code == FourCC("pMPS");
    OSStatus err = StoreDockPointProperty(dock, code, point);
    if (!err)
        err = StoreDockPointProperty(dock, minimised ? FourCC("pMOF") : FourCC("pOFF"), Point{});
    (minimised ? (*dock)->minimisedOffsetType : (*dock)->offsetType) = 0;
    const bool shownMinimised = (*dock)->minimised && !(*dock)->isDrawer;
    if (!err && minimised == shownMinimised) {
        err = MoveDockWindowOnScreen(dock, point, false, false);
        if (!err)
            err = SaveDockWindowBounds(dock, true);
    }
    if (REPORT(err))
        return err;
    return FinishChange(dock, code, true, true, noUndo,
                        new TDockAction(kUndoDockProperty, dock, code, old, point, true));
}

} // namespace

// The window goes to a new position of the state it is shown in (a
// minimised tile or the full dock); the bounds are saved again afterwards,
// also for an unchanged position.
OSStatus SetDockPointProperty(DockHandle dock, OSType code, Point point, Boolean noUndo) {
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockPointProperty(dock, code, point)) {
        REPORT(err);
        return err;
    }
    Point old{};
    if ((code != FourCC("pMPS") && code != FourCC("pPOS")) ||
        GetDockPointProperty(dock, code, &old)) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    OSStatus err = noErr;
    if (old.h == point.h && old.v == point.v)
        err = FinishChange(dock, code, false, true, noUndo, nullptr);
    else
        err = MovePositionOf(dock, code, old, point, noUndo);
    return err ? err : SaveDockWindowBounds(dock, true);
}

OSStatus SetDockHotKeyProperty(DockHandle dock, OSType code, const HotKeyChord* hotKey,
                               Boolean noUndo, Boolean noRegister) {
    if (!DockIsUsable(dock) || !hotKey)
        return paramErr;
    if (OSStatus err = RecordDockHotKeyProperty(dock, code, hotKey)) {
        REPORT(err);
        return err;
    }
    UInt8* field = DockHotKeyField(*dock, code);
    if (!field) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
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
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockIconProperty(dock, code, family)) {
        REPORT(err);
        return err;
    }
    if (code != FourCC("Icon")) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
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
    if (!DockIsUsable(dock))
        return paramErr;
    if (OSStatus err = RecordDockArrayProperty(dock, code, array)) {
        REPORT(err);
        return err;
    }
    CFArrayRef oldArray = nullptr;
    if (code != FourCC("pVPL") || CopyDockArrayProperty(dock, code, &oldArray)) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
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

OSType NearestDrawerEdge(const Rect& window, const Rect& screen) {
    const SInt32 top = window.top - screen.top, bottom = screen.bottom - window.bottom;
    const SInt32 left = window.left - screen.left, right = screen.right - window.right;
    if (top < bottom && top < left && top < right)
        return FourCC("Top ");
    if (bottom < top && bottom < left && bottom < right)
        return FourCC("Botm");
    if (right < top && right < bottom && right < left)
        return FourCC("Rigt");
    if (left < top && left < bottom && left < right)
        return FourCC("Left");
    if (window.bottom - window.top >= window.right - window.left)
        return top < bottom ? FourCC("Top ") : FourCC("Botm");
    return left <= right ? FourCC("Left") : FourCC("Rigt");
}
