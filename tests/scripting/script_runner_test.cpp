// The script runner: the user's own "#!" scripts run from an argument vector
// and are waited for; any other file, one of another user and one without
// the execute right are refused; a failure is explained in the script-error
// alert; runs never nest.
#include "items/ItemFixture.h"

#include "foundation/PXGlobals.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Alerts.h"
#include "scripting/PXAppleScript.h"
#include "support/FileText.h"
#include "support/Privileges.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <type_traits>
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

// The script finds its own path and the program's event socket in its
// environment; the program's own environment is never changed for it (a
// value it was started with stays as it was).
TEST_F(ScriptRunnerTest, TheScriptsEnvironmentIsItsOwn) {
    const std::string socket = folder_ + "/events";
    ASSERT_EQ(PXAEStartListening(socket.c_str()), noErr);
    ASSERT_EQ(setenv("PELORIX_SCRIPT", "the outer script", 1), 0);
    unsetenv("PELORIX_EVENT_SOCKET");
    FSRef script = Script("environment",
                          "echo \"$PELORIX_SCRIPT|$PELORIX_EVENT_SOCKET\" > '" + folder_ +
                              "/environment.seen'",
                          0700);
    EXPECT_EQ(RunScriptFile(&script), noErr);
    PXAEStopListening();
    EXPECT_EQ(PXTestReadFile(folder_ + "/environment.seen"), PathOf(script) + "|" + socket + "\n");
    const char* own = getenv("PELORIX_SCRIPT");
    EXPECT_STREQ(own ? own : "(none)", "the outer script");
    EXPECT_EQ(getenv("PELORIX_EVENT_SOCKET"), nullptr);
    unsetenv("PELORIX_SCRIPT");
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

// The end of the session stops a running script as Command-period does: it
// is asked to end and nothing is explained. The end stays for the rest of
// the process, so it comes in a process of its own.
TEST_F(ScriptRunnerTest, TheEndOfTheSessionStopsARunningScript) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Self = std::remove_pointer_t<decltype(this)>;
    // Left to run, it would end after a minute with a failure to explain.
    FSRef script = Script("long",
                          "i=0; while [ $i -lt 60 ]; do sleep 1 >/dev/null 2>&1; i=$((i+1)); done\n"
                          "exit 3",
                          0700);
    EXPECT_EXIT(
        {
            g_timeout_add(
                10,
                [](gpointer test) -> gboolean {
                    if (!static_cast<Self*>(test)->Marked("long"))
                        return G_SOURCE_CONTINUE;
                    PXCancelModalDialogs();
                    return G_SOURCE_REMOVE;
                },
                this);
            const OSStatus err = RunScriptFile(&script);
            g_source_remove_by_user_data(this);
            _exit(err == noErr && shown_.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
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
