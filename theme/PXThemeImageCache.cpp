/*
 * Keeps drawn layers in one global array, searched from the start on lookup and filled in rotation
 * on store. A caller that misses draws its own layer and stores it. Initialising forgets entries
 * without releasing them, so it belongs before the first store; flushing is what gives references
 * back.
 */
#include "theme/PXThemeImageCache.h"

namespace {

struct ThemeImageCacheEntry {
    CGLayerRef layer;
    CFDictionaryRef image;
    float height, width;
    Boolean graphite;
};

struct ThemeImageCache {
    ThemeImageCacheEntry entries[kThemeImageCacheSize];
    int next;
    ThemeImageCacheCounts counts;
} gThemeImageCache;

// Cache entries hold raw references (the cache is a plain array cleared by
// assignment), so an entry's release lets go of each itself.
void ReleaseEntry(ThemeImageCacheEntry& entry) {
    if (entry.layer)
        CGLayerRelease(entry.layer);
    CFResetField(entry.image);
    // Clearing the entry keeps the next flush or store from releasing the same layer again.
    entry = ThemeImageCacheEntry{};
}

} // namespace

OSStatus InitThemeImageCache() {
    for (ThemeImageCacheEntry& entry : gThemeImageCache.entries)
        entry = ThemeImageCacheEntry{};
    gThemeImageCache.next = 0;
    gThemeImageCache.counts = ThemeImageCacheCounts{};
    return noErr;
}

ThemeImageCacheCounts GetThemeImageCacheCounts() {
    return gThemeImageCache.counts;
}

OSStatus FlushThemeImageCache() {
    for (ThemeImageCacheEntry& entry : gThemeImageCache.entries)
        ReleaseEntry(entry);
    gThemeImageCache.next = 0;
    return noErr;
}

CGLayerRef FindCachedThemeImageLayer(CFDictionaryRef themeImage, float height, float width,
                                     Boolean graphite) {
    // Sizes must match exactly. CFEqual comes last because it may compare whole dictionaries by
    // content.
    for (const ThemeImageCacheEntry& entry : gThemeImageCache.entries)
        if (entry.image && entry.height == height && entry.width == width &&
            entry.graphite == graphite && themeImage && CFEqual(entry.image, themeImage)) {
            ++gThemeImageCache.counts.hits;
            // The caller's own reference keeps the layer alive if its entry is replaced meanwhile.
            return CGLayerRetain(entry.layer);
        }
    ++gThemeImageCache.counts.misses;
    return nullptr;
}

void StoreThemeImageLayer(CGLayerRef layer, CFDictionaryRef themeImage, float height, float width,
                          Boolean graphite) {
    if (!layer || !themeImage)
        return;
    ThemeImageCacheEntry& entry = gThemeImageCache.entries[gThemeImageCache.next];
    ReleaseEntry(entry);
    entry = {CGLayerRetain(layer), CFDictionaryRef(CFRetain(themeImage)), height, width, graphite};
    // After entry 15 comes (15 + 1) % 16 = 0; hits do not change this order.
    gThemeImageCache.next = (gThemeImageCache.next + 1) % kThemeImageCacheSize;
}
