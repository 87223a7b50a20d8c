// Application events: a record with typed parameters, and the handlers
// installed on the application, run newest first.
#include "platform/cf/CF.h"
#include "platform/events/Events.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

// Builds events whose parameters are kept as typed byte copies, and offers each event to the
// handlers of a target until one returns something other than eventNotHandledErr. A send goes
// through Dispatch to DispatchFrom, which hands each handler a call reference;
// CallNextEventHandler uses it to go on to the older handlers. Events are reference counted.
// Handlers and targets are only marked when removed or disposed of, and PurgeRemoved frees them
// once the target's dispatching count is back to zero, so running code keeps valid pointers.
struct OpaqueApplicationEventRef {
    int refs = 1;
    UInt32 eventClass, kind;
    EventTime when;
    struct Param {
        EventParamType type;
        std::vector<UInt8> bytes;
    };
    std::map<EventParamName, Param> params;
    ~OpaqueApplicationEventRef();
};

// The target pointer leads back to the list that holds this handler, which removal and direct
// calls need because they are given only the handler.
struct OpaqueApplicationEventHandlerRef {
    ApplicationEventHandlerProcPtr proc;
    std::vector<EventTypeSpec> types;
    void* userData;
    OpaqueApplicationEventTargetRef* target;
    bool removed = false;
};

// The handlers of the application or of one object, oldest first. A target
// disposed of while an event runs on it goes once that event has run.
struct OpaqueApplicationEventTargetRef {
    std::vector<ApplicationEventHandlerRef> handlers;
    // A count and not a flag, since a handler may send another event to the same target: the inner
    // send ends at 1, and nothing is freed until the outer one brings it to 0.
    int dispatching = 0;
    bool disposed = false;
};

struct OpaqueApplicationEventCallRef {
    OpaqueApplicationEventTargetRef* target;
    int nextIndex; // the next handler to try, counting down
};

namespace {
// Both the type and the size must match; a parameter of another size is plain bytes. Retain and
// release ask this same test, so they stay balanced.
bool HoldsCFValue(const OpaqueApplicationEventRef::Param& param) {
    return (param.type == typeCFTypeRef || param.type == typeCFStringRef ||
            param.type == typeCFMutableArrayRef) &&
           param.bytes.size() == sizeof(CFTypeRef);
}

// Copied out with memcpy because the byte vector holds the pointer's bytes, not a CFTypeRef
// object.
CFTypeRef CFValueOf(const OpaqueApplicationEventRef::Param& param) {
    CFTypeRef value = nullptr;
    memcpy(&value, param.bytes.data(), sizeof value);
    return value;
}

// The reference a CF parameter holds, taken when it is set and given back
// when it is replaced or the event goes (it lives in the parameter's bytes,
// plain memory that no holder can own).
void RetainCFValue(const OpaqueApplicationEventRef::Param& param) {
    if (HoldsCFValue(param))
        if (CFTypeRef value = CFValueOf(param))
            CFRetain(value);
}

void ReleaseCFValue(const OpaqueApplicationEventRef::Param& param) {
    if (HoldsCFValue(param))
        if (CFTypeRef value = CFValueOf(param))
            CFRelease(value);
}

OpaqueApplicationEventTargetRef gApplication;
// Counts sends through SendEventToApplication only; an event sent to the application's target by
// SendEventToEventTarget is not added.
UInt64 gSent = 0;

bool Wants(ApplicationEventHandlerRef h, UInt32 cls, UInt32 kind) {
    for (const EventTypeSpec& t : h->types)
        if (t.eventClass == cls && t.eventKind == kind)
            return true;
    return false;
}

// Tries the handlers from index down to 0. With three handlers a send starts at 2; if that one
// calls on, its call reference holds 1, so it is not entered again for that call.
OSStatus DispatchFrom(ApplicationEventTargetRef target, int index, ApplicationEventRef event) {
    auto& handlers = target->handlers;
    // Going by index survives a handler that installs another, which may move the vector's
    // storage. The new handler lands above the current index and does not see this event from this
    // loop.
    for (int i = std::min(index, int(handlers.size()) - 1); i >= 0; --i) {
        ApplicationEventHandlerRef h = handlers[size_t(i)];
        // A handler removed during the run is still in the list, so it has to be passed over here.
        if (h->removed || !Wants(h, event->eventClass, event->kind))
            continue;
        OpaqueApplicationEventCallRef next{target, i - 1};
        OSStatus result = h->proc(&next, event, h->userData);
        if (result != eventNotHandledErr)
            return result;
    }
    return eventNotHandledErr;
}

// The handlers not yet freed: a reference the caller still holds to a freed
// handler is told apart without reading it.
std::set<ApplicationEventHandlerRef> gLiveHandlers;

// Handlers removed while an event ran are freed once no event runs on their
// target; a disposed target goes with them.
void PurgeRemoved(ApplicationEventTargetRef target) {
    // An outer run still holds indexes into the list and pointers to its handlers; the call that
    // ends the last run purges instead.
    if (target->dispatching)
        return;
    auto& handlers = target->handlers;
    auto gone = std::stable_partition(handlers.begin(), handlers.end(),
                                      [](ApplicationEventHandlerRef h) { return !h->removed; });
    for (auto it = gone; it != handlers.end(); ++it) {
        gLiveHandlers.erase(*it);
        delete *it;
    }
    handlers.erase(gone, handlers.end());
    // The target may be gone after this, so callers must not touch it again. The application's own
    // target never gets here as disposed, because PXDisposeEventTarget turns it away.
    if (target->disposed)
        delete target;
}

OSStatus Dispatch(ApplicationEventTargetRef target, ApplicationEventRef event) {
    // Keeps the event alive through the whole run even if a handler releases the sender's
    // reference.
    RetainEvent(event);
    ++target->dispatching;
    OSStatus result = DispatchFrom(target, int(target->handlers.size()) - 1, event);
    --target->dispatching;
    PurgeRemoved(target);
    ReleaseEvent(event);
    return result;
}
} // namespace

OpaqueApplicationEventRef::~OpaqueApplicationEventRef() {
    for (const auto& entry : params)
        ReleaseCFValue(entry.second);
}

// The caller owns the one reference the event starts with. A time of zero or less is replaced by
// the current time.
OSStatus CreateEvent(UInt32 eventClass, UInt32 kind, EventTime when,
                     ApplicationEventRef* outEvent) {
    if (!outEvent)
        return paramErr;
    *outEvent = new OpaqueApplicationEventRef{
        1, eventClass, kind, when > 0 ? when : GetCurrentEventTime(), {}};
    return noErr;
}

ApplicationEventRef RetainEvent(ApplicationEventRef event) {
    if (event)
        ++event->refs;
    return event;
}

void ReleaseEvent(ApplicationEventRef event) {
    if (event && --event->refs == 0)
        delete event;
}

UInt32 GetEventClass(ApplicationEventRef event) {
    return event ? event->eventClass : 0;
}
UInt32 GetEventKind(ApplicationEventRef event) {
    return event ? event->kind : 0;
}
EventTime GetEventTime(ApplicationEventRef event) {
    return event ? event->when : 0;
}

OSStatus SetEventParameter(ApplicationEventRef event, EventParamName name, EventParamType type,
                           UInt32 size, const void* data) {
    if (!event || (size && !data))
        return paramErr;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    OpaqueApplicationEventRef::Param param{type, std::vector<UInt8>(bytes, bytes + size)};
    // The new value is retained before the old one is released: setting the same object again
    // could otherwise free it in between.
    RetainCFValue(param);
    auto it = event->params.find(name);
    if (it != event->params.end()) {
        ReleaseCFValue(it->second);
        it->second = std::move(param);
    } else {
        event->params.emplace(name, std::move(param));
    }
    return noErr;
}

// The bytes are copied without a retain, so a CF value read here is still held by the event only.
OSStatus GetEventParameter(ApplicationEventRef event, EventParamName name,
                           EventParamType desiredType, EventParamType* outActualType,
                           UInt32 bufferSize, UInt32* outActualSize, void* outData) {
    if (!event)
        return paramErr;
    auto it = event->params.find(name);
    if (it == event->params.end())
        return eventParameterNotFoundErr;
    const auto& param = it->second;
    if (desiredType != typeWildCard && desiredType != param.type)
        return errAECoercionFail;
    if (outActualType)
        *outActualType = param.type;
    if (outActualSize)
        *outActualSize = UInt32(param.bytes.size());
    // A short buffer gets a truncated copy and still noErr: 4 bytes of room for an 8-byte
    // parameter receive the first 4, while outActualSize says 8.
    if (outData && bufferSize)
        memcpy(outData, param.bytes.data(), std::min<size_t>(bufferSize, param.bytes.size()));
    return noErr;
}

ApplicationEventTargetRef GetApplicationEventTarget() {
    return &gApplication;
}

ApplicationEventTargetRef PXNewEventTarget() {
    return new OpaqueApplicationEventTargetRef;
}

// Marking every handler as removed stops a run in progress from reaching the remaining ones; with
// no run in progress, the target is freed at once.
void PXDisposeEventTarget(ApplicationEventTargetRef target) {
    if (!target || target == &gApplication || target->disposed)
        return;
    target->disposed = true;
    for (ApplicationEventHandlerRef h : target->handlers)
        h->removed = true;
    PurgeRemoved(target);
}

OSStatus InstallEventHandler(ApplicationEventTargetRef target,
                             ApplicationEventHandlerProcPtr handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData,
                             ApplicationEventHandlerRef* outRef) {
    if (!target || target->disposed || !handler || (numTypes && !list))
        return paramErr;
    // The type list is copied, so the caller's array need not outlive the call.
    auto* h =
        new OpaqueApplicationEventHandlerRef{handler, {list, list + numTypes}, userData, target};
    target->handlers.push_back(h);
    gLiveHandlers.insert(h);
    if (outRef)
        *outRef = h;
    return noErr;
}

OSStatus InstallApplicationEventHandler(ApplicationEventHandlerProcPtr handler, UInt32 numTypes,
                                        const EventTypeSpec* list, void* userData,
                                        ApplicationEventHandlerRef* outRef) {
    return InstallEventHandler(&gApplication, handler, numTypes, list, userData, outRef);
}

OSStatus AddEventTypesToHandler(ApplicationEventHandlerRef handler, UInt32 numTypes,
                                const EventTypeSpec* list) {
    if (!handler || handler->removed || (numTypes && !list))
        return paramErr;
    // Types already wanted are skipped, including repeats within the list itself, as each is added
    // before the next is checked.
    for (UInt32 i = 0; i < numTypes; i++)
        if (!Wants(handler, list[i].eventClass, list[i].eventKind))
            handler->types.push_back(list[i]);
    return noErr;
}

void PXSetEventHandlerUserData(ApplicationEventHandlerRef handler, void* userData) {
    if (handler)
        handler->userData = userData;
}

OSStatus RemoveEventHandler(ApplicationEventHandlerRef handler) {
    // The set is asked first so that a freed handler is not read; null is not in the set and fails
    // too. A second removal during a run finds the mark and gets paramErr.
    if (!gLiveHandlers.count(handler) || handler->removed)
        return paramErr;
    handler->removed = true;
    PurgeRemoved(handler->target);
    return noErr;
}

OSStatus CallNextEventHandler(ApplicationEventCallRef next, ApplicationEventRef event) {
    if (!next || !event)
        return paramErr;
    // The call reference lives on the stack of the function that called the handler, so it must
    // not be kept after that handler returns.
    return DispatchFrom(next->target, next->nextIndex, event);
}

// Calls this one handler directly, without checking that it wants the event's type. Older handlers
// run only if it calls on; returning eventNotHandledErr does not pass the event to them.
OSStatus PXCallEventHandler(ApplicationEventHandlerRef handler, ApplicationEventRef event) {
    if (!handler || handler->removed || !event)
        return paramErr;
    ApplicationEventTargetRef target = handler->target;
    auto& handlers = target->handlers;
    // The position decides who comes next: for the handler at index 2 of four, calling on tries 1
    // and then 0, never the newer one at 3.
    int index = int(std::find(handlers.begin(), handlers.end(), handler) - handlers.begin());
    RetainEvent(event);
    ++target->dispatching;
    OpaqueApplicationEventCallRef next{target, index - 1};
    OSStatus result = handler->proc(&next, event, handler->userData);
    --target->dispatching;
    PurgeRemoved(target);
    ReleaseEvent(event);
    return result;
}

OSStatus SendEventToEventTarget(ApplicationEventRef event, ApplicationEventTargetRef target) {
    // A disposed target can still exist while a run on it finishes; it takes no new events in that
    // time.
    if (!event || !target || target->disposed)
        return paramErr;
    return Dispatch(target, event);
}

OSStatus SendEventToApplication(ApplicationEventRef event) {
    if (!event)
        return paramErr;
    ++gSent;
    return Dispatch(&gApplication, event);
}

UInt64 PXCountApplicationEventsSent() {
    return gSent;
}

// Returns the handlers' result, so eventNotHandledErr means that no handler took the event. The
// release at the end drops only this function's reference; a handler that retained the event keeps
// it.
OSStatus PXSendApplicationEvent(UInt32 eventClass, UInt32 kind, EventParamName name,
                                EventParamType type, UInt32 size, const void* data) {
    ApplicationEventRef event = nullptr;
    OSStatus err = CreateEvent(eventClass, kind, 0, &event);
    if (err != noErr)
        return err;
    err = SetEventParameter(event, name, type, size, data);
    if (err == noErr)
        err = SendEventToApplication(event);
    ReleaseEvent(event);
    return err;
}
