// Applications, in place of the application calls of Launch Services:
// opening a file with its default application, opening documents with a
// given application, launching an application with arguments, documents and
// an environment, and finding an application by its identifier (the
// desktop-file id, without ".desktop") or its name. Every launch notes the
// new process, so that the process list shows it at once.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/launch/Launch.h"

enum : LSLaunchFlags {
    kLSLaunchAndPrint = 0x00000002,
};

struct LSLaunchFSRefSpec {
    const FSRef* appRef; // null: each item with its default application
    UInt32 numDocs;
    const FSRef* itemRefs;        // numDocs items
    const AEDesc* passThruParams; // not used on this desktop
    LSLaunchFlags launchFlags;
    void* asyncRefCon;
};

struct LSApplicationParameters {
    CFIndex version; // 0
    LSLaunchFlags flags;
    const FSRef* application; // a .desktop file or an executable
    void* asyncLaunchRefCon;
    CFDictionaryRef environment; // CFString names to CFString values, or null
    CFArrayRef argv;             // CFStrings after the program's name, or null
    AppleEvent* initialEvent;    // null, or an event whose '----' lists documents
};

// Opens the item: an application is launched, anything else is opened with
// its default application. An application is a desktop entry, a bundle, or
// an executable file that is a compiled program or a script the user owns
// (see LaunchRules.h); any other file is a document, whatever its mode bits.
// outLaunchedRef (may be null) is the application.
OSStatus LSOpenFSRef(const FSRef* inRef, FSRef* outLaunchedRef);
// Opens the items with the application, or each with its default one.
// kLSLaunchAndPrint gives unimpErr: the desktop has no print request.
OSStatus LSOpenFromRefSpec(const LSLaunchFSRefSpec* inLaunchSpec, FSRef* outLaunchedRef);
// Launches the application with the arguments (passed as they are, never
// through a shell), the environment and the documents of initialEvent.
// outPSN (may be null) is the new process ({0, kNoProcess} when the desktop
// gave no process ID).
OSStatus LSOpenApplication(const LSApplicationParameters* appParams, ProcessSerialNumber* outPSN);
// The application with that identifier (a desktop-file id) or, when no
// identifier is given, that name (the desktop entry's Name, or its file name
// without ".desktop"; a trailing ".app" is ignored). Creators mean nothing
// here: a creator alone finds nothing. kLSApplicationNotFoundErr when none
// is installed; either out argument may be null.
OSStatus LSFindApplicationForInfo(OSType inCreator, CFStringRef inBundleID, CFStringRef inName,
                                  FSRef* outAppRef, CFURLRef* outAppURL);
