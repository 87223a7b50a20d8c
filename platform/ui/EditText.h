// The single-line Unicode text fields of the program's windows and dialogs
// (GTK entries): their text and selection, the edit commands applied to
// them, and the events a field's owner hears of (a key about to reach the
// field, a change of its text, its end). Selections count characters.
//
// Every field a dialog builds is announced to the handler set with
// PXSetEditTextMadeHandler, so the program can give each one its undo.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

typedef struct OpaquePXEditText* PXEditTextRef;
typedef struct OpaqueDialogPtr* DialogRef;

// The edit commands a field applies itself.
enum PXEditCommand { kPXEditCut, kPXEditCopy, kPXEditPaste, kPXEditClear };

// What a field tells its owner. A field has at most one listener.
class PXEditTextListener {
public:
    virtual ~PXEditTextListener() = default;
    // A key is about to reach the field (its virtual key code, the Carbon
    // modifiers held, and whether it repeats); true when the listener took it
    // and the field is not to see it.
    virtual Boolean FieldKeyDown(UInt16 virtualKey, UInt32 modifiers, UInt16 character,
                                 Boolean isRepeat) = 0;
    // The field's own cut or paste (its context menu, its key bindings) is
    // about to run; true when the listener performs it in its place.
    virtual Boolean FieldEditCommand(PXEditCommand command) = 0;
    // The text changed, by a key, a command or the toolkit's own editing (a
    // drop, a middle-click paste); not told of PXEditTextSetText.
    virtual void FieldTextChanged() = 0;
    // The next pass of the event loop after PXEditTextCallWhenIdle.
    virtual void FieldIdle() = 0;
    // The field is being destroyed; it must not be used after this.
    virtual void FieldGoingAway() = 0;
};

// The field's text (UTF-8 in a new string the caller releases); null for a
// null field.
CFStringRef PXEditTextCopyText(PXEditTextRef field);
// Replaces the text; the cursor goes to its end. The listener is not told:
// a text set by code is no edit.
void PXEditTextSetText(PXEditTextRef field, CFStringRef text);
void PXEditTextGetSelection(PXEditTextRef field, SInt16* start, SInt16* end);
// Selects start..end (clipped to the text; an end past it selects to the end).
void PXEditTextSetSelection(PXEditTextRef field, SInt16 start, SInt16 end);
// Applies the command: cut and copy put the selection on the desktop's
// clipboard, paste replaces the selection with the clipboard's text (read at
// once), clear deletes the selection. unimpErr without a display; paramErr
// for a null field; noTypeErr for a paste when the clipboard holds no text.
OSStatus PXEditTextApplyCommand(PXEditTextRef field, PXEditCommand command);
// Whether the field has the keyboard focus of a window that has it.
Boolean PXEditTextHasFocus(PXEditTextRef field);
Boolean PXEditTextIsVisible(PXEditTextRef field);
Boolean PXEditTextIsEmpty(PXEditTextRef field);

// Connects the listener (null disconnects it).
void PXEditTextSetListener(PXEditTextRef field, PXEditTextListener* listener);
PXEditTextListener* PXEditTextGetListener(PXEditTextRef field);
// The message the field's owner tells of a change of its text (a settings
// window's field: its pane ID); 0, the default, tells nothing.
void PXEditTextSetValueMessage(PXEditTextRef field, SInt32 message);
SInt32 PXEditTextGetValueMessage(PXEditTextRef field);
// Calls the listener's FieldIdle once, on the loop's next pass after the
// events now waiting; a second request before then is the same call.
void PXEditTextCallWhenIdle(PXEditTextRef field);

// Called with every field a dialog builds, before the dialog is shown.
typedef void (*PXEditTextMadeHandler)(PXEditTextRef field);
void PXSetEditTextMadeHandler(PXEditTextMadeHandler handler);
// Tells the handler of a new field (the dialogs call it).
void PXAnnounceEditText(PXEditTextRef field);
// The field of a dialog's edit text item; null for any other item.
PXEditTextRef PXDialogEditText(DialogRef dialog, SInt16 item);
