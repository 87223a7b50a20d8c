// Painting docks with the paint palette's tools (settingsui/PXDockPaintWindow.h):
// what a click in a dock does while a tool is chosen. The fill tool gives the
// whole layer the palette's look; the brush gives each item (and the name
// bar) the mouse passes over the palette's look, the restore brush the
// layer's own; the picker (or Alt with the fill tool or the brush) takes up
// a look into the palette. Each fill or stroke is one undo step. Docks drawn
// with a theme are never painted; docks that refuse edits show the
// locked-dock alert, and only the picker works on them.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

// A click on the slot of the layer (the whole cell counts); 0 when no tool
// is chosen.
OSStatus PaintSlotAtPoint(DockHandle dock, SlotPosition position, SInt16 layer);
// A click on the layer's name bar; 0 when no tool is chosen.
OSStatus PaintLayerAtPoint(DockHandle dock, SInt16 layer);
// The strokes, while the mouse button is held; 0 for a dock with a theme.
OSStatus TrackPaintBrush(DockHandle dock, SInt16 layer);
OSStatus TrackRestoreBrush(DockHandle dock, SInt16 layer);
// The 'CURS' id that tells what a click on the dock would paint, Alt held
// or not; 0 while no tool is chosen (the cursor is left as it is).
SInt16 GetPaintCursorID(DockHandle dock, Boolean option);
