// Comparing and searching strings with the comparison options, and case
// mapping. Insensitive options work on a folded "key" of each string that
// remembers which source character every key unit came from, so a search
// reports ranges in the caller's own string.
#include "platform/cf/CFInternal.h"
#include "platform/cf/CFRef.h"
#include "platform/unicode/ICULibrary.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Orders strings, finds one inside another, replaces matches and changes case, working on UTF-16
// units. A comparison uses plain unit order when no option asks for more, an ICU collator for
// localized order, and otherwise keys made by BuildKey and ordered by CompareKeys. A search first
// tries an anchored check in place, then scans keys whose origins turn a hit back into a source
// range. The prefix, suffix and replace calls all rest on CFStringFindWithOptions. The state
// shared between calls is the collator cache, which a lock guards.
constexpr CFOptionFlags kFoldingOptions = kCFCompareCaseInsensitive | kCFCompareNonliteral |
                                          kCFCompareDiacriticInsensitive |
                                          kCFCompareWidthInsensitive;

struct Key {
    std::u16string units;
    // Holds one entry more than units and does not decrease. The extra entry lets a match that
    // ends at the last unit compute its length without a special case.
    std::vector<size_t> origin; // source index of each unit, plus the source length
};

// Returns the input unchanged when there is no normalizer or the result does not fit the 64 units
// of buf. That is ample here, because FoldOne passes in a single character.
std::u16string Normalize(const PXICUFunctions& icu, const UNormalizer2* n,
                         const std::u16string& s) {
    if (!n)
        return s;
    UErrorCode status = U_ZERO_ERROR;
    UChar buf[64];
    int32_t len = icu.unorm2_normalize(n, reinterpret_cast<const UChar*>(s.data()),
                                       int32_t(s.size()), buf, 64, &status);
    if (U_FAILURE(status))
        return s;
    return std::u16string(reinterpret_cast<const char16_t*>(buf), size_t(len));
}

// One character beyond ASCII folded as the options say; as it is when ICU
// cannot be loaded.
std::u16string FoldOne(std::u16string seq, char32_t cp, CFOptionFlags opts) {
    // The steps below run in a fixed order: decompose, drop marks, fold width, fold case. Marks
    // can be dropped only once decomposition has separated them from their base letter.
    const PXICUFunctions* loaded = PXICU();
    if (!loaded)
        return seq;
    const PXICUFunctions& icu = *loaded;
    UErrorCode status = U_ZERO_ERROR;
    // Decomposing makes é as one character (U+00E9) and as e plus U+0301 yield the same key units.
    // Dropping diacritics needs the same split, so either option triggers it.
    if (opts & (kCFCompareNonliteral | kCFCompareDiacriticInsensitive))
        seq = Normalize(icu, icu.unorm2_getNFDInstance(&status), seq);
    if (opts & kCFCompareDiacriticInsensitive) {
        std::u16string kept;
        for (size_t i = 0; i < seq.size(); ++i) {
            UChar32 c = seq[i];
            // Marks beyond U+FFFF take two units, so the category has to be asked for the whole
            // code point and both units kept or dropped together.
            if (U16_IS_LEAD(seq[i]) && i + 1 < seq.size())
                c = U16_GET_SUPPLEMENTARY(seq[i], seq[i + 1]);
            size_t n = c > 0xFFFF ? 2 : 1;
            // A character that is itself a combining mark leaves an empty string here. BuildKey
            // then adds no unit and no origin for it.
            if (icu.u_charType(c) != U_NON_SPACING_MARK)
                kept.append(seq, i, n);
            i += n - 1;
        }
        seq = kept;
    }
    if (opts & kCFCompareWidthInsensitive) {
        // The width is asked of the original code point, since seq may already be decomposed. Only
        // full-width and half-width forms get the compatibility mapping, so other compatibility
        // characters, such as ligatures, stay distinct.
        int w = icu.u_getIntPropertyValue(UChar32(cp), UCHAR_EAST_ASIAN_WIDTH);
        if (w == U_EA_FULLWIDTH || w == U_EA_HALFWIDTH) {
            status = U_ZERO_ERROR;
            seq = Normalize(icu, icu.unorm2_getNFKCInstance(&status), seq);
        }
    }
    if ((opts & kCFCompareCaseInsensitive) && !seq.empty()) {
        UChar buf[64];
        status = U_ZERO_ERROR;
        int32_t len = icu.u_strFoldCase(buf, 64, reinterpret_cast<const UChar*>(seq.data()),
                                        int32_t(seq.size()), U_FOLD_CASE_DEFAULT, &status);
        // If folding fails, seq keeps the form the earlier steps gave it.
        if (U_SUCCESS(status))
            seq.assign(reinterpret_cast<const char16_t*>(buf), size_t(len));
    }
    return seq;
}

// Characters that fold to themselves are copied as they are, without a
// string of their own: most look-ups compare plain ASCII names.
Key BuildKey(std::u16string_view s, CFOptionFlags opts) {
    // Each source character adds its folded units and, for each of those, its own start index.
    // With case folding, ß at index 0 gives units "ss" with origins 0, 0 and then the closing 1.
    // With diacritics ignored, e, U+0301, x gives "ex" with origins 0, 2, 3, so a match on "e" has
    // length 2 - 0 = 2 and takes its mark along.
    Key k;
    k.units.reserve(s.size());
    k.origin.reserve(s.size() + 1);
    bool folding = opts & kFoldingOptions;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        char32_t cp = s[i];
        // A lead surrogate without its trail is taken as a character of one unit, so malformed
        // text still gets a key.
        if (U16_IS_LEAD(s[i]) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
            cp = U16_GET_SUPPLEMENTARY(s[i], s[i + 1]);
            n = 2;
        }
        if (folding && cp >= 0x80) {
            std::u16string seq = FoldOne(std::u16string(s.substr(i, n)), cp, opts);
            k.units += seq;
            k.origin.insert(k.origin.end(), seq.size(), i);
        } else {
            k.units += s.substr(i, n);
            if ((opts & kCFCompareCaseInsensitive) && cp >= 'A' && cp <= 'Z')
                k.units.back() = char16_t(cp + 32);
            // Both units of an unfolded surrogate pair get the same origin, which is how
            // IsBoundary knows not to split them.
            k.origin.insert(k.origin.end(), n, i);
        }
        i += n;
    }
    // The closing entry is the source length, not the index of the last character, so trailing
    // marks that were dropped still count as part of a match at the end.
    k.origin.push_back(s.size());
    return k;
}

bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

// Compares two runs of digits by value without converting them, so a run of any length cannot
// overflow. Both indexes must stand on a digit, and both are moved past their runs whatever the
// result. "10" against "9" is decided by length, 2 digits against 1, and "007" equals "7".
int CompareDigitRuns(const std::u16string& a, size_t& i, const std::u16string& b, size_t& j) {
    size_t ie = i, je = j;
    while (ie < a.size() && IsDigit(a[ie]))
        ++ie;
    while (je < b.size() && IsDigit(b[je]))
        ++je;
    // The last digit is kept even when it is 0, so "000" shrinks to "0" and still compares as a
    // number of one digit.
    while (i + 1 < ie && a[i] == '0')
        ++i;
    while (j + 1 < je && b[j] == '0')
        ++j;
    int result = 0;
    // With leading zeros gone, the longer run is the larger number. Only runs of equal length need
    // the digit-by-digit loop.
    if (ie - i != je - j)
        result = ie - i < je - j ? -1 : 1;
    for (; !result && i < ie; ++i, ++j)
        if (a[i] != b[j])
            result = a[i] < b[j] ? -1 : 1;
    i = ie;
    j = je;
    return result;
}

// Returns -1, 0 or 1. With numeric set, a digit run is compared as a whole only where both sides
// have a digit at the same time. Elsewhere the first differing unit decides, and if there is none
// the shorter key comes first.
int CompareKeys(const std::u16string& a, const std::u16string& b, bool numeric) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && IsDigit(a[i]) && IsDigit(b[j])) {
            if (int r = CompareDigitRuns(a, i, b, j))
                return r;
            // CompareDigitRuns has already moved i and j past both runs, so the increments below
            // must be skipped.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// Returns a collator owned by the cache, which callers must not close, or null when ICU or the
// collator cannot be had. A failure is not cached, so the next call tries again. The cached
// collator keeps the locale that was the default when it was opened.
UCollator* CollatorFor(CFOptionFlags opts) {
    static std::mutex lock;
    static auto* cache = new std::map<CFOptionFlags, UCollator*>();
    std::lock_guard<std::mutex> hold(lock);
    // The cache key keeps only these options. Search direction, anchoring and forced ordering do
    // not change the collator, so calls differing only in those share one.
    CFOptionFlags keyOpts = opts & (kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive |
                                    kCFCompareNumerically | kCFCompareWidthInsensitive);
    auto it = cache->find(keyOpts);
    if (it != cache->end())
        return it->second;
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The user's locale; the C/POSIX locale sorts by code point there, so it
    // gets the root collation, which is what "localized" means to a user.
    std::string locale = icu->uloc_getDefault();
    if (locale.rfind("en_US_POSIX", 0) == 0 || locale == "c")
        locale.clear();
    UCollator* c = icu->ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status))
        return nullptr;
    // Tertiary strength tells letters, accents and case apart, secondary ignores case, and primary
    // ignores accents as well.
    UColAttributeValue strength = UCOL_TERTIARY;
    if (keyOpts & kCFCompareDiacriticInsensitive)
        strength = UCOL_PRIMARY;
    else if (keyOpts & kCFCompareCaseInsensitive)
        strength = UCOL_SECONDARY;
    icu->ucol_setAttribute(c, UCOL_STRENGTH, strength, &status);
    // Primary strength would also drop case. The separate case level brings it back when only
    // diacritics are to be ignored, so "e" equals "é" but not "E".
    if ((keyOpts & kCFCompareDiacriticInsensitive) && !(keyOpts & kCFCompareCaseInsensitive))
        icu->ucol_setAttribute(c, UCOL_CASE_LEVEL, UCOL_ON, &status);
    if (keyOpts & kCFCompareNumerically)
        icu->ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    (*cache)[keyOpts] = c;
    return c;
}

int CompareViews(std::u16string_view a, std::u16string_view b, CFOptionFlags opts) {
    if (!(opts & (kFoldingOptions | kCFCompareNumerically | kCFCompareLocalized))) {
        int r = a.compare(b); // UTF-16 unit order
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    if (opts & kCFCompareLocalized) {
        // When no collator can be had, the comparison falls through to the folded keys instead of
        // failing.
        if (UCollator* c = CollatorFor(opts)) {
            UCollationResult r = PXICU()->ucol_strcoll(
                c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
            // Forced ordering breaks a tie by the original units. "a" and "A", equal when case is
            // ignored, then give 1, because 0x61 is greater than 0x41.
            if (r != UCOL_EQUAL || !(opts & kCFCompareForcedOrdering))
                return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
            return CompareKeys(std::u16string(a), std::u16string(b), false);
        }
    }
    int r =
        CompareKeys(BuildKey(a, opts).units, BuildKey(b, opts).units, opts & kCFCompareNumerically);
    // Numeric comparison is off for the tie-break, so "007" and "7", equal by value, still get a
    // fixed order.
    if (!r && (opts & kCFCompareForcedOrdering))
        r = CompareKeys(std::u16string(a), std::u16string(b), false);
    return r;
}

CFComparisonResult ToResult(int r) {
    return r < 0 ? kCFCompareLessThan : r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Tells whether a key position lies between two source characters. Inside an expansion such as ß
// to "ss", both units share an origin, so a search for a single "s" does not match half of the ß.
bool IsBoundary(const Key& k, size_t pos) {
    return pos == 0 || pos == k.units.size() || k.origin[pos] != k.origin[pos - 1];
}

// Finds needle in hay's key starting the scan at the given end; reports the
// match in hay's own units.
bool FindInKey(const Key& hay, const Key& needle, CFOptionFlags opts, CFRange* found) {
    size_t n = needle.units.size(), h = hay.units.size();
    // An empty needle is not found anywhere. The second test also keeps h - n below from wrapping
    // around.
    if (n == 0 || n > h)
        return false;
    bool backwards = opts & kCFCompareBackwards, anchored = opts & kCFCompareAnchored;
    for (size_t step = 0; step <= h - n; ++step) {
        // With 5 units in hay and 2 in the needle, a backwards scan tries positions 3, 2, 1, 0 and
        // a forward one 0, 1, 2, 3.
        size_t k = backwards ? h - n - step : step;
        // An anchored search gets only the first position, which is the start, or the end when
        // searching backwards.
        if (anchored && step > 0)
            return false;
        if (!IsBoundary(hay, k) || !IsBoundary(hay, k + n))
            continue;
        if (hay.units.compare(k, n, needle.units) != 0)
            continue;
        found->location = CFIndex(hay.origin[k]);
        // The length comes from the source and can differ from the needle's: "ss" matching ß gives
        // 1.
        found->length = CFIndex(hay.origin[k + n] - hay.origin[k]);
        return true;
    }
    return false;
}

// Whether a match ending or starting at pos would split a surrogate pair,
// which the key search never reports.
bool SplitsPair(std::u16string_view s, size_t pos) {
    return pos > 0 && pos < s.size() && U16_IS_LEAD(s[pos - 1]) && U16_IS_TRAIL(s[pos]);
}

bool AllASCII(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

char16_t LowerASCII(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
}

// An anchored search, literal or over ASCII alone (which folds to itself
// but for case), compared unit by unit in place: what the key search finds,
// without building keys (the ".app" check of every name shown goes through
// here). Declines (false) what it cannot answer so; *matched holds the
// answer otherwise.
bool FindAnchoredInPlace(std::u16string_view hay, std::u16string_view needle, CFOptionFlags opts,
                         CFRange* found, bool* matched) {
    const CFOptionFlags fold = opts & kFoldingOptions;
    // Once an option folds, a character beyond ASCII may change or vanish in the key, so only the
    // key search can answer. Without folding, any text can be compared here.
    if (!(opts & kCFCompareAnchored) || (fold && !(AllASCII(hay) && AllASCII(needle))))
        return false;
    const bool insensitive = opts & kCFCompareCaseInsensitive;
    *matched = false;
    const size_t n = needle.size(), h = hay.size();
    if (n == 0 || n > h)
        return true;
    const size_t at = (opts & kCFCompareBackwards) ? h - n : 0;
    const auto same = [insensitive](char16_t a, char16_t b) {
        return insensitive ? LowerASCII(a) == LowerASCII(b) : a == b;
    };
    // The pair checks keep this in step with IsBoundary: a needle that is a lone lead surrogate
    // must not match the first half of a pair.
    if (!std::equal(needle.begin(), needle.end(), hay.begin() + at, same) || SplitsPair(hay, at) ||
        SplitsPair(hay, at + n))
        return true;
    *matched = true;
    *found = CFRange{CFIndex(at), CFIndex(n)};
    return true;
}

} // namespace

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options) {
    return ToResult(CompareViews(PXStringChars(a), PXStringChars(b), options));
}

Boolean CFStringFindWithOptions(CFStringRef str, CFStringRef toFind, CFRange rangeToSearch,
                                CFOptionFlags options, CFRange* result) {
    // A range that does not fit the string counts as no match. The result is written only on
    // success, so a caller's variable keeps its old value otherwise.
    const std::u16string& s = PXStringChars(str);
    if (!PXRangeValid(rangeToSearch, s.size()))
        return false;
    std::u16string_view part(s.data() + rangeToSearch.location, size_t(rangeToSearch.length));
    CFOptionFlags fold = options & kFoldingOptions;
    CFRange found{};
    bool matched = false;
    if (FindAnchoredInPlace(part, PXStringChars(toFind), options, &found, &matched)) {
        if (!matched)
            return false;
    } else if (!FindInKey(BuildKey(part, fold), BuildKey(PXStringChars(toFind), fold), options,
                          &found)) {
        return false;
    }
    // Both searches report positions relative to the searched part, so the start of the range is
    // added back to give a position in the whole string.
    found.location += rangeToSearch.location;
    if (result)
        *result = found;
    return true;
}

CFRange CFStringFind(CFStringRef str, CFStringRef toFind, CFOptionFlags options) {
    CFRange r{kCFNotFound, 0};
    if (!CFStringFindWithOptions(str, toFind, CFRangeMake(0, CFStringGetLength(str)), options, &r))
        return CFRange{kCFNotFound, 0};
    return r;
}

// An empty prefix gives false, because the search does not find an empty needle.
Boolean CFStringHasPrefix(CFStringRef str, CFStringRef prefix) {
    return CFStringFindWithOptions(str, prefix, CFRangeMake(0, CFStringGetLength(str)),
                                   kCFCompareAnchored, nullptr);
}

Boolean CFStringHasSuffix(CFStringRef str, CFStringRef suffix) {
    return CFStringFindWithOptions(str, suffix, CFRangeMake(0, CFStringGetLength(str)),
                                   kCFCompareAnchored | kCFCompareBackwards, nullptr);
}

// Gathers the matches first, left to right and without overlap, then edits, and returns how many
// were replaced. Finding "aa" in "aaa" gives one match at 0, as the single unit left cannot match.
// Text put in is not searched again.
CFIndex CFStringFindAndReplace(CFMutableStringRef str, CFStringRef find, CFStringRef replace,
                               CFRange rangeToSearch, CFOptionFlags options) {
    std::vector<CFRange> matches;
    CFRange rest = rangeToSearch;
    CFOptionFlags forward = options & ~CFOptionFlags(kCFCompareBackwards);
    CFRange found{};
    while (rest.length > 0 && CFStringFindWithOptions(str, find, rest, forward, &found)) {
        matches.push_back(found);
        CFIndex end = found.location + found.length;
        // The end of the range stays fixed while its start moves up. From range {2, 8} with a
        // match {4, 3}, end is 7 and the rest is {7, 3}. A match covers at least one unit, so the
        // loop ends.
        rest = CFRangeMake(end, rest.location + rest.length - end);
        if (options & kCFCompareAnchored)
            break;
    }
    if (matches.empty())
        return 0;
    // The replacement is copied before the first edit, so replacing with the very string being
    // edited still inserts its original text.
    std::u16string with = PXStringChars(replace);
    CFStringRef replacement = PXStringCreate(with);
    // Going from the last match to the first keeps the earlier ranges valid, since each edit moves
    // only the text after it.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        CFStringReplace(str, *it, replacement);
    CFRelease(replacement);
    return CFIndex(matches.size());
}

// ---- Case mapping (root locale) ----

namespace {

enum class CaseMap { kUpper, kLower, kTitle };

// Upper or lower case of plain ASCII text, which needs no tables.
bool MapASCIICase(std::u16string& s, CaseMap how) {
    // Declines with the text untouched. Title case needs word boundaries, and one character beyond
    // ASCII hands the whole string to ICU.
    if (how == CaseMap::kTitle ||
        std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0x80; }))
        return false;
    const char16_t from = how == CaseMap::kUpper ? 'a' : 'A';
    for (char16_t& c : s)
        if (c >= from && c <= from + 25)
            c = char16_t(c ^ 0x20);
    return true;
}

// The case mapped by ICU (root locale); false when it cannot be.
bool MapCaseByICU(std::u16string& s, CaseMap how) {
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return false;
    // Case mapping can lengthen text, as ß becomes "SS" in upper case, so each unit gets room for
    // three. A result that still did not fit would set a failing status and leave s as it was.
    std::u16string out(s.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    auto* src = reinterpret_cast<const UChar*>(s.data());
    auto* dst = reinterpret_cast<UChar*>(out.data());
    int32_t cap = int32_t(out.size()), n = int32_t(s.size()), len = 0;
    if (how == CaseMap::kUpper)
        len = icu->u_strToUpper(dst, cap, src, n, "", &status);
    else if (how == CaseMap::kLower)
        len = icu->u_strToLower(dst, cap, src, n, "", &status);
    else
        len = icu->u_strToTitle(dst, cap, src, n, nullptr, "", &status);
    if (U_FAILURE(status))
        return false;
    out.resize(size_t(len));
    s = std::move(out);
    return true;
}

// Works on a copy and writes it back only when a mapping succeeded, so an object that is not a
// string, or text that needs ICU when it is absent, is left unchanged.
void MapCase(CFMutableStringRef str, CaseMap how) {
    if (!PXAs<__CFString>(str, kPXTypeIDString))
        return;
    std::u16string s = PXStringChars(str);
    if (!MapASCIICase(s, how) && !MapCaseByICU(s, how))
        return;
    CFRef<CFStringRef> mapped(PXStringCreate(std::move(s)));
    CFStringReplaceAll(str, mapped);
}

} // namespace

// The second argument is ignored: "i" becomes "I" whatever locale the caller passes.
void CFStringUppercase(CFMutableStringRef str, const void*) {
    MapCase(str, CaseMap::kUpper);
}
void CFStringLowercase(CFMutableStringRef str, const void*) {
    MapCase(str, CaseMap::kLower);
}
void CFStringCapitalize(CFMutableStringRef str, const void*) {
    MapCase(str, CaseMap::kTitle);
}
