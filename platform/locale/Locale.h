// Numbers and dates formatted and parsed for a locale: the user's current
// locale (from LC_ALL, then LC_NUMERIC or LC_TIME, then LANG) or the system's
// default locale (the neutral root locale: "1,234.5"). Times are shown in the
// local time zone.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

#include <string>

enum PXLocaleChoice { kPXCurrentLocale, kPXSystemLocale };

enum PXDateStyle {
    kPXDateStyleNone,
    kPXDateStyleShort,
    kPXDateStyleMedium,
    kPXDateStyleLong,
    kPXDateStyleFull
};

// The locale a POSIX category follows: the first of LC_ALL, the category's
// own variable ("LC_COLLATE") and LANG that is set, without its code set and
// modifier ("de_DE.UTF-8@euro" gives "de_DE"); "C" for the C (POSIX) locale
// and when none is set.
std::string PXPOSIXLocaleName(const char* categoryVariable);

// A decimal-style number; fraction digit limits apply when not negative.
// Null when no formatter can be made.
CFStringRef PXCopyDecimalString(double value, PXLocaleChoice locale, int minFractionDigits,
                                int maxFractionDigits);

// A date and time in the current locale's styles; null on failure.
CFStringRef PXCopyDateTimeString(CFAbsoluteTime time, PXDateStyle dateStyle, PXDateStyle timeStyle);

// Parses the characters of range with a fixed pattern ("yyyy:MM:dd HH:mm:ss")
// in the current locale and local time zone; false when they do not match.
Boolean PXParseDateTime(CFStringRef text, CFRange range, const char* pattern, CFAbsoluteTime* out);
