// Resolving slots to their files in the order the preference chooses,
// finding moved items through their alias, locating missing items, and
// refreshing slots from their files.

#include "items/ItemFixture.h"

#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "platform/ui/ChooseDialog.h"
#include "settings/PXPrefs.h"

#include <cstring>

namespace {

class ResolvingTest : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        savedOrder_ = gPrefs.LocateItemsUsing;
        savedFind_ = gPrefs.FindMissingItemsAutomatically;
    }
    void TearDown() override {
        gPrefs.LocateItemsUsing = savedOrder_;
        gPrefs.FindMissingItemsAutomatically = savedFind_;
        PXSetChooseObjectResponder(nullptr, nullptr);
        ItemTest::TearDown();
    }

    // A file item whose alias names aliasPath and whose URL names urlPath
    // (no URL for an empty one).
    static void FillFileItem(DockHandle dock, SInt16 column, const std::string& aliasPath,
                             const std::string& urlPath) {
        SlotRecord* slot = Slot(dock, 0, column, 1);
        slot->creator = FourCC("ttxt");
        slot->fileType = FourCC("TEXT");
        slot->name = CFStringCreateWithCString(nullptr, "Item", kCFStringEncodingUTF8);
        FSRef target = Ref(aliasPath);
        ASSERT_EQ(FSNewAlias(nullptr, &target, &slot->alias), noErr);
        if (!urlPath.empty())
            slot->url = CFStringCreateWithCString(nullptr, ("file://" + urlPath).c_str(),
                                                  kCFStringEncodingUTF8);
    }

    OSStatus Resolve(DockHandle dock, SInt16 column, std::string* path, Boolean* changed,
                     Boolean interactive = false) {
        FSRef file{};
        OSStatus err =
            ResolveSlotToFile(dock, MakeSlotPosition(0, column), 1, &file, changed, interactive);
        *path = err == noErr ? PathOf(file) : "";
        return err;
    }

    UInt8 savedOrder_ = 0;
    Boolean savedFind_ = false;
};

// The four orders: alias then path, path then alias, alias only, path only.
TEST_F(ResolvingTest, TheOrderFollowsThePreference) {
    const std::string byAlias = MakeFile("alias.txt", "a");
    const std::string byPath = MakeFile("path.txt", "p");
    DockHandle dock = MakeDock(2, 1, 1);
    FillFileItem(dock, 0, byAlias, byPath);
    const std::string expected[] = {byAlias, byPath, byAlias, byPath};
    for (UInt8 order = 0; order < 4; order++) {
        gPrefs.LocateItemsUsing = order;
        std::string path;
        Boolean changed = false;
        EXPECT_EQ(Resolve(dock, 0, &path, &changed), noErr) << int(order);
        EXPECT_EQ(path, expected[order]) << int(order);
    }
}

TEST_F(ResolvingTest, ADeadAliasFallsBackToThePathOnlyWhenTheOrderSays) {
    const std::string gone = MakeFile("gone.txt", "g");
    const std::string byPath = MakeFile("path.txt", "p");
    DockHandle dock = MakeDock(2, 1, 1);
    FillFileItem(dock, 0, gone, byPath);
    FillFileItem(dock, 1, byPath, "");
    ASSERT_EQ(unlink(gone.c_str()), 0);
    std::string path;
    Boolean changed = false;
    gPrefs.LocateItemsUsing = 0; // alias then path: found by the path, reported as changed
    EXPECT_EQ(Resolve(dock, 0, &path, &changed), noErr);
    EXPECT_EQ(path, byPath);
    EXPECT_TRUE(changed);
    gPrefs.LocateItemsUsing = 2; // alias only: the URL is never looked at
    EXPECT_EQ(Resolve(dock, 0, &path, &changed), fnfErr);
    gPrefs.LocateItemsUsing = 3; // path only, no URL: not found, the alias not tried
    EXPECT_EQ(Resolve(dock, 1, &path, &changed), fnfErr);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->missing, 0); // nothing marked without interaction
    EXPECT_EQ(Resolve(dock, 1, &path, &changed, false), fnfErr);
    FSRef file;
    EXPECT_EQ(ResolveSlotToFile(dock, MakeSlotPosition(0, 1), 1, &file, nullptr, false), paramErr);
}

// A file moved to another folder is found through its alias; the slot then
// records the new folder and reports the change once.
TEST_F(ResolvingTest, AMovedFileIsFoundThroughTheAlias) {
    MakeFolder("old");
    MakeFolder("new");
    const std::string before = MakeFile("old/Moved.txt", "m");
    DockHandle dock = MakeDock(1, 1, 1);
    FSRef file = Ref(before);
    ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &file, false), noErr);
    const std::string after = folder_ + "/new/Moved.txt";
    ASSERT_EQ(rename(before.c_str(), after.c_str()), 0);
    gPrefs.LocateItemsUsing = 0;
    std::string path;
    Boolean changed = false;
    EXPECT_EQ(Resolve(dock, 0, &path, &changed), noErr);
    EXPECT_EQ(path, after);
    EXPECT_TRUE(changed);
    EXPECT_EQ(PXStringUTF8(Slot(dock, 0, 0, 1)->lastParentPath), folder_ + "/new");
    // The caller rebuilds the slot from the file; then nothing has drifted.
    file = Ref(after);
    ASSERT_EQ(RefreshSlotFromFile(dock, MakeSlotPosition(0, 0), 1, &file), noErr);
    EXPECT_EQ(Resolve(dock, 0, &path, &changed), noErr);
    EXPECT_EQ(path, after);
    EXPECT_FALSE(changed);
}

struct ChooseAnswer {
    FSRef file{};
    bool choose = false;
    int asked = 0;
    bool shownItem = false;
};

bool AnswerChoose(const char*, const FSRef* shown, Boolean, FSRef* chosen, void* context) {
    auto* answer = static_cast<ChooseAnswer*>(context);
    answer->asked++;
    answer->shownItem = shown != nullptr;
    if (answer->choose)
        *chosen = answer->file;
    return answer->choose;
}

// With interaction a missing item goes to the locate dialog: choosing a file
// finds it; cancelling marks the item missing.
TEST_F(ResolvingTest, AMissingItemIsLocatedOrMarkedMissing) {
    const std::string gone = MakeFile("gone.txt", "g");
    const std::string other = MakeFile("other.txt", "o");
    DockHandle dock = MakeDock(1, 1, 1);
    FillFileItem(dock, 0, gone, "");
    ASSERT_EQ(unlink(gone.c_str()), 0);
    gPrefs.LocateItemsUsing = 0;
    gPrefs.FindMissingItemsAutomatically = false;
    ChooseAnswer answer;
    answer.file = Ref(other);
    answer.choose = true;
    PXSetChooseObjectResponder(AnswerChoose, &answer);
    // The alert's other button (3) opens the choose dialog.
    PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 3; }, nullptr);
    std::string path;
    Boolean changed = false;
    EXPECT_EQ(Resolve(dock, 0, &path, &changed, true), noErr);
    EXPECT_EQ(path, other);
    EXPECT_TRUE(changed);
    EXPECT_EQ(answer.asked, 1);
    answer.choose = false;
    EXPECT_EQ(Resolve(dock, 0, &path, &changed, true), fnfErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->missing, 1);
}

// An item found by its name is only a guess: it is shown for the user to
// confirm, and not taken when the user cancels.
TEST_F(ResolvingTest, AnItemFoundByNameIsConfirmedFirst) {
    MakeFolder("a");
    MakeFolder("b");
    const std::string gone = MakeFile("a/Unusual-Name-4711.txt", "g");
    DockHandle dock = MakeDock(1, 1, 1);
    FillFileItem(dock, 0, gone, "");
    ASSERT_EQ(unlink(gone.c_str()), 0);
    const std::string lookalike = MakeFile("b/Unusual-Name-4711.txt", "other");
    FSRef lookalikeRef = Ref(lookalike);
    FSCatalogInfo info{};
    FileInfo finder{FourCC("TEXT"), FourCC("ttxt"), 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(FSSetCatalogInfo(&lookalikeRef, kFSCatInfoFinderInfo, &info), noErr);
    gPrefs.LocateItemsUsing = 0;
    gPrefs.FindMissingItemsAutomatically = true;
    ChooseAnswer answer;
    PXSetChooseObjectResponder(AnswerChoose, &answer);
    std::string path;
    Boolean changed = false;
    EXPECT_EQ(Resolve(dock, 0, &path, &changed, true), fnfErr);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_TRUE(answer.shownItem);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->missing, 1);
}

class RefreshTest : public ItemTest {};

// A refresh whose file cannot be read leaves the slot exactly as it was.
TEST_F(RefreshTest, AFailedRefreshKeepsTheSlotByteForByte) {
    const std::string path = MakeFile("Doc.txt", "d");
    DockHandle dock = MakeDock(1, 1, 1);
    FSRef file = Ref(path);
    ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &file, false), noErr);
    SlotRecord before;
    std::memcpy(static_cast<void*>(&before), Slot(dock, 0, 0, 1), sizeof before);
    ASSERT_EQ(unlink(path.c_str()), 0);
    const int alertsBefore = alerts_;
    EXPECT_EQ(RefreshSlotFromFile(dock, MakeSlotPosition(0, 0), 1, &file), fnfErr);
    EXPECT_EQ(std::memcmp(&before, Slot(dock, 0, 0, 1), sizeof before), 0);
    EXPECT_GT(alerts_, alertsBefore); // reported
    EXPECT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &file, false), fnfErr);
    EXPECT_EQ(std::memcmp(&before, Slot(dock, 0, 0, 1), sizeof before), 0);
}

// What the user set survives a rebuild from a changed file.
TEST_F(RefreshTest, ARefreshKeepsWhatTheUserSet) {
    const std::string path = MakeFile("Doc.txt", "d");
    DockHandle dock = MakeDock(1, 1, 1);
    FSRef file = Ref(path);
    const SlotPosition at = MakeSlotPosition(0, 0);
    ASSERT_EQ(ReplaceSlotWithDescription(dock, at, 1, &file, false), noErr);
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, "Mine", kCFStringEncodingUTF8));
    ASSERT_EQ(SetSlotName(dock, at, 1, name), noErr);
    CFRef<CFStringRef> note(CFStringCreateWithCString(nullptr, "a note", kCFStringEncodingUTF8));
    ASSERT_EQ(SetSlotNote(dock, at, 1, note), noErr);
    Slot(dock, 0, 0, 1)->label = 5;
    Slot(dock, 0, 0, 1)->usage = 7;
    Slot(dock, 0, 0, 1)->hotKeys[kOpenHotKey].enabled = 1;
    const UInt32 serial = Slot(dock, 0, 0, 1)->serialNumber;
    EXPECT_EQ(RefreshSlotFromFile(dock, at, 1, &file), noErr);
    const SlotRecord* slot = Slot(dock, 0, 0, 1);
    EXPECT_EQ(NameOf(slot), "Mine");
    EXPECT_EQ(slot->customName, 1);
    EXPECT_EQ(PXStringUTF8(slot->note), "a note");
    EXPECT_EQ(slot->label, 5);
    EXPECT_EQ(slot->usage, 7u);
    EXPECT_EQ(slot->hotKeys[kOpenHotKey].enabled, 1);
    EXPECT_EQ(slot->serialNumber, serial);
    EXPECT_EQ(PXStringUTF8(slot->lastParentPath), folder_);
}

} // namespace

namespace {

// A URL item keeps its icon while its URL keeps its scheme's class; a slot of
// another kind given a URL becomes a URL item.
TEST_F(RefreshTest, AURLItemsIconFollowsItsScheme) {
    DockHandle dock = MakeDock(2, 1, 1);
    const SlotPosition at = MakeSlotPosition(0, 0);
    ASSERT_EQ(SetSlotURLString(dock, at, 1, CFSTR("https://example.org"), false, false), noErr);
    const SlotRecord* slot = Slot(dock, 0, 0, 1);
    ASSERT_EQ(slot->urlItem, 1);
    // Held, so that a new icon cannot take over its address once the slot lets go.
    const IconRef web = slot->icon;
    ASSERT_EQ(AcquireIconRef(web), noErr);
    ASSERT_EQ(SetSlotURLString(dock, at, 1, CFSTR("http://example.com"), false, true), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, web);
    ASSERT_EQ(SetSlotURLString(dock, at, 1, CFSTR("mailto:a@example.org"), false, true), noErr);
    EXPECT_NE(Slot(dock, 0, 0, 1)->icon, web);
    ReleaseIconRef(web);
    EXPECT_EQ(PXStringUTF8(Slot(dock, 0, 0, 1)->url), "mailto:a@example.org");
    const std::string path = MakeFile("Doc.txt", "d");
    FSRef file = Ref(path);
    const SlotPosition second = MakeSlotPosition(0, 1);
    ASSERT_EQ(ReplaceSlotWithDescription(dock, second, 1, &file, false), noErr);
    ASSERT_EQ(SetSlotURLString(dock, second, 1, CFSTR("https://example.org"), false, false), noErr);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->urlItem, 1);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->alias, nullptr);
    ASSERT_EQ(SetSlotName(dock, second, 1, CFSTR("")), noErr);
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "Untitled Address");
    EXPECT_EQ(Slot(dock, 0, 1, 1)->customName, 1);
}

} // namespace
