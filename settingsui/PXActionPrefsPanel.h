// The advanced page of the preferences window ('XPrf'): it only tells where
// the actions of docks, layers and items are set; nothing on it changes a
// setting.
#pragma once

#include "settingsui/PXPrefsPanels.h"

class TActionPrefsView : public TPrefsPanel {
public:
    static constexpr ClassIDT class_ID = FourCC("XPrf");
    explicit TActionPrefsView(const PXLayoutObject& object) : TPrefsPanel(object) {}

    // Hears nothing: no message of the window or of the page's own panes
    // changes anything.
    void ListenToMessage(MessageT, void*) override {}
    void UpdateAllControls() override {}
};
