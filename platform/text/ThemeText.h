// Text drawing in place of the old platform's theme text engine and Core
// Graphics text: one-line text boxes in the desktop's theme fonts or a
// port's QuickDraw font (flush, truncated at the end or in the middle),
// their measured size, the text font of QuickDraw ports, PostScript font
// lookup, and a context's selected font for showing plain strings.
//
// Text is laid out by pango on fontconfig's fonts at 72 dots per inch (one
// point is one pixel), in the context's fill colour and alpha.
#pragma once

#include "platform/appearance/Appearance.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/menus/Menus.h"

#include <string>
#include <vector>

typedef CGRect HIRect;

// The names of the desktop's font families, sorted as a font menu lists them
// (case-insensitively), each once.
std::vector<std::string> PXCopyFontFamilyNames();

// Theme fonts beyond the menu layer's: the mini system font, the current
// port's QuickDraw font, and the label fonts of file views and of docks.
enum : ThemeFontID {
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    kThemeMiniSystemFont = 109,
    kThemeCurrentPortFont = 200,
    kPXThemeFileLabelFont = 1000,
    kPXThemeDockLabelFont = 1002,
};

typedef UInt32 HIThemeOrientation;
enum : HIThemeOrientation { kHIThemeOrientationNormal = 0, kHIThemeOrientationInverted = 1 };
enum : UInt32 {
    kHIThemeTextHorizontalFlushLeft = 0,
    kHIThemeTextHorizontalFlushCenter = 1,
    kHIThemeTextHorizontalFlushRight = 2,
    kHIThemeTextVerticalFlushTop = 0,
    kHIThemeTextVerticalFlushCenter = 1,
    kHIThemeTextVerticalFlushBottom = 2,
    kHIThemeTextBoxOptionNone = 0,
    kHIThemeTextTruncationNone = 0,
    kHIThemeTextTruncationMiddle = 1,
    kHIThemeTextTruncationEnd = 2,
};

struct HIThemeTextInfo {
    UInt32 version = 0;
    ThemeDrawState state = kThemeStateActive;
    ThemeFontID fontID = kThemeSystemFont;
    UInt32 horizontalFlushness = kHIThemeTextHorizontalFlushLeft;
    UInt32 verticalFlushness = kHIThemeTextVerticalFlushTop;
    UInt32 options = kHIThemeTextBoxOptionNone;
    UInt32 truncationPosition = kHIThemeTextTruncationNone;
    UInt32 truncationMaxLines = 1;
    Boolean truncationHappened = false;
};

// The text's size on one line (width 0: unconstrained; otherwise truncated
// to the width as the information says) and the distance from its top to
// its baseline. -50 for a null text or information, or a text that holds
// no valid Unicode (an unpaired surrogate).
OSStatus HIThemeGetTextDimensions(CFStringRef text, float width, HIThemeTextInfo* info,
                                  float* outWidth, float* outHeight, float* outBaseline);
// Draws the text on one line in box (Core Graphics space, y up), flush and
// truncated as the information says, in the context's fill colour; sets
// truncationHappened. -50 as above, and for a null context.
OSStatus HIThemeDrawTextBox(CFStringRef text, const HIRect* box, HIThemeTextInfo* info,
                            CGContextRef context, HIThemeOrientation orientation);

// While one lives, text boxes drawn with whole-pixel steps, over what lies
// there, in greyscale smoothing on an image surface are kept as pictures of
// their ink (by line, colour and sub-pixel place, once drawn a second time,
// the most recently drawn within 2 MB) and laid down from them when drawn
// again: the same pixels as drawing the glyphs, for text drawn over and over
// (the names of a dock's items). Scopes nest.
class PXKeptTextScope {
public:
    PXKeptTextScope();
    ~PXKeptTextScope();
    PXKeptTextScope(const PXKeptTextScope&) = delete;
    PXKeptTextScope& operator=(const PXKeptTextScope&) = delete;
};
// Drawings served from a kept picture, drawings that made one, and what is
// kept now.
struct PXKeptTextCounts {
    UInt32 hits, misses, pictures;
    size_t bytes;
};
PXKeptTextCounts PXGetKeptTextCounts();
// Drops every kept text picture.
void PXFlushKeptText();

// ---- QuickDraw text state -----------------------------------------------------
// The current port's text font (GetFNum numbers; 0 the system font), size
// (0: the system size) and style bits (bold 1, italic 2). Without a current
// port, one text state of the program stands in.
void TextFont(SInt16 font);
void TextSize(SInt16 size);
void TextFace(Style face);
SInt16 GetPortTextFont(CGrafPtr port);
SInt16 GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);

// ---- Fonts by PostScript name ---------------------------------------------------
typedef UInt32 ATSFontRef;
typedef UInt32 ATSOptionFlags;
enum : ATSFontRef { kInvalidFont = 0 };
enum : ATSOptionFlags { kATSOptionFlagsDefault = 0 };
// A nonzero reference when an installed font has that PostScript name.
ATSFontRef ATSFontFindFromPostScriptName(CFStringRef name, ATSOptionFlags options);

// ---- Core Graphics text ---------------------------------------------------------
typedef UInt32 CGTextEncoding;
enum : CGTextEncoding { kCGEncodingFontSpecific = 0, kCGEncodingMacRoman = 1 };
// Selects the font named by a PostScript name ("Helvetica-Bold": family
// Helvetica, bold; fontconfig finds the nearest installed family) at size.
void CGContextSelectFont(CGContextRef c, const char* name, CGFloat size, CGTextEncoding encoding);
void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y);
CGPoint CGContextGetTextPosition(CGContextRef c);
// Shows bytes of the selected encoding with the baseline's start at (x, y)
// in the text drawing mode (fill, or invisible to measure) and moves the
// text position by the advance.
void CGContextShowTextAtPoint(CGContextRef c, CGFloat x, CGFloat y, const char* bytes,
                              size_t length);

// ---- Theme colours ------------------------------------------------------------
typedef SInt16 ThemeBrush;
enum : ThemeBrush { kThemeBrushAlternatePrimaryHighlightColor = -5 };
// The desktop theme's colour for the brush (the selection background for
// the highlight brushes); unimpErr without a display or for other brushes.
OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16 depth, Boolean colourDevice,
                              RGBColor* colour);
