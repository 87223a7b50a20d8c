/*
 * Finds a title for a URL clipping in its flavour data; clipboard requests are answered with null,
 * and paste requests with an alert sound and unimpErr.
 */
#include "items/PXItemFlavorServices.h"

#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPropertyCodes.h"

// Least form until the item code is built.
CFArrayRef CopyClipboardFlavorLists(Boolean) {
    return nullptr;
}

// Least form until the item code is built.
OSStatus PasteClippingIntoFrontApp(DockHandle, SlotPosition, SInt16) {
    PlayAlertSound();
    return unimpErr;
}

CFStringRef CopyURLTitleFromFlavors(CFArrayRef flavorLists) {
    CFRef<CFDataRef> name(CopyFlavorData(flavorLists, FourCC("urln")));
    if (name && CFDataGetLength(name) > 0) {
        // Bytes that are not valid UTF-8 give a null string here, and the 'URLD' flavour is then
        // tried instead.
        CFStringRef s =
            CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(name),
                                    CFDataGetLength(name), kCFStringEncodingUTF8, false);
        if (s)
            return s;
    }
    CFRef<CFDataRef> urld(CopyFlavorData(flavorLists, FourCC("URLD")));
    if (!urld)
        return nullptr;
    const UInt8* p = CFDataGetBytePtr(urld);
    CFIndex n = CFDataGetLength(urld);
    // Only the first carriage return counts. For the bytes a, return, b, c, n is 4 and i is 1, so
    // len is 2 and the title is "bc"; a return in last place leaves len 0 and gives null.
    for (CFIndex i = 0; i < n; i++) {
        if (p[i] != '\r')
            continue;
        CFIndex len = n - i - 1;
        if (len <= 0)
            return nullptr;
        if (len > 255)
            len = 255;
        return CFStringCreateWithBytes(kCFAllocatorDefault, p + i + 1, len, GetAppTextEncoding(),
                                       false);
    }
    return nullptr;
}
