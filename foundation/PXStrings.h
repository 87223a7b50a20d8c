// The program's small text and number services: BCD versions and their text
// forms, the program's random generator, length-prefixed (Pascal) strings,
// conversions between CF strings, Pascal strings and four-character codes,
// the collation rules used to compare and sort names, "^0"/"^1" substitution
// into texts from string lists, and the forms in which numbers, byte sizes,
// durations and dates are shown to the user.
//
// CF results of Copy... and Create... functions belong to the caller.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/menus/Menus.h"

// A version in binary-coded decimal in the low 16 bits: 0x1049 is 10.4.9.
typedef UInt32 BCDVersion;

// ---- The program's string lists, by number ----
constexpr SInt16 kMainStrings = 128;      // names, messages and general texts
constexpr SInt16 kExtensionStrings = 129; // file name extensions: 1 dock files, 2 XML
constexpr SInt16 kFolderStrings = 130;    // folder and template names
constexpr SInt16 kAlertStrings = 131;     // alert texts and their buttons
constexpr SInt16 kMenuStrings = 136;      // menu items
// Buttons' texts among the alert strings.
constexpr SInt16 kCancelButton = 3;
constexpr SInt16 kOKButton = 16;

// The program's own version.
constexpr BCDVersion kPXProgramVersionBCD = 0x0596;

// ---- Versions ----
// Writes the text form of a version ("10.4.9", "10.5", "5.9.6").
void BCDVersionToPString(BCDVersion version, Str255 out);
// Parses a version text; false when the text is not a version. Never reads
// past the text's length byte, whatever the text holds.
Boolean PStringToBCDVersion(ConstStr255Param text, BCDVersion* out);
// The same two forms for CF strings (stored versions are text): null or false
// on failure.
CFStringRef CopyBCDVersionAsCFString(BCDVersion version);
Boolean CFStringToBCDVersion(CFStringRef text, BCDVersion* out);

// ---- Random numbers ----
// The generator is seeded once at start-up with the date and time in seconds.
void SetRandomSeed(UInt32 seed);
// The next value; each caller reduces it to the range it needs.
SInt32 GetRandomNumber();

// ---- Length-prefixed strings ----
void CopyPascalString(ConstStr255Param source, StringPtr destination);
// result = first + second, cut at 255 characters; nothing is written when any
// pointer is null. result may be the same as first or second.
void AppendPascalString(ConstStr255Param first, ConstStr255Param second, StringPtr result);
// Equal length and equal bytes (case-sensitive).
Boolean EqualPascalStrings(ConstStr255Param a, ConstStr255Param b);
// Replaces every "^0" of the template by the replacement; any other '^' is
// dropped; the result is cut at 255 characters.
void SubstitutePStringParam(ConstStr255Param replacement, StringPtr templ);
// Pascal string <-> C string and CF string helpers (application text encoding).
void CStringToPString(const char* source, Str255 out);
CFStringRef CreateCFStringFromPString(ConstStr255Param text);
// Writes the string in the application text encoding; false (and an empty
// result) when it does not fit or cannot be represented.
Boolean CFStringToPString(CFStringRef string, Str255 out);

// The application text encoding, used for every conversion between Pascal
// strings and CF strings: the script of the language of the program's own
// texts (the bundle's localised "LanguageCode"), else of the user's language;
// Mac Roman where that script's conversion is not available. Read once.
CFStringEncoding GetAppTextEncoding();

// ---- Conversions ----
// Item index (1-based) of string list listID; an empty string when missing.
CFStringRef CopyIndStringAsCFString(SInt16 listID, SInt16 index);
// The same text in Unicode normalisation form D (for comparing with file
// names); null on failure.
CFMutableStringRef CopyIndStringAsDecomposedCFString(SInt16 listID, SInt16 index);
// The item with its first "^0" replaced by param; null when it cannot be made.
CFStringRef CopyIndStringWithParam(SInt16 listID, SInt16 index, CFStringRef param);
// Decimal text of a signed integer: minus sign, no grouping.
CFStringRef LongToCFString(SInt32 value);
CFStringRef NumToCFString(SInt32 value);
// Decimal text of a signed integer as a Pascal string (minus sign, no grouping).
void NumToString(SInt32 value, Str255 out);
// Parses a Pascal string of decimal digits with an optional sign; stops at the
// first character that is not a digit (0 for none).
void StringToNum(ConstStr255Param text, SInt32* value);

// At most 255 UTF-16 units of the string; with replaceColons every ':' becomes
// '-'. -50 for a null string or output, -37 for an empty string.
OSStatus CFStringToHFSUniStr255(CFStringRef string, HFSUniStr255* name, Boolean replaceColons);
// Keeps the string with the menu item as a property: its UTF-16 code units
// (two bytes each, no terminator). paramErr for a null string or when
// memory is short; otherwise the menu's result.
OSStatus SetMenuItemCFStringProperty(MenuRef menu, MenuItemIndex item, PropertyCreator creator,
                                     PropertyTag tag, CFStringRef string);

// 0 for null, '????' for "????", otherwise the code of a four-character text.
OSType OSTypeFromCFString(CFStringRef string);
// "????" for '????'; otherwise the four characters; four NULs on failure.
CFStringRef CreateCFStringFromOSType(OSType type);
// All the string's bytes in the encoding (no byte-order mark); null when a
// character cannot be represented.
CFDataRef CopyCFStringAsEncodedData(CFStringRef string, CFStringEncoding encoding);
// The encoding of raw text, from its byte-order mark; otherwise the
// application text encoding.
CFStringEncoding GuessTextEncodingFromBytes(const void* bytes, Size count);

// ---- Comparison ----
// Case- and diacritic-sensitive comparison that ignores composition and width.
Boolean CFStringIsEquivalent(CFStringRef a, CFStringRef b);
CFComparisonResult CFStringCompareEquivalent(CFStringRef a, CFStringRef b);
Boolean CFStringHasEquivalentPrefix(CFStringRef string, CFStringRef prefix);
// The order names are sorted in: case-insensitive, digit runs compared as
// numbers ("Item 9" before "Item 10"); null sorts first.
CFComparisonResult CFStringCompareForSorting(CFStringRef a, CFStringRef b);
// A plain literal search finds part (of length 1 or more) in string.
Boolean CFStringContainsString(CFStringRef string, CFStringRef part);

// ---- Substitution and trimming ----
// A new string: the first "^0" replaced by param (and the first "^1" by
// param1); a copy of the template when neither marker is there.
CFStringRef CreateStringWithParam(CFStringRef param, CFStringRef templ);
CFStringRef CreateStringWithTwoParams(CFStringRef param0, CFStringRef param1, CFStringRef templ);
// Without a trailing "/" (strings of two or more characters); retained otherwise.
CFStringRef CopyStringWithoutTrailingSlash(CFStringRef string);
// "(prefix) rest" gives "rest"; otherwise a copy of the whole string.
CFStringRef CopyStringWithoutParenthesizedPrefix(CFStringRef string);
// scheme ":" rest, with letters, '+', '-', '.' before the colon and no
// spaces or control characters after it.
Boolean LooksLikeURL(CFStringRef string);
// A "12.5%" string value of the key as a double (13), float (12) or SInt32 (3).
Boolean GetDictionaryPercentValue(CFDictionaryRef dict, CFStringRef key, CFNumberType type,
                                  void* value);

// ---- Numbers, sizes, durations, dates (for the user's locale) ----
CFStringRef CopyDoubleAsCFString(double value);
// Values below 1 as "1/n" (0.004 gives "1/250").
CFStringRef CopyDoubleAsFractionCFString(double value);
// Grouped thousands, system default locale ("1,023").
CFStringRef NumToCommaSeparatedCFString(SInt32 value);
// At most one fractional digit, system default locale ("1.5").
CFStringRef CopyDoubleWithOneDecimalAsCFString(double value);
// "512 bytes", "1 KB", "1.5 MB" (unit names from string list 128).
CFStringRef CopyByteSizeAsCFString(UInt64 bytes);
// "m:ss" or "h:mm:ss".
CFStringRef CopyDurationAsCFString(UInt64 seconds);
// Full date style and short time style of the current locale.
CFStringRef CopyAbsoluteTimeAsCFString(CFAbsoluteTime time);
CFStringRef CopyDateTimeAsCFString(const UTCDateTime* dateTime);
// The image-metadata date form "yyyy:MM:dd HH:mm:ss" (first 19 characters,
// local time).
Boolean ParseExifDateTime(CFStringRef string, UTCDateTime* out);

// ---- Geometry ----
// The source's size fitted into the destination keeping its proportions,
// centred; not enlarged beyond the source's own size unless mayEnlarge.
void FitRectInRect(const CGRect* source, const CGRect* destination, CGRect* out,
                   Boolean mayEnlarge);

// ---- Colours ----
// step 0 gives first, step 15 gives second.
void BlendRGBColors(const RGBColor* first, const RGBColor* second, SInt16 step, RGBColor* out);

// String list of the program's texts and the items this area reads.
enum : SInt16 {
    kPXMainStringList = 128,
    kPXStrKilobytes = 32,
    kPXStrMegabytes = 33,
    kPXStrGigabytes = 34,
    kPXStrOneByte = 44,
    kPXStrBytes = 45,
};
