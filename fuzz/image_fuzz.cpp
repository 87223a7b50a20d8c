// Picture bytes of any format the image loader knows, and the same bytes
// taken as each named format: no crash, no picture beyond the size bounds.
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kFormats[] = {nullptr, "png", "jpeg", "gif",
                                           "tiff",  "bmp", "ico",  "svg"};
    for (const char* format : kFormats) {
        CGRef<CGImageRef> image(PXImageCreateFromData(data, size, format));
        if (image &&
            !PXImageSizeAllowed(long(CGImageGetWidth(image)), long(CGImageGetHeight(image))))
            std::abort();
    }
    return 0;
}
