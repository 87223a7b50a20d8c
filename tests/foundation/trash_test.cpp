// The trash of the home volume under a private data folder: counting, what
// lies in it, emptying it with its records, and the alert after a failure.
#include "app/PXCommands.h"
#include "app/PXEmptyTrash.h"
#include "file_fixture.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXTrash.h"
#include "foundation/PXVolumeSearches.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"

#include <vector>

namespace {

std::vector<PXAlertRequest> gAlerts;
DialogItemIndex gAnswer = 1;
DialogItemIndex Record(const PXAlertRequest& request, void*) {
    gAlerts.push_back(request);
    return gAnswer;
}

class TrashTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        oldData_ = old ? old : "";
        hadData_ = old != nullptr;
        MakeDir("data");
        MakeDir("data/Trash");
        MakeDir("data/Trash/files");
        MakeDir("data/Trash/info");
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        FSRef here = Ref("");
        volume_ = FSGetVolumeRefNum(&here);
        gAlerts.clear();
        gAnswer = 1;
        PXSetAlertResponder(Record, nullptr);
    }
    void TearDown() override {
        PXFilesKeepLocksInProcess(false);
        PXSetAlertResponder(nullptr, nullptr);
        if (hadData_)
            setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        FileFixture::TearDown();
    }
    // An item in the trash as the desktop puts it there: the item and its
    // record.
    void Trashed(const std::string& name) {
        Write("data/Trash/files/" + name, "x");
        Write("data/Trash/info/" + name + ".trashinfo", "[Trash Info]\nPath=/tmp/" + name + "\n");
    }

    FSVolumeRefNum volume_ = 0;
    std::string oldData_;
    bool hadData_ = false;
};

} // namespace

TEST_F(TrashTest, CountsLeaveOutTheMacsFolderFile) {
    struct Case {
        std::vector<std::string> items;
        UInt32 counted, ignoring;
    } cases[] = {
        {{}, 0, 0},
        {{".DS_Store"}, 0, 0},
        {{".DS_Store", "a.txt"}, 2, 1},
        {{"a.txt", "b.txt"}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.size());
        for (const std::string& item : c.items)
            Write("data/Trash/files/" + item, "x");
        EXPECT_EQ(CountFilesInVolumeTrashFolder(volume_, false), c.counted);
        EXPECT_EQ(CountFilesInVolumeTrashFolder(volume_, true), c.ignoring);
        EXPECT_EQ(TrashHasFiles(), c.counted > 0);
        EXPECT_EQ(CountFilesInTrash(), c.ignoring);
        for (const std::string& item : c.items)
            unlink(Path("data/Trash/files/" + item).c_str());
    }
}

TEST_F(TrashTest, WhatLiesInTheTrash) {
    MakeDir("data/Trash/files/folder");
    Write("data/Trash/files/folder/deep.txt", "x");
    Write("outside.txt", "x");
    FSRef deep = Ref("data/Trash/files/folder/deep.txt"), trash = Ref("data/Trash/files"),
          outside = Ref("outside.txt"), folder = Ref("data/Trash/files/folder");
    EXPECT_TRUE(FSIsInTrash(&deep));
    EXPECT_TRUE(FSIsInTrash(&folder));
    EXPECT_FALSE(FSIsInTrash(&trash)) << "the trash itself is not in the trash";
    EXPECT_TRUE(FSIsTrashFolder(&trash));
    EXPECT_FALSE(FSIsTrashFolder(&folder));
    EXPECT_FALSE(FSIsInTrash(&outside));
    EXPECT_FALSE(FSIsInTrash(nullptr));
    EXPECT_TRUE(FSIsInsideFolder(&deep, &trash));
    EXPECT_FALSE(FSIsInsideFolder(&trash, &deep));
    EXPECT_FALSE(FSIsInsideFolder(&deep, nullptr));
}

TEST_F(TrashTest, EmptyingDeletesLockedItemsAndTheirRecords) {
    Trashed("a.txt");
    Trashed("locked.txt");
    FSRef locked = Ref("data/Trash/files/locked.txt");
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&locked, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr),
              noErr);
    info.nodeFlags |= kFSNodeLockedMask;
    // The lock is the immutable attribute: setting it, and taking it off
    // again to delete the item, needs CAP_LINUX_IMMUTABLE, which the kernel
    // grants no ordinary user. Without it the file layer keeps the lock in
    // the process, refusing what the attribute refuses.
    if (FSSetCatalogInfo(&locked, kFSCatInfoNodeFlags, &info) != noErr) {
        PXFilesKeepLocksInProcess(true);
        ASSERT_EQ(FSSetCatalogInfo(&locked, kFSCatInfoNodeFlags, &info), noErr);
    }
    FSCatalogInfo now{};
    ASSERT_EQ(FSGetCatalogInfo(&locked, kFSCatInfoNodeFlags, &now, nullptr, nullptr, nullptr),
              noErr);
    ASSERT_TRUE(now.nodeFlags & kFSNodeLockedMask);
    ASSERT_NE(FSDeleteObject(&locked), noErr) << "a locked item is not deleted as it is";
    // A record whose item is somewhere else in the trash's care stays.
    Write("data/Trash/info/unrelated", "not a record");

    EXPECT_EQ(EmptyVolumeTrashFolder(volume_), noErr);
    EXPECT_EQ(CountFilesInVolumeTrashFolder(volume_, false), 0u);
    EXPECT_FALSE(Exists("data/Trash/info/a.txt.trashinfo"));
    EXPECT_FALSE(Exists("data/Trash/info/locked.txt.trashinfo"));
    EXPECT_TRUE(Exists("data/Trash/info/unrelated"));
    EXPECT_TRUE(Exists("data/Trash/files")) << "the trash folder itself stays";
}

TEST_F(TrashTest, ErrorAlertsNameTheVolume) {
    EXPECT_EQ(ReportVolumeTrashError(volume_, userCanceledErr), noErr);
    EXPECT_TRUE(gAlerts.empty()) << "a cancel shows nothing";

    FSRef root;
    ASSERT_EQ(FSGetVolumeFSRef(volume_, &root), noErr);
    std::string name = Text(CFRef<CFStringRef>(CopyFSRefNameAsCFString(&root, true)).get());
    EXPECT_EQ(ReportVolumeTrashError(volume_, permErr), noErr);
    EXPECT_EQ(ReportVolumeTrashError(volume_, ioErr), noErr);
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_NE(gAlerts[0].message.find("locked or in use"), std::string::npos);
    EXPECT_NE(gAlerts[0].message.find(name), std::string::npos);
    EXPECT_NE(gAlerts[1].message.find("(error -36)"), std::string::npos);
    EXPECT_NE(gAlerts[1].message.find(name), std::string::npos);
    EXPECT_EQ(gAlerts[1].alertType, kAlertCautionAlert);
}

// The warning before the trash is emptied: asked only while the setting is
// on, singular for one item, the count with its grouping for many; a
// declined warning empties nothing, and there is no secure erasing.
TEST_F(TrashTest, EmptyingTheTrashWarnsAsTheSettingsSay) {
    const PrefsRecord saved = gPrefs;
    const UInt32 savedCount = gTrashItemCount;
    struct Case {
        const char* what;
        bool warn, noWarning;
        UInt32 desktopCount;
        DialogItemIndex answer;
        const char* message; // null: no alert
        bool emptied;
    } cases[] = {
        {"warnings off", false, false, 1, 1, nullptr, true},
        {"asked not to warn", true, true, 1, 1, nullptr, true},
        {"one item", true, false, 1, 1, "delete the items in the Trash?", true},
        {"many items", true, false, 1234, 1, "delete the 1,234 items", true},
        {"declined", true, false, 1, 2, "delete the items in the Trash?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trashed("old.txt");
        gAlerts.clear();
        gAnswer = c.answer;
        gPrefs.ShowTrashWarning = c.warn;
        gPrefs.ShowNumberOfItemsInDesktopTrash = true;
        gTrashItemCount = c.desktopCount;
        EXPECT_EQ(EmptyTrash(false, c.noWarning), noErr);
        ASSERT_EQ(gAlerts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(gAlerts[0].message.find(c.message), std::string::npos) << gAlerts[0].message;
        }
        EXPECT_EQ(CountFilesInVolumeTrashFolder(volume_, false), c.emptied ? 0u : 1u);
    }
    EXPECT_EQ(EmptyTrash(true, true), unimpErr) << "no secure erasing";
    EXPECT_EQ(CountFilesInVolumeTrashFolder(volume_, false), 1u);
    PXCommandStatus secure{};
    FindApplicationCommandStatus(FourCC("SETr"), &secure);
    EXPECT_FALSE(secure.enabled);

    // The menu's command without a warning (Option held) asks nothing.
    gPrefs.ShowTrashWarning = true;
    gAlerts.clear();
    OSStatus err = paramErr;
    EXPECT_TRUE(ObeyApplicationCommand(FourCC("ETrN"), &err));
    EXPECT_EQ(err, noErr);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_EQ(CountFilesInVolumeTrashFolder(volume_, false), 0u);
    gPrefs = saved;
    gTrashItemCount = savedCount;
}
