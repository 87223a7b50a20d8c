// Reading what a drop or the clipboard offers: each target becomes files or
// flavour lists, and every offer beyond the bounds or from the wrong source
// is refused whole, with a reason, never half read.
#include "platform/dragdrop/DropData.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <string>
#include <unistd.h>

namespace {

// A view, not a copy: the string must outlive the call that reads the bytes.
const UInt8* Bytes(const std::string& s) {
    return reinterpret_cast<const UInt8*>(s.data());
}

// Finds the data of one flavour in one list. The two bracketed answers tell a missing list from a
// missing flavour when a comparison fails, so a failed lookup shows up as a readable mismatch and
// not as a crash.
std::string FlavorText(const PXDropData& data, CFIndex list, const char* type) {
    if (!data.flavorLists || list >= CFArrayGetCount(data.flavorLists.get()))
        return "<no list>";
    auto flavors = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(data.flavorLists.get(), list));
    CFRef<CFStringRef> wanted(CFStringCreateWithCString(nullptr, type, kCFStringEncodingMacRoman));
    for (CFIndex i = 0; i < CFArrayGetCount(flavors); ++i) {
        auto flavor = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(flavors, i));
        auto t = static_cast<CFStringRef>(CFDictionaryGetValue(flavor, CFSTR("Type")));
        if (CFStringCompare(t, wanted.get(), 0) != kCFCompareEqualTo)
            continue;
        // Copied by length and not up to a zero byte, since UTF-16 text holds a zero byte in each
        // ASCII character.
        auto d = static_cast<CFDataRef>(CFDictionaryGetValue(flavor, CFSTR("Data")));
        return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                           size_t(CFDataGetLength(d)));
    }
    return "<none>";
}

// Gives the UTF-16 units in the machine's byte order, with no byte order mark, as raw bytes to
// compare with flavour data. The input must be valid UTF-8, as GLib gives no units for anything
// else.
std::string UTF16(const char* utf8) {
    glong n = 0;
    gunichar2* units = g_utf8_to_utf16(utf8, -1, nullptr, &n, nullptr);
    // GLib counts units of two bytes, so the length in bytes is twice n.
    std::string out(reinterpret_cast<const char*>(units), size_t(n) * 2);
    g_free(units);
    return out;
}

// Builds the start of a PNG with the given size and no picture data, 41 bytes in all. That is
// enough for tests that look at the dimensions and the byte count.
std::string PNGHeader(UInt32 width, UInt32 height) {
    // The length is given because the literal holds zero bytes, at which it would otherwise end.
    std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    // PNG numbers go highest byte first: a width of 16 becomes 00 00 00 10.
    for (UInt32 v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(char((v >> shift) & 0xFF));
    return png + std::string(17, '\0');
}

TEST(DropData, EachTargetBecomesFilesOrFlavours) {
    PXDropData data;
    // One list covers a comment line, an escaped space, a file address naming localhost and a web
    // address. The files go to data.files and leave no gap in the flavour lists, so the web
    // address is list 0 although it comes last.
    const std::string list = "# a comment\r\nfile:///tmp/My%20File.txt\r\nfile://localhost/etc/"
                             "hosts\r\nhttps://example.org/a?b=1\r\n";
    ASSERT_EQ(PXReadDropTarget(kPXURIListTarget, Bytes(list), list.size(), false, &data), noErr);
    EXPECT_EQ(data.files, (std::vector<std::string>{"/tmp/My File.txt", "/etc/hosts"}));
    EXPECT_EQ(FlavorText(data, 0, "url "), "https://example.org/a?b=1");
    EXPECT_EQ(FlavorText(data, 0, "utxt"), UTF16("https://example.org/a?b=1"));

    PXDropData moz;
    // The address and the title share one text, parted by a line feed. This target carries UTF-16,
    // while the Netscape one below carries single bytes.
    const std::string wide = UTF16("https://example.org/\nExample Site");
    ASSERT_EQ(PXReadDropTarget(kPXMozURLTarget, Bytes(wide), wide.size(), false, &moz), noErr);
    EXPECT_EQ(FlavorText(moz, 0, "url "), "https://example.org/");
    EXPECT_EQ(FlavorText(moz, 0, "urln"), "Example Site");

    PXDropData netscape;
    // The line ends in a carriage return and a line feed here, and neither may stay in the address
    // or the title.
    const std::string narrow = "https://example.net/x\r\nNet";
    ASSERT_EQ(
        PXReadDropTarget(kPXNetscapeURLTarget, Bytes(narrow), narrow.size(), false, &netscape),
        noErr);
    EXPECT_EQ(FlavorText(netscape, 0, "url "), "https://example.net/x");
    EXPECT_EQ(FlavorText(netscape, 0, "urln"), "Net");

    PXDropData link;
    const std::string entry = "[Desktop Entry]\nType=Link\nName=Docs\nURL=https://docs.example/\n";
    ASSERT_EQ(PXReadDropTarget(kPXDesktopEntryTarget, Bytes(entry), entry.size(), false, &link),
              noErr);
    EXPECT_EQ(FlavorText(link, 0, "url "), "https://docs.example/");
    EXPECT_EQ(FlavorText(link, 0, "urln"), "Docs");

    PXDropData text;
    const std::string words = "Grüße, world";
    ASSERT_EQ(PXReadDropTarget(kPXUTF8StringTarget, Bytes(words), words.size(), false, &text),
              noErr);
    EXPECT_EQ(FlavorText(text, 0, "utxt"), UTF16("Grüße, world"));

    PXDropData picture;
    const std::string png = PNGHeader(16, 16);
    ASSERT_EQ(PXReadDropTarget(kPXPNGTarget, Bytes(png), png.size(), false, &picture), noErr);
    EXPECT_EQ(FlavorText(picture, 0, "PNGf"), png);
}

TEST(DropData, TheProgramsOwnSlotsComeBackOnlyInThisProcess) {
    PXSlotTransfer sent;
    sent.dockSerial = 7;
    sent.layer = 2;
    sent.anchorRow = 1;
    sent.anchorColumn = 3;
    sent.slots = {{1, 3}, {1, 4}, {2, 0}};
    // The bytes carry the process ID of the sender, which the refusal cases below rely on.
    const std::string bytes = PXEncodeSlotTransfer(sent);

    PXDropData own;
    // Slots are taken when two things agree: the caller says the offer comes from this process,
    // and the bytes name this process.
    ASSERT_EQ(PXReadDropTarget(kPXSlotsTarget, Bytes(bytes), bytes.size(), true, &own), noErr);
    ASSERT_TRUE(own.hasSlots);
    EXPECT_EQ(own.slots.dockSerial, 7u);
    EXPECT_EQ(own.slots.layer, 2);
    EXPECT_EQ(own.slots.anchorColumn, 3);
    EXPECT_EQ(own.slots.slots, sent.slots);

    // The same bytes claimed by this process but read from another's offer,
    // and bytes naming another process, are both refused.
    for (bool fromOwnProcess : {false, true}) {
        // The first round leaves the bytes alone and lets the flag deny them. The second sets the
        // flag and changes the ID, where flipping one bit is sure to give a different number.
        std::string other = bytes;
        if (fromOwnProcess)
            other[7] = char(other[7] ^ 1); // another process ID
        PXDropData foreign;
        EXPECT_EQ(
            PXReadDropTarget(kPXSlotsTarget, Bytes(other), other.size(), fromOwnProcess, &foreign),
            paramErr);
        EXPECT_FALSE(foreign.hasSlots);
        EXPECT_NE(foreign.refusal.find("another program"), std::string::npos) << foreign.refusal;
    }
}

struct BadOffer {
    const char* name;
    const char* target;
    std::string bytes;
    const char* reason; // a word the refusal holds
};

// Each address has its own number, so dropping duplicates could not bring a long list under the
// bound. ManyURIs(2) names /tmp/f0 and /tmp/f1.
std::string ManyURIs(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += "file:///tmp/f" + std::to_string(i) + "\r\n";
    return out;
}

TEST(DropData, BadOffersAreRefusedWholeWithAReason) {
    const BadOffer offers[] = {
        {"100,000 URIs", kPXURIListTarget, ManyURIs(100000), "100000 items"},
        {"another host's file", kPXURIListTarget,
         "file:///tmp/ok\r\nfile://elsewhere.example/etc/passwd\r\n", "not on this computer"},
        {"non-UTF-8 text", kPXUTF8StringTarget, "caf\xE9 \xFF", "not UTF-8"},
        {"non-UTF-8 URI list", kPXURIListTarget, "file:///tmp/\xC3\x28\r\n", "not UTF-8"},
        {"an address with a control character", kPXNetscapeURLTarget,
         "https://example.org/\x1B[0m\nx", "not one"},
        {"oversized picture", kPXPNGTarget, PNGHeader(100000, 100000), "pixels"},
        {"picture over the byte bound", kPXPNGTarget,
         PNGHeader(16, 16) + std::string(kPXMaxDroppedImageBytes, '\0'), "MB"},
        {"a picture that is not PNG", kPXPNGTarget, "GIF89a....", "not a PNG"},
        {"damaged own slots", kPXSlotsTarget, "PXSL\0\0", "damaged"},
        {"a desktop entry that is no link", kPXDesktopEntryTarget,
         "[Desktop Entry]\nType=Application\nExec=rm -rf ~\n", "not a link"},
        {"an unknown target", "application/x-unknown", "x", "does not read"},
    };
    // The offers are passed as coming from this process, so the slots row is refused for its
    // damage and not for its source.
    for (const BadOffer& offer : offers) {
        SCOPED_TRACE(offer.name);
        PXDropData data;
        EXPECT_EQ(
            PXReadDropTarget(offer.target, Bytes(offer.bytes), offer.bytes.size(), true, &data),
            paramErr);
        EXPECT_NE(data.refusal.find(offer.reason), std::string::npos) << data.refusal;
        // The row with another host's file begins with a good address. An empty list shows that
        // this one was not kept when the second line failed.
        EXPECT_TRUE(data.files.empty());
        EXPECT_FALSE(data.flavorLists);
        EXPECT_FALSE(data.hasSlots);
    }
    // At the bound itself the list is taken.
    PXDropData most;
    const std::string bound = ManyURIs(kPXMaxDroppedItems);
    EXPECT_EQ(PXReadDropTarget(kPXURIListTarget, Bytes(bound), bound.size(), false, &most), noErr);
    EXPECT_EQ(most.files.size(), kPXMaxDroppedItems);
}

TEST(DropData, FlavoursGoOutUnderTargetsThatReadBack) {
    struct Case {
        OSType type;
        std::string bytes;
        const char* target;
    };
    const Case cases[] = {{FourCC("utxt"), UTF16("héllo"), kPXUTF8StringTarget},
                          {FourCC("url "), "https://example.org/", kPXURIListTarget},
                          {FourCC("PNGf"), PNGHeader(4, 4), kPXPNGTarget},
                          {FourCC("RTF "), "{\\rtf1 x}", "application/x-pelorix-flavor-RTF_"}};
    for (const Case& c : cases) {
        // Each flavour goes out through PXFlavorToTarget and comes back through PXReadDropTarget,
        // so a change to one side that the other does not follow fails here.
        CFRef<CFDataRef> data(CFDataCreate(nullptr, Bytes(c.bytes), CFIndex(c.bytes.size())));
        std::string target, bytes;
        ASSERT_TRUE(PXFlavorToTarget(c.type, data.get(), &target, &bytes));
        EXPECT_EQ(target, c.target);
        PXDropData back;
        ASSERT_EQ(PXReadDropTarget(target, Bytes(bytes), bytes.size(), false, &back), noErr);
        // Unpacks the type from its highest byte down into a text ended by zero, the reverse of
        // FourCC, so that FlavorText can look it up.
        const char name[5] = {char(c.type >> 24), char(c.type >> 16), char(c.type >> 8),
                              char(c.type), 0};
        EXPECT_EQ(FlavorText(back, 0, c.type == FourCC("PNGf") ? "PNGf" : name), c.bytes) << name;
    }
    // The part after the prefix is four characters long like a real type, so its length alone
    // cannot turn it down. Zero means no type.
    EXPECT_EQ(PXFlavorTypeOfTarget("application/x-pelorix-flavor-../x"), 0u);
}

} // namespace

// Only a read that holds a single address, and nothing beside it, names the
// address whose title a drop asks for again.
TEST(DropData, OnlyASingleDroppedAddressIsNamed) {
    // The last row holds a web address as plain text. That is text and not an offered address, so
    // none is named.
    struct Case {
        const char* target;
        std::string bytes;
        const char* address; // null: no single address
    } cases[] = {
        {kPXURIListTarget, "https://example.org/a\r\n", "https://example.org/a"},
        {kPXNetscapeURLTarget, "https://example.org/b\nB", "https://example.org/b"},
        {kPXURIListTarget, "https://example.org/a\r\nhttps://example.org/b\r\n", nullptr},
        {kPXURIListTarget, "file:///tmp/a.txt\r\n", nullptr},
        {kPXURIListTarget, "https://example.org/a\r\nfile:///tmp/a.txt\r\n", nullptr},
        {kPXUTF8StringTarget, "https://example.org/a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        PXDropData data;
        ASSERT_EQ(PXReadDropTarget(c.target, Bytes(c.bytes), c.bytes.size(), false, &data), noErr);
        std::string address;
        EXPECT_EQ(PXDroppedAddress(data, &address), c.address != nullptr);
        // The text is compared only where one is expected, since a string cannot be compared with
        // a null pointer.
        if (c.address) {
            EXPECT_EQ(address, c.address);
        }
    }
}
