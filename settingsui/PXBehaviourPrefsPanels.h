// Two pages of the preferences window:
// - 'DPrf' (TDockPrefsView): the automatic docks (the running applications,
//   disks and windows docks) on and off, what each shows and in which
//   order, a few options of all docks, and the buttons that open the
//   automatic docks' list windows;
// - 'NPrf' (TItemPrefsView): how items behave (tool tips, contextual and
//   folder menus, delays, adding items, locating missing items), with the
//   button that searches every dock for missing items now.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TDockPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("DPrf");
    using TPrefsPanel::TPrefsPanel;
    // A sort order shows as its menu item and reverse box; an order a menu
    // does not offer leaves both as they are.
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
};

class TItemPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("NPrf");
    using TPrefsPanel::TPrefsPanel;
    // A delay shows its ticks on its slider and in seconds in its caption;
    // the way of locating items as its menu item.
    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;
};
