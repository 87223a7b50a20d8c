// The hot-key page of an item's options window: a row for each key the kind
// of item can have (open it; for an application, open the file manager's
// selection with it; for a clipping, copy it to the clipboard, paste the
// clipboard into it and paste it), each with a check box that turns the key
// on and a button that shows the key in words and asks for a new one.
#pragma once

#include "settingsui/PXSettingsPanels.h"

class THotKeyItemOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("HIOp");
    explicit THotKeyItemOptionsView(const PXLayoutObject& object) : TSettingsPanel(object) {}

    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

private:
    // Asks for a new key for code in the key-entry dialog; the program's hot
    // keys are off while it runs and registered again after it, whatever
    // the answer.
    OSStatus CaptureKey(OSType code);
    void ShowRows();
};

// The actions panel of an item's options window: its only live control is
// the lock state, which the settings-panel mechanism keeps; the messages of
// its other controls are heard and ignored. The window shows no page of it,
// but a layout may hold it.
class TActionItemOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("AIOp");
    explicit TActionItemOptionsView(const PXLayoutObject& object) : TSettingsPanel(object) {}
};

// Makes the layout maker know the hot-key and actions panels.
void RegisterItemHotKeyPanel();
