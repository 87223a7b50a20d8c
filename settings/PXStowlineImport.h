// The import of the earlier product's (Stowline's) settings: its preferences
// file lists drawer files, and each drawer becomes a dock of ours, placed as
// a drawer at the same screen edge, with its items in a grid that follows
// their places in the drawer.
//
// Every file of it is only read, and taken as hostile input: sizes are
// bounded, every count and offset is checked against the bytes it points
// into, and a damaged file is refused.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <vector>

struct DockRecord;
typedef DockRecord** DockHandle;

// The options block of the preferences file, as far as it is read.
// The resource type of a drawer's geometry in the earlier product's files
// (the characters s, p, e, c).
constexpr OSType kStowlineGeometryType = 0x73706563;
constexpr size_t kStowlineOptionsSize = 360;
// Neither the preferences file nor a drawer's data is read when larger.
constexpr UInt64 kMaxStowlineFileSize = UInt64(64) << 20;

// "Stowline Preferences" in the user's Preferences folder (made when
// missing), resolved through links to a file that is not a folder.
Boolean FindStowlinePreferencesFile(FSRef* file);
// The item is a file of type 'pref' and creator 'SwLn'.
Boolean IsStowlinePreferencesFile(const FSRef* file);
// The item is a file of type 'Shlf' and creator 'SwLn'.
Boolean IsStowlineDrawerType(const FSRef* file);
// A drawer of the kind that holds items: of the drawer type, not an alias
// file, its data beginning with the drawer header. leftOut (may be null)
// tells that the drawer asks to be left out of a preferences import.
Boolean IsStowlineDrawerFile(const FSRef* file, Boolean* leftOut);

// Imports every drawer the preferences file lists, saves the new docks and
// the preferences, asks the running earlier product to quit and removes its
// login items. 0 when the file is none of the earlier product's; errors are
// told to the user before returning.
OSStatus ImportStowlinePreferences(const FSRef* file, Boolean showDocks);
// One dock from one drawer; options is the preferences' options block or
// null. A drawer that cannot be converted is told to the user and gives 0
// without a dock.
OSStatus ImportStowlineDrawer(const FSRef* drawer, DockHandle* outDock, Boolean show,
                              const void* options, Boolean hidden);
// The dock dictionary of a drawer; ioErr when it cannot be read or is not in
// the expected form.
OSStatus ConvertStowlineDrawer(const FSRef* drawer, const void* options, Boolean hidden,
                               CFMutableDictionaryRef* outDock);
// The enumerator ('Col1' .. 'Co16') of the colour set whose main colour is
// nearest in hue, saturation and lightness.
OSType NearestColourSetEnum(const RGBColor* colour);

// ---- The files' contents, read from bytes ----

// What the preferences import reads of the file's data: the options block
// (360 bytes, defaults where the file holds none) and the drawer chunks in
// file order, each an alias record of a drawer file.
struct StowlineDrawerChunk {
    Boolean hidden;
    std::vector<UInt8> alias;
};
struct StowlinePreferencesData {
    std::vector<UInt8> options;
    std::vector<StowlineDrawerChunk> drawers;
};
// ioErr for data too short for its options block.
OSStatus ReadStowlinePreferencesData(const UInt8* bytes, size_t length,
                                     StowlinePreferencesData* out);
// ConvertStowlineDrawer on the drawer's data fork and resource fork bytes
// and its display name.
OSStatus ConvertStowlineDrawerForks(const std::vector<UInt8>& dataFork,
                                    const std::vector<UInt8>& resourceFork, CFStringRef name,
                                    const void* options, Boolean hidden,
                                    CFMutableDictionaryRef* outDock);
