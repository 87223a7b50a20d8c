// A settings window made from a test layout with one control of each kind,
// used as a screen reader and a pointer use it: each control's role, name
// and value read through the accessibility bus, values set and buttons
// pressed there and by X clicks, and every value message the panel hears
// counted (a change is heard once; setting what is shown is heard not at
// all; what is set outside a control's range is clamped). Layouts that name
// an unknown class or give one pane ID twice are refused with the reason.
//
// The window runs in a child process (this executable, started with
// PX_SETTINGS_CHILD set), since a program cannot answer the accessibility
// bus while it waits on it; the child writes each message its panel and its
// window hear to the file PX_SETTINGS_LOG names, one line each: the code and
// the value.
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/PanelViews.h"
#include "platform/ui/Toolkit.h"
#include "support/AccessibleControls.h"
#include "support/AccessibleWindows.h"
#include "support/FileText.h"
#include "support/HelperWindowProgram.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "windows/EditTextControl.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <atspi/atspi.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr ResIDT kTestWindow = 900;
constexpr ResIDT kUnknownClassWindow = 903;
constexpr ResIDT kDuplicatePaneWindow = 904;
const char* const kTitle = "Control Test";

std::string CodeName(SInt32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((UInt32(code) >> shift) & 0xFF);
    return text;
}

// ---- The child: the window and its listeners ----

void Note(MessageT message, SInt32 value) {
    if (const char* log = getenv("PX_SETTINGS_LOG"))
        std::ofstream(log, std::ios::app) << CodeName(message) << " " << value << "\n";
}

class TestPanel : public LPlainView, public LListener {
public:
    explicit TestPanel(const PXLayoutObject& object) : LPlainView(object.paneID, false) {}
    void ListenToMessage(MessageT message, void* ioParam) override {
        if (message == msg_BroadcasterDied)
            return;
        SInt32 value = 0;
        if (message == FourCC("Icon") || message == FourCC("TWel")) {
            // Noted with the image's name and kind: "Icon picture icns".
            auto* drop = static_cast<SImageWellDrop*>(ioParam);
            const char* kind = GetHandleSize(drop->data) > 8 && (*drop->data)[0] == 'i' ? "icns"
                               : (*drop->data)[1] == 'P'                                ? "png"
                                                                                        : "?";
            if (const char* log = getenv("PX_SETTINGS_LOG"))
                std::ofstream(log, std::ios::app)
                    << CodeName(message) << " " << (drop->name ? PXStringUTF8(drop->name) : "-")
                    << " " << kind << "\n";
            DisposeHandle(drop->data);
            CFResetField(drop->name);
            return;
        } else if (ioParam) {
            value = *static_cast<SInt32*>(ioParam);
        }
        Note(message, value);
        // Help stands in for a script that stores a size the slider cannot
        // show and renames the dock: the refresh shows the size clamped and
        // the new name, and tells nobody.
        if (message == FourCC("Help")) {
            SetValueForPaneID(FourCC("pISZ"), 500);
            SetCFDescriptorForPaneID(FourCC("Name"), CFSTR("Renamed"));
        }
    }
};

class TestWindow : public LLayoutWindow {
public:
    explicit TestWindow(const PXLayoutObject& object) : LLayoutWindow(object) {}
    void ListenToMessage(MessageT message, void* ioParam) override {
        if (message != FourCC("TabP") || !ioParam)
            return;
        const SInt32 panel = *static_cast<SInt32*>(ioParam);
        Note(message, panel);
        if (auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(FourCC("Mult"))))
            panels->SwitchToPanel(UInt16(panel));
    }
    void AttemptClose() override {
        gtk_main_quit();
        LLayoutWindow::AttemptClose();
    }
};

void RegisterTestClasses() {
    PXRegisterPaneClass(FourCC("TstW"),
                        [](const PXLayoutObject& o) -> LPane* { return new TestWindow(o); });
    PXRegisterPaneClass(FourCC("TPnl"),
                        [](const PXLayoutObject& o) -> LPane* { return new TestPanel(o); });
}

int RunChild(const char* bundle) {
    PXSetBundlePath(bundle);
    if (!PXToolkitInit())
        return 2;
    InstallEditTextControls();
    RegisterTestClasses();
    std::string error;
    LLayoutWindow* window = PXMakeLayoutWindow(kTestWindow, &error);
    if (!window) {
        fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    window->Select();
    gtk_main();
    return 0;
}

struct ChildStart {
    ChildStart() {
        if (const char* bundle = getenv("PX_SETTINGS_CHILD"))
            _exit(RunChild(bundle));
    }
} gChildStart;

// ---- The test's side ----

// What the child heard, one "code value" line each.
std::vector<std::string> Heard(const std::string& log) {
    return PXTestReadLines(log);
}

size_t CountHeard(const std::string& log, const std::string& line) {
    const std::vector<std::string> lines = Heard(log);
    return size_t(std::count(lines.begin(), lines.end(), line));
}

std::string SelectedItem(AtspiAccessible* combo) {
    AtspiSelection* selection = atspi_accessible_get_selection_iface(combo);
    AtspiAccessible* item =
        selection ? atspi_selection_get_selected_child(selection, 0, nullptr) : nullptr;
    const std::string name = item ? Owned(atspi_accessible_get_name(item, nullptr)) : "";
    if (item)
        g_object_unref(item);
    if (selection)
        g_object_unref(selection);
    return name;
}

std::string TextOf(AtspiAccessible* control) {
    AtspiText* text = atspi_accessible_get_text_iface(control);
    const std::string s = text ? Owned(atspi_text_get_text(text, 0, -1, nullptr)) : "";
    if (text)
        g_object_unref(text);
    return s;
}

// The middle of the control in root coordinates.
bool MiddleOnScreen(AtspiAccessible* control, int* x, int* y) {
    AtspiComponent* component = atspi_accessible_get_component_iface(control);
    AtspiRect* box = component
                         ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)
                         : nullptr;
    if (component)
        g_object_unref(component);
    const bool placed = box && box->width > 0;
    if (placed) {
        *x = box->x + box->width / 2;
        *y = box->y + box->height / 2;
    }
    g_free(box);
    return placed;
}

// Clicks the middle of the control with the pointer, through XTest.
bool ClickWithPointer(AtspiAccessible* control) {
    int x = 0, y = 0;
    Display* display = PXTestOpenDisplay();
    const bool clicked = display && MiddleOnScreen(control, &x, &y);
    if (clicked) {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }
    if (display)
        XCloseDisplay(display);
    return clicked;
}

class SettingsControlsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(wm_.Start());
        ASSERT_GE(atspi_init(), 0);
        log_ = bundle_.root + "/heard.log";
        pid_ = PXSpawnQuietly({PXTestExecutable()}, {"PX_SETTINGS_CHILD=" + bundle_.root,
                                                     "PX_SETTINGS_LOG=" + log_, "NO_AT_BRIDGE=0"});
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(PXTestWaitFor([&] { return (frame_ = FindWindow(pid_, kTitle)); }))
            << "the test window is not on the accessibility bus";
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
    // The control of that name and role; fails the test when missing.
    AtspiAccessible* Control(const std::string& name, AtspiRole role) {
        AtspiAccessible* found = nullptr;
        PXTestWaitFor([&] { return (found = FindControl(frame_, name, role)); });
        if (found)
            controls_.push_back(found);
        else
            ADD_FAILURE() << "no control " << name << " with role "
                          << Owned(atspi_role_get_name(role));
        return found;
    }
    // Waits until the line was heard `times` times, then a moment's more
    // messages cannot change that (checked again after the next round trip).
    bool HeardTimes(const std::string& line, size_t times) {
        return PXTestWaitFor([&] { return CountHeard(log_, line) == times; });
    }

    LayoutBundle bundle_;
    PXTestWindowManager wm_;
    std::string log_;
    pid_t pid_ = 0;
    AtspiAccessible* frame_ = nullptr;
    std::vector<AtspiAccessible*> controls_;
};

TEST_F(SettingsControlsTest, EachControlSaysItsRoleNameAndValue) {
    struct Expected {
        const char* name;
        AtspiRole role;
    };
    const Expected controls[] = {
        {"Panels", ATSPI_ROLE_TOOL_BAR},
        {"General", ATSPI_ROLE_TOGGLE_BUTTON},
        {"Other", ATSPI_ROLE_TOGGLE_BUTTON},
        {"Locked", ATSPI_ROLE_CHECK_BOX},
        {"Top", ATSPI_ROLE_RADIO_BUTTON},
        {"Bottom", ATSPI_ROLE_RADIO_BUTTON},
        {"Style", ATSPI_ROLE_COMBO_BOX},
        {"Label style", ATSPI_ROLE_TOGGLE_BUTTON},
        {"Icon size", ATSPI_ROLE_SLIDER},
        {"48 pixels", ATSPI_ROLE_LABEL},
        {"Columns", ATSPI_ROLE_SPIN_BUTTON},
        {"Name", ATSPI_ROLE_TEXT},
        {"Help", ATSPI_ROLE_PUSH_BUTTON},
        {"Previous", ATSPI_ROLE_PUSH_BUTTON},
        {"Name bar", ATSPI_ROLE_CHECK_BOX},
        {"Icon", ATSPI_ROLE_IMAGE},
        {"Texture", ATSPI_ROLE_IMAGE},
        {"Main colour", ATSPI_ROLE_PUSH_BUTTON},
        {"Colour set 1", ATSPI_ROLE_TOGGLE_BUTTON},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        AtspiAccessible* control = Control(c.name, c.role);
        EXPECT_TRUE(
            PXTestWaitFor([&] { return control && HasState(control, ATSPI_STATE_SHOWING); }));
    }
    EXPECT_TRUE(HasState(Control("General", ATSPI_ROLE_TOGGLE_BUTTON), ATSPI_STATE_CHECKED));
    EXPECT_FALSE(HasState(Control("Other", ATSPI_ROLE_TOGGLE_BUTTON), ATSPI_STATE_CHECKED));
    EXPECT_FALSE(HasState(Control("Locked", ATSPI_ROLE_CHECK_BOX), ATSPI_STATE_CHECKED));
    EXPECT_TRUE(HasState(Control("Top", ATSPI_ROLE_RADIO_BUTTON), ATSPI_STATE_CHECKED));
    EXPECT_FALSE(HasState(Control("Bottom", ATSPI_ROLE_RADIO_BUTTON), ATSPI_STATE_CHECKED));
    EXPECT_EQ(SelectedItem(Control("Style", ATSPI_ROLE_COMBO_BOX)), "Plain");
    EXPECT_EQ(ValueOf(Control("Icon size", ATSPI_ROLE_SLIDER)), 48);
    EXPECT_EQ(ValueOf(Control("Columns", ATSPI_ROLE_SPIN_BUTTON)), 4);
    EXPECT_EQ(TextOf(Control("Name", ATSPI_ROLE_TEXT)), "Dock");
    EXPECT_EQ(Owned(atspi_accessible_get_description(Control("Main colour", ATSPI_ROLE_PUSH_BUTTON),
                                                     nullptr)),
              "#336699");
    EXPECT_TRUE(Heard(log_).empty()) << "building the window told the panel of changes";
}

TEST_F(SettingsControlsTest, AChangeIsHeardOnceAndTheSameValueNotAtAll) {
    AtspiAccessible* size = Control("Icon size", ATSPI_ROLE_SLIDER);
    ASSERT_TRUE(size);
    ASSERT_TRUE(SetValueOf(size, 48)); // what it shows
    ASSERT_TRUE(SetValueOf(size, 64));
    EXPECT_TRUE(HeardTimes("pISZ 64", 1));
    EXPECT_EQ(CountHeard(log_, "pISZ 48"), 0u);

    // Dragged past its end: clamped before it is told.
    ASSERT_TRUE(SetValueOf(size, 500));
    EXPECT_TRUE(HeardTimes("pISZ 128", 1));
    EXPECT_EQ(ValueOf(size), 128);

    // A model value out of range (the panel's Help stands in for a script):
    // shown clamped, told to nobody.
    ASSERT_TRUE(SetValueOf(size, 20));
    EXPECT_TRUE(HeardTimes("pISZ 20", 1));
    ASSERT_TRUE(Activate(Control("Help", ATSPI_ROLE_PUSH_BUTTON)));
    EXPECT_TRUE(HeardTimes("Help 0", 1));
    EXPECT_TRUE(PXTestWaitFor([&] { return ValueOf(size) == 128; }));
    EXPECT_EQ(CountHeard(log_, "pISZ 128"), 1u) << "the clamped model value reached the panel";
    EXPECT_TRUE(
        PXTestWaitFor([&] { return TextOf(Control("Name", ATSPI_ROLE_TEXT)) == "Renamed"; }));
    EXPECT_EQ(CountHeard(log_, "Name 0"), 0u) << "a name set by code was heard as typed";

    struct Step {
        const char* what;
        std::function<bool()> act;
        const char* heard;
    };
    const Step steps[] = {
        {"stepper", [&] { return SetValueOf(Control("Columns", ATSPI_ROLE_SPIN_BUTTON), 7); },
         "pCNT 7"},
        {"stepper past its end",
         [&] { return SetValueOf(Control("Columns", ATSPI_ROLE_SPIN_BUTTON), 99); }, "pCNT 20"},
        {"radio button", [&] { return Activate(Control("Bottom", ATSPI_ROLE_RADIO_BUTTON)); },
         "LBot 1"},
        {"pop-up menu",
         [&] {
             AtspiSelection* s =
                 atspi_accessible_get_selection_iface(Control("Style", ATSPI_ROLE_COMBO_BOX));
             const bool done = s && atspi_selection_select_child(s, 2, nullptr);
             if (s)
                 g_object_unref(s);
             return done;
         },
         "pPOP 3"},
        {"bevel button", [&] { return Activate(Control("Previous", ATSPI_ROLE_PUSH_BUTTON)); },
         "Back 0"},
        {"swatch", [&] { return Activate(Control("Colour set 1", ATSPI_ROLE_TOGGLE_BUTTON)); },
         "SW01 1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act());
        EXPECT_TRUE(HeardTimes(step.heard, 1));
    }
    EXPECT_TRUE(HasState(Control("Bottom", ATSPI_ROLE_RADIO_BUTTON), ATSPI_STATE_CHECKED));
    EXPECT_FALSE(HasState(Control("Top", ATSPI_ROLE_RADIO_BUTTON), ATSPI_STATE_CHECKED));
    EXPECT_EQ(SelectedItem(Control("Style", ATSPI_ROLE_COMBO_BOX)), "Dotted");

    // Typing a name: the field's control tells the panel.
    AtspiEditableText* name =
        atspi_accessible_get_editable_text_iface(Control("Name", ATSPI_ROLE_TEXT));
    ASSERT_TRUE(name && atspi_editable_text_set_text_contents(name, "Shelf", nullptr));
    g_object_unref(name);
    EXPECT_TRUE(PXTestWaitFor([&] { return CountHeard(log_, "Name 0") >= 1; }));
    EXPECT_EQ(TextOf(Control("Name", ATSPI_ROLE_TEXT)), "Shelf");
}

TEST_F(SettingsControlsTest, ClicksDriveTheGroupAndThePanelButtons) {
    AtspiAccessible* locked = Control("Locked", ATSPI_ROLE_CHECK_BOX);
    AtspiAccessible* nameBar = Control("Name bar", ATSPI_ROLE_CHECK_BOX);
    ASSERT_TRUE(locked && nameBar);
    ASSERT_TRUE(HasState(nameBar, ATSPI_STATE_SENSITIVE));

    // The group of controls is enabled only while the dock is not locked.
    ASSERT_TRUE(PXTestWaitFor([&] { return ClickWithPointer(locked); }));
    EXPECT_TRUE(HeardTimes("pLCK 1", 1));
    EXPECT_TRUE(PXTestWaitFor([&] { return !HasState(nameBar, ATSPI_STATE_SENSITIVE); }));
    ASSERT_TRUE(ClickWithPointer(locked));
    EXPECT_TRUE(HeardTimes("pLCK 0", 1));
    EXPECT_TRUE(PXTestWaitFor([&] { return HasState(nameBar, ATSPI_STATE_SENSITIVE); }));
    ASSERT_TRUE(ClickWithPointer(nameBar));
    EXPECT_TRUE(HeardTimes("pSNB 1", 1));

    // Each item chosen in a bevel button's menu is told, the same one twice
    // too: it is a command, not a state.
    AtspiAccessible* bold = Control("Bold", ATSPI_ROLE_CHECK_MENU_ITEM);
    ASSERT_TRUE(bold);
    ASSERT_TRUE(Activate(bold));
    EXPECT_TRUE(HeardTimes("pTSt 2", 1));
    ASSERT_TRUE(Activate(bold));
    EXPECT_TRUE(HeardTimes("pTSt 2", 2));

    // The other panel is made when its button is first chosen; the first
    // stays, hidden.
    ASSERT_TRUE(ClickWithPointer(Control("Other", ATSPI_ROLE_TOGGLE_BUTTON)));
    EXPECT_TRUE(HeardTimes("TabP 2", 1));
    AtspiAccessible* noZoom = Control("No zoom", ATSPI_ROLE_CHECK_BOX);
    ASSERT_TRUE(noZoom);
    EXPECT_TRUE(PXTestWaitFor([&] { return HasState(noZoom, ATSPI_STATE_SHOWING); }));
    EXPECT_TRUE(PXTestWaitFor([&] { return !HasState(locked, ATSPI_STATE_SHOWING); }));
    // Choosing the chosen button again tells nobody.
    ASSERT_TRUE(Activate(Control("Other", ATSPI_ROLE_TOGGLE_BUTTON)));
    ASSERT_TRUE(Activate(Control("General", ATSPI_ROLE_TOGGLE_BUTTON)));
    EXPECT_TRUE(HeardTimes("TabP 1", 1));
    EXPECT_EQ(CountHeard(log_, "TabP 2"), 1u);
    EXPECT_TRUE(PXTestWaitFor([&] { return HasState(locked, ATSPI_STATE_SHOWING); }));
}

TEST_F(SettingsControlsTest, TheImageWellTakesADroppedFileAndAPastedImage) {
    AtspiAccessible* well = Control("Icon", ATSPI_ROLE_IMAGE);
    ASSERT_TRUE(well);
    int x = 0, y = 0;
    ASSERT_TRUE(PXTestWaitFor([&] { return MiddleOnScreen(well, &x, &y); }));

    // A picture file dragged from another program's window.
    const std::string picture = bundle_.root + "/picture.png";
    GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 40, 30);
    gdk_pixbuf_fill(pixels, 0x3366CCFF);
    ASSERT_TRUE(gdk_pixbuf_save(pixels, picture.c_str(), "png", nullptr, nullptr));
    const std::string out = bundle_.root + "/source.out";
    const char* const source = "drag source";
    const pid_t helper =
        PXSpawnQuietly({PXTestExecutable()}, {std::string(PXHelperWindowVariable()) + "=" + source,
                                              "PX_HELPER_DRAG_FILE=" + picture,
                                              "PX_HELPER_DRAG_OUT=" + out, "PX_HELPER_AT=700,300"});
    ASSERT_GT(helper, 0);
    unsigned long sourceWindow = 0;
    ASSERT_TRUE(
        PXTestWaitFor([&] { return (sourceWindow = PXTestFindShownWindow(helper, source)); }));
    EXPECT_TRUE(PXTestDragFromHelper(sourceWindow, x, y, out)) << "the well never took the drag";
    EXPECT_TRUE(HeardTimes("Icon picture icns", 1));
    EXPECT_TRUE(PXTestWaitFor(
        [&] { return Owned(atspi_accessible_get_description(well, nullptr)) == "picture"; }));
    // The same picture on the texture well is a picture, not an icon.
    ASSERT_TRUE(PXTestWaitFor([&] {
        std::ifstream in(out);
        std::string said;
        return std::getline(in, said) && said == "ended";
    }));
    AtspiAccessible* texture = Control("Texture", ATSPI_ROLE_IMAGE);
    ASSERT_TRUE(texture && MiddleOnScreen(texture, &x, &y));
    EXPECT_TRUE(PXTestDragFromHelper(sourceWindow, x, y, out))
        << "the texture well at " << x << ", " << y << " took nothing";
    EXPECT_TRUE(HeardTimes("TWel picture png", 1)) << ::testing::PrintToString(Heard(log_));
    EXPECT_EQ(CountHeard(log_, "Icon picture icns"), 1u);
    kill(helper, SIGTERM);
    waitpid(helper, nullptr, 0);

    // A picture on the clipboard, pasted with the well holding the focus.
    ASSERT_TRUE(PXTestDisplayIsThere());
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixels);
    g_object_unref(pixels);
    ASSERT_TRUE(ClickWithPointer(well));
    EXPECT_TRUE(PXTestWaitFor([&] { return HasState(well, ATSPI_STATE_FOCUSED); }));
    ASSERT_TRUE(PXTestTypeKeys("ctrl+v"));
    EXPECT_TRUE(PXTestWaitFor([&] { return CountHeard(log_, "Icon - icns") == 1; }));
    EXPECT_TRUE(PXTestWaitFor(
        [&] { return Owned(atspi_accessible_get_description(well, nullptr)) == "image"; }));
}

// The button of that name in the child's window of that title, pressed.
testing::AssertionResult PressInWindow(pid_t pid, const char* title, const char* button) {
    AtspiAccessible* window = nullptr;
    if (!PXTestWaitFor([&] { return (window = FindWindow(pid, title)); }))
        return testing::AssertionFailure() << "no window " << title;
    AtspiAccessible* found = nullptr;
    PXTestWaitFor([&] { return (found = FindControl(window, button, ATSPI_ROLE_PUSH_BUTTON)); });
    const bool pressed = found && Activate(found);
    if (found)
        g_object_unref(found);
    g_object_unref(window);
    return pressed ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "no button " << button << " in " << title;
}

TEST_F(SettingsControlsTest, TheColourButtonTellsAColourAcceptedInTheChooserOnly) {
    const char* const chooser = "Main colour";
    AtspiAccessible* colour = Control("Main colour", ATSPI_ROLE_PUSH_BUTTON);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(Activate(colour));
    ASSERT_TRUE(PressInWindow(pid_, chooser, "Cancel"));
    EXPECT_TRUE(PXTestWaitFor([&] {
        AtspiAccessible* open = FindWindow(pid_, chooser);
        if (open)
            g_object_unref(open);
        return !open;
    }));
    ASSERT_TRUE(Activate(colour));
    ASSERT_TRUE(PressInWindow(pid_, chooser, "Select"));
    EXPECT_TRUE(HeardTimes("cMAI 0", 1));
    EXPECT_EQ(Heard(log_).size(), 1u) << "the cancelled chooser was heard";
}

TEST(SettingsLayouts, AWrongLayoutIsRefusedWithItsReason) {
    LayoutBundle bundle;
    PXSetBundlePath(bundle.root.c_str());
    RegisterTestClasses();
    struct Case {
        ResIDT id;
        const char* reason;
    };
    const Case cases[] = {
        {kUnknownClassWindow, "layout 903 refused: unknown class 'Knob' (pane 'pISZ')"},
        {kDuplicatePaneWindow, "layout 904 refused: pane ID 'pLCK' is given to two panes"},
        {905, "layout 905 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string error;
        EXPECT_EQ(PXMakeLayoutWindow(c.id, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    PXSetBundlePath(nullptr);
}

} // namespace
