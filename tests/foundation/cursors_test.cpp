// Cursors: which cursor each setter shows, the program's own cursor
// resources (and broken ones), the animated busy cursor's frames and pace,
// and the user-cancel check that looks at the queue only every 30 ticks.
#include "foundation/PXCursors.h"
#include "platform/cursors/Cursors.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Cursors : public ::testing::Test {
protected:
    void SetUp() override {
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushCursorCache();
    }
    void TearDown() override {
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
        PXSetBundlePath(PX_BUNDLE_DIR);
        PXFlushCursorCache();
    }
    // A bundle of our own whose Cursors folder holds the given files.
    void UseBundle(const std::vector<std::pair<std::string, std::string>>& files) {
        char pattern[] = "/tmp/pelorix-cursors-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string cursors = dir_ + "/B.app/Contents/Resources/Cursors";
        std::system(("mkdir -p '" + cursors + "'").c_str());
        for (auto& [name, bytes] : files)
            std::ofstream(cursors + "/" + name, std::ios::binary) << bytes;
        PXSetBundlePath((dir_ + "/B.app").c_str());
        PXFlushCursorCache();
    }
    static std::string Real(const char* name) {
        std::ifstream in(std::string(PX_BUNDLE_DIR) + "/Contents/Resources/Cursors/" + name,
                         std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dir_;
};

std::string Table(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

} // namespace

TEST_F(Cursors, EachSetterShowsItsCursor) {
    struct Case {
        void (*set)();
        bool theme;
        SInt32 id;
    };
    const Case cases[] = {
        {SetArrowCursor, true, kThemeArrowCursor},
        {SetWatchCursor, true, kThemeWatchCursor},
        {SetContextualMenuCursor, true, kThemeContextualMenuArrowCursor},
        {SetResizeUpDownCursor, true, kThemeResizeUpDownCursor},
        {SetResizeLeftRightCursor, true, kThemeResizeLeftRightCursor},
        {SetDragAreaCursor, false, 258},
        {SetDraggingCursor, false, 264},
        {SetPaintBrushCursor, false, 266},
        {SetPencilCursor, false, 267},
        {SetEraserCursor, false, 268},
        {SetColourPickerCursor, false, 269},
        {SetCannotPaintCursor, false, 270},
        {SetResizeTopLeftCursor, false, 271},
        {SetResizeTopRightCursor, false, 272},
        {SetResizeBottomLeftCursor, false, 273},
        {SetResizeBottomRightCursor, false, 274},
    };
    PXToolkitInit(); // shown on the display when there is one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetArrowCursor();
        if (c.id == kThemeArrowCursor)
            SetWatchCursor();
        c.set();
        PXCursorState state = PXGetCursorState();
        EXPECT_EQ(state.isTheme, c.theme);
        EXPECT_EQ(c.theme ? SInt32(state.theme) : state.resourceID, c.id);
    }
    EXPECT_EQ(SetThemeCursor(999), paramErr);
}

TEST_F(Cursors, OwnCursorsLoadOnceWithTheirHotSpots) {
    CursHandle h = GetCursor(267);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetCursor(267), h) << "kept, not loaded again";
    const Cursor& c = **h;
    EXPECT_EQ(c.resourceID, 267);
    EXPECT_EQ(c.width, 16);
    EXPECT_EQ(c.height, 16);
    EXPECT_LT(c.hotSpot.h, c.width);
    EXPECT_LT(c.hotSpot.v, c.height);
    EXPECT_EQ(GetCursor(999), nullptr);
}

TEST_F(Cursors, BrokenOrMissingCursorsLeaveTheCursorUnchanged) {
    const std::string png = Real("258.png");
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"no cursors at all", {}},
        {"no table", {{"258.png", png}}},
        {"table not a property list", {{"258.png", png}, {"Cursors.plist", "garbage"}}},
        {"no entry", {{"258.png", png}, {"Cursors.plist", Table("")}}},
        {"hot spot outside the image",
         {{"258.png", png},
          {"Cursors.plist",
           Table("<key>258</key><dict><key>HotSpot</key><array><integer>16</integer>"
                 "<integer>2</integer></array></dict>")}}},
        {"hot spot of the wrong type",
         {{"258.png", png},
          {"Cursors.plist", Table("<key>258</key><dict><key>HotSpot</key><string>1 1</string>"
                                  "</dict>")}}},
        {"image not a picture",
         {{"258.png", "not a picture"},
          {"Cursors.plist",
           Table("<key>258</key><dict><key>HotSpot</key><array><integer>1</integer>"
                 "<integer>1</integer></array></dict>")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseBundle(c.files);
        EXPECT_EQ(GetCursor(258), nullptr);
        SetWatchCursor();
        SetDragAreaCursor();
        EXPECT_TRUE(PXGetCursorState().isTheme);
        EXPECT_EQ(PXGetCursorState().theme, kThemeWatchCursor);
        EXPECT_EQ(LoadAnimatedCursor(nullptr), nullptr);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_.clear();
    }
}

TEST_F(Cursors, EightStepsOfOneFrameCycleThroughTheBusyCursor) {
    ASSERT_TRUE(LoadAnimatedCursor(nullptr));
    SInt16 frames = 0, counter = -1;
    PXGetAnimatedCursorState(&frames, &counter);
    ASSERT_EQ(frames, 8);
    EXPECT_EQ(counter, 0);
    std::vector<SInt16> shown;
    for (int i = 0; i < 8; i++) {
        SpinAnimatedCursor(32);
        shown.push_back(PXGetCursorState().resourceID);
    }
    EXPECT_EQ(shown, (std::vector<SInt16>{301, 302, 303, 304, 305, 306, 307, 300}));
    PXGetAnimatedCursorState(&frames, &counter);
    EXPECT_EQ(counter, 0) << "back at the first frame";
    SpinAnimatedCursor(16); // half a frame: the same frame again
    EXPECT_EQ(PXGetCursorState().resourceID, 300);
    SpinAnimatedCursor(16 + 32 * 8); // whole turns are skipped
    EXPECT_EQ(PXGetCursorState().resourceID, 301);
}

TEST_F(Cursors, AGivenAnimatedCursorIsKeptAndABrokenOneRefused) {
    // Two frames, ids 266 and 267, as stored (big-endian).
    Handle acur = NewHandleClear(12);
    auto* p = reinterpret_cast<UInt8*>(*acur);
    p[1] = 2;
    p[4] = 1, p[5] = 10; // 266
    p[8] = 1, p[9] = 11; // 267
    CursHandle last = LoadAnimatedCursor(acur);
    ASSERT_TRUE(last);
    EXPECT_EQ((**last).resourceID, 267);
    SpinAnimatedCursor(32);
    EXPECT_EQ(PXGetCursorState().resourceID, 267);
    SpinAnimatedCursor(32);
    EXPECT_EQ(PXGetCursorState().resourceID, 266);

    // A count beyond the record's size is refused; the caller keeps its handle.
    Handle broken = NewHandleClear(8);
    reinterpret_cast<UInt8*>(*broken)[1] = 5;
    EXPECT_EQ(LoadAnimatedCursor(broken), nullptr);
    DisposeHandle(broken);
    SpinAnimatedCursor(32);
    EXPECT_EQ(PXGetCursorState().resourceID, 267) << "the kept cursor still runs";
    LoadAnimatedCursor(nullptr); // back to the program's own
    DisposeHandle(acur);         // no longer kept
}

// One call of the user-cancel check (which also steps the busy cursor), with
// the ticks just before and just after it: whatever it did happened between
// the two, however long the machine kept the test waiting.
struct Call {
    UInt32 before = 0, after = 0;
    bool cancel = false, stepped = false;
};
Call CallCheckForUserCancel() {
    Call c;
    UInt32 changes = PXCountCursorChanges();
    c.before = TickCount();
    c.cancel = CheckForUserCancel();
    c.after = TickCount();
    c.stepped = PXCountCursorChanges() != changes;
    return c;
}

TEST_F(Cursors, BusyCursorStepsEveryFiveTicks) {
    ASSERT_TRUE(LoadAnimatedCursor(nullptr));
    constexpr UInt32 kStepTicks = 5;
    constexpr size_t kSteps = 6;
    std::vector<Call> steps;
    const UInt32 start = TickCount();
    while (steps.size() < kSteps && TickCount() - start < kPXTestWaitTicks) {
        Call c = CallCheckForUserCancel();
        if (c.stepped && !steps.empty()) {
            EXPECT_GE(c.after - steps.back().before, kStepTicks) << "stepped too soon";
        } else if (!c.stepped && !steps.empty()) {
            EXPECT_LT(c.before - steps.back().after, kStepTicks) << "a step was due";
        }
        if (c.stepped)
            steps.push_back(c);
        Delay(1, nullptr);
    }
    EXPECT_EQ(steps.size(), kSteps);
}

// Work that holds the busy cursor back shows it only after a second.
TEST_F(Cursors, ADelayedBusyCursorWaitsASecond) {
    ASSERT_TRUE(LoadAnimatedCursor(nullptr));
    constexpr UInt32 kDelayTicks = 60;
    DelayBusyCursor();
    const UInt32 start = TickCount();
    bool stepped = false;
    while (!stepped && TickCount() - start < kPXTestWaitTicks) {
        Call c = CallCheckForUserCancel();
        stepped = c.stepped;
        if (stepped) {
            EXPECT_GE(c.after - start, kDelayTicks) << "the busy cursor came too soon";
        }
        Delay(1, nullptr);
    }
    EXPECT_TRUE(stepped) << "the busy cursor never came";
}

TEST_F(Cursors, UserCancelIsLookedForOnlyEveryThirtyTicks) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    constexpr UInt32 kLookTicks = 30;
    Rect r = {100, 600, 140, 660};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
    ShowWindow(w);
    SelectWindow(w);
    ASSERT_TRUE(
        PXTestWaitFor([&] { return PXTestHasKeyboardFocus(PXGetNativeWindowFromWindowRef(w)); }));
    // Calls until one finds a cancel key, or the wait is over.
    auto callUntilCancel = [] {
        Call c;
        const UInt32 start = TickCount();
        while (!(c = CallCheckForUserCancel()).cancel && TickCount() - start < kPXTestWaitTicks)
            Delay(1, nullptr);
        return c;
    };

    // Two Escapes queued: the first look takes one, and the next look (not
    // sooner than 30 ticks later) the other.
    ASSERT_TRUE(PXTestTypeKeys("Escape Escape"));
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestQueuedKeyPresses() >= 2; }));
    Call first = callUntilCancel();
    ASSERT_TRUE(first.cancel);
    Call c;
    do {
        c = CallCheckForUserCancel();
        if (c.after - first.before < kLookTicks) {
            EXPECT_FALSE(c.cancel) << "looked again too soon";
        }
        if (c.before - first.after >= kLookTicks) {
            EXPECT_TRUE(c.cancel) << "a look was due";
        }
        Delay(1, nullptr);
    } while (!c.cancel && c.before - first.after < kLookTicks);

    // Both were taken: a later look finds nothing.
    Call second = c;
    do {
        c = CallCheckForUserCancel();
        EXPECT_FALSE(c.cancel) << "the Escapes were taken";
        Delay(1, nullptr);
    } while (c.before - second.after < 2 * kLookTicks);

    ASSERT_TRUE(PXTestTypeKeys("ctrl+period"));
    ASSERT_TRUE(PXTestWaitFor([] { return PXTestQueuedKeyPresses() >= 1; }));
    EXPECT_TRUE(callUntilCancel().cancel);
    DisposeWindow(w);
}
