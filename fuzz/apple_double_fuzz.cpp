// AppleDouble files ("._name") carry a file's resource fork and Finder
// information from other file systems: any bytes must be refused or read
// into entries that build a file reading back the same, and a resource fork
// entry is read as a fork.
#include "fuzz/support/FuzzSupport.h"

#include "platform/resources/ResourceFork.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<PXAppleDoubleEntry> entries;
    if (PXParseAppleDouble(data, size, entries) != noErr)
        return 0;
    std::vector<UInt8> built;
    PXBuildAppleDouble(entries, built);
    std::vector<PXAppleDoubleEntry> again;
    if (PXParseAppleDouble(built.data(), built.size(), again) != noErr)
        PXFuzzFail("a built AppleDouble file cannot be read back");
    if (again.size() != entries.size())
        PXFuzzFail("an AppleDouble file read back has another number of entries");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (again[i].id != entries[i].id || again[i].data != entries[i].data)
            PXFuzzFail("an AppleDouble entry read back differs");
        if (entries[i].id == kPXAppleDoubleResourceFork)
            PXFuzzResourceForkRoundTrip(entries[i].data.data(), entries[i].data.size());
    }
    return 0;
}
