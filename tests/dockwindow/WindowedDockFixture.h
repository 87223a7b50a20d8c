// A real dock window of three slots and two layers for tests of what the
// pointer does over it: contextual menus available, no painting, and layer
// tabs at the top (off until a case turns them on).
#pragma once

#include "../items/SlotFixture.h"
#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockClicks.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXIconDrawing.h"
#include "support/TestEnvironment.h"

class WindowedDockTest : public SlotTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        SlotTest::SetUp();
        savedContextual_ = gContextualMenusAvailable;
        gContextualMenusAvailable = true;
    }
    void TearDown() override {
        gContextualMenusAvailable = savedContextual_;
        gDockPaintWindowPainting = false;
        SlotTest::TearDown();
    }

    // 48-pixel icons without names, items "Editor" and "Viewer" in the
    // first two slots; the third is empty.
    static DockHandle MakeWindowedDock(CFStringRef name) {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, name, 3, 1, 2), noErr);
        if (!dock || !(*dock)->window)
            return dock;
        (*dock)->iconSize = 48;
        (*dock)->showName = false;
        (*dock)->titlebar = false;
        (*dock)->layerTabPosition = 1;
        PutItem(dock, 0, 0, "Editor");
        PutItem(dock, 0, 1, "Viewer");
        EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
        return dock;
    }

    static constexpr UInt32 kFirstClickTicks = 100000;

    // Two clicks on the tab of layer, the second with modifiers, as the
    // dock window hands their mouse-ups on; the second one's result.
    static OSStatus DoubleClickTab(DockHandle dock, SInt16 layer, EventModifiers modifiers) {
        Rect tab{};
        EXPECT_EQ(GetLayerTabRect(dock, layer, &tab, nullptr), noErr);
        const Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
        EventRecord up{};
        up.what = mouseUp;
        up.where = Point{SInt16(origin.v + (tab.top + tab.bottom) / 2),
                         SInt16(origin.h + (tab.left + tab.right) / 2)};
        up.when = kFirstClickTicks;
        gClickedPoint = up.where;
        EXPECT_EQ(HandleDockClick((*dock)->window, &up), noErr);
        up.when += 1;
        up.modifiers = modifiers;
        return HandleDockClick((*dock)->window, &up);
    }

    Boolean savedContextual_ = false;
};
