// Strings: encodings both ways, failed conversions, comparison options,
// searching, editing, case mapping and formats.
#include "platform/cf/CFRef.h"
#include "platform/unicode/ICULibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Str = CFRef<CFStringRef>;

// The returned holder owns the created reference. A temporary such as U8(c.a) lives to the end of
// the full expression, long enough for the call it is passed to, but a raw reference taken from it
// must not be kept beyond that.
Str U8(const char* s) {
    return Str(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// Copies the text out of the string's own storage, so the result stays valid after the string is
// gone. A null pointer becomes "<null>" because building a std::string from null is undefined; the
// comparison then fails with a readable value. The copy ends at the first zero byte.
std::string Utf8(CFStringRef s) {
    const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    return p ? p : "<null>";
}

// Converts the whole string in two passes: the first has no buffer and only measures, the second
// fills a vector of exactly that size. The loss byte is 0, so a character without a form in enc
// stops the conversion instead of being replaced.
std::vector<UInt8> Bytes(CFStringRef s, CFStringEncoding enc, bool external) {
    CFIndex used = 0, n = CFStringGetLength(s);
    CFIndex converted = CFStringGetBytes(s, CFRangeMake(0, n), enc, 0, external, nullptr, 0, &used);
    // The return value counts UTF-16 units taken, not bytes written. "Aé" to ASCII takes 1 of 2
    // units, so the two counts differ and the marker is returned.
    if (converted != n)
        return {0xEE}; // marks a failed conversion
    std::vector<UInt8> out(static_cast<size_t>(used));
    CFStringGetBytes(s, CFRangeMake(0, n), enc, 0, external, out.data(), used, &used);
    return out;
}

// The emoji is U+1F600. Taking off 0x10000 leaves 0xF600, whose top ten bits give 0xD800 + 0x3D =
// 0xD83D and whose low ten bits give 0xDC00 + 0x200 = 0xDE00. With one unit each for a and é, the
// length is 4 although the UTF-8 text has 7 bytes.
TEST(CFStrings, LengthCountsUTF16Units) {
    Str s = U8("a\xC3\xA9\xF0\x9F\x98\x80"); // a, e-acute, an emoji (two units)
    ASSERT_TRUE(s);
    EXPECT_EQ(CFStringGetLength(s), 4);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 1), 0xE9);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 2), 0xD83D);
    EXPECT_EQ(Utf8(s), "a\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(CFStrings, EncodesEachEncoding) {
    Str s = U8("A\xC3\xA9"); // "Aé"
    // One row per encoding and external flag. With the flag set, plain UTF-16 carries a byte order
    // mark in front; without it, the units come in little-endian order with no mark. A row of just
    // 0xEE expects Bytes to report failure.
    struct Case {
        CFStringEncoding enc;
        bool external;
        std::vector<UInt8> bytes;
    } cases[] = {
        {kCFStringEncodingUTF8, false, {'A', 0xC3, 0xA9}},
        {kCFStringEncodingMacRoman, false, {'A', 0x8E}},
        {kCFStringEncodingISOLatin1, false, {'A', 0xE9}},
        {kCFStringEncodingWindowsLatin1, false, {'A', 0xE9}},
        {kCFStringEncodingUTF16BE, false, {0, 'A', 0, 0xE9}},
        {kCFStringEncodingUTF16LE, false, {'A', 0, 0xE9, 0}},
        {kCFStringEncodingUTF16, false, {'A', 0, 0xE9, 0}},
        {kCFStringEncodingUTF16, true, {0xFF, 0xFE, 'A', 0, 0xE9, 0}},
        {kCFStringEncodingASCII, false, {0xEE}}, // é has no ASCII form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(s, c.enc, c.external), c.bytes) << std::hex << c.enc;
        // The failure marker is not text in that encoding, so such a row has nothing to decode
        // back. The other rows must return to the same string under the same external flag.
        if (c.bytes != std::vector<UInt8>{0xEE}) {
            Str back(CFStringCreateWithBytes(nullptr, c.bytes.data(), CFIndex(c.bytes.size()),
                                             c.enc, c.external));
            EXPECT_TRUE(CFEqual(back, s)) << std::hex << c.enc;
        }
    }
}

TEST(CFStrings, SpecialBytesOfEightBitEncodings) {
    // Bytes where the 8-bit tables differ from Latin 1.
    struct Case {
        CFStringEncoding enc;
        UInt8 byte;
        UniChar expected;
    } cases[] = {
        {kCFStringEncodingMacRoman, 0xA5, 0x2022}, // bullet
        {kCFStringEncodingMacRoman, 0xD2, 0x201C}, // left double quote
        {kCFStringEncodingMacRoman, 0x80, 0xC4},   // A-umlaut
        {kCFStringEncodingWindowsLatin1, 0x80, 0x20AC},
        {kCFStringEncodingWindowsLatin1, 0x93, 0x201C},
        {kCFStringEncodingISOLatin1, 0x93, 0x93},
    };
    // Byte 0x93 shows why the encoding matters: Windows Latin 1 makes it U+201C, while ISO Latin 1
    // keeps the value as the control character U+0093.
    for (const Case& c : cases) {
        Str s(CFStringCreateWithBytes(nullptr, &c.byte, 1, c.enc, false));
        // The character read below needs a real string, so a failed creation ends the test here.
        ASSERT_TRUE(s);
        EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0), c.expected) << std::hex << int(c.byte);
    }
}

// Mac Roman is built in: every byte means what ICU's converter of the same
// script says, and every character goes back to its byte.
TEST(CFStrings, BuiltInMacRomanMatchesICU) {
    const PXICUFunctions* icu = PXICU();
    ASSERT_TRUE(icu);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = icu->ucnv_open("macintosh", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int b = 0; b < 256; ++b) {
        // On platforms where char is signed, values from 128 up turn negative here, but the bit
        // pattern ICU reads is the same byte.
        const char in = char(b);
        UChar icuChar[4];
        // ICU calls do nothing when handed a status that already holds an error, so it is cleared
        // for each byte; otherwise one failure would spoil the bytes after it.
        status = U_ZERO_ERROR;
        icu->ucnv_reset(cnv);
        // A result of 1 means the byte became a single UTF-16 unit, which makes comparing
        // icuChar[0] with the character at index 0 a complete check.
        ASSERT_EQ(icu->ucnv_toUChars(cnv, icuChar, 4, &in, 1, &status), 1) << b;
        const UInt8 byte = UInt8(b);
        Str s(CFStringCreateWithBytes(nullptr, &byte, 1, kCFStringEncodingMacRoman, false));
        ASSERT_TRUE(s) << b;
        EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0), icuChar[0]) << std::hex << b;
        // The way back: the one-character string must encode to the byte it came from, which also
        // shows that no two bytes share a character.
        EXPECT_EQ(Bytes(s, kCFStringEncodingMacRoman, false), std::vector<UInt8>{byte}) << b;
    }
    icu->ucnv_close(cnv);
}

// Text of each old script both ways: its bytes (as the system's own mapping
// tables give them) make the string, and the string gives the same bytes.
TEST(CFStrings, ScriptEncodingsGoBothWays) {
    struct Case {
        CFStringEncoding enc;
        const char* text;
        const char* bytes;
    } cases[] = {
        {kCFStringEncodingMacRoman, "Café €", "\x43\x61\x66\x8E\x20\xDB"},
        {kCFStringEncodingMacGreek, "Αθήνα", "\xB0\xF5\xDC\xEE\xE1"},
        {kCFStringEncodingMacCyrillic, "Москва", "\x8C\xEE\xF1\xEA\xE2\xE0"},
        {kCFStringEncodingMacUkrainian, "Київ", "\x8A\xE8\xBB\xE2"},
        {kCFStringEncodingMacCentralEurRoman, "Łódź", "\xFC\x97\x64\x90"},
        {kCFStringEncodingMacTurkish, "İstanbul ğ", "\xDC\x73\x74\x61\x6E\x62\x75\x6C\x20\xDB"},
        {kCFStringEncodingMacIcelandic, "Þórður Ýr", "\xDE\x97\x72\xDD\x75\x72\x20\xA0\x72"},
        {kCFStringEncodingMacCroatian, "Šđžćč", "\xA9\xF0\xBE\xE6\xE8"},
        {kCFStringEncodingMacRomanian, "Țară Ș", "\xDE\x61\x72\xBE\x20\xAF"},
        {kCFStringEncodingMacJapanese, "東京", "\x93\x8C\x8B\x9E"},
        {kCFStringEncodingMacChineseTrad, "臺北", "\xBB\x4F\xA5\x5F"},
        {kCFStringEncodingMacChineseSimp, "北京", "\xB1\xB1\xBE\xA9"},
        {kCFStringEncodingMacKorean, "서울", "\xBC\xAD\xBF\xEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(CFStringIsEncodingAvailable(c.enc));
        const auto* raw = reinterpret_cast<const UInt8*>(c.bytes);
        // strlen can measure the expected bytes because none of them is zero. Trail bytes may look
        // like ASCII, as 0x4F and 0x5F do in the Traditional Chinese row, so the decoder has to
        // take a lead byte together with the byte after it.
        const std::vector<UInt8> bytes(raw, raw + strlen(c.bytes));
        Str text = U8(c.text);
        EXPECT_EQ(Bytes(text, c.enc, false), bytes);
        Str back(
            CFStringCreateWithBytes(nullptr, bytes.data(), CFIndex(bytes.size()), c.enc, false));
        // Decoding is checked apart from encoding, from the expected bytes rather than from what
        // Bytes produced, so matching mistakes in both directions cannot hide each other. The size
        // bound below is given UTF-16 units: two Japanese characters need room for at least 4
        // bytes.
        ASSERT_TRUE(back);
        EXPECT_EQ(Utf8(back), c.text);
        // Room for the longest form is room enough.
        EXPECT_GE(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), c.enc),
                  CFIndex(bytes.size()));
    }
}

// A character the script cannot hold takes the loss byte, or ends the
// conversion without one; a two-byte character is never cut in two at the
// buffer's end; bytes the script does not know make no string.
TEST(CFStrings, ScriptEncodingsRefuseWhatTheyCannotHold) {
    // Three units picked for what the scripts hold: Я is in Cyrillic and Japanese but not Greek, 東
    // is in Japanese but not Cyrillic, and x is plain ASCII.
    Str mixed = U8("Я東x");
    UInt8 out[8];
    CFIndex used = 0;
    // A replaced character still counts as converted, so the result is 3 even though 東 came out as
    // a question mark.
    EXPECT_EQ(CFStringGetBytes(mixed, CFRangeMake(0, 3), kCFStringEncodingMacCyrillic, '?', false,
                               out, 8, &used),
              3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), "\x9F?x");
    EXPECT_EQ(CFStringGetBytes(mixed, CFRangeMake(0, 3), kCFStringEncodingMacJapanese, 0, false,
                               out, 8, &used),
              3)
        << "Shift JIS holds Cyrillic";
    // With no loss byte, the conversion stops at the first character that has no form. Here that
    // is Я at the very start, so the count is 0.
    EXPECT_EQ(CFStringGetBytes(mixed, CFRangeMake(0, 3), kCFStringEncodingMacGreek, 0, false, out,
                               8, &used),
              0);
    // The range starts at 東, which needs two bytes where the buffer has one. Neither half is
    // written, and used is 0 rather than 1.
    EXPECT_EQ(CFStringGetBytes(mixed, CFRangeMake(1, 2), kCFStringEncodingMacJapanese, 0, false,
                               out, 1, &used),
              0);
    EXPECT_EQ(used, 0);
    const struct {
        std::vector<UInt8> bytes;
        CFStringEncoding enc;
    } malformed[] = {
        {{0x93}, kCFStringEncodingMacJapanese},       // a lead byte alone
        {{0x93, 0x20}, kCFStringEncodingMacJapanese}, // a lead byte without its trail
        {{0xFF, 0xFF}, kCFStringEncodingMacKorean},   {{0xB1}, kCFStringEncodingMacChineseSimp},
        {{0xBB}, kCFStringEncodingMacChineseTrad},
    };
    // The expected result is null, which nobody has to release, so the call is compared directly
    // without an owning holder.
    for (const auto& m : malformed)
        EXPECT_EQ(
            CFStringCreateWithBytes(nullptr, m.bytes.data(), CFIndex(m.bytes.size()), m.enc, false),
            nullptr)
            << std::hex << m.enc;
}

// Each row breaks one rule of its encoding, and creation must refuse the input as a whole rather
// than return the part that could be read. The UTF-16 row has three bytes: one full unit and half
// of another.
TEST(CFStrings, MalformedInputGivesNull) {
    struct Case {
        std::vector<UInt8> bytes;
        CFStringEncoding enc;
    } cases[] = {
        {{0xC3}, kCFStringEncodingUTF8},                   // truncated sequence
        {{0xC0, 0x80}, kCFStringEncodingUTF8},             // overlong NUL
        {{0xED, 0xA0, 0x80}, kCFStringEncodingUTF8},       // encoded surrogate
        {{0xF4, 0x90, 0x80, 0x80}, kCFStringEncodingUTF8}, // beyond U+10FFFF
        {{0x80}, kCFStringEncodingASCII},
        {{0, 'A', 0}, kCFStringEncodingUTF16BE}, // odd length
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            CFStringCreateWithBytes(nullptr, c.bytes.data(), CFIndex(c.bytes.size()), c.enc, false),
            nullptr);
}

TEST(CFStrings, SurrogatePairsEncodeWholeAndLoneOnesDoNot) {
    const UniChar pair[] = {'a', 0xD83D, 0xDE00}; // a, an emoji
    const UniChar lone[] = {'a', 0xDE00, 'b'};    // a low surrogate on its own
    Str paired(CFStringCreateWithCharacters(nullptr, pair, 3));
    Str alone(CFStringCreateWithCharacters(nullptr, lone, 3));
    EXPECT_EQ(Utf8(paired), "a\xF0\x9F\x98\x80");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one: "\xBDb" would be read as a single escape.
    EXPECT_EQ(Utf8(alone), "a\xEF\xBF\xBD"
                           "b"); // U+FFFD stands in for it in the UTF-8 text
    // The rows borrow their references from paired and alone, which therefore have to outlive the
    // table. U+1F600 in little-endian UTF-32 is 00 F6 01 00. UTF-16 can carry a lone unit
    // unchanged, so only the UTF-8 and UTF-32 rows for alone fail.
    struct Case {
        CFStringRef s;
        CFStringEncoding enc;
        std::vector<UInt8> bytes;
    } cases[] = {
        {paired, kCFStringEncodingUTF8, {'a', 0xF0, 0x9F, 0x98, 0x80}},
        {paired, kCFStringEncodingUTF32, {'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}},
        {paired, kCFStringEncodingUTF16BE, {0, 'a', 0xD8, 0x3D, 0xDE, 0x00}},
        {alone, kCFStringEncodingUTF8, {0xEE}}, // no form: the conversion stops
        {alone, kCFStringEncodingUTF32, {0xEE}},
        {alone, kCFStringEncodingUTF16LE, {'a', 0, 0x00, 0xDE, 'b', 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.s, c.enc, false), c.bytes) << std::hex << c.enc;
}

TEST(CFStrings, BytesThatAreNotUTF8AreKeptAsLatin1) {
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, and here the text ends right after it.
    // The input is thus not UTF-8, and the byte is read as the Latin 1 é, which comes back out as
    // C3 A9.
    Str fromFormat(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s"), "caf\xE9"));
    const UInt8 raw[] = {'/', 'c', 'a', 'f', 0xE9};
    // The array has no terminating zero, so its length of 5 is passed explicitly.
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(nullptr, raw, sizeof raw, false));
    Str fromPath(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    struct Case {
        CFStringRef made;
        const char* expected;
    } cases[] = {
        {CFSTR("caf\xE9"), "caf\xC3\xA9"},
        {fromFormat, "caf\xC3\xA9"},
        {fromPath, "/caf\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.made), c.expected);
}

TEST(CFStrings, UTF16ByteOrderMarkIsHonouredAndDropped) {
    const UInt8 big[] = {0xFE, 0xFF, 0, 'h', 0, 'i'};
    const UInt8 little[] = {0xFF, 0xFE, 'h', 0, 'i', 0};
    // Both arrays decay to pointers in this list and lose their size, hence the literal 6 below:
    // two mark bytes and two units of two bytes.
    for (const UInt8* b : {big, little}) {
        Str s(CFStringCreateWithBytes(nullptr, b, 6, kCFStringEncodingUTF16, true));
        // A mark kept as text would show up as an extra character in front of "hi".
        EXPECT_EQ(Utf8(s), "hi");
    }
    Str s = U8("hi");
    CFRef<CFDataRef> ext(
        CFStringCreateExternalRepresentation(nullptr, s, kCFStringEncodingUTF16, 0));
    // Two bytes of mark plus 2 × 2 bytes of text. The mark is what lets the data be read back
    // without knowing its byte order.
    ASSERT_EQ(CFDataGetLength(ext), 6);
    Str back(CFStringCreateFromExternalRepresentation(nullptr, ext, kCFStringEncodingUTF16));
    EXPECT_TRUE(CFEqual(back, s));
}

TEST(CFStrings, FailedGettersLeaveEmptyBuffers) {
    Str s = U8("caf\xC3\xA9 \xE2\x82\xAC"); // "café €": € has no Mac Roman form
    char buf[32];
    // The buffer is filled with a non-zero byte first, so a zero at buf[0] afterwards can only
    // come from the failed call.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingISOLatin1));
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingWindowsLatin1));
    EXPECT_EQ(std::string(buf), "caf\xE9 \x80");
    // The UTF-8 form takes 3 + 2 + 1 + 3 = 9 bytes and a terminator, so 5 cannot hold it. No
    // shortened text is left behind: the buffer reads as empty.
    EXPECT_FALSE(CFStringGetCString(s, buf, 5, kCFStringEncodingUTF8)); // too small
    EXPECT_EQ(buf[0], 0);

    // A Pascal string keeps its length in the first byte and its text from index 1, without
    // needing a terminator.
    Str255 pas;
    Str shortText = U8("Dock");
    EXPECT_TRUE(CFStringGetPascalString(shortText, pas, sizeof pas, kCFStringEncodingMacRoman));
    EXPECT_EQ(pas[0], 4);
    EXPECT_EQ(std::memcmp(pas + 1, "Dock", 4), 0);
    Str fromPascal(CFStringCreateWithPascalString(nullptr, pas, kCFStringEncodingMacRoman));
    EXPECT_TRUE(CFEqual(fromPascal, shortText));
    // A length byte reaches at most 255, so 300 characters cannot be stored and the call has to
    // fail instead of cutting the text.
    std::string longText(300, 'a');
    EXPECT_FALSE(
        CFStringGetPascalString(U8(longText.c_str()), pas, sizeof pas, kCFStringEncodingMacRoman));
}

TEST(CFStrings, GetBytesUsesLossByteAndStopsAtBufferEnd) {
    // Split for the same reason as elsewhere: the b would otherwise be read as part of the \xAC
    // escape.
    Str s = U8("a\xE2\x82\xAC"
               "b"); // a€b
    UInt8 out[8];
    CFIndex used = 0;
    EXPECT_EQ(
        CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingASCII, '?', false, out, 8, &used),
        3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), "a?b");
    // The two counts measure different things: the result is in UTF-16 units taken, used is in
    // bytes written. A caller can go on from the returned unit with a fresh buffer.
    EXPECT_EQ(
        CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, out, 3, &used),
        1); // the euro sign needs three more bytes than are left
    EXPECT_EQ(used, 1);
}

// Without options, units are compared by value: A (0x41) sorts before a (0x61), and "file9" after
// "file10" because 9 is above 1. Numeric comparison takes digit runs as numbers, so 9 is below 10
// and 010 equals 10. Ignoring case, ß matches SS, so equal strings may differ in length.
TEST(CFStrings, ComparisonOptions) {
    struct Case {
        const char* a;
        const char* b;
        CFOptionFlags options;
        CFComparisonResult expected;
    } cases[] = {
        {"abc", "abd", 0, kCFCompareLessThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"file9", "file10", 0, kCFCompareGreaterThan},
        {"file9", "file10", kCFCompareNumerically, kCFCompareLessThan},
        {"file010", "file10", kCFCompareNumerically, kCFCompareEqualTo},
        {"v2.10", "v2.9", kCFCompareNumerically, kCFCompareGreaterThan},
        {"r\xC3\xA9sum\xC3\xA9", "resume", kCFCompareDiacriticInsensitive, kCFCompareEqualTo},
        {"e\xCC\x81", "\xC3\xA9", kCFCompareNonliteral, kCFCompareEqualTo},
        {"e\xCC\x81", "\xC3\xA9", 0, kCFCompareLessThan},
        {"\xEF\xBC\xA1", "A", kCFCompareWidthInsensitive, kCFCompareEqualTo}, // fullwidth A
        {"a", "B", kCFCompareLocalized, kCFCompareLessThan},
        {"a", "B", 0, kCFCompareGreaterThan},
        {"item 2", "Item 10",
         kCFCompareLocalized | kCFCompareNumerically | kCFCompareCaseInsensitive,
         kCFCompareLessThan},
        {"", "a", 0, kCFCompareLessThan},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFStringCompare(U8(c.a), U8(c.b), c.options), c.expected)
            << c.a << " vs " << c.b << " options " << c.options;
}

// Matching may work on folded text, but the range reported counts units of the string searched.
// Looking for ß in "STRASSE" without case gives location 4 and length 2, the SS, though the needle
// is one unit long. An empty needle is not found.
TEST(CFStrings, FindReportsRangesInTheOriginalString) {
    struct Case {
        const char* hay;
        const char* needle;
        CFOptionFlags options;
        CFIndex location, length;
    } cases[] = {
        {"hello world", "o", 0, 4, 1},
        {"hello world", "o", kCFCompareBackwards, 7, 1},
        {"hello world", "WORLD", kCFCompareCaseInsensitive, 6, 5},
        {"hello world", "world", kCFCompareAnchored, kCFNotFound, 0},
        {"hello world", "world", kCFCompareAnchored | kCFCompareBackwards, 6, 5},
        {"caf\xC3\xA9 bar", "cafe", kCFCompareDiacriticInsensitive, 0, 4},
        {"STRASSE", "\xC3\x9F", kCFCompareCaseInsensitive, 4, 2},
        {"abc", "", 0, kCFNotFound, 0},
        {"ab", "abc", 0, kCFNotFound, 0},
    };
    for (const Case& c : cases) {
        CFRange r = CFStringFind(U8(c.hay), U8(c.needle), c.options);
        EXPECT_EQ(r.location, c.location) << c.hay << " / " << c.needle;
        EXPECT_EQ(r.length, c.length) << c.hay << " / " << c.needle;
    }
    CFRange r{};
    // The location counts from the start of the string, not of the search range. Searching from
    // index 2 skips the dot at 1 and reports the one at 3.
    EXPECT_TRUE(CFStringFindWithOptions(U8("a.b.c"), U8("."), CFRangeMake(2, 3), 0, &r));
    EXPECT_EQ(r.location, 3);
    // This range runs past the five units, and the only character from index 4 on is c, so there
    // is no dot to report.
    EXPECT_FALSE(CFStringFindWithOptions(U8("a.b.c"), U8("."), CFRangeMake(4, 5), 0, &r));
    EXPECT_TRUE(CFStringHasPrefix(U8("Pelorix"), U8("Pel")));
    EXPECT_FALSE(CFStringHasPrefix(U8("Pelorix"), U8("rix")));
    EXPECT_TRUE(CFStringHasSuffix(U8("Pelorix.app"), U8(".app")));
}

// Anchored searches at either end, as the prefix and suffix checks make
// them: the ends of the string, case, non-ASCII text and surrogate pairs.
TEST(CFStrings, AnchoredSearchesAtEitherEnd) {
    constexpr CFOptionFlags kEnd = kCFCompareAnchored | kCFCompareBackwards;
    constexpr CFOptionFlags kStart = kCFCompareAnchored;
    constexpr CFOptionFlags kCase = kCFCompareCaseInsensitive;
    // The strings below are cut from this one array: lead ends in the middle of the surrogate
    // pair, trail is its second half alone, and whole is the complete pair.
    const UniChar face[] = {'a', 0xD83D, 0xDE00}; // "a" and a face beyond the BMP
    const Str faced(CFStringCreateWithCharacters(nullptr, face, 3));
    const Str lead(CFStringCreateWithCharacters(nullptr, face, 2));
    const Str trail(CFStringCreateWithCharacters(nullptr, face + 2, 1));
    const Str whole(CFStringCreateWithCharacters(nullptr, face + 1, 2));
    // Lengths again follow the searched string: é matches the two units e and U+0301 at index 3 of
    // the decomposed "Café". The faced rows require that a match does not split a surrogate pair,
    // even where the units themselves are equal.
    const struct Case {
        Str hay, needle;
        CFOptionFlags options;
        CFIndex location, length;
    } cases[] = {
        {U8("Editor.app"), U8(".app"), kEnd, 6, 4},
        {U8("Editor.APP"), U8(".app"), kEnd, kCFNotFound, 0},
        {U8("Editor.APP"), U8(".app"), kEnd | kCase, 6, 4},
        {U8("Editor.app"), U8("EDIT"), kStart | kCase, 0, 4},
        {U8("Editor.app"), U8("Edit"), kEnd, kCFNotFound, 0},
        {U8(""), U8(".app"), kEnd, kCFNotFound, 0},
        {U8("Editor"), U8(""), kEnd, kCFNotFound, 0},
        {U8(".app"), U8("x.app"), kEnd, kCFNotFound, 0},
        {U8(".app"), U8(".app"), kEnd, 0, 4},
        {U8("Caf\xC3\xA9"), U8("\xC3\xA9"), kEnd, 3, 1},
        {U8("CAF\xC3\x89"), U8("f\xC3\xA9"), kEnd | kCase, 2, 2},
        {U8("Cafe\xCC\x81"), U8("\xC3\xA9"), kEnd | kCFCompareNonliteral, 3, 2},
        {U8("STRASS"), U8("\xC3\x9F"), kEnd | kCase, 4, 2},
        {faced, whole, kEnd, 1, 2},
        {faced, trail, kEnd, kCFNotFound, 0},
        {faced, lead, kStart, kCFNotFound, 0},
        {faced, faced, kStart, 0, 3},
    };
    for (const Case& c : cases) {
        CFRange r = CFStringFind(c.hay, c.needle, c.options);
        EXPECT_EQ(r.location, c.location) << Utf8(c.hay) << " / " << Utf8(c.needle);
        EXPECT_EQ(r.length, c.length) << Utf8(c.hay) << " / " << Utf8(c.needle);
    }
    // The last unit does equal trail, but it is half a character, so it does not count as a
    // suffix.
    EXPECT_FALSE(CFStringHasSuffix(faced, trail));
    EXPECT_TRUE(CFStringHasSuffix(faced, whole));
    // An empty prefix gives false, unlike starts_with in the C++ library. Callers that want an
    // empty prefix to match must test for it themselves.
    EXPECT_FALSE(CFStringHasPrefix(U8("Pelorix"), U8("")));
    EXPECT_FALSE(CFStringHasSuffix(U8("app"), U8(".app")));
}

// The steps share one string, so each expectation depends on the edits before it; a step put in
// between changes what follows.
TEST(CFStrings, MutableEditing) {
    // A maximum length of 0 means no limit.
    CFRef<CFMutableStringRef> m(CFStringCreateMutable(nullptr, 0));
    CFStringAppend(m, CFSTR("Hello"));
    CFStringAppendCString(m, " W\xC3\xB6rld", kCFStringEncodingUTF8);
    CFStringInsert(m, 0, CFSTR(">> "));
    EXPECT_EQ(Utf8(m), ">> Hello W\xC3\xB6rld");
    CFStringDelete(m, CFRangeMake(0, 3));
    CFStringReplace(m, CFRangeMake(0, 5), CFSTR("Bye"));
    EXPECT_EQ(Utf8(m), "Bye W\xC3\xB6rld");
    // The source is the string being edited, so its text has to be taken before the first three
    // units are replaced. Otherwise the insertion would read its own half-changed content.
    CFStringReplace(m, CFRangeMake(0, 3), m); // replacing with itself
    EXPECT_EQ(Utf8(m), "Bye W\xC3\xB6rld W\xC3\xB6rld");
    CFStringReplaceAll(m, CFSTR("a-b-c-"));
    // The replacement contains the search text. The count of 3 shows that inserted dashes are not
    // searched again, which would otherwise never end.
    EXPECT_EQ(CFStringFindAndReplace(m, CFSTR("-"), CFSTR("+-"), CFRangeMake(0, 6), 0), 3);
    EXPECT_EQ(Utf8(m), "a+-b+-c+-");
    CFStringReplaceAll(m, CFSTR(" \t\n text \n"));
    CFStringTrimWhitespace(m);
    EXPECT_EQ(Utf8(m), "text");
    CFStringReplaceAll(m, CFSTR("xxaxx"));
    // The trim string is taken off repeatedly at both ends, two x on each side here, not just
    // once.
    CFStringTrim(m, CFSTR("x"));
    EXPECT_EQ(Utf8(m), "a");
    CFStringDelete(m, CFRangeMake(0, 9)); // out of range: ignored, not a crash
    EXPECT_EQ(Utf8(m), "a");
}

TEST(CFStrings, CaseMapping) {
    CFRef<CFMutableStringRef> m(CFStringCreateMutableCopy(nullptr, 0,
                                                          U8("stra\xC3\x9F"
                                                             "e \xC3\xA9t\xC3\xA9")));
    // Upper case can make the text longer: ß becomes SS, so 10 units grow to 11. The lower-case
    // step that follows gives ss, since nothing records that there was a ß.
    CFStringUppercase(m, nullptr);
    EXPECT_EQ(Utf8(m), "STRASSE \xC3\x89T\xC3\x89");
    CFStringLowercase(m, nullptr);
    EXPECT_EQ(Utf8(m), "strasse \xC3\xA9t\xC3\xA9");
    CFStringCapitalize(m, nullptr);
    EXPECT_EQ(Utf8(m), "Strasse \xC3\x89t\xC3\xA9");
}

TEST(CFStrings, Formats) {
    int fortyTwo = 42;
    // The number is passed below as n.get() because a variadic call does not convert a holder
    // object to the raw reference that %@ reads.
    CFRef<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberIntType, &fortyTwo));
    struct Case {
        // Each row builds its string while the table is set up. In the star forms the arguments 4
        // and 2 supply width and precision, giving "   7" and "xy". %2$@ picks its argument by
        // position, null arguments print as (null), and a lone percent sign at the end is kept.
        Str made;
        const char* expected;
    } cases[] = {
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d|%5.2f|%-4s|%x"), -7, 3.14159,
                                      "ab", 255u)),
         "-7| 3.14|ab  |ff"},
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ and %@"), CFSTR("str"), n.get())),
         "str and 42"},
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%2$@ %1$@"), CFSTR("a"),
                                      CFSTR("b"))),
         "b a"},
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%ld %lld %qd %zu %%"), -1L,
                                      1LL << 40, 5LL, size_t(9))),
         "-1 1099511627776 5 9 %"},
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%*d|%.*s|%C"), 4, 7, 2, "xyz",
                                      int(0x20AC))),
         "   7|xy|\xE2\x82\xAC"},
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %s"), nullptr,
                                      (const char*)nullptr)),
         "(null) (null)"},
        {Str(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("100%"))), "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.made), c.expected);
}

TEST(CFStrings, ConstantsAreInternedAndImmortal) {
    CFStringRef a = CFSTR("Interned");
    // Pointers are compared here, not text: equal literals must give the very same object.
    EXPECT_EQ(a, CFSTR("Interned"));
    // Released by hand on purpose: a constant outlives any release.
    CFRelease(a);
    CFRelease(a);
    // Reading the length after two releases shows that the object is still there.
    EXPECT_EQ(CFStringGetLength(a), 8);
    Str copy(CFStringCreateCopy(nullptr, a));
    EXPECT_TRUE(CFEqual(copy, a));
    // Equal strings must have equal hashes however they were made, or a dictionary would miss a
    // key built at run time when it was stored under a constant.
    EXPECT_EQ(CFHash(copy), CFHash(U8("Interned")));
}

// Parsing skips leading spaces, accepts a sign and stops at the first character that does not fit.
// "1e3" is therefore 1 as an integer but 1000 as a double. Integers too large are held at
// 2147483647, and text without a number gives 0, which cannot be told from a real zero.
TEST(CFStrings, NumericValues) {
    struct Case {
        const char* text;
        SInt32 i;
        double d;
    } cases[] = {
        {"42", 42, 42},   {"  -17abc", -17, -17}, {"3.75", 3, 3.75},
        {"1e3", 1, 1000}, {"abc", 0, 0},          {"99999999999", 2147483647, 99999999999.0},
        {"+8", 8, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFStringGetIntValue(U8(c.text)), c.i) << c.text;
        EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(U8(c.text)), c.d) << c.text;
    }
}

TEST(CFStrings, SeparateAndCombine) {
    CFRef<CFArrayRef> parts(
        CFStringCreateArrayBySeparatingStrings(nullptr, U8("a::b::"), CFSTR("::")));
    // Two separators give three parts. The one at the end leaves an empty last part, which is kept
    // so that joining the parts restores the trailing separator.
    ASSERT_EQ(CFArrayGetCount(parts), 3);
    // The array still owns what it returns here, so the reference is used without being released.
    EXPECT_EQ(Utf8((CFStringRef)CFArrayGetValueAtIndex(parts, 1)), "b");
    EXPECT_EQ(CFStringGetLength((CFStringRef)CFArrayGetValueAtIndex(parts, 2)), 0);
    Str joined(CFStringCreateByCombiningStrings(nullptr, parts, CFSTR("/")));
    EXPECT_EQ(Utf8(joined), "a/b/");
    Str sub(CFStringCreateWithSubstring(nullptr, U8("Pelorix"), CFRangeMake(2, 3)));
    EXPECT_EQ(Utf8(sub), "lor");
    // The range would end at 2 + 5 = 7 in a string of 3. It is refused with null rather than
    // shortened to "c".
    EXPECT_EQ(CFStringCreateWithSubstring(nullptr, U8("abc"), CFRangeMake(2, 5)), nullptr);
}

} // namespace

// The script of a language, by the language and, for Chinese, the region; a
// name that only starts like a language is not that language.
TEST(CFStrings, LanguagesGiveTheirScriptEncodings) {
    struct Case {
        const char* language;
        CFStringEncoding script;
    } cases[] = {
        {"ja_JP.UTF-8", kCFStringEncodingMacJapanese},
        {"zh_TW", kCFStringEncodingMacChineseTrad},
        {"zh_CN.GB18030", kCFStringEncodingMacChineseSimp},
        {"zh", kCFStringEncodingMacChineseSimp},
        {"ru_RU.UTF-8", kCFStringEncodingMacCyrillic},
        {"uk_UA", kCFStringEncodingMacUkrainian},
        {"pl_PL@euro", kCFStringEncodingMacCentralEurRoman},
        {"de_DE.UTF-8", kCFStringEncodingMacRoman},
        {"C", kCFStringEncodingMacRoman},
        {"jam", kCFStringEncodingMacRoman},
        {"", kCFStringEncodingMacRoman},
        {nullptr, kCFStringEncodingMacRoman},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PXScriptEncodingOfLanguage(c.language), c.script)
            << (c.language ? c.language : "(null)");
    // An encoding may have a constant and still be unavailable, as Mac Arabic shows, so callers
    // should ask before converting.
    EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingMacRoman));
    EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingUTF8));
    EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingMacArabic))
        << "no conversion table for it here";
}
