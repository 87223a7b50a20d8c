// What another program offers at a drop or a paste: the first byte picks the
// target (and whether the offer counts as this program's own), the rest is
// the offer. A refused offer leaves nothing read; what is read stays within
// the bounds, names local absolute paths only, and becomes an item
// description without a crash.
#include "fuzz/support/FuzzSupport.h"

#include "items/PXItemDescriptions.h"
#include "platform/dragdrop/DropData.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    if (size == 0)
        return 0;
    const std::vector<const char*>& targets = PXDropTargets();
    const size_t pick = data[0] % (targets.size() + 1);
    const bool own = data[0] & 0x80;
    const std::string target =
        pick < targets.size() ? targets[pick] : "application/x-pelorix-flavor-RTF_";
    PXDropData read;
    const OSStatus err = PXReadDropTarget(target, data + 1, size - 1, own, &read);
    if (err) {
        if (read.refusal.empty() || !read.files.empty() || read.flavorLists || read.hasSlots)
            PXFuzzFail("a refused offer was partly read");
        return 0;
    }
    if (read.files.size() > kPXMaxDroppedItems)
        PXFuzzFail("more files than the bound");
    for (const std::string& path : read.files)
        if (path.empty() || path[0] != '/')
            PXFuzzFail("a dropped file is not an absolute local path");
    if (read.hasSlots && !own)
        PXFuzzFail("slots taken from another program");
    if (read.flavorLists)
        CFRef<CFMutableDictionaryRef>(
            CopyItemDescriptionFromFlavors(read.flavorLists.get(), false, true, false));
    return 0;
}
