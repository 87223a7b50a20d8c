// Versions, random numbers, Pascal strings, substitution, code texts, name
// comparison and the user-facing number, size, duration and date forms.
#include "foundation/PXStrings.h"

#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A Pascal string in a heap block of exactly its own length, so that a read
// past the length byte is caught by the address sanitizer.
std::unique_ptr<unsigned char[]> P(const std::string& s) {
    std::unique_ptr<unsigned char[]> p(new unsigned char[s.size() + 1]);
    // The length byte holds at most 255, so s must not be longer; the longest text passed here is
    // the run of 255 z's.
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.get() + 1, s.data(), s.size());
    return p;
}

// Takes the length from the first byte and not from a terminator, so zero bytes inside the text
// would be kept.
std::string S(ConstStr255Param p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The temporary owns its string until the end of the full expression, so it can be passed straight
// to a call, but a raw reference taken from it must not be kept any longer.
CFRef<CFStringRef> CF(const char* utf8) {
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

// A null string shows as "<null>", so a comparison can tell it from an empty one.
std::string U8(CFStringRef s) {
    if (!s)
        return "<null>";
    char buf[1024];
    EXPECT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
    return buf;
}

} // namespace

TEST(Versions, FormatsEveryDigitLayout) {
    // The low 16 bits hold four digits: two for the main version, one for the minor and one for
    // the third part. 0x0596 loses its leading zero, and a third digit of 0 is left out, so 0x1050
    // gives "10.5". A digit above 9 is written as 0 but still counts as present: 0x104C gives
    // "10.4.0". Higher bits are ignored, as 0xABCD1049 shows.
    struct Case {
        BCDVersion v;
        const char* text;
    } cases[] = {
        {0x1049, "10.4.9"}, {0x1050, "10.5"}, {0x0596, "5.9.6"}, {0x0100, "1.0"},
        {0x104C, "10.4.0"}, {0x0000, "0.0"},  {0xA123, "1.2.3"}, {0xFFFF, "0.0.0"},
        {0x1068, "10.6.8"}, {0x0010, "0.1"},  {0x00F0, "0.0"},   {0xABCD1049, "10.4.9"},
        {0x9999, "99.9.9"}, {0x2000, "20.0"},
    };
    for (const Case& c : cases) {
        Str255 out;
        BCDVersionToPString(c.v, out);
        EXPECT_EQ(S(out), c.text) << std::hex << c.v;
    }
}

TEST(Versions, ParsesTextsAndRejectsNonVersions) {
    struct Case {
        const char* text;
        bool ok;
        BCDVersion v;
    } cases[] = {
        {"10.4.9", true, 0x1049}, {"5.9.6", true, 0x0596},   {"10.5", true, 0x1050},
        {"0.1", true, 0x0010},    {"10.0", true, 0x1000},    {"10.4.11", true, 0x1041},
        {"1.0", true, 0x0100},    {"0.0.1", true, 0x0001},   {"a.b", false, 0},
        {"0.0", false, 0},        {"1", false, 0},           {"", false, 0},
        {"10", false, 0},         {"10.", false, 0},         {"1.", false, 0},
        {".", false, 0},          {"..", false, 0},          {"...", false, 0},
        {"1.2.", true, 0x0120},   {"10.4.", true, 0x1040},   {"x.5", true, 0x0050},
        {"105", false, 0},        {"1.2.3.4", true, 0x0123},
    };
    for (const Case& c : cases) {
        auto p = P(c.text);
        // A marker that no case expects: a refused text must leave it untouched, and an accepted
        // one must replace all 32 bits.
        BCDVersion v = 0xDEADBEEF;
        EXPECT_EQ(bool(PStringToBCDVersion(p.get(), &v)), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.v : 0xDEADBEEF) << c.text;
    }
}

// Versions come from the network: characters after the length byte are
// never taken as part of the text.
TEST(Versions, NeverReadPastTheLength) {
    Str255 buf;
    // The literal is split because a hex escape takes every hex digit after it, so "\x011" would
    // be a single character. The count of 6 is the length byte and the five characters, without
    // the terminator.
    std::memcpy(buf,
                "\x01"
                "1.5.3",
                6);
    BCDVersion v = 0;
    EXPECT_FALSE(PStringToBCDVersion(buf, &v)); // "1" with ".5.3" behind the length
    std::memcpy(buf,
                "\x02"
                "10.5",
                5);
    EXPECT_FALSE(PStringToBCDVersion(buf, &v)); // "10" with ".5" behind it
    std::memcpy(buf,
                "\x04"
                "10.4.9",
                7);
    ASSERT_TRUE(PStringToBCDVersion(buf, &v)); // "10.4", not 10.4.9
    EXPECT_EQ(v, 0x1040u);
    std::memcpy(buf,
                "\x03"
                "1.2.3",
                6);
    ASSERT_TRUE(PStringToBCDVersion(buf, &v)); // "1.2", not 1.2.3
    EXPECT_EQ(v, 0x0120u);
    EXPECT_FALSE(PStringToBCDVersion(nullptr, &v));
}

TEST(Versions, EveryDecimalVersionRoundTrips) {
    // Starts at 1 because 0 is not accepted as a version when read back. Of the values up to
    // 0x9999, the 9999 whose four digits are all decimal are tried.
    for (BCDVersion v = 1; v <= 0x9999; ++v) {
        // A digit above 9 is written as 0, so such a value could not come back unchanged.
        if (((v >> 12) & 0xF) > 9 || ((v >> 8) & 0xF) > 9 || ((v >> 4) & 0xF) > 9 || (v & 0xF) > 9)
            continue;
        Str255 text;
        BCDVersionToPString(v, text);
        BCDVersion back = 0;
        ASSERT_TRUE(PStringToBCDVersion(text, &back)) << S(text);
        ASSERT_EQ(back, v) << S(text);
    }
}

TEST(Versions, CFStringForms) {
    CFRef<CFStringRef> s(CopyBCDVersionAsCFString(0x0596));
    EXPECT_EQ(U8(s), "5.9.6");
    BCDVersion v = 0;
    EXPECT_TRUE(CFStringToBCDVersion(CF("10.6.8"), &v));
    EXPECT_EQ(v, 0x1068u);
    EXPECT_FALSE(CFStringToBCDVersion(CF("1"), &v));
    EXPECT_FALSE(CFStringToBCDVersion(nullptr, &v));
    // These 400 characters exceed the 255 of a Pascal string, and without a dot they are no
    // version either, so the call has to cope with the length and answer false.
    std::string longText(400, '9');
    EXPECT_FALSE(CFStringToBCDVersion(CF(longText.c_str()), &v));
}

TEST(Random, ExactSequence) {
    SetRandomSeed(0);
    // Each number is the state times 131415821 plus 907633387, so the seed 0 gives the added
    // constant itself.
    EXPECT_EQ(GetRandomNumber(), 907633387);
    // Worked out in 64 bits and then cut to 32, as a check that does not rely on 32-bit wrapping.
    UInt32 expected = UInt32((uint64_t(907633387) * 131415821u + 907633387u) & 0xFFFFFFFFu);
    EXPECT_EQ(GetRandomNumber(), SInt32(expected));
    // The state wraps modulo 2^32 and is handed out as a signed value.
    SetRandomSeed(0xFFFFFFFFu);
    // The seed is -1 modulo 2^32, so the result is 907633387 - 131415821 = 776217566.
    UInt32 wrapped = UInt32(0xFFFFFFFFu * 131415821u + 907633387u);
    EXPECT_EQ(GetRandomNumber(), SInt32(wrapped));
}

// Start-up seeds this same generator, not one of its own.
TEST(Random, StartUpSeedFeedsTheProgramGenerator) {
    SetRandomSeed(0);
    EXPECT_EQ(GetRandomNumber(), 907633387);
    // The first number after a seed depends on that seed alone, not on the numbers drawn before.
    SetRandomSeed(12345);
    EXPECT_EQ(GetRandomNumber(), SInt32(UInt32(12345u * 131415821u + 907633387u)));
}

TEST(PascalStrings, AppendCopyEqual) {
    Str255 result;
    auto a = P("Pelo"), b = P("rix");
    AppendPascalString(a.get(), b.get(), result);
    EXPECT_EQ(S(result), "Pelorix");

    // Cut at 255 characters.
    auto long1 = P(std::string(200, 'a')), long2 = P(std::string(100, 'b'));
    AppendPascalString(long1.get(), long2.get(), result);
    // The sum of 300 would wrap to 44 in the length byte, so the second string is cut after 55
    // characters instead.
    EXPECT_EQ(result[0], 255);
    EXPECT_EQ(S(result), std::string(200, 'a') + std::string(55, 'b'));

    // The result may be one of the inputs.
    Str255 same;
    CopyPascalString(a.get(), same);
    // The first four characters already stand in place and three are added behind them. The old
    // length has to be read before 7 is written over it.
    AppendPascalString(same, b.get(), same);
    EXPECT_EQ(S(same), "Pelorix");

    // Nothing is written when any pointer is null.
    result[0] = 7;
    AppendPascalString(nullptr, b.get(), result);
    AppendPascalString(a.get(), nullptr, result);
    EXPECT_EQ(result[0], 7);
    // There is no result to check here; the call only has to return.
    AppendPascalString(a.get(), b.get(), nullptr);

    // Equality needs the same length and the same case.
    EXPECT_TRUE(EqualPascalStrings(a.get(), P("Pelo").get()));
    EXPECT_FALSE(EqualPascalStrings(a.get(), P("pelo").get()));
    EXPECT_FALSE(EqualPascalStrings(a.get(), P("Pel").get()));
}

TEST(PascalStrings, SubstituteParam) {
    // The table keeps a pointer into this string, so it has to outlive the cases.
    const std::string zs(255, 'z');
    // Every ^0 is replaced, and a ^ before anything else is dropped: "^1 files" becomes "1 files",
    // and "^^0" loses its first ^ and then becomes "R". The result is cut at 255 characters, so in
    // the last row "a" and 254 z's fill it and the "b" is lost.
    struct Case {
        const char* templ;
        const char* replacement;
        std::string result;
    } cases[] = {
        {"Version ^0 is out", "5.9.6", "Version 5.9.6 is out"},
        {"^1 files", "x", "1 files"},
        {"^0 and ^0", "A", "A and A"},
        {"ends with ^", "x", "ends with "},
        {"^^0", "R", "R"},
        {"no marker", "x", "no marker"},
        {"", "x", ""},
        {"^0", "", ""},
        {"a^0b", zs.c_str(), "a" + std::string(254, 'z')},
    };
    for (const Case& c : cases) {
        // The substitution happens in place, so the template needs the room of a full Str255 and
        // not just its own length.
        Str255 templ;
        CStringToPString(c.templ, templ);
        auto r = P(c.replacement);
        SubstitutePStringParam(r.get(), templ);
        EXPECT_EQ(S(templ), c.result) << c.templ;
    }
}

TEST(Substitution, CFStringParams) {
    // Unlike the Pascal form, this one replaces only the first marker of each kind and leaves the
    // rest in the text. The replacement for ^0 goes in first: "^1 of ^0" becomes "^1 of Dock" and
    // then "Item of Dock".
    struct Case {
        const char* templ;
        const char* p0;
        const char* p1;
        const char* result;
    } cases[] = {
        {"^1 of ^0", "Dock", "Item", "Item of Dock"},
        {"^0 and ^0", "A", "B", "A and ^0"}, // only the first marker
        {"plain text", "A", "B", "plain text"},
        {"^0^1", "A", "B", "AB"},
        {"^1", "A", "B", "B"},
        {"^0", "A^1", "B", "AB"}, // the second marker is looked for after the first replacement
    };
    for (const Case& c : cases) {
        CFRef<CFStringRef> r(CreateStringWithTwoParams(CF(c.p0), CF(c.p1), CF(c.templ)));
        EXPECT_EQ(U8(r), c.result) << c.templ;
    }
    auto templ = CF("Can't open ^0.");
    CFRef<CFStringRef> one(CreateStringWithParam(CF("Notes"), templ));
    EXPECT_EQ(U8(one), "Can't open Notes.");
    // A template without markers comes back as an equal string the caller owns.
    auto plain = CF("plain");
    CFRef<CFStringRef> copy(CreateStringWithParam(CF("x"), plain));
    EXPECT_TRUE(CFEqual(copy, plain));
    // A null template gives null, whereas a template without markers gives a copy.
    EXPECT_EQ(CreateStringWithParam(CF("x"), nullptr), nullptr);
}

TEST(Numbers, DecimalTexts) {
    // The smallest value is here because its positive counterpart, 2147483648, does not fit 32
    // bits, so code that negates first would go wrong.
    struct Case {
        SInt32 value;
        const char* text;
    } cases[] = {{0, "0"},
                 {-1, "-1"},
                 {1234567, "1234567"},
                 {INT32_MAX, "2147483647"},
                 {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        CFRef<CFStringRef> a(LongToCFString(c.value)), b(NumToCFString(c.value));
        EXPECT_EQ(U8(a), c.text);
        EXPECT_EQ(U8(b), c.text);
        Str255 p;
        NumToString(c.value, p);
        EXPECT_EQ(S(p), c.text);
        // A start value that is not among the cases, so a call that writes nothing is noticed.
        SInt32 back = 7;
        StringToNum(p, &back);
        EXPECT_EQ(back, c.value);
    }
    SInt32 v = 0;
    // Reading stops at the first character that is no digit, and what came before it counts.
    StringToNum(P("12ab").get(), &v);
    EXPECT_EQ(v, 12);
    // v still holds 12 from the line above, so 0 shows that an empty text does write a result.
    StringToNum(P("").get(), &v);
    EXPECT_EQ(v, 0);
}

TEST(FourCharCodes, TextForms) {
    // A text must have exactly four characters, and a trailing space is one of them. Anything else
    // gives 0, which therefore stands for no code.
    EXPECT_EQ(OSTypeFromCFString(CF("Dock")), FourCC("Dock"));
    EXPECT_EQ(OSTypeFromCFString(CF("????")), FourCC("????"));
    EXPECT_EQ(OSTypeFromCFString(CF("Top ")), FourCC("Top "));
    EXPECT_EQ(OSTypeFromCFString(nullptr), 0u);
    EXPECT_EQ(OSTypeFromCFString(CF("Doc")), 0u);
    EXPECT_EQ(OSTypeFromCFString(CF("Docks")), 0u);
    // Characters outside Mac Roman have no code.
    EXPECT_EQ(OSTypeFromCFString(CF("\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87")), 0u);

    // The round trip has to keep the space in "psn " and the question marks, as they are part of
    // the code.
    for (OSType t : {FourCC("Dock"), FourCC("????"), FourCC("psn "), FourCC("APPL")}) {
        CFRef<CFStringRef> s(CreateCFStringFromOSType(t));
        EXPECT_EQ(CFStringGetLength(s), 4);
        EXPECT_EQ(OSTypeFromCFString(s), t);
    }
    CFRef<CFStringRef> dock(CreateCFStringFromOSType(FourCC("Dock")));
    EXPECT_EQ(U8(dock), "Dock");
    // The code 0 still becomes a text of four characters, so the length is checked and not the
    // wording.
    CFRef<CFStringRef> zero(CreateCFStringFromOSType(0));
    EXPECT_EQ(CFStringGetLength(zero), 4);
}

TEST(Conversions, HFSNamesAndEncodedData) {
    HFSUniStr255 name;
    // With true the colon, the path separator of HFS, is replaced by "-"; with false it stays. The
    // length is 3 either way.
    EXPECT_EQ(CFStringToHFSUniStr255(CF("a:b"), &name, true), noErr);
    EXPECT_EQ(name.length, 3);
    EXPECT_EQ(name.unicode[1], '-');
    EXPECT_EQ(CFStringToHFSUniStr255(CF("a:b"), &name, false), noErr);
    EXPECT_EQ(name.unicode[1], ':');
    // A name of 300 characters is cut to the 255 that the structure holds, without an error.
    EXPECT_EQ(CFStringToHFSUniStr255(CF(std::string(300, 'n').c_str()), &name, false), noErr);
    EXPECT_EQ(name.length, 255);
    // An empty name is a bad name, while a null pointer is a bad parameter; the two errors keep
    // them apart.
    EXPECT_EQ(CFStringToHFSUniStr255(CF(""), &name, false), bdNamErr);
    EXPECT_EQ(CFStringToHFSUniStr255(nullptr, &name, false), paramErr);
    EXPECT_EQ(CFStringToHFSUniStr255(CF("x"), nullptr, false), paramErr);

    // Naming the byte order asks for bare units: two characters of two bytes make 4, where a mark
    // would make 6.
    CFRef<CFDataRef> utf16(CopyCFStringAsEncodedData(CF("ab"), kCFStringEncodingUTF16BE));
    ASSERT_TRUE(utf16);
    EXPECT_EQ(CFDataGetLength(utf16), 4); // no byte-order mark
    // Big-endian, so the first unit is 00 61 and the letter is in the second byte.
    EXPECT_EQ(CFDataGetBytePtr(utf16)[1], 'a');
    // The euro sign has no place in ASCII. The result is null instead of a text with the character
    // replaced or left out.
    EXPECT_EQ(CopyCFStringAsEncodedData(CF("\xE2\x82\xAC"), kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CopyCFStringAsEncodedData(nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(Conversions, GuessTextEncoding) {
    // The byte-order mark at the start decides. The first two texts need an explicit length, as
    // they contain zero bytes that would end a C string. The two bytes EF BB are only part of the
    // UTF-8 mark, so they fall back to the application's encoding, as do plain and empty texts.
    struct Case {
        std::string bytes;
        CFStringEncoding enc;
    } cases[] = {
        {std::string("\x00\x00\xFE\xFF", 4), kCFStringEncodingUnicode},
        {std::string("\xFF\xFE\x00\x00", 4), kCFStringEncodingUnicode},
        {"\xFE\xFF", kCFStringEncodingUnicode},
        {"\xFF\xFEx", kCFStringEncodingUnicode},
        {"\xEF\xBB\xBFtext", kCFStringEncodingUTF8},
        {"\xEF\xBB", GetAppTextEncoding()},
        {"plain", GetAppTextEncoding()},
        {"", GetAppTextEncoding()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuessTextEncodingFromBytes(c.bytes.data(), Size(c.bytes.size())), c.enc);
    // A null pointer falls back in the same way even though the length claims 4 bytes.
    EXPECT_EQ(GuessTextEncodingFromBytes(nullptr, 4), GetAppTextEncoding());
}

TEST(Trimming, SlashParenthesesAndURLs) {
    // Neither trimming may leave an empty text: "/" keeps its slash, and "(3)" and "(3) " stay
    // whole because no name follows. The prefix counts only at the very start and with its closing
    // parenthesis.
    struct Trim {
        const char* in;
        const char* noSlash;
        const char* noPrefix;
    } trims[] = {
        {"/usr/", "/usr", "/usr/"},
        {"/", "/", "/"},
        {"ab", "ab", "ab"},
        {"(3) Name", "(3) Name", "Name"},
        {"(3)", "(3)", "(3)"},
        {"(3) ", "(3) ", "(3) "},
        {"(3) x/", "(3) x", "x/"},
        {"x (3) y", "x (3) y", "x (3) y"},
        {"(no close", "(no close", "(no close"},
    };
    for (const Trim& t : trims) {
        CFRef<CFStringRef> a(CopyStringWithoutTrailingSlash(CF(t.in)));
        CFRef<CFStringRef> b(CopyStringWithoutParenthesizedPrefix(CF(t.in)));
        EXPECT_EQ(U8(a), t.noSlash) << t.in;
        EXPECT_EQ(U8(b), t.noPrefix) << t.in;
    }
    EXPECT_EQ(CopyStringWithoutTrailingSlash(nullptr), nullptr);
    EXPECT_EQ(CopyStringWithoutParenthesizedPrefix(nullptr), nullptr);

    // Before the first colon there must be a scheme that starts with a letter; "+", "-" and "."
    // may follow in it, but "_" may not. After the colon nothing is required, as in "mailto:", but
    // a space or a control character there refuses the text.
    struct URL {
        const char* text;
        bool url;
    } urls[] = {{"abc:def", true},  {"x-y.z:a/b", true}, {"abc:d e", false}, {"3abc:x", false},
                {":x", false},      {"abc", false},      {"", false},        {"mailto:", true},
                {"a:b\x7F", false}, {"a+b:c:d", true},   {"a_b:c", false}};
    for (const URL& u : urls)
        EXPECT_EQ(bool(LooksLikeURL(CF(u.text))), u.url) << u.text;
    EXPECT_FALSE(LooksLikeURL(nullptr));
    // The search is exact about case, and an empty text is contained in none.
    EXPECT_TRUE(CFStringContainsString(CF("Pelorix"), CF("lor")));
    EXPECT_FALSE(CFStringContainsString(CF("Pelorix"), CF("LOR")));
    EXPECT_FALSE(CFStringContainsString(CF("Pelorix"), CF("")));
}

TEST(Collation, EquivalenceAndSorting) {
    // Set before the first comparison, as the expected order holds for this locale.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // Sorting and equivalence answer different questions: "ABC" and "abc" sort as equal but are
    // not equivalent. Digits are compared as numbers, so "file2" comes before "file10" although
    // the character 2 is greater than 1.
    struct Case {
        const char* a;
        const char* b;
        int sorting;
        bool equivalent;
    } cases[] = {
        {"file2", "file10", -1, false},
        {"Item 9", "Item 10", -1, false},
        {"ABC", "abc", 0, false},
        {"abc", "abd", -1, false},
        {"caf\xC3\xA9", "cafe\xCC\x81", 0, true},      // composed and decomposed
        {"\xEF\xBC\xA1", "A", 0, true},                // full-width A
        {"resume", "r\xC3\xA9sum\xC3\xA9", -1, false}, // diacritics count
        {"a-b", "ab", -1, false},                      // punctuation counts
        {"a b", "ab", -1, false},                      // so do spaces
        {"Mail", "Mail", 0, true},
        {"a\x01"
         "b",
         "ab", 0, true},      // control characters are ignorable
        {"", "a", -1, false}, // empty strings use the fallback
        {"b", "", 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFStringCompareForSorting(CF(c.a), CF(c.b)), c.sorting) << c.a << " " << c.b;
        // The result is turned into a bool, so any nonzero value counts as true.
        EXPECT_EQ(bool(CFStringIsEquivalent(CF(c.a), CF(c.b))), c.equivalent) << c.a;
    }
    // Null sorts before any text and level with another null, so a list with gaps still has a
    // definite order.
    EXPECT_EQ(CFStringCompareForSorting(nullptr, nullptr), 0);
    EXPECT_EQ(CFStringCompareForSorting(nullptr, CF("a")), -1);
    EXPECT_EQ(CFStringCompareForSorting(CF("a"), nullptr), 1);
    EXPECT_FALSE(CFStringIsEquivalent(nullptr, CF("a")));
    EXPECT_TRUE(CFStringIsEquivalent(CF(""), CF("")));
    // Case alone makes this comparison nonzero, while CFStringCompareForSorting gives 0 for such a
    // pair.
    EXPECT_EQ(CFStringCompareEquivalent(CF("abc"), CF("ABC")) != 0, true);

    EXPECT_TRUE(CFStringHasEquivalentPrefix(CF("caf\xC3\xA9 noir"), CF("caf\xC3\xA9")));
    // The literal is split because B and C are hex digits and would otherwise become part of the
    // escape before them.
    EXPECT_TRUE(CFStringHasEquivalentPrefix(CF("\xEF\xBC\xA1"
                                               "BC"),
                                            CF("AB"))); // full-width A
    // A text shorter than the prefix cannot have it, and its case differs here as well.
    EXPECT_FALSE(CFStringHasEquivalentPrefix(CF("Caf"), CF("caf\xC3\xA9")));
    EXPECT_FALSE(CFStringHasEquivalentPrefix(CF("CAFE"), CF("cafe")));
    EXPECT_FALSE(CFStringHasEquivalentPrefix(nullptr, CF("a")));

    // Each comparison follows the locale of the moment: Swedish sorts a-umlaut
    // as a letter of its own after "z".
    EXPECT_EQ(CFStringCompareForSorting(CF("\xC3\xA4"), CF("z")), kCFCompareLessThan);
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(CFStringCompareForSorting(CF("\xC3\xA4"), CF("z")), kCFCompareGreaterThan);
    // Going back to the first locale shows that nothing of the Swedish order was kept, and
    // restores the setting for the tests that follow.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(CFStringCompareForSorting(CF("\xC3\xA4"), CF("z")), kCFCompareLessThan);
}

// A bundle of our own, so the tests do not depend on the program's wording.
class StringLists : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps two runs at the same time out of each other's
        // directory.
        root_ = std::filesystem::temp_directory_path() / ("strings-" + std::to_string(getpid()));
        std::filesystem::path lists = root_ / "Contents" / "Resources" / "Strings";
        std::filesystem::create_directories(lists);
        std::ofstream out(lists / "128.plist");
        // Items 32 to 34 are the units and 44 and 45 the words for bytes that ByteSizes expects.
        // Items 1 and 2 serve the parameter and decomposition checks.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>32</key><string>KB</string><key>33</key><string>MB</string>"
            << "<key>34</key><string>GB</string><key>44</key><string>byte</string>"
            << "<key>45</key><string>bytes</string>"
            << "<key>1</key><string>Open \xE2\x80\x9C^0\xE2\x80\x9D?</string>"
            << "<key>2</key><string>caf\xC3\xA9</string></dict></plist>\n";
        // Closed before the lists are read, as part of the text could still be in the stream's
        // buffer.
        out.close();
        PXSetBundlePath(root_.c_str());
        // Lists read from an earlier bundle would otherwise answer in place of this file.
        PXFlushStringLists();
    }
    void TearDown() override {
        PXSetBundlePath(nullptr);
        // Flushed again, so later tests do not get texts from the bundle that is about to be
        // removed.
        PXFlushStringLists();
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_F(StringLists, ItemsParamsAndDecomposedForms) {
    CFRef<CFStringRef> item(CopyIndStringAsCFString(128, 32));
    EXPECT_EQ(U8(item), "KB");
    // A missing item and a missing list both give an empty string and not null, so a caller can
    // use the result without a test for null.
    CFRef<CFStringRef> missing(CopyIndStringAsCFString(128, 99));
    ASSERT_TRUE(missing);
    EXPECT_EQ(CFStringGetLength(missing), 0);
    CFRef<CFStringRef> noList(CopyIndStringAsCFString(4000, 1));
    EXPECT_EQ(U8(noList), "");
    CFRef<CFStringRef> param(CopyIndStringWithParam(128, 1, CF("Notes")));
    EXPECT_EQ(U8(param), "Open \xE2\x80\x9CNotes\xE2\x80\x9D?");
    CFRef<CFMutableStringRef> decomposed(CopyIndStringAsDecomposedCFString(128, 2));
    ASSERT_TRUE(decomposed);
    // The stored text has four characters with a composed e-acute. Decomposed it has five, the
    // last being the combining accent U+0301.
    EXPECT_EQ(CFStringGetLength(decomposed), 5);
    EXPECT_EQ(CFStringGetCharacterAtIndex(decomposed, 4), 0x0301);
}

TEST_F(StringLists, ByteSizes) {
    setenv("LC_ALL", "de_DE.UTF-8", 1); // sizes use the system locale, not the user's
    // The KB value is cut to a whole number: 1048575 bytes are 1023.999 KB and show as 1,023. From
    // MB on it is rounded to one decimal, so 1073741823 bytes, just under 1024 MB, show as 1,024
    // MB. GB is the largest unit, so 5 * 2^40 bytes give 5,120 GB. The comma stays although the
    // locale is German.
    struct Case {
        UInt64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1 KB"},
        {1048575, "1,023 KB"},
        {1572864, "1.5 MB"},
        {1048576, "1 MB"},
        {1073741823, "1,024 MB"},
        {1073741824, "1 GB"},
        {UInt64(5) << 40, "5,120 GB"},
    };
    for (const Case& c : cases) {
        CFRef<CFStringRef> text(CopyByteSizeAsCFString(c.bytes));
        EXPECT_EQ(U8(text), c.text) << c.bytes;
    }
}

TEST(Percentages, DictionaryValues) {
    CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dict, CFSTR("half"), CFSTR("50%"));
    CFDictionarySetValue(dict, CFSTR("real"), CFSTR("12.5%"));
    CFDictionarySetValue(dict, CFSTR("bare"), CFSTR("%"));
    CFDictionarySetValue(dict, CFSTR("plain"), CFSTR("50"));
    // A number object instead of a string: its key must be refused because of its type.
    SInt32 one = 0;
    CFRef<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &one));
    CFDictionarySetValue(dict, CFSTR("number"), number);
    double d = -1;
    EXPECT_TRUE(GetDictionaryPercentValue(dict, CFSTR("real"), kCFNumberDoubleType, &d));
    EXPECT_DOUBLE_EQ(d, 12.5);
    float f = -1;
    EXPECT_TRUE(GetDictionaryPercentValue(dict, CFSTR("real"), kCFNumberFloatType, &f));
    EXPECT_FLOAT_EQ(f, 12.5f);
    SInt32 i = -1;
    EXPECT_TRUE(GetDictionaryPercentValue(dict, CFSTR("half"), kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 50);
    // A 16-bit result is refused, although the same value is accepted as a 32-bit one above.
    SInt16 s = -1;
    EXPECT_FALSE(GetDictionaryPercentValue(dict, CFSTR("half"), kCFNumberSInt16Type, &s));
    for (const char* key : {"bare", "plain", "number", "missing"}) {
        // Reset for each key, so the check after the call shows that a refusal writes nothing. The
        // keys stand for a sign without digits, digits without a sign, a value that is no string,
        // and no value.
        i = -1;
        EXPECT_FALSE(GetDictionaryPercentValue(dict, CF(key), kCFNumberSInt32Type, &i)) << key;
        EXPECT_EQ(i, -1);
    }
}

TEST(Formatting, Durations) {
    // Minutes get a leading zero only when hours stand before them: 307 gives 5:07, while 3907 =
    // 3600 + 5 * 60 + 7 gives 1:05:07. Hours do not turn into days, so 360000 seconds are
    // 100:00:00. The last case needs hours of more than 32 bits.
    struct Case {
        UInt64 seconds;
        const char* text;
    } cases[] = {{0, "0:00"},           {5, "0:05"},
                 {65, "1:05"},          {307, "5:07"},
                 {3599, "59:59"},       {3600, "1:00:00"},
                 {3725, "1:02:05"},     {3907, "1:05:07"},
                 {360000, "100:00:00"}, {UInt64(1) << 62, "1281023894007607:45:04"}};
    for (const Case& c : cases) {
        CFRef<CFStringRef> text(CopyDurationAsCFString(c.seconds));
        EXPECT_EQ(U8(text), c.text) << c.seconds;
    }
}

TEST(Formatting, NumbersFollowTheLocale) {
    // The plain form takes its separators from the locale. The fraction form writes a value such
    // as 0.004 as 1/250 and rounds the divisor: 1 / 0.3 is 3.33, hence 1/3. Zero, -2 and 1234.5
    // come out as in the plain form.
    struct Case {
        const char* locale;
        double value;
        const char* user;
        const char* fraction;
    } cases[] = {
        {"en_US.UTF-8", 1234.5, "1,234.5", "1,234.5"},
        {"de_DE.UTF-8", 1234.5, "1.234,5", "1.234,5"},
        {"en_US.UTF-8", 0.004, "0.004", "1/250"},
        {"de_DE.UTF-8", 0.004, "0,004", "1/250"},
        {"en_US", 0.3, "0.3", "1/3"},
        {"en_US", 0, "0", "0"},
        {"en_US", -2, "-2", "-2"},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        CFRef<CFStringRef> user(CopyDoubleAsCFString(c.value));
        CFRef<CFStringRef> fraction(CopyDoubleAsFractionCFString(c.value));
        EXPECT_EQ(U8(user), c.user) << c.locale << " " << c.value;
        EXPECT_EQ(U8(fraction), c.fraction) << c.locale << " " << c.value;
    }
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Still under the German locale, which would group with dots: this form uses commas
    // regardless.
    CFRef<CFStringRef> grouped(NumToCommaSeparatedCFString(-1234567));
    EXPECT_EQ(U8(grouped), "-1,234,567");
    // A decimal that rounds to 0 is dropped together with its point: 1.0 gives "1", and 1023.99
    // rounds to 1024.0 and gives "1,024".
    struct OneDecimal {
        double value;
        const char* text;
    } oneDecimal[] = {{1.5, "1.5"}, {1.0, "1"}, {1.26, "1.3"}, {1023.99, "1,024"}};
    for (const OneDecimal& c : oneDecimal) {
        CFRef<CFStringRef> text(CopyDoubleWithOneDecimalAsCFString(c.value));
        EXPECT_EQ(U8(text), c.text);
    }
}

TEST(Formatting, DatesAndImageDates) {
    setenv("LC_ALL", "en_US.UTF-8", 1);
    // The time is shown in the local zone, so the zone is fixed for the checks on the text to hold
    // on any machine.
    setenv("TZ", "UTC", 1);
    UTCDateTime parsed{};
    // The refused texts fail in different ways: no time, dashes in the date, and 19 characters,
    // the right number, that are no digits.
    EXPECT_FALSE(ParseExifDateTime(CF("2008:01:02"), &parsed));
    EXPECT_FALSE(ParseExifDateTime(CF("2008-01-02 03:04:05"), &parsed));
    EXPECT_FALSE(ParseExifDateTime(CF("garbage text here!!"), &parsed));
    EXPECT_FALSE(ParseExifDateTime(nullptr, &parsed));
    // Only the first 19 characters are read as the date and time; the words after them do no harm.
    ASSERT_TRUE(ParseExifDateTime(CF("2008:01:02 03:04:05 and more"), &parsed));
    // The years 2001 to 2007 have 2556 days, as 2004 is a leap year, and January 1 makes 2557.
    // With 86400 seconds a day, 2557 * 86400 + 11045 = 220935845.
    CFAbsoluteTime at = 0;
    ASSERT_EQ(UCConvertUTCDateTimeToCFAbsoluteTime(&parsed, &at), noErr);
    // 2008-01-02 03:04:05 UTC is 2557 days and 11045 seconds after 2001-01-01.
    EXPECT_DOUBLE_EQ(at, 220935845.0);

    CFRef<CFStringRef> shown(CopyAbsoluteTimeAsCFString(at));
    std::string text = U8(shown);
    // Only parts of the text are looked for, as the way date and time are joined depends on the
    // locale data.
    EXPECT_NE(text.find("Wednesday, January 2, 2008"), std::string::npos) << text;
    EXPECT_NE(text.find("3:04"), std::string::npos) << text;
    CFRef<CFStringRef> fromUTC(CopyDateTimeAsCFString(&parsed));
    // Both routes start from the same moment and must give the same text to the last character.
    EXPECT_EQ(U8(fromUTC), text);
    EXPECT_EQ(CopyDateTimeAsCFString(nullptr), nullptr);
}

TEST(Geometry, FitAndBlend) {
    // The rectangle keeps its proportions and is centred in dst. In the first case the factor is
    // the smaller of 100/10 and 100/20, so 5 gives 50 by 100 with (100 - 50) / 2 = 25 to the left.
    // Without enlarge, a smaller one keeps its size and a larger one still shrinks. The origin of
    // src has no effect.
    struct Fit {
        CGRect src, dst;
        bool enlarge;
        CGRect out;
    } fits[] = {
        {{{0, 0}, {10, 20}}, {{0, 0}, {100, 100}}, true, {{25, 0}, {50, 100}}},
        {{{0, 0}, {10, 20}}, {{0, 0}, {100, 100}}, false, {{45, 40}, {10, 20}}},
        {{{5, 5}, {200, 100}}, {{10, 10}, {100, 100}}, false, {{10, 35}, {100, 50}}},
        {{{0, 0}, {3, 3}}, {{0, 0}, {10, 4}}, true, {{3, 0}, {4, 4}}},
    };
    for (const Fit& f : fits) {
        CGRect out;
        FitRectInRect(&f.src, &f.dst, &out, f.enlarge);
        EXPECT_FLOAT_EQ(out.origin.x, f.out.origin.x);
        EXPECT_FLOAT_EQ(out.origin.y, f.out.origin.y);
        EXPECT_FLOAT_EQ(out.size.width, f.out.size.width);
        EXPECT_FLOAT_EQ(out.size.height, f.out.size.height);
    }
    RGBColor first{65535, 0, 1000}, second{0, 65535, 1000}, out;
    // The weight runs from 0, all first, to 15, all second. At 5 the red part is 65535 * 10 / 15 =
    // 43690 and the green part 65535 * 5 / 15 = 21845; the blue part, equal in both colours, stays
    // 1000.
    BlendRGBColors(&first, &second, 0, &out);
    EXPECT_EQ(out, first);
    BlendRGBColors(&first, &second, 15, &out);
    EXPECT_EQ(out, second);
    BlendRGBColors(&first, &second, 5, &out);
    EXPECT_EQ(out, (RGBColor{43690, 21845, 1000}));
    BlendRGBColors(&first, &second, 14, &out); // truncates toward zero
    EXPECT_EQ(out, (RGBColor{4369, 61166, 1000}));
}

// A menu item keeps a string as its UTF-16 units, without a terminator, and
// gives them back as they were; no string is refused.
TEST(MenuStrings, AnItemKeepsTheStringsUnits) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(400, 0, &menu), noErr);
    ASSERT_EQ(AppendMenuItemTextWithCFString(menu, CFSTR("Item"), 0, 0, nullptr), noErr);
    // Two of the units lie outside ASCII, so storing the text in another encoding would change its
    // size or content.
    const UniChar expected[] = {'D', 0x00E9, 'j', 0x00E0};
    CFRef<CFStringRef> text(CFStringCreateWithCharacters(nullptr, expected, 4));
    ASSERT_EQ(SetMenuItemCFStringProperty(menu, 1, FourCC("Test"), FourCC("Name"), text), noErr);
    UInt32 size = 0;
    ASSERT_EQ(GetMenuItemPropertySize(menu, 1, FourCC("Test"), FourCC("Name"), &size), noErr);
    // Four units of two bytes make 8; a stored terminator would show up here as 10.
    ASSERT_EQ(size, sizeof expected);
    UniChar read[4] = {};
    ASSERT_EQ(GetMenuItemProperty(menu, 1, FourCC("Test"), FourCC("Name"), size, nullptr, read),
              noErr);
    EXPECT_EQ(std::memcmp(read, expected, sizeof expected), 0);
    // A null string is refused, and the next check shows that no empty property is left behind
    // under that tag.
    EXPECT_EQ(SetMenuItemCFStringProperty(menu, 1, FourCC("Test"), FourCC("Gone"), nullptr),
              paramErr);
    EXPECT_NE(GetMenuItemPropertySize(menu, 1, FourCC("Test"), FourCC("Gone"), &size), noErr);
    ReleaseMenu(menu);
}
