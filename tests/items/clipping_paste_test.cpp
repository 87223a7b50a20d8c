// Pasting a clipping item into the program in front, under openbox: a GTK
// program of this test (its window titled in German, so that nothing is found
// by an English name) records on a file what reached it: the menu item chosen
// over the accessibility bus, or Ctrl+V typed, each with the clipboard's text
// it then read. The paste is started by the item's paste hot key, pressed on
// the X server.
#include "../model/ModelFixture.h"
#include "app/PXHotKeys.h"
#include "app/PXInit.h"
#include "autodocks/PXRunningApplicationsMenu.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingCommands.h"
#include "items/PXSlotClippings.h"
#include "model/PXSlots.h"
#include "platform/accessibility/KeyEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Clipboard.h"
#include "settings/PXPrefs.h"
#include "support/FileText.h"
#include "support/FlavorLists.h"
#include "support/HelperWindowProgram.h"
#include "support/TestEnvironment.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

// What the target program is told, through its environment.
constexpr char kOut[] = "PX_PASTE_TARGET_OUT";       // the record file
constexpr char kMenus[] = "PX_PASTE_TARGET_MENUS";   // "on", "disabled" or absent
constexpr char kSwitch[] = "PX_PASTE_TARGET_SWITCH"; // another window comes forward
constexpr char kTitle[] = "Notizen";
constexpr char kOtherTitle[] = "Andere";
constexpr char kClippingText[] = "Grüße aus dem Dock";

// ---- The target program ------------------------------------------------------

void Record(const std::string& line) {
    std::ofstream(getenv(kOut), std::ios::app) << line << "\n";
}

std::string ClipboardText() {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string out = text ? text : "<nothing>";
    g_free(text);
    return out;
}

void Chosen(GtkMenuItem* item, gpointer) {
    Record(std::string("chose ") + gtk_menu_item_get_label(item) + ": " + ClipboardText());
}

gboolean KeyPressed(GtkWidget*, GdkEventKey* event, gpointer) {
    if (!(event->state & GDK_CONTROL_MASK) || gdk_keyval_to_lower(event->keyval) != GDK_KEY_v)
        return FALSE;
    Record("typed ctrl+v: " + ClipboardText());
    return TRUE; // the accelerator does not choose the item as well
}

GtkWidget* AddItem(GtkWidget* menu, GtkAccelGroup* keys, const char* label, guint mods) {
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
    if (mods)
        gtk_widget_add_accelerator(item, "activate", keys, GDK_KEY_v, GdkModifierType(mods),
                                   GTK_ACCEL_VISIBLE);
    g_signal_connect(item, "activate", G_CALLBACK(Chosen), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

// An Edit menu in German: a submenu whose item also has Ctrl+V, an item
// with Ctrl+Shift+Alt+V, then the Paste item (Ctrl+V).
GtkWidget* NewMenuBar(GtkAccelGroup* keys, bool pasteEnabled) {
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* edit = gtk_menu_item_new_with_mnemonic("_Bearbeiten");
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), keys);
    GtkWidget* more = gtk_menu_item_new_with_mnemonic("_Mehr");
    GtkWidget* submenu = gtk_menu_new();
    AddItem(submenu, keys, "_Tief", GDK_CONTROL_MASK);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(more), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), more);
    AddItem(menu, keys, "_Spezial", GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
    GtkWidget* paste = AddItem(menu, keys, "_Einfügen", GDK_CONTROL_MASK);
    gtk_widget_set_sensitive(paste, pasteEnabled);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(edit), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), edit);
    return bar;
}

Window ActiveWindow(Display* display) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1)
        active = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return active;
}

constexpr int kActivateRequests = 100;
constexpr int kActivateWaitMillis = 200;

// Asks the window manager to make the window the active one, as a pager
// asks (a request it always follows).
void Activate(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// Once the clipboard changes hands, the program's other window comes
// forward, and the program answers nobody (the accessibility bus included)
// until the window manager has made it the active one.
void BringOtherForward(GtkClipboard*, GdkEvent*, gpointer window) {
    Window wanted = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window)));
    Display* display = PXTestOpenDisplay();
    if (!display)
        return Record("no display");
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // Asked again while the window manager has not answered: a busy one may
    // drop a request.
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    for (int asked = 0; ActiveWindow(display) != wanted && asked < kActivateRequests; ++asked) {
        Activate(display, wanted);
        if (poll(&fd, 1, kActivateWaitMillis) > 0)
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
            }
    }
    Record(ActiveWindow(display) == wanted ? "switched" : "never switched");
    XCloseDisplay(display);
}

GtkWidget* NewWindow(const char* title) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 240, 160);
    g_signal_connect(window, "key-press-event", G_CALLBACK(KeyPressed), nullptr);
    return window;
}

int RunTarget() {
    GtkWidget* window = NewWindow(kTitle);
    const char* menus = getenv(kMenus);
    if (menus) {
        GtkAccelGroup* keys = gtk_accel_group_new();
        gtk_window_add_accel_group(GTK_WINDOW(window), keys);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_start(GTK_BOX(box), NewMenuBar(keys, strcmp(menus, "on") == 0), FALSE, FALSE,
                           0);
        gtk_container_add(GTK_CONTAINER(window), box);
    }
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (getenv(kSwitch)) { // shown first, so that the main window is the active one
        GtkWidget* other = NewWindow(kOtherTitle);
        gtk_widget_show_all(other);
        g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change",
                         G_CALLBACK(BringOtherForward), other);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

struct TargetStart {
    TargetStart() {
        if (!getenv(kOut))
            return;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        alarm(120);
        if (!gtk_init_check(nullptr, nullptr))
            _exit(2);
        _exit(RunTarget());
    }
} gTargetStart;

// ---- The test ------------------------------------------------------------------

constexpr SInt8 kKeyP = 35; // the virtual key of P

// Text as a 'utxt' flavour holds it: UTF-16 in host order.
std::string UTF16(const char* text) {
    glong units = 0;
    gunichar2* utf16 = g_utf8_to_utf16(text, -1, nullptr, &units, nullptr);
    std::string bytes(reinterpret_cast<const char*>(utf16), size_t(units) * sizeof(gunichar2));
    g_free(utf16);
    return bytes;
}

OSStatus RunPressedKey(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    EventHotKeyID id{};
    if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id,
                          nullptr, &id) != noErr)
        return eventNotHandledErr;
    return HandleHotKey(id.signature, id.id);
}

struct Target {
    pid_t pid = 0;
    unsigned long window = 0;
    ~Target() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

class ClippingPasteTest : public ModelTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        saved_ = gPrefs;
        gPrefs.UseHotKeys = gPrefs.UseApplicationSwitchingHotKeys = 0;
        gPrefs.UseWindowSwitchingHotKeys = gPrefs.UseApplicationHotKeys = 0;
        gInBackground = true; // the hot key is pressed in another program
        EventTypeSpec pressed{kEventClassKeyboard, kEventHotKeyPressed};
        ASSERT_EQ(InstallApplicationEventHandler(RunPressedKey, 1, &pressed, nullptr, &handler_),
                  noErr);
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
        out_ = std::string(getenv("HOME")) + "/pasted-" +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        unlink(out_.c_str());
    }
    void TearDown() override {
        EXPECT_EQ(UnregisterHotKeys(), noErr);
        RemoveEventHandler(handler_);
        if (display_)
            XCloseDisplay(display_);
        gPrefs.UseHotKeys = saved_.UseHotKeys;
        gFrontProcess = {0, 0};
        ModelTest::TearDown();
    }

    // Starts the target program with those settings and waits until its
    // window is the active one and the program is known as the front one.
    void Start(Target* target, std::vector<std::string> settings) {
        settings.push_back(std::string(kOut) + "=" + out_);
        settings.emplace_back("NO_AT_BRIDGE=0");
        target->pid = PXSpawnQuietly({PXTestExecutable()}, settings);
        ASSERT_GT(target->pid, 0);
        ASSERT_TRUE(PXTestWaitFor([&] {
            target->window = PXTestFindShownWindow(target->pid, kTitle);
            if (target->window && PXActiveWindow() != target->window)
                Activate(display_, target->window); // a busy window manager may not focus it
            return target->window && PXActiveWindow() == target->window &&
                   PXTestHasKeyboardFocus(target->window);
        }));
        ASSERT_EQ(GetProcessForPID(target->pid, &gFrontProcess), noErr);
    }

    // A dock whose one item is a text clipping with Ctrl+Shift and the key as
    // its hot key of that kind, registered on the display.
    void MakeClippingItem(int kind = kPasteHotKey, SInt8 keyCode = kKeyP) {
        DockHandle dock = MakeDock(1, 1, 1);
        Fill(dock, 0, 0, 1, "Gruß");
        SlotRecord* slot = Slot(dock, 0, 0, 1);
        slot->clippingItem = true;
        slot->clipping =
            CFArrayCreateMutableCopy(nullptr, 0, Lists({{"utxt", UTF16(kClippingText)}}));
        chord_ = HotKeyChord{};
        chord_.command = chord_.shift = true;
        chord_.keyCode = keyCode;
        slot->hotKeys[kind].enabled = 1;
        memcpy(slot->hotKeys[kind].key, &chord_, sizeof chord_);
        ASSERT_EQ(RegisterHotKeys(), noErr);
    }

    void PressKey() {
        KeyCode key = KeyCode(PXXKeyCodeForVirtualKey(UInt16(chord_.keyCode)));
        const KeySym mods[] = {XK_Control_L, XK_Shift_L};
        for (KeySym m : mods)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, 0);
        XTestFakeKeyEvent(display_, key, True, 0);
        XTestFakeKeyEvent(display_, key, False, 0);
        for (KeySym m : mods)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), False, 0);
        XSync(display_, False);
    }

    std::string Recorded() const { return PXTestReadFile(out_); }
    PrefsRecord saved_;
    ApplicationEventHandlerRef handler_ = nullptr;
    Display* display_ = nullptr;
    std::string out_;
    HotKeyChord chord_{};
};

// The Paste item is found by its command key, in the Edit menu itself (not
// in a submenu, not with other modifiers), and chosen through the bus; a
// disabled one, or a program with no menu bar, gets Ctrl+V typed instead.
TEST_F(ClippingPasteTest, ThePasteKeyChoosesThePasteItemElseTypesCtrlV) {
    const std::string chosen = std::string("chose _Einfügen: ") + kClippingText + "\n";
    const std::string typed = std::string("typed ctrl+v: ") + kClippingText + "\n";
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        std::string recorded;
    } cases[] = {
        {"an Edit menu", {std::string(kMenus) + "=on"}, chosen},
        {"a disabled Paste item", {std::string(kMenus) + "=disabled"}, typed},
        {"no menu bar", {}, typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(out_.c_str());
        Target target;
        Start(&target, c.settings);
        MakeClippingItem();
        const UInt64 beeps = PXCountAlertSounds();
        PressKey();
        EXPECT_TRUE(PXTestWaitFor([&] { return Recorded() == c.recorded; })) << Recorded();
        EXPECT_EQ(PXCountAlertSounds(), beeps);
        EXPECT_EQ(DisposeAllDocks(), noErr);
    }
}

CFTypeRef Copy(AXUIElementRef element, const char* name, AXError* error = nullptr) {
    CFRef<CFStringRef> attribute(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    CFTypeRef value = nullptr;
    AXError err = AXUIElementCopyAttributeValue(element, attribute, &value);
    if (error)
        *error = err;
    return value;
}

std::string Text(AXUIElementRef element, const char* name) {
    CFRef<CFTypeRef> value(Copy(element, name));
    return value && CFGetTypeID(value) == CFStringGetTypeID()
               ? PXStringUTF8(static_cast<CFStringRef>(value.get()))
               : "<none>";
}

AXUIElementRef Child(AXUIElementRef element, CFIndex index) {
    CFRef<CFTypeRef> children(Copy(element, "AXChildren"));
    auto list = static_cast<CFArrayRef>(children.get());
    if (!list || CFArrayGetCount(list) <= index)
        return nullptr;
    return static_cast<AXUIElementRef>(CFRetain(CFArrayGetValueAtIndex(list, index)));
}

// The program's menu bar as the accessibility layer reads it from the bus:
// the bar, its item, the menu under it, and the menu's items with their
// titles, command keys (Ctrl alone is 0; Shift 1, Alt 2) and states.
TEST_F(ClippingPasteTest, TheMenuBarIsReadWithItsItemsAndCommandKeys) {
    Target target;
    Start(&target, {std::string(kMenus) + "=disabled"});
    CFRef<AXUIElementRef> app(AXUIElementCreateApplication(target.pid));
    ASSERT_TRUE(app);
    CFRef<CFTypeRef> bar;
    ASSERT_TRUE(PXTestWaitFor([&] { return (bar = CFRef<CFTypeRef>(Copy(app, "AXMenuBar"))); }));
    auto barElement = static_cast<AXUIElementRef>(bar.get());
    EXPECT_EQ(Text(barElement, "AXRole"), "AXMenuBar");
    CFRef<AXUIElementRef> edit(Child(barElement, 0));
    ASSERT_TRUE(edit);
    EXPECT_EQ(Text(edit, "AXRole"), "AXMenuBarItem");
    EXPECT_EQ(Text(edit, "AXTitle"), "Bearbeiten");
    CFRef<AXUIElementRef> menu(Child(edit, 0));
    ASSERT_TRUE(menu);
    EXPECT_EQ(Text(menu, "AXRole"), "AXMenu");
    struct Row {
        const char* title;
        const char* key;
        SInt32 modifiers;
        bool enabled;
        bool submenu;
    } rows[] = {{"Mehr", "<none>", -1, true, true},
                {"Spezial", "V", 3, true, false},
                {"Einfügen", "V", 0, false, false}};
    for (CFIndex i = 0; i < CFIndex(std::size(rows)); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        CFRef<AXUIElementRef> item(Child(menu, i));
        ASSERT_TRUE(item);
        EXPECT_EQ(Text(item, "AXRole"), "AXMenuItem");
        EXPECT_EQ(Text(item, "AXTitle"), row.title);
        EXPECT_EQ(Text(item, "AXMenuItemCmdChar"), row.key);
        CFRef<CFTypeRef> mods(Copy(item, "AXMenuItemCmdModifiers"));
        SInt32 value = -1;
        if (mods)
            CFNumberGetValue(static_cast<CFNumberRef>(mods.get()), kCFNumberSInt32Type, &value);
        EXPECT_EQ(value, row.modifiers);
        CFRef<CFTypeRef> enabled(Copy(item, "AXEnabled"));
        EXPECT_EQ(enabled.get(), row.enabled ? kCFBooleanTrue : kCFBooleanFalse);
        CFRef<AXUIElementRef> sub(Child(item, 0));
        EXPECT_EQ(bool(sub), row.submenu);
    }

    // Once the program has quit, its items are gone.
    CFRef<AXUIElementRef> paste(Child(menu, 2));
    kill(target.pid, SIGKILL);
    waitpid(target.pid, nullptr, 0);
    target.pid = 0;
    AXError error = kAXErrorSuccess;
    CFRef<CFTypeRef> title(Copy(paste, "AXTitle", &error));
    EXPECT_EQ(error, kAXErrorInvalidUIElement);
    EXPECT_EQ(AXUIElementPerformAction(paste, CFSTR("AXPress")), kAXErrorInvalidUIElement);
}

// The dock's paste command on the selected clipping chooses the Paste item
// too.
TEST_F(ClippingPasteTest, ThePasteCommandOnSelectedClippingsChoosesThePasteItem) {
    Target target;
    Start(&target, {std::string(kMenus) + "=on"});
    MakeClippingItem();
    DockHandle dock = GetIndDock(1);
    Slot(dock, 0, 0, 1)->selected = true;
    const UInt64 beeps = PXCountAlertSounds();
    EXPECT_EQ(PasteSelectedClippingsIntoFrontApplication(dock), noErr);
    const std::string chosen = std::string("chose _Einfügen: ") + kClippingText + "\n";
    EXPECT_TRUE(PXTestWaitFor([&] { return Recorded() == chosen; })) << Recorded();
    EXPECT_EQ(PXCountAlertSounds(), beeps);
}

// A window that comes forward between the start of the paste and the press
// of the item gets nothing: the alert sounds instead.
TEST_F(ClippingPasteTest, AWindowThatCameForwardMeanwhileGetsNothing) {
    Target target;
    Start(&target, {std::string(kMenus) + "=on", std::string(kSwitch) + "=1"});
    MakeClippingItem();
    const UInt64 beeps = PXCountAlertSounds();
    PressKey();
    ASSERT_TRUE(PXTestWaitFor([&] { return PXCountAlertSounds() == beeps + 1; })) << Recorded();
    EXPECT_EQ("switched\n", Recorded());
    EXPECT_NE(PXActiveWindow(), target.window);

    // The same from the command, with no window active at all: the alert
    // sounds and the clipboard keeps what the user had put there.
    ASSERT_EQ(PXPutClipboardText(CFSTR("vorher")), noErr);
    ASSERT_TRUE(PXTestWaitFor([&] { return Recorded() == "switched\nswitched\n"; })) << Recorded();
    ASSERT_EQ(ShowHideProcess(&gFrontProcess, false), noErr);
    ASSERT_TRUE(PXTestWaitFor([&] { return PXActiveWindow() == 0; }));
    DockHandle dock = GetIndDock(1);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(PasteClippingIntoFrontApp(dock, MakeSlotPosition(0, 0), 1), noErr);
    EXPECT_EQ(PXCountAlertSounds(), beeps + 2);
    CFRef<CFStringRef> kept(PXCopyClipboardText());
    EXPECT_EQ(PXStringUTF8(kept), "vorher");
}

void FollowFront(EventLoopTimerRef, void*) {
    ProcessSerialNumber front;
    if (GetFrontProcess(&front) == noErr)
        gFrontProcess = front;
}

// A paste into a given program (as a script asks) brings it forward again
// from behind another one and chooses its Paste item there.
TEST_F(ClippingPasteTest, APasteIntoAGivenProgramBringsItForwardAndChoosesItsPasteItem) {
    Target target, other;
    Start(&target, {std::string(kMenus) + "=on"});
    const ProcessSerialNumber process = gFrontProcess;
    Start(&other, {});
    MakeClippingItem();
    // The front process followed as the program follows it.
    EventLoopTimerRef follow = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.02, 0.02, FollowFront, nullptr, &follow),
              noErr);
    const UInt64 beeps = PXCountAlertSounds();
    EXPECT_EQ(PasteClippingIntoProcess(GetIndDock(1), MakeSlotPosition(0, 0), 1, &process), noErr);
    RemoveEventLoopTimer(follow);
    const std::string chosen = std::string("chose _Einfügen: ") + kClippingText + "\n";
    EXPECT_TRUE(PXTestWaitFor([&] { return Recorded() == chosen; })) << Recorded();
    EXPECT_EQ(PXActiveWindow(), target.window);
    EXPECT_EQ(PXCountAlertSounds(), beeps);
}

// The program chosen from a clipping's Paste Into submenu (the running
// applications) is brought forward and receives the selected clipping.
TEST_F(ClippingPasteTest, AProgramChosenFromThePasteIntoSubmenuReceivesTheClipping) {
    Target target, other;
    Start(&target, {std::string(kMenus) + "=on"});
    const ProcessSerialNumber process = gFrontProcess;
    Start(&other, {});
    MakeClippingItem();
    DockHandle dock = GetIndDock(1);
    Slot(dock, 0, 0, 1)->selected = true;
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(156, 0, &menu), noErr);
    ASSERT_EQ(FillRunningApplicationsMenu(menu, false), noErr);
    MenuItemIndex chosen = 0;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu) && !chosen; ++i) {
        ProcessSerialNumber listed;
        Boolean same = false;
        if (GetRunningApplicationItemProcess(menu, i, &listed) == noErr &&
            SameProcess(&listed, &process, &same) == noErr && same)
            chosen = i;
    }
    ASSERT_NE(chosen, 0) << "the program is listed";
    ProcessSerialNumber listed;
    ASSERT_EQ(GetRunningApplicationItemProcess(menu, chosen, &listed), noErr);
    ReleaseMenu(menu);
    EventLoopTimerRef follow = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.02, 0.02, FollowFront, nullptr, &follow),
              noErr);
    const UInt64 beeps = PXCountAlertSounds();
    EXPECT_EQ(PasteSelectedClippingsIntoProcess(dock, &listed), noErr);
    RemoveEventLoopTimer(follow);
    const std::string pasted = std::string("chose _Einfügen: ") + kClippingText + "\n";
    EXPECT_TRUE(PXTestWaitFor([&] { return Recorded() == pasted; })) << Recorded();
    EXPECT_EQ(PXActiveWindow(), target.window);
    EXPECT_EQ(PXCountAlertSounds(), beeps);
}

std::string ClipboardNow() {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The copy key puts the clipping's text on the clipboard; the paste-into
// key makes the clipboard's whole contents the clipping, which the copy key
// then hands on again.
TEST_F(ClippingPasteTest, TheCopyKeyAndThePasteIntoKeyMoveWholeClippings) {
    constexpr SInt8 kKeyC = 8, kKeyI = 34;
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "vorher", -1);
    MakeClippingItem(kCopyToClipboardHotKey, kKeyC);
    PressKey();
    EXPECT_TRUE(PXTestWaitFor([&] { return ClipboardNow() == kClippingText; })) << ClipboardNow();

    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "neu", -1);
    DockHandle dock = GetIndDock(1);
    HotKeyChord copyKey = chord_;
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    chord_.keyCode = kKeyI;
    slot->hotKeys[kPasteIntoClippingHotKey].enabled = 1;
    memcpy(slot->hotKeys[kPasteIntoClippingHotKey].key, &chord_, sizeof chord_);
    ASSERT_EQ(RegisterHotKeys(), noErr);
    const CFArrayRef before = Slot(dock, 0, 0, 1)->clipping;
    PressKey();
    ASSERT_TRUE(PXTestWaitFor([&] { return Slot(dock, 0, 0, 1)->clipping != before; }));
    CFArrayRef lists = Slot(dock, 0, 0, 1)->clipping;
    ASSERT_GE(CFArrayGetCount(lists), 1);
    EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(lists, 0)), CFArrayGetTypeID())
        << "a clipping is a list of flavour lists";

    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "danach", -1);
    chord_ = copyKey;
    PressKey();
    EXPECT_TRUE(PXTestWaitFor([&] { return ClipboardNow() == "neu"; })) << ClipboardNow();
}

// Slots that hold no clipping are refused before anything else happens.
TEST_F(ClippingPasteTest, SlotsWithoutAClippingAreRefused) {
    DockHandle dock = MakeDock(2, 1, 1);
    Fill(dock, 0, 0, 1, "Datei");
    Fill(dock, 0, 1, 1, "Leer");
    Slot(dock, 0, 1, 1)->clippingItem = true; // a clipping without contents
    const UInt64 beeps = PXCountAlertSounds();
    for (SlotPosition position :
         {MakeSlotPosition(0, 0), MakeSlotPosition(0, 1), MakeSlotPosition(3, 0)}) {
        EXPECT_EQ(PasteClippingIntoFrontApp(dock, position, 1), paramErr);
        EXPECT_EQ(CopyClippingToClipboard(dock, position, 1), paramErr);
        const ProcessSerialNumber self = {0, kCurrentProcess};
        EXPECT_EQ(PasteClippingIntoProcess(dock, position, 1, &self), paramErr);
    }
    EXPECT_EQ(PasteClippingIntoFrontApp(nullptr, MakeSlotPosition(0, 0), 1), paramErr);
    EXPECT_EQ(PXCountAlertSounds(), beeps);
}

} // namespace
