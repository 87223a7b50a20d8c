#include "theme/primitives/PXAppearanceImages.h"

#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/memory/Memory.h"
#include "theme/primitives/PXImageSources.h"

#include <climits>
#include <cmath>

namespace {

bool FitsPort(long origin, long size) {
    return size > 0 && size <= kPXMaxGWorldSide && origin >= SHRT_MIN && origin + size <= SHRT_MAX;
}

// Every element is drawn the same way: a cleared (transparent) buffer made
// a port with the given bounds, drawn into while it is the current port,
// then handed to the image. draw answers whether it could draw.
template <typename Draw>
CGImageRef CreateElementImage(long width, long height, long left, long top, Draw draw) {
    if (!FitsPort(left, width) || !FitsPort(top, height))
        return nullptr;
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return nullptr;
    Ptr buffer = NewPtrClear(Size(width * 4 * height));
    if (!buffer)
        return nullptr;
    Rect bounds = {SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
    CGrafPtr port = PXCreatePixelPort(&bounds, buffer, width * 4);
    bool drawn = false;
    if (port) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(port);
        drawn = draw(bounds);
        SetPort(saved);
        PXDisposePort(port);
    }
    CGDataProviderRef provider = drawn ? CGDataProviderCreateWithPtrNoCopy(buffer) : nullptr;
    if (!provider) {
        DisposePtr(buffer);
        return nullptr;
    }
    CGImageRef image = CGImageCreate(size_t(width), size_t(height), 8, 32, size_t(width) * 4, space,
                                     kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host,
                                     provider, nullptr, true, 0);
    CGDataProviderRelease(provider);
    return image;
}

long Truncated(CGFloat v) {
    return std::isfinite(v) ? long(v) : 0;
}

void DrawAndRelease(CGContextRef c, CGRect rect, CGImageRef image) {
    if (!image)
        return;
    CGContextDrawImage(c, rect, image);
    CGImageRelease(image);
}

} // namespace

CGImageRef CreateThemeBrushImage(int width, int height, int originLeft, int originTop,
                                 ThemeBrush brush) {
    return CreateElementImage(width, height, originLeft, originTop, [brush](const Rect& bounds) {
        if (SetThemePen(brush, 32, true) != noErr)
            return false;
        PaintRect(&bounds);
        return true;
    });
}

void DrawThemeBrushInRect(CGContextRef c, CGRect rect, CGRect alignRect, ThemeBrush brush) {
    long left = Truncated(rect.origin.x + alignRect.origin.x);
    long top = Truncated((alignRect.origin.y + alignRect.size.height) -
                         (rect.origin.y + rect.size.height));
    DrawAndRelease(c, rect,
                   CreateThemeBrushImage(int(Truncated(rect.size.width)),
                                         int(Truncated(rect.size.height)), int(left), int(top),
                                         brush));
}

void DrawThemeMenuBackgroundInRect(CGContextRef c, CGRect rect) {
    DrawAndRelease(c, rect,
                   CreateElementImage(Truncated(rect.size.width), Truncated(rect.size.height), 0, 0,
                                      [](const Rect& bounds) {
                                          return DrawThemeMenuBackground(&bounds) == noErr;
                                      }));
}

void DrawThemeMenuItemInRect(CGContextRef c, CGRect rect, ThemeMenuState state) {
    DrawAndRelease(c, rect,
                   CreateElementImage(Truncated(rect.size.width), Truncated(rect.size.height), 0, 0,
                                      [state](const Rect& bounds) {
                                          return DrawThemeMenuItemBackground(&bounds, state) ==
                                                 noErr;
                                      }));
}

CGImageRef CreateThemeTabImage(int width, int height, ThemeTabStyle style,
                               ThemeTabDirection direction, ThemeTabTitleDrawUPP labelProc,
                               URefCon userData) {
    return CreateElementImage(width, height, 0, 0, [&](const Rect& bounds) {
        return DrawThemeTab(&bounds, style, direction, labelProc, userData) == noErr;
    });
}

void DrawThemeTabInRect(CGContextRef c, CGRect rect, ThemeTabStyle style,
                        ThemeTabDirection direction, ThemeTabTitleDrawUPP labelProc,
                        URefCon userData) {
    DrawAndRelease(c, rect,
                   CreateThemeTabImage(int(Truncated(rect.size.width)),
                                       int(Truncated(rect.size.height)), style, direction,
                                       labelProc, userData));
}

OSStatus HIThemeDrawTab(const CGRect* rect, const HIThemeTabDrawInfo* info, CGContextRef c,
                        UInt32 orientation, CGRect* labelRect) {
    if (!rect || !info || !c)
        return paramErr;
    DrawThemeTabInRect(c, *rect, info->style, info->direction, nullptr, nullptr);
    if (info->adornment & kHIThemeTabAdornmentTrailingSeparator) {
        // Rows run left to right, or top to bottom down the window.
        CGRect line = *rect;
        if (info->direction == kThemeTabEast || info->direction == kThemeTabWest) {
            const bool yDown = orientation != 0;
            line.origin.y = yDown ? CGRectGetMaxY(*rect) - 1 : rect->origin.y;
            line.size.height = 1;
        } else {
            line.origin.x = CGRectGetMaxX(*rect) - 1;
            line.size.width = 1;
        }
        CGContextSaveGState(c);
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.25);
        CGContextFillRect(c, line);
        CGContextRestoreGState(c);
    }
    if (labelRect)
        *labelRect = *rect;
    return noErr;
}

CGImageRef CreateThemeButtonImage(int width, int height, ThemeButtonKind kind,
                                  const ThemeButtonDrawInfo* newInfo,
                                  const ThemeButtonDrawInfo* previousInfo, ThemeEraseUPP eraseProc,
                                  ThemeButtonDrawUPP labelProc, URefCon userData) {
    return CreateElementImage(width, height, 0, 0, [&](const Rect& bounds) {
        return DrawThemeButton(&bounds, kind, newInfo, previousInfo, eraseProc, labelProc,
                               userData) == noErr;
    });
}

void DrawThemeButtonInRect(CGContextRef c, CGRect rect, ThemeButtonKind kind,
                           const ThemeButtonDrawInfo* newInfo,
                           const ThemeButtonDrawInfo* previousInfo, ThemeEraseUPP eraseProc,
                           ThemeButtonDrawUPP labelProc, URefCon userData) {
    DrawAndRelease(c, rect,
                   CreateThemeButtonImage(int(Truncated(rect.size.width)),
                                          int(Truncated(rect.size.height)), kind, newInfo,
                                          previousInfo, eraseProc, labelProc, userData));
}

CGImageRef CreateThemeTabPaneImage(int width, int height, ThemeDrawState state) {
    return CreateElementImage(width, height, 0, 0, [state](const Rect& bounds) {
        if (SetThemePen(kThemeBrushModelessDialogBackgroundActive, 32, true) != noErr)
            return false;
        PaintRect(&bounds);
        return DrawThemeTabPane(&bounds, state) == noErr;
    });
}

void DrawRotatedThemeTabPane(CGContextRef c, CGRect rect, int rotation, ThemeDrawState state) {
    const CGFloat w = rect.size.width, h = rect.size.height;
    if (rotation == 0) {
        DrawAndRelease(c, rect,
                       CreateThemeTabPaneImage(int(Truncated(w)), int(Truncated(h)), state));
        return;
    }
    static const CGFloat kAngles[] = {0, CGFloat(M_PI), CGFloat(M_PI / 2), CGFloat(3 * M_PI / 2)};
    if (rotation < 1 || rotation > 3)
        return;
    // Quarter turns draw an image with the sides exchanged.
    bool quarter = rotation != 1;
    CGFloat iw = quarter ? h : w, ih = quarter ? w : h;
    CGImageRef image = CreateThemeTabPaneImage(int(Truncated(iw)), int(Truncated(ih)), state);
    if (!image)
        return;
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, rect.origin.x + w / 2, rect.origin.y + h / 2);
    CGContextRotateCTM(c, kAngles[rotation]);
    DrawAndRelease(c, CGRectMake(-iw / 2, -ih / 2, iw, ih), image);
    CGContextRestoreGState(c);
}
