// A dock's font and theme panel ('FDOp'): whether the dock uses a theme of
// its own and which, its own label font and tab font (appearance font or a
// named font, size, style, scaling, smoothing), and icon reflections. The
// dock uses each of its own choices only while its flag (own theme, own
// label font, own tab font) is on.
#pragma once

#include "settingsui/PXSettingsPanels.h"

class TFontDockOptionsView : public TSettingsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("FDOp");
    explicit TFontDockOptionsView(const PXLayoutObject& object) : TSettingsPanel(object) {}

    void FinishCreateSelf() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

private:
    void ShowProperty(OSType code);
    // While the panel shows the dock's values, what its controls tell is
    // the panel's own showing, not the user's change.
    Boolean mShowing = false;
};

// Makes the layout maker know the panel.
void RegisterFontDockOptionsPanel();
