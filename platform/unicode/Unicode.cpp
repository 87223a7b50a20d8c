#include "platform/unicode/Unicode.h"

#include "platform/locale/Locale.h"
#include "platform/unicode/ICULibrary.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The locale that collation follows; the root collation for the C locale
// (its POSIX tailoring would order by code point).
std::string CollationLocale() {
    std::string id = PXPOSIXLocaleName("LC_COLLATE");
    return id == "C" ? "" : id;
}

void ApplyOptions(const PXICUFunctions& icu, UCollator* c, UCCollateOptions options,
                  UErrorCode* status) {
    bool caseInsensitive = options & kUCCollateCaseInsensitiveMask;
    bool diacritInsensitive = options & kUCCollateDiacritInsensitiveMask;
    UColAttributeValue strength = UCOL_TERTIARY;
    if (diacritInsensitive)
        strength = UCOL_PRIMARY;
    else if (caseInsensitive)
        strength = UCOL_SECONDARY;
    icu.ucol_setStrength(c, strength);
    // Case stays significant when only diacritics are ignored.
    icu.ucol_setAttribute(c, UCOL_CASE_LEVEL,
                          (diacritInsensitive && !caseInsensitive) ? UCOL_ON : UCOL_OFF, status);
    icu.ucol_setAttribute(c, UCOL_NORMALIZATION_MODE,
                          (options & kUCCollateComposeInsensitiveMask) ? UCOL_ON : UCOL_OFF,
                          status);
    icu.ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING,
                          (options & kUCCollatePunctuationSignificantMask) ? UCOL_NON_IGNORABLE
                                                                           : UCOL_SHIFTED,
                          status);
    // Digits already sort before letters in every collation; the override
    // mask needs nothing more.
    icu.ucol_setAttribute(c, UCOL_NUMERIC_COLLATION,
                          (options & kUCCollateDigitsAsNumberMask) ? UCOL_ON : UCOL_OFF, status);
}

// The variables the collation locale is read from, as they were at the last
// look-up.
struct LocaleVariables {
    const char* names[3] = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::string values[3];
    bool set[3] = {};

    // Takes the current values; true when they are those already held.
    bool Same() {
        bool same = true;
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(names[i]);
            if (bool(value) == set[i] && (!value || values[i] == value))
                continue;
            same = false;
            set[i] = value != nullptr;
            values[i] = value ? value : "";
        }
        return same;
    }
};

// Collators are kept per locale and option mask for the whole run (the main
// thread only). Sorting compares many pairs with one option mask: the last
// collator is at hand while the locale's variables stay as they were.
UCollator* CollatorFor(UCCollateOptions options) {
    static LocaleVariables variables;
    static UCollator* last = nullptr;
    static UCCollateOptions lastOptions = 0;
    if (variables.Same() && last && options == lastOptions)
        return last;
    last = nullptr;
    static auto& cache = *new std::map<std::pair<std::string, UCCollateOptions>, UCollator*>;
    auto key = std::make_pair(CollationLocale(), options);
    auto found = cache.find(key);
    if (found != cache.end()) {
        lastOptions = options;
        return last = found->second;
    }
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = icu->ucol_open(key.first.c_str(), &status);
    if (U_FAILURE(status) || !c)
        return nullptr;
    ApplyOptions(*icu, c, options, &status);
    if (U_FAILURE(status)) {
        icu->ucol_close(c);
        return nullptr;
    }
    cache.emplace(key, c);
    lastOptions = options;
    return last = c;
}

bool IsWidthForm(UniChar c) {
    return c == 0x3000 || (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasWidthForms(const UniChar* text, UniCharCount length) {
    return std::any_of(text, text + length, IsWidthForm);
}

// Full-width and half-width forms folded to their ordinary forms, for
// width-insensitive comparison.
std::u16string FoldWidth(const PXICUFunctions& icu, const UniChar* text, UniCharCount length) {
    std::u16string out;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkc = icu.unorm2_getNFKCInstance(&status);
    for (UniCharCount i = 0; i < length; ++i) {
        UChar c = text[i];
        if (U_SUCCESS(status) && IsWidthForm(c)) {
            UChar folded[8];
            UErrorCode st = U_ZERO_ERROR;
            int32_t n = icu.unorm2_normalize(nfkc, &c, 1, folded, 8, &st);
            if (U_SUCCESS(st) && n > 0) {
                out.append(reinterpret_cast<char16_t*>(folded), size_t(n));
                continue;
            }
        }
        out.push_back(char16_t(c));
    }
    return out;
}

} // namespace

OSStatus UCCompareTextDefault(UCCollateOptions options, const UniChar* text1, UniCharCount length1,
                              const UniChar* text2, UniCharCount length2, Boolean* equivalent,
                              SInt32* order) {
    if ((!text1 && length1) || (!text2 && length2) || (!equivalent && !order))
        return paramErr;
    UCollator* c = CollatorFor(options);
    if (!c)
        return memFullErr;
    const PXICUFunctions& icu = *PXICU(); // loaded with the collator
    UCollationResult r;
    // Text without such forms compares as it is, with nothing to fold.
    if ((options & kUCCollateWidthInsensitiveMask) &&
        (HasWidthForms(text1, length1) || HasWidthForms(text2, length2))) {
        std::u16string a = FoldWidth(icu, text1, length1), b = FoldWidth(icu, text2, length2);
        r = icu.ucol_strcoll(c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                             reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
    } else {
        r = icu.ucol_strcoll(c, reinterpret_cast<const UChar*>(text1), int32_t(length1),
                             reinterpret_cast<const UChar*>(text2), int32_t(length2));
    }
    SInt32 o = r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    if (equivalent)
        *equivalent = o == 0;
    if (order)
        *order = o;
    return noErr;
}

namespace {

CFMutableStringRef NewStringOfUnits(const UChar* chars, CFIndex count) {
    CFMutableStringRef result = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (result)
        CFStringAppendCharacters(result, reinterpret_cast<const UniChar*>(chars), count);
    return result;
}

} // namespace

CFMutableStringRef PXCreateDecomposedString(CFStringRef string) {
    if (!string)
        return nullptr;
    CFIndex n = CFStringGetLength(string);
    std::vector<UChar> in(size_t(n) + 1);
    if (n)
        CFStringGetCharacters(string, CFRangeMake(0, n), reinterpret_cast<UniChar*>(in.data()));
    // Below U+00C0 no character decomposes: the plain names read at start-up
    // are copied without loading the normaliser's data.
    if (std::all_of(in.begin(), in.begin() + n, [](UChar c) { return c < 0xC0; }))
        return NewStringOfUnits(in.data(), n);
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = icu->unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        return nullptr;
    int32_t needed = icu->unorm2_normalize(nfd, in.data(), int32_t(n), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return nullptr;
    std::vector<UChar> out(size_t(needed) + 1);
    status = U_ZERO_ERROR;
    needed = icu->unorm2_normalize(nfd, in.data(), int32_t(n), out.data(), needed + 1, &status);
    return U_FAILURE(status) ? nullptr : NewStringOfUnits(out.data(), needed);
}
