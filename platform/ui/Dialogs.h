// Dialogs made from the program's dialog resources: each dialog id is a
// GtkBuilder file Dialogs/<id>.ui in the bundle's Resources whose toplevel
// GtkWindow or GtkDialog has the id "dialog" and whose items have the ids
// "item1", "item2", ... in item-number order. Buttons are button items;
// labels are static-text items whose "^0" to "^3" are replaced by the texts
// of ParamText when the dialog is made. ModalDialog runs the dialog in a
// nested main loop until a button item is pressed; a modeless dialog stays
// beside the program's other windows and tells its owner of each press.
//
// While a test responder is set (PXSetAlertResponder, Alerts.h) dialogs are
// made without a display, never shown, and answered by the responder.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

typedef struct OpaqueDialogPtr* DialogRef;
typedef SInt16 DialogItemIndex;
typedef SInt16 DialogItemType;
struct EventRecord;

// A modal filter: sees the dialog's events first; true when it handled one
// (item hit set). The toolkit's dialogs handle their own events: Return
// presses the default item and Escape the cancel item.
typedef Boolean (*ModalFilterProcPtr)(DialogRef dialog, EventRecord* event,
                                      DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

// A raw key handler for a dialog: the pressed key's virtual key code (its
// position, platform/events/Keyboard.h) and the modifiers held (the Carbon
// bits); true when it consumed the key. Presses of the modifier keys alone,
// and of keys that have no virtual key code, do not reach it.
typedef Boolean (*PXDialogKeyHandler)(DialogRef dialog, UInt16 virtualKey, UInt32 modifiers,
                                      Boolean isRepeat);

// Item types, as dialog item lists number them.
enum : DialogItemType {
    kUserDialogItem = 0,
    kButtonDialogItem = 4,
    kCheckBoxDialogItem = 5,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kItemDisableBit = 128
};

// The standard filter (the toolkit's own key handling).
OSErr GetStdFilterProc(ModalFilterUPP* proc);
Boolean StdFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

// The texts that replace "^0" to "^3" in the static texts of dialogs made
// from now on and of those already made (their labels change at once).
void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3);

// Makes dialog dialogID (hidden); null when the resource is missing or
// broken, or there is neither a display nor a test responder.
DialogRef GetNewDialog(SInt16 dialogID, void* storage, void* behind);
void DisposeDialog(DialogRef dialog);
DialogItemIndex CountDITL(DialogRef dialog);
// Type of an item (kItemDisableBit added when it is disabled); bounds when a
// rectangle is given (zero before the dialog is shown).
void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* type, Handle* handle,
                   Rect* box);
// The item's text (a button's title, a label's text after substitution) in
// Mac Roman, cut at 255 characters.
void GetDialogItemText(DialogRef dialog, DialogItemIndex item, Str255 text);
// The item's text as UTF-8 in a new string (an edit text item's as typed
// now), which the caller releases; null for no such item.
CFStringRef PXCopyDialogItemText(DialogRef dialog, DialogItemIndex item);
// Replaces the text of a label or an edit text item (UTF-8, no "^" markers
// replaced); also in a dialog that a test responder answers.
void PXSetDialogItemText(DialogRef dialog, DialogItemIndex item, CFStringRef text);
// Greys the item's control out (a disabled button cannot be pressed).
void PXDeactivateDialogItem(DialogRef dialog, DialogItemIndex item);
Boolean PXDialogItemIsActive(DialogRef dialog, DialogItemIndex item);
OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item);
OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item);
// Sizes the dialog to its texts.
OSErr AutoSizeDialog(DialogRef dialog);
// Centres the dialog in the alert position of the screen that holds the
// given global rectangle (the main screen when null).
void PXPositionDialogAsAlert(DialogRef dialog, const Rect* onScreenOf);
// The same in the given screen area (global coordinates).
void PXPositionDialogAsAlertIn(DialogRef dialog, const Rect* screen);
OSStatus PXInstallDialogKeyHandler(DialogRef dialog, PXDialogKeyHandler handler);
void PXShowDialog(DialogRef dialog);
// Runs the dialog until an enabled button item is pressed (the dialog is
// shown first when it is not yet). itemHit is 0 when the dialog went away
// without an item.
void ModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit);
// The dialog that ModalDialog runs: the frontmost made and not disposed.
DialogRef PXFrontDialog();

// ---- Modeless dialogs ----

// What the owner of a modeless dialog hears: a press of an enabled button
// item (Return presses the default item, Escape the cancel item, and the
// window's close box the cancel item, or item 0 when there is none), and
// the dialog's window becoming the active window or ceasing to be it. The
// owner may dispose of the dialog inside either call.
struct PXModelessDialogProcs {
    void (*itemHit)(DialogRef dialog, DialogItemIndex item, void* context);
    void (*activated)(DialogRef dialog, Boolean active, void* context);
    void* context;
};
// Shows the dialog without holding the program: the rest of the program
// goes on while it is open, and it stays until it is disposed. paramErr for
// a null dialog or procs, or a dialog already shown this way. While a test
// responder is set, the responder presses the dialog's items one after
// another (each press told to the owner) until it answers 0 or the owner
// disposes of the dialog.
OSStatus PXShowModelessDialog(DialogRef dialog, const PXModelessDialogProcs* procs);
// Brings the dialog's window to the front and activates it.
void PXSelectDialog(DialogRef dialog);
// Whether the dialog's window is shown, and whether it is the active window.
Boolean PXDialogIsVisible(DialogRef dialog);
Boolean PXDialogIsActive(DialogRef dialog);
// The dialog's title (the caller releases it); null for no dialog.
CFStringRef PXCopyDialogTitle(DialogRef dialog);
// The dialog window's top-left in global coordinates; false when it is not
// shown. Moving places the window's top-left there.
// The shown dialog's global content bounds; false while it is hidden.
Boolean PXGetDialogBounds(DialogRef dialog, Rect* bounds);
Boolean PXGetDialogPosition(DialogRef dialog, Point* topLeft);
void PXMoveDialog(DialogRef dialog, Point topLeft);
