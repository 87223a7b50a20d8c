// A dock's font and theme panel in a dock options window of the test's own,
// and the appearance page of the preferences window, over theme bundles
// installed in the test's own data folders: the theme menu lists each
// installed theme once, by name, after the no-theme item; the controls edit
// the dock (its pixels for the theme, its saved file for the fonts), undo
// and redo show in the controls, and the dock's lock disables them; the
// global theme chosen on the appearance page redraws every dock without a
// theme of its own and shows the theme's facts and preview, and a theme
// removed on disk leaves the menu on reload.
#include "app/DockUndoer.h"
#include "dockwindow/DockPixels.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXDockWindowCreation.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "platform/ui/ControlWidgets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsPanels.h"
#include "settingsui/PXSettingsWindows.h"
#include "settingsui/PXThemeChoices.h"
#include "support/PlistFiles.h"
#include "support/TestEnvironment.h"
#include "theme/theme_fixture.h"
#include "theme/theme_trees.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr ResIDT kTestWindow = 940;
constexpr UInt32 kRed = 0xFF0000, kBlue = 0x0000FF;

// A dock options window whose one page is the font and theme panel.
const char kTestWindowLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="DOpt" id="DWin">
    <property name="label">Font Panel Test</property>
    <property name="listens-to">TabP pLCK</property>
    <child>
      <object class="Tool" id="TabP">
        <property name="label">Panels</property>
        <property name="value">1</property>
        <items><item icon="Font.icns">Font</item></items>
      </object>
    </child>
    <child>
      <object class="Mult" id="Mult">
        <property name="panels">208</property>
        <property name="value">1</property>
      </object>
    </child>
    <child>
      <object class="BBtn" id="pLCK"><property name="label">Lock</property></object>
    </child>
  </object>
</interface>
)";

class FontThemePanelTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        gDockUndoer = &undoer_;
        // The program's layouts and the test's window beside them.
        namespace fs = std::filesystem;
        const fs::path layouts = root + "/Prog.app/Contents/Resources/Layouts";
        fs::remove(layouts);
        fs::create_directory(layouts);
        for (const auto& entry :
             fs::directory_iterator(std::string(PX_BUNDLE_DIR) + "/Contents/Resources/Layouts"))
            fs::create_symlink(entry.path(), layouts / entry.path().filename());
        Write((layouts / (std::to_string(kTestWindow) + ".ui")).string(), kTestWindowLayout);
    }
    void TearDown() override {
        if (window_)
            window_->AttemptClose();
        if (TPrefsWindow* prefs = TPrefsWindow::Get())
            prefs->AttemptClose();
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
        StopWatchingThemes();
        ThemeTest::TearDown();
    }

    void Open(DockHandle dock) {
        window_ = OpenDockOptionsWindowFromLayout(dock, kTestWindow);
        ASSERT_NE(window_, nullptr);
    }
    template <typename T = LControl, size_t N> T* Pane(const char (&id)[N]) {
        return dynamic_cast<T*>(window_->FindPaneByID(FourCC(id)));
    }
    LPopupButton* ThemeMenu() { return Pane<LPopupButton>("pTID"); }
    SInt32 ItemNamed(LPopupButton* menu, const std::string& text) {
        for (SInt32 item = 1; item <= menu->CountItems(); item++)
            if (menu->GetItemText(item) == text)
                return item;
        ADD_FAILURE() << "no item " << text;
        return 1;
    }
    static std::string ThemeOf(DockHandle dock) {
        CFStringRef id = nullptr;
        CopyDockStringProperty(dock, FourCC("pTID"), &id);
        CFRef<CFStringRef> held(id);
        return id ? PXStringUTF8(id) : "";
    }
    static void UseTheme(DockHandle dock, const char* identifier) {
        ASSERT_EQ(StoreDockStringProperty(dock, FourCC("pTID"),
                                          CFRef<CFStringRef>(CFStringCreateWithCString(
                                              nullptr, identifier, kCFStringEncodingUTF8))),
                  noErr);
    }
    static UInt32 Pixel(DockHandle dock) { return PXTestDockPixel(dock, 3, 3); }
    // A dock shown in its window, without a title bar.
    static DockHandle ShownDock() {
        DockHandle dock = nullptr;
        EXPECT_EQ(NewEmptyDock(&dock, CFSTR("Fonts"), 2, 1, 1), noErr);
        (*dock)->titlebar = false;
        EXPECT_EQ(RecreateDockWindow(dock), noErr);
        (*dock)->window->Show();
        EXPECT_EQ(ResizeDockWindow(dock, true), noErr);
        return dock;
    }
    // The dock's value of code as its saved file holds it.
    CFTypeRef SavedValue(CFDictionaryRef saved, OSType code) {
        return CFDictionaryGetValue(saved, KeyForPropertyCode(code));
    }

    TDockUndoer undoer_;
    TDockOptionsWindow* window_ = nullptr;
};

TEST_F(FontThemePanelTest, TheThemeMenuListsEachInstalledThemeOnceByName) {
    MakeTheme(Themes("user"), "beta", "example.test.b");
    MakeTheme(Themes("user"), "Alpha 10", "example.test.a10");
    MakeTheme(Themes("sys1"), "Alpha 9", "example.test.a9");
    MakeTheme(Themes("sys2"), "Shadowed", "example.test.b"); // the user's comes first
    MakeTheme(Themes("program"), "Nameless", "example.test.nameless", "", "", false);
    Write(Themes("user") + "/Anonymous.px5skin/Contents/Info.plist",
          Plist("<key>CFBundleName</key><string>Anonymous</string>"));
    Write(Themes("user") + "/Anonymous.px5skin/Contents/Resources/Theme.plist",
          Plist("<key>Theme</key><dict></dict>"));
    DockHandle dock = MakeDock(2, 1, 1);
    UseTheme(dock, "example.test.gone");
    Open(dock);
    LPopupButton* menu = ThemeMenu();
    ASSERT_NE(menu, nullptr);

    struct Row {
        const char *text, *id;
    } const rows[] = {
        {"No Theme", kPXThemeNoneIdentifier}, {"", ""}, // the separator
        {"Alpha 9", "example.test.a9"},       {"Alpha 10", "example.test.a10"},
        {"beta", "example.test.b"},
    };
    ASSERT_EQ(menu->CountItems(), SInt32(std::size(rows)));
    for (SInt32 item = 1; item <= menu->CountItems(); item++) {
        EXPECT_EQ(menu->GetItemText(item), rows[item - 1].text) << item;
        EXPECT_EQ(menu->GetItemID(item), rows[item - 1].id) << item;
    }
    // A theme that is not installed shows as no theme, and stays the dock's.
    EXPECT_EQ(menu->GetValue(), 1);
    EXPECT_EQ(ThemeOf(dock), "example.test.gone");
    EXPECT_EQ(undoer_.GetCount(), 0u);

    // A theme installed while the window is open joins the menu in its place;
    // the dock's choice stays chosen, and nothing is written.
    menu->SetValueFromUser(ItemNamed(menu, "Alpha 10"));
    EXPECT_EQ(ThemeOf(dock), "example.test.a10");
    const size_t undoable = undoer_.GetCount();
    MakeTheme(Themes("user"), "Aardvark", "example.test.aa");
    NotifyThemesChanged();
    EXPECT_EQ(menu->GetItemText(3), "Aardvark");
    EXPECT_EQ(menu->GetItemText(menu->GetValue()), "Alpha 10");
    EXPECT_EQ(ThemeOf(dock), "example.test.a10");
    EXPECT_EQ(undoer_.GetCount(), undoable);

    // Pointed at a dock whose theme is not installed, the panel shows no
    // theme and leaves the dock's own as it is.
    DockHandle other = MakeDock(2, 1, 1);
    UseTheme(other, "example.test.gone");
    window_->SetDock(other);
    EXPECT_EQ(menu->GetValue(), 1);
    EXPECT_EQ(ThemeOf(other), "example.test.gone");
    window_->SetDock(dock);
    EXPECT_EQ(menu->GetItemText(menu->GetValue()), "Alpha 10");

    // The chosen theme goes away: the menu shows no theme, which the panel
    // does not write back to the dock.
    std::filesystem::remove_all(Themes("user") + "/Alpha 10.px5skin");
    NotifyThemesChanged();
    EXPECT_EQ(menu->GetValue(), 1);
    EXPECT_EQ(ThemeOf(dock), "example.test.a10");
    EXPECT_EQ(undoer_.GetCount(), undoable);
}

TEST_F(FontThemePanelTest, TheControlsEditTheDockWithUndoAndTheLockStopsThem) {
    DockHandle dock = ShownDock();
    const std::string part = PXStringUTF8(GetDockFramePartName(dock));
    MakeTheme(Themes("user"), "Red", "example.test.red", ContentThemeText(part, 1, 0, 0).c_str());
    MakeTheme(Themes("user"), "Blue", "example.test.blue", ContentThemeText(part, 0, 0, 1).c_str());
    Open(dock);
    LPopupButton* menu = ThemeMenu();
    ASSERT_NE(menu, nullptr);

    // The dock's own theme, on and chosen: drawn in it.
    Pane("pCDT")->SetValueFromUser(1);
    menu->SetValueFromUser(ItemNamed(menu, "Red"));
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(dock) == kRed; })) << std::hex << Pixel(dock);
    menu->SetValueFromUser(ItemNamed(menu, "Blue"));
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(dock) == kBlue; })) << std::hex << Pixel(dock);
    undoer_.Undo();
    EXPECT_EQ(menu->GetItemText(menu->GetValue()), "Red");
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(dock) == kRed; })) << std::hex << Pixel(dock);
    undoer_.Redo();
    EXPECT_EQ(menu->GetItemText(menu->GetValue()), "Blue");

    // A label font and size from the menus.
    auto* fonts = Pane<LPopupButton>("pFNT");
    ASSERT_GE(fonts->CountItems(), 2);
    fonts->SetValueFromUser(2);
    const std::string font = fonts->GetItemText(2);
    Pane("pSIZ")->SetValueFromUser(ItemNamed(Pane<LPopupButton>("pSIZ"), "13"));

    // The style menu: each choice from the one before; the tab font's style
    // is its own.
    auto* style = Pane<LBevelMenuButton>("pTSt");
    struct Step {
        SInt32 item;
        SInt32 bits;
    } const steps[] = {{2, 0x01}, {5, 0x21}, {6, 0x41}, {2, 0x40}, {1, 0x00}, {3, 0x02}};
    for (const Step& step : steps) {
        style->ChooseItem(step.item);
        SInt32 bits = -1;
        ASSERT_EQ(GetDockLongProperty(dock, FourCC("pTSt"), &bits), noErr);
        EXPECT_EQ(bits, step.bits) << "item " << step.item;
        EXPECT_EQ(style->IsItemMarked(1), step.bits == 0) << "item " << step.item;
        EXPECT_EQ(style->IsItemMarked(3), (step.bits & 0x02) != 0) << "item " << step.item;
        EXPECT_EQ(style->IsItemMarked(6), (step.bits & 0x40) != 0) << "item " << step.item;
    }
    Pane<LBevelMenuButton>("pFTS")->ChooseItem(2);
    SInt32 tabStyle = -1, labelStyle = -1;
    ASSERT_EQ(GetDockLongProperty(dock, FourCC("pFTS"), &tabStyle), noErr);
    ASSERT_EQ(GetDockLongProperty(dock, FourCC("pTSt"), &labelStyle), noErr);
    EXPECT_EQ(tabStyle, 0x01);
    EXPECT_EQ(labelStyle, 0x02);

    // The scaling slider: its ends, and a step beside the middle snapped to 1.
    auto* slider = Pane("pAFS");
    auto* caption = Pane<CStaticTextControl>("SAFI");
    struct Slide {
        SInt32 value;
        double scale;
        const char* caption;
    } const slides[] = {{255, 2.0, "x 2.0"}, {128, 1.0, "x 1.0"}, {0, 0.5, "x 0.5"}};
    for (const Slide& slide : slides) {
        slider->SetValueFromUser(slide.value);
        double scale = 0;
        ASSERT_EQ(GetDockDoubleProperty(dock, FourCC("pAFS"), &scale), noErr);
        EXPECT_DOUBLE_EQ(scale, slide.scale) << slide.value;
        EXPECT_EQ(PXStringUTF8(CFRef<CFStringRef>(caption->CopyCFText())), slide.caption);
    }
    undoer_.Undo();
    EXPECT_EQ(slider->GetValue(), 127) << "1.0 is in the middle";
    EXPECT_EQ(PXStringUTF8(CFRef<CFStringRef>(caption->CopyCFText())), "x 1.0");
    undoer_.Redo();
    EXPECT_EQ(slider->GetValue(), 0);

    // All of it in the saved dock file.
    FSRef folder = Ref(root);
    FSRef file{};
    ASSERT_EQ(SaveDockToNewFile(dock, &folder, CFSTR("Fonts.px5d"), false, true, &file), noErr);
    CFRef<CFDictionaryRef> saved(PXTestReadDictionary(root + "/Fonts.px5d"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(CFEqual(SavedValue(saved.get(), FourCC("pTID")), CFSTR("example.test.blue")));
    EXPECT_TRUE(PXTestBoolValue(saved.get(), KeyForPropertyCode(FourCC("pCDT"))));
    CFRef<CFStringRef> fontName(
        CFStringCreateWithCString(nullptr, font.c_str(), kCFStringEncodingUTF8));
    EXPECT_TRUE(CFEqual(SavedValue(saved.get(), FourCC("pFNT")), fontName.get())) << font;
    for (auto [code, expected] : {std::pair{FourCC("pSIZ"), 13.0}, std::pair{FourCC("pTSt"), 2.0},
                                  std::pair{FourCC("pFTS"), 1.0}, std::pair{FourCC("pAFS"), 0.5}}) {
        double value = -1;
        auto number = CFNumberRef(SavedValue(saved.get(), code));
        ASSERT_TRUE(number && CFGetTypeID(number) == CFNumberGetTypeID()) << std::hex << code;
        CFNumberGetValue(number, kCFNumberDoubleType, &value);
        EXPECT_EQ(value, expected) << std::hex << code;
    }

    // Locked, the controls are off.
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pLCK"), true, true), noErr);
    for (PaneIDT id : {FourCC("pTID"), FourCC("pTSt"), FourCC("pAFS"), FourCC("pTFN")})
        EXPECT_FALSE(window_->FindPaneByID(id)->IsEnabled()) << std::hex << id;
}

TEST_F(FontThemePanelTest, TheGlobalThemeRedrawsTheDocksWithoutOneOfTheirOwn) {
    ASSERT_EQ(SetDefaultPreferences(), noErr);
    gPrefsPane = 0;
    DockHandle plain = ShownDock();
    DockHandle own = ShownDock();
    const std::string part = PXStringUTF8(GetDockFramePartName(plain));
    const std::string red = MakeTheme(Themes("user"), "Red", "example.test.red",
                                      ContentThemeText(part, 1, 0, 0).c_str());
    Write(red + "/Contents/Info.plist",
          Plist("<key>CFBundleIdentifier</key><string>example.test.red</string>"
                "<key>CFBundleName</key><string>Red</string>"
                "<key>CFBundleVersion</key><string>2.1</string>"
                "<key>PXThemeAuthor</key><string>A. Painter</string>"
                "<key>PXThemePreview</key><string>Preview.png</string>"));
    Write(Resources(red) + "/Preview.png", kTinyPNG);
    const std::string blue = MakeTheme(Themes("sys1"), "Blue", "example.test.blue",
                                       ContentThemeText(part, 0, 0, 1).c_str());
    ASSERT_EQ(SetDockBooleanProperty(own, FourCC("pCDT"), true, true), noErr);
    ASSERT_EQ(SetDockStringProperty(own, FourCC("pTID"), CFSTR("example.test.blue"), true), noErr);
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(own) == kBlue; })) << std::hex << Pixel(own);

    ASSERT_EQ(ShowPreferencesWindow(), noErr);
    TPrefsWindow* prefs = TPrefsWindow::Get();
    ASSERT_NE(prefs, nullptr);
    dynamic_cast<TToolbarControl*>(prefs->FindPaneByID(msg_PanelButton))->ClickItem(2);
    auto* menu = dynamic_cast<LPopupButton*>(prefs->FindPaneByID(FourCC("pTID")));
    ASSERT_NE(menu, nullptr);
    const auto text = [&](const char(&id)[5]) {
        return PXStringUTF8(
            CFRef<CFStringRef>(prefs->FindPaneByID(FourCC(id))->CopyCFDescriptor()));
    };

    // Chosen on the page: the dock without a theme of its own takes it, the
    // other keeps its own; the page shows the theme's version and author.
    menu->SetValueFromUser(ItemNamed(menu, "Red"));
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(plain) == kRed; })) << std::hex << Pixel(plain);
    EXPECT_EQ(Pixel(own), kBlue);
    EXPECT_EQ(text("TVer"), "2.1");
    EXPECT_EQ(text("TAut"), "A. Painter");
    EXPECT_EQ(text("TUrl"), "-");
    auto* preview = dynamic_cast<LPictureControl*>(prefs->FindPaneByID(FourCC("TPrv")));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetImage(), nullptr);
    EXPECT_EQ(CGImageGetWidth(preview->GetImage()), 2u) << "the theme's own preview";
    menu->SetValueFromUser(1);
    EXPECT_EQ(preview->GetImage(), nullptr) << "no theme, no preview";
    EXPECT_EQ(text("TVer"), kPXProgramVersionString);
    EXPECT_EQ(text("TAut"), "Orrinworks");
    // The theme's web address is a link that opens it.
    auto* link = dynamic_cast<TURLControl*>(prefs->FindPaneByID(FourCC("TUrl")));
    ASSERT_NE(link, nullptr);
    static std::string opened;
    TURLControl::SetURLOpener([](CFStringRef url) { opened = PXStringUTF8(url); });
    link->SimulateClick();
    InstallURLControlOpener();
    EXPECT_EQ(text("TUrl"), "https://pelorix.orrinworks.example/themes/");
    EXPECT_EQ(opened, "https://pelorix.orrinworks.example/themes/");
    undoer_.Undo();
    EXPECT_FALSE(link->IsEnabled()) << "a theme without an address has no link to follow";
    EXPECT_EQ(menu->GetItemText(menu->GetValue()), "Red");
    EXPECT_TRUE(PXTestWaitFor([&] { return Pixel(plain) == kRed; })) << std::hex << Pixel(plain);

    // Translucent tabs and large tab icons need a theme or tabs that are not
    // the system's; the system's tabs cannot be chosen but still show.
    auto* tabStyle = dynamic_cast<LPopupButton*>(prefs->FindPaneByID(FourCC("pTBS")));
    ASSERT_NE(tabStyle, nullptr);
    EXPECT_FALSE(tabStyle->IsItemEnabled(1));
    struct Tabs {
        SInt32 themeItem;
        OSType tabStyle;
        bool optionsOn;
    } const tabs[] = {{1, FourCC("TAqu"), false},
                      {1, FourCC("TCol"), true},
                      {ItemNamed(menu, "Red"), FourCC("TAqu"), true}};
    for (const Tabs& t : tabs) {
        menu->SetValueFromUser(t.themeItem);
        ASSERT_EQ(SetEnumPref(FourCC("pTBS"), t.tabStyle, true), noErr);
        EXPECT_EQ(tabStyle->GetValue(), gPrefs.TabStyle + 1);
        for (PaneIDT id : {FourCC("pTRT"), FourCC("pLIT")})
            EXPECT_EQ(prefs->FindPaneByID(id)->IsEnabled(), t.optionsOn)
                << std::hex << id << " " << t.themeItem;
    }

    // Reloading the themes: a theme removed on disk leaves the menu; the
    // chosen one, now asking for a newer program, and the dock's own, now
    // removed, are each reported once and replaced by the default, which the
    // menu shows.
    std::filesystem::remove_all(blue);
    Write(red + "/Contents/Info.plist", InfoPlist("example.test.red", "Red", "9.9"));
    alerts.clear();
    const auto reload = [&] {
        dynamic_cast<LPushButton*>(prefs->FindPaneByID(FourCC("TRel")))->SimulateClick();
    };
    const auto listed = [&](const std::string& name) {
        for (SInt32 item = 1; item <= menu->CountItems(); item++)
            if (menu->GetItemText(item) == name)
                return true;
        return false;
    };
    reload();
    EXPECT_FALSE(listed("Blue"));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].message.find("Red"), std::string::npos) << alerts[0].message;
    EXPECT_NE(alerts[1].message.find("example.test.blue"), std::string::npos) << alerts[1].message;
    CFRef<CFStringRef> used(CopyTextPrefField(FourCC("pTID")));
    EXPECT_EQ(menu->GetValue(), ThemeMenuItemOf(prefs, used.get())) << PXStringUTF8(used.get());
    EXPECT_NE(PXStringUTF8(used.get()), "example.test.red");

    // The chosen theme itself removed: the user hears which one is gone.
    const std::string green = MakeTheme(Themes("user"), "Green", "example.test.green",
                                        ContentThemeText(part, 0, 1, 0).c_str());
    reload();
    ASSERT_TRUE(listed("Green"));
    menu->SetValueFromUser(ItemNamed(menu, "Green"));
    std::filesystem::remove_all(green);
    alerts.clear();
    reload();
    EXPECT_FALSE(listed("Green"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("example.test.green"), std::string::npos) << alerts[0].message;
    used.reset(CopyTextPrefField(FourCC("pTID")));
    EXPECT_NE(PXStringUTF8(used.get()), "example.test.green");
    EXPECT_EQ(menu->GetValue(), ThemeMenuItemOf(prefs, used.get())) << PXStringUTF8(used.get());
    prefs->AttemptClose();
    ReleasePreferences();
}

} // namespace
