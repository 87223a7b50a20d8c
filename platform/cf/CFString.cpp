// Strings: UTF-16 storage, creation from bytes in any supported encoding,
// the getters, constant strings, mutable editing and numeric values.
#include "platform/cf/CFStringEncodings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

__CFString* Str(CFStringRef s) {
    return PXAs<__CFString>(s, kPXTypeIDString);
}

__CFString* MutableStr(CFMutableStringRef s, const char* fn) {
    __CFString* m = Str(s);
    if (!m || !PXCFCheckMutable(m->mutableString, fn))
        return nullptr;
    m->Changed();
    return m;
}

CFStringRef FromBytes(const UInt8* b, CFIndex n, CFStringEncoding enc, bool external) {
    std::u16string out;
    if (!PXDecodeBytes(b, n, enc, external, out))
        return nullptr;
    return PXStringCreate(std::move(out));
}

} // namespace

bool __CFString::Equals(const PXCFObject& other) const {
    return chars == static_cast<const __CFString&>(other).chars;
}

CFHashCode __CFString::Hash() const {
    if (hashValid)
        return hash;
    UInt64 h = 1469598103934665603ULL; // FNV-1a over the UTF-16 units
    for (char16_t c : chars) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    hash = CFHashCode(h);
    hashValid = true;
    return hash;
}

std::string __CFString::Describe() const {
    return PXEncodeUTF8(chars);
}

CFTypeID CFStringGetTypeID() {
    return kPXTypeIDString;
}

CFStringRef PXStringCreate(std::u16string chars) {
    return new __CFString(std::move(chars));
}

CFStringRef PXStringCreateUTF8(std::string_view utf8) {
    std::u16string out;
    if (!PXDecodeUTF8(utf8, out))
        return nullptr;
    return PXStringCreate(std::move(out));
}

const std::u16string& PXStringChars(CFStringRef str) {
    static const std::u16string kEmpty;
    __CFString* s = Str(str);
    return s ? s->chars : kEmpty;
}

std::string PXStringUTF8(CFStringRef str) {
    return PXEncodeUTF8(PXStringChars(str));
}

CFStringRef __CFStringMakeConstantString(const char* utf8) {
    // Interned for the whole run: the table is never destroyed, so constants
    // stay valid in static destructors too.
    static std::mutex lock;
    static auto* table = new std::unordered_map<std::string, __CFString*>();
    std::lock_guard<std::mutex> hold(lock);
    std::string key(utf8 ? utf8 : "");
    auto it = table->find(key);
    if (it != table->end())
        return it->second;
    auto* s = new __CFString(PXDecodeLooseUTF8(key), false, true);
    table->emplace(key, s);
    return s;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding enc) {
    if (!cStr)
        return nullptr;
    return FromBytes(reinterpret_cast<const UInt8*>(cStr), CFIndex(std::strlen(cStr)), enc, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding enc, Boolean isExternalRepresentation) {
    return FromBytes(bytes, numBytes, enc, isExternalRepresentation);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (numChars > 0 && !chars))
        return nullptr;
    return PXStringCreate(std::u16string(reinterpret_cast<const char16_t*>(chars), numChars));
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding enc) {
    if (!pStr)
        return nullptr;
    return FromBytes(pStr + 1, pStr[0], enc, false);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
    __CFString* s = Str(str);
    if (!s || !PXRangeValid(range, s->chars.size()))
        return nullptr;
    return PXStringCreate(s->chars.substr(size_t(range.location), size_t(range.length)));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str) {
    __CFString* s = Str(str);
    if (!s)
        return nullptr;
    if (!s->mutableString)
        return static_cast<CFStringRef>(CFRetain(str));
    return PXStringCreate(s->chars);
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef, CFDataRef data,
                                                     CFStringEncoding enc) {
    if (!data)
        return nullptr;
    return FromBytes(CFDataGetBytePtr(data), CFDataGetLength(data), enc, true);
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef, CFStringRef str,
                                               CFStringEncoding enc, UInt8 lossByte) {
    __CFString* s = Str(str);
    if (!s || !PXEncodingIsSupported(enc))
        return nullptr;
    std::string out;
    CFIndex used = PXEncodeChars(s->chars, enc, lossByte, true, out, -1);
    if (size_t(used) != s->chars.size())
        return nullptr;
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(out.data()), CFIndex(out.size()));
}

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef str,
                                                  CFStringRef separator) {
    __CFString* s = Str(str);
    __CFString* sep = Str(separator);
    if (!s || !sep)
        return nullptr;
    CFMutableArrayRef parts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    size_t start = 0;
    while (true) {
        size_t at = sep->chars.empty() ? std::u16string::npos : s->chars.find(sep->chars, start);
        CFStringRef field = PXStringCreate(s->chars.substr(start, at - start));
        CFArrayAppendValue(parts, field);
        CFRelease(field);
        if (at == std::u16string::npos)
            break;
        start = at + sep->chars.size();
    }
    return parts;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef strings,
                                             CFStringRef separator) {
    std::u16string out;
    CFIndex n = CFArrayGetCount(strings);
    for (CFIndex i = 0; i < n; ++i) {
        if (i)
            out += PXStringChars(separator);
        out += PXStringChars(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i)));
    }
    return PXStringCreate(std::move(out));
}

CFIndex CFStringGetLength(CFStringRef str) {
    __CFString* s = Str(str);
    return s ? CFIndex(s->chars.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx) {
    __CFString* s = Str(str);
    if (!s || idx < 0 || size_t(idx) >= s->chars.size())
        return 0;
    return s->chars[size_t(idx)];
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer) {
    __CFString* s = Str(str);
    if (!s || !buffer || !PXRangeValid(range, s->chars.size()))
        return;
    std::memcpy(buffer, s->chars.data() + range.location, size_t(range.length) * sizeof(UniChar));
}

const UniChar* CFStringGetCharactersPtr(CFStringRef str) {
    __CFString* s = Str(str);
    return s ? reinterpret_cast<const UniChar*>(s->chars.c_str()) : nullptr;
}

namespace {

// The whole string in enc within room bytes; false when it does not fit or a
// character has no form in enc.
bool EncodeWhole(CFStringRef str, CFStringEncoding enc, CFIndex room, std::string& out) {
    __CFString* s = Str(str);
    if (!s || !PXEncodingIsSupported(enc))
        return false;
    return size_t(PXEncodeChars(s->chars, enc, 0, false, out, room)) == s->chars.size();
}

} // namespace

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding enc) {
    if (!buffer || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    std::string out;
    if (!EncodeWhole(str, enc, bufferSize - 1, out))
        return false;
    std::memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = 0;
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding enc) {
    __CFString* s = Str(str);
    if (!s || enc != kCFStringEncodingUTF8)
        return nullptr;
    if (!s->utf8Valid) {
        s->utf8 = PXEncodeUTF8(s->chars);
        s->utf8Valid = true;
    }
    return s->utf8.c_str();
}

Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding enc) {
    if (!buffer || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    std::string out;
    if (!EncodeWhole(str, enc, std::min<CFIndex>(bufferSize - 1, 255), out))
        return false;
    buffer[0] = UInt8(out.size());
    std::memcpy(buffer + 1, out.data(), out.size());
    return true;
}

void PXStringGetMacRomanPString(CFStringRef str, Str255 out) {
    out[0] = 0;
    if (!str)
        return;
    CFIndex used = 0;
    CFStringGetBytes(str, CFRangeMake(0, CFStringGetLength(str)), kCFStringEncodingMacRoman, '?',
                     false, out + 1, 255, &used);
    out[0] = UInt8(used);
}

CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding enc, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen) {
    __CFString* s = Str(str);
    if (usedBufLen)
        *usedBufLen = 0;
    if (!s || !PXRangeValid(range, s->chars.size()) || !PXEncodingIsSupported(enc))
        return 0;
    std::string out;
    std::u16string_view part(s->chars.data() + range.location, size_t(range.length));
    CFIndex used =
        PXEncodeChars(part, enc, lossByte, isExternalRepresentation, out, buffer ? maxBufLen : -1);
    if (buffer)
        std::memcpy(buffer, out.data(), out.size());
    if (usedBufLen)
        *usedBufLen = CFIndex(out.size());
    return used;
}

namespace {

// The leading number of the string (after white space), as ASCII.
std::string NumberPrefix(CFStringRef str) {
    const std::u16string& c = PXStringChars(str);
    size_t i = 0;
    while (i < c.size() && (c[i] == ' ' || c[i] == '\t' || c[i] == '\n' || c[i] == '\r'))
        ++i;
    std::string out;
    for (; i < c.size() && c[i] < 0x80; ++i)
        out.push_back(char(c[i]));
    return out;
}

} // namespace

SInt32 CFStringGetIntValue(CFStringRef str) {
    std::string text = NumberPrefix(str);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    SInt64 v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > SInt64(INT_MAX) + 1)
            v = SInt64(INT_MAX) + 1; // saturate
    }
    if (negative)
        return SInt32(-v);
    return v > INT_MAX ? INT_MAX : SInt32(v);
}

double CFStringGetDoubleValue(CFStringRef str) {
    std::string text = NumberPrefix(str);
    // Only the plain decimal form, always with '.', whatever the C locale.
    size_t i = 0;
    std::string clean;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        clean.push_back(text[i++]);
    bool digits = false;
    while (i < text.size() && (std::isdigit(UInt8(text[i])) || text[i] == '.')) {
        digits |= text[i] != '.';
        clean.push_back(text[i++]);
    }
    if (!digits)
        return 0;
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (text[j] == '+' || text[j] == '-')
            exp.push_back(text[j++]);
        if (j < text.size() && std::isdigit(UInt8(text[j]))) {
            while (j < text.size() && std::isdigit(UInt8(text[j])))
                exp.push_back(text[j++]);
            clean += exp;
        }
    }
    double v = 0;
    std::from_chars(clean.data() + (clean[0] == '+'), clean.data() + clean.size(), v);
    return v;
}

// ---- Mutable strings ----

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) {
    return new __CFString(std::u16string(), true);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef str) {
    return new __CFString(PXStringChars(str), true);
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended) {
    if (__CFString* m = MutableStr(str, "CFStringAppend"))
        m->chars += PXStringChars(appended);
}

void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding enc) {
    CFStringRef s = CFStringCreateWithCString(nullptr, cStr, enc);
    if (s) {
        CFStringAppend(str, s);
        CFRelease(s);
    }
}

void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex numChars) {
    __CFString* m = MutableStr(str, "CFStringAppendCharacters");
    if (m && chars && numChars > 0)
        m->chars.append(reinterpret_cast<const char16_t*>(chars), size_t(numChars));
}

void CFStringAppendFormat(CFMutableStringRef str, CFDictionaryRef formatOptions, CFStringRef format,
                          ...) {
    va_list args;
    va_start(args, format);
    CFStringRef s = CFStringCreateWithFormatAndArguments(nullptr, formatOptions, format, args);
    va_end(args);
    if (s) {
        CFStringAppend(str, s);
        CFRelease(s);
    }
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef inserted) {
    __CFString* m = MutableStr(str, "CFStringInsert");
    if (m && idx >= 0 && size_t(idx) <= m->chars.size())
        m->chars.insert(size_t(idx), PXStringChars(inserted));
}

void CFStringDelete(CFMutableStringRef str, CFRange range) {
    __CFString* m = MutableStr(str, "CFStringDelete");
    if (m && PXRangeValid(range, m->chars.size()))
        m->chars.erase(size_t(range.location), size_t(range.length));
}

void CFStringReplace(CFMutableStringRef str, CFRange range, CFStringRef replacement) {
    __CFString* m = MutableStr(str, "CFStringReplace");
    if (m && PXRangeValid(range, m->chars.size())) {
        std::u16string with = PXStringChars(replacement); // may be str itself
        m->chars.replace(size_t(range.location), size_t(range.length), with);
    }
}

void CFStringReplaceAll(CFMutableStringRef str, CFStringRef replacement) {
    if (__CFString* m = MutableStr(str, "CFStringReplaceAll"))
        m->chars = std::u16string(PXStringChars(replacement));
}

namespace {

bool IsTrimSpace(char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

void CFStringTrimWhitespace(CFMutableStringRef str) {
    __CFString* m = MutableStr(str, "CFStringTrimWhitespace");
    if (!m)
        return;
    size_t b = 0, e = m->chars.size();
    while (b < e && IsTrimSpace(m->chars[b]))
        ++b;
    while (e > b && IsTrimSpace(m->chars[e - 1]))
        --e;
    m->chars = m->chars.substr(b, e - b);
}

void CFStringTrim(CFMutableStringRef str, CFStringRef trimString) {
    __CFString* m = MutableStr(str, "CFStringTrim");
    std::u16string t = PXStringChars(trimString);
    if (!m || t.empty())
        return;
    size_t b = 0, e = m->chars.size();
    while (e - b >= t.size() && m->chars.compare(b, t.size(), t) == 0)
        b += t.size();
    while (e - b >= t.size() && m->chars.compare(e - t.size(), t.size(), t) == 0)
        e -= t.size();
    m->chars = m->chars.substr(b, e - b);
}
