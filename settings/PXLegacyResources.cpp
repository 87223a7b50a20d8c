/*
 * Checks the bytes of a resource fork, keeps its resources as a list in memory and gives bounded
 * big-endian access to their fields. The layout check goes from the header to the map, then to
 * each type entry and each reference, and every stage relies on the bounds proved by the one
 * before. Load parses a fork only after that check has passed. From then on the list is searched
 * by type and id, and callers change the bytes through the pointers that Find returns.
 */
#include "settings/PXLegacyResources.h"

#include "foundation/PXHandles.h"
#include "platform/core/ByteOrder.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kForkHeaderSize = 16;
constexpr size_t kMapHeaderSize = 28;
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kReferenceSize = 12;
constexpr UInt32 kMaxForkOffset = 0xFFFFFF;
constexpr UInt16 kNoName = 0xFFFF;
// Counts in the map are stored as one less, so 0xFFFF stands for zero types and 0 for one.
constexpr UInt16 kNoTypes = 0xFFFF;

// [offset, offset + length) inside [0, limit), without overflow.
bool Inside(UInt64 offset, UInt64 length, UInt64 limit) {
    // The first test keeps limit - offset from wrapping: offset 10, length 7 and limit 16 fail
    // because 7 > 6.
    return offset <= limit && length <= limit - offset;
}

struct ForkHeader {
    UInt32 dataOffset, mapOffset, dataLength, mapLength;
};

bool HeaderSound(const ForkHeader& h, size_t forkLength) {
    if (h.mapLength <= kMapHeaderSize)
        return false;
    if (h.dataOffset > kMaxForkOffset || h.mapOffset > kMaxForkOffset)
        return false;
    if (!Inside(h.dataOffset, h.dataLength, forkLength) ||
        !Inside(h.mapOffset, h.mapLength, forkLength))
        return false;
    // Both sums are made in 64 bits. Touching parts pass, so data at 16 of length 100 may be
    // followed by a map at 116.
    UInt64 dataEnd = UInt64(h.dataOffset) + h.dataLength;
    UInt64 mapEnd = UInt64(h.mapOffset) + h.mapLength;
    return dataEnd <= h.mapOffset || mapEnd <= h.dataOffset;
}

bool ReferenceSound(const UInt8* map, size_t mapLength, size_t nameList, const UInt8* ref,
                    const ForkHeader& h) {
    UInt16 nameOffset = PXGetBig16(ref + 2);
    if (nameOffset != kNoName) {
        // A name is a length byte followed by that many bytes, so the length byte must be inside
        // the map before it is read.
        UInt64 at = UInt64(nameList) + nameOffset;
        if (at >= mapLength || !Inside(at + 1, map[at], mapLength))
            return false;
    }
    // The top byte of this field is not part of the offset and is masked off. With a data length
    // of zero no reference can pass.
    UInt32 dataOffset = PXGetBig32(ref + 4) & 0xFFFFFF;
    return UInt64(h.dataOffset) + dataOffset < UInt64(h.dataOffset) + h.dataLength;
}

// HeaderSound has made sure that the map is longer than 28 bytes, so the fields at 24 and 26 can
// be read.
bool MapSound(const UInt8* map, size_t mapLength, const ForkHeader& h) {
    UInt16 typeList = PXGetBig16(map + 24);
    UInt16 nameList = PXGetBig16(map + 26);
    if (typeList != kMapHeaderSize || nameList < kMapHeaderSize || nameList > mapLength ||
        nameList % 2 != 0)
        return false;
    if (!Inside(typeList, 2, mapLength))
        return false;
    UInt16 stored = PXGetBig16(map + typeList);
    size_t types = stored == kNoTypes ? 0 : size_t(stored) + 1;
    // With two types the entries end at 28 + 2 + 2 * 8 = 46, and no reference list may begin
    // before that.
    size_t typesEnd = typeList + 2 + types * kTypeEntrySize;
    if (typesEnd > mapLength)
        return false;
    for (size_t t = 0; t < types; ++t) {
        const UInt8* entry = map + typeList + 2 + t * kTypeEntrySize;
        size_t count = size_t(PXGetBig16(entry + 4)) + 1;
        UInt16 listOffset = PXGetBig16(entry + 6);
        size_t list = size_t(typeList) + listOffset;
        if (listOffset % 2 != 0 || list < typesEnd || list >= nameList ||
            !Inside(list, count * kReferenceSize, mapLength))
            return false;
        for (size_t r = 0; r < count; ++r)
            if (!ReferenceSound(map, mapLength, nameList, map + list + r * kReferenceSize, h))
                return false;
    }
    return true;
}

} // namespace

Boolean IsResourceForkLayoutSound(const UInt8* bytes, size_t length) {
    // This comes before the pointer test because an empty vector may hand over a null pointer.
    if (length == 0)
        return true;
    if (!bytes || length < kForkHeaderSize)
        return false;
    ForkHeader h{PXGetBig32(bytes), PXGetBig32(bytes + 4), PXGetBig32(bytes + 8),
                 PXGetBig32(bytes + 12)};
    if (!HeaderSound(h, length))
        return false;
    return MapSound(bytes + h.mapOffset, h.mapLength, h);
}

OSErr CheckResourceFork(const FSRef* file, Boolean* sound) {
    if (sound)
        *sound = false;
    UInt8 path[PATH_MAX];
    OSErr err = OSErr(FSRefMakePath(file, path, sizeof path));
    if (err != noErr)
        return err;
    std::vector<UInt8> fork;
    err = PXReadResourceForkBytes(reinterpret_cast<const char*>(path), fork);
    if (err == eofErr || err == mapReadErr) {
        // No fork at all is sound with nothing in it; a damaged AppleDouble
        // file or an oversized fork is not.
        if (sound)
            *sound = err == eofErr;
        return noErr;
    }
    if (err != noErr)
        return err;
    if (sound)
        *sound = IsResourceForkLayoutSound(fork.data(), fork.size());
    return noErr;
}

// ---- The resources in memory ----

OSErr LegacyResourceFile::Load(const UInt8* bytes, size_t length) {
    // Clearing first means a failed load leaves no resources, and pointers got from Find earlier
    // are no longer valid.
    entries_.clear();
    if (!IsResourceForkLayoutSound(bytes, length))
        return mapReadErr;
    std::vector<PXResourceEntry> parsed;
    OSErr err = PXParseResourceFork(bytes, length, parsed);
    if (err == noErr)
        entries_.assign(std::make_move_iterator(parsed.begin()),
                        std::make_move_iterator(parsed.end()));
    return err;
}

// The first match in list order wins. The pointer stays good while other resources are added or
// removed, until this one is removed or Load runs again.
std::vector<UInt8>* LegacyResourceFile::Find(ResType type, SInt16 id) {
    for (PXResourceEntry& e : entries_)
        if (e.type == type && e.id == id)
            return &e.data;
    return nullptr;
}

const std::vector<UInt8>* LegacyResourceFile::Find(ResType type, SInt16 id) const {
    return const_cast<LegacyResourceFile*>(this)->Find(type, id);
}

std::string LegacyResourceFile::NameOf(ResType type, SInt16 id) const {
    for (const PXResourceEntry& e : entries_)
        if (e.type == type && e.id == id)
            return e.hasName ? e.name : std::string();
    return {};
}

void LegacyResourceFile::Put(ResType type, SInt16 id, std::vector<UInt8> data,
                             const std::string& name) {
    // Replacing the bytes inside the same vector keeps pointers to it valid; name is ignored here.
    if (std::vector<UInt8>* existing = Find(type, id)) {
        *existing = std::move(data);
        return;
    }
    PXResourceEntry e;
    e.type = type;
    e.id = id;
    e.hasName = !name.empty();
    e.name = name;
    e.data = std::move(data);
    entries_.push_back(std::move(e));
}

void LegacyResourceFile::Remove(ResType type, SInt16 id) {
    entries_.remove_if([&](const PXResourceEntry& e) { return e.type == type && e.id == id; });
}

// Removes the first match only, so a caller that wants them all gone repeats until false.
Boolean LegacyResourceFile::RemoveNamed(ResType type, const std::string& name) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const PXResourceEntry& e) {
        return e.type == type && e.hasName && e.name == name;
    });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

std::vector<SInt16> LegacyResourceFile::IdsOf(ResType type) const {
    std::vector<SInt16> ids;
    for (const PXResourceEntry& e : entries_)
        if (e.type == type)
            ids.push_back(e.id);
    return ids;
}

LegacyUnusedIDs::LegacyUnusedIDs(const std::vector<SInt16>& used, SInt16 minimum)
    : used_(used.begin(), used.end()), next_(minimum) {}

SInt16 LegacyUnusedIDs::Next() {
    // next_ is wider than an id so that it can pass 32767 without wrapping. With 1024 and 1026
    // used and a minimum of 1024, the calls give 1025, 1027, 1028.
    while (next_ <= SHRT_MAX && used_.count(SInt16(next_)))
        ++next_;
    if (next_ > SHRT_MAX)
        return 0;
    used_.insert(SInt16(next_));
    return SInt16(next_++);
}

LegacyUnusedIDs LegacyResourceFile::UnusedIDs(ResType type, SInt16 minimum) const {
    return LegacyUnusedIDs(IdsOf(type), minimum);
}

Boolean LegacyResourceFile::CopyPreferCompressed(ResType plain, ResType compressed, SInt16 id,
                                                 std::vector<UInt8>* out) const {
    if (const std::vector<UInt8>* packed = Find(compressed, id)) {
        Handle h = NewHandle(Size(packed->size()));
        if (h && !packed->empty())
            std::memcpy(*h, packed->data(), packed->size());
        Handle inflated = h ? DecompressHandle(h) : nullptr;
        if (h)
            DisposeHandle(h);
        // When no handle can be made or the data does not inflate, control falls through to the
        // plain resource.
        if (inflated) {
            out->assign(reinterpret_cast<UInt8*>(*inflated),
                        reinterpret_cast<UInt8*>(*inflated) + GetHandleSize(inflated));
            DisposeHandle(inflated);
            return true;
        }
    }
    if (const std::vector<UInt8>* data = Find(plain, id)) {
        *out = *data;
        return true;
    }
    return false;
}

// ---- Bounded field access ----

UInt8 LegacyU8(const std::vector<UInt8>& b, size_t at) {
    return at < b.size() ? b[at] : 0;
}
SInt16 LegacyS16(const std::vector<UInt8>& b, size_t at) {
    // If only the high byte exists, the low one reads as zero: a last byte of 0x12 gives 0x1200.
    return SInt16(UInt16((LegacyU8(b, at) << 8) | LegacyU8(b, at + 1)));
}
UInt32 LegacyU32(const std::vector<UInt8>& b, size_t at) {
    return (UInt32(LegacyU8(b, at)) << 24) | (UInt32(LegacyU8(b, at + 1)) << 16) |
           (UInt32(LegacyU8(b, at + 2)) << 8) | UInt32(LegacyU8(b, at + 3));
}
void LegacyPut8(std::vector<UInt8>& b, size_t at, UInt8 value) {
    if (at < b.size())
        b[at] = value;
}
void LegacyPut16(std::vector<UInt8>& b, size_t at, SInt16 value) {
    LegacyPut8(b, at, UInt8(UInt16(value) >> 8));
    LegacyPut8(b, at + 1, UInt8(value));
}
void LegacyPut32(std::vector<UInt8>& b, size_t at, UInt32 value) {
    // The halves are written separately, so at the record's end the bytes that fit are stored and
    // the rest dropped.
    LegacyPut16(b, at, SInt16(value >> 16));
    LegacyPut16(b, at + 2, SInt16(value));
}
