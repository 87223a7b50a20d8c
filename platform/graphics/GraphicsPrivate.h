// The records behind the drawing layer's opaque objects, shared by the
// graphics .cpp files of the platform layer (includes cairo).
#pragma once

#include "platform/graphics/Graphics.h"

#include <array>
#include <cairo.h>
#include <memory>
#include <vector>

enum class PXCGKind : UInt32 {
    Context = 0x43744378,
    Image,
    Layer,
    ColorSpace,
    Color,
    Gradient,
    Path,
    DataProvider
};

struct PXCGObject {
    PXCGKind kind;
    int refs = 1;
    explicit PXCGObject(PXCGKind k) : kind(k) {}
};

struct CGColorSpace : PXCGObject {
    int components = 3;
    CGColorSpace() : PXCGObject(PXCGKind::ColorSpace) {}
};

struct CGColor : PXCGObject {
    CGFloat rgba[4] = {0, 0, 0, 1};
    CGColor() : PXCGObject(PXCGKind::Color) {}
};

struct CGGradient : PXCGObject {
    std::vector<double> locations;
    std::vector<std::array<double, 4>> colors;
    CGGradient() : PXCGObject(PXCGKind::Gradient) {}
};

// Path elements in user space: move (1 point), line (1), curve (3), close.
struct PXPathElement {
    enum Type { Move, Line, Curve, Close } type;
    CGPoint p[3];
};

struct CGPath : PXCGObject {
    std::vector<PXPathElement> elements;
    CGPath() : PXCGObject(PXCGKind::Path) {}
};

struct CGDataProvider : PXCGObject {
    void* info = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    CGDataProviderReleaseDataCallback release = nullptr;
    CGDataProvider() : PXCGObject(PXCGKind::DataProvider) {}
};

class PXOverRuns;

struct CGImage : PXCGObject {
    cairo_surface_t* surface = nullptr; // owns its pixels
    // Its pixels as runs, made when it is drawn at its own size a second
    // time (an image made for one drawing costs none); see OverRuns.h.
    std::shared_ptr<const PXOverRuns> runs;
    int drawsAtOwnSize = 0;
    CGImage() : PXCGObject(PXCGKind::Image) {}
};

struct PXGState {
    double fill[4] = {0, 0, 0, 1};
    double stroke[4] = {0, 0, 0, 1};
    double alpha = 1;
    CGBlendMode blend = kCGBlendModeNormal;
    bool shadow = false;
    double shadowDX = 0, shadowDY = 0, shadowBlur = 0;
    double shadowColor[4] = {0, 0, 0, 1.0 / 3};
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    cairo_surface_t* mask = nullptr; // A8 in device space, referenced
    // Text: the selected font (a PostScript name), its size and the mode.
    char fontName[64] = "Helvetica";
    double fontSize = 12;
    CGTextDrawingMode textMode = kCGTextFill;
};

struct CGContext : PXCGObject {
    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0; // device pixels
    // Where user space's origin (its bottom left) lies in device space.
    double baseX = 0, baseY = 0;
    bool bitmap = false; // CGBitmapContextGetData answers the pixels
    CGBitmapInfo info = 0;
    bool dataExposed = false; // the pixels were handed out and may be written
    bool allowsAntialias = true, shouldAntialias = true;
    PXGState gs;
    std::vector<PXGState> saved;
    double textX = 0, textY = 0; // the text position, not part of the state
    // For each transparency layer begun and not yet ended, how many states
    // were saved when it began (restores inside it stop there).
    std::vector<size_t> layerDepths;
    CGContext() : PXCGObject(PXCGKind::Context) {}
};

struct CGLayer : PXCGObject {
    CGSize size = {0, 0};
    CGContext* context = nullptr;
    CGLayer() : PXCGObject(PXCGKind::Layer) {}
};

// Shared helpers of the graphics files.
void PXCGContextPrepare(CGContext* c);
void PXCGSetImageFilter(cairo_pattern_t* pattern, CGInterpolationQuality quality);
// A colour component or alpha limited to 0...1 (0 for NaN and infinities).
double PXCGUnit(double v);
// Where a rectangle of user space lies in device space (left, top, right,
// bottom), when the transform keeps it upright and its edges fall between
// whole pixels; false otherwise.
bool PXCGWholeDeviceBox(cairo_t* cr, CGRect rect, double box[4]);
// The clip of cr as boxes of whole device pixels, four numbers each (left,
// top, right, bottom) appended to boxes; false where it is not so made.
bool PXCGWholeClipBoxes(cairo_t* cr, std::vector<int>* boxes);
// Whether s is an image of 32-bit pixels with alpha that scales nothing
// drawn into it, and the whole pixels (dx, dy) by which it moves what is
// drawn (a group's surface lies offset from its device space); false for
// another surface.
bool PXCGPixelSurface(cairo_surface_t* s, int* dx, int* dy);
// Adds the path's elements to cr's current path.
void PXCGAddPathToCairo(cairo_t* cr, const CGPath* path);
// Appends cairo's path to path, each point transformed by m (null: as they
// are); skipFirstMove leaves out a leading move.
void PXCGAppendCairoPath(CGPath* path, const cairo_path_t* from, const CGAffineTransform* m,
                         bool skipFirstMove);
