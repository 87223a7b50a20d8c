// Old preferences files are the user's oldest files, of any format version
// and any state of repair: any fork bytes must be refused, or upgraded and
// converted into dictionaries, without reading outside them.
#include "fuzz/support/FuzzSupport.h"

#include "settings/PXLegacyPreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    std::vector<UInt8> fork(data, data + size);
    CFDictionaryRef prefs = nullptr;
    CFArrayRef docks = nullptr;
    OSStatus err = ImportLegacyPreferencesFork(fork, &prefs, &docks);
    if (err == noErr && (!prefs || !docks))
        PXFuzzFail("an import that succeeded gave no dictionaries");
    if (prefs)
        CFRelease(prefs);
    if (docks)
        CFRelease(docks);
    return 0;
}
