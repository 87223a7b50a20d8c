// The volume dock with a second disk of the test's own (see TestDisk), under
// a real window manager: deleting the disk's item ejects it, and a disk that
// a program still uses stays, with the desktop's reason told. The disk's
// mount namespace is entered before anything follows the desktop's volumes,
// so that what follows them sees the disk.
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXVolumeDock.h"
#include "dockwindow/PXSelectionEdits.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/ui/Alerts.h"
#include "settings/PXPrefs.h"
#include "support/TestDisk.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

OSStatus ForwardVolumeEvent(ApplicationEventCallRef, ApplicationEventRef event, void*) {
    FSVolumeRefNum volume = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeFSVolumeRefNum, nullptr,
                          sizeof volume, nullptr, &volume) != noErr)
        return eventNotHandledErr;
    return GetEventKind(event) == kEventVolumeMounted ? VolumeMounted(volume)
                                                      : VolumeUnmounted(volume);
}

std::string SlotName(SInt16 index) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayNameAtIndex(gVolumeDock, index, true, false, &name) != noErr || !name)
        return {};
    CFRef<CFStringRef> held(name);
    return PXStringUTF8(name);
}

// The test disk's item; -1 while there is none.
SInt16 DiskSlot() {
    for (SInt16 i = 0; i < (*gVolumeDock)->slotCount; ++i)
        if (IsFilledSlot(gVolumeDock, i) && GetSlotRecordAtIndex(gVolumeDock, i)->diskItem &&
            SlotName(i) == PXTestDisk::kName)
            return i;
    return -1;
}

class VolumeDockDisksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* data = getenv("XDG_DATA_HOME");
        disk = new PXTestDisk(std::filesystem::path(data ? data : "/tmp") / "volume-disk.img");
        entered = new testing::AssertionResult(disk->Make());
        PXSuiteWindowManager::Start();
        if (PXSuiteWindowManager::Ready() && !PXStartApplicationEventSources())
            PXSuiteWindowManager::Ready() = testing::AssertionFailure() << "no volume monitor";
        static const EventTypeSpec kinds[] = {{kEventClassVolume, kEventVolumeMounted},
                                              {kEventClassVolume, kEventVolumeUnmounted}};
        InstallApplicationEventHandler(ForwardVolumeEvent, 2, kinds, nullptr, &forwarder);
    }
    static void TearDownTestSuite() {
        RemoveEventHandler(forwarder);
        PXSuiteWindowManager::Stop();
        delete disk;
        delete entered;
    }
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(*entered);
        ASSERT_TRUE(PXSuiteWindowManager::Ready());
        saved_ = gPrefs;
        gPrefs.VolumeDockShowsHardDisks = gPrefs.VolumeDockShowsRemovableMedia = true;
        PXSetAlertResponder(
            [](const PXAlertRequest& request, void* r) -> DialogItemIndex {
                static_cast<std::vector<std::string>*>(r)->push_back(request.explanation);
                return 1;
            },
            &reasons_);
    }
    void TearDown() override {
        if (gVolumeDock) {
            EXPECT_EQ(noErr, RemoveVolumeDock());
        }
        EXPECT_EQ(noErr, DisposeAllDocks());
        PXSetAlertResponder(nullptr, nullptr);
        disk->Unmount();
        gPrefs = saved_;
    }

    PrefsRecord saved_;
    std::vector<std::string> reasons_; // the explanations of the alerts shown
    static PXTestDisk* disk;
    static testing::AssertionResult* entered;
    static ApplicationEventHandlerRef forwarder;
};
PXTestDisk* VolumeDockDisksTest::disk = nullptr;
testing::AssertionResult* VolumeDockDisksTest::entered = nullptr;
ApplicationEventHandlerRef VolumeDockDisksTest::forwarder = nullptr;

// Deleting a disk's item from the volume dock ejects the disk. While a
// program still uses the disk it stays, and the alert gives the desktop's
// reason; once the disk is free, the same deletion ejects it and its item
// goes.
TEST_F(VolumeDockDisksTest, DeletingADisksItemEjectsItOrSaysWhyNot) {
    ASSERT_TRUE(disk->Mount());
    ASSERT_EQ(noErr, CreateVolumeDock());
    ASSERT_TRUE(PXTestWaitFor([] { return SyncVolumeDock() == noErr && DiskSlot() >= 0; }))
        << "the disk is not listed";
    const struct {
        const char* what;
        bool busy;
    } rows[] = {{"busy", true}, {"free", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int user =
            row.busy ? open((disk->Root() / "open.txt").c_str(), O_CREAT | O_RDWR, 0600) : -1;
        ASSERT_EQ(row.busy, user >= 0);
        ASSERT_EQ(noErr, DeselectAllSlots(gVolumeDock, false, nullptr, false, false, false));
        GetSlotRecordAtIndex(gVolumeDock, DiskSlot())->selected = 1;
        EXPECT_EQ(noErr, RemoveSelectedSlots(gVolumeDock));
        if (row.busy) {
            ASSERT_TRUE(PXTestWaitFor([&] { return !reasons_.empty(); })) << "no alert";
            EXPECT_NE(std::string::npos, reasons_[0].find("busy")) << reasons_[0];
            EXPECT_TRUE(disk->Mounted());
            close(user);
        } else {
            EXPECT_TRUE(PXTestWaitFor([] { return !disk->Mounted(); })) << "not ejected";
            EXPECT_TRUE(PXTestWaitFor([] { return SyncVolumeDock() == noErr && DiskSlot() < 0; }));
            EXPECT_EQ(1u, reasons_.size()) << "nothing more to tell";
        }
    }
}

} // namespace
