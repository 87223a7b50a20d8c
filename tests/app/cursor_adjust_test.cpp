// The cursor follows what changes under a resting pointer: asked by the
// program (after a layer switch, a move, a change of the modifier keys), the
// window under the pointer sets the cursor its place calls for.
#include "../dockwindow/WindowedDockFixture.h"
#include "app/DockApp.h"
#include "dockwindow/PXDockShowing.h"
#include "platform/cursors/Cursors.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class CursorAdjustTest : public WindowedDockTest {};

// The pointer moved with xdotool to a global point.
bool MovePointer(Point to) {
    const std::string command =
        "xdotool mousemove " + std::to_string(to.h) + " " + std::to_string(to.v);
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST_F(CursorAdjustTest, AChangeUnderTheRestingPointerAdjustsTheCursor) {
    DockHandle dock = MakeWindowedDock(CFSTR("Cursor"));
    ASSERT_TRUE(dock && (*dock)->window);
    ASSERT_EQ(ShowDockWindow(dock, true), noErr);
    WindowRef window = (*dock)->window->GetMacWindow();
    ASSERT_TRUE(PXTestWaitFor([&] { return IsWindowVisible(window); }));
    Rect port{};
    GetWindowPortBounds(window, &port);
    const Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
    const Point rightEdge = {SInt16(origin.v + (port.top + port.bottom) / 2),
                             SInt16(origin.h + port.right - 1)};
    ASSERT_TRUE(MovePointer(rightEdge));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXWindowUnderPointer() == window; }));

    SetThemeCursor(kThemeCrossCursor);
    AdjustCursorNow();
    EXPECT_EQ(PXGetCursorState().theme, kThemeCrossCursor) << "no application object to ask";

    TPelorixApp app;
    AdjustCursorNow();
    EXPECT_TRUE(PXGetCursorState().isTheme);
    EXPECT_EQ(PXGetCursorState().theme, kThemeResizeLeftRightCursor) << "the right edge resizes";

    ASSERT_TRUE(MovePointer(Point{2, 2}));
    ASSERT_TRUE(PXTestWaitFor([&] { return PXWindowUnderPointer() == nullptr; }));
    SetThemeCursor(kThemeCrossCursor);
    AdjustCursorNow();
    EXPECT_EQ(PXGetCursorState().theme, kThemeCrossCursor) << "outside, the desktop's cursor";
}
