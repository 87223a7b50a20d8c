/*
 * Paints a start-up panel and keeps its state in gSplash, which the functions here share.
 * HandleShowSplash loads the images, makes the window when there is none and paints everything;
 * DoAnimation then moves one frame on and repaints only the animated area; HandleHideSplash
 * releases it all and resets the state for another show. Both kinds of painting go through Draw,
 * which the window's own draw event uses too. Nothing here runs a timer: the caller passes the
 * time in and has to call HandleHideSplash once DoAnimation answers false.
 */
#include "companions/helper/HelperSplash.h"

#include "companions/link/CompanionWindows.h"
#include "companions/link/PelorixLink.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXPaths.h"

#include <cmath>

namespace helper {

namespace {

constexpr CGFloat kFrameSize = 256;
// Distances from the window's top (Core Graphics: y grows upwards).
constexpr CGFloat kFrameTop = 282;
constexpr CGFloat kLogoTop = 392;
constexpr CGFloat kFrameMirrorDrop = 244;
constexpr CGFloat kLogoMirrorOverlap = 6;
// The version and processor labels at the top-left, and the notch the
// animation's repaint leaves around them.
constexpr CGFloat kLabelWidth = 100, kLabelHeight = 15;
constexpr CGFloat kNotchWidth = 100, kNotchHeight = 40;
constexpr CGFloat kPanelGrey = 0.135, kPanelAlpha = 0.85;

struct Image {
    CGRef<CGImageRef> image, mirror;
};

// The CFRef and CGRef members own what they hold, but window and handler are plain references that
// HandleHideSplash has to give up itself.
struct Splash {
    CFRef<CFStringRef> version;
    Image frames[kSplashFrames];
    Image logo;
    CGFloat logoWidth = 0, logoHeight = 0;
    WindowRef window = nullptr;
    EventHandlerRef handler = nullptr;
    int frame = 0;
    // Stays true after the time has run out, until HandleHideSplash clears it.
    bool animating = false;
    double start = 0;
} gSplash;

// Fixed when the helper is compiled, not asked of the machine; 32-bit and 64-bit builds share a
// label.
const char* ProcessorLabel() {
#if defined(__x86_64__) || defined(__i386__)
    return "x86";
#elif defined(__aarch64__) || defined(__arm__)
    return "ARM";
#elif defined(__powerpc__) || defined(__powerpc64__)
    return "PowerPC";
#else
    return "";
#endif
}

// ---- Images ----

CFBundleRef CreatePelorixBundle() {
    FSRef pelorix;
    if (!companion::DoesPelorixExist(&pelorix))
        return nullptr;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &pelorix));
    return url ? CFBundleCreate(nullptr, url) : nullptr;
}

void LoadImage(CFBundleRef bundle, CFStringRef name, Image* into) {
    into->image.reset(CopyImageFromParticularBundle(bundle, name));
    into->mirror.reset(into->image ? CGImageCreateMirrorImage(into->image) : nullptr);
}

void LoadImages() {
    CFRef<CFBundleRef> bundle(CreatePelorixBundle());
    if (!bundle)
        return;
    for (int i = 0; i < kSplashFrames; ++i) {
        // Indexes 0 to 6 stand for the pictures Animation1 to Animation7.
        CFRef<CFStringRef> name(
            CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Animation%d"), i + 1));
        LoadImage(bundle, name, &gSplash.frames[i]);
    }
    // A second show loads the frames again but keeps a logo it already has, and with it the
    // measured size.
    if (gSplash.logo.image)
        return;
    LoadImage(bundle, CFSTR("Logo"), &gSplash.logo);
    if (gSplash.logo.image) {
        gSplash.logoWidth = CGFloat(CGImageGetWidth(gSplash.logo.image));
        gSplash.logoHeight = CGFloat(CGImageGetHeight(gSplash.logo.image));
    }
}

void ReleaseImages() {
    for (Image& frame : gSplash.frames)
        frame = Image();
    gSplash.logo = Image();
    gSplash.logoWidth = gSplash.logoHeight = 0;
}

// ---- Drawing ----

void DrawIfPresent(CGContextRef c, CGRect rect, CGImageRef image) {
    if (image)
        CGContextDrawImage(c, rect, image);
}

void DrawPanel(CGContextRef c, CGRect r) {
    // Cleared to transparent first, since the translucent fill would otherwise grow denser over an
    // earlier painting.
    CGContextClearRect(c, r);
    CGContextSetGrayFillColor(c, kPanelGrey, kPanelAlpha);
    // Inset and corner radius add up to 9 in each rounded rectangle (3 + 6, 1 + 8, 0 + 9), which
    // keeps the corners concentric.
    CGContextFillRoundedRect(c, CGRectInset(r, 3, 3), 6);
    CGContextSetGrayStrokeColor(c, 0, 0.33);
    CGContextFrameRoundedRect(c, CGRectInset(r, 3, 3), 6, 1);
    CGContextSetGrayStrokeColor(c, 1, 0.5);
    CGContextFrameRoundedRect(c, CGRectInset(r, 1, 1), 8, 2);
    CGContextSetGrayStrokeColor(c, 0, 0.2);
    CGContextFrameRoundedRect(c, r, 9, 1);
}

// The animated area: the logo's width from just above the bottom to the
// frame's top, less the notch where the version text lies.
void ClearAnimationArea(CGContextRef c, CGRect r, const SplashLayout& l) {
    // For a logo 256 wide in the 320 by 424 window, left is 32, right 288, bottom 1 and top 398;
    // the notch then takes 32 to 132 across and 358 to 398 upwards.
    const CGFloat left = l.logo.origin.x, right = left + gSplash.logoWidth;
    const CGFloat bottom = r.origin.y + 1, top = l.frame.origin.y + l.frame.size.height;
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, left, bottom);
    CGContextAddLineToPoint(c, right, bottom);
    CGContextAddLineToPoint(c, right, top);
    CGContextAddLineToPoint(c, left + kNotchWidth, top);
    CGContextAddLineToPoint(c, left + kNotchWidth, top - kNotchHeight);
    CGContextAddLineToPoint(c, left, top - kNotchHeight);
    CGContextClosePath(c);
    // The clip also holds for the pictures drawn after this call, until DrawAnimationFrame
    // restores the graphics state.
    CGContextClip(c);
    CGContextClearRect(c, r);
    CGContextSetGrayFillColor(c, kPanelGrey, kPanelAlpha);
    CGContextFillRect(c, r);
}

void DrawLabels(CGContextRef c, const SplashLayout& l) {
    CGContextSetShouldSmoothFonts(c, false);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    HIThemeTextInfo info;
    if (gSplash.version) {
        info.fontID = kThemeEmphasizedSystemFont;
        HIThemeDrawTextBox(gSplash.version, &l.version, &info, c, kHIThemeOrientationNormal);
    }
    CFRef<CFStringRef> processor(
        CFStringCreateWithCString(nullptr, ProcessorLabel(), kCFStringEncodingUTF8));
    info.fontID = kThemeMiniSystemFont;
    if (processor)
        HIThemeDrawTextBox(processor, &l.processor, &info, c, kHIThemeOrientationNormal);
}

void DrawAnimationFrame(CGContextRef c, CGRect r, bool full) {
    const SplashLayout l = ComputeSplashLayout(r, gSplash.logoWidth, gSplash.logoHeight);
    CGContextSaveGState(c);
    if (full)
        DrawPanel(c, r);
    else
        ClearAnimationArea(c, r, l);
    const Image& frame = gSplash.frames[gSplash.frame];
    // Each reflection is drawn before its picture, which covers the strip where the two overlap:
    // 256 - 244 = 12 points for the frame, 6 for the logo.
    DrawIfPresent(c, l.frameMirror, frame.mirror);
    DrawIfPresent(c, l.frame, frame.image);
    DrawIfPresent(c, l.logoMirror, gSplash.logo.mirror);
    DrawIfPresent(c, l.logo, gSplash.logo.image);
    CGContextRestoreGState(c);
    // Only a full painting needs the labels, because the notch leaves them standing in the other
    // kind.
    if (full)
        DrawLabels(c, l);
}

void Draw(bool full) {
    CGrafPtr port = gSplash.window ? GetWindowPort(gSplash.window) : nullptr;
    CGContextRef c = nullptr;
    if (!port || QDBeginCGContext(port, &c) != noErr)
        return;
    DrawAnimationFrame(c, CGRectMake(0, 0, kSplashWidth, kSplashHeight), full);
    QDEndCGContext(port, &c);
    Rect all = {0, 0, kSplashHeight, kSplashWidth};
    QDAddRectToDirtyRegion(port, &all);
}

OSStatus SplashWindowEventHandler(EventHandlerCallRef, EventRef event, void*) {
    if (GetEventKind(event) != kEventWindowDrawContent)
        return eventNotHandledErr;
    Draw(true);
    return noErr;
}

// On failure gSplash.window may already be set, when the window was made but its handler could not
// be installed; HandleShowSplash cleans up in both cases.
OSStatus CreateSplashWindow() {
    WindowDefSpec def = {kWindowDefProcPtr, companion::WholeWindowDefProc, nullptr};
    Rect bounds = {0, 0, kSplashHeight, kSplashWidth};
    OSStatus err = CreateCustomWindow(
        &def, kUtilityWindowClass, kWindowIgnoreClicksAttribute | kWindowStandardHandlerAttribute,
        &bounds, &gSplash.window);
    if (err != noErr)
        return err;
    SetWindowGroup(gSplash.window, GetWindowGroupOfClass(kOverlayWindowClass));
    SetWindowTitleWithCFString(gSplash.window, CFSTR("Pelorix"));
    static const EventTypeSpec kEvents[] = {{kEventClassWindow, kEventWindowDrawContent}};
    return InstallWindowEventHandler(gSplash.window, SplashWindowEventHandler, 1, kEvents, nullptr,
                                     &gSplash.handler);
}

} // namespace

SplashLayout ComputeSplashLayout(CGRect r, CGFloat logoWidth, CGFloat logoHeight) {
    const CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    SplashLayout l;
    // A rectangle's origin is its lower-left corner, so the distances from the top lead to lower
    // edges: 424 - 282 puts the frame from 142 to 398, with x at (320 - 256) / 2 = 32.
    l.frame =
        CGRectMake(x + std::round((w - kFrameSize) / 2), y + h - kFrameTop, kFrameSize, kFrameSize);
    l.frameMirror =
        CGRectMake(l.frame.origin.x, l.frame.origin.y - kFrameMirrorDrop, kFrameSize, kFrameSize);
    l.logo =
        CGRectMake(x + std::round((w - logoWidth) / 2), y + h - kLogoTop, logoWidth, logoHeight);
    // The reflection reaches 6 points up into the logo: for a logo 60 high at y = 32 it runs from
    // 32 - 60 + 6 = -22 to 38, and the window's bottom cuts off the rest.
    l.logoMirror = CGRectMake(l.logo.origin.x, l.logo.origin.y - logoHeight + kLogoMirrorOverlap,
                              logoWidth, logoHeight);
    // In a window 424 high the version takes 381 to 396 and the processor 366 to 381, both within
    // the notch's height.
    l.version = CGRectMake(31, y + h - 43, kLabelWidth, kLabelHeight);
    l.processor = CGRectMake(32, y + h - 43 - kLabelHeight, kLabelWidth, kLabelHeight);
    return l;
}

bool HandleShowSplash(CFStringRef version, double now) {
    // The new text is retained before reset lets go of the old one, so the same string can be
    // passed again.
    gSplash.version.reset(version ? CFStringRef(CFRetain(version)) : nullptr);
    LoadImages();
    if (!gSplash.window && CreateSplashWindow() != noErr) {
        // Without a window the helper runs on without a splash.
        HandleHideSplash();
        return false;
    }
    RepositionWindow(gSplash.window, nullptr, kWindowCenterOnMainScreen);
    ShowWindow(gSplash.window);
    Draw(true);
    if (gSplash.animating)
        return false;
    gSplash.animating = true;
    gSplash.start = now;
    return true;
}

void HandleHideSplash() {
    gSplash.animating = false;
    gSplash.start = 0;
    gSplash.frame = 0;
    // The handler is removed while the window it belongs to still exists.
    if (gSplash.handler)
        RemoveEventHandler(gSplash.handler);
    gSplash.handler = nullptr;
    if (gSplash.window)
        DisposeWindow(gSplash.window);
    gSplash.window = nullptr;
    ReleaseImages();
    gSplash.version.reset();
}

bool SplashAnimating() {
    return gSplash.animating;
}

bool DoAnimation(double now) {
    if (!gSplash.animating || !gSplash.window)
        return false;
    // At exactly 1.25 seconds the animation still moves. Steps made at 0.1 to 1.2 seconds are 12
    // moves, which end on frame 12 % 7 = 5.
    if (now - gSplash.start > kSplashSeconds)
        return false;
    gSplash.frame = (gSplash.frame + 1) % kSplashFrames;
    Draw(false);
    return true;
}

int SplashFrame() {
    return gSplash.frame;
}

WindowRef SplashWindow() {
    return gSplash.window;
}

} // namespace helper
