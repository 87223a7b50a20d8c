// Where a slot lies in its dock window and what it is called there: the
// cell every slot occupies, the slot's rectangle, the icon's and the label's
// rectangles inside it, the name shown for the item (with its optional
// version, count and hot-key suffixes) and the label's measured size, cached
// in the slot record because layout and drawing ask for it on every redraw.
//
// Rectangles are window-local QuickDraw rectangles; sums are formed in 32
// bits and pinned only where a 16-bit field stores them.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

#include <memory>

struct DockRecord;
typedef DockRecord** DockHandle;

// While one lives, the measures every slot of the dock shares (theme
// borders and spacing, label line height, the slot area's origin) are read
// once and reused by the slot rectangles asked for: for drawing the dock,
// which changes none of them. Scopes nest; the innermost one's dock is
// served, and a scope within one for the same dock shares what it read.
struct KeptMetrics;
class SlotGeometryKept {
public:
    explicit SlotGeometryKept(DockHandle dock);
    ~SlotGeometryKept();
    SlotGeometryKept(const SlotGeometryKept&) = delete;
    SlotGeometryKept& operator=(const SlotGeometryKept&) = delete;

private:
    std::unique_ptr<KeptMetrics> kept_;
    KeptMetrics* outer_;
};

// Running applications are marked with the theme's selection ring, which
// then needs room round every icon.
Boolean DockHighlightsRunningApps(DockHandle dock);

// The room one slot takes in the grid; -50 for missing outputs, else the
// error of the label font's line height.
OSStatus GetSlotCellSize(DockHandle dock, SInt16* width, SInt16* height);
// The slot's cell; the rectangle is filled even when the slot area's origin
// fails, whose status is returned.
OSStatus GetSlotRect(DockHandle dock, SlotPosition position, Rect* rect);
OSStatus GetSlotCGRect(DockHandle dock, SlotPosition position, CGRect* rect);
OSStatus GetSlotIconRect(DockHandle dock, SlotPosition position, Rect* rect);
// The slot's icon (not acquired) or preview image (not retained) and the
// icon's rectangle; -50 for a missing dock or output or a bad position.
OSStatus GetSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer, Rect* rect,
                     IconRef* icon);
OSStatus GetSlotPreviewImage(DockHandle dock, SlotPosition position, SInt16 layer, Rect* rect,
                             CGImageRef* image);

// The smoke over a slot of the dock's shown layer, in its place on screen
// (nothing for another layer or an empty rectangle); 0 or GetSlotRect's
// error.
OSStatus PlayDeleteAnimationForSlot(DockHandle dock, SlotPosition position, SInt16 layer);
// The launch animation over the slot's icon on screen: from its preview
// image when the dock shows previews and it has one, else from its icon.
OSStatus PlayLaunchAnimationForSlot(DockHandle dock, SlotPosition position, SInt16 layer);

// The name to show, which the caller releases: plain leaves out the version
// and the hot keys (the count stays), stripAppExtension drops an
// application's ".app". An unnamed slot gives noErr and no string.
OSStatus CopySlotDisplayName(DockHandle dock, SlotPosition position, SInt16 layer, Boolean plain,
                             Boolean stripAppExtension, CFStringRef* name);
// Appends " [description]" with key glyphs for each enabled item hot key that
// is not none, in the order open, open Finder selection, paste, copy to
// clipboard, paste into clipping.
void AppendSlotHotKeyDescriptions(CFMutableStringRef name, const SlotRecord& slot);
// The label's size (v height, h width) in the dock's label font.
OSStatus GetSlotNameSize(DockHandle dock, SlotPosition position, SInt16 layer, Point* size);
// The label's text (retained, for the caller to release) and rectangle; the
// rectangle stays empty while names are hidden. useSample measures a fixed
// sample text instead of the item's name.
OSStatus GetSlotLabelRect(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* text,
                          Rect* rect, Boolean useSample, Boolean plain, Boolean stripAppExtension);

// Whether an item is the calendar program, whose icon shows today's date
// (drawn flat, without the reflection's alignment).
inline bool IsCalendarApplication(OSType type, OSType creator) {
    return type == FourCC("APPL") && creator == FourCC("wrbt");
}
