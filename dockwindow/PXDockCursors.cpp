#include "dockwindow/PXDockCursors.h"

#include "app/PXInit.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockGeometry.h"
#include "dockwindow/PXDockHitTesting.h"
#include "dockwindow/PXDockPainting.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXIconDrawing.h"
#include "items/PXSlotHitTesting.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cursors/Cursors.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "DockWindow", __LINE__)

namespace {

// The program's own cursors for the gestures.
constexpr SInt16 kDragAreaCursor = 258;
constexpr SInt16 kInformationCursor = 259;
constexpr SInt16 kRevealCursor = 260;
constexpr SInt16 kStripBottomResizeCursor = 261;
constexpr SInt16 kStripRightResizeCursor = 262;
constexpr SInt16 kRemoveCursor = 263;

// What the window shows: a theme cursor, one of the program's own, or
// nothing new (the cursor is left as it is).
struct CursorChoice {
    enum Kind { kLeave, kTheme, kOwn } kind;
    ThemeCursor theme;
    SInt16 id;
};
constexpr CursorChoice kArrow{CursorChoice::kTheme, kThemeArrowCursor, 0};
constexpr CursorChoice kContextualArrow{CursorChoice::kTheme, kThemeContextualMenuArrowCursor, 0};
constexpr CursorChoice kLeftRight{CursorChoice::kTheme, kThemeResizeLeftRightCursor, 0};
constexpr CursorChoice kUpDown{CursorChoice::kTheme, kThemeResizeUpDownCursor, 0};
constexpr CursorChoice kLeaveAlone{CursorChoice::kLeave, 0, 0};

constexpr CursorChoice Own(SInt16 id) {
    return CursorChoice{CursorChoice::kOwn, 0, id};
}

// The pointer, its keys and the regions every answer is made of (global).
struct Place {
    DockHandle dock;
    Point where;
    bool command, shift, option, control;
    bool classroom, mayMove;
    PXRgnRef window{NewRgn()};
    PXRgnRef edges[kDockEdgeCount]{PXRgnRef(NewRgn()), PXRgnRef(NewRgn()), PXRgnRef(NewRgn()),
                                   PXRgnRef(NewRgn())};
    Point localToGlobal; // what a port-local point adds to become global
};

// The answer: the cursor and the region it holds in (global).
struct Answer {
    CursorChoice cursor;
    PXRgnRef region{NewRgn()};
};

CursorChoice MoveOrArrow(const Place& p) {
    return p.mayMove ? Own(kDragAreaCursor) : kArrow;
}

// The window less the four edge strips.
void RemoveEdges(const Place& p, RgnHandle region) {
    for (const PXRgnRef& edge : p.edges)
        DiffRgn(region, edge.get(), region);
}

// A port-local rectangle as a global region.
void GlobalRectRegion(const Place& p, Rect r, RgnHandle region) {
    OffsetRect(&r, p.localToGlobal.h, p.localToGlobal.v);
    RectRgn(region, &r);
}

OSStatus ReadPlace(DockHandle dock, Point portPoint, UInt16 modifiers, Place* p) {
    p->dock = dock;
    p->command = modifiers & cmdKey;
    p->shift = modifiers & shiftKey;
    p->option = modifiers & optionKey;
    p->control = modifiers & controlKey;
    // The restrictions matter only to gestures made with keys; the pointer
    // alone moving over the dock never asks for them.
    p->classroom = (p->command || p->option || p->control) && gPrefs.ClassroomLockInForce;
    p->mayMove = p->option && !p->classroom && !(*dock)->lockPosition;
    const Rect global = GetDockWindowGlobalPortRect(dock);
    const Rect local = GetDockWindowPortRect(dock);
    p->localToGlobal = Point{SInt16(global.top - local.top), SInt16(global.left - local.left)};
    p->where =
        Point{SInt16(portPoint.v + p->localToGlobal.v), SInt16(portPoint.h + p->localToGlobal.h)};
    RectRgn(p->window.get(), &global);
    for (int edge = 0; edge < kDockEdgeCount; edge++) {
        OSStatus err = GetDockEdgeRegion(p->edges[edge].get(), dock, DockEdge(edge));
        if (err)
            return err;
        SectRgn(p->edges[edge].get(), p->window.get(), p->edges[edge].get());
    }
    return noErr;
}

// The edge strip under the point, right, bottom, left, top in that order.
int EdgeUnderPoint(const Place& p) {
    for (DockEdge edge : {kDockEdgeRight, kDockEdgeBottom, kDockEdgeLeft, kDockEdgeTop})
        if (PtInRgn(p.where, p.edges[edge].get()))
            return edge;
    return -1;
}

// The slot under the point with whole cells counting, as the mouse-down
// finds it.
bool FindCellUnderPoint(const Place& p, SlotPosition* position, SInt16* layer) {
    return FindSlotCellAtPoint(p.dock, p.where, position, layer);
}

// The slot's whole cell, and the part of it that starts a drag (the whole
// cell for buttons and full-slot clicking, else the icon).
OSStatus GetCellRegions(const Place& p, SlotPosition position, SInt16 layer, RgnHandle cell,
                        RgnHandle drag) {
    const Boolean fullSlot = (*p.dock)->fullSlotClicking, buttons = (*p.dock)->slotsAreButtons;
    (*p.dock)->fullSlotClicking = true;
    (*p.dock)->slotsAreButtons = true;
    OSStatus err = GetSlotHitRegion(p.dock, position, layer, false, true, false, cell);
    (*p.dock)->fullSlotClicking = fullSlot;
    (*p.dock)->slotsAreButtons = buttons;
    if (!err)
        err = GetSlotHitRegion(p.dock, position, layer, false, true, false, drag);
    return err;
}

// With Control alone, a press opens a contextual menu. Under classroom
// restrictions only items have one.
OSStatus AnswerPlainControl(const Place& p, Answer* a) {
    if (!p.classroom) {
        a->cursor = kContextualArrow;
        CopyRgn(p.window.get(), a->region.get());
        return noErr;
    }
    a->cursor = kArrow;
    SlotPosition position = 0;
    SInt16 layer = 0;
    if (!FindCellUnderPoint(p, &position, &layer)) {
        CopyRgn(p.window.get(), a->region.get());
        return noErr;
    }
    PXRgnRef drag(NewRgn());
    OSStatus err = GetCellRegions(p, position, layer, a->region.get(), drag.get());
    if (err || IsSlotEmpty(p.dock, position, layer))
        return err;
    if (PtInRgn(p.where, drag.get())) {
        a->cursor = kContextualArrow;
        CopyRgn(drag.get(), a->region.get());
    } else {
        DiffRgn(a->region.get(), drag.get(), a->region.get());
    }
    return noErr;
}

// A minimised dock that is not a drawer: its strip resizes from the right
// and bottom edges with Option, and moves.
void AnswerMinimisedStrip(const Place& p, Answer* a) {
    const int edge = EdgeUnderPoint(p);
    if (edge < 0) {
        a->cursor = MoveOrArrow(p);
        CopyRgn(p.window.get(), a->region.get());
        RemoveEdges(p, a->region.get());
        return;
    }
    CopyRgn(p.edges[edge].get(), a->region.get());
    a->cursor = MoveOrArrow(p);
    const bool resizes = p.option && !IsDockReadOnly(p.dock);
    if (edge == kDockEdgeRight && resizes)
        a->cursor = Own(kStripRightResizeCursor);
    else if (edge == kDockEdgeBottom && resizes)
        a->cursor = Own(kStripBottomResizeCursor);
}

// The paint cursor: a themed dock has one for every tool, each tool its own
// elsewhere; without a tool the cursor is left as it is.
CursorChoice PaintCursor(const Place& p) {
    const SInt16 id = GetPaintCursorID(p.dock, p.option);
    return id ? Own(id) : kLeaveAlone;
}

// Over an item's drag region the modifiers of a click say what it would do.
CursorChoice ItemGestureCursor(const Place& p, SlotPosition position, SInt16 layer) {
    const bool toFile = SlotRefersToFile(p.dock, position, layer, false);
    if (!p.control && p.command && !p.option && !p.shift && toFile)
        return Own(kRevealCursor);
    if (p.control && p.option && !p.command && !p.shift && toFile)
        return Own(kInformationCursor);
    if (p.control && p.command && !p.option && !p.shift && !p.classroom)
        return Own(kRemoveCursor);
    return kArrow;
}

OSStatus AnswerSlot(const Place& p, SlotPosition position, SInt16 layer, Answer* a) {
    PXRgnRef drag(NewRgn());
    OSStatus err = GetCellRegions(p, position, layer, a->region.get(), drag.get());
    if (err)
        return err;
    RemoveEdges(p, a->region.get());
    if (gDockPaintWindowPainting) {
        a->cursor = PaintCursor(p);
    } else if (IsSlotEmpty(p.dock, position, layer)) {
        a->cursor = MoveOrArrow(p);
    } else if (PtInRgn(p.where, drag.get())) {
        a->cursor = ItemGestureCursor(p, position, layer);
        CopyRgn(drag.get(), a->region.get());
    } else {
        a->cursor = MoveOrArrow(p);
        DiffRgn(a->region.get(), drag.get(), a->region.get());
    }
    return noErr;
}

// A layer tab moves the window only with Command or Option.
bool AnswerTab(const Place& p, Answer* a) {
    SInt16 tab = 0;
    if (!(*p.dock)->layerTabs || !FindLayerTabAtPoint(p.dock, p.where, &tab, true))
        return false;
    const bool moves = (p.command || p.option) && !p.classroom && !(*p.dock)->lockPosition;
    a->cursor = moves ? Own(kDragAreaCursor) : kArrow;
    if (GetLayerTabRegion(p.dock, tab, a->region.get()) != noErr)
        return false;
    OffsetRgn(a->region.get(), p.localToGlobal.h, p.localToGlobal.v);
    RemoveEdges(p, a->region.get());
    return true;
}

// In paint mode the name bar is painted too.
bool AnswerPaintedNameBar(const Place& p, Answer* a) {
    Rect bar{};
    if (!gDockPaintWindowPainting || !(*p.dock)->currentItemName ||
        GetNameBarRect(p.dock, &bar) != noErr)
        return false;
    GlobalRectRegion(p, bar, a->region.get());
    if (!PtInRgn(p.where, a->region.get()))
        return false;
    a->cursor = PaintCursor(p);
    RemoveEdges(p, a->region.get());
    return true;
}

// Beside the slots: the background moves the window.
void AnswerBackground(const Place& p, Answer* a) {
    a->cursor = MoveOrArrow(p);
    CopyRgn(p.window.get(), a->region.get());
    Rect slots{};
    if (GetDockSlotsRect(p.dock, &slots) == noErr) {
        PXRgnRef area(NewRgn());
        GlobalRectRegion(p, slots, area.get());
        DiffRgn(a->region.get(), area.get(), a->region.get());
    }
    RemoveEdges(p, a->region.get());
}

OSStatus AnswerOpenDock(const Place& p, Answer* a) {
    const DockRecord* d = *p.dock;
    Rect strip{};
    if (d->isDrawer && !d->minimised && d->clickAtScreenEdgeToMinimiseDrawer &&
        GetDrawerScreenEdgeRect(p.dock, &strip) == noErr && PtInRect(p.where, &strip)) {
        a->cursor = MoveOrArrow(p);
        RectRgn(a->region.get(), &strip);
        return noErr;
    }
    if (const int edge = EdgeUnderPoint(p); edge >= 0) {
        const bool resizes =
            !IsDockReadOnly(p.dock) && !IsSpecialDock(p.dock) && !(d->isDrawer && d->minimised);
        const bool across = edge == kDockEdgeRight || edge == kDockEdgeLeft;
        a->cursor = !resizes ? MoveOrArrow(p) : across ? kLeftRight : kUpDown;
        CopyRgn(p.edges[edge].get(), a->region.get());
        return noErr;
    }
    SlotPosition position = 0;
    SInt16 layer = 0;
    if (FindCellUnderPoint(p, &position, &layer))
        return AnswerSlot(p, position, layer, a);
    if (gDockPaintWindowPainting ? !AnswerPaintedNameBar(p, a) : !AnswerTab(p, a))
        AnswerBackground(p, a);
    return noErr;
}

OSStatus Choose(const Place& p, Answer* a) {
    if (!PtInRgn(p.where, p.window.get()))
        return noErr; // the arrow, and no region
    if (gContextualMenusAvailable && p.control && !p.command && !p.shift && !p.option)
        return AnswerPlainControl(p, a);
    if ((*p.dock)->minimised && !(*p.dock)->isDrawer) {
        AnswerMinimisedStrip(p, a);
        return noErr;
    }
    return AnswerOpenDock(p, a);
}

void Show(const CursorChoice& cursor) {
    if (cursor.kind == CursorChoice::kTheme)
        SetThemeCursor(cursor.theme);
    else if (cursor.kind == CursorChoice::kOwn)
        if (CursHandle h = GetCursor(cursor.id))
            SetCursor(*h);
}

} // namespace

OSStatus AdjustDockCursor(DockHandle dock, Point portPoint, UInt16 modifiers, RgnHandle region) {
    if (!dock || !*dock || !(*dock)->window)
        return paramErr;
    Place place;
    Answer answer{kArrow};
    OSStatus err = ReadPlace(dock, portPoint, modifiers, &place);
    if (!err)
        err = Choose(place, &answer);
    if (err) {
        REPORT(err);
        return err;
    }
    Show(answer.cursor);
    if (region) {
        SectRgn(answer.region.get(), place.window.get(), region);
        OffsetRgn(region, SInt16(-place.localToGlobal.h), SInt16(-place.localToGlobal.v));
    }
    return noErr;
}
