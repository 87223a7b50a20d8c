// Whether a mouse-down in a real dock window clears the dock's selection
// before it acts: on items, empty slots, resize edges and layer tabs, with
// and without the shift, option and control keys.
#include "WindowedDockFixture.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabs.h"
#include "platform/events/Keyboard.h"
#include "platform/services/EventQueue.h"

#include <gdk/gdk.h>

namespace {

// Exercises the selection decision on live dock windows, building a fresh dock for each case so
// that no selection or layout carries over. A named place becomes a point through the dock's own
// layout queries, then a global point through the window's origin. One test passes that point in a
// mouse-down straight to ClickDeselectsSlots. The other puts a real GDK press in the queue,
// activates the window and reads shadowNeedsRefresh to see whether activation repainted. The cases
// share global preferences, the painting flag, the notes of docks brought up and the event queue,
// so each loop undoes what its case changed before the next one starts.
class ClickSelectionTest : public WindowedDockTest {
protected:
    void SetUp() override {
        WindowedDockTest::SetUp();
        // The plain empty-slot case expects deselection, which this preference prevents, so the
        // tests start with it off whatever its earlier value.
        gPrefs.ClickDocksToAddItems = false;
    }
    void TearDown() override {
        gPrefs.ClickDocksToAddItems = saved_.ClickDocksToAddItems;
        // A failed ASSERT leaves a test before its loop has cleaned up, so the notes are dropped
        // here as well.
        ForgetDocksBroughtUp();
        WindowedDockTest::TearDown();
    }
    // May return a null or windowless dock when creation fails, so callers assert both before
    // using it.
    static DockHandle MakeWindowedDock() {
        return WindowedDockTest::MakeWindowedDock(CFSTR("Clicks"));
    }

    // Points are v first, then h: with the origin at (200, 300), local (10, 20) becomes (210,
    // 320).
    static Point Global(DockHandle dock, Point local) {
        Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        return Point{SInt16(origin.v + local.v), SInt16(origin.h + local.h)};
    }
    static Point Centre(const Rect& r) {
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
};

enum Where { kItemIcon, kItemGap, kEmptySlot, kRightEdge, kCurrentTab, kOtherTab };

// A local point of the dock window.
Point LocalPoint(DockHandle dock, Where where) {
    // EXPECT does not stop the function, so a failed layout query still leaves defined
    // coordinates.
    Rect r{};
    switch (where) {
    case kItemIcon:
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &r), noErr);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    case kItemGap: // the disc's transparent corner, clear of the resize edges
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &r), noErr);
        return Point{SInt16(r.top + 2), SInt16(r.left + 2)};
    case kEmptySlot:
        EXPECT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 2), &r), noErr);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    case kRightEdge:
        GetWindowPortBounds((*dock)->window->GetMacWindow(), &r);
        // A Rect's right side is exclusive: with a right of 200, column 199 is the last one inside
        // the window.
        return Point{SInt16((r.top + r.bottom) / 2), SInt16(r.right - 1)};
    case kCurrentTab:
    case kOtherTab:
        // Layer 1 counts as the current one in a new dock. The tabs must be switched on and laid
        // out before this is asked.
        EXPECT_EQ(GetLayerTabRect(dock, where == kCurrentTab ? 1 : 2, &r, nullptr), noErr);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return Point{};
}

TEST_F(ClickSelectionTest, EachPlaceAndModifierKeepsOrClearsTheSelection) {
    using Setup = void (*)(DockHandle);
    struct Case {
        const char* what;
        Where where;
        EventModifiers modifiers;
        // Runs on the finished dock before the click point is worked out; null means the dock is
        // used as built.
        Setup setUp;
        bool deselects;
    } cases[] = {
        {"an unselected item", kItemIcon, 0, nullptr, true},
        {"shift on an unselected item", kItemIcon, shiftKey, nullptr, false},
        {"an item already selected", kItemIcon, 0,
         [](DockHandle d) { GetSlotRecord(d, MakeSlotPosition(0, 0), 1)->selected = 1; }, false},
        {"option on the item's icon", kItemIcon, optionKey, nullptr, true},
        {"option beside the item's icon", kItemGap, optionKey, nullptr, false},
        {"option beside the icon of a button", kItemGap, optionKey,
         [](DockHandle d) { (*d)->slotsAreButtons = true; }, true},
        {"an empty slot", kEmptySlot, 0, nullptr, true},
        {"shift on an empty slot", kEmptySlot, shiftKey, nullptr, false},
        {"an empty slot where clicks add items", kEmptySlot, 0,
         [](DockHandle) { gPrefs.ClickDocksToAddItems = true; }, false},
        {"a contextual click on an empty slot", kEmptySlot, controlKey, nullptr, false},
        {"a resize edge", kRightEdge, 0, nullptr, false},
        {"the edge of a locked dock", kRightEdge, 0, [](DockHandle d) { (*d)->locked = true; },
         true},
        {"the current layer's tab", kCurrentTab, 0, [](DockHandle d) { (*d)->layerTabs = true; },
         false},
        {"another layer's tab", kOtherTab, 0, [](DockHandle d) { (*d)->layerTabs = true; }, true},
        {"while painting", kItemIcon, 0, [](DockHandle) { gDockPaintWindowPainting = true; },
         false},
        {"a dock this event brought up", kItemIcon, 0, NoteDockBroughtUp, false},
        {"a minimised dock", kItemIcon, 0, [](DockHandle d) { (*d)->minimised = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeWindowedDock();
        ASSERT_TRUE(dock && (*dock)->window);
        if (c.setUp)
            c.setUp(dock);
        // The dock was laid out with its tabs off, so it is laid out again before LocalPoint asks
        // for a tab's rectangle.
        if ((*dock)->layerTabs) {
            ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
        }
        EventRecord event{};
        event.what = mouseDown;
        event.where = Global(dock, LocalPoint(dock, c.where));
        event.modifiers = c.modifiers;
        EXPECT_EQ(ClickDeselectsSlots(dock, &event), c.deselects);
        // Left on, this would let the contextual click on an empty slot, the next case to use one,
        // pass for the wrong reason.
        gPrefs.ClickDocksToAddItems = false;
        gDockPaintWindowPainting = false;
        // Comes before the disposal, so that no note outlives the dock it was made for.
        ForgetDocksBroughtUp();
        DisposeDock(dock);
    }
    EXPECT_FALSE(ClickDeselectsSlots(nullptr, nullptr));
}

// A press waiting in the queue, as the window manager's activation of the
// dock comes before the click that made it.
void QueuePress(Point global, guint button) {
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own to the
    // root window.
    press->button.window = GDK_WINDOW(g_object_ref(gdk_get_default_root_window()));
    press->button.x_root = global.h;
    press->button.y_root = global.v;
    press->button.button = button;
    press->button.time = GDK_CURRENT_TIME;
    // GDK queues a copy, which is why this event is still freed here.
    gdk_event_put(press);
    gdk_event_free(press);
}

// Takes the presses off the queue again; everything else stays.
void DropQueuedPresses() {
    // The queue is emptied before anything goes back: an event returned inside the loop would be
    // fetched again and the loop would not end. Putting them back in the order taken keeps their
    // sequence.
    std::vector<GdkEvent*> kept;
    while (GdkEvent* e = gdk_event_get()) {
        if (e->type == GDK_BUTTON_PRESS)
            gdk_event_free(e);
        else
            kept.push_back(e);
    }
    for (GdkEvent* e : kept) {
        gdk_event_put(e);
        gdk_event_free(e);
    }
}

// Activation repaints the selected items (their names follow it), unless a
// click waiting on this window will replace the selection and repaint what
// it changes.
TEST_F(ClickSelectionTest, ActivationLeavesTheRepaintToAClickThatReplacesTheSelection) {
    constexpr guint kPrimary = 1, kSecondary = 3;
    struct Case {
        const char* what;
        bool click;
        Where where;
        guint button;
        bool outside; // the press is on another part of the screen
        // With slot 0 selected, a click on the empty slot will replace the selection, so
        // activation leaves the repaint to it. A click on slot 0 itself keeps the selection, so
        // activation has to repaint.
        bool repaints;
    } cases[] = {
        {"no click waiting", false, kEmptySlot, kPrimary, false, true},
        {"a click on an empty slot", true, kEmptySlot, kPrimary, false, false},
        {"a click on the selected item", true, kItemIcon, kPrimary, false, true},
        {"a contextual click on an empty slot", true, kEmptySlot, kSecondary, false, true},
        {"a click outside the window", true, kEmptySlot, kPrimary, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeWindowedDock();
        ASSERT_TRUE(dock && (*dock)->window);
        (*dock)->showName = true;
        // The dock was laid out without names; showing them calls for a new layout before any
        // point is taken from it.
        ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
        ASSERT_EQ(ShowDockWindow(dock, true), noErr);
        (*dock)->noShadow = false;
        GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected = 1;
        Point at = Global(dock, LocalPoint(dock, c.where));
        if (c.outside)
            at.v = SInt16(at.v + 2000);
        if (c.click)
            QueuePress(at, c.button);
        EventRecord waiting{};
        // Confirms that the press can be seen before activation; otherwise the cases that expect a
        // repaint could pass with no click noticed.
        EXPECT_EQ(bool(PXPeekMouseDown(&waiting)), c.click);
        (*dock)->shadowNeedsRefresh = false;
        (*dock)->window->Activate();
        // The flag was cleared just before Activate, so earlier resizing and showing cannot
        // account for it.
        EXPECT_EQ(bool((*dock)->shadowNeedsRefresh), c.repaints);
        EXPECT_EQ(bool(PXPeekMouseDown(&waiting)), c.click) << "the click is left waiting";
        // A press left over would still be waiting in the next case, ahead of that case's own.
        DropQueuedPresses();
        DisposeDock(dock);
    }
}

} // namespace
