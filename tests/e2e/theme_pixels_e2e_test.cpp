// The real program under openbox shows a dock of four layers with layer tabs
// and empty slots in each shipped theme. The pixels on screen where its
// window lies, read back from the X server, are those of the same dock drawn
// offscreen by the program's own drawing code, laid over the desktop behind
// it: once without a compositing manager, where a window cannot blend and
// each pixel the dock covers at all shows opaque in its own colour, and once
// under xcompmgr, which blends the dock's translucency with the desktop.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "dockwindow/PXThemedWindowFrame.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockInfo.h"
#include "model/PXLayers.h"
#include "settings/PXDockFont.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"
#include "theme/PXThemeImageCache.h"
#include "theme/primitives/PXGradients.h"
#include "theme/theme_fixture.h"

#include "platform/graphics_pixels.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr SInt16 kColumns = 4, kRows = 2, kLayers = 4;
const char* const kLayerNames[kLayers] = {"Applications", "Documents", "Folders", "Web"};
const char* const kDockName = "Theme sample";
constexpr UInt8 kTabsAtTop = 1;
// The desktop behind the dock: one colour no theme draws.
constexpr unsigned long kDesktop = 0x2E6B4A;
// Each component on screen within this of the drawing's; a few pixels where
// text or a curve rounds the other way are let through.
constexpr int kTolerance = 6;
constexpr int kStrayPixels = 8;

const char* const kShippedThemes[] = {
    "example.orrinworks.pelorix.theme.classic", "example.orrinworks.pelorix.theme.night",
    "example.orrinworks.pelorix.theme.glass",   "example.orrinworks.pelorix.theme.tabs",
    "example.orrinworks.pelorix.theme.marble",
};

// A premultiplied drawing's pixel as the screen shows it over the desktop:
// blended with it where a compositing manager runs, else opaque in its own
// colour wherever the dock covers it at all.
UInt32 OnScreen(UInt32 drawn, bool blended) {
    const UInt32 alpha = drawn >> 24;
    if (alpha == 0)
        return kDesktop;
    if (!blended)
        return OpaqueShownColour(drawn);
    UInt32 shown = 0;
    for (int shift : {0, 8, 16}) {
        const UInt32 c = (drawn >> shift) & 255, behind = (kDesktop >> shift) & 255;
        shown |= (c + (behind * (255 - alpha) + 127) / 255) << shift;
    }
    return shown;
}

bool Close(UInt32 a, UInt32 b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > kTolerance)
            return false;
    return true;
}

// The desktop's colour on the root window and as the compositing manager's
// root picture (_XROOTPMAP_ID), for as long as the holder lives.
class Desktop {
public:
    Desktop() : display_(PXTestOpenDisplay()) {
        if (!display_)
            return;
        const Window root = DefaultRootWindow(display_);
        pixmap_ = XCreatePixmap(display_, root, 1, 1, unsigned(DefaultDepth(display_, 0)));
        GC gc = XCreateGC(display_, pixmap_, 0, nullptr);
        XSetForeground(display_, gc, kDesktop);
        XFillRectangle(display_, pixmap_, gc, 0, 0, 1, 1);
        XFreeGC(display_, gc);
        XSetWindowBackgroundPixmap(display_, root, pixmap_);
        XChangeProperty(display_, root, XInternAtom(display_, "_XROOTPMAP_ID", False), XA_PIXMAP,
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(&pixmap_), 1);
        XClearWindow(display_, root);
        XSync(display_, False);
    }
    ~Desktop() {
        if (!display_)
            return;
        const Window root = DefaultRootWindow(display_);
        XDeleteProperty(display_, root, XInternAtom(display_, "_XROOTPMAP_ID", False));
        XSetWindowBackgroundPixmap(display_, root, None);
        XClearWindow(display_, root);
        XFreePixmap(display_, pixmap_);
        XCloseDisplay(display_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    bool Ready() const { return display_ != nullptr; }

    // The pointer off every dock, in the screen's bottom right corner.
    void MovePointerAway() {
        const Window root = DefaultRootWindow(display_);
        XWarpPointer(display_, None, root, 0, 0, 0, 0, DisplayWidth(display_, 0) - 1,
                     DisplayHeight(display_, 0) - 1);
        XSync(display_, False);
    }

    // The screen's pixels where the window lies, as 0xRRGGBB rows from the top.
    bool Read(unsigned long window, std::vector<UInt32>* pixels, int* width, int* height) {
        XWindowAttributes attributes{};
        Window child = None;
        int x = 0, y = 0;
        const Window root = DefaultRootWindow(display_);
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            attributes.map_state != IsViewable ||
            !XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child))
            return false;
        XImage* image = XGetImage(display_, root, x, y, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        *width = attributes.width, *height = attributes.height;
        pixels->assign(size_t(*width) * size_t(*height), 0);
        for (int row = 0; row < *height; ++row)
            for (int column = 0; column < *width; ++column)
                (*pixels)[size_t(row) * size_t(*width) + size_t(column)] =
                    UInt32(XGetPixel(image, column, row) & 0xFFFFFF);
        XDestroyImage(image);
        return true;
    }

private:
    Display* display_ = nullptr;
    Pixmap pixmap_ = 0;
};

void WriteBytes(const fs::path& path, CFDataRef data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data));
}

class ThemePixelsE2ETest : public ThemeTest {
protected:
    void SetUp() override {
        // Started before the theme fixture gives this process data folders
        // of its own, where openbox would find none of its files.
        ASSERT_TRUE(windowManager_.Start());
        ThemeTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        saved_ = gPrefs;
        // The record the program starts from before it reads the stored
        // preferences, which name only the theme and the dock.
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        UseShippedThemes();
        ASSERT_EQ(InitThemeImageCache(), noErr);
        InitGradientCache();
        ASSERT_EQ(UpdateDockFontHeight(), noErr);
        // The frame a themed dock window gets, as start-up registers it.
        ASSERT_EQ(RegisterMetalWindowClass(), noErr);
    }
    void TearDown() override {
        FlushThemeImageCache();
        FlushGradientCache();
        // The defaults' own values go before the saved record comes back;
        // the theme stays for the theme fixture to release.
        const CFDictionaryRef theme = gPrefs.GlobalTheme;
        gPrefs.GlobalTheme = nullptr;
        ReleasePreferences();
        gPrefs.GlobalTheme = theme;
        RestorePrefsKeepingTheme(saved_);
        ThemeTest::TearDown();
    }

    // The sample dock's dictionary, as its file holds it.
    static CFMutableDictionaryRef SampleDictionary() {
        DockHandle dock = nullptr;
        CFRef<CFStringRef> name(Str(kDockName));
        EXPECT_EQ(NewEmptyDock(&dock, name, kColumns, kRows, kLayers), noErr);
        if (!dock)
            return nullptr;
        for (SInt16 n = 1; n <= kLayers; ++n) {
            CFRef<CFStringRef> layer(Str(kLayerNames[n - 1]));
            EXPECT_EQ(SetLayerName(dock, n, layer, false), noErr);
        }
        (*dock)->currentLayer = 1;
        (*dock)->layerTabs = true;
        (*dock)->layerTabPosition = kTabsAtTop;
        // The theme's own frame without a title bar: the dock's drawing
        // paints all of it.
        (*dock)->titlebar = false;
        CFMutableDictionaryRef dictionary = WriteDockToDictionary(dock, false);
        EXPECT_EQ(DisposeDock(dock), noErr);
        return dictionary;
    }

    // The dock of the dictionary, read as the program reads
    // its file, with a window of this process's own (made after any
    // compositing manager took the display, as the program's is).
    static DockHandle SampleDock(CFDictionaryRef dictionary) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewDockFromPropertyList(dictionary, &dock, false, false, 0, false), noErr);
        // Its window made for the dock as read, as start-up makes it.
        if (dock) {
            EXPECT_EQ(RecreateDockWindow(dock), noErr);
            EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        }
        return dock;
    }

    // The dock drawn offscreen as its window draws itself.
    static std::unique_ptr<PXTestCanvas> Drawn(DockHandle dock) {
        TDockWindow* window = (*dock)->window;
        EXPECT_TRUE(window->FocusDraw());
        DockDrawInfo info;
        InitDockDrawInfo(&info, dock);
        auto canvas = std::make_unique<PXTestCanvas>(int(info.windowRect.size.width),
                                                     int(info.windowRect.size.height));
        // The frame, drawn by the window's frame definition, then the dock
        // inside it.
        DrawMetalFrame(canvas->ctx, window->GetMacWindow());
        CGContextSaveGState(canvas->ctx);
        // The frame lies around the port, which is the drawing's origin.
        CGContextTranslateCTM(canvas->ctx, -info.windowRect.origin.x, -info.windowRect.origin.y);
        // Inactive, as a dock is on screen while another program is in front.
        EXPECT_EQ(DrawDock(dock, canvas->ctx, info, false), noErr);
        CGContextRestoreGState(canvas->ctx);
        CGContextFlush(canvas->ctx);
        return canvas;
    }

    // Starts the program on the dock in the theme and compares the screen
    // where its window lies with the drawing.
    void ExpectScreenShowsDrawing(const char* themeId, bool blended) {
        SCOPED_TRACE(themeId);
        // This process's windows blend as the program's will.
        ASSERT_TRUE(PXTestWaitFor(
            [&] { return bool(gdk_screen_is_composited(gdk_screen_get_default())) == blended; }));
        ReleaseThemes();
        CFRef<CFStringRef> id(Str(themeId));
        gPrefs.GlobalTheme = CopyThemeDictionary(id);
        ASSERT_NE(gPrefs.GlobalTheme, nullptr) << themeId;
        CFRef<CFMutableDictionaryRef> dictionary(SampleDictionary());
        ASSERT_TRUE(dictionary);
        DockHandle dock = SampleDock(dictionary);
        ASSERT_TRUE(dock && (*dock)->window);
        // Framed and sized before it is first drawn, its window holds no image
        // of its pixels: every dock opened at start-up would hold one at once.
        EXPECT_FALSE(PXWindowHoldsPixels(GetDockWindowRef((*dock)->window)));
        const auto drawn = Drawn(dock);
        EXPECT_EQ(DisposeDock(dock), noErr);

        ProgramHome home(std::string("theme-pixels-") + (blended ? "blended" : "opaque"));
        const fs::path dockFile = home.Config() / "pelorix" / "Docks" / "Sample.px5d";
        CFRef<CFDataRef> xml(CFPropertyListCreateXMLData(nullptr, dictionary));
        ASSERT_TRUE(xml);
        WriteBytes(dockFile, xml);
        home.WritePrefs(std::string("<key>HaveImportedAppleDock</key><true/>"
                                    "<key>AskedAboutVersionChecking</key><true/>"
                                    "<key>ProcessDockVisible</key><false/>"
                                    "<key>ThemeID</key><string>") +
                        themeId + "</string><key>Docks</key><array><string>file://" +
                        dockFile.string() + "</string></array>");
        Desktop desktop;
        ASSERT_TRUE(desktop.Ready());
        desktop.MovePointerAway();
        const pid_t pid = home.Start();
        ASSERT_TRUE(home.WaitReady(pid)) << "the program did not finish loading";
        unsigned long window = 0;
        ASSERT_TRUE(PXTestWaitFor([&] { return (window = PXTestFindShownWindow(pid, kDockName)); }))
            << "the dock window is mapped";

        // What the screen should show, rows from the top.
        std::vector<UInt32> want(size_t(drawn->width) * size_t(drawn->height));
        for (int y = 0; y < drawn->height; ++y)
            for (int x = 0; x < drawn->width; ++x)
                want[size_t(y) * size_t(drawn->width) + size_t(x)] =
                    OnScreen(drawn->At(x, drawn->height - 1 - y), blended);
        std::vector<UInt32> shown;
        int width = 0, height = 0, differing = 0;
        std::string first;
        // The window is drawn after it is mapped: wait until the screen
        // shows the drawing, or report how it differs at the end.
        PXTestWaitFor([&] {
            if (!desktop.Read(window, &shown, &width, &height) || width != drawn->width ||
                height != drawn->height)
                return false;
            differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = size_t(y) * size_t(width) + size_t(x);
                    if (Close(shown[i], want[i]))
                        continue;
                    if (differing++ == 0)
                        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") drawn " +
                                Hex(want[i]) + " shown " + Hex(shown[i]);
                }
            return differing <= kStrayPixels;
        });
        EXPECT_EQ(width, drawn->width);
        EXPECT_EQ(height, drawn->height);
        EXPECT_LE(differing, kStrayPixels)
            << "the screen differs from the drawing, first at " << first;
        EXPECT_EQ(StopWith(pid, SIGTERM), 0);
    }

    PXTestWindowManager windowManager_;
    PrefsRecord saved_;
};

} // namespace

TEST_F(ThemePixelsE2ETest, WithoutACompositorEachThemeShowsItsDrawingOpaque) {
    for (const char* theme : kShippedThemes)
        ExpectScreenShowsDrawing(theme, false);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ThemePixelsE2ETest, UnderACompositorEachThemeShowsItsDrawingBlended) {
    PXTestCompositor compositor;
    ASSERT_TRUE(compositor.Start());
    for (const char* theme : kShippedThemes)
        ExpectScreenShowsDrawing(theme, true);
    EXPECT_TRUE(alerts.empty());
}
