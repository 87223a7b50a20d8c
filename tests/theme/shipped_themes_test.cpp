// The themes Pelorix ships with: they load through the real loader from the
// program's own Themes folder without damage, every image they name is
// there, their theme-wide values read back as made, and between them they
// use every kind of slice, fill and adornment, and only names the drawing
// knows.
#include "theme_fixture.h"

#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "theme/PXThemeFiles.h"
#include "theme/PXThemePositions.h"

#include <map>
#include <set>

namespace {

// What a walk over a loaded theme tree found.
struct TreeFacts {
    std::set<std::string> keys;                         // every key outside theme images
    std::map<std::string, std::set<std::string>> names; // "Kind" -> its "Name"s
    std::set<std::string> masks;                        // "Mask" keys of drawing slices
    int imageSlices = 0, nineImages = 0, tiledPieces = 0;
    std::vector<std::string> faults;
};

// The dictionary's keys and values, in its own order.
std::vector<std::pair<const void*, const void*>> Entries(CFDictionaryRef dict) {
    auto count = static_cast<size_t>(CFDictionaryGetCount(dict));
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    std::vector<std::pair<const void*, const void*>> entries;
    for (size_t i = 0; i < count; ++i)
        entries.emplace_back(keys[i], values[i]);
    return entries;
}

std::string Text(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? PXStringUTF8(CFStringRef(value))
                                                              : std::string();
}

void CheckThemeImage(CFDictionaryRef slice, const std::string& where, TreeFacts& facts) {
    ++facts.imageSlices;
    CFDictionaryRef pieces = GetDictionaryDictionary(GetDictionaryDictionary(slice, CFSTR("Image")),
                                                     CFSTR("ThemeImage"));
    if (!pieces) {
        facts.faults.push_back(where + ": no image loaded");
        return;
    }
    bool nine = CFDictionaryGetCount(pieces) > 1;
    facts.nineImages += nine;
    for (const auto& [name, value] : Entries(pieces)) {
        auto piece = CFDictionaryRef(value);
        if (!GetThemePieceImage(piece))
            facts.faults.push_back(where + ": piece " + Text(name) + " has no image");
        facts.tiledPieces += GetDictionaryBoolean(piece, CFSTR("TileHorizontally")) ||
                             GetDictionaryBoolean(piece, CFSTR("TileVertically"));
    }
}

void Walk(CFTypeRef value, const std::string& where, TreeFacts& facts) {
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        for (CFIndex i = 0; i < CFArrayGetCount(CFArrayRef(value)); ++i)
            Walk(CFArrayGetValueAtIndex(CFArrayRef(value), i), where + "/" + std::to_string(i),
                 facts);
        return;
    }
    if (CFGetTypeID(value) != CFDictionaryGetTypeID())
        return;
    auto dict = CFDictionaryRef(value);
    std::string kind = Text(CFDictionaryGetValue(dict, CFSTR("Kind")));
    if (!kind.empty()) {
        facts.names[kind].insert(Text(CFDictionaryGetValue(dict, CFSTR("Name"))));
        if (CFDictionaryGetValue(dict, CFSTR("Mask")))
            facts.masks.insert(Text(CFDictionaryGetValue(dict, CFSTR("Mask"))));
        if (kind == "Image")
            CheckThemeImage(dict, where, facts);
    }
    for (const auto& [name, child] : Entries(dict)) {
        std::string key = Text(name);
        facts.keys.insert(key);
        if (!(kind == "Image" && key == "Image"))
            Walk(child, where + "/" + key, facts);
    }
}

const char* const kShippedIds[] = {
    "example.orrinworks.pelorix.theme.classic", "example.orrinworks.pelorix.theme.night",
    "example.orrinworks.pelorix.theme.glass", "example.orrinworks.pelorix.theme.tabs"};

// The shape names a clip may give; any other name clips to the plain
// rectangle, so a misspelt one would go unnoticed when drawn.
const std::set<std::string> kShapes = {"Oval",
                                       "FrameOval",
                                       "Diamond",
                                       "Rect",
                                       "Ying",
                                       "Yang",
                                       "VerticalYing",
                                       "VerticalYang",
                                       "HorizontalYing",
                                       "HorizontalYang",
                                       "Curves",
                                       "Triangle",
                                       "RoundRect",
                                       "RoundedEndRect",
                                       "InverseRect",
                                       "InverseRoundRect",
                                       "InverseOval",
                                       "InverseDiamond",
                                       "InverseRoundRectOptionalCorners",
                                       "RoundRectOptionalCorners",
                                       "FrameRoundRectOptionalCorners",
                                       "FrameRoundRect",
                                       "FrameRoundedEndRect",
                                       "FrameRect",
                                       "TopHighlightRoundRectOptionalCorners",
                                       "TopHighlightRoundRect",
                                       "BottomHighlightRoundRect",
                                       "BottomHighlightRoundRectOptionalCorners",
                                       "NorthTab",
                                       "SouthTab",
                                       "EastTab",
                                       "WestTab",
                                       "SelectedNorthTab",
                                       "SelectedSouthTab",
                                       "SelectedEastTab",
                                       "SelectedWestTab",
                                       "NorthTabFrame",
                                       "SouthTabFrame",
                                       "EastTabFrame",
                                       "WestTabFrame",
                                       "SelectedNorthTabFrame",
                                       "SelectedSouthTabFrame",
                                       "SelectedEastTabFrame",
                                       "SelectedWestTabFrame"};
const std::set<std::string> kFills = {"Plain",         "Clear",   "Metal",  "Unified",
                                      "ColouredMetal", "Stripes", "Ribbed", "Gradient"};
const std::set<std::string> kAdornments = {"RaisedBorder", "FrameRect", "FrameRectOptionalSides",
                                           "FrameOval", "FrameRoundRect"};

class ShippedThemesTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        // The program's own Themes folder is the one the build made.
        std::filesystem::remove(Themes("program"));
        std::filesystem::create_symlink(std::string(PX_BUNDLE_DIR) + "/Contents/Resources/Themes",
                                        Themes("program"));
    }

    CFRef<CFDictionaryRef> Theme(const char* id) {
        CFRef<CFStringRef> identifier(Str(id));
        return CFRef<CFDictionaryRef>(CopyThemeDictionary(identifier));
    }
};

} // namespace

TEST_F(ShippedThemesTest, AllFourLoadWholeWithTheirImagesAndPreview) {
    CFRef<CFArrayRef> bundles(CopyThemeBundles());
    ASSERT_EQ(CFArrayGetCount(bundles), 4);
    for (const char* id : kShippedIds) {
        CFRef<CFStringRef> identifier(Str(id));
        CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
        ASSERT_TRUE(bundle) << id;
        EXPECT_TRUE(IsUsableThemeBundle(bundle, true)) << id;
        CFRef<CFDictionaryRef> theme(Theme(id));
        ASSERT_TRUE(theme) << id;
        EXPECT_FALSE(ThemeWasReportedDamaged(identifier)) << id;

        TreeFacts facts;
        Walk(GetThemeRoot(theme), id, facts);
        for (const std::string& fault : facts.faults)
            ADD_FAILURE() << fault;
        EXPECT_GT(facts.imageSlices, 0) << id;
        for (const char* part : {"Window", "Slot", "Drawer", "MinimisedDock", "SelectionRing"}) {
            CFRef<CFStringRef> name(Str(part));
            EXPECT_TRUE(ThemeHasPart(theme, name)) << id << " " << part;
        }
        // Every theme has a drawer variant of its frame and of its lip.
        for (const char* part : {"Window", "Drawer"}) {
            CFRef<CFStringRef> name(Str(part));
            CFDictionaryRef dict = GetDictionaryDictionary(GetThemeRoot(theme), name);
            EXPECT_TRUE(GetDictionaryDictionary(dict, CFSTR("NorthDrawer"))) << id << " " << part;
        }

        CFStringRef previewName =
            GetDictionaryString(CFBundleGetInfoDictionary(bundle), CFSTR("PXThemePreview"));
        ASSERT_TRUE(previewName) << id;
        CFRef<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
        std::string preview = PXPathOfURL(resources) + "/" + PXStringUTF8(previewName);
        CGRef<CGImageRef> shown(PXImageCreateFromFile(preview.c_str(), "png"));
        ASSERT_TRUE(shown) << preview;
        EXPECT_EQ(CGImageGetWidth(shown), 240u);
        EXPECT_EQ(CGImageGetHeight(shown), 112u);
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ShippedThemesTest, ThemeWideValuesReadBackAsMade) {
    struct Case {
        const char* id;
        bool colours, noShadow, inactiveState, nameBackgrounds, minimisedHack, wholeContent,
            hideDrawerBorder, redrawWindow, iconColour;
        SInt16 tabOverlap, drawerSize, spacingFirst, spacingSecond, largestTabBorder;
        ThemeEdges windowBorder; // "Window" at "Horizontal"
    } cases[] = {
        {kShippedIds[0],
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         true,
         0,
         8,
         4,
         4,
         0,
         {22, 6, 6, 6}},
        {kShippedIds[1],
         false,
         false,
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         0,
         7,
         6,
         6,
         4,
         {20, 5, 5, 5}},
        // Glass keeps its slot spacing as written (DoNotRotate); its drawer
        // size is given as a width.
        {kShippedIds[2],
         true,
         true,
         true,
         true,
         false,
         false,
         false,
         false,
         true,
         0,
         9,
         2,
         8,
         0,
         {20, 8, 8, 8}},
        {kShippedIds[3],
         true,
         false,
         false,
         false,
         true,
         true,
         true,
         true,
         false,
         6,
         14,
         2,
         4,
         6,
         {20, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        CFRef<CFDictionaryRef> theme(Theme(c.id));
        ASSERT_TRUE(theme) << c.id;
        EXPECT_EQ(bool(ThemeSupportsColours(theme)), c.colours) << c.id;
        EXPECT_EQ(bool(ThemeHasNoWindowShadow(theme)), c.noShadow) << c.id;
        EXPECT_EQ(bool(ThemeSupportsInactiveState(theme)), c.inactiveState) << c.id;
        EXPECT_EQ(bool(ThemeForcesNameBackgrounds(theme)), c.nameBackgrounds) << c.id;
        EXPECT_EQ(bool(ThemeUsesMinimisedHack(theme)), c.minimisedHack) << c.id;
        EXPECT_EQ(bool(ThemeTransitionsWholeContent(theme)), c.wholeContent) << c.id;
        EXPECT_EQ(bool(ThemeHidesDrawerBorderWithTabs(theme)), c.hideDrawerBorder) << c.id;
        EXPECT_EQ(bool(ThemeRedrawsWindowOnDockDraw(theme)), c.redrawWindow) << c.id;
        float r, g, b;
        EXPECT_EQ(bool(GetThemeIconColour(theme, &r, &g, &b)), c.iconColour) << c.id;
        EXPECT_EQ(GetThemeTabOverlap(theme), c.tabOverlap) << c.id;
        EXPECT_EQ(GetThemeDrawerSize(theme), c.drawerSize) << c.id;
        SInt16 first = 0, second = 0;
        GetThemeSlotSpacing(theme, CFSTR("North"), &first, &second);
        EXPECT_EQ(first, c.spacingFirst) << c.id;
        EXPECT_EQ(second, c.spacingSecond) << c.id;
        EXPECT_EQ(GetLargestThemeTabBorder(theme, CFSTR("North"), true), c.largestTabBorder)
            << c.id;
        ThemeEdges border = GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Horizontal"));
        EXPECT_EQ(border.top, c.windowBorder.top) << c.id;
        EXPECT_EQ(border.left, c.windowBorder.left) << c.id;
        EXPECT_EQ(border.bottom, c.windowBorder.bottom) << c.id;
        EXPECT_EQ(border.right, c.windowBorder.right) << c.id;
    }
}

TEST_F(ShippedThemesTest, TogetherTheyUseEveryKindOfSliceAndOnlyKnownNames) {
    TreeFacts all;
    for (const char* id : kShippedIds) {
        CFRef<CFDictionaryRef> theme(Theme(id));
        ASSERT_TRUE(theme) << id;
        Walk(GetThemeRoot(theme), id, all);
    }
    std::set<std::string> kinds;
    for (const auto& [kind, names] : all.names)
        kinds.insert(kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"Mask", "Image", "Fill", "Adornment"}));
    EXPECT_EQ(all.names["Fill"], kFills);
    EXPECT_EQ(all.names["Adornment"], kAdornments);
    std::set<std::string> shapes = all.names["Mask"];
    shapes.insert(all.masks.begin(), all.masks.end());
    for (const std::string& shape : shapes)
        EXPECT_TRUE(kShapes.count(shape)) << "unknown shape " << shape;
    EXPECT_GE(shapes.size(), 25u);
    EXPECT_GT(all.nineImages, 0);
    EXPECT_GT(all.tiledPieces, 0);
    for (const char* key : {"Background",
                            "Foreground",
                            "Active",
                            "Inactive",
                            "Rollover",
                            "RolloverInactive",
                            "Normal",
                            "Selected",
                            "FillWindow",
                            "FillContent",
                            "FillTabs",
                            "FillTabBar",
                            "FillSlotsAndNameBar",
                            "FillSlots",
                            "ImageFillsWindow",
                            "GradientFillsWindow",
                            "FillBounds",
                            "DoNotRotate",
                            "DoNotRotateGradient",
                            "OnlyDrawWhenNoTitlebar",
                            "OnlyDrawWhenTitlebar",
                            "Tube",
                            "Diagonal",
                            "Horizontal",
                            "Invert",
                            "StartAlpha",
                            "MidAlpha",
                            "EndAlpha",
                            "Bounds",
                            "Border",
                            "TextColour",
                            "SpacingHeight",
                            "SpacingWidth",
                            "MainColour",
                            "HighlightColour",
                            "ShadowColour",
                            "Radius",
                            "Width",
                            "NorthDrawer",
                            "Horizontal",
                            "NoTitlebar",
                            "North",
                            "West",
                            "SingleTab",
                            "FirstTab",
                            "MiddleTab",
                            "LastTab",
                            "Tabs",
                            "TabsSurround",
                            "NameBar",
                            "Label",
                            "LabelSelectionRing",
                            "RunningAppIndicator",
                            "EmptySlot",
                            "TitlebarText",
                            "Close",
                            "Collapse",
                            "Zoom",
                            "Content",
                            "Slots"})
        EXPECT_TRUE(all.keys.count(key)) << "no theme uses " << key;
}

TEST_F(ShippedThemesTest, TitleBarWidgetsSitInTheBarInBothOrientations) {
    for (const char* id : kShippedIds) {
        CFRef<CFDictionaryRef> theme(Theme(id));
        ASSERT_TRUE(theme) << id;
        // The bar is the frame's inset on the title side.
        SInt16 bar = GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Horizontal")).top;
        EXPECT_EQ(GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Vertical")).left, bar) << id;
        SInt16 previousRight = 0;
        for (CFStringRef widget : {CFSTR("Close"), CFSTR("Collapse"), CFSTR("Zoom")}) {
            // Widget borders are rectangles measured from the frame's top left.
            ThemeEdges across = GetThemePartBorder(theme, widget, CFSTR("Horizontal"));
            ThemeEdges down = GetThemePartBorder(theme, widget, CFSTR("Vertical"));
            EXPECT_TRUE(across.top >= 0 && across.top < across.bottom && across.bottom <= bar)
                << id << " " << PXStringUTF8(widget);
            EXPECT_GT(across.left, previousRight) << id << " " << PXStringUTF8(widget);
            previousRight = across.right;
            EXPECT_EQ(down.top, across.left) << id;
            EXPECT_EQ(down.left, across.top) << id;
            EXPECT_EQ(down.bottom, across.right) << id;
            EXPECT_EQ(down.right, across.bottom) << id;
        }
        // The title starts after the widgets and has height.
        ThemeEdges title = GetThemePartBorder(theme, CFSTR("TitlebarText"), CFSTR("Horizontal"));
        EXPECT_GT(title.left, previousRight) << id;
        EXPECT_LT(title.top, title.bottom) << id;
        EXPECT_LE(title.bottom, bar) << id;
    }
}
