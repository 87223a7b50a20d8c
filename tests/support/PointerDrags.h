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
#include <functional>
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

// Presses at (x0, y0), moves in steps to (x1, y1) and keeps moving a little
// there until taken() holds, then lets go. With onlyAtGoal, taken() is
// asked only once the pointer has stayed at the goal a moment (so that a
// drop target passed on the way, or a drag begun late, does not end it
// early); without it the drag ends as soon as taken() holds. False when it
// never held.
inline bool PXTestDragPointerUntil(Display* display, int x0, int y0, int x1, int y1,
                                   const std::function<bool()>& taken, bool onlyAtGoal) {
    constexpr int kSteps = 20;
    const int stepsBeforeAnswer = onlyAtGoal ? kSteps + 2 : 0;
    XTestFakeMotionEvent(display, -1, x0, y0, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    int step = 0;
    const bool held = PXTestWaitFor([&] {
        if (step >= stepsBeforeAnswer && taken())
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
    return held;
}

// The same until the drag source's report says "accepted" (the source is
// the helper window program's drag). With onlyAtGoal, a drop target passed
// on the way that says it takes the drag does not count: only the goal's
// answer; without it the drag ends over the first target that takes it.
inline bool PXTestDragPointer(Display* display, int x0, int y0, int x1, int y1,
                              const std::filesystem::path& sourceReport, bool onlyAtGoal) {
    return PXTestDragPointerUntil(
        display, x0, y0, x1, y1,
        [&] {
            std::ifstream in(sourceReport);
            std::string said;
            std::getline(in, said);
            return said == "accepted";
        },
        onlyAtGoal);
}

// The same drag from the middle of a window onto a point of the screen.
inline testing::AssertionResult PXTestDragTo(Display* display, unsigned long from, int x1, int y1,
                                             const std::filesystem::path& sourceReport) {
    int x0, y0;
    if (!PXTestMiddleOf(from, &x0, &y0))
        return testing::AssertionFailure() << "the source window has no place";
    if (!PXTestDragPointer(display, x0, y0, x1, y1, sourceReport, false))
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
