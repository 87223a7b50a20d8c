/*
 * Ties an options window to one dock slot and keeps the two in step. The window holds only the
 * slot's dock, layer and position and looks the record up at each use, while the record points
 * back to the window. When the item moves, a changed copy of that place goes through Repoint. For
 * stepping, GetNeighbour picks the next filled slot and SteppingTo prepares the dock, opening a
 * second window when the target is of another kind.
 */
#include "settingsui/PXItemOptionsWindow.h"

#include "dockwindow/PXDockMinimising.h"
#include "items/PXSlotRedraw.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "settingsui/PXGeneralItemPanel.h"
#include "settingsui/PXItemHotKeyPanel.h"
#include "settingsui/PXItemOptionsShowing.h"

namespace {

// Null for a missing dock, for an emptied handle or when the place has no slot, so callers test
// the result before using it.
SlotRecord* RecordOfItem(const PXEditedObject& object) {
    return object.dock && *object.dock ? GetSlotRecord(object.dock, object.position, object.layer)
                                       : nullptr;
}

// The item at slot index: its layer and place (slots are stored layer by
// layer and row by row).
PXEditedObject ItemAtIndex(DockHandle dock, SInt16 index) {
    const SInt16 columns = (*dock)->columns, rows = (*dock)->rows;
    PXEditedObject item;
    item.dock = dock;
    item.isSlot = true;
    // Layers count from 1, rows and columns from 0. With 4 columns and 2 rows, index 13 gives
    // layer 13 / 8 + 1 = 2 and remainder 5, which is row 1, column 1.
    item.layer = SInt16(index / (columns * rows) + 1);
    const SInt16 inLayer = SInt16(index % (columns * rows));
    item.position = MakeSlotPosition(SInt16(inLayer / columns), SInt16(inLayer % columns));
    return item;
}

} // namespace

TItemOptionsWindow::TItemOptionsWindow(const PXLayoutObject& object) : TSettingsWindow(object) {
    mObject.isSlot = true;
    // The kind is read once, from the slot the window is made for; SteppingTo later compares
    // targets with it. Without a record both flags stay false.
    if (const SlotRecord* slot = RecordOfItem(mObject)) {
        mURLItem = slot->urlItem;
        mClippingItem = slot->clippingItem;
    }
    SetBackPointer(this);
}

TItemOptionsWindow::~TItemOptionsWindow() {
    // Cleared only while the record still names this window, so a window that has since taken its
    // place there stays known.
    if (GetBackPointer() == this)
        SetBackPointer(nullptr);
}

// This and the two setters below change one field in a copy and leave mObject as it is; Repoint
// gets the copy with the message that names the kind of move.
void TItemOptionsWindow::SetDock(DockHandle dock) {
    PXEditedObject object = mObject;
    object.dock = dock;
    Repoint(object, msg_DockMoved, nullptr);
}

void TItemOptionsWindow::SetLayer(SInt16 layer) {
    PXEditedObject object = mObject;
    object.layer = layer;
    Repoint(object, msg_LayerMoved, nullptr);
}

void TItemOptionsWindow::SetSlotPosition(SlotPosition position) {
    PXEditedObject object = mObject;
    object.position = position;
    Repoint(object, msg_SlotMoved, nullptr);
}

TSettingsWindow* TItemOptionsWindow::GetBackPointer() const {
    SlotRecord* slot = RecordOfItem(mObject);
    return slot ? slot->itemOptionsWindow : nullptr;
}

void TItemOptionsWindow::SetBackPointer(TSettingsWindow* window) {
    // The cast is unchecked: window must be a TItemOptionsWindow or null.
    if (SlotRecord* slot = RecordOfItem(mObject))
        slot->itemOptionsWindow = static_cast<TItemOptionsWindow*>(window);
}

SInt32 TItemOptionsWindow::GetStoredPane() const {
    SlotRecord* slot = RecordOfItem(mObject);
    return slot ? slot->pane : 0;
}

// The page goes through the slot's property setter and can fail, unlike the window position, which
// StorePosition writes straight into the record.
OSStatus TItemOptionsWindow::StorePane(SInt32 pane) {
    return SetSlotLongProperty(mObject.dock, mObject.position, mObject.layer, FourCC("pPAN"), pane,
                               true, true);
}

Point TItemOptionsWindow::GetStoredPosition() const {
    SlotRecord* slot = RecordOfItem(mObject);
    return slot ? slot->optionsWindowPosition : Point{0, 0};
}

void TItemOptionsWindow::StorePosition(Point topLeft) {
    if (SlotRecord* slot = RecordOfItem(mObject))
        slot->optionsWindowPosition = topLeft;
}

OSStatus TItemOptionsWindow::RecordOpening() const {
    return RecordOpenSlotOptions(mObject.dock, mObject.layer, mObject.position);
}

OSStatus TItemOptionsWindow::RecordClosing() const {
    return RecordCloseSlotOptions(mObject.dock, mObject.layer, mObject.position);
}

PXWindowScriptRole TItemOptionsWindow::GetScriptRole() const {
    PXWindowScriptRole role;
    role.objectProperty = FourCC("cOPT");
    role.dock = mObject.dock;
    role.layer = mObject.layer;
    role.ofSlot = true;
    role.position = mObject.position;
    return role;
}

// The caller releases the copy; null when the slot is missing or has no name.
CFStringRef TItemOptionsWindow::CopyObjectName() const {
    SlotRecord* slot = RecordOfItem(mObject);
    return slot && slot->name ? CFStringCreateCopy(nullptr, slot->name) : nullptr;
}

// An object without a dock means there is no neighbour. The index runs over the slots of all
// layers, so stepping can lead to another layer.
PXEditedObject TItemOptionsWindow::GetNeighbour(SInt16 direction) const {
    SInt16 index = 0;
    if (!RecordOfItem(mObject) ||
        !GetSlotIndex(mObject.dock, mObject.position, mObject.layer, &index))
        return PXEditedObject();
    const SInt16 count = (*mObject.dock)->slotCount;
    // The next filled slot in slot order, around at both ends.
    for (SInt16 step = 1; step <= count; ++step) {
        // Adding count before the second remainder keeps the index from going negative: from index
        // 0 of 6 with direction -1, -1 % 6 is -1, and (-1 + 6) % 6 is 5. At step equal to count
        // the search is back at its start, so a lone filled slot finds itself.
        const SInt16 candidate = SInt16(((index + direction * step) % count + count) % count);
        const SlotRecord* slot = GetSlotRecordAtIndex(mObject.dock, candidate);
        if (slot && slot->creator != kEmptySlotCode)
            return ItemAtIndex(mObject.dock, candidate);
    }
    return PXEditedObject();
}

OSStatus TItemOptionsWindow::SteppingTo(const PXEditedObject& target, Boolean hasWindow) {
    const SlotRecord* slot = RecordOfItem(target);
    if (!slot)
        return paramErr;
    // Converting to bool makes any two nonzero flags count as equal.
    const bool otherKind =
        bool(slot->urlItem) != bool(mURLItem) || bool(slot->clippingItem) != bool(mClippingItem);
    const bool replaced = hasWindow || otherKind;
    // Each step runs only if the one before succeeded: the old selection goes, the dock is
    // maximised, the layer is switched, and only then is the target selected on it.
    OSStatus err = DeselectAllSlots(target.dock, true, nullptr, false, false, false);
    if (err == noErr && (*target.dock)->minimised)
        err = MaximiseDock(target.dock, false, false);
    if (err == noErr && (*target.dock)->currentLayer != target.layer)
        err = SwitchToLayer(target.dock, target.layer, true, replaced);
    if (err == noErr)
        err = SelectSlot(target.dock, target.position, target.layer, false, false, false);
    // Only a target of another kind that has no window yet needs one opened here.
    if (err != noErr || hasWindow || !otherKind)
        return err;
    // The target's window opens on this window's page.
    err = SetSlotLongProperty(target.dock, target.position, target.layer, FourCC("pPAN"),
                              GetStoredPane(), true, true);
    // Showing comes after storing, so the page is already in the target's slot when its window
    // opens.
    return err != noErr ? err : ShowSlotOptionsWindow(target.dock, target.position, target.layer);
}

TSettingsWindow* TItemOptionsWindow::GetWindowOf(const PXEditedObject& object) const {
    SlotRecord* slot = RecordOfItem(object);
    return slot ? slot->itemOptionsWindow : nullptr;
}

TItemOptionsWindow* OpenItemOptionsWindowFromLayout(DockHandle dock, SInt16 layer,
                                                    SlotPosition position, ResIDT layoutID) {
    PXEditedObject object;
    object.dock = dock;
    object.layer = layer;
    object.isSlot = true;
    object.position = position;
    SlotRecord* slot = RecordOfItem(object);
    if (!slot || slot->creator == kEmptySlotCode)
        return nullptr;
    if (TItemOptionsWindow* open = slot->itemOptionsWindow) {
        open->Select();
        return open;
    }
    // The static's initialiser runs once, before the first window is built from a layout, so the
    // pane classes are known by then; the trailing true only gives it a value.
    static const bool registered =
        (PXRegisterPaneClass_<TGeneralItemOptionsView>(), RegisterItemHotKeyPanel(), true);
    (void)registered;
    // The constructor has already entered the window in the slot record by the time this returns.
    auto* window = MakeSettingsWindowOf<TItemOptionsWindow>(object, layoutID);
    if (!window)
        return nullptr;
    window->OpenOnScreen();
    return window;
}

OSStatus TItemOptionsWindow::SetObjectName(CFStringRef name) {
    return SetSlotStringProperty(mObject.dock, mObject.position, mObject.layer, FourCC("pnam"),
                                 name, false, true);
}

Boolean IsItemOptionsWindow(WindowRef window, DockHandle* dock, SInt16* layer,
                            SlotPosition* position) {
    // The cast gives null both for a window without an object and for other kinds of window; the
    // out-parameters are then left untouched.
    auto* options = dynamic_cast<TItemOptionsWindow*>(LWindow::FetchWindowObject(window));
    if (!options)
        return false;
    const PXEditedObject& item = options->GetEditedObject();
    if (dock)
        *dock = item.dock;
    if (layer)
        *layer = item.layer;
    if (position)
        *position = item.position;
    return true;
}
