// The appearance page of the preferences ('APrf'): the label font of every
// dock without a font of its own, what the name bar shows, the tab and window
// styles, the tab and icon drawing options, and the global theme with its
// version, author and web address, a button that reloads every theme and one
// that opens the web page of more themes.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TAppearancePrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("APrf");
    explicit TAppearancePrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    // The installed themes were listed again: the theme menu follows.
    void ThemesChanged() override;
    // Translucent tabs and large tab icons mean something only with a theme
    // or with tabs that are not the system's.
    void UpdateTabOptionsEnabling();

private:
    void ShowProperty(OSType code);
    OSStatus ReloadThemes();
    // The page of more themes, at the address the bundle gives.
    OSStatus OpenMoreThemesPage();
    // The theme's web address can be opened when it has one.
    void UpdateAddressEnabling();
    Boolean mShowing = false; // the panel sets its controls: nothing is the user's
};
