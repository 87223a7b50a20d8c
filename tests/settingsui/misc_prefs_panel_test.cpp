// The general page of the preferences: its menus store the values their
// items stand for (a stored value no item shows picks the first item, or
// leaves a menu of texts as it is), the shortcut boxes are off while the
// Dock icon is hidden when the page is made, and the reset button forgets
// every window's kept place and puts the open windows back at theirs.
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefSetters.h"
#include "settingsui/PXMiscPrefsPanel.h"
#include "settingsui/PrefsPageFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr UInt16 kGeneralPage = 1;

class MiscPrefsPanelTest : public PrefsPageTest<TMiscPrefsView> {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        OpenPage(kGeneralPage, FourCC("P211"));
    }
    void TearDown() override {
        PrefsPageTest::TearDown();
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
};

TEST_F(MiscPrefsPanelTest, MenusStoreWhatTheirItemsStandFor) {
    // Recent items: a count no item shows picks item 1, which stores none.
    ASSERT_EQ(SetLongPref(FourCC("pNRI"), 7, false), noErr);
    LControl* recent = Pane("pNRI");
    EXPECT_EQ(recent->GetValue(), 1);
    recent->SetValueFromUser(3);
    EXPECT_EQ(gPrefs.NumberOfRecentItems, 10);
    recent->SetValueFromUser(1);
    EXPECT_EQ(gPrefs.NumberOfRecentItems, 0);
    undoer_.Undo();
    EXPECT_EQ(recent->GetValue(), 3);

    // Icon updates: the separators' items store never.
    LControl* updates = Pane("pCUM");
    for (SInt32 separator : {2, 7, 12}) {
        gPrefs.UpdateApplicationIcons = 3;
        updates->SetValueFromUser(separator);
        EXPECT_EQ(gPrefs.UpdateApplicationIcons, 0) << separator;
    }
    EXPECT_EQ(updates->GetValue(), 1);

    // The clipping font size: by the item's text; a size no item shows
    // leaves the menu as it is.
    auto* size = Pane<LPopupButton>("pCFS");
    const SInt32 twelve = 4;
    ASSERT_EQ(size->GetItemText(twelve), "12");
    size->SetValueFromUser(twelve + 1);
    size->SetValueFromUser(twelve);
    EXPECT_EQ(gPrefs.ClippingWindowFontSize, 12);
    ASSERT_EQ(SetLongPref(FourCC("pCFS"), 15, false), noErr);
    EXPECT_EQ(size->GetValue(), twelve);

    LControl* saving = Pane("pASV");
    saving->SetValueFromUser(4);
    EXPECT_EQ(GetEnumPrefField(FourCC("pASV")), PrefEnumeratorForValue(FourCC("pASV"), 3));
    EXPECT_EQ(alerts_, 0);
}

TEST_F(MiscPrefsPanelTest, ShortcutsAreOffWhileTheDockIconIsHiddenWhenThePageIsMade) {
    EXPECT_TRUE(panel_->FindPaneByID(FourCC("pDCQ"))->IsEnabled());
    TPrefsWindow::Get()->AttemptClose();
    gPrefs.DockIconHidden = true;
    OpenPage(kGeneralPage, FourCC("P211"), false);
    for (OSType id :
         {FourCC("pDCQ"), FourCC("pDCH"), FourCC("pDCW"), FourCC("pDCN"), FourCC("pDAS")})
        EXPECT_FALSE(panel_->FindPaneByID(PaneIDT(id))->IsEnabled()) << id;
    EXPECT_TRUE(Pane("pDCK")->IsEnabled());
    EXPECT_EQ(Pane("pHDI")->GetValue(), 1);
    gPrefs.DockIconHidden = false;
}

TEST_F(MiscPrefsPanelTest, TheResetButtonForgetsEveryKeptPlace) {
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Kept"), 3, 1, 2), noErr);
    const Point far = {4000, 4000};
    (*dock)->optionsWindowPosition = far;
    GetLayerRecord(dock, 2)->optionsWindowPosition = far;
    gPrefs.AboutWindowPosition = gPrefs.HideListWindowSize = far;
    gPrefs.PrefsWindowPosition = far;

    dynamic_cast<LPushButton*>(Pane("Rese"))->SimulateClick();
    const Point none = {0, 0};
    for (Point kept :
         {(*dock)->optionsWindowPosition, GetLayerRecord(dock, 2)->optionsWindowPosition,
          gPrefs.AboutWindowPosition, gPrefs.HideListWindowSize}) {
        EXPECT_EQ(kept.h, none.h);
        EXPECT_EQ(kept.v, none.v);
    }
    // The open preferences window went back to its place, which it keeps.
    EXPECT_FALSE(gPrefs.PrefsWindowPosition.h == far.h && gPrefs.PrefsWindowPosition.v == far.v);
    EXPECT_EQ(alerts_, 0);
}

// The page's columns leave the window narrow enough for a small screen.
TEST_F(MiscPrefsPanelTest, TheWindowFitsASmallScreen) {
    PXXWindowInfo info{};
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXSyncDisplay();
        return PXQueryXWindow(TPrefsWindow::Get()->GetXWindowID(), &info) && info.mapped;
    }));
    EXPECT_LE(info.width, 900);
}

} // namespace
