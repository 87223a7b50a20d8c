// The class library's controls on GTK widgets, as a settings window's
// layout makes them (class identifiers in brackets):
//
//   LCheckBox          ('CBox') GtkCheckButton, value 0 or 1
//   LRadioGroupView    ('RGrp') the view whose radio buttons turn each other off
//   LStdRadioButton    ('Radi') GtkRadioButton, value 0 or 1
//   LPopupButton       ('Popu') GtkComboBoxText, value the 1-based item chosen
//   LSlider            ('Slid') GtkScale; its caption is a static text of its own
//   LLittleArrows      ('Step') GtkSpinButton
//   LPushButton        ('Push') GtkButton, told when pressed
//   LBevelButton       ('BBtn') GtkButton, or GtkToggleButton (value 0 or 1)
//                               for a bevel button that toggles, with an icon
//   LBevelMenuButton   ('BMnu') GtkMenuButton with an icon and a menu whose
//                               items carry check marks; value the item chosen
//   LPictureControl    ('Pict') GtkImage of a picture at its own size; tells nobody
//   CStaticTextControl ('STxt') GtkLabel; tells nobody
//   LProgressSpinner   ('Prog') GtkSpinner; tells nobody
//   LEditTextPane      ('ETxt') GtkEntry; the field's control tells its changes
//
// A change the user makes in a widget is clamped into the control's range
// and set as the control's value, which tells the listeners; a value set by
// code shows in the widget without the widget's signal coming back as a
// change. Each widget has the accessible name of its title or caption, so a
// screen reader says it, and its value is the widget's own.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EditText.h"

#include <string>
#include <vector>

// A control shown by one widget.
class LWidgetControl : public LControl {
public:
    void SetAccessibleName(CFStringRef name) override;
    // The user changed the widget to this value (the widgets' signals).
    void WidgetChangedTo(SInt32 value);
    // Makes the control its window's keyboard focus; false (nothing
    // changed) when it is disabled or takes no focus.
    Boolean TakeKeyboardFocus();

protected:
    using LControl::LControl;
    // Shows the control's value in the widget with the widget's signal
    // ignored meanwhile.
    template <typename F> void ShowInWidget(F show) {
        mShowingValue = true;
        show();
        mShowingValue = false;
    }
    Boolean mShowingValue = false;
};

class LCheckBox : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("CBox");
    LCheckBox(PaneIDT id, CFStringRef title, SInt32 value);

protected:
    void ValueChanged() override;
    void TextChanged() override;
};

class LStdRadioButton : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Radi");
    LStdRadioButton(PaneIDT id, CFStringRef title, SInt32 value);
    // Joins the group of another button: turning one on turns the rest off.
    void JoinGroupOf(LStdRadioButton* other);

protected:
    void ValueChanged() override;
    void TextChanged() override;
};

class LRadioGroupView : public LView {
public:
    static constexpr ClassIDT class_ID = FourCC("RGrp");
    // The buttons stand in a column, or in a row when horizontal.
    explicit LRadioGroupView(PaneIDT id, Boolean horizontal = false);
    void AddSubPane(LPane* pane) override;
    // The pane ID of the button that is on; 0 when none is.
    PaneIDT GetCurrentRadioID() const;

private:
    LStdRadioButton* mFirstButton = nullptr;
};

class LPopupButton : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Popu");
    LPopupButton(PaneIDT id, const std::vector<std::string>& items, SInt32 value);
    ~LPopupButton() override;
    LPopupButton(const LPopupButton&) = delete;
    LPopupButton& operator=(const LPopupButton&) = delete;
    // Appends an item (UTF-8); the range grows to hold it.
    void AppendItem(const std::string& text);
    // Empties the menu (telling nobody); the range shrinks to one item.
    void RemoveAllItems();
    // Gives the 1-based item a new title (UTF-8); the choice stays as it is
    // and nobody is told. An item the menu lacks is left alone.
    void SetItemText(SInt32 item, const std::string& text);
    // The 1-based item's title; "" for one the menu lacks.
    std::string GetItemText(SInt32 item) const;
    // Appends an item that carries an identifier of its own (UTF-8): what
    // tells items apart where titles may repeat or change.
    void AppendItemWithID(const std::string& text, const std::string& id);
    // Appends a separator line, which cannot be chosen.
    void AppendSeparator();
    // Makes the 1-based item a separator line.
    void SetItemSeparator(SInt32 item);
    // Whether the user can choose the 1-based item (code can still show it).
    void SetItemEnabled(SInt32 item, Boolean enabled);
    Boolean IsItemEnabled(SInt32 item) const;
    // The 1-based item's identifier; "" for an item without one, a
    // separator or an item the menu lacks.
    std::string GetItemID(SInt32 item) const;
    SInt32 CountItems() const { return mItemCount; }

protected:
    void ValueChanged() override;

private:
    // The menu now holds count items: the range follows.
    void ItemsChanged(SInt32 count);
    SInt32 mItemCount = 0;
    std::vector<SInt32> mDisabledItems;
};

class LSlider : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Slid");
    LSlider(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue);
    // Whether the slider tells each value while the pointer drags its thumb
    // (as it does unless told otherwise), or only the one it is let go at.
    void SetTracksLive(Boolean live) { mTracksLive = live; }
    Boolean TracksLive() const { return mTracksLive; }
    // The widgets' signals: the thumb moved, the pointer took or let go of it.
    void ThumbMovedTo(SInt32 value);
    void PointerHeld(Boolean held);

protected:
    void ValueChanged() override;
    void RangeChanged() override;

private:
    Boolean mTracksLive = true;
    Boolean mHeld = false;
    Boolean mMovedWhileHeld = false;
};

class LLittleArrows : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Step");
    LLittleArrows(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue);

protected:
    void ValueChanged() override;
    void RangeChanged() override;
};

// A button that tells its value message when pressed (a bevel button that
// toggles tells its new value instead). The icon is a file of the bundle's
// resources (an .icns or an image file).
class LPushButton : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Push");
    LPushButton(PaneIDT id, CFStringRef title, const std::string& iconFile);
    // Shows the icon of the file among the bundle's resources (none for "").
    void SetIconFile(const std::string& iconFile);
    // Presses the button as a click would.
    void SimulateClick();

protected:
    LPushButton(PaneIDT id, CFStringRef title, const std::string& iconFile, Boolean toggles);
    void TextChanged() override;
    void ValueChanged() override;
    Boolean mToggles = false;
};

class LBevelButton : public LPushButton {
public:
    static constexpr ClassIDT class_ID = FourCC("BBtn");
    LBevelButton(PaneIDT id, CFStringRef title, const std::string& iconFile, Boolean toggles)
        : LPushButton(id, title, iconFile, toggles) {}
};

// A bevel button that opens a menu of items with check marks. Choosing an
// item makes it the value and tells it, even when it was the value already
// (each choice is a command); the marks are the control's own, set by code.
class LBevelMenuButton : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("BMnu");
    LBevelMenuButton(PaneIDT id, CFStringRef title, const std::string& iconFile,
                     const std::vector<std::string>& items);
    ~LBevelMenuButton() override;
    LBevelMenuButton(const LBevelMenuButton&) = delete;
    LBevelMenuButton& operator=(const LBevelMenuButton&) = delete;
    // Shows or takes away the 1-based item's check mark.
    void SetItemMarked(SInt32 item, Boolean marked);
    Boolean IsItemMarked(SInt32 item) const;
    // Chooses the 1-based item as the user does in the open menu.
    void ChooseItem(SInt32 item);
    // The menu's item was chosen (the widgets' signal).
    void ItemChosen(SInt32 item);

private:
    void ShowMarks();
    std::vector<void*> mItems; // the menu items' widgets
    std::vector<Boolean> mMarks;
};

// A picture shown at its own size, not scrolled, telling nobody.
class LPictureControl : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Pict");
    explicit LPictureControl(PaneIDT id);
    ~LPictureControl() override;
    LPictureControl(const LPictureControl&) = delete;
    LPictureControl& operator=(const LPictureControl&) = delete;
    // Shows the picture (holding a reference); null shows nothing.
    void SetImage(CGImageRef image);
    CGImageRef GetImage() const { return mImage; }

protected:
    // Puts the picture in a box that takes the pointer's presses, each one
    // handed to PicturePressed() (a picture alone has no window to take them).
    void TakePresses();
    virtual void PicturePressed() {}

private:
    CGImageRef mImage = nullptr;
    void* mImageWidget = nullptr;
};

// A link: its title in blue, red while pressed, the pointing hand over it;
// a click released over it hands its address (when it has one) to the
// program's opener of addresses. It broadcasts nothing.
class TURLControl : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("URLC");
    TURLControl(PaneIDT id, CFStringRef url, CFStringRef title);
    void SetURL(CFStringRef url) { mURL = CFRef<CFStringRef>::Retain(url); }
    CFStringRef CopyURL() const { return mURL ? CFStringCreateCopy(nullptr, mURL) : nullptr; }
    // As a click released over the link.
    void SimulateClick();
    // The program's opener of addresses, set once at start.
    typedef void (*URLOpener)(CFStringRef url);
    static void SetURLOpener(URLOpener opener);
    void Open();

protected:
    void TextChanged() override;

private:
    CFRef<CFStringRef> mURL;
};

class CStaticTextControl : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("STxt");
    CStaticTextControl(PaneIDT id, CFStringRef text);
    CFStringRef CopyCFText() const { return CopyCFDescriptor(); }
    void SetCFText(CFStringRef text) { SetCFDescriptor(text); }
    // Long texts break into lines of about that many characters.
    void SetWrapWidth(int characters);

protected:
    void TextChanged() override;
};

// A spinning wheel that says work is going on while it shows; it turns only
// while shown.
class LProgressSpinner : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("Prog");
    explicit LProgressSpinner(PaneIDT id);
};

// The settings windows' edit field: the text is the field's own, and the
// field's control (which gives it its undo) tells its changes with the pane
// ID as its value message.
class LEditTextPane : public LWidgetControl {
public:
    static constexpr ClassIDT class_ID = FourCC("ETxt");
    LEditTextPane(PaneIDT id, CFStringRef text);
    PXEditTextRef GetField() const { return reinterpret_cast<PXEditTextRef>(mWidget); }
    CFStringRef CopyCFDescriptor() const override;
    void SetCFDescriptor(CFStringRef text) override;
    LBroadcaster* GetValueBroadcaster() override;
};
