// A file dragged onto a window of the program under test through real XDND,
// as a user drags it from another program: the test suite's helper window
// program offers the file, and XTest presses in its window, moves to the
// goal and lets go there once the goal has taken the drag.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/types.h>

class PXFileDragSource {
public:
    // Starts the helper offering the file; reportFile is where it tells how
    // the drag goes.
    PXFileDragSource(const std::filesystem::path& file, const std::filesystem::path& reportFile);
    ~PXFileDragSource();
    PXFileDragSource(const PXFileDragSource&) = delete;
    PXFileDragSource& operator=(const PXFileDragSource&) = delete;

    // Waits for its window.
    testing::AssertionResult Shown();
    // Drags from its window onto the window goal as PXTestDragBetween does.
    testing::AssertionResult DragOnto(unsigned long goal);
    // Whether the drag is over (the goal has had the drop).
    bool Ended() const;

private:
    std::filesystem::path report_;
    pid_t pid_ = 0;
    unsigned long window_ = 0;
};
