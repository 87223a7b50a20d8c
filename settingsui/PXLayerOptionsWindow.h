// A layer's options window: one per layer, kept in the layer record while it
// is open, stepping through the dock's layers with its arrows.
#pragma once

#include "settingsui/PXSettingsPanels.h"

// Told to a layer window's panels when colour sets or textures changed.
constexpr MessageT msg_ColoursChanged = FourCC("UCol");
constexpr MessageT msg_TexturesChanged = FourCC("UTex");

class TLayerOptionsWindow : public TSettingsWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("LOpt");
    explicit TLayerOptionsWindow(const PXLayoutObject& object);
    ~TLayerOptionsWindow() override;

    // The layer has a new number (two layers were swapped): its panels hear
    // 'LMov'.
    void SetLayerIndex(SInt16 layer);
    // The open layer options windows.
    static std::vector<TLayerOptionsWindow*> GetOpenWindows();

    CFStringRef CopyObjectName() const override;
    OSStatus SetObjectName(CFStringRef name) override;

protected:
    Boolean TellsPanelsOfPane() const override { return true; }
    Boolean HandsDockCommandsToDock() const override { return true; }
    // The dock shows the layer stepped to (with its layer transition unless
    // that layer's own window comes forward).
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

// Opens the layer's options window from the layout (window class 'LOpt'),
// or brings forward the one it has; null when the layer does not exist or
// the window cannot be made.
TLayerOptionsWindow* OpenLayerOptionsWindowFromLayout(DockHandle dock, SInt16 layer,
                                                      ResIDT layoutID);

// Whether the window is an open layer options window; when it is, the dock
// and the layer it edits (either pointer may be null).
Boolean IsLayerOptionsWindow(const void* window, DockHandle* dock, SInt16* layer);
