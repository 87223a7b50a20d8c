/*
 * Starts the test executable again as a drag source and drags from its window with the pointer.
 * Shown must succeed before DragOnto, which needs the window ID it stores; the child tells its
 * progress through the report file.
 */
#include "support/FileDrags.h"

#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/PointerDrags.h"
#include "support/TestEnvironment.h"

#include <csignal>
#include <sys/wait.h>

namespace {

constexpr char kSourceTitle[] = "drag source";

} // namespace

PXFileDragSource::PXFileDragSource(const std::filesystem::path& file,
                                   const std::filesystem::path& reportFile)
    : report_(reportFile) {
    // The title variable makes the child run the helper window instead of the tests.
    pid_ = PXSpawnQuietly({PXTestExecutable()},
                          {std::string(PXHelperWindowVariable()) + "=" + kSourceTitle,
                           "PX_HELPER_DRAG_FILE=" + file.string(),
                           "PX_HELPER_DRAG_OUT=" + reportFile.string()});
}

PXFileDragSource::~PXFileDragSource() {
    // A failed spawn leaves 0, and kill(0) would signal the test's own process group.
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
    Display* display = PXTestOpenDisplay();
    if (!display)
        return testing::AssertionFailure() << "no display";
    testing::AssertionResult dragged = PXTestDragBetween(display, window_, goal, report_);
    XCloseDisplay(display);
    return dragged;
}

bool PXFileDragSource::Ended() const {
    // The helper renames each finished report into place, so "ended" replaces "accepted" whole; a
    // missing report reads as empty, giving false.
    return PXTestReadFile(report_) == "ended";
}
