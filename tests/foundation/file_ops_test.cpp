// Safe saves, exchanges, free names, copies and deletion.
#include "file_fixture.h"

#include "foundation/PXFileOps.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/xattr.h>

namespace {

class FileOps : public FileFixture {
protected:
    std::set<std::string> Items(const std::string& rel) {
        std::set<std::string> names;
        DIR* d = opendir(Path(rel).c_str());
        if (!d)
            return names;
        while (struct dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
        return names;
    }
    static std::string Hex(const HFSUniStr255& n) {
        return std::string(n.unicode, n.unicode + n.length);
    }
};

TEST_F(FileOps, SafeSaveReplacesTheDataAndKeepsModeAndPlace) {
    MakeDir("Docks");
    Write("Docks/dock.px5d", "old contents", 0600);
    FSRef file = Ref("Docks/dock.px5d"), after;
    const std::string fresh = "new contents, longer than before";
    ASSERT_EQ(SafeSaveFileData(&file, fresh.data(), Size(fresh.size()), &after), noErr);
    EXPECT_EQ(Read("Docks/dock.px5d"), fresh);
    EXPECT_EQ(Mode("Docks/dock.px5d"), 0600u);
    EXPECT_EQ(PathOf(after), Path("Docks/dock.px5d"));
    EXPECT_EQ(Items("Docks"), std::set<std::string>{"dock.px5d"}) << "no temporary file is left";
}

TEST_F(FileOps, SafeSaveSurvivesAFailureAtEachStep) {
    struct Case {
        const char* step;
        PXFileFaultStep fault;
        int err;
        OSStatus expected;
    };
    const Case cases[] = {
        {"create the new file", kPXFaultCreate, EACCES, permErr},
        {"open it", kPXFaultOpen, EACCES, afpAccessDenied},
        {"write it (disk full)", kPXFaultWrite, ENOSPC, dskFulErr},
        {"sync it", kPXFaultSync, EIO, ioErr},
        {"give it the old file's mode", kPXFaultSetInfo, EPERM, permErr},
        {"exchange", kPXFaultRename, EIO, ioErr},
        {"sync the folder", kPXFaultSyncFolder, EIO, ioErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Write("dock.px5d", "old contents", 0600);
        FSRef file = Ref("dock.px5d");
        PXFilesInjectFault(c.fault, c.err);
        const std::string fresh = "new";
        EXPECT_EQ(SafeSaveFileData(&file, fresh.data(), Size(fresh.size()), nullptr), c.expected);
        PXFilesClearFaults();
        EXPECT_EQ(Read("dock.px5d"), "old contents");
        EXPECT_EQ(Mode("dock.px5d"), 0600u);
        EXPECT_EQ(Items(""), std::set<std::string>{"dock.px5d"}) << "the new file is gone";
        unlink(Path("dock.px5d").c_str());
    }
}

TEST_F(FileOps, ExchangeFallsBackToRenamingAndUndoesAFailedStep) {
    Write("source", "SOURCE", 0644);
    MakeDir("Other");
    Write("Other/dest", "DEST", 0600);
    FSRef s = Ref("source"), d = Ref("Other/dest"), ns, nd;
    PXFilesInjectFault(kPXFaultRename, EINVAL); // the file system cannot swap names at once
    ASSERT_EQ(ExchangeFileContents(&s, &d, &ns, &nd), noErr);
    EXPECT_EQ(Read("source"), "DEST");
    EXPECT_EQ(Read("Other/dest"), "SOURCE");
    EXPECT_EQ(Mode("source"), 0644u);
    EXPECT_EQ(Mode("Other/dest"), 0600u);
    EXPECT_EQ(PathOf(ns), Path("source"));
    EXPECT_EQ(PathOf(nd), Path("Other/dest"));
    EXPECT_EQ(Items("Other"), std::set<std::string>{"dest"});

    // The second rename of the fallback fails: everything is put back.
    PXFilesInjectFault(kPXFaultRename, EINVAL);
    PXFilesInjectFault(kPXFaultRename, EIO, 1);
    EXPECT_EQ(ExchangeFileContents(&ns, &nd, &s, &d), ioErr);
    EXPECT_EQ(Read("source"), "DEST");
    EXPECT_EQ(Read("Other/dest"), "SOURCE");
    EXPECT_EQ(Items(""), (std::set<std::string>{"Other", "source"}));

    FSRef folder = Ref("Other");
    EXPECT_EQ(ExchangeFileContents(&ns, &folder, &s, &d), kPXExchangeFoldersErr);
    PXFilesInjectFault(kPXFaultRename, EINVAL);
    EXPECT_EQ(ExchangeFileContents(&ns, &folder, &s, &d), kPXExchangeFoldersErr);
    PXFilesClearFaults();
    EXPECT_EQ(Read("source"), "DEST");
    EXPECT_EQ(ExchangeFileContents(&ns, &nd, nullptr, &d), paramErr);
}

TEST_F(FileOps, HexNamesCountFromTheCounter) {
    FSRef folder = Ref("");
    UInt32 counter = 0x1F;
    HFSUniStr255 name;
    ASSERT_EQ(MakeUniqueHexName(&counter, &folder, &name), noErr);
    EXPECT_EQ(Hex(name), "0000001F");
    EXPECT_EQ(counter, 0x20u);
    Write("0000001F", "");
    counter = 0x1F;
    ASSERT_EQ(MakeUniqueHexName(&counter, &folder, &name), noErr);
    EXPECT_EQ(Hex(name), "00000020");
    EXPECT_EQ(counter, 0x21u);
    counter = 0xABCDEF01;
    ASSERT_EQ(MakeUniqueHexNameWithExtension(&counter, &folder, CFSTR("px5d"), &name), noErr);
    EXPECT_EQ(Hex(name), "ABCDEF01.px5d");
    MakeDir("B");
    Write("B/00000020", "");
    counter = 0x1F;
    FSRef b = Ref("B");
    ASSERT_EQ(MakeUniqueHexNameInTwoFolders(&counter, &folder, &b, &name), noErr);
    EXPECT_EQ(Hex(name), "00000021");
}

TEST_F(FileOps, ReadableFreeNames) {
    Write("B.E", "");
    Write("B 2.E", "");
    Write("N", "");
    FSRef folder = Ref("");
    CFRef<CFStringRef> name;
    ASSERT_EQ(CopyUniqueFileNameWithExtension(&folder, CFSTR("B"), CFSTR("E"), name.adopt()),
              noErr);
    EXPECT_EQ(Text(name), "B 3.E");
    ASSERT_EQ(CopyUniqueFileName(false, &folder, CFSTR("N"), name.adopt()), noErr);
    EXPECT_EQ(Text(name), "N 2");
    CFRef<CFStringRef> suffix(PXCopyStringOrDefault(kPXMainStringList, kPXStrCopySuffix, " copy"));
    ASSERT_EQ(CopyUniqueFileName(true, &folder, CFSTR("N"), name.adopt()), noErr);
    EXPECT_EQ(Text(name), "N" + Text(suffix));
    ASSERT_EQ(CopyUniqueFileName(false, &folder, CFSTR("free"), name.adopt()), noErr);
    EXPECT_EQ(Text(name), "free");

    // A long base is shortened so that the whole name stays within 255.
    std::string base(300, 'x');
    CFRef<CFStringRef> longBase(
        CFStringCreateWithCString(nullptr, base.c_str(), kCFStringEncodingUTF8));
    ASSERT_EQ(CopyUniqueFileNameWithExtension(&folder, longBase, CFSTR("txt"), name.adopt()),
              noErr);
    EXPECT_EQ(CFStringGetLength(name), 255);
    EXPECT_TRUE(CFStringHasSuffix(name, CFSTR("x.txt")));
    FSRef file = Ref("N");
    EXPECT_EQ(CopyUniqueFileName(false, &file, CFSTR("N"), name.adopt()), paramErr);
}

class FileCopies : public FileOps {
protected:
    void SetUp() override {
        FileOps::SetUp();
        MakeDir("Src");
        MakeDir("Src/Sub");
        Write("Src/a.txt", "AAA", 0640);
        Write("Src/Sub/b.txt", "BBB", 0600);
        setxattr(Path("Src/a.txt").c_str(), "user.test", "label", 5, 0);
        ASSERT_EQ(symlink("a.txt", Path("Src/link").c_str()), 0);
        struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, Path("Src/a.txt").c_str(), old, 0);
        MakeDir("Dest");
    }
};

TEST_F(FileCopies, CopyKeepsDataDatesModesAndAttributes) {
    FSRef src = Ref("Src"), dest = Ref("Dest"), made;
    ASSERT_EQ(CopyTreeToFolder(&src, &dest, false, &made), noErr);
    EXPECT_EQ(PathOf(made), Path("Dest/Src"));
    EXPECT_EQ(Read("Dest/Src/a.txt"), "AAA");
    EXPECT_EQ(Read("Dest/Src/Sub/b.txt"), "BBB");
    EXPECT_EQ(Mode("Dest/Src/a.txt"), 0640u);
    EXPECT_EQ(Mode("Dest/Src/Sub/b.txt"), 0600u);
    struct stat st;
    ASSERT_EQ(stat(Path("Dest/Src/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    char value[16] = {};
    EXPECT_EQ(getxattr(Path("Dest/Src/a.txt").c_str(), "user.test", value, sizeof value), 5);
    EXPECT_EQ(std::string(value), "label");
    char target[64] = {};
    EXPECT_GT(readlink(Path("Dest/Src/link").c_str(), target, sizeof target), 0);

    // Again without update: the existing folder is in the way and stays.
    EXPECT_EQ(CopyTreeToFolder(&src, &dest, false, &made), dupFNErr);
    EXPECT_EQ(Read("Dest/Src/a.txt"), "AAA");

    FSRef a = Ref("Src/a.txt");
    HFSUniStr255 name = Name("renamed.txt");
    ASSERT_EQ(CopyObjectToFolder(&a, &dest, &name, &made), noErr);
    EXPECT_EQ(Read("Dest/renamed.txt"), "AAA");
    EXPECT_EQ(CopyObjectToFolder(&src, &dest, &name, &made), paramErr);
}

// A copy of another user's file belongs to whoever made it, with the
// source's mode. An ordinary user copies the system's password list; with
// the right to give files away, a file given to another user is copied with
// that right taken away for the copy.
TEST_F(FileCopies, ACopyOfAnotherUsersFileBelongsToWhoeverMadeIt) {
    std::string source = "/etc/passwd";
    if (geteuid() == 0) {
        source = Path("Src/a.txt");
        ASSERT_EQ(chown(source.c_str(), 65534, 65534), 0);
    }
    struct stat original;
    ASSERT_EQ(stat(source.c_str(), &original), 0);
    ASSERT_NE(original.st_uid, geteuid());
    FSRef src, dest = Ref("Dest"), made;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(source.c_str()), &src, nullptr), noErr);
    HFSUniStr255 name = Name("copied");
    PXFilesInjectFault(kPXFaultSetOwner, EPERM);
    ASSERT_EQ(CopyObjectToFolder(&src, &dest, &name, &made), noErr);
    PXFilesClearFaults();
    struct stat copy;
    ASSERT_EQ(stat(Path("Dest/copied").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_uid, geteuid());
    EXPECT_EQ(copy.st_mode & 07777, original.st_mode & 07777);
    std::ifstream in(source);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Read("Dest/copied"), text.str());
}

TEST_F(FileCopies, AFolderIsNeverCopiedIntoItself) {
    FSRef src = Ref("Src"), sub = Ref("Src/Sub"), made;
    EXPECT_EQ(CopyTreeToFolder(&src, &sub, false, &made), kPXCopyIntoItselfErr);
    EXPECT_EQ(CopyTreeToFolder(&src, &src, false, &made), kPXCopyIntoItselfErr);
    EXPECT_EQ(Items("Src/Sub"), std::set<std::string>{"b.txt"});
}

TEST_F(FileCopies, AFailedCopyLeavesNothingBehind) {
    FSRef src = Ref("Src"), dest = Ref("Dest"), made;
    PXFilesInjectFault(kPXFaultWrite, ENOSPC, 1);
    EXPECT_EQ(CopyTreeToFolder(&src, &dest, false, &made), dskFulErr);
    EXPECT_TRUE(Items("Dest").empty());
}

// The new files' data is flushed together once the tree is copied; a flush
// that fails fails the copy and takes back what it made, never the user's.
TEST_F(FileCopies, AFailedFlushOfTheNewFilesFailsTheCopy) {
    FSRef src = Ref("Src"), dest = Ref("Dest"), made;
    PXFilesInjectFault(kPXFaultSync, EIO);
    EXPECT_EQ(CopyTreeToFolder(&src, &dest, false, &made), ioErr);
    EXPECT_TRUE(Items("Dest").empty());

    PXFilesClearFaults();
    ASSERT_EQ(CopyTreeToFolder(&src, &dest, false, &made), noErr);
    ASSERT_EQ(unlink(Path("Dest/Src/Sub/b.txt").c_str()), 0);
    Write("Dest/Src/mine.txt", "user's own");
    PXFilesInjectFault(kPXFaultSync, EIO);
    EXPECT_EQ(CopyTreeToFolder(&src, &dest, true, &made), ioErr);
    EXPECT_EQ(Items("Dest/Src/Sub"), std::set<std::string>{}) << "the unsure new file is gone";
    EXPECT_EQ(Read("Dest/Src/a.txt"), "AAA");
    EXPECT_EQ(Read("Dest/Src/mine.txt"), "user's own");
}

// Trees copied together wait for one flush at the end: a failing flush then
// takes back only the tree whose file it could not flush; the copies' own
// failure is the answer, with what they copied kept.
TEST_F(FileCopies, TreesCopiedTogetherAreFlushedAtTheEnd) {
    MakeDir("Dest2");
    FSRef src = Ref("Src"), dest = Ref("Dest"), dest2 = Ref("Dest2"), made;
    PXFilesInjectFault(kPXFaultSync, EIO);
    EXPECT_EQ(CopyTreesFlushedTogether([&] {
                  EXPECT_EQ(CopyTreeToFolder(&src, &dest, false, &made), noErr);
                  EXPECT_EQ(CopyTreesFlushedTogether(
                                [&] { return CopyTreeToFolder(&src, &dest2, false, &made); }),
                            noErr);
                  EXPECT_EQ(Read("Dest/Src/a.txt"), "AAA") << "nothing flushed yet";
                  return OSStatus(noErr);
              }),
              ioErr);
    EXPECT_TRUE(Items("Dest").empty());
    EXPECT_EQ(Read("Dest2/Src/Sub/b.txt"), "BBB");

    PXFilesClearFaults();
    EXPECT_EQ(CopyTreesFlushedTogether([&] {
                  EXPECT_EQ(CopyTreeToFolder(&src, &dest, false, &made), noErr);
                  return OSStatus(fnfErr);
              }),
              fnfErr);
    EXPECT_EQ(Read("Dest/Src/Sub/b.txt"), "BBB");
}

TEST_F(FileCopies, UpdateKeepsNewerItemsAndReplacesOlderOnesOnlyWhenTheCopyIsComplete) {
    FSRef src = Ref("Src"), dest = Ref("Dest"), made;
    ASSERT_EQ(CopyTreeToFolder(&src, &dest, false, &made), noErr);
    Write("Dest/Src/a.txt", "user's newer", 0600); // now newer than the source
    Write("Dest/Src/mine.txt", "user's own");
    struct timespec old[2] = {{900000000, 0}, {900000000, 0}};
    Write("Dest/Src/Sub/b.txt", "user's older");
    utimensat(AT_FDCWD, Path("Dest/Src/Sub/b.txt").c_str(), old, 0);

    // The replacement of the older item fails: the user's item is whole.
    PXFilesInjectFault(kPXFaultWrite, ENOSPC);
    EXPECT_EQ(CopyTreeToFolder(&src, &dest, true, &made), dskFulErr);
    EXPECT_EQ(Read("Dest/Src/Sub/b.txt"), "user's older");
    EXPECT_EQ(Read("Dest/Src/mine.txt"), "user's own");
    EXPECT_EQ(Items("Dest/Src/Sub"), std::set<std::string>{"b.txt"});

    ASSERT_EQ(CopyTreeToFolder(&src, &dest, true, &made), noErr);
    EXPECT_EQ(Read("Dest/Src/a.txt"), "user's newer");
    EXPECT_EQ(Read("Dest/Src/mine.txt"), "user's own");
    EXPECT_EQ(Read("Dest/Src/Sub/b.txt"), "BBB");
    EXPECT_EQ(Mode("Dest/Src/Sub/b.txt"), 0600u);
    EXPECT_EQ(Items("Dest/Src/Sub"), std::set<std::string>{"b.txt"});
}

TEST_F(FileCopies, DeletionRecursiveContentsAndTheTrash) {
    FSRef sub = Ref("Src/Sub");
    ASSERT_EQ(DeleteFolderContents(&sub), noErr);
    EXPECT_TRUE(Items("Src/Sub").empty());
    FSRef src = Ref("Src");
    ASSERT_EQ(DeleteObjectRecursive(&src), noErr);
    EXPECT_FALSE(Exists("Src"));
    EXPECT_EQ(DeleteObjectRecursive(nullptr), paramErr);

    Write("gone.txt", "x");
    FSRef gone = Ref("gone.txt");
    PXFilesInjectFault(kPXFaultDelete, EBUSY); // the first removal fails; unlink does it
    EXPECT_EQ(DeleteObjectOrMoveToTrash(&gone), noErr);
    EXPECT_FALSE(Exists("gone.txt"));

    // A folder with items can be neither deleted nor unlinked: it goes to the trash.
    MakeDir("Full");
    Write("Full/item", "x");
    FSRef full = Ref("Full");
    EXPECT_EQ(DeleteObjectOrMoveToTrash(&full), noErr);
    EXPECT_FALSE(Exists("Full"));
    std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/Full";
    struct stat st;
    EXPECT_EQ(stat(trash.c_str(), &st), 0);
    EXPECT_EQ(DeleteObjectOrMoveToTrash(&full), fBsyErr);
}

} // namespace
