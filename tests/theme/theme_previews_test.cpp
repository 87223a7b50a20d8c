// Each shipped theme's preview picture shows that theme: the frame of the
// small dock it pictures is in the theme's own frame colour.
#include "theme_fixture.h"

#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "theme/PXThemeFiles.h"

#include <cmath>

namespace {

class ThemePreviews : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        UseShippedThemes();
    }
};

TEST_F(ThemePreviews, EachPreviewIsInItsThemesFrameColour) {
    // The frame's colour halfway down its left side (x 7, y 56 of 240 x 112):
    // the middle of the theme's frame gradient, not premultiplied.
    struct Case {
        const char* id;
        double red, green, blue, alpha;
    } cases[] = {
        {"example.orrinworks.pelorix.theme.classic", 0.825, 0.825, 0.825, 1},
        {"example.orrinworks.pelorix.theme.night", 0.15, 0.155, 0.175, 1},
        {"example.orrinworks.pelorix.theme.glass", 0.55, 0.65, 0.785, 0.4},
        {"example.orrinworks.pelorix.theme.tabs", 0.98, 0.935, 0.815, 1},
    };
    constexpr double kTolerance = 0.03;
    for (const Case& c : cases) {
        CFRef<CFStringRef> identifier(Str(c.id));
        CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
        ASSERT_TRUE(bundle) << c.id;
        CFStringRef name =
            GetDictionaryString(CFBundleGetInfoDictionary(bundle), CFSTR("PXThemePreview"));
        ASSERT_TRUE(name) << c.id;
        CFRef<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
        std::string path = PXPathOfURL(resources) + "/" + PXStringUTF8(name);
        CGRef<CGImageRef> preview(PXImageCreateFromFile(path.c_str(), "png"));
        ASSERT_TRUE(preview) << path;
        ASSERT_EQ(CGImageGetWidth(preview), 240u);
        auto* row = static_cast<const UInt8*>(PXCGImageGetPixels(preview)) +
                    56 * CGImageGetBytesPerRow(preview);
        UInt32 pixel = reinterpret_cast<const UInt32*>(row)[7];
        double alpha = (pixel >> 24) / 255.0;
        ASSERT_GT(alpha, 0) << c.id;
        auto channel = [&](int shift) { return ((pixel >> shift) & 255) / 255.0 / alpha; };
        EXPECT_NEAR(alpha, c.alpha, kTolerance) << c.id;
        EXPECT_NEAR(channel(16), c.red, kTolerance) << c.id;
        EXPECT_NEAR(channel(8), c.green, kTolerance) << c.id;
        EXPECT_NEAR(channel(0), c.blue, kTolerance) << c.id;
    }
}

} // namespace
