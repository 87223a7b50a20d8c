// Saving the whole preferences record to the preferences domain: one key per
// stored property of the application, the automatic docks' settings, the
// open docks, the colour sets, textures and sounds, and the version keys;
// and the alerts that report a failed read or write of a settings or dock
// file.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// SavePreferences is declared in PXPrefs.h.

// Writes the dictionary to the domain (removing the trash customisations
// that were undone) and synchronises it. 0, or the failure: -108 when the
// dictionary cannot be made, the domain's write status otherwise. A stored
// file that cannot be read is not written over (its read failure is told
// once, and its status returned); the values wait for a later save.
OSStatus WritePreferences();
// The whole record as a new mutable dictionary (the caller releases it);
// null when it cannot be made.
CFMutableDictionaryRef CopyPreferencesDictionary();
// Puts the code's current value under its key in its stored form.
void AddPreferenceToDictionary(CFMutableDictionaryRef dict, OSType code);
// The 32 sound-table names in table order, "" for an entry without a name.
CFArrayRef CopySoundsArray();

// Tells the user, once, that the stored preferences file cannot be read (the
// file-read alert), while it stays so; nothing when it was read.
void ReportPreferencesReadError();
// Caution alerts for a failed read or write of a settings or dock file
// (nothing for 0, or when the file's name cannot be had); 0.
OSStatus ReportFileReadError(const FSRef* file, OSStatus err);
OSStatus ReportFileSaveError(const FSRef* file, FSVolumeRefNum volume, OSStatus err);
