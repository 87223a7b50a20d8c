// An event of the object layer held for the length of a handler call, with
// typed access to its parameters. Each accessor answers the status of the
// underlying call.
#pragma once

#include "platform/ui/HIObject.h"
#include "platform/ui/Windows.h"

// The type code under which a value of each type travels in an event.
template <typename T> struct TEventParamType;
#define PX_EVENT_PARAM_TYPE(Type, code)                                                            \
    template <> struct TEventParamType<Type> { static constexpr EventParamType kType = code; }
PX_EVENT_PARAM_TYPE(Boolean, typeBoolean);
PX_EVENT_PARAM_TYPE(UInt32, typeUInt32);
PX_EVENT_PARAM_TYPE(Rect, typeQDRectangle);
PX_EVENT_PARAM_TYPE(HIRect, typeHIRect);
PX_EVENT_PARAM_TYPE(HISize, typeHISize);
PX_EVENT_PARAM_TYPE(RgnHandle, typeQDRgnHandle);
PX_EVENT_PARAM_TYPE(ControlRef, typeControlRef);
PX_EVENT_PARAM_TYPE(MenuRef, typeMenuRef);
PX_EVENT_PARAM_TYPE(DragRef, typeDragRef);
PX_EVENT_PARAM_TYPE(HICommand, typeHICommand);
#undef PX_EVENT_PARAM_TYPE

class TCarbonEvent {
public:
    explicit TCarbonEvent(ApplicationEventRef event); // retains the event
    ~TCarbonEvent();                                  // and gives it back
    TCarbonEvent(const TCarbonEvent&) = delete;
    TCarbonEvent& operator=(const TCarbonEvent&) = delete;

    ApplicationEventRef GetEventRef() const { return mEvent; }
    UInt32 GetClass() const { return GetEventClass(mEvent); }
    UInt32 GetKind() const { return GetEventKind(mEvent); }

    OSStatus GetParameter(EventParamName name, EventParamType type, UInt32 size, void* data) const;
    OSStatus SetParameter(EventParamName name, EventParamType type, UInt32 size, const void* data);

    // Typed access: the parameter's type code follows from the value's type
    // (TEventParamType above).
    template <typename T> OSStatus GetParameter(EventParamName name, T* value) const {
        return GetParameter(name, TEventParamType<T>::kType, sizeof *value, value);
    }
    template <typename T> OSStatus SetParameter(EventParamName name, const T& value) {
        return SetParameter(name, TEventParamType<T>::kType, sizeof value, &value);
    }

private:
    ApplicationEventRef mEvent;
};
