// Libraries that few runs need (downloads, sounds and movies, theme sounds,
// the status item, ICU, icon families, the display's keymap) bring dozens of
// libraries or megabytes of tables with them: they are loaded when first
// used, never at start.
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/network/Downloads.h"
#include "platform/unicode/Unicode.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Ignore(void*, PXDownloadEvent, const UInt8*, size_t) {}

} // namespace

TEST(LazyLibraries, LoadedOnlyWhenFirstUsed) {
    for (const char* library : {"libcurl.so.4", "libgstreamer-1.0.so.0", "libcanberra.so.0",
                                "libayatana-appindicator3.so.1"})
        EXPECT_FALSE(PXTestLibraryMapped(library)) << library;
    PXDownloadOptions options;
    options.url = "https://127.0.0.1:9/";
    options.maxBytes = 1;
    PXDownloadRef download = nullptr;
    ASSERT_EQ(PXStartDownload(options, Ignore, nullptr, &download), noErr);
    EXPECT_TRUE(PXTestLibraryMapped("libcurl.so.4"));
    PXDisposeDownload(download);
}

// Plain text is compared, folded, cased and decomposed without ICU, as a
// start does; the first sort by the locale loads it and sorts by it.
TEST(LazyLibraries, ICUOnlyForTextThatNeedsIt) {
    ASSERT_FALSE(PXTestLibraryMapped("libicui18n.so")) << "ICU is mapped before any text needed it";
    CFRef<CFStringRef> upper(CFStringCreateWithCString(nullptr, "Docks", kCFStringEncodingUTF8));
    CFRef<CFStringRef> lower(CFStringCreateWithCString(nullptr, "docks", kCFStringEncodingUTF8));
    EXPECT_EQ(CFStringCompare(upper, lower, kCFCompareCaseInsensitive), kCFCompareEqualTo);
    CFRef<CFStringRef> same(CFStringCreateWithCString(nullptr, "Docks", kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringIsEquivalent(upper, same));
    EXPECT_FALSE(CFStringIsEquivalent(upper, lower));
    CFRef<CFMutableStringRef> cased(CFStringCreateMutableCopy(nullptr, 0, lower));
    CFStringUppercase(cased, nullptr);
    CFRef<CFStringRef> expected(CFStringCreateWithCString(nullptr, "DOCKS", kCFStringEncodingUTF8));
    EXPECT_TRUE(CFEqual(cased, expected));
    CFRef<CFMutableStringRef> decomposed(PXCreateDecomposedString(upper));
    EXPECT_TRUE(CFEqual(decomposed, upper));
    CFRef<CFStringRef> roman(CFStringCreateWithBytes(
        nullptr, reinterpret_cast<const UInt8*>("\x8E"), 1, kCFStringEncodingMacRoman, false));
    ASSERT_TRUE(roman);
    EXPECT_EQ(CFStringGetCharacterAtIndex(roman, 0), 0xE9); // e acute
    EXPECT_FALSE(PXTestLibraryMapped("libicui18n.so")) << "plain text loaded ICU";

    // By code unit "B" sorts before "a"; by the locale "a" comes first.
    CFRef<CFStringRef> a(CFStringCreateWithCString(nullptr, "a", kCFStringEncodingUTF8));
    CFRef<CFStringRef> b(CFStringCreateWithCString(nullptr, "B", kCFStringEncodingUTF8));
    EXPECT_EQ(CFStringCompare(a, b, 0), kCFCompareGreaterThan);
    EXPECT_EQ(CFStringCompare(a, b, kCFCompareLocalized), kCFCompareLessThan);
    EXPECT_TRUE(PXTestLibraryMapped("libicui18n.so"));
    // Text beyond plain letters is decomposed by ICU once it is needed.
    CFRef<CFMutableStringRef> accented(PXCreateDecomposedString(roman));
    ASSERT_TRUE(accented);
    EXPECT_EQ(CFStringGetLength(accented), 2);
}

// An icon family is read, and a key found on the display's keymap, through
// libraries loaded by the first of them, which then work as linked ones do.
TEST(LazyLibraries, IconFamiliesAndTheKeymapLoadTheirLibrariesWhenFirstUsed) {
    for (const char* library : {"libicns.so", "libxkbcommon-x11.so"})
        ASSERT_FALSE(PXTestLibraryMapped(library)) << library << " is mapped before any use";
    std::ifstream in(PX_SOURCE_DIR "/resources/bundle/LeftArrow.icns", std::ios::binary);
    const std::vector<UInt8> family((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_GT(family.size(), 16u);
    CGRef<CGImageRef> image(
        PXIconFamilyCopyElementImage(family.data(), family.size(), FourCC("ic07")));
    ASSERT_TRUE(image) << "the element is read through the loaded library";
    EXPECT_EQ(CGImageGetWidth(image), 128u);
    EXPECT_TRUE(PXTestLibraryMapped("libicns.so"));

    // The A key (virtual key 0) sits at the same place on every layout.
    UInt16 virtualKey = 0xFFFF;
    ASSERT_TRUE(PXVirtualKeyForXKeyCode(PXXKeyCodeForVirtualKey(0), &virtualKey));
    EXPECT_EQ(virtualKey, 0);
    EXPECT_TRUE(PXTestLibraryMapped("libxkbcommon-x11.so"));
}
