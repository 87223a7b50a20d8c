// The program's folders: Docks and window settings in the program's folder
// inside the user's preferences folder ($XDG_CONFIG_HOME/pelorix), and the
// Textures, Sounds, Scripts, Stationery and Colour sets support folders in the
// program's data folder ($XDG_DATA_HOME/pelorix/<intermediate>), filled from
// the bundle's Resources when missing. Each is looked up once per run and then
// served from a cache while it stays valid.
#pragma once

#include "platform/cf/CF.h"
#include "platform/files/Files.h"

// The cached getters: true with the folder's reference written to ref.
Boolean GetDocksFolder(FSRef* ref);
// Removes the temporary files that saves cut off (a killed process, a power
// cut) left in the folders the program saves into at start-up: the Docks
// folder and the program's preferences folder above it. Files of a save still
// running in another process, and every file of another name, stay.
void RemoveStaleSaveTemporaries();
Boolean GetWindowSettingsFolder(FSRef* ref);
Boolean GetTexturesFolder(FSRef* ref);
Boolean GetSoundsFolder(FSRef* ref);
Boolean GetScriptsFolder(FSRef* ref);
Boolean GetStationeryFolder(FSRef* ref);
Boolean GetColourSetsFolder(FSRef* ref);
// Makes sure the program's folders exist (Docks, Textures, Sounds, Scripts,
// Stationery); fnfErr when one cannot be had.
OSStatus EnsureProgramFolders();
Boolean GetApplicationScriptsFolder(FSRef* ref);

// The program's folder in the user's preferences folder.
Boolean GetProgramPreferencesFolder(Boolean create, FSRef* ref);
Boolean FindProgramPreferencesSubfolder(CFStringRef name, Boolean create, FSRef* ref);
// A support folder, installed from the bundle when no domain has it.
Boolean FindSupportFolder(CFStringRef name, FSRef* ref);
// Once at start-up: brings the user's support folders up to date with the
// bundle's copies.
OSStatus InstallSupportFoldersFromBundle();
OSStatus InstallSupportFolderFromBundle(CFStringRef name);

// Looks an item up in a folder, resolving alias files (chains followed); true
// only when the result is a folder. create makes a missing folder.
Boolean FindOrCreateFolderNamed(const FSRef* parent, CFStringRef name, Boolean create, FSRef* ref);

// Forgets every cached folder (tests start each case afresh).
void PXFoldersResetCache();

// A text of the program's string lists, or fallback (UTF-8) when the list
// has no such item. The caller releases it.
CFStringRef PXCopyStringOrDefault(SInt16 listID, SInt16 index, const char* fallback);

// String lists and items naming the folders.
enum : SInt16 {
    kPXFolderStringList = 130,
    kPXStrProgramFolderName = 155, // in list 128
    kPXStrTexturesFolder = 1,
    kPXStrSoundsFolder = 2,
    kPXStrScriptsFolder = 3,
    kPXStrStationeryFolder = 4,
    kPXStrColourSetsFolder = 5,
    kPXStrSupportIntermediateFolder = 10,
    kPXStrDocksFolder = 11,
    kPXStrWindowSettingsFolder = 13,
    kPXStrApplicationScriptsFolder = 14,
};
