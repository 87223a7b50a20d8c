// The script runner: the user's own "#!" scripts run from an argument vector
// and are waited for; any other file, one of another user and one without
// the execute right are refused; a failure is explained in the script-error
// alert; runs never nest.
#include "items/ItemFixture.h"

#include "foundation/PXGlobals.h"
#include "platform/ui/Alerts.h"
#include "scripting/PXAppleScript.h"
#include "support/Privileges.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

class ScriptRunnerTest : public ItemTest {
protected:
    void SetUp() override {
        ItemTest::SetUp();
        PXSetAlertResponder(
            [](const PXAlertRequest& request, void* shown) -> DialogItemIndex {
                static_cast<std::vector<PXAlertRequest>*>(shown)->push_back(request);
                return 1;
            },
            &shown_);
    }

    // A script that leaves a mark (its first argument is its own path) and
    // then does what tail says.
    FSRef Script(const std::string& name, const std::string& tail, mode_t mode) {
        const std::string path = MakeFile(
            name, "#!/bin/sh\necho \"$0\" > '" + folder_ + "/" + name + ".mark'\n" + tail + "\n",
            mode);
        return Ref(path);
    }

    bool Marked(const std::string& name) {
        struct stat st;
        return stat((folder_ + "/" + name + ".mark").c_str(), &st) == 0;
    }

    std::vector<PXAlertRequest> shown_;
};

TEST_F(ScriptRunnerTest, TheUsersOwnScriptRunsAndIsWaitedFor) {
    FSRef script = Script("works", "exit 0", 0700);
    EXPECT_TRUE(IsScriptFile(&script));
    EXPECT_TRUE(CanRunScriptFile(&script));
    EXPECT_EQ(RunScriptFile(&script), noErr);
    EXPECT_TRUE(Marked("works")) << "the run is over when the call returns";
    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(gScriptRunning);
    EXPECT_EQ(RunScriptFile(nullptr), paramErr);
}

// Each failure is one script-error alert naming the script and what went
// wrong; nothing is run that may not run.
TEST_F(ScriptRunnerTest, FailuresAreExplainedInTheScriptErrorAlert) {
    struct Case {
        const char* name;
        const char* tail;
        mode_t mode;
        bool otherOwner;
        bool runs;
        std::string explanation;
    };
    const Case cases[] = {
        {"status", "exit 3", 0700, false, true,
         "The script \xe2\x80\x9cstatus\xe2\x80\x9d ended with status 3."},
        {"signal", "kill -TERM $$", 0700, false, true,
         "The script \xe2\x80\x9csignal\xe2\x80\x9d was stopped by signal 15."},
        {"unexecutable", "exit 0", 0644, false, false,
         "\xe2\x80\x9cunexecutable\xe2\x80\x9d cannot run"},
        {"foreign", "exit 0", 0755, true, false,
         "\xe2\x80\x9c"
         "foreign\xe2\x80\x9d cannot run"},
    };
    for (const Case& c : cases) {
        shown_.clear();
        FSRef script = Script(c.name, c.tail, c.mode);
        if (c.otherOwner) {
            ASSERT_TRUE(PXTestGiveToSecondUser(PathOf(script)));
        }
        EXPECT_EQ(RunScriptFile(&script), kScriptFailureExplained) << c.name;
        EXPECT_EQ(Marked(c.name), c.runs) << c.name;
        ASSERT_EQ(shown_.size(), 1u) << c.name;
        EXPECT_EQ(shown_[0].alertType, kAlertNoteAlert);
        EXPECT_EQ(shown_[0].explanation.rfind(c.explanation, 0), 0u)
            << c.name << ": " << shown_[0].explanation;
        EXPECT_EQ(shown_[0].otherButton, "Edit Script");
    }
}

TEST_F(ScriptRunnerTest, RunsNeverNestAndAppleScriptsHaveNoRunner) {
    FSRef script = Script("nested", "exit 0", 0700);
    gScriptRunning = true; // another script runs
    EXPECT_EQ(RunScriptFile(&script), noErr);
    gScriptRunning = false;
    EXPECT_FALSE(Marked("nested"));
    EXPECT_TRUE(shown_.empty());

    FSRef compiled = Ref(MakeFile("Compiled.scpt", "FasdUAS", 0755));
    EXPECT_TRUE(IsScriptFile(&compiled));
    EXPECT_FALSE(CanRunScriptFile(&compiled));
    FSRef text = Ref(MakeFile("notes.txt", "plain", 0755));
    EXPECT_FALSE(IsScriptFile(&text));
}

} // namespace
