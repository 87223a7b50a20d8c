#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Every test process gets its own home and XDG folders, so tests that run in
// parallel never share preferences, docks or support folders. The display,
// the session bus and the runtime folder stay those of the test run.
class PrivateFolders : public testing::Environment {
public:
    void SetUp() override {
        // A death test's child runs the whole program again: it keeps the
        // folders its parent made, so the parent sees what the child wrote.
        if (getenv("PELORIX_TEST_PRIVATE_ROOT"))
            return;
        std::string base = (std::filesystem::temp_directory_path() /
                            ("pelorix-t" + std::to_string(getpid()) + "-XXXXXX"))
                               .string();
        if (!mkdtemp(base.data()))
            return;
        root_ = base;
        setenv("PELORIX_TEST_PRIVATE_ROOT", base.c_str(), 1);
        for (const char* name : {"home", "config", "data", "cache"})
            std::filesystem::create_directories(root_ / name);
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
};

// A test that ends its process (a quit button answered, exit called) would
// otherwise be counted as passed with the rest of its checks never made.
void FailIfATestIsStillRunning() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return;
    fprintf(stderr, "%s.%s ended the process before it finished\n", test->test_suite_name(),
            test->name());
    _exit(1);
}

// Tests that drive the pointer or the window stacking take turns on a
// display of their own (scripts/with-test-env starts it), so that windows of
// the tests running beside them never come between the pointer and its goal.
// There are two such displays; PELORIX_TEST_TAKES_TURNS names the one (1 or 2)
// whose turn the test waits for.
void UseTheTurnsDisplay() {
    const char* lane = getenv("PELORIX_TEST_TAKES_TURNS");
    if (!lane || (strcmp(lane, "1") != 0 && strcmp(lane, "2") != 0))
        return;
    const char* turns = getenv((std::string("PELORIX_TURNS_DISPLAY_") + lane).c_str());
    if (turns && *turns)
        setenv("DISPLAY", turns, 1);
    // The second lane has its own session bus and runtime folder, so that
    // what a test there puts on the bus or in the runtime folder (a stand-in
    // service, the program's instance lock and socket) meets only its own.
    const char* bus = getenv((std::string("PELORIX_TURNS_BUS_") + lane).c_str());
    const char* runtime = getenv((std::string("PELORIX_TURNS_RUNTIME_") + lane).c_str());
    if (bus && *bus && runtime && *runtime) {
        setenv("DBUS_SESSION_BUS_ADDRESS", bus, 1);
        setenv("XDG_RUNTIME_DIR", runtime, 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        if (strstr(argv[i], "internal_run_death_test"))
            deathTestChild = true;
    // A death test's child ends its process on purpose.
    if (!deathTestChild)
        atexit(FailIfATestIsStillRunning);
    // Tests read the program's resources from the bundle this build made.
    setenv("PELORIX_BUNDLE", PX_BUNDLE_DIR, 0);
    UseTheTurnsDisplay();
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new PrivateFolders);
    return RUN_ALL_TESTS();
}
