// Painting docks with the paint palette, as a person does it under the test
// display's window manager: the palette opened by its menu command, its
// tools and swatches chosen, the pointer pressed and dragged over the dock
// through XTest; the dock's pixels, its file, its undo steps, the cursor the
// X server shows and the palette's own swatches read back.
#include "../items/SlotFixture.h"
#include "app/DockUndoer.h"
#include "app/PXCommands.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXIconDrawing.h"
#include "model/PXDockFiles.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/ColourButtons.h"
#include "platform/ui/Windows.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXSettingsFiles.h"
#include "settingsui/PXDockPaintWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "support/CursorShapes.h"
#include "support/RecordingClient.h"
#include "support/TestEnvironment.h"
#include "support/WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kStrokeStepMillis = 120; // between the steps of a stroke
constexpr SInt16 kColumns = 5;
constexpr CommandT kPaletteCommand = FourCC("DPnt");

class DockPaintingTest : public SlotTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        SlotTest::SetUp();
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        query_ = PXTestOpenDisplay(); // answers while display_ waits for its steps
        ASSERT_NE(query_, nullptr);
        gDockUndoer = &undoer_;
        gPrefs.ShowToolTips = false;
        gPrefs.ClickDocksToAddItems = false;
        gPrefs.GlobalTheme = nullptr; // the theme "none": docks drawn without a theme
        gPrefs.DockPaintWindowPosition = Point{100, 600}; // the palette beside the dock
        MovePointer(Point{2, 2});
    }
    void TearDown() override {
        if (TDockPaintWindow* palette = GetDockPaintWindow())
            palette->AttemptClose();
        if (display_) {
            XTestFakeButtonEvent(display_, 1, False, 0);
            XCloseDisplay(display_);
        }
        if (query_)
            XCloseDisplay(query_);
        gPrefs.GlobalTheme = saved_.GlobalTheme;
        gPrefs.DockPaintWindowPosition = saved_.DockPaintWindowPosition;
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
        SlotTest::TearDown();
    }

    // A shown dock of kColumns items in a row, without names or title bar,
    // drawn with no theme of its own.
    DockHandle MakeShownDock() {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Painted"), kColumns, 1, 1), noErr);
        if (!dock || !(*dock)->window)
            return nullptr;
        (*dock)->iconSize = 48;
        (*dock)->showName = false;
        (*dock)->titlebar = false;
        (*dock)->useCustomTheme = false;
        for (SInt16 column = 0; column < kColumns; ++column)
            PutItem(dock, 0, column, "Item");
        const Point place{200, 200};
        (*dock)->position = place;
        EXPECT_EQ(MoveDockWindowOnScreen(dock, place, false, false), noErr);
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        EXPECT_EQ(ShowDockWindow(dock, true), noErr);
        EXPECT_EQ(DrawDockWindow(dock), noErr);
        EXPECT_TRUE(PXTestWaitFor([&] { return !PXTestWindowPixels(Xid(dock)).empty(); }));
        return dock;
    }

    static unsigned long Xid(DockHandle dock) {
        return PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window));
    }
    static Point Global(DockHandle dock, Point local) {
        const Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        return Point{SInt16(origin.v + local.v), SInt16(origin.h + local.h)};
    }
    static Rect CellRect(DockHandle dock, SInt16 column) {
        Rect r{};
        EXPECT_EQ(GetSlotRect(dock, MakeSlotPosition(0, column), &r), noErr);
        return r;
    }
    static Point CellCentre(DockHandle dock, SInt16 column) {
        const Rect r = CellRect(dock, column);
        return Global(dock, Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)});
    }

    // A pixel of each cell beside its icon, as the X server shows them.
    std::vector<UInt32> CellPixels(DockHandle dock) {
        PXXWindowInfo info{};
        EXPECT_TRUE(PXQueryXWindow(Xid(dock), &info));
        const PXTestPixels pixels = PXTestWindowPixels(Xid(dock));
        std::vector<UInt32> cells;
        for (SInt16 column = 0; column < kColumns; ++column) {
            const Rect r = CellRect(dock, column);
            const size_t at = size_t(r.top + 3) * size_t(info.width) + size_t(r.left + 3);
            cells.push_back(at < pixels.size() ? pixels[at] : 0);
        }
        return cells;
    }

    static UInt8 SlotColour(DockHandle dock, SInt16 column) {
        UInt8 colour = 0, style = 0, texture = 0, mode = 0;
        EXPECT_EQ(GetSlotAppearance(dock, MakeSlotPosition(0, column), 1, &colour, &style, &texture,
                                    &mode),
                  noErr);
        return colour;
    }

    void MovePointer(Point to, unsigned delay = 0) {
        XTestFakeMotionEvent(display_, -1, to.h, to.v, delay);
        XFlush(display_);
    }
    void Press(bool down, unsigned delay = 0) {
        XTestFakeButtonEvent(display_, 1, down, delay);
        XFlush(display_);
    }
    // The same from a cell into the middle of the name bar; with no time
    // between the steps, the pointer has left the cell before the program
    // handles the press, as in a quick stroke on a busy machine.
    void StrokeIntoNameBar(DockHandle dock, SInt16 column, unsigned step = kStrokeStepMillis) {
        const Rect bar = GetGlobalNameBarRect(dock);
        const Point middle{SInt16((bar.top + bar.bottom) / 2), SInt16((bar.left + bar.right) / 2)};
        MovePointer(CellCentre(dock, column));
        Press(true);
        MovePointer(middle, step);
        Press(false, step);
        Settle(middle);
    }
    void ClickNameBar(DockHandle dock) {
        const Rect bar = GetGlobalNameBarRect(dock);
        const Point middle{SInt16((bar.top + bar.bottom) / 2), SInt16((bar.left + bar.right) / 2)};
        MovePointer(middle);
        Press(true);
        Press(false, kStrokeStepMillis);
        Settle(middle);
    }
    // Done once the server played the steps and the dock handled the
    // release.
    void Settle(Point last) {
        EXPECT_TRUE(PXTestWaitFor([&] {
            ::Window root = 0, child = 0;
            int x = 0, y = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            XQueryPointer(query_, DefaultRootWindow(query_), &root, &child, &x, &y, &wx, &wy,
                          &mask);
            return x == last.h && y == last.v && !(mask & Button1Mask);
        })) << "the server played the stroke";
        PXSyncDisplay();
        EXPECT_TRUE(PXTestWaitFor([] { return !Button(); }));
        PXRunEventLoopFor(0.2);
    }

    // Pressed on the first cell, dragged over the others, let go on the last;
    // done once the dock has handled the release. The server plays the steps
    // at their times while the program's event loop runs.
    void Stroke(DockHandle dock, std::vector<SInt16> columns) {
        const Point last = CellCentre(dock, columns.back());
        MovePointer(CellCentre(dock, columns.front()));
        Press(true);
        for (size_t i = 1; i < columns.size(); ++i)
            MovePointer(CellCentre(dock, columns[i]), kStrokeStepMillis);
        Press(false, kStrokeStepMillis);
        Settle(last);
    }
    void Click(DockHandle dock, SInt16 column) { Stroke(dock, {column}); }

    // The palette's control of the pane, set as a click on it sets it.
    static void Choose(PaneIDT pane) {
        TDockPaintWindow* palette = GetDockPaintWindow();
        ASSERT_NE(palette, nullptr);
        auto* control = dynamic_cast<LControl*>(palette->FindPaneByID(pane));
        ASSERT_NE(control, nullptr);
        control->SetValue(1);
    }
    static SInt32 ValueOf(PaneIDT pane) {
        auto* control = dynamic_cast<LControl*>(GetDockPaintWindow()->FindPaneByID(pane));
        return control ? control->GetValue() : -1;
    }

    // A command's state as the menu shows it.
    struct Item {
        bool enabled;
        std::string name;
    };
    static Item ItemOf(const PXCommandStatus& status) {
        Item item{status.enabled != 0, Text(status.name)};
        return item;
    }
    static Item PaletteCommand() {
        PXCommandStatus status;
        FindApplicationCommandStatus(kPaletteCommand, &status);
        return ItemOf(status);
    }
    static std::string Text(CFStringRef s) {
        char buffer[256] = {};
        if (s)
            CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
        return buffer;
    }
    static void Obey(CommandT command) {
        OSStatus err = noErr;
        EXPECT_TRUE(ObeyApplicationCommand(command, &err));
        EXPECT_EQ(err, noErr);
    }

    using Shape = PXTestCursorShape;
    static Shape ShownCursor() { return PXTestShownCursor(); }
    static Shape OwnCursor(SInt16 id) { return PXTestOwnCursor(id); }
    // The cursor shown over the dock's last items settles on shape (the
    // pointer goes from one to the other, so that the window is asked
    // again).
    bool CursorBecomes(DockHandle dock, const Shape& shape) {
        int step = 0;
        return PXTestWaitFor([&] {
            MovePointer(CellCentre(dock, SInt16(kColumns - 1 - step++ % 2)));
            PXRunEventLoopFor(0.05);
            return ShownCursor() == shape;
        });
    }

    // The middle pixel of a palette swatch as shown.
    static UInt32 SwatchPixel(PaneIDT pane) {
        Rect r{};
        LPane* swatch = GetDockPaintWindow()->FindPaneByID(pane);
        if (!PXGetPaneGlobalRect(swatch, &r))
            return 0;
        const unsigned long xid = GetDockPaintWindow()->GetXWindowID();
        PXXWindowInfo info{};
        if (!PXQueryXWindow(xid, &info))
            return 0;
        const PXTestPixels pixels = PXTestWindowPixels(xid);
        const size_t at = size_t((r.top + r.bottom) / 2 - info.y) * size_t(info.width) +
                          size_t((r.left + r.right) / 2 - info.x);
        return at < pixels.size() ? pixels[at] : 0;
    }

    Display* display_ = nullptr;
    Display* query_ = nullptr;
    TDockUndoer undoer_;
};

// The whole of a painting session on a dock drawn without a theme: the
// command opens the palette (and says so), a colour set, a style and the
// brush are chosen, a stroke over three items paints exactly those, the
// saved file keeps the paint, one undo step takes all three back, the
// restore brush brings one back to the layer's look, the cursor tells the
// tool, and closing the palette ends painting.
TEST_F(DockPaintingTest, ABrushStrokePaintsTheItemsItCrossesAsOneUndoStep) {
    DockHandle dock = MakeShownDock();
    ASSERT_NE(dock, nullptr);
    const fs::path file = fs::path(getenv("HOME")) / "Painted.px5d";
    fs::remove(file);
    std::ofstream(file) << "";
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(SetDockFile(dock, &ref), noErr);
    const UInt8 layerColour = SlotColour(dock, 4);
    ASSERT_NE(layerColour, 2) << "the colour painted differs from the layer's";
    MovePointer(CellCentre(dock, 4));
    Shape overDock;
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXRunEventLoopFor(0.05);
        overDock = ShownCursor();
        return !overDock.alpha.empty() && !(overDock == OwnCursor(267));
    }));

    const Item closed = PaletteCommand();
    EXPECT_TRUE(closed.enabled) << "a dock without a theme can be painted";
    EXPECT_EQ(closed.name, "Show Paint Palette");
    Obey(kPaletteCommand);
    ASSERT_NE(GetDockPaintWindow(), nullptr);
    ASSERT_TRUE(PXTestWaitFor([] {
        PXXWindowInfo info{};
        return PXQueryXWindow(GetDockPaintWindow()->GetXWindowID(), &info) && info.mapped;
    }));
    EXPECT_TRUE(IsDockPaintWindow(GetDockPaintWindow()->GetMacWindow()));
    EXPECT_FALSE(IsDockPaintWindow(GetDockWindowRef((*dock)->window)));
    const Item open = PaletteCommand();
    EXPECT_TRUE(open.enabled);
    EXPECT_EQ(open.name, "Hide Paint Palette");
    EXPECT_EQ(ValueOf(FourCC("Arro")), 1) << "the palette opens with the arrow";
    EXPECT_EQ(ValueOf(FourCC("MN05")), 1);
    EXPECT_EQ(ValueOf(FourCC("ST16")), 1);
    EXPECT_EQ(ValueOf(FourCC("TX00")), 1);

    const std::vector<UInt32> before = CellPixels(dock);
    Choose(FourCC("MN03"));
    Choose(FourCC("ST03"));
    Choose(FourCC("Penc"));
    EXPECT_TRUE(gDockPaintWindowPainting);
    EXPECT_EQ(ValueOf(FourCC("Arro")), 0) << "the tools are one group";
    EXPECT_TRUE(CursorBecomes(dock, OwnCursor(267))) << "the brush's cursor";

    Stroke(dock, {0, 1, 2});
    EXPECT_EQ(undoer_.GetPosition(), 1u) << "one stroke, one undo step";
    for (SInt16 column = 0; column < kColumns; ++column)
        EXPECT_EQ(SlotColour(dock, column), column < 3 ? 2 : layerColour) << "item " << column;
    ASSERT_TRUE(PXTestWaitFor([&] {
        const std::vector<UInt32> now = CellPixels(dock);
        bool exactly = true;
        for (SInt16 column = 0; column < kColumns; ++column)
            exactly = exactly && ((now[column] != before[column]) == (column < 3));
        return exactly;
    })) << "exactly the three items crossed show the paint";
    const std::vector<UInt32> painted = CellPixels(dock);

    Boolean saved = false;
    ASSERT_EQ(SaveDock(dock, &saved), noErr);
    ASSERT_TRUE(saved);
    const fs::path copy = file.parent_path() / "Painted copy.px5d";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    FSRef copyRef{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(copy.c_str()), &copyRef, nullptr),
              noErr);
    DockHandle reread = nullptr;
    ASSERT_EQ(OpenDockFile(&copyRef, false, false, false, 0, false, false, false, &reread), noErr);
    ASSERT_NE(reread, nullptr);
    for (SInt16 column = 0; column < kColumns; ++column)
        EXPECT_EQ(SlotColour(reread, column), column < 3 ? 2 : layerColour)
            << "the file, item " << column;
    DisposeDock(reread);

    undoer_.Undo();
    for (SInt16 column = 0; column < kColumns; ++column)
        EXPECT_EQ(SlotColour(dock, column), layerColour) << "undone, item " << column;
    EXPECT_TRUE(PXTestWaitFor([&] { return CellPixels(dock) == before; }));
    undoer_.Redo();
    EXPECT_TRUE(PXTestWaitFor([&] { return CellPixels(dock) == painted; }));

    Choose(FourCC("Eras"));
    EXPECT_TRUE(CursorBecomes(dock, OwnCursor(268)));
    Click(dock, 1);
    EXPECT_EQ(undoer_.GetPosition(), 2u);
    EXPECT_EQ(SlotColour(dock, 1), layerColour) << "the restore brush brings back the layer's look";
    EXPECT_EQ(SlotColour(dock, 0), 2);
    EXPECT_EQ(SlotColour(dock, 2), 2);

    // The fill tool gives the whole layer its look, whichever item is
    // clicked; the painted items keep theirs, also when the fill is undone.
    Choose(FourCC("MN04"));
    Choose(FourCC("Pain"));
    Click(dock, 4);
    EXPECT_EQ(undoer_.GetPosition(), 3u);
    EXPECT_EQ(SlotColour(dock, 1), 3);
    EXPECT_EQ(SlotColour(dock, 4), 3);
    EXPECT_EQ(SlotColour(dock, 0), 2);
    undoer_.Undo();
    EXPECT_EQ(SlotColour(dock, 4), layerColour);
    EXPECT_EQ(SlotColour(dock, 0), 2) << "undoing the fill keeps the items' paint";
    EXPECT_EQ(SlotColour(dock, 2), 2);

    Obey(kPaletteCommand);
    EXPECT_EQ(GetDockPaintWindow(), nullptr);
    EXPECT_FALSE(gDockPaintWindowPainting) << "closing the palette ends painting";
    EXPECT_TRUE(CursorBecomes(dock, overDock)) << "the plain cursor again";
    EXPECT_EQ(PaletteCommand().name, "Show Paint Palette");
}

// Refusals: a locked dock and a dock of a read-only file show the
// locked-dock alert and keep their looks, while the picker still takes a
// look up; over a dock drawn with a theme the cursor says no and every tool,
// the picker too, only sounds the alert; with every dock themed the command
// is off.
TEST_F(DockPaintingTest, LockedAndThemedDocksAreNotPainted) {
    DockHandle dock = MakeShownDock();
    ASSERT_NE(dock, nullptr);
    const UInt8 layerColour = SlotColour(dock, 0);
    ASSERT_NE(layerColour, 9);
    // The alerts are counted and answered with their default button.
    int alerts = 0;
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
            ++*static_cast<int*>(context);
            return request.kind == kPXDialogRequest && request.cancelItem ? request.cancelItem : 1;
        },
        &alerts);
    ASSERT_EQ(SetSlotEnumProperty(dock, MakeSlotPosition(0, 3), 1, FourCC("pCLR"), FourCC("Co10"),
                                  true, false),
              noErr);
    ASSERT_NE(ShowDockPaintWindow(), nullptr);
    Choose(FourCC("MN03"));
    (*dock)->locked = true;
    Choose(FourCC("Drop"));
    Click(dock, 3);
    EXPECT_EQ(gPaintState.colourSet, 9) << "the picker works on a locked dock";
    EXPECT_EQ(ValueOf(FourCC("MN10")), 1) << "and the palette shows what it took";
    (*dock)->locked = false;
    (*dock)->fileReadOnly = false;

    CFRef<CFDictionaryRef> theme(CFDictionaryCreate(nullptr, nullptr, nullptr, 0,
                                                    &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
    gPrefs.GlobalTheme = theme.get();
    EXPECT_TRUE(PaletteCommand().enabled) << "an open palette can always be closed";
    for (PaneIDT tool : {FourCC("Pain"), FourCC("Penc"), FourCC("Eras"), FourCC("Drop")}) {
        Choose(tool);
        EXPECT_TRUE(CursorBecomes(dock, OwnCursor(270)));
        const UInt64 sounds = PXCountAlertSounds();
        const int before = alerts;
        Stroke(dock, {3, 4});
        EXPECT_EQ(PXCountAlertSounds(), sounds + 1) << "only the alert sound";
        EXPECT_EQ(alerts, before);
        EXPECT_EQ(SlotColour(dock, 3), 9);
        EXPECT_EQ(SlotColour(dock, 4), layerColour);
        EXPECT_EQ(gPaintState.colourSet, 9) << "nothing taken up";
    }
    EXPECT_EQ(undoer_.GetPosition(), 0u);
    gPrefs.GlobalTheme = nullptr;
    Choose(FourCC("MN03"));
    Choose(FourCC("Penc"));
    struct Refusal {
        const char* name;
        Boolean locked, readOnly;
    } refusals[] = {{"a locked dock", true, false}, {"a read-only dock file", false, true}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        (*dock)->locked = r.locked;
        (*dock)->fileReadOnly = r.readOnly;
        const int before = alerts;
        Stroke(dock, {0, 1});
        EXPECT_EQ(alerts, before + 1) << "the locked-dock alert";
        EXPECT_EQ(SlotColour(dock, 0), layerColour);
        EXPECT_EQ(SlotColour(dock, 1), layerColour);
        EXPECT_EQ(undoer_.GetPosition(), 0u);
    }
    gPrefs.GlobalTheme = theme.get();
    GetDockPaintWindow()->AttemptClose();
    EXPECT_FALSE(PaletteCommand().enabled) << "every dock has a theme";
    gPrefs.GlobalTheme = nullptr;
    PXSetAlertResponder(nullptr, nullptr);
}

// The name bar: the brush paints it when a stroke enters it, the fill tool
// clicked on it fills the layer, each one undo step.
TEST_F(DockPaintingTest, TheNameBarIsPaintedAndFillsItsLayer) {
    DockHandle dock = MakeShownDock();
    ASSERT_NE(dock, nullptr);
    (*dock)->currentItemName = true;
    ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
    ASSERT_EQ(DrawDockWindow(dock), noErr);
    // The name bar made the window taller: the stroke waits until the X
    // server shows it at its new size, where the cells and the bar now are.
    Rect bounds{};
    ASSERT_EQ(GetWindowBounds(GetDockWindowRef((*dock)->window), kWindowContentRgn, &bounds),
              noErr);
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXXWindowInfo info{};
        return PXQueryXWindow(Xid(dock), &info) && info.mapped &&
               info.height == bounds.bottom - bounds.top && info.y == bounds.top &&
               info.x == bounds.left;
    })) << "the dock window at its new size";
    const UInt8 layerColour = SlotColour(dock, 4);
    ASSERT_NE(layerColour, 2);
    ASSERT_NE(ShowDockPaintWindow(), nullptr);
    Choose(FourCC("MN03"));
    Choose(FourCC("Penc"));
    StrokeIntoNameBar(dock, 0, 0);
    UInt8 bar = 0;
    ASSERT_EQ(GetNameBarColour(dock, 1, &bar), noErr);
    EXPECT_EQ(bar, 2) << "the stroke entered the name bar";
    EXPECT_EQ(SlotColour(dock, 0), 2);
    EXPECT_EQ(undoer_.GetPosition(), 1u);
    undoer_.Undo();
    ASSERT_EQ(GetNameBarColour(dock, 1, &bar), noErr);
    EXPECT_EQ(bar, layerColour);

    Choose(FourCC("MN04"));
    Choose(FourCC("Pain"));
    ClickNameBar(dock);
    EXPECT_EQ(SlotColour(dock, 4), 3) << "a click on the name bar fills the layer";
    EXPECT_EQ(undoer_.GetPosition(), 1u);
}

// A recording client hears the user open the palette with its menu command
// and close it with Close, which closes the active palette, not the dock.
TEST_F(DockPaintingTest, OpeningAndClosingThePaletteAreRecorded) {
    DockHandle dock = MakeShownDock();
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "2")) << "the recorder says it records";
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    Obey(kPaletteCommand);
    ASSERT_NE(GetDockPaintWindow(), nullptr);
    ASSERT_TRUE(PXTestWaitFor([] { return IsWindowActive(GetDockPaintWindow()->GetMacWindow()); }));
    PXCommandStatus status;
    FindCommandStatus(cmd_Close, &status);
    const Item close = ItemOf(status);
    EXPECT_TRUE(close.enabled);
    EXPECT_EQ(close.name, "Close");
    EXPECT_TRUE(ProcessMenuCommand(cmd_Close));
    EXPECT_EQ(GetDockPaintWindow(), nullptr);
    EXPECT_TRUE((*dock)->window && (*dock)->window->IsVisible()) << "the dock stays";
    for (const char* line : {"open type(cDPW)", "close type(cDPW)"})
        EXPECT_TRUE(recorder.WaitForLine(line)) << line << " in:\n" << recorder.printed;
    PXAEStopListening();
}

// A colour set imported while the palette is open shows in its swatch, and
// a double click on a colour or texture swatch asks for the preferences on
// that swatch's page.
TEST_F(DockPaintingTest, ThePaletteFollowsImportedColourSetsAndOpensTheirPreferences) {
    const fs::path folder = fs::path(getenv("HOME")) / "paint-colours";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ColourSet red{};
    ASSERT_EQ(GetColourSet(1, &red.highlight, &red.main, &red.shadow, &red.text), noErr);
    const ColourSet original = red;
    red.main = RGBColor{65535, 0, 0};
    ASSERT_EQ(SetColourSet(1, red), noErr);
    FSRef folderRef{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr),
              noErr);
    ASSERT_EQ(ExportColoursFile(&folderRef, CFSTR("Reds")), noErr);
    ASSERT_EQ(SetColourSet(1, original), noErr);

    ASSERT_NE(ShowDockPaintWindow(), nullptr);
    ASSERT_TRUE(PXTestWaitFor([] { return SwatchPixel(FourCC("MN01")) != 0; }));
    EXPECT_NE(SwatchPixel(FourCC("MN01")), 0xFF0000u);
    fs::path exported;
    for (const auto& entry : fs::directory_iterator(folder))
        exported = entry.path();
    FSRef fileRef{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(exported.c_str()), &fileRef, nullptr),
              noErr);
    ASSERT_EQ(ImportColoursFile(&fileRef), noErr);
    EXPECT_TRUE(PXTestWaitFor([] { return SwatchPixel(FourCC("MN01")) == 0xFF0000u; }))
        << "the imported colour set shows in its swatch";
    ASSERT_EQ(SetColourSet(1, original), noErr);

    struct Page {
        PaneIDT swatch;
        SInt16 page;
    } pages[] = {{FourCC("MN07"), 5}, {FourCC("TX03"), 6}};
    for (const Page& p : pages) {
        gPrefsPane = 1;
        auto* swatch =
            dynamic_cast<TSwatchBevelButton*>(GetDockPaintWindow()->FindPaneByID(p.swatch));
        ASSERT_NE(swatch, nullptr);
        Rect r{};
        ASSERT_TRUE(PXGetPaneGlobalRect(swatch, &r));
        const Point middle{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
        MovePointer(middle);
        Press(true);
        Press(false);
        Press(true, 60);
        Press(false);
        EXPECT_TRUE(PXTestWaitFor([&] { return gPrefsPane == p.page && TPrefsWindow::Get(); }))
            << "the preferences open on the swatch's page";
    }
    if (TPrefsWindow* prefs = TPrefsWindow::Get())
        prefs->AttemptClose();
    fs::remove_all(folder);
}

} // namespace
