// The preferences domain store: values keep their types across a write and a
// fresh read, the file is a binary property list another reader understands,
// the save replaces the file only when the new one is complete, broken files
// read as empty domains, and the machine-wide domain stands behind the user's.
#include "app/PXClassroomMode.h"
#include "prefs_fixture.h"

#include "platform/files/Files.h"
#include "platform/security/Authority.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>

namespace {

// Exercises the preferences store on real files in each test's own folders. A test sets values,
// synchronises to bring them to the file, and in most cases calls PXPreferencesForgetCache, so
// that the next read has to come from the disk and not from memory. The stored file is then
// compared byte for byte, read back through the store, or given to Python. Failures are forced
// with mode bits, a file-size limit, injected faults and damaged bytes, and the lowered limit, the
// umask and the capabilities are put back right after the call they are meant for.
CFNumberRef Int32(SInt32 v) {
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held; the folder must already be there, as the stream does not make it.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

const CFStringRef kApp = kCFPreferencesCurrentApplication;

// While it lives, the process does not override file permissions even as
// root (the two capabilities leave the effective set and come back after).
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        // If the current sets cannot be read, active_ stays false and the destructor leaves
        // everything as it is.
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the interface splits the 64 capability bits over two structures of 32 bits,
        // so both must be read and written.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // The quotient picks the structure and the remainder the bit: the two capabilities are
        // numbers 1 and 2, so bits 0x2 and 0x4 of the first structure are cleared. The permitted
        // set is left alone, for without it the destructor could not raise them again.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride() {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    // False when the kernel refused one of the calls; a test running as root must check it, since
    // its file modes would then stop nothing.
    bool active() const { return active_; }

private:
    // The 0 stands for the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

} // namespace

using PrefsStore = PrefsFolders;

TEST_F(PrefsStore, ValuesSurviveASynchroniseAndAFreshReadWithTheirTypes) {
    CFRef<CFNumberRef> minusOne(Int32(-1));
    double scale = 1.25;
    CFRef<CFNumberRef> real(CFNumberCreate(nullptr, kCFNumberFloat64Type, &scale));
    // A number and a string together, so that the types inside an array are tested too.
    const void* items[] = {minusOne.get(), CFSTR("two")};
    CFRef<CFArrayRef> array(CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks));
    CFPreferencesSetAppValue(CFSTR("Number"), minusOne, kApp);
    CFPreferencesSetAppValue(CFSTR("Real"), real, kApp);
    CFPreferencesSetAppValue(CFSTR("Flag"), kCFBooleanTrue, kApp);
    CFPreferencesSetAppValue(CFSTR("List"), array, kApp);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));

    PXPreferencesForgetCache(); // as a new process
    CFRef<CFPropertyListRef> number(CFPreferencesCopyAppValue(CFSTR("Number"), kApp));
    ASSERT_TRUE(number && CFGetTypeID(number) == CFNumberGetTypeID());
    SInt32 n = 0;
    EXPECT_TRUE(CFNumberGetValue(CFNumberRef(number.get()), kCFNumberSInt32Type, &n));
    EXPECT_EQ(n, -1);
    CFRef<CFPropertyListRef> r(CFPreferencesCopyAppValue(CFSTR("Real"), kApp));
    // 1.25 has to come back as a floating-point number and not merely as some number.
    ASSERT_TRUE(r && CFNumberIsFloatType(CFNumberRef(r.get())));
    // Starts false, so that the call itself must report that the key held a usable Boolean.
    Boolean valid = false;
    EXPECT_TRUE(CFPreferencesGetAppBooleanValue(CFSTR("Flag"), kApp, &valid));
    EXPECT_TRUE(valid);
    CFRef<CFPropertyListRef> list(CFPreferencesCopyAppValue(CFSTR("List"), kApp));
    EXPECT_TRUE(list && CFEqual(list, array));
    CFRef<CFArrayRef> keys(
        CFPreferencesCopyKeyList(kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    ASSERT_TRUE(keys);
    // Exactly the four keys set above, with nothing added by the store.
    EXPECT_EQ(CFArrayGetCount(keys), 4);

    // Another reader sees a binary property list with the same values.
    EXPECT_EQ(Python("import plistlib,sys\n"
                     "b=open(sys.argv[1],'rb').read()\n"
                     "d=plistlib.loads(b)\n"
                     "print(b[:8]==b'bplist00', d['Number'], d['Real'], d['Flag'], d['List'])\n",
                     UserDomainPath()),
              "True -1 1.25 True [-1, 'two']");
}

// One call both sets and removes; a key in neither list, here Old, keeps its value.
TEST_F(PrefsStore, SetMultipleRemovesListedKeysAndLeavesOthersAlone) {
    CFRef<CFNumberRef> one(Int32(1));
    CFPreferencesSetAppValue(CFSTR("Old"), one, kApp);
    CFPreferencesSetAppValue(CFSTR("Gone"), one, kApp);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));

    CFRef<CFMutableDictionaryRef> set(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(set, CFSTR("New"), one);
    // NeverThere was not stored, which shows that removing a missing key does no harm to the rest.
    const void* gone[] = {CFSTR("Gone"), CFSTR("NeverThere")};
    CFRef<CFArrayRef> removals(CFArrayCreate(nullptr, gone, 2, &kCFTypeArrayCallBacks));
    CFPreferencesSetMultiple(set, removals, kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
    PXPreferencesForgetCache();

    // A null key list asks for all keys of the domain.
    CFRef<CFDictionaryRef> all(
        CFPreferencesCopyMultiple(nullptr, kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    EXPECT_TRUE(CFDictionaryContainsKey(all, CFSTR("Old")));
    EXPECT_TRUE(CFDictionaryContainsKey(all, CFSTR("New")));
    EXPECT_FALSE(CFDictionaryContainsKey(all, CFSTR("Gone")));
}

TEST_F(PrefsStore, SaveKeepsTheModeAndLeavesNoTemporaryFile) {
    CFRef<CFNumberRef> one(Int32(1));
    CFPreferencesSetAppValue(CFSTR("A"), one, kApp);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
    // A new file gets 0600, so a 0640 found after the next save can only have been carried over
    // from the old file.
    ASSERT_EQ(chmod(UserDomainPath().c_str(), 0640), 0);
    // A second change is needed, as a synchronise with nothing pending writes nothing.
    CFPreferencesSetAppValue(CFSTR("B"), one, kApp);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
    struct stat info;
    ASSERT_EQ(stat(UserDomainPath().c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The listing must show the stored file alone; a temporary file left by the save would appear
    // beside it.
    EXPECT_EQ(Python("import os,sys\nprint(sorted(os.listdir(os.path.dirname(sys.argv[1]))))",
                     UserDomainPath()),
              "['example.orrinworks.pelorix.plist']");
}

TEST_F(PrefsStore, AFailedWriteKeepsTheOldFileAndReportsTheFailure) {
    CFRef<CFNumberRef> one(Int32(1));
    CFPreferencesSetAppValue(CFSTR("Kept"), one, kApp);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
    std::string before = ReadAll(UserDomainPath());

    // A write that cannot complete: the file-size limit stops it half-way.
    std::string big(200000, 'x');
    // 200000 bytes are far above the limit of 4096 set below, so the new file cannot be completed.
    CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, big.c_str(), kCFStringEncodingUTF8));
    CFPreferencesSetAppValue(CFSTR("Big"), text, kApp);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit keeps its value, since an ordinary process
    // could not raise it again.
    struct rlimit small = {4096, old.rlim_max};
    // By default this signal ends the process; when it is ignored, the write fails with an error
    // that the store can report.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, because the limit holds for every file this process
    // writes, including the script for Python.
    Boolean ok = CFPreferencesAppSynchronize(kApp);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(ok);
    EXPECT_EQ(PXPreferencesLastSynchronizeError(), ioErr);
    EXPECT_EQ(ReadAll(UserDomainPath()), before);
    EXPECT_EQ(Python("import os,sys\nprint(len(os.listdir(os.path.dirname(sys.argv[1]))))",
                     UserDomainPath()),
              "1");
    // The change is still pending and is written by the next synchronise.
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
    PXPreferencesForgetCache();
    CFRef<CFPropertyListRef> back(CFPreferencesCopyAppValue(CFSTR("Big"), kApp));
    EXPECT_TRUE(back && CFEqual(back, text));
}

// A stored file that cannot be read is never written over: the synchronise
// fails, the file keeps every byte, and the pending change is written by the
// first synchronise that reads the file again.
TEST_F(PrefsStore, AFileThatCannotBeReadIsLeftWholeAndTheChangeWaits) {
    // Each row gives the way reading is broken and the error it must be reported as. The function
    // runs the synchronise itself, so the fault is in force for that call and undone before the
    // checks that follow.
    struct Case {
        const char* what;
        OSStatus status;
        std::function<void(const std::string&)> breakRead; // runs the failing synchronise
    } cases[] = {
        {"no permission", permErr,
         [](const std::string& path) {
             ASSERT_EQ(chmod(path.c_str(), 0), 0);
             // Root would read the file in spite of mode 0. The object lives to the end of this
             // function, and the chmod back still works because the owner may always change the
             // mode.
             WithoutPermissionOverride nonRoot;
             // An ordinary user is stopped by the mode alone; only root needs the capabilities to
             // have been lowered.
             ASSERT_EQ(getuid() != 0 || nonRoot.active(), true);
             EXPECT_FALSE(CFPreferencesAppSynchronize(kApp));
             ASSERT_EQ(chmod(path.c_str(), 0600), 0);
         }},
        {"an I/O error opening it", ioErr,
         [](const std::string&) {
             PXFilesInjectFault(kPXFaultOpen, EIO);
             EXPECT_FALSE(CFPreferencesAppSynchronize(kApp));
             // Without this the later synchronise, which must succeed, would meet the same fault.
             PXFilesClearFaults();
         }},
        {"an I/O error reading it", ioErr,
         [](const std::string&) {
             PXFilesInjectFault(kPXFaultRead, EIO);
             EXPECT_FALSE(CFPreferencesAppSynchronize(kApp));
             PXFilesClearFaults();
         }},
        {"a damaged file", ioErr,
         [](const std::string& path) {
             std::string good = ReadAll(path);
             // Half of a valid file still begins like a property list, but its end is missing.
             WriteAll(path, good.substr(0, good.size() / 2));
             std::string damaged = ReadAll(path);
             EXPECT_FALSE(CFPreferencesAppSynchronize(kApp));
             // Checked here, before the good copy is put back, since the check in the loop would
             // no longer notice an overwritten file.
             EXPECT_EQ(ReadAll(path), damaged);
             WriteAll(path, good); // the user puts a good copy back
         }},
    };
    CFRef<CFNumberRef> one(Int32(1)), two(Int32(2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache is dropped and the file removed so that no value of the previous case reaches
        // this one.
        PXPreferencesForgetCache();
        unlink(UserDomainPath().c_str());
        CFPreferencesSetAppValue(CFSTR("Kept"), one, kApp);
        ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
        const std::string before = ReadAll(UserDomainPath());

        // The change gives the store something to write. It reads the stored file first, which is
        // where the fault stops it.
        CFPreferencesSetAppValue(CFSTR("Pending"), two, kApp);
        c.breakRead(UserDomainPath());
        EXPECT_EQ(PXPreferencesLastSynchronizeError(), c.status);
        EXPECT_EQ(PXPreferencesDomainReadError(kApp), c.status);
        EXPECT_EQ(ReadAll(UserDomainPath()), before) << "the stored file is unchanged";
        // The failed save has not thrown the change away: it is still readable from memory.
        EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Pending"), kApp, nullptr), 2);

        ASSERT_TRUE(CFPreferencesAppSynchronize(kApp));
        EXPECT_EQ(PXPreferencesDomainReadError(kApp), noErr);
        PXPreferencesForgetCache(); // as a new process
        // The old key and the waiting one are both in the file, so the late save added to the
        // stored values and did not replace them.
        EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Kept"), kApp, nullptr), 1);
        EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Pending"), kApp, nullptr), 2);
    }
}

// A fresh account: no configuration folder at all, nor the folder above it.
TEST_F(PrefsStore, TheFirstSaveMakesTheWholeFolderPath) {
    // Neither home nor .config exists under the test's root, so the save has to make several
    // levels.
    const std::string fresh = root_ + "/home/.config";
    setenv("XDG_CONFIG_HOME", fresh.c_str(), 1);
    PXPreferencesForgetCache();
    CFRef<CFNumberRef> one(Int32(1));
    CFPreferencesSetAppValue(CFSTR("First"), one, kApp);
    EXPECT_TRUE(CFPreferencesAppSynchronize(kApp));
    EXPECT_EQ(PXPreferencesLastSynchronizeError(), noErr);
    struct stat info;
    ASSERT_EQ(stat((fresh + "/pelorix/example.orrinworks.pelorix.plist").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "a user's preferences are the user's alone";
    ASSERT_EQ(stat((fresh + "/pelorix").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(PrefsStore, BrokenFilesReadAsEmptyDomains) {
    ASSERT_TRUE(CFPreferencesAppSynchronize(kApp)); // nothing pending, nothing written
    // The synchronise above wrote nothing and so made no folder, and WriteAll needs one.
    mkdir((config_ + "/pelorix").c_str(), 0700);
    const std::string cases[] = {
        "",                                     // empty
        "bplist00\x01\x02",                     // truncated binary list
        "<?xml version=\"1.0\"?><plist><dict>", // truncated XML
        std::string(1000, '\xff'),              // noise
        "<plist version=\"1.0\"><array><integer>1</integer></array></plist>", // not a dictionary
    };
    for (const std::string& bytes : cases) {
        WriteAll(UserDomainPath(), bytes);
        // Forces a read of the new bytes and also drops the change left pending by the previous
        // case.
        PXPreferencesForgetCache();
        CFRef<CFDictionaryRef> all(CFPreferencesCopyMultiple(
            nullptr, kApp, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
        ASSERT_TRUE(all);
        // The size printed on failure tells which case it was.
        EXPECT_EQ(CFDictionaryGetCount(all), 0) << bytes.size();
        // ... and are never written over.
        CFRef<CFNumberRef> one(Int32(1));
        CFPreferencesSetAppValue(CFSTR("New"), one, kApp);
        EXPECT_FALSE(CFPreferencesAppSynchronize(kApp)) << bytes.size();
        EXPECT_EQ(ReadAll(UserDomainPath()), bytes);
    }
}

TEST_F(PrefsStore, MachineWideKeysStandBehindTheUsersAndDecideClassroomMode) {
    // Python writes this file as XML, so the test also covers reading a format that the store
    // itself does not save in.
    std::string write = "import plistlib,sys\n"
                        "plistlib.dump({'ClassroomMode': True, 'Shared': 7},"
                        " open(sys.argv[1],'wb'), fmt=plistlib.FMT_XML)\nprint('ok')";
    ASSERT_EQ(Python(write, MachineDomainPath()), "ok");
    PXPreferencesForgetCache();
    // The user's domain has no Shared key yet, so the machine-wide 7 shows through.
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Shared"), kApp, nullptr), 7);
    CFRef<CFNumberRef> mine(Int32(8));
    CFPreferencesSetAppValue(CFSTR("Shared"), mine, kApp);
    // The user's 8 wins as soon as it is set, before any synchronise.
    EXPECT_EQ(CFPreferencesGetAppIntegerValue(CFSTR("Shared"), kApp, nullptr), 8);
    // ClassroomModeAllowsAdmins missing: everyone is restricted.
    EXPECT_TRUE(IsClassroomModeOn());
    EXPECT_TRUE(ClassroomRestrictionsInForce());

    ASSERT_EQ(Python("import plistlib,sys\nplistlib.dump({'ClassroomMode': 'yes'},"
                     " open(sys.argv[1],'wb'))\nprint('ok')",
                     MachineDomainPath()),
              "ok");
    EXPECT_FALSE(IsClassroomModeOn()); // not a Boolean: off (re-read on every test)
}

TEST_F(PrefsStore, DomainsWithoutStorageAndUnsafeNamesAreRefused) {
    // A value for the current host only has no file to go to, so its synchronise fails with
    // paramErr.
    CFRef<CFNumberRef> one(Int32(1));
    CFPreferencesSetValue(CFSTR("K"), one, kApp, kCFPreferencesCurrentUser,
                          kCFPreferencesCurrentHost);
    EXPECT_FALSE(
        CFPreferencesSynchronize(kApp, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost));
    EXPECT_EQ(PXPreferencesLastSynchronizeError(), paramErr);
    // The name becomes part of a file name, so a path separator, a parent folder or nothing at all
    // must be refused.
    for (CFStringRef id : {CFSTR("../escape"), CFSTR(".."), CFSTR("a/b"), CFSTR("")}) {
        CFPreferencesSetAppValue(CFSTR("K"), one, id);
        // Setting a value returns nothing, so the refusal first shows here.
        EXPECT_FALSE(CFPreferencesAppSynchronize(id));
        EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("K"), id), nullptr);
    }
    // Seen from the machine-wide folder, root_/machine, the name "../escape" would lead to this
    // file.
    EXPECT_NE(access((root_ + "/escape.plist").c_str(), F_OK), 0);
}

// What the helper writes is shared by every user of the machine: the folders
// it makes and the file it writes are open for reading whatever umask it
// was started with, and another user finds the mode on. (Only root can
// become another user; as an ordinary user the child reads as itself and the
// modes carry the check.)
TEST_F(PrefsStore, EveryUserReadsTheClassroomModeTheHelperWrote) {
    // mkdtemp makes the root with mode 0700, which would keep another user from reaching anything
    // below it, whatever modes the helper sets.
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    const std::string etc = root_ + "/etc", machine = etc + "/xdg/pelorix";
    setenv("PELORIX_SYSTEM_PREFERENCES_DIR", machine.c_str(), 1);
    PXPreferencesForgetCache();
    PXTestAuthority authority;
    authority.grants = true;
    PXSetTestAuthority(&authority);
    // The helper inherits this umask, which by itself would cut 0755 down to 0700 and 0644 to
    // 0600. The modes expected below therefore show that the helper does not depend on it.
    const mode_t saved = umask(077);
    const OSStatus err = PXRunPrivilegedHelper("pelorix-classroom", {"on-restrict"}, nullptr);
    umask(saved);
    // The authority is a local object, so the global pointer to it is cleared before an assertion
    // can leave the test.
    PXSetTestAuthority(nullptr);
    ASSERT_EQ(err, noErr);
    struct Case {
        std::string path;
        mode_t mode;
    } cases[] = {{etc, 0755},
                 {etc + "/xdg", 0755},
                 {machine, 0755},
                 {machine + "/example.orrinworks.pelorix.plist", 0644}};
    for (const Case& c : cases) {
        struct stat info;
        ASSERT_EQ(stat(c.path.c_str(), &info), 0) << c.path;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
    }
    // Empties the output buffers, so that the child does not start with a copy of text the parent
    // has yet to write.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The extra groups are dropped as well, or they could still grant access to the
        // file.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(2);
        // The child has a copy of the parent's memory, so the cache is dropped to make it read the
        // file with its own rights.
        PXPreferencesForgetCache();
        // _exit ends the child without running the exit handlers it shares with the test program.
        // Its status is 0 for the mode on, 1 for off and 2 above when the change of user failed.
        _exit(IsClassroomModeOn() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user reads it";
}
