// The preferences window's hot-keys page. The hot-key buttons edit the keys
// through the key-entry dialog with undo, and the keys that cannot work are
// greyed out. Below, the hot-spot action menus show the stored actions (a
// damaged value as "do nothing", written back by nobody) and set them with
// undo, the buttons open the switching application lists, the delay slider
// shows its seconds, and the screen miniature shows
// the default picture until the desktop names one, then follows it. What the
// page sets works as the user meets it: a corner set in its menu fires when
// the pointer reaches it, and a key typed into the key-entry dialog shows the
// hidden docks when pressed.
#include "app/DockApp.h"
#include "app/PXHotKeys.h"
#include "app/PXHotSpots.h"
#include "foundation/PXGlobals.h"
#include "model/UndoFixture.h"
#include "platform/events/Events.h"
#include "platform/graphics/CGRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/PanelViews.h"
#include "scripting/PXPropertyEnumerations.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXHotspotPicture.h"
#include "settingsui/PXListWindows.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "settingsui/PXSwitchingPrefsPanel.h"
#include "support/FileText.h"
#include "support/HotKeyDialogDriver.h"
#include "support/TestEnvironment.h"
#include "theme/theme_fixture.h"
#include "windows/EditTextControl.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr UInt16 kHotKeysPage = 8;
constexpr SInt32 kHideAllDocksItem = 4; // the second action after the separator
constexpr SInt8 kKeyK = 40;

class HotKeysPageTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        PXSetBundlePath(PX_BUNDLE_DIR);
        ASSERT_EQ(SetDefaultPreferences(), noErr);
        gPrefsPane = 0;
        InstallEditTextControls();
    }
    void TearDown() override {
        PXSetAlertResponder(nullptr, nullptr);
        if (TPrefsWindow* window = TPrefsWindow::Get())
            window->AttemptClose();
        ReleasePreferences();
        PXSetBundlePath(nullptr);
        UndoTest::TearDown();
    }
    // Opens the preferences on the hot-keys page.
    TPrefsWindow* OpenPage() {
        EXPECT_EQ(ShowPreferencesWindow(), noErr);
        TPrefsWindow* window = TPrefsWindow::Get();
        if (window)
            dynamic_cast<TToolbarControl*>(window->FindPaneByID(msg_PanelButton))
                ->ClickItem(kHotKeysPage);
        return window;
    }
    template <typename T = LControl, size_t N>
    static T* Pane(TPrefsWindow* w, const char (&id)[N]) {
        return dynamic_cast<T*>(w->FindPaneByID(FourCC(id)));
    }
    static std::string Text(LPane* pane) {
        return PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor()));
    }
    // The miniature's pixel, 0xRRGGBB.
    static UInt32 MiniaturePixel(THotspotPicture* picture, int x, int y) {
        CGImageRef image = picture->GetImage();
        CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, CGImageGetWidth(image),
                                                    CGImageGetHeight(image), 8, 0, nullptr,
                                                    kCGImageAlphaPremultipliedFirst));
        CGContextDrawImage(c, CGRectMake(0, 0, CGImageGetWidth(image), CGImageGetHeight(image)),
                           image);
        const auto* row = static_cast<const UInt8*>(CGBitmapContextGetData(c)) +
                          size_t(y) * CGBitmapContextGetBytesPerRow(c);
        return reinterpret_cast<const UInt32*>(row)[x] & 0xFFFFFF;
    }
};

TEST_F(HotKeysPageTest, TheKeyButtonsEditTheKeysAndTheKeysThatCannotWorkAreGrey) {
    TPrefsWindow* window = OpenPage();
    ASSERT_NE(window, nullptr);
    struct Answer {
        DialogItemIndex item = 0;
        int asked = 0;
    } answer;
    PXSetAlertResponder(
        [](const PXAlertRequest& request, void* context) -> DialogItemIndex {
            auto* a = static_cast<Answer*>(context);
            a->asked += request.kind == kPXDialogRequest;
            return a->item;
        },
        &answer);
    auto* bring = Pane<LPushButton>(window, "pBHK");
    ASSERT_NE(bring, nullptr);
    const PrefsHotKey stored = gPrefs.BringToFrontHotKey;
    const std::string shown = Text(bring);
    EXPECT_EQ(shown, PXStringUTF8(CFRef<CFStringRef>(CopyHotKeyDescription(stored, false))));

    // Cancelled: nothing changes.
    answer.item = 2;
    bring->SimulateClick();
    EXPECT_EQ(answer.asked, 1);
    EXPECT_TRUE(EqualHotKeyChords(gPrefs.BringToFrontHotKey, stored));
    EXPECT_EQ(undoer_.GetCount(), 0u);
    // None: the key is cleared and shown so; undo brings it back.
    answer.item = 3;
    bring->SimulateClick();
    EXPECT_TRUE(gPrefs.BringToFrontHotKey.none);
    EXPECT_EQ(Text(bring), PXStringUTF8(CFRef<CFStringRef>(
                               CopyHotKeyDescription(gPrefs.BringToFrontHotKey, false))));
    EXPECT_NE(Text(bring), shown);
    undoer_.Undo();
    EXPECT_TRUE(EqualHotKeyChords(gPrefs.BringToFrontHotKey, stored));
    EXPECT_EQ(Text(bring), shown);

    // Each switch and each dock shown or not greys its keys out and back.
    struct Rule {
        OSType code;
        PaneIDT pane;
    } const rules[] = {{FourCC("pPDV"), FourCC("pSFK")}, {FourCC("pPDV"), FourCC("SSBK")},
                       {FourCC("pWDV"), FourCC("pUWT")}, {FourCC("pWDV"), FourCC("pWBK")},
                       {FourCC("pUHH"), FourCC("pHAK")}, {FourCC("pUHH"), FourCC("SQAA")}};
    const PrefsHotKey hideOthers = gPrefs.HideOthersHotKey;
    for (const Rule& rule : rules) {
        for (Boolean on : {false, true, false}) {
            ASSERT_EQ(SetBoolPref(rule.code, on, true), noErr);
            EXPECT_EQ(window->FindPaneByID(rule.pane)->IsEnabled(), on)
                << std::hex << rule.code << " " << rule.pane;
        }
    }
    EXPECT_TRUE(EqualHotKeyChords(gPrefs.HideOthersHotKey, hideOthers)) << "the keys stay stored";
}

TEST_F(HotKeysPageTest, TheActionMenusShowAndSetTheHotSpotsWithUndo) {
    gPrefs.TopLeftHotspotAction = 12; // damaged: no such action
    TPrefsWindow* window = OpenPage();
    ASSERT_NE(window, nullptr);
    auto* topLeft = Pane(window, "pHTL");
    ASSERT_NE(topLeft, nullptr);
    EXPECT_EQ(topLeft->GetValue(), 1) << "shown as do nothing";
    EXPECT_EQ(gPrefs.TopLeftHotspotAction, 12) << "and not written back";
    EXPECT_EQ(undoer_.GetCount(), 0u);
    // The same when the menu showed another action before (the preferences
    // read again from a damaged file).
    topLeft->SetValueFromUser(5);
    gPrefs.TopLeftHotspotAction = 12;
    window->PropertyChanged(FourCC("pHTL"));
    EXPECT_EQ(topLeft->GetValue(), 1);
    EXPECT_EQ(gPrefs.TopLeftHotspotAction, 12);

    // Each item sets its action: the items after the separator in order.
    struct Case {
        SInt32 item;
        OSType action;
    } const cases[] = {{3, FourCC("HSBF")},
                       {13, FourCC("HSFT")},
                       {7, FourCC("HSMX")},
                       {2, FourCC("HSDN")},
                       {1, FourCC("HSDN")}};
    for (const Case& c : cases) {
        Pane(window, "pHBR")->SetValueFromUser(c.item);
        EXPECT_EQ(GetEnumPrefField(FourCC("pHBR")), c.action) << c.item;
    }
    // A script's change moves the menu; undo brings the last choice back.
    Pane(window, "pHBR")->SetValueFromUser(13);
    ASSERT_EQ(SetEnumPref(FourCC("pHBR"), FourCC("HSSD"), false), noErr);
    EXPECT_EQ(Pane(window, "pHBR")->GetValue(), 5);
    undoer_.Undo();
    EXPECT_EQ(Pane(window, "pHBR")->GetValue(), 13);
    EXPECT_EQ(GetEnumPrefField(FourCC("pHBR")), FourCC("HSFT"));

    // The two application lists of switching open from their buttons.
    for (auto [button, listClass] :
         {std::pair{FourCC("Hide"), FourCC("cHID")}, std::pair{FourCC("HidO"), FourCC("cHOD")}}) {
        dynamic_cast<LPushButton*>(window->FindPaneByID(button))->SimulateClick();
        EXPECT_TRUE(IsListWindowOpen(listClass)) << std::hex << listClass;
        CloseListWindowOfClass(listClass);
    }

    // The delay in ticks, shown in seconds.
    for (auto [ticks, caption] : {std::pair{30, "0.5 seconds"}, std::pair{0, "0.0 seconds"}}) {
        Pane(window, "pHSD")->SetValueFromUser(ticks);
        EXPECT_EQ(GetLongPrefField(FourCC("pHSD")), ticks);
        EXPECT_EQ(Text(window->FindPaneByID(FourCC("HSDD"))), caption);
    }
}

TEST_F(HotKeysPageTest, TheMiniatureShowsTheDesktopsPictureOnceOneIsNamed) {
    // Xfce's settings of the test's own: no picture named yet.
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string channel = config + "/xfce4/xfconf/xfce-perchannel-xml";
    std::filesystem::create_directories(channel);
    TPrefsWindow* window = OpenPage();
    ASSERT_NE(window, nullptr);
    auto* picture = Pane<THotspotPicture>(window, "HotP");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->ShowsDesktopPicture());
    ASSERT_NE(picture->GetImage(), nullptr) << "the default picture";
    const UInt32 before = MiniaturePixel(picture, 96, 60);

    // A red picture, stretched: the miniature follows at once.
    const std::string red = config + "/red.png";
    PXTestWriteFile(red, kTinyPNG);
    PXTestWriteFile(
        channel + "/xfce4-desktop.xml",
        "<?xml version=\"1.0\"?>\n<channel name=\"xfce4-desktop\" version=\"1.0\">"
        "<property name=\"backdrop\" type=\"empty\"><property name=\"screen0\" "
        "type=\"empty\"><property name=\"monitor0\" type=\"empty\"><property "
        "name=\"workspace0\" type=\"empty\"><property name=\"image-style\" type=\"int\" "
        "value=\"3\"/><property name=\"last-image\" type=\"string\" value=\"" +
            red + "\"/></property></property></property></property></channel>\n");
    EXPECT_TRUE(PXTestWaitFor([&] { return picture->ShowsDesktopPicture(); }));
    EXPECT_EQ(MiniaturePixel(picture, 96, 60), 0xFF0000u);
    EXPECT_NE(before, 0xFF0000u);
    // The markers: white over the picture, 3 pixels inside the corner.
    const UInt32 marker = MiniaturePixel(picture, 5, 5);
    EXPECT_GT(marker & 0xFF, 0x80u) << std::hex << marker;
}

// The top-left corner set to hide the docks through its menu, with no delay
// set on the slider: the program's pointer watch fires it once the pointer
// reaches the corner.
TEST_F(HotKeysPageTest, ACornerSetInItsMenuFiresWhenThePointerReachesIt) {
    ASSERT_EQ(BuildDesktopRegion(), noErr);
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    auto move = [display](int h, int v) {
        XTestFakeMotionEvent(display, -1, h, v, 0);
        XSync(display, False);
    };
    move(200, 200);
    gPrefs.UseSounds = 0;
    gPrefs.DocksHidden = 0;
    TPrefsWindow* window = OpenPage();
    ASSERT_NE(window, nullptr);
    Pane(window, "pHTL")->SetValueFromUser(kHideAllDocksItem);
    Pane(window, "pHSD")->SetValueFromUser(0);
    ASSERT_EQ(GetEnumPrefField(FourCC("pHTL")), FourCC("HSHD"));

    auto* app = new TPelorixApp;
    app->UpdateHotSpotWatch(); // as each pass of the event loop does
    ASSERT_TRUE(PXPointerMotionWatchRunning());
    EXPECT_FALSE(gPrefs.DocksHidden);
    move(0, 0);
    EXPECT_TRUE(PXTestWaitFor([] { return gPrefs.DocksHidden != 0; }));

    move(200, 200);
    Pane(window, "pHTL")->SetValueFromUser(1);
    app->UpdateHotSpotWatch();
    EXPECT_FALSE(PXPointerMotionWatchRunning()) << "nothing left to watch";
    delete app;
    XCloseDisplay(display);
}

// The hide key typed into the key-entry dialog from its button, with the
// program's keys switched on by the page: pressed, it shows the hidden docks.
TEST_F(HotKeysPageTest, AKeyTypedIntoItsButtonShowsTheDocksWhenPressed) {
    PXTestWindowManager windowManager;
    ASSERT_TRUE(windowManager.Start());
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Open());
    TPelorixApp app; // takes the pressed keys from the display
    gStartupFinished = true;
    gPrefs.UseSounds = 0;
    gPrefs.DocksHidden = 1;
    TPrefsWindow* window = OpenPage();
    ASSERT_NE(window, nullptr);
    Pane(window, "pUHK")->SetValueFromUser(0);
    Pane(window, "pUHK")->SetValueFromUser(1);
    ASSERT_TRUE(gPrefs.UseHotKeys);

    const HotKeyChord typed = Chord(kKeyK, true, true, false);
    HotKeyDialogDriver driver{&keyboard, kPrefsNoHotKey, typed, 1};
    // The dialog runs for real while the driver types; any other alert, one
    // about a key another program holds, was answered when the keys went on.
    PXSetAlertResponder(nullptr, nullptr);
    driver.Start();
    Pane<LPushButton>(window, "pHHK")->SimulateClick();
    driver.Stop();
    EXPECT_TRUE(driver.shown) << "the typed key was not shown in the dialog";
    ASSERT_TRUE(EqualHotKeyChords(gPrefs.HideHotKey, typed)) << Words(gPrefs.HideHotKey);
    EXPECT_EQ(Text(window->FindPaneByID(FourCC("pHHK"))), Words(typed));

    keyboard.Press(typed);
    EXPECT_TRUE(PXTestWaitFor([] { return gPrefs.DocksHidden == 0; }));
    EXPECT_EQ(UnregisterHotKeys(), noErr);
    gStartupFinished = false;
}

TEST(HotspotTiles, EnoughOddTilesToCoverTheMiniature) {
    struct Case {
        int side, tile, count;
    } const cases[] = {{100, 100, 1}, {250, 100, 3}, {300, 100, 3}, {400, 100, 5}, {10, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(HotspotTileCount(c.side, c.tile), c.count) << c.side << "/" << c.tile;
}

} // namespace
