/*
 * Answers questions about running applications, switches between and launches them, and builds the
 * Apple Event descriptors that name files. Identity tests compare a process number with
 * gOwnProcess or gFrontProcess. BringProcessToFront asks for the switch, then dispatches events
 * until gFrontProcess agrees or the time is up. Identifier lookups walk the process list and read
 * each process's dictionary first, its bundle location second. Document lists are made item by
 * item, each item an alias or an object specifier wrapped round one.
 */
#include "foundation/PXProcesses.h"

#include "app/PXInit.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXHandles.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "scripting/PXAppleEvents.h"
#include "settings/PXPrefs.h"

#include <cstring>
#include <string>

namespace {

constexpr OSErr kTimeoutErr = -1712; // errAETimeout
constexpr UInt32 kFsRtParID = 1;     // the parent ID of a volume's root

// A comparison that fails counts as "not the same", so callers cannot tell an error from a
// different process.
Boolean Same(const ProcessSerialNumber* a, const ProcessSerialNumber* b) {
    Boolean same = false;
    return SameProcess(a, b, &same) == noErr && same;
}

// The wait of BringProcessToFront; 0 once gFrontProcess names the process.
OSErr WaitUntilFront(const ProcessSerialNumber* psn) {
    // The unsigned subtraction below stays right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x10 it gives 32.
    UInt32 start = TickCount();
    for (;;) {
        // Events have to be dispatched here, because nothing in this loop sets gFrontProcess
        // itself; without them the wait could only run out.
        WaitAndDispatchEvent(16);
        Boolean same = false;
        OSErr err = SameProcess(psn, &gFrontProcess, &same);
        if (err != noErr)
            return err;
        if (same)
            return noErr;
        // Tested after the comparison, so a switch seen on the last pass still succeeds. At 60
        // ticks a second the 180 ticks are three seconds. WakeUpProcess serves as a probe: its
        // failure means the process is gone.
        if (TickCount() - start >= kBringProcessToFrontMaxTicks)
            return WakeUpProcess(psn) == noErr ? kTimeoutErr : OSErr(procNotFound);
    }
}

} // namespace

OSErr GetProcessInfo(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
    OSErr err = GetProcessInformation(psn, info);
    // Only a successful read is patched; after an error info is left as the call left it. The
    // caller sets processInfoLength beforehand.
    if (err == noErr && info->processSignature == 0)
        info->processSignature = FourCC("????");
    return err;
}

ProcessSerialNumber OwnProcessNumber() {
    // The starting value already names this program by the constant; the call replaces it with the
    // real number, which SamePSN can compare with others.
    ProcessSerialNumber own = {0, kCurrentProcess};
    GetCurrentProcess(&own);
    return own;
}

bool IsForegroundProcess(const ProcessSerialNumber& psn, ProcessInfoRec* info) {
    ProcessInfoRec own{};
    ProcessInfoRec* read = info ? info : &own;
    // The length must be set before the read. In a record the caller passes, the name and file
    // pointers are inputs too and must be null or point to storage; the local record has them
    // null.
    read->processInfoLength = sizeof *read;
    return GetProcessInfo(&psn, read) == noErr && !(read->processMode & modeOnlyBackground);
}

UInt32 GetDefaultProcessLaunchDate() {
    return 0;
}

Boolean IsCurrentProcess(const ProcessSerialNumber* psn) {
    return Same(psn, &gOwnProcess);
}

Boolean IsFrontProcess(const ProcessSerialNumber* psn) {
    return Same(psn, &gFrontProcess);
}

OSErr BringProcessToFront(const ProcessSerialNumber* psn, Boolean sendReopen) {
    Boolean same = false;
    // A process already recorded as front returns here, so it gets no reopen request either.
    OSErr err = SameProcess(psn, &gFrontProcess, &same);
    if (err != noErr || same)
        return err;
    PXModalWaitHolder waiting;
    err = SetFrontProcess(psn);
    if (err != noErr)
        return err;
    // Activation has brought the process forward already; a process that
    // takes no reopen request loses nothing by its failure.
    if (sendReopen && gPrefs.ProcessDockSendsReopenAppleEvent)
        SendReopenApplicationEvent(psn);
    return WaitUntilFront(psn);
}

OSErr SendReopenApplicationEvent(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    AEDesc target, event;
    // Both descriptors are made null before anything can fail, so the two disposals at the end are
    // valid on every path, even when event was never created.
    AEInitializeDesc(&target);
    AEInitializeDesc(&event);
    OSErr err = AECreateDesc(typeProcessSerialNumber, psn, sizeof *psn, &target);
    if (err == noErr)
        err = AECreateAppleEvent(kCoreEventClass, kAEReopenApplication, &target,
                                 kAutoGenerateReturnID, 0, &event);
    if (err == noErr)
        err = AESend(&event, nullptr, kAENoReply | kAECanInteract | kAECanSwitchLayer,
                     kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    AEDisposeDesc(&target);
    AEDisposeDesc(&event);
    return err;
}

OSErr LaunchApplicationFSRef(const FSRef* application) {
    if (!application)
        return paramErr;
    // No catalog fields are asked for; the call only turns the FSRef into the FSSpec that the
    // launch block needs.
    FSSpec specRec;
    OSErr err =
        OSErr(FSGetCatalogInfo(application, kFSCatInfoNone, nullptr, nullptr, &specRec, nullptr));
    if (err != noErr)
        return err;
    LaunchParamBlockRec block;
    std::memset(&block, 0, sizeof block);
    block.launchBlockID = extendedBlock;
    block.launchEPBLength = extendedBlockLen;
    block.launchFileFlags = 0;
    // launchContinue keeps this program running after the launch; without it the launch would
    // replace the caller.
    block.launchControlFlags = launchContinue | launchNoFileFlags;
    // The block holds a pointer to the local specRec, which must therefore live until
    // LaunchApplication returns.
    block.launchAppSpec = &specRec;
    block.launchAppParameters = nullptr;
    return LaunchApplication(&block);
}

CFStringRef CopyProcessBundleIdentifier(const ProcessSerialNumber* psn) {
    // A process started from a desktop entry: the entry's desktop-file id.
    const CFRef<CFDictionaryRef> info(ProcessInformationCopyDictionary(psn, 0));
    // The value belongs to the dictionary, which is released on return, so a string is copied and
    // any other type is treated as missing.
    CFTypeRef id = info ? CFDictionaryGetValue(info, CFSTR("CFBundleIdentifier")) : nullptr;
    CFStringRef copy = id && CFGetTypeID(id) == CFStringGetTypeID()
                           ? CFStringCreateCopy(kCFAllocatorDefault, static_cast<CFStringRef>(id))
                           : nullptr;
    if (copy)
        return copy;
    // With no usable identifier in the dictionary, the one at the process's bundle location is
    // tried.
    FSRef location;
    if (GetProcessBundleLocation(psn, &location) != noErr)
        return nullptr;
    return CopyFSRefBundleIdentifier(&location);
}

Boolean IsProcessIdentifierRunning(CFStringRef identifier, ProcessSerialNumber* psn) {
    if (!psn)
        return false;
    // Starting from kNoProcess makes GetNextProcess give the first process; its error at the end
    // of the list ends the loop.
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        const CFRef<CFStringRef> id(CopyProcessBundleIdentifier(&walk));
        // Processes without an identifier are passed over. The out number is written only on a
        // match, so it keeps its old value when the answer is false.
        if (id && CFStringIsEquivalent(id, identifier)) {
            *psn = walk;
            return true;
        }
    }
    return false;
}

Boolean IsPathFinderRunning(ProcessSerialNumber* psn) {
    return IsProcessIdentifierRunning(CFSTR("com.cocoatech.PathFinder"), psn);
}

OSErr SafeAEDisposeDesc(AEDesc* desc) {
    if (!desc)
        return paramErr;
    return AEDisposeDesc(desc);
}

OSErr AECreateEmptyList(AEDesc* list) {
    if (!list)
        return paramErr;
    return AECreateList(nullptr, 0, false, list);
}

namespace {

DescType FileSpecifierClass(const FSRef* ref) {
    // Chooses the class in order: anything unreadable, not a folder, or a bundle or package is a
    // file; of the plain folders left, one whose parent ID is 1 is a volume root.
    UInt32 nodeID = 0;
    Boolean isFolder = false, hasBundleBit = false, isPackage = false;
    if (FSIsBundle(ref, &nodeID, &isFolder, &hasBundleBit, &isPackage, nullptr) != noErr)
        return cFile;
    if (!isFolder || hasBundleBit || isPackage)
        return cFile;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(ref, kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr) == noErr &&
        info.parentDirID == kFsRtParID)
        return cDisk;
    return cFolder;
}

} // namespace

OSErr AECreateFileSpecifier(const FSRef* ref, Boolean aliasOnly, AEDesc* result) {
    if (!ref || !result)
        return paramErr;
    AliasHandle alias = nullptr;
    OSErr err = FSNewAlias(nullptr, ref, &alias);
    if (err != noErr)
        return err;
    AEDesc keyData;
    AEInitializeDesc(&keyData);
    // AECreateDesc gets a bare pointer into the handle and allocates memory itself, which could
    // move an unlocked block.
    HLockHi(Handle(alias));
    err = AECreateDesc(typeAlias, *Handle(alias), GetHandleSize(Handle(alias)),
                       aliasOnly ? result : &keyData);
    HUnlock(Handle(alias));
    // The descriptor has its own copy of the alias data, so the handle can go whether or not the
    // call succeeded.
    SafeDisposeHandle(Handle(alias));
    if (aliasOnly || err != noErr)
        return err;
    // The null container (the value of gNullDescriptor), a local copy since
    // the inputs are disposed.
    AEDesc container;
    AEInitializeDesc(&container);
    // The true argument makes CreateObjSpecifier dispose the container and keyData, so neither is
    // disposed here.
    return CreateObjSpecifier(FileSpecifierClass(ref), &container, formAbsolutePosition, &keyData,
                              true, result);
}

OSErr AddToDocumentList(AEDescList* list, const FSRef* ref, Boolean asObjectSpecifier,
                        Boolean flag) {
    if (!list || !ref)
        return paramErr;
    if (!FSIsFSRefValid(ref))
        return noErr;
    AEDesc item;
    AEInitializeDesc(&item);
    // The flag changes meaning with the form: for a specifier it is aliasOnly, which yields a bare
    // alias after all.
    OSErr err = asObjectSpecifier ? AECreateFileSpecifier(ref, flag, &item)
                                  : OSErr(FSRefToDesc(ref, flag, &item));
    // Index 0 appends to the list. AEPutDesc copies the item, so the local one is disposed in
    // either case.
    if (err == noErr)
        err = AEPutDesc(list, 0, &item);
    AEDisposeDesc(&item);
    return err;
}

namespace {

CFStringRef CreateUTF8String(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// The bundle name of the program's bundle (a program at
// NAME.app/Contents/MacOS/...); null when it has none.
CFStringRef CopyBundleNameOfProgram(const std::string& program) {
    // The last match counts: "/Apps/Foo.app/Contents/MacOS/Foo" gives the folder "/Apps/Foo.app".
    // Each later step passes null on when the one before it failed.
    size_t at = program.rfind("/Contents/MacOS/");
    if (at == std::string::npos)
        return nullptr;
    CFRef<CFStringRef> folder(CreateUTF8String(program.substr(0, at)));
    CFRef<CFURLRef> url(
        folder ? CFURLCreateWithFileSystemPath(nullptr, folder, kCFURLPOSIXPathStyle, true)
               : nullptr);
    CFRef<CFBundleRef> bundle(url ? CFBundleCreate(nullptr, url) : nullptr);
    if (!bundle)
        return nullptr;
    CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleName"));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID())
        return nullptr;
    // The name belongs to the bundle, which is released on return; the retain keeps it alive for
    // the caller.
    return static_cast<CFStringRef>(CFRetain(name));
}

bool StillRuns(const ProcessSerialNumber* psn) {
    // The low half is used as the process ID. Looking that ID up again and comparing the high
    // halves tells the same process from another one now holding the ID.
    ProcessSerialNumber now;
    return PXGetProcessSerialNumberForPid(SInt32(psn->lowLongOfPSN), &now) == noErr &&
           now.highLongOfPSN == psn->highLongOfPSN;
}

} // namespace

OSStatus CopyProcessDisplayName(const ProcessSerialNumber* psn, CFStringRef* outName) {
    if (!psn || !outName)
        return paramErr;
    *outName = nullptr;
    // The out name is already null here, so every failure that follows leaves it null.
    if (!StillRuns(psn))
        return procNotFound;
    SInt32 pid = SInt32(psn->lowLongOfPSN);
    std::string program;
    bool haveProgram = PXCopyProcessExecutablePath(pid, &program);
    // The process's name is its application's (the desktop entry's name for
    // a program the desktop knows), else its program's.
    CFStringRef processName = nullptr;
    if (CopyProcessName(psn, &processName) == noErr && processName) {
        CFRef<CFStringRef> name(processName);
        CFRef<CFStringRef> bundleName(haveProgram ? CopyBundleNameOfProgram(program) : nullptr);
        // With the process name "Editor Helper Tool" (18) and the bundle name "Editor" (6) the
        // bundle name wins; at equal length the process name stays.
        if (bundleName && CFStringGetLength(bundleName) > 0 && name &&
            CFStringGetLength(bundleName) < CFStringGetLength(name))
            name = bundleName;
        if (name) {
            *outName = name.release();
            return noErr;
        }
    }
    if (!haveProgram)
        return procNotFound;
    FSRef ref;
    // Reached only when no process name could be had: the name is then taken from the program file
    // itself.
    OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(program.c_str()), &ref, nullptr);
    if (err != noErr)
        return err;
    *outName = CopyFSRefNameAsCFString(&ref, true);
    return *outName ? OSStatus(noErr) : OSStatus(fnfErr);
}
