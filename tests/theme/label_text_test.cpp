// Label text and theme text: the dark-colour tests that choose emboss and
// tag text colours, size snapping, measuring with its "!?" and 1 x 1 rules,
// truncation, and labels drawn embossed or truncated against golden
// pictures.
#include "foundation/PXColourLuminance.h"
#include "foundation/PXLabelText.h"
#include "golden.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXTextDrawing.h"
#include "windows/PXStatusMessageWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

TEST(ColourTests, LuminanceThresholds) {
    struct Case {
        RGBColor colour;
        bool veryDark, darkForText;
    } cases[] = {
        {{0, 0, 0}, true, true},
        {{65535, 65535, 65535}, false, false},
        {{65535, 0, 0}, true, true},         // L = 13932
        {{32000, 32000, 32000}, true, true}, // L = 32000
        {{32001, 32001, 32001}, false, true},
        {{0, 65535, 0}, false, false}, // L = 46870
        {{46869, 46869, 46869}, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bool(IsVeryDarkColor(&c.colour)), c.veryDark)
            << c.colour.red << "," << c.colour.green;
        EXPECT_EQ(bool(IsDarkColorForText(&c.colour)), c.darkForText) << c.colour.red;
        float r = c.colour.red / 65535.0f, g = c.colour.green / 65535.0f,
              b = c.colour.blue / 65535.0f;
        EXPECT_EQ(bool(IsVeryDarkCGColor(r, g, b)), c.veryDark) << c.colour.red;
        EXPECT_EQ(bool(IsDarkCGColorForText(r, g, b)), c.darkForText) << c.colour.red;
    }
    EXPECT_FALSE(IsVeryDarkColor(nullptr));
}

TEST(Snapping, SettingsComeOutAtOfferedValues) {
    struct Case {
        SInt16 (*snap)(SInt16);
        SInt16 in, out;
    } cases[] = {
        {SnapIconSize, 2, 0},        {SnapIconSize, 3, 3},        {SnapIconSize, 13, 13},
        {SnapIconSize, 14, 16},      {SnapIconSize, 18, 16},      {SnapIconSize, 19, 19},
        {SnapIconSize, 130, 128},    {SnapIconSize, 131, 131},    {SnapTextSize, 15, 16},
        {SnapTextSize, 29, 29},      {SnapTextSize, 300, 255},    {SnapTextSize, 224, 224},
        {ConstrainFontSize, 5, 6},   {ConstrainFontSize, 6, 6},   {ConstrainFontSize, 7, 9},
        {ConstrainFontSize, 14, 14}, {ConstrainFontSize, 15, 18}, {ConstrainFontSize, 19, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.snap(c.in), c.out) << c.in;
    EXPECT_EQ(SnapTabAlignment(-0.1), 0.0);
    EXPECT_EQ(SnapTabAlignment(0.45), 0.45);
    EXPECT_EQ(SnapTabAlignment(0.46), 0.5);
    EXPECT_EQ(SnapTabAlignment(1.2), 1.0);
    EXPECT_EQ(SnapFontScaling(0.9), 0.9);
    EXPECT_EQ(SnapFontScaling(0.95), 1.0);
    EXPECT_EQ(SnapFontScaling(1.05), 1.05);
}

TEST(TextMeasuring, NullTextIsOneByOneAndBadTextMeasuresAsPlaceholder) {
    Point size = {0, 0};
    GetDockTextDimensions(nullptr, nullptr, &size, kPXTextTargetLabels);
    EXPECT_EQ(size.h, 1);
    EXPECT_EQ(size.v, 1);
    GetDockTextDimensions(nullptr, CFSTR("Documents"), &size, kPXTextTargetLabels);
    EXPECT_GT(size.h, 30);
    EXPECT_GT(size.v, 8);
    // An unpaired surrogate is no text the layout can take.
    UniChar broken[] = {'a', 0xD800, 'b'};
    CFRef<CFStringRef> bad(CFStringCreateWithCharacters(nullptr, broken, 3));
    Point placeholder = {0, 0}, measured = {0, 0};
    GetDockTextDimensions(nullptr, kPXUnDrawableTextPlaceholder, &placeholder, kPXTextTargetLabels);
    GetDockTextDimensions(nullptr, bad, &measured, kPXTextTargetLabels);
    EXPECT_EQ(measured.h, placeholder.h);
    EXPECT_EQ(measured.v, placeholder.v);
    // A replacement character of the text's own is text, the unpaired
    // surrogate (which UTF-8 can only show as one) is not, however often
    // either is asked for.
    UniChar replaced[] = {'a', 0xFFFD, 'b'};
    CFRef<CFStringRef> good(CFStringCreateWithCharacters(nullptr, replaced, 3));
    HIThemeTextInfo info;
    float width = 0;
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(HIThemeGetTextDimensions(good, 0, &info, &width, nullptr, nullptr), noErr);
        EXPECT_GT(width, 0);
        EXPECT_EQ(HIThemeGetTextDimensions(bad, 0, &info, &width, nullptr, nullptr), paramErr);
    }
}

// A name edited in place (a mutable string) is measured as it now reads,
// not as it read when it was last measured.
TEST(TextMeasuring, AnEditedNameIsMeasuredAsItNowReads) {
    CFRef<CFMutableStringRef> name(CFStringCreateMutable(nullptr, 0));
    CFStringAppend(name, CFSTR("Mail"));
    HIThemeTextInfo info;
    float shortWidth = 0, longWidth = 0, again = 0;
    ASSERT_EQ(HIThemeGetTextDimensions(name, 0, &info, &shortWidth, nullptr, nullptr), noErr);
    CFStringAppend(name, CFSTR(" and Calendar"));
    ASSERT_EQ(HIThemeGetTextDimensions(name, 0, &info, &longWidth, nullptr, nullptr), noErr);
    EXPECT_GT(longWidth, shortWidth + 20);
    CFStringReplaceAll(name, CFSTR("Mail"));
    ASSERT_EQ(HIThemeGetTextDimensions(name, 0, &info, &again, nullptr, nullptr), noErr);
    EXPECT_EQ(again, shortWidth);
}

// A measure beyond any coordinate (a name of many thousand characters) is
// the widest coordinate; nothing is converted out of range.
TEST(TextMeasuring, ExtentsBecomeCoordinatesWithinRange) {
    struct Case {
        float extent;
        SInt16 coordinate;
    } cases[] = {{12.7f, 12},
                 {0, 0},
                 {-3, 0},
                 {32767.5f, 32767},
                 {393216, 32767},
                 {1e30f, 32767},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TextExtentAsCoordinate(c.extent), c.coordinate) << c.extent;
    const Point bubble = StatusMessageSizeForText(393216, 393216);
    EXPECT_EQ(bubble.h, 32767);
    EXPECT_EQ(bubble.v, 32767);
}

TEST(TextMeasuring, TruncationKeepsTextInsideTheWidth) {
    HIThemeTextInfo info;
    float whole = 0, h = 0;
    CFStringRef text = CFSTR("A rather long name of a document");
    ASSERT_EQ(HIThemeGetTextDimensions(text, 0, &info, &whole, &h, nullptr), noErr);
    EXPECT_FALSE(info.truncationHappened);
    for (UInt32 where : {kHIThemeTextTruncationEnd, kHIThemeTextTruncationMiddle}) {
        info.truncationPosition = where;
        float w = 0;
        ASSERT_EQ(HIThemeGetTextDimensions(text, 60, &info, &w, &h, nullptr), noErr);
        EXPECT_TRUE(info.truncationHappened);
        EXPECT_LE(w, 60);
    }
    EXPECT_EQ(HIThemeGetTextDimensions(nullptr, 0, &info, &whole, &h, nullptr), paramErr);
}

// Text is laid out once and drawn again from the kept line, laid out for
// each scale it is drawn at: drawn at twice the scale first, then at the
// first, it covers what it measures; at twice the scale, about twice that
// (hinting makes it a little less); and each scale draws again as before.
TEST(TextDrawing, KeptLinesFollowTheContextsScale) {
    const CFStringRef text = CFSTR("Kept line, kept");
    auto inkedSpan = [&](double scale) {
        PXTestCanvas canvas(300, 40);
        CGContextScaleCTM(canvas.ctx, scale, scale);
        CGContextSetRGBFillColor(canvas.ctx, 0, 0, 0, 1);
        HIThemeTextInfo info;
        const HIRect box = {{0, 0}, {140, 18}};
        EXPECT_EQ(HIThemeDrawTextBox(text, &box, &info, canvas.ctx, kHIThemeOrientationNormal),
                  noErr);
        int first = canvas.width, last = -1;
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.Painted(x, 0, x + 1, canvas.height) > 0)
                first = std::min(first, x), last = x;
        return last - first + 1;
    };
    const int twice = inkedSpan(2), once = inkedSpan(1);
    HIThemeTextInfo info;
    float width = 0, height = 0;
    ASSERT_EQ(HIThemeGetTextDimensions(text, 0, &info, &width, &height, nullptr), noErr);
    EXPECT_NEAR(once, width, 3);
    EXPECT_GT(twice, once * 3 / 2);
    EXPECT_EQ(inkedSpan(2), twice);
    EXPECT_EQ(inkedSpan(1), once);
}

// Labels drawn into a small canvas on a mid-grey background.
struct LabelCanvas : PXTestCanvas {
    LabelCanvas() : PXTestCanvas(90, 24) {
        CGContextSetRGBFillColor(ctx, 0.5, 0.5, 0.5, 1);
        CGContextFillRect(ctx, CGRect{{0, 0}, {90, 24}});
    }
};

TEST(LabelDrawing, EmbossedAndTruncatedLabelsMatchTheirPictures) {
    gPrefs.DontEmbossText = false;
    CGRect rect = {{4, 4}, {82, 16}};
    {
        LabelCanvas black;
        DrawLabelText(nullptr, CFSTR("Mail"), rect, false, 0, black.ctx, kPXTextTargetLabels, false,
                      0, true, false, 0, 0, 0, 1);
        ExpectMatchesGolden(black, "label-black-embossed", 8);
    }
    {
        LabelCanvas white;
        DrawLabelText(nullptr, CFSTR("Mail"), rect, false, 0, white.ctx, kPXTextTargetLabels, false,
                      0, true, false, 1, 1, 1, 1);
        ExpectMatchesGolden(white, "label-white-embossed", 8);
    }
    {
        LabelCanvas end, middle;
        CFStringRef name = CFSTR("Quarterly report final version");
        DrawLabelText(nullptr, name, rect, true, 0, end.ctx, kPXTextTargetLabels, false, 0, false,
                      false, 1, 1, 1, 1);
        DrawLabelText(nullptr, name, rect, true, kTruncMiddle, middle.ctx, kPXTextTargetLabels,
                      false, 0, false, false, 1, 1, 1, 1);
        ExpectMatchesGolden(end, "label-truncated-end", 8);
        ExpectMatchesGolden(middle, "label-truncated-middle", 8);
    }
}

TEST(LabelDrawing, InvisibleLabelsAndTheNoEmbossPreferenceDrawNoCopy) {
    CGRect rect = {{4, 4}, {82, 16}};
    LabelCanvas plain, invisible, preference;
    UInt32 grey = plain.At(0, 0);
    DrawLabelText(nullptr, CFSTR("Mail"), rect, false, 0, invisible.ctx, kPXTextTargetLabels, false,
                  255, true, false, 0, 0, 0, 1);
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 24; ++y)
            ASSERT_EQ(invisible.At(x, y), grey);
    // With the preference on, an embossed label is the plain label.
    gPrefs.DontEmbossText = true;
    DrawLabelText(nullptr, CFSTR("Mail"), rect, false, 0, preference.ctx, kPXTextTargetLabels,
                  false, 0, true, false, 0, 0, 0, 1);
    gPrefs.DontEmbossText = false;
    DrawLabelText(nullptr, CFSTR("Mail"), rect, false, 0, plain.ctx, kPXTextTargetLabels, false, 0,
                  false, false, 0, 0, 0, 1);
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 24; ++y)
            ASSERT_EQ(preference.At(x, y), plain.At(x, y)) << x << "," << y;
}

// The lightest and the darkest pixel of the tag's text area.
int TextExtreme(const PXTestCanvas& c, bool darkest) {
    int best = darkest ? 255 : 0;
    for (int x = 60; x < 100; ++x)
        for (int y = 2; y < 12; ++y) {
            if (c.Alpha(x, y) != 255)
                continue; // the shadow and the rounded corners
            int v = c.Green(x, y);
            best = darkest ? std::min(best, v) : std::max(best, v);
        }
    return best;
}

TEST(TextTags, TextColourFollowsTheDarkColourTest) {
    gPrefs.UseSmarterLabelTextColours = true;
    RGBColor light = {60000, 60000, 50000}, dark = {5000, 5000, 20000};
    PXTestCanvas onLight(100, 30), onDark(100, 30);
    CGRect rect = {{0, 0}, {100, 30}};
    DrawTextTag(onLight.ctx, rect, 0, CFSTR("99"), false, true, light, false);
    DrawTextTag(onDark.ctx, rect, 0, CFSTR("99"), false, true, dark, false);
    EXPECT_LT(TextExtreme(onLight, true), 80);  // black text on the light tag
    EXPECT_GT(TextExtreme(onDark, false), 170); // white text on the dark tag
    // Without the smarter colours, light tags keep white text.
    gPrefs.UseSmarterLabelTextColours = false;
    PXTestCanvas plainLight(100, 30);
    DrawTextTag(plainLight.ctx, rect, 0, CFSTR("99"), false, true, light, false);
    EXPECT_GT(TextExtreme(plainLight, true), 150);
    gPrefs.UseSmarterLabelTextColours = true;
}

TEST(Fonts, PostScriptNamesAndTheirFallbacks) {
    EXPECT_TRUE(CGFontWithNameExists("DejaVuSans"));
    EXPECT_FALSE(CGFontWithNameExists("NoSuchFont-Bold"));
    EXPECT_FALSE(CGFontWithNameExists(nullptr));
}

} // namespace

namespace {

struct TitleCall {
    int calls = 0;
    Rect bounds = {0, 0, 0, 0};
    ThemeTabDirection direction = 0;
    SInt16 depth = 0;
    Boolean colour = false;
};

void RecordTitle(const Rect* bounds, ThemeTabStyle, ThemeTabDirection direction, SInt16 depth,
                 Boolean isColorDev, URefCon userData) {
    auto* call = static_cast<TitleCall*>(userData);
    ++call->calls;
    call->bounds = *bounds;
    call->direction = direction;
    call->depth = depth;
    call->colour = isColorDev;
}

} // namespace

// The title sits off the tab's centre towards its outer edge: by how much
// depends on the direction and, across, on whether the tab is a large one.
TEST(ThemeTabs, TitleRectangleMovesTowardsTheOuterEdge) {
    ASSERT_TRUE(PXTestDisplayIsThere()); // the desktop's theme draws the tab
    struct Case {
        ThemeTabDirection direction;
        Rect tab, title;
    } cases[] = {
        {kThemeTabNorth, {10, 10, 35, 90}, {8, 10, 33, 90}}, // 25 thick: 2 up
        {kThemeTabNorth, {10, 10, 36, 90}, {9, 10, 35, 90}}, // large tab: 1 up
        {kThemeTabSouth, {10, 10, 30, 90}, {8, 10, 28, 90}}, // also up
        {kThemeTabEast, {10, 10, 90, 30}, {10, 11, 90, 31}}, // 1 right
        {kThemeTabWest, {10, 10, 90, 40}, {10, 9, 90, 39}},  // 1 left
    };
    Rect whole = {0, 0, 100, 100};
    CGrafPtr port = PXCreatePixelPort(&whole, nullptr, 0);
    ASSERT_TRUE(port);
    GrafPtr oldPort = nullptr;
    GetPort(&oldPort);
    SetPort(port);
    for (const Case& c : cases) {
        TitleCall call;
        ASSERT_EQ(DrawThemeTabWithTitle(&c.tab, kThemeTabFront, c.direction, RecordTitle, &call),
                  noErr);
        ASSERT_EQ(call.calls, 1);
        EXPECT_TRUE(EqualRect(&call.bounds, &c.title))
            << c.direction << ": " << call.bounds.top << "," << call.bounds.left << ","
            << call.bounds.bottom << "," << call.bounds.right;
        EXPECT_EQ(call.direction, c.direction);
        EXPECT_EQ(call.depth, 32);
        EXPECT_TRUE(call.colour);
    }
    // Without a title procedure only the tab is drawn; an empty tab is
    // refused before any title is asked for.
    EXPECT_EQ(
        DrawThemeTabWithTitle(&cases[0].tab, kThemeTabFront, kThemeTabNorth, nullptr, nullptr),
        noErr);
    TitleCall none;
    Rect empty = {10, 10, 10, 10};
    EXPECT_NE(DrawThemeTabWithTitle(&empty, kThemeTabFront, kThemeTabNorth, RecordTitle, &none),
              noErr);
    EXPECT_EQ(none.calls, 0);
    SetPort(oldPort);
    PXDisposePort(port);
}
