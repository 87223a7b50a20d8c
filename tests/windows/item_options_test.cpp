// The item options window of a file item, made from the program's own
// layouts: the general panel renames the item and chooses the application
// that opens it from those the desktop lists for the file's type (the
// test's own desktop entries), storing nothing for the default; undo brings
// both back and the window follows; the note likewise; cancelling the
// chooser of any other application keeps the choice; an application chosen
// elsewhere that does not claim the file is listed and shown once the menu
// is rebuilt.
#include "model/PXItemInfo.h"
#include "model/UndoFixture.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "settingsui/PXGeneralItemPanel.h"
#include "settingsui/PXItemOptionsWindow.h"
#include "support/ApplicationChooser.h"
#include "support/FileText.h"
#include "support/LayoutBundle.h"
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

class ItemOptionsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        const fs::path resources = fs::path(bundle_.root) / "Contents/Resources";
        for (const char* layout : {"142.ui", "176.ui"})
            fs::copy_file(fs::path(PX_SOURCE_DIR "/resources/bundle/Layouts") / layout,
                          resources / "Layouts" / layout);
        fs::copy_file(PX_SOURCE_DIR "/resources/bundle/Pencil.icns", resources / "Pencil.icns");
        PXSetBundlePath(bundle_.root.c_str());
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
    static LPane* PaneOf(TItemOptionsWindow* window, PaneIDT id) {
        auto* panels = dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
        LView* panel = panels ? panels->GetPanel(1) : nullptr;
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

    LayoutBundle bundle_;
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
        bool sorts, opensWith;
    } cases[] = {
        {"a folder", root_ / "Folder", true, false},
        {"an application", editor, false, false},
        {"a document", root_ / "Notes.txt", false, true},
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
        window->AttemptClose();
    }
}

} // namespace
