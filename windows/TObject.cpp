/*
 * Ties a C++ instance to each object of a registered class. RegisterSubclass gives the platform
 * the construct function as user data; the construct event calls it and hands the instance back,
 * and later events arrive with that instance instead. Initialization goes through the base classes
 * first, and the destruct event deletes the instance.
 */
#include "windows/TObject.h"

#include <cstdio>

OSStatus TObject::Initialize(TCarbonEvent&) {
    return noErr;
}

void TObject::PrintDebugInfo() {
    fputs("TObject\n", stdout);
    fflush(stdout);
}

OSStatus TObject::RegisterSubclass(CFStringRef classID, CFStringRef baseClassID,
                                   ConstructProc construct) {
    static const EventTypeSpec kEvents[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                            {kEventClassHIObject, kEventHIObjectInitialize},
                                            {kEventClassHIObject, kEventHIObjectDestruct},
                                            {kEventClassHIObject, kEventHIObjectPrintDebugInfo}};
    return HIObjectRegisterSubclass(classID, baseClassID, 0, ObjectEventHandler,
                                    sizeof kEvents / sizeof kEvents[0], kEvents,
                                    reinterpret_cast<void*>(construct), nullptr);
}

ApplicationEventRef TObject::CreateInitializationEvent() {
    ApplicationEventRef event = nullptr;
    if (CreateEvent(kEventClassHIObject, kEventHIObjectInitialize, GetCurrentEventTime(), &event) !=
        noErr)
        return nullptr;
    return event;
}

// Until the construct event has made the instance, the user data is the
// construct function; from then on it is the instance.
OSStatus TObject::ObjectEventHandler(ApplicationEventCallRef next, ApplicationEventRef event,
                                     void* userData) {
    TCarbonEvent held(event);
    switch (held.GetKind()) {
    case kEventHIObjectConstruct: {
        HIObjectRef object = nullptr;
        OSStatus err =
            held.GetParameter(kEventParamHIObjectInstance, typeHIObjectRef, sizeof object, &object);
        if (err)
            return err;
        TObject* instance = reinterpret_cast<ConstructProc>(userData)(object);
        // An error here makes the construction fail, so no object exists without its instance.
        if (!instance)
            return eventInternalErr;
        // The parameter that brought the new object's reference in carries the instance pointer
        // out, under typeVoidPtr; the platform passes it as user data from then on.
        return held.SetParameter(kEventParamHIObjectInstance, typeVoidPtr, sizeof instance,
                                 &instance);
    }
    case kEventHIObjectInitialize: {
        // Runs the base classes' initialization. If that fails, Initialize is not called and the
        // error goes back to the creator.
        OSStatus err = CallNextEventHandler(next, event);
        if (err == noErr)
            err = static_cast<TObject*>(userData)->Initialize(held);
        return err;
    }
    case kEventHIObjectDestruct:
        // The virtual destructor makes this destroy the derived instance too.
        delete static_cast<TObject*>(userData);
        return noErr;
    case kEventHIObjectPrintDebugInfo:
        static_cast<TObject*>(userData)->PrintDebugInfo();
        return noErr;
    default:
        return eventNotHandledErr;
    }
}
