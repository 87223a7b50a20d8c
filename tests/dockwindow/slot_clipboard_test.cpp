// Copying a dock's selection to the desktop's clipboard, read back through
// the toolkit: one line per selected item, paths as shell words that a
// terminal cannot run, names where the dock shows no paths; an item pasted
// without a name opens its options, which a recording client hears.
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXGlobals.h"
#include "model/ModelFixture.h"
#include "model/PXDocks.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Toolkit.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXPrefs.h"
#include "support/RecordingClient.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class SlotClipboardTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(PXToolkitInit());
        slashes_ = gPrefs.UseSlashesInsteadOfColons;
        gPrefs.UseSlashesInsteadOfColons = true;
    }
    void TearDown() override {
        gPrefs.UseSlashesInsteadOfColons = slashes_;
        ModelTest::TearDown();
    }

    static std::string ClipboardText() {
        CFRef<CFStringRef> text(PXCopyClipboardText());
        return text ? PXStringUTF8(text) : "<none>";
    }

    static void Select(DockHandle dock, SInt16 column, const char* url) {
        SlotRecord* slot = Slot(dock, 0, column, 1);
        slot->selected = 1;
        slot->url = CFStringCreateWithCString(nullptr, url, kCFStringEncodingUTF8);
    }

    Boolean slashes_ = true;
};

TEST_F(SlotClipboardTest, TheSelectionIsCopiedAsLinesOfPathsAddressesOrNames) {
    DockHandle dock = MakeDock(4, 1, 1);
    Fill(dock, 0, 0, 1, "Report");
    Fill(dock, 0, 1, 1, "Site");
    Fill(dock, 0, 2, 1, "not selected");
    Fill(dock, 0, 3, 1, "Tricky");
    Select(dock, 0, "file:///home/u/My%20Report%20(1).txt");
    Select(dock, 1, "https://example.org/a?b=1");
    Slot(dock, 0, 1, 1)->urlItem = 1;
    // A carriage return and an escape in a name would act in a terminal.
    Select(dock, 3, "file:///tmp/a%0Drm%20-rf%20~%1B[0m;b");
    (*dock)->fullPath = true;
    const UInt32 usage = Slot(dock, 0, 0, 1)->usage;

    ASSERT_EQ(CopySelectionToClipboard(dock), noErr);
    const std::string text = ClipboardText();
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
              "/home/u/My\\ Report\\ \\(1\\).txt\nhttps://example.org/a?b=1");
    const std::string last = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(last.find('\r'), std::string::npos) << last;
    EXPECT_EQ(last.find('\x1b'), std::string::npos) << last;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "three lines, no final line end";
    EXPECT_EQ(Slot(dock, 0, 0, 1)->usage, usage + 1) << "copying counts as a use";

    (*dock)->fullPath = false;
    ASSERT_EQ(CopySelectionToClipboard(dock), noErr);
    EXPECT_EQ(ClipboardText(), "Report\nhttps://example.org/a?b=1\nTricky");

    EXPECT_EQ(CopySelectionToClipboard(nullptr), paramErr);
}

// An item pasted into a slot without a name opens its options window (and
// the opening is recorded) so that the user names it; a text clipping,
// named by its text, opens nothing.
TEST_F(SlotClipboardTest, AnItemPastedWithoutANameOpensItsOptions) {
    ASSERT_EQ(InstallAppleEventHandlers(), noErr);
    ASSERT_EQ(PXAEStartListening(nullptr), noErr);
    Recorder recorder;
    ASSERT_TRUE(recorder.Start(PXAEListeningPath(), "4"));
    gHandlingAppleEvent = false; // as the event loop's next idle pass does
    DockHandle dock = MakeDock(3, 1, 1);
    ASSERT_EQ(PXPutClipboardText(CFSTR("Einkaufsliste")), noErr);
    ASSERT_EQ(PasteClipboardIntoSlot(dock, MakeSlotPosition(0, 1), 1, true, false), noErr);
    EXPECT_EQ(NameOf(Slot(dock, 0, 1, 1)), "Einkaufsliste");
    // Text of nothing but spaces names nothing.
    ASSERT_EQ(PXPutClipboardText(CFSTR("   ")), noErr);
    ASSERT_EQ(PasteClipboardIntoSlot(dock, MakeSlotPosition(0, 2), 1, true, false), noErr);
    EXPECT_TRUE(Slot(dock, 0, 2, 1)->clippingItem);
    // The paste records opening the selection's options, then the window
    // records its own opening; events arrive in the order they were sent,
    // so once the window's has come anything the named paste recorded has
    // come before it.
    EXPECT_TRUE(recorder.WaitForLine("open OptionsWindow of selection")) << recorder.printed;
    EXPECT_TRUE(recorder.WaitForLine("open OptionsWindow of item")) << recorder.printed;
    const std::string& printed = recorder.printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2)
        << "only the unnamed item's options open:\n"
        << printed;
    PXAEStopListening();
}

} // namespace
