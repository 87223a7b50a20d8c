// The base of objects written as classes: registering a class makes each
// object of it an instance of a C++ class, made when the object is
// constructed, initialized after its base classes were, and deleted when
// the object goes.
#pragma once

#include "windows/TCarbonEvent.h"

class TObject {
public:
    // Makes the instance for a newly constructed object (null: it cannot).
    typedef TObject* (*ConstructProc)(HIObjectRef object);

    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    // Called once the base classes initialized the object; the creator's
    // parameters are in the event.
    virtual OSStatus Initialize(TCarbonEvent& event);
    virtual void PrintDebugInfo();

    HIObjectRef GetObjectRef() const { return mObject; }

    // Registers classID on baseClassID with the object event handler, the
    // construct function its user data.
    static OSStatus RegisterSubclass(CFStringRef classID, CFStringRef baseClassID,
                                     ConstructProc construct);
    // A new initialization event stamped now (the caller releases it), for
    // the creator to fill and hand to HIObjectCreate; null when it cannot be
    // made.
    static ApplicationEventRef CreateInitializationEvent();

protected:
    explicit TObject(HIObjectRef object) : mObject(object) {}

private:
    static OSStatus ObjectEventHandler(ApplicationEventCallRef next, ApplicationEventRef event,
                                       void* userData);
    HIObjectRef mObject;
};
