// The file layer on a small tree: references, names, catalogue information,
// creation and removal, forks, exchange, volumes, alias records, folders.
#include "../foundation/file_fixture.h"
#include "platform/files/FileBytes.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace {

// Lays the same small tree before each test, with items that differ in extension, mode, leading
// dot and kind, so that the ways to derive a file's type each have an example. Tests may change or
// delete what they like.
class FilesLayer : public FileFixture {
protected:
    void SetUp() override {
        // The base comes first, since the calls below work through its helpers.
        FileFixture::SetUp();
        MakeDir("Folder");
        Write("Folder/note.txt", "hello");
        Write(".hidden", "h");
        Write("photo.png", "not really");
        // No extension tells what this is, so it is given execute permission. The catalogue test
        // expects it to count as an application.
        Write("tool", "#!/bin/sh\n", 0755);
        Write("editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\nExec=true\n");
        Write("mystery.qqq", "?");
        ASSERT_EQ(symlink(Path("Folder").c_str(), Path("link").c_str()), 0);
    }

    // Gives the Finder information the layer reports for an item. On an error the record stays
    // zero and the test fails here, not at a later comparison.
    FileInfo Finder(const std::string& rel) {
        FSRef r = Ref(rel);
        FSCatalogInfo info{};
        EXPECT_EQ(FSGetCatalogInfo(&r, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
                  noErr);
        FileInfo f;
        // The catalogue record holds these as plain bytes, and copying them avoids reading the
        // field through a pointer of another type.
        std::memcpy(&f, info.finderInfo, sizeof f);
        return f;
    }
};

TEST_F(FilesLayer, ReferencesNameIdentityAndStayValidOnlyWhileThePathHoldsIt) {
    FSRef a = Ref("Folder/note.txt"), b = Ref("Folder/note.txt");
    // The raw bytes are compared, so the layer has to fill the whole record. Leftover bytes in an
    // unused part would make two references to one item differ.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "the same item gives the same bytes";
    EXPECT_EQ(FSCompareFSRefs(&a, &b), noErr);
    FSRef other = Ref("photo.png");
    EXPECT_EQ(FSCompareFSRefs(&a, &other), errFSRefsDifferent);
    EXPECT_EQ(PathOf(a), Path("Folder/note.txt"));
    EXPECT_TRUE(FSIsFSRefValid(&a));

    // Another file at the same path is another item.
    unlink(Path("Folder/note.txt").c_str());
    Write("Folder/note.txt", "new");
    // The file system may give the new file the inode number just freed, so a reference needs more
    // than that number to know its item.
    EXPECT_FALSE(FSIsFSRefValid(&a));
    FSCatalogInfo info;
    EXPECT_EQ(FSGetCatalogInfo(&a, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), fnfErr);

    // A reference of zeros must be refused and not taken for some item.
    FSRef bad{};
    EXPECT_FALSE(FSIsFSRefValid(&bad));
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/no/such/path"), &bad, nullptr),
              fnfErr);
}

TEST_F(FilesLayer, PathMakeRefFollowsTheLastLinkUnlessAsked) {
    std::string link = Path("link");
    FSRef followed, itself;
    Boolean isDir = false;
    // By default the last link is followed, so both the reference and the folder flag describe
    // Folder.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(link.c_str()), &followed, &isDir),
              noErr);
    EXPECT_TRUE(isDir);
    EXPECT_EQ(PathOf(followed), Path("Folder"));
    // With the option the reference names the link. The flag must say so too: a link to a folder
    // is not a folder.
    ASSERT_EQ(FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(link.c_str()),
                                       kFSPathMakeRefDoNotFollowLeafSymlink, &itself, &isDir),
              noErr);
    EXPECT_FALSE(isDir);
    EXPECT_EQ(PathOf(itself), link);
}

TEST_F(FilesLayer, NamesFromOutsideNeverChangeThePath) {
    FSRef folder = Ref("Folder"), made;
    // The names keep their own length because one holds a zero character. Read as a C string it
    // would end after the x and pass as a good name.
    struct Case {
        std::u16string name;
        OSStatus expected;
    };
    const Case cases[] = {
        {u"../escape", bdNamErr}, {u"a/b", bdNamErr}, {u"..", bdNamErr},
        {u".", bdNamErr},         {u"", bdNamErr},    {std::u16string(u"x\0y", 3), bdNamErr},
        {u"fine name", noErr},
    };
    for (const Case& c : cases) {
        OSStatus err = FSCreateFileUnicode(&folder, c.name.size(),
                                           reinterpret_cast<const UniChar*>(c.name.data()),
                                           kFSCatInfoNone, nullptr, &made, nullptr);
        EXPECT_EQ(err, c.expected) << std::string(c.name.begin(), c.name.end());
    }
    // Had the first name been joined to the path as it stands, the file would have landed beside
    // Folder, so that is where to look.
    EXPECT_FALSE(Exists("escape"));
    EXPECT_TRUE(Exists("Folder/fine name"));

    // 200 two-byte characters are 400 bytes: cut to 254 bytes, never inside a character.
    std::u16string longName(200, u'\u00E9');
    ASSERT_EQ(FSCreateFileUnicode(&folder, longName.size(),
                                  reinterpret_cast<const UniChar*>(longName.data()), kFSCatInfoNone,
                                  nullptr, &made, nullptr),
              noErr);
    HFSUniStr255 name;
    ASSERT_EQ(FSGetCatalogInfo(&made, kFSCatInfoNone, nullptr, &name, nullptr, nullptr), noErr);
    // A file name may hold 255 bytes on Linux. At two bytes each, 127 characters make 254, and one
    // more would make 256.
    EXPECT_EQ(name.length, 127);
    EXPECT_EQ(name.unicode[126], u'\u00E9');
    // Making the same name again finds the cut name taken: nothing is replaced.
    EXPECT_EQ(FSCreateFileUnicode(&folder, longName.size(),
                                  reinterpret_cast<const UniChar*>(longName.data()), kFSCatInfoNone,
                                  nullptr, &made, nullptr),
              dupFNErr);
}

TEST_F(FilesLayer, CatalogueInformationOfTheTree) {
    struct Case {
        const char* rel;
        OSType type;
        bool invisible;
        bool alias;
    };
    // The type comes from the extension, the execute permission or the kind of item, and is four
    // question marks where nothing tells. The last row is about the link itself and not the folder
    // it points to, so Ref must not follow it.
    const Case cases[] = {
        {"Folder/note.txt", FourCC("TEXT"), false, false},
        {".hidden", FourCC("????"), true, false},
        {"photo.png", FourCC("PNGf"), false, false},
        {"tool", FourCC("APPL"), false, false},
        {"editor.desktop", FourCC("APPL"), false, false},
        {"mystery.qqq", FourCC("????"), false, false},
        {"link", FourCC("slnk"), false, true},
    };
    for (const Case& c : cases) {
        FileInfo f = Finder(c.rel);
        EXPECT_EQ(f.fileType, c.type) << c.rel;
        EXPECT_EQ((f.finderFlags & kIsInvisible) != 0, c.invisible) << c.rel;
        EXPECT_EQ((f.finderFlags & kIsAlias) != 0, c.alias) << c.rel;
    }

    FSRef folder = Ref("Folder"), note = Ref("Folder/note.txt");
    FSCatalogInfo fi{}, ni{};
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoGettableInfo, &fi, nullptr, nullptr, nullptr),
              noErr);
    EXPECT_TRUE(fi.nodeFlags & kFSNodeIsDirectoryMask);
    // SetUp put one item into Folder, and the valence counts just what lies directly inside.
    EXPECT_EQ(fi.valence, 1u);
    HFSUniStr255 name;
    FSRef parent;
    ASSERT_EQ(FSGetCatalogInfo(&note, kFSCatInfoGettableInfo, &ni, &name, nullptr, &parent), noErr);
    EXPECT_FALSE(ni.nodeFlags & kFSNodeIsDirectoryMask);
    EXPECT_EQ(ni.dataLogicalSize, 5u);
    // The parent ID of an item must be the node ID of its folder, so that a caller can climb the
    // tree by number. The reference to the parent is checked against the same folder below.
    EXPECT_EQ(ni.parentDirID, fi.nodeID);
    EXPECT_EQ(ni.volume, fi.volume);
    EXPECT_EQ(FSCompareFSRefs(&parent, &folder), noErr);
    EXPECT_EQ(name.length, 8);
    // The mode may also hold bits for the kind of file, so only the permission bits are compared.
    EXPECT_EQ(ni.permissions.mode & 0777, 0644);

    // Dates are seconds since 1904 in UTC.
    struct stat st;
    stat(Path("Folder/note.txt").c_str(), &st);
    CFAbsoluteTime t = 0;
    UCConvertUTCDateTimeToCFAbsoluteTime(&ni.contentModDate, &t);
    // The converted time counts from 2001 and st_mtime from 1970, so the constant bridges the two.
    // One second of slack covers the fraction st_mtime leaves out.
    EXPECT_NEAR(t + kCFAbsoluteTimeIntervalSince1970, double(st.st_mtime), 1.0);

    // The creation date is the birth time, which a new modification date
    // leaves alone; without a birth time it is the modification date.
    ASSERT_EQ(UCConvertCFAbsoluteTimeToUTCDateTime(0, &ni.contentModDate), noErr); // 2001
    // A date in 2001 lies far from the time the test made the file, so the two dates below cannot
    // agree by chance.
    ASSERT_EQ(FSSetCatalogInfo(&note, kFSCatInfoContentMod, &ni), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&note, kFSCatInfoAllDates, &ni, nullptr, nullptr, nullptr), noErr);
    CFAbsoluteTime modified = -1, created = -1;
    UCConvertUTCDateTimeToCFAbsoluteTime(&ni.contentModDate, &modified);
    UCConvertUTCDateTimeToCFAbsoluteTime(&ni.createDate, &created);
    EXPECT_NEAR(modified, 0.0, 1.0);
    // Equal dates mean that the file system keeps no birth time, and then there is nothing more to
    // check. Otherwise the file was made moments ago, and ten minutes leave room for a slow run.
    if (created != modified) {
        EXPECT_NEAR(created, CFAbsoluteTimeGetCurrent(), 600.0);
    }
}

// Whether this process holds the capability to set and clear the immutable
// attribute (CAP_LINUX_IMMUTABLE, bit 9 of the effective set).
bool MayChangeTheImmutableAttribute() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The set is written in hexadecimal after the label and a tab, which stoull skips. Shifting
    // right by 9 brings the wanted bit to the end: 0x200 gives 1, 0x1FF gives 0.
    while (std::getline(status, line))
        if (line.rfind("CapEff:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> 9) & 1;
    // Without the line the process is taken to lack the right, and the test then expects a
    // refusal.
    return false;
}

// The lock is the immutable attribute, which needs the right to change it.
TEST_F(FilesLayer, TheLockIsTheImmutableAttributeAndAnOpenBatchSeesItChange) {
    FSRef note = Ref("Folder/note.txt");
    FSCatalogInfo locked{}, unlocked{}, afterLock{}, afterUnlock{};
    locked.nodeFlags = kFSNodeLockedMask;
    OSStatus err;
    {
        // The first look is made inside the batch, so the batch remembers an unlocked file. The
        // looks after each change show whether that memory is renewed.
        PXFileCheckBatch batch;
        ASSERT_EQ(
            FSGetCatalogInfo(&note, kFSCatInfoNodeFlags, &afterUnlock, nullptr, nullptr, nullptr),
            noErr);
        EXPECT_FALSE(afterUnlock.nodeFlags & kFSNodeLockedMask);
        // The result is kept and judged further down. An assertion that ended the test here would
        // leave a locked file, which cannot be deleted with the tree.
        err = FSSetCatalogInfo(&note, kFSCatInfoNodeFlags, &locked);
        FSGetCatalogInfo(&note, kFSCatInfoNodeFlags, &afterLock, nullptr, nullptr, nullptr);
        FSSetCatalogInfo(&note, kFSCatInfoNodeFlags, &unlocked);
        FSGetCatalogInfo(&note, kFSCatInfoNodeFlags, &afterUnlock, nullptr, nullptr, nullptr);
    }
    // Looked at afresh, the lock always comes off: the tree must go afterwards.
    ASSERT_EQ(FSSetCatalogInfo(&note, kFSCatInfoNodeFlags, &unlocked), noErr);
    // The unlocking above had to succeed on both paths, so clearing a lock that was never set
    // needs no right.
    if (!MayChangeTheImmutableAttribute()) {
        // Without the right the lock is refused, not claimed.
        EXPECT_EQ(err, permErr);
        EXPECT_FALSE(afterLock.nodeFlags & kFSNodeLockedMask);
        return;
    }
    // Tested apart from other errors, so that a file system unable to hold the attribute is not
    // mistaken for a fault in the layer.
    ASSERT_NE(err, unimpErr) << "the test folder's file system holds no immutable attribute";
    ASSERT_EQ(err, noErr);
    EXPECT_TRUE(afterLock.nodeFlags & kFSNodeLockedMask);
    EXPECT_FALSE(afterUnlock.nodeFlags & kFSNodeLockedMask);
}

TEST_F(FilesLayer, FinderInformationIsKeptInAnExtendedAttribute) {
    FSRef note = Ref("Folder/note.txt");
    FSCatalogInfo info{};
    // The middle value sets the stationery flag and puts 2 into the label bits, which start at bit
    // 1: 2 << 1 is 4, the number compared below.
    FileInfo f{FourCC("PX5D"), FourCC("Dock"), UInt16(kIsStationery | (2 << 1)), {10, 20}, 0};
    std::memcpy(info.finderInfo, &f, sizeof f);
    OSStatus err = FSSetCatalogInfo(&note, kFSCatInfoFinderInfo, &info);
    ASSERT_NE(err, unimpErr) << "the test folder's file system holds no extended attributes";
    ASSERT_EQ(err, noErr);
    FileInfo back = Finder("Folder/note.txt");
    EXPECT_EQ(back.fileType, FourCC("PX5D"));
    EXPECT_EQ(back.fileCreator, FourCC("Dock"));
    EXPECT_EQ(back.finderFlags, UInt16(kIsStationery | 4));
    // A Point holds the vertical part first, so of 10 and 20 the horizontal one is 20.
    EXPECT_EQ(back.location.h, 20);
    // Giving back what the layer derives removes the attribute.
    FileInfo plain{FourCC("TEXT"), FourCC("????"), 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &plain, sizeof plain);
    ASSERT_EQ(FSSetCatalogInfo(&note, kFSCatInfoFinderInfo, &info), noErr);
    // A size of zero asks for the length alone. A negative answer means that the attribute cannot
    // be read, as is the case once it is removed.
    EXPECT_LT(getxattr(Path("Folder/note.txt").c_str(), "user.pelorix.FinderInfo", nullptr, 0), 0);
}

// A batch works out each item's Finder information once: a change through
// the layer is seen at once, one behind its back when the batch has ended.
TEST_F(FilesLayer, CheckBatchesReadFinderInformationOnce) {
    FSRef note = Ref("Folder/note.txt");
    FSCatalogInfo info{};
    FileInfo f{FourCC("PX5D"), FourCC("Dock"), 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &f, sizeof f);
    const std::string path = Path("Folder/note.txt");
    {
        PXFileCheckBatch batch;
        // This look makes the batch remember the derived type. Without it the next look would be
        // the first, and would prove nothing about renewing the memory.
        EXPECT_EQ(Finder("Folder/note.txt").fileType, FourCC("TEXT"));
        OSStatus err = FSSetCatalogInfo(&note, kFSCatInfoFinderInfo, &info);
        ASSERT_NE(err, unimpErr) << "the test folder's file system holds no extended attributes";
        ASSERT_EQ(err, noErr);
        EXPECT_EQ(Finder("Folder/note.txt").fileType, FourCC("PX5D"));
        // Removed by a system call, so the layer does not learn of it. The batch must go on giving
        // what it read before.
        ASSERT_EQ(removexattr(path.c_str(), "user.pelorix.FinderInfo"), 0);
        EXPECT_EQ(Finder("Folder/note.txt").fileType, FourCC("PX5D")) << "read once per batch";
    }
    // The batch ended with its block, so the file is looked at again. With no attribute left, the
    // type is derived from the name.
    EXPECT_EQ(Finder("Folder/note.txt").fileType, FourCC("TEXT"));
}

TEST_F(FilesLayer, CreateRenameMoveAndDeleteNeverReplace) {
    FSRef root = Ref(""), folder = Ref("Folder"), file, renamed, moved;
    HFSUniStr255 n = Name("new.txt");
    ASSERT_EQ(
        FSCreateFileUnicode(&root, n.length, n.unicode, kFSCatInfoNone, nullptr, &file, nullptr),
        noErr);
    HFSUniStr255 taken = Name("photo.png");
    // A refused rename must leave the item and its reference alone: the next rename uses the same
    // reference.
    EXPECT_EQ(FSRenameUnicode(&file, taken.length, taken.unicode, kTextEncodingUnknown, &renamed),
              dupFNErr);
    EXPECT_EQ(Read("photo.png"), "not really");
    HFSUniStr255 note = Name("note.txt");
    ASSERT_EQ(FSRenameUnicode(&file, note.length, note.unicode, kTextEncodingUnknown, &renamed),
              noErr);
    // At this point there are two files of this name, the renamed one at the top and the one in
    // Folder. Moving one onto the other must fail and not replace it.
    EXPECT_EQ(FSMoveObject(&renamed, &folder, &moved), dupFNErr) << "Folder holds a note.txt";
    EXPECT_EQ(Read("Folder/note.txt"), "hello");

    FSRef sub;
    HFSUniStr255 subName = Name("Sub");
    UInt32 dirID = 0;
    ASSERT_EQ(FSCreateDirectoryUnicode(&folder, subName.length, subName.unicode, kFSCatInfoNone,
                                       nullptr, &sub, nullptr, &dirID),
              noErr);
    EXPECT_NE(dirID, 0u);
    EXPECT_EQ(FSMoveObject(&folder, &sub, &moved), badMovErr) << "a folder cannot go into itself";
    // This succeeds because Sub holds no such name yet, and the new reference names the item in
    // its new place.
    ASSERT_EQ(FSMoveObject(&renamed, &sub, &moved), noErr);
    EXPECT_TRUE(Exists("Folder/Sub/note.txt"));
    EXPECT_EQ(FSDeleteObject(&folder), fBsyErr) << "a folder with items stays";
    EXPECT_EQ(FSDeleteObject(&moved), noErr);
    EXPECT_FALSE(Exists("Folder/Sub/note.txt"));
    // The reference outlives its file, and using it again reports a missing file.
    EXPECT_EQ(FSDeleteObject(&moved), fnfErr);
}

// Inside a check batch each path is looked at once; what this layer changes
// is seen at once, what others change is seen when the batch ends.
TEST_F(FilesLayer, CheckBatchesLookOnceAndForgetWhatTheLayerChanges) {
    FSRef note = Ref("Folder/note.txt"), photo = Ref("photo.png"), root = Ref(""), made;
    const std::string later = Path("later.txt");
    FSRef probe;
    {
        PXFileCheckBatch outer;
        // A look before the file goes, so that the batch has something to remember.
        EXPECT_TRUE(FSIsFSRefValid(&photo));
        // A miss is remembered as well, so the creation further down has to clear it.
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(later.c_str()), &probe, nullptr),
                  fnfErr);
        {
            // Batches nest. The end of the inner one must not drop what the outer one remembers,
            // so the photo removed here still counts as present afterwards.
            PXFileCheckBatch inner;
            ASSERT_EQ(unlink(Path("photo.png").c_str()), 0); // behind the layer's back
        }
        EXPECT_TRUE(FSIsFSRefValid(&photo)) << "the outer batch is still open";

        // Deleting one item through the layer drops the looks at the others too. The removal of
        // the photo, hidden until now, shows two lines below.
        EXPECT_EQ(FSDeleteObject(&note), noErr);
        EXPECT_FALSE(FSIsFSRefValid(&note));
        EXPECT_FALSE(FSIsFSRefValid(&photo)) << "a change by the layer forgets every look";
        HFSUniStr255 n = Name("later.txt");
        ASSERT_EQ(FSCreateFileUnicode(&root, n.length, n.unicode, kFSCatInfoNone, nullptr, &made,
                                      nullptr),
                  noErr);
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(later.c_str()), &probe, nullptr),
                  noErr)
            << "a file missing before is found once made";
        // This look is what the batch remembers. It is why the file still counts as valid after
        // the direct unlink that follows.
        EXPECT_TRUE(FSIsFSRefValid(&made));
        ASSERT_EQ(unlink(later.c_str()), 0);
        EXPECT_TRUE(FSIsFSRefValid(&made));
    }
    {
        // A creation that fails after the file was made takes the file away.
        PXFileCheckBatch batch;
        HFSUniStr255 n = Name("refused.txt");
        FSCatalogInfo info{};
        info.permissions.mode = 0600;
        // Makes the step after the creation fail, which is hard to bring about otherwise. The file
        // exists by then, so the layer has to remove it again before it reports the error.
        PXFilesInjectFault(kPXFaultSetInfo, EPERM);
        EXPECT_EQ(FSCreateFileUnicode(&root, n.length, n.unicode, kFSCatInfoPermissions, &info,
                                      &made, nullptr),
                  permErr);
        std::string refused = Path("refused.txt");
        // Asked inside the same batch, so the short life of the file must not be remembered
        // either.
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(refused.c_str()), &probe, nullptr),
                  fnfErr);
    }
    EXPECT_FALSE(FSIsFSRefValid(&made)) << "the batch has ended";
    PXEndFileCheckBatch(); // one end too many changes nothing
    // The old photo was deleted above, so this one is a new item and needs a new reference.
    Write("photo.png", "again");
    FSRef again = Ref("photo.png");
    EXPECT_TRUE(FSIsFSRefValid(&again));
}

TEST_F(FilesLayer, ForksReadWriteAndTheResourceForkOfAnAppleDoubleFile) {
    FSRef note = Ref("Folder/note.txt");
    HFSUniStr255 data, rsrc;
    FSGetDataForkName(&data);
    FSGetResourceForkName(&rsrc);
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&note, data.length, data.unicode, fsRdWrPerm, &fork), noErr);
    char buf[16] = {};
    UInt32 got = 0;
    // The file holds 5 bytes, so 10 from offset 1 yield 4. The end of the file is reported as an
    // error, but the bytes read and their count are still good.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 1, 10, buf, &got), eofErr);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buf, got), "ello");
    // Offset 0 from the end of the file appends: 5 + 3 gives the 8 bytes checked below.
    EXPECT_EQ(FSWriteFork(fork, fsFromLEOF, 0, 3, "!!!", &got), noErr);
    SInt64 size = 0;
    EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 2), noErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(Read("Folder/note.txt"), "he");
    // A number that was closed must be refused. Otherwise a late call could reach a fork opened
    // since.
    EXPECT_EQ(FSCloseFork(fork), errFSBadForkRef);

    // No resource fork until one is made; then it grows in its AppleDouble file.
    EXPECT_EQ(FSOpenFork(&note, rsrc.length, rsrc.unicode, fsRdPerm, &fork), errFSForkNotFound);
    CatPositionRec onlyData{};
    // A position of zeros starts the walk, and each call moves it on. The caller may pass null for
    // what it does not want to know.
    EXPECT_EQ(FSIterateForks(&note, &onlyData, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(FSIterateForks(&note, &onlyData, nullptr, nullptr, nullptr), errFSNoMoreItems);
    // The fork is made before it is opened, as opening does not create it: the attempt above
    // failed for that reason.
    ASSERT_EQ(FSCreateFork(&note, rsrc.length, rsrc.unicode), noErr);
    EXPECT_TRUE(Exists("Folder/._note.txt"));
    ASSERT_EQ(FSOpenFork(&note, rsrc.length, rsrc.unicode, fsRdWrPerm, &fork), noErr);
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 6, "fork!!", &got), noErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&note, kFSCatInfoRsrcSizes | kFSCatInfoDataSizes, &info, nullptr,
                               nullptr, nullptr),
              noErr);
    // The two sizes stay apart. Writing 6 bytes to the resource fork leaves the data fork at the 2
    // bytes it was cut to.
    EXPECT_EQ(info.rsrcLogicalSize, 6u);
    EXPECT_EQ(info.dataLogicalSize, 2u);
    // The forks of the item, one per call.
    CatPositionRec position{};
    HFSUniStr255 forkName;
    std::vector<SInt64> sizes;
    while (FSIterateForks(&note, &position, &forkName, &size, nullptr) == noErr)
        sizes.push_back(size);
    // The data fork comes first, then the resource fork.
    EXPECT_EQ(sizes, (std::vector<SInt64>{2, 6}));
    // The name left over is that of the last fork found, so the call that finds no more must not
    // touch it.
    EXPECT_EQ(forkName.length, rsrc.length);
    ASSERT_EQ(FSOpenFork(&note, rsrc.length, rsrc.unicode, fsRdPerm, &fork), noErr);
    // Cleared so that the 6 bytes read are followed by a zero and can be taken as a C string.
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 6, buf, &got), noErr);
    EXPECT_EQ(std::string(buf), "fork!!");
    // The fork was opened for reading, and the permission given at opening decides, not the mode
    // of the file.
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 1, "x", &got), wrPermErr);
    FSCloseFork(fork);

    // The companion is not listed as an item and follows a rename.
    FSRef folder = Ref("Folder"), renamed;
    UInt16 count = 0;
    FSCatalogInfo fi;
    FSGetCatalogInfo(&folder, kFSCatInfoValence, &fi, nullptr, nullptr, nullptr);
    FSIterator it;
    ASSERT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &it), noErr);
    UInt32 n = 0;
    // Items are asked for singly, so the loop runs once for each. Had the companion file been
    // listed, the count would be 2.
    while (FSGetCatalogInfoBulk(it, 1, &n, nullptr, kFSCatInfoNone, nullptr, nullptr, nullptr,
                                nullptr) == noErr)
        count++;
    FSCloseIterator(it);
    EXPECT_EQ(count, 1);
    HFSUniStr255 other = Name("other.txt");
    // The rename has to move two files. A companion left behind under the old name would cost the
    // item its resource fork.
    ASSERT_EQ(FSRenameUnicode(&note, other.length, other.unicode, kTextEncodingUnknown, &renamed),
              noErr);
    EXPECT_TRUE(Exists("Folder/._other.txt"));
}

TEST_F(FilesLayer, IterationGivesEachItemsReferenceNameAndInformationInNameOrder) {
    Write("Folder/b.txt", "bb");
    MakeDir("Folder/a");
    FSRef folder = Ref("Folder");
    FSIterator it;
    // Opening takes down the names, so a file that is deleted afterwards is still expected when
    // its turn comes.
    ASSERT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &it), noErr);
    ASSERT_EQ(unlink(Path("Folder/b.txt").c_str()), 0); // gone after the folder was read
    FSCatalogInfo infos[4];
    FSRef refs[4];
    HFSUniStr255 names[4];
    UInt32 n = 0;
    Boolean changed = false;
    // There is room for 4 and 2 are left, yet the call succeeds. The file that vanished is passed
    // over without an empty place, and the flag tells of the change.
    ASSERT_EQ(FSGetCatalogInfoBulk(it, 4, &n, &changed, kFSCatInfoNodeFlags | kFSCatInfoDataSizes,
                                   infos, refs, nullptr, names),
              noErr);
    EXPECT_TRUE(changed);
    ASSERT_EQ(n, 2u);
    // The folder was made after the note but sorts before it, so the order is that of the names
    // and not of creation.
    const char* expected[] = {"a", "note.txt"};
    for (UInt32 i = 0; i < n; i++) {
        FSRef made = Ref(std::string("Folder/") + expected[i]);
        EXPECT_EQ(FSCompareFSRefs(&refs[i], &made), noErr) << expected[i];
        EXPECT_EQ(names[i].length, std::strlen(expected[i]));
        EXPECT_EQ((infos[i].nodeFlags & kFSNodeIsDirectoryMask) != 0, i == 0) << expected[i];
    }
    EXPECT_EQ(infos[1].dataLogicalSize, 5u);
    // The end is reported by a call that has nothing left to give, not by the one that gave the
    // last item.
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 4, &n, nullptr, kFSCatInfoNone, nullptr, nullptr, nullptr,
                                   nullptr),
              errFSNoMoreItems);
    FSCloseIterator(it);
}

TEST_F(FilesLayer, BrokenAppleDoubleFilesGiveNoResourceFork) {
    // The first is too short to hold a header. The parts of the second are given with their
    // lengths, 8 + 16 + 14 = 38 bytes, since they hold zeros at which a C string would end.
    const std::string broken[] = {
        std::string("short"),
        std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + std::string(16, '\0') +
            std::string("\x00\x01\x00\x00\x00\x02\x00\x00\xff\x00\x00\x00\x00\x10", 14),
    };
    for (const std::string& bytes : broken) {
        Write("._photo.png", bytes);
        FSRef png = Ref("photo.png");
        FSCatalogInfo info;
        // A damaged companion must not make the item itself unreadable. The call succeeds and the
        // fork counts as empty.
        ASSERT_EQ(FSGetCatalogInfo(&png, kFSCatInfoRsrcSizes, &info, nullptr, nullptr, nullptr),
                  noErr);
        EXPECT_EQ(info.rsrcLogicalSize, 0u);
        HFSUniStr255 rsrc;
        FSGetResourceForkName(&rsrc);
        FSIORefNum fork;
        // The answer is the same as for an item without a companion, so callers need no separate
        // case for damage.
        EXPECT_EQ(FSOpenFork(&png, rsrc.length, rsrc.unicode, fsRdPerm, &fork), errFSForkNotFound);
    }
}

// Giving an item to another user needs a right an ordinary user lacks (the
// injected refusal stands for it where the tests run with it): the refusal is
// the answer, after the mode was set, and the item keeps its owner.
TEST_F(FilesLayer, AnOwnerChangeWithoutTheRightIsRefused) {
    Write("mine", "data", 0644);
    FSRef ref = Ref("mine");
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr),
              noErr);
    // The ID must differ from that of the user running the test, or there would be no change to
    // refuse.
    info.permissions.userID = geteuid() == 65534 ? 65533 : 65534;
    info.permissions.mode = 0600;
    PXFilesInjectFault(kPXFaultSetOwner, EPERM);
    EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoPermissions, &info), permErr);
    // The file is asked directly, so a wrong answer from the layer cannot hide what became of it.
    struct stat st;
    ASSERT_EQ(stat(Path("mine").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(Mode("mine"), 0600u);
    // Where the system refused by itself, the injected fault may still be waiting, and it must not
    // strike a later test.
    PXFilesClearFaults();
}

TEST_F(FilesLayer, ExchangeSwapsDataAndKeepsEachPlacesModeAndFinderInformation) {
    Write("a", "AAA", 0600);
    Write("b", "BBBB", 0640);
    FSRef a = Ref("a"), b = Ref("b"), na, nb;
    // The contents trade places while each path keeps its mode. The new references follow the
    // paths: na names a, which now holds what b held.
    ASSERT_EQ(FSExchangeObjectsWithRefs(&a, &b, &na, &nb), noErr);
    EXPECT_EQ(Read("a"), "BBBB");
    EXPECT_EQ(Read("b"), "AAA");
    EXPECT_EQ(Mode("a"), 0600u);
    EXPECT_EQ(Mode("b"), 0640u);
    EXPECT_EQ(PathOf(na), Path("a"));
    EXPECT_EQ(PathOf(nb), Path("b"));
    FSRef folder = Ref("Folder");
    // Only files can be exchanged, and one folder among the two is enough for a refusal.
    EXPECT_EQ(FSExchangeObjects(&na, &folder), notAFileErr);

    // A failed swap leaves both whole, modes included.
    PXFilesInjectFault(kPXFaultRename, EIO);
    // The swap fails at the renaming step, so the contents must still be those left by the first
    // exchange: a keeps BBBB.
    EXPECT_EQ(FSExchangeObjectsWithRefs(&na, &nb, nullptr, nullptr), ioErr);
    EXPECT_EQ(Read("a"), "BBBB");
    EXPECT_EQ(Mode("a"), 0600u);
    EXPECT_EQ(Mode("b"), 0640u);
}

TEST_F(FilesLayer, VolumesComeFromTheMounts) {
    FSVolumeRefNum first = 0;
    FSRef rootDir;
    HFSUniStr255 name;
    FSVolumeInfo info{};
    // With no volume given, the index picks one by its place in the list, counted from 1. The
    // first is the one mounted at the root.
    ASSERT_EQ(
        FSGetVolumeInfo(0, 1, &first, kFSVolInfoSizes | kFSVolInfoFlags, &info, &name, &rootDir),
        noErr);
    EXPECT_EQ(PathOf(rootDir), "/");
    EXPECT_GT(info.totalBytes, 0u);
    EXPECT_TRUE(info.flags & kFSVolFlagDefaultVolumeMask);
    // An index past the end is how a caller walking the volumes learns to stop.
    EXPECT_EQ(FSGetVolumeInfo(0, 100000, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr),
              nsvErr);

    // The volume of a file in the tree answers too, and its root has the fixed IDs.
    FSRef note = Ref("Folder/note.txt");
    FSCatalogInfo ci;
    ASSERT_EQ(FSGetCatalogInfo(&note, kFSCatInfoVolume, &ci, nullptr, nullptr, nullptr), noErr);
    FSRef volRoot;
    // An index of 0 means that the volume given decides, the other way to call this.
    ASSERT_EQ(FSGetVolumeInfo(ci.volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &volRoot),
              noErr);
    FSCatalogInfo ri;
    ASSERT_EQ(FSGetCatalogInfo(&volRoot, kFSCatInfoNodeID | kFSCatInfoParentDirID, &ri, nullptr,
                               nullptr, nullptr),
              noErr);
    // The layer gives these numbers itself, so they need not match the inode number of the folder.
    EXPECT_EQ(ri.nodeID, UInt32(fsRtDirID));
    EXPECT_EQ(ri.parentDirID, UInt32(fsRtParID));
    GetVolParmsInfoBuffer parms{};
    UInt32 size = 0;
    EXPECT_EQ(FSGetVolumeParms(ci.volume, &parms, sizeof parms, &size), noErr);
    EXPECT_EQ(parms.vMVersion, 4);
}

TEST_F(FilesLayer, AliasesResolvePathFirstThenIdentityAndNeverInventATarget) {
    Write("Folder/doc.txt", "doc");
    FSRef doc = Ref("Folder/doc.txt");
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAlias(nullptr, &doc, &alias), noErr);
    FSRef target;
    Boolean changed = true;
    // The flag starts out true, so finding it false shows that the call wrote it.
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &target, &changed), noErr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(PathOf(target), Path("Folder/doc.txt"));

    ASSERT_EQ(rename(Path("Folder/doc.txt").c_str(), Path("Folder/renamed.txt").c_str()), 0);
    // The path recorded in the alias is gone, so the item is found by its identity, and the flag
    // reports that it was not where the alias said.
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &target, &changed), noErr);
    EXPECT_TRUE(changed);
    EXPECT_EQ(PathOf(target), Path("Folder/renamed.txt"));

    MakeDir("Elsewhere");
    MakeDir("Elsewhere/Deeper");
    // Now the folder has changed too, and the item lies two levels down in another one. Looking
    // through its old folder alone would not find it.
    ASSERT_EQ(
        rename(Path("Folder/renamed.txt").c_str(), Path("Elsewhere/Deeper/moved.txt").c_str()), 0);
    ASSERT_EQ(FSResolveAlias(nullptr, alias, &target, &changed), noErr);
    EXPECT_EQ(PathOf(target), Path("Elsewhere/Deeper/moved.txt"));

    HFSUniStr255 name;
    CFRef<CFStringRef> path;
    ASSERT_EQ(FSCopyAliasInfo(alias, &name, nullptr, path.adopt(), nullptr, nullptr), noErr);
    // Resolving has found the item in two other places by now, but the alias still tells the path
    // it was made with. Finding an item does not rewrite the record.
    EXPECT_EQ(Text(path), Path("Folder/doc.txt"));

    unlink(Path("Elsewhere/Deeper/moved.txt").c_str());
    // With the item deleted, the answer must be an error and not some other file.
    EXPECT_EQ(FSResolveAlias(nullptr, alias, &target, &changed), fnfErr);
    // The alias is a handle owned by the caller, who has to dispose of it.
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

TEST_F(FilesLayer, BrokenAliasDataIsRefused) {
    FSRef doc = Ref("photo.png");
    AliasHandle alias = nullptr;
    ASSERT_EQ(FSNewAlias(nullptr, &doc, &alias), noErr);
    Size n = GetHandleSize(reinterpret_cast<Handle>(alias));
    std::string good(reinterpret_cast<char*>(*alias), size_t(n));
    DisposeHandle(reinterpret_cast<Handle>(alias));
    // The unchanged record has to pass first. Only then do the refusals below show that the one
    // altered byte is the cause.
    EXPECT_TRUE(PXAliasDataIsValid(good.data(), Size(good.size())));

    // Each copy is damaged in one place, so a check that is missing shows up in one expectation
    // and is not covered by another.
    std::string longer = good, badMagic = good, badLength = good, relative = good;
    longer[5] = char(UInt8(good[5]) + 1); // declares one byte more than it has
    badMagic[6] = 'X';
    badLength[46] = char(0x7F); // the path's length runs past the end
    EXPECT_FALSE(PXAliasDataIsValid(longer.data(), Size(longer.size())));
    EXPECT_FALSE(PXAliasDataIsValid(badMagic.data(), Size(badMagic.size())));
    EXPECT_FALSE(PXAliasDataIsValid(badLength.data(), Size(badLength.size())));
    EXPECT_FALSE(PXAliasDataIsValid(good.data(), 10));
    // Cuts the record at lengths 0, 7, 14 and so on. No shortened record may pass, not even an
    // empty one, so the check must not read past the size it is given.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_FALSE(PXAliasDataIsValid(good.data(), Size(cut))) << cut;
}

TEST_F(FilesLayer, AliasFilesAreSymbolicLinks) {
    FSRef link = Ref("link");
    Boolean isFolder = false, wasAliased = false;
    // The reference is replaced in place: it goes in naming the link and comes out naming Folder.
    ASSERT_EQ(FSResolveAliasFile(&link, true, &isFolder, &wasAliased), noErr);
    EXPECT_TRUE(wasAliased);
    EXPECT_TRUE(isFolder);
    EXPECT_EQ(PathOf(link), Path("Folder"));

    // A relative chain: one step, or to its end; a target written with a
    // trailing slash names the folder itself.
    ASSERT_EQ(symlink("link", Path("chain").c_str()), 0);
    ASSERT_EQ(symlink("Folder/", Path("slashed").c_str()), 0);
    struct Case {
        const char* rel;
        Boolean chains;
        const char* target;
    };
    const Case cases[] = {
        {"chain", false, "link"}, {"chain", true, "Folder"}, {"slashed", true, "Folder"}};
    for (const Case& c : cases) {
        // Made anew for each row, since the call overwrites it with the target.
        FSRef ref = Ref(c.rel);
        ASSERT_EQ(FSResolveAliasFile(&ref, c.chains, &isFolder, &wasAliased), noErr) << c.rel;
        EXPECT_EQ(PathOf(ref), Path(c.target)) << c.rel;
        // In these rows the target is a folder exactly where chains are followed, so one column
        // serves both. A row that breaks this needs a column of its own.
        EXPECT_EQ(isFolder, c.chains) << c.rel;
    }

    ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
    FSRef dangling = Ref("dangling");
    // A link to nothing gives an error and not a reference to a missing item.
    EXPECT_EQ(FSResolveAliasFile(&dangling, true, &isFolder, &wasAliased), fnfErr);
    // A link to itself has no end, so following it must stop by itself. The answer is the same as
    // for a missing target.
    ASSERT_EQ(symlink(Path("loop").c_str(), Path("loop").c_str()), 0);
    FSRef loop = Ref("loop");
    EXPECT_EQ(FSResolveAliasFile(&loop, true, &isFolder, &wasAliased), fnfErr);
}

TEST_F(FilesLayer, WellKnownFoldersFollowTheXDGFolders) {
    FSRef prefs, support, trash;
    // Asked before realpath is called, as realpath fails for a folder that does not exist and this
    // call creates it.
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &prefs), noErr);
    char real[4096];
    // The variable may lead through symbolic links, while a reference tells the resolved path.
    // Both sides must be resolved to compare.
    ASSERT_NE(realpath(std::getenv("XDG_CONFIG_HOME"), real), nullptr);
    EXPECT_EQ(PathOf(prefs), std::string(real));
    ASSERT_EQ(FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &support),
              noErr);
    ASSERT_NE(realpath(std::getenv("XDG_DATA_HOME"), real), nullptr);
    EXPECT_EQ(PathOf(support), std::string(real));
    EXPECT_EQ(FSFindFolder(kNetworkDomain, kApplicationSupportFolderType, kCreateFolder, &trash),
              fnfErr);
    // An unknown kind of folder is an error, even with the request to create it.
    EXPECT_EQ(FSFindFolder(kUserDomain, FourCC("zzzz"), kCreateFolder, &trash), fnfErr);

    // File URLs round-trip.
    FSRef note = Ref("Folder/note.txt"), back;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &note));
    ASSERT_TRUE(url);
    ASSERT_TRUE(CFURLGetFSRef(url, &back));
    EXPECT_EQ(FSCompareFSRefs(&note, &back), noErr);
    CFRef<CFURLRef> web(CFURLCreateWithString(nullptr, CFSTR("https://example.org/"), nullptr));
    // An address that is no file must be turned down and not have its path looked up on this
    // computer.
    EXPECT_FALSE(CFURLGetFSRef(web, &back));
}

TEST_F(FilesLayer, WholeFilesAreReadUpToALimit) {
    Write("four", "1234");
    struct Case {
        const char* rel;
        size_t limit;
        OSErr expected;
        const char* bytes;
    };
    // The limit is inclusive: 4 bytes pass a limit of 4 and fail one of 3. A file that is too big
    // gives nothing, not its first part.
    const Case cases[] = {
        {"four", 4, noErr, "1234"},
        {"four", 3, fsDataTooBigErr, ""},
        {"Folder", 100, ioErr, ""},
        {"missing", 100, fnfErr, ""},
        {"Folder/note.txt", 100, noErr, "hello"},
    };
    for (const Case& c : cases) {
        // Starts with a stray byte, so the rows that fail show that the buffer is emptied and old
        // content cannot pass for the file's.
        std::vector<UInt8> bytes{9};
        EXPECT_EQ(PXReadFileBytes(Path(c.rel), c.limit, bytes), c.expected) << c.rel;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.rel;
    }
}

// Asks for an unchanged file share one parse until the kept parses are let
// go; a list handed out before stays whole, and the next ask parses once
// and is shared again.
TEST_F(FilesLayer, KeptParsesOfPropertyListsCanBeLetGo) {
    Write("list.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                        "<dict><key>Name</key><string>kept</string></dict></plist>");
    const std::string path = Path("list.plist");
    // The count runs on for the whole process, so only its growth from here tells about this test.
    const UInt32 before = PXCountCachedPropertyListParses();
    CFRef<CFPropertyListRef> first(PXCopyCachedPropertyListFromFile(path, 4096));
    CFRef<CFPropertyListRef> shared(PXCopyCachedPropertyListFromFile(path, 4096));
    ASSERT_TRUE(first);
    // The same object, not merely an equal one: the second request was answered without parsing.
    EXPECT_EQ(first.get(), shared.get());
    PXForgetCachedPropertyLists();
    EXPECT_TRUE(
        CFEqual(CFDictionaryGetValue(CFDictionaryRef(first.get()), CFSTR("Name")), CFSTR("kept")))
        << "a list handed out outlives the kept parse";
    CFRef<CFPropertyListRef> again(PXCopyCachedPropertyListFromFile(path, 4096));
    CFRef<CFPropertyListRef> sharedAgain(PXCopyCachedPropertyListFromFile(path, 4096));
    ASSERT_TRUE(again);
    // The first list is still held, so its memory cannot have been used again. A different address
    // therefore proves a new parse.
    EXPECT_NE(again.get(), first.get());
    EXPECT_EQ(again.get(), sharedAgain.get());
    EXPECT_TRUE(CFEqual(again, first));
    // Four requests cost two parses, one before the kept lists were let go and one after.
    EXPECT_EQ(PXCountCachedPropertyListParses() - before, 2u);
}

TEST_F(FilesLayer, WholeFilesAreSavedSafely) {
    Write("kept", "old", 0640);
    // The mode passed is for a file that does not exist yet. An existing one keeps its own, here
    // 0640 against the 0600 asked for.
    EXPECT_EQ(PXWriteFileSafely(Path("kept"), "new", 3, 0600), 0);
    EXPECT_EQ(Read("kept"), "new");
    EXPECT_EQ(Mode("kept"), mode_t(0640)) << "the old file's mode";
    EXPECT_EQ(PXWriteFileSafely(Path("made"), "x", 1, 0644), 0);
    EXPECT_EQ(Mode("made"), mode_t(0644));
    // The answer is an errno value and not one of the Mac error codes used elsewhere in the layer.
    EXPECT_EQ(PXWriteFileSafely(Path("missing/file"), "x", 1, 0644), ENOENT);
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        EXPECT_NE(entry.path().filename().string().rfind(".kept.", 0), 0u)
            << "no temporary file is left: " << entry.path();
}

TEST_F(FilesLayer, DesktopFactsAboutFiles) {
    CFRef<CFStringRef> name;
    FSRef editor = Ref("editor.desktop");
    // The name comes from the entry inside the file, not from the file name, which would give
    // editor.
    ASSERT_EQ(LSCopyDisplayNameForRef(&editor, name.adopt()), noErr);
    EXPECT_EQ(Text(name), "My Editor");
    LSItemInfoRecord info;
    ASSERT_EQ(LSCopyItemInfoForRef(&editor, kLSRequestAllFlags, &info), noErr);
    EXPECT_TRUE(info.flags & kLSItemInfoIsApplication);
    // An empty folder will do: the extension alone makes it a package, and nothing inside it has
    // to be read.
    MakeDir("Doc.rtfd");
    FSRef package = Ref("Doc.rtfd");
    ASSERT_EQ(LSCopyItemInfoForRef(&package, kLSRequestBasicFlagsOnly, &info), noErr);
    EXPECT_TRUE(info.flags & kLSItemInfoIsPackage);
}

} // namespace
