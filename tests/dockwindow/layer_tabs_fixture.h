// The fixture of the layer-tab tests: a display, the preferences put back
// after each test, failures counted as the alerts they raise (answered to
// carry on), and docks with tabs made in a window of a chosen size.
#pragma once

#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXLayerTabs.h"
#include "model/PXDocks.h"
#include "platform/ui/Alerts.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

class LayerTabsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(LoadDefaultColourSets(), noErr);
        savedPrefs_ = gPrefs;
        gLayerTabHeightLarge = kAquaTabThickness; // as start-up sets them
        gLayerTabHeightSmall = kAquaSmallTabThickness;
        gPrefs.GlobalTheme = nullptr;
        gPrefs.WindowStyle = 0;
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* context) -> DialogItemIndex {
                ++*static_cast<int*>(context);
                return 2;
            },
            &alerts_);
    }
    void TearDown() override {
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        gPrefs = savedPrefs_;
    }

    // layers layers, tabs on the side, no title bar, the plain tab font of
    // fontSize points, the row at the start, the first layer current.
    static DockHandle MakeTabbedDock(SInt16 layers, UInt8 side, SInt16 width, SInt16 height,
                                     SInt16 fontSize) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Tabs"), 2, 2, layers), noErr);
        if (!dock)
            return nullptr;
        DockRecord* d = *dock;
        d->layerTabs = 1;
        d->layerTabPosition = side;
        d->titlebar = 0;
        d->useCustomTabFont = 1;
        d->useTabAppearanceFont = 0;
        d->tabFontSize = fontSize;
        d->tabFloatAlignment = 0;
        d->currentLayer = 1;
        d->window->ResizeWindowTo(width, height);
        return dock;
    }

    PrefsRecord savedPrefs_;
    int alerts_ = 0;
};
