/*
 * Creates, places, draws and tracks the trash window. The name's measured size feeds
 * ComputeTrashLayout, whose result sizes the window in RepositionTrashWindow and guides the
 * drawing, so measuring has to come before both. A mouse press is kept in gState from MouseDown
 * through MouseMoved to MouseUp, and ends as a click, a drag, a contextual menu or nothing. A
 * finished drag is stored as an offset from a screen corner, from which the window can be placed
 * again when screens or sizes change.
 */
#include "companions/trash/Trash.h"
#include "companions/trash/TrashInternal.h"

#include "autodocks/PXFileManagerRequests.h"
#include "companions/link/CompanionWindows.h"
#include "companions/link/PelorixLink.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXMenuHelpers.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXTrashMenus.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "platform/cursors/Cursors.h"
#include "platform/desktop/Desktop.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/events/Keyboard.h"
#include "platform/files/Files.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"
#include "platform/launch/Launch.h"
#include "platform/menus/Menus.h"
#include "platform/processes/Processes.h"
#include "platform/resources/Bundle.h"
#include "platform/screens/Screens.h"
#include "platform/services/EventQueue.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXCompanions.h"
#include "theme/primitives/PXCountBadges.h"
#include "theme/primitives/PXPaths.h"

#include <algorithm>
#include <cmath>

namespace trash {

namespace {

void CalculateTextSizes() {
    HIThemeTextInfo info;
    float w = 0, h = 0, baseline = 0;
    // Zeroed first, so an empty name or a failed measurement leaves no stale size; DrawTrashWindow
    // draws no name while the width is 0.
    gState.nameHeight = gState.nameWidth = 0;
    if (CFStringGetLength(gSettings.name) == 0 ||
        HIThemeGetTextDimensions(gSettings.name, 0, &info, &w, &h, &baseline) != noErr)
        return;
    // The text is measured once and scaled in proportion to 12 points: a size of 18 multiplies
    // both extents by 1.5. A size of zero or less leaves them unscaled.
    const float scale = gSettings.textSize > 0 ? gSettings.textSize / 12.0f : 1.0f;
    w *= scale;
    h *= scale;
    // Positions 1 and 3 put the name beside the icon, where it gets half its height as extra
    // width. Above or below, it gets its height with the lowest bit cleared plus 6, so a height of
    // 15 adds 20.
    const bool sideways = gSettings.namePosition == 1 || gSettings.namePosition == 3;
    gState.nameHeight = TextExtentAsCoordinate(std::ceil(h));
    gState.nameWidth = TextExtentAsCoordinate(
        sideways ? w + h / 2 : w + float(TextExtentAsCoordinate(h) & ~1) + 6);
}

TrashLayout Layout() {
    return ComputeTrashLayout(gSettings.iconSize, gSettings.showName, gSettings.namePosition,
                              gState.nameHeight, gState.nameWidth);
}

// The screens as the dock sees them, the main one first, less its menu-bar
// strip.
std::vector<Rect> Screens() {
    std::vector<Rect> screens;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        screens.push_back((*device)->gdRect);
    // The list is never empty, which callers rely on when they take its front.
    if (screens.empty())
        screens.push_back(PXGetScreenBounds(0));
    screens.front().top = SInt16(screens.front().top + GetMBarHeight());
    return screens;
}

// The far edge is applied first and the near edge last, so a window larger than the screen lines
// up with its top left. On a screen from 0 to 1440, a window 68 wide at 1400 moves to 1372.
void MoveInside(Rect* r, const Rect& screen) {
    const SInt16 h = SInt16(r->right - r->left), v = SInt16(r->bottom - r->top);
    SInt16 left = std::max(screen.left, std::min(r->left, SInt16(screen.right - h)));
    SInt16 top = std::max(screen.top, std::min(r->top, SInt16(screen.bottom - v)));
    *r = {top, left, SInt16(top + v), SInt16(left + h)};
}

// The window's name says what the trash shows, for screen readers and for
// the window lists of the desktop: its name, and its number of items while
// the count shows, else whether it is full or empty.
void UpdateAccessibleName() {
    CFRef<CFStringRef> unit(
        CopyIndStringAsCFString(kMenuStrings, gState.count == 1 ? kStrItem : kStrItems));
    // A full trash whose count is not above zero is described by the word alone.
    CFRef<CFStringRef> title(
        gState.full && gState.count > 0
            ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%d%@)"), gSettings.name.get(),
                                       int(gState.count), unit ? unit.get() : CFSTR(""))
            : CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ (%@)"), gSettings.name.get(),
                                       gState.full ? CFSTR("full") : CFSTR("empty")));
    if (title)
        SetWindowTitleWithCFString(gState.window, title);
}

// Clearing the field makes a second call harmless, so each stage of a press can call this without
// knowing whether a timer is running.
void StopHoldTimer() {
    if (gState.holdTimer)
        RemoveEventLoopTimer(gState.holdTimer);
    gState.holdTimer = nullptr;
}

// A press ends by handing the focus to the file manager.
OSStatus EndClick(OSStatus err) {
    SetSelected(false);
    const OSStatus switched = SwitchToFinder();
    return err != noErr ? err : switched;
}

// The press was held still long enough: the contextual menu.
void HoldTimerFired(EventLoopTimerRef, void*) {
    StopHoldTimer(); // a timer that fired once is still to be freed
    if (!gState.pressed || gState.dragging)
        return;
    // Cleared before the menu opens, so the mouse-up that follows only deselects and does not
    // count as a click as well.
    gState.pressed = false;
    EndClick(DoContextualMenu());
}

// A click opens the trash when single clicks do ('pSCT') or on a double
// click; control-command (without shift and option) empties a full trash.
OSStatus ClickAction() {
    // This test comes first, so emptying needs a double click too unless single clicks are on. A
    // count of 3 does nothing.
    if (!gSettings.singleClick && gState.clickCount != 2)
        return noErr;
    const UInt16 m = gState.pressModifiers;
    if ((m & controlKey) && (m & cmdKey) && !(m & (shiftKey | optionKey)))
        return gState.full ? TellPelorixEmptyTrash(false) : noErr;
    return OpenTrash();
}

// Each axis is tested on its own, so the press may wander within a square around its starting
// point.
bool BeyondSlop(Point where) {
    return std::abs(where.h - gState.pressAt.h) >= kDragSlop ||
           std::abs(where.v - gState.pressAt.v) >= kDragSlop;
}

void MouseDown(const PXWindowInput& input) {
    // Control with command is not a contextual click: it goes on as a normal press, which
    // ClickAction may turn into emptying the trash.
    const bool contextual = input.button == kSecondaryButton ||
                            (input.modifiers & controlKey && !(input.modifiers & cmdKey));
    // A timer left from an earlier press is removed before its reference can be overwritten below.
    StopHoldTimer();
    if (contextual) {
        gState.pressed = false;
        EndClick(DoContextualMenu());
        return;
    }
    SetSelected(true);
    gState.pressed = gState.inside = true;
    gState.dragging = false;
    gState.clickCount = input.clickCount;
    gState.pressAt = input.where;
    gState.pressModifiers = input.modifiers;
    const Rect window = WindowRect();
    // The window's corner and the pointer's place at the press stay fixed during a drag, and each
    // move is worked out from them.
    gState.windowAtPress = {window.top, window.left};
    // The repeat interval of 0 makes the timer fire once.
    if (gSettings.holdForMenu)
        InstallEventLoopTimer(GetMainEventLoop(), gSettings.holdTicks / kTicksPerSecond, 0,
                              HoldTimerFired, nullptr, &gState.holdTimer);
}

void MouseMoved(const PXWindowInput& input) {
    if (!gState.pressed)
        return;
    // The slop holds back only the start of a drag. Once dragging, the window follows even when
    // the pointer returns to where it was pressed.
    if (!gState.dragging && !BeyondSlop(input.where))
        return;
    StopHoldTimer();
    if (gSettings.locked) {
        // Like a button: selected while the pointer is over the window.
        const Rect window = WindowRect();
        gState.inside = PtInRect(input.where, &window);
        SetSelected(gState.inside);
        return;
    }
    // A window that does not float is lifted into the utility group at the drag's first step;
    // ApplyLevel puts it back at mouse-up.
    if (!gState.dragging && !gSettings.floating)
        SetWindowGroup(gState.window, GetWindowGroupOfClass(kUtilityWindowClass));
    gState.dragging = true;
    // Start corner plus pointer travel, not the last position plus a step, so rounding or skipped
    // events cannot add up. A window at 100 pressed at 120 with the pointer now at 150 goes to
    // 130.
    MoveWindow(gState.window, SInt16(gState.windowAtPress.h + input.where.h - gState.pressAt.h),
               SInt16(gState.windowAtPress.v + input.where.v - gState.pressAt.v), false);
}

void MouseUp() {
    StopHoldTimer();
    // The press was already used up by a menu, so only the selection is left to clear.
    if (!gState.pressed) {
        SetSelected(false);
        return;
    }
    gState.pressed = false;
    OSStatus err = noErr;
    if (gState.dragging) {
        gState.dragging = false;
        ApplyLevel();
        // The new place must be saved before repositioning, which works from the stored offset and
        // would otherwise send the window back to where the drag began.
        err = SaveTrashWindowPosition();
        RepositionTrashWindow();
    } else if (gState.inside) {
        err = ClickAction();
    }
    EndClick(err);
}

OSStatus TrashEventHandler(EventHandlerCallRef, EventRef event, void*) {
    if (GetEventKind(event) == kEventWindowDrawContent) {
        DrawTrashWindow();
        return noErr;
    }
    return noErr; // constrain: the window keeps its place when screens change
}

} // namespace

// Works out where the window belongs from the settings, the layout and the present screens, then
// sets place and size together. Offset type 0 uses the stored position as it is; the other types
// measure from a corner.
void RepositionTrashWindow() {
    if (!gState.window)
        return;
    const TrashLayout layout = Layout();
    Point corner = gSettings.position;
    Rect best = {0, 0, 0, 0};
    if (gSettings.offsetType != 0) {
        long bestDistance = -1;
        for (const Rect& screen : Screens()) {
            Point p = CornerPlacement(gSettings.offsetType, gSettings.offset, screen, layout.height,
                                      layout.width);
            long dv = p.v - gSettings.position.v, dh = p.h - gSettings.position.h;
            long distance = dv * dv + dh * dh;
            // With more than one screen, the candidate nearest the stored position wins. For
            // candidates at 1360 and 2800 on the same line and a stored 2790, the second is
            // chosen. The -1 lets the first screen in, and a tie keeps the earlier one.
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                corner = p;
                best = screen;
            }
        }
        // A locked window may be shown elsewhere to fit the screens, but its stored position is
        // left untouched.
        if (!gSettings.locked)
            gSettings.position = corner;
    }
    // No screen was chosen above, so the window is kept inside the first one.
    if (best.right <= best.left)
        best = Screens().front();
    Rect r = {corner.v, corner.h, SInt16(corner.v + layout.height),
              SInt16(corner.h + layout.width)};
    Rect inside = r;
    MoveInside(&inside, best);
    if ((inside.top != r.top || inside.left != r.left) && !gSettings.locked)
        gSettings.position = {inside.top, inside.left};
    SetWindowBounds(gState.window, kWindowContentRgn, &inside);
}

// Records the window's place as a corner offset and tells the dock.
OSStatus SaveTrashWindowPosition() {
    if (gSettings.locked || !gState.window)
        return noErr;
    Rect window;
    GetWindowBounds(gState.window, kWindowContentRgn, &window);
    const std::vector<Rect> screens = Screens();
    // The first screen stands in when the window's centre lies on none of them.
    Rect screen = screens.front();
    for (const Rect& s : screens) {
        Point centre = {SInt16((window.top + window.bottom) / 2),
                        SInt16((window.left + window.right) / 2)};
        // Left and top edges count as inside, right and bottom do not, so two screens side by side
        // never both claim the centre.
        if (centre.h >= s.left && centre.h < s.right && centre.v >= s.top && centre.v < s.bottom)
            screen = s;
    }
    SavedPlacement(window, screen, &gSettings.offsetType, &gSettings.offset);
    gSettings.position = {window.top, window.left};
    return TellPelorixAboutPositionChange();
}

void DrawTrashWindow() {
    // The empty icon is the last choice when the icon is picked below, so nothing is drawn without
    // it.
    if (!gState.window || !gState.emptyIcon)
        return;
    CGrafPtr port = GetWindowPort(gState.window);
    CGContextRef c = nullptr;
    if (!port || QDBeginCGContext(port, &c) != noErr)
        return;
    const TrashLayout layout = Layout();
    const CGFloat H = layout.height, W = layout.width, s = layout.iconSize, m = layout.margin;
    // Clearing first keeps the translucent background from growing darker with each redraw.
    CGContextClearRect(c, CGRectMake(0, 0, W, H));
    if (gSettings.darkBackground) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.66);
        CGContextFillRoundedRect(c, CGRectMake(0, 0, W, H), m);
    }
    // Core Graphics space: y grows upwards from the window's bottom.
    CGFloat iconTop = m, iconLeft = m;
    if (gSettings.showName) {
        switch (gSettings.namePosition) {
        case 1:
            iconLeft = m;
            iconTop = (H - s) / 2;
            break;
        case 2:
            iconLeft = (W - s) / 2;
            iconTop = H - m - s;
            break;
        case 3:
            iconLeft = W - m - s;
            iconTop = (H - s) / 2;
            break;
        default:
            iconLeft = std::floor((W - s) / 2);
            iconTop = m;
            break;
        }
    }
    // iconTop counts down from the window's top and is turned here into a y from the bottom. With
    // H 90, margin 5 and icon 64, y is 21.
    CGRect icon = CGRectMake(iconLeft, H - iconTop - s, s, s);
    if (gState.selected) {
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.3);
        // The highlight reaches one less than the margin beyond the icon, so it stays a point
        // clear of the window's edge.
        CGContextFillRoundedRect(c, CGRectInset(icon, -(m - 1), -(m - 1)), m);
    }
    // Ejecting takes precedence over full, and full over empty; an icon that was not obtained
    // falls through to the next choice.
    PlotIconRefInContext(c, &icon, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags,
                         gState.ejectable && gState.ejectIcon ? gState.ejectIcon
                         : gState.full && gState.fullIcon     ? gState.fullIcon
                                                              : gState.emptyIcon);
    if (gSettings.showCount && gState.count > 0)
        CGContextDrawNumberOnIcon(c, icon, gState.count, gSettings.darkBackground, true, false,
                                  kTransformNone, false, nullptr, false);
    if (gSettings.showName && gState.nameWidth > 0) {
        const CGFloat nh = gState.nameHeight, nw = gState.nameWidth;
        CGRect box;
        switch (gSettings.namePosition) {
        case 1:
            box = CGRectMake(icon.origin.x + s + m, (H - nh) / 2, nw, nh);
            break;
        case 2:
            box = CGRectMake((W - nw) / 2, icon.origin.y + s + m + 1, nw, nh);
            break;
        case 3:
            box = CGRectMake(icon.origin.x - m - nw, (H - nh) / 2, nw, nh);
            break;
        default:
            // For that same window and a name 14 high, the box starts at 21 - 5 - 1 - 14 = 1, just
            // above the bottom edge.
            box = CGRectMake(std::floor((W - nw) / 2), icon.origin.y - m - 1 - nh, nw, nh);
        }
        HIThemeTextInfo info;
        info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
        info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        HIThemeDrawTextBox(gSettings.name, &box, &info, c, kHIThemeOrientationNormal);
    }
    QDEndCGContext(port, &c);
    Rect all = {0, 0, SInt16(H), SInt16(W)};
    // The whole window is marked as changed, since the background and clearing cover all of it.
    QDAddRectToDirtyRegion(port, &all);
    // The title is renewed with each completed drawing, so changes of count, fullness or name
    // reach it without calls of their own.
    UpdateAccessibleName();
}

// The order matters: the measured name decides the window's size, and the drawing has to find the
// window at that size.
void ResizeAndRedrawTrashWindow() {
    CalculateTextSizes();
    RepositionTrashWindow();
    DrawTrashWindow();
}

void ApplyLevel() {
    if (!gState.window)
        return;
    SetWindowGroup(gState.window, gSettings.floating ? GetWindowGroupOfClass(kUtilityWindowClass)
                                                     : gState.desktopGroup);
    // The second argument sets attributes and the third clears them, so the flag is passed in
    // exactly one of the two.
    HIWindowChangeAvailability(gState.window,
                               gSettings.allSpaces ? UInt32(kHIWindowVisibleInAllSpaces) : 0u,
                               gSettings.allSpaces ? 0u : UInt32(kHIWindowVisibleInAllSpaces));
}

void WindowInput(WindowRef window, const PXWindowInput& input) {
    if (window != gState.window)
        return;
    switch (input.kind) {
    case kPXInputMouseDown:
        MouseDown(input);
        break;
    case kPXInputMouseMoved:
        MouseMoved(input);
        break;
    case kPXInputMouseUp:
        MouseUp();
        break;
    default:
        break;
    }
}

// The system's icon of the setting's kind.
OSErr SystemIcon(const IconSetting& setting, IconRef* icon) {
    return GetIconRef(kOnSystemDisk, FourCC("macs"), setting.systemKind, icon);
}

OSStatus CreateTrashWindow() {
    if (gState.window)
        return noErr;
    WindowDefSpec def = {kWindowDefProcPtr, companion::WholeWindowDefProc, nullptr};
    Rect bounds = {0, 0, kDefaultWindowSize, kDefaultWindowSize};
    OSStatus err = CreateCustomWindow(&def, kUtilityWindowClass,
                                      kWindowNoShadowAttribute | kWindowStandardHandlerAttribute,
                                      &bounds, &gState.window);
    if (err != noErr)
        return err;
    PXDropHandlers drops = {TrackDrop, LeaveDrop, ReceiveDrop, nullptr, true};
    PXInstallDropTarget(gState.window, &drops);
    // Icons that came with the init event are kept; only the missing ones are fetched from the
    // system.
    for (const IconSetting& setting : kIcons)
        if (err == noErr && !*setting.icon)
            err = SystemIcon(setting, setting.icon);
    if (err != noErr)
        return err;
    CalculateTextSizes();
    static const EventTypeSpec kEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                            {kEventClassWindow, kEventWindowConstrain}};
    InstallWindowEventHandler(gState.window, TrashEventHandler, 2, kEvents, nullptr, nullptr);
    RepositionTrashWindow();
    // On first display the place just worked out is turned into a corner offset and reported to
    // the dock. The flag keeps later launches from doing so, provided the dock sends it back.
    if (!gSettings.everDisplayed) {
        SaveTrashWindowPosition();
        gSettings.everDisplayed = true;
    }
    ApplyLevel();
    ShowWindow(gState.window);
    DrawTrashWindow();
    return noErr;
}

// Depends on its arguments alone. An icon of 64 has a margin of 64 / 16 + 1 = 5 and a base of 74;
// a name 14 high and 40 wide below it makes the window 90 high and still 74 wide.
TrashLayout ComputeTrashLayout(UInt8 iconSizeSetting, Boolean showName, UInt8 namePosition,
                               SInt16 nameHeight, SInt16 nameWidth) {
    TrashLayout l;
    l.iconSize = iconSizeSetting == 0                  ? kDefaultIconSize
                 : iconSizeSetting < kSmallestIconSize ? kSmallestIconSize
                                                       : iconSizeSetting;
    l.margin = SInt16(l.iconSize / 16 + 1);
    l.base = SInt16(l.iconSize + 2 * l.margin);
    l.height = l.width = l.base;
    if (!showName)
        return l;
    if (namePosition == 1 || namePosition == 3) {
        l.height = std::max(l.base, nameHeight);
        l.width = SInt16(l.base + nameWidth + 1);
    } else {
        l.height = SInt16(l.base + nameHeight + 2);
        l.width = std::max(l.base, nameWidth);
    }
    return l;
}

// Types 1 to 4 are top left, top right, bottom left and bottom right. Horizontally the offset
// leads to the window's centre, so a longer name widens it to both sides; vertically it leads to
// the edge nearest that corner.
Point CornerPlacement(UInt8 offsetType, Point offset, const Rect& screen, SInt16 height,
                      SInt16 width) {
    const bool bottom = offsetType == 3 || offsetType == 4;
    const bool right = offsetType == 2 || offsetType == 4;
    Point p;
    p.v = SInt16(bottom ? screen.bottom + offset.v - height : screen.top + offset.v);
    p.h = SInt16((right ? screen.right : screen.left) + offset.h - width / 2);
    return p;
}

// The reverse of CornerPlacement. On a screen from 0 to 1440, a window from 1360 to 1428 has gaps
// of 1360 and -12, so the right side is taken and the offset is -12 - 34 = -46. Placing it again
// gives 1440 - 46 - 34 = 1360. Equal gaps choose right and bottom.
void SavedPlacement(const Rect& window, const Rect& screen, UInt8* offsetType, Point* offset) {
    const SInt16 leftGap = SInt16(window.left - screen.left);
    const SInt16 rightGap = SInt16(window.right - screen.right);
    const SInt16 topGap = SInt16(window.top - screen.top);
    const SInt16 bottomGap = SInt16(window.bottom - screen.bottom);
    const SInt16 halfWidth = SInt16((window.right - window.left) / 2);
    const bool right = std::abs(leftGap) >= std::abs(rightGap);
    const bool bottom = std::abs(topGap) >= std::abs(bottomGap);
    offset->h = SInt16(right ? rightGap - halfWidth : leftGap + halfWidth);
    offset->v = bottom ? bottomGap : topGap;
    *offsetType = UInt8(bottom ? (right ? 4 : 3) : (right ? 2 : 1));
}

} // namespace trash
