// Windows: undecorated top-level windows at exact global positions (also
// partly off screen), window classes and groups with their levels, alpha,
// show, hide, select, bring to front, shape and input regions, structure and
// content bounds, and a backing surface (the window's port) that the program
// draws into when it wants and that the window shows at its next expose.
// Also the window's Carbon-style events (draw content, activated,
// deactivated, bounds changed, close) with their handlers, the event time,
// and event-loop timers, which the windows' animations run on.
//
// Coordinates are global QuickDraw coordinates: origin at the top left of
// the main screen, y down. A window has no frame of its own, so its
// structure and content bounds are the same rectangle unless a window
// definition says otherwise: a definition whose structure region is larger
// than its content region gets an X window of the structure's size with the
// content inside it where the definition puts it, and draws the frame.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"

#include <climits>

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueWindowGroupRef* WindowGroupRef;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt16 WindowRegionCode;
typedef UInt32 WindowPositionMethod;
typedef SInt32 CGWindowLevel;

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kSimpleWindowClass = 18,
    kDrawerWindowClass = 20,
    kAllWindowClasses = 0xFFFFFFFF
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowSideTitlebarAttribute = 1u << 5,
    kWindowToolbarButtonAttribute = 1u << 6,
    kWindowMetalAttribute = 1u << 8,
    kWindowNoTitleBarAttribute = 1u << 9,
    kWindowNoUpdatesAttribute = 1u << 16,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowOpaqueForEventsAttribute = 1u << 18,
    kWindowCompositingAttribute = 1u << 19,
    kWindowNoShadowAttribute = 1u << 21,
    kWindowHideOnSuspendAttribute = 1u << 24,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowHideOnFullScreenAttribute = 1u << 26,
    kWindowInWindowMenuAttribute = 1u << 27,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowIgnoreClicksAttribute = 1u << 29,
    kWindowNoConstrainAttribute = 1u << 31
};

enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowContentRgn = 33,
    kWindowStructureRgn = 32,
    kWindowOpaqueRgn = 35,
    kWindowGlobalPortRgn = 40
};

enum : WindowPositionMethod {
    kWindowCenterOnMainScreen = 1,
    kWindowCenterOnParentWindow = 2,
    kWindowCenterOnParentWindowScreen = 3,
    kWindowCascadeOnMainScreen = 4,
    kWindowCascadeOnParentWindow = 5,
    kWindowCascadeOnParentWindowScreen = 6,
    kWindowAlertPositionOnMainScreen = 7,
    kWindowAlertPositionOnParentWindow = 8,
    kWindowAlertPositionOnParentWindowScreen = 9
};

// Window levels: windows of a higher level stay above those of a lower one.
// Levels above the normal level keep above other programs' windows too.
enum CGWindowLevelKey {
    kCGBaseWindowLevelKey,
    kCGMinimumWindowLevelKey,
    kCGDesktopWindowLevelKey,
    kCGBackstopMenuLevelKey,
    kCGNormalWindowLevelKey,
    kCGFloatingWindowLevelKey,
    kCGTornOffMenuWindowLevelKey,
    kCGDockWindowLevelKey,
    kCGMainMenuWindowLevelKey,
    kCGStatusWindowLevelKey,
    kCGModalPanelWindowLevelKey,
    kCGPopUpMenuWindowLevelKey,
    kCGDraggingWindowLevelKey,
    kCGScreenSaverWindowLevelKey,
    kCGMaximumWindowLevelKey,
    kCGOverlayWindowLevelKey,
    kCGHelpWindowLevelKey,
    kCGUtilityWindowLevelKey,
    kCGDesktopIconWindowLevelKey,
    kCGCursorWindowLevelKey,
    kCGAssistiveTechHighWindowLevelKey
};
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);
enum : CGWindowLevel {
    kCGNormalWindowLevel = 0,
    kCGFloatingWindowLevel = 3,
    kCGModalPanelWindowLevel = 8,
    kCGUtilityWindowLevel = 19,
    kCGDockWindowLevel = 20,
    kCGMainMenuWindowLevel = 24,
    kCGStatusWindowLevel = 25,
    kCGPopUpMenuWindowLevel = 101,
    kCGOverlayWindowLevel = 102,
    kCGHelpWindowLevel = 200,
    kCGDraggingWindowLevel = 500,
    kCGScreenSaverWindowLevel = 1000,
    kCGDesktopWindowLevel = INT_MIN + 1000
};

// ---- Window definitions -------------------------------------------------

// A window definition answers the messages below; the windows use the
// regions it gives (structure, content and opaque) and its hit test. A
// definition that answers kWindowMsgGetRegion with eventNotHandledErr leaves
// that region to the window's own answer.
typedef SInt32 (*WindowDefProcPtr)(SInt16 varCode, WindowRef window, SInt16 message, void* param);
enum : SInt16 {
    kWindowMsgDraw = 0,
    kWindowMsgHitTest = 1,
    kWindowMsgCalculateShape = 2,
    kWindowMsgInitialize = 3,
    kWindowMsgCleanUp = 4,
    kWindowMsgDrawGrowOutline = 5,
    kWindowMsgDrawGrowBox = 6,
    kWindowMsgGetFeatures = 7,
    kWindowMsgGetRegion = 8,
    // The window's modified mark changed.
    kPXWindowMsgModified = 100,
    // The pointer entered or left a mouse-tracking region of the window.
    kPXWindowMsgMouseEntered = 101,
    kPXWindowMsgMouseExited = 102,
    // The window was shown, hidden, or moved or resized.
    kPXWindowMsgShown = 103,
    kPXWindowMsgHidden = 104,
    kPXWindowMsgBoundsChanged = 105
};
// Hit-test answers. A kWindowMsgDraw whose parameter points at one of the
// widget answers (an SInt32) turns that widget's pressed look over, instead
// of drawing the whole frame.
enum : SInt32 {
    wNoHit = 0,
    wInContent = 1,
    wInDrag = 2,
    wInGoAway = 4,
    wInZoomIn = 5,
    wInZoomOut = 6,
    wInCollapseBox = 9
};
// The parameter of kWindowMsgGetRegion points at this record.
struct GetWindowRegionRec {
    RgnHandle winRgn;
    WindowRegionCode regionCode;
};
// The parameter of kWindowMsgGetFeatures points at a UInt32; that of
// kWindowMsgHitTest at the Point hit (global).

enum : UInt32 { kWindowDefProcPtr = 1, kWindowDefObjectClass = 2 };
struct WindowDefSpec {
    UInt32 defType;           // kWindowDefProcPtr or kWindowDefObjectClass
    WindowDefProcPtr defProc; // for kWindowDefProcPtr
    const void* classRef;     // for kWindowDefObjectClass: an opaque class
};

// The part of the window at a global point, as its definition's hit test
// answers; wInContent for a window without a definition, wNoHit for one that
// is not live.
SInt32 PXFindWindowPart(WindowRef window, Point global);
// Follows the held mouse after a press on the widget part (wInGoAway,
// wInZoomIn, wInZoomOut, wInCollapseBox): the widget looks pressed while the
// pointer is over it. True when the button comes up over it; the mouse-up
// stays in the queue.
Boolean TrackBox(WindowRef window, Point start, SInt32 part);

// ---- Making and disposing -----------------------------------------------

// A window of the class with its content at bounds (global coordinates).
// Hidden at first. paramErr for a null out or bounds; unimpErr when there is
// no display.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow);
OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass,
                            WindowAttributes attributes, const Rect* contentBounds,
                            WindowRef* outWindow);
// A window of the class whose content the toolkit lays out and draws (a
// settings window of controls): framed by the window manager, which closes
// it through the toolkit; the widgets go in its toolkit widget
// (PXGetWindowToolkitWidget). Everything else is as CreateNewWindow's.
OSStatus PXCreateToolkitWindow(WindowClass windowClass, WindowAttributes attributes,
                               const Rect* contentBounds, WindowRef* outWindow);
void DisposeWindow(WindowRef window);
// True while window is a live window made here.
Boolean IsValidWindowPtr(WindowRef window);

// ---- Showing, order and activation --------------------------------------

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
void ShowHide(WindowRef window, Boolean show);
// Collapsing asks the window manager to iconify the window (the desktop's
// minimise); the window comes back when it is selected again or expanded.
// unimpErr when the window manager does not allow minimising the window
// (dock-type windows under openbox). Whether it is collapsed is what the
// window manager last reported.
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
// Brings the window to the front of its level and activates it (windows of
// classes that take no activation are only brought to the front).
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
// behind null: to the back of its level.
void SendBehind(WindowRef window, WindowRef behindWindow);
Boolean IsWindowActive(WindowRef window);
Boolean IsWindowHilited(WindowRef window);
// Our windows front to back (level, then order).
WindowRef FrontWindow();
WindowRef FrontNonFloatingWindow();
WindowRef GetNextWindow(WindowRef window);
WindowRef GetFrontWindowOfClass(WindowClass windowClass, Boolean mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, Boolean mustBeVisible);

// ---- Bounds -------------------------------------------------------------

// Structure, content or global port bounds in global coordinates.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode code, Rect* bounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode code, const Rect* bounds);
// The region in global coordinates (structure, content, opaque, or the
// window's shape for other codes).
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode code, RgnHandle region);
// Moves the content's top-left to (h, v); front is ignored (a move never
// changes the order).
void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
OSStatus MoveWindowStructure(WindowRef window, SInt16 h, SInt16 v);
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);
OSStatus RepositionWindow(WindowRef window, WindowRef parent, WindowPositionMethod method);
// Asks the window definition for its regions again (after a change of size
// or look).
OSStatus ReshapeCustomWindow(WindowRef window);

// ---- Look and kind ------------------------------------------------------

OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha); // limited to 0..1
OSStatus GetWindowAlpha(WindowRef window, CGFloat* alpha);
OSStatus GetWindowClass(WindowRef window, WindowClass* windowClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes set, WindowAttributes clear);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// The title as a new string (the caller releases it).
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
// The alternate title is what window lists and task bars show in place of
// the title (a frame still draws the title); empty: the title.
OSStatus SetWindowAlternateTitle(WindowRef window, CFStringRef title);
OSStatus CopyWindowAlternateTitle(WindowRef window, CFStringRef* outTitle);
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
// The window's modified mark (unsaved changes). Setting a new value tells
// the window's definition (kPXWindowMsgModified).
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);
// Window properties: bytes kept on the window under a creator and a tag.
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
constexpr OSStatus errWindowPropertyNotFound = -5604;
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, UInt32 size,
                           const void* data);
// errWindowPropertyNotFound without the property; paramErr when the buffer
// size is not the property's.
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                           UInt32 bufferSize, UInt32* outActualSize, void* outBuffer);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);
void SetWRefCon(WindowRef window, long refCon);
long GetWRefCon(WindowRef window);
// Shadows are the window manager's; this asks it to redraw the shadow of a
// window whose shape changed (it does nothing more than reshape).
OSStatus HIWindowInvalidateShadow(WindowRef window);

// ---- Dock windows and availability -------------------------------------

// Makes the window a dock window, before it is first shown: the window
// manager leaves it where the program puts it (also partly or wholly off
// screen), keeps it out of the task bar, the pager and the window switcher,
// and stacks it by its level as platform/README.md's table says. paramErr for
// a window that is not live or is a popup.
OSStatus PXMakeDockWindow(WindowRef window);

enum : UInt32 { kHIWindowExposeHidden = 1u << 1, kHIWindowVisibleInAllSpaces = 1u << 8 };
// kHIWindowVisibleInAllSpaces: shown on every workspace (sticky). Hiding from
// the desktop's window overview has no counterpart: unimpErr when
// kHIWindowExposeHidden is set or cleared, after the rest is done.
OSStatus HIWindowChangeAvailability(WindowRef window, UInt32 set, UInt32 clear);
OSStatus HIWindowGetAvailability(WindowRef window, UInt32* availability);

// The area that takes mouse clicks, in window-local coordinates (null: the
// whole shape). Windows with kWindowIgnoreClicksAttribute take none.
OSStatus PXSetWindowInputRegion(WindowRef window, RgnHandle region);
// The window's visible shape in window-local coordinates (null: the whole
// window). Pixels outside it are not shown.
OSStatus PXSetWindowShapeRegion(WindowRef window, RgnHandle region);

// ---- Mouse-tracking regions -----------------------------------------------

// A region of a window (global coordinates) whose entry and exit by the
// pointer the window's definition is told of, with kPXWindowMsgMouseEntered
// and kPXWindowMsgMouseExited (the parameter is the region). The pointer's
// motion is watched only while the window has an enabled region.
typedef struct OpaqueMouseTrackingRef* MouseTrackingRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
struct MouseTrackingRegionID {
    OSType signature;
    SInt32 id;
};
typedef UInt32 MouseTrackingOptions;
enum : MouseTrackingOptions { kMouseTrackingOptionsGlobalClip = 1 };
// The region is copied; it starts disabled. clip and refCon are kept only to
// be given back; paramErr for a window that is not live or a null region.
OSStatus CreateMouseTrackingRegion(WindowRef window, RgnHandle globalRegion, RgnHandle clip,
                                   MouseTrackingOptions options, MouseTrackingRegionID id,
                                   void* refCon, EventTargetRef target,
                                   MouseTrackingRef* outRegion);
OSStatus ChangeMouseTrackingRegion(MouseTrackingRef region, RgnHandle globalRegion, RgnHandle clip);
OSStatus SetMouseTrackingRegionEnabled(MouseTrackingRef region, Boolean enabled);
OSStatus GetMouseTrackingRegionID(MouseTrackingRef region, MouseTrackingRegionID* outID);
OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef region);
// For tests and the pointer code: the pointer is at the global point (or
// has left the window, outside set), as a motion event would say.
void PXWindowPointerMoved(WindowRef window, Point global, Boolean outside);

// ---- Groups and levels --------------------------------------------------

enum : UInt32 {
    kWindowGroupAttrSelectAsLayer = 1u << 0,
    kWindowGroupAttrMoveTogether = 1u << 1,
    kWindowGroupAttrLayerTogether = 1u << 2,
    kWindowGroupAttrSharedActivation = 1u << 3,
    kWindowGroupAttrHideOnCollapse = 1u << 4
};
OSStatus CreateWindowGroup(UInt32 attributes, WindowGroupRef* outGroup);
OSStatus ReleaseWindowGroup(WindowGroupRef group);
OSStatus RetainWindowGroup(WindowGroupRef group);
// Every window class has a group of its own at the class's level.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
WindowGroupRef GetWindowGroup(WindowRef window);
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
OSStatus SetWindowGroupLevel(WindowGroupRef group, CGWindowLevel level);
OSStatus GetWindowGroupLevel(WindowGroupRef group, CGWindowLevel* level);
// The level the window is shown at (its group's).
CGWindowLevel PXGetWindowLevel(WindowRef window);

// ---- Drawing ------------------------------------------------------------

// The window's port: its content's part of the backing surface, bounds
// (0, 0, height, width) of the content. What is drawn through it stays
// inside the content.
CGrafPtr GetWindowPort(WindowRef window);
// The port of the whole window, frame included: bounds (0, 0, height, width)
// of the structure, over the same backing surface. A window definition
// draws its frame through it.
CGrafPtr GetWindowStructurePort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
// Marks part of the content (window-local) for redrawing: a draw-content
// event follows, then the window shows its backing surface.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
Boolean IsWindowUpdatePending(WindowRef window);
// Draws every window with a pending update now (draw-content handlers run).
void PXUpdatePendingWindows();
// Whether the window's pixels are blended with what lies behind it (an
// alpha visual under a compositing manager); without one, the window shows
// each pixel covered at all opaque, in its own colour.
Boolean PXWindowShowsTranslucency(WindowRef window);
// Whether the program holds an image of the window's pixels: only while it
// draws into the window (the X server keeps them otherwise).
Boolean PXWindowHoldsPixels(WindowRef window);
// Lets go the memory of the last window image let go, kept a few seconds
// for the next image of about its size: once the docks of a start are all
// drawn, no image follows soon, while the start's last steps would add to
// the program's peak memory with it still held.
void PXLetSpareWindowImageGo();

// ---- Events on windows, event time and timers ---------------------------

typedef double EventTime; // seconds
typedef double EventTimeout;
typedef double EventTimerInterval;
constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationForever = -1.0;
// Seconds since an arbitrary start, from a monotonic clock.
EventTime GetCurrentEventTime();

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef next, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr p) {
    return p;
}
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};
enum : UInt32 {
    kEventClassWindow = FourCC("wind"),
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowBoundsChanged = 27,
    kEventWindowConstrain = 83,
    kEventWindowClose = 72,
    kEventWindowShown = 24,
    kEventWindowHidden = 25
};

EventTargetRef GetWindowEventTarget(WindowRef window);
// Handlers run newest first; one that answers eventNotHandledErr passes the
// event on (also CallNextEventHandler does so explicitly).
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
OSStatus InstallWindowEventHandler(WindowRef window, EventHandlerUPP handler, UInt32 numTypes,
                                   const EventTypeSpec* list, void* userData,
                                   EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handlerRef);
OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
// The window an event of class 'wind' is about (null otherwise).
WindowRef PXGetEventWindow(EventRef event);
// Sends a window event of the kind to the window's handlers now; the
// handlers' answer (eventNotHandledErr when none handles it).
OSStatus PXSendWindowEvent(WindowRef window, UInt32 kind);

// Event-loop timers: GLib timeout sources on the main context, so they also
// run inside nested loops. A timer with interval 0 fires once.
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef timer, void* userData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr p) {
    return p;
}
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                               EventTimerInterval interval, EventLoopTimerUPP proc, void* userData,
                               EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);
// Runs the main loop for about seconds (pending work first), for tests and
// modal waits.
void PXRunEventLoopFor(EventTimeout seconds);
// Runs the main loop until QuitApplicationEventLoop is called (from a timer or
// an event handler inside it). Loops nest: a quit ends the innermost one.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();

// ---- Input on windows ----------------------------------------------------

// What the user did on one of the program's windows: the mouse button
// pressed or released, the pointer moving inside the window, entering or
// leaving it, a key typed, or the wheel turned. Motion is reported only while
// the pointer is over the window, so nothing runs while it is elsewhere.
enum PXWindowInputKind : UInt8 {
    kPXInputMouseDown,
    kPXInputMouseUp,
    kPXInputMouseMoved,
    kPXInputMouseEntered,
    kPXInputMouseExited,
    kPXInputKeyDown,
    kPXInputKeyRepeat,
    kPXInputKeyUp,
    kPXInputWheel
};
constexpr int kPXInputMaxText = 8;
struct PXWindowInput {
    PXWindowInputKind kind;
    Point where;      // global
    UInt32 when;      // ticks
    EventTime time;   // seconds, the clock of GetCurrentEventTime
    UInt16 modifiers; // the event record's bits (Keyboard.h and btnState)
    UInt8 button;     // 1 primary, 2 middle, 3 secondary
    UInt8 clickCount; // a press's place in a run of clicks (ClickCounting.h); 1 otherwise
    UInt16 keyCode;   // the virtual key code; 0xFFFF when no virtual key sits there
    UInt8 textLength; // UTF-16 units the key typed
    UInt16 text[kPXInputMaxText];
    SInt32 wheelDelta; // positive away from the user
};
// The one receiver of window input (the class library's dispatch). Input on
// a window that is gone, or while no receiver is set, is dropped. The window
// stays allocated while its receiver runs, even when the receiver disposes
// of it.
typedef void (*PXWindowInputProc)(WindowRef window, const PXWindowInput& input);
void PXSetWindowInputProc(PXWindowInputProc proc);

// The program's window the pointer is in (null when it is in none), as the
// windows' crossing events last said: no query of the display.
WindowRef PXWindowUnderPointer();

// ---- Screens ------------------------------------------------------------

// The main screen's bounds (global), and the number of screens.
Rect PXGetMainScreenBounds();
int PXGetScreenCount();
Rect PXGetScreenBounds(int index);

// ---- For tests and the platform -----------------------------------------

// The X window id of the window (0 when it has none yet).
unsigned long PXGetNativeWindowFromWindowRef(WindowRef window);

// What the X server holds for a top-level window, read back from X itself.
struct PXXWindowInfo {
    int x, y, width, height; // root coordinates
    bool mapped;
    bool hasOpacity;  // _NET_WM_WINDOW_OPACITY is set
    double opacity;   // its value as 0..1 (1 when not set)
    bool aboveOthers; // _NET_WM_STATE_ABOVE asked for, or override-redirect
    int stackIndex;   // position among the root's children, 0 at the bottom
};
// False when the id is not a window of the display.
bool PXQueryXWindow(unsigned long xid, PXXWindowInfo* info);
// The window type and states a top-level window has on the X server (the
// window manager's _NET_WM_STATE once it manages the window).
struct PXXWindowManagerHints {
    bool dockType, utilityType;
    bool above, below, sticky, skipTaskbar, skipPager;
    long desktop;   // _NET_WM_DESKTOP (0xFFFFFFFF: all), -1 when not set
    bool managed;   // a window manager has taken the window (WM_STATE is set)
    bool iconic;    // WM_STATE says the window manager iconified (minimised) it
    bool maximised; // maximised both ways
};
bool PXQueryXWindowManagerHints(unsigned long xid, PXXWindowManagerHints* hints);
// The colour (0xRRGGBB) the X server shows at (x, y) inside the window; false
// when the point is outside it or cannot be read.
bool PXReadXWindowPixel(unsigned long xid, int x, int y, UInt32* rgb);
// Waits until the X server has handled every request sent so far.
void PXSyncDisplay();
