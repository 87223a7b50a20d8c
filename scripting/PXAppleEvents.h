// Descriptor conversion: the one place where Apple Event descriptors become
// the program's own values and back. Fixed-size values (Booleans, integers,
// reals, enumerators, codes, points, colours, hot keys, FSSpec
// records), text, file references, handle-based data (icons,
// pictures, aliases, text handles) and whole property-list values.
//
// A descriptor made here belongs to the caller, who disposes it; a handle or
// property-list object returned by a reader belongs to the caller. Readers
// leave their out value unchanged when they fail.
//
// Text: 'TEXT' descriptors hold UTF-8; Pascal strings and text handles are in
// the application text encoding (GetAppTextEncoding) and are converted on the
// way in and out.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/files/Files.h"

enum : DescType { typeHotKey = FourCC("HotK") };

// ---- Reading typed values ('bool', 'long', 'comp', 'doub', 'enum', 'type',
// 'QDpt', 'RGB ', 'HotK', 'fss '): read directly, or after a coercion;
// -1700 when it fails. ----
OSStatus DescToBoolean(const AEDesc* desc, Boolean* value);
OSStatus DescToLong(const AEDesc* desc, SInt32* value);
OSStatus DescToComp(const AEDesc* desc, SInt64* value);
OSStatus DescToDouble(const AEDesc* desc, double* value);
OSStatus DescToEnum(const AEDesc* desc, OSType* value);
OSStatus DescToType(const AEDesc* desc, OSType* value);
OSStatus DescToPoint(const AEDesc* desc, Point* value);
OSStatus DescToRGBColor(const AEDesc* desc, RGBColor* value);
OSStatus DescToHotKey(const AEDesc* desc, HotKeyChord* value);
// May name an item that does not exist yet.
OSStatus DescToFSSpec(const AEDesc* desc, FSSpec* value);

// ---- Reading variable-size values ----
// At most maxLength bytes (cut on a character boundary) after the length byte.
OSStatus DescToPString(const AEDesc* desc, StringPtr buffer, SInt32 maxLength);
// 'utxt' whole; 'TEXT' as much as a Pascal string holds (its first 255 bytes,
// cut on a character boundary); other types coerced to 'utxt'.
OSStatus DescToCFString(const AEDesc* desc, CFStringRef* string);
OSStatus DescToPicture(const AEDesc* desc, Handle* picture);
OSStatus DescToIconFamily(const AEDesc* desc, Handle* iconFamily);
OSStatus DescToFSRef(const AEDesc* desc, FSRef* ref);
// 'tdta' only (-50 otherwise, data null).
OSStatus DescToCFData(const AEDesc* desc, CFDataRef* data);
// 'comp', 'long', 'doub' only (-50 otherwise, number null).
OSStatus DescToCFNumber(const AEDesc* desc, CFNumberRef* number);

// ---- Parameters ----
OSStatus AEGetParamLong(const AppleEvent* event, AEKeyword keyword, SInt32* value);
OSStatus AEGetParamBoolean(const AppleEvent* event, AEKeyword keyword, Boolean* value);
OSStatus AEGetParamFSRef(const AppleEvent* event, AEKeyword keyword, FSRef* value);
OSStatus AEGetParamPoint(const AppleEvent* event, AEKeyword keyword, Point* value);
OSStatus AEPutParamBoolean(AppleEvent* event, AEKeyword keyword, Boolean value);
OSStatus AEPutParamLong(AppleEvent* event, AEKeyword keyword, SInt32 value);
OSStatus AEPutParamPoint(AppleEvent* event, AEKeyword keyword, Point value);
OSStatus AEPutParamType(AppleEvent* event, AEKeyword keyword, OSType value);
OSStatus AEPutParamTextHandle(AppleEvent* event, AEKeyword keyword, Handle text);
OSStatus AEPutParamCFString(AppleEvent* event, AEKeyword keyword, CFStringRef string);

// ---- Making descriptors ----
OSStatus BooleanToDesc(Boolean value, AEDesc* desc);
OSStatus LongToDesc(SInt32 value, AEDesc* desc);
OSStatus TypeToDesc(OSType value, AEDesc* desc);
OSStatus PointToDesc(Point value, AEDesc* desc);
// A null or empty string gives an empty 'utxt'.
OSStatus CFStringToDesc(CFStringRef string, AEDesc* desc);
OSStatus CFDataToDesc(CFDataRef data, AEDesc* desc);
OSStatus CFBooleanToDesc(CFBooleanRef value, AEDesc* desc);
// Reals as 'doub', integers stored in 8 bytes as 'comp', other integers as 'long'.
OSStatus CFNumberToDesc(CFNumberRef number, AEDesc* desc);
OSStatus IconFamilyToDesc(Handle iconFamily, AEDesc* desc);
OSStatus AliasToDesc(Handle alias, AEDesc* desc);
OSStatus PictureToDesc(Handle picture, AEDesc* desc);
OSStatus TextHandleToDesc(Handle text, AEDesc* desc);
// 'fss ' with asFSSpec, else the item's file URL as 'furl'.
OSStatus FSRefToDesc(const FSRef* ref, Boolean asFSSpec, AEDesc* desc);
OSStatus FSRefToAliasDesc(const FSRef* ref, AEDesc* desc);

// ---- Property-list values ----
// Records and dictionaries correspond through the property-code table:
// record keywords are property codes, dictionary keys their key strings.
OSStatus DescToCFValue(const AEDesc* desc, CFPropertyListRef* value);
OSStatus CFValueToDesc(CFPropertyListRef value, AEDesc* desc);
OSStatus CFValueToDescWrapper(CFPropertyListRef value, AEDesc* desc);
// The value, or null when the conversion fails; the caller releases it.
CFPropertyListRef CopyDescAsCFValue(const AEDesc* desc);
// Deepest nesting of lists and records (arrays and dictionaries) converted.
constexpr int kPXDescValueMaxDepth = 64;

// One property of a hot key ('pHKO', 'pHKR', 'pHKC', 'pHKS', 'pHKD', 'pHKK',
// 'pHKV', 'pHKZ'); -1708 for any other code.
OSStatus HotKeyPropertyToDesc(OSType property, HotKeyChord specRec, AEDesc* desc);

// ---- The clipboard ----
// The clipboard's flavour lists as a list (empty when the clipboard is empty).
OSStatus CopyClipboardAsDesc(AEDesc* desc);
// An array value replaces the clipboard; any other value is ignored (0).
OSStatus SetClipboardFromDesc(const AEDesc* desc);
