// The file-change watch: previewed slots follow their files, with one folder
// watch per distinct folder.

#include "items/ItemFixture.h"

#include "model/PXFileWatch.h"
#include "platform/files/Files.h"
#include "platform/files/FolderWatch.h"
#include "platform/graphics/Graphics.h"
#include "support/TestEnvironment.h"

#include <sys/time.h>

namespace {

class FileWatchTest : public ItemTest {
protected:
    void TearDown() override {
        StopFileWatch();
        ItemTest::TearDown();
    }

    static CGImageRef TinyImage() {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef context =
            CGBitmapContextCreate(nullptr, 1, 1, 8, 4, space, kCGImageAlphaPremultipliedFirst);
        CGImageRef image = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
        CGColorSpaceRelease(space);
        return image;
    }

    // A previewed slot of the file at path in the column.
    void AddPreviewedItem(DockHandle dock, SInt16 column, const std::string& path) {
        FSRef file = Ref(path);
        ASSERT_EQ(ReplaceSlotWithDescription(dock, MakeSlotPosition(0, column), 1, &file, false),
                  noErr);
        SlotRecord* slot = Slot(dock, 0, column, 1);
        if (!slot->previewImage)
            slot->previewImage = TinyImage();
    }
};

TEST_F(FileWatchTest, AChangedFileRefreshesItsSlotAndEachFolderIsWatchedOnce) {
    MakeFolder("a");
    MakeFolder("b");
    const std::string changed = MakeFile("a/one.txt", "1");
    MakeFile("a/two.txt", "2");
    MakeFile("b/three.txt", "3");
    DockHandle dock = MakeDock(3, 1, 1);
    AddPreviewedItem(dock, 0, changed);
    AddPreviewedItem(dock, 1, folder_ + "/a/two.txt");
    AddPreviewedItem(dock, 2, folder_ + "/b/three.txt");
    (*dock)->showIconPreview = 1;
    ASSERT_EQ(RequestFileWatchRebuild(), noErr);
    ASSERT_EQ(UpdateFileWatch(), noErr);
    EXPECT_FALSE(gFileWatchRebuildRequested);
    EXPECT_EQ(CountWatchedFolders(), 2);
    EXPECT_EQ(PXFolderWatchCount(), 2);

    const UTCDateTime before = Slot(dock, 0, 0, 1)->modificationDate;
    const CFStringRef untouchedKind = Slot(dock, 0, 1, 1)->kind;
    MakeFile("a/one.txt", "one, changed");
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}}; // an older date counts too
    ASSERT_EQ(utimes(changed.c_str(), times), 0);
    EXPECT_TRUE(PXTestWaitFor([&] { return !(Slot(dock, 0, 0, 1)->modificationDate == before); }));
    EXPECT_EQ(Slot(dock, 0, 1, 1)->kind, untouchedKind); // its file did not change

    (*dock)->showIconPreview = 0;
    ASSERT_EQ(RequestFileWatchRebuild(), noErr);
    ASSERT_EQ(UpdateFileWatch(), noErr);
    EXPECT_EQ(CountWatchedFolders(), 0);
    EXPECT_EQ(PXFolderWatchCount(), 0);
}

// An event for a folder named with a trailing "/" reaches the slots of the
// folder; the root path stays as it is.
TEST_F(FileWatchTest, AFolderNamedWithATrailingSlashIsTheSameFolder) {
    const std::string path = MakeFile("doc.txt", "d");
    DockHandle dock = MakeDock(1, 1, 1);
    AddPreviewedItem(dock, 0, path);
    (*dock)->showIconPreview = 1;
    const UTCDateTime before = Slot(dock, 0, 0, 1)->modificationDate;
    struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
    FileWatchCallback("/");
    EXPECT_TRUE(Slot(dock, 0, 0, 1)->modificationDate == before);
    FileWatchCallback((folder_ + "/").c_str());
    EXPECT_FALSE(Slot(dock, 0, 0, 1)->modificationDate == before);
}

// A folder that cannot be watched is a failure the caller hears of, once:
// the other folders are watched, and the request is served rather than
// failing the same way on every pass.
TEST_F(FileWatchTest, AFolderThatCannotBeWatchedIsToldAndTheOthersAreWatched) {
    MakeFolder("a");
    MakeFolder("b");
    DockHandle dock = MakeDock(2, 1, 1);
    AddPreviewedItem(dock, 0, MakeFile("a/one.txt", "1"));
    AddPreviewedItem(dock, 1, MakeFile("b/two.txt", "2"));
    (*dock)->showIconPreview = 1;
    PXFilesInjectFault(kPXFaultWatch, EMFILE);
    ASSERT_EQ(RequestFileWatchRebuild(), noErr);
    EXPECT_EQ(UpdateFileWatch(), tmfoErr);
    PXFilesClearFaults();
    EXPECT_FALSE(gFileWatchRebuildRequested);
    EXPECT_EQ(CountWatchedFolders(), 1);
    EXPECT_EQ(UpdateFileWatch(), noErr) << "nothing more is asked until the set changes";

    ASSERT_EQ(RequestFileWatchRebuild(), noErr);
    EXPECT_EQ(UpdateFileWatch(), noErr);
    EXPECT_EQ(CountWatchedFolders(), 2);
}

} // namespace
