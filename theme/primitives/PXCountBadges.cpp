#include "theme/primitives/PXCountBadges.h"

#include "dockwindow/PXDockDrawing.h"
#include "foundation/PXColourLuminance.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/icons/Icons.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXBitmapEffects.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXTextDrawing.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kCanvas = 128;
constexpr float kTintScale = 5.1f;
constexpr float kBadgeFontSize = 24;
constexpr long kLowestBadge = -10000, kHighestBadge = 99999;
constexpr SInt16 kMonthNamesList = 142;
constexpr const char* kBadgeFont = "Helvetica-Bold";

struct BadgePicture {
    const char* name;
    CGImageRef image;
    float width, height;
};
BadgePicture gBadges[4] = {{"MailBadge1", nullptr, 0, 0},
                           {"MailBadge2", nullptr, 0, 0},
                           {"MailBadge3", nullptr, 0, 0},
                           {"MailBadge4", nullptr, 0, 0}};

// Pictures that could not be loaded are tried again at the next need.
void LoadBadgePictures() {
    for (BadgePicture& b : gBadges) {
        if (b.image)
            continue;
        CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, b.name, kCFStringEncodingUTF8));
        b.image = name ? CopyImageFromBundle(name) : nullptr;
        if (b.image) {
            b.width = float(CGImageGetWidth(b.image));
            b.height = float(CGImageGetHeight(b.image));
        }
    }
}

int CharacterCount(long number) {
    long magnitude = number < 0 ? -number : number;
    int n = int(std::log10(double(magnitude))) + 1;
    return number < 0 ? n + 1 : n;
}

int PictureIndex(long number) {
    int n = CharacterCount(number);
    return n <= 2 ? 0 : n == 3 ? 1 : n == 4 ? 2 : 3;
}

CGContextRef NewCanvas(int width, int height) {
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    if (!space)
        return nullptr;
    CGContextRef c =
        CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0, space,
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    if (c)
        CGContextClearRect(c, CGRect{{0, 0}, {CGFloat(width), CGFloat(height)}});
    return c;
}

// Half the advance of the text in the badge font, truncated.
int HalfAdvance(CGContextRef c, const char* text, float size, const char* font) {
    CGContextSelectFontWithSubsitution(c, font, size, kCGEncodingMacRoman);
    CGContextSetTextDrawingMode(c, kCGTextInvisible);
    CGContextSetTextPosition(c, 0, 0);
    CGContextShowTextAtPoint(c, 0, 0, text, std::strlen(text));
    CGContextSetTextDrawingMode(c, kCGTextFill);
    return int(CGContextGetTextPosition(c).x) / 2;
}

bool IsLight(float r, float g, float b) {
    return !IsDarkCGColorForText(r, g, b);
}

// The mirror of the image below rect, overlapping its bottom by a 32nd of
// its height, only its upper half drawn.
void DrawReflection(CGContextRef c, CGRect rect, CGImageRef image) {
    CGRef<CGImageRef> mirror(CGImageCreateMirrorImage(image));
    if (!mirror)
        return;
    CGFloat y = rect.origin.y - rect.size.height + std::round(rect.size.height * 0.03125f);
    SInt16 half = SInt16(SInt16(rect.size.height) / 2);
    CGContextSaveGState(c);
    CGContextClipToRect(
        c, CGRect{{rect.origin.x, y + half}, {rect.size.width, rect.size.height - half}});
    CGContextDrawImage(c, CGRect{{rect.origin.x, y}, rect.size}, mirror);
    CGContextRestoreGState(c);
}

// The image itself, or transformed (disabled, selected); null when the
// transform fails.
CGImageRef TransformedOrSame(CGImageRef image, SInt16 transform) {
    if (transform == 0)
        return CGImageRetain(image);
    return HICreateTransformedCGImage(image, transform);
}

// A picture kept at the size it was last drawn at, so that every icon of
// one dock draws it without scaling it again.
struct SizedPicture {
    CGImageRef image = nullptr;
    int width = 0, height = 0;
    void Forget() {
        CGImageRelease(image);
        image = nullptr;
    }
    // The picture at the rectangle's size; null when it cannot be made.
    CGImageRef At(CGImageRef source, CGRect rect) {
        int w = int(rect.size.width), h = int(rect.size.height);
        if (image && w == width && h == height)
            return image;
        Forget();
        CGRef<CGContextRef> c(w > 0 && h > 0 ? NewCanvas(w, h) : nullptr);
        if (!c)
            return nullptr;
        CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
        CGContextDrawImage(c, CGRect{{0, 0}, {CGFloat(w), CGFloat(h)}}, source);
        image = CGBitmapContextCreateImage(c);
        width = w, height = h;
        return image;
    }
};

// Draws the picture into rect: unscaled copies of a whole-pixel size come
// from the sized picture.
void DrawPicture(CGContextRef c, CGRect rect, CGImageRef image, SizedPicture* sized) {
    bool whole = rect.size.width == std::trunc(rect.size.width) &&
                 rect.size.height == std::trunc(rect.size.height);
    CGImageRef drawn = whole ? sized->At(image, rect) : nullptr;
    CGContextDrawImage(c, rect, drawn ? drawn : image);
}

struct BadgeKey {
    long number;
    Boolean dark, trash, bottomRight, useLabel;
    Boolean smarter, monochrome, blackAndWhite;
    float highlight[3], label[3];
    bool operator==(const BadgeKey& o) const {
        return number == o.number && dark == o.dark && trash == o.trash &&
               bottomRight == o.bottomRight && useLabel == o.useLabel && smarter == o.smarter &&
               monochrome == o.monochrome && blackAndWhite == o.blackAndWhite &&
               std::memcmp(highlight, o.highlight, sizeof highlight) == 0 &&
               std::memcmp(label, o.label, sizeof label) == 0;
    }
};
struct {
    CGImageRef image = nullptr;
    BadgeKey key{};
    SizedPicture sized;
} gBadgeCache;

struct CalendarKey {
    UInt8 month, day;
    Boolean useColour;
    UInt16 red, green, blue;
    UInt8 style;
    bool operator==(const CalendarKey&) const = default;
};
struct {
    CGImageRef image = nullptr;
    CalendarKey key{};
    SizedPicture sized;
} gCalendarCache;

UInt32 gRendered = 0;

} // namespace

const char* BadgePictureName(long number) {
    return gBadges[PictureIndex(number)].name;
}

CGImageRef CreateIconNumberImage(long number, Boolean darkBackground, Boolean trashStyle,
                                 Boolean bottomRight, Boolean monochromeTrash,
                                 Boolean blackAndWhite, float hr, float hg, float hb,
                                 Boolean useLabelColour, float lr, float lg, float lb) {
    LoadBadgePictures();
    CGRef<CGContextRef> c(NewCanvas(kCanvas, kCanvas));
    if (!c)
        return nullptr;
    ++gRendered;
    const BadgePicture& pic = gBadges[PictureIndex(number)];
    if (!pic.image)
        return CGBitmapContextCreateImage(c);
    CGFloat x = 130 - pic.width, y = 130 - pic.height;
    if (trashStyle)
        x = -2, y = -2;
    else if (bottomRight)
        y = -2;
    char text[24];
    std::snprintf(text, sizeof text, "%ld", number);
    int half = HalfAdvance(c, text, kBadgeFontSize, kBadgeFont);
    CGRect place = {{x, y}, {pic.width, pic.height}};
    float nr = 1, ng = 1, nb = 1; // the number's colour
    Boolean smarter = gPrefs.UseSmarterLabelTextColours;
    if (trashStyle && monochromeTrash && darkBackground) {
        CGContextDrawImageInColour(c, place, pic.image, 1, 1, 1, kTintScale);
        nr = ng = nb = 0;
    } else if (trashStyle && monochromeTrash) {
        CGContextDrawImageInColour(c, place, pic.image, 0, 0, 0, kTintScale);
        if (useLabelColour)
            nr = lr, ng = lg, nb = lb;
    } else if (useLabelColour) {
        float r = lr * 0.5f, g = lg * 0.5f, b = lb * 0.5f;
        CGContextDrawImageInColour(c, place, pic.image, r, g, b, kTintScale);
        nr = lr, ng = lg, nb = lb;
        if (trashStyle && smarter && IsLight(r, g, b))
            nr = ng = nb = 0;
    } else if (blackAndWhite) {
        CGContextDrawImageInBlackAndWhite(c, place, pic.image);
    } else if (trashStyle) {
        CGContextDrawImageInColour(c, place, pic.image, hr, hg, hb, kTintScale);
        if (smarter && IsLight(hr, hg, hb))
            nr = ng = nb = 0;
    } else {
        CGContextDrawImage(c, place, pic.image);
    }
    CGContextSetRGBFillColor(c, nr, ng, nb, 1);
    CGContextSelectFontWithSubsitution(c, kBadgeFont, kBadgeFontSize, kCGEncodingMacRoman);
    CGContextShowTextAtPoint(c, x + pic.width / 2 - half, y + pic.height / 2 - 7, text,
                             std::strlen(text));
    return CGBitmapContextCreateImage(c);
}

CGImageRef CreateDragCountBadgeImage(long number) {
    LoadBadgePictures();
    const BadgePicture& pic = gBadges[PictureIndex(number)];
    CGRef<CGContextRef> c(NewCanvas(std::max(1, int(pic.width)), std::max(1, int(pic.height))));
    if (!c)
        return nullptr;
    if (pic.image) {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", number);
        int half = HalfAdvance(c, text, kBadgeFontSize, kBadgeFont);
        CGContextDrawImage(c, CGRect{{0, 0}, {pic.width, pic.height}}, pic.image);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextShowTextAtPoint(c, pic.width / 2 - half, pic.height / 2 - 7, text,
                                 std::strlen(text));
    }
    return CGBitmapContextCreateImage(c);
}

void CGContextDrawNumberOnIcon(CGContextRef context, CGRect rect, long number,
                               Boolean darkBackground, Boolean trashStyle, Boolean bottomRight,
                               SInt16 transform, Boolean useLabelColour,
                               const RGBColor* labelColour, Boolean reflection) {
    if (!context || number == 0 || number <= kLowestBadge || number > kHighestBadge)
        return;
    BadgeKey key{number,
                 darkBackground,
                 trashStyle,
                 bottomRight,
                 useLabelColour,
                 gPrefs.UseSmarterLabelTextColours,
                 gPrefs.DrawDesktopTrashNumberWithDarkBackground,
                 gPrefs.DrawIconsInBlackAndWhite,
                 {0, 0, 0},
                 {0, 0, 0}};
    if (labelColour) {
        key.label[0] = labelColour->red / 65535.0f;
        key.label[1] = labelColour->green / 65535.0f;
        key.label[2] = labelColour->blue / 65535.0f;
    }
    GetHighlightColourFloats(&key.highlight[0], &key.highlight[1], &key.highlight[2]);
    if (!gBadgeCache.image || !(gBadgeCache.key == key)) {
        ReleaseBadgeImageCache();
        gBadgeCache.image = CreateIconNumberImage(
            number, darkBackground, trashStyle, bottomRight, key.monochrome, key.blackAndWhite,
            key.highlight[0], key.highlight[1], key.highlight[2], useLabelColour, key.label[0],
            key.label[1], key.label[2]);
        if (!gBadgeCache.image)
            return;
        gBadgeCache.key = key;
    }
    CGRef<CGImageRef> image(TransformedOrSame(gBadgeCache.image, transform));
    if (!image)
        return;
    float w = float(rect.size.width), s = 1.0f;
    if (w <= 32)
        s = 1.4f;
    else if (w < 48)
        s = (w - 32) * -0.0625f * 0.4f + 1.4f;
    if (s == 1.0f) {
        if (transform == 0)
            DrawPicture(context, rect, image, &gBadgeCache.sized);
        else
            CGContextDrawImage(context, rect, image);
        if (reflection)
            DrawReflection(context, rect, image);
        return;
    }
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y);
    CGContextScaleCTM(context, rect.size.width / kCanvas * s, rect.size.height / kCanvas * s);
    CGFloat k = (kCanvas - kCanvas * s) / s;
    bool corner = !trashStyle && !bottomRight;
    if (bottomRight || corner)
        CGContextTranslateCTM(context, k, corner ? k : 0);
    if (transform & 1)
        CGContextSetAlpha(context, 0.5f);
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    CGRect canvas = {{0, 0}, {kCanvas, kCanvas}};
    CGContextDrawImage(context, canvas, image);
    if (reflection)
        DrawReflection(context, canvas, image);
    CGContextRestoreGState(context);
}

CGImageRef CreateCalendarIconImage(UInt8 month, UInt8 day, Boolean useColour,
                                   const RGBColor& colour, UInt8 style) {
    CGRef<CGContextRef> c(NewCanvas(kCanvas, kCanvas));
    if (!c)
        return nullptr;
    ++gRendered;
    bool first = style == 0;
    CGContextTranslateCTM(c, 64, 64);
    CGContextRotateCTM(c, CGFloat(M_PI * (first ? 0.056 : 0.039)));
    if (!first)
        CGContextScaleCTM(c, 1.0f, 0.9f);
    char text[8];
    std::snprintf(text, sizeof text, "%ld", long(day));
    float size = first ? 53 : 55;
    int w = HalfAdvance(c, text, size, kBadgeFont) * 2;
    CGContextSetRGBFillColor(c, 0, 0, 0, first ? 0.8f : 0.725f);
    CGContextSelectFontWithSubsitution(c, kBadgeFont, size, kCGEncodingMacRoman);
    CGFloat x = first ? (-w) / 2 - 2 : (-w) / 2 + 2;
    CGContextShowTextAtPoint(c, x, first ? -28 : -21, text, std::strlen(text));
    Str255 name;
    GetIndString(name, kMonthNamesList, month);
    float r = 1, g = 1, b = 1;
    if (useColour)
        r = colour.red / 65535.0f, g = colour.green / 65535.0f, b = colour.blue / 65535.0f;
    CGContextSetRGBFillColor(c, r, g, b, first ? 1.0f : 0.9f);
    CGContextSelectFontWithSubsitution(c, first ? kBadgeFont : "Helvetica", 14,
                                       kCGEncodingMacRoman);
    CGContextShowTextAtPoint(c, first ? -44 : -38, first ? 21 : 31,
                             reinterpret_cast<const char*>(name + 1), name[0]);
    return CGBitmapContextCreateImage(c);
}

void DrawCalendarIcon(CGContextRef context, CGRect rect, UInt8 month, UInt8 day, SInt16 transform,
                      Boolean useColour, const RGBColor& colour, Boolean reflection, UInt8 style) {
    if (!context)
        return;
    CalendarKey key{month, day, useColour, colour.red, colour.green, colour.blue, style};
    if (!gCalendarCache.image || !(gCalendarCache.key == key)) {
        ReleaseCalendarImageCache();
        gCalendarCache.image = CreateCalendarIconImage(month, day, useColour, colour, style);
        if (!gCalendarCache.image)
            return;
        gCalendarCache.key = key;
    }
    CGRef<CGImageRef> image(TransformedOrSame(gCalendarCache.image, transform));
    if (!image)
        return;
    CGContextSaveGState(context);
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    if (transform == 0)
        DrawPicture(context, rect, image, &gCalendarCache.sized);
    else
        CGContextDrawImage(context, rect, image);
    if (reflection)
        DrawReflection(context, rect, image);
    CGContextRestoreGState(context);
}

OSStatus ReleaseBadgeImageCache() {
    gBadgeCache.sized.Forget();
    CGImageRelease(gBadgeCache.image);
    gBadgeCache.image = nullptr;
    return noErr;
}

OSStatus ReleaseCalendarImageCache() {
    gCalendarCache.sized.Forget();
    CGImageRelease(gCalendarCache.image);
    gCalendarCache.image = nullptr;
    return noErr;
}

UInt32 PXRenderedBadgeImageCount() {
    return gRendered;
}

// ---- Midnight -----------------------------------------------------------------

namespace {

EventLoopTimerRef gMidnightTimer = nullptr;

double SecondsToMidnight() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 24;
    local.tm_min = 0;
    local.tm_sec = 1; // just past it, so the new day has begun
    return std::max(1.0, std::difftime(std::mktime(&local), now));
}

// The calendar pages show the new date: the timer is set for the next
// midnight and the docks are drawn again.
void MidnightPassed(EventLoopTimerRef timer, void*) {
    SetEventLoopTimerNextFireTime(timer, SecondsToMidnight());
    RedrawAllDocks();
}

void ArmMidnightTimer() {
    if (gMidnightTimer)
        return;
    // One firing (interval 0), set again for the next midnight when it fires.
    InstallEventLoopTimer(GetMainEventLoop(), SecondsToMidnight(), 0, MidnightPassed, nullptr,
                          &gMidnightTimer);
}

} // namespace

void GetCalendarToday(UInt8* month, UInt8* day) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (month)
        *month = UInt8(local.tm_mon + 1);
    if (day)
        *day = UInt8(local.tm_mday);
    ArmMidnightTimer();
}
