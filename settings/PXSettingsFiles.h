// Settings files: the 16 colour sets, the 16 textures and the arrangement of
// the open docks, each saved into a binary property-list file of its own
// ('PX5C', 'PX5T', 'PX5W', creator 'Dock') and opened again, here or on
// another machine. The older resource files of colours ('Docc') and
// textures ('Doct', with compressed 'zDct' pictures) are accepted on import.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "settings/PXLegacyResources.h"

// Writes a new file of that name in the folder (never replacing one that
// exists: the file system's error). The name's ':' become '-'; an empty
// name gives -37. A file that cannot be written whole is deleted again.
OSStatus ExportColoursFile(const FSRef* folder, CFStringRef name);
OSStatus ExportTexturesFile(const FSRef* folder, CFStringRef name);
OSStatus ExportDockArrangementFile(const FSRef* folder, CFStringRef name);

// Reads a settings file (or an old resource file of colours or textures)
// and applies it. A file that cannot be read is told to the user and gives
// 0; an error of applying is reported and returned.
OSStatus ImportColoursFile(const FSRef* file);
OSStatus ImportTexturesFile(const FSRef* file);
OSStatus ImportDockArrangementFile(const FSRef* file);

// {"Docks": file references of the open docks, the three automatic docks'
// visibility, "Version", "OSVersion", "Endianness"}; the docks are saved
// first. Null when no memory.
CFDictionaryRef CopyDockArrangementDictionary();
// Closes every dock (after saving it), opens the arrangement's docks and
// shows its automatic docks; the undo history is emptied. 0 for null.
OSStatus ApplyDockArrangement(CFDictionaryRef arrangement);

// Colour sets (or textures) 1-16 from 'Docc' (or 'zDct'/'Doct') 128-143 of
// an old resource file, in order, until the first missing one (-192).
OSStatus LoadColourSetsFromResources(const LegacyResourceFile& file);
OSStatus LoadTexturesFromResources(const LegacyResourceFile& file);
