/*
 * Computes where a dock's slots, icons and labels lie in its window, builds and measures the names
 * shown there, and starts the delete and launch animations at those places. ReadSlotMetrics
 * gathers the dock's measures, CellSize and CellRect turn them into a slot's cell, and IconRect
 * and LabelRect divide that cell once the theme's border is taken off. Sums are done in long and
 * narrowed to 16 bits at the end. While a SlotGeometryKept object lives, the measures of its dock
 * are read once and shared through gKeptMetrics, so changes to the dock's settings made meanwhile
 * do not show in the results.
 */
#include "items/PXSlotGeometry.h"

#include "app/PXHotKeys.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/QuickDraw.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemePositions.h"
#include "theme/primitives/PXRectConversions.h"
#include "windows/ItemAnimationWindows.h"

#include <cmath>
#include <cstring>
#include <memory>

#define REPORT(err) ReportError((err), "PXSlots", __LINE__)

namespace {

// Label sides ('pSNM').
enum : UInt8 { kLabelAbove = 0, kLabelLeft = 1, kLabelBelow = 2, kLabelRight = 3 };
// Slot spacing without a theme.
constexpr SInt16 kPlainSlotSpacing = 4;
// The sample label: an item of the menu strings, any short word.
constexpr SInt16 kSampleLabelItem = 13;

bool LabelAcross(UInt8 side) {
    return side == kLabelAbove || side == kLabelBelow;
}

// What every slot of a dock shares: the theme's slot border S and ring,
// the spacing, the label line height and the icon's measures.
struct SlotMetrics {
    // slot is the border inside a cell, ring the space the selection ring takes around the icon,
    // and slots the border of the whole slot area, which is added once to the origin and not per
    // cell.
    ThemeEdges slot, ring, slots;
    long spacingHeight = kPlainSlotSpacing, spacingWidth = kPlainSlotSpacing;
    long lineHeight = 0;
    // extra is the margin around the icon, box the icon with that margin, reserve the strip kept
    // free below the icon, and textSize the width a cell grants to its label.
    long icon = 0, border = 0, extra = 0, box = 0, reserve = 0, textSize = 0;
    bool showName = false;
    UInt8 side = 0;
};

OSStatus ReadSlotMetrics(DockHandle dock, SlotMetrics* m) {
    SInt16 lineHeight = 0;
    // On failure the metrics keep their defaults: no icon, no name and a spacing of 4. GetSlotRect
    // and GetSlotIconRect ignore the status and go on with these values.
    OSStatus err = GetDockFontLineHeight(dock, &lineHeight, 0);
    if (err)
        return err;
    const DockRecord* d = *dock;
    m->lineHeight = lineHeight;
    m->icon = d->iconSize;
    m->border = d->iconBorder;
    // An icon of 48 gives extra 48 / 16 + 1 = 4 and box 2 * 4 + 48 - 2 = 54. IconRect later takes
    // extra - 1 = 3 off both sides of the box and is back at 48, so these two formulas must change
    // together with its inset.
    m->extra = m->icon / 16 + 1;
    m->box = 2 * m->extra + m->icon - 2;
    m->textSize = d->textSize;
    m->showName = d->showName;
    m->side = d->showNameMode;
    const bool themed = DockHasTheme(dock);
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    // A dock that has a theme which cannot be loaded gets no spacing, instead of the 4 of a dock
    // without a theme.
    if (themed && !theme)
        m->spacingHeight = m->spacingWidth = 0;
    if (theme) {
        CFStringRef position = GetDockThemePosition(dock);
        SInt16 first = 0, second = 0;
        GetThemeSlotSpacing(theme, position, &first, &second);
        m->spacingHeight = first, m->spacingWidth = second;
        m->slot = GetThemePartBorder(theme, CFSTR("Slot"), position);
        m->slots = GetThemePartBorder(theme, CFSTR("Slots"), position);
        if (DockHighlightsRunningApps(dock))
            m->ring =
                GetThemePartBorder(theme, CFSTR("SelectionRing"), GetSelectionRingPosition(dock));
    }
    const long reflection = (*dock)->drawIconsWithReflections ? m->icon / 2 : 0;
    // The ring's lower edge and the reflection share the strip under the icon, so the larger one
    // decides instead of their sum: icon 48 with a ring edge of 6 reserves max(6, 24) = 24.
    m->reserve = std::max<long>(m->ring.bottom, reflection);
    return noErr;
}

} // namespace

// The metrics and slot-area origin of the dock being drawn, read once while
// its drawing lasts.
struct KeptMetrics {
    DockHandle dock = nullptr;
    bool read = false;
    SlotMetrics metrics;
    OSStatus metricsErr = noErr;
    Point origin{};
    OSStatus originErr = noErr;
};

namespace {

// The block of the innermost SlotGeometryKept that installed one, or null. The pointer does not
// own it.
KeptMetrics* gKeptMetrics = nullptr;

// Null means that nothing is kept for this dock, and the callers then read the values directly.
// Only the innermost block is looked at, so a query for an outer dock during another dock's
// drawing is also read afresh.
KeptMetrics* KeptFor(DockHandle dock) {
    if (!gKeptMetrics || gKeptMetrics->dock != dock)
        return nullptr;
    // Filled at the first query, not when the block is made. Both statuses are kept with the
    // values, so a failed read is answered with the same error until the block goes, without a
    // second try.
    if (!gKeptMetrics->read) {
        gKeptMetrics->metricsErr = ReadSlotMetrics(dock, &gKeptMetrics->metrics);
        gKeptMetrics->originErr = GetDockSlotAreaOrigin(dock, &gKeptMetrics->origin);
        gKeptMetrics->read = true;
    }
    return gKeptMetrics;
}

OSStatus GetSlotMetrics(DockHandle dock, SlotMetrics* m) {
    const KeptMetrics* kept = KeptFor(dock);
    if (!kept)
        return ReadSlotMetrics(dock, m);
    *m = kept->metrics;
    return kept->metricsErr;
}

OSStatus GetSlotAreaOrigin(DockHandle dock, Point* origin) {
    const KeptMetrics* kept = KeptFor(dock);
    if (!kept)
        return GetDockSlotAreaOrigin(dock, origin);
    *origin = kept->origin;
    return kept->originErr;
}

// The cell size in 32 bits.
void CellSize(const SlotMetrics& m, long* width, long* height) {
    const long twoB = 2 * m.border;
    long w = 0, h = 0;
    // Without an icon the cell holds just the name: ring, margin and reserve take no room, and the
    // label side makes no difference to the size.
    if (m.icon == 0) {
        w = twoB + m.spacingWidth;
        h = twoB + m.spacingHeight;
        if (m.showName) {
            h += m.lineHeight + 2;
            w = std::max(w, m.textSize + m.spacingWidth + twoB);
        }
    } else {
        // Icon 48, extra 4, border 2 and spacing 4, without ring or reserve, give 8 + 48 + 4 + 4 -
        // 2 = 62 both ways. A label below with line height 12 and textSize 80 makes the height 62
        // + 15 = 77 and the width max(62, 88) = 88. A label at the side makes the width 62 + 80 =
        // 142 and leaves the height at 62.
        w = m.ring.right + m.ring.left + 2 * m.extra + m.icon + m.spacingWidth + twoB - 2;
        h = m.ring.top + 2 * m.extra + m.icon + m.spacingHeight + twoB - 2 + m.reserve;
        if (m.showName && LabelAcross(m.side)) {
            h += m.lineHeight + 3;
            w = std::max(w, m.textSize + m.spacingWidth + twoB);
        } else if (m.showName && (m.side == kLabelLeft || m.side == kLabelRight)) {
            w += m.textSize;
            h = std::max(h, m.lineHeight + m.spacingHeight + twoB + 2);
        }
    }
    *width = w + m.slot.left + m.slot.right;
    *height = h + m.slot.top + m.slot.bottom;
}

// The slot's cell in 32 bits; the origin's status.
struct LongRect {
    // Kept in long because a row times a height can pass the 32767 of a Rect's fields: 400 * 100
    // is already 40000. Narrowing waits for Pinned(), after the last sum.
    long top = 0, left = 0, bottom = 0, right = 0;
    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
    Rect Pinned() const { return PinnedRect(top, left, bottom, right); }
};

OSStatus CellRect(DockHandle dock, const SlotMetrics& m, SlotPosition position, LongRect* r) {
    Point origin{};
    // The status is returned at the end and does not stop the work: r is filled in either case,
    // from an origin that starts as 0, 0.
    OSStatus err = GetSlotAreaOrigin(dock, &origin);
    long width = 0, height = 0;
    CellSize(m, &width, &height);
    // Cells touch, as the spacing is part of their size. Row 2 with height 77, origin 10 and a
    // slots border of 5 starts at 154 + 10 + 5 = 169.
    r->top = SlotPositionRow(position) * height + origin.v + m.slots.top;
    r->left = SlotPositionColumn(position) * width + origin.h + m.slots.left;
    r->bottom = r->top + height;
    r->right = r->left + width;
    return err;
}

// The cell inset by the theme's slot border.
LongRect InnerCell(const LongRect& cell, const SlotMetrics& m) {
    return LongRect{cell.top + m.slot.top, cell.left + m.slot.left, cell.bottom - m.slot.bottom,
                    cell.right - m.slot.right};
}

LongRect IconRect(const LongRect& r, const SlotMetrics& m) {
    const long inset = m.extra - 1;
    const bool named = m.showName;
    // For a side above 3 CellSize has added no room for a label, and the icon rectangle is the
    // cell less the inset, whatever the icon size.
    if (named && m.side > kLabelRight)
        return LongRect{r.top + inset, r.left + inset, r.bottom - inset, r.right - inset};
    const long w = r.Width(), h = r.Height(), box = m.box;
    LongRect icon;
    if (named && m.side == kLabelLeft) {
        icon.right = r.right - m.border - 2;
        icon.left = icon.right - box;
    } else if (named && m.side == kLabelRight) {
        icon.left = r.left + m.border + 2;
        icon.right = icon.left + box;
    } else {
        icon.left = r.left + (w - box) / 2;
        icon.right = icon.left + box;
    }
    const bool block = named && LabelAcross(m.side);
    // t is the height of the block to be centred: the box alone, or the box with a label above or
    // below it, using the same lineHeight + 3 that CellSize added.
    const long t = block ? box + m.lineHeight + 3 : box;
    // Centres the block in the height left after ring and reserve. In a cell from 0 to 77 with box
    // 54 and line height 12, t is 69 and the block ends at 77 - 8 / 2 = 73. With the label below,
    // the box runs from 4 to 58 and the icon, after the inset of 3, from 7 to 55.
    const long bottom = (r.bottom - m.reserve) - ((h - t) - (m.ring.top + m.reserve)) / 2;
    if (named && m.side == kLabelBelow) {
        icon.top = bottom - t;
        icon.bottom = icon.top + box;
    } else {
        icon.bottom = bottom;
        icon.top = bottom - box;
    }
    return LongRect{icon.top + inset, icon.left + inset, icon.bottom - inset, icon.right - inset};
}

} // namespace

SlotGeometryKept::SlotGeometryKept(DockHandle dock) : outer_(gKeptMetrics) {
    // A slot drawn within its dock's drawing uses the measures read for it.
    if (outer_ && outer_->dock == dock)
        return;
    // Another dock, or none, was being kept, so a new block takes over until the destructor runs.
    // In the nested case above kept_ stays empty and the outer block remains in use.
    kept_ = std::make_unique<KeptMetrics>();
    kept_->dock = dock;
    gKeptMetrics = kept_.get();
}

SlotGeometryKept::~SlotGeometryKept() {
    // Where no block was installed this changes nothing. Objects must end in the reverse order of
    // their making, or the global would point at a block already freed; kept_ itself is freed
    // after this line.
    gKeptMetrics = outer_;
}

// Besides the drawing this decides the layout: when true for a themed dock, ReadSlotMetrics adds
// the ring's edges to the cells. Among special docks only gProcessDock can qualify, and only with
// a non-empty list of permanent items.
Boolean DockHighlightsRunningApps(DockHandle dock) {
    if (!DockIsUsable(dock) || !gPrefs.HighlightRunningApplications ||
        gPrefs.UseOldStyleRunningAppIndicators || gPrefs.DontUseRunningAppBadge)
        return false;
    if (!IsSpecialDock(dock))
        return true;
    return dock == gProcessDock && gPrefs.ProcessDockPermanentItems &&
           CFArrayGetCount(gPrefs.ProcessDockPermanentItems) > 0;
}

OSStatus GetSlotCellSize(DockHandle dock, SInt16* width, SInt16* height) {
    if (!DockIsUsable(dock) || !width || !height)
        return paramErr;
    SlotMetrics m;
    OSStatus err = GetSlotMetrics(dock, &m);
    // Unlike GetSlotRect, this gives up when the measures cannot be read and leaves width and
    // height untouched.
    if (REPORT(err))
        return err;
    long w = 0, h = 0;
    CellSize(m, &w, &h);
    *width = PinToSInt16(w);
    *height = PinToSInt16(h);
    return noErr;
}

OSStatus GetSlotRect(DockHandle dock, SlotPosition position, Rect* rect) {
    if (!DockIsUsable(dock) || !rect)
        return paramErr;
    SlotMetrics m;
    GetSlotMetrics(dock, &m); // a cell of the line height's defaults still places the slot
    LongRect cell;
    OSStatus err = CellRect(dock, m, position, &cell);
    *rect = cell.Pinned();
    return err;
}

OSStatus GetSlotCGRect(DockHandle dock, SlotPosition position, CGRect* rect) {
    if (!rect)
        return paramErr;
    Rect r{};
    OSStatus err = GetSlotRect(dock, position, &r);
    // rect is written only on success, whereas GetSlotRect fills its own even when the origin
    // failed.
    if (!err)
        QDToCGRect(&r, rect);
    return err;
}

// With an icon size of 0, extra is 1, so box and inset are 0 and the result is empty for label
// sides 0 to 3. OnScreen turns such a rectangle down, and no launch animation plays.
OSStatus GetSlotIconRect(DockHandle dock, SlotPosition position, Rect* rect) {
    if (!DockIsUsable(dock) || !rect)
        return paramErr;
    SlotMetrics m;
    GetSlotMetrics(dock, &m);
    LongRect cell;
    OSStatus err = CellRect(dock, m, position, &cell);
    *rect = IconRect(InnerCell(cell, m), m).Pinned();
    return err;
}

namespace {

// A picture the slot holds (not retained) and the icon's rectangle.
template <typename T>
OSStatus GetSlotPicture(DockHandle dock, SlotPosition position, SInt16 layer, Rect* rect,
                        T SlotRecord::*field, T* picture) {
    // The member pointer chooses between icon and preview image. A slot without that picture still
    // gives noErr with a null picture, so callers must test the picture as well as the status.
    const SlotRecord* slot = DockIsUsable(dock) ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!slot || !rect || !picture)
        return paramErr;
    *picture = slot->*field;
    return GetSlotIconRect(dock, position, rect);
}

} // namespace

OSStatus GetSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer, Rect* rect,
                     IconRef* icon) {
    return GetSlotPicture(dock, position, layer, rect, &SlotRecord::icon, icon);
}

OSStatus GetSlotPreviewImage(DockHandle dock, SlotPosition position, SInt16 layer, Rect* rect,
                             CGImageRef* image) {
    return GetSlotPicture(dock, position, layer, rect, &SlotRecord::previewImage, image);
}

// ---- Animations on screen ----

namespace {

// A rectangle of the dock window in global coordinates; false without a
// window or for an empty rectangle.
bool OnScreen(DockHandle dock, Rect local, Rect* global) {
    LWindow* window = (*dock)->window;
    CGrafPtr port = window ? window->GetMacPort() : nullptr;
    if (!port || local.right - local.left < 1 || local.bottom - local.top < 1)
        return false;
    Point origin = PXGetPortGlobalOrigin(port);
    *global = local;
    // Moves window coordinates by the port's place on screen: left 10 in a port at 200 becomes
    // 210.
    OffsetRect(global, origin.h, origin.v);
    return true;
}

} // namespace

OSStatus PlayDeleteAnimationForSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    // A slot on a layer that is not showing has nothing on screen to animate, which counts as
    // success. The animation covers the whole cell, not just the icon.
    if (!dock || layer != (*dock)->currentLayer)
        return noErr;
    Rect local, global;
    OSStatus err = GetSlotRect(dock, position, &local);
    if (err == noErr && OnScreen(dock, local, &global))
        ShowDeleteAnimation(global);
    return err;
}

OSStatus PlayLaunchAnimationForSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock)
        return paramErr;
    Rect local, global;
    // The preview comes first when the dock shows previews. With no image, or no place on screen,
    // control goes on to the icon; an error from the query ends the call.
    if ((*dock)->showIconPreview) {
        CGImageRef image = nullptr;
        OSStatus err = GetSlotPreviewImage(dock, position, layer, &local, &image);
        if (err != noErr)
            return err;
        if (image && OnScreen(dock, local, &global)) {
            ShowLaunchAnimationForImage(global, image);
            return noErr;
        }
    }
    IconRef icon = nullptr;
    OSStatus err = GetSlotIcon(dock, position, layer, &local, &icon);
    if (err == noErr && icon && OnScreen(dock, local, &global))
        ShowLaunchAnimationForIcon(global, icon);
    return err;
}

// ---- Display names ----

namespace {

// The order hot keys are listed in a name.
constexpr int kHotKeyNameOrder[] = {kOpenHotKey, kOpenFinderSelectionHotKey, kPasteHotKey,
                                    kCopyToClipboardHotKey, kPasteIntoClippingHotKey};

// A hot key can be enabled with no key chosen, which a nonzero kHotKeyNoneByte marks; both tests
// are needed.
bool HotKeyIsSet(const ItemHotKey& key) {
    return key.enabled && !key.key[kHotKeyNoneByte];
}

bool AnyHotKeySet(const SlotRecord& slot) {
    for (const ItemHotKey& key : slot.hotKeys)
        if (HotKeyIsSet(key))
            return true;
    return false;
}

} // namespace

void AppendSlotHotKeyDescriptions(CFMutableStringRef name, const SlotRecord& slot) {
    for (int which : kHotKeyNameOrder) {
        const ItemHotKey& key = slot.hotKeys[which];
        if (!HotKeyIsSet(key))
            continue;
        HotKeyChord chord{};
        // The stored bytes are copied as they are into the chord, so both must have the same size;
        // a change to either one stops the build here.
        static_assert(sizeof chord == sizeof key.key);
        std::memcpy(&chord, key.key, sizeof chord);
        CFRef<CFStringRef> text(CopyHotKeyDescription(chord, true));
        // Skipped so that a key without a description does not leave an empty pair of brackets in
        // the name.
        if (!text || CFStringGetLength(text) == 0)
            continue;
        CFStringAppend(name, CFSTR(" ["));
        CFStringAppend(name, text);
        CFStringAppend(name, CFSTR("]"));
    }
}

namespace {

// What a display name adds to or takes from the stored name.
struct NameChanges {
    bool version = false, count = false, hotKeys = false, strip = false;
    bool Any() const { return version || count || hotKeys || strip; }
};

NameChanges ChangesFor(DockHandle dock, const SlotRecord& slot, bool plain, bool strip) {
    const DockRecord* d = *dock;
    NameChanges c;
    if (!plain) {
        // The version is left out when the name already contains it: "Tool 2.1" with version "2.1"
        // stays as it is. CFStringFind needs a name, which CopySlotDisplayName has checked before
        // calling.
        c.version = d->showVersionInItemNames && slot.version &&
                    CFStringGetLength(slot.version) > 0 &&
                    CFStringFind(slot.name, slot.version, 0).location == kCFNotFound;
        c.hotKeys = d->showHotKeysInItemNames && AnyHotKeySet(slot);
    }
    // Outside the test for plain: a plain name loses version and hot keys but keeps its count.
    c.count = d->showCountInItemNames && slot.badgeCount != 0;
    c.strip = strip && IsApplicationFileType(slot.fileType) &&
              CFStringHasSuffix(slot.name, CFSTR(".app"));
    return c;
}

// The length of the ".app" suffix tested in ChangesFor; the two must agree.
constexpr CFIndex kAppExtensionLength = 4;

} // namespace

OSStatus CopySlotDisplayName(DockHandle dock, SlotPosition position, SInt16 layer, Boolean plain,
                             Boolean stripAppExtension, CFStringRef* name) {
    const SlotRecord* slot = DockIsUsable(dock) ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!slot || !name)
        return paramErr;
    *name = nullptr;
    if (!slot->name || CFStringGetLength(slot->name) == 0)
        return noErr;
    const NameChanges c = ChangesFor(dock, *slot, plain, stripAppExtension);
    // An unchanged name is retained, not copied, so the caller owes one release in this case too.
    if (!c.Any()) {
        *name = CFStringRef(CFRetain(slot->name));
        return noErr;
    }
    CFRef<CFMutableStringRef> shown(CFStringCreateMutableCopy(nullptr, 0, slot->name));
    if (!shown)
        return REPORT(memFullErr), memFullErr;
    const CFIndex length = CFStringGetLength(shown);
    // The suffix is cut by its place at the end, so this must come before anything is appended. A
    // name that is just ".app" is kept, as nothing would remain. "Chat.app" with version 2.1,
    // count 3 and hot key F5 becomes "Chat 2.1 (3) [F5]".
    if (c.strip && length > kAppExtensionLength)
        CFStringDelete(shown, CFRangeMake(length - kAppExtensionLength, kAppExtensionLength));
    if (c.version) {
        CFStringAppend(shown, CFSTR(" "));
        CFStringAppend(shown, slot->version);
    }
    if (c.count) {
        // Capped at 2147483647, since a larger unsigned count would turn negative in SInt32.
        const SInt32 count = SInt32(std::min<UInt32>(slot->badgeCount, 0x7FFFFFFF));
        CFRef<CFStringRef> number(NumToCommaSeparatedCFString(count));
        CFStringAppend(shown, CFSTR(" ("));
        if (number)
            CFStringAppend(shown, number);
        CFStringAppend(shown, CFSTR(")"));
    }
    if (c.hotKeys)
        AppendSlotHotKeyDescriptions(shown, *slot);
    *name = shown.release();
    return noErr;
}

OSStatus GetSlotNameSize(DockHandle dock, SlotPosition position, SInt16 layer, Point* size) {
    SlotRecord* slot = DockIsUsable(dock) ? GetSlotRecord(dock, position, layer) : nullptr;
    if (!slot || !size)
        return paramErr;
    // The cache stores width first and height second, while Point takes v before h, hence the
    // swapped indexes. Code that changes the name, its additions or the font must clear
    // nameLayoutCached, or the old size is returned.
    if (slot->nameLayoutCached) {
        *size = Point{slot->cachedNameSize[1], slot->cachedNameSize[0]};
        return noErr;
    }
    CFRef<CFStringRef> name;
    OSStatus err = CopySlotDisplayName(dock, position, layer, false, true, name.adopt());
    if (REPORT(err))
        return err;
    Point measured{};
    GetDockTextDimensions(dock, name, &measured, kPXTextTargetLabels);
    // Fetched again so that the cache is written to the slot's current record, not through a
    // pointer taken before the name was built and measured.
    slot = GetSlotRecord(dock, position, layer);
    slot->cachedNameSize[0] = measured.h;
    slot->cachedNameSize[1] = measured.v;
    slot->nameLayoutCached = 1;
    *size = measured;
    return noErr;
}

namespace {

// The sample label and its size, loaded and measured once for the run.
OSStatus GetSampleLabel(DockHandle dock, CFStringRef* text, Point* size) {
    static CFStringRef sample = nullptr;
    static Point sampleSize{};
    if (!sample) {
        sample = CopyIndStringAsCFString(kMenuStrings, kSampleLabelItem);
        // A failed load is not remembered, so the next call tries again. On success the static
        // keeps its own reference and the caller gets another to release.
        if (!sample)
            return resNotFound;
        GetDockTextDimensions(dock, sample, &sampleSize, kPXTextTargetLabels);
    }
    *text = CFStringRef(CFRetain(sample));
    *size = sampleSize;
    return noErr;
}

OSStatus GetLabelText(DockHandle dock, SlotPosition position, SInt16 layer, bool useSample,
                      bool plain, bool strip, CFStringRef* text, Point* size) {
    if (useSample)
        return GetSampleLabel(dock, text, size);
    OSStatus err = CopySlotDisplayName(dock, position, layer, plain, strip, text);
    // If measuring fails, text already holds a string; GetSlotLabelRect releases it on that path.
    if (!err)
        err = GetSlotNameSize(dock, position, layer, size);
    return err;
}

// The label beside or across the icon, or centred in a name-only slot;
// false for a label side out of range.
bool LabelRect(const LongRect& r, const SlotMetrics& m, long textWidth, LongRect* out) {
    const long w = r.Width(), h = r.Height(), lh1 = m.lineHeight + 1;
    const long wanted = textWidth + lh1 / 2 + 4;
    const bool beside = m.icon > 0 && !LabelAcross(m.side);
    const long room = beside ? w - m.icon - 2 * m.extra - 2 * m.border - 7 : w - 2 * m.border - 8;
    // The text gets the width it wants, up to the room in the cell. With line height 12, text 50
    // wants 50 + 6 + 4 = 60; a cell 88 wide with border 2 has room for 76, so l is 60 and the
    // label is 64 wide. Text 90 wants 100 and is held to 76, giving a label of 80.
    const long l = std::min(room, wanted);
    LongRect label;
    if (m.icon == 0) {
        label.top = r.top + (h - lh1) / 2;
        if (LabelAcross(m.side))
            label.left = r.left + w / 2 - (l + 4) / 2;
        else if (m.side == kLabelLeft)
            label.left = r.right - m.border - 2 - l - 4;
        else if (m.side == kLabelRight)
            label.left = r.left + m.border + 2;
        else
            return false;
    } else {
        const LongRect icon = IconRect(r, m);
        if (LabelAcross(m.side)) {
            label.left = r.left + (w - l - 4) / 2;
            label.top = m.side == kLabelAbove ? icon.top - m.extra - m.ring.top - 1 - lh1
                                              : icon.bottom + m.extra + m.reserve;
        } else if (m.side == kLabelLeft || m.side == kLabelRight) {
            label.left = m.side == kLabelLeft ? icon.left - m.extra - m.ring.left - l - 4
                                              : icon.right + m.extra + m.ring.right;
            // Both halves are taken as fractions and cut once at the end: height 62 and label
            // height 13 give 31 - 6.5 = 24.5, so 24. Halving in whole numbers would give 31 - 6 =
            // 25.
            label.top = r.top + long(std::trunc((h - m.ring.top - m.reserve) * 0.5 - lh1 * 0.5));
        } else {
            return false;
        }
    }
    label.right = label.left + l + 4;
    label.bottom = label.top + lh1;
    *out = label;
    return true;
}

} // namespace

OSStatus GetSlotLabelRect(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* text,
                          Rect* rect, Boolean useSample, Boolean plain, Boolean stripAppExtension) {
    // Both results are cleared before the checks, so the early returns leave no stale text or
    // rectangle. A dock that shows no names returns noErr with null text, which callers must
    // expect.
    if (rect)
        *rect = Rect{};
    if (text)
        *text = nullptr;
    if (!DockIsUsable(dock) || !text || !rect || !GetSlotRecord(dock, position, layer))
        return paramErr;
    if (!(*dock)->showName)
        return noErr;
    Point size{};
    OSStatus err =
        GetLabelText(dock, position, layer, useSample, plain, stripAppExtension, text, &size);
    SlotMetrics m;
    if (!err)
        err = GetSlotMetrics(dock, &m);
    if (REPORT(err)) {
        // A failure hands out no text: the holder takes what was made.
        const CFRef<CFStringRef> made(std::exchange(*text, nullptr));
        return err;
    }
    LongRect cell, label;
    CellRect(dock, m, position, &cell);
    // For a label side out of range the rectangle stays empty, yet the text is still handed out
    // and is the caller's to release.
    if (LabelRect(InnerCell(cell, m), m, size.h, &label))
        *rect = label.Pinned();
    return noErr;
}
