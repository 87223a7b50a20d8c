// The seed inputs of each fuzz target, made by the program's own writers.
// A file fuzz/seeds/<target>_seeds.cpp registers them with PX_FUZZ_SEEDS;
// make_corpus writes every target's seeds to <folder>/<target>/.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

#include <cstdint>
#include <string>
#include <vector>

using PXSeed = std::vector<uint8_t>;
using PXSeeds = std::vector<PXSeed>;

struct PXSeedMaker {
    const char* target;
    PXSeeds (*make)();
};

// Registers a maker (at start-up, from PX_FUZZ_SEEDS).
bool PXRegisterSeedMaker(const char* target, PXSeeds (*make)());
const std::vector<PXSeedMaker>& PXSeedMakers();

#define PX_FUZZ_SEEDS(target)                                                                      \
    static PXSeeds MakeSeeds_##target();                                                           \
    static const bool gRegistered_##target = PXRegisterSeedMaker(#target, MakeSeeds_##target);     \
    static PXSeeds MakeSeeds_##target()

// The property list written in the format (binary or XML); empty on failure.
PXSeed PXSeedFromPropertyList(CFPropertyListRef plist, CFPropertyListFormat format);
// The handle's bytes; the handle is disposed. Empty for a null handle.
PXSeed PXSeedFromHandle(Handle h);
// Both formats of the property list.
void PXAddPropertyListSeeds(PXSeeds& seeds, CFPropertyListRef plist);
// A resource fork of named and unnamed resources of a few types (also the
// fork inside the AppleDouble seeds); empty on failure.
PXSeed PXSeedResourceFork();
