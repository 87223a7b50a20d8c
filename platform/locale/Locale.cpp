/*
 * Formats numbers and dates, and parses dates, through ICU functions reached by a table that may
 * be absent, in which case the calls fail with null or false. The locale comes from the POSIX
 * environment variables, read anew on each call that needs it. Each call opens its own ICU
 * formatter and closes it after use, so no formatter is shared between calls.
 */
#include "platform/locale/Locale.h"
#include "platform/unicode/ICULibrary.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

// The user's locale for numbers or dates; "en_US_POSIX" for the C locale.
std::string CurrentLocale(bool forDates) {
    // ICU's name for the C locale differs from the POSIX one, hence the translation.
    std::string id = PXPOSIXLocaleName(forDates ? "LC_TIME" : "LC_NUMERIC");
    return id == "C" ? "en_US_POSIX" : id;
}

// Both character types are 16-bit UTF-16 units, so the cast changes nothing. The string copies
// them, which lets callers pass a buffer on their stack.
CFStringRef StringFromUChars(const UChar* chars, int32_t length) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault,
                                        reinterpret_cast<const UniChar*>(chars), length);
}

UDateFormatStyle ICUStyle(PXDateStyle s) {
    switch (s) {
    case kPXDateStyleShort:
        return UDAT_SHORT;
    case kPXDateStyleMedium:
        return UDAT_MEDIUM;
    case kPXDateStyleLong:
        return UDAT_LONG;
    case kPXDateStyleFull:
        return UDAT_FULL;
    // Any other style leaves that part, date or time, out of the text.
    default:
        return UDAT_NONE;
    }
}

} // namespace

// LC_ALL overrides the category's variable, which overrides LANG; a variable set to nothing counts
// as unset. The encoding and modifier are cut off: "de_DE.UTF-8" gives "de_DE", "C.UTF-8" gives
// "C".
std::string PXPOSIXLocaleName(const char* categoryVariable) {
    for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            std::string id(v);
            id = id.substr(0, id.find_first_of(".@"));
            return id == "POSIX" ? "C" : id;
        }
    }
    return "C";
}

CFStringRef PXCopyDecimalString(double value, PXLocaleChoice locale, int minFractionDigits,
                                int maxFractionDigits) {
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return nullptr;
    std::string id = locale == kPXCurrentLocale ? CurrentLocale(false) : std::string("");
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* f = icu->unum_open(UNUM_DECIMAL, nullptr, 0, id.c_str(), nullptr, &status);
    if (U_FAILURE(status) || !f)
        return nullptr;
    // A negative digit count keeps the locale's own setting. With both at 2 in an English locale,
    // 3 becomes "3.00" and 3.14159 becomes "3.14".
    if (maxFractionDigits >= 0)
        icu->unum_setAttribute(f, UNUM_MAX_FRACTION_DIGITS, maxFractionDigits);
    if (minFractionDigits >= 0)
        icu->unum_setAttribute(f, UNUM_MIN_FRACTION_DIGITS, minFractionDigits);
    UChar buffer[128];
    int32_t n = icu->unum_formatDouble(f, value, buffer, 128, nullptr, &status);
    icu->unum_close(f);
    // A text too long for the buffer fails instead of being cut. One of exactly 128 units passes
    // without a terminator, which is fine because the length is handed on.
    if (U_FAILURE(status) || n > 128)
        return nullptr;
    return StringFromUChars(buffer, n);
}

CFStringRef PXCopyDateTimeString(CFAbsoluteTime time, PXDateStyle dateStyle,
                                 PXDateStyle timeStyle) {
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return nullptr;
    std::string id = CurrentLocale(true);
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style, the reverse of this function's parameters.
    // The null zone means the default time zone.
    UDateFormat* f = icu->udat_open(ICUStyle(timeStyle), ICUStyle(dateStyle), id.c_str(), nullptr,
                                    0, nullptr, 0, &status);
    if (U_FAILURE(status) || !f)
        return nullptr;
    // CFAbsoluteTime counts seconds from the start of 2001, UDate milliseconds from 1970: time 0
    // becomes 978307200000.
    UDate when = (time + kCFAbsoluteTimeIntervalSince1970) * kMillisecondsPerSecond;
    UChar buffer[256];
    int32_t n = icu->udat_format(f, when, buffer, 256, nullptr, &status);
    icu->udat_close(f);
    if (U_FAILURE(status) || n > 256)
        return nullptr;
    return StringFromUChars(buffer, n);
}

Boolean PXParseDateTime(CFStringRef text, CFRange range, const char* pattern, CFAbsoluteTime* out) {
    if (!text || !pattern || !out || range.location < 0 || range.length < 0 ||
        range.location + range.length > CFStringGetLength(text))
        return false;
    // The extra unit keeps the buffer non-empty for a range of length zero.
    std::vector<UChar> chars(size_t(range.length) + 1);
    if (range.length)
        CFStringGetCharacters(text, range, reinterpret_cast<UniChar*>(chars.data()));
    std::vector<UChar> pat;
    // Each byte becomes one UTF-16 unit, so the pattern has to be ASCII to keep its meaning.
    for (const char* p = pattern; *p; ++p)
        pat.push_back(UChar(UInt8(*p)));
    const PXICUFunctions* icu = PXICU();
    if (!icu)
        return false;
    std::string id = CurrentLocale(true);
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* f = icu->udat_open(UDAT_PATTERN, UDAT_PATTERN, id.c_str(), nullptr, 0, pat.data(),
                                    int32_t(pat.size()), &status);
    if (U_FAILURE(status) || !f)
        return false;
    // Strict parsing refuses a date such as 30 February instead of rolling it over into March.
    icu->udat_setLenient(f, false);
    int32_t position = 0;
    UDate when = icu->udat_parse(f, chars.data(), int32_t(range.length), &position, &status);
    icu->udat_close(f);
    // On failure *out keeps the value the caller had in it.
    if (U_FAILURE(status))
        return false;
    *out = when / kMillisecondsPerSecond - kCFAbsoluteTimeIntervalSince1970;
    return true;
}
