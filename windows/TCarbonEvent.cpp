/*
 * Holds its own reference to an event from construction to destruction, so the event stays valid
 * meanwhile, and passes untyped parameter reads and writes to the platform.
 */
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
