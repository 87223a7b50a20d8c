#include "theme/PXSlices.h"

#include "foundation/PXDictionaries.h"
#include "platform/graphics/PixelAlignment.h"
#include "theme/PXSliceBounds.h"
#include "theme/PXSliceLists.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemeImageBundles.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"
#include "theme/primitives/PXAppearanceImages.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXMetalBackgrounds.h"
#include "theme/primitives/PXRectConversions.h"
#include "theme/primitives/PXThemeShapes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Slice colours when neither the slice nor the dock gives one. The
// highlight is 63335, not 65535, as themes have always been drawn.
constexpr RGBColor kFixedMain = {32767, 32767, 32767};
constexpr RGBColor kFixedHighlight = {63335, 63335, 63335};
constexpr RGBColor kFixedShadow = {0, 0, 0};
constexpr UInt32 kUnifiedActive = 1, kUnifiedInactive = 0;

// ---- Reading slice values ----

bool Flag(CFDictionaryRef dict, CFStringRef key) {
    return GetDictionaryBoolean(dict, key);
}

// Replaces value with the level's boolean when the level has one.
void Inherit(CFDictionaryRef level, CFStringRef key, bool& value) {
    Boolean b;
    if (GetDictionaryBooleanIfPresent(level, key, &b))
        value = b;
}

// An opacity: a number or numeric text, limited to 0..1; fallback when
// absent or not a number.
float ReadAlpha(CFDictionaryRef slice, CFStringRef key, float fallback) {
    float value;
    if (!GetThemeFloat(slice, key, &value) || std::isnan(value))
        return fallback;
    return std::clamp(value, 0.0f, 1.0f);
}

// The title-bar keys of the level, replaced by those the overriding level
// has, against the dock's title bar.
bool Visible(CFDictionaryRef level, CFDictionaryRef overriding, bool noTitleBar) {
    bool onlyNoTitle = Flag(level, CFSTR("OnlyDrawWhenNoTitlebar"));
    bool onlyTitle = Flag(level, CFSTR("OnlyDrawWhenTitlebar"));
    Inherit(overriding, CFSTR("OnlyDrawWhenNoTitlebar"), onlyNoTitle);
    Inherit(overriding, CFSTR("OnlyDrawWhenTitlebar"), onlyTitle);
    return !(onlyNoTitle && !noTitleBar) && !(onlyTitle && noTitleBar);
}

bool IsKind(CFStringRef kind, CFStringRef name) {
    return kind && CFEqual(kind, name);
}

bool Turned(const ThemeOrientation& o) {
    return o.counterClockwise || o.clockwise;
}

// ---- Choosing the slices ----

// What the levels above the slices hand down to them.
struct HandedDown {
    ThemeOrientation orientation;
    bool doNotRotate = false, doNotRotateGradient = false;
};

// What one drawing of a part gives its slices.
struct SliceInput {
    CGContextRef c;
    CGRect partRect;
    const DockDrawInfo* info;
    ThemeOrientation orientation;
    bool coloursFromDock;
    RGBColor highlight, main, shadow;
};

CFDictionaryRef FirstState(CFDictionaryRef layer, Boolean rollover, Boolean active) {
    for (const CFStringRef* key = ThemeStateKeys(rollover, active); layer && *key; ++key)
        if (CFDictionaryRef state = GetDictionaryDictionary(layer, *key))
            return state;
    return nullptr;
}

// The sub-state's "Slices" with the rotation keys handed down to them; null
// when any level is missing or the part is hidden at this title-bar state.
CFArrayRef SelectSlices(CFDictionaryRef root, const ThemePartRequest& r, HandedDown& in) {
    bool noTitleBar = r.noTitleBar != 0;
    CFDictionaryRef part = GetThemePartDictionary(root, r.partName);
    if (!part || !Visible(part, nullptr, noTitleBar))
        return nullptr;
    Inherit(part, CFSTR("DoNotRotate"), in.doNotRotate);
    Inherit(part, CFSTR("DoNotRotateGradient"), in.doNotRotateGradient);
    CFDictionaryRef variant =
        GetThemePositionVariant(part, r.partName, r.positionKey, &in.orientation);
    Inherit(variant, CFSTR("DoNotRotate"), in.doNotRotate);
    CFDictionaryRef layer =
        GetDictionaryDictionary(variant, r.background ? CFSTR("Background") : CFSTR("Foreground"));
    if (!layer || !Visible(part, layer, noTitleBar))
        return nullptr;
    Inherit(layer, CFSTR("DoNotRotate"), in.doNotRotate);
    Inherit(layer, CFSTR("DoNotRotateGradient"), in.doNotRotateGradient);
    CFDictionaryRef state = FirstState(layer, r.rollover, r.active);
    CFDictionaryRef subState =
        r.selected ? GetDictionaryDictionary(state, CFSTR("Selected")) : nullptr;
    if (!subState)
        subState = GetDictionaryDictionary(state, CFSTR("Normal"));
    Inherit(subState, CFSTR("DoNotRotate"), in.doNotRotate);
    Inherit(subState, CFSTR("DoNotRotateGradient"), in.doNotRotateGradient);
    return GetDictionaryArray(subState, CFSTR("Slices"));
}

// ---- One slice ----

struct Slice {
    const SliceInput& in;
    CFDictionaryRef dict;
    CGRect target, rect;
    bool rotationOff;
    bool doNotRotateGradient;
    float alpha;
    RGBColor highlight, main, shadow;

    CGContextRef c() const { return in.c; }
    const ThemeOrientation& o() const { return in.orientation; }
    bool Turns() const { return !rotationOff && Turned(o()); }
    // The window rectangle, or the slice's own when the key is set.
    CGRect AreaUnless(CFStringRef key) const {
        return Flag(dict, key) ? rect : in.info->windowRect;
    }
};

using SliceDrawer = void (*)(const Slice&);
struct NamedDrawer {
    CFStringRef name;
    SliceDrawer draw;
};

// Draws the image turned and flipped with the variant: after a quarter turn
// it is laid out with width and height exchanged and turned onto the
// rectangle (its top edge along the left edge after a counter-clockwise
// turn, along the right edge after a clockwise one); a flip then mirrors it
// top to bottom.
void DrawImageSlice(const Slice& s) {
    CFDictionaryRef image = GetDictionaryDictionary(s.dict, CFSTR("Image"));
    CGRect r = Flag(s.dict, CFSTR("ImageFillsWindow")) ? s.in.info->windowRect : s.rect;
    if (!image || !IsDrawableRect(r))
        return;
    CGContextSaveGState(s.c());
    if (!s.rotationOff && (Turned(s.o()) || s.o().flip)) {
        CGFloat w = r.size.width, h = r.size.height;
        CGContextTranslateCTM(s.c(), r.origin.x + w / 2, r.origin.y + h / 2);
        if (s.o().flip)
            CGContextConcatCTM(s.c(), CGAffineTransformMake(1, 0, 0, -1, 0, 0));
        if (s.o().counterClockwise)
            CGContextConcatCTM(s.c(), CGAffineTransformMake(0, 1, -1, 0, 0, 0));
        else if (s.o().clockwise)
            CGContextConcatCTM(s.c(), CGAffineTransformMake(0, -1, 1, 0, 0, 0));
        if (Turned(s.o()))
            std::swap(w, h);
        r = CGRectMake(-w / 2, -h / 2, w, h);
    }
    CGContextSetAlpha(s.c(), s.alpha);
    DrawThemeImageCached(s.c(), r, s.in.info->graphite, image);
    CGContextRestoreGState(s.c());
}

// ---- Fills ----

void FillPlain(const Slice& s) {
    CGContextSetRGBColorFillColor(s.c(), s.main, s.alpha);
    CGContextFillRect(s.c(), s.rect);
}

void FillClear(const Slice& s) {
    CGContextClearRect(s.c(), s.rect);
}

void FillMetal(const Slice& s) {
    CGRect area = s.AreaUnless(CFSTR("FillBounds"));
    if (!IsDrawableRect(area))
        return;
    CGContextSetAlpha(s.c(), s.alpha);
    DrawMetalBackground(s.c(), area);
}

void FillUnified(const Slice& s) {
    CGRect area = s.AreaUnless(CFSTR("FillBounds"));
    Boolean active = true;
    GetDictionaryBooleanIfPresent(s.dict, CFSTR("Active"), &active);
    if (!IsDrawableRect(area))
        return;
    CGContextSetAlpha(s.c(), s.alpha);
    DrawUnifiedGradient(s.c(), area, active ? kUnifiedActive : kUnifiedInactive, false);
}

void FillColouredMetal(const Slice& s) {
    CGRect area = s.AreaUnless(CFSTR("FillBounds"));
    float r, g, b;
    if (!IsDrawableRect(area))
        return;
    RGBColorToFloats(&s.main, &r, &g, &b);
    CGContextSetAlpha(s.c(), s.alpha);
    DrawColouredMetalBackground(s.c(), area, r, g, b, s.alpha);
}

void FillRibbed(const Slice& s) {
    bool horizontal = Flag(s.dict, CFSTR("Horizontal")) != s.Turns();
    DrawRibbedFill(s.c(), s.rect, horizontal, s.highlight, s.shadow, s.alpha);
}

// A turn swaps the gradient's axis; a clockwise turn, or a flip alone, also
// brings its end to where its start was.
void FillGradient(const Slice& s) {
    float start = ReadAlpha(s.dict, CFSTR("StartAlpha"), 1.0f);
    float end = ReadAlpha(s.dict, CFSTR("EndAlpha"), 1.0f);
    float middle = ReadAlpha(s.dict, CFSTR("MidAlpha"), (start + end) / 2);
    bool horizontal = Flag(s.dict, CFSTR("Horizontal"));
    if (!s.rotationOff && !s.doNotRotateGradient) {
        horizontal = horizontal != Turned(s.o());
        if (s.o().clockwise || (s.o().flip && !Turned(s.o())))
            std::swap(start, end);
    }
    CGRect area = Flag(s.dict, CFSTR("GradientFillsWindow")) ? s.in.info->windowRect : s.rect;
    if (!IsDrawableRect(area))
        return;
    CGContextSetAlpha(s.c(), s.alpha);
    DrawCachedGradient(s.c(), area, s.highlight, s.main, s.shadow, horizontal,
                       Flag(s.dict, CFSTR("Invert")), Flag(s.dict, CFSTR("Tube")),
                       Flag(s.dict, CFSTR("Diagonal")), start, middle, end);
}

// The desktop's modeless-dialog background, its pattern laid out from the
// window unless the slice asks for its own bounds.
void FillStripes(const Slice& s) {
    CGRect align = s.AreaUnless(CFSTR("FillBounds"));
    if (!IsDrawableRect(s.rect) || !IsDrawableRect(align))
        return;
    CGContextSetAlpha(s.c(), s.alpha);
    DrawThemeBrushInRect(s.c(), s.rect, align, kThemeBrushModelessDialogBackgroundActive);
}

const NamedDrawer kFills[] = {
    {CFSTR("Plain"), FillPlain},
    {CFSTR("Clear"), FillClear},
    {CFSTR("Metal"), FillMetal},
    {CFSTR("Unified"), FillUnified},
    {CFSTR("ColouredMetal"), FillColouredMetal},
    {CFSTR("Ribbed"), FillRibbed},
    {CFSTR("Gradient"), FillGradient},
    {CFSTR("Stripes"), FillStripes},
};

// ---- Adornments ----

void SetMainColour(const Slice& s) {
    CGContextSetRGBColorFillColor(s.c(), s.main, s.alpha);
}

void AdornRaisedBorder(const Slice& s) {
    DrawRaisedBorder(s.c(), s.rect, Flag(s.dict, CFSTR("Invert")), s.highlight, s.main, s.shadow,
                     s.alpha);
}

void AdornFrameRect(const Slice& s) {
    SetMainColour(s);
    FrameCGRect(s.c(), s.rect, GetThemeShapeWidth(s.dict));
}

void AdornFrameRectOptionalSides(const Slice& s) {
    bool top = Flag(s.dict, CFSTR("Top")), left = Flag(s.dict, CFSTR("Left"));
    bool bottom = Flag(s.dict, CFSTR("Bottom")), right = Flag(s.dict, CFSTR("Right"));
    if (!s.rotationOff)
        OrientThemeEdges(s.o(), top, left, bottom, right);
    SetMainColour(s);
    FrameCGRectOptionalSides(s.c(), s.rect, GetThemeShapeWidth(s.dict), top, left, bottom, right);
}

void AdornFrameOval(const Slice& s) {
    SetMainColour(s);
    FrameEllipseInRect(s.c(), s.rect, GetThemeShapeWidth(s.dict));
}

void AdornFrameRoundRect(const Slice& s) {
    SetMainColour(s);
    CGContextFrameRoundedRect(s.c(), s.rect, GetThemeShapeRadius(s.dict, s.target),
                              GetThemeShapeWidth(s.dict));
}

const NamedDrawer kAdornments[] = {
    {CFSTR("RaisedBorder"), AdornRaisedBorder},
    {CFSTR("FrameRect"), AdornFrameRect},
    {CFSTR("FrameRectOptionalSides"), AdornFrameRectOptionalSides},
    {CFSTR("FrameOval"), AdornFrameOval},
    {CFSTR("FrameRoundRect"), AdornFrameRoundRect},
};

template <size_t N> const NamedDrawer* Named(const NamedDrawer (&table)[N], CFStringRef name) {
    for (const NamedDrawer& entry : table)
        if (name && CFEqual(name, entry.name))
            return &entry;
    return nullptr;
}

// The entry of a fill or adornment name; null for other kinds and for
// names outside the vocabulary.
const NamedDrawer* NamedEntry(CFStringRef kind, CFStringRef name) {
    if (IsKind(kind, CFSTR("Fill")))
        return Named(kFills, name);
    if (IsKind(kind, CFSTR("Adornment")))
        return Named(kAdornments, name);
    return nullptr;
}

// The drawing of a slice's kind and name; null for a "Mask" and for what
// draws nothing.
SliceDrawer DrawerOf(CFStringRef kind, CFStringRef name) {
    if (IsKind(kind, CFSTR("Image")))
        return DrawImageSlice;
    const NamedDrawer* entry = NamedEntry(kind, name);
    return entry ? entry->draw : nullptr;
}

// ---- Degenerate geometry ----

// The shape a slice clips to: a mask's "Name", any other slice's "Mask".
CFStringRef ShapeName(CFDictionaryRef slice, CFStringRef kind) {
    return GetDictionaryString(slice, IsKind(kind, CFSTR("Mask")) ? CFSTR("Name") : CFSTR("Mask"));
}

// Line widths and radii matter to shapes other than the plain rectangle and
// to adornments; a width of no extent or a negative radius draws nothing a
// theme could mean.
bool LinesMatter(CFDictionaryRef slice, CFStringRef kind) {
    CFStringRef shape = ShapeName(slice, kind);
    return (shape && !CFEqual(shape, CFSTR("Rect"))) || IsKind(kind, CFSTR("Adornment"));
}

bool LinesOfNoExtent(CFDictionaryRef slice, CGRect target) {
    return !(GetThemeShapeWidth(slice) > 0) || !(GetThemeShapeRadius(slice, target) >= 0);
}

bool LinesDegenerate(CFDictionaryRef slice, CFStringRef kind, CGRect target) {
    return LinesMatter(slice, kind) && LinesOfNoExtent(slice, target);
}

// ---- Resolving a part ----

enum SliceColourIndex { kHighlightColour, kMainColour, kShadowColour, kSliceColours };
const CFStringRef kSliceColourKeys[kSliceColours] = {CFSTR("HighlightColour"), CFSTR("MainColour"),
                                                     CFSTR("ShadowColour")};
const RGBColor kFixedColours[kSliceColours] = {kFixedHighlight, kFixedMain, kFixedShadow};

// A slice that draws only inside its rectangle needs no clip to it while
// the rectangle lies on whole pixels: the clip would change no pixel.
enum class SliceClip { kAlways, kUnlessWhole, kUnlessWholeUnturned, kUnlessWholeAndLinesFit };

SliceClip ClipOf(CFDictionaryRef dict, CFStringRef kind, CFStringRef shape, SliceDrawer draw) {
    if (shape || IsKind(kind, CFSTR("Mask")))
        return SliceClip::kAlways;
    // A turned picture is drawn through a picture of the context's size
    // unless a clip bounds it.
    if (draw == DrawImageSlice && !Flag(dict, CFSTR("ImageFillsWindow")))
        return SliceClip::kUnlessWholeUnturned;
    if (draw == FillPlain)
        return SliceClip::kUnlessWhole;
    if (draw == AdornFrameRect)
        return SliceClip::kUnlessWholeAndLinesFit;
    return SliceClip::kAlways;
}

// What drawing a slice needs of its dictionary, read once for a theme.
struct SliceFacts {
    CFDictionaryRef dict;
    CFStringRef shape;
    CFDictionaryRef bounds;
    SliceDrawer draw;             // null for a mask and for what draws nothing
    CGRect DockDrawInfo::*target; // null: the part's rectangle
    bool mask, linesMatter, rotationOff, doNotRotateGradient;
    float alpha;
    SliceClip clip;
    CGFloat lineWidth;
    bool ownColour[kSliceColours];
    RGBColor colour[kSliceColours];
};

CGRect DockDrawInfo::*TargetOf(CFDictionaryRef slice) {
    static const struct {
        CFStringRef key;
        CGRect DockDrawInfo::*rect;
    } kTargets[] = {
        {CFSTR("FillWindow"), &DockDrawInfo::windowRect},
        {CFSTR("FillContent"), &DockDrawInfo::portRect},
        {CFSTR("FillTabs"), &DockDrawInfo::tabsRect},
        {CFSTR("FillTabBar"), &DockDrawInfo::tabStripRect},
        {CFSTR("FillSlotsAndNameBar"), &DockDrawInfo::contentRect},
        {CFSTR("FillSlots"), &DockDrawInfo::slotsRect},
    };
    for (const auto& target : kTargets)
        if (Flag(slice, target.key))
            return target.rect;
    return nullptr;
}

SliceFacts ReadSliceFacts(CFDictionaryRef dict, CFStringRef kind, const HandedDown& in,
                          bool doNotRotateGradient) {
    const CFStringRef shape = ShapeName(dict, kind);
    const SliceDrawer draw = DrawerOf(kind, GetDictionaryString(dict, CFSTR("Name")));
    SliceFacts f{dict,
                 shape,
                 GetDictionaryDictionary(dict, CFSTR("Bounds")),
                 draw,
                 TargetOf(dict),
                 IsKind(kind, CFSTR("Mask")),
                 LinesMatter(dict, kind),
                 in.doNotRotate || Flag(dict, CFSTR("DoNotRotate")),
                 doNotRotateGradient,
                 ReadAlpha(dict, CFSTR("Alpha"), 1.0f),
                 ClipOf(dict, kind, shape, draw),
                 GetThemeShapeWidth(dict),
                 {},
                 {}};
    for (int i = 0; i < kSliceColours; ++i) {
        float r, g, b;
        f.ownColour[i] = GetThemeColourFloats(dict, kSliceColourKeys[i], &r, &g, &b);
        if (f.ownColour[i])
            CGColorToRGBColor(r, g, b, &f.colour[i]);
    }
    return f;
}

// The slices a request draws, in order: those of a kind and shown at the
// dock's title-bar state.
struct ResolvedThemePart {
    ThemeOrientation orientation;
    bool coloursFromDock = false;
    std::vector<SliceFacts> slices;
};

// A slice's "DoNotRotateGradient" holds for it and every later slice, shown
// or not; a slice without a kind is passed over.
ResolvedThemeValue ResolvePart(CFDictionaryRef theme, const ThemePartRequest& r) {
    auto part = std::make_shared<ResolvedThemePart>();
    CFDictionaryRef root = GetThemeRoot(theme);
    HandedDown in;
    CFArrayRef slices = root ? SelectSlices(root, r, in) : nullptr;
    if (!slices)
        return part;
    part->orientation = in.orientation;
    part->coloursFromDock = ThemeSupportsColours(theme) != 0;
    bool doNotRotateGradient = in.doNotRotateGradient;
    CFIndex count = std::min(CFArrayGetCount(slices), kThemeTreeMaxArray);
    for (CFIndex i = 0; i < count; ++i) {
        CFDictionaryRef dict = GetArrayDictionaryAtIndex(slices, i);
        CFStringRef kind = GetDictionaryString(dict, CFSTR("Kind"));
        if (!dict || !kind)
            continue;
        Inherit(dict, CFSTR("DoNotRotateGradient"), doNotRotateGradient);
        if (Visible(dict, nullptr, r.noTitleBar != 0))
            part->slices.push_back(ReadSliceFacts(dict, kind, in, doNotRotateGradient));
    }
    return part;
}

// ---- Drawing a resolved slice ----

RGBColor ColourOf(const SliceFacts& f, const SliceInput& in, SliceColourIndex i,
                  const RGBColor& dock) {
    if (f.ownColour[i])
        return f.colour[i];
    return in.coloursFromDock ? dock : kFixedColours[i];
}

bool NeedsClip(const Slice& s, const SliceFacts& f) {
    switch (f.clip) {
    case SliceClip::kAlways:
        return true;
    case SliceClip::kUnlessWholeUnturned:
        if (s.Turns())
            return true;
        break;
    case SliceClip::kUnlessWholeAndLinesFit:
        if (!(f.lineWidth <= std::min(s.rect.size.width, s.rect.size.height)))
            return true;
        break;
    case SliceClip::kUnlessWhole:
        break;
    }
    return !PXCGContextRectNeedsNoClip(s.c(), s.rect);
}

// Clips, then draws by kind. A mask's clip stays for the later slices; a
// mask of no extent lets nothing through.
void DrawSliceBody(Slice& s, const SliceFacts& f) {
    s.rect = GetSliceBounds(s.target, f.bounds, s.o(), s.rotationOff);
    if (!IsDrawableRect(s.rect) || (f.linesMatter && LinesOfNoExtent(s.dict, s.target))) {
        if (f.mask)
            CGContextClipToRect(s.c(), CGRectZero);
        return;
    }
    ThemeShapeOrientation shapeOrientation{s.o().flip != 0, s.o().counterClockwise != 0,
                                           s.o().clockwise != 0, s.rotationOff};
    if (NeedsClip(s, f))
        ClipToThemeShape(s.c(), f.shape, s.rect, s.target, s.dict, shapeOrientation);
    if (f.draw)
        f.draw(s);
}

void DrawSlice(const SliceInput& in, const SliceFacts& f) {
    Slice s{in,
            f.dict,
            f.target ? in.info->*f.target : in.partRect,
            CGRectZero,
            f.rotationOff,
            f.doNotRotateGradient,
            f.alpha,
            ColourOf(f, in, kHighlightColour, in.highlight),
            ColourOf(f, in, kMainColour, in.main),
            ColourOf(f, in, kShadowColour, in.shadow)};
    if (!IsDrawableRect(s.target))
        return;
    if (!f.mask)
        CGContextSaveGState(in.c);
    DrawSliceBody(s, f);
    if (!f.mask)
        CGContextRestoreGState(in.c);
}

// ---- Checking a loaded tree ----

const CFStringRef kPositionKeys[] = {
    CFSTR("North"),       CFSTR("South"),      CFSTR("East"),       CFSTR("West"),
    CFSTR("Vertical"),    CFSTR("Horizontal"), CFSTR("NoTitlebar"), CFSTR("NorthDrawer"),
    CFSTR("SouthDrawer"), CFSTR("EastDrawer"), CFSTR("WestDrawer")};
const CFStringRef kLayerKeys[] = {CFSTR("Background"), CFSTR("Foreground")};
const CFStringRef kStateKeys[] = {CFSTR("Rollover"), CFSTR("RolloverInactive"), CFSTR("Active"),
                                  CFSTR("Inactive")};
const CFStringRef kSubStateKeys[] = {CFSTR("Selected"), CFSTR("Normal")};
const CFStringRef kScaleKeys[] = {CFSTR("ScaleHeightFromTop"), CFSTR("ScaleHeightFromBottom"),
                                  CFSTR("ScaleWidthFromLeft"), CFSTR("ScaleWidthFromRight")};
const CFStringRef kColourKeys[] = {CFSTR("MainColour"), CFSTR("HighlightColour"),
                                   CFSTR("ShadowColour")};

bool Present(CFDictionaryRef dict, CFStringRef key) {
    return CFDictionaryGetValue(dict, key) != nullptr;
}

// A size of no extent (other than one that follows the other size), or a
// scale that leaves none.
bool BoundsBroken(CFDictionaryRef bounds) {
    float value;
    const CFStringRef sizes[][2] = {{CFSTR("Height"), CFSTR("Width")},
                                    {CFSTR("Width"), CFSTR("Height")}};
    for (const auto& size : sizes) {
        CFStringRef text = GetDictionaryString(bounds, size[0]);
        if (text && CFEqual(text, size[1]))
            continue;
        if ((GetThemePercentage(bounds, size[0], &value) ||
             GetThemeFloat(bounds, size[0], &value)) &&
            !(value > 0))
            return true;
    }
    for (CFStringRef key : kScaleKeys)
        if (Present(bounds, key) && !(GetThemePercentage(bounds, key, &value) && value > 0))
            return true;
    return false;
}

bool ValuesBroken(CFDictionaryRef slice) {
    float r, g, b, alpha;
    for (CFStringRef key : kColourKeys)
        if (Present(slice, key) && !GetThemeColourFloats(slice, key, &r, &g, &b))
            return true;
    if (Present(slice, CFSTR("Alpha")) &&
        !(GetThemeFloat(slice, CFSTR("Alpha"), &alpha) && !std::isnan(alpha)))
        return true;
    CFTypeRef bounds = CFDictionaryGetValue(slice, CFSTR("Bounds"));
    if (!bounds)
        return false;
    return CFGetTypeID(bounds) != CFDictionaryGetTypeID() || BoundsBroken(CFDictionaryRef(bounds));
}

bool SliceBroken(CFDictionaryRef slice) {
    CFStringRef kind = GetDictionaryString(slice, CFSTR("Kind"));
    if (!slice || !kind)
        return true;
    bool known = IsKind(kind, CFSTR("Image"))
                     ? GetDictionaryDictionary(slice, CFSTR("Image")) != nullptr
                     : IsKind(kind, CFSTR("Mask")) ||
                           NamedEntry(kind, GetDictionaryString(slice, CFSTR("Name")));
    return !known || ValuesBroken(slice) || LinesDegenerate(slice, kind, CGRectMake(0, 0, 1, 1));
}

// A value that should be a dictionary: 0 when absent or one, else 1.
int WrongDictionary(CFDictionaryRef dict, CFStringRef key) {
    CFTypeRef value = CFDictionaryGetValue(dict, key);
    return value && CFGetTypeID(value) != CFDictionaryGetTypeID() ? 1 : 0;
}

// The sub-state's slices that match, with a "Slices" value of another type
// counted as one.
template <typename Match> int CountSlicesWhere(CFDictionaryRef subState, Match match) {
    CFTypeRef slices = CFDictionaryGetValue(subState, CFSTR("Slices"));
    if (!slices)
        return 0;
    if (CFGetTypeID(slices) != CFArrayGetTypeID())
        return 1;
    int matching = 0;
    CFIndex count = std::min(CFArrayGetCount(CFArrayRef(slices)), kThemeTreeMaxArray);
    for (CFIndex i = 0; i < count; ++i)
        matching += match(GetArrayDictionaryAtIndex(CFArrayRef(slices), i));
    return matching;
}

int CountBrokenSlices(CFDictionaryRef subState) {
    return CountSlicesWhere(subState, SliceBroken);
}

// A fill laid out in the desktop's own pattern, which follows the desktop's
// look.
bool PaintsWithDesktopBrush(CFDictionaryRef slice) {
    CFStringRef kind = GetDictionaryString(slice, CFSTR("Kind"));
    CFStringRef name = GetDictionaryString(slice, CFSTR("Name"));
    return kind && name && IsKind(kind, CFSTR("Fill")) && CFEqual(name, CFSTR("Stripes"));
}

int CountDesktopBrushSlices(CFDictionaryRef subState) {
    return CountSlicesWhere(subState, PaintsWithDesktopBrush);
}

// Visits the dictionaries under the keys, counting those of another type.
template <size_t N, typename Visit>
int EachLevel(CFDictionaryRef dict, const CFStringRef (&keys)[N], Visit visit) {
    int broken = 0;
    for (CFStringRef key : keys) {
        broken += WrongDictionary(dict, key);
        if (CFDictionaryRef level = GetDictionaryDictionary(dict, key))
            broken += visit(level);
    }
    return broken;
}

// Counts through every level of the part down to its sub-states; a level of
// another type counts as one.
int CountInPart(CFDictionaryRef part, int (*count)(CFDictionaryRef subState)) {
    return EachLevel(part, kPositionKeys, [count](CFDictionaryRef variant) {
        return EachLevel(variant, kLayerKeys, [count](CFDictionaryRef layer) {
            return EachLevel(layer, kStateKeys, [count](CFDictionaryRef state) {
                return EachLevel(state, kSubStateKeys, count);
            });
        });
    });
}

// The sum of count over every part of the theme.
int CountInTheme(CFDictionaryRef theme, int (*count)(CFDictionaryRef subState)) {
    CFDictionaryRef root = GetThemeRoot(theme);
    if (!root)
        return 0;
    CFIndex parts = CFDictionaryGetCount(root);
    std::vector<const void*> values(static_cast<size_t>(parts));
    CFDictionaryGetKeysAndValues(root, nullptr, values.data());
    int total = 0;
    for (const void* value : values)
        if (value && CFGetTypeID(value) == CFDictionaryGetTypeID())
            total += CountInPart(CFDictionaryRef(value), count);
    return total;
}

} // namespace

namespace {
// The part's slices for the request; null when it has none.
std::shared_ptr<const ResolvedThemePart> PartToDraw(const DockDrawInfo& info, CFDictionaryRef theme,
                                                    CFStringRef partName, CFStringRef positionKey,
                                                    Boolean active, Boolean background,
                                                    Boolean selected, Boolean rollover) {
    if (!theme || !partName || !positionKey)
        return nullptr;
    const ThemePartRequest request{partName, positionKey, active,         background,
                                   selected, rollover,    info.noTitleBar};
    auto part = FindResolvedThemePart<ResolvedThemePart>(theme, request, ResolvePart);
    return part && !part->slices.empty() ? part : nullptr;
}
} // namespace

Boolean ThemePartDraws(const DockDrawInfo& info, CFDictionaryRef theme, CFStringRef partName,
                       CFStringRef positionKey, Boolean active, Boolean background,
                       Boolean selected, Boolean rollover) {
    return PartToDraw(info, theme, partName, positionKey, active, background, selected, rollover) !=
           nullptr;
}

void DrawThemePart(CGContextRef context, CGRect partRect, const DockDrawInfo& info,
                   CFDictionaryRef theme, CFStringRef partName, CFStringRef positionKey,
                   Boolean active, Boolean background, Boolean selected, Boolean rollover,
                   const RGBColor& highlight, const RGBColor& main, const RGBColor& shadow) {
    if (!context)
        return;
    auto part =
        PartToDraw(info, theme, partName, positionKey, active, background, selected, rollover);
    if (!part)
        return;
    const SliceInput in{context,   partRect, &info, part->orientation, part->coloursFromDock,
                        highlight, main,     shadow};
    CGContextSaveGState(context);
    for (const SliceFacts& slice : part->slices)
        DrawSlice(in, slice);
    CGContextRestoreGState(context);
}

int CountBrokenThemeSlices(CFDictionaryRef theme) {
    return CountInTheme(theme, CountBrokenSlices);
}

Boolean ThemePaintsWithDesktopBrushes(CFDictionaryRef theme) {
    return CountInTheme(theme, CountDesktopBrushSlices) > 0;
}
