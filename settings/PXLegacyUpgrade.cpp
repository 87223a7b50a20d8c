/*
 * Brings the resources of an old file up to the newest format by replaying, in rising order, the
 * changes of the formats between. UpgradeLegacyPreferencesFile reads the stored version once into
 * an Upgrade, and the four Steps functions run each block whose threshold lies above it. The
 * blocks write fixed offsets of the preferences record, mostly through write lists, and many also
 * change each dock, its slots and its layers. Later blocks count on the record sizes and field
 * values that earlier ones leave, so their order must be kept. The new version is stored last.
 */
#include "settings/PXLegacyUpgrade.h"

#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr ResType kPrefsType = FourCC("Prfs");
constexpr SInt16 kPrefsID = 128;
constexpr ResType kDockType = FourCC("Dock");
constexpr ResType kLayerType = FourCC("Layr");
constexpr ResType kLayerDataType = FourCC("LyrD");
constexpr SInt16 kFirstLayerDataID = 1024;
constexpr size_t kLayerDataSize = 40;
constexpr size_t kHotKeyResourceSize = 128;
// A 2-byte size, a length byte with its name, and two last bytes at 258 that ResizeFont clears.
constexpr size_t kFontRecordSize = 260;
constexpr SInt16 kDefaultFontSize = 9;

// ---- Write lists ----

// One entry of a write list, applied left to right.
struct Op {
    UInt16 at;
    char kind; // b w l: set; c C L: copy from value; n: (value != 0); z: (value == 0)
    // A constant for b, w and l; for the other kinds, the offset in the same record to read from.
    SInt32 value;
};
constexpr Op B(UInt16 at, SInt32 v) {
    return {at, 'b', v};
}
constexpr Op W(UInt16 at, SInt32 v) {
    return {at, 'w', v};
}
constexpr Op L(UInt16 at, SInt32 v) {
    return {at, 'l', v};
}
constexpr Op CB(UInt16 at, UInt16 from) {
    return {at, 'c', from};
}
constexpr Op CW(UInt16 at, UInt16 from) {
    return {at, 'C', from};
}
constexpr Op CL(UInt16 at, UInt16 from) {
    return {at, 'L', from};
}
constexpr Op NZ(UInt16 at, UInt16 from) {
    return {at, 'n', from};
}
constexpr Op EZ(UInt16 at, UInt16 from) {
    return {at, 'z', from};
}

// Since the entries take effect one by one, a copy sees what an entry before it wrote. Writes past
// the record's end are dropped, so the record must have its full size before its list is applied.
void Apply(std::vector<UInt8>& r, std::initializer_list<Op> ops) {
    for (const Op& op : ops) {
        size_t from = size_t(UInt16(op.value));
        switch (op.kind) {
        case 'b':
            LegacyPut8(r, op.at, UInt8(op.value));
            break;
        case 'w':
            LegacyPut16(r, op.at, SInt16(op.value));
            break;
        case 'l':
            LegacyPut32(r, op.at, UInt32(op.value));
            break;
        case 'c':
            LegacyPut8(r, op.at, LegacyU8(r, from));
            break;
        case 'C':
            LegacyPut16(r, op.at, LegacyS16(r, from));
            break;
        case 'L':
            LegacyPut32(r, op.at, LegacyU32(r, from));
            break;
        case 'n':
            LegacyPut8(r, op.at, LegacyU8(r, from) != 0);
            break;
        case 'z':
            LegacyPut8(r, op.at, LegacyU8(r, from) == 0);
            break;
        }
    }
}

// A hot-key field of 8 bytes set to none.
void PutNoHotKey(std::vector<UInt8>& r, size_t at) {
    // The bytes become 0 0 0 0 0 1 0 0: the mark for no key is the 1 at index 5, not an all-zero
    // field.
    for (size_t i = 0; i < 8; ++i)
        LegacyPut8(r, at + i, i == 5 ? 1 : 0);
}

// ---- Records by format version ----

// The number of whole records of the given size from start that the
// resource holds, at most the stored count: a short resource is never read
// or written past its end.
size_t RecordsIn(const std::vector<UInt8>& d, size_t start, size_t size, SInt16 count) {
    // A dock of 150 bytes with a 64-byte header holds (150 - 64) / 32 = 2 whole records, even if
    // its count says 5. A negative count gives 0.
    size_t held = d.size() > start ? (d.size() - start) / size : 0;
    return std::min(size_t(std::max<SInt16>(count, 0)), held);
}

SInt16 SlotCount(const std::vector<UInt8>& dock) {
    return LegacyS16(dock, 0x10);
}
SInt16 LayerCount(const std::vector<UInt8>& dock) {
    return LegacyS16(dock, 0x0E);
}

// The dock with its header grown from oldSize to newSize bytes (zeros) and
// its slot records, each grown from oldRecord to newRecord bytes (zeros at
// their end).
std::vector<UInt8> Regrow(const std::vector<UInt8>& dock, size_t oldHeader, size_t newHeader,
                          size_t oldRecord, size_t newRecord) {
    // newRecord must be at least oldRecord, because oldRecord bytes go into each new record. From
    // 32 to 72 bytes with a 0x80 header, the second slot moves from 160 to 200. The stored count
    // is copied as it is, even when fewer records were held.
    size_t n = RecordsIn(dock, oldHeader, oldRecord, SlotCount(dock));
    std::vector<UInt8> grown(newHeader + newRecord * n, 0);
    std::copy_n(dock.begin(), std::min(dock.size(), oldHeader), grown.begin());
    for (size_t i = 0; i < n; ++i)
        std::copy_n(dock.begin() + ptrdiff_t(oldHeader + oldRecord * i), oldRecord,
                    grown.begin() + ptrdiff_t(newHeader + newRecord * i));
    return grown;
}

// Runs fn(record bytes, offset) for each slot record of the layout.
template <typename Fn> void EachSlot(std::vector<UInt8>& dock, size_t start, size_t size, Fn fn) {
    // fn receives only the offset and reaches the bytes through its own capture. The number of
    // records is fixed before the first call, so fn must not resize the dock.
    size_t n = RecordsIn(dock, start, size, SlotCount(dock));
    for (size_t i = 0; i < n; ++i)
        fn(start + size * i);
}

template <typename Fn>
void EachLayer(std::vector<UInt8>* layers, const std::vector<UInt8>& dock, size_t size, Fn fn) {
    if (!layers)
        return;
    size_t n = RecordsIn(*layers, 0, size, LayerCount(dock));
    for (size_t i = 0; i < n; ++i)
        fn(size * i);
}

// The old and new numbers overlap, so this must run once per field: a second pass would turn 27,
// by then 25, into 23.
UInt8 RenumberSlotStyle(UInt8 style) {
    switch (style) {
    case 27:
        return 25;
    case 26:
        return 24;
    case 25:
    case 24:
        return 23;
    default:
        return style;
    }
}

// ---- The file being upgraded ----

struct Upgrade {
    LegacyResourceFile& file;
    // Stays valid through all steps because the list keeps each resource's bytes in place and no
    // step removes the main record.
    std::vector<UInt8>& prefs;
    // The version as first read. It does not change while the steps run, so the blocks all compare
    // with the same value.
    UInt32 version;

    bool Below(UInt32 threshold) const { return version < threshold; }

    // Id 0 means "no layer data", so none is written when the ids ran out.
    void WriteEmptyLayerData(SInt16 id) {
        if (id != 0)
            file.Put(kLayerDataType, id, std::vector<UInt8>(kLayerDataSize, 0));
    }

    // Each dock's bytes and its layers (null without a 'Layr'), in file order.
    template <typename Fn> void EachDock(Fn fn) {
        // IdsOf returns a copy, so fn may add or remove other resources while the docks are
        // walked. The layers pointer is taken before fn runs and does not show a 'Layr' that fn
        // creates.
        for (SInt16 id : file.IdsOf(kDockType)) {
            std::vector<UInt8>* dock = file.Find(kDockType, id);
            if (dock)
                fn(id, *dock, file.Find(kLayerType, id));
        }
    }
};

// ---- Dock parts of the steps ----

void Docks103(Upgrade& u, UInt8 single, UInt8 background, UInt8 foreground) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>*) {
        LegacyPut8(d, 0x3D, single == 1);
        LegacyPut8(d, 0x3E, background == 1);
        LegacyPut8(d, 0x3F, foreground == 1);
        LegacyPut8(d, 0x1C, LegacyS16(d, 0x12) > LegacyS16(d, 0x14));
    });
}

void CreateLayerResource(Upgrade& u, LegacyUnusedIDs& unused, SInt16 dockID,
                         const std::vector<UInt8>& dock) {
    size_t layers = size_t(std::max<SInt16>(LayerCount(dock), 0));
    // The record has 104 bytes although the steps up to GrowLayers46 walk layers at 64. Docks15
    // sets the layer count to 1 before the call, so both sizes find the same single record at
    // offset 0.
    std::vector<UInt8> records(layers * 104, 0);
    for (size_t i = 0; i < layers; ++i) {
        // Next gives 0 when the ids are used up; the layer then stores 0 and gets no 'LyrD'.
        SInt16 id = unused.Next();
        LegacyPut8(records, 104 * i + 0x20, 4);
        LegacyPut8(records, 104 * i + 0x21, 17);
        LegacyPut16(records, 104 * i + 0x2C, id);
        u.WriteEmptyLayerData(id);
    }
    u.file.Put(kLayerType, dockID, std::move(records));
}

void Docks15(Upgrade& u) {
    // One id source serves all docks, so two new layers never share layer data.
    LegacyUnusedIDs unused = u.file.UnusedIDs(kLayerDataType, kFirstLayerDataID);
    u.EachDock([&](SInt16 id, std::vector<UInt8>& d, std::vector<UInt8>*) {
        // The header has to grow before the writes, which would otherwise land in the first slots:
        // offsets 0x40 to 0x7F belonged to them until now.
        d = Regrow(d, 0x40, 0x80, 32, 32);
        Apply(d, {W(0x0C, 1), W(0x0E, 1), B(0x48, 128), W(0x4A, 72), W(0x4C, 104), W(0x4E, 104),
                  CB(0x5C, 0x3D), W(0x60, 102), W(0x62, 14)});
        CreateLayerResource(u, unused, id, d);
        // The pointer passed by EachDock is from before the resource was made, so it is looked up
        // again; it is there because Put has just stored it.
        std::vector<UInt8>* layers = u.file.Find(kLayerType, id);
        // The dock's own byte at 0x3C moves into its first layer and replaces the 4 written there.
        LegacyPut8(*layers, 0x20, LegacyU8(d, 0x3C));
        LegacyPut8(d, 0x3C, 0);
    });
}

void DockWrites(Upgrade& u, std::initializer_list<Op> ops) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>*) { Apply(d, ops); });
}

void Docks26(Upgrade& u) {
    UInt8 floatPref = LegacyU8(u.prefs, 0x70), showPref = LegacyU8(u.prefs, 0x98);
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>*) {
        // This must be worked out before the block at 0x02808000, which clears both preference
        // bytes and, in Docks28, the dock's 0x3A.
        LegacyPut8(d, 0x6A, floatPref != 0 && LegacyU8(d, 0x3A) == 0);
        LegacyPut8(d, 0x6B, showPref == 0);
    });
}

void Docks28(Upgrade& u) {
    // Each dock gets its own copy under its own id, replacing an 'IdSh' that was there.
    std::vector<UInt8> self = LegacySelfListBytes();
    u.EachDock([&](SInt16 id, std::vector<UInt8>& d, std::vector<UInt8>*) {
        LegacyPut8(d, 0x3A, 0);
        u.file.Put(FourCC("IdSh"), id, self);
    });
}

// An old display style as icon size, show-name flag, name mode and text
// size. The old release subtracted on a single byte; a result that would
// wrap below zero is clamped at 0 instead of becoming a huge size.
void DisplayStyle(UInt8 style, UInt8 small, UInt8 mid, UInt8 large, UInt8 huge, UInt8 out[4]) {
    auto less = [](UInt8 b, UInt8 n) { return UInt8(b > n ? b - n : 0); };
    switch (style) {
    case 1:
        out[0] = 16, out[1] = 0, out[2] = 2, out[3] = 70;
        break;
    case 2:
        out[0] = 16, out[1] = 1, out[2] = 3, out[3] = less(small, 20);
        break;
    case 3:
        out[0] = 32, out[1] = 1, out[2] = 2, out[3] = less(mid, 4);
        break;
    case 4:
        out[0] = less(large, 4), out[1] = 0, out[2] = 2, out[3] = 120;
        break;
    case 5:
        out[0] = less(huge, 4), out[1] = 1, out[2] = 2, out[3] = less(huge, 4);
        break;
    case 6:
        out[0] = 0, out[1] = 1, out[2] = 3, out[3] = less(small, 20);
        break;
    default:
        // Style 0 and unknown numbers end here; the result differs from case 1 only in the icon
        // size.
        out[0] = 32, out[1] = 0, out[2] = 2, out[3] = 70;
        break;
    }
}

// Adds n to the halves of an offset pair chosen by the offset type: 2 the
// second half, 3 the first, 4 both.
void AdjustOffsets(std::vector<UInt8>& r, UInt8 type, size_t first, size_t second, SInt16 n) {
    // With n = 3 and type 4, the pair 10, -5 becomes 13, -2. Types other than 2, 3 and 4 change
    // nothing.
    if (type == 3 || type == 4)
        LegacyPut16(r, first, SInt16(LegacyS16(r, first) + n));
    if (type == 2 || type == 4)
        LegacyPut16(r, second, SInt16(LegacyS16(r, second) + n));
}

// Old position codes become a flag plus a position (0 becomes 1).
void SplitPositionCode(std::vector<UInt8>& r, size_t flag, size_t position) {
    // The code is read before its byte is overwritten by the flag: 3 becomes flag 1 and position
    // 3, 0 becomes flag 0 and position 1.
    UInt8 code = LegacyU8(r, flag);
    LegacyPut8(r, position, code ? code : 1);
    LegacyPut8(r, flag, code != 0);
}

void RemoveIconFamily(LegacyResourceFile& file, SInt16 id) {
    for (const char* type : {"ICN#", "icl4", "icl8", "ics#", "ics4", "ics8", "icns", "zICN"})
        file.Remove(LegacyType(type), id);
}

void Docks40(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        // Only docks whose byte at 0x33 is 0 have their offsets moved; 0x30 and 0x31 hold the
        // types for the two pairs.
        if (LegacyU8(d, 0x33) == 0) {
            AdjustOffsets(d, LegacyU8(d, 0x30), 0x28, 0x2A, 3);
            AdjustOffsets(d, LegacyU8(d, 0x31), 0x2C, 0x2E, 3);
        }
        SplitPositionCode(d, 0x16, 0x74);
        SplitPositionCode(d, 0x17, 0x75);
        LegacyPut8(d, 0x77, 1);
        bool bordered = false;
        // One layer with 23 at 0x21 is enough to give the whole dock 6 at 0x76, which Docks50
        // later lowers to 4.
        EachLayer(layers, d, 64,
                  [&](size_t at) { bordered |= LegacyU8(*layers, at + 0x21) == 23; });
        LegacyPut8(d, 0x76, bordered ? 6 : 0);
        UInt8 style[4];
        // 0x4B, 0x4D and 0x4F are the low bytes of big-endian words. With the sizes Docks15 wrote,
        // 128, 72, 104 and 104, style 3 gives 32, 1, 2, 68 and style 5 gives 100, 1, 2, 100.
        DisplayStyle(LegacyU8(d, 0x32), LegacyU8(d, 0x48), LegacyU8(d, 0x4B), LegacyU8(d, 0x4D),
                     LegacyU8(d, 0x4F), style);
        for (size_t i = 0; i < 4; ++i)
            LegacyPut8(d, 0x70 + i, style[i]);
        LegacyPut8(d, 0x32, 0);
        EachSlot(d, 0x80, 32, [&](size_t at) {
            SInt16 item = LegacyS16(d, at + 0x10);
            if (item > 0) {
                if (LegacyU8(d, at + 0x14) || LegacyU8(d, at + 0x17)) {
                    RemoveIconFamily(u.file, item);
                    LegacyPut8(d, at + 0x17, 0);
                    LegacyPut8(d, at + 0x14, 0);
                }
                std::vector<UInt8>* key = u.file.Find(FourCC("ItmK"), item);
                // Only a key whose first four bytes are zero is changed, to 0x00000100; shorter
                // resources are left alone.
                if (key && key->size() >= 4 && LegacyU32(*key, 0) == 0)
                    LegacyPut8(*key, 2, 1);
            }
            if (LegacyU32(d, at + 0x04) == 0)
                LegacyPut32(d, at + 0x04, kEmptySlotMark);
            if (LegacyU32(d, at + 0x00) == 0)
                LegacyPut32(d, at + 0x00, kEmptySlotMark);
        });
    });
}

void Docks403(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        // From here until Docks46 slots are 72 bytes long; the walks in the following steps use
        // that size.
        d = Regrow(d, 0x80, 0x80, 32, 72);
        LegacyPut8(d, 0x5A, 0);
        EachLayer(layers, d, 64, [&](size_t at) {
            // This drops the layer data id at 0x2C. Docks41 runs later in the same upgrade, since
            // its threshold is higher, and gives the layer a new one.
            Apply(*layers,
                  {W(UInt16(at + 0x2C), 0), B(UInt16(at + 0x2E), 0), L(UInt16(at + 0x30), 0)});
        });
    });
}

void Docks41(Upgrade& u) {
    LegacyUnusedIDs unused = u.file.UnusedIDs(kLayerDataType, kFirstLayerDataID);
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        LegacyPut8(d, 0x58, 0);
        EachLayer(layers, d, 64, [&](size_t at) {
            if (LegacyS16(*layers, at + 0x2C) == 0)
                LegacyPut16(*layers, at + 0x2C, unused.Next());
            // An id taken from the layer may have no 'LyrD' resource and so be unknown to unused;
            // marking it stops later calls of Next from giving it out.
            unused.MarkUsed(LegacyS16(*layers, at + 0x2C));
            u.WriteEmptyLayerData(LegacyS16(*layers, at + 0x2C));
            Apply(*layers,
                  {B(UInt16(at + 0x22), 0), B(UInt16(at + 0x23), 0), B(UInt16(at + 0x2F), 0)});
        });
    });
}

void Docks43(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        // The fields cleared here are the last four bytes of each record: 0x7C in the 0x80 header,
        // 0x3C in a 64-byte layer, 0x44 in a 72-byte slot.
        Apply(d, {W(0x7E, 0), W(0x7C, 0)});
        EachLayer(layers, d, 64, [&](size_t at) {
            Apply(*layers, {W(UInt16(at + 0x3E), 0), W(UInt16(at + 0x3C), 0)});
        });
        EachSlot(d, 0x80, 72, [&](size_t at) {
            Apply(d, {W(UInt16(at + 0x46), 0), W(UInt16(at + 0x44), 0)});
        });
    });
}

void Docks431(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>*) {
        EachSlot(d, 0x80, 72, [&](size_t at) {
            Apply(d, {B(UInt16(at + 0x35), 0), B(UInt16(at + 0x36), 0), B(UInt16(at + 0x37), 0)});
        });
    });
}

void Docks44(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>*) {
        // The header grows first because 0x80 to 0xBF held the first slots until now. Slots keep
        // their 72 bytes but start at 0xC0 from here on.
        d = Regrow(d, 0x80, 0xC0, 72, 72);
        Apply(d, {B(0x47, 0), B(0x80, 0), B(0x81, 0), B(0x82, 0), W(0xBC, 0), W(0xBE, 0),
                  B(0x83, 1), B(0x84, 1), B(0x86, 128), B(0x48, 0), B(0x8D, 0), B(0x89, 0)});
        for (size_t at : {0x98, 0xA0, 0xA8})
            PutNoHotKey(d, at);
    });
}

void Docks452(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>*) {
        LegacyPut8(d, 0x8E, 0);
        EachSlot(d, 0xC0, 72, [&](size_t at) { LegacyPut32(d, at + 0x38, 0); });
    });
}

std::string PascalText(const std::vector<UInt8>& r, size_t at, size_t limit) {
    // A length byte of 200 with a limit of 32 is cut to 31, the most that fits after the length
    // byte.
    size_t length = std::min<size_t>(LegacyU8(r, at), limit - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(char(LegacyU8(r, at + 1 + i)));
    return text;
}

// The bytes of text read in the application's encoding, as UTF-8.
std::vector<UInt8> AppTextToUTF8(const std::string& text) {
    CFRef<CFStringRef> s(
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                CFIndex(text.size()), GetAppTextEncoding(), false));
    std::string utf8 = PXStringUTF8(s);
    return std::vector<UInt8>(utf8.begin(), utf8.end());
}

// Only the records the file holds are grown: a damaged count alone would
// otherwise invent thousands of layers.
void GrowLayers46(Upgrade& u, const std::vector<UInt8>& d, std::vector<UInt8>& layers) {
    size_t n = RecordsIn(layers, 0, 64, LayerCount(d));
    std::vector<UInt8> grown(n * 104, 0);
    for (size_t i = 0; i < n; ++i) {
        size_t old = 64 * i, now = 104 * i;
        // The name fills the first 32 bytes of the old record. It moves to a 'LyrN' resource under
        // the layer data id, and those bytes stay zero in the new record.
        std::string name = PascalText(layers, old, 32);
        SInt16 id = LegacyS16(layers, old + 0x2C);
        // A name already stored under this id is kept, so of two layers with the same id the first
        // name found remains.
        if (!name.empty() && !u.file.Find(FourCC("LyrN"), id))
            u.file.Put(FourCC("LyrN"), id, AppTextToUTF8(name));
        // Bytes 0x20 to 0x3F keep their offsets except 0x39 to 0x3B, which stay zero like the new
        // bytes from 0x40 on.
        for (size_t b = 0x20; b <= 0x3F; ++b)
            if (b < 0x39 || b > 0x3B)
                grown[now + b] = LegacyU8(layers, old + b);
    }
    layers = std::move(grown);
}

void Docks46(Upgrade& u) {
    u.EachDock([&](SInt16 id, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        if (layers)
            GrowLayers46(u, d, *layers);
        // The slot fields 0x78 and 0x7B lie beyond the old 72 bytes, so the slots must be 136 long
        // before they are written.
        d = Regrow(d, 0xC0, 0x100, 72, 136);
        EachSlot(d, 0x100, 136, [&](size_t at) {
            // One code becomes two flags: 1 sets 0x78, 0x2A sets 0x7B, other values set neither.
            // It is read before 0x16 is cleared.
            UInt8 kind = LegacyU8(d, at + 0x16);
            LegacyPut8(d, at + 0x78, kind == 1);
            LegacyPut8(d, at + 0x7B, kind == 0x2A);
            LegacyPut8(d, at + 0x16, 0);
        });
        u.file.Remove(FourCC("SPrc"), id);
    });
}

void Docks461(Upgrade& u) {
    LegacyUnusedIDs unused = u.file.UnusedIDs(kLayerDataType, kFirstLayerDataID);
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        EachLayer(layers, d, 104, [&](size_t at) {
            // Unlike in Docks41, layers that have an id are passed over, so their data survives.
            if (LegacyS16(*layers, at + 0x2C) != 0)
                return;
            SInt16 id = unused.Next();
            LegacyPut16(*layers, at + 0x2C, id);
            u.WriteEmptyLayerData(id);
        });
    });
}

void Docks50(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        // 6 becomes 4 and 2 becomes 0, while 0 and 1 stay as they are.
        if (LegacyU8(d, 0x76) > 1)
            LegacyPut8(d, 0x76, UInt8(LegacyU8(d, 0x76) - 2));
        EachLayer(layers, d, 104, [&](size_t at) {
            for (size_t b : {0x3A, 0x3B, 0x39, 0x48, 0x49, 0x4A})
                LegacyPut8(*layers, at + b, 0);
            for (size_t b : {0x21, 0x43})
                LegacyPut8(*layers, at + b, RenumberSlotStyle(LegacyU8(*layers, at + b)));
        });
        EachSlot(d, 0x100, 136, [&](size_t at) {
            LegacyPut8(d, at + 0x83, RenumberSlotStyle(LegacyU8(d, at + 0x83)));
        });
    });
}

void Docks501(Upgrade& u) {
    u.EachDock([&](SInt16, std::vector<UInt8>& d, std::vector<UInt8>* layers) {
        EachLayer(layers, d, 104, [&](size_t at) { LegacyPut8(*layers, at + 0x4B, 0); });
        EachSlot(d, 0x100, 136, [&](size_t at) { LegacyPut32(d, at + 0x58, 0); });
        if (LegacyU8(d, 0x80) > 3)
            LegacyPut8(d, 0x80, 0);
    });
}

// ---- File-wide resources ----

void WriteDefaultFont(LegacyResourceFile& file) {
    std::vector<UInt8> font(kFontRecordSize, 0);
    LegacyPut16(font, 0, kDefaultFontSize);
    const std::string name = "Sans"; // the desktop's application font family
    font[2] = UInt8(name.size());
    std::copy(name.begin(), name.end(), font.begin() + 3);
    file.Put(FourCC("Dfnt"), 128, std::move(font));
}

void RemoveTemplates(LegacyResourceFile& file) {
    // RemoveNamed takes away one resource per call, so it is repeated until it finds none;
    // templates with other names stay.
    for (const char* name : {"Prfs", "Dock", "Excl", "Docl", "Docc", "Stwl", "HotK", "ItmK"})
        while (file.RemoveNamed(FourCC("TMPL"), name)) {
        }
}

void ConvertHotCorner(std::vector<UInt8>& p) {
    // Indexed by the old corner number: 2 gives 0x1E4, 4 gives 0x1E7.
    static const UInt16 kActionFor[] = {0x1E0, 0x1E2, 0x1E4, 0x1E6, 0x1E7, 0x1E1, 0x1E3, 0x1E5};
    for (UInt16 at = 0x1E0; at <= 0x1E7; ++at)
        LegacyPut8(p, at, 0);
    UInt8 corner = LegacyU8(p, 0x39);
    // All eight flags are 0 by now, so at most one is set afterwards. The test against 8 keeps a
    // damaged number from reading past the table.
    if (LegacyU8(p, 0x38) && corner < 8)
        LegacyPut8(p, kActionFor[corner], 1);
    LegacyPut8(p, 0x38, 0);
}

void ConvertTabStyle(std::vector<UInt8>& p) {
    // 0xB9 equal to 0 gives 1 at 0x207 and turns a non-zero 0x9B into 3; otherwise 0x207 and 0x9B
    // both become 0. 0xB9 is read first because it is cleared at the end.
    bool aqua = LegacyU8(p, 0xB9) == 0;
    LegacyPut8(p, 0x207, aqua);
    if (!aqua)
        LegacyPut8(p, 0x9B, 0);
    else if (LegacyU8(p, 0x9B))
        LegacyPut8(p, 0x9B, 3);
    LegacyPut8(p, 0xB9, 0);
}

void Step40Prefs(std::vector<UInt8>& p) {
    Apply(p, {B(0x68, 1), B(0xAF, 2), B(0xBB, 0), B(0x95, 0), B(0xAC, 0), B(0x54, 1), B(0x55, 1),
              B(0x53, 0), B(0x51, 0), B(0x2F, 0), B(0x37, 1), B(0x30, 0), B(0xAD, 1), B(0xAE, 60),
              B(0x9E, 60), B(0x59, 1), B(0x27, 1), B(0x66, 0)});
    SplitPositionCode(p, 0x31, 0xA8);
    SplitPositionCode(p, 0x3A, 0xA9);
    // The preferences take the same 6 for style 23 as the docks, and Step50Prefs lowers it by 2
    // again.
    LegacyPut8(p, 0xAA, LegacyU8(p, 0x9F) == 23 ? 6 : 0);
    UInt8 style[4];
    DisplayStyle(LegacyU8(p, 0x22), LegacyU8(p, 0x45), LegacyU8(p, 0x47), LegacyU8(p, 0x49),
                 LegacyU8(p, 0x4B), style);
    for (size_t i = 0; i < 4; ++i)
        LegacyPut8(p, 0xA4 + i, style[i]);
    if (LegacyU8(p, 0x29) == 0) {
        AdjustOffsets(p, LegacyU8(p, 0x20), 0x18, 0x1A, 4);
        AdjustOffsets(p, LegacyU8(p, 0x21), 0x1C, 0x1E, 4);
    }
    // This has to stay last: 0x22 and the four words from 0x44 are inputs of DisplayStyle above.
    Apply(p, {B(0x22, 1), B(0x50, 0), W(0x44, 0), W(0x46, 0), W(0x48, 0), W(0x4A, 0)});
}

void Step43Prefs(std::vector<UInt8>& p) {
    // The order counts. The words 38 at 0xE4 and 1024 at 0xE6 are written first, then CL copies
    // both to 0xE8; 7 and -7 go from 0xEC to 0xF0 the same way. Many later bytes are taken from
    // fields set by earlier blocks, such as 0x118 from the 0xAA of Step40Prefs, so this cannot run
    // before them.
    Apply(p,
          {W(0xE6, 1024),   W(0xE4, 38),     CL(0xE8, 0xE4),  W(0xEE, -7),     W(0xEC, 7),
           CL(0xF0, 0xEC),  B(0xF4, 2),      CB(0xF5, 0xF4),  B(0xF6, 1),      B(0xF7, 0),
           B(0xF8, 1),      B(0xF9, 0),      B(0xFA, 1),      B(0xFB, 2),      CB(0xFC, 0x0C),
           CB(0xFD, 0x0F),  B(0xFE, 0),      B(0xFF, 0),      B(0x100, 0),     CB(0x102, 0x2A),
           CB(0x103, 0x2D), CB(0x104, 0x29), CB(0x105, 0x2B), CB(0x106, 0x2C), B(0x107, 0),
           B(0x108, 0),     B(0x109, 0),     B(0x10A, 0),     CB(0x10B, 0x4D), CB(0x10C, 0x42),
           CB(0x10D, 0x43), CB(0x111, 0x58), B(0x112, 0),     CB(0x113, 0x9C), CB(0x114, 0x9D),
           CB(0x116, 0xA8), CB(0x117, 0xA9), B(0x119, 0),     CB(0x11A, 0xB2), CB(0x11B, 0xB3),
           B(0x11C, 0),     B(0x11D, 0),     CB(0x11E, 0xB4), CB(0x11F, 0xB7), CW(0x120, 0x5C),
           CW(0x122, 0x5E), B(0x131, 1),     B(0x132, 0),     B(0x136, 0),     B(0x137, 0),
           B(0xC4, 0),      B(0x10F, 32),    CB(0x10E, 0x95), CB(0x101, 0x9F), CB(0x118, 0xAA),
           CB(0x115, 0xA7), CB(0x110, 0x50), B(0xC5, 0),      B(0xC6, 0),      L(0xDC, 0x29444625),
           B(0xC8, 1),      B(0xC9, 1),      B(0xCA, 1),      B(0xCB, 0),      B(0x130, 0),
           W(0xE2, 0),      W(0xE0, 0),      W(0xCE, 0),      W(0xCC, 0),      W(0xD2, 0),
           W(0xD0, 0),      W(0x12A, 0),     W(0x128, 0),     W(0x12E, 0),     W(0x12C, 0),
           W(0x142, 0),     W(0x140, 0),     W(0x146, 0),     W(0x144, 0)});
}

void Step44Prefs(std::vector<UInt8>& p) {
    Apply(p, {B(0x5B, 10), B(0x6E, 15), B(0x133, 0), B(0x134, 0),   B(0x148, 0),
              B(0x149, 0), B(0x14A, 0), B(0x14B, 0), B(0x14C, 0),   B(0x14D, 0),
              W(0x180, 0), W(0x182, 0), W(0x184, 0), W(0x186, 0),   B(0x14E, 1),
              B(0x14F, 1), B(0x150, 1), B(0x151, 1), B(0x152, 128), B(0x153, 128),
              B(0x156, 0), B(0x157, 0), B(0x136, 0), B(0x137, 0),   B(0x154, 1)});
    for (size_t at : {0x138, 0x158, 0x160, 0x168, 0x170, 0x178})
        PutNoHotKey(p, at);
}

void Step46Lists(LegacyResourceFile& file) {
    file.Remove(FourCC("PSPr"), 128);
    file.Remove(FourCC("PSPr"), 129);
    // The don't-hide list starts as the exclusion list of 'Iden' 128.
    const std::vector<UInt8>* exclusions = file.Find(FourCC("Iden"), 128);
    // A copy is needed, because 'Iden' 128 itself stays in the file.
    std::vector<UInt8> list = exclusions ? *exclusions : std::vector<UInt8>();
    file.Remove(FourCC("Excl"), 128);
    if (list.empty()) {
        static const char kEmpty[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                                     "version=\"1.0\">\n<array/>\n</plist>\n";
        list.assign(kEmpty, kEmpty + sizeof kEmpty - 1);
    }
    file.Put(FourCC("Iden"), 131, std::move(list));
}

void Step50Prefs(std::vector<UInt8>& p) {
    // Renumbered before Step50WindowDock copies 0x9F into 0x22E, so an old 27 becomes 25 in both
    // places.
    for (size_t at : {0x9F, 0x101})
        LegacyPut8(p, at, RenumberSlotStyle(LegacyU8(p, at)));
    if (LegacyU8(p, 0x9E) < 30)
        LegacyPut8(p, 0x9E, 30);
    Apply(p,
          {B(0x32, 0), B(0x204, 10), B(0x205, 1), W(0x1CC, 256), B(0x135, 0), B(0x69, 0),
           B(0xBA, 1), B(0x52, 0), B(0xAB, 0), B(0x1FF, 1), B(0x155, 1), B(0x27E, 0), B(0x51, 0)});
    ConvertTabStyle(p);
    ConvertHotCorner(p);
    for (size_t at : {0xAA, 0x118})
        if (LegacyU8(p, at) > 1)
            LegacyPut8(p, at, UInt8(LegacyU8(p, at) - 2));
}

void Step50WindowDock(std::vector<UInt8>& p) {
    // As in Step43Prefs, the copies depend on the order: 38 and 1024 go from 0x258 to 0x250, 7 and
    // -7 from 0x254 to 0x24C, and 0x232 takes the 2 just put in 0x233.
    Apply(p, {B(0x203, 0),      B(0x200, 1),   W(0x1BA, 0),     W(0x1B8, 0),      B(0x201, 0),
              B(0x202, 0),      B(0x206, 0),   B(0x23F, 0),     B(0x23B, 16),     CB(0x22E, 0x9F),
              B(0x23A, 0),      B(0x240, 110), B(0x21C, 1),     W(0x25A, 1024),   W(0x258, 38),
              CL(0x250, 0x258), W(0x256, -7),  W(0x254, 7),     CL(0x24C, 0x254), B(0x233, 2),
              CB(0x232, 0x233), B(0x222, 1),   B(0x22F, 0),     B(0x21F, 1),      B(0x22C, 0),
              B(0x214, 1),      B(0x23E, 3),   B(0x216, 0),     B(0x220, 0),      B(0x223, 0),
              B(0x225, 0),      B(0x229, 0),   CB(0x230, 0x2A), B(0x22D, 0),      B(0x224, 0),
              B(0x226, 0),      B(0x20F, 0),   B(0x215, 0),     B(0x221, 0),      B(0x227, 0),
              B(0x211, 0),      B(0x228, 0),   B(0x235, 128),   B(0x243, 0),      B(0x20D, 0),
              B(0x213, 0),      B(0x20C, 0),   B(0x22B, 0),     B(0x23D, 1),      B(0x23C, 1),
              B(0x239, 0),      B(0x241, 0),   B(0x238, 0),     B(0x20B, 0),      B(0x20A, 0),
              B(0x242, 0),      B(0x212, 0),   W(0x264, 102),   W(0x262, 14),     W(0x246, 0),
              W(0x244, 0),      W(0x24A, 0),   W(0x248, 0),     B(0x20E, 0),      B(0x208, 0),
              B(0x234, 8),      B(0x231, 0),   B(0x21D, 0),     B(0x22A, 0),      W(0x25E, 0),
              W(0x25C, 0),      B(0x236, 1),   B(0x210, 1),     B(0x237, 128),    B(0x21E, 0),
              W(0x260, 0),      B(0x209, 0)});
    for (size_t at : {0x266, 0x26E, 0x276})
        PutNoHotKey(p, at);
}

// The eight event sounds by resource id become the names of those sounds.
void WriteSoundNames(LegacyResourceFile& file, const std::vector<UInt8>& p) {
    for (size_t i = 0; i < 8; ++i) {
        // With 131 at 0x80, i is 2, and the name of 'snd ' 131 goes to 'SndN' 130. An id of 0, a
        // missing sound or one without a name writes nothing.
        SInt16 id = LegacyS16(p, 0x7C + 2 * i);
        if (id == 0)
            continue;
        std::string name = file.NameOf(FourCC("snd "), id);
        if (!name.empty())
            file.Put(FourCC("SndN"), SInt16(128 + i), AppTextToUTF8(name));
    }
}

void ResizeHotKeys(LegacyResourceFile& file) {
    std::vector<UInt8>* keys = file.Find(FourCC("HotK"), 128);
    if (!keys || keys->size() == kHotKeyResourceSize)
        return;
    // The first seven keys, 56 bytes, keep what they hold; entries 7 to 15 are set to none, since
    // zero bytes alone are not that mark. A longer resource is cut.
    keys->resize(kHotKeyResourceSize, 0);
    for (size_t n = 7; n < 16; ++n)
        PutNoHotKey(*keys, 8 * n);
}

void ResizeFont(LegacyResourceFile& file) {
    std::vector<UInt8>* font = file.Find(FourCC("Dfnt"), 128);
    if (!font || font->size() == kFontRecordSize)
        return;
    font->resize(kFontRecordSize, 0);
    // Needed when the old record was longer and its bytes at 258 survived the cut.
    LegacyPut16(*font, 258, 0);
}

void StepsTo20(Upgrade& u) {
    std::vector<UInt8>& p = u.prefs;
    // The blocks are separate tests, not a chain, so a file enters at the first threshold above
    // its version and runs each block after it. Version 0x02508000 skips the block with that
    // number and starts at 0x02608000.
    if (u.Below(0x01038000)) {
        // Taken before the list below overwrites them: 0x31, 0x3B and 0x3C end up as 0, and
        // Docks103 needs the old values.
        UInt8 n31 = LegacyU8(p, 0x31), n3B = LegacyU8(p, 0x3B), n3C = LegacyU8(p, 0x3C);
        Docks103(u, n31, n3B, n3C);
        Apply(p, {B(0x0F, n31 != 0), B(0x2B, n3B != 0), B(0x2C, n3C != 0), NZ(0x34, 0x23),
                  B(0x0C, 0), B(0x3B, 0), B(0x3C, 0), B(0x09, 0), B(0x31, 0), B(0x3A, 0)});
        WriteDefaultFont(u.file);
    }
    if (u.Below(0x01508000)) {
        Docks15(u);
        Apply(p, {W(0x44, 128), W(0x46, 72), W(0x48, 104), W(0x4A, 104), CB(0x58, 0x0F), B(0x59, 0),
                  B(0x5A, 0), B(0x5B, 10), W(0x5C, 102), W(0x5E, 14), B(0x63, 0), B(0x67, 0),
                  B(0x6B, 0), B(0x6F, 0), B(0x73, 10), B(0x77, 0)});
    }
    if (u.Below(0x01528000)) {
        DockWrites(u, {B(0x36, 0)});
        Apply(p, {B(0x2D, 0), B(0x61, 0), B(0x62, 0), B(0x63, 0), B(0x64, 0), B(0x65, 0),
                  B(0x67, 0), B(0x68, 0)});
    }
    if (u.Below(0x01618000))
        Apply(p, {B(0x6A, 0), B(0x6B, 0), B(0x6C, 1), B(0x6D, 0), B(0x6E, 15)});
    if (u.Below(0x02008000)) {
        Apply(p,
              {B(0x6F, 0), B(0x70, 0), B(0x5B, 10), B(0x6E, 15), B(0x73, 10), B(0x72, 0),
               B(0x3D, 0), B(0x6B, 0), B(0x3E, 0), B(0x6C, 0), B(0x74, 0), B(0x75, 0), B(0x77, 0)});
        DockWrites(u, {B(0x38, 0), B(0x39, 0), B(0x3A, 0)});
    }
}

void StepsTo40(Upgrade& u) {
    std::vector<UInt8>& p = u.prefs;
    if (u.Below(0x02108000)) {
        Apply(p, {B(0x6C, 0), B(0x76, 0), B(0x77, 0), B(0x7A, 0), B(0x2F, 0)});
        DockWrites(u, {B(0x3A, 0)});
    }
    if (u.Below(0x02508000)) {
        // The eight words from 0x7C are the sound ids that WriteSoundNames turns into names at
        // 0x04508000.
        Apply(p, {B(0x2F, 0),   B(0x37, 0),   B(0x72, 1),   B(0x62, 0),     B(0x6D, 0),
                  B(0x7A, 0),   W(0x7C, 0),   W(0x7E, 0),   W(0x80, 131),   W(0x82, 152),
                  W(0x84, 145), W(0x86, 141), W(0x88, 138), W(0x8A, 0),     B(0x8F, 255),
                  B(0x94, 0),   B(0x95, 0),   B(0x96, 0),   B(0x98, 0),     B(0x9F, 0),
                  B(0xA7, 0),   B(0x3C, 1),   B(0x8C, 1),   CB(0x8D, 0x3B), B(0x8E, 0)});
        DockWrites(u, {B(0x1E, 1), B(0x64, 1), CB(0x65, 0x1F), B(0x3B, 0), B(0x37, 0)});
        ResizeHotKeys(u.file);
    }
    if (u.Below(0x02608000)) {
        Docks26(u);
        // 0x70, 0x77 and 0x98 are used here because the next block overwrites all three.
        LegacyPut8(p, 0x9C, LegacyU8(p, 0x70) != 0 && LegacyU8(p, 0x77) == 0);
        Apply(p, {EZ(0x9D, 0x98), B(0x9F, 0)});
    }
    if (u.Below(0x02808000)) {
        Docks28(u);
        Apply(p, {B(0x09, 0), B(0x98, 0), B(0x70, 0), B(0x77, 1)});
        u.file.Put(FourCC("Iden"), 128, LegacySelfListBytes());
    }
    if (u.Below(0x02908000))
        Apply(p, {B(0x0A, 0), B(0x0B, 0), B(0xB8, 0)});
    if (u.Below(0x04008000)) {
        Step40Prefs(p);
        Docks40(u);
        ResizeFont(u.file);
        RemoveIconFamily(u.file, -16455);
    }
}

void StepsTo46(Upgrade& u) {
    std::vector<UInt8>& p = u.prefs;
    if (u.Below(0x04018000))
        LegacyPut8(p, 0x4F, 1);
    if (u.Below(0x04038000)) {
        Apply(p, {B(0x4E, 1), B(0x68, 1), B(0xB0, 0), B(0xB1, 0)});
        Docks403(u);
    }
    if (u.Below(0x04108000)) {
        Apply(p,
              {B(0xB2, 0), B(0xB4, 0), B(0xB3, 0), B(0xB5, 1), B(0xB6, 1), B(0xB7, 0), B(0x40, 0)});
        Docks41(u);
    }
    if (u.Below(0x04208000)) {
        Apply(p, {B(0x4D, 0),  B(0x43, 0), B(0x42, 128),  B(0x4C, 1),   B(0x2E, 0),   B(0xBD, 0),
                  B(0xBE, 48), B(0xBF, 4), B(0xC0, 0),    B(0xC1, 0),   B(0xC2, 0),   B(0xC3, 0),
                  B(0xC8, 1),  B(0xC9, 1), B(0xCA, 1),    B(0xCB, 0),   W(0xCE, 0),   W(0xCC, 0),
                  W(0xD2, 0),  W(0xD0, 0), W(0xD6, 1024), W(0xD4, 768), W(0xDA, -80), W(0xD8, -10),
                  B(0xBB, 1),  B(0xBC, 0)});
        DockWrites(u, {B(0x59, 0), B(0x44, 0), B(0x45, 128)});
    }
    if (u.Below(0x04308000)) {
        u.file.Put(FourCC("Iden"), 129, LegacySelfListBytes());
        Step43Prefs(p);
        Docks43(u);
    }
    if (u.Below(0x04318000)) {
        Apply(p, {B(0x133, 0), B(0x134, 0)});
        Docks431(u);
    }
    if (u.Below(0x04408000)) {
        Docks44(u);
        Step44Prefs(p);
    }
    if (u.Below(0x04508000)) {
        DockWrites(u, {W(0x92, 0)});
        WriteSoundNames(u.file, p);
        Apply(p, {W(0x1C8, 0), W(0x1CA, 0), B(0x1E8, 0), L(0x188, 0)});
    }
    if (u.Below(0x04528000)) {
        Docks452(u);
        Apply(p, {L(0x188, 0), B(0x1EA, 0), B(0x1EB, 0), B(0x1EC, 0)});
    }
}

void StepsTo501(Upgrade& u) {
    std::vector<UInt8>& p = u.prefs;
    if (u.Below(0x04608000)) {
        Docks46(u);
        Apply(p, {B(0x1ED, 0), B(0x1EE, 0), B(0x1EF, 0), B(0x1F0, 0), B(0x97, 0),  B(0x5A, 1),
                  B(0x1F1, 1), B(0x1F2, 1), B(0x1F3, 1), B(0x1F6, 0), W(0x1C6, 0), W(0x1C4, 0),
                  W(0x1BE, 0), W(0x1BC, 0), W(0x1C2, 0), W(0x1C0, 0), B(0x1F5, 0), B(0x1F7, 0),
                  L(0x1A8, 0), B(0x1F8, 0), B(0x1F9, 0), L(0x1AC, 0), B(0x1FA, 0), B(0x7B, 0)});
        Step46Lists(u.file);
    }
    if (u.Below(0x04618000)) {
        Docks461(u);
        LegacyPut8(p, 0x1FB, 0);
    }
    if (u.Below(0x05008000)) {
        Docks50(u);
        Step50Prefs(p);
        // With these, lists 128 to 132 are present for a file that ran the blocks from 0x02808000
        // on.
        u.file.Put(FourCC("Iden"), 130, LegacySelfListBytes());
        u.file.Put(FourCC("Iden"), 132, LegacySelfListBytes());
        Step50WindowDock(p);
    }
    if (u.Below(0x05018000)) {
        LegacyPut8(p, 0x9A, 0);
        Docks501(u);
        for (size_t at : {0x148, 0x14B, 0x231})
            if (LegacyU8(p, at) > 3)
                LegacyPut8(p, at, 0);
    }
}

} // namespace

std::vector<UInt8> LegacySelfListBytes() {
    static const char kSelf[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<array>\n\t<array>\n\t\t<string>APPL</string>\n"
        "\t\t<string>Dock</string>\n\t\t<string>example.orrinworks.pelorix</string>\n"
        "\t</array>\n</array>\n</plist>\n";
    return std::vector<UInt8>(kSelf, kSelf + sizeof kSelf - 1);
}

SInt32 LegacyFormatVersion(const LegacyResourceFile& file) {
    const std::vector<UInt8>* prefs = file.Find(kPrefsType, kPrefsID);
    // Without the main record the version is 0, and an upgrade started because of it ends with
    // resNotFound.
    return prefs ? SInt32(LegacyU32(*prefs, 4)) : 0;
}

OSErr UpgradeLegacyPreferencesFile(LegacyResourceFile& file) {
    std::vector<UInt8>* prefs = file.Find(kPrefsType, kPrefsID);
    if (!prefs)
        return resNotFound;
    // Short records are filled with zeros first, because the steps' writes past the end would be
    // dropped. A longer record is not cut.
    if (prefs->size() < kLegacyRecordSize)
        prefs->resize(kLegacyRecordSize, 0);
    RemoveTemplates(file);
    Upgrade u{file, *prefs, LegacyU32(*prefs, 4)};
    StepsTo20(u);
    StepsTo40(u);
    StepsTo46(u);
    StepsTo501(u);
    file.Remove(FourCC("STR "), -16396);
    // Stored last, so the record carries the newest format only once its contents have been
    // brought to it.
    LegacyPut32(*file.Find(kPrefsType, kPrefsID), 4, kLegacyNewestFormat);
    return noErr;
}
