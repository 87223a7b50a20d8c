// The program's window frames: the dock frame's widget and title rectangles,
// which parts a point hits and which regions it reports with the title bar
// at the top, at the left, without a title bar and with a theme; the
// settings windows' unified title bar; the widget images and their loading;
// the per-window record, pressed and rollover looks; and golden pictures of
// the frames and of the dock's own one-pixel frame, drawn offscreen by the
// real painters.
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockOwnFrame.h"
#include "dockwindow/PXMinimisedDock.h"
#include "dockwindow/PXThemedWindowFrame.h"
#include "dockwindow/PXUnifiedTitleBarFrame.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "theme/PXThemes.h"
#include "theme/golden.h"
#include "theme/theme_trees.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

constexpr WindowAttributes kWidgetAttributes =
    kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowHorizontalZoomAttribute |
    kWindowVerticalZoomAttribute;

std::string Describe(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
           "," + std::to_string(r.right);
}

// A theme whose frame parts have the borders given (top, left, bottom,
// right) at the "Horizontal" position.
std::string BorderPart(const char* part, int t, int l, int b, int r) {
    auto n = [](int v) { return "<integer>" + std::to_string(v) + "</integer>"; };
    return std::string("<key>") + part + "</key><dict><key>Horizontal</key><dict>" +
           "<key>Border</key><dict><key>Top</key>" + n(t) + "<key>Left</key>" + n(l) +
           "<key>Bottom</key>" + n(b) + "<key>Right</key>" + n(r) + "</dict></dict></dict>";
}

class WindowFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(RegisterMetalWindowClass(), noErr);
        ASSERT_EQ(RegisterUnifiedWindowClass(), noErr);
        savedStyle_ = gPrefs.WindowStyle;
        gPrefs.WindowStyle = 1; // Metal
        PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 1; },
                            nullptr);
    }
    void TearDown() override {
        gPrefs.WindowStyle = savedStyle_;
        CFResetField(gPrefs.GlobalTheme);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        for (WindowRef w : windows_)
            DisposeWindow(w);
        PXSetAlertResponder(nullptr, nullptr);
    }

    // A dock of the given settings whose window's structure port is width x
    // height, with all three widget attributes (and the side title bar when
    // left).
    DockHandle FramedDock(SInt16 width, SInt16 height, bool titleBar, bool left,
                          bool drawer = false) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Mine"), 2, 1, 1), noErr);
        (*dock)->titlebar = titleBar;
        (*dock)->titlebarPosition = left;
        (*dock)->isDrawer = drawer;
        WindowRef w = Window(dock);
        // The window was made for the dock's settings before these changes.
        const WindowAttributes side = kWindowSideTitlebarAttribute;
        ChangeWindowAttributes(w, kWidgetAttributes | (left ? side : 0), left ? 0 : side);
        ReshapeCustomWindow(w);
        Rect structure;
        GetWindowBounds(w, kWindowStructureRgn, &structure);
        structure.right = SInt16(structure.left + width);
        structure.bottom = SInt16(structure.top + height);
        SetWindowBounds(w, kWindowStructureRgn, &structure);
        return dock;
    }
    // The same whose content port is width x height, for what the dock
    // itself draws inside the frame.
    DockHandle ContentSizedDock(SInt16 width, SInt16 height) {
        DockHandle dock = FramedDock(width, height, true, false);
        SizeWindow(Window(dock), width, height, false);
        return dock;
    }
    static WindowRef Window(DockHandle dock) { return GetDockWindowRef((*dock)->window); }

    // The global point of a structure-local one.
    static Point Global(WindowRef w, SInt16 v, SInt16 h) {
        Point origin = PXGetPortGlobalOrigin(GetWindowStructurePort(w));
        return Point{SInt16(origin.v + v), SInt16(origin.h + h)};
    }
    // A frame's answers, asked through its window definition as a window
    // asks them.
    using DefProc = SInt32 (*)(SInt16, WindowRef, SInt16, void*);
    static SInt32 HitTest(DefProc proc, WindowRef w, Point global) {
        return proc(0, w, kWindowMsgHitTest, &global);
    }
    static Rect LocalRegion(WindowRef w, DefProc proc, WindowRegionCode code, OSStatus* result) {
        RgnHandle rgn = NewRgn();
        GetWindowRegionRec rec{rgn, code};
        *result = OSStatus(proc(0, w, kWindowMsgGetRegion, &rec));
        Rect r;
        GetRegionBounds(rgn, &r);
        DisposeRgn(rgn);
        Point origin = PXGetPortGlobalOrigin(GetWindowStructurePort(w));
        if (!EmptyRect(&r))
            OffsetRect(&r, SInt16(-origin.h), SInt16(-origin.v));
        return r;
    }

    WindowRef UnifiedWindow(SInt16 width, SInt16 height, WindowAttributes attributes) {
        Rect bounds = {100, 100, SInt16(100 + height), SInt16(100 + width)};
        WindowRef w = nullptr;
        EXPECT_EQ(CreateCustomWindow(gUnifiedWindowFrameClass, kDocumentWindowClass, attributes,
                                     &bounds, &w),
                  noErr);
        windows_.push_back(w);
        // The whole window, title bar included, is width x height.
        SetWindowBounds(w, kWindowStructureRgn, &bounds);
        return w;
    }

    UInt8 savedStyle_ = 0;
    std::vector<WindowRef> windows_;
};

// ---- Dock frame geometry and hit testing ----------------------------------------

TEST_F(WindowFrames, HitTestingTheStyleFrameWithTheTitleBarAtTheTopAndAtTheLeft) {
    struct Case {
        bool left;
        SInt16 v, h;
        SInt32 part;
    } cases[] = {
        // Title bar across the top: widgets 8 pixels square, 12 apart.
        {false, 4, 4, kFramePartClose},
        {false, 11, 11, kFramePartClose},
        {false, 8, 20, kFramePartCollapse},
        {false, 8, 32, kFramePartZoomOut},
        {false, 8, 14, kFramePartDrag}, // between two widgets
        {false, 8, 70, kFramePartDrag}, // the title
        {false, 16, 4, kFramePartContent},
        {false, 2, 50, kFramePartDrag},  // top border
        {false, 78, 50, kFramePartDrag}, // bottom border
        {false, 40, 98, kFramePartDrag}, // right border
        {false, 40, 40, kFramePartContent},
        // Title bar down the left side: the same widgets running downwards.
        {true, 4, 4, kFramePartClose},
        {true, 20, 8, kFramePartCollapse},
        {true, 32, 8, kFramePartZoomOut},
        {true, 2, 20, kFramePartDrag}, // top border
        {true, 4, 16, kFramePartContent},
        {true, 60, 8, kFramePartDrag},
    };
    for (const Case& k : cases) {
        DockHandle dock = FramedDock(100, 80, true, k.left);
        EXPECT_EQ(HitTest(MetalWindowDefProc, Window(dock), Global(Window(dock), k.v, k.h)), k.part)
            << (k.left ? "left " : "top ") << k.v << "," << k.h;
        DisposeAllDocks();
    }
}

TEST_F(WindowFrames, WidgetsNeedTheTitleBarTheirAttributeAndRoomAlongTheBar) {
    // No title bar, a drawer, or a missing attribute: the place of the widget
    // is only frame to drag by.
    DockHandle plain = FramedDock(100, 80, false, false);
    EXPECT_EQ(HitTest(MetalWindowDefProc, Window(plain), Global(Window(plain), 8, 8)),
              kFramePartDrag);
    DockHandle drawer = FramedDock(100, 80, true, false, true);
    EXPECT_EQ(HitTest(MetalWindowDefProc, Window(drawer), Global(Window(drawer), 8, 8)),
              kFramePartDrag);
    DockHandle noZoom = FramedDock(100, 80, true, false);
    ChangeWindowAttributes(Window(noZoom), 0,
                           kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute);
    EXPECT_EQ(HitTest(MetalWindowDefProc, Window(noZoom), Global(Window(noZoom), 8, 32)),
              kFramePartDrag);
    EXPECT_EQ(HitTest(MetalWindowDefProc, Window(noZoom), Global(Window(noZoom), 8, 8)),
              kFramePartClose);

    // The bar's length decides which widgets and whether the title show.
    struct Case {
        SInt16 width;
        bool close, collapse, zoom, title;
    } cases[] = {{16, false, false, false, false}, {17, true, false, false, false},
                 {40, true, false, false, false},  {41, true, true, true, false},
                 {52, true, true, true, false},    {53, true, true, true, true}};
    for (const Case& k : cases) {
        DockHandle dock = FramedDock(k.width, 60, true, false);
        WindowRef w = Window(dock);
        Rect frame;
        GetPortBounds(GetWindowStructurePort(w), &frame);
        EXPECT_EQ(MetalCloseIsShown(w, frame, false, true, dock), k.close) << k.width;
        EXPECT_EQ(MetalCollapseIsShown(w, frame, false, true, dock), k.collapse) << k.width;
        EXPECT_EQ(MetalZoomIsShown(w, frame, false, true, dock), k.zoom) << k.width;
        EXPECT_EQ(MetalTitleIsShown(w, frame, false, true, dock), k.title) << k.width;
        OSStatus result;
        LocalRegion(w, MetalWindowDefProc, kFrameTitleTextRgn, &result);
        EXPECT_EQ(result, k.title ? noErr : eventNotHandledErr) << k.width;
        DisposeAllDocks();
    }
}

TEST_F(WindowFrames, RegionsOfTheStyleFrame) {
    struct Case {
        bool left;
        WindowRegionCode code;
        OSStatus result;
        Rect local;
    } cases[] = {{false, kWindowStructureRgn, noErr, {0, 0, 80, 100}},
                 {false, kWindowContentRgn, noErr, {16, 4, 76, 96}},
                 {true, kWindowContentRgn, noErr, {4, 16, 76, 96}},
                 {false, kWindowOpaqueRgn, noErr, {0, 0, 0, 0}},
                 {false, kFrameCloseBoxRgn, noErr, {4, 4, 12, 12}},
                 {false, kFrameCollapseBoxRgn, noErr, {4, 16, 12, 24}},
                 {false, kFrameZoomBoxRgn, noErr, {4, 28, 12, 36}},
                 {true, kFrameZoomBoxRgn, noErr, {28, 4, 36, 12}},
                 {false, kFrameTitleTextRgn, noErr, {1, 40, 14, 96}},
                 {true, kFrameTitleTextRgn, noErr, {40, 1, 76, 14}},
                 {false, 40, eventNotHandledErr, {0, 0, 0, 0}}};
    for (const Case& k : cases) {
        DockHandle dock = FramedDock(100, 80, true, k.left);
        OSStatus result;
        Rect r = LocalRegion(Window(dock), MetalWindowDefProc, k.code, &result);
        EXPECT_EQ(result, k.result) << k.code;
        if (k.result == noErr) {
            EXPECT_EQ(Describe(r), Describe(k.local)) << k.code << (k.left ? " left" : " top");
        }
        DisposeAllDocks();
    }
}

TEST_F(WindowFrames, AThemeGivesTheBordersWidgetsAndTitleOfTheFrame) {
    gPrefs.GlobalTheme =
        ThemeFromText(BorderPart("Window", 20, 6, 5, 7) + BorderPart("Close", 5, 6, 15, 16) +
                      BorderPart("Collapse", 5, 20, 15, 30) + BorderPart("Zoom", 5, 200, 15, 210) +
                      BorderPart("TitlebarText", 2, 40, 18, 10))
            .release();
    DockHandle dock = FramedDock(120, 80, true, false);
    ASSERT_TRUE(DockHasTheme(dock));
    WindowRef w = Window(dock);
    struct Case {
        SInt16 v, h;
        SInt32 part;
    } hits[] = {{10, 10, kFramePartClose}, {10, 25, kFramePartCollapse},
                {10, 100, kFramePartDrag}, {20, 6, kFramePartContent},
                {19, 6, kFramePartDrag},   {74, 112, kFramePartContent},
                {75, 50, kFramePartDrag},  {40, 113, kFramePartDrag}};
    for (const Case& k : hits)
        EXPECT_EQ(HitTest(MetalWindowDefProc, w, Global(w, k.v, k.h)), k.part) << k.v << "," << k.h;
    OSStatus result;
    EXPECT_EQ(Describe(LocalRegion(w, MetalWindowDefProc, kWindowContentRgn, &result)),
              "20,6,75,113");
    EXPECT_EQ(Describe(LocalRegion(w, MetalWindowDefProc, kWindowStructureRgn, &result)),
              "0,0,80,120");
    EXPECT_EQ(Describe(LocalRegion(w, MetalWindowDefProc, kFrameTitleTextRgn, &result)),
              "2,40,18,110");
    // The zoom widget lies outside the frame: not shown, not reported.
    LocalRegion(w, MetalWindowDefProc, kFrameZoomBoxRgn, &result);
    EXPECT_EQ(result, eventNotHandledErr);
    Rect frame;
    GetPortBounds(GetWindowStructurePort(w), &frame);
    EXPECT_FALSE(MetalZoomIsShown(w, frame, false, true, dock));

    // A drawer with the theme's frame: framed, but without widgets or title.
    (*dock)->isDrawer = true;
    EXPECT_FALSE(MetalCloseIsShown(w, frame, false, true, dock));
    EXPECT_FALSE(MetalCollapseIsShown(w, frame, false, true, dock));
    EXPECT_FALSE(MetalTitleIsShown(w, frame, false, true, dock));
}

TEST_F(WindowFrames, AnInvertedThemedTitleGivesNoTitle) {
    gPrefs.GlobalTheme =
        ThemeFromText(BorderPart("Window", 20, 6, 5, 7) + BorderPart("TitlebarText", 2, 90, 18, 60))
            .release();
    DockHandle dock = FramedDock(120, 80, true, false);
    Rect frame;
    GetPortBounds(GetWindowStructurePort(Window(dock)), &frame);
    EXPECT_TRUE(EmptyRect(&frame) == false);
    Rect title = GetMetalTitleTextRect(frame, false, true, dock);
    EXPECT_EQ(Describe(title), "0,0,0,0");
    EXPECT_FALSE(MetalTitleIsShown(Window(dock), frame, false, true, dock));
}

// ---- The class, its record, pressed and rollover looks ---------------------------

TEST_F(WindowFrames, TheDefinitionKeepsARecordThatFollowsPressesAndTheMouse) {
    Rect bounds = {200, 200, 280, 320};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateCustomWindow(gThemedWindowFrameClass, kDocumentWindowClass, kWidgetAttributes,
                                 &bounds, &w),
              noErr);
    windows_.push_back(w);
    FrameWidgetState* state = GetFrameWidgetState(w);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->closePressed || state->zoomPressed || state->collapsePressed ||
                 state->mouseInWidgets || state->trackingRegion);
    // The window asks the definition for its regions: without a dock, the
    // style frame's borders round the content it was made with.
    RgnHandle rgn = NewRgn();
    ASSERT_EQ(GetWindowRegion(w, kWindowContentRgn, rgn), noErr);
    Rect content, structure;
    GetRegionBounds(rgn, &content);
    EXPECT_EQ(Describe(content), "200,200,280,320");
    ASSERT_EQ(GetWindowBounds(w, kWindowStructureRgn, &structure), noErr);
    EXPECT_EQ(Describe(structure), "184,196,284,324");
    DisposeRgn(rgn);

    // Shown: a tracking region over the widgets; the mouse going in and out
    // of it turns the rollover look on and off.
    ShowWindow(w);
    ASSERT_NE(state->trackingRegion, nullptr);
    PXWindowPointerMoved(w, Point{192, 204}, false);
    EXPECT_TRUE(state->mouseInWidgets);
    PXWindowPointerMoved(w, Point{192, 250}, false);
    EXPECT_FALSE(state->mouseInWidgets);
    PXWindowPointerMoved(w, Point{192, 230}, false);
    EXPECT_TRUE(state->mouseInWidgets);
    PXWindowPointerMoved(w, Point{192, 230}, true); // left the window
    EXPECT_FALSE(state->mouseInWidgets);
    HideWindow(w);
    EXPECT_EQ(state->trackingRegion, nullptr);
}

TEST_F(WindowFrames, TwoPressesLeaveAWidgetUnpressed) {
    DockHandle dock = FramedDock(100, 80, true, false);
    WindowRef w = Window(dock);
    AttachFrameWidgetState(w);
    FrameWidgetState* state = GetFrameWidgetState(w);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(MetalWindowDrawPart(w, kFramePartClose), eventNotHandledErr);
    EXPECT_TRUE(state->closePressed);
    EXPECT_EQ(MetalWindowDrawPart(w, kFramePartZoomIn), eventNotHandledErr);
    EXPECT_TRUE(state->zoomPressed);
    MetalWindowDrawPart(w, kFramePartClose);
    EXPECT_FALSE(state->closePressed);
    EXPECT_TRUE(state->zoomPressed);
    EXPECT_FALSE(state->collapsePressed);
    DetachFrameWidgetState(w);
    EXPECT_EQ(GetFrameWidgetState(w), nullptr);
}

TEST(WindowFrameClasses, AMissingWidgetImageRegistersNothing) {
    // CTest runs each test in a process of its own: nothing is registered
    // yet.
    char folder[] = "/tmp/pelorix-frames-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    PXSetBundlePath(folder);
    EXPECT_EQ(RegisterMetalWindowClass(), kMissingFrameImageErr);
    EXPECT_EQ(gThemedWindowFrameClass, nullptr);
    EXPECT_EQ(RegisterUnifiedWindowClass(), kMissingFrameImageErr);
    EXPECT_EQ(gUnifiedWindowFrameClass, nullptr);
    PXSetBundlePath(PX_BUNDLE_DIR);
    EXPECT_EQ(RegisterMetalWindowClass(), noErr);
    EXPECT_NE(gThemedWindowFrameClass, nullptr);
    EXPECT_EQ(RegisterUnifiedWindowClass(), noErr);
    EXPECT_NE(gUnifiedWindowFrameClass, nullptr);
    rmdir(folder);
}

// ---- Unified title bar ----------------------------------------------------------

TEST_F(WindowFrames, UnifiedTitleBarWidthsRegionsAndHits) {
    struct Case {
        SInt16 width;
        bool close, collapse, title;
    } cases[] = {{16, false, false, false},
                 {17, true, false, false},
                 {41, true, true, false},
                 {53, true, true, true}};
    for (const Case& k : cases) {
        WindowRef w =
            UnifiedWindow(k.width, 60, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute);
        OSStatus result;
        LocalRegion(w, UnifiedWindowDefProc, kFrameCloseBoxRgn, &result);
        EXPECT_EQ(result, k.close ? noErr : eventNotHandledErr) << k.width;
        LocalRegion(w, UnifiedWindowDefProc, kFrameCollapseBoxRgn, &result);
        EXPECT_EQ(result, k.collapse ? noErr : eventNotHandledErr) << k.width;
        LocalRegion(w, UnifiedWindowDefProc, kFrameTitleTextRgn, &result);
        EXPECT_EQ(result, k.title ? noErr : eventNotHandledErr) << k.width;
        // The settings windows have no zoom attribute: never reported.
        LocalRegion(w, UnifiedWindowDefProc, kFrameZoomBoxRgn, &result);
        EXPECT_EQ(result, eventNotHandledErr) << k.width;
    }
    WindowRef w = UnifiedWindow(200, 100, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute);
    OSStatus result;
    Rect structure = LocalRegion(w, UnifiedWindowDefProc, kWindowStructureRgn, &result);
    Rect content = LocalRegion(w, UnifiedWindowDefProc, kWindowContentRgn, &result);
    EXPECT_EQ(Describe(content), "22,0,100,200");
    EXPECT_EQ(Describe(structure), "0,0,100,200"); // exactly 22 taller, no wider
    struct Hit {
        SInt16 v, h;
        SInt32 part;
    } hits[] = {{4, 8, kFramePartClose},  {18, 21, kFramePartClose}, {10, 30, kFramePartCollapse},
                {10, 55, kFramePartDrag}, {10, 100, kFramePartDrag}, {22, 10, kFramePartContent}};
    for (const Hit& k : hits)
        EXPECT_EQ(HitTest(UnifiedWindowDefProc, w, Global(w, k.v, k.h)), k.part)
            << k.v << "," << k.h;
}

// ---- Golden pictures ------------------------------------------------------------

class FrameGoldens : public WindowFrames {
protected:
    // The frame of the window drawn into an offscreen canvas of its size.
    void ExpectFrame(WindowRef w, void (*draw)(CGContextRef, WindowRef), const char* name) {
        Rect frame;
        GetPortBounds(GetWindowStructurePort(w), &frame);
        PXTestCanvas canvas(frame.right, frame.bottom);
        draw(canvas.ctx, w);
        ExpectMatchesGolden(canvas, name, 6);
    }
};

TEST_F(FrameGoldens, StyleFramesActiveInactiveOpaqueAndTranslucent) {
    struct Case {
        UInt8 style;
        bool left, floats, translucent;
        const char* name;
    } cases[] = {{1, false, true, false, "frame-metal-active"},
                 {1, false, false, false, "frame-metal-inactive"},
                 {4, true, true, false, "frame-tiger-left-active"},
                 {2, false, true, true, "frame-black-opaque-without-compositor"},
                 {3, false, false, false, "frame-white-inactive"}};
    for (const Case& k : cases) {
        gPrefs.WindowStyle = k.style;
        DockHandle dock = FramedDock(k.left ? 60 : 120, k.left ? 120 : 60, true, k.left);
        // A dock that floats for good draws its frame active. A translucent one
        // is drawn opaque where the display cannot blend (no compositor).
        (*dock)->utilityClass = k.floats;
        (*dock)->useTranslucency = k.translucent;
        (*dock)->backgroundTranslucency = k.translucent ? 128 : 0;
        SetWindowTitleWithCFString(Window(dock), CFSTR("Dock"));
        ExpectFrame(Window(dock), DrawMetalFrame, k.name);
        DisposeAllDocks();
    }
}

TEST_F(FrameGoldens, WidgetLooksPressedAndRolledOver) {
    DockHandle dock = FramedDock(120, 60, true, false);
    (*dock)->utilityClass = true;
    WindowRef w = Window(dock);
    AttachFrameWidgetState(w);
    FrameWidgetState* state = GetFrameWidgetState(w);
    ASSERT_NE(state, nullptr);
    PXTestCanvas canvas(40, 16);
    CGRect frame = CGRectMake(0, 0, 40, 16);
    FramePortScope scope(w);
    DrawMetalCloseWidget(canvas.ctx, CGRectMake(4, 4, 8, 8), frame, true, true, true, false, false,
                         true, dock, false);
    DrawMetalCollapseWidget(canvas.ctx, CGRectMake(16, 4, 8, 8), frame, true, false, false, false,
                            false, true, dock, false);
    DrawMetalZoomWidget(canvas.ctx, CGRectMake(28, 4, 8, 8), frame, false, false, false, false,
                        true, true, dock, false);
    ExpectMatchesGolden(canvas, "frame-widgets-pressed-inactive-rollover", 6);
    DetachFrameWidgetState(w);
}

TEST_F(FrameGoldens, ThemedFrameFromAShippedTheme) {
    gPrefs.GlobalTheme = CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.classic"));
    ASSERT_NE(gPrefs.GlobalTheme, nullptr);
    DockHandle dock = FramedDock(140, 70, true, false);
    (*dock)->utilityClass = true;
    SetWindowTitleWithCFString(Window(dock), CFSTR("Dock"));
    ExpectFrame(Window(dock), DrawMetalFrame, "frame-themed-classic");
}

TEST_F(FrameGoldens, UnifiedTitleBarActiveInactiveAndModified) {
    WindowRef w = UnifiedWindow(200, 40, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute);
    SetWindowTitleWithCFString(w, CFSTR("Preferences"));
    ExpectFrame(w, DrawUnifiedFrame, "frame-unified-inactive");
    ASSERT_EQ(SetWindowModified(w, true), noErr);
    EXPECT_TRUE(IsWindowModified(w));
    ExpectFrame(w, DrawUnifiedFrame, "frame-unified-inactive-modified");
    SelectWindow(w);
    ASSERT_TRUE(PXTestWaitFor([&] { return IsWindowHilited(w) != 0; }));
    ExpectFrame(w, DrawUnifiedFrame, "frame-unified-active-modified");
}

TEST_F(FrameGoldens, DockOwnFrameInEachStyle) {
    struct Case {
        UInt8 style;
        float alpha;
        UInt8 slotStyle;
        const char* name;
    } cases[] = {{1, -1, 0, "own-frame-metal"},
                 {1, -1, 26, "own-frame-metal-metal-slots"},
                 {2, 0.5f, 0, "own-frame-black-translucent"},
                 {3, -1, 0, "own-frame-white"},
                 {4, -1, 0, "own-frame-tiger"}};
    for (const Case& k : cases) {
        gPrefs.WindowStyle = k.style;
        gPrefs.TabBackgroundStyle = 0;
        DockHandle dock = ContentSizedDock(40, 30);
        ASSERT_NE(GetLayerRecord(dock, 1), nullptr);
        GetLayerRecord(dock, 1)->slotStyle = k.slotStyle;
        PXTestCanvas canvas(40, 30);
        // A grey content so the ring stands out in the picture.
        CGContextSetRGBFillColor(canvas.ctx, 0.5, 0.5, 0.5, 1);
        CGContextFillRect(canvas.ctx, CGRectMake(0, 0, 40, 30));
        DockDrawInfo info{};
        info.windowRect = info.portRect = CGRectMake(0, 0, 40, 30);
        ASSERT_EQ(DrawDockOwnFrame(dock, canvas.ctx, info, k.alpha), noErr);
        ExpectMatchesGolden(canvas, k.name, 4);
        DisposeAllDocks();
    }
}

TEST_F(FrameGoldens, DockOwnFrameFollowsTheContentBesideTabsOfTheWindowsLook) {
    // Translucent black tabs beside translucent black window style: the dark
    // line goes round the content, so the ring beside the tab strip keeps
    // only the translucent frame.
    gPrefs.WindowStyle = 2;
    gPrefs.TabBackgroundStyle = 7;
    DockHandle dock = ContentSizedDock(40, 30);
    (*dock)->layerTabs = true;
    (*dock)->layerTabPosition = 1;
    Rect port = GetDockWindowPortRect(dock), content;
    ASSERT_EQ(GetDockContentRect(dock, &content), noErr);
    FramePortScope scope(Window(dock), false);
    PXTestCanvas canvas(port.right, port.bottom);
    DockDrawInfo info{};
    info.windowRect = info.portRect = FrameCGRect(port);
    ASSERT_EQ(DrawDockOwnFrame(dock, canvas.ctx, info, -1), noErr);
    ExpectMatchesGolden(canvas, "own-frame-black-tabs", 4);
    // Top edge beside the tabs: the 0.66 frame alone; left edge beside the
    // content: the 0.66 frame under the dark line.
    const int top = port.bottom - 1;
    EXPECT_EQ(canvas.Alpha(port.right / 2, top), 168);
    EXPECT_GT(canvas.Alpha(0, port.bottom - content.top - 2), 168);
}

TEST_F(FrameGoldens, AMinimisedTilesDarkLineFollowsThePortAndTheSlotStyleAlone) {
    // The tile shows no tab strip: with tabs set, its dark line still goes
    // round the port, and slots in the window's look still leave it out.
    gPrefs.WindowStyle = 2;
    gPrefs.TabBackgroundStyle = 7;
    DockHandle dock = ContentSizedDock(40, 30);
    (*dock)->layerTabs = true;
    (*dock)->layerTabPosition = 1;
    Rect port = GetDockWindowPortRect(dock);
    FramePortScope scope(Window(dock), false);
    DockDrawInfo info{};
    info.windowRect = info.portRect = FrameCGRect(port);
    auto topMiddle = [&](OSStatus (*draw)(DockHandle, CGContextRef, const DockDrawInfo&, float)) {
        PXTestCanvas canvas(port.right, port.bottom);
        EXPECT_EQ(draw(dock, canvas.ctx, info, kOpaqueOwnFrame), noErr);
        return canvas.At(port.right / 2, port.bottom - 1);
    };
    EXPECT_EQ(topMiddle(DrawDockOwnFrame) >> 24, 168u); // the 0.66 frame alone
    const uint32_t tile = topMiddle(DrawMinimisedDockOwnFrame);
    EXPECT_GT(tile >> 24, 168u); // the dark line over it
    (*dock)->layerTabs = false;
    EXPECT_EQ(topMiddle(DrawDockOwnFrame), tile);

    gPrefs.WindowStyle = 1;
    (*dock)->layerTabs = true;
    ASSERT_NE(GetLayerRecord(dock, 1), nullptr);
    GetLayerRecord(dock, 1)->slotStyle = 26; // metal slots
    const uint32_t metalTile = topMiddle(DrawMinimisedDockOwnFrame);
    EXPECT_NE(topMiddle(DrawDockOwnFrame), metalTile); // beside tabs: the dark line
    (*dock)->layerTabs = false;
    EXPECT_EQ(topMiddle(DrawDockOwnFrame), metalTile); // no dark line on either
    EXPECT_EQ(DrawMinimisedDockOwnFrame(nullptr, nullptr, info, kOpaqueOwnFrame), paramErr);

    // The tile's drawing puts the frame round the tile, which stays inside.
    (*dock)->minimised = true;
    (*dock)->drawIconInMinimisedDock = false;
    GetLayerRecord(dock, 1)->slotStyle = 0;
    DockDrawInfo tileInfo;
    InitDockDrawInfo(&tileInfo, dock);
    PXTestCanvas canvas(port.right, port.bottom);
    ASSERT_EQ(DrawMinimisedDock(dock, false, canvas.ctx, tileInfo, true), noErr);
    const uint32_t ring = canvas.At(port.right / 2, port.bottom - 1);
    EXPECT_GT(ring >> 24, 0u);
    // The same record's window rectangle covers the frame round the
    // content, as the frame's own drawing does.
    info = tileInfo;
    EXPECT_EQ(ring, topMiddle(DrawMinimisedDockOwnFrame));
}

TEST_F(FrameGoldens, AquaDrawsNoOwnFrame) {
    gPrefs.WindowStyle = 0;
    DockHandle dock = ContentSizedDock(40, 30);
    PXTestCanvas canvas(40, 30);
    DockDrawInfo info{};
    info.windowRect = info.portRect = CGRectMake(0, 0, 40, 30);
    EXPECT_EQ(DrawDockOwnFrame(dock, canvas.ctx, info, -1), noErr);
    EXPECT_EQ(canvas.Painted(0, 0, 40, 30), 0);
    EXPECT_EQ(DrawDockOwnFrame(nullptr, canvas.ctx, info, -1), paramErr);
}

} // namespace
