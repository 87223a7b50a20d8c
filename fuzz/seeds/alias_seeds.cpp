// Alias records of a folder and of a file that every system has.
#include "fuzz/support/Seeds.h"

#include "platform/files/Files.h"

namespace {

PXSeed AliasOf(const char* path) {
    FSRef ref;
    AliasHandle alias = nullptr;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr ||
        FSNewAlias(nullptr, &ref, &alias) != noErr)
        return {};
    return PXSeedFromHandle(reinterpret_cast<Handle>(alias));
}

} // namespace

PX_FUZZ_SEEDS(alias) {
    return {AliasOf("/usr"), AliasOf("/etc/passwd")};
}
