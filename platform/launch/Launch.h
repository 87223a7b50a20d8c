// Opening documents and URLs with applications, in place of Launch Services:
// the desktop's default application for a URL or file (its scheme handler or
// MIME type, through GIO), or a given application (a .desktop file or an
// executable).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct FSRef;

typedef UInt32 LSLaunchFlags;
enum : LSLaunchFlags {
    kLSLaunchDefaults = 0x00000001,
    kLSLaunchDontSwitch = 0x00000200,
    kLSLaunchNewInstance = 0x00080000,
    kLSLaunchAndHide = 0x00100000,
};

enum : OSStatus {
    kLSUnknownErr = -10810,
    kLSNotAnApplicationErr = -10811,
    kLSDataUnavailableErr = -10813,
    kLSUnknownTypeErr = -10815,
};

struct LSLaunchURLSpec {
    CFURLRef appURL;            // the application; null for each item's default one
    CFArrayRef itemURLs;        // CFURLs to open; may be null
    const void* passThruParams; // not used on this desktop
    LSLaunchFlags launchFlags;
    void* asyncRefCon;
};

// Opens the URL (a file URL or any scheme) with its default application.
// kLSApplicationNotFoundErr when nothing handles it.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL);
// The same for a URI given as UTF-8 text.
OSStatus PXOpenURIWithDefaultApplication(const char* uri);
// Opens the items with the given application, or each with its default one.
OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* specRec, CFURLRef* launchedURL);

// The address a link file holds: a desktop entry of Type=Link (its URL key in
// the "Desktop Entry" group) or an Internet shortcut (the URL key of its
// "InternetShortcut" group). Null for any other file, a damaged one, one over
// 64 KiB, or an empty or non-UTF-8 address. The caller releases it.
CFStringRef PXCopyLinkFileURL(const char* path);
