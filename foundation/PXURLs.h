// URLs: the class of a URL by its scheme, completion of the short forms users
// type ("www." and the like), the host name, and opening a URL with its
// default application or a given one, explaining failures to the user.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct FSRef;

enum {
    kURLClassOther = 0,
    kURLClassHTTP = 1,
    kURLClassFTP = 2,
    kURLClassMail = 3,
    kURLClassNews = 4,
    kURLClassTelnet = 5,
    kURLClassGopher = 6,
    kURLClassAFP = 7,
    kURLClassFile = 8,
    kURLClassAt = 9,
};

SInt32 ClassifyURLScheme(CFStringRef string);
// A new string with the scheme added to a short form, or the same string
// retained; null for a null string. The caller releases the result.
CFStringRef CompleteURL(CFStringRef string);
// Both lower-cased for the current locale, then compared as a prefix.
bool StringHasPrefixIgnoringCase(CFStringRef string, CFStringRef prefix);
// The host of the URL, or null when the text is not a URL or has no host.
CFStringRef CopyURLHostName(CFStringRef string);
// Opens the URL with the application: the launch's status (a drop that asks
// for it sounds the alert when it fails); paramErr for a missing argument, a
// text that is not a URL or an application that cannot be named.
OSStatus OpenURLStringWithApplication(CFStringRef url, const FSRef* application);
// Opens the typed text as a URL with its default application, explaining
// why when it cannot; opened tells the caller whether it was opened.
OSStatus OpenURLString(CFStringRef text, bool* opened);
