// The list pane of the settings windows, made from a layout in this
// process and used as a person uses it: sorted by a click on a column's
// header, a cell edited in place by typing into it, and a row dragged out of
// one list and into another with the pointer (XTest). A screen reader sees
// each list as a table whose cells hold the rows' texts.
#include "platform/ui/DataBrowsers.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/Toolkit.h"
#include "support/ListDrags.h"
#include "support/TestEnvironment.h"
#include "support/ToolkitLeaks.h"

#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Two lists in one window are built from the layout text below, with test classes registered for
// its class names, and are then worked through accessibility actions, typed keys and a pointer
// drag. Most results arrive through the event loop, so the tests wait for a state before they
// compare rows. Rows are `FruitItem` objects owned by the list they are added to; a live count
// checks after each test that deleting the window deleted them all. The window records the
// messages it hears from both lists.
constexpr ResIDT kListWindow = 930;
// These codes are the `property` names of the columns in the layout and must match them.
constexpr DataBrowserPropertyID kTextProperty = FourCC("Text");
constexpr DataBrowserPropertyID kSizeProperty = FourCC("Size");
// Must be the same as the window's label in the layout.
const char* const kTitle = "List Test";

// Only the left list lets rows be dragged out, and only its text column is editable. `listens-to`
// connects both lists to the window. The ids and class codes are the ones the fixture looks up and
// registers.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="TstL" id="LWin">
    <property name="label">List Test</property>
    <property name="listens-to">Left Rght</property>
    <child>
      <object class="View" id="Rows">
        <property name="orientation">horizontal</property>
        <child>
          <object class="TLst" id="Left">
            <property name="label">Fruit</property>
            <property name="drags-out">True</property>
            <items>
              <item property="Text" editable="True" width="140">Fruit</item>
              <item property="Size" width="60">Size</item>
            </items>
          </object>
        </child>
        <child>
          <object class="TLst" id="Rght">
            <property name="label">Basket</property>
            <items>
              <item property="Text" width="140">Fruit</item>
              <item property="Size" width="60">Size</item>
            </items>
          </object>
        </child>
      </object>
    </child>
  </object>
</interface>
)";

std::string Text(CFStringRef text) {
    return text ? PXStringUTF8(text) : std::string();
}

// A row of a fruit and its size: the text is edited in place.
class FruitItem : public LDataBrowserItem {
public:
    FruitItem(const std::string& name, int size) : name_(name), size_(size) { ++live; }
    ~FruitItem() override { --live; }
    // Rows alive now, in both lists together.
    static inline int live = 0;
    // One method serves both directions: with `setValue` the cell's text goes into the row,
    // otherwise the row's value goes into the cell.
    OSStatus GetSetItemData(DataBrowserPropertyID property, LDataBrowserCell& cell,
                            Boolean setValue) override {
        if (property == kTextProperty && setValue) {
            name_ = Text(cell.text);
            return noErr;
        }
        // Reached when setting anything but the text, or reading a property that is neither
        // column; both are refused.
        if (setValue || (property != kTextProperty && property != kSizeProperty))
            return errDataBrowserPropertyNotSupported;
        const std::string shown = property == kTextProperty ? name_ : std::to_string(size_);
        cell.text.reset(CFStringCreateWithCString(nullptr, shown.c_str(), kCFStringEncodingUTF8));
        return noErr;
    }
    const std::string& Name() const { return name_; }
    int Size() const { return size_; }

private:
    std::string name_;
    int size_;
};

// Sorts by name or size; takes rows dragged from another list.
class FruitList : public LDataBrowser {
public:
    FruitList(PaneIDT id, const std::vector<LDataBrowserColumn>& columns,
              DataBrowserPropertyID sortProperty, UInt32 selectionFlags)
        : LDataBrowser(id, columns, sortProperty, selectionFlags) {
        // Done in the constructor, so both lists accept dragged rows, whichever one the layout
        // names.
        SetDropTargets({kPXBrowserRowsTarget});
    }
    // A strict "less than": two equal rows give false both ways round. Anything but the size
    // property compares by name. The casts need the list to hold nothing but `FruitItem` rows.
    Boolean CompareItems(const LDataBrowserItem* a, const LDataBrowserItem* b,
                         DataBrowserPropertyID property) const override {
        auto* first = static_cast<const FruitItem*>(a);
        auto* second = static_cast<const FruitItem*>(b);
        return property == kSizeProperty ? first->Size() < second->Size()
                                         : first->Name() < second->Name();
    }
    Boolean DragIsAcceptable(const LDataBrowserDrop& drop) override { return !drop.rows.empty(); }
    Boolean ReceiveDrop(const LDataBrowserDrop& drop) override {
        // A dropped row arrives as text alone, so the new row gets size 0.
        for (const std::string& row : drop.rows)
            AddItem(new FruitItem(row, 0));
        return true;
    }
};

class ListWindow : public LLayoutWindow {
public:
    using LLayoutWindow::LLayoutWindow;
    void ListenToMessage(MessageT message, void*) override { heard.push_back(message); }
    std::vector<MessageT> heard;
};

// The names of the list's rows in the order shown.
std::vector<std::string> Names(const LDataBrowser* list) {
    std::vector<std::string> names;
    // Indexes start at 1, and the null past the last row ends the loop.
    for (UInt32 i = 1; LDataBrowserItem* item = list->GetItemAt(i); ++i)
        names.push_back(static_cast<FruitItem*>(item)->Name());
    return names;
}

// The texts a screen reader reads in the table's first column.
std::vector<std::string> AccessibleNames(LDataBrowser* list) {
    AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(list->GetTreeView()));
    std::vector<std::string> names;
    for (int row = 0; row < atk_table_get_n_rows(ATK_TABLE(table)); ++row) {
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0);
        const char* name = cell ? atk_object_get_name(cell) : nullptr;
        // The name belongs to the cell, so it is copied before the cell's reference is given up. A
        // missing cell gives an empty text, which keeps the row count right.
        names.push_back(name ? name : "");
        if (cell)
            g_object_unref(cell);
    }
    return names;
}

class DataBrowserTest : public testing::Test {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        // Both classes must be registered before the window is shown, because the layout is built
        // through them.
        PXRegisterPaneClass(FourCC("TstL"),
                            [](const PXLayoutObject& o) -> LPane* { return new ListWindow(o); });
        PXRegisterPaneClass(FourCC("TLst"), [](const PXLayoutObject& o) -> LPane* {
            return PXMakeDataBrowser<FruitList>(o);
        });
        ASSERT_TRUE(PXTestShowLayoutWindow(kListWindow, kTitle, &window_, [&] {
            left_ = dynamic_cast<LDataBrowser*>(window_->FindPaneByID(FourCC("Left")));
            right_ = dynamic_cast<LDataBrowser*>(window_->FindPaneByID(FourCC("Rght")));
            // A missing list must not crash the callback; the assertion after it reports the
            // failure.
            if (left_)
                left_->AddItems(
                    {new FruitItem("pear", 3), new FruitItem("apple", 1), new FruitItem("fig", 2)});
        }));
        ASSERT_TRUE(left_ && right_);
    }
    void TearDown() override {
        // Null when the set-up stopped early, which `delete` allows.
        delete window_;
        // The rows still listed go with the list.
        EXPECT_EQ(FruitItem::live, 0);
    }

    // Exists before `SetUp` runs and outlasts `TearDown`, so the layout is there for the window's
    // whole life.
    PXTestLayoutBundle bundle_{{{kListWindow, kLayout}}};
    ListWindow* window_ = nullptr;
    LDataBrowser* left_ = nullptr;
    LDataBrowser* right_ = nullptr;
};

// Presses the header of the column as a screen reader does.
bool PressHeader(LDataBrowser* list, int column) {
    AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(list->GetTreeView()));
    AtkObject* header = atk_table_get_column_header(ATK_TABLE(table), column);
    // False when the column has no header or the header offers no action, so a failed press is
    // told apart from a wrong order.
    return header && ATK_IS_ACTION(header) && atk_action_do_action(ATK_ACTION(header), 0);
}

TEST_F(DataBrowserTest, AColumnHeaderSortsAndAScreenReaderReadsTheRows) {
    AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(left_->GetTreeView()));
    EXPECT_EQ(atk_object_get_role(table), ATK_ROLE_TABLE);
    EXPECT_STREQ(atk_object_get_name(table), "Fruit");
    EXPECT_EQ(Names(left_), (std::vector<std::string>{"pear", "apple", "fig"}))
        << "unsorted rows stay in the order added";

    // The steps follow on from each other: a first press sorts upwards, a second on the same
    // column turns the order round, and another column starts upwards again. Sizes 1, 2, 3 belong
    // to apple, fig and pear, so the last step wants the same order as the first, but it starts
    // from the reverse.
    struct Step {
        int column; // whose header is clicked
        DataBrowserPropertyID property;
        Boolean ascending;
        std::vector<std::string> names;
    };
    const Step steps[] = {
        {0, kTextProperty, true, {"apple", "fig", "pear"}},
        {0, kTextProperty, false, {"pear", "fig", "apple"}},
        {1, kSizeProperty, true, {"apple", "fig", "pear"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.column);
        ASSERT_TRUE(PressHeader(left_, step.column));
        EXPECT_TRUE(PXTestWaitFor([&] {
            return left_->GetSortProperty() == step.property &&
                   left_->IsSortedAscending() == step.ascending;
        }));
        EXPECT_EQ(left_->IsSortedAscending(), step.ascending);
        EXPECT_EQ(Names(left_), step.names);
        EXPECT_EQ(AccessibleNames(left_), step.names);
    }
    // The index of a row counts from 1; 0 and past the end are none.
    EXPECT_EQ(left_->GetItemAt(0), nullptr);
    EXPECT_EQ(left_->GetItemAt(4), nullptr);
    EXPECT_TRUE(left_->IsValidIndex(3));
    EXPECT_FALSE(left_->IsValidIndex(4));
}

TEST_F(DataBrowserTest, ACellTypedIntoIsTakenAndSortedIntoPlace) {
    // Sorted by text the rows are apple, fig, pear, which puts fig at index 2.
    left_->SetSortProperty(kTextProperty);
    LDataBrowserItem* fig = left_->GetItemAt(2);
    ASSERT_EQ(static_cast<FruitItem*>(fig)->Name(), "fig");
    const unsigned long xid = window_->GetXWindowID();
    // Typed keys go to whichever window has the focus, so typing waits for this one.
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(xid); }));
    // The size column is shown, not edited.
    EXPECT_FALSE(left_->OpenEditSession(fig, kSizeProperty));
    ASSERT_TRUE(left_->OpenEditSession(fig, kTextProperty));
    // Ctrl+A selects the old text so that the typing replaces it, and Return ends the edit.
    ASSERT_TRUE(PXTestTypeKeys("ctrl+a z e s t Return"));
    ASSERT_TRUE(PXTestWaitFor([&] { return static_cast<FruitItem*>(fig)->Name() == "zest"; }));
    // The renamed row has moved from second place to last, without another call to sort.
    EXPECT_EQ(Names(left_), (std::vector<std::string>{"apple", "pear", "zest"}));
    // Exactly one: the refused session on the size column must not report a stop.
    EXPECT_EQ(
        std::count(window_->heard.begin(), window_->heard.end(), MessageT(kDataBrowserEditStopped)),
        1);
}

TEST_F(DataBrowserTest, ARowDraggedOutOfOneListIsTakenByAnother) {
    GtkTreeView* from = GTK_TREE_VIEW(left_->GetTreeView());
    GdkDragContext* drag = nullptr;
    // The handler cannot capture, so the address of `drag` goes in as its data. It takes a
    // reference to keep the context usable after the drag ends.
    const gulong begun = g_signal_connect(
        from, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer out) {
            *static_cast<GdkDragContext**>(out) = GDK_DRAG_CONTEXT(g_object_ref(context));
        }),
        &drag);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Row numbers count from 0 here, so 1 is apple in the unsorted order.
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestRowPoint(from, 1, &x0, &y0); }));
    GtkWidget* to = GTK_WIDGET(right_->GetTreeView());
    // The other list is still empty, so the drop aims at the middle of the widget instead of at a
    // row.
    ASSERT_TRUE(PXTestWaitFor([&] {
        GtkAllocation box;
        gtk_widget_get_allocation(to, &box);
        return PXTestWidgetPoint(to, box.width / 2, box.height / 2, &x1, &y1);
    }));
    // Let go once the other list has said it takes the drag.
    EXPECT_TRUE(PXTestDragPointerUntil(
        x0, y0, x1, y1, [&] { return drag && gdk_drag_context_get_selected_action(drag) != 0; }));
    EXPECT_TRUE(PXTestWaitFor([&] { return right_->CountItems(kDataBrowserItemAnyState) == 1; }));
    EXPECT_EQ(Names(right_), std::vector<std::string>{"apple"});
    EXPECT_EQ(Names(left_), (std::vector<std::string>{"pear", "apple", "fig"}))
        << "the row is copied, not moved";
    // The handler writes to a local variable, so it must be disconnected before the test returns.
    g_signal_handler_disconnect(from, begun);
    // Still null if the drag never began.
    if (drag)
        g_object_unref(drag);
}

} // namespace
