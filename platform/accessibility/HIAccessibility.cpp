// Elements of the program's own windows and the events that carry questions
// about them to their window's accessibility handler.
#include "platform/accessibility/HIAccessibilityInternal.h"

#include "platform/cf/CFInternal.h"
#include "platform/cf/CFRef.h"

#include <string>

namespace {

constexpr CFTypeID kPXTypeIDOwnAXUIElement = 103;
// Where a window keeps its handler (a window property goes with the window).
constexpr PropertyCreator kHandlerCreator = FourCC("PXax");
constexpr PropertyTag kHandlerTag = FourCC("hndl");

struct OwnElement : PXCFObject {
    OwnElement(WindowRef w, UInt64 id)
        : PXCFObject(kPXTypeIDOwnAXUIElement), window(w), identifier(id) {}
    bool Equals(const PXCFObject& other) const override {
        auto& o = static_cast<const OwnElement&>(other);
        return window == o.window && identifier == o.identifier;
    }
    CFHashCode Hash() const override {
        return reinterpret_cast<CFHashCode>(window) * 31 + CFHashCode(identifier);
    }
    std::string Describe() const override {
        return "<AXUIElement own " + std::to_string(identifier) + ">";
    }
    const WindowRef window;
    const UInt64 identifier;
};

struct HandlerRecord {
    PXAccessibilityHandlerProcPtr proc;
    void* userData;
};

const OwnElement* Own(CFTypeRef ref) {
    return PXAs<const OwnElement>(ref, kPXTypeIDOwnAXUIElement);
}

bool FindHandler(WindowRef window, HandlerRecord* record) {
    UInt32 size = 0;
    return IsValidWindowPtr(window) &&
           GetWindowProperty(window, kHandlerCreator, kHandlerTag, sizeof *record, &size, record) ==
               noErr &&
           record->proc;
}

// An event of the kind about the element, or null.
ApplicationEventRef NewEvent(AXUIElementRef element, UInt32 kind) {
    ApplicationEventRef event = nullptr;
    if (CreateEvent(kEventClassAccessibility, kind, 0, &event) != noErr)
        return nullptr;
    SetEventParameter(event, kEventParamAccessibleObject, typeCFTypeRef, sizeof element, &element);
    return event;
}

void PutString(ApplicationEventRef event, EventParamName name, CFStringRef value) {
    SetEventParameter(event, name, typeCFStringRef, sizeof value, &value);
}

// The handler's answer; eventNotHandledErr without a handler.
OSStatus Send(WindowRef window, ApplicationEventRef event) {
    HandlerRecord handler{};
    if (!event || !FindHandler(window, &handler))
        return eventNotHandledErr;
    return handler.proc(event, handler.userData);
}

// The CF value the handler left in the parameter, retained; null when none.
CFTypeRef CopyAnswer(ApplicationEventRef event, EventParamName name) {
    CFTypeRef value = nullptr;
    if (GetEventParameter(event, name, typeCFTypeRef, nullptr, sizeof value, nullptr, &value) !=
            noErr ||
        !value)
        return nullptr;
    return CFRetain(value);
}

AXError Unanswered(const OwnElement* e, AXError unsupported) {
    return IsValidWindowPtr(e->window) ? unsupported : kAXErrorInvalidUIElement;
}

// Kinds 21 and 41: the handler fills a mutable array.
AXError CopyNames(AXUIElementRef ref, UInt32 kind, EventParamName param, CFArrayRef* names) {
    const OwnElement* e = Own(ref);
    if (!e || !names)
        return kAXErrorIllegalArgument;
    *names = nullptr;
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    ApplicationEventRef event = NewEvent(ref, kind);
    CFMutableArrayRef raw = list.get();
    SetEventParameter(event, param, typeCFMutableArrayRef, sizeof raw, &raw);
    const OSStatus status = Send(e->window, event);
    ReleaseEvent(event);
    if (status != noErr)
        return Unanswered(e, kAXErrorAttributeUnsupported);
    *names = list.release();
    return kAXErrorSuccess;
}

AXUIElementRef CopyChild(WindowRef window, ApplicationEventRef event) {
    AXUIElementRef child = nullptr;
    if (Send(window, event) == noErr)
        child = static_cast<AXUIElementRef>(CopyAnswer(event, kEventParamAccessibleChild));
    ReleaseEvent(event);
    return child;
}

} // namespace

AXUIElementRef AXUIElementCreateWithHIObjectAndIdentifier(WindowRef object, UInt64 identifier) {
    if (!IsValidWindowPtr(object))
        return nullptr;
    return reinterpret_cast<AXUIElementRef>(new OwnElement(object, identifier));
}

WindowRef AXUIElementGetHIObject(AXUIElementRef element) {
    const OwnElement* e = Own(element);
    return e ? e->window : nullptr;
}

void AXUIElementGetIdentifier(AXUIElementRef element, UInt64* identifier) {
    if (!identifier)
        return;
    const OwnElement* e = Own(element);
    *identifier = e ? e->identifier : 0;
}

Boolean PXAXUIElementIsOwn(AXUIElementRef element) {
    return Own(element) != nullptr;
}

void AXNotificationHIObjectNotify(CFStringRef notification, WindowRef object, UInt64 identifier) {
    if (notification && IsValidWindowPtr(object))
        PXAccessibleWindowNotify(object, notification, identifier);
}

OSStatus PXInstallAccessibilityHandler(WindowRef window, PXAccessibilityHandlerProcPtr handler,
                                       void* userData) {
    if (!IsValidWindowPtr(window))
        return paramErr;
    if (!handler) {
        RemoveWindowProperty(window, kHandlerCreator, kHandlerTag); // none is as good as removed
        return noErr;
    }
    const HandlerRecord record{handler, userData};
    return SetWindowProperty(window, kHandlerCreator, kHandlerTag, sizeof record, &record);
}

AXUIElementRef PXCopyAccessibleChildAtPoint(WindowRef window, CGPoint global) {
    CFRef<AXUIElementRef> self(AXUIElementCreateWithHIObjectAndIdentifier(window, 0));
    if (!self)
        return nullptr;
    ApplicationEventRef event = NewEvent(self, kEventAccessibleGetChildAtPoint);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
    return CopyChild(window, event);
}

AXUIElementRef PXCopyAccessibleFocusedChild(WindowRef window) {
    CFRef<AXUIElementRef> self(AXUIElementCreateWithHIObjectAndIdentifier(window, 0));
    if (!self)
        return nullptr;
    return CopyChild(window, NewEvent(self, kEventAccessibleGetFocusedChild));
}

// ---- The element-level calls ----------------------------------------------------

AXError PXOwnElementCopyAttributeValue(AXUIElementRef ref, CFStringRef attribute,
                                       CFTypeRef* value) {
    const OwnElement* e = Own(ref);
    if (!e || !attribute || !value)
        return kAXErrorIllegalArgument;
    *value = nullptr;
    ApplicationEventRef event = NewEvent(ref, kEventAccessibleGetNamedAttribute);
    PutString(event, kEventParamAccessibleAttributeName, attribute);
    if (Send(e->window, event) == noErr)
        *value = CopyAnswer(event, kEventParamAccessibleAttributeValue);
    ReleaseEvent(event);
    return *value ? kAXErrorSuccess : Unanswered(e, kAXErrorAttributeUnsupported);
}

AXError PXOwnElementCopyAttributeNames(AXUIElementRef ref, CFArrayRef* names) {
    return CopyNames(ref, kEventAccessibleGetAllAttributeNames, kEventParamAccessibleAttributeNames,
                     names);
}

AXError PXOwnElementCopyActionNames(AXUIElementRef ref, CFArrayRef* names) {
    return CopyNames(ref, kEventAccessibleGetAllActionNames, kEventParamAccessibleActionNames,
                     names);
}

AXError PXOwnElementPerformAction(AXUIElementRef ref, CFStringRef action) {
    const OwnElement* e = Own(ref);
    if (!e || !action)
        return kAXErrorIllegalArgument;
    ApplicationEventRef event = NewEvent(ref, kEventAccessiblePerformNamedAction);
    PutString(event, kEventParamAccessibleActionName, action);
    const OSStatus status = Send(e->window, event);
    ReleaseEvent(event);
    if (status == eventNotHandledErr)
        return Unanswered(e, kAXErrorActionUnsupported);
    return status == noErr ? kAXErrorSuccess : kAXErrorCannotComplete;
}
