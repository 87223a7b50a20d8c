/*
 * Makes, rebuilds, titles and deletes the windows of docks, and works out where a dragged one
 * snaps and whether a spot is taken. CreateDockWindow joins a frame choice with attributes, Exposé
 * options and translucency. RecreateDockWindow tears a window down and builds it again from the
 * DockRecord, which owns the settings and the pointer to the window. The utilityClass and
 * temporaryUtility fields record what kind of window exists, and the floating functions compare
 * them with what ShouldFloat wants now. A change caused by a drag moves the live window between
 * window groups, while other changes rebuild it.
 */
#include "dockwindow/PXDockWindowCreation.h"

#include "app/DockApp.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockAccessibility.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXKeptDockFrames.h"
#include "dockwindow/PXThemedWindowFrame.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXLateBoundSymbols.h"
#include "foundation/PXScreens.h"
#include "items/PXDrag.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "platform/screens/Screens.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "windows/PelorixCustomWindow.h"

#include <climits>
#include <cstdlib>

namespace {

// Kept as one mask so that the classroom lock drops the close, zoom and collapse boxes together in
// DockWindowAttributes.
constexpr WindowAttributes kDockWindowWidgets =
    kWindowCloseBoxAttribute | kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute |
    kWindowCollapseBoxAttribute;
// Versions are coded in hexadecimal digits, 0x1050 for 10.5 and 0x1060 for 10.6, so a plain >=
// test also takes in the minor releases.
constexpr UInt32 kLeopard = 0x1050, kSnowLeopard = 0x1060;
constexpr UInt8 kAquaWindowStyle = 0;

// Standard utility frames by procedure ID: with the widgets or without them
// (classroom lock), title bar at the top or at the side.
constexpr SInt16 kUtilityFrame = 1068, kUtilityFrameNoWidgets = 1056;
constexpr SInt16 kSideUtilityFrame = 1084, kSideUtilityFrameNoWidgets = 1072;

// Whether the dock's theme draws the window frame, and whether it forbids
// the shadow.
void ReadThemeFrame(DockHandle dock, Boolean* themed, Boolean* noShadow) {
    *themed = false;
    // A dock without a theme leaves *noShadow as the caller set it. The flag is in and out: a
    // theme can forbid the shadow but cannot bring back one the dock's own setting turned off.
    if (!DockHasTheme(dock))
        return;
    // CFRef releases the copied dictionary on each way out, including the early return.
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    if (!theme)
        return;
    *themed = ThemeHasPart(theme, CFSTR("Window"));
    if (ThemeHasNoWindowShadow(theme))
        *noShadow = true;
}

// The Exposé options apply when a behaviour is set, or (from 10.6) when the
// dock hides from Exposé or shows in all Spaces (10.5: only the latter).
bool ExposeOptionsApply(DockHandle dock, UInt8 windowBehaviour, UInt8 desktopBehaviour) {
    // When this answers false, CreateDockWindow makes no Exposé call at all and the window keeps
    // the system's own behaviour.
    if (windowBehaviour != 0 || desktopBehaviour != 0)
        return true;
    if (gSystemVersion >= kSnowLeopard)
        return (*dock)->ignoreExpose || (*dock)->showInAllSpaces;
    return gSystemVersion >= kLeopard && (*dock)->showInAllSpaces;
}

// Makes the window object; null when nothing could be made.
TDockWindow* MakeDockWindowObject(const PXDockFrameChoice& frame, WindowClass windowClass,
                                  WindowAttributes attributes) {
    // A themed frame is the program's own, drawn into the window once its
    // class is registered at start-up; standard frames have no system
    // counterpart on dock windows and are plain windows here.
    const WindowDefSpec borderless{kWindowDefProcPtr, DockWindowWDEFProc, nullptr};
    // A null definition asks for a plain system window, which is what the standard utility kind
    // gets.
    const WindowDefSpec* def = nullptr;
    if (frame.kind == PXDockFrameKind::kBorderless)
        def = &borderless;
    else if (frame.kind == PXDockFrameKind::kThemed)
        def = gThemedWindowFrameClass;
    // Null when nothing was made: the caller reports that no window exists.
    return TryMakeCustomWindowOf<TDockWindow>(kDockWindowLayoutID, def, windowClass,
                                              attributes | frame.attributes);
}

} // namespace

// Picks the frame in order of precedence. No title bar or a drawer comes first: themed if the
// theme draws the window, else borderless, where the side title bar is dropped. Next comes the
// program's own frame, for a theme with a window part, or for an unthemed dock when windowStyle is
// not 0. The rest get a standard utility frame. So a dock whose theme lacks a window part gets the
// standard frame even with windowStyle 1.
PXDockFrameChoice ChooseDockWindowFrame(Boolean noTitleBar, Boolean sideTitleBar, Boolean isDrawer,
                                        Boolean themed, Boolean hasTheme, UInt8 windowStyle,
                                        Boolean classroomLock) {
    const WindowAttributes side =
        sideTitleBar ? WindowAttributes(kWindowSideTitlebarAttribute) : 0u;
    if (noTitleBar || isDrawer)
        return themed ? PXDockFrameChoice{PXDockFrameKind::kThemed, 0, side}
                      : PXDockFrameChoice{PXDockFrameKind::kBorderless, 0, 0};
    if (themed || (!hasTheme && windowStyle != kAquaWindowStyle))
        return {PXDockFrameKind::kThemed, 0, side};
    if (sideTitleBar)
        return {PXDockFrameKind::kStandardUtility,
                classroomLock ? kSideUtilityFrameNoWidgets : kSideUtilityFrame,
                kWindowSideTitlebarAttribute};
    return {PXDockFrameKind::kStandardUtility,
            classroomLock ? kUtilityFrameNoWidgets : kUtilityFrame, 0};
}

// Starts from kWindowNoConstrainAttribute, so the system does not force the window back onto the
// screen, and adds the rest by setting. With the lock on, and no other flag, that one attribute is
// the whole result.
WindowAttributes DockWindowAttributes(Boolean noShadow, Boolean clicksOnTransparentAreas,
                                      Boolean classroomLock) {
    WindowAttributes attributes = kWindowNoConstrainAttribute;
    if (!classroomLock)
        attributes |= kDockWindowWidgets;
    if (clicksOnTransparentAreas)
        attributes |= kWindowOpaqueForEventsAttribute;
    if (noShadow)
        attributes |= kWindowNoShadowAttribute;
    return attributes;
}

// Makes and sets up the window but does not store it in the dock's record; the caller does that.
// Returns null for a missing dock or bounds, or when no window could be made, and nothing then
// needs undoing. The window is not shown here.
TDockWindow* CreateDockWindow(DockHandle dock, const Rect* bounds, Boolean floating,
                              Boolean noTitleBar, Boolean sideTitleBar, Boolean noShadow,
                              Boolean /*useTranslucency*/, Boolean isDrawer,
                              Boolean clicksOnTransparentAreas, UInt8 windowExposeBehaviour,
                              UInt8 desktopExposeBehaviour) {
    if (!dock || !*dock || !bounds)
        return nullptr;
    const Boolean lock = gPrefs.ClassroomLockInForce;
    Boolean themed = false;
    // noShadow is this function's own copy of the argument, so the theme's veto reaches
    // DockWindowAttributes below without touching the dock's setting.
    ReadThemeFrame(dock, &themed, &noShadow);
    const PXDockFrameChoice frame = ChooseDockWindowFrame(
        noTitleBar, sideTitleBar, isDrawer, themed, DockHasTheme(dock), gPrefs.WindowStyle, lock);
    TDockWindow* window =
        MakeDockWindowObject(frame, floating ? kUtilityWindowClass : kDocumentWindowClass,
                             DockWindowAttributes(noShadow, clicksOnTransparentAreas, lock));
    if (!window)
        return nullptr;
    WindowRef macWindow = window->GetMacWindow();
    PXMakeDockWindow(macWindow);
    InstallDockAccessibilityHandler(macWindow);
    // windowExposeBehaviour unpacks into two flags: 1 gives no part in Exposé but a fade, 3 gives
    // neither, and other values take part without a fade. For the desktop, only 1 makes the window
    // stay.
    if (ExposeOptionsApply(dock, windowExposeBehaviour, desktopExposeBehaviour))
        ChangeWindowExposeOptions(macWindow,
                                  windowExposeBehaviour != 1 && windowExposeBehaviour != 3,
                                  windowExposeBehaviour == 1, desktopExposeBehaviour == 1,
                                  (*dock)->ignoreExpose, (*dock)->showInAllSpaces);
    window->SetDock(dock);
    window->DoSetBounds(*bounds);
    const UInt8 translucency = GetDockTranslucency(dock);
    // Translucency runs opposite to alpha: 0 is opaque and needs no call, 51 gives 204 / 255 =
    // 0.8, and 255 gives 0, fully see-through.
    if (translucency != 0)
        window->SetAlphaNow(float(255 - translucency) / 255.0f);
    return window;
}

// Accepts null. The kept frames are dropped first because the dock is read from the window, which
// is gone after the delete. The dock's own window pointer is not cleared here, so the caller must
// do it, as DeleteOldWindow does.
void DeleteDockWindow(TDockWindow* window) {
    if (window)
        ForgetKeptDockFrames(window->GetDock());
    delete window;
}

// Sets either the title in the title bar or, with alternateOnly, the one that window lists show,
// never both. A null title becomes an empty string.
void SetDockWindowTitle(TDockWindow* window, CFStringRef title, Boolean alternateOnly) {
    if (!window)
        return;
    WindowRef mac = window->GetMacWindow();
    if (alternateOnly)
        SetWindowAlternateTitle(mac, title ? title : CFSTR(""));
    else
        SetWindowTitleWithCFString(mac, title ? title : CFSTR(""));
}

// ---- Borderless window definition ----------------------------------------------

namespace {

constexpr UInt32 kBorderlessDockFeatures = 0x40000353;

// Answers the messages a borderless window needs and returns 0 for the rest. There is no title bar
// or widget to hit, so each hit test reports content.
SInt32 AnswerDockWindowMessage(WindowRef window, SInt16 message, void* param) {
    switch (message) {
    case kWindowMsgGetFeatures:
        if (param)
            *static_cast<UInt32*>(param) = kBorderlessDockFeatures;
        return 1;
    case kWindowMsgGetRegion: {
        auto* rec = static_cast<GetWindowRegionRec*>(param);
        if (!rec || !rec->winRgn)
            return 0;
        // A frameless window is its port: its structure, content and port
        // are one rectangle, read from the window itself (asking for the
        // port's region would come back here).
        Rect port;
        // Regions a frameless window does not have, such as a title bar, come back empty, and so
        // does the region when the bounds cannot be read.
        if ((rec->regionCode == kWindowStructureRgn || rec->regionCode == kWindowContentRgn ||
             rec->regionCode == kWindowGlobalPortRgn) &&
            GetWindowBounds(window, kWindowGlobalPortRgn, &port) == noErr)
            RectRgn(rec->winRgn, &port);
        else
            SetEmptyRgn(rec->winRgn);
        return 0;
    }
    case kWindowMsgHitTest:
        return wInContent;
    default:
        return 0;
    }
}

} // namespace

// Messages can arrive for a window with no TDockWindow attached, in which case the lookup gives
// null and the answer is 0.
SInt32 DockWindowWDEFProc(SInt16, WindowRef window, SInt16 message, void* param) {
    if (!dynamic_cast<TDockWindow*>(LWindow::FetchWindowObject(window)))
        return 0;
    const SInt32 result = AnswerDockWindowMessage(window, message, param);
    // Answering may have disturbed the drawing port behind the class library's back. Clearing its
    // cached focus makes the next pane that draws set up its port again.
    LPane::OutOfFocus(nullptr);
    return result;
}

// ---- Exposé and Spaces ------------------------------------------------------------

OSStatus ChangeWindowExposeOptions(WindowRef window, Boolean takePart, Boolean fade,
                                   Boolean stayForDesktop, Boolean hiddenFromExpose,
                                   Boolean allSpaces) {
    // Which arguments count depends on the system. From 10.6 only hiddenFromExpose and allSpaces
    // are used, through window availability. On 10.5 availability carries allSpaces, and
    // window-server tags carry takePart and fade. Before 10.5 there are only tags, and
    // stayForDesktop joins them.
    OSStatus status = noErr;
    if (gSystemVersion >= kLeopard) {
        const UInt32 allSpacesBit = kHIWindowVisibleInAllSpaces;
        // The bit goes into either the set or the clear mask, so a setting that has been turned
        // off is also removed from a window that had it.
        UInt32 set = allSpaces ? allSpacesBit : 0;
        UInt32 clear = allSpaces ? 0 : allSpacesBit;
        if (gSystemVersion >= kSnowLeopard)
            (hiddenFromExpose ? set : clear) |= kHIWindowExposeHidden;
        status = HIWindowChangeAvailability(window, set, clear);
    }
    if (gSystemVersion >= kSnowLeopard)
        return status;
    // Older systems mark the window for Exposé through window-server tags.
    const CGSWindow native = CGSWindow(PXGetNativeWindowFromWindowRef(window));
    const CGSConnection connection = PXGetDefaultConnection();
    // Without a native window or a connection the tags cannot be reached; the result is then that
    // of the availability call, or noErr before 10.5.
    if (!native || !connection)
        return status;
    CGSWindowTag wanted[2] = {0, 0}, unwanted[2] = {0, 0};
    if (gSystemVersion < kLeopard)
        (stayForDesktop ? wanted : unwanted)[0] |= 0x0800;
    (takePart ? wanted : unwanted)[0] |= 0x0001;
    (fade ? wanted : unwanted)[0] |= 0x0002;
    CGSWindowTag current[2] = {0, 0};
    if ((status = PXGetWindowTags(connection, native, current, 32)) != noErr)
        return status;
    // Only real changes are sent. With takePart on, fade off and current tags 0x0003, wanted goes
    // from 0x0001 to 0 and unwanted stays 0x0002, so a single clear call follows.
    wanted[0] &= ~current[0];
    unwanted[0] &= current[0];
    if (wanted[0])
        status = PXSetWindowTags(connection, native, wanted, 32);
    if (unwanted[0])
        status = PXClearWindowTags(connection, native, unwanted, 32);
    return status;
}

// ---- Snapping ---------------------------------------------------------------------

namespace {

// The reach is inclusive: an edge 5 pixels from a line snaps and one 6 away does not. Near uses
// the same value to decide whether a place is taken.
constexpr int kSnapDistance = 5;
// Distance of the extra lines that run beside an edge, inside a screen or outside another dock.
constexpr int kSnapInset = 7;

// One frame edge's search: the nearest line offered so far.
struct EdgeSearch {
    // The edge stays fixed while line and distance follow the best offer. Distance starts at
    // INT_MAX so the first offer is taken, and since only a strictly nearer one replaces it, the
    // earlier offer wins a tie.
    int edge;
    int line = 0;
    int distance = INT_MAX;
    void Offer(int candidate) {
        const int d = std::abs(edge - candidate);
        if (d < distance) {
            line = candidate;
            distance = d;
        }
    }
};

struct Frame {
    int left, top, right, bottom;
};

// A rectangle with top and left taken one pixel smaller.
Frame Lines(const Rect& r) {
    // The dragged window's frame is shifted the same way in SnapDockWindowBounds, so like edges
    // line up exactly: left to left gives equal lefts. Side by side leaves one pixel: with another
    // dock ending at 200, the dragged structure starts at 201.
    return {r.left - 1, r.top - 1, r.right, r.bottom};
}

// Field order matters: cx and cy use width and height, and the four edge searches read f, so each
// must be declared after what it reads.
struct SnapSearch {
    Frame f;
    int width, height, cx, cy;
    EdgeSearch left{f.left}, right{f.right}, top{f.top}, bottom{f.bottom};

    explicit SnapSearch(const Frame& frame)
        : f(frame), width(frame.right - frame.left), height(frame.bottom - frame.top),
          cx(frame.left + width / 2), cy(frame.top + height / 2) {}

    // Both edges get each line, so a dock can align its left edge with another's left edge or sit
    // against its right one.
    void OfferHorizontal(int x) {
        left.Offer(x);
        right.Offer(x);
    }
    void OfferVertical(int y) {
        top.Offer(y);
        bottom.Offer(y);
    }
    // Turns a centre match into lines for the outer edges. For width 101 and centre 500 the left
    // line is 500 - 50 = 450 and the right one 500 + 51 = 551, which keeps the width at 101
    // despite the rounding. The distance equals the one Settle measures again from the edge.
    void OfferHorizontalCentre(int centre) {
        const int d = std::abs(cx - centre);
        if (d < left.distance)
            left = {left.edge, centre - width / 2, d};
        if (d < right.distance)
            right = {right.edge, centre + (width - width / 2), d};
    }
    void OfferVerticalCentre(int centre) {
        const int d = std::abs(cy - centre);
        if (d < top.distance)
            top = {top.edge, centre - height / 2, d};
        if (d < bottom.distance)
            bottom = {bottom.edge, centre + (height - height / 2), d};
    }
    // The edges, the centre and the edges moved by `by` (inward when
    // positive), on the axes asked for.
    void OfferRect(const Frame& r, int by, bool horizontal, bool vertical) {
        // Edges are offered first, then the centre, then the moved edges, and that order settles
        // ties. For a frame from 100 to 200 and by = -7 the lines are 100, 200, 150, 93 and 207; a
        // positive by would put the last two inside.
        if (horizontal) {
            OfferHorizontal(r.left);
            OfferHorizontal(r.right);
        }
        if (vertical) {
            OfferVertical(r.top);
            OfferVertical(r.bottom);
        }
        if (horizontal)
            OfferHorizontalCentre(r.left + (r.right - r.left) / 2);
        if (vertical)
            OfferVerticalCentre(r.top + (r.bottom - r.top) / 2);
        if (horizontal) {
            OfferHorizontal(r.left + by);
            OfferHorizontal(r.right - by);
        }
        if (vertical) {
            OfferVertical(r.top + by);
            OfferVertical(r.bottom - by);
        }
    }
};

// Runs before the other docks are offered and gives each edge at least one line: zero when the
// first device is absent or inactive, else that screen's own. Settle therefore never works from an
// unfilled search.
void OfferScreens(SnapSearch& search) {
    GDHandle first = GetDeviceList();
    if (!first || !PXIsActiveScreen(first))
        for (EdgeSearch* e : {&search.left, &search.right, &search.top, &search.bottom})
            e->Offer(0);
    for (GDHandle device = first; device; device = GetNextDevice(device))
        if (PXIsActiveScreen(device))
            search.OfferRect(Lines(PXUsableScreenRect(device)), kSnapInset, true, true);
}

void OfferOtherDocks(SnapSearch& search, DockHandle dragged) {
    const SInt16 count = CountDocks();
    for (SInt16 i = 1; i <= count; i++) {
        DockHandle other = GetIndDock(i);
        if (!other || other == dragged || !IsDockWindowVisible((*other)->window))
            continue;
        Rect structure;
        GetWindowStructureBounds(&structure, GetDockWindowRef((*other)->window));
        const DockRecord* o = *other;
        // Drawer modes 1 and 2 are the top and bottom edges. Such a drawer offers only left and
        // right lines, and a drawer in another mode only top and bottom ones; a dock that is no
        // drawer offers both.
        const bool topOrBottom = o->drawerMode == 1 || o->drawerMode == 2;
        const bool horizontal = !o->isDrawer || topOrBottom;
        const bool vertical = !o->isDrawer || !topOrBottom;
        search.OfferRect(Lines(structure), -kSnapInset, horizontal, vertical);
    }
}

// Where the edge pair settles: the nearer edge snaps when within reach, ties
// going to the far (bottom or right) edge; the near edge's new coordinate.
int Settle(int nearEdge, const EdgeSearch& nearSearch, const EdgeSearch& farSearch, int size) {
    // With nearEdge 203, size 100, a near line at 200 and a far line at 305, the distances are 3
    // and 2. The far edge wins and the result is 305 - 100 = 205.
    const int dNear = std::abs(nearEdge - nearSearch.line);
    const int dFar = std::abs(nearEdge + size - farSearch.line);
    if (dNear < dFar)
        return dNear <= kSnapDistance ? nearSearch.line : nearEdge;
    return dFar <= kSnapDistance ? farSearch.line - size : nearEdge;
}

// One corner is enough, so a window may hang partly off a screen.
bool AnyCornerOnDesktop(const Frame& f) {
    return PXIsOnDesktop(f.left, f.top) || PXIsOnDesktop(f.right, f.bottom) ||
           PXIsOnDesktop(f.left, f.bottom) || PXIsOnDesktop(f.right, f.top);
}

} // namespace

// Takes and returns content bounds in p, but snaps the outer structure, because that is what the
// user sees lining up. The size never changes. Without a dock, a window or p nothing happens.
void SnapDockWindowBounds(DockHandle dock, Rect* p) {
    if (!dock || !*dock || !p || !(*dock)->window)
        return;
    Rect c, s;
    (*dock)->window->GetGlobalBounds(c);
    GetWindowStructureBounds(&s, GetDockWindowRef((*dock)->window));
    // Margins between content and structure come from the window as it stands now. With content
    // left at 101 and structure left at 100, mL is 2, so a proposed content left of 205 is
    // searched as 203; if that snaps to 200, p->left becomes 202.
    const int mL = c.left - (s.left - 1), mT = c.top - (s.top - 1);
    const int mR = s.right - c.right, mB = s.bottom - c.bottom;
    const Frame proposed{p->left - mL, p->top - mT, p->right + mR, p->bottom + mB};
    SnapSearch search(proposed);
    OfferScreens(search);
    OfferOtherDocks(search, dock);
    Frame snapped = proposed;
    // Each axis settles on its own, so a dock may snap to a screen horizontally and to another
    // dock vertically. The opposite edges follow from the size.
    snapped.top = Settle(proposed.top, search.top, search.bottom, search.height);
    snapped.left = Settle(proposed.left, search.left, search.right, search.width);
    snapped.bottom = snapped.top + search.height;
    snapped.right = snapped.left + search.width;
    // Snapping must not carry the window off the desktop; if no corner lands on it, both axes
    // return to the proposed place.
    if (!AnyCornerOnDesktop(snapped))
        snapped = proposed;
    // The size has to be read before p is overwritten below.
    const int height = p->bottom - p->top, width = p->right - p->left;
    p->top = SInt16(snapped.top + mT);
    p->left = SInt16(snapped.left + mL);
    p->bottom = SInt16(p->top + height);
    p->right = SInt16(p->left + width);
}

// ---- Is a place taken? ------------------------------------------------------------

namespace {

// Walks the visible windows front to back, but ignore, and answers whether
// one passes test (given the window and its content's global top-left).
template <typename Test> Boolean AnyWindow(WindowRef ignore, Test test) {
    // A null ignore leaves no window out, since w is never null inside the loop.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (w == ignore || !IsWindowVisible(w))
            continue;
        Rect port;
        GetWindowGlobalPortBounds(&port, w);
        if (test(w, port.left, port.top))
            return true;
    }
    return false;
}

bool Near(int a, int b) {
    return std::abs(a - b) <= kSnapDistance;
}

// Reads the dock without a check, so callers test it only after the window lookup has succeeded.
bool IsDrawerAtEdges(DockHandle dock, UInt8 edgeA, UInt8 edgeB) {
    return (*dock)->isDrawer && ((*dock)->drawerMode == edgeA || (*dock)->drawerMode == edgeB);
}

} // namespace

// Counts only windows that belong to no dock; IsDockWindowNearPosition is its counterpart for
// docks. Both coordinates must be within reach: for h = 100, a left of 105 matches and 106 does
// not.
Boolean IsWindowNearPosition(SInt16 h, SInt16 v, WindowRef ignore) {
    return AnyWindow(ignore, [&](WindowRef w, int left, int top) {
        DockHandle dock = nullptr;
        return !GetDockFromWindow(w, &dock) && Near(left, h) && Near(top, v);
    });
}

Boolean IsDockWindowNearPosition(SInt16 h, SInt16 v, WindowRef ignore) {
    return AnyWindow(ignore, [&](WindowRef w, int left, int top) {
        DockHandle dock = nullptr;
        return GetDockFromWindow(w, &dock) && Near(left, h) && Near(top, v);
    });
}

// Drawers on the side edges (modes 3 and 4) are compared by their top alone, so one on the left
// edge also matches a place on the right.
Boolean IsLeftRightDrawerNearTop(SInt16 v, WindowRef ignore) {
    return AnyWindow(ignore, [&](WindowRef w, int, int top) {
        DockHandle dock = nullptr;
        return GetDockFromWindow(w, &dock) && IsDrawerAtEdges(dock, 3, 4) && Near(top, v);
    });
}

// Differs from IsEdgeDrawerNearColumn only in the lookup: this one goes through
// GetNormalDockFromWindow, the other through GetDockFromWindow.
Boolean IsTopBottomDrawerNearLeft(SInt16 h, WindowRef ignore) {
    return AnyWindow(ignore, [&](WindowRef w, int left, int) {
        DockHandle dock = nullptr;
        return GetNormalDockFromWindow(w, &dock) && IsDrawerAtEdges(dock, 1, 2) && Near(left, h);
    });
}

Boolean IsEdgeDrawerNearColumn(SInt16 h, WindowRef ignore) {
    return AnyWindow(ignore, [&](WindowRef w, int left, int) {
        DockHandle dock = nullptr;
        return GetDockFromWindow(w, &dock) && IsDrawerAtEdges(dock, 1, 2) && Near(left, h);
    });
}

// ---- Re-creation and the floating group ------------------------------------------

Boolean gSomeDockRaised = false;

namespace {

// Yields ReportError's result, so it can stand in a condition. The argument is expanded once,
// which makes REPORT(err = f()) both assign and report.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

// A new window is one pixel until it is sized and placed.
constexpr Rect kNewWindowBounds{40, 20, 41, 21};

// Docks float only while the program is in the background: for a drag through temporaryFloat, or
// by their own setting when dockFloatingMode is 1.
Boolean ShouldFloat(const DockRecord* d) {
    return gInBackground && (d->temporaryFloat || (d->floatDockWindow && d->dockFloatingMode == 1));
}

// Screen updates stay suspended while an object of this kind holds them.
class SuspendedUpdates {
public:
    void Suspend() {
        SuspendScreenUpdates();
        held_ = true;
    }
    // Runs on every way out of RecreateDockWindow, so a failed rebuild cannot leave the screen
    // frozen. It resumes once, so Suspend may be called only once per object.
    ~SuspendedUpdates() {
        if (held_)
            ResumeScreenUpdates();
    }

private:
    bool held_ = false;
};

// The drag handlers come off while the window still exists, and the record's pointer is cleared
// before the delete so that nothing reached from there finds a dying window.
void DeleteOldWindow(DockHandle dock, bool shown) {
    TDockWindow* old = (*dock)->window;
    if (!old)
        return;
    if (shown)
        old->Hide();
    REPORT(RemoveDockDragHandlers(old));
    (*dock)->window = nullptr;
    DeleteDockWindow(old);
}

TDockWindow* MakeWindowForDock(DockHandle dock) {
    DockRecord* d = *dock;
    // Records the kind of window about to be made. UpdateDockWindowFloating compares against these
    // fields later, so they must change together with the window.
    d->utilityClass = ShouldFloat(d);
    d->temporaryUtility = d->utilityClass && d->temporaryFloat;
    return CreateDockWindow(dock, &kNewWindowBounds, d->utilityClass, !d->titlebar,
                            d->titlebarPosition, d->noShadow, d->useTranslucency, d->isDrawer,
                            d->allowClicksOnTransparentAreas, d->windowExposeBehaviour,
                            d->desktopExposeBehaviour);
}

// The titles of the window: the shown one only where the dock shows its name
// in a title bar, the one window lists show always. A dock without a name
// gets an empty one rather than no window.
void TitleWindow(DockHandle dock, TDockWindow* window) {
    const DockRecord* d = *dock;
    CFStringRef name = d->name ? d->name : CFSTR("");
    if (d->titlebarName && (!d->minimised || d->isDrawer))
        SetDockWindowTitle(window, name, false);
    SetDockWindowTitle(window, name, true);
}

OSStatus SizeAndPlace(DockHandle dock) {
    // Placing depends on the window's size, so it is skipped when sizing fails.
    OSStatus err = SizeDockWindowToFit(dock);
    if (!err)
        REPORT(err = PlaceDockWindow(dock, false, false));
    return err;
}

// A shown window comes back where it was in the stacking order: in front
// when nothing was in front of it or it floats, else right behind the window
// that was.
void ShowInOrder(TDockWindow* window, WindowRef front, bool floats) {
    WindowRef mac = window->GetMacWindow();
    if (!front || floats)
        SelectWindow(mac);
    else
        SendBehind(mac, front);
    window->Show();
}

Boolean IsOnlyVisibleWindowOfClass(WindowRef window, WindowClass windowClass) {
    WindowRef first = GetFrontWindowOfClassInGroup(windowClass, true);
    return first == window && !GetNextWindowOfClassInGroup(first, windowClass, true);
}

// Moves the window between the groups without making it again (a drag's
// raise and its end).
// Leaving the floating group in the background puts the window back under
// the front program's, by bringing that program forward again unless the
// caller brings one forward itself.
void MoveBetweenGroups(DockHandle dock, bool floats, bool restoreFront = true) {
    // The caller must have checked that the dock has a window. The two fields are kept in step
    // with the group, just as MakeWindowForDock does for a new window.
    DockRecord* d = *dock;
    WindowRef mac = d->window->GetMacWindow();
    if (floats) {
        d->utilityClass = true;
        d->temporaryUtility = d->temporaryFloat;
        SetWindowGroup(mac, GetWindowGroupOfClass(kUtilityWindowClass));
        return;
    }
    d->utilityClass = d->temporaryUtility = false;
    SetWindowGroup(mac, GetWindowGroupOfClass(kDocumentWindowClass));
    if (!gInBackground)
        return;
    // Bringing the front program forward again is used only if this is the sole visible document
    // window. With others showing, or when the front process cannot be read, the window goes to
    // the back instead.
    ProcessSerialNumber front;
    if (restoreFront && IsOnlyVisibleWindowOfClass(mac, kDocumentWindowClass) &&
        GetFrontProcess(&front) == noErr)
        SetFrontProcess(&front);
    else
        SendBehind(mac, nullptr);
}

} // namespace

OSStatus RecreateDockWindow(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* old = (*dock)->window;
    // A dock still being read has no window yet; it gets one made for its
    // settings as they are once it is read.
    if (!old)
        return noErr;
    // The old window's place and visibility must be read before DeleteOldWindow, after which own
    // no longer refers to a window.
    WindowRef own = old->GetMacWindow();
    WindowRef front = GetFrontWindowOfClassInGroup(kDocumentWindowClass, true);
    if (front == own)
        front = nullptr;
    const bool shown = IsWindowVisible(own) && !(*dock)->hidden;
    SuspendedUpdates updates;
    if (shown)
        updates.Suspend();
    // Accessibility elements belong to the old window's contents and are released while it still
    // exists.
    REPORT(ReleaseDockAccessibilityElements(dock));
    DeleteOldWindow(dock, shown);
    TDockWindow* window = MakeWindowForDock(dock);
    // The old window is already gone here, so a failure leaves the dock with a null window
    // pointer.
    if (!window) {
        REPORT(memFullErr);
        return memFullErr;
    }
    (*dock)->window = window;
    TitleWindow(dock, window);
    REPORT(InstallDockDragHandlers(window));
    OSStatus err = SizeAndPlace(dock);
    if (shown)
        ShowInOrder(window, front, (*dock)->utilityClass);
    window->SetDock(dock);
    REPORT(UpdateDockScreenHalf(dock));
    // A window that could not be sized or placed is not drawn.
    if (shown && !err)
        REPORT(err = DrawDockWindow(dock));
    return err;
}

// Every dock gets its new window even past one that fails, so that one
// broken dock leaves no other with a window of the old kind.
OSStatus RecreateAllDockWindows() {
    OSStatus first = noErr;
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i) {
        OSStatus err = RecreateDockWindow(GetIndDock(i));
        if (!first)
            first = err;
    }
    return first;
}

// Brings the window in line with ShouldFloat and does nothing if it already is. A rise is the
// drag's when temporaryFloat is set, a fall when temporaryUtility says the window was raised that
// way.
OSStatus UpdateDockWindowFloating(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    DockRecord* d = *dock;
    const Boolean floats = ShouldFloat(d);
    if (d->utilityClass == floats)
        return noErr;
    const Boolean fromDrag = floats ? d->temporaryFloat : d->temporaryUtility;
    OSStatus err = noErr;
    if (!fromDrag) {
        // A rebuild would destroy a window in the middle of a drag, so it is put off. utilityClass
        // stays as it was, so the next call after the drag still sees the difference.
        if (!gDragInProgress)
            err = RecreateDockWindow(dock);
    } else if (d->window) {
        MoveBetweenGroups(dock, floats);
    }
    if (err)
        return err;
    if (dock == gHoveredDock)
        REPORT(ResetHoverTracking());
    LCommander::SetUpdateCommandStatus(true);
    return noErr;
}

// Unlike UpdateDockWindowFloating this never rebuilds the window and never brings another program
// forward; in the background the window goes behind the others. It leaves alone a dock that floats
// by its own setting.
OSStatus LowerTemporarilyFloatingDock(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    DockRecord* d = *dock;
    // Must be cleared before ShouldFloat is asked below, since that reads it.
    d->temporaryFloat = false;
    if (!d->utilityClass || !d->temporaryUtility || ShouldFloat(d) || !d->window)
        return noErr;
    MoveBetweenGroups(dock, false, false);
    if (dock == gHoveredDock)
        REPORT(ResetHoverTracking());
    LCommander::SetUpdateCommandStatus(true);
    return noErr;
}

// One dock's failure does not stop the others, and the result is noErr in any case.
OSErr UpdateAllDockWindowsFloating() {
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i)
        UpdateDockWindowFloating(GetIndDock(i));
    LCommander::SetUpdateCommandStatus(true);
    return noErr;
}

// Lowers the docks marked raisedForDrag, except exceptDock, which may be null to lower them all.
// It stops at the first failure and leaves gSomeDockRaised set, so a later call can still reach
// the remaining docks.
OSStatus LowerTemporarilyRaisedDocks(DockHandle exceptDock) {
    if (!gSomeDockRaised)
        return noErr;
    OSStatus err = noErr;
    for (SInt16 i = 1, count = CountDocks(); i <= count && !err; ++i) {
        DockHandle dock = GetIndDock(i);
        if (dock == exceptDock || !(*dock)->raisedForDrag)
            continue;
        (*dock)->temporaryFloat = false;
        err = UpdateDockWindowFloating(dock);
        (*dock)->raisedForDrag = false;
    }
    if (REPORT(err))
        return err;
    // The flag must stay set while the excepted dock is still raised, or the early return above
    // would keep it from being lowered later.
    if (!(exceptDock && (*exceptDock)->raisedForDrag))
        gSomeDockRaised = false;
    REPORT(UpdatePendingWindows());
    return noErr;
}

// Acts only on a minimised drawer still raised by a drag, and only once gDragInProgress is off;
// otherwise it changes nothing and returns noErr.
OSStatus LowerDrawerAfterDrag(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    DockRecord* d = *dock;
    if (!d->minimised || !d->isDrawer || !d->temporaryFloat || gDragInProgress)
        return noErr;
    d->temporaryFloat = false;
    return UpdateDockWindowFloating(dock);
}
