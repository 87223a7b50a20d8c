/*
 * Converts between flavour lists held as CF arrays and the resources that carry them in a file, in
 * both directions. For writing, the lists or a URL first become entries in memory, and AddEntries
 * then adds these to the current resource file one by one. For reading, the fork is parsed into
 * entries first, and each 'drag' index is then resolved against that whole set. DragIndex and
 * CopyIndexedList must agree on the byte offsets within an index.
 */
#include "items/PXClippingResources.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "items/PXFlavorLists.h"
#include "platform/cf/CFRef.h"
#include "platform/core/ByteOrder.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ResType kDragResource = FourCC("drag");
constexpr SInt16 kFirstDragID = 128;
constexpr SInt16 kFirstDataID = 256;
constexpr size_t kDragHeaderSize = 16;
constexpr size_t kDragEntrySize = 16;
constexpr UInt32 kDragVersion = 1;
constexpr size_t kMaxLocationBytes = 255;
const unsigned char kEmptyName[1] = {0};

#define REPORT(err) ReportError((err), "PXClippingResources", __LINE__)

PXResourceEntry MakeEntry(ResType type, SInt16 id, std::vector<UInt8> data) {
    PXResourceEntry entry;
    entry.type = type;
    entry.id = id;
    entry.data = std::move(data);
    return entry;
}

// The bytes of a flavour's data, inflated when it is in the compressed
// handle form; false when it is damaged.
bool FlavorBytes(CFDataRef data, std::vector<UInt8>* bytes) {
    // A null handle counts as damage unless the data has no bytes at all; empty data is a valid
    // flavour and gives an empty vector.
    Handle h = CopyHandleFromCFData(data);
    if (!h)
        return CFDataGetLength(data) == 0 && (bytes->clear(), true);
    bytes->assign(reinterpret_cast<const UInt8*>(*h),
                  reinterpret_cast<const UInt8*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    return true;
}

// The 'drag' header and entries for the types, all under one data id.
std::vector<UInt8> DragIndex(const std::vector<ResType>& types, SInt16 dataID) {
    // The zero fill supplies the reserved fields, so just the version, count, types and ids are
    // put in. Two types with data id 256 make 48 bytes: the types stand at offsets 16 and 32, the
    // ids at 22 and 38.
    std::vector<UInt8> index(kDragHeaderSize + kDragEntrySize * types.size(), 0);
    PXPutBig32(&index[0], kDragVersion);
    PXPutBig32(&index[12], UInt32(types.size()));
    for (size_t i = 0; i < types.size(); ++i) {
        const size_t at = kDragHeaderSize + kDragEntrySize * i;
        PXPutBig32(&index[at], types[i]);
        PXPutBig16(&index[at + 6], UInt16(dataID));
    }
    return index;
}

// One list's data resources and its index; false when none of its flavours
// is usable.
bool AppendListEntries(CFArrayRef list, SInt16 dragID, SInt16 dataID,
                       std::vector<PXResourceEntry>* entries) {
    // A type is noted here exactly when its data entry is appended, so the index matches the
    // entries, and a false result means that nothing was appended.
    std::vector<ResType> types;
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
        auto flavor = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
        if (!flavor || CFGetTypeID(flavor) != CFDictionaryGetTypeID())
            continue;
        auto type = static_cast<CFStringRef>(CFDictionaryGetValue(flavor, kPXFlavorTypeKey));
        auto data = static_cast<CFDataRef>(CFDictionaryGetValue(flavor, kPXFlavorDataKey));
        std::vector<UInt8> bytes;
        if (!type || CFGetTypeID(type) != CFStringGetTypeID() || !data ||
            CFGetTypeID(data) != CFDataGetTypeID() || !FlavorBytes(data, &bytes))
            continue;
        types.push_back(OSTypeFromCFString(type));
        entries->push_back(MakeEntry(types.back(), dataID, std::move(bytes)));
    }
    if (types.empty())
        return false;
    entries->push_back(MakeEntry(kDragResource, dragID, DragIndex(types, dataID)));
    return true;
}

// Adds the entry's bytes as a resource of the current file and writes it.
OSStatus AddEntry(const PXResourceEntry& entry) {
    // The handle is this function's until SafeAddResource succeeds, so a failed add disposes of
    // it. After that it is a resource, and is given up with ReleaseResource instead.
    Handle h = NewHandle(Size(entry.data.size()));
    if (!h)
        return memFullErr;
    if (!entry.data.empty())
        std::memcpy(*h, entry.data.data(), entry.data.size());
    const OSStatus err = SafeAddResource(h, entry.type, entry.id, kEmptyName);
    if (err) {
        DisposeHandle(h);
        return err;
    }
    // The bytes must reach the file before the release, which gives up the memory that holds them.
    WriteResource(h);
    ReleaseResource(h);
    return noErr;
}

// Adds the entries; a data resource that cannot be added leaves its flavour
// out, a 'drag' resource that cannot be added is reported and returned.
OSStatus AddEntries(const std::vector<PXResourceEntry>& entries) {
    // Each list's index follows its data entries, so an earlier data failure is overwritten by the
    // result of the index, and success is returned when the indexes went in.
    OSStatus last = noErr;
    for (const PXResourceEntry& entry : entries) {
        last = AddEntry(entry);
        if (last && entry.type == kDragResource) {
            REPORT(last);
            return last;
        }
    }
    return last;
}

// The first match wins. The pointer leads into the caller's vector and holds only while that
// vector is unchanged.
const PXResourceEntry* FindEntry(const std::vector<PXResourceEntry>& all, ResType type, SInt16 id) {
    for (const PXResourceEntry& entry : all)
        if (entry.type == type && entry.id == id)
            return &entry;
    return nullptr;
}

// The flavours one 'drag' resource indexes, as far as its size allows.
CFMutableArrayRef CopyIndexedList(const PXResourceEntry& index,
                                  const std::vector<PXResourceEntry>& all,
                                  Boolean includeFileReferences) {
    // The count in the header is limited to the entries that are really there: 50 bytes have room
    // for (50 - 16) / 16 = 2, so a header claiming 5 still gives 2. With fewer than 16 bytes the
    // count field is not read at all.
    const size_t fits = index.data.size() > kDragHeaderSize
                            ? (index.data.size() - kDragHeaderSize) / kDragEntrySize
                            : 0;
    const size_t count = index.data.size() >= kDragHeaderSize
                             ? std::min<size_t>(PXGetBig32(&index.data[12]), fits)
                             : 0;
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (size_t i = 0; list && i < count; ++i) {
        const size_t at = kDragHeaderSize + kDragEntrySize * i;
        const ResType type = PXGetBig32(&index.data[at]);
        const SInt16 id = SInt16(PXGetBig16(&index.data[at + 6]));
        // Type and id are both needed, because the flavours of one list share a single data id.
        const PXResourceEntry* data = FindEntry(all, type, id);
        if (!data || (!includeFileReferences && IsFileReferenceFlavor(type)))
            continue;
        CFRef<CFStringRef> name(CreateCFStringFromOSType(type));
        CFRef<CFDataRef> bytes(
            CFDataCreate(nullptr, data->data.data(), CFIndex(data->data.size())));
        const void* keys[] = {kPXFlavorTypeKey, kPXFlavorDataKey};
        const void* values[] = {name.get(), bytes.get()};
        CFRef<CFDictionaryRef> flavor(CFDictionaryCreate(nullptr, keys, values, 2,
                                                         &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks));
        if (flavor)
            CFArrayAppendValue(list, flavor.get());
    }
    return list;
}

} // namespace

std::vector<PXResourceEntry> MakeClippingResourceEntries(CFArrayRef flavorLists) {
    std::vector<PXResourceEntry> entries;
    if (!flavorLists || CFGetTypeID(flavorLists) != CFArrayGetTypeID())
        return entries;
    // Both ids advance together, and only past a list that produced entries. If the second of
    // three lists is unusable, the third gets 129 and 257, without a gap.
    SInt16 dragID = kFirstDragID, dataID = kFirstDataID;
    for (CFIndex i = 0; i < CFArrayGetCount(flavorLists); ++i) {
        auto list = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(flavorLists, i));
        if (list && CFGetTypeID(list) == CFArrayGetTypeID() &&
            AppendListEntries(list, dragID, dataID, &entries))
            ++dragID, ++dataID;
    }
    return entries;
}

std::vector<PXResourceEntry> MakeURLResourceEntries(CFStringRef url) {
    std::vector<UInt8> bytes;
    CFIndex used = 0;
    // The first CFStringGetBytes call has no buffer and just measures. With no loss byte it stops
    // at a character the encoding lacks, so a result below the length means that the URL cannot be
    // stored whole. A URL of 255 bytes is kept, one of 256 is stored as empty data, as is a null
    // URL.
    const CFIndex length = url ? CFStringGetLength(url) : 0;
    if (url &&
        CFStringGetBytes(url, CFRangeMake(0, length), GetAppTextEncoding(), 0, false, nullptr, 0,
                         &used) == length &&
        size_t(used) <= kMaxLocationBytes) {
        bytes.resize(size_t(used));
        CFStringGetBytes(url, CFRangeMake(0, length), GetAppTextEncoding(), 0, false, bytes.data(),
                         used, nullptr);
    }
    const std::vector<ResType> types = {FourCC("TEXT"), FourCC("url ")};
    return {MakeEntry(types[0], kFirstDataID, bytes), MakeEntry(types[1], kFirstDataID, bytes),
            MakeEntry(kDragResource, kFirstDragID, DragIndex(types, kFirstDataID))};
}

OSStatus WriteClippingResources(CFArrayRef flavorLists) {
    return AddEntries(MakeClippingResourceEntries(flavorLists));
}

OSStatus WriteURLResources(CFStringRef url) {
    return AddEntries(MakeURLResourceEntries(url));
}

CFArrayRef CopyFlavorListsFromResourceFork(const std::vector<UInt8>& fork,
                                           Boolean includeFileReferences) {
    std::vector<PXResourceEntry> all;
    if (fork.empty() || PXParseResourceFork(fork.data(), fork.size(), all) != noErr)
        return nullptr;
    CFRef<CFMutableArrayRef> lists(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const PXResourceEntry& entry : all) {
        if (entry.type != kDragResource || !lists)
            continue;
        CFRef<CFMutableArrayRef> list(CopyIndexedList(entry, all, includeFileReferences));
        if (list && CFArrayGetCount(list) > 0)
            CFArrayAppendValue(lists, list.get());
    }
    // The caller owns the array returned here; when no list was gathered, the CFRef releases the
    // empty one.
    return lists && CFArrayGetCount(lists) > 0 ? lists.release() : nullptr;
}
