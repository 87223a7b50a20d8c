// Loading a theme's tree with its images, and what a broken or hostile theme
// gets: names that try to leave the bundle, files that are not regular,
// oversized lists, deep or wide trees and reference cycles load what is good
// or nothing, never crash, and report the damage once.
#include "theme_fixture.h"

#include "platform/files/FileBytes.h"
#include "platform/graphics/ImageValue.h"

#include <sys/stat.h>

namespace {

// The name goes into the XML as it is, so it must not contain characters such as & or <.
std::string ImageSlice(const std::string& name) {
    return "<dict><key>Kind</key><string>Image</string><key>Name</key><string>" + name +
           "</string></dict>";
}

// "Theme" / part / "Slices" array of the given slices.
std::string PartWithSlices(const std::string& part, const std::string& slices) {
    return "<key>" + part + "</key><dict><key>Slices</key><array>" + slices + "</array></dict>";
}

// The result is borrowed from the theme's tree and stays valid only while the caller holds the
// theme.
CFDictionaryRef SliceAt(CFDictionaryRef theme, const char* part, CFIndex index) {
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, part, kCFStringEncodingUTF8));
    CFDictionaryRef p = GetDictionaryDictionary(GetThemeRoot(theme), name);
    return GetArrayDictionaryAtIndex(GetDictionaryArray(p, CFSTR("Slices")), index);
}

// The slice's list gives only a name. The loader stores what it loaded under this key, so null
// means that no image was loaded.
CFDictionaryRef ThemeImageOf(CFDictionaryRef slice) {
    return GetDictionaryDictionary(slice, CFSTR("Image"));
}

// Follows the path a loaded image takes: the slice's Image, its ThemeImage dictionary, then the
// Main piece. A plain PNG is stored in this form as well, as a single Main piece.
CGImageRef MainImageOf(CFDictionaryRef slice) {
    CFDictionaryRef pieces = GetDictionaryDictionary(ThemeImageOf(slice), CFSTR("ThemeImage"));
    return GetThemePieceImage(GetDictionaryDictionary(pieces, CFSTR("Main")));
}

// The count is global because the sink below is a lambda without captures, which cannot reach the
// fixture.
int gDebugLines = 0;

} // namespace

class ThemeDictionaryTest : public ThemeTest {
protected:
    // The count outlives each test, so it is set back to zero before the sink is installed.
    void SetUp() override {
        ThemeTest::SetUp();
        gDebugLines = 0;
        PXSetDebugStrSink([](const char*, void*) { ++gDebugLines; }, nullptr);
    }
    // The sink is removed before the base class cleans up, so nothing written during that clean-up
    // is counted.
    void TearDown() override {
        PXSetDebugStrSink(nullptr, nullptr);
        ThemeTest::TearDown();
    }
};

TEST_F(ThemeDictionaryTest, OneFileNamedTenTimesIsLoadedOncePerTheme) {
    std::string slices;
    for (int i = 0; i < 10; ++i)
        slices += ImageSlice("a.png");
    std::string body = PartWithSlices("Slot", slices);
    std::string one = MakeTheme(root + "/t", "One", "example.theme.one", body.c_str());
    std::string two = MakeTheme(root + "/t", "Two", "example.theme.two", body.c_str());
    Write(Resources(one) + "/a.png", kTinyPNG);
    Write(Resources(two) + "/a.png", kTinyPNG);
    auto first = Load(one), second = Load(two);
    ASSERT_TRUE(first && second);
    CGImageRef image = MainImageOf(SliceAt(first, "Slot", 0));
    ASSERT_TRUE(image);
    // Width and height differ in the test image, 2 by 3, so swapping them would be noticed.
    EXPECT_EQ(CGImageGetWidth(image), 2u);
    EXPECT_EQ(CGImageGetHeight(image), 3u);
    // Comparing pointers proves sharing: all ten slices must hold the very same image dictionary,
    // not equal ones.
    for (CFIndex i = 1; i < 10; ++i)
        EXPECT_EQ(ThemeImageOf(SliceAt(first, "Slot", i)), ThemeImageOf(SliceAt(first, "Slot", 0)));
    // The two files have identical bytes, but sharing stops at the theme: each theme loads its own
    // image.
    EXPECT_NE(MainImageOf(SliceAt(second, "Slot", 0)), image);
    EXPECT_EQ(gDebugLines, 0);
}

TEST_F(ThemeDictionaryTest, ImagesComeFromTheThemeThenTheProgramAndNeverReplaceAnImageKey) {
    // The image is put only into the program's resources, so the first slice can get it only
    // through the fallback.
    Write(root + "/Prog.app/Contents/Resources/Shared.png", kTinyPNG);
    std::string slices = ImageSlice("Shared.png") +
                         "<dict><key>Kind</key><string>Image</string><key>Name</key>"
                         "<string>Shared.png</string><key>Image</key><string>mine</string></dict>";
    std::string body = PartWithSlices("Window", slices);
    auto theme = Load(MakeTheme(root + "/t", "P", "example.theme.p", body.c_str()));
    ASSERT_TRUE(theme);
    EXPECT_TRUE(MainImageOf(SliceAt(theme, "Window", 0)));
    // The value is read without a type, because the helper above looks for a dictionary and would
    // not return this string.
    CFTypeRef kept = CFDictionaryGetValue(SliceAt(theme, "Window", 1), CFSTR("Image"));
    // The second slice names an image that can be loaded, yet the value its author put under Image
    // must survive.
    EXPECT_TRUE(kept && CFEqual(kept, CFSTR("mine")));
}

TEST_F(ThemeDictionaryTest, NamesThatLeaveTheBundleOrAreNotRegularFilesLoadNothing) {
    std::string bundle = MakeTheme(root + "/t", "Hostile", "example.theme.hostile", "");
    std::string res = Resources(bundle);
    Write(root + "/t/outside.png", kTinyPNG);
    Write(res + "/sub/inner.png", kTinyPNG);
    Write(res + "/good.png", kTinyPNG);
    // The two links differ only in where they lead. A link is accepted when its target stays
    // inside the theme's resources and refused when it leads out.
    std::filesystem::create_symlink(root + "/t/outside.png", res + "/linkout.png");
    std::filesystem::create_symlink(res + "/good.png", res + "/linkin.png");
    ASSERT_EQ(mkfifo((res + "/fifo.png").c_str(), 0644), 0);
    // Bytes 16 to 23 of a PNG hold its width and height, high byte first, so this header claims
    // 65536 by 1 pixels. The length is given because the text contains zero bytes.
    Write(res + "/huge.png", kTinyPNG.substr(0, 16) +
                                 std::string("\x00\x01\x00\x00\x00\x00\x00\x01", 8) +
                                 kTinyPNG.substr(24));
    struct Case {
        std::string name;
        bool loads;
    } cases[] = {{"good.png", true},
                 {"linkin.png", true},
                 {"../outside.png", false},
                 {"..", false},
                 {root + "/t/outside.png", false},
                 {"sub/inner.png", false},
                 {"linkout.png", false},
                 {"fifo.png", false},
                 {"huge.png", false},
                 {"missing.png", false}};
    std::string slices;
    for (const Case& c : cases)
        slices += ImageSlice(c.name);
    // The list is written last, over the one made with the bundle, and its slices follow the order
    // of the cases so that one index serves both.
    Write(res + "/Theme.plist",
          Plist("<key>Theme</key><dict>" + PartWithSlices("Slot", slices) + "</dict>"));
    for (int load = 0; load < 2; ++load) {
        auto theme = Load(bundle);
        // Bad names cost only their own images; the theme itself still loads.
        ASSERT_TRUE(theme);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(MainImageOf(SliceAt(theme, "Slot", CFIndex(i))) != nullptr, cases[i].loads)
                << cases[i].name;
    }
    // The theme is reported damaged once, however often it loads.
    EXPECT_EQ(gDebugLines, 1);
    // The report is remembered under the theme's identifier, which is why the second load adds no
    // debug line.
    EXPECT_TRUE(ThemeWasReportedDamaged(CFSTR("example.theme.hostile")));
}

TEST_F(ThemeDictionaryTest, ImageBundlesLoadTheirPiecesFromInsideOnly) {
    std::string bundle = MakeTheme(root + "/t", "Nine", "example.theme.nine",
                                   PartWithSlices("Slot", ImageSlice("Frame.PX5IMAGE")).c_str());
    std::string image = Resources(bundle) + "/Frame.PX5IMAGE";
    // One image lies inside the image bundle and the other only in the surrounding theme. Pieces
    // may come from the image bundle alone.
    Write(Resources(image) + "/corner.png", kTinyPNG);
    Write(Resources(bundle) + "/theme-level.png", kTinyPNG);
    Write(Resources(image) + "/ThemeImage.plist",
          Plist("<key>ThemeImage</key><dict>"
                "<key>TopLeft</key><dict><key>Name</key><string>corner.png</string>"
                "<key>Graphite</key><string>corner.png</string></dict>"
                "<key>Top</key><dict><key>Name</key><string>../../theme-level.png</string></dict>"
                "<key>Main</key><string>not a piece</string>"
                "<key>Right</key><dict><key>Name</key><integer>3</integer></dict>"
                "</dict>"));
    auto theme = Load(bundle);
    ASSERT_TRUE(theme);
    CFDictionaryRef pieces =
        GetDictionaryDictionary(ThemeImageOf(SliceAt(theme, "Slot", 0)), CFSTR("ThemeImage"));
    // Some pieces are damaged on purpose, one being a string and another having a number as its
    // name. The other pieces must still be there.
    ASSERT_TRUE(pieces);
    CFDictionaryRef corner = GetDictionaryDictionary(pieces, CFSTR("TopLeft"));
    EXPECT_TRUE(GetThemePieceImage(corner));
    // The same file is also named under Graphite, but no image is loaded for that entry.
    EXPECT_FALSE(CFDictionaryGetValue(corner, CFSTR("GraphiteImage")));
    EXPECT_FALSE(GetThemePieceImage(GetDictionaryDictionary(pieces, CFSTR("Top"))));
    EXPECT_FALSE(GetThemePieceImage(GetDictionaryDictionary(pieces, CFSTR("Right"))));

    // An image bundle whose list is too large loads nothing.
    Write(Resources(image) + "/ThemeImage.plist", std::string(kThemeImagePlistMaxBytes + 1, ' '));
    auto again = Load(bundle);
    ASSERT_TRUE(again);
    // When the list of pieces is refused, the slice gets no Image at all, while the theme around
    // it still loads.
    EXPECT_FALSE(ThemeImageOf(SliceAt(again, "Slot", 0)));
}

TEST_F(ThemeDictionaryTest, BrokenThemeListsLoadNothingOrWhatIsGood) {
    std::string bundle = MakeTheme(root + "/t", "Broken", "example.theme.broken", "");
    // The cycle below contains zero bytes, which would end an ordinary C string early. Its length
    // is therefore given as a sum of its parts: 8 + 3 + 6 + 3 + 3 + 32 = 55 bytes.
    std::string list = Resources(bundle) + "/Theme.plist";
    // A binary list whose "Theme" dictionary holds itself.
    const std::string cycle("bplist00"
                            "\xd1\x01\x02" // 0: {1: 2}
                            "\x55Theme"    // 1: "Theme"
                            "\xd1\x01\x02" // 2: {1: 2}, itself
                            "\x08\x0b\x11" // offsets
                            "\x00\x00\x00\x00\x00\x00\x01\x01"
                            "\x00\x00\x00\x00\x00\x00\x00\x03"
                            "\x00\x00\x00\x00\x00\x00\x00\x00"
                            "\x00\x00\x00\x00\x00\x00\x00\x14",
                            8 + 3 + 6 + 3 + 3 + 32);
    // Only the last case loads: its list is a proper dictionary, and just the Theme entry has the
    // wrong type.
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"missing", "", false},
        {"not a list", "Theme = {}", false},
        {"an array", "<plist version=\"1.0\"><array/></plist>", false},
        {"too large", std::string(kThemePlistMaxBytes + 1, ' '), false},
        {"a cycle", cycle, false},
        {"Theme of the wrong type", Plist("<key>Theme</key><string>x</string>"), true},
    };
    for (const Case& c : cases) {
        // The list made with the bundle or left by the pass before has to go, or the missing case
        // would find one.
        std::filesystem::remove(list);
        if (!c.bytes.empty() || std::string(c.what) != "missing")
            Write(list, c.bytes);
        auto theme = Load(bundle);
        EXPECT_EQ(bool(theme), c.loads) << c.what;
        // For the cases that load nothing, this also shows that asking a null theme for a part
        // answers no.
        EXPECT_FALSE(ThemeHasPart(theme, CFSTR("Slot"))) << c.what;
    }
}

TEST_F(ThemeDictionaryTest, DeepAndWideTreesAreWalkedWithinBounds) {
    std::string deep = ImageSlice("a.png");
    // Four levels more than the limit put this image beyond the reach of the walk.
    for (int i = 0; i < kThemeTreeMaxDepth + 4; ++i)
        deep = "<array>" + deep + "</array>";
    std::string wide;
    // The slice sits at index kThemeTreeMaxArray, directly after the last element the walk visits.
    // The elements before it are plain booleans.
    for (CFIndex i = 0; i < kThemeTreeMaxArray + 1; ++i)
        wide += i == kThemeTreeMaxArray ? ImageSlice("a.png") : "<true/>";
    std::string body = "<key>Deep</key>" + deep + "<key>Wide</key><array>" + wide + "</array>" +
                       PartWithSlices("Slot", ImageSlice("a.png"));
    std::string bundle = MakeTheme(root + "/t", "Big", "example.theme.big", body.c_str());
    Write(Resources(bundle) + "/a.png", kTinyPNG);
    auto theme = Load(bundle);
    ASSERT_TRUE(theme);
    // The same image is named in a part of normal size, so this shows that cutting off the large
    // branches does not stop the rest of the walk.
    EXPECT_TRUE(MainImageOf(SliceAt(theme, "Slot", 0)));
    CFArrayRef wideArray = GetDictionaryArray(GetThemeRoot(theme), CFSTR("Wide"));
    // The slice is still in the tree, since the walk removes nothing; it just never received an
    // image.
    EXPECT_FALSE(ThemeImageOf(GetArrayDictionaryAtIndex(wideArray, kThemeTreeMaxArray)));
    // Two limits are exceeded in one load, yet the damage is reported once.
    EXPECT_EQ(gDebugLines, 1);
}

TEST_F(ThemeDictionaryTest, ThemeWideReadersTakeOnlyTheirTypes) {
    const char* body =
        "<key>SupportsColours</key><true/><key>NoWindowShadow</key><string>yes</string>"
        "<key>TransitionWholeContent</key><integer>1</integer>"
        "<key>Tabs</key><dict><key>Overlap</key><real>2.5</real></dict>"
        "<key>Drawer</key><dict><key>Height</key><integer>20</integer>"
        "<key>Width</key><integer>30</integer></dict>"
        "<key>Icon</key><dict><key>IconColour</key><dict><key>Red</key><real>0.5</real>"
        "<key>Green</key><string>1</string><key>Blue</key><integer>1</integer></dict></dict>"
        "<key>Window</key><dict/>";
    auto theme = Load(MakeTheme(root + "/t", "R", "example.theme.r", body));
    ASSERT_TRUE(theme);
    EXPECT_TRUE(ThemeSupportsColours(theme));
    // The flags accept only real booleans: neither the string "yes" here nor the integer 1 below
    // turns one on.
    EXPECT_FALSE(ThemeHasNoWindowShadow(theme));
    EXPECT_FALSE(ThemeTransitionsWholeContent(theme));
    // The overlap is given as 2.5, a real number, and is not rounded or cut to 2; it reads as if
    // it were absent.
    EXPECT_EQ(GetThemeTabOverlap(theme), 0);
    // The size comes from Height, 20, and not from Width, 30.
    EXPECT_EQ(GetThemeDrawerSize(theme), 20);
    // An empty dictionary still counts as a part; what matters is that it is there.
    EXPECT_TRUE(ThemeHasPart(theme, CFSTR("Window")));
    EXPECT_FALSE(ThemeHasPart(theme, CFSTR("Slot")));
    // The start value 9 lies outside any colour, so a component that was not written would be
    // noticed.
    float r = 9, g = 9, b = 9;
    // One bad component makes the call return false, but all three are still written: red 0.5,
    // green 0 because it is a string, and blue 1 from an integer. Callers must check the result
    // before using the colour.
    EXPECT_FALSE(GetThemeIconColour(theme, &r, &g, &b));
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FALSE(ThemeSupportsColours(nullptr));
    EXPECT_EQ(GetThemeDrawerSize(nullptr), 0);
}

// A theme's list is asked for by every check and every load of the theme:
// an unchanged file is parsed once, each load still gets a tree of its own,
// and a changed file (even of the same size) is parsed anew.
TEST_F(ThemeDictionaryTest, AnUnchangedThemeListIsParsedOnce) {
    std::string bundle =
        MakeTheme(root + "/t", "Once", "example.theme.once", PartWithSlices("Slot", "").c_str());
    FSRef ref = Ref(bundle);
    // The counter keeps running across tests, so only the difference from this point means
    // anything.
    UInt32 before = PXCountCachedPropertyListParses();
    EXPECT_TRUE(IsUsableThemeFile(&ref, false));
    auto first = Load(bundle), second = Load(bundle);
    ASSERT_TRUE(first && second);
    // One check and two loads together cost a single parse, the one made by the check.
    EXPECT_EQ(PXCountCachedPropertyListParses() - before, 1u);
    // Marking the first tree and not finding the mark in the second shows that loads do not share
    // a tree, so changing one cannot spoil the cached list.
    CFDictionarySetValue(first, CFSTR("Mark"), CFSTR("first"));
    EXPECT_FALSE(CFDictionaryContainsKey(second, CFSTR("Mark")));
    EXPECT_TRUE(ThemeHasPart(second, CFSTR("Slot")));

    // Slot and Tabs are equally long, so the size of the text cannot give the change away.
    Write(Resources(bundle) + "/Theme.plist",
          Plist("<key>Theme</key><dict>" + PartWithSlices("Tabs", "") + "</dict>"));
    auto changed = Load(bundle);
    EXPECT_TRUE(ThemeHasPart(changed, CFSTR("Tabs")));
    EXPECT_FALSE(ThemeHasPart(changed, CFSTR("Slot")));
    // The changed file costs exactly one more parse, which makes two in all.
    EXPECT_EQ(PXCountCachedPropertyListParses() - before, 2u);
}
