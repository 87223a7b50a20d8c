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
#include "theme/primitives/PXThemeShapes.h"

#include <map>
#include <set>
#include <tuple>

namespace {

// What a walk over a loaded theme tree found.
struct TreeFacts {
    std::set<std::string> keys;                         // every key outside theme images
    std::map<std::string, std::set<std::string>> names; // "Kind" -> its "Name"s
    // Every clip a slice makes: its shape name and the slice it reads from.
    std::vector<std::pair<std::string, CFDictionaryRef>> clips;
    // An image slice counts here even when its image failed to load. A slice whose loaded image
    // has more than one piece adds one to nineImages, and a piece that tiles in either or both
    // directions adds one to tiledPieces.
    int imageSlices = 0, nineImages = 0, tiledPieces = 0;
    std::vector<std::string> faults;
};

// The dictionary's keys and values, in its own order.
std::vector<std::pair<const void*, const void*>> Entries(CFDictionaryRef dict) {
    auto count = static_cast<size_t>(CFDictionaryGetCount(dict));
    std::vector<const void*> keys(count), values(count);
    // Fills both arrays in step, so keys[i] belongs to values[i]. The pointers are borrowed from
    // the dictionary and not retained, so the pairs are good only while it lives.
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    std::vector<std::pair<const void*, const void*>> entries;
    for (size_t i = 0; i < count; ++i)
        entries.emplace_back(keys[i], values[i]);
    return entries;
}

// Null and values that are not strings both give an empty string. Walk relies on this: a
// dictionary without a "Kind", or with one of another type, is simply not taken for a slice.
std::string Text(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? PXStringUTF8(CFStringRef(value))
                                                              : std::string();
}

// Looks at the pieces held in the "ThemeImage" dictionary under the slice's "Image" entry.
// Problems are collected in facts.faults with the path of the slice rather than failing here, so
// one walk can report all of them.
void CheckThemeImage(CFDictionaryRef slice, const std::string& where, TreeFacts& facts) {
    // Counted before the image is looked up, so a slice with a missing image raises both this
    // count and the faults.
    ++facts.imageSlices;
    CFDictionaryRef pieces = GetDictionaryDictionary(GetDictionaryDictionary(slice, CFSTR("Image")),
                                                     CFSTR("ThemeImage"));
    if (!pieces) {
        facts.faults.push_back(where + ": no image loaded");
        return;
    }
    // A single piece is an image drawn whole; more than one means the image was cut up.
    bool nine = CFDictionaryGetCount(pieces) > 1;
    facts.nineImages += nine;
    for (const auto& [name, value] : Entries(pieces)) {
        auto piece = CFDictionaryRef(value);
        if (!GetThemePieceImage(piece))
            facts.faults.push_back(where + ": piece " + Text(name) + " has no image");
        // The two flags are joined into one bool before adding, so a piece tiled both ways counts
        // once, not twice.
        facts.tiledPieces += GetDictionaryBoolean(piece, CFSTR("TileHorizontally")) ||
                             GetDictionaryBoolean(piece, CFSTR("TileVertically"));
    }
}

// Visits the tree depth first and adds to facts without clearing it, so several themes can be
// gathered into one. The path grows by array index or dictionary key, as in "<id>/Window/North/0",
// and is what a fault is reported under. Values that are neither arrays nor dictionaries end the
// descent; value itself must not be null, since CFGetTypeID needs a real object.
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
    // A non-empty "Kind" is what marks a dictionary as a slice. Dictionaries without one are still
    // descended into below, as they may hold slices further down.
    std::string kind = Text(CFDictionaryGetValue(dict, CFSTR("Kind")));
    if (!kind.empty()) {
        // A slice without a "Name" puts an empty string in the set for its kind. For a fill or an
        // adornment that is enough to break the exact comparison with kFills or kAdornments.
        std::string name = Text(CFDictionaryGetValue(dict, CFSTR("Name")));
        facts.names[kind].insert(name);
        // A mask slice names its shape in "Name", while a slice of another kind may carry a shape
        // of its own under "Mask". Either way the slice is stored unretained, so the theme must
        // outlive facts.clips.
        if (kind == "Mask")
            facts.clips.emplace_back(name, dict);
        else if (CFDictionaryGetValue(dict, CFSTR("Mask")))
            facts.clips.emplace_back(Text(CFDictionaryGetValue(dict, CFSTR("Mask"))), dict);
        if (kind == "Image")
            CheckThemeImage(dict, where, facts);
    }
    for (const auto& [name, child] : Entries(dict)) {
        std::string key = Text(name);
        facts.keys.insert(key);
        // The "Image" key itself has been recorded, but what lies under it is left to
        // CheckThemeImage. Going down there would mix the names of image pieces into facts.keys.
        if (!(kind == "Image" && key == "Image"))
            Walk(child, where + "/" + key, facts);
    }
}

// The order matters: the cases in ThemeWideValuesReadBackAsMade pick their themes by index, so 3
// must stay the tabs theme and 4 the marble one. The length is also the number of bundles expected
// in the Themes folder, so a new theme needs an entry here.
const char* const kShippedIds[] = {
    "example.orrinworks.pelorix.theme.classic", "example.orrinworks.pelorix.theme.night",
    "example.orrinworks.pelorix.theme.glass", "example.orrinworks.pelorix.theme.tabs",
    "example.orrinworks.pelorix.theme.marble"};

// Whether the clip of the slice's shape is a shape of its own: a name
// outside the vocabulary clips to the plain rectangle, so a misspelt shape
// would otherwise go unnoticed when drawn. ("Rect" is that rectangle.)
bool ClipsToAShape(const std::string& name, CFDictionaryRef slice) {
    // Has to be settled by name: drawn, "Rect" gives the same plain rectangle as an unknown name
    // and could not be told apart from one.
    if (name == "Rect")
        return true;
    CFRef<CFStringRef> shape(
        CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
    CGRef<CGColorSpaceRef> space(CGColorSpaceCreateDeviceRGB());
    CGRef<CGContextRef> c(
        CGBitmapContextCreate(nullptr, 40, 40, 8, 0, space, kCGImageAlphaPremultipliedFirst));
    ClipToThemeShape(c, shape, CGRectMake(4, 4, 32, 32), CGRectMake(0, 0, 40, 40), slice, {});
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
    auto* pixels = static_cast<const UInt32*>(CGBitmapContextGetData(c));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inRect = x >= 4 && x < 36 && y >= 4 && y < 36;
            if ((pixels[y * 40 + x] >> 24) != (inRect ? 0xFFu : 0u))
                return true;
        }
    return false;
}

// This set and kAdornments are compared for equality with the names found in the themes. A name
// listed here that no theme uses fails just as a name used by a theme but not listed here does.
const std::set<std::string> kFills = {"Plain",         "Clear",   "Metal",  "Unified",
                                      "ColouredMetal", "Stripes", "Ribbed", "Gradient"};
const std::set<std::string> kAdornments = {"RaisedBorder", "FrameRect", "FrameRectOptionalSides",
                                           "FrameOval", "FrameRoundRect"};

class ShippedThemesTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        UseShippedThemes();
    }

    // The returned CFRef takes over the reference that the copy call hands out, so the theme lives
    // as long as the caller keeps it. It is empty when the theme cannot be loaded, which is why
    // each caller asserts it before reading.
    CFRef<CFDictionaryRef> Theme(const char* id) {
        CFRef<CFStringRef> identifier(Str(id));
        return CFRef<CFDictionaryRef>(CopyThemeDictionary(identifier));
    }
};

} // namespace

TEST_F(ShippedThemesTest, AllLoadWholeWithTheirImagesAndPreview) {
    CFRef<CFArrayRef> bundles(CopyThemeBundles());
    // Fails on a surplus bundle as well as on a missing one, before any theme is looked at.
    ASSERT_EQ(CFArrayGetCount(bundles), CFIndex(std::size(kShippedIds)));
    for (const char* id : kShippedIds) {
        CFRef<CFStringRef> identifier(Str(id));
        CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
        ASSERT_TRUE(bundle) << id;
        EXPECT_TRUE(IsUsableThemeBundle(bundle, true)) << id;
        CFRef<CFDictionaryRef> theme(Theme(id));
        ASSERT_TRUE(theme) << id;
        // Asked after the load above, so that damage noticed while loading is included.
        EXPECT_FALSE(ThemeWasReportedDamaged(identifier)) << id;

        // Fresh for each theme, so the image count below speaks for this theme alone and cannot be
        // met by an earlier one.
        TreeFacts facts;
        Walk(GetThemeRoot(theme), id, facts);
        // Each fault becomes a failure that does not stop the test, so all broken images of a
        // theme show up in one run.
        for (const std::string& fault : facts.faults)
            ADD_FAILURE() << fault;
        // Guards the fault check itself: a walk that met no image slice would have no faults to
        // report and would pass without checking anything.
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

        // The preview's file name comes from the bundle's Info dictionary and is taken relative to
        // its Resources folder.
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
    // Checked once after the loop, so an alert raised for any of the themes fails the test.
    EXPECT_TRUE(alerts.empty());
}

// Runs every flag reader on every theme and compares the set of names that answered yes with the
// expected set. A flag that is on without being listed therefore fails too.
TEST_F(ShippedThemesTest, ThemeWideValuesReadBackAsMade) {
    using Reader = Boolean (*)(CFDictionaryRef);
    // The keys are only labels that tie a reader to the names in flagsOn, so both must be spelt
    // alike.
    const std::map<std::string, Reader> flags = {
        {"SupportsColours", ThemeSupportsColours},
        {"NoWindowShadow", ThemeHasNoWindowShadow},
        {"SupportsInactiveState", ThemeSupportsInactiveState},
        {"ForceNameBackgrounds", ThemeForcesNameBackgrounds},
        {"MinimisedHack", ThemeUsesMinimisedHack},
        {"TransitionWholeContent", ThemeTransitionsWholeContent},
        {"HideDrawerContentBorderWithTabsShowing", ThemeHidesDrawerBorderWithTabs},
        {"WindowRedrawOnDockDraw", ThemeRedrawsWindowOnDockDraw},
        {"IconColour", [](CFDictionaryRef theme) -> Boolean {
             // GetThemeIconColour reports through three out parameters, so this wrapper fits it to
             // Reader and keeps only whether there is a colour. No case below lists "IconColour",
             // so the test expects every shipped theme to go without one.
             float r, g, b;
             return GetThemeIconColour(theme, &r, &g, &b);
         }}};
    struct Case {
        const char* id;
        std::set<std::string> flagsOn;
        // The two spacings are in the order GetThemeSlotSpacing fills them in at "North": height
        // between rows first, then width between columns. For glass, 2 and 8 make a 48-pixel
        // slot's cell 56 wide and 50 high.
        SInt16 tabOverlap, drawerSize, spacingFirst, spacingSecond, largestTabBorder;
        ThemeEdges windowBorder; // "Window" at "Horizontal"
    } cases[] = {
        {kShippedIds[0],
         {"SupportsColours", "SupportsInactiveState"},
         0,
         8,
         4,
         4,
         4,
         {22, 6, 6, 6}},
        {kShippedIds[1], {"ForceNameBackgrounds"}, 0, 7, 6, 6, 4, {20, 5, 5, 5}},
        // Glass keeps its slot spacing as written (DoNotRotate); its drawer
        // size is given as a width.
        {kShippedIds[2],
         {"SupportsColours", "NoWindowShadow", "SupportsInactiveState", "ForceNameBackgrounds"},
         0,
         9,
         2,
         8,
         4,
         {20, 8, 8, 8}},
        {kShippedIds[4], {}, 0, 8, 4, 4, 4, {22, 6, 6, 6}},
        {kShippedIds[3],
         {"SupportsColours", "MinimisedHack", "TransitionWholeContent",
          "HideDrawerContentBorderWithTabsShowing", "WindowRedrawOnDockDraw"},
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
        std::set<std::string> on;
        for (const auto& [name, read] : flags)
            if (read(theme))
                on.insert(name);
        EXPECT_EQ(on, c.flagsOn) << c.id;
        EXPECT_EQ(GetThemeTabOverlap(theme), c.tabOverlap) << c.id;
        EXPECT_EQ(GetThemeDrawerSize(theme), c.drawerSize) << c.id;
        // No case expects a spacing of 0, so a value the call left unset would show up as a
        // mismatch.
        SInt16 first = 0, second = 0;
        GetThemeSlotSpacing(theme, CFSTR("North"), &first, &second);
        EXPECT_EQ(first, c.spacingFirst) << c.id;
        EXPECT_EQ(second, c.spacingSecond) << c.id;
        EXPECT_EQ(GetLargestThemeTabBorder(theme, CFSTR("North"), true), c.largestTabBorder)
            << c.id;
        ThemeEdges border = GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Horizontal"));
        // Compared as one tuple, so a wrong edge is reported together with the other three.
        EXPECT_EQ(std::make_tuple(border.top, border.left, border.bottom, border.right),
                  std::make_tuple(c.windowBorder.top, c.windowBorder.left, c.windowBorder.bottom,
                                  c.windowBorder.right))
            << c.id;
    }
}

// Gathers all themes into one TreeFacts and checks the union, so a feature needs to appear in only
// one of them. Dropping a slice from one theme can fail this test if no other theme has that kind,
// fill, adornment or key.
TEST_F(ShippedThemesTest, TogetherTheyUseEveryKindOfSliceAndOnlyKnownNames) {
    TreeFacts all;
    // Keeps every theme alive to the end of the test. all.clips holds unretained slices from these
    // trees and is read only after the loading loop, so a theme released at the end of its turn
    // would leave dangling pointers.
    std::vector<CFRef<CFDictionaryRef>> themes;
    for (const char* id : kShippedIds) {
        themes.push_back(Theme(id));
        ASSERT_TRUE(themes.back()) << id;
        Walk(GetThemeRoot(themes.back()), id, all);
    }
    std::set<std::string> kinds;
    for (const auto& [kind, names] : all.names)
        kinds.insert(kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"Mask", "Image", "Fill", "Adornment"}));
    EXPECT_EQ(all.names["Fill"], kFills);
    EXPECT_EQ(all.names["Adornment"], kAdornments);
    std::set<std::string> shapes;
    // Tried for every clip rather than once per shape name, because the shape also reads its
    // values from the slice, so one name can clip differently in two places.
    for (const auto& [shape, slice] : all.clips) {
        EXPECT_TRUE(ClipsToAShape(shape, slice)) << "unknown shape " << shape;
        shapes.insert(shape);
    }
    // Counts distinct names, since the set drops repeats; a shape used by several themes adds one.
    EXPECT_GE(shapes.size(), 25u);
    EXPECT_GT(all.nineImages, 0);
    EXPECT_GT(all.tiledPieces, 0);
    // A key counts wherever it stands in a tree, whatever its value, except inside an image.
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

// Ties each widget's "Vertical" rectangle to its "Horizontal" one with the axes swapped, so moving
// a widget in a theme means changing both.
TEST_F(ShippedThemesTest, TitleBarWidgetsSitInTheBarInBothOrientations) {
    for (const char* id : kShippedIds) {
        CFRef<CFDictionaryRef> theme(Theme(id));
        ASSERT_TRUE(theme) << id;
        // The bar is the frame's inset on the title side.
        SInt16 bar = GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Horizontal")).top;
        // The title side is the top of the frame at "Horizontal" and the left at "Vertical"; the
        // bar must be equally thick in both.
        EXPECT_EQ(GetThemePartBorder(theme, CFSTR("Window"), CFSTR("Vertical")).left, bar) << id;
        // Starting from 0 with a strict comparison, the first widget must keep at least one pixel
        // from the frame's left edge, and each later one at least one pixel from the widget before
        // it.
        SInt16 previousRight = 0;
        for (CFStringRef widget : {CFSTR("Close"), CFSTR("Collapse"), CFSTR("Zoom")}) {
            // Widget borders are rectangles measured from the frame's top left.
            ThemeEdges across = GetThemePartBorder(theme, widget, CFSTR("Horizontal"));
            ThemeEdges down = GetThemePartBorder(theme, widget, CFSTR("Vertical"));
            // The rectangle must have height and stay within the bar. With a bar of 20, top 4 and
            // bottom 16 pass, while bottom 21 would reach into the content.
            EXPECT_TRUE(across.top >= 0 && across.top < across.bottom && across.bottom <= bar)
                << id << " " << PXStringUTF8(widget);
            EXPECT_GT(across.left, previousRight) << id << " " << PXStringUTF8(widget);
            previousRight = across.right;
            // These four checks mirror the rectangle across the diagonal: top 4, left 8, bottom
            // 16, right 20 at "Horizontal" must become top 8, left 4, bottom 20, right 16 at
            // "Vertical".
            EXPECT_EQ(down.top, across.left) << id;
            EXPECT_EQ(down.left, across.top) << id;
            EXPECT_EQ(down.bottom, across.right) << id;
            EXPECT_EQ(down.right, across.bottom) << id;
        }
        // The title starts after the widgets and has height.
        ThemeEdges title = GetThemePartBorder(theme, CFSTR("TitlebarText"), CFSTR("Horizontal"));
        // After the loop previousRight holds the right edge of "Zoom", the last widget, so the
        // title may not even touch it.
        EXPECT_GT(title.left, previousRight) << id;
        EXPECT_LT(title.top, title.bottom) << id;
        EXPECT_LE(title.bottom, bar) << id;
    }
}
