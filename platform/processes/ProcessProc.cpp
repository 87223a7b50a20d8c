#include "platform/processes/ProcessesInternal.h"

#include "platform/files/FilesInternal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace pxproc {

namespace {

// The environment and the command line are read whole up to this size;
// anything longer is cut (the variables looked for are near the start).
constexpr size_t kMaxProcFile = 1 << 20;

std::string ProcPath(pid_t pid, const char* leaf) {
    return "/proc/" + std::to_string(int(pid)) + "/" + leaf;
}

bool ReadProcFile(pid_t pid, const char* leaf, std::string* out) {
    int fd = open(ProcPath(pid, leaf).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out->clear();
    char buffer[4096];
    while (out->size() < kMaxProcFile) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out->append(buffer, size_t(n));
    }
    close(fd);
    if (out->size() > kMaxProcFile)
        out->resize(kMaxProcFile);
    return true;
}

// NUL-separated entries.
std::vector<std::string> SplitNul(const std::string& data) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos)
            end = data.size();
        parts.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

double Seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

bool PidOf(const ProcessSerialNumber* psn, pid_t* pid, ProcessSerialNumber* resolved) {
    if (!psn)
        return false;
    ProcessSerialNumber target = *psn;
    if (target.highLongOfPSN == 0 && target.lowLongOfPSN == kCurrentProcess &&
        PXGetOwnProcessSerialNumber(&target) != noErr)
        return false;
    if (target.lowLongOfPSN <= kCurrentProcess)
        return false;
    ProcessSerialNumber now;
    if (PXGetProcessSerialNumberForPid(SInt32(target.lowLongOfPSN), &now) != noErr ||
        now.highLongOfPSN != target.highLongOfPSN)
        return false;
    *pid = pid_t(target.lowLongOfPSN);
    if (resolved)
        *resolved = target;
    return true;
}

bool IsOurUser(pid_t pid) {
    struct stat st;
    return stat(ProcPath(pid, "").c_str(), &st) == 0 && st.st_uid == geteuid();
}

std::string ExecutablePath(pid_t pid) {
    char buffer[4096];
    ssize_t n = readlink(ProcPath(pid, "exe").c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, size_t(n));
    // A replaced executable still runs from its old file.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        return {};
    return path;
}

std::string CommandName(pid_t pid) {
    std::string comm;
    if (!ReadProcFile(pid, "comm", &comm))
        return {};
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0'))
        comm.pop_back();
    return comm;
}

std::vector<std::string> Arguments(pid_t pid) {
    std::string data;
    if (!ReadProcFile(pid, "cmdline", &data))
        return {};
    std::vector<std::string> parts = SplitNul(data);
    if (!parts.empty())
        parts.erase(parts.begin());
    return parts;
}

std::string LaunchedDesktopFile(pid_t pid) {
    if (!IsOurUser(pid))
        return {};
    std::string data;
    if (!ReadProcFile(pid, "environ", &data))
        return {};
    std::string file, filePid;
    for (const std::string& entry : SplitNul(data)) {
        if (entry.rfind("GIO_LAUNCHED_DESKTOP_FILE=", 0) == 0)
            file = entry.substr(strlen("GIO_LAUNCHED_DESKTOP_FILE="));
        else if (entry.rfind("GIO_LAUNCHED_DESKTOP_FILE_PID=", 0) == 0)
            filePid = entry.substr(strlen("GIO_LAUNCHED_DESKTOP_FILE_PID="));
    }
    if (file.empty() || file[0] != '/' || filePid != std::to_string(int(pid)))
        return {};
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return file;
}

namespace {

bool ReadStatNow(pid_t pid, Stat* out) {
    std::string data;
    if (!ReadProcFile(pid, "stat", &data))
        return false;
    // The command name is in parentheses and may hold anything: the fields
    // start after the last ')'.
    size_t close = data.rfind(')');
    if (close == std::string::npos)
        return false;
    std::vector<unsigned long long> fields;
    const char* p = data.c_str() + close + 2;
    // A process that has exited and waits to be reaped (or is being) has
    // ended: it has no windows and nothing can be asked of it.
    if (close + 2 > data.size() || *p == 'Z' || *p == 'X')
        return false;
    while (*p && fields.size() < 24) {
        if (fields.empty() && *p != ' ') { // the state letter
            fields.push_back(0);
            while (*p && *p != ' ')
                ++p;
        } else {
            char* end = nullptr;
            fields.push_back(strtoull(p, &end, 10));
            p = end;
        }
        while (*p == ' ')
            ++p;
    }
    // Fields counted from 3 (state): 4 ppid, 14 utime, 15 stime, 22 start.
    if (fields.size() < 20)
        return false;
    out->parent = pid_t(fields[1]);
    out->cpu = fields[11] + fields[12];
    out->start = fields[19];
    std::string statm;
    unsigned long long pages = 0, resident = 0;
    if (ReadProcFile(pid, "statm", &statm) &&
        sscanf(statm.c_str(), "%llu %llu", &pages, &resident) == 2)
        out->residentBytes = resident * (unsigned long long)sysconf(_SC_PAGESIZE);
    return true;
}

} // namespace

// One launch asks after the same processes many times (whether each is
// shown, its class and launch date for the sort, its parent): while a check
// batch is open each process's status is read once, and a process that ends
// meanwhile is seen so once the batch ends, as files are.
bool ReadStat(pid_t pid, Stat* out) {
    static auto& seen = *new std::map<pid_t, std::pair<bool, Stat>>;
    static UInt64 seenInBatch = 0;
    const UInt64 batch = pxfiles::OpenFileCheckBatch();
    if (batch != seenInBatch) {
        seen.clear();
        seenInBatch = batch;
    }
    if (batch != 0) {
        auto known = seen.find(pid);
        if (known != seen.end()) {
            *out = known->second.second;
            return known->second.first;
        }
    }
    Stat stat;
    const bool ok = ReadStatNow(pid, &stat);
    if (batch != 0)
        seen[pid] = {ok, stat};
    *out = stat;
    return ok;
}

UInt32 LaunchTicks(const Stat& stat) {
    // The start is counted on the boot clock; ticks on the monotonic one.
    double hz = double(sysconf(_SC_CLK_TCK));
    double ago = Seconds(CLOCK_BOOTTIME) - double(stat.start) / hz;
    if (ago < 0)
        ago = 0;
    return TickCount() - UInt32(ago * 60.0);
}

} // namespace pxproc
