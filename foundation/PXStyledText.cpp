// Styled clipping text as data.
#include "foundation/PXStyledText.h"

#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "settings/PXPrefs.h"

#include <iterator>
#include <new>
#include <vector>

namespace {

// Sizes are 16.16 fixed-point numbers, so whole points are multiplied by this: 12 points become
// 0xC0000.
constexpr Fixed kFixedOne = 0x10000;
constexpr CFIndex kFontNameBuffer = 255;

// The styles read from a text's runs, disposed together.
struct StyleList {
    // The list owns its styles and must not be copied, or each style would be disposed twice;
    // helpers take it by reference. Functions that return early rely on the destructor to free
    // what they have gathered.
    std::vector<ATSUStyle> styles;
    ~StyleList() {
        for (ATSUStyle style : styles)
            ATSUDisposeStyle(style);
    }
};

// The style of one run, or null when it cannot be read or has none.
ATSUStyle CopyRunStyle(TXNObject object, ItemCount index, TXNOffset* start, TXNOffset* end) {
    // The zeroed attribute leaves the style null when the run supplies none. A style that does
    // come back must be disposed, so both callers put it into a StyleList.
    TXNTypeAttributes attribute{};
    attribute.tag = kTXNATSUIStyle;
    attribute.size = sizeof(ATSUStyle);
    TXNTypeRunAttributes type = 0;
    if (TXNGetIndexedRunInfoFromRange(object, index, kTXNStartOffset, kTXNEndOffset, start, end,
                                      &type, 1, &attribute) != noErr)
        return nullptr;
    return attribute.data.atsuStyle;
}

CFDataRef FlattenRuns(const std::vector<ATSUStyleRunInfo>& runs, const StyleList& list) {
    // The stream is made in two passes: a call with no buffer gives the size, then the same call
    // with a buffer of that size fills it. Both must pass identical runs and styles.
    ByteCount size = 0;
    if (ATSUFlattenStyleRunsToStream(kATSUDataStreamUnicodeStyledText,
                                     kATSUFlattenOptionNoOptionsMask, runs.size(), runs.data(),
                                     list.styles.size(), list.styles.data(), 0, nullptr, &size))
        return nullptr;
    std::vector<UInt8> buffer(size);
    if (ATSUFlattenStyleRunsToStream(
            kATSUDataStreamUnicodeStyledText, kATSUFlattenOptionNoOptionsMask, runs.size(),
            runs.data(), list.styles.size(), list.styles.data(), size, buffer.data(), &size))
        return nullptr;
    // CFDataCreate copies the bytes, so the buffer may go away on return. The length is the size
    // reported by the second call.
    return CFDataCreate(kCFAllocatorDefault, buffer.data(), CFIndex(size));
}

// Font and size of the clipping window, from the preferences.
void SetClippingFont(ATSUStyle style) {
    Str255 name;
    // Each early return leaves the style as ATSUCreateStyle made it, with neither font nor size
    // set, because the two are applied together at the end.
    if (!gPrefs.ClippingWindowFontName ||
        !CFStringGetPascalString(gPrefs.ClippingWindowFontName, name, kFontNameBuffer,
                                 GetAppTextEncoding()))
        return;
    SInt16 family = 0;
    GetFNum(name, &family);
    // GetFNum answers 0 for a name it does not know, so family 0 counts as unknown.
    if (family == 0)
        return;
    ATSUFontID font = ATSUFontID(family);
    Fixed size = Fixed(gPrefs.ClippingWindowFontSize) * kFixedOne;
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
    ByteCount sizes[] = {sizeof font, sizeof size};
    ATSUAttributeValuePtr values[] = {&font, &size};
    ATSUSetAttributes(style, 2, tags, sizes, values);
}

} // namespace

CFDataRef CopyStyleRunsAsData(TXNObject object) {
    ItemCount count = 0;
    if (TXNCountRunsInRange(object, kTXNStartOffset, kTXNEndOffset, &count) != noErr || count == 0)
        return nullptr;
    std::vector<ATSUStyleRunInfo> runs;
    StyleList list;
    for (ItemCount i = 0; i < count; ++i) {
        TXNOffset start = 0, end = 0;
        ATSUStyle style = CopyRunStyle(object, i, &start, &end);
        if (!style)
            continue;
        // The index is taken before the style is added, so it is the position the style is about
        // to get: the first readable run has index 0, the second 1. Swapping these two lines would
        // make each run point one style too far.
        runs.push_back({end - start, UInt32(list.styles.size())});
        list.styles.push_back(style);
    }
    return FlattenRuns(runs, list);
}

OSStatus ApplyStyleRunsFromData(CFDataRef data, TXNObject object) {
    if (!data || CFDataGetLength(data) == 0)
        return noErr;
    const UInt8* bytes = CFDataGetBytePtr(data);
    ByteCount size = ByteCount(CFDataGetLength(data));
    ItemCount runCount = 0, styleCount = 0;
    // This call passes no arrays and only learns how many runs and styles the stream holds. A
    // stream that cannot be read counts as having no styles, which is why the result is noErr.
    if (ATSUUnflattenStyleRunsFromStream(kATSUDataStreamUnicodeStyledText,
                                         kATSUUnFlattenOptionNoOptionsMask, size, bytes, 0, 0,
                                         nullptr, nullptr, &runCount, &styleCount) ||
        runCount == 0 || styleCount == 0)
        return noErr;
    std::vector<ATSUStyleRunInfo> runs(runCount);
    // The list gets its slots before the second call fills them, so the styles made there are
    // disposed on every way out, including a failed change halfway through the text.
    StyleList list;
    list.styles.assign(styleCount, nullptr);
    OSStatus err = ATSUUnflattenStyleRunsFromStream(
        kATSUDataStreamUnicodeStyledText, kATSUUnFlattenOptionNoOptionsMask, size, bytes, runCount,
        styleCount, runs.data(), list.styles.data(), &runCount, &styleCount);
    if (err)
        return noErr;
    // The stream stores lengths, not positions, so each run starts where the previous one ended:
    // lengths 5 and 3 cover 0 to 5 and 5 to 8.
    TXNOffset start = 0;
    for (const ATSUStyleRunInfo& run : runs) {
        // Lengths come from outside: the end saturates instead of wrapping.
        TXNOffset end =
            run.runLength > kTXNEndOffset - start ? kTXNEndOffset : start + run.runLength;
        // A style index outside the list leaves the run unstyled, but its length still moves start
        // forward, so the runs after it keep their places.
        if (run.styleObjectIndex < styleCount) {
            TXNTypeAttributes attribute{};
            attribute.tag = kTXNATSUIStyle;
            attribute.size = sizeof(ATSUStyle);
            attribute.data.atsuStyle = list.styles[run.styleObjectIndex];
            if ((err = TXNSetTypeAttributes(object, 1, &attribute, start, end)))
                return err;
        }
        start = end;
    }
    return noErr;
}

namespace {

// Offsets in a run's record: 0 the starting byte (four bytes), 8 the font, 10 the face, 12 the
// size, and 14, 16 and 18 the red, green and blue values. Bytes 4 to 7 and 11 are not read.
constexpr size_t kScrapRunSize = 20;

// Building the value byte by byte makes the result independent of the machine's byte order and of
// alignment: the bytes 0x01 0x02 give 0x0102. The caller must know that two bytes are there.
UInt16 BigEndian16(const UInt8* p) {
    return UInt16((p[0] << 8) | p[1]);
}

// The UTF-16 length of the text's first bytes in the application encoding.
TXNOffset UTF16LengthOfPrefix(const UInt8* bytes, CFIndex count) {
    // The scrap counts bytes but the text object counts UTF-16 units, and in a multi-byte encoding
    // these differ: two bytes may form one character. A prefix that cannot be converted, for
    // example one that ends inside a character, counts as length 0.
    CFRef<CFStringRef> prefix(
        CFStringCreateWithBytes(nullptr, bytes, count, GetAppTextEncoding(), false));
    return prefix ? TXNOffset(CFStringGetLength(prefix)) : 0;
}

// The faces of the classic face byte that the text pane can show: bold (bit
// 0), italic (bit 1) and underline (bit 2). Outline, shadow, condensed and
// extended have no counterpart there and are dropped. Only faces that are on
// are set, so a plain run's style equals one made without a face.
void SetScrapFace(ATSUStyle style, UInt8 face) {
    // A tag's position in this table is its bit number in the face byte, so the order matters.
    // Face 5 (binary 101) sets bold and underline.
    static const ATSUAttributeTag kFaces[] = {kATSUQDBoldfaceTag, kATSUQDItalicTag,
                                              kATSUQDUnderlineTag};
    Boolean on = true;
    ATSUAttributeValuePtr value = &on;
    const ByteCount size = sizeof on;
    for (size_t bit = 0; bit < std::size(kFaces); ++bit)
        if (face & (1u << bit))
            ATSUSetAttributes(style, 1, &kFaces[bit], &size, &value);
}

// One run's style: its size, its colour and its font when known here.
ATSUStyle StyleOfScrapRun(const UInt8* run) {
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr)
        return nullptr;
    const SInt16 font = SInt16(BigEndian16(run + 8));
    Str255 name;
    GetFontName(font, name);
    // An empty name means the font number is unknown here; the style then keeps its default font
    // and still gets its size and colour.
    if (name[0] != 0) {
        ATSUFontID id = ATSUFontID(font);
        ATSUAttributeTag tag = kATSUFontTag;
        ByteCount size = sizeof id;
        ATSUAttributeValuePtr value = &id;
        ATSUSetAttributes(style, 1, &tag, &size, &value);
    }
    Fixed points = Fixed(BigEndian16(run + 12)) * kFixedOne;
    // Classic colour parts run from 0 to 65535 and are scaled to 0 to 1, with full opacity: 65535
    // gives 1.0.
    ATSURGBAlphaColor colour = {BigEndian16(run + 14) / 65535.0f, BigEndian16(run + 16) / 65535.0f,
                                BigEndian16(run + 18) / 65535.0f, 1.0f};
    ATSUAttributeTag tags[] = {kATSUSizeTag, kATSURGBAlphaColorTag};
    ByteCount sizes[] = {sizeof points, sizeof colour};
    ATSUAttributeValuePtr values[] = {&points, &colour};
    // With a size of 0 the arrays are passed from their second entry on, so only the colour is set
    // and the default size stays.
    if (points > 0)
        ATSUSetAttributes(style, 2, tags, sizes, values);
    else
        ATSUSetAttributes(style, 1, tags + 1, sizes + 1, values + 1);
    SetScrapFace(style, run[10]);
    return style;
}

} // namespace

OSStatus LoadStyledTextIntoTextObject(CFDataRef text, CFDataRef style, TXNObject object) {
    if (!text || !style || !object)
        return paramErr;
    const UInt8* scrap = CFDataGetBytePtr(style);
    const size_t scrapSize = size_t(CFDataGetLength(style));
    const UInt8* bytes = CFDataGetBytePtr(text);
    const UInt32 textSize = UInt32(CFDataGetLength(text));
    if (scrapSize < 2)
        return kATSUBadStreamErr;
    const size_t count = BigEndian16(scrap);
    // The count must be proved before any record is read: 3 runs need 2 + 60 = 62 bytes. Bytes
    // left over after the last record are ignored.
    if (count * kScrapRunSize > scrapSize - 2)
        return kATSUBadStreamErr;
    // All starts are checked before the first style is set, so a damaged scrap leaves the text
    // untouched. Equal starts are allowed and give an empty run, which the second loop skips.
    std::vector<UInt32> starts;
    for (size_t i = 0; i < count; ++i) {
        const UInt8* run = scrap + 2 + i * kScrapRunSize;
        const UInt32 start = UInt32(BigEndian16(run)) << 16 | BigEndian16(run + 2);
        if (start > textSize || (!starts.empty() && start < starts.back()))
            return kATSUBadStreamErr;
        starts.push_back(start);
    }
    for (size_t i = 0; i < count; ++i) {
        // A run ends where the next one starts, and the last ends with the text: starts 0 and 4 in
        // a text of 10 bytes give 0 to 4 and 4 to 10.
        const UInt32 end = i + 1 < count ? starts[i + 1] : textSize;
        if (end == starts[i])
            continue;
        // One list per pass: the run's style is disposed at the end of the pass, also when the
        // pass is left by continue or return.
        StyleList list;
        list.styles.push_back(StyleOfScrapRun(scrap + 2 + i * kScrapRunSize));
        if (!list.styles.back())
            return memFullErr;
        TXNTypeAttributes attribute{};
        attribute.tag = kTXNATSUIStyle;
        attribute.size = sizeof(ATSUStyle);
        attribute.data.atsuStyle = list.styles.back();
        // Both ends are measured from the start of the text, so they are positions in the whole
        // text and not lengths of the run.
        const TXNOffset from = UTF16LengthOfPrefix(bytes, CFIndex(starts[i]));
        const TXNOffset to = UTF16LengthOfPrefix(bytes, CFIndex(end));
        if (to <= from)
            continue; // bytes the encoding cannot read carry no style
        if (OSStatus err = TXNSetTypeAttributes(object, 1, &attribute, from, to))
            return err;
    }
    return noErr;
}

OSStatus SetClippingTextStyle(TXNObject object) {
    CFRef<CFStringRef> text(object ? TXNCopyText(object) : nullptr);
    if (!text || CFStringGetLength(text) == 0)
        return object ? noErr : paramErr; // nothing to style
    StyleList list;
    // The slot exists before the style is made, so the list owns the style from the moment it is
    // written there.
    list.styles.push_back(nullptr);
    OSStatus err = CreateClippingTextStyle(&list.styles.back());
    if (err)
        return err;
    TXNTypeAttributes attribute{};
    attribute.tag = kTXNATSUIStyle;
    attribute.size = sizeof(ATSUStyle);
    attribute.data.atsuStyle = list.styles.back();
    return TXNSetTypeAttributes(object, 1, &attribute, kTXNStartOffset, kTXNEndOffset);
}

OSStatus CreateClippingTextStyle(ATSUStyle* outStyle) {
    OSStatus err = ATSUCreateStyle(outStyle);
    if (err == noErr)
        SetClippingFont(*outStyle);
    return err;
}

Boolean IsPlainClippingText(TXNObject object) {
    ATSUStyle clipping = nullptr;
    if (CreateClippingTextStyle(&clipping) != noErr)
        return false;
    StyleList owned;
    owned.styles.push_back(clipping);
    ItemCount count = 0;
    if (TXNCountRunsInRange(object, kTXNStartOffset, kTXNEndOffset, &count) != noErr)
        return false;
    // Two or more runs count as styled without a look at their styles; no runs at all count as
    // plain.
    if (count != 1)
        return count == 0;
    ATSUStyle style = CopyRunStyle(object, 0, nullptr, nullptr);
    if (!style)
        return false;
    owned.styles.push_back(style);
    Boolean equal = false;
    // A comparison that fails counts as not plain, so doubtful text is treated as styled.
    return ATSUStyleIsEqual(style, clipping, &equal) == noErr && equal;
}
