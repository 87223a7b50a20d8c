// TPelorixWindow: a plain class-library window (made by the class library
// from its layout) that handles its own draw, activate and deactivate events
// and offers the program's three placement operations.
#pragma once

#include "windows/PelorixCustomWindow.h"

class TPelorixWindow : public LWindow {
public:
    explicit TPelorixWindow(LStream* stream);
    ~TPelorixWindow() override;

    void InstallWindowHandler();
    void RemoveWindowHandler();
    static OSStatus WindowEventHandler(EventHandlerCallRef next, EventRef event, void* userData);

    void PlaceAtAlertPosition() { PXPlaceAtAlertPosition(this); }
    void MoveToFreeCascadePosition() { PXMoveToFreeCascadePosition(this); }
    void PlaceOnParentScreen(LWindow* parent, Boolean cascade) {
        PXPlaceOnParentScreen(this, parent, cascade);
    }

protected:
    EventHandlerRef mHandlerRef = nullptr;
};
