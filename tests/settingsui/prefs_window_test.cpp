// The preferences window: one window, opened on the page kept while the
// program runs, its toolbar turning pages through the 'pPAN' preference
// without undo and retitling the window; a page whose layout is missing
// shows empty, and a page may show two panels. The base of the preference
// panels shows and sets Boolean and integer preferences by the pane IDs of
// their controls, with undo, in every open panel (hidden ones too), and
// hears the window's broadcasts apart from its controls' messages.
#include "model/UndoFixture.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXPrefsPanels.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <gtest/gtest.h>

namespace {

constexpr ResIDT kTestPrefsWindow = 930;

int gColourBroadcasts = 0;
std::vector<MessageT> gControlMessages;

// A preference panel that counts the colour broadcasts and notes the
// messages of its controls that the base does not take.
class TestPrefsPanel : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("TPPn");
    explicit TestPrefsPanel(const PXLayoutObject& object) : TPrefsPanel(object) {}
    void ColoursChanged() override { ++gColourBroadcasts; }
    OSStatus ControlChanged(MessageT message, SInt32 value) override {
        if (!IsPlainPrefCode(OSType(message)))
            gControlMessages.push_back(message);
        return TPrefsPanel::ControlChanged(message, value);
    }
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
        gColourBroadcasts = 0;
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
    // The control of that ID on page n (made when first shown).
    template <size_t N>
    static LControl* ControlOn(TPrefsWindow* window, UInt16 n, const char (&id)[N]) {
        LView* page = Panels(window)->GetPanel(n);
        return page ? dynamic_cast<LControl*>(page->FindPaneByID(FourCC(id))) : nullptr;
    }
};

TEST_F(PrefsWindowTest, OpensOnceOnTheKeptPageAndItsToolbarTurnsPagesWithoutUndo) {
    PXSetBundlePath(PX_BUNDLE_DIR);
    ASSERT_TRUE(CanShowSettingsWindow(kPreferencesSettingsWindow));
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

    // The window's colour broadcast reaches both panels that are made on
    // page 3 and the one on page 1; the button of the same ID is a control.
    TellPrefsWindowColoursChanged();
    EXPECT_EQ(gColourBroadcasts, 3);
    dynamic_cast<LPushButton*>(ControlOn(window, 3, "Colo"))->SimulateClick();
    EXPECT_EQ(gColourBroadcasts, 3);
    EXPECT_EQ(gControlMessages, std::vector<MessageT>{FourCC("Colo")});
    EXPECT_EQ(alerts_, 0);
}

} // namespace
