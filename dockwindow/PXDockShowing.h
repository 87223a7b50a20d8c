// Showing and hiding dock windows with their fades, the fade back to the
// dock's translucency when the mouse leaves it, and the hover name label:
// while the mouse rests on an item, a label with the item's name comes up
// beside its icon after the preference's delay, on the side that faces the
// middle of the screen; moving on to the next item shows its label at once.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The mouse-over bytes among a dock's drawer and pop-up tracking bytes; the
// exit time is the dock's mouse-leave tick.
enum : int { kTrackMouseInside = 0, kTrackExitPending = 1, kTrackDragging = 2 };

// Set while the mouse is inside any dock.
extern Boolean gMouseInsideDock;

// Whether the window is shown, and whether it is fading; false without one.
Boolean IsDockWindowVisible(TDockWindow* window);
Boolean IsDockWindowFading(TDockWindow* window);

// The hover label's state, one for the program. The hovered slot itself is
// the mouse tracking's (gHoveredDock, gHoveredSlotLayer,
// gHoveredSlotPosition).
struct HoverLabelState {
    UInt32 hoverStartTick; // when the hovered slot was entered
    Point lastMousePoint;  // global, of the last tracking pass
    DockHandle labelDock;  // the slot the label was last computed for
    SInt16 labelLayer;
    UInt32 labelPosition;
    Boolean labelShown;    // a name window shows the label
    Boolean recentlyShown; // the next label comes up without waiting
    UInt32 hiddenAt;       // tick the label was last hidden
    UInt32 nextShowAt;     // earliest tick a label may come up
};
extern HoverLabelState gHoverLabel;

// Shows the dock's window (and the program when it is hidden), rebuilds the
// hot keys and fades the window in to its translucency unless noFade or
// fading is off; nothing while all docks are hidden. -50 for a null dock.
OSStatus ShowDockWindow(DockHandle dock, Boolean noFade);
// Hides the dock's window at once with fading off, else fades it out;
// rebuilds the hot keys. -50 for a null dock.
OSStatus HideDockWindow(DockHandle dock);
// The mouse has left the dock: its mouse-over state records the exit, and
// the window fades slowly back to its translucency.
OSStatus DockMouseExited(DockHandle dock, Boolean dragging);
// Forgets the hovered dock, the label's dock, the hover start and the last
// point, without fading anything. 0.
OSStatus ClearHoverState();
// Fades the label out when it is shown and waits the whole delay before the
// next one.
OSStatus ResetHoverTracking();
// Held while a menu from a dock (an item's menu, the dock's menu, a folder's
// pop-up) is shown: the label goes at once, without a fade that would be
// drawn over the menu's entries, and none comes up until the hold ends; the
// next one then waits the whole delay. Reports its own failure.
class HoverLabelMenuHold {
public:
    HoverLabelMenuHold();
    ~HoverLabelMenuHold();
    HoverLabelMenuHold(const HoverLabelMenuHold&) = delete;
    HoverLabelMenuHold& operator=(const HoverLabelMenuHold&) = delete;
};
// Hides the label when it is shown, with now as the tick it was hidden.
OSStatus HideHoverLabel(UInt32 now);
// One step of the hover label's state machine for the mouse at point
// (global) at tick now; force places a shown label again.
OSStatus UpdateHoverNameWindow(Point point, UInt32 now, Boolean force);
// Whether one of the label's delays runs while the mouse rests: the delay
// before a hovered item's label comes up, or the time after a label went
// during which the next one comes up at once; ticks is then set to the
// ticks from now until the nearest one runs out. Otherwise only the mouse's
// motion, which its events report, changes the label.
Boolean HoverLabelDelayRunning(UInt32 now, UInt32* ticks);

// The side of the icon (global) the label goes on for a dock of columns x
// rows with the title bar at the top or the left, on screen: left or right
// of the icon for tall docks, above or below it for wide ones, facing the
// screen's middle.
UInt8 ChooseHoverLabelSide(const Rect& icon, const Rect& screen, SInt16 columns, SInt16 rows,
                           Boolean titleBarLeft);
