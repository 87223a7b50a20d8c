// The paint palette: a small floating window with five tools (arrow, fill
// the layer, brush, restore brush, pick up) and swatches of the 16 colour
// sets, the 31 slot styles the palette offers and the 17 textures (none and
// 1-16). Choosing a tool other than the arrow puts every dock in paint mode
// (gDockPaintWindowPainting): the docks draw their items faded, show the
// tool's cursor and turn clicks into painting with the values below.
// Closing the palette always ends paint mode.
#pragma once

#include "platform/ui/Layouts.h"

struct PXCommandStatus;

// The tools.
enum : UInt8 {
    kPaintToolNone = 0, // the arrow: no painting
    kPaintToolFill = 1,
    kPaintToolBrush = 2,
    kPaintToolRestore = 3,
    kPaintToolPicker = 4,
};

// What painting applies; the palette owns it and starts it afresh each time
// it is made. Whether a tool is chosen is gDockPaintWindowPainting.
struct PaintStateRecord {
    UInt8 tool;        // one of the tools above
    UInt8 colourSet;   // 0-15: colour set number - 1
    UInt8 slotStyle;   // 0-30 from the palette; the picker may bring any style
    UInt8 texture;     // 0-16, 0 meaning no texture
    UInt8 textureMode; // 0-9; only the picker changes it
};
extern PaintStateRecord gPaintState;

class TDockPaintWindow : public LLayoutWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("DPnt");
    explicit TDockPaintWindow(const PXLayoutObject& object);
    ~TDockPaintWindow() override;

    // Places, shows and selects the new palette; the opening is recorded.
    void OpenOnScreen();
    // Selecting records the selection unless the palette is already in
    // front of its class.
    void Select() override;
    // Hides the palette, records the closing and deletes it.
    void AttemptClose() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    // Keeps the palette's place in the preferences (no undo, no record).
    void KeepPlace();

    // Everything that shows the paint state: the tool's name, the preview,
    // which swatches are on and enabled, and the three names.
    void UpdateControls();
    void UpdatePreview();
    void UpdateColourSwatches();
    void UpdateStyleSwatches();
    void UpdateTextureSwatches();
    void UpdateColourName();
    void UpdateStyleName();
    void UpdateTextureName();

protected:
    void FinishCreateSelf() override;

private:
    void ChooseTool(UInt8 tool);
    void StopPainting();
    // Turns the other tool buttons off; their messages are then ignored.
    void SetToolButtons(PaneIDT on);
    void ChooseSwatch(PaneIDT id);
    void SwatchDoubleClicked(PaneIDT id);
    void SetTextIfDiffers(PaneIDT id, CFStringRef text);

    Boolean mSettingTools = false;
    EventHandlerRef mMovedHandlerRef = nullptr;
};

// The open palette, or null while it is closed.
TDockPaintWindow* GetDockPaintWindow();
// Opens the palette, or shows and selects it when it is open; null when it
// cannot be made.
TDockPaintWindow* ShowDockPaintWindow();
// Whether the window is the palette's.
Boolean IsDockPaintWindow(WindowRef window);
// The open palette goes to the alert position (the reset of the settings
// windows' places); nothing while it is closed.
void PlaceDockPaintWindowAtAlertPosition();
// The open palette refreshes its controls after the picker took up a look.
void UpdateDockPaintWindowControls();
// The menu bar's Close while the palette is the active window: it closes
// the palette (never the front dock). False for other commands, or while
// the palette is not active.
Boolean ObeyDockPaintWindowCommand(CommandT command);
Boolean FindDockPaintWindowCommandStatus(CommandT command, PXCommandStatus* status);
// Every colour set, or every texture, changed (reset, import): the open
// palette shows their swatches, the chosen one's name and the preview anew.
void TellDockPaintWindowColoursChanged();
void TellDockPaintWindowTexturesChanged();
