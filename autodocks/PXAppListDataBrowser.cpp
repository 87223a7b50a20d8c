#include "autodocks/PXAppListDataBrowser.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXProcessLookups.h"
#include "foundation/PXBundles.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/dragdrop/DragSources.h"
#include "platform/files/Files.h"
#include "platform/processes/Applications.h"

namespace {

constexpr OSType kUnknownCode = FourCC("????");
constexpr CFIndex kNameEntryCount = 1;
constexpr CFIndex kIdentifierIndex = 2;
const CFStringRef kNoCodeText = CFSTR("----");

Boolean IsUnknownPair(OSType type, OSType creator) {
    return (type == kUnknownCode && creator == kUnknownCode) || (type == 0 && creator == 0);
}

// One entry of a stored list as the list reads it: a name entry, or a code
// entry with or without an identifier; false for anything else.
struct AppListEntry {
    CFStringRef name = nullptr;
    CFStringRef type = nullptr;
    CFStringRef creator = nullptr;
    CFStringRef identifier = nullptr;
};

Boolean ReadEntry(CFTypeRef element, AppListEntry* entry) {
    if (!element || CFGetTypeID(element) != CFArrayGetTypeID())
        return false;
    auto array = static_cast<CFArrayRef>(element);
    const CFIndex count = CFArrayGetCount(array);
    if (count == kNameEntryCount) {
        entry->name = GetArrayStringAtIndex(array, 0);
        return entry->name != nullptr;
    }
    if (count < 2)
        return false;
    entry->type = GetArrayStringAtIndex(array, 0);
    entry->creator = GetArrayStringAtIndex(array, 1);
    entry->identifier =
        count > kIdentifierIndex ? GetArrayStringAtIndex(array, kIdentifierIndex) : nullptr;
    return entry->type && entry->creator && (count <= kIdentifierIndex || entry->identifier);
}

CFStringRef CodeText(OSType code) {
    return CreateCFStringFromOSType(code);
}

} // namespace

// ---- Rows -------------------------------------------------------------------

TAppListItem::TAppListItem(OSType type, OSType creator, CFStringRef bundleIdentifier,
                           CFStringRef name)
    : mType(type), mCreator(creator) {
    if (name)
        mName.reset(CFStringCreateCopy(nullptr, name));
    const Boolean unknown = type == kUnknownCode || type == 0;
    mTypeText.reset(unknown ? CFStringRef(CFRetain(kNoCodeText)) : CodeText(type));
    mCreatorText.reset(unknown ? CFStringRef(CFRetain(kNoCodeText)) : CodeText(creator));
    if (bundleIdentifier)
        mBundleIdentifier.reset(CFStringCreateCopy(nullptr, bundleIdentifier));
    FindIconAndName();
}

void TAppListItem::FindIconAndName() {
    if (mBundleIdentifier) {
        FSRef application;
        if (LSFindApplicationForInfo(mCreator, mBundleIdentifier, nullptr, &application, nullptr) ==
            noErr) {
            if (GetIconRefFromFSRef(&application, &mIcon, nullptr) != noErr)
                mIcon = nullptr;
            if (!mName)
                mName.reset(CopyFSRefNameAsCFString(&application, true));
        }
    }
    if (!mIcon && GetIconRef(kOnSystemDisk, mCreator, mType, &mIcon) != noErr)
        mIcon = nullptr;
    CFStringRef found = nullptr;
    if (!mName && CopyApplicationNameForTypeCreator(mType, mCreator, &found) == noErr)
        mName.reset(found);
}

TAppListItem::~TAppListItem() {
    if (mIcon)
        ReleaseIconRef(mIcon);
}

OSStatus TAppListItem::GetSetItemData(DataBrowserPropertyID property, LDataBrowserCell& cell,
                                      Boolean setValue) {
    if (setValue)
        return errDataBrowserPropertyNotSupported;
    CFStringRef text = nullptr;
    switch (property) {
    case kAppListNameProperty:
        cell.icon = mIcon;
        text = mName;
        break;
    case kAppListTypeProperty:
        text = mTypeText;
        break;
    case kAppListCreatorProperty:
        text = mCreatorText;
        break;
    case kAppListIdentifierProperty:
        text = mBundleIdentifier ? mBundleIdentifier.get() : CFSTR("-");
        break;
    default:
        return errDataBrowserPropertyNotSupported;
    }
    if (text)
        cell.text.reset(CFStringRef(CFRetain(text)));
    return noErr;
}

// ---- The list -----------------------------------------------------------------

TAppListDataBrowser::TAppListDataBrowser(PaneIDT id, const std::vector<LDataBrowserColumn>& columns,
                                         DataBrowserPropertyID sortProperty, UInt32 selectionFlags)
    : TSettingsListDataBrowser(id, columns, sortProperty, selectionFlags) {
    SetDropTargets({kPXSlotsTarget, kPXURIListTarget, kPXDirectSaveTarget});
}

Boolean TAppListDataBrowser::ContainsApp(OSType type, OSType creator, CFStringRef bundleIdentifier,
                                         CFStringRef name) const {
    LDataBrowserItemIterator rows(this, kDataBrowserItemAnyState);
    for (LDataBrowserItem* item = nullptr; rows.Next(item);) {
        auto* row = dynamic_cast<TAppListItem*>(item);
        if (!row)
            continue;
        Boolean matches;
        if (name && row->GetName())
            matches = CFStringIsEquivalent(name, row->GetName());
        else if (bundleIdentifier && row->GetBundleIdentifier())
            matches = CFStringIsEquivalent(bundleIdentifier, row->GetBundleIdentifier());
        else
            matches = type == row->GetType() && creator == row->GetCreator();
        if (matches)
            return true;
    }
    return false;
}

Boolean TAppListDataBrowser::AddApp(OSType type, OSType creator, CFStringRef bundleIdentifier,
                                    CFStringRef name) {
    if (ContainsApp(type, creator, bundleIdentifier, name))
        return false;
    AddItem(new TAppListItem(type, creator, bundleIdentifier, name));
    return true;
}

void TAppListDataBrowser::SetAppList(CFArrayRef list) {
    const CFIndex count = list ? CFArrayGetCount(list) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        AppListEntry entry;
        if (!ReadEntry(CFArrayGetValueAtIndex(list, i), &entry))
            continue;
        if (entry.name)
            AddApp(kAppListNoCode, kAppListNoCode, nullptr, entry.name);
        else
            AddApp(OSTypeFromCFString(entry.type), OSTypeFromCFString(entry.creator),
                   entry.identifier, nullptr);
    }
    std::vector<LDataBrowserItem*> items;
    GetItems(kDataBrowserItemAnyState, items);
    for (LDataBrowserItem* item : items) {
        auto* row = dynamic_cast<TAppListItem*>(item);
        if (row && (!list || !IsApplicationInList(row->GetType(), row->GetCreator(),
                                                  row->GetBundleIdentifier(), row->GetName(), list,
                                                  nullptr)))
            RemoveItem(row);
    }
    RefreshAll();
}

CFMutableArrayRef TAppListDataBrowser::CopyAppList() const {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!list)
        return nullptr;
    LDataBrowserItemIterator rows(this, kDataBrowserItemAnyState);
    for (LDataBrowserItem* item = nullptr; rows.Next(item);) {
        auto* row = dynamic_cast<TAppListItem*>(item);
        if (!row)
            continue;
        CFRef<CFMutableArrayRef> entry(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        if (!entry)
            continue;
        const Boolean byName =
            (!IsApplicationFileType(row->GetType()) || row->GetCreator() == kUnknownCode) &&
            !row->GetBundleIdentifier() && row->GetName();
        if (byName) {
            CFArrayAppendValue(entry, row->GetName());
        } else {
            CFRef<CFStringRef> type(CodeText(row->GetType()));
            CFRef<CFStringRef> creator(CodeText(row->GetCreator()));
            if (!type || !creator)
                continue;
            CFArrayAppendValue(entry, type);
            CFArrayAppendValue(entry, creator);
            if (row->GetBundleIdentifier())
                CFArrayAppendValue(entry, row->GetBundleIdentifier());
        }
        CFArrayAppendValue(list, entry);
    }
    return list;
}

Boolean TAppListDataBrowser::CompareItems(const LDataBrowserItem* item1,
                                          const LDataBrowserItem* item2,
                                          DataBrowserPropertyID sortProperty) const {
    auto* row1 = dynamic_cast<const TAppListItem*>(item1);
    auto* row2 = dynamic_cast<const TAppListItem*>(item2);
    if (!row1 || !row2)
        return false;
    switch (sortProperty) {
    case kAppListNameProperty:
        return ListTextSortsBefore(row1->GetName(), row2->GetName());
    case kAppListTypeProperty:
        return ListTextSortsBefore(row1->GetTypeText(), row2->GetTypeText());
    case kAppListCreatorProperty:
        return ListTextSortsBefore(row1->GetCreatorText(), row2->GetCreatorText());
    case kAppListIdentifierProperty:
        return ListTextSortsBefore(row1->GetBundleIdentifier(), row2->GetBundleIdentifier());
    default:
        return item1->GetID() < item2->GetID();
    }
}

// ---- Drops --------------------------------------------------------------------

namespace {

// What the file manager would say of a dropped file: its type, creator and
// whether it is an application.
struct DroppedFile {
    FSRef ref;
    Boolean isDirectory = false;
    LSItemInfoRecord info{};
};

Boolean ReadDroppedFile(const std::string& path, DroppedFile* file) {
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file->ref,
                      &file->isDirectory) != noErr)
        return false;
    return LSCopyItemInfoForRef(&file->ref, kLSRequestAllFlags | kLSRequestTypeCreator,
                                &file->info) == noErr;
}

// A file dropped on the list is taken when it is an application, or a plain
// file of no known kind (a program without a desktop entry).
Boolean FileIsAcceptable(const std::string& path) {
    DroppedFile file;
    if (!ReadDroppedFile(path, &file))
        return false;
    if (file.info.flags & kLSItemInfoIsApplication)
        return true;
    Boolean isDirectory = true;
    return IsUnknownPair(file.info.filetype, file.info.creator) &&
           FSIsDirectory(&file.ref, &isDirectory) == noErr && !isDirectory;
}

// A promised file's codes, known from its name alone.
void PromisedCodes(const std::string& name, OSType* type, OSType* creator) {
    const std::string suffix = ".desktop";
    const Boolean entry = name.size() > suffix.size() &&
                          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    *type = entry ? kPXTypeApplication : kUnknownCode;
    *creator = kUnknownCode;
}

} // namespace

Boolean TAppListDataBrowser::DragIsAcceptable(const LDataBrowserDrop& drop) {
    if (drop.data.hasSlots)
        return true;
    if (!drop.data.files.empty())
        return std::all_of(drop.data.files.begin(), drop.data.files.end(), FileIsAcceptable);
    if (drop.promisedNames.empty())
        return false;
    for (const std::string& name : drop.promisedNames) {
        OSType type = 0, creator = 0;
        PromisedCodes(name, &type, &creator);
        if (!IsUnknownPair(type, creator) && !IsApplicationFileType(type))
            return false;
    }
    return true;
}

Boolean TAppListDataBrowser::ReceiveDrop(const LDataBrowserDrop& drop) {
    if (drop.data.hasSlots)
        return ReceiveSlots(drop.data.slots);
    Boolean added = false;
    for (const std::string& path : drop.data.files)
        added = AddApplicationFile(path) || added;
    for (const std::string& name : drop.promisedNames)
        added = ReceivePromise(name) || added;
    return added;
}

Boolean TAppListDataBrowser::AddApplicationFile(const std::string& path) {
    DroppedFile file;
    if (!ReadDroppedFile(path, &file))
        return false;
    OSType type = file.info.filetype, creator = file.info.creator;
    CFRef<CFStringRef> displayName(CopyFSRefNameAsCFString(&file.ref, true));
    if (displayName)
        CacheApplicationName(type, creator, displayName);
    Boolean isPackage = false;
    FSIsBundle(&file.ref, nullptr, nullptr, nullptr, &isPackage, nullptr);
    // A desktop entry or a program file is this desktop's application
    // package: it names its identifier and its name.
    const Boolean applicationFile =
        !file.isDirectory && (file.info.flags & kLSItemInfoIsApplication);
    CFRef<CFStringRef> identifier, name;
    if (isPackage || applicationFile) {
        identifier.reset(CopyFSRefBundleIdentifier(&file.ref));
        name.reset(CopyFSRefBundleName(&file.ref));
        OSType packageType = 0, packageCreator = 0;
        if (GetPackageTypeAndCreator(&file.ref, &packageType, &packageCreator) == noErr &&
            packageType != kUnknownCode && packageType != 0) {
            type = packageType;
            creator = packageCreator;
        }
    }
    if (!AddApp(type, creator, identifier, name))
        return false;
    BroadcastValueMessage();
    return true;
}

Boolean TAppListDataBrowser::ReceivePromise(const std::string& promised) {
    OSType type = 0, creator = 0;
    PromisedCodes(promised, &type, &creator);
    if (!AddApp(type, creator, nullptr, nullptr))
        return false;
    BroadcastValueMessage();
    return true;
}

// The application a dragged slot stands for, added unless listed; true
// when added. Folders, documents and other items are no applications.
Boolean TAppListDataBrowser::AddSlotApplication(DockHandle dock, SlotPosition position,
                                                SInt16 layer) {
    OSType type = 0, creator = 0;
    if (GetSlotTypeCreator(dock, position, layer, &creator, &type) != noErr)
        return false;
    CFStringRef found = nullptr;
    if (IsProcessSlot(dock, position, layer)) {
        ProcessSerialNumber psn{};
        if (GetSlotProcessSerialNumber(dock, position, layer, &psn.highLongOfPSN,
                                       &psn.lowLongOfPSN) != noErr ||
            CopyProcessName(&psn, &found) != noErr)
            return false;
    } else if (!IsApplicationFileType(type) && !(type == kUnknownCode && creator == kUnknownCode)) {
        return false;
    } else if (CopySlotDisplayName(dock, position, layer, true, false, &found) != noErr) {
        return false;
    }
    CFRef<CFStringRef> name(found);
    if (name)
        CacheApplicationName(type, creator, name);
    // The slot keeps its identifier.
    CFStringRef identifier = nullptr;
    if (GetSlotIdentifier(dock, position, layer, &identifier) != noErr)
        identifier = nullptr;
    return AddApp(type, creator, identifier, name);
}

Boolean TAppListDataBrowser::ReceiveSlots(const PXSlotTransfer& slots) {
    Boolean added = false;
    ForEachTransferredSlot(slots, [&](DockHandle dock, SlotPosition position, SInt16 layer) {
        added = AddSlotApplication(dock, position, layer) || added;
    });
    if (added)
        BroadcastValueMessage();
    return added;
}

void RegisterAppListDataBrowser() {
    PXRegisterPaneClass(TAppListDataBrowser::class_ID, [](const PXLayoutObject& o) -> LPane* {
        return PXMakeDataBrowser<TAppListDataBrowser>(o);
    });
}
