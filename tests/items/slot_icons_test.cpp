// The default icon of a slot by its kind, icons from icon-family data, and a
// clipping's new contents with the name and icon that follow them.
#include "items/ItemFixture.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXTrash.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRefresh.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlots.h"
#include "platform/memory/Memory.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "support/FlavorLists.h"

#include <cstring>
#include <vector>

namespace {

// Puts a slot into a chosen state, has its icon worked out and compares the IconRef in the record
// with one fetched separately. ResetSlotIcon derives the icon from the kind of item, and for a
// file that can be found from the file itself; setting an icon family or new clipping contents
// also updates the slot's icon. Two process-wide values steer the outcome, the thumbnail
// preference and the trash state, so they are saved before a test and put back after it.
class SlotIconTest : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        // Saved here because the tests overwrite both globals, and later tests in the same process
        // would otherwise inherit the changes.
        thumbnails_ = gPrefs.CreateThumbnailsForClippings;
        trashFull_ = gTrashHasFiles;
    }
    void TearDown() override {
        gPrefs.CreateThumbnailsForClippings = thumbnails_;
        gTrashHasFiles = trashFull_;
        // Each fetched reference is released once, here and not in the tests, so the icons being
        // compared stay alive until the last check has run.
        for (IconRef icon : held_)
            ReleaseIconRef(icon);
        ItemTest::TearDown();
    }

    // The shared system icon of the codes (held until the test ends).
    IconRef SystemIcon(OSType creator, OSType type) {
        // Icon Services hands out one shared IconRef for a registered creator and type, so the
        // tests can compare references instead of pictures.
        IconRef icon = nullptr;
        EXPECT_EQ(GetIconRef(kOnSystemDisk, creator, type, &icon), noErr);
        held_.push_back(icon);
        return icon;
    }

    IconRef TrashIcon(OSType code) {
        IconRef icon = nullptr;
        AcquireTrashIcon(code, &icon);
        held_.push_back(icon);
        return icon;
    }

    Boolean thumbnails_ = false, trashFull_ = false;
    std::vector<IconRef> held_;
};

// Each kind of item gets the icon the rules give it, whatever icon it had.
TEST_F(SlotIconTest, TheDefaultIconFollowsTheKindOfItem) {
    // With thumbnails off, a clipping's icon depends on its kind of contents, which gives the
    // table a fixed pair of codes to expect.
    gPrefs.CreateThumbnailsForClippings = false;
    struct Case {
        const char* what;
        void (*make)(SlotRecord*);
        OSType creator, type; // 0 for the trash icons below
    };
    const Case cases[] = {
        {"text clipping",
         [](SlotRecord* s) {
             s->clippingItem = 1;
             // The record gets its own mutable copy; a capacity of 0 sets no limit on its size.
             s->clipping = CFArrayCreateMutableCopy(nullptr, 0, Lists({{"utxt", "hi"}}));
         },
         kSystemIconsCreator, FourCC("clpt")},
        {"clipping without flavours", [](SlotRecord* s) { s->clippingItem = 1; },
         kSystemIconsCreator, FourCC("clpu")},
        {"mail address",
         [](SlotRecord* s) {
             s->urlItem = 1;
             s->url = CFStringCreateCopy(nullptr, CFSTR("mailto:a@example.org"));
         },
         kSystemIconsCreator, FourCC("ilma")},
        {"generic script icon",
         [](SlotRecord* s) {
             s->genericIcon = 1;
             s->genericIconIndex = 5;
         },
         FourCC("ToyS"), FourCC("osas")},
        {"missing folder", [](SlotRecord* s) { s->fileType = FourCC("fold"); }, kSystemIconsCreator,
         kGenericFolderIcon},
        {"missing disk", [](SlotRecord* s) { s->fileType = FourCC("disk"); }, kSystemIconsCreator,
         FourCC("hdsk")},
        {"missing document",
         [](SlotRecord* s) {
             s->creator = FourCC("ttxt");
             s->fileType = FourCC("TEXT");
         },
         FourCC("ttxt"), FourCC("TEXT")},
    };
    for (const Case& c : cases) {
        // A new dock for each case, so flags such as clippingItem or urlItem do not reach the next
        // one.
        DockHandle dock = MakeDock(1, 1, 1);
        Fill(dock, 0, 0, 1, c.what);
        SlotRecord* slot = Slot(dock, 0, 0, 1);
        // Set before make runs, so a case can override it: the missing document ends up with ttxt
        // and is looked up by that pair, while the missing folder keeps MACS.
        slot->creator = FourCC("MACS");
        c.make(slot);
        EXPECT_EQ(ResetSlotIcon(dock, MakeSlotPosition(0, 0), 1), noErr) << c.what;
        EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, SystemIcon(c.creator, c.type)) << c.what;
    }

    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "address");
    Slot(dock, 0, 0, 1)->urlItem = 1;
    EXPECT_EQ(ResetSlotIcon(dock, MakeSlotPosition(0, 0), 1), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, nullptr) << "a URL item without its URL has no icon";

    Fill(dock, 0, 1, 1, "Trash");
    Slot(dock, 0, 1, 1)->trashItem = 1;
    for (Boolean full : {false, true}) {
        // Only the global changes between the two rounds, so the trash icon is chosen from it at
        // the time of the reset.
        gTrashHasFiles = full;
        EXPECT_EQ(ResetSlotIcon(dock, MakeSlotPosition(0, 1), 1), noErr);
        EXPECT_EQ(Slot(dock, 0, 1, 1)->icon, TrashIcon(full ? FourCC("pFTI") : FourCC("pETI")));
    }

    EXPECT_EQ(ResetSlotIcon(nullptr, MakeSlotPosition(0, 0), 1), paramErr);
    // Column 2 is outside this two-column dock. Resetting an icon there is passed over with noErr,
    // whereas setting an icon family at a bad position returns paramErr.
    EXPECT_EQ(ResetSlotIcon(dock, MakeSlotPosition(0, 2), 1), noErr);
}

// A file item that can be found shows its file's icon, not the icon of its
// recorded codes.
TEST_F(SlotIconTest, AFileItemShowsItsFilesIcon) {
    const std::string path = MakeFile("Notes.txt", "text");
    DockHandle dock = MakeDock(1, 1, 1);
    FSRef file = Ref(path);
    const SlotPosition at = MakeSlotPosition(0, 0);
    ASSERT_EQ(ReplaceSlotWithDescription(dock, at, 1, &file, false), noErr);
    // The recorded type is made to disagree with the file. If the reset went by the record, the
    // icon would be the one for zzzz, which the last check rules out.
    Slot(dock, 0, 0, 1)->fileType = FourCC("zzzz");
    ASSERT_EQ(ResetSlotIcon(dock, at, 1), noErr);
    IconRef own = nullptr;
    ASSERT_EQ(GetIconRefFromFSRef(&file, &own, nullptr), noErr);
    held_.push_back(own);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, own);
    EXPECT_NE(Slot(dock, 0, 0, 1)->icon, SystemIcon(Slot(dock, 0, 0, 1)->creator, FourCC("zzzz")));
}

TEST_F(SlotIconTest, AnIconFamilyIsCustomUntilItIsTakenAway) {
    DockHandle dock = MakeDock(1, 1, 1);
    Fill(dock, 0, 0, 1, "letters");
    Slot(dock, 0, 0, 1)->creator = FourCC("ttxt");
    Slot(dock, 0, 0, 1)->fileType = FourCC("TEXT");
    const SlotPosition at = MakeSlotPosition(0, 0);
    const UInt8 bytes[16] = {'i', 'c', 'n', 's', 0, 0, 0, 16, 9, 8, 7, 6, 5, 4, 3, 2};
    Handle family = NewHandle(sizeof bytes);
    std::memcpy(*family, bytes, sizeof bytes);

    ASSERT_EQ(SetSlotIconFromFamily(dock, at, 1, true, family), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->customIcon, 1);
    Handle back = nullptr;
    // The family comes back in a handle of its own with the same 16 bytes, and the caller must
    // dispose of it.
    ASSERT_EQ(CopySlotIconFamily(dock, at, 1, &back), noErr);
    ASSERT_EQ(GetHandleSize(back), Size(sizeof bytes));
    EXPECT_EQ(std::memcmp(*back, bytes, sizeof bytes), 0);
    DisposeHandle(back);

    // A null family is a request, not an error: together with the custom flag it clears
    // customIcon, and the icon falls back to the one for the slot's creator and type.
    ASSERT_EQ(SetSlotIconFromFamily(dock, at, 1, true, nullptr), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->customIcon, 0);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->icon, SystemIcon(FourCC("ttxt"), FourCC("TEXT")));

    // Without the custom flag the mark stays as it was.
    Slot(dock, 0, 0, 1)->customIcon = 1;
    // The mark was set by hand just before, since the previous step had cleared it. Passing false
    // must leave it at 1 even though a family is supplied.
    ASSERT_EQ(SetSlotIconFromFamily(dock, at, 1, false, family), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->customIcon, 1);

    EXPECT_EQ(SetSlotIconFromFamily(nullptr, at, 1, true, family), paramErr);
    EXPECT_EQ(SetSlotIconFromFamily(dock, MakeSlotPosition(0, 1), 1, true, family), paramErr);
    // The caller keeps the family it passes in, which is why one handle could serve several calls
    // and is disposed of here.
    DisposeHandle(family);
}

// A clipping named after its contents takes the name of new contents; one
// the user named keeps its name. The icon follows the new kind either way.
TEST_F(SlotIconTest, NewClippingContentsBringTheirNameAndIcon) {
    gPrefs.CreateThumbnailsForClippings = false;
    DockHandle dock = MakeDock(2, 1, 1);
    for (SInt16 column : {0, 1}) {
        CFRef<CFMutableDictionaryRef> d(CopyEmptyClippingDescription());
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, column), 1, d, false, false,
                                        kCurrentSlotDataVersion),
                  noErr);
        // Both slots get first contents before one is renamed, so the second round replaces
        // existing contents in each and the slots differ only in who named them.
        ASSERT_EQ(SetSlotClipping(dock, MakeSlotPosition(0, column), 1, Lists({{"TEXT", "first"}})),
                  noErr);
    }
    ASSERT_EQ(SetSlotName(dock, MakeSlotPosition(0, 1), 1, CFSTR("Mine")), noErr);
    for (SInt16 column : {0, 1}) {
        ASSERT_EQ(SetSlotClipping(dock, MakeSlotPosition(0, column), 1,
                                  Lists({{"TEXT", "second"}, {"PNGf", "png"}})),
                  noErr);
        // The picture flavour decides the icon even though text is listed first, while the name
        // checked below is still taken from the text.
        EXPECT_EQ(Slot(dock, 0, column, 1)->icon, SystemIcon(kSystemIconsCreator, FourCC("clpp")));
        EXPECT_EQ(Slot(dock, 0, column, 1)->clippingEndianness, 1);
    }
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "second");
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "Mine");
    // Null contents are refused and do not serve to empty the clipping.
    EXPECT_EQ(SetSlotClipping(dock, MakeSlotPosition(0, 0), 1, nullptr), paramErr);
    EXPECT_EQ(SetSlotClipping(dock, MakeSlotPosition(0, 2), 1, Lists({{"TEXT", "x"}})), paramErr);
}

} // namespace
