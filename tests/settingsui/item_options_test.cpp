// The item options window of a file item, made from the program's own
// layouts: the general panel renames the item and chooses the application
// that opens it from those the desktop lists for the file's type (the
// test's own desktop entries), storing nothing for the default; undo brings
// both back and the window follows; the note likewise; cancelling the
// chooser of any other application keeps the choice; an application chosen
// elsewhere that does not claim the file is listed and shown once the menu
// is rebuilt.
#include "foundation/PXGlobals.h"
#include "foundation/PXPlistFiles.h"
#include "items/PXDeferredDrops.h"
#include "model/PXDockFiles.h"
#include "model/PXDockSetters.h"
#include "model/PXItemInfo.h"
#include "model/UndoFixture.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/PanelViews.h"
#include "scripting/PXScriptingTables.h"
#include "settingsui/PXGeneralItemPanel.h"
#include "settingsui/PXItemHotKeyPanel.h"
#include "settingsui/PXItemOptionsWindow.h"
#include "support/ApplicationChooser.h"
#include "support/FileText.h"
#include "support/RecordingClient.h"
#include "support/ShownWidgets.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr ResIDT kFileItemOptions = 142;

const SlotPosition kItem = MakeSlotPosition(0, 0);
constexpr SInt16 kHotKeyDialog = 177;
constexpr DialogItemIndex kCancelButton = 2, kNoneButton = 3;
constexpr UInt16 kHotKeyPage = 2;

class ItemOptionsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetBundlePath(PX_BUNDLE_DIR);
        InstallEditTextControls();
        const char* data = getenv("XDG_DATA_HOME");
        ASSERT_TRUE(data);
        root_ = fs::path(data).parent_path() / "item-options";
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* name : {"Editor", "Viewer"})
            Install(name, "text/plain");
        Install("Player", "audio/x-pelorix-test"); // claims no text
        PXTestWriteFile(std::string(getenv("XDG_CONFIG_HOME")) + "/mimeapps.list",
                        "[Default Applications]\ntext/plain=pelorix-test-Viewer.desktop\n");
    }
    void TearDown() override {
        PXSetBundlePath(nullptr);
        UndoTest::TearDown();
    }

    static void Install(const std::string& name, const std::string& type) {
        PXTestWriteFile(std::string(getenv("XDG_DATA_HOME")) + "/applications/pelorix-test-" +
                            name + ".desktop",
                        "[Desktop Entry]\nType=Application\nName=Test " + name +
                            "\nExec=true %f\nMimeType=" + type + ";\n");
    }
    static std::string EntryURL(const std::string& name) {
        return "file://" + std::string(getenv("XDG_DATA_HOME")) + "/applications/pelorix-test-" +
               name + ".desktop";
    }

    DockHandle DockWithFile(const fs::path& path) {
        PXTestWriteFile(path.string(), "notes");
        return DockWithItem(path);
    }
    static LPane* PaneOf(TItemOptionsWindow* window, PaneIDT id, UInt16 page = 1) {
        auto* panels = dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
        LView* panel = panels ? panels->GetPanel(page) : nullptr;
        return panel ? panel->FindPaneByID(id) : nullptr;
    }
    DockHandle DockWithItem(const fs::path& path) {
        DockHandle dock = MakeDock(2, 1, 1);
        FSRef file{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr),
                  noErr);
        EXPECT_EQ(ReplaceSlotWithDescription(dock, kItem, 1, &file, false), noErr);
        return dock;
    }
    static std::vector<std::string> Items(LPane* popup) {
        std::vector<std::string> items;
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(popup->GetWidget()));
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            gchar* text = nullptr;
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            items.push_back(text ? text : "");
            g_free(text);
        }
        return items;
    }
    static std::string Shown(LPane* popup) {
        const std::vector<std::string> items = Items(popup);
        const SInt32 value = popup->GetValue();
        return value >= 1 && size_t(value) <= items.size() ? items[size_t(value - 1)] : "";
    }
    static std::string OpenWith(DockHandle dock) {
        return PXStringUTF8(CFRef<CFStringRef>(CopySlotOpenWithURLString(dock, kItem, 1)).get());
    }
    static std::string Text(LPane* pane) {
        return PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor()).get());
    }

    fs::path root_;
};

TEST_F(ItemOptionsTest, TheGeneralPanelRenamesTheItemAndChoosesItsApplication) {
    const fs::path notes = root_ / "Notes.txt";
    DockHandle dock = DockWithFile(notes);
    TItemOptionsWindow* window = OpenItemOptionsWindowFromLayout(dock, 1, kItem, kFileItemOptions);
    ASSERT_NE(window, nullptr);
    DockHandle shownDock = nullptr;
    SInt16 layer = 0;
    SlotPosition position = -1;
    EXPECT_TRUE(IsItemOptionsWindow(window->GetMacWindow(), &shownDock, &layer, &position));
    EXPECT_EQ(shownDock, dock);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(position, kItem);
    // The arrows and the lock stand side by side in one row.
    auto box = [window](PaneIDT id) {
        return PXTestWidgetBox(GTK_WIDGET(window->FindPaneByID(id)->GetWidget()));
    };
    const PaneIDT back = FourCC("Back"), next = FourCC("Forw"), lock = FourCC("pLCK");
    ASSERT_TRUE(PXTestWaitFor([&] { return box(lock).height > 1; }));
    EXPECT_EQ(box(back).y, box(next).y);
    EXPECT_EQ(box(back).y, box(lock).y);
    EXPECT_LT(box(back).x, box(next).x);

    LPane* popup = PaneOf(window, kOpenWithPane);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Text(PaneOf(window, kLocationPane)), notes.string());
    EXPECT_FALSE(PaneOf(window, kFolderSortingPane)->IsEnabled()) << "a file has no folder menu";

    // The desktop's default first, the other text application, then the
    // entry that asks for any other; the player claims no text.
    std::vector<std::string> items = Items(popup);
    EXPECT_EQ(items, (std::vector<std::string>{"Test Viewer", "Test Editor", "Other…"}));
    EXPECT_TRUE(popup->IsEnabled());
    EXPECT_EQ(popup->GetValue(), 1) << "no choice of its own: the default";

    // Choosing the other application stores it; the default stores nothing.
    static_cast<LControl*>(popup)->SetValueFromUser(2);
    EXPECT_EQ(OpenWith(dock), EntryURL("Editor"));
    EXPECT_EQ(Shown(popup), "Test Editor");
    undoer_.Undo();
    EXPECT_EQ(OpenWith(dock), "");
    EXPECT_EQ(popup->GetValue(), 1) << "the window follows undo";
    static_cast<LControl*>(popup)->SetValueFromUser(2);

    // "Other…" asks for any application; cancelled, the choice stays.
    const size_t undoable = undoer_.GetCount();
    {
        ApplicationChooserCanceller canceller;
        canceller.Start();
        static_cast<LControl*>(popup)->SetValueFromUser(3);
        EXPECT_TRUE(canceller.Cancelled()) << "the application chooser was shown";
    }
    EXPECT_EQ(OpenWith(dock), EntryURL("Editor"));
    EXPECT_EQ(Shown(popup), "Test Editor");
    EXPECT_EQ(undoer_.GetCount(), undoable);

    static_cast<LControl*>(popup)->SetValueFromUser(1);
    EXPECT_EQ(OpenWith(dock), "") << "the default is stored as no choice";

    // An application chosen by other means that does not claim text is
    // listed among the others once the menu is rebuilt, and shown.
    ASSERT_EQ(
        SetSlotStringProperty(dock, kItem, 1, FourCC("pOPW"),
                              CFRef<CFStringRef>(CFStringCreateWithCString(
                                  nullptr, EntryURL("Player").c_str(), kCFStringEncodingUTF8)),
                              false, true),
        noErr);
    items = Items(popup);
    EXPECT_EQ(items.size(), 4u) << ::testing::PrintToString(items);
    EXPECT_EQ(Shown(popup), "Test Player");
    undoer_.Undo();
    EXPECT_EQ(popup->GetValue(), 1);

    // Typing in the name field renames the item; undo brings the old name
    // back into the field.
    LPane* name = PaneOf(window, kNamePane);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(name), "Notes.txt");
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(name->GetWidget()))) << "typing goes to the name";
    gint end = 5;
    gtk_editable_insert_text(GTK_EDITABLE(name->GetWidget()), " old", 4, &end);
    CFRef<CFStringRef> renamed(window->CopyObjectName());
    EXPECT_EQ(PXStringUTF8(renamed.get()), "Notes old.txt");
    undoer_.Undo();
    EXPECT_EQ(PXStringUTF8(CFRef<CFStringRef>(window->CopyObjectName()).get()), "Notes.txt");
    EXPECT_EQ(Text(name), "Notes.txt");

    // The note: typed, stored; the same text again posts nothing; undo
    // leaves no note and an empty field.
    LPane* note = PaneOf(window, kNotePane);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Text(note), "");
    gint start = 0;
    gtk_editable_insert_text(GTK_EDITABLE(note->GetWidget()), "To do", 5, &start);
    CFStringRef stored = nullptr;
    ASSERT_EQ(GetSlotNote(dock, kItem, 1, &stored), noErr);
    EXPECT_EQ(PXStringUTF8(stored), "To do");
    const size_t noted = undoer_.GetCount();
    note->SetCFDescriptor(CFSTR("To do"));
    auto* field = dynamic_cast<TEditTextControl*>(note->GetValueBroadcaster());
    ASSERT_NE(field, nullptr);
    field->BroadcastValueMessage();
    EXPECT_EQ(undoer_.GetCount(), noted) << "the same note posts nothing";
    undoer_.Undo();
    ASSERT_EQ(GetSlotNote(dock, kItem, 1, &stored), noErr);
    EXPECT_EQ(stored ? PXStringUTF8(stored) : "", "");
    EXPECT_EQ(Text(note), "");
    window->AttemptClose();
    EXPECT_EQ(GetSlotRecord(dock, kItem, 1)->itemOptionsWindow, nullptr);
}

// What the panel offers follows the kind of item: only a folder's menu can
// be sorted (the choice stored and undone), and an application, which opens
// itself, or a folder no application claims, has no application to choose.
TEST_F(ItemOptionsTest, EachKindOfItemGetsItsOwnChoices) {
    fs::create_directories(root_ / "Folder");
    PXTestWriteFile((root_ / "Notes.txt").string(), "notes");
    const std::string editor =
        std::string(getenv("XDG_DATA_HOME")) + "/applications/pelorix-test-Editor.desktop";
    struct Case {
        const char* what;
        fs::path path;
        bool sorts, opensWith, selectionKey;
    } cases[] = {
        {"a folder", root_ / "Folder", true, false, false},
        {"an application", editor, false, false, true},
        {"a document", root_ / "Notes.txt", false, true, false},
    };
    for (const Case& c : cases) {
        DockHandle dock = DockWithItem(c.path);
        TItemOptionsWindow* window =
            OpenItemOptionsWindowFromLayout(dock, 1, kItem, kFileItemOptions);
        ASSERT_NE(window, nullptr) << c.what;
        LPane* sorting = PaneOf(window, kFolderSortingPane);
        LPane* popup = PaneOf(window, kOpenWithPane);
        EXPECT_EQ(bool(sorting->IsEnabled()), c.sorts) << c.what;
        EXPECT_EQ(bool(popup->IsEnabled()), c.opensWith) << c.what;
        if (!c.opensWith) {
            EXPECT_EQ(Items(popup), std::vector<std::string>{"No Default Application"}) << c.what;
        }
        if (c.sorts) {
            static_cast<LControl*>(sorting)->SetValueFromUser(3);
            OSType stored = 0;
            GetSlotEnumProperty(dock, kItem, 1, kFolderSortingPane, &stored);
            EXPECT_EQ(stored, FourCC("SMdD")) << c.what;
            undoer_.Undo();
            GetSlotEnumProperty(dock, kItem, 1, kFolderSortingPane, &stored);
            EXPECT_EQ(stored, FourCC("SNam")) << c.what;
            EXPECT_EQ(sorting->GetValue(), 1) << c.what << ": the window follows undo";
        }
        // Every item has a key that opens it; only an application one that
        // opens the file manager's selection with it; none a clipping's.
        ASSERT_EQ(SetSlotLongProperty(dock, kItem, 1, FourCC("pPAN"), kHotKeyPage, true, true),
                  noErr);
        auto shown = [&](const char(&code)[5]) {
            LPane* pane = PaneOf(window, FourCC(code), kHotKeyPage);
            return pane && pane->IsVisible();
        };
        EXPECT_TRUE(shown("pOHK")) << c.what;
        EXPECT_EQ(shown("pUOF"), c.selectionKey) << c.what;
        EXPECT_EQ(shown("pOFK"), c.selectionKey) << c.what;
        EXPECT_FALSE(shown("pUC2")) << c.what;
        window->AttemptClose();
    }
}

// Plays the user's part in the file chooser while it runs its own loop:
// picks the file, and once the chooser has it chosen, presses Choose.
struct FileChooserDriver {
    std::string path;
    bool picked = false, chose = false;
    gint64 deadline = g_get_monotonic_time() + gint64(kPXTestWaitSeconds * G_USEC_PER_SEC);

    static gboolean Step(gpointer data) { return static_cast<FileChooserDriver*>(data)->Next(); }
    gboolean Next() {
        GList* windows = gtk_window_list_toplevels();
        bool answered = false;
        for (GList* w = windows; w && !answered; w = w->next) {
            if (!GTK_IS_FILE_CHOOSER_DIALOG(w->data) ||
                !gtk_widget_get_visible(GTK_WIDGET(w->data)))
                continue;
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(w->data);
            // Once the chooser shows its folder with the present file
            // selected, the user picks the other one.
            gchar* file = gtk_file_chooser_get_filename(chooser);
            if (file && !picked)
                picked = gtk_file_chooser_select_filename(chooser, path.c_str());
            chose = file && path == file;
            g_free(file);
            answered = chose || g_get_monotonic_time() > deadline;
            if (answered)
                gtk_dialog_response(GTK_DIALOG(w->data),
                                    chose ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        }
        g_list_free(windows);
        return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
    }
};

// The item as the dock's file holds it: the dock saved, its file read back.
CFRef<CFDictionaryRef> SavedItem(DockHandle dock) {
    (*dock)->dirty = true;
    Boolean saved = false;
    EXPECT_EQ(SaveDock(dock, &saved), noErr);
    FSRef file;
    CFPropertyListRef list = nullptr;
    if (!GetDockFileRef(dock, &file) ||
        ReadPropertyListFile(&file, &list, kCFPropertyListImmutable) != noErr || !list)
        return CFRef<CFDictionaryRef>();
    CFRef<CFPropertyListRef> held(list);
    auto at = [](CFTypeRef array, CFIndex i) {
        return array && CFGetTypeID(array) == CFArrayGetTypeID() &&
                       CFArrayGetCount(CFArrayRef(array)) > i
                   ? CFArrayGetValueAtIndex(CFArrayRef(array), i)
                   : nullptr;
    };
    CFTypeRef layer = at(CFDictionaryGetValue(CFDictionaryRef(list), CFSTR("Layers")), 0);
    CFTypeRef row =
        layer ? at(CFDictionaryGetValue(CFDictionaryRef(layer), CFSTR("Slots")), 0) : nullptr;
    CFTypeRef item = at(row, 0);
    return CFRef<CFDictionaryRef>(item ? CFDictionaryRef(CFRetain(item)) : nullptr);
}

std::string SavedString(DockHandle dock, CFStringRef key) {
    CFRef<CFDictionaryRef> item(SavedItem(dock));
    CFTypeRef value = item ? CFDictionaryGetValue(item, key) : nullptr;
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? PXStringUTF8(CFStringRef(value))
                                                              : "";
}

// The dialogs shown, the key dialog answered with the button given, every
// other with its second button.
struct Answers {
    int count = 0;
    DialogItemIndex keyButton = kNoneButton;
};
DialogItemIndex AnswerKeyDialog(const PXAlertRequest& request, void* context) {
    auto* answers = static_cast<Answers*>(context);
    ++answers->count;
    return request.dialogID == kHotKeyDialog ? answers->keyButton : 2;
}

// The user gives the item another file in the chooser, drops an image on
// its icon well and clears its key: each change reaches the dock's file,
// and undo takes each back with the open window following. The new file is
// recorded for scripting; a file that makes no item takes the item away.
TEST_F(ItemOptionsTest, AnotherFileAnIconAndAKeyReachTheDockFileAndUndo) {
    const fs::path notes = root_ / "Notes.txt", plans = root_ / "Plans.txt";
    PXTestWriteFile(plans.string(), "plans");
    DockHandle dock = DockWithFile(notes);
    ASSERT_EQ(SetDockName(dock, CFSTR("Item Options")), noErr);
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "2"));
    gHandlingAppleEvent = false;
    TItemOptionsWindow* window = OpenItemOptionsWindowFromLayout(dock, 1, kItem, kFileItemOptions);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SavedString(dock, CFSTR("Name")), "Notes.txt");

    // Another file, chosen in the chooser: the same window shows the new item.
    FileChooserDriver driver{plans.string()};
    g_timeout_add(20, FileChooserDriver::Step, &driver);
    static_cast<LControl*>(PaneOf(window, kChooseFilePane))->BroadcastValueMessage();
    g_source_remove_by_user_data(&driver); // when it never chose
    ASSERT_TRUE(driver.chose) << "the chooser was not shown";
    EXPECT_EQ(GetSlotRecord(dock, kItem, 1)->itemOptionsWindow, window);
    EXPECT_EQ(Text(PaneOf(window, kLocationPane)), plans.string());
    EXPECT_EQ(Text(PaneOf(window, kNamePane)), "Plans.txt");
    EXPECT_EQ(SavedString(dock, CFSTR("Name")), "Plans.txt");
    EXPECT_TRUE(recorder.WaitForLine("set SlotLocation of item id")) << recorder.printed;
    EXPECT_NE(recorder.printed.find("Plans.txt"), std::string::npos) << recorder.printed;
    PXAEStopListening();

    // An image dropped on the well becomes the item's own icon.
    auto* well = dynamic_cast<TFocusImageWell*>(PaneOf(window, kItemIconPane));
    ASSERT_NE(well, nullptr);
    ASSERT_TRUE(well->TakeImageFile(PX_SOURCE_DIR "/resources/bundle/Logo.png"));
    EXPECT_TRUE(GetSlotRecord(dock, kItem, 1)->customIcon);
    EXPECT_EQ(CFDictionaryGetValue(SavedItem(dock), CFSTR("HasCustomIcon")), kCFBooleanTrue);

    // The key that opens the item, cleared in the key dialog.
    HotKeyChord key{};
    key.command = true;
    key.keyCode = 40;
    ASSERT_EQ(SetSlotHotKeyProperty(dock, kItem, 1, FourCC("pOHK"), &key, true, true), noErr);
    ASSERT_EQ(SetSlotLongProperty(dock, kItem, 1, FourCC("pPAN"), kHotKeyPage, true, true), noErr);
    LPane* keyButton = PaneOf(window, FourCC("pOHK"), kHotKeyPage);
    ASSERT_NE(keyButton, nullptr);
    const std::string keyWords = Text(keyButton);
    EXPECT_NE(keyWords, "None");
    Answers answered;
    PXSetAlertResponder(AnswerKeyDialog, &answered);
    const size_t steps = undoer_.GetCount();
    answered.keyButton = kCancelButton;
    static_cast<LControl*>(keyButton)->BroadcastValueMessage();
    EXPECT_EQ(Text(keyButton), keyWords) << "cancelled, the key stays";
    EXPECT_EQ(undoer_.GetCount(), steps);
    answered.keyButton = kNoneButton;
    static_cast<LControl*>(keyButton)->BroadcastValueMessage();
    EXPECT_EQ(answered.count, 2);
    EXPECT_EQ(Text(keyButton), "None");
    CFRef<CFDictionaryRef> saved(SavedItem(dock));
    EXPECT_EQ(CFDictionaryGetCount(
                  static_cast<CFDictionaryRef>(CFDictionaryGetValue(saved, CFSTR("OpenHotKey")))),
              0)
        << "no key is stored";

    // Undo, step by step, and the window follows.
    undoer_.Undo();
    EXPECT_EQ(Text(keyButton), keyWords);
    undoer_.Undo();
    EXPECT_FALSE(GetSlotRecord(dock, kItem, 1)->customIcon);
    EXPECT_NE(CFDictionaryGetValue(SavedItem(dock), CFSTR("HasCustomIcon")), kCFBooleanTrue);
    undoer_.Undo();
    EXPECT_EQ(GetSlotRecord(dock, kItem, 1)->itemOptionsWindow, window);
    EXPECT_EQ(Text(PaneOf(window, kLocationPane)), notes.string());
    EXPECT_EQ(SavedString(dock, CFSTR("Name")), "Notes.txt");

    // A chosen file that is gone before the item is made of it: the item
    // leaves its slot, its window closes and the user is told.
    PXSetChooseObjectResponder(
        [](const char*, const FSRef*, Boolean, FSRef* chosen, void* context) {
            const std::string path = static_cast<fs::path*>(context)->string();
            FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), chosen, nullptr);
            fs::remove(path);
            return true;
        },
        const_cast<fs::path*>(&plans));
    answered.count = 0;
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    static_cast<LControl*>(PaneOf(window, kChooseFilePane))->BroadcastValueMessage();
    PXSetChooseObjectResponder(nullptr, nullptr);
    EXPECT_TRUE(IsSlotEmpty(dock, kItem, 1));
    EXPECT_EQ(answered.count, 1) << "the error was told";
}

// Only an application opens the file manager's selection: an application
// item given a document as its new file loses that key, one given another
// application keeps it.
TEST_F(ItemOptionsTest, ANewFileKeepsTheSelectionKeyOnlyForAnApplication) {
    const fs::path notes = root_ / "Notes.txt";
    PXTestWriteFile(notes.string(), "notes");
    const fs::path applications = fs::path(getenv("XDG_DATA_HOME")) / "applications";
    struct Case {
        const char* what;
        fs::path chosen;
        bool keeps;
    } cases[] = {
        {"a document", notes, false},
        {"another application", applications / "pelorix-test-Viewer.desktop", true},
    };
    for (const Case& c : cases) {
        DockHandle dock = DockWithItem(applications / "pelorix-test-Editor.desktop");
        HotKeyChord key{};
        key.control = true;
        key.keyCode = 40;
        ASSERT_EQ(SetSlotBooleanProperty(dock, kItem, 1, FourCC("pUOF"), true, true), noErr);
        ASSERT_EQ(SetSlotHotKeyProperty(dock, kItem, 1, FourCC("pOFK"), &key, true, true), noErr);
        TItemOptionsWindow* window =
            OpenItemOptionsWindowFromLayout(dock, 1, kItem, kFileItemOptions);
        ASSERT_NE(window, nullptr) << c.what;
        PXSetChooseObjectResponder(
            [](const char*, const FSRef*, Boolean, FSRef* chosen, void* path) {
                return FSPathMakeRef(reinterpret_cast<const UInt8*>(
                                         static_cast<const fs::path*>(path)->c_str()),
                                     chosen, nullptr) == noErr;
            },
            const_cast<fs::path*>(&c.chosen));
        static_cast<LControl*>(PaneOf(window, kChooseFilePane))->BroadcastValueMessage();
        PXSetChooseObjectResponder(nullptr, nullptr);
        Boolean used = false;
        HotKeyChord kept{};
        ASSERT_EQ(GetSlotBooleanProperty(dock, kItem, 1, FourCC("pUOF"), &used), noErr);
        ASSERT_EQ(GetSlotHotKeyProperty(dock, kItem, 1, FourCC("pOFK"), &kept), noErr);
        EXPECT_EQ(bool(used), c.keeps) << c.what;
        EXPECT_EQ(!kept.none, c.keeps) << c.what;
        GetSlotRecord(dock, kItem, 1)->itemOptionsWindow->AttemptClose();
    }
}

// The actions panel is on no page of the window, but a layout may hold it:
// made in an item's window, it shows the dock's lock and follows it.
TEST_F(ItemOptionsTest, ALayoutHoldingTheActionsPanelShowsTheLock) {
    constexpr ResIDT kActionsPanelLayout = 245;
    DockHandle dock = DockWithFile(root_ / "Notes.txt");
    TItemOptionsWindow* window = OpenItemOptionsWindowFromLayout(dock, 1, kItem, kFileItemOptions);
    ASSERT_NE(window, nullptr);
    std::string error;
    auto* panel =
        dynamic_cast<TActionItemOptionsView*>(PXMakePanel(kActionsPanelLayout, window, &error));
    ASSERT_NE(panel, nullptr) << error;
    LPane* lock = panel->FindPaneByID(kLockStatePane);
    ASSERT_NE(lock, nullptr);
    for (Boolean locked : {false, true, false}) {
        ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pLCK"), locked, true), noErr);
        EXPECT_EQ(lock->GetValue(), locked ? 1 : 0);
    }
    window->AttemptClose();
}

// A file dropped on an empty slot becomes an item when the idle task gets
// to it: a recording client hears the new item's location set.
TEST_F(ItemOptionsTest, ADroppedFilesNewItemIsRecordedAsTheSlotsLocation) {
    const fs::path plans = root_ / "Dropped.txt";
    PXTestWriteFile(plans.string(), "plans");
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockName(dock, CFSTR("Drops")), noErr);
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "1"));
    gHandlingAppleEvent = false;
    ASSERT_EQ(QueueDeferredDrop({plans.string()}, dock, kItem, 1, 0), noErr);
    ASSERT_EQ(ApplyDeferredDrops(), noErr);
    EXPECT_FALSE(IsSlotEmpty(dock, kItem, 1));
    EXPECT_TRUE(recorder.WaitForLine("set SlotLocation of item id")) << recorder.printed;
    EXPECT_NE(recorder.printed.find("Dropped.txt"), std::string::npos) << recorder.printed;
    PXAEStopListening();
}

} // namespace
