// The ways a person opens an item's options window in a real dock window:
// Enter with items selected opens one window for each, as do the dock
// window's Item Options command, a script and pasting an item without a
// name; a new address item opens
// its window with the address field ready for typing; and after a screen
// change a window left on no screen comes back to its dock's screen.
#include "WindowedDockFixture.h"
#include "dockwindow/PXDockKeyboard.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXNewURLItems.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "model/PXDockFiles.h"
#include "model/PXItemInfo.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "scripting/PXScriptNotation.h"
#include "scripting/PXScriptingTables.h"
#include "settingsui/PXItemOptionsShowing.h"
#include "settingsui/PXItemOptionsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

namespace {

constexpr UInt16 kEnterKey = 76;
constexpr UniChar kEnterChar = 3;
constexpr SInt16 kCornerPlace = 3;
const SlotPosition kEditor = MakeSlotPosition(0, 0), kViewer = MakeSlotPosition(0, 1),
                   kEmpty = MakeSlotPosition(0, 2);

class ItemWindowOpeningsTest : public WindowedDockTest {
protected:
    void SetUp() override {
        WindowedDockTest::SetUp();
        InstallEditTextControls(); // as the program's start does
    }
    static TItemOptionsWindow* WindowOf(DockHandle dock, SlotPosition position) {
        return GetSlotRecord(dock, position, 1)->itemOptionsWindow;
    }
    static void Select(DockHandle dock, std::initializer_list<SlotPosition> positions) {
        for (SlotPosition position : positions)
            EXPECT_EQ(SelectSlot(dock, position, 1, false, false, false), noErr);
    }
    // Sends the program a script's command in its readable notation.
    static OSStatus RunScript(const std::string& text) {
        AEEventClass cls = 0;
        AEEventID id = 0;
        AERecord params = {typeNull, nullptr};
        std::string error;
        OSStatus err = PXParseScriptCommand(text, &cls, &id, &params, &error);
        AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
        AEAddressDesc target = {typeNull, nullptr};
        if (err == noErr)
            err = AECreateAppleEvent(cls, id, &target, kAutoGenerateReturnID, kAnyTransactionID,
                                     &event);
        long count = 0;
        AECountItems(&params, &count);
        for (long i = 1; err == noErr && i <= count; ++i) {
            AEKeyword key;
            AEDesc value = {typeNull, nullptr};
            AEGetNthDesc(&params, i, typeWildCard, &key, &value);
            AEPutParamDesc(&event, key, &value);
            AEDisposeDesc(&value);
        }
        if (err == noErr)
            err = AEDispatchAppleEvent(&event, &reply);
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&params);
        return err;
    }
};

TEST_F(ItemWindowOpeningsTest, EnterTheDocksCommandAndAScriptOpenTheItemsWindows) {
    DockHandle dock = MakeWindowedDock(CFSTR("Openings"));
    ASSERT_TRUE(dock && (*dock)->window);

    // Enter with two items selected: a window for each.
    Select(dock, {kEditor, kViewer});
    const UniChar enter = kEnterChar;
    EXPECT_TRUE(HandleDockKey((*dock)->window, kEnterKey, &enter, 1, 0, kDockKeyDown, 0));
    TItemOptionsWindow* editor = WindowOf(dock, kEditor);
    TItemOptionsWindow* viewer = WindowOf(dock, kViewer);
    ASSERT_TRUE(editor && viewer);
    EXPECT_NE(editor, viewer);
    EXPECT_EQ(alerts_, 0);
    editor->AttemptClose();
    viewer->AttemptClose();

    // The dock window's command, for its one selected item.
    ASSERT_EQ(DeselectAllSlots(dock, false, nullptr, false, false, false), noErr);
    Select(dock, {kViewer});
    PXCommandStatus status;
    ASSERT_TRUE(FindDockWindowCommandStatus(dock, FourCC("IOpt"), &status));
    EXPECT_TRUE(status.enabled);
    Boolean handled = false;
    EXPECT_EQ(ObeyDockWindowCommand(dock, FourCC("IOpt"), &handled), noErr);
    EXPECT_TRUE(handled);
    EXPECT_EQ(WindowOf(dock, kEditor), nullptr);
    ASSERT_NE(WindowOf(dock, kViewer), nullptr);
    WindowOf(dock, kViewer)->AttemptClose();

    // A script names the item's window.
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    EXPECT_EQ(RunScript("open OptionsWindow of item 1 of layer 1 of dock \"Openings\""), noErr);
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    ASSERT_NE(WindowOf(dock, kEditor), nullptr);
    DockHandle shownDock = nullptr;
    SlotPosition shown = -1;
    EXPECT_TRUE(
        IsItemOptionsWindow(WindowOf(dock, kEditor)->GetMacWindow(), &shownDock, nullptr, &shown));
    EXPECT_EQ(shownDock, dock);
    EXPECT_EQ(shown, kEditor);

    // A pasted item with a name of its own opens nothing; one without opens
    // its window to be named.
    ASSERT_EQ(PXPutClipboardText(CFSTR("Shopping list")), noErr);
    EXPECT_EQ(PasteClipboardIntoSlot(dock, kEmpty, 1, true, false), noErr);
    EXPECT_EQ(WindowOf(dock, kEmpty), nullptr);
    ASSERT_EQ(PXPutClipboardText(CFSTR("  ")), noErr);
    EXPECT_EQ(PasteClipboardIntoSlot(dock, kEmpty, 1, true, false), noErr);
    EXPECT_NE(WindowOf(dock, kEmpty), nullptr);

    // A screen change brings the window back from off every screen.
    TItemOptionsWindow* lost = WindowOf(dock, kEditor);
    lost->MoveWindowTo(-5000, -5000);
    ASSERT_FALSE(IsWindowOnScreen(lost->GetMacWindow()));
    ASSERT_EQ(RespondToScreenChange(), noErr);
    EXPECT_TRUE(IsWindowOnScreen(lost->GetMacWindow()));

    // Resetting the settings windows' places moves one that is on a screen.
    lost->MoveWindowTo(kCornerPlace, kCornerPlace);
    PlaceDockSettingsWindowsOnDockScreen(dock);
    Rect bounds{};
    ASSERT_EQ(GetWindowBounds(lost->GetMacWindow(), kWindowStructureRgn, &bounds), noErr);
    EXPECT_NE(bounds.left, kCornerPlace);
    EXPECT_TRUE(IsWindowOnScreen(lost->GetMacWindow()));
    DisposeDock(dock);
}

// The arrow steps the window to the next item, which the dock selects; an
// item of another kind gets a window of its own kind on the same page.
TEST_F(ItemWindowOpeningsTest, TheArrowStepsToTheNextItemOrAWindowOfItsKind) {
    DockHandle dock = MakeWindowedDock(CFSTR("Steps"));
    ASSERT_TRUE(dock && (*dock)->window);
    ASSERT_EQ(SetSlotURLString(dock, kEmpty, 1, CFSTR("https://example.org/"), true, false), noErr);
    ASSERT_EQ(ShowSlotOptionsWindow(dock, kEditor, 1), noErr);
    TItemOptionsWindow* window = WindowOf(dock, kEditor);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SetSlotLongProperty(dock, kEditor, 1, FourCC("pPAN"), 2, true, true), noErr);
    auto next = [](TItemOptionsWindow* w) {
        static_cast<LControl*>(w->FindPaneByID(FourCC("Forw")))->BroadcastValueMessage();
    };
    next(window);
    EXPECT_EQ(WindowOf(dock, kViewer), window) << "the same window edits the next item";
    EXPECT_EQ(WindowOf(dock, kEditor), nullptr);
    EXPECT_TRUE(IsSlotSelected(dock, kViewer, 1));
    next(window); // to the address item: the window is replaced
    TItemOptionsWindow* address = WindowOf(dock, kEmpty);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(WindowOf(dock, kViewer), nullptr) << "the file item's window closed";
    auto* panels = dynamic_cast<LMultiPanelView*>(address->FindPaneByID(kPanelsPane));
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->GetCurrentIndex(), 2) << "on the page the other window showed";
    SetSlotLongProperty(dock, kEmpty, 1, FourCC("pPAN"), 1, true, true);
    ASSERT_NE(panels->GetPanel(1), nullptr);
    EXPECT_NE(panels->GetPanel(1)->FindPaneByID(FourCC("URL ")), nullptr)
        << "an address item's window";
    DisposeDock(dock);
}

// A new address item: its window opens with the address field taking the
// keys typed, and the typed address is what the dock's file keeps.
TEST_F(ItemWindowOpeningsTest, ANewAddressItemTakesTheAddressTypedInItsWindow) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    DockHandle dock = MakeWindowedDock(CFSTR("Addresses"));
    ASSERT_TRUE(dock && (*dock)->window);
    ASSERT_EQ(NewURLItem(dock, kEmpty, 1), noErr);
    TItemOptionsWindow* window = WindowOf(dock, kEmpty);
    ASSERT_NE(window, nullptr);
    auto* panels = dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
    ASSERT_NE(panels, nullptr);
    LPane* field =
        panels->GetPanel(1) ? panels->GetPanel(1)->FindPaneByID(FourCC("URL ")) : nullptr;
    ASSERT_NE(field, nullptr);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(field->GetWidget()));
    ASSERT_TRUE(PXTestWaitFor([&] {
        GdkWindow* shown = gtk_widget_get_window(top);
        return shown && PXTestHasKeyboardFocus(gdk_x11_window_get_xid(shown)) &&
               gtk_widget_has_focus(GTK_WIDGET(field->GetWidget()));
    })) << "the address field has no keyboard focus";
    ASSERT_TRUE(PXTestTypeKeys("e x period o r g"));
    ASSERT_TRUE(PXTestWaitFor([&] {
        const SlotRecord* slot = GetSlotRecord(dock, kEmpty, 1);
        return slot->url && PXStringUTF8(slot->url) == "ex.org";
    })) << "the address typed did not reach the item";

    (*dock)->dirty = true;
    Boolean saved = false;
    ASSERT_EQ(SaveDock(dock, &saved), noErr);
    FSRef file;
    ASSERT_TRUE(GetDockFileRef(dock, &file));
    CFPropertyListRef list = nullptr;
    ASSERT_EQ(ReadPropertyListFile(&file, &list, kCFPropertyListImmutable), noErr);
    CFRef<CFPropertyListRef> held(list);
    CFRef<CFDataRef> bytes(
        CFPropertyListCreateData(nullptr, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    const std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)),
                           size_t(CFDataGetLength(bytes)));
    EXPECT_NE(text.find("<string>ex.org</string>"), std::string::npos)
        << "the dock file keeps the typed address";
    DisposeDock(dock);
}

} // namespace
