// The sounds page of the preferences window ('SnPr'): a menu for each of
// the 22 event sounds offering every sound the program can find (the list
// is made once, with the panel), a button beside each that plays the chosen
// sound, whether sounds are off, chosen here or the theme's, the volume, a
// button that brings back the standard sounds and one that opens the
// program's Sounds folder.
#pragma once

#include "platform/cf/CFRef.h"
#include "settingsui/PXPrefsPanels.h"

class TSoundPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("SnPr");
    explicit TSoundPrefsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

    // The standard sounds for every event, each with undo; the first
    // failure stops the rest.
    OSStatus RestoreDefaultSounds();

private:
    void FillSoundMenus();
    void UpdateSoundMenu(OSType code);
    OSStatus SoundChosen(OSType code, SInt32 item);
    OSStatus VolumeChanged(SInt32 volume);
    OSStatus OpenSoundsFolder();

    CFRef<CFArrayRef> mSounds; // menu item n >= 3 is entry n - 3
};
