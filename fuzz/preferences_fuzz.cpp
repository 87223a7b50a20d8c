// The stored preferences are a property-list file anyone may have edited:
// any bytes in it must be refused or applied over the settings, and the
// record then written and applied again must write the same dictionary.
#include "fuzz/support/FuzzSupport.h"

#include "platform/cf/Preferences.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsLoad.h"
#include "settings/PXPrefsSave.h"

#include <filesystem>
#include <fstream>

namespace {

std::string DomainFile() {
    std::filesystem::path folder = std::filesystem::path(PXFuzzRoot()) / "config" / "pelorix";
    std::filesystem::create_directories(folder);
    return (folder / (kPXPreferencesApplicationID ".plist")).string();
}

CFRef<CFDictionaryRef> Written() {
    CFRef<CFDictionaryRef> written(CopyPreferencesDictionary());
    if (!written)
        PXFuzzFail("the preferences record cannot be written");
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    static const std::string path = DomainFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    PXPreferencesForgetCache();
    // The defaults are set once (they load pictures): each input is applied
    // over what the inputs before it left, as a program reads its file again.
    static const bool defaults = SetDefaultPreferences() == noErr;
    if (!defaults)
        PXFuzzFail("the default preferences cannot be set");
    LoadPreferences();
    CFRef<CFDictionaryRef> once = Written();
    ApplyPreferencesDictionary(once);
    if (!CFEqual(Written(), once))
        PXFuzzFail("preferences applied again write another dictionary");
    return 0;
}
