// The program's visibility, hot keys, script, window-manager and drawer
// panels in a test dock options window for a real dock: each control shows
// the dock's setting, a change of each kind of control (check box, radio
// button, slider with its caption, hot-key button, the application list
// edited in place) reaches the dock and comes back into the control on undo
// and redo, editing the list is recorded for a recording client, the dock's
// lock greys every editable control, and the window-manager groups the
// system lacks stay disabled.
#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "autodocks/PXAppListDataBrowser.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXGlobals.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/UndoFixture.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "scripting/PXScriptingTables.h"
#include "settingsui/PXDockBehaviourPanels.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "support/ApplicationChooser.h"
#include "support/DockValues.h"
#include "support/HotKeyDialogDriver.h"
#include "support/LayoutBundle.h"
#include "support/RecordingClient.h"
#include "support/TestEnvironment.h"
#include "support/ToolkitLeaks.h"
#include "windows/EditTextControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr ResIDT kBehaviourWindow = 913;
constexpr UInt16 kVisibilityPage = 1, kHotKeysPage = 2, kScriptPage = 3, kWindowManagerPage = 4,
                 kDrawerPage = 5;
constexpr SInt8 kKeyJ = 38, kKeyK = 40, kDeleteKey = 51, kReturnKey = 36;
constexpr CommandT kClearCommand = 15;
constexpr OSType kList = FourCC("pVPL");

CFArrayRef AppList(std::vector<std::vector<const char*>> entries) {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const auto& entry : entries) {
        const CFRef<CFMutableArrayRef> row(
            CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (const char* text : entry)
            CFArrayAppendValue(row, CFRef<CFStringRef>(CFStringCreateWithCString(
                                                           nullptr, text, kCFStringEncodingUTF8))
                                        .get());
        CFArrayAppendValue(list, row);
    }
    return list;
}

PaneIDT Code(const char* id) {
    return PaneIDT((UInt32(UInt8(id[0])) << 24) | (UInt32(UInt8(id[1])) << 16) |
                   (UInt32(UInt8(id[2])) << 8) | UInt8(id[3]));
}

CFIndex DockListCount(DockHandle dock) {
    return (*dock)->visibilityList ? CFArrayGetCount((*dock)->visibilityList) : 0;
}

class DockBehaviourPanelsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        bundle_.LinkProgramResources(); // the panels' layouts, the key-entry dialog
        PXSetBundlePath(bundle_.root.c_str());
        InstallEditTextControls();
    }
    void TearDown() override {
        PXSetBundlePath(nullptr);
        UndoTest::TearDown();
    }

    // The window for the dock with every panel made, the first shown.
    TDockOptionsWindow* Open(DockHandle dock) {
        TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, kBehaviourWindow);
        for (SInt32 page = kDrawerPage; window && page >= 1; --page)
            EXPECT_EQ(SetDockLongProperty(dock, FourCC("pPAN"), page, true), noErr);
        return window;
    }
    static LView* Panel(TDockOptionsWindow* window, UInt16 page) {
        auto* panels = dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
        return panels ? panels->GetPanel(page) : nullptr;
    }
    static LControl* Control(TDockOptionsWindow* window, UInt16 page, const char* id) {
        LView* panel = Panel(window, page);
        return panel ? dynamic_cast<LControl*>(panel->FindPaneByID(Code(id))) : nullptr;
    }
    static std::string Text(TDockOptionsWindow* window, UInt16 page, PaneIDT id) {
        LView* panel = Panel(window, page);
        LPane* pane = panel ? panel->FindPaneByID(id) : nullptr;
        return pane ? PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor()).get()) : "?";
    }

    LayoutBundle bundle_;
};

TEST_F(DockBehaviourPanelsTest, EachKindOfControlEditsTheDockAndFollowsUndoAndRedo) {
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pSFP"), FourCC("pShN"), true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pUTR"), true, true), noErr);
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pTRN"), 128, true), noErr);
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pDRM"), FourCC("Rigt"), true), noErr);
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pDRS"), 0, true), noErr);
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pWEB"), FourCC("EHid"), true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pSAS"), false, true), noErr);
    TDockOptionsWindow* window = Open(dock);
    ASSERT_NE(window, nullptr);
    for (UInt16 page = kVisibilityPage; page <= kDrawerPage; ++page)
        ASSERT_NE(Panel(window, page), nullptr) << "page " << page;

    // What the panels show of the dock: exactly one radio button of a group
    // is on, and the captions say the sliders' values in words.
    struct Shown {
        UInt16 page;
        const char* pane;
        SInt32 value;
    } shown[] = {
        {kVisibilityPage, "pShN", 1},    {kVisibilityPage, "pShA", 0},
        {kVisibilityPage, "pUTR", 1},    {kVisibilityPage, "pTRN", 128},
        {kDrawerPage, "DRig", 1},        {kDrawerPage, "DBot", 0},
        {kDrawerPage, "pDRS", 0},        {kWindowManagerPage, "EHid", 1},
        {kWindowManagerPage, "ENor", 0}, {kWindowManagerPage, "pSAS", 0},
    };
    for (const Shown& s : shown) {
        LControl* control = Control(window, s.page, s.pane);
        ASSERT_NE(control, nullptr) << s.pane;
        EXPECT_EQ(control->GetValue(), s.value) << s.pane;
    }
    EXPECT_EQ(Text(window, kVisibilityPage, FourCC("TRND")), "50%");
    EXPECT_EQ(Text(window, kDrawerPage, FourCC("DRSD")), "2.0 seconds");

    // The user changes one control; undo and redo bring the control back.
    struct Edit {
        const char* what;
        UInt16 page;
        char pane[5];
        SInt32 given;
        OSType code;
        SInt32 stored;
        PaneIDT caption;
        const char* captionText;
    } edits[] = {
        {"check box", kWindowManagerPage, "pSAS", 1, FourCC("pSAS"), 1, 0, nullptr},
        {"radio button", kDrawerPage, "DLef", 1, FourCC("pDRM"), SInt32(FourCC("Left")), 0,
         nullptr},
        {"radio button of the rule", kVisibilityPage, "pShO", 1, FourCC("pSFP"),
         SInt32(FourCC("pShO")), 0, nullptr},
        {"slider", kDrawerPage, "pDRS", 255, FourCC("pDRS"), 255, FourCC("DRSD"), "0.0 seconds"},
        {"translucency slider", kVisibilityPage, "pTRN", 51, FourCC("pTRN"), 51, FourCC("TRND"),
         "20%"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        LControl* control = Control(window, e.page, e.pane);
        ASSERT_NE(control, nullptr);
        const SInt32 oldStored = DockValue(dock, e.code);
        const SInt32 oldShown = control->GetValue();
        const std::string oldCaption = e.caption ? Text(window, e.page, e.caption) : "";
        const size_t undoable = undoer_.GetCount();
        control->SetValueFromUser(e.given);
        EXPECT_EQ(DockValue(dock, e.code), e.stored);
        EXPECT_EQ(undoer_.GetCount(), undoable + 1) << "one undo step";
        EXPECT_TRUE((*dock)->dirty);
        if (e.caption) {
            EXPECT_EQ(Text(window, e.page, e.caption), e.captionText);
        }
        undoer_.Undo();
        EXPECT_EQ(DockValue(dock, e.code), oldStored);
        EXPECT_EQ(control->GetValue(), oldShown) << "undo shows the old value";
        if (e.caption) {
            EXPECT_EQ(Text(window, e.page, e.caption), oldCaption);
        }
        undoer_.Redo();
        EXPECT_EQ(DockValue(dock, e.code), e.stored);
        EXPECT_EQ(control->GetValue(), e.given) << "redo shows the new value";
    }
    // One edge is on at a time, whichever the model holds.
    EXPECT_EQ(Control(window, kDrawerPage, "DRig")->GetValue(), 0);
    EXPECT_EQ(Control(window, kDrawerPage, "DLef")->GetValue(), 1);

    // Stepped on to another dock, every page shows that dock.
    DockHandle other = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockEnumProperty(other, FourCC("pDRM"), FourCC("Top "), true), noErr);
    ASSERT_EQ(SetDockLongProperty(other, FourCC("pDRS"), 51, true), noErr);
    CFRef<CFArrayRef> list(AppList({{"Firefox"}}));
    ASSERT_EQ(SetDockArrayProperty(other, kList, list.get(), true), noErr);
    window->SetDock(other);
    EXPECT_EQ(Control(window, kDrawerPage, "DTop")->GetValue(), 1);
    EXPECT_EQ(Control(window, kDrawerPage, "DLef")->GetValue(), 0);
    EXPECT_EQ(Text(window, kDrawerPage, FourCC("DRSD")), "1.6 seconds");
    EXPECT_EQ(Control(window, kVisibilityPage, "pShA")->GetValue(), 1);
    auto* browser = dynamic_cast<TAppListDataBrowser*>(Control(window, kVisibilityPage, "pVPL"));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->CountItems(kDataBrowserItemAnyState), 1u);
    window->AttemptClose();
}

// The background translucency slider refreshes a translucent dock's shadow
// at once (its outline follows what is drawn); an opaque dock's waits.
TEST_F(DockBehaviourPanelsTest, BackgroundTranslucencyRefreshesATranslucentDocksShadow) {
    for (bool translucent : {true, false}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        DockHandle dock = MakeDock(2, 1, 1);
        ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pUTR"), translucent, true), noErr);
        TDockOptionsWindow* window = Open(dock);
        ASSERT_NE(window, nullptr);
        (*dock)->shadowNeedsRefresh = true;
        Control(window, kVisibilityPage, "pTRN")->SetValueFromUser(200);
        EXPECT_EQ(DockValue(dock, FourCC("pTRN")), 200);
        EXPECT_EQ(bool((*dock)->shadowNeedsRefresh), !translucent);
        window->AttemptClose();
    }
}

// The list shows the dock's applications; removing the selected one stores
// the list with undo, records it for a recording client, and undo and redo
// bring the rows back and take them away again.
TEST_F(DockBehaviourPanelsTest, TheApplicationListIsEditedInPlaceAndRecorded) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    DockHandle dock = MakeDock(2, 1, 1);
    CFRef<CFArrayRef> list(AppList({{"APPL", "Abc1"}, {"APPL", "Abc2", "org.example.two"}}));
    ASSERT_EQ(SetDockArrayProperty(dock, kList, list.get(), true), noErr);
    TDockOptionsWindow* window = Open(dock);
    ASSERT_NE(window, nullptr);
    auto* browser = dynamic_cast<TAppListDataBrowser*>(Control(window, kVisibilityPage, "pVPL"));
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->CountItems(kDataBrowserItemAnyState), 2u);

    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "1")) << "the recorder says it records";
    gHandlingAppleEvent = false; // as the event loop's next idle pass does

    browser->SetSelection({browser->GetItemAt(1)});
    auto* remove = dynamic_cast<LPushButton*>(Control(window, kVisibilityPage, "Remo"));
    ASSERT_NE(remove, nullptr);
    remove->SimulateClick();
    EXPECT_EQ(DockListCount(dock), 1);
    EXPECT_EQ(browser->CountItems(kDataBrowserItemAnyState), 1u);
    EXPECT_EQ(undoer_.GetCount(), 1u);
    EXPECT_TRUE((*dock)->dirty);
    EXPECT_TRUE(recorder.WaitForLine("set VisibilityList")) << recorder.printed;
    PXAEStopListening();

    undoer_.Undo();
    EXPECT_EQ(DockListCount(dock), 2);
    EXPECT_EQ(browser->CountItems(kDataBrowserItemAnyState), 2u) << "the list follows undo";
    undoer_.Redo();
    EXPECT_EQ(DockListCount(dock), 1);
    EXPECT_EQ(browser->CountItems(kDataBrowserItemAnyState), 1u) << "the list follows redo";

    // A script's new list reaches the open list too.
    CFRef<CFArrayRef> scripted(AppList({{"Firefox"}, {"APPL", "Abc1"}, {"APPL", "Abc3"}}));
    ASSERT_EQ(SetDockArrayProperty(dock, kList, scripted.get(), true), noErr);
    EXPECT_EQ(browser->CountItems(kDataBrowserItemAnyState), 3u);

    // Shown, the panel gives the list the keys: Delete removes the selected
    // application as Remove does, and the menu's Clear is enabled for it.
    window->Select();
    ASSERT_TRUE(PXTestWaitFor([&] { return PXTestHasKeyboardFocus(window->GetXWindowID()); }));
    EXPECT_EQ(window->GetKeyboardPane(), browser);
    browser->SetSelection({browser->GetItemAt(1)});
    PXCommandStatus clear;
    EXPECT_TRUE(window->FindMenuCommandStatus(kClearCommand, &clear));
    EXPECT_TRUE(clear.enabled);
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Open());
    keyboard.Press(Chord(kDeleteKey, false, false, false));
    EXPECT_TRUE(PXTestWaitFor([&] { return DockListCount(dock) == 2; }));
    EXPECT_EQ(browser->CountItems(kDataBrowserItemAnyState), 2u);
    EXPECT_TRUE(window->FindMenuCommandStatus(kClearCommand, &clear));
    EXPECT_FALSE(clear.enabled) << "nothing is selected any more";

    // Return asks for an application to add instead of closing the window;
    // cancelled, nothing changes.
    const size_t undoable = undoer_.GetCount();
    {
        ApplicationChooserCanceller canceller;
        canceller.Start();
        keyboard.Press(Chord(kReturnKey, false, false, false));
        EXPECT_TRUE(PXTestWaitFor([&] { return canceller.Cancelled(); }))
            << "the application chooser was shown";
    }
    EXPECT_EQ((*dock)->optionsWindow, window) << "the window stays open";
    EXPECT_EQ(DockListCount(dock), 2);
    EXPECT_EQ(undoer_.GetCount(), undoable);
    window->AttemptClose();
}

// A hot-key button runs the key-entry dialog with the program's hot keys
// off: a new key is stored with undo and titles the button on both hot-key
// pages; the dock's own key, pressed in the dialog, is entered there instead
// of hiding the dock, and confirming it changes nothing.
TEST_F(DockBehaviourPanelsTest, AHotKeyButtonEntersTheKeyAndShowsItInWords) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Open());
    gStartupFinished = true;
    PXSetAlertResponder(nullptr, nullptr); // the dialog is the user's
    DockHandle dock = MakeDock(2, 1, 1);
    const HotKeyChord hideKey = Chord(kKeyJ, true, true, false);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pUHK"), true, true), noErr);
    ASSERT_EQ(SetDockHotKeyProperty(dock, FourCC("pHHK"), &hideKey, true, false), noErr);
    ASSERT_EQ(RegisterHotKeys(), noErr);
    const SInt32 registered = CountRegisteredHotKeys();
    ASSERT_GE(registered, 1);
    TDockOptionsWindow* window = Open(dock);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pPAN"), kHotKeysPage, true), noErr);
    auto* button = dynamic_cast<LPushButton*>(Control(window, kHotKeysPage, "pHHK"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Text(window, kHotKeysPage, FourCC("pHHK")), Words(hideKey));
    EXPECT_EQ(Text(window, kScriptPage, FourCC("pHHK")), Words(hideKey));
    (*dock)->dirty = false;

    HotKeyChord none{};
    none.none = true;
    struct Case {
        const char* what;
        HotKeyChord typed;
        size_t undoSteps;
    } cases[] = {
        {"the dock's own key", hideKey, 0},
        {"a new key", Chord(kKeyK, false, true, true), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t undoable = undoer_.GetCount();
        HotKeyDialogDriver driver{&keyboard, none, c.typed, 1};
        driver.Start();
        button->SimulateClick();
        driver.Stop();
        EXPECT_TRUE(driver.shown) << "the dialog did not show the key typed";
        EXPECT_FALSE((*dock)->hidden) << "the hot key ran while the dialog was open";
        HotKeyChord stored;
        ASSERT_EQ(GetDockHotKeyProperty(dock, FourCC("pHHK"), &stored), noErr);
        EXPECT_TRUE(EqualHotKeyChords(stored, c.typed)) << Words(stored);
        EXPECT_EQ(undoer_.GetCount(), undoable + c.undoSteps);
        EXPECT_EQ((*dock)->dirty, c.undoSteps != 0);
        EXPECT_EQ(Text(window, kHotKeysPage, FourCC("pHHK")), Words(c.typed));
        EXPECT_EQ(Text(window, kScriptPage, FourCC("pHHK")), Words(c.typed));
        EXPECT_EQ(CountRegisteredHotKeys(), registered) << "the keys are registered again";
    }
    undoer_.Undo();
    EXPECT_EQ(Text(window, kHotKeysPage, FourCC("pHHK")), Words(hideKey)) << "undo retitles";
    EXPECT_EQ(Text(window, kScriptPage, FourCC("pHHK")), Words(hideKey));
    window->AttemptClose();
    EXPECT_EQ(UnregisterHotKeys(), noErr);
    gStartupFinished = false;
}

// Locked, the dock's panels grey every editable control; unlocked, they
// come back, except what stays off for another reason: window translucency
// while translucency is off, and the groups the system lacks.
TEST_F(DockBehaviourPanelsTest, ALockedDockGreysThePanelsControls) {
    DockHandle dock = MakeDock(2, 1, 1);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pUTR"), false, true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pDRW"), true, true), noErr);
    TDockOptionsWindow* window = Open(dock);
    ASSERT_NE(window, nullptr);
    struct Pane {
        UInt16 page;
        char id[5];
        bool enabledUnlocked;
    } panes[] = {
        {kVisibilityPage, "pShA", true},     {kVisibilityPage, "pVPL", true},
        {kVisibilityPage, "Add ", true},     {kVisibilityPage, "Remo", true},
        {kVisibilityPage, "pUTR", true},     {kVisibilityPage, "pWTR", false},
        {kVisibilityPage, "pTRN", false},    {kHotKeysPage, "pUHK", true},
        {kHotKeysPage, "pHHK", true},        {kScriptPage, "pMHK", true},
        {kWindowManagerPage, "pSAS", true},  {kWindowManagerPage, "pIEX", true},
        {kWindowManagerPage, "ENor", false}, {kWindowManagerPage, "NNor", false},
        {kDrawerPage, "pDRW", true},         {kDrawerPage, "DTop", true},
        {kDrawerPage, "pDRS", true},         {kDrawerPage, "pMEO", true},
    };
    auto* lock = dynamic_cast<LControl*>(window->FindPaneByID(kLockButtonPane));
    ASSERT_NE(lock, nullptr);
    for (bool locked : {false, true, false}) {
        if (locked != bool((*dock)->locked))
            lock->BroadcastValueMessage();
        ASSERT_EQ(bool((*dock)->locked), locked);
        for (const Pane& p : panes) {
            LControl* control = Control(window, p.page, p.id);
            ASSERT_NE(control, nullptr) << p.id;
            EXPECT_EQ(control->IsEnabled(), !locked && p.enabledUnlocked)
                << p.id << (locked ? " locked" : " unlocked");
        }
    }
    // Translucency on makes its levels usable.
    Control(window, kVisibilityPage, "pUTR")->SetValueFromUser(1);
    EXPECT_TRUE(Control(window, kVisibilityPage, "pWTR")->IsEnabled());
    window->AttemptClose();
}

// Which window-manager controls can be used depends on the system's version.
TEST_F(DockBehaviourPanelsTest, TheWindowManagerPanelOffersWhatTheSystemHas) {
    const UInt32 saved = gSystemVersion;
    struct Case {
        UInt32 version;
        bool windowGroup, desktopGroup, allSpaces, ignoreOverviews;
    } cases[] = {
        {0x1048, true, true, false, false},
        {0x1058, true, false, true, false},
        {0x1068, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        gSystemVersion = c.version;
        DockHandle dock = MakeDock(2, 1, 1);
        TDockOptionsWindow* window = Open(dock);
        ASSERT_NE(window, nullptr);
        const auto enabled = [&](const char* id) {
            return Panel(window, kWindowManagerPage)->FindPaneByID(Code(id))->IsEnabled();
        };
        for (const char* id : {"WNam", "ENor", "EHid", "EAwM", "EDoM"})
            EXPECT_EQ(enabled(id), c.windowGroup) << id;
        for (const char* id : {"DNam", "NNor", "NDoM"})
            EXPECT_EQ(enabled(id), c.desktopGroup) << id;
        EXPECT_EQ(enabled("pSAS"), c.allSpaces);
        EXPECT_EQ(enabled("pIEX"), c.ignoreOverviews);
        window->AttemptClose();
    }
    gSystemVersion = saved;
}

TEST(DockBehaviourCaptionsTest, CaptionsSayTheValuesInWords) {
    PXSetBundlePath(PX_BUNDLE_DIR);
    struct Case {
        CFStringRef (*caption)(SInt32);
        SInt32 value;
        const char* text;
    } cases[] = {
        {CopyPercentCaption, 0, "0%"},
        {CopyPercentCaption, 255, "100%"},
        {CopyPercentCaption, 254, "99%"},
        {CopyDrawerSpeedCaption, 0, "2.0 seconds"},
        {CopyDrawerSpeedCaption, 255, "0.0 seconds"},
        {CopyDrawerSpeedCaption, 51, "1.6 seconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PXStringUTF8(CFRef<CFStringRef>(c.caption(c.value)).get()), c.text) << c.value;
    PXSetBundlePath(nullptr);
}

} // namespace
