// A drag made as a person makes it: the pointer (XTest) pressed in the
// middle of one shown window, moved in steps to the middle of another, kept
// moving a little there until the drag source says the goal took the drag,
// and let go. The source is the helper window program's drag
// (HelperWindowProgram.h), which writes "accepted" into its report file.
#pragma once

#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The middle of a shown window in root coordinates.
inline bool PXTestMiddleOf(unsigned long xid, int* x, int* y) {
    PXXWindowInfo info{};
    if (!PXQueryXWindow(xid, &info))
        return false;
    *x = info.x + info.width / 2;
    *y = info.y + info.height / 2;
    return true;
}

// The same drag onto a point of the screen.
inline testing::AssertionResult PXTestDragTo(Display* display, unsigned long from, int x1, int y1,
                                             const std::filesystem::path& sourceReport) {
    auto report = [&] {
        std::ifstream in(sourceReport);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    int x0, y0;
    if (!PXTestMiddleOf(from, &x0, &y0))
        return testing::AssertionFailure() << "the source window has no place";
    constexpr int kSteps = 20;
    XTestFakeMotionEvent(display, -1, x0, y0, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    int step = 0;
    const bool taken = PXTestWaitFor([&] {
        if (report() == "accepted")
            return true;
        if (step < kSteps) {
            ++step;
            XTestFakeMotionEvent(display, -1, x0 + (x1 - x0) * step / kSteps,
                                 y0 + (y1 - y0) * step / kSteps, 0);
        } else {
            XTestFakeMotionEvent(display, -1, x1 + (step++ % 2 ? 1 : -1), y1, 0);
        }
        XSync(display, False);
        return false;
    });
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    if (!taken)
        return testing::AssertionFailure() << "the goal never took the drag";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult PXTestDragBetween(Display* display, unsigned long from,
                                                  unsigned long to,
                                                  const std::filesystem::path& sourceReport) {
    int x1, y1;
    if (!PXTestMiddleOf(to, &x1, &y1))
        return testing::AssertionFailure() << "the goal window has no place";
    return PXTestDragTo(display, from, x1, y1, sourceReport);
}
