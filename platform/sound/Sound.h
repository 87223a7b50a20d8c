// Sounds and movies through GStreamer: a sound channel that plays 'snd '
// resources (sampled sounds, 8 or 16 bits, one or two channels) with its
// volume, quiet and callback commands, and movies made from sound files that
// can be prerolled, played, stopped and asked their duration.
//
// Sound commands and callbacks run on the main loop: a channel's callback is
// called from the main loop once the sound before it has finished.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// ---- Sound channels -----------------------------------------------------

typedef struct SndChannel* SndChannelPtr;
struct SndCommand {
    UInt16 cmd;
    SInt16 param1;
    SInt32 param2; // for getVolumeCmd: see SndDoImmediatePtr
};
typedef void (*SndCallBackProcPtr)(SndChannelPtr chan, SndCommand* cmd);
typedef SndCallBackProcPtr SndCallBackUPP;

enum : UInt16 {
    nullCmd = 0,
    quietCmd = 3,
    flushCmd = 4,
    callBackCmd = 13,
    volumeCmd = 46,
    getVolumeCmd = 47,
    bufferCmd = 81,
    soundCmd = 80
};
enum : SInt16 { sampledSynth = 5 };

constexpr OSErr badChannel = -205;
constexpr OSErr badFormat = -206;
constexpr OSErr notEnoughHardwareErr = -201;
constexpr OSErr queueFull = -203;

// A new channel for sampled sounds; notEnoughHardwareErr when GStreamer
// cannot be started. The callback is called for each callBackCmd reached.
OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, long init, SndCallBackUPP userRoutine);
OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow);
// Plays the 'snd ' resource (format 1 or 2 with one sampled-sound buffer).
// Synchronously (the main loop does not run meanwhile) unless async.
// badFormat for a sound that cannot be read.
OSErr SndPlay(SndChannelPtr chan, Handle sndHandle, Boolean async);
// Runs the command now: quietCmd stops what plays; volumeCmd sets the volume
// (param2: the right channel's in the high 16 bits, the left's in the low,
// 0x0100 is full); flushCmd forgets queued commands.
OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd);
// getVolumeCmd: writes the volume (as volumeCmd gives it) to *volume.
OSErr SndGetChannelVolume(SndChannelPtr chan, UInt32* volume);
// Queues the command after what plays: callBackCmd calls the channel's
// callback when the sound before it has finished (at once when nothing
// plays).
OSErr SndDoCommand(SndChannelPtr chan, const SndCommand* cmd, Boolean noWait);
// True while a sound plays on the channel.
Boolean PXSndChannelBusy(SndChannelPtr chan);

// ---- Movies -------------------------------------------------------------

typedef struct MovieRecord* Movie;
typedef SInt32 TimeValue;
typedef SInt32 TimeScale;

// A movie playing the sound file at path. Null when GStreamer cannot make a
// player for it. Whether the file can be decoded shows at preroll.
Movie PXNewMovieFromSoundFilePath(const char* path);
// A movie of any file GStreamer plays, pictures and sound: its pictures are
// not shown anywhere by themselves; the caller takes the one of the
// movie's current time with PXCopyMovieFrame at each step. Null when
// GStreamer cannot make a player for it.
Movie PXNewMovieFromFilePath(const char* path);
void DisposeMovie(Movie movie);
// The movie's natural box (its pictures' size at the top-left), once
// prerolled; empty for a movie of sound only.
void GetMovieBox(Movie movie, Rect* box);
// The picture at the movie's current time (the last one decoded), for the
// caller to release; null before the preroll or for a movie of sound only.
CGImageRef PXCopyMovieFrame(Movie movie);
// Back to the movie's start.
void GoToBeginningOfMovie(Movie movie);
// Prerolls: the player is made ready to play from its current time (decodes
// the start of the file); an error (badFormat) when the file is not a sound.
OSErr PrerollMovie(Movie movie, TimeValue time, Fixed rate);
TimeValue GetMovieTime(Movie movie, void* unused);
Fixed GetMoviePreferredRate(Movie movie);
// Duration in the movie's time scale (1000 a second); 0 when unknown.
TimeValue GetMovieDuration(Movie movie);
TimeScale GetMovieTimeScale(Movie movie);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
// True once the movie played to its end (or stopped with an error).
Boolean IsMovieDone(Movie movie);
// 0x0100 is full volume.
void SetMovieVolume(Movie movie, SInt16 volume);
// The main loop runs briefly: finished movies and sounds are noticed.
void MoviesTask(Movie movie, long maxMilliSecToUse);

// ---- Output -------------------------------------------------------------

// Tests: play into a silent sink that keeps real time, instead of the
// desktop's sound output.
void PXUseSilentSoundOutput(bool silent);
