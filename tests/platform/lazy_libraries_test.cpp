// Libraries that few runs need (downloads, sounds and movies, theme sounds,
// the status item, ICU) bring dozens of libraries or megabytes of tables
// with them: they are loaded when first used, never at start.
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/network/Downloads.h"
#include "platform/unicode/Unicode.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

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
