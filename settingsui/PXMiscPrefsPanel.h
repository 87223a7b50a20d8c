// The general page of the preferences window ('MPrf'): confirmations, the
// keyboard shortcuts, the Dock and menu-bar icons, scripts, clippings,
// spring-loading and its delay, recent items, automatic saving, how often
// application icons are brought up to date, vertical text and the clipping
// window's font; a button that turns classroom mode on or off, and one that
// forgets every window's kept place and puts the open windows back at their
// standard places.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TMiscPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("MPrf");
    explicit TMiscPrefsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

    // The classroom button's title says what it will do.
    void UpdateClassroomButton();

private:
    void ShowTextItem(OSType code, const std::string& text);
    void ShowDelayCaption();
    OSStatus ChooseFromMenu(OSType code, SInt32 item);
    OSStatus SwitchClassroomMode();
};
