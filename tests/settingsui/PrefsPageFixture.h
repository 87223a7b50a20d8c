// A test of one page of the preferences window as the bundle lays it out:
// the window opened on that page, and the page's panel found by the ID of
// its layout's root.
#pragma once

#include "model/UndoFixture.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <gtest/gtest.h>

template <typename Panel> class PrefsPageTest : public UndoTest {
protected:
    // Opens the window on the page (with the standard preferences unless
    // asked to keep the ones set); the panel's root has the ID rootID.
    void OpenPage(UInt16 page, OSType rootID, bool standardPrefs = true) {
        ASSERT_TRUE(PXTestDisplayIsThere());
        if (standardPrefs) {
            ASSERT_EQ(SetDefaultPreferences(), noErr);
        }
        InstallEditTextControls();
        PXSetBundlePath(PX_BUNDLE_DIR);
        gPrefsPane = SInt16(page);
        ASSERT_EQ(ShowPreferencesWindow(), noErr);
        ASSERT_NE(TPrefsWindow::Get(), nullptr);
        auto* panels =
            dynamic_cast<LMultiPanelView*>(TPrefsWindow::Get()->FindPaneByID(kPanelsPane));
        LView* shown = panels ? panels->GetPanel(page) : nullptr;
        panel_ = shown ? dynamic_cast<Panel*>(shown->FindPaneByID(PaneIDT(rootID))) : nullptr;
        ASSERT_NE(panel_, nullptr);
    }
    void TearDown() override {
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
        PXSetBundlePath(nullptr);
        ReleasePreferences();
        UndoTest::TearDown();
    }
    template <typename Control = LControl> Control* Pane(const char (&id)[5]) {
        return dynamic_cast<Control*>(panel_->FindPaneByID(FourCC(id)));
    }
    std::string Text(const char (&id)[5]) {
        LPane* pane = Pane<LPane>(id);
        return pane ? PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor())) : "";
    }

    Panel* panel_ = nullptr;
};
