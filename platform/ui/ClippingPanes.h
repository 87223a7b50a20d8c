// The clipping viewer's panes (class identifiers in brackets):
//
//   CMLTEPane    ('MLTE') a scrolled GtkTextView holding a clipping's text.
//                The user's edits are told with the value message; a key
//                typed (without Ctrl) while the text may not be edited is
//                consumed and told with kPXTextKeyRefusedMessage instead.
//                Its text carries style runs (font, size, colour, bold,
//                italic and underline): text typed or pasted takes the
//                style of the text before it. It performs the Edit commands
//                on its text itself, with an undo of the last run of typing.
//   TCGImageView ('CGIV') a scrolled picture of a clipping at its own size,
//                on which the user drags a selection (platform/ui/
//                ImageSelection.h): a new one from outside the current one,
//                or the current one moved or resized by its inside, edges or
//                corners, with Shift and Alt as modifiers. A click beside
//                the selection that does not move clears it. It shows as
//                a see-through grey rectangle framed in white; each change
//                and the end of every click are told with
//                kPXSelectionMessage. While the button is held outside the
//                visible part, the picture scrolls.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/text/StyledText.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/ImageSelection.h"

#include <string>
#include <vector>

constexpr MessageT kPXTextKeyRefusedMessage = FourCC("keyb");
constexpr MessageT kPXSelectionMessage = FourCC("sele");

// The Edit commands a text pane performs on its text.
enum PXTextEdit { kPXTextCut, kPXTextCopy, kPXTextPaste, kPXTextClear, kPXTextUndo, kPXTextRedo };

class CMLTEPane : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("MLTE");
    explicit CMLTEPane(PaneIDT id);
    ~CMLTEPane() override;
    // A copy of the text (the caller releases it).
    CFStringRef CopyCFText() const;
    // Replaces the text (without styles); tells nobody.
    void SetCFText(CFStringRef text);
    // Replaces the text with the object's text and style runs; tells nobody.
    void SetTextObject(TXNObject object);
    // Sets the style of each of the text's styled runs on the object, which
    // holds the same text (the first failure's status, else 0).
    OSStatus ApplyStyleRunsTo(TXNObject object) const;
    void SetEditable(Boolean editable);
    Boolean IsEditable() const { return mEditable; }
    void SelectAll();
    // Collapses the selection to the start of the text.
    void SelectNothing();
    Boolean HasSelection() const;
    // Gives the text the keyboard focus; whether it has it.
    void Focus();
    Boolean HasFocus() const;
    // Performs the command on the text (cut, paste and clear only while it
    // may be edited); a change made is told as the user's edits are.
    void Edit(PXTextEdit command);
    Boolean CanUndo() const { return mCanUndo; }
    Boolean CanRedo() const { return mCanRedo; }
    // Forgets what Undo and Redo would bring back.
    void ClearUndo();
    void SetAccessibleName(CFStringRef name) override;
    // Told by the toolkit.
    void UserChangedText();
    bool KeyTyped(unsigned modifiers);
    // An edit of the user's begins: the first of a run keeps the text as it
    // was, for Undo.
    void UserEditBegins();
    // Text was put in (before end): it takes the style before it.
    void TextInserted(void* end, long characters);

private:
    void ReplaceTextByUser(const std::string& text);
    void RemoveStyleTags();

    void* mView = nullptr;
    void* mBuffer = nullptr;
    Boolean mEditable = false;
    Boolean mSettingText = false;
    // The text before the current run of edits (Undo) and before the last
    // undo (Redo); a run ends at every command.
    std::string mUndoText, mRedoText;
    Boolean mCanUndo = false, mCanRedo = false, mInRun = false;
    // The text's style tags, each holding the style it shows.
    std::vector<void*> mStyleTags;
};

class TCGImageView : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("CGIV");
    explicit TCGImageView(PaneIDT id);
    ~TCGImageView() override;
    // Shows the picture (holding a reference); null shows nothing. Any
    // selection goes, untold.
    void SetImage(CGImageRef image);
    CGImageRef GetImage() const { return mImage; }
    void SetAccessibleName(CFStringRef name) override;
    // The selection in the picture's pixels (it may reach past the picture).
    Boolean HasSelection() const { return mHasSelection; }
    const Rect& GetSelection() const { return mSelection; }
    // The selected part as a picture of its own, transparent where the
    // selection reaches past the picture; null without a selection.
    CGImageRef CopySelectedImage() const;
    // Told by the toolkit (points in the picture's pixels).
    void MouseDown(Point where, unsigned modifiers);
    void MouseMoved(Point where, unsigned modifiers);
    void MouseUp(Point where, unsigned modifiers);
    void DrawSelection(void* cairo) const;
    // While the button is held: scrolls toward the mouse when it is outside
    // the visible part and follows it. Whether to go on.
    bool Autoscroll();

private:
    void Track(Point where, unsigned modifiers);
    void StopTracking();
    void Redraw();

    void* mPicture = nullptr; // the GtkImage
    void* mScroller = nullptr;
    CGImageRef mImage = nullptr;
    Rect mSelection = {0, 0, 0, 0};
    Boolean mHasSelection = false, mTracking = false;
    PXSelectionDrag mDrag = {};
    unsigned mTimer = 0;
};
