// The image transitions of fader windows: which effect, how long a run takes,
// how a run that turns round keeps its images in place, and the geometry of
// every effect's frames. A frame is described to a painter, so that drawing
// and its checks follow one plan.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>

enum TransitionEffect : SInt16 {
    kTransitionNone = 0,
    kTransitionCrossfade = 1,
    kTransitionZoom = 2,
    kTransitionSpin = 3,
    kTransitionNewspaper = 4,
    kTransitionSaltire = 5,
    kTransitionCircle = 6,
    kTransitionHorizontalPush = 7,
    kTransitionVerticalPush = 8,
    kTransitionHorizontalWipe = 9,
    kTransitionVerticalWipe = 10,
    kTransitionRadialWipe = 11,
    kTransitionHorizontalRotate = 12,
    kTransitionVerticalRotate = 13,
    kTransitionHorizontalSplit = 14,
    kTransitionVerticalSplit = 15,
    kTransitionTopSlide = 16,
    kTransitionLeftSlide = 17,
    kTransitionBottomSlide = 18,
    kTransitionRightSlide = 19,
    kTransitionRandom = 20,
};
// Effects 1 to this one are drawn; Random picks among them.
constexpr SInt16 kLastDrawnTransition = kTransitionRightSlide;

// Random becomes one of the drawn effects; any other effect stays.
SInt16 ChooseTransitionEffect(SInt16 effect);
// Seconds a run over distance (0 to 1) takes at speed (0 slowest, 255
// fastest): a whole run lasts from 1 s down to 0.1 s.
double TransitionDuration(UInt8 speed, float distance);
// Pushes and wipes: their easing differs by direction, so a run that turns
// round converts its point to keep the images where they are.
bool IsPushOrWipe(SInt16 effect);
float TurnedTransitionPoint(float point, bool nowForward);

// The whole-pixel offset of an effect at a point, for the effects that only
// draw when it changes (has is false for the others). sx and sy are the
// Saltire's two offsets; s is the one compared between frames.
struct TransitionOffset {
    bool has = false;
    double ease = 0;
    SInt32 s = 0, sx = 0, sy = 0;
};
TransitionOffset TransitionOffsetAt(SInt16 effect, float point, bool forward, CGRect rect);

// What a frame does. Clips last until the matching Restore.
class TransitionPainter {
public:
    virtual ~TransitionPainter() = default;
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void ClipRect(CGRect rect) = 0;
    virtual void ClipPolygon(const CGPoint* points, size_t count) = 0;
    // The rectangle with a round hole of the radius around centre.
    virtual void ClipOutsideDisc(CGRect rect, CGPoint centre, CGFloat radius) = 0;
    virtual void ClipDisc(CGPoint centre, CGFloat radius) = 0;
    // The sector between two angles (radians), its arc drawn clockwise or not.
    virtual void ClipSector(CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                            bool clockwise) = 0;
    // Moves the origin to centre, then scales and turns (radians).
    virtual void Transform(CGPoint centre, CGFloat scale, CGFloat angle) = 0;
    virtual void SetAlpha(CGFloat alpha) = 0;
    // Image A (the old one) or B (the new one) stretched into rect.
    virtual void Draw(bool imageB, CGRect rect) = 0;
    virtual void Fill(CGRect rect, CGFloat grey, CGFloat alpha) = 0;
};

// The frame of the effect strictly between the end points, offset as
// TransitionOffsetAt gave it.
void PaintTransitionEffect(TransitionPainter& painter, SInt16 effect, float point, bool translucent,
                           CGRect rect, const TransitionOffset& offset);
// A whole frame into the context: the rectangle cleared, then image A at
// point 0, image B at point 1, the effect in between.
void DrawTransitionImages(CGContextRef context, CGLayerRef a, CGLayerRef b, SInt16 effect,
                          float point, bool translucent, CGRect rect,
                          const TransitionOffset& offset, UInt32 interpolationQuality);
