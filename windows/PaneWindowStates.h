// What a pane drawn by the program hears of the window that holds it: the
// window becoming the active one or ceasing to be, and the window being
// shown or hidden. A pane that dims itself while inactive, or animates only
// while it can be seen, takes this as a base and starts watching once its
// window's tree is built.
#pragma once

#include "platform/ui/Views.h"
#include "platform/ui/Windows.h"

class TPaneWindowStates {
public:
    TPaneWindowStates() = default;
    virtual ~TPaneWindowStates();
    TPaneWindowStates(const TPaneWindowStates&) = delete;
    TPaneWindowStates& operator=(const TPaneWindowStates&) = delete;

    // Watches the window that holds the pane from now on (nothing when the
    // pane is in no window); WindowShownChanged comes at once when the
    // window is already shown.
    void WatchWindowOf(LPane* pane);
    // The watched window; null before the watch starts.
    WindowRef GetWatchedWindow() const { return mWindow; }
    // Whether the watched window is shown, and is the active window.
    Boolean WindowIsShown() const;
    Boolean WindowIsActive() const;

protected:
    virtual void WindowActiveChanged(Boolean) {}
    virtual void WindowShownChanged(Boolean) {}

private:
    static OSStatus Handle(EventHandlerCallRef next, EventRef event, void* self);
    WindowRef mWindow = nullptr;
    EventHandlerRef mHandler = nullptr;
};
