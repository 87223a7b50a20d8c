// A dock's own theme: drawn in its window (pixels read back from the X
// server), repaired to the system's default when it names no usable theme,
// left alone while the dock does not use it, and drawn again at once when
// its bundle changes or goes away on disk.
#include "app/DockApp.h"
#include "dockwindow/DockPixels.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "platform/cf/CFRef.h"
#include "settings/PXDefaults.h"
#include "support/TestEnvironment.h"
#include "theme/theme_fixture.h"
#include "theme/theme_trees.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr UInt32 kRed = 0xFF0000, kBlue = 0x0000FF;

class DockThemeTest : public ThemeTest {
protected:
    void TearDown() override {
        StopWatchingThemes();
        ThemeTest::TearDown();
    }
    static CFStringRef DefaultIdentifier() {
        static CFStringRef id = CFStringCreateWithCString(
            nullptr, DefaultThemeIdentifier(gSystemVersion), kCFStringEncodingUTF8);
        return id;
    }
    static void UseTheme(DockHandle dock, const char* identifier) {
        CFResetField((*dock)->themeID,
                     CFStringCreateWithCString(nullptr, identifier, kCFStringEncodingUTF8));
        (*dock)->useCustomTheme = true;
        (*dock)->dirty = false;
    }
    // A theme whose "Content" part, at the dock's frame position, is a plain
    // fill of the colour with a 10-pixel border round the slots.
    static std::string ContentTheme(DockHandle dock, double r, double g, double b) {
        return ContentThemeText(PXStringUTF8(GetDockFramePartName(dock)), r, g, b);
    }
    static UInt32 Pixel(DockHandle dock) { return PXTestDockPixel(dock, 3, 3); }
};

TEST_F(DockThemeTest, AnUnusableOwnThemeIsRepairedOnlyWhileTheDockUsesIt) {
    DockHandle dock = MakeDock(2, 1, 1);
    // Not used: neither checked nor replaced.
    UseTheme(dock, "example.test.gone");
    (*dock)->useCustomTheme = false;
    ASSERT_EQ(LoadDockTheme(dock), noErr);
    EXPECT_TRUE(CFEqual((*dock)->themeID, CFSTR("example.test.gone")));
    EXPECT_FALSE((*dock)->dirty);
    EXPECT_EQ((*dock)->theme, nullptr);
    // Used: the system's default takes its place and the dock is to be saved.
    UseTheme(dock, "example.test.gone");
    ASSERT_EQ(LoadDockTheme(dock), noErr);
    EXPECT_TRUE(CFEqual((*dock)->themeID, DefaultIdentifier()));
    EXPECT_TRUE((*dock)->dirty);
    // The no-theme identifier is usable and loads no theme object.
    UseTheme(dock, kPXThemeNoneIdentifier);
    ASSERT_EQ(LoadDockTheme(dock), noErr);
    EXPECT_TRUE(CFEqual((*dock)->themeID, CFSTR(kPXThemeNoneIdentifier)));
    EXPECT_FALSE((*dock)->dirty);
    EXPECT_EQ((*dock)->theme, nullptr);
    EXPECT_EQ(LoadDockTheme(nullptr), paramErr);
}

TEST_F(DockThemeTest, TheOwnThemeIsDrawnAndFollowsItsBundleOnDisk) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Themed"), 2, 1, 1), noErr);
    (*dock)->titlebar = false;
    const std::string bundle =
        MakeTheme(Themes("user"), "Red", "example.test.red", ContentTheme(dock, 1, 0, 0).c_str());
    UseTheme(dock, "example.test.red");
    ASSERT_EQ(LoadDockTheme(dock), noErr);
    ASSERT_NE((*dock)->theme, nullptr);
    ASSERT_EQ(RecreateDockWindow(dock), noErr);
    (*dock)->window->Show();
    ASSERT_EQ(ResizeDockWindow(dock, true), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(dock) == kRed; })) << std::hex << Pixel(dock);

    // The theme file changes: the dock is drawn with the new one.
    WatchThemesInUse();
    Write(Resources(bundle) + "/Theme.plist",
          Plist("<key>Theme</key><dict>" + ContentTheme(dock, 0, 0, 1) + "</dict>"));
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(dock) == kBlue; })) << std::hex << Pixel(dock);

    // The theme goes away: the dock falls back to the default and is drawn
    // without the old theme.
    std::filesystem::remove_all(bundle);
    EXPECT_TRUE(PXTestWaitFor([&] { return CFEqual((*dock)->themeID, DefaultIdentifier()); }));
    EXPECT_TRUE((*dock)->dirty);
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(dock) != kBlue; }));
}

} // namespace
