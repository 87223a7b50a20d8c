// The default preferences as the program stores them (binary), and as XML.
#include "fuzz/support/Seeds.h"

#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsSave.h"

PX_FUZZ_SEEDS(preferences) {
    PXSeeds seeds;
    if (SetDefaultPreferences() != noErr)
        return seeds;
    CFRef<CFDictionaryRef> written(CopyPreferencesDictionary());
    if (written)
        PXAddPropertyListSeeds(seeds, written);
    return seeds;
}
