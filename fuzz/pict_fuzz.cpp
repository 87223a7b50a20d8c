// QuickDraw picture bytes: no crash, and a drawn picture never exceeds the
// size bounds.
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGRef<CGImageRef> image(PXImageCreateFromPICTData(data, size));
    if (image && !PXImageSizeAllowed(long(CGImageGetWidth(image)), long(CGImageGetHeight(image))))
        std::abort();
    return 0;
}
