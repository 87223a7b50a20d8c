// Resource forks as older settings files hold them: named and unnamed
// resources of a few types, and an empty fork.
#include "fuzz/support/Seeds.h"

#include "platform/resources/ResourceFork.h"

PXSeed PXSeedResourceFork() {
    std::vector<PXResourceEntry> entries(3);
    entries[0].type = FourCC("STR#");
    entries[0].id = 128;
    entries[0].hasName = true;
    entries[0].name = "Names";
    entries[0].data = {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
    entries[1].type = FourCC("PREF");
    entries[1].id = -16455;
    entries[1].attributes = 0x20;
    entries[1].data = {0, 0, 0, 1, 0xFF, 0xEE};
    entries[2].type = FourCC("STR#");
    entries[2].id = 129;
    PXSeed out;
    if (PXBuildResourceFork(entries, 0, out) != noErr)
        return {};
    return out;
}

PX_FUZZ_SEEDS(resource_fork) {
    PXSeed empty;
    if (PXBuildResourceFork({}, 0, empty) != noErr || empty.empty())
        return {{}};
    return {PXSeedResourceFork(), empty};
}
