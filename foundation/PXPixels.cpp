// Pixel operations on offscreen worlds, worked in place on the pixels.
#include "foundation/PXPixels.h"

#include "foundation/PXErrors.h"
#include "platform/memory/Memory.h"
#include "settings/PXColourSets.h"

#include <cmath>
#include <cstring>

namespace {

// Edits the pixels of offscreen worlds directly: a world is first turned into a plain view of
// address, row size, bounds and depth, and a depth test then decides whether the loops run.
// Channel sums in the blends are worked out at 256 times their size, shifted by about half the
// range, clamped and brought back to bytes. The ripple mixes a displaced source into its
// destination a little per call, so its look builds up over many frames and depends on the phase
// and amplitude kept in gRipple between them. Swatch icons are cached by texture number, filled on
// first request and redrawn in place afterwards.
struct Pixels {
    UInt8* base = nullptr;
    SInt32 rowBytes = 0;
    int width = 0;
    int height = 0;
    SInt16 depth = 0;
    int left = 0;
    int top = 0;
};

// A world without a pix map gives the default view. Its depth of 0 matches neither 8 nor 32, so
// the callers' depth tests turn it away before base is used.
Pixels PixelsOf(GWorldPtr world) {
    Pixels p;
    PixMapHandle pm = GetGWorldPixMap(world);
    if (!pm)
        return p;
    Rect bounds;
    GetPixBounds(pm, &bounds);
    p.base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    p.rowBytes = GetPixRowBytes(pm);
    p.width = bounds.right - bounds.left;
    p.height = bounds.bottom - bounds.top;
    p.depth = GetPixDepth(pm);
    p.left = bounds.left;
    p.top = bounds.top;
    return p;
}

// Rows are stepped in bytes, since rowBytes may include padding, and only then is x counted in
// whole pixels. Nothing is checked here: x and y count from 0 at the top left of the pixels, not
// from the bounds, and must lie inside.
UInt32* Pixel32(const Pixels& p, int x, int y) {
    return reinterpret_cast<UInt32*>(p.base + ptrdiff_t(y) * p.rowBytes) + x;
}
UInt8* Pixel8(const Pixels& p, int x, int y) {
    return p.base + ptrdiff_t(y) * p.rowBytes + x;
}

int Red(UInt32 px) {
    return int((px >> 16) & 0xFF);
}
int Green(UInt32 px) {
    return int((px >> 8) & 0xFF);
}
int Blue(UInt32 px) {
    return int(px & 0xFF);
}
// Each channel must already be 0 to 255; a larger or negative value would spill into the bits of
// its neighbours.
UInt32 Opaque(int r, int g, int b) {
    return 0xFF000000u | (UInt32(r) << 16) | (UInt32(g) << 8) | UInt32(b);
}

int Clamp16(int v) {
    return v < 0 ? 0 : (v > 65535 ? 65535 : v);
}

// Luminance on channels scaled by 256, in single precision, G term first
// (the order the grey conversion and the swatches use).
int ScaledLuminanceGFirst(UInt32 px) {
    // Each addition rounds to a float, so the order of the terms can change the last unit of the
    // truncated result. Pure green 255 gives 46688, which the callers' shift by 8 turns into 182.
    float sum = 0.7152f * float(Green(px) * 256);
    sum = sum + 0.2126f * float(Red(px) * 256);
    sum = sum + 0.0722f * float(Blue(px) * 256);
    return int(sum);
}

// Luminance on channels scaled by 256, R term first (the blends).
int ScaledLuminance(UInt32 px) {
    float sum = 0.2126f * float(Red(px) * 256);
    sum = sum + 0.7152f * float(Green(px) * 256);
    sum = sum + 0.0722f * float(Blue(px) * 256);
    return int(sum);
}

// The % operator keeps the sign of value, so -3 modulo 10 is first -3 and then becomes 7.
int PositiveModulo(int value, int modulus) {
    int r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// The texture position for destination (x, y) under mode.
void TexturePosition(int x, int y, int ox, int oy, int tw, int th, SInt16 mode, int* tx, int* ty) {
    if (mode == kTextureBlendAddMirroredTiles) {
        // The position is found within a pair of tiles, the second reversed. For a tile 4 wide, u
        // from 0 to 7 reads columns 0, 1, 2, 3, 3, 2, 1, 0, so neighbouring tiles meet without a
        // seam.
        int u = (x + ox) % (2 * tw), v = (y + oy) % (2 * th);
        *tx = u >= tw ? 2 * tw - u - 1 : u;
        *ty = v >= th ? 2 * th - v - 1 : v;
        return;
    }
    *tx = (x + ox) % tw;
    *ty = (y + oy) % th;
    // Here every tile is reversed the same way, unlike the mirrored pair above: a tile 4 wide
    // reads 3, 2, 1, 0, 3, 2, 1, 0.
    if (mode == kTextureBlendAddMirroredAcross || mode == kTextureBlendAddMirroredBoth)
        *tx = tw - 1 - *tx;
    if (mode == kTextureBlendAddMirroredDown || mode == kTextureBlendAddMirroredBoth)
        *ty = th - 1 - *ty;
}

// Taking off half the range makes a mid-grey texel neutral: 128 over 100 gives 58368 - 32767 =
// 25601, which is 100 again. A texel of 255 over 200 passes the top and is clamped to 255.
int AddChannel(int t, int d) {
    return Clamp16((t + d) * 256 - 32767) >> 8;
}

UInt32 Blend32(UInt32 texel, UInt32 dest, SInt16 mode) {
    if (mode == kTextureBlendReplace)
        return texel;
    int t[3] = {Red(texel), Green(texel), Blue(texel)};
    int d[3] = {Red(dest), Green(dest), Blue(dest)};
    int out[3];
    // Signed distance of the texel's brightness from the middle: a dark texel makes it negative
    // and so darkens the destination.
    int textureL = ScaledLuminance(texel) - 32767;
    int destL = ScaledLuminance(dest);
    for (int c = 0; c < 3; ++c) {
        switch (mode) {
        case kTextureBlendSubtract:
            // The difference is centred on half the range, so a texel of 127 over 100 gives -6912
            // + 32767 = 25855, which is 100.
            out[c] = Clamp16((d[c] - t[c]) * 256 + 32767) >> 8;
            break;
        case kTextureBlendAddBrightness:
            // The same amount goes to all three channels, so the destination keeps its colour
            // differences until a channel is clamped. A black texel over 200 gives 51200 - 32767 =
            // 18433, which is 72.
            out[c] = Clamp16(textureL + d[c] * 256) >> 8;
            break;
        case kTextureBlendTakeColour:
            // The roles are swapped: the destination gives only its luminance, and the differences
            // between channels come from the texel.
            out[c] = Clamp16(destL + t[c] * 256 - 32767) >> 8;
            break;
        case kTextureBlendAverage:
            // The mean of two bytes cannot leave 0 to 255, so no clamp is needed: 255 and 100 give
            // 177.
            out[c] = (((t[c] + d[c]) * 256) >> 1) >> 8;
            break;
        default: // add and its mirrored forms
            out[c] = AddChannel(t[c], d[c]);
            break;
        }
    }
    return Opaque(out[0], out[1], out[2]);
}

UInt32 Blend8(UInt8 index, UInt32 dest, SInt16 mode) {
    // Indexes run from white at 0 to black at 255, the reverse of channel values.
    int g = 255 - index;
    if (mode == kTextureBlendReplace)
        return Opaque(g, g, g);
    if (mode == kTextureBlendTakeColour) {
        // A grey texel has no colour to give, so one value, from its level and the destination's
        // luminance, serves all three channels.
        int grey = Clamp16(g * 256 + ScaledLuminance(dest) - 32767) >> 8;
        return Opaque(grey, grey, grey);
    }
    int d[3] = {Red(dest), Green(dest), Blue(dest)};
    int out[3];
    for (int c = 0; c < 3; ++c) {
        // Subtracting the grey level is done by adding its complement, which is index itself:
        // index 128 over 100 gives 25601 >> 8 = 100. Brightness mode falls to the last branch,
        // because a grey level already is its own brightness.
        if (mode == kTextureBlendSubtract)
            out[c] = Clamp16(index * 256 - 32767 + d[c] * 256) >> 8;
        else if (mode == kTextureBlendAverage)
            out[c] = (((g + d[c]) * 256) >> 1) >> 8;
        else
            out[c] = Clamp16(g * 256 - 32767 + d[c] * 256) >> 8;
    }
    return Opaque(out[0], out[1], out[2]);
}

// ---- Ripple state ----
struct RippleState {
    // A phase lower than this one is taken as the start of a new cycle.
    UInt16 lastPhase = 0;
    Boolean growing = 1;
    // Column of the tables, one less than the amplitude in pixels: index 1 moves pixels by up to
    // 2.
    SInt16 amplitudeIndex = 1;
    Boolean tablesBuilt = 0;
    SInt8 sine[360][8];
    SInt8 cosine[360][8];
};
// One state serves every ripple, so frames drawn for different destinations advance the same
// amplitude.
RippleState gRipple;

void BuildRippleTables() {
    for (int angle = 0; angle < 360; ++angle) {
        double radians = double(angle) * M_PI / 180.0;
        for (int a = 1; a <= 8; ++a) {
            // Truncation goes towards zero, which keeps both directions equal: amplitude 8 gives 5
            // at 45 degrees and -5 at 225.
            gRipple.sine[angle][a - 1] = SInt8(std::trunc(a * std::sin(radians)));
            gRipple.cosine[angle][a - 1] = SInt8(std::trunc(a * std::cos(radians)));
        }
    }
    gRipple.tablesBuilt = 1;
}

// From the reset state the index goes 2, 3 and so on to 7, stays at 7 for one more step while the
// direction turns, falls to 0, then goes to 1 and grows again. It must stay within 0 to 7, the
// columns of the tables.
void StepAmplitude() {
    if (gRipple.growing) {
        if (++gRipple.amplitudeIndex > 7) {
            gRipple.amplitudeIndex = 7;
            gRipple.growing = 0;
        }
    } else if (--gRipple.amplitudeIndex < 0) {
        gRipple.amplitudeIndex = 1;
        gRipple.growing = 1;
    }
}

// Reflects a displaced coordinate back into the world. A world narrower than
// the ripple's amplitude can still leave it outside after one reflection, so
// the result is then held at the nearest edge.
int Reflect(int n, int size) {
    // With size 10, -3 becomes 3, while 10 becomes 9 and 11 becomes 8: the left reflection does
    // not repeat the edge pixel, the right one does.
    if (n < 0)
        n = -n;
    if (n >= size)
        n = 2 * size - n - 1;
    return n < 0 ? 0 : (n >= size ? size - 1 : n);
}

// ---- Swatch icons ----
Handle gSwatchIcons[17] = {};

// Our colour-icon layout: a small header, the 256-entry grey table (8 bytes
// of header, 8 bytes an entry: value, red, green, blue), then the 32 x 16
// pixel bytes, which end the icon.
constexpr Size kSwatchHeaderSize = kTextureSwatchPixelOffset - (8 + 256 * 8);

// Writing the bytes singly gives the same icon layout whatever the byte order of the machine.
void PutBigEndian16(UInt8* p, UInt16 v) {
    p[0] = UInt8(v >> 8);
    p[1] = UInt8(v);
}

Handle MakeSwatchIcon() {
    Handle icon = NewHandleClear(kTextureSwatchIconSize);
    if (!icon)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*icon);
    PutBigEndian16(bytes + 0, 32); // row bytes of the image
    PutBigEndian16(bytes + 2, 16); // height
    PutBigEndian16(bytes + 4, 32); // width
    PutBigEndian16(bytes + 6, 8);  // depth
    // The table starts at 2266 - 2056 = 210 and ends exactly where the pixels begin. Header bytes
    // not set here stay zero from NewHandleClear.
    UInt8* table = bytes + kSwatchHeaderSize;
    PutBigEndian16(table + 6, 255); // last entry index
    for (int i = 0; i < 256; ++i) {
        UInt8* entry = table + 8 + i * 8;
        // Multiplying by 257 spreads 0 to 255 over the full 16 bits: index 0 gives 65535 and index
        // 255 gives 0.
        UInt16 level = UInt16(65535 - i * 257);
        PutBigEndian16(entry, UInt16(i));
        PutBigEndian16(entry + 2, level);
        PutBigEndian16(entry + 4, level);
        PutBigEndian16(entry + 6, level);
    }
    UInt8* pixels = bytes + kTextureSwatchPixelOffset;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 32; ++c)
            pixels[r * 32 + c] = (r == 0 || r == 15 || c == 0 || c == 31) ? 255 : 127;
    return icon;
}

void FillSwatch(UInt8* pixels, UInt8 index) {
    for (int r = 1; r <= 14; ++r)
        for (int c = 1; c <= 30; ++c)
            pixels[r * 32 + c] = index;
}

// The texture is tiled at full size, not scaled, so a large one shows only its top left 30 x 14
// pixels. 8-bit indexes are copied as they are; 32-bit pixels become 255 minus their luminance, so
// pure green, 182, is stored as 73.
void DrawSwatch(UInt8* pixels, GWorldPtr texture) {
    Pixels t = PixelsOf(texture);
    if (t.depth != 8 && t.depth != 32)
        return;
    for (int r = 1; r <= 14; ++r)
        for (int c = 1; c <= 30; ++c) {
            int ty = (r - 1) % t.height, tx = (c - 1) % t.width;
            if (t.depth == 8)
                pixels[r * 32 + c] = *Pixel8(t, tx, ty);
            else
                pixels[r * 32 + c] = UInt8(255 - (ScaledLuminanceGFirst(*Pixel32(t, tx, ty)) >> 8));
        }
}

} // namespace

void InvertGWorld(GWorldPtr world) {
    Pixels p = PixelsOf(world);
    if (p.depth != 32)
        return;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            UInt32* px = Pixel32(p, x, y);
            *px = Opaque(255 - Red(*px), 255 - Green(*px), 255 - Blue(*px));
        }
}

void ConvertGWorldToGrayscale(GWorldPtr world) {
    Pixels p = PixelsOf(world);
    if (p.depth != 32)
        return;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            UInt32* px = Pixel32(p, x, y);
            int r = Red(*px), g = Green(*px), b = Blue(*px);
            // Pixels already grey skip the float arithmetic, whose truncation could darken them by
            // one; only their alpha changes.
            if (r == g && g == b) {
                *px = Opaque(r, g, b);
                continue;
            }
            int grey = (ScaledLuminanceGFirst(*px) & 0xFFFF) >> 8;
            *px = Opaque(grey, grey, grey);
        }
}

Boolean IsGWorldGrayscale(GWorldPtr world) {
    Pixels p = PixelsOf(world);
    // Any depth but 32 is answered without looking at pixels: 8-bit worlds hold nothing but greys,
    // and the rest count as not grey.
    if (!p.base || p.depth != 32)
        return p.depth == 8;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            UInt32 px = *Pixel32(p, x, y);
            if (Red(px) != Green(px) || Red(px) != Blue(px))
                return false;
        }
    return true;
}

void BlendTextureIntoGWorld(GWorldPtr texture, GWorldPtr destination, SInt16 mode, SInt16 offsetX,
                            SInt16 offsetY) {
    if (!texture || !destination || mode < 0 || mode > 9)
        return;
    Pixels t = PixelsOf(texture), d = PixelsOf(destination);
    if ((t.depth != 32 && t.depth != 8) || d.depth != 32 || t.width <= 0 || t.height <= 0)
        return;
    // Offsets brought into 0 .. 2 x size - 1: the same tile for the plain
    // modes, and the whole mirrored pair for the mirrored tiles.
    int ox = PositiveModulo(offsetX + (d.left - t.left), 2 * t.width);
    // Adding the difference of the bounds lines the tiles up in shared coordinates. The result
    // must not be negative, as TexturePosition uses a plain %: for a height of 16, an offset of -5
    // becomes 27, and row 0 reads texture row 11.
    int oy = PositiveModulo(offsetY + (d.top - t.top), 2 * t.height);
    for (int x = 0; x < d.width; ++x)
        for (int y = 0; y < d.height; ++y) {
            int tx, ty;
            TexturePosition(x, y, ox, oy, t.width, t.height, mode, &tx, &ty);
            UInt32* px = Pixel32(d, x, y);
            *px = t.depth == 32 ? Blend32(*Pixel32(t, tx, ty), *px, mode)
                                : Blend8(*Pixel8(t, tx, ty), *px, mode);
        }
}

void RippleGWorld(GWorldPtr source, GWorldPtr destination, UInt16 phase, Boolean grey) {
    Pixels s = PixelsOf(source), d = PixelsOf(destination);
    if (s.depth != 32 || d.depth != 32 || s.width != d.width || s.height != d.height)
        return;
    if (!gRipple.tablesBuilt)
        BuildRippleTables();
    // The amplitude moves once per cycle, when the phase falls, as from 350 to 10. Repeating a
    // phase changes nothing here, though the frame is still mixed in.
    if (phase != gRipple.lastPhase) {
        if (phase < gRipple.lastPhase)
            StepAmplitude();
        gRipple.lastPhase = phase;
    }
    PixMapHandle pm = GetGWorldPixMap(destination);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Pixels with equal x + y share an angle, so the waves run diagonally. Phase 350 at
            // (20, 5) gives 375, which wraps to 15.
            int k = (phase + x + y) % 360;
            int nx = Reflect(x + gRipple.sine[k][gRipple.amplitudeIndex], s.width);
            int ny = Reflect(y + gRipple.cosine[k][gRipple.amplitudeIndex], s.height);
            UInt32 px = *Pixel32(s, nx, ny);
            if (grey) {
                int g = int(0.0722f * float(Blue(px)) + 0.2126f * float(Red(px)) +
                            0.7152f * float(Green(px)));
                px = Opaque(g, g, g);
            }
            BlendPixelIntoPixMap(pm, reinterpret_cast<Ptr>(d.base), SInt16(x), SInt16(y), px);
        }
}

void ResetRippleState() {
    gRipple.lastPhase = 0;
    gRipple.growing = 1;
    gRipple.amplitudeIndex = 1;
}

SInt16 PXGetRippleAmplitudeIndex() {
    return gRipple.amplitudeIndex;
}
Boolean PXIsRippleGrowing() {
    return gRipple.growing;
}

// The shift drops the fraction, so a rising channel stops 15 short of its target: from 240 towards
// 255 it stays 240. A falling channel does reach its target.
void BlendPixelIntoPixMap(PixMapHandle pixMap, Ptr base, SInt16 x, SInt16 y, UInt32 newPixel) {
    if (!pixMap || !base)
        return;
    auto* px = reinterpret_cast<UInt32*>(base + ptrdiff_t(y) * GetPixRowBytes(pixMap)) + x;
    *px = Opaque((Red(newPixel) + 15 * Red(*px)) >> 4, (Green(newPixel) + 15 * Green(*px)) >> 4,
                 (Blue(newPixel) + 15 * Blue(*px)) >> 4);
}

namespace {

// Draws the swatch of texture n into its icon, from the texture's image when
// it has one (the image is not left cached by it); an icon that is missing
// or not exactly kTextureSwatchIconSize bytes is left alone.
void DrawTextureSwatchIcon(Handle icon, SInt16 n) {
    if (!icon || GetHandleSize(icon) != kTextureSwatchIconSize)
        return;
    auto* pixels = reinterpret_cast<UInt8*>(*icon) + kTextureSwatchPixelOffset;
    GWorldPtr texture = n == 0 ? nullptr : GetTextureGWorld(n, true);
    bool drawnAfresh = false;
    // Only a texture that the first call did not give, but the second did, is disposed of below,
    // after its pixels have been read. One obtained by the first call stays as it was.
    if (n != 0 && !texture) {
        texture = GetTextureGWorld(n, false);
        drawnAfresh = texture != nullptr;
    }
    if (!texture)
        FillSwatch(pixels, 127);
    else
        DrawSwatch(pixels, texture);
    if (drawnAfresh)
        DisposeTextureGWorld(n);
}

} // namespace

// An icon is made and drawn when first asked for: a start, which rebuilds
// the textures, decodes no texture image and keeps no icon for menus that
// may never be shown.
Handle GetTextureSwatchIcon(SInt16 n) {
    // gSwatchIcons has 17 places, so kTextureCount must not exceed 16 unless the array grows with
    // it.
    if (n < 0 || n > kTextureCount)
        return nullptr;
    // When the icon cannot be allocated its place stays null, so the next request tries again.
    if (!gSwatchIcons[n]) {
        gSwatchIcons[n] = MakeSwatchIcon();
        DrawTextureSwatchIcon(gSwatchIcons[n], n);
    }
    return gSwatchIcons[n];
}

// A new icon is drawn as it is made, so the second branch needs no redraw. A number out of range
// does nothing and still gives noErr.
OSStatus UpdateTextureSwatchIcon(SInt16 n) {
    if (n >= 0 && n <= kTextureCount && gSwatchIcons[n])
        DrawTextureSwatchIcon(gSwatchIcons[n], n);
    else
        GetTextureSwatchIcon(n);
    return noErr;
}

OSStatus RebuildTextures() {
    OSStatus err = noErr;
    for (SInt16 n = 0; n <= kTextureCount; ++n) {
        if (!gSwatchIcons[n])
            continue;
        err = UpdateTextureSwatchIcon(n);
        if (ReportError(err, __FILE__, __LINE__))
            break;
    }
    return err;
}

CFDataRef CreatePNGDataFromCGImage(CGImageRef image) {
    return PXCopyImagePNGData(image);
}
