// Items dragged out of docks through real XDND, with the pointer driven by
// XTest under the test window manager: onto a small program of the test
// suite that takes the items' URIs or asks for a promised file (XDS) at a
// place of its choice, onto the Trash, and into another dock, which moves
// them or, with Option held, copies them. The promise's place is checked
// before anything is written, and the private folder of promised files is
// made and cleaned without following links.
#include "../items/SlotFixture.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabDrags.h"
#include "dockwindow/PXLayerTabs.h"
#include "dockwindow/PXSelectionEdits.h"
#include "items/PXDrag.h"
#include "items/PXDraggedSlots.h"
#include "items/PXInsertionPointWindow.h"
#include "items/PXItemDescriptions.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/dragdrop/DragSources.h"
#include "platform/dragdrop/DropData.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXCountBadges.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// ---- The other program: a drop target --------------------------------------

constexpr const char kTargetOut[] = "PX_DROP_TARGET_OUT";
constexpr const char kTargetAsk[] = "PX_DROP_TARGET_ASK";
constexpr const char kTargetTitle[] = "drop target";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Written whole under its name, so that a reader never sees half of it.
void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path + ".part", std::ios::binary) << bytes;
    fs::rename(path + ".part", path);
}

GdkAtom AtomNamed(const char* name) {
    return gdk_atom_intern(name, FALSE);
}

bool Offers(GdkDragContext* context, const char* target) {
    return g_list_find(gdk_drag_context_list_targets(context), AtomNamed(target)) != nullptr;
}

gboolean TargetMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    const std::string marker = std::string(getenv(kTargetOut)) + ".motion";
    if (!fs::exists(marker))
        WriteWhole(marker, "seen");
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

// With a place to ask for, the target asks for the promised file there
// (written into the source's property, as XDS has it); else for the URIs.
gboolean TargetDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
    const char* ask = getenv(kTargetAsk);
    if (ask && Offers(context, "XdndDirectSave0")) {
        GdkWindow* source = gdk_drag_context_get_source_window(context);
        Display* display = GDK_WINDOW_XDISPLAY(source);
        XChangeProperty(display, GDK_WINDOW_XID(source),
                        XInternAtom(display, "XdndDirectSave0", False),
                        XInternAtom(display, "text/plain", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(ask), int(strlen(ask)));
        XFlush(display);
        gtk_drag_get_data(widget, context, AtomNamed("XdndDirectSave0"), time);
    } else if (!ask && Offers(context, "text/uri-list")) {
        gtk_drag_get_data(widget, context, AtomNamed("text/uri-list"), time);
    } else {
        WriteWhole(getenv(kTargetOut), "<not offered>");
        gtk_drag_finish(context, FALSE, FALSE, time);
    }
    return TRUE;
}

void TargetReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                    guint, guint time, gpointer) {
    const gint length = gtk_selection_data_get_length(selection);
    const std::string bytes =
        length > 0
            ? std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(selection)),
                          size_t(length))
            : "<none>";
    WriteWhole(getenv(kTargetOut), bytes);
    gtk_drag_finish(context, length > 0 && bytes != "E", FALSE, time);
}

int RunDropTarget() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), kTargetTitle);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_drag_dest_set(window, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-motion", G_CALLBACK(TargetMotion), nullptr);
    g_signal_connect(window, "drag-drop", G_CALLBACK(TargetDrop), nullptr);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(TargetReceived), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

struct DropTargetStart {
    DropTargetStart() {
        if (!getenv(kTargetOut))
            return;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        alarm(60);
        if (!gtk_init_check(nullptr, nullptr))
            _exit(2);
        _exit(RunDropTarget());
    }
} gDropTargetStart;

pid_t StartDropTarget(const std::vector<std::string>& variables) {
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

// ---- Driving the pointer during the drag -------------------------------------

// Moves the held pointer from the press to the goal in steps, one a timer
// tick (the drag runs its own loop meanwhile, which serves the timer), and
// lets go once ready says the target has seen the drag.
struct PointerDrive {
    Display* display;
    Point from, to;
    std::function<bool()> ready;
    KeyCode held = 0; // a key pressed once the drag runs, released at the end
    int step = 0;
    bool pressed = false, released = false;
    static constexpr int kSteps = 20;
    static constexpr guint kTickMillis = 40;

    static gboolean Tick(gpointer data) {
        auto* drive = static_cast<PointerDrive*>(data);
        if (drive->held && !drive->pressed && PXDragRunning()) {
            XTestFakeKeyEvent(drive->display, drive->held, True, 0);
            drive->pressed = true;
        }
        if (drive->step < kSteps) {
            ++drive->step;
            const int v = drive->from.v + (drive->to.v - drive->from.v) * drive->step / kSteps;
            const int h = drive->from.h + (drive->to.h - drive->from.h) * drive->step / kSteps;
            XTestFakeMotionEvent(drive->display, -1, h, v, 0);
        } else if ((!drive->held || drive->pressed) && drive->ready()) {
            XTestFakeButtonEvent(drive->display, 1, False, 0);
            drive->released = true;
        } else {
            // A little motion keeps the drag telling the target where it is.
            const int wiggle = drive->step++ % 2 ? 1 : -1;
            XTestFakeMotionEvent(drive->display, -1, drive->to.h + wiggle, drive->to.v, 0);
        }
        XFlush(drive->display);
        return drive->released ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }
};

// ---- The tests ---------------------------------------------------------------------

class SlotDragTest : public SlotTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        SlotTest::SetUp();
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        gPrefs.ClickDocksToAddItems = false;
        gPrefs.ShowContextualMenuOnClickAndHold = false;
        gPrefs.ShowToolTips = false;
        gPrefs.UseOldStyleInsertion = false;
        gPrefs.OnlyInsertWhenCommandKeyDown = false;
        folder_ = fs::temp_directory_path() / ("pelorix-slot-drags-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        XTestFakeMotionEvent(display_, -1, 2, 2, 0);
        XFlush(display_);
    }

    void TearDown() override {
        StopTarget();
        if (display_) {
            XTestFakeButtonEvent(display_, 1, False, 0);
            XCloseDisplay(display_);
        }
        gSlotsDraggedToTrash.reset();
        gPrefs = saved_;
        fs::remove_all(folder_);
        SlotTest::TearDown();
    }

    void StopTarget() {
        if (target_ > 0) {
            kill(target_, SIGTERM);
            waitpid(target_, nullptr, 0);
        }
        target_ = 0;
    }

    // A shown dock of columns x 1 slots; with several layers, their tabs
    // run along its top.
    DockHandle ShownDock(SInt16 columns, Point place, SInt16 layers = 1) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Drags"), columns, 1, layers), noErr);
        if (!dock || !(*dock)->window)
            return nullptr;
        (*dock)->iconSize = 48;
        (*dock)->showName = false;
        (*dock)->titlebar = false;
        (*dock)->layerTabs = layers > 1;
        (*dock)->layerTabPosition = kLayerTabsTop;
        (*dock)->position = place;
        EXPECT_EQ(MoveDockWindowOnScreen(dock, place, false, false), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(ShowDockWindow(dock, true), noErr);
        EXPECT_EQ(DrawDockWindow(dock), noErr);
        const unsigned long xid = PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
        SCOPED_TRACE("dock at " + std::to_string(place.h));
        EXPECT_TRUE(PXTestWaitFor([&] {
            PXXWindowInfo info{};
            return PXQueryXWindow(xid, &info) && info.mapped;
        }));
        return dock;
    }

    std::string File(const std::string& name, const std::string& text = "x") {
        const fs::path path = folder_ / name;
        std::ofstream(path) << text;
        return path.string();
    }

    static void PutFile(DockHandle dock, SInt16 column, const std::string& path) {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, column), 1, &ref, false),
                  noErr);
    }
    static void PutURL(DockHandle dock, SInt16 column, const char* url, SInt16 layer = 1) {
        CFRef<CFStringRef> address(CFStringCreateWithCString(nullptr, url, kCFStringEncodingUTF8));
        CFRef<CFMutableDictionaryRef> item(CopyURLItemDescription(address.get()));
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, column), layer, item.get(), false,
                                        false, kCurrentSlotDataVersion),
                  noErr);
    }
    static std::string URLOf(DockHandle dock, SInt16 column) {
        const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(0, column), 1);
        return slot && slot->url ? PXStringUTF8(slot->url) : "";
    }
    static bool Filled(DockHandle dock, SInt16 column) {
        return !IsSlotEmpty(dock, MakeSlotPosition(0, column), 1);
    }

    static Point SlotCentre(DockHandle dock, SInt16 column) {
        Rect cell{};
        EXPECT_EQ(GetSlotIconRect(dock, MakeSlotPosition(0, column), &cell), noErr);
        const Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        return Point{SInt16(origin.v + (cell.top + cell.bottom) / 2),
                     SInt16(origin.h + (cell.left + cell.right) / 2)};
    }

    // Starts the drop target; answers the middle of its window.
    bool StartTarget(const std::string& out, const std::string& ask, Point* middle) {
        std::vector<std::string> variables{std::string(kTargetOut) + "=" + out};
        if (!ask.empty())
            variables.push_back(std::string(kTargetAsk) + "=" + ask);
        target_ = StartDropTarget(variables);
        unsigned long xid = 0;
        if (!PXTestWaitFor([&] { return (xid = PXTestFindShownWindow(target_, kTargetTitle)); }))
            return false;
        PXXWindowInfo info{};
        if (!PXQueryXWindow(xid, &info))
            return false;
        *middle = Point{SInt16(info.y + info.height / 2), SInt16(info.x + info.width / 2)};
        return true;
    }

    // What a drag that did not end was doing, for the failure's message.
    std::string DriveState(const PointerDrive& drive, Point goal) {
        ::Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy,
                      &mask);
        return "drag running " + std::to_string(PXDragRunning()) + ", steps " +
               std::to_string(drive.step) + ", ready " + std::to_string(drive.ready()) +
               ", released " + std::to_string(drive.released) + ", pointer " + std::to_string(x) +
               "," + std::to_string(y) + " over window " + std::to_string(child) + ", goal " +
               std::to_string(goal.h) + "," + std::to_string(goal.v) + ", buttons " +
               std::to_string(mask >> 8);
    }

    // A window over the point that no window manager placed, such as a
    // drag's icon; 0 while there is none.
    ::Window IconOver(Point at) {
        ::Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = count; i-- > 0 && !found;) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
                a.override_redirect && at.h >= a.x && at.h < a.x + a.width && at.v >= a.y &&
                at.v < a.y + a.height)
                found = children[i];
        }
        XFree(children);
        return found;
    }

    // Presses on the slot and drags to the goal, letting go once ready;
    // answers once the drag is over and the button is up.
    void DragSlot(DockHandle dock, SInt16 column, Point goal, const std::function<bool()>& ready,
                  bool option = false) {
        const Point from = SlotCentre(dock, column);
        const KeyCode alt = XKeysymToKeycode(display_, XStringToKeysym("Alt_L"));
        XTestFakeMotionEvent(display_, -1, from.h, from.v, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        // The press waits for the pointer to move without running the loop:
        // the server makes the first move of the drag on its own, later.
        constexpr unsigned kFirstMoveDelayMillis = 300;
        XTestFakeMotionEvent(display_, -1, from.h + 6, from.v + 6, kFirstMoveDelayMillis);
        XFlush(display_);
        // Option at the press would move the window: it is pressed once the
        // drag runs, as a user changes the drop.
        PointerDrive drive{display_, from, goal, ready, option ? alt : KeyCode(0)};
        const guint timer = g_timeout_add(PointerDrive::kTickMillis, PointerDrive::Tick, &drive);
        EXPECT_TRUE(PXTestWaitFor([&] { return drive.released && !PXDragRunning(); }))
            << DriveState(drive, goal);
        if (!drive.released)
            g_source_remove(timer);
        if (option) {
            EXPECT_TRUE(drive.pressed);
        }
        XTestFakeKeyEvent(display_, alt, False, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
        PXRunEventLoopFor(0.05);
    }
    Display* display_ = nullptr;
    fs::path folder_;
    pid_t target_ = 0;
};

TEST(PromiseLocation, OnlyOnePathSafeNameInALocalFolderIsTaken) {
    struct Case {
        const char* uri;
        bool taken;
        const char* folder;
        const char* name;
        bool trash;
    };
    const std::string longName(256, 'n');
    const std::string tooLong = "file:///tmp/" + longName;
    const Case cases[] = {
        {"file:///tmp/drops/notes.txt", true, "/tmp/drops", "notes.txt", false},
        {"file:///notes.txt", true, "/", "notes.txt", false},
        {"file://localhost/tmp/a%20b", true, "/tmp", "a b", false},
        {"file:///tmp/drops/..", false, "", "", false},
        {"file:///tmp/drops/.", false, "", "", false},
        {"file:///tmp/drops/", false, "", "", false},
        {"file:///tmp/drops/a%2Fb", false, "", "", false},
        {"file:///tmp/drops/a%00b", false, "", "", false},
        {"file:///tmp/drops/caf%E9", false, "", "", false},
        {tooLong.c_str(), false, "", "", false},
        {"file://elsewhere.example/tmp/notes.txt", false, "", "", false},
        {"http://example.org/notes.txt", false, "", "", false},
        {"/tmp/notes.txt", false, "", "", false},
        {"", false, "", "", false},
        {"trash:///notes.txt", false, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string folder, name, why;
        bool trash = false;
        EXPECT_EQ(PXReadPromiseLocation(c.uri, &folder, &name, &trash, &why), c.taken);
        EXPECT_EQ(trash, c.trash);
        if (c.taken) {
            EXPECT_EQ(folder, c.folder);
            EXPECT_EQ(name, c.name);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(PrivateDragFolder, IsTheUsersOwnAndIsCleanedWithoutFollowingLinks) {
    const fs::path base =
        fs::temp_directory_path() / ("pelorix-private-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "keep.txt") << "keep";
    const fs::path folder = base / "parent" / "Pelorix";

    // Made 0700; an open one is narrowed; a link in its place is refused.
    ASSERT_EQ(PXMakePrivateFolder(folder.string()), noErr);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(PXMakePrivateFolder(folder.string()), noErr);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    const fs::path linked = base / "parent" / "Linked";
    fs::create_directory_symlink(base / "outside", linked);
    EXPECT_EQ(PXMakePrivateFolder(linked.string()), permErr);

    // Links inside go, never what they point to.
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "promised.txt") << "p";
    fs::create_directory_symlink(base / "outside", folder / "sub" / "to-outside");
    fs::create_symlink(base / "outside" / "keep.txt", folder / "keep-link");
    EXPECT_EQ(PXDeleteFolderTree(folder.string()), noErr);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_EQ(ReadFile((base / "outside" / "keep.txt").string()), "keep");
    EXPECT_EQ(PXDeleteFolderTree(folder.string()), noErr); // nothing there is no failure
    fs::remove_all(base);
}

class SlotDragImageTest : public SlotTest {
protected:
    static UInt8 AlphaAt(CGImageRef image, size_t x, size_t y) {
        const auto* pixels = static_cast<const UInt32*>(PXCGImageGetPixels(image));
        return UInt8(pixels[y * CGImageGetWidth(image) + x] >> 24);
    }
};

TEST_F(SlotDragImageTest, OneItemIsItsFaintIconAndMoreCarryTheirCountOnItsCorner) {
    DockHandle dock = MakeSlotDock(2, 1);
    PutItem(dock, 0, 0, "Disc");
    Point hotSpot{0, 0};
    CGRef<CGImageRef> one(CreateSlotDragImage(dock, MakeSlotPosition(0, 0), 1, 1, &hotSpot));
    ASSERT_TRUE(one);
    EXPECT_EQ(CGImageGetWidth(one), 32u);
    EXPECT_EQ(CGImageGetHeight(one), 32u);
    EXPECT_EQ(hotSpot.h, 16);
    EXPECT_EQ(hotSpot.v, 16);
    // Inside the disc the icon shows at half strength; its corners stay clear.
    EXPECT_NEAR(AlphaAt(one, 6, 16), 128, 8);
    EXPECT_EQ(AlphaAt(one, 0, 0), 0);

    CGRef<CGImageRef> badge(CreateDragCountBadgeImage(2));
    ASSERT_TRUE(badge);
    const size_t w = CGImageGetWidth(badge), h = CGImageGetHeight(badge);
    CGRef<CGImageRef> two(CreateSlotDragImage(dock, MakeSlotPosition(0, 0), 1, 2, &hotSpot));
    ASSERT_TRUE(two);
    EXPECT_EQ(CGImageGetWidth(two), w / 2 + 32);
    EXPECT_EQ(CGImageGetHeight(two), h / 2 + 32);
    EXPECT_NEAR(AlphaAt(two, 6, 16), 128, 8); // the icon fills the top left
    // The badge's middle lies on the icon's bottom edge, drawn whole.
    EXPECT_EQ(AlphaAt(two, 26 + w / 4, 32), 255);
    // An empty slot or a bad place has no image.
    EXPECT_FALSE(
        CGRef<CGImageRef>(CreateSlotDragImage(dock, MakeSlotPosition(0, 5), 1, 1, &hotSpot)));
}

TEST(InsertionMarker, RunsAlongTheSlotEdgeForItsSpanWithMarksSizedByTheSlot) {
    struct Case {
        Rect slot;
        bool top, left, horizontal;
        SInt16 hSpan, vSpan;
        InsertionMarkerLine line;
        float size;
    };
    const Rect tall{100, 200, 124, 240}, low{100, 200, 120, 240};
    const Case cases[] = {
        // Vertical markers run down the left or right edge, as many slots long as the span.
        {tall, false, true, false, 1, 1, {200, 100, 200, 124, 0}, 12},
        {tall, false, false, false, 1, 3, {240, 100, 240, 172, float(M_PI)}, 12},
        {low, false, true, false, 1, 1, {200, 100, 200, 120, 0}, 10},
        // Horizontal ones along the top or bottom edge; size follows the width.
        {tall, true, false, true, 2, 1, {200, 100, 280, 100, float(1.5 * M_PI)}, 12},
        {Rect{0, 0, 40, 20}, false, false, true, 1, 1, {0, 40, 20, 40, float(0.5 * M_PI)}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.slot.left << "," << c.slot.top << " span " << c.hSpan << "x" << c.vSpan);
        float size = 0;
        const InsertionMarkerLine line = ComputeInsertionMarkerLine(
            c.slot, c.top, c.left, c.horizontal, c.hSpan, c.vSpan, &size);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(line.x1, c.line.x1);
        EXPECT_EQ(line.y1, c.line.y1);
        EXPECT_EQ(line.x2, c.line.x2);
        EXPECT_EQ(line.y2, c.line.y2);
        EXPECT_FLOAT_EQ(line.angle, c.line.angle);
    }
}

TEST_F(SlotDragTest, ADraggedItemDeliversItsFileToAnotherProgram) {
    DockHandle dock = ShownDock(2, Point{120, 120});
    ASSERT_NE(dock, nullptr);
    const std::string file = File("two words.txt");
    PutFile(dock, 0, file);
    PutURL(dock, 1, "https://example.org/page");
    ASSERT_EQ(DrawDockWindow(dock), noErr);
    const std::string out = (folder_ / "received").string();
    Point goal;
    ASSERT_TRUE(StartTarget(out, "", &goal));
    DragSlot(dock, 0, goal, [&] { return fs::exists(out + ".motion"); });
    ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(out); }));
    EXPECT_EQ(ReadFile(out), "file://" + folder_.string() + "/two%20words.txt\r\n");
    // Dragged out, the item stays in its dock.
    EXPECT_TRUE(Filled(dock, 0));
    EXPECT_EQ(gSlotsDraggedToTrash, nullptr);
}

TEST_F(SlotDragTest, APromisedFileIsWrittenWhereTheTargetAsksOrRefused) {
    struct Case {
        const char* asked;   // the name the target asks for in its folder
        const char* reply;   // what the target hears back
        const char* written; // the file made in the folder ("" none)
    };
    const Case cases[] = {
        {"saved.txt", "S", "saved.txt"},
        // An item already there keeps its place; the new file takes a free name.
        {"kept.txt", "S", "kept 2.txt"},
        {"..", "E", ""},
        {"a%2Fb", "E", ""},
    };
    const std::string item = File("item.txt", "the item");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const fs::path drop = folder_ / "drop";
        fs::remove_all(drop);
        fs::create_directories(drop);
        std::ofstream(drop / "kept.txt") << "old";
        DockHandle dock = ShownDock(1, Point{120, 120});
        ASSERT_NE(dock, nullptr);
        PutFile(dock, 0, item);
        ASSERT_EQ(DrawDockWindow(dock), noErr);
        const std::string out = (folder_ / "reply").string();
        fs::remove(out);
        fs::remove(out + ".motion");
        Point goal;
        ASSERT_TRUE(StartTarget(out, "file://" + drop.string() + "/" + c.asked, &goal));
        // The drag's icon takes no press: a refused drop slides it back over
        // the item, where a press meanwhile, to drag the item again, is the
        // dock's.
        ::Window icon = 0;
        bool iconTakesPress = false;
        DragSlot(dock, 0, goal, [&] {
            if (!icon && (icon = IconOver(goal)))
                iconTakesPress = PXTestPointerReaches(icon);
            return icon && fs::exists(out + ".motion");
        });
        EXPECT_FALSE(iconTakesPress);
        ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(out); }));
        EXPECT_EQ(ReadFile(out), c.reply);
        EXPECT_EQ(ReadFile((drop / "kept.txt").string()), "old");
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(drop))
            count += entry.path().filename() != "kept.txt";
        EXPECT_EQ(count, *c.written ? 1u : 0u);
        if (*c.written) {
            // An alias of the item: a link to it.
            const fs::path written = drop / c.written;
            ASSERT_TRUE(fs::is_symlink(written));
            EXPECT_EQ(fs::read_symlink(written), item);
        }
        EXPECT_TRUE(Filled(dock, 0));
        StopTarget();
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
    EXPECT_EQ(ReadFile(item), "the item");
}

TEST_F(SlotDragTest, ItemsDraggedToTheTrashLeaveTheDockUnlessOptionIsHeld) {
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option ? "option held" : "no keys");
        DockHandle from = ShownDock(2, Point{120, 120});
        DockHandle bin = ShownDock(1, Point{320, 120});
        ASSERT_TRUE(from && bin);
        PutURL(from, 0, "https://example.org/gone");
        PutURL(from, 1, "https://example.org/stays");
        ASSERT_EQ(AddTrashItemToSlot(bin, MakeSlotPosition(0, 0), 1), noErr);
        ASSERT_EQ(DrawDockWindow(from), noErr);
        ASSERT_EQ(DrawDockWindow(bin), noErr);
        DragSlot(
            from, 0, SlotCentre(bin, 0), [&] { return gDragInsertionPoint.dock == bin; }, option);
        // The idle task removes what the drag left on the Trash.
        if (option) {
            EXPECT_EQ(gSlotsDraggedToTrash, nullptr);
        } else {
            ASSERT_NE(gSlotsDraggedToTrash, nullptr);
            ServeSlotsDraggedToTrash();
            EXPECT_EQ(gSlotsDraggedToTrash, nullptr);
        }
        EXPECT_EQ(Filled(from, 0), option);
        EXPECT_EQ(URLOf(from, 1), "https://example.org/stays");
        EXPECT_TRUE(IsTrashSlot(bin, MakeSlotPosition(0, 0), 1)); // the Trash item stays
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

TEST_F(SlotDragTest, AnItemDraggedToAnotherDockMovesOrWithOptionIsCopied) {
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "option held" : "no keys");
        DockHandle from = ShownDock(2, Point{120, 120});
        DockHandle to = ShownDock(2, Point{320, 120});
        ASSERT_TRUE(from && to);
        PutURL(from, 0, "https://example.org/travels");
        ASSERT_EQ(DrawDockWindow(from), noErr);
        DragSlot(
            from, 0, SlotCentre(to, 1), [&] { return gDragInsertionPoint.dock == to; }, option);
        ASSERT_TRUE(PXTestWaitFor([&] { return Filled(to, 0) || Filled(to, 1); }));
        const SInt16 landed = Filled(to, 1) ? 1 : 0;
        EXPECT_EQ(URLOf(to, landed), "https://example.org/travels");
        EXPECT_EQ(Filled(from, 0), option);
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

// Over a dock the drag shows the gap where the item would be inserted: the
// marker window, over the dock and a border around it, with its line on the
// gap.
TEST_F(SlotDragTest, OverADockTheMarkerShowsTheGapTheItemWouldGoTo) {
    {
        DockHandle from = ShownDock(1, Point{120, 120});
        DockHandle to = ShownDock(3, Point{320, 120});
        ASSERT_TRUE(from && to);
        PutURL(from, 0, "https://example.org/new");
        PutURL(to, 0, "https://example.org/first");
        PutURL(to, 1, "https://example.org/second");
        ASSERT_EQ(AddTrashItemToSlot(to, MakeSlotPosition(0, 2), 1), noErr);
        ASSERT_EQ(DrawDockWindow(from), noErr);
        ASSERT_EQ(DrawDockWindow(to), noErr);
        Rect first{}, second{}, dock{};
        ASSERT_EQ(GetSlotRect(to, MakeSlotPosition(0, 0), &first), noErr);
        ASSERT_EQ(GetSlotRect(to, MakeSlotPosition(0, 1), &second), noErr);
        GetWindowBounds(GetDockWindowRef((*to)->window), kWindowContentRgn, &dock);
        // Three quarters across the first item: the gap on its right.
        const Point gap{SInt16(dock.top + (first.top + first.bottom) / 2),
                        SInt16(dock.left + first.left + (first.right - first.left) * 3 / 4)};
        // Either side of the gap: the first item's right edge or the second's left.
        const CGFloat gapLines[] = {CGFloat(dock.left + first.right),
                                    CGFloat(dock.left + second.left)};
        auto markerAtGap = [&] {
            TInsertionPointWindow* marker = GetInsertionPointWindow();
            if (!marker || !marker->IsVisible())
                return false;
            const InsertionMarkerLine& line = marker->GetTargetLine();
            if (line.x1 != line.x2 || (line.x1 != gapLines[0] && line.x1 != gapLines[1]))
                return false;
            PXXWindowInfo info{};
            const unsigned long xid = PXGetNativeWindowFromWindowRef(marker->GetMacWindow());
            return PXQueryXWindow(xid, &info) && info.mapped && info.x == dock.left - 7 &&
                   info.width == dock.right - dock.left + 14;
        };
        DragSlot(from, 0, gap, markerAtGap);
        {
            // The item moves over into the gap the marker showed; the items
            // already there keep their order around it.
            ASSERT_TRUE(PXTestWaitFor([&] { return !Filled(from, 0); }));
            EXPECT_EQ(URLOf(to, 0), "https://example.org/first");
            EXPECT_EQ(URLOf(to, 1), "https://example.org/new");
            EXPECT_EQ(URLOf(to, 2), "https://example.org/second");
            EXPECT_TRUE(IsTrashSlot(to, MakeSlotPosition(0, 3), 1));
        }
        // Once the drag is over no slot keeps the drop highlight.
        const SlotRecord* last = GetSlotRecord(to, MakeSlotPosition(0, (*to)->columns - 1), 1);
        EXPECT_TRUE(last && !last->highlight1);
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

TEST_F(SlotDragTest, RestingOnALayerTabShowsItsLayerAndTheDropLandsThere) {
    DockHandle from = ShownDock(2, Point{120, 120});
    DockHandle to = ShownDock(2, Point{320, 120}, 2);
    ASSERT_TRUE(from && to);
    ASSERT_EQ((*to)->currentLayer, 1);
    PutURL(from, 0, "https://example.org/layered");
    ASSERT_EQ(DrawDockWindow(from), noErr);
    Rect tab{};
    ASSERT_EQ(GetLayerTabRect(to, 2, &tab, nullptr), noErr);
    const Point origin = PXGetPortGlobalOrigin((*to)->window->GetMacPort());
    const Point onTab{SInt16(origin.v + (tab.top + tab.bottom) / 2),
                      SInt16(origin.h + (tab.left + tab.right) / 2)};
    DragSlot(from, 0, onTab, [&] { return (*to)->currentLayer == 2; });
    EXPECT_EQ((*to)->currentLayer, 2);
    ASSERT_TRUE(PXTestWaitFor(
        [&] { return !IsSlotEmpty(to, MakeSlotPosition(0, 0), 2) || !Filled(from, 0); }));
    const SlotRecord* landed = GetSlotRecord(to, MakeSlotPosition(0, 0), 2);
    ASSERT_TRUE(landed && landed->url);
    EXPECT_EQ(PXStringUTF8(landed->url), "https://example.org/layered");
    EXPECT_TRUE(IsSlotEmpty(to, MakeSlotPosition(0, 0), 1));
}

// Drags layer n of the dock by its tab to the goal and lets go once ready:
// the press is handed to the dock as Option held on the tab (the window
// manager keeps Alt presses for itself), the drag itself is real XDND.
void DragTab(Display* display, DockHandle from, SInt16 n, Point goal,
             const std::function<bool()>& ready) {
    Rect tab{};
    ASSERT_EQ(GetLayerTabRect(from, n, &tab, nullptr), noErr);
    const Point origin = PXGetPortGlobalOrigin((*from)->window->GetMacPort());
    EventRecord press{};
    press.what = mouseDown;
    press.where = Point{SInt16(origin.v + (tab.top + tab.bottom) / 2),
                        SInt16(origin.h + (tab.left + tab.right) / 2)};
    press.modifiers = optionKey;
    // The button is held over a plain window of this program, which the
    // press leaves alone.
    GtkWidget* pad = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(pad), 680, 680);
    gtk_window_resize(GTK_WINDOW(pad), 40, 40);
    gtk_widget_show(pad);
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXXWindowInfo info{};
        return PXQueryXWindow(GDK_WINDOW_XID(gtk_widget_get_window(pad)), &info) && info.mapped;
    }));
    const Point free{700, 700};
    XTestFakeMotionEvent(display, -1, free.h, free.v, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XFlush(display);
    PXRunEventLoopFor(0.05);
    constexpr int kMostPolls = 250;
    int polls = 0;
    PointerDrive drive{display, free, goal, [&] { return ready() || ++polls > kMostPolls; }};
    const guint timer = g_timeout_add(PointerDrive::kTickMillis, PointerDrive::Tick, &drive);
    EXPECT_EQ(DragLayerTab(from, n, &press), noErr);
    if (!drive.released)
        g_source_remove(timer);
    EXPECT_LE(polls, kMostPolls) << "the target never saw the layer";
    gtk_widget_destroy(pad);
}

TEST_F(SlotDragTest, ALayerTabDraggedOntoAnotherDockMovesTheLayerThere) {
    DockHandle from = ShownDock(2, Point{120, 120}, 2);
    DockHandle to = ShownDock(2, Point{320, 120});
    ASSERT_TRUE(from && to);
    PutURL(from, 0, "https://example.org/layered", 2);
    ASSERT_EQ(DrawDockWindow(from), noErr);
    const WindowRef target = GetDockWindowRef((*to)->window);
    DragTab(display_, from, 2, SlotCentre(to, 1), [&] {
        const PXDropData* seen = PXDragPreview(target);
        return seen && seen->hasLayer;
    });
    EXPECT_EQ((*from)->layerCount, 1);
    ASSERT_EQ((*to)->layerCount, 2);
    const SlotRecord* moved = GetSlotRecord(to, MakeSlotPosition(0, 0), 2);
    ASSERT_TRUE(moved && moved->url);
    EXPECT_EQ(PXStringUTF8(moved->url), "https://example.org/layered");
    EXPECT_TRUE(IsSlotEmpty(to, MakeSlotPosition(0, 0), 1));
}

// A layer's tab dropped onto another program that asks for the promised
// folder writes a new folder named after the layer, holding its items, and
// keeps the layer; asked to save it in the trash, the program deletes the
// layer instead (after asking, as it holds an item) and writes nothing.
TEST_F(SlotDragTest, ALayerTabDroppedOnAProgramBecomesAFolderAndOnTheTrashIsDeleted) {
    struct Case {
        const char* asked; // the place the target asks for
        const char* reply;
        SInt16 layersAfter;
    };
    const fs::path drop = folder_ / "drop";
    const std::string place = "file://" + drop.string() + "/Asked";
    const Case cases[] = {{place.c_str(), "S", 2}, {"trash:///Asked", "E", 1}};
    PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 1; }, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        fs::remove_all(drop);
        fs::create_directories(drop);
        DockHandle from = ShownDock(2, Point{120, 120}, 2);
        ASSERT_NE(from, nullptr);
        ASSERT_EQ(SetLayerName(from, 2, CFSTR("Reading"), false), noErr);
        PutURL(from, 0, "https://example.org/layered", 2);
        ASSERT_EQ(DrawDockWindow(from), noErr);
        const std::string out = (folder_ / "reply").string();
        fs::remove(out);
        fs::remove(out + ".motion");
        Point goal;
        ASSERT_TRUE(StartTarget(out, c.asked, &goal));
        DragTab(display_, from, 2, goal, [&] { return fs::exists(out + ".motion"); });
        ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(out); }));
        EXPECT_EQ(ReadFile(out), c.reply);
        EXPECT_EQ((*from)->layerCount, c.layersAfter);
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(drop))
            written.push_back(entry.path());
        if (c.layersAfter == 2) {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].filename(), "Reading");
            EXPECT_TRUE(fs::is_directory(written[0]));
            EXPECT_FALSE(fs::is_empty(written[0])) << "the layer's item is in the folder";
        } else {
            EXPECT_TRUE(written.empty());
        }
        StopTarget();
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

} // namespace
