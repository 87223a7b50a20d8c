// The preferences system: keyed property-list values per application domain,
// copied, set, removed and synchronised in the CFPreferences manner.
//
// Two domains exist for an application:
//  - current user, any host: a binary property list
//    $XDG_CONFIG_HOME/pelorix/<application id>.plist, read and written;
//  - any user, current host: the machine-wide property list
//    /etc/xdg/pelorix/<application id>.plist (the folder can be moved with
//    the environment variable PELORIX_SYSTEM_PREFERENCES_DIR), normally read
//    only; a synchronise that cannot write it answers false.
// Other user and host combinations have no storage here: copies answer null,
// sets change nothing and synchronising answers false.
//
// Values set are kept in memory until the domain is synchronised; a
// synchronise reads the file again, applies the pending sets and removals and
// writes the file by the safe save (a new file in the same folder, flushed,
// renamed over the old one, the folder flushed; the old file survives any
// failure; its mode is kept; missing folders above it are made). A missing
// file is an empty domain. A file that cannot be read (no permission, an I/O
// error, too large) or is damaged (not a property list, not a dictionary)
// reads as an empty domain too, but is never written over: a synchronise
// then answers false and keeps the values and pending changes in memory,
// and the first synchronise that reads the file again writes them. Stale
// temporary files of cut-off saves are removed when the user's domain is
// first read.
#pragma once

#include "platform/cf/CF.h"

extern const CFStringRef kCFPreferencesCurrentApplication;
extern const CFStringRef kCFPreferencesAnyApplication;
extern const CFStringRef kCFPreferencesCurrentUser;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyHost;

// The identifier kCFPreferencesCurrentApplication stands for.
#define kPXPreferencesApplicationID "example.orrinworks.pelorix"

// ---- The current user's values, with the machine-wide ones behind them ----
// A copy of the value of key (the caller releases it); the current user's
// domain first, then the machine-wide one; null when neither has it.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// The value as a Boolean (a Boolean, or a number not 0); *keyExistsAndHasValidFormat
// (when given) tells whether it was found in a usable form.
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat);
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat);
// Sets (or, for a null value, removes) key in the current user's domain.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes pending changes of the current user's domain and reads both domains
// again; false when the write failed (the pending changes are then kept).
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

// ---- One domain, named by user and host ----
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID,
                                         CFStringRef userName, CFStringRef hostName);
// keysToFetch null copies every key of the domain. Always a dictionary (empty
// when nothing is stored), owned by the caller.
CFDictionaryRef CFPreferencesCopyMultiple(CFArrayRef keysToFetch, CFStringRef applicationID,
                                          CFStringRef userName, CFStringRef hostName);
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID,
                           CFStringRef userName, CFStringRef hostName);
// Sets every key of keysToSet and removes every key of keysToRemove (either
// may be null) in one request.
void CFPreferencesSetMultiple(CFDictionaryRef keysToSet, CFArrayRef keysToRemove,
                              CFStringRef applicationID, CFStringRef userName,
                              CFStringRef hostName);
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName,
                                 CFStringRef hostName);
// The keys of the domain (the caller releases the array); null when empty.
CFArrayRef CFPreferencesCopyKeyList(CFStringRef applicationID, CFStringRef userName,
                                    CFStringRef hostName);

// ---- For the program's own use ----
// The status of the last failed synchronise of this process (0 when the last
// one succeeded): -61 no permission or read-only volume, -34 disk full,
// -43 missing folder, -36 otherwise; -50 for a domain without storage; the
// read's status when the file could not be read.
OSStatus PXPreferencesLastSynchronizeError();
// The status of the last read of the current user's domain file of the
// application: 0 when it was read or there is no file; -61 or -54 no
// permission, -36 an I/O error or a damaged file.
OSStatus PXPreferencesDomainReadError(CFStringRef applicationID);
// The location of that file (the caller releases it); null for a domain
// without storage.
CFURLRef PXPreferencesCopyDomainFileURL(CFStringRef applicationID);
// Makes the current user's domain file of the application readable and
// writable by its owner when it is not; 0, or the status of the failure
// (-43 when there is no such file).
OSStatus PXPreferencesUnlockDomainFile(CFStringRef applicationID);
// Forgets every cached domain and pending change, as a new process would
// start (tests, and a reload of everything).
void PXPreferencesForgetCache();
