// What every settings window and its panels share: a window that edits one
// object (a dock, a layer of it or an item), a row of panel buttons and a
// multi-panel view, and panels whose controls carry the property codes they
// edit as their pane IDs.
//
// The edit cycle: a control tells its panel its code and value; the panel
// calls the model's setter; the setter tells the object's open window
// (PropertyChanged), which tells all its panels ('Prop' with the code); each
// panel sets the control(s) showing that code. Setting a control to the
// value it shows tells nobody, so the cycle ends after one round; a script's
// change and undo call the same setters, so every open panel follows them.
#pragma once

#include "model/PXDocks.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/PanelViews.h"
#include "scripting/PXPropertyRecording.h"

#include <functional>
#include <vector>

struct PXCommandStatus;

// The messages between a settings window and its panels.
constexpr MessageT msg_PropertyChanged = FourCC("Prop"); // ioParam: the 32-bit code
constexpr MessageT msg_ObjectChanged = FourCC("Chan");   // re-pointed at another object
constexpr MessageT msg_DockMoved = FourCC("DMov");       // the item went to another dock
constexpr MessageT msg_LayerMoved = FourCC("LMov");      // ... to another layer
constexpr MessageT msg_SlotMoved = FourCC("SMov");       // ... to another place
constexpr MessageT msg_PanelButton = FourCC("TabP");     // ioParam: the 1-based panel
constexpr MessageT msg_NextObject = FourCC("Forw");
constexpr MessageT msg_PreviousObject = FourCC("Back");
constexpr MessageT msg_ThemesChanged = FourCC("TheC"); // the installed themes changed
constexpr PaneIDT kLockButtonPane = FourCC("pLCK");
constexpr PaneIDT kLockCaptionPane = FourCC("LMsg");
constexpr PaneIDT kLockStatePane = FourCC("Lock"); // hidden: 1 while edits are locked
constexpr PaneIDT kPanelsPane = FourCC("Mult");
constexpr PaneIDT kNamePane = FourCC("Name");

// What a settings window edits: a dock, one of its layers (layer not 0), or
// an item (isSlot, at position on layer).
struct PXEditedObject {
    DockHandle dock = nullptr;
    SInt16 layer = 0;
    Boolean isSlot = false;
    SlotPosition position = 0;
};

class TSettingsWindow : public LLayoutWindow {
public:
    explicit TSettingsWindow(const PXLayoutObject& object);
    ~TSettingsWindow() override;

    const PXEditedObject& GetEditedObject() const { return mObject; }
    // Called by the model's setters after a change of code (never by
    // panels): 'pPAN' turns the page, 'pnam' retitles, 'pLCK' shows the lock,
    // and every code but 'pPAN' (that too where the window says so) reaches
    // the panels as 'Prop'.
    virtual void PropertyChanged(OSType code);
    // Shows the stored panel (the toolbar and the multi-panel view).
    void SelectPanel();
    // Edits another object from now on: the back-pointer moves, the window
    // refreshes and its panels hear message ('Chan', 'DMov', 'LMov',
    // 'SMov') with param.
    void Repoint(const PXEditedObject& object, MessageT message, void* param);
    // Opening: the stored place (the alert position of the dock's screen
    // when none is stored or it lies on no screen), a free cascade place,
    // the theme sound, shown in front, the opening recorded, and a closed
    // drawer opened while the window is open.
    void OpenOnScreen();
    // A window already in front of its class is only selected again; one
    // brought to the front is recorded first.
    void Select() override;
    // Closing: the sound, the closing recorded, the place kept, a drawer
    // the window opened closed again, and the window deleted.
    void AttemptClose() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    // After a screen change: a window left on no screen goes to the alert
    // position on its dock's screen (a free cascade place there).
    void PlaceOnDockScreenIfOff();
    // The window goes to the alert position on its dock's screen (a free
    // cascade place there), wherever it is; the main screen's when the dock
    // is not shown.
    void PlaceOnDockScreen();
    // Keeps the window's place for the object (after the user moved it).
    virtual void KeepPlace();
    // What the window edits is going away: the window goes without
    // touching it (no back-pointer, drawer or record).
    void DeleteWithObject();
    // Return and Enter close the window.
    Boolean HandleUnicodeForKey(const PXWindowInput& key) override;
    // The menu bar's commands: the keyboard target's panel first (cut, copy,
    // paste and clear of its well), then Close.
    Boolean ObeyMenuCommand(CommandT command);
    Boolean FindMenuCommandStatus(CommandT command, PXCommandStatus* status);
    // The panel (made or not) whose pane holds the keyboard focus.
    LPane* GetKeyboardPane();

    // The object's name, retained; null for none.
    virtual CFStringRef CopyObjectName() const = 0;
    // Renames the object through its setter (with undo).
    virtual OSStatus SetObjectName(CFStringRef name) = 0;

    // The open settings window that is active, or null.
    static TSettingsWindow* GetActive();

protected:
    void FinishCreateSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    // The object's back-pointer to its options window, and setting it.
    virtual TSettingsWindow* GetBackPointer() const = 0;
    virtual void SetBackPointer(TSettingsWindow* window) = 0;
    // The object's stored panel ('pPAN') and storing it without undo.
    virtual SInt32 GetStoredPane() const = 0;
    virtual OSStatus StorePane(SInt32 pane) = 0;
    // Where the window's place is kept for the object.
    virtual Point GetStoredPosition() const = 0;
    virtual void StorePosition(Point topLeft) = 0;
    virtual OSStatus RecordOpening() const = 0;
    virtual OSStatus RecordClosing() const = 0;
    virtual PXWindowScriptRole GetScriptRole() const = 0;
    // The next (1) or previous (-1) object, or a null dock when there is
    // none to step to.
    virtual PXEditedObject GetNeighbour(SInt16 direction) const = 0;
    // The options window the neighbour already has, or null.
    virtual TSettingsWindow* GetWindowOf(const PXEditedObject& object) const = 0;
    // Whether the panels hear of 'pPAN' too (the layer and item windows').
    virtual Boolean TellsPanelsOfPane() const { return false; }
    // Whether the dock's file and options commands (save, save as, revert,
    // save a copy, export, the options windows) act on the object's dock
    // while this window is in front.
    virtual Boolean HandsDockCommandsToDock() const { return false; }
    // The window steps to target (whose own window, when it has one, comes
    // forward instead): what the dock shows follows; the status is reported.
    virtual OSStatus SteppingTo(const PXEditedObject& target, Boolean hasWindow) {
        (void)target;
        (void)hasWindow;
        return noErr;
    }
    // Whether the object's dock is a drawer that is closed now.
    Boolean DockIsClosedDrawer() const;
    void OpenDrawer();
    void CloseOpenedDrawer();
    void UpdateTitle();
    void Zoom(Boolean opening);
    bool ZoomOrigin(Rect* origin) const;
    void StepTo(SInt16 direction);

    PXEditedObject mObject;
    Boolean mOpenedDrawer = false;
    EventHandlerRef mHandlerRef = nullptr;
    EventHandlerRef mMovedHandlerRef = nullptr;
};

// Makes the window of the layout for the object (the window's constructor
// takes the object), or null with nothing left over when the layout cannot
// be made or its window is not a Window; not yet shown.
TSettingsWindow* MakeSettingsWindow(const PXEditedObject& object, ResIDT layoutID);
// Links in settings windows ('URLC') open their addresses with the
// program's opener, which tells a failure in an alert.
void InstallURLControlOpener();
template <typename Window>
Window* MakeSettingsWindowOf(const PXEditedObject& object, ResIDT layoutID) {
    static const bool registered = (PXRegisterPaneClass_<Window>(), true);
    (void)registered;
    TSettingsWindow* made = MakeSettingsWindow(object, layoutID);
    auto* window = dynamic_cast<Window*>(made);
    if (!window)
        delete made;
    return window;
}

class TSettingsPanel : public LPlainView, public LListener {
public:
    explicit TSettingsPanel(const PXLayoutObject& object);
    ~TSettingsPanel() override;

    void FinishCreateSelf() override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    // Sets the control(s) showing code from the edited object; codes the
    // panel does not show, and a panel without an object, do nothing.
    virtual void UpdatePropertyControl(OSType code) { (void)code; }
    // Every code the panel shows, then the lock controls.
    virtual void UpdateAllControls();
    // The user changed the control of message to value: the setter's status.
    virtual OSStatus ControlChanged(MessageT message, SInt32 value) {
        (void)message;
        (void)value;
        return noErr;
    }
    // Shows the lock: read-only, locked or not, in the lock button, its
    // caption and the 'Lock' pane that disables the editable controls.
    void UpdateLockControls();
    // The panel was just shown: its first edit field or image well takes
    // the keyboard focus when it can, so typing goes straight into it.
    virtual void ShowSelf();
    // Shows the object's name in the 'Name' field, unless the panel is
    // handing the field's own text to the model right now or the field
    // already shows an equivalent name; a field with the keyboard focus gets
    // the new name selected.
    void UpdateNameField();
    void EnablePane(PaneIDT id);
    void DisablePane(PaneIDT id);
    // Cut (12), copy (13), paste (14) and clear (15) while one of the
    // panel's image wells holds the keyboard focus; false otherwise.
    virtual Boolean ObeyPanelCommand(CommandT command, LPane* target);
    virtual Boolean FindPanelCommandStatus(CommandT command, LPane* target, Boolean* enabled);
    // A key typed while the panel's pane target holds the keyboard focus,
    // before the window's own keys (Return and Enter close it); true when
    // the panel took it.
    virtual Boolean HandlePanelKey(const PXWindowInput& key, LPane* target) {
        (void)key;
        (void)target;
        return false;
    }
    const PXEditedObject& GetEditedObject() const { return mObject; }
    Boolean HasObject() const { return mObject.dock != nullptr; }

protected:
    // The user typed in the 'Name' field: the name goes to the model.
    OSStatus NameEdited();
    // Whether command is Clear while one of the panel's image wells holds
    // the keyboard focus (target).
    Boolean IsClearOfWell(CommandT command, LPane* target) const;
    // Clear of the well: set with an empty family gives the object its
    // default icon back; a failure is reported under source.
    static void ClearWellIcon(const std::function<OSStatus(Handle family)>& set,
                              const char* source);
    // The pending typing undo steps of the 'Name' field are purged (the
    // field now edits another object).
    void PurgeNameEdits();

    TSettingsWindow* mWindow = nullptr;
    PXEditedObject mObject;
    Boolean mTextEdit = false; // while the panel hands the name field's text over
};

// Shows the dock's lock in the view's lock controls: the lock button and its
// caption (disabled when the dock's file is read-only), and the hidden 'Lock'
// pane that an enable group ties the editable controls to (1 while locked or
// read-only). Panes the view lacks are skipped.
void UpdateLockControlsIn(LView* view, DockHandle dock);

// An image well's drop (its SImageWellDrop): the icon family handed to set
// and then disposed, the name released; a drop without data changes nothing.
OSStatus TakeDroppedIconFamily(void* drop, const std::function<OSStatus(Handle)>& set);

// Shows the text in the field, unless the field already shows an equivalent
// text (typing is left alone); a field with the keyboard focus gets the new
// text selected, so that typing replaces it.
void ShowTextInField(LPane* field, CFStringRef text);

// The settings windows' share of the menu bar's commands: the active one's.
Boolean ObeySettingsWindowCommand(CommandT command);
Boolean FindSettingsWindowCommandStatus(CommandT command, PXCommandStatus* status);
