// The single-line text fields of the program's windows and dialogs with the
// edit commands and undo: a run of typing becomes one undo step when the loop
// next has a pass for it, cut, paste and clear each become a step of their
// own, and the application's undoer merges the typing steps of one field
// that follow each other, so a field's typing undoes as one step. Command
// keys typed in a field reach the field first (Cut, Copy, Paste, Clear,
// Select All), then the application (Undo, Redo and the rest).
#pragma once

#include "app/DockUndoer.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Broadcasters.h"
#include "platform/ui/EditText.h"
#include "platform/ui/Views.h"

// Undo texts of the field actions (items of lists 132 and 133).
enum : SInt16 {
    kUndoTyping = 6,
    kUndoCut = 7,
    kUndoPaste = 9,
    kUndoClear = 10,
};

struct TextSelection {
    SInt16 start = 0;
    SInt16 end = 0;
};

// Lives as long as its field: made by Adopt, destroyed when the field is.
// Every change of the text by the user, each posted edit step, and each
// undo and redo tell the field's listeners its value message (the field's
// pane ID, no parameter); a text set by code tells nobody.
class TEditTextControl : public PXEditTextListener, public LBroadcaster {
public:
    // The control of the field, made the first time.
    static TEditTextControl* Adopt(PXEditTextRef field);
    // The control whose field has the keyboard focus of the active window;
    // null when none has it.
    static TEditTextControl* GetFocused();

    // The text (the caller releases it); no undo and no change of the
    // typing run for SetText.
    CFStringRef CopyText() const;
    void SetText(CFStringRef text);
    TextSelection GetSelection() const;
    void SetSelection(SInt16 start, SInt16 end);
    void SelectAll();
    // Undo and redo put texts back through this.
    void ReplaceTextAndNotify(CFStringRef text);
    void BroadcastValueMessage();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    // The field's own commands (Cut, Copy, Paste, Clear, Select All); false
    // for any other.
    Boolean ObeyCommand(CommandT command);
    // The state of the field's own commands; false for any other.
    Boolean FindCommandStatus(CommandT command, Boolean* enabled) const;
    // Ends a typing run: posts its step when the text changed.
    void SpendTime();

    // The field's events.
    Boolean FieldKeyDown(UInt16 virtualKey, UInt32 modifiers, UInt16 character,
                         Boolean isRepeat) override;
    Boolean FieldEditCommand(PXEditCommand command) override;
    void FieldTextChanged() override;
    void FieldIdle() override { SpendTime(); }
    void FieldGoingAway() override;

private:
    explicit TEditTextControl(PXEditTextRef field);
    ~TEditTextControl() override;
    void BeginTypingRun();
    // Applies cut, paste or clear and posts its step when the text changed.
    void DiscreteEdit(PXEditCommand command, SInt16 descriptionIndex);

    PXEditTextRef mField;
    CFRef<CFStringRef> mTextBeforeTyping;
    TextSelection mSelectionBeforeTyping;
    Boolean mTypingPending = false;
    // Set while the control changes the text itself: such a change starts no
    // typing run.
    Boolean mChanging = false;
};

// One edit of a field: typing (merged with the typing before it in the same
// field), cut, paste or clear. Always made done.
class TEditTextControlAction : public LAction {
public:
    TEditTextControlAction(SInt16 descriptionIndex, TEditTextControl* control, CFStringRef oldText,
                           CFStringRef newText, TextSelection oldSelection,
                           TextSelection newSelection, Boolean discrete);

    CFStringRef CopyOldText() const;
    CFStringRef CopyNewText() const;
    void SetNewText(CFStringRef text);
    Boolean RefersToEditText(const void* control) const override { return control == mControl; }
    UndoMerge MergeInto(LAction& previous) override;
    size_t KeptBytes() const override;

protected:
    void RedoSelf() override;
    void UndoSelf() override;

private:
    CFRef<CFStringRef> mOldText, mNewText;
    TextSelection mOldSelection, mNewSelection;
    TEditTextControl* mControl;
    Boolean mDiscrete;
};

// Gives every field the dialogs build from now on its control.
void InstallEditTextControls();
