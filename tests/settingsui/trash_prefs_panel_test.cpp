// The desktop-trash page of the preferences: the size slider keeps to the
// sizes the trash offers and shows the size it keeps, the text-size menu
// shows only sizes it lists, the name position's buttons and the name field
// follow the preferences both ways, and the icon wells take an icon and give
// the system's back (cut and clear only while an icon of the user's is set).
#include "app/PXCommands.h"
#include "platform/memory/Memory.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefSetters.h"
#include "settingsui/PXTrashPrefsPanel.h"
#include "settingsui/PrefsPageFixture.h"

#include <gtest/gtest.h>

namespace {

class TrashPrefsPanelTest : public PrefsPageTest<TTrashPrefsView> {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        OpenPage(kPrefsTrashPage, FourCC("P219"));
    }
    Boolean Enabled(CommandT command, LPane* well) {
        Boolean enabled = true;
        EXPECT_TRUE(panel_->FindPanelCommandStatus(command, well, &enabled));
        return enabled;
    }
};

TEST_F(TrashPrefsPanelTest, ControlsKeepToTheTrashsValuesAndFollowThePreferences) {
    // The slider snaps to the sizes the trash offers; the caption shows it.
    LControl* size = Pane("pTRS");
    ASSERT_NE(size, nullptr);
    const struct {
        SInt32 dragged, kept;
        const char* caption;
    } sizes[] = {{63, 64, "64x64"}, {47, 48, "48x48"}, {17, 16, "16x16"}};
    for (const auto& c : sizes) {
        size->SetValueFromUser(c.dragged);
        EXPECT_EQ(gPrefs.DesktopTrashIconSize, c.kept) << c.dragged;
        EXPECT_EQ(size->GetValue(), c.kept) << c.dragged;
        EXPECT_EQ(Text("TRSD"), c.caption);
    }
    undoer_.Undo();
    EXPECT_EQ(gPrefs.DesktopTrashIconSize, 48);
    EXPECT_EQ(Text("TRSD"), "48x48");

    // The text-size menu: a size it does not list leaves it as it is.
    auto* textSize = Pane<LPopupButton>("pDTS");
    ASSERT_NE(textSize, nullptr);
    ASSERT_EQ(SetLongPref(FourCC("pDTS"), 18, false), noErr);
    EXPECT_EQ(textSize->GetItemText(textSize->GetValue()), "18");
    ASSERT_EQ(SetLongPref(FourCC("pDTS"), 15, false), noErr);
    EXPECT_EQ(textSize->GetItemText(textSize->GetValue()), "18");
    textSize->SetValueFromUser(1);
    EXPECT_EQ(gPrefs.DesktopTrashTextSize, std::stoi(textSize->GetItemText(1)));

    // The name position: a button sets it, a script's value turns a button on.
    Pane("Top ")->SetValueFromUser(1);
    EXPECT_EQ(gPrefs.DesktopTrashNamePosition, 2);
    ASSERT_EQ(SetEnumPref(FourCC("pTNP"), FourCC("Left"), false), noErr);
    EXPECT_EQ(Pane("Left")->GetValue(), 1);
    EXPECT_EQ(Pane("Top ")->GetValue(), 0);

    // The name: set elsewhere it shows; typed it is stored.
    ASSERT_EQ(SetTextPref(FourCC("pCTN"), CFSTR("Bin"), false), noErr);
    EXPECT_EQ(Text("Name"), "Bin");
    Pane<LPane>("Name")->SetCFDescriptor(CFSTR("Recycling"));
    panel_->ListenToMessage(kNamePane, nullptr);
    EXPECT_EQ(PXStringUTF8(CFRef<CFStringRef>(CopyDesktopTrashName())), "Recycling");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(TrashPrefsPanelTest, IconWellsTakeAnIconAndGiveTheSystemsBack) {
    auto* well = Pane<TFocusImageWell>("pFTI");
    ASSERT_NE(well, nullptr);
    EXPECT_FALSE(HasCustomTrashIcon(FourCC("pFTI")));
    EXPECT_TRUE(Enabled(kCopyCommand, well));
    EXPECT_FALSE(Enabled(kCutCommand, well)) << "the system's icon cannot be cut";
    EXPECT_FALSE(Enabled(kClearCommand, well));

    ASSERT_TRUE(well->TakeImageFile(PX_BUNDLE_DIR "/Contents/Resources/Logo.png"));
    ASSERT_TRUE(PXTestWaitFor([] { return HasCustomTrashIcon(FourCC("pFTI")); }));
    EXPECT_FALSE(HasCustomTrashIcon(FourCC("pETI")));
    EXPECT_TRUE(Enabled(kClearCommand, well));
    EXPECT_TRUE(panel_->ObeyPanelCommand(kClearCommand, well));
    EXPECT_FALSE(HasCustomTrashIcon(FourCC("pFTI")));
    undoer_.Undo();
    EXPECT_TRUE(HasCustomTrashIcon(FourCC("pFTI")));

    // The defaults button gives every icon back.
    LControl* defaults = Pane("Defa");
    ASSERT_NE(defaults, nullptr);
    dynamic_cast<LPushButton*>(defaults)->SimulateClick();
    EXPECT_FALSE(HasCustomTrashIcon(FourCC("pFTI")));
    EXPECT_EQ(alerts_, 0);
}

// Turned on, the trash's empty icon takes the keyboard focus (a paste sets
// it); a trash that cannot start (no program of its own to serve here)
// turns itself off again, and the page shows that.
TEST_F(TrashPrefsPanelTest, TurnedOnTheEmptyIconTakesTheFocusAndATrashThatCannotStartTurnsOff) {
    ASSERT_EQ(StoreBoolPrefField(FourCC("pSDT"), false), noErr);
    panel_->UpdatePropertyControl(FourCC("pSDT"));
    LControl* shown = Pane("pSDT");
    ASSERT_EQ(shown->GetValue(), 0);
    shown->SetValueFromUser(1);
    EXPECT_EQ(TPrefsWindow::Get()->GetKeyboardPane(), Pane<LPane>("pETI"));
    EXPECT_TRUE(PXTestWaitFor([] { return !gPrefs.ShowTrashOnDesktop; }));
    EXPECT_EQ(shown->GetValue(), 0);
}

} // namespace
