// scripts/run-virtual, what scripts/run does without a display: it answers
// the first-run question as a new user would (a click with xdotool on
// "Don't Check"), and saves its screenshot and succeeds only once the
// program shows a dock. A program that ends, crashes or never shows a dock
// is a failure that says why, with no screenshot.
#include "platform/cf/CFRef.h"
#include "support/FileText.h"
#include "support/PlistFiles.h"
#include "support/ProgramHome.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRunVirtual = std::string(PX_SOURCE_DIR) + "/scripts/run-virtual";

struct Outcome {
    int status = -1; // the exit status; -1 when it did not exit
    std::string output;
};

// Runs the script for the program with this environment; its output is
// stdout and stderr together.
Outcome RunVirtual(const std::string& program, const fs::path& shot, std::vector<std::string> env) {
    Outcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return outcome;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        char* argv[] = {const_cast<char*>(kRunVirtual.c_str()), const_cast<char*>(program.c_str()),
                        const_cast<char*>(shot.c_str()), nullptr};
        execve(kRunVirtual.c_str(), argv, envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        outcome.output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

std::vector<std::string> TestEnvironmentWith(const std::string& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(extra);
    return env;
}

} // namespace

// Stand-ins for the program that never show a dock: each run is a failure
// that says why, saves no screenshot and leaves no program running.
TEST(RunVirtualE2ETest, AProgramThatShowsNoDockIsAFailureThatSaysWhy) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    const fs::path folder = getenv("HOME");
    const fs::path pidFile = folder / "program.pid";
    struct Case {
        const char* name;
        const char* script;
        const char* reason;
    } cases[] = {
        {"ends at once", "exit 0", "before a dock showed"},
        {"crashes", "kill -SEGV $$", "before a dock showed"},
        {"never shows a dock", "exec sleep 600", "no dock showed within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = folder / "program";
        fs::remove(pidFile);
        PXTestWriteFile(program, std::string("#!/bin/sh\necho $$ > '") + pidFile.string() + "'\n" +
                                     c.script + "\n");
        chmod(program.c_str(), 0755);
        const fs::path shot = folder / "shot.png";
        const Outcome outcome =
            RunVirtual(program, shot, TestEnvironmentWith("PELORIX_RUN_WAIT_SECONDS=3"));
        EXPECT_NE(outcome.status, 0) << outcome.output;
        EXPECT_NE(outcome.output.find(c.reason), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("Screenshot saved"), std::string::npos) << outcome.output;
        EXPECT_FALSE(fs::exists(shot));
        const std::string pid = PXTestReadFile(pidFile);
        ASSERT_FALSE(pid.empty()) << "the program was started";
        EXPECT_TRUE(PXProcessGone(pid_t(std::stol(pid)))) << "the program is ended";
    }
}

// A new user's first run: the version question is declined, the first dock
// shows, the screenshot is saved, and the program quits cleanly having saved
// the answer and the dock.
TEST(RunVirtualE2ETest, ANewUsersRunDeclinesVersionChecksAndShowsTheFirstDock) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    ProgramHome home("virtual-run");
    const fs::path shot = home.Data() / "shot.png";
    const Outcome outcome = RunVirtual(kPXProgram, shot, home.Environment());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Screenshot saved to " + shot.string()), std::string::npos)
        << outcome.output;
    EXPECT_EQ(PXTestReadFile(shot).substr(0, 4), "\x89PNG");
    CFRef<CFDictionaryRef> prefs(PXTestReadDictionary(home.Prefs()));
    ASSERT_TRUE(prefs) << "the preferences were saved at quit";
    EXPECT_TRUE(PXTestBoolValue(prefs, CFSTR("AskedAboutVersionChecking")));
    EXPECT_FALSE(PXTestBoolValue(prefs, CFSTR("AutomaticallyCheckForNewVersions")))
        << "version checks were declined";
    size_t dockFiles = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(home.Config() / "pelorix" / "Docks", ignored))
        dockFiles += entry.path().extension() == ".px5d";
    EXPECT_EQ(dockFiles, 1u) << "the first dock was saved at quit";
}
