/*
 * Writes the item in a dock slot out as a file in a given folder. SetSlotFromFile reads the slot,
 * WriteItemFile picks one of three forms (clipping, Internet location or alias), and the label and
 * hidden extension are then applied to the reference that comes back. The clipping and location
 * writers create an empty file, fill it, and delete it when filling fails. The two extension
 * functions sort flavours or a URL into a kind and look up its text in a string list.
 */
#include "items/PXSlotFiles.h"

#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "foundation/PXURLs.h"
#include "items/PXClippingFiles.h"
#include "items/PXClippingResources.h"
#include "items/PXSlotResolving.h"
#include "platform/cf/CFRef.h"

namespace {

// A new empty file of that name (never replacing one).
OSStatus CreateNewFile(const FSRef* folder, CFStringRef name, FSRef* file) {
    HFSUniStr255 unicode{};
    OSStatus err = CFStringToHFSUniStr255(name, &unicode, false);
    if (!err)
        err = FSCreateFileUnicode(folder, unicode.length, unicode.unicode, kFSCatInfoNone, nullptr,
                                  file, nullptr);
    return err;
}

// A flag counts only together with its data: a URL item whose url is null goes on to the alias
// branch. MakeAliasFile hands back no reference, so the new file is looked up by name to give the
// caller the same result as the other two writers.
OSStatus WriteItemFile(const SlotRecord& slot, DockHandle dock, SlotPosition position, SInt16 layer,
                       const FSRef* folder, CFStringRef name, FSRef* file) {
    if (slot.clippingItem && slot.clipping)
        return WriteClippingFile(slot.clipping, folder, name, file);
    if (slot.urlItem && slot.url)
        return WriteLocationFile(slot.url, folder, name, file);
    FSRef item;
    Boolean updated = false;
    OSStatus err = ResolveSlotToFile(dock, position, layer, &item, &updated, 0);
    if (!err)
        err = MakeAliasFile(&item, folder, name);
    if (!err)
        err = FSMakeFSRefFromCFString(name, folder, file);
    return err;
}

// The item's Finder label travels with its file.
void GiveLabel(const FSRef* file, UInt8 label) {
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(file, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr))
        return;
    FileInfo* finder = reinterpret_cast<FileInfo*>(info.finderInfo);
    // kColor masks bits 1 to 3 of the Finder flags, so the label moves up one bit and the other
    // flags keep their values. With old flags 0x400E, label 2 gives 0x4004.
    finder->finderFlags = UInt16((finder->finderFlags & ~kColor) | ((label << 1) & kColor));
    FSSetCatalogInfo(file, kFSCatInfoFinderInfo, &info);
}
// Item numbers in the kExtensionStrings list; they must stay in step with the order of its texts.
enum : SInt16 {
    kExtPictureClipping = 3,
    kExtTextClipping = 4,
    kExtSoundClipping = 5,
    kExtClipping = 6,
    kExtWebLocation = 7,
    kExtMailLocation = 8,
    kExtFileServerLocation = 9,
    kExtAppleTalkLocation = 10,
    kExtInternetLocation = 12,
    kExtFileLocation = 13,
    kExtFTPLocation = 14,
    kExtNewsLocation = 15
};
SInt16 ClippingExtensionItem(CFArrayRef flavours) {
    switch (GetClippingTypeForFlavors(flavours)) {
    case FourCC("clpp"):
        return kExtPictureClipping;
    case FourCC("clpt"):
        return kExtTextClipping;
    case FourCC("clps"):
        return kExtSoundClipping;
    default:
        return kExtClipping;
    }
}

SInt16 LocationExtensionItem(CFStringRef url) {
    switch (ClassifyURLScheme(url)) {
    case kURLClassHTTP:
        return kExtWebLocation;
    case kURLClassMail:
        return kExtMailLocation;
    case kURLClassAFP:
        return kExtFileServerLocation;
    case kURLClassAt:
        return kExtAppleTalkLocation;
    case kURLClassFile:
        return kExtFileLocation;
    case kURLClassFTP:
        return kExtFTPLocation;
    case kURLClassNews:
        return kExtNewsLocation;
    default:
        return kExtInternetLocation;
    }
}

// A new file holding the list; the file goes again when it cannot be written.
OSStatus WriteListFile(CFPropertyListRef list, const FSRef* folder, CFStringRef name, FSRef* file) {
    OSStatus err = CreateNewFile(folder, name, file);
    // Leaves before the delete below: after dupFNErr the name belongs to an item that was there
    // before and must stay.
    if (err)
        return err;
    FSRef written;
    err = WritePropertyListToFile(list, file, true, &written);
    if (err)
        FSDeleteObject(file);
    else
        *file = written;
    return err;
}

} // namespace

CFStringRef CopyClippingFileExtension(CFArrayRef flavorLists) {
    return CopyIndStringAsCFString(kExtensionStrings, ClippingExtensionItem(flavorLists));
}

CFStringRef CopyLocationFileExtension(CFStringRef url) {
    return CopyIndStringAsCFString(kExtensionStrings, LocationExtensionItem(url));
}

OSStatus WriteClippingFile(CFArrayRef flavorLists, const FSRef* folder, CFStringRef name,
                           FSRef* file) {
    if (!flavorLists || !folder || !name || !file)
        return paramErr;
    std::vector<UInt8> fork;
    // The fork is built in memory before the file is created, so flavours that cannot be turned
    // into a fork leave nothing in the folder.
    OSStatus err = PXBuildResourceFork(MakeClippingResourceEntries(flavorLists), 0, fork);
    if (!err)
        err = CreateNewFile(folder, name, file);
    if (err)
        return err;
    // The bytes reach the new file through a synced temporary exchanged with
    // it, so no half-written clipping is ever left under the name.
    FSRef written;
    err = SafeSaveFileData(file, fork.data(), Size(fork.size()), &written);
    if (err)
        FSDeleteObject(file);
    else
        *file = written;
    return err;
}

OSStatus WriteLocationFile(CFStringRef url, const FSRef* folder, CFStringRef name, FSRef* file) {
    if (!url || !folder || !name || !file)
        return paramErr;
    const void* key = CFSTR("URL");
    const void* value = url;
    CFRef<CFDictionaryRef> location(CFDictionaryCreate(nullptr, &key, &value, 1,
                                                       &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks));
    return location ? WriteListFile(location.get(), folder, name, file) : memFullErr;
}

OSStatus SetSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                         CFStringRef name) {
    const SlotRecord* record = GetSlotRecord(dock, position, layer);
    if (!record || !folder || !name)
        return paramErr;
    if (record->creator == kEmptySlotCode)
        return noErr;
    // Copied by value: writing an alias resolves the slot, and the label is afterwards read from
    // this copy, not through a pointer taken before that.
    const SlotRecord slot = *record;
    FSRef file;
    OSStatus err = WriteItemFile(slot, dock, position, layer, folder, name, &file);
    if (err)
        return err;
    // Label 0 needs no write on a new file. Failures to label or to hide the extension are not
    // passed on, since the item's content is already on disk.
    if (slot.label)
        GiveLabel(&file, slot.label);
    LSSetExtensionHiddenForRef(&file, true);
    return noErr;
}
