// Icon-family bytes: read at their display side, and written back from what
// was read; no crash, and an image always has the side the family asks for.
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int side = PXIconFamilyDisplaySide(data, size);
    CGRef<CGImageRef> image(PXImageCreateFromIconFamilyData(data, size));
    if (!image)
        return 0;
    if (CGImageGetWidth(image) != size_t(side) || CGImageGetHeight(image) != size_t(side))
        std::abort();
    CFRef<CFDataRef> written(PXIconFamilyDataCreateFromImage(image));
    if (!written)
        std::abort();
    return 0;
}
