// Event sounds: the table of the 22 events' sounds ('pSST' start-up ...
// 'pSHS' hot spot fired), their names from the preferences, the files found
// for them in the sound folders, and playing one event's sound. The program's
// own sound files play through the movie layer (GStreamer); a name that
// names no file falls back to the program's sound resource of that name.
// Nothing plays while the desktop's event sounds are switched off.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Releases every entry and its name, then gives entries 2 to 6 their built-in
// names "Click", "Toggle", "Shhhp", "Pshhh", "Keyboard"; 0.
OSStatus ResetSoundTable();
// Finds the file of each named entry (in index order); 0.
OSStatus RegisterAllSounds();
// Lets go of every entry's file and player; the names stay. 0.
OSStatus ReleaseAllSounds();
// Releases the 32 names; 0.
OSStatus ReleaseSoundNames();
// One entry: finds its file again (after its name changed), or lets it go.
OSStatus RegisterSound(SInt16 index);
OSStatus ReleaseSound(SInt16 index);
// Plays the sound of the event code ('pUSN' is the caller's business). While
// the program initialises only the start-up sound plays. A sound played again
// starts from the beginning. Callers need not look at the result: 0 once the
// sound started (or when there is nothing to play), else why it could not
// (badFormat for a file that is no sound, resNotFound for a name without a
// file or sound resource).
OSStatus PlaySoundForEvent(OSType code);
// The sounds playing now take the volume of the preferences.
void ApplySoundVolume();
// A sound started by PlaySoundForEvent has not finished yet.
Boolean IsEventSoundPlaying();
// The file of a sound name: the program's Sounds folder, then the user's and
// the system's sound folders; a name ending in ".rtf", a folder, an
// invisible file and a text file are never a sound. fnfErr when none.
OSStatus FindSoundFile(CFStringRef name, FSRef* file);
// The event code of a table index ('pSST' for an index outside the table).
OSType GetSoundCodeForIndex(SInt16 index);
// Every sound the user can choose from, sorted as people read them: the
// program's sound resources by name, and the sound files (with their
// extensions) of the program's Sounds folder and the desktop's sound
// folders; of names that differ only in their extensions the first stays.
// A new array; null when none can be made.
CFArrayRef CopyAvailableSoundNames();
