// Undo and redo of the layer and insertion actions: each edit undone gives
// the dock dictionary of before byte for byte and redone the one of after;
// the purges that drop them when their dock or layer goes away; and sorting
// by the keys of the automatic docks.
#include "UndoFixture.h"
#include "app/DockAction.h"
#include "app/LayerAction.h"
#include "app/PXInit.h"
#include "app/SlotAction.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotSorting.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "platform/ui/SaveDialogs.h"
#include "settings/PXPrefs.h"

#include <cstdlib>
#include <functional>

namespace {

// Runs layer and dock edits against real docks made by the fixture and checks the history that
// undoer_ keeps of them. A typical test fills a dock, clears the history, edits, posts or lets the
// model post an action, then steps through Undo and Redo. Alerts and the save dialog are answered
// by responders that read their answer through a context pointer, so a test can change the answer
// between two calls. The later tests leave the history aside and call sorting, placing and grid
// growth directly, comparing slot names in reading order or plain sizes.
class UndoActionsTest : public UndoTest {
protected:
    // Alerts are answered with their first button (delete, go on).
    void AnswerAlertsWith(DialogItemIndex button) {
        // The responder takes no captures, so that it converts to a plain function pointer, and
        // reads the answer through the context when an alert is asked. The value therefore lives
        // in the fixture and not in this call's frame.
        answer_ = button;
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                return *static_cast<DialogItemIndex*>(context);
            },
            &answer_);
    }

    // A dock whose every layer holds named items in its first slots.
    DockHandle FilledDock(SInt16 columns, SInt16 rows, SInt16 layers, SInt16 items) {
        // Items are laid row by row: with 3 columns, k = 4 gives row 1, column 1, named "item 1.4"
        // on layer 1. The caller keeps items within columns * rows, as nothing here checks it.
        DockHandle dock = MakeDock(columns, rows, layers);
        for (SInt16 layer = 1; layer <= layers; layer++) {
            for (SInt16 k = 0; k < items; k++)
                FillRead(dock, MakeSlotPosition(SInt16(k / columns), SInt16(k % columns)), layer,
                         "item " + std::to_string(layer) + "." + std::to_string(k));
        }
        // Tests compare absolute counts and positions, so the history has to start empty whatever
        // the filling did.
        undoer_.ClearHistory();
        return dock;
    }

    // Takes a snapshot of the slot as it is now, so the slot must be filled before the call. The
    // record's CFRef owns the copied dictionary.
    static SlotItemRecord ItemRecord(DockHandle dock, SlotPosition at, SInt16 layer) {
        return {dock, at, layer,
                CFRef<CFDictionaryRef>(CopySlotDictionary(dock, at, layer, false, false))};
    }

    DialogItemIndex answer_ = 1;
};

// The name a new layer gets: the default layer name and its number.
CFStringRef CopyNewLayerName(SInt16 number) {
    // The number is appended after a space, so layer 3 gets the base name followed by " 3". The
    // caller owns the returned string and wraps it in a CFRef.
    CFRef<CFStringRef> base(CopyIndStringAsCFString(128, 73));
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %d"), base.get(), int(number));
}

// An edit has to leave exactly one history entry, whether it posts the action itself or the model
// function it calls does so.
struct EditCase {
    const char* name;
    SInt16 columns, rows, layers, items;
    std::function<void(DockHandle)> edit;
};

TEST_F(UndoActionsTest, EachEditIsUndoneToTheDockOfBeforeAndRedoneToTheDockOfAfter) {
    AnswerAlertsWith(1);
    const EditCase cases[] = {
        {"a new layer", 3, 2, 2, 4,
         [](DockHandle dock) {
             // Read before the layer is added, because the add raises layerCount: with 2 layers
             // the new one is number 3.
             const SInt16 n = SInt16((*dock)->layerCount + 1);
             CFRef<CFStringRef> name(CopyNewLayerName(n));
             ASSERT_EQ(AddLayerToDock(dock, name.get()), noErr);
             (*dock)->currentLayer = n;
             PostUndoAction(new TNewLayerAction(dock, n, true));
         }},
        {"the shown last layer deleted with its items", 3, 2, 3, 5,
         [](DockHandle dock) {
             // Posts its own undo entry once the alert is answered with delete, which is why this
             // edit, unlike its neighbours, calls no PostUndoAction.
             ASSERT_EQ(ConfirmAndDeleteLayer(dock, 3, false), noErr);
             ASSERT_EQ((*dock)->layerCount, 2);
         }},
        {"a paint of the layer, its name bar and an item", 3, 2, 1, 3,
         [](DockHandle dock) {
             // What the paint operation records: the three appearances as
             // they are shown.
             auto appearances = [dock] {
                 // The two leading flags tell the records apart: the second is set for the whole
                 // layer, the first for its name bar, and neither for a single item, which is
                 // found by its position instead.
                 LayerAppearanceRecord layer{false, true, 0, 0, 0, 0, 0};
                 LayerAppearanceRecord bar{true, false, 0, 0, 0, 0, 0};
                 LayerAppearanceRecord item{false, false, MakeSlotPosition(0, 1), 0, 0, 0, 0};
                 GetLayerAppearance(dock, 1, &layer.colour, &layer.style, &layer.texture,
                                    &layer.textureMode);
                 GetNameBarColour(dock, 1, &bar.colour);
                 GetNameBarStyle(dock, 1, &bar.style);
                 GetNameBarTexture(dock, 1, &bar.texture);
                 GetNameBarTextureMode(dock, 1, &bar.textureMode);
                 GetSlotAppearance(dock, item.position, 1, &item.colour, &item.style, &item.texture,
                                   &item.textureMode);
                 return LayerAppearanceList{layer, bar, item};
             };
             // Recorded before the first property changes. Both lists come from the same lambda,
             // so their entries match by index: layer, name bar, item.
             const LayerAppearanceList before = appearances();
             ASSERT_EQ(
                 SetLayerEnumProperty(dock, 1, FourCC("pCLR"), FourCC("Col8"), true, true, false),
                 noErr);
             ASSERT_EQ(
                 SetLayerEnumProperty(dock, 1, FourCC("pNBS"), FourCC("StBl"), true, true, false),
                 noErr);
             ASSERT_EQ(SetSlotEnumProperty(dock, MakeSlotPosition(0, 1), 1, FourCC("pSTY"),
                                           FourCC("StCR"), true, true),
                       noErr);
             const LayerAppearanceList after = appearances();
             // The properties are set by four-character code but read back as small numbers:
             // 'Col8' gives 7, 'StBl' 29 and 'StCR' 33.
             EXPECT_EQ(after[0].colour, 7);
             EXPECT_EQ(after[1].style, 29);
             EXPECT_EQ(after[2].style, 33);
             PostUndoAction(new TLayerAction(kUndoFillLayer, dock, 1, before, after, true));
         }},
        {"an insertion that grew the grid, shifted a row and added an item", 2, 2, 1, 3,
         [](DockHandle dock) {
             // Three items in a 2 x 2 grid fill row 0 and half of row 1. The third column gives
             // row 0 a free slot, so its two items can shift right and leave (0, 0) open; the item
             // in row 1 stays, hence two moves.
             ASSERT_EQ(SetDockGridSize(dock, 3, 2, 1, false, false, true, false, false), noErr);
             SlotMoveList moves;
             ASSERT_EQ(OpenGapInLine(dock, MakeSlotPosition(0, 0), 1, kLineRight, 1, &moves),
                       noErr);
             ASSERT_EQ(moves.size(), 2u);
             FillRead(dock, MakeSlotPosition(0, 0), 1, "dropped");
             SlotItemList inserted;
             // Copied after the slot is filled, so that the record holds the dropped item and not
             // the gap.
             inserted.push_back(ItemRecord(dock, MakeSlotPosition(0, 0), 1));
             // One entry carries all three parts of the edit: the grid sizes before and after, the
             // inserted item and the shifts. Undo has to reverse them together to reach the old
             // bytes.
             PostUndoAction(new TDockInsertionAction(kUndoItemsAdded, dock, {2, 2, {0, 0}},
                                                     {3, 2, {0, 0}}, false, std::move(inserted),
                                                     moves, true));
         }},
        {"an insertion that only shifted items", 3, 1, 1, 2,
         [](DockHandle dock) {
             // Two items in three columns leave the last slot free, so the gap opens without
             // growth: both sizes are equal and the inserted list is empty.
             SlotMoveList moves;
             ASSERT_EQ(OpenGapInLine(dock, MakeSlotPosition(0, 0), 1, kLineRight, 1, &moves),
                       noErr);
             PostUndoAction(new TDockInsertionAction(kUndoItemsMoved, dock, {3, 1, {0, 0}},
                                                     {3, 1, {0, 0}}, false, {}, moves, true));
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        DockHandle dock = FilledDock(c.columns, c.rows, c.layers, c.items);
        (*dock)->currentLayer = c.layers;
        // Taken after the shown layer is set, so that this setup step does not count as part of
        // the edit.
        const std::string before = DockBytes(dock);
        c.edit(dock);
        // A failed ASSERT inside an edit leaves only its lambda, not the test. This check stops
        // the test when the edit did not end with its one entry.
        ASSERT_EQ(undoer_.GetPosition(), 1u);
        const std::string after = DockBytes(dock);
        // Guards the two comparisons below: an edit that changed nothing would pass them without
        // proving anything.
        EXPECT_NE(after, before);
        undoer_.Undo();
        EXPECT_EQ(undoer_.GetPosition(), 0u);
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // binary dictionaries.
        EXPECT_TRUE(DockBytes(dock) == before) << "after undo";
        undoer_.Redo();
        EXPECT_EQ(undoer_.GetPosition(), 1u);
        EXPECT_TRUE(DockBytes(dock) == after) << "after redo";
        undoer_.ClearHistory();
        DisposeDock(dock);
    }
}

TEST_F(UndoActionsTest, ALayerDeletedBetweenOthersComesBackOnceAndIsShown) {
    AnswerAlertsWith(1);
    DockHandle dock = FilledDock(2, 2, 3, 3);
    (*dock)->currentLayer = 1;
    CFRef<CFStringRef> kept;
    ASSERT_EQ(CopyLayerName(dock, 2, kept.adopt()), noErr);
    ASSERT_EQ(ConfirmAndDeleteLayer(dock, 2, false), noErr);
    ASSERT_EQ((*dock)->layerCount, 2);
    undoer_.Undo();
    ASSERT_EQ((*dock)->layerCount, 3);
    // Layer 1 was shown before the delete, so this is not the old value coming back: undo switches
    // to the layer it restores.
    EXPECT_EQ((*dock)->currentLayer, 2);
    CFRef<CFStringRef> name;
    ASSERT_EQ(CopyLayerName(dock, 2, name.adopt()), noErr);
    EXPECT_TRUE(CFEqual(name, kept.get()));
    EXPECT_EQ(CountLayerItems(dock, 2), 3);
    // Moving it back into place purged the entry: it cannot be deleted again
    // by Redo.
    EXPECT_EQ(undoer_.GetCount(), 0u);
}

TEST_F(UndoActionsTest, DecliningTheDeleteOfAnUndoneNewLayerKeepsItAndTheEntry) {
    DockHandle dock = FilledDock(2, 1, 1, 1);
    CFRef<CFStringRef> name(CopyNewLayerName(2));
    ASSERT_EQ(AddLayerToDock(dock, name.get()), noErr);
    PostUndoAction(new TNewLayerAction(dock, 2, true));
    FillRead(dock, MakeSlotPosition(0, 0), 2, "kept");
    AnswerAlertsWith(2); // cancel
    // A declined alert comes out of Undo as a thrown ExceptionCode. The position must not move
    // then, since the same entry is undone again below with the other answer.
    EXPECT_THROW(undoer_.Undo(), ExceptionCode);
    EXPECT_EQ((*dock)->layerCount, 2);
    EXPECT_EQ(undoer_.GetPosition(), 1u);
    AnswerAlertsWith(1);
    undoer_.Undo();
    EXPECT_EQ((*dock)->layerCount, 1);
    EXPECT_EQ(undoer_.GetPosition(), 0u);
}

// The third button saves the layer's items in a folder first; cancelling
// that dialog keeps the layer.
TEST_F(UndoActionsTest, SavingTheItemsFirstCanBeCancelledAndThenKeepsTheLayer) {
    // A writable array, because mkdtemp replaces the X's in place; the finished path is used again
    // for the folder reference and for the clean-up.
    char pattern[] = "/tmp/pelorix-layer-save.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    struct Answer {
        bool save;
        FSRef folder;
    } answer{false, {}};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(pattern), &answer.folder, nullptr),
              noErr);
    PXSetSaveResponder(
        [](const PXSaveRequest&, PXSaveReply* reply, void* context) {
            // The reply is filled in both cases; the returned flag alone tells a confirmed dialog
            // from a cancelled one.
            auto* a = static_cast<Answer*>(context);
            *reply = {a->folder, "Saved layer", false};
            return a->save;
        },
        &answer);
    AnswerAlertsWith(3);
    DockHandle dock = FilledDock(2, 1, 2, 1);
    SlotRecord* item = Slot(dock, 0, 0, 2);
    item->urlItem = 1;
    CFResetField(item->url,
                 CFStringCreateWithCString(nullptr, "https://example.org/", kCFStringEncodingUTF8));
    // Cancelling is not an error: the call still returns noErr, and only the layer count and the
    // empty history show that nothing was deleted.
    EXPECT_EQ(ConfirmAndDeleteLayer(dock, 2, false), noErr);
    EXPECT_EQ((*dock)->layerCount, 2);
    EXPECT_EQ(undoer_.GetCount(), 0u);
    answer.save = true;
    EXPECT_EQ(ConfirmAndDeleteLayer(dock, 2, false), noErr);
    EXPECT_EQ((*dock)->layerCount, 1);
    EXPECT_EQ(undoer_.GetCount(), 1u);
    FSRef saved;
    EXPECT_EQ(FSMakeFSRefFromCFString(CFSTR("Saved layer"), &answer.folder, &saved), noErr);
    // The responder holds the address of the local answer, so it has to be removed before this
    // test returns.
    PXSetSaveResponder(nullptr, nullptr);
    const std::string command = std::string("rm -rf '") + pattern + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

// The two refusals report differently: the only layer gives paramErr, a locked dock gives noErr
// and stays as it was. Neither leaves a history entry.
TEST_F(UndoActionsTest, TheOnlyLayerIsNeverDeletedAndALockedDockRefuses) {
    AnswerAlertsWith(1);
    DockHandle dock = FilledDock(2, 1, 1, 1);
    EXPECT_EQ(ConfirmAndDeleteLayer(dock, 1, false), paramErr);
    DockHandle locked = FilledDock(2, 1, 2, 1);
    (*locked)->locked = true;
    EXPECT_EQ(ConfirmAndDeleteLayer(locked, 2, false), noErr);
    EXPECT_EQ((*locked)->layerCount, 2);
    EXPECT_EQ(undoer_.GetCount(), 0u);
}

// The action is built by a function because it needs the dock, which is made anew for each case.
struct PurgeCase {
    const char* name;
    std::function<LAction*(DockHandle)> make;
    std::function<void(DockHandle)> goAway;
    bool purged;
};

TEST_F(UndoActionsTest, ActionsGoWhenTheirDockOrLayerGoesAway) {
    // Captured by reference in the paint cases, so it has to outlive the calls to their make
    // functions.
    const LayerAppearanceList none;
    const PurgeCase cases[] = {
        {"an insertion when its dock is disposed",
         [](DockHandle dock) -> LAction* {
             return new TDockInsertionAction(kUndoItemsMoved, dock, {2, 2, {0, 0}}, {2, 2, {0, 0}},
                                             false, {}, {}, true);
         },
         [](DockHandle dock) { DisposeDock(dock); }, true},
        {"a new layer when that layer is deleted",
         [](DockHandle dock) -> LAction* { return new TNewLayerAction(dock, 3, true); },
         [](DockHandle dock) { DeleteLayer(dock, 3, false, false); }, true},
        {"a deleted layer's entry when the dock is disposed",
         [](DockHandle dock) -> LAction* { return new TRemoveLayerAction(dock, 2, nullptr, true); },
         [](DockHandle dock) { DisposeDock(dock); }, true},
        {"a paint of layer 2 when layer 2 is deleted",
         [&](DockHandle dock) -> LAction* {
             return new TLayerAction(kUndoPaintItems, dock, 2, none, none, true);
         },
         [](DockHandle dock) { DeleteLayer(dock, 2, false, false); }, true},
        {"a paint of layer 1 when the last layer is deleted",
         [&](DockHandle dock) -> LAction* {
             // The counter-case: removing layer 3 neither deletes layer 1 nor changes its number,
             // so the entry still points at the right layer and must survive.
             return new TLayerAction(kUndoPaintItems, dock, 1, none, none, true);
         },
         [](DockHandle dock) { DeleteLayer(dock, 3, false, false); }, false},
    };
    for (const PurgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DockHandle dock = FilledDock(2, 2, 3, 2);
        ASSERT_EQ(PostUndoAction(c.make(dock)), noErr);
        // Makes sure the entry was really there, so that a count of 0 after goAway can only come
        // from the purge.
        ASSERT_EQ(undoer_.GetCount(), 1u);
        c.goAway(dock);
        EXPECT_EQ(undoer_.GetCount(), c.purged ? 0u : 1u);
        undoer_.ClearHistory();
    }
}

// The names of layer 1 in reading order.
std::string Order(DockHandle dock) {
    // Each name is followed by a space, the last one too, so expected strings end in a space. A
    // slot without a name shows as "-".
    std::string names;
    for (SInt16 index = 0; index < (*dock)->columns * (*dock)->rows; index++) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        char text[64] = "-";
        if (slot->name)
            CFStringGetCString(slot->name, text, sizeof text, kCFStringEncodingUTF8);
        names += std::string(text) + " ";
    }
    return names;
}

TEST_F(UndoActionsTest, VolumeKindAndMountOrderFollowTheVolumeDock) {
    FSVolumeRefNum volume = 0;
    // Uses a volume that is really mounted. The sign of its number is not fixed, so the mount
    // order below has two accepted results.
    ASSERT_EQ(FSGetVolumeInfo(0, 1, &volume, kFSVolInfoNone, nullptr, nullptr, nullptr), noErr);
    DockHandle dock = MakeDock(3, 2, 1);
    struct Item {
        const char* name;
        // Points at the one flag that makes the slot its kind; "plain" has none and so stands for
        // an ordinary item.
        UInt8 SlotRecord::*flag;
    } items[] = {{"trash", &SlotRecord::trashItem}, {"plain", nullptr},
                 {"disk", &SlotRecord::diskItem},   {"net", &SlotRecord::networkItem},
                 {"live", &SlotRecord::live},       {"home", &SlotRecord::homeItem}};
    for (SInt16 k = 0; k < 6; k++) {
        Fill(dock, SInt16(k / 3), SInt16(k % 3), 1, items[k].name);
        SlotRecord* slot = GetSlotRecordAtIndex(dock, k);
        if (items[k].flag)
            slot->*items[k].flag = 1;
        // Has to follow the flag assignment, as it reads diskItem to give the volume number to the
        // disk alone.
        slot->volume = slot->diskItem ? volume : 0;
    }
    ASSERT_EQ(SortDockSlots(dock, 1, kSortByVolumeKind, false, false, false), noErr);
    EXPECT_EQ(Order(dock), "net home live disk trash plain ");
    // Mount order: every other item before the trash, greater volume numbers
    // first (0 for what is not a disk).
    ASSERT_EQ(SortDockSlots(dock, 1, kSortByMountOrder, false, false, false), noErr);
    // Only "disk" and "plain" trade places: a positive volume number beats the 0 of "plain", a
    // negative one falls behind it. The network, home and live items lead either way.
    EXPECT_EQ(Order(dock),
              volume > 0 ? "net home live disk plain trash " : "net home live plain disk trash ");
}

TEST_F(UndoActionsTest, BackgroundApplicationsGoAfterTheOthersUnlessTheProgramHidesItsIcon) {
    ProcessSerialNumber self{};
    ASSERT_EQ(GetCurrentProcess(&self), noErr);
    ProcessInfoRec info{};
    // The Process Manager expects the record's length to be filled in before the call.
    info.processInfoLength = sizeof info;
    ASSERT_EQ(GetProcessInformation(&self, &info), noErr);
    // Depends on how the test program was started, so the first expectation covers both cases.
    const bool background = info.processMode & modeOnlyBackground;
    DockHandle dock = MakeDock(3, 1, 1);
    const char* names[] = {"trash", "b other", "a self"};
    for (SInt16 k = 0; k < 3; k++) {
        Fill(dock, 0, k, 1, names[k]);
        SlotRecord* slot = GetSlotRecordAtIndex(dock, k);
        slot->processItem = k > 0;
        slot->trashItem = k == 0;
        // Slot 2 carries this process's own serial number and slot 1 a different one. By name "a
        // self" would come first, so finding it after "b other" shows that the background class
        // outranks the name.
        slot->processSerialNumber[0] = k == 2 ? self.highLongOfPSN : 1;
        slot->processSerialNumber[1] = k == 2 ? self.lowLongOfPSN : 0x7ffffff0;
    }
    const ProcessSerialNumber own = gOwnProcess;
    // Makes the sort take the test process for the program itself. This global and the preference
    // are saved first and put back at the end, as other tests share them.
    gOwnProcess = self;
    const Boolean hidden = gPrefs.DockIconHidden;
    gPrefs.DockIconHidden = false;
    ASSERT_EQ(SortDockSlots(dock, 1, kSortByApplicationClass, false, false, false), noErr);
    EXPECT_EQ(Order(dock), background ? "b other a self trash " : "a self b other trash ");
    // With the icon hidden the program's own background mode no longer counts, so "a self" goes
    // back to its place by name; the trash stays last.
    gPrefs.DockIconHidden = true;
    ASSERT_EQ(SortDockSlots(dock, 1, kSortByApplicationClass, false, false, false), noErr);
    EXPECT_EQ(Order(dock), "a self b other trash ");
    gPrefs.DockIconHidden = hidden;
    gOwnProcess = own;
}

// One item added to a sorted layer goes to its place; with the rest of the
// layer out of order nothing moves (the caller then sorts it whole).
TEST_F(UndoActionsTest, AnAddedItemGoesToItsPlaceInASortedLayer) {
    // The added field is the index of the slot that may be out of place, and placed is the result
    // expected from PlaceSlotInOrder.
    struct Case {
        const char* names[5];
        SInt16 added;
        Boolean descending;
        bool placed;
        const char* want;
    } cases[] = {
        {{"b", "d", "f", "h", "a"}, 4, false, true, "a b d f h "}, // to the front
        {{"b", "d", "f", "h", "e"}, 4, false, true, "b d e f h "}, // between
        {{"b", "d", "f", "h", "z"}, 4, false, true, "b d f h z "}, // stays last
        {{"z", "b", "d", "f", "h"}, 0, false, true, "b d f h z "}, // from the front to the end
        {{"b", "g", "d", "f", "h"}, 1, false, true, "b d f g h "}, // forward from the middle
        {{"h", "f", "d", "b", "e"}, 4, true, true, "h f e d b "},  // descending
        {{"d", "b", "f", "h", "e"}, 4, false, false, "d b f h e "} // the rest unsorted
    };
    for (const Case& c : cases) {
        DockHandle dock = MakeDock(5, 1, 1);
        for (SInt16 k = 0; k < 5; k++)
            Fill(dock, 0, k, 1, c.names[k]);
        // Take "b g d f h" with index 1: without "g" the rest is in order, so "g" goes to index 3
        // while "d" and "f" each move one slot forward. In "d b f h e" the rest is already out of
        // order, so the call returns false and moves nothing.
        EXPECT_EQ(bool(PlaceSlotInOrder(dock, 1, c.added, kSortByName, c.descending)), c.placed)
            << c.want;
        EXPECT_EQ(Order(dock), c.want);
        DisposeDock(dock);
    }
}

TEST_F(UndoActionsTest, AGrowingDockAddsLinesWhileTheScreenHasRoomElseCrossLines) {
    struct Case {
        SInt16 columns, rows, count;
        SInt16 windowHeight, windowWidth;
        SInt16 wantColumns, wantRows;
    } cases[] = {
        {1, 4, 5, 300, 60, 1, 9},  // tall, room below for five rows
        {1, 4, 5, 700, 60, 3, 4},  // tall near the bottom: ceiling(5 / 4) columns
        {4, 1, 3, 60, 300, 7, 1},  // wide, room for three columns
        {4, 1, 3, 60, 900, 4, 2},  // wide at the edge: ceiling(3 / 4) rows
        {2, 2, 1, 120, 120, 2, 3}, // square with its title bar at the top counts as tall
    };
    // The cases overwrite only the two size fields; the slots stay those of a 1 x 1 dock. The last
    // statement sets both back to 1 so that the fields match the slots again.
    DockHandle dock = MakeDock(1, 1, 1);
    (*dock)->titlebarPosition = 0;
    for (const Case& c : cases) {
        (*dock)->columns = c.columns;
        (*dock)->rows = c.rows;
        // Heights come before widths: window, screen, then one slot. A 1 x 4 dock 300 high needs
        // 300 + 5 * 60 = 600 of 800, so it grows to 9 rows. At 700 it would need 1000, so it gains
        // two columns instead. A 4 x 1 dock 900 wide would need 1080 of 1000 and gains a row.
        GridRoom room{{c.windowHeight, c.windowWidth}, {800, 1000}, {60, 60}};
        SInt16 columns = 0, rows = 0;
        GrownGridSize(dock, c.count, room, &columns, &rows);
        EXPECT_EQ(columns, c.wantColumns) << c.columns << "x" << c.rows << " + " << c.count;
        EXPECT_EQ(rows, c.wantRows) << c.columns << "x" << c.rows << " + " << c.count;
    }
    (*dock)->columns = (*dock)->rows = 1;
}

} // namespace
