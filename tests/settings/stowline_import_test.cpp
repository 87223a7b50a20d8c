// The import of the earlier product's drawers: drawer files and preferences
// built byte by byte in their published layouts, converted into docks with
// their grids, the files left exactly as they were, and damaged files
// refused without a crash.
#include "legacy_fork_builder.h"
#include "plist_values.h"
#include "prefs_fixture.h"

#include "app/DockAction.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "platform/screens/Screens.h"
#include "settings/PXColourSets.h"
#include "settings/PXStowlineImport.h"
#include "settings/PXStowlineItems.h"

#include <cstring>
#include <dirent.h>

using namespace legacytest;
using namespace plisttest;

namespace {

// The slot at column c, row r of the dock's single layer.
CFTypeRef Slot(CFTypeRef dock, CFIndex c, CFIndex r) {
    // The slots are stored as rows of columns, so the row is looked up first although the column
    // comes first in the arguments. Slot(dock, 1, 0) is the second slot of the top row.
    return At(At(Get(At(Get(dock, "Layers"), 0), "Slots"), r), c);
}
// A missing slot, a value of another type and an empty dictionary all count as not filled.
bool Filled(CFTypeRef slot) {
    return slot && CFGetTypeID(slot) == CFDictionaryGetTypeID() &&
           CFDictionaryGetCount(CFDictionaryRef(slot)) > 0;
}

// The bits are copied unchanged into an integer, so a float goes through Append32 like the other
// 32-bit fields.
Bytes Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Bytes b;
    Append32(b, bits);
    return b;
}

// The geometry resource 0: 76 bytes of drawer geometry and behaviour.
struct DrawerGeometry {
    uint8_t edge = 0; // bottom
    // These defaults give an empty drawer a grid of 4 columns and 1 row, and tests that change
    // nothing rely on it.
    int offset = 0, length = 400, tabOffset = 0, tabLength = 100, depth = 100;
    // Opacity when closed and when open: 1.0 is opaque and 0.0 fully clear, the reverse of the
    // translucency stored in the dock.
    float closed = 1.0f, open = 1.0f;
    uint8_t style = 0, floating = 0, mouse = 0, hotKey = 0, modifiers = 0, keyCode = 0;
    // True by default, so red, green and blue count only in a test that switches it off.
    bool noColour = true;
    int red = 0, green = 0, blue = 0;
};
// Fields go to fixed offsets in a zeroed block, and bytes between them stay zero. The last float
// starts at 0x48 and ends at 0x4C, which is exactly 76.
Bytes GeometryBytes(const DrawerGeometry& s) {
    Bytes b(76, 0);
    Put8(b, 0x02, s.edge);
    Put16(b, 0x04, s.offset);
    Put16(b, 0x06, s.length);
    Put16(b, 0x08, s.tabOffset);
    Put16(b, 0x0A, s.tabLength);
    Put16(b, 0x0C, s.depth);
    Put8(b, 0x12, s.style);
    Put8(b, 0x13, s.floating);
    Put8(b, 0x15, s.mouse);
    Put8(b, 0x16, s.hotKey);
    Put8(b, 0x18, s.modifiers);
    Put8(b, 0x19, s.keyCode);
    Put16(b, 0x20, s.red);
    Put16(b, 0x22, s.green);
    Put16(b, 0x24, s.blue);
    Put8(b, 0x2D, s.noColour ? 1 : 0);
    Bytes closed = Float(s.closed), open = Float(s.open);
    std::copy(closed.begin(), closed.end(), b.begin() + 0x44);
    std::copy(open.begin(), open.end(), b.begin() + 0x48);
    return b;
}

struct Flavour {
    std::string tag;
    Bytes data;
};
struct DrawerItem {
    std::vector<Flavour> flavours;
    // In the order top, left, bottom, right, which is also the order in which MakeDrawer writes
    // them and Text takes them.
    int top, left, bottom, right;
    // The hotKey byte switches the key on. The modifier bits and the key code are written in any
    // case.
    uint8_t hotKey = 0, modifiers = 0, keyCode = 0;
};

// A 'Clip' drawer: the 24-byte header, then each flavour's data, which the
// item index points into.
struct Drawer {
    Bytes data;
    // The item index in this fork holds offsets into data, so the two belong together: exchanging
    // one alone leaves the index pointing at other bytes.
    Bytes fork;
};
// Builds both forks in step: while the index is written, each flavour's bytes are appended to the
// data and their position noted. The arguments leftOut and font go into the 'opts' resource.
Drawer MakeDrawer(const DrawerGeometry& geometry, const std::vector<DrawerItem>& items,
                  bool leftOut = false, int font = 0) {
    Drawer d;
    // Six words of four bytes make the 24-byte header. An empty string stands for a zero word, and
    // the second and third are overwritten just below.
    for (const char* word : {"Stwl", "", "", "Shlf", "Clip", ""})
        Append32(d.data, word[0] ? Type(word) : 0);
    Put32(d.data, 4, 2);
    Put32(d.data, 8, 1);
    Bytes index;
    Append32(index, uint32_t(items.size()));
    for (const DrawerItem& item : items) {
        // An item is 14 bytes, a flavour count, 12 bytes for each flavour and four 16-bit bounds.
        // An item from Text has two flavours, so it takes 14 + 4 + 24 + 8 = 50 bytes.
        Bytes entry(14, 0);
        Put8(entry, 0, item.hotKey);
        Put8(entry, 2, item.modifiers);
        Put8(entry, 3, item.keyCode);
        Append32(entry, uint32_t(item.flavours.size()));
        for (const Flavour& f : item.flavours) {
            Append32(entry, Type(f.tag.c_str()));
            // The offset must be taken before the bytes are appended, since the current size is
            // where they will start. For a first item Text("a"), "text of a" is at 24 with 9 bytes
            // and the name at 33 with 1.
            Append32(entry, uint32_t(d.data.size()));
            Append32(entry, uint32_t(f.data.size()));
            d.data.insert(d.data.end(), f.data.begin(), f.data.end());
        }
        for (int v : {item.top, item.left, item.bottom, item.right})
            Append16(entry, v);
        index.insert(index.end(), entry.begin(), entry.end());
    }
    // Sixty bytes is the only size accepted for this resource when it is present. Size 12 and
    // style 1 are what the font test expects to read back.
    Bytes opts(60, 0);
    Put8(opts, 0, leftOut ? 1 : 0);
    Put16(opts, 0x0C, font);
    Put16(opts, 0x0E, 12);
    Put16(opts, 0x10, 1);
    d.fork = BuildFork(
        {{"spec", 0, GeometryBytes(geometry), ""}, {"opts", 0, opts, ""}, {"indx", 0, index, ""}});
    return d;
}

// An item with a clipping text and its name as a separate flavour. The byte helper is written with
// its namespace because this function hides it here.
DrawerItem Text(const std::string& name, int top, int left, int bottom, int right) {
    return {{{"TEXT", legacytest::Text("text of " + name)}, {"SLnm", legacytest::Text(name)}},
            top,
            left,
            bottom,
            right};
}

// The options are handed on as a bare pointer without a length, so a caller has to supply the
// whole block of 360 bytes or null.
CFRef<CFDictionaryRef> Convert(const Drawer& d, const Bytes* options = nullptr,
                               bool hidden = false) {
    CFMutableDictionaryRef dock = nullptr;
    OSStatus err = ConvertStowlineDrawerForks(d.data, d.fork, CFSTR("Shelf"),
                                              options ? options->data() : nullptr, hidden, &dock);
    // Each conversion made through this helper also checks that a dock comes back exactly when
    // there is no error.
    EXPECT_EQ(err == noErr, dock != nullptr);
    // The CFRef takes over the dock, which the conversion hands to its caller.
    return CFRef<CFDictionaryRef>(dock);
}

// The preferences file: options length, options, a spare word, chunks.
Bytes Preferences(const Bytes& options, const std::vector<std::pair<std::string, Bytes>>& chunks,
                  bool end = true) {
    // The first chunk starts at the options length plus 8, one word before the options and one
    // after. With 1000 bytes of options that is 1008.
    Bytes b;
    Append32(b, uint32_t(options.size()));
    b.insert(b.end(), options.begin(), options.end());
    Append32(b, 0);
    for (const auto& [tag, data] : chunks) {
        Append32(b, Type(tag.c_str()));
        Append32(b, uint32_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    // Without the closing chunk the data simply stops, so a reader has to find the end from the
    // size.
    if (end) {
        Append32(b, Type("end!"));
        Append32(b, 0);
    }
    return b;
}

} // namespace

class StowlineImport : public PrefsFolders {
protected:
    void SetUp() override {
        PrefsFolders::SetUp();
        folder_ = root_ + "/old";
        mkdir(folder_.c_str(), 0700);
        ContinueAfterErrors();
        // The drawer's colour is matched against the colour sets, so they must be loaded before a
        // conversion.
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        // Expected positions are worked out from the real screen and menu bar, so the placement
        // test does not depend on a certain screen size.
        GetQDGlobalsScreenBitsBounds(&screen_);
        menuBar_ = GetMBarHeight();
    }
    // Docks are closed before the base fixture takes its folders down.
    void TearDown() override {
        DisposeAllDocks();
        PrefsFolders::TearDown();
    }

    // A file of the earlier product as an older system leaves it on a
    // disk without forks: the data, and "._name" with its Finder
    // information and resource fork.
    FSRef WriteOld(const std::string& name, const Bytes& data, const Bytes& fork,
                   const char* type) {
        std::string path = folder_ + "/" + name;
        WriteAll(path, data);
        WriteAll(folder_ + "/._" + name, BuildAppleDouble(fork, Type(type), Type("SwLn")));
        // Made last, because the path must exist before a ref can be taken from it.
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }
    // Gives the bytes of an alias record as the preferences file holds them. A failure is reported
    // and yields no bytes.
    Bytes AliasOf(const FSRef& file) {
        AliasHandle alias = nullptr;
        EXPECT_EQ(FSNewAlias(nullptr, &file, &alias), noErr);
        if (!alias)
            return {};
        Handle h = reinterpret_cast<Handle>(alias);
        // The record is copied out of the handle before the handle is disposed of. The size comes
        // from the handle, as the record's length varies.
        Bytes b(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
        return b;
    }
    // A folder that cannot be opened gives an empty list. Otherwise the loop runs until readdir
    // returns null, then closes the directory and clears dir, which ends it.
    std::vector<std::string> DockFiles() {
        std::vector<std::string> names;
        DIR* dir = opendir((config_ + "/pelorix/Docks").c_str());
        while (dir)
            if (dirent* e = readdir(dir)) {
                // Leaves out "." and ".." and also hidden files, so companions starting with "._"
                // are not counted as docks.
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            } else {
                closedir(dir);
                dir = nullptr;
            }
        return names;
    }

    std::string folder_;
    Rect screen_{};
    SInt32 menuBar_ = 0;
};

TEST_F(StowlineImport, DrawerPlacementFollowsItsScreenEdge) {
    struct Case {
        uint8_t edge;
        const char *mode, *tabs;
        // On the right edge the offset counts down from below the menu bar. On the left it counts
        // up from the bottom, so the top is at bottom - (100 + 300) = bottom - 400. The bottom
        // edge counts from the right in the same way.
        SInt32 edgeAt, position;
        // The tab's share of the room it can move in: 50 / (300 - 100) = 0.25. Where the offset
        // counts from the far end it becomes 1 - 0.25 = 0.75.
        double alignment;
        // A slot takes 84 across and 74 down, rounded down. On a side edge the depth 150 gives 1
        // column and the length 300 gives 4 rows. At the top or bottom the length gives 3 columns
        // and the depth 2 rows.
        int columns, rows; // of the empty drawer's grid
    };
    // offset 100, length 300, tab offset 50, tab length 100, depth 150.
    const Case kCases[] = {
        {6, "Right", "Left", screen_.right, screen_.top + menuBar_ + 100, 0.25, 1, 4},
        {4, "Left", "Right", screen_.left, screen_.bottom - 400, 0.75, 1, 4},
        {1, "Top", "Bottom", screen_.top + menuBar_, screen_.left + 100, 0.25, 3, 2},
        {9, "Bottom", "Top", screen_.bottom, screen_.right - 400, 0.75, 3, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        DrawerGeometry geometry;
        geometry.edge = c.edge, geometry.offset = 100, geometry.length = 300,
        geometry.tabOffset = 50;
        geometry.depth = 150;
        CFRef<CFDictionaryRef> dock = Convert(MakeDrawer(geometry, {}));
        ASSERT_TRUE(dock);
        EXPECT_EQ(Str(Get(dock, "DrawerMode")), c.mode);
        EXPECT_EQ(Str(Get(dock, "LayerTabPosition")), c.tabs);
        EXPECT_EQ(Number(Get(dock, "DrawerScreenEdge")), c.edgeAt);
        EXPECT_EQ(Number(Get(dock, "DrawerPosition")), c.position);
        EXPECT_DOUBLE_EQ(Real(Get(dock, "TabFloatAlignment")), c.alignment);
        EXPECT_EQ(Number(Get(dock, "HorizontalSlots")), c.columns);
        EXPECT_EQ(Number(Get(dock, "VerticalSlots")), c.rows);
        EXPECT_EQ(Get(dock, "IsDrawer"), kCFBooleanTrue);
        EXPECT_EQ(Get(dock, "Minimised"), kCFBooleanTrue);
        EXPECT_EQ(Str(Get(At(Get(dock, "Layers"), 0), "Name")), "Shelf");
        EXPECT_EQ(Str(Get(dock, "Name")), "Shelf");
        // An ordinary drawer has no "Hidden" key at all, not one that is false.
        EXPECT_EQ(Get(dock, "Hidden"), nullptr);
    }
    // A tab as long as the drawer, and the default drawer at the bottom
    // without items: 400 / 84 columns, 100 / 74 rows, big icons.
    DrawerGeometry whole;
    // The tab now has no room to move, 400 - 400 = 0, so its share cannot be had by division and
    // 1.0 is expected.
    whole.tabLength = 400;
    CFRef<CFDictionaryRef> dock = Convert(MakeDrawer(whole, {}));
    EXPECT_DOUBLE_EQ(Real(Get(dock, "TabFloatAlignment")), 1.0);
    EXPECT_EQ(Number(Get(dock, "HorizontalSlots")), 4);
    EXPECT_EQ(Number(Get(dock, "VerticalSlots")), 1);
    EXPECT_EQ(Number(Get(dock, "IconSize")), 48);
    EXPECT_EQ(Str(Get(dock, "ShowNameMode")), "Bottom");
    EXPECT_FALSE(Filled(Slot(dock, 3, 0)));
}

TEST_F(StowlineImport, DrawerTranslucencyBehaviourAndFonts) {
    DrawerGeometry half;
    // Translucency is 255 * (1 - opacity), so 0.5 gives 127.5, cut to 127, and the open value 1.0
    // gives 0.
    half.closed = 0.5f;
    CFRef<CFDictionaryRef> dock = Convert(MakeDrawer(half, {}));
    EXPECT_EQ(Number(Get(dock, "MinimisedWindowTranslucency")), 127);
    EXPECT_EQ(Number(Get(dock, "WindowTranslucency")), 0);
    EXPECT_EQ(Get(dock, "UseTranslucency"), kCFBooleanTrue);
    EXPECT_EQ(Get(dock, "AllowClicksOnTransparentAreas"), nullptr);

    DrawerGeometry clear;
    // Both ends of the range at once: fully clear when closed, and an open value that no
    // comparison or conversion can use as a number.
    clear.closed = 0.0f, clear.open = std::numeric_limits<float>::quiet_NaN();
    dock = Convert(MakeDrawer(clear, {}));
    EXPECT_EQ(Number(Get(dock, "MinimisedWindowTranslucency")), 255);
    EXPECT_EQ(Number(Get(dock, "WindowTranslucency")), 0); // not a number: opaque
    // Clicks are let through for the fully clear drawer, while the half clear one above has no
    // such key.
    EXPECT_EQ(Get(dock, "AllowClicksOnTransparentAreas"), kCFBooleanTrue);

    dock = Convert(MakeDrawer(DrawerGeometry{}, {}));
    // What an opaque, plain drawer does not need is left out of the dock, so these look for
    // missing keys, not for false ones.
    EXPECT_EQ(Get(dock, "UseTranslucency"), nullptr);
    EXPECT_EQ(Get(dock, "MinimisedWindowTranslucency"), nullptr);
    EXPECT_EQ(Get(dock, "UseHotKeys"), nullptr);
    EXPECT_EQ(Get(dock, "FloatDockWindow"), nullptr);
    EXPECT_EQ(Get(dock, "LayerTabs"), kCFBooleanTrue);
    EXPECT_EQ(Get(At(Get(dock, "Layers"), 0), "Colour"), nullptr);

    DrawerGeometry keyed;
    keyed.style = 7, keyed.floating = 3, keyed.mouse = 1, keyed.hotKey = 1;
    // These two bits must come out as Command and Option, with Shift not set. The item test
    // further down uses 0x02 and 0x10 for Shift and Control.
    keyed.modifiers = 0x01 | 0x08, keyed.keyCode = 12, keyed.noColour = false;
    RGBColor h, main, s, t;
    ASSERT_EQ(GetColourSet(5, &h, &main, &s, &t), noErr);
    // Taking the main colour of set 5 itself makes the nearest set certain, whatever the default
    // colours are.
    keyed.red = main.red, keyed.green = main.green, keyed.blue = main.blue;
    Bytes options(360, 0);
    // The speed is scaled by depth over this reference: 100 / 200 = 0.5, and 255 - 127.5 * 0.5 =
    // 191.25, stored as 191.
    Put16(options, 0x118, 200); // the drawer speed's reference: depth 100 is half of it
    Put16(options, 0x120, 4);   // tabs in Monaco 10
    Put16(options, 0x122, 10);
    // Font 22 goes into the drawer's own 'opts' and must come out as Courier for the dock, apart
    // from the tab font, which comes from the options shared by all drawers.
    dock = Convert(MakeDrawer(keyed, {}, false, 22), &options);
    EXPECT_EQ(Get(dock, "LayerTabs"), kCFBooleanFalse);
    EXPECT_EQ(Get(dock, "MoveDrawerCompletelyOffscreenWhenMinimised"), kCFBooleanTrue);
    EXPECT_EQ(Str(Get(dock, "DockFloatingMode")), "WhenDraggingInto");
    EXPECT_EQ(Str(Get(dock, "ItemOpenAction")), "OpenActionMinimise");
    EXPECT_EQ(Get(dock, "FloatDockWindow"), kCFBooleanTrue);
    EXPECT_EQ(Get(dock, "MaximiseOnMouse"), kCFBooleanTrue);
    EXPECT_EQ(Get(dock, "UseHotKeys"), kCFBooleanTrue);
    CFTypeRef key = Get(dock, "MinimiseHotKey");
    EXPECT_EQ(Get(key, "Command"), kCFBooleanTrue);
    EXPECT_EQ(Get(key, "Option"), kCFBooleanTrue);
    // Passes when the key is false and also when it is absent.
    EXPECT_NE(Get(key, "Shift"), kCFBooleanTrue);
    EXPECT_EQ(Number(Get(key, "Key")), 12);
    EXPECT_EQ(Number(Get(dock, "DrawerSpeed")), 191); // 255 - 127.5 x 0.5
    EXPECT_EQ(Str(Get(dock, "TabFont")), "Monaco");
    EXPECT_EQ(Number(Get(dock, "TabFontSize")), 10);
    EXPECT_EQ(Get(dock, "UseCustomTabFont"), kCFBooleanTrue);
    EXPECT_EQ(Str(Get(dock, "DockFont")), "Courier");
    EXPECT_EQ(Number(Get(dock, "DockFontSize")), 12);
    EXPECT_EQ(Number(Get(dock, "DockFontStyle")), 1);
    EXPECT_EQ(Str(Get(At(Get(dock, "Layers"), 0), "Colour")), "Colour5");
    EXPECT_EQ(Str(Get(At(Get(dock, "Layers"), 0), "SlotStyle")), "StyleGradient15");
    EXPECT_EQ(NearestColourSetEnum(&main), FourCC("Col5"));
    // Without options and with the hidden flag set, as for a drawer the preferences list under
    // 'hide'.
    dock = Convert(MakeDrawer(DrawerGeometry{}, {}), nullptr, true);
    EXPECT_EQ(Get(dock, "Hidden"), kCFBooleanTrue);
}

TEST_F(StowlineImport, ItemsKeepTheirArrangementInTheGrid) {
    struct Case {
        const char* what;
        std::vector<DrawerItem> items;
        int columns, rows;
        // Pairs of column and row, the same order Slot takes.
        std::vector<std::pair<int, int>> filled, empty;
        int iconSize;
        // Names are expected only for items much wider than high. An item 100 wide and 32 high
        // leaves 100 - 32 = 68 beside its icon for the text.
        bool names;
    };
    const Case kCases[] = {
        {"four corners of a square",
         {Text("a", 0, 0, 32, 32), Text("b", 0, 100, 32, 132), Text("c", 100, 0, 132, 32),
          Text("d", 100, 100, 132, 132)},
         2,
         2,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
         {},
         32,
         false},
        {"three above, two below with a gap",
         {Text("a", 0, 0, 32, 32), Text("b", 0, 50, 32, 82), Text("c", 0, 100, 32, 132),
          Text("d", 50, 0, 82, 32), Text("e", 50, 100, 82, 132)},
         3,
         2,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}},
         {{1, 1}},
         32,
         false},
        {"one column of wide items",
         {Text("a", 0, 0, 32, 100), Text("b", 40, 0, 72, 100), Text("c", 80, 0, 112, 100)},
         1,
         3,
         {{0, 0}, {0, 1}, {0, 2}},
         {},
         32,
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The geometry is the default one, which gives 4 by 1 when empty, so the grids expected
        // here can only come from the items' own bounds.
        CFRef<CFDictionaryRef> dock = Convert(MakeDrawer(DrawerGeometry{}, c.items));
        ASSERT_TRUE(dock);
        EXPECT_EQ(Number(Get(dock, "HorizontalSlots")), c.columns);
        EXPECT_EQ(Number(Get(dock, "VerticalSlots")), c.rows);
        for (auto [col, row] : c.filled)
            EXPECT_TRUE(Filled(Slot(dock, col, row))) << col << "," << row;
        // In the second case the item at left 100 has to stay in column 2 under the one above it.
        // Closing the row up would put it in the gap at column 1, row 1.
        for (auto [col, row] : c.empty)
            EXPECT_FALSE(Filled(Slot(dock, col, row))) << col << "," << row;
        EXPECT_EQ(Number(Get(dock, "IconSize")), c.iconSize);
        EXPECT_EQ(Get(dock, "ShowName"), c.names ? kCFBooleanTrue : kCFBooleanFalse);
        if (c.names) {
            EXPECT_EQ(Str(Get(dock, "ShowNameMode")), "Right");
            EXPECT_EQ(Number(Get(dock, "TextSize")), 100 - 32);
        }
    }
}

// Staggered items line up in columns better than in rows: the grid is
// filled column by column.
TEST_F(StowlineImport, StaggeredItemsAreFilledByColumns) {
    // The left sides are exactly 0 and 50, while the tops 0, 20, 40 and 60 overlap at a height of
    // 32. Column 0 gets the items at 0 and 40, column 1 those at 20 and 60.
    CFRef<CFDictionaryRef> dock = Convert(
        MakeDrawer(DrawerGeometry{}, {Text("a", 0, 0, 32, 32), Text("b", 20, 50, 52, 82),
                                      Text("c", 40, 0, 72, 32), Text("d", 60, 50, 92, 82)}));
    ASSERT_TRUE(dock);
    EXPECT_EQ(Number(Get(dock, "HorizontalSlots")), 2);
    EXPECT_EQ(Number(Get(dock, "VerticalSlots")), 2);
    EXPECT_EQ(Str(Get(Slot(dock, 0, 0), "Name")), "a");
    EXPECT_EQ(Str(Get(Slot(dock, 1, 0), "Name")), "b");
    EXPECT_EQ(Str(Get(Slot(dock, 0, 1), "Name")), "c");
    EXPECT_EQ(Str(Get(Slot(dock, 1, 1), "Name")), "d");
}

// Which items are taken, how their hot keys are carried over, and the three flavour helpers on
// lists made by hand.
TEST_F(StowlineImport, SpecialItemsHotKeysAndTheEarlierProductsFlavours) {
    std::vector<DrawerItem> items = {
        {{{"SLsp", legacytest::Text("trsh")}}, 0, 0, 32, 32},
        {{{"SLsp", legacytest::Text("ejct")}, {"TEXT", legacytest::Text("x")}}, 0, 40, 32, 72},
        {{{"SLsc", legacytest::Text("?")}, {"TEXT", legacytest::Text("y")}}, 0, 80, 32, 112},
        Text("note", 0, 120, 32, 152),
    };
    // Only the clipping gets a hot key, so the checks below can tell that it became a paste key
    // and not an open key.
    items[3].hotKey = 1, items[3].modifiers = 0x02 | 0x10, items[3].keyCode = 7;
    CFRef<CFDictionaryRef> dock = Convert(MakeDrawer(DrawerGeometry{}, items));
    ASSERT_TRUE(dock);
    // Only the Trash and the clipping are taken: two items in one row.
    EXPECT_EQ(Number(Get(dock, "HorizontalSlots")), 2);
    // The two refused items leave no gap: the clipping started at left 120 and is now in column 1.
    // The refused ones go as a whole, though each also had a 'TEXT' flavour.
    CFTypeRef trash = Slot(dock, 0, 0), note = Slot(dock, 1, 0);
    EXPECT_EQ(Get(trash, "IsTrash"), kCFBooleanTrue);
    ASSERT_TRUE(Filled(note));
    EXPECT_EQ(Str(Get(note, "ClippingDataEndianness")), "BigEndian");
    EXPECT_EQ(Get(note, "UsePasteHotKey"), kCFBooleanTrue);
    EXPECT_EQ(Get(Get(note, "PasteHotKey"), "Shift"), kCFBooleanTrue);
    EXPECT_EQ(Get(Get(note, "PasteHotKey"), "Control"), kCFBooleanTrue);
    EXPECT_EQ(Number(Get(Get(note, "PasteHotKey"), "Key")), 7);
    EXPECT_EQ(Get(note, "OpenHotKey"), nullptr);
    // Named by its own flavour, which the stored clipping leaves out.
    EXPECT_EQ(Str(Get(note, "Name")), "note");
    // "Clipping" is a list of flavour lists, so the first At gives the list of the single item and
    // the second its first flavour.
    CFTypeRef stored = At(Get(note, "Clipping"), 0);
    ASSERT_TRUE(stored);
    ASSERT_EQ(CFArrayGetCount(CFArrayRef(stored)), 1);
    EXPECT_EQ(Str(Get(At(stored, 0), "Type")), "TEXT");

    // The flavour helpers the item descriptions use.
    auto flavour = [](const char* type, const char* data) {
        // The caller owns the dictionary returned. It retains the type and data put into it, so
        // the two CFRefs here may go at the end of the lambda.
        CFMutableDictionaryRef f = CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, type, kCFStringEncodingUTF8));
        CFRef<CFDataRef> d(
            CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(data), CFIndex(strlen(data))));
        CFDictionarySetValue(f, CFSTR("Type"), t.get());
        CFDictionarySetValue(f, CFSTR("Data"), d.get());
        return f;
    };
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // The first pair is spelled out because the element type is deduced from it, and the bare
    // braces after it cannot supply one.
    for (auto [type, data] : {std::pair{"SLnm", ""},
                              {"SLnm", "Notes"},
                              {"TEXT", "t"},
                              {"SLic", "i"},
                              {"SLsp", "trs"},
                              {"SLsp", "trsh"}}) {
        CFRef<CFMutableDictionaryRef> f(flavour(type, data));
        CFArrayAppendValue(list, f.get());
    }
    // The helpers for name and stripping take a list of flavour lists, the trash test a single
    // list, so both forms are kept.
    const void* one[] = {list.get()};
    CFRef<CFArrayRef> lists(CFArrayCreate(nullptr, one, 1, &kCFTypeArrayCallBacks));
    CFRef<CFStringRef> name(CopyStowlineItemName(lists));
    // The first 'SLnm' is empty and has to be passed over for the next one.
    EXPECT_EQ(Str(name.get()), "Notes");
    CFRef<CFArrayRef> stripped(CopyFlavorListWithoutStowlineFlavors(lists));
    ASSERT_EQ(CFArrayGetCount(stripped), 1);
    // Of six flavours the two 'SLnm' and the 'SLic' go. 'SLsp' stays, as the trash test still
    // needs it.
    EXPECT_EQ(CFArrayGetCount(CFArrayRef(At(stripped.get(), 0))), 3); // TEXT and two SLsp
    // The three-letter "trs" comes first and must neither match nor end the search before "trsh"
    // is reached.
    EXPECT_TRUE(IsStowlineTrashItem(list));
    CFRef<CFArrayRef> none(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
    CFRef<CFArrayRef> empty(CopyFlavorListWithoutStowlineFlavors(none));
    // No flavour lists in gives an empty array out, not null, whose count could not be asked for.
    EXPECT_EQ(CFArrayGetCount(empty), 0);
}

TEST_F(StowlineImport, PreferencesChunksAreWalkedWithinTheData) {
    StowlinePreferencesData read;
    // A long options block: 360 bytes used, chunks from 1008; no 'end!'.
    Bytes options(1000, 0);
    Put16(options, 0x122, 14);
    // This lies past the 360 bytes that are kept, so a long block must be cut there while the
    // chunks are still found after all 1000.
    Put16(options, 500, 0x7777);
    // The 'misc' chunk in the middle has to be stepped over by its length, or the 'hide' chunk
    // after it would not be found.
    Bytes data = Preferences(options, {{"show", {1, 2, 3}}, {"misc", {9}}, {"hide", {4}}}, false);
    ASSERT_EQ(ReadStowlinePreferencesData(data.data(), data.size(), &read), noErr);
    ASSERT_EQ(read.options.size(), 360u);
    // The 16-bit value is stored high byte first, so 14 is in the second of its two bytes.
    EXPECT_EQ(read.options[0x123], 14);
    ASSERT_EQ(read.drawers.size(), 2u);
    EXPECT_FALSE(read.drawers[0].hidden);
    EXPECT_EQ(read.drawers[0].alias, (Bytes{1, 2, 3}));
    EXPECT_TRUE(read.drawers[1].hidden);

    // A short block keeps the defaults past its end; 'end!' ends the walk.
    data = Preferences(Bytes(4, 0), {{"end!", {}}, {"show", {1}}});
    ASSERT_EQ(ReadStowlinePreferencesData(data.data(), data.size(), &read), noErr);
    // The default 4096 is 0x1000, so its high byte is 0x10.
    EXPECT_EQ(read.options[0x118], 0x10); // 4096
    EXPECT_EQ(read.options[0x123], 9);
    // The 'show' chunk stands after the closing one and is not taken. The same structure is used
    // again, so this also shows that the two earlier drawers were cleared.
    EXPECT_TRUE(read.drawers.empty());

    // A chunk running past the end is not taken; data shorter than its
    // options block, or of four bytes, is refused.
    data = Preferences(Bytes(8, 0), {{"show", {1, 2}}}, false);
    Put32(data, 16, 3);
    ASSERT_EQ(ReadStowlinePreferencesData(data.data(), data.size(), &read), noErr);
    EXPECT_TRUE(read.drawers.empty());
    data = Preferences(Bytes(100, 0), {});
    // The block claims 100 bytes but only 50 are given. In the next call the length word is there
    // and nothing follows it.
    EXPECT_EQ(ReadStowlinePreferencesData(data.data(), 50, &read), ioErr);
    EXPECT_EQ(ReadStowlinePreferencesData(data.data(), 4, &read), ioErr);
    // Goes through every length from nothing to the whole. The results are not compared, as the
    // calls only have to come back for each cut.
    for (size_t n = 0; n <= data.size(); ++n)
        ReadStowlinePreferencesData(data.data(), n, &read);
}

TEST_F(StowlineImport, PreferencesImportMakesADockOfEachDrawerAndLeavesTheFilesAlone) {
    DrawerGeometry right;
    right.edge = 6;
    Drawer tools = MakeDrawer(right, {Text("a", 0, 0, 32, 32), Text("b", 0, 40, 32, 72)});
    Drawer hiddenOne = MakeDrawer(DrawerGeometry{}, {});
    Drawer skipped = MakeDrawer(DrawerGeometry{}, {}, true);
    FSRef toolsRef = WriteOld("Tools", tools.data, tools.fork, "Shlf");
    FSRef hiddenRef = WriteOld("Hidden away", hiddenOne.data, hiddenOne.fork, "Shlf");
    FSRef skippedRef = WriteOld("Skipped", skipped.data, skipped.fork, "Shlf");
    FSRef skipped2Ref = WriteOld("Skipped too", skipped.data, skipped.fork, "Shlf");
    // The same bytes as "Tools" under another Finder type, so only the type can make the
    // difference.
    FSRef notDrawer = WriteOld("Other", tools.data, tools.fork, "TEXT");
    // Starts as true, so the false expected after the first call shows that the call really wrote
    // it.
    Boolean leftOut = true;
    EXPECT_TRUE(IsStowlineDrawerFile(&toolsRef, &leftOut));
    EXPECT_FALSE(leftOut);
    EXPECT_TRUE(IsStowlineDrawerFile(&skippedRef, &leftOut));
    EXPECT_TRUE(leftOut);
    // A caller that does not need the answer about being left out may pass null.
    EXPECT_FALSE(IsStowlineDrawerFile(&notDrawer, nullptr));

    // Six entries, of which only the first two make docks: two drawers are marked as left out, one
    // alias leads to a file that is no drawer, and one is four bytes that are no alias.
    Bytes prefsData = Preferences(Bytes(360, 0), {{"show", AliasOf(toolsRef)},
                                                  {"hide", AliasOf(hiddenRef)},
                                                  {"show", AliasOf(skippedRef)},
                                                  {"show", AliasOf(notDrawer)},
                                                  {"show", {1, 2, 3, 4}},
                                                  {"show", AliasOf(skipped2Ref)}});
    FSRef prefsRef = WriteOld("Stowline Preferences", prefsData, {}, "pref");
    EXPECT_TRUE(IsStowlinePreferencesFile(&prefsRef));
    EXPECT_FALSE(IsStowlinePreferencesFile(&toolsRef));
    std::vector<std::string> names = {"Tools", "Hidden away", "Skipped", "Stowline Preferences"};
    // Two entries for each file, the data at 2 * i and the companion at 2 * i + 1. They are read
    // before the import so that any change shows.
    std::vector<Bytes> before;
    for (const std::string& n : names) {
        before.push_back(ReadAll(folder_ + "/" + n));
        before.push_back(ReadAll(folder_ + "/._" + n));
    }

    ASSERT_EQ(ImportStowlinePreferences(&prefsRef, false), noErr);
    ASSERT_EQ(CountDocks(), 2);
    EXPECT_EQ(alerts_, 1); // one alert for both drawers left out
    std::vector<std::string> docks;
    // Docks count from 1, and they must come in the order of the preferences.
    for (SInt16 n = 1; n <= 2; ++n) {
        CFRef<CFStringRef> name;
        ASSERT_EQ(CopyDockName(GetIndDock(n), name.adopt()), noErr);
        docks.push_back(PXStringUTF8(name));
        FSRef file;
        EXPECT_TRUE(GetDockFileRef(GetIndDock(n), &file)); // saved as a dock file
        // Only the drawer listed under 'hide' may be hidden. "Tools" has to stay visible.
        EXPECT_EQ(IsDockHidden(GetIndDock(n)), docks.back() == "Hidden away");
    }
    EXPECT_EQ(docks, (std::vector<std::string>{"Tools", "Hidden away"}));
    EXPECT_EQ(DockFiles().size(), 2u);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ReadAll(folder_ + "/" + names[i]), before[2 * i]) << names[i];
        EXPECT_EQ(ReadAll(folder_ + "/._" + names[i]), before[2 * i + 1]) << names[i];
    }

    // A file of another kind imports nothing and tells nothing.
    EXPECT_EQ(ImportStowlinePreferences(&toolsRef, false), noErr);
    EXPECT_EQ(CountDocks(), 2);
    // Data too short for its options block is told once, nothing is saved.
    Bytes shortData = Preferences(Bytes(100, 0), {});
    // The block still claims 100 bytes, but the file ends after 40.
    shortData.resize(40);
    FSRef shortRef = WriteOld("Short", shortData, {}, "pref");
    EXPECT_EQ(ImportStowlinePreferences(&shortRef, false), ioErr);
    // One more than after the first import, which also proves that the file of another kind raised
    // no alert.
    EXPECT_EQ(alerts_, 2);
    EXPECT_EQ(CountDocks(), 2);
}

// Undoing an imported drawer removes its dock; redoing makes it again from
// the drawer, not from a dock file it never was.
TEST_F(StowlineImport, AnImportedDrawerIsUndoneAndRedone) {
    Drawer tools = MakeDrawer(DrawerGeometry{}, {Text("a", 0, 0, 32, 32)});
    FSRef toolsRef = WriteOld("Tools", tools.data, tools.fork, "Shlf");
    DockHandle dock = nullptr;
    ASSERT_EQ(ImportStowlineDrawer(&toolsRef, &dock, false, nullptr, false), noErr);
    ASSERT_NE(dock, nullptr);
    // The action is given the drawer file as its source, and Redo has to convert that file again.
    TNewDockAction action(dock, &toolsRef, true);
    // From here on the local handle belongs to a dock that is gone, so the test asks for the dock
    // again by its index or through the action.
    action.Undo();
    EXPECT_EQ(CountDocks(), 0);
    ASSERT_TRUE(action.CanRedo());
    action.Redo();
    ASSERT_EQ(CountDocks(), 1);
    CFRef<CFStringRef> name;
    ASSERT_EQ(CopyDockName(GetIndDock(1), name.adopt()), noErr);
    EXPECT_EQ(PXStringUTF8(name), "Tools");
    // After redoing, the action must hold the new dock, or a second undo would work on the old
    // one.
    EXPECT_EQ(action.GetDock(), GetIndDock(1));
}

TEST_F(StowlineImport, SearchLooksInThePreferencesFolderAndFollowsLinks) {
    FSRef found;
    // The search has to fail before the link is made, otherwise finding a file later would prove
    // nothing.
    EXPECT_FALSE(FindStowlinePreferencesFile(&found));
    Bytes data = Preferences(Bytes(360, 0), {});
    WriteOld("prefs", data, {}, "pref");
    // The real file has another name and is in another folder, so it can be found only through the
    // link.
    ASSERT_EQ(symlink((folder_ + "/prefs").c_str(), (config_ + "/Stowline Preferences").c_str()),
              0);
    ASSERT_TRUE(FindStowlinePreferencesFile(&found));
    UInt8 path[1024];
    ASSERT_EQ(FSRefMakePath(&found, path, sizeof path), noErr);
    // The ref returned is that of the real file, not of the link.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), folder_ + "/prefs");
    EXPECT_TRUE(IsStowlinePreferencesFile(&found));

    // This removes the link alone. A folder then takes its place under the very name the search
    // looks for.
    unlink((config_ + "/Stowline Preferences").c_str());
    mkdir((config_ + "/Stowline Preferences").c_str(), 0700);
    EXPECT_FALSE(FindStowlinePreferencesFile(&found)); // a folder is no file
}

// Damaged drawers: every truncation of either fork, a flipped byte at every
// offset of the data header, the fork's header and map and the item index,
// and counts and offsets that point past the data, are refused or
// converted without reading outside the bytes.
TEST_F(StowlineImport, DamagedDrawersAreRefusedWithoutACrash) {
    Drawer good = MakeDrawer(DrawerGeometry{}, {Text("a", 0, 0, 32, 32), Text("b", 0, 40, 32, 72)});
    // Converts a pair of forks and checks each time that a dock comes back exactly when there is
    // no error, also where the caller ignores the result.
    auto attempt = [](const Bytes& data, const Bytes& fork) {
        CFRef<CFMutableDictionaryRef> dock;
        OSStatus err =
            ConvertStowlineDrawerForks(data, fork, CFSTR("x"), nullptr, false, dock.adopt());
        EXPECT_EQ(err == noErr, bool(dock));
        return err;
    };
    ASSERT_EQ(attempt(good.data, good.fork), noErr);
    // Only the 24-byte header is required. When the data is cut after it, the conversion still
    // succeeds, even if flavours in the index now lie past the end.
    for (size_t n = 0; n < good.data.size(); ++n)
        EXPECT_EQ(attempt(Bytes(good.data.begin(), good.data.begin() + long(n)), good.fork) ==
                      noErr,
                  n >= 24)
            << n;
    // The resource fork is different: no shortened form of it is accepted, not even one missing a
    // single byte.
    for (size_t n = 0; n < good.fork.size(); ++n)
        EXPECT_EQ(attempt(good.data, Bytes(good.fork.begin(), good.fork.begin() + long(n))), ioErr);
    for (size_t at = 0; at < good.fork.size(); ++at)
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes bad = good.fork;
            // The three masks change the lowest bit, the highest bit or all bits of one byte. The
            // outcome depends on which byte it is, so only the agreement checked in attempt is
            // asked for.
            bad[at] ^= flip;
            attempt(good.data, bad);
        }
    for (size_t at = 0; at < 24; ++at) {
        Bytes bad = good.data;
        bad[at] ^= 0x40;
        // The first four header words must be right. A change in the last two, 'Clip' and the zero
        // word, does not stop the conversion.
        EXPECT_EQ(attempt(bad, good.fork), at < 16 ? ioErr : noErr) << at;
    }

    // Counts far beyond what the index holds, a flavour past the data fork.
    Bytes index;
    Append32(index, 0xFFFFFFFF);
    Bytes entry(14, 0);
    // The index is 22 bytes in all and yet claims over four thousand million items, the first with
    // 0x7FFFFFFF flavours. Neither count may be used before it is held against the bytes that are
    // left.
    Append32(entry, 0x7FFFFFFF);
    index.insert(index.end(), entry.begin(), entry.end());
    Drawer huge = good;
    // This fork has no 'opts', and the conversion still succeeds: the resource may be missing, but
    // not have the wrong size.
    huge.fork =
        BuildFork({{"spec", 0, GeometryBytes(DrawerGeometry{}), ""}, {"indx", 0, index, ""}});
    EXPECT_EQ(attempt(huge.data, huge.fork), noErr); // no item, an empty drawer
    Bytes outside;
    Append32(outside, 1);
    Bytes e2(14, 0);
    Append32(e2, 1);
    // Offset plus length is 0xFFFFFFF0 + 0x20, which wraps to 0x10 in 32 bits and would seem to
    // lie inside the data. The range check must therefore not rest on a 32-bit sum.
    for (uint32_t v : {Type("TEXT"), 0xFFFFFFF0u, 0x20u})
        Append32(e2, v);
    for (int v : {0, 0, 32, 32})
        Append16(e2, v);
    outside.insert(outside.end(), e2.begin(), e2.end());
    huge.fork =
        BuildFork({{"spec", 0, GeometryBytes(DrawerGeometry{}), ""}, {"indx", 0, outside, ""}});
    CFRef<CFMutableDictionaryRef> dock;
    ASSERT_EQ(
        ConvertStowlineDrawerForks(huge.data, huge.fork, CFSTR("x"), nullptr, false, dock.adopt()),
        noErr);
    // The drawer converts, but its only item had no usable flavour and takes no slot.
    EXPECT_FALSE(Filled(Slot(dock, 0, 0)));
    dock.reset();

    // More items than any drawer held, or a grid larger than a dock, are
    // refused as damaged.
    Drawer crowded = MakeDrawer(
        DrawerGeometry{}, std::vector<DrawerItem>(kMaxStowlineItems + 1, Text("x", 0, 0, 8, 8)));
    // One item above the limit. All of them have the same small bounds, so the number alone is the
    // reason for refusal.
    EXPECT_EQ(attempt(crowded.data, crowded.fork), ioErr);
    DrawerGeometry vast;
    // At 84 by 74 for a slot this would be 380 columns and 432 rows, and the drawer does not hold
    // a single item.
    vast.length = 32000, vast.depth = 32000;
    Drawer empty = MakeDrawer(vast, {});
    EXPECT_EQ(attempt(empty.data, empty.fork), ioErr);

    // A 'geometry' or 'opts' of the wrong size is refused.
    Bytes shortGeometry = GeometryBytes(DrawerGeometry{});
    // One byte short of 76, in a fork that is otherwise well formed.
    shortGeometry.pop_back();
    EXPECT_EQ(attempt(good.data, BuildFork({{"spec", 0, shortGeometry, ""}})), ioErr);
    // The geometry is good here, so the 59 bytes of 'opts' instead of 60 are the cause of the
    // error.
    EXPECT_EQ(attempt(good.data, BuildFork({{"spec", 0, GeometryBytes(DrawerGeometry{}), ""},
                                            {"opts", 0, Bytes(59), ""}})),
              ioErr);
}
