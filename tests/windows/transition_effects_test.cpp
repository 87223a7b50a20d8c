// Image transitions: how long runs take, how a run that turns round keeps its
// images in place, where each image shows in the frames of every kind of
// effect (drawn into a bitmap with a red old image and a blue new one), and
// starting, redirecting and finishing runs on a real fader window.
#include "support/TestEnvironment.h"
#include "window_fixtures.h"
#include "windows/TransitionEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Checks transitions at three levels. The timing tests call the plain functions for duration,
// chosen effect and turned point. The frame tests get an offset from TransitionOffsetAt, hand it
// to DrawTransitionImages and read the bitmap back, either classing single pixels as one of these
// four values through Canvas or comparing whole bitmaps between two Ports. The fader tests start
// runs on a shown window, where PutTransitionAt sets a run at a known point so that a second start
// can be checked without waiting for the clock.
enum class Seen { A, B, Mix, Clear };

const char* Name(Seen s) {
    switch (s) {
    case Seen::A:
        return "A";
    case Seen::B:
        return "B";
    case Seen::Mix:
        return "mix";
    default:
        return "clear";
    }
}

// A bitmap of the rectangle's size with two plain images: A red, B blue.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h) {
        c_ = CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, 0, nullptr,
                                   kCGImageAlphaPremultipliedFirst);
        a_ = Plain(1, 0);
        b_ = Plain(0, 1);
    }
    ~Canvas() {
        CGLayerRelease(a_);
        CGLayerRelease(b_);
        CGContextRelease(c_);
    }
    void Draw(SInt16 effect, float p, bool forward = true, bool translucent = false) {
        CGRect r = CGRectMake(0, 0, w_, h_);
        DrawTransitionImages(c_, a_, b_, effect, p, translucent, r,
                             TransitionOffsetAt(effect, p, forward, r), 1);
    }
    // The pixel whose lower-left corner is (x, y), y up.
    Seen At(int x, int y) const {
        // Memory starts with the top row, so y is turned over: in a bitmap 50 high, y = 14 is row
        // 35.
        const auto* row = static_cast<const UInt8*>(CGBitmapContextGetData(c_)) +
                          size_t(h_ - 1 - y) * CGBitmapContextGetBytesPerRow(c_);
        UInt32 v = reinterpret_cast<const UInt32*>(row)[x];
        UInt32 alpha = v >> 24, red = (v >> 16) & 0xFF, blue = v & 0xFF;
        // Tested first, because an empty pixel has neither red nor blue and would otherwise come
        // out as Mix.
        if (alpha < 10)
            return Seen::Clear;
        // The gap between the limits leaves room for blends: equal halves of red and blue, about
        // 127 each, match neither test and count as Mix.
        if (red > 150 && blue < 100)
            return Seen::A;
        if (blue > 150 && red < 100)
            return Seen::B;
        return Seen::Mix;
    }

private:
    CGLayerRef Plain(CGFloat red, CGFloat blue) {
        CGLayerRef layer = CGLayerCreateWithContext(c_, CGSizeMake(w_, h_), nullptr);
        CGContextRef lc = CGLayerGetContext(layer);
        CGContextSetRGBFillColor(lc, red, 0, blue, 1);
        CGContextFillRect(lc, CGRectMake(0, 0, w_, h_));
        return layer;
    }
    int w_, h_;
    CGContextRef c_;
    CGLayerRef a_, b_;
};

// The point at which an effect easing out reaches the fraction.
float PointEasingOutTo(double fraction) {
    // Inverse of an ease of sin(p * pi / 2). For 0.3, asin gives 0.3047 and the point is 0.194,
    // where an effect easing out has covered 30 of 100 pixels.
    return float(std::asin(fraction) * 2 / M_PI);
}

} // namespace

TEST(TransitionTiming, RunsLastFromOneSecondDownToATenth) {
    EXPECT_DOUBLE_EQ(TransitionDuration(255, 1), 0.1);
    EXPECT_DOUBLE_EQ(TransitionDuration(0, 1), 1.0);
    // Duration falls evenly with speed: 1 - 0.9 * 128 / 255 is 0.548 seconds.
    EXPECT_NEAR(TransitionDuration(128, 1), 0.548, 0.001);
    EXPECT_DOUBLE_EQ(TransitionDuration(0, -0.5f), 0.5); // the remaining distance only
    EXPECT_EQ(TransitionDuration(0, 0), 0.0);
    for (int i = 0; i < 2000; ++i) {
        SInt16 chosen = ChooseTransitionEffect(kTransitionRandom);
        ASSERT_GE(chosen, 1);
        ASSERT_LE(chosen, kLastDrawnTransition);
    }
    EXPECT_EQ(ChooseTransitionEffect(kTransitionCircle), kTransitionCircle);
}

TEST(TransitionTiming, ATurnedPushOrWipeKeepsItsImagesWhereTheyWere) {
    CGRect r = CGRectMake(0, 0, 400, 300);
    for (SInt16 effect : {kTransitionHorizontalPush, kTransitionVerticalWipe})
        for (float p : {0.05f, 0.3f, 0.5f, 0.8f, 0.99f}) {
            // The flag is the new direction. The same p would put the images elsewhere once the
            // run turns, so the point is converted to one that gives the same ease the other way.
            float back = TurnedTransitionPoint(p, false);
            EXPECT_NEAR(TransitionOffsetAt(effect, back, false, r).ease,
                        TransitionOffsetAt(effect, p, true, r).ease, 1e-5)
                << effect << " forward then back at " << p;
            float again = TurnedTransitionPoint(back, true);
            EXPECT_NEAR(again, p, 1e-4) << "turning twice returns to the same point";
        }
    EXPECT_FALSE(IsPushOrWipe(kTransitionLeftSlide));
}

TEST(TransitionFrames, EachImageShowsWhereTheEffectPutsIt) {
    struct Probe {
        int x, y;
        Seen seen;
    };
    struct Case {
        const char* what;
        SInt16 effect;
        float p;
        int w, h;
        std::vector<Probe> probes;
    };
    const float wipe30 = PointEasingOutTo(0.3); // 30 of 100 pixels, 15 of 50
    // Probes sit close to the edges between the images. The 101-wide split has opened 15 pixels to
    // each side of 51, so B fills 36 to 65. The circle's centre is (100, 50): 140 lies 40 away,
    // inside the radius of 44, and 150 lies 50 away, outside. Effect 22 draws nothing midway yet
    // shows B at point 1, so the end point does not depend on the effect having a drawing.
    const Case cases[] = {
        {"wipe at 30 px: A to 70, B after",
         kTransitionHorizontalWipe,
         wipe30,
         100,
         50,
         {{69, 25, Seen::A}, {70, 25, Seen::B}, {99, 25, Seen::B}}},
        {"push at 30 px",
         kTransitionHorizontalPush,
         wipe30,
         100,
         50,
         {{0, 25, Seen::A}, {69, 25, Seen::A}, {70, 25, Seen::B}}},
        {"vertical wipe: B comes up from the bottom",
         kTransitionVerticalWipe,
         wipe30,
         100,
         50,
         {{50, 14, Seen::B}, {50, 15, Seen::A}}},
        {"top slide: B comes down from the top",
         kTransitionTopSlide,
         wipe30,
         100,
         50,
         {{50, 35, Seen::B}, {50, 34, Seen::A}}},
        {"right slide",
         kTransitionRightSlide,
         wipe30,
         100,
         50,
         {{69, 25, Seen::A}, {70, 25, Seen::B}}},
        {"split of an odd width: the half is 51",
         kTransitionHorizontalSplit,
         0.5f,
         101,
         50,
         {{35, 25, Seen::A}, {36, 25, Seen::B}, {65, 25, Seen::B}, {66, 25, Seen::A}}},
        {"circle of radius 44 around the centre",
         kTransitionCircle,
         0.5f,
         200,
         100,
         {{100, 50, Seen::B}, {140, 50, Seen::B}, {150, 50, Seen::A}, {1, 1, Seen::A}}},
        {"circle near the end covers the corners",
         kTransitionCircle,
         0.999f,
         200,
         100,
         {{0, 0, Seen::B}, {199, 99, Seen::B}}},
        {"clock wipe at a quarter: the top-right quarter",
         kTransitionRadialWipe,
         0.25f,
         100,
         100,
         {{75, 75, Seen::B}, {25, 75, Seen::A}, {75, 25, Seen::A}, {25, 25, Seen::A}}},
        {"saltire: B between four triangles",
         kTransitionSaltire,
         0.5f,
         100,
         50,
         {{50, 25, Seen::B}, {2, 25, Seen::A}, {50, 2, Seen::A}, {97, 25, Seen::A}}},
        {"turn: A on the left, B on the right",
         kTransitionHorizontalRotate,
         0.5f,
         100,
         50,
         {{25, 25, Seen::A}, {75, 25, Seen::B}}},
        {"cross-fade", kTransitionCrossfade, 0.5f, 100, 50, {{50, 25, Seen::Mix}}},
        {"an effect without drawing stays clear", 22, 0.5f, 100, 50, {{50, 25, Seen::Clear}}},
        {"start point shows A", kTransitionHorizontalWipe, 0, 100, 50, {{99, 25, Seen::A}}},
        {"end point shows B, even without drawing", 22, 1, 100, 50, {{0, 25, Seen::B}}},
    };
    for (const Case& c : cases) {
        // A new bitmap for each case, so nothing left by an earlier effect can satisfy a probe or
        // hide a missing drawing.
        Canvas canvas(c.w, c.h);
        canvas.Draw(c.effect, c.p);
        for (const Probe& probe : c.probes)
            EXPECT_STREQ(Name(canvas.At(probe.x, probe.y)), Name(probe.seen))
                << c.what << " at (" << probe.x << ", " << probe.y << ")";
    }
}

TEST(TransitionFrames, OffsetsOnlyChangeByWholePixels) {
    CGRect r = CGRectMake(0, 0, 101, 50);
    TransitionOffset o = TransitionOffsetAt(kTransitionSaltire, 0.5f, true, r);
    EXPECT_TRUE(o.has);
    // Half the width is 50.5, and 50.5 * (1 - cos(pi / 4)) is 14.79, so 15; half the height gives
    // 25 * 0.2929 = 7.32, so 7.
    EXPECT_EQ(o.sx, 15); // 14.79 rounded
    EXPECT_EQ(o.sy, 7);
    EXPECT_EQ(o.s, o.sx);
    EXPECT_FALSE(TransitionOffsetAt(kTransitionCrossfade, 0.5f, true, r).has);
    EXPECT_FALSE(TransitionOffsetAt(kTransitionRadialWipe, 0.5f, true, r).has);
}

namespace {

// Two images with see-through, half-opaque and differing parts, so that a
// frame shows which image lies where and at what alpha.
CGLayerRef PatternedImage(CGContextRef c, int w, int h, CGFloat red, CGFloat blue) {
    CGLayerRef layer = CGLayerCreateWithContext(c, CGSizeMake(w, h), nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(lc, red, 0.3, blue, 1);
    CGContextFillRect(lc, CGRectMake(0, 0, w, h));
    // Erases a box to full transparency. The half-opaque ellipse drawn next overlaps a part of it,
    // and only there does the result stay half-opaque; over the opaque fill it is opaque again.
    CGContextClearRect(lc, CGRectMake(w / 4, h / 4, w / 5, h / 3));
    CGContextSetRGBFillColor(lc, blue, red, 0.5, 0.5);
    CGContextFillEllipseInRect(lc, CGRectMake(w * red / 3, h / 2, w / 3, h / 3));
    return layer;
}

// A bitmap already holding an earlier frame's worth of opaque green.
struct Port {
    Port(int w, int h)
        : context(CGBitmapContextCreate(nullptr, size_t(w), size_t(h), 8, 0, nullptr,
                                        kCGImageAlphaPremultipliedFirst)),
          bytes(CGBitmapContextGetBytesPerRow(context) * size_t(h)) {
        CGContextSetRGBFillColor(context, 0, 1, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, w, h));
    }
    ~Port() { CGContextRelease(context); }
    const UInt8* Pixels() const {
        return static_cast<const UInt8*>(CGBitmapContextGetData(context));
    }
    // Declared before bytes, whose initialiser asks this context for its row size; in the other
    // order it would be read before it is set.
    CGContextRef context;
    size_t bytes;
};

} // namespace

// Frames of an untransformed context on whole pixels lay their images down
// by copying where they cover the rectangle; a shifted context clears and
// draws over. Both must give the same pixels, whatever the window held.
TEST(TransitionFrames, CopiedFramesMatchFramesDrawnOverACleanRectangle) {
    constexpr int kW = 90, kH = 60, kMargin = 3;
    const CGRect rect = CGRectMake(kMargin, kMargin, kW - 2 * kMargin, kH - 2 * kMargin);
    Port fast(kW, kH), general(kW, kH);
    CGLayerRef a = PatternedImage(fast.context, int(rect.size.width), int(rect.size.height), 1, 0);
    CGLayerRef b = PatternedImage(fast.context, int(rect.size.width), int(rect.size.height), 0, 1);
    // Neither bitmap is wiped between frames: from the second on, each frame is drawn over the one
    // before, so leftovers that one path fails to clear or cover show up as a difference.
    for (SInt16 effect = kTransitionCrossfade; effect <= kLastDrawnTransition; ++effect)
        for (bool translucent : {false, true})
            for (float p : {0.0f, 0.13f, 0.5f, 0.87f, 1.0f}) {
                const TransitionOffset o = TransitionOffsetAt(effect, p, true, rect);
                DrawTransitionImages(fast.context, a, b, effect, p, translucent, rect, o, 2);
                CGContextSaveGState(general.context);
                // Moving the context by (1, 1) and the rectangle by (-1, -1) cancel out, so the
                // frame lands on the same pixels while the context counts as shifted.
                CGContextTranslateCTM(general.context, 1, 1);
                DrawTransitionImages(general.context, a, b, effect, p, translucent,
                                     CGRectOffset(rect, -1, -1), o, 2);
                CGContextRestoreGState(general.context);
                ASSERT_EQ(memcmp(fast.Pixels(), general.Pixels(), fast.bytes), 0)
                    << "effect " << effect << " at " << p << (translucent ? " translucent" : "");
            }
    CGLayerRelease(a);
    CGLayerRelease(b);
}

namespace {

// Puts up a fader window and gives it two images of its own size. Nothing is drawn into them, as
// these tests look at the state of a run and not at its pixels.
class FaderTransition : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        RegisterClass_<TestFader>();
        bundle.WriteLayout(901, "TFad", "100 200 150 300");
        CGContextRef c =
            CGBitmapContextCreate(nullptr, 100, 50, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst);
        oldImage = CGLayerCreateWithContext(c, CGSizeMake(100, 50), nullptr);
        newImage = CGLayerCreateWithContext(c, CGSizeMake(100, 50), nullptr);
        CGContextRelease(c);
        w = MakeTestFader(901);
        w->Show();
    }
    void TearDown() override {
        // The window goes first, while the images it was given still exist. The running count and
        // the timer belong to the class, so a run left behind would carry over into the next test.
        delete w;
        CGLayerRelease(oldImage);
        CGLayerRelease(newImage);
        EXPECT_EQ(TCustomWindowFader::GetRunningCount(), 0);
        EXPECT_FALSE(TCustomWindowFader::IsTimerInstalled());
    }
    void Start(bool forward, SInt16 effect, UInt8 speed) {
        w->StartTransition(oldImage, newImage, forward, false, effect, rect, speed, 1);
    }
    PXTestBundle bundle;
    TestFader* w = nullptr;
    CGLayerRef oldImage = nullptr, newImage = nullptr;
    CGRect rect = CGRectMake(0, 0, 100, 50);
};

} // namespace

TEST_F(FaderTransition, NoneFinishesAtOnceAndARunEndsOnItsOwn) {
    // With no effect the run is over inside the call, so the finished count is already 1 without
    // any waiting.
    Start(true, kTransitionNone, 0);
    EXPECT_EQ(w->transitions, 1);
    EXPECT_FALSE(w->IsTransitionRunning());

    Start(true, kTransitionRandom, 255);
    EXPECT_TRUE(w->IsTransitionRunning());
    EXPECT_GE(w->GetTransitionEffect(), 1);
    EXPECT_LE(w->GetTransitionEffect(), kLastDrawnTransition);
    EXPECT_DOUBLE_EQ(w->GetTransitionDuration(), 0.1);
    ASSERT_TRUE(PXTestWaitFor([&] { return w->transitions == 2; }));
    EXPECT_FALSE(w->IsTransitionRunning());
    EXPECT_EQ(w->GetTransitionPoint(), 1.0f);
}

TEST_F(FaderTransition, ARequestDuringARunGoesOnFromWhereItStands) {
    // At speed 0 a run over the full distance takes one second, so the durations below equal the
    // distance still to go.
    Start(true, kTransitionCrossfade, 0);
    w->PutTransitionAt(0.5f);
    Start(true, kTransitionCrossfade, 0);
    EXPECT_FLOAT_EQ(w->GetTransitionStartPoint(), 0.5f);
    EXPECT_DOUBLE_EQ(w->GetTransitionDuration(), 0.5);

    // Turning a push round converts the point so the images stay in place,
    // and the run heads back to the start.
    w->StopTransition();
    Start(true, kTransitionHorizontalPush, 0);
    w->PutTransitionAt(0.4f);
    SInt32 before = TransitionOffsetAt(kTransitionHorizontalPush, 0.4f, true, rect).s;
    Start(false, kTransitionHorizontalPush, 0);
    float turned = w->GetTransitionStartPoint();
    EXPECT_FLOAT_EQ(w->GetTransitionPoint(), turned);
    // Offsets are whole pixels, so the converted point may round to a neighbouring one.
    EXPECT_NEAR(TransitionOffsetAt(kTransitionHorizontalPush, turned, false, rect).s, before, 1);
    // The run now heads for 0, so the distance left is the turned point itself, and at speed 0 it
    // takes that many seconds.
    EXPECT_NEAR(w->GetTransitionDuration(), turned, 1e-6);
    w->StopTransition();
}
