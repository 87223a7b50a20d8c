// A real dock window of three slots and two layers for tests of what the
// pointer does over it: contextual menus available, no painting, and layer
// tabs at the top (off until a case turns them on).
#pragma once

#include "../items/SlotFixture.h"
#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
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

    Boolean savedContextual_ = false;
};
