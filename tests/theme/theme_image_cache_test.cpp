// The 16-entry cache of drawn theme images: exact sizes and the appearance
// are part of the key, entries are replaced oldest first, and a flush
// releases what the cache held.
#include "platform/cf/CFRef.h"
#include "theme/PXThemeImageCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the cache directly, without drawing a theme image: small layers are stored under numbered
// dictionaries and looked up again, and only whether a layer comes back is checked. `Store` and
// `Hit` give up their own references at once, so a later hit depends on the cache holding one
// itself. The bitmap context is there to make layers from. Height comes before width in the cache
// calls, the reverse of `CGSizeMake`.
class ThemeImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThemeImageCache();
        space = CGColorSpaceCreateDeviceRGB();
        // 8 pixels of 4 bytes make the 32 bytes of a row.
        context =
            CGBitmapContextCreate(nullptr, 8, 8, 8, 32, space, kCGImageAlphaPremultipliedFirst);
        ASSERT_TRUE(context);
    }
    void TearDown() override {
        // The cached layers go before the context they were made from.
        FlushThemeImageCache();
        CGContextRelease(context);
        CGColorSpaceRelease(space);
    }
    // A distinct theme image (property-list equality tells them apart).
    static CFRef<CFDictionaryRef> Image(int n) {
        CFRef<CFMutableDictionaryRef> d(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        CFRef<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &n));
        CFDictionarySetValue(d, CFSTR("n"), number);
        // Passes the one reference on under the immutable type, without a retain or release.
        return CFRef<CFDictionaryRef>(d.release());
    }
    void Store(CFDictionaryRef image, float h, float w, Boolean graphite) {
        CGLayerRef layer = CGLayerCreateWithContext(context, CGSizeMake(w, h), nullptr);
        ASSERT_TRUE(layer);
        StoreThemeImageLayer(layer, image, h, w, graphite);
        CGLayerRelease(layer);
    }
    bool Hit(CFDictionaryRef image, float h, float w, Boolean graphite) {
        CGLayerRef layer = FindCachedThemeImageLayer(image, h, w, graphite);
        // A found layer comes with a reference for the caller, which has to be released here.
        // After that the pointer is only compared with null.
        if (layer)
            CGLayerRelease(layer);
        return layer != nullptr;
    }
    CGColorSpaceRef space = nullptr;
    CGContextRef context = nullptr;
};

} // namespace

TEST_F(ThemeImageCacheTest, SizeAndAppearanceArePartOfTheKey) {
    auto image = Image(1);
    Store(image, 20, 30, false);
    auto equal = Image(1);
    EXPECT_TRUE(Hit(equal, 20, 30, false));
    EXPECT_FALSE(Hit(image, 20, 30.5f, false));
    EXPECT_FALSE(Hit(image, 20, 30, true));
    EXPECT_FALSE(Hit(Image(2), 20, 30, false));
    // Adds a second entry beside the plain one; both must be found afterwards.
    Store(image, 20, 30, true);
    EXPECT_TRUE(Hit(image, 20, 30, true));
    EXPECT_TRUE(Hit(image, 20, 30, false));
}

TEST_F(ThemeImageCacheTest, TheSeventeenthImageReplacesTheOldestAndAFlushEmptiesAll) {
    std::vector<CFRef<CFDictionaryRef>> images;
    for (int i = 0; i <= kThemeImageCacheSize; ++i) {
        images.push_back(Image(i));
        Store(images.back(), 10, 10, false);
    }
    // Images 0 to 16 were stored, so image 0 has gone and the sixteen from 1 on remain.
    EXPECT_FALSE(Hit(images[0], 10, 10, false));
    for (int i = 1; i <= kThemeImageCacheSize; ++i)
        EXPECT_TRUE(Hit(images[size_t(i)], 10, 10, false)) << i;
    FlushThemeImageCache();
    for (const auto& image : images)
        EXPECT_FALSE(Hit(image, 10, 10, false));
}
