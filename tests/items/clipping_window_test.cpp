// The clipping viewer under openbox: a text clipping opens showing its
// text, takes typing that the idle task writes back to the clipping, and a
// read-only one asks before it takes any; a picture clipping shows its
// picture and no text. Keys are typed on the X server.
#include "../model/ModelFixture.h"
#include "dockwindow/PXSelectionEdits.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingCommands.h"
#include "items/PXClippingWindow.h"
#include "model/PXItemInfo.h"
#include "model/PXSlots.h"
#include "platform/accessibility/KeyEvents.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"
#include "support/FileText.h"
#include "support/FlavorLists.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

class ClippingWindowTest : public ModelTest {
protected:
    static void SetUpTestSuite() { PXSuiteWindowManager::Start(); }
    static void TearDownTestSuite() { PXSuiteWindowManager::Stop(); }
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        display_ = PXTestOpenDisplay();
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (dock_ && Slot(dock_, 0, 0, 1)->clippingWindow)
            CloseClippingWindow(Slot(dock_, 0, 0, 1)->clippingWindow);
        if (display_)
            XCloseDisplay(display_);
        ModelTest::TearDown();
    }

    TClippingWindow* Open(CFArrayRef lists, bool readOnly) {
        dock_ = MakeDock(1, 1, 1);
        Fill(dock_, 0, 0, 1, "Notiz");
        SlotRecord* slot = Slot(dock_, 0, 0, 1);
        slot->clippingItem = true;
        slot->clippingReadOnly = readOnly;
        slot->clipping = CFArrayCreateMutableCopy(nullptr, 0, lists);
        EXPECT_EQ(ShowClippingWindow(dock_, MakeSlotPosition(0, 0), 1), noErr);
        TClippingWindow* window = Slot(dock_, 0, 0, 1)->clippingWindow;
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(PXTestWaitFor([&] {
            const unsigned long xid = GetClippingWindowXID(window);
            return xid && PXActiveWindow() == xid && PXTestHasKeyboardFocus(xid);
        })) << "the viewer comes up as the active window";
        return window;
    }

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

    Display* display_ = nullptr;
    DockHandle dock_ = nullptr;
};

TEST_F(ClippingWindowTest, TypingIntoATextClippingIsWrittenBackToIt) {
    TClippingWindow* window = Open(Lists({{"utxt", UTF16Units("Hallo")}}), false);
    ASSERT_NE(window, nullptr);
    CFRef<CFStringRef> shown(CopyClippingWindowText(window));
    EXPECT_EQ(shown ? PXStringUTF8(shown) : "<none>", "Hallo");
    EXPECT_TRUE(ClippingWindowTakesTyping(window));
    // The whole text is selected as editing starts: typing replaces it.
    Type(XK_w);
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
    Type(XK_z);
    EXPECT_TRUE(PXTestWaitFor([&] {
        ServeClippingWindows();
        return ClippingWindowTakesTyping(window);
    }));
    EXPECT_FALSE(Slot(dock_, 0, 0, 1)->clippingReadOnly);
}

// A new clipping opens in its viewer, empty and taking typing; styled text
// is shown but not taken, so that its styles are never written away.
TEST_F(ClippingWindowTest, ANewClippingOpensEmptyAndStyledTextIsNotEdited) {
    dock_ = MakeDock(1, 1, 1);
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
    CloseClippingWindow(window);

    TClippingWindow* styled =
        Open(Lists({{"utxt", UTF16Units("Bunt")}, {"ustl", std::string(16, '\0')}}), false);
    ASSERT_NE(styled, nullptr);
    EXPECT_FALSE(ClippingWindowTakesTyping(styled));
}

// Editing the selected clippings makes a read-only one editable and opens
// it, taking typing.
TEST_F(ClippingWindowTest, EditingTheSelectionOpensItEditable) {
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
    EXPECT_FALSE(Slot(dock_, 0, 0, 1)->clippingReadOnly);
    EXPECT_TRUE(ClippingWindowTakesTyping(window));
    EXPECT_EQ(alerts_, 0);
}

// A picture clipping shows its picture: no text, nothing to type into; a
// clipping with neither shows the placeholder, which cannot be edited.
TEST_F(ClippingWindowTest, APictureClippingShowsNoText) {
    const std::string png = PXTestReadFile(PX_SOURCE_DIR "/resources/bundle/Logo.png");
    ASSERT_FALSE(png.empty());
    TClippingWindow* window = Open(Lists({{"PNGf", png}, {"TEXT", "words"}}), false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CopyClippingWindowText(window), nullptr);
    EXPECT_FALSE(ClippingWindowTakesTyping(window));
    CloseClippingWindow(window);
    EXPECT_EQ(Slot(dock_, 0, 0, 1)->clippingWindow, nullptr) << "closing lets go of the slot";

    TClippingWindow* other = Open(Lists({{"zzzz", "data"}}), false);
    ASSERT_NE(other, nullptr);
    CFRef<CFStringRef> placeholder(CopyClippingWindowText(other));
    EXPECT_NE(placeholder.get(), nullptr);
    EXPECT_FALSE(ClippingWindowTakesTyping(other));
}

} // namespace
