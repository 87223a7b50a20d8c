// The old preferences file of earlier versions, imported once: found in the
// folders where older systems kept it, its resource fork checked by hand,
// a damaged file replaced by its backup, upgraded in memory from any older
// format and converted into a preferences dictionary and dock dictionaries.
//
// The user's files are only ever read: nothing is renamed, copied into
// another folder, exchanged or written, by the search or by the import.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <vector>

// The first old preferences file found, the resolved item (an alias or a
// link is followed to its target, which must be a file): in the folder of
// the application bundle, the user's Preferences folder, then the local
// one; in each, the link named by STR# 128 item 149, "Pelorix Preferences",
// then "Pelorix Preferences Backup".
Boolean FindLegacyPreferencesFile(FSRef* file);
// The backup beside a file: its name followed by STR# 128 item 145, cut to
// 255 characters; false when there is none.
Boolean MakeLegacyBackupRef(const FSRef* file, FSRef* backup);
// Imports the file. 0 with both results set (the caller releases them), or
// 0 with both left null when neither the file nor its backup holds old
// preferences; a damaged file with no usable backup is told to the user.
OSStatus ImportLegacyPreferences(const FSRef* file, CFDictionaryRef* prefs, CFArrayRef* docks);
// The same on the bytes of a resource fork (no backup, nothing told):
// paramErr when the bytes are no sound fork with old preferences.
OSStatus ImportLegacyPreferencesFork(const std::vector<UInt8>& fork, CFDictionaryRef* prefs,
                                     CFArrayRef* docks);
