// Questions about files on a small tree, classification tables and alias files.
#include "file_fixture.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXStrings.h"

#include <cstring>

namespace {

class FileQueries : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        MakeDir("Folder");
        Write("Folder/b.txt", "bee");
        Write("Folder/a.txt", "");
        Write(".hidden", "h");
        Write("tool", "#!/bin/sh\n", 0755);
        MakeDir("Mail.app");
        Write("Report.DOCX", "doc");
        ASSERT_EQ(symlink(Path("Folder").c_str(), Path("Folder/link to folder").c_str()), 0);
    }
};

TEST_F(FileQueries, HiddenNamesAtTheRootAndEverywhere) {
    struct Case {
        const char* name;
        bool atRoot;
        bool shown;
    };
    const Case cases[] = {
        {"tmp", true, false},         {"tmp", false, true},        {"TMP", true, true},
        {"VM Storage", false, false}, {"VM Storage", true, false}, {"mach_kernel2", true, true},
        {"mach_kernel", true, false}, {"automount", true, false},  {"Documents", true, true},
    };
    for (const Case& c : cases) {
        CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, c.name, kCFStringEncodingUTF8));
        EXPECT_EQ(ShouldShowItemName(name, c.atRoot), Boolean(c.shown))
            << c.name << " " << c.atRoot;
    }
}

TEST_F(FileQueries, ContainerTypesAndDocumentPreviews) {
    EXPECT_TRUE(IsContainerAliasType(FourCC("fdrp")));
    EXPECT_TRUE(IsContainerAliasType(FourCC("famn")));
    EXPECT_FALSE(IsContainerAliasType(FourCC("fapa")));
    EXPECT_TRUE(IsFinderContainerType(FourCC("disk"), FourCC("MACS")));
    EXPECT_TRUE(IsFinderContainerType(FourCC("hdsk"), FourCC("MACS")));
    EXPECT_FALSE(IsFinderContainerType(FourCC("fold"), FourCC("????")));

    FSRef report = Ref("Report.DOCX"), folder = Ref("Folder");
    FSCatalogInfo info{};
    FSGetCatalogInfo(&report, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                     nullptr);
    EXPECT_TRUE(HasDocumentPreview(&report, &info, CFSTR("Report.DOCX")));
    FSGetCatalogInfo(&folder, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                     nullptr);
    EXPECT_FALSE(HasDocumentPreview(&folder, &info, CFSTR("Pictures")));
    Write("Word file", "w");
    FSRef word = Ref("Word file");
    FileInfo f{FourCC("W8BN"), FourCC("MSWD"), 0, {0, 0}, 0};
    ASSERT_EQ(FSSetCatFInfo(&word, &f), noErr)
        << "the test folder's file system must hold extended attributes";
    FSGetCatalogInfo(&word, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                     nullptr);
    EXPECT_TRUE(HasDocumentPreview(&word, &info, CFSTR("Word file")));
}

TEST_F(FileQueries, ClassificationOfTheTree) {
    Write("icon.ICNS", "i");
    Write(".icns", "i");
    Write("script.scpt", "s");
    MakeDir("bundle.scptd");
    Write("search.savedSearch", "s");
    struct Case {
        const char* rel;
        bool icns, script, saved;
    };
    const Case cases[] = {
        {"icon.ICNS", true, false, false},          {".icns", false, false, false},
        {"script.scpt", false, true, false},        {"bundle.scptd", false, true, false},
        {"search.savedSearch", false, false, true}, {"Folder", false, false, false},
    };
    for (const Case& c : cases) {
        FSRef r = Ref(c.rel);
        EXPECT_EQ(FSIsIcnsFile(&r), Boolean(c.icns)) << c.rel;
        EXPECT_EQ(IsAppleScriptFile(&r), Boolean(c.script)) << c.rel;
        EXPECT_EQ(FSIsSavedSearch(&r), Boolean(c.saved)) << c.rel;
    }

    FSRef link = Ref("Folder/link to folder"), folder = Ref("Folder"), app = Ref("Mail.app");
    Boolean isAlias = false, isFolder = false;
    ASSERT_EQ(FSIsAliasOrFolder(&link, &isAlias, &isFolder), noErr);
    EXPECT_TRUE(isAlias);
    EXPECT_FALSE(isFolder);
    ASSERT_EQ(FSIsAliasOrFolder(&folder, &isAlias, &isFolder), noErr);
    EXPECT_FALSE(isAlias);
    EXPECT_TRUE(isFolder);
    EXPECT_EQ(FSIsAliasOrFolder(nullptr, &isAlias, &isFolder), paramErr);

    UInt32 node = 0;
    Boolean hasBundle = true, isPackage = false;
    ASSERT_EQ(FSIsBundle(&app, &node, &isFolder, &hasBundle, &isPackage, nullptr), noErr);
    EXPECT_TRUE(isFolder);
    EXPECT_TRUE(isPackage);
    EXPECT_FALSE(hasBundle);
    FSRef tool = Ref("tool");
    ASSERT_EQ(FSIsBundle(&tool, &node, &isFolder, &hasBundle, &isPackage, nullptr), noErr);
    EXPECT_FALSE(isFolder || hasBundle || isPackage);

    FSRef hidden = Ref(".hidden");
    EXPECT_TRUE(FSNameStartsWithPeriod(&hidden));
    EXPECT_FALSE(FSNameStartsWithPeriod(&tool));
}

TEST_F(FileQueries, NamesSizesAndContents) {
    FSRef app = Ref("Mail.app"), b = Ref("Folder/b.txt"), a = Ref("Folder/a.txt"),
          folder = Ref("Folder");
    CFRef<CFStringRef> shown(CopyFSRefNameAsCFString(&app, true)),
        plain(CopyFSRefNameAsCFString(&app, false));
    EXPECT_EQ(Text(shown), "Mail");
    EXPECT_EQ(Text(plain), "Mail.app");
    CFRef<CFStringRef> posix(CopyFSRefPOSIXPathAsCFString(&b));
    EXPECT_EQ(Text(posix), Path("Folder/b.txt"));
    EXPECT_EQ(FSGetTotalLogicalSize(&b), 3u);
    UInt16 count = 0;
    ASSERT_EQ(FSGetNumFiles(&folder, &count), noErr);
    EXPECT_EQ(count, 3);

    // Items by index, in name order.
    FSRef item;
    ASSERT_EQ(FSGetIndFile(&folder, 1, &item), noErr);
    EXPECT_EQ(PathOf(item), Path("Folder/a.txt"));
    ASSERT_EQ(FSGetIndFile(&folder, 3, &item), noErr);
    EXPECT_EQ(PathOf(item), Path("Folder/link to folder"));
    EXPECT_EQ(FSGetIndFile(&folder, 4, &item), fnfErr);
    EXPECT_EQ(FSGetIndFile(nullptr, 1, &item), paramErr);

    CFRef<CFDataRef> data(CopyFileContentsAsCFData(&b));
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), 3), "bee");
    EXPECT_EQ(CopyFileContentsAsCFData(&a), nullptr) << "an empty file gives nothing";
    EXPECT_EQ(CopyFileContentsAsMutableCFData(&folder), nullptr);

    // A ':' in a name from outside stands for '-'.
    Write("x-y", "");
    FSRef xy, parent = Ref("");
    ASSERT_EQ(FSMakeFSRefFromCFString(CFSTR("x:y"), &parent, &xy), noErr);
    EXPECT_EQ(PathOf(xy), Path("x-y"));
    EXPECT_EQ(FSMakeFSRefFromCFString(CFSTR("absent"), &parent, &xy), fnfErr);
    FSRef parentOfB;
    ASSERT_EQ(FSGetParent(&b, &parentOfB), noErr);
    EXPECT_TRUE(IsEqualFSRef(&parentOfB, &folder));
    EXPECT_NE(FSGetParentDirID(&b), 0u);
    EXPECT_EQ(FSGetParentDirID(nullptr), 0u);
}

TEST_F(FileQueries, UnlinkAndOwnerAccess) {
    struct Case {
        int err;
        OSStatus status;
    };
    const Case cases[] = {{EIO, ioErr},     {EPERM, permErr},    {EACCES, permErr},
                          {ENOENT, fnfErr}, {ENOTDIR, bdNamErr}, {ENAMETOOLONG, bdNamErr},
                          {EBUSY, fBsyErr}, {EISDIR, fBsyErr}};
    for (const Case& c : cases)
        EXPECT_EQ(UnlinkErrnoToOSStatus(c.err), c.status) << c.err;
    FSRef folder = Ref("Folder");
    EXPECT_EQ(UnlinkFSRef(&folder), fBsyErr) << "a folder cannot be unlinked";
    FSRef b = Ref("Folder/b.txt");
    EXPECT_EQ(UnlinkFSRef(&b), noErr);
    EXPECT_EQ(UnlinkFSRef(&b), fnfErr);

    Write("locked", "x", 0400);
    FSRef locked = Ref("locked");
    ASSERT_EQ(FSMakeWritableByOwner(&locked), noErr);
    EXPECT_EQ(Mode("locked"), 0600u);
    ASSERT_EQ(FSMakeWritableByOwner(&locked), noErr);
    EXPECT_EQ(Mode("locked"), 0600u);
}

TEST_F(FileQueries, AliasFilesUnderFreeNames) {
    FSRef app = Ref("Mail.app"), folder = Ref("Folder");
    CFRef<CFStringRef> suffix(PXCopyStringOrDefault(kPXMainStringList, 31, " alias"));
    const std::string first = "Mail", second = "Mail" + Text(suffix), third = second + " 2";
    ASSERT_EQ(MakeAliasFileInFolder(&app, &folder), noErr);
    ASSERT_EQ(MakeAliasFileInFolder(&app, &folder), noErr);
    ASSERT_EQ(MakeAliasFileInFolder(&app, &folder), noErr);
    for (const std::string& name : {first, second, third}) {
        char target[4096] = {};
        ASSERT_GT(readlink(Path("Folder/" + name).c_str(), target, sizeof target), 0) << name;
        EXPECT_EQ(std::string(target), Path("Mail.app"));
    }
    FSRef target;
    ASSERT_EQ(ResolveFirstAliasInFolder(&folder, &target), noErr);
    EXPECT_EQ(PathOf(target), Path("Mail.app")) << "the first link by name order";
    FSRef empty;
    MakeDir("Empty");
    empty = Ref("Empty");
    EXPECT_EQ(ResolveFirstAliasInFolder(&empty, &target), fnfErr);
    FSRef tool = Ref("tool");
    EXPECT_EQ(MakeAliasFileInFolder(&app, &tool), paramErr) << "the target is not a folder";
    EXPECT_EQ(MakeAliasFileInFolder(nullptr, &folder), paramErr);
    FSRef items[2] = {Ref("tool"), Ref("Report.DOCX")};
    ASSERT_EQ(MakeAliasFilesInFolder(items, 2, &empty), noErr);
    EXPECT_TRUE(Exists("Empty/tool"));
    EXPECT_TRUE(Exists("Empty/Report.DOCX"));
}

} // namespace
