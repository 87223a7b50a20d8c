// The desktop-trash page of the preferences window ('WPrf'): whether the
// trash is shown on the desktop, its three icons (empty, full, eject) in
// wells, its icon size, name, name position and text size, its behaviour,
// and a button that brings all of it and its place back to the standard.
// Every change goes through the preference setters, which pass it on to the
// running trash.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TTrashPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("WPrf");
    explicit TTrashPrefsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    // An icon dropped or pasted on a well, the name typed, the name
    // position's buttons.
    OSStatus ControlMessage(MessageT message, void* ioParam) override;
    // Cut, copy, paste and clear of the icon well with the keyboard focus.
    Boolean ObeyPanelCommand(CommandT command, LPane* target) override;
    Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) override;

    // Every desktop-trash setting and the trash's place back to the
    // standard (each setting with undo).
    OSStatus RestoreDefaults();

private:
    void UpdateTextSizeMenu();
    OSStatus IconDropped(OSType code, void* drop);
    OSStatus NameTyped();
    OSStatus CopyIcon(OSType code);
};
