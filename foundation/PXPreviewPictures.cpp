// Preview pictures: text and images drawn into a white offscreen port whose
// pixels become the picture.
#include "foundation/PXPreviewPictures.h"

#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/text/StyledText.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Turns text and images into small pictures by drawing them in a temporary white port and
// capturing its pixels. Text from a file or string is cut to its beginning and drawn in a square
// box; images are drawn at their own size or first reduced to the PreviewSize preference. Both
// paths go through PreviewWorld, which must outlive the drawing and the capture and then restores
// the caller's port. Two further functions skip the port and draw in bitmap contexts that keep
// transparency, returning images instead of pictures.
constexpr CFIndex kPreviewTextLength = 2048;
constexpr SInt16 kTextInset = 3;
// Fixed holds 16 fraction bits, so the shift makes this 10.0.
constexpr Fixed kPreviewTextPoints = 10 << 16;
constexpr char kPreviewFontName[] = "Courier";
// The most bytes one character takes in the encodings a text file can have.
constexpr UInt32 kLongestCharacterBytes = 4;

// A white offscreen port made current for the scope; the port that was
// current before comes back at its end. No port when the size cannot make a
// picture or memory runs out, so that no half-made picture is left behind.
class PreviewWorld {
public:
    PreviewWorld(int width, int height) {
        // Saved before any early return, because the destructor restores the port even when none
        // was made.
        GetPort(&saved_);
        // The upper limits also keep the SInt16 casts below from wrapping.
        if (width < 1 || height < 1 || width > kPXMaxPictureWidth || height > SHRT_MAX)
            return;
        Rect bounds = {0, 0, SInt16(height), SInt16(width)};
        port_ = PXCreatePixelPort(&bounds, nullptr, 0);
        if (!port_)
            return;
        SetPort(port_);
        CGContextRef context = nullptr;
        if (QDBeginCGContext(port_, &context) == noErr) {
            // Painted first, so that transparent parts of an image and the space around text come
            // out white.
            CGContextSetRGBFillColor(context, 1, 1, 1, 1);
            CGContextFillRect(context, CGRectMake(0, 0, width, height));
            QDEndCGContext(port_, &context);
        }
    }
    // The old port is made current before this one is disposed of, so the current port is never a
    // disposed one.
    ~PreviewWorld() {
        SetPort(saved_);
        if (port_)
            PXDisposePort(port_);
    }
    // A copy would dispose of the same port twice.
    PreviewWorld(const PreviewWorld&) = delete;
    PreviewWorld& operator=(const PreviewWorld&) = delete;
    CGrafPtr Port() const { return port_; }
    // Takes the pixels as they are at the call, so drawing must be finished and its context ended
    // first. The caller owns the picture.
    PicHandle Picture() const { return port_ ? PXPictureCreateFromPort(port_) : nullptr; }

private:
    GrafPtr saved_ = nullptr;
    CGrafPtr port_ = nullptr;
};

// Courier at 10 points when a font of that name is installed; otherwise the
// style stays empty and the desktop's font and size apply.
void SetPreviewFont(ATSUStyle style) {
    ATSUFontID font = 0;
    if (ATSUFindFontFromName(kPreviewFontName, std::strlen(kPreviewFontName), kFontFullName,
                             kFontNoPlatformCode, kFontNoScriptCode, kFontNoLanguageCode,
                             &font) != noErr)
        return;
    Fixed size = kPreviewTextPoints;
    // The three arrays are matched by position and the count passed must equal their length, so a
    // new attribute needs an entry in each.
    ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
    ByteCount sizes[] = {sizeof font, sizeof size};
    ATSUAttributeValuePtr values[] = {&font, &size};
    ATSUSetAttributes(style, 2, tags, sizes, values);
}

PicHandle DrawnTextPicture(CFStringRef text) {
    int side = gPrefs.PreviewSize;
    PreviewWorld world(side, side);
    if (!world.Port())
        return nullptr;
    // The order is top, left, bottom, right: a side of 100 gives a box from 3 to 97 both ways.
    Rect box = {kTextInset, kTextInset, SInt16(side - kTextInset), SInt16(side - kTextInset)};
    ATSUStyle style = nullptr;
    // A failure here is not fatal: the text is then drawn with a null style.
    if (ATSUCreateStyle(&style) == noErr)
        SetPreviewFont(style);
    TXNTextBoxOptionsData options = {kTXNUseFontFallBackMask, 0, 0, 0, nullptr};
    TXNDrawCFStringTextBox(text, &box, style, &options);
    if (style)
        ATSUDisposeStyle(style);
    return world.Picture();
}

// The text at the start of the open fork. A character cut in two by the
// length limit is left out rather than failing the whole text.
CFStringRef CopyTextStart(FSIORefNum fork) {
    // An empty file gives no text, and so no picture rather than a blank one.
    SInt64 size = 0;
    if (FSGetForkSize(fork, &size) != noErr || size <= 0)
        return nullptr;
    UInt8 bytes[kPreviewTextLength];
    // The buffer's size is the limit: a file of 5000 bytes is read for its first 2048 only.
    UInt32 want = UInt32(std::min<SInt64>(size, kPreviewTextLength)), count = 0;
    if (FSReadFork(fork, fsFromStart, 0, want, bytes, &count) != noErr || count == 0)
        return nullptr;
    CFStringEncoding encoding = GuessTextEncodingFromBytes(bytes, Size(count));
    // Tries the whole buffer, then up to three bytes less, until the conversion succeeds. If the
    // limit leaves two bytes of a three-byte UTF-8 character, the first two tries fail and cut = 2
    // succeeds. The second condition keeps at least one byte.
    for (UInt32 cut = 0; cut < kLongestCharacterBytes && cut < count; ++cut)
        if (CFStringRef text =
                CFStringCreateWithBytes(nullptr, bytes, CFIndex(count - cut), encoding, true))
            return text;
    return nullptr;
}

// The image is stretched to exactly width by height, so keeping its proportions is up to the
// caller.
PicHandle ImagePicture(CGImageRef image, int width, int height) {
    PreviewWorld world(width, height);
    if (!world.Port())
        return nullptr;
    CGContextRef context = nullptr;
    if (QDBeginCGContext(world.Port(), &context) == noErr) {
        CGContextDrawImage(context, CGRectMake(0, 0, width, height), image);
        QDEndCGContext(world.Port(), &context);
    }
    return world.Picture();
}

} // namespace

PicHandle CreateTextFilePreviewPicture(const FSRef* file) {
    HFSUniStr255 dataFork;
    FSIORefNum fork = 0;
    if (!file || FSGetDataForkName(&dataFork) != noErr ||
        FSOpenFork(file, dataFork.length, dataFork.unicode, fsRdPerm, &fork) != noErr)
        return nullptr;
    // The text no longer needs the file, so the fork is closed before the result is tested and no
    // path leaves it open.
    CFRef<CFStringRef> text(CopyTextStart(fork));
    FSCloseFork(fork);
    return text ? DrawnTextPicture(text) : nullptr;
}

PicHandle CreateTextPreviewPicture(CFStringRef text) {
    if (!text)
        return nullptr;
    CFRef<CFStringRef> start;
    // The limit counts UTF-16 units here, but bytes for a file. Shorter text is drawn directly, as
    // is the whole text if the substring cannot be made.
    if (CFStringGetLength(text) > kPreviewTextLength)
        start.reset(CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, kPreviewTextLength)));
    return DrawnTextPicture(start ? start.get() : text);
}

PicHandle CreatePictureFromCGImage(CGImageRef image) {
    if (!image || CGImageGetWidth(image) == 0 || CGImageGetHeight(image) == 0)
        return nullptr;
    // The cap is applied before the conversion to int. A longer side is squeezed to SHRT_MAX, and
    // a width still above kPXMaxPictureWidth yields null from PreviewWorld.
    return ImagePicture(image, int(std::min<size_t>(CGImageGetWidth(image), SHRT_MAX)),
                        int(std::min<size_t>(CGImageGetHeight(image), SHRT_MAX)));
}

namespace {

// The size of the image reduced to fit a PreviewSize square, never enlarged.
bool PreviewSizeOf(CGImageRef image, int* outWidth, int* outHeight) {
    if (!image || CGImageGetWidth(image) == 0 || CGImageGetHeight(image) == 0)
        return false;
    // Single precision, as the sizes have always been worked out.
    float width = float(CGImageGetWidth(image)), height = float(CGImageGetHeight(image));
    float side = float(gPrefs.PreviewSize);
    // The longer side becomes PreviewSize and the other follows in proportion: with a side of 100,
    // 400 x 200 becomes 100 x 50. Square images take the second branch, and an image that fits
    // passes through both tests unchanged.
    if (width > height && width > side) {
        // The truncation can reach 0 for very flat images: 1000 x 2 at a side of 100 gives 0.2,
        // which the limit of 1 below turns into one row.
        height = std::trunc(side * (height / width));
        width = side;
    } else if (height > side) {
        width = std::trunc(side * (width / height));
        height = side;
    }
    *outWidth = std::max(1, int(width));
    *outHeight = std::max(1, int(height));
    return true;
}

constexpr CGFloat kFrameGrey = 0.5;
constexpr CGFloat kCheckerLight = 1.0, kCheckerDark = 0.8;
constexpr int kCheckerSquare = 8;

void FillCheckerboard(CGContextRef c, CGRect area) {
    CGContextSetRGBFillColor(c, kCheckerLight, kCheckerLight, kCheckerLight, 1);
    CGContextFillRect(c, area);
    CGContextSetRGBFillColor(c, kCheckerDark, kCheckerDark, kCheckerDark, 1);
    // Only the dark squares are drawn, over the light ground. Odd rows start 8 further along and
    // squares are 16 apart, which makes the pattern alternate. The intersection trims the last
    // ones: in an area 20 wide, the square at 16 is cut to 4.
    for (int y = 0; y < int(area.size.height); y += kCheckerSquare)
        for (int x = (y / kCheckerSquare) % 2 * kCheckerSquare; x < int(area.size.width);
             x += 2 * kCheckerSquare)
            CGContextFillRect(
                c, CGRectIntersection(area, CGRectMake(area.origin.x + x, area.origin.y + y,
                                                       kCheckerSquare, kCheckerSquare)));
}

} // namespace

PicHandle CreatePreviewPictureFromCGImage(CGImageRef image) {
    int width = 0, height = 0;
    return PreviewSizeOf(image, &width, &height) ? ImagePicture(image, width, height) : nullptr;
}

// Same size as the preview picture, but with no white ground, so transparent parts stay
// transparent.
CGImageRef CreatePreviewImageFromCGImage(CGImageRef image) {
    int width = 0, height = 0;
    if (!PreviewSizeOf(image, &width, &height))
        return nullptr;
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0,
                                                nullptr, kCGImageAlphaPremultipliedFirst));
    if (!c)
        return nullptr;
    CGContextDrawImage(c, CGRectMake(0, 0, width, height), image);
    // The new image does not depend on the context, which is released on return. The caller
    // releases the image.
    return CGBitmapContextCreateImage(c);
}

CGImageRef CreateFramedPreviewImage(CGImageRef image, bool checkerboard) {
    if (!image)
        return nullptr;
    // The image keeps its size and the frame is added around it: 100 x 60 gives 102 x 62.
    const CGFloat width = CGFloat(CGImageGetWidth(image)),
                  height = CGFloat(CGImageGetHeight(image));
    CGRef<CGContextRef> c(CGBitmapContextCreate(nullptr, size_t(width + 2), size_t(height + 2), 8,
                                                0, nullptr, kCGImageAlphaPremultipliedFirst));
    if (!c)
        return nullptr;
    // The grey covers the whole canvas and the inside is then replaced, which leaves a frame one
    // pixel wide. Without the clearing or the checkerboard, the grey would show through
    // transparent parts of the image.
    CGContextSetRGBFillColor(c, kFrameGrey, kFrameGrey, kFrameGrey, 1);
    CGContextFillRect(c, CGRectMake(0, 0, width + 2, height + 2));
    const CGRect inside = CGRectMake(1, 1, width, height);
    if (checkerboard)
        FillCheckerboard(c, inside);
    else
        CGContextClearRect(c, inside);
    CGContextDrawImage(c, inside, image);
    return CGBitmapContextCreateImage(c);
}
