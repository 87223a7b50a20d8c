// Resource forks come from older preference and settings files: any bytes
// must be refused or read into resources that build a fork reading back the
// same.
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PXFuzzResourceForkRoundTrip(data, size);
    return 0;
}
