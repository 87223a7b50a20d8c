// The text notation of descriptors: a small recursive reader and a writer.
#include "platform/appleevents/AENotation.h"
#include "platform/appleevents/AEInternal.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool IsCodeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '*';
}

struct Parser {
    explicit Parser(const std::string& t) : text(t) {}
    const std::string& text;
    size_t pos = 0;
    int depth = 0;
    std::string error;

    OSErr Fail(const std::string& what) {
        if (error.empty())
            error = what + " at offset " + std::to_string(pos);
        return errAEBuildSyntaxError;
    }
    void SkipSpace() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }
    bool Peek(char c) {
        SkipSpace();
        return pos < text.size() && text[pos] == c;
    }
    bool Eat(char c) {
        if (!Peek(c))
            return false;
        ++pos;
        return true;
    }

    // A code: 'xxxx', or one to four bare code characters (padded with spaces).
    bool Code(FourCharCode* code) {
        SkipSpace();
        char padded[5] = "    ";
        if (pos + 6 <= text.size() && text[pos] == '\'' && text[pos + 5] == '\'') {
            text.copy(padded, 4, pos + 1);
            *code = FourCC(padded);
            pos += 6;
            return true;
        }
        size_t n = 0;
        while (pos + n < text.size() && IsCodeChar(text[pos + n]))
            ++n;
        if (n == 0 || n > 4)
            return false;
        text.copy(padded, n, pos);
        *code = FourCC(padded);
        pos += n;
        return true;
    }

    bool Word(const char* w) {
        SkipSpace();
        size_t n = std::strlen(w);
        if (text.compare(pos, n, w) != 0)
            return false;
        if (pos + n < text.size() &&
            (IsCodeChar(text[pos + n]) || text[pos + n] == '(' || text[pos + n] == '{'))
            return false;
        pos += n;
        return true;
    }

    OSErr String(std::string* utf8) {
        ++pos; // opening quote
        std::vector<UInt16> units;
        while (pos < text.size() && text[pos] != '"') {
            char c = text[pos++];
            if (c != '\\') {
                utf8->push_back(c);
                continue;
            }
            if (pos >= text.size())
                return Fail("unfinished escape");
            char e = text[pos++];
            if (e == 'n')
                utf8->push_back('\n');
            else if (e == 't')
                utf8->push_back('\t');
            else if (e == '"' || e == '\\')
                utf8->push_back(e);
            else if (e == 'u' && pos + 4 <= text.size()) {
                UInt16 unit = UInt16(std::strtoul(text.substr(pos, 4).c_str(), nullptr, 16));
                pos += 4;
                std::string unitText;
                if (!pxae::Utf16ToUtf8(&unit, 1, &unitText))
                    return Fail("bad \\u escape");
                *utf8 += unitText;
            } else {
                return Fail("unknown escape");
            }
        }
        if (pos >= text.size())
            return Fail("unfinished string");
        ++pos;
        return noErr;
    }

    OSErr Text(AEDesc* out) {
        std::string utf8;
        OSErr err = String(&utf8);
        if (err != noErr)
            return err;
        err = AECoercePtr(typeUTF8Text, utf8.data(), Size(utf8.size()), typeUnicodeText, out);
        return err == noErr ? err : Fail("text is not UTF-8");
    }

    OSErr Number(AEDesc* out) {
        size_t start = pos;
        if (text[pos] == '-' || text[pos] == '+')
            ++pos;
        bool real = false;
        while (pos < text.size() && (std::isdigit(UInt8(text[pos])) || text[pos] == '.' ||
                                     text[pos] == 'e' || text[pos] == 'E' ||
                                     ((text[pos] == '-' || text[pos] == '+') &&
                                      (text[pos - 1] == 'e' || text[pos - 1] == 'E')))) {
            real = real || !std::isdigit(UInt8(text[pos]));
            ++pos;
        }
        std::string s = text.substr(start, pos - start);
        char* end = nullptr;
        if (!real) {
            errno = 0;
            long long v = std::strtoll(s.c_str(), &end, 10);
            if (errno == 0 && *end == 0) {
                if (v >= std::numeric_limits<SInt32>::min() &&
                    v <= std::numeric_limits<SInt32>::max()) {
                    SInt32 i = SInt32(v);
                    return AECreateDesc(typeSInt32, &i, 4, out);
                }
                SInt64 i = v;
                return AECreateDesc(typeSInt64, &i, 8, out);
            }
        }
        double d = std::strtod(s.c_str(), &end);
        if (s.empty() || *end != 0 || !std::isfinite(d))
            return Fail("bad number");
        return AECreateDesc(typeIEEE64BitFloatingPoint, &d, 8, out);
    }

    OSErr List(AEDesc* out) {
        OSErr err = AECreateList(nullptr, 0, false, out);
        if (Eat(']'))
            return err;
        while (err == noErr) {
            AEDesc item = {typeNull, nullptr};
            err = Value(&item);
            if (err == noErr)
                err = AEPutDesc(out, 0, &item);
            AEDisposeDesc(&item);
            if (err != noErr || Eat(']'))
                break;
            if (!Eat(','))
                err = Fail("expected , or ]");
        }
        return err;
    }

    OSErr Record(DescType type, AEDesc* out) {
        OSErr err = AECreateList(nullptr, 0, true, out);
        if (err == noErr && !Eat('}')) {
            while (err == noErr) {
                FourCharCode key;
                if (!Code(&key) || !Eat(':')) {
                    err = Fail("expected a key and :");
                    break;
                }
                AEDesc item = {typeNull, nullptr};
                err = Value(&item);
                if (err == noErr)
                    err = AEPutKeyDesc(out, key, &item);
                AEDisposeDesc(&item);
                if (err != noErr || Eat('}'))
                    break;
                if (!Eat(','))
                    err = Fail("expected , or }");
            }
        }
        if (err == noErr)
            out->descriptorType = type;
        return err;
    }

    OSErr Hex(DescType type, AEDesc* out) {
        ++pos; // '$'
        std::vector<UInt8> bytes;
        while (pos + 1 < text.size() && std::isxdigit(UInt8(text[pos])) &&
               std::isxdigit(UInt8(text[pos + 1]))) {
            bytes.push_back(UInt8(std::strtoul(text.substr(pos, 2).c_str(), nullptr, 16)));
            pos += 2;
        }
        return AECreateDesc(type, bytes.data(), Size(bytes.size()), out);
    }

    OSErr Typed(DescType type, AEDesc* out) {
        SkipSpace();
        if (type == typeType || type == typeEnumerated || type == typeKeyword ||
            type == typeAbsoluteOrdinal) {
            FourCharCode code;
            if (!Code(&code))
                return Fail("expected a code");
            return AECreateDesc(type, &code, 4, out);
        }
        if (pos < text.size() && text[pos] == '$')
            return Hex(type, out);
        if (type == typeFileURL && pos < text.size() && text[pos] == '"') {
            std::string url;
            OSErr err = String(&url);
            return err != noErr ? err : AECreateDesc(type, url.data(), Size(url.size()), out);
        }
        AEDesc inner = {typeNull, nullptr};
        OSErr err = Value(&inner);
        if (err != noErr)
            return err;
        err = AECoerceDesc(&inner, type, out);
        AEDisposeDesc(&inner);
        return err == noErr ? err : Fail("cannot make " + pxae::CodeText(type) + " of that value");
    }

    OSErr Inside(AEDesc* out) {
        SkipSpace();
        if (pos >= text.size())
            return Fail("expected a value");
        char c = text[pos];
        if (c == '"')
            return Text(out);
        if (c == '[') {
            ++pos;
            return List(out);
        }
        if (c == '{') {
            ++pos;
            return Record(typeAERecord, out);
        }
        if (std::isdigit(UInt8(c)) ||
            ((c == '-' || c == '+') && pos + 1 < text.size() && std::isdigit(UInt8(text[pos + 1]))))
            return Number(out);
        UInt8 yes = 1, no = 0;
        if (Word("true"))
            return AECreateDesc(typeBoolean, &yes, 1, out);
        if (Word("false"))
            return AECreateDesc(typeBoolean, &no, 1, out);
        if (Word("null"))
            return noErr;
        FourCharCode code;
        if (!Code(&code))
            return Fail("unexpected text");
        if (Eat('('))
            return Typed(code, out) == noErr && Eat(')') ? OSErr(noErr) : Fail("expected )");
        if (Eat('{'))
            return Record(code, out);
        return Fail("a code needs ( or {");
    }

    OSErr Value(AEDesc* out) {
        AEInitializeDesc(out);
        if (++depth > kPXAEMaxNestingDepth) {
            --depth;
            return Fail("nested too deeply");
        }
        OSErr err = Inside(out);
        --depth;
        if (err != noErr)
            AEDisposeDesc(out);
        return err;
    }
};

// Bare when it is code characters followed only by padding spaces.
std::string CodeOut(FourCharCode code) {
    std::string s = pxae::CodeText(code);
    size_t end = s.find_last_not_of(' ');
    if (end == std::string::npos)
        return "'" + s + "'";
    for (size_t i = 0; i <= end; ++i)
        if (!IsCodeChar(s[i]))
            return "'" + s + "'";
    return s.substr(0, end + 1);
}

std::string Quote(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::string Print(const AEDesc* d);

std::string PrintItems(const std::vector<AEItem>& items, bool keyed) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        if (keyed)
            out += CodeOut(items[i].key) + ": ";
        out += Print(&items[i].desc);
    }
    return out;
}

// The descriptor coerced to a type of UTF-8 text ('utf8', or 'furl' for a URL).
bool CoercedText(const AEDesc* d, DescType to, std::string* s) {
    AEDesc text = {typeNull, nullptr};
    if (AECoerceDesc(d, to, &text) != noErr)
        return false;
    s->assign(reinterpret_cast<const char*>(pxae::DataPtr(&text)), size_t(pxae::DataSize(&text)));
    AEDisposeDesc(&text);
    return true;
}

std::string PrintData(const AEDesc* d) {
    DescType t = d->descriptorType;
    const UInt8* p = pxae::DataPtr(d);
    Size n = pxae::DataSize(d);
    std::string s;
    if (t == typeSInt32 && n == 4) {
        SInt32 v;
        std::memcpy(&v, p, 4);
        return std::to_string(v);
    }
    if (t == typeIEEE64BitFloatingPoint && n == 8) {
        CoercedText(d, typeUTF8Text, &s);
        return s;
    }
    if (t == typeBoolean && n == 1)
        return p[0] ? "true" : "false";
    if ((t == typeType || t == typeEnumerated || t == typeKeyword) && n == 4) {
        FourCharCode code;
        std::memcpy(&code, p, 4);
        return CodeOut(t) + "(" + CodeOut(code) + ")";
    }
    if (t == typeUnicodeText && CoercedText(d, typeUTF8Text, &s))
        return Quote(s);
    if ((t == typeChar || t == typeUTF8Text || t == typeFileURL) &&
        CoercedText(d, t == typeFileURL ? typeFileURL : typeUTF8Text, &s))
        return CodeOut(t) + "(" + Quote(s) + ")";
    if ((t == typeSInt16 || t == typeSInt64 || t == typeUInt32 || t == typeUInt16 ||
         t == typeIEEE32BitFloatingPoint) &&
        CoercedText(d, typeUTF8Text, &s))
        return CodeOut(t) + "(" + s + ")";
    static const char* hex = "0123456789abcdef";
    s = CodeOut(t) + "($";
    for (Size i = 0; i < n; ++i)
        s += hex[p[i] >> 4], s += hex[p[i] & 15];
    return s + ")";
}

std::string Print(const AEDesc* d) {
    if (pxae::IsNull(d))
        return "null";
    switch (pxae::ShapeOf(d)) {
    case AEShape::kData:
        return PrintData(d);
    case AEShape::kList:
        return "[" + PrintItems(d->dataHandle->items, false) + "]";
    case AEShape::kRecord:
        return (d->descriptorType == typeAERecord ? "" : CodeOut(d->descriptorType)) + "{" +
               PrintItems(d->dataHandle->items, true) + "}";
    case AEShape::kEvent:
        return "{" + PrintItems(d->dataHandle->items, true) + "}";
    }
    return "";
}

} // namespace

OSErr PXAEParseDesc(const std::string& text, AEDesc* result, std::string* error) {
    if (!result)
        return paramErr;
    Parser parser(text);
    OSErr err = parser.Value(result);
    if (err == noErr) {
        parser.SkipSpace();
        if (parser.pos != text.size()) {
            AEDisposeDesc(result);
            err = parser.Fail("unexpected text after the value");
        }
    }
    if (err != noErr && error)
        *error = parser.error;
    return err;
}

std::string PXAEPrintDesc(const AEDesc* desc) {
    return desc ? Print(desc) : "null";
}
