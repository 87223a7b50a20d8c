// The program's window bases: TCustomWindow (a class-library window whose
// platform window the program makes with its own class, attributes and
// window definition), TPelorixCustomWindow (the same, handling its own draw,
// activate and deactivate events, with three placement operations), the
// window factory MakeCustomWindow that builds them from window layouts (and
// MakeCustomWindowOf, which also checks the class made), the
// class library's desktop queries as the program answers them, and
// RestorePort.
#pragma once

#include "platform/ui/Views.h"

class TCustomWindow : public LWindow {
public:
    // Reads the window-info record and makes the window with the creation
    // context of the running MakeCustomWindow.
    explicit TCustomWindow(LStream* stream);
    ~TCustomWindow() override;

    void InitWindow(const SWindowInfo& info, const WindowDefSpec* def, WindowClass windowClass,
                    WindowAttributes attributes);
    // Throws 'nilP' when the 'WIND' resource is missing or the window
    // cannot be made.
    void MakeMacWindow(ResIDT windID, const WindowDefSpec* def, WindowClass windowClass,
                       WindowAttributes attributes);
};

class TPelorixCustomWindow : public TCustomWindow {
public:
    explicit TPelorixCustomWindow(LStream* stream);
    ~TPelorixCustomWindow() override;

    void InstallCustomWindowHandler();
    void RemoveWindowHandler();
    static OSStatus WindowEventHandler(EventHandlerCallRef next, EventRef event, void* userData);

    void PlaceAtAlertPosition();
    void MoveToFreeCascadePosition();
    void PlaceOnParentScreen(LWindow* parent, Boolean cascade);

protected:
    EventHandlerRef mHandlerRef = nullptr;
};

// Makes the window of the layout with exactly this window definition (null:
// a plain window), class and attributes, attached to super; shown when the
// layout asks for it. Throws 'nilP' when nothing is made; a window whose
// finishing throws is deleted and the exception passes on.
LWindow* MakeCustomWindow(ResIDT layoutID, const WindowDefSpec* def, WindowClass windowClass,
                          WindowAttributes attributes, LCommander* super);

// The window of the layout as the class that must read it, whose class is
// registered on first use. Throws 'nilP' when nothing is made, or when the
// layout names another class (that window is deleted).
template <typename Window>
Window* MakeCustomWindowOf(ResIDT layoutID, const WindowDefSpec* def, WindowClass windowClass,
                           WindowAttributes attributes) {
    static const bool registered = (RegisterClass_<Window>(), true);
    (void)registered;
    LWindow* made = MakeCustomWindow(layoutID, def, windowClass, attributes, nullptr);
    auto* window = dynamic_cast<Window*>(made);
    if (!window) {
        delete made;
        throw ExceptionCode(err_NilPointer);
    }
    return window;
}

// The same for windows whose absence the caller handles: null instead of
// an exception.
template <typename Window>
Window* TryMakeCustomWindowOf(ResIDT layoutID, const WindowDefSpec* def, WindowClass windowClass,
                              WindowAttributes attributes) {
    try {
        return MakeCustomWindowOf<Window>(layoutID, def, windowClass, attributes);
    } catch (...) {
        return nullptr;
    }
}

// The end of a port-saving scope: makes saved current again when it is not
// null, not current already and still valid.
void RestorePort(GrafPtr saved);

Boolean IsWindowFrontOfItsClass(LWindow* window);
LWindow* FetchFrontMovableModalWindow();
LWindow* FetchFrontDocumentWindow();

// Shared by TPelorixWindow and TPelorixCustomWindow: the event handling and
// the placements, which are identical on both.
// Installs handler for the three window events on the window (userData: the
// window object); when that fails, reports the status as coming from
// sourcePath and line and throws it.
EventHandlerRef PXInstallPelorixWindowHandler(LWindow* window, EventHandlerProcPtr handler,
                                              void* userData, const char* sourcePath, SInt32 line);
// Removes the handler, if any, and forgets it.
void PXRemovePelorixWindowHandler(EventHandlerRef* handlerRef);
OSStatus PXHandlePelorixWindowEvent(LWindow* window, EventRef event);
void PXPlaceAtAlertPosition(LWindow* window);
void PXMoveToFreeCascadePosition(LWindow* window);
void PXPlaceOnParentScreen(LWindow* window, LWindow* parent, Boolean cascade);
// The three window events the bases handle.
extern const EventTypeSpec kPXPelorixWindowEvents[3];
