/*
 * Turns flavour lists into clipboard offers and puts them on the desktop's clipboard. Malformed
 * entries are passed over, and the converted pairs of target and bytes collect in one flat vector
 * that is handed over in a single call. The pasteboard reference is just a token: it is tested for
 * null, and no data is kept in it.
 */
#include "dockwindow/PXClipboardPasteboard.h"

#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "platform/dragdrop/DropData.h"
#include "platform/ui/Toolkit.h"

struct PXPasteboard {};

// The toolkit is asked on every call, so the answer follows its present state while the address
// stays the same.
PasteboardRef GetClipboardPasteboard() {
    static PXPasteboard clipboard;
    return PXToolkitInit() ? &clipboard : nullptr;
}

// Offers are appended in list order and repeated types are not filtered out here, so the order of
// the lists matters to whoever picks the first.
void AddFlavorListOffers(CFArrayRef flavorLists, PXClipboardOffers* offers) {
    for (CFIndex i = 0; flavorLists && i < CFArrayGetCount(flavorLists); ++i) {
        CFTypeRef list = CFArrayGetValueAtIndex(flavorLists, i);
        if (!list || CFGetTypeID(list) != CFArrayGetTypeID())
            continue;
        for (CFIndex j = 0; j < CFArrayGetCount(static_cast<CFArrayRef>(list)); ++j) {
            CFTypeRef entry = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), j);
            if (!entry || CFGetTypeID(entry) != CFDictionaryGetTypeID())
                continue;
            auto flavor = static_cast<CFDictionaryRef>(entry);
            CFTypeRef type = CFDictionaryGetValue(flavor, kPXFlavorTypeKey);
            CFTypeRef data = CFDictionaryGetValue(flavor, kPXFlavorDataKey);
            // The type must be exactly four characters long because it is packed into an OSType.
            if (!type || CFGetTypeID(type) != CFStringGetTypeID() || !data ||
                CFGetTypeID(data) != CFDataGetTypeID() ||
                CFStringGetLength(static_cast<CFStringRef>(type)) != 4)
                continue;
            std::string target, bytes;
            if (PXFlavorToTarget(OSTypeFromCFString(static_cast<CFStringRef>(type)),
                                 static_cast<CFDataRef>(data), &target, &bytes)) {
                // Text goes under both names programs ask for.
                if (target == kPXUTF8StringTarget)
                    offers->emplace_back(kPXUTF8TextTarget, bytes);
                // The move comes last, since the text case above still reads the bytes.
                offers->emplace_back(std::move(target), std::move(bytes));
            }
        }
    }
}

OSStatus PutFlavorListsOnPasteboard(PasteboardRef pasteboard, CFArrayRef flavorLists) {
    if (!pasteboard || !flavorLists)
        return paramErr;
    PXClipboardOffers offers;
    AddFlavorListOffers(flavorLists, &offers);
    // With nothing to offer, the function returns before the clipboard is touched.
    if (offers.empty())
        return noTypeErr;
    return PXPutClipboardOffers(offers);
}
