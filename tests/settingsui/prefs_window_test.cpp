// The preferences window: one window, opened on the page kept while the
// program runs, its toolbar turning pages through the 'pPAN' preference
// without undo and retitling the window; a page whose layout is missing
// shows empty, and a page may show two panels. The base of the preference
// panels shows and sets Boolean and integer preferences by the pane IDs of
// their controls, with undo, in every open panel (hidden ones too), and
// hears the window's broadcasts apart from its controls' messages.
// Resetting the settings windows' places brings a moved dock options window
// and the preferences window back to their standard places, which they keep.
#include "app/PXInit.h"
#include "model/UndoFixture.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXPrefsPanels.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "theme/PXThemes.h"
#include "windows/EditTextControl.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace {

constexpr ResIDT kTestPrefsWindow = 930;

std::map<MessageT, int> gBroadcasts;
std::vector<MessageT> gControlMessages;

// A preference panel that counts the window's broadcasts and notes the
// messages of its controls that the base does not take.
class TestPrefsPanel : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("TPPn");
    explicit TestPrefsPanel(const PXLayoutObject& object) : TPrefsPanel(object) {}
    void ColoursChanged() override { ++gBroadcasts[msg_PrefsColoursChanged]; }
    void TexturesChanged() override { ++gBroadcasts[msg_PrefsTexturesChanged]; }
    void ThemesChanged() override { ++gBroadcasts[msg_PrefsThemesChanged]; }
    void VersionCheckStatusChanged() override { ++gBroadcasts[msg_PrefsVersionCheckChanged]; }
    OSStatus ControlChanged(MessageT message, SInt32 value) override {
        if (!IsPlainPrefCode(OSType(message)))
            gControlMessages.push_back(message);
        return TPrefsPanel::ControlChanged(message, value);
    }
};

// A dock options panel that shows nothing.
class PlainDockPanel : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("TDPn");
    explicit PlainDockPanel(const PXLayoutObject& object) : TSettingsPanel(object) {}
};

class PrefsWindowTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        gPrefsPane = 0; // as at launch
        InstallEditTextControls();
        PXRegisterPaneClass_<TestPrefsPanel>();
        PXRegisterPaneClass_<PlainDockPanel>();
        gBroadcasts.clear();
        gControlMessages.clear();
    }
    void TearDown() override {
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
        PXSetBundlePath(nullptr);
        ReleasePreferences();
        UndoTest::TearDown();
    }
    static LMultiPanelView* Panels(TPrefsWindow* window) {
        return dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
    }
    static TToolbarControl* Toolbar(TPrefsWindow* window) {
        return dynamic_cast<TToolbarControl*>(window->FindPaneByID(msg_PanelButton));
    }
    static std::string Title(TPrefsWindow* window) {
        return PXStringUTF8(CFRef<CFStringRef>(window->CopyCFDescriptor()));
    }
    // Where the X server shows the window's content.
    static PXXWindowInfo OnServer(unsigned long xid) {
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(xid, &info);
        return info;
    }
    // The window moved by the window manager, as the user drags it.
    static void Drag(unsigned long xid, int x, int y) {
        Display* display = PXTestOpenDisplay();
        ASSERT_NE(display, nullptr);
        XMoveWindow(display, xid, x, y);
        XCloseDisplay(display);
    }
    // The top-left of the alert position of a window of that size on the
    // main screen.
    static Point AlertPosition(const PXXWindowInfo& window) {
        const Rect screen = PXGetMainScreenBounds();
        return Point{
            SInt16(screen.top + std::max(0, screen.bottom - screen.top - window.height) / 3),
            SInt16(screen.left + (screen.right - screen.left - window.width) / 2)};
    }
    // The control of that ID on page n (made when first shown).
    template <size_t N>
    static LControl* ControlOn(TPrefsWindow* window, UInt16 n, const char (&id)[N]) {
        LView* page = Panels(window)->GetPanel(n);
        return page ? dynamic_cast<LControl*>(page->FindPaneByID(FourCC(id))) : nullptr;
    }
};

TEST_F(PrefsWindowTest, OpensOnceOnTheKeptPageAndItsToolbarTurnsPagesWithoutUndo) {
    PXSetBundlePath(PX_BUNDLE_DIR);
    ASSERT_EQ(ShowPreferencesWindow(), noErr);
    TPrefsWindow* window = TPrefsWindow::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsPrefsWindow(window->GetMacWindow()));
    EXPECT_FALSE(IsPrefsWindow(nullptr));
    EXPECT_TRUE(window->IsVisible());
    ASSERT_EQ(Toolbar(window)->GetItemCount(), kPrefsPageCount);
    EXPECT_EQ(Toolbar(window)->GetValue(), 1) << "a launch starts on page 1";
    EXPECT_EQ(Panels(window)->GetCurrentIndex(), 1);
    EXPECT_EQ(Title(window), "General");

    const size_t undoSteps = undoer_.GetCount();
    Toolbar(window)->ClickItem(kPrefsTrashPage);
    EXPECT_EQ(gPrefsPane, kPrefsTrashPage);
    EXPECT_EQ(Panels(window)->GetCurrentIndex(), kPrefsTrashPage);
    EXPECT_EQ(Title(window), "Trash");
    EXPECT_EQ(undoer_.GetCount(), undoSteps) << "turning a page is no edit";

    // A script turns the page through the same preference; the title names
    // the page shown.
    ASSERT_EQ(SetLongPref(FourCC("pPAN"), 3, false), noErr);
    EXPECT_EQ(Toolbar(window)->GetValue(), 3);
    EXPECT_EQ(Panels(window)->GetCurrentIndex(), 3);
    EXPECT_EQ(Title(window), "Docks");
    EXPECT_EQ(undoer_.GetCount(), undoSteps);

    ASSERT_EQ(ShowPreferencesWindow(), noErr);
    EXPECT_EQ(TPrefsWindow::Get(), window) << "one preferences window";

    // Closed and opened again, it shows the last page.
    window->AttemptClose();
    EXPECT_EQ(TPrefsWindow::Get(), nullptr);
    ASSERT_EQ(ShowPreferencesWindow(), noErr);
    ASSERT_NE(TPrefsWindow::Get(), nullptr);
    EXPECT_EQ(Panels(TPrefsWindow::Get())->GetCurrentIndex(), 3);
    EXPECT_EQ(Title(TPrefsWindow::Get()), "Docks");

    // Reloading the preferences takes the window away first.
    ASSERT_EQ(TearDownForReload(), noErr);
    EXPECT_EQ(TPrefsWindow::Get(), nullptr);
    EXPECT_EQ(alerts_, 0);
}

TEST_F(PrefsWindowTest, PanelsEditPlainPreferencesWithUndoAndHearTheWindowsBroadcasts) {
    LayoutBundle bundle;
    PXSetBundlePath(bundle.root.c_str());
    gPrefs.AdjustColoursAutomatically = false;
    TPrefsWindow* window = OpenPrefsWindowFromLayout(kTestPrefsWindow);
    ASSERT_NE(window, nullptr);
    LControl* adjust = ControlOn(window, 1, "pACA");
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->GetValue(), 0);
    EXPECT_EQ(ControlOn(window, 1, "pNRI")->GetValue(), gPrefs.NumberOfRecentItems);

    // A missing page layout shows an empty page; the window stays.
    Toolbar(window)->ClickItem(2);
    EXPECT_EQ(Panels(window)->GetCurrentIndex(), 2);
    ASSERT_NE(Panels(window)->GetPanel(2), nullptr);
    EXPECT_TRUE(Panels(window)->GetPanel(2)->GetSubPanes().empty());

    // Page 3 shows two panels; the one showing 'pACA' shows it as well.
    Toolbar(window)->ClickItem(3);
    LControl* adjustThere = ControlOn(window, 3, "pACA");
    ASSERT_NE(adjustThere, nullptr);
    ASSERT_NE(ControlOn(window, 3, "Colo"), nullptr);

    // The user ticks the box: one undo step, both panels (page 1 hidden)
    // follow; undo brings all back.
    const size_t undoSteps = undoer_.GetCount();
    adjustThere->SetValueFromUser(1);
    EXPECT_TRUE(gPrefs.AdjustColoursAutomatically);
    EXPECT_EQ(adjust->GetValue(), 1);
    EXPECT_EQ(undoer_.GetCount(), undoSteps + 1);
    undoer_.Undo();
    EXPECT_FALSE(gPrefs.AdjustColoursAutomatically);
    EXPECT_EQ(adjust->GetValue(), 0);
    EXPECT_EQ(adjustThere->GetValue(), 0);

    // An integer preference set elsewhere reaches its slider.
    ASSERT_EQ(SetLongPref(FourCC("pNRI"), 7, false), noErr);
    EXPECT_EQ(ControlOn(window, 1, "pNRI")->GetValue(), 7);

    // Each of the window's broadcasts reaches the three panels made (page 1
    // hidden, page 3's two); the button of the colour broadcast's ID is a
    // control.
    const struct {
        MessageT broadcast;
        std::function<void()> cause;
    } causes[] = {
        {msg_PrefsColoursChanged, [] { TellPrefsWindowColoursChanged(); }},
        {msg_PrefsTexturesChanged, [] { TellPrefsWindowTexturesChanged(); }},
        {msg_PrefsThemesChanged, [] { NotifyThemesChanged(); }},
        {msg_PrefsVersionCheckChanged,
         [] {
             ASSERT_EQ(SetBoolPref(FourCC("pSUP"), !gPrefs.AutomaticallyCheckForNewVersions, true),
                       noErr);
         }},
    };
    for (const auto& c : causes) {
        c.cause();
        EXPECT_EQ(gBroadcasts[c.broadcast], 3) << std::hex << c.broadcast;
    }
    dynamic_cast<LPushButton*>(ControlOn(window, 3, "Colo"))->SimulateClick();
    EXPECT_EQ(gBroadcasts[msg_PrefsColoursChanged], 3);
    EXPECT_EQ(gControlMessages, std::vector<MessageT>{FourCC("Colo")});
    EXPECT_EQ(alerts_, 0);
}

// Moved by the user, a dock options window and the preferences window come
// back to their standard places (the alert position of the main screen) and
// keep them.
TEST_F(PrefsWindowTest, ResettingThePlacesBringsTheMovedWindowsBack) {
    PXTestWindowManager manager;
    ASSERT_TRUE(manager.Start());
    LayoutBundle bundle;
    PXSetBundlePath(bundle.root.c_str());
    DockHandle dock = MakeDock(2, 1, 1);
    TDockOptionsWindow* options = OpenDockOptionsWindowFromLayout(dock, 910);
    ASSERT_NE(options, nullptr);
    TPrefsWindow* prefs = OpenPrefsWindowFromLayout(kTestPrefsWindow);
    ASSERT_NE(prefs, nullptr);
    const unsigned long ids[] = {options->GetXWindowID(), prefs->GetXWindowID()};
    for (unsigned long xid : ids)
        ASSERT_TRUE(PXTestWaitFor([&] { return OnServer(xid).width > 0; }));
    Drag(ids[0], 20, 30);
    Drag(ids[1], 40, 50);
    ASSERT_TRUE(PXTestWaitFor([&] {
        return (*dock)->optionsWindowPosition.h == 20 && gPrefs.PrefsWindowPosition.h == 40;
    })) << "the dragged places are kept";

    ASSERT_EQ(ResetSettingsWindowPlaces(), noErr);
    for (unsigned long xid : ids) {
        PXXWindowInfo info{};
        Point standard{};
        EXPECT_TRUE(PXTestWaitFor([&] {
            info = OnServer(xid);
            standard = AlertPosition(info);
            return info.x == standard.h && info.y == standard.v;
        })) << info.x
            << "," << info.y << " for " << standard.h << "," << standard.v;
    }
    const PXXWindowInfo optionsOnServer = OnServer(ids[0]), prefsOnServer = OnServer(ids[1]);
    EXPECT_EQ((*dock)->optionsWindowPosition.h, optionsOnServer.x);
    EXPECT_EQ((*dock)->optionsWindowPosition.v, optionsOnServer.y);
    EXPECT_EQ(gPrefs.PrefsWindowPosition.h, prefsOnServer.x);
    EXPECT_EQ(gPrefs.PrefsWindowPosition.v, prefsOnServer.y);
    options->AttemptClose();
    EXPECT_EQ(alerts_, 0);
}

} // namespace
