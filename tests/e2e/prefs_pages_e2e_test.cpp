// The pages of the preferences as a screen reader uses them in the running
// program: each page turned to by its toolbar button, one setting changed
// there, and the program's own answer to a script showing the change.
#include "support/AccessibleWindows.h"
#include "support/ProgramHome.h"
#include "support/RecordingClient.h"
#include "support/TestDisk.h"
#include "support/TestEnvironment.h"

#include <atspi/atspi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Fails with false when the control is null or has no value interface. Only the interface
// reference taken here is released; the caller still owns the control.
bool SetValue(AtspiAccessible* control, double value) {
    AtspiValue* iface = control ? atspi_accessible_get_value_iface(control) : nullptr;
    const bool done = iface && atspi_value_set_current_value(iface, value, nullptr);
    if (iface)
        g_object_unref(iface);
    return done;
}

class PrefsPagesE2ETest : public ::testing::Test {
protected:
    PrefsPagesE2ETest() : home_("prefs-pages") {}
    void SetUp() override {
        // atspi_init answers 1 when the process has already initialised it, so anything from 0 up
        // will do.
        ASSERT_GE(atspi_init(), 0);
        home_.WritePrefs("<key>HaveImportedAppleDock</key><true/>"
                         "<key>AskedAboutVersionChecking</key><true/>"
                         "<key>ShowTrashOnDesktop</key><false/>");
        // The variable is 0 only around the start, so that the program inherits it and loads its
        // accessibility bridge; the test process goes back to 1 afterwards.
        setenv("NO_AT_BRIDGE", "0", 1);
        program_ = home_.Start();
        setenv("NO_AT_BRIDGE", "1", 1);
        ASSERT_TRUE(home_.WaitReady(program_));
    }
    // The program's answer to a script command.
    std::string Script(const std::string& command) {
        std::ifstream lock(home_.Lock());
        std::string socket;
        // The socket's path is the lock's second line: the first read takes the process id, and
        // the second overwrites it.
        std::getline(lock, socket);
        std::getline(lock, socket);
        int status = -1;
        std::string out =
            PXTestRunCommand({PXTestEventClientPath(), "--socket", socket, command}, {}, &status);
        EXPECT_EQ(status, 0) << command << ": " << out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // The program's control of that name (and role, when given), once it
    // shows (a new reference).
    AtspiAccessible* Control(const std::string& name, AtspiRole role = ATSPI_ROLE_INVALID) {
        AtspiAccessible* found = nullptr;
        // Each try drops the cached tree and searches afresh, since controls appear only once
        // their page is built. On a timeout the test is marked failed and null is returned, so
        // callers must check before using or releasing the result.
        EXPECT_TRUE(PXTestWaitFor([&] {
            AtspiAccessible* app = FindApplication(program_);
            if (!app)
                return false;
            atspi_accessible_clear_cache(app);
            found = FindBelow(app, 14, [&](AtspiAccessible* a) {
                return Owned(atspi_accessible_get_name(a, nullptr)) == name &&
                       (role == ATSPI_ROLE_INVALID ||
                        atspi_accessible_get_role(a, nullptr) == role);
            });
            g_object_unref(app);
            return found != nullptr;
        })) << name;
        return found;
    }

    ProgramHome home_;
    pid_t program_ = 0;
};

TEST_F(PrefsPagesE2ETest, EachPageChangesItsSettingThroughTheScreenReader) {
    Script("open 'cPRF'");
    struct Case {
        const char* page;
        const char* control;
        // Negative means press the control instead of setting a value: -1 goes to DoFirstAction,
        // 128 to SetValue.
        double value; // a slider's new value; a box is ticked or unticked
        const char* property;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"General", "Show thumbnails of clippings", -1, "'pTFC'", "true", "false"},
        {"Sounds", "Volume", 128, "'pVOL'", "255", "128"},
        {"Updates", "Check for a newer version every week", -1, "'pSUP'", "false", "true"},
    };
    for (const Case& c : cases) {
        // The role is needed because the preferences window is itself named after its page, so
        // "General" alone could match the window.
        AtspiAccessible* page = Control(c.page, ATSPI_ROLE_TOGGLE_BUTTON);
        ASSERT_TRUE(DoFirstAction(page)) << c.page;
        g_object_unref(page);
        AtspiAccessible* control = Control(c.control);
        ASSERT_NE(control, nullptr);
        // Read before acting, so that a setting already at its new value cannot pass for a change:
        // the volume must go from 255 to 128.
        EXPECT_EQ(Script(std::string("get ") + c.property), c.before) << c.page;
        EXPECT_TRUE(c.value < 0 ? DoFirstAction(control) : SetValue(control, c.value)) << c.control;
        g_object_unref(control);
        // The setting may change a little after the action returns, so the script asks until the
        // answer matches.
        EXPECT_TRUE(PXTestWaitFor([&] {
            return Script(std::string("get ") + c.property) == c.after;
        })) << c.page
            << ": " << Script(std::string("get ") + c.property);
    }
}

} // namespace
