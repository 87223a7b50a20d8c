// Docks worked with the real pointer and keyboard, under the test display's
// window manager: the test moves and clicks the pointer and types through
// XTest, the windows receive the X events as a user's, and the dock's
// state, its window's pixels and the programs it starts are read back.
#include "../items/SlotFixture.h"
#include "app/PXIdleTask.h"
#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXGlobals.h"
#include "platform/events/Events.h"
#include "platform/processes/Processes.h"
#include "platform/services/EventQueue.h"
#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"
#include "windows/PXNameWindow.h"

#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kDragStepMillis = 120; // between the steps of a drag

class DockPointerTest : public SlotTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        SlotTest::SetUp();
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        savedContextual_ = gContextualMenusAvailable;
        gContextualMenusAvailable = true;
        gPrefs.ClickDocksToAddItems = false;
        gPrefs.ShowContextualMenuOnClickAndHold = false;
        gPrefs.ShowToolTips = false;
        ASSERT_EQ(UpdateNeedMouseTracking(), noErr);
        MovePointer(Point{2, 2});
        EndStartedPrograms();
    }

    // The programs an earlier test started are ended and their marks gone.
    static void EndStartedPrograms() {
        for (const char* kind : {"app", "doc"}) {
            for (const std::string& line : Marks(kind))
                kill(pid_t(std::stol(line)), SIGKILL);
            fs::remove(MarkFile(kind));
        }
    }

    void TearDown() override {
        if (display_) {
            XTestFakeButtonEvent(display_, 1, False, 0);
            XCloseDisplay(display_);
        }
        EndStartedPrograms();
        gContextualMenusAvailable = savedContextual_;
        gPrefs = saved_;
        UpdateNeedMouseTracking();
        SlotTest::TearDown();
    }

    // A shown dock of columns x 1 slots without names or title bar; layer
    // tabs along its top when it has several layers.
    DockHandle MakeShownDock(SInt16 columns, SInt16 layers, Point place) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Pointer"), columns, 1, layers), noErr);
        if (!dock || !(*dock)->window)
            return nullptr;
        (*dock)->iconSize = 48;
        (*dock)->showName = false;
        (*dock)->titlebar = false;
        (*dock)->layerTabs = layers > 1;
        (*dock)->layerTabPosition = kLayerTabsTop;
        (*dock)->position = place;
        EXPECT_EQ(MoveDockWindowOnScreen(dock, place, false, false), noErr);
        return dock;
    }

    static void Show(DockHandle dock) {
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(ShowDockWindow(dock, true), noErr);
        EXPECT_EQ(DrawDockWindow(dock), noErr);
        const unsigned long xid = Xid(dock);
        EXPECT_TRUE(PXTestWaitFor([&] {
            PXXWindowInfo info{};
            return PXQueryXWindow(xid, &info) && info.mapped;
        }));
    }

    static unsigned long Xid(DockHandle dock) {
        return PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
    }

    static Point Global(DockHandle dock, Point local) {
        Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        return Point{SInt16(origin.v + local.v), SInt16(origin.h + local.h)};
    }
    static Point Centre(const Rect& r) {
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
    static Point IconCentre(DockHandle dock, SInt16 column) {
        Rect r{};
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, column), &r), noErr);
        return Global(dock, Centre(r));
    }
    static Point TabCentre(DockHandle dock, SInt16 layer) {
        Rect r{};
        EXPECT_EQ(GetLayerTabRect(dock, layer, &r, nullptr), noErr);
        return Global(dock, Centre(r));
    }

    // The pointer, the button and the keys through XTest; a delay (ms) lets
    // the server wait before it acts, so that a drag can be queued whole
    // while the program's tracking loop runs.
    void MovePointer(Point to, unsigned delay = 0) {
        XTestFakeMotionEvent(display_, -1, to.h, to.v, delay);
        XFlush(display_);
    }
    void Press(bool down, unsigned delay = 0) {
        XTestFakeButtonEvent(display_, 1, down, delay);
        XFlush(display_);
    }
    void Key(const char* name, bool shift = false) {
        KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        KeyCode shiftCode = XKeysymToKeycode(display_, XStringToKeysym("Shift_L"));
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, True, 0);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, False, 0);
        XFlush(display_);
    }
    void Click(Point at, bool shift = false) {
        KeyCode shiftCode = XKeysymToKeycode(display_, XStringToKeysym("Shift_L"));
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, True, 0);
        MovePointer(at);
        Press(true);
        Press(false);
        if (shift)
            XTestFakeKeyEvent(display_, shiftCode, False, 0);
        XFlush(display_);
    }
    // The second click of a double click comes a moment after the first, as
    // a hand's does: two presses the X server stamps in one millisecond are
    // taken for the two copies of one press that a synthetic device sends.
    void DoubleClick(Point at) {
        constexpr unsigned kSecondPressAfterMillis = 60;
        Click(at);
        Press(true, kSecondPressAfterMillis);
        Press(false);
    }
    // A shown dock of two slots whose first item opens on a double click.
    DockHandle MakeDoubleClickDock() {
        DockHandle dock = MakeShownDock(2, 1, Point{200, 200});
        if (!dock)
            return nullptr;
        (*dock)->singleClick = false;
        PutEntry(dock, 0, "app");
        Show(dock);
        return dock;
    }
    // The X server stops taking this connection's events for longer than the
    // double-click time and returns once it has; the program handles nothing
    // meanwhile, and what is sent next is stamped that much later.
    // The pointer stays at at.
    void HoldTheServerPastADoubleClick(Point at) {
        MovePointer(at, GetDblTime() * 1000 / 60 + 300);
        XSync(display_, False);
    }
    // The desktop's double-click time, set for as long as this lives; the
    // toolkit's own default after.
    class DoubleClickTime {
    public:
        explicit DoubleClickTime(gint millis) {
            g_object_set(gtk_settings_get_default(), "gtk-double-click-time", millis, nullptr);
        }
        ~DoubleClickTime() {
            gtk_settings_reset_property(gtk_settings_get_default(), "gtk-double-click-time");
        }
        DoubleClickTime(const DoubleClickTime&) = delete;
        DoubleClickTime& operator=(const DoubleClickTime&) = delete;
    };
    // A click lands once its mouse-up has been handled.
    void ClickAndSettle(Point at, bool shift = false) {
        Click(at, shift);
        PXSyncDisplay();
        PXTestWaitFor([] { return !Button() && gClickedWindow == nullptr; });
        PXRunEventLoopFor(0.1);
    }

    static std::set<SInt16> Selected(DockHandle dock) {
        std::set<SInt16> columns;
        for (SInt16 column = 0; column < (*dock)->columns; ++column)
            if (IsSlotSelected(dock, MakeSlotPosition(0, column), (*dock)->currentLayer))
                columns.insert(column);
        return columns;
    }

    // Desktop entries of the window program, which notes each start in
    // kind.mark; the dock's item at column refers to one of them.
    void WriteEntry(const std::string& kind) {
        fs::path data = getenv("XDG_DATA_HOME");
        fs::create_directories(data / "applications");
        std::ofstream(data / "applications" / ("pelorix-pointer-" + kind + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << kind << "\nExec=env "
            << PXHelperWindowVariable() << "=" << kind << " PX_HELPER_AT=700,600"
            << " PX_HELPER_MARK=" << MarkFile(kind) << " "
            << fs::read_symlink("/proc/self/exe").string() << "\n";
    }
    void PutEntry(DockHandle dock, SInt16 column, const std::string& kind) {
        WriteEntry(kind);
        fs::path entry = fs::path(getenv("XDG_DATA_HOME")) / "applications" /
                         ("pelorix-pointer-" + kind + ".desktop");
        FSRef file{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(entry.c_str()), &file, nullptr),
                  noErr);
        ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, column), 1, &file, false),
                  noErr);
    }
    static fs::path MarkFile(const std::string& kind) {
        return fs::path(getenv("XDG_DATA_HOME")).parent_path() / ("pointer-" + kind + ".mark");
    }
    static std::vector<std::string> Marks(const std::string& kind) {
        std::vector<std::string> lines;
        std::ifstream in(MarkFile(kind));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static bool IsFront(pid_t pid) {
        ProcessSerialNumber front, psn;
        Boolean same = false;
        return GetFrontProcess(&front) == noErr && GetProcessForPID(pid, &psn) == noErr &&
               SameProcess(&front, &psn, &same) == noErr && same;
    }

    // Gives the dock window the keyboard focus as a click on it does.
    void Focus(DockHandle dock) {
        const unsigned long xid = Xid(dock);
        if (!PXTestHasKeyboardFocus(xid))
            XSetInputFocus(display_, xid, RevertToParent, CurrentTime);
        XSync(display_, False);
        EXPECT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(xid); }));
        PXRunEventLoopFor(0.1);
    }
    Display* display_ = nullptr;
    Boolean savedContextual_ = false;
};

std::string Text(CFStringRef s) {
    char buffer[256] = {};
    if (s)
        CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// With a delay, the label of an item the pointer rests on comes up on the
// pass the event loop sleeps until; once it is up, and while nothing but
// the pointer's motion could change it, the loop sleeps until an event.
TEST_F(DockPointerTest, ARestingPointersLabelComesUpAfterTheDelayAndThenTheLoopSleeps) {
    constexpr UInt32 kDelay = 20;
    gPrefs.ShowToolTips = true;
    gPrefs.OnlyShowToolTipWhenNameIsHidden = false;
    gPrefs.ShowToolTipDelay = kDelay;
    DockHandle dock = MakeShownDock(2, 1, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    PutItem(dock, 0, 0, "Editor");
    ASSERT_EQ(UpdateNeedMouseTracking(), noErr);
    Show(dock);
    ASSERT_EQ(ResetHoverTracking(), noErr);
    TNameWindow* label = GetStandardNameWindow();
    const Boolean startupFinished = gStartupFinished;
    gStartupFinished = true;

    MovePointer(IconCentre(dock, 0));
    ASSERT_TRUE(PXTestWaitFor([&] { return gHoveredDock == dock; })) << "the motion is tracked";
    const UInt32 sleep = GetEventSleepTicks();
    EXPECT_GE(sleep, 1u);
    EXPECT_LE(sleep, kDelay) << "the loop wakes when the delay runs out";
    // The loop's passes, as the program makes them, with the pointer at rest.
    EXPECT_TRUE(PXTestWaitFor([&] {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, GetEventSleepTicks(), nullptr);
        IdleTask(event);
        return label->IsVisible() && Text(label->GetText()) == "Editor";
    }));
    EXPECT_EQ(GetEventSleepTicks(), kPXSleepUntilEvent) << "nothing is due while it rests";
    gStartupFinished = startupFinished;
    MovePointer(Point{2, 2});
    EXPECT_TRUE(PXTestWaitFor([&] { return !label->IsVisible() && gDockUnderMouse == nullptr; }));
    ResetHoverTracking();
}

TEST_F(DockPointerTest, HoveringAnItemShowsItsNameInTheLabel) {
    gPrefs.ShowToolTips = true;
    gPrefs.OnlyShowToolTipWhenNameIsHidden = false;
    gPrefs.ShowToolTipDelay = 0;
    DockHandle dock = MakeShownDock(3, 1, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    PutItem(dock, 0, 0, "Editor");
    PutItem(dock, 0, 1, "Viewer");
    ASSERT_EQ(UpdateNeedMouseTracking(), noErr);
    ASSERT_TRUE(gNeedMouseTracking);
    Show(dock);
    TNameWindow* label = GetStandardNameWindow();
    auto labelSays = [&](const char* name) {
        return PXTestWaitFor([&] { return label->IsVisible() && Text(label->GetText()) == name; });
    };

    MovePointer(IconCentre(dock, 0));
    EXPECT_TRUE(labelSays("Editor"));
    EXPECT_EQ(gHoveredDock, dock);
    MovePointer(IconCentre(dock, 1));
    EXPECT_TRUE(labelSays("Viewer")) << "moving on shows the next item's name";
    Rect empty{};
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 2), &empty), noErr);
    MovePointer(Global(dock, Centre(empty)));
    EXPECT_TRUE(PXTestWaitFor([&] { return gHoveredDock == nullptr; }))
        << "an empty slot is hovered by no one";
    EXPECT_EQ(gDockUnderMouse, dock);
    MovePointer(Point{2, 2});
    EXPECT_TRUE(PXTestWaitFor([&] { return !label->IsVisible() && gDockUnderMouse == nullptr; }))
        << "leaving the dock takes the label away";
}

TEST_F(DockPointerTest, ClickingAnApplicationStartsItAndAgainBringsItForward) {
    DockHandle dock = MakeShownDock(2, 1, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    (*dock)->singleClick = true;
    PutEntry(dock, 0, "app");
    PutEntry(dock, 1, "doc");
    Show(dock);

    ClickAndSettle(IconCentre(dock, 0));
    ASSERT_TRUE(PXTestWaitFor([] { return Marks("app").size() == 1; })) << "the click started it";
    const pid_t app = pid_t(std::stol(Marks("app")[0]));
    ASSERT_TRUE(PXTestWaitFor([&] { return IsFront(app); }));

    ClickAndSettle(IconCentre(dock, 1));
    ASSERT_TRUE(PXTestWaitFor([] { return Marks("doc").size() == 1; }));
    const pid_t doc = pid_t(std::stol(Marks("doc")[0]));
    ASSERT_TRUE(PXTestWaitFor([&] { return IsFront(doc); }));

    ClickAndSettle(IconCentre(dock, 0));
    EXPECT_TRUE(PXTestWaitFor([&] { return IsFront(app); })) << "the second click brings it";
    EXPECT_EQ(Marks("app").size(), 1u) << "and does not start it again";
    EXPECT_EQ(0, alerts_);
}

TEST_F(DockPointerTest, ASingleClickOpensOnlyWhereTheDockSaysSoOtherwiseADoubleClick) {
    DockHandle dock = MakeDoubleClickDock();
    ASSERT_NE(dock, nullptr);
    ClickAndSettle(IconCentre(dock, 0));
    EXPECT_EQ(Selected(dock), std::set<SInt16>{0}) << "the click selected the item";
    // A second click long after the first is a new first click.
    PXRunEventLoopFor(double(GetDblTime()) / 60 + 0.2);
    ClickAndSettle(IconCentre(dock, 0));
    PXRunEventLoopFor(0.5);
    EXPECT_TRUE(Marks("app").empty()) << "two slow clicks open nothing";
    DoubleClick(IconCentre(dock, 0));
    EXPECT_TRUE(PXTestWaitFor([] { return Marks("app").size() == 1; })) << "a double click opens";
}

// Clicks count by when the X server saw them, not by when the program got to
// them: a busy program may take two slow clicks together, or take the second
// click of a double click late.
TEST_F(DockPointerTest, ClicksCountByWhenTheyHappenedNotWhenTheyWereHandled) {
    DockHandle dock = MakeDoubleClickDock();
    ASSERT_NE(dock, nullptr);
    const Point icon = IconCentre(dock, 0);
    Click(icon);
    HoldTheServerPastADoubleClick(icon);
    Click(icon);
    XSync(display_, False);
    PXRunEventLoopFor(0.5);
    EXPECT_EQ(Selected(dock), std::set<SInt16>{0});
    EXPECT_TRUE(Marks("app").empty()) << "two slow clicks taken together open nothing";

    PXRunEventLoopFor(double(GetDblTime()) / 60 + 0.2);
    // The second press must come within a double click of the first even
    // when the program takes its time over the first, as a sanitized build
    // on a busy machine does: a double click of two seconds leaves it that.
    constexpr gint kRoomyDoubleClickMillis = 2000;
    const DoubleClickTime roomy(kRoomyDoubleClickMillis);
    const size_t opened = Marks("app").size();
    Click(icon);
    PXSyncDisplay();
    ASSERT_TRUE(PXTestWaitFor([] { return !Button() && gClickedWindow == nullptr; }));
    Press(true, 1); // stamped apart from the first press
    Press(false);
    HoldTheServerPastADoubleClick(icon);
    EXPECT_TRUE(PXTestWaitFor([&] { return Marks("app").size() == opened + 1; }))
        << "a double click whose second click is taken late opens";
}

TEST_F(DockPointerTest, ClickingALayerTabSwitchesTheLayerAndItsPixels) {
    DockHandle dock = MakeShownDock(3, 2, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    PutItem(dock, 0, 0, "Editor"); // on layer 1 only
    Show(dock);
    // A point of the icon's blue disc, clear of its yellow middle.
    Rect disc{};
    ASSERT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &disc), noErr);
    const Point icon = Global(dock, Point{SInt16(disc.top + (disc.bottom - disc.top) / 4),
                                          SInt16((disc.left + disc.right) / 2)});
    const Point origin = Global(dock, Point{0, 0});
    UInt32 before = 0, after = 0;
    ASSERT_TRUE(PXTestWaitFor([&] {
        return PXReadXWindowPixel(Xid(dock), icon.h - origin.h, icon.v - origin.v, &before) &&
               (before & 0xFF) > 0xB0;
    })) << "the item's blue disc is shown";

    ClickAndSettle(TabCentre(dock, 2));
    EXPECT_EQ((*dock)->currentLayer, 2);
    EXPECT_TRUE(PXTestWaitFor([&] {
        return PXReadXWindowPixel(Xid(dock), icon.h - origin.h, icon.v - origin.v, &after) &&
               after != before;
    })) << "the second layer, without the item, is shown";
    ClickAndSettle(TabCentre(dock, 1));
    EXPECT_EQ((*dock)->currentLayer, 1);
}

TEST_F(DockPointerTest, ShiftClicksToggleAndTheMarqueeSelectsWhatItCrosses) {
    DockHandle dock = MakeShownDock(4, 1, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    PutItem(dock, 0, 0, "Editor");
    PutItem(dock, 0, 1, "Viewer");
    PutItem(dock, 0, 2, "Mailer");
    Show(dock);

    ClickAndSettle(IconCentre(dock, 0));
    EXPECT_EQ(Selected(dock), (std::set<SInt16>{0}));
    ClickAndSettle(IconCentre(dock, 2), true);
    EXPECT_EQ(Selected(dock), (std::set<SInt16>{0, 2})) << "shift adds";
    ClickAndSettle(IconCentre(dock, 0), true);
    EXPECT_EQ(Selected(dock), (std::set<SInt16>{2})) << "shift on a selected item takes it away";
    ClickAndSettle(IconCentre(dock, 1));
    EXPECT_EQ(Selected(dock), (std::set<SInt16>{1})) << "a plain click replaces the selection";

    // A drag from the middle of the empty slot to just below the middle of
    // the first item's icon: the marquee crosses the icons of all three.
    Rect empty{};
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 3), &empty), noErr);
    const Point start = Global(dock, Centre(empty));
    MovePointer(start);
    Press(true);
    const Point end = IconCentre(dock, 0);
    MovePointer(IconCentre(dock, 1), kDragStepMillis);
    MovePointer(Point{SInt16(end.v + 6), end.h}, kDragStepMillis);
    Press(false, kDragStepMillis);
    PXSyncDisplay();
    EXPECT_TRUE(PXTestWaitFor([&] { return Selected(dock) == std::set<SInt16>{0, 1, 2}; }));
    EXPECT_TRUE(PXTestWaitFor([] { return !Button() && gClickedWindow == nullptr; }));
}

TEST_F(DockPointerTest, TabAndArrowsMoveTheSelectionAndReturnOpensIt) {
    DockHandle dock = MakeShownDock(3, 1, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    PutEntry(dock, 0, "doc");
    PutEntry(dock, 1, "app");
    PutItem(dock, 0, 2, "Mailer");
    Show(dock);
    ClickAndSettle(IconCentre(dock, 2));
    ASSERT_EQ(Selected(dock), (std::set<SInt16>{2}));
    Focus(dock);

    // By name: "app", "doc", "Mailer".
    Key("Tab");
    EXPECT_TRUE(PXTestWaitFor([&] { return Selected(dock) == std::set<SInt16>{1}; }))
        << "Tab after the last name wraps to the first";
    Key("Tab");
    EXPECT_TRUE(PXTestWaitFor([&] { return Selected(dock) == std::set<SInt16>{0}; }));
    Key("Tab", true);
    EXPECT_TRUE(PXTestWaitFor([&] { return Selected(dock) == std::set<SInt16>{1}; }))
        << "Shift-Tab goes back";
    Key("Right");
    EXPECT_TRUE(PXTestWaitFor([&] { return Selected(dock) == std::set<SInt16>{2}; }));
    Key("Left");
    Key("Left");
    EXPECT_TRUE(PXTestWaitFor([&] { return Selected(dock) == std::set<SInt16>{0}; }));
    Key("Return");
    EXPECT_TRUE(PXTestWaitFor([] { return Marks("doc").size() == 1; }))
        << "Return opens the selected item";
    EXPECT_TRUE(Marks("app").empty());
}

TEST_F(DockPointerTest, EventsForADockClosedInBetweenAreDropped) {
    gPrefs.ShowToolTips = true;
    gPrefs.OnlyShowToolTipWhenNameIsHidden = false;
    DockHandle first = MakeShownDock(2, 1, Point{200, 200});
    DockHandle second = MakeShownDock(2, 1, Point{400, 200});
    ASSERT_TRUE(first && second);
    PutItem(first, 0, 0, "Editor");
    PutItem(second, 0, 0, "Viewer");
    ASSERT_EQ(UpdateNeedMouseTracking(), noErr);
    Show(first);
    Show(second);
    MovePointer(IconCentre(first, 0));
    ASSERT_TRUE(PXTestWaitFor([&] { return gHoveredDock == first; }));
    Focus(first);

    // A click and keys on their way to the first dock's window when a
    // script closes the dock.
    const Point where = IconCentre(first, 0);
    Press(true);
    Press(false);
    Key("Tab");
    MovePointer(Point{SInt16(where.v + 1), SInt16(where.h + 1)});
    ASSERT_EQ(DisposeDock(first), noErr);
    PXRunEventLoopFor(0.3);
    EXPECT_EQ(gClickedWindow, nullptr);
    EXPECT_NE(gHoveredDock, first);
    EXPECT_NE(gDockUnderMouse, first);

    MovePointer(IconCentre(second, 0));
    EXPECT_TRUE(PXTestWaitFor([&] { return gHoveredDock == second; }))
        << "the other dock is tracked as before";
    ClickAndSettle(IconCentre(second, 0));
    EXPECT_EQ(Selected(second), std::set<SInt16>{0});
    EXPECT_EQ(0, alerts_);
}

} // namespace

// A dock whose window let its image go draws a slot again over the pixels
// the X server holds: the clicked item shows its selection, while the item
// beside it and the window's shape stay as they were.
TEST_F(DockPointerTest, ASlotDrawnAfterTheWindowLetItsImageGoKeepsTheRestOfTheDock) {
    DockHandle dock = MakeShownDock(2, 1, Point{200, 200});
    ASSERT_NE(dock, nullptr);
    (*dock)->singleClick = false;
    PutItem(dock, 0, 0, "Editor");
    PutItem(dock, 0, 1, "Viewer");
    Show(dock);
    WindowRef window = GetDockWindowRef((*dock)->window);
    auto slotPoints = [&](SInt16 column) {
        Rect slot{}, disc{};
        EXPECT_EQ(GetSlotRect(dock, MakeSlotPosition(0, column), &slot), noErr);
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, column), &disc), noErr);
        return std::vector<Point>{
            Point{SInt16(disc.top + (disc.bottom - disc.top) / 4),
                  SInt16((disc.left + disc.right) / 2)},
            Point{SInt16(slot.top + 3), SInt16(slot.left + 3)},
            Point{SInt16((slot.top + disc.top) / 2), SInt16((disc.left + disc.right) / 2)}};
    };
    auto read = [&](const std::vector<Point>& points) {
        std::vector<UInt32> rgb(points.size(), 0);
        for (size_t i = 0; i < points.size(); ++i)
            PXReadXWindowPixel(Xid(dock), points[i].h, points[i].v, &rgb[i]);
        return rgb;
    };
    const std::vector<Point> first = slotPoints(0), second = slotPoints(1);
    ASSERT_TRUE(PXTestWaitFor([&] { return (read(first)[0] & 0xFF) > 0xB0; }));
    ASSERT_TRUE(PXTestWaitFor([&] { return !PXWindowHoldsPixels(window); }));
    const std::vector<UInt32> firstBefore = read(first), secondBefore = read(second);
    ClickAndSettle(IconCentre(dock, 0));
    EXPECT_EQ(Selected(dock), std::set<SInt16>{0});
    std::vector<UInt32> firstAfter;
    EXPECT_TRUE(PXTestWaitFor([&] {
        firstAfter = read(first);
        return firstAfter[1] != firstBefore[1];
    })) << "the selection is shown";
    EXPECT_EQ(firstAfter[0], firstBefore[0]) << "the icon is drawn over it";
    EXPECT_EQ(read(second), secondBefore) << "the item beside keeps its pixels";
    // The slot drawn alone looks as the whole dock drawn anew shows it.
    EXPECT_EQ(DrawDockWindow(dock), noErr);
    QDFlushPortBuffer((*dock)->window->GetMacPort(), nullptr);
    PXSyncDisplay();
    EXPECT_EQ(read(first), firstAfter);
}
