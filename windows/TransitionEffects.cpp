/*
 * Draws one frame of the change from an old window image (a) to a new one (b), at a point p
 * between 0, all old, and 1, all new. DrawTransitionFrame turns the fader's point into a
 * whole-pixel offset, returns early if that offset is already drawn, and otherwise opens a context
 * for DrawTransitionImages. That function chooses how pixels are laid down, shows a plain image at
 * either end, and in between has PaintTransitionEffect pick the effect's geometry. The effects
 * draw through a TransitionPainter, whose clip, alpha and transform last until the matching
 * Restore. One TransitionOffset serves both the redraw test and the drawing.
 */
#include "windows/TransitionEffects.h"
#include "theme/primitives/PXPaths.h"

#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXEllipses.h"
#include "theme/primitives/PXRectConversions.h"
#include "windows/WindowFader.h"

#include <algorithm>
#include <cmath>

namespace {

// The fastest whole run and what the slowest adds to it, in seconds.
constexpr double kFastestRun = 0.1, kSlowestExtra = 0.9;
constexpr double kSpeedSteps = 255;
// The Circle's and the clock wipe's radius reach the rectangle's corners.
constexpr double kCornerReach = 0.75;
// The Newspaper's new image starts this small.
constexpr CGFloat kNewspaperStartScale = 0.01;

// Gives whole pixels, with halves going away from zero. LayingFor counts on whole offsets when it
// copies images instead of clearing first.
SInt32 Round(double v) {
    return SInt32(std::lround(v));
}

// Fast at first, then settling: p = 0.5 gives about 0.707.
double EaseOut(float p) {
    return std::sin(p * kPi / 2);
}
// Slow at first, then gathering speed: p = 0.5 gives about 0.293. When p falls from 1 to 0 the
// same curve starts fast and settles.
double EaseIn(float p) {
    return 1 - std::cos(p * kPi / 2);
}
// Slow at both ends: p = 0.25 gives about 0.146 and p = 0.5 gives 0.5.
double EaseBoth(float p) {
    return (1 - std::cos(p * kPi)) / 2;
}

// x and y are the new origin itself, not distances to add; r lends only its size.
CGRect Moved(CGRect r, CGFloat x, CGFloat y) {
    return CGRectMake(x, y, r.size.width, r.size.height);
}

// The clip is what shows and where is the place the whole image goes, so a part can be shown
// without scaling the image.
void DrawClipped(TransitionPainter& painter, CGRect clip, bool imageB, CGRect where) {
    painter.Save();
    painter.ClipRect(clip);
    painter.Draw(imageB, where);
    painter.Restore();
}

// The transform puts the origin at the middle of r, which is why the image is then drawn centred
// on (0, 0). Save and Restore keep the turn, the scale and the alpha from reaching later draws.
void DrawTurned(TransitionPainter& painter, bool imageB, CGRect r, CGFloat scale, CGFloat angle,
                CGFloat alpha) {
    painter.Save();
    painter.Transform(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)), scale, angle);
    painter.SetAlpha(alpha);
    painter.Draw(imageB,
                 CGRectMake(-r.size.width / 2, -r.size.height / 2, r.size.width, r.size.height));
    painter.Restore();
}

void PaintFades(TransitionPainter& painter, SInt16 effect, float p, bool translucent, CGRect r) {
    CGFloat z = CGFloat(EaseOut(p));
    if (effect == kTransitionCrossfade) {
        // A translucent old image must fade as well: where the new image is clear, the old one
        // would otherwise stay at full strength until the last frame and then vanish. An opaque
        // pair keeps the old image whole underneath, so nothing behind the window shows through.
        painter.SetAlpha(translucent ? 1 - p : 1);
        painter.Draw(false, r);
        painter.SetAlpha(p);
        painter.Draw(true, r);
    } else if (effect == kTransitionNewspaper) {
        painter.SetAlpha(1);
        painter.Draw(false, r);
        // The growth is eased but the turn follows p directly. It makes one full turn, so the
        // image is upright again at p = 1.
        DrawTurned(painter, true, r, kNewspaperStartScale + (1 - kNewspaperStartScale) * z,
                   CGFloat(-2 * p * kPi), p);
    } else {
        // Zoom and spin lay the new image underneath and let the old one grow and fade above it.
        // At p = 0.5, z is about 0.707, so zoom draws the old image at 1.707 times its size, and
        // spin at 2.414 times with a quarter turn.
        painter.SetAlpha(translucent ? p : 1);
        painter.Draw(true, r);
        bool spin = effect == kTransitionSpin;
        DrawTurned(painter, false, r, spin ? 1 + 2 * z : 1 + z, spin ? CGFloat(-p * kPi) : 0,
                   1 - p);
    }
}

// Cuts the old image along its diagonals into four triangles that move outwards, sx for the left
// and right ones and sy for the other two. The new image, unmoved, shows in the X-shaped gap. For
// a 200 by 100 rectangle at the origin with sx = 20, the left triangle's tip goes from (100, 50)
// to (80, 50).
void PaintSaltire(TransitionPainter& painter, CGRect r, CGFloat sx, CGFloat sy) {
    CGFloat x = r.origin.x, y = r.origin.y, right = x + r.size.width, top = y + r.size.height;
    CGFloat mx = x + r.size.width / 2, my = y + r.size.height / 2;
    // The outline follows the inner edges of the four moved triangles. It must use the same points
    // as the triangles below, or gaps and overlaps appear along the edges. Parts outside r are cut
    // off by the clip DrawTransitionImages sets.
    const CGPoint between[] = {{x, y - sy},   {mx, my - sy},     {right, y - sy},   {right + sx, y},
                               {mx + sx, my}, {right + sx, top}, {right, top + sy}, {mx, my + sy},
                               {x, top + sy}, {x - sx, top},     {mx - sx, my},     {x - sx, y},
                               {x, y - sy}};
    painter.Save();
    painter.ClipPolygon(between, sizeof between / sizeof between[0]);
    painter.Draw(true, r);
    painter.Restore();
    struct Triangle {
        CGPoint a, b, c;
        CGFloat dx, dy;
    };
    const Triangle triangles[] = {
        {{x - sx, y}, {mx - sx, my}, {x - sx, top}, -sx, 0},
        {{right + sx, y}, {mx + sx, my}, {right + sx, top}, sx, 0},
        {{x, y - sy}, {mx, my - sy}, {right, y - sy}, 0, -sy},
        {{x, top + sy}, {mx, my + sy}, {right, top + sy}, 0, sy},
    };
    for (const Triangle& t : triangles) {
        const CGPoint corners[] = {t.a, t.b, t.c};
        painter.Save();
        painter.ClipPolygon(corners, 3);
        // The image moves by the same amount as its clip, so each triangle carries its own part of
        // the picture along.
        painter.Draw(false, Moved(r, x + t.dx, y + t.dy));
        painter.Restore();
    }
}

void PaintCircle(TransitionPainter& painter, CGRect r, CGFloat radius) {
    CGPoint centre = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    // A disc of no size has no inside: the old image is all there is.
    if (radius <= 0) {
        painter.Draw(false, r);
        return;
    }
    painter.Save();
    painter.ClipOutsideDisc(r, centre, radius);
    painter.Draw(false, r);
    painter.Restore();
    painter.Save();
    painter.ClipDisc(centre, radius);
    painter.Draw(true, r);
    painter.Restore();
}

// The old and new images share the same two edges of the sector and differ only in the direction
// of the arc. At p = 0.25, end is 2 pi: the old image fills the three quarters counterclockwise
// from pi / 2, and the new one the quarter left over.
void PaintRadialWipe(TransitionPainter& painter, float p, CGRect r) {
    CGPoint centre = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    // Half a rectangle's diagonal is at most about 0.707 of its longer side, so 0.75 covers the
    // corners at any shape: 300 against 283 for a 400 by 400 rectangle.
    CGFloat radius = CGFloat(kCornerReach * std::max(r.size.width, r.size.height));
    CGFloat start = CGFloat(kPi / 2), end = CGFloat(kPi / 2 + 2 * kPi * (1 - p));
    for (bool imageB : {false, true}) {
        painter.Save();
        painter.ClipSector(centre, radius, start, end, imageB);
        painter.Draw(imageB, r);
        painter.Restore();
    }
}

// A push moves both images; a wipe leaves them in place and moves only the clips. Either way the
// two parts meet at one edge: with w = 400 and s = 100, the horizontal ones meet 300 from the left
// of r.
void PaintPushesAndWipes(TransitionPainter& painter, SInt16 effect, CGRect r, CGFloat s) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (effect) {
    case kTransitionHorizontalPush:
        painter.Draw(false, Moved(r, x - s, y));
        painter.Draw(true, Moved(r, x + w - s, y));
        break;
    case kTransitionVerticalPush:
        painter.Draw(false, Moved(r, x, y + s));
        painter.Draw(true, Moved(r, x, y + s - h));
        break;
    case kTransitionHorizontalWipe:
        DrawClipped(painter, Moved(r, x - s, y), false, r);
        DrawClipped(painter, Moved(r, x + w - s, y), true, r);
        break;
    default: // vertical wipe
        DrawClipped(painter, Moved(r, x, y + s), false, r);
        DrawClipped(painter, Moved(r, x, y + s - h), true, r);
        break;
    }
}

// Suggests a turning solid by squeezing the old image to w - s and stretching the new one to s, or
// the same with heights. A white veil on the old face grows to half strength, while a black one on
// the new face fades from half to nothing.
void PaintRotate(TransitionPainter& painter, bool horizontal, CGRect r, CGFloat s, CGFloat e) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    CGRect old = horizontal ? CGRectMake(x, y, w - s, h) : CGRectMake(x, y + s, w, h - s);
    CGRect arriving = horizontal ? CGRectMake(x + w - s, y, s, h) : CGRectMake(x, y, w, s);
    painter.Draw(false, old);
    painter.Fill(old, 1, e / 2);
    painter.Draw(true, arriving);
    painter.Fill(arriving, 0, (1 - e) / 2);
}

void PaintSplit(TransitionPainter& painter, bool horizontal, CGRect r, CGFloat s) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (horizontal) {
        // The second part takes w - half, so an odd width loses no column. With w = 401 and s =
        // 50, half is 201: the old parts cover -50 to 151 and 251 to 451 from x, and the new image
        // shows from 151 to 251.
        CGFloat half = Round(w * 0.5);
        DrawClipped(painter, CGRectMake(x - s, y, half, h), false, Moved(r, x - s, y));
        DrawClipped(painter, CGRectMake(x + half - s, y, 2 * s, h), true, r);
        DrawClipped(painter, CGRectMake(x + s + half, y, w - half, h), false, Moved(r, x + s, y));
    } else {
        CGFloat half = Round(h * 0.5);
        DrawClipped(painter, CGRectMake(x, y - s, w, half), false, Moved(r, x, y - s));
        DrawClipped(painter, CGRectMake(x, y + half - s, w, 2 * s), true, r);
        DrawClipped(painter, CGRectMake(x, y + s + half, w, h - half), false, Moved(r, x, y + s));
    }
}

// The new image slides in over an old one that stays still. The old image is clipped to the part
// not yet covered, because a see-through new image laid over a cleared rectangle would otherwise
// show it underneath.
void PaintSlide(TransitionPainter& painter, SInt16 effect, CGRect r, CGFloat s) {
    CGFloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (effect) {
    case kTransitionTopSlide:
        DrawClipped(painter, CGRectMake(x, y, w, h - s), false, r);
        painter.Draw(true, Moved(r, x, y + h - s));
        break;
    case kTransitionLeftSlide:
        DrawClipped(painter, CGRectMake(x + s, y, w - s, h), false, r);
        painter.Draw(true, Moved(r, x + s - w, y));
        break;
    case kTransitionBottomSlide:
        DrawClipped(painter, CGRectMake(x, y + s, w, h - s), false, r);
        painter.Draw(true, Moved(r, x, y + s - h));
        break;
    default: // right slide
        DrawClipped(painter, CGRectMake(x, y, w - s, h), false, r);
        painter.Draw(true, Moved(r, x + w - s, y));
        break;
    }
}

} // namespace

SInt16 ChooseTransitionEffect(SInt16 effect) {
    if (effect != kTransitionRandom)
        return effect;
    // The cast to unsigned comes before the remainder, so a negative random number cannot give a
    // negative effect. The result runs from 1 to kLastDrawnTransition.
    return SInt16(UInt32(GetRandomNumber()) % UInt32(kLastDrawnTransition) + 1);
}

// A higher speed is shorter: over a distance of 1, speed 0 takes 1 second and speed 255 takes 0.1.
// A run over part of the way takes that share of the time, and the sign of distance does not
// matter.
double TransitionDuration(UInt8 speed, float distance) {
    return (kFastestRun + kSlowestExtra * (kSpeedSteps - speed) / kSpeedSteps) *
           std::fabs(double(distance));
}

// Relies on the pushes and wipes being numbered without other effects between them. They are the
// effects whose easing in TransitionOffsetAt depends on the direction.
bool IsPushOrWipe(SInt16 effect) {
    return effect >= kTransitionHorizontalPush && effect <= kTransitionVerticalWipe;
}

// Finds the point at which the curve for the new direction gives the offset the old curve gave at
// p, so a push or wipe can turn round without a jump. Turning forward at p = 0.5, EaseIn gave
// 0.293, which EaseOut reaches at about 0.189; turning back at 0.5 gives about 0.811. For p from 0
// to 1 the arguments of acos and asin stay in their domain.
float TurnedTransitionPoint(float p, bool nowForward) {
    if (nowForward)
        return float(1 - (2 / kPi) * std::acos(1 - std::cos(p * kPi / 2)));
    return float(1 - (2 / kPi) * std::asin(1 - std::sin(p * kPi / 2)));
}

TransitionOffset TransitionOffsetAt(SInt16 effect, float p, bool forward, CGRect r) {
    TransitionOffset o;
    double w = r.size.width, h = r.size.height;
    switch (effect) {
    case kTransitionHorizontalPush:
    case kTransitionHorizontalWipe:
    case kTransitionVerticalPush:
    case kTransitionVerticalWipe: {
        bool across = effect == kTransitionHorizontalPush || effect == kTransitionHorizontalWipe;
        // Each direction uses the curve that starts fast and settles at its own end, given that p
        // falls on the way back. TurnedTransitionPoint inverts exactly these two curves, so they
        // must change together.
        o.ease = forward ? EaseOut(p) : EaseIn(p);
        o.s = Round(o.ease * (across ? w : h));
        break;
    }
    case kTransitionLeftSlide:
    case kTransitionRightSlide:
        o.ease = EaseOut(p), o.s = Round(o.ease * w);
        break;
    case kTransitionTopSlide:
    case kTransitionBottomSlide:
        o.ease = EaseOut(p), o.s = Round(o.ease * h);
        break;
    case kTransitionHorizontalRotate:
    case kTransitionVerticalRotate:
        o.ease = EaseBoth(p);
        o.s = Round(o.ease * (effect == kTransitionHorizontalRotate ? w : h));
        break;
    case kTransitionHorizontalSplit:
    case kTransitionVerticalSplit:
        o.ease = EaseIn(p);
        // Each half travels only half the side, since the two move apart and open a gap of 2 * s.
        o.s = Round(o.ease * (effect == kTransitionHorizontalSplit ? w : h) * 0.5);
        break;
    case kTransitionCircle:
        o.ease = EaseIn(p), o.s = Round(kCornerReach * std::max(w, h) * o.ease);
        break;
    case kTransitionSaltire:
        o.ease = EaseIn(p);
        o.sx = Round(o.ease * w * 0.5), o.sy = Round(o.ease * h * 0.5), o.s = o.sx;
        break;
    default:
        // Effects drawn from p alone leave without setting has, which makes DrawTransitionFrame
        // redraw them at every call.
        return o;
    }
    o.has = true;
    return o;
}

// Expects p strictly between 0 and 1, as DrawTransitionImages handles the ends itself. The offset
// must come from TransitionOffsetAt for the same effect and rectangle.
void PaintTransitionEffect(TransitionPainter& painter, SInt16 effect, float p, bool translucent,
                           CGRect r, const TransitionOffset& o) {
    CGFloat s = CGFloat(o.s);
    switch (effect) {
    case kTransitionCrossfade:
    case kTransitionZoom:
    case kTransitionSpin:
    case kTransitionNewspaper:
        PaintFades(painter, effect, p, translucent, r);
        break;
    case kTransitionSaltire:
        PaintSaltire(painter, r, CGFloat(o.sx), CGFloat(o.sy));
        break;
    case kTransitionCircle:
        PaintCircle(painter, r, s);
        break;
    case kTransitionHorizontalPush:
    case kTransitionVerticalPush:
    case kTransitionHorizontalWipe:
    case kTransitionVerticalWipe:
        PaintPushesAndWipes(painter, effect, r, s);
        break;
    case kTransitionRadialWipe:
        PaintRadialWipe(painter, p, r);
        break;
    case kTransitionHorizontalRotate:
    case kTransitionVerticalRotate:
        PaintRotate(painter, effect == kTransitionHorizontalRotate, r, s, CGFloat(o.ease));
        break;
    case kTransitionHorizontalSplit:
    case kTransitionVerticalSplit:
        PaintSplit(painter, effect == kTransitionHorizontalSplit, r, s);
        break;
    case kTransitionTopSlide:
    case kTransitionLeftSlide:
    case kTransitionBottomSlide:
    case kTransitionRightSlide:
        PaintSlide(painter, effect, r, s);
        break;
    default: // effects without drawing leave the rectangle clear
        break;
    }
}

// ---- Drawing a fader window's frame --------------------------------------------------

namespace {

// How a frame's images are laid down: over the cleared rectangle, or
// copied in place of what was there, by the first draw only (it covers the
// rectangle opaquely as the image holds it) or by every draw (they tile it).
enum class Laying { kOverCleared, kFirstCopies, kAllCopy };

// The painter on a window's Core Graphics context with its two images.
class ContextPainter : public TransitionPainter {
public:
    ContextPainter(CGContextRef c, CGLayerRef a, CGLayerRef b, Laying laying)
        : c_(c), a_(a), b_(b), laying_(laying) {}
    void Save() override { CGContextSaveGState(c_); }
    void Restore() override { CGContextRestoreGState(c_); }
    void ClipRect(CGRect rect) override { CGContextClipToRect(c_, rect); }
    // Needs at least one point, since the first is read before the loop. The path is closed here,
    // so callers need not repeat the first point.
    void ClipPolygon(const CGPoint* points, size_t count) override {
        CGContextBeginPath(c_);
        CGContextMoveToPoint(c_, points[0].x, points[0].y);
        for (size_t i = 1; i < count; ++i)
            CGContextAddLineToPoint(c_, points[i].x, points[i].y);
        CGContextClosePath(c_);
        CGContextClip(c_);
    }
    void ClipOutsideDisc(CGRect r, CGPoint centre, CGFloat radius) override {
        const CGPoint outline[] = {{r.origin.x, r.origin.y},
                                   {r.origin.x, CGRectGetMaxY(r)},
                                   {CGRectGetMaxX(r), CGRectGetMaxY(r)},
                                   {CGRectGetMaxX(r), r.origin.y}};
        CGContextBeginPath(c_);
        CGContextMoveToPoint(c_, outline[0].x, outline[0].y);
        for (const CGPoint& corner : outline)
            CGContextAddLineToPoint(c_, corner.x, corner.y);
        CGContextClosePath(c_);
        // CGContextClip uses the nonzero winding rule, so the disc becomes a hole only if the
        // ellipse runs against the direction of the outline. Changing the order of the corners or
        // the ellipse's direction alone would fill the hole.
        AddEllipseToPath(c_, centre, radius, radius, false);
        CGContextClip(c_);
    }
    void ClipDisc(CGPoint centre, CGFloat radius) override {
        CGContextBeginPath(c_);
        AddEllipseToPath(c_, centre, radius, radius, false);
        CGContextClip(c_);
    }
    void ClipSector(CGPoint centre, CGFloat radius, CGFloat start, CGFloat end,
                    bool clockwise) override {
        CGContextBeginPath(c_);
        CGContextMoveToPoint(c_, centre.x, centre.y);
        // The current point is the centre, so the arc adds a line from there to its start, and
        // closing the path adds the other edge.
        CGContextAddArc(c_, centre.x, centre.y, radius, start, end, clockwise ? 1 : 0);
        CGContextClosePath(c_);
        CGContextClip(c_);
    }
    void Transform(CGPoint centre, CGFloat scale, CGFloat angle) override {
        // The translation has to come first: later calls act inside it, so scaling and turning
        // happen about the centre and not about the context's origin.
        CGContextTranslateCTM(c_, centre.x, centre.y);
        CGContextScaleCTM(c_, scale, scale);
        CGContextRotateCTM(c_, angle);
    }
    void SetAlpha(CGFloat alpha) override { CGContextSetAlpha(c_, alpha); }
    void Draw(bool imageB, CGRect rect) override {
        const bool copies =
            laying_ == Laying::kAllCopy || (laying_ == Laying::kFirstCopies && !drawn_);
        // Noted even when the image is null, so under kFirstCopies only the very first call can
        // copy.
        drawn_ = true;
        CGLayerRef image = imageB ? b_ : a_;
        if (!image)
            return;
        if (copies) {
            CGContextSaveGState(c_);
            // The copy mode is confined to this one draw. If it lasted, the veils of PaintRotate
            // would replace the image below them instead of tinting it.
            CGContextSetBlendMode(c_, kCGBlendModeCopy);
        }
        CGContextDrawLayerInRect(c_, rect, image);
        if (copies)
            CGContextRestoreGState(c_);
    }
    void Fill(CGRect rect, CGFloat grey, CGFloat alpha) override {
        CGContextSetRGBFillColor(c_, grey, grey, grey, alpha);
        CGContextFillRect(c_, rect);
    }

private:
    CGContextRef c_;
    CGLayerRef a_, b_;
    Laying laying_;
    bool drawn_ = false;
};

// Copying replaces clearing only where every pixel is whole: a rectangle on
// the pixel grid of an untransformed context.
bool OnPixelGrid(CGContextRef c, CGRect rect) {
    // CGRectIntegral widens a rectangle to whole edges, so equality means it had them already: an
    // x of 10.5 with a width of 100 becomes 10 and 101 and fails. A scaled or shifted context
    // fails on the matrix.
    return CGAffineTransformIsIdentity(CGContextGetCTM(c)) &&
           CGRectEqualToRect(rect, CGRectIntegral(rect));
}

// The end frames show one image over the rectangle. The pushes, wipes,
// slides, splits and turns tile it with their images at whole-pixel offsets.
// An opaque cross-fade, zoom, spin or newspaper first draws one image
// unmoved over all of it at full alpha.
Laying LayingFor(CGContextRef c, CGLayerRef a, CGLayerRef b, SInt16 effect, float p,
                 bool translucent, CGRect rect) {
    // Draw skips a null image, so without clearing, the pixels it should have covered would keep
    // the previous frame.
    if (!a || !b || !OnPixelGrid(c, rect))
        return Laying::kOverCleared;
    if (p == 0 || p == 1)
        return Laying::kAllCopy;
    switch (effect) {
    case kTransitionHorizontalPush:
    case kTransitionVerticalPush:
    case kTransitionHorizontalWipe:
    case kTransitionVerticalWipe:
    case kTransitionHorizontalRotate:
    case kTransitionVerticalRotate:
    case kTransitionHorizontalSplit:
    case kTransitionVerticalSplit:
    case kTransitionTopSlide:
    case kTransitionLeftSlide:
    case kTransitionBottomSlide:
    case kTransitionRightSlide:
        return Laying::kAllCopy;
    // Its first image is drawn at full alpha whether or not the window is translucent, so
    // translucent is not asked here.
    case kTransitionNewspaper:
        return Laying::kFirstCopies;
    case kTransitionCrossfade:
    case kTransitionZoom:
    case kTransitionSpin:
        return translucent ? Laying::kOverCleared : Laying::kFirstCopies;
    default:
        // Circle, saltire and radial wipe clip along curved or slanting edges that cut through
        // pixels, so they need a cleared rectangle to blend over.
        return Laying::kOverCleared;
    }
}

// A Core Graphics context on a window's backing surface while it lives.
class PortContext {
public:
    // A null port or a failed begin leaves the context null. Callers must test Get before drawing,
    // and the destructor then has nothing to end.
    explicit PortContext(CGrafPtr port) : port_(port) {
        if (!port_ || QDBeginCGContext(port_, &context_) != noErr)
            context_ = nullptr;
    }
    ~PortContext() {
        if (context_)
            QDEndCGContext(port_, &context_);
    }
    // A copy would end the same context a second time.
    PortContext(const PortContext&) = delete;
    PortContext& operator=(const PortContext&) = delete;
    CGContextRef Get() const { return context_; }

private:
    CGrafPtr port_;
    CGContextRef context_ = nullptr;
};

// A null window or a failed query counts as having no shadow.
bool HasShadow(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && GetWindowAttributes(window, &attributes) == noErr &&
           !(attributes & kWindowNoShadowAttribute);
}

} // namespace

void DrawTransitionImages(CGContextRef c, CGLayerRef a, CGLayerRef b, SInt16 effect, float p,
                          bool translucent, CGRect rect, const TransitionOffset& offset,
                          UInt32 interpolationQuality) {
    const Laying laying = LayingFor(c, a, b, effect, p, translucent, rect);
    CGContextSaveGState(c);
    // Several effects draw images partly or wholly outside rect; this clip keeps them inside. It
    // also limits the clearing, and the Restore at the end lifts it.
    CGContextClipToRect(c, rect);
    if (laying == Laying::kOverCleared)
        CGContextClearRect(c, rect);
    CGContextSetInterpolationQuality(c, CGInterpolationQuality(interpolationQuality));
    ContextPainter painter(c, a, b, laying);
    // The ends bypass the effect, so they show exactly one untouched image, even for an effect
    // that draws nothing.
    if (p == 0 || p == 1)
        painter.Draw(p == 1, rect);
    else
        PaintTransitionEffect(painter, effect, p, translucent, rect, offset);
    CGContextDirtyRect(c, rect);
    CGContextRestoreGState(c);
}

void TCustomWindowFader::DrawTransitionFrame() {
    float p = mTransitionPoint;
    TransitionOffset offset = TransitionOffsetAt(mEffect, p, mForward, mTransitionRect);
    bool changed = !offset.has || !mOffsetDrawn || float(offset.s) != mLastOffset;
    // The first frame at the end point is drawn even if its offset is not new. With a forward push
    // over 400 pixels, p = 0.99 already rounds to 400, the same as p = 1, and the offset test
    // alone would skip the final image.
    if (!mEndFrameDrawn && p == mTransitionEndPoint)
        mEndFrameDrawn = true;
    else if (!changed)
        return;
    PortContext context(GetMacPort());
    if (!context.Get())
        return;
    DrawTransitionImages(context.Get(), mImageA, mImageB, mEffect, p, mTranslucent, mTransitionRect,
                         offset, mInterpolationQuality);
    // Recorded only after drawing, so an offset whose context could not be opened is not taken for
    // one on screen. Plain end images are not recorded either.
    if (p != 0 && p != 1 && offset.has) {
        mLastOffset = float(offset.s);
        mOffsetDrawn = true;
    }
    // A window's shadow follows the shape of its opaque pixels, which a translucent frame may have
    // changed.
    if (mTranslucent && HasShadow(GetMacWindow()))
        InvalidateWindowShadow(GetMacWindow());
}
