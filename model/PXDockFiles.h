// Dock files: the program's file kinds, the binding of a dock to its file
// (the open fork, the read-only and dirty flags), opening and importing dock
// files, the New Dock command, renaming the file with the dock, the safe save
// (a complete new file in the same folder, exchanged with the old one) and
// closing a dock with the save question.
//
// Every operation returns an OS status: 0, -50 for a null dock or argument,
// or the first error of a step (also reported through ReportError). Save
// failures are told to the user and returned through the saved flag.
#pragma once

#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// ---- File kinds (a folder is never one of the file kinds; errors mean no) ----
Boolean IsDockFile(const FSRef* file);
Boolean IsDockSettingsFile(const FSRef* file);
Boolean IsTexturesFile(const FSRef* file);
Boolean IsColoursFile(const FSRef* file);
Boolean IsOldTexturesFile(const FSRef* file);
Boolean IsOldColoursFile(const FSRef* file);
Boolean IsXMLFile(const FSRef* file);
Boolean IsThemeBundleFolder(const FSRef* folder);
Boolean IsThemeImageBundleFolder(const FSRef* folder);

// The dock-file extension without its dot ("px5d"); the caller releases it.
CFStringRef CopyDockFileExtension();

// ---- Binding and state ----
// Binds the dock to file (its data fork held open for reading and writing;
// read-only when that fails or classroom restrictions are in force), or
// unbinds it with null.
OSStatus SetDockFile(DockHandle dock, const FSRef* file);
OSStatus SetDockFileReadOnly(DockHandle dock, Boolean readOnly);
OSStatus SetDockDirty(DockHandle dock, Boolean dirty);
// SetDockDirty of every dock with a valid file and no read-only flag.
OSStatus SetAllDocksDirty(Boolean dirty);
// Renames the dock (an empty name gives the default dock name); its file
// follows when the file's name began with the old dock name.
OSStatus SetDockName(DockHandle dock, CFStringRef name);
// Renames a writable dock file after its dock (a free name in its folder);
// a rename that fails leaves everything as it was and is not an error.
OSStatus RenameDockFileToName(DockHandle dock);

// ---- Opening ----
// Makes a dock from a dock file. A file that cannot be read is told to the
// user and gives 0 with no dock (*dock null).
OSStatus OpenDockFile(const FSRef* file, Boolean import, Boolean show, Boolean showOption,
                      UInt32 slotOption, Boolean markRunning, Boolean skipSlots, Boolean cascade,
                      DockHandle* dock);
// Opens a dock file or an XML file as a new, unbound and dirty dock; the
// file itself is never written.
OSStatus ImportDockFile(const FSRef* file, DockHandle* dock);
// True with the template's reference when a new-dock template exists.
Boolean FindNewDockTemplate(FSRef* file);
// The New Dock command.
OSStatus MakeNewDock(DockHandle* dock);

// ---- Saving and closing ----
// Saves one dock; *saved tells whether it is now saved. A failure is told to
// the user (ReportDockSaveError) and gives 0 with saved false; the old file
// is whole and the dock stays bound to it, dirty.
OSStatus SaveDock(DockHandle dock, Boolean* saved);
// SaveDock of every dock in list order; allSaved when each reported saved.
OSStatus SaveAllDocks(Boolean* allSaved);
// Closes a dock, asking first when unsaved changes would be lost. A dock
// whose save fails is kept open.
OSStatus CloseDock(DockHandle dock);
// Tells the user a save failed (nothing for error 0 or an unnamed dock);
// returns 0.
OSStatus ReportDockSaveError(DockHandle dock, FSVolumeRefNum volume, OSStatus error);
// While set, ReportDockSaveError tells nothing: automatic saves that retry a
// failure the user has already been told of.
extern Boolean gDockSaveAlertsQuiet;
// Prints a line of the loading and saving trace when debug mode is on.
void DockFilesDebugLine(CFStringRef text);
