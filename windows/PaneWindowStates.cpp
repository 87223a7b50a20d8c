/*
 * Reports when the window around a pane is activated, deactivated, shown or hidden. WatchWindowOf
 * finds the window and installs a handler, and Handle turns its events into calls to
 * WindowActiveChanged and WindowShownChanged.
 */
#include "windows/PaneWindowStates.h"

#include <iterator>

namespace {

constexpr EventTypeSpec kWatchedEvents[] = {
    {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},
    {kEventClassWindow, kEventWindowShown},
    {kEventClassWindow, kEventWindowHidden},
};

// Climbs to the outermost view; the result is null if that is not a window, as for a pane not yet
// placed in one.
LWindow* WindowHolding(LPane* pane) {
    LPane* top = pane;
    while (top && top->GetSuperView())
        top = top->GetSuperView();
    return dynamic_cast<LWindow*>(top);
}

} // namespace

TPaneWindowStates::~TPaneWindowStates() {
    // The handler holds this object's address, so it must not outlive the object.
    if (mHandler)
        RemoveEventHandler(mHandler);
}

void TPaneWindowStates::WatchWindowOf(LPane* pane) {
    LWindow* window = WindowHolding(pane);
    // Once a handler is installed, further calls do nothing; a call that found no window can be
    // repeated later.
    if (mHandler || !window || !window->GetMacWindow())
        return;
    mWindow = window->GetMacWindow();
    if (InstallWindowEventHandler(mWindow, Handle, UInt32(std::size(kWatchedEvents)),
                                  kWatchedEvents, this, &mHandler) != noErr)
        mHandler = nullptr;
    // A window already on screen sends no shown event, so its state is reported here.
    if (WindowIsShown())
        WindowShownChanged(true);
}

Boolean TPaneWindowStates::WindowIsShown() const {
    return mWindow && IsWindowVisible(mWindow);
}

Boolean TPaneWindowStates::WindowIsActive() const {
    return mWindow && IsWindowActive(mWindow);
}

// Every other handler of the window still hears the event.
OSStatus TPaneWindowStates::Handle(EventHandlerCallRef, EventRef event, void* self) {
    auto* states = static_cast<TPaneWindowStates*>(self);
    switch (GetEventKind(event)) {
    case kEventWindowActivated:
    case kEventWindowDeactivated:
        states->WindowActiveChanged(GetEventKind(event) == kEventWindowActivated);
        break;
    case kEventWindowShown:
    case kEventWindowHidden:
        states->WindowShownChanged(GetEventKind(event) == kEventWindowShown);
        break;
    default:
        break;
    }
    return eventNotHandledErr;
}
