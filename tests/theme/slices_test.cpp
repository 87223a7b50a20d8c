// The slice interpreter on small synthetic themes: every slice kind against
// golden pictures, images and edge keys turned and flipped with the variant,
// the choice of layer, state and sub-state, colours, targets and masks as
// tables, and broken or degenerate slices, which draw nothing while the rest
// of the part (and the context) keeps working.
#include "golden.h"
#include "platform/cf/CFRef.h"
#include "theme/PXSliceLists.h"
#include "theme/PXSlices.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemeImageCache.h"
#include "theme/primitives/PXGradients.h"
#include "theme_fixture.h"
#include "theme_trees.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Pixels are compared as 0xAARRGGBB, so 0 is an untouched, fully transparent pixel and the alpha
// is the top eight bits.
constexpr UInt32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
// The dock's three colours are pure red, green and blue, so a pixel drawn from one of them tells
// which: highlight red, main green, shadow blue.
constexpr RGBColor kDockHighlight = {65535, 0, 0}, kDockMain = {0, 65535, 0},
                   kDockShadow = {0, 0, 65535};

// The colour keys and the extra keys are simply joined inside the one slice, so an empty first
// argument gives a slice without a colour of its own.
std::string Plain(const std::string& colourKeys, const std::string& extra = "") {
    return SliceText("Fill", "Plain", colourKeys + extra);
}
const std::string kRedFill = Plain(ColourText("MainColour", 1, 0, 0));
const std::string kGreenFill = Plain(ColourText("MainColour", 0, 1, 0));
const std::string kBlueFill = Plain(ColourText("MainColour", 0, 0, 1));

// The value is property-list text already, and nothing is escaped. That lets whole dictionaries be
// nested by passing their text, but a bare & or < in either argument would spoil the theme.
std::string Key(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key>" + value;
}
std::string Str(const std::string& s) {
    return "<string>" + s + "</string>";
}
// The result is a real even for a whole number, 3 becoming 3.000000. Where a test wants an integer
// it spells the element out.
std::string Num(double v) {
    return "<real>" + std::to_string(v) + "</real>";
}
const std::string kTrue = "<true/>", kFalse = "<false/>";

// What one call draws with: the canvas is the window; the part sits inside.
struct Request {
    // The tables below fill this by position, as in {"Slot", "North", false, true, false, true},
    // which is inactive, background, not selected, rollover. A field added or moved here silently
    // changes what those rows ask for, so new ones belong at the end.
    const char* part = "Slot";
    const char* position = "North";
    Boolean active = true, background = true, selected = false, rollover = false;
    UInt8 noTitleBar = 0;
};

class SlicesTest : public ::testing::Test {
protected:
    void SetUp() override { InitThemeImageCache(); }
    // Resolved parts hold their themes and are counted exactly by one of the tests, so all three
    // caches are emptied before the next test starts.
    void TearDown() override {
        FlushThemeImageCache();
        FlushGradientCache();
        FlushResolvedThemeParts();
    }

    // The window is the whole canvas, while the other areas are the part itself. A slice aimed at
    // the window therefore paints outside the part, which the target tests rely on.
    static DockDrawInfo Info(const PXTestCanvas& canvas, CGRect part, UInt8 noTitleBar = 0) {
        DockDrawInfo info{};
        info.windowRect = CGRectMake(0, 0, CGFloat(canvas.width), CGFloat(canvas.height));
        info.portRect = info.contentRect = info.slotsRect = info.tabStripRect = info.tabsRect =
            part;
        // Title-bar keys are decided from this field; 0 means that there is a title bar.
        info.noTitleBar = noTitleBar;
        return info;
    }

    static void Draw(PXTestCanvas& canvas, CFDictionaryRef theme, CGRect part,
                     const Request& r = {}) {
        // The dock's colours are passed on every call, so whether they show depends on the theme
        // and the slice, not on the request.
        DockDrawInfo info = Info(canvas, part, r.noTitleBar);
        CFRef<CFStringRef> name(NewString(r.part)), position(NewString(r.position));
        DrawThemePart(canvas.ctx, part, info, theme, name, position, r.active, r.background,
                      r.selected, r.rollover, kDockHighlight, kDockMain, kDockShadow);
    }
};

// The colour at the middle of one edge of r, one pixel inside.
UInt32 EdgePixel(const PXTestCanvas& c, CGRect r, char edge) {
    // Coordinates grow upwards, so the top edge is at maxY. For a part at (2, 2) of 16 by 10, x
    // runs from 2 to 17 and y from 2 to 11, and the middles are 9 and 6. Sampling the middle keeps
    // clear of the corners, where two edges meet.
    int minX = int(r.origin.x), minY = int(r.origin.y);
    int maxX = minX + int(r.size.width) - 1, maxY = minY + int(r.size.height) - 1;
    int midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    switch (edge) {
    case 't':
        return c.At(midX, maxY);
    case 'b':
        return c.At(midX, minY);
    case 'l':
        return c.At(minX, midY);
    default:
        return c.At(maxX, midY);
    }
}

// Which edge of r is mostly the colour's: 't', 'l', 'b', 'r', or '?'.
char EdgeOf(const PXTestCanvas& c, CGRect r, UInt32 colour) {
    // A second matching edge turns the answer into '*', which no table expects. A colour that
    // covers two sides, or the whole part, thus fails instead of passing for the first side tried.
    char found = '?';
    for (char edge : {'t', 'l', 'b', 'r'})
        if (PixelsClose(EdgePixel(c, r, edge), colour, 40))
            found = found == '?' ? edge : '*';
    return found;
}

} // namespace

TEST_F(SlicesTest, EverySliceKindMatchesItsPicture) {
    // Shared by the frame adornments so that their lines are two pixels wide.
    const std::string frame = "<key>Width</key><integer>2</integer>";
    struct Case {
        const char* golden;
        std::string slices;
        // These go at the root of the theme, beside the part and not in it, since SupportsColours
        // is a setting of the whole theme.
        std::string themeKeys = "";
    } cases[] = {
        {"slice-fill-Plain", Plain(ColourText("MainColour", 1, 0.5, 0), Key("Alpha", Str("0.5")))},
        {"slice-fill-Clear",
         kBlueFill + SliceText("Fill", "Clear",
                               Key("Bounds", "<dict>" + Key("Top", Num(3)) + Key("Left", Num(4)) +
                                                 Key("Bottom", Num(3)) + Key("Right", Num(4)) +
                                                 "</dict>"))},
        {"slice-fill-Metal", SliceText("Fill", "Metal", Key("FillBounds", kTrue))},
        {"slice-fill-Unified-inactive",
         SliceText("Fill", "Unified", Key("FillBounds", kTrue) + Key("Active", kFalse))},
        {"slice-fill-ColouredMetal",
         SliceText("Fill", "ColouredMetal",
                   Key("FillBounds", kTrue) + ColourText("MainColour", 0.2, 0.4, 0.8))},
        {"slice-fill-Ribbed", SliceText("Fill", "Ribbed", Key("Horizontal", kTrue)),
         Key("SupportsColours", kTrue)},
        {"slice-fill-Gradient",
         SliceText("Fill", "Gradient", Key("StartAlpha", Num(1)) + Key("EndAlpha", Num(0.25))),
         Key("SupportsColours", kTrue)},
        {"slice-fill-Gradient-tube-diagonal",
         SliceText("Fill", "Gradient", Key("Tube", kTrue) + Key("Diagonal", kTrue)),
         Key("SupportsColours", kTrue)},
        {"slice-adornment-RaisedBorder", SliceText("Adornment", "RaisedBorder"),
         Key("SupportsColours", kTrue)},
        {"slice-adornment-FrameRect", SliceText("Adornment", "FrameRect", frame)},
        {"slice-adornment-FrameRectOptionalSides",
         SliceText("Adornment", "FrameRectOptionalSides",
                   frame + Key("Top", kTrue) + Key("Left", kTrue))},
        {"slice-adornment-FrameOval", SliceText("Adornment", "FrameOval", frame)},
        {"slice-adornment-FrameRoundRect",
         SliceText("Adornment", "FrameRoundRect", frame + Key("Radius", Str("50%")))},
        {"slice-mask-Oval", SliceText("Mask", "Oval") + kRedFill},
        {"slice-fill-masked-RoundRect",
         Plain(ColourText("MainColour", 0, 0, 1),
               Key("Mask", Str("RoundRect")) + Key("Radius", Num(5)))},
        {"slice-image", SliceText("Image", "frame")},
    };
    // The corners are 4 by 4, the top and bottom pieces 2 wide, the side pieces 2 high and the
    // middle 2 by 2, which makes 10 by 10 in all. The part is 24 by 16, so everything but the
    // corners has to cover more than its own size, and the three colours show where each piece
    // ended up.
    auto corner = SolidPicture(4, 4, kRed), edge = SolidPicture(2, 4, kGreen),
         side = SolidPicture(4, 2, kGreen), middle = SolidPicture(2, 2, kBlue);
    auto frameImage = MakeThemeImage({{"TopLeft", corner},
                                      {"TopRight", corner},
                                      {"BottomLeft", corner},
                                      {"BottomRight", corner},
                                      {"Top", edge},
                                      {"Bottom", edge},
                                      {"Left", side},
                                      {"Right", side},
                                      {"Main", middle}});
    // The part leaves a border of two pixels on all sides of the 28 by 20 canvas, so paint that
    // strays out of the part shows in the picture too.
    for (const Case& k : cases) {
        auto theme =
            ThemeFromText(k.themeKeys + PartText().Text(k.slices), {{"frame", frameImage}});
        PXTestCanvas canvas(28, 20);
        Draw(canvas, theme, CGRectMake(2, 2, 24, 16));
        ExpectMatchesGolden(canvas, k.golden);
    }
}

TEST_F(SlicesTest, ImagesTurnAndFlipWithTheVariantTheyComeFrom) {
    // Red along the picture's top, green down its left side, blue elsewhere.
    auto picture = MakePicture(8, 8, [](int x, int y) {
        // Red is tested first, so the top left corner is red and green has the left side only
        // below it, in rows 0 to 5. The two colours mark two neighbouring edges, which is enough
        // to tell a turn from a flip.
        return y >= 6 ? kRed : x < 2 ? kGreen : kBlue;
    });
    auto image = MakeThemeImage({{"Main", picture}});
    std::string slice = SliceText("Image", "arrow");
    // To work out a row, move the two edges by hand. West from North: a counter-clockwise turn
    // takes red from top to left and green from left to bottom, then the flip takes green to the
    // top, giving 'l' and 't'. Without the flip green would stay at the bottom, so the pair of
    // edges catches a missing step that red alone would not.
    struct Case {
        const char* position;
        const char* variant; // the one variant the part has
        const char* part;
        char redEdge, greenEdge;
        std::string variantKeys = "";
    } cases[] = {
        {"North", "North", "Slot", 't', 'l'},
        {"South", "North", "Slot", 'b', 'l'},            // flip
        {"West", "North", "Slot", 'l', 't'},             // counter-clockwise, then flip
        {"East", "North", "Slot", 'r', 't'},             // clockwise
        {"East", "North", "Drawer", 'l', 't'},           // a drawer's east is its west
        {"Vertical", "Horizontal", "Slot", 'r', 'b'},    // clockwise, then flip
        {"Horizontal", "Vertical", "Slot", 'l', 't'},    // counter-clockwise, then flip
        {"WestDrawer", "NorthDrawer", "Slot", 'r', 't'}, // clockwise
        {"West", "North", "Slot", 't', 'l', Key("DoNotRotate", kTrue)},
    };
    // The part is written with one variant and asked for at another position, so the interpreter
    // has to find the variant to borrow and turn its image.
    for (const Case& k : cases) {
        PartText part;
        part.name = k.part;
        part.position = k.variant;
        std::string text = part.Text(slice);
        // The variant's own keys go in front of its layer.
        std::string open = "<key>" + std::string(k.variant) + "</key><dict>";
        // The keys are put just after the variant's opening tag. If the part's text were laid out
        // differently, find would return npos and replace would throw, so a change in the fixture
        // cannot pass unnoticed. With no keys the text stays as it was.
        text.replace(text.find(open), open.size(), open + k.variantKeys);
        auto theme = ThemeFromText(text, {{"arrow", image}});
        PXTestCanvas canvas(20, 14);
        // The part is deliberately not square: an image turned without swapping its width and
        // height would not fit it.
        CGRect r = CGRectMake(2, 2, 16, 10);
        Request request;
        request.part = k.part;
        request.position = k.position;
        Draw(canvas, theme, r, request);
        std::string what = std::string(k.part) + " at " + k.position;
        EXPECT_EQ(EdgeOf(canvas, r, kRed), k.redEdge) << what << "\n" << canvas.Picture();
        EXPECT_EQ(EdgeOf(canvas, r, kGreen), k.greenEdge) << what;
        // 160 is 16 by 10, the area of the part, counted over the whole canvas. A gap inside the
        // part or paint beyond it changes the number.
        EXPECT_EQ(canvas.Painted(0, 0, 20, 14), 160) << what;
        // Pictures are named by position alone, so the drawer's East and the unturned West are
        // left out; they would be compared with the pictures of the slot's turned East and West.
        if (k.variantKeys.empty() && std::string(k.part) == "Slot")
            ExpectMatchesGolden(canvas, std::string("slice-image-") + k.position);
    }
}

TEST_F(SlicesTest, EdgeKeysAndGradientsTurnWithTheVariantUnlessTold) {
    // Only the top side is asked for, so the one red edge shows where that key went after the
    // turn.
    std::string sides = SliceText("Adornment", "FrameRectOptionalSides",
                                  Key("Top", kTrue) + ColourText("MainColour", 1, 0, 0));
    struct SideCase {
        const char* position;
        char edge;
        std::string sliceKeys = "";
    } sideCases[] = {{"North", 't'},
                     {"South", 'b'},
                     {"West", 'l'},
                     {"East", 'r'},
                     {"West", 't', Key("DoNotRotate", kTrue)}};
    for (const SideCase& k : sideCases) {
        std::string slice = sides;
        // Seven is the length of the closing dict tag, so the keys land inside the slice at its
        // end. This needs the slice's text to end exactly there, without a trailing space or
        // newline.
        slice.insert(slice.size() - 7, k.sliceKeys);
        auto theme = ThemeFromText(PartText().Text(slice));
        PXTestCanvas canvas(12, 12);
        Request r;
        r.position = k.position;
        Draw(canvas, theme, CGRectMake(1, 1, 10, 10), r);
        // The sides that were not asked for must stay clear as well, since EdgeOf gives '*' when
        // two edges are red.
        EXPECT_EQ(EdgeOf(canvas, CGRectMake(1, 1, 10, 10), kRed), k.edge) << k.position;
    }

    // A gradient from opaque (its start, at the first colour's end) to
    // faint: a turn makes it run across, a clockwise turn or a flip alone
    // brings its end to where its start was.
    std::string gradient = SliceText(
        "Fill", "Gradient",
        Key("StartAlpha", Num(1)) + Key("EndAlpha", Num(0.1)) + ColourText("MainColour", 0, 0, 0) +
            ColourText("HighlightColour", 0, 0, 0) + ColourText("ShadowColour", 0, 0, 0));
    // All three colours are black, so the edges differ in alpha alone. The edge at the gradient's
    // start is close to opaque, the opposite one close to a tenth, and the two beside them lie in
    // between.
    struct GradientCase {
        const char* position;
        char opaqueEdge;
        std::string before = "";
    } gradientCases[] = {
        {"North", 't'},
        {"South", 'b'},
        {"East", 'r'},
        {"West", 'l'},
        // Set by an earlier slice, it holds for the later ones.
        {"East", 't', Plain("", Key("DoNotRotateGradient", kTrue) + Key("Alpha", Num(0)))},
    };
    for (const GradientCase& k : gradientCases) {
        // The earlier slice of the last row has alpha 0, so it adds no paint of its own and
        // affects the picture just through the key it sets.
        auto theme = ThemeFromText(PartText().Text(k.before + gradient));
        PXTestCanvas canvas(12, 12);
        CGRect r = CGRectMake(1, 1, 10, 10);
        Request request;
        request.position = k.position;
        Draw(canvas, theme, r, request);
        // The strongest alpha wins, and a tie keeps the edge tried first. If nothing was painted,
        // no alpha exceeds 0 and the '?' that is left matches no row.
        char opaque = '?';
        int most = 0;
        for (char edge : {'t', 'l', 'b', 'r'})
            if (int a = int(EdgePixel(canvas, r, edge) >> 24); a > most)
                most = a, opaque = edge;
        EXPECT_EQ(opaque, k.opaqueEdge) << k.position << " " << k.before;
    }
}

TEST_F(SlicesTest, TheLayerStateAndSubStateChooseTheSlices) {
    auto state = [](const char* key, const std::string& normal, const std::string& selected = "") {
        // Key ends with the value it was given, so the state's dictionary is still open here. That
        // lets Selected be added beside Normal before the last line closes it.
        std::string s =
            Key(key,
                "<dict>" + Key("Normal", "<dict>" + Key("Slices", "<array>" + normal + "</array>") +
                                             "</dict>"));
        // Selected is left out altogether when no slices are given for it, rather than written as
        // an empty list, because the fallback to Normal is tested with the sub-state missing.
        if (!selected.empty())
            s += Key("Selected",
                     "<dict>" + Key("Slices", "<array>" + selected + "</array>") + "</dict>");
        return s + "</dict>";
    };
    // The nesting is part, position, layer, state. Keys for the part go beside the position and
    // keys for the layer beside its states, so the same title-bar key can be set at either level
    // and the two compared.
    auto part = [](const std::string& name, const std::string& layerKeys, const std::string& states,
                   const std::string& partKeys = "", const char* layer = "Background") {
        return Key(name, "<dict>" + partKeys +
                             Key("North",
                                 "<dict>" + Key(layer, "<dict>" + layerKeys + states + "</dict>") +
                                     "</dict>") +
                             "</dict>");
    };
    // Red for active and blue for inactive lets the fallback rows show which state was taken.
    const std::string activeInactive = state("Active", kRedFill) + state("Inactive", kBlueFill);
    // Where a fallback is tested, the wrong choice has a colour of its own. An inactive rollover
    // on a part with just Active and Inactive must give red: blue would mean that Inactive was
    // preferred. Once RolloverInactive and Rollover exist too, green shows that the first was
    // taken. In the title-bar rows, a blue slice lies over the red one, so blue would show if the
    // key on it were ignored.
    struct Case {
        const char* what;
        std::string theme;
        Request request;
        UInt32 want; // at the middle; 0 for nothing
    } cases[] = {
        {"active", part("Slot", "", activeInactive), {}, kRed},
        {"inactive", part("Slot", "", activeInactive), {"Slot", "North", false}, kBlue},
        {"a foreground call finds only a background layer",
         part("Slot", "", activeInactive),
         {"Slot", "North", true, false},
         0},
        {"rollover while inactive falls back to active",
         part("Slot", "", activeInactive),
         {"Slot", "North", false, true, false, true},
         kRed},
        {"rollover inactive is taken first when inactive",
         part("Slot", "",
              activeInactive + state("RolloverInactive", kGreenFill) +
                  state("Rollover", kBlueFill)),
         {"Slot", "North", false, true, false, true},
         kGreen},
        {"selected without a selected sub-state draws normal",
         part("Slot", "", state("Active", kRedFill)),
         {"Slot", "North", true, true, true},
         kRed},
        {"selected",
         part("Slot", "", state("Active", kRedFill, kGreenFill)),
         {"Slot", "North", true, true, true},
         kGreen},
        {"the layer's title-bar key overrides the part's",
         part("Slot", Key("OnlyDrawWhenTitlebar", kTrue), state("Active", kRedFill),
              Key("OnlyDrawWhenTitlebar", kFalse)),
         {"Slot", "North", true, true, false, false, 1},
         0},
        {"the part's title-bar key hides the part",
         part("Slot", "", state("Active", kRedFill), Key("OnlyDrawWhenTitlebar", kTrue)),
         {"Slot", "North", true, true, false, false, 1},
         0},
        {"title-bar keys on a sub-state do nothing",
         part("Slot", "",
              Key("Active", "<dict>" +
                                Key("Normal", "<dict>" + Key("OnlyDrawWhenNoTitlebar", kTrue) +
                                                  Key("Slices", "<array>" + kRedFill + "</array>") +
                                                  "</dict>") +
                                "</dict>")),
         {},
         kRed},
        {"a slice's own title-bar key skips it",
         part("Slot", "",
              state("Active", kRedFill + Plain(ColourText("MainColour", 0, 0, 1),
                                               Key("OnlyDrawWhenNoTitlebar", kTrue)))),
         {},
         kRed},
        {"a minimised dock falls back to the slot",
         part("Slot", "", state("Active", kRedFill)),
         {"MinimisedDock"},
         kRed},
        {"a missing part draws nothing",
         part("Slot", "", state("Active", kRedFill)),
         {"Window"},
         0},
        {"a missing position draws nothing",
         part("Slot", "", state("Active", kRedFill)),
         {"Slot", "Vertical"},
         0},
    };
    for (const Case& k : cases) {
        auto theme = ThemeFromText(k.theme);
        PXTestCanvas canvas(8, 8);
        Draw(canvas, theme, CGRectMake(0, 0, 8, 8), k.request);
        // Comparing the hexadecimal text makes a failure readable, and a wanted 0 means that the
        // pixel was never painted.
        EXPECT_EQ(Hex(canvas.At(4, 4)), Hex(k.want)) << k.what;
    }
}

TEST_F(SlicesTest, SliceColoursComeFromTheSliceThenTheDockWhenTheThemeAllowsThenFixedGreys) {
    // A raised border shows all three: highlight along the top, shadow down
    // the right, main in the top-right corner.
    struct Case {
        // In the last row the slice swaps red and blue against the dock's colours and gives no
        // main colour. Main must still be the dock's green, so each of the three colours is looked
        // up separately and one missing from the slice does not discard the others.
        const char* what;
        std::string themeKeys, sliceKeys;
        UInt32 highlight, shadow, main;
    } cases[] = {
        {"fixed", "", "", 0xFFF7F7F7, 0xFF000000, 0xFF7F7F7F},
        {"the dock's", Key("SupportsColours", kTrue), "", kRed, kBlue, kGreen},
        {"the slice's over the dock's", Key("SupportsColours", kTrue),
         ColourText("HighlightColour", 0, 0, 1) + ColourText("ShadowColour", 1, 0, 0), kBlue, kRed,
         kGreen},
    };
    for (const Case& k : cases) {
        auto theme = ThemeFromText(
            k.themeKeys + PartText().Text(SliceText("Adornment", "RaisedBorder", k.sliceKeys)));
        PXTestCanvas canvas(6, 6);
        Draw(canvas, theme, CGRectMake(0, 0, 6, 6));
        // In a 6 by 6 part the last row and column are 5: (2, 5) is on the top line, (5, 2) on the
        // right one and (5, 5) is the corner where they meet.
        EXPECT_EQ(Hex(canvas.At(2, 5)), Hex(k.highlight)) << k.what;
        EXPECT_EQ(Hex(canvas.At(5, 2)), Hex(k.shadow)) << k.what;
        EXPECT_EQ(Hex(canvas.At(5, 5)), Hex(k.main)) << k.what;
    }
}

// A part's slices are resolved once per theme and kept. Kept slices hold
// their theme, so that no new theme can be made at its address and be taken
// for it; a theme only they still hold is let go when another is resolved,
// and the new one draws with its own slices.
TEST_F(SlicesTest, KeptSlicesHoldTheirThemeUntilOnlyTheyDoAndNewThemesDrawTheirOwn) {
    // The two arrays run in step, and neighbouring themes differ in colour, so a theme drawn with
    // the slices of the one before it shows at once.
    const std::string fills[] = {kRedFill, kBlueFill, kGreenFill};
    const UInt32 colours[] = {kRed, kBlue, kGreen};
    auto drawn = [&](CFDictionaryRef theme) {
        PXTestCanvas canvas(4, 4);
        Draw(canvas, theme, CGRectMake(0, 0, 4, 4));
        return canvas.At(1, 1);
    };
    auto first = ThemeFromText(PartText().Text(fills[0]));
    ASSERT_EQ(Hex(drawn(first)), Hex(kRed));
    // One reference is the test's own and the other belongs to the kept slices, even though the
    // part has been drawn only once.
    EXPECT_EQ(CFGetRetainCount(first), 2);
    // From here the kept slices alone hold the first theme, which makes it the one to be let go
    // when the next is resolved.
    first.reset();
    // The theme is released at the end of each round, so the next round finds one that nobody else
    // holds. The count therefore stays at 1 from the second theme on, and does not climb to the
    // limit first.
    for (int i = 1; i < 2 * kResolvedThemes; ++i) {
        auto theme = ThemeFromText(PartText().Text(fills[i % 3]));
        EXPECT_EQ(Hex(drawn(theme)), Hex(colours[i % 3])) << "theme " << i;
        EXPECT_EQ(GetResolvedThemePartCounts().themes, 1u) << "theme " << i;
    }
    // These themes stay referenced here, so none can be let go for want of an owner. Twice as many
    // are made as may be kept, which forces out some that are still in use; the count must stop at
    // the limit, and those forced out stay valid through this vector.
    std::vector<CFRef<CFMutableDictionaryRef>> held;
    for (int i = 0; i < 2 * kResolvedThemes; ++i) {
        held.push_back(ThemeFromText(PartText().Text(fills[i % 3])));
        EXPECT_EQ(Hex(drawn(held.back())), Hex(colours[i % 3])) << "held theme " << i;
    }
    EXPECT_EQ(GetResolvedThemePartCounts().themes, UInt32(kResolvedThemes));
}

TEST_F(SlicesTest, MasksTargetsAndTheGraphicsStateAfterwards) {
    // The part covers rows 1 to 10, so its lower half is rows 1 to 5. The corner at (1, 1) turns
    // blue while the centre at (6, 6) keeps the red below it.
    const std::string lowerHalfBlue = Plain(
        ColourText("MainColour", 0, 0, 1),
        Key("Bounds", "<dict>" + Key("Height", Str("50%")) + Key("Bottom", Num(0)) + "</dict>"));
    // The canvas is the window, so this one also reaches (0, 0), which lies outside the part.
    const std::string redWindow =
        Plain(ColourText("MainColour", 1, 0, 0), Key("FillWindow", kTrue));
    struct Case {
        const char* what;
        std::string slices;
        CGRect slots;
        // The point (1, 1) is in the part but outside an oval drawn in it, so it tells a clipped
        // fill from a full one, and (0, 0) tells the window from the part. In the row with two
        // targets FillSlots is written first and the window is still expected to win, so the order
        // in the text does not decide.
        UInt32 outside, corner, centre; // at (0, 0), (1, 1) and (6, 6)
    } cases[] = {
        {"a mask clips the later slices", SliceText("Mask", "Oval") + kRedFill,
         CGRectMake(1, 1, 10, 10), 0, 0, kRed},
        {"a mask clips nothing drawn before it", kRedFill + SliceText("Mask", "Oval"),
         CGRectMake(1, 1, 10, 10), 0, kRed, kRed},
        {"a slice's own mask ends with it",
         Plain(ColourText("MainColour", 1, 0, 0), Key("Mask", Str("Oval"))) + lowerHalfBlue,
         CGRectMake(1, 1, 10, 10), 0, kBlue, kRed},
        {"the window target", redWindow, CGRectMake(1, 1, 10, 10), kRed, kRed, kRed},
        {"the first target key wins",
         Plain(ColourText("MainColour", 1, 0, 0),
               Key("FillSlots", kTrue) + Key("FillWindow", kTrue)),
         CGRectMake(1, 1, 10, 10), kRed, kRed, kRed},
        {"an empty slot area skips its slices",
         kBlueFill + Plain(ColourText("MainColour", 1, 0, 0), Key("FillSlots", kTrue)),
         CGRectMake(3, 3, 0, 4), 0, kBlue, kBlue},
    };
    for (const Case& k : cases) {
        auto theme = ThemeFromText(PartText().Text(k.slices));
        PXTestCanvas canvas(12, 12);
        // The call is made directly and not through Draw, because here the slot area must be able
        // to differ from the part. One row gives it no width.
        DockDrawInfo info = Info(canvas, CGRectMake(1, 1, 10, 10));
        info.slotsRect = k.slots;
        // Set before the call so that the fill after it can show whether the colour survived.
        CGContextSetRGBFillColor(canvas.ctx, 0, 1, 0, 1);
        DrawThemePart(canvas.ctx, CGRectMake(1, 1, 10, 10), info, theme, CFSTR("Slot"),
                      CFSTR("North"), true, true, false, false, kDockHighlight, kDockMain,
                      kDockShadow);
        EXPECT_EQ(Hex(canvas.At(0, 0)), Hex(k.outside)) << k.what;
        EXPECT_EQ(Hex(canvas.At(1, 1)), Hex(k.corner)) << k.what;
        EXPECT_EQ(Hex(canvas.At(6, 6)), Hex(k.centre)) << k.what;
        // Clip, alpha and colour are as they were: green over everything.
        CGContextFillRect(canvas.ctx, CGRectMake(0, 0, 12, 12));
        EXPECT_EQ(canvas.Painted(0, 0, 12, 12), 144) << k.what;
        EXPECT_EQ(Hex(canvas.At(1, 1)), Hex(kGreen)) << k.what;
    }
}

TEST_F(SlicesTest, BrokenAndDegenerateSlicesDrawNothingAndTheRestStillDraws) {
    // Each slice is broken in one way and followed by a sound green fill. Text is not wrong in
    // itself: a width of "-2" is read as a number and refused for its sign, and an alpha of "0.5"
    // is drawn in the pictures above. A colour's components, though, must be real numbers, so the
    // text "1" for red counts as damage.
    struct Case {
        const char* what;
        std::string slice;
    } cases[] = {
        {"a number for a slice", "<integer>5</integer>"},
        {"a number for a kind", "<dict><key>Kind</key><integer>3</integer></dict>"},
        {"an unknown kind", SliceText("Sparkle", "Plain")},
        {"a fill without a name", SliceText("Fill", "")},
        {"an unknown fill", SliceText("Fill", "Glitter")},
        {"an unknown adornment", SliceText("Adornment", "Bow")},
        {"an image slice without an image", SliceText("Image", "missing.png")},
        {"bounds of the wrong type", Plain("", Key("Bounds", Str("everything")))},
        {"no height", Plain("", Key("Bounds", "<dict>" + Key("Height", Num(0)) + "</dict>"))},
        {"a negative width",
         Plain("", Key("Bounds", "<dict>" + Key("Width", Str("-4")) + "</dict>"))},
        {"a zero scale",
         Plain("", Key("Bounds", "<dict>" + Key("ScaleHeightFromTop", Str("0%")) + "</dict>"))},
        {"a zero line width", SliceText("Adornment", "FrameOval", Key("Width", Num(0)))},
        {"a negative line width", SliceText("Adornment", "FrameRect", Key("Width", Str("-2")))},
        {"a negative radius", SliceText("Adornment", "FrameRoundRect", Key("Radius", Num(-3)))},
        {"a negative percentage radius",
         Plain("", Key("Mask", Str("RoundRect")) + Key("Radius", Str("-50%")))},
        {"alpha that is not a number", Plain("", Key("Alpha", "<dict/>"))},
        {"a colour with a text component",
         Plain("<key>MainColour</key><dict><key>Red</key><string>1</string><key>Green</key>"
               "<real>0</real><key>Blue</key><real>0</real></dict>")},
    };
    for (const Case& k : cases) {
        auto theme = ThemeFromText(PartText().Text(k.slice + kGreenFill));
        // Exactly one, so the damage is counted once and the green fill after it is not taken for
        // broken as well.
        EXPECT_EQ(CountBrokenThemeSlices(theme), 1) << k.what;
        PXTestCanvas canvas(12, 12);
        Draw(canvas, theme, CGRectMake(1, 1, 10, 10));
        // 100 is the 10 by 10 part. A clip left by a refused mask would make it smaller, and a
        // faulty slice painting past the part would make it larger.
        EXPECT_EQ(canvas.Painted(0, 0, 12, 12), 100) << k.what;
        EXPECT_EQ(Hex(canvas.At(5, 5)), Hex(kGreen)) << k.what;
    }

    // A mask of no extent lets nothing through, but other parts still draw.
    PartText window;
    // A second part in the same theme, to see whether the empty mask reaches beyond the part that
    // holds it.
    window.name = "Window";
    auto theme = ThemeFromText(
        PartText().Text(
            SliceText("Mask", "Oval", Key("Bounds", "<dict>" + Key("Width", Num(0)) + "</dict>")) +
            kRedFill) +
        window.Text(kGreenFill));
    EXPECT_EQ(CountBrokenThemeSlices(theme), 1);
    PXTestCanvas canvas(12, 12);
    Draw(canvas, theme, CGRectMake(1, 1, 10, 10));
    // A broken mask differs from the broken slices above: it is counted, but it still clips, so
    // the red fill after it must not appear. Skipping it would show the unmasked fill instead.
    EXPECT_EQ(canvas.Painted(0, 0, 12, 12), 0);
    // The same canvas is used again, so this also shows that the empty clip ended with the first
    // call.
    Draw(canvas, theme, CGRectMake(1, 1, 10, 10), {"Window"});
    EXPECT_EQ(canvas.Painted(0, 0, 12, 12), 100);
}

TEST_F(SlicesTest, BrokenLevelsAreCountedAndDrawNothing) {
    struct Case {
        const char* what;
        std::string theme;
        // Damage is counted over the whole theme and not along the path being drawn: in the row
        // that expects 2, one fault is in South, though the drawing below asks for North.
        // Something that is no part, such as Tabs with its Overlap, adds nothing.
        int broken;
    } cases[] = {
        {"slices that are not a list",
         Key("Slot",
             "<dict>" +
                 Key("North", "<dict>" +
                                  Key("Background",
                                      "<dict>" +
                                          Key("Active",
                                              "<dict>" +
                                                  Key("Normal", "<dict>" + Key("Slices", Str("x")) +
                                                                    "</dict>") +
                                                  "</dict>") +
                                          "</dict>") +
                                  "</dict>") +
                 "</dict>"),
         1},
        {"a layer that is not a dictionary",
         Key("Slot", "<dict>" + Key("North", "<dict>" + Key("Background", "<array/>") + "</dict>") +
                         "</dict>"),
         1},
        {"a variant that is a number and a state that is a string",
         Key("Slot",
             "<dict>" + Key("South", "<integer>1</integer>") +
                 Key("North",
                     "<dict>" + Key("Background", "<dict>" + Key("Active", Str("x")) + "</dict>") +
                         "</dict>") +
                 "</dict>"),
         2},
        {"theme-wide keys are not parts",
         Key("SupportsColours", kTrue) + Key("Tabs", "<dict>" + Key("Overlap", Num(3)) + "</dict>"),
         0},
    };
    for (const Case& k : cases) {
        auto theme = ThemeFromText(k.theme);
        EXPECT_EQ(CountBrokenThemeSlices(theme), k.broken) << k.what;
        PXTestCanvas canvas(8, 8);
        Draw(canvas, theme, CGRectMake(0, 0, 8, 8));
        EXPECT_EQ(canvas.Painted(0, 0, 8, 8), 0) << k.what;
    }
}

// The stripes fill is the desktop's dialog background, drawn over the slice.
TEST_F(SlicesTest, AStripesFillPaintsTheDesktopBackgroundOverTheSlice) {
    auto theme = ThemeFromText(PartText().Text(SliceText("Fill", "Stripes")));
    EXPECT_EQ(CountBrokenThemeSlices(theme), 0);
    PXTestCanvas canvas(8, 8);
    Draw(canvas, theme, CGRectMake(0, 0, 8, 8));
    // Only the coverage is checked, 8 by 8 pixels, because the colours belong to the desktop and
    // not to the theme.
    EXPECT_EQ(canvas.Painted(0, 0, 8, 8), 64);
}

TEST_F(SlicesTest, ACycleInsideASliceIsNeverFollowed) {
    auto theme = ThemeFromText(
        PartText().Text(Plain(ColourText("MainColour", 0, 1, 0), Key("Bounds", "<dict/>"))));
    // The walk goes down to the Normal dictionary, the level that holds the slices. The references
    // are borrowed, so the theme has to outlive them.
    CFDictionaryRef level = GetThemeRoot(theme);
    for (CFStringRef key :
         {CFSTR("Slot"), CFSTR("North"), CFSTR("Background"), CFSTR("Active"), CFSTR("Normal")})
        level = GetDictionaryDictionary(level, key);
    CFDictionaryRef slices = level;
    CFArrayRef list = GetDictionaryArray(slices, CFSTR("Slices"));
    // The casts are allowed only because the fixture's nested dictionaries are mutable; setting a
    // value in an immutable one is an error in Core Foundation.
    auto slice = CFMutableDictionaryRef(const_cast<void*>(CFArrayGetValueAtIndex(list, 0)));
    auto bounds =
        CFMutableDictionaryRef(const_cast<void*>(CFDictionaryGetValue(slice, CFSTR("Bounds"))));
    // The bounds and the slice hold each other, and the slice holds its list.
    CFDictionarySetValue(bounds, CFSTR("Top"), slice);
    CFDictionarySetValue(slice, CFSTR("Image"), list);
    CFDictionarySetValue(slice, CFSTR("Mask"), bounds);
    // The odd values under Top, Image and Mask are not counted as damage. Above all, the count has
    // to come back: following the values without an end would hang or overflow the stack here or
    // in the drawing below.
    EXPECT_EQ(CountBrokenThemeSlices(theme), 0);
    PXTestCanvas canvas(8, 8);
    Draw(canvas, theme, CGRectMake(0, 0, 8, 8));
    EXPECT_EQ(Hex(canvas.At(4, 4)), Hex(kGreen));
    // Core Foundation counts references and does not collect cycles, so the theme's contents would
    // never be freed. Removing these two is enough: the slice still holds its bounds under Mask,
    // but the bounds no longer hold the slice.
    CFDictionaryRemoveValue(bounds, CFSTR("Top"));
    CFDictionaryRemoveValue(slice, CFSTR("Image"));
}

namespace {

// Counts every message that reaches the debug sink, whatever it says, so a new message while a
// theme loads or draws would change the expected number.
int gDamageReports = 0;

class LoadedThemeTest : public ThemeTest {
protected:
    // The sink goes in last, after the counter is cleared, so messages from the base fixture's own
    // setup are not counted.
    void SetUp() override {
        ThemeTest::SetUp();
        InitThemeImageCache();
        gDamageReports = 0;
        PXSetDebugStrSink([](const char*, void*) { ++gDamageReports; }, nullptr);
    }
    // Undone in the reverse order: the sink first, so that messages during the teardown go
    // uncounted, and the image cache while the base fixture is still in place.
    void TearDown() override {
        PXSetDebugStrSink(nullptr, nullptr);
        FlushThemeImageCache();
        ThemeTest::TearDown();
    }
    // The theme the dock now uses, as a dock's own theme is set.
    static void UseTheme(DockHandle dock, CFStringRef identifier, CFDictionaryRef theme) {
        // The dock gets a reference of its own to the theme, so the caller's can be released
        // independently.
        CFResetField((*dock)->themeID, identifier);
        (*dock)->theme = CFDictionaryRef(CFRetain(theme));
    }
    static void DrawSlot(CFDictionaryRef theme, int times) {
        PXTestCanvas canvas(20, 20);
        DockDrawInfo info{};
        info.windowRect = CGRectMake(0, 0, 20, 20);
        // Repeated drawing in one call lets the test tell the first lookup of an image from the
        // later ones.
        for (int i = 0; i < times; ++i)
            DrawThemePart(canvas.ctx, CGRectMake(2, 2, 16, 16), info, theme, CFSTR("Slot"),
                          CFSTR("North"), true, true, false, false, kDockHighlight, kDockMain,
                          kDockShadow);
        // The middle of the 16 by 16 part, where the small red fill comes last and lies over the
        // images.
        EXPECT_EQ(Hex(canvas.At(10, 10)), Hex(0xFFFF0000)) << canvas.Picture();
    }
};

} // namespace

TEST_F(LoadedThemeTest, DocksSharingAThemeDecodeNothingMoreAndDamageIsReportedOnce) {
    // A plain picture, a nine-piece bundle, and a slice the theme cannot draw.
    std::string slices =
        SliceText("Image", "plain.png") + SliceText("Image", "frame.px5image") +
        SliceText("Fill", "Glitter") +
        Plain(ColourText("MainColour", 1, 0, 0),
              Key("Bounds", "<dict>" + Key("Width", Num(4)) + Key("Height", Num(4)) + "</dict>"));
    std::string bundle =
        MakeTheme(Themes("user"), "Shared", "example.theme.drawn", PartText().Text(slices).c_str());
    // The same tiny picture is written twice, once on its own and once inside the bundle. Being
    // two files, they make two decodes.
    Write(Resources(bundle) + "/plain.png", kTinyPNG);
    std::string frame = Resources(bundle) + "/frame.px5image";
    Write(Resources(frame) + "/corner.png", kTinyPNG);
    Write(Resources(frame) + "/ThemeImage.plist",
          Plist("<key>ThemeImage</key><dict><key>TopLeft</key><dict><key>Name</key>"
                "<string>corner.png</string></dict></dict>"));
    CFStringRef identifier = CFSTR("example.theme.drawn");

    // The decode count runs on from earlier tests, so only the difference from here means
    // anything.
    UInt32 decodes = CountThemeImageDecodes();
    CFRef<CFDictionaryRef> first(CopyThemeDictionary(identifier));
    ASSERT_TRUE(first);
    // Both decodes have happened before anything is drawn: loading the theme reads the pictures,
    // and drawing must add none.
    EXPECT_EQ(CountThemeImageDecodes() - decodes, 2u);
    // The one report is for the unknown fill; the two images are sound.
    EXPECT_EQ(gDamageReports, 1);
    DockHandle one = MakeDock(2, 2, 1), two = MakeDock(3, 3, 1);
    UseTheme(one, identifier, first);
    DrawSlot(first, 3);
    ThemeImageCacheCounts afterFirst = GetThemeImageCacheCounts();
    // Two images drawn three times make six lookups, and just the first of each may miss. The
    // number is taken as it stands and not as a difference, so the counts have to start from zero
    // in this test.
    EXPECT_EQ(afterFirst.misses, 2u);

    // The second dock gets the same tree: nothing is decoded, every image
    // comes from the cache, and the damage is not reported again.
    CFRef<CFDictionaryRef> second(CopyThemeDictionary(identifier));
    // It must be the very same object and not an equal copy, which is what lets both docks share
    // the images kept for it.
    EXPECT_EQ(second.get(), first.get());
    UseTheme(two, identifier, second);
    DrawSlot(second, 3);
    EXPECT_EQ(CountThemeImageDecodes() - decodes, 2u);
    EXPECT_EQ(GetThemeImageCacheCounts().misses, afterFirst.misses);
    // Three draws of two images, all found in the cache.
    EXPECT_EQ(GetThemeImageCacheCounts().hits - afterFirst.hits, 6u);
    EXPECT_EQ(gDamageReports, 1);
    // The theme is still known to be damaged although the second load stayed silent.
    EXPECT_TRUE(ThemeWasReportedDamaged(identifier));
}
