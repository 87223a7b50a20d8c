// Events between processes: the listener in this test program, senders in
// child processes (our own sender and the pxevent client), peers of another
// user, and messages that are broken on purpose.
#include "platform/appleevents/AENotation.h"
#include "platform/appleevents/AppleEvents.h"
#include "support/Privileges.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The three handlers and the events built by MakeEvent share this class, so an event of this class
// with an id other than 'echo', 'fail' or 'thrw' finds no handler.
constexpr AEEventClass kTestClass = FourCC("PXts");
// Counts handler calls in this process alone. A forked child works on its own copy, so what the
// tests read here is the number of events that really reached the listener side. SetUp puts it
// back to 0.
int gHandled = 0;

// 'echo' answers with its direct object; 'fail' fails with a number and a text.
OSErr EchoHandler(const AppleEvent* event, AppleEvent* reply, SRefCon) {
    ++gHandled;
    AEDesc value;
    // The wildcard type asks for the parameter in whatever type it came, so a list, record or
    // object specifier goes back unconverted. An event without a direct object makes this call
    // fail, and that error becomes the answer.
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeWildCard, &value);
    if (err == noErr)
        err = AEPutParamDesc(reply, keyDirectObject, &value);
    // Reached on both paths, so the handler keeps no descriptor of its own when it returns.
    AEDisposeDesc(&value);
    return err;
}

OSErr FailHandler(const AppleEvent*, AppleEvent* reply, SRefCon) {
    ++gHandled;
    // The length is given without a terminator: "no such dock" has 12 characters. The number
    // travels separately, as the handler's return value, and the sender finds it in the reply
    // under keyErrorNumber.
    AEPutParamPtr(reply, keyErrorString, typeChar, "no such dock", 12);
    return errAENoSuchObject;
}

// 'thrw' throws what its direct object names: 1 a status as the program's
// exception code, 2 out of memory, 3 anything else.
OSErr ThrowingHandler(const AppleEvent* event, AppleEvent*, SRefCon) {
    // Counted before the throw, so a call that ends in an exception still shows in the total.
    ++gHandled;
    // Stays 0 if the parameter cannot be read, which leads to the last throw below.
    SInt32 what = 0;
    AEGetParamPtr(event, keyDirectObject, typeSInt32, nullptr, &what, sizeof what, nullptr);
    // The thrown number itself has to come back in the reply, whereas the other two exceptions are
    // turned into memFullErr and errAEEventFailed.
    if (what == 1)
        throw SInt32(errAENoSuchObject);
    if (what == 2)
        throw std::bad_alloc();
    throw std::runtime_error("a fault in the handler");
}

// The listener runs in the test process and has no thread of its own: a handler runs when the test
// calls PXAEPumpEvents. Senders therefore live in forked children while the parent pumps. A parent
// that merely waited for such a child would leave it without an answer.
class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        gHandled = 0;
        // The zero is the handler's unused reference value, and false puts the entry in the
        // application's table and not the system's. The installation is repeated for each test,
        // which replaces the same entries.
        AEInstallEventHandler(kTestClass, FourCC("echo"), EchoHandler, 0, false);
        AEInstallEventHandler(kTestClass, FourCC("fail"), FailHandler, 0, false);
        AEInstallEventHandler(kTestClass, FourCC("thrw"), ThrowingHandler, 0, false);
    }
    // There is one listener per process, and it refuses to move to another path while it runs.
    // Stopping it here lets the next test start one wherever it needs.
    void TearDown() override { PXAEStopListening(); }

    // Pumps the loop until the child ends; its exit status.
    static int PumpUntilExit(pid_t child) {
        int status = 0;
        // Polls with WNOHANG because the child is usually waiting for a reply that only the pump
        // call below can produce. The bound of 3000 rounds keeps a stuck child from hanging the
        // test run.
        for (int i = 0; i < 3000; ++i) {
            if (waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            PXAEPumpEvents(1);
        }
        // The child overran its rounds. The blocking wait after the kill collects it, so no zombie
        // stays behind, and -1 cannot be mistaken for one of the child's own exit codes.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    static pid_t Fork(const std::function<int()>& body) {
        // Empties the stdio buffers first. Otherwise the child would inherit pending output and
        // the same text could be written twice.
        fflush(nullptr);
        pid_t pid = fork();
        // The child leaves through _exit, so it runs no exit handlers and never goes on with the
        // parent's remaining tests. Its exit code is all that comes back: a failed expectation
        // inside the body is not seen by the parent, which is why the bodies return distinct
        // numbers such as 10 or 11.
        if (pid == 0)
            _exit(body());
        return pid;
    }
};

// The event has no target yet. A caller that uses AESend adds keyAddressAttr first, while
// PXAESendToSocket takes a path instead. The caller owns the returned event.
AppleEvent MakeEvent(AEEventID id, SInt32 value) {
    AppleEvent event;
    AECreateAppleEvent(kTestClass, id, nullptr, kAutoGenerateReturnID, 0, &event);
    AEPutParamPtr(&event, keyDirectObject, typeSInt32, &value, sizeof value);
    return event;
}

TEST_F(Transport, SocketFolderIsPrivateAndNamedByProcessSerialNumber) {
    char folder[512];
    ASSERT_EQ(noErr, PXAEGetSocketFolder(folder, sizeof folder));
    struct stat st;
    ASSERT_EQ(0, lstat(folder, &st));
    // The mask drops the file type bits and leaves the permissions: full access for the owner,
    // none for group and others.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ(geteuid(), st.st_uid);

    ASSERT_EQ(noErr, PXAEStartListening(nullptr));
    ProcessSerialNumber own;
    ASSERT_EQ(noErr, PXGetOwnProcessSerialNumber(&own));
    // The low half of the serial number is the process id. That lets a sender that knows just the
    // pid work out the socket path.
    EXPECT_EQ(UInt32(getpid()), own.lowLongOfPSN);
    char path[512];
    ASSERT_EQ(noErr, PXAEGetSocketPath(&own, path, sizeof path));
    // A null path at the start means the default place, which has to be the very path a sender
    // computes from the serial number.
    EXPECT_STREQ(path, PXAEListeningPath());
    ASSERT_EQ(0, lstat(path, &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // One listener: asked again it is where it was, never quietly elsewhere.
    EXPECT_EQ(noErr, PXAEStartListening(nullptr));
    EXPECT_EQ(noErr, PXAEStartListening(path));
    // Another path while listening is an error, and the line after it checks that the first socket
    // is still the one in use.
    EXPECT_EQ(paramErr, PXAEStartListening((std::string(folder) + "/other").c_str()));
    EXPECT_STREQ(path, PXAEListeningPath());

    // A folder open to others is refused, not used.
    chmod(folder, 0755);
    // The same call succeeded at the top of the test, so the permissions are examined on each call
    // and not just when the folder is made.
    EXPECT_EQ(permErr, PXAEGetSocketFolder(folder, sizeof folder));
    // Restores the mode, since the default listeners of later tests need this folder and would be
    // refused it.
    chmod(folder, 0700);
}

TEST_F(Transport, ReplyCarriesResultOrErrorNumberAndText) {
    ASSERT_EQ(noErr, PXAEStartListening(nullptr));
    ProcessSerialNumber own;
    PXGetOwnProcessSerialNumber(&own);
    // The serial number is read before the fork and copied into the lambda. Asked for inside the
    // child, it would name the child.
    pid_t child = Fork([own] {
        AEAddressDesc target;
        AECreateDesc(typeProcessSerialNumber, &own, sizeof own, &target);
        // Our own serial number is this child's parent: the child sends over the socket.
        AppleEvent event = MakeEvent(FourCC("echo"), 1234), reply;
        AEPutAttributeDesc(&event, keyAddressAttr, &target);
        // The timeout is in ticks of a sixtieth of a second, so 600 is ten seconds.
        if (AESend(&event, &reply, kAEWaitReply, 0, 600, nullptr, nullptr) != noErr)
            return 10;
        SInt32 v = 0;
        if (AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &v, 4, nullptr) ||
            v != 1234)
            return 11;
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
        event = MakeEvent(FourCC("fail"), 0);
        AEPutAttributeDesc(&event, keyAddressAttr, &target);
        // AESend still returns noErr although the handler fails: its result tells whether a reply
        // arrived, and the handler's own error is inside that reply.
        if (AESend(&event, &reply, kAEWaitReply, 0, 600, nullptr, nullptr) != noErr)
            return 12;
        SInt32 number = 0;
        char text[64] = {};
        AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, nullptr);
        // Reads at most 63 bytes into 64 zeroed ones, so strcmp finds a terminator even if the
        // text fills the space.
        AEGetParamPtr(&reply, keyErrorString, typeChar, nullptr, text, 63, nullptr);
        if (number != errAENoSuchObject || std::strcmp(text, "no such dock") != 0)
            return 13;
        // No handler at all: -1708 in the reply.
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
        event = MakeEvent(FourCC("none"), 0);
        AEPutAttributeDesc(&event, keyAddressAttr, &target);
        AESend(&event, &reply, kAEWaitReply, 0, 600, nullptr, nullptr);
        // The variable still holds -1728 from the previous reply. A reply without an error number
        // would leave it so and end in exit code 14.
        AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, nullptr);
        return number == errAEEventNotHandled ? 0 : 14;
    });
    EXPECT_EQ(0, PumpUntilExit(child));
    // 'echo' and 'fail' were counted; 'none' had no handler to count it.
    EXPECT_EQ(2, gHandled);
}

// A handler that throws answers the peer with an error, and the listener
// goes on serving the next event.
TEST_F(Transport, AThrowingHandlerAnswersAnErrorAndTheListenerGoesOn) {
    ASSERT_EQ(noErr, PXAEStartListening(nullptr));
    // Copied into a string that the children inherit through fork, so they can connect by path and
    // need no serial number.
    std::string path = PXAEListeningPath();
    struct Case {
        SInt32 what;
        OSErr answer;
    } cases[] = {{1, errAENoSuchObject}, {2, memFullErr}, {3, errAEEventFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t child = Fork([&] {
            AppleEvent event = MakeEvent(FourCC("thrw"), c.what), reply;
            if (PXAESendToSocket(path.c_str(), &event, &reply, kAEWaitReply, 600) != noErr)
                return 10;
            SInt32 number = 0;
            AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, nullptr);
            // Compares the number in the reply with the one this exception has to become: 1 gives
            // the thrown status, 2 gives memFullErr and 3 gives errAEEventFailed.
            return number == c.answer ? 0 : 11;
        });
        EXPECT_EQ(0, PumpUntilExit(child));
    }
    // A plain echo after the three faults shows that the listener still answers with results and
    // not just with errors.
    pid_t child = Fork([&] {
        AppleEvent event = MakeEvent(FourCC("echo"), 7), reply;
        SInt32 v = 0;
        if (PXAESendToSocket(path.c_str(), &event, &reply, kAEWaitReply, 600) != noErr)
            return 10;
        AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &v, 4, nullptr);
        return v == 7 ? 0 : 11;
    });
    EXPECT_EQ(0, PumpUntilExit(child));
    // Three throwing calls and one echo.
    EXPECT_EQ(4, gHandled);
}

TEST_F(Transport, NoReplySendAndTimeout) {
    ASSERT_EQ(noErr, PXAEStartListening(nullptr));
    std::string path = PXAEListeningPath();
    pid_t child = Fork([path] {
        AppleEvent event = MakeEvent(FourCC("echo"), 5);
        // Exits with 0 on success, as the comparison is false then. With no reply to wait for, the
        // child may be gone before its event has been handled.
        return int(PXAESendToSocket(path.c_str(), &event, nullptr, kAENoReply, 600) != noErr);
    });
    EXPECT_EQ(0, PumpUntilExit(child));
    // The child's exit says nothing about the handler, so pumping goes on until the count moves,
    // for at most 50 rounds.
    for (int i = 0; i < 50 && gHandled == 0; ++i)
        PXAEPumpEvents(2);
    EXPECT_EQ(1, gHandled);

    // Nobody pumps the listener now: the sender gives up after its timeout.
    child = Fork([path] {
        // The kernel completes the connection and takes the bytes while the listener sleeps, so
        // the sender runs into its timeout of 15 ticks, a quarter of a second, and not into a
        // connection error.
        AppleEvent event = MakeEvent(FourCC("echo"), 5), reply;
        OSErr err = PXAESendToSocket(path.c_str(), &event, &reply, kAEWaitReply, 15);
        // Folds another error into an exit code between 100 and 199, because a process can return
        // just eight bits: -1708 would come out as 108.
        return err == errAETimeout ? 0 : 100 + (-err % 100);
    });
    int status = 0;
    // A blocking wait on purpose: PumpUntilExit would serve the event and the timeout would never
    // happen.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
    PXAEPumpEvents(2); // the late event is still served, to nobody
}

TEST_F(Transport, SendingToSelfAndToNobody) {
    // A high half of 0 with kCurrentProcess in the low half names the calling process without its
    // real number. No listener is started and nothing pumps in this test, so the event has to
    // reach the handler directly inside AESend.
    ProcessSerialNumber self = {0, kCurrentProcess};
    AEAddressDesc target;
    AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    AppleEvent event = MakeEvent(FourCC("echo"), 77), reply;
    AEPutAttributeDesc(&event, keyAddressAttr, &target);
    ASSERT_EQ(noErr, AESend(&event, &reply, kAEWaitReply, 0, 60, nullptr, nullptr));
    SInt32 v = 0;
    EXPECT_EQ(noErr, AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, &v, 4, nullptr));
    EXPECT_EQ(77, v);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&target);

    ProcessSerialNumber nobody = {1, 0x7FFFFFF0};
    AECreateDesc(typeProcessSerialNumber, &nobody, sizeof nobody, &target);
    // Setting the attribute again replaces the address, so the same event now goes to a process
    // that does not exist. The failure is AESend's own result, since nobody is there to write a
    // reply.
    AEPutAttributeDesc(&event, keyAddressAttr, &target);
    EXPECT_EQ(procNotFound, AESend(&event, &reply, kAEWaitReply, 0, 60, nullptr, nullptr));
    AEDisposeDesc(&target);
    AEDisposeDesc(&event);
}

// Raw bytes on a fresh connection; the reply the listener sends back, if any.
struct RawPeer {
    int fd = -1;
    // Connects without the library's sender, so a test can put bytes on the wire that form no
    // proper event.
    explicit RawPeer(const char* path) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    ~RawPeer() { close(fd); }
    // With finish set, the writing half is closed: the listener sees the end of the data while the
    // reply can still be read here. Without it the connection stays open, as with a slow or
    // stalled peer.
    void Send(const std::vector<UInt8>& bytes, bool finish) {
        EXPECT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
        if (finish)
            shutdown(fd, SHUT_WR);
    }
    // The error number of the reply, 0 when the listener hung up without one.
    SInt32 ReplyError() {
        // Reads to the end of the stream, so this returns once the listener has closed its side.
        // Call it after pumping, since the listener runs in the same thread.
        std::vector<UInt8> buf;
        UInt8 chunk[4096];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0)
            buf.insert(buf.end(), chunk, chunk + n);
        AppleEvent reply;
        if (AEUnflattenDesc(buf.data(), Size(buf.size()), &reply) != noErr)
            return 0;
        // Stays 0 when the reply has no error number, so a success gives the same result as no
        // reply at all.
        SInt32 number = 0;
        AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, 4, nullptr);
        AEDisposeDesc(&reply);
        return number;
    }
};

std::vector<UInt8> FlatEvent(AEEventID id, bool wantsReply) {
    AppleEvent event = MakeEvent(id, 9);
    // The flag is sent as an attribute inside the flattened event, because raw bytes have no send
    // mode to tell the listener whether an answer is wanted.
    Boolean yes = wantsReply;
    AEPutAttributePtr(&event, FourCC("repq"), typeBoolean, &yes, 1);
    std::vector<UInt8> flat(size_t(AESizeOfFlattenedDesc(&event)));
    AEFlattenDesc(&event, reinterpret_cast<Ptr>(flat.data()), Size(flat.size()), nullptr);
    AEDisposeDesc(&event);
    return flat;
}

TEST_F(Transport, BrokenMessagesAreRefusedAndTheListenerKeepsWorking) {
    ASSERT_EQ(noErr, PXAEStartListening(nullptr));
    const char* path = PXAEListeningPath();
    std::vector<UInt8> good = FlatEvent(FourCC("echo"), true);
    std::vector<UInt8> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<UInt8> badMagic = good;
    // Byte 1 is the X of the leading letters PXAE.
    badMagic[1] = 'Y';
    // The last four bytes are a big-endian length of 0x7FFFFFFF, about two gigabytes, with no body
    // behind it. The listener has to refuse it on the header alone.
    std::vector<UInt8> oversized = {'P', 'X', 'A', 'E', 0, 1, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF};
    std::vector<UInt8> lyingLength = good;
    // Byte 11 is the lowest byte of the length held in bytes 8 to 11.
    lyingLength[11] = UInt8(lyingLength[11] - 3); // the body is longer than it says
    // A well-formed flattened list: it gets past the framing and has to be refused because it is
    // not an event.
    AEDescList list;
    AECreateList(nullptr, 0, false, &list);
    std::vector<UInt8> notAnEvent(size_t(AESizeOfFlattenedDesc(&list)));
    AEFlattenDesc(&list, reinterpret_cast<Ptr>(notAnEvent.data()), Size(notAnEvent.size()),
                  nullptr);
    AEDisposeDesc(&list);
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
    } cases[] = {{"truncated", truncated},     {"bad magic", badMagic},
                 {"oversized", oversized},     {"length lies", lyingLength},
                 {"not an event", notAnEvent}, {"empty", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal count keeps growing over the life of the listener, so each case compares
        // against a fresh reading.
        long refused = PXAERefusedMessageCount();
        RawPeer peer(path);
        peer.Send(c.bytes, true);
        PXAEPumpEvents(60);
        EXPECT_EQ(refused + 1, PXAERefusedMessageCount());
        EXPECT_EQ(errAECorruptData, peer.ReplyError());
        EXPECT_EQ(0, gHandled);
    }
    // A peer that connects and stalls does not hold up the next one.
    RawPeer staller(path);
    // Sends the first two letters of a proper message and leaves the connection open, so the
    // listener can neither accept nor refuse it yet.
    staller.Send({'P', 'X'}, false);
    RawPeer peer(path);
    // Sent without closing the writing half: a whole message is known by its length and needs no
    // end of stream.
    peer.Send(good, false);
    EXPECT_EQ(1, PXAEPumpEvents(120));
    EXPECT_EQ(0, peer.ReplyError()); // echo succeeded: no error number
    EXPECT_EQ(1, gHandled);
}

TEST_F(Transport, PeerOfAnotherUserIsRefused) {
    // The check itself: a peer of our own user passes; a descriptor that is no socket fails.
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    // Both ends of a socket pair belong to this process, so the user ids match.
    EXPECT_EQ(noErr, PXAECheckPeerIsOurUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    int notSocket = open("/dev/null", O_RDONLY);
    EXPECT_EQ(permErr, PXAECheckPeerIsOurUser(notSocket));
    close(notSocket);

    // A listener in a folder that a second user can reach, so that only the
    // credential check stands between that user and the handlers.
    char dir[] = "/tmp/pxae-peer-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    // mkdtemp makes the folder for its owner alone. This and the chmod of the socket below remove
    // the file permission barrier, which would otherwise stop the second user before the
    // credential check ran.
    chmod(dir, 0755);
    std::string path = std::string(dir) + "/sock";
    ASSERT_EQ(noErr, PXAEStartListening(path.c_str()));
    chmod(path.c_str(), 0666);
    std::vector<UInt8> good = FlatEvent(FourCC("echo"), true);
    long refused = PXAERefusedMessageCount();
    pid_t child = Fork([&] {
        // The user changes in the child only, so the test process keeps its own rights. An empty
        // string means success; any other text is the reason, and the child ends with 20.
        if (std::string failure = PXTestBecomeSecondUser(); !failure.empty()) {
            fprintf(stderr, "%s\n", failure.c_str());
            return 20;
        }
        RawPeer peer(path.c_str());
        if (peer.fd < 0)
            return 21;
        // The listener may hang up before the bytes are out. MSG_NOSIGNAL turns that into an error
        // result where a plain write would kill the child with SIGPIPE, and it is why RawPeer's
        // Send is not used.
        send(peer.fd, good.data(), good.size(), MSG_NOSIGNAL);
        UInt8 byte;
        // An end of stream gives 0 and a reset connection gives -1; both count as being turned
        // away.
        return read(peer.fd, &byte, 1) <= 0 ? 0 : 22; // hung up, not a word back
    });
    EXPECT_EQ(0, PumpUntilExit(child));
    EXPECT_EQ(refused + 1, PXAERefusedMessageCount());
    EXPECT_EQ(0, gHandled);
    // Stopped before the folder goes, as rmdir removes only an empty one.
    PXAEStopListening();
    rmdir(dir);
}

std::string ClientPath() {
    std::string bundle = PX_BUNDLE_DIR;
    // Swaps the last path component for the client's place: a bundle at /build/App gives
    // /build/bin/pxevent. The bundle path must not end in a slash, or nothing but the slash would
    // be cut off.
    return bundle.substr(0, bundle.rfind('/')) + "/bin/pxevent";
}

// Runs the pxevent client against this program; its exit status and output.
int RunClient(const std::vector<std::string>& args, std::string* out, std::string* err) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return -1;
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The argument array borrows its pointers from the client path and from args. Both outlive
        // the execv call, which also needs the closing null.
        std::vector<char*> argv;
        std::string client = ClientPath();
        argv.push_back(client.data());
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(client.c_str(), argv.data());
        // Reached only if execv fails. The value lies outside the statuses 0 to 3 that the cases
        // expect, so a client that cannot be started is easy to tell.
        _exit(127);
    }
    // The parent gives up its copies of the writing ends. While one stayed open, the reads below
    // would never see the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    int status = 0;
    // Pumps while the client runs, since it waits for this program's answer. The pipes are drained
    // after the loop, so the client's output has to fit in their buffers; the lines expected here
    // are short.
    for (int i = 0; i < 3000; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        PXAEPumpEvents(1);
    }
    auto slurp = [](int fd, std::string* s) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            s->append(buf, size_t(n));
        close(fd);
    };
    slurp(outPipe[0], out);
    slurp(errPipe[0], err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Transport, ClientExchangesEventsWithTheProgram) {
    ASSERT_EQ(noErr, PXAEStartListening(nullptr));
    std::string pid = std::to_string(getpid());
    // The statuses tell the outcomes apart: 0 for a result, 1 for an error number in the reply, 2
    // for a command line or notation that cannot be used, 3 when nobody listens at the target.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--pid", pid, "PXts", "echo", "{----: [1, \"two\", enum(cDCK), {pnam: 2.5}]}"},
         0,
         "{----: [1, \"two\", enum(cDCK), {pnam: 2.5}]}\n",
         ""},
        {{"--socket", PXAEListeningPath(), "PXts", "echo",
          "{----: obj {want: type(cDCK), "
          "from: null, form: enum(indx), "
          "seld: -1}}"},
         0,
         "{----: obj{want: type(cDCK), from: null, form: enum(indx), seld: -1}}\n",
         ""},
        {{"--pid", pid, "PXts", "fail"}, 1, "", "error -1728: no such dock\n"},
        {{"--pid", pid, "PXts", "echo", "{----: [1,}"}, 2, "", ""},
        {{"PXts", "echo"}, 2, "", ""},
        {{"--pid", pid, "PXt", "echo"}, 2, "", ""},
        // Nothing listens for that process or on that socket: said in words.
        {{"--pid", "999999999", "PXts", "echo"},
         3,
         "",
         "pxevent: no Pelorix is running with process id 999999999\n"},
        {{"--pid", "1", "PXts", "echo"},
         3,
         "",
         "pxevent: no Pelorix is running with process id 1\n"},
        {{"--socket", "/nonexistent/pelorix-events", "PXts", "echo"},
         3,
         "",
         "pxevent: no Pelorix is listening on the socket /nonexistent/pelorix-events\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string out, err;
        EXPECT_EQ(c.status, RunClient(c.args, &out, &err)) << err;
        EXPECT_EQ(c.out, out);
        // The wording is compared where a case gives one or where success must leave the error
        // stream empty. Cases with status 2 leave their message open.
        if (!c.err.empty() || c.status == 0) {
            EXPECT_EQ(c.err, err);
        }
    }
    // Two echoes and one failure. The other command lines ended before any event reached a handler
    // here.
    EXPECT_EQ(3, gHandled);
    // --no-reply returns at once; the event is handled in the program's loop.
    std::string out, err;
    EXPECT_EQ(0, RunClient({"--pid", pid, "--no-reply", "PXts", "echo", "{----: 1}"}, &out, &err));
    for (int i = 0; i < 50 && gHandled < 4; ++i)
        PXAEPumpEvents(2);
    EXPECT_EQ(4, gHandled);
}

TEST(AppleEventNotation, ParsesPrintsAndRefusesBrokenText) {
    // The output is a normal form and may differ from the input: 5000000000 does not fit 32 bits
    // and prints as comp, and 'ID  ' loses its padding while 'a b ' keeps its quotes because of
    // the inner space. Among the refused texts, 99999 is beyond a 16-bit integer and cDCKX has
    // five characters where a type has four.
    struct Case {
        const char* in;
        const char* out; // null: refused
    } cases[] = {
        {"42", "42"},
        {"-7", "-7"},
        {"5000000000", "comp(5000000000)"},
        {"1.5", "1.5"},
        {"\"h\\u00e9\\\"\"", "\"h\xC3\xA9\\\"\""},
        {"[true, false, null]", "[true, false, null]"},
        {"{'ID  ': 3, kocl: type(cDCK), 'a b ': 1}", "{ID: 3, kocl: type(cDCK), 'a b ': 1}"},
        {"obj {want: type(prop), seld: type(pnam)}", "obj{want: type(prop), seld: type(pnam)}"},
        {"shor(5)", "shor(5)"},
        {"TEXT(\"x\")", "TEXT(\"x\")"},
        {"tdta($00ff)", "tdta($00ff)"},
        {"rang{star: 1, stop: 2}", "rang{star: 1, stop: 2}"},
        {"[1, 2", nullptr},
        {"{: 2}", nullptr},
        {"\"open", nullptr},
        {"shor(99999)", nullptr},
        {"1 2", nullptr},
        {"cDCKX(1)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        AEDesc d;
        std::string why;
        OSErr err = PXAEParseDesc(c.in, &d, &why);
        if (!c.out) {
            EXPECT_EQ(errAEBuildSyntaxError, err);
            EXPECT_FALSE(why.empty());
            // A refusal leaves a null descriptor, so there is nothing to dispose of before going
            // on.
            EXPECT_EQ(typeNull, d.descriptorType);
            continue;
        }
        ASSERT_EQ(noErr, err) << why;
        EXPECT_EQ(c.out, PXAEPrintDesc(&d));
        AEDisposeDesc(&d);
    }
    // Nesting is bounded.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    AEDesc d;
    EXPECT_EQ(errAEBuildSyntaxError, PXAEParseDesc(deep, &d, nullptr));
}

} // namespace
