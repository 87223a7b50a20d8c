// The image-layer cache of drawn theme images: 16 entries, each a layer
// holding one theme image drawn at one size and appearance, replaced round
// robin, so that redrawing slots and frames costs one layer copy per image.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

constexpr int kThemeImageCacheSize = 16;

// Empties every entry without releasing anything (once at start-up); 0.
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
