/*
 * Paints an animated picture into an offscreen bitmap and hands the result to the picture control
 * at each step of a timer. The constructor loads the images with their mirrored copies and paints
 * once; from then on TimerFired advances the frame and the tick count, lets StepBounce move the
 * bounce on, and repaints through Draw. A press only sets flags, which the next steps act on, so
 * the bounce changes on tick boundaries. BounceOffset derives the height from the tick count and
 * the present half's start, length and height, so no position is stored.
 */
#include "settingsui/PXAboutPicture2.h"

#include "platform/cf/CFRef.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXImageSources.h"
#include "windows/DeepPicture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStepSeconds = 0.1;
constexpr SInt32 kAnimationPaneWidth = 320, kAnimationPaneHeight = 460;
// Distances below the pane's top edge (the frame's and the logo's), and
// how far the reflections lie below what they reflect.
constexpr CGFloat kFrameDrop = 18, kLogoDrop = 136;
constexpr CGFloat kFrameMirrorDrop = 244, kLogoMirrorOverlap = 6;
// A bounce: the first half's length (ticks) and height (pixels), each
// next half's height a share of the one before, and the halves there are.
constexpr int kFirstPeriod = 8, kFirstAmplitude = 64, kLastHalf = 5;
constexpr double kAmplitudeShare = 0.66;

} // namespace

TAboutPicture2::TAboutPicture2(const PXLayoutObject& object)
    : LPictureControl(object.paneID),
      mWidth(size_t(std::max<SInt32>(object.Number("width", kAnimationPaneWidth), 1))),
      mHeight(size_t(std::max<SInt32>(object.Number("height", kAnimationPaneHeight), 1))) {
    TakePresses();
    SetAccessibleName(CFRef<CFStringRef>(object.CopyCFText("label")));
    // An image that cannot be loaded leaves both references null, and Draw passes over it.
    const auto load = [](CFStringRef name, Image* into) {
        into->image.reset(CopyImageFromBundle(name));
        into->mirror.reset(into->image ? CGImageCreateMirrorImage(into->image) : nullptr);
    };
    for (int i = 0; i < kFrames; i++)
        load(CFRef<CFStringRef>(
                 CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Animation%d"), i + 1)),
             &mFrameImages[i]);
    load(CFSTR("Logo"), &mLogo);
    // The first frame's size serves for the whole series: a later frame of another size is
    // stretched to it.
    if (CGImageRef first = mFrameImages[0].image) {
        mFrameWidth = CGFloat(CGImageGetWidth(first));
        mFrameHeight = CGFloat(CGImageGetHeight(first));
    }
    if (mLogo.image) {
        mLogoWidth = CGFloat(CGImageGetWidth(mLogo.image));
        mLogoHeight = CGFloat(CGImageGetHeight(mLogo.image));
    }
    Draw();
}

void TAboutPicture2::FinishCreateSelf() {
    WatchWindowOf(this);
}

// The animation costs nothing while nobody can see it.
void TAboutPicture2::WindowShownChanged(Boolean shown) {
    // Nothing here resets the frame or the bounce, so a window shown again goes on from where it
    // stopped.
    if (shown && !IsRunning())
        Start(kStepSeconds);
    else if (!shown)
        Stop();
}

void TAboutPicture2::HotSpotResult() {
    if (!mBouncing)
        mBouncing = true; // from the next step
    else
        mRestartPending = true;
}

void TAboutPicture2::ResetBounce() {
    mBounceStart = mTicks;
    mRestartPending = false;
    mPeriod = kFirstPeriod;
    mAmplitude = kFirstAmplitude;
    mCount = 0;
}

// Runs once a tick while a bounce is on. The halves last 8, 7, 6, 5, 4 and 3 ticks and rise 64,
// 42, 27, 17, 11 and 7 pixels, cut to whole numbers each time. The sixth end makes mCount 6, above
// kLastHalf, so an undisturbed bounce stops after 33 ticks, about 3.3 seconds.
void TAboutPicture2::StepBounce() {
    if (!mBounceStarted) {
        mBounceStarted = true;
        ResetBounce();
    } else if (mTicks - mBounceStart < UInt32(mPeriod)) {
        return;
    } else if (mRestartPending) {
        // Tested before the halves are counted, so a click during the last half still gets its new
        // bounce.
        ResetBounce();
    } else {
        mPeriod = std::max(mPeriod - 1, 1);
        mCount++;
        mAmplitude = int(mAmplitude * kAmplitudeShare);
        mBounceStart = mTicks;
        if (mCount > kLastHalf)
            mBouncing = mBounceStarted = false;
    }
}

void TAboutPicture2::TimerFired() {
    mFrame = (mFrame + 1) % kFrames;
    mTicks++;
    if (mBouncing)
        StepBounce();
    Draw();
}

int TAboutPicture2::BounceOffset() const {
    if (!mBouncing || !mBounceStarted || mPeriod <= 0)
        return 0;
    // Half a sine wave over the half's length: with length 8 and height 64, tick 2 gives 45 and
    // tick 4 the full 64. The unsigned difference stays right when mTicks wraps round.
    const double phase = double((mTicks - mBounceStart) % UInt32(mPeriod)) / mPeriod;
    return int(std::lround(std::sin(phase * M_PI) * mAmplitude));
}

void TAboutPicture2::Draw() {
    CGRef<CGColorSpaceRef> space(CGColorSpaceCreateDeviceRGB());
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, mWidth, mHeight, 8, 0, space,
                                                kCGImageAlphaPremultipliedFirst));
    if (!c)
        return;
    const CGFloat top = CGFloat(mHeight), o = BounceOffset(), W = mFrameWidth, H = mFrameHeight;
    const CGFloat x1 = std::round((CGFloat(mWidth) - W) / 2);
    const CGFloat x2 = std::round((CGFloat(mWidth) - mLogoWidth) / 2);
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, CGFloat(mWidth), top));
    const auto draw = [&](CGImageRef image, CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
        if (image)
            CGContextDrawImage(c, CGRectMake(x, y, w, h), image);
    };
    const Image& frame = mFrameImages[mFrame];
    const CGFloat frameY = top - H - kFrameDrop + o, logoY = top - H - kLogoDrop;
    // Core Graphics measures y upwards, so adding o to frameY lifts the frame. Taking away 2 * o
    // turns that round for the reflection, which sinks by as much as the frame rises. Each
    // reflection is painted before its own picture, which covers it where they overlap.
    draw(frame.mirror, x1, frameY - kFrameMirrorDrop - 2 * o, W, H);
    draw(frame.image, x1, frameY, W, H);
    draw(mLogo.mirror, x2, logoY - mLogoHeight + kLogoMirrorOverlap, mLogoWidth, mLogoHeight);
    draw(mLogo.image, x2, logoY, mLogoWidth, mLogoHeight);
    SetImage(CGRef<CGImageRef>(CGBitmapContextCreateImage(c)));
}

void RegisterPicturePanes() {
    // The initialiser of a local static runs once, so further calls register nothing again.
    static const bool registered =
        (PXRegisterPaneClass_<TDeepPicture>(), PXRegisterPaneClass_<TAboutPicture2>(), true);
    (void)registered;
}
