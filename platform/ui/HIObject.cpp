// Classes of objects, objects with a handler per class of their chain, and
// views: frame, states and the needs-display request their host hears.
#include "platform/ui/HIObject.h"

#include "platform/cf/CFInternal.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/GraphicsInternal.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// Keeps a registry of classes by ID and builds objects whose event target carries one handler per
// class of the chain. Creating an object installs the handlers, sends each level its construct
// event and then sends the initialize event through the whole target; the destructor undoes the
// constructed levels in reverse. The view functions keep frame and flags in the object and turn
// calls into control events, storing a new state before they announce it. Counts of instances and
// subclasses keep a class registered while something still points at it.
struct OpaqueHIObjectClassRef {
    std::string id;
    // Null only in the view class. Registration demands a known base, so every chain ends there.
    OpaqueHIObjectClassRef* base;
    ApplicationEventHandlerProcPtr proc;
    std::vector<EventTypeSpec> types;
    void* userData;
    // Raised in HIObjectCreate and lowered in the object's destructor. Objects hold a plain
    // pointer to their class, so a count above zero blocks unregistering.
    int instances = 0;
    int subclasses = 0;
};

namespace {
constexpr CFTypeID kPXTypeIDHIObject = 111;
constexpr UInt32 kNoAttributes = 0;
} // namespace

struct OpaqueHIObjectRef : PXCFObject {
    explicit OpaqueHIObjectRef(OpaqueHIObjectClassRef* c)
        : PXCFObject(kPXTypeIDHIObject), cls(c), target(PXNewEventTarget()) {}
    ~OpaqueHIObjectRef() override;
    std::string Describe() const override { return "<HIObject " + cls->id + ">"; }

    // One handler per class of the chain, base first.
    struct Level {
        OpaqueHIObjectClassRef* cls;
        ApplicationEventHandlerRef handler;
        // Set when this level's construct step succeeded. The destructor skips levels without it,
        // so a failed creation is undone exactly as far as it got.
        bool constructed;
    };
    OpaqueHIObjectClassRef* cls;
    ApplicationEventTargetRef target;
    std::vector<Level> levels;
    bool view = false;
    HIRect frame = {};
    bool needsDisplay = false;
    bool visible = false;
    bool enabled = true;
    SInt16 hilite = 0;
    PXViewDisplayProc display = nullptr;
    PXViewDisplayProc render = nullptr;
    void* displayData = nullptr;
};

namespace {

// Classes live for the whole run: objects may still go at exit.
std::map<std::string, OpaqueHIObjectClassRef*>& Classes() {
    static auto& classes = *new std::map<std::string, OpaqueHIObjectClassRef*>;
    return classes;
}

// The base of views holds its state in the object itself: it has nothing to
// make, initialize or free.
OSStatus ViewBaseHandler(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    // The noErr matters for initialize: when subclass handlers pass the event down, it ends here
    // as handled instead of as eventNotHandledErr, which HIObjectCreate would take as a failure.
    return GetEventClass(event) == kEventClassHIObject ? OSStatus(noErr) : eventNotHandledErr;
}

OpaqueHIObjectClassRef* ViewClass() {
    static OpaqueHIObjectClassRef* view = [] {
        static const EventTypeSpec types[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                              {kEventClassHIObject, kEventHIObjectInitialize},
                                              {kEventClassHIObject, kEventHIObjectDestruct}};
        auto* c = new OpaqueHIObjectClassRef{"com.apple.hiview",
                                             nullptr,
                                             ViewBaseHandler,
                                             {std::begin(types), std::end(types)},
                                             nullptr};
        Classes()[c->id] = c;
        return c;
    }();
    return view;
}

OpaqueHIObjectClassRef* FindClass(CFStringRef classID) {
    // Puts the view class in the registry before the first lookup, so a class can be registered on
    // it without any set-up call.
    ViewClass();
    if (!classID)
        return nullptr;
    auto it = Classes().find(PXStringUTF8(classID));
    return it == Classes().end() ? nullptr : it->second;
}

bool Wants(const OpaqueHIObjectClassRef* c, UInt32 kind) {
    return std::any_of(c->types.begin(), c->types.end(), [&](const EventTypeSpec& t) {
        return t.eventClass == kEventClassHIObject && t.eventKind == kind;
    });
}

// Gives one class's handler an event of its own ('hiob' construct or
// destruct) naming the object.
OSStatus SendToLevel(HIObjectRef object, const OpaqueHIObjectRef::Level& level, UInt32 kind,
                     void** outInstance) {
    // A class that did not list this event counts as a success. Construct then still marks the
    // level, so a class that lists only destruct gets that event later.
    if (!Wants(level.cls, kind))
        return noErr;
    ApplicationEventRef event = nullptr;
    OSStatus err = CreateEvent(kEventClassHIObject, kind, 0, &event);
    if (err)
        return err;
    // This parameter serves both ways: the object goes in as typeHIObjectRef, and the handler's
    // instance is read back as typeVoidPtr. The reading has to come before ReleaseEvent.
    SetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, sizeof object, &object);
    err = PXCallEventHandler(level.handler, event);
    EventParamType type = 0;
    if (err == noErr && outInstance)
        GetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, &type,
                          sizeof *outInstance, nullptr, outInstance);
    ReleaseEvent(event);
    return err;
}

OSStatus Construct(HIObjectRef object) {
    // The levels are stored base first, so a subclass is constructed on bases that are ready. The
    // first error ends the loop and leaves that level and the later ones unmarked.
    for (auto& level : object->levels) {
        void* instance = nullptr;
        OSStatus err = SendToLevel(object, level, kEventHIObjectConstruct, &instance);
        if (err)
            return err;
        level.constructed = true;
        // A level that answers without an instance keeps the class's userData, which was given
        // when its handler was installed.
        if (instance)
            PXSetEventHandlerUserData(level.handler, instance);
    }
    return noErr;
}

OSStatus Initialize(HIObjectRef object, ApplicationEventRef initEvent) {
    // The creator's event is sent as it is and stays the creator's to release; only the event made
    // below is released here.
    if (initEvent)
        return SendEventToEventTarget(initEvent, object->target);
    ApplicationEventRef event = nullptr;
    OSStatus err = CreateEvent(kEventClassHIObject, kEventHIObjectInitialize, 0, &event);
    if (err == noErr)
        err = SendEventToEventTarget(event, object->target);
    ReleaseEvent(event);
    return err;
}

HIObjectRef View(HIViewRef view) {
    // The order of the tests matters: the view field exists only in an object of this CF type, so
    // the type ID is checked before the field is read.
    if (!view || CFGetTypeID(view) != kPXTypeIDHIObject || !view->view)
        return nullptr;
    return view;
}

// A control event with its parameters, sent to the view: the handlers'
// answer. fill sets the parameters; read takes the answers back.
template <typename Fill, typename Read>
OSStatus SendControlEvent(HIViewRef view, UInt32 kind, Fill fill, Read read) {
    ApplicationEventRef event = nullptr;
    OSStatus err = CreateEvent(kEventClassControl, kind, 0, &event);
    if (err)
        return err;
    // The parameters go in before sending, and the answers come out before the release because the
    // event holds them. Any result but noErr, eventNotHandledErr included, skips read and goes
    // back to the caller.
    fill(event);
    err = SendEventToEventTarget(event, view->target);
    if (err == noErr)
        err = read(event);
    ReleaseEvent(event);
    return err;
}

OSStatus SendControlEvent(HIViewRef view, UInt32 kind) {
    return SendControlEvent(
        view, kind, [](ApplicationEventRef) {}, [](ApplicationEventRef) { return noErr; });
}

void PutPart(ApplicationEventRef event, ControlPartCode part) {
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
}

OSStatus GetPart(ApplicationEventRef event, ControlPartCode* part) {
    return GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr,
                             sizeof *part, nullptr, part);
}

} // namespace

OpaqueHIObjectRef::~OpaqueHIObjectRef() {
    // Runs from the most derived level to the base, so a class can still use its bases while it is
    // destructed. The target goes after the loop, because the handlers called here are installed
    // on it.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (it->constructed)
            SendToLevel(this, *it, kEventHIObjectDestruct, nullptr);
    PXDisposeEventTarget(target);
    cls->instances--;
}

OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits,
                                  ApplicationEventHandlerProcPtr handler, UInt32 numEvents,
                                  const EventTypeSpec* events, void* userData,
                                  HIObjectClassRef* outClass) {
    // Only a class already in the registry can be a base, so chains cannot form a cycle. A null or
    // unknown ID gives null and is refused below.
    OpaqueHIObjectClassRef* base = FindClass(baseClassID);
    if (!classID || !base || !handler || (numEvents && !events))
        return paramErr;
    std::string id = PXStringUTF8(classID);
    if (id.empty())
        return paramErr;
    if (Classes().count(id))
        return hiObjectClassExistsErr;
    // The event list is copied, so the caller's array need not outlive the call. userData is kept
    // as a bare pointer and has to stay valid for as long as handlers may receive it.
    auto* c = new OpaqueHIObjectClassRef{id, base, handler, {events, events + numEvents}, userData};
    base->subclasses++;
    Classes()[id] = c;
    if (outClass)
        *outClass = c;
    return noErr;
}

OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef) {
    // The view class is refused because ViewClass keeps its pointer in a static and would go on
    // handing it out.
    if (!classRef || classRef == ViewClass() || !Classes().count(classRef->id))
        return paramErr;
    if (classRef->instances)
        return hiObjectClassHasInstancesErr;
    if (classRef->subclasses)
        return hiObjectClassHasSubclassesErr;
    // Gives the count back so that the base can be unregistered in turn. The base is not null
    // here, as the one class without a base was refused above.
    classRef->base->subclasses--;
    // Erasing comes before the delete because the key is read from the class itself.
    Classes().erase(classRef->id);
    delete classRef;
    return noErr;
}

OSStatus HIObjectCreate(CFStringRef classID, ApplicationEventRef initEvent,
                        HIObjectRef* outObject) {
    OpaqueHIObjectClassRef* cls = FindClass(classID);
    if (!cls || !outObject)
        return paramErr;
    // Initialize sends the caller's event to the target unchanged, so an event of another class or
    // kind is turned away before anything is made.
    if (initEvent && (GetEventClass(initEvent) != kEventClassHIObject ||
                      GetEventKind(initEvent) != kEventHIObjectInitialize))
        return paramErr;
    *outObject = nullptr;
    CFRef<HIObjectRef> object(new OpaqueHIObjectRef(cls));
    // Counted as soon as the object exists, so the destructor's decrement has its match on the
    // failure path too.
    cls->instances++;
    std::vector<OpaqueHIObjectClassRef*> chain;
    // Walks up from the class and inserts at the front: for a button class on a panel class on the
    // view class, the chain reads view, panel, button.
    for (OpaqueHIObjectClassRef* c = cls; c; c = c->base)
        chain.insert(chain.begin(), c);
    object.get()->view = chain.front() == ViewClass();
    for (OpaqueHIObjectClassRef* c : chain) {
        ApplicationEventHandlerRef handler = nullptr;
        // A handler installed later is called earlier, so installing base first puts the most
        // derived class at the front for events sent to the target.
        InstallEventHandler(object.get()->target, c->proc, UInt32(c->types.size()), c->types.data(),
                            c->userData, &handler);
        object.get()->levels.push_back({c, handler, false});
    }
    OSStatus err = Construct(object.get());
    if (err == noErr)
        err = Initialize(object.get(), initEvent);
    if (err)
        return err; // the release destructs what was constructed
    *outObject = object.release();
    return noErr;
}

Boolean HIObjectIsOfClass(HIObjectRef object, CFStringRef classID) {
    OpaqueHIObjectClassRef* wanted = FindClass(classID);
    if (!object || CFGetTypeID(object) != kPXTypeIDHIObject || !wanted)
        return false;
    // Comparing pointers is enough, since the registry holds one class per ID. The object's own
    // class counts as a match.
    for (OpaqueHIObjectClassRef* c = object->cls; c; c = c->base)
        if (c == wanted)
            return true;
    return false;
}

ApplicationEventTargetRef HIObjectGetEventTarget(HIObjectRef object) {
    if (!object || CFGetTypeID(object) != kPXTypeIDHIObject)
        return nullptr;
    return object->target;
}

OSStatus HIObjectPrintDebugInfo(HIObjectRef object) {
    ApplicationEventTargetRef target = HIObjectGetEventTarget(object);
    if (!target)
        return paramErr;
    ApplicationEventRef event = nullptr;
    OSStatus err = CreateEvent(kEventClassHIObject, kEventHIObjectPrintDebugInfo, 0, &event);
    if (err == noErr)
        err = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return err;
}

// ---- Views ------------------------------------------------------------------

ApplicationEventTargetRef GetControlEventTarget(ControlRef view) {
    return View(view) ? view->target : nullptr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame) {
    if (!View(view) || !outFrame)
        return paramErr;
    *outFrame = view->frame;
    return noErr;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame) {
    if (!View(view) || !frame)
        return paramErr;
    HIRect previous = view->frame;
    // An equal frame sends nothing, so a handler that sets the same frame again while answering
    // the event does not start a loop.
    if (CGRectEqualToRect(previous, *frame))
        return noErr;
    // Stored before the event goes out, so a handler that asks for the frame gets the new one. The
    // handlers' result is not used: the change stands whatever they answer.
    view->frame = *frame;
    SendControlEvent(
        view, kEventControlBoundsChanged,
        [&](ApplicationEventRef event) {
            SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof kNoAttributes,
                              &kNoAttributes);
            SetEventParameter(event, kEventParamOriginalBounds, typeHIRect, sizeof previous,
                              &previous);
            SetEventParameter(event, kEventParamCurrentBounds, typeHIRect, sizeof *frame, frame);
        },
        [](ApplicationEventRef) { return noErr; });
    return noErr;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds) {
    if (!View(view) || !outBounds)
        return paramErr;
    *outBounds = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    return noErr;
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay) {
    if (!View(view))
        return paramErr;
    view->needsDisplay = needsDisplay;
    // A repeated true request reaches the host again even when the flag was already set; false
    // only clears the flag.
    if (needsDisplay && view->display)
        view->display(view, view->displayData);
    return noErr;
}

Boolean HIViewGetNeedsDisplay(HIViewRef view) {
    return View(view) && view->needsDisplay;
}

Boolean HIViewIsVisible(HIViewRef view) {
    return View(view) && view->visible;
}

OSStatus HIViewSetVisible(HIViewRef view, Boolean visible) {
    if (!View(view))
        return paramErr;
    // The cast makes any non-zero Boolean compare as true, so asking to show a view that is
    // already visible sends no event.
    if (view->visible != bool(visible)) {
        view->visible = visible;
        SendControlEvent(view, kEventControlVisibilityChanged);
    }
    return noErr;
}

SInt16 GetControlHilite(ControlRef view) {
    return View(view) ? view->hilite : 0;
}

Boolean IsControlEnabled(ControlRef view) {
    return View(view) && view->enabled;
}

OSStatus PXSetControlEnabled(ControlRef view, Boolean enabled) {
    if (!View(view))
        return paramErr;
    if (view->enabled != bool(enabled)) {
        view->enabled = enabled;
        SendControlEvent(view, kEventControlEnabledStateChanged);
    }
    return noErr;
}

void PXSetViewDisplayProc(HIViewRef view, PXViewDisplayProc proc, void* userData,
                          PXViewDisplayProc renderNow) {
    if (!View(view))
        return;
    // One host at a time: a later call replaces both procs and their shared data. Null procs
    // detach the host, since both places that call them test for null.
    view->display = proc;
    view->render = renderNow;
    view->displayData = userData;
}

void HIViewRender(HIViewRef view) {
    if (View(view) && view->render)
        view->render(view, view->displayData);
}

OSStatus PXDrawViewWithCairo(HIViewRef view, cairo_t* cr) {
    if (!View(view) || !cr)
        return paramErr;
    // Rounded up so that a fractional edge still gets its pixels: a width of 100.2 gives 101.
    int width = int(std::ceil(view->frame.size.width));
    int height = int(std::ceil(view->frame.size.height));
    // Cleared before the draw event, so a request that the handler makes while drawing is kept. An
    // empty view also counts as drawn, though it gets no event.
    view->needsDisplay = false;
    if (width <= 0 || height <= 0)
        return noErr;
    // The view draws into pixels of its own, y down from its top left as a
    // view expects, and those are laid over the host's drawing.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    CGContextRef context = PXCGContextCreateForSurface(pixels, width, height);
    // The translation has to come before the flip. With a height of 50, y becomes 50 - y, so the
    // view's 0 lands at 50, the top in the context's upward y. Flipping first would give -50 - y,
    // outside the pixels.
    CGContextTranslateCTM(context, 0, height);
    CGContextScaleCTM(context, 1, -1);
    RgnHandle region = NewRgn();
    SetRectRgn(region, 0, 0, SInt16(width), SInt16(height));
    // The answer is only kept for the return: the pixels are laid over the host's drawing and the
    // resources released even when the handler reports an error.
    OSStatus err = SendControlEvent(
        view, kEventControlDraw,
        [&](ApplicationEventRef event) {
            SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context,
                              &context);
            SetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, sizeof region, &region);
        },
        [](ApplicationEventRef) { return noErr; });
    DisposeRgn(region);
    CGContextRelease(context);
    // Completes pending drawing on the surface before it is read as a source.
    cairo_surface_flush(pixels);
    cairo_save(cr);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pixels);
    return err;
}

// ---- Control events a host sends --------------------------------------------

OSStatus HIViewGetPartHit(HIViewRef view, const HIPoint* point, ControlPartCode* outPart) {
    if (!View(view) || !point || !outPart)
        return paramErr;
    *outPart = kControlNoPart;
    return SendControlEvent(
        view, kEventControlHitTest,
        [&](ApplicationEventRef event) {
            SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof *point, point);
        },
        [&](ApplicationEventRef event) {
            // GetPart's result is ignored, so a handler that answers without naming a part is no
            // error here, unlike in the track step of HIViewClick.
            GetPart(event, outPart);
            return noErr;
        });
}

OSStatus HIViewClick(HIViewRef view, const HIPoint* point, UInt32 modifiers,
                     ControlPartCode* outPart) {
    ControlPartCode part = kControlNoPart;
    OSStatus err = HIViewGetPartHit(view, point, &part);
    // An unhandled hit test is no failure: the part is then kControlNoPart and tracking is still
    // tried. A bad view or point ends here with paramErr.
    if (err && err != eventNotHandledErr)
        return err;
    // Captures part by reference and runs at each send. If the hit test finds part 1 and tracking
    // answers 2, the track event carries 1 and the hit event 2.
    auto fill = [&](ApplicationEventRef event) {
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof *point, point);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        PutPart(event, part);
    };
    err = SendControlEvent(view, kEventControlTrack, fill,
                           [&](ApplicationEventRef event) { return GetPart(event, &part); });
    // Unhandled tracking leaves the part from the hit test in force. A handler that answers noErr
    // but gives no part makes GetPart fail, and that error ends the click before any hit event.
    if (err && err != eventNotHandledErr)
        return err;
    if (part != kControlNoPart)
        SendControlEvent(view, kEventControlHit, fill, [](ApplicationEventRef) { return noErr; });
    // Written only on success; after an error the caller's variable is untouched.
    if (outPart)
        *outPart = part;
    return noErr;
}

OSStatus GetBestControlRect(ControlRef view, Rect* outRect, SInt16* outBaselineOffset) {
    if (!View(view) || !outRect)
        return paramErr;
    return SendControlEvent(
        view, kEventControlGetOptimalBounds, [](ApplicationEventRef) {},
        [&](ApplicationEventRef event) {
            // The rectangle is the required answer, so its error is the one returned. The baseline
            // is optional and comes out as 0 when the handler gave none.
            OSStatus err =
                GetEventParameter(event, kEventParamControlOptimalBounds, typeQDRectangle, nullptr,
                                  sizeof *outRect, nullptr, outRect);
            SInt16 baseline = 0;
            GetEventParameter(event, kEventParamControlOptimalBaselineOffset, typeSInt16, nullptr,
                              sizeof baseline, nullptr, &baseline);
            if (outBaselineOffset)
                *outBaselineOffset = baseline;
            return err;
        });
}

OSStatus HIViewCopyPartRegion(HIViewRef view, ControlPartCode part, RgnHandle region) {
    if (!View(view) || !region)
        return paramErr;
    return SendControlEvent(
        view, kEventControlGetPartRegion,
        [&](ApplicationEventRef event) {
            PutPart(event, part);
            // The event carries the caller's handle itself, so the handler changes that region in
            // place and nothing has to be read back.
            SetEventParameter(event, kEventParamControlRegion, typeQDRgnHandle, sizeof region,
                              &region);
        },
        [](ApplicationEventRef) { return noErr; });
}

namespace {
void PutData(ApplicationEventRef event, ControlPartCode part, OSType tag, Size size,
             const void* data) {
    PutPart(event, part);
    SetEventParameter(event, kEventParamControlDataTag, typeEnumeration, sizeof tag, &tag);
    // sizeof data is the size of the pointer: the event carries the buffer's address and not its
    // bytes. The handler reads or fills the caller's buffer directly, so its size has to travel
    // separately.
    SetEventParameter(event, kEventParamControlDataBuffer, typePtr, sizeof data, &data);
    // Copied into an SInt32 because typeSInt32 promises that width, while Size may be wider.
    SInt32 size32 = SInt32(size);
    SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof size32, &size32);
}
} // namespace

OSStatus SetControlData(ControlRef view, ControlPartCode part, OSType tag, Size size,
                        const void* data) {
    if (!View(view) || size < 0)
        return paramErr;
    return SendControlEvent(
        view, kEventControlSetData,
        [&](ApplicationEventRef event) { PutData(event, part, tag, size, data); },
        [](ApplicationEventRef) { return noErr; });
}

OSStatus GetControlData(ControlRef view, ControlPartCode part, OSType tag, Size bufferSize,
                        void* buffer, Size* outActualSize) {
    if (!View(view) || bufferSize < 0)
        return paramErr;
    return SendControlEvent(
        view, kEventControlGetData,
        [&](ApplicationEventRef event) { PutData(event, part, tag, bufferSize, buffer); },
        [&](ApplicationEventRef event) {
            SInt32 size = 0;
            // The size parameter works both ways: PutData sent the buffer's size in, and the
            // handler may replace it with the actual one. For a buffer of 16 and a handler that
            // sets 4, the caller gets 4; if the handler leaves it alone, 16 comes back.
            GetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, nullptr,
                              sizeof size, nullptr, &size);
            if (outActualSize)
                *outActualSize = size;
            return noErr;
        });
}
