// Inputs of the earlier product's import: drawers framed as the target reads
// them (a 32-bit data-fork length, the data fork, the resource fork) with a
// few items in a grid, an empty drawer at the right edge, and preferences
// data with a long options block and drawer chunks.
#include "fuzz/support/Seeds.h"
#include "settings/PXStowlineImport.h"

#include "platform/resources/ResourceFork.h"

namespace {

void Append(std::vector<UInt8>& b, UInt32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(UInt8(value >> (8 * i)));
}

void Put(std::vector<UInt8>& b, size_t at, UInt32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = UInt8(value >> (8 * (bytes - 1 - i)));
}

PXResourceEntry Entry(OSType type, std::vector<UInt8> data) {
    PXResourceEntry e;
    e.type = type;
    e.data = std::move(data);
    return e;
}

// A drawer at the edge with items at the given (top, left) places, each a
// text flavour and a name, 32 pixels square.
PXSeed Drawer(UInt8 edge, const std::vector<std::pair<int, int>>& places) {
    std::vector<UInt8> data;
    for (UInt32 word :
         {FourCC("Stwl"), UInt32(2), UInt32(1), FourCC("Shlf"), FourCC("Clip"), UInt32(0)})
        Append(data, word, 4);
    std::vector<UInt8> index;
    Append(index, UInt32(places.size()), 4);
    for (auto [top, left] : places) {
        index.insert(index.end(), {1, 0, 0x09, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        Append(index, 2, 4);
        for (OSType tag : {FourCC("TEXT"), FourCC("SLnm")}) {
            Append(index, tag, 4);
            Append(index, UInt32(data.size()), 4);
            Append(index, 4, 4);
            Append(data, FourCC("note"), 4);
        }
        for (int v : {top, left, top + 32, left + 32})
            Append(index, UInt32(v), 2);
    }
    std::vector<UInt8> geometry(76, 0), opts(60, 0);
    geometry[2] = edge;
    Put(geometry, 6, 400, 2);
    Put(geometry, 0x0A, 100, 2);
    Put(geometry, 0x0C, 100, 2);
    Put(geometry, 0x44, 0x3F000000, 4); // closed opacity 0.5
    Put(geometry, 0x48, 0x3F800000, 4);
    geometry[0x16] = 1;
    Put(opts, 0x0C, 3, 2);
    std::vector<PXResourceEntry> entries = {Entry(kStowlineGeometryType, geometry),
                                            Entry(FourCC("opts"), opts),
                                            Entry(FourCC("indx"), index)};
    std::vector<UInt8> fork;
    if (PXBuildResourceFork(entries, 0, fork) != noErr)
        return {};
    PXSeed seed;
    Append(seed, UInt32(data.size()), 4);
    seed.insert(seed.end(), data.begin(), data.end());
    seed.insert(seed.end(), fork.begin(), fork.end());
    return seed;
}

PXSeed Preferences() {
    PXSeed b;
    Append(b, 400, 4);
    b.resize(b.size() + 400, 0);
    Put(b, 4 + 0x118, 4096, 2);
    Put(b, 4 + 0x120, 4, 2);
    Append(b, 0, 4);
    for (OSType tag : {FourCC("show"), FourCC("hide"), FourCC("misc")}) {
        Append(b, tag, 4);
        Append(b, 6, 4);
        b.insert(b.end(), {'P', 'X', 'A', 'L', 0, 1});
    }
    Append(b, FourCC("end!"), 4);
    Append(b, 0, 4);
    return b;
}

} // namespace

PX_FUZZ_SEEDS(stowline_preferences) {
    return {Drawer(0, {{0, 0}, {0, 50}, {0, 100}, {50, 0}, {50, 100}}), Drawer(6, {}),
            Drawer(1, {{0, 0}, {40, 0}, {80, 0}}), Preferences()};
}
