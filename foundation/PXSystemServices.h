// System services beyond the ordinary toolbox: functions and constants looked
// up by name at first use (with a neutral result when they are missing), the
// system Dock's auto-hide, window-server tags and window transforms, the
// display name of a process, the administrator test and right, resource
// sounds, and movies made from sound files.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/graphics/Graphics.h"
#include "platform/sound/Sound.h"
#include "platform/ui/Windows.h"

// A symbol looked up by name was not found.
constexpr OSStatus cfragNoSymbolErr = -2802;

// The program's own application bundle, set at start-up.
extern FSRef gApplicationFSRef;

// ---- Frameworks and late-bound symbols ----------------------------------

// The framework bundle of that name. This desktop has no framework bundles:
// the four the program asks for ("Carbon.framework",
// "ApplicationServices.framework", "CoreFoundation.framework",
// "CoreServices.framework") are the running program itself, given as its
// main bundle (retained; the caller releases it); any other name, and every
// private framework, gives -4960 with the output null.
OSStatus LoadFrameworkBundle(CFStringRef frameworkName, bool privateFramework,
                             CFBundleRef* outBundle);
// The function or data of that name, looked up in the running program (the
// framework bundle kept after its first load); null when the bundle or the
// symbol is missing.
void* GetCarbonFrameworkFunctionPtr(CFStringRef name);
void* GetAppServicesFrameworkFunctionPtr(CFStringRef name);
void* GetApplicationServicesData(CFStringRef name);
void* GetCoreFoundationData(CFStringRef name);
void* GetCoreServicesData(CFStringRef name);

typedef int CGSConnection;
typedef int CGSWindow;
typedef UInt32 CGSWindowTag;

// Each passes its arguments to the function of the same purpose when it is
// found, and gives the stated neutral result when it is not.
OSStatus SetSystemDockAutoHide(bool on); // -2802 when missing
bool GetSystemDockAutoHide();            // false when missing
OSStatus SetWindowTransformCompat(WindowRef window, CGAffineTransform transform); // -2802
CGSConnection PXGetDefaultConnection();                                           // 0 when missing
OSStatus PXClearWindowTags(CGSConnection connection, CGSWindow window, CGSWindowTag* tags,
                           int tagSize); // -2802 when missing
OSStatus PXSetWindowTags(CGSConnection connection, CGSWindow window, CGSWindowTag* tags,
                         int tagSize); // -2802 when missing
OSStatus PXGetWindowTags(CGSConnection connection, CGSWindow window, CGSWindowTag* tags,
                         int tagSize); // -2802 when missing
// The constants of those names; null when missing.
CFStringRef GetNumberFormatterMaxFractionDigitsKey();
CFStringRef GetNumberFormatterMinFractionDigitsKey();
CFStringRef GetUTTagClassOSType();
CFStringRef GetMDItemPathKey();

// Turns the system Dock's auto-hide on (off) when it is off (on). The set
// operation's error, or 0. No change is announced: no system Dock listens
// on this desktop.
OSStatus EnableSystemDockAutoHide();
OSStatus DisableSystemDockAutoHide();

// ---- Processes and rights -----------------------------------------------

// The name to show for a running process: its bundle name when that is a
// shorter non-empty name than the process name, else the process name, else
// the display name of its application file. The caller releases it.
OSStatus CopyProcessDisplayName(const ProcessSerialNumber* psn, CFStringRef* outName);
// True when the user is an administrator: a member of the group "sudo",
// "admin" or "wheel".
bool IsAdminUser();
// Brings the program to the front and asks for the administrator right
// "example.orrinworks.pelorix.admin" (polkit, with the desktop's
// authentication agent); true only when granted.
bool ObtainAdminAuthorization();

// ---- Resource sounds ------------------------------------------------------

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
