// The dock property setters with effects: each records nothing new when the
// value is unchanged; otherwise it stores the value, brings the dock in line
// with it (resize, redraw, fonts, couplings with other properties), tells
// the dock's windows, marks the dock dirty and, unless noUndo, posts an undo
// action holding the old and the new value. A failing effect is reported and
// returned; the dock is then not marked dirty and no undo is posted.
//
// Each returns 0, -1728 for a code it does not handle, -50 for a grid change
// of a special dock or a shrink that would lose items, or the first error of
// a step.
#pragma once

#include "app/PXHotKeys.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

OSStatus SetDockBooleanProperty(DockHandle dock, OSType code, Boolean value, Boolean noUndo);
OSStatus SetDockEnumProperty(DockHandle dock, OSType code, OSType enumerator, Boolean noUndo);
// 'pHSL' and 'pVSL' resize the grid (items of removed columns or rows move
// into free places first) and post a resize undo that restores every slot.
OSStatus SetDockLongProperty(DockHandle dock, OSType code, SInt32 value, Boolean noUndo);
OSStatus SetDockDoubleProperty(DockHandle dock, OSType code, double value, Boolean noUndo);
OSStatus SetDockStringProperty(DockHandle dock, OSType code, CFStringRef string, Boolean noUndo);
OSStatus SetDockPointProperty(DockHandle dock, OSType code, Point point, Boolean noUndo);
OSStatus SetDockHotKeyProperty(DockHandle dock, OSType code, const HotKeyChord* hotKey,
                               Boolean noUndo, Boolean noRegister);
OSStatus SetDockIconProperty(DockHandle dock, OSType code, Handle family, Boolean noUndo);
// 'pVPL': the visibility list.
OSStatus SetDockArrayProperty(DockHandle dock, OSType code, CFArrayRef array, Boolean noUndo);

// The screen edge a dock without tabs becomes a drawer at: the one nearest
// its window (top, then bottom, right and left when strictly nearest); on a
// tie, a window at least as tall as wide goes to the top or bottom, any other
// to the left or right.
OSType NearestDrawerEdge(const Rect& window, const Rect& screen);
