// The fader engine: fades, moves and progress on one shared timer, read back
// from the X server where the window shows them; durations; completion order;
// windows deleted in the middle of their animations. The engine reads the
// clock itself, so the tests check where animations end and the order of what
// they report, and never expect a value at a given moment.
#include "support/TestEnvironment.h"
#include "window_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

class Fader : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        RegisterClass_<TestFader>();
        bundle.WriteLayout(900, "TFad", "100 200 150 300");
    }
    void TearDown() override {
        EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 0);
        EXPECT_FALSE(TCustomWindowFader::IsTimerInstalled());
    }
    static void Tick() { TCustomWindowFader::FaderAnimationTick(nullptr, nullptr); }
    // Lets more than `seconds` pass without running the loop, so that the
    // next step finds an animation that long over. Only this lower bound
    // matters: a busy machine lets more time pass, never less.
    static void LetPass(double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds + kOneTick));
    }
    static constexpr double kOneTick = 1.0 / 60;
    static PXXWindowInfo X(TestFader* w) {
        PXXWindowInfo info{};
        PXSyncDisplay();
        EXPECT_TRUE(PXQueryXWindow(PXGetNativeWindowFromWindowRef(w->GetMacWindow()), &info));
        return info;
    }
    PXTestBundle bundle;
};

} // namespace

TEST_F(Fader, WindowAppearsFadesMovesAndHidesOnScreen) {
    TestFader* w = MakeTestFader(900);
    w->Show();
    PXXWindowInfo x = X(w);
    EXPECT_TRUE(x.mapped);
    EXPECT_EQ(x.x, 200);
    EXPECT_EQ(x.y, 100);
    EXPECT_EQ(x.width, 100);
    EXPECT_EQ(x.height, 50);

    // Fade to 0.5 slowly, in 0.25 s: on screen the window only grows fainter.
    EventTime start = GetCurrentEventTime();
    w->FadeTo(0.5f, true);
    EXPECT_DOUBLE_EQ(w->GetFadeDuration(), 0.25);
    std::vector<double> opacities;
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXXWindowInfo now = X(w);
        opacities.push_back(now.hasOpacity ? now.opacity : 1.0);
        return !w->IsFading();
    }));
    EXPECT_GE(GetCurrentEventTime() - start, 0.25) << "not over before its time";
    EXPECT_TRUE(std::is_sorted(opacities.rbegin(), opacities.rend()));
    EXPECT_EQ(w->fades, 1);
    x = X(w);
    EXPECT_TRUE(x.hasOpacity);
    EXPECT_NEAR(x.opacity, 0.5, 1e-6);

    // Move to (400, 300): on screen the window only goes right and down.
    std::vector<int> xs, ys;
    w->AnimateMoveTo(400, 300, 128);
    ASSERT_TRUE(PXTestWaitFor([&] {
        PXXWindowInfo now = X(w);
        xs.push_back(now.x);
        ys.push_back(now.y);
        return !w->IsMoving();
    }));
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));
    EXPECT_EQ(w->moves, 1);
    x = X(w);
    EXPECT_EQ(x.x, 400);
    EXPECT_EQ(x.y, 300);

    // Fade out: hidden at the end, not deleted.
    w->FadeOut(false);
    ASSERT_TRUE(PXTestWaitFor([&] { return !w->IsFading(); }));
    EXPECT_FALSE(X(w).mapped);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->GetAlpha(), 0.0f);
    delete w;
}

TEST_F(Fader, Durations) {
    TestFader* w = MakeTestFader(900);
    struct Case {
        const char* name;
        std::function<void()> start;
        double fade, move;
    } cases[] = {
        {"fade out from 0.4", [&] { w->SetAlphaNow(0.4f), w->FadeOut(false); }, 0.1, -1},
        {"fade out from 1", [&] { w->SetAlphaNow(1), w->FadeOut(false); }, 0.25, -1},
        {"slow fade to 0.5", [&] { w->SetAlphaNow(1), w->FadeTo(0.5f, true); }, 0.25, -1},
        {"fade to 0.5", [&] { w->SetAlphaNow(1), w->FadeTo(0.5f, false); }, 0.0625, -1},
        {"400 pixels at speed 0", [&] { w->AnimateMoveTo(200, 500, 0); }, -1, 1.0},
        {"400 pixels at speed 128", [&] { w->AnimateMoveTo(600, 100, 128); }, -1, 0.498},
        {"speed 255 is instant", [&] { w->AnimateMoveTo(200, 500, 255); }, -1, 0},
    };
    for (const Case& k : cases) {
        k.start();
        if (k.fade >= 0) {
            EXPECT_NEAR(w->GetFadeDuration(), k.fade, 1e-6) << k.name;
        }
        if (k.move >= 0) {
            EXPECT_NEAR(w->GetMoveDuration(), k.move, 1e-3) << k.name;
        }
        w->SetAlphaNow(1);
        w->StopMoveAnimation();
    }
    delete w;
}

TEST_F(Fader, ZeroLengthAnimationsEndOnTheNextStep) {
    TestFader* w = MakeTestFader(900);
    w->FadeTo(1.0f, false); // already at 1: no length
    w->AnimateMoveTo(200, 100, 255);
    EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 2);
    Tick(); // stamps
    EXPECT_EQ(w->fades, 0);
    EXPECT_EQ(w->moves, 0);
    Tick(); // applies and completes
    EXPECT_EQ(w->fades, 1);
    EXPECT_EQ(w->moves, 1);
    EXPECT_EQ(w->GetFadeCurrentAlpha(), 1.0f); // no division by zero
    EXPECT_FALSE(TCustomWindowFader::IsTimerInstalled());
    delete w;
}

TEST_F(Fader, ReversingAFadeOutKeepsTheWindow) {
    TestFader* w = MakeTestFader(900);
    w->Show();
    int live = TestFader::sLive;
    w->FadeOut(true);
    Tick(); // under way
    EXPECT_TRUE(w->IsFading());
    w->FadeTo(1.0f, false);
    ASSERT_TRUE(PXTestWaitFor([&] { return !w->IsFading(); }));
    EXPECT_EQ(TestFader::sLive, live); // not deleted
    EXPECT_TRUE(w->IsVisible());       // not hidden
    EXPECT_EQ(w->GetAlpha(), 1.0f);
    delete w;
}

TEST_F(Fader, FadeOutWithDeleteCompletesThenDeletes) {
    TestFader* w = MakeTestFader(900);
    int live = TestFader::sLive;
    int fadesSeen = -1;
    w->onFade = [&](TestFader* self) { fadesSeen = self->fades; };
    w->FadeOut(true);
    ASSERT_TRUE(PXTestWaitFor([&] { return TestFader::sLive == live - 1; }));
    EXPECT_EQ(fadesSeen, 1); // FadeFinished ran before the deletion
    EXPECT_TRUE(TCustomWindowFader::GetFaderList().empty());
}

TEST_F(Fader, TwoWindowsShareOneTimer) {
    TestFader* a = MakeTestFader(900);
    TestFader* b = MakeTestFader(900);
    a->FadeTo(0.9f, false);                             // 0.0125 s
    b->StartProgressAnimation(10 * kPXTestWaitSeconds); // still running when a ends
    EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 2);
    ASSERT_TRUE(PXTestWaitFor([&] { return a->fades == 1; }));
    EXPECT_TRUE(TCustomWindowFader::IsTimerInstalled());
    EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 1);
    EXPECT_TRUE(b->IsProgressRunning());
    b->StartProgressAnimation(0.05); // started again, short: its end is the last
    ASSERT_TRUE(PXTestWaitFor([&] { return !b->IsProgressRunning(); }));
    EXPECT_EQ(b->lastProgress, 1.0f);
    EXPECT_FALSE(TCustomWindowFader::IsTimerInstalled());
    delete a;
    delete b;
}

TEST_F(Fader, DestroyingAnAnimatingWindowReleasesItsShares) {
    TestFader* keep = MakeTestFader(900);
    keep->StartProgressAnimation(5);
    TestFader* w = MakeTestFader(900);
    w->FadeTo(0.1f, true);
    w->AnimateMoveTo(900, 900, 0);
    w->StartProgressAnimation(5);
    Tick();
    Tick();
    EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 4);
    delete w;
    EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 1);
    EXPECT_TRUE(TCustomWindowFader::IsTimerInstalled());
    Tick(); // the list no longer holds the deleted window
    delete keep;
    EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 0);
    EXPECT_FALSE(TCustomWindowFader::IsTimerInstalled());
}

TEST_F(Fader, WindowsDeletedByCompletionsAreSkipped) {
    // a's fade ends first and deletes b, which is moving; then a deletes
    // itself from its own move completion while its progress still runs.
    TestFader* a = MakeTestFader(900);
    TestFader* b = MakeTestFader(900);
    int live = TestFader::sLive;
    a->onFade = [&](TestFader*) { delete b; };
    a->onMove = [&](TestFader* self) { delete self; };
    a->FadeTo(0.5f, false);
    a->AnimateMoveTo(210, 100, 255);
    a->StartProgressAnimation(10);
    b->AnimateMoveTo(900, 900, 0);
    b->FadeOut(true);
    Tick();
    LetPass(a->GetFadeDuration());
    Tick(); // a: fade ends (deletes b), move ends (deletes a)
    EXPECT_EQ(TestFader::sLive, live - 2);
    EXPECT_TRUE(TCustomWindowFader::GetFaderList().empty());
    Tick();
}

TEST_F(Fader, SetAlphaNowStopsAFadeWithoutCompletion) {
    TestFader* w = MakeTestFader(900);
    w->FadeTo(0.2f, true);
    Tick();
    w->SetAlphaNow(0.7f);
    EXPECT_FALSE(w->IsFading());
    Tick();
    EXPECT_EQ(w->fades, 0);
    CGFloat alpha;
    GetWindowAlpha(w->GetMacWindow(), &alpha);
    EXPECT_EQ(alpha, 0.7f);
    delete w;
}

TEST_F(Fader, MovesReportTheirTargetAndRestartFromWhereTheyAre) {
    TestFader* w = MakeTestFader(900);
    w->AnimateMoveTo(10200, 100, 0); // 10000 pixels: 5 s, to be caught on the way
    Rect target;
    w->GetTargetGlobalBounds(target);
    EXPECT_EQ(target, (Rect{100, 10200, 150, 10300}));
    Tick();
    const double end = MonotonicSeconds() + kPXTestWaitSeconds;
    while (w->GetMoveCurrent().h <= 200 && w->IsMoving() && MonotonicSeconds() < end) {
        LetPass(kOneTick);
        Tick();
    }
    Point now = w->GetMoveCurrent();
    EXPECT_GT(now.h, 200);
    ASSERT_TRUE(w->IsMoving()) << "one step took the whole five seconds";
    Rect b;
    w->GetGlobalBounds(b);
    EXPECT_EQ(b.left, now.h);        // the window is where the step put it
    w->AnimateMoveTo(now.h, 200, 0); // 100 pixels down from the middle point
    EXPECT_NEAR(w->GetMoveDuration(), 2 * std::sqrt(100.0) / 40, 1e-6);
    w->StopMoveAnimation();
    w->GetTargetGlobalBounds(target);
    EXPECT_EQ(target.left, now.h); // no move: the real bounds
    EXPECT_EQ(target.top, 100);
    delete w;
}

// Each step reports the eased value of the time it ran at. The clock is read
// just before and just after each step, so each value must lie between the
// easings of those two readings (measured from the readings around the
// stamping step), however long any step took.
TEST_F(Fader, ProgressEasesToOneAndReportsEveryStep) {
    constexpr double kDuration = 0.1;
    auto eased = [&](double elapsed) {
        return float(std::sin(std::clamp(elapsed / kDuration, 0.0, 1.0) * M_PI * 0.5));
    };
    TestFader* w = MakeTestFader(900);
    w->StartProgressAnimation(kDuration);
    const EventTime beforeStamp = GetCurrentEventTime();
    Tick();
    const EventTime afterStamp = GetCurrentEventTime();
    EXPECT_TRUE(w->progress.empty()); // the stamping step reports nothing
    int steps = 0;
    const double end = MonotonicSeconds() + kPXTestWaitSeconds;
    while (w->IsProgressRunning() && MonotonicSeconds() < end) {
        LetPass(kOneTick / 4);
        const EventTime before = GetCurrentEventTime();
        Tick();
        const EventTime after = GetCurrentEventTime();
        ++steps;
        ASSERT_EQ(int(w->progress.size()), steps) << "every step reports";
        const float value = w->progress.back();
        EXPECT_GE(value, eased(before - afterStamp) - 1e-6f) << "step " << steps;
        EXPECT_LE(value, eased(after - beforeStamp) + 1e-6f) << "step " << steps;
    }
    EXPECT_FALSE(w->IsProgressRunning());
    EXPECT_TRUE(std::is_sorted(w->progress.begin(), w->progress.end()));
    EXPECT_EQ(w->lastProgress, 1.0f);
    delete w;
}

TEST_F(Fader, AnExceptionInACompletionEndsOnlyThatPass) {
    TestFader* a = MakeTestFader(900);
    TestFader* b = MakeTestFader(900);
    a->onFade = [](TestFader*) { throw ExceptionCode(-1); };
    a->FadeTo(0.5f, false);
    b->FadeTo(0.5f, false);
    Tick();
    LetPass(std::max(a->GetFadeDuration(), b->GetFadeDuration()));
    Tick(); // a throws: b is not stepped in this pass
    EXPECT_EQ(a->fades, 1);
    EXPECT_EQ(b->fades, 0);
    Tick();
    EXPECT_EQ(b->fades, 1);
    delete a;
    delete b;
}

// The timer's ticks stay on the 1/60 s grid from its start: a tick that wakes
// a little early or late, or that is held up by most of a tick, is followed
// by the next grid point; one that drew past that point by one at once.
TEST(FaderTickGrid, NextTickFallsOnTheNextGridPoint) {
    constexpr double kTick = 1.0 / 60, kStart = 1000.0;
    struct Case {
        double began, now, delay; // in ticks after the grid's start
    } const cases[] = {
        {3.0, 3.2, 0.8},  // on time
        {2.95, 3.1, 0.9}, // woken a little early: still the tick of point 3
        {3.6, 3.8, 0.2},  // held up past half a tick: point 4 is not skipped
        {3.85, 3.9, 0.1}, // held up most of a tick
        {3.95, 4.1, 0.9}, // as good as point 4's own tick
        {3.1, 4.3, 0.0},  // drew past point 4: at once
        {0.0, 0.0, 1.0},  // the first tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "began " << c.began << ", now " << c.now);
        const double delay = TCustomWindowFader::NextTickDelay(kStart, kStart + c.began * kTick,
                                                               kStart + c.now * kTick);
        EXPECT_NEAR(delay, c.delay * kTick, 1e-9);
    }
}
