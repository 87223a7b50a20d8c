#include "theme/PXThemeImageBundles.h"

#include "foundation/PXDictionaries.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/ImageValue.h"
#include "platform/graphics/PixelAlignment.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemeImageCache.h"
#include "theme/primitives/PXFills.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>
#include <cmath>

namespace {

enum Piece { kTopLeft, kTop, kTopRight, kLeft, kMain, kRight, kBottomLeft, kBottom, kBottomRight };
constexpr int kPieceCount = 9;

const CFStringRef kPieceKeys[kPieceCount] = {
    CFSTR("TopLeft"), CFSTR("Top"),        CFSTR("TopRight"), CFSTR("Left"),       CFSTR("Main"),
    CFSTR("Right"),   CFSTR("BottomLeft"), CFSTR("Bottom"),   CFSTR("BottomRight")};

// The pieces in the order they are drawn: the top row left to right, then
// round the frame clockwise, the middle last.
const Piece kDrawingOrder[kPieceCount] = {kTopLeft, kTop,        kTopRight, kRight, kBottomRight,
                                          kBottom,  kBottomLeft, kLeft,     kMain};

struct Pieces {
    CFDictionaryRef dict[kPieceCount] = {};
    CGImageRef image[kPieceCount] = {};
};

Pieces ReadPieces(CFDictionaryRef themeImage, Boolean graphite) {
    Pieces p;
    CFDictionaryRef pieces = GetDictionaryDictionary(themeImage, CFSTR("ThemeImage"));
    for (int i = 0; pieces && i < kPieceCount; ++i) {
        p.dict[i] = GetDictionaryDictionary(pieces, kPieceKeys[i]);
        p.image[i] = GetThemePieceImageFor(p.dict[i], graphite);
    }
    return p;
}

float ImageWidth(CGImageRef image) {
    return image ? float(CGImageGetWidth(image)) : 0;
}
float ImageHeight(CGImageRef image) {
    return image ? float(CGImageGetHeight(image)) : 0;
}

// Two opposite bands that together exceed the room between them give it up
// in proportion, the first rounding up and the second down.
void ShrinkToFit(float room, float& first, float& second) {
    if (first + second <= room)
        return;
    float f = room / (first + second);
    first = std::ceil(first * f);
    second = std::floor(second * f);
}

ThemeImageBands BandsOf(const Pieces& p, float width, float height) {
    const CGImageRef* i = p.image;
    ThemeImageBands b;
    b.top = std::max({ImageHeight(i[kTopLeft]), ImageHeight(i[kTop]), ImageHeight(i[kTopRight])});
    b.bottom = std::max(
        {ImageHeight(i[kBottomLeft]), ImageHeight(i[kBottom]), ImageHeight(i[kBottomRight])});
    b.left = std::max({ImageWidth(i[kTopLeft]), ImageWidth(i[kLeft]), ImageWidth(i[kBottomLeft])});
    b.right =
        std::max({ImageWidth(i[kTopRight]), ImageWidth(i[kRight]), ImageWidth(i[kBottomRight])});
    ShrinkToFit(height, b.top, b.bottom);
    ShrinkToFit(width, b.left, b.right);
    return b;
}

// Where each piece goes in r for the bands: pieces are numbered row by row
// from the top left, so a piece's column and row pick its span across and
// down.
CGRect PieceArea(Piece piece, CGRect r, const ThemeImageBands& b) {
    float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const float columnX[3] = {x, x + b.left, x + w - b.right};
    const float columnWidth[3] = {b.left, w - b.left - b.right, b.right};
    const float rowY[3] = {y + h - b.top, y + b.bottom, y};
    const float rowHeight[3] = {b.top, h - b.top - b.bottom, b.bottom};
    int column = piece % 3, row = piece / 3;
    return CGRectMake(columnX[column], rowY[row], columnWidth[column], rowHeight[row]);
}

// A layer of more pixels than this (a window's whole frame) would hold as
// much memory as the window's own image for as long as the cache keeps it,
// while drawing the pieces costs no more than copying the layer.
constexpr double kMostCachedPixels = 128.0 * 128.0;

// Whether a rectangle too large to keep a layer of is drawn piece by piece:
// only where it lies on whole pixels, so that the pieces land on the pixels
// a layer of them would; elsewhere the layer is made (and kept) as before.
bool DrawsLargeImageDirectly(CGContextRef context, CGRect rect) {
    if (double(rect.size.width) * double(rect.size.height) <= kMostCachedPixels)
        return false;
    return PXCGContextRectOnPixelGrid(context, rect);
}

bool IsCorner(Piece piece) {
    return piece == kTopLeft || piece == kTopRight || piece == kBottomLeft || piece == kBottomRight;
}

} // namespace

CGImageRef GetThemePieceImageFor(CFDictionaryRef piece, Boolean graphite) {
    if (!piece)
        return nullptr;
    CGImageRef image = graphite ? GetDictionaryImage(piece, CFSTR("GraphiteImage")) : nullptr;
    return image ? image : GetThemePieceImage(piece);
}

ThemeImageBands GetThemeImageBands(CFDictionaryRef themeImage, Boolean graphite, float width,
                                   float height) {
    return BandsOf(ReadPieces(themeImage, graphite), width, height);
}

void DrawThemeImageBundle(CGContextRef context, CGRect rect, Boolean graphite,
                          CFDictionaryRef themeImage) {
    if (!context || !IsDrawableRect(rect))
        return;
    Pieces p = ReadPieces(themeImage, graphite);
    ThemeImageBands bands = BandsOf(p, rect.size.width, rect.size.height);
    for (Piece piece : kDrawingOrder) {
        CGRect area = PieceArea(piece, rect, bands);
        if (!p.image[piece] || !(area.size.width > 0) || !(area.size.height > 0))
            continue;
        if (IsCorner(piece))
            CGContextDrawImage(context, area, p.image[piece]);
        else
            DrawImageTiled(context, area, p.image[piece],
                           GetDictionaryBoolean(p.dict[piece], CFSTR("TileHorizontally")),
                           GetDictionaryBoolean(p.dict[piece], CFSTR("TileVertically")));
    }
}

void DrawThemeImageCached(CGContextRef context, CGRect rect, Boolean graphite,
                          CFDictionaryRef themeImage) {
    if (!context || !themeImage || !IsDrawableRect(rect))
        return;
    if (DrawsLargeImageDirectly(context, rect))
        return DrawThemeImageBundle(context, rect, graphite, themeImage);
    float height = rect.size.height, width = rect.size.width;
    CGRef<CGLayerRef> layer(FindCachedThemeImageLayer(themeImage, height, width, graphite));
    if (!layer) {
        layer.reset(CGLayerCreateWithContext(context, CGSizeMake(width, height), nullptr));
        if (!layer)
            return;
        DrawThemeImageBundle(CGLayerGetContext(layer), CGRectMake(0, 0, width, height), graphite,
                             themeImage);
        StoreThemeImageLayer(layer, themeImage, height, width, graphite);
    }
    DrawLayerInRect(context, rect, layer);
}
