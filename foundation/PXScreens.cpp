/*
 * Finds the screen for a rectangle or point, fits and converts rectangles and regions, and looks
 * up, orders and measures windows. Screen searches walk the device list, consider only active
 * screens, and fall back to the QuickDraw screen bounds when none serves. Conversions between
 * local and global coordinates depend on the current port. Two nesting counters are shared state:
 * one lets only the outermost suspend and resume reach the system, the other remembers the port in
 * use before offscreen drawing began. Both need their calls paired.
 */
#include "foundation/PXScreens.h"

#include "foundation/PXErrors.h"
#include "platform/desktop/Desktop.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Open SuspendScreenUpdates calls; screen updates are off while it is above zero.
SInt32 gScreenUpdateDepth = 0;
SInt32 gGDeviceDepth = 0;
// The port and device given to the outermost EnterGWorld, and null outside offscreen drawing.
CGrafPtr gPreviousPort = nullptr;
GDHandle gPreviousGDHandle = nullptr;
Boolean gInGWorld = false;
// While this is null, IsRectOnScreen answers false for every rectangle.
RgnHandle gDesktopRgn = nullptr;
Boolean gMenuBarHidden = false;
WindowRef gScreenSaverTestWindow = nullptr;

namespace {

bool IsActiveScreen(GDHandle d) {
    return TestDeviceAttribute(d, screenDevice) && TestDeviceAttribute(d, screenActive);
}

SInt32 Area(const Rect& r) {
    return SInt32(r.right - r.left) * SInt32(r.bottom - r.top);
}

GDHandle LargestIntersection(const Rect* r) {
    GDHandle best = nullptr;
    SInt32 bestArea = 0;
    for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) {
        Rect sect;
        if (!IsActiveScreen(d) || !SectRect(r, &(*d)->gdRect, &sect))
            continue;
        // Strictly greater, so of two screens with equal shares the earlier in the device list
        // wins. Null when the rectangle overlaps no screen.
        if (Area(sect) > bestArea) {
            bestArea = Area(sect);
            best = d;
        }
    }
    return best;
}

// One axis of the search for the nearest screen: overlap wins, then distance.
void ConsiderAxis(SInt32 overlap, SInt32 distance, GDHandle d, GDHandle* best, SInt32* bestOverlap,
                  SInt32* bestDistance) {
    // Overlap is compared first, so a farther screen with more overlap beats a nearer one. With
    // equal overlap the shorter distance wins, and the first screen is taken whatever its
    // distance.
    if (overlap > *bestOverlap) {
        *best = d;
        *bestOverlap = overlap;
        *bestDistance = distance;
    } else if (overlap == *bestOverlap && (!*best || distance < *bestDistance)) {
        *best = d;
        *bestDistance = distance;
    }
}

GDHandle NearestScreen(const Rect* r) {
    GDHandle best = nullptr;
    SInt32 bestOverlap = 0, bestDistance = 0;
    for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) {
        if (!IsActiveScreen(d))
            continue;
        const Rect& s = (*d)->gdRect;
        // A negative result means the spans do not meet and counts as no overlap. Both axes feed
        // the same best values, so a horizontal overlap of 300 beats a vertical one of 200 on
        // another screen.
        SInt32 h = std::max(0, std::min(r->right, s.right) - std::max(r->left, s.left));
        ConsiderAxis(h, CalculateShortestXDistanceBetweenTwoRects(r, &s), d, &best, &bestOverlap,
                     &bestDistance);
        SInt32 v = std::max(0, std::min(r->bottom, s.bottom) - std::max(r->top, s.top));
        ConsiderAxis(v, CalculateShortestYDistanceBetweenTwoRects(r, &s), d, &best, &bestOverlap,
                     &bestDistance);
    }
    return best;
}

} // namespace

GDHandle GetBestDeviceForRect(const Rect* r) {
    if (!r)
        return nullptr;
    // NearestScreen is asked only for a rectangle that lies off every active screen; the answer is
    // null only when there is no active screen at all.
    GDHandle best = LargestIntersection(r);
    return best ? best : NearestScreen(r);
}

SInt32 CalculateShortestXDistanceBetweenTwoRects(const Rect* a, const Rect* b) {
    // The least gap between any left or right edge of one and of the other: for 0 to 100 and 150
    // to 300 the gaps are 150, 200, 300 and 50, so 50. Overlapping rectangles can still give more
    // than 0.
    return std::min({std::abs(a->left - b->left), std::abs(a->right - b->right),
                     std::abs(a->left - b->right), std::abs(a->right - b->left)});
}

SInt32 CalculateShortestYDistanceBetweenTwoRects(const Rect* a, const Rect* b) {
    return std::min({std::abs(a->top - b->top), std::abs(a->bottom - b->bottom),
                     std::abs(a->top - b->bottom), std::abs(a->bottom - b->top)});
}

OSErr GetDominantScreenRect(const Rect* r, Rect* screen, Boolean cutMenuBar) {
    if (!r || !screen)
        return paramErr;
    GDHandle d = GetBestDeviceForRect(r);
    if (d)
        *screen = (*d)->gdRect;
    else
        GetQDGlobalsScreenBitsBounds(screen);
    // The menu bar is taken off only on the main screen; the fallback bounds count as that screen.
    if (cutMenuBar && (!d || d == GetMainDevice()))
        screen->top += GetMBarHeight();
    return noErr;
}

OSErr GetScreenRectForPoint(Point pt, Rect* screen) {
    if (!screen)
        return paramErr;
    GDHandle found = nullptr;
    // The search stops at the first active screen that holds the point.
    for (GDHandle d = GetDeviceList(); d && !found; d = GetNextDevice(d))
        if (IsActiveScreen(d) && PtInRect(pt, &(*d)->gdRect))
            found = d;
    if (found)
        *screen = (*found)->gdRect;
    else
        GetQDGlobalsScreenBitsBounds(screen);
    // Unlike GetDominantScreenRect, this takes off the menu bar without being asked.
    if (!found || found == GetMainDevice())
        screen->top += GetMBarHeight();
    return noErr;
}

Rect* GetMenuBarRect(Rect* r) {
    GetQDGlobalsScreenBitsBounds(r);
    r->bottom = r->top + GetMBarHeight();
    return r;
}

void FixMenuRectForAppleDock(Rect* r) {
    GDHandle d = GetBestDeviceForRect(r);
    Rect available;
    if (!d || GetAvailableWindowPositioningBounds(d, &available) != noErr)
        return;
    // Keeps 10 pixels clear above the bottom of the usable area. With that bottom at 1000 and the
    // screen's at 1080, a menu ending at 1010 moves up 20, to 990. A menu reaching below the
    // screen itself is left alone.
    SInt16 limit = available.bottom - 10;
    if (r->bottom > limit && r->bottom <= (*d)->gdRect.bottom)
        OffsetRect(r, 0, SInt16(limit - r->bottom));
}

void PinRectInRect(Rect* r, const Rect* bounds) {
    if (!r || !bounds)
        return;
    SInt16 width = r->right - r->left, height = r->bottom - r->top;
    // The rectangle is moved and never resized. One wider than the bounds is lined up with their
    // left edge; otherwise 150 to 250 within 0 to 200 becomes 100 to 200. The vertical axis
    // follows the same rule with the top edge.
    if (width > bounds->right - bounds->left || r->left < bounds->left)
        OffsetRect(r, SInt16(bounds->left - r->left), 0);
    else if (r->right > bounds->right)
        OffsetRect(r, SInt16(bounds->right - r->right), 0);
    if (height > bounds->bottom - bounds->top || r->top < bounds->top)
        OffsetRect(r, 0, SInt16(bounds->top - r->top));
    else if (r->bottom > bounds->bottom)
        OffsetRect(r, 0, SInt16(bounds->bottom - r->bottom));
}

void ScaleRectToFitInRect(const Rect* s, const Rect* d, Rect* o, Boolean grow) {
    UInt16 sh = UInt16(s->bottom - s->top), sw = UInt16(s->right - s->left);
    UInt16 dh = UInt16(d->bottom - d->top), dw = UInt16(d->right - d->left);
    double nh, nw;
    // An empty source has no shape to keep: it stays empty, centred.
    if (sh == 0 || sw == 0 || dw == 0) {
        // This branch also keeps the divisions by sw and dw below from meeting a zero.
        nh = nw = 0;
    } else if (double(sh) / sw > double(dh) / dw) {
        // The source is relatively taller than the target, so height is the limit and width
        // follows from it. Without grow the height never exceeds the source's own.
        nh = grow ? dh : std::min(sh, dh);
        nw = double(SInt32(sw * (nh / sh)));
    } else {
        // Width is the limit here: a source 200 wide and 100 high in a 100 by 100 target becomes
        // 100 by 50, and centring puts its top 25 down.
        nw = grow ? dw : std::min(sw, dw);
        nh = double(SInt32(sh * (nw / sw)));
    }
    o->top = SInt16(d->top + (SInt32(dh) - SInt32(nh)) / 2);
    o->left = SInt16(d->left + (SInt32(dw) - SInt32(nw)) / 2);
    o->bottom = SInt16(o->top + SInt32(nh));
    o->right = SInt16(o->left + SInt32(nw));
}

Boolean IsRectInsideRect(const Rect* a, const Rect* b) {
    // The left and top of a must lie strictly before b's right and bottom, while its right and
    // bottom may touch them; an empty rectangle sitting on b's right edge is therefore outside.
    return b->left <= a->left && a->left < b->right && b->top <= a->top && a->top < b->bottom &&
           b->left <= a->right && a->right <= b->right && b->top <= a->bottom &&
           a->bottom <= b->bottom;
}

Boolean RectsIntersect(const Rect* a, const Rect* b) {
    Rect sect;
    SectRect(a, b, &sect);
    // Rectangles that only share an edge have an empty intersection and do not count.
    return !EmptyRect(&sect);
}

Boolean IsZeroSizeRect(const Rect* r) {
    // Tests equality only, so a rectangle with its edges reversed is not zero-sized here, though
    // EmptyRect would call it empty.
    return r->bottom == r->top || r->right == r->left;
}

OSErr MakeRgnOutline(RgnHandle rgn) {
    if (!rgn)
        return paramErr;
    RgnHandle inner = NewRgn();
    if (!inner)
        return memFullErr;
    // The shrunken copy is cut out of the original, which leaves a band 2 pixels wide along the
    // inside of the edge. The caller's region is changed in place.
    CopyRgn(rgn, inner);
    InsetRgn(inner, 2, 2);
    DiffRgn(rgn, inner, rgn);
    DisposeRgn(inner);
    return noErr;
}

SInt16 CompareUTCDateTimes(const UTCDateTime* a, const UTCDateTime* b) {
    // Fields are compared from the most significant down; a lower one matters only when those
    // above it are equal.
    if (a->highSeconds != b->highSeconds)
        return a->highSeconds < b->highSeconds ? -1 : 1;
    if (a->lowSeconds != b->lowSeconds)
        return a->lowSeconds < b->lowSeconds ? -1 : 1;
    if (a->fraction != b->fraction)
        return a->fraction < b->fraction ? -1 : 1;
    return 0;
}

namespace {
// Both corners of the rectangle through convert.
void ConvertRectCorners(Rect* r, void (*convert)(Point*)) {
    if (!r)
        return;
    // Point lists the vertical coordinate first, while SetRect takes the horizontal one first.
    Point tl = {r->top, r->left}, br = {r->bottom, r->right};
    convert(&tl);
    convert(&br);
    SetRect(r, tl.h, tl.v, br.h, br.v);
}
} // namespace

void LocalToGlobalRect(Rect* r) {
    ConvertRectCorners(r, LocalToGlobal);
}

void GlobalToLocalRect(Rect* r) {
    ConvertRectCorners(r, GlobalToLocal);
}

void LocalToGlobalRgn(RgnHandle rgn) {
    if (!rgn)
        return;
    // The two systems differ by a shift, so converting the origin gives the offset for the whole
    // region: a port at 100 across and 50 down moves it by exactly that.
    Point origin = {0, 0};
    LocalToGlobal(&origin);
    OffsetRgn(rgn, origin.h, origin.v);
}

void GlobalToLocalRgn(RgnHandle rgn) {
    if (!rgn)
        return;
    // Takes the same offset as LocalToGlobalRgn and negates it, so under one port the two calls
    // undo each other.
    Point origin = {0, 0};
    LocalToGlobal(&origin);
    OffsetRgn(rgn, SInt16(-origin.h), SInt16(-origin.v));
}

namespace {

Rect* RegionBoundsOfWindow(Rect* r, WindowRef window, WindowRegionCode code) {
    // Cleared first, so a null window or a failed step gives an empty rectangle at the origin.
    SetRect(r, 0, 0, 0, 0);
    if (!window)
        return r;
    RgnHandle rgn = NewRgn();
    if (!rgn)
        return r;
    if (GetWindowRegion(window, code, rgn) == noErr)
        GetRegionBounds(rgn, r);
    DisposeRgn(rgn);
    return r;
}

// The window's port rectangle in global coordinates.
Rect GlobalPortRect(WindowRef window) {
    Rect r;
    GetWindowPortBounds(window, &r);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // LocalToGlobal works in the current port, so the window's port has to be current for the
    // conversion; the saved one is put back afterwards.
    SetPort(GetWindowPort(window));
    LocalToGlobalRect(&r);
    SetPort(saved);
    return r;
}

} // namespace

Rect* GetWindowStructureBounds(Rect* r, WindowRef window) {
    return RegionBoundsOfWindow(r, window, kWindowStructureRgn);
}

Rect* GetWindowGlobalPortBounds(Rect* r, WindowRef window) {
    return RegionBoundsOfWindow(r, window, kWindowGlobalPortRgn);
}

Point* GetWindowGlobalOrigin(Point* pt, WindowRef window) {
    // A null window answers 0, 0.
    Rect content = {0, 0, 0, 0};
    if (window)
        GetWindowBounds(window, kWindowContentRgn, &content);
    pt->h = content.left;
    pt->v = content.top;
    return pt;
}

OSErr PositionWindowAsAlert(WindowRef window, WindowRef parent) {
    return OSErr(RepositionWindow(window, parent, kWindowAlertPositionOnParentWindowScreen));
}

Boolean IsWindowInWindowList(WindowRef window) {
    // Only pointers are compared and the window itself is never read, so a pointer to a window
    // already disposed can be asked about.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (w == window)
            return true;
    return false;
}

Boolean IsWindowOnScreen(WindowRef window) {
    if (!window)
        return false;
    Rect r = GlobalPortRect(window);
    return IsRectOnScreen(&r);
}

Boolean IsRectOnScreen(const Rect* r) {
    if (!r || !gDesktopRgn)
        return false;
    Point tl = {r->top, r->left}, br = {r->bottom, r->right};
    // Only two opposite corners are tested; they may lie on different screens, and the area
    // between them is not looked at.
    return PtInRgn(tl, gDesktopRgn) && PtInRgn(br, gDesktopRgn);
}

OSStatus UpdatePendingWindows() {
    PXUpdatePendingWindows();
    return noErr;
}

OSStatus InvalidateWindowShadow(WindowRef window) {
    WindowAttributes attributes = 0;
    OSStatus err = GetWindowAttributes(window, &attributes);
    // A window that has no shadow is left alone and answers noErr.
    if (err == noErr && !(attributes & kWindowNoShadowAttribute))
        err = HIWindowInvalidateShadow(window);
    return err;
}

namespace {

// Document windows that live in another group (the program's docks and
// overlays) are not document windows in the user's sense.
bool InOtherGroup(WindowRef window, WindowClass windowClass) {
    // Only document windows are ever filtered; for other classes SkipOtherGroups returns the
    // window it was given.
    if (windowClass != kDocumentWindowClass || !window)
        return false;
    WindowGroupRef own = GetWindowGroup(window);
    WindowGroupRef documents = GetWindowGroupOfClass(kDocumentWindowClass);
    // When either group is unknown the window is kept.
    return own && documents && own != documents;
}

WindowRef SkipOtherGroups(WindowRef w, WindowClass windowClass, Boolean visibleOnly) {
    while (w && InOtherGroup(w, windowClass))
        w = GetNextWindowOfClass(w, windowClass, visibleOnly);
    return w;
}

} // namespace

WindowRef GetFrontWindowOfClassInGroup(WindowClass windowClass, Boolean visibleOnly) {
    return SkipOtherGroups(GetFrontWindowOfClass(windowClass, visibleOnly), windowClass,
                           visibleOnly);
}

WindowRef GetNextWindowOfClassInGroup(WindowRef window, WindowClass windowClass,
                                      Boolean visibleOnly) {
    return SkipOtherGroups(GetNextWindowOfClass(window, windowClass, visibleOnly), windowClass,
                           visibleOnly);
}

OSStatus BringWindowsOfClassToFront(WindowClass windowClass, Boolean bringOnly) {
    // The windows are gathered first because raising one changes the order that the walk follows.
    std::vector<WindowRef> windows;
    for (WindowRef w = GetFrontWindowOfClassInGroup(windowClass, true); w;
         w = GetNextWindowOfClassInGroup(w, windowClass, true))
        windows.push_back(w);
    if (windows.empty())
        return noErr;
    SuspendScreenUpdates();
    // Raised from back to front to keep their order: with A, B, C from the front, C goes up first
    // and A last, so A ends in front again. SelectWindow also activates, BringToFront does not.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (bringOnly)
            BringToFront(*it);
        else
            SelectWindow(*it);
    }
    ResumeScreenUpdates();
    return noErr;
}

OSErr BringAllWindowsToFront(Boolean bringOnly) {
    SuspendScreenUpdates();
    // Classes raised later end above earlier ones where the window order lets them mix, so modal
    // windows come after documents. The suspends inside BringWindowsOfClassToFront only nest in
    // the one above.
    const WindowClass order[] = {kDocumentWindowClass, kAlertWindowClass, kMovableAlertWindowClass,
                                 kModalWindowClass, kMovableModalWindowClass};
    for (WindowClass c : order)
        BringWindowsOfClassToFront(c, bringOnly);
    ResumeScreenUpdates();
    return noErr;
}

Boolean IsScreenSaverRunning() {
    if (gMenuBarHidden)
        return true;
    if (PXDesktopScreenSaverActive())
        return true;
    // The test window counts as a running screen saver while it exists but is hidden; its validity
    // is checked before anything is asked of it.
    return gScreenSaverTestWindow && IsValidWindowPtr(gScreenSaverTestWindow) &&
           !IsWindowVisible(gScreenSaverTestWindow);
}

Boolean IsDockRaiseAllowed() {
    return true;
}

void SuspendScreenUpdates() {
    if (++gScreenUpdateDepth == 1)
        DisableScreenUpdates();
}

void ResumeScreenUpdates() {
    if (--gScreenUpdateDepth == 0)
        EnableScreenUpdates();
}

void EnterGWorld(CGrafPtr port, GDHandle device) {
    // Nested entries keep the first port and device, since theirs would be offscreen ones.
    if (gGDeviceDepth == 0) {
        gPreviousPort = port;
        gPreviousGDHandle = device;
    }
    ++gGDeviceDepth;
    gInGWorld = true;
}

void ExitGWorld() {
    if (gGDeviceDepth == 0)
        PlayAlertSound();
    // Only the exit that matches the outermost entry forgets the saved port. The port itself is
    // not switched back here; that is left to the caller or to ResetOffscreenDrawing.
    if (--gGDeviceDepth == 0) {
        gInGWorld = false;
        gPreviousPort = nullptr;
        gPreviousGDHandle = nullptr;
    }
}

void ResetOffscreenDrawing() {
    if (!gInGWorld || !gPreviousPort)
        return;
    // Goes straight back to the outermost port and drops all nesting at once, so ExitGWorld must
    // not follow for the entries it has cancelled.
    SetGWorld(gPreviousPort, gPreviousGDHandle);
    gInGWorld = false;
    gPreviousPort = nullptr;
    gPreviousGDHandle = nullptr;
    gGDeviceDepth = 0;
}
