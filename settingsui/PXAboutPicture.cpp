/*
 * Animates a still picture in the About window from a single timer. The first firing loads the
 * picture into two offscreen worlds and switches to the frame rate, the second starts the clock,
 * and later ones compute a phase from elapsed ticks and redraw. mNeedsSetup and mStarted mark
 * these stages, and a playing movie or a failed load stops the timer.
 */
#include "settingsui/PXAboutPicture.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXPixels.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"

namespace {

constexpr double kRippleDelaySeconds = 10.0;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr UInt16 kDegrees = 360;
constexpr UInt32 kOpaqueBlack = 0xFF000000; // the window's background

// The picture's PNG bytes from the bundle; null when it is missing.
CFDataRef CopyPictureData(CFStringRef name) {
    CFRef<CFURLRef> url(
        CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, CFSTR("png"), nullptr));
    UInt8 path[1024];
    FSRef ref;
    if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path) ||
        FSPathMakeRef(path, &ref, nullptr) != noErr)
        return nullptr;
    return CopyFileContentsAsCFData(&ref);
}

// A 32-bit world of the picture's size, black, with the picture drawn over
// it; null when it cannot be made.
GWorldPtr NewPictureWorld(CFDataRef png) {
    SInt16 width = 0, height = 0;
    if (!PXGetPNGImageSize(png, &width, &height))
        return nullptr;
    const Rect bounds = {0, 0, height, width};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, 0, 0) != noErr)
        return nullptr;
    PixMapHandle pixels = GetGWorldPixMap(world);
    Ptr base = GetPixBaseAddr(pixels);
    // Rows may be longer than width * 4 bytes, so each is found through rowBytes.
    const SInt32 rowBytes = GetPixRowBytes(pixels);
    for (SInt16 y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<UInt32*>(base + y * rowBytes);
        for (SInt16 x = 0; x < width; ++x)
            row[x] = kOpaqueBlack;
    }
    if (PXDrawPNGIntoGWorld(png, world) != noErr) {
        DisposeGWorld(world);
        return nullptr;
    }
    return world;
}

} // namespace

TAboutPicture::TAboutPicture(DialogRef dialog, PXMovieViewRef view, CFStringRef pictureName)
    : mDialog(dialog), mView(view),
      mPictureName(pictureName ? CFStringCreateCopy(nullptr, pictureName) : nullptr) {
    // Without a view the timer is never started, so Draw needs no check for one.
    if (mView)
        Start(kRippleDelaySeconds);
}

TAboutPicture::~TAboutPicture() {
    // The timer goes first, so that no firing can draw into a disposed world.
    Stop();
    if (mSource)
        DisposeGWorld(mSource);
    if (mRippled)
        DisposeGWorld(mRippled);
}

Boolean TAboutPicture::SetUp() {
    CFRef<CFDataRef> png(mPictureName ? CopyPictureData(mPictureName) : nullptr);
    // If only one world can be made it stays in its member for the destructor to dispose of.
    mSource = png ? NewPictureWorld(png) : nullptr;
    mRippled = png ? NewPictureWorld(png) : nullptr;
    return mSource && mRippled;
}

void TAboutPicture::Draw() {
    // Each frame is made anew from the untouched mSource, so distortions do not add up. The active
    // state is asked for each time, so greying follows with the next frame.
    RippleGWorld(mSource, mRippled, mPhase, !PXDialogIsActive(mDialog));
    PXSetMovieViewPicture(mView, mRippled);
}

void TAboutPicture::TimerFired() {
    // The movie, once it plays, takes the picture's place for good.
    if (PXMovieViewIsPlaying(mView)) {
        Stop();
        return;
    }
    if (mNeedsSetup) {
        if (!SetUp()) {
            Stop(); // the still picture stays
            return;
        }
        mNeedsSetup = false;
        Start(kFrameSeconds);
    } else if (!mStarted) {
        mStartTicks = TickCount();
        mPhase = 0;
        ResetRippleState();
        Draw();
        mStarted = true;
    } else {
        // Ticks are sixtieths of a second, so a cycle of 360 lasts six seconds; 400 ticks after
        // the start the phase is 40. Late firings skip phases rather than slow the ripple.
        const UInt16 phase = UInt16((TickCount() - mStartTicks) % kDegrees);
        // A firing within the same tick would only repeat the frame.
        if (phase != mPhase) {
            mPhase = phase;
            Draw();
        }
    }
}
