// Alias records come inside dock files and events: any bytes must be refused
// or read, described and resolved without harm, and the check callers make
// first must agree with what the calls accept.
#include "fuzz/support/FuzzSupport.h"

#include "platform/files/Files.h"
#include "platform/memory/Memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    Handle h = nullptr;
    if (PtrToHand(data, &h, long(size)) != noErr)
        return 0;
    AliasHandle alias = reinterpret_cast<AliasHandle>(h);
    HFSUniStr255 targetName, volumeName;
    CFRef<CFStringRef> path;
    FSAliasInfoBitmap which = 0;
    FSAliasInfo info;
    OSStatus described =
        FSCopyAliasInfo(alias, &targetName, &volumeName, path.adopt(), &which, &info);
    bool valid = PXAliasDataIsValid(data, Size(size));
    if (valid != (described == noErr))
        PXFuzzFail("the alias check and the alias reader disagree");
    FSRef target;
    Boolean changed = false;
    if (FSResolveAlias(nullptr, alias, &target, &changed) == noErr && !valid)
        PXFuzzFail("an alias the check refuses was resolved");
    DisposeHandle(h);
    return 0;
}
