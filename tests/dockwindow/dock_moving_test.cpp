// Docks moved, resized, minimised and popped open with the real pointer
// under the test display's window manager: the test drives the pointer and
// keys through XTest, and reads the dock's window back from X and its record
// from the dock; undo puts the place or the grid back.
#include "../items/SlotFixture.h"
#include "app/DockUndoer.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockMoving.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockResizing.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "model/PXDockSetters.h"
#include "platform/events/Keyboard.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"
#include "windows/PXAnchorWindow.h"
#include "windows/PXStatusMessageWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kStepMillis = 60; // between the steps of a drag

class DockMovingTest : public SlotTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        SlotTest::SetUp();
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        gDockUndoer = &undoer_;
        gPrefs.ClickDocksToAddItems = false;
        gPrefs.ShowToolTips = false;
        gPrefs.UseSounds = 0;
        savedStartup_ = gStartupFinished;
        Move(Point{900, 1200});
        ASSERT_EQ(GetDominantScreenRect(&kEverywhere, &screen_, true), noErr);
    }

    void TearDown() override {
        if (display_) {
            XTestFakeButtonEvent(display_, 1, False, 0);
            for (const char* key : {"Alt_L", "Control_L", "Shift_L"})
                XTestFakeKeyEvent(display_, Code(key), False, 0);
            XCloseDisplay(display_);
        }
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
        gStartupFinished = savedStartup_;
        gPrefs = saved_;
        UpdateNeedMouseTracking();
        SlotTest::TearDown();
    }

    // A shown dock of columns x rows empty slots, frameless, at place.
    DockHandle MakeShownDock(SInt16 columns, SInt16 rows, Point place) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Moving"), columns, rows, 1), noErr);
        if (!dock || !(*dock)->window)
            return nullptr;
        (*dock)->iconSize = 48;
        (*dock)->showName = false;
        (*dock)->titlebar = false;
        (*dock)->position = place;
        EXPECT_EQ(MoveDockWindowOnScreen(dock, place, false, false), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(ShowDockWindow(dock, true), noErr);
        EXPECT_EQ(DrawDockWindow(dock), noErr);
        EXPECT_TRUE(PXTestWaitFor([&] { return X(dock).mapped; }));
        return dock;
    }

    static PXXWindowInfo X(DockHandle dock) {
        PXXWindowInfo info{};
        PXQueryXWindow(PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window)), &info);
        return info;
    }
    // The window on X is where the dock's window says it is.
    static bool XShowsAt(DockHandle dock, int x, int y) {
        const PXXWindowInfo info = X(dock);
        return info.x == x && info.y == y;
    }
    static Rect Content(DockHandle dock) {
        Rect r{};
        GetDockWindowBounds((*dock)->window, &r);
        return r;
    }

    KeyCode Code(const char* name) { return XKeysymToKeycode(display_, XStringToKeysym(name)); }
    void Key(const char* name, bool down) {
        XTestFakeKeyEvent(display_, Code(name), down, 0);
        XFlush(display_);
    }
    void Move(Point to, unsigned delay = 0) {
        XTestFakeMotionEvent(display_, -1, to.h, to.v, delay);
        XFlush(display_);
    }
    // Presses at from, moves in steps to to and releases there; waits until
    // the gesture is over.
    void Drag(Point from, Point to) {
        Move(from);
        PXSyncDisplay();
        PXRunEventLoopFor(0.1);
        XTestFakeButtonEvent(display_, 1, True, 0);
        constexpr int kSteps = 6;
        for (int i = 1; i <= kSteps; ++i)
            Move(Point{SInt16(from.v + (to.v - from.v) * i / kSteps),
                       SInt16(from.h + (to.h - from.h) * i / kSteps)},
                 kStepMillis);
        XTestFakeButtonEvent(display_, 1, False, kStepMillis);
        XFlush(display_);
        PXSyncDisplay();
        EXPECT_TRUE(PXTestWaitFor([] { return !Button(); }));
        PXRunEventLoopFor(0.3);
    }

    // The steps and the release of a drag that the program tracks itself,
    // each sent from its event loop a step's time after the last: however
    // long the program takes to start tracking (a loaded machine, the
    // sanitizer build), its tracking sees every step with the button held.
    class StepsFromTheLoop {
    public:
        StepsFromTheLoop(Display* display, Point from, Point to)
            : display_(display), from_(from), to_(to) {
            constexpr double kStepSeconds = kStepMillis / 1000.0;
            EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), kStepSeconds, kStepSeconds, Step,
                                            this, &timer_),
                      noErr);
        }
        ~StepsFromTheLoop() { RemoveEventLoopTimer(timer_); }
        // Sends what the loop did not, the release last.
        void Finish() {
            while (Next()) {
            }
        }

    private:
        static constexpr int kSteps = 6;
        static void Step(EventLoopTimerRef, void* self) {
            static_cast<StepsFromTheLoop*>(self)->Next();
        }
        bool Next() {
            if (sent_ > kSteps)
                return false;
            if (++sent_ <= kSteps)
                XTestFakeMotionEvent(display_, -1, from_.h + (to_.h - from_.h) * sent_ / kSteps,
                                     from_.v + (to_.v - from_.v) * sent_ / kSteps, 0);
            else
                XTestFakeButtonEvent(display_, 1, False, 0);
            XFlush(display_);
            return true;
        }
        Display* display_;
        Point from_, to_;
        int sent_ = 0;
        EventLoopTimerRef timer_ = nullptr;
    };

    // An option-drag from beside the dock's right side. Openbox moves a
    // window itself on an Alt-drag (a binding of its own), so the press is
    // handed to the dock as its window hands on a mouse-down, while the
    // button is held on the desktop and the pointer's path is real.
    void OptionDrag(DockHandle dock, Point from, Point to, EventModifiers more,
                    std::initializer_list<const char*> keys = {}) {
        for (const char* key : keys)
            Key(key, true);
        Move(from);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        PXSyncDisplay();
        ASSERT_TRUE(PXTestWaitFor([] { return Button(); }));
        EventRecord press{};
        press.what = mouseDown;
        press.where = from;
        press.when = TickCount();
        press.modifiers = EventModifiers(optionKey | more);
        {
            StepsFromTheLoop steps(display_, from, to);
            EXPECT_EQ(DockMouseDown(dock, &press), noErr);
            steps.Finish();
        }
        // Let go of the keys only once the drag is over, as a person does: a
        // loaded machine may first see the last step with the button up.
        for (const char* key : keys)
            XTestFakeKeyEvent(display_, Code(key), False, 0);
        XFlush(display_);
        EXPECT_TRUE(PXTestWaitFor([] { return !Button(); }));
        PXRunEventLoopFor(0.3);
    }
    static Point Beside(DockHandle dock) {
        const Rect r = Content(dock);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16(r.right + 10)};
    }

    static constexpr Rect kEverywhere = {0, 0, 1, 1};
    Display* display_ = nullptr;
    TDockUndoer undoer_;
    Boolean savedStartup_ = false;
    Rect screen_{};
};

TEST_F(DockMovingTest, AnOptionDragMovesTheDockSnappedToTheScreenEdgeAndUndoPutsItBack) {
    DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    const Point grip = Beside(dock);
    // Released with the window's left 3 pixels inside the screen's: within
    // snapping distance of the edge.
    const SInt16 dh = SInt16(screen_.left + 3 - Content(dock).left);
    OptionDrag(dock, grip, Point{SInt16(grip.v + 40), SInt16(grip.h + dh)}, 0);
    EXPECT_TRUE(PXTestWaitFor([&] { return XShowsAt(dock, screen_.left, 340); }))
        << "at " << X(dock).x << "," << X(dock).y;
    EXPECT_EQ((*dock)->position.h, screen_.left);
    EXPECT_EQ((*dock)->position.v, 340);
    EXPECT_TRUE((*dock)->windowPositioning) << "the anchor the drag ended with is kept";
    EXPECT_TRUE(PXTestWaitFor([] { return FindAnchorWindow() == nullptr; }))
        << "the anchor mark went with the drag";

    undoer_.Undo();
    EXPECT_TRUE(PXTestWaitFor([&] { return XShowsAt(dock, 300, 300); }));
    EXPECT_EQ((*dock)->position.h, 300);
    EXPECT_EQ(0, alerts_);
}

// What an overlay window showed on X while the button was held, sampled by
// a timer of the program while a drag runs.
class OverlaySampler {
public:
    explicit OverlaySampler(std::function<LWindow*()> find) : find_(std::move(find)) {
        constexpr double kSampleSeconds = 1.0 / 120;
        EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), kSampleSeconds, kSampleSeconds, Sample,
                                        this, &timer_),
                  noErr);
    }
    ~OverlaySampler() { RemoveEventLoopTimer(timer_); }
    const std::vector<PXXWindowInfo>& Shown() const { return shown_; }

private:
    static void Sample(EventLoopTimerRef, void* data) {
        auto* self = static_cast<OverlaySampler*>(data);
        LWindow* window = self->find_();
        PXXWindowInfo info{};
        if (window && Button() &&
            PXQueryXWindow(PXGetNativeWindowFromWindowRef(window->GetMacWindow()), &info) &&
            info.mapped)
            self->shown_.push_back(info);
    }
    std::function<LWindow*()> find_;
    EventLoopTimerRef timer_ = nullptr;
    std::vector<PXXWindowInfo> shown_;
};

TEST_F(DockMovingTest, TheAnchorMarkGlidesToANewAnchorWhileTheDockIsDragged) {
    DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    OverlaySampler samples([]() -> LWindow* { return FindAnchorWindow(); });
    // From the screen's left third to its right third: the anchor changes.
    const Point grip = Beside(dock);
    OptionDrag(dock, grip, Point{grip.v, SInt16(grip.h + 700)}, 0);
    const std::vector<PXXWindowInfo>& shown = samples.Shown();
    ASSERT_FALSE(shown.empty()) << "the mark was never seen during the drag";

    // A mark at rest sits at one of the nine anchors; one seen elsewhere
    // was on its way between two.
    const PXXWindowInfo& first = shown.front();
    auto atAnAnchor = [&](const PXXWindowInfo& x) {
        for (UInt8 anchor = 1; anchor <= 9; ++anchor) {
            const Point at =
                AnchorMarkTopLeft(screen_, anchor, SInt16(first.width), SInt16(first.height));
            if (x.x == at.h && x.y == at.v)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(atAnAnchor(first)) << "first seen at " << first.x << "," << first.y;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const PXXWindowInfo& x) {
        return !atAnAnchor(x);
    })) << "the mark jumped from anchor to anchor";
}

TEST_F(DockMovingTest, CommandHeldMovesWithoutSnapping) {
    DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    const Point grip = Beside(dock);
    const SInt16 dh = SInt16(screen_.left + 3 - Content(dock).left);
    OptionDrag(dock, grip, Point{grip.v, SInt16(grip.h + dh)}, cmdKey, {"Control_L"});
    EXPECT_TRUE(PXTestWaitFor([&] { return XShowsAt(dock, screen_.left + 3, 300); }))
        << "at " << X(dock).x << "," << X(dock).y;
}

TEST_F(DockMovingTest, ALockedPositionRefusesTheMove) {
    DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    (*dock)->lockPosition = true;
    const Point grip = Beside(dock);
    OptionDrag(dock, grip, Point{SInt16(grip.v + 80), SInt16(grip.h + 80)}, 0);
    EXPECT_TRUE(XShowsAt(dock, 300, 300));
    EXPECT_EQ((*dock)->position.h, 300);
    EXPECT_EQ(undoer_.GetCount(), 0u) << "nothing moved, nothing to undo";
}

TEST_F(DockMovingTest, DraggingTheRightEdgeAddsWholeColumnsAndUndoRestoresTheGrid) {
    DockHandle dock = MakeShownDock(2, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    SInt16 cell = 0, cellHeight = 0;
    ASSERT_EQ(GetSlotCellSize(dock, &cell, &cellHeight), noErr);
    const Rect before = Content(dock);
    const Point edge{SInt16((before.top + before.bottom) / 2), SInt16(before.right - 1)};
    OverlaySampler label([]() -> LWindow* { return GetStatusMessageWindow(false); });
    Drag(edge, Point{edge.v, SInt16(edge.h + 2 * cell)});
    // The size label faded in on the first change, while the button was
    // still held.
    const std::vector<PXXWindowInfo>& shown = label.Shown();
    auto fading = [](const PXXWindowInfo& x) {
        return x.hasOpacity && x.opacity > 0 && x.opacity < 1;
    };
    auto full = [](const PXXWindowInfo& x) { return !x.hasOpacity || x.opacity == 1; };
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), fading)) << "no step of the fade was seen";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), full)) << "the fade never ended";
    EXPECT_EQ((*dock)->columns, 4);
    EXPECT_EQ((*dock)->rows, 1);
    EXPECT_TRUE(PXTestWaitFor([&] {
        return X(dock).width == before.right - before.left + 2 * cell;
    })) << "width "
        << X(dock).width;
    EXPECT_EQ(X(dock).x, 300) << "the left side stays";
    EXPECT_TRUE(PXTestWaitFor([] { return GetStatusMessageWindow(false) == nullptr; }))
        << "the size label goes with the drag";

    undoer_.Undo();
    EXPECT_EQ((*dock)->columns, 2);
    EXPECT_TRUE(PXTestWaitFor([&] { return X(dock).width == before.right - before.left; }));
    EXPECT_EQ(0, alerts_);
}

TEST_F(DockMovingTest, DraggingTheLeftEdgeKeepsTheRightSideAndStopsAtTheItemsThatMustFit) {
    DockHandle dock = MakeShownDock(4, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    PutItem(dock, 0, 1, "One");
    PutItem(dock, 0, 2, "Two");
    PutItem(dock, 0, 3, "Three");
    ASSERT_EQ(DrawDockWindow(dock), noErr);
    const Rect before = Content(dock);
    const Point edge{SInt16((before.top + before.bottom) / 2), SInt16(before.left)};
    // Far past the right edge: three items in one row need three columns.
    Drag(edge, Point{edge.v, SInt16(before.right + 100)});
    EXPECT_EQ((*dock)->columns, 3);
    EXPECT_TRUE(PXTestWaitFor([&] { return X(dock).x + X(dock).width == before.right; }))
        << "the right side stays: " << X(dock).x << "+" << X(dock).width;
    for (SInt16 column = 0; column < 3; ++column)
        EXPECT_FALSE(IsSlotEmpty(dock, MakeSlotPosition(0, column), 1)) << column;
}

TEST_F(DockMovingTest, MinimisingShowsTheStripAndMaximisingTheWholeDockAgain) {
    DockHandle dock = MakeShownDock(3, 2, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    (*dock)->minimisedPosition = Point{500, 600};
    (*dock)->minimisedOffsetType = 0;
    const PXXWindowInfo full = X(dock);

    EXPECT_EQ(MaximiseDock(dock, false, true), noErr) << "not minimised: nothing to do";
    EXPECT_EQ(SetDockBooleanProperty(dock, FourCC("pMIN"), true, false), noErr);
    EXPECT_TRUE((*dock)->minimised);
    SInt16 height = 0, width = 0;
    ASSERT_EQ(CalcDockWindowSize(dock, &height, &width), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo x = X(dock);
        return x.x == 600 && x.y == 500 && x.width == width && x.height == height;
    })) << X(dock).x
        << "," << X(dock).y << " " << X(dock).width << "x" << X(dock).height;
    EXPECT_NE(width, full.width);

    undoer_.Undo();
    EXPECT_FALSE((*dock)->minimised);
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo x = X(dock);
        return x.x == 300 && x.y == 300 && x.width == full.width && x.height == full.height;
    }));
    EXPECT_EQ(0, alerts_);
}

TEST_F(DockMovingTest, AClosedDrawerOpensUnderThePointerAndClosesAfterItLeaves) {
    gStartupFinished = true;
    gPrefs.DragDockMaximiseDelay = 2;
    DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    (*dock)->drawerSpeed = 255; // no slide: the test reads where it ends
    (*dock)->moveDrawerCompletelyOffscreen = false;
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), true, true), noErr);
    // A new drawer closes at its nearest edge; this one is opened, taken to
    // the bottom edge and closed there.
    ASSERT_TRUE((*dock)->minimised);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pMIN"), false, true), noErr);
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Botm"), true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pMOM"), true, true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pMIN"), true, true), noErr);
    ASSERT_TRUE(gNeedMouseTracking);
    ASSERT_TRUE(PXTestWaitFor([&] { return X(dock).mapped; }));
    // Closed: only the lip shows above the screen's bottom.
    ASSERT_TRUE(PXTestWaitFor([&] { return X(dock).y > screen_.bottom - X(dock).height; }))
        << X(dock).x << "," << X(dock).y << " " << X(dock).width << "x" << X(dock).height
        << " minimised " << int((*dock)->minimised) << " edge " << int((*dock)->drawerMode);
    const SInt16 h = SInt16(X(dock).x + X(dock).width / 2);

    Move(Point{SInt16(screen_.bottom - 1), h});
    EXPECT_TRUE(PXTestWaitFor([&] { return !(*dock)->minimised; })) << "it opens";
    EXPECT_TRUE(PXTestWaitFor([&] { return X(dock).y + X(dock).height == screen_.bottom; }))
        << "its window stands on the screen's bottom";
    PXRunEventLoopFor(0.2);
    EXPECT_FALSE((*dock)->minimised) << "it stays open while the pointer is in it";

    Move(Point{200, 200});
    EXPECT_TRUE(PXTestWaitFor([&] { return (*dock)->minimised; })) << "it closes again";
    EXPECT_TRUE(PXTestWaitFor([&] { return X(dock).y > screen_.bottom - X(dock).height; }));
    EXPECT_FALSE(DrawerWatchWaits()) << "nothing left to time";
    EXPECT_EQ(0, alerts_);
}

// A place given at once ends the slide a drawer is on: a drawer sent to
// another edge while it slides out ends at that edge, not where the slide
// was going.
TEST_F(DockMovingTest, ADrawerSentToAnotherEdgeWhileItSlidesEndsThere) {
    gStartupFinished = true;
    DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
    ASSERT_NE(dock, nullptr);
    (*dock)->drawerSpeed = 255;
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), true, true), noErr);
    ASSERT_TRUE(PXTestWaitFor([&] { return X(dock).mapped && X(dock).x < 0; }))
        << "the new drawer is closed at the left edge";
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pMIN"), false, true), noErr);
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Botm"), true), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] {
        Rect target{};
        (*dock)->window->GetTargetGlobalBounds(target);
        const PXXWindowInfo x = X(dock);
        return target.bottom == screen_.bottom && x.y + x.height == screen_.bottom;
    })) << X(dock).x
        << "," << X(dock).y;
    EXPECT_EQ(0, alerts_);
}

TEST_F(DockMovingTest, ADrawerMovedAwayFromItsEdgeTakesAnotherEdgeOrBecomesADock) {
    struct Case {
        SInt16 up;      // how far above the screen's bottom the drawer's top ends
        UInt8 edge;     // its edge after the idle task served the request
        Boolean drawer; // still a drawer
    } cases[] = {{200, 1, false}, {0, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        DockHandle dock = MakeShownDock(3, 1, Point{300, 300});
        ASSERT_NE(dock, nullptr);
        (*dock)->drawerSpeed = 255;
        ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), true, true), noErr);
        ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Botm"), true), noErr);
        // A new drawer is closed; this one is opened to be moved.
        ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pMIN"), false, true), noErr);
        ASSERT_FALSE((*dock)->minimised);
        ASSERT_TRUE(PXTestWaitFor([&] { return X(dock).mapped; }));
        ASSERT_TRUE(PXTestWaitFor([&] { return X(dock).y + X(dock).height == screen_.bottom; }));
        const Point grip = Beside(dock);
        // To the top, the drawer goes past the screen's top by 20 pixels.
        const SInt16 top = c.up ? SInt16(screen_.bottom - c.up) : SInt16(screen_.top - 20);
        // Across to the middle, clear of the left and right sides.
        const SInt16 across = SInt16(screen_.left + 400 - Content(dock).left);
        OptionDrag(dock, grip,
                   Point{SInt16(grip.v + top - Content(dock).top), SInt16(grip.h + across)}, 0);
        ServeDrawerRequests();
        EXPECT_EQ(Boolean((*dock)->isDrawer), c.drawer);
        EXPECT_EQ((*dock)->drawerMode, c.edge);
        EXPECT_FALSE(gDrawerMoveRequests.edgeSet || gDrawerMoveRequests.freeSet);
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    EXPECT_EQ(0, alerts_);
}

// ---- Rules without the pointer ------------------------------------------------------

TEST(DrawerEdgeAfterMove, EdgesKeptChangedOrLeft) {
    const Rect screen{0, 0, 800, 1000};
    struct Case {
        UInt8 edge;
        Rect window;
        OSType expected;
        const char* what;
    } cases[] = {
        {1, {700, 100, 792, 400}, 0, "bottom 8 pixels above the screen's keeps the edge"},
        {1, {699, 100, 791, 400}, FourCC("free"), "9 pixels above leaves the edges"},
        {1, {-10, 900, 60, 1100}, FourCC("Top "), "past the top first, though also past the right"},
        {1, {300, 950, 400, 1100}, FourCC("Rigt"), "past the right"},
        {1, {300, -50, 400, 100}, FourCC("Left"), "past the left"},
        {2, {5, 100, 50, 400}, 0, "a top drawer near the top keeps its edge"},
        {2, {700, 100, 810, 400}, FourCC("Botm"), "a top drawer pulled past the bottom"},
        {3, {100, 800, 200, 995}, 0, "a right drawer near the right keeps its edge"},
        {3, {100, -20, 200, 100}, FourCC("Left"), "a right drawer pulled past the left"},
        {4, {100, 5, 200, 100}, 0, "a left drawer near the left keeps its edge"},
        {4, {-30, 100, 50, 300}, FourCC("Top "), "a left drawer pulled past the top"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawerEdgeAfterMove(c.edge, c.window, screen), c.expected) << c.what;
}

TEST(DockResizeRules, MinimumGridAndCellCounts) {
    EXPECT_EQ(CellsForExtent(100, 50, 1), 3);
    EXPECT_EQ(CellsForExtent(99, 50, 1), 2);
    EXPECT_EQ(CellsForExtent(10, 50, 3), 3) << "never below the minimum";
    EXPECT_EQ(CellsForExtent(-40, 50, 1), 1) << "a mouse beyond the far side";
}

class DockResizeMinimumTest : public ModelTest {};

TEST_F(DockResizeMinimumTest, TheFullestLayerSetsTheSmallestGrid) {
    DockHandle dock = MakeDock(5, 3, 2);
    for (SInt16 i = 0; i < 7; ++i)
        Fill(dock, SInt16(i / 5), SInt16(i % 5), 2, "item");
    Fill(dock, 0, 0, 1, "item");
    SInt16 columns = 0, rows = 0;
    ASSERT_EQ(GetMinimumGridSize(dock, &columns, &rows), noErr);
    EXPECT_EQ(columns, 3) << "7 items in 3 rows need 3 columns";
    EXPECT_EQ(rows, 2) << "7 items in 5 columns need 2 rows";
    (*dock)->kind = kProcessDockType;
    EXPECT_EQ(GetMinimumGridSize(dock, &columns, &rows), paramErr) << "automatic docks grow alone";
    (*dock)->kind = kOrdinaryDockType;
}

TEST(DragAnchors, StartAndStoredAnchorsOfDrawersAndDocks) {
    DockRecord record{};
    DockRecord* pointer = &record;
    DockHandle dock = &pointer;
    record.isDrawer = true;
    const struct {
        UInt8 edge, offsetType, anchor, mode;
    } drawers[] = {{1, 1, 3, 0}, {1, 2, 4, 1}, {1, 3, 6, 2}, {2, 1, 1, 0}, {2, 3, 5, 2},
                   {3, 2, 4, 1}, {3, 3, 8, 2}, {4, 1, 1, 0}, {4, 2, 3, 1}};
    for (const auto& c : drawers) {
        record.drawerMode = c.edge;
        record.drawerOffsetType = c.offsetType;
        EXPECT_EQ(DragStartAnchor(dock), c.anchor) << int(c.edge) << "/" << int(c.offsetType);
        StoreDragAnchor(dock, c.anchor);
        EXPECT_TRUE(record.useDrawerWindowPositioningMode);
        EXPECT_EQ(record.drawerWindowPositioningMode, c.mode);
    }
    record.isDrawer = false;
    const struct {
        UInt8 anchor, mode;
    } docks[] = {{1, 0}, {2, 1}, {3, 3}, {4, 2}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {12, 0}};
    for (const auto& c : docks) {
        record.minimised = false;
        StoreDragAnchor(dock, c.anchor);
        EXPECT_TRUE(record.windowPositioning);
        EXPECT_EQ(record.windowPositioningMode, c.mode) << int(c.anchor);
        record.minimised = true;
        StoreDragAnchor(dock, c.anchor);
        EXPECT_TRUE(record.useMinimisedWindowPositioningMode) << "a minimised dock's own mode";
        EXPECT_EQ(record.minimisedWindowPositioningMode, c.mode);
    }
}

} // namespace
