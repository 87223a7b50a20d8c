#include "dockwindow/DockWindow.h"

#include "dockwindow/PXDockDrawing.h"

TDockWindow::TDockWindow(LStream* stream) : TCustomWindowFader(stream) {}

TDockWindow::~TDockWindow() = default;

void TDockWindow::DrawSelf() {
    PaintDockWindow(mDock); // a dock that cannot be drawn leaves the surface as it was
}
