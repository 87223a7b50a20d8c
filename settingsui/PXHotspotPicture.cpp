/*
 * Draws a small picture of the desktop into a bitmap and hands it to the control as its image.
 * LoadDesktopPicture first tries CreateHotspotMiniature with the desktop's present picture and
 * turns to CreateDefaultHotspotMiniature when that gives null. Both draw through Miniature, which
 * runs the drawing function it is given and then lays the markers on top. The constructor starts a
 * watch on the desktop's picture that loads it again at each notice, and the destructor ends it.
 */
#include "settingsui/PXHotspotPicture.h"

#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/resources/Bundle.h"
#include "platform/screens/Screens.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kDefaultWidth = 192;
constexpr int kDefaultHeight = 120;
constexpr CGFloat kMarkerInset = 3;
constexpr CGFloat kMarkerLeg = 11;
constexpr CGFloat kMarkerAlpha = 0.7;
constexpr char kDefaultPictureFile[] = "DefaultDesktop.png";
// These are values of the desktop's placement; DrawPicture treats a value it does not list as
// kCroppedFill.
enum : UInt8 { kCroppedFill = 0, kStretched = 1, kCentred = 2, kTiled = 3 };

// The picture's rectangle covering the frame with its aspect kept, centred
// (half differences truncated), the overflow to be cut off.
CGRect AspectFillRect(CGFloat pw, CGFloat ph, CGFloat fw, CGFloat fh) {
    // An empty picture has no aspect to keep and would divide by zero below, so it gets the frame
    // itself.
    if (pw <= 0 || ph <= 0)
        return CGRectMake(0, 0, fw, fh);
    // One side keeps the frame's length and the other grows past it. A 400 x 200 picture in a 192
    // x 120 frame has ratio 0.5 against 0.625, so the height stays 120, the width becomes 240 and
    // the left edge lies at -24.
    CGFloat w = fw, h = fh;
    if (ph / pw <= fh / fw)
        w = std::trunc(pw * fh / ph);
    else
        h = std::trunc(ph * fw / pw);
    return CGRectMake(std::trunc((fw - w) / 2), std::trunc((fh - h) / 2), w, h);
}

// The picture's side on the miniature: its share of the screen, at least 1.
CGFloat ScaledSide(size_t picture, CGFloat screen, int frame) {
    // On a screen 1920 wide, a picture 5 wide comes to 0.5 of a 192-pixel miniature, which
    // truncates to 0 and is raised to 1, so that a tile never has an empty side.
    return std::max<CGFloat>(1, std::trunc(CGFloat(picture) / screen * frame));
}

void DrawTiles(CGContextRef c, CGImageRef image, CGFloat tw, CGFloat th, int fw, int fh) {
    const int nx = HotspotTileCount(fw, int(tw)), ny = HotspotTileCount(fh, int(th));
    // The overhang is shared equally by both ends. For a frame of 192 and tiles of 50 there are 5
    // tiles, 250 long, starting at -29; the middle one runs from 71 to 121, centred on 96.
    const CGFloat left = -(nx * tw - fw) / 2, bottom = -(ny * th - fh) / 2;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++)
            CGContextDrawImage(c, CGRectMake(left + i * tw, bottom + j * th, tw, th), image);
}

void DrawPicture(CGContextRef c, CGImageRef image, const PXDesktopPicture& desktop, CGSize screen,
                 int fw, int fh) {
    const size_t pw = CGImageGetWidth(image), ph = CGImageGetHeight(image);
    // Only the centred and tiled placements use the scaled size; the other two fit the picture to
    // the frame.
    const CGFloat tw = ScaledSide(pw, screen.width, fw), th = ScaledSide(ph, screen.height, fh);
    switch (desktop.placement) {
    case kStretched:
        CGContextDrawImage(c, CGRectMake(0, 0, fw, fh), image);
        return;
    case kCentred:
        // Without a colour the margin round the picture is left unpainted.
        if (desktop.hasColour) {
            CGContextSetRGBFillColor(c, desktop.red, desktop.green, desktop.blue, 1);
            CGContextFillRect(c, CGRectMake(0, 0, fw, fh));
        }
        CGContextDrawImage(
            c, CGRectMake(std::trunc((fw - tw) / 2), std::trunc((fh - th) / 2), tw, th), image);
        return;
    case kTiled:
        DrawTiles(c, image, tw, th, fw, fh);
        return;
    default:
        // The rectangle may reach past the frame; the edges of the bitmap cut off the rest.
        CGContextDrawImage(c, AspectFillRect(CGFloat(pw), CGFloat(ph), fw, fh), image);
    }
}

// Eight right isosceles triangles pointing at the corners and the middles
// of the edges, their right angles 3 pixels inside.
void DrawMarkers(CGContextRef c, CGFloat w, CGFloat h) {
    // The edge triangles have legs at 45 degrees, so each leg covers 11 / sqrt(2), about 7.8
    // pixels, both across and down. This makes them the same size as the corner triangles, whose
    // legs lie along the axes.
    const CGFloat in = kMarkerInset, leg = kMarkerLeg, half = kMarkerLeg / std::sqrt(2.0);
    const auto triangle = [c](CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1, CGFloat x2,
                              CGFloat y2) {
        CGContextMoveToPoint(c, x0, y0);
        CGContextAddLineToPoint(c, x1, y1);
        CGContextAddLineToPoint(c, x2, y2);
        CGContextClosePath(c);
    };
    // All eight triangles go into one path, which a single fill then paints.
    CGContextBeginPath(c);
    triangle(in, in, in + leg, in, in, in + leg);
    triangle(w - in, in, w - in - leg, in, w - in, in + leg);
    triangle(in, h - in, in + leg, h - in, in, h - in - leg);
    triangle(w - in, h - in, w - in - leg, h - in, w - in, h - in - leg);
    triangle(w / 2, in, w / 2 - half, in + half, w / 2 + half, in + half);
    triangle(w / 2, h - in, w / 2 - half, h - in - half, w / 2 + half, h - in - half);
    triangle(in, h / 2, in + half, h / 2 - half, in + half, h / 2 + half);
    triangle(w - in, h / 2, w - in - half, h / 2 - half, w - in - half, h / 2 + half);
    CGContextSetRGBFillColor(c, 1, 1, 1, kMarkerAlpha);
    CGContextFillPath(c);
}

// The image drawn by draw into a new width x height picture, with markers.
template <typename Draw> CGImageRef Miniature(int width, int height, Draw draw) {
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0,
                                                nullptr, kCGImageAlphaPremultipliedFirst));
    if (!c)
        return nullptr;
    CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
    // The order matters: markers drawn first would be covered by the picture.
    draw(c.get());
    DrawMarkers(c, width, height);
    return CGBitmapContextCreateImage(c);
}

CGSize MainScreenSize() {
    Rect bounds{};
    GetQDGlobalsScreenBitsBounds(&bounds);
    const CGFloat w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // ScaledSide divides by these sides, so an empty or reversed one becomes 1.
    return CGSizeMake(w > 0 ? w : 1, h > 0 ? h : 1);
}

} // namespace

int HotspotTileCount(int side, int tile) {
    if (tile <= 0)
        return 1;
    // Rounds up, then makes the count odd: side 100 with tile 30 gives 4, then 5. A side of 0
    // gives 0, then 1.
    int count = (side + tile - 1) / tile;
    if (count % 2 == 0)
        count++;
    return std::max(count, 1);
}

CGImageRef CreateHotspotMiniature(const PXDesktopPicture& desktop, CGSize screen, int width,
                                  int height) {
    CGRef<CGImageRef> picture(
        desktop.path.empty() ? nullptr : PXImageCreateFromFile(desktop.path.c_str(), nullptr));
    // A missing path, an unreadable file and a picture with an empty side all end here as null,
    // which tells LoadDesktopPicture to use the default.
    if (!picture || CGImageGetWidth(picture) == 0 || CGImageGetHeight(picture) == 0)
        return nullptr;
    return Miniature(width, height, [&](CGContextRef c) {
        DrawPicture(c, picture, desktop, screen, width, height);
    });
}

CGImageRef CreateDefaultHotspotMiniature(int width, int height) {
    const std::string path = PXGetBundleResourcesPath() + "/" + kDefaultPictureFile;
    CGRef<CGImageRef> picture(PXImageCreateFromFile(path.c_str(), "png"));
    // The default picture is stretched over the whole frame. When it cannot be read the markers
    // are still drawn, so null comes back only if the bitmap or its image cannot be made.
    return Miniature(width, height, [&](CGContextRef c) {
        if (picture)
            CGContextDrawImage(c, CGRectMake(0, 0, width, height), picture);
    });
}

THotspotPicture::THotspotPicture(const PXLayoutObject& object)
    : LPictureControl(object.paneID),
      mWidth(std::max<SInt32>(object.Number("width", kDefaultWidth), 1)),
      mHeight(std::max<SInt32>(object.Number("height", kDefaultHeight), 1)) {
    SetAccessibleName(CFRef<CFStringRef>(object.CopyCFText("label")));
    // The watch holds a bare pointer to this object, so it must be stopped before the object goes
    // away.
    mWatch = PXWatchDesktopPicture(DesktopPictureChanged, this);
    LoadDesktopPicture();
}

THotspotPicture::~THotspotPicture() {
    PXStopWatchingDesktopPicture(mWatch);
}

void THotspotPicture::DesktopPictureChanged(void* self) {
    static_cast<THotspotPicture*>(self)->LoadDesktopPicture();
}

void THotspotPicture::LoadDesktopPicture() {
    PXDesktopPicture desktop;
    CGRef<CGImageRef> miniature;
    if (PXGetDesktopPicture(&desktop))
        miniature.reset(CreateHotspotMiniature(desktop, MainScreenSize(), mWidth, mHeight));
    // Must be noted before the default is loaded, since afterwards miniature is set in either
    // case.
    mShowsDesktop = miniature != nullptr;
    if (!miniature)
        miniature.reset(CreateDefaultHotspotMiniature(mWidth, mHeight));
    SetImage(miniature);
}
