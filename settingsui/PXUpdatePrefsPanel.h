// The version-check page of the preferences window ('UPrf'): whether the
// program checks for a newer version every week, when it last checked and
// when it checks next, what the last check found, a button that starts a
// check now (or stops the running one; with Option held, while checks are
// on, it only brings the next check to a minute from now), and what a check
// sends. The window's version-check broadcast keeps it up to date.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TUpdatePrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("UPrf");
    explicit TUpdatePrefsView(const PXLayoutObject& object);

    void FinishCreateSelf() override;
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
    void VersionCheckStatusChanged() override { UpdateCheckStatus(); }

    // The last and next checks, the state of the last or running check and
    // the button's title.
    void UpdateCheckStatus();

private:
    void ShowWhatACheckSends();
    OSStatus CheckNowPressed();
};
