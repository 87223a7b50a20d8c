// What a real dock window answers assistive programs about itself: its
// children (tabs, then the filled slots of the shown layer), each part's
// role, subrole, title, place and selection, the child under a point and in
// focus, and the press of a tab and of a minimised dock; nothing while dock
// accessibility is off, and nothing for parts or docks that are gone.
#include "../items/SlotFixture.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXLayerTabs.h"
#include "items/PXAccessibilityObjects.h"
#include "items/PXSlotRedraw.h"
#include "model/PXLayers.h"
#include "platform/accessibility/HIAccessibility.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/WindowWidgets.h"
#include "support/TestEnvironment.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

// Null is tested first because CFGetTypeID may not be called on a null reference. Null and values
// that are not strings both come back as "(none)", so a failed comparison shows readable text
// instead of crashing the test.
std::string Text(CFTypeRef value) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return "(none)";
    char buffer[256] = {};
    CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer,
                       kCFStringEncodingUTF8);
    return buffer;
}

// The attribute as text ("(none)" without an answer).
std::string Attribute(AXUIElementRef element, const char* name) {
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(element, key, &value) != kAXErrorSuccess)
        return "(none)";
    // The Copy call hands over a reference, which the holder keeps until the text has been built,
    // whichever return is taken.
    CFRef<CFTypeRef> held(value);
    // Booleans become "true" or "false" so that tests can compare them like titles. Any other type
    // that is not a string ends as "(none)" although the element did answer, so a position or size
    // has to be read with AXUIElementCopyAttributeValue directly.
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "true" : "false";
    return Text(value);
}

// A null list gives an empty vector. Order is kept, so comparisons against the result check the
// sequence as well as the contents.
std::vector<std::string> Names(CFArrayRef list) {
    std::vector<std::string> names;
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); ++i)
        names.push_back(Text(CFArrayGetValueAtIndex(list, i)));
    return names;
}

// Turns dock accessibility on for each test and puts the preference back afterwards. Its helpers
// ask through the public accessibility calls, as an assistive program would, and reduce the
// answers to plain strings, with "(none)" standing for no answer.
class DockAccessibilityTest : public SlotTest {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once, and googletest then skips the test body, so
        // no test goes on to open a window without a display.
        ASSERT_TRUE(PXTestDisplayIsThere());
        SlotTest::SetUp();
        gPrefs.EnableDockAccessibility = true;
    }
    void TearDown() override {
        // The preference is a global that outlives the test, and one test switches it off midway,
        // so it is put back here whatever the body left in it.
        gPrefs.EnableDockAccessibility = saved_.EnableDockAccessibility;
        SlotTest::TearDown();
    }

    // Three slots of two layers with tabs: an application and a folder on
    // layer 1, a third item on layer 2.
    DockHandle MakeWindowedDock() {
        // Fatal assertions need a function returning void, so failures here are only recorded and
        // the dock is returned as it stands, perhaps null or without a window. Each caller
        // therefore asserts both before going on.
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Spoken"), 3, 1, 2), noErr);
        if (!dock || !(*dock)->window)
            return dock;
        (*dock)->iconSize = 48;
        (*dock)->showName = true;
        (*dock)->layerTabs = true;
        // Position (0, 1) stays empty on layer 1 while layer 2 has an item there. An answer for
        // that position thus shows whether the code looks at the shown layer or at another one.
        PutItem(dock, 0, 0, "Editor");
        SlotRecord* folder = PutItem(dock, 0, 2, "Papers");
        // Type and creator together decide the subrole: this pair reads as a folder, while the
        // same type with another creator reads as a document.
        folder->fileType = FourCC("fold");
        folder->creator = FourCC("MACS");
        Fill(dock, 0, 1, 2, "Elsewhere");
        // Sizing comes after the icon size, names and tabs are set, so the window is laid out with
        // them; the tests about points and places read their rectangles from that layout.
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        return dock;
    }

    static WindowRef WindowOf(DockHandle dock) { return GetDockWindowRef((*dock)->window); }

    static CFArrayRef CopyChildren(DockHandle dock) {
        // Identifier 0 stands for the window object itself, not for one of its parts.
        CFRef<AXUIElementRef> window(AXUIElementCreateWithHIObjectAndIdentifier(WindowOf(dock), 0));
        CFTypeRef value = nullptr;
        // On success the caller owns the array. An error gives null, which is how the switched-off
        // case tells no answer from an empty list.
        if (AXUIElementCopyAttributeValue(window, CFSTR("AXChildren"), &value) != kAXErrorSuccess)
            return nullptr;
        return static_cast<CFArrayRef>(value);
    }

    static std::vector<std::string> ChildTitles(DockHandle dock) {
        CFRef<CFArrayRef> children(CopyChildren(dock));
        std::vector<std::string> titles;
        // The array owns the elements and they are only borrowed here, so they are not released
        // one by one. A null array gives no titles.
        for (CFIndex i = 0; children && i < CFArrayGetCount(children); ++i)
            titles.push_back(Attribute(
                static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(children, i)), "AXTitle"));
        return titles;
    }

    // Slot and tab rectangles are relative to the window's port, while hit tests take global
    // points. With the port's left at 100 and a rectangle from 10 to 58, x is 100 + (10 + 58) / 2
    // = 134.
    static CGPoint GlobalCentre(DockHandle dock, const Rect& local) {
        const Rect port = GetDockWindowGlobalPortRect(dock);
        return CGPoint{CGFloat(port.left + (local.left + local.right) / 2),
                       CGFloat(port.top + (local.top + local.bottom) / 2)};
    }

    static std::string TitleAt(DockHandle dock, CGPoint global) {
        CFRef<AXUIElementRef> child(PXCopyAccessibleChildAtPoint(WindowOf(dock), global));
        return child ? Attribute(child, "AXTitle") : "(none)";
    }
};

TEST_F(DockAccessibilityTest, ChildrenAreTheTabsThenTheFilledSlotsWithTheirRolesAndPlaces) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    CFRef<CFStringRef> layer1, layer2;
    ASSERT_EQ(CopyLayerName(dock, 1, layer1.adopt()), noErr);
    ASSERT_EQ(CopyLayerName(dock, 2, layer2.adopt()), noErr);
    // Exact equality also proves what is left out: the empty slot (0, 1) and "Elsewhere" on the
    // layer that is not shown.
    EXPECT_EQ(ChildTitles(dock),
              (std::vector<std::string>{Text(layer1), Text(layer2), "Editor", "Papers"}));

    CFRef<CFArrayRef> children(CopyChildren(dock));
    // Fatal, because the lambda below indexes up to 3 without a check of its own. The elements it
    // returns are borrowed and last as long as this array is held.
    ASSERT_EQ(CFArrayGetCount(children), 4);
    auto child = [&](CFIndex i) {
        return static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(children, i));
    };
    struct Expect {
        CFIndex index;
        const char* role;
        const char* subrole;
    } expects[] = {{0, "AXButton", "AXTabButton"},
                   {2, "AXDockItem", "AXApplicationDockItem"},
                   {3, "AXDockItem", "AXFolderDockItem"}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(Attribute(child(e.index), "AXRole"), e.role);
        EXPECT_EQ(Attribute(child(e.index), "AXSubrole"), e.subrole);
        EXPECT_NE(Attribute(child(e.index), "AXRoleDescription"), "(none)");
    }
    // A folder made by another program is a document.
    GetSlotRecord(dock, MakeSlotPosition(0, 2), 1)->creator = FourCC("ABCD");
    // The element is the one fetched before the change and no redraw came between, so the subrole
    // has to be worked out from the slot record at the time of asking.
    EXPECT_EQ(Attribute(child(3), "AXSubrole"), "AXDocumentDockItem");

    // The application lists whether it runs; nothing here refers to a file.
    CFArrayRef names = nullptr;
    ASSERT_EQ(AXUIElementCopyAttributeNames(child(2), &names), kAXErrorSuccess);
    CFRef<CFArrayRef> heldNames(names);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"AXRole", "AXSubrole", "AXRoleDescription",
                                                      "AXTitle", "AXParent", "AXPosition", "AXSize",
                                                      "AXSelected", "AXIsApplicationRunning"}));
    EXPECT_EQ(Attribute(child(2), "AXIsApplicationRunning"), "false");
    EXPECT_EQ(Attribute(child(2), "AXURL"), "(none)");

    // Selection and place.
    EXPECT_EQ(Attribute(child(2), "AXSelected"), "false");
    // Set directly in the record, without SelectSlot or a redraw, to show that the selection too
    // is read when asked for.
    GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected = 1;
    EXPECT_EQ(Attribute(child(2), "AXSelected"), "true");
    CFTypeRef position = nullptr;
    // The position arrives as an AXValue, which the Attribute helper would report as "(none)", so
    // it is fetched and unpacked by hand.
    ASSERT_EQ(AXUIElementCopyAttributeValue(child(2), CFSTR("AXPosition"), &position),
              kAXErrorSuccess);
    CFRef<CFTypeRef> heldPosition(position);
    CGPoint place{};
    ASSERT_TRUE(AXValueGetValue(static_cast<AXValueRef>(position), kAXValueCGPointType, &place));
    Rect slot{};
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 0), &slot), noErr);
    const Rect port = GetDockWindowGlobalPortRect(dock);
    // The place is the top left corner of the whole cell in global coordinates, not its centre.
    // With the port at (100, 50) and the slot at left 10, top 20, it is (110, 70).
    EXPECT_EQ(place.x, port.left + slot.left);
    EXPECT_EQ(place.y, port.top + slot.top);

    // The same slot gives the same element each time.
    CFRef<AXUIElementRef> again(CopySlotAccessibilityElement(dock, MakeSlotPosition(0, 0), 1));
    // Pointers are compared, not contents. The children array still holds the first element, so
    // its address cannot have been reused for a new one.
    EXPECT_EQ(again.get(), child(2));
}

TEST_F(DockAccessibilityTest, PointsAndFocusFindTheWholeCellTheTabOrNothing) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    Rect cell{}, icon{}, tab{};
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 0), &cell), noErr);
    ASSERT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, 0), &icon), noErr);
    ASSERT_EQ(GetLayerTabRect(dock, 2, &tab, nullptr), noErr);
    const Rect port = GetDockWindowGlobalPortRect(dock);
    // Between the icon and its label, still inside the cell.
    const CGPoint gap{CGFloat(port.left + cell.left + 1), CGFloat(port.top + icon.bottom + 1)};
    EXPECT_EQ(TitleAt(dock, gap), "Editor");
    Rect empty{};
    ASSERT_EQ(GetSlotRect(dock, MakeSlotPosition(0, 1), &empty), noErr);
    // Layer 2 has an item at this position, so "(none)" also shows that the hit test keeps to the
    // shown layer.
    EXPECT_EQ(TitleAt(dock, GlobalCentre(dock, empty)), "(none)");
    CFRef<CFStringRef> layer2;
    ASSERT_EQ(CopyLayerName(dock, 2, layer2.adopt()), noErr);
    EXPECT_EQ(TitleAt(dock, GlobalCentre(dock, tab)), Text(layer2));

    // With nothing selected the current layer's tab has the focus, even with
    // the tabs hidden; then the first selected slot.
    CFRef<CFStringRef> layer1;
    ASSERT_EQ(CopyLayerName(dock, 1, layer1.adopt()), noErr);
    (*dock)->layerTabs = false;
    CFRef<AXUIElementRef> focused(PXCopyAccessibleFocusedChild(WindowOf(dock)));
    // The tab can have the focus without being a child: with tabs hidden, the list of children
    // checked at the end holds the two slots alone.
    EXPECT_EQ(Attribute(focused, "AXTitle"), Text(layer1));
    GetSlotRecord(dock, MakeSlotPosition(0, 2), 1)->selected = 1;
    focused.reset(PXCopyAccessibleFocusedChild(WindowOf(dock)));
    EXPECT_EQ(Attribute(focused, "AXTitle"), "Papers");
    EXPECT_EQ(ChildTitles(dock), (std::vector<std::string>{"Editor", "Papers"}));
}

TEST_F(DockAccessibilityTest, PressingATabShowsItsLayerAndTheChildrenFollow) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    // Asked for before the layer changes, so that the slot has an element to give up. Without
    // this, the null check on slotElement further down could pass merely because none had been
    // made.
    CFRef<AXUIElementRef> editor(CopySlotAccessibilityElement(dock, MakeSlotPosition(0, 0), 1));
    CFRef<AXUIElementRef> tab(CopyLayerTabAccessibilityElement(dock, 2));
    CFArrayRef actions = nullptr;
    ASSERT_EQ(AXUIElementCopyActionNames(tab, &actions), kAXErrorSuccess);
    CFRef<CFArrayRef> heldActions(actions);
    EXPECT_EQ(Names(actions), std::vector<std::string>{"AXPress"});
    EXPECT_EQ(AXUIElementPerformAction(tab, CFSTR("AXPress")), kAXErrorSuccess);
    EXPECT_EQ((*dock)->currentLayer, 2);
    // Slots follow the tabs, so the last title belongs to the newly shown layer's only item.
    EXPECT_EQ(ChildTitles(dock).back(), "Elsewhere");
    // The slots of the layer no longer shown gave their elements up.
    EXPECT_EQ(GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->slotElement, nullptr);
    // An unknown action gets its own error, distinct from the one for an element that is gone; the
    // tab is still there after its layer was shown.
    EXPECT_EQ(AXUIElementPerformAction(tab, CFSTR("AXRaise")), kAXErrorActionUnsupported);
}

TEST_F(DockAccessibilityTest, AMinimisedDockIsOneButtonThatRestoresIt) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    (*dock)->minimised = true;
    // The flag is set straight in the record, so the single child follows from the flag alone,
    // with the slots and tabs still in place.
    CFRef<CFArrayRef> children(CopyChildren(dock));
    ASSERT_EQ(CFArrayGetCount(children), 1);
    auto button = static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(children, 0));
    EXPECT_EQ(Attribute(button, "AXRole"), "AXButton");
    EXPECT_EQ(Attribute(button, "AXTitle"), "Spoken");
    EXPECT_EQ(AXUIElementPerformAction(button, CFSTR("AXPress")), kAXErrorSuccess);
    EXPECT_FALSE((*dock)->minimised);
    // A minimised drawer lists its tabs and slots.
    (*dock)->minimised = (*dock)->isDrawer = true;
    // Two tabs, "Editor" and "Papers": the drawer flag outweighs the minimised one, so no
    // restoring button replaces them.
    EXPECT_EQ(ChildTitles(dock).size(), 4u);
    (*dock)->isDrawer = false;
}

TEST_F(DockAccessibilityTest, NothingAnswersWhenSwitchedOffOrForPartsAndDocksThatAreGone) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    // Held across the whole test, so that the same element can be asked while switched off, after
    // switching on again and after its slot is removed.
    CFRef<AXUIElementRef> papers(CopySlotAccessibilityElement(dock, MakeSlotPosition(0, 2), 1));
    ASSERT_EQ(Attribute(papers, "AXTitle"), "Papers");

    gPrefs.EnableDockAccessibility = false;
    CFRef<CFArrayRef> none(CopyChildren(dock));
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(Attribute(papers, "AXTitle"), "(none)");
    // Switched on again before the removal; otherwise the silence checked next would prove nothing
    // about the removed slot.
    gPrefs.EnableDockAccessibility = true;

    // A removed slot's element no longer answers, and the slot is no child.
    ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 2), 1, false, true), noErr);
    EXPECT_EQ(Attribute(papers, "AXTitle"), "(none)");
    EXPECT_EQ(ChildTitles(dock).back(), "Editor");

    // An identifier of another kind is found by none of the searches.
    DockHandle found = nullptr;
    SlotPosition position = 0;
    SInt16 layer = 0;
    // Each search is handed a kind it does not look for: a slot search gets 'Wind', the layer
    // search 'Slot' and the dock search 'Layr'. The kind has to be checked along with the number.
    EXPECT_FALSE(FindSlotForAccessibilityID(MakeAccessibilityIdentifier(FourCC("Wind"), 1), &found,
                                            &position, &layer));
    EXPECT_FALSE(FindLayerForAccessibilityID(MakeAccessibilityIdentifier(FourCC("Slot"), 1), &found,
                                             &layer));
    EXPECT_FALSE(
        FindDockForAccessibilityID(MakeAccessibilityIdentifier(FourCC("Layr"), 1), &found));

    // Once the dock is closed its elements only say they are gone.
    CFRef<AXUIElementRef> editor(CopySlotAccessibilityElement(dock, MakeSlotPosition(0, 0), 1));
    ASSERT_EQ(DisposeDock(dock), noErr);
    CFTypeRef value = nullptr;
    // Called directly because the Attribute helper turns every error into "(none)", and here the
    // particular error code matters.
    EXPECT_EQ(AXUIElementCopyAttributeValue(editor, CFSTR("AXTitle"), &value),
              kAXErrorInvalidUIElement);
    EXPECT_EQ(AXUIElementPerformAction(editor, CFSTR("AXPress")), kAXErrorInvalidUIElement);
}

TEST_F(DockAccessibilityTest, ADockWithoutAWindowHasNoElements) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "Hidden");
    EXPECT_EQ(CopySlotAccessibilityElement(dock, MakeSlotPosition(0, 0), 1), nullptr);
    EXPECT_EQ(CopyLayerTabAccessibilityElement(dock, 1), nullptr);
    EXPECT_EQ(CopyDockAccessibilityElement(dock), nullptr);
    // Unlike the single elements, which are null, the list for a dock without a window is an empty
    // array, so it can be counted without a null check.
    CFRef<CFArrayRef> children(CopyDockAccessibilityChildren(dock));
    ASSERT_TRUE(children);
    EXPECT_EQ(CFArrayGetCount(children), 0);
}

// What the toolkit's accessible of a dock window tells the bus.
struct Told {
    // The signal handlers share one record through their user data. Names are copied as text when
    // the signal arrives, so later changes to the object do not alter what was noted.
    std::vector<std::string> added, renamed;
    // Bare pointers with no reference taken, kept only to compare identity with an object the test
    // itself holds.
    std::vector<AtkObject*> removed;
    int selected = 0;
};

void OnChildAdded(AtkObject*, guint, AtkObject* child, gpointer data) {
    // ATK may give a null name, and a std::string must not be built from null, so an unnamed child
    // is noted as an empty string.
    const char* name = atk_object_get_name(child);
    static_cast<Told*>(data)->added.push_back(name ? name : "");
}

void OnChildRemoved(AtkObject*, guint, AtkObject* child, gpointer data) {
    static_cast<Told*>(data)->removed.push_back(child);
}

void OnNameChanged(GObject* child, GParamSpec*, gpointer data) {
    static_cast<Told*>(data)->renamed.push_back(atk_object_get_name(ATK_OBJECT(child)));
}

void OnStateChanged(AtkObject*, const gchar* state, gboolean on, gpointer data) {
    // The handler is connected without a detail and so hears of every state. Only "selected" being
    // switched on counts; its being switched off does not.
    if (std::string(state) == "selected" && on)
        ++static_cast<Told*>(data)->selected;
}

// A redraw of one slot tells the bus of that slot's new name and selection,
// and of an item added to or taken from the shown layer, while redraws of
// the other slots go on.
TEST_F(DockAccessibilityTest, TheBusHearsOfRenamedSelectedAddedAndRemovedItemsAfterSlotRedraws) {
    DockHandle dock = MakeWindowedDock();
    ASSERT_TRUE(dock && (*dock)->window);
    (*dock)->window->Show();
    ASSERT_TRUE(PXTestWaitFor([&] { return IsWindowVisible(WindowOf(dock)); }));
    auto* widget = static_cast<GtkWidget*>(PXGetWindowToolkitWidget(WindowOf(dock)));
    ASSERT_NE(widget, nullptr);
    // This accessible belongs to the widget and is not released here, whereas the two children
    // fetched below come with references that the test must give back.
    AtkObject* frame = gtk_widget_get_accessible(widget);
    ASSERT_EQ(atk_object_get_n_accessible_children(frame), 4); // two tabs, Editor, Papers
    // Indexes 2 and 3 follow the two tabs. The children are fetched before any handler is
    // connected, so this first look is not noted as news.
    AtkObject* editor = atk_object_ref_accessible_child(frame, 2);
    AtkObject* papers = atk_object_ref_accessible_child(frame, 3);
    ASSERT_TRUE(editor && papers);
    ASSERT_STREQ(atk_object_get_name(editor), "Editor");
    Told told;
    g_signal_connect(frame, "children-changed::add", G_CALLBACK(OnChildAdded), &told);
    g_signal_connect(frame, "children-changed::remove", G_CALLBACK(OnChildRemoved), &told);
    g_signal_connect(editor, "notify::accessible-name", G_CALLBACK(OnNameChanged), &told);
    g_signal_connect(papers, "state-change", G_CALLBACK(OnStateChanged), &told);

    SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(0, 0), 1);
    CFResetField(slot->name, CFStringCreateWithCString(nullptr, "Writer", kCFStringEncodingUTF8));
    // Changing the record alone is not the event under test; the redraw of the slot is what should
    // lead to the news.
    ASSERT_EQ(RedrawSlot(dock, MakeSlotPosition(0, 0), 1), noErr);
    // Waited for rather than checked at once, since the news may come after the redraw has
    // returned. The exact comparison that follows also rejects a second, repeated notice.
    EXPECT_TRUE(PXTestWaitFor([&] { return !told.renamed.empty(); })) << "no rename told";
    EXPECT_EQ(told.renamed, std::vector<std::string>{"Writer"});

    ASSERT_EQ(SelectSlot(dock, MakeSlotPosition(0, 2), 1, false, false, false), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return told.selected > 0; })) << "no selection told";

    // Fills the gap between "Editor" and "Papers", bringing the children to five until the removal
    // below.
    PutItem(dock, 0, 1, "Atlas");
    ASSERT_EQ(RedrawSlot(dock, MakeSlotPosition(0, 1), 1), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return !told.added.empty(); })) << "no addition told";
    EXPECT_EQ(told.added, std::vector<std::string>{"Atlas"});

    ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, false, true), noErr);
    ASSERT_EQ(RedrawSlot(dock, MakeSlotPosition(0, 0), 1), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return !told.removed.empty(); })) << "no removal told";
    // The test's own reference keeps this object alive after the removal, so an equal pointer
    // really means the same child.
    EXPECT_EQ(told.removed, std::vector<AtkObject*>{editor});
    EXPECT_EQ(atk_object_get_n_accessible_children(frame), 4); // two tabs, Atlas, Papers

    // The record lives on this function's stack, so the handlers, matched by its address, are cut
    // off before it goes. This also comes before the unrefs, while both children are certain to
    // exist.
    g_signal_handlers_disconnect_by_data(frame, &told);
    g_signal_handlers_disconnect_by_data(editor, &told);
    g_signal_handlers_disconnect_by_data(papers, &told);
    g_object_unref(editor);
    g_object_unref(papers);
}

} // namespace
