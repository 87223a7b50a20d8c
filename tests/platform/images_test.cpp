// Image decoders: every format decodes, pictures too large are refused from
// their header, truncated and garbage bytes give no image, only regular
// files are read, and icon families written by us read back the same
// through libicns and through our own reader.
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/images/Images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

// A picture of width x height, red rising to the right, half transparent
// in its left half where the format keeps alpha.
Bytes Encode(const char* format, int width, int height, bool alpha = true) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    // Rows may carry padding at their end, so a row is found through the stride and not through
    // width * n. A pixel takes 4 bytes with alpha and 3 without, and alpha is written only where
    // that fourth byte exists.
    int stride = gdk_pixbuf_get_rowstride(pb), n = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            guchar* p = px + y * stride + x * n;
            // Red runs from 0 in the first column to 255 in the last: at width 4 it is 0, 85, 170,
            // 255. The max keeps the divisor at 1 for pictures one pixel wide, which the tall
            // size-limit case needs.
            p[0] = guchar(x * 255 / std::max(1, width - 1));
            p[1] = 40;
            p[2] = 200;
            if (alpha)
                p[3] = x < width / 2 ? 128 : 255;
        }
    gchar* buffer = nullptr;
    gsize size = 0;
    gboolean ok = gdk_pixbuf_save_to_buffer(pb, &buffer, &size, format, nullptr, nullptr);
    g_object_unref(pb);
    // A failed save leaves the result empty instead of ending the test here, so tests whose
    // outcome depends on it check for empty bytes first. The g_free below accepts the null buffer
    // of a failure.
    Bytes out;
    if (ok)
        out.assign(buffer, buffer + size);
    g_free(buffer);
    return out;
}

// A GIF whose logical screen is width x height holding one 1 x 1 image.
Bytes Gif(UInt16 width, UInt16 height) {
    // GIF stores its numbers low byte first: a width of 8193 (0x2001) becomes 0x01, 0x20. Only the
    // logical screen follows the arguments; the one image stays 1 x 1, so a huge screen still
    // costs a few dozen bytes.
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', UInt8(width), UInt8(width >> 8), UInt8(height),
               UInt8(height >> 8), 0x80, 0, 0,
               // two-colour table: red, white
               255, 0, 0, 255, 255, 255,
               // image at (0,0) 1 x 1
               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
               // LZW data: minimum code size 2, one sub-block
               2, 2, 0x44, 0x01, 0,
               // trailer
               0x3B};
    return b;
}

// The size appears only as text in the root element, so a picture of any declared size is equally
// short. The rectangle is given in percent and so fills whatever size is asked for.
Bytes Svg(int width, int height) {
    std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
                    "' height='" + std::to_string(height) +
                    "'><rect width='100%' height='100%' fill='#ff0000'/></svg>";
    return Bytes(s.begin(), s.end());
}

// The caller owns the result and holds it in a CGRef unless it expects null. Without a format name
// the decoder has to recognise the bytes by itself; with one, other formats are refused.
CGImageRef Decode(const Bytes& b, const char* format = nullptr) {
    return PXImageCreateFromData(b.data(), b.size(), format);
}

// The row is found in bytes before the cast, because bytes per row may exceed width * 4. The pixel
// is read as one 32-bit word with alpha in the top byte, then red, green and blue. Nothing checks
// x and y, so callers must stay inside the image.
UInt32 PixelAt(CGImageRef image, size_t x, size_t y) {
    auto* row =
        static_cast<const UInt8*>(PXCGImageGetPixels(image)) + y * CGImageGetBytesPerRow(image);
    return reinterpret_cast<const UInt32*>(row)[x];
}

// Pairs the name given to the decoder with a maker of sample bytes. The maker is a plain function
// pointer, so the lambdas in the table must not capture anything.
struct Format {
    const char* name;
    Bytes (*make)(int width, int height);
};

// JPEG and BMP samples are made without alpha. For GIF the two arguments set only the logical
// screen, so its image matches the asked size at 1 x 1 alone.
const Format kFormats[] = {
    {"png", [](int w, int h) { return Encode("png", w, h); }},
    {"jpeg", [](int w, int h) { return Encode("jpeg", w, h, false); }},
    {"tiff", [](int w, int h) { return Encode("tiff", w, h); }},
    {"bmp", [](int w, int h) { return Encode("bmp", w, h, false); }},
    {"ico", [](int w, int h) { return Encode("ico", w, h); }},
    {"gif", [](int w, int h) { return Gif(UInt16(w), UInt16(h)); }},
    {"svg", Svg},
};

} // namespace

TEST(ImageDecoders, EveryFormatDecodesAtItsSize) {
    for (const Format& f : kFormats) {
        // The GIF sample holds a single 1 x 1 image, so it is asked for at side 1, where screen
        // and image agree; the other formats use 16.
        int side = std::strcmp(f.name, "gif") == 0 ? 1 : 16;
        Bytes b = f.make(side, side);
        // Stops on a sample that could not be encoded, so that a missing encoder is not mistaken
        // for a decoder that fails.
        ASSERT_FALSE(b.empty()) << f.name;
        CGRef<CGImageRef> any(Decode(b));
        CGRef<CGImageRef> named(Decode(b, f.name));
        ASSERT_TRUE(any) << f.name;
        ASSERT_TRUE(named) << f.name;
        EXPECT_EQ(CGImageGetWidth(any), size_t(side)) << f.name;
        EXPECT_EQ(CGImageGetHeight(any), size_t(side)) << f.name;
    }
}

TEST(ImageDecoders, PixelsArePremultipliedAlphaFirst) {
    // In a row of 4 the columns 0 and 1 have alpha 128. Green becomes 40 * 128 / 255 = 20 (0x14)
    // and blue 200 * 128 / 255 = 100 (0x64). Column 3 is opaque and keeps 40 (0x28) and 200
    // (0xC8).
    CGRef<CGImageRef> image(Decode(Encode("png", 4, 1)));
    ASSERT_TRUE(image);
    // x = 0: red 0, green 40, blue 200 at alpha 128 -> premultiplied.
    EXPECT_EQ(PixelAt(image, 0, 0), 0x80001464u);
    // x = 3: opaque, red 255.
    EXPECT_EQ(PixelAt(image, 3, 0), 0xFFFF28C8u);
}

TEST(ImageDecoders, AFormatNameRefusesOtherFormats) {
    EXPECT_EQ(Decode(Encode("png", 4, 4), "jpeg"), nullptr);
    EXPECT_EQ(Decode(Encode("jpeg", 4, 4, false), "png"), nullptr);
}

TEST(ImageDecoders, PicturesOverTheSizeLimitsAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool decodes;
    };
    // Most cases break the side limit in one direction with the other side tiny, so the side alone
    // decides. The SVG cases test the pixel total: 8000 x 3000 at 4 bytes is 96,000,000 bytes,
    // over the 67,108,864 that 4096 x 4096 takes exactly.
    const Case cases[] = {
        {"png at the side limit", Encode("png", kPXMaxImageSide, 1), true},
        {"png one over the side limit", Encode("png", kPXMaxImageSide + 1, 1), false},
        {"tall png over the side limit", Encode("png", 1, kPXMaxImageSide + 1), false},
        {"jpeg over the side limit", Encode("jpeg", kPXMaxImageSide + 1, 1, false), false},
        {"tiff over the side limit", Encode("tiff", kPXMaxImageSide + 1, 1), false},
        {"bmp over the side limit", Encode("bmp", kPXMaxImageSide + 1, 1, false), false},
        {"gif screen over the side limit", Gif(kPXMaxImageSide + 1, 1), false},
        {"gif screen of 65535 a side", Gif(0xFFFF, 0xFFFF), false},
        {"svg over the side limit", Svg(kPXMaxImageSide + 1, 10), false},
        {"svg within sides but over 64 MB of pixels", Svg(8000, 3000), false},
        {"svg of 4096 x 4096 is exactly 64 MB", Svg(4096, 4096), true},
    };
    for (const Case& c : cases) {
        // A sample that failed to encode could be refused for being empty, and a case that expects
        // refusal would then pass without testing the limit.
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        CGRef<CGImageRef> image(Decode(c.bytes));
        EXPECT_EQ(bool(image), c.decodes) << c.what;
    }
}

TEST(ImageDecoders, SizeLimitTable) {
    struct Case {
        long w, h;
        bool allowed;
    };
    // Both limits are inclusive. 8192 x 2048 and 4096 x 4096 are both 16,777,216 pixels, or 64 MB
    // at 4 bytes each; one more row or column is refused. 8193 x 1 fails by its side alone, and
    // zero or negative sides are refused too.
    const Case cases[] = {{1, 1, true},       {0, 5, false},       {5, -1, false},
                          {8192, 2048, true}, {8192, 2049, false}, {8193, 1, false},
                          {4096, 4096, true}, {4097, 4096, false}, {1, 8192, true}};
    for (const Case& c : cases)
        EXPECT_EQ(PXImageSizeAllowed(c.w, c.h), c.allowed) << c.w << " x " << c.h;
}

TEST(ImageDecoders, TruncatedAndGarbageBytesGiveNoImage) {
    for (const Format& f : kFormats) {
        Bytes whole = f.make(8, 8);
        // The cuts leave nothing, one byte, eight bytes (for PNG exactly its signature) and half
        // the file. The min below keeps the end iterator inside a sample shorter than the wanted
        // cut.
        for (size_t keep : {size_t(0), size_t(1), size_t(8), whole.size() / 2}) {
            Bytes cut(whole.begin(), whole.begin() + long(std::min(keep, whole.size())));
            CGRef<CGImageRef> image(Decode(cut, f.name));
            // A truncated picture may still show its decoded part; it must
            // never be larger than declared.
            if (image) {
                EXPECT_LE(CGImageGetWidth(image), 8u) << f.name << " cut to " << keep;
                EXPECT_LE(CGImageGetHeight(image), 8u) << f.name << " cut to " << keep;
            }
        }
    }
    Bytes garbage(4096);
    // The filler is computed, not random, so a failure comes back on every run. It starts 0x00,
    // 0xDD, 0xBB: for i = 1, 7919 >> 3 is 989, whose low byte is 0xDD.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = UInt8(i * 7919 >> 3);
    EXPECT_EQ(Decode(garbage), nullptr);
    EXPECT_EQ(PXImageCreateFromIconFamilyData(garbage.data(), garbage.size()), nullptr);
    EXPECT_EQ(PXImageCreateFromPDFData(garbage.data(), garbage.size()), nullptr);
}

TEST(ImageDecoders, OnlyRegularFilesAreRead) {
    // A writable array is needed, since mkdtemp replaces the X characters in place; afterwards dir
    // holds the real folder name that the paths below build on.
    char dir[] = "/tmp/px-images-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string picture = std::string(dir) + "/p.png", fifo = std::string(dir) + "/fifo",
                link = std::string(dir) + "/link.png";
    Bytes png = Encode("png", 3, 2);
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before anything below reads them.
    std::ofstream(picture, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(picture.c_str(), link.c_str()), 0);

    CGRef<CGImageRef> fromFile(PXImageCreateFromFile(picture.c_str(), nullptr));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(CGImageGetWidth(fromFile), 3u);
    // A link that leads to a regular file is accepted: what counts is the file at its end, not the
    // link itself.
    CGRef<CGImageRef> throughLink(PXImageCreateFromFile(link.c_str(), "png"));
    EXPECT_TRUE(throughLink);
    // A pipe would block the reader; a folder is no picture.
    EXPECT_EQ(PXImageCreateFromFile(fifo.c_str(), nullptr), nullptr);
    EXPECT_EQ(PXImageCreateFromFile(dir, nullptr), nullptr);
    Bytes got;
    // The size limit is inclusive. A limit one byte below the file's length refuses the read
    // outright, while a limit of exactly that length returns the whole content.
    EXPECT_FALSE(PXReadRegularFile(picture.c_str(), png.size() - 1, &got));
    EXPECT_TRUE(PXReadRegularFile(picture.c_str(), png.size(), &got));
    EXPECT_EQ(got, png);

    // The entries go first, since rmdir removes only an empty folder.
    unlink(picture.c_str());
    unlink(fifo.c_str());
    unlink(link.c_str());
    rmdir(dir);
}

// ---- Icon families ----

namespace {

// Builds a family from element types and data sizes: an 8-byte header, then for each element its
// type, its length and data bytes of 0xFF. {"ICN#", 256} gives an element of 264 bytes and a
// family of 272.
Bytes IconFamily(std::initializer_list<std::pair<const char*, size_t>> elements) {
    Bytes b = {'i', 'c', 'n', 's', 0, 0, 0, 0};
    for (auto [type, size] : elements) {
        // An element's length counts its own 8 bytes of type and length as well as its data, and
        // is stored high byte first: 264 becomes 00 00 01 08.
        UInt32 len = UInt32(size + 8);
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), {UInt8(len >> 24), UInt8(len >> 16), UInt8(len >> 8), UInt8(len)});
        b.insert(b.end(), size, 0xFF);
    }
    // The total is known only once the elements are in place, so it is written over the four zero
    // bytes left after 'icns'. It includes the family header.
    UInt32 total = UInt32(b.size());
    for (int i = 0; i < 4; ++i)
        b[size_t(4 + i)] = UInt8(total >> (24 - 8 * i));
    return b;
}

} // namespace

TEST(IconFamilies, ShownAtTheLargestSizeTheyHoldDataFor) {
    struct Case {
        const char* what;
        Bytes family;
        int side;
    };
    // The data sizes match the sides: ICN# holds 32 x 32 one-bit pixels twice (256 bytes), ics#
    // the same at 16 (64 bytes), l8mk one byte per pixel at 32 and t8mk at 128. In the third case
    // the mask alone raises the side to 128, although the only icon is 16 wide.
    const Case cases[] = {
        {"ICN# only", IconFamily({{"ICN#", 256}}), 32},
        {"l8mk mask", IconFamily({{"ICN#", 256}, {"l8mk", 1024}}), 32},
        {"t8mk mask with a small icon", IconFamily({{"ics#", 64}, {"t8mk", 16384}}), 128},
        {"none of the four kinds", IconFamily({{"ics#", 64}}), 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PXIconFamilyDisplaySide(c.family.data(), c.family.size()), c.side) << c.what;
        CGRef<CGImageRef> image(PXImageCreateFromIconFamilyData(c.family.data(), c.family.size()));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(CGImageGetWidth(image), size_t(c.side)) << c.what;
        EXPECT_EQ(CGImageGetHeight(image), size_t(c.side)) << c.what;
    }
}

// The program's own icons hold one 128-pixel PNG element ('ic07', here
// with 16-bit grey and alpha pixels).
TEST(IconFamilies, APNGElementGivesItsImage) {
    std::ifstream in(PX_SOURCE_DIR "/resources/bundle/LeftArrow.icns", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const Bytes family((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty vector and stops here. 16 bytes is just a family
    // header and one element header, with no data.
    ASSERT_GT(family.size(), 16u);
    EXPECT_EQ(PXIconFamilyDisplaySide(family.data(), family.size()), 128);
    CGRef<CGImageRef> image(PXImageCreateFromIconFamilyData(family.data(), family.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(CGImageGetWidth(image), 128u);
    EXPECT_EQ(CGImageGetHeight(image), 128u);
}

TEST(IconFamilies, WrittenFamiliesReadBackIdenticallyThroughLibicnsAndOurReader) {
    // The sample's left half has alpha 128 and its right half is opaque, so the round trip covers
    // both a case that rounds and one that must be exact.
    CGRef<CGImageRef> source(Decode(Encode("png", 128, 128)));
    ASSERT_TRUE(source);
    CFRef<CFDataRef> data(PXIconFamilyDataCreateFromImage(source));
    ASSERT_TRUE(data);
    const UInt8* bytes = CFDataGetBytePtr(data);
    size_t length = size_t(CFDataGetLength(data));
    ASSERT_EQ(std::memcmp(bytes, "icns", 4), 0);
    EXPECT_EQ(PXIconFamilyDisplaySide(bytes, length), 128);

    // The first call chooses the element to show by itself; the second is told to take the
    // 128-pixel it32. The comparison below means something only if both end at the same size,
    // hence the width checks before it.
    CGRef<CGImageRef> ours(PXImageCreateFromIconFamilyData(bytes, length));
    CGRef<CGImageRef> libicns(PXIconFamilyCopyElementImage(bytes, length, FourCC("it32")));
    ASSERT_TRUE(ours);
    ASSERT_TRUE(libicns);
    ASSERT_EQ(CGImageGetWidth(ours), 128u);
    ASSERT_EQ(CGImageGetWidth(libicns), 128u);
    // Differences are counted over the 16,384 pixels and checked once, so a mismatch gives one
    // failure with its extent instead of thousands.
    int differing = 0;
    for (size_t y = 0; y < 128; ++y)
        for (size_t x = 0; x < 128; ++x)
            differing += PixelAt(ours, x, y) != PixelAt(libicns, x, y);
    EXPECT_EQ(differing, 0);
    // The colours survive the round trip within rounding of the alpha.
    UInt32 opaque = PixelAt(ours, 127, 5), source127 = PixelAt(source, 127, 5);
    // Column 127 is opaque, so its colours are not scaled by alpha and have to match exactly.
    EXPECT_EQ(opaque, source127);
    UInt32 half = PixelAt(ours, 0, 5);
    EXPECT_EQ(half >> 24, 128u);
    // At alpha 128 the premultiplied blue is 100. Taking the alpha out and multiplying it back in
    // rounds twice and may move the value by one; alpha itself has to stay exact.
    EXPECT_NEAR(double(half & 255), double(PixelAt(source, 0, 5) & 255), 1.0);
    // The smaller elements are there for small displays.
    for (OSType type : {FourCC("il32"), FourCC("is32")}) {
        CGRef<CGImageRef> small(PXIconFamilyCopyElementImage(bytes, length, type));
        EXPECT_TRUE(small) << type;
    }
}

// A side x side image of one opaque colour.
CGImageRef Filled(int side, UInt32 colour) {
    // With null data and 0 bytes per row the context allocates and lays out its own pixels. It is
    // released on return, while the image goes to the caller, who owns it.
    CGRef<CGContextRef> ctx(CGBitmapContextCreate(nullptr, size_t(side), size_t(side), 8, 0,
                                                  nullptr, kCGImageAlphaPremultipliedFirst));
    // The top byte of the colour is ignored and alpha is fixed at 1, so the colours passed in
    // carry 0xFF there to match what is read back.
    CGContextSetRGBFillColor(ctx, ((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0,
                             (colour & 255) / 255.0, 1);
    CGContextFillRect(ctx, CGRect{{0, 0}, {CGFloat(side), CGFloat(side)}});
    return CGBitmapContextCreateImage(ctx);
}

TEST(IconFamilies, EachSideIsWrittenToItsOwnElement) {
    // The four colours differ, so an element filled from the wrong source image shows up as a
    // wrong colour and not only as a wrong size.
    struct Side {
        int side;
        OSType element;
        UInt32 colour;
    } sides[] = {{16, FourCC("is32"), 0xFF102030u},
                 {48, FourCC("ih32"), 0xFF405060u},
                 {256, FourCC("ic08"), 0xFF708090u},
                 {512, FourCC("ic09"), 0xFFA0B0C0u}};
    // held owns the images and images only borrows their pointers, so held has to outlive the call
    // that writes the family. Growth of held moves the owners, not the images they point to.
    std::vector<CGRef<CGImageRef>> held;
    std::vector<CGImageRef> images;
    std::vector<int> sizes;
    for (const Side& s : sides) {
        // The 512 entry is given an image of only 300 pixels. Its element is still expected to be
        // 512 wide, so the writer must scale a source to the size listed for it.
        held.emplace_back(Filled(s.side == 512 ? 300 : s.side, s.colour));
        images.push_back(held.back());
        sizes.push_back(s.side);
    }
    // The two arrays run in parallel: sizes[i] is the side wanted for images[i], and the count of
    // 4 covers both.
    CFRef<CFDataRef> data(PXIconFamilyDataCreateFromImages(images.data(), sizes.data(), 4));
    ASSERT_TRUE(data);
    const UInt8* bytes = CFDataGetBytePtr(data);
    size_t length = size_t(CFDataGetLength(data));
    for (const Side& s : sides) {
        CGRef<CGImageRef> element(PXIconFamilyCopyElementImage(bytes, length, s.element));
        ASSERT_TRUE(element) << s.element;
        EXPECT_EQ(CGImageGetWidth(element), size_t(s.side)) << s.element;
        UInt32 pixel = PixelAt(element, size_t(s.side / 2), size_t(s.side / 2));
        for (int shift : {24, 16, 8, 0}) // the large elements are compressed
            EXPECT_NEAR(double((pixel >> shift) & 255), double((s.colour >> shift) & 255), 2.0)
                << s.element << " channel " << shift;
    }
    // No 32-pixel side was passed in, so there is no il32 element: from a list of images the
    // writer does not derive sizes that were left out.
    EXPECT_FALSE(PXIconFamilyCopyElementImage(bytes, length, FourCC("il32")));
    const int odd[] = {100};
    EXPECT_FALSE(PXIconFamilyDataCreateFromImages(images.data(), odd, 1)) << "no such element";
}

TEST(IconFamilies, BrokenFamiliesGiveNoImage) {
    Bytes good = IconFamily({{"ICN#", 256}});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes lyingLength = good;
    // Byte 7 is the lowest byte of the family length. The real 272 is 0x110, so this makes it
    // 0x1F0, or 496, with only 272 bytes present.
    lyingLength[7] = 0xF0; // declares more than there is
    Bytes hugeElement = IconFamily({{"ICN#", 256}});
    // Past the family's 8 bytes and the element's 4-byte type lies the top byte of the element
    // length: 264 becomes 0x7F000108, over two thousand million.
    hugeElement[8 + 4] = 0x7F; // element length far beyond the family
    // The shortened copies keep the header of the good family, so they still declare 272 bytes
    // while holding 8 or 100.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"cut element", Bytes(good.begin(), good.begin() + 100)},
        {"family length beyond the data", lyingLength},
        {"element length beyond the family", hugeElement},
        {"not a family", Bytes{'P', 'N', 'G', 0, 0, 0, 0, 8}},
    };
    for (const Case& c : cases) {
        CGRef<CGImageRef> image(PXImageCreateFromIconFamilyData(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(image) << c.what;
    }
}

// ---- PDF ----

namespace {
// A one-page document 20 x 10 points with a red square in its left half.
const char kPDF[] = "%PDF-1.4\n"
                    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 20 10] /Contents 4 0 R "
                    ">> endobj\n"
                    "4 0 obj << /Length 25 >> stream\n"
                    "1 0 0 rg 0 0 10 10 re f\n"
                    "endstream endobj\n"
                    "trailer << /Root 1 0 R >>\n"
                    "%%EOF\n";
} // namespace

TEST(PDFImages, FirstPageIsDrawnAtItsSize) {
    // The size leaves out the terminating zero of the literal. The document has no cross-reference
    // table, so its objects have to be found by scanning the text.
    CGRef<CGImageRef> image(PXImageCreateFromPDFData(kPDF, sizeof kPDF - 1));
    ASSERT_TRUE(image);
    EXPECT_EQ(CGImageGetWidth(image), 20u);
    EXPECT_EQ(CGImageGetHeight(image), 10u);
    EXPECT_EQ(PixelAt(image, 2, 5), 0xFFFF0000u);
    // The page gets no white background: where it paints nothing the image stays fully
    // transparent.
    EXPECT_EQ(PixelAt(image, 15, 5) >> 24, 0u);
    std::string huge(kPDF);
    // 11 is the length of the replaced box text. The new one is longer and shifts what follows,
    // which does no harm as the document records no byte offsets. A width of 9000 is over the side
    // limit of 8192.
    huge.replace(huge.find("[0 0 20 10]"), 11, "[0 0 9000 10]");
    EXPECT_EQ(PXImageCreateFromPDFData(huge.data(), huge.size()), nullptr);
}

// ---- Thumbnails ----

namespace {

// A file in a folder of its own, plus the thumbnails put in the cache for it. Its content is no
// picture, so an image returned for it can only come from the cache. The destructor removes the
// file and folder but not the thumbnails; a test that calls Store has to call Clear.
struct ThumbnailFixture {
    std::string dir, file, uri;
    struct stat st;
    ThumbnailFixture() {
        char t[] = "/tmp/px-thumbs-XXXXXX";
        dir = mkdtemp(t);
        file = dir + "/photo.raw";
        std::ofstream(file) << "not really a photo";
        // Taken after the temporary stream has closed, so st holds the final modification time,
        // which Store writes into the thumbnails.
        stat(file.c_str(), &st);
        gchar* u = g_filename_to_uri(file.c_str(), nullptr, nullptr);
        uri = u;
        g_free(u);
    }
    ~ThumbnailFixture() {
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
    // A thumbnail side x side in the cache, made for the file's modification
    // time plus skew.
    std::string Store(const char* sizeName, int side, long skew = 0, const char* forURI = nullptr) {
        // The cache path is derived from the file's URI and the size name. Its folder may not
        // exist yet on a fresh account, so it is made before saving.
        std::string path = PXThumbnailPath(uri.c_str(), sizeName);
        g_mkdir_with_parents(std::string(path, 0, path.rfind('/')).c_str(), 0700);
        GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, true, 8, side, side);
        // The fill colour is given as RGBA, opaque green; read back with alpha first it is
        // 0xFF00FF00.
        gdk_pixbuf_fill(pb, 0x00FF00FF);
        std::string mtime = std::to_string((long long)st.st_mtime + skew);
        // The URI and the time go into the PNG as text entries, and it is these that tie a
        // thumbnail to one file and one version of it. Passing forURI or a skew breaks one tie and
        // leaves the other intact.
        EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, "tEXt::Thumb::URI",
                                    forURI ? forURI : uri.c_str(), "tEXt::Thumb::MTime",
                                    mtime.c_str(), nullptr));
        g_object_unref(pb);
        stored.push_back(path);
        return path;
    }
    std::vector<std::string> stored;
    // unlink removes a link itself and not its target, so a thumbnail moved away and replaced by a
    // link has to be deleted separately.
    void Clear() {
        for (const std::string& p : stored)
            unlink(p.c_str());
        stored.clear();
    }
};

} // namespace

TEST(Thumbnails, CachedThumbnailsOfTheFilesCurrentVersion) {
    ThumbnailFixture f;
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 128, 128), nullptr) << "none kept yet";

    f.Store("normal", 128);
    CGRef<CGImageRef> normal(PXThumbnailCreateForFile(f.file.c_str(), 128, 128));
    ASSERT_TRUE(normal);
    EXPECT_EQ(CGImageGetWidth(normal), 128u);
    EXPECT_EQ(PixelAt(normal, 5, 5), 0xFF00FF00u);
    // The square thumbnail is scaled by the tighter side of the box: 32 / 128 is smaller than 64 /
    // 128, so it becomes 32 x 32 and keeps its shape.
    CGRef<CGImageRef> fitted(PXThumbnailCreateForFile(f.file.c_str(), 64, 32));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(CGImageGetWidth(fitted), 32u) << "scaled down to fit";
    EXPECT_EQ(CGImageGetHeight(fitted), 32u);

    f.Store("large", 256);
    CGRef<CGImageRef> large(PXThumbnailCreateForFile(f.file.c_str(), 200, 200));
    ASSERT_TRUE(large);
    EXPECT_EQ(CGImageGetWidth(large), 200u) << "from the large one, scaled down";
    // Nothing is scaled up: a request for 900 returns the 256-pixel thumbnail at its own size.
    CGRef<CGImageRef> huge(PXThumbnailCreateForFile(f.file.c_str(), 900, 900));
    ASSERT_TRUE(huge);
    EXPECT_EQ(CGImageGetWidth(huge), 256u) << "the largest kept when none is large enough";

    f.Clear();
    // One second of difference in the recorded time is enough to reject the thumbnail, so the
    // comparison is for equality.
    f.Store("normal", 128, 1);
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 128, 128), nullptr)
        << "a thumbnail of another version";
    f.Clear();
    f.Store("normal", 128, 0, "file:///somewhere/else.raw");
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 128, 128), nullptr)
        << "a thumbnail made for another file";
    f.Clear();
    // A link in the cache to a thumbnail kept elsewhere is not followed out.
    std::string elsewhere = f.dir + "/kept-elsewhere.png";
    // The moved thumbnail carries the right URI and time and the link sits at the expected path,
    // so the refusal can come only from its being a link.
    ASSERT_EQ(rename(f.Store("normal", 128).c_str(), elsewhere.c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), f.stored.back().c_str()), 0);
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 128, 128), nullptr)
        << "a link out of the cache";
    f.Clear();
    // Has to go before the fixture is destroyed, or its folder would not be empty and rmdir would
    // fail.
    unlink(elsewhere.c_str());
    EXPECT_EQ(PXThumbnailCreateForFile((f.dir + "/missing").c_str(), 128, 128), nullptr);
}

// ---- QuickDraw pictures ----

namespace {

// Builds the bytes of a picture in order, with numbers high byte first. b is open to the tests so
// that they can append packed rows or a whole embedded file.
struct Pict {
    Bytes b;
    void W16(UInt16 v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); }
    void W32(UInt32 v) {
        W16(UInt16(v >> 16));
        W16(UInt16(v));
    }
    // QuickDraw orders a rectangle top, left, bottom, right, unlike the x, y, width, height of the
    // CG calls.
    void Rect(SInt16 t, SInt16 l, SInt16 bo, SInt16 r) {
        for (SInt16 v : {t, l, bo, r})
            W16(UInt16(v));
    }
    // A version 2 picture of the frame; Finish ends it.
    Pict(SInt16 height, SInt16 width) {
        // The order is fixed by the format: a size word, the frame, the version opcode with its
        // value, then the header opcode with 24 bytes of data. Drawing opcodes may follow only
        // after these.
        W16(0);
        Rect(0, 0, height, width);
        W16(0x0011);
        W16(0x02FF);
        W16(0x0C00);
        b.insert(b.end(), 24, 0);
    }
    void PixMapFields(UInt16 rowBytes, SInt16 h, SInt16 w, UInt16 packType, UInt16 pixelSize,
                      UInt16 cmpCount) {
        // The top bit marks a pixel map as opposed to a one-bit bitmap; the row length is in the
        // bits below, so 10 is written as 0x800A.
        W16(rowBytes | 0x8000);
        Rect(0, 0, h, w);
        W16(0);        // version
        W16(packType); // pack type
        W32(0);        // pack size
        // Horizontal and vertical resolution as 16.16 fixed point: 0x0048 is 72 dots per inch with
        // no fraction.
        W32(0x00480000);
        W32(0x00480000);
        W16(pixelSize == 32 ? 16 : 0); // pixel type
        W16(pixelSize);
        W16(cmpCount);
        W16(8);
        W32(0);
        W32(0);
        W32(0);
    }
    Bytes Finish() {
        // Opcodes of a version 2 picture start at even offsets, so odd-length data is padded
        // before the end opcode. The 5 bytes of packed row in the indexed picture need this.
        // Finish changes b, so call it once per picture.
        if (b.size() & 1)
            b.push_back(0);
        W16(0x00FF);
        return b;
    }
};

} // namespace

TEST(PICTImages, BitmapOpcodesAndEmbeddedImagesAreDrawn) {
    // Direct 32-bit pixels, 3 x 2, unpacked.
    Pict direct(2, 3);
    direct.W16(0x009A);
    direct.W32(0xFF);
    // 3 pixels of 4 bytes make a row of 12 bytes, and pack type 1 means the rows are stored as
    // they are. The two rectangles that follow are source and destination, then comes the transfer
    // mode.
    direct.PixMapFields(12, 2, 3, 1, 32, 3);
    direct.Rect(0, 0, 2, 3);
    direct.Rect(0, 0, 2, 3);
    direct.W16(0);
    const UInt32 px[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF, 0x000000};
    for (UInt32 p : px)
        direct.W32(p);
    Bytes directBytes = direct.Finish();
    CGRef<CGImageRef> image(PXImageCreateFromPICTData(directBytes.data(), directBytes.size()));
    ASSERT_TRUE(image);
    ASSERT_EQ(CGImageGetWidth(image), 3u);
    ASSERT_EQ(CGImageGetHeight(image), 2u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(PixelAt(image, i % 3, i / 3), 0xFF000000u | px[i]) << i;

    // Indexed 8-bit pixels with a colour table, one packed row of 10,
    // drawn into the right half of a picture 20 wide: the left half stays
    // white.
    Pict indexed(1, 20);
    indexed.W16(0x0098);
    indexed.PixMapFields(10, 1, 10, 0, 8, 1);
    indexed.W32(0);
    indexed.W16(0);
    // The table stores its entry count less one. Each entry is an index and three 16-bit
    // components, so entry 0 is red and entry 1 is blue.
    indexed.W16(1); // two entries
    indexed.W16(0), indexed.W16(0xFFFF), indexed.W16(0), indexed.W16(0);
    indexed.W16(1), indexed.W16(0), indexed.W16(0), indexed.W16(0xFFFF);
    indexed.Rect(0, 0, 1, 10);
    // The destination starts at x = 10 while the source starts at 0, so picture column 12 shows
    // source column 2 (red) and column 17 shows source column 7 (blue).
    indexed.Rect(0, 10, 1, 20);
    indexed.W16(0);
    // The leading 4 is the packed length of the row. In PackBits a byte above 0x80 repeats the
    // next one 257 - n times: 0xFC is 252, so 5 times. Two runs of 5 fill the row of 10.
    indexed.b.insert(indexed.b.end(), {4, 0xFC, 0x00, 0xFC, 0x01}); // 5 x 0, 5 x 1
    Bytes indexedBytes = indexed.Finish();
    CGRef<CGImageRef> row(PXImageCreateFromPICTData(indexedBytes.data(), indexedBytes.size()));
    ASSERT_TRUE(row);
    EXPECT_EQ(PixelAt(row, 3, 0), 0xFFFFFFFFu) << "white where the picture draws nothing";
    EXPECT_EQ(PixelAt(row, 12, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(row, 17, 0), 0xFF0000FFu);

    // A QuickTime opcode holding PNG data.
    Pict quicktime(4, 4);
    Bytes png = Encode("png", 4, 4, false);
    quicktime.W16(0x8200);
    // The length covers the six zero bytes as well as the PNG, so the reader has to find the image
    // past the start of the opcode's data.
    quicktime.W32(UInt32(png.size() + 6));
    quicktime.b.insert(quicktime.b.end(), 6, 0);
    quicktime.b.insert(quicktime.b.end(), png.begin(), png.end());
    Bytes qtBytes = quicktime.Finish();
    CGRef<CGImageRef> embedded(PXImageCreateFromPICTData(qtBytes.data(), qtBytes.size()));
    ASSERT_TRUE(embedded);
    EXPECT_EQ(PixelAt(embedded, 3, 0), 0xFFFF28C8u);

    // Lines only: nothing this reader draws.
    Pict line(10, 10);
    // The opcode is valid but its line is not drawn, so the result is null and not a blank white
    // image.
    line.W16(0x0020);
    line.Rect(0, 0, 9, 9);
    Bytes lineBytes = line.Finish();
    EXPECT_EQ(PXImageCreateFromPICTData(lineBytes.data(), lineBytes.size()), nullptr);

    // Every truncation of the pictures, and a frame over the size bounds.
    for (const Bytes* whole : {&directBytes, &indexedBytes, &qtBytes})
        for (size_t keep = 0; keep < whole->size(); ++keep) {
            // A cut picture may give an image or none; what is checked is that it comes back
            // without crashing and is no wider than 20, the widest of the three.
            CGRef<CGImageRef> cut(PXImageCreateFromPICTData(whole->data(), keep));
            if (cut) {
                EXPECT_LE(CGImageGetWidth(cut), 20u);
            }
        }
    Pict huge(1, 9000);
    Bytes hugeBytes = huge.Finish();
    EXPECT_EQ(PXImageCreateFromPICTData(hugeBytes.data(), hugeBytes.size()), nullptr);
}

namespace {

// A stand-in for the desktop's thumbnailer on the test's session bus that
// records the files it is asked for.
struct FakeThumbnailer {
    // uris grows by one for each URI and flavours by one for each call, so the same index fits
    // both only while a call names a single file.
    std::vector<std::string> uris, flavours;
    guint owner = 0, object = 0;
    GDBusConnection* bus = nullptr;
    bool named = false;

    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* params, GDBusMethodInvocation* call,
                     gpointer data) {
        auto* self = static_cast<FakeThumbnailer*>(data);
        if (std::strcmp(method, "Queue") == 0) {
            GVariantIter* uris = nullptr;
            const gchar* flavour = nullptr;
            // The iterator is allocated and must be freed. The strings marked with & belong to
            // params, so they are copied into the vectors before the call returns. Null skips a
            // value that is not needed.
            g_variant_get(params, "(as@as&s&su)", &uris, nullptr, &flavour, nullptr, nullptr);
            const gchar* uri = nullptr;
            while (g_variant_iter_next(uris, "&s", &uri))
                self->uris.push_back(uri);
            g_variant_iter_free(uris);
            self->flavours.push_back(flavour);
        }
        // An invocation must be answered, and this call also consumes it. The handle is 1 for each
        // request, since nothing here looks it up again.
        g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
    }

    FakeThumbnailer() {
        static const char kXml[] =
            "<node><interface name='org.freedesktop.thumbnails.Thumbnailer1'>"
            "<method name='Queue'><arg type='as' direction='in'/><arg type='as' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='u' direction='in'/><arg type='u' direction='out'/></method>"
            "</interface></node>";
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
        static const GDBusInterfaceVTable vtable = {Call, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so a client that sees the name
        // owned also finds the object behind it.
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus)
            object = g_dbus_connection_register_object(
                bus, "/org/freedesktop/thumbnails/Thumbnailer1", info->interfaces[0], &vtable, this,
                nullptr, nullptr);
        // The registration keeps its own reference to the interface description, so the parsed
        // node can be dropped here.
        g_dbus_node_info_unref(info);
        owner = g_bus_own_name_on_connection(
            bus, "org.freedesktop.thumbnails.Thumbnailer1", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, gpointer d) {
                // Runs from the main context once the bus has granted the name, so named turns
                // true only while something iterates that context, as WaitFor does.
                static_cast<FakeThumbnailer*>(d)->named = true;
            },
            nullptr, this, nullptr);
    }
    ~FakeThumbnailer() {
        // Undone in reverse order: name, object, then connection. Both callbacks hold this as
        // their data and must be gone before the struct is.
        if (owner)
            g_bus_unown_name(owner);
        if (object)
            g_dbus_connection_unregister_object(bus, object);
        if (bus)
            g_object_unref(bus);
    }
    // Runs the main context until done holds or a generous bound passes.
    template <typename Done> bool WaitFor(Done done) {
        // The bound is 20 seconds, counted in microseconds on a clock that does not jump when the
        // system time is set.
        gint64 until = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
        while (!done() && g_get_monotonic_time() < until)
            if (!g_main_context_iteration(nullptr, false))
                g_usleep(1000);
        return done();
    }
};

} // namespace

TEST(Thumbnails, AMissingThumbnailIsAskedForOnceWithoutWaiting) {
    FakeThumbnailer thumbnailer;
    ASSERT_TRUE(thumbnailer.bus);
    // A request sent before the name is owned would not reach this object, so the test waits for
    // it first.
    ASSERT_TRUE(thumbnailer.WaitFor([&] { return thumbnailer.named; }));
    ThumbnailFixture f;
    // Both calls return null at once, because the main context is not iterated between them. The
    // second must find the first request still open and add none.
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 200, 200), nullptr);
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 200, 200), nullptr);
    // Requests of earlier tests may arrive as well; this file's comes once.
    auto asked = [&] {
        return std::count(thumbnailer.uris.begin(), thumbnailer.uris.end(), f.uri);
    };
    ASSERT_TRUE(thumbnailer.WaitFor([&] { return asked() > 0; }));
    // Requests go out in order: once a later file's has come, a second one
    // for this file would have come before it.
    ThumbnailFixture later;
    EXPECT_EQ(PXThumbnailCreateForFile(later.file.c_str(), 64, 64), nullptr);
    ASSERT_TRUE(thumbnailer.WaitFor([&] {
        return std::count(thumbnailer.uris.begin(), thumbnailer.uris.end(), later.uri) > 0;
    }));
    EXPECT_EQ(asked(), 1);
    size_t at = size_t(std::find(thumbnailer.uris.begin(), thumbnailer.uris.end(), f.uri) -
                       thumbnailer.uris.begin());
    // 200 is more than the 128 pixels of a normal thumbnail, so the request must be for the large
    // size.
    EXPECT_EQ(thumbnailer.flavours[at], "large");
    // Once the thumbnailer has written it, it is used.
    f.Store("large", 256);
    CGRef<CGImageRef> made(PXThumbnailCreateForFile(f.file.c_str(), 200, 200));
    EXPECT_TRUE(made);
    f.Clear();

    // A file changed since is asked for again: its old thumbnail is stale.
    struct timeval later10[2] = {{time(nullptr) + 10, 0}, {time(nullptr) + 10, 0}};
    // The new time is no longer the one recorded when the fixture was made, so the file counts as
    // a new version. That allows a second request in spite of the rule of asking once.
    ASSERT_EQ(utimes(f.file.c_str(), later10), 0);
    EXPECT_EQ(PXThumbnailCreateForFile(f.file.c_str(), 200, 200), nullptr);
    ASSERT_TRUE(thumbnailer.WaitFor([&] { return asked() == 2; }));
}

namespace {

// A big-endian EXIF block (TIFF) with a camera model and artist in the first
// directory, and the date of taking, exposure and aperture in the EXIF one.
struct ExifBlock {
    Bytes b;
    // High byte first, in agreement with the 'MM' mark that Make puts at the start of the block.
    void U16(UInt16 v) {
        b.push_back(UInt8(v >> 8));
        b.push_back(UInt8(v & 255));
    }
    void U32(UInt32 v) {
        U16(UInt16(v >> 16));
        U16(UInt16(v & 0xFFFF));
    }
    // An entry is 12 bytes. A value of up to 4 bytes sits in the last field itself; a longer one
    // is stored elsewhere and the field holds its offset from the start of the block.
    void Entry(UInt16 tag, UInt16 type, UInt32 count, UInt32 value) {
        U16(tag);
        U16(type);
        U32(count);
        U32(value);
    }
    // Offsets: first directory 8 (3 entries, to 50), EXIF directory 50 (3
    // entries, to 92), model 92 (12), date 104 (20), exposure 124 (8),
    // aperture 132 (8). modelAt and exifAt may point elsewhere.
    static ExifBlock Make(UInt32 modelAt = 92, UInt32 exifAt = 50, UInt32 apertureDenominator = 2) {
        ExifBlock e;
        e.b = {'M', 'M'};
        // After the 8-byte header a directory takes 2 bytes of count, 3 entries of 12 and 4 for
        // the next directory's offset: 42 bytes. So 8 leads to 50 and 50 to 92, and an added entry
        // would shift every fixed offset.
        e.U16(42);
        e.U32(8);
        e.U16(3);
        e.Entry(0x0110, 2, 12, modelAt);
        e.Entry(0x013B, 2, 4, 0x4A6F0000); // "Jo" inline
        e.Entry(0x8769, 4, 1, exifAt);
        e.U32(0);
        e.U16(3);
        e.Entry(0x9003, 2, 20, 104);
        e.Entry(0x829A, 5, 1, 124);
        e.Entry(0x9202, 5, 1, 132);
        e.U32(0);
        const char model[] = "Pelorix Cam", date[] = "2021:03:04 05:06:07";
        // The copies include the terminating zero, 11 + 1 and 19 + 1 bytes, to match the counts in
        // the entries.
        e.b.insert(e.b.end(), model, model + 12);
        e.b.insert(e.b.end(), date, date + 20);
        // Rational values are a numerator and a denominator: exposure 1/250 and aperture 5/2 =
        // 2.5. A denominator of 0 leaves the aperture without a value.
        e.U32(1);
        e.U32(250);
        e.U32(5);
        e.U32(apertureDenominator);
        return e;
    }
};

// The JPEG with the block as its Exif segment, right after its start.
Bytes JPEGWithExif(const Bytes& tiff) {
    // The segment length counts its own 2 bytes, the 6 bytes of "Exif" with two zeros, and the
    // block: 140 + 8 = 148. Inserting at 2 puts the segment behind the two-byte start marker.
    Bytes jpeg = Encode("jpeg", 8, 8, false);
    Bytes segment = {0xFF,
                     0xE1,
                     UInt8((tiff.size() + 8) >> 8),
                     UInt8((tiff.size() + 8) & 255),
                     'E',
                     'x',
                     'i',
                     'f',
                     0,
                     0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

} // namespace

// What a camera wrote is read from a JPEG's Exif segment; offsets that lead
// outside the block, a directory longer than the block and a zero
// denominator lose only their own values.
TEST(ImageMetadata, ExifValuesAreReadAndDamagedOnesAreLeftOut) {
    struct Case {
        const char* name;
        ExifBlock block;
        size_t keep; // bytes of the block kept (0: all)
        const char* model;
        const char* date;
        double aperture;
    };
    // An unread text is expected empty and an unread aperture -1. A cut at 60 falls inside the
    // EXIF directory and drops the model text at 92, while the artist survives in every case
    // because it is stored in its entry.
    const Case cases[] = {
        {"whole", ExifBlock::Make(), 0, "Pelorix Cam", "2021:03:04 05:06:07", 2.5},
        {"model outside", ExifBlock::Make(0xFFFFFFF0u), 0, "", "2021:03:04 05:06:07", 2.5},
        {"EXIF directory outside", ExifBlock::Make(92, 5000), 0, "Pelorix Cam", "", -1},
        {"zero denominator", ExifBlock::Make(92, 50, 0), 0, "Pelorix Cam", "2021:03:04 05:06:07",
         -1},
        {"cut in the EXIF directory", ExifBlock::Make(), 60, "", "", -1},
    };
    const std::string file = testing::TempDir() + "pelorix-exif.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes tiff = c.block.b;
        if (c.keep)
            tiff.resize(c.keep);
        const Bytes jpeg = JPEGWithExif(tiff);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        // A fresh object for each case, so a value left over from the one before cannot hide a
        // missing one.
        PXImageMetadata m;
        ASSERT_TRUE(PXReadImageMetadata(file.c_str(), &m));
        EXPECT_EQ(m.cameraModel, c.model);
        EXPECT_EQ(m.artist, "Jo");
        EXPECT_EQ(m.dateTimeOriginal, c.date);
        EXPECT_DOUBLE_EQ(m.aperture, c.aperture);
        CGRef<CGImageRef> image(PXImageCreateFromFile(file.c_str(), nullptr));
        EXPECT_TRUE(image) << "the picture itself still decodes";
    }
    unlink(file.c_str());
    PXImageMetadata none;
    EXPECT_FALSE(PXReadImageMetadata(file.c_str(), &none));
}

namespace {

// A PNG chunk (its CRC left zero: only the colour reader sees these files).
Bytes PNGChunk(const char* type, const Bytes& data) {
    // A chunk's length counts the data alone, not the type or the CRC: 15 bytes of data give 00 00
    // 00 0F.
    Bytes chunk = {UInt8(data.size() >> 24), UInt8(data.size() >> 16), UInt8(data.size() >> 8),
                   UInt8(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), 4, 0);
    return chunk;
}

// An ICC profile whose only tag is a version 2 description at the offset.
Bytes ICCProfile(const std::string& description, UInt32 offset = 144) {
    // 128 bytes of header, a tag count and one 12-byte tag entry end at 144, the default offset.
    // Another offset changes only the entry; the description stays at 144, so the entry then
    // points elsewhere.
    Bytes icc(128, 0);
    // The tag holds 12 bytes of signature, reserved space and text length, then the text and its
    // zero: 24 bytes for "Pelorix RGB".
    const UInt32 size = UInt32(12 + description.size() + 1);
    for (UInt32 v : {1u, 0x64657363u /* desc */, offset, size})
        for (int shift : {24, 16, 8, 0})
            icc.push_back(UInt8(v >> shift));
    const Bytes head = {'d', 'e', 's', 'c', 0, 0, 0, 0};
    icc.insert(icc.end(), head.begin(), head.end());
    for (int shift : {24, 16, 8, 0})
        icc.push_back(UInt8((description.size() + 1) >> shift));
    icc.insert(icc.end(), description.begin(), description.end());
    icc.push_back(0);
    return icc;
}

// Puts the whole profile in one segment. The length adds 16 to the profile: 2 for itself, 12 for
// the name with its zero, and 2 for the part number and part count, both 1.
Bytes JPEGWithICC(const Bytes& icc) {
    Bytes jpeg = Encode("jpeg", 8, 8, false);
    const size_t length = icc.size() + 16;
    Bytes segment = {0xFF, 0xE2, UInt8(length >> 8), UInt8(length & 255)};
    const char name[] = "ICC_PROFILE";
    segment.insert(segment.end(), name, name + sizeof name);
    segment.push_back(1);
    segment.push_back(1);
    segment.insert(segment.end(), icc.begin(), icc.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// The JPEG with its frame header claiming that many components.
Bytes JPEGWithComponents(UInt8 components) {
    Bytes jpeg = Encode("jpeg", 8, 8, false);
    // The search starts behind the start marker, and the bound keeps i + 9 inside the data. From
    // the marker, 2 bytes of marker, 2 of length, 1 of precision and 4 of height and width lead to
    // the component count at 9. The rest is left as encoded, so the file suits only a reader of
    // headers.
    for (size_t i = 2; i + 10 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 9] = components;
            break;
        }
    return jpeg;
}

// The 8-byte signature plus the IHDR chunk: 4 of length, 4 of type, 13 of data and 4 of CRC. IHDR
// must come first, so this is the earliest place for another chunk.
constexpr size_t kAfterIHDR = 33;

Bytes PNGWith(const Bytes& chunk) {
    Bytes png = Encode("png", 8, 8);
    png.insert(png.begin() + kAfterIHDR, chunk.begin(), chunk.end());
    return png;
}

// Header data starts at 16, and behind 8 bytes of width and height come the depth at 24 and the
// colour type at 25. Pixels and CRC still describe the encoded picture, so only the header can be
// read from this.
Bytes GreyPNG16() {
    Bytes png = Encode("png", 8, 8);
    png[24] = 16; // bit depth
    png[25] = 0;  // grey
    return png;
}

} // namespace

// A picture's colour model, component depth and profile name come from its
// own header; a profile whose description lies outside it names nothing.
TEST(ImageMetadata, TheColourComesFromThePicturesOwnHeader) {
    struct Case {
        const char* name;
        Bytes file;
        const char* model;
        long depth;
        const char* profile;
    };
    // The profile name, its zero, the compression method and one byte where the profile would be.
    // There is no whole profile to unpack, so the name has to come from the chunk itself.
    const Bytes iccName = {'P', 'e', 'l', 'o', 'r', 'i', 'x', ' ', 'G', 'r', 'e', 'y', 0, 0, 0x78};
    // JPEG models follow the component count: 1 is grey, 3 RGB and 4 CMYK. Alpha does not show in
    // the PNG's model. A profile that cannot be located costs only its name; model and depth are
    // still reported.
    const Case cases[] = {
        {"PNG", Encode("png", 8, 8), "RGB", 8, ""},
        {"PNG, grey, 16 bits", GreyPNG16(), "Gray", 16, ""},
        {"PNG with a named profile", PNGWith(PNGChunk("iCCP", iccName)), "RGB", 8, "Pelorix Grey"},
        {"PNG in sRGB", PNGWith(PNGChunk("sRGB", {0})), "RGB", 8, "sRGB IEC61966-2.1"},
        {"JPEG", Encode("jpeg", 8, 8, false), "RGB", 8, ""},
        {"JPEG, grey", JPEGWithComponents(1), "Gray", 8, ""},
        {"JPEG, CMYK", JPEGWithComponents(4), "CMYK", 8, ""},
        {"JPEG with a profile", JPEGWithICC(ICCProfile("Pelorix RGB")), "RGB", 8, "Pelorix RGB"},
        {"JPEG, profile outside", JPEGWithICC(ICCProfile("Pelorix RGB", 5000)), "RGB", 8, ""},
    };
    // The name has no extension, so the kind of picture has to be told from its content. Each case
    // overwrites the same file.
    const std::string file = testing::TempDir() + "pelorix-colour";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
        PXImageMetadata m;
        ASSERT_TRUE(PXReadImageMetadata(file.c_str(), &m));
        EXPECT_EQ(m.colorModel, c.model);
        EXPECT_EQ(m.depth, c.depth);
        EXPECT_EQ(m.profileName, c.profile);
    }
    const Bytes bmp = Encode("bmp", 8, 8, false);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    PXImageMetadata none;
    // BMP is a picture the decoders accept, yet it gives false here, so a failure to read metadata
    // does not mean that the file is no image.
    EXPECT_FALSE(PXReadImageMetadata(file.c_str(), &none)) << "a picture without such a header";
    unlink(file.c_str());
}
