/*
 * Draws docks, whole or in part, into their windows or into an offscreen layer. A full redraw
 * checks that the window can take drawing, makes its port current, opens a Core Graphics context,
 * measures the dock into a DockDrawInfo and then draws either the minimised strip or the whole
 * dock from back to front. Redraws of the strip or the name bar alone share one helper that does
 * the same setup and marks only the drawn part dirty. The port must be current before the info is
 * filled, because the rectangle conversions refer to it. A window that is busy is not drawn but
 * told to hold the redraw for later.
 */
#include "dockwindow/PXDockDrawing.h"

#include "dockwindow/PXLayerTransitions.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockOwnFrame.h"
#include "dockwindow/PXDrawerLips.h"
#include "dockwindow/PXKeptDockFrames.h"
#include "dockwindow/PXLayerTabDrawing.h"
#include "dockwindow/PXLayerTabs.h"
#include "dockwindow/PXMinimisedDock.h"
#include "dockwindow/PXNameBarDrawing.h"
#include "dockwindow/PXNameBarLayout.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotDrawing.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"
#include "theme/PXThemeDictionary.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <iterator>
#include <vector>

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

Boolean HasWindow(DockHandle dock) {
    // Tested from the outside in, so each link is known to exist before it is followed. Most entry
    // points rely on this before they touch the window.
    return dock && *dock && (*dock)->window && (*dock)->window->GetMacWindow();
}

// Gives an empty rectangle for a dock without a window. The conversion refers to the current port,
// so the window's own port has to be set by then.
CGRect PortCGRect(DockHandle dock) {
    CGRect r = CGRectZero;
    if (!HasWindow(dock))
        return r;
    Rect port;
    GetWindowPortBounds((*dock)->window->GetMacWindow(), &port);
    QDToCGRect(&port, &r);
    return r;
}

void SetIconColour(DockDrawInfo* info, DockHandle dock) {
    // The theme is a copy owned here and released by CFRef on return; only the plain colour
    // numbers go into the info. Without a theme colour the three components stay as
    // InitDockDrawInfo left them.
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    float red = 0, green = 0, blue = 0;
    info->iconTint = theme && GetThemeIconColour(theme, &red, &green, &blue);
    if (!info->iconTint)
        return;
    info->iconRed = red;
    info->iconGreen = green;
    info->iconBlue = blue;
}

// The window's port is current while a dock window is drawn, so that
// rectangle conversions and dirty marking refer to it.
class FocusedPort {
public:
    explicit FocusedPort(CGrafPtr port) {
        // The old port has to be fetched before the new one is set, or the destructor would
        // restore the wrong one.
        GetPort(&saved_);
        SetPort(port);
    }
    ~FocusedPort() { SetPort(saved_); }
    // A copy would restore the saved port a second time, possibly after another port had been made
    // current.
    FocusedPort(const FocusedPort&) = delete;
    FocusedPort& operator=(const FocusedPort&) = delete;

private:
    GrafPtr saved_ = nullptr;
};

// A Core Graphics context on the window's backing surface while it lives.
class WindowContext {
public:
    explicit WindowContext(CGrafPtr port) : port_(port) {
        // On failure the context is nulled, so that the destructor ends nothing and callers can
        // tell by testing Get().
        if (port_ && QDBeginCGContext(port_, &context_) != noErr)
            context_ = nullptr;
    }
    ~WindowContext() {
        if (context_)
            QDEndCGContext(port_, &context_);
    }
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;
    CGContextRef Get() const { return context_; }

private:
    CGrafPtr port_;
    CGContextRef context_ = nullptr;
};

// Only raises the flag; the shadow itself is not rebuilt here. A dock set to have no shadow is
// left alone.
void FlagShadow(DockHandle dock) {
    if (!(*dock)->noShadow)
        (*dock)->shadowNeedsRefresh = true;
}

// Draws with the painter into the dock's shown, idle window, then marks what
// it drew dirty (port coordinates, y up) and flags the shadow; a failing
// painter is reported and leaves both out.
template <typename Paint, typename Drawn>
OSStatus RedrawPart(DockHandle dock, Paint paint, Drawn drawn) {
    // The window is used unchecked, so callers must have had a yes from DockWindowTakesDrawing
    // first.
    CGrafPtr port = (*dock)->window->GetMacPort();
    FocusedPort focus(port);
    // Declared after the focus so that it is destroyed first: the context is ended while the
    // window's port is still current.
    WindowContext context(port);
    if (!context.Get())
        return noErr;
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    OSStatus err = paint(context.Get(), info, IsDockDrawnActive(dock));
    if (REPORT(err))
        return err;
    // The drawn callback runs only now, while the window's port is still current, because its
    // rectangle may need converting.
    CGContextDirtyRect(context.Get(), drawn());
    FlagShadow(dock);
    return noErr;
}

// A name bar that cannot be measured gives an empty rectangle, so nothing is marked dirty for it.
CGRect NameBarCGRect(DockHandle dock) {
    CGRect r;
    return GetNameBarCGRect(dock, &r) == noErr ? r : CGRectZero;
}

// Whether the name bar can be redrawn on its own.
Boolean NameBarRedrawable(DockHandle dock) {
    const DockRecord* d = *dock;
    // DockWindowTakesDrawing stays last because it has a side effect: on a busy window it holds a
    // redraw, which a dock without a name bar to draw should not cause.
    return d->currentItemName && !(d->minimised && !d->isDrawer) && DockWindowTakesDrawing(dock);
}

// Step by step, each returning its status; the first failure ends the
// drawing.
class WholeDockDrawing {
public:
    // The info is kept by reference and must outlive this object. The theme is copied once here,
    // so all steps of one drawing use the same one.
    WholeDockDrawing(DockHandle dock, CGContextRef context, const DockDrawInfo& info,
                     Boolean active)
        : dock_(dock), context_(context), info_(info), active_(active),
          theme_(CopyDockTheme(dock)) {
        translucent_ = GetDockTranslucencyAlpha(dock, &alpha_);
    }

    OSStatus Draw() {
        const SlotGeometryKept geometry(dock_);
        const Boolean ownFrame = DockDrawsOwnFrame(dock_);
        // The look is filled only for a themed dock; every later use of it is behind a test of the
        // theme. It must come before FrameKept, which reads it.
        OSStatus err = theme_ ? GetDockFrameLook(dock_, info_, &look_) : noErr;
        if (err != noErr)
            return err;
        const CGRect slots = SlotsArea();
        // Laying by rows needs both a kept frame and a visible slots' area; otherwise the frame is
        // drawn whole first.
        err = FrameKept() && !CGRectIsEmpty(slots) ? FrameAndSlotsByRows(slots) : FrameThenSlots();
        if (err != noErr)
            return err;
        // Theme overlays come after the slots so that they lie over the icons and names.
        if (theme_)
            Overlays();
        // The dock's own frame goes on last, over everything else, with the background's alpha
        // when the dock is translucent.
        return ownFrame ? DrawDockOwnFrame(dock_, context_, info_,
                                           translucent_ ? float(alpha_) : kOpaqueOwnFrame)
                        : noErr;
    }

private:
    // Paints from back to front: frame, tabs or lip, name bar, then the slots. Without a theme the
    // first step is left out and the rest is the same.
    OSStatus FrameThenSlots() {
        if (theme_)
            DrawDockFrameLayer(context_, info_, theme_, look_, active_, true);
        OSStatus err = noErr;
        if ((err = TabsOrLip()) != noErr || (err = NameBar()) != noErr)
            return err;
        for (SInt16 row = 0; row < (*dock_)->rows; row++)
            if ((err = SlotRow(row)) != noErr)
                return err;
        return noErr;
    }

    // The frame laid band by band, each row of slots drawn once the band
    // below it is laid: the slots' icons and names are then composited over
    // pixels still in the processor's caches, where a frame laid whole first
    // (megabytes for a large dock) has left the first rows long before their
    // slots come. Only from a kept picture: a frame drawn anew would paint
    // all its parts again for each band. The pixels are those of the frame
    // laid whole: a slot's drawing reaches no further down than the band
    // below its own, and the tabs, lip and name bar lie outside the slots'
    // area.
    OSStatus FrameAndSlotsByRows(CGRect slots) {
        // The tabs, lip and name bar are drawn right after this because the part of the frame
        // beneath them is now complete.
        FrameOutside(slots);
        OSStatus err = noErr;
        if ((err = TabsOrLip()) != noErr || (err = NameBar()) != noErr)
            return err;
        const SInt16 rows = (*dock_)->rows;
        // The first band has no row before it to lay it, so it is laid ahead of the loop.
        FrameWithin(RowBand(slots, 0));
        for (SInt16 row = 0; row < rows; row++) {
            // With three rows the order is band 0, band 1, row 0, band 2, row 1, row 2. The last
            // row has no band below it. Laying a band after the row above it would cover whatever
            // that row drew into the band.
            if (row + 1 < rows)
                FrameWithin(RowBand(slots, row + 1));
            if ((err = SlotRow(row)) != noErr)
                return err;
        }
        return noErr;
    }

    Boolean FrameKept() const {
        // With a single row there is nothing to interleave. The question is put with the same look
        // and info the frame is later drawn with, so the answer holds for that picture.
        return theme_ && (*dock_)->rows > 1 &&
               IsDockFrameKept(context_, info_.portRect, info_, theme_, look_.parts, active_,
                               look_.colours, look_.translucent, look_.alpha);
    }

    CGRect CellOf(SInt16 row, SInt16 column) const {
        // A cell that cannot be measured becomes the null rectangle, which a union ignores, so the
        // other corner still counts in SlotsArea.
        CGRect cell = CGRectNull;
        return GetSlotCGRect(dock_, MakeSlotPosition(row, column), &cell) == noErr ? cell
                                                                                   : CGRectNull;
    }

    // The cells of all slots within the window's port; empty when none.
    CGRect SlotsArea() const {
        const SInt16 rows = (*dock_)->rows, columns = (*dock_)->columns;
        // Keeps rows - 1 and columns - 1 from going negative below.
        if (rows < 1 || columns < 1)
            return CGRectNull;
        // Two opposite corners span the grid: for 4 rows and 3 columns, cells (0, 0) and (3, 2).
        // The union does not care which of them lies higher on the screen.
        const CGRect cells = CGRectUnion(CellOf(0, 0), CellOf(rows - 1, columns - 1));
        return CGRectIntersection(cells, info_.portRect);
    }

    // The slots' area across the height of the row's cells.
    CGRect RowBand(CGRect slots, SInt16 row) const {
        // Only the height and vertical place come from the row's first cell; the width is that of
        // the whole area. Slots from x 10, 200 wide, and a cell at y 60, 50 high, give a band at
        // (10, 60) of 200 by 50. The intersection trims a row that is partly outside the port.
        const CGRect cell = CellOf(row, 0);
        return CGRectIntersection(
            slots, CGRectMake(slots.origin.x, cell.origin.y, slots.size.width, cell.size.height));
    }

    void FrameWithin(CGRect band) {
        if (CGRectIsEmpty(band))
            return;
        // The clip can only be widened again by restoring the state; without that the slots drawn
        // next would be cut to this band.
        CGContextSaveGState(context_);
        CGContextClipToRect(context_, band);
        DrawDockFrameLayer(context_, info_, theme_, look_, active_, true);
        CGContextRestoreGState(context_);
    }

    // The frame everywhere in the port but the slots' area.
    void FrameOutside(CGRect slots) {
        const CGRect port = info_.portRect;
        const CGFloat left = CGRectGetMinX(slots), right = CGRectGetMaxX(slots);
        const CGFloat bottom = CGRectGetMinY(slots), top = CGRectGetMaxY(slots);
        // The strips above and below take the port's full width, those at the sides only the
        // height between, so none overlap. For a port of 300 by 200 and slots at (20, 30) of 260
        // by 140, they are 300 by 30 twice and 20 by 140 twice.
        const CGRect around[] = {
            CGRectMake(port.origin.x, top, port.size.width, CGRectGetMaxY(port) - top),
            CGRectMake(port.origin.x, port.origin.y, port.size.width, bottom - port.origin.y),
            CGRectMake(port.origin.x, bottom, left - port.origin.x, top - bottom),
            CGRectMake(right, bottom, CGRectGetMaxX(port) - right, top - bottom)};
        CGRect parts[std::size(around)];
        size_t count = 0;
        // Strips without extent are dropped, which happens wherever the slots touch the port's
        // border.
        for (const CGRect& r : around)
            if (r.size.width > 0 && r.size.height > 0)
                parts[count++] = r;
        // The slots' area fills the port, so no frame lies outside it.
        if (count == 0)
            return;
        CGContextSaveGState(context_);
        // All strips form one clip, so the frame is drawn once and not once for each strip.
        CGContextClipToRects(context_, parts, count);
        DrawDockFrameLayer(context_, info_, theme_, look_, active_, true);
        CGContextRestoreGState(context_);
    }

    OSStatus TabsOrLip() {
        // Tabs take precedence: a drawer with layer tabs gets the tabs and no lip.
        if ((*dock_)->layerTabs)
            return DrawLayerTabs(dock_, context_, info_, active_, true, false);
        if ((*dock_)->isDrawer)
            return DrawDrawerLip(dock_, context_, info_, active_, true);
        return noErr;
    }

    OSStatus NameBar() {
        return (*dock_)->currentItemName ? DrawNameBar(dock_, context_, info_, active_, true)
                                         : noErr;
    }

    OSStatus SlotRow(SInt16 row) {
        // Slots are drawn for the current layer only. The first slot that fails ends the row, and
        // its status ends the whole drawing.
        const SInt16 layer = (*dock_)->currentLayer;
        for (SInt16 column = 0; column < (*dock_)->columns; column++)
            if (OSStatus err = DrawSlot(dock_, MakeSlotPosition(row, column), layer, context_,
                                        info_, active_, true))
                return err;
        return noErr;
    }

    // The same call that lays the frame, with background false: it draws the overlay side of the
    // parts.
    void Overlays() { DrawDockFrameLayer(context_, info_, theme_, look_, active_, false); }

    DockHandle dock_;
    CGContextRef context_;
    const DockDrawInfo& info_;
    Boolean active_;
    CFRef<CFDictionaryRef> theme_;
    Boolean translucent_ = false;
    CGFloat alpha_ = 1;
    DockFrameLook look_;
};

} // namespace

// The dock is dereferenced unchecked to find its current layer, so it must be valid.
OSStatus GetDockLayerColours(DockHandle dock, DockColours* colours) {
    return GetLayerColourSet(dock, (*dock)->currentLayer, &colours->highlight, &colours->main,
                             &colours->shadow, &colours->text);
}

std::vector<DockFramePart> GetDockThemeFrameParts(DockHandle dock, const DockDrawInfo& info,
                                                  CGRect tabStrip) {
    CFStringRef frame = GetDockFramePartName(dock), part = GetDockThemePosition(dock);
    // The list runs from back to front, and DrawDockFrameParts depends on that order. The window
    // and content take the frame's position name, the inner parts the dock's theme position.
    std::vector<DockFramePart> parts = {{CFSTR("Window"), info.windowRect, frame, false},
                                        {CFSTR("Content"), info.portRect, frame, false},
                                        {CFSTR("Slots"), info.contentRect, part, false}};
    if ((*dock)->layerTabs) {
        parts.push_back({CFSTR("Tabs"), tabStrip, part, false});
        parts.push_back({CFSTR("TabsSurround"), info.tabsRect, part, false});
    }
    return parts;
}

OSStatus GetDockFrameLook(DockHandle dock, const DockDrawInfo& info, DockFrameLook* look) {
    // On failure the look is only partly filled and must not be drawn with; Draw stops in that
    // case.
    if (OSStatus err = GetDockLayerColours(dock, &look->colours))
        return err;
    CGRect tabStrip = CGRectZero;
    // Without tabs the strip stays empty, which does no harm because the parts list then leaves it
    // out.
    if ((*dock)->layerTabs) {
        Rect strip;
        if (OSStatus err = GetTabStripRect(dock, &strip))
            return err;
        QDToCGRect(&strip, &tabStrip);
    }
    look->dock = dock;
    look->parts = GetDockThemeFrameParts(dock, info, tabStrip);
    look->alpha = 1;
    look->translucent = GetDockTranslucencyAlpha(dock, &look->alpha);
    return noErr;
}

void DrawDockFrameLayer(CGContextRef context, const DockDrawInfo& info, CFDictionaryRef theme,
                        const DockFrameLook& look, Boolean active, Boolean background) {
    // The saved state also undoes the alpha that DrawDockFrameParts sets and does not reset
    // itself.
    CGContextSaveGState(context);
    CGContextClipToRect(context, info.portRect);
    // Backgrounds go through the kept picture, so repeated calls, such as one for each band of
    // rows, can reuse it. Overlays are drawn part by part every time.
    if (background)
        DrawKeptDockFrameParts(context, info.portRect, info, theme, look.parts, active,
                               look.colours, look.translucent, look.alpha, look.dock);
    else
        DrawDockFrameParts(context, info, theme, look.parts, false, active, look.colours,
                           look.translucent, look.alpha);
    CGContextRestoreGState(context);
}

void DrawDockFrameParts(CGContextRef context, const DockDrawInfo& info, CFDictionaryRef theme,
                        const std::vector<DockFramePart>& parts, Boolean background, Boolean active,
                        const DockColours& colours, Boolean translucent, CGFloat alpha) {
    if (translucent) {
        // The alpha is set before the layer begins, so it applies once to the finished group.
        // Parts drawn singly at 0.8 would add up where they overlap, two of them covering 1 - 0.2
        // * 0.2 = 0.96 of what lies behind.
        CGContextSetAlpha(context, alpha);
        CGContextBeginTransparencyLayer(context, nullptr);
    }
    auto draw = [&](const DockFramePart& p) {
        DrawThemePart(context, p.rect, info, theme, p.name, p.position, active, background,
                      p.selected, false, colours.highlight, colours.main, colours.shadow);
    };
    // Backgrounds run from the window inwards, overlays the other way round: without tabs that is
    // Window, Content, Slots and then Slots, Content, Window, so the window's overlay ends up on
    // top.
    if (background)
        std::for_each(parts.begin(), parts.end(), draw);
    else
        std::for_each(parts.rbegin(), parts.rend(), draw);
    if (translucent)
        CGContextEndTransparencyLayer(context);
}

void InitDockDrawInfo(DockDrawInfo* info, DockHandle dock) {
    *info = DockDrawInfo{};
    // The info has already been reset, so a null dock yields an empty one and not stale values.
    if (!dock || !*dock)
        return;
    info->windowRect = GetDockWindowDrawCGRect(dock);
    info->portRect = PortCGRect(dock);
    info->contentRect = GetDockContentCGRect(dock);
    info->slotsRect = GetDockSlotsCGRect(dock);
    // The rectangle is cleared on failure so that nothing half written is used.
    if (GetTabStripCGRect(dock, &info->tabStripRect) != noErr)
        info->tabStripRect = CGRectZero;
    info->tabsRect = GetTabsBoundingCGRect(dock);
    // A drawer counts as having no title bar even when its record asks for one.
    info->noTitleBar = !(*dock)->titlebar || (*dock)->isDrawer;
    info->graphite = false; // this desktop has no graphite appearance
    SetIconColour(info, dock);
}

Boolean DockWindowTakesDrawing(DockHandle dock) {
    if (!HasWindow(dock))
        return false;
    TDockWindow* window = (*dock)->window;
    // A hidden window is refused without holding a redraw; only a visible, busy one gets that far.
    if (!IsWindowVisible(window->GetMacWindow()))
        return false;
    if (!window->IsFading() && !window->IsMoving() && !window->IsTransitionRunning())
        return true;
    // The window is fading, moving or in a transition. Drawing now would interfere, so the request
    // is passed to the window and the caller is told no.
    window->HoldRedraw();
    return false;
}

Boolean IsDockDrawnActive(DockHandle dock) {
    if (!HasWindow(dock))
        return false;
    WindowRef window = (*dock)->window->GetMacWindow();
    // A window in the floating group is drawn active whether or not it is the active window. One
    // that floats only temporarily goes by its real state below.
    if (GetWindowGroup(window) == GetWindowGroupOfClass(kFloatingWindowClass) &&
        !(*dock)->temporaryFloat)
        return true;
    return IsWindowVisible(window) && IsWindowActive(window);
}

OSStatus DrawDock(DockHandle dock, CGContextRef context, DockDrawInfo info, Boolean active) {
    if (!dock || !*dock)
        return paramErr;
    // Only a minimised window becomes a strip; a minimised drawer is still drawn as a whole dock.
    OSStatus err = (*dock)->minimised && !(*dock)->isDrawer
                       ? DrawMinimisedDock(dock, false, context, info, active)
                       : WholeDockDrawing(dock, context, info, active).Draw();
    REPORT(err);
    return err;
}

// Paints without asking whether the window is visible or busy, and neither marks anything dirty
// nor flags the shadow. DrawDockWindow adds all of that.
OSStatus PaintDockWindow(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!HasWindow(dock))
        return noErr;
    TDockWindow* window = (*dock)->window;
    CGrafPtr port = window->GetMacPort();
    FocusedPort focus(port);
    WindowContext context(port);
    if (!context.Get())
        return noErr;
    CFRef<CFDictionaryRef> theme(CopyDockTheme(dock));
    // The reshape comes before the info is filled, so the rectangles are measured after it.
    if (theme && ThemeRedrawsWindowOnDockDraw(theme))
        ReshapeCustomWindow(window->GetMacWindow());
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    return DrawDock(dock, context.Get(), info, IsDockDrawnActive(dock));
}

OSStatus DrawDockWindow(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!DockWindowTakesDrawing(dock))
        return noErr;
    // The status is kept and not acted on at once: even a failed drawing may have changed pixels,
    // so the whole port is marked dirty and the shadow flagged either way.
    const OSStatus err = PaintDockWindow(dock);
    Rect port;
    GetWindowPortBounds((*dock)->window->GetMacWindow(), &port);
    QDAddRectToDirtyRegion((*dock)->window->GetMacPort(), &port);
    FlagShadow(dock);
    return err;
}

OSStatus RedrawAllDocks() {
    // Docks count from 1, and the count is read again on each pass.
    for (SInt16 i = 1; i <= CountDocks(); i++) {
        DockHandle dock = GetIndDock(i);
        if (!HasWindow(dock) || !IsWindowVisible((*dock)->window->GetMacWindow()))
            continue;
        // A busy window returns noErr after holding its redraw, so it does not stop the loop. A
        // real failure does, and the docks after it are not redrawn.
        OSStatus err = DrawDockWindow(dock);
        if (err)
            return err;
    }
    return noErr;
}

OSStatus RedrawMinimisedDock(DockHandle dock, Boolean pressed) {
    if (!dock || !*dock)
        return paramErr;
    // The window is asked last, so that a dock that is not a minimised strip never causes a held
    // redraw.
    if (!(*dock)->minimised || (*dock)->isDrawer || !DockWindowTakesDrawing(dock))
        return noErr;
    // The lambdas capture by reference, which is sound because RedrawPart calls them before it
    // returns and keeps neither.
    return RedrawPart(
        dock,
        [&](CGContextRef context, const DockDrawInfo& info, Boolean active) {
            return DrawMinimisedDock(dock, pressed, context, info, active);
        },
        [&] { return PortCGRect(dock); });
}

OSStatus ClearDockNameBar(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!NameBarRedrawable(dock))
        return noErr;
    // Same path as RedrawDockNameBar, but the painter draws the plain bar in place of the full
    // one.
    return RedrawPart(
        dock,
        [&](CGContextRef context, const DockDrawInfo& info, Boolean active) {
            return DrawPlainNameBar(dock, context, info, active, false);
        },
        [&] { return NameBarCGRect(dock); });
}

OSStatus RedrawDockNameBar(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!NameBarRedrawable(dock))
        return noErr;
    return RedrawPart(
        dock,
        [&](CGContextRef context, const DockDrawInfo& info, Boolean active) {
            return DrawNameBar(dock, context, info, active, false);
        },
        [&] { return NameBarCGRect(dock); });
}

// The caller owns the returned layer and must release it. The window may be hidden or busy, since
// nothing is drawn into it; its context serves only to create a matching layer.
CGLayerRef CreateDockImageLayer(DockHandle dock, CGRect rect) {
    if (!HasWindow(dock))
        return nullptr;
    CGrafPtr port = (*dock)->window->GetMacPort();
    FocusedPort focus(port);
    WindowContext context(port);
    if (!context.Get())
        return nullptr;
    CGLayerRef layer = CGLayerCreateWithContext(context.Get(), rect.size, nullptr);
    if (!layer)
        return nullptr;
    CGContextRef layerContext = CGLayerGetContext(layer);
    if (!layerContext)
        return layer;
    CGContextSaveGState(layerContext);
    // Moves the corner of rect to the layer's origin: with rect at (40, 25), the dock's point (40,
    // 25) lands on (0, 0). The clip that follows is given in dock coordinates, so it must come
    // after this.
    CGContextTranslateCTM(layerContext, -rect.origin.x, -rect.origin.y);
    CGContextClipToRect(layerContext, rect);
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    // A failed drawing is reported, but the layer is still returned with whatever was drawn.
    REPORT(DrawDock(dock, layerContext, info, IsDockDrawnActive(dock)));
    CGContextRestoreGState(layerContext);
    return layer;
}

OSStatus PreviewLayerTransition(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    const SInt16 layers = (*dock)->layerCount;
    if (layers > 1) {
        // Goes round the layers, which count from 1: with three, 1 leads to 2, 2 to 3 and 3 back
        // to 1.
        const SInt16 next = (*dock)->currentLayer >= layers ? 1 : (*dock)->currentLayer + 1;
        return SwitchToLayer(dock, next, true, false);
    }
    // With no other layer to switch to, the transition is shown on the current one.
    return ShowTransitionOfShownLayer(dock);
}
