// The class library's controls: panes with a value in a range that tell
// their listeners of each change with their value message (by default their
// pane ID) and a pointer to the new value. Setting the value a control
// already shows tells nobody; that is what lets a settings panel refresh its
// controls from the model without starting the change over again.
//
// A value outside the range is never shown: what the user types or drags
// is clamped into the range and then told (SetValueFromUser); a value set by
// code that lies outside (a setting a script stored) is shown clamped and
// told to nobody, so that the clamped value never reaches the model behind
// the user's back.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/ui/Broadcasters.h"
#include "platform/ui/Views.h"

class LControl : public LPane, public LBroadcaster {
public:
    LControl(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue);

    SInt32 GetValue() const override { return mValue; }
    void SetValue(SInt32 value) override;
    // A value the user gave: clamped into the range, then set.
    void SetValueFromUser(SInt32 value);
    SInt32 GetMinValue() const { return mMinValue; }
    SInt32 GetMaxValue() const { return mMaxValue; }
    // A new range (a reversed one is put in order); the value is clamped
    // into it without telling anyone.
    void SetMinValue(SInt32 minValue) { SetRange(minValue, mMaxValue); }
    void SetMaxValue(SInt32 maxValue) { SetRange(mMinValue, maxValue); }
    void SetRange(SInt32 minValue, SInt32 maxValue);
    MessageT GetValueMessage() const { return mValueMessage; }
    void SetValueMessage(MessageT message) { mValueMessage = message; }
    // Tells the listeners the value message with a pointer to the value
    // (msg_Nothing tells nobody).
    void BroadcastValueMessage();

    CFStringRef CopyCFDescriptor() const override;
    void SetCFDescriptor(CFStringRef text) override;
    // The name a screen reader says (the caption's text for a control
    // without a title of its own).
    virtual void SetAccessibleName(CFStringRef) {}

protected:
    // The toolkit side: show the value, the range or the text.
    virtual void ValueChanged() {}
    virtual void RangeChanged() {}
    virtual void TextChanged() {}
    SInt32 Clamped(SInt32 value) const;

    SInt32 mValue;
    SInt32 mMinValue, mMaxValue;
    MessageT mValueMessage;
    CFRef<CFStringRef> mText;
};
