// Docks from and to folders: which items count, the grid they get, a folder
// with nothing that counts; and docks and layers saved as folders of item
// files, never over an existing item.
#include "ModelFixture.h"
#include "foundation/PXPlistFiles.h"
#include "items/PXClippingFiles.h"
#include "model/PXDockFolders.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/SaveDialogs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a test its own empty scratch folder, which serves both as the folder docks are made from
// and as the parent folder of saved ones. The helpers work on it through POSIX calls, so the
// results are checked by other means than the code under test.
class DockFoldersTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        char pattern[] = "/tmp/pelorix-folder-dock.XXXXXX";
        // mkdtemp writes the final name into its argument, so the pattern has to be a writable
        // array, and root_ can be copied from it only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ModelTest::TearDown();
    }
    // The name is relative to root_ and may lead through a subfolder, as in "Old/keep.txt", but
    // that subfolder has to exist already. A failed assertion here leaves the helper, not the
    // calling test.
    void Touch(const std::string& name) {
        FILE* file = fopen((root_ + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("text\n", file);
        fclose(file);
    }
    // An FSRef can be made only for an item that exists, so the tests create a file or folder
    // before they ask for its reference.
    FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }
    // The names in a folder ("." names left out).
    static std::set<std::string> Listing(const std::string& path) {
        // A set makes the comparison independent of the order in which readdir returns entries. A
        // folder that can't be opened gives the same empty set as an empty folder.
        std::set<std::string> names;
        DIR* dir = opendir(path.c_str());
        if (!dir)
            return names;
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        }
        closedir(dir);
        return names;
    }
    // The string comes with one reference for the caller, who either holds it in a CFRef or leaves
    // it with a slot's field.
    static CFStringRef Text(const char* text) {
        return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    }
    // A URL item, a text clipping and a file item (by its file URL).
    void FillItems(DockHandle dock, SInt16 layer) {
        // The items stand at row 0 column 0, row 0 column 1 and row 1 column 0, so the dock needs
        // at least two rows and two columns.
        Fill(dock, 0, 0, layer, "Site");
        SlotRecord* site = Slot(dock, 0, 0, layer);
        site->urlItem = 1;
        site->url = Text("https://example.org/");
        // The slash is there on purpose: it can't be part of a file name, so saving this item has
        // to change the name.
        Fill(dock, 0, 1, layer, "Note/Draft");
        SlotRecord* note = Slot(dock, 0, 1, layer);
        note->clippingItem = 1;
        note->clipping = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        // A clipping is a list of items, each a list of flavour dictionaries with a type and its
        // data. The containers retain what is put in them, so these CFRefs may let go at the end
        // of the function.
        CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        CFRef<CFMutableDictionaryRef> flavour(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("hello"), 5));
        CFDictionarySetValue(flavour.get(), CFSTR("Type"), CFSTR("utxt"));
        CFDictionarySetValue(flavour.get(), CFSTR("Data"), data.get());
        CFArrayAppendValue(list.get(), flavour.get());
        CFArrayAppendValue(note->clipping, list.get());
        Touch("target.txt");
        // Neither the URL flag nor the clipping flag is set on this slot; the file URL alone
        // points to the target, which was created just before.
        Fill(dock, 1, 0, layer, "Target");
        const std::string url = "file://" + root_ + "/target.txt";
        Slot(dock, 1, 0, layer)->url = Text(url.c_str());
    }
    std::string root_;
};

// The columns are the count divided by the rows that fit, rounded up; the rows are then the count
// divided by those columns, rounded up. For 25 items and 10 rows that gives 3 columns, and 25 / 3
// gives 9 rows, not a full 10 with a short last column.
TEST_F(DockFoldersTest, TheGridFitsTheRowsOfTheScreen) {
    struct Case {
        SInt16 count, rowsThatFit, columns, rows;
    } cases[] = {{25, 10, 3, 9}, {10, 10, 1, 10}, {11, 10, 2, 6}, {1, 10, 1, 1}, {7, 1, 7, 1}};
    for (const Case& c : cases) {
        SInt16 columns = 0, rows = 0;
        FolderDockGrid(c.count, c.rowsThatFit, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.count;
        EXPECT_EQ(rows, c.rows) << c.count;
    }
}

// The files are created with b before a, so the expected order can't come from the order of
// creation. The subfolder counts as one item like the files, and the hidden file is left out.
TEST_F(DockFoldersTest, VisibleItemsFillANewDockInFolderOrder) {
    Touch("b.txt");
    Touch("a.txt");
    Touch(".hidden");
    ASSERT_EQ(mkdir((root_ + "/folder").c_str(), 0700), 0);
    const FSRef folder = Ref(root_);
    DockHandle dock = nullptr;
    ASSERT_EQ(NewDockFromFolder(&dock, &folder), noErr);
    ASSERT_NE(dock, nullptr);
    // The dock did not come from the fixture's MakeDock, so the test enters it in the fixture's
    // list itself.
    loose_.push_back(dock);
    EXPECT_EQ(CountLayerItems(dock, 1), 3);
    // The shape of the grid may differ with the screen, so the test asks only that three items
    // fit.
    EXPECT_GE((*dock)->columns * (*dock)->rows, 3);
    std::string names;
    for (SInt16 index = 0; index < 3; index++) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        names += NameOf(slot) + " ";
    }
    EXPECT_EQ(names, "a.txt b.txt folder ");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(DockFoldersTest, AnAliasWhoseOriginalIsGoneIsToldAndSkipped) {
    Touch("kept.txt");
    // gone.txt was never created, so the link dangles from the start. It costs one alert, but the
    // call still succeeds and the other file gets its place.
    ASSERT_EQ(symlink((root_ + "/gone.txt").c_str(), (root_ + "/broken").c_str()), 0);
    const FSRef folder = Ref(root_);
    DockHandle dock = nullptr;
    ASSERT_EQ(NewDockFromFolder(&dock, &folder), noErr);
    ASSERT_NE(dock, nullptr);
    loose_.push_back(dock);
    EXPECT_EQ(alerts_, 1);
    EXPECT_EQ(CountLayerItems(dock, 1), 1);
}

TEST_F(DockFoldersTest, AFolderWithNothingThatCountsMakesNoDock) {
    Touch(".one");
    Touch(".two");
    const FSRef folder = Ref(root_);
    DockHandle dock = nullptr;
    // With nothing to show, the user is told once and the call ends as if cancelled, leaving the
    // caller's handle null.
    EXPECT_EQ(NewDockFromFolder(&dock, &folder), userCanceledErr);
    EXPECT_EQ(dock, nullptr);
    EXPECT_EQ(alerts_, 1);
    // A file is no folder: no dock and no error.
    Touch("file.txt");
    const FSRef file = Ref(root_ + "/file.txt");
    EXPECT_EQ(NewDockFromFolder(&dock, &file), noErr);
    EXPECT_EQ(dock, nullptr);
}

TEST_F(DockFoldersTest, AOneLayerDockIsSavedAsLocationClippingAndAliasFiles) {
    DockHandle dock = MakeDock(2, 2, 1);
    FillItems(dock, 1);
    const FSRef parent = Ref(root_);
    CFRef<CFStringRef> name(Text("Saved"));
    ASSERT_EQ(SaveDockToFolder(dock, &parent, name.get()), noErr);
    const std::string saved = root_ + "/Saved";
    // The slash in "Note/Draft" has become a hyphen, and the file item is named after its slot
    // with " link" added. With one layer the files lie directly in the saved folder, without a
    // subfolder for the layer.
    const std::set<std::string> want = {"Site.webloc", "Note-Draft.textclipping", "Target link"};
    EXPECT_EQ(Listing(saved), want);
    CFPropertyListRef list = nullptr;
    FSRef location = Ref(saved + "/Site.webloc");
    ASSERT_EQ(ReadPropertyListFile(&location, &list, kCFPropertyListImmutable), noErr);
    // The CFRef takes over the list that was read. The URL fetched from it next is borrowed and
    // stays valid only as long as this holder lives.
    CFRef<CFPropertyListRef> held(list);
    CFStringRef url = static_cast<CFStringRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("URL")));
    EXPECT_TRUE(url && CFEqual(url, Slot(dock, 0, 0, 1)->url));
    FSRef clipping = Ref(saved + "/Note-Draft.textclipping");
    CFRef<CFArrayRef> flavours(CopyFlavorListsFromClippingFile(&clipping, true));
    ASSERT_TRUE(flavours);
    EXPECT_TRUE(CFEqual(flavours.get(), Slot(dock, 0, 1, 1)->clipping));
    char target[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed buffer and the size reduced by one guarantee that
    // the text ends.
    ASSERT_GT(readlink((saved + "/Target link").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), root_ + "/target.txt");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(DockFoldersTest, NamedLayersBecomeSubfoldersAndNothingIsReplaced) {
    DockHandle dock = MakeDock(2, 2, 3);
    for (SInt16 layer = 1; layer <= 3; layer++)
        FillItems(dock, layer);
    CFRef<CFStringRef> first(Text("First")), last(Text("Last"));
    ASSERT_EQ(SetLayerName(dock, 1, first.get(), false), noErr);
    ASSERT_EQ(SetLayerName(dock, 3, last.get(), false), noErr);
    LayerRecord* unnamed = GetLayerRecord(dock, 2);
    // Layer 2 still has its three items but no name. The listing below must hold exactly First and
    // Last, so the unnamed layer's items are not written beside them either.
    CFResetField(unnamed->name);
    const FSRef parent = Ref(root_);
    CFRef<CFStringRef> name(Text("Layers"));
    ASSERT_EQ(SaveDockToFolder(dock, &parent, name.get()), noErr);
    EXPECT_EQ(Listing(root_ + "/Layers"), (std::set<std::string>{"First", "Last"}));
    EXPECT_EQ(Listing(root_ + "/Layers/Last").size(), 3u);
    // A second save under the same name leaves the first one alone.
    ASSERT_EQ(unlink((root_ + "/Layers/Last/Site.webloc").c_str()), 0);
    // One file was removed beforehand so that a rewrite would show: the folder would be back at
    // three files instead of two.
    EXPECT_EQ(SaveDockToFolder(dock, &parent, name.get()), dupFNErr);
    EXPECT_EQ(Listing(root_ + "/Layers/Last").size(), 2u);
    // An item file never replaces one of the same name.
    FSRef layerFolder = Ref(root_ + "/Layers/First"), file{};
    // Site.webloc is still in this folder from the first save, so the new file gets a number in
    // its name.
    ASSERT_EQ(SaveSlotToFolder(dock, MakeSlotPosition(0, 0), 1, &layerFolder, &file), noErr);
    EXPECT_EQ(Listing(root_ + "/Layers/First").count("Site 2.webloc"), 1u);
    // A layer saved into a folder takes a free name.
    FSRef made{};
    // The earlier First lies inside Layers, so the name is still free directly under root_ and is
    // used unchanged.
    ASSERT_EQ(SaveLayerIntoFolder(dock, 1, &parent, &made), noErr);
    EXPECT_EQ(Listing(root_).count("First"), 1u);
}

// Save as Folder: the dialog's answer decides; an existing item is replaced
// only when the user agreed to it there.
TEST_F(DockFoldersTest, SaveAsFolderWritesWhereTheUserSaysAndReplacesOnlyWhenAsked) {
    struct Answer {
        bool save;
        FSRef folder;
        const char* name;
        bool replacing;
        std::string message;
    } answer{false, Ref(root_), "Old", false, ""};
    PXSetSaveResponder(
        [](const PXSaveRequest& request, PXSaveReply* reply, void* context) {
            auto* a = static_cast<Answer*>(context);
            a->message = request.message;
            *reply = {a->folder, a->name, a->replacing};
            return a->save;
        },
        &answer);
    DockHandle dock = MakeDock(2, 2, 1);
    FillItems(dock, 1);
    ASSERT_EQ(mkdir((root_ + "/Old").c_str(), 0700), 0);
    Touch("Old/keep.txt");
    // The first answer declines, which comes back as a cancelled save; the message is recorded all
    // the same.
    EXPECT_EQ(SaveDockAsFolder(dock), userCanceledErr);
    EXPECT_NE(answer.message.find("“"), std::string::npos) << answer.message;
    answer.save = true;
    // The user picked an existing folder but did not agree to replace it, so the save is refused
    // and the folder's old file stays.
    EXPECT_EQ(SaveDockAsFolder(dock), dupFNErr);
    EXPECT_EQ(Listing(root_ + "/Old"), (std::set<std::string>{"keep.txt"}));
    answer.replacing = true;
    // Replacing is not merging: the old folder's content goes, and only the dock's three files are
    // there afterwards.
    EXPECT_EQ(SaveDockAsFolder(dock), noErr);
    EXPECT_EQ(Listing(root_ + "/Old").size(), 3u);
    EXPECT_EQ(Listing(root_ + "/Old").count("keep.txt"), 0u);
    answer.name = "Layer";
    answer.replacing = false;
    EXPECT_EQ(SaveLayerAsFolder(dock, 1), noErr);
    EXPECT_EQ(Listing(root_ + "/Layer").size(), 3u);
    // The responder holds a pointer to the local answer, so it has to be removed before that
    // variable goes out of scope.
    PXSetSaveResponder(nullptr, nullptr);
}

TEST_F(DockFoldersTest, TheWindowDockAndEmptySlotsWriteNothing) {
    DockHandle windows = MakeDock(1, 1, 1);
    (*windows)->kind = kWindowDockType;
    const FSRef parent = Ref(root_);
    CFRef<CFStringRef> name(Text("Windows"));
    // A window dock is an error for the direct call, while the command with the dialog quietly
    // does nothing. An empty slot also counts as success, which is why the listing at the end is
    // the real check.
    EXPECT_EQ(SaveDockToFolder(windows, &parent, name.get()), paramErr);
    EXPECT_EQ(SaveDockAsFolder(windows), noErr);
    FSRef file{};
    EXPECT_EQ(SaveSlotToFolder(windows, MakeSlotPosition(0, 0), 1, &parent, &file), noErr);
    EXPECT_EQ(Listing(root_).size(), 0u);
}

} // namespace
