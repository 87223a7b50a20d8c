#include "app/PXVersionCheck.h"

#include "app/PXInit.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "foundation/PXURLs.h"
#include "platform/cf/CFRef.h"
#include "platform/core/HostSystem.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <cctype>
#include <cstring>
#include <string>

#define REPORT(err) ReportError((err), "PXVersionCheck", __LINE__)

Boolean gVersionCheckBusy = false;
Boolean gVersionCheckFinished = false;
Boolean gNewerVersionFound = false;
UInt32 gNewerVersion = 0;

namespace {

constexpr SInt16 kAddressListID = 128;
constexpr SInt16 kVersionAddressIndex = 85;
constexpr SInt16 kDownloadPageIndex = 86;
// The texts of the newer-version alert, in list 131.
constexpr SInt16 kNewerMessage = 117, kNewerAskAndStop = 118, kNewerAsk = 125;
constexpr SInt16 kOpenPageButton = 121, kNotNowButton = 120, kStopCheckingButton = 119;
constexpr SInt16 kOpenPageAnswer = 1, kStopCheckingAnswer = 3;

// The first version newer than ours.
constexpr BCDVersion kFirstNewerVersion = kPXProgramVersionBCD + 1;
// A reply is a few hundred bytes; anything past this is not one.
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr UInt32 kReplySeconds = 60;
constexpr size_t kMaxAddressBytes = 255;

constexpr UInt32 kTicksPerWeek = 36288000;
constexpr UInt32 kTicksPerHour = 216000;
constexpr double kSecondsPerTick = 1.0 / 60;

PXDownloadRef gDownload = nullptr;
CFRef<CFMutableDataRef> gReply;
EventLoopTimerRef gDueTimer = nullptr;

struct Language {
    const char* iso;
    int number;
    const char* code; // null: sent as its number
};
// The languages the user agent names, by the desktop's language code.
const Language kLanguages[] = {
    {"en", 0, "EN"},     {"fr", 1, "FR"},     {"de", 2, "DE"},     {"it", 3, "IT"},
    {"nl", 4, "NL"},     {"sv", 5, "SV"},     {"es", 6, "ES"},     {"da", 7, "DA"},
    {"pt", 8, "PT"},     {"nb", 9, "NO"},     {"nn", 9, "NO"},     {"no", 9, "NO"},
    {"he", 10, "HE"},    {"ja", 11, "JP"},    {"ar", 12, "AR"},    {"fi", 13, "FI"},
    {"el", 14, "EL"},    {"is", 15, "IS"},    {"tr", 17, "TR"},    {"hr", 18, "HR"},
    {"zh", 19, "ZH"},    {"ur", 20, "UR"},    {"hi", 21, "HI"},    {"th", 22, "TH"},
    {"ko", 23, "KO"},    {"lt", 24, nullptr}, {"pl", 25, nullptr}, {"hu", 26, nullptr},
    {"et", 27, nullptr}, {"lv", 28, nullptr}, {"fo", 30, nullptr}, {"fa", 31, nullptr},
    {"ru", 32, "RU"},    {"ga", 35, nullptr}, {"sq", 36, nullptr}, {"ro", 37, nullptr},
    {"cs", 38, "CS"},    {"sk", 39, nullptr}, {"sl", 40, nullptr}, {"sr", 42, nullptr},
    {"mk", 43, nullptr}, {"bg", 44, nullptr}, {"uk", 45, nullptr}, {"be", 46, nullptr},
};

// The desktop's language, two letters ("en" for the C locale).
std::string DesktopLanguage() {
    const char* chosen = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(name); value && *value) {
            chosen = value;
            break;
        }
    std::string language;
    for (const char* c = chosen ? chosen : ""; std::isalpha(UInt8(*c)); ++c)
        language += char(std::tolower(UInt8(*c)));
    return language.empty() || language == "c" || language == "posix" ? "en" : language;
}

std::string LanguageCode(const std::string& language) {
    for (const Language& l : kLanguages)
        if (language == l.iso)
            return l.code ? l.code : std::to_string(l.number);
    std::string upper;
    for (char c : language)
        upper += char(std::toupper(UInt8(c)));
    return upper;
}

// The version address as text; empty when missing or too long.
std::string VersionAddress() {
    CFRef<CFStringRef> text(PXCopyIndString(kAddressListID, kVersionAddressIndex));
    char address[kMaxAddressBytes + 1] = "";
    if (!text || !CFStringGetCString(text, address, sizeof address, kCFStringEncodingUTF8))
        return {};
    return address;
}

void Finish(UInt8 status) {
    gReply.reset();
    gVersionCheckFinished = true;
    gPrefs.LastVersionCheckStatus = status;
    TellPrefsWindowVersionCheckChanged();
}

// The reply's version, when the reply is a dictionary with a "Version" text.
bool ReplyVersion(BCDVersion* version) {
    if (!gReply)
        return false;
    CFRef<CFPropertyListRef> list(CFPropertyListCreateWithData(
        nullptr, gReply.get(), kCFPropertyListImmutable, nullptr, nullptr));
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return false;
    CFTypeRef value = CFDictionaryGetValue(CFDictionaryRef(list.get()), CFSTR("Version"));
    Str255 text;
    return value && CFGetTypeID(value) == CFStringGetTypeID() &&
           CFStringGetPascalString(CFStringRef(value), text, sizeof text,
                                   kCFStringEncodingMacRoman) &&
           PStringToBCDVersion(text, version);
}

void Completed() {
    BCDVersion version = 0;
    if (!ReplyVersion(&version)) {
        Finish(kVersionCheckFailed);
        return;
    }
    gPrefs.LastNewVersionFound = version;
    if (version < kFirstNewerVersion) {
        Finish(kVersionCheckUpToDate);
        return;
    }
    gNewerVersionFound = true;
    gNewerVersion = version;
    Finish(kVersionCheckNewerFound);
}

void OfferNewerVersion() {
    Str255 words;
    BCDVersionToPString(gNewerVersion, words);
    CFRef<CFStringRef> version(
        CFStringCreateWithPascalString(nullptr, words, kCFStringEncodingMacRoman));
    const bool stopOffered = gPrefs.AutomaticallyCheckForNewVersions;
    SInt16 answer = ShowStandardAlert(
        kAlertNoteAlert, kNewerMessage, stopOffered ? kNewerAskAndStop : kNewerAsk, kOpenPageButton,
        kNotNowButton, stopOffered ? kStopCheckingButton : 0, true, version, true);
    if (answer == kOpenPageAnswer) {
        CFRef<CFStringRef> page(PXCopyIndString(kAddressListID, kDownloadPageIndex));
        bool opened = false;
        // The opening explains its own failure.
        if (page)
            OpenURLString(page, &opened);
    } else if (answer == kStopCheckingAnswer) {
        // Not an edit of the user's settings: no undo.
        gPrefs.AutomaticallyCheckForNewVersions = false;
        ScheduleVersionCheckAt(false, 0);
    }
}

void DueTimerFired(EventLoopTimerRef, void*) {
    // The pass that follows this wake-up starts the check.
}

void StartDueCheck(UInt32 now) {
    gPrefs.LastVersionCheckStatus = kVersionCheckChecking;
    GetDateTime(&gPrefs.LastCheckedForNewVersionTime);
    if (IsUpdateHostReachable()) {
        StartVersionCheck();
        ScheduleVersionCheckAt(true, now + kTicksPerWeek);
    } else {
        ScheduleVersionCheckAt(true, now + kTicksPerHour);
        gPrefs.LastVersionCheckStatus = kVersionCheckHostUnreachable;
    }
    TellPrefsWindowVersionCheckChanged();
}

} // namespace

OSStatus StartVersionCheck() {
    if (!gVersionCheckAvailable || gVersionCheckBusy)
        return noErr;
    std::string address = VersionAddress();
    if (address.empty())
        return noErr;
    Str255 agent;
    BuildVersionCheckUserAgent(agent);
    PXDownloadOptions options;
    options.url = address;
    options.userAgent.assign(reinterpret_cast<const char*>(agent + 1), agent[0]);
    options.maxBytes = kMaxReplyBytes;
    options.timeoutSeconds = kReplySeconds;
    DisposeVersionCheck();
    if (PXStartDownload(options, VersionCheckNotifier, nullptr, &gDownload) != noErr) {
        gPrefs.LastVersionCheckStatus = kVersionCheckFailed;
        TellPrefsWindowVersionCheckChanged();
        return noErr;
    }
    gVersionCheckBusy = true;
    TellPrefsWindowVersionCheckChanged();
    return noErr;
}

void VersionCheckNotifier(void*, PXDownloadEvent event, const UInt8* bytes, size_t length) {
    switch (event) {
    case kPXDownloadStarted:
        gReply.reset();
        break;
    case kPXDownloadDataAvailable:
        if (!gReply)
            gReply.reset(CFDataCreateMutable(nullptr, 0));
        if (gReply && length > 0)
            CFDataAppendBytes(gReply.get(), bytes, CFIndex(length));
        break;
    case kPXDownloadFailed:
        Finish(kVersionCheckFailed);
        break;
    case kPXDownloadCompleted:
        Completed();
        break;
    }
}

OSStatus AbortVersionCheck() {
    PXAbortDownload(gDownload);
    return noErr;
}

Boolean IsUpdateHostReachable() {
    return PXNetworkAvailable();
}

void BuildVersionCheckUserAgent(Str255 agent) {
    const PXKernelNames system = PXRunningKernel();
    std::string text = std::string("Pelorix ") + kPXProgramVersionString + " (" + system.system +
                       " " + system.release + " " + system.machine + "; " +
                       LanguageCode(DesktopLanguage()) + ")";
    if (text.size() > 255)
        text.resize(255);
    agent[0] = UInt8(text.size());
    memcpy(agent + 1, text.data(), text.size());
}

void ScheduleVersionCheckAt(Boolean scheduled, UInt32 tick) {
    gVersionCheckScheduled = scheduled && gVersionCheckAvailable;
    gNextVersionCheckTick = gVersionCheckScheduled ? tick : 0;
    TellPrefsWindowVersionCheckChanged();
    if (!gVersionCheckScheduled) {
        if (gDueTimer)
            SetEventLoopTimerNextFireTime(gDueTimer, kEventDurationForever);
        return;
    }
    // One tick late, so that the pass it wakes finds the tick passed.
    const double seconds = (double(SInt32(tick - TickCount())) + 1) * kSecondsPerTick;
    const double delay = seconds > 0 ? seconds : 0;
    OSStatus err = gDueTimer ? SetEventLoopTimerNextFireTime(gDueTimer, delay)
                             : InstallEventLoopTimer(GetMainEventLoop(), delay, 0, DueTimerFired,
                                                     nullptr, &gDueTimer);
    REPORT(err);
}

void ServeVersionCheck(UInt32 now) {
    if (!gVersionCheckAvailable)
        return;
    if (gVersionCheckFinished) {
        DisposeVersionCheck();
        gVersionCheckBusy = gVersionCheckFinished = false;
        TellPrefsWindowVersionCheckChanged();
    }
    if (gNewerVersionFound) {
        gNewerVersionFound = false;
        OfferNewerVersion();
    }
    if (gVersionCheckScheduled && SInt32(now - gNextVersionCheckTick) > 0)
        StartDueCheck(now);
}

void DisposeVersionCheck() {
    PXDisposeDownload(gDownload);
    gDownload = nullptr;
    gReply.reset();
}
