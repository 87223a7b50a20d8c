/*
 * Answers two questions about a dock's slots: which one a screen point touches, and which part of
 * the screen one slot's item covers. HitTestSlots turns the point into window coordinates, divides
 * it by the cell size to find row and column, then tries the cell, the item's picture and last its
 * name. For the name it relies on GetSlotHitRegion, which builds the area as a QuickDraw region in
 * global coordinates. Both take picture, alignment and badge from the same helpers, so a change to
 * those affects clicks and regions alike.
 */
#include "items/PXSlotHitTesting.h"

#include "app/PXProgramIcons.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/icons/Icons.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemePositions.h"
#include "theme/primitives/PXBitmapEffects.h"

#include <algorithm>

// A macro rather than a function, so that __LINE__ is the line of the failing call.
#define REPORTED(expr) ReportAndPass((expr), "PXSlots", __LINE__)

namespace {

constexpr SInt16 kDropMargin = 2;
// Bits of itemInfo. The classic badge needs the first set and the second clear: 0x100 gets it,
// 0x180 does not.
constexpr UInt32 kClassicItem = 0x100, kNativeItem = 0x80;

// A region owned for the length of a call.
class ScratchRegion {
public:
    // Copying is ruled out because two owners would dispose of the same region twice.
    ScratchRegion() : rgn_(NewRgn()) {}
    ~ScratchRegion() { DisposeRgn(rgn_); }
    ScratchRegion(const ScratchRegion&) = delete;
    ScratchRegion& operator=(const ScratchRegion&) = delete;
    operator RgnHandle() const { return rgn_; }

private:
    RgnHandle rgn_;
};

// What the item of a filled slot is drawn from.
struct ItemShape {
    Rect rect{};
    // At most one of icon and preview is set, and both are borrowed: nothing here may release
    // them.
    IconRef icon = nullptr;
    CGImageRef preview = nullptr;
    IconAlignmentType alignment = kAlignNone;
};

// The preview wins; the icon is fetched, and the rectangle filled again, only without one.
// Statuses are dropped, so callers judge by what arrived in shape: null pointers or an empty
// rectangle mean there is no picture.
void ReadItemShape(DockHandle dock, SlotPosition position, SInt16 layer, const SlotRecord& slot,
                   ItemShape* shape) {
    GetSlotPreviewImage(dock, position, layer, &shape->rect, &shape->preview);
    if (!shape->preview)
        GetSlotIcon(dock, position, layer, &shape->rect, &shape->icon);
    const bool calendar = IsCalendarApplication(slot.fileType, slot.creator);
    if ((*dock)->drawIconsWithReflections && !calendar)
        shape->alignment = kAlignBottom;
}

// Asks for an image as large as the rectangle's longer side, 64 for one of 48 by 64. The caller
// owns the result; a null icon gives null, which PointInIcon takes as a miss and IconToRegion as
// an error.
CGImageRef CopyIconImage(IconRef icon, const Rect& rect) {
    return icon ? PXIconRefCopyImage(icon, std::max(rect.right - rect.left, rect.bottom - rect.top))
                : nullptr;
}

bool PointInIcon(Point point, const Rect& rect, IconAlignmentType alignment, IconRef icon) {
    CGRef<CGImageRef> image(CopyIconImage(icon, rect));
    return image && HitTestImagePixel(&point, &rect, alignment, image);
}

OSStatus IconToRegion(RgnHandle region, const Rect& rect, IconAlignmentType alignment,
                      IconRef icon) {
    CGRef<CGImageRef> image(CopyIconImage(icon, rect));
    if (!image)
        return noIconDataAvailableErr;
    return CreateRegionFromImage(region, &rect, alignment, image);
}

// The one overlay badge that may cover the item, or null.
IconRef CoveringBadge(DockHandle dock, const SlotRecord& slot) {
    // The order decides when several conditions hold: a missing item that also counts as running
    // gets the missing badge. Running and mounted marks are left out in the process and volume
    // docks themselves.
    if (slot.missing)
        return GetProgramIcon("MissingItemBadge.icns");
    if (slot.processItem && dock != gProcessDock && gPrefs.HighlightRunningApplications)
        return GetProgramIcon("RunningAppBadge.icns");
    if (slot.diskItem && dock != gVolumeDock && gPrefs.HighlightMountedDisks)
        return GetProgramIcon("MountedDiskBadge.icns");
    if ((slot.itemInfo & kClassicItem) && !(slot.itemInfo & kNativeItem) && gPrefs.MarkClassicApps)
        return GetProgramIcon("ClassicAppBadge.icns");
    return nullptr;
}

// All zero without a theme or without running-application highlighting, so SelectedRingRect then
// adds no ring border.
ThemeEdges RingBorder(DockHandle dock, CFDictionaryRef theme) {
    if (!theme || !DockHighlightsRunningApps(dock))
        return ThemeEdges{};
    return GetThemePartBorder(theme, CFSTR("SelectionRing"), GetSelectionRingPosition(dock));
}

// The icon grown into its selection ring, with the room a reflection takes
// below it.
Rect SelectedRingRect(DockHandle dock, Rect r, const ThemeEdges& ring) {
    // A sixteenth of the height on each side. For a 64-pixel icon with iconSize 64, reflections
    // and a ring bottom of 6, the bottom moves down 4 + max(6, 32) = 36 pixels.
    const SInt16 grow = SInt16((r.bottom - r.top) / 16);
    InsetRect(&r, -grow, -grow);
    const SInt16 reflection =
        (*dock)->drawIconsWithReflections ? SInt16((*dock)->iconSize / 2) : SInt16(0);
    r.top -= ring.top;
    r.left -= ring.left;
    r.right += ring.right;
    r.bottom += std::max(ring.bottom, reflection);
    return r;
}

bool HitsItemShape(DockHandle dock, SlotPosition position, SInt16 layer, const SlotRecord& slot,
                   Point local, const ThemeEdges& ring) {
    ItemShape shape;
    ReadItemShape(dock, position, layer, slot, &shape);
    if (!shape.preview && !shape.icon)
        return false;
    // A selected item is hit anywhere in its ring's rectangle, transparent pixels included; the
    // pixel tests below serve unselected ones.
    if (slot.selected) {
        Rect ringRect = SelectedRingRect(dock, shape.rect, ring);
        return PtInRect(local, &ringRect);
    }
    if (shape.preview ? HitTestImagePixel(&local, &shape.rect, shape.alignment, shape.preview)
                      : PointInIcon(local, shape.rect, shape.alignment, shape.icon))
        return true;
    // A badge can cover pixels where the picture is transparent, so it is tried after the picture
    // misses. It is placed without the reflection's alignment.
    IconRef badge = CoveringBadge(dock, slot);
    return badge && PointInIcon(local, shape.rect, kAlignNone, badge);
}

bool HitsWholeSlot(DockHandle dock, SlotPosition position, bool empty, bool dropTest, Point local) {
    const DockRecord* r = *dock;
    // An empty slot in a dock without whole-slot clicking or buttons counts across its full cell,
    // for drops too.
    if (empty && !r->fullSlotClicking && !r->slotsAreButtons)
        return true;
    if (!dropTest || IsDockReadOnly(dock) || IsSpecialDock(dock))
        return true;
    Rect slotRect;
    if (GetSlotRect(dock, position, &slotRect) != noErr)
        return false;
    // Leaves a rim between neighbouring cells that takes no drop. A cell from 100 to 164 accepts
    // 102 up to 161, since PtInRect excludes the right and bottom edges.
    InsetRect(&slotRect, kDropMargin, kDropMargin);
    return PtInRect(local, &slotRect);
}

// The slot-area origin where the slots themselves begin.
OSStatus SlotGridOrigin(DockHandle dock, CFDictionaryRef theme, Point* origin) {
    OSStatus err = REPORTED(GetDockSlotAreaOrigin(dock, origin));
    if (err || !theme)
        return err;
    // The theme's border round the slots lies between the area's origin and the first cell, so it
    // must be added before dividing by the cell size.
    ThemeEdges slots = GetThemePartBorder(theme, CFSTR("Slots"), GetDockThemePosition(dock));
    origin->v += slots.top;
    origin->h += slots.left;
    return noErr;
}

OSStatus SlotUnderPoint(DockHandle dock, Point local, CFDictionaryRef theme, SlotPosition* position,
                        bool* overGrid) {
    *overGrid = false;
    SInt16 cellWidth = 0, cellHeight = 0;
    OSStatus err = REPORTED(GetSlotCellSize(dock, &cellWidth, &cellHeight));
    Point origin{};
    if (!err)
        err = SlotGridOrigin(dock, theme, &origin);
    // A cell without width or height would divide by zero below; it is reported as being off the
    // grid, with noErr.
    if (err || cellWidth <= 0 || cellHeight <= 0)
        return err;
    // Negative distances must be refused before the division, which rounds toward zero: -5 / 64
    // would give column 0. With cells 64 wide and 80 high, dx 140 and dy 85 give row 1, column 2.
    const long dx = long(local.h) - origin.h, dy = long(local.v) - origin.v;
    if (dx < 0 || dy < 0 || dx >= long((*dock)->columns) * cellWidth ||
        dy >= long((*dock)->rows) * cellHeight)
        return noErr;
    *overGrid = true;
    *position = MakeSlotPosition(SInt16(dy / cellHeight), SInt16(dx / cellWidth));
    return noErr;
}

// Falls back to 0, 0 without a window or port, which leaves local and global coordinates equal.
Point PortOrigin(DockHandle dock) {
    TDockWindow* window = (*dock)->window;
    CGrafPtr port = window ? window->GetMacPort() : nullptr;
    return port ? PXGetPortGlobalOrigin(port) : Point{0, 0};
}

Point ToLocal(DockHandle dock, Point global) {
    Point origin = PortOrigin(dock);
    return Point{SInt16(global.v - origin.v), SInt16(global.h - origin.h)};
}

} // namespace

OSStatus HitTestSlots(WindowRef window, Point point, Boolean dropTest, SlotPosition* position,
                      SInt16* layer, Boolean* hit) {
    // Cleared before the parameter checks, so every early return leaves it false.
    if (hit)
        *hit = false;
    DockHandle dock = nullptr;
    if (!window || !position || !layer || !hit || !GetDockFromWindow(window, &dock) || !dock)
        return paramErr;
    // A minimised dock that is not a drawer shows no slots to touch, which is a miss and not an
    // error.
    if ((*dock)->minimised && !(*dock)->isDrawer)
        return noErr;
    CFRef<CFDictionaryRef> theme(DockHasTheme(dock) ? CopyDockTheme(dock) : nullptr);
    const Point local = ToLocal(dock, point);
    SlotPosition under = 0;
    bool overGrid = false;
    if (OSStatus err = SlotUnderPoint(dock, local, theme, &under, &overGrid); err || !overGrid)
        return err;
    const SInt16 current = (*dock)->currentLayer;
    *position = under;
    *layer = current;
    const SlotRecord* record = GetSlotRecord(dock, under, current);
    if (!record)
        return noErr;
    // Works on a copy, so the calls below do not depend on the record staying at its address.
    const SlotRecord slot = *record;
    const bool empty = slot.creator == kEmptySlotCode;
    if (empty || (*dock)->fullSlotClicking || (*dock)->slotsAreButtons) {
        *hit = HitsWholeSlot(dock, under, empty, dropTest, local);
        return noErr;
    }
    // With an iconSize of 0 there is no picture to test and only the name can be hit.
    if ((*dock)->iconSize != 0 &&
        HitsItemShape(dock, under, current, slot, local, RingBorder(dock, theme))) {
        *hit = true;
        return noErr;
    }
    ScratchRegion name;
    // The region is global, so it is compared with point and not local. While names are hidden it
    // stays empty and the result is a miss.
    OSStatus err = GetSlotHitRegion(dock, under, current, false, true, true, name);
    *hit = !err && PtInRgn(point, name);
    return err;
}

OSStatus GetSlotHitRegion(DockHandle dock, SlotPosition position, SInt16 layer, Boolean withBadges,
                          Boolean honourWholeSlot, Boolean labelOnly, RgnHandle region) {
    const SlotRecord* record = dock && *dock ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!region || !record)
        return paramErr;
    const SlotRecord slot = *record;
    const Point origin = PortOrigin(dock);
    // Everything below adds to the region, so what the caller left in it must go first. A
    // parameter error returns before this and leaves it untouched.
    SetEmptyRgn(region);
    // Slots that are buttons yield the cell whatever the caller asks; fullSlotClicking does so
    // only with honourWholeSlot.
    if ((honourWholeSlot && (*dock)->fullSlotClicking) || (*dock)->slotsAreButtons) {
        Rect cell;
        OSStatus err = REPORTED(GetSlotRect(dock, position, &cell));
        RectRgn(region, &cell);
        OffsetRgn(region, origin.h, origin.v);
        return err;
    }
    ItemShape shape;
    ReadItemShape(dock, position, layer, slot, &shape);
    const bool emptyRect =
        shape.rect.right <= shape.rect.left || shape.rect.bottom <= shape.rect.top;
    if (!emptyRect && !labelOnly) {
        OSStatus err =
            shape.preview
                ? CreateRegionFromImage(region, &shape.rect, shape.alignment, shape.preview)
                : IconToRegion(region, shape.rect, shape.alignment, shape.icon);
        // An item with no usable picture takes the shape of the broken-item icon, so it can still
        // have an area.
        if (err != noErr)
            IconToRegion(region, shape.rect, shape.alignment, GetProgramIcon("BrokenItem.icns"));
    }
    IconRef badge = withBadges ? CoveringBadge(dock, slot) : nullptr;
    if (badge) {
        ScratchRegion part;
        OSStatus err = REPORTED(IconToRegion(part, shape.rect, kAlignNone, badge));
        if (err)
            return err;
        UnionRgn(region, part, region);
    }
    if ((*dock)->showName) {
        CFRef<CFStringRef> text;
        Rect label{};
        OSStatus err =
            GetSlotLabelRect(dock, position, layer, text.adopt(), &label, false, false, true);
        // A label that cannot be measured is left out, and the picture's area is still returned
        // with noErr.
        if (err == noErr) {
            // One pixel more to the right and below when badges are included: a label from 40 to
            // 90 then covers 40 to 91.
            if (withBadges)
                label.bottom += 1, label.right += 1;
            ScratchRegion part;
            RectRgn(part, &label);
            UnionRgn(region, part, region);
        }
    }
    // All parts were gathered in window coordinates and move to global ones together, once.
    OffsetRgn(region, origin.h, origin.v);
    return noErr;
}
