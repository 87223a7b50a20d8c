// The sounds page of the preferences: every menu offers each sound found in
// the sound folders once (names differing only in their extensions count as
// one), a sound chosen is the one its button plays, a stored sound whose file
// went shows no sound and stays stored, the volume shows as a percentage,
// and the standard sounds come back with one button.
#include "app/PXInit.h"
#include "app/PXSounds.h"
#include "platform/sound/Sound.h"
#include "platform/ui/ControlWidgets.h"
#include "settings/PXPrefSetters.h"
#include "settingsui/PXSoundPrefsPanel.h"
#include "settingsui/PrefsPageFixture.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

namespace fs = std::filesystem;

namespace {

constexpr UInt16 kSoundsPage = 7;

class SoundPrefsPanelTest : public PrefsPageTest<TSoundPrefsView> {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        folder_ = fs::path(getenv("XDG_DATA_HOME")) / "sounds";
        fs::create_directories(folder_);
        PXTestWriteSilentWave(folder_ / "Blip.wav");
        std::ofstream(folder_ / "Blip.xyz") << "another Blip";
        PXTestWriteSilentWave(folder_ / "chime 10.wav");
        PXTestWriteSilentWave(folder_ / "Chime 9.wav");
        PXUseSilentSoundOutput(true);
        gProgramInitialising = false;
        g_object_set(gtk_settings_get_default(), "gtk-enable-event-sounds", TRUE, nullptr);
        OpenPage(kSoundsPage, FourCC("P217"));
    }
    void TearDown() override {
        ResetSoundTable();
        fs::remove_all(folder_);
        PrefsPageTest::TearDown();
    }
    static std::string Sound(const char (&code)[5]) {
        return PXStringUTF8(GetSoundName(GetSoundIndexForCode(FourCC(code))));
    }
    // The menu's sound items (from the third on).
    std::vector<std::string> SoundItems(const char (&code)[5]) {
        std::vector<std::string> items;
        auto* menu = Pane<LPopupButton>(code);
        for (SInt32 i = 3; menu && i <= menu->GetMaxValue(); ++i)
            items.push_back(menu->GetItemText(i));
        return items;
    }
    static SInt32 ItemOf(const std::vector<std::string>& items, const std::string& name) {
        auto found = std::find(items.begin(), items.end(), name);
        return found == items.end() ? 0 : SInt32(found - items.begin()) + 3;
    }

    fs::path folder_;
};

TEST_F(SoundPrefsPanelTest, MenusOfferEachSoundOnceAndTheChosenOnePlays) {
    const std::vector<std::string> items = SoundItems("pSHK");
    EXPECT_EQ(std::count(items.begin(), items.end(), "Blip"), 1) << "one Blip for two files";
    const SInt32 nine = ItemOf(items, "Chime 9"), ten = ItemOf(items, "chime 10");
    EXPECT_TRUE(nine && ten && nine < ten) << "numbers sort by value, case aside";
    EXPECT_EQ(SoundItems("pSWX"), items) << "every menu offers the same sounds";

    // Chosen, the sound is stored by its file's name, and its button plays
    // that file.
    auto* menu = Pane<LPopupButton>("pSHK");
    ASSERT_EQ(menu->GetValue(), 1);
    EXPECT_FALSE(Pane("ISHK")->IsVisible()) << "no sound, nothing to play";
    menu->SetValueFromUser(ItemOf(items, "Blip"));
    EXPECT_EQ(Sound("pSHK"), "Blip.wav");
    ASSERT_TRUE(Pane("ISHK")->IsVisible());
    dynamic_cast<LPushButton*>(Pane("ISHK"))->SimulateClick();
    EXPECT_TRUE(IsEventSoundPlaying()) << "the chosen sound did not play";
    undoer_.Undo();
    EXPECT_EQ(Sound("pSHK"), "");
    EXPECT_EQ(menu->GetValue(), 1);

    // A stored sound whose file is gone shows no sound and stays stored.
    ASSERT_EQ(SetTextPref(FourCC("pSTF"), CFSTR("Gone.wav"), false), noErr);
    EXPECT_EQ(Pane("pSTF")->GetValue(), 1);
    EXPECT_FALSE(Pane("ISTF")->IsVisible());
    EXPECT_EQ(Sound("pSTF"), "Gone.wav");

    // The standard sounds come back.
    dynamic_cast<LPushButton*>(Pane("Defa"))->SimulateClick();
    EXPECT_EQ(Sound("pSSL"), "Click");
    EXPECT_EQ(Sound("pSLY"), "Keyboard");
    EXPECT_EQ(Sound("pSTF"), "");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(SoundPrefsPanelTest, TheVolumeShowsAsAPercentageAndTheRadioButtonsChooseWhoseSounds) {
    const struct {
        SInt32 volume;
        const char* shown;
    } volumes[] = {{0, "0%"}, {128, "55%"}, {255, "110%"}};
    LControl* slider = Pane("pVOL");
    ASSERT_NE(slider, nullptr);
    for (const auto& v : volumes) {
        slider->SetValueFromUser(v.volume);
        EXPECT_EQ(gPrefs.SoundVolume, v.volume);
        EXPECT_EQ(PXStringUTF8(CFRef<CFStringRef>(Pane<LPane>("VOLD")->CopyCFDescriptor())),
                  v.shown);
    }

    // Turning sounds on is asked first; declined, nothing changes.
    ASSERT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SNon"));
    Pane("SApp")->SetValueFromUser(1);
    EXPECT_EQ(alerts_, 1);
    EXPECT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SNon"));
    EXPECT_EQ(Pane("SNon")->GetValue(), 1);
    // Between the two kinds of sounds nothing is asked.
    ASSERT_EQ(StoreEnumPrefField(FourCC("pUSN"), FourCC("SCus")), noErr);
    Pane("SApp")->SetValueFromUser(1);
    EXPECT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SApp"));
    undoer_.Undo();
    EXPECT_EQ(GetEnumPrefField(FourCC("pUSN")), FourCC("SCus"));
    EXPECT_EQ(Pane("SCus")->GetValue(), 1);
    EXPECT_EQ(alerts_, 1);
}

} // namespace
