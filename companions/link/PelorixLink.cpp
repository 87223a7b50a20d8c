/*
 * Ties a companion program to the dock that launched it. ConnectToPelorix has to succeed first: it
 * stores the launcher in gPelorix, watches for its end and starts listening for events. Handlers
 * set through InstallPelorixHandlers are reached by way of Checked, which passes on only events
 * that come from that process and carry the launch token. SendToPelorix goes the other way and
 * puts the same token on what it sends.
 */
#include "companions/link/PelorixLink.h"

#include "autodocks/PXProcessLookups.h"
#include "foundation/PXFileQueries.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Companions.h"

#include <map>
#include <string>

namespace companion {

namespace {

// Counted from the companion's own bundle: one at A/B/C/Own leads to C, then B, then A.
constexpr int kFoldersUpToPelorix = 3;

ProcessSerialNumber gPelorix = {0, 0};
PelorixEndedProc gEnded = nullptr;

// The real handlers, by event class and ID; the Apple Event Manager itself is given only Checked,
// which looks them up here.
std::map<std::pair<AEEventClass, AEEventID>, AEEventHandlerUPP> gHandlers;

void OnPelorixEnded(SInt32, void*) {
    if (gEnded)
        gEnded();
}

bool SameProcess(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

OSErr Checked(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
    if (!IsFromPelorix(event))
        return errAEPrivilegeError;
    // Stays 0 when the attribute cannot be read; the lookup then finds no handler unless one was
    // set for class 0.
    AEEventClass eventClass = 0;
    AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass,
                      nullptr);
    auto it = gHandlers.find({eventClass, AEEventID(refcon)});
    return it == gHandlers.end() ? OSErr(errAEEventNotHandled) : it->second(event, reply, refcon);
}

} // namespace

Boolean DoesPelorixExist(FSRef* pelorix) {
    CFBundleRef own = CFBundleGetMainBundle();
    CFRef<CFURLRef> url(own ? CFBundleCopyBundleURL(own) : nullptr);
    FSRef ref;
    if (!pelorix || !url || !CFURLGetFSRef(url, &ref))
        return false;
    for (int i = 0; i < kFoldersUpToPelorix; ++i) {
        FSRef parent;
        if (FSGetParent(&ref, &parent) != noErr)
            return false;
        ref = parent;
    }
    *pelorix = ref;
    return true;
}

Boolean IsPelorixRunning(ProcessSerialNumber* psn) {
    FSRef pelorix;
    return DoesPelorixExist(&pelorix) && IsFSRefRunningProcess(&pelorix, psn);
}

// The process that launched this companion, when it runs the program of
// this bundle (its executable, as /proc names it, lies in that bundle).
bool FindLauncher(ProcessSerialNumber* psn) {
    FSRef pelorix, location;
    return DoesPelorixExist(&pelorix) &&
           PXGetProcessSerialNumberForPid(PXOwnLauncherPid(), psn) == noErr &&
           GetProcessBundleLocation(psn, &location) == noErr &&
           FSCompareFSRefs(&location, &pelorix) == noErr;
}

OSStatus ConnectToPelorix(PelorixEndedProc ended) {
    // A companion started without a token, or by another program, gets procNotFound and neither
    // watches nor listens.
    if (PXOwnLaunchToken().empty() || !FindLauncher(&gPelorix))
        return procNotFound;
    // Set before the watch begins, so that OnPelorixEnded finds it however soon the dock ends.
    gEnded = ended;
    OSStatus err = PXWatchProcessEnd(SInt32(gPelorix.lowLongOfPSN), OnPelorixEnded, nullptr);
    return err != noErr ? err : PXAEStartListening(nullptr);
}

const ProcessSerialNumber& PelorixProcess() {
    return gPelorix;
}

// An empty token matches nothing, not even an empty attribute, and the lengths must agree, so a
// mere beginning of the token does not pass.
Boolean EventCarriesToken(const AppleEvent* event, const std::string& token) {
    char carried[64];
    Size size = 0;
    return !token.empty() &&
           AEGetAttributePtr(event, kPXLaunchTokenAttr, typeChar, nullptr, carried, sizeof carried,
                             &size) == noErr &&
           size_t(size) == token.size() &&
           token.compare(0, token.size(), carried, size_t(size)) == 0;
}

OSStatus SendEventWithToken(const ProcessSerialNumber& to, AEEventClass eventClass, AEEventID id,
                            const std::string& token,
                            const std::function<OSStatus(AppleEvent*)>& fill) {
    // All three start as null descriptors, so the disposal at the end works whichever step failed.
    // After the first error the remaining steps are skipped, and an error from fill keeps the
    // event from being sent.
    AEAddressDesc target = {typeNull, nullptr};
    AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
    OSStatus err = AECreateDesc(typeProcessSerialNumber, &to, sizeof to, &target);
    if (err == noErr)
        err = AECreateAppleEvent(eventClass, id, &target, kAutoGenerateReturnID, kAnyTransactionID,
                                 &event);
    if (err == noErr)
        err = AEPutAttributePtr(&event, kPXLaunchTokenAttr, typeChar, token.data(),
                                Size(token.size()));
    if (err == noErr && fill)
        err = fill(&event);
    if (err == noErr)
        err = AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&target);
    return err;
}

Boolean IsFromPelorix(const AppleEvent* event) {
    SInt32 pid = 0;
    ProcessSerialNumber sender;
    return AEGetAttributePtr(event, keySenderPIDAttr, typeSInt32, nullptr, &pid, sizeof pid,
                             nullptr) == noErr &&
           PXGetProcessSerialNumberForPid(pid, &sender) == noErr && SameProcess(sender, gPelorix) &&
           EventCarriesToken(event, PXOwnLaunchToken());
}

OSStatus InstallPelorixHandlers(AEEventClass eventClass, const AEEventID* ids, int count,
                                AEEventHandlerUPP handler) {
    OSStatus err = noErr;
    for (int i = 0; i < count && err == noErr; ++i) {
        // Noted before the installation, so that an event arriving at once finds its handler.
        gHandlers[{eventClass, ids[i]}] = handler;
        // The event ID travels as the refcon, from which Checked rebuilds the key; the handler
        // receives that ID as its refcon too.
        err = AEInstallEventHandler(eventClass, ids[i], Checked, SRefCon(ids[i]), false);
    }
    return err;
}

OSStatus SendToPelorix(AEEventClass eventClass, AEEventID id, EventFiller fill, const void* data) {
    ProcessSerialNumber now;
    // The serial number is looked up anew and compared in both halves, so nothing is sent once the
    // dock has ended or its process ID belongs to a process with another number. The answer is
    // still noErr, and the caller cannot tell that the event was dropped.
    if (PXGetProcessSerialNumberForPid(SInt32(gPelorix.lowLongOfPSN), &now) != noErr ||
        !SameProcess(now, gPelorix))
        return noErr;
    return SendEventWithToken(gPelorix, eventClass, id, PXOwnLaunchToken(),
                              [&](AppleEvent* event) { return fill ? fill(event, data) : noErr; });
}

} // namespace companion
