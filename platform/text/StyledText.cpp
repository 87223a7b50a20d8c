// Styles, style runs of a text object and their flattened stream.
#include "platform/text/StyledText.h"

#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

// Holds text styles as maps from attribute tag to raw value bytes, converts runs of them to and
// from a big-endian byte stream, and keeps a text object whose characters are covered by style
// runs. Values enter a style either through the attribute setter or through the stream reader, and
// both pass the same value check. The writer fills block offsets and sizes in after the blocks are
// built; the reader walks the same layout through a bounds-checked window and hands results over
// only once the entire stream has proved sound. The text object owns a separate style for each
// run, so an edit splits runs at its ends, replaces the styles between and merges equal neighbours
// again.
struct OpaqueATSUStyle {
    // Tag to value bytes; the font is held as its family number.
    std::map<ATSUAttributeTag, std::vector<UInt8>> attributes;
};

namespace {

// Written first in the header; ReadLayout refuses a stream with another number.
constexpr UInt32 kStreamVersion = 2;
// Four UInt32 fields: version, stream size, runs offset, styles offset. The runs block starts
// directly behind them, and ReadLayout accepts no other place for it.
constexpr ByteCount kStreamHeaderSize = 16;
// A Str255 keeps its length in one byte, so a longer name could not be put into one.
constexpr ByteCount kFontNameMax = 255;

// A result of 0 doubles as the mark of an unknown tag. The known sizes are 1 or a multiple of 4,
// which StreamValue and HeldValue rely on when they swap whole words; a new attribute of another
// size needs its own case there.
ByteCount ValueSize(ATSUAttributeTag tag) {
    switch (tag) {
    case kATSUQDBoldfaceTag:
    case kATSUQDItalicTag:
    case kATSUQDUnderlineTag:
        return sizeof(Boolean);
    case kATSUFontTag:
        return sizeof(ATSUFontID);
    case kATSUSizeTag:
        return sizeof(Fixed);
    case kATSURGBAlphaColorTag:
        return sizeof(ATSURGBAlphaColor);
    default:
        return 0;
    }
}

bool FontKnown(ATSUFontID font) {
    // Font 0 is accepted without a name lookup.
    if (font == 0)
        return true;
    // Family numbers are passed on as SInt16. Without this limit 0x10001 would be cut to 1 and
    // pass for another font.
    if (font > 0x7FFF)
        return false;
    Str255 name;
    GetFontName(SInt16(font), name);
    return name[0] != 0;
}

// The single gate for values, used by ATSUSetAttributes and by HeldValue. The tag is judged before
// size and pointer, so an unknown tag gives the tag error even with a null value.
OSStatus CheckValue(ATSUAttributeTag tag, ByteCount size, const void* value) {
    if (ValueSize(tag) == 0)
        return kATSUInvalidAttributeTagErr;
    if (size != ValueSize(tag) || !value)
        return kATSUInvalidAttributeSizeErr;
    if (tag == kATSUFontTag) {
        ATSUFontID font;
        // Copied out rather than read through a cast pointer, as the caller's bytes need not be
        // aligned.
        std::memcpy(&font, value, sizeof font);
        return FontKnown(font) ? noErr : kATSUInvalidAttributeValueErr;
    }
    if (tag == kATSUSizeTag) {
        Fixed points;
        std::memcpy(&points, value, sizeof points);
        // Fixed is 16.16, so 12 points arrive as 0x000C0000; zero and negative sizes are refused.
        return points > 0 ? noErr : kATSUInvalidAttributeValueErr;
    }
    if (ValueSize(tag) == sizeof(Boolean))
        return *static_cast<const UInt8*>(value) <= 1 ? noErr : kATSUInvalidAttributeValueErr;
    // Only colours get this far; their four floats are taken as given.
    return noErr;
}

// ---- Big-endian writing and bounded reading -----------------------------------

void PutU32(std::vector<UInt8>& out, UInt32 v) {
    // Highest byte first whatever the host's order: 0x0102 goes out as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UInt8(v >> shift));
}

// Overwrites four bytes that are already in the buffer, for sizes and offsets known only after
// what follows them is written.
void PutU32At(std::vector<UInt8>& out, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
}

// The bytes one attribute travels as: numbers big-endian, a font as its name.
std::vector<UInt8> StreamValue(ATSUAttributeTag tag, const std::vector<UInt8>& value) {
    std::vector<UInt8> out;
    if (tag == kATSUFontTag) {
        ATSUFontID font;
        std::memcpy(&font, value.data(), sizeof font);
        Str255 name;
        GetFontName(SInt16(font), name);
        out.assign(name + 1, name + 1 + name[0]);
        return out;
    }
    // Booleans leave here unchanged; a font has been turned into its name above.
    if (value.size() < 4)
        return value; // a single byte has no order
    // What is left is 4 or 16 bytes, so the steps end exactly at the end. A colour is swapped as
    // four separate words, one for each float.
    for (size_t at = 0; at < value.size(); at += 4) {
        UInt32 word;
        std::memcpy(&word, value.data() + at, 4);
        PutU32(out, word);
    }
    return out;
}

// The entry's size is written as 0 first and set at the end, counting its own field. A style
// holding only bold takes 4 + 4 + 4 + 4 + 1 bytes, padded to 20.
void PutStyle(std::vector<UInt8>& out, ATSUStyle style) {
    size_t start = out.size();
    PutU32(out, 0);
    PutU32(out, UInt32(style->attributes.size()));
    for (const auto& [tag, value] : style->attributes) {
        std::vector<UInt8> bytes = StreamValue(tag, value);
        PutU32(out, tag);
        PutU32(out, UInt32(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
        // Rounds the whole buffer's length, which pads the value correctly because everything
        // before it is already a multiple of 4 long.
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    PutU32At(out, start, UInt32(out.size() - start));
}

// One run and one style with only bold give: header 0 to 16, runs block 16 to 28 (count and 8
// bytes), styles block from 28 (count and a 20-byte entry), 52 bytes in all. The header then holds
// 2, 52, 16, 28. The styles must not be null.
std::vector<UInt8> Flatten(ItemCount runCount, const ATSUStyleRunInfo runs[], ItemCount styleCount,
                           const ATSUStyle styles[]) {
    std::vector<UInt8> out(kStreamHeaderSize, 0);
    PutU32At(out, 0, kStreamVersion);
    PutU32At(out, 8, UInt32(out.size()));
    PutU32(out, UInt32(runCount));
    for (ItemCount i = 0; i < runCount; ++i) {
        PutU32(out, runs[i].runLength);
        PutU32(out, runs[i].styleObjectIndex);
    }
    PutU32At(out, 12, UInt32(out.size()));
    PutU32(out, UInt32(styleCount));
    for (ItemCount i = 0; i < styleCount; ++i)
        PutStyle(out, styles[i]);
    PutU32At(out, 4, UInt32(out.size()));
    return out;
}

// A window on the stream's bytes; every read is checked against its end.
struct Reader {
    const UInt8* bytes;
    ByteCount size;
    ByteCount at = 0;

    // Relies on at never passing size. Subtracting, instead of adding count to at, keeps a huge
    // count from the stream from wrapping round and seeming to fit.
    bool Has(ByteCount count) const { return count <= size - at; }
    bool U32(UInt32* v) {
        // On failure neither the position nor the output changes.
        if (!Has(4))
            return false;
        const UInt8* p = bytes + at;
        *v = UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
        at += 4;
        return true;
    }
};

// The value bytes as a style holds them, or an error for a damaged value.
OSStatus HeldValue(ATSUAttributeTag tag, const UInt8* bytes, ByteCount size,
                   std::vector<UInt8>* held) {
    // The reverse of StreamValue: the name is looked up to get the family number that is valid in
    // this process.
    if (tag == kATSUFontTag) {
        if (size > kFontNameMax)
            return kATSUBadStreamErr;
        Str255 name;
        name[0] = UInt8(size);
        std::memcpy(name + 1, bytes, size);
        SInt16 family = 0;
        GetFNum(name, &family);
        // A lookup that leaves 0 for a real name means the font is not installed here, and that
        // refuses the stream. An empty name may stand for font 0.
        if (size != 0 && family == 0)
            return kATSUBadStreamErr;
        ATSUFontID font = ATSUFontID(family);
        held->assign(reinterpret_cast<UInt8*>(&font), reinterpret_cast<UInt8*>(&font) + 4);
    } else if (ValueSize(tag) == sizeof(Boolean) && size == sizeof(Boolean)) {
        held->assign(bytes, bytes + size);
    } else {
        // An unknown tag also ends here, so a stream with an attribute this code does not know is
        // refused as a whole, not read in part.
        if (ValueSize(tag) == 0 || size != ValueSize(tag))
            return kATSUBadStreamErr;
        // Turns each big-endian word back into host order. The size is 4 or 16 by now, so no bytes
        // are left over when the loop stops.
        Reader words{bytes, size};
        held->clear();
        UInt32 word;
        while (words.U32(&word))
            held->insert(held->end(), reinterpret_cast<UInt8*>(&word),
                         reinterpret_cast<UInt8*>(&word) + 4);
    }
    // Applies the setter's rules too, so a stream cannot bring in a size of 0 or a Boolean of 2.
    // Every refusal becomes the one error for damaged streams.
    return CheckValue(tag, ValueSize(tag), held->data()) == noErr ? noErr : kATSUBadStreamErr;
}

// Reads the entry at in and moves in past it only on success. The style is built in a local and
// moved to kept at the end; with a null kept the entry is checked just as strictly and then
// dropped.
OSStatus ReadStyle(Reader& in, OpaqueATSUStyle* kept) {
    OpaqueATSUStyle read;
    OpaqueATSUStyle* style = &read;
    ByteCount start = in.at;
    UInt32 entrySize, count;
    // The entry size counts its own 4 bytes, already read, hence entrySize - 4. The test against
    // 8, the room for size and count, must come first, or the subtraction could wrap.
    if (!in.U32(&entrySize) || entrySize < 8 || !in.Has(entrySize - 4) || !in.U32(&count))
        return kATSUBadStreamErr;
    // A second window that ends where this entry ends, so a wrong attribute size cannot reach into
    // the next style. Its size is an end position counted from the stream's start, not a length.
    Reader entry{in.bytes, start + entrySize, in.at};
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 tag, size;
        if (!entry.U32(&tag) || !entry.U32(&size) || !entry.Has(size))
            return kATSUBadStreamErr;
        std::vector<UInt8> held;
        if (OSStatus err = HeldValue(tag, entry.bytes + entry.at, size, &held))
            return err;
        // emplace does not replace, so a tag that appears twice in one style is found here and
        // refused.
        if (!style->attributes.emplace(tag, std::move(held)).second)
            return kATSUBadStreamErr;
        // Rounds up to the next multiple of 4: 1 becomes 4, 5 becomes 8, 4 stays 4. The check
        // above covered only the value, so the padding needs its own.
        ByteCount padded = (ByteCount(size) + 3) & ~ByteCount(3);
        if (!entry.Has(padded))
            return kATSUBadStreamErr;
        // Padding is written as zeros; anything else is not a stream we made.
        for (ByteCount pad = size; pad < padded; ++pad)
            if (entry.bytes[entry.at + pad] != 0)
                return kATSUBadStreamErr;
        entry.at += padded;
    }
    // The attributes must fill the entry exactly; spare bytes count as damage.
    if (entry.at != entry.size)
        return kATSUBadStreamErr;
    in.at = entry.size;
    if (kept)
        *kept = std::move(read);
    return noErr;
}

// Offsets count from the start of the stream and point at each block's count field, not at its
// first element.
struct StreamLayout {
    UInt32 runsAt = 0, stylesAt = 0, runCount = 0, styleCount = 0;
};

// The header and both counts, with the blocks in order and inside the stream.
bool ReadLayout(Reader& in, StreamLayout* layout) {
    UInt32 version, size;
    // The stated size must equal the size given, so a cut or extended stream fails at once.
    if (!in.U32(&version) || version != kStreamVersion || !in.U32(&size) || size != in.size ||
        !in.U32(&layout->runsAt) || !in.U32(&layout->stylesAt))
        return false;
    if (layout->runsAt != kStreamHeaderSize || layout->stylesAt < layout->runsAt ||
        layout->stylesAt > in.size)
        return false;
    in.at = layout->runsAt;
    // The division bounds the count before it is multiplied. The last test asks the runs to end
    // exactly where the styles begin: for one run, 16 + 4 + 8 = 28.
    if (!in.U32(&layout->runCount) ||
        ByteCount(layout->runCount) > (layout->stylesAt - in.at) / sizeof(ATSUStyleRunInfo) ||
        in.at + ByteCount(layout->runCount) * 8 != layout->stylesAt)
        return false;
    in.at = layout->stylesAt;
    // Each style takes at least 8 bytes, so a count past that is damage.
    return in.U32(&layout->styleCount) && ByteCount(layout->styleCount) <= (in.size - in.at) / 8;
}

} // namespace

// ---- Styles -------------------------------------------------------------------

OSStatus ATSUCreateStyle(ATSUStyle* outStyle) {
    if (!outStyle)
        return paramErr;
    *outStyle = new (std::nothrow) OpaqueATSUStyle;
    return *outStyle ? noErr : memFullErr;
}

// The result is cleared before the style is checked, so after an invalid style the caller holds
// null. The copy has its own attribute bytes, and each of the two is disposed separately.
OSStatus ATSUCreateAndCopyStyle(ATSUStyle style, ATSUStyle* outStyle) {
    if (!outStyle)
        return paramErr;
    *outStyle = nullptr;
    if (!style)
        return kATSUInvalidStyleErr;
    *outStyle = new (std::nothrow) OpaqueATSUStyle(*style);
    return *outStyle ? noErr : memFullErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle style) {
    if (!style)
        return kATSUInvalidStyleErr;
    delete style;
    return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[],
                           const ByteCount sizes[], const ATSUAttributeValuePtr values[]) {
    if (!style)
        return kATSUInvalidStyleErr;
    if (count && (!tags || !sizes || !values))
        return paramErr;
    // A pass of its own before anything is stored, which is what lets a refused call leave the
    // style untouched.
    for (ItemCount i = 0; i < count; ++i)
        if (OSStatus err = CheckValue(tags[i], sizes[i], values[i]))
            return err;
    for (ItemCount i = 0; i < count; ++i) {
        const UInt8* p = static_cast<const UInt8*>(values[i]);
        // A tag listed twice ends with its last value.
        style->attributes[tags[i]].assign(p, p + sizes[i]);
    }
    return noErr;
}

OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount expectedSize,
                          ATSUAttributeValuePtr value, ByteCount* actualSize) {
    if (!style)
        return kATSUInvalidStyleErr;
    // Keeps a tag that no style can hold apart from a known one that is merely not set.
    if (ValueSize(tag) == 0)
        return kATSUInvalidAttributeTagErr;
    auto found = style->attributes.find(tag);
    if (found == style->attributes.end())
        return kATSUNotSetErr;
    // Set before the buffer is judged, so a caller whose buffer is too small still learns the size
    // needed. A null value asks for the size alone.
    if (actualSize)
        *actualSize = found->second.size();
    if (value) {
        if (expectedSize < found->second.size())
            return kATSUInvalidAttributeSizeErr;
        std::memcpy(value, found->second.data(), found->second.size());
    }
    return noErr;
}

// Values are compared as bytes, so colour components 0.0 and -0.0 count as different.
OSStatus ATSUStyleIsEqual(ATSUStyle first, ATSUStyle second, Boolean* equal) {
    if (!first || !second)
        return kATSUInvalidStyleErr;
    if (!equal)
        return paramErr;
    *equal = first->attributes == second->attributes;
    return noErr;
}

// ---- The flattened stream -------------------------------------------------------

OSStatus ATSUFlattenStyleRunsToStream(ATSUFlattenedDataStreamFormat format, UInt32,
                                      ItemCount runCount, const ATSUStyleRunInfo runs[],
                                      ItemCount styleCount, const ATSUStyle styles[],
                                      ByteCount bufferSize, void* buffer, ByteCount* actualSize) {
    // The limits keep the runs block within 32-bit offsets: 0x0FFFFFFF runs of 8 bytes take
    // 0x7FFFFFF8.
    if (format != kATSUDataStreamUnicodeStyledText || (runCount && !runs) ||
        (styleCount && !styles) || runCount > 0x0FFFFFFF || styleCount > 0x0FFFFFFF)
        return paramErr;
    // PutStyle reads through each pointer without a check of its own.
    for (ItemCount i = 0; i < styleCount; ++i)
        if (!styles[i])
            return kATSUInvalidStyleErr;
    // Built in full even when only the size is asked for, so asking and then fetching does the
    // work twice.
    std::vector<UInt8> stream = Flatten(runCount, runs, styleCount, styles);
    if (actualSize)
        *actualSize = stream.size();
    if (!buffer)
        return noErr;
    if (bufferSize < stream.size())
        return paramErr;
    std::memcpy(buffer, stream.data(), stream.size());
    return noErr;
}

// Nothing of the caller's is written until the entire stream has been read; a damaged one leaves
// the arrays and both counts as they were.
OSStatus ATSUUnflattenStyleRunsFromStream(ATSUFlattenedDataStreamFormat format, UInt32,
                                          ByteCount size, const void* stream,
                                          ItemCount runsExpected, ItemCount stylesExpected,
                                          ATSUStyleRunInfo runs[], ATSUStyle styles[],
                                          ItemCount* runCount, ItemCount* styleCount) {
    if (format != kATSUDataStreamUnicodeStyledText || !stream)
        return paramErr;
    Reader in{static_cast<const UInt8*>(stream), size};
    StreamLayout layout;
    if (!ReadLayout(in, &layout))
        return kATSUBadStreamErr;
    // Every style is read and checked, kept only where the caller has room.
    std::vector<ATSUStyle> made;
    OSStatus err = noErr;
    for (UInt32 i = 0; i < layout.styleCount && !err; ++i) {
        // Stays null beyond the caller's room, which makes ReadStyle check the entry without
        // keeping it.
        ATSUStyle style = nullptr;
        if (styles && i < stylesExpected && (err = ATSUCreateStyle(&style)) != noErr)
            break;
        // Noted before it is filled, so that the clean-up below also disposes a style whose entry
        // turns out damaged.
        if (style)
            made.push_back(style);
        err = ReadStyle(in, style);
    }
    // The last style must end with the stream; trailing bytes are refused.
    if (!err && in.at != in.size)
        err = kATSUBadStreamErr;
    if (err) {
        for (ATSUStyle style : made)
            ATSUDisposeStyle(style);
        return err;
    }
    // From here the caller owns the styles. made is empty when styles is null, so nothing is
    // stored through a null array.
    for (size_t i = 0; i < made.size(); ++i)
        styles[i] = made[i];
    // Goes back to the first run, past the 4-byte count.
    in.at = layout.runsAt + 4;
    for (UInt32 i = 0; runs && i < layout.runCount && i < runsExpected; ++i) {
        // The results need no check, since ReadLayout has shown that all the runs lie inside the
        // stream.
        in.U32(&runs[i].runLength);
        in.U32(&runs[i].styleObjectIndex);
    }
    // The stream's own totals, not the number filled in, so a caller can tell that its arrays were
    // too short.
    if (runCount)
        *runCount = layout.runCount;
    if (styleCount)
        *styleCount = layout.styleCount;
    return noErr;
}

// ---- The text object ------------------------------------------------------------

struct OpaqueTXNObject {
    CFRef<CFStringRef> text;
    // Runs in order, covering the text without gaps; neighbours differ.
    struct Run {
        TXNOffset start, end;
        // Owned by the object and never shared between two runs, since the destructor disposes
        // each run's style.
        ATSUStyle style;
    };
    std::vector<Run> runs;

    ~OpaqueTXNObject() {
        for (Run& run : runs)
            ATSUDisposeStyle(run.style);
    }
    // In UTF-16 units, the unit of all offsets here.
    TXNOffset Length() const { return TXNOffset(CFStringGetLength(text)); }
};

namespace {

bool SameStyle(ATSUStyle a, ATSUStyle b) {
    return a->attributes == b->attributes;
}

// Splits the run holding offset so that a run starts there.
void SplitAt(OpaqueTXNObject* object, TXNOffset offset) {
    // An offset on a run's edge or outside the text changes nothing. Splitting [0, 10) at 4 gives
    // [0, 4) and [4, 10), the second with its own copy of the style.
    for (size_t i = 0; i < object->runs.size(); ++i) {
        // Taken by value: the old end is still needed after the run is shortened, and the
        // insertion may move the vector's storage.
        OpaqueTXNObject::Run run = object->runs[i];
        if (offset <= run.start || offset >= run.end)
            continue;
        ATSUStyle copy = nullptr;
        ATSUCreateAndCopyStyle(run.style, &copy);
        object->runs[i].end = offset;
        object->runs.insert(object->runs.begin() + long(i) + 1, {offset, run.end, copy});
        return;
    }
}

void MergeNeighbours(OpaqueTXNObject* object) {
    auto& runs = object->runs;
    // After a merge i stays put, because the next run has moved into its place and may equal the
    // grown one as well. Three equal runs thus become one in a single walk.
    for (size_t i = 1; i < runs.size();) {
        if (SameStyle(runs[i - 1].style, runs[i].style)) {
            runs[i - 1].end = runs[i].end;
            ATSUDisposeStyle(runs[i].style);
            runs.erase(runs.begin() + long(i));
        } else {
            ++i;
        }
    }
}

// Indexes of the runs that meet [start, end).
std::vector<size_t> RunsIn(const OpaqueTXNObject* object, TXNOffset start, TXNOffset end) {
    // An empty range strictly inside a run still meets it: [5, 5) finds [0, 10). On an edge it
    // finds none: [4, 4) meets neither [0, 4) nor [4, 10).
    std::vector<size_t> found;
    for (size_t i = 0; i < object->runs.size(); ++i)
        if (object->runs[i].start < end && object->runs[i].end > start)
            found.push_back(i);
    return found;
}

} // namespace

OSStatus TXNCreateTextObject(CFStringRef text, TXNObject* outObject) {
    if (!outObject)
        return paramErr;
    *outObject = nullptr;
    auto* object = new (std::nothrow) OpaqueTXNObject;
    if (!object)
        return memFullErr;
    object->text.reset(CFStringCreateCopy(nullptr, text ? text : CFSTR("")));
    // An empty text gets no run at all, so counting its runs gives 0.
    if (object->Length() > 0) {
        ATSUStyle style = nullptr;
        if (OSStatus err = ATSUCreateStyle(&style)) {
            delete object;
            return err;
        }
        object->runs.push_back({0, object->Length(), style});
    }
    *outObject = object;
    return noErr;
}

void TXNDeleteObject(TXNObject object) {
    delete object;
}

CFStringRef TXNCopyText(TXNObject object) {
    return object ? CFStringCreateCopy(nullptr, object->text) : nullptr;
}

OSStatus TXNCountRunsInRange(TXNObject object, TXNOffset start, TXNOffset end, ItemCount* count) {
    if (!object || !count || start > end)
        return paramErr;
    *count = RunsIn(object, start, end).size();
    return noErr;
}

// The index counts among the runs that meet the range, not among all of the object's. The range
// reported is the run's full extent, which may reach beyond start and end.
OSStatus TXNGetIndexedRunInfoFromRange(TXNObject object, ItemCount index, TXNOffset start,
                                       TXNOffset end, TXNOffset* runStart, TXNOffset* runEnd,
                                       TXNTypeRunAttributes* dataType, ItemCount attributeCount,
                                       TXNTypeAttributes attributes[]) {
    if (!object || start > end || (attributeCount && !attributes))
        return paramErr;
    std::vector<size_t> found = RunsIn(object, start, end);
    // Also the way a caller stepping through the indexes learns that there are no more runs.
    if (index >= found.size())
        return paramErr;
    const OpaqueTXNObject::Run& run = object->runs[found[index]];
    if (runStart)
        *runStart = run.start;
    if (runEnd)
        *runEnd = run.end;
    if (dataType)
        *dataType = kTXNATSUIStyle;
    for (ItemCount i = 0; i < attributeCount; ++i) {
        if (attributes[i].tag != kTXNATSUIStyle)
            return paramErr;
        attributes[i].size = sizeof(ATSUStyle);
        if (OSStatus err = ATSUCreateAndCopyStyle(run.style, &attributes[i].data.atsuStyle))
            return err;
    }
    return noErr;
}

OSStatus TXNSetTypeAttributes(TXNObject object, ItemCount count,
                              const TXNTypeAttributes attributes[], TXNOffset start,
                              TXNOffset end) {
    if (!object || (count && !attributes))
        return paramErr;
    // Lets kTXNEndOffset stand for the end of the text. In an empty text end becomes 0, so every
    // range is refused below.
    end = std::min(end, object->Length());
    if (start >= end)
        return paramErr;
    // All attributes are checked before the first split, so a wrong tag or null style leaves the
    // runs alone.
    for (ItemCount i = 0; i < count; ++i) {
        if (attributes[i].tag != kTXNATSUIStyle)
            return paramErr;
        if (!attributes[i].data.atsuStyle)
            return kATSUInvalidStyleErr;
    }
    // Each style replaces the runs' styles whole rather than adding to them, so with several
    // attributes the last one stays.
    for (ItemCount i = 0; i < count; ++i) {
        // With both ends split, each run that meets the range lies wholly inside it. For [3, 7) in
        // a single run of 10 the runs are [0, 3), [3, 7) and [7, 10), and only the middle one
        // changes.
        SplitAt(object, start);
        SplitAt(object, end);
        // The indexes stay valid through the loop, which swaps styles but adds and removes no
        // runs; merging has to wait until it is done.
        for (size_t at : RunsIn(object, start, end)) {
            ATSUStyle copy = nullptr;
            if (OSStatus err = ATSUCreateAndCopyStyle(attributes[i].data.atsuStyle, &copy))
                return err;
            // Disposed only once the copy exists, so a failed copy leaves the run with its old
            // style.
            ATSUDisposeStyle(object->runs[at].style);
            object->runs[at].style = copy;
        }
        MergeNeighbours(object);
    }
    return noErr;
}
