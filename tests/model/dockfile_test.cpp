// Dock files: file kinds, binding, saving through the exchange (with a
// failure at each step), closing with the save question, renaming with the
// dock, opening broken files, and a save killed at random moments.
#include "ModelFixture.h"
#include "support/FileText.h"
#include "support/FolderItems.h"
#include "support/Privileges.h"

#include "foundation/PXFileOps.h"
#include "foundation/PXFolders.h"
#include "foundation/PXPlistFiles.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "settings/PXPrefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace {

// A null string reads as "", so a dock without a name can be compared or tested for emptiness
// without a separate check. The buffer has room for 1023 bytes of UTF-8 and the terminator, ample
// for the names used here.
std::string Text(CFStringRef s) {
    if (!s)
        return "";
    char buffer[1024] = {};
    CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// The caller owns the returned reference. The renaming test puts it in a CFRef; Rename passes it
// straight on to CFResetField.
CFStringRef MakeString(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// Works with two folders: dir_, a scratch folder made afresh for each test, and docksDir_, the
// folder where SaveDock puts a dock that has no file yet. Tests compare complete listings of
// docksDir_, so it has to be empty when a test starts.
class DockFileTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetBundlePath(PX_BUNDLE_DIR);
        // mkdtemp replaces the X's in place, so this must be a writable array, and dir_ can be set
        // only after the call.
        char pattern[] = "/tmp/pelorix-dockfile.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        PXFoldersResetCache();
        FSRef docks;
        ASSERT_TRUE(GetDocksFolder(&docks));
        docksDir_ = PathOf(docks);
        ClearFolder(docksDir_);
    }
    // Faults are cleared first because a failed ASSERT can leave a test between injecting a fault
    // and clearing it, and the fault would then reach the cleanup or the next test.
    void TearDown() override {
        PXFilesClearFaults();
        ModelTest::TearDown();
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ClearFolder(docksDir_);
    }

    // Items returns its own set of names, so unlinking doesn't disturb the loop. unlink removes
    // files but not folders, and its result is ignored.
    static void ClearFolder(const std::string& folder) {
        for (const std::string& name : Items(folder))
            unlink((folder + "/" + name).c_str());
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    static std::string PathOf(const FSRef& ref) {
        UInt8 path[4096] = {};
        EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
        return reinterpret_cast<char*>(path);
    }

    // The file must already exist, since FSPathMakeRef fails for a missing path. Tests therefore
    // write a file before asking for its reference.
    static FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
            << path;
        return ref;
    }

    static void Write(const std::string& path, const std::string& bytes) {
        PXTestWriteFile(path, bytes);
    }

    static std::string Read(const std::string& path) { return PXTestReadFile(path); }

    static std::set<std::string> Items(const std::string& folder) { return FolderItems(folder); }

    // The "Name" stored in a dock file; "?" when it is not a dock dictionary.
    static std::string StoredName(const std::string& path) {
        FSRef file = Ref(path);
        CFRef<CFPropertyListRef> list;
        if (ReadPropertyListFile(&file, list.adopt(), kCFPropertyListImmutable) != noErr || !list)
            return "?";
        std::string name = "?";
        // A readable property list may have another root type, so the type is checked before the
        // cast. A dictionary whose Name is missing or is not a string also gives "?".
        if (CFGetTypeID(list) == CFDictionaryGetTypeID()) {
            CFTypeRef value = CFDictionaryGetValue(CFDictionaryRef(list.get()), CFSTR("Name"));
            if (value && CFGetTypeID(value) == CFStringGetTypeID())
                name = Text(CFStringRef(value));
        }
        return name;
    }

    // Changes the name in the record alone, without SetDockName, so the dock's file is not
    // renamed. A test can then save and use StoredName to tell old content from new at an
    // unchanged path.
    static void Rename(DockHandle dock, const std::string& name) {
        CFResetField((*dock)->name, MakeString(name));
    }

    // A named dock with one item, saved once into the Docks folder.
    DockHandle SavedDock(const std::string& name) {
        // The dirty flag has to be set before SaveDock, because a clean dock is reported as saved
        // without being written and no file would appear.
        DockHandle dock = MakeDock(2, 1, 1);
        Rename(dock, name);
        Fill(dock, 0, 0, 1, "item");
        (*dock)->dirty = true;
        Boolean saved = false;
        EXPECT_EQ(SaveDock(dock, &saved), noErr);
        EXPECT_TRUE(saved);
        return dock;
    }

    std::string dir_, docksDir_;
};

// Tells whether the file system at this path takes user attributes, by setting one and removing it
// again. Checks of type and creator depend on the answer, so they are skipped where such
// attributes can't be kept.
bool HoldsExtendedAttributes(const std::string& path) {
    return setxattr(path.c_str(), "user.pelorix.probe", "1", 1, 0) == 0 &&
           removexattr(path.c_str(), "user.pelorix.probe") == 0;
}

TEST_F(DockFileTest, FileKindsByTypeAndName) {
    // Folders with file-like names show that the extension alone doesn't decide: Folder.px5d is
    // not a dock file, while the theme kinds have to be folders.
    ASSERT_EQ(mkdir(Path("Folder.px5d").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("Look.px5skin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("Look.PX5Image").c_str(), 0755), 0);
    for (const char* name : {"A.PX5D", ".px5d", "b.px5d.txt", "Plain", "c.Px5W", "d.px5t", "e.PX5C",
                             ".xml", "f.XmL", "Look.px5skin.file"})
        Write(Path(name), "x");
    // The rows fix the name rules: case is ignored (A.PX5D counts), only the last extension
    // matters (b.px5d.txt does not count), and something must stand before it (.px5d alone does
    // not count).
    struct Case {
        const char* name;
        Boolean (*test)(const FSRef*);
        bool expected;
    } cases[] = {
        {"A.PX5D", IsDockFile, true},
        {".px5d", IsDockFile, false},
        {"Folder.px5d", IsDockFile, false},
        {"b.px5d.txt", IsDockFile, false},
        {"Plain", IsDockFile, false},
        {"c.Px5W", IsDockSettingsFile, true},
        {"c.Px5W", IsDockFile, false},
        {"d.px5t", IsTexturesFile, true},
        {"e.PX5C", IsColoursFile, true},
        {".xml", IsXMLFile, false},
        {"f.XmL", IsXMLFile, true},
        {"Look.px5skin", IsThemeBundleFolder, true},
        {"Look.px5skin.file", IsThemeBundleFolder, false},
        {"Look.PX5Image", IsThemeImageBundleFolder, true},
        {"Look.px5skin", IsThemeImageBundleFolder, false},
        {"Plain", IsOldTexturesFile, false},
    };
    for (const Case& c : cases) {
        FSRef ref = Ref(Path(c.name));
        EXPECT_EQ(bool(c.test(&ref)), c.expected) << c.name;
    }
    EXPECT_FALSE(IsDockFile(nullptr));

    // A file typed 'PX5D' is a dock file whatever its name.
    if (HoldsExtendedAttributes(Path("Plain"))) {
        // Plain was refused by IsDockFile in the table above, so the file type set here is the
        // only thing that can turn the answer to true.
        FSRef plain = Ref(Path("Plain"));
        FSCatalogInfo info{};
        FileInfo finder{};
        finder.fileType = kDockFileType;
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        ASSERT_EQ(FSSetCatalogInfo(&plain, kFSCatInfoFinderInfo, &info), noErr);
        EXPECT_TRUE(IsDockFile(&plain));
    }
}

TEST_F(DockFileTest, NewDockIsSavedIntoTheDocksFolderAndBound) {
    DockHandle dock = SavedDock("Tools");
    const std::string path = docksDir_ + "/Tools.px5d";
    EXPECT_EQ(Items(docksDir_), std::set<std::string>{"Tools.px5d"});
    EXPECT_EQ(StoredName(path), "Tools");
    // These eight characters open a binary property list, so this checks the format as well as the
    // content.
    EXPECT_EQ(Read(path).substr(0, 8), "bplist00");
    FSRef bound;
    ASSERT_TRUE(GetDockFileRef(dock, &bound));
    EXPECT_EQ(PathOf(bound), path);
    EXPECT_FALSE((*dock)->dirty);
    EXPECT_FALSE((*dock)->fileReadOnly);
    // A nonzero openFork means that the dock keeps its file open for as long as it is bound to it.
    EXPECT_NE((*dock)->openFork, 0);
    // Type and creator are kept where the file system holds them.
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&bound, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
              noErr);
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    if (HoldsExtendedAttributes(dir_)) {
        EXPECT_EQ(finder.fileType, kDockFileType);
        EXPECT_EQ(finder.fileCreator, kDockFileCreator);
    }

    // A second dock of the same name gets a free name; names never make paths.
    SavedDock("Tools");
    SavedDock("a/b:c");
    // Comparing the whole listing also shows that no temporary file stayed behind. Each slash and
    // colon became a hyphen, so "a/b:c" gave "a-b-c", and the second Tools got the suffix 2.
    EXPECT_EQ(Items(docksDir_),
              (std::set<std::string>{"Tools.px5d", "Tools 2.px5d", "a-b-c.px5d"}));
    EXPECT_EQ(alerts_, 0);
}

TEST_F(DockFileTest, CleanDockIsNotWrittenAndDirtyDockIsExchanged) {
    DockHandle dock = SavedDock("Work");
    const std::string path = docksDir_ + "/Work.px5d";
    // A save through the exchange puts a different file at the path, with another inode number.
    // The same number before and after therefore shows that nothing was written.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    Boolean saved = false;
    ASSERT_EQ(SaveDock(dock, &saved), noErr);
    EXPECT_TRUE(saved);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a clean dock is not written";

    // The new name goes into the file's content while the file stays Work.px5d: a bound dock is
    // saved to its file, not to a path made from its current name.
    Rename(dock, "Work renamed inside");
    (*dock)->dirty = true;
    ASSERT_EQ(SaveDock(dock, &saved), noErr);
    EXPECT_TRUE(saved);
    EXPECT_EQ(StoredName(path), "Work renamed inside");
    EXPECT_EQ(Items(docksDir_), std::set<std::string>{"Work.px5d"}) << "no temporary file left";
    FSRef bound;
    ASSERT_TRUE(GetDockFileRef(dock, &bound));
    EXPECT_EQ(PathOf(bound), path);
    EXPECT_FALSE((*dock)->dirty);
    EXPECT_EQ(alerts_, 0);
}

// A failure at any step of a save leaves the old file whole, tells the user,
// and leaves the dock dirty and bound to its file, so that the next save
// writes the same file again (never a second one).
TEST_F(DockFileTest, FailedSaveKeepsOldFileAndBinding) {
    // Each row breaks one step of the save. skip is handed to PXFilesInjectFault along with the
    // step, and content is the Name that must be read from the file after the failure.
    struct Case {
        const char* what;
        PXFileFaultStep step;
        int skip;
        const char* content; // the file's name afterwards
    } cases[] = {
        {"creating the temporary file", kPXFaultCreate, 0, "Old"},
        {"writing it", kPXFaultWrite, 0, "Old"},
        {"syncing it", kPXFaultSync, 0, "Old"},
        {"the exchange", kPXFaultRename, 0, "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = SavedDock("Old");
        const std::string path = docksDir_ + "/Old.px5d";
        Rename(dock, "New");
        (*dock)->dirty = true;
        // Reset after SavedDock, so that the count covers the failing save alone.
        alerts_ = 0;
        PXFilesInjectFault(c.step, EIO, c.skip);
        // Starts as true so that the later check proves SaveDock cleared it. The call itself
        // returns noErr even when the save fails; the failure shows in this flag and in the alert.
        Boolean saved = true;
        EXPECT_EQ(SaveDock(dock, &saved), noErr);
        // Cleared before anything is checked, because StoredName reads the file and the retry
        // below writes it, and neither may meet the injected error.
        PXFilesClearFaults();
        EXPECT_FALSE(saved);
        EXPECT_EQ(alerts_, 1) << "the failure is told";
        EXPECT_EQ(StoredName(path), c.content);
        EXPECT_TRUE((*dock)->dirty);
        FSRef bound;
        ASSERT_TRUE(GetDockFileRef(dock, &bound));
        EXPECT_EQ(PathOf(bound), path);
        if (std::string(c.content) == "Old") {
            EXPECT_EQ(Items(docksDir_), std::set<std::string>{"Old.px5d"});
        }

        // Nothing is marked dirty again here: the retry writes "New" only because the failed save
        // left the flag set.
        ASSERT_EQ(SaveDock(dock, &saved), noErr);
        EXPECT_TRUE(saved);
        EXPECT_EQ(StoredName(path), "New");
        EXPECT_FALSE((*dock)->dirty);
        std::set<std::string> left = Items(docksDir_);
        EXPECT_EQ(left.count("Old.px5d"), 1u);
        EXPECT_EQ(left.count("New.px5d"), 0u) << "no second dock file";
        DisposeDock(dock);
        // Without this, the next round's dock would find Old.px5d taken and be saved as "Old
        // 2.px5d", and the path checked above would belong to the wrong dock.
        ClearFolder(docksDir_);
    }
}

TEST_F(DockFileTest, SaveErrorsAreToldExceptCancelAndNoError) {
    DockHandle dock = MakeDock(1, 1, 1);
    struct Case {
        OSStatus error;
        int alerts;
    } cases[] = {{noErr, 0},     {userCanceledErr, 0}, {fBsyErr, 1},
                 {wrPermErr, 1}, {dskFulErr, 1},       {ioErr, 1}};
    for (const Case& c : cases) {
        alerts_ = 0;
        // Reporting ends the matter: the result is noErr for every row, whether or not an alert
        // was shown.
        EXPECT_EQ(ReportDockSaveError(dock, 0, c.error), noErr);
        EXPECT_EQ(alerts_, c.alerts) << c.error;
    }
    // A dock without a name is told about under the default name.
    CFResetField((*dock)->name);
    alerts_ = 0;
    ReportDockSaveError(dock, 0, ioErr);
    EXPECT_EQ(alerts_, 1);
    EXPECT_EQ(ReportDockSaveError(nullptr, 0, ioErr), noErr);
}

// Passed to the responder as its context: question is the answer to give, asked counts the alerts
// shown.
struct CloseAnswers {
    DialogItemIndex question;
    int asked;
};

DialogItemIndex AnswerCloseQuestion(const PXAlertRequest&, void* context) {
    auto* answers = static_cast<CloseAnswers*>(context);
    // The first alert is the question; any later one (a failed save) is OK'd.
    return answers->asked++ == 0 ? answers->question : 1;
}

TEST_F(DockFileTest, CloseAsksOnlyForUnsavedItemsAndKeepsDockWhoseSaveFailed) {
    // Answer 1 saves, 2 cancels and 3 closes without saving. asked counts all alerts, so "save
    // that fails" expects 2: the question, then the report of the failed save.
    struct Case {
        const char* what;
        bool dirty, item, failSave;
        DialogItemIndex answer;
        int asked;
        bool closed;
    } cases[] = {
        {"clean", false, true, false, 1, 0, true},
        {"dirty but empty", true, false, false, 1, 0, true},
        {"save", true, true, false, 1, 1, true},
        {"save that fails", true, true, true, 1, 2, false},
        {"cancel", true, true, false, 2, 1, false},
        {"do not save", true, true, false, 3, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeDock(1, 1, 1);
        Rename(dock, "Closing");
        if (c.item)
            Fill(dock, 0, 0, 1, "thing");
        (*dock)->dirty = c.dirty;
        CloseAnswers answers{c.answer, 0};
        PXSetAlertResponder(AnswerCloseQuestion, &answers);
        if (c.failSave)
            PXFilesInjectFault(kPXFaultCreate, ENOSPC);
        const SInt16 before = CountDocks();
        // CloseDock returns noErr even when the user cancels or the save fails, so the number of
        // docks is what tells whether the dock went away.
        EXPECT_EQ(CloseDock(dock), noErr);
        PXFilesClearFaults();
        EXPECT_EQ(answers.asked, c.asked);
        EXPECT_EQ(CountDocks(), c.closed ? before - 1 : before);
        // A closed dock has been disposed of and its handle must not be touched. Only a dock that
        // stayed open is read here, and then disposed of so that the next row starts without it.
        if (!c.closed) {
            EXPECT_TRUE((*dock)->dirty) << "the changes are still there";
            DisposeDock(dock);
        }
        ClearFolder(docksDir_);
    }
    EXPECT_EQ(CloseDock(nullptr), paramErr);
}

TEST_F(DockFileTest, RenamingTheDockRenamesItsFile) {
    // The file follows the dock only if its name starts with the old dock name: "Alpha copy.px5d"
    // becomes Gamma.px5d and loses " copy", while Other.px5d stays as it is. A taken name gets a
    // number, as in "Beta 2.px5d".
    struct Case {
        const char* fileName;
        const char* oldName;
        const char* newName;
        const char* taken;
        const char* expected;
    } cases[] = {
        {"Alpha.px5d", "Alpha", "Beta", nullptr, "Beta.px5d"},
        {"Alpha.px5d", "Alpha", "Beta", "Beta.px5d", "Beta 2.px5d"},
        {"Alpha.px5d", "Alpha", "Be:ta", nullptr, "Be-ta.px5d"},
        {"Alpha copy.px5d", "Alpha", "Gamma", nullptr, "Gamma.px5d"},
        {"Other.px5d", "Alpha", "Delta", nullptr, "Other.px5d"},
        {"Alpha.px5d", "Alpha", "x/../y", nullptr, "x-..-y.px5d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The differing contents tell the files apart: when Beta.px5d is taken, "Beta 2.px5d" must
        // hold "content", which shows that the dock's own file was moved and the other one left
        // alone.
        Write(Path(c.fileName), "content");
        if (c.taken)
            Write(Path(c.taken), "taken");
        DockHandle dock = MakeDock(1, 1, 1);
        // The old name is set directly in the record before binding, so that SetDockName below is
        // the first call that can rename the file.
        Rename(dock, c.oldName);
        FSRef file = Ref(Path(c.fileName));
        ASSERT_EQ(SetDockFile(dock, &file), noErr);
        CFRef<CFStringRef> name(MakeString(c.newName));
        ASSERT_EQ(SetDockName(dock, name), noErr);
        name.reset(); // the dock keeps its own
        EXPECT_EQ(Text((*dock)->name), c.newName);
        FSRef bound;
        ASSERT_TRUE(GetDockFileRef(dock, &bound));
        EXPECT_EQ(PathOf(bound), Path(c.expected));
        EXPECT_EQ(Read(Path(c.expected)), "content");
        DisposeDock(dock);
        ClearFolder(dir_);
    }
    // An empty name becomes the default dock name.
    DockHandle dock = MakeDock(1, 1, 1);
    ASSERT_EQ(SetDockName(dock, CFSTR("")), noErr);
    EXPECT_FALSE(Text((*dock)->name).empty());
    // Null is refused, unlike the empty string above, which is accepted and replaced.
    EXPECT_EQ(SetDockName(dock, nullptr), paramErr);
}

TEST_F(DockFileTest, BindingHoldsTheForkAndMarksUnwritableFilesReadOnly) {
    Write(Path("w.px5d"), "x");
    Write(Path("r.px5d"), "x");
    chmod(Path("r.px5d").c_str(), 0444);
    DockHandle dock = MakeDock(1, 1, 1);
    FSRef writable = Ref(Path("w.px5d")), readOnly = Ref(Path("r.px5d"));
    ASSERT_EQ(SetDockFile(dock, &writable), noErr);
    EXPECT_FALSE((*dock)->fileReadOnly);
    EXPECT_TRUE((*dock)->hasFile);
    EXPECT_NE((*dock)->openFork, 0);
    // The file is unwritable for an ordinary user (root may write anything).
    const auto asOrdinaryUser = [&] {
        // Returns an error text, empty on success. A failing ASSERT leaves only this lambda, not
        // the test around it.
        ASSERT_EQ(PXTestBecomeOrdinaryUser(dir_), "");
        ASSERT_EQ(SetDockFile(dock, &readOnly), noErr);
        EXPECT_TRUE((*dock)->fileReadOnly);
        EXPECT_EQ((*dock)->openFork, 0);
        // A read-only dock counts as saved and is never written.
        (*dock)->dirty = true;
        // Starts as false, so SaveDock must set it although the dock is dirty. The unchanged "x"
        // then shows that the file was not touched.
        Boolean saved = false;
        EXPECT_EQ(SaveDock(dock, &saved), noErr);
        EXPECT_TRUE(saved);
        EXPECT_EQ(Read(Path("r.px5d")), "x");
    };
    EXPECT_TRUE(PXTestRunInChild(asOrdinaryUser));
    // A null file unbinds the dock: the fork goes back to 0, and GetDockFileRef answers false from
    // then on.
    ASSERT_EQ(SetDockFile(dock, nullptr), noErr);
    EXPECT_FALSE((*dock)->hasFile);
    EXPECT_EQ((*dock)->openFork, 0);
    EXPECT_FALSE(GetDockFileRef(dock, &writable));

    // Only bound, writable docks are marked by SetAllDocksDirty.
    DockHandle other = MakeDock(1, 1, 1);
    FSRef file = Ref(Path("w.px5d"));
    ASSERT_EQ(SetDockFile(other, &file), noErr);
    (*dock)->dirty = false;
    ASSERT_EQ(SetAllDocksDirty(true), noErr);
    EXPECT_TRUE((*other)->dirty);
    EXPECT_FALSE((*dock)->dirty) << "an unbound dock is left alone";
}

TEST_F(DockFileTest, BrokenFilesAreToldAndMakeNoDock) {
    // Four ways to be broken: no bytes, plain text, a valid property list whose root is an array,
    // and a binary list cut off after its 8-byte header and 3 more bytes.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.px5d", ""},
        {"garbage.px5d", "not a property list at all"},
        {"array.xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"truncated.px5d", std::string("bplist00\xd1\x01\x02", 11)},
    };
    for (const Case& c : cases) {
        Write(Path(c.name), c.bytes);
        FSRef file = Ref(Path(c.name));
        alerts_ = 0;
        // A non-null value that is never dereferenced, so finding null afterwards proves that
        // OpenDockFile cleared it. As the call returns noErr, the null handle is how a caller sees
        // that no dock was made.
        DockHandle dock = reinterpret_cast<DockHandle>(1);
        EXPECT_EQ(OpenDockFile(&file, false, false, false, 0, false, false, false, &dock), noErr)
            << c.name;
        EXPECT_EQ(dock, nullptr) << c.name;
        EXPECT_EQ(alerts_, 1) << c.name;
        EXPECT_EQ(Read(Path(c.name)), c.bytes) << "the file is left as it was";
    }
    FSRef missing{};
    EXPECT_EQ(ImportDockFile(&missing, nullptr), paramErr);
    EXPECT_EQ(CountDocks(), 0);
}

// Kills a process that saves one dock over and over at random moments: the
// dock file is always there and always a whole dock, old or new.
TEST_F(DockFileTest, KilledSaveNeverDamagesTheDockFile) {
    DockHandle dock = SavedDock("Survivor");
    const std::string path = docksDir_ + "/Survivor.px5d";
    // The fixed seed gives the same delays in every run, though where the kill lands in a save
    // still depends on scheduling.
    std::mt19937 random(12345);
    for (int round = 0; round < 25; round++) {
        // Each child starts with its own copy of the dock, bound to the same file. The parent
        // doesn't save during the rounds, so what it reads was written by a child or by SavedDock.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // An alert would mean that a save failed, so the child ends with code 3. _exit skips
            // the exit handlers and output buffers inherited from the test program.
            PXSetAlertResponder([](const PXAlertRequest&, void*) -> DialogItemIndex { _exit(3); },
                                nullptr);
            // Runs until killed. The two names alternate, starting with "Survivor again", so
            // successive saves differ and either name marks a complete file.
            for (int i = 0;; i++) {
                Rename(dock, i % 2 ? "Survivor" : "Survivor again");
                (*dock)->dirty = true;
                Boolean saved = false;
                if (SaveDock(dock, &saved) != noErr || !saved)
                    _exit(2);
            }
        }
        // Waits between 0 and 40 milliseconds; the shortest waits may kill the child before its
        // first save.
        usleep(useconds_t(std::uniform_int_distribution<int>(0, 40000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure that the child is gone before the file is read. A child that left
        // through _exit fails the next check, and the printed status is the raw one: code 3 shows
        // as 768.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;
        // A damaged file would give "?" here. Leftover temporary files are not checked, since a
        // killed process can't remove its own.
        const std::string name = StoredName(path);
        EXPECT_TRUE(name == "Survivor" || name == "Survivor again") << "round " << round << name;
    }
}

} // namespace
