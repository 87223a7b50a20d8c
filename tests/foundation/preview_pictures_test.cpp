// Preview pictures: text and text files drawn in a preview square, images
// at their size or reduced to it, each read back from its picture data.
#include "foundation/PXPreviewPictures.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct PictureDeleter {
    void operator()(Ptr* picture) const { KillPicture(picture); }
};
using PicturePtr = std::unique_ptr<Ptr, PictureDeleter>;

std::vector<UInt8> Bytes(PicHandle picture) {
    const auto* p = reinterpret_cast<const UInt8*>(*picture);
    return std::vector<UInt8>(p, p + GetHandleSize(picture));
}

// The picture drawn back by the picture reader.
CGImageRef Drawn(PicHandle picture) {
    return PXImageCreateFromPICTData(*picture, size_t(GetHandleSize(picture)));
}

UInt32 PixelAt(CGImageRef image, size_t x, size_t y) {
    auto* row =
        static_cast<const UInt8*>(PXCGImageGetPixels(image)) + y * CGImageGetBytesPerRow(image);
    return reinterpret_cast<const UInt32*>(row)[x];
}

// Pixels darker than mid grey in the rows [top, bottom) of the image.
int DarkPixels(CGImageRef image, size_t top, size_t bottom) {
    int dark = 0;
    for (size_t y = top; y < bottom; ++y)
        for (size_t x = 0; x < CGImageGetWidth(image); ++x)
            dark += (PixelAt(image, x, y) & 0xFF) < 0x80;
    return dark;
}

CGImageRef Filled(int width, int height, UInt32 colour) {
    CGRef<CGContextRef> ctx(CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0,
                                                  nullptr, kCGImageAlphaPremultipliedFirst));
    CGContextSetRGBFillColor(ctx, ((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0,
                             (colour & 255) / 255.0, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, width, height));
    return CGBitmapContextCreateImage(ctx);
}

class PreviewPictures : public testing::Test {
protected:
    void SetUp() override {
        saved = gPrefs.PreviewSize;
        gPrefs.PreviewSize = 128;
        char pattern[] = "/tmp/pelorix-previews-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        gPrefs.PreviewSize = saved;
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    PicturePtr FilePreview(const std::string& name, const std::string& bytes) {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr),
                  noErr);
        return PicturePtr(CreateTextFilePreviewPicture(&ref));
    }
    SInt16 saved = 0;
    std::string folder;
};

TEST_F(PreviewPictures, ImagesAreReducedToThePreviewSize) {
    struct Case {
        int width, height, previewWidth, previewHeight;
    } cases[] = {{512, 256, 128, 64},
                 {256, 512, 64, 128},
                 {300, 300, 128, 128},
                 {100, 50, 100, 50},
                 {1000, 2, 128, 1}};
    for (const Case& c : cases) {
        CGRef<CGImageRef> image(Filled(c.width, c.height, 0xFF2060A0u));
        PicturePtr picture(CreatePreviewPictureFromCGImage(image));
        ASSERT_TRUE(picture) << c.width << "x" << c.height;
        CGRef<CGImageRef> drawn(Drawn(picture.get()));
        ASSERT_TRUE(drawn);
        EXPECT_EQ(CGImageGetWidth(drawn), size_t(c.previewWidth)) << c.width << "x" << c.height;
        EXPECT_EQ(CGImageGetHeight(drawn), size_t(c.previewHeight)) << c.width << "x" << c.height;
        EXPECT_EQ(PixelAt(drawn, 0, 0), 0xFF2060A0u);
    }
}

TEST_F(PreviewPictures, ImagePicturesKeepTheirSizeAndRefuseNothingToDraw) {
    CGRef<CGImageRef> dot(Filled(1, 1, 0xFFC03010u));
    PicturePtr picture(CreatePictureFromCGImage(dot));
    ASSERT_TRUE(picture);
    CGRef<CGImageRef> drawn(Drawn(picture.get()));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(CGImageGetWidth(drawn), 1u);
    EXPECT_EQ(CGImageGetHeight(drawn), 1u);
    EXPECT_EQ(PixelAt(drawn, 0, 0), 0xFFC03010u);
    EXPECT_FALSE(CreatePictureFromCGImage(nullptr));
    EXPECT_FALSE(CreatePreviewPictureFromCGImage(nullptr));
    EXPECT_FALSE(CreateTextPreviewPicture(nullptr));
}

TEST_F(PreviewPictures, TextIsSetInsideThePreviewSquare) {
    PicturePtr picture(CreateTextPreviewPicture(CFSTR("Hello preview")));
    ASSERT_TRUE(picture);
    CGRef<CGImageRef> drawn(Drawn(picture.get()));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(CGImageGetWidth(drawn), 128u);
    ASSERT_EQ(CGImageGetHeight(drawn), 128u);
    EXPECT_GT(DarkPixels(drawn, 3, 20), 20) << "the first line near the top";
    EXPECT_EQ(DarkPixels(drawn, 40, 128), 0) << "one short line only";
    EXPECT_EQ(DarkPixels(drawn, 0, 3), 0) << "the inset stays white";
    for (size_t y = 0; y < 128; ++y)
        for (size_t x : {0, 1, 2, 125, 126, 127})
            ASSERT_EQ(PixelAt(drawn, x, y), 0xFFFFFFFFu) << x << "," << y;
    // A long text fills the square and stops at its bottom inset.
    std::string words;
    while (words.size() < 5000)
        words += "preview words ";
    CFRef<CFStringRef> many(
        CFStringCreateWithCString(nullptr, words.c_str(), kCFStringEncodingUTF8));
    PicturePtr full(CreateTextPreviewPicture(many));
    CGRef<CGImageRef> fullDrawn(Drawn(full.get()));
    ASSERT_TRUE(fullDrawn);
    EXPECT_GT(DarkPixels(fullDrawn, 100, 125), 20);
    EXPECT_EQ(DarkPixels(fullDrawn, 125, 128), 0);
}

TEST_F(PreviewPictures, TextFilesPreviewTheirFirst2048Bytes) {
    std::string text;
    for (int i = 0; text.size() < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    CFRef<CFStringRef> start(CFStringCreateWithBytes(
        nullptr, reinterpret_cast<const UInt8*>(text.data()), 2048, kCFStringEncodingUTF8, false));
    PicturePtr expected(CreateTextPreviewPicture(start));
    PicturePtr long_(FilePreview("long.txt", text));
    ASSERT_TRUE(long_);
    EXPECT_EQ(Bytes(long_.get()), Bytes(expected.get()));

    PicturePtr shortText(CreateTextPreviewPicture(CFSTR("short text")));
    PicturePtr shortFile(FilePreview("short.txt", "short text"));
    ASSERT_TRUE(shortFile);
    EXPECT_EQ(Bytes(shortFile.get()), Bytes(shortText.get()));
    // UTF-16 with its byte-order mark reads as Unicode text.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("short text"))
        utf16 += std::string{c, '\0'};
    PicturePtr unicode(FilePreview("unicode.txt", utf16));
    ASSERT_TRUE(unicode);
    EXPECT_EQ(Bytes(unicode.get()), Bytes(shortText.get()));

    EXPECT_FALSE(FilePreview("empty.txt", ""));
    FSRef none;
    std::memset(&none, 0, sizeof none);
    EXPECT_FALSE(CreateTextFilePreviewPicture(&none));
}

TEST_F(PreviewPictures, ACharacterCutByTheLimitIsLeftOut) {
    // UTF-8 marked by its byte-order mark, with a two-byte character across
    // the 2048th byte.
    std::string text = "\xEF\xBB\xBF" + std::string(2044, 'a') + "\xC3\xA9" + "more";
    PicturePtr cut(FilePreview("cut.txt", text));
    ASSERT_TRUE(cut);
    CFRef<CFStringRef> kept(
        CFStringCreateWithCString(nullptr, std::string(2044, 'a').c_str(), kCFStringEncodingUTF8));
    PicturePtr expected(CreateTextPreviewPicture(kept));
    EXPECT_EQ(Bytes(cut.get()), Bytes(expected.get()));
}

TEST_F(PreviewPictures, APreviewTooLargeForAPictureGivesNone) {
    gPrefs.PreviewSize = 5000;
    EXPECT_FALSE(CreateTextPreviewPicture(CFSTR("words")));
    CGRef<CGImageRef> image(Filled(6000, 10, 0xFF000000u));
    EXPECT_FALSE(CreatePreviewPictureFromCGImage(image));
    EXPECT_FALSE(CreatePictureFromCGImage(image));
}

} // namespace
