/*
 * Runs two lists of files that differ in what an entry is: an item description in one, a file
 * reference in the other. The shared class accepts drops, turns each file or slot into an entry
 * with the subclass's CopyEntry methods, refuses one that SameEntry finds already listed, and has
 * MakeItem build the row. A row works out its name, path and icon once, when it is made, and
 * answers the list from those fields. AddFile and ReceiveSlots send the value message after an
 * addition; AddEntry leaves that to its callers.
 */
#include "settingsui/PXItemListDataBrowsers.h"

#include "dockwindow/PXAutomaticDockLists.h"
#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotResolving.h"
#include "model/PXRecordIcons.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertyCodes.h"

namespace {

constexpr SInt16 kUnknownNameText = 57; // of string list 128
constexpr SInt16 kNoPathText = 215;     // of string list 128
constexpr OSType kGenericDocumentIcon = FourCC("docu");

CFURLPathStyle ShownPathStyle() {
    return gPrefs.UseSlashesInsteadOfColons ? kCFURLPOSIXPathStyle : kCFURLHFSPathStyle;
}

// The description's value under the key of code when it has that type.
CFTypeRef DescriptionValue(CFDictionaryRef description, OSType code, CFTypeID type) {
    // The type is checked here so that callers can cast the value directly. The value still
    // belongs to the description, and a caller that keeps it must retain it.
    CFStringRef key = KeyForPropertyCode(code);
    CFTypeRef value = key ? CFDictionaryGetValue(description, key) : nullptr;
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

// The path of a file URL string in the shown style; null when it is none.
CFStringRef CopyPathOfURLString(CFStringRef text) {
    // Text that cannot be read as a URL gives null, and the row then falls back to the "no path"
    // string.
    CFRef<CFURLRef> url(CFURLCreateWithString(nullptr, text, nullptr));
    return url ? CFURLCopyFileSystemPath(url, ShownPathStyle()) : nullptr;
}

} // namespace

// ---- Rows -------------------------------------------------------------------

TFileListItem::TFileListItem(CFTypeRef entry) : mEntry(entry ? CFRetain(entry) : nullptr) {}

TFileListItem::~TFileListItem() {
    // The icon calls give a reference that must be released by hand.
    if (mIcon)
        ReleaseIconRef(mIcon);
}

void TFileListItem::DescribeFile(const FSRef& file) {
    mName.reset(CopyFSRefNameAsCFString(&file, true));
    mPath.reset(CopyFSRefPathAsCFString(&file, ShownPathStyle()));
    // A null icon is what lets the later fallbacks know that one is still needed.
    if (GetIconRefFromFSRef(&file, &mIcon, nullptr) != noErr)
        mIcon = nullptr;
}

// Fills only what is still empty, so it must come after every other source has been tried.
void TFileListItem::FillDefaults() {
    if (!mIcon &&
        GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericDocumentIcon, &mIcon) != noErr)
        mIcon = nullptr;
    if (!mPath)
        mPath.reset(CopyIndStringAsCFString(128, kNoPathText));
    if (!mName)
        mName.reset(CopyIndStringAsCFString(128, kUnknownNameText));
}

OSStatus TFileListItem::GetSetItemData(DataBrowserPropertyID property, LDataBrowserCell& cell,
                                       Boolean setValue) {
    // The columns can only be read; an attempt to edit a cell is refused.
    if (setValue)
        return errDataBrowserPropertyNotSupported;
    CFStringRef text = nullptr;
    if (property == kItemListNameProperty) {
        cell.icon = mIcon;
        text = mName;
    } else if (property == kItemListPathProperty) {
        text = mPath;
    } else {
        return errDataBrowserPropertyNotSupported;
    }
    // The cell takes over a reference of its own, so the row's text must be retained first.
    if (text)
        cell.text.reset(CFStringRef(CFRetain(text)));
    return noErr;
}

// Tries the sources in order: the file itself, then what the description has stored, then the
// defaults. If the file is gone, the row can still show the stored name, the path from the stored
// URL and the stored icon.
TSlotDataListItem::TSlotDataListItem(CFDictionaryRef description) : TFileListItem(description) {
    CFRef<CFMutableDictionaryRef> reference(CopyFileRefDictFromDescription(description));
    FSRef file;
    if (reference && ResolveFileReference(reference.get(), &file))
        DescribeFile(file);
    // Each part is tested by itself, since a file that was found may still have failed to give one
    // of them.
    if (!mName)
        if (CFTypeRef name = DescriptionValue(description, FourCC("pnam"), CFStringGetTypeID()))
            mName.reset(CFStringRef(CFRetain(name)));
    if (!mPath)
        if (CFTypeRef url = DescriptionValue(description, FourCC("pURL"), CFStringGetTypeID()))
            mPath.reset(CopyPathOfURLString(static_cast<CFStringRef>(url)));
    if (!mIcon)
        if (CFTypeRef data = DescriptionValue(description, FourCC("Icon"), CFDataGetTypeID())) {
            auto family = static_cast<CFDataRef>(data);
            if (GetIconRefFromIconFamilyPtr(CFDataGetBytePtr(family), CFDataGetLength(family),
                                            &mIcon) != noErr)
                mIcon = nullptr;
        }
    FillDefaults();
}

TItemListItem::TItemListItem(FileReference reference) : TFileListItem(reference) {
    FSRef file;
    if (reference && ResolveFileReference(reference, &file))
        DescribeFile(file);
    // A reference whose file cannot be found may still give a name; path and icon then come from
    // the defaults.
    if (!mName && reference)
        mName.reset(CopyFileReferenceName(reference));
    FillDefaults();
}

// ---- The shared list ----------------------------------------------------------

TFileListDataBrowser::TFileListDataBrowser(PaneIDT id,
                                           const std::vector<LDataBrowserColumn>& columns,
                                           DataBrowserPropertyID sortProperty,
                                           UInt32 selectionFlags)
    : TSettingsListDataBrowser(id, columns, sortProperty, selectionFlags) {
    SetIncludesFrameAndFocus(false);
    SetDropTargets({kPXSlotsTarget, kPXURIListTarget});
}

Boolean TFileListDataBrowser::CompareItems(const LDataBrowserItem* item1,
                                           const LDataBrowserItem* item2,
                                           DataBrowserPropertyID sortProperty) const {
    auto* row1 = dynamic_cast<const TFileListItem*>(item1);
    auto* row2 = dynamic_cast<const TFileListItem*>(item2);
    if (row1 && row2 && sortProperty == kItemListNameProperty)
        return ListTextSortsBefore(row1->GetName(), row2->GetName());
    if (row1 && row2 && sortProperty == kItemListPathProperty)
        return ListTextSortsBefore(row1->GetPath(), row2->GetPath());
    // Rows of another class, or another sort property, are ordered by address: an arbitrary order,
    // but one that stays the same while the rows exist.
    return item1 < item2;
}

Boolean TFileListDataBrowser::ContainsEntry(CFTypeRef entry) const {
    LDataBrowserItemIterator rows(this, kDataBrowserItemAnyState);
    for (LDataBrowserItem* item = nullptr; rows.Next(item);) {
        auto* row = dynamic_cast<TFileListItem*>(item);
        if (row && SameEntry(row->GetEntry(), entry))
            return true;
    }
    return false;
}

Boolean TFileListDataBrowser::AddEntry(CFTypeRef entry) {
    // A null entry means that the file or slot could not be turned into one. The row retains the
    // entry for itself, so the caller still releases its own reference.
    if (!entry || ContainsEntry(entry))
        return false;
    AddItem(MakeItem(entry));
    return true;
}

// Slots are accepted at once, whatever else the drag holds. Otherwise there must be at least one
// file and nothing else: two files and a link are refused together.
Boolean TFileListDataBrowser::DragIsAcceptable(const LDataBrowserDrop& drop) {
    if (drop.data.hasSlots)
        return true;
    // Every item must be a file: a link or a text among the files refuses
    // the drag whole.
    const Boolean others = drop.data.flavorLists && CFArrayGetCount(drop.data.flavorLists) > 0;
    return !drop.data.files.empty() && !others && drop.promisedNames.empty() && drop.rows.empty();
}

Boolean TFileListDataBrowser::ReceiveDrop(const LDataBrowserDrop& drop) {
    if (drop.data.hasSlots)
        return ReceiveSlots(drop.data.slots);
    Boolean added = false;
    for (const std::string& path : drop.data.files) {
        FSRef file;
        // A path that leads to no file is skipped and the remaining ones are still tried.
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr) != noErr)
            continue;
        // AddFile must stand first: with the operands exchanged, || would skip every file after
        // the first one added.
        added = AddFile(file) || added;
    }
    return added;
}

Boolean TFileListDataBrowser::AddFile(const FSRef& file) {
    CFRef<CFTypeRef> entry(CopyEntryForFile(file));
    if (!AddEntry(entry.get()))
        return false;
    // Sent for each file, so a drop of three new files sends three messages.
    BroadcastValueMessage();
    return true;
}

Boolean TFileListDataBrowser::ReceiveSlots(const PXSlotTransfer& slots) {
    Boolean added = false;
    ForEachTransferredSlot(slots, [&](DockHandle dock, SlotPosition position, SInt16 layer) {
        CFRef<CFTypeRef> entry(CopyEntryForSlot(dock, position, layer));
        // Leaves only this slot's turn; the walk goes on with the next one.
        if (!AddEntry(entry.get()))
            return;
        added = true;
        // The subclass chooses when to tell: for three new slots, either three messages, each sent
        // before the next slot is read, or a single one at the end.
        if (TellsAfterEachSlot())
            BroadcastValueMessage();
    });
    if (added && !TellsAfterEachSlot())
        BroadcastValueMessage();
    return added;
}

// ---- Item descriptions ----------------------------------------------------------

namespace {

// A checked cast: null or a value of another type gives null.
CFDictionaryRef AsDescription(CFTypeRef value) {
    return value && CFGetTypeID(value) == CFDictionaryGetTypeID()
               ? static_cast<CFDictionaryRef>(value)
               : nullptr;
}

} // namespace

CFTypeRef TSlotDataListDataBrowser::CopyEntryForFile(const FSRef& file) {
    return CopyItemDescriptionForFile(&file, false, false, false, false, true, true, false);
}

CFTypeRef TSlotDataListDataBrowser::CopyEntryForSlot(DockHandle dock, SlotPosition position,
                                                     SInt16 layer) {
    FSRef file;
    // A slot that refers to no file, or whose file cannot be resolved, gives null, which AddEntry
    // turns down. The slot's file is then described just like a dropped file, so both ways of
    // adding it can be compared as duplicates.
    if (!SlotRefersToFile(dock, position, layer, false) ||
        ResolveSlotQuietly(dock, position, layer, &file) != noErr)
        return nullptr;
    return CopyEntryForFile(file);
}

Boolean TSlotDataListDataBrowser::SameEntry(CFTypeRef a, CFTypeRef b) const {
    // A value that is not a dictionary matches nothing, not even itself.
    CFDictionaryRef da = AsDescription(a), db = AsDescription(b);
    return da && db && IsSameItemDescription(da, db);
}

TFileListItem* TSlotDataListDataBrowser::MakeItem(CFTypeRef entry) {
    return new TSlotDataListItem(AsDescription(entry));
}

// Brings the list into line with the array without rebuilding it. With A and B listed and an array
// of B and C, C is added, A is removed and the row of B stays as it is. Duplicates in the array
// give one row.
void TSlotDataListDataBrowser::SetItemsFromArray(CFArrayRef descriptions) {
    const CFIndex count = descriptions ? CFArrayGetCount(descriptions) : 0;
    for (CFIndex i = 0; i < count; ++i)
        if (CFDictionaryRef description = AsDescription(CFArrayGetValueAtIndex(descriptions, i)))
            AddEntry(description);
    // The rows are gathered into a vector first, so that removing one does not disturb a walk
    // through the list.
    std::vector<LDataBrowserItem*> items;
    GetItems(kDataBrowserItemAnyState, items);
    for (LDataBrowserItem* item : items) {
        auto* row = dynamic_cast<TSlotDataListItem*>(item);
        if (row && !FindItemDescriptionInArray(descriptions, row->GetDescription(), nullptr))
            RemoveItem(row);
    }
    RefreshAll();
}

// The array retains the descriptions, and the caller must release the array. Null is returned when
// it cannot be created.
CFMutableArrayRef TSlotDataListDataBrowser::CopyItemsAsArray() const {
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    LDataBrowserItemIterator rows(this, kDataBrowserItemAnyState);
    for (LDataBrowserItem* item = nullptr; array && rows.Next(item);)
        if (auto* row = dynamic_cast<TSlotDataListItem*>(item))
            CFArrayAppendValue(array, row->GetDescription());
    return array;
}

// ---- File references ------------------------------------------------------------

CFTypeRef TItemListDataBrowser::CopyEntryForFile(const FSRef& file) {
    return CreateFileReference(&file);
}

CFTypeRef TItemListDataBrowser::CopyEntryForSlot(DockHandle dock, SlotPosition position,
                                                 SInt16 layer) {
    FSRef file;
    Boolean changed = false;
    // The user may mount a volume or locate a missing item.
    if (ResolveSlotToFile(dock, position, layer, &file, &changed, true) != noErr)
        return nullptr;
    return CopyEntryForFile(file);
}

Boolean TItemListDataBrowser::SameEntry(CFTypeRef a, CFTypeRef b) const {
    // A null entry equals nothing, so the comparison below it receives two real references.
    return a && b && EqualFileReferences(a, b);
}

TFileListItem* TItemListDataBrowser::MakeItem(CFTypeRef entry) {
    return new TItemListItem(entry);
}

void RegisterItemListDataBrowsers() {
    // The makers capture nothing: all that a list needs from its layout arrives in the layout
    // object.
    PXRegisterPaneClass(TSlotDataListDataBrowser::class_ID, [](const PXLayoutObject& o) -> LPane* {
        return PXMakeDataBrowser<TSlotDataListDataBrowser>(o);
    });
    PXRegisterPaneClass(TItemListDataBrowser::class_ID, [](const PXLayoutObject& o) -> LPane* {
        return PXMakeDataBrowser<TItemListDataBrowser>(o);
    });
}
