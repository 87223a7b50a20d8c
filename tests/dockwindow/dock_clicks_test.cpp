// What a double click on a layer tab of a real dock window does by the keys
// held (without keys the layer's options window opens), and when it does
// nothing.
#include "WindowedDockFixture.h"
#include "dockwindow/PXDockClicks.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXScreens.h"
#include "model/PXLayers.h"
#include "platform/events/Keyboard.h"
#include "settingsui/PXLayerOptionsWindow.h"

namespace {

class DockClicksTest : public WindowedDockTest {
protected:
    void TearDown() override {
        gPrefs.DontUseLayerTabDoubleClick = saved_.DontUseLayerTabDoubleClick;
        gPrefs.ClassroomLockInForce = saved_.ClassroomLockInForce;
        gLastClick = ClickMemory{0, {0, 0}};
        WindowedDockTest::TearDown();
    }

    // A windowed dock of two layers with the options window of each layer
    // asked for opened; null when the dock or a window cannot be made.
    DockHandle DockWithLayerWindows(std::initializer_list<SInt16> layers) {
        DockHandle dock = MakeWindowedDock(CFSTR("Layers"));
        if (!dock || !(*dock)->window)
            return nullptr;
        for (SInt16 layer : layers)
            if (ShowLayerOptionsWindow(dock, layer) != noErr ||
                !GetLayerRecord(dock, layer)->optionsWindow)
                return nullptr;
        return dock;
    }
    static TLayerOptionsWindow* WindowOf(DockHandle dock, SInt16 layer) {
        return GetLayerRecord(dock, layer)->optionsWindow;
    }
};

TEST_F(DockClicksTest, ADoubleClickOnALayerTabActsByTheKeys) {
    using Setup = void (*)();
    struct Case {
        const char* what;
        SInt16 tab;
        EventModifiers modifiers;
        Setup setUp;
        SInt16 layersAfter;
        bool opensLayerWindow;
    } cases[] = {
        // The dock's options window opens or comes forward: answered
        // without an error even while no such window can be made.
        {"command opens the dock's options", 1, cmdKey, nullptr, 2, false},
        {"no keys open the layer's options", 2, 0, nullptr, 2, true},
        // The preferences window cannot be shown yet: nothing happens, and
        // no error is told.
        {"control asks for the preferences", 1, controlKey, nullptr, 2, false},
        {"command and control delete the tab's empty layer", 2, cmdKey | controlKey, nullptr, 1,
         false},
        {"not while tab double clicks are turned off", 2, cmdKey | controlKey,
         [] { gPrefs.DontUseLayerTabDoubleClick = true; }, 2, false},
        {"no layer window while they are turned off", 2, 0,
         [] { gPrefs.DontUseLayerTabDoubleClick = true; }, 2, false},
        {"not under classroom restrictions", 2, cmdKey | controlKey,
         [] { gPrefs.ClassroomLockInForce = true; }, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeWindowedDock(CFSTR("Clicks"));
        ASSERT_TRUE(dock && (*dock)->window);
        (*dock)->layerTabs = true;
        ASSERT_EQ(ResizeDockWindow(dock, false), noErr);
        if (c.setUp)
            c.setUp();
        alerts_ = 0;
        EXPECT_EQ(DoubleClickTab(dock, c.tab, c.modifiers), noErr);
        EXPECT_EQ(alerts_, 0);
        EXPECT_EQ((*dock)->layerCount, c.layersAfter);
        if (c.tab <= (*dock)->layerCount) {
            EXPECT_EQ(GetLayerRecord(dock, c.tab)->optionsWindow != nullptr, c.opensLayerWindow);
        }
        gPrefs.DontUseLayerTabDoubleClick = saved_.DontUseLayerTabDoubleClick;
        gPrefs.ClassroomLockInForce = saved_.ClassroomLockInForce;
        DisposeDock(dock);
    }
}

// The dock's commands from its layer's options window act on that dock:
// Layer Options there opens the window of the dock's current layer.
TEST_F(DockClicksTest, TheLayerWindowHandsTheDocksCommandsToItsDock) {
    DockHandle dock = DockWithLayerWindows({2});
    ASSERT_TRUE(dock);
    TLayerOptionsWindow* window = WindowOf(dock, 2);
    ASSERT_EQ((*dock)->currentLayer, 1);
    PXCommandStatus status;
    EXPECT_TRUE(window->FindMenuCommandStatus(FourCC("LOpt"), &status));
    EXPECT_TRUE(status.enabled);
    EXPECT_TRUE(window->ObeyMenuCommand(FourCC("LOpt")));
    EXPECT_NE(WindowOf(dock, 1), nullptr);
    DisposeDock(dock);
}

// The arrow steps a layer window to the next layer, and the dock shows it.
TEST_F(DockClicksTest, TheLayerWindowsArrowSwitchesTheDocksLayer) {
    DockHandle dock = DockWithLayerWindows({1});
    ASSERT_TRUE(dock);
    TLayerOptionsWindow* window = WindowOf(dock, 1);
    auto* next = dynamic_cast<LControl*>(window->FindPaneByID(FourCC("Forw")));
    ASSERT_NE(next, nullptr);
    next->BroadcastValueMessage();
    EXPECT_EQ(window->GetEditedObject().layer, 2);
    EXPECT_EQ(WindowOf(dock, 2), window);
    EXPECT_EQ((*dock)->currentLayer, 2);
    DisposeDock(dock);
}

// After a screen change a layer window left on no screen comes back to its
// dock's screen; one on a screen stays where it is.
TEST_F(DockClicksTest, AScreenChangeBringsALostLayerWindowBack) {
    DockHandle dock = DockWithLayerWindows({1, 2});
    ASSERT_TRUE(dock);
    TLayerOptionsWindow* lost = WindowOf(dock, 1);
    TLayerOptionsWindow* kept = WindowOf(dock, 2);
    lost->MoveWindowTo(-5000, -5000);
    kept->MoveWindowTo(40, 60);
    ASSERT_FALSE(IsWindowOnScreen(lost->GetMacWindow()));
    ASSERT_EQ(RespondToScreenChange(), noErr);
    EXPECT_TRUE(IsWindowOnScreen(lost->GetMacWindow()));
    Rect bounds{};
    ASSERT_EQ(GetWindowBounds(kept->GetMacWindow(), kWindowStructureRgn, &bounds), noErr);
    EXPECT_EQ(bounds.left, 40);
    EXPECT_EQ(bounds.top, 60);
    DisposeDock(dock);
}

} // namespace
