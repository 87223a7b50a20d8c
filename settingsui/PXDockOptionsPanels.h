// Two panels of a dock's options window. The appearance panel ('ADOp') edits
// the dock's name and look: floating, title bar and its side, layer tabs,
// their side and alignment, the current-item name bar, item names and their
// side, icon size, text size and icon border. The miscellaneous panel
// ('MDOp') edits the dock's own icon (a well that takes drops and the
// clipboard), clicking and opening behaviour, what item names and icons
// show, the layer transition and its speed.
//
// Every control carries the code of the property it edits as its pane ID;
// the sizes snap to the values the dock draws best, and a drawer dock has no
// title bar or tab side to choose.
#pragma once

#include "settingsui/PXSettingsPanels.h"

class TAppearanceDockOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("ADOp");
    explicit TAppearanceDockOptionsView(const PXLayoutObject& object) : TSettingsPanel(object) {}

    // Without live resizing the size sliders tell only where they are let go.
    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

private:
    void UpdateSizeSlider(OSType code);
    void UpdateTabAlignment();
    // A drawer has no title bar or tab side to choose.
    void UpdateDrawerControls();
};

class TMiscDockOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("MDOp");
    explicit TMiscDockOptionsView(const PXLayoutObject& object) : TSettingsPanel(object) {}

    void ListenToMessage(MessageT message, void* ioParam) override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    // Cut, copy, paste and clear of the dock's icon while the well holds the
    // keyboard focus.
    Boolean ObeyPanelCommand(CommandT command, LPane* target) override;
    Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) override;

private:
    OSStatus IconDropped(void* drop);
    // The dock's icon as an icon family on the clipboard (and as a picture
    // for programs that take no icon families).
    OSStatus CopyIcon();
    // An empty family: the dock's default icon again.
    OSStatus ClearIcon();
};

// Makes the layout maker know both panels.
void RegisterDockOptionsPanels();
