// Dock files are property lists of one dictionary: any bytes must be refused
// or read into a dock whose dictionary, written and read again, writes the
// same dictionary.
#include "fuzz/support/FuzzSupport.h"

#include "model/PXDockDictionary.h"
#include "model/PXDocks.h"

namespace {

// The dock record the dictionary describes, read without a window (the dock
// reader makes the record the same way before it opens the window).
DockHandle ReadDock(CFDictionaryRef dictionary) {
    DockHandle dock = nullptr;
    if (MakeDockRecordForPropertyList(dictionary, &dock) != noErr)
        return nullptr;
    if (ReadDockFromDictionary(dock, dictionary, false, 0) != noErr) {
        DisposeDock(dock);
        return nullptr;
    }
    return dock;
}

CFRef<CFDictionaryRef> Write(DockHandle dock) {
    CFRef<CFDictionaryRef> written(WriteDockToDictionary(dock, false));
    if (!written)
        PXFuzzFail("a dock that was read cannot be written");
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPrepare();
    CFRef<CFDictionaryRef> dictionary = PXFuzzDictionary(data, size);
    if (!dictionary)
        return 0;
    DockHandle dock = ReadDock(dictionary);
    if (!dock)
        return 0;
    CFRef<CFDictionaryRef> once = Write(dock);
    DisposeDock(dock);
    DockHandle again = ReadDock(once);
    if (!again)
        PXFuzzFail("a written dock cannot be read back");
    if (!CFEqual(Write(again), once))
        PXFuzzFail("a dock read back writes another dictionary");
    DisposeDock(again);
    return 0;
}
