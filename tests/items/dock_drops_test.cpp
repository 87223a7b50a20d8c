// Drops into docks through real XDND, from a small program of the test
// suite acting as the drag source under the test window manager, driven by
// XTest: files, an address and text land at the insertion point; a refused
// offer leaves the dock as it was. The clipboard carries dock items between
// docks and their files to another program; files dropped onto a folder
// item are moved or copied into it.
#include "app/DockUndoer.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXSlotClipboard.h"
#include "items/PXDeferredDrops.h"
#include "items/PXDrag.h"
#include "items/PXDragSpringLoading.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotResolving.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DropData.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/graphics/CGRef.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXAppearanceImages.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// ---- The other program: a drag source, or a clipboard reader --------------

constexpr const char kSourceTarget[] = "PX_DRAG_SOURCE_TARGET";
constexpr const char kSourceData[] = "PX_DRAG_SOURCE_DATA";
constexpr const char kReaderOut[] = "PX_CLIPBOARD_READER_OUT";
constexpr const char kSourceTitle[] = "drag source";
// With the promise target: the name the file is promised under, and the
// file where the source notes each place it was asked to write to.
constexpr const char kSourcePromise[] = "PX_DRAG_SOURCE_PROMISE";
constexpr const char kSourceLog[] = "PX_DRAG_SOURCE_LOG";
// A file where the source keeps the action the target under the drag last
// answered ("none" for a refusal).
constexpr const char kSourceAnswer[] = "PX_DRAG_SOURCE_ANSWER";
constexpr const char kPromiseTarget[] = "XdndDirectSave0";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void GiveDragData(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint,
                  gpointer data) {
    const auto* bytes = static_cast<std::string*>(data);
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes->data()), gint(bytes->size()));
}

// A promised file, as a file manager's target expects it: the name on the
// source window at the start; asked for, the file written at the place the
// target put there, answered "S".
gboolean KeepAnswer(gpointer data) {
    auto* context = static_cast<GdkDragContext*>(data);
    const GdkDragAction action = gdk_drag_context_get_selected_action(context);
    const char* name = action & GDK_ACTION_MOVE   ? "move"
                       : action & GDK_ACTION_COPY ? "copy"
                       : action & GDK_ACTION_LINK ? "link"
                                                  : "none";
    const std::string out = getenv(kSourceAnswer);
    std::ofstream(out + ".part") << name;
    fs::rename(out + ".part", out);
    return G_SOURCE_CONTINUE;
}

void OfferPromisedName(GtkWidget*, GdkDragContext* context, gpointer) {
    if (getenv(kSourceAnswer))
        g_timeout_add_full(G_PRIORITY_DEFAULT, 20, KeepAnswer, g_object_ref(context),
                           g_object_unref);
    const std::string name = getenv(kSourcePromise);
    gdk_property_change(gdk_drag_context_get_source_window(context),
                        gdk_atom_intern_static_string(kPromiseTarget),
                        gdk_atom_intern_static_string("text/plain"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(name.data()), gint(name.size()));
}

void WritePromisedFile(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint,
                       guint, gpointer data) {
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* uri = nullptr;
    gdk_property_get(gdk_drag_context_get_source_window(context),
                     gdk_atom_intern_static_string(kPromiseTarget), GDK_NONE, 0, 4096, FALSE, &type,
                     &format, &length, &uri);
    const std::string asked = uri ? std::string(reinterpret_cast<char*>(uri), size_t(length)) : "";
    g_free(uri);
    std::ofstream(getenv(kSourceLog), std::ios::app) << asked << "\n";
    gchar* path = g_filename_from_uri(asked.c_str(), nullptr, nullptr);
    const bool written =
        path && (std::ofstream(path, std::ios::binary) << *static_cast<std::string*>(data));
    g_free(path);
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(written ? "S" : "E"), 1);
}

int RunDragSource(const char* target) {
    static std::string bytes = ReadFile(getenv(kSourceData));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), kSourceTitle);
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    GtkTargetEntry entry{const_cast<gchar*>(target), 0, 0};
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, &entry, 1,
                        GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    if (std::string(target) == kPromiseTarget) {
        g_signal_connect(window, "drag-begin", G_CALLBACK(OfferPromisedName), nullptr);
        g_signal_connect(window, "drag-data-get", G_CALLBACK(WritePromisedFile), &bytes);
    } else {
        g_signal_connect(window, "drag-data-get", G_CALLBACK(GiveDragData), &bytes);
    }
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

// Writes the clipboard's URI list (as another program reads it) to the file.
int RunClipboardReader(const char* out) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkSelectionData* selection =
        gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string(kPXURIListTarget));
    const std::string bytes =
        selection && gtk_selection_data_get_length(selection) > 0
            ? std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(selection)),
                          size_t(gtk_selection_data_get_length(selection)))
            : "<none>";
    std::ofstream(std::string(out) + ".part", std::ios::binary) << bytes;
    fs::rename(std::string(out) + ".part", out);
    return 0;
}

struct OtherProgramStart {
    OtherProgramStart() {
        const char* target = getenv(kSourceTarget);
        const char* out = getenv(kReaderOut);
        if (!target && !out)
            return;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        alarm(60);
        if (!gtk_init_check(nullptr, nullptr))
            _exit(2);
        _exit(target ? RunDragSource(target) : RunClipboardReader(out));
    }
} gOtherProgramStart;

pid_t StartOtherProgram(std::vector<std::string> variables) {
    std::vector<std::string> all(variables);
    for (char** e = environ; *e; ++e)
        all.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : all)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

void StopOtherProgram(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// ---- The test ---------------------------------------------------------------

class DockDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(wm_.Start());
        alerts_ = 0;
        PXSetAlertResponder(
            [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return request.cancelItem ? request.cancelItem : 2;
            },
            &alerts_);
        folder_ = fs::temp_directory_path() / ("pelorix-drops-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        saved_ = gPrefs;
    }
    void TearDown() override {
        StopOtherProgram(other_);
        gPrefs.UseOldStyleInsertion = saved_.UseOldStyleInsertion;
        gPrefs.OnlyInsertWhenCommandKeyDown = saved_.OnlyInsertWhenCommandKeyDown;
        gPrefs.SpringLoadedFolderDelay = saved_.SpringLoadedFolderDelay;
        gPrefs.CheckFileTypes = saved_.CheckFileTypes;
        gPrefs.DrawIconLabels = saved_.DrawIconLabels;
        gPrefs.DrawIconLabelsInMenus = saved_.DrawIconLabelsInMenus;
        gPrefs.DrawLabelsOnIcons = saved_.DrawLabelsOnIcons;
        gPrefs.UseSmallContextualMenuFont = saved_.UseSmallContextualMenuFont;
        gPrefs.DrawIconsInMenus = saved_.DrawIconsInMenus;
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        if (display_)
            XCloseDisplay(display_);
        fs::remove_all(folder_);
        EXPECT_EQ(alerts_, 0);
    }

    DockHandle ShownDock(SInt16 columns, SInt16 rows) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Drops"), columns, rows, 1), noErr);
        if (!dock)
            return nullptr;
        (*dock)->window->Show();
        EXPECT_TRUE(PXTestWaitFor([&] {
            PXXWindowInfo info{};
            const unsigned long xid =
                PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
            return xid && PXQueryXWindow(xid, &info) && info.mapped;
        })) << "the dock's window is not shown";
        return dock;
    }

    std::string File(const std::string& name, const std::string& text = "x") {
        const fs::path path = folder_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // Starts the drag source offering bytes under target; answers where its
    // window is.
    bool StartSource(const char* target, const std::string& bytes,
                     std::vector<std::string> more = {}) {
        const std::string data = (folder_ / ".offer").string();
        std::ofstream(data, std::ios::binary) << bytes;
        more.push_back(std::string(kSourceTarget) + "=" + target);
        more.push_back(std::string(kSourceData) + "=" + data);
        other_ = StartOtherProgram(more);
        unsigned long xid = 0;
        if (!PXTestWaitFor(
                [&] { return (xid = PXTestFindShownWindow(other_, kSourceTitle)) != 0; }))
            return false;
        PXXWindowInfo info{};
        if (!PXQueryXWindow(xid, &info))
            return false;
        source_ = Point{SInt16(info.y + info.height / 2), SInt16(info.x + info.width / 2)};
        return true;
    }

    // A point in the left third of the slot's cell, away from its edges.
    static Point InSlot(DockHandle dock, SInt16 row, SInt16 column) {
        Rect cell{}, window{};
        GetSlotRect(dock, MakeSlotPosition(row, column), &cell);
        GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &window);
        return Point{SInt16(window.top + (cell.top + cell.bottom) / 2),
                     SInt16(window.left + cell.left + (cell.right - cell.left) / 3)};
    }

    void Move(Point p) {
        XTestFakeMotionEvent(display_, -1, p.h, p.v, 0);
        XFlush(display_);
        PXRunEventLoopFor(0.03); // the drag source and this program follow step by step
    }

    // A dock of two slots whose folder items spring open after the delay.
    DockHandle SpringingDock(UInt8 delayTicks) {
        gPrefs.UseOldStyleInsertion = false;
        gPrefs.SpringLoadedDockItems = gPrefs.SpringLoadedFolders = true;
        gPrefs.SpringLoadedFolderDelay = delayTicks;
        return ShownDock(2, 1);
    }

    void MoveInSteps(Point from, Point to) {
        constexpr int kSteps = 24;
        for (int i = 1; i <= kSteps; ++i)
            Move(Point{SInt16(from.v + (to.v - from.v) * i / kSteps),
                       SInt16(from.h + (to.h - from.h) * i / kSteps)});
    }

    // Presses the button on the source's window and drags to the point,
    // where the drag rests with the button held.
    void PressAndDragTo(Point to) {
        Move(source_);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        MoveInSteps(source_, to);
    }

    // Drags from the source's window to the point and drops there, once the
    // dock has seen the drag over it.
    void DragTo(DockHandle dock, Point to) {
        PressAndDragTo(to);
        EXPECT_TRUE(PXTestWaitFor([&] {
            Move(to);
            return gDragInsertionPoint.valid && gDragInsertionPoint.dock == dock;
        }));
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }

    // The file's item in the first slot.
    static void PutItem(DockHandle dock, const fs::path& file) {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr),
                  noErr);
        ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &ref, false), noErr);
    }

    // Items of the files in the first row, from its first column on.
    static void PutItems(DockHandle dock, const std::vector<std::string>& paths) {
        SInt16 column = 0;
        for (const std::string& path : paths) {
            FSRef ref;
            ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                      noErr);
            ASSERT_EQ(
                ReplaceSlotWithDescription(dock, MakeSlotPosition(0, column++), 1, &ref, false),
                noErr);
        }
    }

    static bool Filled(DockHandle dock, SInt16 row, SInt16 column) {
        const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
        return slot && slot->creator != kEmptySlotCode;
    }
    static std::string URLOf(DockHandle dock, SInt16 row, SInt16 column) {
        const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
        return slot && slot->url ? PXStringUTF8(slot->url) : "";
    }
    // A URL item in the slot.
    static void Fill(DockHandle dock, SInt16 column, const char* url = "https://example.org/kept") {
        CFRef<CFStringRef> address(CFStringCreateWithCString(nullptr, url, kCFStringEncodingUTF8));
        CFRef<CFMutableDictionaryRef> item(CopyURLItemDescription(address.get()));
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, column), 1, item.get(), false,
                                        false, kCurrentSlotDataVersion),
                  noErr);
    }
    // The last letter of each item's address along row 0 of layer 1, "-"
    // for an empty slot.
    static std::string Row(DockHandle dock) {
        std::string row;
        for (SInt16 c = 0; c < (*dock)->columns; ++c) {
            const std::string url = URLOf(dock, 0, c);
            row += (row.empty() ? "" : " ") +
                   (url.empty() ? std::string("-") : url.substr(url.size() - 1));
        }
        return row;
    }
    static int CountFilled(DockHandle dock) {
        int n = 0;
        for (SInt16 r = 0; r < (*dock)->rows; ++r)
            for (SInt16 c = 0; c < (*dock)->columns; ++c)
                n += Filled(dock, r, c);
        return n;
    }

    PXTestWindowManager wm_;
    fs::path folder_;
    Display* display_ = nullptr;
    pid_t other_ = 0;
    Point source_{0, 0};
    PrefsRecord saved_{};
    int alerts_ = 0;
};

TEST_F(DockDropTest, DroppedFilesLandAtTheInsertionPointInNameOrder) {
    DockHandle dock = ShownDock(3, 2);
    ASSERT_NE(dock, nullptr);
    const std::string b = File("b.txt"), a = File("a.txt"), c = File("c.txt");
    ASSERT_TRUE(StartSource(kPXURIListTarget, PXEncodeURIList({b, a, c})));
    DragTo(dock, InSlot(dock, 0, 1));
    // Down the column of the marker, then the next column, sorted by name.
    ASSERT_TRUE(PXTestWaitFor([&] { return CountFilled(dock) == 3; }));
    EXPECT_NE(URLOf(dock, 0, 1).find("a.txt"), std::string::npos);
    EXPECT_NE(URLOf(dock, 1, 1).find("b.txt"), std::string::npos);
    EXPECT_NE(URLOf(dock, 0, 2).find("c.txt"), std::string::npos);
    EXPECT_FALSE(Filled(dock, 0, 0));
}

TEST_F(DockDropTest, AnAddressAndTextBecomeItemsWhereTheyAreDropped) {
    struct Case {
        const char* target;
        std::string bytes;
        bool url;
    };
    const Case cases[] = {{kPXNetscapeURLTarget, "https://example.org/docs\nExample Docs", true},
                          {kPXUTF8StringTarget, "Some words to keep", false}};
    for (const Case& drop : cases) {
        SCOPED_TRACE(drop.target);
        DockHandle dock = ShownDock(3, 1);
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(StartSource(drop.target, drop.bytes));
        DragTo(dock, InSlot(dock, 0, 2));
        ASSERT_TRUE(PXTestWaitFor([&] { return Filled(dock, 0, 2); }));
        const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(0, 2), 1);
        EXPECT_EQ(slot->urlItem != 0, drop.url);
        EXPECT_EQ(slot->clippingItem != 0, !drop.url);
        if (drop.url) {
            EXPECT_EQ(URLOf(dock, 0, 2), "https://example.org/docs");
        }
        EXPECT_EQ(CountFilled(dock), 1);
        StopOtherProgram(other_);
        other_ = 0;
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

TEST_F(DockDropTest, ARefusedOfferChangesNothingAndTheSourceKeepsIt) {
    DockHandle dock = ShownDock(2, 1);
    ASSERT_NE(dock, nullptr);
    // Text that is not UTF-8 is refused at the drop.
    ASSERT_TRUE(StartSource(kPXUTF8StringTarget, "caf\xE9\xFF"));
    DragTo(dock, InSlot(dock, 0, 0));
    ASSERT_TRUE(PXTestWaitFor([] { return !PXLastDropRefusal().empty(); }));
    EXPECT_NE(PXLastDropRefusal().find("UTF-8"), std::string::npos);
    EXPECT_EQ(CountFilled(dock), 0);
    EXPECT_EQ((*dock)->columns, 2);
}

TEST_F(DockDropTest, CopiedItemsPasteIntoAnotherDockAndReachOtherPrograms) {
    DockHandle from = ShownDock(3, 1);
    DockHandle to = ShownDock(2, 1);
    ASSERT_TRUE(from && to);
    const std::string one = File("one.txt"), two = File("two words.txt");
    for (const auto& [column, path] : {std::pair{0, one}, std::pair{2, two}}) {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        ASSERT_EQ(
            ReplaceSlotWithDescription(from, MakeSlotPosition(0, SInt16(column)), 1, &ref, false),
            noErr);
        GetSlotRecord(from, MakeSlotPosition(0, SInt16(column)), 1)->selected = 1;
    }
    ASSERT_EQ(CopySelectionToClipboard(from), noErr);
    // The other dock already holds an item: it keeps it, and grows for the two.
    Fill(to, 0);
    ASSERT_TRUE(Filled(to, 0, 0));
    ASSERT_EQ(PasteClipboardIntoDock(to), noErr);
    EXPECT_EQ(CountFilled(to), 3);
    EXPECT_EQ(URLOf(to, 0, 0), "https://example.org/kept");
    EXPECT_EQ(CountFilled(from), 2); // a paste copies
    std::string pasted;
    for (SInt16 c = 0; c < (*to)->columns; ++c)
        pasted += URLOf(to, 0, c) + " ";
    EXPECT_NE(pasted.find("one.txt"), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("two%20words.txt"), std::string::npos) << pasted;

    // Another program reads the items' files from the clipboard.
    const std::string out = (folder_ / "read").string();
    other_ = StartOtherProgram({std::string(kReaderOut) + "=" + out});
    ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(out); }));
    const std::string uris = ReadFile(out);
    EXPECT_NE(uris.find("file://"), std::string::npos) << uris;
    EXPECT_NE(uris.find("one.txt\r\n"), std::string::npos) << uris;
    EXPECT_NE(uris.find("two%20words.txt\r\n"), std::string::npos) << uris;
}

// Files resting on a folder item spring it open: its list opens beside the
// item, and a drop into the list puts the files into the folder.
TEST_F(DockDropTest, FilesRestingOnAFolderItemSpringItOpenAndADropIntoItsListMovesThemIn) {
    DockHandle dock = SpringingDock(20);
    ASSERT_NE(dock, nullptr);
    const fs::path inbox = folder_ / "Inbox";
    fs::create_directories(inbox / "Sub");
    std::ofstream(inbox / "old.txt") << "old";
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, inbox));
    const std::string letter = File("letter.txt", "dear");
    ASSERT_TRUE(StartSource(kPXURIListTarget, PXEncodeURIList({letter})));
    const Point onFolder = InSlot(dock, 0, 0);
    PressAndDragTo(onFolder);
    // A busy source may begin its drag after the last step has passed: a
    // pixel's motion within the item until the dock has seen the drag on it.
    ASSERT_TRUE(PXTestWaitFor([&] {
        Move(Point{onFolder.v, SInt16(onFolder.h + 1)});
        Move(onFolder);
        return SpringTimersRunning() || !GetSpringLoadedWindows().empty();
    })) << "the folder item sees the drag";
    // Then the drag rests: no motion is needed for the item to spring open.
    ASSERT_TRUE(PXTestWaitFor([&] { return !GetSpringLoadedWindows().empty(); }));
    TSpringLoadedWindow* list = GetSpringLoadedWindows().front();
    EXPECT_EQ(list->GetFolder(), inbox.string());
    ASSERT_EQ(list->GetRows().size(), 2u); // by name; the folder row takes drops
    EXPECT_EQ(PXStringUTF8(list->GetRows()[0].name.get()), "old.txt");
    EXPECT_FALSE(list->GetRows()[0].enabled);
    EXPECT_EQ(PXStringUTF8(list->GetRows()[1].name.get()), "Sub");
    EXPECT_TRUE(list->GetRows()[1].enabled);
    // Onto the file's row, which stands for the folder itself.
    const Rect row = list->GetRowRect(1);
    const Point into{SInt16((row.top + row.bottom) / 2), SInt16((row.left + row.right) / 2)};
    MoveInSteps(onFolder, into);
    EXPECT_TRUE(PXTestWaitFor([&] {
        Move(into);
        return list->GetRowUnder() == 1;
    }));
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    ASSERT_TRUE(PXTestWaitFor([&] {
        EXPECT_EQ(ApplyDeferredDrops(), noErr);
        return fs::exists(inbox / "letter.txt");
    }));
    EXPECT_FALSE(fs::exists(letter)); // the same file system: moved
    EXPECT_EQ(ReadFile((inbox / "letter.txt").string()), "dear");
    // Once the button is up the lists close and the item loses its highlight.
    ASSERT_TRUE(PXTestWaitFor([&] {
        ServeSpringLoadedWindows();
        return GetSpringLoadedWindows().empty();
    }));
    EXPECT_FALSE(GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected);
    EXPECT_FALSE(SpringTimersRunning()) << "the spring's timers outlived the drag";
}

// The colour the desktop's drag-highlight brush paints, as 0xRRGGBB.
unsigned long DragHighlightColour() {
    CGRef<CGContextRef> c(
        CGBitmapContextCreate(nullptr, 4, 4, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst));
    const CGRect all = CGRectMake(0, 0, 4, 4);
    DrawThemeBrushInRect(c, all, all, kThemeBrushDragHilite);
    return *static_cast<const UInt32*>(CGBitmapContextGetData(c)) & 0xFFFFFF;
}

bool NearColour(unsigned long a, unsigned long b) {
    constexpr int kTolerance = 24;
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > kTolerance)
            return false;
    return true;
}

// The screen's pixel at the global point, as 0xRRGGBB.
unsigned long ScreenPixel(Display* display, SInt16 h, SInt16 v) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), h, v, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The red label's capsule, any shade of its gradient, also half see-through
// on a light menu.
bool IsLabelRed(unsigned long p) {
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return r > 0xA0 && g < r - 0x30 && b < r - 0x30;
}

// A drag over a spring-loaded list rings it in the desktop's drag-highlight
// colour, also along the row under the drag that is not highlighted; a
// labelled file's row shows its label's colour.
TEST_F(DockDropTest, ADragOverASpringLoadedListRingsTheRowUnderItAndRowsShowTheirLabels) {
    constexpr UInt16 kRedLabel = 6;
    gPrefs.DrawIconLabels = gPrefs.DrawIconLabelsInMenus = true;
    gPrefs.DrawLabelsOnIcons = false;
    DockHandle dock = SpringingDock(20);
    ASSERT_NE(dock, nullptr);
    const fs::path inbox = folder_ / "Inbox";
    fs::create_directories(inbox / "Sub");
    std::ofstream(inbox / "old.txt") << "old";
    FSRef old;
    FSCatalogInfo info{};
    ASSERT_EQ(
        FSPathMakeRef(reinterpret_cast<const UInt8*>((inbox / "old.txt").c_str()), &old, nullptr),
        noErr);
    ASSERT_EQ(FSGetCatalogInfo(&old, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
              noErr);
    reinterpret_cast<FileInfo*>(info.finderInfo)->finderFlags |= UInt16(kRedLabel << 1);
    ASSERT_EQ(FSSetCatalogInfo(&old, kFSCatInfoFinderInfo, &info), noErr);
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, inbox));
    const std::string letter = File("letter.txt", "dear");
    ASSERT_TRUE(StartSource(kPXURIListTarget, PXEncodeURIList({letter})));
    const Point onFolder = InSlot(dock, 0, 0);
    PressAndDragTo(onFolder);
    ASSERT_TRUE(PXTestWaitFor([&] {
        Move(Point{onFolder.v, SInt16(onFolder.h + 1)});
        Move(onFolder);
        return !GetSpringLoadedWindows().empty();
    })) << "the folder item does not spring open";
    TSpringLoadedWindow* list = GetSpringLoadedWindows().front();
    ASSERT_EQ(list->GetRows().size(), 2u);
    const unsigned long ring = DragHighlightColour();
    const Rect fileRow = list->GetRowRect(1), folderRow = list->GetRowRect(2);
    const SInt16 fileMiddle = SInt16((fileRow.top + fileRow.bottom) / 2),
                 folderMiddle = SInt16((folderRow.top + folderRow.bottom) / 2);
    // The list is drawn, with the file's label, and no ring while the drag
    // is on the dock.
    EXPECT_TRUE(PXTestWaitFor([&] {
        return IsLabelRed(ScreenPixel(display_, SInt16(fileRow.right - 12), fileMiddle));
    })) << "no red label on the labelled file's row: "
        << std::hex << ScreenPixel(display_, SInt16(fileRow.right - 12), fileMiddle);
    EXPECT_FALSE(IsLabelRed(ScreenPixel(display_, SInt16(folderRow.right - 50), folderMiddle)));
    EXPECT_FALSE(NearColour(ScreenPixel(display_, folderRow.left, folderMiddle), ring));

    // Onto the file's row, which does not take the drag itself.
    const Point into{fileMiddle, SInt16((fileRow.left + fileRow.right) / 2)};
    MoveInSteps(onFolder, into);
    ASSERT_TRUE(PXTestWaitFor([&] {
        Move(into);
        return list->GetRowUnder() == 1;
    }));
    EXPECT_EQ(list->GetHighlightedRow(), 0);
    EXPECT_TRUE(PXTestWaitFor([&] {
        return NearColour(ScreenPixel(display_, fileRow.left, fileMiddle), ring) &&
               NearColour(ScreenPixel(display_, SInt16(fileRow.left + 1), fileMiddle), ring) &&
               NearColour(ScreenPixel(display_, SInt16(fileRow.right - 1), fileMiddle), ring);
    })) << "no drop-target ring along the row under the drag: "
        << std::hex << ScreenPixel(display_, fileRow.left, fileMiddle) << " for " << ring;
    EXPECT_FALSE(NearColour(ScreenPixel(display_, SInt16(fileRow.left + 4), fileMiddle), ring))
        << "the ring is wider than its two pixels";

    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    ASSERT_TRUE(PXTestWaitFor([&] {
        EXPECT_EQ(ApplyDeferredDrops(), noErr);
        return fs::exists(inbox / "letter.txt");
    }));
    ASSERT_TRUE(PXTestWaitFor([&] {
        ServeSpringLoadedWindows();
        return GetSpringLoadedWindows().empty();
    }));
}

// A folder longer than the screen opens as a list of the rows that fit; the
// drag resting at the list's bottom edge or on its down arrow scrolls it to
// its last item, at its top edge or on its up arrow back to the first, and
// nothing scrolls once the drag rests on an item's row.
TEST_F(DockDropTest, ALongListScrollsWhileTheDragRestsAtItsEdges) {
    DockHandle dock = SpringingDock(20);
    ASSERT_NE(dock, nullptr);
    const fs::path longFolder = folder_ / "Long";
    fs::create_directories(longFolder);
    constexpr int kItems = 100;
    for (int i = 0; i < kItems; ++i) {
        char name[16];
        snprintf(name, sizeof name, "f%03d.txt", i);
        std::ofstream(longFolder / name) << "x";
    }
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, longFolder));
    ASSERT_TRUE(StartSource(kPXURIListTarget, PXEncodeURIList({File("letter.txt")})));
    const Point onFolder = InSlot(dock, 0, 0);
    PressAndDragTo(onFolder);
    ASSERT_TRUE(PXTestWaitFor([&] { return !GetSpringLoadedWindows().empty(); }));
    TSpringLoadedWindow* list = GetSpringLoadedWindows().front();
    // Where the window manager shows the list is where its rows are.
    const unsigned long xid = PXGetNativeWindowFromWindowRef(list->GetMacWindow());
    PXXWindowInfo shown{};
    Rect bounds{};
    ASSERT_TRUE(PXTestWaitFor([&] {
        GetWindowBounds(list->GetMacWindow(), kWindowContentRgn, &bounds);
        return xid && PXQueryXWindow(xid, &shown) && shown.mapped && shown.x == bounds.left &&
               shown.y == bounds.top && shown.height == bounds.bottom - bounds.top;
    })) << "shown at "
        << shown.x << "," << shown.y << " height " << shown.height << ", placed at " << bounds.left
        << "," << bounds.top;
    const SInt32 visible = list->GetVisibleRowCount();
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, kItems) << "the list is longer than the screen";
    EXPECT_EQ(list->GetScrollOffset(), 0);
    EXPECT_EQ(list->RowToItemIndex(1), 1);
    EXPECT_EQ(list->RowToItemIndex(visible), 0) << "the last row is the down arrow";
    const SInt32 most = kItems - visible + 1;
    const Rect first = list->GetRowRect(1), last = list->GetRowRect(visible);
    const SInt16 middle = SInt16((first.left + first.right) / 2);
    struct Rest {
        const char* name;
        Point at;
        SInt32 offset;
        SInt32 firstItem, lastItem; // shown by rows 1 and visible; 0 an arrow
    };
    const Point onFirst{SInt16((first.top + first.bottom) / 2), middle};
    const Point onLast{SInt16((last.top + last.bottom) / 2), middle};
    // Two rows a step at the edges, one on an arrow row, to the list's end.
    const Rest rests[] = {
        {"at the bottom edge", Point{SInt16(last.bottom + 2), middle}, most, 0, kItems},
        {"on the up arrow", onFirst, 0, 1, 0},
        {"on the down arrow", onLast, most, 0, kItems},
        {"at the top edge", Point{SInt16(first.top - 2), middle}, 0, 1, 0},
    };
    for (const Rest& rest : rests) {
        SCOPED_TRACE(rest.name);
        // The drag rests: no motion is needed to scroll on.
        Move(rest.at);
        ASSERT_TRUE(PXTestWaitFor([&] { return list->GetScrollOffset() == rest.offset; }))
            << "offset " << list->GetScrollOffset() << ", row under " << list->GetRowUnder()
            << ", scrolling " << list->IsRunning();
        EXPECT_EQ(list->RowToItemIndex(1), rest.firstItem);
        EXPECT_EQ(list->RowToItemIndex(visible), rest.lastItem);
    }
    // On a row the scrolling stops: no step runs while the drag rests there.
    const Point onRow{SInt16((first.top + first.bottom) / 2 + 3 * (first.bottom - first.top)),
                      middle};
    EXPECT_TRUE(PXTestWaitFor([&] {
        Move(onRow);
        return list->GetRowUnder() == 4;
    }));
    EXPECT_TRUE(PXTestWaitFor([&] { return !list->IsRunning(); }));
    EXPECT_EQ(list->GetScrollOffset(), 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    ASSERT_TRUE(PXTestWaitFor([&] {
        ServeSpringLoadedWindows();
        return GetSpringLoadedWindows().empty();
    }));
}

// The space bar during a drag from a GTK program, resting on a folder item
// that would spring open: the toolkit's drag source holds the keyboard and
// takes the space bar as its drop key, so the drag ends there with a drop,
// as a released button would: the file goes into the folder, and nothing
// springs open once the drag is over, though the key is still held.
TEST_F(DockDropTest, TheSpaceBarDuringAToolkitsDragDropsWhereTheDragRests) {
    DockHandle dock = SpringingDock(255); // the longest: not before the key
    ASSERT_NE(dock, nullptr);
    const fs::path inbox = folder_ / "Inbox";
    fs::create_directories(inbox);
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, inbox));
    const std::string letter = File("letter.txt", "dear");
    ASSERT_TRUE(StartSource(kPXURIListTarget, PXEncodeURIList({letter})));
    const Point onFolder = InSlot(dock, 0, 0);
    PressAndDragTo(onFolder);
    ASSERT_TRUE(PXTestWaitFor([&] {
        Move(onFolder);
        return GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected;
    })) << "the folder item takes the drag";
    EXPECT_TRUE(SpringTimersRunning()) << "the resting drag waits to spring the item open";
    const KeyCode space = XKeysymToKeycode(display_, XK_space);
    XTestFakeKeyEvent(display_, space, True, 0);
    XFlush(display_);
    const bool dropped = PXTestWaitFor([&] {
        EXPECT_EQ(ApplyDeferredDrops(), noErr);
        return fs::exists(inbox / "letter.txt");
    });
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(fs::exists(letter)) << "moved, as a drop with no keys on the same file system";
    // The drag's end took the item's highlight and the spring with it.
    EXPECT_TRUE(
        PXTestWaitFor([&] { return !GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->selected; }));
    EXPECT_TRUE(GetSpringLoadedWindows().empty());
    EXPECT_FALSE(SpringTimersRunning()) << "the spring's timers outlived the drag";
    XTestFakeKeyEvent(display_, space, False, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    EXPECT_TRUE(GetSpringLoadedWindows().empty());
}

TEST_F(DockDropTest, FilesDroppedOnAFolderItemAreMovedOrCopiedByTheKeysHeld) {
    gPrefs.UseOldStyleInsertion = false;
    DockHandle dock = ShownDock(2, 1);
    ASSERT_NE(dock, nullptr);
    const fs::path target = folder_ / "Target";
    fs::create_directories(target);
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, target));
    const std::string moved = File("moved.txt"), copied = File("copied.txt");
    // The same name in the folder is asked about; cancelled, nothing is
    // replaced.
    std::ofstream(target / "kept.txt") << "old";
    const std::string clash = File("kept.txt", "new");

    struct Drop {
        std::string file;
        UInt16 modifiers;
    };
    for (const Drop& drop : {Drop{moved, 0}, Drop{copied, kDropOptionKey}, Drop{clash, 0}}) {
        PXDropData data;
        data.files = {drop.file};
        ASSERT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data,
                                         InSlot(dock, 0, 0), drop.modifiers),
                  noErr);
        // Nothing happens inside the drop; the idle task does the work.
        EXPECT_TRUE(fs::exists(drop.file));
        ASSERT_EQ(ApplyDeferredDrops(), noErr);
        EXPECT_EQ(alerts_, drop.file == clash ? 1 : 0) << drop.file;
        alerts_ = 0;
    }
    const fs::path name = fs::path(moved).filename();
    ASSERT_TRUE(PXTestWaitFor(
        [&] { return fs::exists(target / name) && fs::exists(target / "copied.txt"); }));
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_TRUE(fs::exists(copied));
    EXPECT_EQ(ReadFile((target / "kept.txt").string()), "old");
    EXPECT_EQ(ReadFile(clash), "new");
    EXPECT_EQ(CountFilled(dock), 1); // the dock itself is unchanged
}

TEST_F(DockDropTest, TheProgramsOwnItemsMoveBetweenDocksAndALockedDockTakesNone) {
    TDockUndoer undoer;
    gDockUndoer = &undoer;
    DockHandle from = ShownDock(3, 1);
    DockHandle to = ShownDock(2, 1);
    ASSERT_TRUE(from && to);
    for (SInt16 c = 0; c < 3; ++c)
        Fill(from, c, ("https://example.org/" + std::string(1, char('a' + c))).c_str());
    PXDropData data;
    data.hasSlots = true;
    data.slots.dockSerial = (*from)->serialNumber;
    data.slots.layer = 1;
    data.slots.slots = {{0, 0}, {0, 2}};
    // A locked dock takes nothing: both items stay where they were.
    (*to)->locked = true;
    const WindowRef window = GetDockWindowRef((*to)->window);
    EXPECT_EQ(DockDragReceiveHandler(window, data, InSlot(to, 0, 0), 0), dragNotAcceptedErr);
    EXPECT_EQ(CountFilled(from), 3);
    (*to)->locked = false;
    ASSERT_EQ(DockDragReceiveHandler(window, data, InSlot(to, 0, 0), 0), noErr);
    EXPECT_EQ(URLOf(to, 0, 0), "https://example.org/a");
    EXPECT_EQ(URLOf(to, 0, 1), "https://example.org/c");
    EXPECT_EQ(CountFilled(from), 1);
    undoer.Undo();
    EXPECT_EQ(URLOf(from, 0, 2), "https://example.org/c");
    EXPECT_EQ(CountFilled(to), 0);
    gDockUndoer = nullptr;
}

TEST_F(DockDropTest, AnInsertionIntoAFullRowMakesRoomOnTheMarkersSideAndUndoesAsOne) {
    gPrefs.UseOldStyleInsertion = false;
    gPrefs.OnlyInsertWhenCommandKeyDown = false;
    TDockUndoer undoer;
    gDockUndoer = &undoer;
    struct Case {
        SInt16 column;
        Boolean atLeftEdge;
        const char* after; // each column's item once the two files are in
    };
    // At the left edge of (0, 2), and at the right edge of (0, 1): columns
    // are added on the marker's side, and the group lands in (0, 2), (0, 3).
    const Case cases[] = {{2, true, "a b x1 x2 c d"}, {1, false, "a b x1 x2 c d"}};
    const std::vector<std::string> files = {File("x2.txt"), File("x1.txt")};
    for (const Case& drop : cases) {
        SCOPED_TRACE(drop.atLeftEdge ? "left edge" : "right edge");
        DockHandle dock = ShownDock(4, 1);
        ASSERT_NE(dock, nullptr);
        for (SInt16 c = 0; c < 4; ++c)
            Fill(dock, c, ("https://example.org/" + std::string(1, char('a' + c))).c_str());
        gDragInsertionPoint = {true,  dock, MakeSlotPosition(0, drop.column), 1, drop.atLeftEdge,
                               false, false};
        PXDropData data;
        data.files = files;
        ASSERT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data,
                                         InSlot(dock, 0, drop.column), 0),
                  noErr);
        std::string row;
        for (SInt16 c = 0; c < (*dock)->columns; ++c) {
            const std::string url = URLOf(dock, 0, c);
            row += (row.empty() ? "" : " ") +
                   (url.find("x1.txt") != std::string::npos   ? std::string("x1")
                    : url.find("x2.txt") != std::string::npos ? std::string("x2")
                                                              : url.substr(url.size() - 1));
        }
        EXPECT_EQ(row, drop.after);
        undoer.Undo();
        EXPECT_EQ((*dock)->columns, 4);
        for (SInt16 c = 0; c < 4; ++c)
            EXPECT_EQ(URLOf(dock, 0, c), "https://example.org/" + std::string(1, char('a' + c)));
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
    gDockUndoer = nullptr;
}

// The program's own items follow the marker: from another dock they make
// room on the marker's side; within their layer they count their own places
// as free. When no room can be made (the dock cannot grow past its slot
// bound), each item stays where it was. Undo puts everything back.
TEST_F(DockDropTest, OwnItemsMovedOntoTheMarkerKeepTheirShapeAndLoseNothing) {
    gPrefs.UseOldStyleInsertion = false;
    gPrefs.OnlyInsertWhenCommandKeyDown = false;
    TDockUndoer undoer;
    gDockUndoer = &undoer;
    struct Case {
        const char* name;
        SInt16 layers;               // of the target dock (many: it cannot grow)
        bool sameDock;               // the items come from the target's own layer
        std::vector<SInt16> dragged; // their columns
        SInt16 column;               // the marker's slot
        Boolean atLeftEdge;          // its side
        const char* after;           // the target's row afterwards
        const char* source;          // the other dock's row afterwards
        OSStatus status;
    };
    // Each full layer of the big docks holds 3 x 1 slots: 10922 layers come
    // to 32766 slots, and one more column would pass the bound.
    const Case cases[] = {
        {"from another dock, with a hole",
         1,
         false,
         {0, 2},
         2,
         true,
         "a b x - z c d",
         "- y -",
         noErr},
        {"along its own layer", 1, true, {0, 1}, 3, false, "c d a b", "", noErr},
        {"from another dock, no room", 10922, false, {0, 2}, 1, true, "a b c", "x y z", paramErr},
        {"along its own layer, no room", 10922, true, {0, 2}, 1, true, "a b c", "", paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockHandle to = nullptr, from = nullptr;
        const SInt16 columns = c.layers > 1 ? 3 : 4;
        ASSERT_EQ(NewEmptyDock(&to, CFSTR("To"), columns, 1, c.layers), noErr);
        const char* names = "abcd";
        for (SInt16 k = 0; k < columns; ++k)
            Fill(to, k, ("https://example.org/" + std::string(1, names[k])).c_str());
        const std::string before = Row(to);
        if (!c.sameDock) {
            ASSERT_EQ(NewEmptyDock(&from, CFSTR("From"), 3, 1, 1), noErr);
            for (SInt16 k = 0; k < 3; ++k)
                Fill(from, k, ("https://example.org/" + std::string(1, char('x' + k))).c_str());
        }
        DockHandle source = c.sameDock ? to : from;
        PXDropData data;
        data.hasSlots = true;
        data.slots.dockSerial = (*source)->serialNumber;
        data.slots.layer = 1;
        for (SInt16 k : c.dragged)
            data.slots.slots.push_back({0, k});
        gDragInsertionPoint = {true,  to,   MakeSlotPosition(0, c.column), 1, c.atLeftEdge,
                               false, false};
        EXPECT_EQ(DockDragReceiveHandler(GetDockWindowRef((*to)->window), data,
                                         InSlot(to, 0, c.column), 0),
                  c.status);
        EXPECT_EQ(Row(to), c.after);
        if (from) {
            EXPECT_EQ(Row(from), c.source);
        }
        if (c.status == noErr) {
            undoer.Undo();
            EXPECT_EQ(Row(to), before);
            if (from) {
                EXPECT_EQ(Row(from), "x y z");
            }
        }
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
    gDockUndoer = nullptr;
}

// An application item takes only the dropped files its desktop entry says
// it opens (or any file when it names no types, or with Command and Option
// held), and refuses a drop of none. The application is started and writes
// down the files it was given.
TEST_F(DockDropTest, AnApplicationItemIsHandedOnlyTheFilesItOpens) {
    gPrefs.UseOldStyleInsertion = true; // every drop goes to the slot under it
    gPrefs.CheckFileTypes = true;
    struct Case {
        const char* types; // the entry's MimeType key ("" none)
        UInt16 modifiers;
        OSStatus status;
        const char* opened; // the files' names, sorted, one a line
    };
    const Case cases[] = {
        {"text/plain;", 0, noErr, "a.txt\n"},
        {"", 0, noErr, "a.txt\nb.png\n"},
        {"application/pdf;", 0, dragNotAcceptedErr, ""},
        {"application/pdf;", kDropCommandKey | kDropOptionKey, noErr, "a.txt\nb.png\n"},
    };
    const std::string text = File("a.txt", "plain words");
    const std::string picture = File("b.png", std::string("\x89PNG\r\n\x1a\n", 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + std::to_string(c.modifiers));
        const fs::path out = folder_ / "opened";
        fs::remove(out);
        const fs::path entry = folder_ / "viewer.desktop";
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh -c "
                             << "'for f; do basename $f >> " << out.string() << "; done' sh %F\n"
                             << (*c.types ? std::string("MimeType=") + c.types + "\n" : "");
        fs::permissions(entry, fs::perms::owner_all); // the user's own launcher
        DockHandle dock = ShownDock(1, 1);
        ASSERT_NE(dock, nullptr);
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(entry.c_str()), &ref, nullptr),
                  noErr);
        ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &ref, false), noErr);
        PXDropData data;
        data.files = {text, picture};
        EXPECT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data,
                                         InSlot(dock, 0, 0), c.modifiers),
                  c.status);
        ASSERT_EQ(ApplyDeferredDrops(), noErr);
        if (*c.opened) {
            EXPECT_TRUE(PXTestWaitFor([&] {
                std::vector<std::string> lines;
                std::istringstream in(ReadFile(out.string()));
                for (std::string line; std::getline(in, line);)
                    lines.push_back(line + "\n");
                std::sort(lines.begin(), lines.end());
                std::string all;
                for (const std::string& line : lines)
                    all += line;
                return all == c.opened;
            })) << ReadFile(out.string());
        } else {
            EXPECT_FALSE(DeferredDropsPending());
        }
        EXPECT_EQ(CountFilled(dock), 1); // no new item either way
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

// An application item whose desktop entry lies outside the application
// folders, and which the user may not execute, is handed nothing: the drop
// is refused once, with the reason, and nothing starts.
TEST_F(DockDropTest, ALauncherFromOutsideThatMayNotRunIsHandedNothing) {
    gPrefs.UseOldStyleInsertion = true;
    const fs::path out = folder_ / "opened";
    const fs::path entry = folder_ / "viewer.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=touch "
                         << out.string() << "\n";
    fs::permissions(entry, fs::perms::owner_read | fs::perms::owner_write);
    DockHandle dock = ShownDock(1, 1);
    ASSERT_NE(dock, nullptr);
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, entry));
    PXDropData data;
    data.files = {File("a.txt", "plain words")};
    EXPECT_EQ(
        DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data, InSlot(dock, 0, 0), 0),
        noErr);
    EXPECT_EQ(ApplyDeferredDrops(), noErr) << "explained, not an unexpected error";
    EXPECT_EQ(alerts_, 1);
    alerts_ = 0;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(DeferredDropsPending());
}

// A move into a folder item that refuses one of the items (a folder moved
// into itself) still moves the others: nothing is lost, the refusal is
// reported once, and the dock's items of the moved files find them in their
// new place while the refused one stays where it was.
TEST_F(DockDropTest, AHalfRefusedMoveMovesTheRestAndTheDockFollowsWhatMoved) {
    gPrefs.UseOldStyleInsertion = true;
    // In the home folder, where an item that moved is looked for.
    const fs::path home = fs::path(getenv("HOME")) / "half-move";
    fs::remove_all(home);
    const fs::path outer = home / "Outer", target = outer / "Target";
    fs::create_directories(target);
    const std::string a = (home / "a.txt").string(), b = (home / "b.txt").string();
    std::ofstream(a) << "first";
    std::ofstream(b) << "second";
    const std::vector<std::string> dropped = {a, outer.string(), b};
    DockHandle dock = ShownDock(4, 1);
    ASSERT_NE(dock, nullptr);
    ASSERT_NO_FATAL_FAILURE(PutItems(dock, {target.string(), a, outer, b}));
    PXDropData data;
    data.files = dropped;
    ASSERT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data, InSlot(dock, 0, 0),
                                     kDropCommandKey),
              noErr);
    EXPECT_EQ(ApplyDeferredDrops(), paramErr);
    EXPECT_EQ(alerts_, 1) << "the refusal is reported";
    alerts_ = 0;
    ASSERT_TRUE(PXTestWaitFor(
        [&] { return fs::exists(target / "a.txt") && fs::exists(target / "b.txt"); }));
    EXPECT_EQ(ReadFile((target / "a.txt").string()), "first");
    EXPECT_EQ(ReadFile((target / "b.txt").string()), "second");
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::is_directory(target)) << "the refused folder stays whole";
    const std::string where[] = {(target / "a.txt").string(), outer.string(),
                                 (target / "b.txt").string()};
    for (SInt16 k = 0; k < 3; ++k) {
        SCOPED_TRACE(where[k]);
        FSRef file;
        Boolean changed = false;
        ASSERT_EQ(
            ResolveSlotToFile(dock, MakeSlotPosition(0, SInt16(k + 1)), 1, &file, &changed, false),
            noErr);
        UInt8 path[4096];
        ASSERT_EQ(FSRefMakePath(&file, path, sizeof path), noErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), where[k]);
    }
    fs::remove_all(home);
}

// A move from a folder row toward its open list faster than 512 pixels a
// second keeps the list open across the rows below, for at most a second; a
// slow move closes it as soon as another row is entered.
TEST_F(DockDropTest, AListStaysOpenWhileTheDragHeadsForItQuickly) {
    const fs::path top = folder_ / "Top";
    fs::create_directories(top / "A");
    for (const char* name : {"b.txt", "c.txt"})
        std::ofstream(top / name) << "x";
    TSpringLoadedWindow* list =
        OpenSpringLoadedWindow(top.string(), Rect{200, 200, 240, 240}, 0, 1, false, true, {});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRows().size(), 3u); // A, b.txt, c.txt
    auto in = [&](SInt32 row, SInt16 right) {
        const Rect r = list->GetRowRect(row);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16(r.left + 10 + right)};
    };
    struct Case {
        const char* name;
        SInt16 step;  // pixels to the right, each move
        UInt32 ticks; // each move
        bool kept;    // the list stays open across rows 2 and 3
    };
    // 40 pixels in 2 ticks is 1200 pixels a second; 4 in 2 is 120.
    const Case cases[] = {{"quickly", 40, 2, true}, {"slowly", 4, 2, false}};
    constexpr UInt32 kRest = 11, kSecondAndMore = 61;
    UInt32 now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->TrackAt(in(1, 0), now);
        list->TrackAt(in(1, 0), now += kRest);
        ASSERT_NE(list->GetChild(), nullptr) << "resting on the folder row opens its list";
        list->TrackAt(in(2, c.step), now += c.ticks);
        EXPECT_EQ(list->GetChild() != nullptr, c.kept);
        list->TrackAt(in(3, SInt16(2 * c.step)), now += c.ticks);
        EXPECT_EQ(list->GetChild() != nullptr, c.kept);
        list->TrackAt(in(3, SInt16(2 * c.step)), now += kSecondAndMore);
        EXPECT_EQ(list->GetChild(), nullptr) << "heading lasts a second at most";
        list->TrackAt(in(2, 0), now += 1);
    }
    EXPECT_EQ(CloseAllSpringLoadedWindows(), noErr);
}

// Rows in the small menu font are lower: 20 pixels beside icons, 16 without
// them; the usual font keeps 22.
TEST_F(DockDropTest, SpringLoadedRowsInTheSmallFontAreLower) {
    const fs::path top = folder_ / "Top";
    fs::create_directories(top);
    std::ofstream(top / "a.txt") << "x";
    struct Case {
        bool smallFont, icons;
        SInt16 height;
    };
    for (const Case& c : {Case{false, true, 22}, Case{true, true, 20}, Case{true, false, 16}}) {
        SCOPED_TRACE(std::string(c.smallFont ? "small" : "usual") + (c.icons ? " with icons" : ""));
        gPrefs.UseSmallContextualMenuFont = c.smallFont;
        gPrefs.DrawIconsInMenus = c.icons;
        TSpringLoadedWindow* list =
            OpenSpringLoadedWindow(top.string(), Rect{200, 200, 240, 240}, 0, 1, false, true, {});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetRows().front().icon != nullptr, c.icons);
        const Rect row = list->GetRowRect(1);
        EXPECT_EQ(row.bottom - row.top, c.height);
        EXPECT_EQ(list->HitTestRows(Point{SInt16(row.bottom - 1), SInt16(row.left + 5)}), 1);
        EXPECT_EQ(CloseAllSpringLoadedWindows(), noErr);
    }
}

// The program's own items dropped onto a folder item leave aliases of their
// files there, whatever the keys held, and stay in the dock; an item dropped
// onto itself does nothing.
TEST_F(DockDropTest, ItemsDroppedOnAFolderItemLeaveAliasesOfTheirFilesThere) {
    gPrefs.UseOldStyleInsertion = false;
    DockHandle dock = ShownDock(3, 1);
    ASSERT_NE(dock, nullptr);
    const fs::path target = folder_ / "Target";
    fs::create_directories(target);
    const std::string letter = File("letter.txt"), note = File("note.txt");
    ASSERT_NO_FATAL_FAILURE(PutItems(dock, {target.string(), letter, note}));
    struct Case {
        std::vector<std::pair<SInt16, SInt16>> dragged;
        UInt16 modifiers;
        OSStatus taken;
        std::vector<std::string> aliases;
    };
    const Case cases[] = {
        {{{0, 1}}, 0, noErr, {"letter.txt"}},
        {{{0, 2}}, kDropOptionKey, noErr, {"note.txt"}},
        {{{0, 0}}, 0, dragNotAcceptedErr, {}}, // the folder onto itself
    };
    for (const Case& c : cases) {
        PXDropData data;
        data.hasSlots = true;
        data.slots.dockSerial = (*dock)->serialNumber;
        data.slots.layer = 1;
        data.slots.slots = c.dragged;
        EXPECT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data,
                                         InSlot(dock, 0, 0), c.modifiers),
                  c.taken);
        ASSERT_EQ(ApplyDeferredDrops(), noErr);
        for (const std::string& name : c.aliases) {
            EXPECT_TRUE(fs::is_symlink(target / name)) << name;
            EXPECT_EQ(fs::read_symlink(target / name), folder_ / name);
        }
    }
    EXPECT_TRUE(fs::exists(letter) && fs::exists(note)) << "the files stay where they were";
    EXPECT_EQ(CountFilled(dock), 3) << "the items stay in the dock";
}

// Whether some program offers a drag (owns the drag selection).
bool DragUnderWay(Display* display) {
    return XGetSelectionOwner(display, XInternAtom(display, "XdndSelection", False)) != None;
}

// A file promised by another program (XdndDirectSave) lands where the item
// under the drop keeps it: in a folder item's folder under a free name (a
// file of the same name stays), or in the private folder, from where an
// application item opens it. A name that would leave the folder ("..", a
// "/", an absolute path) is refused: while the drag passes over the item as
// at the drop, and the source is never asked to write.
TEST_F(DockDropTest, APromisedFileIsWrittenWhereTheItemUnderTheDropKeepsItAndNeverOutside) {
    gPrefs.UseOldStyleInsertion = true; // every drop goes to the slot under it
    gPrefs.CheckFileTypes = false;
    const fs::path target = folder_ / "Target";
    fs::create_directories(target);
    std::ofstream(target / "note.txt") << "old";
    const fs::path out = folder_ / "opened";
    const fs::path entry = folder_ / "reader.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Reader\nExec=sh -c "
                         << "'IFS=; cat $1 > " << out.string() << ".part && mv " << out.string()
                         << ".part " << out.string() << "' sh %f\n";
    fs::permissions(entry, fs::perms::owner_all); // the user's own launcher
    struct Case {
        const char* name;     // the name the file is promised under
        bool ontoApplication; // else onto the folder item
        const char* written;  // the file written in the folder ("" none)
    };
    const Case cases[] = {
        {"note.txt", false, "note 2.txt"},
        {"../escape.txt", false, ""},
        {"inner/escape.txt", false, ""},
        {"/tmp/escape.txt", false, ""},
        {"..", false, ""},
        {"letter.txt", true, ""},
    };
    const fs::path log = folder_ / "asked", answer = folder_ / "answer";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(log);
        fs::remove(answer);
        const bool refused = !*c.written && !c.ontoApplication;
        DockHandle dock = ShownDock(1, 1);
        ASSERT_NE(dock, nullptr);
        ASSERT_NO_FATAL_FAILURE(PutItem(dock, c.ontoApplication ? entry : target));
        ASSERT_TRUE(StartSource(kPromiseTarget, "promised words",
                                {std::string(kSourcePromise) + "=" + c.name,
                                 std::string(kSourceLog) + "=" + log.string(),
                                 std::string(kSourceAnswer) + "=" + answer.string()}));
        const Point to = InSlot(dock, 0, 0);
        PressAndDragTo(to);
        // Moves at the goal count once the drag is under way and the source
        // holds the dock's answer: a refusal once the dock has judged the
        // name (the source starts from "none"), else an action from the dock
        // that heard of the drag there.
        const std::string why = std::string("\"") + c.name + "\" is not one file name";
        SInt16 wiggle = 1;
        EXPECT_TRUE(PXTestWaitFor([&] {
            Move(Point{to.v, SInt16(to.h + (wiggle = SInt16(-wiggle)))});
            const std::string now = ReadFile(answer.string());
            const bool judged = PXLastDropRefusal().find(why) != std::string::npos;
            return DragUnderWay(display_) && !now.empty() &&
                   (refused ? now == "none" && judged : gDragOverDock == dock && now != "none");
        })) << ReadFile(answer.string())
            << " " << PXLastDropRefusal();
        Move(to);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        if (*c.written) {
            EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(target / c.written); }));
            EXPECT_EQ(ReadFile((target / c.written).string()), "promised words");
            EXPECT_EQ(ReadFile((target / "note.txt").string()), "old");
        } else if (c.ontoApplication) {
            EXPECT_TRUE(PXTestWaitFor([&] {
                ApplyDeferredDrops();
                return fs::exists(out);
            })) << ReadFile(log.string())
                << PXLastDropRefusal();
            EXPECT_EQ(ReadFile(out.string()), "promised words");
            EXPECT_EQ(ReadFile(log.string()).find("file://" + folder_.string()), std::string::npos)
                << "written into the folder of the test, not the private one";
        } else {
            EXPECT_TRUE(PXTestWaitFor([&] { return !DragUnderWay(display_); }));
            EXPECT_NE(PXLastDropRefusal().find(why), std::string::npos) << PXLastDropRefusal();
            EXPECT_FALSE(fs::exists(log)) << ReadFile(log.string());
        }
        // The old file and the one written beside it in the first case.
        EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
        EXPECT_FALSE(fs::exists(folder_ / "escape.txt"));
        EXPECT_EQ(CountFilled(dock), 1); // the file never becomes an item
        StopOtherProgram(other_);
        other_ = 0;
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

// A promised file is kept only by a folder or an application item: while
// the drag passes over an empty slot the dock refuses it, as a drop there
// would, and takes it again back over the folder item.
TEST_F(DockDropTest, APromisedFileIsRefusedOverAnEmptySlotWhileTheDragPassesAsAtTheDrop) {
    gPrefs.UseOldStyleInsertion = true;
    const fs::path target = folder_ / "Target";
    fs::create_directories(target);
    DockHandle dock = ShownDock(2, 1);
    ASSERT_NE(dock, nullptr);
    ASSERT_NO_FATAL_FAILURE(PutItem(dock, target));
    const fs::path answer = folder_ / "answer", log = folder_ / "asked";
    ASSERT_TRUE(StartSource(kPromiseTarget, "promised words",
                            {std::string(kSourcePromise) + "=note.txt",
                             std::string(kSourceLog) + "=" + log.string(),
                             std::string(kSourceAnswer) + "=" + answer.string()}));
    const Point onFolder = InSlot(dock, 0, 0), onEmpty = InSlot(dock, 0, 1);
    // Keeps the pointer moving at the point until the source holds the
    // answer wanted (or, with "", any answer but a refusal).
    const auto answered = [&](Point at, const std::string& wanted) {
        SInt16 wiggle = 1;
        return PXTestWaitFor([&] {
            Move(Point{at.v, SInt16(at.h + (wiggle = SInt16(-wiggle)))});
            const std::string now = ReadFile(answer.string());
            return DragUnderWay(display_) && gDragOverDock == dock &&
                   (wanted.empty() ? !now.empty() && now != "none" : now == wanted);
        });
    };
    PressAndDragTo(onFolder);
    EXPECT_TRUE(answered(onFolder, "")) << ReadFile(answer.string());
    MoveInSteps(onFolder, onEmpty);
    EXPECT_TRUE(answered(onEmpty, "none")) << ReadFile(answer.string());
    MoveInSteps(onEmpty, onFolder);
    EXPECT_TRUE(answered(onFolder, "")) << ReadFile(answer.string());
    MoveInSteps(onFolder, onEmpty);
    EXPECT_TRUE(answered(onEmpty, "none")) << ReadFile(answer.string());
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    EXPECT_TRUE(PXTestWaitFor([&] {
        PXRunEventLoopFor(0.02);
        return !DragUnderWay(display_);
    }));
    EXPECT_FALSE(fs::exists(log)) << "the source was asked to write: " << ReadFile(log.string());
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ(CountFilled(dock), 1);
}

// Content dropped on an application item is handed over as the entry says
// it takes it: an address as an address when the entry names its scheme's
// handler (or while types are not checked, or with the force gesture), text
// as a file holding it when the entry names text; anything else is refused
// and nothing starts.
TEST_F(DockDropTest, ContentDroppedOnAnApplicationItemGoesAsAnAddressOrAFileAsItsEntrySays) {
    gPrefs.UseOldStyleInsertion = true; // every drop goes to the slot under it
    const std::string address = "https://example.org/page";
    struct Case {
        const char* types; // the entry's MimeType key
        bool checkTypes;
        UInt16 modifiers;
        const char* target; // what is dropped: an address or text
        const char* bytes;
        const char* got; // what the program was handed ("" refused)
    };
    const Case cases[] = {
        {"x-scheme-handler/https;", true, 0, kPXURIListTarget, "https://example.org/page",
         "address:https://example.org/page"},
        {"text/plain;", true, 0, kPXURIListTarget, "https://example.org/page",
         "file:https://example.org/page"},
        {"image/png;", true, 0, kPXURIListTarget, "https://example.org/page", ""},
        {"image/png;", true, kDropCommandKey | kDropOptionKey, kPXURIListTarget,
         "https://example.org/page", "address:https://example.org/page"},
        {"image/png;", false, 0, kPXURIListTarget, "https://example.org/page",
         "address:https://example.org/page"},
        {"text/plain;", true, 0, kPXUTF8TextTarget, "plain words", "file:plain words"},
        {"x-scheme-handler/https;", true, 0, kPXUTF8TextTarget, "plain words", ""},
    };
    const fs::path out = folder_ / "handed";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + c.bytes + " " + std::to_string(c.modifiers));
        gPrefs.CheckFileTypes = c.checkTypes;
        fs::remove(out);
        // Handed a file, the program writes what it holds; an address, the
        // address itself.
        const bool file = std::string(c.got).rfind("file:", 0) == 0;
        const fs::path entry = folder_ / "taker.desktop";
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Taker\nExec=sh -c "
                             << "'IFS=; "
                             << (file ? "(printf file: ; cat $1)" : "printf address:$1") << " > "
                             << out.string() << ".part && mv " << out.string() << ".part "
                             << out.string() << "' sh " << (file ? "%f" : "%u") << "\n"
                             << "MimeType=" << c.types << "\n";
        fs::permissions(entry, fs::perms::owner_all); // the user's own launcher
        DockHandle dock = ShownDock(1, 1);
        ASSERT_NE(dock, nullptr);
        ASSERT_NO_FATAL_FAILURE(PutItem(dock, entry));
        PXDropData data;
        ASSERT_EQ(PXReadDropTarget(c.target, reinterpret_cast<const UInt8*>(c.bytes),
                                   strlen(c.bytes), false, &data),
                  noErr);
        EXPECT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data,
                                         InSlot(dock, 0, 0), c.modifiers),
                  *c.got ? noErr : dragNotAcceptedErr);
        if (*c.got) {
            ASSERT_EQ(ApplyDeferredDrops(), noErr);
            EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(out); }));
            EXPECT_EQ(ReadFile(out.string()), c.got);
        } else {
            EXPECT_FALSE(DeferredDropsPending());
        }
        EXPECT_EQ(CountFilled(dock), 1); // no new item either way
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

// Alias items of older dock files take drops as what they stand for: a
// container alias takes files into its folder; an application alias, and
// an application of the creator that takes every file, are handed files
// the application's types do not name.
TEST_F(DockDropTest, AliasItemsTakeDropsAsWhatTheyStandFor) {
    gPrefs.UseOldStyleInsertion = true; // every drop goes to the slot under it
    gPrefs.CheckFileTypes = true;
    const fs::path target = folder_ / "Target";
    fs::create_directories(target);
    const fs::path out = folder_ / "opened";
    const fs::path entry = folder_ / "viewer.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh -c "
                         << "'for f; do basename $f >> " << out.string() << "; done' sh %F\n"
                         << "MimeType=application/pdf;\n";
    fs::permissions(entry, fs::perms::owner_all); // the user's own launcher
    struct Case {
        const char* item; // the item's file in the test folder
        OSType type;      // the type and creator an older dock file gave it
        OSType creator;
        const char* moved;  // the dropped file's name in the folder, if moved
        const char* opened; // the name the application was handed, if any
    };
    const Case cases[] = {
        {"Target", FourCC("fdrp"), FourCC("MACS"), "a.txt", ""},
        {"viewer.desktop", FourCC("adrp"), FourCC("MACS"), "", "b.txt\n"},
        {"viewer.desktop", FourCC("APPL"), FourCC("tran"), "", "c.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        fs::remove(out);
        const std::string dropped = File(std::string(*c.moved ? c.moved : c.opened).substr(0, 5));
        DockHandle dock = ShownDock(1, 1);
        ASSERT_NE(dock, nullptr);
        ASSERT_NO_FATAL_FAILURE(PutItem(dock, folder_ / c.item));
        GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->fileType = c.type;
        GetSlotRecord(dock, MakeSlotPosition(0, 0), 1)->creator = c.creator;
        PXDropData data;
        data.files = {dropped};
        EXPECT_EQ(
            DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data, InSlot(dock, 0, 0), 0),
            noErr);
        ASSERT_EQ(ApplyDeferredDrops(), noErr);
        if (*c.moved)
            EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(target / c.moved); }));
        else
            EXPECT_TRUE(PXTestWaitFor([&] { return ReadFile(out.string()) == c.opened; }))
                << ReadFile(out.string());
        EXPECT_EQ(CountFilled(dock), 1); // no new item either way
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

// The action a spring-loaded list answers the drag's source follows the
// row under it and the keys: over a folder row, or a row that does not take
// the drag (it stands for the list's folder), a move on the same file
// system, a copy with Option, an alias with Command and Option or with
// Control; a copy for dragged content that is no file; the source's own
// over an application row. A list of an item that cannot be found takes
// nothing.
TEST_F(DockDropTest, ASpringLoadedListAnswersTheActionOfTheRowUnderTheDragAndTheKeys) {
    const fs::path top = folder_ / "Top";
    fs::create_directories(top / "A");
    std::ofstream(top / "b.txt") << "x";
    const std::vector<std::string> dragged = {File("dragged.txt")};
    TSpringLoadedWindow* list =
        OpenSpringLoadedWindow(top.string(), Rect{200, 200, 240, 240}, 0, 1, false, true, dragged);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRows().size(), 2u); // A, b.txt
    ASSERT_TRUE(list->GetRows()[0].enabled && list->GetRows()[0].isFolder);
    ASSERT_FALSE(list->GetRows()[1].enabled);
    struct Case {
        SInt32 row;
        UInt16 modifiers;
        PXDropAction action;
    };
    const Case cases[] = {
        {1, 0, kPXDropMove},
        {1, kDropOptionKey, kPXDropCopy},
        {1, kDropCommandKey | kDropOptionKey, kPXDropLink},
        {1, kDropControlKey, kPXDropLink},
        {2, 0, kPXDropMove},
        {2, kDropOptionKey, kPXDropCopy},
        {0, kDropCommandKey | kDropOptionKey, kPXDropLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.modifiers));
        list->UpdateDropCursor(c.row, c.modifiers);
        EXPECT_EQ(list->GetDropAction(), c.action);
        EXPECT_TRUE(list->TakesDrop());
    }
    EXPECT_EQ(CloseAllSpringLoadedWindows(), noErr);
    TSpringLoadedWindow* content =
        OpenSpringLoadedWindow(top.string(), Rect{200, 200, 240, 240}, 0, 1, false, true, {});
    ASSERT_NE(content, nullptr);
    content->UpdateDropCursor(1, 0);
    EXPECT_EQ(content->GetDropAction(), kPXDropCopy);
    EXPECT_EQ(CloseAllSpringLoadedWindows(), noErr);
    TSpringLoadedWindow* message = OpenSpringLoadedMessageWindow(Rect{200, 200, 240, 240}, 0, 1);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->TakesDrop());
    EXPECT_EQ(CloseAllSpringLoadedWindows(), noErr);
}

// A drop let go outside the dock's window is not the dock's: it is refused
// and nothing is added, while the same drop inside lands.
TEST_F(DockDropTest, ADropLetGoOutsideTheDockWindowIsRefused) {
    gPrefs.UseOldStyleInsertion = true;
    DockHandle dock = ShownDock(2, 1);
    ASSERT_NE(dock, nullptr);
    Rect bounds{};
    GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &bounds);
    PXDropData data;
    data.files = {File("a.txt")};
    const Point outside{SInt16((bounds.top + bounds.bottom) / 2), SInt16(bounds.right + 40)};
    EXPECT_EQ(DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data, outside, 0),
              dragNotAcceptedErr);
    EXPECT_FALSE(DeferredDropsPending());
    EXPECT_EQ(
        DockDragReceiveHandler(GetDockWindowRef((*dock)->window), data, InSlot(dock, 0, 0), 0),
        noErr);
    ASSERT_EQ(ApplyDeferredDrops(), noErr);
    EXPECT_EQ(CountFilled(dock), 1);
}

} // namespace
