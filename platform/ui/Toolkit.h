// The windowing toolkit's start: every part of the layer that makes windows,
// dialogs or reads the display calls PXToolkitInit first.
#pragma once

// Starts the toolkit once (GTK on X11). False when there is no display; the
// callers then return the result they give for a missing feature.
bool PXToolkitInit();
// True once PXToolkitInit has succeeded.
bool PXToolkitReady();

// Runs a toolkit dialog (a GtkDialog) modally and answers its response; a
// cancel at once, the dialog never shown, once the session has ended (see
// PXCancelModalDialogs, which also cancels one on screen). For the layer's
// own files.
int PXRunToolkitDialog(void* dialog);

// The event record's modifier bits (Command is Ctrl, Option is Alt, Control
// is Super, and btnState while the first button is up) of a toolkit state
// mask; for the layer's own files.
unsigned short PXModifiersFromToolkitState(unsigned mask);
