/*
 * Makes windows with a definition, class and attributes chosen by the caller, and holds the event
 * handling and placement that both window bases share. MakeCustomWindow puts the caller's choice
 * in gCreation and then reanimates the layout; the constructor reads the rest of the description
 * from the stream and creates the platform window from both. TPelorixCustomWindow installs its
 * event handler after that, because the handler needs an existing platform window. From then on
 * activate, deactivate and draw events reach the window object through PXHandlePelorixWindowEvent.
 */
#include "windows/PelorixCustomWindow.h"

#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "model/PXDockInfo.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/QuickDraw.h"

#include <cstdlib>

namespace {

// The creation context: set by MakeCustomWindow just before the layout is
// reanimated, read by the TCustomWindow constructor.
struct CreationContext {
    // Null selects CreateNewWindow in MakeMacWindow, anything else CreateCustomWindow. The three
    // values stay set after a window is made, until the next MakeCustomWindow overwrites them
    // together.
    const WindowDefSpec* def = nullptr;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
} gCreation;

// True when a visible window other than window, and not a dock window, has
// the top-left of its port within 5 pixels of (h, v) on both axes. The
// current port is kept.
Boolean IsCascadePositionTaken(SInt16 h, SInt16 v, WindowRef window) {
    GrafPtr saved;
    GetPort(&saved);
    Boolean taken = false;
    for (WindowRef w = FrontWindow(); w && !taken; w = GetNextWindow(w)) {
        // The dock handle itself is not used: the lookup serves as a test, so that dock windows do
        // not push other windows along the cascade.
        DockHandle dock = nullptr;
        if (w == window || !IsWindowVisible(w) || GetDockFromWindow(w, &dock))
            continue;
        Point origin;
        GetWindowGlobalOrigin(&origin, w);
        // Both axes must be close. With h = 100 an origin at 105 still counts as taken, one at 106
        // does not, whatever its v.
        taken = std::abs(origin.h - h) <= 5 && std::abs(origin.v - v) <= 5;
    }
    SetPort(saved);
    return taken;
}

} // namespace

// The count 3 is repeated in the header's declaration and in the InstallWindowEventHandler call,
// so a new entry needs both changed, and a case in PXHandlePelorixWindowEvent.
const EventTypeSpec kPXPelorixWindowEvents[3] = {{kEventClassWindow, kEventWindowDrawContent},
                                                 {kEventClassWindow, kEventWindowActivated},
                                                 {kEventClassWindow, kEventWindowDeactivated}};

// ---- TCustomWindow ------------------------------------------------------------------

TCustomWindow::TCustomWindow(LStream* stream) {
    if (!stream)
        throw err_NilPointer;
    SWindowInfo info = ReadWindowInfo(*stream);
    InitWindow(info, gCreation.def, gCreation.windowClass, gCreation.attributes);
    SetModelKind(FourCC("cwin"), true);
}

TCustomWindow::~TCustomWindow() = default;

void TCustomWindow::InitWindow(const SWindowInfo& info, const WindowDefSpec* def,
                               WindowClass windowClass, WindowAttributes attributes) {
    ApplyWindowInfo(info);
    MakeMacWindow(info.WINDid, def, windowClass, attributes);
    // The platform window exists from here on. The focus is cleared first, so that FocusDraw
    // starts from no focused view and settles on the new window.
    OutOfFocus(nullptr);
    FocusDraw();
    mForeColor = RGBColor{0, 0, 0}; // the port's colours: black on white
    mBackColor = RGBColor{65535, 65535, 65535};
}

// The resource supplies just the bounds and the title; class, attributes and definition come from
// the arguments. The window is adopted last, so a failure on the way there leaves the object
// without one.
void TCustomWindow::MakeMacWindow(ResIDT windID, const WindowDefSpec* def, WindowClass windowClass,
                                  WindowAttributes attributes) {
    Rect bounds;
    std::string title;
    if (!PXLoadWindowResource(windID, &bounds, &title))
        throw err_NilPointer;
    WindowRef w = nullptr;
    OSStatus err = def ? CreateCustomWindow(def, windowClass, attributes, &bounds, &w)
                       : CreateNewWindow(windowClass, attributes, &bounds, &w);
    // A failing status and a null window are treated alike, and the caller sees err_NilPointer
    // rather than the platform's own status.
    if (err != noErr || !w)
        throw err_NilPointer;
    SetPort(GetWindowPort(w));
    CFRef<CFStringRef> t(CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8));
    SetWindowTitleWithCFString(w, t);
    AdoptMacWindow(w);
}

// ---- TPelorixCustomWindow -------------------------------------------------------------

TPelorixCustomWindow::TPelorixCustomWindow(LStream* stream) : TCustomWindow(stream) {
    // The base constructor has already made the platform window that the handler is attached to.
    InstallCustomWindowHandler();
}

TPelorixCustomWindow::~TPelorixCustomWindow() {
    // Runs before the base destructors, so no event can arrive for an object that is already
    // partly gone.
    RemoveWindowHandler();
}

void TPelorixCustomWindow::InstallCustomWindowHandler() {
    mHandlerRef = PXInstallPelorixWindowHandler(this, WindowEventHandler, this,
                                                "PelorixCustomWindow", __LINE__);
}

void TPelorixCustomWindow::RemoveWindowHandler() {
    PXRemovePelorixWindowHandler(&mHandlerRef);
}

OSStatus TPelorixCustomWindow::WindowEventHandler(EventHandlerCallRef, EventRef event,
                                                  void* userData) {
    // The user data was stored as a TPelorixCustomWindow pointer, so it must be cast back to
    // exactly that type before it is converted to LWindow.
    return PXHandlePelorixWindowEvent(static_cast<TPelorixCustomWindow*>(userData), event);
}

void TPelorixCustomWindow::PlaceAtAlertPosition() {
    PXPlaceAtAlertPosition(this);
}
void TPelorixCustomWindow::MoveToFreeCascadePosition() {
    PXMoveToFreeCascadePosition(this);
}
void TPelorixCustomWindow::PlaceOnParentScreen(LWindow* parent, Boolean cascade) {
    PXPlaceOnParentScreen(this, parent, cascade);
}

// ---- Shared by both bases ---------------------------------------------------------------

EventHandlerRef PXInstallPelorixWindowHandler(LWindow* window, EventHandlerProcPtr handler,
                                              void* userData, const char* sourcePath, SInt32 line) {
    EventHandlerRef ref = nullptr;
    OSStatus err = InstallWindowEventHandler(window->GetMacWindow(), handler, 3,
                                             kPXPelorixWindowEvents, userData, &ref);
    if (err != noErr) {
        ReportError(err, sourcePath, line);
        throw ExceptionCode(err);
    }
    return ref;
}

void PXRemovePelorixWindowHandler(EventHandlerRef* handlerRef) {
    // Clearing the reference makes a second call harmless, for example when RemoveWindowHandler is
    // called by hand and the destructor calls it again.
    if (*handlerRef)
        RemoveEventHandler(*handlerRef);
    *handlerRef = nullptr;
}

OSStatus PXHandlePelorixWindowEvent(LWindow* window, EventRef event) {
    // Raised while the window's methods run. The catch-all below lets the function reach the reset
    // at the end even when one of them throws.
    gInEventHandler = true;
    // Stays the answer for a null window or another kind of event, which leaves the event to the
    // next handler.
    OSStatus result = eventNotHandledErr;
    try {
        if (GetEventClass(event) == kEventClassWindow && window) {
            switch (GetEventKind(event)) {
            case kEventWindowActivated:
                window->Activate();
                result = noErr;
                break;
            case kEventWindowDeactivated:
                window->Deactivate();
                result = noErr;
                break;
            case kEventWindowDrawContent:
                window->Draw(nullptr);
                result = noErr;
                break;
            default:
                break;
            }
        }
    } catch (...) {
        result = eventNotHandledErr; // a handler never lets an exception out
    }
    gInEventHandler = false;
    return result;
}

void PXPlaceAtAlertPosition(LWindow* w) {
    RepositionWindow(w->GetMacWindow(), nullptr, kWindowAlertPositionOnMainScreen);
    // RepositionWindow moves the platform window without going through the window object, whose
    // own bounds must then be brought up to date.
    w->ResyncGlobalBounds();
}

// Tries positions 8 to the right and 14 down from the last until one is free: from (100, 60) it
// goes on to (108, 74), then (116, 88). A window blocks within 5 pixels, so after a step of 14 the
// one that blocked is at least 9 away vertically and cannot block again. The window itself moves
// once, at the end.
void PXMoveToFreeCascadePosition(LWindow* w) {
    Point origin;
    GetWindowGlobalOrigin(&origin, w->GetMacWindow());
    SInt16 dh = 0, dv = 0;
    while (
        IsCascadePositionTaken(SInt16(origin.h + dh), SInt16(origin.v + dv), w->GetMacWindow())) {
        dh = SInt16(dh + 8);
        dv = SInt16(dv + 14);
    }
    w->MoveWindowTo(SInt16(origin.h + dh), SInt16(origin.v + dv));
}

void PXPlaceOnParentScreen(LWindow* w, LWindow* parent, Boolean cascade) {
    RepositionWindow(w->GetMacWindow(), parent ? parent->GetMacWindow() : nullptr,
                     kWindowAlertPositionOnParentWindowScreen);
    w->ResyncGlobalBounds();
    // The cascade starts from the position just given, so it has to follow the repositioning.
    if (cascade)
        PXMoveToFreeCascadePosition(w);
}

// ---- The factory and the desktop queries ----------------------------------------------

LWindow* MakeCustomWindow(ResIDT layoutID, const WindowDefSpec* def, WindowClass windowClass,
                          WindowAttributes attributes, LCommander* super) {
    // The context and the two defaults are global and are picked up while the window is being
    // constructed, so they must be set before ReanimateWindow.
    gCreation = CreationContext{def, windowClass, attributes};
    LCommander::SetDefaultCommander(super);
    LAttachable::SetDefaultAttachable(nullptr);
    LWindow* window = UReanimator::ReanimateWindow(layoutID);
    if (!window)
        throw err_NilPointer;
    try {
        window->FinishCreate();
        // Shown after FinishCreate, so the window does not appear half built.
        if (window->HasAttribute(windAttr_ShowNew))
            window->Show();
    } catch (...) {
        delete window;
        throw;
    }
    return window;
}

void RestorePort(GrafPtr saved) {
    GrafPtr current;
    GetPort(&current);
    // A window closed since the port was saved takes its port with it, hence the validity test
    // before SetPort.
    if (saved && saved != current && IsValidPort(saved))
        SetPort(saved);
}

Boolean IsWindowFrontOfItsClass(LWindow* window) {
    if (!window || !window->GetMacWindow())
        return false;
    WindowClass cls;
    if (GetWindowClass(window->GetMacWindow(), &cls) != noErr)
        return false;
    return GetFrontWindowOfClassInGroup(cls, true) == window->GetMacWindow();
}

LWindow* FetchFrontMovableModalWindow() {
    return LWindow::FetchWindowObject(GetFrontWindowOfClassInGroup(kMovableModalWindowClass, true));
}

LWindow* FetchFrontDocumentWindow() {
    return LWindow::FetchWindowObject(GetFrontWindowOfClassInGroup(kDocumentWindowClass, true));
}
