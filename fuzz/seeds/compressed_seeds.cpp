// Compressed data of text, of repeated bytes and of a single byte.
#include "fuzz/support/Seeds.h"

#include "foundation/PXHandles.h"
#include "platform/memory/Memory.h"

#include <string>

namespace {

PXSeed Compressed(const std::string& bytes) {
    Handle h = nullptr;
    if (PtrToHand(bytes.data(), &h, long(bytes.size())) != noErr)
        return {};
    Handle packed = CompressHandle(h);
    DisposeHandle(h);
    return PXSeedFromHandle(packed);
}

} // namespace

PX_FUZZ_SEEDS(compressed) {
    return {Compressed("A picture of a dock, compressed as the program stores it."),
            Compressed(std::string(4096, '\xAD')), Compressed("x")};
}
