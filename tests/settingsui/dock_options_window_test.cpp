// A dock's options window made from the program's own layouts, on a real dock
// window: every road opens the one window of the dock; its seven pages show
// their panels (a page whose panel layout is missing stays empty); the
// general and advanced panels edit the dock through its setters, snap the
// sizes, and follow undo and redo; the icon well takes images, the icons of
// other files, and ignores drops that bring nothing; the lock and a
// read-only file disable the controls; the arrows step to the next dock with
// the panels following; the dock's file and options commands act on the
// dock.
#include "app/DockUndoer.h"
#include "dockwindow/PXDockClicks.h"
#include "dockwindow/PXDockMenu.h"
#include "dockwindow/PXDockMouseDown.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXLayerTabs.h"
#include "dockwindow/WindowedDockFixture.h"
#include "foundation/PXLabelText.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDockSetters.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDockBehaviourPanels.h"
#include "settingsui/PXDockOptionsPanels.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "support/LayoutBundle.h"
#include "theme/PXThemes.h"
#include "windows/EditTextControl.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr UInt16 kGeneralPage = 1;
constexpr UInt16 kHotKeysPage = 6;
constexpr UInt16 kAdvancedPage = 7;
constexpr UInt16 kDockOptionsMenuItem = 25;

class DockOptionsWindowTest : public WindowedDockTest {
protected:
    void SetUp() override {
        WindowedDockTest::SetUp();
        gDockUndoer = &undoer_;
        PXSetBundlePath(PX_BUNDLE_DIR);
        InstallEditTextControls();
        savedLive_ = gPrefs.UseLiveDockResizingInOptionsWindows;
    }
    void TearDown() override {
        gPrefs.UseLiveDockResizingInOptionsWindows = savedLive_;
        undoer_.ClearHistory();
        gDockUndoer = nullptr;
        PXSetBundlePath(nullptr);
        WindowedDockTest::TearDown();
    }

    // A dock with its options window open on page.
    TDockOptionsWindow* OpenOn(DockHandle dock, UInt16 page) {
        EXPECT_EQ(ShowDockOptionsWindow(dock), noErr);
        TDockOptionsWindow* window = (*dock)->optionsWindow;
        if (window)
            Toolbar(window)->ClickItem(page);
        return window;
    }
    static TToolbarControl* Toolbar(TDockOptionsWindow* window) {
        return dynamic_cast<TToolbarControl*>(window->FindPaneByID(FourCC("TabP")));
    }
    static LMultiPanelView* Pages(TDockOptionsWindow* window) {
        return dynamic_cast<LMultiPanelView*>(window->FindPaneByID(kPanelsPane));
    }
    static PaneIDT Code(const char* id) {
        return PaneIDT((UInt32(UInt8(id[0])) << 24) | (UInt32(UInt8(id[1])) << 16) |
                       (UInt32(UInt8(id[2])) << 8) | UInt8(id[3]));
    }
    static LControl* Control(TDockOptionsWindow* window, const char* id) {
        return dynamic_cast<LControl*>(window->FindPaneByID(Code(id)));
    }
    static std::string Text(TDockOptionsWindow* window, const char* id) {
        LPane* pane = window->FindPaneByID(Code(id));
        return pane ? PXStringUTF8(CFRef<CFStringRef>(pane->CopyCFDescriptor())) : "";
    }
    // The dock's setting as its file would hold it.
    static std::string Saved(DockHandle dock, CFStringRef key) {
        CFRef<CFMutableDictionaryRef> saved(WriteDockToDictionary(dock, false));
        CFTypeRef value = saved ? CFDictionaryGetValue(saved.get(), key) : nullptr;
        if (!value)
            return "none";
        if (CFGetTypeID(value) == CFBooleanGetTypeID())
            return CFBooleanGetValue(CFBooleanRef(value)) ? "true" : "false";
        SInt32 number = 0;
        if (CFGetTypeID(value) == CFNumberGetTypeID() &&
            CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &number))
            return std::to_string(number);
        return "other";
    }
    static OSType Enum(DockHandle dock, OSType code) {
        OSType value = 0;
        GetDockEnumProperty(dock, code, &value);
        return value;
    }
    static SInt32 Long(DockHandle dock, OSType code) {
        SInt32 value = 0;
        GetDockLongProperty(dock, code, &value);
        return value;
    }
    static std::string IconBytes(DockHandle dock) {
        Handle family = NewHandle(0);
        GetDockIconProperty(dock, FourCC("Icon"), family);
        std::string bytes(*family, size_t(GetHandleSize(family)));
        DisposeHandle(family);
        return bytes;
    }
    // A control set as the user sets it: the dock takes the change (model
    // reads it, "changed" after), undo brings the control back to what it
    // showed, redo to what the dock then holds (shownAfter).
    struct Edit {
        const char* pane;
        SInt32 value;
        std::function<std::string()> model;
        std::string changed;
        SInt32 shownAfter;
    };
    void ExpectEditFollowsUndo(TDockOptionsWindow* window, const Edit& edit) {
        SCOPED_TRACE(std::string(edit.pane) + " " + std::to_string(edit.value));
        LControl* control = Control(window, edit.pane);
        ASSERT_NE(control, nullptr);
        const SInt32 shown = control->GetValue();
        const std::string before = edit.model();
        control->SetValueFromUser(edit.value);
        EXPECT_EQ(edit.model(), edit.changed);
        undoer_.Undo();
        EXPECT_EQ(edit.model(), before);
        EXPECT_EQ(control->GetValue(), shown) << "the control shows the undone value";
        undoer_.Redo();
        EXPECT_EQ(edit.model(), edit.changed);
        EXPECT_EQ(control->GetValue(), edit.shownAfter);
    }

    TDockUndoer undoer_;
    Boolean savedLive_ = true;
};

// The dock window's command, its menu, a command-double-click on a layer tab
// and a new dock open the dock's one options window; asking again brings the
// same window forward.
TEST_F(DockOptionsWindowTest, EveryRoadOpensTheDocksOneWindow) {
    using Road = OSStatus (*)(DockHandle);
    const struct {
        const char* what;
        Road road;
    } roads[] = {
        {"the dock window's command",
         [](DockHandle dock) {
             Boolean handled = false;
             const OSStatus err = ObeyDockWindowCommand(dock, FourCC("DOpt"), &handled);
             EXPECT_TRUE(handled);
             return err;
         }},
        {"the dock menu",
         [](DockHandle dock) {
             return HandleDockMenuChoice(dock, 1, kDockMainMenuID, kDockOptionsMenuItem, false, 0,
                                         false, false);
         }},
        {"a command-double-click on a layer tab",
         [](DockHandle dock) {
             (*dock)->layerTabs = true;
             EXPECT_EQ(ResizeDockWindow(dock, false), noErr);
             return DoubleClickTab(dock, 1, cmdKey);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        DockHandle dock = MakeWindowedDock(CFSTR("Roads"));
        ASSERT_TRUE(dock && (*dock)->window);
        ASSERT_EQ(road.road(dock), noErr);
        TDockOptionsWindow* window = (*dock)->optionsWindow;
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsVisible());
        DockHandle edited = nullptr;
        EXPECT_TRUE(IsDockOptionsWindow(window->GetMacWindow(), &edited));
        EXPECT_EQ(edited, dock);
        EXPECT_FALSE(IsDockOptionsWindow(GetDockWindowRef((*dock)->window), nullptr));
        ASSERT_EQ(road.road(dock), noErr);
        EXPECT_EQ((*dock)->optionsWindow, window) << "no second window";
        DisposeDock(dock);
    }
    DockHandle made = nullptr;
    ASSERT_EQ(MakeNewDock(&made), noErr);
    ASSERT_TRUE(made);
    EXPECT_NE((*made)->optionsWindow, nullptr) << "a new dock opens its options";
    DisposeDock(made);
}

// The seven panel buttons turn the pages through the dock's stored page; the
// general, hot-key and advanced pages hold their panels.
TEST_F(DockOptionsWindowTest, TheToolbarShowsSevenPagesAndTheirPanels) {
    DockHandle dock = MakeWindowedDock(CFSTR("Pages"));
    TDockOptionsWindow* window = OpenOn(dock, kGeneralPage);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Toolbar(window)->GetItemCount(), 7);
    EXPECT_EQ(Text(window, "DWin"), "\u201CPages\u201D Options");
    for (UInt16 page = 1; page <= 7; page++) {
        Toolbar(window)->ClickItem(page);
        EXPECT_EQ(Long(dock, FourCC("pPAN")), page);
        EXPECT_EQ(Pages(window)->GetCurrentIndex(), page);
        EXPECT_NE(Pages(window)->GetPanel(page), nullptr) << "page " << page;
    }
    EXPECT_NE(dynamic_cast<TAppearanceDockOptionsView*>(Pages(window)->GetPanel(kGeneralPage)),
              nullptr);
    EXPECT_NE(dynamic_cast<TMiscDockOptionsView*>(Pages(window)->GetPanel(kAdvancedPage)), nullptr);
    EXPECT_NE(dynamic_cast<THotKeysDockOptionsView*>(Pages(window)->GetPanel(kHotKeysPage)),
              nullptr);
    EXPECT_FALSE(DockNeedsSaving(dock)) << "turning pages changes nothing to save";
    // A script turns the page of the open window.
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pPAN"), 2, true), noErr);
    EXPECT_EQ(Pages(window)->GetCurrentIndex(), 2);
    EXPECT_EQ(Toolbar(window)->GetValue(), 2);
    window->AttemptClose();
    EXPECT_EQ((*dock)->optionsWindow, nullptr);
    DisposeDock(dock);
}

// A page whose panel layout is missing shows an empty page; the other panel
// of a shared page still stands on it.
TEST_F(DockOptionsWindowTest, AMissingPanelLayoutLeavesItsPageEmpty) {
    namespace fs = std::filesystem;
    LayoutBundle bundle;
    const fs::path layouts = fs::path(bundle.root) / "Contents/Resources/Layouts";
    fs::copy_file(fs::path(PX_SOURCE_DIR) / "resources/bundle/Layouts/202.ui", layouts / "202.ui");
    std::ofstream(layouts / "913.ui")
        << "<interface><object class=\"DOpt\" id=\"DWin\"><child><object class=\"Mult\" "
           "id=\"Mult\"><property name=\"panels\">202 999 999+202</property></object>"
           "</child></object></interface>";
    DockHandle dock = MakeWindowedDock(CFSTR("Missing"));
    PXSetBundlePath(bundle.root.c_str());
    TDockOptionsWindow* window = OpenDockOptionsWindowFromLayout(dock, 913);
    ASSERT_NE(window, nullptr);
    LMultiPanelView* pages = Pages(window);
    for (UInt16 page = 1; page <= 3; page++)
        EXPECT_TRUE(pages->SwitchToPanel(page)) << page;
    EXPECT_TRUE(pages->GetPanel(2)->GetSubPanes().empty()) << "the missing one is empty";
    ASSERT_EQ(pages->GetPanel(3)->GetSubPanes().size(), 1u) << "the layout there stands alone";
    EXPECT_NE(dynamic_cast<TMiscDockOptionsView*>(pages->GetPanel(3)->GetSubPanes()[0]), nullptr);
    EXPECT_EQ(pages->GetCurrentIndex(), 3);
    window->AttemptClose();
    DisposeDock(dock);
}

// Each kind of control of the general panel edits the dock, the value comes
// back into the control after undo and redo, and the dock's window and file
// show the change.
TEST_F(DockOptionsWindowTest, TheGeneralPanelEditsTheDockAndFollowsUndo) {
    DockHandle dock = MakeWindowedDock(CFSTR("Look"));
    TDockOptionsWindow* window = OpenOn(dock, kGeneralPage);
    ASSERT_NE(window, nullptr);
    const auto width = [&] {
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(PXGetNativeWindowFromWindowRef(GetDockWindowRef((*dock)->window)), &info);
        return info.width;
    };
    const int before = width();
    EXPECT_EQ(Saved(dock, CFSTR("Titlebar")), "false");
    const Edit edits[] = {
        {"pSWT", 1, [&] { return Saved(dock, CFSTR("Titlebar")); }, "true", 1},
        {"LLef", 1, [&] { return std::to_string(Enum(dock, FourCC("pLTP")) == FourCC("Left")); },
         "1", 1},
        {"pISZ", 64, [&] { return std::to_string(Long(dock, FourCC("pISZ"))); }, "64", 64},
    };
    for (const Edit& edit : edits)
        ExpectEditFollowsUndo(window, edit);
    EXPECT_GT(width(), before) << "the dock's window grew with its icons";
    EXPECT_EQ(Text(window, "ISzD"), "64x64");

    // Typing in the name renames the dock and retitles the window.
    auto* field = GTK_EDITABLE(window->FindPaneByID(kNamePane)->GetWidget());
    gint end = 4;
    gtk_editable_insert_text(field, "s", 1, &end);
    EXPECT_EQ(Text(window, "SNam"), "Looks");
    EXPECT_EQ(Text(window, "DWin"), "\u201CLooks\u201D Options");
    window->AttemptClose();
    DisposeDock(dock);
}

// The sizes snap before they reach the dock; a thumb within the snap of the
// stored size stays where it was let go, and the caption tells the size. The
// tab alignment snaps to the middle and the thumb follows without a second
// change. Without live resizing a size is not undone step by step, and a
// slider dragged by the pointer tells only where it is let go.
TEST_F(DockOptionsWindowTest, SlidersSnapAndShowTheStoredValue) {
    gPrefs.UseLiveDockResizingInOptionsWindows = false;
    DockHandle dock = MakeWindowedDock(CFSTR("Snap"));
    TDockOptionsWindow* window = OpenOn(dock, kGeneralPage);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* pane;
        OSType code;
        SInt32 let, stored, thumb;
        const char* captionPane;
        const char* caption;
    } cases[] = {
        {"pISZ", FourCC("pISZ"), 47, 48, 47, "ISzD", "48x48"},
        {"pISZ", FourCC("pISZ"), 2, 0, 2, "ISzD", "0x0"},
        {"pTXS", FourCC("pTXS"), 10, 16, 10, "TXSD", "16"},
        {"pTXS", FourCC("pTXS"), 33, 32, 33, "TXSD", "32"},
        {"pTXS", FourCC("pTXS"), 300, 255, 255, "TXSD", "255"},
        {"pIBR", FourCC("pIBR"), 5, 5, 5, "IBRD", "5"},
    };
    const size_t steps = undoer_.GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pane) + " " + std::to_string(c.let));
        Control(window, c.pane)->SetValueFromUser(c.let);
        EXPECT_EQ(Long(dock, c.code), c.stored);
        EXPECT_EQ(Control(window, c.pane)->GetValue(), c.thumb);
        EXPECT_EQ(Text(window, c.captionPane), c.caption);
    }
    EXPECT_EQ(undoer_.GetCount(), steps) << "no undo steps without live resizing";

    ASSERT_EQ(SetDockDoubleProperty(dock, FourCC("pTPS"), 0.2, true), noErr);
    EXPECT_EQ(Control(window, "pTPS")->GetValue(), 2000);
    Control(window, "pTPS")->SetValueFromUser(4900);
    double alignment = 0;
    ASSERT_EQ(GetDockDoubleProperty(dock, FourCC("pTPS"), &alignment), noErr);
    EXPECT_EQ(alignment, 0.5);
    EXPECT_EQ(Control(window, "pTPS")->GetValue(), 5000);
    EXPECT_EQ(Text(window, "TPSD"), "50%");
    EXPECT_EQ(undoer_.GetCount(), steps + 1) << "one change, no second one from the thumb";

    // A script's size out of the slider's range shows at its end and stays.
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pISZ"), 200, false), noErr);
    EXPECT_EQ(Control(window, "pISZ")->GetValue(), 128);
    EXPECT_EQ(Long(dock, FourCC("pISZ")), 200) << "never written back";

    // Dragged by the pointer, the slider tells the dock nothing until it is
    // let go, and then the size it was let go at.
    ASSERT_EQ(SetDockLongProperty(dock, FourCC("pISZ"), 48, true), noErr);
    LControl* slider = Control(window, "pISZ");
    auto* widget = GTK_WIDGET(slider->GetWidget());
    ASSERT_TRUE(PXTestWaitFor([&] {
        return gtk_widget_get_mapped(widget) && gtk_widget_get_allocated_width(widget) > 20;
    }));
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0, rootX = 0, rootY = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y));
    gdk_window_get_origin(gtk_widget_get_window(top), &rootX, &rootY);
    const int width = gtk_widget_get_allocated_width(widget);
    const int middle = rootY + y + gtk_widget_get_allocated_height(widget) / 2;
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    const auto pointer = [&](int fraction, int button) {
        XTestFakeMotionEvent(display, -1, rootX + x + width * fraction / 10, middle, 0);
        if (button)
            XTestFakeButtonEvent(display, 1, button > 0, 0);
        XSync(display, False);
    };
    pointer(2, 1); // pressed, the thumb jumps there
    ASSERT_TRUE(PXTestWaitFor([&] { return slider->GetValue() < 48; }));
    pointer(8, 0);
    ASSERT_TRUE(PXTestWaitFor([&] { return slider->GetValue() > 80; }));
    EXPECT_EQ(Long(dock, FourCC("pISZ")), 48) << "nothing told while the thumb is held";
    pointer(8, -1);
    EXPECT_TRUE(PXTestWaitFor([&] { return Long(dock, FourCC("pISZ")) != 48; }));
    EXPECT_EQ(Long(dock, FourCC("pISZ")), SnapIconSize(SInt16(slider->GetValue())));
    XCloseDisplay(display);
    window->AttemptClose();
    DisposeDock(dock);
}

// Switching live resizing closes and opens again the options windows shown,
// whose new panels follow the preference.
TEST_F(DockOptionsWindowTest, SwitchingLiveResizingMakesTheShownWindowsAnew) {
    gPrefs.UseLiveDockResizingInOptionsWindows = true;
    DockHandle dock = MakeWindowedDock(CFSTR("Live"));
    TDockOptionsWindow* window = OpenOn(dock, kGeneralPage);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(dynamic_cast<LSlider*>(Control(window, "pISZ"))->TracksLive());
    ASSERT_EQ(SetBoolPref(FourCC("pLDR"), false, true), noErr);
    window = (*dock)->optionsWindow;
    ASSERT_NE(window, nullptr) << "opened again";
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(Pages(window)->GetCurrentIndex(), kGeneralPage);
    EXPECT_FALSE(dynamic_cast<LSlider*>(Control(window, "pISZ"))->TracksLive());
    window->AttemptClose();
    DisposeDock(dock);
}

// The advanced panel's check boxes, menus and slider reach the dock's file,
// and undo and redo come back into them.
TEST_F(DockOptionsWindowTest, TheAdvancedPanelEditsTheDocksBehaviour) {
    DockHandle dock = MakeWindowedDock(CFSTR("Ways"));
    TDockOptionsWindow* window = OpenOn(dock, kAdvancedPage);
    ASSERT_NE(window, nullptr);
    const auto openAction = [&](OSType action) {
        return [&, action] { return std::to_string(Enum(dock, FourCC("pOAC")) == action); };
    };
    const Edit edits[] = {
        {"pSAB", 1, [&] { return Saved(dock, CFSTR("SlotsAreButtons")); }, "true", 1},
        {"pOAC", 3, openAction(FourCC("OAHd")), "1", 3},
        {"pOAC", 4, openAction(FourCC("OAMn")), "1", 4},
        {"pOAC", 2, openAction(FourCC("OADN")), "1", 1}, // item 2 is item 1's
        {"pLTR", 5, [&] { return std::to_string(Enum(dock, FourCC("pLTR")) == FourCC("TNew")); },
         "1", 5},
        {"pTrS", 255, [&] { return std::to_string(Long(dock, FourCC("pTrS"))); }, "255", 255},
    };
    for (const Edit& edit : edits)
        ExpectEditFollowsUndo(window, edit);
    // A transition the menu does not list shows at its end and stays.
    ASSERT_EQ(SetDockEnumProperty(dock, FourCC("pLTR"), FourCC("TUn6"), false), noErr);
    EXPECT_EQ(Control(window, "pLTR")->GetValue(), Control(window, "pLTR")->GetMaxValue());
    EXPECT_EQ(Enum(dock, FourCC("pLTR")), FourCC("TUn6")) << "never written back";
    EXPECT_EQ(Text(window, "TRSD").rfind("0.10", 0), 0u) << Text(window, "TRSD");
    window->AttemptClose();
    DisposeDock(dock);
}

// What a drop on the dock icon well gives the dock: an image file its
// image, any other file that file's own icon, a drop without data nothing.
// With the well holding the keyboard focus, the menu's Copy puts the dock's
// icon on the clipboard, Cut and Clear give the dock its default icon (undo
// brings the custom one back), and Paste is off for a read-only dock.
TEST_F(DockOptionsWindowTest, TheIconWellTakesImagesAndTheIconsOfOtherFiles) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("px-dock-icon-" + std::to_string(getpid()));
    fs::create_directories(folder);
    { std::ofstream(folder / "notes.txt") << "plain text\n"; }
    const std::string image = std::string(PX_SOURCE_DIR) + "/resources/bundle/Dock.icns";
    const struct {
        const char* what;
        std::string path;
        bool taken;
    } drops[] = {
        {"an icon file", image, true},
        {"a text file gives its own icon", (folder / "notes.txt").string(), true},
        {"a file that is not there", (folder / "gone.png").string(), false},
    };
    DockHandle dock = MakeWindowedDock(CFSTR("Icon"));
    TDockOptionsWindow* window = OpenOn(dock, kAdvancedPage);
    ASSERT_NE(window, nullptr);
    auto* well = dynamic_cast<TFocusImageWell*>(window->FindPaneByID(Code("Icon")));
    ASSERT_NE(well, nullptr);
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.what);
        const std::string old = IconBytes(dock);
        const size_t steps = undoer_.GetCount();
        EXPECT_EQ(well->TakeImageFile(drop.path.c_str()), drop.taken);
        EXPECT_EQ(IconBytes(dock) != old, drop.taken);
        if (!drop.taken) {
            EXPECT_EQ(undoer_.GetCount(), steps) << "nothing to undo";
        }
        if (drop.taken) {
            undoer_.Undo();
            EXPECT_EQ(IconBytes(dock), old);
        }
    }
    fs::remove_all(folder);

    // With the well holding the keyboard focus, the menu's edit commands
    // work on the dock's icon.
    constexpr CommandT kCut = 12, kCopy = 13, kPaste = 14, kClear = 15;
    const std::string standard = IconBytes(dock);
    ASSERT_TRUE(well->TakeImageFile(PX_BUNDLE_DIR "/Contents/Resources/Logo.png"));
    const std::string custom = IconBytes(dock);
    ASSERT_NE(custom, standard);
    ASSERT_TRUE(well->TakeKeyboardFocus());
    ASSERT_EQ(window->GetKeyboardPane(), well);
    for (CommandT command : {kCut, kCopy, kPaste, kClear}) {
        PXCommandStatus status;
        EXPECT_TRUE(window->FindMenuCommandStatus(command, &status)) << command;
        EXPECT_TRUE(status.enabled) << command;
    }
    EXPECT_TRUE(window->ObeyMenuCommand(kCopy));
    EXPECT_TRUE(PXOwnsClipboard()) << "the icon is on the clipboard";
    for (CommandT command : {kCut, kClear}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(window->ObeyMenuCommand(command));
        EXPECT_EQ(IconBytes(dock), standard);
        undoer_.Undo();
        EXPECT_EQ(IconBytes(dock), custom);
    }
    (*dock)->fileReadOnly = true;
    PXCommandStatus paste;
    EXPECT_TRUE(window->FindMenuCommandStatus(kPaste, &paste));
    EXPECT_FALSE(paste.enabled);
    (*dock)->fileReadOnly = false;
    window->AttemptClose();
    DisposeDock(dock);
}

// A locked dock greys every editable control; a read-only dock file shows
// the no-write state whatever the lock says; a drawer greys its title bar
// and tab sides.
TEST_F(DockOptionsWindowTest, TheLockAReadOnlyFileAndADrawerGreyControls) {
    DockHandle dock = MakeWindowedDock(CFSTR("Locked"));
    TDockOptionsWindow* window = OpenOn(dock, kAdvancedPage);
    ASSERT_NE(window, nullptr);
    Toolbar(window)->ClickItem(kGeneralPage);
    const char* const editable[] = {"Name", "pISZ", "pSWT", "Icon", "pSAB", "pLTR"};
    for (const char* pane : editable)
        EXPECT_TRUE(window->FindPaneByID(Code(pane))->IsEnabled()) << pane;
    Control(window, "pLCK")->BroadcastValueMessage();
    EXPECT_TRUE((*dock)->locked);
    for (const char* pane : editable)
        EXPECT_FALSE(window->FindPaneByID(Code(pane))->IsEnabled()) << pane;
    EXPECT_EQ(Text(window, "LMsg"), "Click the lock to allow changes.");
    Control(window, "pLCK")->BroadcastValueMessage();
    EXPECT_TRUE(window->FindPaneByID(FourCC("pISZ"))->IsEnabled());

    (*dock)->fileReadOnly = true;
    window->PropertyChanged(FourCC("pLCK"));
    EXPECT_FALSE(window->FindPaneByID(FourCC("pLCK"))->IsEnabled());
    EXPECT_EQ(Text(window, "LMsg"), "The dock\u2019s file is read-only.");
    for (const char* pane : editable)
        EXPECT_FALSE(window->FindPaneByID(Code(pane))->IsEnabled()) << pane;
    (*dock)->fileReadOnly = false;
    window->PropertyChanged(FourCC("pLCK"));

    // A drawer has no title bar or tab side to choose.
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pSWT"), true, true), noErr);
    ASSERT_EQ(SetDockBooleanProperty(dock, FourCC("pSLT"), true, true), noErr);
    const char* const panes[] = {"pSWT", "TTop", "TLef", "LTop", "LLef", "LBot", "LRig"};
    for (const char* pane : panes)
        EXPECT_TRUE(window->FindPaneByID(Code(pane))->IsEnabled()) << pane;
    (*dock)->isDrawer = true;
    window->PropertyChanged(FourCC("pDRW"));
    for (const char* pane : panes)
        EXPECT_FALSE(window->FindPaneByID(Code(pane))->IsEnabled()) << pane;
    EXPECT_TRUE(Control(window, "pISZ")->IsEnabled());
    (*dock)->isDrawer = false;
    window->PropertyChanged(FourCC("pDRW"));
    for (const char* pane : panes)
        EXPECT_TRUE(window->FindPaneByID(Code(pane))->IsEnabled()) << pane;
    window->AttemptClose();
    DisposeDock(dock);
}

// The arrow moves the window on to the next dock on the same page, the
// panels showing that dock; onto a dock with its own window, this one
// closes and the other comes forward on the same page.
TEST_F(DockOptionsWindowTest, TheArrowsStepToTheNextDockAndThePanelsFollow) {
    DockHandle first = MakeWindowedDock(CFSTR("First"));
    DockHandle second = MakeWindowedDock(CFSTR("Second"));
    (*second)->iconSize = 32;
    SetDockDirty(second, true);
    TDockOptionsWindow* window = OpenOn(first, kAdvancedPage);
    ASSERT_NE(window, nullptr);
    Toolbar(window)->ClickItem(kGeneralPage);
    EXPECT_FALSE(IsWindowModified(window->GetMacWindow()));
    Control(window, "Forw")->BroadcastValueMessage();
    EXPECT_TRUE(IsWindowModified(window->GetMacWindow())) << "marked as the dock it now edits";
    EXPECT_EQ(window->GetDock(), second);
    EXPECT_EQ((*second)->optionsWindow, window);
    EXPECT_EQ((*first)->optionsWindow, nullptr);
    EXPECT_EQ(Text(window, "Name"), "Second");
    EXPECT_EQ(Control(window, "pISZ")->GetValue(), 32);
    EXPECT_EQ(Text(window, "DWin"), "\u201CSecond\u201D Options");
    EXPECT_EQ(Long(second, FourCC("pPAN")), kGeneralPage);

    // The first dock gets a window of its own on another page; stepping back
    // onto it closes this one.
    TDockOptionsWindow* other = OpenOn(first, kAdvancedPage);
    ASSERT_NE(other, nullptr);
    Control(window, "Back")->BroadcastValueMessage();
    EXPECT_EQ((*second)->optionsWindow, nullptr);
    EXPECT_EQ((*first)->optionsWindow, other);
    EXPECT_EQ(Pages(other)->GetCurrentIndex(), kGeneralPage) << "on this window's page";
    other->AttemptClose();
    DisposeDock(second);
    DisposeDock(first);
}

// With the options window in front, the dock's commands act on its dock; the
// panels hear of new themes; a disposed dock takes its window along.
TEST_F(DockOptionsWindowTest, TheDocksCommandsReachItsDockAndItsWindowGoesWithIt) {
    DockHandle dock = MakeWindowedDock(CFSTR("Commands"));
    TDockOptionsWindow* window = OpenOn(dock, kGeneralPage);
    ASSERT_NE(window, nullptr);
    PXCommandStatus status;
    EXPECT_TRUE(window->FindMenuCommandStatus(FourCC("LOpt"), &status));
    EXPECT_TRUE(status.enabled);
    EXPECT_TRUE(window->ObeyMenuCommand(FourCC("LOpt")));
    EXPECT_NE(GetLayerRecord(dock, 1)->optionsWindow, nullptr) << "the dock's layer window";
    EXPECT_TRUE(window->ObeyMenuCommand(FourCC("DOpt")));
    EXPECT_EQ((*dock)->optionsWindow, window);
    // Installed themes changing reach the window's panels.
    struct Heard : LListener {
        std::vector<MessageT> messages;
        void ListenToMessage(MessageT message, void*) override { messages.push_back(message); }
    } heard;
    window->AddListener(&heard);
    NotifyThemesChanged();
    EXPECT_EQ(heard.messages, std::vector<MessageT>{msg_ThemesChanged});
    window->RemoveListener(&heard);
    const WindowRef ref = window->GetMacWindow();
    DisposeDock(dock);
    EXPECT_FALSE(IsDockOptionsWindow(ref, nullptr));
}

} // namespace
