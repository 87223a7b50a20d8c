// Property lists, binary and XML, come from every file the program reads: any
// bytes must be refused or read into values that write back and read again
// unchanged.
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzPropertyListRoundTrip(data, size);
    return 0;
}
