// An item's options window: one per slot, kept in the slot record while it
// is open, stepping through the dock's filled slots with its arrows, and
// following its item when the item moves to another dock, layer or place.
#pragma once

#include "settingsui/PXSettingsPanels.h"

// Told to an item window's panels when the open-with menu must be rebuilt.
constexpr MessageT msg_OpenWithChanged = FourCC("UOWm");

class TItemOptionsWindow : public TSettingsWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("IOpt");
    explicit TItemOptionsWindow(const PXLayoutObject& object);
    ~TItemOptionsWindow() override;

    // Where the item now is: its panels hear 'DMov', 'LMov' or 'SMov'.
    void SetDock(DockHandle dock);
    void SetLayer(SInt16 layer);
    void SetSlotPosition(SlotPosition position);

    CFStringRef CopyObjectName() const override;
    OSStatus SetObjectName(CFStringRef name) override;

protected:
    Boolean TellsPanelsOfPane() const override { return true; }
    Boolean HandsDockCommandsToDock() const override { return true; }
    // The dock shows the item stepped to, selected on its layer; an item of
    // another kind gets a window of its own kind, which replaces this one.
    OSStatus SteppingTo(const PXEditedObject& target, Boolean hasWindow) override;
    TSettingsWindow* GetBackPointer() const override;
    void SetBackPointer(TSettingsWindow* window) override;
    SInt32 GetStoredPane() const override;
    OSStatus StorePane(SInt32 pane) override;
    Point GetStoredPosition() const override;
    void StorePosition(Point topLeft) override;
    OSStatus RecordOpening() const override;
    OSStatus RecordClosing() const override;
    PXWindowScriptRole GetScriptRole() const override;
    PXEditedObject GetNeighbour(SInt16 direction) const override;
    TSettingsWindow* GetWindowOf(const PXEditedObject& object) const override;

private:
    // The kind of item the window's layout is for, fixed for its life.
    Boolean mURLItem = false;
    Boolean mClippingItem = false;
};

// Opens the item's options window from the layout (window class 'IOpt'), or
// brings forward the one it has; null for an empty or missing slot or when
// the window cannot be made.
TItemOptionsWindow* OpenItemOptionsWindowFromLayout(DockHandle dock, SInt16 layer,
                                                    SlotPosition position, ResIDT layoutID);

// Whether window is an item's options window, with the item it edits (each
// out-parameter may be null).
Boolean IsItemOptionsWindow(WindowRef window, DockHandle* dock, SInt16* layer,
                            SlotPosition* position);
