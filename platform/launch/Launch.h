// Opening documents and URLs with applications, in place of Launch Services:
// the desktop's default application for a URL or file (its scheme handler or
// MIME type, through GIO), or a given application (a .desktop file or an
// executable).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

#include <string>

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

typedef UInt32 LSRolesMask;
enum : LSRolesMask { kLSRolesAll = 0xFFFFFFFF };
// The applications (file URLs of their desktop entries) that open the URL:
// for a file, those registered for its content type, the default one
// first; for any other URL, those of its scheme. An empty array when none
// does; null for a null URL. The caller releases it. roles is not used:
// every application listed may open the item.
CFArrayRef LSCopyApplicationURLsForURL(CFURLRef url, LSRolesMask roles);
// The desktop's default application for the URL (the file URL of its
// desktop entry), as above; null with kLSApplicationNotFoundErr in error
// (when given) when it has none. The caller releases it.
CFURLRef LSCopyDefaultApplicationURLForURL(CFURLRef url, LSRolesMask roles, CFErrorRef* error);

typedef UInt32 LSAcceptanceFlags;
enum : LSAcceptanceFlags { kLSAcceptDefault = 0x00000001 };
// Whether the application target (a .desktop file, a bundle or an
// executable) opens the item: the desktop entry's MimeType key names the
// item's content type or a type it is a kind of; a program that declares no
// types (an executable, an entry without the key) opens anything. roles and
// flags are not used. -50 for a null argument; fnfErr when either cannot be
// named; kLSNotAnApplicationErr when target is no application.
OSStatus LSCanRefAcceptItem(const FSRef* item, const FSRef* target, LSRolesMask roles,
                            LSAcceptanceFlags flags, Boolean* accepts);
// Whether the application (a desktop entry, bundle or program) names the
// content type, or one it is a kind of, in the MimeType list of its desktop
// entry; false for one that names none.
Boolean PXApplicationDeclaresContentType(const FSRef* application, const char* contentType);
// Writes the bytes into a new file of the folder (mode 0600, never replacing
// one), named "Dropped" with the content type's usual extension, then
// " 2", " 3" ... before it when taken; its path in *path.
OSStatus PXWriteDroppedContent(const FSRef* folder, const char* contentType, const void* bytes,
                               size_t length, std::string* path);

// The address a link file holds: a desktop entry of Type=Link (its URL key in
// the "Desktop Entry" group) or an Internet shortcut (the URL key of its
// "InternetShortcut" group). Null for any other file, a damaged one, one over
// 64 KiB, or an empty or non-UTF-8 address. The caller releases it.
CFStringRef PXCopyLinkFileURL(const char* path);
