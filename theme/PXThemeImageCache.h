// The image-layer cache of drawn theme images: 16 entries, each a layer
// holding one theme image drawn at one size and appearance, replaced round
// robin, so that redrawing slots and frames costs one layer copy per image.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

constexpr int kThemeImageCacheSize = 16;

// How often a drawn image was looked for and found, or not, since the
// cache was set up: a redraw at unchanged sizes only hits.
struct ThemeImageCacheCounts {
    UInt32 hits = 0, misses = 0;
};
ThemeImageCacheCounts GetThemeImageCacheCounts();

// Empties every entry without releasing anything (once at start-up) and
// zeroes the counts; 0.
OSStatus InitThemeImageCache();
// Releases every entry's layer and image; 0.
OSStatus FlushThemeImageCache();
// The layer drawn for the theme image at exactly that size and appearance,
// retained; null on a miss.
CGLayerRef FindCachedThemeImageLayer(CFDictionaryRef themeImage, float height, float width,
                                     Boolean graphite);
// Keeps the layer (retained) in the oldest entry.
void StoreThemeImageLayer(CGLayerRef layer, CFDictionaryRef themeImage, float height, float width,
                          Boolean graphite);
