// Each dock's rule for the front application, read from a table of rules,
// lists and flags, with this test program as the front application; and the
// permanent-items lists that never hold an item twice.
#include "dockwindow/PXAutomaticDockLists.h"
#include "dockwindow/PXShowForApplication.h"
#include "foundation/PXProcesses.h"
#include "items/PXItemDescriptions.h"
#include "model/ModelFixture.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "scripting/PXPropertyRecording.h"

#include <gtest/gtest.h>

namespace {

// Sets a dock's rule, application list and flags, applies the rule for this process and compares
// the hidden and minimised flags that result. SetList builds the list from a ListKind, with the
// name SetUp read for this process or with a different one, which decides whether the application
// counts as listed. Two further tests cover script recording, which must be on again after a rule
// has changed a dock, and the arrays of permanent items, which work on item descriptions and need
// no dock.
enum class ListKind { kNone, kEmpty, kListed, kOther };

// The table fills these by position, so the order of the fields matters. The start-up case for
// maximise-for-listed reads true, true, true, true, false, false: forced, told to respect hidden
// docks, hidden and minimised before, neither after. Respecting a hidden dock thus holds back
// always-show but not this rule.
struct RuleCase {
    const char* what;
    UInt8 rule;
    ListKind list;
    Boolean force, respectHidden;
    Boolean hiddenBefore, minimisedBefore;
    Boolean hiddenAfter, minimisedAfter;
};

class ShowForApplicationTest : public ModelTest {
protected:
    // No list and an empty list are different states: under only-show the first leaves the dock as
    // it was, the second hides it for every application. Hence kNone returns before an array is
    // made and kEmpty just after.
    void SetList(DockHandle dock, ListKind kind) {
        CFResetField((*dock)->visibilityList);
        if (kind == ListKind::kNone)
            return;
        (*dock)->visibilityList = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        if (kind == ListKind::kEmpty)
            return;
        CFRef<CFStringRef> other(CFStringCreateWithCString(nullptr, "Another", 0));
        // Both kinds of entry carry the same type, creator and null argument and differ only in
        // the name, so the name alone makes the match succeed or fail.
        ASSERT_EQ(noErr, AddApplicationToDockAppList(dock, FourCC("APPL"), FourCC("????"), nullptr,
                                                     kind == ListKind::kListed ? name_.get()
                                                                               : other.get()));
    }
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(noErr, GetCurrentProcess(&self_));
        CFStringRef name = nullptr;
        ASSERT_EQ(noErr, CopyProcessDisplayName(&self_, &name));
        // The copied name belongs to the caller; name_ takes it over and releases it with the
        // fixture.
        name_.reset(name);
    }
    ProcessSerialNumber self_{};
    CFRef<CFStringRef> name_;
};

TEST_F(ShowForApplicationTest, EachRuleShowsHidesMinimisesOrMaximisesTheDock) {
    const RuleCase cases[] = {
        {"only-show hides for an unlisted application", kShowOnlyForListed, ListKind::kOther, false,
         false, false, false, true, false},
        {"only-show shows for a listed one", kShowOnlyForListed, ListKind::kListed, false, false,
         true, false, false, false},
        {"only-show with an empty list hides for every application", kShowOnlyForListed,
         ListKind::kEmpty, false, false, false, false, true, false},
        {"only-show without a list changes nothing", kShowOnlyForListed, ListKind::kNone, false,
         false, true, false, true, false},
        {"never-show hides for a listed application", kShowNeverForListed, ListKind::kListed, false,
         false, false, false, true, false},
        {"minimise-for-listed minimises, and leaves a hidden dock hidden on a switch",
         kMinimiseForListed, ListKind::kListed, false, false, true, false, true, true},
        {"maximise-for-listed minimises for an unlisted one", kMaximiseForListed, ListKind::kOther,
         false, false, false, false, false, true},
        {"maximise-for-listed unhides at start-up", kMaximiseForListed, ListKind::kListed, true,
         true, true, true, false, false},
        {"always-show keeps a hidden dock hidden when told to respect it", kShowAlways,
         ListKind::kNone, true, true, true, false, true, false},
        {"always-show unhides when forced", kShowAlways, ListKind::kNone, true, false, true, false,
         false, false},
        {"always-show does nothing on a switch", kShowAlways, ListKind::kNone, false, false, true,
         false, true, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        DockHandle dock = MakeDock(1, 1, 1);
        (*dock)->showForApplication = c.rule;
        (*dock)->hidden = c.hiddenBefore;
        (*dock)->minimised = c.minimisedBefore;
        SetList(dock, c.list);
        // This call names no dock and goes over all of them, which is why each case makes one dock
        // and disposes of it before the next case begins.
        EXPECT_EQ(noErr, ApplyShowForApplicationToAllDocks(&self_, c.force, c.respectHidden));
        EXPECT_EQ(c.hiddenAfter, (*dock)->hidden);
        EXPECT_EQ(c.minimisedAfter, (*dock)->minimised);
        EXPECT_EQ(noErr, DisposeDock(dock));
    }
    EXPECT_EQ(0, alerts_);
}

TEST_F(ShowForApplicationTest, RulesChangeDocksWithRecordingSwitchedOffAndRestored) {
    AppleEvent start = {typeNull, nullptr};
    ASSERT_EQ(noErr, StartScriptRecording(&start));
    ASSERT_TRUE(IsScriptRecordingOn());
    {
        // Pauses nest by scope: recording comes back when the outermost one is destroyed, not at
        // the first closing brace.
        ScriptRecordingPause outer;
        EXPECT_FALSE(IsScriptRecordingOn());
        {
            ScriptRecordingPause inner;
            EXPECT_FALSE(IsScriptRecordingOn());
        }
        EXPECT_FALSE(IsScriptRecordingOn()) << "an inner pause ends without ending the outer one";
    }
    EXPECT_TRUE(IsScriptRecordingOn());

    DockHandle dock = MakeDock(1, 1, 1);
    (*dock)->showForApplication = kShowOnlyForListed;
    // The list names another application, so only-show really hides the dock. The check of
    // recording that follows is then made after a change, not after a call that had nothing to do.
    SetList(dock, ListKind::kOther);
    EXPECT_EQ(noErr, ApplyShowForApplication(dock, &self_));
    EXPECT_TRUE((*dock)->hidden);
    EXPECT_TRUE(IsScriptRecordingOn()) << "recording goes on after the rule's change";
    EXPECT_EQ(noErr, DisposeDock(dock));
    EXPECT_EQ(noErr, StopScriptRecording(&start));
    EXPECT_FALSE(IsScriptRecordingOn());
}

TEST_F(ShowForApplicationTest, PermanentListsHoldAnItemOnceAndRemoveOnlyWhatTheyHold) {
    CFRef<CFMutableDictionaryRef> home(CopyHomeItemDescription());
    CFRef<CFMutableDictionaryRef> desktop(CopyDesktopItemDescription());
    ASSERT_TRUE(home && desktop);
    CFRef<CFMutableArrayRef> list(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    EXPECT_TRUE(AddUniqueItemToArray(list, home));
    EXPECT_FALSE(AddUniqueItemToArray(list, home)) << "the same item twice is kept once";
    EXPECT_TRUE(AddUniqueItemToArray(list, desktop));
    // Three calls, two items: the refused duplicate left the array as it was.
    EXPECT_EQ(2, CFArrayGetCount(list));

    // Finding and removing go by the file reference taken out of a description, not by the whole
    // description that was added.
    CFRef<CFMutableDictionaryRef> desktopRef(CopyFileRefDictFromDescription(desktop));
    // Starts at a value that is no index. The home item went in first at 0, so the desktop item
    // must be found at 1.
    CFIndex index = -1;
    EXPECT_TRUE(FindFileReferenceInArray(list, desktopRef, &index));
    EXPECT_EQ(1, index);
    EXPECT_TRUE(RemoveFileReferenceFromArray(list, desktopRef));
    EXPECT_FALSE(RemoveFileReferenceFromArray(list, desktopRef)) << "not held: nothing removed";
    EXPECT_EQ(1, CFArrayGetCount(list));
    EXPECT_EQ(paramErr, RemoveFileReferencesFromAutomaticDock(list, FourCC("Dock")))
        << "an ordinary dock has no permanent list";
}

} // namespace
