// Coercions between descriptor types: numbers of every width, Booleans,
// texts in UTF-8 and UTF-16, enumerations and type codes, points, rectangles
// and colours from lists, lists, records and file references.
#include "platform/appleevents/AEFileCoercions.h"
#include "platform/appleevents/AEInternal.h"

#include <glib.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace pxae {

// Empties out first, so a failed conversion leaves it empty. Returns false when the bytes are not
// valid UTF-8. Characters beyond the 16-bit range take two units: U+1F600 is four bytes in and two
// units out.
bool Utf8ToUtf16(const UInt8* bytes, size_t length, std::vector<UInt16>* out) {
    out->clear();
    if (length == 0)
        return true;
    // GLib reports the count in units and leaves out its terminating zero, so the vector holds the
    // text alone. The buffer belongs to GLib's allocator and has to go back through g_free.
    glong written = 0;
    gunichar2* units = g_utf8_to_utf16(reinterpret_cast<const gchar*>(bytes), glong(length),
                                       nullptr, &written, nullptr);
    if (!units)
        return false;
    out->assign(units, units + written);
    g_free(units);
    return true;
}

// The reverse of Utf8ToUtf16, with the same contract: out is emptied first, and false means the
// units are not valid UTF-16, such as half of a surrogate pair standing alone.
bool Utf16ToUtf8(const UInt16* units, size_t count, std::string* out) {
    out->clear();
    if (count == 0)
        return true;
    // Here the count is in bytes, not characters, which is what the string's assign needs.
    glong written = 0;
    gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units), glong(count), nullptr,
                                  &written, nullptr);
    if (!text)
        return false;
    out->assign(text, size_t(written));
    g_free(text);
    return true;
}

} // namespace pxae

namespace {

// Script code of 'itxt' text that holds UTF-8 (Roman, script 0, is read as Mac Roman).
constexpr SInt16 kUnicodeScript = 0x7E;

// The types that ReadText can read and MakeText can build. A type added here needs a case in both,
// or coercions that pass this test will fail in them.
bool IsTextType(DescType t) {
    switch (t) {
    case typeChar:
    case typeUTF8Text:
    case typeUnicodeText:
    case typeCString:
    case typePString:
    case typeIntlText:
    case typeStyledText:
    case typeStyledUnicodeText:
        return true;
    default:
        return false;
    }
}

// The concrete number types, which MakeNumber can build. typeNumber is left out because it names
// no storage format; CoerceData picks a real type for it. Booleans are left out too, although
// ReadNumber accepts them.
bool IsNumberType(DescType t) {
    switch (t) {
    case typeSInt16:
    case typeUInt16:
    case typeSInt32:
    case typeUInt32:
    case typeSInt64:
    case typeUInt64:
    case typeIEEE32BitFloatingPoint:
    case typeIEEE64BitFloatingPoint:
        return true;
    default:
        return false;
    }
}

// These types share one layout, a single four-byte code, so CoerceData can turn one into another
// by changing only the label.
bool IsCodeType(DescType t) {
    return t == typeEnumerated || t == typeType || t == typeKeyword;
}

// Types whose data is plain bytes: a record can never become one of them.
bool IsPlainType(DescType t) {
    // A plain type missing from this list would be treated by AECoerceDesc as record-shaped, and a
    // record would simply be relabelled with it. New data types therefore need an entry here.
    return IsTextType(t) || IsNumberType(t) || IsCodeType(t) || t == typeBoolean || t == typeTrue ||
           t == typeFalse || t == typeNull || t == typeAEList || t == typeQDPoint ||
           t == typeQDRectangle || t == typeRGBColor || t == typeFSS || t == typeFSRef ||
           t == typeFileURL || t == typeAlias || t == typeData || t == typeProcessSerialNumber ||
           t == typeKernelProcessID || t == typeNumber;
}

// Demands exactly the size of T, so short or overlong data is refused rather than partly read. The
// bytes are copied because a descriptor's data need not be aligned for T.
template <class T> bool ReadExact(const AEDesc* d, T* value) {
    if (pxae::DataSize(d) != Size(sizeof(T)))
        return false;
    std::memcpy(value, pxae::DataPtr(d), sizeof(T));
    return true;
}

// A number read from a descriptor: an integer when exact, else a real.
struct Number {
    // Selects the field that counts: d when true, i when false. The other field keeps its default
    // and must not be read.
    bool isReal = false;
    SInt64 i = 0;
    double d = 0;
};

// Declared early because ReadNumber reads texts through it. The depth is 0 for outside callers and
// 1 for the text inside a styled text record.
bool ReadText(const AEDesc* d, std::string* utf8, int depth = 0);

// Accepts a whole text that is one number, with spaces, tabs and line ends around it ignored: " 42
// " gives the integer 42, "4.5" the real 4.5, and "42 km" fails. Expects a fresh Number, since the
// integer path does not reset isReal.
bool ParseNumber(const std::string& text, Number* n) {
    std::string s = text;
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    if (a == std::string::npos)
        return false;
    s = s.substr(a, b - a + 1);
    const char* p = s.c_str();
    size_t k = (p[0] == '-' || p[0] == '+') ? 1 : 0;
    // True for an optional sign followed by nothing but digits. Such text is tried as an integer
    // first so that large values keep every digit, which a double could not promise.
    bool digits = k < s.size() && s.find_first_not_of("0123456789", k) == std::string::npos;
    if (digits) {
        // Overflow is reported only through errno, so it must be cleared before the call. Digits
        // too large for 64 bits, such as 9223372036854775808, are not refused but fall through and
        // become a real.
        errno = 0;
        char* end = nullptr;
        long long v = g_ascii_strtoll(p, &end, 10);
        if (errno == 0 && *end == 0) {
            n->i = v;
            return true;
        }
    }
    char* end = nullptr;
    double v = g_ascii_strtod(p, &end);
    // Rejects text with no number in it, anything left over after the number, and infinities or
    // NaN, so that a Number made here is always finite.
    if (end == p || *end != 0 || !std::isfinite(v))
        return false;
    n->isReal = true;
    n->d = v;
    return true;
}

// Each case stores its value only once the size check has passed. The integer cases leave isReal
// alone, so n must come in freshly constructed.
bool ReadNumber(const AEDesc* d, Number* n) {
    switch (d->descriptorType) {
    case typeSInt16: {
        SInt16 v;
        return ReadExact(d, &v) && (n->i = v, true);
    }
    case typeUInt16: {
        UInt16 v;
        return ReadExact(d, &v) && (n->i = v, true);
    }
    case typeSInt32: {
        SInt32 v;
        return ReadExact(d, &v) && (n->i = v, true);
    }
    case typeUInt32: {
        UInt32 v;
        return ReadExact(d, &v) && (n->i = v, true);
    }
    case typeSInt64: {
        SInt64 v;
        return ReadExact(d, &v) && (n->i = v, true);
    }
    case typeUInt64: {
        UInt64 v;
        // Number keeps integers as SInt64, so anything above 9223372036854775807 is refused here
        // instead of turning negative.
        if (!ReadExact(d, &v) || v > UInt64(std::numeric_limits<SInt64>::max()))
            return false;
        n->i = SInt64(v);
        return true;
    }
    case typeIEEE32BitFloatingPoint: {
        float v;
        return ReadExact(d, &v) && std::isfinite(v) && (n->isReal = true, n->d = v, true);
    }
    case typeIEEE64BitFloatingPoint: {
        double v;
        return ReadExact(d, &v) && std::isfinite(v) && (n->isReal = true, n->d = v, true);
    }
    // A Boolean counts as the number 0 or 1; any other byte value is not accepted.
    case typeBoolean: {
        UInt8 v;
        return ReadExact(d, &v) && v <= 1 && (n->i = v, true);
    }
    default:
        break;
    }
    // Texts are the last resort: their content is decoded to UTF-8 and parsed, so "12" in any of
    // the text types can serve as a number.
    std::string text;
    return IsTextType(d->descriptorType) && ReadText(d, &text) && ParseNumber(text, n);
}

// Fits a number into T or fails; it never wraps or clamps. Reals are rounded first, to even on a
// tie in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. For SInt16, 32767.4 fits as
// 32767, while 32767.5 rounds to 32768 and fails.
template <class T> bool IntegerValue(const Number& n, T* out) {
    long double v = n.isReal ? std::nearbyint((long double)n.d) : (long double)n.i;
    // The range has to be tested before the cast, because converting an out-of-range real to an
    // integer type is undefined.
    if (v < (long double)std::numeric_limits<T>::min() ||
        v > (long double)std::numeric_limits<T>::max())
        return false;
    *out = n.isReal ? T(v) : T(n.i);
    return true;
}

template <class T> OSErr MakeInteger(const Number& n, DescType type, AEDesc* out) {
    T v;
    if (!IntegerValue(n, &v))
        return errAECoercionFail;
    return AECreateDesc(type, &v, sizeof v, out);
}

OSErr MakeNumber(const Number& n, DescType type, AEDesc* out) {
    switch (type) {
    case typeSInt16:
        return MakeInteger<SInt16>(n, type, out);
    case typeUInt16:
        return MakeInteger<UInt16>(n, type, out);
    case typeSInt32:
        return MakeInteger<SInt32>(n, type, out);
    case typeUInt32:
        return MakeInteger<UInt32>(n, type, out);
    case typeSInt64:
        return MakeInteger<SInt64>(n, type, out);
    case typeUInt64:
        return MakeInteger<UInt64>(n, type, out);
    case typeIEEE32BitFloatingPoint: {
        double d = n.isReal ? n.d : double(n.i);
        // Only magnitude is checked. A value with more digits than a float can hold is accepted
        // and loses precision: 16777217 is stored as 16777216.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return errAECoercionFail;
        float f = float(d);
        return AECreateDesc(type, &f, sizeof f, out);
    }
    case typeIEEE64BitFloatingPoint: {
        double d = n.isReal ? n.d : double(n.i);
        return AECreateDesc(type, &d, sizeof d, out);
    }
    default:
        return errAECoercionFail;
    }
}

std::string NumberText(const Number& n) {
    if (!n.isReal)
        return std::to_string(n.i);
    char buf[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_dtostr(buf, sizeof buf, n.d); // shortest text that reads back the same
    std::string s = buf;
    // Keeps a whole real recognisable as a real: 3 is written "3.0", so ParseNumber reads it back
    // as a real and not as an integer. Text that already has a point or an exponent is left alone.
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return s;
}

bool MacRomanToUtf8(const UInt8* bytes, size_t length, std::string* out) {
    if (length == 0) {
        out->clear();
        return true;
    }
    gsize written = 0;
    gchar* text = g_convert(reinterpret_cast<const gchar*>(bytes), gssize(length), "UTF-8",
                            "MACINTOSH", nullptr, &written, nullptr);
    if (!text)
        return false;
    out->assign(text, written);
    g_free(text);
    return true;
}

// Takes bytes that must be UTF-8.
bool AssignUtf8(const UInt8* bytes, size_t length, std::string* utf8) {
    // The target is overwritten before the check, so after a false result its content must not be
    // used.
    utf8->assign(reinterpret_cast<const char*>(bytes), length);
    // With an explicit length GLib also refuses zero bytes, so text with a NUL inside it fails.
    return g_utf8_validate(utf8->data(), gssize(utf8->size()), nullptr);
}

bool ReadText(const AEDesc* d, std::string* utf8, int depth) {
    const UInt8* p = pxae::DataPtr(d);
    size_t n = size_t(pxae::DataSize(d));
    switch (d->descriptorType) {
    case typeChar:
    case typeUTF8Text:
        return AssignUtf8(p, n, utf8);
    case typeCString:
        // Stops before the terminating NUL, which AssignUtf8 would reject, and never reads past
        // the data if there is no terminator.
        return AssignUtf8(p, p ? strnlen(reinterpret_cast<const char*>(p), n) : 0, utf8);
    case typePString:
        // The first byte is the length and must be covered by the data: a length of 5 needs at
        // least 6 bytes. Extra bytes after the text are ignored.
        if (n == 0 || size_t(p[0]) + 1 > n)
            return false;
        return AssignUtf8(p + 1, p[0], utf8);
    case typeUnicodeText: {
        if (n % 2 != 0)
            return false;
        // The units are copied into a vector to align them. They are taken in the machine's own
        // byte order.
        std::vector<UInt16> units(n / 2);
        if (n)
            std::memcpy(units.data(), p, n);
        return pxae::Utf16ToUtf8(units.data(), units.size(), utf8);
    }
    case typeIntlText: {
        // The data starts with a two-byte script code and a two-byte language code; the text
        // follows at offset 4. The language is not looked at.
        if (n < 4)
            return false;
        SInt16 script;
        std::memcpy(&script, p, 2);
        if (script == 0)
            return MacRomanToUtf8(p + 4, n - 4, utf8);
        return AssignUtf8(p + 4, n - 4, utf8);
    }
    case typeStyledText:
    case typeStyledUnicodeText: {
        // The depth test stops styled text nested inside styled text, so the recursion goes one
        // level down at most. The first item with the text key decides the result, even when it
        // cannot be read.
        if (depth > 0 || pxae::ShapeOf(d) != AEShape::kRecord)
            return false;
        for (const AEItem& item : d->dataHandle->items)
            if (item.key == keyAEText)
                return pxae::ShapeOf(&item.desc) == AEShape::kData && ReadText(&item.desc, utf8, 1);
        return false;
    }
    default:
        return false;
    }
}

// The counterpart of ReadText: builds a descriptor of the given text type from UTF-8. The caller
// owns the result.
OSErr MakeText(const std::string& utf8, DescType type, AEDesc* out) {
    const UInt8* p = reinterpret_cast<const UInt8*>(utf8.data());
    switch (type) {
    case typeChar:
    case typeUTF8Text:
        return AECreateDesc(type, utf8.data(), Size(utf8.size()), out);
    case typeCString:
        // The extra byte stores the terminating NUL as part of the data.
        return AECreateDesc(type, utf8.c_str(), Size(utf8.size() + 1), out);
    case typePString: {
        UInt8 buf[256];
        // A length byte can count to 255 at most, so longer text is shortened to the length
        // PXUTF8FitLength gives for that limit instead of failing.
        size_t n = PXUTF8FitLength(p, utf8.size(), 255);
        buf[0] = UInt8(n);
        std::memcpy(buf + 1, p, n);
        return AECreateDesc(type, buf, Size(n + 1), out);
    }
    case typeUnicodeText: {
        std::vector<UInt16> units;
        if (!pxae::Utf8ToUtf16(p, utf8.size(), &units))
            return errAECoercionFail;
        return AECreateDesc(type, units.data(), Size(units.size() * 2), out);
    }
    case typeIntlText: {
        std::vector<UInt8> buf(4 + utf8.size());
        SInt16 script = kUnicodeScript, language = 0;
        std::memcpy(buf.data(), &script, 2);
        std::memcpy(buf.data() + 2, &language, 2);
        if (!utf8.empty())
            std::memcpy(buf.data() + 4, utf8.data(), utf8.size());
        return AECreateDesc(type, buf.data(), Size(buf.size()), out);
    }
    case typeStyledText:
    case typeStyledUnicodeText: {
        // Styled text is built as an ordinary record with a text item and an empty styles item. It
        // is relabelled only at the end, once both items are in.
        AEDesc rec = {typeNull, nullptr};
        OSErr err = AECreateList(nullptr, 0, true, &rec);
        if (err != noErr)
            return err;
        DescType inner = type == typeStyledText ? typeChar : typeUnicodeText;
        AEDesc text = {typeNull, nullptr};
        err = MakeText(utf8, inner, &text);
        if (err == noErr) {
            err = AEPutKeyDesc(&rec, keyAEText, &text);
            AEDisposeDesc(&text);
        }
        if (err == noErr)
            err = AEPutKeyPtr(&rec, keyAEStyles, typeData, nullptr, 0);
        if (err != noErr) {
            AEDisposeDesc(&rec);
            return err;
        }
        // The struct copy hands the record over to out, so rec must not be disposed of after this
        // point.
        rec.descriptorType = type;
        *out = rec;
        return noErr;
    }
    default:
        return errAECoercionFail;
    }
}

// Reads a truth value from the true and false types, their enumerated codes, the words true, yes,
// false and no in any letter case, or an integer 0 or 1. A text "1" is refused, because texts are
// matched only against the words.
bool ReadBoolean(const AEDesc* d, bool* value) {
    switch (d->descriptorType) {
    case typeTrue:
        *value = true;
        return true;
    case typeFalse:
        *value = false;
        return true;
    case typeEnumerated: {
        FourCharCode code;
        if (!ReadExact(d, &code) || (code != typeTrue && code != typeFalse))
            return false;
        *value = code == typeTrue;
        return true;
    }
    default:
        break;
    }
    if (IsTextType(d->descriptorType)) {
        std::string text;
        if (!ReadText(d, &text))
            return false;
        if (g_ascii_strcasecmp(text.c_str(), "true") == 0 ||
            g_ascii_strcasecmp(text.c_str(), "yes") == 0)
            return *value = true, true;
        if (g_ascii_strcasecmp(text.c_str(), "false") == 0 ||
            g_ascii_strcasecmp(text.c_str(), "no") == 0)
            return *value = false, true;
        return false;
    }
    Number n;
    // typeBoolean comes through here as well, since ReadNumber gives it as 0 or 1. Reals are
    // refused, even 1.0.
    if (!ReadNumber(d, &n) || n.isReal || (n.i != 0 && n.i != 1))
        return false;
    *value = n.i == 1;
    return true;
}

// Integers of a list, for points, rectangles and colours.
bool ReadIntegerList(const AEDesc* d, size_t count, SInt64* values) {
    // The count must match exactly; a list of three numbers is no point and no rectangle.
    if (pxae::ShapeOf(d) != AEShape::kList || d->dataHandle->items.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const AEDesc* item = &d->dataHandle->items[i].desc;
        Number n;
        if (pxae::ShapeOf(item) != AEShape::kData || !ReadNumber(item, &n))
            return false;
        // Items may be reals or numeric texts as well: {"10", 20.4} reads as 10 and 20.
        if (!IntegerValue(n, &values[i]))
            return false;
    }
    return true;
}

OSErr MakeIntegerList(const SInt64* values, size_t count, AEDesc* out) {
    OSErr err = AECreateList(nullptr, 0, false, out);
    for (size_t i = 0; err == noErr && i < count; ++i) {
        // The narrowing loses nothing for the present callers, whose values all come from 16-bit
        // fields. Index 0 appends, which keeps the order of the array.
        SInt32 v = SInt32(values[i]);
        err = AEPutPtr(out, 0, typeSInt32, &v, sizeof v);
    }
    if (err != noErr)
        AEDisposeDesc(out);
    return err;
}

OSErr CoerceFromList(const AEDesc* d, DescType to, AEDesc* out) {
    SInt64 v[4] = {0, 0, 0, 0};
    if (to == typeQDPoint && ReadIntegerList(d, 2, v) && v[0] >= -32768 && v[0] <= 32767 &&
        v[1] >= -32768 && v[1] <= 32767) {
        Point pt = {SInt16(v[1]), SInt16(v[0])}; // {h, v} as scripts write it
        return AECreateDesc(to, &pt, sizeof pt, out);
    }
    if (to == typeQDRectangle && ReadIntegerList(d, 4, v)) {
        for (SInt64 x : v)
            if (x < -32768 || x > 32767)
                return errAECoercionFail;
        // Lists give left, top, right, bottom, while Rect stores top, left, bottom, right. So {10,
        // 20, 110, 70} becomes top 20, left 10, bottom 70, right 110. CoerceToList must keep the
        // same list order for values to survive a round trip.
        Rect r = {SInt16(v[1]), SInt16(v[0]), SInt16(v[3]), SInt16(v[2])};
        return AECreateDesc(to, &r, sizeof r, out);
    }
    if (to == typeRGBColor && ReadIntegerList(d, 3, v)) {
        for (int i = 0; i < 3; ++i)
            if (v[i] < 0 || v[i] > 65535)
                return errAECoercionFail;
        RGBColor c = {UInt16(v[0]), UInt16(v[1]), UInt16(v[2])};
        return AECreateDesc(to, &c, sizeof c, out);
    }
    // A list of one item stands for the item.
    if (d->dataHandle->items.size() == 1)
        return AECoerceDesc(&d->dataHandle->items[0].desc, to, out);
    return errAECoercionFail;
}

// Points, rectangles and colours are split into their numbers, in the order CoerceFromList
// expects. Anything else, records included, becomes the single item of a new list.
OSErr CoerceToList(const AEDesc* d, AEDesc* out) {
    if (d->descriptorType == typeQDPoint) {
        Point pt;
        if (!ReadExact(d, &pt))
            return errAECoercionFail;
        SInt64 v[2] = {pt.h, pt.v};
        return MakeIntegerList(v, 2, out);
    }
    if (d->descriptorType == typeQDRectangle) {
        Rect r;
        if (!ReadExact(d, &r))
            return errAECoercionFail;
        SInt64 v[4] = {r.left, r.top, r.right, r.bottom};
        return MakeIntegerList(v, 4, out);
    }
    if (d->descriptorType == typeRGBColor) {
        RGBColor c;
        if (!ReadExact(d, &c))
            return errAECoercionFail;
        SInt64 v[3] = {c.red, c.green, c.blue};
        return MakeIntegerList(v, 3, out);
    }
    OSErr err = AECreateList(nullptr, 0, false, out);
    if (err == noErr)
        err = AEPutDesc(out, 0, d);
    if (err != noErr)
        AEDisposeDesc(out);
    return err;
}

// Coerces plain data. The target type picks the branch, and each branch decides which source types
// it can read.
OSErr CoerceData(const AEDesc* d, DescType to, AEDesc* out) {
    DescType from = d->descriptorType;
    if (IsNumberType(to) || to == typeNumber) {
        Number n;
        if (!ReadNumber(d, &n))
            return errAECoercionFail;
        // typeNumber lets the value choose its format: a real becomes a 64-bit float, an integer
        // takes 32 bits if it fits and 64 if not. So 7 gives typeSInt32 and 3000000000 gives
        // typeSInt64.
        if (to == typeNumber)
            to = n.isReal ? typeIEEE64BitFloatingPoint
                          : (n.i >= INT32_MIN && n.i <= INT32_MAX ? typeSInt32 : typeSInt64);
        return MakeNumber(n, to, out);
    }
    if (to == typeBoolean) {
        bool b;
        if (!ReadBoolean(d, &b))
            return errAECoercionFail;
        UInt8 v = b ? 1 : 0;
        return AECreateDesc(to, &v, 1, out);
    }
    if (IsTextType(to)) {
        std::string text;
        bool b;
        Number n;
        if (IsTextType(from)) {
            if (!ReadText(d, &text))
                return errAECoercionFail;
        } else if (from == typeBoolean || from == typeTrue || from == typeFalse) {
            // Booleans need this branch of their own to come out as words; as numbers they would
            // read "1" and "0".
            if (!ReadBoolean(d, &b))
                return errAECoercionFail;
            text = b ? "true" : "false";
        } else if (IsNumberType(from) && ReadNumber(d, &n)) {
            text = NumberText(n);
        } else {
            return errAECoercionFail;
        }
        return MakeText(text, to, out);
    }
    if (IsCodeType(to)) {
        FourCharCode code;
        if (IsCodeType(from) && ReadExact(d, &code))
            return AECreateDesc(to, &code, 4, out);
        bool b;
        // Only typeEnumerated accepts a Boolean, as the code ReadBoolean understands on the way
        // back. The other code types refuse it.
        if (to == typeEnumerated &&
            (from == typeBoolean || from == typeTrue || from == typeFalse) && ReadBoolean(d, &b)) {
            code = b ? typeTrue : typeFalse;
            return AECreateDesc(to, &code, 4, out);
        }
        return errAECoercionFail;
    }
    if (pxae::IsFileType(to) && pxae::IsFileType(from))
        return pxae::CoerceFileDesc(d, to, out);
    if (to == typeAEList)
        return CoerceToList(d, out);
    return errAECoercionFail;
}

} // namespace

// The entry point: it handles copies and nulls itself, then dispatches on the descriptor's shape.
// On success the caller owns result and must dispose of it.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
    if (!desc || !result)
        return paramErr;
    // result is reset before desc is read, so the two must be different descriptors.
    AEInitializeDesc(result);
    // Tested before the null check, so a null descriptor can still be copied as itself, while any
    // other target type fails for it.
    if (toType == typeWildCard || toType == desc->descriptorType)
        return pxae::Duplicate(desc, result);
    if (pxae::IsNull(desc))
        return errAECoercionFail;
    switch (pxae::ShapeOf(desc)) {
    case AEShape::kData:
        return CoerceData(desc, toType, result);
    case AEShape::kList:
        if (toType == typeAEList) {
            OSErr err = pxae::Duplicate(desc, result);
            result->descriptorType = typeAEList;
            return err;
        }
        return CoerceFromList(desc, toType, result);
    case AEShape::kRecord: {
        std::string text;
        // Has to come before the IsPlainType test, which would refuse every text type for a
        // record. If the text cannot be read, control goes on to that test and fails there.
        if ((desc->descriptorType == typeStyledText ||
             desc->descriptorType == typeStyledUnicodeText) &&
            IsTextType(toType) && ReadText(desc, &text))
            return MakeText(text, toType, result);
        if (toType == typeAEList)
            return CoerceToList(desc, result);
        if (IsPlainType(toType))
            return errAECoercionFail;
        // A record becomes any record-shaped type: 'reco', 'obj ', 'rang', ...
        OSErr err = pxae::Duplicate(desc, result);
        // Only the label changes; the items are copied as they are, with no check that they suit
        // the new type.
        if (err == noErr)
            result->descriptorType = toType;
        return err;
    }
    case AEShape::kEvent:
        return errAECoercionFail;
    }
    return errAECoercionFail;
}

// Wraps the raw bytes in a temporary descriptor and coerces that. The temporary is disposed of
// whether or not the coercion succeeds, and result starts out as a null descriptor in case the
// wrapping fails.
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType,
                  AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDesc(result);
    AEDesc temp = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &temp);
    if (err != noErr)
        return err;
    err = AECoerceDesc(&temp, toType, result);
    AEDisposeDesc(&temp);
    return err;
}
