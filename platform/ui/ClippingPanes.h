// The clipping viewer's panes (class identifiers in brackets):
//
//   CMLTEPane    ('MLTE') a scrolled GtkTextView holding a clipping's text.
//                The user's edits are told with the value message; a key
//                typed (without Ctrl) while the text may not be edited is
//                consumed and told with kPXTextKeyRefusedMessage instead.
//                Its text carries style runs (font, size and colour): text
//                typed or pasted takes the style of the text before it. It
//                performs the Edit commands on its text itself, with an
//                undo of the last run of typing.
//   TCGImageView ('CGIV') a scrolled GtkImage showing a clipping's picture
//                at its own size.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/text/StyledText.h"
#include "platform/ui/ControlWidgets.h"

#include <string>
#include <vector>

constexpr MessageT kPXTextKeyRefusedMessage = FourCC("keyb");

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
    // Shows the picture (holding a reference); null shows nothing.
    void SetImage(CGImageRef image);
    CGImageRef GetImage() const { return mImage; }
    void SetAccessibleName(CFStringRef name) override;

private:
    void* mPicture = nullptr; // the GtkImage
    CGImageRef mImage = nullptr;
};
