/*
 * Checks docks in memory: how records are built, kept in the list, queried and disposed of, and
 * how program-wide flags are worked out from them. Most tests get docks from MakeDock, set fields
 * straight through the handle and then ask a query function; NewEmptyDock is tested separately
 * because it also makes a window. MakeDock adds the dock to the list unless its last argument is
 * false. Several tests point globals at their docks or change preferences, and clear or restore
 * them before ending so that later tests don't meet stale values.
 */
#include "ModelFixture.h"

#include "dockwindow/PXDockHover.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "items/PXDrag.h"
#include "model/PXDockFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Views.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <cstring>
#include <string>

namespace {

class DocksTest : public ModelTest {};

TEST_F(DocksTest, SerialNumbersCountUpAndAreNeverReused) {
    DockHandle first = MakeDock(1, 1, 1);
    DockHandle second = MakeDock(1, 1, 1);
    const UInt32 a = (*first)->serialNumber, b = (*second)->serialNumber;
    EXPECT_EQ(b, a + 1);
    // The counter holds the number given last, not the next one: if the docks got 7 and 8, it now
    // stands at 8.
    EXPECT_EQ(a, gDockSerialCounter - 1);
    ASSERT_EQ(DisposeDock(second), noErr);
    // The disposed dock had the highest number, the likeliest one to be given out again, yet the
    // third dock must get b + 1.
    DockHandle third = MakeDock(1, 1, 1);
    EXPECT_EQ((*third)->serialNumber, b + 1);
}

TEST_F(DocksTest, NewRecordHasItsDefaults) {
    // Only the dock that is wider than it is tall gets position 1; a tall one and a square one get
    // 0.
    struct Case {
        SInt16 columns, rows;
        UInt8 titlebarPosition;
    } cases[] = {{6, 1, 1}, {1, 6, 0}, {3, 3, 0}};
    for (const Case& c : cases) {
        DockHandle dock = MakeDock(c.columns, c.rows, 1);
        EXPECT_EQ((*dock)->titlebarPosition, c.titlebarPosition) << c.columns << "x" << c.rows;
    }
    DockHandle dock = MakeDock(2, 3, 2);
    // A plain pointer into the handle's block, good only while the block is neither resized nor
    // disposed of.
    const DockRecord* d = *dock;
    EXPECT_EQ(d->kind, kOrdinaryDockType);
    // 2 columns by 3 rows by 2 layers.
    EXPECT_EQ(d->slotCount, 12);
    EXPECT_EQ(d->currentLayer, 1);
    EXPECT_EQ(d->iconSize, 48);
    EXPECT_EQ(d->backgroundTranslucency, 128);
    EXPECT_DOUBLE_EQ(d->tabFloatAlignment, 0.5);
    EXPECT_EQ(d->position, (Point{38, 6}));
    EXPECT_EQ(d->minimisedWidth, 102);
    EXPECT_EQ(d->bringToFrontHotKey[5], 1);
    EXPECT_TRUE(d->titlebar && d->showName && d->maximiseOnMouse);
    EXPECT_FALSE(d->dirty || d->hasFile || d->hidden);
    ASSERT_NE(d->icon, nullptr);
    ASSERT_NE(d->themeID, nullptr);
    EXPECT_TRUE(CFEqual(d->themeID, CFSTR("example.orrinworks.pelorix.theme.marble")));
    // The visibility list holds the program's own entry.
    ASSERT_NE(d->visibilityList, nullptr);
    ASSERT_EQ(CFArrayGetCount(d->visibilityList), 1);
    CFArrayRef entry = CFArrayRef(CFArrayGetValueAtIndex(d->visibilityList, 0));
    ASSERT_EQ(CFArrayGetCount(entry), 3);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(entry, 0), CFSTR("APPL")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(entry, 1), CFSTR("Dock")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(entry, 2), CFSTR("example.orrinworks.pelorix")));
    // Every slot is empty with its own serial number; every layer exists.
    for (SInt16 i = 0; i < d->slotCount; i++) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        EXPECT_EQ(slot->creator, kEmptySlotCode);
        // The first slot has no predecessor to compare with. Numbers run on without a gap through
        // both layers.
        if (i > 0) {
            EXPECT_EQ(slot->serialNumber, GetSlotRecordAtIndex(dock, i - 1)->serialNumber + 1);
        }
    }
    EXPECT_EQ(GetHandleSize(d->layerRecords), Size(2 * sizeof(LayerRecord)));
    EXPECT_TRUE(CheckDockHandle(dock));
}

TEST_F(DocksTest, SizeRuleIsCheckedWithTheRecordSizes) {
    DockHandle dock = MakeDock(3, 2, 2);
    // The block is one record followed directly by its slots, 3 x 2 x 2 = 12 of them, with no
    // spare bytes.
    EXPECT_EQ(GetHandleSize(Handle(dock)), Size(sizeof(DockRecord) + 12 * sizeof(SlotRecord)));
    EXPECT_TRUE(CheckDockHandle(dock));

    std::string logged;
    // The sink writes into logged through the context pointer, so it must be taken out again
    // before that string goes out of scope.
    PXSetDebugStrSink(
        [](const char* line, void* context) { *static_cast<std::string*>(context) += line; },
        &logged);
    const Boolean wasDebug = gDebugMode;
    gDebugMode = true;
    (*dock)->rows = 3; // count no longer the product
    // The grid now says 3 x 3 x 2 = 18 slots while slotCount is still 12.
    EXPECT_FALSE(CheckDockHandle(dock));
    (*dock)->rows = 2;
    // One byte too few is enough to fail. Giving the byte back makes the handle pass again, so a
    // failed check leaves no mark on the dock.
    SetHandleSize(Handle(dock), GetHandleSize(Handle(dock)) - 1);
    EXPECT_FALSE(CheckDockHandle(dock));
    SetHandleSize(Handle(dock), GetHandleSize(Handle(dock)) + 1);
    EXPECT_TRUE(CheckDockHandle(dock));
    EXPECT_FALSE(CheckDockHandle(nullptr));
    // This handle is not null but its block is, so the check has to look at both before reading
    // the record.
    Handle empty = NewEmptyHandle();
    EXPECT_FALSE(CheckDockHandle(DockHandle(empty)));
    DisposeHandle(empty);
    gDebugMode = wasDebug;
    PXSetDebugStrSink(nullptr, nullptr);
    EXPECT_NE(logged.find("A Pelorix DockHandle just failed a consistency check!"),
              std::string::npos);
}

TEST_F(DocksTest, ListQueriesAtTheEdges) {
    EXPECT_EQ(GetNextDock(nullptr), nullptr);
    // With no docks the answer is false, not true for want of a counterexample.
    EXPECT_FALSE(AllDocksHaveTheme());
    DockHandle a = MakeDock(1, 1, 1), b = MakeDock(1, 1, 1), c = MakeDock(1, 1, 1);
    // Left out of the list, so the queries below must treat it as unknown.
    DockHandle outside = MakeDock(1, 1, 1, false);
    EXPECT_EQ(CountDocks(), 3);
    // Indexes run from 1 to the count, here 3, which leaves 0 free to mean "not in the list" in
    // GetDockIndex.
    EXPECT_EQ(GetIndDock(0), nullptr);
    EXPECT_EQ(GetIndDock(4), nullptr);
    EXPECT_EQ(GetIndDock(2), b);
    EXPECT_EQ(GetDockIndex(c), 3);
    EXPECT_EQ(GetDockIndex(outside), 0);
    EXPECT_EQ(GetDockIndex(nullptr), 0);
    // Null stands for the end of the list in both directions: next after null is the first dock,
    // previous before null is the last. A loop can therefore start and stop with null.
    EXPECT_EQ(GetNextDock(nullptr), a);
    EXPECT_EQ(GetNextDock(a), b);
    EXPECT_EQ(GetNextDock(c), nullptr);
    EXPECT_EQ(GetNextDock(outside), nullptr);
    EXPECT_EQ(GetPreviousDock(nullptr), c);
    EXPECT_EQ(GetPreviousDock(a), nullptr);
    EXPECT_EQ(GetPreviousDock(outside), nullptr);
    EXPECT_FALSE(AllDocksHaveTheme());

    EXPECT_TRUE(AnyDockNotHidden());
    EXPECT_TRUE(SeveralDocksNotHidden());
    (*a)->hidden = (*b)->hidden = 1;
    EXPECT_TRUE(AnyDockNotHidden());
    // Only c is left showing in the list. The dock outside it is not hidden either, but it doesn't
    // count.
    EXPECT_FALSE(SeveralDocksNotHidden());
    (*c)->minimised = (*a)->minimised = (*b)->minimised = 1;
    EXPECT_FALSE(AnyDockNotMinimised());
    EXPECT_FALSE(AnyDockFloating());
    (*b)->floatDockWindow = 1;
    (*b)->dockFloatingMode = 1;
    EXPECT_TRUE(AnyDockFloating());
    Fill(c, 0, 0, 1, "item");
    EXPECT_FALSE(AnySlotSelected());
    Slot(c, 0, 0, 1)->selected = 1;
    EXPECT_TRUE(AnySlotSelected());
}

TEST_F(DocksTest, DisposeAllDocksDisposesEveryDock) {
    // The item sits in layer 2 while the current layer is 1, so disposal has to deal with slots
    // beyond the current layer.
    for (int i = 0; i < 3; i++)
        Fill(MakeDock(2, 2, 2), 1, 1, 2, "item");
    ASSERT_EQ(CountDocks(), 3);
    EXPECT_EQ(DisposeAllDocks(), noErr);
    EXPECT_EQ(CountDocks(), 0);
}

TEST_F(DocksTest, DisposingTheVolumeDockClearsOnlyItsHandle) {
    DockHandle volume = MakeDock(1, 1, 1), process = MakeDock(1, 1, 1), plain = MakeDock(1, 1, 1);
    gVolumeDock = volume;
    gProcessDock = process;
    EXPECT_TRUE(IsSpecialDock(volume));
    ASSERT_EQ(DisposeDock(volume), noErr);
    EXPECT_EQ(gVolumeDock, nullptr);
    // The process dock is still special, so disposing of one special dock left the other global
    // alone.
    EXPECT_TRUE(IsSpecialDock(process));
    EXPECT_FALSE(IsSpecialDock(plain));
    EXPECT_FALSE(IsSpecialDock(nullptr));
    EXPECT_EQ(DisposeDock(nullptr), paramErr);
    // That dock is still alive, but the global must not outlast this test.
    gProcessDock = nullptr;
}

TEST_F(DocksTest, DisposeForgetsEveryReferenceToTheDock) {
    DockHandle dock = MakeDock(2, 1, 1);
    gHoveredDock = gDockUnderMouse = gDragOverDock = dock;
    ASSERT_EQ(DisposeDock(dock), noErr);
    EXPECT_EQ(gHoveredDock, nullptr);
    EXPECT_EQ(gDockUnderMouse, nullptr);
    EXPECT_EQ(gDragOverDock, nullptr);
    EXPECT_EQ(GetDockIndex(dock), 0);
}

// A record whose disposal fails part-way (a slot holding an icon it never
// acquired) still leaves the list and is freed: the sanitizers see every
// other reference released.
TEST_F(DocksTest, DisposalThatFailsPartWayStillLeavesTheList) {
    DockHandle dock = MakeDock(3, 1, 2);
    Fill(dock, 0, 0, 1, "first");
    Fill(dock, 0, 1, 1, "broken");
    Fill(dock, 0, 2, 2, "last");
    SlotRecord* slot = Slot(dock, 0, 1, 1);
    // The slot's own reference is given up first, because the field is about to be overwritten and
    // the reference would leak.
    ReleaseIconRef(slot->icon);
    IconRef unheld = nullptr;
    GetIconRef(kOnSystemDisk, FourCC("test"), FourCC("unhd"), &unheld);
    // Releasing it before it goes into the slot leaves the slot with a reference it doesn't own,
    // which makes disposal fail there. The broken slot lies between two good ones, so stopping at
    // the error would leave "last" unreleased.
    ReleaseIconRef(unheld);
    slot->icon = unheld;
    EXPECT_EQ(DisposeDock(dock), paramErr);
    EXPECT_EQ(CountDocks(), 0);
}

TEST_F(DocksTest, GridCountsBeyondTheLimitsAreRefused) {
    // The last three rows have counts that are fine one by one but a product above 32767, the
    // largest SInt16: 182 x 181 is 32942, just past it.
    struct Case {
        SInt16 columns, rows, layers;
    } cases[] = {{0, 1, 1},     {1, 0, 1},     {1, 1, 0},    {-1, 5, 1},
                 {200, 200, 1}, {182, 181, 1}, {100, 100, 4}};
    for (const Case& c : cases) {
        // Non-null to begin with, so the null found afterwards shows that a refused call clears
        // the result.
        DockHandle dock = reinterpret_cast<DockHandle>(1);
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Dock"), c.columns, c.rows, c.layers), paramErr)
            << c.columns << "x" << c.rows << "x" << c.layers;
        EXPECT_EQ(dock, nullptr);
    }
    EXPECT_EQ(CountDocks(), 0);
}

// A new dock comes with its window and joins the list under its name;
// disposing of it leaves nothing behind, in the list or on screen.
TEST_F(DocksTest, NewEmptyDockComesWithItsWindowAndGoesCleanly) {
    // The dock's window needs a display, so the test stops here without one.
    ASSERT_TRUE(PXTestDisplayIsThere());
    DockHandle dock = nullptr;
    const UInt32 before = gDockSerialCounter;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Mine"), 3, 2, 2), noErr);
    ASSERT_NE(dock, nullptr);
    EXPECT_NE((*dock)->window, nullptr);
    EXPECT_EQ(CountDocks(), 1);
    EXPECT_EQ(gDockSerialCounter, before + 1);
    EXPECT_TRUE(CFEqual((*dock)->name, CFSTR("Mine")));
    EXPECT_EQ(alerts_, 0); // nothing was reported
    // Counted while the dock's window exists, so exactly one fewer must remain after disposal.
    const size_t windows = LWindow::GetWindowList().size();
    EXPECT_EQ(DisposeDock(dock), noErr);
    EXPECT_EQ(CountDocks(), 0);
    EXPECT_EQ(LWindow::GetWindowList().size(), windows - 1);
    EXPECT_EQ(NewEmptyDock(nullptr, CFSTR("Mine"), 1, 1, 1), paramErr);
    EXPECT_EQ(NewEmptyDock(&dock, nullptr, 1, 1, 1), paramErr);
}

TEST_F(DocksTest, FontRuleFallsBackFromTabToLabelToGlobal) {
    DockHandle dock = MakeDock(1, 1, 1);
    (*dock)->labelLineHeight = 14;
    (*dock)->tabLineHeight = 20;
    gPrefs.DockFontHeight = 11;
    SInt16 height = 0;
    // which is 0 for labels and 1 for tabs. A tab without its own font takes the label's 14 if
    // that is custom, else the global 11. The reverse doesn't hold: a custom tab font leaves
    // labels at 11.
    struct Case {
        Boolean customLabel, customTab;
        SInt16 which, expected;
    } cases[] = {{0, 0, 0, 11}, {0, 0, 1, 11}, {1, 0, 1, 14}, {1, 0, 0, 14},
                 {1, 1, 1, 20}, {0, 1, 1, 20}, {0, 1, 0, 11}};
    for (const Case& c : cases) {
        (*dock)->useCustomDockFont = c.customLabel;
        (*dock)->useCustomTabFont = c.customTab;
        ASSERT_EQ(GetDockFontLineHeight(dock, &height, c.which), noErr);
        EXPECT_EQ(height, c.expected) << int(c.customLabel) << int(c.customTab) << c.which;
    }
    EXPECT_EQ(GetDockFontLineHeight(nullptr, &height, 0), paramErr);
}

TEST_F(DocksTest, AccessorsOfOneDock) {
    DockHandle dock = MakeDock(1, 1, 1);
    CFRef<CFStringRef> name;
    ASSERT_EQ(SetDockName(dock, CFSTR("Tools")), noErr);
    ASSERT_EQ(CopyDockName(dock, name.adopt()), noErr);
    EXPECT_TRUE(CFEqual(name, CFSTR("Tools")));
    EXPECT_EQ(CopyDockName(nullptr, name.adopt()), paramErr);

    EXPECT_EQ(GetDockTranslucency(dock), 0);
    (*dock)->windowTranslucency = 40;
    (*dock)->minimisedWindowTranslucency = 90;
    // Both values are stored but have no effect until useTranslucency is set; then minimised
    // chooses between 40 and 90.
    EXPECT_EQ(GetDockTranslucency(dock), 0);
    (*dock)->useTranslucency = 1;
    EXPECT_EQ(GetDockTranslucency(dock), 40);
    (*dock)->minimised = 1;
    EXPECT_EQ(GetDockTranslucency(dock), 90);

    EXPECT_FALSE(IsDockReadOnly(dock));
    (*dock)->fileReadOnly = 1;
    EXPECT_TRUE(IsDockReadOnly(dock) && IsDockFileReadOnly(dock));
    (*dock)->dirty = 1;
    // The read-only flag is still set here, so it doesn't stop a dirty dock from needing a save;
    // being gWindowDock does.
    EXPECT_TRUE(DockNeedsSaving(dock));
    gWindowDock = dock;
    EXPECT_FALSE(DockNeedsSaving(dock));
    gWindowDock = nullptr;

    EXPECT_FALSE(IsDockShown(dock));
    (*dock)->utilityClass = 1;
    // utilityClass makes the dock count as shown, and temporaryFloat, set below, overrides it.
    EXPECT_TRUE(IsDockShown(dock));
    (*dock)->temporaryFloat = 1;
    EXPECT_FALSE(IsDockShown(dock));

    // A new record already has a themeID, but that alone doesn't count as having a theme.
    EXPECT_FALSE(DockHasTheme(dock));
    EXPECT_EQ(CopyDockTheme(dock), nullptr);
    FSRef file;
    EXPECT_FALSE(GetDockFileRef(dock, &file));
}

TEST_F(DocksTest, DockIconFromFamilyAndBack) {
    DockHandle dock = MakeDock(1, 1, 1);
    IconRef defaultIcon = nullptr;
    ASSERT_EQ(GetDockIcon(dock, &defaultIcon), noErr);
    const UInt8 bytes[12] = {'i', 'c', 'n', 's', 0, 0, 0, 12, 4, 3, 2, 1};
    Handle family = NewHandle(sizeof bytes);
    std::memcpy(*family, bytes, sizeof bytes);
    ASSERT_EQ(SetDockIconFromIconFamily(dock, family), noErr);
    IconRef mine = nullptr;
    ASSERT_EQ(GetDockIcon(dock, &mine), noErr);
    EXPECT_NE(mine, defaultIcon);
    // Starts empty, so the size checked below was set by CopyDockIconFamily.
    Handle back = NewHandle(0);
    ASSERT_EQ(CopyDockIconFamily(dock, back), noErr);
    ASSERT_EQ(GetHandleSize(back), Size(sizeof bytes));
    EXPECT_EQ(std::memcmp(*back, bytes, sizeof bytes), 0);
    // An empty family gives the default icon back.
    SetHandleSize(family, 0);
    ASSERT_EQ(SetDockIconFromIconFamily(dock, family), noErr);
    ASSERT_EQ(GetDockIcon(dock, &mine), noErr);
    EXPECT_EQ(mine, defaultIcon);
    // Both handles still belong to the test: setting the icon didn't take over family, which was
    // resized and used a second time above.
    DisposeHandle(family);
    DisposeHandle(back);
}

TEST_F(DocksTest, GlobalFlagsFollowTheDocks) {
    // The whole record is copied, but only the three preferences changed here are put back at the
    // end.
    const PrefsRecord saved = gPrefs;
    gPrefs.ShowTrashOnDesktop = 0;
    gPrefs.UseSounds = 0;
    DockHandle dock = MakeDock(2, 1, 1);
    UpdateNeedTrashState();
    EXPECT_FALSE(gNeedTrashState);
    Fill(dock, 0, 1, 1, "Trash");
    Slot(dock, 0, 1, 1)->trashItem = 1;
    // The flag is recomputed from all docks by this call; setting trashItem alone doesn't change
    // it.
    UpdateNeedTrashState();
    EXPECT_TRUE(gNeedTrashState);

    // Tooltips, the drawer and maximiseOnMouse, which is on in a new dock, are switched off so
    // that translucency is the only thing that can turn tracking on below.
    gPrefs.ShowToolTips = 0;
    (*dock)->isDrawer = (*dock)->maximiseOnMouse = 0;
    UpdateNeedMouseTracking();
    EXPECT_FALSE(gNeedMouseTracking);
    (*dock)->useTranslucency = 1;
    (*dock)->minimisedWindowTranslucency = 5;
    UpdateNeedMouseTracking();
    EXPECT_TRUE(gNeedMouseTracking);

    // isDrawer was cleared above, so the answer starts as false; it turns true once the dock is a
    // drawer that moves completely offscreen.
    UpdateAnyOffscreenDrawer();
    EXPECT_FALSE(gAnyOffscreenDrawer);
    (*dock)->isDrawer = (*dock)->moveDrawerCompletelyOffscreen = 1;
    UpdateAnyOffscreenDrawer();
    EXPECT_TRUE(gAnyOffscreenDrawer);
    gPrefs.ShowTrashOnDesktop = saved.ShowTrashOnDesktop;
    gPrefs.UseSounds = saved.UseSounds;
    gPrefs.ShowToolTips = saved.ShowToolTips;
}

} // namespace
