// Docks made from folders: which items count, the grid they get, and a
// folder with nothing that counts.
#include "ModelFixture.h"
#include "model/PXDockFolders.h"
#include "model/PXSlotGrid.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DockFoldersTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        char pattern[] = "/tmp/pelorix-folder-dock.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        ModelTest::TearDown();
    }
    void Touch(const std::string& name) {
        FILE* file = fopen((root_ + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("text\n", file);
        fclose(file);
    }
    FSRef Ref(const std::string& path) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return ref;
    }
    std::string root_;
};

TEST_F(DockFoldersTest, TheGridFitsTheRowsOfTheScreen) {
    struct Case {
        SInt16 count, rowsThatFit, columns, rows;
    } cases[] = {{25, 10, 3, 9}, {10, 10, 1, 10}, {11, 10, 2, 6}, {1, 10, 1, 1}, {7, 1, 7, 1}};
    for (const Case& c : cases) {
        SInt16 columns = 0, rows = 0;
        FolderDockGrid(c.count, c.rowsThatFit, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.count;
        EXPECT_EQ(rows, c.rows) << c.count;
    }
}

TEST_F(DockFoldersTest, VisibleItemsFillANewDockInFolderOrder) {
    Touch("b.txt");
    Touch("a.txt");
    Touch(".hidden");
    ASSERT_EQ(mkdir((root_ + "/folder").c_str(), 0700), 0);
    const FSRef folder = Ref(root_);
    DockHandle dock = nullptr;
    ASSERT_EQ(NewDockFromFolder(&dock, &folder), noErr);
    ASSERT_NE(dock, nullptr);
    loose_.push_back(dock);
    EXPECT_EQ(CountLayerItems(dock, 1), 3);
    EXPECT_GE((*dock)->columns * (*dock)->rows, 3);
    std::string names;
    for (SInt16 index = 0; index < 3; index++) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        names += NameOf(slot) + " ";
    }
    EXPECT_EQ(names, "a.txt b.txt folder ");
    EXPECT_EQ(alerts_, 0);
}

TEST_F(DockFoldersTest, AFolderWithNothingThatCountsMakesNoDock) {
    Touch(".one");
    Touch(".two");
    const FSRef folder = Ref(root_);
    DockHandle dock = nullptr;
    EXPECT_EQ(NewDockFromFolder(&dock, &folder), userCanceledErr);
    EXPECT_EQ(dock, nullptr);
    EXPECT_EQ(alerts_, 1);
    // A file is no folder: no dock and no error.
    Touch("file.txt");
    const FSRef file = Ref(root_ + "/file.txt");
    EXPECT_EQ(NewDockFromFolder(&dock, &file), noErr);
    EXPECT_EQ(dock, nullptr);
}

} // namespace
