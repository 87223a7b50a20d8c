// The weekly question to the maker's server whether a newer version exists:
// the reply is a small property list whose "Version" is compared with the
// program's own. The transfer runs on the loop's own sources and never
// blocks it; the idle pass starts the due checks, ends finished ones and
// shows the newer-version alert. At most one check runs at a time.
#pragma once

#include "platform/core/Core.h"
#include "platform/network/Downloads.h"

// 'pLVS' LastVersionCheckStatus.
enum : UInt8 {
    kVersionCheckChecking = 0,
    kVersionCheckUpToDate = 1,
    kVersionCheckNewerFound = 2,
    kVersionCheckFailed = 3,
    kVersionCheckHostUnreachable = 4,
};

extern Boolean gVersionCheckBusy;
extern Boolean gVersionCheckFinished;
extern Boolean gNewerVersionFound;
extern UInt32 gNewerVersion;

// Starts one check of the bundle's version address (string 85 of list 128);
// nothing while checks are unavailable or one is running, or when the
// address is missing or too long. 0.
OSStatus StartVersionCheck();
// What the transfer tells the check, as it happens.
void VersionCheckNotifier(void* context, PXDownloadEvent event, const UInt8* bytes, size_t length);
// Ends a running check as failed. 0.
OSStatus AbortVersionCheck();
// Whether the update host can be reached without a connection being made.
Boolean IsUpdateHostReachable();
// "Pelorix 5.9.6 (Linux <release> <machine>; <language>)", as a
// length-prefixed string of at most 255 characters.
void BuildVersionCheckUserAgent(Str255 agent);

// The schedule: checks are due at tick (scheduled), or none are (not); a
// timer wakes the loop at the due tick, so an idle program still checks.
void ScheduleVersionCheckAt(Boolean scheduled, UInt32 tick);
// The idle pass's share: a finished check is ended, a newer version is
// offered, and a due check is started (or put off an hour without a
// network).
void ServeVersionCheck(UInt32 nowTicks);
// Frees a running or finished check (quit, tests).
void DisposeVersionCheck();
