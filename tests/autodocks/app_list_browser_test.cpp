// The application list of the settings windows, made from a layout in this
// process: it reads stored application lists of every form (and skips what
// is no entry), writes them back in the three forms, sorts by a column, and
// takes an application file dragged from another program (XTest, through
// real XDND) while it refuses a drag that also holds a document.
#include "autodocks/PXAppListDataBrowser.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Layouts.h"
#include "support/HelperWindowProgram.h"
#include "support/ListDrags.h"
#include "support/PointerDrags.h"
#include "support/TestEnvironment.h"
#include "support/ToolkitLeaks.h"

#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The number under which bundle_ stores the layout and SetUp asks for it; the two must agree.
constexpr ResIDT kListWindow = 940;
// Must equal both the pane's id and the window's listens-to in the layout below, because
// ListWindow recognises the list's messages by this value.
constexpr PaneIDT kListPane = FourCC("pDHL");
// Repeats the label in the layout; SetUp passes it along when it shows the window, so a change to
// one needs the other.
const char* const kTitle = "Application List Test";

// Panes are made by class name, so TstA and ApDB must be registered before this is shown. The list
// starts sorted by Name; tests that depend on another order set it themselves.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="TstA" id="AWin">
    <property name="label">Application List Test</property>
    <property name="listens-to">pDHL</property>
    <child>
      <object class="ApDB" id="pDHL">
        <property name="label">Applications</property>
        <property name="sort">Name</property>
        <items>
          <item property="Name" shows-icon="True" width="160">Name</item>
          <item property="Type" width="50">Type</item>
          <item property="Crea" width="50">Creator</item>
          <item property="Iden" width="160">Identifier</item>
        </items>
      </object>
    </child>
  </object>
</interface>
)";

// Counts the drags it was asked about.
class ProbedAppList : public TAppListDataBrowser {
public:
    using TAppListDataBrowser::TAppListDataBrowser;
    // Counts before deciding, so a refused drag is counted as well, and passes on the base class's
    // answer unchanged. The refusal test waits on this count to know that the drag has reached the
    // list.
    Boolean DragIsAcceptable(const LDataBrowserDrop& drop) override {
        ++judged;
        return TAppListDataBrowser::DragIsAcceptable(drop);
    }
    int judged = 0;
};

// Stands in for the settings window and counts how often the list reports a change, so that tests
// can tell a user's drop from a plain reading of a stored list.
class ListWindow : public LLayoutWindow {
public:
    using LLayoutWindow::LLayoutWindow;
    // The message carries the pane's ID. Messages with another value are ignored, and nothing is
    // passed to the base class.
    void ListenToMessage(MessageT message, void*) override {
        if (message == kListPane)
            ++told;
    }
    int told = 0;
};

// A CF value written as JSON-like text: ["APPL","Dock"], strings quoted.
std::string Shown(CFTypeRef value) {
    // A missing value stays distinct from an empty string, which is shown as a pair of quotes.
    if (!value)
        return "null";
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return "\"" + PXStringUTF8(static_cast<CFStringRef>(value)) + "\"";
    // Neither string nor array: a number that wrongly survived in an entry would show as
    // ["APPL","Dock",?] and fail the comparison.
    if (CFGetTypeID(value) != CFArrayGetTypeID())
        return "?";
    std::string text = "[";
    auto array = static_cast<CFArrayRef>(value);
    // Calls itself for the elements, so a list with one name entry gives [["Dock"]]. The comma
    // goes before each element but the first, and an empty array gives [].
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
        text += (i ? "," : "") + Shown(CFArrayGetValueAtIndex(array, i));
    return text + "]";
}

// The caller owns the new string; in this file it is handed to Array, which releases it.
CFStringRef Str(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// A CF array of the values (each held by the array); strings, numbers and
// arrays as given.
CFArrayRef Array(std::vector<CFTypeRef> values) {
    // The type callbacks retain the values, which makes it possible to give up the creation
    // references just below. An empty vector gives an empty array, one of the odd entries under
    // test.
    CFArrayRef array =
        CFArrayCreate(nullptr, values.data(), CFIndex(values.size()), &kCFTypeArrayCallBacks);
    // Each CFRef adopts one reference and releases it at the end of its pass. Callers must
    // therefore pass values they own and not use them afterwards.
    for (CFTypeRef value : values)
        const CFRef<CFTypeRef> handedOver(value); // the array holds its own
    return array;
}

// Owned by the caller like Str's result; it supplies elements that are not strings.
CFTypeRef Number(SInt32 n) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &n);
}

// Each test gets a fresh window, list and bundle folder, while the window manager is shared by the
// whole suite.
class AppListBrowserTest : public testing::Test {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    // The classes are registered first, then the window is shown, then the list is looked up in
    // it. An assertion that fails here leaves the later pointers null, which TearDown tolerates.
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        // Must come before the registration of ProbedAppList under the same class_ID: the layout
        // has to make the probed list, or the dynamic_cast below gives null.
        RegisterAppListDataBrowser();
        // The list as the program makes it, counting the drags it judges.
        PXRegisterPaneClass(TAppListDataBrowser::class_ID, [](const PXLayoutObject& o) -> LPane* {
            return PXMakeDataBrowser<ProbedAppList>(o);
        });
        PXRegisterPaneClass(FourCC("TstA"),
                            [](const PXLayoutObject& o) -> LPane* { return new ListWindow(o); });
        ASSERT_TRUE(PXTestShowLayoutWindow(kListWindow, kTitle, &window_));
        list_ = dynamic_cast<ProbedAppList*>(window_->FindPaneByID(kListPane));
        ASSERT_TRUE(list_);
        files_ = fs::path(bundle_.root) / "files";
        fs::create_directories(files_);
    }
    void TearDown() override {
        // The pid stays 0 when no helper was started, and kill with 0 would signal the test's own
        // process group. Waiting afterwards reaps the child so that no zombie is left.
        if (helper_ > 0) {
            kill(helper_, SIGTERM);
            waitpid(helper_, nullptr, 0);
        }
        // Only the window is deleted here, not list_, which was found inside it. A null window_
        // after a failed SetUp does no harm.
        delete window_;
    }

    // Reads the list back through CopyAppList, whose result the CFRef owns, so a comparison covers
    // both reading and writing, including the order of the rows.
    std::string Written() {
        CFRef<CFMutableArrayRef> written(list_->CopyAppList());
        return Shown(written.get());
    }

    // A desktop entry of an application, as the file manager shows one.
    fs::path MakeDesktopEntry() {
        // The file's base name matters: the drop test expects "editor" as the identifier and Name
        // as the shown name.
        const fs::path entry = files_ / "editor.desktop";
        // The temporary stream closes at the end of the statement, so the entry is complete on
        // disk before its path is returned.
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=true\n";
        return entry;
    }

    // Starts the helper offering a drag (its extra environment), and gives
    // back its window.
    unsigned long StartDragSource(const std::vector<std::string>& env) {
        // The first variable turns a copy of this test program into a helper whose window is
        // titled "drag source", the title searched for below.
        std::vector<std::string> all = {std::string(PXHelperWindowVariable()) + "=drag source",
                                        "PX_HELPER_DRAG_OUT=" + Report(), "PX_HELPER_AT=40,40"};
        all.insert(all.end(), env.begin(), env.end());
        // Kept in the member at once, so TearDown ends the helper even if its window never
        // appears.
        helper_ = PXSpawnQuietly({PXTestExecutable()}, all);
        unsigned long window = 0;
        // The condition also stores the window it finds. If the wait runs out, 0 is returned,
        // which the callers assert against.
        PXTestWaitFor([&] {
            return helper_ > 0 && (window = PXTestFindShownWindow(helper_, "drag source"));
        });
        return window;
    }
    std::string Report() const { return bundle_.root + "/source.out"; }
    // Only the first line of the report counts; a missing or empty file means the drag has not
    // ended.
    bool DragEnded() const {
        std::ifstream in(Report());
        std::string said;
        return std::getline(in, said) && said == "ended";
    }
    // Gives the centre of the tree view as a point for the pointer. Callers poll it, since it can
    // fail until the view has its place on the screen.
    bool ListMiddle(int* x, int* y) {
        GtkWidget* view = GTK_WIDGET(list_->GetTreeView());
        GtkAllocation box;
        gtk_widget_get_allocation(view, &box);
        return PXTestWidgetPoint(view, box.width / 2, box.height / 2, x, y);
    }

    // Built with the fixture, before SetUp, so the layout is already in place when the window is
    // asked for.
    PXTestLayoutBundle bundle_{{{kListWindow, kLayout}}};
    fs::path files_;
    ListWindow* window_ = nullptr;
    ProbedAppList* list_ = nullptr;
    pid_t helper_ = 0;
};

// The cases run in order on one list, so each starts from the rows the case before it left. That
// is what tests the repeated list, the removed entry and the final emptying.
TEST_F(AppListBrowserTest, StoredListsAreReadWhateverTheyHoldAndWrittenInTheThreeForms) {
    struct Case {
        const char* what;
        CFRef<CFArrayRef> list;
        const char* written;
        CFIndex rows;
    };
    // In the first case six elements go in and two rows come out: the empty array, the bare
    // string, the entry holding only a number and the entry whose third element is a number are
    // all skipped.
    Case cases[] = {
        {"one name and one code entry, the rest skipped",
         CFRef<CFArrayRef>(
             Array({Array({Str("Dock")}), Array({Str("APPL"), Str("Dock")}), Array({}), Str("x"),
                    Array({Number(7)}), Array({Str("APPL"), Str("Dock"), Number(5)})})),
         R"([["Dock"],["APPL","Dock"]])", 2},
        {"the same list again adds nothing",
         CFRef<CFArrayRef>(Array({Array({Str("Dock")}), Array({Str("APPL"), Str("Dock")})})),
         R"([["Dock"],["APPL","Dock"]])", 2},
        {"an entry no longer listed goes",
         CFRef<CFArrayRef>(Array({Array({Str("APPL"), Str("Dock")})})), R"([["APPL","Dock"]])", 1},
        {"a one-element entry is a name", CFRef<CFArrayRef>(Array({Array({Str("APPL")})})),
         R"([["APPL"]])", 1},
        {"an identifier is always written with its codes",
         CFRef<CFArrayRef>(
             Array({Array({Str("APPL"), Str("Dock"), Str("example.orrinworks.pelorix")})})),
         R"([["APPL","Dock","example.orrinworks.pelorix"]])", 1},
        {"no list empties the list", CFRef<CFArrayRef>(), "[]", 0},
    };
    // Rows in the order read.
    list_->SetSortProperty(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_->SetAppList(c.list);
        EXPECT_EQ(CFIndex(list_->CountItems(kDataBrowserItemAnyState)), c.rows);
        EXPECT_EQ(Written(), c.written);
    }
    EXPECT_EQ(window_->told, 0) << "reading a list tells nobody";

    // A promised desktop entry is an application without a creator: its row
    // is written as its name alone.
    LDataBrowserDrop promise;
    // Only a name is given, with no file behind it, so the drop can be handed straight to the
    // list's methods without a helper or a pointer.
    promise.promisedNames = {"editor.desktop"};
    ASSERT_TRUE(list_->DragIsAcceptable(promise));
    ASSERT_TRUE(list_->ReceiveDrop(promise));
    // The last case emptied the list, so the dropped row must be item 1.
    auto* row = dynamic_cast<TAppListItem*>(list_->GetItemAt(1));
    ASSERT_TRUE(row && row->GetName());
    EXPECT_EQ(row->GetType(), FourCC("APPL"));
    // The expected text is built from the row's own name, so the check is about the form alone:
    // one element, although the row has the type APPL.
    EXPECT_EQ(Written(), "[[" + Shown(row->GetName()) + "]]");
    EXPECT_EQ(window_->told, 1);
}

TEST_F(AppListBrowserTest, SortingByTheIdentifierPutsRowsWithoutOneFirst) {
    // Given in the order b.id, no identifier, a.id, which is not the order either sort should
    // produce.
    list_->SetAppList(CFRef<CFArrayRef>(
        Array({Array({Str("APPL"), Str("Bbbb"), Str("b.id")}), Array({Str("Mail")}),
               Array({Str("APPL"), Str("Aaaa"), Str("a.id")})})));
    list_->SetSortProperty(kAppListIdentifierProperty);
    EXPECT_EQ(Written(), R"([["Mail"],["APPL","Aaaa","a.id"],["APPL","Bbbb","b.id"]])");
    list_->SetSortProperty(kAppListTypeProperty);
    // The Mail row has only a name; it sorts first by type too, and its missing type is shown as
    // four dashes.
    EXPECT_EQ(Shown(static_cast<TAppListItem*>(list_->GetItemAt(1))->GetTypeText()), "\"----\"");
}

TEST_F(AppListBrowserTest, AnApplicationDroppedFromTheFileManagerIsAddedOnce) {
    const fs::path entry = MakeDesktopEntry();
    const unsigned long source = StartDragSource({"PX_HELPER_DRAG_FILE=" + entry.string()});
    ASSERT_TRUE(source);
    int x = 0, y = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return ListMiddle(&x, &y); }));
    ASSERT_TRUE(PXTestDragFromHelper(source, x, y, Report())) << "the list never took the drag";
    // The row may arrive after the pointer was let go, so the count is awaited, not read once.
    ASSERT_TRUE(PXTestWaitFor([&] { return list_->CountItems(kDataBrowserItemAnyState) == 1; }));
    auto* row = dynamic_cast<TAppListItem*>(list_->GetItemAt(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(Shown(row->GetName()), "\"Test Editor\"");
    // The identifier comes from the file name without its suffix: editor.desktop gives editor.
    EXPECT_EQ(Shown(row->GetBundleIdentifier()), "\"editor\"");
    EXPECT_EQ(row->GetType(), FourCC("APPL"));
    EXPECT_EQ(window_->told, 1);

    // The same application again adds no second row and tells nobody.
    ASSERT_TRUE(PXTestWaitFor([&] { return DragEnded(); }));
    EXPECT_TRUE(PXTestDragFromHelper(source, x, y, Report()));
    ASSERT_TRUE(PXTestWaitFor([&] { return DragEnded(); }));
    EXPECT_EQ(list_->CountItems(kDataBrowserItemAnyState), 1u);
    EXPECT_EQ(window_->told, 1);
}

TEST_F(AppListBrowserTest, ADragOfAnApplicationAndADocumentIsRefusedWhole) {
    const fs::path entry = MakeDesktopEntry();
    const fs::path document = files_ / "notes.txt";
    std::ofstream(document) << "notes\n";
    // Holds the drag data in files of their own; "0" goes with the single target named in the
    // helper's environment.
    const fs::path offered = files_ / "offered";
    fs::create_directories(offered);
    std::ofstream(offered / "0") << PXEncodeURIList({entry.string(), document.string()});
    const unsigned long source = StartDragSource(
        {"PX_HELPER_DRAG_TARGETS=text/uri-list", "PX_HELPER_DRAG_DATA=" + offered.string()});
    ASSERT_TRUE(source);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(PXTestMiddleOf(source, &x0, &y0));
    ASSERT_TRUE(PXTestWaitFor([&] { return ListMiddle(&x1, &y1); }));
    // Let go once the list has judged what the drag holds.
    EXPECT_TRUE(PXTestDragPointerUntil(x0, y0, x1, y1, [&] { return list_->judged > 0; }));
    // Zero rows proves nothing while the drag is still going on, so the counts are read only after
    // the source reports its end.
    ASSERT_TRUE(PXTestWaitFor([&] { return DragEnded(); }));
    EXPECT_EQ(list_->CountItems(kDataBrowserItemAnyState), 0u);
    EXPECT_EQ(window_->told, 0);
}

} // namespace
