// The switching and hot-corner part of the preferences ('SPrf'): how
// applications are switched and hidden, opening at log-in, and the actions
// of the eight hot spots of the screen (its corners and the middles of its
// edges) around a miniature of the screen, with their delay and mouse-button
// rules; a button opens the docks folder.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TSwitchingPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("SPrf");
    explicit TSwitchingPrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

    void UpdatePropertyControl(OSType code) override;
    void UpdateAllControls() override;
    OSStatus ControlChanged(MessageT message, SInt32 value) override;

private:
    Boolean mShowing = false; // the panel sets its controls: nothing is the user's
};

// The hot-spot action menu's item of a stored action (1 to 11 show items 3
// to 13 after "do nothing" and a separator; anything else item 1), and the
// enumerator of an item.
SInt32 HotspotActionItem(UInt8 action);
OSType HotspotActionEnumOfItem(SInt32 item);
