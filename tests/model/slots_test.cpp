/*
 * Exercises the slots of a dock through its public calls: addressing, clearing and removing,
 * moving and swapping, appearance, per-kind accessors, recent items and grid resizing. Each test
 * builds small docks, fills slots with named items, calls the model and then reads the raw slot
 * record to see what really changed. Two ideas run through the tests. A slot is addressed by row,
 * column and a layer that counts from 1, and a slot owns the references in its record, so it
 * matters whether a call releases them, copies them or just overwrites them. Some tests also set
 * process-wide state such as the preferences or the process dock, and put it back before they end.
 */
#include "ModelFixture.h"

#include "foundation/PXGlobals.h"
#include "model/PXApplicationLists.h"
#include "model/PXLayers.h"
#include "model/PXSlotRecentItems.h"
#include "settings/PXPrefs.h"

#include "foundation/PXFileRefs.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own. GoogleTest
// constructs a new fixture object for each test, so members do not carry over, but globals do.
class SlotsTest : public ModelTest {};

TEST_F(SlotsTest, SlotIndexRule) {
    // The arguments are columns, rows and layers, in that order: 4 * 3 * 2 = 24.
    DockHandle dock = MakeDock(4, 3, 2); // 24 slots
    SInt16 index = -1;
    ASSERT_TRUE(GetSlotIndex(dock, MakeSlotPosition(2, 1), 2, &index));
    // The index is column + row * columns + (layer - 1) * columns * rows. Row 2, column 1, layer 2
    // gives 1 + 8 + 12 = 21.
    EXPECT_EQ(index, 1 + 2 * 4 + 12);
    // Each axis must be checked by itself, because a bad coordinate can still yield an index
    // inside the dock. Row 0, column 4, layer 1 would compute to 4, which is really row 1, column
    // 0; row 3, column 0, layer 1 would compute to 12, the first slot of layer 2.
    struct Bad {
        SInt16 row, column, layer;
    } bad[] = {{0, 0, 0}, {0, 0, 3}, {-1, 0, 1}, {0, -1, 1}, {0, 4, 1}, {3, 0, 1}, {0, 4, 2}};
    for (const Bad& b : bad) {
        const SlotPosition p = MakeSlotPosition(b.row, b.column);
        EXPECT_FALSE(GetSlotIndex(dock, p, b.layer, &index)) << b.row << "," << b.column;
        EXPECT_EQ(ClearSlotAtPosition(dock, p, b.layer, true), paramErr);
        EXPECT_EQ(RemoveSlot(dock, p, b.layer, true, true), paramErr);
        // A position outside the dock is not reported as empty, so a false result does not prove
        // that an item is there.
        EXPECT_FALSE(IsSlotEmpty(dock, p, b.layer));
        EXPECT_EQ(SetSlotLabel(dock, p, b.layer, 1, 0), paramErr);
        // The move and swap calls take column before row, the reverse of MakeSlotPosition and of
        // the Slot helper. Mixing them up goes unnoticed at positions such as 0, 0.
        EXPECT_EQ(MoveSlotRecord(dock, b.column, b.row, b.layer, dock, 0, 0, 1, true), paramErr);
        EXPECT_EQ(SwapSlots(dock, b.column, b.row, b.layer, dock, 0, 0, 1, true, true), paramErr);
    }
    EXPECT_FALSE(GetSlotIndex(nullptr, 0, 1, &index));
    EXPECT_FALSE(GetSlotIndex(dock, 0, 1, nullptr));

    SlotPosition position = 0;
    SInt16 layer = 0;
    // The inverse of the index rule: 23 - 12 leaves 11 within layer 2, and 11 is row 2 (11 / 4),
    // column 3 (11 % 4).
    ASSERT_TRUE(GetSlotPosition(dock, 23, &position, &layer));
    EXPECT_EQ(SlotPositionRow(position), 2);
    EXPECT_EQ(SlotPositionColumn(position), 3);
    EXPECT_EQ(layer, 2);
    EXPECT_FALSE(GetSlotPosition(dock, 24, &position, &layer));
    EXPECT_FALSE(GetSlotPosition(dock, -1, &position, &layer));
    // The round trip over all 24 indexes shows that the two conversions are exact inverses, so no
    // two slots share an index.
    for (SInt16 i = 0; i < 24; i++) {
        ASSERT_TRUE(GetSlotPosition(dock, i, &position, &layer));
        ASSERT_TRUE(GetSlotIndex(dock, position, layer, &index));
        EXPECT_EQ(index, i);
    }
}

TEST_F(SlotsTest, ClearSlotWritesTheClearedValues) {
    DockHandle dock = MakeDock(2, 1, 1);
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    // The pattern makes untouched bytes recognisable afterwards. It also fills the reference
    // fields with invalid pointers, so ClearSlot must overwrite them without releasing them;
    // releasing is the job of RemoveSlot.
    std::memset(static_cast<void*>(slot), 0x5A, sizeof(SlotRecord));
    ASSERT_EQ(ClearSlot(dock, 0, false), noErr);
    // The record is looked up again after each call that may change the dock, instead of trusting
    // the earlier pointer.
    slot = Slot(dock, 0, 0, 1);
    EXPECT_EQ(slot->creator, kEmptySlotCode);
    EXPECT_EQ(slot->fileType, kEmptySlotCode);
    EXPECT_EQ(slot->openMode, FourCC("DEFB"));
    EXPECT_EQ(slot->folderMenuSorting, FourCC("SNam"));
    EXPECT_EQ(slot->clippingReadOnly, 1);
    EXPECT_EQ(slot->pane, 1);
    EXPECT_EQ(slot->name, nullptr);
    EXPECT_EQ(slot->icon, nullptr);
    EXPECT_EQ(slot->usage, 0u);
    EXPECT_EQ(slot->lastOpenDate, 0.0);
    for (const ItemHotKey& key : slot->hotKeys) {
        EXPECT_EQ(key.enabled, 0);
        EXPECT_EQ(key.key[0] | key.key[1] | key.key[2] | key.key[3] | key.key[4], 0);
        EXPECT_EQ(key.key[kHotKeyNoneByte], 1);
        EXPECT_EQ(key.key[6], 0x5A); // the spare bytes are left alone
    }
    EXPECT_EQ(slot->reserved1[0], 0x5A);
    // Without a new serial number the serial and the appearance stay.
    EXPECT_EQ(slot->serialNumber, 0x5A5A5A5Au);
    // The flag and the value byte are both kept, so clearing with false leaves the look of the
    // position as it was.
    EXPECT_EQ(slot->ownColour, 0x5A);
    EXPECT_EQ(slot->texture, 0x5A);
    const UInt32 counter = gSlotSerialCounter;
    ASSERT_EQ(ClearSlot(dock, 0, true), noErr);
    slot = Slot(dock, 0, 0, 1);
    // The counter is advanced first and then stored, so the new serial is the old counter plus one
    // and equals the counter after the call.
    EXPECT_EQ(slot->serialNumber, counter + 1);
    EXPECT_EQ(slot->ownColour | slot->ownStyle | slot->ownTexture | slot->ownTextureMode, 0);
    EXPECT_EQ(slot->colour | slot->style | slot->texture | slot->textureMode, 0);
    // The dock has two slots, indexes 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(ClearSlot(dock, 2, true), paramErr);
    EXPECT_EQ(ClearSlot(nullptr, 0, true), paramErr);
}

// Removing releases every reference the slot owns and keeps the serial
// number unless a new one is asked for.
TEST_F(SlotsTest, RemoveReleasesEverythingTheSlotOwns) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "full");
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    // The Create calls return references owned by the caller. Storing them in the record hands
    // that ownership to the slot, which is why the test never releases them itself.
    slot->note = CFStringCreateWithCString(nullptr, "n", kCFStringEncodingUTF8);
    slot->url = CFStringCreateWithCString(nullptr, "file:///x", kCFStringEncodingUTF8);
    slot->version = CFStringCreateWithCString(nullptr, "1.0", kCFStringEncodingUTF8);
    slot->identifier = CFStringCreateWithCString(nullptr, "id", kCFStringEncodingUTF8);
    slot->lastParentPath = CFStringCreateWithCString(nullptr, "/", kCFStringEncodingUTF8);
    slot->openWith = CFStringCreateWithCString(nullptr, "app", kCFStringEncodingUTF8);
    slot->recentItems = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    slot->clipping = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    slot->unknownKeys = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    const UInt8 bytes[4] = {1, 2, 3, 4};
    slot->previewData = CFDataCreate(nullptr, bytes, 4);
    slot->alias = reinterpret_cast<AliasHandle>(NewHandle(16));
    const UInt32 serial = slot->serialNumber;
    // The last argument asks for a new serial number. It is false here, so the serial saved above
    // must survive.
    ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 0), 1, true, false), noErr);
    slot = Slot(dock, 0, 0, 1);
    EXPECT_EQ(slot->creator, kEmptySlotCode);
    EXPECT_EQ(slot->serialNumber, serial);
    EXPECT_EQ(slot->name, nullptr);
    EXPECT_EQ(slot->alias, nullptr);
    EXPECT_TRUE(IsSlotEmpty(dock, MakeSlotPosition(0, 0), 1));
    // This slot was never filled. Removing an empty slot still succeeds, and with the last
    // argument true it still takes a new serial number.
    ASSERT_EQ(RemoveSlot(dock, MakeSlotPosition(0, 1), 1, true, true), noErr);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->serialNumber, gSlotSerialCounter);
}

TEST_F(SlotsTest, MoveCopiesTheRawRecordAndOwnershipWithIt) {
    DockHandle source = MakeDock(2, 1, 1), target = MakeDock(2, 2, 2);
    Fill(source, 0, 0, 1, "moved");
    Slot(source, 0, 0, 1)->ownColour = 1;
    Slot(source, 0, 0, 1)->colour = 9;
    Slot(target, 1, 1, 2)->ownStyle = 1;
    Slot(target, 1, 1, 2)->style = 3;
    // The last argument decides whether the appearance travels. With false the target keeps its
    // own flags and values, here ownStyle 1 and style 3, and the source's colour 9 is not taken
    // over.
    ASSERT_EQ(MoveSlotRecord(source, 0, 0, 1, target, 1, 1, 2, false), noErr);
    SlotRecord* moved = Slot(target, 1, 1, 2);
    EXPECT_EQ(NameOf(moved), "moved");
    // The position keeps its own appearance; the source is untouched.
    EXPECT_EQ(moved->ownColour, 0);
    EXPECT_EQ(moved->ownStyle, 1);
    EXPECT_EQ(moved->style, 3);
    // Both records now hold the same pointer, without an extra retain. The source must therefore
    // be cleared, not removed: RemoveSlot would release references that the target now owns.
    EXPECT_EQ(Slot(source, 0, 0, 1)->name, moved->name);
    // Exactly one slot may own the references: the source is cleared.
    ASSERT_EQ(ClearSlot(source, 0, false), noErr);
    EXPECT_EQ(Slot(source, 0, 0, 1)->name, nullptr);

    // With the last argument true the appearance goes along, so the style flag set at row 1,
    // column 1 of layer 2 shows up at row 0, column 0 of layer 1.
    ASSERT_EQ(MoveSlotRecord(target, 1, 1, 2, target, 0, 0, 1, true), noErr);
    EXPECT_EQ(Slot(target, 0, 0, 1)->ownStyle, 1);
    // The second move also left two records sharing one set of references, so its source is
    // cleared without a release as well.
    ASSERT_EQ(ClearSlotAtPosition(target, MakeSlotPosition(1, 1), 2, false), noErr);
}

TEST_F(SlotsTest, SwapExchangesRecordsAndOptionallyAppearance) {
    // The shapes differ on purpose: a has two columns and one row, b has one column and two rows.
    // A swap that mixed up row and column would miss the item at row 1, column 0 of b.
    DockHandle a = MakeDock(2, 1, 1), b = MakeDock(1, 2, 1);
    Fill(a, 0, 0, 1, "first");
    Fill(b, 1, 0, 1, "second");
    Slot(a, 0, 0, 1)->ownColour = 1;
    Slot(a, 0, 0, 1)->colour = 7;
    ASSERT_EQ(SwapSlots(a, 0, 0, 1, b, 0, 1, 1, true, false), noErr);
    EXPECT_EQ(NameOf(Slot(a, 0, 0, 1)), "second");
    EXPECT_EQ(NameOf(Slot(b, 1, 0, 1)), "first");
    EXPECT_EQ(Slot(a, 0, 0, 1)->ownColour, 1); // stayed with the position
    EXPECT_EQ(Slot(a, 0, 0, 1)->colour, 7);
    // The same pair is swapped back, this time with the appearance. The own colour sits at a's
    // position beside "second", so it leaves with that item and ends up in b.
    ASSERT_EQ(SwapSlots(a, 0, 0, 1, b, 0, 1, 1, true, true), noErr);
    EXPECT_EQ(NameOf(Slot(a, 0, 0, 1)), "first");
    EXPECT_EQ(Slot(b, 1, 0, 1)->ownColour, 1); // travelled with the item
    // Swapping a slot with itself is accepted and reports success.
    EXPECT_EQ(SwapSlots(a, 0, 0, 1, a, 0, 0, 1, true, true), noErr);

    // A swap that involves the process dock is refused and both slots keep their items. The global
    // outlives this test, so it is set back to null at the end; the EXPECT checks between do not
    // return early on failure.
    gProcessDock = b;
    EXPECT_EQ(SwapSlots(a, 0, 0, 1, b, 0, 1, 1, true, true), paramErr);
    EXPECT_EQ(NameOf(Slot(a, 0, 0, 1)), "first");
    gProcessDock = nullptr;
}

TEST_F(SlotsTest, AppearanceFollowsTheLayerUnlessOwn) {
    DockHandle dock = MakeDock(1, 1, 1);
    const SlotPosition p = MakeSlotPosition(0, 0);
    UInt8 value = 0;
    ASSERT_EQ(GetSlotColour(dock, p, 1, &value), noErr);
    EXPECT_EQ(value, kDefaultLayerColour);
    ASSERT_EQ(SetSlotColour(dock, p, 1, 9), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->ownColour, 1);
    ASSERT_EQ(GetSlotColour(dock, p, 1, &value), noErr);
    EXPECT_EQ(value, 9);
    // Setting the layer's value clears the flag and leaves the byte.
    ASSERT_EQ(SetSlotColour(dock, p, 1, kDefaultLayerColour), noErr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->ownColour, 0);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->colour, 9);
    ASSERT_EQ(SetSlotStyle(dock, p, 1, 29), noErr);
    // The texture starts at 1, so reading 0 afterwards shows that the call wrote it.
    UInt8 colour = 0, style = 0, texture = 1, mode = 1;
    ASSERT_EQ(GetSlotAppearance(dock, p, 1, &colour, &style, &texture, &mode), noErr);
    EXPECT_EQ(colour, kDefaultLayerColour);
    EXPECT_EQ(style, 29);
    EXPECT_EQ(texture, 0);
    // A bad position: the style getter fails, the others give 0 and nothing.
    value = 77;
    EXPECT_EQ(GetSlotStyle(dock, MakeSlotPosition(0, 1), 1, &value), paramErr);
    EXPECT_EQ(GetSlotColour(dock, MakeSlotPosition(0, 1), 1, &value), noErr);
    // The getter returned noErr without writing, so callers must initialise the output themselves;
    // the result code does not reveal a bad position.
    EXPECT_EQ(value, 77);
    EXPECT_EQ(SetSlotColour(dock, MakeSlotPosition(0, 0), 2, 1), paramErr); // no layer 2
}

TEST_F(SlotsTest, AccessorsAnswerByKind) {
    DockHandle dock = MakeDock(1, 1, 1);
    Fill(dock, 0, 0, 1, "proc");
    const SlotPosition p = MakeSlotPosition(0, 0);
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    UInt32 high = 0, low = 0, ticks = 0;
    EXPECT_EQ(GetSlotProcessSerialNumber(dock, p, 1, &high, &low), paramErr);
    // For an item that is not a process the call succeeds and writes 0xFFFFFFFF, so callers have
    // to test for that value as well as for the error.
    EXPECT_EQ(GetSlotLaunchDate(dock, p, 1, &ticks), noErr);
    EXPECT_EQ(ticks, 0xFFFFFFFFu);
    slot->processItem = 1;
    slot->processSerialNumber[0] = 0;
    slot->processSerialNumber[1] = 42;
    slot->launchDate = 1234;
    ASSERT_EQ(GetSlotProcessSerialNumber(dock, p, 1, &high, &low), noErr);
    EXPECT_EQ(low, 42u);
    ASSERT_EQ(GetSlotLaunchDate(dock, p, 1, &ticks), noErr);
    EXPECT_EQ(ticks, 1234u);
    // The trash flag wins over the process flag when the serial number is asked for, although
    // IsProcessSlot still answers true. The two flags are not exclusive in the record.
    slot->trashItem = 1;
    EXPECT_EQ(GetSlotProcessSerialNumber(dock, p, 1, &high, &low), paramErr);
    EXPECT_TRUE(IsProcessSlot(dock, p, 1));
    EXPECT_TRUE(IsTrashSlot(dock, p, 1));
    EXPECT_FALSE(SlotRefersToFile(dock, p, 1, true));
    slot->trashItem = 0;
    EXPECT_TRUE(SlotRefersToFile(dock, p, 1, false));

    SInt16 volume = 0;
    EXPECT_EQ(GetSlotVolumeRefNum(dock, p, 1, &volume), paramErr);
    CFStringRef note = nullptr;
    // A missing note is an error, not a null result, and null is refused as a new note further
    // down.
    EXPECT_EQ(GetSlotNote(dock, p, 1, &note), paramErr);
    ASSERT_EQ(SetSlotNote(dock, p, 1, CFSTR("a note")), noErr);
    ASSERT_EQ(GetSlotNote(dock, p, 1, &note), noErr);
    EXPECT_TRUE(CFEqual(note, CFSTR("a note")));
    EXPECT_EQ(SetSlotNote(dock, p, 1, nullptr), paramErr);
    CFStringRef url = nullptr;
    EXPECT_EQ(CopySlotURLString(dock, p, 1, &url), paramErr);
    // A missing URL fails, but a missing open-with value comes back as an empty string. The result
    // follows the Copy rule, so CFRef takes ownership and releases it.
    const CFRef<CFStringRef> openWith(CopySlotOpenWithURLString(dock, p, 1));
    ASSERT_NE(openWith, nullptr);
    EXPECT_EQ(CFStringGetLength(openWith), 0);

    OSType mode = 0;
    // The dock has a single slot, so row 3, column 3 does not exist. This setter still reports
    // noErr, and the real slot keeps its mode.
    EXPECT_EQ(SetSlotOpenMode(dock, MakeSlotPosition(3, 3), 1, FourCC("PERA")), noErr);
    ASSERT_EQ(GetSlotOpenMode(dock, p, 1, &mode), noErr);
    EXPECT_EQ(mode, FourCC("DEFB"));
}

TEST_F(SlotsTest, UsageStopsAtItsLimit) {
    DockHandle dock = MakeDock(1, 1, 1);
    Fill(dock, 0, 0, 1, "app");
    const SlotPosition p = MakeSlotPosition(0, 0);
    // One below the limit: the first call reaches 2147483647, the largest signed 32-bit value, and
    // the other two leave it there.
    Slot(dock, 0, 0, 1)->usage = 2147483646u;
    UInt32 usage = 0;
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(NoteSlotOpened(dock, p, 1), noErr);
    ASSERT_EQ(GetSlotUsage(dock, p, 1, &usage), noErr);
    EXPECT_EQ(usage, 2147483647u);
    EXPECT_GT(Slot(dock, 0, 0, 1)->lastOpenDate, 0.0);
    EXPECT_EQ(NoteSlotOpened(dock, MakeSlotPosition(1, 0), 1), paramErr);

    // Arranging by most frequent use marks the layer for arranging.
    gLayerArrangePending = false;
    // The pending flag was reset just before, so finding it true afterwards must come from
    // NoteSlotOpened.
    GetLayerRecord(dock, 1)->arrangeAutomatically = 1;
    GetLayerRecord(dock, 1)->arrangeKind = kArrangeByMostFrequentUse;
    ASSERT_EQ(NoteSlotOpened(dock, p, 1), noErr);
    EXPECT_TRUE(GetLayerRecord(dock, 1)->needsArranging);
    EXPECT_TRUE(gLayerArrangePending);
}

TEST_F(SlotsTest, ApplicationListEntries) {
    CFRef<CFMutableArrayRef> list;
    CFMutableArrayRef* grown = list.adopt(); // made by the first addition, grown by the others
    AddToApplicationList(grown, FourCC("APPL"), FourCC("????"), nullptr, CFSTR("Tool"));
    AddToApplicationList(grown, FourCC("APPL"), FourCC("????"), CFSTR("org.tool"), CFSTR("Tool"));
    AddToApplicationList(grown, FourCC("APPL"), FourCC("ttxt"), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(CFArrayGetCount(list), 3);
    CFArrayRef named = CFArrayRef(CFArrayGetValueAtIndex(list, 0));
    ASSERT_EQ(CFArrayGetCount(named), 1);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(named, 0), CFSTR("Tool")));
    CFArrayRef withId = CFArrayRef(CFArrayGetValueAtIndex(list, 1));
    ASSERT_EQ(CFArrayGetCount(withId), 3);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(withId, 1), CFSTR("????")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(withId, 2), CFSTR("org.tool")));
    EXPECT_EQ(CFArrayGetCount(CFArrayRef(CFArrayGetValueAtIndex(list, 2))), 2);

    EXPECT_TRUE(MustOpenThroughFinder(FourCC("APPL"), FourCC("MFPd")));
    EXPECT_FALSE(MustOpenThroughFinder(FourCC("TEXT"), FourCC("MFPd")));
    // The system styles run from 23 to 30 inclusive; the next line checks the neighbours on both
    // sides.
    EXPECT_TRUE(IsSystemSlotStyle(23) && IsSystemSlotStyle(30));
    EXPECT_FALSE(IsSystemSlotStyle(22) || IsSystemSlotStyle(31));
}

TEST_F(SlotsTest, DragListNamesDockLayerAndPositions) {
    DockHandle dock = MakeDock(3, 1, 2);
    // Room for the header and two 4-byte packed positions, which follow it directly.
    Handle list = NewHandle(sizeof(DraggedSlotsHeader) + 8);
    DraggedSlotsHeader header{dock, 2, 0};
    std::memcpy(*list, &header, sizeof header);
    const UInt32 positions[2] = {MakeSlotPosition(0, 1), MakeSlotPosition(0, 2)};
    std::memcpy(*list + sizeof header, positions, sizeof positions);
    EXPECT_TRUE(IsSlotInDragList(dock, MakeSlotPosition(0, 2), 2, list));
    EXPECT_FALSE(IsSlotInDragList(dock, MakeSlotPosition(0, 0), 2, list));
    // The position is in the list, but the header names layer 2. Dock, layer and position must all
    // match.
    EXPECT_FALSE(IsSlotInDragList(dock, MakeSlotPosition(0, 1), 1, list));
    // With 4 bytes left the header itself is incomplete, so the size has to be checked before any
    // field is read.
    SetHandleSize(list, 4); // shorter than its header
    EXPECT_FALSE(IsSlotInDragList(dock, MakeSlotPosition(0, 1), 2, list));
    DisposeHandle(list);
}

TEST_F(SlotsTest, RecentItemsNeedAFilledSlotAndALimit) {
    DockHandle dock = MakeDock(2, 1, 1);
    FSRef file;
    std::memset(&file, 0, sizeof file);
    const SlotPosition p = MakeSlotPosition(0, 0);
    EXPECT_EQ(AddSlotRecentItem(dock, p, 1, &file), paramErr); // empty slot
    Fill(dock, 0, 0, 1, "app");
    const UInt8 saved = gPrefs.NumberOfRecentItems;
    gPrefs.NumberOfRecentItems = 0;
    // A limit of 0 turns recording off without being an error: the call succeeds and the slot
    // still has no list.
    EXPECT_EQ(AddSlotRecentItem(dock, p, 1, &file), noErr);
    CFArrayRef items = nullptr;
    ASSERT_EQ(GetSlotRecentItems(dock, p, 1, &items), noErr);
    EXPECT_EQ(items, nullptr);
    gPrefs.NumberOfRecentItems = saved;
    EXPECT_EQ(AddSlotRecentItem(dock, p, 1, nullptr), paramErr);
    EXPECT_EQ(ClearSlotRecentItems(dock, MakeSlotPosition(0, 1), 1), paramErr);
}

// Three real files: re-adding a listed file moves it to the newest end
// without shortening the list; at the limit the oldest entry goes.
TEST_F(SlotsTest, RecentItemsKeepTheNewestWithinTheLimit) {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/pxrecentXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FSRef files[3];
    for (int i = 0; i < 3; i++) {
        const std::string path = std::string(folder) + "/f" + std::to_string(i);
        // The files have to exist, because FSPathMakeRef fails for a path that names nothing.
        std::fclose(std::fopen(path.c_str(), "w"));
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &files[i], nullptr),
                  noErr);
    }
    DockHandle dock = MakeDock(1, 1, 1);
    Fill(dock, 0, 0, 1, "editor");
    const SlotPosition p = MakeSlotPosition(0, 0);
    const UInt8 saved = gPrefs.NumberOfRecentItems;
    gPrefs.NumberOfRecentItems = 2;
    // Turns entry i of the slot's list into the number of the test file it refers to. The result
    // is -1 when there is no such entry, when it does not resolve, or when it is none of the three
    // files.
    auto listed = [&](CFIndex i) {
        CFArrayRef items = nullptr;
        FSRef ref;
        GetSlotRecentItems(dock, p, 1, &items);
        if (!items || i >= CFArrayGetCount(items) ||
            !ResolveFileReference(CFArrayGetValueAtIndex(items, i), &ref))
            return -1;
        for (int f = 0; f < 3; f++)
            if (FSCompareFSRefs(&ref, &files[f]) == noErr)
                return f;
        return -1;
    };
    auto count = [&] {
        CFArrayRef items = nullptr;
        GetSlotRecentItems(dock, p, 1, &items);
        return items ? CFArrayGetCount(items) : CFIndex(0);
    };
    // The newest entry is last. Adding 0, 1 and then 0 again gives [0], [0, 1] and [1, 0]. The
    // repeated file must be taken out before the limit of 2 is applied, otherwise file 1 would be
    // dropped for nothing.
    ASSERT_EQ(AddSlotRecentItem(dock, p, 1, &files[0]), noErr);
    ASSERT_EQ(AddSlotRecentItem(dock, p, 1, &files[1]), noErr);
    ASSERT_EQ(AddSlotRecentItem(dock, p, 1, &files[0]), noErr);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(listed(0), 1);
    EXPECT_EQ(listed(1), 0);
    // The list is full at [1, 0], so adding file 2 drops file 1 from the front and leaves [0, 2].
    ASSERT_EQ(AddSlotRecentItem(dock, p, 1, &files[2]), noErr);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(listed(0), 0);
    EXPECT_EQ(listed(1), 2);
    gPrefs.NumberOfRecentItems = 1;
    // Nothing is added after the limit was lowered, so it is this call that shortens the stored
    // list, dropping file 0 and keeping file 2.
    ASSERT_EQ(TrimRecentItemsInAllDocks(), noErr);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(listed(0), 2);
    ASSERT_EQ(ClearSlotRecentItems(dock, p, 1), noErr);
    EXPECT_EQ(count(), 0);
    gPrefs.NumberOfRecentItems = saved;
    // rmdir removes only an empty directory, so the files go first.
    for (int i = 0; i < 3; i++)
        std::remove((std::string(folder) + "/f" + std::to_string(i)).c_str());
    rmdir(folder);
}

// A replacement releases the old item and fills the slot from the file's
// description; bad arguments change nothing.
TEST_F(SlotsTest, ReplacementFillsTheSlotFromTheFile) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "old");
    FSRef file;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/tmp"), &file, nullptr), noErr);
    const UInt32 serial = Slot(dock, 0, 0, 1)->serialNumber;
    EXPECT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &file, true), noErr);
    ASSERT_FALSE(IsSlotEmpty(dock, MakeSlotPosition(0, 0), 1));
    // The position keeps its serial number although its item was replaced.
    EXPECT_EQ(Slot(dock, 0, 0, 1)->serialNumber, serial);
    EXPECT_TRUE((*dock)->dirty);
    EXPECT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, nullptr, true), paramErr);
    // Column 2 lies outside a dock of two columns.
    EXPECT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 2), 1, &file, true), paramErr);

    // Copying the slot over another item replaces that item with the same file.
    Fill(dock, 0, 1, 1, "target");
    EXPECT_EQ(CopySlotIntoDock(dock, MakeSlotPosition(0, 0), 1, dock, MakeSlotPosition(0, 1), 1),
              noErr);
    EXPECT_FALSE(IsSlotEmpty(dock, MakeSlotPosition(0, 1), 1));
}

// Growing and shrinking the grid keeps the items that stay in place and
// releases the ones whose slots go away.
TEST_F(SlotsTest, GridResizeKeepsAndReleasesItems) {
    DockHandle dock = MakeDock(3, 2, 1);
    Fill(dock, 0, 0, 1, "a");
    Fill(dock, 1, 2, 1, "gone");
    // Both grids have six slots. "gone" sits at index 2 + 1 * 3 = 5, which in two columns is row 2
    // (5 / 2), column 1 (5 % 2).
    ASSERT_EQ(SetDockGridSize(dock, 2, 3, 1, false, false, true, true, false), noErr);
    EXPECT_TRUE(CheckDockHandle(dock));
    // Same slot count: the items keep their indexes and flow in reading order.
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "a");
    EXPECT_EQ(NameOf(Slot(dock, 2, 1, 1)), "gone");
    ASSERT_EQ(SetDockGridSize(dock, 3, 2, 1, true, false, true, true, false), noErr);
    EXPECT_EQ(NameOf(Slot(dock, 0, 0, 1)), "a");
    EXPECT_EQ(NameOf(Slot(dock, 1, 2, 1)), "gone"); // transposed
    Fill(dock, 1, 1, 1, "b");
    // The new row and column go in at the top and left, so each item moves by one in both
    // directions: "a" from 0, 0 to 1, 1, "b" from 1, 1 to 2, 2 and "gone" from 1, 2 to 2, 3. The
    // added second layer starts empty.
    ASSERT_EQ(SetDockGridSize(dock, 4, 3, 2, false, true, true, true, false), noErr);
    EXPECT_EQ(NameOf(Slot(dock, 1, 1, 1)), "a"); // shifted by the added top row and column
    EXPECT_EQ(NameOf(Slot(dock, 2, 2, 1)), "b");
    EXPECT_EQ(NameOf(Slot(dock, 2, 3, 1)), "gone");
    EXPECT_TRUE(IsLayerEmpty(dock, 2));
    // Here the slot count changes, so items stay at their row and column instead of their index.
    // Column 3 goes away and takes "gone" with it, while "a" and "b" still fit.
    ASSERT_EQ(SetDockGridSize(dock, 3, 3, 1, false, false, true, true, false), noErr);
    EXPECT_EQ(CountLayerItems(dock, 1), 2); // the last column's item was released
    EXPECT_TRUE((*dock)->dirty);
    // Two items cannot be repacked into one slot: refused, nothing changes.
    EXPECT_EQ(SetDockGridSize(dock, 1, 1, 1, false, false, true, true, true), paramErr);
    EXPECT_EQ((*dock)->columns, 3);
    EXPECT_EQ(CountLayerItems(dock, 1), 2);
}

} // namespace
