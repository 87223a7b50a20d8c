// Two lists of files for the settings windows, each row an icon with a name
// and the file's path:
// - 'SlDB' (TSlotDataListDataBrowser): item descriptions, the form in which
//   the automatic docks keep their permanent items;
// - 'ItDB' (TItemListDataBrowser): file references.
// Both take files dropped from the file manager and slots dragged out of a
// dock, refuse a drag that holds anything but files, never list one item
// twice, and still list an entry whose file is gone, under the name, path and
// icon it keeps (or the defaults).
//
// Each entry added by a drop ends with the list's value message, which the
// window holding it hears and stores.
#pragma once

#include "foundation/PXFileRefs.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/ui/Layouts.h"
#include "windows/PXSettingsListBrowsers.h"

// The columns' properties.
constexpr DataBrowserPropertyID kItemListNameProperty = FourCC("Name");
constexpr DataBrowserPropertyID kItemListPathProperty = FourCC("Path");

// One row: its icon, name and path, and the entry it shows (retained).
class TFileListItem : public LDataBrowserItem {
public:
    ~TFileListItem() override;
    OSStatus GetSetItemData(DataBrowserPropertyID property, LDataBrowserCell& cell,
                            Boolean setValue) override;
    CFTypeRef GetEntry() const { return mEntry.get(); }
    CFStringRef GetName() const { return mName.get(); }
    CFStringRef GetPath() const { return mPath.get(); }
    IconRef GetIcon() const { return mIcon; }

protected:
    explicit TFileListItem(CFTypeRef entry);
    // The file's own name, path and icon.
    void DescribeFile(const FSRef& file);
    // What is still missing: the generic document icon, then the texts
    // "Item Not Found" (path) and "Unknown" (name).
    void FillDefaults();

    CFRef<CFTypeRef> mEntry;
    CFRef<CFStringRef> mName;
    CFRef<CFStringRef> mPath;
    IconRef mIcon = nullptr;
};

// A row of an item description: found by its URL, else by its alias (never
// asking); unresolved, its stored name, the path of its URL and its stored
// icon data.
class TSlotDataListItem : public TFileListItem {
public:
    explicit TSlotDataListItem(CFDictionaryRef description);
    CFDictionaryRef GetDescription() const { return static_cast<CFDictionaryRef>(GetEntry()); }
};

// A row of a file reference; unresolved, the name its alias keeps.
class TItemListItem : public TFileListItem {
public:
    explicit TItemListItem(FileReference reference);
};

// What the two lists share: the columns, the order, the drags they take.
class TFileListDataBrowser : public TSettingsListDataBrowser {
public:
    TFileListDataBrowser(PaneIDT id, const std::vector<LDataBrowserColumn>& columns,
                         DataBrowserPropertyID sortProperty, UInt32 selectionFlags);

    Boolean CompareItems(const LDataBrowserItem* item1, const LDataBrowserItem* item2,
                         DataBrowserPropertyID sortProperty) const override;
    // Slots of the program's own docks, or files and nothing else.
    Boolean DragIsAcceptable(const LDataBrowserDrop& drop) override;
    Boolean ReceiveDrop(const LDataBrowserDrop& drop) override;
    // Adds the file unless a row holds it, then tells the value message;
    // true when added.
    Boolean AddFile(const FSRef& file);
    // Whether a row holds an entry equivalent to entry.
    Boolean ContainsEntry(CFTypeRef entry) const;

protected:
    // The entry of a dropped file, or of a dragged slot; null to skip it.
    virtual CFTypeRef CopyEntryForFile(const FSRef& file) = 0;
    virtual CFTypeRef CopyEntryForSlot(DockHandle dock, SlotPosition position, SInt16 layer) = 0;
    virtual Boolean SameEntry(CFTypeRef a, CFTypeRef b) const = 0;
    virtual TFileListItem* MakeItem(CFTypeRef entry) = 0;
    // Whether a dock drag tells the value message after each entry it adds
    // (else once at the end, when any was added).
    virtual Boolean TellsAfterEachSlot() const = 0;
    // Adds a row for the entry unless one holds it already; true when added.
    Boolean AddEntry(CFTypeRef entry);

private:
    Boolean ReceiveSlots(const PXSlotTransfer& slots);
};

class TSlotDataListDataBrowser : public TFileListDataBrowser {
public:
    static constexpr ClassIDT class_ID = FourCC("SlDB");
    using TFileListDataBrowser::TFileListDataBrowser;

    // Adds a row at the end for each description of the array no row holds
    // yet, then removes each row whose description the array lacks; an empty
    // array empties the list. Tells nobody.
    void SetItemsFromArray(CFArrayRef descriptions);
    // A new array of the rows' descriptions in the order shown (the caller
    // releases it).
    CFMutableArrayRef CopyItemsAsArray() const;

protected:
    CFTypeRef CopyEntryForFile(const FSRef& file) override;
    CFTypeRef CopyEntryForSlot(DockHandle dock, SlotPosition position, SInt16 layer) override;
    Boolean SameEntry(CFTypeRef a, CFTypeRef b) const override;
    TFileListItem* MakeItem(CFTypeRef entry) override;
    Boolean TellsAfterEachSlot() const override { return true; }
};

class TItemListDataBrowser : public TFileListDataBrowser {
public:
    static constexpr ClassIDT class_ID = FourCC("ItDB");
    using TFileListDataBrowser::TFileListDataBrowser;

protected:
    CFTypeRef CopyEntryForFile(const FSRef& file) override;
    CFTypeRef CopyEntryForSlot(DockHandle dock, SlotPosition position, SInt16 layer) override;
    Boolean SameEntry(CFTypeRef a, CFTypeRef b) const override;
    TFileListItem* MakeItem(CFTypeRef entry) override;
    Boolean TellsAfterEachSlot() const override { return false; }
};

// Lets layouts hold both lists.
void RegisterItemListDataBrowsers();
