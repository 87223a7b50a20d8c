// The clipping viewer's panes (class identifiers in brackets):
//
//   CMLTEPane    ('MLTE') a scrolled GtkTextView holding a clipping's text.
//                The user's edits are told with the value message; a key
//                typed (without Ctrl) while the text may not be edited is
//                consumed and told with kPXTextKeyRefusedMessage instead.
//   TCGImageView ('CGIV') a scrolled GtkImage showing a clipping's picture
//                at its own size.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlWidgets.h"

constexpr MessageT kPXTextKeyRefusedMessage = FourCC("keyb");

class CMLTEPane : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("MLTE");
    explicit CMLTEPane(PaneIDT id);
    ~CMLTEPane() override;
    // A copy of the text (the caller releases it).
    CFStringRef CopyCFText() const;
    // Replaces the text; tells nobody.
    void SetCFText(CFStringRef text);
    void SetEditable(Boolean editable);
    Boolean IsEditable() const { return mEditable; }
    void SelectAll();
    // Gives the text the keyboard focus.
    void Focus();
    void SetAccessibleName(CFStringRef name) override;
    // Told by the toolkit.
    void UserChangedText();
    bool KeyTyped(unsigned modifiers);

private:
    void* mView = nullptr;
    void* mBuffer = nullptr;
    Boolean mEditable = false;
    Boolean mSettingText = false;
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
