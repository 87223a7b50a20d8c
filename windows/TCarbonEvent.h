// An event of the object layer held for the length of a handler call, with
// typed access to its parameters. Each accessor answers the status of the
// underlying call.
#pragma once

#include "platform/ui/HIObject.h"
#include "platform/ui/Windows.h"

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

    OSStatus SetParameter(EventParamName name, Boolean value);     // 'bool'
    OSStatus SetParameter(EventParamName name, const Rect& value); // 'qdrt'
    OSStatus SetParameter(EventParamName name, const HISize& value);
    OSStatus SetParameter(EventParamName name, UInt32 value); // 'magn'

    OSStatus GetParameter(EventParamName name, Boolean* value) const;
    OSStatus GetParameter(EventParamName name, HIRect* value) const;
    OSStatus GetParameter(EventParamName name, RgnHandle* value) const;
    OSStatus GetParameter(EventParamName name, ControlRef* value) const;
    OSStatus GetParameter(EventParamName name, MenuRef* value) const;
    OSStatus GetParameter(EventParamName name, DragRef* value) const;
    OSStatus GetParameter(EventParamName name, UInt32* value) const;
    OSStatus GetParameter(EventParamName name, HICommand* value) const;

private:
    ApplicationEventRef mEvent;
};
