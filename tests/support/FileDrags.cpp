#include "support/FileDrags.h"

#include "platform/ui/Windows.h"
#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

constexpr char kSourceTitle[] = "drag source";

// The middle of a shown window in root coordinates.
bool MiddleOf(unsigned long xid, int* x, int* y) {
    PXXWindowInfo info{};
    if (!PXQueryXWindow(xid, &info))
        return false;
    *x = info.x + info.width / 2;
    *y = info.y + info.height / 2;
    return true;
}

} // namespace

PXFileDragSource::PXFileDragSource(const std::filesystem::path& file,
                                   const std::filesystem::path& reportFile)
    : report_(reportFile) {
    pid_ = PXSpawnQuietly({PXTestExecutable()},
                          {std::string(PXHelperWindowVariable()) + "=" + kSourceTitle,
                           "PX_HELPER_DRAG_FILE=" + file.string(),
                           "PX_HELPER_DRAG_OUT=" + reportFile.string()});
}

PXFileDragSource::~PXFileDragSource() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

testing::AssertionResult PXFileDragSource::Shown() {
    if (pid_ <= 0)
        return testing::AssertionFailure() << "the drag source could not be started";
    if (!PXTestWaitFor([&] { return (window_ = PXTestFindShownWindow(pid_, kSourceTitle)); }))
        return testing::AssertionFailure() << "the drag source did not appear";
    return testing::AssertionSuccess();
}

testing::AssertionResult PXFileDragSource::DragOnto(unsigned long goal) {
    int x0, y0, x1, y1;
    if (!MiddleOf(window_, &x0, &y0) || !MiddleOf(goal, &x1, &y1))
        return testing::AssertionFailure() << "a window has no place";
    Display* display = PXTestOpenDisplay();
    if (!display)
        return testing::AssertionFailure() << "no display";
    constexpr int kSteps = 20;
    XTestFakeMotionEvent(display, -1, x0, y0, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    int step = 0;
    const bool taken = PXTestWaitFor([&] {
        if (PXTestReadFile(report_) == "accepted")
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
    XCloseDisplay(display);
    if (!taken)
        return testing::AssertionFailure() << "the goal never took the drag";
    return testing::AssertionSuccess();
}

bool PXFileDragSource::Ended() const {
    return PXTestReadFile(report_) == "ended";
}
