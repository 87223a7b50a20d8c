// Event sounds: a sound file found in the sound folders plays through
// GStreamer (into a silent sink that keeps real time, as the test machine has
// no sound device) until its end; a file that is no sound is refused, not
// counted as played; with the desktop's event sounds off nothing plays.
#include "app/PXInit.h"
#include "app/PXSounds.h"
#include "platform/cf/CFRef.h"
#include "platform/sound/Sound.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the event sounds against a real folder of files, built anew for each test: a wave, a text
// file named like a wave and a directory named like one. Name() ties a file name to the selection
// event and registers it; PlaySoundForEvent then starts the sound by event code and returns while
// it still plays, so the tests poll IsEventSoundPlaying for the end. The sound table, the desktop
// setting and gProgramInitialising outlive a test, so set-up and tear-down put them in a known
// state.
class EventSoundsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        folder_ = fs::path(getenv("XDG_DATA_HOME")) / "sounds";
        fs::create_directories(folder_);
        PXTestWriteSilentWave(folder_ / "Blip.wav");
        std::ofstream(folder_ / "Notes.wav") << "this is not a sound at all";
        fs::create_directories(folder_ / "Folder.wav");
        PXUseSilentSoundOutput(true);
        // With this flag set, the selection sound returns noErr and stays silent, so it has to be
        // clear before a test expects playback.
        gProgramInitialising = false;
        settings_ = gtk_settings_get_default();
        ASSERT_NE(settings_, nullptr);
        g_object_set(settings_, "gtk-enable-event-sounds", TRUE, nullptr);
    }
    void TearDown() override {
        ResetSoundTable();
        // The default settings object is shared by the whole process, so a test that switched the
        // sounds off must not pass that on.
        g_object_set(settings_, "gtk-enable-event-sounds", TRUE, nullptr);
        fs::remove_all(folder_);
    }
    // The selection sound named name, registered.
    static void Name(const char* name) {
        CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        SetSoundName(GetSoundIndexForCode(FourCC("pSSL")), text);
        text.reset(); // the sound keeps its own
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // after a failure here.
        ASSERT_EQ(RegisterAllSounds(), noErr);
    }

    fs::path folder_;
    GtkSettings* settings_ = nullptr;
};

TEST_F(EventSoundsTest, ASoundFilePlaysToItsEnd) {
    Name("Blip.wav");
    ASSERT_EQ(PlaySoundForEvent(FourCC("pSSL")), noErr);
    EXPECT_TRUE(IsEventSoundPlaying());
    EXPECT_TRUE(PXTestWaitFor([] { return !IsEventSoundPlaying(); }));
    // Played again, it starts over.
    ASSERT_EQ(PlaySoundForEvent(FourCC("pSSL")), noErr);
    // This call comes while the first sound is still running; it must succeed, and one wait then
    // covers both.
    ASSERT_EQ(PlaySoundForEvent(FourCC("pSSL")), noErr);
    EXPECT_TRUE(IsEventSoundPlaying());
    EXPECT_TRUE(PXTestWaitFor([] { return !IsEventSoundPlaying(); }));
}

TEST_F(EventSoundsTest, WhatIsNoSoundFileIsNotPlayed) {
    FSRef file;
    struct Case {
        const char* name;
        // Tells whether the lookup succeeds, not whether the file can be played: Notes.wav is
        // found by its name, and its content is refused later.
        bool found;
    } cases[] = {{"Blip.wav", true},      {"Notes.wav", true},           {"Folder.wav", false},
                 {"Blip.wav.rtf", false}, {"../sounds/Blip.wav", false}, {"Missing", false}};
    // The file really exists, so its false result comes from the name. Likewise
    // "../sounds/Blip.wav" would lead back to the real wave if it were joined to the folder.
    std::ofstream(folder_ / "Blip.wav.rtf") << "{\\rtf1}";
    for (const Case& c : cases) {
        const CFRef<CFStringRef> text(
            CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8));
        EXPECT_EQ(FindSoundFile(text, &file) == noErr, c.found) << c.name;
    }
    Name("Notes.wav");
    EXPECT_NE(PlaySoundForEvent(FourCC("pSSL")), noErr) << "a text file is refused";
    EXPECT_FALSE(IsEventSoundPlaying());
    Name("Missing");
    EXPECT_NE(PlaySoundForEvent(FourCC("pSSL")), noErr) << "no file and no sound resource";
    EXPECT_FALSE(IsEventSoundPlaying());
}

TEST_F(EventSoundsTest, NothingPlaysWhileTheDesktopsEventSoundsAreOff) {
    Name("Blip.wav");
    g_object_set(settings_, "gtk-enable-event-sounds", FALSE, nullptr);
    // Switched-off sounds count as success, unlike a missing or unreadable file, which gives an
    // error.
    EXPECT_EQ(PlaySoundForEvent(FourCC("pSSL")), noErr);
    EXPECT_FALSE(IsEventSoundPlaying());
    g_object_set(settings_, "gtk-enable-event-sounds", TRUE, nullptr);
    EXPECT_EQ(PlaySoundForEvent(FourCC("pSSL")), noErr);
    EXPECT_TRUE(IsEventSoundPlaying());
    EXPECT_TRUE(PXTestWaitFor([] { return !IsEventSoundPlaying(); }));
}

// While the program initialises only the start-up sound plays.
TEST_F(EventSoundsTest, OnlyTheStartupSoundPlaysWhileInitialising) {
    Name("Blip.wav");
    SetSoundName(GetSoundIndexForCode(FourCC("pSST")), CFSTR("Blip.wav"));
    // Name() registered the table before the start-up sound had its name, so it is registered
    // again. Both events now share one file and differ in their code alone.
    ASSERT_EQ(RegisterAllSounds(), noErr);
    gProgramInitialising = true;
    EXPECT_EQ(PlaySoundForEvent(FourCC("pSSL")), noErr);
    EXPECT_FALSE(IsEventSoundPlaying());
    EXPECT_EQ(PlaySoundForEvent(FourCC("pSST")), noErr);
    EXPECT_TRUE(IsEventSoundPlaying());
    gProgramInitialising = false;
    EXPECT_TRUE(PXTestWaitFor([] { return !IsEventSoundPlaying(); }));
}

} // namespace
