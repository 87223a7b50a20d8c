/*
 * Turns a pointer resting at a screen corner or edge into an action, or into the opening of a
 * drawer hidden off the screen. The edge tests read the region, rectangle and single-screen flag
 * set by BuildDesktopRegion, so it must run before TrackHotSpots. Each step reads the pointer
 * once, marks the places it lies in, then advances the hot-spot watch and the drawer watch. Each
 * watch keeps a record between steps: arrival starts the clock, a later step acts and disarms, and
 * leaving resets it.
 */
#include "app/PXHotSpots.h"

#include "app/DockApp.h"
#include "app/PXEveryDockActions.h"
#include "app/PXSounds.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/services/EventQueue.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXHotSpots", __LINE__)

namespace {

// The order matters: TrackHotSpots takes the lowest number detected, so a corner wins over the
// edges that meet in it, and Detect treats numbers from kTop up as edges. kHotSpotCount equals
// kLeft, so loops include it.
enum HotSpot : int {
    kNoHotSpot = 0,
    kTopLeft = 1,
    kTopRight,
    kBottomRight,
    kBottomLeft,
    kTop,
    kRight,
    kBottom,
    kLeft,
    kHotSpotCount = 8
};

enum HotSpotAction : UInt8 {
    kDoNothing = 0,
    kBringToFront,
    kHideAllDocks,
    kShowAllDocks,
    kMinimiseAllDocks,
    kMaximiseAllDocks,
    kFloatAllDocks,
    kUnfloatAllDocks,
    kToggleDockHiding,
    kToggleDockMinimising,
    kToggleDockFloating,
    kFloatDesktopTrash
};

// Drawer edges ('pDRM').
enum : UInt8 { kDrawerBottom = 1, kDrawerTop = 2, kDrawerRight = 3, kDrawerLeft = 4 };

// The visit in progress. armed drops once the action has succeeded and returns only with a new
// arrival or a reset, which keeps a resting pointer from firing again.
struct SpotWatch {
    int current = kNoHotSpot;
    bool armed = true;
    bool buttonOnArrival = false;
    UInt32 arrivalTick = 0;
};

struct DrawerWatch {
    // Only compared with the present candidate or tested for null, so a handle left from an
    // earlier step is not followed.
    DockHandle drawer = nullptr;
    UInt32 tick = 0;
    bool armed = true;
};

SpotWatch gSpot;
DrawerWatch gDrawer;
bool gSingleScreen = false;
Rect gLastScreen = {0, 0, 0, 0};
bool gTemporaryTrashFloat = false;

UInt8 ActionOf(int spot) {
    switch (spot) {
    case kTopLeft:
        return gPrefs.TopLeftHotspotAction;
    case kTopRight:
        return gPrefs.TopRightHotspotAction;
    case kBottomRight:
        return gPrefs.BottomRightHotspotAction;
    case kBottomLeft:
        return gPrefs.BottomLeftHotspotAction;
    case kTop:
        return gPrefs.TopHotspotAction;
    case kRight:
        return gPrefs.RightHotspotAction;
    case kBottom:
        return gPrefs.BottomHotspotAction;
    case kLeft:
        return gPrefs.LeftHotspotAction;
    default:
        return kDoNothing;
    }
}

bool AnyAction() {
    for (int spot = kTopLeft; spot <= kHotSpotCount; ++spot)
        if (ActionOf(spot) != kDoNothing)
            return true;
    return false;
}

bool Outside(SInt16 v, SInt16 h) {
    return !gDesktopRgn || !PtInRgn(Point{v, h}, gDesktopRgn);
}

// Several screens: the place is a hot spot where every probe point lies off
// the desktop.
bool ProbesOutside(int spot, Point p) {
    // A corner needs three probes two pixels away: sideways, vertically and diagonally. With the
    // desktop's top-left corner at 0,0, the point 1,1 probes row and column -1 and passes; column
    // 2 probes column 0, still on the desktop, and fails. A border shared with another screen
    // fails likewise.
    const SInt16 v = p.v, h = p.h;
    switch (spot) {
    case kTopLeft:
        return Outside(v, h - 2) && Outside(v - 2, h) && Outside(v - 2, h - 2);
    case kTopRight:
        return Outside(v, h + 2) && Outside(v - 2, h) && Outside(v - 2, h + 2);
    case kBottomRight:
        return Outside(v, h + 2) && Outside(v + 2, h) && Outside(v + 2, h + 2);
    case kBottomLeft:
        return Outside(v, h - 2) && Outside(v + 2, h) && Outside(v + 2, h - 2);
    case kTop:
        return Outside(v - 1, h);
    case kRight:
        return Outside(v, h + 1);
    case kBottom:
        return Outside(v + 1, h);
    default:
        return Outside(v, h - 1);
    }
}

// One screen: the corners are 2 x 2 pixels, the edges the outermost row or
// column.
bool OnScreenEdge(int spot, Point p) {
    // The rectangle's right and bottom are exclusive: with right at 1024, the right corners take
    // columns 1022 and 1023, the right edge only 1023.
    const Rect& r = gLastScreen;
    bool left = p.h == r.left || p.h == r.left + 1,
         right = p.h == r.right - 1 || p.h == r.right - 2;
    bool top = p.v == r.top || p.v == r.top + 1,
         bottom = p.v == r.bottom - 1 || p.v == r.bottom - 2;
    switch (spot) {
    case kTopLeft:
        return left && top;
    case kTopRight:
        return right && top;
    case kBottomRight:
        return right && bottom;
    case kBottomLeft:
        return left && bottom;
    case kTop:
        return p.v == r.top;
    case kRight:
        return p.h == r.right - 1;
    case kBottom:
        return p.v == r.bottom - 1;
    default:
        return p.h == r.left;
    }
}

// Which places hold the pointer; only places with an action are tested, and
// the edges also while some drawer moves off the screen.
void Detect(Point mouse, bool detected[kHotSpotCount + 1]) {
    for (int spot = kTopLeft; spot <= kHotSpotCount; ++spot) {
        // Drawers need no corner tests of their own, because the outermost corner pixel already
        // lies in both adjoining edges.
        bool tested = ActionOf(spot) != kDoNothing || (spot >= kTop && gAnyOffscreenDrawer);
        detected[spot] =
            tested && (gSingleScreen ? OnScreenEdge(spot, mouse) : ProbesOutside(spot, mouse));
    }
}

OSStatus RunAction(UInt8 action) {
    switch (action) {
    case kBringToFront:
        return BringProgramForward();
    case kHideAllDocks:
        return SetDocksHidden(true);
    case kShowAllDocks:
        return SetDocksHidden(false);
    case kMinimiseAllDocks:
        return MinimiseAllDocks();
    case kMaximiseAllDocks:
        return MaximiseAllDocks();
    case kFloatAllDocks:
        return SetEveryDockBoolean(FourCC("pFDW"), true);
    case kUnfloatAllDocks:
        return SetEveryDockBoolean(FourCC("pFDW"), false);
    case kToggleDockHiding:
        return ToggleDocksHidden();
    case kToggleDockMinimising:
        return ToggleEveryDockBoolean(FourCC("pMIN"));
    case kToggleDockFloating:
        return ToggleEveryDockBoolean(FourCC("pFDW"));
    case kFloatDesktopTrash:
        return ToggleFloatDesktopTrash();
    default:
        return noErr;
    }
}

// Without the allowing preference, the button must be up on arrival and now, and the second
// preference has no effect. With both on, it must be down at both moments, so a press made after
// arrival does not count.
bool ButtonAllowsFiring(bool heldNow) {
    if (!gPrefs.AllowHotSpotActivationWithMouseButtonDown)
        return !gSpot.buttonOnArrival && !heldNow;
    if (!gPrefs.OnlyActivateHotSpotsWithMouseButtonDown)
        return true;
    return gSpot.buttonOnArrival && heldNow;
}

// Holds firing back without touching the arrival ticks, so a delay that runs out meanwhile lets
// the watch act on the first step afterwards.
bool Quiet() {
    return gMenuBeingTracked || gMenuBarHidden;
}

// Steps 3 and 4: arrival, firing once, leaving.
OSStatus StepHotSpot(int spot, UInt32 now) {
    // An edge may be detected just for a drawer; without an action of its own it counts here as no
    // place at all.
    if (spot == kNoHotSpot || ActionOf(spot) == kDoNothing) {
        gSpot = SpotWatch{};
        return noErr;
    }
    if (spot != gSpot.current) {
        gSpot.current = spot;
        gSpot.armed = true;
        gSpot.arrivalTick = now;
        bool recordButton = !gPrefs.AllowHotSpotActivationWithMouseButtonDown ||
                            gPrefs.OnlyActivateHotSpotsWithMouseButtonDown;
        gSpot.buttonOnArrival = recordButton && Button();
        return noErr;
    }
    // The unsigned difference survives a wrap of the tick count, and the comparison is strict:
    // after arrival at 1000 with a delay of 30, tick 1030 does not fire and 1031 does. A blocked
    // step leaves the watch armed for a later one.
    if (!gSpot.armed || !(now - gSpot.arrivalTick > gPrefs.HotCornerSwitchDelay) || Quiet() ||
        !ButtonAllowsFiring(Button()) || IsScreenSaverRunning())
        return noErr;
    if (gPrefs.UseSounds == 1)
        PlaySoundForEvent(FourCC("pSHS"));
    OSStatus err = RunAction(ActionOf(spot));
    if (REPORT(err))
        return err;
    gSpot.armed = false;
    return noErr;
}

// A corner counts for both its edges. On a single screen starting at 0,0, the point 1,1 is outside
// the top row, yet a top drawer accepts it if the top-left corner has an action.
bool EdgeMatches(UInt8 edge, const bool zone[kHotSpotCount + 1]) {
    bool top = zone[kTop] || zone[kTopLeft] || zone[kTopRight];
    bool bottom = zone[kBottom] || zone[kBottomLeft] || zone[kBottomRight];
    bool left = zone[kLeft] || zone[kTopLeft] || zone[kBottomLeft];
    bool right = zone[kRight] || zone[kTopRight] || zone[kBottomRight];
    return (edge == kDrawerTop && top) || (edge == kDrawerBottom && bottom) ||
           (edge == kDrawerRight && right) || (edge == kDrawerLeft && left);
}

// The pointer lies in front of the drawer along its edge; for a drawer
// that shows layer tabs, unless the full edge opens it ('pAFE'), in front of
// its tabs.
bool InFrontOfDrawer(DockHandle dock, Point mouse) {
    Rect bounds;
    if (!GetDockWindowBounds((*dock)->window, &bounds))
        return false;
    if ((*dock)->layerTabs && !(*dock)->maximiseOnFullEdgeOfOffscreenDrawer &&
        !IsPointAlongLayerTabs(dock, mouse))
        return false;
    UInt8 edge = (*dock)->drawerMode;
    if (edge == kDrawerTop || edge == kDrawerBottom)
        return bounds.left <= mouse.h && mouse.h < bounds.right;
    return bounds.top <= mouse.v && mouse.v < bounds.bottom;
}

// With 'pDSL', the drawer opens on the layer whose tab is in front of the
// pointer.
OSStatus SwitchToTabUnderPointer(DockHandle dock, Point mouse) {
    SInt16 layer = 0;
    if (!(*dock)->switchDrawerLayerOnMaximise || !(*dock)->layerTabs || (*dock)->layerCount < 2 ||
        !FindLayerTabAtPoint(dock, mouse, &layer, false) || layer == (*dock)->currentLayer)
        return noErr;
    return SwitchToLayer(dock, layer, false, false);
}

// The first match in dock order wins. An open drawer still matches, which keeps its record, and so
// its disarmed state, while the pointer stays at the edge.
DockHandle DrawerCandidate(Point mouse, const bool zone[kHotSpotCount + 1]) {
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        DockHandle dock = GetIndDock(i);
        if (!(*dock)->moveDrawerCompletelyOffscreen || !(*dock)->isDrawer || (*dock)->hidden ||
            !EdgeMatches((*dock)->drawerMode, zone) || !(*dock)->window ||
            (!(*dock)->maximiseOnMouse && !Button()) || !InFrontOfDrawer(dock, mouse))
            continue;
        return dock;
    }
    return nullptr;
}

// Step 5: an off-screen drawer opens once the pointer has rested in front of
// it for 'pDMD' ticks.
OSStatus StepDrawer(Point mouse, const bool zone[kHotSpotCount + 1], UInt32 now) {
    if (!gAnyOffscreenDrawer || gPrefs.DocksHidden || Quiet())
        return noErr;
    DockHandle dock = DrawerCandidate(mouse, zone);
    // Another dock's window over the place of a closed drawer takes the pointer: the candidate is
    // dropped, and its delay starts afresh once it is uncovered.
    if (dock && (*dock)->minimised && !(*dock)->maximiseDrawerEvenWhenObscured) {
        WindowRef window = nullptr;
        DockHandle under = nullptr;
        if (FindDockWindowAtPoint(mouse, &window, &under, false, false) && under != dock)
            dock = nullptr;
    }
    if (!dock) {
        gDrawer = DrawerWatch{};
        return noErr;
    }
    if (dock != gDrawer.drawer) {
        gDrawer = DrawerWatch{dock, now, true};
        return noErr;
    }
    if (!gDrawer.armed || !(now - gDrawer.tick > gPrefs.DragDockMaximiseDelay) ||
        !(*dock)->minimised || IsDockWindowFading((*dock)->window) || IsScreenSaverRunning())
        return noErr;
    // Switched while the drawer is still closed, so that it opens on the chosen layer; a failure
    // leaves it closed.
    OSStatus err = SwitchToTabUnderPointer(dock, mouse);
    if (REPORT(err))
        return err;
    err = SetDockBooleanProperty(dock, FourCC("pMIN"), false, true);
    if (REPORT(err))
        return err;
    // Shown for the pointer at the edge: it closes again once the pointer
    // has been in it and left.
    (*dock)->drawerTracking[kTrackShownTemporarily] = 1;
    (*dock)->drawerTracking[kTrackMouseHasBeenInside] = 0;
    // The watch is armed again only when the candidate goes away or changes, so a drawer closed
    // under a resting pointer stays closed.
    gDrawer.armed = false;
    return noErr;
}

} // namespace

OSStatus BuildDesktopRegion() {
    if (!gDesktopRgn)
        gDesktopRgn = NewRgn();
    RgnHandle screen = NewRgn();
    // An existing region keeps its former contents on failure, as it is emptied only after this
    // test.
    if (!gDesktopRgn || !screen) {
        if (screen)
            DisposeRgn(screen);
        return memFullErr;
    }
    SetEmptyRgn(gDesktopRgn);
    int screens = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        if (!TestDeviceAttribute(device, screenDevice) ||
            !TestDeviceAttribute(device, screenActive))
            continue;
        // Each active screen overwrites this, so it describes the whole desktop only when one was
        // counted, the case in which Detect uses it.
        gLastScreen = (*device)->gdRect;
        RectRgn(screen, &gLastScreen);
        UnionRgn(gDesktopRgn, screen, gDesktopRgn);
        ++screens;
    }
    gSingleScreen = screens == 1;
    DisposeRgn(screen);
    return noErr;
}

OSStatus TrackHotSpots() {
    if (!gAnyOffscreenDrawer && !AnyAction()) {
        gDrawer = DrawerWatch{};
        return noErr;
    }
    Point mouse;
    GetGlobalMouse(&mouse);
    bool detected[kHotSpotCount + 1] = {};
    Detect(mouse, detected);
    int spot = kNoHotSpot;
    for (int s = kTopLeft; s <= kHotSpotCount && spot == kNoHotSpot; ++s)
        if (detected[s])
            spot = s;
    UInt32 now = TickCount();
    OSStatus err = StepHotSpot(spot, now);
    if (err != noErr)
        return err;
    return StepDrawer(mouse, detected, now);
}

Boolean HotSpotWatchNeeded() {
    return AnyAction() || gAnyOffscreenDrawer;
}

Boolean HotSpotWatchIsTiming() {
    return (gSpot.current != kNoHotSpot && gSpot.armed) || (gDrawer.drawer && gDrawer.armed);
}

// With the button up, the preference is simply flipped. With it down, a float already on is ended,
// even a lasting one; otherwise one begins, marked temporary only if setting the preference
// succeeded.
OSStatus ToggleFloatDesktopTrash() {
    OSStatus err;
    if (!Button()) {
        err = SetBoolPref(FourCC("pFDT"), !gPrefs.FloatDesktopTrash, true);
    } else if (gTemporaryTrashFloat || gPrefs.FloatDesktopTrash) {
        gTemporaryTrashFloat = false;
        err = SetBoolPref(FourCC("pFDT"), false, true);
    } else {
        err = SetBoolPref(FourCC("pFDT"), true, true);
        gTemporaryTrashFloat = err == noErr;
    }
    REPORT(err);
    return err;
}

void EndTemporaryTrashFloatIfReleased() {
    if (!gTemporaryTrashFloat || Button())
        return;
    // Cleared before the call, so a failure is reported once and not tried again on every pass.
    gTemporaryTrashFloat = false;
    REPORT(SetBoolPref(FourCC("pFDT"), false, true));
}

Boolean TemporaryTrashFloatActive() {
    return gTemporaryTrashFloat;
}
