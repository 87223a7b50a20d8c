// The dock dictionary: a whole dock as one property-list dictionary (every
// dock property under its key, the dock icon when it is not the default one,
// the layers with their slots, and the "Version", "OSVersion" and
// "Endianness" header keys), its reader with the fix-ups that bring older
// files up to date, and the writing of a dock into a new dock file (binary
// and typed 'PX5D'/'Dock', or untyped XML for exports).
#pragma once

#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

constexpr OSType kDockFileType = FourCC("PX5D");
constexpr OSType kDockFileCreator = FourCC("Dock");

// The dock property codes in the order the writer adds their keys.
extern const OSType kDockDictionaryCodes[];
extern const size_t kDockDictionaryCodeCount; // 112

// A new dictionary (the caller releases it), or null when it cannot be made.
// appearanceOnly is handed to every slot dictionary.
CFMutableDictionaryRef WriteDockToDictionary(DockHandle dock, Boolean appearanceOnly);
// Adds one property under its key by its kind; nothing when the code has no
// key, its value cannot be had or it is never stored.
OSStatus CopyDockPropertyValue(CFMutableDictionaryRef dictionary, DockHandle dock, OSType code);
// Applies a dock dictionary to an existing dock record already sized from it
// (columns, rows and layer count). Nothing is recorded and the dock is not
// marked dirty. Returns 0 (-50 for a null argument).
OSStatus ReadDockFromDictionary(DockHandle dock, CFDictionaryRef dictionary, Boolean skipSlots,
                                UInt32 slotOption);

// Creates the file name in folder (exclusively: an existing file gives -48
// and is left alone) and writes the dock into it: binary and typed
// 'PX5D'/'Dock', or untyped XML with asXML. On failure the new file is
// removed again. newFile (may be null) names the written file.
OSStatus SaveDockPropertyList(DockHandle dock, const FSRef* folder, const HFSUniStr255* name,
                              Boolean appearanceOnly, Boolean asXML, FSRef* newFile);
// Writes the dock in place of the existing file: the whole new file is
// written beside it first and exchanged with it only when complete, so the
// old file is whole after any failure. The file keeps its mode; newFile (may
// be null) names it afterwards.
OSStatus SaveDockOverFile(DockHandle dock, const FSRef* existing, Boolean appearanceOnly,
                          Boolean asXML, FSRef* newFile);
// The same with the name as a string (every ":" becomes "-").
OSStatus SaveDockToNewFile(DockHandle dock, const FSRef* folder, CFStringRef name,
                           Boolean appearanceOnly, Boolean asXML, FSRef* newFile);
