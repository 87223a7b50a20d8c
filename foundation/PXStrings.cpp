/*
 * Turns values into text and back, for length-prefixed byte strings as well as CFStrings:
 * versions, integers, four-character codes, sizes, durations and dates. It also fills in ^0 and ^1
 * markers, compares strings by collation, and does small sums on colours and rectangles. Most
 * conversions between the two kinds of string use the one encoding that GetAppTextEncoding settles
 * at its first call. Apart from that encoding, only the random generator keeps state between
 * calls. A CFString or CFData returned from here belongs to the caller, who must release it.
 */
#include "foundation/PXStrings.h"

#include "foundation/PXDictionaries.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/locale/Locale.h"
#include "platform/resources/StringLists.h"
#include "platform/unicode/Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

// ---- Versions ----

namespace {

// A nibble of 10 to 15 is no decimal digit and comes out as '0'.
char BCDDigitChar(UInt32 digit) {
    return (digit >= 1 && digit <= 9) ? char('0' + digit) : '0';
}

// A version digit: '1' to '9' count, anything else (including '0') is 0.
// Positions past the text's length count as 0 too.
UInt32 VersionDigitAt(ConstStr255Param s, int pos) {
    if (pos < 1 || pos > s[0])
        return 0;
    UInt8 c = s[pos];
    return (c >= '1' && c <= '9') ? UInt32(c - '0') : 0;
}

bool IsDotAt(ConstStr255Param s, int pos) {
    return pos >= 1 && pos <= s[0] && s[pos] == '.';
}

} // namespace

// The low 16 bits hold four nibbles, of which the first two form the major number. A leading zero
// and a zero last part are left out: 0x1052 gives "10.5.2" and 0x0120 gives "1.2". Bits above the
// low 16 are ignored.
void BCDVersionToPString(BCDVersion version, Str255 out) {
    UInt32 t = (version >> 12) & 0xF, u = (version >> 8) & 0xF;
    UInt32 m = (version >> 4) & 0xF, b = version & 0xF;
    UInt8 n = 0;
    if (t >= 1 && t <= 9)
        out[++n] = UInt8(BCDDigitChar(t));
    out[++n] = UInt8(BCDDigitChar(u));
    out[++n] = '.';
    out[++n] = UInt8(BCDDigitChar(m));
    if (b != 0) {
        out[++n] = '.';
        out[++n] = UInt8(BCDDigitChar(b));
    }
    out[0] = n;
}

// The place of the first dot tells a one-digit major number from a two-digit one. "10.4.8" has it
// at position 3 and gives 1 * 4096 + 0 * 256 + 4 * 16 + 8 = 0x1048. Each later part is a single
// digit at a fixed position and what follows is not looked at, so "1.25" reads as 1.2.
Boolean PStringToBCDVersion(ConstStr255Param s, BCDVersion* out) {
    if (!s || !out)
        return false;
    const int n = s[0];
    UInt32 t, u, m, b;
    // n > 2 asks for at least one character after the dot, so "1." is refused.
    if (IsDotAt(s, 2) && n > 2) {
        t = 0;
        u = VersionDigitAt(s, 1);
        m = VersionDigitAt(s, 3);
        b = (n > 4 && IsDotAt(s, 4)) ? VersionDigitAt(s, 5) : 0;
    } else {
        if (!IsDotAt(s, 3) || n <= 3)
            return false;
        t = VersionDigitAt(s, 1);
        u = VersionDigitAt(s, 2);
        m = VersionDigitAt(s, 4);
        b = (n > 5 && IsDotAt(s, 5)) ? VersionDigitAt(s, 6) : 0;
    }
    // Characters that are not digits have been read as 0, so an all-zero result cannot be told
    // from text without a version; "0.0" is refused with it, and *out stays as it was.
    if (t == 0 && u == 0 && m == 0 && b == 0)
        return false;
    *out = t * 4096 + u * 256 + m * 16 + b;
    return true;
}

CFStringRef CopyBCDVersionAsCFString(BCDVersion version) {
    Str255 text;
    BCDVersionToPString(version, text);
    return CFStringCreateWithPascalString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
}

// Text that does not fit in 255 bytes or has no Mac Roman form fails here, before any parsing.
Boolean CFStringToBCDVersion(CFStringRef text, BCDVersion* out) {
    Str255 p;
    if (!text || !out || !CFStringGetPascalString(text, p, sizeof p, kCFStringEncodingMacRoman))
        return false;
    return PStringToBCDVersion(p, out);
}

// ---- Random numbers ----

namespace {
UInt32 gRandomState = 0;
}

void SetRandomSeed(UInt32 seed) {
    gRandomState = seed;
}

SInt32 GetRandomNumber() {
    // A linear congruential step in unsigned arithmetic, which wraps at 2^32 without undefined
    // behaviour. The increment is odd and the multiplier less one is a multiple of 4, so the state
    // passes through all 2^32 values before it repeats. The same seed gives the same series, and
    // results may be negative.
    gRandomState = gRandomState * 131415821u + 907633387u;
    return SInt32(gRandomState);
}

// ---- Length-prefixed strings ----

void CopyPascalString(ConstStr255Param source, StringPtr destination) {
    if (!source || !destination)
        return;
    // The length byte travels with the text, hence the + 1. memmove allows the two buffers to
    // overlap.
    std::memmove(destination, source, size_t(source[0]) + 1);
}

// The text is joined in a local buffer first, so result may be the same buffer as first or second.
void AppendPascalString(ConstStr255Param first, ConstStr255Param second, StringPtr result) {
    if (!first || !second || !result)
        return;
    Str255 joined;
    size_t n1 = first[0];
    // The second string is cut to the room left: 250 characters followed by 10 take only 5 of the
    // 10, which keeps the length within its single byte.
    size_t n2 = second[0] > 255 - n1 ? 255 - n1 : second[0];
    std::memcpy(joined + 1, first + 1, n1);
    std::memcpy(joined + 1 + n1, second + 1, n2);
    joined[0] = UInt8(n1 + n2);
    std::memcpy(result, joined, n1 + n2 + 1);
}

Boolean EqualPascalStrings(ConstStr255Param a, ConstStr255Param b) {
    if (!a || !b)
        return a == b;
    // Lengths are compared first, so memcmp reads no further than both strings reach.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Replaces each ^0 in the template, in place. The result can be longer than the template was, so
// templ needs room for a full 256 bytes; text past 255 characters is cut.
void SubstitutePStringParam(ConstStr255Param replacement, StringPtr templ) {
    if (!replacement || !templ)
        return;
    // The application text encoding is single-byte, so every byte is a
    // single-byte character.
    Str255 out;
    int n = 0;
    const int len = templ[0];
    for (int i = 1; i <= len; ++i) {
        UInt8 c = templ[i];
        if (c != '^') {
            if (n < 255)
                out[++n] = c;
            continue;
        }
        // A caret before anything but 0 is left out, while the character after it is kept by the
        // next round.
        if (i < len && templ[i + 1] == '0') {
            for (int k = 1; k <= replacement[0] && n < 255; ++k)
                out[++n] = replacement[k];
            ++i;
        }
    }
    // The template is overwritten only now, because the loop reads from it until its end.
    out[0] = UInt8(n);
    std::memcpy(templ, out, size_t(n) + 1);
}

void CStringToPString(const char* source, Str255 out) {
    size_t n = source ? std::strlen(source) : 0;
    if (n > 255)
        n = 255;
    // The guard keeps a null source from reaching memcpy, which may not be given one even for zero
    // bytes.
    if (n)
        std::memcpy(out + 1, source, n);
    out[0] = UInt8(n);
}

// Worked out once, at the first call, and kept for the life of the process, so a language change
// made later has no effect on conversions until the next launch.
CFStringEncoding GetAppTextEncoding() {
    // The language of the program's own texts, else the user's language;
    // a script the string conversions cannot handle falls back to Mac Roman.
    static const CFStringEncoding encoding = [] {
        CFStringEncoding script = kCFStringEncodingMacRoman;
        CFBundleRef bundle = CFBundleGetMainBundle();
        CFRef<CFStringRef> language(
            bundle ? CFBundleCopyLocalizedString(bundle, CFSTR("LanguageCode"), nullptr, nullptr)
                   : nullptr);
        if (language && CFStringGetLength(language) > 0)
            script = PXScriptEncodingOfLanguage(PXStringUTF8(language).c_str());
        // Mac Roman at this point means either that no language was found or that the language
        // itself maps to it; in both cases the system encoding decides.
        if (script == kCFStringEncodingMacRoman)
            script = CFStringGetSystemEncoding();
        return CFStringIsEncodingAvailable(script) ? script : kCFStringEncodingMacRoman;
    }();
    return encoding;
}

CFStringRef CreateCFStringFromPString(ConstStr255Param text) {
    if (!text)
        return nullptr;
    return CFStringCreateWithPascalString(kCFAllocatorDefault, text, GetAppTextEncoding());
}

Boolean CFStringToPString(CFStringRef string, Str255 out) {
    out[0] = 0;
    if (!string)
        return false;
    // out is a pointer here although declared as Str255, so the buffer size is written as 256 and
    // not taken with sizeof.
    if (CFStringGetPascalString(string, out, 256, GetAppTextEncoding()))
        return true;
    // Emptied again, so that the caller finds a valid empty string whatever a failed conversion
    // left in the buffer.
    out[0] = 0;
    return false;
}

// ---- Numbers as text ----

void NumToString(SInt32 value, Str255 out) {
    char buf[16];
    // Negating in unsigned arithmetic also works for the lowest value: -2147483648 gives
    // 2147483648, which an SInt32 could not hold.
    UInt32 mag = value < 0 ? 0u - UInt32(value) : UInt32(value);
    int n = 0;
    // The digits come out lowest first and are copied backwards below. The test stands at the end
    // so that 0 still yields one digit.
    do {
        buf[n++] = char('0' + mag % 10);
        mag /= 10;
    } while (mag);
    int len = 0;
    if (value < 0)
        out[++len] = '-';
    while (n)
        out[++len] = UInt8(buf[--n]);
    out[0] = UInt8(len);
}

// Reads an optional sign and then digits up to the first other character: "-12ab" gives -12, while
// "ab" and a null text give 0. Leading spaces are not skipped. Large numbers wrap, so "4294967295"
// gives -1.
void StringToNum(ConstStr255Param text, SInt32* value) {
    if (!value)
        return;
    *value = 0;
    if (!text)
        return;
    int i = 1;
    bool negative = false;
    if (i <= text[0] && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    UInt32 acc = 0;
    for (; i <= text[0] && text[i] >= '0' && text[i] <= '9'; ++i)
        acc = acc * 10 + UInt32(text[i] - '0'); // wraps as the old routine did
    *value = SInt32(negative ? 0u - acc : acc);
}

CFStringRef LongToCFString(SInt32 value) {
    Str255 text;
    NumToString(value, text);
    return CFStringCreateWithPascalString(kCFAllocatorDefault, text, GetAppTextEncoding());
}

CFStringRef NumToCFString(SInt32 value) {
    return LongToCFString(value);
}

// ---- Four-character codes ----

OSType OSTypeFromCFString(CFStringRef string) {
    if (!string)
        return 0;
    if (CFStringGetLength(string) != 4)
        return 0;
    UInt8 bytes[4];
    CFIndex used = 0;
    // The loss byte of 0 forbids substitutes, so a character without a Mac Roman form makes the
    // count fall short and the whole string is refused.
    if (CFStringGetBytes(string, CFRangeMake(0, 4), kCFStringEncodingMacRoman, 0, false, bytes, 4,
                         &used) != 4 ||
        used != 4)
        return 0;
    return (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) |
           OSType(bytes[3]);
}

CFStringRef CreateCFStringFromOSType(OSType type) {
    // Shifting puts the highest byte first whatever the byte order of the machine.
    const UInt8 bytes[4] = {UInt8(type >> 24), UInt8(type >> 16), UInt8(type >> 8), UInt8(type)};
    CFStringRef s =
        CFStringCreateWithBytes(kCFAllocatorDefault, bytes, 4, kCFStringEncodingMacRoman, false);
    if (s)
        return s;
    // When the bytes cannot be converted the result still has four characters, all NUL.
    const UniChar nuls[4] = {0, 0, 0, 0};
    return CFStringCreateWithCharacters(kCFAllocatorDefault, nuls, 4);
}

// Works in two passes: the first call has no buffer and only measures, the second writes. Both
// return the number of characters converted, so a result short of length means that some character
// has no form in the encoding, and the caller gets null instead of damaged text.
CFDataRef CopyCFStringAsEncodedData(CFStringRef string, CFStringEncoding encoding) {
    if (!string)
        return nullptr;
    CFIndex length = CFStringGetLength(string);
    CFIndex needed = 0;
    if (CFStringGetBytes(string, CFRangeMake(0, length), encoding, 0, false, nullptr, 0, &needed) !=
        length)
        return nullptr;
    CFRef<CFMutableDataRef> data(CFDataCreateMutable(kCFAllocatorDefault, needed));
    if (!data)
        return nullptr;
    // A new mutable CFData has capacity but a length of 0; the length must be set before bytes are
    // written through its pointer.
    CFDataSetLength(data, needed);
    CFIndex used = 0;
    if (CFStringGetBytes(string, CFRangeMake(0, length), encoding, 0, false,
                         CFDataGetMutableBytePtr(data), needed, &used) != length)
        return nullptr;
    CFDataSetLength(data, used);
    // Gives the reference up to the caller; on the earlier returns the holder frees the data
    // itself.
    return data.release();
}

// Goes by a leading byte-order mark alone. Null input, text too short for a mark and text without
// one, UTF-8 included, get the application encoding.
CFStringEncoding GuessTextEncodingFromBytes(const void* bytes, Size count) {
    const UInt8* b = static_cast<const UInt8*>(bytes);
    if (b && count >= 4 &&
        ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
         (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)))
        return kCFStringEncodingUnicode;
    if (b && count >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE)))
        return kCFStringEncodingUnicode;
    if (b && count >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return kCFStringEncodingUTF8;
    return GetAppTextEncoding();
}

// ---- Substitution and trimming ----

namespace {

// Replaces the first occurrence of marker in *work (made a mutable copy of
// source on first change).
void ReplaceFirstMarker(CFMutableStringRef* work, CFStringRef source, CFStringRef marker,
                        CFStringRef param) {
    // Once a copy exists it is the one searched, so a later marker is looked for in text that
    // already holds the earlier parameter.
    CFStringRef current = *work ? CFStringRef(*work) : source;
    CFRange found = CFStringFind(current, marker, 0);
    if (found.location == kCFNotFound || found.length == 0)
        return;
    if (!*work) {
        *work = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, source);
        if (!*work)
            return;
    }
    // The marker is deleted first and the parameter then goes in at the same index. A null
    // parameter thus simply removes its marker.
    CFStringDelete(*work, found);
    if (param)
        CFStringInsert(*work, found.location, param);
}

} // namespace

// Fills the first ^0 and the first ^1: "File ^0 of ^1" with "3" and "9" gives "File 3 of 9".
CFStringRef CreateStringWithTwoParams(CFStringRef param0, CFStringRef param1, CFStringRef templ) {
    if (!templ)
        return nullptr;
    CFMutableStringRef work = nullptr;
    ReplaceFirstMarker(&work, templ, CFSTR("^0"), param0);
    ReplaceFirstMarker(&work, templ, CFSTR("^1"), param1);
    // The mutable copy already belongs to this call and is handed over as it is. It is null when
    // no marker was found, and the template is then copied.
    if (work)
        return work;
    return CFStringCreateCopy(kCFAllocatorDefault, templ);
}

CFStringRef CreateStringWithParam(CFStringRef param, CFStringRef templ) {
    if (!templ)
        return nullptr;
    CFMutableStringRef work = nullptr;
    ReplaceFirstMarker(&work, templ, CFSTR("^0"), param);
    if (work)
        return work;
    return CFStringCreateCopy(kCFAllocatorDefault, templ);
}

CFStringRef CopyStringWithoutTrailingSlash(CFStringRef string) {
    if (!string)
        return nullptr;
    CFIndex n = CFStringGetLength(string);
    // Asking for two characters keeps a lone "/" whole. One slash is removed at most, so "a//"
    // gives "a/".
    if (n >= 2 && CFStringGetCharacterAtIndex(string, n - 1) == '/')
        return CFStringCreateWithSubstring(kCFAllocatorDefault, string, CFRangeMake(0, n - 1));
    // The unchanged string is retained so that the caller releases the result the same way in both
    // cases.
    CFRetain(string);
    return string;
}

CFStringRef CopyStringWithoutParenthesizedPrefix(CFStringRef string) {
    if (!string)
        return nullptr;
    CFIndex n = CFStringGetLength(string);
    if (n > 0 && CFStringGetCharacterAtIndex(string, 0) == '(') {
        CFRange close = CFStringFind(string, CFSTR(")"), 0);
        // The character after the bracket is dropped with it, whatever it is: in "(1) Home" the
        // bracket is at index 2 and the rest starts at 4, giving "Home". If nothing would remain,
        // as with "(1) ", the whole string is kept.
        if (close.location != kCFNotFound && close.location + 2 < n)
            return CFStringCreateWithSubstring(
                kCFAllocatorDefault, string,
                CFRangeMake(close.location + 2, n - (close.location + 2)));
    }
    return CFStringCreateCopy(kCFAllocatorDefault, string);
}

Boolean LooksLikeURL(CFStringRef string) {
    if (!string)
        return false;
    CFIndex n = CFStringGetLength(string);
    if (n == 0)
        return false;
    bool seenColon = false;
    CFIndex schemeLength = 0;
    for (CFIndex i = 0; i < n; ++i) {
        UniChar c = CFStringGetCharacterAtIndex(string, i);
        if (seenColon) {
            if (c <= 32 || c == 127)
                return false;
        } else if (c == ':') {
            if (schemeLength == 0)
                return false;
            seenColon = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
                   c == '.') {
            ++schemeLength;
        } else {
            return false;
        }
    }
    return seenColon;
}

Boolean CFStringContainsString(CFStringRef string, CFStringRef part) {
    if (!string || !part)
        return false;
    CFRange found = CFStringFind(string, part, 0);
    // The length test makes an empty part count as not contained.
    return found.location != kCFNotFound && found.length >= 1;
}

// ---- Colour steps ----

void BlendRGBColors(const RGBColor* first, const RGBColor* second, SInt16 step, RGBColor* out) {
    // Step 0 gives the first colour and step 15 the second. From 65535 to 0 at step 5 the sum is
    // 65535 * 10 / 15 = 43690. Within 0 to 15 the product stays below 983026, well inside an
    // SInt32; a step outside that range can leave the 16 bits of the result.
    auto blend = [step](UInt16 a, UInt16 b) {
        SInt32 d = (SInt32(a) - SInt32(b)) * (15 - SInt32(step));
        return UInt16(SInt32(b) + d / 15);
    };
    // Collected in a local colour so that out may be the same object as first or second.
    RGBColor r;
    r.red = blend(first->red, second->red);
    r.green = blend(first->green, second->green);
    r.blue = blend(first->blue, second->blue);
    *out = r;
}

// ---- String lists ----

CFStringRef CopyIndStringAsCFString(SInt16 listID, SInt16 index) {
    CFStringRef item = PXCopyIndString(listID, index);
    if (item)
        return item;
    // A missing item becomes an empty string, so callers see null only when even that cannot be
    // created.
    return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingASCII);
}

CFStringRef CopyIndStringWithParam(SInt16 listID, SInt16 index, CFStringRef param) {
    CFRef<CFStringRef> item(CopyIndStringAsCFString(listID, index));
    if (!item)
        return nullptr;
    // CreateStringWithParam returns a string with a reference of its own, so the item may be
    // released on the way out.
    return CreateStringWithParam(param, item);
}

CFMutableStringRef CopyIndStringAsDecomposedCFString(SInt16 listID, SInt16 index) {
    CFRef<CFStringRef> item(CopyIndStringAsCFString(listID, index));
    if (!item)
        return nullptr;
    return PXCreateDecomposedString(item);
}

OSStatus CFStringToHFSUniStr255(CFStringRef string, HFSUniStr255* name, Boolean replaceColons) {
    if (!string || !name)
        return paramErr;
    CFIndex n = CFStringGetLength(string);
    if (n == 0)
        return bdNamErr;
    // Longer names are cut to 255 UTF-16 units, the most the unicode array holds.
    if (n > 255)
        n = 255;
    CFStringGetCharacters(string, CFRangeMake(0, n), name->unicode);
    // The colon separates path parts in HFS paths and so cannot stay in a name used there: "a:b"
    // becomes "a-b".
    if (replaceColons)
        for (CFIndex i = 0; i < n; ++i)
            if (name->unicode[i] == ':')
                name->unicode[i] = '-';
    name->length = UInt16(n);
    return noErr;
}

// ---- Comparison ----

namespace {

// Case still counts at this level; only composed against decomposed forms and character width are
// ignored.
constexpr UCCollateOptions kEquivalentOptions = kUCCollateComposeInsensitiveMask |
                                                kUCCollateWidthInsensitiveMask |
                                                kUCCollatePunctuationSignificantMask; // 0x8006
// Adds what suits a list shown to the user: case is ignored and runs of digits count as numbers,
// so "Item 2" comes before "item 10".
constexpr UCCollateOptions kSortingOptions = kEquivalentOptions | kUCCollateCaseInsensitiveMask |
                                             kUCCollateDigitsOverrideMask |
                                             kUCCollateDigitsAsNumberMask; // 0x3800E

// The collation order of a and b (the first length2 characters of b when
// length2 >= 0); false when the collation could not be used.
bool CollateStrings(UCCollateOptions options, CFStringRef a, CFStringRef b, CFIndex bLength,
                    SInt32* order) {
    CFIndex n1 = CFStringGetLength(a), n2 = bLength >= 0 ? bLength : CFStringGetLength(b);
    // An empty text is not given to the collator; returning false sends the callers to their plain
    // CFString comparison.
    if (n1 == 0 || n2 == 0)
        return false;
    std::vector<UniChar> t1(static_cast<size_t>(n1)), t2(static_cast<size_t>(n2));
    CFStringGetCharacters(a, CFRangeMake(0, n1), t1.data());
    CFStringGetCharacters(b, CFRangeMake(0, n2), t2.data());
    Boolean equivalent = false;
    return UCCompareTextDefault(options, t1.data(), UniCharCount(n1), t2.data(), UniCharCount(n2),
                                &equivalent, order) == noErr;
}

CFComparisonResult AsComparison(SInt32 order) {
    return order < 0 ? kCFCompareLessThan : (order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

} // namespace

// A null argument compares as the empty string.
CFComparisonResult CFStringCompareEquivalent(CFStringRef a, CFStringRef b) {
    if (!a || !b)
        return (!a && !b) ? kCFCompareEqualTo : (!a ? kCFCompareLessThan : kCFCompareGreaterThan);
    SInt32 order = 0;
    if (CollateStrings(kEquivalentOptions, a, b, -1, &order))
        return AsComparison(order);
    return CFStringCompare(a, b, 0);
}

namespace {

constexpr UniChar kFirstPrintable = 0x20, kLastPrintable = 0x7E;

// Read from the UTF-8 the string keeps: every byte of a character beyond
// ASCII is above the printable range, and a byte count equal to the length
// rules out a NUL cutting the text short.
bool IsPrintableASCII(CFStringRef s) {
    // The pointer can be null for a string that has no such form at hand. That only costs the
    // short cut, since the collator then decides.
    const char* text = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    const size_t bytes = text ? std::strlen(text) : 0;
    if (!text || CFIndex(bytes) != CFStringGetLength(s))
        return false;
    // A byte beyond ASCII fails the upper bound whether char is signed or not: it converts to
    // 0xFF80 or more in one case, to 0x80 or more in the other.
    return std::all_of(text, text + bytes, [](char c) {
        return UniChar(c) >= kFirstPrintable && UniChar(c) <= kLastPrintable;
    });
}

} // namespace

// Every printable ASCII character has weights of its own in every collation
// at this strength, and none is ignorable, so two such texts are equivalent
// only when they are the same: the collator (and the library behind it) is
// needed only for other text.
Boolean CFStringIsEquivalent(CFStringRef a, CFStringRef b) {
    if (a && b && CFStringGetLength(a) > 0 && CFStringGetLength(b) > 0 && IsPrintableASCII(a) &&
        IsPrintableASCII(b))
        return CFStringCompare(a, b, 0) == kCFCompareEqualTo;
    return CFStringCompareEquivalent(a, b) == kCFCompareEqualTo;
}

Boolean CFStringHasEquivalentPrefix(CFStringRef string, CFStringRef prefix) {
    if (!string || !prefix)
        return false;
    CFIndex n = CFStringGetLength(prefix);
    // Lengths are counted in UTF-16 units, and the string must have at least as many as the
    // prefix.
    if (CFStringGetLength(string) < n)
        return false;
    SInt32 order = 0;
    if (n > 0) {
        // The head is cut to the prefix's length and the two are collated as whole strings. The
        // collator's answer is final; CFStringHasPrefix decides only for an empty prefix or when
        // no order could be had.
        CFRef<CFStringRef> head(
            CFStringCreateWithSubstring(kCFAllocatorDefault, string, CFRangeMake(0, n)));
        if (head && CollateStrings(kEquivalentOptions, head, prefix, -1, &order))
            return order == 0;
    }
    return CFStringHasPrefix(string, prefix);
}

CFComparisonResult CFStringCompareForSorting(CFStringRef a, CFStringRef b) {
    if (!a || !b)
        return (!a && !b) ? kCFCompareEqualTo : (!a ? kCFCompareLessThan : kCFCompareGreaterThan);
    SInt32 order = 0;
    if (CollateStrings(kSortingOptions, a, b, -1, &order))
        return AsComparison(order);
    // Reached when a text is empty or the collator failed; case is still ignored here, but digits
    // are compared one by one.
    return CFStringCompare(a, b, kCFCompareCaseInsensitive | kCFCompareLocalized);
}

// ---- Percent values ----

Boolean GetDictionaryPercentValue(CFDictionaryRef dict, CFStringRef key, CFNumberType type,
                                  void* value) {
    CFStringRef text = nullptr;
    if (!value || !GetDictionaryStringIfPresent(dict, key, &text))
        return false;
    CFIndex n = CFStringGetLength(text);
    // At least one character must stand before the sign, so "%" alone is refused. The number is
    // passed on undivided: "75%" is read as 75, not 0.75.
    if (n < 2 || CFStringGetCharacterAtIndex(text, n - 1) != '%')
        return false;
    CFRef<CFStringRef> number(
        CFStringCreateWithSubstring(kCFAllocatorDefault, text, CFRangeMake(0, n - 1)));
    return ReadCFStringAsNumber(number, type, value);
}

// ---- Numbers, sizes, durations, dates ----

CFStringRef CopyDoubleAsCFString(double value) {
    return PXCopyDecimalString(value, kPXCurrentLocale, -1, -1);
}

// Zero and negative values are shown as plain numbers.
CFStringRef CopyDoubleAsFractionCFString(double value) {
    // The denominator is rounded to a whole number, so 0.25 gives "1/4" and 0.3 gives "1/3", since
    // 1 / 0.3 is 3.33.
    if (value > 0.0 && value < 1.0) {
        CFRef<CFStringRef> denominator(CopyDoubleAsCFString(std::round(1.0 / value)));
        if (!denominator)
            return nullptr;
        return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("1/%@"),
                                        denominator.get());
    }
    return CopyDoubleAsCFString(value);
}

CFStringRef NumToCommaSeparatedCFString(SInt32 value) {
    return PXCopyDecimalString(double(value), kPXSystemLocale, -1, -1);
}

CFStringRef CopyDoubleWithOneDecimalAsCFString(double value) {
    return PXCopyDecimalString(value, kPXSystemLocale, 0, 1);
}

CFStringRef CopyByteSizeAsCFString(UInt64 bytes) {
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (!text)
        return nullptr;
    CFRef<CFStringRef> number;
    SInt16 unit;
    // Units change at 1024, 1024 squared and 1024 cubed. The SInt32 casts in the first two
    // branches hold because both numbers are below 1024.
    if (bytes < 1024) {
        number.reset(NumToCommaSeparatedCFString(SInt32(bytes)));
        unit = bytes == 1 ? kPXStrOneByte : kPXStrBytes;
    } else if (bytes < 1048576) {
        // Whole division drops the remainder: 2047 bytes count as 1 kilobyte. The larger units
        // keep a fraction, so 1572864 bytes count as 1.5 megabytes.
        number.reset(NumToCommaSeparatedCFString(SInt32(bytes / 1024)));
        unit = kPXStrKilobytes;
    } else if (bytes < 1073741824) {
        number.reset(CopyDoubleWithOneDecimalAsCFString(double(bytes) / 1048576.0));
        unit = kPXStrMegabytes;
    } else {
        number.reset(CopyDoubleWithOneDecimalAsCFString(double(bytes) / 1073741824.0));
        unit = kPXStrGigabytes;
    }
    // Without a number the text goes back empty, not null, and without a unit name beside nothing.
    if (!number)
        return text;
    CFStringAppend(text, number);
    CFStringAppend(text, CFSTR(" "));
    CFRef<CFStringRef> unitName(CopyIndStringAsCFString(kPXMainStringList, unit));
    if (unitName)
        CFStringAppend(text, unitName);
    return text;
}

namespace {
void AppendNumber(CFMutableStringRef text, UInt64 value, bool padToTwo) {
    if (padToTwo && value < 10)
        CFStringAppend(text, CFSTR("0"));
    // The value must fit an SInt32. Minutes and seconds are below 60, and the caller checks the
    // hours before it comes here.
    CFRef<CFStringRef> number(LongToCFString(SInt32(value)));
    if (number)
        CFStringAppend(text, number);
}
} // namespace

// 3725 seconds give "1:02:05" and 65 seconds give "1:05": hours appear only when there are some,
// and minutes are padded only behind hours, while seconds are always padded.
CFStringRef CopyDurationAsCFString(UInt64 seconds) {
    UInt64 s = seconds % 60, m = (seconds / 60) % 60, h = seconds / 3600;
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (!text)
        return nullptr;
    if (h != 0) {
        // Hours beyond a 32-bit count are not shown truncated.
        if (h > UInt64(INT32_MAX)) {
            CFStringAppendFormat(text, nullptr, CFSTR("%llu"), (unsigned long long)h);
        } else {
            AppendNumber(text, h, false);
        }
        CFStringAppend(text, CFSTR(":"));
    }
    AppendNumber(text, m, h != 0);
    CFStringAppend(text, CFSTR(":"));
    AppendNumber(text, s, true);
    return text;
}

CFStringRef CopyAbsoluteTimeAsCFString(CFAbsoluteTime time) {
    return PXCopyDateTimeString(time, kPXDateStyleFull, kPXDateStyleShort);
}

CFStringRef CopyDateTimeAsCFString(const UTCDateTime* dateTime) {
    CFAbsoluteTime time = 0;
    if (!dateTime || UCConvertUTCDateTimeToCFAbsoluteTime(dateTime, &time) != noErr)
        return nullptr;
    return CopyAbsoluteTimeAsCFString(time);
}

Boolean ParseExifDateTime(CFStringRef string, UTCDateTime* out) {
    if (!string || !out || CFStringGetLength(string) < 19)
        return false;
    CFAbsoluteTime time = 0;
    // The range covers exactly the 19 characters of the pattern, as in "2004:07:15 09:30:00"; text
    // behind them is ignored.
    if (!PXParseDateTime(string, CFRangeMake(0, 19), "yyyy:MM:dd HH:mm:ss", &time))
        return false;
    // Converted into a local value, so *out keeps its old content on every failure.
    UTCDateTime converted;
    if (UCConvertCFAbsoluteTimeToUTCDateTime(time, &converted) != noErr)
        return false;
    *out = converted;
    return true;
}

// ---- Geometry ----

void FitRectInRect(const CGRect* source, const CGRect* destination, CGRect* out,
                   Boolean mayEnlarge) {
    // Scales the source evenly and centres it. The comparison of height to width finds the side
    // that meets the destination first: 400 x 200 into 100 x 100 compares 0.5 with 1, so the width
    // becomes 100, the height 200 * 100 / 400 = 50, and the top moves down by 25. The source's
    // sides and the destination's width are divisors and must not be zero.
    float sw = source->size.width, sh = source->size.height;
    float dw = destination->size.width, dh = destination->size.height;
    float w, h;
    if (sh / sw > dh / dw) {
        h = mayEnlarge ? dh : std::min(sh, dh);
        w = sw * h / sh;
    } else {
        // Without mayEnlarge a source smaller than the destination keeps its size and is only
        // centred.
        w = mayEnlarge ? dw : std::min(sw, dw);
        h = sh * w / sw;
    }
    CGRect r;
    // Only the offsets are rounded; width and height may stay fractional.
    r.origin.x = destination->origin.x + std::round((dw - w) * 0.5f);
    r.origin.y = destination->origin.y + std::round((dh - h) * 0.5f);
    r.size.width = w;
    r.size.height = h;
    *out = r;
}

OSStatus SetMenuItemCFStringProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                                     PropertyTag tag, CFStringRef string) {
    if (!string)
        return paramErr;
    const CFIndex length = CFStringGetLength(string);
    std::vector<UniChar> units;
    // A failed allocation is turned into an error code, so that this exception does not reach the
    // caller.
    try {
        units.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
    CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
    // The property holds bare UTF-16 units without a terminator, and its size is given in bytes:
    // five units take 10.
    return SetMenuItemProperty(menu, item, creator, tag, UInt32(length * sizeof(UniChar)),
                               units.data());
}
