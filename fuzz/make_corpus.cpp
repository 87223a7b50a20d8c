// Writes the seed corpus of every fuzz target: make_corpus FOLDER writes
// FOLDER/<target>/seed-N for each target's seeds, replacing the seed-N files
// already there and leaving every other file (inputs kept from findings).
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/Seeds.h"

#include "platform/memory/Memory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The list is a local static, built on the first call, so a registration made while other static
// objects are being initialised finds it ready whatever their order.
std::vector<PXSeedMaker>& Makers() {
    static std::vector<PXSeedMaker> makers;
    return makers;
}

// A match is accepted only at position 0, so "seed-3" is removed and "my-seed-3" stays.
void RemoveOldSeeds(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("seed-", 0) == 0)
            fs::remove(entry.path());
}

// Old seeds go first, so a run that makes fewer leaves no higher numbers behind. Numbering starts
// at seed-1.
bool WriteSeeds(const fs::path& folder, const PXSeeds& seeds) {
    fs::create_directories(folder);
    RemoveOldSeeds(folder);
    int n = 0;
    for (const PXSeed& seed : seeds) {
        if (seed.empty())
            return false; // a writer failed
        std::ofstream out(folder / ("seed-" + std::to_string(++n)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        if (!out)
            return false;
    }
    // A maker that returns no seeds at all counts as failed too.
    return n > 0;
}

} // namespace

// The constant result lets a call serve as the initialiser of a static variable.
bool PXRegisterSeedMaker(const char* target, PXSeeds (*make)()) {
    Makers().push_back({target, make});
    return true;
}

const std::vector<PXSeedMaker>& PXSeedMakers() {
    return Makers();
}

// An empty seed stands for failure, which WriteSeeds checks for.
PXSeed PXSeedFromPropertyList(CFPropertyListRef plist, CFPropertyListFormat format) {
    CFRef<CFDataRef> data(CFPropertyListCreateData(nullptr, plist, format, 0, nullptr));
    if (!data)
        return {};
    const UInt8* bytes = CFDataGetBytePtr(data);
    return PXSeed(bytes, bytes + CFDataGetLength(data));
}

// Takes over the handle: its bytes are copied out before it is disposed of, and the caller must
// not use it again.
PXSeed PXSeedFromHandle(Handle h) {
    if (!h)
        return {};
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    PXSeed out(p, p + GetHandleSize(h));
    DisposeHandle(h);
    return out;
}

void PXAddPropertyListSeeds(PXSeeds& seeds, CFPropertyListRef plist) {
    seeds.push_back(PXSeedFromPropertyList(plist, kCFPropertyListBinaryFormat_v1_0));
    seeds.push_back(PXSeedFromPropertyList(plist, kCFPropertyListXMLFormat_v1_0));
}

// One target's failure does not stop the others. The exit status is 2 for wrong usage, 1 when some
// target failed, otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    PXFuzzPrepare();
    int failures = 0;
    for (const PXSeedMaker& maker : PXSeedMakers()) {
        if (!WriteSeeds(fs::path(argv[1]) / maker.target, maker.make())) {
            std::fprintf(stderr, "make_corpus: the seeds of %s could not be made\n", maker.target);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
