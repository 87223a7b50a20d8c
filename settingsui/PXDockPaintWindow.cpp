/*
 * Runs the one palette from which docks are painted. Its choices live in the globals gPaintState
 * and gDockPaintWindowPainting, which the constructor resets. Clicks arrive in ListenToMessage: a
 * tool starts paint mode, the arrow ends it, and a swatch changes the colour set, style or
 * texture; UpdateControls then brings buttons, names and preview in line with that state.
 * ShowDockPaintWindow makes the palette or selects the open one. Closing deletes the object, so
 * callers should fetch the pointer anew and not keep it.
 */
#include "settingsui/PXDockPaintWindow.h"

#include "app/DockApp.h"
#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotRedraw.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/ColourButtons.h"
#include "platform/ui/ControlWidgets.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXSettingsWindows.h"
#include "windows/PelorixCustomWindow.h"
#include "windows/SwatchPictures.h"

// A macro and not a function, so that __LINE__ is the line of the failing call.
#define REPORT(err) ReportError((err), "DockPaintWindow", __LINE__)

PaintStateRecord gPaintState = {kPaintToolNone, 4, 15, 0, 0};

namespace {

constexpr ResIDT kDockPaintLayout = 156;
constexpr OSType kDockPaintWindowClass = FourCC("cDPW");
constexpr SInt16 kToolNamesList = 138;  // item 1 the arrow, items 2-5 the tools
constexpr SInt16 kStyleNamesList = 137; // item style + 1
// The state that the constructor puts back, and the destructor too if painting was still on.
constexpr PaintStateRecord kFreshPaintState = {kPaintToolNone, 4, 15, 0, 0};
constexpr UInt8 kPaletteStyleCount = 31;    // 'ST01' to 'ST31': styles 0-30
constexpr SInt16 kPaletteTextureCount = 17; // 'TX00' to 'TX16'

constexpr PaneIDT kArrowTool = FourCC("Arro");
// In the order of the tool numbers: a tool's pane is at index tool - 1, so reordering these would
// make a button choose another tool.
constexpr PaneIDT kToolPanes[] = {FourCC("Pain"), FourCC("Penc"), FourCC("Eras"), FourCC("Drop")};
constexpr PaneIDT kToolNamePane = FourCC("TLNm");
constexpr PaneIDT kPreviewPane = FourCC("Prev");
constexpr PaneIDT kColourNamePane = FourCC("CNam");
constexpr PaneIDT kStyleNamePane = FourCC("SNam");
constexpr PaneIDT kTextureNamePane = FourCC("TNam");

// Set by the constructor and cleared by the destructor; null while no palette is open.
TDockPaintWindow* gDockPaintWindow = nullptr;

// 'MNnn', 'STnn' and 'TXnn': the two letters and the number nn.
PaneIDT PalettePane(const char* letters, int n) {
    // Builds the ID a byte at a time: "MN" and 7 give 'MN07', "ST" and 31 give 'ST31'. There is
    // room for two digits, so n must lie between 0 and 99.
    return PaneIDT((OSType(UInt8(letters[0])) << 24) | (OSType(UInt8(letters[1])) << 16) |
                   (OSType('0' + n / 10 % 10) << 8) | OSType('0' + n % 10));
}

// The number of a numbered pane of the letters; -1 for any other pane.
int PalettePaneNumber(PaneIDT id, const char* letters) {
    // The reverse of PalettePane: 'ST31' has the digits 3 and 1 and gives 31. The digit test keeps
    // out a named pane that happens to begin with the same two letters.
    const int tens = int((id >> 8) & 0xFF) - '0', ones = int(id & 0xFF) - '0';
    if (((id >> 24) & 0xFF) != UInt8(letters[0]) || ((id >> 16) & 0xFF) != UInt8(letters[1]) ||
        tens < 0 || tens > 9 || ones < 0 || ones > 9)
        return -1;
    return tens * 10 + ones;
}

// Null when the pane is missing or of another class, so callers test the result.
TSwatchBevelButton* PaletteSwatch(LView* view, PaneIDT id) {
    return dynamic_cast<TSwatchBevelButton*>(view->FindPaneByID(id));
}

void EnablePalettePane(LView* view, PaneIDT id, Boolean enable) {
    if (LPane* pane = view->FindPaneByID(id))
        enable ? pane->Enable() : pane->Disable();
}

// Wherever the user leaves the palette, its place is kept.
OSStatus DockPaintWindowMoved(EventHandlerCallRef, EventRef, void* window) {
    // The pointer is the one OpenOnScreen passed when it installed the handler; the destructor
    // removes the handler before the object goes.
    static_cast<TDockPaintWindow*>(window)->KeepPlace();
    return noErr;
}

const EventTypeSpec kPaletteMovedEvent[] = {{kEventClassWindow, kEventWindowBoundsChanged}};

} // namespace

TDockPaintWindow::TDockPaintWindow(const PXLayoutObject& object)
    : LLayoutWindow(object, kUtilityWindowClass) {
    gPaintState = kFreshPaintState;
    gDockPaintWindowPainting = false;
    gDockPaintWindow = this;
    PXWindowScriptRole role;
    // Unlike a window that belongs to a dock, the palette is described to scripts by a window
    // class of its own.
    role.windowClass = kDockPaintWindowClass;
    REPORT(SetWindowScriptRole(GetMacWindow(), role));
}

// Closing the palette ends paint mode: the docks draw normally again.
TDockPaintWindow::~TDockPaintWindow() {
    // Removed first, so that no move event can call KeepPlace on an object being destroyed.
    PXRemovePelorixWindowHandler(&mMovedHandlerRef);
    gDockPaintWindow = nullptr;
    if (gDockPaintWindowPainting) {
        // The flag goes down before the redraw, so that the docks are already out of paint mode
        // when they draw.
        gDockPaintWindowPainting = false;
        gPaintState = kFreshPaintState;
        REPORT(RedrawAllDocks());
    }
    AdjustCursorNow();
}

void TDockPaintWindow::FinishCreateSelf() {
    // The swatch pictures come first, then the arrow is turned on, and UpdateControls last marks
    // the current choices and fills in the names.
    UpdateColourSwatches();
    UpdateStyleSwatches();
    UpdateTextureSwatches();
    SetValueForPaneID(kArrowTool, 1);
    UpdateControls();
}

void TDockPaintWindow::OpenOnScreen() {
    // Fitting comes before placing, since the alert position may depend on the window's size.
    FitToContent();
    const Point stored = gPrefs.DockPaintWindowPosition;
    // A position of 0, 0 counts as none stored, and one that lies on no screen is refused, as when
    // a display has been taken away.
    if ((stored.h != 0 || stored.v != 0) && IsOnSomeScreen(stored))
        MoveWindowTo(stored.h, stored.v);
    else
        PXPlaceAtAlertPosition(this);
    PlayProgramWindowSound(FourCC("wopn"));
    Show();
    // Names the base class to pass over this class's own Select, which would record a selection
    // besides the opening recorded below.
    LWindow::Select();
    // From now on the user's moves are kept (not those of making and
    // placing it).
    REPORT(InstallWindowEventHandler(GetMacWindow(), DockPaintWindowMoved, 1, kPaletteMovedEvent,
                                     this, &mMovedHandlerRef));
    REPORT(RecordWindowOpened(kDockPaintWindowClass));
}

void TDockPaintWindow::Select() {
    // Asked before the base class acts, because afterwards the window would already be in front
    // and nothing would be recorded.
    if (!IsVisible() || !IsWindowFrontOfItsClass(this))
        REPORT(RecordWindowSelected(GetMacWindow()));
    LLayoutWindow::Select();
}

void TDockPaintWindow::KeepPlace() {
    // The bounds are refreshed first, so that the corner read next is where the window stands now.
    ResyncGlobalBounds();
    gPrefs.DockPaintWindowPosition = GetGlobalTopLeft();
}

void TDockPaintWindow::AttemptClose() {
    KeepPlace();
    Hide();
    PlayProgramWindowSound(FourCC("wcls"));
    REPORT(RecordWindowClosed(kDockPaintWindowClass));
    // The object must come from new, and none of its members may be touched after this; the call
    // that follows is static.
    delete this;
    // The menu's item says "Show" again.
    LCommander::SetUpdateCommandStatus(true);
}

void TDockPaintWindow::ListenToMessage(MessageT message, void* ioParam) {
    // Tested first because ioParam points to a pane ID here, while for the other messages it is
    // read as a control's value.
    if (message == msg_SwatchDoubleClicked && ioParam) {
        SwatchDoubleClicked(*static_cast<PaneIDT*>(ioParam));
        return;
    }
    const SInt32 value = ioParam ? *static_cast<SInt32*>(ioParam) : 0;
    // Drops the messages that SetToolButtons causes by its own changes; taken as clicks they would
    // choose a tool or stop painting.
    if (mSettingTools)
        return;
    for (UInt8 tool = kPaintToolFill; tool <= kPaintToolPicker; ++tool) {
        if (PaneIDT(message) != kToolPanes[tool - 1])
            continue;
        // A zero means that the button went off. If it is the tool in use, it is turned on again,
        // so a second click on a tool does not leave the group empty.
        if (value != 0)
            ChooseTool(tool);
        else if (gDockPaintWindowPainting && gPaintState.tool == tool)
            SetValueForPaneID(kToolPanes[tool - 1], 1); // the tools are one radio group
        return;
    }
    if (PaneIDT(message) == kArrowTool) {
        // The same rule for the arrow: it ends painting when turned on, and cannot be turned off
        // while nothing is being painted.
        if (value != 0)
            StopPainting();
        else if (!gDockPaintWindowPainting)
            SetValueForPaneID(kArrowTool, 1);
        return;
    }
    // A swatch turning off is no choice. ChooseSwatch ignores panes that are not numbered
    // swatches.
    if (value != 0)
        ChooseSwatch(PaneIDT(message));
}

void TDockPaintWindow::SetToolButtons(PaneIDT on) {
    mSettingTools = true;
    SetValueForPaneID(kArrowTool, on == kArrowTool ? 1 : 0);
    for (PaneIDT tool : kToolPanes)
        SetValueForPaneID(tool, on == tool ? 1 : 0);
    mSettingTools = false;
}

void TDockPaintWindow::ChooseTool(UInt8 tool) {
    SetToolButtons(kToolPanes[tool - 1]);
    if (!gDockPaintWindowPainting) {
        // Done on entering paint mode, not on a change from one tool to another, so switching
        // tools neither deselects nor redraws the docks.
        REPORT(DeselectSlotsInOtherDocks(nullptr));
        gDockPaintWindowPainting = true;
        REPORT(RedrawAllDocks());
    }
    // Stored before the two calls below, since UpdateControls reads it for the tool's name.
    gPaintState.tool = tool;
    UpdateControls();
    AdjustCursorNow();
}

void TDockPaintWindow::StopPainting() {
    // The buttons are set even when no painting is going on, which leaves just the arrow on.
    SetToolButtons(kArrowTool);
    if (!gDockPaintWindowPainting)
        return;
    gDockPaintWindowPainting = false;
    // Just the tool is reset here; the chosen colour set, style and texture stay for the next
    // round of painting.
    gPaintState.tool = kPaintToolNone;
    UpdateControls();
    AdjustCursorNow();
    REPORT(RedrawAllDocks());
}

// Choosing a swatch changes the palette only; the one already chosen
// changes nothing.
void TDockPaintWindow::ChooseSwatch(PaneIDT id) {
    // The number in the pane ID picks a field and its value. Colour sets and styles count from 1
    // on the panes but from 0 in the state, so 'MN05' stores 4 and 'ST01' stores 0; textures count
    // from 0 in both, so 'TX00' stores 0.
    UInt8* field = nullptr;
    int value = -1;
    if (const int n = PalettePaneNumber(id, "MN"); n >= 1 && n <= kColourSetCount) {
        field = &gPaintState.colourSet;
        value = n - 1;
    } else if (const int s = PalettePaneNumber(id, "ST"); s >= 1 && s <= kPaletteStyleCount) {
        field = &gPaintState.slotStyle;
        value = s - 1;
    } else if (const int t = PalettePaneNumber(id, "TX"); t >= 0 && t < kPaletteTextureCount) {
        field = &gPaintState.texture;
        value = t;
    }
    // Besides saving work, this stops a loop: if UpdateControls makes the chosen swatch send its
    // message again, the value is already stored.
    if (!field || *field == value)
        return;
    *field = UInt8(value);
    UpdateControls();
}

// A double click on a colour or texture swatch opens the preferences on
// that page (an open preferences window turns to it).
void TDockPaintWindow::SwatchDoubleClicked(PaneIDT id) {
    // Colour panes start at 1 and texture panes at 0, hence the two different limits. A style
    // swatch opens nothing.
    if (PalettePaneNumber(id, "MN") >= 1)
        REPORT(ShowPreferencesPage(kPrefsColoursPage));
    else if (PalettePaneNumber(id, "TX") >= 0)
        REPORT(ShowPreferencesPage(kPrefsTexturesPage));
}

void TDockPaintWindow::UpdateControls() {
    // A system style disables the colour and texture swatches and both names, but not the style
    // swatches, so another style can still be chosen.
    const Boolean system = IsSystemSlotStyle(gPaintState.slotStyle);
    const Boolean painting = gDockPaintWindowPainting;
    // Item 1 is the arrow, so tool 1 reads item 2 and tool 4 reads item 5. A tool number outside
    // the range while painting leaves the old name.
    if (!painting || (gPaintState.tool >= kPaintToolFill && gPaintState.tool <= kPaintToolPicker))
        SetTextIfDiffers(kToolNamePane,
                         CFRef<CFStringRef>(CopyIndStringAsCFString(
                             kToolNamesList, painting ? SInt16(gPaintState.tool + 1) : 1)));
    UpdatePreview();
    for (int n = 1; n <= kColourSetCount; ++n) {
        // Pane 'MN05' is on when the state holds 4. Marking the swatches in one pass also turns
        // the former choice off.
        SetValueForPaneID(PalettePane("MN", n), n - 1 == gPaintState.colourSet ? 1 : 0);
        EnablePalettePane(this, PalettePane("MN", n), !system);
    }
    UpdateColourName();
    EnablePalettePane(this, kColourNamePane, !system);
    for (int n = 1; n <= kPaletteStyleCount; ++n)
        SetValueForPaneID(PalettePane("ST", n), n - 1 == gPaintState.slotStyle ? 1 : 0);
    UpdateStyleName();
    for (int n = 0; n < kPaletteTextureCount; ++n) {
        SetValueForPaneID(PalettePane("TX", n), n == gPaintState.texture ? 1 : 0);
        EnablePalettePane(this, PalettePane("TX", n), !system);
    }
    UpdateTextureName();
    EnablePalettePane(this, kTextureNamePane, !system);
}

void TDockPaintWindow::UpdatePreview() {
    // Draws the combined result from the state alone, so it must run after a field has changed.
    if (TSwatchBevelButton* preview = PaletteSwatch(this, kPreviewPane))
        ShowPreview(*preview, gPaintState.colourSet, gPaintState.slotStyle, gPaintState.texture,
                    gPaintState.textureMode);
}

void TDockPaintWindow::UpdateColourSwatches() {
    for (int n = 1; n <= kColourSetCount; ++n)
        if (TSwatchBevelButton* swatch = PaletteSwatch(this, PalettePane("MN", n)))
            ShowColourSet(*swatch, SInt16(n));
}

void TDockPaintWindow::UpdateStyleSwatches() {
    // The pane counts from 1 and the style from 0: 'ST16' shows style 15.
    for (int n = 1; n <= kPaletteStyleCount; ++n)
        if (TSwatchBevelButton* swatch = PaletteSwatch(this, PalettePane("ST", n)))
            ShowStyle(*swatch, UInt8(n - 1));
}

void TDockPaintWindow::UpdateTextureSwatches() {
    for (int n = 0; n < kPaletteTextureCount; ++n)
        if (TSwatchBevelButton* swatch = PaletteSwatch(this, PalettePane("TX", n)))
            ShowTexture(*swatch, SInt16(n));
}

void TDockPaintWindow::UpdateColourName() {
    CFStringRef name = nullptr;
    // The lookup counts from 1, so a stored 4 asks for set 5. On an error the old name stays.
    if (GetColourSetName(SInt16(gPaintState.colourSet + 1), &name) == noErr)
        SetTextIfDiffers(kColourNamePane, name);
}

void TDockPaintWindow::UpdateStyleName() {
    SetTextIfDiffers(kStyleNamePane, CFRef<CFStringRef>(CopyIndStringAsCFString(
                                         kStyleNamesList, SInt16(gPaintState.slotStyle + 1))));
}

void TDockPaintWindow::UpdateTextureName() {
    CFStringRef name = nullptr;
    if (GetTextureName(gPaintState.texture, &name) == noErr)
        SetTextIfDiffers(kTextureNamePane, name);
}

// A text is rewritten only when it reads differently.
void TDockPaintWindow::SetTextIfDiffers(PaneIDT id, CFStringRef text) {
    LPane* pane = FindPaneByID(id);
    // Null text is accepted, so a caller can pass on a string lookup that found nothing; the pane
    // then keeps its text.
    if (!pane || !text)
        return;
    CFRef<CFStringRef> shown(pane->CopyCFDescriptor());
    if (!shown || !CFStringIsEquivalent(shown.get(), text))
        pane->SetCFDescriptor(text);
}

TDockPaintWindow* GetDockPaintWindow() {
    return gDockPaintWindow;
}

TDockPaintWindow* ShowDockPaintWindow() {
    if (gDockPaintWindow) {
        // Through the palette's own Select, so that coming to the front is recorded.
        gDockPaintWindow->Select();
        return gDockPaintWindow;
    }
    static const bool registered = (PXRegisterPaneClass_<TDockPaintWindow>(), true);
    (void)registered;
    std::string error;
    LLayoutWindow* made = PXMakeLayoutWindow(kDockPaintLayout, &error);
    // The layout could yield a window of another class; that one is deleted, and deleting null
    // does nothing. The constructor has already set gDockPaintWindow, so it is not assigned here.
    auto* window = dynamic_cast<TDockPaintWindow*>(made);
    if (!window) {
        delete made;
        return nullptr;
    }
    window->OpenOnScreen();
    return window;
}

Boolean IsDockPaintWindow(WindowRef window) {
    // The null test comes first, so a null window is never looked up.
    return window && dynamic_cast<TDockPaintWindow*>(LWindow::FetchWindowObject(window)) != nullptr;
}

void PlaceDockPaintWindowAtAlertPosition() {
    if (gDockPaintWindow)
        PXPlaceAtAlertPosition(gDockPaintWindow);
}

void UpdateDockPaintWindowControls() {
    if (gDockPaintWindow)
        gDockPaintWindow->UpdateControls();
}

namespace {

bool PaletteTakesCommand(CommandT command) {
    // The palette claims the close command just while it is the active window; otherwise the
    // command is left to others.
    return command == cmd_Close && gDockPaintWindow &&
           IsWindowActive(gDockPaintWindow->GetMacWindow());
}

} // namespace

Boolean ObeyDockPaintWindowCommand(CommandT command) {
    if (!PaletteTakesCommand(command))
        return false;
    // Deletes the palette and leaves gDockPaintWindow null.
    gDockPaintWindow->AttemptClose();
    return true;
}

Boolean FindDockPaintWindowCommandStatus(CommandT command, PXCommandStatus* status) {
    if (!PaletteTakesCommand(command))
        return false;
    SetCloseCommandStatus(status);
    return true;
}

void TellDockPaintWindowColoursChanged() {
    if (!gDockPaintWindow)
        return;
    gDockPaintWindow->UpdateColourSwatches();
    gDockPaintWindow->UpdateColourName();
    // The preview is drawn from the chosen set, so it has to follow a change of colours as the
    // swatches do.
    gDockPaintWindow->UpdatePreview();
}

void TellDockPaintWindowTexturesChanged() {
    if (!gDockPaintWindow)
        return;
    gDockPaintWindow->UpdateTextureSwatches();
    gDockPaintWindow->UpdateTextureName();
    // Redrawn even if another texture was the one that changed, as the caller does not say which.
    gDockPaintWindow->UpdatePreview();
}
