// The picture panes of the program's windows: a picture through a mask is
// whole while active and grey at half strength while not, a mask without a
// picture shows its shape in the dialog text colour; the About animation
// steps only while its window is shown and bounces when clicked, a second
// click starting the bounce again from full height.
#include "foundation/PXPixels.h"
#include "platform/appearance/Appearance.h"
#include "platform/graphics/CGRef.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Layouts.h"
#include "platform/ui/Toolkit.h"
#include "platform/ui/Windows.h"
#include "settingsui/PXAboutPicture2.h"
#include "support/LayoutBundle.h"
#include "support/TestEnvironment.h"
#include "theme/primitives/PXImageSources.h"
#include "windows/DeepPicture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr ResIDT kPictureWindow = 951;
constexpr size_t kSide = 8;

// A kSide-square PNG among the bundle's resources, each pixel from paint.
template <typename Paint> void WritePNG(const std::string& root, const char* name, Paint paint) {
    CGRef<CGColorSpaceRef> space(CGColorSpaceCreateDeviceRGB());
    CGRef<CGContextRef> c(
        CGBitmapContextCreate(nullptr, kSide, kSide, 8, 0, space, kCGImageAlphaPremultipliedFirst));
    for (size_t y = 0; y < kSide; y++)
        for (size_t x = 0; x < kSide; x++)
            reinterpret_cast<UInt32*>(static_cast<UInt8*>(CGBitmapContextGetData(c)) +
                                      y * CGBitmapContextGetBytesPerRow(c))[x] = paint(x);
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(c));
    CFRef<CFDataRef> png(CreatePNGDataFromCGImage(image));
    std::ofstream out(fs::path(root) / "Contents/Resources" / (std::string(name) + ".png"));
    out.write(reinterpret_cast<const char*>(CFDataGetBytePtr(png)), CFDataGetLength(png));
}

// The premultiplied pixel (0xAARRGGBB) of the pane's picture at (x, y) from
// its top-left.
UInt32 PixelOf(LPictureControl* pane, size_t x, size_t y) {
    CGImageRef image = pane->GetImage();
    if (!image)
        return 0;
    const size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    CGRef<CGColorSpaceRef> space(CGColorSpaceCreateDeviceRGB());
    CGRef<CGContextRef> c(
        CGBitmapContextCreate(nullptr, w, h, 8, 0, space, kCGImageAlphaPremultipliedFirst));
    CGContextDrawImage(c, CGRectMake(0, 0, CGFloat(w), CGFloat(h)), image);
    return reinterpret_cast<UInt32*>(static_cast<UInt8*>(CGBitmapContextGetData(c)) +
                                     y * CGBitmapContextGetBytesPerRow(c))[x];
}

class PicturePanesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PXTestDisplayIsThere());
        ASSERT_TRUE(manager_.Start());
        bundle_.LinkProgramResources();
        WritePNG(bundle_.root, "TestRed", [](size_t) { return 0xFFFF0000u; });
        // Black on the left half (shows), white on the right (hides).
        WritePNG(bundle_.root, "TestMask",
                 [](size_t x) { return x < kSide / 2 ? 0xFF000000u : 0xFFFFFFFFu; });
        PXSetBundlePath(bundle_.root.c_str());
        ASSERT_TRUE(PXToolkitInit());
        PXRegisterPaneClass(FourCC("PicW"),
                            [](const PXLayoutObject& o) -> LPane* { return new LLayoutWindow(o); });
        RegisterPicturePanes();
        std::string error;
        window_.reset(PXMakeLayoutWindow(kPictureWindow, &error));
        ASSERT_TRUE(window_) << error;
    }
    void TearDown() override {
        window_.reset();
        PXSetBundlePath(nullptr);
    }
    template <typename Pane> Pane* Find(const char (&id)[5]) {
        return dynamic_cast<Pane*>(window_->FindPaneByID(FourCC(id)));
    }
    void ShowActive() {
        window_->Show();
        window_->Select();
        ASSERT_TRUE(PXTestWaitFor([&] { return IsWindowActive(window_->GetMacWindow()); }));
    }

    PXTestWindowManager manager_;
    LayoutBundle bundle_;
    std::unique_ptr<LLayoutWindow> window_;
};

TEST_F(PicturePanesTest, ADeepPictureIsWholeWhileActiveAndGreyAtHalfStrengthWhileNot) {
    auto* red = Find<TDeepPicture>("Red ");
    auto* mask = Find<TDeepPicture>("Mask");
    ASSERT_TRUE(red && mask);
    EXPECT_FALSE(red->IsDrawnActive()) << "its window is not shown yet";
    ShowActive();
    ASSERT_TRUE(PXTestWaitFor([&] { return red->IsDrawnActive(); }));
    EXPECT_EQ(PixelOf(red, 1, 1), 0xFFFF0000u);

    // The mask's black half in the dialog text colour, its white half empty.
    RGBColor text{};
    ASSERT_EQ(GetThemeTextColor(kThemeTextColorDialogActive, 32, true, &text), noErr);
    const UInt32 shown = PixelOf(mask, 1, 1);
    EXPECT_EQ(shown >> 24, 0xFFu);
    EXPECT_NEAR(double((shown >> 16) & 0xFF), text.red >> 8, 1);
    EXPECT_NEAR(double(shown & 0xFF), text.blue >> 8, 1);
    EXPECT_EQ(PixelOf(mask, kSide - 1, 1) >> 24, 0u);

    // Disabled: red's luminance (54), at half strength.
    red->Disable();
    const UInt32 dim = PixelOf(red, 1, 1);
    EXPECT_NEAR(double(dim >> 24), 128, 1);
    EXPECT_EQ((dim >> 16) & 0xFF, dim & 0xFF) << std::hex << dim;
    EXPECT_NEAR(double(dim & 0xFF), 27, 1) << std::hex << dim;
    // An inactive mask goes half-way to light grey: its shape shows at
    // about half strength.
    mask->Disable();
    EXPECT_NEAR(double(PixelOf(mask, 1, 1) >> 24), 132, 1);
}

TEST_F(PicturePanesTest, TheAnimationStepsWhileShownAndAClickBounces) {
    auto* anim = Find<TAboutPicture2>("Anim");
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->IsRunning()) << "nothing wakes the program while the window is hidden";
    ShowActive();
    ASSERT_TRUE(anim->IsRunning());
    const int first = anim->GetFrameIndex();
    EXPECT_TRUE(PXTestWaitFor([&] { return anim->GetFrameIndex() != first; }));
    // The frame is drawn on black, below the top.
    EXPECT_EQ(PixelOf(anim, 0, 0), 0xFF000000u);

    // Two quick clicks on the picture: the bounce starts, and when its first
    // half ends it starts again from full height rather than going lower.
    Rect r{};
    ASSERT_TRUE(PXTestWaitFor([&] { return PXGetPaneGlobalRect(anim, &r); }));
    Display* display = PXTestOpenDisplay();
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    for (int click = 0; click < 2; click++) {
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
    }
    XSync(display, False);
    XCloseDisplay(display);
    ASSERT_TRUE(PXTestWaitFor([&] { return anim->IsRestartPending(); }))
        << "the clicks reached the picture";
    ASSERT_TRUE(PXTestWaitFor([&] { return !anim->IsRestartPending(); }));
    EXPECT_EQ(anim->GetAmplitude(), 64);
    EXPECT_EQ(anim->GetBounceCount(), 0);
    EXPECT_EQ(anim->GetPeriod(), 8);
    EXPECT_TRUE(PXTestWaitFor([&] { return anim->GetAmplitude() == 42; }));
    EXPECT_EQ(anim->GetPeriod(), 7);
    EXPECT_TRUE(PXTestWaitFor([&] { return !anim->IsBouncing(); }, 10));
    EXPECT_EQ(anim->BounceOffset(), 0);

    window_->Hide();
    EXPECT_FALSE(anim->IsRunning()) << "the animation goes on while nobody sees it";
}

} // namespace
