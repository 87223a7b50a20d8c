// Alias records of a folder and of a file that every system has.
#include "fuzz/support/Seeds.h"

#include "platform/files/Files.h"
#include "platform/memory/Memory.h"

namespace {

PXSeed AliasOf(const char* path) {
    FSRef ref;
    AliasHandle alias = nullptr;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) != noErr ||
        FSNewAlias(nullptr, &ref, &alias) != noErr)
        return {};
    Handle h = reinterpret_cast<Handle>(alias);
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    PXSeed out(p, p + GetHandleSize(h));
    DisposeHandle(h);
    return out;
}

} // namespace

PX_FUZZ_SEEDS(alias) {
    return {AliasOf("/usr"), AliasOf("/etc/passwd")};
}
