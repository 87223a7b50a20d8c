// The automatic docks and items pages of the preferences window, made from
// the program's own layouts: the docks page shows each automatic dock's
// order as a menu item and a reverse box and stores what they say together,
// and its buttons open the automatic docks' list windows; the items page
// keeps the contextual-menu delay at its least, shows delays in seconds,
// stores the way of locating items its menu shows, and its search
// button locates a missing item of a dock (or says nothing is missing).
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXListWindows.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsPanels.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr UInt16 kDocksPage = 3, kItemsPage = 4;

OSType Code(const char* text) {
    return OSType(UInt8(text[0])) << 24 | OSType(UInt8(text[1])) << 16 |
           OSType(UInt8(text[2])) << 8 | UInt8(text[3]);
}

class BehaviourPrefsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXSetAlertResponder(
            [](const PXAlertRequest&, void* self) -> DialogItemIndex {
                auto* test = static_cast<BehaviourPrefsTest*>(self);
                ++test->alerts_;
                return test->alertAnswer_ ? test->alertAnswer_ : DialogItemIndex(1);
            },
            this);
    }
    void TearDown() override {
        for (OSType code : {Code("cXCL"), Code("cWXL"), Code("cPPW"), Code("cVPW"), Code("cWPW")})
            CloseListWindowOfClass(code);
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
        PXSetChooseObjectResponder(nullptr, nullptr);
        PXSetAlertResponder(nullptr, nullptr);
        EXPECT_EQ(DisposeAllDocks(), noErr);
        PXSetBundlePath(nullptr);
        ReleasePreferences();
    }
    // The page of the preferences window, shown.
    LView* Page(UInt16 page) {
        if (ShowPreferencesWindow() != noErr || !TPrefsWindow::Get() ||
            SetLongPref(Code("pPAN"), page, true) != noErr)
            return nullptr;
        auto* panels =
            dynamic_cast<LMultiPanelView*>(TPrefsWindow::Get()->FindPaneByID(kPanelsPane));
        return panels ? panels->GetPanel(page) : nullptr;
    }
    static LControl* Control(LView* page, const char* id) {
        return dynamic_cast<LControl*>(page->FindPaneByID(PaneIDT(Code(id))));
    }
    static std::string Text(LView* page, const char* id) {
        LPane* pane = page->FindPaneByID(PaneIDT(Code(id)));
        return pane ? PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor())) : "";
    }

    int alerts_ = 0;
    DialogItemIndex alertAnswer_ = 0;
};

TEST_F(BehaviourPrefsTest, TheDocksPageStoresOrdersAndOpensTheListWindows) {
    LView* page = Page(kDocksPage);
    ASSERT_TRUE(page);
    // Each row: the order stored first (none: keep), the control clicked and
    // its value, then the order stored and what the menu and box show.
    struct Case {
        const char* what;
        const char* menu;
        const char* box;
        const char* before; // stored by a script first; "" for none
        const char* clicked;
        SInt32 value;
        const char* stored;
        SInt32 item, reversed;
    } cases[] = {
        {"the window dock by name", "pWDS", "WRev", "SApl", "pWDS", 1, "SNam", 1, 0},
        {"the process dock reversed on recent use", "pPDS", "Reve", "SRec", "Reve", 1, "SRRe", 4,
         1},
        {"a volume order its menu lacks", "pVDS", "VRev", "SRTi", "", 0, "SRRe", 1, 1},
        {"a window order its menu lacks", "pWDS", "WRev", "SNam", "", 0, "SKin", 1, 0},
        {"nor time reversed", "pWDS", "WRev", "SNam", "", 0, "SRTi", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetEnumPref(Code(c.menu), Code(c.before), false), noErr);
        if (*c.clicked)
            Control(page, c.clicked)->SetValue(c.value);
        else // a script stores an order the menu does not offer
            ASSERT_EQ(SetEnumPref(Code(c.menu), Code(c.stored), false), noErr);
        EXPECT_EQ(GetEnumPrefField(Code(c.menu)), Code(c.stored));
        EXPECT_EQ(Control(page, c.menu)->GetValue(), c.item);
        EXPECT_EQ(Control(page, c.box)->GetValue(), c.reversed);
    }

    const struct {
        const char* button;
        Boolean (*kind)(WindowRef);
    } buttons[] = {
        {"Excl", IsExclusionListWindow},
        {"WExc", IsWindowExclusionListWindow},
        {"PPer", IsProcessDockPermanentItemsWindow},
        {"VPer", IsVolumeDockPermanentItemsWindow},
        {"WPer", IsWindowDockPermanentItemsWindow},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        auto* button = dynamic_cast<LPushButton*>(Control(page, b.button));
        ASSERT_TRUE(button);
        button->SimulateClick();
        bool open = false;
        for (LWindow* window : LWindow::GetWindowList())
            open = open || b.kind(window->GetMacWindow());
        EXPECT_TRUE(open);
    }
    EXPECT_EQ(alerts_, 0);
}

TEST_F(BehaviourPrefsTest, TheItemsPageKeepsItsLimitsAndLocatesMissingItems) {
    LView* page = Page(kItemsPage);
    ASSERT_TRUE(page);
    Control(page, "pCMD")->SetValue(0);
    EXPECT_EQ(gPrefs.ContextualMenuShowDelay, 10) << "the least contextual-menu delay";
    EXPECT_EQ(Control(page, "pCMD")->GetValue(), 10);
    EXPECT_EQ(Text(page, "CMDD"), "0.2 seconds");
    Control(page, "pLIU")->SetValue(3);
    EXPECT_EQ(GetEnumPrefField(Code("pLIU")), Code("lAlO"));

    // Nothing is missing: the user is told once.
    auto* search = dynamic_cast<LPushButton*>(Control(page, "Sear"));
    ASSERT_TRUE(search);
    search->SimulateClick();
    EXPECT_EQ(alerts_, 1);

    // A dock's file item whose file is gone is marked missing, and the user
    // chooses where it went (the question's third button).
    const fs::path folder = fs::path(getenv("XDG_DATA_HOME")) / "missing-items";
    fs::create_directories(folder);
    const fs::path gone = folder / "gone.txt", moved = folder / "moved.txt";
    std::ofstream(gone) << "gone\n";
    std::ofstream(moved) << "moved\n";
    FSRef goneRef;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(gone.c_str()), &goneRef, nullptr),
              noErr);
    CFRef<CFMutableDictionaryRef> item(
        CopyItemDescriptionForFile(&goneRef, false, false, false, false, true, false, false));
    DockHandle dock = nullptr;
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Files"), 1, 1, 1), noErr);
    const SlotPosition at = MakeSlotPosition(0, 0);
    ASSERT_EQ(SetSlotFromDictionary(dock, at, 1, item, false, false, 0), noErr);
    fs::remove(gone);
    struct Chosen {
        FSRef file;
        int asked = 0;
    } chosen;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(moved.c_str()), &chosen.file, nullptr),
              noErr);
    PXSetChooseObjectResponder(
        [](const char*, const FSRef*, Boolean, FSRef* file, void* context) {
            auto* c = static_cast<Chosen*>(context);
            ++c->asked;
            *file = c->file;
            return true;
        },
        &chosen);
    alertAnswer_ = 3;
    search->SimulateClick();
    EXPECT_EQ(chosen.asked, 1);
    EXPECT_EQ(alerts_, 2) << "one question for the one missing item";
    FSRef now;
    Boolean changed = false;
    ASSERT_EQ(ResolveSlotToFile(dock, at, 1, &now, &changed, false), noErr);
    EXPECT_EQ(FSCompareFSRefs(&now, &chosen.file), noErr) << "the item is its new file";
    EXPECT_EQ(GetSlotRecord(dock, at, 1)->missing, 0);
}

} // namespace
