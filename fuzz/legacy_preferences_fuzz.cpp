// Old preferences files are the user's oldest files, of any format version
// and any state of repair: any fork bytes must be refused, or upgraded and
// converted into dictionaries, without reading outside them.
#include "fuzz/support/FuzzSupport.h"

#include "settings/PXLegacyPreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    std::vector<UInt8> fork(data, data + size);
    CFRef<CFDictionaryRef> prefs;
    CFRef<CFArrayRef> docks;
    OSStatus err = ImportLegacyPreferencesFork(fork, prefs.adopt(), docks.adopt());
    if (err == noErr && (!prefs || !docks))
        PXFuzzFail("an import that succeeded gave no dictionaries");
    return 0;
}
