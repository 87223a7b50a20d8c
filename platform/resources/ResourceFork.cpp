#include "platform/resources/ResourceFork.h"

#include "platform/core/ByteOrder.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace {

// Layout of a fork: a 16-byte header (data offset, map offset, data length,
// map length), 240 bytes kept for the system, the resource data (each
// resource a 32-bit length and its bytes), then the map: a copy of the
// header, 4 bytes of next-map handle, a 2-byte file reference, 2 bytes of
// attributes, the offsets of the type list and of the name list (from the
// map's start), the type list (count - 1, then type, count - 1 and the
// offset of its reference list from the type list's start), the reference
// lists (id, name offset or -1, attributes, a 24-bit data offset, 4 bytes of
// handle) and the name list (length-prefixed names).
constexpr size_t kHeaderSize = kPXResourceForkHeaderSize;
constexpr size_t kDataStart = 256;
constexpr size_t kMapHeaderSize = 28;
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kRefEntrySize = 12;
constexpr size_t kMaxDataOffset = 0xFFFFFF;
// The "changed" attribute lives only in memory and is never stored.
constexpr UInt8 kChangedAttribute = 2;

void Append32(std::vector<UInt8>& v, UInt32 x) {
    v.resize(v.size() + 4);
    PXPutBig32(v.data() + v.size() - 4, x);
}
void Append16(std::vector<UInt8>& v, UInt16 x) {
    v.resize(v.size() + 2);
    PXPutBig16(v.data() + v.size() - 2, x);
}

// True when [offset, offset + length) lies inside [0, limit).
bool Within(size_t offset, size_t length, size_t limit) {
    return offset <= limit && length <= limit - offset;
}

struct ForkView {
    const UInt8* bytes;
    size_t dataOffset, dataLength, mapOffset, mapLength;
};

bool ReadName(const ForkView& f, size_t nameListOffset, UInt16 nameOffset, std::string& name) {
    const UInt8* map = f.bytes + f.mapOffset;
    size_t at = nameListOffset + size_t(nameOffset);
    if (!Within(at, 1, f.mapLength))
        return false;
    size_t length = map[at];
    if (!Within(at + 1, length, f.mapLength))
        return false;
    name.assign(reinterpret_cast<const char*>(map + at + 1), length);
    return true;
}

// Reads one reference entry; false for a damaged one. dataUsed counts the
// bytes of data referenced so far, so entries that share data cannot make us
// copy more than the fork holds.
bool ReadReference(const ForkView& f, const UInt8* ref, size_t nameListOffset, ResType type,
                   size_t& dataUsed, PXResourceEntry& entry) {
    entry.type = type;
    entry.id = SInt16(PXGetBig16(ref));
    UInt16 nameOffset = PXGetBig16(ref + 2);
    entry.attributes = ref[4];
    size_t dataAt = PXGetBig24(ref + 5);
    entry.hasName = nameOffset != 0xFFFF;
    if (entry.hasName && !ReadName(f, nameListOffset, nameOffset, entry.name))
        return false;
    if (!Within(dataAt, 4, f.dataLength))
        return false;
    size_t length = PXGetBig32(f.bytes + f.dataOffset + dataAt);
    if (!Within(dataAt + 4, length, f.dataLength))
        return false;
    dataUsed += 4 + length;
    if (dataUsed > f.dataLength)
        return false;
    const UInt8* data = f.bytes + f.dataOffset + dataAt + 4;
    entry.data.assign(data, data + length);
    return true;
}

OSErr ParseMap(const ForkView& f, std::vector<PXResourceEntry>& out, UInt16* mapAttributes) {
    const UInt8* map = f.bytes + f.mapOffset;
    if (f.mapLength < kMapHeaderSize + 2)
        return mapReadErr;
    if (mapAttributes)
        *mapAttributes = PXGetBig16(map + 22);
    size_t typeList = PXGetBig16(map + 24);
    size_t nameList = PXGetBig16(map + 26);
    if (!Within(typeList, 2, f.mapLength) || nameList > f.mapLength)
        return mapReadErr;
    size_t typeCount = (PXGetBig16(map + typeList) + 1) & 0xFFFF;
    if (!Within(typeList + 2, typeCount * kTypeEntrySize, f.mapLength))
        return mapReadErr;
    size_t dataUsed = 0;
    std::set<std::pair<ResType, SInt16>> seen;
    for (size_t t = 0; t < typeCount; t++) {
        const UInt8* typeEntry = map + typeList + 2 + t * kTypeEntrySize;
        ResType type = PXGetBig32(typeEntry);
        size_t count = size_t(PXGetBig16(typeEntry + 4)) + 1;
        size_t refList = typeList + PXGetBig16(typeEntry + 6);
        if (!Within(refList, count * kRefEntrySize, f.mapLength))
            return mapReadErr;
        for (size_t r = 0; r < count; r++) {
            PXResourceEntry entry;
            if (!ReadReference(f, map + refList + r * kRefEntrySize, nameList, type, dataUsed,
                               entry))
                return mapReadErr;
            // A second resource of the same type and id would never be found.
            if (seen.insert({type, entry.id}).second)
                out.push_back(std::move(entry));
        }
    }
    return noErr;
}

} // namespace

bool PXResourceForkHeaderFits(const UInt8* header, size_t length) {
    return length >= kHeaderSize && length <= kPXMaxResourceForkSize &&
           Within(PXGetBig32(header), PXGetBig32(header + 8), length) &&
           Within(PXGetBig32(header + 4), PXGetBig32(header + 12), length);
}

OSErr PXParseResourceFork(const UInt8* bytes, size_t length, std::vector<PXResourceEntry>& out,
                          UInt16* mapAttributes) {
    out.clear();
    if (mapAttributes)
        *mapAttributes = 0;
    if (length == 0)
        return noErr;
    if (!bytes || !PXResourceForkHeaderFits(bytes, length))
        return mapReadErr;
    ForkView f{bytes, PXGetBig32(bytes), PXGetBig32(bytes + 8), PXGetBig32(bytes + 4),
               PXGetBig32(bytes + 12)};
    OSErr err = ParseMap(f, out, mapAttributes);
    if (err != noErr)
        out.clear();
    return err;
}

OSErr PXBuildResourceFork(const std::vector<PXResourceEntry>& entries, UInt16 mapAttributes,
                          std::vector<UInt8>& out) {
    out.clear();
    // Group by type, types in the order they first appear.
    std::vector<ResType> types;
    std::map<ResType, std::vector<const PXResourceEntry*>> byType;
    for (const PXResourceEntry& e : entries) {
        if (byType.find(e.type) == byType.end())
            types.push_back(e.type);
        byType[e.type].push_back(&e);
    }
    if (types.size() > 0x10000)
        return addResFailed;

    std::vector<UInt8> data;
    std::map<const PXResourceEntry*, size_t> dataOffsets;
    for (const PXResourceEntry& e : entries) {
        if (data.size() > kMaxDataOffset || e.data.size() > kPXMaxResourceForkSize)
            return addResFailed;
        dataOffsets[&e] = data.size();
        Append32(data, UInt32(e.data.size()));
        data.insert(data.end(), e.data.begin(), e.data.end());
        if (data.size() > kPXMaxResourceForkSize)
            return addResFailed;
    }

    std::vector<UInt8> map(kMapHeaderSize, 0);
    PXPutBig16(map.data() + 22, mapAttributes);
    PXPutBig16(map.data() + 24, UInt16(kMapHeaderSize));
    size_t typeList = kMapHeaderSize;
    Append16(map, UInt16((types.size() + 0xFFFF) & 0xFFFF)); // count - 1, 0xFFFF for none
    size_t refLists = typeList + 2 + types.size() * kTypeEntrySize;
    map.resize(refLists, 0);
    std::vector<UInt8> names;
    size_t refAt = refLists;
    for (size_t t = 0; t < types.size(); t++) {
        const auto& list = byType[types[t]];
        size_t entry = typeList + 2 + t * kTypeEntrySize;
        if (list.size() > 0x10000 || refAt - typeList > 0xFFFF)
            return addResFailed;
        PXPutBig32(map.data() + entry, types[t]);
        PXPutBig16(map.data() + entry + 4, UInt16(list.size() - 1));
        PXPutBig16(map.data() + entry + 6, UInt16(refAt - typeList));
        for (const PXResourceEntry* e : list) {
            map.resize(refAt + kRefEntrySize, 0);
            PXPutBig16(map.data() + refAt, UInt16(e->id));
            UInt16 nameOffset = 0xFFFF;
            if (e->hasName) {
                if (names.size() >= 0xFFFF || e->name.size() > 255)
                    return addResFailed;
                nameOffset = UInt16(names.size());
                names.push_back(UInt8(e->name.size()));
                names.insert(names.end(), e->name.begin(), e->name.end());
            }
            PXPutBig16(map.data() + refAt + 2, nameOffset);
            size_t at = dataOffsets[e];
            map[refAt + 4] = UInt8(e->attributes & ~kChangedAttribute);
            map[refAt + 5] = UInt8(at >> 16);
            map[refAt + 6] = UInt8(at >> 8);
            map[refAt + 7] = UInt8(at);
            refAt += kRefEntrySize;
        }
    }
    if (map.size() > 0xFFFF)
        return addResFailed;
    PXPutBig16(map.data() + 26, UInt16(map.size()));
    map.insert(map.end(), names.begin(), names.end());
    if (map.size() > 0xFFFFFF)
        return addResFailed;

    size_t mapOffset = kDataStart + data.size();
    out.assign(kDataStart, 0);
    PXPutBig32(out.data(), UInt32(kDataStart));
    PXPutBig32(out.data() + 4, UInt32(mapOffset));
    PXPutBig32(out.data() + 8, UInt32(data.size()));
    PXPutBig32(out.data() + 12, UInt32(map.size()));
    std::memcpy(map.data(), out.data(), kHeaderSize);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), map.begin(), map.end());
    return noErr;
}

// AppleDouble: magic 0x00051607, version 0x00020000, 16 bytes of filler, the
// entry count, then per entry its id, offset and length (32-bit each).
namespace {
constexpr UInt32 kAppleDoubleMagic = 0x00051607;
constexpr size_t kAppleDoubleHeader = 26;
constexpr size_t kAppleDoubleEntry = 12;
} // namespace

OSErr PXParseAppleDouble(const UInt8* bytes, size_t length, std::vector<PXAppleDoubleEntry>& out) {
    out.clear();
    if (!bytes || length < kAppleDoubleHeader || length > kPXMaxResourceForkSize + 65536)
        return mapReadErr;
    UInt32 version = PXGetBig32(bytes + 4);
    if (PXGetBig32(bytes) != kAppleDoubleMagic || (version != 0x00020000 && version != 0x00010000))
        return mapReadErr;
    size_t count = PXGetBig16(bytes + 24);
    if (!Within(kAppleDoubleHeader, count * kAppleDoubleEntry, length))
        return mapReadErr;
    for (size_t i = 0; i < count; i++) {
        const UInt8* e = bytes + kAppleDoubleHeader + i * kAppleDoubleEntry;
        size_t offset = PXGetBig32(e + 4), size = PXGetBig32(e + 8);
        if (!Within(offset, size, length)) {
            out.clear();
            return mapReadErr;
        }
        out.push_back({PXGetBig32(e), std::vector<UInt8>(bytes + offset, bytes + offset + size)});
    }
    return noErr;
}

void PXBuildAppleDouble(const std::vector<PXAppleDoubleEntry>& entries, std::vector<UInt8>& out) {
    out.assign(kAppleDoubleHeader + entries.size() * kAppleDoubleEntry, 0);
    PXPutBig32(out.data(), kAppleDoubleMagic);
    PXPutBig32(out.data() + 4, 0x00020000);
    PXPutBig16(out.data() + 24, UInt16(entries.size()));
    for (size_t i = 0; i < entries.size(); i++) {
        size_t e = kAppleDoubleHeader + i * kAppleDoubleEntry;
        PXPutBig32(out.data() + e, entries[i].id);
        PXPutBig32(out.data() + e + 4, UInt32(out.size()));
        PXPutBig32(out.data() + e + 8, UInt32(entries[i].data.size()));
        out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
    }
}
