/*
 * Runs the mouse drag that resizes a dock, from the press on an edge to the release.
 * TrackDockResize picks one of two paths: a minimised strip is stretched in pixels and its length
 * stored as a dock property, while other drags change the number of columns or rows. On the grid
 * path the mouse position becomes a cell count, each new count is applied and drawn at once, and
 * the release posts one undo action and saves the window bounds. Both paths wait in MouseNext,
 * which can end because the dock has gone, so the handle is checked again after the loop.
 */
#include "dockwindow/PXDockResizing.h"

#include "app/DockAction.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"
#include "model/PXSlots.h"
#include "platform/desktop/Desktop.h"
#include "platform/events/Keyboard.h"
#include "platform/services/EventQueue.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemePositions.h"
#include "windows/PXStatusMessageWindow.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Taken off the mouse's reach before cells are counted, so the next cell is added only 10 pixels
// past the boundary.
constexpr SInt16 kEdgeAllowance = 10;
// The upper limit keeps a dragged size within SInt16, whose largest value is 32767.
constexpr SInt16 kMinimisedStripMinimum = 20, kLargestWindow = 32700;
// Arrange kinds whose sorting criteria are numbered apart.
constexpr UInt8 kArrangeByKind = 5;
constexpr SInt16 kCriterionMostUsed = 17, kCriterionKind = 18;
// Name bar and tab positions: 1 and 2 top or bottom, 3 and 4 left or right.
constexpr UInt8 kFirstSidePosition = 3;

bool IsAutomatic(DockHandle dock) {
    return dock == gProcessDock || dock == gVolumeDock || dock == gWindowDock;
}

// All four edges are zero when the dock has no theme, so callers can subtract the result without a
// test.
ThemeEdges DockPartBorder(DockHandle dock, CFStringRef part) {
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    return theme ? GetThemePartBorder(theme.get(), part, GetDockThemePosition(dock)) : ThemeEdges{};
}

// Blocks until the mouse moves or is released. False means release, a tracking error or a dock
// that no longer exists, and the caller can't tell which. The dock is checked last because it may
// go away during the wait.
bool MouseNext(DockHandle dock, Point* at) {
    MouseTrackingResult result = 0;
    return TrackMouseLocationWithOptions(nullptr, kTrackMouseLocationOptionDontConsumeMouseUp,
                                         kEventDurationForever, at, nullptr, &result) == noErr &&
           result != kMouseTrackingMouseUp && CheckDockHandle(dock);
}

// ---- The minimised strip -----------------------------------------------------------

OSStatus ResizeMinimisedStrip(DockHandle dock, Point start, SInt16 edge) {
    Rect content;
    if (!GetDockWindowBounds((*dock)->window, &content))
        return noErr;
    const SInt16 line = SInt16((*dock)->labelLineHeight + 2);
    // A rotated strip has its text line across its width, an unrotated one across its height.
    const bool rotated = (*dock)->minimisedDockRotated;
    const bool widthEdge = edge == kResizeRight;
    const SInt16 startSize =
        widthEdge ? SInt16(content.right - content.left) : SInt16(content.bottom - content.top);
    // The side that holds the text line may not shrink below the line height plus 2; the long side
    // stops at 20. For an unrotated strip the right edge therefore has minimum 20 and the bottom
    // edge the line minimum.
    const SInt16 minimum = widthEdge == rotated ? line : kMinimisedStripMinimum;
    SInt16 size = startSize;
    Point at = start;
    while (MouseNext(dock, &at)) {
        // Measured from the press, not from the last event, so going past a limit and coming back
        // leaves no drift between edge and mouse.
        const long moved = widthEdge ? at.h - start.h : at.v - start.v;
        size = SInt16(std::clamp<long>(startSize + moved, minimum, kLargestWindow));
        if (widthEdge)
            (*dock)->window->ResizeWindowTo(size, SInt16(content.bottom - content.top));
        else
            (*dock)->window->ResizeWindowTo(SInt16(content.right - content.left), size);
    }
    // A drag that ends at its starting size stores nothing; the loop has already put the window
    // back to that size.
    if (!CheckDockHandle(dock) || size == startSize)
        return noErr;
    const ThemeEdges border = DockPartBorder(dock, CFSTR("NameBar"));
    // The property holds the size without icon border and theme border: a window 120 wide with an
    // icon border of 4 and theme borders of 3 and 3 stores 110.
    const SInt16 inner =
        SInt16(size - (*dock)->iconBorder -
               (widthEdge ? border.left + border.right : border.top + border.bottom));
    return REPORT(
        SetDockLongProperty(dock, widthEdge ? FourCC("pMNW") : FourCC("pMNH"), inner, true));
}

// ---- The grid ------------------------------------------------------------------------

SInt16 FilledSlotsInLayer(DockHandle dock, SInt16 layer) {
    SInt16 count = 0;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (!IsSlotEmpty(dock, MakeSlotPosition(row, column), layer))
                ++count;
    return count;
}

// Where every filled slot is, by its serial number: slots the resize
// repacked show up as a difference.
typedef std::vector<std::tuple<UInt32, SlotPosition, SInt16>> SlotPlaces;

SlotPlaces FilledSlotPlaces(DockHandle dock) {
    SlotPlaces places;
    for (SInt16 index = 0; index < (*dock)->slotCount; ++index) {
        SlotPosition position = 0;
        SInt16 layer = 0;
        GetSlotPosition(dock, index, &position, &layer);
        if (!IsSlotEmpty(dock, position, layer))
            places.emplace_back(GetSlotRecordAtIndex(dock, index)->serialNumber, position, layer);
    }
    // Sorted by serial number, so two snapshots compare equal whenever the same slots sit in the
    // same places, whatever their index order.
    std::sort(places.begin(), places.end());
    return places;
}

// The room along the dragged axis taken by the name bar and the tabs on
// that axis's sides, and the theme's border round the slots.
SInt16 RoomBesideSlots(DockHandle dock, bool across) {
    const DockRecord* d = *dock;
    SInt16 room = 0;
    const bool nameOnSide = d->currentItemNamePosition >= kFirstSidePosition;
    const bool tabsOnSide = d->layerTabPosition >= kFirstSidePosition;
    // A bar at the left or right takes width and one at the top or bottom takes height, so it
    // counts only when its side matches the dragged axis.
    if (d->currentItemName && nameOnSide == across)
        room = SInt16(room + GetNameBarThickness(dock));
    if (d->layerTabs && tabsOnSide == across)
        room = SInt16(room + GetTabStripThickness(dock));
    const ThemeEdges border = DockPartBorder(dock, CFSTR("Slots"));
    return SInt16(room + (across ? border.left + border.right : border.top + border.bottom));
}

SInt16 CountAtMouse(DockHandle dock, Point mouse, SInt16 edge, SInt16 minColumns, SInt16 minRows) {
    // Read afresh for every mouse event, because each applied count changes the window's size.
    const Rect frame = GetDockWindowGlobalPortRect(dock);
    SInt16 cellWidth = 1, cellHeight = 1;
    GetSlotCellSize(dock, &cellWidth, &cellHeight);
    const SInt16 h = SInt16(mouse.h - frame.left), v = SInt16(mouse.v - frame.top);
    if (edge == kResizeRight || edge == kResizeLeft) {
        // For the left edge the reach runs from the mouse to the frame's right side, and the top
        // edge below is measured from the bottom in the same way. With h 150, an allowance of 10
        // and 12 pixels of room, 128 is left, which is 3 cells of 64.
        const SInt16 reach = edge == kResizeRight ? h : SInt16(frame.right - frame.left - h);
        return CellsForExtent(SInt16(reach - kEdgeAllowance - RoomBesideSlots(dock, true)),
                              std::max<SInt16>(cellWidth, 1), minColumns);
    }
    const SInt16 reach = edge == kResizeBottom ? v : SInt16(frame.bottom - frame.top - v);
    return CellsForExtent(SInt16(reach - kEdgeAllowance - RoomBesideSlots(dock, false)),
                          std::max<SInt16>(cellHeight, 1), minRows);
}

// Layers that arrange themselves are put in order again after the grid
// changed; the marks that asked for it are cleared.
OSStatus ArrangeAutomaticLayers(DockHandle dock) {
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; ++layer) {
        Boolean automatic = false, reverse = false, byColumn = false;
        UInt8 kind = 0;
        if (GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn) != noErr)
            continue;
        // Two arrange kinds have criterion numbers of their own; any other kind is passed on as
        // its own criterion.
        const SInt16 criterion = kind == kArrangeByMostFrequentUse ? kCriterionMostUsed
                                 : kind == kArrangeByKind          ? kCriterionKind
                                                                   : kind;
        if (automatic && !IsLayerSorted(dock, layer, criterion, reverse, byColumn)) {
            // A failed sort returns before the mark is cleared, so this layer and those after it
            // keep their requests.
            if (OSStatus err = SortDockSlots(dock, layer, criterion, reverse, byColumn, true))
                return err;
        }
        SetLayerNeedsArranging(dock, layer, false);
    }
    return noErr;
}

void ShowSizeLabel(DockHandle dock, bool first) {
    TStatusMessageWindow* label = nullptr;
    try {
        label = GetStatusMessageWindow(true);
    } catch (ExceptionCode) {
        return; // the resize goes on without its label
    }
    CFRef<CFStringRef> text(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d x %d"),
                                                     int((*dock)->columns), int((*dock)->rows)));
    label->SetMessage(text.get());
    label->CentreOnWindow(GetDockWindowRef((*dock)->window));
    if (first) {
        // The fade runs on the fader's timer while the drag waits for the
        // mouse.
        label->SetAlphaNow(0);
        label->Show();
        label->FadeTo(1, false);
    }
    label->DrawSelf();
}

void HideSizeLabel() {
    if (TStatusMessageWindow* label = GetStatusMessageWindow(false))
        label->FadeOut(true);
}

OSStatus ApplyCount(DockHandle dock, SInt16 edge, SInt16 count, bool first) {
    const bool columns = edge == kResizeRight || edge == kResizeLeft;
    const bool atTopLeft = edge == kResizeLeft || edge == kResizeTop;
    // Held until the function returns, so the new grid, the sorting and the redraw reach the
    // screen together.
    ScreenUpdatesHeld held;
    OSStatus err =
        SetDockGridSize(dock, columns ? count : (*dock)->columns, columns ? (*dock)->rows : count,
                        (*dock)->layerCount, false, atTopLeft, false, true, true);
    if (!err)
        ShowSizeLabel(dock, first);
    if (!err)
        err = ArrangeAutomaticLayers(dock);
    if (!err)
        err = DrawDockWindow(dock);
    return err;
}

// Follows the mouse until release; a count is applied only when it changes.
OSStatus TrackGrid(DockHandle dock, Point start, SInt16 edge, SInt16 minColumns, SInt16 minRows) {
    const bool columns = edge == kResizeRight || edge == kResizeLeft;
    // Starts at the present count, so moving about within the same cell changes nothing and never
    // brings up the label.
    SInt16 last = columns ? (*dock)->columns : (*dock)->rows;
    bool first = true;
    Point at = start;
    OSStatus err = noErr;
    while (!err && MouseNext(dock, &at)) {
        const SInt16 count = CountAtMouse(dock, at, edge, minColumns, minRows);
        if (count == last)
            continue;
        err = REPORT(ApplyCount(dock, edge, count, first));
        first = false;
        last = count;
    }
    HideSizeLabel();
    return err;
}

OSStatus ResizeGrid(DockHandle dock, Point start, SInt16 edge) {
    SInt16 minColumns = 1, minRows = 1;
    if (OSStatus err = GetMinimumGridSize(dock, &minColumns, &minRows))
        return err;
    const SInt16 oldColumns = (*dock)->columns, oldRows = (*dock)->rows;
    const bool atTopLeft = edge == kResizeLeft || edge == kResizeTop;
    if (gPrefs.UseSounds == kThemeSounds)
        PlayThemeSound(FourCC("ugro"));
    // Taken before the first change, since shrinking and growing back can leave the old grid size
    // with slots in new places.
    const SlotPlaces before = FilledSlotPlaces(dock);
    // Also made before tracking, with the old counts. If the drag changes nothing, the unique_ptr
    // deletes it and no undo step appears.
    std::unique_ptr<TDockResizeAction> action(
        new TDockResizeAction(dock, oldColumns, oldRows, atTopLeft));
    OSStatus err = TrackGrid(dock, start, edge, minColumns, minRows);
    if (err || !CheckDockHandle(dock))
        return err;
    const bool resized = (*dock)->columns != oldColumns || (*dock)->rows != oldRows;
    if (resized || FilledSlotPlaces(dock) != before) {
        // release gives up ownership here, so the action must not be touched afterwards.
        err = REPORT(PostUndoAction(action.release()->Done()));
        // A drawer is placed against its screen edge by its size, so a new size needs a new
        // placement.
        if (!err && resized && (*dock)->isDrawer)
            err = REPORT(PlaceDockWindow(dock, false, false));
    }
    // Runs even when posting or placing failed; the earlier error is the one returned.
    OSStatus saved = REPORT(SaveDockWindowBounds(dock, false));
    return err ? err : saved;
}

} // namespace

// The cell under the extent counts as a whole one: 130 pixels of 64-pixel cells give 130 / 64 + 1
// = 3. A negative extent gives 1 before the minimum is applied. The cell size must not be zero,
// which CountAtMouse ensures.
SInt16 CellsForExtent(SInt16 extent, SInt16 cell, SInt16 minimum) {
    const SInt16 count = extent < 0 ? 1 : SInt16(extent / cell + 1);
    return std::max(count, minimum);
}

// Each minimum assumes the other dimension stays as it is, which holds for a drag along one axis;
// the two are not meant to be applied together. With 7 filled slots in the fullest layer of a grid
// of 5 columns and 2 rows, they are 4 columns and 2 rows.
OSStatus GetMinimumGridSize(DockHandle dock, SInt16* columns, SInt16* rows) {
    if (!dock || !*dock || !columns || !rows || (*dock)->kind != kOrdinaryDockType ||
        IsAutomatic(dock))
        return paramErr;
    SInt16 fullest = 0;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; ++layer)
        fullest = std::max(fullest, FilledSlotsInLayer(dock, layer));
    const SInt16 r = std::max<SInt16>((*dock)->rows, 1), c = std::max<SInt16>((*dock)->columns, 1);
    *columns = std::max<SInt16>(SInt16((fullest + r - 1) / r), 1);
    *rows = std::max<SInt16>(SInt16((fullest + c - 1) / c), 1);
    return noErr;
}

// The range test relies on kResizeRight being the lowest edge value and kResizeTop the highest.
OSStatus TrackDockResize(DockHandle dock, Point where, SInt16 edge) {
    if (!dock || !*dock || !(*dock)->window || edge < kResizeRight || edge > kResizeTop)
        return paramErr;
    const bool strip = (*dock)->minimised && !(*dock)->isDrawer;
    const bool option = GetCurrentKeyModifiers() & optionKey;
    // Only right and bottom go this way, because ResizeMinimisedStrip treats every edge but the
    // right as the bottom.
    if (strip && option && (edge == kResizeRight || edge == kResizeBottom))
        return ResizeMinimisedStrip(dock, where, edge);
    if (strip && IsAutomatic(dock))
        return paramErr;
    // Automatic docks that are not strips get this far, but GetMinimumGridSize answers paramErr
    // for them before any tracking starts.
    return ResizeGrid(dock, where, edge);
}
