// Documents handed to the program: each kind opens as it should, nothing is
// lost or run, and a failure keeps the documents not yet opened. Data dropped
// onto a folder: saved as a file under a safe, free name, never over another.
#include "../model/ModelFixture.h"
#include "app/PXDroppedData.h"
#include "app/PXPendingDocuments.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXFolders.h"
#include "foundation/PXPlistFiles.h"
#include "items/PXSlotFiles.h"
#include "model/PXDockDictionary.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/Bundle.h"
#include "support/FlavorLists.h"
#include "support/FolderItems.h"

#include "support/FileText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises two ways data reaches the program: documents queued in the global gPendingDocumentList
// and then opened, and dropped flavors saved as files. Each test gets its own temporary folder;
// real files are written there, turned into FSRefs and passed to the program's functions. HandOver
// fills the queue, OpenPendingDocuments empties it, and Pending shows what is left. Since the
// queue is global, it must be cleared between tests.
class PendingDocumentsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        PXSetBundlePath(PX_BUNDLE_DIR);
        // mkdtemp replaces the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelorix-pending.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        AEDisposeDesc(&gPendingDocumentList);
        // Leaves a null descriptor behind, which Pending counts as 0; without it the next test
        // could start with a stale queue.
        AEInitializeDesc(&gPendingDocumentList);
        ModelTest::TearDown();
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static void Write(const std::string& path, const std::string& bytes) {
        PXTestWriteFile(path, bytes);
    }
    static std::string Read(const std::string& path) { return PXTestReadFile(path); }
    // The file must already exist, as FSPathMakeRef fails for a missing path. Such a failure is
    // recorded but does not stop the test, and the zeroed ref is returned.
    static FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
            << path;
        return ref;
    }
    // A dock of one item written to path as a dock file, then closed again.
    void SaveDockFile(const std::string& path) {
        DockHandle dock = MakeDock(2, 1, 1);
        Fill(dock, 0, 0, 1, "item");
        CFRef<CFDictionaryRef> list(WriteDockToDictionary(dock, false));
        ASSERT_TRUE(list);
        // Creates an empty file first, because Ref needs something on disk to refer to; the
        // property list then replaces it.
        Write(path, "");
        FSRef file = Ref(path), written;
        ASSERT_EQ(WritePropertyListToFile(list.get(), &file, true, &written), noErr);
        // Closes the dock again so that later CountDocks results include only docks opened from
        // files.
        ASSERT_EQ(DisposeAllDocks(), noErr);
    }
    // Hands the files to the program as the open-documents event does.
    static void HandOver(const std::vector<FSRef>& files) {
        AEDescList documents;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &documents), noErr);
        for (const FSRef& file : files)
            AEPutPtr(&documents, 0, typeFSRef, &file, sizeof file);
        EXPECT_EQ(AddPendingDocuments(&documents), noErr);
        // Only the local list is released here; the queue has to outlive it until
        // OpenPendingDocuments runs.
        AEDisposeDesc(&documents);
    }
    static long Pending() {
        long count = 0;
        // A null descriptor is not a list, so it is answered as 0 without asking AECountItems.
        if (gPendingDocumentList.descriptorType == typeNull)
            return 0;
        AECountItems(&gPendingDocumentList, &count);
        return count;
    }
    std::string dir_;
};

TEST_F(PendingDocumentsTest, EachKindOpensAsItShouldAndNothingIsRun) {
    SaveDockFile(Path("Tools.px5d"));
    const std::string damaged = "not a property list at all";
    Write(Path("Damaged.px5d"), damaged);
    // Running the script would leave a file named "ran" as evidence; the executable bit set below
    // ensures that missing permission is not what prevents it.
    const std::string script = "#!/bin/sh\ntouch '" + Path("ran") + "'\n";
    Write(Path("tool.sh"), script);
    chmod(Path("tool.sh").c_str(), 0755);
    // The alert sound count is a running total, so the test compares against this starting value.
    const UInt64 beeps = PXCountAlertSounds();
    alerts_ = 0;

    HandOver({Ref(Path("Tools.px5d")), Ref(Path("tool.sh")), Ref(Path("Damaged.px5d"))});
    EXPECT_EQ(Pending(), 3);
    EXPECT_EQ(OpenPendingDocuments(), noErr);

    ASSERT_EQ(CountDocks(), 1) << "only the dock file makes a dock";
    FSRef tools = Ref(Path("Tools.px5d"));
    DockHandle opened = nullptr;
    EXPECT_EQ(FindDockWithFile(&tools, &opened), noErr);
    EXPECT_EQ(opened, GetIndDock(1)) << "the dock is bound to its file";
    EXPECT_EQ(PXCountAlertSounds(), beeps + 1) << "a file of no known kind only sounds the alert";
    EXPECT_EQ(access(Path("ran").c_str(), F_OK), -1) << "a file not ours is never run";
    EXPECT_EQ(alerts_, 1) << "the damaged dock file is told";
    EXPECT_EQ(Read(Path("Damaged.px5d")), damaged) << "and left as it was";
    // A fully opened queue goes back to the null descriptor rather than staying as an empty list.
    EXPECT_EQ(gPendingDocumentList.descriptorType, typeNull);

    // The same dock file again only brings its dock forward.
    HandOver({tools});
    EXPECT_EQ(OpenPendingDocuments(), noErr);
    EXPECT_EQ(CountDocks(), 1);
}

TEST_F(PendingDocumentsTest, AFailureKeepsTheDocumentsNotYetOpened) {
    SaveDockFile(Path("A.px5d"));
    SaveDockFile(Path("B.px5d"));
    Write(Path("Gone.px5d"), "");
    // The ref is taken while the file exists and the file is removed afterwards, giving a
    // well-formed ref to a missing document.
    FSRef gone = Ref(Path("Gone.px5d"));
    unlink(Path("Gone.px5d").c_str());

    HandOver({Ref(Path("A.px5d")), gone, Ref(Path("B.px5d"))});
    EXPECT_NE(OpenPendingDocuments(), noErr) << "a missing document is a failure";
    EXPECT_EQ(CountDocks(), 1);
    // Of the three, A has opened and the missing one is dropped with its failure, leaving only B.
    // Were the failed document kept, the next pass would fail on it again.
    EXPECT_EQ(Pending(), 1) << "the document after the failure waits for the next pass";

    EXPECT_EQ(OpenPendingDocuments(), noErr);
    EXPECT_EQ(CountDocks(), 2) << "each dock opened once";
    EXPECT_EQ(gPendingDocumentList.descriptorType, typeNull);
    EXPECT_EQ(OpenPendingDocuments(), noErr) << "nothing waits: nothing happens";
    EXPECT_EQ(CountDocks(), 2);
}

// A null string or a failed conversion gives "", as does text too long for the buffer.
std::string Text(CFStringRef s) {
    char buffer[2048] = {};
    return s && CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

TEST_F(PendingDocumentsTest, DroppedDataIsSavedUnderSafeFreeNames) {
    FSRef folder = Ref(dir_);
    CFRef<CFStringRef> textExt(CopyClippingFileExtension(Lists({{"TEXT", "x"}})));
    CFRef<CFStringRef> webExt(CopyLocationFileExtension(CFSTR("https://example.org/")));
    const std::string text = "." + Text(textExt.get()), web = "." + Text(webExt.get());
    // If both extensions were equal, the expected names below could not tell a text clipping from
    // a location file.
    ASSERT_NE(text, web);
    // Each emoji takes four UTF-8 bytes and two UTF-16 units, so the title is 800 bytes or 400
    // units long.
    std::string emoji;
    for (int i = 0; i < 200; i++)
        emoji += "\xF0\x9F\x98\x80";
    struct Case {
        std::string type, data, title, file;
    };
    // The cases share one folder and run in order: the second "Hello" gets " 2" only because the
    // first file is there. Slashes and the embedded NUL become dashes, and a name of only dots
    // becomes "-". A web address without a title is named after its host.
    const Case cases[] = {
        {"TEXT", "Hello", "", "Hello" + text},
        {"TEXT", "Hello", "", "Hello 2" + text}, // the same text again
        {"TEXT", "a/b/../c", "", "a-b-..-c" + text},
        {"TEXT", ".", "", "-" + text},
        {"TEXT", "https://example.org/page", std::string("a\0b", 3), "a-b" + web},
        {"TEXT", "https://example.org/page", "", "example.org" + web},
        {"TEXT", "https://example.org/page", "../../up", "..-..-up" + web},
        {"TEXT", "https://example.org/page", "..", "-" + web},
    };
    for (const Case& c : cases) {
        // An empty title is passed as null, meaning none was given. The others are created with an
        // explicit length so that the NUL inside "a\0b" survives.
        CFRef<CFStringRef> title(
            c.title.empty()
                ? nullptr
                : CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(c.title.data()),
                                          CFIndex(c.title.size()), kCFStringEncodingUTF8, false));
        EXPECT_EQ(SaveFlavorsIntoFolder(&folder, Lists({{c.type.c_str(), c.data}}), title.get()),
                  noErr)
            << c.file;
        EXPECT_EQ(FolderItems(dir_).count(c.file), 1u) << c.file;
    }
    EXPECT_EQ(FolderItems(dir_).size(), std::size(cases)) << "everything stays inside the folder";

    // An existing file of that name is never replaced.
    Write(Path("Keep" + text), "mine");
    EXPECT_EQ(SaveFlavorsIntoFolder(&folder, Lists({{"TEXT", "Keep"}}), nullptr), noErr);
    EXPECT_EQ(Read(Path("Keep" + text)), "mine");
    EXPECT_EQ(FolderItems(dir_).count("Keep 2" + text), 1u);

    // A long title is cut on a character boundary, never between halves.
    CFRef<CFStringRef> longTitle(
        CFStringCreateWithCString(nullptr, emoji.c_str(), kCFStringEncodingUTF8));
    const size_t before = FolderItems(dir_).size();
    EXPECT_EQ(
        SaveFlavorsIntoFolder(&folder, Lists({{"TEXT", "https://example.org/"}}), longTitle.get()),
        noErr);
    for (const std::string& name : FolderItems(dir_)) {
        // Decoding gives null for malformed UTF-8, so a name cut inside a character would be
        // caught here.
        CFRef<CFStringRef> decoded(
            CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
        EXPECT_TRUE(decoded) << "every name is whole UTF-8";
    }
    EXPECT_EQ(FolderItems(dir_).size(), before + 1);

    // Not a folder: nothing is written.
    FSRef file = Ref(Path("Keep" + text));
    // The call still answers noErr when its target is a plain file, so only the missing "y" file
    // shows that nothing was saved.
    EXPECT_EQ(SaveFlavorsIntoFolder(&file, Lists({{"TEXT", "y"}}), nullptr), noErr);
    EXPECT_EQ(FolderItems(dir_).count("y" + text), 0u);
}

} // namespace
