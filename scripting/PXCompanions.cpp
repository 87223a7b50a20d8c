#include "scripting/PXCompanions.h"

#include "app/PXInit.h"
#include "app/PXItemRefresh.h"
#include "autodocks/PXProcessLookups.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Launch.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "settings/PXPrefs.h"

#include <vector>

namespace {

// ---- Finding and launching ----

struct Companion {
    CFStringRef file;
    bool running = false;
    ProcessSerialNumber psn = {0, 0};
};
Companion gTrash = {CFSTR("Pelorix Trash.app")};
Companion gHelper = {CFSTR("Pelorix Helper.app")};

// Ticks of one modal pass while waiting for a companion.
constexpr UInt32 kWaitPassTicks = 16;

Boolean Find(const Companion& c, ProcessSerialNumber* psn) {
    FSRef file;
    return GetBundleResourceFSRef(c.file, &file) && IsFSRefRunningProcess(&file, psn);
}

// The modal wait for the companion to run; a quit asked for meanwhile ends
// the program at once.
bool WaitFor(const Companion& c, ProcessSerialNumber* psn) {
    PXModalWaitHolder waiting;
    const EventTime start = GetCurrentEventTime();
    for (;;) {
        if (gQuitRequested)
            QuitApplicationNow(1);
        WaitAndDispatchEvent(kWaitPassTicks);
        if (Find(c, psn))
            return true;
        if (GetCurrentEventTime() - start > kCompanionWaitSeconds)
            return false;
    }
}

OSStatus Launch(Companion& c) {
    ProcessSerialNumber psn;
    if (Find(c, &psn))
        return noErr;
    FSRef file;
    if (!GetBundleResourceFSRef(c.file, &file))
        return fnfErr;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &file));
    LSLaunchURLSpec launch = {url, nullptr, nullptr, kLSLaunchDontSwitch, nullptr};
    OSStatus err = url ? LSOpenFromURLSpec(&launch, nullptr) : OSStatus(fnfErr);
    if (err != noErr)
        return err;
    if (!WaitFor(c, &psn))
        return procNotFound;
    c.running = true;
    c.psn = psn;
    return noErr;
}

OSStatus Quit(Companion& c) {
    ProcessSerialNumber psn;
    OSStatus err = Find(c, &psn) ? PXQuitProcess(&psn) : noErr;
    c.running = false;
    return err;
}

// ---- Sending ----

// Sends the event, made by fill, to the companion when it runs.
template <typename Fill> OSStatus Send(const Companion& c, AEEventID id, Fill fill) {
    ProcessSerialNumber psn;
    if (!Find(c, &psn))
        return noErr;
    AEAddressDesc target = {typeNull, nullptr};
    AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
    OSStatus err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &target);
    if (err == noErr)
        err = AECreateAppleEvent(&c == &gTrash ? kTrashEventClass : kHelperEventClass, id, &target,
                                 kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (err == noErr)
        err = fill(&event);
    if (err == noErr)
        err = AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
    return err;
}

OSStatus NoParameters(AppleEvent*) {
    return noErr;
}

OSStatus SendInterval(AEEventID id) {
    const SInt32 seconds = BadgeCheckIntervalSeconds(gPrefs.UpdateApplicationIcons);
    if (seconds == 0)
        return noErr;
    return Send(gHelper, id,
                [&](AppleEvent* e) { return AEPutParamLong(e, keyCheckInterval, seconds); });
}

// ---- The badge table ----

struct AppBadgeRecord {
    OSType creator;
    CFRef<CFStringRef> bundleIdentifier;
    UInt32 count;
};
std::vector<AppBadgeRecord> gBadges;

bool Matches(const AppBadgeRecord& r, OSType creator, CFStringRef identifier) {
    if (creator && r.creator == creator)
        return true;
    return identifier && r.bundleIdentifier && CFEqual(r.bundleIdentifier, identifier);
}

std::vector<AppBadgeRecord>::iterator FindBadge(OSType creator, CFStringRef identifier) {
    for (auto it = gBadges.begin(); it != gBadges.end(); ++it)
        if (Matches(*it, creator, identifier))
            return it;
    return gBadges.end();
}

void RefreshItems(OSType creator, CFStringRef identifier, UInt32 count) {
    if (identifier)
        SetBadgeCountForBundleID(identifier, count);
    else if (creator)
        SetBadgeCountForTypeCreator(FourCC("APPL"), creator, count);
}

void AddOrUpdateAppBadge(OSType creator, CFStringRef identifier, UInt32 count) {
    auto it = FindBadge(creator, identifier);
    if (it != gBadges.end()) {
        if (it->count == count)
            return;
        it->count = count;
    } else if (creator || identifier) {
        gBadges.push_back({creator, CFRef<CFStringRef>::Retain(identifier), count});
    } else {
        return;
    }
    RefreshItems(creator, identifier, count);
}

void RemoveAppBadge(OSType creator, CFStringRef identifier) {
    auto it = FindBadge(creator, identifier);
    if (it == gBadges.end())
        return;
    gBadges.erase(it);
    RefreshItems(creator, identifier, 0);
}

// Marks an Apple Event as being handled for the scope.
class HandlingAppleEvent {
public:
    HandlingAppleEvent() : was_(gHandlingAppleEvent) { gHandlingAppleEvent = true; }
    ~HandlingAppleEvent() { gHandlingAppleEvent = was_; }
    HandlingAppleEvent(const HandlingAppleEvent&) = delete;
    HandlingAppleEvent& operator=(const HandlingAppleEvent&) = delete;

private:
    Boolean was_;
};

// A descriptor disposed with its scope.
struct ScopedDesc {
    AEDesc d = {typeNull, nullptr};
    ~ScopedDesc() { AEDisposeDesc(&d); }
};

} // namespace

Boolean FindTrashProcess(ProcessSerialNumber* psn) {
    return Find(gTrash, psn);
}
Boolean FindHelperProcess(ProcessSerialNumber* psn) {
    return Find(gHelper, psn);
}
OSStatus LaunchTrashApp() {
    return Launch(gTrash);
}
OSStatus LaunchHelperApp() {
    return Launch(gHelper);
}
OSStatus QuitTrashApp() {
    return Quit(gTrash);
}
OSStatus QuitHelperApp() {
    return Quit(gHelper);
}

OSStatus SendHelperStartSplash() {
    CFStringRef version = CFStringRef(
        CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), CFSTR("CFBundleVersion")));
    return Send(gHelper, kHelperStartSplash, [&](AppleEvent* e) {
        ScopedDesc text;
        OSStatus err = CFStringToDesc(version ? version : CFSTR(""), &text.d);
        return err == noErr ? OSStatus(AEPutParamDesc(e, keyHelperVersion, &text.d)) : err;
    });
}
OSStatus SendHelperStartMonitoring() {
    return Send(gHelper, kHelperStartMonitoring, NoParameters);
}
OSStatus SendHelperStopMonitoring() {
    return Send(gHelper, kHelperStopMonitoring, NoParameters);
}
OSStatus SendHelperStartChecking() {
    return SendInterval(kHelperStartChecking);
}
OSStatus SendHelperCheckInterval() {
    return SendInterval(kHelperCheckInterval);
}
OSStatus SendHelperStopChecking() {
    return Send(gHelper, kHelperStopChecking, NoParameters);
}

SInt32 BadgeCheckIntervalSeconds(SInt32 index) {
    static const SInt32 kSeconds[] = {1, 5, 15, 30, 60, 300, 900, 1800, 3600, 86400};
    const SInt32 count = SInt32(sizeof kSeconds / sizeof kSeconds[0]);
    return index >= 1 && index <= count ? kSeconds[index - 1] : 0;
}

OSErr HandleHelperCountChanged(const AppleEvent* event, AppleEvent*, SRefCon) {
    HandlingAppleEvent handling;
    ScopedDesc app, count;
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &app.d) != noErr ||
        AEGetParamDesc(event, keyBadgeCount, typeWildCard, &count.d) != noErr)
        return noErr;
    OSType creator = 0;
    CFStringRef identifier = nullptr;
    OSStatus err = app.d.descriptorType == typeType ? DescToType(&app.d, &creator)
                                                    : DescToCFString(&app.d, &identifier);
    CFRef<CFStringRef> kept(identifier);
    SInt32 value = 0;
    if (err == noErr && (creator || identifier) && DescToLong(&count.d, &value) == noErr)
        SetAppBadgeCount(creator, identifier, UInt32(value));
    return OSErr(err);
}

OSStatus InstallCompanionEventHandlers() {
    return AEInstallEventHandler(kHelperEventClass, kHelperCountChanged, HandleHelperCountChanged,
                                 0, false);
}

UInt32 FindAppBadgeCount(OSType creator, CFStringRef bundleIdentifier) {
    auto it = FindBadge(creator, bundleIdentifier);
    return it == gBadges.end() ? 0 : it->count;
}

OSStatus SetAppBadgeCount(OSType creator, CFStringRef bundleIdentifier, UInt32 count) {
    if (count == 0)
        RemoveAppBadge(creator, bundleIdentifier);
    else
        AddOrUpdateAppBadge(creator, bundleIdentifier, count);
    return noErr;
}
