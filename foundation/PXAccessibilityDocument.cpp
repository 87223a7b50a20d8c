/*
 * Turns the document a window reports into a file reference, passing from attribute value to
 * string to URL to FSRef and answering false at the first step that fails.
 */
#include "foundation/PXAccessibility.h"

#include "platform/cf/CFRef.h"

// The window's "AXDocument" attribute is a file URL string.
Boolean GetWindowDocumentFSRef(AXUIElementRef element, FSRef* file) {
    CFTypeRef raw = nullptr;
    if (!file ||
        AXUIElementCopyAttributeValue(element, CFSTR("AXDocument"), &raw) != kAXErrorSuccess)
        return false;
    CFRef<CFTypeRef> value(raw);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return false;
    CFRef<CFURLRef> url(
        CFURLCreateWithString(kCFAllocatorDefault, static_cast<CFStringRef>(value.get()), nullptr));
    return url && CFURLGetFSRef(url, file);
}
