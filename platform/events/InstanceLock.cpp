// The lock of the running copy: an exclusively locked file in a private
// folder of this user, holding the holder's process ID, its Apple Event
// socket and whether it has finished loading. The file stays in place after
// the run (removing it would let a starting copy lock a file that is about to
// vanish); the lock goes with the holder's process, and what the file says is
// read only while its lock is held.
#include "platform/events/Events.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int gLockFd = -1;

// A folder of ours that nobody else may enter; made when missing.
bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool WriteLockText(const char* socket, bool ready) {
    std::string text = std::to_string(getpid()) + "\n" + (socket ? socket : "") + "\n" +
                       (ready ? "ready" : "starting") + "\n";
    // The text goes over the old before the rest is cut, so a second copy
    // never reads an empty lock. No flush to the disk: the lock lives as
    // long as this process, other processes read it from the page cache,
    // and a disk flush costs start-up a fifth of a second on a busy disk.
    return pwrite(gLockFd, text.data(), text.size(), 0) == ssize_t(text.size()) &&
           ftruncate(gLockFd, off_t(text.size())) == 0;
}

// The socket line of a lock file's text (at most one short line is trusted:
// it must be an absolute path without NUL).
std::string SocketFromLockText(int fd) {
    char buffer[1024];
    ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return "";
    buffer[n] = 0;
    char* line = strchr(buffer, '\n');
    if (!line)
        return "";
    char* end = strchr(line + 1, '\n');
    std::string socket(line + 1, end ? size_t(end - line - 1) : strlen(line + 1));
    return socket.size() > 1 && socket[0] == '/' ? socket : "";
}

std::string gSocket;
} // namespace

std::string PXInstanceLockFolder() {
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && runtime[0] == '/' ? std::string(runtime) + "/pelorix"
                                                      : std::string(g_get_tmp_dir()) + "/pelorix-" +
                                                            std::to_string(geteuid());
    return EnsurePrivateFolder(folder) ? folder : "";
}

PXInstanceLockResult PXAcquireInstanceLock(const char* lockName, const char* ownSocket,
                                           std::string* otherSocket) {
    if (gLockFd >= 0)
        return kPXInstanceLockAcquired;
    std::string folder = PXInstanceLockFolder();
    if (folder.empty() || !lockName || !*lockName || strchr(lockName, '/'))
        return kPXInstanceLockFailed;
    std::string path = folder + "/" + lockName;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return kPXInstanceLockFailed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool held = errno == EWOULDBLOCK;
        if (held && otherSocket)
            *otherSocket = SocketFromLockText(fd);
        close(fd);
        return held ? kPXInstanceLockHeld : kPXInstanceLockFailed;
    }
    gLockFd = fd;
    gSocket = ownSocket ? ownSocket : "";
    WriteLockText(ownSocket, false);
    return kPXInstanceLockAcquired;
}

OSStatus PXUpdateInstanceLock(const char* ownSocket, Boolean ready) {
    if (gLockFd < 0)
        return paramErr;
    if (ownSocket)
        gSocket = ownSocket;
    return WriteLockText(gSocket.c_str(), ready) ? noErr : ioErr;
}

void PXReleaseInstanceLock() {
    if (gLockFd < 0)
        return;
    close(gLockFd);
    gLockFd = -1;
    gSocket.clear();
}
