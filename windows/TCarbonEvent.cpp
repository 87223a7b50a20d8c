#include "windows/TCarbonEvent.h"

TCarbonEvent::TCarbonEvent(ApplicationEventRef event) : mEvent(RetainEvent(event)) {}

TCarbonEvent::~TCarbonEvent() {
    ReleaseEvent(mEvent);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, EventParamType type, UInt32 size,
                                    void* data) const {
    return GetEventParameter(mEvent, name, type, nullptr, size, nullptr, data);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, EventParamType type, UInt32 size,
                                    const void* data) {
    return SetEventParameter(mEvent, name, type, size, data);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, Boolean value) {
    return SetParameter(name, typeBoolean, sizeof value, &value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, const Rect& value) {
    return SetParameter(name, typeQDRectangle, sizeof value, &value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, const HISize& value) {
    return SetParameter(name, typeHISize, sizeof value, &value);
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, UInt32 value) {
    return SetParameter(name, typeUInt32, sizeof value, &value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, Boolean* value) const {
    return GetParameter(name, typeBoolean, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, HIRect* value) const {
    return GetParameter(name, typeHIRect, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, RgnHandle* value) const {
    return GetParameter(name, typeQDRgnHandle, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, ControlRef* value) const {
    return GetParameter(name, typeControlRef, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, MenuRef* value) const {
    return GetParameter(name, typeMenuRef, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, DragRef* value) const {
    return GetParameter(name, typeDragRef, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, UInt32* value) const {
    return GetParameter(name, typeUInt32, sizeof *value, value);
}

OSStatus TCarbonEvent::GetParameter(EventParamName name, HICommand* value) const {
    return GetParameter(name, typeHICommand, sizeof *value, value);
}
