// A dock's options window made from a test layout whose two panels both show
// the dock's name and icon size ('pISZ'): a change through a panel's control
// reaches the dock, a change by a script and by undo reaches both panels (the
// hidden one too), each round of the edit cycle ends (the panels' setter calls
// are counted), values outside the control's range are clamped on the way to
// the model and never written back from it, the lock disables both panels, the
// panel buttons turn the page through the dock's stored pane without undo, and
// Return and the menu's Close close the window. The arrow re-points the window
// at the next dock, and an item's window follows its item to another place.
// The window is one of the program's own: its placement puts it at the alert
// position when its kept place lies on no screen, as the X server shows.
#include "app/PXCommands.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/UndoFixture.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/PanelViews.h"
#include "platform/ui/Toolkit.h"
#include "scripting/PXScriptClasses.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXItemOptionsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace {

constexpr ResIDT kTestDockOptions = 910;
constexpr ResIDT kTestItemOptions = 920;
constexpr OSType kIconSize = FourCC("pISZ");

int gSetterCalls = 0;

// A panel that shows the dock's icon size on its slider and sets it.
class IconSizePanel : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("TDPn");
    explicit IconSizePanel(const PXLayoutObject& object) : TSettingsPanel(object) {}
    void UpdatePropertyControl(OSType code) override {
        SInt32 size = 0;
        if (code == kIconSize && HasObject() &&
            GetDockLongProperty(mObject.dock, code, &size) == noErr)
            SetValueForPaneID(SInt32(code), size);
    }
    void UpdateAllControls() override {
        UpdatePropertyControl(kIconSize);
        TSettingsPanel::UpdateAllControls();
    }
    OSStatus ControlChanged(MessageT message, SInt32 value) override {
        if (OSType(message) != kIconSize)
            return noErr;
        ++gSetterCalls;
        return SetDockLongProperty(mObject.dock, kIconSize, value, false);
    }
};

// A panel that counts its refreshes.
class ItemPanel : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("TIPn");
    explicit ItemPanel(const PXLayoutObject& object) : TSettingsPanel(object) {}
    void UpdateAllControls() override {
        ++refreshes;
        TSettingsPanel::UpdateAllControls();
    }
    int refreshes = 0;
};

class SettingsPanelsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetBundlePath(bundle_.root.c_str());
        PXRegisterPaneClass_<IconSizePanel>();
        PXRegisterPaneClass_<ItemPanel>();
        InstallEditTextControls();
        gSetterCalls = 0;
    }
    void TearDown() override {
        PXSetBundlePath(nullptr);
        UndoTest::TearDown();
    }

    DockHandle DockWithIconSize(SInt32 size) {
        DockHandle dock = MakeDock(2, 1, 1);
        EXPECT_EQ(SetDockLongProperty(dock, kIconSize, size, true), noErr);
        return dock;
    }
    static LMultiPanelView* Panels(TDockOptionsWindow* window) {
        return dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
    }
    // Panel n's pane of that ID (the panel is made when first shown).
    static LPane* PaneOf(TDockOptionsWindow* window, UInt16 n, PaneIDT id) {
        LView* panel = Panels(window)->GetPanel(n);
        return panel ? panel->FindPaneByID(id) : nullptr;
    }
    static SInt32 Shown(TDockOptionsWindow* window, UInt16 n) {
        return PaneOf(window, n, kIconSize)->GetValue();
    }
    static SInt32 IconSize(DockHandle dock) {
        SInt32 size = 0;
        GetDockLongProperty(dock, kIconSize, &size);
        return size;
    }
    static OSStatus ScriptSets(DockHandle dock, OSType code, SInt32 value) {
        AEDesc data = {typeNull, nullptr};
        OSStatus err = AECreateDesc(typeSInt32, &value, sizeof value, &data);
        if (err == noErr)
            err = SetDockPropertyFromDesc(code, dock, &data);
        AEDisposeDesc(&data);
        return err;
    }

    LayoutBundle bundle_;
};

TEST_F(SettingsPanelsTest, EditsGoThroughTheModelToEveryOpenPanelAndTheCycleEnds) {
    DockHandle dock = DockWithIconSize(32);
    TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, kTestDockOptions);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ((*dock)->optionsWindow, window) << "the dock knows its window";
    EXPECT_EQ(OpenDockOptionsWindowFromLayout(dock, kTestDockOptions), window)
        << "one window per dock";

    // The second page through the panel buttons: stored as the dock's pane,
    // with nothing to undo.
    auto* toolbar = dynamic_cast<TToolbarControl*>(window->FindPaneByID(msg_PanelButton));
    ASSERT_NE(toolbar, nullptr);
    toolbar->ClickItem(2);
    EXPECT_EQ((*dock)->pane, 2);
    EXPECT_EQ(Panels(window)->GetCurrentIndex(), 2);
    EXPECT_EQ(undoer_.GetCount(), 0u);
    ASSERT_EQ(Shown(window, 1), 32);
    ASSERT_EQ(Shown(window, 2), 32);

    // The user drags panel 2's slider: one setter call, and the other
    // panel's refresh calls it once more with the value the dock holds.
    auto* slider = dynamic_cast<LControl*>(PaneOf(window, 2, kIconSize));
    slider->SetValueFromUser(64);
    EXPECT_EQ(IconSize(dock), 64);
    EXPECT_EQ(Shown(window, 1), 64) << "the hidden panel follows";
    EXPECT_EQ(gSetterCalls, 2);
    EXPECT_EQ(undoer_.GetCount(), 1u);

    // A script's change and undo reach both panels.
    gSetterCalls = 0;
    ASSERT_EQ(ScriptSets(dock, kIconSize, 96), noErr);
    EXPECT_EQ(Shown(window, 1), 96);
    EXPECT_EQ(Shown(window, 2), 96);
    undoer_.Undo();
    EXPECT_EQ(IconSize(dock), 32);
    EXPECT_EQ(Shown(window, 1), 32);
    EXPECT_EQ(Shown(window, 2), 32);
    EXPECT_EQ(IconSize(dock), 32) << "the refreshes wrote nothing back";

    // Out of the slider's range: what the user gives is clamped before the
    // setter; what a script stores is shown clamped and never written back.
    struct Case {
        const char* what;
        bool byUser;
        SInt32 given, stored, shown;
    } cases[] = {
        {"dragged past the end", true, 500, 128, 128},
        {"typed below the start", true, 2, 16, 16},
        {"stored beyond the end", false, 300, 300, 128},
        {"stored below the start", false, 4, 4, 16},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ScriptSets(dock, kIconSize, 64), noErr);
        gSetterCalls = 0;
        if (c.byUser)
            slider->SetValueFromUser(c.given);
        else
            ASSERT_EQ(ScriptSets(dock, kIconSize, c.given), noErr);
        EXPECT_EQ(IconSize(dock), c.stored) << c.what;
        EXPECT_EQ(Shown(window, 1), c.shown) << c.what;
        EXPECT_EQ(Shown(window, 2), c.shown) << c.what;
        EXPECT_EQ(gSetterCalls, c.byUser ? 2 : 0) << c.what;
    }

    // A script turns the page; the stored pane is not undone.
    const size_t undoable = undoer_.GetCount();
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pPAN"), 1, true), noErr);
    EXPECT_EQ(Panels(window)->GetCurrentIndex(), 1);
    EXPECT_EQ(toolbar->GetValue(), 1);
    EXPECT_EQ(undoer_.GetCount(), undoable);

    // The window's lock button locks the dock: both panels' sliders are
    // disabled and their captions say how to unlock.
    auto* lock = dynamic_cast<LControl*>(window->FindPaneByID(kLockButtonPane));
    ASSERT_NE(lock, nullptr);
    lock->BroadcastValueMessage();
    EXPECT_TRUE((*dock)->locked);
    for (UInt16 n : {1, 2}) {
        EXPECT_FALSE(PaneOf(window, n, kIconSize)->IsEnabled()) << "panel " << n;
        CFRef<CFStringRef> caption(PaneOf(window, n, kLockCaptionPane)->CopyCFDescriptor());
        EXPECT_EQ(PXStringUTF8(caption.get()), "Click the lock to allow changes.");
    }
    undoer_.Undo();
    EXPECT_TRUE(PaneOf(window, 2, kIconSize)->IsEnabled());

    // Return closes the window; the dock forgets it and keeps its place.
    // (A plain title: the test finds the window by its Latin-1 name.)
    const std::string title = "Dock Options Test";
    window->SetCFDescriptor(CFSTR("Dock Options Test"));
    window->Select();
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestWindowShown(getpid(), title); }));
    ASSERT_TRUE(PXTestPressReturnIn(getpid(), title));
    ASSERT_TRUE(PXTestWaitFor([&] { return (*dock)->optionsWindow == nullptr; }))
        << "Return closed the window";
    EXPECT_NE((*dock)->optionsWindowPosition.h + (*dock)->optionsWindowPosition.v, 0);
}

// Typing in one panel's name field renames the dock; the other panel's
// field and the title follow, the typed text is left as it is, and undo
// brings the old name back into both fields.
TEST_F(SettingsPanelsTest, TypingANameRenamesTheDockEverywhere) {
    DockHandle dock = DockWithIconSize(32);
    ASSERT_EQ(SetDockStringProperty(dock, FourCC("pnam"), CFSTR("Work"), true), noErr);
    (*dock)->pane = 2;
    TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, kTestDockOptions);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Panels(window)->GetCurrentIndex(), 2);
    // Shown, a panel's name field takes the typing.
    EXPECT_EQ(window->GetKeyboardPane(), PaneOf(window, 2, kNamePane));
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pPAN"), 1, true), noErr); // both panels made
    EXPECT_EQ(window->GetKeyboardPane(), PaneOf(window, 1, kNamePane));
    const auto nameIn = [&](UInt16 n) {
        return PXStringUTF8(CFRef<CFStringRef>(PaneOf(window, n, kNamePane)->CopyCFDescriptor()));
    };
    const auto title = [&] { return PXStringUTF8(CFRef<CFStringRef>(window->CopyCFDescriptor())); };
    EXPECT_EQ(nameIn(1), "Work");
    EXPECT_EQ(nameIn(2), "Work");
    EXPECT_EQ(title(), "\u201CWork\u201D Options");
    // As the user types a letter at the end.
    auto* field = GTK_EDITABLE(PaneOf(window, 1, kNamePane)->GetWidget());
    gint end = 4;
    gtk_editable_insert_text(field, "s", 1, &end);
    CFRef<CFStringRef> name(window->CopyObjectName());
    EXPECT_EQ(PXStringUTF8(name.get()), "Works");
    EXPECT_EQ(nameIn(1), "Works");
    EXPECT_EQ(nameIn(2), "Works");
    EXPECT_EQ(title(), "\u201CWorks\u201D Options");
    undoer_.Undo();
    EXPECT_EQ(nameIn(1), "Work");
    EXPECT_EQ(nameIn(2), "Work");
    window->AttemptClose();
}

// The arrow re-points the window at the next dock (around the end), on the
// same page; a dock that has a window of its own gets that one forward and
// this one closes.
TEST_F(SettingsPanelsTest, TheArrowStepsToTheNextDockOrItsOwnWindow) {
    DockHandle first = DockWithIconSize(32);
    DockHandle second = DockWithIconSize(80);
    (*first)->pane = 2;
    TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(first, kTestDockOptions);
    ASSERT_NE(window, nullptr);
    auto* next = dynamic_cast<LControl*>(window->FindPaneByID(msg_NextObject));
    ASSERT_NE(next, nullptr);
    next->BroadcastValueMessage();
    EXPECT_EQ(window->GetDock(), second);
    EXPECT_EQ((*first)->optionsWindow, nullptr);
    EXPECT_EQ((*second)->optionsWindow, window);
    EXPECT_EQ(Shown(window, 2), 80) << "the panels show the new dock";
    EXPECT_EQ((*second)->pane, 2) << "the same page";
    EXPECT_EQ(IconSize(second), 80);
    EXPECT_EQ(IconSize(first), 32);
    EXPECT_EQ(undoer_.GetCount(), 0u) << "re-pointing changes no setting";
    next->BroadcastValueMessage(); // around the end, back to the first
    EXPECT_EQ(window->GetDock(), first);
    EXPECT_EQ(Shown(window, 2), 32);

    TDockOptionsWindow* other = OpenDockOptionsWindowFromLayout(second, kTestDockOptions);
    ASSERT_NE(other, nullptr);
    next->BroadcastValueMessage();
    EXPECT_EQ((*first)->optionsWindow, nullptr) << "this window closed";
    EXPECT_EQ((*second)->optionsWindow, other);
    // Left open: disposing the docks at the end takes the window along.
}

// An item's window follows the item when it moves to another place: the
// slot there holds the window and the panel edits the item there. Two items
// that change places each keep their own window, whichever is told first.
TEST_F(SettingsPanelsTest, AnItemWindowFollowsItsItem) {
    DockHandle dock = DockWithIconSize(32);
    Fill(dock, 0, 0, 1, "alpha");
    Fill(dock, 0, 1, 1, "beta");
    const SlotPosition left = MakeSlotPosition(0, 0), right = MakeSlotPosition(0, 1);
    TItemOptionsWindow* alpha = OpenItemOptionsWindowFromLayout(dock, 1, left, kTestItemOptions);
    TItemOptionsWindow* beta = OpenItemOptionsWindowFromLayout(dock, 1, right, kTestItemOptions);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->itemOptionsWindow, alpha);
    auto* panel = dynamic_cast<ItemPanel*>(alpha->FindPaneByID(FourCC("P920")));
    ASSERT_NE(panel, nullptr);
    const int refreshes = panel->refreshes;
    // The model exchanges the whole slot records, back-pointers with them,
    // then tells each window where its item went.
    std::swap(*Slot(dock, 0, 0, 1), *Slot(dock, 0, 1, 1));
    ItemOptionsWindowSetSlotPosition(alpha, right);
    EXPECT_EQ(panel->GetEditedObject().position, right);
    EXPECT_EQ(panel->refreshes, refreshes + 1);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->itemOptionsWindow, alpha);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->itemOptionsWindow, beta) << "the other item keeps its window";
    ItemOptionsWindowSetSlotPosition(beta, left);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->itemOptionsWindow, beta);
    CloseItemOptionsWindow(alpha);
    EXPECT_EQ(Slot(dock, 0, 1, 1)->itemOptionsWindow, nullptr);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->itemOptionsWindow, beta);
    CloseItemOptionsWindow(beta);
    EXPECT_EQ(Slot(dock, 0, 0, 1)->itemOptionsWindow, nullptr);
    // An empty slot has no options.
    EXPECT_EQ(OpenItemOptionsWindowFromLayout(dock, 1, MakeSlotPosition(0, 1), kTestItemOptions) ==
                  nullptr,
              Slot(dock, 0, 1, 1)->creator == kEmptySlotCode);
}

TEST_F(SettingsPanelsTest, AKeptPlaceOnNoScreenGivesTheAlertPosition) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    const Rect screen = PXGetMainScreenBounds();
    struct Case {
        const char* what;
        Point kept;
        bool atKept;
    } cases[] = {
        {"kept on the screen", {150, 120}, true},
        {"kept off every screen", {-4000, -4000}, false},
        {"none kept", {0, 0}, false},
    };
    for (const Case& c : cases) {
        DockHandle dock = DockWithIconSize(32);
        (*dock)->optionsWindowPosition = c.kept;
        TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, kTestDockOptions);
        ASSERT_NE(window, nullptr) << c.what;
        Rect bounds;
        window->GetGlobalBounds(bounds);
        const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
        const int left =
            c.atKept ? c.kept.h : screen.left + (screen.right - screen.left - width) / 2;
        const int top =
            c.atKept ? c.kept.v : screen.top + std::max(0, screen.bottom - screen.top - height) / 3;
        EXPECT_EQ(bounds.left, left) << c.what;
        EXPECT_EQ(bounds.top, top) << c.what;
        // Where the X server shows it.
        Display* display = PXTestOpenDisplay();
        ASSERT_NE(display, nullptr);
        const bool placed = PXTestWaitFor([&] {
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display, window->GetXWindowID(), DefaultRootWindow(display), 0, 0,
                                  &x, &y, &child);
            return x == left && y == top;
        });
        EXPECT_TRUE(placed) << c.what;
        // Moved elsewhere, the window's place is kept for the dock at once.
        XMoveWindow(display, window->GetXWindowID(), left + 40, top + 30);
        XFlush(display);
        EXPECT_TRUE(PXTestWaitFor([&] {
            const Point kept = (*dock)->optionsWindowPosition;
            return kept.h == left + 40 && kept.v == top + 30;
        })) << c.what;
        XCloseDisplay(display);
        // The menu's Close is the active window's.
        ASSERT_TRUE(PXTestWaitFor([&] { return TSettingsWindow::GetActive() == window; }))
            << c.what;
        PXCommandStatus status;
        FindCommandStatus(cmd_Close, &status);
        EXPECT_TRUE(status.enabled);
        EXPECT_EQ(PXStringUTF8(status.name), "Close");
        EXPECT_TRUE(ProcessMenuCommand(cmd_Close));
        EXPECT_EQ((*dock)->optionsWindow, nullptr) << c.what;
    }
}

} // namespace
