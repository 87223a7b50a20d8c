/*
 * Ties a settings window to one layer of a dock. The window holds only the dock and the layer
 * number and looks up the layer record at each use, so most answers fall back to null or zero once
 * the layer is gone. The constructor enters the window in its record and in gLayerWindows, and the
 * destructor takes it out of both. Opening checks the record first, then registers the panels,
 * makes the window from its layout, sends the panels their messages and shows it.
 */
#include "settingsui/PXLayerOptionsWindow.h"

#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "settingsui/PXLayerOptionsPanels.h"

#include <algorithm>

namespace {

// Both a null handle and a handle whose block is gone give null here, before GetLayerRecord is
// called.
LayerRecord* RecordOfLayer(const PXEditedObject& object) {
    return object.dock && *object.dock ? GetLayerRecord(object.dock, object.layer) : nullptr;
}

std::vector<TLayerOptionsWindow*> gLayerWindows;

} // namespace

TLayerOptionsWindow::TLayerOptionsWindow(const PXLayoutObject& object) : TSettingsWindow(object) {
    SetBackPointer(this);
    gLayerWindows.push_back(this);
}

TLayerOptionsWindow::~TLayerOptionsWindow() {
    gLayerWindows.erase(std::remove(gLayerWindows.begin(), gLayerWindows.end(), this),
                        gLayerWindows.end());
    // The record is cleared only while it names this window, so a pointer that another window has
    // put there survives.
    if (GetBackPointer() == this)
        SetBackPointer(nullptr);
}

std::vector<TLayerOptionsWindow*> TLayerOptionsWindow::GetOpenWindows() {
    // The caller gets its own copy of the list, so opening or closing windows does not upset its
    // loop, though a pointer in it can outlive its window.
    return gLayerWindows;
}

void TLayerOptionsWindow::SetLayerIndex(SInt16 layer) {
    PXEditedObject object = mObject;
    object.layer = layer;
    Repoint(object, msg_LayerMoved, nullptr);
}

TSettingsWindow* TLayerOptionsWindow::GetBackPointer() const {
    LayerRecord* record = RecordOfLayer(mObject);
    return record ? record->optionsWindow : nullptr;
}

void TLayerOptionsWindow::SetBackPointer(TSettingsWindow* window) {
    // The cast is unchecked, so only a TLayerOptionsWindow or null may be passed.
    if (LayerRecord* record = RecordOfLayer(mObject))
        record->optionsWindow = static_cast<TLayerOptionsWindow*>(window);
}

SInt32 TLayerOptionsWindow::GetStoredPane() const {
    LayerRecord* record = RecordOfLayer(mObject);
    return record ? record->pane : 0;
}

OSStatus TLayerOptionsWindow::StorePane(SInt32 pane) {
    return SetLayerPaneProperty(mObject.dock, mObject.layer, FourCC("pPAN"), pane);
}

Point TLayerOptionsWindow::GetStoredPosition() const {
    Point position = {0, 0};
    GetLayerOptionsWindowPosition(mObject.dock, mObject.layer, &position);
    return position;
}

void TLayerOptionsWindow::StorePosition(Point topLeft) {
    SetLayerOptionsWindowPosition(mObject.dock, mObject.layer, topLeft);
}

OSStatus TLayerOptionsWindow::RecordOpening() const {
    return RecordOpenLayerOptions(mObject.dock, mObject.layer);
}

OSStatus TLayerOptionsWindow::RecordClosing() const {
    return RecordCloseLayerOptions(mObject.dock, mObject.layer);
}

PXWindowScriptRole TLayerOptionsWindow::GetScriptRole() const {
    PXWindowScriptRole role;
    role.objectProperty = FourCC("cOPT");
    role.dock = mObject.dock;
    role.layer = mObject.layer;
    return role;
}

CFStringRef TLayerOptionsWindow::CopyObjectName() const {
    CFStringRef name = nullptr;
    return CopyLayerName(mObject.dock, mObject.layer, &name) == noErr ? name : nullptr;
}

PXEditedObject TLayerOptionsWindow::GetNeighbour(SInt16 direction) const {
    PXEditedObject next = mObject;
    // The count is read only when the layer still has a record; otherwise 0 leads to an empty
    // object and keeps the modulo below from dividing by zero.
    const SInt16 count = RecordOfLayer(mObject) ? (*mObject.dock)->layerCount : 0;
    if (count == 0)
        return PXEditedObject();
    // Layers count from 1 and wrap at both ends. With 5 layers, one step on from layer 5 gives 5 %
    // 5 + 1 = 1 after adding the count, and one step back from layer 1 gives 4 % 5 + 1 = 5. Adding
    // the count keeps the sum from going negative.
    next.layer = SInt16((mObject.layer - 1 + direction + count) % count + 1);
    return next;
}

OSStatus TLayerOptionsWindow::SteppingTo(const PXEditedObject& target, Boolean hasWindow) {
    return SwitchToLayer(target.dock, target.layer, true, hasWindow);
}

TSettingsWindow* TLayerOptionsWindow::GetWindowOf(const PXEditedObject& object) const {
    LayerRecord* record = RecordOfLayer(object);
    return record ? record->optionsWindow : nullptr;
}

TLayerOptionsWindow* OpenLayerOptionsWindowFromLayout(DockHandle dock, SInt16 layer,
                                                      ResIDT layoutID) {
    PXEditedObject object;
    object.dock = dock;
    object.layer = layer;
    LayerRecord* record = RecordOfLayer(object);
    if (!record)
        return nullptr;
    if (TLayerOptionsWindow* open = record->optionsWindow) {
        open->Select();
        return open;
    }
    RegisterLayerOptionsPanels();
    auto* window = MakeSettingsWindowOf<TLayerOptionsWindow>(object, layoutID);
    if (!window)
        return nullptr;
    // The panels hear both messages before the window is shown, as if the sets and textures had
    // just changed.
    window->BroadcastMessage(msg_ColoursChanged);
    window->BroadcastMessage(msg_TexturesChanged);
    window->OpenOnScreen();
    return window;
}

OSStatus TLayerOptionsWindow::SetObjectName(CFStringRef name) {
    return SetLayerNameProperty(mObject.dock, mObject.layer, FourCC("pnam"), name, false);
}

Boolean IsLayerOptionsWindow(const void* window, DockHandle* dock, SInt16* layer) {
    // The pointer is only compared, not followed, so any address may be asked about; the outputs
    // are written only on a match.
    for (TLayerOptionsWindow* open : gLayerWindows) {
        if (open != window)
            continue;
        if (dock)
            *dock = open->GetEditedObject().dock;
        if (layer)
            *layer = open->GetEditedObject().layer;
        return true;
    }
    return false;
}
