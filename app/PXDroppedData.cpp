/*
 * Turns dropped flavours into something a folder or an application can use. For a folder,
 * SaveFlavorsIntoFolder writes one location or clipping file. For an application,
 * ApplicationDropKind first decides between address and contents, and its answer matches
 * OpenURLWithApplication or OpenContentsWithApplication. The contents path takes each list by
 * itself, picks a flavour by the order of kFlavorContentTypes, writes the files and then opens
 * them. Strings and arrays from the Copy functions are owned by the caller and held in CFRef.
 */
#include "app/PXDroppedData.h"

#include <cstring>
#include <string>
#include <vector>

#include "autodocks/PXFileManagerRequests.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "foundation/PXURLs.h"
#include "items/PXDraggedSlots.h"
#include "items/PXFlavorLists.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Launch.h"
#include "settings/PXPrefs.h"

// Its value is tested as a condition in SaveFlavorsIntoFolder, so it must stay an expression.
#define REPORT(err) ReportError((err), "PXDroppedData", __LINE__)

namespace {

// The name of a location file when nothing better is known.
constexpr SInt16 kStrUntitledLocation = 90;

// A null reference, a failed query and a plain file all count as not a folder.
bool IsFolder(const FSRef* ref) {
    Boolean folder = false;
    return ref && FSIsDirectory(ref, &folder) == noErr && folder;
}

// The location's name: the title given, else the URL's title flavour, else
// its host, else the general name.
CFStringRef CopyLocationName(CFArrayRef lists, CFStringRef url, CFStringRef title) {
    // The title is copied although it could be returned as it is, because the caller releases the
    // result in every case. An empty title counts as none.
    if (title && CFStringGetLength(title) > 0)
        return CFStringCreateCopy(nullptr, title);
    CFRef<CFStringRef> held(CopyURLTitleFromFlavors(lists));
    if (!held || CFStringGetLength(held) == 0)
        held.reset(CopyURLHostName(url));
    // Gives up ownership so that the name outlives held.
    CFStringRef name = held.release();
    return name ? name : CopyIndStringAsCFString(kPXMainStringList, kStrUntitledLocation);
}

// A free, path-safe name for the file in the folder.
OSStatus CopyFreeFileName(const FSRef* folder, CFStringRef name, CFStringRef extension,
                          CFStringRef* fileName) {
    // The name is made safe before the search for a free one; changing it afterwards could bring
    // back a name already in use.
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
    // Whether there is a URL decides the name, the extension and the writer below. All three must
    // go by the same test, or a file would get the wrong kind's extension.
    CFRef<CFStringRef> url(CopyURLStringFromFlavors(flavorLists));
    CFRef<CFStringRef> name(url ? CopyLocationName(flavorLists, url.get(), title)
                                : CopyClippingNameFromFlavors(flavorLists));
    CFRef<CFStringRef> extension(url ? CopyLocationFileExtension(url.get())
                                     : CopyClippingFileExtension(flavorLists));
    CFStringRef free = nullptr;
    OSStatus err = CopyFreeFileName(folder, name.get(), extension.get(), &free);
    if (REPORT(err))
        return err;
    // Takes ownership only after the error check, once the name has been found.
    CFRef<CFStringRef> fileName(free);
    FSRef file;
    err = url ? WriteLocationFile(url.get(), folder, fileName.get(), &file)
              : WriteClippingFile(flavorLists, folder, fileName.get(), &file);
    REPORT(err);
    return err;
}

namespace {

// The content types of the flavours an application can be handed.
struct FlavorContentType {
    OSType flavor;
    const char* contentType;
};
// The order is the order of preference: when an item holds both 'utxt' and 'TEXT' and the
// application takes plain text, the Unicode flavour is used.
constexpr FlavorContentType kFlavorContentTypes[] = {
    {FourCC("utxt"), "text/plain"},      {FourCC("TEXT"), "text/plain"},
    {FourCC("PNGf"), "image/png"},       {FourCC("JPEG"), "image/jpeg"},
    {FourCC("GIFf"), "image/gif"},       {FourCC("TIFF"), "image/tiff"},
    {FourCC("PDF "), "application/pdf"},
};

// The flavour's bytes as a file of its content type holds them: text as
// UTF-8, anything else unchanged.
std::string FileBytesOf(OSType flavor, CFDataRef data) {
    const auto* p = reinterpret_cast<const char*>(CFDataGetBytePtr(data));
    const size_t n = size_t(CFDataGetLength(data));
    if (flavor != FourCC("utxt"))
        return std::string(p, n);
    // Whole units only: 5 bytes give 5 / 2 = 2 units, and the odd last byte is dropped. The bytes
    // are copied because the data need not be aligned for UniChar.
    std::vector<UniChar> units(n / sizeof(UniChar));
    if (!units.empty())
        std::memcpy(units.data(), p, units.size() * sizeof(UniChar));
    CFRef<CFStringRef> text(
        CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
    return text ? PXStringUTF8(text.get()) : std::string();
}

// The item's first flavour the application takes; null when none.
const FlavorContentType* TakenFlavor(const FSRef* application, CFArrayRef item) {
    for (const FlavorContentType& each : kFlavorContentTypes) {
        CFRef<CFDataRef> data(CopyFlavorData(item, each.flavor));
        if (data && PXApplicationDeclaresContentType(application, each.contentType))
            return &each;
    }
    return nullptr;
}

// Wraps one list in an array of its own, so that functions which search a whole set of lists look
// at this one alone. The new array retains the list.
CFArrayRef CopyItem(CFArrayRef flavorLists, CFIndex i) {
    const void* list = CFArrayGetValueAtIndex(flavorLists, i);
    return CFArrayCreate(nullptr, &list, 1, &kCFTypeArrayCallBacks);
}

} // namespace

Boolean ApplicationTakesContents(const FSRef* application, CFArrayRef flavorLists) {
    if (!application || !flavorLists)
        return false;
    for (CFIndex i = 0; i < CFArrayGetCount(flavorLists); ++i)
        if (CFRef<CFArrayRef> item(CopyItem(flavorLists, i)); TakenFlavor(application, item.get()))
            return true;
    return false;
}

OSStatus OpenContentsWithApplication(const FSRef* application, CFArrayRef flavorLists) {
    if (!application || !flavorLists)
        return paramErr;
    // Works in two rounds, writing first and opening second, so a failed write ends the call
    // before the application has been sent anything.
    std::vector<std::string> written;
    FSRef folder;
    OSStatus err = noErr;
    for (CFIndex i = 0; i < CFArrayGetCount(flavorLists) && !err; ++i) {
        CFRef<CFArrayRef> item(CopyItem(flavorLists, i));
        const FlavorContentType* taken = TakenFlavor(application, item.get());
        CFRef<CFDataRef> data(taken ? CopyFlavorData(item.get(), taken->flavor) : nullptr);
        // The temporary folder is asked for only when the first file is about to be written. If
        // that fails, err is set here, and the loop's own condition ends it after the continue. A
        // list without a usable flavour is just skipped.
        if (!data || (written.empty() && (err = GetDragTemporaryFolder(&folder))))
            continue;
        const std::string bytes = FileBytesOf(taken->flavor, data.get());
        std::string path;
        err = PXWriteDroppedContent(&folder, taken->contentType, bytes.data(), bytes.size(), &path);
        if (!err)
            written.push_back(path);
    }
    if (err)
        return err;
    if (written.empty())
        return dragNotAcceptedErr;
    // Stops at the first file that fails to open; files before it have already been handed over.
    for (const std::string& path : written) {
        FSRef file;
        if ((err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr)) ||
            (err = OpenFileWithApplication(&file, application)))
            return err;
    }
    return noErr;
}

namespace {

// Whether the application's desktop entry names the handler type of the
// address's scheme.
bool ApplicationHandlesScheme(const FSRef* application, CFStringRef url) {
    const std::string address = PXStringUTF8(url);
    // Only the part before the first colon counts: for an address that starts with "ftp:", colon
    // is 3 and the type becomes x-scheme-handler/ftp. Without a colon, or with one at the very
    // start, there is no scheme to ask about.
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    const std::string type = "x-scheme-handler/" + address.substr(0, colon);
    return PXApplicationDeclaresContentType(application, type.c_str());
}

} // namespace

PXApplicationDrop ApplicationDropKind(const FSRef* application, CFArrayRef flavorLists,
                                      Boolean force) {
    if (!application || !flavorLists)
        return PXApplicationDrop::kNone;
    CFRef<CFStringRef> url(CopyURLStringFromFlavors(flavorLists));
    if (url && ApplicationHandlesScheme(application, url.get()))
        return PXApplicationDrop::kAddress;
    // Comes before the forced address: an application that declares text/plain but not the scheme
    // gets a dropped URL as contents, even with force.
    if (ApplicationTakesContents(application, flavorLists))
        return PXApplicationDrop::kContents;
    if (url && (force || !gPrefs.CheckFileTypes))
        return PXApplicationDrop::kAddress;
    return PXApplicationDrop::kNone;
}

OSStatus OpenURLWithApplication(const FSRef* application, CFArrayRef flavorLists) {
    if (!application || !flavorLists)
        return paramErr;
    CFRef<CFStringRef> text(CopyURLStringFromFlavors(flavorLists));
    // Text that cannot be made into a URL ends the same way as no text at all, with
    // dragNotAcceptedErr.
    CFRef<CFURLRef> url(text ? CFURLCreateWithString(nullptr, text.get(), nullptr) : nullptr);
    if (!url)
        return dragNotAcceptedErr;
    CFRef<CFURLRef> app(CFURLCreateFromFSRef(nullptr, application));
    const void* item = url.get();
    CFRef<CFArrayRef> items(CFArrayCreate(nullptr, &item, 1, &kCFTypeArrayCallBacks));
    if (!app || !items)
        return memFullErr;
    // The record only borrows these references; app and items keep them alive until the call has
    // returned.
    LSLaunchURLSpec launch = {app.get(), items.get(), nullptr, kLSLaunchDefaults, nullptr};
    return LSOpenFromURLSpec(&launch, nullptr);
}
