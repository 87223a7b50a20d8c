// CFStringCreateWithFormat: printf conversions, %@ for CF objects, %C and %S
// for UTF-16 characters, and numbered arguments ("%2$@"). Arguments are read
// in two passes so that numbered arguments may come in any order.
#include "platform/cf/CFStringEncodings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a printf-style format and a va_list into a CF string. The format is scanned into a list of
// conversions, each noting which numbered arguments it needs and of what type. The arguments are
// then fetched once in numeric order, because a va_list can only be read front to back with the
// right type at each step. Last, the list is walked again to write the literal text between
// conversions and the formatted values. Numbers go through snprintf with a rebuilt format;
// strings, characters and CF objects are padded here in UTF-16 units.
enum class ArgType {
    kNone,
    kInt,
    kLong,
    kLongLong,
    kSize,
    kPtrDiff,
    kIntMax,
    kDouble,
    kLongDouble,
    kPointer
};

// In position, widthArg and precisionArg, 0 means no argument, as arguments count from 1. In width
// and precision, -1 means not given, because a precision of 0 is a real value. As the first
// conversion, "%-8.*f" gives flags "-", width 8, precisionArg 1, position 2 and conv 'f'.
struct Conversion {
    size_t start = 0, end = 0; // the conversion's units in the format
    int position = 0;          // argument number (1-based)
    int widthArg = 0, precisionArg = 0;
    int width = -1, precision = -1;
    std::string flags;
    std::string length;
    char conv = 0;
};

// TypeOf decides which member is live: integers of every width are widened into i, and FormatOne
// must read the member that Fetch wrote.
union Arg {
    long long i;
    double d;
    long double ld;
    const void* p;
};

// The type has to match what the caller's argument became under C's default promotions, so "%hd"
// and "%hhd" count as int and a float arrives as a double. kNone means that no argument is
// consumed.
ArgType TypeOf(const Conversion& s) {
    switch (s.conv) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    case 'C': {
        const std::string& l = s.length;
        if (l == "l")
            return ArgType::kLong;
        if (l == "ll" || l == "q")
            return ArgType::kLongLong;
        if (l == "z")
            return ArgType::kSize;
        if (l == "t")
            return ArgType::kPtrDiff;
        if (l == "j")
            return ArgType::kIntMax;
        return ArgType::kInt;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return s.length == "L" ? ArgType::kLongDouble : ArgType::kDouble;
    case 's':
    case 'S':
    case 'p':
    case '@':
    // %n writes nothing, but it still uses up its pointer, so in "%n%d" the int is correctly
    // argument 2.
    case 'n':
        return ArgType::kPointer;
    default:
        return ArgType::kNone;
    }
}

// Reads "123$" at i; returns the number, or 0 (i unchanged) when absent.
int ReadPosition(const std::u16string& f, size_t& i) {
    // Scans with j so that i moves only when a '$' follows. For "10d" it returns 0 and the digits
    // are read again as a width.
    size_t j = i;
    int n = 0;
    // The bound on n keeps a long run of digits from overflowing the int; the scan then stops on a
    // digit instead of '$' and the number is refused.
    while (j < f.size() && f[j] >= '0' && f[j] <= '9' && n < 10000)
        n = n * 10 + (f[j++] - '0');
    if (j > i && j < f.size() && f[j] == '$' && n > 0) {
        i = j + 1;
        return n;
    }
    return 0;
}

int ReadNumber(const std::u16string& f, size_t& i) {
    int n = 0;
    // Capping at every step keeps the next multiplication within an int, however many digits
    // follow.
    while (i < f.size() && f[i] >= '0' && f[i] <= '9')
        n = std::min(n * 10 + (f[i++] - '0'), 100000);
    return n;
}

bool ParseConversion(const std::u16string& f, size_t& i, int& next, Conversion& s) {
    s.start = i++;
    s.position = ReadPosition(f, i);
    // strchr also matches the terminating zero, and the cast to char drops high bits, so U+012D
    // would pass for '-'. The two extra tests on f[i] rule out both.
    while (i < f.size() && std::strchr("-+ #0'", char(f[i])) && f[i] < 0x80 && f[i])
        s.flags.push_back(char(f[i++]));
    if (i < f.size() && f[i] == '*') {
        ++i;
        s.widthArg = ReadPosition(f, i);
        if (!s.widthArg)
            s.widthArg = next++;
    } else if (i < f.size() && f[i] >= '1' && f[i] <= '9') {
        s.width = ReadNumber(f, i);
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') {
            ++i;
            s.precisionArg = ReadPosition(f, i);
            if (!s.precisionArg)
                s.precisionArg = next++;
        } else {
            s.precision = ReadNumber(f, i);
        }
    }
    while (i < f.size() && f[i] < 0x80 && f[i] && std::strchr("hlqLztj", char(f[i])))
        s.length.push_back(char(f[i++]));
    // The format ended inside a conversion, as in "50%". The caller stops scanning and the
    // unfinished piece comes out as literal text.
    if (i >= f.size())
        return false;
    s.conv = f[i] < 0x80 ? char(f[i]) : '?';
    s.end = ++i;
    // Stars have taken their numbers by now, since C passes width and precision before the value:
    // "%*.*f" uses arguments 1, 2 and 3. An unknown letter takes none, so it does not shift the
    // conversions after it.
    if (s.conv != '%' && TypeOf(s) != ArgType::kNone && !s.position)
        s.position = next++;
    return true;
}

// args is a reference so that each call moves the caller's list on by one argument.
Arg Fetch(ArgType t, va_list& args) {
    Arg a{};
    switch (t) {
    case ArgType::kInt:
        a.i = va_arg(args, int);
        break;
    case ArgType::kLong:
        a.i = va_arg(args, long);
        break;
    case ArgType::kLongLong:
        a.i = va_arg(args, long long);
        break;
    case ArgType::kSize:
        a.i = (long long)va_arg(args, size_t);
        break;
    case ArgType::kPtrDiff:
        a.i = va_arg(args, ptrdiff_t);
        break;
    case ArgType::kIntMax:
        a.i = va_arg(args, intmax_t);
        break;
    case ArgType::kDouble:
        a.d = va_arg(args, double);
        break;
    case ArgType::kLongDouble:
        a.ld = va_arg(args, long double);
        break;
    case ArgType::kPointer:
        a.p = va_arg(args, const void*);
        break;
    case ArgType::kNone:
        break;
    }
    return a;
}

// The width is a minimum in UTF-16 units; longer text is not cut. Padding is made of spaces,
// placed after the text with the '-' flag and before it otherwise.
void Pad(std::u16string& out, std::u16string text, const Conversion& s, int width) {
    bool left = s.flags.find('-') != std::string::npos;
    size_t w = width > 0 ? size_t(width) : 0;
    if (text.size() < w)
        text.insert(left ? text.size() : 0, w - text.size(), u' ');
    out += text;
}

// Width and precision are written as digits even when they came from a star, so snprintf gets
// exactly one argument. "%05d" becomes "%05lld".
std::string CFormat(const Conversion& s, int width, int precision, const char* lengthAndConv) {
    std::string f = "%" + s.flags;
    if (width >= 0)
        f += std::to_string(width);
    if (precision >= 0)
        f += "." + std::to_string(precision);
    return f + lengthAndConv;
}

// Values are printed as long long, so they are first cut to the size the format names: 300 under
// "%hhd" prints as 44.
long long NarrowSigned(const Conversion& s, long long v) {
    if (s.length == "hh")
        return (signed char)v;
    if (s.length == "h")
        return short(v);
    if (s.length.empty())
        return int(v);
    return v;
}

// Without the cut, the sign extension done by Fetch would show: -1 under "%x" must print ffffffff,
// not sixteen f's.
unsigned long long NarrowUnsigned(const Conversion& s, long long v) {
    if (s.length == "hh")
        return (unsigned char)v;
    if (s.length == "h")
        return (unsigned short)v;
    if (s.length.empty())
        return unsigned(v);
    if (s.length == "l" || s.length == "z")
        return (unsigned long)v;
    return (unsigned long long)v;
}

void FormatOne(std::u16string& out, const Conversion& s, const Arg& a, int width, int precision) {
    char buf[8192];
    std::string cf;
    switch (s.conv) {
    case 'd':
    case 'i':
        cf = CFormat(s, width, precision, "lld");
        std::snprintf(buf, sizeof buf, cf.c_str(), NarrowSigned(s, a.i));
        break;
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
        char tail[4] = {'l', 'l', s.conv, 0};
        cf = CFormat(s, width, precision, tail);
        std::snprintf(buf, sizeof buf, cf.c_str(), NarrowUnsigned(s, a.i));
        break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        bool isLong = s.length == "L";
        // Any length but "L" is dropped, since "%lf" and "%f" both take a double.
        char tail[3] = {isLong ? 'L' : s.conv, isLong ? s.conv : '\0', 0};
        cf = CFormat(s, width, precision, tail);
        if (isLong)
            std::snprintf(buf, sizeof buf, cf.c_str(), a.ld);
        else
            std::snprintf(buf, sizeof buf, cf.c_str(), a.d);
        break;
    }
    case 'p':
        // C leaves a precision on %p undefined, so it is not passed on.
        cf = CFormat(s, width, -1, "p");
        std::snprintf(buf, sizeof buf, cf.c_str(), a.p);
        break;
    case 'c':
        Pad(out, std::u16string(1, char16_t((unsigned char)a.i)), s, width);
        return;
    case 'C':
        Pad(out, std::u16string(1, char16_t(a.i)), s, width);
        return;
    case 's': {
        std::string bytes = a.p ? static_cast<const char*>(a.p) : "(null)";
        if (precision >= 0 && size_t(precision) < bytes.size())
            bytes.resize(size_t(precision));
        Pad(out, PXDecodeLooseUTF8(bytes), s, width);
        return;
    }
    case 'S': {
        std::u16string text = u"(null)";
        if (a.p) {
            auto* p = static_cast<const char16_t*>(a.p);
            text.clear();
            for (size_t k = 0; p[k] && (precision < 0 || k < size_t(precision)); ++k)
                text.push_back(p[k]);
        }
        Pad(out, text, s, width);
        return;
    }
    case '@': {
        std::u16string text;
        if (!a.p)
            text = u"(null)";
        else if (CFGetTypeID(a.p) == CFStringGetTypeID())
            text = PXStringChars(static_cast<CFStringRef>(a.p));
        else
            text = PXDecodeLooseUTF8(PXDescribe(a.p));
        Pad(out, text, s, width);
        return;
    }
    case 'n':
        return; // writing through a caller's pointer from a format is never done
    default:
        return;
    }
    out += PXDecodeLooseUTF8(buf);
}

} // namespace

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list args) {
    if (!format)
        return nullptr;
    const std::u16string& f = PXStringChars(format);
    std::vector<Conversion> specRecs;
    // Slot 0 stays unused so that argument numbers index the table directly.
    std::vector<ArgType> types(1, ArgType::kNone);
    int next = 1;
    for (size_t i = 0; i < f.size();) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        Conversion s;
        if (!ParseConversion(f, i, next, s))
            break;
        auto need = [&](int pos, ArgType t) {
            // The limit bounds the table's size. An argument numbered above it is not fetched, and
            // valueAt gives zero for it.
            if (pos <= 0 || pos > 1000)
                return;
            if (size_t(pos) >= types.size())
                types.resize(size_t(pos) + 1, ArgType::kNone);
            // Conversions may share an argument, as in "%1$d %1$x". It is fetched once with the
            // type noted last, so its uses must agree on the type.
            types[size_t(pos)] = t;
        };
        need(s.widthArg, ArgType::kInt);
        need(s.precisionArg, ArgType::kInt);
        if (s.conv != '%')
            need(s.position, TypeOf(s));
        specRecs.push_back(s);
    }
    std::vector<Arg> values(types.size());
    va_list copy;
    // Fetch needs a real va_list object to bind its reference to; where va_list is an array type,
    // the parameter args is only a pointer.
    va_copy(copy, args);
    for (size_t k = 1; k < types.size(); ++k) {
        if (types[k] == ArgType::kNone)
            break; // a gap: later numbered arguments cannot be reached safely
        // For "%2$@ has %1$d", the int is read first and the pointer second, whatever their order
        // in the text. Slots after a gap stay zero.
        values[k] = Fetch(types[k], copy);
    }
    va_end(copy);
    auto valueAt = [&](int pos) {
        return pos > 0 && size_t(pos) < values.size() ? values[size_t(pos)] : Arg{};
    };

    std::u16string out;
    size_t literal = 0;
    for (const Conversion& s : specRecs) {
        out.append(f, literal, s.start - literal);
        literal = s.end;
        if (s.conv == '%') {
            out.push_back(u'%');
            continue;
        }
        int width = s.widthArg ? int(valueAt(s.widthArg).i) : s.width;
        int precision = s.precisionArg ? int(valueAt(s.precisionArg).i) : s.precision;
        if (TypeOf(s) == ArgType::kNone) {
            // An unknown conversion is copied to the output as it was written.
            out.append(f, s.start, s.end - s.start);
            continue;
        }
        FormatOne(out, s, valueAt(s.position), std::min(width, 4096), std::min(precision, 4096));
    }
    out.append(f, std::min(literal, f.size()), std::u16string::npos);
    return PXStringCreate(std::move(out));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringRef s = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, args);
    va_end(args);
    return s;
}
