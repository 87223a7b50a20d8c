/*
 * Adds the shared event handling to a layout-made window: the handler is installed once the
 * LWindow base is constructed and removed before that base is destroyed.
 */
#include "windows/PelorixWindow.h"

TPelorixWindow::TPelorixWindow(LStream* stream) : LWindow(stream) {
    InstallWindowHandler();
}

TPelorixWindow::~TPelorixWindow() {
    RemoveWindowHandler();
}

void TPelorixWindow::InstallWindowHandler() {
    mHandlerRef =
        PXInstallPelorixWindowHandler(this, WindowEventHandler, this, "PelorixWindow", __LINE__);
}

void TPelorixWindow::RemoveWindowHandler() {
    PXRemovePelorixWindowHandler(&mHandlerRef);
}

OSStatus TPelorixWindow::WindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    return PXHandlePelorixWindowEvent(static_cast<TPelorixWindow*>(userData), event);
}
