/*
 * Keeps settings windows and their panels in step with the dock, layer or slot they edit.
 * MakeSettingsWindow passes the object to the constructor through a global, and the panels inside
 * the window sign up as its listeners. A control's message goes through its panel to a setter;
 * PropertyChanged broadcasts the changed code, and the panels refresh from it. StepTo points the
 * window at a neighbour, or closes it in favour of the neighbour's own window. While active, a
 * window holds a closed drawer open, and closes only a drawer it opened itself.
 */
#include "settingsui/PXSettingsPanels.h"

#include "app/DockUndoer.h"
#include "app/PXCommands.h"
#include "app/PXMenuBar.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "foundation/PXURLs.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/memory/Memory.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageWells.h"
#include "platform/ui/PanelViews.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXDialogWindow.h"
#include "windows/EditTextControl.h"
#include "windows/PelorixCustomWindow.h"

#include <algorithm>

namespace {

constexpr SInt16 kTitleText = 51;        // of string list 128: "“^0” Options"
constexpr SInt16 kUnlockedCaption = 295; // of string list 128
constexpr SInt16 kLockedCaption = 296;   // of string list 128
constexpr SInt16 kReadOnlyCaption = 298; // of string list 128
constexpr UniChar kReturnCharacter = 13;
constexpr UniChar kEnterCharacter = 3;

// The open settings windows, the one last made active first.
std::vector<TSettingsWindow*> gOpenSettings;

// The rotation moves one entry and keeps the order of the rest: with A, B, C open, activating C
// gives C, A, B. A window not in the list changes nothing.
void MoveSettingsWindowToFront(TSettingsWindow* window) {
    auto found = std::find(gOpenSettings.begin(), gOpenSettings.end(), window);
    if (found != gOpenSettings.end())
        std::rotate(gOpenSettings.begin(), found, found + 1);
}

// A dock handle is a pointer to a pointer, and either level can be null, so both are tested before
// a field is read.
Boolean DockUsable(DockHandle dock) {
    return dock && *dock;
}

// The dock is locked for edits: by its file's permissions or its own lock.
Boolean DockLocked(DockHandle dock, Boolean* readOnly) {
    *readOnly = IsDockFileReadOnly(dock);
    // The out value tells the two reasons apart, since a read-only file cannot be unlocked from
    // the window. The dock's record must exist, because its lock is read through the handle.
    return *readOnly || (*dock)->locked;
}

} // namespace

// ---- The lock ----------------------------------------------------------------

namespace {

// The pane's own state: a pane disabled inside a locked group stays disabled
// when the group is unlocked.
void EnablePaneOf(LView* view, PaneIDT id, Boolean enable) {
    // Layouts need not contain every pane; an ID that is not found is skipped.
    if (LPane* pane = view->FindPaneByID(id))
        enable ? pane->Enable() : pane->Disable();
}

} // namespace

void UpdateLockControlsIn(LView* view, DockHandle dock) {
    if (!DockUsable(dock))
        return;
    Boolean readOnly = false;
    const Boolean locked = DockLocked(dock, &readOnly);
    // With a read-only file the button and its caption are disabled. With the dock's own lock they
    // stay enabled, as the button is the way to unlock it.
    EnablePaneOf(view, kLockButtonPane, !readOnly);
    EnablePaneOf(view, kLockCaptionPane, !readOnly);
    if (auto* button = dynamic_cast<LPushButton*>(view->FindPaneByID(kLockButtonPane)))
        if (readOnly)
            button->SetIconFile("NoWriteIcon.icns");
    // Read-only wins over locked: a dock that is both shows the read-only caption.
    const SInt16 caption = readOnly ? kReadOnlyCaption : locked ? kLockedCaption : kUnlockedCaption;
    if (view->FindPaneByID(kLockCaptionPane))
        view->SetCFDescriptorForPaneID(kLockCaptionPane,
                                       CFRef<CFStringRef>(CopyIndStringAsCFString(128, caption)));
    // Gets 1 for either kind of lock, so what depends on this pane does not distinguish them.
    view->SetValueForPaneID(kLockStatePane, locked ? 1 : 0);
}

// ---- The window ------------------------------------------------------------

namespace {

// Activation and deactivation reach the window (its drawer follows them).
OSStatus SettingsWindowEventHandler(EventHandlerCallRef, EventRef event, void* window) {
    // The window travels as a bare pointer in the handler's user data, so the handler must be
    // removed before the window is gone; the destructor does this.
    return PXHandlePelorixWindowEvent(static_cast<TSettingsWindow*>(window), event);
}

const EventTypeSpec kMovedEvent[] = {{kEventClassWindow, kEventWindowBoundsChanged}};

// Wherever the user leaves the window, its place is kept for the object.
OSStatus SettingsWindowMoved(EventHandlerCallRef, EventRef, void* window) {
    static_cast<TSettingsWindow*>(window)->KeepPlace();
    return noErr;
}

} // namespace

namespace {

// The object a window being made edits: its layout gives the window nothing
// more, so the maker leaves the object here for the constructor.
PXEditedObject gCreatingObject;

} // namespace

void InstallURLControlOpener() {
    TURLControl::SetURLOpener([](CFStringRef url) {
        bool opened = false;
        ReportError(OpenURLString(url, &opened), "SettingsPanels", __LINE__);
    });
}

TSettingsWindow* MakeSettingsWindow(const PXEditedObject& object, ResIDT layoutID) {
    InstallURLControlOpener();
    // Set just before the layout is built and emptied right after, so that a settings window made
    // any other way does not pick up an old object.
    gCreatingObject = object;
    std::string error;
    LLayoutWindow* made = PXMakeLayoutWindow(layoutID, &error);
    gCreatingObject = PXEditedObject();
    // The layout may fail or yield a window of another class. The latter is deleted, and the
    // caller gets null in both cases.
    auto* window = dynamic_cast<TSettingsWindow*>(made);
    if (!window)
        delete made;
    return window;
}

TSettingsWindow::TSettingsWindow(const PXLayoutObject& object)
    : LLayoutWindow(object), mObject(gCreatingObject) {
    // mObject is already filled in at this point, so a handler that runs early finds the edited
    // object and not an empty one.
    mHandlerRef = PXInstallPelorixWindowHandler(this, SettingsWindowEventHandler, this,
                                                "PXSettingsPanels", __LINE__);
    ReportError(InstallWindowEventHandler(GetMacWindow(), SettingsWindowMoved, 1, kMovedEvent, this,
                                          &mMovedHandlerRef),
                "PXSettingsPanels", __LINE__);
    // Added at the back: the window moves to the front of the list when it is opened, selected or
    // activated.
    gOpenSettings.push_back(this);
}

TSettingsWindow::~TSettingsWindow() {
    // Both handlers go first, so that no window event can reach an object that is being destroyed.
    PXRemovePelorixWindowHandler(&mHandlerRef);
    PXRemovePelorixWindowHandler(&mMovedHandlerRef);
    gOpenSettings.erase(std::remove(gOpenSettings.begin(), gOpenSettings.end(), this),
                        gOpenSettings.end());
}

TSettingsWindow* TSettingsWindow::GetActive() {
    // The list is only an order of recent use; whether a window is active is asked of the system.
    // With none active the answer is null, even if settings windows are open.
    for (TSettingsWindow* window : gOpenSettings)
        if (IsWindowActive(window->GetMacWindow()))
            return window;
    return nullptr;
}

void TSettingsWindow::FinishCreateSelf() {
    SelectPanel();
    UpdateTitle();
    UpdateLockControlsIn(this, mObject.dock);
    SetWindowScriptRole(GetMacWindow(), GetScriptRole());
    // An object without a dock has no saved state, so the modified mark is left as it is.
    if (DockUsable(mObject.dock))
        SetWindowModified(GetMacWindow(), DockNeedsSaving(mObject.dock));
}

void TSettingsWindow::UpdateTitle() {
    CFRef<CFStringRef> name(CopyObjectName());
    // The name replaces ^0, so a dock named Work gives “Work” Options; without a name the quotes
    // stay empty.
    CFRef<CFStringRef> title(
        CopyIndStringWithParam(128, kTitleText, name ? name.get() : CFSTR("")));
    if (title)
        SetCFDescriptor(title);
}

namespace {

// The page's panel, or the first of the panels a page holds.
TSettingsPanel* FirstPanelOf(LView* page) {
    if (!page)
        return nullptr;
    if (auto* panel = dynamic_cast<TSettingsPanel*>(page))
        return panel;
    // Looks only at the page's direct subpanes; a panel nested deeper is not found.
    for (LPane* pane : page->GetSubPanes())
        if (auto* panel = dynamic_cast<TSettingsPanel*>(pane))
            return panel;
    return nullptr;
}

} // namespace

void TSettingsWindow::SelectPanel() {
    const SInt32 pane = GetStoredPane();
    SetValueForPaneID(msg_PanelButton, pane);
    auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanelsPane));
    // The range is checked while the number is still signed. A stored -1 would turn into 65535 as
    // UInt16.
    if (panels && pane >= 1 && pane <= panels->GetPanelCount() &&
        panels->SwitchToPanel(UInt16(pane)))
        if (TSettingsPanel* shown = FirstPanelOf(panels->GetPanel(UInt16(pane))))
            shown->ShowSelf();
    // A window not yet shown is fitted when it opens, so resizing it here would be wasted.
    if (IsVisible())
        FitToContent();
}

void TSettingsWindow::PropertyChanged(OSType code) {
    if (code == FourCC("pPAN")) {
        // The page is switched first; the panels hear of the code only if the window asks for that
        // through TellsPanelsOfPane.
        SelectPanel();
        if (!TellsPanelsOfPane())
            return;
    }
    if (code == FourCC("pnam"))
        UpdateTitle();
    if (code == OSType(kLockButtonPane))
        UpdateLockControlsIn(this, mObject.dock);
    // The code is copied into a local and sent by address, so a listener must read it during the
    // broadcast and not keep the pointer.
    SInt32 message = SInt32(code);
    BroadcastMessage(msg_PropertyChanged, &message);
}

void TSettingsWindow::Repoint(const PXEditedObject& object, MessageT message, void* param) {
    // A record that moved took its back-pointer along: another window's is
    // never cleared.
    if (GetBackPointer() == this)
        SetBackPointer(nullptr);
    // Must happen while mObject still names the old dock, since that is the dock whose drawer gets
    // closed. A step within the same dock leaves the drawer open.
    if (object.dock != mObject.dock)
        CloseOpenedDrawer();
    // From here on the back-pointer, title, lock and page calls all work on the new object. The
    // broadcast comes last, because the panels fetch the object from the window when they hear it.
    mObject = object;
    SetBackPointer(this);
    SetWindowScriptRole(GetMacWindow(), GetScriptRole());
    UpdateTitle();
    UpdateLockControlsIn(this, mObject.dock);
    if (DockUsable(mObject.dock))
        SetWindowModified(GetMacWindow(), DockNeedsSaving(mObject.dock));
    SelectPanel();
    BroadcastMessage(message, param);
}

void TSettingsWindow::StepTo(SInt16 direction) {
    PXEditedObject target = GetNeighbour(direction);
    // The neighbour can be the object itself, for example when it is the only one. All four fields
    // must match for that, since a dock and a slot in it share the same dock handle.
    if (!target.dock || (target.dock == mObject.dock && target.layer == mObject.layer &&
                         target.isSlot == mObject.isSlot && target.position == mObject.position))
        return; // nothing else to step to
    // Read before the window is repointed, because afterwards GetStoredPane would answer for the
    // target.
    const SInt32 pane = GetStoredPane();
    TSettingsWindow* other = GetWindowOf(target);
    // A non-zero result stops the step before anything in this window has changed.
    if (ReportError(SteppingTo(target, other != nullptr), "PXSettingsPanels", __LINE__) != 0)
        return;
    // Stepping may have given the target a window of its own.
    other = GetWindowOf(target);
    if (other) {
        // AttemptClose deletes this window. Only the local pointer to the other one may be used
        // afterwards, not a member.
        AttemptClose();
        other->Select();
        return;
    }
    DockHandle newDock = target.dock;
    Repoint(target, msg_ObjectChanged, newDock);
    // The same page as before, without undo.
    ReportError(StorePane(pane), "PXSettingsPanels", __LINE__);
    if (DockIsClosedDrawer())
        OpenDrawer();
}

Boolean TSettingsWindow::DockIsClosedDrawer() const {
    // The isDrawer test matters: an ordinary minimised dock is not opened just because its
    // settings are shown.
    return DockUsable(mObject.dock) && (*mObject.dock)->isDrawer && (*mObject.dock)->minimised;
}

void TSettingsWindow::OpenDrawer() {
    // The flag is set only when opening succeeded, so a failed attempt leaves nothing to close
    // later.
    if (ReportError(MaximiseDock(mObject.dock, true, false), "PXSettingsPanels", __LINE__) == 0)
        mOpenedDrawer = true;
}

void TSettingsWindow::CloseOpenedDrawer() {
    if (!mOpenedDrawer)
        return;
    // Cleared before the dock is minimised, so a deactivation that arrives meanwhile does not
    // close the drawer twice. If the user closed it already, the test below leaves it alone.
    mOpenedDrawer = false;
    if (DockUsable(mObject.dock) && !(*mObject.dock)->minimised)
        ReportError(MinimiseDock(mObject.dock, false), "PXSettingsPanels", __LINE__);
}

// Where the window zooms out of and back into: the item's icon for an
// item's window, the dock's window otherwise (global coordinates).
bool TSettingsWindow::ZoomOrigin(Rect* origin) const {
    LWindow* dockWindow = DockUsable(mObject.dock) ? (*mObject.dock)->window : nullptr;
    if (!dockWindow)
        return false;
    if (!mObject.isSlot)
        return GetWindowBounds(dockWindow->GetMacWindow(), kWindowStructureRgn, origin) == noErr;
    return GetSlotIconOnScreen(mObject.dock, mObject.position, origin);
}

void TSettingsWindow::Zoom(Boolean opening) {
    Rect origin;
    // Without an origin, as when the dock has no window, the effect is simply left out.
    if (ZoomOrigin(&origin))
        ZoomProgramWindow(GetMacWindow(), origin, opening);
}

void TSettingsWindow::OpenOnScreen() {
    const Point stored = GetStoredPosition();
    LWindow* dockWindow = DockUsable(mObject.dock) ? (*mObject.dock)->window : nullptr;
    // The fit precedes all placing, which depends on the window's final size.
    FitToContent();
    // A kept place comes first, then the screen of the dock's window, then the alert position. A
    // stored 0, 0 means that none was kept.
    if ((stored.h != 0 || stored.v != 0) && IsOnSomeScreen(stored))
        MoveWindowTo(stored.h, stored.v);
    else if (dockWindow)
        PXPlaceOnParentScreen(this, dockWindow, false);
    else
        PXPlaceAtAlertPosition(this);
    // Runs after any of the three placings, so that a window does not land exactly on another one.
    PXMoveToFreeCascadePosition(this);
    PlayProgramWindowSound(FourCC("wopn"));
    Zoom(true);
    Show();
    // The base is called directly to avoid the selection record that Select below may write;
    // RecordOpening stands for the whole opening.
    LWindow::Select();
    MoveSettingsWindowToFront(this);
    ReportError(RecordOpening(), "PXSettingsPanels", __LINE__);
    if (DockIsClosedDrawer())
        OpenDrawer();
}

void TSettingsWindow::Select() {
    // The order is updated even when the window is already in front and nothing gets recorded.
    MoveSettingsWindowToFront(this);
    if (IsVisible() && IsWindowFrontOfItsClass(this)) {
        LWindow::Select();
        return;
    }
    ReportError(RecordWindowSelected(GetMacWindow()), "PXSettingsPanels", __LINE__);
    LLayoutWindow::Select();
}

// For use after a change of screens; a window still on some screen keeps its place.
void TSettingsWindow::PlaceOnDockScreenIfOff() {
    if (!IsWindowOnScreen(GetMacWindow()))
        PlaceOnDockScreen();
}

void TSettingsWindow::PlaceOnDockScreen() {
    if (LWindow* dockWindow = DockUsable(mObject.dock) ? (*mObject.dock)->window : nullptr)
        PXPlaceOnParentScreen(this, dockWindow, true);
    else
        PXPlaceAtAlertPosition(this); // a dock not shown: the main screen
}

void TSettingsWindow::KeepPlace() {
    ResyncGlobalBounds();
    // The bounds were refreshed just before, so the stored point is the current one. Without a
    // dock there is no record to hold it.
    if (mObject.dock)
        StorePosition(GetGlobalTopLeft()); // no setter: no record, no dirty mark, no undo
}

void TSettingsWindow::AttemptClose() {
    // The order counts: the place is stored while the window still stands there, and the zoom runs
    // before the drawer closes, as its origin comes from the dock's window or icon.
    KeepPlace();
    Hide();
    PlayProgramWindowSound(FourCC("wcls"));
    Zoom(false);
    ReportError(RecordClosing(), "PXSettingsPanels", __LINE__);
    CloseOpenedDrawer();
    // The object may already point to a different window, and that reference must survive.
    if (GetBackPointer() == this)
        SetBackPointer(nullptr);
    delete this;
}

void TSettingsWindow::DeleteWithObject() {
    // Used when the object itself goes away. Emptying mObject first keeps a late move event from
    // storing a place in a dock that no longer exists. No closing is recorded and no drawer is
    // closed.
    mObject = PXEditedObject();
    mOpenedDrawer = false;
    delete this;
}

void TSettingsWindow::ActivateSelf() {
    MoveSettingsWindowToFront(this);
    // The flag test avoids opening a drawer that this window already holds open.
    if (!mOpenedDrawer && DockIsClosedDrawer())
        OpenDrawer();
}

void TSettingsWindow::DeactivateSelf() {
    CloseOpenedDrawer();
}

void TSettingsWindow::ListenToMessage(MessageT message, void* ioParam) {
    // Page, step and lock are the messages handled here. The page button needs its value, so
    // without a parameter the message is ignored.
    if (message == msg_PanelButton && ioParam) {
        ReportError(StorePane(*static_cast<SInt32*>(ioParam)), "PXSettingsPanels", __LINE__);
    } else if (message == msg_NextObject || message == msg_PreviousObject) {
        StepTo(message == msg_NextObject ? 1 : -1);
    } else if (message == kLockButtonPane && DockUsable(mObject.dock)) {
        // The new state is the opposite of the dock's own field, not the button's value, so a
        // button that is out of step cannot set the wrong one.
        const Boolean locked = (*mObject.dock)->locked;
        ReportError(SetDockBooleanProperty(mObject.dock, kLockButtonPane, !locked, false),
                    "PXSettingsPanels", __LINE__);
    }
}

namespace {

// The panel holding the pane, or null.
TSettingsPanel* PanelOf(LPane* pane) {
    // Starts with the pane itself, so a panel that has the focus finds itself; a null pane gives
    // null.
    for (LPane* p = pane; p; p = p->GetSuperView())
        if (auto* panel = dynamic_cast<TSettingsPanel*>(p))
            return panel;
    return nullptr;
}

} // namespace

Boolean TSettingsWindow::HandleUnicodeForKey(const PXWindowInput& key) {
    LPane* target = GetKeyboardPane();
    // The focused panel gets the key first, so it can use Return for itself before Return closes
    // the window.
    if (TSettingsPanel* panel = PanelOf(target))
        if (panel->HandlePanelKey(key, target))
            return true;
    if (key.kind != kPXInputKeyDown || key.textLength != 1 ||
        (key.text[0] != kReturnCharacter && key.text[0] != kEnterCharacter))
        return false;
    // The window is deleted by this call, so only the constant may be returned after it.
    AttemptClose();
    return true;
}

LPane* TSettingsWindow::GetKeyboardPane() {
    return PXFindFocusedPane(this);
}

namespace {

// The dock's commands a settings window hands to the dock it edits.
Boolean IsDockFileOrOptionsCommand(CommandT command) {
    // The same list decides in ObeyMenuCommand and in FindMenuCommandStatus, so a command shown as
    // available is also the one carried out.
    switch (UInt32(command)) {
    case kDockWindowSaveCommand:
    case kDockWindowSaveAsCommand:
    case kDockWindowRevertCommand:
    case kDockWindowSaveCopyCommand:
    case FourCC("Expo"):
    case FourCC("DOpt"):
    case FourCC("IOpt"):
    case FourCC("LOpt"):
        return true;
    default:
        return false;
    }
}

} // namespace

Boolean TSettingsWindow::ObeyMenuCommand(CommandT command) {
    LPane* target = GetKeyboardPane();
    // The focused panel comes first, then the dock, then closing. FindMenuCommandStatus asks in
    // the same order and must be kept in step with this method.
    if (TSettingsPanel* panel = PanelOf(target))
        if (panel->ObeyPanelCommand(command, target))
            return true;
    if (HandsDockCommandsToDock() && IsDockFileOrOptionsCommand(command)) {
        // A dock without a window takes none: the command counts as handled.
        Boolean handled = false;
        if (DockUsable(mObject.dock) && (*mObject.dock)->window)
            ObeyDockWindowCommand(mObject.dock, UInt32(command), &handled);
        return true;
    }
    if (command != cmd_Close)
        return false;
    AttemptClose();
    return true;
}

Boolean TSettingsWindow::FindMenuCommandStatus(CommandT command, PXCommandStatus* status) {
    LPane* target = GetKeyboardPane();
    if (TSettingsPanel* panel = PanelOf(target))
        if (panel->FindPanelCommandStatus(command, target, &status->enabled))
            return true;
    if (HandsDockCommandsToDock() && IsDockFileOrOptionsCommand(command)) {
        // Never the front dock's state: off for a dock without a window.
        if (DockUsable(mObject.dock) && (*mObject.dock)->window)
            FindDockWindowCommandStatus(mObject.dock, UInt32(command), status);
        return true;
    }
    // Anything but Close answers false, which leaves the command to the caller.
    if (command != cmd_Close)
        return false;
    SetCloseCommandStatus(status);
    return true;
}

OSStatus TakeDroppedIconFamily(void* drop, const std::function<OSStatus(Handle)>& set) {
    auto* taken = static_cast<SImageWellDrop*>(drop);
    if (!taken)
        return noErr;
    CFRef<CFStringRef> name(taken->name); // the listener's to release
    if (!taken->data)
        return noErr;
    // An empty handle means that no image was taken, so set is not called and the old icon stays.
    const OSStatus err = GetHandleSize(taken->data) > 0 ? set(taken->data) : noErr;
    // Disposed whether or not set succeeded, so set has to copy the data if it wants to keep it.
    DisposeHandle(taken->data);
    return err;
}

Boolean ObeySettingsWindowCommand(CommandT command) {
    TSettingsWindow* window = TSettingsWindow::GetActive();
    // False both when no settings window is active and when the active one declines, so the caller
    // can offer the command elsewhere.
    return window && window->ObeyMenuCommand(command);
}

Boolean FindSettingsWindowCommandStatus(CommandT command, PXCommandStatus* status) {
    TSettingsWindow* window = TSettingsWindow::GetActive();
    return window && window->FindMenuCommandStatus(command, status);
}

// ---- The panel -------------------------------------------------------------

TSettingsPanel::TSettingsPanel(const PXLayoutObject& object) : LPlainView(object.paneID, false) {}

TSettingsPanel::~TSettingsPanel() = default;

void TSettingsPanel::FinishCreateSelf() {
    // The panel may sit several views deep. The loop assigns mWindow at each step and ends with
    // null if no settings window encloses it.
    for (LView* view = GetSuperView(); view; view = view->GetSuperView())
        if ((mWindow = dynamic_cast<TSettingsWindow*>(view)))
            break;
    if (!mWindow)
        return; // not in a settings window: the panel shows nothing
    mObject = mWindow->GetEditedObject();
    mWindow->AddListener(this);
    // The arrows step the window through its objects.
    for (PaneIDT arrow : {msg_NextObject, msg_PreviousObject})
        if (LBroadcaster* broadcaster =
                FindPaneByID(arrow) ? FindPaneByID(arrow)->GetValueBroadcaster() : nullptr)
            broadcaster->AddListener(mWindow);
    // Last, because filling the controls needs both mWindow and mObject.
    UpdateAllControls();
}

void TSettingsPanel::UpdateAllControls() {
    UpdateNameField();
    UpdateLockControls();
}

namespace {

// The first edit field or image well of the view, depth first.
LWidgetControl* FirstField(LView* view) {
    for (LPane* pane : view->GetSubPanes()) {
        // A view that is itself a field counts before its subpanes are searched, and the first
        // match ends the search.
        if (dynamic_cast<LEditTextPane*>(pane) || dynamic_cast<TFocusImageWell*>(pane))
            return static_cast<LWidgetControl*>(pane);
        if (auto* sub = dynamic_cast<LView*>(pane))
            if (LWidgetControl* found = FirstField(sub))
                return found;
    }
    return nullptr;
}

} // namespace

void TSettingsPanel::ShowSelf() {
    if (LWidgetControl* field = FirstField(this))
        field->TakeKeyboardFocus();
}

void ShowTextInField(LPane* field, CFStringRef text) {
    // Equal text is left untouched, so a refresh does not disturb the insertion point or selection
    // of someone typing.
    CFRef<CFStringRef> shown(field ? field->CopyCFDescriptor() : nullptr);
    if (!field || !text || (shown && CFStringIsEquivalent(shown.get(), text)))
        return;
    field->SetCFDescriptor(text);
    auto* control = dynamic_cast<TEditTextControl*>(field->GetValueBroadcaster());
    // Replaced text in the focused field is selected whole, so that typing replaces it.
    if (control && TEditTextControl::GetFocused() == control)
        control->SelectAll();
}

void TSettingsPanel::UpdateNameField() {
    LPane* field = FindPaneByID(kNamePane);
    // While a typed name is being set, the setter's change notice returns here. The mTextEdit test
    // keeps it from writing over the field in use.
    if (!HasObject() || !field || mTextEdit)
        return;
    CFRef<CFStringRef> name(mWindow->CopyObjectName());
    ShowTextInField(field, name);
}

OSStatus TSettingsPanel::NameEdited() {
    LPane* field = FindPaneByID(kNamePane);
    CFRef<CFStringRef> text(field ? field->CopyCFDescriptor() : nullptr);
    if (!text)
        return noErr;
    // Raised only around the setter, because the notice that UpdateNameField must ignore arrives
    // during this call.
    mTextEdit = true;
    const OSStatus err = mWindow->SetObjectName(text);
    mTextEdit = false;
    return err;
}

Boolean TSettingsPanel::IsClearOfWell(CommandT command, LPane* target) const {
    return command == kClearCommand && dynamic_cast<TFocusImageWell*>(target) && HasObject();
}

void TSettingsPanel::ClearWellIcon(const std::function<OSStatus(Handle)>& set, const char* source) {
    // An empty handle tells the setter to remove the icon, whereas TakeDroppedIconFamily treats an
    // empty one as nothing to set. It is disposed here even after an error.
    Handle empty = NewHandle(0);
    const OSStatus err = set(empty);
    DisposeHandle(empty);
    ReportError(err, source, __LINE__);
}

void TSettingsPanel::PurgeNameEdits() {
    LPane* field = FindPaneByID(kNamePane);
    // The undo steps of typing belong to the old object's name; kept after a step to another
    // object, they could be applied to the wrong one.
    if (field && gDockUndoer)
        gDockUndoer->PurgeEditTextActions(field->GetValueBroadcaster());
}

void TSettingsPanel::ListenToMessage(MessageT message, void* ioParam) {
    if (!HasObject() || message == msg_BroadcasterDied)
        return;
    switch (message) {
    case msg_PropertyChanged: {
        const OSType code = OSType(*static_cast<SInt32*>(ioParam));
        // The panel's own controls are set first; lock and name are then refreshed here, so an
        // overriding panel need not handle these two codes.
        UpdatePropertyControl(code);
        if (code == OSType(kLockButtonPane))
            UpdateLockControls();
        else if (code == FourCC("pnam"))
            UpdateNameField();
        return;
    }
    case msg_ObjectChanged:
        // Name edits are purged only for a different object. In the moved cases below the object
        // is the same at a new position, so its typing can still be undone.
        PurgeNameEdits();
        mObject = mWindow->GetEditedObject();
        UpdateAllControls();
        return;
    case msg_DockMoved:
    case msg_LayerMoved:
    case msg_SlotMoved:
        mObject = mWindow->GetEditedObject();
        UpdateAllControls();
        return;
    case msg_NextObject:
    case msg_PreviousObject:
        return; // the window's
    default:
        break;
    }
    if (message == kLockButtonPane) {
        // Passed to the window, which holds the code that toggles the lock; returning keeps it
        // from reaching ControlChanged as a value.
        mWindow->ListenToMessage(message, ioParam);
        return;
    }
    const SInt32 value = ioParam ? *static_cast<SInt32*>(ioParam) : 0;
    const OSStatus err = message == kNamePane ? NameEdited() : ControlChanged(message, value);
    // Reported first, then thrown, so the sender of a control's message must be ready for an
    // ExceptionCode.
    if (ReportError(err, "PXSettingsPanels", __LINE__) != 0)
        throw ExceptionCode(err);
}

void TSettingsPanel::UpdateLockControls() {
    if (!HasObject())
        return;
    UpdateLockControlsIn(this, mObject.dock);
    // Unlocked, the shown panel of the active window takes typing again.
    Boolean readOnly = false;
    // A hidden panel or one in an inactive window must not take the keyboard focus, so both are
    // checked before ShowSelf.
    if (!DockLocked(mObject.dock, &readOnly) && IsVisible() && mWindow->IsActive())
        ShowSelf();
}

void TSettingsPanel::EnablePane(PaneIDT id) {
    EnablePaneOf(this, id, true);
}

void TSettingsPanel::DisablePane(PaneIDT id) {
    EnablePaneOf(this, id, false);
}

Boolean TSettingsPanel::ObeyPanelCommand(CommandT command, LPane* target) {
    auto* well = dynamic_cast<TFocusImageWell*>(target);
    // Only Paste into an image well is carried out here; a panel that supports Clear has to handle
    // it in its own override.
    if (!well || command != kPasteCommand)
        return false;
    well->PasteFromClipboard(); // the image taken reaches the panel as the well's message
    return true;
}

Boolean TSettingsPanel::FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled) {
    if (!dynamic_cast<TFocusImageWell*>(target))
        return false;
    // With a well in focus all four editing commands are answered, and only Paste is enabled,
    // which matches what ObeyPanelCommand does.
    if (command != kCutCommand && command != kCopyCommand && command != kPasteCommand &&
        command != kClearCommand)
        return false;
    *enabled = command == kPasteCommand;
    return true;
}
