// The table of event handlers, keyed by event class and ID, and the dispatch
// of one event to its handler with the reply.
#include "platform/appleevents/AEInternal.h"

#include <limits>
#include <map>
#include <new>
#include <utility>

namespace {

struct HandlerEntry {
    AEEventHandlerUPP handler;
    SRefCon refcon;
};

typedef std::map<std::pair<AEEventClass, AEEventID>, HandlerEntry> HandlerTable;

HandlerTable& Handlers() {
    static HandlerTable table;
    return table;
}

// Runs the handler. A handler that throws fails its event: a status thrown
// as the program's exception code (SInt32) is the answer, running out of
// memory answers memFullErr and anything else errAEEventFailed, and the
// exception never leaves the dispatch (it would unwind through the event
// loop of the listener that received the event).
OSErr CallHandler(const HandlerEntry& entry, const AppleEvent* event, AppleEvent* reply) {
    try {
        return entry.handler(event, reply, entry.refcon);
    } catch (SInt32 code) {
        const bool fits = code < noErr && code >= std::numeric_limits<OSErr>::min();
        return fits ? OSErr(code) : OSErr(errAEEventFailed);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
        return errAEEventFailed;
    }
}

const HandlerEntry* FindHandler(AEEventClass cls, AEEventID id) {
    const std::pair<AEEventClass, AEEventID> keys[] = {
        {cls, id}, {cls, typeWildCard}, {typeWildCard, id}, {typeWildCard, typeWildCard}};
    for (const auto& key : keys) {
        auto it = Handlers().find(key);
        if (it != Handlers().end())
            return &it->second;
    }
    return nullptr;
}

} // namespace

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon refcon, Boolean) {
    if (!handler)
        return paramErr;
    Handlers()[{eventClass, eventID}] = HandlerEntry{handler, refcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean) {
    auto it = Handlers().find({eventClass, eventID});
    if (it == Handlers().end() || (handler && it->second.handler != handler))
        return errAEHandlerNotFound;
    Handlers().erase(it);
    return noErr;
}

OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP* handler,
                        SRefCon* refcon, Boolean) {
    auto it = Handlers().find({eventClass, eventID});
    if (it == Handlers().end())
        return errAEHandlerNotFound;
    if (handler)
        *handler = it->second.handler;
    if (refcon)
        *refcon = it->second.refcon;
    return noErr;
}

OSErr AEDispatchAppleEvent(const AppleEvent* event, AppleEvent* reply) {
    if (!event || pxae::ShapeOf(event) != AEShape::kEvent)
        return errAENotAppleEvent;
    AEEventClass cls = 0;
    AEEventID id = 0;
    OSErr err =
        AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &cls, sizeof cls, nullptr);
    if (err == noErr)
        err = AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &id, sizeof id, nullptr);
    if (err != noErr)
        return errAENotAppleEvent;
    const HandlerEntry* entry = FindHandler(cls, id);
    AppleEvent nullReply = {typeNull, nullptr};
    err = entry ? CallHandler(*entry, event, reply ? reply : &nullReply)
                : OSErr(errAEEventNotHandled);
    if (err != noErr && reply && pxae::ShapeOf(reply) == AEShape::kEvent) {
        Size size = 0;
        if (AESizeOfParam(reply, keyErrorNumber, nullptr, &size) != noErr) {
            SInt32 number = err;
            AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &number, sizeof number);
        }
    }
    return err;
}

namespace pxae {

OSErr MakeReplyEvent(const AppleEvent* event, AppleEvent* reply) {
    AEReturnID returnID = 0;
    AETransactionID transaction = 0;
    AEGetAttributePtr(event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID,
                      nullptr);
    AEGetAttributePtr(event, keyTransactionIDAttr, typeSInt32, nullptr, &transaction,
                      sizeof transaction, nullptr);
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, returnID, transaction, reply);
}

OSErr DispatchWithReply(const AppleEvent* event, AppleEvent* reply) {
    OSErr err = MakeReplyEvent(event, reply);
    if (err != noErr)
        return err;
    return AEDispatchAppleEvent(event, reply);
}

} // namespace pxae
