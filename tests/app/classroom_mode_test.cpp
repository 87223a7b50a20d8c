// Classroom mode: who the restrictions apply to, and switching the mode,
// where only an administrator with the administrator right may change the
// machine-wide keys. The tests run with no authentication agent, so a test
// authority answers for polkit (and runs the helper itself when it grants
// the right); an administrator is made by a group list of the test's own in
// which the administrators' group is the test's group.
#include "../settings/prefs_fixture.h"

#include "app/PXClassroomMode.h"
#include "app/PXCommands.h"
#include "app/PXInit.h"
#include "foundation/PXAdministrator.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "platform/security/Authority.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/Privileges.h"

#include <vector>

namespace {

// The group list is laid in a mount namespace entered before any thread starts.
const std::string gOwnNamespaceFailure = PXTestOwnMountNamespace();

class ClassroomMode : public PrefsFolders {
protected:
    void SetUp() override {
        PrefsFolders::SetUp();
        ASSERT_EQ(gOwnNamespaceFailure, "");
        gRestartRequested = gQuitRequested = false;
        PXSetTestAuthority(&authority_);
        PXSetAlertResponder(Answer, this);
    }
    void TearDown() override {
        PXSetTestAuthority(nullptr);
        gRestartRequested = gQuitRequested = false;
        PrefsFolders::TearDown();
    }

    void BeAdministrator(bool admin) {
        ASSERT_EQ(PXTestBeAdministrator(admin), "");
        ASSERT_EQ(IsAdminUser(), admin);
    }

    // The machine-wide keys, written as an administrator would outside the
    // program ("-" leaves a key out).
    void WriteKeys(const char* mode, const char* allowsAdmins) {
        std::string keys;
        if (std::string(mode) != "-")
            keys += "'ClassroomMode': " + std::string(mode) + ",";
        if (std::string(allowsAdmins) != "-")
            keys += "'ClassroomModeAllowsAdmins': " + std::string(allowsAdmins);
        ASSERT_EQ(Python("import plistlib,sys\nplistlib.dump({" + keys +
                             "}, open(sys.argv[1],'wb'))\nprint('ok')",
                         MachineDomainPath()),
                  "ok");
    }
    // The keys as stored: "True", "False" or "None" for each.
    std::string StoredKeys() {
        return Python("import plistlib,sys,os\n"
                      "d = plistlib.load(open(sys.argv[1],'rb')) if os.path.exists(sys.argv[1]) "
                      "else {}\n"
                      "print(d.get('ClassroomMode'), d.get('ClassroomModeAllowsAdmins'))",
                      MachineDomainPath());
    }

    // The alerts, answered by their message: turning on is confirmed, and
    // administrators are restricted or exempt as restrictEveryone_ says.
    static DialogItemIndex Answer(const PXAlertRequest& request, void* context) {
        auto* self = static_cast<ClassroomMode*>(context);
        self->messages_.push_back(request.message);
        if (request.message.find("restricted too") != std::string::npos)
            return self->restrictEveryone_ ? 1 : 2;
        return 1;
    }
    bool Told(const char* text) const {
        return std::any_of(messages_.begin(), messages_.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }

    PXTestAuthority authority_;
    std::vector<std::string> messages_;
    bool restrictEveryone_ = false;
};

} // namespace

TEST_F(ClassroomMode, RestrictionsApplyByTheKeysAndTheUser) {
    struct Case {
        const char *mode, *allowsAdmins;
        bool admin, on, inForce;
    } cases[] = {
        {"-", "-", true, false, false},      {"False", "True", false, false, false},
        {"True", "-", true, true, true},     {"True", "-", false, true, true},
        {"True", "False", true, true, true}, {"True", "True", true, true, false},
        {"True", "True", false, true, true}, {"'yes'", "True", true, false, false},
        {"True", "'yes'", true, true, true},
    };
    for (const Case& c : cases) {
        WriteKeys(c.mode, c.allowsAdmins);
        BeAdministrator(c.admin);
        SCOPED_TRACE(std::string(c.mode) + " " + c.allowsAdmins + (c.admin ? " admin" : " user"));
        EXPECT_EQ(IsClassroomModeOn(), c.on);
        EXPECT_EQ(ClassroomRestrictionsInForce(), c.inForce);
    }
}

TEST_F(ClassroomMode, OnlyAnAuthorisedAdministratorTurnsItOn) {
    // Not an administrator: told so, the right is not even asked for.
    BeAdministrator(false);
    EXPECT_EQ(TurnOnClassroomMode(), noErr);
    EXPECT_TRUE(Told("Only an administrator"));
    EXPECT_EQ(authority_.asked, 0);
    EXPECT_EQ(StoredKeys(), "None None");

    // An administrator whom polkit refuses: nothing changes.
    BeAdministrator(true);
    authority_.grants = false;
    EXPECT_EQ(TurnOnClassroomMode(), noErr);
    EXPECT_EQ(authority_.asked, 1);
    EXPECT_EQ(StoredKeys(), "None None");

    // Granted, administrators exempt: the mode is on, this one keeps going.
    authority_.grants = true;
    EXPECT_EQ(TurnOnClassroomMode(), noErr);
    EXPECT_EQ(StoredKeys(), "True True");
    EXPECT_FALSE(ClassroomRestrictionsInForce());
    EXPECT_FALSE(gRestartRequested || gQuitRequested);

    // Granted, everyone restricted: the program starts again restricted.
    restrictEveryone_ = true;
    EXPECT_EQ(TurnOnClassroomMode(), noErr);
    EXPECT_EQ(StoredKeys(), "True False");
    EXPECT_TRUE(ClassroomRestrictionsInForce());
    EXPECT_TRUE(gRestartRequested && gQuitRequested);
}

TEST_F(ClassroomMode, TurningItOffWithoutTheRightIsRefused) {
    // An exempt administrator must be granted the right.
    WriteKeys("True", "True");
    BeAdministrator(true);
    authority_.grants = false;
    EXPECT_EQ(TurnOffClassroomMode(), noErr);
    EXPECT_EQ(authority_.asked, 1);
    EXPECT_EQ(StoredKeys(), "True True");
    EXPECT_TRUE(IsClassroomModeOn());

    // A restricted user who is no administrator cannot, whatever polkit says.
    WriteKeys("True", "False");
    BeAdministrator(false);
    authority_.grants = true;
    EXPECT_EQ(TurnOffClassroomMode(), noErr);
    EXPECT_TRUE(Told("Only an administrator"));
    EXPECT_EQ(StoredKeys(), "True False");

    // A restricted administrator (who opened the preferences with the right)
    // turns it off without a second request, and the program starts again.
    BeAdministrator(true);
    const int asked = authority_.asked;
    EXPECT_EQ(TurnOffClassroomMode(), noErr);
    EXPECT_EQ(authority_.asked, asked + 1) << "the helper's own authorization, no second prompt";
    EXPECT_EQ(StoredKeys(), "False False");
    EXPECT_FALSE(ClassroomRestrictionsInForce());
    EXPECT_TRUE(gRestartRequested && gQuitRequested);
}

// Where the restrictions are in force, opening the preferences asks for the
// administrator right first and a refusal opens nothing; without them the
// right is not asked for.
TEST_F(ClassroomMode, ThePreferencesAskForTheRightUnderRestrictions) {
    struct Case {
        bool restricted, grants;
        int asked;
        OSStatus result;
        bool opens;
    } cases[] = {
        {true, false, 1, noErr, false},
        {true, true, 1, noErr, true},
        {false, false, 0, noErr, true},
    };
    const Boolean saved = gPrefs.ClassroomLockInForce;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.restricted ? "restricted" : "free") +
                     (c.grants ? ", granted" : ", refused"));
        gPrefs.ClassroomLockInForce = c.restricted;
        authority_ = PXTestAuthority{};
        authority_.grants = c.grants;
        EXPECT_EQ(ShowPreferencesWindow(), c.result);
        EXPECT_EQ(authority_.asked, c.asked);
        EXPECT_EQ(TPrefsWindow::Get() != nullptr, c.opens);
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
    }
    gPrefs.ClassroomLockInForce = saved;
}

// Whether the restrictions apply is decided once, when the preferences are
// loaded: keys another process changes later change nothing in this run, for
// the menus' commands as for the docks' files alike.
TEST_F(ClassroomMode, TheAnswerFoundAtLoadingHoldsForTheWholeRun) {
    BeAdministrator(false);
    const Boolean saved = gPrefs.ClassroomLockInForce;
    const std::string path = MachineDomainPath() + ".dock";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    FSRef file;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr), noErr);
    struct Case {
        const char *atLoading, *later;
        bool restricted;
    } cases[] = {{"True", "False", true}, {"False", "True", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("on at loading: ") + c.atLoading);
        WriteKeys(c.atLoading, "False");
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        WriteKeys(c.later, "False");
        ASSERT_NE(ClassroomRestrictionsInForce(), c.restricted) << "the keys did not change";
        EXPECT_EQ(gPrefs.ClassroomLockInForce, c.restricted);

        PXCommandStatus status;
        FindCommandStatus(FourCC("Proc"), &status);
        EXPECT_EQ(status.enabled, !c.restricted) << "showing a hidden automatic dock";

        Handle block = NewHandleClear(DockHandleSize(1));
        DockHandle dock = reinterpret_cast<DockHandle>(block);
        ASSERT_EQ(InitDockRecord(dock, kOrdinaryDockType, 1, 1, 1), noErr);
        ASSERT_EQ(SetDockFile(dock, &file), noErr);
        EXPECT_EQ((*dock)->fileReadOnly, c.restricted) << "a dock bound to its file";
        EXPECT_EQ(DisposeDock(dock), noErr);
    }
    gPrefs.ClassroomLockInForce = saved;
}
