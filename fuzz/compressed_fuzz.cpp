// Compressed data ('zlib', a declared length, one zlib stream) comes inside
// dock files and settings: any bytes must be refused or inflated to at most
// the declared length, and what is inflated compresses and inflates back to
// the same bytes.
#include "fuzz/support/FuzzSupport.h"

#include "foundation/PXHandles.h"
#include "platform/memory/Memory.h"

#include <cstring>

namespace {

Handle HandleOf(const void* bytes, size_t size) {
    Handle h = nullptr;
    return PtrToHand(bytes, &h, long(size)) == noErr ? h : nullptr;
}

bool SameBytes(Handle a, Handle b) {
    return GetHandleSize(a) == GetHandleSize(b) &&
           std::memcmp(*a, *b, size_t(GetHandleSize(a))) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    Handle compressed = HandleOf(data, size);
    if (!compressed)
        return 0;
    Handle inflated = DecompressHandle(compressed);
    if (inflated) {
        if (GetHandleSize(inflated) > Size(kMaxDecompressedLength))
            PXFuzzFail("inflated data is longer than the bound");
        Handle again = CompressHandle(inflated);
        Handle back = again ? DecompressHandle(again) : nullptr;
        if (!back || !SameBytes(back, inflated))
            PXFuzzFail("inflated data does not survive compressing again");
        DisposeHandle(back);
        DisposeHandle(again);
        DisposeHandle(inflated);
    }
    // The same bytes as they arrive from a property list.
    CFRef<CFDataRef> asData = PXFuzzData(data, size);
    if (Handle fromData = CopyHandleFromCFData(asData))
        DisposeHandle(fromData);
    DisposeHandle(compressed);
    return 0;
}
