// A dock's options window: one per dock, kept in the dock record while it is
// open, editing the dock's settings through its panels, stepping through the
// dock list with its arrows.
#pragma once

#include "settingsui/PXSettingsPanels.h"

class TDockOptionsWindow : public TSettingsWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("DOpt");
    // Edits the dock being opened (OpenDockOptionsWindowFromLayout).
    explicit TDockOptionsWindow(const PXLayoutObject& object);
    ~TDockOptionsWindow() override;

    DockHandle GetDock() const { return mObject.dock; }
    // Edits another dock: its panels hear 'Chan' with the new dock.
    void SetDock(DockHandle dock);

    CFStringRef CopyObjectName() const override;
    OSStatus SetObjectName(CFStringRef name) override;
    // The installed themes changed: the panels hear 'TheC'.
    void ThemesChanged();

protected:
    Boolean HandsDockCommandsToDock() const override { return true; }
    // The dock stepped to shows the same page.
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
};

// Opens the dock's options window from the layout (whose window class must
// be 'DOpt'), or brings forward the one it has. Null when the dock is not
// usable or the window cannot be made.
TDockOptionsWindow* OpenDockOptionsWindowFromLayout(DockHandle dock, ResIDT layoutID);

// True when the window is a dock's options window; dock (may be null) is the
// dock it edits.
Boolean IsDockOptionsWindow(WindowRef window, DockHandle* dock);
