// Old preferences forks of an early and of the newest format: a settings
// record, one dock with an item and its layer, so that mutations reach the
// upgrade steps and the conversion.
#include "fuzz/support/Seeds.h"

#include "platform/resources/ResourceFork.h"

namespace {

void Put(std::vector<UInt8>& b, size_t at, UInt32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = UInt8(value >> (8 * (bytes - 1 - i)));
}

PXResourceEntry Entry(const char* type, SInt16 id, std::vector<UInt8> data) {
    PXResourceEntry e;
    e.type = (UInt32(UInt8(type[0])) << 24) | (UInt32(UInt8(type[1])) << 16) |
             (UInt32(UInt8(type[2])) << 8) | UInt32(UInt8(type[3]));
    e.id = id;
    e.data = std::move(data);
    return e;
}

PXSeed OldPreferences(UInt32 version, size_t header, size_t record, size_t layerSize) {
    std::vector<UInt8> prefs(version >= 0x05018000 ? 640 : 300, 0);
    Put(prefs, 0, FourCC("Dock"), 4);
    Put(prefs, 4, version, 4);
    std::vector<UInt8> dock(header + 2 * record, 0);
    Put(dock, 0x0E, 1, 2);
    Put(dock, 0x10, 2, 2);
    Put(dock, 0x12, 2, 2);
    Put(dock, 0x14, 1, 2);
    Put(dock, header + 4, FourCC("ABCD"), 4);
    Put(dock, header + 0x10, 200, 2);
    std::vector<UInt8> layer(layerSize, 0);
    Put(layer, 0x2C, 1024, 2);
    std::vector<PXResourceEntry> entries = {
        Entry("Prfs", 128, prefs), Entry("Dock", 300, dock), Entry("Layr", 300, layer),
        Entry("ItmN", 200, {'E', 'd', 'i', 't'}), Entry("HotK", 128, std::vector<UInt8>(56, 0))};
    PXSeed out;
    if (PXBuildResourceFork(entries, 0, out) != noErr)
        return {};
    return out;
}

} // namespace

PX_FUZZ_SEEDS(legacy_preferences) {
    return {OldPreferences(0x02008000, 0x80, 32, 64), OldPreferences(0x04408000, 0xC0, 72, 64),
            OldPreferences(0x05018000, 0x100, 136, 104)};
}
