#include "dockwindow/PXDockShowing.h"
#include "app/PXEveryDockActions.h"

#include "app/PXHotKeys.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXKeptDockFrames.h"
#include "foundation/PXErrors.h"
#include "foundation/PXScreens.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"
#include "windows/PXNameWindow.h"

#define REPORT(err) ReportError((err), "PXDockShowing", __LINE__)

Boolean gMouseInsideDock = false;
HoverLabelState gHoverLabel = {};

namespace {

bool FadingAllowed() {
    return !gPrefs.DontUseFading;
}

// The alpha a dock's window settles at: its translucency t gives
// (255 - t) / 255, no translucency full alpha.
float SettledAlpha(DockHandle dock) {
    const UInt8 t = GetDockTranslucency(dock);
    return t == 0 ? 1.0f : float(255 - t) / 255.0f;
}

// Whether tick has come at now (ticks wrap, so by unsigned difference).
bool TickReached(UInt32 tick, UInt32 now) {
    return UInt32(now - tick) < 0x80000000u;
}

UInt32 DelayedFrom(UInt32 now) {
    return now + gPrefs.ShowToolTipDelay;
}

// Unless hot keys work in hidden docks, a dock's hot keys count only while
// it is shown, so they are registered again.
OSStatus RegisterHotKeysForShownDocks() {
    return gPrefs.UseHotKeysInHiddenDocks ? noErr : RegisterHotKeys();
}

// Fades out whichever name window is visible and lets the screen catch up.
OSStatus FadeOutNameWindows() {
    for (TNameWindow* (*get)() : {GetStandardNameWindow, GetFloatingNameWindow}) {
        try {
            TNameWindow* window = get();
            if (window->IsVisible())
                window->FadeOut(false);
        } catch (...) {
            // A name window that cannot be made shows nothing to fade.
        }
    }
    return UpdatePendingWindows();
}

OSStatus HideLabel(UInt32 now) {
    OSStatus err = FadeOutNameWindows();
    gHoverLabel.labelShown = false;
    gHoverLabel.hiddenAt = now;
    return err;
}

bool HoveredIsLabelSlot() {
    return gHoveredDock == gHoverLabel.labelDock && gHoveredSlotLayer == gHoverLabel.labelLayer &&
           gHoveredSlotPosition == gHoverLabel.labelPosition;
}

void RecordLabelSlot(Point point) {
    gHoverLabel.labelDock = gHoveredDock;
    gHoverLabel.labelLayer = gHoveredSlotLayer;
    gHoverLabel.labelPosition = gHoveredSlotPosition;
    gHoverLabel.lastMousePoint = point;
}

// Whether the hovered dock may show a label now.
// The menus from docks being shown.
int gMenuHolds = 0;

bool LabelAllowed(DockHandle dock, TDockWindow* window, UInt32 now) {
    const DockRecord* d = *dock;
    // A menu shown from a dock keeps its entries clear of any label.
    if (!gPrefs.ShowToolTips || d->minimised || d->hidden || window->IsMoving() || gMenuHolds > 0)
        return false;
    if (gPrefs.OnlyShowToolTipWhenNameIsHidden && (d->showName || d->currentItemName))
        return false;
    return gHoverLabel.recentlyShown || gPrefs.ShowToolTipDelay == 0 ||
           TickReached(gHoverLabel.nextShowAt, now);
}

// The hovered slot's name and its icon's rectangle on screen; false when
// either cannot be had.
bool HoveredSlotLabel(DockHandle dock, TDockWindow* window, CFRef<CFStringRef>* text, Rect* icon) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayName(dock, gHoveredSlotPosition, gHoveredSlotLayer, false, true, &name) !=
            noErr ||
        !name)
        return false;
    text->reset(name);
    if (GetSlotIconRect(dock, gHoveredSlotPosition, icon) != noErr)
        return false;
    Rect content;
    window->GetGlobalBounds(content);
    OffsetRect(icon, content.left, content.top);
    return true;
}

// The screen holding most of the window's content, else the main screen.
Rect ScreenOfWindow(TDockWindow* window) {
    Rect content, screen;
    window->GetGlobalBounds(content);
    if (GDHandle device = GetBestDeviceForRect(&content))
        return (*device)->gdRect;
    GetQDGlobalsScreenBitsBounds(&screen);
    return screen;
}

// Brings the label up beside the hovered item; false when nothing was shown.
OSStatus ShowLabel(DockHandle dock, TDockWindow* window, bool* shown) {
    *shown = false;
    CFRef<CFStringRef> text;
    Rect icon;
    if (!HoveredSlotLabel(dock, window, &text, &icon))
        return noErr;
    TNameWindow* label = nullptr;
    try {
        label = (*dock)->utilityClass ? GetFloatingNameWindow() : GetStandardNameWindow();
    } catch (...) {
        return noErr; // no label window can be made: nothing is shown
    }
    const Rect screen = ScreenOfWindow(window);
    const UInt8 side = ChooseHoverLabelSide(icon, screen, (*dock)->columns, (*dock)->rows,
                                            (*dock)->titlebarPosition != 0);
    Rect frame = {0, 0, 0, 0};
    if (gPrefs.UseAquaTooltips)
        GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &frame);
    label->Hide();
    label->SetText(dock, text.get());
    SuspendScreenUpdates();
    label->PlaceBeside(icon, frame, side, gPrefs.UseAquaTooltips, false);
    BringToFront(label->GetMacWindow());
    label->Show();
    label->FadeTo(1.0f, false);
    OSStatus err = UpdatePendingWindows();
    ResumeScreenUpdates();
    if (err)
        return err;
    *shown = true;
    return noErr;
}

// The end of every pass that does not leave with the label just placed.
OSStatus FinishPass(Point point, UInt32 now) {
    if (!gHoverLabel.labelShown && gHoverLabel.recentlyShown &&
        TickReached(DelayedFrom(gHoverLabel.hiddenAt), now)) {
        gHoverLabel.nextShowAt = DelayedFrom(now);
        gHoverLabel.recentlyShown = false;
    }
    RecordLabelSlot(point);
    return noErr;
}

} // namespace

// ---- Showing and hiding -------------------------------------------------------------

OSStatus ShowDockWindow(DockHandle dock, Boolean noFade) {
    if (!dock || !*dock)
        return paramErr;
    if (gPrefs.DocksHidden)
        return noErr;
    OSStatus err = ShowOwnProcessIfHidden();
    if (REPORT(err))
        return err;
    TDockWindow* window = (*dock)->window;
    if (!window)
        return noErr;
    const bool fade = FadingAllowed() && !noFade;
    if (fade && !window->IsFading())
        window->SetAlphaNow(0.0f);
    window->Show();
    if (REPORT(err = RegisterHotKeysForShownDocks()))
        return err;
    if (fade)
        window->FadeTo(SettledAlpha(dock), false);
    return noErr;
}

OSStatus HideDockWindow(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    TDockWindow* window = (*dock)->window;
    // A hidden dock holds no picture of its frame; showing it composes one.
    ForgetKeptDockFrames(dock);
    if (window && !FadingAllowed())
        window->Hide();
    OSStatus err = RegisterHotKeysForShownDocks();
    if (REPORT(err))
        return err;
    if (window && FadingAllowed())
        window->FadeOut(false); // hides the window when the fade ends
    return noErr;
}

OSStatus DockMouseExited(DockHandle dock, Boolean dragging) {
    if (!dock || !*dock)
        return paramErr;
    gMouseInsideDock = false;
    DockRecord* d = *dock;
    d->drawerTracking[kTrackMouseInside] = false;
    d->drawerTracking[kTrackDragging] = dragging;
    d->mouseLeaveTick = TickCount();
    d->drawerTracking[kTrackExitPending] = true;
    const UInt8 t = GetDockTranslucency(dock);
    if (!gPrefs.DontMakeDocksOpaqueOnMouseOver && t != 0 && d->window)
        d->window->FadeTo(float(255 - t) / 255.0f, true);
    return noErr;
}

// ---- The hover label -------------------------------------------------------------------

OSStatus ClearHoverState() {
    gHoveredDock = nullptr;
    gHoveredSlotPosition = 0;
    gHoveredSlotLayer = 0;
    gHoverLabel.labelDock = nullptr;
    gHoverLabel.hoverStartTick = 0;
    gHoverLabel.lastMousePoint = Point{0, 0};
    return noErr;
}

OSStatus ResetHoverTracking() {
    const UInt32 now = TickCount();
    if (gHoverLabel.labelShown) {
        OSStatus err = HideLabel(now);
        if (REPORT(err))
            return err;
        gHoverLabel.labelDock = nullptr;
        gHoverLabel.labelLayer = 0;
        gHoverLabel.labelPosition = 0;
        gHoverLabel.recentlyShown = false;
    }
    gHoverLabel.nextShowAt = DelayedFrom(now);
    return noErr;
}

UInt8 ChooseHoverLabelSide(const Rect& icon, const Rect& screen, SInt16 columns, SInt16 rows,
                           Boolean titleBarLeft) {
    if (rows > columns || (rows == columns && !titleBarLeft)) {
        const SInt32 middle = (SInt32(screen.left) + screen.right) / 2;
        return icon.right >= middle ? kNameLabelLeft : kNameLabelRight;
    }
    const SInt32 middle = (SInt32(screen.top) + screen.bottom) / 2;
    return icon.bottom < middle ? kNameLabelBelow : kNameLabelAbove;
}

HoverLabelMenuHold::HoverLabelMenuHold() {
    gMenuHolds++;
    HideNameWindowsNow();
    ResetHoverTracking(); // reports its own failure
}

HoverLabelMenuHold::~HoverLabelMenuHold() {
    gMenuHolds--;
}

OSStatus HideHoverLabel(UInt32 now) {
    return gHoverLabel.labelShown ? HideLabel(now) : noErr;
}

OSStatus UpdateHoverNameWindow(Point point, UInt32 now, Boolean force) {
    if (IsScreenSaverRunning())
        return noErr;
    OSStatus err = noErr;
    if (!HoveredIsLabelSlot()) {
        if (gHoverLabel.labelShown && REPORT(err = HideLabel(now)))
            return err;
        gHoverLabel.nextShowAt = DelayedFrom(now);
    }
    DockHandle dock = gHoveredDock;
    if (!dock || !*dock) {
        if (gHoverLabel.labelShown) {
            if (REPORT(err = HideLabel(now)))
                return err;
            gHoverLabel.nextShowAt = DelayedFrom(now);
        }
        return FinishPass(point, now);
    }
    TDockWindow* window = (*dock)->window;
    const bool mayShow =
        gHoverLabel.recentlyShown || gPrefs.ShowToolTipDelay == 0 || HoveredIsLabelSlot();
    if (!window || !mayShow)
        return FinishPass(point, now);
    if (gHoverLabel.labelShown && !force) {
        RecordLabelSlot(point);
        return noErr;
    }
    if (LabelAllowed(dock, window, now)) {
        bool shown = false;
        if (REPORT(err = ShowLabel(dock, window, &shown)))
            return err;
        if (shown)
            gHoverLabel.recentlyShown = gHoverLabel.labelShown = true;
    }
    return FinishPass(point, now);
}

Boolean HoverLabelDelayRunning(UInt32 now, UInt32* ticks) {
    if (gHoverLabel.labelShown)
        return false;
    bool running = false;
    auto consider = [&](UInt32 due) {
        if (TickReached(due, now))
            return;
        const UInt32 left = due - now;
        if (!running || left < *ticks)
            *ticks = left;
        running = true;
    };
    if (gHoverLabel.recentlyShown)
        consider(DelayedFrom(gHoverLabel.hiddenAt));
    if (gHoveredDock)
        consider(gHoverLabel.nextShowAt);
    return running;
}

Boolean IsDockWindowVisible(TDockWindow* window) {
    return window && IsWindowVisible(window->GetMacWindow());
}

Boolean IsDockWindowFading(TDockWindow* window) {
    return window && window->IsFading();
}
