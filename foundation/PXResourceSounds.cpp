/*
 * Plays one 'snd ' resource at a time on a single channel that is made once and kept. A successful
 * play hands the handle to the player, which locks it, marks it playing and queues a callback
 * behind it. The callback only sets gSoundFinished; the resource is released when
 * PXReleaseFinishedResourceSound is next called, or when another play or a stop displaces it. The
 * movie helpers at the end share none of this state.
 */
#include "foundation/PXResourceSounds.h"

#include "foundation/PXStrings.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceManager.h"
#include "settings/PXPrefs.h"

// ---- Resource sounds ------------------------------------------------------------------

Handle gPlayingSound = nullptr;
Boolean gSoundPlaying = false;
Boolean gSoundFinished = false;

namespace {

SndChannelPtr gSoundChannel = nullptr;
UInt32 gReleasedSounds = 0;

// Sound Manager callbacks may run at interrupt time, where releasing a resource is not allowed, so
// this only sets the mark.
void SoundChannelCallback(SndChannelPtr, SndCommand*) {
    gSoundFinished = true;
}

void ReleaseSound(Handle sound) {
    if (!sound)
        return;
    // Undoes the HLockHi of PlaySoundResource before the resource is given up.
    HUnlock(sound);
    ReleaseResource(sound);
    gReleasedSounds++;
}

} // namespace

SndChannelPtr PXGetResourceSoundChannel() {
    return gSoundChannel;
}

UInt32 PXCountReleasedResourceSounds() {
    return gReleasedSounds;
}

OSErr PXStopResourceSound(Handle keep) {
    if (!gSoundPlaying || !gSoundChannel)
        return noErr;
    SndCommand quiet = {quietCmd, 0, 0};
    // When the channel refuses, the marks and the handle stay as they are, since the sound may
    // still be playing from it.
    OSErr err = SndDoImmediate(gSoundChannel, &quiet);
    if (err != noErr)
        return err;
    // Left in the queue, the old callback could mark the next sound finished while it still plays,
    // and its resource would be released too early.
    SndCommand flush = {flushCmd, 0, 0}; // its callback no longer applies
    SndDoImmediate(gSoundChannel, &flush);
    gSoundPlaying = false;
    // Replaying the same handle passes it as keep; releasing it here would leave the caller about
    // to play a dead handle.
    if (gPlayingSound != keep)
        ReleaseSound(gPlayingSound);
    gPlayingSound = nullptr;
    return noErr;
}

OSErr PXReleaseFinishedResourceSound() {
    if (gSoundPlaying && gSoundFinished) {
        ReleaseSound(gPlayingSound);
        gPlayingSound = nullptr;
        gSoundPlaying = gSoundFinished = false;
    }
    return noErr;
}

OSErr PlaySoundResource(Handle sound, bool async) {
    if (!sound)
        return paramErr;
    if (!gSoundChannel) {
        OSErr err = SndNewChannel(&gSoundChannel, sampledSynth, 0, SoundChannelCallback);
        if (err != noErr) {
            // A null channel lets the next call try to make it again.
            gSoundChannel = nullptr;
            return err;
        }
    }
    PXStopResourceSound(sound);
    gSoundPlaying = true;
    gPlayingSound = sound;
    gSoundFinished = false;
    UInt32 v = gPrefs.SoundVolume;
    // The level goes into both halves of the parameter: 128 gives 0x00800080, half volume, and 255
    // gives 0x01000100.
    UInt32 half = v < 255 ? v : 0x0100; // v/256 on each channel; 255 is full
    SndCommand volume = {volumeCmd, 0, SInt32(half << 16 | half)};
    SndDoImmediate(gSoundChannel, &volume);
    // The channel reads the samples from the handle while it plays, so the block must not move
    // until ReleaseSound.
    HLockHi(sound);
    OSErr err = SndPlay(gSoundChannel, sound, async);
    if (err != noErr) {
        // Nothing plays: the sound stays the caller's, and nothing waits
        // for it to finish.
        HUnlock(sound);
        gSoundPlaying = false;
        gPlayingSound = nullptr;
        return err;
    }
    // Queued after the sound, so it is reached once the sound has been played; false means wait
    // for room in the queue.
    SndCommand callback = {callBackCmd, 0, 0};
    SndDoCommand(gSoundChannel, &callback, false);
    return noErr;
}

OSErr PlayNamedSoundResource(CFStringRef name, bool async) {
    Str255 pascal;
    // Also paramErr when the name does not fit a Pascal string in the program's text encoding.
    if (!name || !CFStringGetPascalString(name, pascal, sizeof pascal, GetAppTextEncoding()))
        return paramErr;
    Handle sound = Get1NamedResource(FourCC("snd "), pascal);
    return sound ? PlaySoundResource(sound, async) : OSErr(resNotFound);
}

// ---- Movies from sound files ----------------------------------------------------------

Movie NewMovieFromSoundFile(const FSRef* soundFile, Handle) {
    UInt8 path[4096];
    // A path too long for the buffer fails here and gives null.
    if (!soundFile || FSRefMakePath(soundFile, path, sizeof path) != noErr)
        return nullptr;
    Movie movie = PXNewMovieFromSoundFilePath(reinterpret_cast<const char*>(path));
    if (movie)
        SetMovieVolume(movie, 0x0100);
    return movie;
}

void PrerollMovieAtCurrentTime(Movie movie) {
    if (movie)
        PrerollMovie(movie, GetMovieTime(movie, nullptr), GetMoviePreferredRate(movie));
}

SInt32 GetMovieDurationInSeconds(Movie movie) {
    // Whole seconds, rounded down: 1500 units at a scale of 600 give 2. A zero scale answers 0
    // instead of dividing by it.
    TimeScale scale = GetMovieTimeScale(movie);
    return scale > 0 ? GetMovieDuration(movie) / scale : 0;
}
