// Property-list files: both forms, and the status for every kind of failure.
#include "file_fixture.h"

#include "foundation/PXPlistFiles.h"
#include "platform/cf/CFRef.h"
#include "support/Privileges.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PlistFiles : public FileFixture {
protected:
    CFRef<CFDictionaryRef> Sample() {
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        SInt32 n = -7;
        CFRef<CFNumberRef> num(CFNumberCreate(nullptr, kCFNumberSInt32Type, &n));
        CFDictionarySetValue(d, CFSTR("Version"), CFSTR("5.9.6"));
        CFDictionarySetValue(d, CFSTR("Count"), num.get());
        CFDictionarySetValue(d, CFSTR("On"), kCFBooleanTrue);
        return CFRef<CFDictionaryRef>(d);
    }
};

TEST_F(PlistFiles, WritesEitherFormAndReadsBoth) {
    for (bool xml : {true, false}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        Write("list.plist", "previous", 0640);
        FSRef file = Ref("list.plist"), after;
        ASSERT_EQ(WritePropertyListToFile(Sample().get(), &file, xml, &after), noErr);
        std::string bytes = Read("list.plist");
        EXPECT_EQ(bytes.rfind(xml ? "<?xml" : "bplist00", 0), 0u);
        EXPECT_EQ(Mode("list.plist"), 0640u);
        CFRef<CFPropertyListRef> list;
        ASSERT_EQ(ReadPropertyListFile(&after, list.adopt(), kCFPropertyListMutableContainers),
                  noErr);
        ASSERT_NE(list.get(), nullptr);
        EXPECT_TRUE(CFEqual(list, Sample().get()));
        CFDictionarySetValue((CFMutableDictionaryRef)list.get(), CFSTR("Added"), CFSTR("yes"));
    }
}

TEST_F(PlistFiles, ReadingFailuresGiveTheirStatusAndNoList) {
    Write("text.plist", "this is not a property list");
    Write("empty.plist", "");
    Write("cut.plist", "bplist00\xd1\x01\x02");
    Write("good.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>");
    MakeDir("folder.plist");
    struct Case {
        const char* name;
        PXFileFaultStep fault;
        int err;
        OSStatus expected;
    };
    const Case cases[] = {
        {"text.plist", kPXFaultNone, 0, ioErr},          {"empty.plist", kPXFaultNone, 0, ioErr},
        {"cut.plist", kPXFaultNone, 0, ioErr},           {"folder.plist", kPXFaultNone, 0, ioErr},
        {"good.plist", kPXFaultOpen, EACCES, wrPermErr}, {"good.plist", kPXFaultRead, EIO, ioErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FSRef file = Ref(c.name);
        if (c.fault != kPXFaultNone)
            PXFilesInjectFault(c.fault, c.err);
        CFPropertyListRef list = CFSTR("stale");
        EXPECT_EQ(ReadPropertyListFile(&file, &list, kCFPropertyListImmutable), c.expected);
        EXPECT_EQ(list, nullptr);
        PXFilesClearFaults();
    }
    FSRef good = Ref("good.plist");
    unlink(Path("good.plist").c_str());
    CFPropertyListRef list = nullptr;
    EXPECT_EQ(ReadPropertyListFile(&good, &list, kCFPropertyListImmutable), fnfErr);
}

TEST_F(PlistFiles, WritingFailuresGiveTheirStatusAndKeepTheOldFile) {
    struct Case {
        const char* what;
        PXFileFaultStep fault;
        int err;
        OSStatus expected;
    };
    const Case cases[] = {
        {"no permission", kPXFaultCreate, EACCES, wrPermErr},
        {"not permitted", kPXFaultCreate, EPERM, wrPermErr},
        {"read-only file system", kPXFaultCreate, EROFS, wrPermErr},
        {"disk full", kPXFaultWrite, ENOSPC, dskFulErr},
        {"quota full", kPXFaultWrite, EDQUOT, dskFulErr},
        {"i/o error", kPXFaultSync, EIO, ioErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("list.plist", "previous");
        FSRef file = Ref("list.plist");
        PXFilesInjectFault(c.fault, c.err);
        EXPECT_EQ(WritePropertyListToFile(Sample().get(), &file, false), c.expected);
        PXFilesClearFaults();
        EXPECT_EQ(Read("list.plist"), "previous");
    }
    FSRef file = Ref("list.plist");
    unlink(Path("list.plist").c_str());
    EXPECT_NE(WritePropertyListToFile(Sample().get(), &file, true), noErr);
    EXPECT_FALSE(Exists("list.plist"));
}

TEST(PlistErrnoTable, EachDirectionGivesItsStatus) {
    struct Case {
        OSStatus (*map)(int);
        int err;
        OSStatus expected;
    };
    const Case cases[] = {
        {PlistWriteErrnoToOSStatus, EACCES, wrPermErr},
        {PlistWriteErrnoToOSStatus, EPERM, wrPermErr},
        {PlistWriteErrnoToOSStatus, EROFS, wrPermErr},
        {PlistWriteErrnoToOSStatus, ENOSPC, dskFulErr},
        {PlistWriteErrnoToOSStatus, EDQUOT, dskFulErr},
        {PlistWriteErrnoToOSStatus, ENOENT, fnfErr},
        {PlistWriteErrnoToOSStatus, ENOTDIR, ioErr},
        {PlistWriteErrnoToOSStatus, 0, ioErr},
        {PlistWriteErrnoToOSStatus, EINVAL, ioErr},
        {PlistReadErrnoToOSStatus, EBADF, fnfErr},
        {PlistReadErrnoToOSStatus, ENOSPC, dskFulErr},
        {PlistReadErrnoToOSStatus, EPERM, wrPermErr},
        {PlistReadErrnoToOSStatus, EROFS, ioErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.map(c.err), c.expected)
            << (c.map == PlistWriteErrnoToOSStatus ? "write, errno " : "read, errno ") << c.err;
}

// Makes `folder` a read-only bind mount of itself in a mount namespace of this
// process's own; "" on success, else what failed. Run in a child: the
// namespace ends with it and nothing reaches the test's mounts.
std::string MountReadOnlyInOwnNamespace(const std::string& folder) {
    auto failed = [](const char* step) { return std::string(step) + ": " + strerror(errno); };
    if (std::string failure = PXTestOwnMountNamespace(); !failure.empty())
        return failure;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return failed("bind");
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return failed("remount read-only");
    return "";
}

// A real read-only file system refuses the save, and the file stays as it was.
TEST_F(PlistFiles, ARealReadOnlyFileSystemRefusesTheWrite) {
    MakeDir("ro");
    Write("ro/list.plist", "previous");
    FSRef file = Ref("ro/list.plist");
    CFRef<CFDictionaryRef> sample = Sample();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        std::string outcome = MountReadOnlyInOwnNamespace(Path("ro"));
        if (outcome.empty())
            outcome =
                "write: " + std::to_string(WritePropertyListToFile(sample.get(), &file, false));
        ssize_t written = write(report[1], outcome.data(), outcome.size());
        _exit(written == ssize_t(outcome.size()) ? 0 : 1);
    }
    close(report[1]);
    std::string outcome;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(outcome, "write: " + std::to_string(wrPermErr));
    EXPECT_EQ(Read("ro/list.plist"), "previous");
}

} // namespace
