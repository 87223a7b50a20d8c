// Installed themes: where they are found and in which order, whether they can
// be used, one loaded dictionary shared by everyone who uses a theme, the
// start-up check, and installing an opened theme without losing an
// installed one.
#include "theme_fixture.h"

#include "foundation/PXErrors.h"
#include "platform/cf/CFRef.h"

#include <sys/stat.h>

namespace {

// An empty string stands for a bundle without a URL or with a path that does not fit the buffer.
// Searching it for a folder name finds nothing, so the calling test fails with a message instead
// of reading garbage.
std::string FolderOf(CFBundleRef bundle) {
    // The URL comes from a Copy function, so the holder owns it and releases it on every way out,
    // including the empty result.
    CFRef<CFURLRef> url(CFBundleCopyBundleURL(bundle));
    UInt8 buffer[4096];
    return url && CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)
               ? std::string(reinterpret_cast<char*>(buffer))
               : std::string();
}

} // namespace

TEST_F(ThemeTest, WithoutThemeFoldersNothingButTheNoThemeIsUsable) {
    CFRef<CFArrayRef> bundles(CopyThemeBundles());
    ASSERT_TRUE(bundles);
    // Having no theme folders is an ordinary state: the result is an empty array, not null, so
    // callers can count it without a special case.
    EXPECT_EQ(CFArrayGetCount(bundles), 0);
    EXPECT_FALSE(IsUsableThemeIdentifier(CFSTR("example.theme.any")));
    // The no-theme identifier needs no bundle on disk. It must stay usable even when no theme is
    // installed, as it does here.
    EXPECT_TRUE(IsUsableThemeIdentifier(CFSTR(kPXThemeNoneIdentifier)));
    CFRef<CFDictionaryRef> none(CopyThemeDictionary(CFSTR("example.theme.any")));
    EXPECT_FALSE(none);
}

TEST_F(ThemeTest, TheFirstDomainWithAnIdentifierWins) {
    const char* domains[] = {"user", "sys1", "sys2", "program"};
    // The four bundles share one identifier and differ in folder name, so the folder name alone
    // tells which domain a lookup chose.
    for (const char* domain : domains)
        MakeTheme(Themes(domain), std::string("Same-") + domain, "example.theme.same");
    MakeTheme(Themes("sys2"), "Other", "example.theme.other");

    CFRef<CFArrayRef> all(CopyThemeBundles());
    // Four bundles with the same identifier and one other make five: the list keeps duplicates,
    // and only the lookup by identifier picks a winner. The loop below reads five entries, so a
    // wrong count has to stop the test here.
    ASSERT_EQ(CFArrayGetCount(all), 5);
    // Search order: user, each system folder in $XDG_DATA_DIRS order, program.
    std::vector<std::string> order;
    // The array keeps ownership of its bundles; they are only borrowed here. The cast is needed
    // because the array hands out pointers to const.
    for (CFIndex i = 0; i < 5; ++i)
        order.push_back(FolderOf(CFBundleRef(const_cast<void*>(CFArrayGetValueAtIndex(all, i)))));
    EXPECT_NE(order[0].find("/data/pelorix/Themes/Same-user"), std::string::npos) << order[0];
    EXPECT_NE(order[1].find("/sys1/"), std::string::npos) << order[1];
    // The sys2 folder holds two themes, so entries 2 and 3 both belong to it and the program's
    // theme comes at index 4. The order of themes within one folder is not checked.
    EXPECT_NE(order[4].find("/Prog.app/"), std::string::npos) << order[4];

    // Removing the winner each time hands the identifier to the next domain.
    for (const char* domain : domains) {
        CFRef<CFBundleRef> found(CopyThemeBundleWithIdentifier(CFSTR("example.theme.same")));
        ASSERT_TRUE(found) << domain;
        EXPECT_NE(FolderOf(found).find(std::string("Same-") + domain), std::string::npos)
            << FolderOf(found);
        // Only the winner's folder goes, so the next pass must find the following domain: user,
        // then sys1, sys2 and program. A lookup that remembered its earlier answer would fail on
        // the second pass.
        std::filesystem::remove_all(Themes(domain) + "/Same-" + domain + ".px5skin");
    }
    // The theme named Other is still installed in sys2, so this shows that a lookup with no match
    // gives null rather than some other bundle.
    CFRef<CFBundleRef> gone(CopyThemeBundleWithIdentifier(CFSTR("example.theme.same")));
    EXPECT_FALSE(gone);
}

// The boundary lies between 5.9.6, which is accepted, and 5.9.7, which is refused. A shorter
// version such as 5.9 counts as older, and a requirement that is empty or not a number does not
// block the theme.
TEST_F(ThemeTest, RequiredVersionDecidesUsability) {
    struct Case {
        const char* required;
        bool usable;
    } cases[] = {{"5.9.7", false}, {"6.0", false},  {"5.9.6", true},
                 {"5.9", true},    {"later", true}, {"", true}};
    for (const Case& c : cases) {
        // Each pass builds the same folder with another required version, which is why the folder
        // is removed at the end of the pass.
        std::string bundle = MakeTheme(Themes("user"), "V", "example.theme.v", "", c.required);
        CFRef<CFBundleRef> b(CopyThemeBundleWithIdentifier(CFSTR("example.theme.v")));
        alerts.clear();
        EXPECT_EQ(bool(IsUsableThemeBundle(b, true)), c.usable) << c.required;
        // A usable theme must stay silent and a refused one must raise exactly one alert. The
        // check stops the test on a mismatch because the lines below read the first alert.
        ASSERT_EQ(alerts.size(), c.usable ? 0u : 1u) << c.required;
        if (!c.usable) {
            // The alert has to name both the theme and the version it asks for, so the user can
            // tell what is missing.
            EXPECT_NE(alerts[0].message.find("V"), std::string::npos) << alerts[0].message;
            EXPECT_NE(alerts[0].message.find(c.required), std::string::npos) << alerts[0].message;
        }
        std::filesystem::remove_all(bundle);
    }
}

TEST_F(ThemeTest, AFolderWithoutThemePlistIsRefusedWithTheAlertOnlyWhenNamed) {
    for (bool named : {true, false}) {
        // Passing null as the body leaves the bundle without a Theme.plist, whereas an empty
        // string still writes one. The last argument decides whether the bundle carries a name.
        std::string bundle =
            MakeTheme(root + "/elsewhere", "Empty", "example.theme.empty", nullptr, "", named);
        FSRef ref = Ref(bundle);
        alerts.clear();
        EXPECT_FALSE(IsUsableThemeFile(&ref, true));
        // Both passes refuse the folder although alerts are asked for; only the bundle with a name
        // raises one.
        ASSERT_EQ(alerts.size(), named ? 1u : 0u);
        if (named) {
            EXPECT_NE(alerts[0].message.find("Empty"), std::string::npos);
        }
        // Installing it copies nothing.
        EXPECT_EQ(InstallThemeFile(&ref), noErr);
        // Installing a refused folder still returns noErr, so the result code cannot show that
        // nothing happened. The absent folder does.
        EXPECT_FALSE(std::filesystem::exists(Themes("user") + "/Empty.px5skin"));
        std::filesystem::remove_all(bundle);
    }
}

TEST_F(ThemeTest, ATooLargeOrBrokenThemePlistMakesTheThemeUnusable) {
    std::string big = MakeTheme(Themes("user"), "Big", "example.theme.big");
    // One byte over the limit is the smallest size that must be refused.
    Write(Resources(big) + "/Theme.plist", std::string(kThemePlistMaxBytes + 1, ' '));
    std::string broken = MakeTheme(Themes("user"), "Broken", "example.theme.broken");
    Write(Resources(broken) + "/Theme.plist", "<plist><dict><key>Theme</key>");
    // No list is written for this one, because mkfifo fails when the path already exists.
    std::string fifo = MakeTheme(Themes("user"), "Fifo", "example.theme.fifo", nullptr);
    std::filesystem::create_directories(Resources(fifo));
    // Opening a pipe that has no writer normally blocks, so a reader that did not check for a
    // regular file first could hang here instead of failing.
    ASSERT_EQ(mkfifo((Resources(fifo) + "/Theme.plist").c_str(), 0644), 0);
    // Each theme is found by its identifier but has a bad list. The check and the load must agree:
    // what is not usable must not load either.
    for (const char* id : {"example.theme.big", "example.theme.broken", "example.theme.fifo"}) {
        CFRef<CFStringRef> identifier(Str(id));
        EXPECT_FALSE(IsUsableThemeIdentifier(identifier)) << id;
        CFRef<CFDictionaryRef> theme(CopyThemeDictionary(identifier));
        EXPECT_FALSE(theme) << id;
    }
}

TEST_F(ThemeTest, OneThemeIsLoadedOnceForTheGlobalThemeAndEveryDock) {
    MakeTheme(Themes("sys1"), "Shared", "example.theme.shared",
              "<key>Slot</key><dict><key>Kind</key><string>Image</string></dict>");
    CFRef<CFDictionaryRef> first(CopyThemeDictionary(CFSTR("example.theme.shared")));
    ASSERT_TRUE(first);
    // Nobody holds it yet: a second call loads it again.
    CFRef<CFDictionaryRef> again(CopyThemeDictionary(CFSTR("example.theme.shared")));
    // Both dictionaries are still held here, so different addresses really mean two separate loads
    // and not one address used again.
    EXPECT_NE(first.get(), again.get());

    DockHandle dock = MakeDock(2, 2, 1);
    // The dock gets both the identifier and the loaded dictionary. From here on a request for this
    // identifier can be answered from the dock instead of from disk.
    CFResetField((*dock)->themeID, CFSTR("example.theme.shared"));
    (*dock)->theme = CFDictionaryRef(CFRetain(first));
    CFRef<CFDictionaryRef> second(CopyThemeDictionary(CFSTR("example.theme.shared")));
    // Equal pointers show that the dock's dictionary itself is handed out, not an equal copy.
    EXPECT_EQ(second.get(), first.get());

    // The global theme is asked first.
    StoreTextPrefField(FourCC("pTID"), CFSTR("example.theme.shared"));
    // The extra retain gives the global field a reference of its own, since the local holder drops
    // its reference when the test ends.
    gPrefs.GlobalTheme = CFDictionaryRef(CFRetain(again));
    CFRef<CFDictionaryRef> third(CopyThemeDictionary(CFSTR("example.theme.shared")));
    // The dock now holds the first dictionary and the global theme holds the other, so the pointer
    // shows which was asked first.
    EXPECT_EQ(third.get(), again.get());
}

TEST_F(ThemeTest, StartUpCheckAlertsOncePerThemeHoweverManyDocksUseIt) {
    // The theme is installed but requires 9.0, so it can be found and then refused for its
    // version.
    MakeTheme(Themes("user"), "Future", "example.theme.future", "", "9.0");
    StoreTextPrefField(FourCC("pTID"), CFSTR("example.theme.future"));
    for (int i = 0; i < 3; ++i) {
        DockHandle dock = MakeDock(1, 1, 1);
        CFResetField((*dock)->themeID, CFSTR("example.theme.future"));
        (*dock)->useCustomTheme = true;
    }
    CheckSelectedThemes();
    // The global choice and three docks make four uses of one bad theme, yet only one alert may
    // appear.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("Future"), std::string::npos);
}

// A theme removed after it was chosen, globally and by two docks: one alert
// names it; the no-theme choice and docks without their own theme raise none.
TEST_F(ThemeTest, StartUpCheckReportsARemovedThemeOnceByItsIdentifier) {
    StoreTextPrefField(FourCC("pTID"), CFSTR("example.theme.removed"));
    // Two docks use the removed theme. The third names another theme that is not installed either,
    // but its own-theme flag is off, so that identifier must be ignored.
    for (bool own : {true, true, false}) {
        DockHandle dock = MakeDock(1, 1, 1);
        CFResetField((*dock)->themeID,
                     own ? CFSTR("example.theme.removed") : CFSTR("example.theme.other"));
        (*dock)->useCustomTheme = own;
    }
    CheckSelectedThemes();
    ASSERT_EQ(alerts.size(), 1u);
    // With the bundle gone there is no name to show, so the alert falls back to the identifier.
    EXPECT_NE(alerts[0].message.find("example.theme.removed"), std::string::npos)
        << alerts[0].message;
    // The check only reports. Replacing a missing theme with the default happens in
    // LoadGlobalTheme, as a later test shows.
    EXPECT_EQ(PXStringUTF8(gPrefs.ThemeID), "example.theme.removed") << "nothing is changed";

    alerts.clear();
    StoreTextPrefField(FourCC("pTID"), CFSTR(kPXThemeNoneIdentifier));
    // Dock indexes start at 1. The docks keep their old identifiers and only the flag is cleared,
    // so silence below proves that the flag decides.
    for (SInt16 i = 1; i <= CountDocks(); ++i)
        (*GetIndDock(i))->useCustomTheme = false;
    CheckSelectedThemes();
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ThemeTest, LoadGlobalThemeFallsBackToTheDefaultWhenTheThemeIsGone) {
    StoreTextPrefField(FourCC("pTID"), CFSTR("example.theme.removed"));
    EXPECT_EQ(LoadGlobalTheme(), noErr);
    // The stored choice is rewritten to the default theme even though that theme is not installed
    // yet, and the call still reports success.
    EXPECT_EQ(PXStringUTF8(gPrefs.ThemeID), "example.orrinworks.pelorix.theme.marble");

    // The default theme now exists in the program's folder. The next load relies on the identifier
    // the previous call stored.
    MakeTheme(Themes("program"), "Marble", "example.orrinworks.pelorix.theme.marble",
              "<key>SupportsColours</key><true/>");
    EXPECT_EQ(LoadGlobalTheme(), noErr);
    ASSERT_TRUE(gPrefs.GlobalTheme);
    EXPECT_TRUE(ThemeSupportsColours(gPrefs.GlobalTheme));

    StoreTextPrefField(FourCC("pTID"), CFSTR(kPXThemeNoneIdentifier));
    EXPECT_EQ(LoadGlobalTheme(), noErr);
    // Choosing no theme is not an error: the load succeeds and the theme loaded before is dropped.
    EXPECT_FALSE(gPrefs.GlobalTheme);
}

// ---- Installing ----

class ThemeInstallTest : public ThemeTest {
protected:
    // The base set-up has to run first, because the folders used here depend on it. Both themes
    // share a folder name but differ in identifier and marker, so a test can tell which content
    // ended up where.
    void SetUp() override {
        ThemeTest::SetUp();
        installed = MakeTheme(Themes("user"), "Glass", "example.theme.glass.old");
        Write(Resources(installed) + "/marker", "old");
        opened = MakeTheme(root + "/Downloads", "Glass", "example.theme.glass.new");
        Write(Resources(opened) + "/marker", "new");
    }
    // Every entry of the folder is listed, so a leftover partial copy would show up too. Sorting
    // is needed because directory iteration has no fixed order.
    std::vector<std::string> UserThemes() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Themes("user")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string installed, opened;
};

TEST_F(ThemeInstallTest, AnInstalledThemeOfTheSameNameIsReplacedOnlyWhenTheUserSaysSo) {
    // The marker is the one expected inside Glass.px5skin afterwards. Keep Both leaves "old" there
    // because the new theme goes to "Glass 2.px5skin"; Replace turns it into "new".
    struct Case {
        DialogItemIndex button; // 1 Keep Both, 2 Cancel, 3 Replace
        std::vector<std::string> themes;
        const char* oldMarker;
        const char* selected;
    } cases[] = {
        {2, {"Glass.px5skin"}, "old", ""},
        {1, {"Glass 2.px5skin", "Glass.px5skin"}, "old", "example.theme.glass.new"},
        {3, {"Glass.px5skin"}, "new", "example.theme.glass.new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Every pass starts again from the old theme alone, since the pass before may have added
        // or replaced a folder.
        std::filesystem::remove_all(Themes("user"));
        installed = MakeTheme(Themes("user"), "Glass", "example.theme.glass.old");
        Write(Resources(installed) + "/marker", "old");
        ReleaseThemes();
        alerts.clear();
        // This is the button the alert will report as pressed, so it must be set before
        // installing.
        answer = c.button;
        FSRef ref = Ref(opened);
        EXPECT_EQ(InstallThemeFile(&ref), noErr);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].defaultButton, "Keep Both");
        EXPECT_EQ(alerts[0].cancelButton, "Cancel");
        EXPECT_EQ(alerts[0].otherButton, "Replace");
        // "Glass 2.px5skin" sorts before "Glass.px5skin" because a space comes before a full stop.
        EXPECT_EQ(UserThemes(), c.themes);
        EXPECT_EQ(Read(Resources(Themes("user") + "/Glass.px5skin") + "/marker"), c.oldMarker);
        EXPECT_EQ(PXStringUTF8(gPrefs.ThemeID), c.selected);
        // The opened theme is never touched.
        EXPECT_EQ(Read(Resources(opened) + "/marker"), "new");
    }
}

TEST_F(ThemeInstallTest, AFailedCopyLeavesTheInstalledThemeWhole) {
    answer = 3; // Replace
    int errorAlerts = 0;
    // The write fails as if the disk were full, after the user has already agreed to replace the
    // theme.
    PXFilesInjectFault(kPXFaultWrite, ENOSPC, 1);
    FSRef ref = Ref(opened);
    OSStatus err = InstallThemeFile(&ref);
    // The fault is cleared before the checks so that it cannot disturb later file work.
    PXFilesClearFaults();
    // The alerts also include the question with the Replace button. Only the others count as error
    // reports, and there must be exactly one.
    for (const PXAlertRequest& alert : alerts)
        errorAlerts += alert.otherButton != "Replace";
    EXPECT_NE(err, noErr);
    EXPECT_EQ(errorAlerts, 1);
    // The exact list shows that no half-written copy is left beside the installed theme.
    EXPECT_EQ(UserThemes(), std::vector<std::string>{"Glass.px5skin"});
    EXPECT_EQ(Read(Resources(installed) + "/marker"), "old");
    EXPECT_TRUE(std::filesystem::exists(Resources(installed) + "/Theme.plist"));
}

TEST_F(ThemeInstallTest, AThemeAlreadyInAThemesFolderIsSelectedWithoutCopying) {
    std::string local = MakeTheme(Themes("sys2"), "Local", "example.theme.local");
    // The installed folder itself, and the same folder reached through a link.
    std::filesystem::create_directory_symlink(installed, root + "/Downloads/Glass link.px5skin");
    // The link has the same name as the installed theme but lies outside the themes folders.
    // Comparing paths alone would take it for a new theme and ask about replacing it.
    std::string linkedAsSameName = root + "/Links/Glass.px5skin";
    std::filesystem::create_directories(root + "/Links");
    std::filesystem::create_directory_symlink(installed, linkedAsSameName);
    struct Case {
        std::string path;
        const char* selected;
    } cases[] = {{installed, "example.theme.glass.old"},
                 {local, "example.theme.local"},
                 {linkedAsSameName, "example.theme.glass.old"}};
    for (const Case& c : cases) {
        ReleaseThemes();
        alerts.clear();
        FSRef ref = Ref(c.path);
        EXPECT_EQ(InstallThemeFile(&ref), noErr) << c.path;
        EXPECT_TRUE(alerts.empty()) << c.path;
        EXPECT_EQ(PXStringUTF8(gPrefs.ThemeID), c.selected) << c.path;
        // The theme from sys2 must not appear in the user's folder: being in any themes folder is
        // enough to be selected in place.
        EXPECT_EQ(UserThemes(), std::vector<std::string>{"Glass.px5skin"}) << c.path;
        EXPECT_EQ(Read(Resources(installed) + "/marker"), "old");
    }
}

TEST_F(ThemeInstallTest, AThemeFromElsewhereWithAFreeNameIsCopiedAndSelected) {
    std::string fresh = MakeTheme(root + "/Downloads", "Dark", "example.theme.dark");
    FSRef ref = Ref(fresh);
    EXPECT_EQ(InstallThemeFile(&ref), noErr);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(UserThemes(), (std::vector<std::string>{"Dark.px5skin", "Glass.px5skin"}));
    EXPECT_EQ(PXStringUTF8(gPrefs.ThemeID), "example.theme.dark");
    // Installing also loads the theme, rather than only storing its identifier for the next start.
    EXPECT_TRUE(gPrefs.GlobalTheme);
}
