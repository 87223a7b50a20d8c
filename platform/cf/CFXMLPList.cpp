// The XML property-list format. Reading goes through libplist for the
// structure, strings and keys; libplist 2.2 keeps integers only as unsigned
// 64-bit values, silently reads malformed numbers, dates and data as zero or
// empty, and limits dates to 32-bit seconds, so a scan of the text supplies
// those values (in document order) and bounds the nesting depth first.
// Writing is done here, since libplist writes integers above the signed
// range as negative numbers.
#include "platform/cf/CFPropertyListInternal.h"
#include "platform/cf/CFStringEncodings.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

// ---- The text scan ----

using Span = std::pair<size_t, size_t>; // [start, end) of the text

// What the text scan hands to the conversion. The views point into the scanned text and own
// nothing, so that text must outlive the Scan.
struct Scan {
    // Raw, unparsed element text, one list per type, in document order. Bridge pairs the n-th
    // entry of a list with the n-th node of that type, so an element left out here would shift the
    // values of those after it.
    std::vector<std::string_view> integers, reals, dates, datas;
    // Counts every key element found, for comparison with the keys met in libplist's tree.
    size_t keys = 0;
    // Entries (key and value) whose key comes again later in the same
    // dictionary: the later one wins, as other readers have it.
    std::vector<Span> superseded;
};

// compare() clips at the end of s, so a marker cut short by the end of the text just fails to
// match. The position itself must not lie beyond s.size(), or compare() throws.
bool StartsWith(std::string_view s, size_t at, std::string_view what) {
    return s.compare(at, what.size(), what) == 0;
}

// Skips to just past the end marker; false when it is missing.
bool SkipPast(std::string_view s, size_t& at, std::string_view end) {
    size_t found = s.find(end, at);
    if (found == std::string_view::npos)
        return false;
    at = found + end.size();
    return true;
}

// The text of an element as a reader sees it: references replaced, CDATA
// sections unwrapped, comments dropped. Only keys are compared this way.
std::string DecodeText(std::string_view t) {
    // Two spellings of one key must come out equal here, or a repeat goes unnoticed: "a&amp;b" and
    // "a&#38;b" both give "a&b".
    std::string out;
    for (size_t i = 0; i < t.size();) {
        if (StartsWith(t, i, "<![CDATA[")) {
            size_t end = t.find("]]>", i + 9);
            out.append(t.substr(i + 9, end == std::string_view::npos ? end : end - i - 9));
            // A section with no end marker runs to the end of the text, as does a comment below.
            i = end == std::string_view::npos ? t.size() : end + 3;
            continue;
        }
        if (StartsWith(t, i, "<!--")) {
            size_t end = t.find("-->", i + 4);
            i = end == std::string_view::npos ? t.size() : end + 3;
            continue;
        }
        // An ampersand with no semicolon after it, or with a name that is not recognised, is
        // copied as an ordinary character at the bottom of the loop.
        size_t semi = t[i] == '&' ? t.find(';', i) : std::string_view::npos;
        if (semi != std::string_view::npos) {
            std::string_view name = t.substr(i + 1, semi - i - 1);
            static const std::pair<std::string_view, char> kNamed[] = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            bool known = false;
            for (const auto& [entity, c] : kNamed)
                if (name == entity) {
                    out.push_back(c);
                    known = true;
                }
            UInt32 code = 0;
            if (!known && name.size() > 1 && name[0] == '#') {
                bool hex = name[1] == 'x' || name[1] == 'X';
                std::string_view digits = name.substr(hex ? 2 : 1);
                auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code,
                                         hex ? 16 : 10);
                // The digits must be used up to the last one and fit 32 bits. "&#;", "&#x;" and
                // "&#12z;" therefore stay as literal text.
                known = r.ec == std::errc() && r.ptr == digits.data() + digits.size();
                if (known)
                    PXAppendUTF8(out, char32_t(code));
            }
            if (known) {
                i = semi + 1;
                continue;
            }
        }
        out.push_back(t[i++]);
    }
    return out;
}

// An open array or dictionary, and for a dictionary the entries seen.
struct Frame {
    bool dict = false;
    std::unordered_map<std::string, Span> entries;
    std::string key;                            // the key whose value comes next
    size_t entryStart = std::string_view::npos; // where that key's entry starts
};

// Walks the markup once, from tag to tag, filling the Scan and keeping a stack of open containers.
// It builds no tree and does not check that closing tags match their opening ones; malformed
// structure is left for libplist to reject.
class TextScanner {
public:
    TextScanner(std::string_view s, Scan& scan, std::string& error)
        : s_(s), scan_(scan), error_(error) {}

    bool Run() {
        while ((at_ = s_.find('<', at_)) != std::string_view::npos) {
            bool ok = true;
            // The longer markers must be tried before the bare "<!", because their ends differ:
            // taken as a plain declaration, a comment such as "<!-- a > b -->" would end at its
            // first '>'.
            if (StartsWith(s_, at_, "<!--"))
                ok = SkipPast(s_, at_, "-->");
            else if (StartsWith(s_, at_, "<![CDATA["))
                ok = SkipPast(s_, at_, "]]>");
            else if (StartsWith(s_, at_, "<?"))
                ok = SkipPast(s_, at_, "?>");
            else if (StartsWith(s_, at_, "<!"))
                ok = SkipPast(s_, at_, ">");
            if (!ok)
                return Fail("unterminated markup");
            if (at_ < s_.size() && s_[at_] == '<' && !Tag())
                return false;
        }
        return true;
    }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }

    // Handles the tag at at_ and moves at_ past it before anything else is done, since
    // ValueEnded() takes at_ as the end of the entry. Only key, array, dict and the four listed
    // value types get special treatment; other names matter just as the end of a value.
    bool Tag() {
        const size_t start = at_;
        size_t close = s_.find('>', at_);
        if (close == std::string_view::npos)
            return Fail("unterminated tag");
        bool ending = s_[at_ + 1] == '/', empty = s_[close - 1] == '/';
        size_t nameStart = at_ + (ending ? 2 : 1), nameEnd = nameStart;
        while (nameEnd < close && std::isalpha(UInt8(s_[nameEnd])))
            ++nameEnd;
        std::string_view name = s_.substr(nameStart, nameEnd - nameStart);
        at_ = close + 1;
        if (name == "array" || name == "dict")
            return Container(name == "dict", ending, empty);
        if (name == "key" && !ending)
            return Key(start, empty);
        // A closing tag or a self-closing one such as <true/> completes a value, and with it the
        // pending dictionary entry.
        if (ending || empty)
            ValueEnded();
        if (ending)
            return true;
        std::vector<std::string_view>* list = name == "integer" ? &scan_.integers
                                              : name == "real"  ? &scan_.reals
                                              : name == "date"  ? &scan_.dates
                                              : name == "data"  ? &scan_.datas
                                                                : nullptr;
        if (!list)
            return true;
        // A self-closing element still takes a place in its list, with empty text, to keep the
        // list in step with the nodes. Later that text is refused for a number or a date, but
        // gives zero bytes for data.
        size_t textEnd = empty ? at_ : s_.find('<', at_);
        if (textEnd == std::string_view::npos)
            return Fail("unterminated value");
        list->push_back(empty ? std::string_view() : s_.substr(at_, textEnd - at_));
        return true;
    }

    bool Container(bool dict, bool ending, bool empty) {
        if (ending) {
            // The container's own frame has to go first: ValueEnded() must then see the parent,
            // whose entry this container completes. A closing tag with nothing open is tolerated
            // here.
            if (!frames_.empty())
                frames_.pop_back();
            ValueEnded();
        } else if (empty) {
            // An empty container opens no frame and so is not counted by the depth test below;
            // Bridge::Container tests it again at its own depth.
            ValueEnded();
        } else if (frames_.size() + 1 > size_t(kPXPropertyListMaxDepth)) {
            return Fail("property list nested too deeply");
        } else {
            frames_.emplace_back();
            frames_.back().dict = dict;
        }
        return true;
    }

    // Jumps straight to the closing tag, so markup inside a key is not scanned as elements. The
    // key is remembered until its value ends, and a key outside a dictionary is merely counted.
    bool Key(size_t start, bool empty) {
        ++scan_.keys;
        std::string_view text;
        if (!empty) {
            size_t end = s_.find("</key>", at_);
            if (end == std::string_view::npos)
                return Fail("unterminated key");
            text = s_.substr(at_, end - at_);
            // Steps over the six characters of "</key>".
            at_ = end + 6;
        }
        if (!frames_.empty() && frames_.back().dict) {
            frames_.back().key = DecodeText(text);
            // The span starts at the key's opening tag, so that cutting it removes key and value
            // together.
            frames_.back().entryStart = start;
        }
        return true;
    }

    // A value has ended just before at_: its entry is complete.
    void ValueEnded() {
        // A value in an array, at top level, or in a dictionary with no key before it completes no
        // entry.
        if (frames_.empty() || !frames_.back().dict ||
            frames_.back().entryStart == std::string_view::npos)
            return;
        Frame& f = frames_.back();
        Span entry{f.entryStart, at_};
        // try_emplace leaves the key unmoved when it is already present. The map then holds the
        // newest span for that key and the older one is listed for cutting: with "a" at [10, 40)
        // and again at [40, 70), [10, 40) is superseded, and a third "a" would supersede [40, 70).
        auto [it, fresh] = f.entries.try_emplace(std::move(f.key), entry);
        if (!fresh) {
            scan_.superseded.push_back(it->second);
            it->second = entry;
        }
        f.key.clear();
        f.entryStart = std::string_view::npos;
    }

    std::string_view s_;
    Scan& scan_;
    std::string& error_;
    // Where the scan goes on from. Each step moves it past the markup it has dealt with.
    size_t at_ = 0;
    // Open containers, innermost last. Elements outside any container, such as plist itself, leave
    // it empty.
    std::vector<Frame> frames_;
};

bool ScanText(std::string_view s, Scan& scan, std::string& error) {
    return TextScanner(s, scan, error).Run();
}

// The text without the given spans (a span inside one already cut goes
// with it).
std::string WithoutSpans(std::string_view s, std::vector<Span> spans) {
    // Sorting puts an enclosing span ahead of those inside it. Given [10, 90) and [20, 40), the
    // first cut moves from to 90, and the second is skipped because 20 lies before that.
    std::sort(spans.begin(), spans.end());
    std::string out;
    size_t from = 0;
    for (const Span& span : spans) {
        if (span.first < from)
            continue;
        out.append(s.substr(from, span.first - from));
        from = span.second;
    }
    out.append(s.substr(from));
    return out;
}

std::string_view Trim(std::string_view t) {
    while (!t.empty() && std::isspace(UInt8(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(UInt8(t.back())))
        t.remove_suffix(1);
    return t;
}

// Reads sign and magnitude separately, so that the whole unsigned 64-bit range and the whole
// signed range both fit. The sign comes before any hex prefix: "-0x10" gives -16. Empty text,
// trailing characters and overflow all return null.
CFTypeRef ParseInteger(std::string_view t) {
    t = Trim(t);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    UInt64 v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return nullptr;
    if (!negative)
        return PXNumberCreateUnsigned(v);
    // 2^63 is the magnitude of the lowest signed value and the largest a negative number may have.
    // Unsigned 0 - v wraps to the matching two's-complement bits, so "-9223372036854775808" is
    // read exactly.
    if (v > UInt64(1) << 63)
        return nullptr;
    return PXNumberCreateSigned(SInt64(0 - v));
}

CFTypeRef ParseReal(std::string_view t) {
    t = Trim(t);
    // from_chars accepts no leading plus sign, yet RealText() writes "+infinity". It does accept
    // "infinity" and "nan", and unlike strtod it ignores the locale.
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    double d = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        return nullptr;
    return PXNumberCreateReal(d);
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Appends to out as it goes, so a refused text may leave some bytes there. White space is skipped
// anywhere, but a data character after '=' is refused.
bool DecodeBase64(std::string_view t, std::string& out) {
    UInt32 acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : t) {
        if (std::isspace(UInt8(c)))
            continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = Base64Value(c);
        if (v < 0 || padding)
            return false;
        // Bits already written out drift up and off the top of acc, which does no harm as only the
        // low 12 at most are still wanted. For "TWE=", T and W give 1238 with 12 bits, and 1238 >>
        // 4 is 77, 'M'; adding E gives 79236, and 79236 >> 2 has the low byte 97, 'a'. The two
        // bits left over are dropped.
        acc = (acc << 6) | UInt32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
    }
    return true;
}

// ---- Dates ("2001-01-01T00:00:00Z") ----

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
SInt64 DaysFromCivil(SInt64 y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before. For 2001-01-01, y becomes 2000, era 5, yoe 0 and doy 306, so the
    // result is 5 * 146097 + 306 - 719468 = 11323.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down. That
    // keeps yoe within 0 to 399.
    SInt64 era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    // (153 * month + 2) / 5 gives the days before a month counted from March as 0, following the
    // 31 and 30 day pattern without a table: January is 10 and gives 306.
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + SInt64(doe) - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days.
// Day 11323 gives era 5 and doe 306, then month index 10, which is January, day 1, and the year
// goes from 2000 up to 2001.
void CivilFromDays(SInt64 z, SInt64& y, unsigned& m, unsigned& d) {
    z += 719468;
    SInt64 era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far, so that what remains divides evenly into 365-day
    // years. The last day of a four-year or 400-year cycle would otherwise spill into the next
    // year.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = SInt64(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// CFAbsoluteTime counts seconds from the start of 2001, while the day functions count from 1970.
// This is DaysFromCivil(2001, 1, 1).
constexpr SInt64 kDays1970To2001 = 11323;

bool ParseISODate(std::string_view t, CFAbsoluteTime& at) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // sscanf needs a terminating null, which a view into the middle of the text does not have.
    std::string text(t);
    // %n is not counted among the six fields. Requiring 19 characters forces every field to its
    // full width, so "2001-1-1T0:00:00" is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) !=
            6 ||
        used != 19)
        return false;
    // The two-digit fields can be read with a sign, hence the tests below zero. Second 60 is let
    // through for leap seconds and lands on the start of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 ||
        s < 0)
        return false;
    double fraction = 0;
    size_t i = 19;
    if (i < text.size() && text[i] == '.') {
        size_t start = i;
        while (++i < text.size() && std::isdigit(UInt8(text[i])))
            ;
        // The digits are read as a whole number and scaled down by their count: ".25" reads 25 and
        // divides by 100. With no digits after the point the fraction stays 0.
        std::from_chars(text.data() + start + 1, text.data() + i, fraction);
        fraction /= std::pow(10.0, double(i - start - 1));
    }
    // The Z may be left out, but nothing else may follow; other zone suffixes are refused.
    if (i < text.size() && text[i] == 'Z')
        ++i;
    if (i != text.size())
        return false;
    SInt64 days = DaysFromCivil(y, unsigned(mo), unsigned(d)) - kDays1970To2001;
    at = double(days) * 86400.0 + h * 3600 + mi * 60 + s + fraction;
    return true;
}

// The stamp's year is four characters, a sign included, which is all the reader
// takes; a date outside the years -999 to 9999 (or not a number at all) has no stamp
// and the writer refuses it, so a written file always reads back.
bool FormatISODate(CFAbsoluteTime at, std::string& stamp) {
    constexpr double kMaxSeconds = 1e14; // about 3 million years either way: days fit easily
    // Rounds down to a whole second, so any fraction is lost in writing. Half a second before 2001
    // becomes -1 and is stamped 2000-12-31T23:59:59Z.
    double whole = std::floor(at);
    // This must come before the cast below, because converting a NaN or an out-of-range double to
    // an integer is undefined.
    if (!std::isfinite(whole) || std::fabs(whole) > kMaxSeconds)
        return false;
    SInt64 secs = SInt64(whole);
    // Rounds the day down for negative times too, so that rest stays within 0 to 86399. For -1
    // second, days is -1 and rest is 86399, which is 23:59:59.
    SInt64 days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    SInt64 rest = secs - days * 86400;
    SInt64 y;
    unsigned m, d;
    CivilFromDays(days + kDays1970To2001, y, m, d);
    constexpr SInt64 kEarliestYear = -999, kLatestYear = 9999;
    if (y < kEarliestYear || y > kLatestYear)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02dZ", (long long)y, m, d,
                  int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    stamp = buf;
    return true;
}

// ---- Bridging libplist's tree ----

class Bridge {
public:
    // Keeps only a reference to the scan, so the scan and the text its views point into must last
    // as long as the Bridge.
    Bridge(const Scan& scan, CFOptionFlags options) : scan_(scan), options_(options) {}

    // Walks the tree depth first, taking structure, booleans, strings and keys from libplist and
    // the remaining values from the scan lists. Since those are matched purely by position, nodes
    // must be visited in document order and each exactly once. Null means failure, with the reason
    // in error.
    CFTypeRef Convert(plist_t node, int depth) {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return b ? kCFBooleanTrue : kCFBooleanFalse;
        }
        case PLIST_UINT:
            return Next(scan_.integers, ints_, ParseInteger, "bad integer");
        case PLIST_REAL:
            return Next(scan_.reals, reals_, ParseReal, "bad real");
        case PLIST_DATE:
            return Next(scan_.dates, dates_, ParseDate, "bad date");
        case PLIST_DATA:
            return Next(
                scan_.datas, datas_, [this](std::string_view t) { return Data(t); }, "bad data");
        case PLIST_STRING:
            return String(node);
        case PLIST_ARRAY:
        case PLIST_DICT:
            return Container(node, depth);
        default:
            return Fail("unsupported value");
        }
    }

    // Catches a tree holding fewer keys or values than the text. Next() catches the opposite case;
    // in either one, some values may have been paired with the wrong nodes.
    bool AllUsed() const {
        return keys_ == scan_.keys && ints_ == scan_.integers.size() &&
               reals_ == scan_.reals.size() && dates_ == scan_.dates.size() &&
               datas_ == scan_.datas.size();
    }

    std::string error;

private:
    CFTypeRef Fail(const char* why) {
        // Keeps the first reason, which comes from the innermost failure, while the null result
        // passes up through the enclosing containers.
        if (error.empty())
            error = why;
        return nullptr;
    }

    template <typename F>
    CFTypeRef Next(const std::vector<std::string_view>& list, size_t& used, F parse,
                   const char* why) {
        if (used >= list.size())
            return Fail("values do not match the text");
        // The place is used up even when parsing fails, though a failure ends the whole conversion
        // anyway.
        CFTypeRef v = parse(list[used++]);
        return v ? v : Fail(why);
    }

    static CFTypeRef ParseDate(std::string_view t) {
        CFAbsoluteTime at = 0;
        return ParseISODate(Trim(t), at) ? CFDateCreate(nullptr, at) : nullptr;
    }

    CFTypeRef Data(std::string_view t) {
        std::string bytes;
        if (!DecodeBase64(t, bytes))
            return nullptr;
        return PXPListMakeData(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(),
                               options_);
    }

    CFTypeRef String(plist_t node) {
        uint64_t length = 0;
        // The characters belong to the node and are not freed here; they are copied into chars
        // while the tree still exists.
        const char* p = plist_get_string_ptr(node, &length);
        std::u16string chars;
        if (!p || !PXDecodeUTF8(std::string_view(p, size_t(length)), chars))
            return Fail("string is not UTF-8");
        return PXPListMakeString(std::move(chars), options_);
    }

    CFTypeRef Container(plist_t node, int depth) {
        // The root is at depth 0, so at most kPXPropertyListMaxDepth containers can be nested, the
        // same bound the scan and the writer use.
        if (depth >= kPXPropertyListMaxDepth)
            return Fail("property list nested too deeply");
        CFTypeRef result =
            plist_get_node_type(node) == PLIST_ARRAY ? Array(node, depth) : Dictionary(node, depth);
        if (result)
            PXPListFinishContainer(result, options_);
        return result;
    }

    CFTypeRef Array(plist_t node, int depth) {
        CFMutableArrayRef a = PXPListMakeArray();
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        bool ok = it != nullptr;
        for (uint32_t i = 0, n = plist_array_get_size(node); ok && i < n; ++i) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            CFTypeRef v = item ? Convert(item, depth + 1) : Fail("missing array item");
            if (v)
                CFArrayAppendValue(a, v);
            ok = v != nullptr;
            CFRelease(v);
        }
        // The iterator was allocated by libplist and is the caller's to free, whether or not the
        // loop finished. The items it returned still belong to the tree.
        std::free(it);
        if (!ok) {
            CFRelease(a);
            return nullptr;
        }
        return a;
    }

    CFTypeRef Dictionary(plist_t node, int depth) {
        CFMutableDictionaryRef d = PXPListMakeDictionary();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = it != nullptr;
        for (uint32_t i = 0, n = plist_dict_get_size(node); ok && i < n; ++i) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            CFStringRef k = key ? PXStringCreateUTF8(key) : nullptr;
            // Counted even if the entry then fails, and before the key is freed: libplist hands
            // over a copy of each key, unlike the item, which stays in the tree.
            keys_ += key != nullptr;
            std::free(key);
            CFTypeRef v = k && item ? Convert(item, depth + 1) : Fail("bad dictionary entry");
            if (v)
                CFDictionarySetValue(d, k, v);
            ok = v != nullptr;
            CFRelease(k);
            CFRelease(v);
        }
        std::free(it);
        if (!ok) {
            CFRelease(d);
            return nullptr;
        }
        return d;
    }

    const Scan& scan_;
    CFOptionFlags options_;
    size_t keys_ = 0, ints_ = 0, reals_ = 0, dates_ = 0, datas_ = 0;
};

// ---- Writing ----

void Indent(std::string& out, int depth) {
    out.append(size_t(depth), '\t');
}

// XML cannot hold U+0000 in any form, so such a string is refused (the
// reader refuses a text that holds one). Other control characters are
// written as character references, which the reader takes back; a carriage
// return too, since XML readers turn a raw one into a line feed.
bool Escape(const std::u16string& s, std::string& out) {
    // Tested before anything is appended, so a refused string leaves out as it was.
    if (s.find(u'\0') != std::u16string::npos)
        return false;
    std::string utf8 = PXEncodeUTF8(s);
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative and pass for control characters. A carriage return is written as "&#13;".
            if (UInt8(c) < 0x20 && c != '\t' && c != '\n') {
                char ref[8];
                std::snprintf(ref, sizeof ref, "&#%u;", unsigned(UInt8(c)));
                out += ref;
            } else {
                out.push_back(c);
            }
        }
    }
    return true;
}

std::string Base64(const UInt8* p, size_t n) {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < n; i += 3) {
        // Packs up to three bytes into 24 bits and cuts them into four 6-bit digits, with missing
        // bytes counted as zero and their digits written as '='. The two bytes "Ma" give "TWE=".
        UInt32 v = UInt32(p[i]) << 16;
        if (i + 1 < n)
            v |= UInt32(p[i + 1]) << 8;
        if (i + 2 < n)
            v |= p[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < n ? kAlphabet[v & 63] : '=');
    }
    return out;
}

std::string RealText(double d) {
    // These spellings are ones that ParseReal() takes back, the plus sign included.
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "+infinity" : "-infinity";
    char buf[64];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // double, such as "0.1", and ignores the locale. The buffer is ample for that.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Writes a value and everything below it by recursion between Value() and Container(). Text is
// appended as the walk goes, so after a failure out holds an unfinished document and error holds
// the first reason.
class XMLWriter {
public:
    bool Value(CFTypeRef v, int depth, std::string& out) {
        CFTypeID t = CFGetTypeID(v);
        Indent(out, depth);
        if (t == CFStringGetTypeID()) {
            out += "<string>";
            if (!Escape(PXStringChars(static_cast<CFStringRef>(v)), out))
                return Fail("string with characters XML cannot hold");
            out += "</string>\n";
        } else if (t == CFBooleanGetTypeID()) {
            out += v == kCFBooleanTrue ? "<true/>\n" : "<false/>\n";
        } else if (t == CFNumberGetTypeID()) {
            auto* n = static_cast<const __CFNumber*>(PXObj(v));
            out += n->kind == __CFNumber::kReal ? "<real>" + RealText(n->d) + "</real>\n"
                                                : "<integer>" + n->Describe() + "</integer>\n";
        } else if (t == CFDateGetTypeID()) {
            std::string stamp;
            if (!FormatISODate(CFDateGetAbsoluteTime(static_cast<CFDateRef>(v)), stamp))
                return Fail("date outside the years XML stamps hold");
            out += "<date>" + stamp + "</date>\n";
        } else if (t == CFDataGetTypeID()) {
            auto d = static_cast<CFDataRef>(v);
            out += "<data>" + Base64(CFDataGetBytePtr(d), size_t(CFDataGetLength(d))) + "</data>\n";
        } else if (t == CFArrayGetTypeID() || t == CFDictionaryGetTypeID()) {
            return Container(v, t, depth, out);
        } else {
            return Fail("value of a type property lists cannot hold");
        }
        return true;
    }

    std::string error;

private:
    bool Fail(const char* why) {
        if (error.empty())
            error = why;
        return false;
    }

    bool Container(CFTypeRef v, CFTypeID t, int depth, std::string& out) {
        if (depth >= kPXPropertyListMaxDepth)
            return Fail("property list nested too deeply");
        bool dict = t == CFDictionaryGetTypeID();
        CFIndex n = dict ? CFDictionaryGetCount(static_cast<CFDictionaryRef>(v))
                         : CFArrayGetCount(static_cast<CFArrayRef>(v));
        const char* tag = dict ? "dict" : "array";
        if (n == 0) {
            // Writes the self-closing form, which the scan treats as a complete value without
            // opening a frame.
            out += std::string("<") + tag + "/>\n";
            return true;
        }
        out += std::string("<") + tag + ">\n";
        bool ok = true;
        if (dict) {
            PXAs<__CFDictionary>(v, kPXTypeIDDictionary)
                ->ForEach([&](const void* k, const void* val) {
                    // The callback has no way to stop the walk, so after a failure it does nothing
                    // for the remaining entries.
                    if (!ok)
                        return;
                    if (CFGetTypeID(k) != CFStringGetTypeID()) {
                        ok = Fail("dictionary key is not a string");
                        return;
                    }
                    Indent(out, depth + 1);
                    out += "<key>";
                    // Fail() returns false, so ok is cleared and the reason recorded in one
                    // expression. The value is then not written, which also keeps a later error
                    // from being reached.
                    ok = Escape(PXStringChars(static_cast<CFStringRef>(k)), out) ||
                         Fail("key with characters XML cannot hold");
                    out += "</key>\n";
                    ok = ok && Value(val, depth + 1, out);
                });
        } else {
            for (CFIndex i = 0; ok && i < n; ++i)
                ok = Value(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(v), i), depth + 1, out);
        }
        Indent(out, depth);
        out += std::string("</") + tag + ">\n";
        return ok;
    }
};

} // namespace

CFPropertyListRef PXReadXMLPList(const UInt8* bytes, size_t length, CFOptionFlags options,
                                 std::string& error) {
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") // a UTF-8 byte-order mark
        text.remove_prefix(3);
    // libplist is given this length, so it has to follow the removal of the mark.
    length = text.size();
    Scan scan;
    // plist_from_xml takes a 32-bit length; a larger one would be cut short by the cast below.
    if (length > std::numeric_limits<uint32_t>::max()) {
        error = "property list too large";
        return nullptr;
    }
    // XML holds U+0000 in no form: a file with the byte is damaged, and a
    // string read from it could never be written back.
    if (text.find('\0') != std::string_view::npos) {
        error = "U+0000, which XML cannot hold";
        return nullptr;
    }
    if (!ScanText(text, scan, error))
        return nullptr;
    std::string kept; // the text with superseded entries cut out
    if (!scan.superseded.empty()) {
        // Values are paired with nodes by position, so an entry present in the text but dropped
        // from the tree would shift all that follow. Cutting the older entries gives both sides
        // the same content.
        kept = WithoutSpans(text, scan.superseded);
        text = kept;
        length = text.size();
        // The first scan's views and counts describe the uncut text, so the lists are rebuilt from
        // the text libplist will actually read. kept must stay alive until the conversion is done.
        scan = Scan();
        if (!ScanText(text, scan, error))
            return nullptr;
    }
    plist_t root = nullptr;
    // The return value is not needed: root stays null when no tree could be built.
    plist_from_xml(text.data(), uint32_t(length), &root);
    if (!root) {
        error = "malformed XML property list";
        return nullptr;
    }
    Bridge bridge(scan, options);
    CFTypeRef result = bridge.Convert(root, 0);
    // The tree can go now, as the result was built from copies and from the scanned text.
    plist_free(root);
    if (result && !bridge.AllUsed()) {
        CFRelease(result);
        result = nullptr;
        bridge.error = "values do not match the text";
    }
    if (!result)
        error = bridge.error.empty() ? "malformed XML property list" : bridge.error;
    return result;
}

bool PXWriteXMLPList(CFPropertyListRef plist, std::string& out, std::string& error) {
    // Replaces whatever out held. On failure it keeps the part written so far, so callers must go
    // by the return value.
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
    XMLWriter writer;
    if (!writer.Value(plist, 0, out)) {
        error = writer.error;
        return false;
    }
    out += "</plist>\n";
    return true;
}
