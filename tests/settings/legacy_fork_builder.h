// Old resource files built byte by byte in the published fork layout (the
// test's own writer, independent of the program's): a 16-byte header, 240
// reserved bytes, each resource's data as a 32-bit length and its bytes,
// then the map (header copy, 8 reserved bytes, attributes, type-list and
// name-list offsets, type list, reference lists, names). Also the
// AppleDouble "._name" form that holds a fork beside a file.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace legacytest {

using Bytes = std::vector<uint8_t>;

// Writing past the end grows the buffer and fills any gap with zeros, so a write at exactly size()
// appends.
inline void Put8(Bytes& b, size_t at, uint8_t v) {
    if (b.size() <= at)
        b.resize(at + 1, 0);
    b[at] = v;
}
// Stores the high byte first and keeps only the low 16 bits, so -1 and 0xFFFF both give FF FF.
inline void Put16(Bytes& b, size_t at, int v) {
    Put8(b, at, uint8_t(v >> 8));
    Put8(b, at + 1, uint8_t(v));
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, int(v >> 16));
    Put16(b, at + 2, int(v & 0xFFFF));
}
// The size is taken before the write: with 6 bytes present, the value lands in bytes 6 and 7.
inline void Append16(Bytes& b, int v) {
    Put16(b, b.size(), v);
}
inline void Append32(Bytes& b, uint32_t v) {
    Put32(b, b.size(), v);
}
// Packs four characters with the first in the top byte: "Dock" gives 0x446F636B. The casts to
// uint8_t keep characters above 0x7F from being sign-extended into the other bytes.
inline uint32_t Type(const char* s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
inline Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A file that cannot be opened reads as empty bytes, not as an error.
inline Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Resource {
    std::string type;
    int id;
    Bytes data;
    std::string name;
};

inline Bytes BuildFork(const std::vector<Resource>& resources) {
    std::map<std::string, std::vector<const Resource*>> byType;
    // The map sorts its keys, so this list keeps the types in the order they first appear.
    std::vector<std::string> order;
    for (const Resource& r : resources) {
        if (!byType.count(r.type))
            order.push_back(r.type);
        byType[r.type].push_back(&r);
    }
    Bytes data;
    std::map<const Resource*, uint32_t> dataOffset;
    for (const Resource& r : resources) {
        // The offset counts from the start of the data section and points at the length word.
        // After a first resource of 5 bytes the next one is at 9, as nothing is padded.
        dataOffset[&r] = uint32_t(data.size());
        Append32(data, uint32_t(r.data.size()));
        data.insert(data.end(), r.data.begin(), r.data.end());
    }
    Bytes names;
    Bytes typeList;
    // Counts are stored less one: a single type is written as 0.
    Append16(typeList, int(order.size()) - 1);
    // Reference lists are located from the start of the type list, which takes 2 bytes plus 8 for
    // each type. With two types the first list is at 18; if it holds one 12-byte reference, the
    // second is at 30.
    size_t listStart = 2 + 8 * order.size();
    Bytes refs;
    for (const std::string& t : order) {
        Append32(typeList, Type(t.c_str()));
        Append16(typeList, int(byType[t].size()) - 1);
        Append16(typeList, int(listStart + refs.size()));
        for (const Resource* r : byType[t]) {
            Append16(refs, r->id);
            if (r->name.empty()) {
                // 0xFFFF marks a resource without a name; otherwise this is an offset into the
                // name list.
                Append16(refs, 0xFFFF);
            } else {
                Append16(refs, int(names.size()));
                // One length byte precedes the name, so a name can have at most 255 bytes.
                names.push_back(uint8_t(r->name.size()));
                names.insert(names.end(), r->name.begin(), r->name.end());
            }
            // The top byte of this word holds the attributes, so offsets must stay below
            // 0x1000000.
            Append32(refs, dataOffset[r]); // attributes 0
            Append32(refs, 0);
        }
    }
    Bytes map(28, 0);
    Put16(map, 24, 28);
    // With one type and one reference the names begin at 28 + 10 + 12 = 50.
    Put16(map, 26, int(28 + typeList.size() + refs.size()));
    map.insert(map.end(), typeList.begin(), typeList.end());
    map.insert(map.end(), refs.begin(), refs.end());
    map.insert(map.end(), names.begin(), names.end());
    Bytes fork(256, 0);
    fork.insert(fork.end(), data.begin(), data.end());
    uint32_t mapOffset = uint32_t(fork.size());
    fork.insert(fork.end(), map.begin(), map.end());
    // The same 16-byte header goes at the start of the fork and of the map. It is written last,
    // once the map's offset and length are known, over bytes already zeroed for it.
    for (size_t at : {size_t(0), size_t(mapOffset)}) {
        Put32(fork, at, 256);
        Put32(fork, at + 4, mapOffset);
        Put32(fork, at + 8, uint32_t(data.size()));
        Put32(fork, at + 12, uint32_t(map.size()));
    }
    return fork;
}

// AppleDouble version 2: Finder information (32 bytes) then the fork.
inline Bytes BuildAppleDouble(const Bytes& fork, uint32_t type, uint32_t creator) {
    Bytes b;
    Append32(b, 0x00051607);
    Append32(b, 0x00020000);
    b.resize(24, 0);
    Append16(b, 2);
    // Two 12-byte entries follow the 26-byte header, so the Finder information is at 50 and the
    // fork at 82.
    uint32_t infoAt = 26 + 24, forkAt = infoAt + 32;
    for (auto [id, at, length] : {std::tuple<uint32_t, uint32_t, uint32_t>{9, infoAt, 32},
                                  {2, forkAt, uint32_t(fork.size())}}) {
        Append32(b, id);
        Append32(b, at);
        Append32(b, length);
    }
    // Zeroes the whole Finder information first; the type and creator then fill its first 8 bytes.
    b.resize(forkAt, 0);
    Put32(b, infoAt, type);
    Put32(b, infoAt + 4, creator);
    b.insert(b.end(), fork.begin(), fork.end());
    return b;
}

} // namespace legacytest
