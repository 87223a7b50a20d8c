// Objects and views written as classes: a class is registered by its ID on
// a base class with an event handler, and each object made of it carries an
// event target with one handler per class of its chain (the most derived
// one first), so that a subclass handler can call the next handler to reach
// its base classes. Making an object sends the construct event to each
// class's handler (base first), the handler answering with its instance in
// 'hioi' (typeVoidPtr), which is the user data that handler gets from then
// on; then the initialization event runs through the chain. The last
// release sends the destruct event to each class's handler (most derived
// first). Objects are CF values: CFRetain, CFRelease, CFRef.
//
// The class kHIViewClassID is the base of views: a view has a frame in its
// host's coordinates, bounds at its own origin, and a needs-display request
// that its host hears about. Its event target is its control event target:
// whoever shows the view sends it the control events ('cntl') of drawing,
// hit testing, tracking and data, and the command ('cmds') and text ('text')
// events meant for it.
#pragma once

#include "platform/cf/CF.h"
#include "platform/events/Events.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"

typedef struct OpaqueHIObjectRef* HIObjectRef;
typedef HIObjectRef HIViewRef;
typedef HIViewRef ControlRef;
typedef struct OpaqueHIObjectClassRef* HIObjectClassRef;
typedef CGRect HIRect;
typedef CGPoint HIPoint;
typedef CGSize HISize;
typedef struct OpaqueMenuRef* MenuRef;
typedef UInt16 MenuItemIndex;
typedef struct OpaqueDragRef* DragRef;

// A command, the direct object of the command events.
struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        MenuItemIndex menuItemIndex;
    } menu;
};

#define kHIViewClassID CFSTR("com.apple.hiview")

enum : UInt32 {
    kEventClassHIObject = FourCC("hiob"),
    kEventHIObjectConstruct = 1,
    kEventHIObjectInitialize = 2,
    kEventHIObjectDestruct = 3,
    kEventHIObjectPrintDebugInfo = 5,
    kEventClassCommand = FourCC("cmds"),
    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,
    kEventClassTextInput = FourCC("text"),
    kEventTextInputUnicodeForKeyEvent = 2,
};
enum : EventParamName { kEventParamHIObjectInstance = FourCC("hioi") };
enum : EventParamType {
    typeHIObjectRef = FourCC("hiob"),
    typeVoidPtr = FourCC("void"),
    typeControlRef = FourCC("ctrl"),
    typeHIPoint = FourCC("hipt"), // HIPoint
    typeHIRect = FourCC("hirc"),  // HIRect
    typeHISize = FourCC("hisz"),  // HISize
    typeCGContextRef = FourCC("cntx"),
    typeQDRgnHandle = FourCC("rgnh"),
    typeMenuRef = FourCC("menu"),
    typeDragRef = FourCC("drag"),
    typeHICommand = FourCC("hcmd"),
    typeWindowRef = FourCC("wind"),
};

// The errors of classes: an ID taken, a class still in use.
constexpr OSStatus hiObjectClassExistsErr = -22080;
constexpr OSStatus hiObjectClassHasInstancesErr = -22081;
constexpr OSStatus hiObjectClassHasSubclassesErr = -22082;

// Registers classID on baseClassID (kHIViewClassID, or a class registered
// before); handler gets the events listed (the 'hiob' ones it wants among
// them) with userData until it answers the construct event. paramErr for a
// missing ID, an unknown base or no handler; hiObjectClassExistsErr for an
// ID taken. options are not used.
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits options,
                                  ApplicationEventHandlerProcPtr handler, UInt32 numEvents,
                                  const EventTypeSpec* events, void* userData,
                                  HIObjectClassRef* outClass);
// hiObjectClassHasInstancesErr or hiObjectClassHasSubclassesErr while the
// class is in use.
OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef);

// A new object of the class (one reference). initEvent ('hiob', 2) carries
// the creator's parameters; null sends one without. A construct or
// initialization failure is returned (the object is destructed and gone
// then); paramErr for an unknown class.
OSStatus HIObjectCreate(CFStringRef classID, ApplicationEventRef initEvent, HIObjectRef* outObject);
// Whether the object's class is classID or derives from it.
Boolean HIObjectIsOfClass(HIObjectRef object, CFStringRef classID);
ApplicationEventTargetRef HIObjectGetEventTarget(HIObjectRef object);
// Sends ('hiob', 5) through the object's handlers.
OSStatus HIObjectPrintDebugInfo(HIObjectRef object);

// ---- Views ------------------------------------------------------------------

// The view's control event target (null for an object that is no view).
ApplicationEventTargetRef GetControlEventTarget(ControlRef view);
// The frame in the host's coordinates; the bounds are the frame's size at
// the origin. Setting a different frame sends ('cntl' 154) with the previous
// and the current frame. paramErr for no view.
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds);
// Marks the view as needing display (its host is told at once) or as
// drawn.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay);
Boolean HIViewGetNeedsDisplay(HIViewRef view);
// Whether the view is shown (a host shows it; views start hidden).
Boolean HIViewIsVisible(HIViewRef view);
// Shows or hides the view; a change sends ('cntl' 157).
OSStatus HIViewSetVisible(HIViewRef view, Boolean visible);
// The part that the control's hilite names (0: none).
SInt16 GetControlHilite(ControlRef view);
// The view's enabled state (true until disabled); a change sends
// ('cntl' 161).
Boolean IsControlEnabled(ControlRef view);
OSStatus PXSetControlEnabled(ControlRef view, Boolean enabled);

// The host of a view hears each needs-display request; renderNow, when
// given, draws the view at once where the host shows it.
typedef void (*PXViewDisplayProc)(HIViewRef view, void* userData);
void PXSetViewDisplayProc(HIViewRef view, PXViewDisplayProc proc, void* userData,
                          PXViewDisplayProc renderNow = nullptr);
// Draws the view now where its host shows it, instead of at the host's next
// frame (a view that shows a change for a moment); nothing while no host
// shows it.
void HIViewRender(HIViewRef view);

// Draws the view by sending it ('cntl' 4) with a context for the cairo
// context given (its current transformation and clip; the view's bounds
// at cairo's origin, y down). Marks the view as drawn. The view's answer.
struct _cairo;
OSStatus PXDrawViewWithCairo(HIViewRef view, struct _cairo* cr);

// ---- Control events ------------------------------------------------------------

enum : UInt32 {
    kEventControlHit = 1,
    kEventControlSimulateHit = 2,
    kEventControlSetFocusPart = 7,
    kEventControlActivate = 9,
    kEventControlDeactivate = 10,
    kEventControlDragEnter = 18,
    kEventControlDragWithin = 19,
    kEventControlDragLeave = 20,
    kEventControlDragReceive = 21,
    kEventControlGetSizeConstraints = 105,
    kEventControlTitleChanged = 158,
    kEventControlOwningWindowChanged = 159,
    kEventControlHiliteChanged = 160,
    kEventControlInitialize = 1000,
    kEventControlHitTest = 3,
    kEventControlDraw = 4,
    kEventControlTrack = 51,
    kEventControlGetPartRegion = 101,
    kEventControlSetData = 103,
    kEventControlGetData = 104,
    kEventControlGetOptimalBounds = 1003,
    kEventControlBoundsChanged = 154,
    kEventControlVisibilityChanged = 157,
    kEventControlEnabledStateChanged = 161,
};
enum : EventParamName {
    kEventParamControlPart = FourCC("cprt"),
    kEventParamCGContextRef = FourCC("cntx"),
    kEventParamRgnHandle = FourCC("rgnh"),
    kEventParamControlRegion = FourCC("crgn"),
    kEventParamControlDataTag = FourCC("cdtg"),
    kEventParamControlDataBuffer = FourCC("cdbf"),
    kEventParamControlDataBufferSize = FourCC("cdbs"),
    kEventParamKeyModifiers = FourCC("kmod"),
    kEventParamAttributes = FourCC("attr"),
    kEventParamOriginalBounds = FourCC("orct"),
    kEventParamCurrentBounds = FourCC("crct"),
    kEventParamControlOptimalBounds = FourCC("cobn"),
    kEventParamControlOptimalBaselineOffset = FourCC("cobo"),
    kEventParamControlFeatures = FourCC("cftr"),
    kEventParamControlFocusEverything = FourCC("cfev"),
    kEventParamControlLikesDrag = FourCC("cldg"),
    kEventParamDragRef = FourCC("drag"),
    kEventParamMinimumSize = FourCC("mnsz"),
    kEventParamMaximumSize = FourCC("mxsz"),
    kEventParamControlOriginalOwningWindow = FourCC("coow"),
    kEventParamControlCurrentOwningWindow = FourCC("ccow"),
    kEventParamControlPreviousPart = FourCC("copc"),
    kEventParamControlCurrentPart = FourCC("cnpc"),
};
enum : EventParamType {
    typeControlPartCode = FourCC("cprt"),
    typeEnumeration = FourCC("enum"),
    typePtr = FourCC("ptr "),
};
typedef SInt16 ControlPartCode;
constexpr ControlPartCode kControlNoPart = 0;
constexpr OSStatus errDataSizeMismatch = -30591;

// The part of the view at the point (view coordinates): ('cntl' 3).
OSStatus HIViewGetPartHit(HIViewRef view, const HIPoint* point, ControlPartCode* outPart);
// Tracks a press at the point: ('cntl' 51) gives the part, or, unhandled,
// the part hit at the point; a part then gets ('cntl' 1). outPart may be
// null.
OSStatus HIViewClick(HIViewRef view, const HIPoint* point, UInt32 modifiers,
                     ControlPartCode* outPart);
// The rectangle the view would best have (its frame's origin) and its text
// baseline: ('cntl' 1003).
OSStatus GetBestControlRect(ControlRef view, Rect* outRect, SInt16* outBaselineOffset);
// The region of a part (view coordinates) into region: ('cntl' 101).
OSStatus HIViewCopyPartRegion(HIViewRef view, ControlPartCode part, RgnHandle region);
// The view's data under tag for part: ('cntl' 103 and 104). A null buffer
// asks only for the size.
OSStatus SetControlData(ControlRef view, ControlPartCode part, OSType tag, Size size,
                        const void* data);
OSStatus GetControlData(ControlRef view, ControlPartCode part, OSType tag, Size bufferSize,
                        void* buffer, Size* outActualSize);
