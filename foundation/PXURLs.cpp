/*
 * Classifies address strings by their scheme, completes short forms and opens addresses.
 * OpenURLString is the path for typed text: it completes the text, checks that it is a URL, hands
 * it to Launch Services and shows most failures as alerts. OpenURLStringWithApplication takes the
 * address as it stands and leaves errors to its caller. The Copy and Complete functions return
 * strings that the caller releases.
 */
#include "foundation/PXURLs.h"

#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/launch/Launch.h"
#include "platform/resources/StringLists.h"

#include <algorithm>

namespace {

struct SchemePrefix {
    const char* prefix;
    SInt32 urlClass;
};

// Tested in this order; the first match decides.
const SchemePrefix kSchemes[] = {
    {"http:", kURLClassHTTP},     {"https:", kURLClassHTTP},    {"mailto:", kURLClassMail},
    {"ftp:", kURLClassFTP},       {"afp:", kURLClassAFP},       {"news:", kURLClassNews},
    {"telnet:", kURLClassTelnet}, {"gopher:", kURLClassGopher}, {"file:", kURLClassFile},
    {"at:", kURLClassAt},
};

// The length of the longest prefix above ("mailto:", "telnet:", "gopher:").
constexpr size_t kLongestSchemePrefix = 7;

// Whether the count characters begin with prefix (lowercase ASCII), their
// ASCII capitals taken as lowercase.
bool StartsWithIgnoringASCIICase(const UniChar* chars, CFIndex count, const char* prefix) {
    for (CFIndex i = 0; prefix[i]; ++i) {
        // Tested before the read: text shorter than the prefix is no match, and the characters
        // past count may be uninitialised.
        if (i >= count)
            return false;
        UniChar c = chars[i];
        if (c >= 'A' && c <= 'Z')
            c = UniChar(c - 'A' + 'a');
        if (c != UniChar(prefix[i]))
            return false;
    }
    return true;
}

struct ShortForm {
    const char* prefix;
    const char* scheme;
};

const ShortForm kShortForms[] = {
    {"www.", "http://"}, {"ftp.", "ftp://"}, {"news.", "news://"}, {"gopher.", "gopher://"}};

// The last three numbers index this list; the two message numbers go to ShowStandardAlert instead.
constexpr SInt16 kReasonList = 128;
constexpr SInt16 kCannotOpenMessage = 43;
constexpr SInt16 kErrorNumberMessage = 45;
constexpr SInt16 kNothingTyped = 117;
constexpr SInt16 kNotAURL = 98;
constexpr SInt16 kNoApplication = 97;

void ShowURLAlert(SInt16 message, CFStringRef substitution) {
    ShowStandardAlert(kAlertStopAlert, message, 0, kOKButton, 0, 0, false, substitution, true);
}

// The reason's text is fetched first and then substituted into the general "cannot open" message.
void ShowReasonAlert(SInt16 reason) {
    CFRef<CFStringRef> text(PXCopyIndString(kReasonList, reason));
    ShowURLAlert(kCannotOpenMessage, text);
}

} // namespace

SInt32 ClassifyURLScheme(CFStringRef string) {
    // Only the start is looked at, its ASCII letters lowercased: no other
    // character lowercases to the ASCII of a prefix, so nothing of a long
    // address is copied or case-mapped (a dock of many addresses asks this
    // of each while it opens).
    UniChar start[kLongestSchemePrefix];
    const CFIndex count =
        string ? std::min(CFStringGetLength(string), CFIndex(kLongestSchemePrefix)) : 0;
    if (count > 0)
        CFStringGetCharacters(string, CFRangeMake(0, count), start);
    for (const SchemePrefix& s : kSchemes)
        if (StartsWithIgnoringASCIICase(start, count, s.prefix))
            return s.urlClass;
    return kURLClassOther;
}

// Lowercases mutable copies, since CFStringLowercase works in place and the arguments must not
// change. Null arguments or a failed copy count as no match.
bool StringHasPrefixIgnoringCase(CFStringRef string, CFStringRef prefix) {
    if (!string || !prefix)
        return false;
    CFRef<CFMutableStringRef> s(CFStringCreateMutableCopy(nullptr, 0, string));
    CFRef<CFMutableStringRef> p(CFStringCreateMutableCopy(nullptr, 0, prefix));
    if (!s || !p)
        return false;
    CFStringLowercase(s, nullptr);
    CFStringLowercase(p, nullptr);
    return CFStringHasPrefix(s, p);
}

// Text with no short form comes back retained, not copied, so the caller releases the result in
// either case. Null gives null.
CFStringRef CompleteURL(CFStringRef string) {
    if (!string)
        return nullptr;
    for (const ShortForm& f : kShortForms) {
        CFRef<CFStringRef> prefix(
            CFStringCreateWithCString(nullptr, f.prefix, kCFStringEncodingASCII));
        if (StringHasPrefixIgnoringCase(string, prefix)) {
            CFMutableStringRef full = CFStringCreateMutable(nullptr, 0);
            if (!full)
                return nullptr;
            CFStringAppendCString(full, f.scheme, kCFStringEncodingASCII);
            CFStringAppend(full, string);
            return full;
        }
    }
    return static_cast<CFStringRef>(CFRetain(string));
}

// Null when the string does not parse as a URL or the URL has no host.
CFStringRef CopyURLHostName(CFStringRef string) {
    if (!string)
        return nullptr;
    CFRef<CFURLRef> url(CFURLCreateWithString(nullptr, string, nullptr));
    if (!url)
        return nullptr;
    return CFURLCopyHostName(url);
}

OSStatus OpenURLStringWithApplication(CFStringRef urlString, const FSRef* application) {
    if (!urlString || !application)
        return paramErr;
    CFRef<CFURLRef> url(CFURLCreateWithString(nullptr, urlString, nullptr));
    CFRef<CFURLRef> app(CFURLCreateFromFSRef(nullptr, application));
    if (!url || !app)
        return paramErr;
    // The array retains the URL, and the CFRef holders keep the application and the list alive
    // until the launch call returns; the spec itself only borrows them.
    const void* items[] = {url.get()};
    CFRef<CFArrayRef> list(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
    if (!list)
        return memFullErr;
    LSLaunchURLSpec specRec = {app, list, nullptr, kLSLaunchDefaults, nullptr};
    return LSOpenFromURLSpec(&specRec, nullptr);
}

// Returns 0 even when nothing was opened, so callers must look at opened; paramErr is only for
// null arguments, and then opened is not written.
OSStatus OpenURLString(CFStringRef text, bool* opened) {
    if (!text || !opened)
        return paramErr;
    *opened = false;
    if (CFStringGetLength(text) == 0) {
        ShowReasonAlert(kNothingTyped);
        return noErr;
    }
    CFRef<CFStringRef> completed(CompleteURL(text));
    if (!completed)
        return noErr;
    // The colon is required because CFURLCreateWithString also accepts relative references: a bare
    // "example" would parse, though it has no scheme to open it by.
    CFRange colon = CFStringFind(completed, CFSTR(":"), 0);
    CFRef<CFURLRef> url(colon.location == kCFNotFound
                            ? nullptr
                            : CFURLCreateWithString(nullptr, completed, nullptr));
    if (!url) {
        ShowReasonAlert(kNotAURL);
        return noErr;
    }
    OSStatus err = LSOpenCFURLRef(url, nullptr);
    // An unknown type is the one Launch Services error that shows no alert; opened just stays
    // false. A missing application has its own reason text, and other errors are shown by number.
    if (err == noErr) {
        *opened = true;
    } else if (err == kLSApplicationNotFoundErr) {
        ShowReasonAlert(kNoApplication);
    } else if (err != kLSUnknownTypeErr) {
        CFRef<CFStringRef> number(NumToCFString(err));
        ShowURLAlert(kErrorNumberMessage, number);
    }
    return noErr;
}
