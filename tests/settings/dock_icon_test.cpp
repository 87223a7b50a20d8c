// The switch that hides the program from the task bar and pager: kept in the
// user's own preferences, never in the installed program, and applied to
// every window of the program as its skip hints.
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/events/Events.h"
#include "platform/ui/TaskbarPresence.h"
#include "platform/ui/Windows.h"
#include "settings/PXDockIcon.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

namespace {

WindowRef MakeWindow(WindowClass cls) {
    Rect bounds = {100, 100, 160, 220};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(cls, 0, &bounds, &window), noErr);
    return window;
}

// Maps the window and reads its hints back from X once it is mapped.
void ShowAndRead(WindowRef window, bool* taskbar, bool* pager) {
    ShowWindow(window);
    unsigned long xid = PXGetNativeWindowFromWindowRef(window);
    PXXWindowInfo info{};
    for (int i = 0; i < 500 && !(PXQueryXWindow(xid, &info) && info.mapped); ++i) {
        PXSyncDisplay();
        PXRunEventLoopFor(0.01);
    }
    ASSERT_TRUE(info.mapped);
    ASSERT_TRUE(PXQueryXWindowSkipHints(xid, taskbar, pager));
}

class DockIconSwitch : public ::testing::Test {
protected:
    void TearDown() override {
        SetLSUIElement(false);
        for (WindowRef w : windows)
            DisposeWindow(w);
    }
    WindowRef Make(WindowClass cls) { return windows.emplace_back(MakeWindow(cls)); }
    std::vector<WindowRef> windows;
};

} // namespace

TEST_F(DockIconSwitch, HidingMarksEveryWindowOpenOrStillToComeAndShowingGivesBackItsOwn) {
    WindowRef before = Make(kDocumentWindowClass);
    WindowRef restored = Make(kDocumentWindowClass);
    ASSERT_EQ(SetLSUIElement(true), noErr);
    EXPECT_TRUE(GetLSUIElement());
    WindowRef after = Make(kUtilityWindowClass);
    for (WindowRef w : {before, after}) {
        bool taskbar = false, pager = false;
        ShowAndRead(w, &taskbar, &pager);
        EXPECT_TRUE(taskbar);
        EXPECT_TRUE(pager);
    }
    ASSERT_EQ(SetLSUIElement(false), noErr);
    bool taskbar = true, pager = true;
    ShowAndRead(restored, &taskbar, &pager);
    EXPECT_FALSE(taskbar);
    EXPECT_FALSE(pager);
}

TEST_F(DockIconSwitch, TheSwitchIsTheUsersOwnSettingAndReachesTheRecordAtStartUp) {
    ASSERT_EQ(SetLSUIElement(true), noErr);
    // Another process (the next start) reads it from the user's domain.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFRef<CFPropertyListRef> stored(
        CFPreferencesCopyAppValue(CFSTR("LSUIElement"), kCFPreferencesCurrentApplication));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(CFEqual(stored, kCFBooleanTrue));
    gPrefs.DockIconHidden = false;
    ApplyDockIconSwitch();
    EXPECT_TRUE(gPrefs.DockIconHidden);
    EXPECT_FALSE(PXApplicationInTaskbar());
    // Setting the value it already holds changes nothing.
    EXPECT_EQ(SetLSUIElement(true), noErr);
    EXPECT_TRUE(GetLSUIElement());
}
