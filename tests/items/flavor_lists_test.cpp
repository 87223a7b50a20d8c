// Flavour lists made from what a paste or drag offers, from a text object and
// from a URL, and what is read from them: a file, media, a dragged
// clipping's name, and the item a drag or the clipboard describes.

#include "items/ItemFixture.h"

#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXFlavorLists.h"
#include "items/PXItemDescriptions.h"
#include "support/FlavorLists.h"

#include <gtest/gtest.h>

namespace {

class FlavorListTest : public ItemTest {};

std::string Flavor(CFArrayRef lists, const char* type) {
    // Each char goes through UInt8 first. Where char is signed, one above 0x7F would otherwise
    // widen with its sign bits and overwrite the characters packed above it.
    const OSType code = OSType(UInt8(type[0])) << 24 | OSType(UInt8(type[1])) << 16 |
                        OSType(UInt8(type[2])) << 8 | OSType(UInt8(type[3]));
    CFRef<CFDataRef> data(CopyFlavorData(lists, code));
    return data ? std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                              size_t(CFDataGetLength(data)))
                : "<none>";
}

// Two dragged items: the first item's clipping-name flavour decides, and an
// empty one gives no name for that item.
PXDropData Drag(std::initializer_list<std::pair<const char*, std::string>> first,
                std::initializer_list<std::pair<const char*, std::string>> second) {
    PXDropData drag;
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // Element 0 is the flavour list of one item, so first becomes item 0 of the drag and second
    // item 1. The type callbacks retain what is appended, so each inner list lives on without the
    // array it was taken from.
    CFArrayAppendValue(lists, CFArrayGetValueAtIndex(Lists(first), 0));
    CFArrayAppendValue(lists, CFArrayGetValueAtIndex(Lists(second), 0));
    // The local reference gives up its hold here, leaving flavorLists as the owner and the array
    // released once.
    drag.flavorLists.reset(lists.release());
    return drag;
}

TEST_F(FlavorListTest, ADragsClippingNameNamesItsItem) {
    struct {
        const char* what;
        PXDropData drag;
        const char* name; // null: none
    } cases[] = {
        {"UTF-16 name", Drag({{"TEXT", "words"}, {"ucln", UTF16Units("Notes")}}, {}), "Notes"},
        {"first flavour decides",
         Drag({{"TEXT", "words"}, {"clnm", "Plain"}, {"ucln", UTF16Units("Wide")}}, {}), "Wide"},
        {"file name", Drag({{"TEXT", "words"}, {"clfn", "Saved"}}, {}), "Saved"},
        {"empty name, next item",
         Drag({{"TEXT", "words"}, {"ucln", ""}}, {{"uclf", UTF16Units("Second")}}), "Second"},
        {"no name", Drag({{"TEXT", "words"}}, {{"TEXT", "more"}}), nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFRef<CFStringRef> name(CopyDragClippingName(&c.drag));
        EXPECT_EQ(name ? PXStringUTF8(name) : "<none>", c.name ? c.name : "<none>");
        CFRef<CFMutableDictionaryRef> item(CopyDragItemDescription(&c.drag, true, false));
        ASSERT_TRUE(item);
        EXPECT_EQ(Text(item, "FileType"), "Clip");
        // Without a clipping name only the file type is checked; what the description then holds
        // under "Name" is left open.
        if (c.name) {
            EXPECT_EQ(Text(item, "Name"), c.name);
        }
    }
    EXPECT_EQ(CopyDragClippingName(nullptr), nullptr);
    EXPECT_EQ(CopyDragItemDescription(nullptr, false, false), nullptr);
    // The index picks the item, and there is no falling back to another: 'TEXT' is only in item 0,
    // so asking item 1 for it gives null, as does index 2, past the end.
    PXDropData drag = Drag({{"TEXT", "a"}}, {{"utxt", UTF16Units("b")}});
    CFRef<CFDataRef> second(CopyDragFlavorData(&drag, 1, FourCC("utxt")));
    ASSERT_TRUE(second);
    EXPECT_EQ(CFDataGetLength(second), 2);
    EXPECT_EQ(CopyDragFlavorData(&drag, 1, FourCC("TEXT")), nullptr);
    EXPECT_EQ(CopyDragFlavorData(&drag, 2, FourCC("TEXT")), nullptr);
}

// Files come first as 'furl' lists; file-reference flavours stay out unless
// asked for, and a list holding only them is no list.
TEST_F(FlavorListTest, WhatIsOfferedBecomesFlavourLists) {
    const std::string path = MakeFile("Notes.txt", "notes");
    // With the file added, leaving file references out gives two lists: the 'furl' one and the
    // second item's, kept for its 'TEXT'. Asking for them brings back the 'hfs ' item, making
    // three.
    PXDropData offered = Drag({{"hfs ", "ref"}}, {{"TEXT", "words"}, {"phfs", "ref"}});
    offered.files = {path};
    CFRef<CFArrayRef> lists(CopyPasteboardFlavorLists(offered, false));
    ASSERT_TRUE(lists);
    ASSERT_EQ(CFArrayGetCount(lists), 2);
    FSRef file, expected = Ref(path);
    ASSERT_TRUE(GetFSRefFromFlavors(lists, &file));
    // FSCompareFSRefs answers noErr when both refs name the same file, which comparing their bytes
    // would not reliably tell.
    EXPECT_EQ(FSCompareFSRefs(&file, &expected), noErr);
    CFRef<CFArrayRef> all(CopyPasteboardFlavorLists(offered, true));
    ASSERT_TRUE(all);
    EXPECT_EQ(CFArrayGetCount(all), 3);
    EXPECT_EQ(CopyPasteboardFlavorLists(PXDropData(), false), nullptr) << "nothing is no array";
    EXPECT_FALSE(GetFSRefFromFlavors(Lists({{"furl", ""}}), &file));
    // An FSRef can only name something that exists, so a well-formed URL to a missing file fails
    // just as the empty one does.
    EXPECT_FALSE(GetFSRefFromFlavors(Lists({{"furl", "file:///no/such/file"}}), &file));
}

TEST_F(FlavorListTest, MediaFlavoursAreKnown) {
    struct {
        const char* type;
        bool media;
    } cases[] = {{"JPEG", true}, {"MooV", true},  {"snd ", true},  {"8BPS", true},
                 {"icns", true}, {"TEXT", false}, {"utxt", false}, {"RTF ", false}};
    // 'TEXT' comes first in every list, so a media flavour has to be found beyond the first entry.
    for (const auto& c : cases)
        EXPECT_EQ(bool(FlavorListHasMediaFlavor(Lists({{"TEXT", "x"}, {c.type, "data"}}))), c.media)
            << c.type;
    EXPECT_FALSE(FlavorListHasMediaFlavor(nullptr));
}

TEST_F(FlavorListTest, AURLBecomesItsFlavours) {
    CFRef<CFArrayRef> titled(CopyFlavorListsForURL(CFSTR("https://example.org/"), CFSTR("Site")));
    EXPECT_EQ(Flavor(titled, "urln"), "Site");
    EXPECT_EQ(Flavor(titled, "url "), "https://example.org/");
    EXPECT_EQ(Flavor(titled, "utxt"), UTF16Units("https://example.org/"));
    CFRef<CFArrayRef> untitled(CopyFlavorListsForURL(CFSTR("https://example.org/"), nullptr));
    EXPECT_EQ(Flavor(untitled, "urln"), "<none>");
    // A null title leaves 'urln' out rather than adding an empty one, so the single item holds two
    // flavours.
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(untitled, 0))), 2);
    CFRef<CFStringRef> title(CopyURLTitleFromFlavors(titled));
    ASSERT_TRUE(title);
    EXPECT_EQ(PXStringUTF8(title), "Site");
}

// Plain text gives 'utxt' and 'TEXT' only; text with a style also gives its
// runs; characters past what the application encoding holds are cut from
// 'TEXT' only.
TEST_F(FlavorListTest, ATextObjectBecomesItsFlavours) {
    TXNObject plain = nullptr;
    ASSERT_EQ(TXNCreateTextObject(CFSTR("hello"), &plain), noErr);
    CFRef<CFArrayRef> lists(CopyFlavorListsFromTextObject(plain));
    EXPECT_EQ(Flavor(lists, "utxt"), UTF16Units("hello"));
    EXPECT_EQ(Flavor(lists, "TEXT"), "hello");
    EXPECT_EQ(Flavor(lists, "ustl"), "<none>");

    ATSUStyle style = nullptr;
    ASSERT_EQ(ATSUCreateStyle(&style), noErr);
    // Fixed is 16.16, so the shift makes this 24.0 points.
    Fixed size = 24 << 16;
    ATSUAttributeTag tag = kATSUSizeTag;
    ByteCount bytes = sizeof size;
    ATSUAttributeValuePtr value = &size;
    // Tags, sizes and value pointers are parallel arrays; with a count of 1, the address of a
    // single variable serves for each.
    ASSERT_EQ(ATSUSetAttributes(style, 1, &tag, &bytes, &value), noErr);
    TXNTypeAttributes attributes{kTXNATSUIStyle, sizeof(ATSUStyle), {style}};
    // Offsets 0 to 2 cover "he" only, so the text has a styled part and an unstyled one.
    ASSERT_EQ(TXNSetTypeAttributes(plain, 1, &attributes, 0, 2), noErr);
    CFRef<CFArrayRef> styled(CopyFlavorListsFromTextObject(plain));
    EXPECT_NE(Flavor(styled, "ustl"), "<none>");
    ATSUDisposeStyle(style);
    TXNDeleteObject(plain);

    TXNObject wide = nullptr;
    // The text is "ab", U+20AC, U+4E2D, "cd". The literal is split because a hex escape takes
    // every hex digit after it, and would swallow the "c" and "d".
    CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr,
                                                      "ab\xE2\x82\xAC\xE4\xB8\xAD"
                                                      "cd",
                                                      kCFStringEncodingUTF8));
    ASSERT_EQ(TXNCreateTextObject(text, &wide), noErr);
    CFRef<CFArrayRef> cut(CopyFlavorListsFromTextObject(wide));
    // Six characters of one UTF-16 unit each make 12 bytes.
    EXPECT_EQ(Flavor(cut, "utxt").size(), 12u) << "every character in UTF-16";
    const std::string plainText = Flavor(cut, "TEXT");
    EXPECT_EQ(plainText.substr(0, 2), "ab");
    // Six characters need at least six bytes, so fewer proves a cut. The exact length is not
    // pinned, since it depends on which characters the application encoding holds.
    EXPECT_LT(plainText.size(), 6u) << "the unconvertible rest is cut";
    TXNDeleteObject(wide);
    CFRef<CFArrayRef> none(CopyFlavorListsFromTextObject(nullptr));
    ASSERT_TRUE(none);
    // A null text object still gives an array, with one item that has no flavours, so callers get
    // an empty item here and not null.
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFArrayGetValueAtIndex(none, 0))), 0);
}

} // namespace
