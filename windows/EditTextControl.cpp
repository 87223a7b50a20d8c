/*
 * Ties a toolkit edit field to a control that turns the user's editing into undo steps and value
 * messages. A key press opens a typing run that remembers the text and selection of that moment;
 * the field's idle call or a command key closes it, and a step is posted if the text differs. Cut,
 * paste and clear compare the text before and after the toolkit's command, and post the pending
 * typing ahead of their own step. Undo and redo put their copied texts back through the control,
 * with mChanging set so that the change does not count as typing.
 */
#include "windows/EditTextControl.h"

#include "app/PXCommands.h"
#include "app/PXMenuBar.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "platform/ui/Clipboard.h"

#include <algorithm>
#include <vector>

// A macro, so that __LINE__ gives the line of the failing call and not one shared line.
#define REPORT(err) ReportAndPass((err), "EditTextControl", __LINE__)

namespace {

// The controls alive now, oldest first.
std::vector<TEditTextControl*> gControls;

// The end of a selection of the whole text, whatever its length.
constexpr SInt16 kWholeTextEnd = 32767;

// Two nulls are the same text, but null and an empty string differ, so a change between them still
// counts as an edit.
bool SameText(CFStringRef a, CFStringRef b) {
    return (!a && !b) || (a && b && CFStringIsEquivalent(a, b));
}

CFStringRef CopyOrNull(CFStringRef text) {
    return text ? CFStringCreateCopy(kCFAllocatorDefault, text) : nullptr;
}

// The result can be dropped: the control enters itself in gControls and lives until its field goes
// away.
void OnFieldMade(PXEditTextRef field) {
    TEditTextControl::Adopt(field);
}

} // namespace

// ---- The control ----

TEditTextControl::TEditTextControl(PXEditTextRef field) : mField(field) {
    gControls.push_back(this);
    PXEditTextSetListener(mField, this);
}

TEditTextControl::~TEditTextControl() {
    // The history names this control; its steps go with it.
    if (gDockUndoer)
        gDockUndoer->PurgeEditTextActions(this);
    // mField is already null when the field itself is going away; its listener is then left alone.
    if (mField)
        PXEditTextSetListener(mField, nullptr);
    gControls.erase(std::find(gControls.begin(), gControls.end(), this));
}

// Asking twice for one field gives the same control, so a field never gets a second listener in
// place of the first. Null gives null.
TEditTextControl* TEditTextControl::Adopt(PXEditTextRef field) {
    if (!field)
        return nullptr;
    for (TEditTextControl* control : gControls)
        if (control->mField == field)
            return control;
    return new TEditTextControl(field);
}

TEditTextControl* TEditTextControl::GetFocused() {
    for (TEditTextControl* control : gControls)
        if (PXEditTextHasFocus(control->mField))
            return control;
    return nullptr;
}

// The field is forgotten first so that the destructor does not touch it. A typing run still
// pending is dropped without a step. Nothing may use the control after this.
void TEditTextControl::FieldGoingAway() {
    mField = nullptr;
    delete this;
}

CFStringRef TEditTextControl::CopyText() const {
    return PXEditTextCopyText(mField);
}

// While mChanging is set, FieldTextChanged returns at once, so the change starts no run and sends
// no message. A run already pending keeps its earlier starting text.
void TEditTextControl::SetText(CFStringRef text) {
    mChanging = true;
    PXEditTextSetText(mField, text);
    mChanging = false;
}

TextSelection TEditTextControl::GetSelection() const {
    TextSelection selection;
    PXEditTextGetSelection(mField, &selection.start, &selection.end);
    return selection;
}

void TEditTextControl::SetSelection(SInt16 start, SInt16 end) {
    PXEditTextSetSelection(mField, start, end);
}

void TEditTextControl::SelectAll() {
    SetSelection(0, kWholeTextEnd);
    // The selection decides whether Cut, Copy and Clear are enabled, so the command states must be
    // found again.
    LCommander::SetUpdateCommandStatus(true);
}

// The text is in place before the message goes out, so a listener that reads the field gets the
// new text.
void TEditTextControl::ReplaceTextAndNotify(CFStringRef text) {
    SetText(text);
    BroadcastValueMessage();
    LCommander::SetUpdateCommandStatus(true);
}

void TEditTextControl::BroadcastValueMessage() {
    // A field whose value message is 0 has nothing to tell.
    if (const MessageT message = PXEditTextGetValueMessage(mField))
        BroadcastMessage(message, nullptr);
}

// ---- Typing runs ----

void TEditTextControl::BeginTypingRun() {
    // Just the first key of a run takes the snapshot. With "ab" in the field and c and d typed
    // before the next idle call, the run still starts from "ab" and becomes one step to "abcd".
    if (!mTypingPending) {
        mTextBeforeTyping = CFRef<CFStringRef>(CopyText());
        mSelectionBeforeTyping = GetSelection();
        mTypingPending = true;
    }
    PXEditTextCallWhenIdle(mField);
}

// True means the key is used up; false lets the field insert it. The run begins before false is
// returned, while the text is still without the key.
Boolean TEditTextControl::FieldKeyDown(UInt16 virtualKey, UInt32 modifiers, UInt16 character,
                                       Boolean) {
    // A hidden field takes no keys.
    if (!PXEditTextIsVisible(mField))
        return true;
    EventRecord event{};
    event.what = keyDown;
    // The key code goes in bits 8 to 15 and the character in bits 0 to 7: key 0x08 with character
    // 0x63 gives 0x0863.
    event.message = (UInt32(virtualKey & 0xFF) << 8) | (character & charCodeMask);
    event.modifiers = EventModifiers(modifiers);
    if (CommandT command = FindKeyCommand(event, nullptr)) {
        // Keys typed before the command are a step of their own, before it.
        SpendTime();
        // The field's own commands come first; what it turns down, such as Undo, goes to the
        // application, with the typing already posted.
        if (!ObeyCommand(command))
            ProcessMenuCommand(command);
        return true;
    }
    BeginTypingRun();
    return false;
}

// The toolkit's own editing (a drop, a middle-click paste) changes the text
// without a key: it runs as typing from the text before it.
void TEditTextControl::FieldTextChanged() {
    if (mChanging)
        return;
    if (!mTypingPending)
        BeginTypingRun();
    BroadcastValueMessage();
}

// The flag is cleared before anything is posted, so a second call finds no run. Keys that left the
// text as it was, such as an arrow key, post no step.
void TEditTextControl::SpendTime() {
    if (!mTypingPending)
        return;
    mTypingPending = false;
    CFRef<CFStringRef> text(CopyText());
    if (SameText(text, mTextBeforeTyping))
        return;
    PostUndoAction(new TEditTextControlAction(kUndoTyping, this, mTextBeforeTyping, text,
                                              mSelectionBeforeTyping, GetSelection(), false));
    BroadcastValueMessage();
    LCommander::SetUpdateCommandStatus(true);
}

// ---- Edit commands ----

void TEditTextControl::DiscreteEdit(PXEditCommand command, SInt16 descriptionIndex) {
    const TextSelection oldSelection = GetSelection();
    CFRef<CFStringRef> oldText(CopyText());
    mChanging = true;
    const OSStatus err = PXEditTextApplyCommand(mField, command);
    mChanging = false;
    CFRef<CFStringRef> newText(CopyText());
    // An unchanged text posts nothing and leaves a pending run open. A clipboard without a fitting
    // type (noTypeErr) is an ordinary case and is not reported.
    if (SameText(oldText, newText)) {
        if (err != noErr && err != noTypeErr)
            REPORT(err);
        return;
    }
    // The typing before the command is a step of its own.
    if (mTypingPending) {
        // With "ab", a typed c and a pasted X before the idle call, the typing step is "ab" to
        // "abc" and the paste step "abc" to "abcX".
        mTypingPending = false;
        if (!SameText(mTextBeforeTyping, oldText))
            PostUndoAction(new TEditTextControlAction(kUndoTyping, this, mTextBeforeTyping, oldText,
                                                      mSelectionBeforeTyping, oldSelection, false));
    }
    // Marked discrete, the step merges neither with the typing before it nor with the typing after
    // it.
    PostUndoAction(new TEditTextControlAction(descriptionIndex, this, oldText, newText,
                                              oldSelection, GetSelection(), true));
    BroadcastValueMessage();
    LCommander::SetUpdateCommandStatus(true);
}

void TEditTextControl::Cut() {
    DiscreteEdit(kPXEditCut, kUndoCut);
}

void TEditTextControl::Copy() {
    const OSStatus err = PXEditTextApplyCommand(mField, kPXEditCopy);
    if (err != noErr)
        REPORT(err);
}

void TEditTextControl::Paste() {
    DiscreteEdit(kPXEditPaste, kUndoPaste);
}

void TEditTextControl::Clear() {
    DiscreteEdit(kPXEditClear, kUndoClear);
}

// Cut and paste are taken over here to become undo steps; false declines the other commands.
Boolean TEditTextControl::FieldEditCommand(PXEditCommand command) {
    if (command == kPXEditCut)
        Cut();
    else if (command == kPXEditPaste)
        Paste();
    else
        return false;
    return true;
}

Boolean TEditTextControl::ObeyCommand(CommandT command) {
    switch (command) {
    case kCutCommand:
        Cut();
        return true;
    case kCopyCommand:
        Copy();
        return true;
    case kPasteCommand:
        Paste();
        return true;
    case kClearCommand:
        Clear();
        return true;
    case kSelectAllCommand:
        SelectAll();
        return true;
    default:
        return false;
    }
}

// When the result is false, the enabled flag is left untouched.
Boolean TEditTextControl::FindCommandStatus(CommandT command, Boolean* enabled) const {
    const TextSelection selection = GetSelection();
    switch (command) {
    case kCutCommand:
    case kCopyCommand:
    case kClearCommand:
        *enabled = selection.start != selection.end;
        return true;
    case kPasteCommand: {
        CFRef<CFStringRef> text(PXCopyClipboardText());
        *enabled = text != nullptr;
        return true;
    }
    case kSelectAllCommand:
        *enabled = !PXEditTextIsEmpty(mField);
        return true;
    default:
        return false;
    }
}

void InstallEditTextControls() {
    PXSetEditTextMadeHandler(OnFieldMade);
}

// ---- The action ----

TEditTextControlAction::TEditTextControlAction(SInt16 descriptionIndex, TEditTextControl* control,
                                               CFStringRef oldText, CFStringRef newText,
                                               TextSelection oldSelection,
                                               TextSelection newSelection, Boolean discrete)
    : LAction(descriptionIndex, true), mOldText(CopyOrNull(oldText)), mNewText(CopyOrNull(newText)),
      mOldSelection(oldSelection), mNewSelection(newSelection), mControl(control),
      mDiscrete(discrete) {}

CFStringRef TEditTextControlAction::CopyOldText() const {
    return CopyOrNull(mOldText);
}

CFStringRef TEditTextControlAction::CopyNewText() const {
    return CopyOrNull(mNewText);
}

void TEditTextControlAction::SetNewText(CFStringRef text) {
    mNewText = CFRef<CFStringRef>(CopyOrNull(text));
}

// Counts two bytes for each UTF-16 unit of both texts: "abc" and "abcd" make 14. The object itself
// is not counted.
size_t TEditTextControlAction::KeptBytes() const {
    const CFIndex units =
        (mOldText ? CFStringGetLength(mOldText) : 0) + (mNewText ? CFStringGetLength(mNewText) : 0);
    return size_t(units) * sizeof(UniChar);
}

// Typing in one field that follows typing in it is one step; typing that
// came back to the text before the step before cancels both.
UndoMerge TEditTextControlAction::MergeInto(LAction& previousAction) {
    auto* previous = dynamic_cast<TEditTextControlAction*>(&previousAction);
    if (!previous || previous->mControl != mControl || previous->mDiscrete || mDiscrete)
        return UndoMerge::kKeepBoth;
    // "a" to "ab" followed by "ab" to "a" leaves nothing to undo. The texts decide; selections are
    // not compared.
    if (SameText(previous->mOldText, mNewText))
        return UndoMerge::kCancelledOut;
    // The earlier step keeps its old text and selection and takes the new ones from this step: "a"
    // to "ab" and "ab" to "abc" become "a" to "abc".
    previous->SetNewText(mNewText);
    previous->mNewSelection = mNewSelection;
    return UndoMerge::kMerged;
}

void TEditTextControlAction::RedoSelf() {
    if (!mControl)
        return;
    mControl->ReplaceTextAndNotify(mNewText);
    // The selection follows the text because its positions belong to the text just put back.
    mControl->SetSelection(mNewSelection.start, mNewSelection.end);
}

void TEditTextControlAction::UndoSelf() {
    if (!mControl)
        return;
    mControl->ReplaceTextAndNotify(mOldText);
    mControl->SetSelection(mOldSelection.start, mOldSelection.end);
}
