// A premultiplied picture kept as the runs of its pixels that change what
// it is laid over: clear pixels change nothing and are passed by, opaque
// ones replace what lies there and are copied many at a time, and only the
// partly covering ones (an icon's smoothed edge, a name's ink) are blended.
// Laid over a surface so, a picture gives the pixels cairo's over gives (the
// same blend, rounded the same way) without cairo's cost for each drawing,
// which for an icon or a name of a few thousand pixels is most of it.
#pragma once

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PXOverRuns {
public:
    // The runs of an image surface of premultiplied 32-bit pixels, which
    // they hold (its pixels must not change afterwards); null for another
    // kind of surface, or one whose pixels alternate too often to gain.
    static std::shared_ptr<const PXOverRuns> FromSurface(cairo_surface_t* surface);
    ~PXOverRuns();
    PXOverRuns(const PXOverRuns&) = delete;
    PXOverRuns& operator=(const PXOverRuns&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The memory the runs take beside the picture's pixels.
    size_t Bytes() const {
        return runs_.size() * sizeof(Run) + rowStarts_.size() * sizeof(uint32_t);
    }

    // Lays the picture over cr's target, its top left at the device pixel
    // (left, top), within cr's clip: the pixels filling that box from the
    // picture with the over operator gives. The caller knows over is what cr
    // is to do. False (nothing drawn) where the clip is not of whole pixels
    // or the target not an image of 32-bit pixels with alpha.
    bool OverInto(cairo_t* cr, int left, int top) const;

private:
    PXOverRuns() = default;
    struct Run {
        int x, width;
        bool opaque; // copied; else blended
    };
    void AddRowRuns(const uint32_t* row, int width);
    void LayRows(unsigned char* target, int stride, const int box[4]) const;

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<Run> runs_;
    std::vector<uint32_t> rowStarts_; // where each row's runs begin, and the end
};

// Blends n premultiplied source pixels over n target pixels, as cairo's
// over does.
void PXBlendOver(const uint32_t* source, uint32_t* target, int n);

// Each way of blending this processor offers (four pixels at a time, and
// eight where it can), the one PXBlendOver uses among them: each must give
// the same pixels.
std::vector<void (*)(const uint32_t*, uint32_t*, int)> PXBlendOverWays();
