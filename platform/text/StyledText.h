// Styled text in place of the old platform's Unicode styles and its
// multilingual text object: style objects holding font, size, colour, bold,
// italic and underline attributes, a text object whose characters are covered by style runs, and
// the flattened style-run stream ('ustl') that carries runs and styles as
// bytes through the clipboard, drags and stored clippings.
//
// The stream is big-endian and built of blocks:
//   header   UInt32 version (2), UInt32 stream size, UInt32 offset of the
//            runs block, UInt32 offset of the styles block
//   runs     UInt32 count, then count x (UInt32 length, UInt32 style index)
//   styles   UInt32 count, then per style: UInt32 entry size (with this
//            field), UInt32 attribute count, then per attribute: UInt32 tag,
//            UInt32 value size, the value padded to 4 bytes
// A font travels as its family name (the bytes of its name), since family
// numbers are only valid within one run of the program; a Boolean as one
// byte, 0 or 1. Reading checks every
// size, count and offset against the bytes before use and refuses a damaged
// stream with kATSUBadStreamErr.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

typedef struct OpaqueATSUStyle* ATSUStyle;
typedef UInt32 ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef const void* ConstATSUAttributeValuePtr;
typedef UInt32 ATSUFontID; // a GetFNum family number
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;

enum : ATSUAttributeTag {
    kATSUQDBoldfaceTag = 256,    // Boolean
    kATSUQDItalicTag = 257,      // Boolean
    kATSUQDUnderlineTag = 258,   // Boolean
    kATSUFontTag = 261,          // ATSUFontID
    kATSUSizeTag = 262,          // Fixed, points
    kATSURGBAlphaColorTag = 288, // ATSURGBAlphaColor
};

struct ATSURGBAlphaColor {
    float red, green, blue, alpha;
};

struct ATSUStyleRunInfo {
    UInt32 runLength;
    UInt32 styleObjectIndex;
};

typedef UInt32 ATSUFlattenedDataStreamFormat;
enum : ATSUFlattenedDataStreamFormat { kATSUDataStreamUnicodeStyledText = FourCC("ustl") };
enum : UInt32 { kATSUFlattenOptionNoOptionsMask = 0, kATSUUnFlattenOptionNoOptionsMask = 0 };

constexpr OSStatus kATSUInvalidStyleErr = -8791;
constexpr OSStatus kATSUInvalidAttributeValueErr = -8797;
constexpr OSStatus kATSUInvalidAttributeSizeErr = -8798;
constexpr OSStatus kATSUInvalidAttributeTagErr = -8799;
constexpr OSStatus kATSUNotSetErr = -8801;
constexpr OSStatus kATSUBadStreamErr = -8808;

// ---- Styles -------------------------------------------------------------------
OSStatus ATSUCreateStyle(ATSUStyle* outStyle);
OSStatus ATSUCreateAndCopyStyle(ATSUStyle style, ATSUStyle* outStyle);
OSStatus ATSUDisposeStyle(ATSUStyle style);
// Sets all the attributes or none: an unknown tag, a wrong size or a value out
// of range (a size of 0 or less, an unknown font, a Boolean other than 0 or
// 1) refuses the whole call.
OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[]);
// kATSUNotSetErr for an attribute the style does not hold.
OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount expectedSize,
                          ATSUAttributeValuePtr value, ByteCount* actualSize);
// Equal: the same attributes with the same values.
OSStatus ATSUStyleIsEqual(ATSUStyle first, ATSUStyle second, Boolean* equal);

// ---- The flattened stream -------------------------------------------------------
// With a null buffer only the size is given (actualSize). A buffer too small
// gives paramErr; run style indexes are written as given.
OSStatus ATSUFlattenStyleRunsToStream(ATSUFlattenedDataStreamFormat format, UInt32 options,
                                      ItemCount runCount, const ATSUStyleRunInfo runs[],
                                      ItemCount styleCount, const ATSUStyle styles[],
                                      ByteCount bufferSize, void* buffer, ByteCount* actualSize);
// Null arrays give only the counts. Otherwise at most the expected numbers of
// runs and styles are filled; the styles are new and the caller disposes them.
OSStatus ATSUUnflattenStyleRunsFromStream(ATSUFlattenedDataStreamFormat format, UInt32 options,
                                          ByteCount size, const void* stream,
                                          ItemCount runsExpected, ItemCount stylesExpected,
                                          ATSUStyleRunInfo runs[], ATSUStyle styles[],
                                          ItemCount* runCount, ItemCount* styleCount);

// ---- The text object ------------------------------------------------------------
typedef struct OpaqueTXNObject* TXNObject;
typedef UInt32 TXNOffset;
typedef OSType TXNTypeRunAttributes;
enum : TXNTypeRunAttributes { kTXNATSUIStyle = FourCC("astl") };
enum : TXNOffset { kTXNStartOffset = 0, kTXNEndOffset = 0x7FFFFFFF };

struct TXNTypeAttributes {
    TXNTypeRunAttributes tag;
    ByteCount size;
    union {
        ATSUStyle atsuStyle;
        void* dataPtr;
    } data;
};

// A text object holding the text (null: empty), all of it in one run of a
// style without attributes. Disposing it disposes its styles.
OSStatus TXNCreateTextObject(CFStringRef text, TXNObject* outObject);
void TXNDeleteObject(TXNObject object);
// A copy of the object's text (the caller releases it).
CFStringRef TXNCopyText(TXNObject object);
// The runs that meet [start, end), offsets in UTF-16 units. Neighbouring runs
// of equal styles are one run.
OSStatus TXNCountRunsInRange(TXNObject object, TXNOffset start, TXNOffset end, ItemCount* count);
// The run's range and, for an 'astl' attribute, a copy of its style that the
// caller disposes.
OSStatus TXNGetIndexedRunInfoFromRange(TXNObject object, ItemCount index, TXNOffset start,
                                       TXNOffset end, TXNOffset* runStart, TXNOffset* runEnd,
                                       TXNTypeRunAttributes* dataType, ItemCount attributeCount,
                                       TXNTypeAttributes attributes[]);
// Sets a copy of the 'astl' style on [start, end) (clipped to the text);
// kATSUInvalidStyleErr for a null style, paramErr for another tag or an empty
// range.
OSStatus TXNSetTypeAttributes(TXNObject object, ItemCount count,
                              const TXNTypeAttributes attributes[], TXNOffset start, TXNOffset end);

// ---- Fonts by name and text boxes ------------------------------------------------

typedef UInt32 FontNameCode;
typedef UInt32 FontPlatformCode;
typedef UInt32 FontScriptCode;
typedef UInt32 FontLanguageCode;
enum : UInt32 {
    kFontFullName = 4,
    kFontNoPlatformCode = 0xFFFFFFFF,
    kFontNoScriptCode = 0xFFFFFFFF,
    kFontNoLanguageCode = 0xFFFFFFFF,
};
constexpr OSStatus kATSUInvalidFontErr = -8796;

// The font installed under the name (a font's full name or its family name,
// any case); platform, script and language do not narrow it here.
// kATSUInvalidFontErr when no installed font has that name.
OSStatus ATSUFindFontFromName(const void* name, ByteCount nameLength, FontNameCode nameCode,
                              FontPlatformCode platform, FontScriptCode script,
                              FontLanguageCode language, ATSUFontID* font);

typedef UInt32 TXNTextBoxOptions;
enum : TXNTextBoxOptions { kTXNUseFontFallBackMask = 1u << 4 };
struct TXNTextBoxOptionsData {
    TXNTextBoxOptions optionTags;
    Fixed flushness;
    Fixed justification;
    Fixed rotation;
    void* options;
};

// Draws the text into the box (current port's coordinates) in black, lines
// broken at words to the box's width, clipped to the box, in the style's font
// and size (the desktop's font and size where the style has none). Fonts
// fall back for characters the font lacks whatever the options say.
// paramErr without text, box or current pixel port.
OSStatus TXNDrawCFStringTextBox(CFStringRef text, const Rect* box, ATSUStyle style,
                                const TXNTextBoxOptionsData* options);
