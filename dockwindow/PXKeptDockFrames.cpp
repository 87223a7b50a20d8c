#include "dockwindow/PXKeptDockFrames.h"

#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/RowRuns.h"
#include "theme/PXSlices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

namespace {

constexpr size_t kKeptPictures = 6;
constexpr double kKeptBytes = 64.0 * 1024 * 1024;
constexpr double kBytesPerPixel = 4;
constexpr size_t kNotedLooks = 16;

bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool SameString(CFStringRef a, CFStringRef b) {
    return a == b || (a && b && CFEqual(a, b));
}

bool SameInfo(const DockDrawInfo& a, const DockDrawInfo& b) {
    return CGRectEqualToRect(a.windowRect, b.windowRect) &&
           CGRectEqualToRect(a.portRect, b.portRect) &&
           CGRectEqualToRect(a.contentRect, b.contentRect) &&
           CGRectEqualToRect(a.slotsRect, b.slotsRect) &&
           CGRectEqualToRect(a.tabStripRect, b.tabStripRect) &&
           CGRectEqualToRect(a.tabsRect, b.tabsRect) && a.noTitleBar == b.noTitleBar &&
           a.graphite == b.graphite && a.iconTint == b.iconTint && a.iconRed == b.iconRed &&
           a.iconGreen == b.iconGreen && a.iconBlue == b.iconBlue;
}

// A part as kept: its names held, as a theme's position names may be
// released with the theme they came from.
struct KeptPart {
    CFRef<CFStringRef> name, position;
    CGRect rect;
    Boolean selected;
    bool Same(const DockFramePart& p) const {
        return SameString(name, p.name) && SameString(position, p.position) &&
               CGRectEqualToRect(rect, p.rect) && selected == p.selected;
    }
};

// Everything a composed picture was drawn from.
struct FrameKey {
    CFDictionaryRef theme;
    CGRect area;
    const DockDrawInfo& info;
    const std::vector<DockFramePart>& parts;
    Boolean active;
    const DockColours& colours;
    Boolean translucent;
    CGFloat alpha;
};

struct KeptFrame {
    CFRef<CFDictionaryRef> theme;
    CGRect area{};
    DockDrawInfo info{};
    std::vector<KeptPart> parts;
    Boolean active = false, translucent = false;
    RGBColor highlight{}, main{}, shadow{};
    CGFloat alpha = 1;
    CGRef<CGLayerRef> picture;
    PXRowRuns runs;            // the picture's, where they serve
    DockHandle dock = nullptr; // the dock that drew with it last

    bool Serves(const FrameKey& k) const {
        if (theme.get() != k.theme || !CGRectEqualToRect(area, k.area) || !SameInfo(info, k.info) ||
            active != k.active || translucent != k.translucent ||
            (translucent && alpha != k.alpha) || parts.size() != k.parts.size() ||
            !SameColour(highlight, k.colours.highlight) || !SameColour(main, k.colours.main) ||
            !SameColour(shadow, k.colours.shadow))
            return false;
        for (size_t i = 0; i < parts.size(); ++i)
            if (!parts[i].Same(k.parts[i]))
                return false;
        return true;
    }
    double Bytes() const { return area.size.width * area.size.height * kBytesPerPixel; }
};

struct KeptFrames {
    std::list<KeptFrame> frames;         // the most recently used first
    std::list<KeptFrame> noted;          // looks drawn once, without pictures
    CFRef<CFDictionaryRef> refusedTheme; // the last theme found to use desktop brushes
    KeptDockFrameCounts counts{};
};

KeptFrames& Kept() {
    static KeptFrames kept;
    return kept;
}

// A context left as made or only moved by whole pixels (a layer's picture
// for a transition is drawn moved so): a picture composed apart lands on the
// same pixels as drawing in place would.
bool MovesByWholePixels(CGAffineTransform t) {
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == std::round(t.tx) &&
           t.ty == std::round(t.ty);
}

bool Keepable(CGContextRef context, CGRect area) {
    return MovesByWholePixels(CGContextGetCTM(context)) && area.size.width >= 1 &&
           area.size.height >= 1 && CGRectEqualToRect(area, CGRectIntegral(area)) &&
           area.size.width * area.size.height * kBytesPerPixel <= kKeptBytes;
}

bool UsesDesktopBrushes(CFDictionaryRef theme) {
    KeptFrames& kept = Kept();
    if (kept.refusedTheme.get() == theme)
        return true;
    if (!ThemePaintsWithDesktopBrushes(theme))
        return false;
    kept.refusedTheme = CFRef<CFDictionaryRef>::Retain(theme);
    return true;
}

// Drops the least recently used pictures until the bounds hold with room
// for one of bytes more.
void MakeRoom(double bytes) {
    std::list<KeptFrame>& frames = Kept().frames;
    double total = bytes;
    for (const KeptFrame& f : frames)
        total += f.Bytes();
    while (!frames.empty() && (frames.size() >= kKeptPictures || total > kKeptBytes)) {
        total -= frames.back().Bytes();
        frames.pop_back();
    }
}

CGLayerRef Compose(CGContextRef context, const FrameKey& k) {
    CGLayerRef picture = CGLayerCreateWithContext(context, k.area.size, nullptr);
    CGContextRef c = picture ? CGLayerGetContext(picture) : nullptr;
    if (!c)
        return picture;
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, -k.area.origin.x, -k.area.origin.y);
    CGContextClipToRect(c, k.area);
    DrawDockFrameParts(c, k.info, k.theme, k.parts, true, k.active, k.colours, k.translucent,
                       k.alpha);
    CGContextRestoreGState(c);
    return picture;
}

KeptFrame Describe(const FrameKey& k) {
    KeptFrame f;
    f.theme = CFRef<CFDictionaryRef>::Retain(k.theme);
    f.area = k.area;
    f.info = k.info;
    for (const DockFramePart& p : k.parts)
        f.parts.push_back({CFRef<CFStringRef>::Retain(p.name),
                           CFRef<CFStringRef>::Retain(p.position), p.rect, p.selected});
    f.active = k.active;
    f.translucent = k.translucent;
    f.alpha = k.alpha;
    f.highlight = k.colours.highlight;
    f.main = k.colours.main;
    f.shadow = k.colours.shadow;
    return f;
}

KeptFrame& Keep(CGContextRef context, const FrameKey& k) {
    KeptFrame f = Describe(k);
    MakeRoom(f.Bytes());
    f.picture.reset(Compose(context, k));
    f.runs = PXRowRuns::FromLayer(f.picture.get());
    std::list<KeptFrame>& frames = Kept().frames;
    frames.push_front(std::move(f));
    return frames.front();
}

// The kept picture for the key, brought to the front; null when none.
KeptFrame* Find(const FrameKey& k) {
    std::list<KeptFrame>& frames = Kept().frames;
    auto it =
        std::find_if(frames.begin(), frames.end(), [&](const KeptFrame& f) { return f.Serves(k); });
    if (it == frames.end())
        return nullptr;
    frames.splice(frames.begin(), frames, it);
    return &frames.front();
}

// Whether the dock drew the key before without a picture; notes it if not.
// A frame is kept once its own dock draws it a second time, whole or a slot
// of it (as the pointer rests on the dock): docks drawn once each (every dock
// at start-up, however many share a look) hold no picture.
bool NotedBefore(const FrameKey& k, DockHandle dock) {
    std::list<KeptFrame>& noted = Kept().noted;
    auto it = std::find_if(noted.begin(), noted.end(),
                           [&](const KeptFrame& f) { return f.dock == dock && f.Serves(k); });
    if (it != noted.end()) {
        noted.erase(it);
        return true;
    }
    noted.push_front(Describe(k));
    noted.front().dock = dock;
    if (noted.size() > kNotedLooks)
        noted.pop_back();
    return false;
}

void ClearAndDraw(CGContextRef context, const FrameKey& k) {
    CGContextClearRect(context, k.area);
    DrawDockFrameParts(context, k.info, k.theme, k.parts, true, k.active, k.colours, k.translucent,
                       k.alpha);
}

} // namespace

void DrawKeptDockFrameParts(CGContextRef context, CGRect area, const DockDrawInfo& info,
                            CFDictionaryRef theme, const std::vector<DockFramePart>& parts,
                            Boolean active, const DockColours& colours, Boolean translucent,
                            CGFloat alpha, DockHandle dock) {
    if (!context)
        return;
    const FrameKey key{theme, area, info, parts, active, colours, translucent, alpha};
    if (!theme || !Keepable(context, area))
        return ClearAndDraw(context, key);
    KeptFrames& kept = Kept();
    KeptFrame* frame = Find(key);
    if (frame)
        ++kept.counts.hits;
    else if (UsesDesktopBrushes(theme) || !NotedBefore(key, dock))
        return ClearAndDraw(context, key);
    else {
        ++kept.counts.misses;
        frame = &Keep(context, key);
    }
    if (!frame->picture) {
        kept.frames.pop_front();
        return ClearAndDraw(context, key);
    }
    frame->dock = dock;
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    if (!frame->runs.CopyInto(context, area))
        CGContextDrawLayerInRect(context, area, frame->picture);
    CGContextRestoreGState(context);
}

Boolean IsDockFrameKept(CGContextRef context, CGRect area, const DockDrawInfo& info,
                        CFDictionaryRef theme, const std::vector<DockFramePart>& parts,
                        Boolean active, const DockColours& colours, Boolean translucent,
                        CGFloat alpha) {
    if (!context || !theme || !Keepable(context, area))
        return false;
    const FrameKey key{theme, area, info, parts, active, colours, translucent, alpha};
    const KeptFrame* frame = Find(key);
    return frame && frame->picture;
}

void FlushKeptDockFrames() {
    Kept().frames.clear();
    Kept().noted.clear();
    Kept().refusedTheme.reset();
}

void ForgetKeptDockFrames(DockHandle dock) {
    if (!dock)
        return;
    auto drewLast = [dock](const KeptFrame& f) { return f.dock == dock; };
    Kept().frames.remove_if(drewLast);
    Kept().noted.remove_if(drewLast);
}

KeptDockFrameCounts GetKeptDockFrameCounts() {
    KeptDockFrameCounts counts = Kept().counts;
    counts.pictures = UInt32(Kept().frames.size());
    counts.bytes = 0;
    for (const KeptFrame& f : Kept().frames)
        counts.bytes += f.Bytes();
    return counts;
}
