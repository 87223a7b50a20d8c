// Sending events between programs: process serial numbers, the private
// socket folder, the listener watched from the GLib main context, and the
// sender. A message is one flattened event; the receiver answers with one
// flattened reply when the sender asked for it.
//
// The listener trusts no peer: it accepts only connections from our own user
// (SO_PEERCRED), reads each message without blocking the loop, refuses
// messages whose declared size exceeds the limit before reading them,
// answers malformed or truncated ones with an error, drops connections that
// stall, and sets the sender attributes itself from the socket's credentials.
#include "platform/appleevents/AEInternal.h"

#include <glib-unix.h>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Private attribute that carries the sender's wish for an answer across the socket:
// PXAESendToSocket writes it on the copy it sends, and HandleMessage reads it to decide whether to
// write a reply.
constexpr AEKeyword kReplyRequestedAttr = FourCC("repq");
// Ticks are sixtieths of a second, so 60 * 60 is one minute; DeadlineFor uses it for the default
// and for other negative timeouts.
constexpr long kDefaultTimeoutTicks = 60 * 60;
// Milliseconds. Limits both how long a peer may take to deliver its whole message and how long
// writing the reply to it may take.
constexpr unsigned kStalledPeerMs = 5000;
// Connections open at once, counting those whose handler is still running; with 32 open, the next
// one is hung up on at accept.
constexpr size_t kMaxConnections = 32;

// ---- Process serial numbers ----

bool ReadStartTime(SInt32 pid, UInt32* start) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return false;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Searching from the end matters: for "7 (a) b) S 1 ..." the last parenthesis closes the name,
    // while the first would shift every field after it.
    char* p = std::strrchr(buf, ')'); // the command name may hold spaces and parentheses
    if (!p)
        return false;
    // Fields after the name start with field 3 (state); the start time is field 22.
    int field = 2;
    char* save = nullptr;
    for (char* tok = strtok_r(p + 1, " ", &save); tok; tok = strtok_r(nullptr, " ", &save)) {
        // The counter starts at 2 and is raised before the test, so the first token after the name
        // counts as field 3 and the twentieth as field 22.
        if (++field == 22) {
            *start = UInt32(std::strtoull(tok, nullptr, 10));
            return true;
        }
    }
    return false;
}

// ---- Socket I/O with a deadline ----

long long NowMs() {
    return (long long)(MonotonicSeconds() * 1000.0);
}

// Turns a timeout in ticks into an absolute time on the NowMs clock, or -1 for no limit. 90 ticks
// give now + 90 * 1000 / 60, which is 1500 ms ahead. Being absolute, one deadline can span several
// reads and writes without starting over.
long long DeadlineFor(long ticks) {
    if (ticks == kNoTimeOut)
        return -1;
    if (ticks == kAEDefaultTimeout || ticks < 0)
        ticks = kDefaultTimeoutTicks;
    return NowMs() + (long long)ticks * 1000 / 60;
}

// Waits for the fd; false on timeout.
bool WaitFor(int fd, short events, long long deadline) {
    for (;;) {
        // A poll timeout of -1 waits without limit, which is what a negative deadline asks for.
        int wait = -1;
        if (deadline >= 0) {
            long long left = deadline - NowMs();
            // The deadline is tested before polling, so a timeout of 0 fails here even if the fd
            // is ready.
            if (left <= 0)
                return false;
            // The cap keeps a long wait within an int; when a capped poll runs out, the loop works
            // out the remaining time again and goes on.
            wait = int(left > 1000000 ? 1000000 : left);
        }
        pollfd p = {fd, events, 0};
        int r = poll(&p, 1, wait);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return true; // let the read or write report the failure
    }
}

// Writes all n bytes or fails: errAETimeout when the deadline passes, connectionInvalid when the
// peer is gone. After a failure part of the data may already have been sent, so the connection
// cannot be used for another message.
OSErr WriteAll(int fd, const UInt8* p, size_t n, long long deadline) {
    while (n > 0) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return errAETimeout;
        // MSG_DONTWAIT keeps a full socket buffer from blocking past the deadline, so the waiting
        // is left to WaitFor. MSG_NOSIGNAL turns a vanished peer into an error instead of a
        // SIGPIPE that would end the program.
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return connectionInvalid;
        }
        p += w;
        n -= size_t(w);
    }
    return noErr;
}

// Counterpart of WriteAll: returns noErr only when exactly n bytes have arrived. With n at 0 it
// returns at once without touching the socket, which covers a message with an empty body.
OSErr ReadAll(int fd, UInt8* p, size_t n, long long deadline) {
    while (n > 0) {
        if (!WaitFor(fd, POLLIN, deadline))
            return errAETimeout;
        ssize_t r = recv(fd, p, n, MSG_DONTWAIT);
        // Zero means the peer closed its end; since bytes are still owed here, that is a failure
        // and not a normal end.
        if (r == 0)
            return connectionInvalid;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return connectionInvalid;
        }
        p += r;
        n -= size_t(r);
    }
    return noErr;
}

// Reads one whole message (header, then the declared body) and unflattens it.
OSErr ReadMessage(int fd, long long deadline, AEDesc* out) {
    std::vector<UInt8> buf(pxae::kFlatHeaderSize);
    OSErr err = ReadAll(fd, buf.data(), buf.size(), deadline);
    if (err != noErr)
        return err;
    UInt32 body = pxae::FlatBodyLength(buf.data());
    // Tested before the resize, so a declared length over the limit costs no memory.
    if (Size(body) > kPXAEMaxFlatSize)
        return errAECorruptData;
    buf.resize(pxae::kFlatHeaderSize + body);
    err = ReadAll(fd, buf.data() + pxae::kFlatHeaderSize, body, deadline);
    if (err != noErr)
        return err;
    return AEUnflattenDesc(buf.data(), Size(buf.size()), out);
}

// Flattens the descriptor in full before writing, so a flattening error leaves nothing on the
// wire.
OSErr SendMessage(int fd, const AEDesc* desc, long long deadline) {
    std::vector<UInt8> flat;
    OSStatus err = pxae::FlattenToVector(desc, &flat);
    if (err != noErr)
        return OSErr(err);
    return WriteAll(fd, flat.data(), flat.size(), deadline);
}

// The address of the socket at path; false when the path is too long for one.
bool SocketAddress(const char* path, sockaddr_un* addr) {
    *addr = {};
    addr->sun_family = AF_UNIX;
    // The path needs room for its terminating zero, so a length equal to the size of sun_path is
    // already too long.
    if (std::strlen(path) >= sizeof addr->sun_path)
        return false;
    std::strcpy(addr->sun_path, path);
    return true;
}

// On success the caller owns the descriptor in *out and must close it; on failure *out is left as
// it was.
OSErr ConnectTo(const char* path, int* out) {
    sockaddr_un addr;
    if (!SocketAddress(path, &addr))
        return paramErr;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return connectionInvalid;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // errno is saved first because close may overwrite it.
        int e = errno;
        close(fd);
        // A missing socket file, or one nobody listens on, means the target program is not there
        // to receive; other failures are reported as a broken connection.
        return (e == ENOENT || e == ECONNREFUSED) ? OSErr(procNotFound) : OSErr(connectionInvalid);
    }
    *out = fd;
    return noErr;
}

// ---- The listener ----

struct Connection {
    int fd = -1;
    guint watch = 0;
    guint timer = 0;
    // Bytes received so far. OnConnectionReadable enlarges it to needed for a read, then cuts it
    // back, so between reads its size is the count of real bytes.
    std::vector<UInt8> buf;
    // Total message size known so far: the header alone at first, then header plus body once the
    // header has been read.
    size_t needed = pxae::kFlatHeaderSize;
    UInt32 uid = 0;
    SInt32 pid = 0;
};

// The state of the one listener a program may have; fd is -1 and path is empty while it is not
// listening. The two counters outlive a stop, and PXAEPumpEvents watches them for change.
struct Listener {
    int fd = -1;
    guint watch = 0;
    std::string path;
    // A list, because adding or erasing one connection must not move the others that callbacks
    // point to.
    std::list<Connection> connections;
    long received = 0;
    long refused = 0;
};

Listener gListener;

// Frees c as well: the pointer is dead on return. A callback that is about to return
// G_SOURCE_REMOVE must first zero its own source id here, or the same source would be removed
// twice.
void CloseConnection(Connection* c) {
    if (c->watch)
        g_source_remove(c->watch);
    if (c->timer)
        g_source_remove(c->timer);
    close(c->fd);
    for (auto it = gListener.connections.begin(); it != gListener.connections.end(); ++it) {
        if (&*it == c) {
            gListener.connections.erase(it);
            return;
        }
    }
}

// An error reply for a message that could not be taken as an event.
void SendErrorReply(int fd, OSErr err, const char* text) {
    AppleEvent reply = {typeNull, nullptr};
    if (AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, 0, 0, &reply) != noErr)
        return;
    SInt32 number = err;
    AEPutParamPtr(&reply, keyErrorNumber, typeSInt32, &number, sizeof number);
    AEPutParamPtr(&reply, keyErrorString, typeChar, text, Size(std::strlen(text)));
    SendMessage(fd, &reply, NowMs() + 1000);
    AEDisposeDesc(&reply);
}

// Counts, answers and closes, in that order, because the reply needs the descriptor still open. c
// is gone afterwards.
void Refuse(Connection* c, OSErr err, const char* text) {
    ++gListener.refused;
    SendErrorReply(c->fd, err, text);
    CloseConnection(c);
}

// Replaces whatever the peer claimed about itself by what the socket says.
void SetSenderAttributes(AppleEvent* event, const Connection* c) {
    SInt16 source = kAELocalProcess;
    AEPutAttributePtr(event, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    AEPutAttributePtr(event, keySenderPIDAttr, typeSInt32, &c->pid, sizeof c->pid);
    AEPutAttributePtr(event, keySenderUIDAttr, typeUInt32, &c->uid, sizeof c->uid);
    ProcessSerialNumber psn;
    if (PXGetProcessSerialNumberForPid(c->pid, &psn) == noErr)
        AEPutAttributePtr(event, keyOriginalAddressAttr, typeProcessSerialNumber, &psn, sizeof psn);
}

// Requires an event whose class and ID attributes are both present and four bytes long, so an
// event lacking either is refused before it reaches dispatch.
bool IsWellFormedEvent(const AppleEvent* event) {
    if (pxae::ShapeOf(event) != AEShape::kEvent || event->descriptorType != typeAppleEvent)
        return false;
    DescType t;
    Size n;
    return AESizeOfAttribute(event, keyEventClassAttr, &t, &n) == noErr && n == 4 &&
           AESizeOfAttribute(event, keyEventIDAttr, &t, &n) == noErr && n == 4;
}

// Takes over once the buffer holds a whole message, and ends by closing the connection on both
// paths, so the caller must not use c afterwards. One connection carries one event.
void HandleMessage(Connection* c) {
    AppleEvent event = {typeNull, nullptr};
    OSStatus err = AEUnflattenDesc(c->buf.data(), Size(c->buf.size()), &event);
    if (err != noErr || !IsWellFormedEvent(&event)) {
        AEDisposeDesc(&event);
        // A newer format version is reported as such so the sender can tell it from damage; an
        // event that unflattens but lacks the required shape becomes errAECorruptData.
        Refuse(c, err == errAENewerVersion ? OSErr(errAENewerVersion) : OSErr(errAECorruptData),
               "The message is not a well-formed event.");
        return;
    }
    Boolean wantsReply = false;
    AEGetAttributePtr(&event, kReplyRequestedAttr, typeBoolean, nullptr, &wantsReply, 1, nullptr);
    // Must come before dispatch, so that handlers see the values taken from the socket.
    SetSenderAttributes(&event, c);
    int fd = c->fd;
    // The handler may run a nested loop: the connection's watch is already gone
    // (its callback returns G_SOURCE_REMOVE); stop its timer too.
    if (c->timer)
        g_source_remove(c->timer);
    c->timer = 0;
    // Counted before dispatch, so a PXAEPumpEvents loop already waiting sees the event as received
    // once control returns to it.
    ++gListener.received;
    AppleEvent reply = {typeNull, nullptr};
    pxae::DispatchWithReply(&event, &reply);
    if (wantsReply)
        SendMessage(fd, &reply, NowMs() + kStalledPeerMs);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    CloseConnection(c);
}

// Gathers the message in two stages, header then body, over as many calls as it takes. For a
// declared body of 100 bytes, needed grows from the header size to the header size plus 100 and
// the loop goes on.
gboolean OnConnectionReadable(gint, GIOCondition, gpointer data) {
    Connection* c = static_cast<Connection*>(data);
    for (;;) {
        size_t have = c->buf.size();
        c->buf.resize(c->needed);
        // Asks for no more than the current stage lacks, so the body is not read until its
        // declared length has passed the check.
        ssize_t r = recv(c->fd, c->buf.data() + have, c->needed - have, MSG_DONTWAIT);
        // Nothing more for now: the part received is kept, and the watch fires again when there is
        // more to read.
        if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
            c->buf.resize(have);
            return G_SOURCE_CONTINUE;
        }
        if (r <= 0) {
            c->buf.resize(have);
            c->watch = 0; // removed by returning G_SOURCE_REMOVE
            Refuse(c, errAECorruptData, "The message ended early.");
            return G_SOURCE_REMOVE;
        }
        c->buf.resize(have + size_t(r));
        if (c->buf.size() < c->needed)
            continue;
        // True only at the end of the header stage, since a body above zero raises needed past the
        // header size. An empty body falls through and is handled at once.
        if (c->needed == size_t(pxae::kFlatHeaderSize)) {
            UInt32 body = pxae::FlatBodyLength(c->buf.data());
            if (!pxae::HasFlatMagic(c->buf.data()) || Size(body) > kPXAEMaxFlatSize) {
                c->watch = 0;
                Refuse(c, errAECorruptData, "The message is malformed or too large.");
                return G_SOURCE_REMOVE;
            }
            c->needed = size_t(pxae::kFlatHeaderSize) + body;
            if (body > 0)
                continue;
        }
        // Zeroed because returning G_SOURCE_REMOVE takes the watch away; HandleMessage closes the
        // connection and must not remove it again.
        c->watch = 0;
        HandleMessage(c);
        return G_SOURCE_REMOVE;
    }
}

// Runs once, kStalledPeerMs after accept. Arriving bytes do not restart the timer, so a peer that
// trickles its message is dropped too.
gboolean OnConnectionStalled(gpointer data) {
    Connection* c = static_cast<Connection*>(data);
    c->timer = 0;
    Refuse(c, errAETimeout, "The message did not arrive in time.");
    return G_SOURCE_REMOVE;
}

// The credentials of the peer connected on fd; false when they are unknown
// or the peer runs as another user than our own effective one.
bool OwnUserPeer(int fd, UInt32* uid, SInt32* pid) {
    ucred cred = {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    *uid = cred.uid;
    *pid = cred.pid;
    return cred.uid == geteuid();
}

gboolean OnListenerReadable(gint, GIOCondition, gpointer) {
    for (;;) {
        // The listening socket is non-blocking, so the loop takes the waiting connections one
        // after another and leaves when accept4 has none to give.
        int fd = accept4(gListener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return G_SOURCE_CONTINUE;
        UInt32 uid = 0;
        SInt32 pid = 0;
        if (!OwnUserPeer(fd, &uid, &pid) || gListener.connections.size() >= kMaxConnections) {
            ++gListener.refused; // not a word to a stranger: just hang up
            close(fd);
            continue;
        }
        gListener.connections.emplace_back();
        // This address goes to both callbacks as their data and stays valid until CloseConnection
        // erases the element.
        Connection* c = &gListener.connections.back();
        c->fd = fd;
        c->uid = uid;
        c->pid = pid;
        c->watch =
            g_unix_fd_add(fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnConnectionReadable, c);
        c->timer = g_timeout_add(kStalledPeerMs, OnConnectionStalled, c);
    }
}

gboolean OnPumpTimeout(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

void RemoveSocketAtExit() {
    if (!gListener.path.empty())
        unlink(gListener.path.c_str());
}

// Removes a stale socket at path; dupFNErr when something else is there.
OSErr ClearStaleSocket(const char* path) {
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link, even one to a socket, is not taken for
    // a socket and gives dupFNErr.
    if (lstat(path, &st) != 0)
        return noErr;
    if (!S_ISSOCK(st.st_mode))
        return dupFNErr; // never remove anything but a stale socket
    unlink(path);
    return noErr;
}

// The socket is made under a name of its own and takes its real name only
// once it listens: whoever sees the name appear can connect at once.
OSErr BindListener(const char* path, bool privateMode) {
    const std::string making = std::string(path) + "~";
    sockaddr_un addr;
    // The working name is one character longer than the final one, so if it fits in an address the
    // final path does too.
    if (!SocketAddress(making.c_str(), &addr))
        return paramErr;
    OSErr err = ClearStaleSocket(path);
    if (err == noErr)
        err = ClearStaleSocket(making.c_str());
    if (err != noErr)
        return err;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ioErr;
    // The order counts. In private mode the permissions are narrowed before listen, while no
    // connection is possible yet, and rename comes last. A failure at any step removes the working
    // name and closes the socket.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (privateMode && chmod(making.c_str(), 0600) != 0) || listen(fd, 16) != 0 ||
        rename(making.c_str(), path) != 0) {
        unlink(making.c_str());
        close(fd);
        return ioErr;
    }
    // Recorded only after everything succeeded, so a failed start leaves the listener state
    // untouched and can be tried again.
    gListener.fd = fd;
    gListener.path = path;
    return noErr;
}

} // namespace

// ---- Process serial numbers ----

OSErr PXGetProcessSerialNumberForPid(SInt32 pid, ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    UInt32 start = 0;
    if (pid <= 0 || !ReadStartTime(pid, &start))
        return procNotFound;
    psn->highLongOfPSN = start;
    psn->lowLongOfPSN = UInt32(pid);
    return noErr;
}

// Keeps the result per pid, so /proc is read once and again only when getpid shows a forked child.
// psn may be null.
OSErr PXGetOwnProcessSerialNumber(ProcessSerialNumber* psn) {
    static ProcessSerialNumber own = {0, 0};
    static pid_t ownPid = 0;
    if (ownPid != getpid()) { // again after a fork
        if (PXGetProcessSerialNumberForPid(getpid(), &own) != noErr)
            return procNotFound;
        ownPid = getpid();
    }
    if (psn)
        *psn = own;
    return noErr;
}

// Accepts both spellings of this program: the short form {0, kCurrentProcess} and the full start
// time and pid. Null, or a failed lookup of our own number, gives false.
Boolean PXIsOwnProcess(const ProcessSerialNumber* psn) {
    if (!psn)
        return false;
    if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kCurrentProcess)
        return true;
    ProcessSerialNumber own;
    return PXGetOwnProcessSerialNumber(&own) == noErr && own.highLongOfPSN == psn->highLongOfPSN &&
           own.lowLongOfPSN == psn->lowLongOfPSN;
}

// ---- The socket folder ----

OSErr PXAEGetSocketFolder(char* path, Size pathSize) {
    if (!path || pathSize <= 0)
        return paramErr;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative or missing XDG_RUNTIME_DIR is not used; user 1000 then gets
    // /tmp/pelorix-events-1000, with the user ID keeping users apart in the shared directory.
    std::string folder = (runtime && runtime[0] == '/')
                             ? std::string(runtime) + "/pelorix-events"
                             : "/tmp/pelorix-events-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno == EACCES ? OSErr(permErr) : OSErr(ioErr);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0)
        return ioErr;
    // Ours, a real folder (no link), and closed to everyone else.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return permErr;
    if (Size(folder.size()) >= pathSize)
        return paramErr;
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return noErr;
}

// Sender and receiver both derive the path here, which is how a sender finds its target without a
// registry: {5000, 321} becomes psn-5000-321 in the socket folder.
OSErr PXAEGetSocketPath(const ProcessSerialNumber* psn, char* path, Size pathSize) {
    if (!psn)
        return paramErr;
    ProcessSerialNumber target = *psn;
    // The short form for the current process is replaced by the real number, because the file name
    // must be the one other programs would compute.
    if (target.highLongOfPSN == 0 && target.lowLongOfPSN == kCurrentProcess &&
        PXGetOwnProcessSerialNumber(&target) != noErr)
        return procNotFound;
    char folder[512];
    OSErr err = PXAEGetSocketFolder(folder, sizeof folder);
    if (err != noErr)
        return err;
    int n = std::snprintf(path, size_t(pathSize), "%s/psn-%u-%u", folder,
                          unsigned(target.highLongOfPSN), unsigned(target.lowLongOfPSN));
    // snprintf returns the length it wanted to write, so a value equal to or above pathSize means
    // the path was cut short.
    return (n < 0 || n >= pathSize) ? paramErr : noErr;
}

// ---- Listening ----

OSErr PXAEStartListening(const char* socketPath) {
    char path[512];
    bool standard = socketPath == nullptr;
    if (standard) {
        ProcessSerialNumber own;
        OSErr err = PXGetOwnProcessSerialNumber(&own);
        if (err == noErr)
            err = PXAEGetSocketPath(&own, path, sizeof path);
        if (err != noErr)
            return err;
        socketPath = path;
    }
    // One listener a program: asked again, it is already where it was asked
    // to be, or it cannot be there too.
    if (gListener.fd >= 0)
        return gListener.path == socketPath ? OSErr(noErr) : OSErr(paramErr);
    OSErr err = BindListener(socketPath, standard);
    if (err != noErr)
        return err;
    gListener.watch = g_unix_fd_add(gListener.fd, G_IO_IN, OnListenerReadable, nullptr);
    static bool registered = false;
    // An exit handler cannot be taken back, so starting again after a stop must not add another
    // one.
    if (!registered) {
        std::atexit(RemoveSocketAtExit);
        registered = true;
    }
    return noErr;
}

// Closes the open connections without a reply, then the listener itself. Clearing the path keeps
// the exit handler from unlinking anything later; the counters are kept.
void PXAEStopListening() {
    while (!gListener.connections.empty())
        CloseConnection(&gListener.connections.front());
    if (gListener.watch)
        g_source_remove(gListener.watch);
    if (gListener.fd >= 0)
        close(gListener.fd);
    if (!gListener.path.empty())
        unlink(gListener.path.c_str());
    gListener.watch = 0;
    gListener.fd = -1;
    gListener.path.clear();
}

// An empty string while not listening. The text belongs to the listener, so copy it if it must
// outlast a stop.
const char* PXAEListeningPath() {
    return gListener.path.c_str();
}
long PXAEReceivedEventCount() {
    return gListener.received;
}
long PXAERefusedMessageCount() {
    return gListener.refused;
}

// Runs the main loop until a message is received or refused or the time is up; 30 ticks wait 500
// ms and a negative value counts as 0. Returns only the received ones, so a refusal ends the wait
// with 0.
long PXAEPumpEvents(long timeOutInTicks) {
    long start = gListener.received, refused = gListener.refused;
    bool expired = false;
    long long ms = timeOutInTicks < 0 ? 0 : (long long)timeOutInTicks * 1000 / 60;
    guint timer = g_timeout_add(guint(ms), OnPumpTimeout, &expired);
    while (!expired && gListener.received == start && gListener.refused == refused)
        g_main_context_iteration(nullptr, TRUE);
    // An expired timer has already removed itself. One still pending must go, since it points to a
    // local variable that is about to disappear.
    if (!expired)
        g_source_remove(timer);
    return gListener.received - start;
}

OSErr PXAECheckPeerIsOurUser(int fd) {
    UInt32 uid = 0;
    SInt32 pid = 0;
    return OwnUserPeer(fd, &uid, &pid) ? noErr : permErr;
}

// ---- Sending ----

OSErr PXAESendToSocket(const char* socketPath, const AppleEvent* event, AppleEvent* reply,
                       AESendMode sendMode, long timeOutInTicks) {
    // Done before any check, so the caller holds an empty descriptor, not an old value, whichever
    // error follows.
    if (reply)
        AEInitializeDesc(reply);
    if (!socketPath || !event)
        return paramErr;
    if (pxae::ShapeOf(event) != AEShape::kEvent)
        return errAENotAppleEvent;
    // The low two bits hold the reply mode; the other bits are options and do not matter here.
    int mode = sendMode & 3;
    if (mode != kAENoReply && mode != kAEWaitReply)
        return errAEUnknownSendMode;
    AppleEvent copy = {typeNull, nullptr};
    OSErr err = pxae::Duplicate(event, &copy);
    if (err != noErr)
        return err;
    Boolean wantsReply = mode == kAEWaitReply;
    // Set on a copy, because the caller's event is const and should not gain a transport
    // attribute.
    AEPutAttributePtr(&copy, kReplyRequestedAttr, typeBoolean, &wantsReply, 1);
    // One deadline covers both sending and waiting for the reply, so the time spent on the first
    // is taken from the second.
    long long deadline = DeadlineFor(timeOutInTicks);
    int fd = -1;
    err = ConnectTo(socketPath, &fd);
    if (err == noErr)
        err = SendMessage(fd, &copy, deadline);
    AEDisposeDesc(&copy);
    // A caller that asked to wait but passed no reply still waits, so it learns whether an answer
    // came; the answer is then disposed of.
    if (err == noErr && wantsReply) {
        AppleEvent answer = {typeNull, nullptr};
        err = ReadMessage(fd, deadline, &answer);
        if (err == noErr && pxae::ShapeOf(&answer) != AEShape::kEvent)
            err = errAEReplyNotValid;
        if (err == noErr && reply)
            *reply = answer;
        else
            AEDisposeDesc(&answer);
    }
    if (fd >= 0)
        close(fd);
    return err;
}

// Reads the event's address attribute. A serial number is taken as it is, a pid is looked up, and
// other types or a wrong data size give errAEUnknownAddressType.
static OSErr TargetOf(const AppleEvent* event, ProcessSerialNumber* psn) {
    AEDesc addr = {typeNull, nullptr};
    OSErr err = AEGetAttributeDesc(event, keyAddressAttr, typeWildCard, &addr);
    if (err != noErr)
        return errAEUnknownAddressType;
    if (addr.descriptorType == typeProcessSerialNumber && pxae::DataSize(&addr) == sizeof *psn) {
        std::memcpy(psn, pxae::DataPtr(&addr), sizeof *psn);
    } else if (addr.descriptorType == typeKernelProcessID && pxae::DataSize(&addr) == 4) {
        SInt32 pid;
        std::memcpy(&pid, pxae::DataPtr(&addr), 4);
        err = PXGetProcessSerialNumberForPid(pid, psn);
    } else {
        err = errAEUnknownAddressType;
    }
    AEDisposeDesc(&addr);
    return err;
}

// Dispatches directly instead of through the socket, where the program would be waiting for a
// reply that its own main loop has to produce. Works on a copy, since the source attribute is
// added.
static OSErr SendToSelf(const AppleEvent* event, AppleEvent* reply, bool wantsReply) {
    AppleEvent copy = {typeNull, nullptr};
    OSErr err = pxae::Duplicate(event, &copy);
    if (err != noErr)
        return err;
    SInt16 source = kAESameProcess;
    AEPutAttributePtr(&copy, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    AppleEvent answer = {typeNull, nullptr};
    err = pxae::DispatchWithReply(&copy, &answer);
    AEDisposeDesc(&copy);
    if (wantsReply && reply) {
        *reply = answer;
        return noErr; // the reply carries the handler's error
    }
    AEDisposeDesc(&answer);
    // With no reply descriptor to carry it, the dispatch error is returned to the caller directly.
    return err;
}

// Checks the event, finds the target, then either dispatches within this program or sends to the
// target's socket. Priority, idle and filter arguments are accepted but not used.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority,
             long timeOutInTicks, AEIdleUPP, AEFilterUPP) {
    if (reply)
        AEInitializeDesc(reply);
    if (!event)
        return paramErr;
    if (pxae::ShapeOf(event) != AEShape::kEvent)
        return errAENotAppleEvent;
    int mode = sendMode & 3;
    if (mode != kAENoReply && mode != kAEWaitReply)
        return errAEUnknownSendMode;
    ProcessSerialNumber psn;
    OSErr err = TargetOf(event, &psn);
    if (err != noErr)
        return err;
    // Tested after the target lookup, so an event with an unusable address fails even when it is
    // not to be executed.
    if (sendMode & kAEDontExecute)
        return noErr; // asked only to be recorded, and there is no recorder here
    if (PXIsOwnProcess(&psn))
        return SendToSelf(event, reply, mode == kAEWaitReply);
    char path[512];
    err = PXAEGetSocketPath(&psn, path, sizeof path);
    if (err != noErr)
        return err;
    return PXAESendToSocket(path, event, reply, sendMode, timeOutInTicks);
}
