// The value, range and text of a control, and its value message.
#include "platform/ui/Controls.h"

#include <algorithm>

LControl::LControl(PaneIDT id, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : mValue(0), mMinValue(std::min(minValue, maxValue)), mMaxValue(std::max(minValue, maxValue)),
      mValueMessage(id) {
    SetPaneID(id);
    // Set in the body, not the initializer list: mValue is declared before the bounds, so there
    // Clamped() would read them unset.
    mValue = Clamped(value);
    mVisible = mEnabled = mActive = triState_On;
}

SInt32 LControl::Clamped(SInt32 value) const {
    return std::clamp(value, mMinValue, mMaxValue);
}

void LControl::SetValue(SInt32 value) {
    // In a range of 0 to 10, a 15 set by code over a 5 shows as 10 untold; setting 10 next finds
    // it already shown and tells nobody either.
    const SInt32 shown = Clamped(value);
    if (shown == mValue)
        return;
    mValue = shown;
    ValueChanged();
    // A value from outside the range is only shown.
    if (shown == value)
        BroadcastValueMessage();
}

void LControl::SetValueFromUser(SInt32 value) {
    // Clamping first makes the value pass SetValue()'s in-range test, so a user's 15 is told as
    // 10.
    SetValue(Clamped(value));
}

void LControl::SetRange(SInt32 minValue, SInt32 maxValue) {
    mMinValue = std::min(minValue, maxValue);
    mMaxValue = std::max(minValue, maxValue);
    RangeChanged();
    if (Clamped(mValue) != mValue) {
        mValue = Clamped(mValue);
        ValueChanged();
    }
}

void LControl::BroadcastValueMessage() {
    if (mValueMessage == msg_Nothing)
        return;
    // Listeners get a pointer to this local, good only during the broadcast.
    SInt32 value = mValue;
    BroadcastMessage(mValueMessage, &value);
}

CFStringRef LControl::CopyCFDescriptor() const {
    return mText ? CFStringRef(CFRetain(mText))
                 : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

void LControl::SetCFDescriptor(CFStringRef text) {
    mText = CFRef<CFStringRef>::Retain(text);
    TextChanged();
}
