#include "app/PXDroppedData.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "foundation/PXURLs.h"
#include "items/PXFlavorLists.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotFiles.h"
#include "platform/cf/CFRef.h"

#define REPORT(err) ReportError((err), "PXDroppedData", __LINE__)

namespace {

// The name of a location file when nothing better is known.
constexpr SInt16 kStrUntitledLocation = 90;

bool IsFolder(const FSRef* ref) {
    Boolean folder = false;
    return ref && FSIsDirectory(ref, &folder) == noErr && folder;
}

// The location's name: the title given, else the URL's title flavour, else
// its host, else the general name.
CFStringRef CopyLocationName(CFArrayRef lists, CFStringRef url, CFStringRef title) {
    if (title && CFStringGetLength(title) > 0)
        return CFStringCreateCopy(nullptr, title);
    CFStringRef name = CopyURLTitleFromFlavors(lists);
    if (!name || CFStringGetLength(name) == 0) {
        if (name)
            CFRelease(name);
        name = CopyURLHostName(url);
    }
    return name ? name : CopyIndStringAsCFString(kPXMainStringList, kStrUntitledLocation);
}

// A free, path-safe name for the file in the folder.
OSStatus CopyFreeFileName(const FSRef* folder, CFStringRef name, CFStringRef extension,
                          CFStringRef* fileName) {
    CFRef<CFStringRef> safe(CopyPathSafeFileName(name ? name : CFSTR("")));
    if (!safe)
        return memFullErr;
    return CopyUniqueFileNameWithExtension(folder, safe.get(), extension, fileName);
}

} // namespace

OSStatus SaveFlavorsIntoFolder(const FSRef* folder, CFArrayRef flavorLists, CFStringRef title) {
    if (!IsFolder(folder))
        return noErr;
    if (!flavorLists)
        return paramErr;
    CFRef<CFStringRef> url(CopyURLStringFromFlavors(flavorLists));
    CFRef<CFStringRef> name(url ? CopyLocationName(flavorLists, url.get(), title)
                                : CopyClippingNameFromFlavors(flavorLists));
    CFRef<CFStringRef> extension(url ? CopyLocationFileExtension(url.get())
                                     : CopyClippingFileExtension(flavorLists));
    CFStringRef free = nullptr;
    OSStatus err = CopyFreeFileName(folder, name.get(), extension.get(), &free);
    if (REPORT(err))
        return err;
    CFRef<CFStringRef> fileName(free);
    FSRef file;
    err = url ? WriteLocationFile(url.get(), folder, fileName.get(), &file)
              : WriteClippingFile(flavorLists, folder, fileName.get(), &file);
    REPORT(err);
    return err;
}
