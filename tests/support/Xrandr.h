// xrandr run on the test display, for tests that add and remove monitors.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

inline testing::AssertionResult Xrandr(const std::string& arguments) {
    const std::string command = "xrandr " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return testing::AssertionFailure() << "xrandr " << arguments << " failed";
    return testing::AssertionSuccess();
}
