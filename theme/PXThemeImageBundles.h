// Drawing theme images: up to nine pieces fitted to any rectangle (the
// corners in bands as thick as the largest piece on their side, the edges
// and the middle stretched or repeated between them), and the same drawing
// through the image-layer cache, so that redrawing a slot or a frame at an
// unchanged size costs one layer copy. Rectangles have their origin at the
// bottom left (y grows upwards).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

// The thickness of the four bands of a theme image drawn at a size, after
// shrinking bands that do not fit.
struct ThemeImageBands {
    float top = 0, left = 0, bottom = 0, right = 0;
};

// The piece's image for the appearance ("GraphiteImage" before "Image" when
// graphite is set), or null.
CGImageRef GetThemePieceImageFor(CFDictionaryRef piece, Boolean graphite);
ThemeImageBands GetThemeImageBands(CFDictionaryRef themeImage, Boolean graphite, float width,
                                   float height);

// The nine pieces drawn into rect; a missing "ThemeImage" or piece draws
// less or nothing.
void DrawThemeImageBundle(CGContextRef context, CGRect rect, Boolean graphite,
                          CFDictionaryRef themeImage);
// The same through the cache: on a miss the image is drawn into a new layer
// of rect's size, which the cache keeps. A rectangle too small or too odd
// for a layer draws nothing.
void DrawThemeImageCached(CGContextRef context, CGRect rect, Boolean graphite,
                          CFDictionaryRef themeImage);
