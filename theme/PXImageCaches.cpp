#include "theme/PXImageCaches.h"

#include "theme/PXThemeImageCache.h"
#include "theme/primitives/PXCountBadges.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXMetalBackgrounds.h"

#include <initializer_list>

OSStatus FlushImageCaches() {
    OSStatus err = FlushThemeImageCache();
    if (err != noErr)
        return err;
    FlushGradientCache();
    for (OSStatus (*release)() :
         {ReleaseColouredMetalCache, ReleaseBadgeImageCache, ReleaseCalendarImageCache}) {
        err = release();
        if (err != noErr)
            return err;
    }
    return noErr;
}
