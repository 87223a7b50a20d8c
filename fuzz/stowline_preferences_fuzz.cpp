// The earlier product's files come from old disks in any state: its
// preferences data must be walked, and a drawer (its data fork and its
// resource fork) converted or refused, without reading outside the bytes.
// The input is a preferences file's data and, framed by a 32-bit length, a
// drawer's data fork followed by its resource fork.
#include "fuzz/support/FuzzSupport.h"

#include "settings/PXStowlineImport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    StowlinePreferencesData prefs;
    OSStatus read = ReadStowlinePreferencesData(data, size, &prefs);
    if (read == noErr && prefs.options.size() != kStowlineOptionsSize)
        PXFuzzFail("an options block of the wrong size");

    size_t dataLength = size >= 4 ? (size_t(data[0]) << 24 | size_t(data[1]) << 16 |
                                     size_t(data[2]) << 8 | size_t(data[3]))
                                  : 0;
    dataLength = std::min(dataLength, size - std::min<size_t>(size, 4));
    const uint8_t* start = data + std::min<size_t>(size, 4);
    std::vector<UInt8> dataFork(start, start + dataLength);
    std::vector<UInt8> fork(start + dataLength, data + size);
    CFRef<CFMutableDictionaryRef> dock;
    OSStatus err = ConvertStowlineDrawerForks(dataFork, fork, CFSTR("Drawer"),
                                              read == noErr ? prefs.options.data() : nullptr, false,
                                              dock.adopt());
    if ((err == noErr) != bool(dock))
        PXFuzzFail("a conversion's result and its dock disagree");
    return 0;
}
