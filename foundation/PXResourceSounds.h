// Sounds from 'snd ' resources, played at the sound-volume setting, and
// movies made from sound files.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/sound/Sound.h"

// The resource sound player's state: the sound being played, and its
// playing and finished marks (the callback sets finished).
extern Handle gPlayingSound;
extern Boolean gSoundPlaying;
extern Boolean gSoundFinished;
// The channel, made on first use (null before).
SndChannelPtr PXGetResourceSoundChannel();
// Stops a sound that still plays (when marked playing): clears the marks and
// releases its resource unless it is keep. 0 or the channel's error.
OSErr PXStopResourceSound(Handle keep);
// What ReleaseFinishedSound does: when a sound is marked playing and
// finished, releases its resource and clears both marks; 0.
OSErr PXReleaseFinishedResourceSound();
// The resources released by the player so far (tests).
UInt32 PXCountReleasedResourceSounds();

// Plays the 'snd ' resource (stopping the one before) at the SoundVolume
// preference: 0, or the sound channel's error when it cannot be played
// (nothing is marked playing then); paramErr for null.
OSErr PlaySoundResource(Handle sound, bool async);
// The 'snd ' resource of that name in the current resource file:
// PlaySoundResource's answer; resNotFound for a missing resource, paramErr
// for a null name.
OSErr PlayNamedSoundResource(CFStringRef name, bool async);

// ---- Movies from sound files ----------------------------------------------

// An active movie that plays the sound file; null only when the movie cannot
// be made. The data handle is the caller's (it is not kept).
Movie NewMovieFromSoundFile(const FSRef* soundFile, Handle dataHandle);
void PrerollMovieAtCurrentTime(Movie movie);
SInt32 GetMovieDurationInSeconds(Movie movie);
