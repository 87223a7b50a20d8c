// The base of the preference panels, the pages of the preferences window.
// A panel's controls carry the property codes of the preferences they edit
// as their pane IDs. The edit cycle is the settings windows' own: a control
// tells the panel its code and value (ControlChanged), the panel calls the
// preference's setter, the setter tells the preferences window, which tells
// every panel ('Prop'), and each panel sets the control(s) showing the code
// (UpdatePropertyControl). Scripts and undo call the same setters, so every
// open panel follows them, hidden ones too.
//
// A Boolean or integer preference shown by a control of its own code needs
// no code in the panel: the base reads and sets it (check boxes, sliders,
// pop-up menus whose items are the values 1, 2, ...). A panel overrides the
// two calls for the codes it shows otherwise and hands the others on.
#pragma once

#include "settingsui/PXSettingsPanels.h"

class TPrefsPanel : public TSettingsPanel {
public:
    explicit TPrefsPanel(const PXLayoutObject& object);

    void ListenToMessage(MessageT message, void* ioParam) override;
    // Sets the control of a Boolean or integer preference from the
    // preferences; other codes do nothing.
    void UpdatePropertyControl(OSType code) override;
    // Every Boolean or integer preference the panel has a control of.
    void UpdateAllControls() override;
    // Sets a Boolean or integer preference (with undo); other codes do
    // nothing.
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    // A control's message whose parameter is no 32-bit value (an image
    // well's drop, for example); by default the value it points to.
    virtual OSStatus ControlMessage(MessageT message, void* ioParam);

    // The window's broadcasts: all colour sets or all textures replaced,
    // the installed themes listed again, the version check's state changed.
    virtual void ColoursChanged() {}
    virtual void TexturesChanged() {}
    virtual void ThemesChanged() {}
    virtual void VersionCheckStatusChanged() {}

    // Whether the panel sits in the preferences window (a panel made
    // anywhere else shows and sets nothing).
    Boolean InPrefsWindow() const { return mWindow != nullptr; }
};

// Whether the code is a Boolean or integer preference, which the base
// panel shows and sets by itself.
Boolean IsPlainPrefCode(OSType code);

// Makes the preference panels' classes known to the layouts (once).
void RegisterPreferencePanels();
