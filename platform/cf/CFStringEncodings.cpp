// Text encodings for strings: UTF-8, UTF-16 and UTF-32 in every byte order,
// ASCII, ISO Latin 1, Windows Latin 1, the old system's one-byte script
// encodings (Mac Roman and the Icelandic, Croatian and Romanian scripts made
// from it built in; Greek, Cyrillic, Ukrainian, Central European and Turkish
// tables taken once from ICU's converters) and its Japanese, Chinese and
// Korean encodings (through ICU's converters). A failed conversion is
// reported, never replaced by guessed characters.
#include "platform/cf/CFStringEncodings.h"
#include "platform/locale/Locale.h"
#include "platform/unicode/ICULibrary.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Converts text between bytes in a given encoding and UTF-16 units, and tells which encodings can
// be used. PXDecodeBytes and PXEncodeChars choose by encoding between the Unicode forms handled
// here, a 256-entry byte table from TableFor, and an ICU converter opened for the call. Tables are
// filled once on first use and then shared, as are the remembered answers about multi-byte
// converters. Decoders append to their output and may leave a partial result there when they
// return false. A last part picks the script encoding that goes with a language name.
constexpr char16_t kNoChar = 0xFFFF;

// The two directions of one encoding. FillTable derives fromUnicode from toUnicode, so a change to
// the bytes must be made before that step. A byte without a character holds kNoChar and gets no
// reverse entry.
struct ByteTable {
    std::array<char16_t, 256> toUnicode{};
    std::unordered_map<char16_t, UInt8> fromUnicode;
};

// A converter of ICU that stops at the first byte or character it cannot
// convert, instead of putting in a substitute. A converter is only ever had
// with ICU loaded, so whoever holds one reaches ICU without checking again.
UConverter* OpenStrictConverter(const char* name) {
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = icu->ucnv_open(name, &status);
    if (U_FAILURE(status))
        return nullptr;
    // ICU's default callbacks put in a substitute character, which would hide a failed conversion,
    // so both directions are set to stop.
    icu->ucnv_setToUCallBack(cnv, icu->UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu->ucnv_setFromUCallBack(cnv, icu->UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                               &status);
    if (U_FAILURE(status)) {
        icu->ucnv_close(cnv);
        return nullptr;
    }
    return cnv;
}

// Accepts null, so callers can pass on the result of a failed open without testing it.
void CloseConverter(UConverter* cnv) {
    if (cnv)
        PXICU()->ucnv_close(cnv);
}

void FillFromICU(ByteTable& t, const char* converterName) {
    // Every byte starts without a character. If the converter cannot be opened, the table stays
    // that way and TableFor reports the encoding as not available.
    t.toUnicode.fill(kNoChar);
    UConverter* cnv = OpenStrictConverter(converterName);
    if (!cnv)
        return;
    for (int b = 0; b < 256; ++b) {
        // The status is renewed for each byte, because ICU functions do nothing when handed a
        // status that already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        PXICU()->ucnv_reset(cnv);
        char in = char(b);
        UChar out[4];
        int32_t n = PXICU()->ucnv_toUChars(cnv, out, 4, &in, 1, &status);
        // A byte that fails alone, or gives anything but a single unit, keeps kNoChar.
        if (U_SUCCESS(status) && n == 1)
            t.toUnicode[b] = out[0];
    }
    CloseConverter(cnv);
}

// Mac Roman's upper half (Apple's published mapping), built in: it is the
// program's own script, asked for at every start, and needs no converter.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The lower half is ASCII. The upper half is read from kMacRomanHigh, whose entry 0 belongs to
// byte 0x80.
void FillMacRoman(ByteTable& t) {
    for (int b = 0; b < 0x80; ++b)
        t.toUnicode[b] = char16_t(b);
    for (int b = 0x80; b < 0x100; ++b)
        t.toUnicode[b] = kMacRomanHigh[b - 0x80];
}

// A byte whose character differs from Mac Roman's in one of the Roman
// scripts ICU has no converter for (Apple's published mapping tables).
struct ByteChange {
    UInt8 byte;
    char16_t character;
};
constexpr ByteChange kIcelandicChanges[] = {
    {0xA0, 0x00DD}, {0xDC, 0x00D0}, {0xDD, 0x00F0}, {0xDE, 0x00DE}, {0xDF, 0x00FE}, {0xE0, 0x00FD},
};
constexpr ByteChange kCroatianChanges[] = {
    {0xA9, 0x0160}, {0xAE, 0x017D}, {0xB4, 0x2206}, {0xB9, 0x0161}, {0xBE, 0x017E},
    {0xC6, 0x0106}, {0xC8, 0x010C}, {0xD0, 0x0110}, {0xD8, 0xF8FF}, {0xD9, 0x00A9},
    {0xDE, 0x00C6}, {0xDF, 0x00BB}, {0xE0, 0x2013}, {0xE6, 0x0107}, {0xE8, 0x010D},
    {0xF0, 0x0111}, {0xF9, 0x03C0}, {0xFA, 0x00CB}, {0xFD, 0x00CA}, {0xFE, 0x00E6},
};
constexpr ByteChange kRomanianChanges[] = {
    {0xAE, 0x0102}, {0xAF, 0x0218}, {0xBE, 0x0103}, {0xBF, 0x0219}, {0xDE, 0x021A}, {0xDF, 0x021B},
};

// Overwrites single entries and leaves the rest alone, so the base table has to be filled first.
// The array length is deduced, so a list of changes can grow without a count to update.
template <size_t N> void ChangeBytes(ByteTable& t, const ByteChange (&changes)[N]) {
    for (const ByteChange& c : changes)
        t.toUnicode[c.byte] = c.character;
}

// The one-byte encodings: where each table's characters come from.
struct ByteEncoding {
    CFStringEncoding encoding;
    const char* converter; // ICU's name; null for the built-in tables
    // What changes the table once filled (from ICU, or byte for byte as
    // Latin 1), or fills it itself.
    void (*change)(ByteTable&);
};
const ByteEncoding kByteEncodings[] = {
    {kCFStringEncodingASCII, nullptr, nullptr},
    {kCFStringEncodingISOLatin1, nullptr, nullptr},
    {kCFStringEncodingMacRoman, nullptr, FillMacRoman},
    {kCFStringEncodingWindowsLatin1, "windows-1252", nullptr},
    {kCFStringEncodingMacGreek, "x-mac-greek", nullptr},
    {kCFStringEncodingMacCyrillic, "x-mac-cyrillic", nullptr},
    {kCFStringEncodingMacUkrainian, "x-MacUkraine", nullptr},
    {kCFStringEncodingMacCentralEurRoman, "x-mac-centraleurroman", nullptr},
    {kCFStringEncodingMacTurkish, "x-mac-turkish", nullptr},
    {kCFStringEncodingMacIcelandic, nullptr,
     [](ByteTable& t) {
         // The base comes first, since FillMacRoman writes all 256 entries and would undo the
         // changes.
         FillMacRoman(t);
         ChangeBytes(t, kIcelandicChanges);
     }},
    {kCFStringEncodingMacCroatian, nullptr,
     [](ByteTable& t) {
         FillMacRoman(t);
         ChangeBytes(t, kCroatianChanges);
     }},
    {kCFStringEncodingMacRomanian, nullptr,
     [](ByteTable& t) {
         FillMacRoman(t);
         ChangeBytes(t, kRomanianChanges);
     }},
};
constexpr size_t kByteEncodingCount = sizeof kByteEncodings / sizeof kByteEncodings[0];

void FillTable(ByteTable& t, const ByteEncoding& e) {
    if (e.converter) {
        FillFromICU(t, e.converter);
    } else {
        // Without a converter each byte first maps to the code point of the same number, which is
        // Latin 1. For ASCII, the bytes from 0x80 up get no character.
        const int last = e.encoding == kCFStringEncodingASCII ? 0x7F : 0xFF;
        for (int b = 0; b < 256; ++b)
            t.toUnicode[b] = b <= last ? char16_t(b) : kNoChar;
    }
    // Must run before the reverse map is built, or encoding would still follow the unchanged
    // characters.
    if (e.change)
        e.change(t);
    // Going downwards makes the lowest byte win when two bytes share a character, because the
    // later write replaces the earlier one.
    for (int b = 255; b >= 0; --b)
        if (t.toUnicode[b] != kNoChar)
            t.fromUnicode[t.toUnicode[b]] = UInt8(b);
}

// Each table is filled on its own first use: most runs only ever ask for
// the built-in ones, which need none of ICU's converters.
const ByteTable* TableFor(CFStringEncoding enc) {
    static std::once_flag once[kByteEncodingCount];
    static ByteTable* tables[kByteEncodingCount] = {}; // in the order of kByteEncodings
    for (size_t i = 0; i < kByteEncodingCount; ++i) {
        if (kByteEncodings[i].encoding != enc)
            continue;
        // Each row has its own flag, so threads asking for the same table wait until it is
        // complete, while filling one does not hold up another.
        std::call_once(once[i], [i] {
            tables[i] = new ByteTable;
            FillTable(*tables[i], kByteEncodings[i]);
        });
        // A table ICU could not fill holds no character: not available.
        return tables[i]->fromUnicode.empty() ? nullptr : tables[i];
    }
    return nullptr;
}

// The scripts written with one or two bytes a character: ICU's converter
// for each.
const char* MultiByteConverterFor(CFStringEncoding enc) {
    switch (enc) {
    case kCFStringEncodingMacJapanese:
        return "Shift_JIS";
    case kCFStringEncodingMacChineseTrad:
        return "Big5";
    case kCFStringEncodingMacChineseSimp:
        return "EUC-CN";
    case kCFStringEncodingMacKorean:
        return "EUC-KR";
    default:
        return nullptr;
    }
}

// ICU's converters are fixed for the run: each encoding is tried once.
bool MultiByteAvailable(CFStringEncoding enc) {
    static std::mutex lock;
    static std::unordered_map<CFStringEncoding, bool> known;
    // The lock stays held while a converter is tried, so two threads cannot both try the same
    // encoding or change the map at once.
    std::lock_guard<std::mutex> hold(lock);
    auto found = known.find(enc);
    if (found != known.end())
        return found->second;
    const char* name = MultiByteConverterFor(enc);
    UConverter* cnv = name ? OpenStrictConverter(name) : nullptr;
    CloseConverter(cnv);
    // The answer no is remembered too, including for encodings that have no multi-byte converter
    // at all.
    return known[enc] = cnv != nullptr;
}

// Converts the whole input in one call and appends only after success, so a failure leaves out as
// it was. The encoding must have a converter name, which PXDecodeBytes checks first.
bool DecodeMultiByte(const UInt8* b, CFIndex n, CFStringEncoding enc, std::u16string& out) {
    UConverter* cnv = OpenStrictConverter(MultiByteConverterFor(enc));
    if (!cnv)
        return false;
    // One unit for each input byte, plus one for the terminator ICU adds when there is room.
    std::u16string chars(size_t(n) + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count =
        PXICU()->ucnv_toUChars(cnv, reinterpret_cast<UChar*>(chars.data()), int32_t(chars.size()),
                               reinterpret_cast<const char*>(b), int32_t(n), &status);
    CloseConverter(cnv);
    if (U_FAILURE(status))
        return false;
    out.append(chars, 0, size_t(count));
    return true;
}

// One character (one or two UTF-16 units) in a multi-byte script; false
// when the script cannot hold it.
bool EncodeMultiByteChar(UConverter* cnv, const char16_t* units, size_t count, std::string& out) {
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    // Clears what a previous failed character may have left in the converter, so each character is
    // converted on its own.
    PXICU()->ucnv_resetFromUnicode(cnv);
    const int32_t n = PXICU()->ucnv_fromUChars(
        cnv, bytes, sizeof bytes, reinterpret_cast<const UChar*>(units), int32_t(count), &status);
    // Success without any bytes also counts as failure, so the caller does not drop a character
    // unnoticed.
    if (U_FAILURE(status) || n <= 0)
        return false;
    out.append(bytes, size_t(n));
    return true;
}

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// The code point that starts at in[i] and the units it takes; a lone
// surrogate stands for itself.
char32_t CodePointAt(std::u16string_view in, size_t i, size_t& units) {
    units = 1;
    if (!IsHigh(in[i]) || i + 1 >= in.size() || !IsLow(in[i + 1]))
        return in[i];
    units = 2;
    return 0x10000 + ((char32_t(in[i]) - 0xD800) << 10) + (in[i + 1] - 0xDC00);
}

// The reverse of CodePointAt: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and lower
// ten bits DE00. The code point must not exceed 0x10FFFF, which the decoders check before calling.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

// Builds the value byte by byte, so the input needs no alignment and the host's byte order plays
// no part. The bytes FE FF read as 0xFEFF when big is set and as 0xFFFE otherwise.
UInt32 ReadUnit(const UInt8* p, int size, bool big) {
    UInt32 v = 0;
    for (int i = 0; i < size; ++i)
        v |= UInt32(p[i]) << (8 * (big ? size - 1 - i : i));
    return v;
}

// Mirrors ReadUnit and writes only the low size bytes of v.
void WriteUnit(std::string& out, UInt32 v, int size, bool big) {
    for (int i = 0; i < size; ++i)
        out.push_back(char((v >> (8 * (big ? size - 1 - i : i))) & 0xFF));
}

// Byte order of a UTF-16 or UTF-32 input; strips a leading byte-order mark.
bool DetectOrder(const UInt8*& b, CFIndex& n, int size, bool fallbackBig) {
    if (n >= size) {
        // The mark is read in both orders, and the one that gives 0xFEFF is the order of the text.
        // The bytes FF FE give 0xFFFE and 0xFEFF, so the input is little-endian.
        UInt32 be = ReadUnit(b, size, true), le = ReadUnit(b, size, false);
        if (be == 0xFEFF || le == 0xFEFF) {
            b += size;
            n -= size;
            return be == 0xFEFF;
        }
    }
    // Without a mark, or with too few bytes to hold one, nothing is consumed and the caller's
    // choice stands.
    return fallbackBig;
}

bool DecodeWide(const UInt8* b, CFIndex n, int size, bool big, std::u16string& out) {
    // An input that ends inside a unit is refused before anything is appended.
    if (n % size)
        return false;
    for (CFIndex i = 0; i < n; i += size) {
        UInt32 v = ReadUnit(b + i, size, big);
        if (size == 2) {
            // UTF-16 units are passed through unchecked, so a lone surrogate survives decoding.
            // UTF-32 below refuses surrogates and values above 0x10FFFF.
            out.push_back(char16_t(v));
        } else {
            if (v > 0x10FFFF || IsSurrogate(v))
                return false;
            AppendCodePoint(out, v);
        }
    }
    return true;
}

bool DecodeNonLossy(const UInt8* b, CFIndex n, std::u16string& out) {
    for (CFIndex i = 0; i < n; ++i) {
        if (b[i] >= 0x80)
            return false;
        if (b[i] != '\\') {
            out.push_back(b[i]);
            continue;
        }
        if (i + 1 < n && b[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
            continue;
        }
        // The last digit sits at i + 5, so that index must still be inside the input.
        if (i + 5 >= n || b[i + 1] != 'u')
            return false;
        UInt32 v = 0;
        for (int k = 2; k < 6; ++k) {
            int c = b[i + k], d = c >= '0' && c <= '9'   ? c - '0'
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
            if (d < 0)
                return false;
            v = v * 16 + UInt32(d);
        }
        out.push_back(char16_t(v));
        // Five here and one from the loop skip the six bytes of the escape.
        i += 5;
    }
    return true;
}

} // namespace

// Picks one to four bytes by the size of the code point. 0x20AC falls in the three-byte range and
// becomes E2 82 AC. Surrogates are not tested here, so callers deal with them first.
void PXAppendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Accepts only well-formed UTF-8: stray or missing continuation bytes, overlong forms, surrogates
// and values above 0x10FFFF all give false. Characters decoded before the error stay in out.
bool PXDecodeUTF8(std::string_view in, std::u16string& out) {
    const auto* p = reinterpret_cast<const UInt8*>(in.data());
    size_t n = in.size();
    // UTF-8 takes at least as many bytes as UTF-16 takes units, so the byte count is enough room.
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n;) {
        UInt8 c = p[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Counts the continuation bytes the lead byte calls for. Bytes 0x80 to 0xBF can only
        // continue a character, so as a lead they give -1.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        if (extra < 0 || c > 0xF4 || i + size_t(extra) >= n)
            return false;
        // The mask keeps the data bits of the lead byte: 0x1F for one continuation byte, 0x0F for
        // two, 0x07 for three.
        char32_t cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            UInt8 t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // The upper limit is still needed after the lead byte check, since F4 90 80 80 passes that
        // but yields 0x110000.
        if (cp < kMin[extra] || cp > 0x10FFFF || IsSurrogate(cp))
            return false;
        AppendCodePoint(out, cp);
        i += size_t(extra) + 1;
    }
    return true;
}

// Has no way to fail: a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD. The Encoder's
// UTF-8 case reports it to its caller instead.
std::string PXEncodeUTF8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0, units = 1; i < in.size(); i += units) {
        char32_t cp = CodePointAt(in, i, units);
        PXAppendUTF8(out, IsSurrogate(cp) ? char32_t(0xFFFD) : cp);
    }
    return out;
}

// Always gives a string. If any part is not valid UTF-8, the whole input is taken as Latin 1, one
// character a byte: "caf" followed by E9 becomes "café".
std::u16string PXDecodeLooseUTF8(std::string_view bytes) {
    std::u16string out;
    if (PXDecodeUTF8(bytes, out))
        return out;
    // The failed attempt may have appended the characters before the error, which would otherwise
    // appear twice.
    out.clear();
    for (unsigned char c : bytes)
        out.push_back(c);
    return out;
}

bool PXEncodingIsSupported(CFStringEncoding enc) {
    switch (enc) {
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingNonLossyASCII:
        return true;
    default:
        // The first question about one of these encodings may fill a table or open a converter.
        // Later ones use the stored result.
        return TableFor(enc) != nullptr || MultiByteAvailable(enc);
    }
}

// Appends the decoded text to out. The flag external marks bytes that came from outside: a UTF-8
// mark at the start is then skipped, and UTF-16 or UTF-32 without a mark is read as big-endian. A
// null pointer is accepted only with a length of zero.
bool PXDecodeBytes(const UInt8* b, CFIndex n, CFStringEncoding enc, bool external,
                   std::u16string& out) {
    if (n < 0 || (n > 0 && !b))
        return false;
    switch (enc) {
    case kCFStringEncodingUTF8:
        if (external && n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            b += 3;
            n -= 3;
        }
        return PXDecodeUTF8(std::string_view(reinterpret_cast<const char*>(b), size_t(n)), out);
    case kCFStringEncodingUTF16: {
        // DetectOrder moves b and n past a mark, so it has to run before DecodeWide reads them.
        bool big = DetectOrder(b, n, 2, external);
        return DecodeWide(b, n, 2, big, out);
    }
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        // The order is named by the encoding, so no mark is looked for. One at the start stays in
        // the text as U+FEFF.
        return DecodeWide(b, n, 2, enc == kCFStringEncodingUTF16BE, out);
    case kCFStringEncodingUTF32: {
        bool big = DetectOrder(b, n, 4, external);
        return DecodeWide(b, n, 4, big, out);
    }
    case kCFStringEncodingNonLossyASCII:
        return DecodeNonLossy(b, n, out);
    default:
        break;
    }
    if (MultiByteConverterFor(enc))
        return DecodeMultiByte(b, n, enc, out);
    const ByteTable* t = TableFor(enc);
    if (!t)
        return false;
    out.reserve(out.size() + size_t(n));
    for (CFIndex i = 0; i < n; ++i) {
        char16_t c = t->toUnicode[b[i]];
        // A byte without a character ends the conversion with a failure, though the characters
        // before it are already in out.
        if (c == kNoChar)
            return false;
        out.push_back(c);
    }
    return true;
}

namespace {

void AppendNonLossy(std::u16string_view units, std::string& out) {
    for (char16_t c : units) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // Room for the six characters of an escape and the terminator. A unit is at most
            // 0xFFFF, so four hex digits are enough.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out += buf;
        }
    }
}

// How characters leave for one encoding: a byte table, a multi-byte
// converter, or one of the Unicode forms.
struct Encoder {
    CFStringEncoding enc;
    const ByteTable* table;
    UConverter* converter;

    // Appends one character (its UTF-16 units); false when enc cannot hold it.
    bool Append(std::u16string_view units, std::string& out) const {
        size_t count = 1;
        const char32_t cp = CodePointAt(units, 0, count);
        switch (enc) {
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16LE:
        case kCFStringEncodingUTF16BE: // host order is little-endian
            // Writes the units as they are, so a lone surrogate passes through. The UTF-32 and
            // UTF-8 cases refuse it.
            for (char16_t c : units)
                WriteUnit(out, c, 2, enc == kCFStringEncodingUTF16BE);
            return true;
        case kCFStringEncodingUTF32:
            if (!IsSurrogate(cp))
                WriteUnit(out, cp, 4, false);
            return !IsSurrogate(cp);
        case kCFStringEncodingUTF8:
            if (!IsSurrogate(cp))
                PXAppendUTF8(out, cp);
            return !IsSurrogate(cp);
        case kCFStringEncodingNonLossyASCII:
            AppendNonLossy(units, out);
            return true;
        default:
            break;
        }
        if (converter)
            return EncodeMultiByteChar(converter, units.data(), units.size(), out);
        // Byte tables are keyed by a single unit, so a character made of a surrogate pair is
        // refused without a look-up.
        auto it = units.size() == 1 ? table->fromUnicode.find(units[0]) : table->fromUnicode.end();
        if (it == table->fromUnicode.end())
            return false;
        out.push_back(char(it->second));
        return true;
    }
};

} // namespace

// Returns how many UTF-16 units were converted, which is less than the input when it stops early.
// A lossByte of 0 stops at the first character the encoding cannot hold, and a negative maxBytes
// means no limit. The limit counts all of out, so out should be empty on entry.
CFIndex PXEncodeChars(std::u16string_view in, CFStringEncoding enc, UInt8 lossByte, bool external,
                      std::string& out, CFIndex maxBytes) {
    // Has to come first, because Encoder reads its table without testing it for null.
    if (!PXEncodingIsSupported(enc))
        return 0;
    const char* multiByte = MultiByteConverterFor(enc);
    const Encoder encoder{enc, TableFor(enc), multiByte ? OpenStrictConverter(multiByte) : nullptr};
    if (external && (enc == kCFStringEncodingUTF16 || enc == kCFStringEncodingUTF32)) {
        WriteUnit(out, 0xFEFF, enc == kCFStringEncodingUTF32 ? 4 : 2, false);
        // If not even the mark fits, the output is emptied and the input dropped, so the loop does
        // not run and the result is 0.
        if (maxBytes >= 0 && CFIndex(out.size()) > maxBytes) {
            out.clear();
            in = {};
        }
    }
    size_t i = 0;
    while (i < in.size()) {
        size_t units = 1;
        CodePointAt(in, i, units);
        const size_t before = out.size();
        if (!encoder.Append(in.substr(i, units), out)) {
            if (!lossByte)
                break;
            // One byte replaces the whole character, even when it took two units.
            out.push_back(char(lossByte));
        }
        if (maxBytes >= 0 && CFIndex(out.size()) > maxBytes) {
            // Removes the character that went over the limit, so the output does not end inside
            // one. With a limit of 4, "a€€" in UTF-8 takes 1 + 3 bytes, the second € would make 7,
            // and the call returns 2.
            out.resize(before);
            break;
        }
        i += units;
    }
    CloseConverter(encoder.converter);
    return CFIndex(i);
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding enc) {
    switch (enc) {
    case kCFStringEncodingUTF8:
        // A single unit needs at most three bytes. A pair needs four for its two units, so it
        // stays below this bound.
        return length * 3;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        return length * 2;
    case kCFStringEncodingUTF32:
        return length * 4;
    case kCFStringEncodingNonLossyASCII:
        return length * 6;
    default:
        // The multi-byte scripts take at most two bytes for each unit.
        return MultiByteConverterFor(enc) ? length * 2 : length;
    }
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding enc) {
    return PXEncodingIsSupported(enc);
}

namespace {

struct LanguageScript {
    const char* language; // a language, or a language and its region
    CFStringEncoding encoding;
};

// Regions first where they decide the script.
const LanguageScript kLanguageScripts[] = {
    {"zh_TW", kCFStringEncodingMacChineseTrad},  {"zh_HK", kCFStringEncodingMacChineseTrad},
    {"zh", kCFStringEncodingMacChineseSimp},     {"ja", kCFStringEncodingMacJapanese},
    {"ko", kCFStringEncodingMacKorean},          {"ar", kCFStringEncodingMacArabic},
    {"fa", kCFStringEncodingMacArabic},          {"he", kCFStringEncodingMacHebrew},
    {"el", kCFStringEncodingMacGreek},           {"uk", kCFStringEncodingMacUkrainian},
    {"ru", kCFStringEncodingMacCyrillic},        {"be", kCFStringEncodingMacCyrillic},
    {"bg", kCFStringEncodingMacCyrillic},        {"mk", kCFStringEncodingMacCyrillic},
    {"sr", kCFStringEncodingMacCyrillic},        {"th", kCFStringEncodingMacThai},
    {"cs", kCFStringEncodingMacCentralEurRoman}, {"sk", kCFStringEncodingMacCentralEurRoman},
    {"pl", kCFStringEncodingMacCentralEurRoman}, {"hu", kCFStringEncodingMacCentralEurRoman},
    {"tr", kCFStringEncodingMacTurkish},         {"hr", kCFStringEncodingMacCroatian},
    {"sl", kCFStringEncodingMacCroatian},        {"is", kCFStringEncodingMacIcelandic},
    {"ro", kCFStringEncodingMacRomanian},
};

// Whether the locale name starts with the language (and region), ending there
// or at a separator.
bool NamesLanguage(const char* locale, const char* language) {
    const size_t n = strlen(language);
    if (strncmp(locale, language, n) != 0)
        return false;
    const char next = locale[n];
    return next == 0 || next == '_' || next == '-' || next == '.' || next == '@';
}

} // namespace

// The first entry that fits wins, so the order of the table matters: "zh_TW.UTF-8" fits both
// "zh_TW" and "zh", and would get the simplified script if "zh" came first. Null or a language not
// listed gives Mac Roman.
CFStringEncoding PXScriptEncodingOfLanguage(const char* language) {
    if (language)
        for (const LanguageScript& l : kLanguageScripts)
            if (NamesLanguage(language, l.language))
                return l.encoding;
    return kCFStringEncodingMacRoman;
}

CFStringEncoding CFStringGetSystemEncoding() {
    // The locale is asked for on every call and the answer is not stored here. The temporary
    // string lives until the look-up has returned.
    return PXScriptEncodingOfLanguage(PXPOSIXLocaleName("LC_MESSAGES").c_str());
}
