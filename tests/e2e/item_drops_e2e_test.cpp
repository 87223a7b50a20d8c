// Files dragged from another program through real XDND onto a folder or an
// application item of the real program's dock: a name already taken in the
// folder is asked about and replaced (the old file in the trash), the Trash
// folder dragged with other files moves nothing, an application lying in the
// Trash is refused, and an application item keeps the documents dropped on
// it among its recent documents.
#include "../model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "support/AccessibleWindows.h"
#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/PlistFiles.h"
#include "support/PointerDrags.h"
#include "support/ProgramDocks.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDockName = "Drop dock";
constexpr char kSourceTitle[] = "uri source";
// How deep an alert's texts lie below the program's accessible.
constexpr int kAlertDepth = 8;

class ItemDropsE2ETest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(windowManager_.Start());
        ASSERT_GE(atspi_init(), 0);
    }
    void TearDown() override {
        if (pid_ > 0)
            StopWith(pid_, SIGTERM);
        ModelTest::TearDown();
    }

    // Starts the program with a one-item dock holding the item (let go of),
    // whose name is given.
    void StartWith(CFMutableDictionaryRef item, const char* name) {
        CFRef<CFMutableDictionaryRef> dock(GridDock(kDockName, 1, 1, {Layer("Only", {item})}));
        PutNumber(dock, "IconSize", 64);
        // The whole cell takes the drop, whatever the icon's shape.
        Put(dock, "FullSlotClicking", CFRetain(kCFBooleanTrue));
        // No dock of running applications lies over this one.
        ASSERT_TRUE(WriteDockOpenedAtStart(home_, dock, "Drops.px5d",
                                           "<key>ProcessDockVisible</key><false/>"));
        setenv("NO_AT_BRIDGE", "0", 1);
        pid_ = home_.Start();
        ASSERT_TRUE(home_.WaitReady(pid_)) << "the program did not finish loading";
        ASSERT_TRUE(
            PXTestWaitFor([&] { return (dockWindow_ = PXTestFindShownWindow(pid_, kDockName)); }));
        FindItem(name);
    }

    // The middle of the dock's only item on the screen, as the
    // accessibility bus tells it.
    void FindItem(const char* name) {
        ASSERT_TRUE(PXTestWaitFor([&] {
            AtspiAccessible* frame = FindWindow(pid_, kDockName);
            AtspiAccessible* item = frame ? FindNamed(frame, name, 1) : nullptr;
            AtspiComponent* component = item ? atspi_accessible_get_component_iface(item) : nullptr;
            AtspiRect* r =
                component ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)
                          : nullptr;
            const bool found = r && r->width > 0 && r->height > 0;
            if (found) {
                itemX_ = r->x + r->width / 2;
                itemY_ = r->y + r->height / 2;
            }
            g_free(r);
            for (void* held : {static_cast<void*>(component), static_cast<void*>(item),
                               static_cast<void*>(frame)})
                if (held)
                    g_object_unref(held);
            return found;
        })) << "the item is not on the accessibility bus";
    }

    // Drags the files, as one URI list from another program, onto the item.
    void DragOntoItem(const std::vector<fs::path>& files) {
        std::string uris;
        for (const fs::path& file : files)
            uris += "file://" + file.string() + "\r\n";
        DragOntoItem("text/uri-list", uris);
    }

    // Starts the test's drag source with its drag settings; its window in
    // *window (0 when it did not appear).
    pid_t StartSource(std::vector<std::string> settings, unsigned long* window) {
        settings.push_back(std::string(PXHelperWindowVariable()) + "=" + kSourceTitle);
        const pid_t source = PXSpawnQuietly({PXTestExecutable()}, settings);
        *window = 0;
        if (source > 0)
            PXTestWaitFor([&] { return (*window = PXTestFindShownWindow(source, kSourceTitle)); });
        return source;
    }

    // Drags the bytes offered under the target from another program onto
    // the item.
    void DragOntoItem(const std::string& target, const std::string& bytes) {
        const fs::path data = home_.Data() / "drag-data";
        fs::create_directories(data);
        WriteText(data / "0", bytes);
        const fs::path report = home_.Data() / "drag.out";
        unsigned long window = 0;
        const pid_t source =
            StartSource({"PX_HELPER_DRAG_TARGETS=" + target, "PX_HELPER_DRAG_DATA=" + data.string(),
                         "PX_HELPER_DRAG_OUT=" + report.string()},
                        &window);
        ASSERT_NE(window, 0u) << "the drag source did not appear";
        Display* display = PXTestOpenDisplay();
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(PXTestDragTo(display, window, itemX_, itemY_, report));
        XCloseDisplay(display);
        EXPECT_TRUE(PXTestWaitFor([&] { return PXTestReadFile(report) == "ended"; }));
        kill(source, SIGTERM);
        waitpid(source, nullptr, 0);
    }

    // The first of the program's accessibles (up to the depth below it)
    // that matches, with a reference for the caller; null when none.
    template <typename Match> AtspiAccessible* FindInProgram(const Match& match) {
        AtspiAccessible* app = FindApplication(pid_);
        AtspiAccessible* found = app ? FindBelow(app, kAlertDepth, match) : nullptr;
        if (app)
            g_object_unref(app);
        return found;
    }

    // Whether the program shows an alert with a text that ends so.
    bool AlertSays(const std::string& ending) {
        return PXTestWaitFor([&] {
            AtspiAccessible* found = FindInProgram([&](AtspiAccessible* a) {
                const std::string name = Owned(atspi_accessible_get_name(a, nullptr));
                return name.size() >= ending.size() &&
                       name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
            });
            if (found)
                g_object_unref(found);
            return found != nullptr;
        });
    }

    // Presses the alert's button of that title, as the keyboard or a click
    // would.
    bool PressAlertButton(const std::string& title) {
        return PXTestWaitFor([&] {
            AtspiAccessible* button = FindInProgram([&](AtspiAccessible* a) {
                return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_PUSH_BUTTON &&
                       Owned(atspi_accessible_get_name(a, nullptr)) == title;
            });
            AtspiAction* action = button ? atspi_accessible_get_action_iface(button) : nullptr;
            const bool pressed = action && atspi_action_do_action(action, 0, nullptr);
            for (void* held : {static_cast<void*>(action), static_cast<void*>(button)})
                if (held)
                    g_object_unref(held);
            return pressed;
        });
    }

    fs::path Trash() const { return home_.Data() / "Trash" / "files"; }

    // A desktop entry for text files whose program writes the path it was
    // given to a file of the test's, and that file's text beside it
    // (caught.text).
    fs::path WriteTextApplication(const fs::path& entry, const fs::path& caught) {
        const fs::path program = home_.Data() / "catch-file";
        WriteText(program, "#!/bin/sh\ncat \"$1\" > '" + caught.string() +
                               ".text'\nprintf '%s' \"$1\" > '" + caught.string() +
                               ".part' && mv '" + caught.string() + ".part' '" + caught.string() +
                               "'\n");
        fs::permissions(program, fs::perms::owner_all);
        WriteText(entry, "[Desktop Entry]\nType=Application\nName=Catcher\nExec=" +
                             program.string() + " %f\nMimeType=text/plain;\n");
        return entry;
    }

    PXTestWindowManager windowManager_;
    ProgramHome home_{"item-drops"};
    pid_t pid_ = 0;
    unsigned long dockWindow_ = 0;
    int itemX_ = 0, itemY_ = 0;
};

TEST_F(ItemDropsE2ETest, ANameTakenInTheFolderIsAskedAboutAndReplacedWithTheOldOneInTheTrash) {
    const fs::path inbox = home_.Data() / "Inbox", outbox = home_.Data() / "Outbox";
    WriteText(inbox / "note.txt", "old");
    WriteText(outbox / "note.txt", "new");
    StartWith(FileItemDictionary(inbox.string(), CFSTR("MACS"), CFSTR("fold")), "Inbox");
    DragOntoItem({outbox / "note.txt"});

    ASSERT_TRUE(AlertSays("Do you want to replace it with the one you are moving?"))
        << "the clash is not asked about";
    EXPECT_EQ(PXTestReadFile(inbox / "note.txt"), "old") << "replaced before the answer";
    ASSERT_TRUE(PressAlertButton("OK"));
    EXPECT_TRUE(PXTestWaitFor([&] { return !fs::exists(outbox / "note.txt"); }));
    EXPECT_EQ(PXTestReadFile(inbox / "note.txt"), "new");
    EXPECT_EQ(PXTestReadFile(Trash() / "note.txt"), "old") << "the old file is not in the trash";
}

TEST_F(ItemDropsE2ETest, TheTrashFolderDraggedWithOtherFilesMovesNothingAndSaysWhy) {
    const fs::path inbox = home_.Data() / "Inbox";
    fs::create_directories(inbox);
    fs::create_directories(Trash());
    WriteText(home_.Data() / "letter.txt", "letter");
    StartWith(FileItemDictionary(inbox.string(), CFSTR("MACS"), CFSTR("fold")), "Inbox");
    DragOntoItem({home_.Data() / "letter.txt", Trash()});

    EXPECT_TRUE(AlertSays("it cannot be moved, copied or opened with an application."));
    EXPECT_TRUE(fs::exists(home_.Data() / "letter.txt"));
    EXPECT_TRUE(fs::is_empty(inbox));
}

TEST_F(ItemDropsE2ETest, AnApplicationInTheTrashIsRefusedWithAnAlert) {
    const fs::path caught = home_.Data() / "caught";
    const fs::path entry = WriteTextApplication(Trash() / "catcher.desktop", caught);
    WriteText(home_.Data() / "letter.txt", "letter");
    StartWith(FileItemDictionary(entry.string(), CFSTR("????"), CFSTR("APPL")), "Catcher");
    DragOntoItem({home_.Data() / "letter.txt"});

    EXPECT_TRUE(AlertSays("is in the Trash."));
    EXPECT_FALSE(fs::exists(caught)) << "the application in the Trash was started";
}

TEST_F(ItemDropsE2ETest, ADocumentDroppedOnAnApplicationIsAmongItsRecentDocuments) {
    const fs::path caught = home_.Data() / "caught";
    const fs::path entry =
        WriteTextApplication(home_.Data() / "applications" / "catcher.desktop", caught);
    const fs::path letter = home_.Data() / "letter.txt";
    WriteText(letter, "letter");
    StartWith(FileItemDictionary(entry.string(), CFSTR("????"), CFSTR("APPL")), "Catcher");
    DragOntoItem({letter});

    ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(caught); })) << "the document was not opened";
    EXPECT_EQ(PXTestReadFile(caught), letter.string());
    ASSERT_EQ(StopWith(pid_, SIGTERM), 0);
    pid_ = 0;
    CFRef<CFDictionaryRef> saved(
        PXTestReadDictionary((home_.Config() / "pelorix" / "Docks" / "Drops.px5d").string()));
    ASSERT_TRUE(saved);
    const auto layers = static_cast<CFArrayRef>(CFDictionaryGetValue(saved.get(), CFSTR("Layers")));
    ASSERT_TRUE(layers);
    const auto layer = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(layers, 0));
    const auto rows = static_cast<CFArrayRef>(CFDictionaryGetValue(layer, CFSTR("Slots")));
    ASSERT_TRUE(rows);
    const auto row = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(rows, 0));
    const auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(row, 0));
    const auto recent = static_cast<CFArrayRef>(CFDictionaryGetValue(item, CFSTR("RecentItems")));
    ASSERT_TRUE(recent) << "the item keeps no recent documents";
    EXPECT_EQ(CFArrayGetCount(recent), 1);
}

// The action the dock answers the drag's source over a folder item, held
// keys by held keys: a move on the folder's own file system, a copy with
// Alt, a link (an alias) with Ctrl and Alt.
TEST_F(ItemDropsE2ETest, TheActionAnsweredOverAFolderItemFollowsTheHeldKeys) {
    const fs::path inbox = home_.Data() / "Inbox";
    fs::create_directories(inbox);
    const fs::path letter = home_.Data() / "letter.txt";
    WriteText(letter, "letter");
    StartWith(FileItemDictionary(inbox.string(), CFSTR("MACS"), CFSTR("fold")), "Inbox");
    const fs::path report = home_.Data() / "drag.out", action = home_.Data() / "action";
    unsigned long window = 0;
    const pid_t source = StartSource({"PX_HELPER_DRAG_FILE=" + letter.string(),
                                      "PX_HELPER_DRAG_OUT=" + report.string(),
                                      "PX_HELPER_DRAG_ACTION=" + action.string()},
                                     &window);
    ASSERT_NE(window, 0u) << "the drag source did not appear";
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    int x0, y0;
    ASSERT_TRUE(PXTestMiddleOf(window, &x0, &y0));
    const int x1 = itemX_, y1 = itemY_;
    XTestFakeMotionEvent(display, -1, x0, y0, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    constexpr int kSteps = 20;
    int step = 0;
    // Moves toward the item, then keeps the pointer moving on it until the
    // answered action is the one wanted.
    const auto answers = [&](const std::string& wanted) {
        return PXTestWaitFor([&] {
            if (PXTestReadFile(action) == wanted)
                return true;
            const int at = std::min(step, kSteps);
            XTestFakeMotionEvent(display, -1, x0 + (x1 - x0) * at / kSteps + (step % 2),
                                 y0 + (y1 - y0) * at / kSteps, 0);
            ++step;
            XSync(display, False);
            return false;
        });
    };
    const auto key = [&](const char* name, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name)), down, 0);
        XSync(display, False);
    };
    EXPECT_TRUE(answers("move")) << "same file system: " << PXTestReadFile(action);
    key("Alt_L", true);
    EXPECT_TRUE(answers("copy")) << "Alt: " << PXTestReadFile(action);
    key("Control_L", true);
    EXPECT_TRUE(answers("link")) << "Ctrl+Alt: " << PXTestReadFile(action);
    key("Control_L", false);
    key("Alt_L", false);
    EXPECT_TRUE(answers("move")) << "keys let go: " << PXTestReadFile(action);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    EXPECT_TRUE(PXTestWaitFor([&] { return fs::exists(inbox / "letter.txt"); }));
    EXPECT_FALSE(fs::exists(letter)) << "the drop did not move the file";
    kill(source, SIGTERM);
    waitpid(source, nullptr, 0);
}

// Text dropped on an application item whose desktop entry takes plain text
// reaches the application as a file of the program's holding that text.
TEST_F(ItemDropsE2ETest, TextDroppedOnAnApplicationItemReachesItAsAFile) {
    const fs::path caught = home_.Data() / "caught";
    const fs::path entry =
        WriteTextApplication(home_.Data() / "applications" / "catcher.desktop", caught);
    StartWith(FileItemDictionary(entry.string(), CFSTR("????"), CFSTR("APPL")), "Catcher");
    DragOntoItem("UTF8_STRING", "Caf\u00e9 notes");

    ASSERT_TRUE(PXTestWaitFor([&] { return fs::exists(caught); })) << "nothing was handed over";
    EXPECT_EQ(PXTestReadFile(caught.string() + ".text"), "Caf\u00e9 notes");
}

} // namespace
