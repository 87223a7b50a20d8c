/*
 * Builds tab shapes from one construction, that of a tab whose base lies along minY, and lets
 * TabPen map it to the other three directions. The public functions begin a path, let a pen add
 * the outline if the direction is valid, and close the path; the fill functions then paint it.
 * SlantOf supplies the corner measurements for slanted tabs, and the InsideTop helpers supply the
 * inner edge shared by insides and frames. The ClearInside functions go after the frame has been
 * drawn.
 */
#include "theme/primitives/PXTabShapes.h"
#include "theme/primitives/PXPaths.h"

namespace {

constexpr CGFloat kRoundedTabRadius = 3;
constexpr CGFloat kSideInset = 0.75f; // of the line width, for leaning sides

// Draws a north tab's construction in any direction: a is the distance along
// the base from its start, b the distance away from the base.
class TabPen {
public:
    TabPen(CGContextRef c, CGRect r, SInt32 direction) : c_(c), r_(r), dir_(direction) {
        // For east and west the base runs vertically, so height becomes the span and width the
        // depth.
        bool across = dir_ == kTabDirectionEast || dir_ == kTabDirectionWest;
        span = across ? r.size.height : r.size.width;
        depth = across ? r.size.width : r.size.height;
    }
    bool Valid() const { return dir_ >= kTabDirectionNorth && dir_ <= kTabDirectionWest; }
    void Move(CGFloat a, CGFloat b) {
        CGPoint p = Map(a, b);
        CGContextMoveToPoint(c_, p.x, p.y);
    }
    void Line(CGFloat a, CGFloat b) {
        CGPoint p = Map(a, b);
        CGContextAddLineToPoint(c_, p.x, p.y);
    }
    void Quad(CGFloat ca, CGFloat cb, CGFloat a, CGFloat b) {
        CGPoint cp = Map(ca, cb), p = Map(a, b);
        CGContextAddQuadCurveToPoint(c_, cp.x, cp.y, p.x, p.y);
    }
    // Angles are those of the north construction (0 along the base, pi/2
    // away from it).
    void Arc(CGFloat ca, CGFloat cb, CGFloat radius, CGFloat start, CGFloat end, bool clockwise) {
        CGPoint centre = Map(ca, cb);
        CGFloat s = start, e = end;
        bool cw = clockwise;
        // Map mirrors the construction for south and east, which reverses the turning direction,
        // and rotates it by a quarter turn for west, which does not. The near corner arc from pi
        // to pi/2 clockwise becomes -pi/2 to 0 counterclockwise for east, and 3pi/2 to pi
        // clockwise for west.
        switch (dir_) {
        case kTabDirectionSouth:
            s = -start, e = -end, cw = !clockwise;
            break;
        case kTabDirectionEast:
            s = kPi / 2 - start, e = kPi / 2 - end, cw = !clockwise;
            break;
        case kTabDirectionWest:
            s = start + kPi / 2, e = end + kPi / 2;
            break;
        default:
            break;
        }
        CGContextAddArc(c_, centre.x, centre.y, radius, s, e, cw ? 1 : 0);
    }
    CGFloat span = 0, depth = 0;

private:
    // For a west rectangle 20 wide at the origin, a = 10 and b = 5 map to (15, 10): b is measured
    // leftwards from the base at maxX.
    CGPoint Map(CGFloat a, CGFloat b) const {
        CGFloat minX = r_.origin.x, minY = r_.origin.y;
        CGFloat maxX = minX + r_.size.width, maxY = minY + r_.size.height;
        switch (dir_) {
        case kTabDirectionSouth:
            return CGPointMake(minX + a, maxY - b);
        case kTabDirectionEast:
            return CGPointMake(minX + b, minY + a);
        case kTabDirectionWest:
            return CGPointMake(maxX - b, minY + a);
        default:
            return CGPointMake(minX + a, minY + b);
        }
    }
    CGContextRef c_;
    CGRect r_;
    SInt32 dir_;
};

struct Slant {
    CGFloat d, k; // corner set-in along the base; where the curve begins
};

// The leaning side aims from the base corner at (d, depth), and k is how far in it has come at
// depth - d, where the curve takes over. A depth of 18 gives d = 6 and k = 4: the side runs from
// (0, 0) to (4, 12), and the curve's control point (6, 18) continues the same slope, so the join
// is smooth. A depth of zero would divide by zero, hence the test.
Slant SlantOf(const TabPen& p) {
    CGFloat d = p.depth / 3;
    return {d, p.depth > 0 ? d * (p.depth - d) / p.depth : 0};
}

// The inside's far part: right leaning side end, both curves, top edge.
void SlantedInsideTop(TabPen& p, Slant s, CGFloat t) {
    // Expects the pen at the far end of the inner base and leaves it at the top of the near side.
    // The callers draw the base themselves, which lets them place it at 0 or at t.
    CGFloat S = p.span, D = p.depth, e = kSideInset * t, u = p.depth > 0 ? s.d * t / D : 0;
    p.Line(S - e - s.k, D - s.d - t);
    p.Quad(S - s.d - e, D - t + u, S - s.k - s.d - e, D - t);
    p.Line(e + s.k + s.d, D - t);
    p.Quad(e + s.d, D - t + u, e + s.k, D - s.d - t);
}

// The inside's far part for rounded tabs.
void RoundedInsideTop(TabPen& p, CGFloat t) {
    // The inner arcs share their centres with the outer ones, so the band keeps its width around
    // the corner. With t = 1 the inner radius is 2; t must not exceed 3, or the radius would turn
    // negative.
    CGFloat S = p.span, D = p.depth, R = kRoundedTabRadius;
    p.Line(S - t, D - R);
    p.Arc(S - R, D - R, R - t, 0, kPi / 2, false);
    p.Line(R, D - t);
    p.Arc(R, D - R, R - t, kPi / 2, kPi, false);
}

// Runs clockwise, against RoundedInsideTop, and stops at the far end of the base so that the
// caller can either close the base or turn back along the inside.
void RoundedOutline(TabPen& p) {
    CGFloat S = p.span, D = p.depth, R = kRoundedTabRadius;
    p.Move(0, 0);
    p.Line(0, D - R);
    p.Arc(R, D - R, R, kPi, kPi / 2, true);
    p.Line(S - R, D);
    p.Arc(S - R, D - R, R, kPi / 2, 0, true);
    p.Line(S, 0);
}

using TabPathBuilder = void (*)(CGContextRef, CGRect, CGFloat, SInt32, SInt32);

// The inside made transparent; the frame drawn before stays.
void ClearInside(TabPathBuilder addInside, CGContextRef c, CGRect r, CGFloat t, SInt32 baseMode,
                 SInt32 direction) {
    // The clear covers the whole rectangle, and only the clip confines it to the inside. Restoring
    // the state removes that clip again.
    CGContextSaveGState(c);
    addInside(c, r, t, baseMode, direction);
    CGContextClip(c);
    CGContextClearRect(c, r);
    CGContextRestoreGState(c);
}

} // namespace

void AddSlantedTabOutlineToPath(CGContextRef c, CGRect r, CGFloat, SInt32, SInt32 direction) {
    CGContextBeginPath(c);
    TabPen p(c, r, direction);
    if (p.Valid()) {
        Slant s = SlantOf(p);
        CGFloat S = p.span, D = p.depth;
        p.Move(0, 0);
        p.Line(S, 0);
        p.Line(S - s.k, D - s.d);
        p.Quad(S - s.d, D, S - s.k - s.d, D);
        p.Line(s.k + s.d, D);
        p.Quad(s.d, D, s.k, D - s.d);
        p.Line(0, 0);
    }
    CGContextClosePath(c);
}

// The unnamed base mode keeps the signature that ClearInside expects of a path builder.
void AddSlantedTabToPath(CGContextRef c, CGRect r, CGFloat t, SInt32, SInt32 direction) {
    CGContextBeginPath(c);
    TabPen p(c, r, direction);
    if (p.Valid()) {
        CGFloat e = kSideInset * t;
        p.Move(e, 0);
        p.Line(p.span - e, 0);
        SlantedInsideTop(p, SlantOf(p), t);
        p.Line(e, 0);
    }
    CGContextClosePath(c);
}

void AddSlantedTabFrameToPath(CGContextRef c, CGRect r, CGFloat t, SInt32 baseMode,
                              SInt32 direction) {
    CGContextBeginPath(c);
    TabPen p(c, r, direction);
    if (p.Valid()) {
        Slant s = SlantOf(p);
        CGFloat S = p.span, D = p.depth, e = kSideInset * t, u = D > 0 ? s.d * t / D : 0;
        p.Move(0, 0);
        p.Line(s.k, D - s.d);
        p.Quad(s.d, D, s.k + s.d, D);
        p.Line(S - s.k - s.d, D);
        p.Quad(S - s.d, D, S - s.k, D - s.d);
        p.Line(S, 0);
        // An open frame is a single outline: from the outer corner it steps in along the base by e
        // and returns along the inner edge, so no band crosses the base.
        if (baseMode == kTabFrameOpenBase) {
            p.Line(S - e, 0);
            SlantedInsideTop(p, s, t);
            p.Line(e, 0);
            p.Line(0, 0);
        } else {
            p.Line(0, 0);
            // A closed frame needs a second outline, running against the first so that the
            // windings cancel inside. It starts at height t, where the leaning side has already
            // moved in by u: a depth of 18 and t = 2 give e = 1.5 and u = 0.67, so about (2.17,
            // 2).
            p.Move(e + u, t);
            p.Line(S - e - u, t);
            SlantedInsideTop(p, s, t);
            p.Line(e + u, t);
        }
    }
    CGContextClosePath(c);
}

void FillSlantedTabFrame(CGContextRef c, CGRect r, CGFloat t, SInt32 baseMode, SInt32 direction) {
    AddSlantedTabFrameToPath(c, r, t, baseMode, direction);
    CGContextFillPath(c);
}

void ClearInsideSlantedTab(CGContextRef c, CGRect r, CGFloat t, SInt32 baseMode, SInt32 direction) {
    ClearInside(AddSlantedTabToPath, c, r, t, baseMode, direction);
}

void AddRoundedTabOutlineToPath(CGContextRef c, CGRect r, CGFloat, SInt32, SInt32 direction) {
    CGContextBeginPath(c);
    TabPen p(c, r, direction);
    if (p.Valid()) {
        RoundedOutline(p);
        p.Line(0, 0);
    }
    CGContextClosePath(c);
}

void AddRoundedTabToPath(CGContextRef c, CGRect r, CGFloat t, SInt32, SInt32 direction) {
    CGContextBeginPath(c);
    TabPen p(c, r, direction);
    if (p.Valid()) {
        p.Move(t, 0);
        p.Line(p.span - t, 0);
        RoundedInsideTop(p, t);
        p.Line(t, 0);
    }
    CGContextClosePath(c);
}

void FillRoundedTabFrame(CGContextRef c, CGRect r, CGFloat t, SInt32 baseMode, SInt32 direction) {
    CGContextBeginPath(c);
    TabPen p(c, r, direction);
    if (p.Valid()) {
        RoundedOutline(p);
        // As in the slanted frame, an open base gives one band-shaped outline and a closed one
        // gives two opposed outlines. The sides are upright here, so the inner outline simply
        // starts at (t, t).
        if (baseMode == kTabFrameOpenBase) {
            p.Line(p.span - t, 0);
            RoundedInsideTop(p, t);
            p.Line(t, 0);
            p.Line(0, 0);
        } else {
            p.Line(0, 0);
            p.Move(t, t);
            p.Line(p.span - t, t);
            RoundedInsideTop(p, t);
            p.Line(t, t);
        }
    }
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void ClearInsideRoundedTab(CGContextRef c, CGRect r, CGFloat t, SInt32 baseMode, SInt32 direction) {
    ClearInside(AddRoundedTabToPath, c, r, t, baseMode, direction);
}
