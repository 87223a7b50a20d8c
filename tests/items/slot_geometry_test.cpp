// Slot geometry: cell sizes with and without a theme, the slot, icon and
// label rectangles for every label side, the displayed item name with its
// version, count and hot-key suffixes, and the cached label size.
#include "app/PXHotKeys.h"
#include "dockwindow/GeometryFixture.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotGeometry.h"
#include "platform/cf/CFRef.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks slot measurements against figures worked out by hand, on a small dock whose settings the
// tests change by writing into the dock and slot records. Cell size is the base: slot rectangles
// are whole cells laid side by side, and icon and label rectangles are offsets within one. Named
// plants a fixed label size, which keeps the rectangle figures independent of fonts, while the
// last test has real text measured. Name turns the displayed name into a plain string, so the
// suffix rules become string comparisons.
class SlotGeometryTest : public GeometryTest {
protected:
    // Three columns by two rows, so row 1, column 2 is the far corner and rows 5 and 9 are outside
    // the grid.
    DockHandle Plain() { return GeometryTest::Plain(3, 2); }
    // A named item whose label measures 40 x 13 (the cache says so).
    static SlotRecord* Named(DockHandle dock, SInt16 row, SInt16 column, const char* name) {
        Fill(dock, row, column, 1, name);
        SlotRecord* slot = Slot(dock, row, column, 1);
        // With the flag set, the size is read from the two fields below, width first. Without it
        // the text would be measured and the figures would depend on the font.
        slot->nameLayoutCached = 1;
        slot->cachedNameSize[0] = 40;
        slot->cachedNameSize[1] = 13;
        return slot;
    }
    static std::string Name(DockHandle dock, bool plain, bool strip) {
        CFStringRef name = nullptr;
        EXPECT_EQ(CopySlotDisplayName(dock, MakeSlotPosition(0, 0), 1, plain, strip, &name), noErr);
        CFRef<CFStringRef> held(name);
        return name ? PXStringUTF8(name) : "<none>";
    }
};

} // namespace

TEST_F(SlotGeometryTest, CellSizesWithoutATheme) {
    // Without a theme, icon 32 has an e of 3, so a side is 6 + 32 + 4 + 8 - 2 = 48. A reflection
    // adds 48 / 2 = 24 to the height, taking 66 to 90. A label above or below makes the cell 92
    // wide for icon 32 and icon 0 alike; one beside the icon adds to the width, 48 + 80 = 128, and
    // leaves the height alone.
    struct Case {
        UInt16 icon;
        bool names;
        UInt8 side;
        bool reflections;
        SInt16 width, height;
    } cases[] = {
        {48, false, 2, false, 66, 66}, // e 4: 8 + 48 + 4 + 8 - 2
        {48, false, 2, true, 66, 90},  // half the icon below for the reflection
        {32, false, 0, false, 48, 48},
        {32, true, 2, false, 92, 63}, // the label's width wins; a line below
        {32, true, 0, false, 92, 63},
        {32, true, 1, false, 128, 48}, // the label beside: 80 wider
        {32, true, 3, false, 128, 48},
        {32, true, 7, false, 48, 48}, // a side out of range adds nothing
        {0, false, 2, false, 12, 12}, // name-only: the border and spacing
        {0, true, 2, false, 92, 26},
    };
    DockHandle dock = Plain();
    // One dock serves the whole table, so each row sets all four fields; one left out would carry
    // over from the row before.
    for (const Case& c : cases) {
        (*dock)->iconSize = c.icon, (*dock)->showName = c.names;
        (*dock)->showNameMode = c.side, (*dock)->drawIconsWithReflections = c.reflections;
        SInt16 width = 0, height = 0;
        ASSERT_EQ(GetSlotCellSize(dock, &width, &height), noErr);
        EXPECT_EQ(width, c.width) << c.icon << " side " << int(c.side);
        EXPECT_EQ(height, c.height) << c.icon << " side " << int(c.side);
    }
    SInt16 width = 0;
    EXPECT_EQ(GetSlotCellSize(dock, &width, nullptr), paramErr);
    EXPECT_EQ(GetSlotCellSize(nullptr, &width, &width), paramErr);
}

TEST_F(SlotGeometryTest, ThemedCellsAddSpacingSlotBorderAndTheRunningRing) {
    DockHandle dock = Plain();
    (*dock)->titlebarPosition = 1; // no window, title bar at the left: "North"
    // The first and third numbers of ThemeBorder count towards the height, the second and fourth
    // towards the width. The theme's spacing replaces the plain 4 separately for each direction,
    // so a SpacingWidth of 0 means no spacing, not a return to the default.
    GiveTheme(dock, "<key>Slot</key><dict><key>DoNotRotate</key><true/><key>North</key><dict>" +
                        ThemeBorder(1, 2, 3, 4) +
                        "<key>SpacingHeight</key><integer>10</integer>"
                        "<key>SpacingWidth</key><integer>0</integer></dict></dict>"
                        "<key>SelectionRing</key><dict><key>North</key><dict>" +
                        ThemeBorder(5, 6, 7, 8) + "</dict></dict>");
    SInt16 width = 0, height = 0;
    ASSERT_EQ(GetSlotCellSize(dock, &width, &height), noErr);
    // Width: ring 6 + 8, 2e 6, icon 32, spacing 0, 2B 8, - 2, slot 2 + 4.
    EXPECT_EQ(width, 14 + 6 + 32 + 0 + 8 - 2 + 6);
    // Height: ring top 5, 6, 32, spacing 10, 8, - 2, ring bottom 7, slot 1 + 3.
    EXPECT_EQ(height, 5 + 6 + 32 + 10 + 8 - 2 + 7 + 4);

    // Without the running-application ring, its border takes no room.
    gPrefs.DontUseRunningAppBadge = true;
    // Only the ring's share goes: the width falls by 6 + 8 from 64 to 50, the height by 5 + 7 from
    // 70 to 58.
    ASSERT_EQ(GetSlotCellSize(dock, &width, &height), noErr);
    EXPECT_EQ(width, 6 + 32 + 8 - 2 + 6);
    EXPECT_EQ(height, 6 + 32 + 10 + 8 - 2 + 4);
    EXPECT_FALSE(DockHighlightsRunningApps(dock));
}

TEST_F(SlotGeometryTest, RunningRingIsShownForOrdinaryDocksAndAProcessDockWithPermanentItems) {
    DockHandle dock = Plain();
    EXPECT_TRUE(DockHighlightsRunningApps(dock));
    // A dock is the process dock when this global points to it, so one dock can play both roles.
    // The checks before the restoring lines use EXPECT, which carries on after a failure and still
    // reaches them.
    DockHandle saved = gProcessDock;
    gProcessDock = dock;
    CFMutableArrayRef permanent = gPrefs.ProcessDockPermanentItems;
    CFRef<CFMutableArrayRef> none(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // The array belongs to the local none, so the preference must be pointed back before none goes
    // out of scope.
    gPrefs.ProcessDockPermanentItems = none;
    EXPECT_FALSE(DockHighlightsRunningApps(dock));
    CFArrayAppendValue(none, CFSTR("Editor"));
    EXPECT_TRUE(DockHighlightsRunningApps(dock));
    gPrefs.ProcessDockPermanentItems = permanent;
    gProcessDock = saved;
    // The dock is an ordinary one again and would show the ring, so the refusal comes from this
    // preference alone.
    gPrefs.UseOldStyleRunningAppIndicators = true;
    EXPECT_FALSE(DockHighlightsRunningApps(dock));
}

TEST_F(SlotGeometryTest, SlotIconAndLabelRectanglesOnEachSide) {
    DockHandle dock = Plain();
    Named(dock, 0, 0, "Editor");
    Named(dock, 1, 2, "Editor");
    // Rectangles read top, left, bottom, right. The label box is 13 high and 40 + 14 = 54 wide.
    // With the label below, the icon starts at (92 - 32) / 2 = 30 and the label at (92 - 54) / 2 =
    // 19, 3 under the icon at 40 + 3 = 43. With the label beside, it is centred by height: (48 -
    // 13) / 2 is 17, rounded down. Icon size 0 gives an empty rectangle at the middle, 46.
    struct Case {
        UInt16 icon;
        bool names;
        UInt8 side;
        const char *slot, *icon_, *label;
    } cases[] = {
        {32, false, 2, "0,0,48,48", "8,8,40,40", "0,0,0,0"},
        {32, true, 2, "0,0,63,92", "8,30,40,62", "43,19,56,73"},
        {32, true, 0, "0,0,63,92", "23,30,55,62", "6,19,19,73"},
        {32, true, 1, "0,0,48,128", "8,88,40,120", "17,31,30,85"},
        {32, true, 3, "0,0,48,128", "8,8,40,40", "17,43,30,97"},
        {32, true, 6, "0,0,48,48", "2,2,46,46", "0,0,0,0"},
        {0, true, 2, "0,0,26,92", "6,46,6,46", "6,19,19,73"},
    };
    for (const Case& c : cases) {
        (*dock)->iconSize = c.icon, (*dock)->showName = c.names, (*dock)->showNameMode = c.side;
        // The label starts out non-zero, so 0,0,0,0 shows that the call wrote it when names are
        // off or the side is out of range.
        Rect slot{}, icon{}, label{1, 1, 1, 1};
        CFStringRef text = nullptr;
        ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 0), &slot), noErr);
        ASSERT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &icon), noErr);
        ASSERT_EQ(
            GetSlotLabelRect(dock, MakeSlotPosition(0, 0), 1, &text, &label, false, false, false),
            noErr);
        CFRef<CFStringRef> held(text);
        const std::string what = std::to_string(c.icon) + " side " + std::to_string(c.side);
        EXPECT_EQ(RectText(slot), c.slot) << what;
        EXPECT_EQ(RectText(icon), c.icon_) << what;
        EXPECT_EQ(RectText(label), c.label) << what;
        // Text and rectangle are separate results: side 6 has an empty rectangle but still returns
        // the name.
        EXPECT_EQ(PXStringUTF8(text), c.names ? "Editor" : "") << what;
    }
    // Another cell moves by whole cells from the slot area's origin.
    (*dock)->iconSize = 32, (*dock)->showName = true, (*dock)->showNameMode = 2;
    Rect slot{}, label{};
    CFRef<CFStringRef> text;
    // Row 1 starts at 63 and column 2 at 2 * 92 = 184. The label keeps its place in the cell: 43 +
    // 63 = 106 and 19 + 184 = 203.
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(1, 2), &slot), noErr);
    EXPECT_EQ(RectText(slot), "63,184,126,276");
    ASSERT_EQ(GetSlotLabelRect(dock, MakeSlotPosition(1, 2), 1, text.adopt(), &label, false, false,
                               false),
              noErr);
    EXPECT_EQ(RectText(label), "106,203,119,257");
    // The name bar at the top moves every slot down by its thickness.
    (*dock)->currentItemName = true, (*dock)->currentItemNamePosition = 2;
    const SInt16 bar = GetNameBarThickness(dock);
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(1, 2), &slot), noErr);
    EXPECT_EQ(RectText(slot),
              std::to_string(63 + bar) + ",184," + std::to_string(126 + bar) + ",276");
    EXPECT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 0), nullptr), paramErr);
}

TEST_F(SlotGeometryTest, IconAndPreviewCarryTheIconRectangle) {
    DockHandle dock = Plain();
    Named(dock, 0, 1, "Editor");
    Rect r{};
    IconRef icon = nullptr;
    ASSERT_EQ(GetSlotIcon(dock, MakeSlotPosition(0, 1), 1, &r, &icon), noErr);
    EXPECT_EQ(icon, Slot(dock, 0, 1, 1)->icon);
    EXPECT_EQ(RectText(r), "8,56,40,88");
    // A made-up non-null pointer, so a null afterwards must have been written by the call.
    CGImageRef image = reinterpret_cast<CGImageRef>(1);
    ASSERT_EQ(GetSlotPreviewImage(dock, MakeSlotPosition(0, 1), 1, &r, &image), noErr);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(GetSlotIcon(dock, MakeSlotPosition(5, 1), 1, &r, &icon), paramErr);
    EXPECT_EQ(GetSlotIcon(dock, MakeSlotPosition(0, 1), 1, nullptr, &icon), paramErr);
    EXPECT_EQ(GetSlotPreviewImage(dock, MakeSlotPosition(0, 1), 1, &r, nullptr), paramErr);
}

TEST_F(SlotGeometryTest, DisplayNamesGainVersionCountAndHotKeysAndLoseDotApp) {
    DockHandle dock = Plain();
    Named(dock, 0, 0, "Mail.app");
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    slot->version = CFStringCreateCopy(nullptr, CFSTR("2.1"));
    // Nothing asked for: the stored name itself.
    EXPECT_EQ(Name(dock, false, false), "Mail.app");
    EXPECT_EQ(Name(dock, false, true), "Mail");
    slot->fileType = FourCC("TEXT");
    EXPECT_EQ(Name(dock, false, true), "Mail.app"); // only applications lose it
    slot->fileType = FourCC("APPL");

    (*dock)->showVersionInItemNames = true;
    // The ending comes off before the version goes on; the other way round, .app would no longer
    // be at the end.
    EXPECT_EQ(Name(dock, false, true), "Mail 2.1");
    EXPECT_EQ(Name(dock, true, true), "Mail");
    CFResetField(slot->name, CFStringCreateCopy(nullptr, CFSTR("Mail 2.1")));
    EXPECT_EQ(Name(dock, false, false), "Mail 2.1"); // already there
    CFResetField(slot->name, CFStringCreateCopy(nullptr, CFSTR(".app")));
    EXPECT_EQ(Name(dock, false, true), ".app 2.1"); // too short to lose it
    CFResetField(slot->name, CFStringCreateCopy(nullptr, CFSTR("Mail")));

    // The count, grouped by the locale, also in plain names.
    (*dock)->showCountInItemNames = true;
    slot->badgeCount = 12345;
    CFRef<CFStringRef> grouped(NumToCommaSeparatedCFString(12345));
    EXPECT_EQ(Name(dock, true, false), "Mail (" + PXStringUTF8(grouped) + ")");
    EXPECT_EQ(Name(dock, false, false), "Mail 2.1 (" + PXStringUTF8(grouped) + ")");
    // A count of zero adds no suffix: showCountInItemNames stays on below, yet no (0) appears.
    slot->badgeCount = 0;
    (*dock)->showVersionInItemNames = false;

    // Hot keys in the order open, open selection, paste, copy, paste into clipping.
    auto setKey = [&](int which, SInt8 code, bool enabled, bool none) {
        HotKeyChord chord{};
        chord.command = true;
        chord.keyCode = code;
        chord.none = none;
        slot->hotKeys[which].enabled = enabled;
        std::memcpy(slot->hotKeys[which].key, &chord, sizeof chord);
        return PXStringUTF8(CFRef<CFStringRef>(CopyHotKeyDescription(chord, true)));
    };
    // The keys are set in another order than they are displayed, so the result cannot merely echo
    // the order of setting. A key must be both enabled and not none to appear, and one that fails
    // leaves no empty brackets.
    const std::string copy = setKey(kCopyToClipboardHotKey, 8, true, false);
    const std::string paste = setKey(kPasteHotKey, 9, true, false);
    const std::string open = setKey(kOpenHotKey, 0, true, false);
    setKey(kPasteIntoClippingHotKey, 1, false, false); // not enabled
    setKey(kOpenFinderSelectionHotKey, 2, true, true); // set to none
    (*dock)->showHotKeysInItemNames = true;
    EXPECT_EQ(Name(dock, false, false), "Mail [" + open + "] [" + paste + "] [" + copy + "]");
    EXPECT_EQ(open, "CtrlA"); // the keys' glyphs, not their words
    EXPECT_EQ(Name(dock, true, false), "Mail");

    // An unnamed item has no name; a position outside the grid is refused.
    CFResetField(slot->name);
    // Hot keys are still switched on, but suffixes do not stand alone without a name. A missing
    // name is noErr with a null string, unlike a bad position.
    EXPECT_EQ(Name(dock, false, false), "<none>");
    CFStringRef name = nullptr;
    EXPECT_EQ(CopySlotDisplayName(dock, MakeSlotPosition(9, 0), 1, false, false, &name), paramErr);
    EXPECT_EQ(CopySlotDisplayName(dock, MakeSlotPosition(0, 0), 1, false, false, nullptr),
              paramErr);
}

TEST_F(SlotGeometryTest, LabelSizeIsMeasuredOnceAndCachedInTheSlot) {
    DockHandle dock = Plain();
    Fill(dock, 0, 0, 1, "A rather long item name");
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    ASSERT_EQ(slot->nameLayoutCached, 0);
    Point size{};
    ASSERT_EQ(GetSlotNameSize(dock, MakeSlotPosition(0, 0), 1, &size), noErr);
    EXPECT_GT(size.h, 40);
    EXPECT_GT(size.v, 0);
    slot = Slot(dock, 0, 0, 1);
    EXPECT_EQ(slot->nameLayoutCached, 1);
    EXPECT_EQ(slot->cachedNameSize[0], size.h);
    EXPECT_EQ(slot->cachedNameSize[1], size.v);
    // While the cache is valid it answers; once reset, the text is measured.
    slot->cachedNameSize[0] = 7;
    Point cached{};
    ASSERT_EQ(GetSlotNameSize(dock, MakeSlotPosition(0, 0), 1, &cached), noErr);
    // The text measured more than 40 before, so 7 can only come from the cache. Code that changes
    // what a label shows must therefore clear nameLayoutCached, or the old size is returned.
    EXPECT_EQ(cached.h, 7);
    slot->nameLayoutCached = 0;
    ASSERT_EQ(GetSlotNameSize(dock, MakeSlotPosition(0, 0), 1, &cached), noErr);
    EXPECT_EQ(cached, size);

    // The sample label serves for any slot, named or not.
    (*dock)->showName = true;
    CFStringRef text = nullptr;
    Rect label{};
    // Slot (1, 1) was not filled, so text and size come from the sample, not from the record.
    ASSERT_EQ(GetSlotLabelRect(dock, MakeSlotPosition(1, 1), 1, &text, &label, true, false, false),
              noErr);
    CFRef<CFStringRef> held(text);
    EXPECT_FALSE(PXStringUTF8(text).empty());
    EXPECT_FALSE(EmptyRect(&label));
    EXPECT_EQ(
        GetSlotLabelRect(dock, MakeSlotPosition(1, 1), 1, nullptr, &label, true, false, false),
        paramErr);
}
