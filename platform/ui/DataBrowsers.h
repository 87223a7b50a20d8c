// The list pane of the settings windows ('dbrw'): a GtkTreeView over a list
// of item objects. Each row is one LDataBrowserItem, whose address is the
// row's item ID; the list asks the item for what each cell shows
// (GetSetItemData) and hands it what the user typed into an editable cell.
// Clicking a column's header sorts by that column through CompareItems,
// which subclasses give their order.
//
// Rows are dragged out of the list as their text (and, to another list of
// this program, as rows); a drag over the list is read as soon as it
// arrives, so that DragIsAcceptable can answer while the pointer moves, and
// taken by ReceiveDrop. A screen reader sees a table whose cells hold the
// rows' texts.
//
// The list owns its items: an item goes when its row is removed, and the
// items still listed go with the list.
#pragma once

#include "platform/dragdrop/DropData.h"
#include "platform/icons/Icons.h"
#include "platform/ui/Controls.h"

#include <string>
#include <vector>

typedef uintptr_t DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef SInt32 DataBrowserItemState;
typedef UInt32 DataBrowserItemNotification;

constexpr OSStatus errDataBrowserItemNotFound = -4971;
constexpr OSStatus errDataBrowserPropertyNotSupported = -4979;

// Item states an iterator lists.
constexpr DataBrowserItemState kDataBrowserItemAnyState = -1;
constexpr DataBrowserItemState kDataBrowserItemIsSelected = 1;

// What the list tells its items and its listeners.
enum : DataBrowserItemNotification {
    kDataBrowserItemAdded = 1,
    kDataBrowserItemRemoved = 2,
    kDataBrowserEditStarted = 3,
    kDataBrowserEditStopped = 4,
    kDataBrowserItemDoubleClicked = 7,
    kDataBrowserSelectionSetChanged = 14,
};

// The target of rows dragged between lists of this program.
#define kPXBrowserRowsTarget "application/x-pelorix-browser-rows"

// Selection flags: only one row may be selected.
constexpr UInt32 kDataBrowserSelectOnlyOne = 2;

// The class library's select-all command.
constexpr CommandT cmd_SelectAll = 16;
// The class library's tab-selection message: the list takes the focus.
constexpr CommandT msg_TabSelect = 201;

// What one cell shows (an icon and a text), or what the user typed into it.
struct LDataBrowserCell {
    CFRef<CFStringRef> text;
    IconRef icon = nullptr; // not held: the item keeps it while it is shown
};

// One column: the property its cells show, its title, whether it shows the
// item's icon before the text, and whether its text is edited in place.
struct LDataBrowserColumn {
    DataBrowserPropertyID property = 0;
    std::string title;
    Boolean showsIcon = false;
    Boolean editable = false;
    SInt16 width = 0; // 0: as wide as its contents
};

class LDataBrowser;

class LDataBrowserItem {
public:
    LDataBrowserItem() = default;
    virtual ~LDataBrowserItem() = default;
    LDataBrowserItem(const LDataBrowserItem&) = delete;
    LDataBrowserItem& operator=(const LDataBrowserItem&) = delete;

    DataBrowserItemID GetID() const { return reinterpret_cast<DataBrowserItemID>(this); }
    LDataBrowser* GetBrowser() const { return mBrowser; }
    DataBrowserItemID GetContainer() const { return mContainer; }
    void SetBrowser(LDataBrowser* browser, DataBrowserItemID container) {
        mBrowser = browser;
        mContainer = container;
    }
    // Fills the cell of the property (setValue false), or takes the text the
    // user typed into it (setValue true, noErr when taken).
    virtual OSStatus GetSetItemData(DataBrowserPropertyID, LDataBrowserCell&, Boolean) {
        return errDataBrowserPropertyNotSupported;
    }
    // Item removed: the item deletes itself; other messages are ignored.
    virtual void Notification(DataBrowserItemNotification message);
    // Shows the property again and sorts the list.
    void Update(DataBrowserPropertyID property);

private:
    LDataBrowser* mBrowser = nullptr;
    DataBrowserItemID mContainer = 0;
};

// What a drag over the list holds: read through the drop layer (files,
// the program's own slots), the names of promised files, and rows of
// another list of this program (their texts).
struct LDataBrowserDrop {
    PXDropData data;
    std::vector<std::string> promisedNames;
    std::vector<std::string> rows;
};

class LDataBrowser : public LControl, public LCommander {
public:
    static constexpr ClassIDT class_ID = FourCC("dbrw");
    LDataBrowser(PaneIDT id, const std::vector<LDataBrowserColumn>& columns,
                 DataBrowserPropertyID sortProperty, UInt32 selectionFlags);
    ~LDataBrowser() override;

    // ---- Items
    virtual void AddItem(LDataBrowserItem* item, DataBrowserItemID container = 0);
    virtual void AddItems(const std::vector<LDataBrowserItem*>& items,
                          DataBrowserItemID container = 0);
    // Removes the row; the item is told (and deletes itself).
    virtual void RemoveItem(LDataBrowserItem* item);
    // The index-th row (1-based) in the order shown; null for 0 and past the
    // end.
    virtual LDataBrowserItem* GetItemAt(UInt32 index) const;
    // The row (0-based) of the item in the order shown; -1 when not listed.
    virtual SInt32 GetItemRow(const LDataBrowserItem* item) const;
    virtual Boolean IsValidIndex(UInt32 index) const;
    virtual void NotifySelectedItems(DataBrowserItemNotification message);
    virtual OSStatus GetSetItemData(LDataBrowserItem* item, DataBrowserPropertyID property,
                                    LDataBrowserCell& cell, Boolean setValue);
    // Whether item1 sorts before item2 by the property: by default, whether
    // its item ID is smaller.
    virtual Boolean CompareItems(const LDataBrowserItem* item1, const LDataBrowserItem* item2,
                                 DataBrowserPropertyID sortProperty) const;
    // The list's notice about an item: a double click goes to every selected
    // item, any other to the item; then the listeners hear the message.
    virtual void ItemNotification(LDataBrowserItem* item, DataBrowserItemNotification message);
    virtual UInt32 CountItems(DataBrowserItemState state) const;
    // The items in that state, in the order shown.
    virtual void GetItems(DataBrowserItemState state, std::vector<LDataBrowserItem*>& items) const;
    virtual void SelectAll();
    // Selects exactly these items.
    void SetSelection(const std::vector<LDataBrowserItem*>& items);
    // The first selected item; null without a selection.
    LDataBrowserItem* GetSelectionAnchor() const;
    UInt32 GetSelectionFlags() const { return mSelectionFlags; }
    // Shows the item's property again and sorts the list.
    virtual void UpdateItem(LDataBrowserItem* item, DataBrowserItemID container,
                            DataBrowserPropertyID property);
    // Redraws every row.
    void RefreshAll();
    // Whether the list draws its frame (the windows that are all list turn
    // it off).
    void SetIncludesFrameAndFocus(Boolean includes);
    Boolean GetIncludesFrameAndFocus() const { return mIncludesFrameAndFocus; }

    // ---- Columns and sorting
    const std::vector<LDataBrowserColumn>& GetColumns() const { return mColumns; }
    DataBrowserPropertyID GetSortProperty() const { return mSortProperty; }
    Boolean IsSortedAscending() const { return mAscending; }
    // Sorts by the column of that property (as a click on its header does);
    // 0 keeps the order the rows were added in.
    void SetSortProperty(DataBrowserPropertyID property, Boolean ascending = true);
    // Opens the editor of the item's cell of that property, as a click on
    // a selected row's editable cell does.
    Boolean OpenEditSession(LDataBrowserItem* item, DataBrowserPropertyID property);

    // ---- Commander
    Boolean HandleKeyPress(const EventRecord& keyEvent) override;
    void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark,
                           Str255 name) override;
    Boolean ObeyCommand(CommandT command, void* param) override;
    void BeTarget() override;
    void FinishCreateSelf() override;

    // ---- Dragging
    // Whether rows are dragged out of the list (as text, and as rows to
    // other lists of this program).
    void SetDragsOut(Boolean dragsOut);
    // Whether the list takes drops, and which targets it asks for, most
    // wanted first (the drop layer's target names).
    void SetDropTargets(const std::vector<std::string>& targets);
    // The text a row is dragged out as: by default the text of the first
    // column.
    virtual std::string CopyItemDragText(LDataBrowserItem* item);
    // Whether the drag over the list would be taken; by default none is.
    virtual Boolean DragIsAcceptable(const LDataBrowserDrop&) { return false; }
    // Takes the drop; true when anything was taken.
    virtual Boolean ReceiveDrop(const LDataBrowserDrop&) { return false; }
    // Shows and hides the mark of a drag the list would take.
    virtual void HiliteDropArea();
    virtual void UnhiliteDropArea();

    // The GtkTreeView that shows the rows.
    void* GetTreeView() const { return mTreeView; }
    void SetAccessibleName(CFStringRef name) override;

private:
    friend struct PXDataBrowserSignals;
    void BuildColumns();
    // The tree row of the item (a GtkTreeIter in iter); false when not listed.
    Boolean FindRow(const LDataBrowserItem* item, void* iter) const;

    std::vector<LDataBrowserColumn> mColumns;
    DataBrowserPropertyID mSortProperty;
    Boolean mAscending = true;
    UInt32 mSelectionFlags;
    void* mTreeView = nullptr;
    void* mStore = nullptr;
    struct PXBrowserDrag* mDrag = nullptr;
    std::vector<struct PXBrowserColumnBinding*> mBindings;
    std::vector<std::string> mDropTargets;
    Boolean mCallbacksEnabled = true;
    Boolean mIncludesFrameAndFocus = true;
};

// An iterator over the items in one state, a snapshot taken when made.
class LDataBrowserItemIterator {
public:
    LDataBrowserItemIterator(const LDataBrowser* browser, DataBrowserItemState state);
    // The next item and true; false after the last.
    Boolean Next(LDataBrowserItem*& item);
    UInt32 GetCount() const { return UInt32(mItems.size()); }

private:
    std::vector<LDataBrowserItem*> mItems;
    size_t mIndex = 0;
};
