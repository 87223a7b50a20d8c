// URL items turned into clippings and back (each way with one undo for the
// whole selection), the selection tests that enable the clipping commands,
// clippings reduced to plain text or given the clipboard's contents, and a
// locked dock that refuses them all with its alert.
#include "model/UndoFixture.h"

#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingCommands.h"
#include "items/PXItemDescriptions.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "support/FlavorLists.h"

#include <gtest/gtest.h>

namespace {

// The helpers work in row 0, layer 1, and leave each item they place selected, because the
// commands under test act on the selection. An ASSERT inside a helper ends only that helper; the
// test itself runs on with the failure recorded.
class ClippingCommandsTest : public UndoTest {
protected:
    static void PutURL(DockHandle dock, SInt16 column, CFStringRef url) {
        CFRef<CFMutableDictionaryRef> item(CopyURLItemDescription(url));
        ASSERT_TRUE(item);
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, column), 1, item, false, false,
                                        kCurrentSlotDataVersion),
                  noErr);
        Slot(dock, 0, column, 1)->selected = 1;
    }
    // Takes an array of flavor lists, builds the item description from it and fills the slot the
    // same way as PutURL, so both kinds of item reach the dock by one route.
    static void PutClipping(DockHandle dock, SInt16 column, CFArrayRef lists) {
        CFRef<CFMutableDictionaryRef> item(
            CopyItemDescriptionFromFlavors(lists, true, false, false));
        ASSERT_TRUE(item);
        ASSERT_EQ(SetSlotFromDictionary(dock, MakeSlotPosition(0, column), 1, item, false, false,
                                        kCurrentSlotDataVersion),
                  noErr);
        Slot(dock, 0, column, 1)->selected = 1;
    }
    static std::string Flavor(DockHandle dock, SInt16 column, OSType type) {
        CFRef<CFDataRef> data(CopyFlavorData(Slot(dock, 0, column, 1)->clipping, type));
        return data ? std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                                  size_t(CFDataGetLength(data)))
                    : "<none>";
    }
    static std::string Name(DockHandle dock, SInt16 column) {
        const SlotRecord* slot = Slot(dock, 0, column, 1);
        return slot->name ? PXStringUTF8(slot->name) : "<unnamed>";
    }
};

// Two URL items become clippings of their URL titled by their name; one
// undo brings both back; the clipping turns back into a URL item named by
// its title.
TEST_F(ClippingCommandsTest, URLItemsBecomeClippingsAndBackWithUndo) {
    // Column 1 stays empty at first, so the selection has a gap that the conversion must step
    // over.
    DockHandle dock = MakeDock(3, 1, 1);
    PutURL(dock, 0, CFSTR("https://example.org/a"));
    PutURL(dock, 2, CFSTR("mailto:someone@example.org"));
    // The state that one undo has to restore, taken while both slots hold URL items.
    const std::string before = DockBytes(dock);
    PutURL(dock, 0, CFSTR("https://example.org/a")); // selected again
    // The command works on selected slots, so both must be marked once more after the bytes were
    // taken.
    Slot(dock, 0, 2, 1)->selected = 1;
    ASSERT_EQ(ConvertSelectedURLItemsToClippings(dock), noErr);
    for (SInt16 column : {0, 2}) {
        SCOPED_TRACE(column);
        const SlotRecord* slot = Slot(dock, 0, column, 1);
        EXPECT_TRUE(slot->clippingItem);
        EXPECT_FALSE(slot->urlItem);
        EXPECT_TRUE(slot->selected) << "a selected item stays selected";
    }
    // The title is the name the URL item had, here the host of its URL. The type code of the URL
    // flavor is four characters long, with a trailing blank.
    EXPECT_EQ(Flavor(dock, 0, FourCC("urln")), "example.org");
    EXPECT_EQ(Flavor(dock, 0, FourCC("url ")), "https://example.org/a");
    EXPECT_TRUE(AllSelectedAreURLClippings(dock));
    undoer_.Undo();
    EXPECT_EQ(DockBytes(dock), before) << "one undo brings both URL items back";
    // Redo converts both slots again; the next step needs the clipping in column 0.
    undoer_.Redo();
    EXPECT_TRUE(Slot(dock, 0, 2, 1)->clippingItem);

    // Converts one slot given by its position and records its own undo step. The Undo further down
    // therefore takes back only this: column 0 is a clipping again, not the URL item it was at the
    // start.
    ASSERT_EQ(ConvertClippingSlotToURL(dock, MakeSlotPosition(0, 0), 1, true), noErr);
    const SlotRecord* back = Slot(dock, 0, 0, 1);
    EXPECT_TRUE(back->urlItem);
    EXPECT_EQ(Name(dock, 0), "example.org");
    // adopt() passes the place for the copied string, which the wrapper then owns.
    CFRef<CFStringRef> url;
    ASSERT_EQ(CopySlotURLString(dock, MakeSlotPosition(0, 0), 1, url.adopt()), noErr);
    EXPECT_EQ(PXStringUTF8(url), "https://example.org/a");
    undoer_.Undo();
    EXPECT_TRUE(Slot(dock, 0, 0, 1)->clippingItem);

    // A slot of another kind is left alone; a bad place is refused.
    Fill(dock, 0, 1, 1, "document");
    // A slot of the wrong kind is no error: the call returns noErr and the document keeps its
    // name. Column 9 of a dock with three columns, or a null dock, gives paramErr.
    EXPECT_EQ(ConvertURLSlotToClipping(dock, MakeSlotPosition(0, 1), 1, true), noErr);
    EXPECT_EQ(Name(dock, 1), "document");
    EXPECT_EQ(ConvertURLSlotToClipping(dock, MakeSlotPosition(0, 9), 1, true), paramErr);
    EXPECT_EQ(ConvertClippingSlotToURL(nullptr, MakeSlotPosition(0, 0), 1, true), paramErr);
}

// The text test is true only when there is something to strip: text with a picture passes, text
// alone does not. A clipping counts as a URL by its text, even without a URL flavor. One selected
// item that does not fit makes the answer false, and so does an empty selection.
TEST_F(ClippingCommandsTest, TheSelectionTestsFollowEverySelectedItem) {
    CFRef<CFArrayRef> textAndPicture(Lists({{"TEXT", "words"}, {"PNGf", "png"}}));
    CFRef<CFArrayRef> textOnly(Lists({{"TEXT", "words"}}));
    CFRef<CFArrayRef> url(Lists({{"TEXT", "https://example.org/"}}));
    // The vectors hold plain references without owning them, so the three lists above must outlive
    // the table.
    struct {
        const char* what;
        std::vector<CFArrayRef> clippings;
        bool text, urls;
    } cases[] = {
        {"text and a picture", {textAndPicture}, true, false},
        {"text only", {textOnly}, false, false},
        {"a URL", {url}, false, true},
        {"a URL and text with a picture", {url, textAndPicture}, false, false},
        {"nothing selected", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dock for each case keeps items selected in an earlier one out of the answer.
        DockHandle dock = MakeDock(3, 1, 1);
        for (size_t i = 0; i < c.clippings.size(); ++i)
            PutClipping(dock, SInt16(i), c.clippings[i]);
        EXPECT_EQ(bool(AllSelectedAreTextClippings(dock)), c.text);
        EXPECT_EQ(bool(AllSelectedAreURLClippings(dock)), c.urls);
    }
    DockHandle mixed = MakeDock(2, 1, 1);
    PutClipping(mixed, 0, url);
    // Both slots hold the same URL, so only the kind of item can make the answer false.
    PutURL(mixed, 1, CFSTR("https://example.org/"));
    EXPECT_FALSE(AllSelectedAreURLClippings(mixed)) << "a URL item is no clipping";
}

// Plain text keeps only 'TEXT' and 'utxt', with undo; a locked dock refuses
// every rewrite and conversion with its alert and changes nothing.
TEST_F(ClippingCommandsTest, ClippingsBecomePlainTextUnlessTheDockIsLocked) {
    DockHandle dock = MakeDock(2, 1, 1);
    PutClipping(dock, 0, Lists({{"TEXT", "words"}, {"utxt", "w\0"}, {"PNGf", "png"}}));
    PutURL(dock, 1, CFSTR("https://example.org/"));
    // Leaves the clipping as the only selected item for the plain text command.
    Slot(dock, 0, 1, 1)->selected = 0;
    ASSERT_EQ(MakeSelectedClippingsPlainText(dock), noErr);
    EXPECT_EQ(Flavor(dock, 0, FourCC("PNGf")), "<none>");
    EXPECT_EQ(Flavor(dock, 0, FourCC("TEXT")), "words");
    // Brings the picture back, so the clipping again has a flavor that the plain text command
    // could remove from the locked dock.
    undoer_.Undo();
    EXPECT_EQ(Flavor(dock, 0, FourCC("PNGf")), "png");

    (*dock)->locked = 1;
    Slot(dock, 0, 1, 1)->selected = 1;
    const std::string before = DockBytes(dock);
    // With a clipping and a URL item both selected, the commands find items of either kind, so it
    // is the lock that stops them and not an empty selection.
    Slot(dock, 0, 0, 1)->selected = Slot(dock, 0, 1, 1)->selected = 1;
    // Alerts are counted from here, so earlier ones do not matter.
    const int alerts = alerts_;
    // A refusal is not an error to the caller: the commands return noErr and leave the explaining
    // to the alert.
    EXPECT_EQ(MakeSelectedClippingsPlainText(dock), noErr);
    EXPECT_EQ(PasteIntoSelectedClippings(dock), noErr);
    EXPECT_EQ(ConvertSelectedURLItemsToClippings(dock), noErr);
    EXPECT_EQ(ConvertSelectedClippingsToURLItems(dock), noErr);
    EXPECT_EQ(EditSelectedClippings(dock), noErr);
    // Five commands, one alert each: a command that stayed silent or warned once per selected item
    // would change the sum.
    EXPECT_EQ(alerts_, alerts + 5);
    // Compares the whole dock, so a partial rewrite before the refusal would show as well.
    EXPECT_EQ(DockBytes(dock), before);
}

} // namespace
