// The clipping viewer under openbox: a text clipping opens showing its
// text, takes typing that the idle task writes back to the clipping, and a
// read-only one asks before it takes any; a picture clipping shows its
// picture and no text; it keeps where the user leaves it and comes back to
// its dock's screen after a screen change; its Edit commands, action menu
// and editable button act on the clipping, and a script closes it. Keys are
// typed on the X server.
#include "../model/ModelFixture.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXSelectionEdits.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "foundation/PXStyledText.h"
#include "items/PXClippingCommands.h"
#include "items/PXClippingShowing.h"
#include "items/PXClippingWindow.h"
#include "items/PXFlavorLists.h"
#include "model/PXItemInfo.h"
#include "model/PXSlots.h"
#include "platform/accessibility/KeyEvents.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/screens/Screens.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ClippingPanes.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Layouts.h"
#include "scripting/PXScriptNotation.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"
#include "support/FileText.h"
#include "support/FlavorLists.h"
#include "support/TestEnvironment.h"
#include "support/Xrandr.h"
#include "support/ZoomOutlines.h"
#include "theme/primitives/PXImageSources.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The Edit menu's command numbers as ObeyClippingWindowCommand takes them; the tests pass them
// directly instead of going through a menu.
constexpr CommandT kUndo = 11, kRedo = 28, kCut = 12, kCopy = 13, kPaste = 14, kSelectAll = 16;

// The viewer's pane of the id, found through its window as the toolkit made it.
template <typename Pane> Pane* ViewerPane(TClippingWindow* viewer, PaneIDT id) {
    // The viewer is matched to its layout window by X window id. The result is null when no window
    // has that id, and also when the pane is missing or is not a Pane, so callers check it before
    // use.
    for (LWindow* window : LWindow::GetWindowList())
        if (auto* layout = dynamic_cast<LLayoutWindow*>(window))
            if (layout->GetXWindowID() == GetClippingWindowXID(viewer))
                return dynamic_cast<Pane*>(layout->FindPaneByID(id));
    return nullptr;
}

int CountScreens() {
    // The screens are read anew before each count, so that a wait polling this function can notice
    // a monitor that has come or gone.
    PXRefreshScreens();
    int n = 0;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device))
        ++n;
    return n;
}

// One window manager serves the whole suite, while each test gets its own X connection. The
// helpers look at the slot at position (0, 0), item 1, of dock_, so a test that keeps its dock in
// a local variable can't use them and has to close its viewer itself.
class ClippingWindowTest : public ModelTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }
    // A failed ASSERT here skips the test body but TearDown still runs, which is why TearDown
    // checks both dock_ and display_ before using them.
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        // The viewer is closed while the dock still exists, before the base class takes the model
        // down. A viewer the test has closed already leaves a null pointer in the slot and is
        // passed over.
        if (dock_ && Slot(dock_, 0, 0, 1)->clippingWindow)
            CloseClippingWindow(Slot(dock_, 0, 0, 1)->clippingWindow);
        if (display_)
            XCloseDisplay(display_);
        ModelTest::TearDown();
    }

    // Puts the lists into the slot of a new dock and returns the viewer once it can be typed into.
    // Failures are EXPECTs, so the caller asserts the result. A second call points dock_ at
    // another dock, so the earlier viewer must be closed first or TearDown would not reach it.
    TClippingWindow* Open(CFArrayRef lists, bool readOnly) {
        dock_ = MakeDock(1, 1, 1);
        Fill(dock_, 0, 0, 1, "Notiz");
        SlotRecord* slot = Slot(dock_, 0, 0, 1);
        slot->clippingItem = true;
        slot->clippingReadOnly = readOnly;
        // The slot gets a mutable array of its own, created with a reference that the slot holds
        // from here on. Adding or removing lists there leaves the caller's array as it was.
        slot->clipping = CFArrayCreateMutableCopy(nullptr, 0, lists);
        EXPECT_EQ(ShowClippingWindow(dock_, MakeSlotPosition(0, 0), 1), noErr);
        // The slot is looked up again after the viewer opens instead of through the earlier
        // pointer, so this doesn't depend on the record staying where it was.
        TClippingWindow* window = Slot(dock_, 0, 0, 1)->clippingWindow;
        EXPECT_NE(window, nullptr);
        // Mapping, activating and focusing happen asynchronously under a window manager. Faked
        // keys go to whichever window has the focus, so typing before both conditions hold could
        // miss the viewer.
        EXPECT_TRUE(PXTestWaitFor([&] {
            const unsigned long xid = GetClippingWindowXID(window);
            return xid && PXActiveWindow() == xid && PXTestHasKeyboardFocus(xid);
        })) << "the viewer comes up as the active window";
        return window;
    }

    // Presses and releases the key with no modifier held, so XK_w types "w", and XK_W would too
    // because both name the same physical key. XSync makes the server handle both events, but the
    // toolkit takes them later, so callers poll for the effect.
    void Type(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XSync(display_, False);
    }

    std::string ClippingText() {
        Boolean unicode = false;
        CFRef<CFStringRef> text(CopyTextFromFlavorLists(Slot(dock_, 0, 0, 1)->clipping, &unicode));
        return text ? PXStringUTF8(text) : "<none>";
    }

    // Types "x" at the end of the viewer's text; once the idle task has
    // saved it (the clipping's text is then want), a text object with the
    // saved style runs, which the caller deletes; null when they are missing.
    TXNObject TypeXAtTheEndAndReadTheSavedRuns(const char* want) {
        // The text starts out selected, so without End the "x" would replace it. End drops the
        // selection and puts the caret after the last character, whose style the letter is to
        // take.
        Type(XK_End);
        Type(XK_x);
        EXPECT_TRUE(PXTestWaitFor([&] {
            // The write-back is driven from inside the wait: each round runs the idle work once
            // and then compares the stored text.
            ServeClippingWindows();
            return ClippingText() == want;
        })) << ClippingText();
        // The styles are stored as a flavour apart from the text, so they are laid over a new text
        // object holding the same text. Their offsets fit because the wait above was for exactly
        // that text.
        CFRef<CFDataRef> runs(CopyFlavorData(Slot(dock_, 0, 0, 1)->clipping, FourCC("ustl")));
        CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, want, kCFStringEncodingUTF8));
        TXNObject saved = nullptr;
        EXPECT_TRUE(runs) << "the styles are kept";
        // Missing runs end the check before a text object is made, so on that path there is
        // nothing to delete.
        if (!runs || TXNCreateTextObject(text, &saved) != noErr)
            return nullptr;
        EXPECT_EQ(ApplyStyleRunsFromData(runs, saved), noErr);
        return saved;
    }

    // The window's content rectangle as the X server has it.
    static PXXWindowInfo OnServer(TClippingWindow* window) {
        // Starts zeroed, so if the query fills nothing in, the window reads as unmapped and
        // without a size, and a wait on it simply goes on.
        PXXWindowInfo info{};
        PXSyncDisplay();
        PXQueryXWindow(GetClippingWindowXID(window), &info);
        return info;
    }

    // A connection separate from the toolkit's, so the events selected and discarded on it are not
    // taken away from the program's own windows.
    Display* display_ = nullptr;
    DockHandle dock_ = nullptr;
};

// The user leaves the viewer on a second monitor at a size of their own: the
// slot keeps both, and the viewer opens there again. When that monitor goes,
// the viewer comes back at its standard size, centred on the dock's screen.
TEST_F(ClippingWindowTest, AViewerLeftOffScreenComesBackAtItsStandardSize) {
    PXRefreshScreens();
    Rect main;
    GetQDGlobalsScreenBitsBounds(&main);
    // The later positions are all derived from these two. On a 1280 x 800 screen half is 640 and
    // height is 800.
    const int half = (main.right - main.left) / 2, height = main.bottom - main.top;
    // The left half, and the right half as two monitors one above the other.
    const auto monitor = [](const char* name, int w, int h, int x, int y, const char* output) {
        // Builds xrandr's geometry, pixels/millimetres for each side and then the offset. On a
        // 1280 x 800 screen pxtop becomes "640/100x400/100+640+0". The first monitor takes the
        // output and the others are given "none", as an output belongs to one monitor at a time.
        return Xrandr(std::string("--setmonitor ") + name + " " + std::to_string(w) + "/100x" +
                      std::to_string(h) + "/100+" + std::to_string(x) + "+" + std::to_string(y) +
                      " " + output);
    };
    ASSERT_TRUE(monitor("pxleft", half, height, 0, 0, "screen"));
    ASSERT_TRUE(monitor("pxtop", half, height / 2, half, 0, "none"));
    ASSERT_TRUE(monitor("pxbottom", half, height / 2, half, height / 2, "none"));
    // From here on each way out of the test, a failed ASSERT included, deletes the monitors and
    // waits until one screen is left for the next test. By then pxbottom may be gone already, so
    // the result of deleting it is not looked at.
    struct Monitors {
        ~Monitors() {
            for (const char* name : {"pxbottom", "pxtop", "pxleft"})
                Xrandr(std::string("--delmonitor ") + name);
            PXTestWaitFor([] { return CountScreens() == 1; });
        }
    } monitors;
    ASSERT_TRUE(PXTestWaitFor([] { return CountScreens() == 3; }));
    ASSERT_EQ(RespondToScreenChange(), noErr); // as the program does on the display's news

    DockHandle dock = nullptr;
    // The dock is placed near the top-left corner, on pxleft, because the last step expects the
    // viewer to be centred on the dock's screen. It is kept in a local variable, so TearDown
    // doesn't close its viewer.
    ASSERT_EQ(NewEmptyDock(&dock, CFSTR("Clips"), 1, 1, 1), noErr);
    (*dock)->window->MoveWindowTo(40, 40);
    (*dock)->window->Show();
    Fill(dock, 0, 0, 1, "Notiz");
    SlotRecord* slot = Slot(dock, 0, 0, 1);
    slot->clippingItem = true;
    slot->clipping = CFArrayCreateMutableCopy(nullptr, 0, Lists({{"utxt", UTF16Units("Weit")}}));
    ASSERT_EQ(ShowClippingWindow(dock, MakeSlotPosition(0, 0), 1), noErr);
    TClippingWindow* window = Slot(dock, 0, 0, 1)->clippingWindow;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PXTestWaitFor([&] { return OnServer(window).mapped; }));
    // The standard size is checked before the window is changed; it differs in both directions
    // from the 560 x 300 set below, so a later return to it can be recognised.
    EXPECT_EQ(OnServer(window).width, 512);
    EXPECT_EQ(OnServer(window).height, 342);

    // Moved and sized by the user (as the window manager does it).
    const int left = half + 60, top = height / 2 + 80, width = 560, tall = 300;
    // On a 1280 x 800 screen this asks for 560 x 300 at (700, 480), which lies wholly on pxbottom:
    // it ends at (1260, 780). The request comes from another client, as a window manager's would,
    // so the viewer has to learn of it from the server.
    XMoveResizeWindow(display_, GetClippingWindowXID(window), left, top, width, tall);
    XSync(display_, False);
    // The slot must take up the new place and size while the viewer is still open, before closing
    // could store them. The vertical position appears only in the failure message; it isn't
    // compared here or after reopening.
    EXPECT_TRUE(PXTestWaitFor([&] {
        const SlotRecord* kept = Slot(dock, 0, 0, 1);
        return kept->clippingWindowPosition.h == left && kept->clippingWindowSize.h == width &&
               kept->clippingWindowSize.v == tall;
    })) << "kept "
        << Slot(dock, 0, 0, 1)->clippingWindowPosition.h << ","
        << Slot(dock, 0, 0, 1)->clippingWindowPosition.v << " "
        << Slot(dock, 0, 0, 1)->clippingWindowSize.h << "x"
        << Slot(dock, 0, 0, 1)->clippingWindowSize.v;
    // Closing ends this viewer, so the reopened one can know its place only from the slot, and the
    // pointer is fetched again below.
    CloseClippingWindow(window);
    ASSERT_EQ(ShowClippingWindow(dock, MakeSlotPosition(0, 0), 1), noErr);
    window = Slot(dock, 0, 0, 1)->clippingWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(PXTestWaitFor([&] {
        const PXXWindowInfo info = OnServer(window);
        return info.mapped && info.x == left && info.width == width && info.height == tall;
    })) << "opens where it was left";

    // Without pxbottom the viewer's top, height / 2 + 80, lies below pxtop, so its window is on
    // neither of the two remaining monitors.
    ASSERT_TRUE(Xrandr("--delmonitor pxbottom"));
    ASSERT_TRUE(PXTestWaitFor([] { return CountScreens() == 2; }));
    ASSERT_EQ(RespondToScreenChange(), noErr);
    PXXWindowInfo info{};
    // The window must lie within the left half and its middle within one pixel of that half's
    // middle, which allows for rounding. With half at 640, x is 64: 64 + 256 is 320, and the right
    // edge is 576.
    EXPECT_TRUE(PXTestWaitFor([&] {
        info = OnServer(window);
        return info.width == 512 && info.height == 342 && info.x >= 0 && info.x + 512 <= half &&
               std::abs(info.x + info.width / 2 - half / 2) <= 1;
    })) << info.x
        << "," << info.y << " " << info.width << "x" << info.height;
    CloseClippingWindow(window);
}

// Typing is undone and redone by the Edit menu's commands; with nothing
// selected in a text that may not be edited, Cut and Paste act on the whole
// clipping.
TEST_F(ClippingWindowTest, EditCommandsUndoTypingAndCutAndPasteTheWholeClipping) {
    TClippingWindow* window = Open(Lists({{"utxt", UTF16Units("Hallo")}}), false);
    ASSERT_NE(window, nullptr);
    // The whole text is selected as the viewer opens, so this one key turns "Hallo" into "w" and
    // not "Hallow".
    Type(XK_w);
    // The typing must be stored before the first Undo, so that the "Hallo" awaited next can only
    // come from the Undo and not from a clipping not yet written.
    ASSERT_TRUE(PXTestWaitFor([&] {
        ServeClippingWindows();
        return ClippingText() == "w";
    })) << ClippingText();
    struct Step {
        CommandT command;
        const char* text;
    } steps[] = {{kUndo, "Hallo"}, {kRedo, "w"}, {kUndo, "Hallo"}};
    // The steps build on each other. One Undo has to bring back the replaced text as well as take
    // away the typed letter, and each result is read from the slot, which shows that undoing and
    // redoing are written back just as typing is.
    for (const Step& step : steps) {
        EXPECT_TRUE(ObeyClippingWindowCommand(step.command)) << step.command;
        EXPECT_TRUE(PXTestWaitFor([&] {
            ServeClippingWindows();
            return ClippingText() == step.text;
        })) << step.command
            << ": " << ClippingText();
    }
    // Closed before Open makes another dock, because TearDown closes just the viewer that dock_
    // then leads to.
    CloseClippingWindow(window);

    window = Open(Lists({{"utxt", UTF16Units("Fest")}}), true);
    ASSERT_NE(window, nullptr);
    // Read-only stops typing but not this command: with no selection in a text that can't be
    // edited, Cut empties the clipping's list array instead of removing characters.
    EXPECT_TRUE(ObeyClippingWindowCommand(kCut));
    EXPECT_EQ(CFArrayGetCount(Slot(dock_, 0, 0, 1)->clipping), 0) << "the clipping is cut";
    EXPECT_TRUE(PXTestWaitFor([] {
        CFRef<CFStringRef> text(PXCopyClipboardText());
        return text && PXStringUTF8(text) == "Fest";
    })) << "the whole clipping is on the clipboard";
    // Paste relies on the clipboard text awaited above. Its result is read at once, without
    // running the idle work, so the command itself has to fill the clipping.
    EXPECT_TRUE(ObeyClippingWindowCommand(kPaste));
    EXPECT_EQ(ClippingText(), "Fest") << "pasted back";
    // Neither Cut nor Paste may raise the make-editable question, although the clipping is
    // read-only.
    EXPECT_EQ(alerts_, 0);
}

// The action menu offers what the clipping allows and acts on it; the
// editable button switches read-only; on a locked dock both only alert.
TEST_F(ClippingWindowTest, TheActionMenuAndTheEditableButtonActOnTheClipping) {
    // The second flavour gives "Make Plain Text" something to strip; with the text alone that item
    // would not be offered.
    TClippingWindow* window = Open(Lists({{"utxt", UTF16Units("Text")}, {"zzzz", "other"}}), false);
    ASSERT_NE(window, nullptr);
    auto* menu = ViewerPane<LPopupButton>(window, FourCC("Actn"));
    auto* button = ViewerPane<LPushButton>(window, FourCC("EdtC"));
    ASSERT_TRUE(menu && button);
    // Picks the item by its title as a user would, starting at 2 because item 1 is the menu's own
    // title. It returns false and does nothing when the item isn't in the menu at that moment,
    // which is how the cases test what is offered.
    const auto choose = [&](const std::string& title) {
        for (SInt32 item = 2; item <= menu->GetMaxValue(); ++item)
            if (menu->GetItemText(item) == title) {
                menu->WidgetChangedTo(item);
                return true;
            }
        return false;
    };
    // The flavour types of the first list, each followed by a space: "utxt zzzz " at the start and
    // "utxt " once stripped. An empty clipping gives an empty string.
    const auto types = [&] {
        std::string out;
        CFArrayRef lists = Slot(dock_, 0, 0, 1)->clipping;
        CFArrayRef first =
            CFArrayGetCount(lists) ? CFArrayRef(CFArrayGetValueAtIndex(lists, 0)) : nullptr;
        for (CFIndex i = 0; first && i < CFArrayGetCount(first); ++i) {
            auto flavor = CFDictionaryRef(CFArrayGetValueAtIndex(first, i));
            out += PXStringUTF8(CFStringRef(CFDictionaryGetValue(flavor, CFSTR("Type")))) + " ";
        }
        return out;
    };
    // The cases run in order on one clipping, each starting from the state the one before left:
    // editable, read-only, editable again by the button, then plain text. Reordering them changes
    // which items are offered. Where nothing is offered there is no effect to wait for, so done is
    // simply true.
    struct Case {
        const char* what;
        std::function<bool()> act;
        std::function<bool()> done;
        bool offered;
    } cases[] = {
        {"copy", [&] { return choose("Copy"); },
         [] {
             CFRef<CFStringRef> text(PXCopyClipboardText());
             return text && PXStringUTF8(text) == "Text";
         },
         true},
        {"no URL to make an item of", [&] { return choose("Make URL Item"); }, [] { return true; },
         false},
        {"already editable", [&] { return choose("Make Editable"); }, [] { return true; }, false},
        {"read-only", [&] { return choose("Make Read-Only"); },
         [&] {
             // The slot's flag and the viewer are checked together, since the switch has to reach
             // the open text and not just the record.
             return Slot(dock_, 0, 0, 1)->clippingReadOnly && !ClippingWindowTakesTyping(window);
         },
         true},
        {"the button makes it editable", [&] { return button->SimulateClick(), true; },
         [&] {
             return !Slot(dock_, 0, 0, 1)->clippingReadOnly && ClippingWindowTakesTyping(window);
         },
         true},
        {"plain text", [&] { return choose("Make Plain Text"); },
         [&] { return types() == "utxt "; }, true},
        {"no other flavour left to strip", [&] { return choose("Make Plain Text"); },
         [] { return true; }, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.act(), c.offered) << c.what;
        EXPECT_TRUE(PXTestWaitFor(c.done)) << c.what << ": " << types();
        EXPECT_EQ(menu->GetValue(), 1) << c.what << ": the menu shows its title again";
    }
    EXPECT_EQ(alerts_, 0);

    (*dock_)->locked = true;
    // The lock doesn't take the item out of the menu: Copy is still found and chosen, and the
    // refusal comes as an alert.
    EXPECT_TRUE(choose("Copy"));
    button->SimulateClick();
    EXPECT_EQ(alerts_, 2) << "the locked dock's alert, once for each";
    // Unlocked, the button would have turned this editable clipping read-only, so the flag still
    // being false shows that the click changed nothing.
    EXPECT_FALSE(Slot(dock_, 0, 0, 1)->clippingReadOnly);
    (*dock_)->locked = false;
}

// A script closes the viewer, as its close box does.
TEST_F(ClippingWindowTest, AScriptClosesTheViewer) {
    ASSERT_NE(Open(Lists({{"utxt", UTF16Units("Zu")}}), false), nullptr);
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    // The order matters: select has to find the viewer through its item while it is open, and
    // close then takes it away.
    const char* commands[] = {"select 'cCLP' of item 1 of layer 1 of dock 1",
                              "close 'cCLP' of item 1 of layer 1 of dock 1"};
    for (const char* command : commands) {
        // Each command goes the way of a real script: the text is parsed into a class, an id and a
        // parameter record, an event is built from them, and the event is dispatched in this
        // process to the handlers installed above.
        AEEventClass cls = 0;
        AEEventID id = 0;
        AERecord params = {typeNull, nullptr};
        std::string error;
        ASSERT_EQ(PXParseScriptCommand(command, &cls, &id, &params, &error), noErr) << error;
        AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
        ASSERT_EQ(
            AECreateAppleEvent(cls, id, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event),
            noErr);
        AEDesc object = {typeNull, nullptr};
        // The wildcard type takes the object in whatever form the parser gave it, without coercing
        // it. Putting it into the event copies it, so this descriptor is still the test's to
        // dispose of, like the other three.
        ASSERT_EQ(AEGetParamDesc(&params, keyDirectObject, typeWildCard, &object), noErr);
        AEPutParamDesc(&event, keyDirectObject, &object);
        EXPECT_EQ(AEDispatchAppleEvent(&event, &reply), noErr) << command;
        AEDisposeDesc(&object);
        AEDisposeDesc(&params);
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
    }
    EXPECT_EQ(Slot(dock_, 0, 0, 1)->clippingWindow, nullptr) << "the viewer is closed";
}

TEST_F(ClippingWindowTest, TypingIntoATextClippingIsWrittenBackToIt) {
    TClippingWindow* window = Open(Lists({{"utxt", UTF16Units("Hallo")}}), false);
    ASSERT_NE(window, nullptr);
    // This text comes from the viewer, while ClippingText reads the slot; comparing both shows
    // that the text is loaded before typing and stored after it.
    CFRef<CFStringRef> shown(CopyClippingWindowText(window));
    EXPECT_EQ(shown ? PXStringUTF8(shown) : "<none>", "Hallo");
    EXPECT_TRUE(ClippingWindowTakesTyping(window));
    // The whole text is selected as editing starts: typing replaces it.
    Type(XK_w);
    // The second key finds no selection any more and is added after the first, so the result is
    // "wx" and not "x".
    Type(XK_x);
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeClippingWindows();
        return ClippingText() == "wx";
    })) << ClippingText();
    EXPECT_EQ(alerts_, 0);
}

// A key typed into a read-only text is not taken: the question comes up
// (answered here with its cancel button) and the clipping stays as it was.
TEST_F(ClippingWindowTest, TypingIntoAReadOnlyClippingAsksFirst) {
    TClippingWindow* window = Open(Lists({{"utxt", UTF16Units("Fest")}}), true);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(ClippingWindowTakesTyping(window));
    Type(XK_z);
    // The question has to come up while the idle work is being served; the text and the slot are
    // compared after it, once the key has certainly been dealt with.
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeClippingWindows();
        return alerts_ == 1;
    })) << "the make-editable question is asked";
    EXPECT_EQ(ClippingText(), "Fest");
    CFRef<CFStringRef> shown(CopyClippingWindowText(window));
    EXPECT_EQ(shown ? PXStringUTF8(shown) : "<none>", "Fest") << "the key did not reach the text";
    EXPECT_TRUE(Slot(dock_, 0, 0, 1)->clippingReadOnly);

    // Answered with its default button, the clipping becomes editable.
    PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { return 1; }, nullptr);
    // The responder now answers with item 1, so this second key leads to an editable clipping.
    // What becomes of the key itself is not checked.
    Type(XK_z);
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeClippingWindows();
        return ClippingWindowTakesTyping(window);
    }));
    EXPECT_FALSE(Slot(dock_, 0, 0, 1)->clippingReadOnly);
}

// A new clipping opens in its viewer, empty and taking typing.
TEST_F(ClippingWindowTest, ANewClippingOpensEmptyAndTakesTyping) {
    dock_ = MakeDock(1, 1, 1);
    // This call fills the slot and opens the viewer by itself, so Open isn't used and its wait for
    // the focus is repeated below before the key is typed.
    ASSERT_EQ(AddNewClippingToSlot(dock_, MakeSlotPosition(0, 0), 1), noErr);
    TClippingWindow* window = Slot(dock_, 0, 0, 1)->clippingWindow;
    ASSERT_NE(window, nullptr);
    CFRef<CFStringRef> shown(CopyClippingWindowText(window));
    EXPECT_EQ(shown ? PXStringUTF8(shown) : "<none>", "");
    EXPECT_TRUE(ClippingWindowTakesTyping(window));
    ASSERT_TRUE(PXTestWaitFor([&] {
        const unsigned long xid = GetClippingWindowXID(window);
        return xid && PXActiveWindow() == xid && PXTestHasKeyboardFocus(xid);
    }));
    Type(XK_q);
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeClippingWindows();
        return ClippingText() == "q";
    })) << ClippingText();
    EXPECT_EQ(alerts_, 0);
}

// Styled text is edited with its styles: a key typed at the end takes the
// style of the text before it, and the clipping keeps every run.
TEST_F(ClippingWindowTest, StyledTextIsEditedWithItsStyles) {
    // Makes a style of the given size and a colour that goes from blue at red 0 to red at red 1.
    // The caller owns the style; here setStyle takes it over.
    const auto styled = [](SInt32 points, float red) {
        ATSUStyle style = nullptr;
        EXPECT_EQ(ATSUCreateStyle(&style), noErr);
        // ATSUI sizes are 16.16 fixed-point numbers, so 24 points are stored as 24 << 16, which is
        // 1572864.
        Fixed size = points << 16;
        ATSURGBAlphaColor colour{red, 0, 1 - red, 1};
        ATSUAttributeTag tags[] = {kATSUSizeTag, kATSURGBAlphaColorTag};
        ByteCount sizes[] = {sizeof size, sizeof colour};
        // The three arrays run in parallel, one entry for each attribute. ATSUSetAttributes copies
        // the values out of these locals, so the style outlives them.
        ATSUAttributeValuePtr values[] = {&size, &colour};
        EXPECT_EQ(ATSUSetAttributes(style, 2, tags, sizes, values), noErr);
        return style;
    };
    // Applies the style to the characters from from up to but not including to, then disposes of
    // it, so a style must not be used again after it has been passed here.
    const auto setStyle = [](TXNObject object, ATSUStyle style, TXNOffset from, TXNOffset to) {
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNATSUIStyle;
        attribute.size = sizeof(ATSUStyle);
        attribute.data.atsuStyle = style;
        EXPECT_EQ(TXNSetTypeAttributes(object, 1, &attribute, from, to), noErr);
        ATSUDisposeStyle(style);
    };
    TXNObject source = nullptr;
    ASSERT_EQ(TXNCreateTextObject(CFSTR("Bunt rot"), &source), noErr);
    // "Bunt " takes offsets 0 to 5 at 24 points in red, and "rot" takes 5 to 8 at 12 points in
    // blue.
    setStyle(source, styled(24, 1), 0, 5);
    setStyle(source, styled(12, 0), 5, 8);
    // The lists are made while the text object still exists; after that they stand on their own
    // and the object can be deleted.
    CFRef<CFArrayRef> lists(CopyFlavorListsFromTextObject(source));
    TXNDeleteObject(source);
    TClippingWindow* window = Open(lists, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ClippingWindowTakesTyping(window));
    // The runs of the clipping as saved.
    TXNObject saved = TypeXAtTheEndAndReadTheSavedRuns("Bunt rotx");
    ASSERT_NE(saved, nullptr);
    // Where each run ends and its size. The first still ends at 5; the second grows from 8 to 9
    // because the typed "x" joins it. A letter without the style before it would make a third run
    // and fail the count.
    const std::pair<TXNOffset, SInt32> expected[] = {{5, 24}, {9, 12}};
    ItemCount count = 0;
    EXPECT_EQ(TXNCountRunsInRange(saved, kTXNStartOffset, kTXNEndOffset, &count), noErr);
    ASSERT_EQ(count, 2u);
    for (ItemCount i = 0; i < count; ++i) {
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNATSUIStyle;
        TXNOffset start = 0, end = 0;
        // Runs are numbered from 0 over the whole text. The style handed back in the attribute is
        // disposed of in each round after its size is read.
        EXPECT_EQ(TXNGetIndexedRunInfoFromRange(saved, i, kTXNStartOffset, kTXNEndOffset, &start,
                                                &end, nullptr, 1, &attribute),
                  noErr);
        Fixed size = 0;
        ATSUGetAttribute(attribute.data.atsuStyle, kATSUSizeTag, sizeof size, &size, nullptr);
        ATSUDisposeStyle(attribute.data.atsuStyle);
        EXPECT_EQ(end, expected[i].first) << i;
        EXPECT_EQ(size, expected[i].second << 16) << i;
    }
    TXNDeleteObject(saved);
    EXPECT_EQ(alerts_, 0);
}

// Editing the selected clippings makes a read-only one editable and opens
// it, taking typing.
TEST_F(ClippingWindowTest, EditingTheSelectionOpensItEditable) {
    // EditSelectedClippings opens the viewer itself, so the slot is filled by hand here, and it is
    // marked as selected because the function works on the selection.
    dock_ = MakeDock(1, 1, 1);
    Fill(dock_, 0, 0, 1, "Notiz");
    SlotRecord* slot = Slot(dock_, 0, 0, 1);
    slot->clippingItem = true;
    slot->clippingReadOnly = true;
    slot->selected = true;
    slot->clipping = CFArrayCreateMutableCopy(nullptr, 0, Lists({{"TEXT", "fest"}}));
    ASSERT_EQ(EditSelectedClippings(dock_), noErr);
    TClippingWindow* window = Slot(dock_, 0, 0, 1)->clippingWindow;
    ASSERT_NE(window, nullptr);
    // The flag is cleared without the question that typing would bring up, as the alert count at
    // the end confirms.
    EXPECT_FALSE(Slot(dock_, 0, 0, 1)->clippingReadOnly);
    EXPECT_TRUE(ClippingWindowTakesTyping(window));
    EXPECT_EQ(alerts_, 0);
}

// A picture clipping shows its picture: no text, nothing to type into; a
// clipping with neither shows the placeholder, which cannot be edited.
TEST_F(ClippingWindowTest, APictureClippingShowsNoText) {
    // The picture is read from the source tree, whose path is built into the test; without the
    // tree the next line stops the test.
    const std::string png = PXTestReadFile(PX_SOURCE_DIR "/resources/bundle/Logo.png");
    ASSERT_FALSE(png.empty());
    // The clipping also has a text flavour, and the picture goes first: the viewer's text is null,
    // not "words".
    TClippingWindow* window = Open(Lists({{"PNGf", png}, {"TEXT", "words"}}), false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CopyClippingWindowText(window), nullptr);
    EXPECT_FALSE(ClippingWindowTakesTyping(window));
    CloseClippingWindow(window);
    EXPECT_EQ(Slot(dock_, 0, 0, 1)->clippingWindow, nullptr) << "closing lets go of the slot";

    // Neither picture nor text can be made of this flavour. The placeholder does count as shown
    // text, so the copy is not null, yet the viewer takes no typing.
    TClippingWindow* other = Open(Lists({{"zzzz", "data"}}), false);
    ASSERT_NE(other, nullptr);
    CFRef<CFStringRef> placeholder(CopyClippingWindowText(other));
    EXPECT_NE(placeholder.get(), nullptr);
    EXPECT_FALSE(ClippingWindowTakesTyping(other));
}

// The picture's corners move, grow and mirror as the user drags them, the
// modifiers keep proportions (Shift) or the centre (Alt), and a drag past
// the opposite edge turns the selection over.
TEST(ImageSelection, DragsGiveTheRectanglesTheUserMeans) {
    // These tests need no dock or display: the selection's arithmetic is called directly. The two
    // helpers take their numbers in different orders, rect as top, left, bottom, right, but point
    // as h before v, although Point stores v first.
    const auto rect = [](int top, int left, int bottom, int right) {
        return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
    };
    const auto point = [](int h, int v) { return Point{SInt16(v), SInt16(h)}; };
    const Rect none = rect(0, 0, 0, 0), wide = rect(0, 0, 100, 200), tall = rect(0, 0, 100, 150);
    // With Shift a new selection takes the longer side: from (50, 50) to (40, 70) the distances
    // are 10 and 20, so the square is 20 wide, and it goes right although the mouse went left.
    // With Alt, 20 and 10 from (100, 100) count on both sides, giving 80 to 120 across and 90 to
    // 110 down.
    struct Case {
        const char* name;
        Rect start;
        PXSelectionHandle handle;
        Point anchor, mouse;
        bool shift, option;
        Rect want;
    } cases[] = {
        {"new", none, kPXNewSelection, point(10, 10), point(40, 30), false, false,
         rect(10, 10, 30, 40)},
        {"new, Shift down and left: a square to the right", none, kPXNewSelection, point(50, 50),
         point(40, 70), true, false, rect(50, 50, 70, 70)},
        {"new, Alt: out of the anchor", none, kPXNewSelection, point(100, 100), point(120, 110),
         false, true, rect(90, 80, 110, 120)},
        {"moved", wide, kPXMoveSelection, point(50, 50), point(60, 45), true, false,
         rect(-5, 10, 95, 210)},
        {"bottom-right, Shift: proportions kept", wide, kPXBottomRightHandle, point(200, 100),
         point(203, 110), true, false, rect(0, 0, 110, 220)},
        {"top, Shift: the sides share it", tall, kPXTopHandle, point(75, 0), point(75, -10), true,
         false, rect(-10, -7, 100, 158)},
        {"left, Alt: the right mirrors it", wide, kPXLeftHandle, point(0, 50), point(10, 50), false,
         true, rect(0, 10, 100, 190)},
        {"right past the left edge: turned over", wide, kPXRightHandle, point(200, 50),
         point(-20, 50), false, false, rect(0, -20, 100, 0)},
    };
    // With Shift on a corner the larger relative growth decides: 100 to 110 in height is 10%, so
    // 200 becomes 220. On the top edge 150 becomes 165, and the 15 extra are split into 7 on the
    // left and 8 on the right. Dragged to -20, the right edge passes the left at 0, and the two
    // change places.
    for (const Case& c : cases) {
        const Rect got =
            PXDraggedSelection({c.start, c.anchor, c.handle}, c.mouse, c.shift, c.option);
        EXPECT_TRUE(EqualRect(&got, &c.want)) << c.name << ": " << got.top << "," << got.left << ","
                                              << got.bottom << "," << got.right;
    }
    // Where a click lands on a 100 x 100 selection at (100, 100).
    const Rect s = rect(100, 100, 200, 200);
    // Edges reach 8 pixels outwards. 92 is 8 above the first row, 100, and 207 is 8 past the last
    // column, 199, because the right side of a Rect is exclusive; 208 is one too far and starts a
    // new selection. Inside, (199, 199) belongs to the corner, not to moving.
    const std::pair<Point, PXSelectionHandle> clicks[] = {
        {point(150, 150), kPXMoveSelection},     {point(95, 95), kPXTopLeftHandle},
        {point(150, 92), kPXTopHandle},          {point(207, 150), kPXRightHandle},
        {point(199, 199), kPXBottomRightHandle}, {point(150, 208), kPXNewSelection},
        {point(91, 208), kPXNewSelection}};
    for (const auto& [where, handle] : clicks)
        EXPECT_EQ(PXSelectionHandleAt(&s, where), handle) << where.h << "," << where.v;
    // With no selection there is nothing to grab, so a click anywhere starts a new one.
    EXPECT_EQ(PXSelectionHandleAt(nullptr, point(150, 150)), kPXNewSelection);
}

// A marquee dragged over a picture clipping shows on the info line; Copy
// puts just that part on the clipboard; a click beside it clears it.
TEST_F(ClippingWindowTest, AMarqueeDraggedOverAPictureIsShownAndCopied) {
    constexpr int kWidth = 60, kHeight = 40;
    CGRef<CGContextRef> context(CGBitmapContextCreate(
        nullptr, kWidth, kHeight, 8, 0, CGRef<CGColorSpaceRef>(CGColorSpaceCreateDeviceRGB()),
        kCGImageAlphaPremultipliedFirst));
    ASSERT_TRUE(context);
    // Each pixel tells where it is: red its column, green its row.
    const auto colour = [](int x, int y) {
        // Four per step keeps both channels within a byte, at most 236 for red and 156 for green.
        // Full alpha leaves the premultiplied values unchanged. Pixel (10, 5) becomes 0xFF281480.
        return 0xFF000080u | UInt32(x * 4) << 16 | UInt32(y * 4) << 8;
    };
    auto* pixels = static_cast<UInt32*>(CGBitmapContextGetData(context));
    // The context chose its own row length, as it was created with 0, so rows are stepped by what
    // it reports and not by kWidth.
    const size_t rowWords = CGBitmapContextGetBytesPerRow(context) / 4;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * rowWords + size_t(x)] = colour(x, y);
    CGRef<CGImageRef> picture(CGBitmapContextCreateImage(context));
    CFRef<CFDataRef> png(PXCopyImagePNGData(picture));
    ASSERT_TRUE(png);
    // The PNG goes into the string with its length, because its bytes include zeros that would end
    // a C string early.
    TClippingWindow* window =
        Open(Lists({{"PNGf", std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(png)),
                                         size_t(CFDataGetLength(png)))}}),
             false);
    ASSERT_NE(window, nullptr);
    auto* view = ViewerPane<TCGImageView>(window, FourCC("Imag"));
    auto* line = ViewerPane<CStaticTextControl>(window, FourCC("Desc"));
    ASSERT_TRUE(view && line);
    const auto info = [&] {
        CFRef<CFStringRef> text(line->CopyCFText());
        return text ? PXStringUTF8(text) : std::string();
    };
    // The picture's top-left on the screen.
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(view->GetWidget()))));
    int left = 0, top = 0;
    // An unmapped widget may not have its window yet, so the origin is asked for after the mapped
    // check. It gives root coordinates, which the faked mouse events below need.
    ASSERT_TRUE(PXTestWaitFor([&] {
        return gtk_widget_get_mapped(box) &&
               gdk_window_get_origin(gtk_widget_get_window(box), &left, &top);
    }));
    // Takes picture coordinates and moves the real pointer there, so the drag and the clicks reach
    // the viewer as a user's would.
    const auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(display_, -1, left + x, top + y, 0);
        XSync(display_, False);
    };
    const auto button = [&](bool down) {
        XTestFakeButtonEvent(display_, 1, down, 0);
        XSync(display_, False);
    };
    // The drag goes from (10, 5) to (30, 30), which makes 20 by 25.
    const std::string shown = "(x 10, y 5, width 20, height 25)";
    moveTo(10, 5);
    button(true);
    // Five steps of 4 across and 5 down, so that the viewer sees a drag in progress and has to
    // update the line before the button is released.
    for (int step = 1; step <= 5; ++step)
        moveTo(10 + 4 * step, 5 + 5 * step);
    EXPECT_TRUE(PXTestWaitFor([&] { return info().find(shown) != std::string::npos; }))
        << "while dragging: " << info();
    button(false);
    // After the release the same text must still be there, now also checked to follow a comma,
    // that is, to be added to the picture's own description.
    EXPECT_NE(info().find(", " + shown), std::string::npos) << info();

    EXPECT_TRUE(ObeyClippingWindowCommand(kCopy));
    CGRef<CGImageRef> copied;
    ASSERT_TRUE(PXTestWaitFor([&] {
        CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(false));
        // The clipboard is read again in each round. Waiting for a width of 20 passes over
        // anything that was on it before, as well as the whole picture, which is 60 wide.
        copied.reset(lists ? CreateImageFromFlavorData(lists) : nullptr);
        return copied && CGImageGetWidth(copied) == 20;
    })) << "the selected part is on the clipboard";
    EXPECT_EQ(CGImageGetHeight(copied), 25u);
    const auto* got = static_cast<const UInt32*>(PXCGImageGetPixels(copied));
    const size_t gotRow = CGImageGetBytesPerRow(copied) / 4;
    // The four corners of the copy are compared with the source moved by (10, 5): (19, 24) must
    // have the colour of (29, 29). A part cut one pixel off in either direction would fail.
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 24}, {19, 24}})
        EXPECT_EQ(got[size_t(y) * gotRow + size_t(x)], colour(10 + x, 5 + y)) << x << "," << y;
    EXPECT_FALSE(ObeyClippingWindowCommand(kSelectAll)) << "no Select All for a picture";

    // A click beside the selection, without moving, clears it.
    moveTo(50, 35);
    // At (50, 35) the pointer is 20 pixels right of the selection's edge at 30, beyond the reach
    // of its handles, so the press starts a new selection, and without movement that stays empty.
    button(true);
    button(false);
    // A bracket appears on the line only with a selection's measurements, so its absence shows
    // they are gone.
    EXPECT_TRUE(PXTestWaitFor([&] { return info().find('(') == std::string::npos; })) << info();
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(alerts_, 0);
}

// A classic styled text's bold, italic and underline runs show in the text
// and stay in the clipping when it is saved again.
TEST_F(ClippingWindowTest, BoldItalicAndUnderlineShowAndAreKeptWhenSaved) {
    // Two classic style runs: "Fett" bold, " schief" italic and underlined.
    const auto run = [](UInt8 start, UInt8 face) {
        // One 20-byte record of a classic style scrap, big-endian: the start offset in four bytes,
        // line height 12, ascent 10, font 0, the face byte and its padding, size 12, and a black
        // colour. The braces build the string from single characters, so the zeros are kept.
        return std::string{0,          0, 0, char(start), 0, 12, 0, 10, 0, 0,
                           char(face), 0, 0, 12,          0, 0,  0, 0,  0, 0};
    };
    // The scrap starts with a two-byte count of 2. The first run starts at 0 with face 1, bold;
    // the second at 4, the space, with 2 for italic and 4 for underline. A run lasts until the
    // next one starts.
    const std::string scrap = std::string{0, 2} + run(0, 1) + run(4, 2 | 4);
    TClippingWindow* window = Open(Lists({{"TEXT", "Fett schief"}, {"styl", scrap}}), false);
    ASSERT_NE(window, nullptr);
    auto* pane = ViewerPane<CMLTEPane>(window, FourCC("Text"));
    ASSERT_NE(pane, nullptr);
    GtkTextBuffer* buffer =
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(pane->GetWidget()))));
    // What the tags at the character show: bold, italic, underlined.
    const auto faces = [&](int offset) {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, offset);
        std::string out;
        // The list belongs to the caller and is freed below, but the tags in it belong to the
        // buffer.
        GSList* tags = gtk_text_iter_get_tags(&at);
        for (GSList* l = tags; l; l = l->next) {
            int weight = 0, underline = 0;
            PangoStyle style = PANGO_STYLE_NORMAL;
            g_object_get(l->data, "weight", &weight, "style", &style, "underline", &underline,
                         nullptr);
            gboolean weightSet = FALSE, styleSet = FALSE, underlineSet = FALSE;
            // A tag reports a default for a property it doesn't set, so each value counts only
            // together with its "-set" flag. Otherwise a tag that just sets a colour would have
            // its default weight and slant read as meant.
            g_object_get(l->data, "weight-set", &weightSet, "style-set", &styleSet, "underline-set",
                         &underlineSet, nullptr);
            out += weightSet && weight >= PANGO_WEIGHT_BOLD ? "b" : "";
            out += styleSet && style == PANGO_STYLE_ITALIC ? "i" : "";
            out += underlineSet && underline == PANGO_UNDERLINE_SINGLE ? "u" : "";
        }
        g_slist_free(tags);
        return out;
    };
    // Offset 0 is the "F" of "Fett" and offset 6 the "c" of "schief". Letters are added tag by
    // tag, so "iu" also needs the italic to come from the same tag as the underline or an earlier
    // one.
    EXPECT_EQ(faces(0), "b");
    EXPECT_EQ(faces(6), "iu");

    TXNObject saved = TypeXAtTheEndAndReadTheSavedRuns("Fett schiefx");
    ASSERT_NE(saved, nullptr);
    // Finds the saved run holding the offset and tells whether its style has the face. Ranges are
    // half-open, so an offset on a border belongs to the run that starts there. An offset outside
    // every run gives false.
    const auto on = [&](TXNOffset offset, ATSUAttributeTag face) {
        ItemCount count = 0;
        TXNCountRunsInRange(saved, kTXNStartOffset, kTXNEndOffset, &count);
        for (ItemCount i = 0; i < count; ++i) {
            TXNTypeAttributes attribute{};
            attribute.tag = kTXNATSUIStyle;
            TXNOffset start = 0, end = 0;
            TXNGetIndexedRunInfoFromRange(saved, i, kTXNStartOffset, kTXNEndOffset, &start, &end,
                                          nullptr, 1, &attribute);
            Boolean value = false;
            ATSUGetAttribute(attribute.data.atsuStyle, face, sizeof value, &value, nullptr);
            // The style is disposed of before the range check, so the early return leaves none
            // behind.
            ATSUDisposeStyle(attribute.data.atsuStyle);
            if (offset >= start && offset < end)
                return value != 0;
        }
        return false;
    };
    // The old text has 11 characters, so the typed letter is at offset 11. Checking both ends
    // shows that bold stayed with the first run and that italic and underline stayed with the
    // second.
    EXPECT_TRUE(on(0, kATSUQDBoldfaceTag));
    EXPECT_FALSE(on(0, kATSUQDItalicTag));
    EXPECT_TRUE(on(11, kATSUQDItalicTag)) << "the typed letter took the style before it";
    EXPECT_TRUE(on(11, kATSUQDUnderlineTag));
    EXPECT_FALSE(on(11, kATSUQDBoldfaceTag));
    TXNDeleteObject(saved);
    EXPECT_EQ(alerts_, 0);
}

// Filled by the sound listener, a function without captures, which therefore can't reach a local
// variable of the test.
std::vector<ThemeSoundKind> gSounds;

// The viewer opens out of its slot's icon and closes back into it, with the
// theme's window sounds; with zoom rectangles off it only sounds.
TEST_F(ClippingWindowTest, TheViewerZoomsFromItsSlotAndSoundsAsItOpensAndCloses) {
    // The members copy the preferences as the object is made, before they are changed below. Its
    // destructor runs on each way out, ahead of TearDown, so a viewer closed there is no longer
    // recorded.
    struct Restore {
        decltype(gPrefs.UseSounds) sounds = gPrefs.UseSounds;
        Boolean zoomsOff = gPrefs.DontUseZoomRects;
        ~Restore() {
            PXSetThemeSoundListener(nullptr);
            gPrefs.UseSounds = sounds;
            gPrefs.DontUseZoomRects = zoomsOff;
        }
    } restore;
    gPrefs.UseSounds = kThemeSounds;
    PXSetThemeSoundListener([](ThemeSoundKind kind) { gSounds.push_back(kind); });
    // The dock is given a window that is shown at a known place, because the slot's icon needs a
    // rectangle on the screen to compare the outline with. Using dock_ lets TearDown close the
    // viewer if an ASSERT ends the test early.
    ASSERT_EQ(NewEmptyDock(&dock_, CFSTR("Zoom"), 1, 1, 1), noErr);
    (*dock_)->window->MoveWindowTo(40, 40);
    (*dock_)->window->Show();
    Fill(dock_, 0, 0, 1, "Notiz");
    SlotRecord* slot = Slot(dock_, 0, 0, 1);
    slot->clippingItem = true;
    slot->clipping = CFArrayCreateMutableCopy(nullptr, 0, Lists({{"utxt", UTF16Units("Zoom")}}));
    Rect icon{};
    ASSERT_TRUE(GetSlotIconOnScreen(dock_, MakeSlotPosition(0, 0), &icon));
    for (bool zooms : {true, false}) {
        SCOPED_TRACE(zooms ? "zooming" : "zoom rectangles off");
        gPrefs.DontUseZoomRects = !zooms;
        gSounds.clear();
        // Selecting on the root window reports top-level windows as they come and go, which is how
        // an outline can be noticed. The sync that follows throws away what has queued up so far,
        // so events of the dock or of the round before aren't taken for this one's.
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, True);
        ASSERT_EQ(ShowClippingWindow(dock_, MakeSlotPosition(0, 0), 1), noErr);
        TClippingWindow* window = Slot(dock_, 0, 0, 1)->clippingWindow;
        ASSERT_NE(window, nullptr);
        XRectangle outline{};
        // The result has to match the preference both ways: an outline with zooming on, none with
        // it off. The rectangle is filled in only when one is found, so its position is compared
        // just in that case.
        EXPECT_EQ(FirstOutline(display_, &outline), zooms);
        if (zooms) {
            constexpr int kNear = 12; // the first step has moved a little
            EXPECT_NEAR(outline.x, icon.left, kNear);
            EXPECT_NEAR(outline.y, icon.top, kNear);
        }
        // The list was cleared at the start of the round, so exactly one opening sound is wanted,
        // with or without the outline.
        EXPECT_EQ(gSounds, std::vector<ThemeSoundKind>{FourCC("wopn")});
        CloseClippingWindow(window);
        EXPECT_EQ(FirstOutline(display_, &outline), zooms) << "closing";
        // Selecting no events keeps windows that come and go later from piling up on this
        // connection.
        XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
        // The list isn't cleared between opening and closing, so this checks the order as well as
        // that each sound was played once.
        EXPECT_EQ(gSounds, (std::vector<ThemeSoundKind>{FourCC("wopn"), FourCC("wcls")}));
    }
}

} // namespace
