/*
 * Ties an options window to one dock at a time: the window holds the dock, and the dock's record
 * points back at the window. The constructor and destructor set and clear that pointer, and
 * OpenDockOptionsWindowFromLayout uses it to bring an open window forward instead of making a
 * second. The overrides give the shared settings window its page, position, name and neighbours
 * from the dock record. Many of them first test that the dock is usable and fall back to null,
 * zero or no action.
 */
#include "settingsui/PXDockOptionsWindow.h"

#include "foundation/PXErrors.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "settingsui/PXDockBehaviourPanels.h"
#include "settingsui/PXDockOptionsPanels.h"
#include "settingsui/PXFontDockOptionsPanel.h"

TDockOptionsWindow::TDockOptionsWindow(const PXLayoutObject& object) : TSettingsWindow(object) {
    SetBackPointer(this);
}

TDockOptionsWindow::~TDockOptionsWindow() {
    // Cleared just while it still points at this window, so that another window recorded for the
    // dock is not forgotten.
    if (DockIsUsable(mObject.dock) && (*mObject.dock)->optionsWindow == this)
        (*mObject.dock)->optionsWindow = nullptr;
}

void TDockOptionsWindow::SetDock(DockHandle dock) {
    // An unusable dock, or the one already edited, is ignored, and the panels hear nothing.
    if (DockIsUsable(dock) && dock != mObject.dock) {
        PXEditedObject object;
        object.dock = dock;
        Repoint(object, msg_ObjectChanged, dock);
    }
}

TSettingsWindow* TDockOptionsWindow::GetBackPointer() const {
    return DockIsUsable(mObject.dock) ? (*mObject.dock)->optionsWindow : nullptr;
}

void TDockOptionsWindow::SetBackPointer(TSettingsWindow* window) {
    // The cast is unchecked: the window must be a TDockOptionsWindow or null.
    if (DockIsUsable(mObject.dock))
        (*mObject.dock)->optionsWindow = static_cast<TDockOptionsWindow*>(window);
}

SInt32 TDockOptionsWindow::GetStoredPane() const {
    return DockIsUsable(mObject.dock) ? (*mObject.dock)->pane : 0;
}

OSStatus TDockOptionsWindow::StorePane(SInt32 pane) {
    // The last argument is true, so turning a page leaves no step to undo; SetObjectName passes
    // false.
    return SetDockLongProperty(mObject.dock, FourCC("pPAN"), pane, true);
}

Point TDockOptionsWindow::GetStoredPosition() const {
    return DockIsUsable(mObject.dock) ? (*mObject.dock)->optionsWindowPosition : Point{0, 0};
}

void TDockOptionsWindow::StorePosition(Point topLeft) {
    if (DockIsUsable(mObject.dock))
        (*mObject.dock)->optionsWindowPosition = topLeft;
}

OSStatus TDockOptionsWindow::RecordOpening() const {
    return RecordOpenDockOptions(mObject.dock);
}

OSStatus TDockOptionsWindow::RecordClosing() const {
    return RecordCloseDockOptions(mObject.dock);
}

PXWindowScriptRole TDockOptionsWindow::GetScriptRole() const {
    PXWindowScriptRole role;
    role.objectProperty = FourCC("cOPT");
    role.dock = mObject.dock;
    return role;
}

CFStringRef TDockOptionsWindow::CopyObjectName() const {
    if (!DockIsUsable(mObject.dock) || !(*mObject.dock)->name)
        return nullptr;
    // The caller owns the copy and must release it.
    return CFStringCreateCopy(nullptr, (*mObject.dock)->name);
}

PXEditedObject TDockOptionsWindow::GetNeighbour(SInt16 direction) const {
    PXEditedObject next;
    const SInt16 count = CountDocks();
    // Positions count from 1, the remainder from 0. With 5 docks, +1 from the last gives (4 + 1 +
    // 5) % 5 + 1 = 1, and -1 from the first gives (0 - 1 + 5) % 5 + 1 = 5. Adding count keeps the
    // remainder from going negative. A dock that is not in the list leaves next without a
    // neighbour set.
    for (SInt16 n = 1; n <= count; ++n) {
        if (GetIndDock(n) != mObject.dock)
            continue;
        // Around at both ends.
        next.dock = GetIndDock(SInt16((n - 1 + direction + count) % count + 1));
        break;
    }
    return next;
}

TSettingsWindow* TDockOptionsWindow::GetWindowOf(const PXEditedObject& object) const {
    return DockIsUsable(object.dock) ? (*object.dock)->optionsWindow : nullptr;
}

TDockOptionsWindow* OpenDockOptionsWindowFromLayout(DockHandle dock, ResIDT layoutID) {
    if (!DockIsUsable(dock))
        return nullptr;
    // The layout ID plays no part when a window is already open.
    if (TDockOptionsWindow* open = (*dock)->optionsWindow) {
        open->Select();
        return open;
    }
    // The panel classes have to be known before the layout is turned into a window below.
    RegisterDockOptionsPanels();
    PXEditedObject object;
    object.dock = dock;
    RegisterDockBehaviourPanels();
    RegisterFontDockOptionsPanel();
    auto* window = MakeSettingsWindowOf<TDockOptionsWindow>(object, layoutID);
    if (!window)
        return nullptr;
    window->OpenOnScreen();
    return window;
}

OSStatus TDockOptionsWindow::SetObjectName(CFStringRef name) {
    return SetDockStringProperty(mObject.dock, FourCC("pnam"), name, false);
}

void TDockOptionsWindow::ThemesChanged() {
    BroadcastMessage(msg_ThemesChanged);
}

OSStatus TDockOptionsWindow::SteppingTo(const PXEditedObject& target, Boolean hasWindow) {
    (void)hasWindow;
    // Copies the page of the dock being left, which this window still edits at this point.
    return SetDockLongProperty(target.dock, FourCC("pPAN"), GetStoredPane(), true);
}

Boolean IsDockOptionsWindow(WindowRef window, DockHandle* dock) {
    // A null window ends the loop before the first dock. When the answer is false, *dock is left
    // untouched.
    for (SInt16 n = 1, count = CountDocks(); window && n <= count; ++n) {
        DockHandle candidate = GetIndDock(n);
        TDockOptionsWindow* options =
            DockIsUsable(candidate) ? (*candidate)->optionsWindow : nullptr;
        if (options && options->GetMacWindow() == window) {
            if (dock)
                *dock = candidate;
            return true;
        }
    }
    return false;
}
