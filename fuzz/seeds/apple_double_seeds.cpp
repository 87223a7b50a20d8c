// AppleDouble files with Finder information, with and without a resource fork.
#include "fuzz/support/Seeds.h"

#include "platform/resources/ResourceFork.h"

PX_FUZZ_SEEDS(apple_double) {
    PXAppleDoubleEntry info;
    info.id = kPXAppleDoubleFinderInfo;
    // Type and creator fill the first 8 of these 32 bytes; the other 24 stay zero.
    info.data.assign(32, 0);
    const UInt8 typeAndCreator[] = {'T', 'E', 'X', 'T', 't', 't', 'x', 't'};
    std::copy(std::begin(typeAndCreator), std::end(typeAndCreator), info.data.begin());
    PXAppleDoubleEntry fork;
    fork.id = kPXAppleDoubleResourceFork;
    fork.data = PXSeedResourceFork();
    // Both seeds exist, still empty, before the builder writes into them by reference.
    PXSeeds seeds(2);
    PXBuildAppleDouble({info}, seeds[0]);
    PXBuildAppleDouble({info, fork}, seeds[1]);
    return seeds;
}
