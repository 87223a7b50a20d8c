// What the dock's geometry and text ask of a loaded theme: variants derived
// by turning and flipping, borders, slot spacing, tab thickness, slice
// rectangles and text attributes, each as a table of cases.
#include "platform/cf/CFRef.h"
#include "theme/PXSliceBounds.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps a dictionary body in the plist header and footer, so that a case need only spell out its
// keys. ASSERT macros can't be used in a function that returns a value, so a body that doesn't
// parse is reported by EXPECT and the test goes on with the result.
CFRef<CFDictionaryRef> PlistFromXML(const std::string& body) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                      body + "</dict></plist>\n";
    CFRef<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), CFIndex(xml.size())));
    // Option 0 asks for immutable containers. No error object is requested, so the check that
    // follows prints the body to show which XML was refused.
    CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    // The null test has to come first, because CFGetTypeID must not be given null.
    EXPECT_TRUE(plist && CFGetTypeID(plist) == CFDictionaryGetTypeID()) << body;
    return CFRef<CFDictionaryRef>(CFDictionaryRef(plist));
}

// Puts the body under the "Theme" key, the level from which the border, spacing, tab and text
// functions are given a theme. Calls that take a part's or a slice's own dictionary use
// PlistFromXML directly instead.
CFRef<CFDictionaryRef> Theme(const std::string& body) {
    return PlistFromXML("<key>Theme</key><dict>" + body + "</dict>");
}

// At its call sites the result is a temporary that lives until the end of the full expression, and
// so through the call it is an argument of. Keeping the bare CFStringRef longer than that would
// need a named CFRef.
CFRef<CFStringRef> Str(const char* s) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// The arguments go top, left, bottom, right, the same order Edges prints, so Border(10, 1, 2, 3)
// read back unturned is "10,1,2,3".
std::string Border(int top, int left, int bottom, int right) {
    auto n = [](int v) { return "<integer>" + std::to_string(v) + "</integer>"; };
    return "<key>Border</key><dict><key>Top</key>" + n(top) + "<key>Left</key>" + n(left) +
           "<key>Bottom</key>" + n(bottom) + "<key>Right</key>" + n(right) + "</dict>";
}

// One string for all four edges lets a table row state its result compactly, and a mismatch shows
// the whole border, which makes a wrong turn easy to tell from a wrong number.
std::string Edges(const ThemeEdges& e) {
    return std::to_string(e.top) + "," + std::to_string(e.left) + "," + std::to_string(e.bottom) +
           "," + std::to_string(e.right);
}

} // namespace

// The four edges differ, so every turn or flip leaves its own pattern. From 10,1,2,3 a flip swaps
// top and bottom (2,1,10,3), a clockwise turn moves the top to the right (1,2,3,10), and a
// counterclockwise turn with a flip exchanges top with left and bottom with right (1,10,3,2).
// Turns sets DoNotRotate on the part but clears it on the variant, and the variant's word wins.
TEST(ThemePositions, BordersFollowTheTurnAndFlipOfTheirVariant) {
    const std::string north = "<key>North</key><dict>" + Border(10, 1, 2, 3) + "</dict>";
    auto theme = Theme("<key>Frame</key><dict>" + north + "</dict><key>Drawer</key><dict>" + north +
                       "</dict><key>Slot</key><dict>" + north + "</dict>" +
                       "<key>Still</key><dict><key>North</key><dict><key>DoNotRotate</key><true/>" +
                       Border(10, 1, 2, 3) + "</dict></dict>" +
                       "<key>Turns</key><dict><key>DoNotRotate</key><true/><key>North</key><dict>"
                       "<key>DoNotRotate</key><false/>" +
                       Border(10, 1, 2, 3) + "</dict></dict>" +
                       "<key>Odd</key><dict><key>North</key><dict><key>Border</key><dict>"
                       "<key>Top</key><real>2.5</real><key>Left</key><string>3</string>"
                       "<key>Bottom</key><integer>70000</integer><key>Right</key><integer>4"
                       "</integer></dict></dict></dict>");
    // MinimisedDock and EmptySlot are not in the theme, yet get a border from a part that is;
    // Missing gets zeros. In Odd each edge is judged alone: a real, a string and 70000, which
    // doesn't fit 16 bits, all give 0, while the right edge keeps its 4. Vertical, Horizontal and
    // NoTitlebar are not derived from North, but the drawer positions fall back to it.
    struct Case {
        const char* part;
        const char* position;
        const char* border;
    } cases[] = {
        {"Frame", "North", "10,1,2,3"},       {"Frame", "South", "2,1,10,3"},
        {"Frame", "West", "1,10,3,2"},        {"Frame", "East", "1,2,3,10"},
        {"Drawer", "East", "1,10,3,2"},       {"Frame", "Vertical", "0,0,0,0"},
        {"Frame", "Horizontal", "0,0,0,0"},   {"Frame", "NoTitlebar", "0,0,0,0"},
        {"Frame", "NorthDrawer", "10,1,2,3"}, {"Frame", "WestDrawer", "1,10,3,2"},
        {"Frame", "SouthDrawer", "2,1,10,3"}, {"Frame", "EastDrawer", "1,2,3,10"},
        {"Frame", "Elsewhere", "0,0,0,0"},    {"Still", "West", "10,1,2,3"},
        {"Turns", "West", "1,10,3,2"},        {"MinimisedDock", "South", "2,1,10,3"},
        {"EmptySlot", "North", "10,1,2,3"},   {"Missing", "North", "0,0,0,0"},
        {"Odd", "North", "0,0,0,4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Edges(GetThemePartBorder(theme, Str(c.part), Str(c.position))), c.border)
            << c.part << " at " << c.position;
    // A null theme must give a zero border, just as an absent part does.
    EXPECT_EQ(Edges(GetThemePartBorder(nullptr, CFSTR("Frame"), CFSTR("North"))), "0,0,0,0");
}

TEST(ThemePositions, VariantsAreDerivedOnlyFromTheirOwnRows) {
    // Each row names the only variant present and the flags it is used with.
    struct Case {
        // The part name matters as well as the position: East is made from North by a clockwise
        // turn for Frame, but by a flip and a counterclockwise turn for Drawer. Derivation runs
        // one way, so South can't supply North, and Vertical serves NoTitlebar while Horizontal
        // doesn't.
        const char* present;
        const char* asked;
        const char* part;
        bool found, flip, ccw, cw;
    } cases[] = {
        {"North", "South", "Frame", true, true, false, false},
        {"North", "West", "Frame", true, true, true, false},
        {"North", "East", "Frame", true, false, false, true},
        {"North", "East", "Drawer", true, true, true, false},
        {"Horizontal", "Vertical", "Frame", true, true, false, true},
        {"Vertical", "Horizontal", "Frame", true, true, true, false},
        {"Vertical", "NoTitlebar", "Frame", true, false, false, false},
        {"NorthDrawer", "SouthDrawer", "Frame", true, true, false, false},
        {"NorthDrawer", "WestDrawer", "Frame", true, false, false, true},
        {"NorthDrawer", "EastDrawer", "Frame", true, true, true, false},
        {"South", "SouthDrawer", "Frame", true, false, false, false},
        {"South", "North", "Frame", false, false, false, false},
        {"West", "East", "Frame", false, false, false, false},
        {"Horizontal", "NoTitlebar", "Frame", false, false, false, false},
    };
    for (const Case& c : cases) {
        // This call takes the part's own dictionary, with no "Theme" level around it. An empty
        // variant is enough, as only its presence and the flags are checked.
        auto part = PlistFromXML(std::string("<key>") + c.present + "</key><dict/>");
        // All flags start as true, so a row passes only if the call clears those it doesn't want,
        // including when no variant is found.
        ThemeOrientation o{true, true, true};
        CFDictionaryRef variant = GetThemePositionVariant(part, Str(c.part), Str(c.asked), &o);
        SCOPED_TRACE(std::string(c.present) + " for " + c.asked);
        EXPECT_EQ(variant != nullptr, c.found);
        EXPECT_EQ(bool(o.flip), c.flip);
        EXPECT_EQ(bool(o.counterClockwise), c.ccw);
        EXPECT_EQ(bool(o.clockwise), c.cw);
    }
}

// The exchange applies at every position, North included: the first result is SpacingWidth (2) and
// the second SpacingHeight (10). DoNotRotate, on the variant or on the part, gives 10 and 2
// instead. An absent key counts as 4, so a height of 10 alone gives 4 and 10.
TEST(ThemePositions, SlotSpacingIsExchangedUnlessTheThemeSaysNotToRotate) {
    const std::string spacing = "<key>SpacingHeight</key><integer>10</integer>"
                                "<key>SpacingWidth</key><integer>2</integer>";
    struct Case {
        std::string theme;
        const char* position;
        SInt16 first, second;
    } cases[] = {
        {"<key>Slot</key><dict><key>North</key><dict>" + spacing + "</dict></dict>", "North", 2,
         10},
        {"<key>Slot</key><dict><key>North</key><dict>" + spacing + "</dict></dict>", "West", 2, 10},
        {"<key>Slot</key><dict><key>North</key><dict>" + spacing + "</dict></dict>", "NorthDrawer",
         2, 10},
        {"<key>Slot</key><dict><key>North</key><dict>" + spacing +
             "<key>DoNotRotate</key><true/></dict></dict>",
         "South", 10, 2},
        {"<key>Slot</key><dict><key>DoNotRotate</key><true/><key>North</key><dict>" + spacing +
             "</dict></dict>",
         "North", 10, 2},
        {"<key>Slot</key><dict><key>North</key><dict><key>SpacingHeight</key><integer>10</integer>"
         "</dict></dict>",
         "North", 4, 10},
        {"<key>Window</key><dict/>", "North", 4, 4},
    };
    for (const Case& c : cases) {
        // Zero is not an expected value in any row, so the default of 4 must have been written by
        // the call.
        SInt16 first = 0, second = 0;
        GetThemeSlotSpacing(Theme(c.theme), Str(c.position), &first, &second);
        EXPECT_EQ(first, c.first) << c.theme << " at " << c.position;
        EXPECT_EQ(second, c.second) << c.theme << " at " << c.position;
    }
}

// Across adds top and bottom, otherwise left and right are added, and the largest sum over the tab
// parts wins. SingleTab gives 3 + 4 = 7 against FirstTab's 10 - 20 = -10, so 7; the other way
// LastTab's 8 + 9 = 17 beats 5 + 6 = 11. MiddleTab's -7 becomes 0, and Slot is not a tab, so its
// 60 doesn't count.
TEST(ThemePositions, LargestTabBorderNeverGoesBelowZero) {
    auto tab = [](const char* name, int t, int l, int b, int r) {
        return std::string("<key>") + name + "</key><dict><key>North</key><dict>" +
               Border(t, l, b, r) + "</dict></dict>";
    };
    struct Case {
        std::string theme;
        bool across;
        SInt16 largest;
    } cases[] = {
        {"", true, 0},
        {tab("SingleTab", 3, 5, 4, 6) + tab("FirstTab", 10, 0, -20, 0), true, 7},
        {tab("SingleTab", 3, 5, 4, 6) + tab("LastTab", 0, 8, 0, 9), false, 17},
        {tab("MiddleTab", -3, -5, -4, -6), true, 0},
        {tab("Slot", 30, 30, 30, 30), true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLargestThemeTabBorder(Theme(c.theme), CFSTR("North"), c.across), c.largest)
            << c.theme;
}

// The y axis points up: a Top inset of 10 with a height of 50 puts the origin at 100 - 10 - 50 =
// 40. Insets turn with the slice, so Top 25% counterclockwise takes 10 of the width of 40 from the
// left, unless rotation is off. A size without an inset is centred.
TEST(SliceBounds, SizesInsetsSquaresAndScalingInEveryOrientation) {
    // The origin is not zero and the sides differ, so a result that forgets the offset or mixes up
    // width and height fails.
    const CGRect target = CGRectMake(5, 7, 40, 100);
    const ThemeOrientation none{}, ccw{false, true, false}, cw{false, false, true},
        flip{true, false, false};
    struct Case {
        // MinWidth beats MaxWidth (20 becomes 30), and MaxHeight doesn't limit a height given as
        // "Width". A third of 40 is 13.2, cut as 14 from the left but 13 from the right. Text
        // without a percent sign is a plain length for Width ("12"), yet has no effect as a scale.
        // With both height scales present, the 100% from the top leaves the slice whole.
        const char* bounds; // body of the "Bounds" dictionary; null: no dictionary
        ThemeOrientation orientation;
        bool rotationOff;
        CGRect expected; // relative to the target's origin
    } cases[] = {
        {nullptr, ccw, false, {{0, 0}, {40, 100}}},
        {"<key>Height</key><string>50%</string>", none, false, {{0, 25}, {40, 50}}},
        {"<key>Height</key><string>50%</string><key>Top</key><integer>10</integer>",
         none,
         false,
         {{0, 40}, {40, 50}}},
        {"<key>Height</key><string>Width</string><key>Width</key><integer>20</integer>",
         none,
         false,
         {{10, 40}, {20, 20}}},
        {"<key>Top</key><string>25%</string>", ccw, false, {{10, 0}, {30, 100}}},
        {"<key>Bottom</key><string>25%</string>", ccw, false, {{0, 0}, {30, 100}}},
        {"<key>Top</key><string>25%</string>", ccw, true, {{0, 0}, {40, 75}}},
        {"<key>Top</key><integer>10</integer>", flip, false, {{0, 10}, {40, 90}}},
        {"<key>Height</key><string>50%</string>", cw, false, {{10, 0}, {20, 100}}},
        {"<key>Width</key><integer>20</integer><key>MaxWidth</key><integer>10</integer>"
         "<key>MinWidth</key><integer>30</integer>",
         none,
         false,
         {{5, 0}, {30, 100}}},
        {"<key>Height</key><string>Width</string><key>MaxHeight</key><integer>5</integer>",
         none,
         false,
         {{0, 30}, {40, 40}}},
        {"<key>Left</key><string>33%</string>", none, false, {{14, 0}, {26, 100}}},
        {"<key>Right</key><string>33%</string>", none, false, {{0, 0}, {27, 100}}},
        {"<key>Width</key><string>12</string>", none, false, {{14, 0}, {12, 100}}},
        {"<key>ScaleHeightFromTop</key><string>100%</string>"
         "<key>ScaleHeightFromBottom</key><string>50%</string>",
         none,
         false,
         {{0, 0}, {40, 100}}},
        {"<key>ScaleWidthFromLeft</key><string>50%</string>", none, false, {{20, 0}, {20, 100}}},
        {"<key>ScaleWidthFromRight</key><string>25%</string>", none, false, {{0, 0}, {10, 100}}},
        {"<key>ScaleHeightFromTop</key><string>50%</string>", none, false, {{0, 50}, {40, 50}}},
        {"<key>ScaleHeightFromTop</key><string>50%</string>", ccw, false, {{0, 0}, {20, 100}}},
        {"<key>ScaleHeightFromTop</key><string>50%</string>", flip, false, {{0, 0}, {40, 50}}},
        {"<key>ScaleHeightFromTop</key><string>50</string>", none, false, {{0, 0}, {40, 100}}},
        {"<key>Top</key><integer>60</integer><key>Bottom</key><integer>60</integer>",
         none,
         false,
         {{0, 60}, {40, -20}}},
    };
    for (const Case& c : cases) {
        // Stays null for the first row, which expects the whole target back even with a turn.
        CFRef<CFDictionaryRef> bounds;
        if (c.bounds)
            bounds = PlistFromXML(c.bounds);
        CGRect r = GetSliceBounds(target, bounds, c.orientation, c.rotationOff);
        SCOPED_TRACE(c.bounds ? c.bounds : "(none)");
        EXPECT_FLOAT_EQ(r.origin.x - target.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y - target.origin.y, c.expected.origin.y);
        // The size fields are read directly because CGRectGetWidth and CGRectGetHeight return
        // absolute values. Insets of 60 and 60 in a height of 100 leave -20, and the last row
        // expects that sign to be kept.
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height);
    }
}

// Each attribute is searched for on its own, from the sub-state through the state, variant and
// part up to the theme, so one result can mix levels. Red, green and blue count as one attribute
// and come together from a single level.
TEST(ThemeText, EachAttributeComesFromTheMostSpecificLevelThatHasIt) {
    // Leaves the TextColour dictionary open so that a case can add Alpha or ThemeFontID before
    // closing it with end. A null component is left out, and each is passed as an XML element so
    // that its type can vary.
    auto colour = [](const char* r, const char* g, const char* b) {
        std::string s = "<key>TextColour</key><dict>";
        if (r)
            s += std::string("<key>Red</key>") + r;
        if (g)
            s += std::string("<key>Green</key>") + g;
        if (b)
            s += std::string("<key>Blue</key>") + b;
        return s;
    };
    const char* k1 = "<real>0.1</real>";
    const char* k2 = "<real>0.2</real>";
    const char* k3 = "<real>0.3</real>";
    // Label / North / Foreground / state / sub-state, with extra text at each level.
    auto label = [](const std::string& part, const std::string& variant, const std::string& layer,
                    const std::string& state, const std::string& normal,
                    const std::string& selected = "", const std::string& stateKey = "Active") {
        return "<key>Label</key><dict>" + part + "<key>North</key><dict>" + variant +
               "<key>Foreground</key><dict>" + layer + "<key>" + stateKey + "</key><dict>" + state +
               "<key>Normal</key><dict>" + normal + "</dict>" +
               (selected.empty() ? "" : "<key>Selected</key><dict>" + selected + "</dict>") +
               "</dict></dict></dict></dict>";
    };
    const std::string end = "</dict>";
    // In the second row the sub-state has only red and green, so all of 0.4, 0.5, 0.6 comes from
    // the variant. Text is accepted for the font ("7") and alpha ("0.5") but not for a colour
    // component, which leaves black. In the selected row, colour k3, k2, k1 comes from Selected
    // and font 3 from Active. The expected values go red, green, blue, emboss, font, alpha.
    struct Case {
        const char* what;
        std::string theme;
        bool active, selected, rollover;
        ThemeTextAttributes expected;
    } cases[] = {
        {"emboss from the sub-state, colour from the part",
         label(colour(k1, k2, k3) + end, "", "", "",
               "<key>TextColour</key><dict><key>Emboss</key>"
               "<true/></dict>"),
         true,
         false,
         false,
         {0.1f, 0.2f, 0.3f, true, 0, 1.0f}},
        {"a colour needs all three components at one level",
         label("", colour("<real>0.4</real>", "<real>0.5</real>", "<real>0.6</real>") + end, "", "",
               colour(k1, k2, nullptr) + end),
         true,
         false,
         false,
         {0.4f, 0.5f, 0.6f, false, 0, 1.0f}},
        {"the layer's own text is not read",
         label("", "", colour(k1, k2, k3) + "<key>Alpha</key><real>0.2</real>" + end, "", ""),
         true,
         false,
         false,
         {0, 0, 0, false, 0, 1.0f}},
        {"text forms of font and alpha; a text component spoils the colour",
         label("", "", "", "",
               colour(k1, k2, "<string>0.3</string>") +
                   "<key>ThemeFontID</key><string>7</string>"
                   "<key>Alpha</key><string>0.5</string>" +
                   end),
         true,
         false,
         false,
         {0, 0, 0, false, 7, 0.5f}},
        {"selected sub-state first, then its state",
         label("", "", "",
               "<key>TextColour</key><dict><key>ThemeFontID</key><integer>3</integer>"
               "</dict>",
               colour(k1, k2, k3) + end, colour(k3, k2, k1) + end),
         true,
         true,
         false,
         {0.3f, 0.2f, 0.1f, false, 3, 1.0f}},
        {"inactive and rolled over without rollover states reads Active",
         label("", "", "", "<key>TextColour</key><dict><key>Alpha</key><real>0.25</real></dict>",
               "") +
             "<key>Other</key><dict/>",
         false,
         false,
         true,
         {0, 0, 0, false, 0, 0.25f}},
        {"the theme level is the last resort",
         "<key>TextColour</key><dict><key>Emboss</key><true/></dict>" +
             label("", "", "", "", "", "", "Inactive"),
         true,
         false,
         false,
         {0, 0, 0, true, 0, 1.0f}},
    };
    // No theme in the table sets SupportsColours, so this full red must not appear; if it did, the
    // rows expecting black would fail on red.
    const RGBColor dockText = {65535, 0, 0};
    for (const Case& c : cases) {
        ThemeTextAttributes got;
        // An impossible alpha shows that the default of 1.0 is written by the call and not left
        // over.
        got.alpha = -1;
        GetThemeTextAttributes(Theme(c.theme), CFSTR("Label"), CFSTR("North"), c.active, false,
                               c.selected, c.rollover, dockText, &got);
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(got.red, c.expected.red);
        EXPECT_FLOAT_EQ(got.green, c.expected.green);
        EXPECT_FLOAT_EQ(got.blue, c.expected.blue);
        EXPECT_EQ(bool(got.emboss), bool(c.expected.emboss));
        EXPECT_EQ(got.themeFontID, c.expected.themeFontID);
        EXPECT_FLOAT_EQ(got.alpha, c.expected.alpha);
    }
}

// The theme has no Label part at all, so the colour can come only from the default: the dock's own
// colour or black.
TEST(ThemeText, TheDocksTextColourIsTheDefaultOnlyWhenTheThemeSupportsColours) {
    const RGBColor dockText = {65535, 0, 32767};
    for (bool supports : {true, false}) {
        auto theme = Theme(supports ? "<key>SupportsColours</key><true/>" : "");
        ThemeTextAttributes got;
        GetThemeTextAttributes(theme, CFSTR("Label"), CFSTR("South"), true, true, false, false,
                               dockText, &got);
        // Components are scaled from 0..65535 to 0..1, so 32767 becomes just under one half. Green
        // is 0 in both cases and would tell nothing.
        EXPECT_FLOAT_EQ(got.red, supports ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(got.blue, supports ? 32767 / 65535.0f : 0.0f);
        EXPECT_FLOAT_EQ(got.alpha, 1.0f);
    }
}
