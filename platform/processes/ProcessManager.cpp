/*
 * Keeps the list of processes that callers walk with GetNextProcess, and answers questions about
 * one process: its name, file, pid, parent, memory and processor time. The list is rebuilt only
 * when a walk starts, from our own process, the launched ones and those with windows;
 * PXNoteLaunchedProcess adds to it in between. The other queries check the serial number through
 * pxproc::PidOf and read the process's state at that moment. Names and files are worked out from
 * the desktop entry, the executable's path and the command name, in an order that differs from
 * call to call. The two lists are plain globals without a lock.
 */
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/processes/ProcessesInternal.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <libwnck/libwnck.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process list in the order the processes were first seen, and the
// processes the program launched.
std::vector<ProcessSerialNumber> gList;
// Remembers launched processes so that one without windows still enters the list; RefreshList
// drops those that have ended.
std::vector<ProcessSerialNumber> gLaunched;

bool Equal(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

// Replaces the kCurrentProcess constant with our real serial number, so that numbers can be
// compared field by field. Any other value passes unchanged, without a check that such a process
// runs.
bool Normalise(const ProcessSerialNumber* psn, ProcessSerialNumber* out) {
    *out = *psn;
    if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kCurrentProcess)
        return PXGetOwnProcessSerialNumber(out) == noErr;
    return true;
}

// PidOf also compares the high half of the number, so a pid now held by a process with a different
// one does not count as running.
bool Running(const ProcessSerialNumber& psn) {
    pid_t pid;
    return pxproc::PidOf(&psn, &pid);
}

void AddOnce(std::vector<ProcessSerialNumber>& list, const ProcessSerialNumber& psn) {
    for (const ProcessSerialNumber& p : list)
        if (Equal(p, psn))
            return;
    list.push_back(psn);
}

// Collects the present processes in now, then merges them with the old list. With gList holding C,
// A, B and now holding A, C, D, the result is C, A, D: B is dropped, C and A keep their places and
// D goes last. A process that was not launched by us also drops out when its last window closes.
void RefreshList() {
    std::vector<ProcessSerialNumber> now;
    ProcessSerialNumber psn;
    if (PXGetOwnProcessSerialNumber(&psn) == noErr)
        now.push_back(psn);
    gLaunched.erase(std::remove_if(gLaunched.begin(), gLaunched.end(),
                                   [](const ProcessSerialNumber& p) { return !Running(p); }),
                    gLaunched.end());
    for (const ProcessSerialNumber& p : gLaunched)
        AddOnce(now, p);
    for (pid_t pid : pxproc::PidsWithWindows())
        if (PXGetProcessSerialNumberForPid(SInt32(pid), &psn) == noErr)
            AddOnce(now, psn);
    // Keep the order of first sight; newcomers go at the end.
    std::vector<ProcessSerialNumber> list;
    for (const ProcessSerialNumber& p : gList)
        if (std::any_of(now.begin(), now.end(), [&](const auto& n) { return Equal(n, p); }))
            list.push_back(p);
    for (const ProcessSerialNumber& p : now)
        AddOnce(list, p);
    gList.swap(list);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The .app folder of an executable laid out as X.app/Contents/MacOS/exe.
std::string BundleOfExecutable(const std::string& exe) {
    // The last marker in the path counts, and the executable must lie directly in MacOS. For
    // /opt/Foo.app/Contents/MacOS/foo the marker is at 8, and 8 + 4 characters give /opt/Foo.app;
    // /opt/Foo.app/Contents/MacOS/sub/foo gives an empty string.
    const std::string marker = ".app/Contents/MacOS/";
    size_t at = exe.rfind(marker);
    if (at == std::string::npos || exe.find('/', at + marker.size()) != std::string::npos)
        return {};
    return exe.substr(0, at + 4);
}

std::string DesktopEntryName(const std::string& desktopFile) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(desktopFile.c_str());
    if (!info)
        return {};
    const char* name = g_app_info_get_name(G_APP_INFO(info));
    // The name belongs to info, so it is copied before the unref.
    std::string out = name ? name : "";
    g_object_unref(info);
    return out;
}

// The desktop entry of the process: the one it was launched from, else the
// one its windows name.
std::string DesktopFileOf(pid_t pid) {
    std::string desktop = pxproc::LaunchedDesktopFile(pid);
    return desktop.empty() ? pxproc::MatchedDesktopFile(pid) : desktop;
}

// Names come from files and windows of other programs: they are made valid
// UTF-8 and cut to a length a name can have.
std::string Sane(const std::string& name) {
    constexpr size_t kLongestName = 255;
    gchar* valid = g_utf8_make_valid(name.data(), gssize(name.size()));
    std::string out = valid ? valid : "";
    g_free(valid);
    // The cut comes after the repair because replacing bad bytes can make the text longer.
    out.resize(PXUTF8FitLength(out.data(), out.size(), kLongestName));
    return out;
}

std::string NameOf(pid_t pid) {
    std::string desktop = DesktopFileOf(pid);
    std::string name = desktop.empty() ? std::string() : DesktopEntryName(desktop);
    // ExecutablePath is empty when the link cannot be read or the executable was deleted; the
    // command name then serves as the last resort.
    if (name.empty())
        name = BaseName(pxproc::ExecutablePath(pid));
    if (name.empty())
        name = pxproc::CommandName(pid);
    return Sane(name);
}

// The file that stands for the application: its bundle, its desktop entry,
// else its executable.
std::string ApplicationFileOf(pid_t pid) {
    std::string exe = pxproc::ExecutablePath(pid);
    std::string bundle = BundleOfExecutable(exe);
    if (!bundle.empty())
        return bundle;
    std::string desktop = DesktopFileOf(pid);
    return desktop.empty() ? exe : desktop;
}

bool BackgroundOnly(pid_t pid) {
    return pxproc::WindowsOf(pid, true).empty();
}

// Writes a Pascal string: a length byte, then the text without a terminator. With the limit of 31
// bytes the caller's buffer needs room for 32.
void PutName(StringPtr out, const std::string& name) {
    const size_t n = PXUTF8FitLength(name.data(), name.size(), 31);
    out[0] = UInt8(n);
    std::memcpy(out + 1, name.data(), n);
}

void PutApplicationFile(pid_t pid, ProcessInfoRec* info) {
    // Finding the file can mean reading the process's environment and desktop entry, so it is
    // skipped when the caller wants neither form.
    if (!info->processAppSpec && !info->processAppRef)
        return;
    FSRef ref;
    std::string path = ApplicationFileOf(pid);
    bool ok = !path.empty() &&
              FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr;
    // Each requested record is zeroed first, so when no file is found the caller gets zeros
    // instead of old contents; no error is reported for it.
    if (info->processAppRef) {
        std::memset(info->processAppRef, 0, sizeof(FSRef));
        if (ok)
            *info->processAppRef = ref;
    }
    if (info->processAppSpec) {
        std::memset(info->processAppSpec, 0, sizeof(FSSpec));
        if (ok)
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, info->processAppSpec, nullptr);
    }
}

CFStringRef NewString(const std::string& s) {
    return CFStringCreateWithCString(kCFAllocatorDefault, s.c_str(), kCFStringEncodingUTF8);
}

// An empty value, or one that cannot be made into a string, leaves its key out, so readers of the
// dictionary must expect missing keys.
void SetString(CFMutableDictionaryRef dict, CFStringRef key, const std::string& value) {
    if (value.empty())
        return;
    CFRef<CFStringRef> s(NewString(value));
    if (s)
        CFDictionarySetValue(dict, key, s);
}

} // namespace

void PXNoteLaunchedProcess(pid_t pid) {
    ProcessSerialNumber psn;
    if (pid > 0 && PXGetProcessSerialNumberForPid(SInt32(pid), &psn) == noErr) {
        // Going into gLaunched keeps the process through later refreshes; going into gList makes
        // it visible at once to a walk already under way.
        AddOnce(gLaunched, psn);
        AddOnce(gList, psn);
    }
}

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    return PXGetOwnProcessSerialNumber(psn);
}

OSErr GetNextProcess(ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    size_t next = 0;
    // Only {0, kNoProcess} starts a walk and rebuilds the list. Later calls find their place by
    // looking up the number the caller passes back, so no cursor is kept. If gList is A, B, C and
    // B has ended, the call after A starts at index 1, skips B and returns C.
    if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) {
        RefreshList();
    } else {
        ProcessSerialNumber current;
        if (!Normalise(psn, &current))
            return procNotFound;
        auto it = std::find_if(gList.begin(), gList.end(),
                               [&](const auto& p) { return Equal(p, current); });
        // A number that a refresh has since removed ends the walk here and leaves the caller's
        // value unchanged.
        if (it == gList.end())
            return procNotFound;
        next = size_t(it - gList.begin()) + 1;
    }
    // Skip processes that ended since the walk began.
    while (next < gList.size() && !Running(gList[next]))
        ++next;
    // The reset to {0, kNoProcess} means that calling again with the same variable starts a new
    // walk.
    if (next >= gList.size()) {
        *psn = {0, kNoProcess};
        return procNotFound;
    }
    *psn = gList[next];
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
    if (!psn || !info)
        return paramErr;
    pid_t pid;
    ProcessSerialNumber resolved;
    pxproc::Stat stat;
    // ReadStat also turns down a process that has exited but is not yet reaped, so such a process
    // is reported as not found.
    if (!pxproc::PidOf(psn, &pid, &resolved) || !ReadStat(pid, &stat))
        return procNotFound;
    info->processNumber = resolved;
    if (info->processName)
        PutName(info->processName, NameOf(pid));
    info->processType = FourCC("APPL");
    info->processSignature = FourCC("????");
    info->processMode = BackgroundOnly(pid) ? UInt32(modeOnlyBackground) : 0u;
    info->processLocation = nullptr;
    // The field has 32 bits, so larger sizes are capped: 5 GiB resident is reported as 0xFFFFFFFF.
    info->processSize = UInt32(std::min<unsigned long long>(stat.residentBytes, 0xFFFFFFFFu));
    info->processFreeMem = 0;
    info->processLauncher = {0, kNoProcess};
    ProcessSerialNumber parent;
    // Init, pid 1, is not given as a launcher, nor is a parent missing from gList, which is read
    // as it stands without a refresh.
    if (stat.parent > 1 && PXGetProcessSerialNumberForPid(SInt32(stat.parent), &parent) == noErr &&
        std::any_of(gList.begin(), gList.end(), [&](const auto& p) { return Equal(p, parent); }))
        info->processLauncher = parent;
    info->processLaunchDate = LaunchTicks(stat);
    long hz = sysconf(_SC_CLK_TCK);
    // Converts clock ticks to sixtieths of a second, multiplying first to keep the fraction: 250
    // ticks at 100 per second give 250 * 60 / 100 = 150, which is 2.5 seconds.
    info->processActiveTime = UInt32(stat.cpu * 60 / (unsigned long long)(hz > 0 ? hz : 100));
    PutApplicationFile(pid, info);
    return noErr;
}

OSStatus CopyProcessName(const ProcessSerialNumber* psn, CFStringRef* name) {
    if (!psn || !name)
        return paramErr;
    *name = nullptr;
    pid_t pid;
    if (!pxproc::PidOf(psn, &pid))
        return procNotFound;
    std::string text = NameOf(pid);
    if (text.empty())
        return procNotFound;
    *name = NewString(text);
    // The string comes from a Create call, so the caller must release it.
    return *name ? noErr : memFullErr;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location) {
    if (!psn || !location)
        return paramErr;
    pid_t pid;
    if (!pxproc::PidOf(psn, &pid))
        return procNotFound;
    std::string path = BundleOfExecutable(pxproc::ExecutablePath(pid));
    // Unlike ApplicationFileOf, this does not fall back to the executable: a program with neither
    // bundle nor desktop entry gives procNotFound.
    if (path.empty())
        path = DesktopFileOf(pid);
    if (path.empty())
        return procNotFound;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), location, nullptr);
}

CFDictionaryRef ProcessInformationCopyDictionary(const ProcessSerialNumber* psn, UInt32) {
    pid_t pid;
    if (!psn || !pxproc::PidOf(psn, &pid))
        return nullptr;
    // The kCFType callbacks make the dictionary retain its values, so the local references can be
    // released. The caller owns the dictionary itself.
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict)
        return nullptr;
    SInt64 pidValue = pid;
    CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &pidValue));
    if (number)
        CFDictionarySetValue(dict, CFSTR("pid"), number);
    SetString(dict, CFSTR("CFBundleName"), NameOf(pid));
    std::string exe = pxproc::ExecutablePath(pid);
    SetString(dict, CFSTR("CFBundleExecutable"), exe);
    std::string bundle = BundleOfExecutable(exe);
    std::string desktop = DesktopFileOf(pid);
    SetString(dict, CFSTR("BundlePath"), bundle.empty() ? desktop : bundle);
    // An identifier is derived only from a desktop entry, and only when no bundle was found, so it
    // matches the BundlePath set just before.
    if (bundle.empty() && !desktop.empty()) {
        std::string id = BaseName(desktop);
        SetString(dict, CFSTR("CFBundleIdentifier"), id.substr(0, id.size() - strlen(".desktop")));
    }
    CFDictionarySetValue(dict, CFSTR("LSBackgroundOnly"),
                         BackgroundOnly(pid) ? kCFBooleanTrue : kCFBooleanFalse);
    return dict;
}

OSStatus GetProcessPID(const ProcessSerialNumber* psn, pid_t* pid) {
    if (!psn || !pid)
        return paramErr;
    // PidOf writes the pid only when it succeeds, so on procNotFound the caller's variable is
    // unchanged.
    return pxproc::PidOf(psn, pid) ? noErr : procNotFound;
}

OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    return PXGetProcessSerialNumberForPid(SInt32(pid), psn);
}

OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result) {
    if (!a || !b || !result)
        return paramErr;
    // Compares numbers only, so two equal numbers of a process that has ended are still the same
    // process. The result is written only on success.
    ProcessSerialNumber x, y;
    if (!Normalise(a, &x) || !Normalise(b, &y))
        return procNotFound;
    *result = Equal(x, y);
    return noErr;
}

OSErr KillProcess(const ProcessSerialNumber* psn) {
    pid_t pid;
    if (!psn)
        return paramErr;
    if (!pxproc::PidOf(psn, &pid))
        return procNotFound;
    if (!pxproc::IsOurUser(pid))
        return permErr;
    // SIGKILL cannot be caught, so the process gets no chance to save. ESRCH covers one that ended
    // after the PidOf check.
    if (kill(pid, SIGKILL) != 0)
        return errno == ESRCH ? procNotFound : permErr;
    return noErr;
}

OSErr WakeUpProcess(const ProcessSerialNumber* psn) {
    pid_t pid;
    if (!psn)
        return paramErr;
    return pxproc::PidOf(psn, &pid) ? noErr : procNotFound;
}

Boolean PXIsOwnUsersProcess(const ProcessSerialNumber* psn) {
    pid_t pid;
    // Null and ended processes give false; ownership means that the process's /proc directory
    // belongs to our effective user.
    return psn && pxproc::PidOf(psn, &pid) && pxproc::IsOurUser(pid);
}
