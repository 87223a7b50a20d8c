// The global hot keys of the preferences ('HPrf'): the program's seventeen
// hot keys, each on a button that opens the key-entry dialog, the switches
// that turn groups of them on, and the keys that cannot work greyed out
// while the process dock or the window dock is not shown.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class THotKeysPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("HPrf");
    explicit THotKeysPrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

private:
    // The key-entry dialog for the hot key of code: the program's hot keys
    // are off while it runs and registered again afterwards, whatever the
    // user chose.
    OSStatus EditHotKey(OSType code);
    void ApplyEnablingRule(OSType code);
};
