// The windowing toolkit's start: every part of the layer that makes windows,
// dialogs or reads the display calls PXToolkitInit first.
#pragma once

// Starts the toolkit once (GTK on X11). False when there is no display; the
// callers then return the result they give for a missing feature.
bool PXToolkitInit();
// True once PXToolkitInit has succeeded.
bool PXToolkitReady();

// The event record's modifier bits (Command is Ctrl, Option is Alt, Control
// is Super, and btnState while the first button is up) of a toolkit state
// mask; for the layer's own files.
unsigned short PXModifiersFromToolkitState(unsigned mask);
