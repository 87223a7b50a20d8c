// The program's visibility, hot keys, script, window-manager and drawer
// panels as a screen reader finds them: a dock options window for a real
// dock runs in a child process (this executable, started with
// PX_DOCK_PANELS_CHILD set), which writes each change its dock tells the
// window to the file PX_DOCK_PANELS_LOG names, one line each: the code and
// the dock's new value. Through the accessibility bus the test turns the
// pages, reads what each control says of the dock, and changes a check box,
// a radio button, a slider and the lock as a user would; the dock's new
// values come back in the log and the controls show them.
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Toolkit.h"
#include "settingsui/PXDockBehaviourPanels.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "support/AccessibleControls.h"
#include "support/DockValues.h"
#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/HotKeyDialogDriver.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <atspi/atspi.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr ResIDT kLoggedWindow = 914;
const char* const kTitle = "\u201CBehaviour\u201D Options";
constexpr SInt8 kKeyJ = 38;
const HotKeyChord kHideKey = Chord(kKeyJ, true, true, false);

// ---- The child: the window and its dock ----

// A dock options window that writes down each change of its dock.
class LoggedOptionsWindow : public TDockOptionsWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("TDLg");
    using TDockOptionsWindow::TDockOptionsWindow;
    void PropertyChanged(OSType code) override {
        TDockOptionsWindow::PropertyChanged(code);
        std::string value = DockValueText(GetDock(), code);
        HotKeyChord key;
        if (GetDockHotKeyProperty(GetDock(), code, &key) == noErr)
            value = Words(key);
        if (const char* log = getenv("PX_DOCK_PANELS_LOG"))
            std::ofstream(log, std::ios::app) << CodeText(code) << " " << value << "\n";
    }
};

int RunChild(const char* bundle) {
    PXSetBundlePath(bundle);
    if (!PXToolkitInit())
        return 2;
    InstallEditTextControls();
    auto dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(2)));
    if (InitDockRecord(dock, kOrdinaryDockType, 2, 1, 1) != noErr || AddDockToList(dock) != noErr)
        return 3;
    // Stored as a dock file gives them: no window to bring in line.
    StoreDockStringProperty(dock, FourCC("pnam"), CFSTR("Behaviour"));
    StoreDockEnumProperty(dock, FourCC("pSFP"), FourCC("pShN"));
    StoreDockBooleanProperty(dock, FourCC("pUTR"), true);
    StoreDockLongProperty(dock, FourCC("pTRN"), 128);
    StoreDockBooleanProperty(dock, FourCC("pUHK"), true);
    StoreDockBooleanProperty(dock, FourCC("pSAS"), false);
    std::memcpy(DockHotKeyField(*dock, FourCC("pHHK")), &kHideKey, sizeof kHideKey);
    StoreDockEnumProperty(dock, FourCC("pWEB"), FourCC("EHid"));
    StoreDockBooleanProperty(dock, FourCC("pDRW"), true);
    StoreDockEnumProperty(dock, FourCC("pDRM"), FourCC("Rigt"));
    StoreDockLongProperty(dock, FourCC("pDRS"), 0);
    RegisterDockBehaviourPanels();
    PXEditedObject object;
    object.dock = dock;
    auto* window = MakeSettingsWindowOf<LoggedOptionsWindow>(object, kLoggedWindow);
    if (!window)
        return 4;
    window->OpenOnScreen();
    gtk_main();
    return 0;
}

struct ChildStart {
    ChildStart() {
        if (const char* bundle = getenv("PX_DOCK_PANELS_CHILD"))
            _exit(RunChild(bundle));
    }
} gChildStart;

// ---- The test's side ----

class DockPanelsAccessibleTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(wm_.Start());
        ASSERT_GE(atspi_init(), 0);
        bundle_.LinkProgramResources();
        log_ = bundle_.root + "/changes.log";
        pid_ =
            PXSpawnQuietly({PXTestExecutable()}, {"PX_DOCK_PANELS_CHILD=" + bundle_.root,
                                                  "PX_DOCK_PANELS_LOG=" + log_, "NO_AT_BRIDGE=0"});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(PXTestWaitFor([&] { return (frame_ = FindWindow(pid_, kTitle)); }))
            << "the window is not on the accessibility bus";
    }
    void TearDown() override {
        if (frame_)
            g_object_unref(frame_);
        for (AtspiAccessible* control : controls_)
            g_object_unref(control);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The shown control of that name and role; fails the test when missing.
    AtspiAccessible* Shown(const std::string& name, AtspiRole role) {
        AtspiAccessible* found = nullptr;
        PXTestWaitFor([&] {
            atspi_accessible_clear_cache(frame_);
            found = FindBelow(frame_, 30, [&](AtspiAccessible* a) {
                return atspi_accessible_get_role(a, nullptr) == role &&
                       Owned(atspi_accessible_get_name(a, nullptr)) == name &&
                       HasState(a, ATSPI_STATE_SHOWING);
            });
            return found != nullptr;
        });
        if (found)
            controls_.push_back(found);
        else
            ADD_FAILURE() << "no shown control " << name << " with role "
                          << Owned(atspi_role_get_name(role));
        return found;
    }
    // Turns to the page by its panel button unless it is shown.
    void TurnTo(const char* page, int number) {
        if (number == page_)
            return;
        page_ = number;
        AtspiAccessible* button = Shown(page, ATSPI_ROLE_TOGGLE_BUTTON);
        ASSERT_TRUE(button && Activate(button)) << page;
        ASSERT_TRUE(Heard("pPAN " + std::to_string(number))) << page;
    }
    bool Heard(const std::string& line) {
        return PXTestWaitFor([&] {
            const std::vector<std::string> lines = PXTestReadLines(log_);
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    bool Waits(AtspiAccessible* control, AtspiStateType state, bool has) {
        return PXTestWaitFor([&] { return HasState(control, state) == has; });
    }

    LayoutBundle bundle_;
    PXTestWindowManager wm_;
    std::string log_;
    pid_t pid_ = 0;
    int page_ = 1; // the dock's stored page when the window opens
    AtspiAccessible* frame_ = nullptr;
    std::vector<AtspiAccessible*> controls_;
};

TEST_F(DockPanelsAccessibleTest, EachPanelSaysTheDockAndTakesTheUsersChanges) {
    // What each page says of the dock, read as a screen reader reads it.
    const std::string hideWords = Words(kHideKey);
    struct Said {
        const char* page;
        int number;
        const char* name;
        AtspiRole role;
        int checked;  // -1: no such state
        double value; // -1: no value
        bool enabled;
    } said[] = {
        {"Visibility", 1, "Hide while an application below is in front", ATSPI_ROLE_RADIO_BUTTON, 1,
         -1, true},
        {"Visibility", 1, "Always show the dock", ATSPI_ROLE_RADIO_BUTTON, 0, -1, true},
        {"Visibility", 1, "Translucent", ATSPI_ROLE_CHECK_BOX, 1, -1, true},
        {"Visibility", 1, "Background translucency", ATSPI_ROLE_SLIDER, -1, 128, true},
        {"Visibility", 1, "50%", ATSPI_ROLE_LABEL, -1, -1, true},
        {"Visibility", 1, "Add…", ATSPI_ROLE_PUSH_BUTTON, -1, -1, true},
        {"Hot Keys", 2, "Use the dock's hot keys", ATSPI_ROLE_CHECK_BOX, 1, -1, true},
        {"Hot Keys", 2, hideWords.c_str(), ATSPI_ROLE_PUSH_BUTTON, -1, -1, true},
        {"Script", 3, "Use the dock's hot keys", ATSPI_ROLE_CHECK_BOX, 1, -1, true},
        {"Window Manager", 4, "Hide the dock", ATSPI_ROLE_RADIO_BUTTON, 1, -1, false},
        {"Window Manager", 4, "Show the dock on every workspace", ATSPI_ROLE_CHECK_BOX, 0, -1,
         true},
        {"Drawer", 5, "Drawer", ATSPI_ROLE_CHECK_BOX, 1, -1, true},
        {"Drawer", 5, "Right", ATSPI_ROLE_RADIO_BUTTON, 1, -1, true},
        {"Drawer", 5, "Drawer speed", ATSPI_ROLE_SLIDER, -1, 0, true},
        {"Drawer", 5, "2.0 seconds", ATSPI_ROLE_LABEL, -1, -1, true},
    };
    for (const Said& s : said) {
        SCOPED_TRACE(std::string(s.page) + ": " + s.name);
        TurnTo(s.page, s.number);
        AtspiAccessible* control = Shown(s.name, s.role);
        ASSERT_NE(control, nullptr);
        if (s.checked >= 0) {
            EXPECT_EQ(HasState(control, ATSPI_STATE_CHECKED), s.checked == 1);
        }
        if (s.value >= 0) {
            EXPECT_EQ(ValueOf(control), s.value);
        }
        EXPECT_EQ(HasState(control, ATSPI_STATE_SENSITIVE), s.enabled);
    }

    // The user's changes, one of each kind of control.
    TurnTo("Window Manager", 4);
    AtspiAccessible* allSpaces = Shown("Show the dock on every workspace", ATSPI_ROLE_CHECK_BOX);
    ASSERT_TRUE(allSpaces && Activate(allSpaces));
    EXPECT_TRUE(Heard("pSAS 1"));
    EXPECT_TRUE(Waits(allSpaces, ATSPI_STATE_CHECKED, true));

    TurnTo("Drawer", 5);
    AtspiAccessible* left = Shown("Left", ATSPI_ROLE_RADIO_BUTTON);
    ASSERT_TRUE(left && Activate(left));
    EXPECT_TRUE(Heard("pDRM Left"));
    EXPECT_TRUE(Waits(Shown("Right", ATSPI_ROLE_RADIO_BUTTON), ATSPI_STATE_CHECKED, false));
    AtspiAccessible* speed = Shown("Drawer speed", ATSPI_ROLE_SLIDER);
    ASSERT_TRUE(speed && SetValueOf(speed, 255));
    EXPECT_TRUE(Heard("pDRS 255"));
    EXPECT_NE(Shown("0.0 seconds", ATSPI_ROLE_LABEL), nullptr) << "the caption follows";

    // The hot keys are shown in words on both pages of them.
    TurnTo("Script", 3);
    EXPECT_NE(Shown(hideWords, ATSPI_ROLE_PUSH_BUTTON), nullptr);

    // The lock greys the page's controls.
    AtspiAccessible* lock = Shown("Lock", ATSPI_ROLE_PUSH_BUTTON);
    ASSERT_TRUE(lock && Activate(lock));
    EXPECT_TRUE(Heard("pLCK 1"));
    EXPECT_TRUE(Waits(Shown("Use the dock's hot keys", ATSPI_ROLE_CHECK_BOX), ATSPI_STATE_SENSITIVE,
                      false));
}

} // namespace
